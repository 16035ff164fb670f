/*
 * Creates file-attachment annotations and rebuilds their icon drawings from what the annotation
 * dictionary holds. CreateFileAnnot embeds the file first, then adds the annotation and fills in
 * its entries. ResetAppearance reads those entries back, has FA_CreateTextAppearance turn them
 * into page-description text, and passes the text to a CRF_FileAttachmentAppearance. That writer
 * either rewrites a stream it found under AP or makes a new one and links it through SetAP. Box,
 * matrix and graphics-state name must agree between the text and the stream's dictionary, so both
 * are filled from the same values.
 */
#include "FileAttachment/FA_Annot.h"

#include <math.h>

#include <algorithm>

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "vx/vx_system.h"

namespace {

// Indexed by AppearanceType (Normal 0, Rollover 1, Down 2), so the order here and in the enum must
// stay the same.
const char* const kAPKeys[3] = {"N", "R", "D"};

// Colours are packed with red in the low byte: 0xFF is pure red and Pack(255, 255, 0) is 0x00FFFF.
// Nothing is clamped, so each part must already be within 0..255.
unsigned int Pack(int r, int g, int b) { return r | (g << 8) | (b << 16); }
int Red(unsigned int c) { return c & 0xFF; }
int Green(unsigned int c) { return (c >> 8) & 0xFF; }
int Blue(unsigned int c) { return (c >> 16) & 0xFF; }

// Whether an annotation other than `self` on the same page points an
// appearance entry at that object; such a stream must not be rewritten.
bool SharedOnPage(CRF_Annot* self, unsigned int objnum) {
  CRF_Page* page = self->GetPage();
  pdf_dictionary* pageDict = page ? page->GetPageDict() : nullptr;
  pdf_array* annots = pageDict ? pageDict->GetArray("Annots") : nullptr;
  pdf_dictionary* mine = self->GetAnnotDict();
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    pdf_dictionary* other = annots->GetDict(i);
    // The annotation's own entry is recognised by its dictionary pointer; without this skip each
    // of its streams would count as shared with itself.
    if (!other || other == mine) continue;
    pdf_dictionary* ap = other->GetDict("AP");
    for (int k = 0; ap && k < 3; k++) {
      pdf_object* entry = ap->GetElementValue(kAPKeys[k]);
      if (!entry) continue;
      if (entry->GetType() == PDFOBJ_STREAM && entry->GetObjNum() == objnum) return true;
      // An entry may also be a dictionary of streams by state name, so every state's value is
      // resolved and compared as well.
      if (entry->GetType() == PDFOBJ_DICTIONARY) {
        pdf_dictionary* states = entry->GetDict();
        VX_POSITION pos = states->GetStartPosition();
        while (pos) {
          vx_string key;
          pdf_object* v = states->GetNextElement(pos, key);
          pdf_object* d = v ? v->GetDirect() : nullptr;
          if (d && d->GetObjNum() == objnum) return true;
        }
      }
    }
  }
  // Also the answer when there is no page, page dictionary or Annots array, since the loop then
  // never runs.
  return false;
}

}  // namespace

// Names match exactly, and any other name gets 20, the same as Graph.
float CFA_Annot::IconSize(const vx_string& name) {
  if (name == "Graph") return 20;
  if (name == "Paperclip") return 33;
  if (name == "PushPin") return 24;
  if (name == "Tag") return 12;
  return 20;
}

// Work is ordered so that a failure can be undone: the file is embedded before the page is
// touched, and both later failure paths delete the file specification object again.
CRF_MarkupAnnot* CFA_Annot::CreateFileAnnot(CRF_Page* page, vx_gpoint point, const wchar_t* path,
                                            int hidden) {
  VX_ASSERT(page != nullptr);
  CRF_Document* document = page->GetDocument();
  VX_ASSERT(document != nullptr);
  pdf_document* pdfDoc = document->GetPDFDocument();
  VX_ASSERT(pdfDoc != nullptr);
  pdf_page* pdfPage = page->GetPDFPage();
  if (!pdfPage || !path) return nullptr;

  CRF_FileSpec attached(nullptr);
  uint32_t fileNum = attached.CreateFileSpecObj(pdfDoc);
  // The object exists before the file is read into it, so a file that cannot be attached must take
  // the object down with it.
  if (!fileNum || !attached.AttachFile(path)) {
    attached.DeleteFileSpecObj(pdfDoc);
    return nullptr;
  }

  // The page object's own Rotate (not inherited) plus the view's turn.
  int rotate = 0;
  if (pdf_dictionary* pageDict = pdfDoc->GetPage(page->GetPageIndex()))
    rotate = pageDict->GetInteger("Rotate");
  // The view counts quarter turns: a page Rotate of 270 with a view rotation of 3 stores 540,
  // which GetIconRotation later reads as 180.
  if (CRF_DocView* view = document->GetCurrentDocView()) rotate += 90 * view->GetRotation();

  const vx_string icon = "PushPin";
  float s = IconSize(icon);
  pdf_rect box = pdfPage->GetPageBBox();
  // The edge tests below need left <= right and bottom <= top.
  box.Normalize();
  pdf_rect r;
  r.left = point.x - s / 2;
  r.bottom = point.y - s / 2;
  r.right = r.left + s;
  r.top = r.bottom + s;
  // The square is moved, not cut, so it keeps its size. With the page's left edge at 0 and a click
  // at x = 5, the 24 wide box starts at -7, d is 7, and it ends up at 0..24.
  if (r.left < box.left) {
    float d = box.left - r.left;
    r.left += d;
    r.right += d;
  } else if (r.right > box.right) {
    float d = r.right - box.right;
    r.left -= d;
    r.right -= d;
  }
  if (r.top > box.top) {
    float d = r.top - box.top;
    r.top -= d;
    r.bottom -= d;
  } else if (r.bottom < box.bottom) {
    float d = box.bottom - r.bottom;
    r.top += d;
    r.bottom += d;
  }

  CRF_Annot* added = page->AddAnnot("FileAttachment", r);
  CFA_Annot* annot = dynamic_cast<CFA_Annot*>(added);
  if (!annot) {
    // Without this module's handler the page holds some other object over
    // the new dictionary: take it back rather than leave it half made.
    if (added) page->RemoveAnnot(added);
    attached.DeleteFileSpecObj(pdfDoc);
    return nullptr;
  }
  pdf_dictionary* dict = annot->GetAnnotDict();
  dict->SetAtReference("FS", pdfDoc, fileNum);
  // In PDF annotation flags 24 is NoZoom (8) plus NoRotate (16); 26 adds Hidden (2).
  annot->SetFlags(hidden ? 26 : 24);
  annot->SetRotate(rotate);
  annot->SetContents(attached.GetDA_F());
  annot->SetIconName(icon);
  annot->SetColor(0xFF);
  annot->SetOpacity(1);
  annot->SetDefaultAuthor();
  // The clock is read once so that the creation and modification dates agree.
  pdf_datetime now;
  now.CurrentSystem();
  annot->SetCreationDate(now);
  annot->SetModifiedDate(now.ToPDFDateTimeString());
  return annot;
}

// Changes the dictionary entry only; the drawn icon follows at the next ResetAppearance.
void CFA_Annot::SetIconName(const vx_string& name) {
  VX_ASSERT(!name.IsEmpty());
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtName("Name", name);
}

vx_string CFA_Annot::GetIconName() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetString("Name") : vx_string();
}

int CFA_Annot::GetIconRotation() const {
  pdf_dictionary* dict = GetAnnotDict();
  int r = dict ? dict->GetInteger("Rotate") : 0;
  // Settled on 0..359 for every annotation: -90 turns the other way, 270.
  int q = r % 360;
  // The remainder keeps the sign of the dividend: -450 leaves -90 and becomes 270, while 450 is
  // already 90.
  return q < 0 ? q + 360 : q;
}

// Serves as the form's BBox, in which the icon is drawn upright before GetMatrix turns it. A 24 by
// 12 annotation with Rotate 90 gives a box 12 wide and 24 high. Angles that are not quarter turns
// count as unrotated, as they do in GetMatrix.
pdf_rect CFA_Annot::GetRotatedRect() const {
  pdf_rect rect = GetRect();
  float w = fabsf(rect.right - rect.left), h = fabsf(rect.top - rect.bottom);
  int rot = GetIconRotation();
  pdf_rect out;
  out.left = 0;
  out.bottom = 0;
  out.right = (rot == 90 || rot == 270) ? h : w;
  out.top = (rot == 90 || rot == 270) ? w : h;
  return out;
}

// Turns the box of GetRotatedRect and shifts it back so that it covers 0..w by 0..h. For 90 a
// point (x, y) goes to (w - y, x): with w = 24 and h = 12 the far corner (12, 24) lands on (0,
// 12). Without the shift the turned icon would lie at negative coordinates.
vx_matrix CFA_Annot::GetMatrix() const {
  pdf_rect rect = GetRect();
  float w = fabsf(rect.right - rect.left), h = fabsf(rect.top - rect.bottom);
  switch (GetIconRotation()) {
    case 90:
      return vx_matrix(0, 1, -1, 0, w, 0);
    case 180:
      return vx_matrix(-1, 0, 0, -1, w, h);
    case 270:
      return vx_matrix(0, -1, 1, 0, 0, h);
    default:
      return vx_matrix(1, 0, 0, 1, 0, 0);
  }
}

int CFA_Annot::ResetAppearance() {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  if (!dict || !doc || !doc->GetPDFDocument()) return 0;
  pdf_rect box = GetRotatedRect();
  unsigned int color = 0;
  int hasColor = GetColor(color);
  float opacity = 1;
  // Set again on failure, so that whatever the call left in the variable is not used.
  if (!GetOpacity(opacity)) opacity = 1;

  FA_TEXTAPPARAM text;
  text.box = box;
  text.lineWidth = 0.6f;
  text.fillColor = hasColor ? color : Pack(255, 255, 0);
  // Flipping bits of the fill gives an outline that stands out from it: red 0x0000FF becomes
  // 0xA0A05F, that is red 95, green 160, blue 160. Without a colour the icon is yellow with a
  // black outline.
  text.strokeColor = hasColor ? (color ^ 0xA0A0A0) : 0;
  text.opacity = opacity;
  text.extGStateName = "RT0";
  text.iconName = GetIconName();

  _FA_APPARAM param;
  param.opacity = opacity;
  // Must equal text.extGStateName: the content selects the graphics state by this name and WriteAP
  // files it under the same name in the resources.
  param.extGStateName = "RT0";
  param.iconName = text.iconName;
  param.bbox = box;
  param.matrix = GetMatrix();
  param.hasMatrix = 1;

  CRF_FileAttachmentAppearance writer(dict, doc->GetPDFDocument(), this);
  vx_string normal = FA_CreateTextAppearance(&text);
  int ok = writer.WriteAP((const unsigned char*)normal.c_str(), normal.GetLength(), &param,
                          CRF_FileAttachmentAppearance::Normal, "");
  // The down icon is outlined in the annotation's colour and filled with a darker shade, each part
  // lowered by 30 but not below 0: 255 gives 225, and 20 gives 0. Without a colour, the yellow and
  // black of the normal icon change places.
  if (hasColor) {
    text.strokeColor = color;
    text.fillColor = Pack(std::max(Red(color), 30) - 30, std::max(Green(color), 30) - 30,
                          std::max(Blue(color), 30) - 30);
  } else {
    text.strokeColor = Pack(255, 255, 0);
    text.fillColor = 0;
  }
  vx_string down = FA_CreateTextAppearance(&text);
  // The down stream is written even if the normal one failed; the result is 1 only when both
  // succeeded.
  ok &= writer.WriteAP((const unsigned char*)down.c_str(), down.GetLength(), &param,
                       CRF_FileAttachmentAppearance::Down, "");
  ClearCachedAP();
  return ok;
}

// ------------------------------------------------------------ appearance writer

CRF_FileAttachmentAppearance::CRF_FileAttachmentAppearance(pdf_dictionary* annotDict,
                                                           pdf_document* doc, CRF_Annot* owner)
    : m_pDocument(doc), m_pAnnotDict(annotDict) {
  for (int i = 0; i < 3; i++) m_AP[i] = nullptr;
  pdf_dictionary* ap = annotDict ? annotDict->GetDict("AP") : nullptr;
  if (!ap) return;
  vx_array_tmpl<unsigned int> seen;
  for (int i = 0; i < 3; i++) {
    pdf_object* entry = ap->GetElementValue(kAPKeys[i]);
    // Only plain streams are adopted. An entry holding a state dictionary stays null here, so a
    // later write without a state name replaces the whole entry.
    if (!entry || entry->GetType() != PDFOBJ_STREAM) continue;
    unsigned int num = entry->GetObjNum();
    // A stream reachable twice (N and D alike) or from another annotation
    // is left alone; a new one takes its place.
    bool twice = false;
    for (int k = 0; k < seen.GetSize(); k++) twice = twice || seen[k] == num;
    // The first key to hold a stream keeps it. If N and D both point at object 12, N goes on
    // rewriting 12 and D gets a new object; otherwise writing the down icon would overwrite the
    // normal one.
    if (!num || twice || (owner && SharedOnPage(owner, num))) continue;
    seen.Add(num);
    m_AP[i] = entry;
  }
}

// The state name matters only when the slot holds a state dictionary; a plain stream is returned
// whatever the state. Null tells WriteAP to build a new stream.
pdf_stream* CRF_FileAttachmentAppearance::GetAP(AppearanceType type, const vx_string& state) {
  VX_ASSERT(m_pDocument != nullptr);
  VX_ASSERT(m_pAnnotDict != nullptr);
  if (type < 0 || type > 2) return nullptr;
  pdf_object* held = m_AP[type];
  if (!held) return nullptr;
  if (held->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(held);
  if (held->GetType() == PDFOBJ_DICTIONARY) {
    pdf_dictionary* states = held->GetDict();
    return states->KeyExist(state) ? states->GetStream(state) : nullptr;
  }
  return nullptr;
}

int CRF_FileAttachmentAppearance::SetAP(pdf_stream* stream, AppearanceType type,
                                        const vx_string& state) {
  if (!stream) return 0;
  unsigned int num = stream->GetObjNum();
  // An AP entry refers to its stream by object number, so a stream without one is first added to
  // the document.
  if (!num) num = m_pDocument->AddIndirectObject(stream);
  return num ? SetAP(num, type, state) : 0;
}

int CRF_FileAttachmentAppearance::SetAP(unsigned int objnum, AppearanceType type,
                                        const vx_string& state) {
  VX_ASSERT(m_pDocument != nullptr);
  VX_ASSERT(m_pAnnotDict != nullptr);
  pdf_object* obj = m_pDocument->GetIndirectObject(objnum);
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return 0;
  pdf_dictionary* ap = m_pAnnotDict->GetDict("AP");
  // A new AP dictionary stays detached until the entry has been set, so the refusal below can
  // destroy it without having changed the annotation.
  bool fresh = !ap;
  if (fresh) ap = new pdf_dictionary;
  if (type >= 0 && type <= 2) {
    const char* key = kAPKeys[type];
    pdf_object* held = m_AP[type];
    // A named state with nothing held starts a state dictionary, which is remembered in m_AP so
    // that the next state is added to it rather than replacing it.
    if (!held && !state.IsEmpty()) {
      pdf_dictionary* states = new pdf_dictionary;
      states->SetAtReference(state, m_pDocument, objnum);
      ap->SetAt(key, states);
      m_AP[type] = states;
    } else if (held && held->GetType() == PDFOBJ_DICTIONARY) {
      // A state dictionary has no place for a nameless stream, so the call is refused.
      if (state.IsEmpty()) {
        if (fresh) ap->Destroy();
        return 0;
      }
      held->GetDict()->SetAtReference(state, m_pDocument, objnum);
    } else {
      ap->SetAtReference(key, m_pDocument, objnum);
      m_AP[type] = obj;
    }
  }
  if (fresh) m_pAnnotDict->SetAt("AP", ap);
  return 1;
}

// With a stream already held, its dictionary and data are rewritten in place and its object number
// stays, so the AP entry needs no change. Otherwise a new form is built and linked by SetAP.
int CRF_FileAttachmentAppearance::WriteAP(const unsigned char* data, unsigned int size,
                                          _FA_APPARAM* param, AppearanceType type,
                                          const vx_string& state) {
  VX_ASSERT(m_pDocument != nullptr);
  VX_ASSERT(m_pAnnotDict != nullptr);
  if (!param) return 0;
  pdf_stream* existing = GetAP(type, state);
  pdf_dictionary* form = existing ? existing->GetDict() : new pdf_dictionary;
  form->SetAtName("Type", "XObject");
  form->SetAtName("Subtype", "Form");
  form->SetAtInteger("FormType", 1);
  form->SetAtRect("BBox", param->bbox);
  // Without a matrix the box is shifted to the origin: a BBox starting at (10, 20) is moved by
  // (-10, -20).
  if (param->hasMatrix)
    form->SetAtMatrix("Matrix", param->matrix);
  else
    form->SetAtMatrix("Matrix", vx_matrix(1, 0, 0, 1, -param->bbox.left, -param->bbox.bottom));
  pdf_dictionary* resources = form->GetDict("Resources");
  // An existing Resources dictionary keeps its other entries; ProcSet and ExtGState are replaced
  // whole below.
  if (!resources) {
    resources = new pdf_dictionary;
    form->SetAt("Resources", resources);
  }
  pdf_array* procs = new pdf_array;
  for (int i = 0; i < param->procSets.GetSize(); i++) procs->AddName(param->procSets[i]);
  resources->SetAt("ProcSet", procs);
  pdf_dictionary* states = new pdf_dictionary;
  pdf_dictionary* gs = new pdf_dictionary;
  gs->SetAtName("Type", "ExtGState");
  // CA applies to strokes and ca to fills; both get the same opacity because the icon is outlined
  // and filled.
  gs->SetAtNumber("CA", param->opacity);
  gs->SetAtNumber("ca", param->opacity);
  gs->SetAtBoolean("AIS", FALSE);
  states->SetAt(param->extGStateName, gs);
  resources->SetAt("ExtGState", states);
  if (existing) {
    existing->SetData(data, size, FALSE, FALSE);
    return 1;
  }
  pdf_stream* stream = new pdf_stream(nullptr, 0, form);
  stream->SetData(data, size, FALSE, FALSE);
  int ok = SetAP(stream, type, state);
  // A stream that got an object number belongs to the document by then, so only one that never got
  // a number is destroyed here.
  if (!ok && !stream->GetObjNum()) stream->Destroy();
  return ok;
}

vx_string FA_CreateTextAppearance(const FA_TEXTAPPARAM* appParam) {
  VX_ASSERT(appParam != nullptr);
  const FA_TEXTAPPARAM& p = *appParam;
  float fr = Red(p.fillColor) / 255.0f, fg = Green(p.fillColor) / 255.0f,
        fb = Blue(p.fillColor) / 255.0f;
  float sr = Red(p.strokeColor) / 255.0f, sg = Green(p.strokeColor) / 255.0f,
        sb = Blue(p.strokeColor) / 255.0f;
  vx_string out, line;
  line.Format("%.3f %.3f %.3f rg\n", fr, fg, fb);
  out += line;
  line.Format("%.3f %.3f %.3f RG\n", sr, sg, sb);
  out += line;
  line.Format("%.3f w\n", p.lineWidth);
  out += line;
  // The state is selected only when it has an effect, although WriteAP puts it in the resources in
  // either case.
  if (p.opacity != 1) {
    line.Format("/%s gs\n", p.extGStateName.c_str());
    out += line;
  }
  // Colour type 2 is RGB, with parts in 0..1. As the stroke has a type, the icon is both outlined
  // and filled.
  out += CFA_Utils::GetIconAppStream(p.iconName, p.box, CFA_Color(2, fr, fg, fb, 0),
                                     CFA_Color(2, sr, sg, sb, 0));
  return out;
}
