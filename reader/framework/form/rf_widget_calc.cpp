// A widget's simple-calculation summary, its DataSpec entries in
// the field's private dictionary, and the running of its actions.
#include "framework/document/rf_action_handler.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

namespace {

const char* const kPrivateDict = "Tabrix";

// Writes or (for an empty text) removes a text entry of the private
// dictionary; removing never creates the dictionary.
void SetPrivateText(pdf_form_field* field, const char* key, const vx_wstring& text) {
  pdf_dictionary* dict = field->GetFieldDict();
  if (!dict) return;
  if (text.IsEmpty()) {
    pdf_dictionary* priv = dict->GetDict(kPrivateDict);
    if (priv) priv->RemoveAt(key);
    return;
  }
  pdf_dictionary* priv = field->GetOrCreatePrivateDict();
  if (priv) priv->SetAt(key, new pdf_string(PDF_EncodeText(text.c_str(), text.GetLength())));
}

vx_wstring GetPrivateText(pdf_form_field* field, const char* key) {
  pdf_dictionary* dict = field ? field->GetFieldDict() : nullptr;
  pdf_dictionary* priv = dict ? dict->GetDict(kPrivateDict) : nullptr;
  return priv ? priv->GetUnicodeText(key) : vx_wstring();
}

}  // namespace

bool CRF_Widget::CaculateGetParam(const vx_wstring& script, int& position, vx_wstring& out) {
  if (script.IsEmpty() || position < 0) return false;
  int open = script.Find(L'"', position);
  if (open < 0) return false;
  int close = script.Find(L'"', open + 1);
  if (close <= open) return false;
  out = script.Mid(open + 1, close - open - 1);
  position = close + 1;
  return true;
}

void CRF_Widget::LoadCalculateInfo() {
  m_bCalcLoaded = 1;
  m_nCalcType = RF_CALC_NONE;
  m_CalcFields.RemoveAll();
  pdf_form_field* field = Field();
  vx_wstring script =
      field ? m_pInterForm->GetFieldJS(field, pdf_aaction::Calculate) : vx_wstring();
  if (script.IsEmpty()) return;
  m_nCalcType = RF_CALC_SCRIPT;
  int position = script.Find(L"AFSimple_Calculate");
  if (position < 0) return;
  vx_wstring operation;
  if (!CaculateGetParam(script, position, operation)) return;
  operation.MakeUpper();
  static const wchar_t* const kOperations[] = {L"SUM", L"PRD", L"AVG", L"MIN", L"MAX"};
  int type = RF_CALC_SCRIPT;
  for (int i = 0; i < 5; i++) {
    if (operation == kOperations[i]) type = RF_CALC_SUM + i;
  }
  if (type == RF_CALC_SCRIPT) return;
  m_nCalcType = type;
  vx_wstring name;
  while (CaculateGetParam(script, position, name)) m_CalcFields.Add(name);
}

bool CRF_Widget::HasCalculate() { return GetCalculateType() != RF_CALC_NONE; }

int CRF_Widget::GetCalculateType() {
  if (!m_bCalcLoaded) LoadCalculateInfo();
  return m_nCalcType;
}

const vx_objectarray_tmpl<vx_wstring>& CRF_Widget::GetCalculateFields() {
  if (!m_bCalcLoaded) LoadCalculateInfo();
  return m_CalcFields;
}

bool CRF_Widget::IsCalculateRequired(const vx_wstring& name) {
  if (name.IsEmpty()) return false;
  const vx_objectarray_tmpl<vx_wstring>& fields = GetCalculateFields();
  for (int i = 0; i < fields.GetSize(); i++) {
    if (fields[i] == name) return true;
  }
  return false;
}

void CRF_Widget::SetDSName(const vx_wstring& text) {
  pdf_form_field* field = Field();
  if (field) SetPrivateText(field, "DSName", text);
}

vx_wstring CRF_Widget::GetDSName() { return GetPrivateText(Field(), "DSName"); }

void CRF_Widget::SetDataSpec(const vx_wstring& text) {
  pdf_form_field* field = Field();
  if (field) SetPrivateText(field, "DS", text);
}

vx_wstring CRF_Widget::GetDataSpec() { return GetPrivateText(Field(), "DS"); }

bool CRF_Widget::HasAAction(pdf_aaction::AActionType trigger) {
  return GetAAction(trigger).GetDict() != nullptr;
}

int CRF_Widget::OnAAction(pdf_aaction::AActionType trigger, RF_FieldAction& fieldAction,
                          CRF_PageView* pageView) {
  pdf_action action = GetAAction(trigger);
  if (!action.GetDict() || action.GetType() == pdf_action::Unknown) return 0;
  IRF_DocumentServices* services = RF_GetDocumentServices();
  CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
  VX_ASSERT(handler != nullptr);
  return handler->DoAction_Field(action, trigger, m_pDocument,
                                 pageView ? pageView->GetDocView() : nullptr, GetFormField(),
                                 fieldAction);
}
