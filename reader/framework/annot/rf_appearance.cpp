/*
 * Reads, replaces and writes the appearance streams of one annotation. The constructor reads the
 * N, R and D entries of AP into three cached slots. Each slot holds a single stream or a
 * dictionary of streams keyed by state, and GetAP resolves either form. WriteAP looks up the
 * current stream through GetAP, rewrites it in place or builds a new one, and hands a new one to
 * SetAP, which changes AP and the slot together. A slot that no longer matched AP would make later
 * reads and writes use the wrong stream.
 */
#include "framework/annot/rf_appearance.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

namespace {

// SetAP indexes this with an MKA_APTYPE after its range check, so the order has to follow the enum
// and agree with Slot.
const char* const kEntries[] = {"N", "R", "D"};

pdf_stream* AsStream(pdf_object* obj) {
  return obj && obj->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(obj) : nullptr;
}

pdf_dictionary* AsDict(pdf_object* obj) {
  return obj && obj->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(obj) : nullptr;
}

// A dictionary created here is attached to the parent at once, so callers fill it in place and
// have nothing to store afterwards.
pdf_dictionary* TakeDict(pdf_dictionary* dict, const char* key) {
  pdf_dictionary* sub = dict->GetDict(key);
  if (!sub) {
    sub = new pdf_dictionary;
    dict->SetAt(key, sub);
  }
  return sub;
}

// Whether `obj` (an AP entry: a stream, or a dictionary of them) refers to
// the object number.
bool RefersTo(pdf_object* entry, unsigned int objnum) {
  if (!entry) return false;
  pdf_object* direct = entry->GetDirect();
  // Object numbers are compared after references are followed, so an entry matches whether it is
  // the object itself or a reference to it.
  if (direct && direct->GetObjNum() == objnum) return true;
  pdf_dictionary* states = AsDict(direct);
  if (!states) return false;
  VX_POSITION pos = states->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* value = states->GetNextElement(pos, key);
    pdf_object* target = value ? value->GetDirect() : nullptr;
    if (target && target->GetObjNum() == objnum) return true;
  }
  return false;
}

}  // namespace

// The slots stay null when the annotation dictionary or its AP is missing; GetAP then finds
// nothing and SetAP creates the entry.
CMKA_Appearance::CMKA_Appearance(pdf_dictionary* annotDict, pdf_document* doc)
    : m_pDocument(doc), m_pAnnotDict(annotDict) {
  pdf_dictionary* ap = annotDict ? annotDict->GetDict("AP") : nullptr;
  if (!ap) return;
  m_pNormalAP = ap->GetElementValue("N");
  m_pRolloverAP = ap->GetElementValue("R");
  m_pDownAP = ap->GetElementValue("D");
}

// Returns a reference so that SetAP can replace the cached pointer. The type must already be in
// range, as any value other than the first two selects the down slot.
pdf_object*& CMKA_Appearance::Slot(MKA_APTYPE type) {
  VX_ASSERT(type >= MKA_AP_NORMAL && type <= MKA_AP_DOWN);
  return type == MKA_AP_NORMAL ? m_pNormalAP
                               : (type == MKA_AP_ROLLOVER ? m_pRolloverAP : m_pDownAP);
}

// A single stream is returned whatever the state is. The state matters only for a dictionary of
// states, where an empty one yields null.
pdf_stream* CMKA_Appearance::GetAP(MKA_APTYPE type, const vx_string& state) const {
  if (type < MKA_AP_NORMAL || type > MKA_AP_DOWN) return nullptr;
  pdf_object* obj = const_cast<CMKA_Appearance*>(this)->Slot(type);
  if (pdf_stream* stream = AsStream(obj)) return stream;
  pdf_dictionary* states = AsDict(obj);
  if (!states || state.IsEmpty()) return nullptr;
  return states->GetStream(state.AsStringC());
}

pdf_dictionary* CMKA_Appearance::GetResourceDict(MKA_APTYPE type, const vx_string& state) const {
  pdf_stream* stream = GetAP(type, state);
  return stream && stream->GetDict() ? stream->GetDict()->GetDict("Resources") : nullptr;
}

// The entry is stored as a reference, so a stream with object number 0 is first added to the
// document to get a number.
int CMKA_Appearance::SetAP(pdf_stream* stream, MKA_APTYPE type, const vx_string& state) {
  if (!stream || !m_pDocument) return 0;
  unsigned int objnum = stream->GetObjNum();
  if (!objnum) objnum = m_pDocument->AddIndirectObject(stream);
  return objnum ? SetAP(objnum, type, state) : 0;
}

int CMKA_Appearance::SetAP(unsigned int objnum, MKA_APTYPE type, const vx_string& state) {
  if (!m_pDocument || !m_pAnnotDict) return 0;
  pdf_stream* stream = AsStream(m_pDocument->GetIndirectObject(objnum));
  if (!stream) return 0;
  pdf_dictionary* ap = TakeDict(m_pAnnotDict, "AP");
  if (type < MKA_AP_NORMAL || type > MKA_AP_DOWN) return 1;
  const char* entry = kEntries[type];
  pdf_object*& slot = Slot(type);
  // With states present an empty state is refused, because storing a single stream here would drop
  // the appearances of the other states.
  if (pdf_dictionary* states = AsDict(slot)) {
    if (state.IsEmpty()) return 0;
    states->SetAtReference(state.AsStringC(), m_pDocument, objnum);
    return 1;
  }
  // The first appearance for a named state creates the dictionary. AP holds it and the slot only
  // points to it.
  if (!slot && !state.IsEmpty()) {
    pdf_dictionary* states = new pdf_dictionary;
    states->SetAtReference(state.AsStringC(), m_pDocument, objnum);
    ap->SetAt(entry, states);
    slot = states;
    return 1;
  }
  // Reached for an empty slot without a state, or for a slot holding a single stream, which is
  // replaced even if a state is given.
  ap->SetAtReference(entry, m_pDocument, objnum);
  slot = stream;
  return 1;
}

// Looks through the Annots array of the annotation's page, leaving out the annotation itself.
// Without a P entry or an Annots array the answer is false.
bool CMKA_Appearance::IsShared(unsigned int objnum) const {
  pdf_dictionary* page = m_pAnnotDict->GetDict("P");
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    pdf_dictionary* other = annots->GetDict(i);
    if (!other || other == m_pAnnotDict) continue;
    pdf_dictionary* ap = other->GetDict("AP");
    if (!ap) continue;
    for (const char* entry : kEntries)
      if (RefersTo(ap->GetElement(entry), objnum)) return true;
  }
  return false;
}

// Fills the form dictionary and its resources from param, then stores data as the content. Returns
// 0 when param is null or a new stream can't be registered or set.
int CMKA_Appearance::WriteAP(const unsigned char* data, unsigned int size, MKA_APPARAM* param,
                             MKA_APTYPE type, const vx_string& state) {
  VX_ASSERT(m_pDocument != nullptr);
  VX_ASSERT(m_pAnnotDict != nullptr);
  if (!param) return 0;
  // A stream that is kept retains its object number, so references to it stay valid. Setting the
  // pointer to null is what selects the path that makes a new stream below.
  pdf_stream* stream = GetAP(type, state);
  // Rewriting a stream another annotation shows would change that one too.
  if (stream && stream->GetObjNum() && IsShared(stream->GetObjNum())) stream = nullptr;
  pdf_dictionary* dict = stream ? stream->GetDict() : new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  dict->SetAtInteger("FormType", 1);
  dict->SetAtRect("BBox", param->bbox);
  // Without a matrix of its own the form is shifted so that the box's lower left corner lands on
  // the origin: left 100 and bottom 200 give the offsets -100 and -200.
  dict->SetAtMatrix("Matrix", param->hasMatrix
                                  ? param->matrix
                                  : vx_matrix(1, 0, 0, 1, -param->bbox.left, -param->bbox.bottom));
  pdf_dictionary* resources = TakeDict(dict, "Resources");
  // An existing ProcSet is emptied before it is filled, otherwise each rewrite of the same stream
  // would add the names again.
  pdf_array* procs = resources->GetArray("ProcSet");
  if (!procs) {
    procs = new pdf_array;
    resources->SetAt("ProcSet", procs);
  }
  while (procs->GetCount() > 0) procs->RemoveAt(procs->GetCount() - 1);
  for (int i = 0; i < param->procSets.GetSize(); i++) procs->AddName(param->procSets[i]);
  if (!param->extGStateName.IsEmpty()) {
    pdf_dictionary* gs = TakeDict(TakeDict(resources, "ExtGState"), param->extGStateName.c_str());
    gs->SetAtName("Type", "ExtGState");
    // CA applies to strokes and ca to fills, so both are needed for the whole drawing to get the
    // same opacity.
    gs->SetAtNumber("CA", param->opacity);
    gs->SetAtNumber("ca", param->opacity);
    gs->SetAtBoolean("AIS", FALSE);
  }
  if (param->hasFonts && (param->font || param->font2)) {
    pdf_dictionary* fonts = TakeDict(resources, "Font");
    // The names are held by pointer so that a name generated below goes back into param, where the
    // caller can read it.
    struct {
      vx_string* name;
      pdf_font* font;
    } both[] = {{&param->fontName, param->font}, {&param->fontName2, param->font2}};
    for (auto& f : both) {
      if (!f.font) continue;
      if (f.name->IsEmpty())
        *f.name = pdf_interactive_form::GenerateNewResourceName(resources, "Font", 4, "ZiTi");
      pdf_dictionary* fontDict = f.font->GetFontDict();
      // Only an indirect font can be shared by reference.
      if (fontDict && fontDict->GetObjNum())
        fonts->SetAtReference(f.name->AsStringC(), m_pDocument, fontDict->GetObjNum());
    }
  }
  // A stream kept from before is already referenced by AP, so new data is enough and SetAP is not
  // needed.
  if (stream) {
    stream->SetData(data, size, FALSE, FALSE);
    return 1;
  }
  pdf_stream* made = new pdf_stream(nullptr, 0, dict);
  made->SetData(data, size, FALSE, FALSE);
  unsigned int objnum = m_pDocument->AddIndirectObject(made);
  if (!objnum) {
    // The document did not take the stream, so it is still owned here and has to be released.
    made->Destroy();
    return 0;
  }
  return SetAP(objnum, type, state);
}

// Handles both slot forms: a single stream, or each stream in a dictionary of states. Of rect and
// matrix, a null one is not written.
static void SetInEvery(pdf_object* obj, const char* key, const pdf_rect* rect,
                       const vx_matrix* matrix) {
  auto put = [&](pdf_stream* s) {
    if (!s || !s->GetDict()) return;
    if (rect) s->GetDict()->SetAtRect(key, *rect);
    if (matrix) s->GetDict()->SetAtMatrix(key, *matrix);
  };
  if (pdf_stream* s = AsStream(obj)) return put(s);
  pdf_dictionary* states = AsDict(obj);
  if (!states) return;
  VX_POSITION pos = states->GetStartPosition();
  while (pos) {
    vx_string name;
    pdf_object* value = states->GetNextElement(pos, name);
    // Entries that are not streams are skipped.
    put(AsStream(value ? value->GetDirect() : nullptr));
  }
}

// Changes only the streams' dictionaries, not their content, and returns 1 even if no appearance
// exists.
int CMKA_Appearance::SetBBox(const pdf_rect& bbox) {
  for (pdf_object* obj : {m_pNormalAP, m_pRolloverAP, m_pDownAP})
    SetInEvery(obj, "BBox", &bbox, nullptr);
  return 1;
}

int CMKA_Appearance::SetMatrix(const vx_matrix& matrix) {
  for (pdf_object* obj : {m_pNormalAP, m_pRolloverAP, m_pDownAP})
    SetInEvery(obj, "Matrix", nullptr, &matrix);
  return 1;
}
