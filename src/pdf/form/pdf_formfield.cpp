// A form field's kind, flags and values.
#include "action/pdf_action_internal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"
#include "vx/vx_limits.h"

pdf_object* PDF_GetFieldAttr(const pdf_dictionary* dict, const vx_stringc& key) {
  for (int steps = 0; dict && steps <= PDF_FORM_MAX_PARENTS; steps++) {
    if (pdf_object* value = dict->GetElementValue(key)) return value;
    dict = dict->GetDict("Parent");
  }
  return nullptr;
}

pdf_form_field::pdf_form_field(pdf_interactive_form* form, pdf_dictionary* dict)
    : m_pForm(form), m_pDict(dict), m_Type(Unknown), m_Flags(0) {
  SyncFieldFlags();
}

uint32_t pdf_form_field::GetFieldFlags() const {
  pdf_object* ff = PDF_GetFieldAttr(m_pDict, "Ff");
  return ff ? (uint32_t)ff->GetInteger() : 0;
}

vx_string pdf_form_field::GetFieldTypeName() const {
  pdf_object* ft = PDF_GetFieldAttr(m_pDict, "FT");
  return ft ? ft->GetString() : vx_string();
}

void pdf_form_field::SyncFieldFlags() {
  if (!m_pDict) return;
  vx_string ft = GetFieldTypeName();
  m_Flags = GetFieldFlags();
  if (ft == "Btn") {
    // The radio bit wins over the push-button bit.
    if (m_Flags & PDF_FIELDFLAG_RADIO)
      m_Type = RadioButton;
    else if (m_Flags & PDF_FIELDFLAG_PUSHBUTTON)
      m_Type = PushButton;
    else
      m_Type = CheckBox;
  } else if (ft == "Tx") {
    if (m_Flags & PDF_FIELDFLAG_FILESELECT)
      m_Type = File;
    else if (m_Flags & PDF_FIELDFLAG_RICHTEXT)
      m_Type = RichText;
    else
      m_Type = Text;
  } else if (ft == "Ch") {
    m_Type = (m_Flags & PDF_FIELDFLAG_COMBO) ? ComboBox : ListBox;
  } else if (ft == "Sig") {
    m_Type = Sign;
  }
}

int pdf_form_field::GetFieldType() const {
  static const int kCodes[] = {PDF_FIELDTYPE_UNKNOWN,     PDF_FIELDTYPE_PUSHBUTTON,
                               PDF_FIELDTYPE_RADIOBUTTON, PDF_FIELDTYPE_CHECKBOX,
                               PDF_FIELDTYPE_TEXTFIELD,   PDF_FIELDTYPE_TEXTFIELD,
                               PDF_FIELDTYPE_TEXTFIELD,   PDF_FIELDTYPE_LISTBOX,
                               PDF_FIELDTYPE_COMBOBOX,    PDF_FIELDTYPE_SIGNATURE};
  return (m_Type >= 0 && m_Type <= Sign) ? kCodes[m_Type] : PDF_FIELDTYPE_UNKNOWN;
}

void pdf_form_field::SetFieldFlags(uint32_t flags) {
  if (!m_pDict || flags == GetFieldFlags()) return;
  m_pDict->SetAtInteger("Ff", (int)flags);
  SyncFieldFlags();
}

pdf_form_control* pdf_form_field::GetControl(int index) const {
  if (index < 0 || index >= m_ControlList.GetSize()) return nullptr;
  return m_ControlList[index];
}

pdf_aaction pdf_form_field::GetAdditionalAction() const {
  return pdf_aaction(pdfact::AsDict(PDF_GetFieldAttr(m_pDict, "AA")));
}

int pdf_form_field::GetMaxLen() const {
  if (pdf_object* len = GetAttr("MaxLen")) return len->GetInteger();
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_dictionary* widget = m_ControlList[i]->GetWidget();
    if (widget && widget->KeyExist("MaxLen")) return widget->GetInteger("MaxLen");
  }
  return 0;
}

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

}  // namespace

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
    return vx_wstring();
  }
  return ValueText(value);
}

VX_BOOL pdf_form_field::InternalSetValue(const vx_wstring& value, VX_BOOL bDefault) {
  if (!m_pDict) return FALSE;
  const char* key = bDefault ? "DV" : "V";
  switch (m_Type) {
    case PushButton:
      return TRUE;
    case RadioButton:
    case CheckBox:
      return SetCheckValue(value, bDefault);
    case ListBox: {
      int index = FindOptionValue(value, 0);
      if (index < 0) return FALSE;
      if (bDefault) {
        if (IsItemDefaultSelected(index)) return FALSE;
        return SetItemDefaultSelection(index, TRUE);
      }
      ClearSelection();
      return SetItemSelection(index, TRUE);
    }
    case Text:
    case RichText:
    case ComboBox: {
      int index = FindOptionValue(value, 0);
      m_pDict->SetAtString(key, PDF_EncodeText(value.c_str(), value.GetLength()));
      if (index < 0) {
        m_pDict->RemoveAt("I");
      } else if (bDefault) {
        SetItemDefaultSelection(index, TRUE);
      } else {
        ClearSelection();
        SetItemSelection(index, TRUE);
      }
      return TRUE;
    }
    default:
      // File-select values are objects; signature values and fields of an
      // unknown kind take no text. Storing nothing is a failure, not success.
      return FALSE;
  }
}

void pdf_form_field::SetReadOnly(VX_BOOL bReadOnly) {
  uint32_t flags = GetFieldFlags();
  uint32_t wanted =
      bReadOnly ? (flags | PDF_FIELDFLAG_READONLY) : (flags & ~PDF_FIELDFLAG_READONLY);
  SetFieldFlags(wanted);
}

vx_wstring pdf_form_field::GetAlternateName() const {
  pdf_object* tu = GetAttr("TU");
  return tu ? tu->GetUnicodeText() : vx_wstring();
}

void pdf_form_field::SetAlternateName(const vx_wstring& name) {
  if (!m_pDict || name == GetAlternateName()) return;
  m_pDict->SetAtString("TU", PDF_EncodeText(name.c_str(), name.GetLength()));
}

vx_wstring pdf_form_field::GetMappingName() const {
  pdf_object* tm = GetAttr("TM");
  return tm ? tm->GetUnicodeText() : vx_wstring();
}

void pdf_form_field::SetMappingName(const vx_wstring& name) {
  if (!m_pDict || name == GetMappingName()) return;
  m_pDict->SetAtString("TM", PDF_EncodeText(name.c_str(), name.GetLength()));
}

void pdf_form_field::SetMaxLen(int len) {
  if (!m_pDict || (m_Type != Text && m_Type != RichText && m_Type != File)) return;
  if (len <= 0)
    m_pDict->RemoveAt("MaxLen");
  else
    m_pDict->SetAtInteger("MaxLen", len);
}
