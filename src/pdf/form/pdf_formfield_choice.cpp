// Options and selection of list and combo boxes.
#include <vector>

#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"

namespace {

vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

pdf_string* NewText(const vx_wstring& text) { return new pdf_string(Encode(text)); }

}  // namespace

pdf_array* pdf_form_field::GetOptArray() const {
  pdf_object* opt = GetAttr("Opt");
  return (opt && opt->GetType() == PDFOBJ_ARRAY) ? opt->GetArray() : nullptr;
}

pdf_array* pdf_form_field::GetSelectedArray() const {
  pdf_object* sel = GetAttr("I");
  return (sel && sel->GetType() == PDFOBJ_ARRAY) ? sel->GetArray() : nullptr;
}

int pdf_form_field::CountOptions() const {
  pdf_array* opt = GetOptArray();
  return opt ? opt->GetCount() : 0;
}

vx_wstring pdf_form_field::GetOptionText(int index, int which) const {
  pdf_array* opt = GetOptArray();
  if (!opt || index < 0 || index >= opt->GetCount()) return vx_wstring();
  pdf_object* item = opt->GetElementValue(index);
  if (!item) return vx_wstring();
  if (item->GetType() == PDFOBJ_STRING) return item->GetUnicodeText();
  if (item->GetType() == PDFOBJ_ARRAY) {
    pdf_object* part = item->GetArray()->GetElementValue(which);
    if (part && part->GetType() == PDFOBJ_STRING) return part->GetUnicodeText();
  }
  return vx_wstring();
}

int pdf_form_field::FindOptionValue(const vx_wstring& value, int start) const {
  int count = CountOptions();
  for (int i = start < 0 ? 0 : start; i < count; i++) {
    if (GetOptionValue(i) == value) return i;
  }
  return -1;
}

int pdf_form_field::InsertOption(const vx_wstring& label, int index) {
  if (label.IsEmpty() || !m_pDict) return -1;
  pdf_array* opt = GetOptArray();
  if (!opt) {
    opt = new pdf_array;
    m_pDict->SetAt("Opt", opt);
  }
  if (index < 0 || index >= opt->GetCount()) {
    opt->Add(NewText(label));
    return opt->GetCount() - 1;
  }
  opt->InsertAt(index, NewText(label));
  // Selected indices at or above the new option move up with their options.
  if (pdf_array* sel = m_pDict->GetArray("I")) {
    for (int i = 0; i < sel->GetCount(); i++) {
      int v = sel->GetInteger(i);
      if (v >= index) sel->SetAt(i, new pdf_number(v + 1));
    }
  }
  return index;
}

VX_BOOL pdf_form_field::SetOptionText(int index, int which, const vx_wstring& text) {
  pdf_array* opt = GetOptArray();
  if (!opt || index < 0 || index >= opt->GetCount() || (which != 0 && which != 1)) return FALSE;
  if (which == 1 && text.IsEmpty()) return FALSE;
  pdf_object* item = opt->GetElementValue(index);
  if (!item) return FALSE;
  if (item->GetType() == PDFOBJ_ARRAY) {
    pdf_array* pair = item->GetArray();
    if (which == 1) {
      pair->SetAt(1, NewText(text));
    } else if (!text.IsEmpty()) {
      pair->SetAt(0, NewText(text));
    } else {
      opt->SetAt(index, NewText(GetOptionLabel(index)));
    }
    return TRUE;
  }
  if (item->GetType() == PDFOBJ_STRING) {
    if (which == 1) {
      opt->SetAt(index, NewText(text));
    } else if (!text.IsEmpty()) {
      pdf_array* pair = new pdf_array;
      pair->Add(NewText(text));
      pair->Add(NewText(item->GetUnicodeText()));
      opt->SetAt(index, pair);
    }
    return TRUE;
  }
  return FALSE;
}

VX_BOOL pdf_form_field::SetOptionValue(int index, const vx_wstring& value) {
  if (index < 0 || index >= CountOptions()) return FALSE;
  // Compare with the export value: a new export value equal to the label
  // must still be stored.
  if (GetOptionValue(index) == value) return TRUE;
  VX_BOOL selected = IsItemSelected(index);
  if (selected) SetItemSelection(index, FALSE);
  VX_BOOL result = SetOptionText(index, 0, value);
  if (selected && result) SetItemSelection(index, TRUE);
  return result;
}

VX_BOOL pdf_form_field::DeleteOption(int index) {
  pdf_array* opt = GetOptArray();
  if (!opt || index < 0 || index >= opt->GetCount()) return FALSE;
  if (IsItemSelected(index)) SetItemSelection(index, FALSE);
  opt->RemoveAt(index);
  // The selected indices above the removed option name the option below.
  if (pdf_array* sel = m_pDict->GetArray("I")) {
    for (int i = sel->GetCount() - 1; i >= 0; i--) {
      int v = sel->GetInteger(i);
      if (v == index)
        sel->RemoveAt(i);
      else if (v > index)
        sel->SetAt(i, new pdf_number(v - 1));
    }
    if (sel->GetCount() == 0) m_pDict->RemoveAt("I");
  }
  return TRUE;
}

VX_BOOL pdf_form_field::ClearOptions() {
  if (!m_pDict) return FALSE;
  const char* keys[] = {"Opt", "V", "DV", "I", "TI"};
  for (const char* key : keys) m_pDict->RemoveAt(key);
  return TRUE;
}

VX_BOOL pdf_form_field::IsOptionSelected(int index) const {
  pdf_array* sel = GetSelectedArray();
  if (!sel) return FALSE;
  for (int i = 0; i < sel->GetCount(); i++) {
    if (sel->GetInteger(i) == index) return TRUE;
  }
  return FALSE;
}

VX_BOOL pdf_form_field::IsItemSelected(int index) const {
  if (index < 0 || index >= CountOptions()) return FALSE;
  if (IsOptionSelected(index)) return TRUE;
  pdf_object* value = GetAttr("V");
  if (!value) value = GetAttr("I");
  if (!value) return FALSE;
  if (value->GetType() == PDFOBJ_NUMBER)
    return !value->GetString().IsEmpty() && value->GetInteger() == index;
  if (value->GetType() == PDFOBJ_STRING) return value->GetUnicodeText() == GetOptionValue(index);
  return FALSE;
}

int pdf_form_field::CountSelectedItems() const {
  pdf_object* value = GetAttr("V");
  if (!value) value = GetAttr("I");
  if (!value) return 0;
  if (value->GetType() == PDFOBJ_NUMBER || value->GetType() == PDFOBJ_STRING)
    return value->GetUnicodeText().IsEmpty() ? 0 : 1;
  if (value->GetType() == PDFOBJ_ARRAY) return value->GetArray()->GetCount();
  return 0;
}

int pdf_form_field::CountSelectedOptions() const {
  pdf_array* sel = GetSelectedArray();
  return sel ? sel->GetCount() : 0;
}

int pdf_form_field::GetSelectedOptionIndex(int n) const {
  pdf_array* sel = GetSelectedArray();
  if (!sel || n < 0 || n >= sel->GetCount()) return -1;
  return sel->GetInteger(n);
}

int pdf_form_field::GetSelectedIndex(int n) const {
  pdf_object* value = GetAttr("V");
  if (!value) value = GetAttr("I");
  if (!value) return -1;
  vx_wstring wanted;
  if (value->GetType() == PDFOBJ_NUMBER) return value->GetInteger();
  if (value->GetType() == PDFOBJ_STRING) {
    if (n != 0) return -1;
    wanted = value->GetUnicodeText();
  } else if (value->GetType() == PDFOBJ_ARRAY) {
    if (n < 0) return -1;
    pdf_object* item = value->GetArray()->GetElementValue(n);
    wanted = item ? item->GetUnicodeText() : vx_wstring();
  } else {
    return -1;
  }
  int at = GetSelectedOptionIndex(n);
  if (at >= 0 && GetOptionValue(at) == wanted) return at;
  return FindOption(wanted);
}

VX_BOOL pdf_form_field::SelectOption(int index, VX_BOOL bSelected) {
  if (!m_pDict) return FALSE;
  pdf_array* sel = m_pDict->GetArray("I");
  if (!sel) {
    if (!bSelected) return TRUE;
    sel = new pdf_array;
    m_pDict->SetAt("I", sel);
  }
  VX_BOOL placed = FALSE;
  for (int i = 0; i < sel->GetCount(); i++) {
    int v = sel->GetInteger(i);
    if (v == index) {
      if (bSelected) return TRUE;
      sel->RemoveAt(i);
      break;
    }
    if (v > index) {
      if (bSelected) {
        sel->InsertAt(i, new pdf_number(index));
        placed = TRUE;
      }
      break;
    }
  }
  if (bSelected && !placed) sel->AddInteger(index);
  if (sel->GetCount() == 0) m_pDict->RemoveAt("I");
  return TRUE;
}

VX_BOOL pdf_form_field::SetItemSelection(int index, VX_BOOL bSelected) {
  VX_ASSERT(GetType() == ComboBox || GetType() == ListBox);
  if (!m_pDict || index < 0 || index >= CountOptions()) return FALSE;
  vx_wstring text = GetOptionValue(index);
  if (bSelected) {
    if (m_Type == ComboBox) {
      m_pDict->SetAtString("V", Encode(text));
      pdf_array* sel = new pdf_array;
      sel->AddInteger(index);
      m_pDict->SetAt("I", sel);
    } else {
      SelectOption(index, TRUE);
      if (m_Flags & PDF_FIELDFLAG_MULTISELECT) {
        pdf_array* values = new pdf_array;
        for (int i = 0, n = CountOptions(); i < n; i++) {
          if (i == index || IsItemSelected(i)) values->Add(NewText(GetOptionValue(i)));
        }
        m_pDict->SetAt("V", values);
      } else {
        m_pDict->SetAtString("V", Encode(text));
      }
    }
    return TRUE;
  }
  pdf_object* value = GetAttr("V");
  if (!value) return TRUE;
  if (m_Type == ComboBox) {
    m_pDict->RemoveAt("V");
    m_pDict->RemoveAt("I");
    return TRUE;
  }
  SelectOption(index, FALSE);
  if (value->GetType() == PDFOBJ_ARRAY) {
    pdf_array* values = new pdf_array;
    for (int i = 0, n = CountOptions(); i < n; i++) {
      if (i != index && IsOptionSelected(i)) values->Add(NewText(GetOptionValue(i)));
    }
    if (values->GetCount() == 0) {
      delete values;
      m_pDict->RemoveAt("V");
    } else {
      m_pDict->SetAt("V", values);
    }
  } else if (value->GetType() == PDFOBJ_STRING && value->GetUnicodeText() == text) {
    m_pDict->RemoveAt("V");
  }
  return TRUE;
}

VX_BOOL pdf_form_field::ClearSelection() {
  if (!m_pDict) return FALSE;
  m_pDict->RemoveAt("V");
  m_pDict->RemoveAt("I");
  return TRUE;
}

int pdf_form_field::GetDefaultSelectedItem() const {
  VX_ASSERT(GetType() == ComboBox || GetType() == ListBox);
  pdf_object* dv = GetAttr("DV");
  if (!dv) return -1;
  vx_wstring text = dv->GetUnicodeText();
  if (text.IsEmpty()) return -1;
  return FindOption(text);
}

VX_BOOL pdf_form_field::IsItemDefaultSelected(int index) const {
  return index >= 0 && index < CountOptions() && index == GetDefaultSelectedItem();
}

VX_BOOL pdf_form_field::SetItemDefaultSelection(int index, VX_BOOL bSelected) {
  VX_ASSERT(GetType() == ComboBox || GetType() == ListBox);
  if (!m_pDict || index < 0 || index >= CountOptions()) return FALSE;
  if (IsItemDefaultSelected(index) == bSelected) return FALSE;
  if (!bSelected) {
    m_pDict->RemoveAt("DV");
    return TRUE;
  }
  vx_wstring text = GetOptionValue(index);
  if (text.IsEmpty()) return FALSE;
  m_pDict->SetAtString("DV", Encode(text));
  return TRUE;
}

int pdf_form_field::GetTopVisibleIndex() const {
  pdf_object* ti = GetAttr("TI");
  return ti ? ti->GetInteger() : 0;
}

void pdf_form_field::SetTopVisibleIndex(int index) {
  if (!m_pDict || index == GetTopVisibleIndex()) return;
  if (index == 0)
    m_pDict->RemoveAt("TI");
  else
    m_pDict->SetAtInteger("TI", index);
}
