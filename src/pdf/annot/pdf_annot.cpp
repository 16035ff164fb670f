/*
 * Draws one annotation, or adds it to a render context, from the first source that applies: a
 * handler registered for its subtype, the form in its AP entry, or a form made from its other
 * entries. AP forms are cached by stream and the made form is kept with its content, both built
 * under the annotation's mutex. A drawing result of 0 tells the caller that none of these applied
 * and that the plain border may be drawn instead. Finding replies and making references rely on
 * the list that m_pList points to.
 */
#include "pdf/pdf_annot.h"

#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_path.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"
#include "vx/vx_lock.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// The state an appearance dictionary of states is looked up with when the
// annotation has no AS: its value (or its parent's) when AP lists it.
vx_string StateFromValue(pdf_dictionary* annot, pdf_dictionary* states) {
  // The annotation's own V goes first, then that of its direct parent; higher ancestors are not
  // asked. With states "Yes" and "Off", a V of "Yes" gives "Yes", while a V of "2" is not listed
  // and gives "Off".
  vx_string value = annot->GetString("V");
  if (value.IsEmpty()) {
    pdf_dictionary* parent = annot->GetDict("Parent");
    if (parent) value = parent->GetString("V");
  }
  if (!value.IsEmpty() && states->KeyExist(value)) return value;
  return "Off";
}

// The matrix that puts the form's transformed box onto the annotation's
// rectangle, then the caller's matrix.
vx_matrix AppearanceMatrix(const pdf_form* form, const pdf_rect& annot_rect,
                           const vx_matrix* user) {
  pdf_dictionary* form_dict = form->m_pFormDict;
  pdf_rect bbox = form_dict ? form_dict->GetRect("BBox") : pdf_rect();
  vx_matrix form_matrix = form_dict ? form_dict->GetMatrix("Matrix") : vx_matrix();
  // The box goes through the form's Matrix before it is fitted, because that is how the content
  // will lie. With an identity Matrix, a BBox of 0 0 10 10 and a Rect of 100 100 120 120, the
  // result scales by 2 and shifts by 100, so (5, 5) lands on (110, 110).
  bbox.Transform(form_matrix);
  vx_matrix matrix;
  matrix.MatchRect(annot_rect, bbox);
  if (user) matrix.Concat(*user);
  return matrix;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

struct border_style {
  float width = 1;
  bool dashed = false;
  vx_array_tmpl<float> dashes;
  unsigned argb = 0xFF000000;
};

// Width, dash and colour of the fallback border; false when none is drawn.
bool ReadBorder(pdf_dictionary* dict, border_style& style) {
  // BS wins over Border; the two are not mixed. The dash array is only remembered here and read at
  // the end, once the border is known to be drawn.
  pdf_array* dash = nullptr;
  if (pdf_dictionary* bs = dict->GetDict("BS")) {
    vx_string s = bs->GetString("S");
    style.dashed = !s.IsEmpty() && s[0] == 'D';
    dash = bs->GetArray("D");
    style.width = bs->KeyExist("W") ? bs->GetNumber("W") : 0;
  } else if (pdf_array* border = dict->GetArray("Border")) {
    // The third number is the width, so [0 0 2] gives 2. A fourth element has to be a dash array;
    // anything else there means no border.
    style.width = border->GetNumber(2);
    if (border->GetCount() == 4) {
      dash = border->GetArray(3);
      if (!dash) return false;
      style.dashed = true;
    }
  }
  // Written as a negation so that a width that is not a number is refused along with zero and
  // negative ones.
  if (!(style.width > 0)) return false;
  if (pdf_array* c = dict->GetArray("C")) {
    // The length gives the colour space: 1 gray, 3 RGB, 4 CMYK; an empty
    // array is transparent. Parts outside 0..1 would wrap round in a byte.
    float r = 0, g = 0, b = 0;
    switch (c->GetCount()) {
      case 0:
        return false;
      case 1:
        r = g = b = Clamp01(c->GetNumber(0));
        break;
      case 3:
        r = Clamp01(c->GetNumber(0));
        g = Clamp01(c->GetNumber(1));
        b = Clamp01(c->GetNumber(2));
        break;
      case 4: {
        // Black is added to each ink and the sum clamped before it is inverted: cyan 0.2 with
        // black 0.3 gives red 0.5, stored as the byte 127 because the conversion cuts off the
        // fraction.
        float k = Clamp01(c->GetNumber(3));
        r = 1 - Clamp01(Clamp01(c->GetNumber(0)) + k);
        g = 1 - Clamp01(Clamp01(c->GetNumber(1)) + k);
        b = 1 - Clamp01(Clamp01(c->GetNumber(2)) + k);
        break;
      }
      default:  // no colour space has this many parts: the default black
        break;
    }
    style.argb = vx_argb_encode(255, (int)(r * 255), (int)(g * 255), (int)(b * 255));
  }
  if (style.dashed) {
    if (dash) {
      for (int i = 0; i < dash->GetCount(); i++) style.dashes.Add(dash->GetNumber(i));
    }
    // A dashed style with a missing or empty array falls back to 3 on, 3 off.
    if (style.dashes.GetSize() == 0) {
      style.dashes.Add(3);
      style.dashes.Add(3);
    }
    // Dashes and gaps come in pairs, so an odd count is made even by repeating the last length:
    // [4] becomes 4 on, 4 off.
    if (style.dashes.GetSize() % 2) style.dashes.Add(style.dashes[style.dashes.GetSize() - 1]);
  }
  return true;
}

// Hidden, popup, and the print or view flags keep the border away.
bool BorderShown(pdf_dictionary* dict, bool printing) {
  // Printing needs the print flag to be set, while on screen the annotation shows unless a flag
  // forbids it; flags of 0 therefore show on screen and not on paper.
  if (dict->GetString("Subtype") == "Popup") return false;
  int flags = dict->GetInteger("F");
  if (flags & PDF_ANNOT_FLAG_HIDDEN) return false;
  if (printing && !(flags & PDF_ANNOT_FLAG_PRINT)) return false;
  if (!printing && (flags & PDF_ANNOT_FLAG_NOVIEW)) return false;
  return true;
}

// The border's rectangle in the order a content stream's "re" draws it
// (along the bottom first), so that dashes fall where viewers put them.
void AppendBorderRect(vx_path* path, const pdf_rect& rect, float half) {
  // The line is stroked around its centre, so the path is moved in by half the width to keep the
  // stroke inside the rectangle. A side from 0 to 10 with width 2 gives a path from 1 to 9.
  const float l = rect.left + half, r = rect.right - half;
  const float b = rect.bottom + half, t = rect.top - half;
  int i = path->GetPointCount();
  path->AddPointCount(5);
  path->SetPoint(i, l, b, VXPATH_MOVE);
  path->SetPoint(i + 1, r, b, VXPATH_LINE);
  path->SetPoint(i + 2, r, t, VXPATH_LINE);
  path->SetPoint(i + 3, l, t, VXPATH_LINE);
  path->SetPoint(i + 4, l, b, VXPATH_LINE | VXPATH_CLOSE);
}

// SetDashCount has to succeed before m_pDashes is written, as it makes the room; if it fails the
// line stays solid.
void SetDashes(vx_graph_state& state, const border_style& style) {
  if (!style.dashed || !state.SetDashCount(style.dashes.GetSize())) return;
  for (int i = 0; i < style.dashes.GetSize(); i++) state.m_pDashes[i] = style.dashes[i];
}

}  // namespace

// Picks the appearance stream without parsing it. A missing rollover or down entry falls back to
// the normal one, and null means that there is no usable appearance.
pdf_stream* PDF_GetAnnotAP(pdf_dictionary* annot, pdf_annot::AppearanceMode mode) {
  if (!annot) return nullptr;
  pdf_dictionary* ap = annot->GetDict("AP");
  if (!ap) return nullptr;
  const char* key = mode == pdf_annot::Rollover ? "R" : (mode == pdf_annot::Down ? "D" : "N");
  if (!ap->KeyExist(key)) key = "N";
  pdf_object* value = ap->GetElementValue(key);
  if (!value) return nullptr;
  // A stream directly under the key is the appearance itself; a dictionary there holds one stream
  // for each state.
  if (value->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(value);
  if (value->GetType() != PDFOBJ_DICTIONARY) return nullptr;
  pdf_dictionary* states = static_cast<pdf_dictionary*>(value);
  // An AS entry is taken as it stands; only a missing or empty one is replaced by a state worked
  // out from V.
  vx_string state = annot->GetString("AS");
  if (state.IsEmpty()) state = StateFromValue(annot, states);
  return states->GetStream(state);
}

// The mutex is recursive so that a thread already holding it can enter another locking method of
// the same annotation. The dictionary is borrowed: the destructor does not free it.
pdf_annot::pdf_annot(pdf_dictionary* dict) : m_pAnnotDict(dict), m_APMap(10), m_pList(nullptr) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

// The mutex goes last because ClearCachedAP still locks it.
pdf_annot::~pdf_annot() {
  ClearCachedAP();
  DropMadeForm();
  pthread_mutex_destroy(&m_Mutex);
}

vx_string pdf_annot::GetSubtype() const {
  return m_pAnnotDict ? m_pAnnotDict->GetString("Subtype") : vx_string();
}

int pdf_annot::GetFlags() const { return m_pAnnotDict ? m_pAnnotDict->GetInteger("F") : 0; }

// The map owns its forms, so pointers handed out earlier by GetAPForm are dead after this call.
// The form made from entries is not touched.
void pdf_annot::ClearCachedAP() {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  VX_POSITION pos = m_APMap.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_APMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_form*>(value);
  }
  m_APMap.RemoveAll();
}

int pdf_annot::CountCachedAP() const {
  vx_lock_guard<pthread_mutex_t> lock(const_cast<pthread_mutex_t*>(&m_Mutex));
  return m_APMap.GetCount();
}

// Without a dictionary the caller's rectangle is left as it was. Rect may name any two opposite
// corners, hence the normalizing.
void pdf_annot::GetRect(pdf_rect& rect) const {
  if (!m_pAnnotDict) return;
  rect = m_pAnnotDict->GetRect("Rect");
  rect.Normalize();
}

// The list's document goes before the page's; with neither the result is null.
pdf_document* pdf_annot::GetDocument(const pdf_page* page) const {
  if (m_pList && m_pList->GetDocument()) return m_pList->GetDocument();
  return page ? page->m_pDocument : nullptr;
}

// The cache key is the stream and not the mode, so a rollover request that falls back to the
// normal stream shares its parsed form. The annotation keeps ownership of the result. The page's
// resources matter only on the first call for a stream, when the form is built.
pdf_form* pdf_annot::GetAPForm(const pdf_page* page, AppearanceMode mode) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  pdf_stream* stream = PDF_GetAnnotAP(m_pAnnotDict, mode);
  if (!stream) return nullptr;
  void* cached = nullptr;
  if (m_APMap.Lookup(stream, cached)) return static_cast<pdf_form*>(cached);
  pdf_form* form = new pdf_form(GetDocument(page), page ? page->m_pPageResources : nullptr, stream);
  form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  m_APMap.SetAt(stream, form);
  return form;
}

// The form goes before the stream it was parsed from. This method does not lock; GetMadeForm calls
// it with the mutex held.
void pdf_annot::DropMadeForm() {
  delete m_pMadeForm;
  m_pMadeForm = nullptr;
  if (m_pMadeStream) m_pMadeStream->Destroy();
  m_pMadeStream = nullptr;
  m_MadeContent.Empty();
}

// Builds a form XObject in memory from the annotation's entries and keeps it while the generated
// content stays the same. The annotation owns the form, and a later call with changed content
// deletes it. Null means there is nothing to draw or no memory.
pdf_form* pdf_annot::GetMadeForm(const pdf_page* page) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  vx_string content;
  pdf_rect box;
  bool multiply = false;
  if (!PDF_MakeAnnotContent(m_pAnnotDict, content, box, multiply)) {
    DropMadeForm();
    return nullptr;
  }
  // Entries edited since the last draw give other content.
  if (m_pMadeForm && content == m_MadeContent) return m_pMadeForm;
  DropMadeForm();
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  dict->SetAtRect("BBox", box);
  // Graphics states the content can select by name: H multiplies with what lies below, and A,
  // present only with a CA entry, sets the opacity.
  pdf_dictionary* states = new pdf_dictionary;
  pdf_dictionary* blend = new pdf_dictionary;
  blend->SetAtName("BM", "Multiply");
  states->SetAt("H", blend);
  if (m_pAnnotDict->KeyExist("CA")) {
    float alpha = m_pAnnotDict->GetNumber("CA");
    alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    pdf_dictionary* opacity = new pdf_dictionary;
    // CA applies to strokes and ca to fills, so both get the same value.
    opacity->SetAtNumber("CA", alpha);
    opacity->SetAtNumber("ca", alpha);
    states->SetAt("A", opacity);
  }
  pdf_dictionary* resources = new pdf_dictionary;
  resources->SetAt("ExtGState", states);
  dict->SetAt("Resources", resources);
  const uint32_t size = (uint32_t)content.GetLength();
  // At least one byte is asked for, so a null result means failure even when the content is empty.
  unsigned char* data = (unsigned char*)VX_AllocMemory(size ? size : 1);
  if (!data) {
    // No stream holds the dictionary yet, so it is freed here. The old form is already dropped,
    // which leaves the annotation with no made form.
    dict->Destroy();
    return nullptr;
  }
  memcpy(data, content.c_str(), size);
  dict->SetAtInteger("Length", (int)size);
  m_pMadeStream = new pdf_stream(data, size, dict);
  m_pMadeForm = new pdf_form(GetDocument(page), nullptr, m_pMadeStream);
  m_pMadeForm->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  // Kept for the comparison on the next call.
  m_MadeContent = content;
  return m_pMadeForm;
}

// The result says whether the annotation was dealt with, not whether anything became visible;
// DisplayPass draws the plain border on 0.
int pdf_annot::DrawAppearance(const pdf_page* page, vx_render_device* device,
                              const vx_matrix* matrix, AppearanceMode mode,
                              const pdf_render_options* options) {
  if (!m_pAnnotDict || !device) return 0;
  if (pdf_annot_mgr* mgr = pdf_annot_mgr::Get()) {
    if (pdfi_plugin_annothandler* handler = mgr->GetHandlerFromType(GetSubtype())) {
      handler->DrawAppearance(this, page, device, matrix, mode, options);
      return 1;
    }
  }
  pdf_form* form = GetAPForm(page, mode);
  vx_matrix m;
  if (form) {
    pdf_rect rect;
    GetRect(rect);
    m = AppearanceMatrix(form, rect, matrix);
  } else {
    if (!PDF_IsDrawnFromEntries(GetSubtype())) return 0;
    // Made in page space: only the caller's matrix applies.
    form = GetMadeForm(page);
    // The subtype is one drawn from its entries but they gave nothing, so 1 is returned to hold
    // back the fallback border.
    if (!form) return 1;
    if (matrix) m = *matrix;
  }
  pdf_render_context context;
  if (page) {
    context.Create(const_cast<pdf_page*>(page));
  } else {
    context.Create(GetDocument(page), nullptr, nullptr);
  }
  context.DrawObjectList(device, form, &m, options);
  return 1;
}

// Chooses the source in the same order as DrawAppearance, so a change to one belongs in the other
// too. The appended form still belongs to this annotation.
int pdf_annot::DrawInContext(const pdf_page* page, pdf_render_context* context,
                             const vx_matrix* matrix, AppearanceMode mode) {
  if (!m_pAnnotDict || !context) return 0;
  if (pdf_annot_mgr* mgr = pdf_annot_mgr::Get()) {
    if (pdfi_plugin_annothandler* handler = mgr->GetHandlerFromType(GetSubtype())) {
      handler->DrawInContext(this, page, context, matrix, mode);
      return 1;
    }
  }
  pdf_form* form = GetAPForm(page, mode);
  vx_matrix m;
  if (form) {
    pdf_rect rect;
    GetRect(rect);
    m = AppearanceMatrix(form, rect, matrix);
  } else {
    if (!PDF_IsDrawnFromEntries(GetSubtype())) return 0;
    form = GetMadeForm(page);
    if (!form) return 1;
    if (matrix) m = *matrix;
  }
  context->AppendObjectList(form, &m);
  return 1;
}

void pdf_annot::DrawBorder(vx_render_device* device, const vx_matrix* matrix,
                           const pdf_render_options* options) {
  if (!m_pAnnotDict || !device) return;
  // Either a device of class 2 or the option flag counts as printing.
  bool printing = device->GetDeviceCaps(VX_CAPS_CLASS) == 2 ||
                  (options && (options->m_Flags & PDF_ANNOT_RENDER_PRINTING));
  if (!BorderShown(m_pAnnotDict, printing)) return;
  border_style style;
  if (!ReadBorder(m_pAnnotDict, style)) return;
  pdf_rect rect;
  GetRect(rect);
  float half = style.width / 2;
  vx_path path;
  AppendBorderRect(&path, rect, half);
  vx_graph_state state;
  state.m_fWidth = style.width;
  SetDashes(state, style);
  // The fill colour is 0, so just the outline is painted.
  device->DrawPath(&path, matrix, &state, 0, style.argb, 0);
}

// Gives the border that DrawBorder would paint as a new page object, which the caller then owns,
// or null when none is to be shown.
pdf_pageobject_path* pdf_annot::GetBorder(int printing, const pdf_render_options* options) {
  if (!m_pAnnotDict) return nullptr;
  bool print = printing || (options && (options->m_Flags & PDF_ANNOT_RENDER_PRINTING));
  if (!BorderShown(m_pAnnotDict, print)) return nullptr;
  border_style style;
  if (!ReadBorder(m_pAnnotDict, style)) return nullptr;
  pdf_rect rect;
  GetRect(rect);
  float half = style.width / 2;
  pdf_pageobject_path* obj = new pdf_pageobject_path;
  obj->DefaultStates();
  AppendBorderRect(GetWritablePath(obj->m_Path), rect, half);
  pdf_graph_state_data* graph = obj->m_GraphState.GetModify();
  graph->m_fWidth = style.width;
  SetDashes(*graph, style);
  // Unpacks the colour bytes to the range 0 to 1; 127 comes back as about 0.498.
  float rgb[3] = {(float)((style.argb >> 16) & 0xFF) / 255, (float)((style.argb >> 8) & 0xFF) / 255,
                  (float)(style.argb & 0xFF) / 255};
  obj->m_ColorState.SetStrokeColor(pdf_colorspace::GetStockCS(PDFCS_DEVICERGB), rgb, 3);
  obj->m_FillType = 0;
  obj->m_bStroke = 1;
  // Done last, when the path and line width are in place.
  obj->CalcBoundingBox();
  return obj;
}

// Counts direct replies: annotations in the same list whose IRT entry leads to this very
// dictionary. A reply to a reply is not counted.
int pdf_annot::CountIRTNotes() const {
  if (!m_pList || !m_pAnnotDict) return 0;
  int count = 0;
  for (int i = 0; i < m_pList->Count(); i++) {
    pdf_dictionary* dict = m_pList->GetAt(i)->GetAnnotDict();
    if (dict && dict->GetDict("IRT") == m_pAnnotDict) count++;
  }
  return count;
}

pdf_annot* pdf_annot::GetIRTNote(int index) const {
  if (!m_pList || !m_pAnnotDict || index < 0) return nullptr;
  for (int i = 0; i < m_pList->Count(); i++) {
    pdf_annot* note = m_pList->GetAt(i);
    pdf_dictionary* dict = note->GetAnnotDict();
    // The index is lowered only on a match, because the earlier tests cut the expression short.
    // Index 1 thus passes over the first reply and returns the second.
    if (dict && dict->GetDict("IRT") == m_pAnnotDict && index-- == 0) return note;
  }
  return nullptr;
}

// Gives a new reference that the caller has to store or free, after making the dictionary an
// indirect object if it is not one yet. The document comes from the list alone, so without m_pList
// the result is null.
pdf_reference* pdf_annot::NewAnnotRef() {
  pdf_document* doc = GetDocument(nullptr);
  if (!m_pAnnotDict || !doc) return nullptr;
  if (m_pAnnotDict->GetObjNum() == 0) {
    // A dictionary held inside another object would keep marking that
    // object as the modified one; it is copied out instead.
    if (m_pAnnotDict->GetContainer()) {
      pdf_dictionary* copy = static_cast<pdf_dictionary*>(m_pAnnotDict->Clone());
      // The cache is keyed by streams reached through the old dictionary, and the copy may lead to
      // different ones.
      ClearCachedAP();
      m_pAnnotDict = copy;
    }
    if (doc->AddIndirectObject(m_pAnnotDict) == 0) return nullptr;
  }
  return new pdf_reference(doc, m_pAnnotDict->GetObjNum());
}
