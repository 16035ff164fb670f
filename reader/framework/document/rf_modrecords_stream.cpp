// The ModRecords streams of the Info dictionary: one XML stream per saved
// version, the last one rewritten while it holds an auto-save version.
#include <json/writer.h>

#include <functional>
#include <memory>
#include <utility>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_document_host.h"
#include "framework/document/rf_modrecords.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

// Every text value goes in and out through the XML-safe escape, so that no
// value can make the stream unreadable.
void SetW(vxi_xml2_node* node, const char* name, const vx_wstring& value) {
  // The escape runs on the wide text before it is encoded. The encoded temporary lives until the
  // end of this statement, so its c_str() stays valid for the whole call.
  node->SetAttrUTF8String(name, RF_EscapeXmlText(value).UTF8Encode().c_str());
}
// The byte-string twin of SetW, for dates, serial numbers, signatures and the record kind, which
// are already held as bytes.
void SetB(vxi_xml2_node* node, const char* name, const vx_string& value) {
  node->SetAttrUTF8String(name, RF_EscapeXmlText(value).c_str());
}
// Reverses SetW step by step: decode the UTF-8, then undo the escape. A missing attribute gives an
// empty string, so callers cannot tell it from one stored empty.
vx_wstring GetW(vxi_xml2_node* node, const char* name) {
  return RF_UnescapeXmlText(vx_wstring::FromUTF8(node->GetAttrUTF8String(name, "")));
}
vx_string GetB(vxi_xml2_node* node, const char* name) {
  return RF_UnescapeXmlText(node->GetAttrUTF8String(name, ""));
}

// Writes the attributes that have no member of their own. Names come from a map filled at run
// time, so each is checked first; one that fails is dropped and the rest are still written.
void SetExtras(vxi_xml2_node* node, const RF_ModifyExtraAttrs& extras) {
  for (const auto& extra : extras) {
    // A name XML cannot hold would make the whole stream unreadable.
    if (VXXML2_IsAttributeName(extra.first.c_str())) SetW(node, extra.first.c_str(), extra.second);
  }
}

// Attribute names here must match those in ReadRecord, since records make the round trip through
// both on every load and save. A text member set with SetW has to be read with GetW, and one set
// with SetB with GetB.
void WriteRecord(vxi_xml2_node* node, const CRF_ModifyRecord& r) {
  SetW(node, "id", r.m_wsID);
  SetW(node, "user_id", r.m_wsUserID);
  SetW(node, "user_name", r.m_wsUserName);
  node->SetAttrInteger("auto_fill", r.m_nAutoFill);
  SetW(node, "name", r.m_wsName);
  SetW(node, "alt_name", r.m_wsAltName);
  // The kind is worked out from the record at the time of writing. ReadRecord does not load it
  // into a member, so nothing stored can override the computed value.
  SetB(node, "modify_type", r.GetModifyType());
  SetW(node, "old_val", r.m_wsOldVal);
  node->SetAttrInteger("old_na", r.m_nOldNA);
  node->SetAttrInteger("old_void", r.m_nOldVoid);
  node->SetAttrInteger("old_hw", r.m_nOldHW);
  SetW(node, "new_val", r.m_wsNewVal);
  node->SetAttrInteger("new_na", r.m_nNewNA);
  node->SetAttrInteger("new_void", r.m_nNewVoid);
  node->SetAttrInteger("new_hw", r.m_nNewHW);
  SetW(node, "reason", r.m_wsReason);
  node->SetAttrInteger("signed", r.m_nSigned);
  node->SetAttrInteger("review", r.m_nReview);
  SetW(node, "signer", r.m_wsSigner);
  SetW(node, "sign_field", r.m_wsSignField);
  SetB(node, "sign_date", r.m_sSignDate);
  SetW(node, "lock_fields", r.m_wsLockFields);
  SetB(node, "serial_number", r.m_sSerialNumber);
  SetB(node, "signature", r.m_sSignature);
  SetB(node, "create_date", r.m_sCreateDate);
  SetB(node, "modify_date", r.m_sModifyDate);
  SetW(node, "app_name", r.m_wsAppName);
  SetW(node, "app_version", r.m_wsAppVersion);
  SetW(node, "machine_name", r.m_wsMachineName);
  SetW(node, "system_version", r.m_wsSystemVersion);
  SetExtras(node, r.m_ExtraAttrs);
}

// Uses the same record type as WriteRecord, but for the save as a whole. It does not write the id:
// the caller sets one on a new node, while a replaced auto-save node keeps the one it has.
void WriteVersion(vxi_xml2_node* node, const CRF_ModifyRecord& v, int autoSave) {
  SetW(node, "user_id", v.m_wsUserID);
  SetW(node, "user_name", v.m_wsUserName);
  node->SetAttrInteger("file_action", v.m_nFileAction);
  SetW(node, "reason", v.m_wsReason);
  // The signature attributes go out only for a version that names a signature field. VersionJson
  // makes the same test on sign_field, so the two conditions have to change together.
  if (!v.m_wsSignField.IsEmpty()) {
    node->SetAttrInteger("signed", v.m_nSigned);
    node->SetAttrInteger("review", v.m_nReview);
    SetW(node, "signer", v.m_wsSigner);
    SetW(node, "sign_field", v.m_wsSignField);
    SetB(node, "sign_date", v.m_sSignDate);
    SetW(node, "lock_fields", v.m_wsLockFields);
    SetB(node, "serial_number", v.m_sSerialNumber);
    SetB(node, "signature", v.m_sSignature);
  }
  // A version has no separate member for its save time: the creation date of the record passed in
  // is stored under save_date.
  SetB(node, "save_date", v.m_sCreateDate);
  SetW(node, "app_name", v.m_wsAppName);
  SetW(node, "app_version", v.m_wsAppVersion);
  SetW(node, "machine_name", v.m_wsMachineName);
  SetW(node, "system_version", v.m_wsSystemVersion);
  // This value decides what the next save does. Nonzero lets RF_CheckFindLastSaveNode pick this
  // version for replacement; 0 makes it final, and the next save starts a new stream.
  node->SetAttrInteger("auto_save", autoSave);
  SetExtras(node, v.m_ExtraAttrs);
}

// A field state is on or off whatever number a file stores: the kind of a
// record compares old and new states, and JSON exports them as 0 or 1.
int State(vxi_xml2_node* node, const char* name) { return node->GetAttrInteger(name, 0) != 0; }

// Fills a record from one element, with empty text or 0 for whatever is missing, so records
// written with fewer attributes still load.
CRF_ModifyRecord ReadRecord(vxi_xml2_node* node) {
  CRF_ModifyRecord r;
  r.m_wsID = GetW(node, "id");
  r.m_wsUserID = GetW(node, "user_id");
  r.m_wsUserName = GetW(node, "user_name");
  r.m_nFileAction = node->GetAttrInteger("file_action", 0);
  r.m_nAutoFill = node->GetAttrInteger("auto_fill", 0);
  r.m_wsName = GetW(node, "name");
  r.m_wsAltName = GetW(node, "alt_name");
  r.m_wsOldVal = GetW(node, "old_val");
  // A stored 5 is read as 1 and a missing attribute as 0, so an old and a new state can be
  // compared directly.
  r.m_nOldNA = State(node, "old_na");
  r.m_nOldVoid = State(node, "old_void");
  r.m_nOldHW = State(node, "old_hw");
  r.m_wsNewVal = GetW(node, "new_val");
  r.m_nNewNA = State(node, "new_na");
  r.m_nNewVoid = State(node, "new_void");
  r.m_nNewHW = State(node, "new_hw");
  r.m_wsReason = GetW(node, "reason");
  r.m_nReview = node->GetAttrInteger("review", 0);
  r.m_nSigned = node->GetAttrInteger("signed", 0);
  r.m_wsSignField = GetW(node, "sign_field");
  r.m_wsSigner = GetW(node, "signer");
  r.m_sSignDate = GetB(node, "sign_date");
  r.m_wsLockFields = GetW(node, "lock_fields");
  r.m_sVersionJson = GetB(node, "version_json");
  r.m_sSerialNumber = GetB(node, "serial_number");
  r.m_sSignature = GetB(node, "signature");
  r.m_sCreateDate = GetB(node, "create_date");
  r.m_sModifyDate = GetB(node, "modify_date");
  r.m_wsAppName = GetW(node, "app_name");
  r.m_wsAppVersion = GetW(node, "app_version");
  r.m_wsMachineName = GetW(node, "machine_name");
  r.m_wsSystemVersion = GetW(node, "system_version");
  // A second pass over all attributes picks up those not handled by name above, so that they
  // survive being loaded and written again by SetExtras.
  int count = node->GetAttrCount();
  for (int i = 0; i < count; i++) {
    vx_string name;
    vx_wstring value;
    node->GetAttr(i, name, value);
    // Only names that can be written back (a prefixed one, say, cannot).
    if (name.IsEmpty() || RF_IsEmbededAttr(name.c_str()) || name == "alt_name" ||
        name == "file_action" || !VXXML2_IsAttributeName(name.c_str()))
      continue;
    // GetAttr gives the stored form, so the escape is undone here as GetW does it. Without this
    // the value would be escaped a second time at the next save.
    r.m_ExtraAttrs[name.c_str()] = RF_UnescapeXmlText(value);
  }
  return r;
}

// The streams under ModRecords: an array's stream elements, or the one
// stream stored directly.
void Streams(pdf_dictionary* info, vx_array_tmpl<pdf_stream*>& out) {
  // Adds to the list without taking ownership: the pointers belong to the document. Null info or a
  // missing entry adds nothing.
  pdf_object* value = info ? info->GetElementValue("ModRecords") : nullptr;
  if (!value) return;
  if (value->GetType() == PDFOBJ_STREAM) {
    out.Add(static_cast<pdf_stream*>(value));
  } else if (value->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(value);
    // Elements that are not streams are skipped, so a position in the output can differ from the
    // one in the array. RemoveModRecordsStream expects the array position.
    for (int i = 0; i < array->GetCount(); i++) {
      pdf_stream* stream = array->GetStream(i);
      if (stream) out.Add(stream);
    }
  }
}

// Accepts a null root, so callers can pass the result of a failed load straight in.
bool IsModRecordsRoot(vxi_xml2_node* root) { return root && root->GetName() == "mod_records"; }

}  // namespace

// Returns an empty string both for a null document and for a failed save. The byte count is passed
// along with the buffer, so the text does not depend on a terminating zero.
vx_string RF_CanonicalXML(vxi_xml2_doc* doc) {
  if (!doc) return vx_string();
  vx_memory_streamwriter out;
  if (!vxi_xml2_doc::SaveCanonical(doc, &out)) return vx_string();
  return vx_string((const char*)out.GetBuffer(), out.GetSize());
}

// Returns a new document that the caller must delete, or null for a missing, empty or unparsable
// stream. Only a parse failure is logged.
vxi_xml2_doc* RF_LoadModRecords(pdf_stream* stream) {
  if (!stream) return nullptr;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData() || acc.GetSize() == 0) return nullptr;
  // A refused stream is left as it is in the file: a save adds a new one.
  VXXML2_ParseInfo info;
  vxi_xml2_doc* doc = vxi_xml2_doc::ParseMemory(acc.GetData(), acc.GetSize(), &info);
  if (!doc)
    RF_Log(RF_LOG_READER, "ModRecords: stream %u skipped: %s", stream->GetObjNum(),
           VXXML2_ParseStatusText(info.status));
  return doc;
}

// Finds the version a save may overwrite. On success the caller owns doc, and the returned node is
// part of it, so doc must outlive every use of the node. On failure both are null. A null stream
// is allowed and counts as not found.
vxi_xml2_node* RF_CheckFindLastSaveNode(pdf_stream* stream, vxi_xml2_doc*& doc) {
  doc = RF_LoadModRecords(stream);
  vxi_xml2_node* root = doc ? doc->GetRootElement() : nullptr;
  int count = IsModRecordsRoot(root) ? root->CountElements("version") : 0;
  // Only the last version counts: with three of them, index 2 is looked at. An auto-save version
  // that has a finished one after it is therefore left alone.
  vxi_xml2_node* last = count ? root->GetElement("version", count - 1) : nullptr;
  if (!last || last->GetAttrInteger("auto_save", 0) == 0) {
    delete doc;
    doc = nullptr;
    return nullptr;
  }
  return last;
}

// Stores one version with its records and returns how many streams the array held before, or -1
// when nothing was stored. With 3 streams and a new one added, the result 3 is the new stream's
// index, as RemoveModRecordsStream takes it. When the trailing auto-save is rewritten the result
// is also 3, but the array still ends at index 2, so that call removes nothing.
int CRF_ModifyRecords::UpdateModRecordsByModifiedData(IRF_ModifyRecordAppProvider* provider,
                                                      pdf_document* doc, int autoSave,
                                                      CRF_ModifyRecord& version,
                                                      CRF_ModifyRecords& records, bool allVersions,
                                                      vx_array_tmpl<CRF_ModifyRecord*>* written) {
  pdf_dictionary* info = doc ? doc->GetInfo() : nullptr;
  // An Info dictionary standing directly in the trailer, which the document
  // does not give as its own.
  pdf_dictionary* trailer = doc && doc->GetParser() ? doc->GetParser()->GetTrailer() : nullptr;
  // True only if the document reports no Info of its own although the trailer holds one. A
  // document with neither ends in the next branch.
  bool direct = !info && trailer && trailer->GetDict("Info");
  if (!info && !direct) {
    if (doc && records.GetCount())
      RF_Log(RF_LOG_READER, "ModRecords: no Info dictionary; %d records not stored",
             records.GetCount());
    return -1;
  }
  // Without all versions, only a save that signs is recorded. This test comes before the Info
  // dictionary is moved, so a save that stores nothing does not change the document.
  if (!allVersions && version.m_wsSignField.IsEmpty()) return -1;
  if (direct) {
    // An Info written straight into the trailer can't carry the streams
    // (the update's trailer would have to repeat them): it moves into an
    // object of its own, which the update writes and its trailer names.
    info = doc->GetOrCreateInfo();
    if (!info) {
      RF_Log(RF_LOG_READER,
             "ModRecords: the Info dictionary could not be moved; %d records not stored",
             records.GetCount());
      return -1;
    }
  }

  pdf_object* value = info->GetElementValue("ModRecords");
  pdf_array* array =
      value && value->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(value) : nullptr;
  // Stays null unless the last array element is a stream. A stream stored directly under
  // ModRecords is thus never rewritten; the new version goes into a second stream after it.
  pdf_stream* candidate = nullptr;
  if (array) {
    int n = array->GetCount();
    candidate = n ? array->GetStream(n - 1) : nullptr;
  } else {
    array = new pdf_array;
    // The existing stream goes into the new array first, which keeps the versions in order. This
    // has to happen before SetAt below replaces the entry that value was read from.
    if (value && value->GetType() == PDFOBJ_STREAM && value->GetObjNum())
      array->AddReference(doc, value->GetObjNum());
    info->SetAt("ModRecords", array);
  }
  // Counted after a directly stored stream was taken over: one such stream gives 1, which is the
  // index the new stream gets.
  int before = array->GetCount();

  vxi_xml2_doc* xml = nullptr;
  // Sets xml together with node: either both are usable or both are null, and the branches below
  // rely on that.
  vxi_xml2_node* node = RF_CheckFindLastSaveNode(candidate, xml);
  pdf_stream* target = nullptr;
  if (node) {
    // The trailing auto-save version is replaced: its id stays.
    node->RemoveAllChildren();
    // The whole XML document is written back into this stream, so earlier versions standing in it
    // before the auto-save one are kept.
    target = candidate;
  } else {
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Type", "ModRecords");
    dict->SetAtName("Subtype", "XML");
    target = new pdf_stream(nullptr, 0, dict);
    // The stream must have an object number before the array can refer to it. If none is given,
    // nothing else holds the stream, so it is destroyed here. No XML document exists yet on this
    // path, so there is nothing more to free.
    uint32_t num = doc->AddIndirectObject(target);
    if (!num) {
      target->Destroy();
      return -1;
    }
    array->AddReference(doc, num);
    xml = vxi_xml2_doc::Create();
    vxi_xml2_node* root = vxi_xml2_node::Create("mod_records");
    // From here on the tree belongs to the document: root and the nodes below it are freed with
    // xml and must not be deleted on their own.
    xml->SetRootElement(root);
    node = vxi_xml2_node::Create("version");
    root->AddNode(node);
    // The provider may be null; the id then comes from the general generator.
    SetW(node, "id", provider ? provider->MR_GenerateUUID() : RF_GenerateUUID());
  }
  // Takes over the document from either branch. The nodes are used until the text is made below,
  // so owner has to live to the end of the function.
  std::unique_ptr<vxi_xml2_doc> owner(xml);
  WriteVersion(node, version, autoSave);
  for (int i = 0; i < records.GetCount(); i++) {
    CRF_ModifyRecord* record = records.GetAt(i);
    // Without all versions only signature records go into the file; the
    // others stay in the list for a later save instead of being lost.
    if (!allVersions && record->m_wsSignField.IsEmpty()) continue;
    vxi_xml2_node* child = vxi_xml2_node::Create("record");
    node->AddNode(child);
    WriteRecord(child, *record);
    // Tells the caller which entries reached the file. With five records, two of them signatures,
    // and allVersions false, exactly those two pointers are added. They point into the caller's
    // own list.
    if (written) written->Add(record);
  }
  // Serialised only after the last record was added, since the stream gets this text and not the
  // tree.
  vx_string text = RF_CanonicalXML(xml);
  target->SetData((const unsigned char*)text.c_str(), (uint32_t)text.GetLength(), FALSE, FALSE);
  return before;
}

// Takes back a stream by its array position, such as the one UpdateModRecordsByModifiedData
// returned. An index out of range, an element that is no stream or a ModRecords entry that is no
// array leaves the document unchanged.
void CRF_ModifyRecords::RemoveModRecordsStream(pdf_document* doc, int index) {
  pdf_dictionary* info = doc && index >= 0 ? doc->GetInfo() : nullptr;
  pdf_array* array = info ? info->GetArray("ModRecords") : nullptr;
  if (!array || index >= array->GetCount()) return;
  pdf_stream* stream = array->GetStream(index);
  if (!stream) return;
  // Read while the array still holds the entry, because the stream must not be touched once it is
  // removed. The reference goes first and the object after it, so the array never names a released
  // object.
  uint32_t num = stream->GetObjNum();
  array->RemoveAt(index);
  if (num) doc->ReleaseIndirectObject(num);
}

// Appends to the list without clearing it, so callers can gather several versions by calling it
// repeatedly. The version's own attributes are not read.
void CRF_ModifyRecords::LoadModRecords(vxi_xml2_node* version, CRF_ModifyRecords& records) {
  if (!version) return;
  for (vxi_xml2_node* record : VXXML2_GetElements(version, "record"))
    records.AddModifyRecord(ReadRecord(record));
}

// Loads records only if the last stream ends in an auto-save version; otherwise node is null and
// the list stays as it was. Like the save, it looks only at an array, not at a directly stored
// stream.
void CRF_ModifyRecords::LoadAutoSaveModRecords(pdf_document* doc, CRF_ModifyRecords& records) {
  pdf_dictionary* info = doc ? doc->GetInfo() : nullptr;
  pdf_array* array = info ? info->GetArray("ModRecords") : nullptr;
  if (!array || array->GetCount() == 0) return;
  vxi_xml2_doc* xml = nullptr;
  vxi_xml2_node* node = RF_CheckFindLastSaveNode(array->GetStream(array->GetCount() - 1), xml);
  // The node lives inside this document, so owner must stay until the records have been read out
  // of it.
  std::unique_ptr<vxi_xml2_doc> owner(xml);
  LoadModRecords(node, records);
}

vx_string CRF_ModifyRecords::LoadFromPDFDocument(pdf_document* doc) {
  return LoadXML(doc ? doc->GetInfo() : nullptr, nullptr);
}

// Joins the versions of all readable streams under one new root, in stored order. No streams at
// all gives an empty string; streams that are all refused give a document with an empty root.
vx_string CRF_ModifyRecords::LoadXML(pdf_dictionary* info,
                                     const std::function<bool(const vx_wstring&)>& masked) {
  vx_array_tmpl<pdf_stream*> streams;
  Streams(info, streams);
  if (streams.GetSize() == 0) return vx_string();
  std::unique_ptr<vxi_xml2_doc> out(vxi_xml2_doc::Create());
  vxi_xml2_node* root = vxi_xml2_node::Create("mod_records");
  out->SetRootElement(root);
  for (int i = 0; i < streams.GetSize(); i++) {
    std::unique_ptr<vxi_xml2_doc> xml(RF_LoadModRecords(streams[i]));
    vxi_xml2_node* from = xml ? xml->GetRootElement() : nullptr;
    if (!IsModRecordsRoot(from)) continue;
    for (vxi_xml2_node* each : VXXML2_GetElements(from, "version")) {
      // The source document is freed at the end of each round, so its nodes are copied. A clone
      // also carries the extra attributes, while the JSON export lists only fixed names. Masking
      // changes the clone and never the stored stream.
      vxi_xml2_node* version = each->Clone();
      root->AddNode(version);
      if (!masked) continue;
      for (vxi_xml2_node* record : VXXML2_GetElements(version, "record")) {
        // The test gets the unescaped field name. Only the two values are replaced; name, user and
        // dates stay readable.
        if (!masked(GetW(record, "name"))) continue;
        record->SetAttrUTF8String("old_val", "******");
        record->SetAttrUTF8String("new_val", "******");
      }
    }
  }
  return RF_CanonicalXML(out.get());
}

namespace {

// JSON holds the exact characters, not the records' XML escape.
Json::Value TextOf(vxi_xml2_node* node, const char* name) {
  // Takes off the XML escape before the JSON one is applied. Passing begin and end keeps the full
  // length even if the text holds a zero character.
  vx_string text = RF_EscapeJsonText(GetW(node, name)).UTF8Encode();
  return Json::Value(text.c_str(), text.c_str() + text.GetLength());
}

// Builds one version object from fixed name lists, so a new attribute shows up in JSON only when
// it is added to a list here. Missing texts come out empty and missing numbers as 0, so the keys
// of a record are the same every time.
Json::Value VersionJson(vxi_xml2_node* version,
                        const std::function<bool(const vx_wstring&)>& masked) {
  static const char* const kVersionTexts[] = {"id",          "user_id",      "user_name",
                                              "reason",      "save_date",    "app_name",
                                              "app_version", "machine_name", "system_version"};
  static const char* const kSignTexts[] = {"signer",      "sign_field",    "sign_date",
                                           "lock_fields", "serial_number", "signature"};
  static const char* const kRecordTexts[] = {
      "id",          "user_id",       "user_name",     "name",        "alt_name",    "modify_type",
      "old_val",     "new_val",       "reason",        "signer",      "sign_field",  "sign_date",
      "lock_fields", "serial_number", "signature",     "create_date", "modify_date", "app_name",
      "app_version", "machine_name",  "system_version"};
  static const char* const kRecordNumbers[] = {"auto_fill", "old_na", "old_void",
                                               "old_hw",    "new_na", "new_void",
                                               "new_hw",    "signed", "review"};
  Json::Value out(Json::objectValue);
  for (const char* name : kVersionTexts) out[name] = TextOf(version, name);
  out["file_action"] = version->GetAttrInteger("file_action", 0);
  out["auto_save"] = version->GetAttrInteger("auto_save", 0);
  // For a version the signature keys are left out entirely when no field is named. Records differ:
  // they carry these keys even when empty.
  if (!version->GetAttrUTF8String("sign_field", "").IsEmpty()) {
    for (const char* name : kSignTexts) out[name] = TextOf(version, name);
    out["signed"] = version->GetAttrInteger("signed", 0);
    out["review"] = version->GetAttrInteger("review", 0);
  }
  Json::Value records(Json::arrayValue);
  for (vxi_xml2_node* record : VXXML2_GetElements(version, "record")) {
    Json::Value item(Json::objectValue);
    for (const char* name : kRecordTexts) item[name] = TextOf(record, name);
    for (const char* name : kRecordNumbers) item[name] = record->GetAttrInteger(name, 0);
    // Runs after the loops above have filled the item, so the mask overwrites the real values.
    // Done earlier, the loops would put them back.
    if (masked && masked(GetW(record, "name"))) {
      item["old_val"] = "******";
      item["new_val"] = "******";
    }
    records.append(std::move(item));
  }
  // Moved, not copied: a deep copy of many thousand records cost more
  // than reading them.
  out["records"] = std::move(records);
  return out;
}

}  // namespace

vx_string CRF_ModifyRecords::LoadFromPDFDocumentWithJson(pdf_document* doc) {
  return LoadJSON(doc ? doc->GetInfo() : nullptr, nullptr);
}

// Gives one flat array of versions across all streams, without showing which stream a version came
// from. No streams gives an empty string, but streams that are all refused give an empty JSON
// array.
vx_string CRF_ModifyRecords::LoadJSON(pdf_dictionary* info,
                                      const std::function<bool(const vx_wstring&)>& masked) {
  vx_array_tmpl<pdf_stream*> streams;
  Streams(info, streams);
  if (streams.GetSize() == 0) return vx_string();
  Json::Value versions(Json::arrayValue);
  for (int i = 0; i < streams.GetSize(); i++) {
    std::unique_ptr<vxi_xml2_doc> xml(RF_LoadModRecords(streams[i]));
    vxi_xml2_node* root = xml ? xml->GetRootElement() : nullptr;
    if (!IsModRecordsRoot(root)) continue;
    for (vxi_xml2_node* version : VXXML2_GetElements(root, "version"))
      versions.append(VersionJson(version, masked));
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  std::string text = Json::writeString(builder, versions) + "\n";
  return vx_string(text.data(), (int)text.size());
}

// Builds a new list, which the caller must delete, from every stored version and then the pending
// records. Without an Info dictionary it returns null and does not look at pending; an Info
// without streams still gives a list.
CRF_ModifyRecords* CRF_ModifyRecords::LoadFromPDFDocument(pdf_document* doc,
                                                          CRF_ModifyRecords* pending,
                                                          bool keepAll) {
  if (!doc || !doc->GetInfo()) return nullptr;
  CRF_ModifyRecords* list = new CRF_ModifyRecords(keepAll);
  vx_array_tmpl<pdf_stream*> streams;
  Streams(doc ? doc->GetInfo() : nullptr, streams);
  for (int i = 0; i < streams.GetSize(); i++) {
    std::unique_ptr<vxi_xml2_doc> xml(RF_LoadModRecords(streams[i]));
    vxi_xml2_node* root = xml ? xml->GetRootElement() : nullptr;
    if (!IsModRecordsRoot(root)) continue;
    for (vxi_xml2_node* version : VXXML2_GetElements(root, "version"))
      LoadModRecords(version, *list);
  }
  // Added last, so changes not yet saved follow the stored ones.
  if (pending) list->AddModifyRecords(*pending);
  return list;
}
