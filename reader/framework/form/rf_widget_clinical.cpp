// A widget's clinical-data entries in its field's private dictionary, its
// field's scripts, and the date and time pattern of its format script.
#include <string>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_image.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_formext.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"

namespace {

vx_wstring PrivateText(pdf_form_field* field, const char* key) {
  pdf_dictionary* priv = field ? field->GetPrivateDict() : nullptr;
  if (!priv) return vx_wstring();
  pdf_object* value = priv->GetElementValue(key);
  return value && value->GetType() == PDFOBJ_STRING ? value->GetUnicodeText() : vx_wstring();
}

// A string entry read as bytes; a name or anything else reads as absent.
vx_string PrivateString(pdf_form_field* field, const char* key) {
  pdf_dictionary* priv = field ? field->GetPrivateDict() : nullptr;
  if (!priv) return vx_string();
  pdf_object* value = priv->GetElementValue(key);
  return value && value->GetType() == PDFOBJ_STRING ? value->GetString() : vx_string();
}

// An empty text removes the key and never makes the dictionary, unless
// `keepEmpty` asks to write it anyway.
void SetPrivateText(pdf_form_field* field, const char* key, const vx_wstring& text,
                    bool keepEmpty = false) {
  if (!field) return;
  if (text.IsEmpty() && !keepEmpty) {
    pdf_dictionary* priv = field->GetPrivateDict();
    if (priv) priv->RemoveAt(key);
    return;
  }
  field->GetOrCreatePrivateDict()->SetAtString(key, PDF_EncodeText(text.c_str(), text.GetLength()));
}

void SetPrivateString(pdf_form_field* field, const char* key, const vx_string& bytes) {
  if (!field) return;
  if (bytes.IsEmpty()) {
    pdf_dictionary* priv = field->GetPrivateDict();
    if (priv) priv->RemoveAt(key);
    return;
  }
  field->GetOrCreatePrivateDict()->SetAtString(key, bytes);
}

const char* const kAspects[] = {"Fit", "Actual", "Scale", "Height", "Width"};

// Puts the script under the trigger of an additional-actions dictionary.
// A dictionary another field or widget shares with `owner` is copied first,
// and an action shared with `field` is replaced by a new one, so their
// scripts stay as they are. True when the owner must be given `aa` (new or
// copied).
bool PutScript(pdf_document* doc, pdf_interactive_form* form, pdf_aaction& aa,
               pdf_dictionary* owner, pdf_dictionary* field, pdf_aaction::AActionType trigger,
               const vx_wstring& script) {
  bool hadNone = aa.IsNull();
  bool copied = false;
  if (!hadNone && aa.IsSharedAAction(form, owner)) {
    aa = pdf_aaction(static_cast<pdf_dictionary*>(aa.GetDict()->Clone()));
    copied = true;
  }
  pdf_action action =
      aa.IsNull() || !aa.ActionExist(trigger) ? pdf_action() : aa.GetAction(trigger);
  if (!action.GetDict() || action.IsSharedAction(form, field)) {
    pdf_action fresh = pdf_action::CreateAction(doc, pdf_action::JavaScript);
    fresh.SetJavaScript(doc, script);
    aa.SetAction(doc, trigger, fresh);
  } else {
    action.SetJavaScript(doc, script);
  }
  return hadNone || copied;
}

}  // namespace

// ------------------------------------------------------------ code name, review

vx_wstring CRF_Widget::GetCodeName() { return PrivateText(GetFormField(), "CodeName"); }

void CRF_Widget::SetCodeName(const vx_wstring& name) {
  SetPrivateText(GetFormField(), "CodeName", name);
}

int CRF_Widget::IsDirectiveReview() {
  pdf_form_field* field = GetFormField();
  return field && pdf_signature_field(field->GetFieldDict()).IsDirectiveReview() ? 1 : 0;
}

int CRF_Widget::IsArbitraryReview() {
  pdf_form_field* field = GetFormField();
  return field && pdf_signature_field(field->GetFieldDict()).IsArbitraryReview() ? 1 : 0;
}

int CRF_Widget::IsReview() { return IsDirectiveReview() || IsArbitraryReview() ? 1 : 0; }

pdf_form_field* CRF_Widget::GetDirectiveReview() {
  pdf_form_field* field = GetFormField();
  if (!field) return nullptr;
  return pdf_signature_field(field->GetFieldDict())
      .GetDirectiveReview(m_pInterForm->GetPDFInterForm());
}

vx_wstring CRF_Widget::GetDirectiveReviewField() {
  pdf_form_field* reviewed = GetDirectiveReview();
  return reviewed ? reviewed->GetFullName() : vx_wstring();
}

void CRF_Widget::SetDirectiveReview(const pdf_form_field* reviewed) {
  pdf_form_field* field = GetFormField();
  if (!field) return;
  if (!reviewed) {
    pdf_dictionary* priv = field->GetPrivateDict();
    if (priv) priv->RemoveAt("REVIEW");
    return;
  }
  pdf_document* doc = m_pDocument->GetPDFDocument();
  field->GetOrCreatePrivateDict()->SetAtReference("REVIEW", doc,
                                                  reviewed->GetFieldDict()->GetObjNum());
}

pdf_array* CRF_Widget::GetArbitraryReview() {
  pdf_form_field* field = GetFormField();
  if (!field) return nullptr;
  return pdf_signature_field(field->GetFieldDict())
      .GetArbitraryReview(m_pInterForm->GetPDFInterForm());
}

QString CRF_Widget::GetArbitraryReviewFields() {
  pdf_form_field* field = GetFormField();
  if (!field || !IsArbitraryReview()) return QString();
  return RF_VXWS2QString(pdf_signature_field(field->GetFieldDict())
                             .GetArbitraryReviewFields(m_pInterForm->GetPDFInterForm())
                             .c_str());
}

void CRF_Widget::SetArbitraryReview(const QList<QVariant>& reviewed) {
  pdf_form_field* field = GetFormField();
  if (!field) return;
  if (reviewed.isEmpty()) {
    pdf_dictionary* priv = field->GetPrivateDict();
    if (priv) priv->RemoveAt("REVIEW");
    return;
  }
  pdf_interactive_form* form = m_pInterForm->GetPDFInterForm();
  pdf_array* list = new pdf_array;
  field->GetOrCreatePrivateDict()->SetAt("REVIEW", list);
  auto text = [](const QMap<QString, QVariant>& map, const char* key) {
    return RF_QString2VXWS(map.value(QLatin1String(key)).toString());
  };
  auto encode = [](const vx_wstring& value) {
    return PDF_EncodeText(value.c_str(), value.GetLength());
  };
  for (const QVariant& item : reviewed) {
    QMap<QString, QVariant> map = item.toMap();
    vx_wstring name = text(map, "name");
    vx_wstring altName = text(map, "alt_name");
    vx_string type = RF_QString2VXBS(map.value(QStringLiteral("type")).toString());
    vx_objectarray_tmpl<vx_wstring> codes, titles;
    for (const QVariant& code : map.value(QStringLiteral("codes")).toList()) {
      QMap<QString, QVariant> pair = code.toMap();
      codes.Add(text(pair, "code"));
      titles.Add(text(pair, "title"));
    }
    // The reviewed field is kept as an extra field of the document, so the
    // review can be shown when the field itself is gone.
    pdf_dictionary* record = form ? form->GetExtraField(name) : nullptr;
    bool fresh = !record;
    if (fresh) record = new pdf_dictionary;
    pdf_extra_field extra(record);
    extra.SetName(name);
    extra.SetAltName(altName);
    extra.SetFieldType(type);
    extra.SetCodeName(text(map, "code_name"));
    extra.SetCodeList(codes, titles);
    extra.SetDataSpecName(text(map, "ds_name"));
    extra.SetDataSpec(text(map, "ds_data"));
    if (fresh) {
      if (form)
        form->AddTxtraField(record);
      else
        record->Release();
    }
    pdf_dictionary* entry = new pdf_dictionary;
    entry->SetAtString("Name", encode(name));
    entry->SetAtString("AltName", encode(altName));
    entry->SetAtString("FieldType", type);
    vx_string oldType = type;
    int oldHW = 0;
    vx_wstring oldValue = m_pInterForm->GetFieldValue(name, oldType, oldHW);
    entry->SetAtString("OldVal", encode(oldValue));
    entry->SetAtBoolean("OldHW", oldHW ? TRUE : FALSE);
    entry->SetAtString("ReviewVal", encode(text(map, "value")));
    list->Add(entry);
  }
}

// ------------------------------------------------------------ files and pictures

int CRF_Widget::IsPicture() {
  pdf_form_field* field = GetFormField();
  return field && field->GetType() == pdf_form_field::File &&
                 PrivateString(field, "FI") == "Picture"
             ? 1
             : 0;
}

int CRF_Widget::IsData() {
  pdf_form_field* field = GetFormField();
  return field && field->GetType() == pdf_form_field::File && PrivateString(field, "FI") == "Data"
             ? 1
             : 0;
}

void CRF_Widget::SetFileIntent(RF_FileIntent intent) {
  SetPrivateString(GetFormField(), "FI",
                   intent == RF_FileIntent_Picture ? vx_string("Picture")
                   : intent == RF_FileIntent_Data  ? vx_string("Data")
                                                   : vx_string());
}

RF_PictureAspect CRF_Widget::GetPictureAspect() {
  vx_string aspect = PrivateString(GetFormField(), "ASPECT");
  if (aspect == "Actual") return RF_PictureAspect_Actual;
  if (aspect == "Height") return RF_PictureAspect_Height;
  if (aspect == "Scale") return RF_PictureAspect_Scale;
  if (aspect == "Width") return RF_PictureAspect_Width;
  return RF_PictureAspect_Fit;
}

void CRF_Widget::SetPictureAspect(RF_PictureAspect aspect) {
  int index = aspect >= 1 && aspect <= 4 ? static_cast<int>(aspect) : 0;
  SetPrivateString(GetFormField(), "ASPECT", kAspects[index]);
}

vx_wstring CRF_Widget::GetDataFNS() { return PrivateText(GetFormField(), "FNS"); }

void CRF_Widget::SetDataFNS(const vx_wstring& names) {
  SetPrivateText(GetFormField(), "FNS", names, true);
}

vx_wstring CRF_Widget::GetTabField() { return PrivateText(GetFormField(), "TAB"); }

void CRF_Widget::SetTabField(const vx_wstring& name) {
  SetPrivateText(GetFormField(), "TAB", name);
}

// ------------------------------------------------------------ handwriting, barcode

int CRF_Widget::IsWidgetValueHW() {
  pdf_form_field* field = GetFormField();
  return field && field->IsFieldValueHW() ? 1 : 0;
}

int CRF_Widget::IsFieldHandwriting() {
  pdf_form_field* field = GetFormField();
  return field && field->IsFieldHW() ? 1 : 0;
}

void CRF_Widget::SetFieldHandwriting(int on) {
  pdf_form_field* field = GetFormField();
  if (!field) return;
  field->SetFieldHW(on ? TRUE : FALSE);
  if (!on) field->GetFieldDict()->RemoveAt("Lock");
}

void CRF_Widget::ClearFieldHandwritingLocks() {
  pdf_form_field* field = GetFormField();
  if (field) field->GetFieldDict()->RemoveAt("Lock");
}

vx_dib* CRF_Widget::AquireHWImage() {
  pdf_form_field* field = GetFormField();
  if (!field || field->GetFieldValueHWFormat() != "Base64") return nullptr;
  pdf_stream* stream = field->GetFieldStreamValue();
  if (!stream) return nullptr;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData() || acc.GetSize() == 0) return nullptr;
  const std::string text(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  float x_dpi = 300.0f, y_dpi = 300.0f;
  return RF_ParseImageFromBase64(text.c_str(), x_dpi, y_dpi);
}

int CRF_Widget::IsBarcode() {
  pdf_form_field* field = GetFormField();
  return field && field->GetFieldDict()->KeyExist("PMD") ? 1 : 0;
}

// ------------------------------------------------------------ scripts

vx_wstring CRF_Widget::GetFieldOwnJS(pdf_aaction::AActionType trigger) {
  pdf_form_field* field = GetFormField();
  if (!field) return vx_wstring();
  pdf_aaction aa = field->GetAdditionalAction();
  if (aa.IsNull() || !aa.ActionExist(trigger)) return vx_wstring();
  pdf_action action = aa.GetAction(trigger);
  return action.GetType() == pdf_action::JavaScript ? action.GetJavaScript() : vx_wstring();
}

vx_wstring CRF_Widget::GetFormatJS() { return GetFieldOwnJS(pdf_aaction::Format); }
vx_wstring CRF_Widget::GetKeystrokeJS() { return GetFieldOwnJS(pdf_aaction::KeyStroke); }

vx_wstring CRF_Widget::GetCalculateJS() {
  return m_pInterForm->GetFieldJS(GetFormField(), pdf_aaction::Calculate);
}

vx_wstring CRF_Widget::GetValidateJS() {
  return m_pInterForm->GetFieldJS(GetFormField(), pdf_aaction::Validate);
}

void CRF_Widget::SetFieldJS(pdf_aaction::AActionType trigger, const vx_wstring& script) {
  pdf_form_field* field = GetFormField();
  if (!field) return;
  pdf_document* doc = m_pDocument->GetPDFDocument();
  pdf_interactive_form* form = m_pInterForm->GetPDFInterForm();
  pdf_aaction aa = field->GetAdditionalAction();
  if (script.IsEmpty()) {
    if (!aa.IsNull()) aa.RemoveAction(trigger);
    return;
  }
  if (PutScript(doc, form, aa, field->GetFieldDict(), field->GetFieldDict(), trigger, script))
    field->SetAdditionalAction(aa);
  if (trigger == pdf_aaction::Calculate && form && form->FindFieldInCalculationOrder(field) == -1)
    form->InsertFieldInCalculationOrder(field, -1);
}

void CRF_Widget::SetFormatJS(const vx_wstring& script) { SetFieldJS(pdf_aaction::Format, script); }
void CRF_Widget::SetKeystrokeJS(const vx_wstring& script) {
  SetFieldJS(pdf_aaction::KeyStroke, script);
}
void CRF_Widget::SetValidateJS(const vx_wstring& script) {
  SetFieldJS(pdf_aaction::Validate, script);
}
void CRF_Widget::SetCalculateJS(const vx_wstring& script) {
  SetFieldJS(pdf_aaction::Calculate, script);
}

vx_wstring CRF_Widget::GetMouseUpJS() {
  return m_pInterForm->GetControlJS(GetFormControl(), pdf_aaction::ButtonUp);
}

vx_wstring CRF_Widget::GetBlurJS() {
  return m_pInterForm->GetControlJS(GetFormControl(), pdf_aaction::LoseFocus);
}

void CRF_Widget::SetControlsJS(pdf_aaction::AActionType trigger, const vx_wstring& script) {
  pdf_form_field* field = GetFormField();
  if (!field) return;
  pdf_document* doc = m_pDocument->GetPDFDocument();
  pdf_interactive_form* form = m_pInterForm->GetPDFInterForm();
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->m_ControlList[i];
    if (!control || !control->GetWidget()) continue;
    // Mouse up goes to the widget's activation action when it has one.
    if (trigger == pdf_aaction::ButtonUp && control->GetWidget()->GetDict("A")) {
      pdf_action(control->GetWidget()->GetDict("A")).SetJavaScript(doc, script);
      continue;
    }
    pdf_aaction aa = control->GetAdditionalAction();
    if (script.IsEmpty()) {
      if (!aa.IsNull()) aa.RemoveAction(trigger);
      continue;
    }
    if (PutScript(doc, form, aa, control->GetWidget(), field->GetFieldDict(), trigger, script))
      control->SetAdditionalAction(aa);
  }
}

void CRF_Widget::SetMouseUpJS(const vx_wstring& script) {
  SetControlsJS(pdf_aaction::ButtonUp, script);
}

void CRF_Widget::SetBlurJS(const vx_wstring& script) {
  SetControlsJS(pdf_aaction::LoseFocus, script);
}

// ------------------------------------------------------------ the form layer's embedded scripts
// They share the widgets' script writer, so a shared dictionary or action is
// never changed under another field or widget.

void CRF_InterForm::SetEmbeddedFieldJS(pdf_form_field* field, pdf_aaction::AActionType trigger,
                                       const vx_wstring& script) {
  if (!field || !m_pDocument) return;
  pdf_aaction aa = field->GetAdditionalAction();
  if (script.IsEmpty()) {
    // Without AA an empty script changes nothing at all.
    if (aa.IsNull()) return;
    aa.RemoveAction(trigger);
  } else if (PutScript(m_pDocument->GetPDFDocument(), m_pPDFInterForm, aa, field->GetFieldDict(),
                       field->GetFieldDict(), trigger, script)) {
    field->SetAdditionalAction(aa);
  }
  if (trigger == pdf_aaction::Calculate && m_pPDFInterForm &&
      m_pPDFInterForm->FindFieldInCalculationOrder(field) == -1)
    m_pPDFInterForm->InsertFieldInCalculationOrder(field, -1);
}

void CRF_InterForm::SetEmbeddedControlJS(pdf_form_control* control,
                                         pdf_aaction::AActionType trigger,
                                         const vx_wstring& script) {
  pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
  pdf_form_field* field = control ? control->GetField() : nullptr;
  if (!widget || !field || !m_pDocument) return;
  pdf_document* doc = m_pDocument->GetPDFDocument();
  if (trigger == pdf_aaction::ButtonUp && widget->GetDict("A")) {
    pdf_action(widget->GetDict("A")).SetJavaScript(doc, script);
    return;
  }
  pdf_aaction aa = control->GetAdditionalAction();
  if (script.IsEmpty()) {
    if (!aa.IsNull()) aa.RemoveAction(trigger);
    return;
  }
  if (PutScript(doc, m_pPDFInterForm, aa, widget, field->GetFieldDict(), trigger, script))
    control->SetAdditionalAction(aa);
}

void CRF_InterForm::SetEmbeddedJS(pdf_form_field* field, pdf_aaction::AActionType trigger,
                                  const vx_wstring& script) {
  if (!field) return;
  if (trigger == pdf_aaction::Validate || trigger == pdf_aaction::Calculate) {
    SetEmbeddedFieldJS(field, trigger, script);
    return;
  }
  for (int i = 0; i < field->CountControls(); i++)
    SetEmbeddedControlJS(field->GetControl(i), trigger, script);
}

// ------------------------------------------------------------ date patterns and permissions

vx_wstring CRF_Widget::GetPDFDTFormat() { return RF_GetPDFDTFormat(GetFormatJS()); }

QString CRF_Widget::DTFormat_PDF2QT(const QString& pattern) { return RF_DTFormatPDF2QT(pattern); }

QString CRF_Widget::GetQTDTFormat() {
  return DTFormat_PDF2QT(RF_VXWS2QString(GetPDFDTFormat().c_str()));
}

int CRF_Widget::IsEnableDate(bool past) {
  VX_ASSERT(m_pInterForm);
  pdf_form_field* field = GetFormField();
  VX_ASSERT(field);
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  if (!reader) return 1;
  if (!(past ? reader->IsPastDateOn() : reader->IsFutureDateOn())) return 0;
  CRF_DataSpecConfig* config = reader->GetDataSpecConfig();
  if (!config) return 1;
  CRF_DataSpec* ds = config->GetDataSpec(field->GetDataSpecName().c_str());
  if (ds && (past ? ds->m_bDisablePastDate : ds->m_bDisableFutureDate)) return 0;
  return 1;
}

int CRF_Widget::IsEnablePastDate() { return IsEnableDate(true); }
int CRF_Widget::IsEnableFutureDate() { return IsEnableDate(false); }
