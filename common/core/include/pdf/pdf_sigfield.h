// Light accessors over the dictionary of one signature or handwriting field
// (merged with its widget): its widget entries, its signature value "V"
// with the value's private "Tabrix" entries, review marks, the field lock
// "Lock" and the locks and permissions derived from signature references.
// The wrappers own nothing; every operation gives its empty result on a
// null dictionary.
#ifndef PDF_SIGFIELD_H
#define PDF_SIGFIELD_H

#include "pdf/pdf_datetime.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_document;
class pdf_form_field;
class pdf_interactive_form;

// Access-permission masks of signature values (user-permission bits).
#define PDF_SIGPERM_NONE (-1)          // no signature value
#define PDF_SIGPERM_NOCERTIFY (-1033)  // not certified, or P 3 and more
#define PDF_SIGPERM_FILLSIGN (-1065)   // certified with P 2
#define PDF_SIGPERM_NOCHANGE (-1321)   // certified with P 1 or less

class pdf_signature_field {
 public:
  explicit pdf_signature_field(pdf_dictionary* dict) : m_pDict(dict) {}

  pdf_dictionary* GetDict() const { return m_pDict; }

  // ---- field and widget entries
  vx_wstring GetName() const;
  // TU, inherited; written on the own dictionary only when it differs.
  vx_wstring GetAltName() const;
  void SetAltName(const vx_wstring& name);
  // False when F has the no-view, invisible or hidden bit.
  VX_BOOL IsVisible() const;
  // Non-zero clears the hidden bit, zero sets it; other bits stay.
  void SetVisible(int visible);
  pdf_rect GetRect() const;
  void SetRect(const pdf_rect& rect);
  // The index of the page P refers to; -1 without P.
  int GetPageIndex(pdf_document* doc) const;

  // ---- review marks ("REVIEW" of the field's private dictionary)
  VX_BOOL IsDirectiveReview() const;
  VX_BOOL IsArbitraryReview() const;
  VX_BOOL IsReview() const { return IsDirectiveReview() || IsArbitraryReview(); }
  pdf_form_field* GetDirectiveReview(pdf_interactive_form* form) const;
  vx_wstring GetDirectiveReviewField(pdf_interactive_form* form) const;
  pdf_array* GetArbitraryReview(pdf_interactive_form* form) const;
  // The non-empty Name texts of the array's dictionaries joined by ";".
  vx_wstring GetArbitraryReviewFields(pdf_interactive_form* form) const;

  // ---- signature value
  pdf_dictionary* GetSignatureDict() const;
  pdf_array* GetSignatureByteRange() const;
  // Contents as upper-case hexadecimal, two digits a byte.
  vx_string GetSignatureContent() const;
  vx_wstring GetSignatureSigner() const;
  vx_wstring GetSignatureReason() const;
  // M of the value: a signature dictionary, or a handwriting value stream's
  // dictionary.
  pdf_datetime GetSignatureSignedTime() const;
  vx_string GetSignatureSignedSystemTime() const;
  void SetSignatureSignedTime(const vx_string& time);
  vx_wstring GetSignatureLocation() const;
  vx_wstring GetSignatureContactInfo() const;
  vx_wstring GetSignatureUserID() const;
  vx_wstring GetSignatureUserName() const;
  void SetSignatureUserID(const vx_wstring& id);
  void SetSignatureUserName(const vx_wstring& name);
  vx_string GetSignatureSerialNumber() const;
  vx_wstring GetSignatureOldVal() const;
  vx_wstring GetSignatureReviewVal() const;
  VX_BOOL GetSignatureOldHW() const;
  // V has a ByteRange array and non-empty Contents.
  VX_BOOL IsSigned() const;

  VX_BOOL IsFakeField() const;
  void SetFakeField(int fake);
  // The document's RZBH metadata text (Info, else XMP).
  static vx_wstring GetRZBH(pdf_document* doc);
  // Removes V, and the catalog's Perms DocMDP when it is this value (Perms
  // too when left empty); an indirect value is released from the table.
  void RemoveValue(pdf_document* doc, pdf_interactive_form* form);

  // ---- field lock ("Lock", type SigFieldLock)
  // 1 when there is a Lock dictionary; appends its Fields texts.
  int GetLock(vx_string& action, vx_objectarray_tmpl<vx_wstring>& names) const;
  // An empty action removes Lock; "All" drops Fields.
  void SetLock(pdf_document* doc, vx_string action, const vx_objectarray_tmpl<vx_wstring>& names);
  // Names the lock covers: every field of the form ("All"), the listed
  // names ("Include"), every field but the listed ones ("Exclude").
  void GetLockFields(pdf_interactive_form* form, vx_objectarray_tmpl<vx_wstring>& names) const;
  vx_wstring GetLockFields(pdf_interactive_form* form) const;
  // Clears the read-only bit of every field at or below a covered name,
  // except the fields named in the value's PrevReadonly.
  void UnlockFields(pdf_interactive_form* form);
  void SetSignaturePrevReadOnly(const vx_objectarray_tmpl<vx_wstring>& names);
  int GetSignaturePrevReadOnly(vx_objectarray_tmpl<vx_wstring>& names) const;

  // ---- locks and permissions of the signature references
  void GetSignatureLockedFields(pdf_interactive_form* form,
                                vx_objectarray_tmpl<vx_wstring>& names) const;
  vx_wstring GetSignatureLockedFields(pdf_interactive_form* form) const;
  int IsSignatureCertify() const;
  int IsSignatureLocked(const vx_wstring& name) const;
  int GetSignatureAccessPermissions() const;

 protected:
  // V as a dictionary (a stream's dictionary for a stream), or null.
  pdf_dictionary* GetValueDict() const;

  pdf_dictionary* m_pDict;
};

class pdf_handwriting_field : public pdf_signature_field {
 public:
  explicit pdf_handwriting_field(pdf_dictionary* dict) : pdf_signature_field(dict) {}
  // Makes every field at or below a covered name read-only, appending the
  // full names of those that already were; 0 without a dictionary.
  int LockFields(pdf_interactive_form* form, vx_objectarray_tmpl<vx_wstring>& prev_readonly);
};

// A signature field: Subtype Widget and FT Sig (Type, when present, Annot).
VX_BOOL PDF_IsSignField(const pdf_dictionary* dict);
// Type Sig.
VX_BOOL PDF_IsSignature(const pdf_dictionary* dict);
// The access-permission mask of a signature value: the smallest DocMDP P of
// its Reference entries (references followed) decides.
int PDF_GetAccessPermissions(const pdf_dictionary* value);
// 1 when the catalog's Perms has DocMDP: the certifier's Name, the RZBH
// text, M and the mask; 0 with the outputs untouched.
int PDF_GetCertifyInformation(pdf_document* doc, vx_wstring& name, vx_wstring& rzbh,
                              vx_string& time, unsigned int& permissions);

#endif  // PDF_SIGFIELD_H
