#include "framework/form/rf_widget.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <string.h>

#include "PDFWindow/pdw_utils.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace {

// Ff bits the widget reads beyond those the engine names.
const uint32_t kMultiLine = 0x1000;
const uint32_t kPassword = 0x2000;
const uint32_t kSort = 0x80000;
const uint32_t kDoNotSpellCheck = 0x400000;
const uint32_t kDoNotScroll = 0x800000;
const uint32_t kComb = 0x1000000;
const uint32_t kCommitOnSelChange = 0x4000000;

class inert_text_document : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

int Normalized(int degrees) {
  int r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

}  // namespace

pdf_dictionary* RF_GetField(pdf_dictionary* dict, const char* key) {
  for (int depth = 0; dict && depth <= 32; depth++) {
    if (dict->KeyExist(key)) return dict;
    dict = dict->GetDict("Parent");
  }
  return nullptr;
}

QTextDocument* RF_NewInertTextDocument() { return new inert_text_document(); }

vx_wstring RF_RichText2PlainText(const vx_wstring& richText) {
  if (richText.IsEmpty()) return vx_wstring();
  inert_text_document doc;
  doc.setHtml(RF_VXWS2QString(richText.c_str()));
  if (doc.isEmpty()) return vx_wstring();
  return RF_QString2VXWS(doc.toPlainText());
}

vx_string RF_UpdateBackgroundForAP(const vx_string& ap, const vx_string& background) {
  // The block a background fill writes: "q\n", 1 to 128 bytes, " re f\nQ"
  // and an optional line feed, at the very start; the longest such block
  // counts, as a greedy pattern would take it.
  const char* text = ap.c_str();
  int length = ap.GetLength();
  static const char kEnd[] = " re f\nQ";
  const int endLength = (int)sizeof(kEnd) - 1;
  int matched = 0;
  if (length >= 2 && text[0] == 'q' && text[1] == '\n') {
    for (int middle = 128; middle >= 1 && !matched; middle--) {
      int at = 2 + middle;
      if (at + endLength > length || memcmp(text + at, kEnd, endLength) != 0) continue;
      matched = at + endLength;
      if (matched < length && text[matched] == '\n') matched++;
    }
  }
  vx_string out = background;
  out += matched ? ap.Mid(matched) : ap;
  return out;
}

// ------------------------------------------------------------ life

CRF_Widget::CRF_Widget(pdf_annot* annot, CRF_Page* page, CRF_InterForm* form)
    : CRF_Annot(annot, page),
      m_nAppearanceAge(0),
      m_nValueAge(0),
      m_nTabOrder(-1),
      m_pInterForm(form),
      m_pDocument(form ? form->GetDocument() : nullptr),
      m_bOrphanLogged(0),
      m_bCalcLoaded(0),
      m_nCalcType(RF_CALC_NONE) {}

CRF_Widget::~CRF_Widget() { m_CalcFields.RemoveAll(); }

int CRF_Widget::IsAppearanceShared(unsigned int objnum) {
  pdf_interactive_form* form = m_pInterForm ? m_pInterForm->GetPDFInterForm() : nullptr;
  return form && objnum ? form->IsAppearanceShared(objnum) : 0;
}

pdf_form_control* CRF_Widget::GetFormControl() {
  VX_ASSERT(m_pInterForm != nullptr);
  pdf_dictionary* dict = GetAnnotDict();
  pdf_interactive_form* form = m_pInterForm->GetPDFInterForm();
  if (!dict || !form) return nullptr;
  pdf_form_control* control = form->GetControlByDict(dict);
  if (control) return control;
  pdf_dictionary* fieldDict = RF_GetField(dict, "FT");
  return fieldDict ? form->AdoptControl(fieldDict, dict) : nullptr;
}

pdf_form_field* CRF_Widget::GetFormField() {
  pdf_form_control* control = GetFormControl();
  return control ? control->GetField() : nullptr;
}

pdf_form_control* CRF_Widget::Control() {
  pdf_form_control* control = GetFormControl();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  if (field && field->GetType() != pdf_form_field::Unknown) return control;
  // An orphan: nothing to read or change, said once.
  if (!m_bOrphanLogged) {
    m_bOrphanLogged = 1;
    pdf_dictionary* dict = GetAnnotDict();
    RF_Log(RF_LOG_READER, "widget without a typed field ignored: object %u, name \"%s\"",
           dict ? dict->GetObjNum() : 0u, dict ? PDF_GetFullName(dict).UTF8Encode().c_str() : "");
  }
  return nullptr;
}

pdf_form_field* CRF_Widget::Field() {
  pdf_form_control* control = Control();
  return control ? control->GetField() : nullptr;
}

// ------------------------------------------------------------ identity

int CRF_Widget::GetFieldType() {
  pdf_form_field* field = Field();
  return field ? field->GetFieldType() : 0;
}

int CRF_Widget::GetFieldFlags() {
  pdf_form_field* field = Field();
  return field ? (int)field->GetFieldFlags() : 0;
}

int CRF_Widget::IsFormParamsField() { return GetName() == RF_FORMPARAMS_FIELD; }

vx_wstring CRF_Widget::GetName() {
  pdf_form_field* field = Field();
  return field ? field->GetFullName() : vx_wstring();
}

void CRF_Widget::SetName(const vx_wstring& name) {
  pdf_form_control* control = Control();
  if (!control) return;
  pdf_interactive_form* form = m_pInterForm->GetPDFInterForm();
  // A signature field's name stays its own: its locks and values hang on it.
  int count = form->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(i);
    if (field && field->GetType() == pdf_form_field::Sign && field->GetFullName() == name) return;
  }
  m_pInterForm->RenameControl(control, name);
}

vx_wstring CRF_Widget::GetAltName() {
  pdf_form_field* field = Field();
  return field ? field->GetAlternateName() : vx_wstring();
}

void CRF_Widget::SetAltName(const vx_wstring& name) {
  pdf_form_field* field = Field();
  if (field) field->SetAlternateName(name);
}

// ------------------------------------------------------------ values

vx_wstring CRF_Widget::GetWidgetValue(int) {
  pdf_form_field* field = Field();
  return field ? field->GetFieldValue() : vx_wstring();
}

vx_wstring CRF_Widget::GetWidgetDefaultValue() {
  pdf_form_field* field = Field();
  return field ? field->GetFieldDefaultValue() : vx_wstring();
}

vx_wstring CRF_Widget::GetWidgetExportValue() {
  pdf_form_control* control = Control();
  return control ? control->GetExportValue() : vx_wstring();
}

vx_wstring CRF_Widget::GetPlainText() {
  pdf_form_field* field = Field();
  return field ? field->GetPlainText() : vx_wstring();
}

template <typename Change>
void CRF_Widget::RecordChange(Change change) {
  pdf_form_field* field = Field();
  if (!field || !m_pDocument) return;
  vx_wstring name = field->GetFullName();
  if (m_pInterForm->IsFieldLocked(name)) return;
  vx_string type;
  int oldHW = 0;
  vx_wstring old = m_pInterForm->GetFieldValue(field, type, oldHW);
  if (!change(field, old)) return;
  int na = field->IsFieldNA() ? 1 : 0, isVoid = field->IsFieldVoid() ? 1 : 0;
  int newHW = 0;
  vx_wstring now = m_pInterForm->GetFieldValue(field, type, newHW);
  pdf_datetime time;
  time.CurrentSystem();
  m_pDocument->AddDocumentModifyRecord(nullptr, time, 1, 0, name, field->GetAlternateName(), old,
                                       na, isVoid, oldHW, now, na, isVoid, newHW, vx_wstring());
}

void CRF_Widget::SetWidgetValue(const vx_wstring& value) {
  RecordChange([this, &value](pdf_form_field* field, const vx_wstring& old) {
    vx_wstring text = m_pInterForm->OnFieldFormat(field, value);
    if (text == old) return false;
    if (field->GetFieldFlags() & PDF_FIELDFLAG_RICHTEXT) {
      field->SetRichTextString(text);
      field->SetFieldValue(RF_RichText2PlainText(text), 1, 0);
    } else {
      field->SetFieldValue(text, 1, 0);
    }
    return true;
  });
}

void CRF_Widget::SetWidgetDefaultValue(const vx_wstring& value) {
  pdf_form_field* field = Field();
  if (!field) return;
  field->SetFieldDefaultValue(value);
  SetWidgetValue(value);
}

void CRF_Widget::SetWidgetExportValue(const vx_wstring& value) {
  pdf_form_control* control = Control();
  if (control) control->SetExportValue(value, 0);
}

// ------------------------------------------------------------ flags

int CRF_Widget::TestFlag(uint32_t bit) {
  pdf_form_field* field = Field();
  return field ? (int)(field->GetFieldFlags() & bit) : 0;
}

void CRF_Widget::ChangeFlag(uint32_t bit, int on) {
  pdf_form_field* field = Field();
  if (!field) return;
  uint32_t flags = field->GetFieldFlags();
  field->SetFieldFlags(on ? flags | bit : flags & ~bit);
}

int CRF_Widget::IsReadOnly() {
  pdf_form_field* field = Field();
  return field && field->IsReadOnly() ? 1 : 0;
}

void CRF_Widget::SetReadOnly(int on) {
  pdf_form_field* field = Field();
  if (field) field->SetReadOnly(on ? TRUE : FALSE);
}

int CRF_Widget::IsRequired() { return TestFlag(PDF_FIELDFLAG_REQUIRED); }
int CRF_Widget::IsMultiLine() { return TestFlag(kMultiLine); }
void CRF_Widget::SetMultiLine(int on) { ChangeFlag(kMultiLine, on); }
int CRF_Widget::IsPassword() { return TestFlag(kPassword); }
void CRF_Widget::SetPassword(int on) { ChangeFlag(kPassword, on); }
int CRF_Widget::IsSort() { return TestFlag(kSort); }
int CRF_Widget::IsFileSelect() { return TestFlag(PDF_FIELDFLAG_FILESELECT); }
void CRF_Widget::SetFileSelect(int on) { ChangeFlag(PDF_FIELDFLAG_FILESELECT, on); }
int CRF_Widget::IsMultiSelect() { return TestFlag(PDF_FIELDFLAG_MULTISELECT); }
int CRF_Widget::IsSpellCheck() { return Field() && !TestFlag(kDoNotSpellCheck) ? 1 : 0; }
void CRF_Widget::SetSpellCheck(int on) { ChangeFlag(kDoNotSpellCheck, !on); }
int CRF_Widget::IsScroll() { return Field() && !TestFlag(kDoNotScroll) ? 1 : 0; }
void CRF_Widget::SetScroll(int on) { ChangeFlag(kDoNotScroll, !on); }
int CRF_Widget::IsComb() { return TestFlag(kComb); }
void CRF_Widget::SetComb(int on) { ChangeFlag(kComb, on); }
int CRF_Widget::IsRichText() { return TestFlag(PDF_FIELDFLAG_RICHTEXT); }
void CRF_Widget::SetRichText(int on) { ChangeFlag(PDF_FIELDFLAG_RICHTEXT, on); }
int CRF_Widget::IsRadioInUnison() { return TestFlag(PDF_FIELDFLAG_RADIOSINUNISON); }
int CRF_Widget::IsCommitOnSelChange() { return TestFlag(kCommitOnSelChange); }

int CRF_Widget::IsFileSelectWidget() {
  return GetFieldType() == PDF_FIELDTYPE_TEXTFIELD && IsFileSelect() ? 1 : 0;
}

// ------------------------------------------------------------ text attributes

int CRF_Widget::GetMaxLen() {
  pdf_form_field* field = Field();
  return field ? field->GetMaxLen() : 0;
}

void CRF_Widget::SetMaxLen(int len) {
  pdf_form_field* field = Field();
  if (field) field->SetMaxLen(len);
}

int CRF_Widget::GetAlignment() {
  pdf_form_control* control = Control();
  return control ? control->GetControlAlignment() : 0;
}

void CRF_Widget::SetAlignment(int q) {
  pdf_form_control* control = Control();
  if (control) control->SetControlAlignment(q);
}

int CRF_Widget::GetHighlightMode() {
  pdf_form_control* control = Control();
  return control ? (int)control->GetHighlightingMode() : 0;
}

// ------------------------------------------------------------ marks

int CRF_Widget::IsWidgetNA() {
  pdf_form_field* field = Field();
  return field && field->IsFieldNA() ? 1 : 0;
}

int CRF_Widget::IsWidgetVoid() {
  pdf_form_field* field = Field();
  return field && field->IsFieldVoid() ? 1 : 0;
}

int CRF_Widget::IsAllowEmpty() {
  pdf_form_field* field = Field();
  return field && field->IsAllowEmpty() ? 1 : 0;
}

int CRF_Widget::IsUserChecked() {
  pdf_form_field* field = Field();
  return field && field->IsFieldUserChecked() ? 1 : 0;
}

void CRF_Widget::SetWidgetNA(int on, const vx_wstring& reason) {
  pdf_form_field* field = Field();
  if (field) m_pInterForm->SetFieldNA(field, on, reason);
}

void CRF_Widget::SetWidgetVoid(int on, const vx_wstring& reason) {
  pdf_form_field* field = Field();
  if (field) m_pInterForm->SetFieldVoid(field, on, reason);
}

void CRF_Widget::SetAllowEmpty(int on) {
  pdf_form_field* field = Field();
  if (field) field->SetAllowEmpty(on ? TRUE : FALSE);
}

void CRF_Widget::SetUserChecked(int on) {
  pdf_form_field* field = Field();
  if (!field || m_pInterForm->IsFieldLocked(field->GetFullName())) return;
  if ((on != 0) == (field->IsFieldUserChecked() != 0)) return;
  if (on) {
    IRF_DocumentHost* reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
    pdf_datetime now;
    now.CurrentSystem();
    field->SetFieldUserChecked(TRUE, reader ? reader->MR_GetUserID() : vx_wstring(),
                               reader ? reader->MR_GetUserName() : vx_wstring(),
                               now.ToPDFDateTimeString());
  } else {
    field->SetFieldUserChecked(FALSE, vx_wstring(), vx_wstring(), vx_string());
  }
  int type = field->GetFieldType();
  if (type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON)
    ResetAppearance();
  else
    ResetAppearanceWithBackground();
}

int CRF_Widget::IsForbidReviewSign() {
  pdf_form_field* field = Field();
  return field && field->IsForbidReviewSign() ? 1 : 0;
}

// ------------------------------------------------------------ check buttons

int CRF_Widget::IsChecked() {
  pdf_form_control* control = Control();
  return control && control->IsChecked() ? 1 : 0;
}

int CRF_Widget::IsDefaultChecked() {
  pdf_form_control* control = Control();
  return control && control->IsDefaultChecked() ? 1 : 0;
}

void CRF_Widget::SetCheck(int check) {
  pdf_form_control* control = Control();
  if (!control) return;
  RecordChange([control, check](pdf_form_field* field, const vx_wstring&) {
    field->CheckControl(field->GetControlIndex(control), check ? TRUE : FALSE, 1);
    return true;
  });
}

// ------------------------------------------------------------ choices

int CRF_Widget::CountOptions() {
  pdf_form_field* field = Field();
  return field ? field->CountOptions() : 0;
}

vx_wstring CRF_Widget::GetOptionLabel(int index) {
  pdf_form_field* field = Field();
  return field ? field->GetOptionLabel(index) : vx_wstring();
}

vx_wstring CRF_Widget::GetOptionValue(int index) {
  pdf_form_field* field = Field();
  return field ? field->GetOptionValue(index) : vx_wstring();
}

int CRF_Widget::GetTopVisibleIndex() {
  pdf_form_field* field = Field();
  return field ? field->GetTopVisibleIndex() : 0;
}

void CRF_Widget::SetTopVisibleIndex(int index) {
  pdf_form_field* field = Field();
  if (field) field->SetTopVisibleIndex(index);
}

int CRF_Widget::CountSelectedItems() {
  pdf_form_field* field = Field();
  return field ? field->CountSelectedItems() : 0;
}

int CRF_Widget::IsItemSelected(int index) {
  pdf_form_field* field = Field();
  return field && field->IsItemSelected(index) ? 1 : 0;
}

int CRF_Widget::IsItemDefaultSelected(int index) {
  pdf_form_field* field = Field();
  return field && field->IsItemDefaultSelected(index) ? 1 : 0;
}

int CRF_Widget::GetDefaultSelectedItem() {
  pdf_form_field* field = Field();
  return field ? field->GetDefaultSelectedItem() : -1;
}

int CRF_Widget::GetSelectedItemIndex(int n) {
  pdf_form_field* field = Field();
  return field ? field->GetSelectedIndex(n) : -1;
}

void CRF_Widget::SetItemSelection(int index, int selected) {
  RecordChange([index, selected](pdf_form_field* field, const vx_wstring&) {
    return field->SetItemSelection(index, selected ? TRUE : FALSE, 1) != 0;
  });
}

void CRF_Widget::ClearSelection() {
  RecordChange([](pdf_form_field* field, const vx_wstring&) {
    field->ClearSelection(1);
    return true;
  });
}

void CRF_Widget::GetCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                             vx_objectarray_tmpl<vx_wstring>& titles) {
  pdf_form_field* field = Field();
  if (field) field->GetCodeList(codes, titles);
}

void CRF_Widget::SetCodeList(const vx_objectarray_tmpl<vx_wstring>& codes,
                             const vx_objectarray_tmpl<vx_wstring>& titles) {
  pdf_form_field* field = Field();
  if (field) field->SetCodeList(codes, titles);
}

// ------------------------------------------------------------ captions, icons, rotation

vx_wstring CRF_Widget::GetNormalCaption() {
  pdf_form_control* control = Control();
  return control ? control->GetCaption("CA") : vx_wstring();
}

vx_wstring CRF_Widget::GetRolloverCaption() {
  pdf_form_control* control = Control();
  return control ? control->GetCaption("RC") : vx_wstring();
}

vx_wstring CRF_Widget::GetDownCaption() {
  pdf_form_control* control = Control();
  return control ? control->GetCaption("AC") : vx_wstring();
}

pdf_stream* CRF_Widget::GetNormalIcon() {
  pdf_form_control* control = Control();
  return control ? control->GetIcon("I") : nullptr;
}

pdf_stream* CRF_Widget::GetRolloverIcon() {
  pdf_form_control* control = Control();
  return control ? control->GetIcon("RI") : nullptr;
}

pdf_stream* CRF_Widget::GetDownIcon() {
  pdf_form_control* control = Control();
  return control ? control->GetIcon("IX") : nullptr;
}

int CRF_Widget::GetRotate() {
  // Appearances and the page handlers expect a quarter turn in 0..359,
  // whatever sign the file gave.
  pdf_form_control* control = Control();
  return control ? Normalized(control->GetRotation()) : 0;
}

void CRF_Widget::SetRotate(int degrees) {
  pdf_form_control* control = Control();
  if (control) control->SetRotation(degrees);
}

// ------------------------------------------------------------ default appearance

vx_string CRF_Widget::GetFont() {
  pdf_form_control* control = Control();
  if (!control) return vx_string();
  vx_string name;
  float size = 0;
  control->GetDefaultAppearance().GetFont(name, size);
  return name;
}

float CRF_Widget::GetFontSize() {
  pdf_form_control* control = Control();
  if (!control) return 0;
  vx_string name;
  float size = 0;
  control->GetDefaultAppearance().GetFont(name, size);
  return size;
}

vx_string CRF_Widget::GetBaseFont() {
  pdf_form_control* control = Control();
  pdf_font* font = control ? control->GetDefaultControlFont() : nullptr;
  return font ? font->GetBaseFont() : GetFont();
}

void CRF_Widget::SetFont(const vx_string& name) {
  pdf_form_control* control = Control();
  if (!control) return;
  pdf_default_appearance da = control->GetDefaultAppearance();
  vx_string old;
  float size = 0;
  da.GetFont(old, size);
  da.SetFont(name, size);
  control->SetDefaultAppearance(da);
}

void CRF_Widget::SetFontSize(float size) {
  pdf_form_control* control = Control();
  if (!control) return;
  pdf_default_appearance da = control->GetDefaultAppearance();
  vx_string name;
  float old = 0;
  da.GetFont(name, old);
  da.SetFont(name, size);
  control->SetDefaultAppearance(da);
}

vx_wstring CRF_Widget::GetAActionJS(pdf_aaction::AActionType trigger) {
  pdf_action action = GetAAction(trigger);
  if (!action.GetDict() || action.GetType() != pdf_action::JavaScript) return vx_wstring();
  return action.GetJavaScript();
}

// ------------------------------------------------------------ background

pdf_rect CRF_Widget::GetRotatedRect() {
  pdf_rect rect = GetRect();
  rect.Normalize();
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  int r = GetRotate();
  if (r == 90 || r == 270) return pdf_rect(0, h, 0, w);
  // A rotation that is no quarter turn is drawn upright, as the engine
  // does; an empty box would make the widget vanish.
  return pdf_rect(0, w, 0, h);
}

vx_matrix CRF_Widget::GetMatrix() {
  pdf_rect rect = GetRect();
  rect.Normalize();
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  switch (GetRotate()) {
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

void CRF_Widget::ResetAppearanceWithBackground() {
  pdf_form_control* control = Control();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  pdf_dictionary* dict = GetAnnotDict();
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!field || !dict || !doc) return;
  CPDW_Color color;
  int type = 0;
  float components[4] = {0, 0, 0, 0};
  control->GetOriginalColor(type, components, "BG");
  if (type >= PDW_COLORTYPE_GRAY && type <= PDW_COLORTYPE_CMYK)
    color = CPDW_Color(type, components[0], components[1], components[2], components[3]);
  if (field->IsFieldUserChecked())
    color.COLORREF2PDWColor(RF_USERCHECKED_R, RF_USERCHECKED_G, RF_USERCHECKED_B);
  pdf_rect box = GetRotatedRect();
  vx_string background = CPDW_Utils::GetRectFillAppStream(box, color);

  pdf_dictionary* ap = dict->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    dict->SetAt("AP", ap);
  }
  pdf_stream* normal = ap->GetStream("N");
  vx_string content;
  if (normal) {
    pdf_stream_acc acc;
    if (acc.LoadAllData(normal)) content = vx_string((const char*)acc.GetData(), acc.GetSize());
  }
  if (!normal || IsAppearanceShared(normal->GetObjNum())) {
    pdf_dictionary* sdict = new pdf_dictionary;
    sdict->SetAtName("Type", "XObject");
    sdict->SetAtName("Subtype", "Form");
    sdict->SetAtInteger("FormType", 1);
    sdict->SetAtMatrix("Matrix", GetMatrix());
    sdict->SetAtRect("BBox", box);
    // The copied content still names the fonts of the shared stream.
    pdf_object* resources = normal ? normal->GetDict()->GetElement("Resources") : nullptr;
    if (resources) sdict->SetAt("Resources", resources->CloneRef(doc));
    pdf_stream* fresh = new pdf_stream(nullptr, 0, sdict);
    uint32_t num = doc->AddIndirectObject(fresh);
    if (!num) {
      fresh->Destroy();
      return;
    }
    ap->SetAtReference("N", doc, num);
    normal = fresh;
  }
  content = RF_UpdateBackgroundForAP(content, background);
  normal->SetData((const unsigned char*)content.c_str(), (uint32_t)content.GetLength(), FALSE,
                  FALSE);
  ClearCachedAP();
}
