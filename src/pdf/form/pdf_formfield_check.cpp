// Check states of check boxes and radio buttons.
#include <cstdio>

#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"
#include "vx/vx_util.h"

namespace {

vx_string IndexName(int index) {
  char buf[16];
  snprintf(buf, sizeof(buf), "%d", index);
  return vx_string(buf);
}

}  // namespace

VX_BOOL pdf_form_field::IsUnison() const {
  if (m_Type == CheckBox) return TRUE;
  return (GetFieldFlags() & PDF_FIELDFLAG_RADIOSINUNISON) != 0;
}

VX_BOOL PDF_FormField_IsUnison(const pdf_form_field* field) {
  return field ? field->IsUnison() : FALSE;
}

void PDF_SaveCheckedFieldStatus(const pdf_form_field* field,
                                vx_array_tmpl<unsigned char>& statuses) {
  if (!field) return;
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    if (control) statuses.Add(control->IsChecked() ? 1 : 0);
  }
}

vx_wstring pdf_form_field::GetCheckValue(VX_BOOL bDefault) const {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_form_control* control = m_ControlList[i];
    if (!control) continue;
    if (bDefault ? control->IsDefaultChecked() : control->IsChecked())
      return control->GetExportValue();
  }
  return vx_wstring();
}

VX_BOOL pdf_form_field::SetCheckValue(const vx_wstring& value, VX_BOOL bDefault, int notify) {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  pdf_form_notify* notifier = Notifier(notify);
  vx_array_tmpl<unsigned char> old_states;
  if (notifier) PDF_SaveCheckedFieldStatus(this, old_states);
  vx_wstring wanted = value.IsEmpty() ? vx_wstring(L"Off") : value;
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_form_control* control = m_ControlList[i];
    if (!control) continue;
    if (control->GetExportValue() == wanted) {
      if (bDefault)
        DefaultCheckControl(i, TRUE);
      else
        CheckControl(i, TRUE);
      break;
    }
    if (bDefault)
      m_pDict->RemoveAt("DV");
    else
      CheckControl(i, FALSE);
  }
  if (notifier) notifier->AfterCheckedStatusChange(this, old_states);
  return TRUE;
}

VX_BOOL pdf_form_field::CheckControl(int index, VX_BOOL bChecked, int notify) {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  pdf_form_control* target = GetControl(index);
  if (!target || !m_pDict) return FALSE;
  if (!bChecked && !target->IsChecked()) return FALSE;
  pdf_form_notify* notifier = Notifier(notify);
  vx_array_tmpl<unsigned char> old_states;
  if (notifier) PDF_SaveCheckedFieldStatus(this, old_states);
  vx_wstring export_value = target->GetExportValue();
  vx_string bytes = PDF_EncodeText(export_value.c_str(), export_value.GetLength());
  VX_BOOL unison = IsUnison();
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_form_control* control = m_ControlList[i];
    if (!control) continue;
    VX_BOOL same = unison ? control->GetExportValue() == export_value : i == index;
    if (same)
      control->CheckControl(bChecked);
    else if (bChecked)
      control->CheckControl(FALSE);
  }
  pdf_object* opt = PDF_GetFieldAttr(m_pDict, "Opt");
  pdf_object* v = PDF_GetFieldAttr(m_pDict, "V");
  vx_string on_name = (opt && opt->GetType() == PDFOBJ_ARRAY) ? IndexName(index) : bytes;
  if (bChecked) {
    m_pDict->SetAtName("V", on_name);
  } else if (v && v->GetString() == on_name) {
    // The value named the widget just unchecked: nothing is checked now.
    m_pDict->SetAtName("V", "Off");
  }
  if (notifier) notifier->AfterCheckedStatusChange(this, old_states);
  return TRUE;
}

VX_BOOL pdf_form_field::DefaultCheckControl(int index, VX_BOOL bChecked) {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  if (!m_pDict) return FALSE;
  if (!bChecked) {
    m_pDict->RemoveAt("DV");
    return TRUE;
  }
  pdf_form_control* control = GetControl(index);
  if (!control || control->IsDefaultChecked()) return FALSE;
  pdf_object* opt = PDF_GetFieldAttr(m_pDict, "Opt");
  if (opt && opt->GetType() == PDFOBJ_ARRAY) {
    m_pDict->SetAtName("DV", IndexName(index));
  } else {
    vx_wstring export_value = control->GetExportValue();
    m_pDict->SetAtName("DV", PDF_EncodeText(export_value.c_str(), export_value.GetLength()));
  }
  return TRUE;
}

void pdf_form_field::UpdateUnisonStatus(int notify) {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  UpdateCheckOpt(-1, nullptr, notify);
}

void pdf_form_field::UpdateCheckOpt(int index, const wchar_t* value, int notify) {
  VX_ASSERT(GetType() == CheckBox || GetType() == RadioButton);
  if (!m_pDict) return;
  if (m_ControlList.GetSize() == 0) {
    m_pDict->RemoveAt("V");
    m_pDict->RemoveAt("DV");
    m_pDict->RemoveAt("Opt");
    return;
  }
  pdf_form_notify* notifier = Notifier(notify);
  vx_array_tmpl<unsigned char> old_states;
  if (notifier) PDF_SaveCheckedFieldStatus(this, old_states);
  VX_BOOL unison = IsUnison();
  if (!value || !*value) index = -1;
  int count = m_ControlList.GetSize();
  vx_objectarray_tmpl<vx_wstring> exports;
  VX_BOOL unicode = FALSE;
  VX_BOOL duplicate = FALSE;
  vx_string current;
  vx_string def;
  int checked = -1;
  int def_index = -1;
  for (int i = 0; i < count; i++) {
    pdf_form_control* control = m_ControlList[i];
    vx_wstring ev;
    if (control) ev = (i == index) ? vx_wstring(value) : control->GetExportValue();
    exports.Add(ev);
    if (!control) continue;
    vx_string bytes = PDF_EncodeText(ev.c_str(), ev.GetLength());
    if (bytes.GetLength() >= 2 && (unsigned char)bytes[0] == 0xFE &&
        (unsigned char)bytes[1] == 0xFF)
      unicode = TRUE;
    for (int j = 0; !duplicate && j < i; j++) {
      if (m_ControlList[j] && exports[j] == ev) duplicate = TRUE;
    }
    if (control->IsChecked() && checked < 0) {
      current = bytes;
      checked = i;
    }
    if (control->IsDefaultChecked() && def_index < 0) {
      def = bytes;
      def_index = i;
    }
  }
  VX_BOOL use_opt = unicode || (duplicate && !unison);
  pdf_array* opt = use_opt ? new pdf_array : nullptr;
  for (int i = 0; i < count; i++) {
    pdf_form_control* control = m_ControlList[i];
    if (!control) continue;
    vx_string bytes = PDF_EncodeText(exports[i].c_str(), exports[i].GetLength());
    vx_string on_name = bytes;
    if (opt) {
      opt->AddString(bytes);
      on_name = IndexName(i);
    }
    if (control->GetOnStateName() != on_name) control->SetOnStateName(on_name);
    if (unison)
      control->CheckControl(!current.IsEmpty() && bytes == current);
    else
      control->CheckControl(i == checked);
  }
  if (opt) {
    m_pDict->SetAt("Opt", opt);
    if (checked >= 0) current = IndexName(checked);
    if (def_index >= 0) def = IndexName(def_index);
  } else {
    m_pDict->RemoveAt("Opt");
  }
  if (checked >= 0)
    m_pDict->SetAtName("V", current);
  else
    m_pDict->RemoveAt("V");
  if (def_index >= 0)
    m_pDict->SetAtName("DV", def);
  else
    m_pDict->RemoveAt("DV");
  if (notifier) notifier->AfterCheckedStatusChange(this, old_states);
}
