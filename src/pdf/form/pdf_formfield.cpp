// A form field's kind, flags, names, actions and visibility.
#include "action/pdf_action_internal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_text.h"

pdf_object* PDF_GetFieldAttr(const pdf_dictionary* dict, const vx_stringc& key) {
  for (int steps = 0; dict && steps <= PDF_FORM_MAX_PARENTS; steps++) {
    if (pdf_object* value = dict->GetElementValue(key)) return value;
    dict = dict->GetDict("Parent");
  }
  return nullptr;
}

pdf_form_field::pdf_form_field(pdf_interactive_form* form, pdf_dictionary* dict)
    : m_pForm(form), m_pDict(dict), m_Type(Unknown), m_Flags(0), m_FontSize(0), m_pFont(nullptr) {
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
    m_bDAPending = true;
  } else if (ft == "Ch") {
    m_Type = (m_Flags & PDF_FIELDFLAG_COMBO) ? ComboBox : ListBox;
    m_bDAPending = true;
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

void pdf_form_field::SetAdditionalAction(const pdf_aaction& aaction) {
  if (!m_pDict) return;
  pdf_dictionary* dict = aaction.GetDict();
  if (dict && dict == pdfact::AsDict(GetAttr("AA"))) return;
  if (!dict) {
    m_pDict->RemoveAt("AA");
    return;
  }
  pdf_document* doc = m_pForm ? m_pForm->GetDocument() : nullptr;
  if (!doc) return;
  if (!dict->GetObjNum()) {
    // A dictionary that lives inside another object belongs to it; making
    // it indirect as well would give it two owners.
    if (dict->GetContainer()) dict = (pdf_dictionary*)dict->Clone();
    if (!doc->AddIndirectObject(dict)) {
      if (dict != aaction.GetDict()) dict->Destroy();
      return;
    }
  }
  if (m_pDict->GetElementValue("AA") != dict) m_pDict->SetAtReference("AA", doc, dict->GetObjNum());
}

namespace {

const uint32_t kHiddenFlags = PDF_ANNOTFLAG_INVISIBLE | PDF_ANNOTFLAG_HIDDEN | PDF_ANNOTFLAG_NOVIEW;

}  // namespace

VX_BOOL pdf_form_field::IsVisible() const {
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_form_control* control = m_ControlList[i];
    if (!control || !control->IsVisible()) continue;
    pdf_rect rect = control->GetRect();
    // Corners may come in any order; viewers draw the widget either way.
    rect.Normalize();
    if (!rect.IsEmpty()) return TRUE;
  }
  return FALSE;
}

VX_BOOL pdf_form_control::IsVisible() const {
  if (!m_pWidgetDict) return FALSE;
  return ((uint32_t)m_pWidgetDict->GetInteger("F") & kHiddenFlags) == 0;
}

int pdf_form_field::GetMaxLen() const {
  if (pdf_object* len = GetAttr("MaxLen")) return len->GetInteger();
  for (int i = 0; i < m_ControlList.GetSize(); i++) {
    pdf_dictionary* widget = m_ControlList[i]->GetWidget();
    if (widget && widget->KeyExist("MaxLen")) return widget->GetInteger("MaxLen");
  }
  return 0;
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

namespace {

// Writes the bytes under the key unless the inherited value has them.
void SetInheritedBytes(pdf_dictionary* dict, const char* key, const vx_string& bytes) {
  if (!dict) return;
  pdf_object* current = PDF_GetFieldAttr(dict, key);
  if ((current ? current->GetString() : vx_string()) == bytes) return;
  dict->SetAtString(key, bytes);
}

}  // namespace

void pdf_form_field::SetAlternateName(const vx_string& bytes) {
  SetInheritedBytes(m_pDict, "TU", bytes);
}

void pdf_form_field::SetMappingName(const vx_string& bytes) {
  SetInheritedBytes(m_pDict, "TM", bytes);
}

void pdf_form_field::SetMaxLen(int len) {
  if (!m_pDict || (m_Type != Text && m_Type != RichText && m_Type != File)) return;
  if (len <= 0)
    m_pDict->RemoveAt("MaxLen");
  else
    m_pDict->SetAtInteger("MaxLen", len);
}
