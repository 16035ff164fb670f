// Signature field accessors: widget entries, the signature value and its
// private entries, review marks.
#include "pdf/pdf_sigfield.h"

#include <stdio.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "pdf/pdf_text.h"

namespace {

// Encodes wide text into the byte form kept in string entries. SetAltName and SetValuePrivate both
// write through it, and the getters decode with GetUnicodeText.
vx_string Encode(const vx_wstring& text) { return PDF_EncodeText(text.c_str(), text.GetLength()); }

// A null dictionary reads as empty text, so the getters below can pass the result of a failed
// lookup straight in.
vx_wstring Text(const pdf_dictionary* dict, const char* key) {
  return dict ? dict->GetUnicodeText(key) : vx_wstring();
}

// The same private key is used on two levels: in the field dictionary it holds REVIEW and
// FakeField, in the signature value it holds UserID, SerialNumber and the like. The argument
// decides which one is read.
pdf_dictionary* Private(const pdf_dictionary* dict) {
  return dict ? dict->GetDict("Tabrix") : nullptr;
}

}  // namespace

// Takes whatever dictionary V can give, including that of a stream. GetSignatureDict is the
// stricter lookup and accepts a plain dictionary only, so the two differ for handwriting values.
pdf_dictionary* pdf_signature_field::GetValueDict() const {
  pdf_object* v = m_pDict ? m_pDict->GetElementValue("V") : nullptr;
  return v ? v->GetDict() : nullptr;
}

vx_wstring pdf_signature_field::GetName() const {
  return m_pDict ? PDF_GetFullName(m_pDict) : vx_wstring();
}

vx_wstring pdf_signature_field::GetAltName() const {
  pdf_object* tu = m_pDict ? PDF_GetFieldAttr(m_pDict, "TU") : nullptr;
  return tu ? tu->GetUnicodeText() : vx_wstring();
}

void pdf_signature_field::SetAltName(const vx_wstring& name) {
  // Equal text is not written again. This also means that an empty name on a field without TU adds
  // no entry.
  if (!m_pDict || GetAltName() == name) return;
  m_pDict->SetAtString("TU", Encode(name));
}

VX_BOOL pdf_signature_field::IsVisible() const {
  if (!m_pDict) return FALSE;
  int f = m_pDict->GetInteger("F");
  // Annotation flag bits: 0x1 is invisible, 0x2 hidden, 0x20 no-view. One of them is enough to
  // fail the test; F = 4 (print) counts as visible, F = 6 does not.
  return (f & (0x20 | 0x1 | 0x2)) == 0;
}

void pdf_signature_field::SetVisible(int visible) {
  if (!m_pDict) return;
  int f = m_pDict->GetInteger("F");
  // Only the hidden bit changes and the other flags stay: F = 4 becomes 6 when hiding and 4 again
  // when showing.
  f = visible ? (f & ~0x2) : (f | 0x2);
  m_pDict->SetAtInteger("F", f);
}

pdf_rect pdf_signature_field::GetRect() const {
  if (!m_pDict) return pdf_rect();
  pdf_rect r = m_pDict->GetRect("Rect");
  // A PDF rectangle may name either pair of opposite corners, so they are put in order before
  // callers measure with it.
  r.Normalize();
  return r;
}

void pdf_signature_field::SetRect(const pdf_rect& rect) {
  if (m_pDict) m_pDict->SetAtRect("Rect", rect);
}

int pdf_signature_field::GetPageIndex(pdf_document* doc) const {
  if (!m_pDict || !doc) return -1;
  // GetElement keeps the reference itself, whose object number identifies the page. A P entry that
  // is missing or direct gives -1.
  pdf_object* p = m_pDict->GetElement("P");
  if (!p || p->GetType() != PDFOBJ_REFERENCE) return -1;
  return doc->GetPageIndex(((pdf_reference*)p)->GetRefObjNum());
}

// ---- review marks

VX_BOOL pdf_signature_field::IsDirectiveReview() const {
  // REVIEW comes in two shapes: a dictionary names one field (directive), an array lists several
  // (arbitrary). The type check makes the two tests mutually exclusive.
  pdf_dictionary* priv = Private(m_pDict);
  pdf_object* r = priv ? priv->GetElementValue("REVIEW") : nullptr;
  return r && r->GetType() == PDFOBJ_DICTIONARY;
}

VX_BOOL pdf_signature_field::IsArbitraryReview() const {
  pdf_dictionary* priv = Private(m_pDict);
  pdf_object* r = priv ? priv->GetElementValue("REVIEW") : nullptr;
  return r && r->GetType() == PDFOBJ_ARRAY;
}

pdf_form_field* pdf_signature_field::GetDirectiveReview(pdf_interactive_form* form) const {
  if (!form || !IsDirectiveReview()) return nullptr;
  // Private cannot return null here, because IsDirectiveReview has just found REVIEW inside it.
  vx_wstring name = PDF_GetFullName(Private(m_pDict)->GetDict("REVIEW"));
  if (name.IsEmpty()) return nullptr;
  int n = form->CountFields(name);
  for (int i = 0; i < n; i++) {
    pdf_form_field* f = form->GetField((unsigned)i, name);
    // The lookup by name also yields fields below that node, so only an exact full name is
    // accepted: for "A", a field "A.x" is passed over.
    if (f && f->GetFullName() == name) return f;
  }
  return nullptr;
}

vx_wstring pdf_signature_field::GetDirectiveReviewField(pdf_interactive_form* form) const {
  pdf_form_field* f = GetDirectiveReview(form);
  return f ? f->GetFullName() : vx_wstring();
}

pdf_array* pdf_signature_field::GetArbitraryReview(pdf_interactive_form*) const {
  pdf_dictionary* priv = Private(m_pDict);
  // priv is used only after IsArbitraryReview has found REVIEW through the same dictionary, which
  // rules out null.
  return IsArbitraryReview() ? priv->GetArray("REVIEW") : nullptr;
}

vx_wstring pdf_signature_field::GetArbitraryReviewFields(pdf_interactive_form* form) const {
  pdf_array* list = GetArbitraryReview(form);
  vx_wstring out;
  if (!list) return out;
  for (int i = 0; i < list->GetCount(); i++) {
    vx_wstring name = Text(list->GetDict(i), "Name");
    if (name.IsEmpty()) continue;
    // The separator depends on the text gathered so far, not on the index, so skipped entries
    // leave no gap: "A", "", "B" gives "A;B".
    if (!out.IsEmpty()) out += L";";
    out += name;
  }
  return out;
}

// ---- signature value

pdf_dictionary* pdf_signature_field::GetSignatureDict() const {
  // A stream in V yields null here, so the getters built on this method treat a handwriting value
  // as having no signature.
  pdf_object* v = m_pDict ? m_pDict->GetElementValue("V") : nullptr;
  return v && v->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)v : nullptr;
}

pdf_array* pdf_signature_field::GetSignatureByteRange() const {
  pdf_dictionary* v = GetSignatureDict();
  return v ? v->GetArray("ByteRange") : nullptr;
}

vx_string pdf_signature_field::GetSignatureContent() const {
  pdf_dictionary* v = GetSignatureDict();
  vx_string bytes = v ? v->GetString("Contents") : vx_string();
  vx_string out;
  char hex[3];
  for (int i = 0; i < bytes.GetLength(); i++) {
    // The cast to unsigned char stops a byte such as 0x9C from being sign-extended where char is
    // signed; it would then print as FFFFFF9C and be cut to "FF". The buffer holds two digits and
    // the terminator.
    snprintf(hex, sizeof hex, "%02X", (unsigned)(unsigned char)bytes[i]);
    out += hex;
  }
  return out;
}

vx_wstring pdf_signature_field::GetSignatureSigner() const {
  return Text(GetSignatureDict(), "Name");
}
vx_wstring pdf_signature_field::GetSignatureReason() const {
  return Text(GetSignatureDict(), "Reason");
}

pdf_datetime pdf_signature_field::GetSignatureSignedTime() const {
  pdf_datetime t;
  t.ResetDateTime();
  // Read where SetSignatureSignedTime writes: a handwriting value is a
  // stream whose dictionary holds M.
  pdf_dictionary* v = GetValueDict();
  if (v) t.FromPDFDatetimeString(v->GetString("M"));
  return t;
}

vx_string pdf_signature_field::GetSignatureSignedSystemTime() const {
  pdf_dictionary* v = GetValueDict();
  // Without this test a field with no signing time would return the reset date as text instead of
  // an empty string.
  if (!v || v->GetString("M").IsEmpty()) return vx_string();
  return GetSignatureSignedTime().ToSystemDateTimeString();
}

vx_wstring pdf_signature_field::GetSignatureLocation() const {
  return Text(GetSignatureDict(), "Location");
}
vx_wstring pdf_signature_field::GetSignatureContactInfo() const {
  return Text(GetSignatureDict(), "ContactInfo");
}
vx_wstring pdf_signature_field::GetSignatureUserID() const {
  return Text(Private(GetSignatureDict()), "UserID");
}
vx_wstring pdf_signature_field::GetSignatureUserName() const {
  return Text(Private(GetSignatureDict()), "UserName");
}

namespace {

void SetValuePrivate(pdf_dictionary* value, const char* key, const vx_wstring& text) {
  // A field without a plain dictionary value has nowhere to store the entry, so the setters do
  // nothing until V exists.
  if (!value) return;
  pdf_dictionary* priv = value->GetDict("Tabrix");
  // The private dictionary is created on the first write and attached to the value; later writes
  // reuse it and keep its other entries.
  if (!priv) {
    priv = new pdf_dictionary;
    value->SetAt("Tabrix", priv);
  }
  priv->SetAtString(key, Encode(text));
}

}  // namespace

void pdf_signature_field::SetSignatureUserID(const vx_wstring& id) {
  SetValuePrivate(GetSignatureDict(), "UserID", id);
}
void pdf_signature_field::SetSignatureUserName(const vx_wstring& name) {
  SetValuePrivate(GetSignatureDict(), "UserName", name);
}
vx_string pdf_signature_field::GetSignatureSerialNumber() const {
  pdf_dictionary* priv = Private(GetSignatureDict());
  return priv ? priv->GetString("SerialNumber") : vx_string();
}
vx_wstring pdf_signature_field::GetSignatureOldVal() const {
  return Text(Private(GetSignatureDict()), "OldVal");
}
vx_wstring pdf_signature_field::GetSignatureReviewVal() const {
  return Text(Private(GetSignatureDict()), "ReviewVal");
}
VX_BOOL pdf_signature_field::GetSignatureOldHW() const {
  pdf_dictionary* priv = Private(GetSignatureDict());
  return priv ? priv->GetBoolean("OldHW") : FALSE;
}

VX_BOOL pdf_signature_field::IsSigned() const {
  pdf_dictionary* v = GetSignatureDict();
  // Both parts are required: ByteRange says which bytes are covered, Contents carries the
  // signature. A value with only one of them counts as unsigned.
  return v && v->GetArray("ByteRange") && !v->GetString("Contents").IsEmpty();
}

VX_BOOL pdf_signature_field::IsFakeField() const {
  pdf_dictionary* priv = Private(m_pDict);
  return priv ? priv->GetBoolean("FakeField") : FALSE;
}

void pdf_signature_field::SetFakeField(int fake) {
  if (!m_pDict) return;
  pdf_dictionary* priv = Private(m_pDict);
  if (fake) {
    if (!priv) {
      priv = new pdf_dictionary;
      m_pDict->SetAt("Tabrix", priv);
    }
    priv->SetAtBoolean("FakeField", TRUE);
  } else if (priv) {
    // Clearing removes the key rather than storing FALSE, which IsFakeField reads the same way.
    // The private dictionary stays, since it may also hold REVIEW.
    priv->RemoveAt("FakeField");
  }
}

vx_wstring pdf_signature_field::GetRZBH(pdf_document* doc) {
  vx_wstring text;
  if (!doc) return text;
  pdf_metadata meta;
  meta.LoadDoc(doc);
  // A negative result means the lookup failed; the text is emptied so that callers get either the
  // entry or nothing.
  if (meta.GetString("RZBH", text) < 0) text.Empty();
  return text;
}

// Detaches the value from the catalog first, then from the field, and releases the object last.
// UnlockFields reads PrevReadonly from the value, so it has to run before this call.
void pdf_signature_field::RemoveValue(pdf_document* doc, pdf_interactive_form*) {
  pdf_dictionary* value = GetSignatureDict();
  if (!value) return;
  // Read while value is still attached, because the pointer may not outlive the removal of V. Zero
  // means a direct object with nothing to release separately.
  uint32_t objnum = value->GetObjNum();
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* perms = root ? root->GetDict("Perms") : nullptr;
  // Comparing pointers removes the certification entry only when it leads to this very value;
  // another signature's DocMDP stays.
  if (perms && perms->GetDict("DocMDP") == value) {
    perms->RemoveAt("DocMDP");
    if (perms->GetCount() == 0) root->RemoveAt("Perms");
  }
  m_pDict->RemoveAt("V");
  if (objnum && doc) doc->ReleaseIndirectObject(objnum);
}

// ---- free tests

VX_BOOL PDF_IsSignField(const pdf_dictionary* dict) {
  if (!dict) return FALSE;
  // Type is optional for annotations; when present it must say Annot.
  if (dict->GetElement("Type") && dict->GetString("Type") != "Annot") return FALSE;
  return dict->GetString("Subtype") == "Widget" && dict->GetString("FT") == "Sig";
}

VX_BOOL PDF_IsSignature(const pdf_dictionary* dict) {
  return dict && dict->GetString("Type") == "Sig";
}

void pdf_signature_field::SetSignatureSignedTime(const vx_string& time) {
  // The string is stored as given and must already be a PDF date, since GetSignatureSignedTime
  // parses it back. Without a value nothing is written.
  if (pdf_dictionary* value = GetValueDict()) value->SetAtString("M", time);
}
