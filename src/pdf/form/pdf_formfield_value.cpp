// A form field's values: text, rich text, file and object values, and the
// announcements that go with changing them.
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_text.h"

namespace {

// The text of a value object: strings and streams as text, the first
// element of an array; names, numbers and the rest read as empty.
vx_wstring ValueText(const pdf_object* value) {
  if (!value) return vx_wstring();
  switch (value->GetType()) {
    case PDFOBJ_STRING:
    case PDFOBJ_STREAM:
      return value->GetUnicodeText();
    case PDFOBJ_ARRAY: {
      const pdf_array* array = value->GetArray();
      return ValueText(array->GetElementValue(0));
    }
    default:
      return vx_wstring();
  }
}

// The file name of a file-select value: a Filespec dictionary whose embedded
// file stream carries "Params". UF as text when present, else F in the
// local byte encoding; empty for anything else.
vx_wstring FileName(const pdf_object* value) {
  const pdf_dictionary* filespec = value ? value->GetDict() : nullptr;
  if (!filespec || value->GetType() != PDFOBJ_DICTIONARY) return vx_wstring();
  pdf_dictionary* ef = filespec->GetDict("EF");
  pdf_dictionary* file = ef ? ef->GetDict("F") : nullptr;
  if (!file || !file->GetDict("Params")) return vx_wstring();
  if (filespec->KeyExist("UF")) return filespec->GetUnicodeText("UF");
  vx_string name = filespec->GetString("F");
  return vx_wstring::FromLocal(name.c_str(), name.GetLength());
}

vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

}  // namespace

pdf_form_notify* pdf_form_field::Notifier(int notify) const {
  return (notify && m_pForm) ? m_pForm->GetFormNotify() : nullptr;
}

vx_wstring pdf_form_field::InternalGetValue(VX_BOOL bDefault) const {
  if (!m_pDict) return vx_wstring();
  if (m_Type == RadioButton || m_Type == CheckBox) return GetCheckValue(bDefault);
  pdf_object* value = nullptr;
  if (bDefault) {
    value = GetAttr("DV");
  } else {
    value = GetAttr(m_Type == RichText ? "RV" : "V");
    if (!value && m_Type == RichText) value = GetAttr("V");
    if (!value) value = GetAttr("DV");
  }
  if (!value) return vx_wstring();
  if (value->GetType() == PDFOBJ_STREAM) {
    // A handwriting value is not text.
    pdf_object* own = m_pDict->GetElementValue(bDefault ? "DV" : "V");
    if (own == value && value->GetDict() && value->GetDict()->GetBoolean("HW")) return vx_wstring();
  }
  if (value->GetType() == PDFOBJ_DICTIONARY) {
    if (m_Type == Sign) return value->GetDict()->GetUnicodeText("Name");
    if (m_Type == File) return FileName(value);
    return vx_wstring();
  }
  return ValueText(value);
}

VX_BOOL pdf_form_field::InternalSetValue(const vx_wstring& value, VX_BOOL bDefault, int notify,
                                         int bNoAP) {
  if (!m_pDict) return FALSE;
  if (bNoAP) {
    m_nRefreshHold++;
    VX_BOOL done = InternalSetValue(value, bDefault, notify, 0);
    m_nRefreshHold--;
    return done;
  }
  const char* key = bDefault ? "DV" : "V";
  if (value.GetLength() > PDF_FORM_MAX_VALUE_LENGTH) return FALSE;
  pdf_form_notify* notifier = Notifier(notify);
  switch (m_Type) {
    case PushButton:
      return TRUE;
    case RadioButton:
    case CheckBox:
      return SetCheckValue(value, bDefault, notify);
    case ListBox: {
      // No value is no choice: the list is cleared (a form cleared, data
      // files that chose nothing).
      if (value.IsEmpty() && !bDefault) return ClearSelection(notify);
      int index = FindOptionValue(value, 0);
      if (index < 0) return FALSE;
      if (bDefault && IsItemDefaultSelected(index)) return FALSE;
      vx_wstring announced = value;
      if (notifier && notifier->BeforeSelectionChange(this, announced) < 0) return FALSE;
      if (bDefault) {
        SetItemDefaultSelection(index, TRUE);
      } else {
        m_nRefreshHold++;
        ClearSelection();
        SetItemSelection(index, TRUE);
        m_nRefreshHold--;
        RefreshAP();
      }
      if (notifier) notifier->AfterSelectionChange(this);
      return TRUE;
    }
    case Text:
    case RichText:
    case ComboBox: {
      vx_wstring text = value;
      if (notifier && notifier->BeforeValueChange(this, text) < 0) return FALSE;
      // Only combo boxes select options; an Opt array in a text field is
      // not a selection to keep in step.
      int index = m_Type == ComboBox ? FindOptionValue(text, 0) : -1;
      m_pDict->SetAtString(key, Encode(text));
      if (index < 0) {
        m_pDict->RemoveAt("I");
      } else if (bDefault) {
        SetItemDefaultSelection(index, TRUE);
      } else {
        m_nRefreshHold++;
        ClearSelection();
        SetItemSelection(index, TRUE);
        m_nRefreshHold--;
      }
      if (!bDefault) RefreshAP();
      if (notifier) notifier->AfterValueChange(this);
      return TRUE;
    }
    default:
      // File-select values are objects; signature values and fields of an
      // unknown kind take no text. Storing nothing is a failure, not success.
      return FALSE;
  }
}

pdf_object* pdf_form_field::GetFieldObjectValue() const {
  return m_pDict ? m_pDict->GetElementValue("V") : nullptr;
}

pdf_object* pdf_form_field::GetFieldDefaultObjectValue() const {
  return m_pDict ? m_pDict->GetElementValue("DV") : nullptr;
}

pdf_stream* pdf_form_field::GetFieldStreamValue() const {
  return m_pDict ? m_pDict->GetStream("V") : nullptr;
}

pdf_stream* pdf_form_field::GetFieldDefaultStreamValue() const {
  return m_pDict ? m_pDict->GetStream("DV") : nullptr;
}

VX_BOOL pdf_form_field::InternalSetFileObjectValue(pdf_object* object, VX_BOOL bDefault,
                                                   int notify) {
  if (!m_pDict || m_Type != File) return FALSE;
  const char* key = bDefault ? "DV" : "V";
  pdf_document* doc = m_pForm ? m_pForm->GetDocument() : nullptr;
  // An indirect object is stored by reference, which needs the table.
  if (object && object->GetObjNum() && !doc) return FALSE;
  VX_BOOL same = object && m_pDict->GetElement(key) == object;
  // A direct object already inside another one has an owner; storing it
  // here too would free it twice.
  if (object && !same && !object->GetObjNum() && object->GetContainer()) return FALSE;
  if (pdf_form_notify* notifier = Notifier(notify)) {
    vx_wstring current = FileName(m_pDict->GetElementValue(key));
    if (notifier->BeforeValueChange(this, current) < 0) return FALSE;
  }
  if (same)
    ;  // already stored
  else if (!object)
    m_pDict->RemoveAt(key);
  else if (object->GetObjNum())
    m_pDict->SetAtReference(key, doc, object->GetObjNum());
  else
    m_pDict->SetAt(key, object);
  if (pdf_form_notify* notifier = Notifier(notify)) notifier->AfterValueChange(this);
  return TRUE;
}

vx_wstring pdf_form_field::GetPlainText() const {
  pdf_object* v = GetAttr("V");
  return v ? v->GetUnicodeText() : vx_wstring();
}

vx_wstring pdf_form_field::GetRichTextString() const {
  pdf_object* rv = GetAttr("RV");
  return rv ? rv->GetUnicodeText() : vx_wstring();
}

void pdf_form_field::SetRichTextString(const vx_wstring& text) {
  if (m_pDict) m_pDict->SetAtString("RV", Encode(text));
}

void pdf_form_field::SetRichTextString(const vx_string& bytes) {
  if (m_pDict) m_pDict->SetAtString("RV", bytes);
}

vx_string pdf_form_field::GetDefaultStyle() const {
  pdf_object* ds = GetAttr("DS");
  return ds ? ds->GetString() : vx_string();
}

void pdf_form_field::SetDefaultStyle(const vx_string& style) {
  if (!m_pDict || style == GetDefaultStyle()) return;
  if (style.IsEmpty())
    m_pDict->RemoveAt("DS");
  else
    m_pDict->SetAtString("DS", style);
}
