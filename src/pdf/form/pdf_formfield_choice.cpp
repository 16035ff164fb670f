// Options and selection of list and combo boxes.
#include <vector>

#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"

namespace {

vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

pdf_string* NewText(const vx_wstring& text) { return new pdf_string(Encode(text)); }

// The text form of a selection entry: a number as written, a string decoded.
vx_wstring EntryText(const pdf_object* entry) {
  if (!entry) return vx_wstring();
  if (entry->GetType() == PDFOBJ_NUMBER) return PDF_DecodeText(entry->GetString());
  return entry->GetUnicodeText();
}

}  // namespace

VX_BOOL pdf_form_field::NotifyBeforeChoice(int notify, vx_wstring& text) {
  pdf_form_notify* notifier = Notifier(notify);
  if (!notifier) return TRUE;
  if (m_Type == ListBox) return notifier->BeforeSelectionChange(this, text) >= 0;
  if (m_Type == ComboBox) return notifier->BeforeValueChange(this, text) >= 0;
  return TRUE;
}

void pdf_form_field::NotifyAfterChoice(int notify) {
  pdf_form_notify* notifier = Notifier(notify);
  if (!notifier) return;
  if (m_Type == ListBox) notifier->AfterSelectionChange(this);
  if (m_Type == ComboBox) notifier->AfterValueChange(this);
}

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

int pdf_form_field::InsertOption(const vx_wstring& label_in, int index, int notify) {
  if (label_in.IsEmpty() || !m_pDict) return -1;
  vx_wstring label = label_in;
  if (!NotifyBeforeChoice(notify, label)) return -1;
  pdf_array* opt = GetOptArray();
  if (!opt) {
    opt = new pdf_array;
    m_pDict->SetAt("Opt", opt);
  }
  if (index < 0 || index >= opt->GetCount()) {
    opt->Add(NewText(label));
    NotifyAfterChoice(notify);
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
  NotifyAfterChoice(notify);
  return index;
}

VX_BOOL pdf_form_field::SetOptionLabel(int index, const vx_wstring& label_in, int notify) {
  vx_wstring label = label_in;
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
  VX_BOOL result = SetOptionText(index, 1, label);
  NotifyAfterChoice(notify);
  return result;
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

VX_BOOL pdf_form_field::SetOptionValue(int index, const vx_wstring& value_in, int notify) {
  if (index < 0 || index >= CountOptions()) return FALSE;
  // Compare with the export value: a new export value equal to the label
  // must still be stored.
  if (GetOptionValue(index) == value_in) return TRUE;
  vx_wstring value = value_in;
  if (!NotifyBeforeChoice(notify, value)) return FALSE;
  VX_BOOL selected = IsItemSelected(index);
  if (selected) SetItemSelection(index, FALSE);
  VX_BOOL result = SetOptionText(index, 0, value);
  if (selected && result) SetItemSelection(index, TRUE);
  NotifyAfterChoice(notify);
  return result;
}

VX_BOOL pdf_form_field::DeleteOption(int index, int notify) {
  pdf_array* opt = GetOptArray();
  if (!opt || index < 0 || index >= opt->GetCount()) return FALSE;
  vx_wstring label = GetOptionLabel(index);
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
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
  NotifyAfterChoice(notify);
  return TRUE;
}

VX_BOOL pdf_form_field::ClearOptions(int notify) {
  if (!m_pDict) return FALSE;
  vx_wstring label = GetOptionLabel(GetSelectedIndex(0));
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
  const char* keys[] = {"Opt", "V", "DV", "I", "TI"};
  for (const char* key : keys) m_pDict->RemoveAt(key);
  NotifyAfterChoice(notify);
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
    return !EntryText(value).IsEmpty() && value->GetInteger() == index;
  if (value->GetType() == PDFOBJ_STRING) return value->GetUnicodeText() == GetOptionValue(index);
  return FALSE;
}

int pdf_form_field::CountSelectedItems() const {
  pdf_object* value = GetAttr("V");
  if (!value) value = GetAttr("I");
  if (!value) return 0;
  if (value->GetType() == PDFOBJ_NUMBER || value->GetType() == PDFOBJ_STRING)
    return EntryText(value).IsEmpty() ? 0 : 1;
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
    wanted = EntryText(value->GetArray()->GetElementValue(n));
  } else {
    return -1;
  }
  int at = GetSelectedOptionIndex(n);
  if (at >= 0 && GetOptionValue(at) == wanted) return at;
  return FindOption(wanted);
}

VX_BOOL pdf_form_field::SelectOption(int index, VX_BOOL bSelected, int notify) {
  if (!m_pDict) return FALSE;
  pdf_array* sel = m_pDict->GetArray("I");
  if (!sel && !bSelected) return TRUE;
  // Where the index is, or where it goes to keep the array ascending.
  int at = sel ? sel->GetCount() : 0;
  VX_BOOL present = FALSE;
  for (int i = 0; sel && i < sel->GetCount(); i++) {
    int v = sel->GetInteger(i);
    if (v >= index) {
      at = i;
      present = v == index;
      break;
    }
  }
  if (bSelected && present) return TRUE;
  if (!bSelected && !present) {
    // Nothing to remove; an empty array is not kept.
    if (sel->GetCount() == 0) m_pDict->RemoveAt("I");
    return TRUE;
  }
  vx_wstring label = GetOptionLabel(index);
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
  if (!sel) {
    sel = new pdf_array;
    m_pDict->SetAt("I", sel);
  }
  if (!bSelected)
    sel->RemoveAt(at);
  else if (at < sel->GetCount())
    sel->InsertAt(at, new pdf_number(index));
  else
    sel->AddInteger(index);
  if (sel->GetCount() == 0) m_pDict->RemoveAt("I");
  NotifyAfterChoice(notify);
  return TRUE;
}

VX_BOOL pdf_form_field::SetItemSelection(int index, VX_BOOL bSelected, int notify) {
  VX_ASSERT(GetType() == ComboBox || GetType() == ListBox);
  if (!m_pDict || index < 0 || index >= CountOptions()) return FALSE;
  vx_wstring option_value = GetOptionValue(index);
  vx_wstring text = option_value;
  if (!NotifyBeforeChoice(notify, text)) return FALSE;
  // The appearance follows whichever way the selection changed.
  struct refresh_at_end {
    pdf_form_field* f;
    ~refresh_at_end() { f->RefreshAP(); }
  } refresh{this};
  m_nRefreshHold++;
  struct release_hold {
    int& hold;
    ~release_hold() { hold--; }
  } release{m_nRefreshHold};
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
    NotifyAfterChoice(notify);
    return TRUE;
  }
  pdf_object* value = GetAttr("V");
  if (!value) {
    NotifyAfterChoice(notify);
    return TRUE;
  }
  if (m_Type == ComboBox) {
    m_pDict->RemoveAt("V");
    m_pDict->RemoveAt("I");
    NotifyAfterChoice(notify);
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
  } else if (value->GetType() == PDFOBJ_STRING && value->GetUnicodeText() == option_value) {
    m_pDict->RemoveAt("V");
  }
  NotifyAfterChoice(notify);
  return TRUE;
}

VX_BOOL pdf_form_field::SetSelectedValues(const vx_objectarray_tmpl<vx_wstring>& values, int notify,
                                          int bNoAP) {
  if (!m_pDict || m_Type != ListBox) return FALSE;
  if (values.GetSize() > 1 && !(m_Flags & PDF_FIELDFLAG_MULTISELECT)) return FALSE;
  std::vector<int> indices;
  for (int i = 0; i < values.GetSize(); i++) {
    int index = FindOptionValue(values[i], 0);
    if (index < 0) return FALSE;
    indices.push_back(index);
  }
  vx_wstring announced = values.GetSize() ? values[0] : vx_wstring();
  if (!NotifyBeforeChoice(notify, announced)) return FALSE;
  m_nRefreshHold++;
  m_pDict->RemoveAt("V");
  m_pDict->RemoveAt("I");
  for (int index : indices) {
    if (!IsItemSelected(index)) SetItemSelection(index, TRUE);
  }
  m_nRefreshHold--;
  if (!bNoAP) RefreshAP();
  NotifyAfterChoice(notify);
  return TRUE;
}

VX_BOOL pdf_form_field::ClearSelection(int notify) {
  if (!m_pDict) return FALSE;
  vx_wstring label = GetOptionLabel(GetSelectedIndex(0));
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
  m_pDict->RemoveAt("V");
  m_pDict->RemoveAt("I");
  RefreshAP();
  NotifyAfterChoice(notify);
  return TRUE;
}

VX_BOOL pdf_form_field::ClearSelectedOptions(int notify) {
  if (!m_pDict) return FALSE;
  vx_wstring label = GetOptionLabel(GetSelectedIndex(0));
  if (!NotifyBeforeChoice(notify, label)) return FALSE;
  m_pDict->RemoveAt("I");
  NotifyAfterChoice(notify);
  return TRUE;
}

void pdf_form_field::GetSelectedItemValues(const pdf_form_field* field,
                                           vx_objectarray_tmpl<vx_wstring>& values) const {
  (void)field;
  pdf_object* value = GetAttr("V");
  if (!value) value = GetAttr("I");
  if (!value) return;
  if (value->GetType() == PDFOBJ_NUMBER || value->GetType() == PDFOBJ_STRING) {
    vx_wstring text = EntryText(value);
    if (!text.IsEmpty()) values.Add(text);
  } else if (value->GetType() == PDFOBJ_ARRAY) {
    const pdf_array* array = value->GetArray();
    for (int i = 0; i < array->GetCount(); i++) values.Add(EntryText(array->GetElementValue(i)));
  }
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
