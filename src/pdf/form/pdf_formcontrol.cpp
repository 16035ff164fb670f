// A widget of a form field: rectangle, actions and check state.
#include "action/pdf_action_internal.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_vt_apgenerator.h"

pdf_rect pdf_form_control::GetRect() const {
  return m_pWidgetDict ? m_pWidgetDict->GetRect("Rect") : pdf_rect();
}

pdf_aaction pdf_form_control::GetAdditionalAction() const {
  if (m_pWidgetDict && m_pWidgetDict->KeyExist("AA"))
    return pdf_aaction(pdfact::AsDict(m_pWidgetDict->GetElement("AA")));
  return m_pField ? m_pField->GetAdditionalAction() : pdf_aaction();
}

vx_string pdf_form_control::GetOnStateName() const {
  pdf_dictionary* ap = m_pWidgetDict ? m_pWidgetDict->GetDict("AP") : nullptr;
  pdf_dictionary* normal = ap ? ap->GetDict("N") : nullptr;
  if (!normal) {
    // Without faces yet, the name the faces will be built under, so that
    // checking a button before then names the same state.
    const int type = m_pField ? m_pField->GetType() : -1;
    if (m_pWidgetDict && (type == pdf_form_field::CheckBox || type == pdf_form_field::RadioButton))
      return PDF_DefaultOnStateName(m_pWidgetDict, type == pdf_form_field::RadioButton);
    return vx_string();
  }
  VX_POSITION pos = normal->GetStartPosition();
  while (pos) {
    vx_string key;
    normal->GetNextElement(pos, key);
    if (key != "Off") return key;
  }
  return vx_string();
}

vx_wstring pdf_form_control::GetExportValue() const {
  vx_string bytes = GetOnStateName();
  pdf_object* opt = m_pField ? PDF_GetFieldAttr(m_pField->GetFieldDict(), "Opt") : nullptr;
  if (opt && opt->GetType() == PDFOBJ_ARRAY) {
    int index = m_pField->GetControlIndex(this);
    bytes = index >= 0 ? opt->GetArray()->GetString(index) : vx_string();
  }
  if (bytes.IsEmpty()) bytes = "Yes";
  return PDF_DecodeText(bytes);
}

VX_BOOL pdf_form_control::IsChecked() const {
  if (!m_pWidgetDict) return FALSE;
  vx_string on = GetOnStateName();
  vx_string as = m_pWidgetDict->GetString("AS");
  return !as.IsEmpty() && as == on;
}

VX_BOOL pdf_form_control::IsDefaultChecked() const {
  pdf_object* dv = m_pField ? PDF_GetFieldAttr(m_pField->GetFieldDict(), "DV") : nullptr;
  return dv && dv->GetString() == GetOnStateName();
}

void pdf_form_control::CheckControl(VX_BOOL bChecked) {
  if (!m_pWidgetDict) return;
  vx_string target = bChecked ? GetOnStateName() : vx_string("Off");
  vx_string current = m_pWidgetDict->GetString("AS", "Off");
  if (target != current) m_pWidgetDict->SetAtName("AS", target);
}

namespace {

// Renames one key of an appearance subdictionary, keeping its value.
void RenameState(pdf_dictionary* states, const vx_string& from, const vx_string& to) {
  if (!states || from.IsEmpty() || !states->KeyExist(from)) return;
  pdf_object* value = states->GetElement(from);
  pdf_object* copy = value ? value->Clone() : nullptr;
  states->RemoveAt(from);
  if (copy) states->SetAt(to, copy);
}

}  // namespace

void pdf_form_control::SetOnStateName(const vx_string& name) {
  if (!m_pWidgetDict) return;
  vx_string wanted = (name.IsEmpty() || name == "Off") ? vx_string("Yes") : name;
  vx_string current = GetOnStateName();
  if (current == wanted) return;
  VX_BOOL checked = IsChecked();
  if (pdf_dictionary* ap = m_pWidgetDict->GetDict("AP")) {
    RenameState(ap->GetDict("N"), current, wanted);
    RenameState(ap->GetDict("R"), current, wanted);
    RenameState(ap->GetDict("D"), current, wanted);
  }
  if (checked) m_pWidgetDict->SetAtName("AS", wanted);
}

void pdf_form_control::SetExportValue(const vx_wstring& value, int notify) {
  if (!m_pField) return;
  if (value == GetExportValue()) return;
  vx_wstring wanted = (value.IsEmpty() || value == L"Off") ? vx_wstring(L"Yes") : value;
  m_pField->UpdateCheckOpt(m_pField->GetControlIndex(this), wanted.c_str(), notify);
}
