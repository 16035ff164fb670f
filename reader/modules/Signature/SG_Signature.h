// The signature fields of one open document (CSG_Signatures) and one
// signature field as the signature module sees it (CSG_SignatureField):
// where it lies, its value, its face, the appearance it is signed with, the
// fields it locks and how clearing it gives all of that back.
#ifndef SG_SIGNATURE_H
#define SG_SIGNATURE_H

#include <QPixmap>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "Signature/rf_signaturepreview.h"
#include "framework/form/rf_signatures.h"
#include "framework/security/rf_signature_value.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Annot;
class CRF_Document;
class CRF_Page;
class CRF_PageView;
class CRF_Widget;
class CSG_Module;
class CSG_Signatures;
class pdf_dictionary;
class pdf_form_control;
class pdf_form_field;
class pdf_interactive_form;
class pdf_stream;

class CSG_SignatureField : public CSG_SignatureValueField {
 public:
  // A new placeholder: a direct merged widget and field dictionary (Type
  // Annot, Subtype Widget, FT Sig, MK, F 4, Tabrix FakeField true).
  explicit CSG_SignatureField(CSG_Signatures* signatures);
  // The field over an existing control of the form.
  CSG_SignatureField(const pdf_form_control* control, CSG_Signatures* signatures);
  ~CSG_SignatureField() override;
  CSG_SignatureField(const CSG_SignatureField&) = delete;
  CSG_SignatureField& operator=(const CSG_SignatureField&) = delete;

  // ---- what the value asks of its field
  pdf_dictionary* GetValueFieldDict() const override;
  pdf_document* GetValueDocument() const override;
  void OnValueStateChanged() override;

  // ---- state
  pdf_dictionary* GetWidgetDict() const { return m_pWidgetDict; }
  CSG_Signatures* GetSignatures() const { return m_pSignatures; }
  void SetSignatures(CSG_Signatures* signatures) { m_pSignatures = signatures; }
  void SetFakeField(int fake);
  int IsFakeField() const;
  CSG_SignatureV* GetSignature();
  CSG_SignatureV* GetSignatureIfAny() const { return m_pSignature; }
  int IsSimpleField() const;
  int IsSigned() const { return !IsSimpleField(); }
  int IsCertified() const;
  int IsSigning() const;
  int IsMemorized() const;
  void SetFaceStyle(const RF_SignatureStyle* style);
  RF_SignatureStyle* GetFaceStyle() const { return m_pFaceStyle; }
  void SetPosition(const pdf_rect& rect);
  vx_wstring GetTitle();
  static int CanClearSignature(CSG_SignatureField* field);

  // ---- where it lies
  int GetAssociatedPageIndex() const;
  CRF_Page* GetAssociatedPage() const;
  CRF_Annot* GetDescWidget() const;
  pdf_form_control* GetFormControl() const;
  pdf_form_field* GetFormField() const;
  static pdf_form_control* GetFormControl(CRF_Annot* annot);
  static pdf_form_field* GetFormField(CRF_Annot* annot);
  static CSG_SignatureField* GetSignatureF(CRF_Annot* annot, CSG_Module* module);
  static int IsSignature(CRF_Annot* annot);
  static int IsValid(pdf_dictionary* dict) { return dict != nullptr; }

  // ---- work
  void GotoHere();
  // A preview over the widget's rectangle with the face style; the caller
  // deletes it. Null without a face, page or widget.
  CRF_SignaturePreview* CreateAPPreview(CRF_PageView* view, CRF_Document* doc, CSG_Module* module);
  // The signed face as the widget's normal appearance; 0 when the field is
  // not placed, has no face or the preview cannot be made (nothing changed).
  int GenerateAppearance(CSG_Module* module, pdf_stream** sealMaskStream,
                         pdf_stream** reasonStream);
  // Removes the value, its appearance and locks; the permissions become what
  // the remaining signatures leave of the document's own. 0 for a field
  // without a value or not placed.
  int ClearValue(int redraw);
  int ClearFakeValue();
  QPixmap GetStatesIcon();

  // ---- locks
  int LockFields(vx_objectarray_tmpl<vx_wstring>& prevReadOnly);
  void _LockSpecialFields(pdf_dictionary* lock, vx_objectarray_tmpl<vx_wstring>& prevReadOnly);
  void _ExecuteScript(const vx_wstring& script);
  int LockAllFields(vx_objectarray_tmpl<vx_wstring>& prevReadOnly);
  void SetPrevReadOnlyFields(vx_objectarray_tmpl<vx_wstring>& names);
  int GetPrevReadOnlyFields(vx_objectarray_tmpl<vx_wstring>& names);
  int IsFieldLocked(const vx_wstring& name);
  vx_wstring GetLockedFields();
  int UnlockFields();

 private:
  CRF_Document* GetDocument() const;
  pdf_interactive_form* GetPDFForm() const;
  // Makes the field read-only (or notes it was) and lists it when no other
  // signature locks it yet.
  void LockOne(pdf_form_field* field, vx_objectarray_tmpl<vx_wstring>& prevReadOnly,
               std::vector<vx_wstring>& locked);
  void WriteFieldMDP(const std::vector<vx_wstring>& locked);

  // What the value's references lock, decoded once; rebuilt when the value,
  // its Reference array or a Fields array changes size or place.
  struct lock_entry {
    int locksAll = 0;  // DocMDP or FieldMDP with P 1, or Action All
    int include = 0;   // 1 Include, -1 Exclude, 0 locks nothing by name
    pdf_array* fields = nullptr;
    int fieldCount = 0;
    std::unordered_set<std::wstring> names;
  };
  const std::vector<lock_entry>& LockEntries(pdf_dictionary* value);
  pdf_dictionary* LockValue() const;
  pdf_dictionary* m_pLockValue = nullptr;
  pdf_array* m_pLockRefs = nullptr;
  int m_nLockRefs = -1;
  std::vector<lock_entry> m_LockEntries;

  pdf_dictionary* m_pWidgetDict = nullptr;
  RF_SignatureStyle* m_pFaceStyle = nullptr;
  CSG_SignatureV* m_pSignature = nullptr;
  CSG_Signatures* m_pSignatures = nullptr;
  vx_wstring m_FieldName;
};

// What the form layer sees of a collection (RF_SetSignatureCollectionProvider).
class CSG_SignatureFormView : public IRF_SignatureCollection {
 public:
  explicit CSG_SignatureFormView(CSG_Signatures* owner) : m_pOwner(owner) {}
  int CountSignedSignatures() override;
  pdf_form_field* GetSignedSignatureField(int index) override;
  bool IsFieldLocked(int index, const vx_wstring& fullName) override;
  // Valid only with a last result of 0 or 5.
  bool IsSignatureValid(int index) override;

 private:
  CSG_Signatures* m_pOwner;
};

class CSG_Signatures {
 public:
  explicit CSG_Signatures(CRF_Document* doc);
  ~CSG_Signatures();
  CSG_Signatures(const CSG_Signatures&) = delete;
  CSG_Signatures& operator=(const CSG_Signatures&) = delete;

  static CSG_Signatures* GetSignatures(CRF_Document* doc, CSG_Module* module);
  static CSG_Signatures* GetSignatures(CRF_Page* page, CSG_Module* module);
  static CSG_Signatures* GetSignatures(CRF_Annot* annot, CSG_Module* module);
  static CSG_Signatures* GetCurrentSignatures(CSG_Module* module);

  CRF_Document* GetDocument() const { return m_pOwnerDoc; }
  int LoadAll(CSG_Module* module = nullptr, int unused = 0);
  CSG_SignatureField* AddSignatureField(const pdf_form_control* control);
  CRF_Widget* AddSignatureField(CSG_SignatureField* field, CRF_Page* page, int rename);
  CSG_SignatureField* AddSignatureField(pdf_dictionary* widgetDict, CRF_Page* page,
                                        pdf_dictionary* fieldDict, int rename);
  // Null, with nothing made, when the widget cannot be placed.
  CRF_Widget* CreateWidget(pdf_dictionary* widgetDict, CRF_Page* page, pdf_dictionary* fieldDict,
                           int rename);
  CSG_SignatureField* Delete(CSG_SignatureField* field);
  CSG_SignatureField* Remove(CRF_Annot* widget);
  void DestroyWidget(CRF_Widget* widget);
  CSG_SignatureField* CloneSignature(CRF_Widget* source, const pdf_rect& rect, vx_wstring& name);
  CSG_SignatureField* GetSignature(CRF_Annot* annot) const;
  CSG_SignatureField* GetSignature(pdf_dictionary* widgetDict) const;
  CSG_SignatureField* FindSignedSignatureField(unsigned objNum) const;
  int Count() const { return static_cast<int>(m_WidgetToSigMap.size()); }
  int CountSignedSignatures() const { return static_cast<int>(m_SignedSignatureFields.size()); }
  int CountSignatureFields() const { return static_cast<int>(m_SignatureFields.size()); }
  CSG_SignatureField* GetSignedSignatureField(int index) const;
  CSG_SignatureField* GetSignatureField(int index) const;
  // Every field, by ascending widget object number (direct ones last).
  std::vector<CSG_SignatureField*> GetAllSignatures() const;
  void Update(CSG_SignatureField* field);
  void ReclassifySignatureField(CSG_SignatureField* field);
  // The document's own permissions (as it opened, before any signature
  // took from them) less what the signed signatures take.
  unsigned int GetAccessPermissions() const;
  unsigned int GetBasePermissions() const { return m_dwBasePermissions; }
  // Verifies the signed fields, by ascending object number; stops when the
  // document closes meanwhile; a call inside a running pass does nothing.
  int VerifyAll(CSG_Module* module);
  void ClearVerifyResults();
  int HasUncheckedSignature() const;
  int IsAllVerified(int& problem) const;
  vx_wstring GenerateCtrlTitle(const wchar_t* base);
  pdf_interactive_form* GetPDFInterForm();
  IRF_SignatureCollection* GetFormView() { return &m_FormView; }

  // The verify step of a later layer; null verifies nothing.
  typedef void (*SG_Verifier)(CSG_SignatureField* field, CSG_Module* module);
  static void SetVerifier(SG_Verifier verifier);

 private:
  void AppendToList(CSG_SignatureField* field);
  void RemoveFromLists(CSG_SignatureField* field);
  // The page whose Annots lists the widget, for a widget without P.
  int FindPageOfWidget(pdf_dictionary* widget, std::map<uint32_t, int>& index);

  CRF_Document* m_pOwnerDoc;
  std::map<pdf_dictionary*, CSG_SignatureField*> m_WidgetToSigMap;
  int m_bUpdateEnabled = 1;
  std::vector<CSG_SignatureField*> m_SignedSignatureFields;
  std::vector<CSG_SignatureField*> m_SignatureFields;
  unsigned int m_dwBasePermissions;
  int m_bVerifying = 0;
  CSG_SignatureFormView m_FormView;
};

// The status icon of a number 0-8.
QPixmap SG_GetDefaultIcon(int type);

#endif  // SG_SIGNATURE_H
