// Field locks of signature and handwriting fields, and the locks,
// certification and access permissions derived from signature references.
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_text.h"

namespace {

bool Contains(const vx_objectarray_tmpl<vx_wstring>& names, const vx_wstring& name) {
  for (int i = 0; i < names.GetSize(); i++)
    if (names[i] == name) return true;
  return false;
}

// The decoded, non-empty texts of a Fields array (references followed).
void FieldNames(const pdf_dictionary* dict, vx_objectarray_tmpl<vx_wstring>& names) {
  // Empty and undecodable entries are dropped here, whereas GetLock keeps an empty name in their
  // place.
  pdf_array* fields = dict ? dict->GetArray("Fields") : nullptr;
  if (!fields) return;
  for (int i = 0; i < fields->GetCount(); i++) {
    pdf_object* o = fields->GetElementValue(i);
    vx_wstring name = o ? o->GetUnicodeText() : vx_wstring();
    if (!name.IsEmpty()) names.Add(name);
  }
}

// The names an action covers: All, Include or Exclude over the form's
// terminal fields.
void CoveredNames(const pdf_dictionary* dict, pdf_interactive_form* form,
                  vx_objectarray_tmpl<vx_wstring>& names) {
  // Names are appended to the caller's list without clearing it. A null dictionary, such as a
  // field without Lock, covers nothing.
  if (!dict) return;
  vx_string action = dict->GetString("Action");
  vx_objectarray_tmpl<vx_wstring> listed;
  FieldNames(dict, listed);
  // Include copies the listed names without consulting the form, so it works with a null form and
  // may return names of non-terminal nodes. LockFields and UnlockFields expand those through
  // FieldsUnder.
  if (action == "Include") {
    for (int i = 0; i < listed.GetSize(); i++) names.Add(listed[i]);
    return;
  }
  // All and Exclude have to enumerate the form and give nothing without one. An unknown or missing
  // action also covers nothing.
  if ((action != "All" && action != "Exclude") || !form) return;
  int n = form->CountFields();
  for (int i = 0; i < n; i++) {
    pdf_form_field* f = form->GetField((unsigned)i);
    if (!f) continue;
    vx_wstring name = f->GetFullName();
    // With form fields A, B and C and a list holding B, Exclude yields A and C.
    if (action == "Exclude" && Contains(listed, name)) continue;
    names.Add(name);
  }
}

vx_wstring Join(const vx_objectarray_tmpl<vx_wstring>& names) {
  vx_wstring out;
  for (int i = 0; i < names.GetSize(); i++) {
    if (i) out += L",";
    out += names[i];
  }
  return out;
}

// Every terminal field at or below the node of a name, in form order.
void FieldsUnder(pdf_interactive_form* form, const vx_wstring& name,
                 vx_array_tmpl<pdf_form_field*>& out) {
  if (!form || name.IsEmpty()) return;
  int n = form->CountFields(name);
  for (int i = 0; i < n; i++) {
    pdf_form_field* f = form->GetField((unsigned)i, name);
    if (f) out.Add(f);
  }
}

pdf_dictionary* FirstReferenceParams(const pdf_dictionary* value) {
  pdf_array* refs = value ? value->GetArray("Reference") : nullptr;
  pdf_dictionary* ref = refs ? refs->GetDict(0) : nullptr;
  return ref ? ref->GetDict("TransformParams") : nullptr;
}

}  // namespace

// Returns 0 and leaves both outputs untouched when there is no Lock. Otherwise names receives one
// item for each Fields entry, appended to what the list already held.
int pdf_signature_field::GetLock(vx_string& action, vx_objectarray_tmpl<vx_wstring>& names) const {
  pdf_dictionary* lock = m_pDict ? m_pDict->GetDict("Lock") : nullptr;
  if (!lock) return 0;
  action = lock->GetString("Action");
  pdf_array* fields = lock->GetArray("Fields");
  if (fields) {
    for (int i = 0; i < fields->GetCount(); i++) {
      pdf_object* o = fields->GetElementValue(i);
      names.Add(o ? o->GetUnicodeText() : vx_wstring());
    }
  }
  return 1;
}

void pdf_signature_field::SetLock(pdf_document* doc, vx_string action,
                                  const vx_objectarray_tmpl<vx_wstring>& names) {
  if (!m_pDict) return;
  // An empty action is the request to remove the lock; names is ignored then.
  if (action.IsEmpty()) {
    m_pDict->RemoveAt("Lock");
    return;
  }
  pdf_dictionary* lock = m_pDict->GetDict("Lock");
  if (!lock) {
    // A new lock is stored as an indirect object and so needs the document. An existing lock is
    // edited in place, and doc may be null.
    if (!doc) return;
    lock = new pdf_dictionary;
    uint32_t num = doc->AddIndirectObject(lock);
    m_pDict->SetAtReference("Lock", doc, num);
  }
  lock->SetAtName("Type", "SigFieldLock");
  lock->SetAtName("Action", action);
  if (action == "All") {
    // All needs no list, so one left from an earlier Include or Exclude is removed.
    lock->RemoveAt("Fields");
    return;
  }
  // The list is built anew and replaces the old one, so names must be the complete set, not an
  // addition.
  pdf_array* fields = new pdf_array;
  for (int i = 0; i < names.GetSize(); i++) fields->Add(new pdf_string(names[i]));
  lock->SetAt("Fields", fields);
}

void pdf_signature_field::GetLockFields(pdf_interactive_form* form,
                                        vx_objectarray_tmpl<vx_wstring>& names) const {
  // Reads the lock the field asks for. GetSignatureLockedFields reads the coverage recorded in the
  // signature value instead.
  CoveredNames(m_pDict ? m_pDict->GetDict("Lock") : nullptr, form, names);
}

vx_wstring pdf_signature_field::GetLockFields(pdf_interactive_form* form) const {
  vx_objectarray_tmpl<vx_wstring> names;
  GetLockFields(form, names);
  return Join(names);
}

// Sets the read-only flag on covered fields and reports those that already had it. If "A" is
// covered, with A.x read-only and A.y not, A.y gets the flag and A.x goes into prev_readonly. The
// caller has to store that list with SetSignaturePrevReadOnly, or UnlockFields cannot tell the two
// apart.
int pdf_handwriting_field::LockFields(pdf_interactive_form* form,
                                      vx_objectarray_tmpl<vx_wstring>& prev_readonly) {
  if (!m_pDict) return 0;
  vx_objectarray_tmpl<vx_wstring> covered;
  GetLockFields(form, covered);
  // A name above several fields locks each of them, and each is recorded
  // under its own name so that unlocking restores exactly the others.
  for (int i = 0; i < covered.GetSize(); i++) {
    vx_array_tmpl<pdf_form_field*> fields;
    FieldsUnder(form, covered[i], fields);
    for (int j = 0; j < fields.GetSize(); j++) {
      pdf_form_field* f = fields[j];
      if (f->GetFieldFlags() & PDF_FIELDFLAG_READONLY) {
        vx_wstring name = f->GetFullName();
        // prev_readonly may arrive with names in it; a field already listed is not added twice.
        if (!Contains(prev_readonly, name)) prev_readonly.Add(name);
      } else {
        f->SetFieldFlags(f->GetFieldFlags() | PDF_FIELDFLAG_READONLY);
      }
    }
  }
  return 1;
}

void pdf_signature_field::UnlockFields(pdf_interactive_form* form) {
  if (!m_pDict) return;
  vx_objectarray_tmpl<vx_wstring> covered, prev;
  // Coverage is worked out again from the current Lock and form, not remembered from locking, so a
  // Lock changed in between changes which fields are released.
  GetLockFields(form, covered);
  // The result is ignored on purpose of the flow below: with no stored list prev stays empty, and
  // the covered read-only fields are all made writable.
  GetSignaturePrevReadOnly(prev);
  for (int i = 0; i < covered.GetSize(); i++) {
    vx_array_tmpl<pdf_form_field*> fields;
    FieldsUnder(form, covered[i], fields);
    for (int j = 0; j < fields.GetSize(); j++) {
      pdf_form_field* f = fields[j];
      if (Contains(prev, f->GetFullName())) continue;
      // Files written before each field was recorded by its own name list
      // the covered name for its first field.
      if (j == 0 && Contains(prev, covered[i])) continue;
      // Clears the read-only bit alone and leaves fields without it unwritten.
      if (f->GetFieldFlags() & PDF_FIELDFLAG_READONLY)
        f->SetFieldFlags(f->GetFieldFlags() & ~(uint32_t)PDF_FIELDFLAG_READONLY);
    }
  }
}

void pdf_signature_field::SetSignaturePrevReadOnly(const vx_objectarray_tmpl<vx_wstring>& names) {
  // GetValueDict also reaches the dictionary of a handwriting stream. V must exist before this
  // call, otherwise the list is dropped silently.
  pdf_dictionary* value = GetValueDict();
  if (!value) return;
  pdf_array* list = new pdf_array;
  for (int i = 0; i < names.GetSize(); i++) list->Add(new pdf_string(names[i]));
  // Stored even when names is empty, which replaces an older list and lets
  // GetSignaturePrevReadOnly return 1 with no names.
  value->SetAt("PrevReadonly", list);
}

int pdf_signature_field::GetSignaturePrevReadOnly(vx_objectarray_tmpl<vx_wstring>& names) const {
  pdf_dictionary* value = GetValueDict();
  pdf_array* list = value ? value->GetArray("PrevReadonly") : nullptr;
  if (!list) return 0;
  for (int i = 0; i < list->GetCount(); i++) {
    pdf_object* o = list->GetElementValue(i);
    names.Add(o ? o->GetUnicodeText() : vx_wstring());
  }
  return 1;
}

void pdf_signature_field::GetSignatureLockedFields(pdf_interactive_form* form,
                                                   vx_objectarray_tmpl<vx_wstring>& names) const {
  // Applies the same All, Include and Exclude rules as Lock, but to the transform parameters
  // inside the signature value.
  CoveredNames(FirstReferenceParams(GetSignatureDict()), form, names);
}

vx_wstring pdf_signature_field::GetSignatureLockedFields(pdf_interactive_form* form) const {
  vx_objectarray_tmpl<vx_wstring> names;
  GetSignatureLockedFields(form, names);
  return Join(names);
}

int pdf_signature_field::IsSignatureCertify() const {
  pdf_dictionary* value = GetSignatureDict();
  pdf_array* refs = value ? value->GetArray("Reference") : nullptr;
  if (!refs) return 0;
  for (int i = 0; i < refs->GetCount(); i++) {
    pdf_dictionary* ref = refs->GetDict(i);
    // The method name alone decides; P is not consulted, and the entry may stand anywhere in the
    // array.
    if (ref && ref->GetString("TransformMethod") == "DocMDP") return 1;
  }
  return 0;
}

// Goes through the Reference entries and answers 1 as soon as one of them locks the name; entries
// that do not are passed over, so their order does not affect the result.
int pdf_signature_field::IsSignatureLocked(const vx_wstring& name) const {
  pdf_dictionary* value = GetSignatureDict();
  pdf_array* refs = value ? value->GetArray("Reference") : nullptr;
  if (!refs) return 0;
  for (int i = 0; i < refs->GetCount(); i++) {
    pdf_dictionary* ref = refs->GetDict(i);
    pdf_dictionary* params = ref ? ref->GetDict("TransformParams") : nullptr;
    if (!params || ref->GetString("TransformMethod").IsEmpty()) continue;
    // P = 1 permits no changes, so it locks every name whatever the method. A missing P counts as
    // 2 and falls through to the next tests.
    if (params->GetInteger("P", 2) == 1) return 1;
    // DocMDP restricts the document as a whole and carries no field list, so there is no action to
    // evaluate.
    if (ref->GetString("TransformMethod") == "DocMDP") continue;
    vx_string action = params->GetString("Action");
    vx_objectarray_tmpl<vx_wstring> listed;
    FieldNames(params, listed);
    if (action == "All") return 1;
    // With A and B listed, Include locks A but not C, and Exclude locks C but not A.
    if (action == "Include" && Contains(listed, name)) return 1;
    if (action == "Exclude" && !Contains(listed, name)) return 1;
  }
  return 0;
}

int pdf_signature_field::GetSignatureAccessPermissions() const {
  pdf_dictionary* value = GetSignatureDict();
  // PDF_SIGPERM_NONE means there is no signature value at all, as opposed to PDF_SIGPERM_NOCERTIFY
  // for a value that sets no restriction.
  return value ? PDF_GetAccessPermissions(value) : PDF_SIGPERM_NONE;
}

int PDF_GetAccessPermissions(const pdf_dictionary* value) {
  pdf_array* refs = value ? value->GetArray("Reference") : nullptr;
  if (!refs || refs->GetCount() == 0) return PDF_SIGPERM_NOCERTIFY;
  // Starts at the loosest level, and the strictest entry wins: P values of 3 and 1 leave least at
  // 1, which gives PDF_SIGPERM_NOCHANGE.
  int least = 3;
  for (int i = 0; i < refs->GetCount(); i++) {
    // Entries held by reference count like direct ones.
    pdf_dictionary* ref = refs->GetDict(i);
    if (!ref) continue;
    int c = 3;
    if (ref->GetString("TransformMethod") == "DocMDP") {
      pdf_dictionary* params = ref->GetDict("TransformParams");
      // DocMDP without parameters, or without P in them, has the default level 2 and so yields
      // PDF_SIGPERM_FILLSIGN.
      c = params ? params->GetInteger("P", 2) : 2;
    }
    if (c < least) least = c;
  }
  if (least >= 3) return PDF_SIGPERM_NOCERTIFY;
  // Anything below 2 ends up as no changes allowed, so an out-of-range P of 0 is treated like 1.
  return least == 2 ? PDF_SIGPERM_FILLSIGN : PDF_SIGPERM_NOCHANGE;
}

int PDF_GetCertifyInformation(pdf_document* doc, vx_wstring& name, vx_wstring& rzbh,
                              vx_string& time, unsigned int& permissions) {
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* perms = root ? root->GetDict("Perms") : nullptr;
  pdf_dictionary* docmdp = perms ? perms->GetDict("DocMDP") : nullptr;
  // Starts from the catalog's Perms entry rather than from a field. Without DocMDP there, as after
  // RemoveValue on the certifying signature, it returns 0 and the outputs keep their old contents.
  if (!docmdp) return 0;
  name = docmdp->GetUnicodeText("Name");
  // This one comes from the document metadata, not from the signature, and is empty when the entry
  // cannot be read.
  rzbh = pdf_signature_field::GetRZBH(doc);
  time = docmdp->GetString("M");
  permissions = (unsigned int)PDF_GetAccessPermissions(docmdp);
  return 1;
}
