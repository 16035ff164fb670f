// Clinical-data attributes: the private field dictionary, the field states
// of the Info dictionary and its extra-field records.
#include "pdf/pdf_formext.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"
#include "vx/vx_crypt.h"

namespace {

const char kPrivate[] = "Tabrix";

vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

vx_wstring TextOf(const pdf_dictionary* dict, const char* key) {
  if (!dict) return vx_wstring();
  pdf_object* o = dict->GetElementValue(key);
  if (!o || o->GetType() != PDFOBJ_STRING) return vx_wstring();
  return o->GetUnicodeText();
}

// A boolean entry; any other type reads false.
VX_BOOL Flag(const pdf_dictionary* dict, const char* key) {
  if (!dict) return FALSE;
  pdf_object* o = dict->GetElementValue(key);
  return o && o->GetType() == PDFOBJ_BOOLEAN && o->GetBooleanValue();
}

vx_string Bytes(const pdf_dictionary* dict, const char* key) {
  if (!dict) return vx_string();
  pdf_object* o = dict->GetElementValue(key);
  if (!o || o->GetType() != PDFOBJ_STRING) return vx_string();
  return o->GetString();
}

void SetText(pdf_dictionary* dict, const char* key, const vx_wstring& text) {
  if (!dict) return;
  if (text.IsEmpty())
    dict->RemoveAt(key);
  else
    dict->SetAtString(key, Encode(text));
}

// Text entries of the state entry are written whatever their value.
void PutText(pdf_dictionary* dict, const char* key, const vx_wstring& text) {
  dict->SetAtString(key, Encode(text));
}

void SetFlagOnly(pdf_dictionary* dict, const char* key, VX_BOOL flag) {
  if (!dict) return;
  if (flag)
    dict->SetAtBoolean(key, TRUE);
  else
    dict->RemoveAt(key);
}

VX_BOOL SameText(const pdf_dictionary* dict, const vx_wstring& name) {
  return dict && TextOf(dict, "Name") == name;
}

}  // namespace

vx_wstring PDF_EXT_GetDataSpecName(const pdf_dictionary* dict) { return TextOf(dict, "DSName"); }
void PDF_EXT_SetDataSpecName(pdf_dictionary* dict, const vx_wstring& text) {
  SetText(dict, "DSName", text);
}
vx_wstring PDF_EXT_GetDataSpec(const pdf_dictionary* dict) { return TextOf(dict, "DS"); }
VX_BOOL PDF_EXT_SetDataSpec(pdf_dictionary* dict, const vx_wstring& text) {
  if (!dict) return FALSE;
  SetText(dict, "DS", text);
  return TRUE;
}
vx_wstring PDF_EXT_GetCodeName(const pdf_dictionary* dict) { return TextOf(dict, "CodeName"); }
void PDF_EXT_SetCodeName(pdf_dictionary* dict, const vx_wstring& text) {
  SetText(dict, "CodeName", text);
}

void PDF_EXT_GetCodeList(const pdf_dictionary* dict, vx_objectarray_tmpl<vx_wstring>& codes,
                         vx_objectarray_tmpl<vx_wstring>& titles) {
  pdf_array* list = dict ? dict->GetArray("CodeList") : nullptr;
  if (!list) return;
  for (int i = 0; i < list->GetCount(); i++) {
    pdf_dictionary* entry = list->GetDict(i);
    codes.Add(TextOf(entry, "Code"));
    titles.Add(TextOf(entry, "Title"));
  }
}

void PDF_EXT_SetCodeList(pdf_dictionary* dict, const vx_objectarray_tmpl<vx_wstring>& codes,
                         const vx_objectarray_tmpl<vx_wstring>& titles) {
  if (!dict) return;
  if (codes.GetSize() == 0 || codes.GetSize() != titles.GetSize()) {
    dict->RemoveAt("CodeList");
    return;
  }
  pdf_array* list = new pdf_array;
  for (int i = 0; i < codes.GetSize(); i++) {
    pdf_dictionary* entry = new pdf_dictionary;
    entry->SetAtString("Code", Encode(codes[i]));
    entry->SetAtString("Title", Encode(titles[i]));
    list->Add(entry);
  }
  dict->SetAt("CodeList", list);
}

// ---- extra-field records

vx_wstring pdf_extra_field::GetName() const { return TextOf(m_pDict, "Name"); }
void pdf_extra_field::SetName(const vx_wstring& name) {
  if (m_pDict) PutText(m_pDict, "Name", name);
}
vx_wstring pdf_extra_field::GetAltName() const { return TextOf(m_pDict, "AltName"); }
void pdf_extra_field::SetAltName(const vx_wstring& name) {
  if (m_pDict) PutText(m_pDict, "AltName", name);
}
vx_string pdf_extra_field::GetFieldType() const { return Bytes(m_pDict, "FieldType"); }
void pdf_extra_field::SetFieldType(vx_string type) {
  if (m_pDict) m_pDict->SetAtString("FieldType", type);
}

// ---- private field dictionary

pdf_dictionary* pdf_form_field::GetPrivateDict() const {
  return m_pDict ? m_pDict->GetDict(kPrivate) : nullptr;
}

pdf_dictionary* pdf_form_field::GetOrCreatePrivateDict() {
  if (!m_pDict) return nullptr;
  pdf_dictionary* priv = m_pDict->GetDict(kPrivate);
  if (!priv) {
    priv = new pdf_dictionary;
    m_pDict->SetAt(kPrivate, priv);
  }
  return priv;
}

vx_wstring pdf_form_field::GetDataSpecName() const {
  return PDF_EXT_GetDataSpecName(GetPrivateDict());
}
void pdf_form_field::SetDataSpecName(const vx_wstring& text) {
  PDF_EXT_SetDataSpecName(GetOrCreatePrivateDict(), text);
}
vx_wstring pdf_form_field::GetDataSpec() const { return PDF_EXT_GetDataSpec(GetPrivateDict()); }
void pdf_form_field::SetDataSpec(const vx_wstring& text) {
  PDF_EXT_SetDataSpec(GetOrCreatePrivateDict(), text);
}
vx_wstring pdf_form_field::GetCodeName() const { return PDF_EXT_GetCodeName(GetPrivateDict()); }
void pdf_form_field::SetCodeName(const vx_wstring& text) {
  PDF_EXT_SetCodeName(GetOrCreatePrivateDict(), text);
}
void pdf_form_field::GetCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                                 vx_objectarray_tmpl<vx_wstring>& titles) const {
  PDF_EXT_GetCodeList(GetPrivateDict(), codes, titles);
}
void pdf_form_field::SetCodeList(const vx_objectarray_tmpl<vx_wstring>& codes,
                                 const vx_objectarray_tmpl<vx_wstring>& titles) {
  PDF_EXT_SetCodeList(GetOrCreatePrivateDict(), codes, titles);
}

void pdf_form_field::GetEmbededCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                                        vx_objectarray_tmpl<vx_wstring>& titles) const {
  if (!GetOptArray()) return;
  int n = CountOptions();
  for (int i = 0; i < n; i++) {
    codes.Add(GetOptionValue(i));
    titles.Add(GetOptionLabel(i));
  }
}

VX_BOOL pdf_form_field::IsFieldHW() const { return Flag(GetPrivateDict(), "HW"); }
void pdf_form_field::SetFieldHW(VX_BOOL flag) { SetFlagOnly(GetOrCreatePrivateDict(), "HW", flag); }
vx_wstring pdf_form_field::GetFieldVarName() const { return TextOf(GetPrivateDict(), "VARName"); }
void pdf_form_field::SetFieldVarName(const vx_wstring& text) {
  SetText(GetOrCreatePrivateDict(), "VARName", text);
}
vx_wstring pdf_form_field::GetFieldTerms() const { return TextOf(GetPrivateDict(), "Terms"); }
void pdf_form_field::SetFieldTerms(const vx_wstring& text) {
  SetText(GetOrCreatePrivateDict(), "Terms", text);
}
vx_wstring pdf_form_field::GetFieldTermCategory() const {
  return TextOf(GetPrivateDict(), "TermCategory");
}
void pdf_form_field::SetFieldTermCategory(const vx_wstring& text) {
  SetText(GetOrCreatePrivateDict(), "TermCategory", text);
}
VX_BOOL pdf_form_field::IsForbidReviewSign() const {
  return Flag(GetPrivateDict(), "ForbidReviewSign");
}
void pdf_form_field::SetForbidReviewSign(VX_BOOL flag) {
  SetFlagOnly(GetOrCreatePrivateDict(), "ForbidReviewSign", flag);
}

// ---- field states

pdf_dictionary* pdf_interactive_form::GetOrCreateFieldStateEntry(const vx_wstring& full_name) {
  if (full_name.IsEmpty() || !m_pDocument) return nullptr;
  // A document without Info gets one: the states must not be lost.
  pdf_dictionary* info = m_pDocument->GetOrCreateInfo();
  if (!info) return nullptr;
  pdf_dictionary* states = info->GetDict("FieldStates");
  if (!states) {
    states = new pdf_dictionary;
    uint32_t num = m_pDocument->AddIndirectObject(states);
    info->SetAtReference("FieldStates", m_pDocument, num);
  }
  vx_string key = VX_MD5Digest(full_name.UTF8Encode());
  pdf_dictionary* entry = states->GetDict(key);
  if (!entry) {
    entry = new pdf_dictionary;
    entry->SetAtString("Name", Encode(full_name));
    states->SetAt(key, entry);
  }
  return entry;
}

void pdf_interactive_form::MoveFieldStateEntry(const vx_wstring& old_name,
                                               const vx_wstring& new_name) {
  if (old_name.IsEmpty() || new_name.IsEmpty() || old_name == new_name) return;
  pdf_dictionary* info = m_pDocument ? m_pDocument->GetInfo() : nullptr;
  pdf_dictionary* states = info ? info->GetDict("FieldStates") : nullptr;
  if (!states) return;
  vx_string old_key = VX_MD5Digest(old_name.UTF8Encode());
  vx_string new_key = VX_MD5Digest(new_name.UTF8Encode());
  pdf_object* entry = states->GetElement(old_key);
  if (!entry || states->GetElement(new_key)) return;
  pdf_object* moved = entry->Clone();
  states->RemoveAt(old_key);
  if (pdf_dictionary* d = moved->GetDict()) d->SetAtString("Name", Encode(new_name));
  states->SetAt(new_key, moved);
}

void pdf_interactive_form::UpdateFieldValueState(
    const vx_wstring& full_name, const vx_wstring& value, VX_BOOL handwriting,
    const vx_string& last_modified, const vx_wstring& reason, const vx_wstring& user_id,
    const vx_wstring& user_name, const vx_wstring& value_params) {
  pdf_dictionary* entry = GetOrCreateFieldStateEntry(full_name);
  if (!entry) return;
  PutText(entry, "Value", value);
  entry->SetAtBoolean("HW", handwriting);
  entry->SetAtString("LastModified", last_modified);
  PutText(entry, "Reason", reason);
  PutText(entry, "UserID", user_id);
  PutText(entry, "UserName", user_name);
  PutText(entry, "ValueParams", value_params);
}

namespace {

void WriteMark(pdf_dictionary* entry, const char* flag_key, const char* prefix, VX_BOOL flag,
               const vx_wstring& reason, const vx_wstring& user_id, const vx_wstring& user_name,
               const vx_string& time) {
  if (!entry) return;
  vx_string p(prefix);
  entry->SetAtBoolean(flag_key, flag);
  entry->SetAtString(p + "Time", time);
  PutText(entry, (p + "Reason").c_str(), reason);
  PutText(entry, (p + "UserID").c_str(), user_id);
  PutText(entry, (p + "UserName").c_str(), user_name);
}

}  // namespace

void pdf_form_field::SetFieldNA(VX_BOOL flag, const vx_wstring& reason, const vx_wstring& user_id,
                                const vx_wstring& user_name, const vx_string& time) {
  WriteMark(m_pForm->GetOrCreateFieldStateEntry(GetFullName()), "NA", "NA", flag, reason, user_id,
            user_name, time);
}

void pdf_form_field::SetFieldVoid(VX_BOOL flag, const vx_wstring& reason, const vx_wstring& user_id,
                                  const vx_wstring& user_name, const vx_string& time) {
  WriteMark(m_pForm->GetOrCreateFieldStateEntry(GetFullName()), "Void", "Void", flag, reason,
            user_id, user_name, time);
}

void pdf_form_field::SetFieldUserChecked(VX_BOOL flag, const vx_wstring& user_id,
                                         const vx_wstring& user_name, const vx_string& time) {
  pdf_dictionary* entry = m_pForm->GetOrCreateFieldStateEntry(GetFullName());
  if (!entry) return;
  entry->SetAtBoolean("Checked", flag);
  if (flag) {
    PutText(entry, "CheckedUserID", user_id);
    PutText(entry, "CheckedUserName", user_name);
    entry->SetAtString("CheckedTime", time);
  } else {
    entry->RemoveAt("CheckedUserID");
    entry->RemoveAt("CheckedUserName");
    entry->RemoveAt("CheckedTime");
  }
}

void pdf_form_field::SetAllowEmpty(VX_BOOL flag) {
  pdf_dictionary* entry = m_pForm->GetOrCreateFieldStateEntry(GetFullName());
  if (entry) entry->SetAtBoolean("AllowEmpty", flag);
}

#define STATE() (m_pForm ? m_pForm->GetFieldStateEntry(GetFullName()) : nullptr)
VX_BOOL pdf_form_field::IsFieldNA() const { return Flag(STATE(), "NA"); }
VX_BOOL pdf_form_field::IsFieldVoid() const { return Flag(STATE(), "Void"); }
VX_BOOL pdf_form_field::IsFieldUserChecked() const { return Flag(STATE(), "Checked"); }
VX_BOOL pdf_form_field::IsAllowEmpty() const { return Flag(STATE(), "AllowEmpty"); }
VX_BOOL pdf_form_field::IsFieldFinalValueHW() const { return Flag(STATE(), "HW"); }
vx_wstring pdf_form_field::GetFieldFinalValue() const { return TextOf(STATE(), "Value"); }
vx_wstring pdf_form_field::GetFieldFinalValueParams() const {
  return TextOf(STATE(), "ValueParams");
}
vx_string pdf_form_field::GetFieldLastModified() const { return Bytes(STATE(), "LastModified"); }
vx_wstring pdf_form_field::GetFieldModifiedReason() const { return TextOf(STATE(), "Reason"); }
vx_wstring pdf_form_field::GetFieldLastUserID() const { return TextOf(STATE(), "UserID"); }
vx_wstring pdf_form_field::GetFieldLastUserName() const { return TextOf(STATE(), "UserName"); }
#undef STATE

// ---- extra fields

namespace {

pdf_array* ExtraFields(pdf_document* doc) {
  pdf_dictionary* info = doc ? doc->GetInfo() : nullptr;
  return info ? info->GetArray("ExtraFields") : nullptr;
}

}  // namespace

int pdf_interactive_form::CountExtraFieldCount() const {
  pdf_array* list = ExtraFields(m_pDocument);
  return list ? list->GetCount() : 0;
}

pdf_dictionary* pdf_interactive_form::GetExtraField(int index) const {
  pdf_array* list = ExtraFields(m_pDocument);
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return list->GetDict(index);
}

pdf_dictionary* pdf_interactive_form::GetExtraField(const vx_wstring& name) const {
  pdf_array* list = ExtraFields(m_pDocument);
  if (!list || name.IsEmpty()) return nullptr;
  for (int i = 0; i < list->GetCount(); i++) {
    pdf_dictionary* record = list->GetDict(i);
    if (SameText(record, name)) return record;
  }
  return nullptr;
}

void pdf_interactive_form::AddTxtraField(pdf_dictionary* record) {
  if (!record) return;
  pdf_dictionary* info = m_pDocument ? m_pDocument->GetOrCreateInfo() : nullptr;
  if (!info) {
    record->Release();
    return;
  }
  // An indirect record belongs to the document's table: store a copy.
  if (record->GetObjNum() != 0) record = record->Clone()->GetDict();
  pdf_array* list = info->GetArray("ExtraFields");
  if (!list) {
    list = new pdf_array;
    info->SetAt("ExtraFields", list);
  }
  list->Add(record);
}

vx_string pdf_interactive_form::GetExtralFieldType(const vx_wstring& name) const {
  return pdf_extra_field(GetExtraField(name)).GetFieldType();
}

VX_BOOL pdf_interactive_form::GetExtraFieldValue(const vx_wstring& name, vx_wstring& value,
                                                 VX_BOOL& handwriting) const {
  pdf_dictionary* entry = GetFieldStateEntry(name);
  if (!entry) return FALSE;
  value = TextOf(entry, "Value");
  handwriting = Flag(entry, "HW");
  return TRUE;
}
