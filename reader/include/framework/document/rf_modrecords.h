// The form's audit trail: one record per field change (merged per field
// until the next save), the parameters saying who changed it with what, and
// the ModRecords XML streams a save appends to the file.
#ifndef RF_MODRECORDS_H
#define RF_MODRECORDS_H

#include <functional>
#include <map>
#include <string>

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;
class pdf_stream;
class vxi_xml2_doc;
class vxi_xml2_node;

class IRF_ModifyRecordAppProvider;

// Further named values of a record or of the parameters, sorted by name.
typedef std::map<std::string, vx_wstring> RF_ModifyExtraAttrs;

// Who made a change, with which application on which machine, and why.
struct RF_ModifyParams {
  vx_wstring m_wsServer;
  vx_wstring m_wsUserID;
  vx_wstring m_wsUserName;
  vx_wstring m_wsAppName;
  vx_wstring m_wsAppVersion;
  vx_wstring m_wsMachineName;
  vx_wstring m_wsSystemVersion;
  vx_wstring m_wsReason;
  vx_string m_sModifiedTime;
  vx_string m_sNATime;
  vx_string m_sVoidTime;
  vx_string m_sHWTime;
  vx_string m_sCheckedTime;
  RF_ModifyExtraAttrs m_ExtraAttrs;
};

class CRF_ModifyRecord;

// Fills the parameters from a JSON object, completing the user name and the
// application and machine values from the provider; false (provider values
// only) when the text is missing or not a JSON object.
bool RF_ParseModifyParams(IRF_ModifyRecordAppProvider* provider, const char* json,
                          RF_ModifyParams& params);
// A copy of the given parameters, or the provider's values without them.
void RF_BuildModifyParams(IRF_ModifyRecordAppProvider* provider, const RF_ModifyParams* given,
                          RF_ModifyParams& out);
// The compact JSON kept with a field's value; empty without parameters.
vx_wstring RF_GetValueParams(RF_ModifyParams* params, CRF_ModifyRecord* record);
// True for the names stored as fields, never as extra attributes.
bool RF_IsEmbededAttr(const char* name);
// The current local time as records write it: "YYYY-MM-DD hh:mm:ss+hh:mm".
vx_string RF_ModifyRecordDate();

// Text values written as XML (the ModRecords streams, the form exports
// and the form-data XML report) may hold characters XML 1.0 cannot carry
// (most C0 controls, U+FFFE, U+FFFF, lone surrogates); one of them would
// make the whole stream unreadable. Each such character, and the escape
// mark U+FDD0 itself, is written as U+FDD0, its code in upper-case hex and
// ";" (U+0001 as U+FDD0 "1;"). U+FDD0 is a noncharacter no user types,
// so every other value is written unchanged and stored files read as
// before. Unescaping gives back the exact value; a mark not followed by
// hex digits and ";" stays as it is.
vx_wstring RF_EscapeXmlText(const vx_wstring& value);
vx_wstring RF_UnescapeXmlText(const vx_wstring& stored);
// The same for byte text held as UTF-8; a byte that is not part of valid
// UTF-8 is written as the code U+DC80 to U+DCFF (0x80 to 0xFF) and read back
// as that byte.
vx_string RF_EscapeXmlText(const vx_string& value);
vx_string RF_UnescapeXmlText(const vx_string& stored);
// The escape exists only inside XML: JSON and values in memory hold the
// exact characters. JSON escapes (in the same form, read back by the same
// unescaping) only the mark itself, NUL, and what is no character at all:
// lone surrogates and bytes that are not UTF-8, which JSON cannot carry;
// the mark being escaped keeps JSON written by earlier versions, which
// held the XML escape, reading back exactly.
vx_wstring RF_EscapeJsonText(const vx_wstring& value);
vx_string RF_EscapeJsonText(const vx_string& value);

class CRF_ModifyRecord {
 public:
  CRF_ModifyRecord();
  CRF_ModifyRecord(const CRF_ModifyRecord& other) = default;
  CRF_ModifyRecord& operator=(const CRF_ModifyRecord& other) = default;
  ~CRF_ModifyRecord() = default;

  static CRF_ModifyRecord MakeSaveModifyRecord(const RF_ModifyParams& params, const vx_string& date,
                                               const vx_wstring& id, int fileAction);
  static CRF_ModifyRecord MakeSignatureModifyRecord(
      const RF_ModifyParams& params, const vx_string& date, const vx_wstring& id, int fileAction,
      int unused, int isSigned, const vx_wstring& name, const vx_wstring& altName, int review,
      const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW, const vx_wstring& newVal,
      int newNA, int newVoid, int newHW, const vx_wstring& signField, const vx_wstring& signer,
      const vx_string& signDate, const vx_wstring& lockFields, const vx_string& versionJson,
      const vx_string& serialNumber, const vx_string& signature);

  // "1" entered, "2" changed, "3" cleared, "4"/"5" NA set/removed,
  // "6"/"7" void set/removed.
  vx_string GetModifyType() const;

  vx_wstring m_wsID;
  vx_wstring m_wsUserID;
  vx_wstring m_wsUserName;
  int m_nFileAction;
  int m_nAutoFill;
  vx_wstring m_wsName;
  vx_wstring m_wsAltName;
  vx_wstring m_wsOldVal;
  int m_nOldNA;
  int m_nOldVoid;
  int m_nOldHW;
  vx_wstring m_wsNewVal;
  int m_nNewNA;
  int m_nNewVoid;
  int m_nNewHW;
  vx_wstring m_wsReason;
  int m_nReview;
  int m_nSigned;
  vx_wstring m_wsSignField;
  vx_wstring m_wsSigner;
  vx_string m_sSignDate;
  vx_wstring m_wsLockFields;
  vx_string m_sVersionJson;
  vx_string m_sSerialNumber;
  vx_string m_sSignature;
  vx_string m_sCreateDate;
  vx_string m_sModifyDate;
  vx_wstring m_wsAppName;
  vx_wstring m_wsAppVersion;
  vx_wstring m_wsMachineName;
  vx_wstring m_wsSystemVersion;
  RF_ModifyExtraAttrs m_ExtraAttrs;
};

// An ordered list of records with a lookup by field name. Without keep-all
// the changes of one field merge into one record; signature records are
// always added.
class CRF_ModifyRecords {
 public:
  explicit CRF_ModifyRecords(bool keepAll = false);
  CRF_ModifyRecords(const CRF_ModifyRecords& other);
  CRF_ModifyRecords& operator=(const CRF_ModifyRecords& other);
  ~CRF_ModifyRecords();

  bool IsKeepAll() const { return m_bKeepAll; }
  int GetCount() const { return m_Records.GetSize(); }
  CRF_ModifyRecord* GetAt(int index) const;

  // Null when the merge brought the field back to where it started.
  CRF_ModifyRecord* AddModifyRecord(const CRF_ModifyRecord& record);
  CRF_ModifyRecord* AddModifyRecord(const RF_ModifyParams& params, const vx_string& date,
                                    const vx_wstring& id, int autoFill, const vx_wstring& name,
                                    const vx_wstring& altName, const vx_wstring& oldVal, int oldNA,
                                    int oldVoid, int oldHW, const vx_wstring& newVal, int newNA,
                                    int newVoid, int newHW);
  CRF_ModifyRecord* AddSignatureModifyRecord(
      const RF_ModifyParams& params, const vx_string& date, const vx_wstring& id, int fileAction,
      int unused, int isSigned, const vx_wstring& name, const vx_wstring& altName, int review,
      const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW, const vx_wstring& newVal,
      int newNA, int newVoid, int newHW, const vx_wstring& signField, const vx_wstring& signer,
      const vx_string& signDate, const vx_wstring& lockFields, const vx_string& versionJson,
      const vx_string& serialNumber, const vx_string& signature);
  void AddModifyRecords(CRF_ModifyRecords& records);
  void RemoveModifyRecord(const vx_wstring& name);
  CRF_ModifyRecord* GetModifyRecord(const vx_wstring& name) const;
  CRF_ModifyRecord* GetLastModifyRecord() const;
  void ClearModifyRecords();
  // Takes out (and deletes) exactly these records; the map then points each
  // name at its last remaining record.
  void RemoveRecords(const vx_array_tmpl<CRF_ModifyRecord*>& records);

  // Appends the record objects of a JSON array, never merging: each name
  // then finds its newest import. Text that is not an array adds nothing;
  // elements that are not objects are passed over. How many were added.
  int ImportModifiedData(const char* data, size_t size);
  // The same for records from outside (a file a user picked): each record
  // must name a field, carry dates of the records' own form and flags of 0
  // or 1; others are skipped and counted in `skipped`. Every record kept
  // gets the extra attribute "imported" with `marker` (time and user), so
  // the trail shows where it came from. How many were added.
  int ImportCheckedData(const char* data, size_t size, const vx_wstring& marker, int* skipped);
  // The records as the JSON array ImportModifiedData reads back.
  vx_string ExportModifiedData() const;

  // Writes one version into the document's ModRecords streams: the array
  // length before it, or -1 when nothing was written. Without
  // `allVersions` only signature versions and their signature records are
  // written; `written` (when given) receives the records written.
  static int UpdateModRecordsByModifiedData(IRF_ModifyRecordAppProvider* provider,
                                            pdf_document* doc, int autoSave,
                                            CRF_ModifyRecord& version, CRF_ModifyRecords& records,
                                            bool allVersions,
                                            vx_array_tmpl<CRF_ModifyRecord*>* written = nullptr);
  static void RemoveModRecordsStream(pdf_document* doc, int index);
  static void LoadModRecords(vxi_xml2_node* version, CRF_ModifyRecords& records);
  static void LoadAutoSaveModRecords(pdf_document* doc, CRF_ModifyRecords& records);
  // Every version of the document as one canonical XML text.
  static vx_string LoadFromPDFDocument(pdf_document* doc);
  // The same from an Info dictionary, the old and new values of the fields
  // `masked` names shown as "******"; empty when it holds no streams.
  static vx_string LoadXML(pdf_dictionary* info,
                           const std::function<bool(const vx_wstring&)>& masked);
  // Every version as a JSON array of version objects with their records
  // (indented); empty when there are no streams.
  static vx_string LoadFromPDFDocumentWithJson(pdf_document* doc);
  // The same from an Info dictionary, masking as LoadXML does.
  static vx_string LoadJSON(pdf_dictionary* info,
                            const std::function<bool(const vx_wstring&)>& masked);
  // Every record of every version, then the pending ones; the caller
  // deletes the list. Null without a document or Info dictionary.
  static CRF_ModifyRecords* LoadFromPDFDocument(pdf_document* doc, CRF_ModifyRecords* pending,
                                                bool keepAll);

 private:
  void InsertByDate(CRF_ModifyRecord* record);
  // Appends as it comes, noting when that breaks the date order.
  void Append(CRF_ModifyRecord* record);
  void RemoveAtIndex(int index);

  bool m_bKeepAll;
  bool m_bSorted;  // records in create_date order
  vx_array_tmpl<CRF_ModifyRecord*> m_Records;
  vx_wstring2ptr_map m_NameMap;
};

// The parsed XML of one ModRecords stream, or null; the caller deletes it.
vxi_xml2_doc* RF_LoadModRecords(pdf_stream* stream);
// The last "version" of the stream when an auto-save wrote it; `doc` then
// holds the parsed XML, which the caller deletes.
vxi_xml2_node* RF_CheckFindLastSaveNode(pdf_stream* stream, vxi_xml2_doc*& doc);
// Canonical XML of a parsed document (no declaration, sorted attributes).
vx_string RF_CanonicalXML(vxi_xml2_doc* doc);

#endif  // RF_MODRECORDS_H
