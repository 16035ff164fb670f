#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

const char* const kBorderStyles = "SDBIU";

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

const char* AActionKey(pdf_aaction::AActionType trigger) {
  int i = (int)trigger;
  return i >= 0 && i < pdf_aaction::NumberOfActions ? g_sAATypes[i] : nullptr;
}

void SetText(pdf_dictionary* dict, const char* key, const vx_wstring& text) {
  if (text.IsEmpty()) {
    dict->RemoveAt(key);
    return;
  }
  dict->SetAt(key, new pdf_string(PDF_EncodeText(text.c_str(), text.GetLength())));
}

}  // namespace

// ------------------------------------------------------------ handler defaults

CRF_Annot* IRF_AnnotHandler::NewAnnot(void* pdfAnnot, CRF_Page* page) {
  return pdfAnnot ? new CRF_Annot(static_cast<pdf_annot*>(pdfAnnot), page) : nullptr;
}

void IRF_AnnotHandler::ReleaseAnnot(CRF_Annot* annot) { delete annot; }

vx_rect IRF_AnnotHandler::GetViewBBox(CRF_PageView* view, CRF_Annot* annot) {
  if (!view || !annot) return vx_rect();
  return view->ViewRectFromDocRect(annot->GetRect());
}

int IRF_AnnotHandler::OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) {
  vx_rect box = GetViewBBox(view, annot);
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

// ------------------------------------------------------------ annotations

CRF_Annot::CRF_Annot(pdf_annot* annot, CRF_Page* page)
    : m_pPage(page), m_pAnnot(annot), m_pHandler(nullptr), m_bSelected(0), m_bFocus(0) {}

CRF_Annot::~CRF_Annot() {}

CRF_Document* CRF_Annot::GetDocument() const { return m_pPage ? m_pPage->GetDocument() : nullptr; }

pdf_dictionary* CRF_Annot::GetAnnotDict() const {
  return m_pAnnot ? m_pAnnot->GetAnnotDict() : nullptr;
}

vx_string CRF_Annot::GetType() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetString("Subtype") : vx_string();
}

int CRF_Annot::GetFlags() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetInteger("F") : -1;
}

pdf_rect CRF_Annot::GetRect() const {
  pdf_rect rect;
  if (m_pAnnot) m_pAnnot->GetRect(rect);
  return rect;
}

int CRF_Annot::IsAppearanceValid() {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* ap = dict ? dict->GetDict("AP") : nullptr;
  return ap && ap->GetCount() > 0;
}

int CRF_Annot::IsAppearanceShared(unsigned int objnum) { return 0; }

int CRF_Annot::ResetAppearance() {
  RF_Log(RF_LOG_READER, "ResetAppearance: no appearance maker for annotation type '%s'",
         GetType().c_str());
  return 0;
}

int CRF_Annot::DrawAppearance(vx_render_device* device, const vx_matrix* matrix,
                              pdf_annot::AppearanceMode mode, const pdf_render_options* options) {
  if (!m_pAnnot) return 0;
  return m_pAnnot->DrawAppearance(m_pPage ? m_pPage->GetPDFPage() : nullptr, device, matrix, mode,
                                  options);
}

void CRF_Annot::SetFlags(unsigned int flags) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtInteger("F", (int)flags);
}

int CRF_Annot::IsVisible() const {
  int flags = GetFlags();
  return !(flags & (PDF_ANNOT_FLAG_INVISIBLE | PDF_ANNOT_FLAG_HIDDEN | PDF_ANNOT_FLAG_NOVIEW));
}

void CRF_Annot::SetVisible(int visible) {
  if (!GetAnnotDict()) return;
  int flags = GetFlags();
  SetFlags(visible ? (flags & ~PDF_ANNOT_FLAG_HIDDEN) : (flags | PDF_ANNOT_FLAG_HIDDEN));
}

void CRF_Annot::SetRect(const pdf_rect& rect) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtRect("Rect", rect);
}

vx_wstring CRF_Annot::GetContents() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetUnicodeText("Contents") : vx_wstring();
}

void CRF_Annot::SetContents(const vx_wstring& text) {
  if (pdf_dictionary* dict = GetAnnotDict()) SetText(dict, "Contents", text);
}

vx_wstring CRF_Annot::GetAnnotName() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetUnicodeText("NM") : vx_wstring();
}

void CRF_Annot::SetAnnotName(const vx_wstring& name) {
  if (pdf_dictionary* dict = GetAnnotDict()) SetText(dict, "NM", name);
}

vx_wstring CRF_Annot::GetAnnotAuthor() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetUnicodeText("T") : vx_wstring();
}

void CRF_Annot::SetAnnotAuthor(const vx_wstring& author) {
  if (pdf_dictionary* dict = GetAnnotDict()) SetText(dict, "T", author);
}

vx_string CRF_Annot::GetModifiedDate() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetString("M") : vx_string();
}

void CRF_Annot::SetModifiedDate(const vx_string& pdfDate) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAt("M", new pdf_string(pdfDate));
}

void CRF_Annot::SetDefaultModifiedDate() {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || dict->KeyExist("M")) return;
  pdf_datetime now;
  now.CurrentSystem();
  SetModifiedDate(now.ToPDFDateTimeString());
}

void CRF_Annot::SetDefaultFlags() { SetFlags(PDF_ANNOT_FLAG_PRINT); }

void CRF_Annot::SetDefaultAuthor() {
  CRF_Document* doc = GetDocument();
  IRF_DocumentHost* reader = doc ? doc->GetReader() : nullptr;
  if (reader) SetAnnotAuthor(reader->GetCurrentUserName());
}

void CRF_Annot::SetDefaultAnnotName() { SetAnnotName(RF_GenerateUUID()); }

vx_string CRF_Annot::GetAppState() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetString("AS") : vx_string();
}

void CRF_Annot::SetAppState(const vx_string& state) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  if (state.IsEmpty())
    dict->RemoveAt("AS");
  else
    dict->SetAtName("AS", state);
}

unsigned int CRF_Annot::GetColor() const {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* c = dict ? dict->GetArray("C") : nullptr;
  if (!c || c->GetCount() == 0) return 0;
  unsigned int parts[3] = {0, 0, 0};
  if (c->GetCount() < 3) {
    parts[0] = parts[1] = parts[2] = (unsigned int)(Clamp01(c->GetNumber(0)) * 255 + 0.5f);
  } else {
    for (int i = 0; i < 3; i++) parts[i] = (unsigned int)(Clamp01(c->GetNumber(i)) * 255 + 0.5f);
  }
  return parts[0] | parts[1] << 8 | parts[2] << 16;
}

void CRF_Annot::SetColor(unsigned int color) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  pdf_array* c = new pdf_array;
  c->AddNumber((float)(color & 0xFF) / 255);
  c->AddNumber((float)((color >> 8) & 0xFF) / 255);
  c->AddNumber((float)((color >> 16) & 0xFF) / 255);
  dict->SetAt("C", c);
}

int CRF_Annot::GetBorderWidth() const {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return 1;
  if (pdf_array* border = dict->GetArray("Border")) return border->GetInteger(2);
  if (pdf_dictionary* bs = dict->GetDict("BS")) return bs->GetInteger("W", 1);
  return 1;
}

void CRF_Annot::SetBorderWidth(float width) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  if (pdf_array* border = dict->GetArray("Border")) {
    while (border->GetCount() < 3) border->AddInteger(0);
    border->SetAt(2, new pdf_number(width));
    return;
  }
  pdf_dictionary* bs = dict->GetDict("BS");
  if (!bs) {
    bs = new pdf_dictionary;
    dict->SetAt("BS", bs);
  }
  bs->SetAtInteger("W", (int)width);
}

int CRF_Annot::GetBorderStyle() const {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return 0;
  if (pdf_dictionary* bs = dict->GetDict("BS")) {
    vx_string s = bs->KeyExist("S") ? bs->GetString("S") : vx_string("S");
    for (int i = 0; i < 5; i++) {
      if (s.GetLength() == 1 && s[0] == kBorderStyles[i]) return i;
    }
  }
  pdf_array* border = dict->GetArray("Border");
  pdf_array* dash = border && border->GetCount() >= 4 ? border->GetArray(3) : nullptr;
  return dash && dash->GetCount() > 0 ? 1 : 0;
}

void CRF_Annot::SetBorderStyle(int style) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || style < 0 || style > 4) return;
  pdf_dictionary* bs = dict->GetDict("BS");
  if (!bs) {
    bs = new pdf_dictionary;
    dict->SetAt("BS", bs);
  }
  char name[2] = {kBorderStyles[style], 0};
  bs->SetAtName("S", name);
}

void CRF_Annot::GetBorderDash(vx_array_tmpl<int>& dash) const {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  pdf_array* values = nullptr;
  if (pdf_array* border = dict->GetArray("Border")) {
    values = border->GetArray(3);
  } else if (pdf_dictionary* bs = dict->GetDict("BS")) {
    values = bs->GetArray("D");
  }
  for (int i = 0; values && i < values->GetCount(); i++) dash.Add(values->GetInteger(i));
}

void CRF_Annot::SetBorderDash(const vx_array_tmpl<int>& dash) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  pdf_array* values = new pdf_array;
  for (int i = 0; i < dash.GetSize(); i++) values->AddInteger(dash[i]);
  if (pdf_array* border = dict->GetArray("Border")) {
    while (border->GetCount() < 3) border->AddInteger(border->GetCount() == 2 ? 1 : 0);
    if (border->GetCount() >= 4)
      border->SetAt(3, values);
    else
      border->Add(values);
    return;
  }
  pdf_dictionary* bs = dict->GetDict("BS");
  if (!bs) {
    bs = new pdf_dictionary;
    dict->SetAt("BS", bs);
  }
  bs->SetAt("D", values);
}

pdf_action CRF_Annot::GetAction() const {
  pdf_dictionary* dict = GetAnnotDict();
  return pdf_action(dict ? dict->GetDict("A") : nullptr);
}

void CRF_Annot::SetAction(const pdf_action& action) {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  if (!dict || !action.GetDict()) return;
  pdf_dictionary* target = action.GetDict();
  if (target->GetObjNum() && doc && doc->GetPDFDocument())
    dict->SetAtReference("A", doc->GetPDFDocument(), target->GetObjNum());
  else
    dict->SetAt("A", target->Clone());
}

void CRF_Annot::RemoveAction() {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->RemoveAt("A");
}

pdf_action CRF_Annot::GetAAction(pdf_aaction::AActionType trigger) const {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* aa = dict ? dict->GetDict("AA") : nullptr;
  const char* key = AActionKey(trigger);
  return pdf_action(aa && key ? aa->GetDict(key) : nullptr);
}

void CRF_Annot::SetAAction(pdf_aaction::AActionType trigger, const pdf_action& action) {
  pdf_dictionary* dict = GetAnnotDict();
  const char* key = AActionKey(trigger);
  if (!dict || !key || !action.GetDict()) return;
  pdf_dictionary* aa = dict->GetDict("AA");
  if (!aa) {
    aa = new pdf_dictionary;
    dict->SetAt("AA", aa);
  }
  CRF_Document* doc = GetDocument();
  pdf_dictionary* target = action.GetDict();
  if (target->GetObjNum() && doc && doc->GetPDFDocument())
    aa->SetAtReference(key, doc->GetPDFDocument(), target->GetObjNum());
  else
    aa->SetAt(key, target->Clone());
}

void CRF_Annot::RemoveAAction(pdf_aaction::AActionType trigger) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* aa = dict ? dict->GetDict("AA") : nullptr;
  const char* key = AActionKey(trigger);
  if (aa && key) aa->RemoveAt(key);
}

// With a view, only when that view belongs to the document's current view.
static int ShownIn(const CRF_Annot* annot, CRF_PageView* view) {
  if (!view) return 1;
  CRF_Document* doc = annot->GetDocument();
  return doc && view->GetDocView() == doc->GetCurrentDocView();
}

int CRF_Annot::IsSelected(CRF_PageView* view) const { return m_bSelected && ShownIn(this, view); }

int CRF_Annot::IsFocus(CRF_PageView* view) const { return m_bFocus && ShownIn(this, view); }

void CRF_Annot::ClearCachedAP() {
  if (m_pAnnot) m_pAnnot->ClearCachedAP();
}

pdf_stream* CRF_Annot::WriteAppearance(const vx_string& mode, const pdf_rect& bbox,
                                       const vx_matrix& matrix, const vx_string& contents,
                                       const vx_string& state, int newIfShared) {
  pdf_dictionary* dict = GetAnnotDict();
  CRF_Document* doc = GetDocument();
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!dict || !pdfDoc || mode.IsEmpty()) return nullptr;
  pdf_dictionary* ap = dict->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    dict->SetAt("AP", ap);
  }
  pdf_dictionary* holder = ap;
  vx_string key = mode;
  if (!state.IsEmpty()) {
    pdf_dictionary* states = nullptr;
    pdf_object* entry = ap->GetElementValue(mode);
    if (entry && entry->GetType() == PDFOBJ_DICTIONARY) states = entry->GetDict();
    if (!states) {
      states = new pdf_dictionary;
      ap->SetAt(mode, states);
    }
    holder = states;
    key = state;
  }
  pdf_stream* stream = holder->GetStream(key);
  if (!stream || (newIfShared && IsAppearanceShared(stream->GetObjNum()))) {
    pdf_dictionary* streamDict = new pdf_dictionary;
    streamDict->SetAtName("Type", "XObject");
    streamDict->SetAtName("Subtype", "Form");
    streamDict->SetAtInteger("FormType", 1);
    stream = new pdf_stream(nullptr, 0, streamDict);
    uint32_t objnum = pdfDoc->AddIndirectObject(stream);
    if (!objnum) {
      stream->Destroy();
      return nullptr;
    }
    holder->SetAtReference(key, pdfDoc, objnum);
  }
  pdf_dictionary* streamDict = stream->GetDict();
  streamDict->SetAtMatrix("Matrix", matrix);
  streamDict->SetAtRect("BBox", bbox);
  stream->SetData((const unsigned char*)contents.c_str(), (uint32_t)contents.GetLength(), FALSE,
                  FALSE);
  // A parsed copy of the old content would otherwise go on being drawn.
  ClearCachedAP();
  return stream;
}

void CRF_Annot::SetStreamExtGState(pdf_stream* stream, const vx_string& name, float opacity) {
  if (!stream || !stream->GetDict() || name.IsEmpty()) return;
  pdf_dictionary* dict = stream->GetDict();
  pdf_dictionary* resources = dict->GetDict("Resources");
  if (!resources) {
    resources = new pdf_dictionary;
    dict->SetAt("Resources", resources);
  }
  pdf_dictionary* states = resources->GetDict("ExtGState");
  if (!states) {
    states = new pdf_dictionary;
    resources->SetAt("ExtGState", states);
  }
  pdf_dictionary* gs = new pdf_dictionary;
  gs->SetAtName("Type", "ExtGState");
  gs->SetAtNumber("CA", opacity);
  gs->SetAtNumber("ca", opacity);
  gs->SetAtBoolean("AIS", FALSE);
  states->SetAt(name, gs);
}
