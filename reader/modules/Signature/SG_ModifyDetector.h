// Modification detection: what changed in a file after a signature closed
// its revision, listed by category and judged against the certification
// level (DocMDP) and the fields the signature locks (FieldMDP).
#ifndef SG_MODIFYDETECTOR_H
#define SG_MODIFYDETECTOR_H

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vx/vx_string.h"

class CRF_Document;
class CRF_ModifyRecords;
class CSG_AppearanceCheck;
class CSG_PDFVersion;
class CSG_PDFVersionMgr;
class CSG_SignatureField;
class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_object;
class pdf_parser;
class pdf_stream;

// One recorded change.
struct _SG_ModifiedState {
  vx_wstring name;
  int page_index = -1;
  vx_string type;
  vx_wstring old_val;
  vx_wstring new_val;
  vx_wstring user_id;
  vx_wstring user_name;
  vx_wstring signer;
  vx_string sign_date;
  vx_wstring reason;
  vx_wstring lock_fields;
  // Why the change is not what its category alone says (an appearance
  // that does not show the value, a signing); empty for most.
  vx_string note;
};

// Results of a check.
enum {
  SG_CHECK_UNCHANGED = 0,
  SG_CHECK_CANNOT = 1,
  SG_CHECK_NOT_PERMITTED = 2,
  SG_CHECK_PERMITTED = 3,
};

class CSG_ModifyDetector {
 public:
  typedef std::map<std::wstring, _SG_ModifiedState> state_map;

  CSG_ModifyDetector() {}
  ~CSG_ModifyDetector() { ResetCheckStatus(); }
  CSG_ModifyDetector(const CSG_ModifyDetector&) = delete;
  CSG_ModifyDetector& operator=(const CSG_ModifyDetector&) = delete;

  // The revision signed by this field against the document as it is now.
  int CheckVersion(CRF_Document* doc, CSG_SignatureField* field);
  // Signed revision `index` against the next one, or the latest state.
  int CheckVersionStep(CRF_Document* doc, int index);
  int CheckVersion(CRF_Document* doc, int index);
  int CheckVersion(CRF_Document* doc, CSG_PDFVersion* signedVersion, CSG_PDFVersion* newer);

  static CSG_PDFVersionMgr* GetVersionMgr(CRF_Document* doc);
  static int GetSignedVersionCount(CRF_Document* doc);
  static int GetAccessACP(pdf_dictionary* signatureValue);
  static int GetDocumentAccessACP(pdf_document* doc);
  // The engine's revision-attack check: 1 found, 0 none, -1 not examined
  // (the revisions cannot be told apart).
  static int LeakDetect(pdf_document* doc);
  // Over a file in memory: -1 when it does not parse.
  static int LeakDetect(const unsigned char* data, unsigned int length);

  void ResetCheckStatus();

  // The modification records of the later side of the last check: the
  // newer revision's own when it was a signed revision, else the open
  // document's saved records followed by its pending ones. Loaded on the
  // first call after a check and kept by the detector; null when there is
  // nothing to read.
  CRF_ModifyRecords* GetModifyRecords(CRF_Document* doc);

  // ---- findings of the last check
  int GetPermission() const { return m_nPermission; }
  int GetLastResult() const { return m_nLastResult; }
  int IsUnknownChange() const { return m_bUnknownChange; }
  int IsSignatureChanged() const { return m_bSignatureChanged; }
  const state_map& GetFilledFields() const { return m_FilledFields; }
  const state_map& GetCreatedFields() const { return m_CreatedFields; }
  const state_map& GetRemovedFields() const { return m_RemovedFields; }
  const state_map& GetChangedFieldProperties() const { return m_ChangedProperties; }
  const state_map& GetClearedSignatures() const { return m_ClearedSignatures; }
  const std::vector<_SG_ModifiedState>& GetCreatedAnnots() const { return m_CreatedAnnots; }
  const std::vector<_SG_ModifiedState>& GetRemovedAnnots() const { return m_RemovedAnnots; }
  const std::vector<_SG_ModifiedState>& GetModifiedAnnots() const { return m_ModifiedAnnots; }
  const std::vector<vx_wstring>& GetAddedAttachments() const { return m_AddedAttachments; }
  const std::vector<vx_wstring>& GetRemovedAttachments() const { return m_RemovedAttachments; }
  const std::vector<vx_wstring>& GetModifiedAttachments() const { return m_ModifiedAttachments; }
  // Why the unknown-change mark was set, one line per finding.
  const std::vector<std::string>& GetUnknownReasons() const { return m_UnknownReasons; }
  // Permitted changes that fit no category (a name tree, the document's
  // bookkeeping), one line each: a permitted result always lists something.
  const std::vector<std::string>& GetOtherChanges() const { return m_OtherChanges; }
  // Objects new since the signed revision that nothing reaches: passed over,
  // since no reader can show them.
  const std::vector<uint32_t>& GetUnreachedObjects() const { return m_Unreached; }
  // The change-flag bits of a verification result.
  int GetModifiedFlags() const;
  // How many pages the last check drew in both states to compare them.
  int GetPagesDrawn() const { return m_nPagesDrawn; }

 private:
  struct field_node {
    pdf_dictionary* dict = nullptr;
    vx_wstring fullName;
    vx_string kind;  // FT, inherited
  };
  typedef std::unordered_map<uint32_t, field_node> field_map;
  typedef std::unordered_map<uint32_t, unsigned> role_map;

  // The roles by which a revision reaches each object (SG_ROLE_* bits of
  // the source), walked from its trailer; `signedRevision` marks the
  // signature values it holds as signed.
  void CollectRoles(pdf_document* doc, pdf_parser* parser, role_map& roles, int signedRevision);
  // One structural comparison: the pairs of objects (signed, newer) being
  // compared, assumed equal only while they are (that ends loops), and the
  // pairs it proved equal.
  struct value_proof {
    std::vector<std::pair<uint32_t, uint32_t>> active;
    std::set<std::pair<uint32_t, uint32_t>> proven;
    // Enough for any real object; a structure beyond it counts as changed.
    int budget = 200000;
  };
  // Whether object `n` has the same value in both states: dictionaries and
  // arrays entry by entry, through references to renumbered objects,
  // streams by their dictionaries and their stored or fully decoded data.
  bool SameValue(uint32_t n);
  bool SameValue(pdf_object* a, pdf_object* b);
  bool SameValue(pdf_object* a, pdf_object* b, int depth, value_proof& proof);
  bool SameStream(pdf_stream* a, pdf_stream* b, int depth, value_proof& proof);
  // The document information as a whole, and the form's default resources.
  void CheckInfo();
  void CheckDefaults(pdf_dictionary* oldDR, pdf_dictionary* newDR);
  // Annotations kept on a page but drawn in another order over each other.
  void CheckDrawingOrder(pdf_dictionary* oldPage, pdf_dictionary* newPage);
  // Every page the signed revision has, drawn as signed and as it is now
  // where a changed object could reach its drawing: a difference outside
  // the rectangles of the permitted changes is a change no level permits.
  void CompareDrawnPages();

  void ComputeChangedObjects();
  // Adds what the sections and object streams the newer state has beyond
  // the signed revision name, and lists ambiguous or re-pointed entries.
  void NameWhatLaterSectionsName(pdf_parser* oldParser, pdf_parser* newParser);
  void AddLatestModifiedObjects(CRF_Document* doc);
  void LoadLockedFields(pdf_dictionary* signatureField);
  // `visited`: the signature fields whose locks are already loaded.
  void LoadLockedFields(pdf_dictionary* signatureField, std::unordered_set<uint32_t>& visited,
                        int depth);
  int IsLocked(const vx_wstring& name) const;
  // The FieldMDP locks of a signature value added to `locked` (`all` set
  // for Action All), Exclude read against `fields`; `added`, when given,
  // gets the names new to `locked`.
  static void ReadFieldLocks(pdf_dictionary* value, const field_map& fields,
                             std::set<std::wstring>& locked, int& all,
                             std::vector<std::wstring>* added);
  static int Locks(const std::set<std::wstring>& names, const vx_wstring& name);
  // The locks of the signatures signed after the signed revision.
  void LoadLaterLocks();
  int IsLockedLater(const vx_wstring& name) const;
  void CollectFields(pdf_document* doc, field_map& fields, std::unordered_set<uint32_t>& arrays);
  void CollectPages(pdf_document* doc, std::unordered_map<uint32_t, int>& annots,
                    std::unordered_map<uint32_t, int>& annotArrays,
                    std::unordered_set<uint32_t>* pageReach);
  int CheckPermitChanges();
  void CheckField(uint32_t objnum);
  void CheckPage(pdf_dictionary* oldPage, pdf_dictionary* newPage);
  void CheckCatalog(pdf_dictionary* oldCatalog, pdf_dictionary* newCatalog);
  void CheckNames(pdf_dictionary* oldNames, pdf_dictionary* newNames);
  void CheckAcroForm(pdf_dictionary* oldForm, pdf_dictionary* newForm);
  void CheckAttachments(pdf_dictionary* oldCatalog, pdf_dictionary* newCatalog);
  void CheckAnnot(uint32_t objnum, pdf_dictionary* annot);
  void Unknown(const std::string& why);
  void NotPermitted() { m_bPermitted = 0; }
  void AddRoot(pdf_object* obj);
  // Every object an annotation on a page of the newer state draws, to the
  // annotations drawing it.
  void CollectFaces(std::unordered_map<uint32_t, std::vector<uint32_t>>& faces);
  // Annotation `n` shows a face its own change did not bring.
  void FaceChanged(uint32_t n);
  void CheckFileStatus();
  int IsUnreachableNew(uint32_t objnum);
  _SG_ModifiedState AnnotState(pdf_dictionary* annot, pdf_document* doc, int page) const;
  // Whether an object the widget's appearance reaches was written again.
  bool FaceObjectsChanged(pdf_dictionary* widget);
  // The fonts the signed revision vouches for in a new face of widget `n`:
  // its form's default fonts and those of the face it was signed with, as
  // long as this update left them as they were.
  std::unordered_set<uint32_t> SignedFonts(uint32_t n);
  CSG_AppearanceCheck* Faces();
  bool NothingListed() const;

  CSG_PDFVersion* m_pSigned = nullptr;
  CSG_PDFVersion* m_pNewer = nullptr;
  CSG_PDFVersion* m_pOwnedLatest = nullptr;
  pdf_document* m_pOldDoc = nullptr;
  pdf_document* m_pNewDoc = nullptr;
  int m_nPermission = 3;
  int m_nLastResult = 0;
  int m_bUnknownChange = 0;
  int m_bSignatureChanged = 0;
  int m_bPermitted = 1;
  int m_bLockAll = 0;
  std::set<std::wstring> m_LockedFields;
  int m_bLaterLockAll = 0;
  std::set<std::wstring> m_LaterLocked;
  std::set<uint32_t> m_Changed;  // ascending
  // Of those, the ones written again with the value they had, and the new
  // objects that hold the value of the one they stand in for.
  std::unordered_set<uint32_t> m_Same;
  std::unordered_set<uint32_t> m_Equivalent;
  // Each new object proved equal to objects of the signed revision, to
  // those objects.
  std::unordered_map<uint32_t, std::set<uint32_t>> m_StandsFor;
  role_map m_OldRoles, m_NewRoles;
  int m_bInfoChecked = 0;
  int m_nPagesDrawn = 0;
  int m_bDefaultsChecked = 0;
  std::unordered_set<uint32_t> m_Examined;
  std::vector<pdf_object*> m_Roots;    // what permitted changes may bring along
  std::vector<uint32_t> m_RootOwners;  // the changed object that brought each
  uint32_t m_nRootOwner = 0;
  std::vector<uint32_t> m_Unreached;
  field_map m_OldFields, m_NewFields;
  std::unordered_set<uint32_t> m_FieldArrays;
  // Values of the reader's own workflow signatures (file N/A or void marks,
  // reviews) added after the signed revision.
  std::unordered_set<uint32_t> m_WorkflowValues;
  std::unordered_map<uint32_t, int> m_NewAnnots, m_OldAnnots;
  std::unordered_map<uint32_t, int> m_NewAnnotArrays;
  state_map m_FilledFields, m_CreatedFields, m_RemovedFields, m_ChangedProperties,
      m_ClearedSignatures;
  std::vector<_SG_ModifiedState> m_CreatedAnnots, m_RemovedAnnots, m_ModifiedAnnots;
  std::vector<vx_wstring> m_AddedAttachments, m_RemovedAttachments, m_ModifiedAttachments;
  std::vector<std::string> m_UnknownReasons;
  std::vector<std::string> m_OtherChanges;
  CRF_ModifyRecords* m_pModifyRecords = nullptr;
  // The document checked, and the faces of the newer state drawn on first
  // need.
  CRF_Document* m_pDoc = nullptr;
  CSG_AppearanceCheck* m_pFaces = nullptr;
  // The newer revision is closed by the signing of one of the fields.
  int m_bOwnSigning = 0;
};

// Free helpers.
int SG_GetPageIndex(pdf_dictionary* widgetOrAnnot, pdf_document* doc);
int SG_IsSignedSignatureDict(pdf_dictionary* value);
// Two entries are the same: references by object number, direct values by
// value.
int SG_SameEntry(const pdf_object* a, const pdf_object* b);

#endif  // SG_MODIFYDETECTOR_H
