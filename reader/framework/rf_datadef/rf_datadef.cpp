// The reader's DataSpec configuration: records by name, tables,
// the ext-field index, logic scripts and the DVP list.
#include <json/value.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutexLocker>

#include "framework/base/rf_convert.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "rf_datadef_read.h"
#include "vx/vx_system.h"

using rf_datadef::Place;

namespace {

bool Empty(const wchar_t* text) { return !text || !*text; }

std::wstring Std(const vx_wstring& text) {
  return std::wstring(text.c_str(), static_cast<size_t>(text.GetLength()));
}

// A missing member or one of another type becomes an empty array, so the setters that replace a
// list then leave it empty.
QJsonArray ArrayMember(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toArray();
}

// Returns a reference into the object, or to a shared null that outlives the call, so no copy is
// made. jsoncpp's find accepts just an object or null, which is why callers test isObject before
// they come here.
const Json::Value& Member(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  const Json::Value* found = object.find(key, key + strlen(key));
  return found ? *found : kNull;
}

// The jsoncpp counterpart of the branch in the Qt UpdateFromJson; keep the two in step. The mere
// presence of data_check_list selects the first form, whatever its value: with null there, no
// record changes, yet the scripts and the DVP list are still replaced.
template <class Config, class Document>
void Apply(Config* config, const Document& root) {
  // A document is applied list by list: each setter takes the lock itself.
  if (root.isMember("data_check_list")) {
    config->SetDataCheckList(Member(root, "data_check_list"));
    config->SetLogicalScriptList(Member(root, "logical_script_list"));
    config->SetInitializeScript(Member(root, "initialize_script"));
    config->SetLogicalControlScript(Member(root, "logical_control"));
    config->SetDVPList(Member(root, "logical_verify_list"));
  } else {
    config->SetDataSpecTableList(Member(root, "data_spec_table_list"));
    config->SetLogicalScriptList(Member(root, "logical_script_list"));
  }
  // Has to come last: SetDataSpecTableList deletes the records and empties the ext-field index, so
  // fields applied earlier would be lost.
  if (root.isMember("ext_fields")) config->SetExtFields(Member(root, "ext_fields"));
}

}  // namespace

CRF_DataSpecConfig* CRF_DataSpecConfig::Create() { return new CRF_DataSpecConfig(); }

CRF_DataSpecConfig::CRF_DataSpecConfig()
    : m_DataSpecMap(10), m_LogicalScriptMap(10), m_ExtFieldMap(10) {}

// The maps store records and scripts as untyped pointers and cannot delete them, so Clear has to
// do it.
CRF_DataSpecConfig::~CRF_DataSpecConfig() { Clear(); }

void CRF_DataSpecConfig::Clear() {
  RemoveAllDataSpecs();
  RemoveAllLogicalScripts();
  m_InitializeScript = vx_wstring();
  m_LogicalControlScript = vx_wstring();
  m_DVPArray.clear();
}

// ---------------------------------------------------------------- documents

bool CRF_DataSpecConfig::UpdateFromJson(IRF_DataSpecHost* reader, const QByteArray& json) {
  VX_ASSERT(reader);
  if (json.isEmpty()) return false;
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // The whole text is parsed before the configuration is touched, so a malformed document or one
  // whose root is not an object changes nothing.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  CRF_DataSpecConfig* config = reader->GetDataSpecConfig();
  QJsonObject root = doc.object();
  if (root.contains(QLatin1String("data_check_list"))) {
    config->SetDataCheckList(ArrayMember(root, "data_check_list"));
    config->SetLogicalScriptList(ArrayMember(root, "logical_script_list"));
    // The setter is called even if the member is missing; it then gets an undefined value, and the
    // old script is replaced by whatever ReadScriptHolder makes of that.
    config->SetInitializeScript(root.value(QLatin1String("initialize_script")));
    config->SetLogicalControlScript(root.value(QLatin1String("logical_control")));
    config->SetDVPList(ArrayMember(root, "logical_verify_list"));
  } else {
    config->SetDataSpecTableList(ArrayMember(root, "data_spec_table_list"));
    config->SetLogicalScriptList(ArrayMember(root, "logical_script_list"));
  }
  // Comes after the record lists for the same reason as in Apply. Without this member the index is
  // not set here, but the table form has already emptied it.
  if (root.contains(QLatin1String("ext_fields")))
    config->SetExtFields(root.value(QLatin1String("ext_fields")).toObject());
  // Success means that the root was an object, not that its items were usable: those of the wrong
  // type or without a name are skipped silently.
  return true;
}

int CRF_DataSpecConfig::UpdateFromJson(IRF_DataSpecHost* reader, const char* text, int length) {
  VX_ASSERT(reader);
  if (!text) return 0;
  // Only -1 asks for the length to be measured; 0 and other negative values are refused. For
  // example, "{}" with -1 gives length 2, and an object without members takes the table form,
  // which removes the records and scripts there were.
  if (length == -1) length = static_cast<int>(strlen(text));
  if (length <= 0) return 0;
  Json::Value root;
  if (!rf_datadef::ParseJson(text, length, root) || !root.isObject()) return 0;
  Apply(reader->GetDataSpecConfig(), root);
  return 1;
}

// ---------------------------------------------------------------- lists

void CRF_DataSpecConfig::SetDataCheckList(const QJsonArray& list) {
  QMutexLocker lock(&m_Mutex);
  for (const QJsonValue& item : list) {
    if (!item.isObject()) continue;
    QJsonObject element = item.toObject();
    vx_wstring name = rf_datadef::TextOf(element.value(QLatin1String("name")));
    if (name.IsEmpty()) continue;
    // The list is merged, not replaced: a known name returns its present record, which is read
    // into again, and records not named in the list stay.
    CRF_DataSpec* ds = CheckAddDataSpec(nullptr, name.c_str());
    rf_datadef::ReadDataSpec(*ds, element, Place::kCheckList, vx_wstring());
  }
}

void CRF_DataSpecConfig::SetDataCheckList(const Json::Value& list) {
  QMutexLocker lock(&m_Mutex);
  // Anything but an array leaves the records as they are, since nothing is cleared here.
  if (!list.isArray()) return;
  for (Json::ArrayIndex i = 0; i < list.size(); i++) {
    const Json::Value& element = list[i];
    if (!element.isObject()) continue;
    vx_wstring name = rf_datadef::TextOf(Member(element, "name"));
    if (name.IsEmpty()) continue;
    CRF_DataSpec* ds = CheckAddDataSpec(nullptr, name.c_str());
    rf_datadef::ReadDataSpec(*ds, element, Place::kCheckList, vx_wstring());
  }
}

void CRF_DataSpecConfig::SetDataSpecTableList(const QJsonArray& list) {
  QMutexLocker lock(&m_Mutex);
  // Deletes the records, so pointers obtained earlier from GetDataSpec are no longer valid after a
  // table list is set.
  RemoveAllDataSpecs();
  for (const QJsonValue& item : list) {
    if (!item.isObject()) continue;
    QJsonObject table = item.toObject();
    vx_wstring tableName = rf_datadef::TextOf(table.value(QLatin1String("name")));
    if (tableName.IsEmpty()) continue;
    // A table named again keeps its first caption and place.
    if (m_TableMap.find(Std(tableName)) == m_TableMap.end()) {
      vx_wstring caption = rf_datadef::TextOf(table.value(QLatin1String("cn_name")));
      AddTable(tableName.c_str(), caption.c_str());
    }
    for (const QJsonValue& entry : ArrayMember(table, "data_specs")) {
      if (!entry.isObject()) continue;
      QJsonObject element = entry.toObject();
      vx_wstring name = rf_datadef::TextOf(element.value(QLatin1String("name")));
      if (name.IsEmpty()) continue;
      // A table named twice in the list gets the records of both entries, because this runs
      // whether or not the table was just added.
      CRF_DataSpec* ds = CheckAddDataSpec(tableName.c_str(), name.c_str());
      rf_datadef::ReadDataSpec(*ds, element, Place::kTable, tableName);
    }
  }
}

void CRF_DataSpecConfig::SetDataSpecTableList(const Json::Value& list) {
  QMutexLocker lock(&m_Mutex);
  RemoveAllDataSpecs();
  // An object is accepted as well as an array; its member values are taken as the tables and its
  // keys are ignored. The test follows the clearing, so any other value leaves no tables or
  // records.
  if (!list.isArray() && !list.isObject()) return;
  for (Json::Value::const_iterator it = list.begin(); it != list.end(); ++it) {
    const Json::Value& table = *it;
    if (!table.isObject()) continue;
    vx_wstring tableName = rf_datadef::TextOf(Member(table, "name"));
    if (tableName.IsEmpty()) continue;
    if (m_TableMap.find(Std(tableName)) == m_TableMap.end()) {
      vx_wstring caption = rf_datadef::TextOf(Member(table, "cn_name"));
      AddTable(tableName.c_str(), caption.c_str());
    }
    const Json::Value& specs = Member(table, "data_specs");
    // The table has been registered by now, so one without a data_specs array still appears, with
    // no records of its own.
    if (!specs.isArray()) continue;
    for (Json::ArrayIndex i = 0; i < specs.size(); i++) {
      const Json::Value& element = specs[i];
      if (!element.isObject()) continue;
      vx_wstring name = rf_datadef::TextOf(Member(element, "name"));
      if (name.IsEmpty()) continue;
      CRF_DataSpec* ds = CheckAddDataSpec(tableName.c_str(), name.c_str());
      rf_datadef::ReadDataSpec(*ds, element, Place::kTable, tableName);
    }
  }
}

void CRF_DataSpecConfig::SetExtFields(const QJsonObject& fields) {
  QMutexLocker lock(&m_Mutex);
  // Empties just the index. The records belong to m_DataSpecMap and stay there.
  m_ExtFieldMap.RemoveAll();
  // QJsonObject keeps its keys in ascending order.
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it.key().isEmpty() || !it.value().isObject()) continue;
    QJsonObject element = it.value().toObject();
    vx_wstring name = rf_datadef::TextOf(element.value(QLatin1String("name")));
    if (name.IsEmpty()) continue;
    // A field whose name matches a known record shares that record. Keys "a" and "b" that both
    // carry the name "n" give two index entries leading to one record.
    CRF_DataSpec* ds = CheckAddDataSpec(nullptr, name.c_str());
    m_ExtFieldMap.SetAt(RF_QString2VXWS(it.key()), ds);
    rf_datadef::ReadDataSpec(*ds, element, Place::kExtField, vx_wstring());
  }
}

void CRF_DataSpecConfig::SetExtFields(const Json::Value& fields) {
  QMutexLocker lock(&m_Mutex);
  m_ExtFieldMap.RemoveAll();
  if (!fields.isObject()) return;
  // Member names come sorted from jsoncpp's map.
  for (Json::Value::const_iterator it = fields.begin(); it != fields.end(); ++it) {
    std::string key = it.name();
    const Json::Value& element = *it;
    if (key.empty() || !element.isObject()) continue;
    vx_wstring name = rf_datadef::TextOf(Member(element, "name"));
    if (name.IsEmpty()) continue;
    CRF_DataSpec* ds = CheckAddDataSpec(nullptr, name.c_str());
    rf_datadef::ReadDataSpec(*ds, element, Place::kExtField, vx_wstring());
    if (Member(element, "code_list").isArray())
      m_ExtFieldMap.SetAt(vx_wstring::FromUTF8(key.data(), static_cast<int>(key.size())), ds);
  }
}

void CRF_DataSpecConfig::SetLogicalScriptList(const QJsonArray& list) {
  QMutexLocker lock(&m_Mutex);
  // Unlike the check list, this list replaces the earlier one, and pointers to the old scripts
  // become invalid.
  RemoveAllLogicalScripts();
  for (const QJsonValue& item : list) {
    if (!item.isObject()) continue;
    QJsonObject element = item.toObject();
    vx_wstring name = rf_datadef::TextOf(element.value(QLatin1String("name")));
    if (name.IsEmpty()) continue;
    // A name that occurs twice ends with the later script, as AddLogicalScript deletes the earlier
    // one.
    rf_datadef::ReadLogicalScript(*AddLogicalScript(name.c_str()), element);
  }
}

void CRF_DataSpecConfig::SetLogicalScriptList(const Json::Value& list) {
  QMutexLocker lock(&m_Mutex);
  RemoveAllLogicalScripts();
  // As with the tables, an object's member values serve as the list, and any other value leaves no
  // scripts.
  if (!list.isArray() && !list.isObject()) return;
  for (Json::Value::const_iterator it = list.begin(); it != list.end(); ++it) {
    const Json::Value& element = *it;
    if (!element.isObject()) continue;
    vx_wstring name = rf_datadef::TextOf(Member(element, "name"));
    if (name.IsEmpty()) continue;
    rf_datadef::ReadLogicalScript(*AddLogicalScript(name.c_str()), element);
  }
}

void CRF_DataSpecConfig::SetInitializeScript(const QJsonValue& holder) {
  QMutexLocker lock(&m_Mutex);
  m_InitializeScript = rf_datadef::ReadScriptHolder(holder);
}

void CRF_DataSpecConfig::SetInitializeScript(const Json::Value& holder) {
  QMutexLocker lock(&m_Mutex);
  m_InitializeScript = rf_datadef::ReadScriptHolder(holder);
}

void CRF_DataSpecConfig::SetLogicalControlScript(const QJsonValue& holder) {
  QMutexLocker lock(&m_Mutex);
  m_LogicalControlScript = rf_datadef::ReadScriptHolder(holder);
}

void CRF_DataSpecConfig::SetLogicalControlScript(const Json::Value& holder) {
  QMutexLocker lock(&m_Mutex);
  m_LogicalControlScript = rf_datadef::ReadScriptHolder(holder);
}

void CRF_DataSpecConfig::SetDVPList(const QJsonArray& list) {
  QMutexLocker lock(&m_Mutex);
  m_DVPArray.clear();
  // One entry serves the whole loop and append copies it, so ReadDVP must set all its fields
  // whenever it returns true.
  RF_DVPEntry entry;
  for (const QJsonValue& item : list) {
    if (rf_datadef::ReadDVP(item, entry)) m_DVPArray.append(entry);
  }
}

void CRF_DataSpecConfig::SetDVPList(const Json::Value& list) {
  QMutexLocker lock(&m_Mutex);
  m_DVPArray.clear();
  // The list is already empty at this point, so a value that is not an array leaves no entries.
  if (!list.isArray()) return;
  RF_DVPEntry entry;
  for (Json::ArrayIndex i = 0; i < list.size(); i++) {
    if (rf_datadef::ReadDVP(list[i], entry)) m_DVPArray.append(entry);
  }
}

// ---------------------------------------------------------------- text forms

namespace {

// The array of a JSON text; false when it is not one.
bool QtArray(const QString& json, QJsonArray& out) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return false;
  out = doc.array();
  return true;
}

bool JsonValue(const QString& json, Json::Value& out) {
  // The bytes need a named variable: constData points into them, and they must live until parsing
  // ends.
  QByteArray bytes = json.toUtf8();
  return rf_datadef::ParseJson(bytes.constData(), bytes.size(), out);
}

}  // namespace

void CRF_DataSpecConfig::SetDataSpecListJson(const QString& json) {
  QJsonArray list;
  // Text that is not a JSON array is ignored, while a valid one is merged into the present records
  // by SetDataCheckList.
  if (json.isEmpty() || !QtArray(json, list)) return;
  SetDataCheckList(list);
}

void CRF_DataSpecConfig::SetDVPListJson(const QString& json) {
  // A text that is not a list leaves the verification list as it was:
  // emptying it would silently switch every verification off.
  QJsonArray list;
  if (json.isEmpty() || !QtArray(json, list)) return;
  SetDVPList(list);
}

void CRF_DataSpecConfig::SetDataSpecTableListJson(const QString& json) {
  Json::Value list;
  // The kind of value is not checked here, because the setter takes an object as well as an array.
  // Text that fails to parse leaves the tables alone.
  if (json.isEmpty() || !JsonValue(json, list)) return;
  SetDataSpecTableList(list);
}

void CRF_DataSpecConfig::SetLogicalScriptListJson(const QString& json) {
  Json::Value list;
  if (json.isEmpty() || !JsonValue(json, list)) return;
  SetLogicalScriptList(list);
}

// ---------------------------------------------------------------- records

CRF_DataSpec* CRF_DataSpecConfig::CheckAddDataSpec(const wchar_t* table, const wchar_t* name) {
  // The name must not be empty. The setters check this and hold the mutex while they call.
  VX_ASSERT(!Empty(name));
  void* found = nullptr;
  // Records are found by name alone, across all tables. If "a" was added under T1, asking for it
  // under T2 returns the same record and does not list it under T2.
  if (m_DataSpecMap.Lookup(name, found)) return static_cast<CRF_DataSpec*>(found);
  CRF_DataSpec* ds = new CRF_DataSpec();
  m_DataSpecMap.SetAt(name, ds);
  // Check-list items and ext fields pass a null table, so records they create are listed under no
  // table.
  if (table) m_TableDataSpecMap[table].push_back(name);
  return ds;
}

// The configuration keeps ownership: callers must not delete the record, nor use it after it has
// been removed.
CRF_DataSpec* CRF_DataSpecConfig::GetDataSpec(const wchar_t* name) const {
  if (Empty(name)) return nullptr;
  return static_cast<CRF_DataSpec*>(m_DataSpecMap.GetValueAt(name));
}

void CRF_DataSpecConfig::RemoveDataSpec(const wchar_t* name) {
  if (Empty(name)) return;
  void* found = nullptr;
  if (!m_DataSpecMap.Lookup(name, found)) return;
  // The index must not lead to a deleted record.
  std::vector<vx_wstring> stale;
  VX_POSITION pos = m_ExtFieldMap.GetStartPosition();
  // Several keys may lead to the same record, so the walk goes through the whole index. Keys are
  // collected first and removed afterwards, as removing entries during the walk could upset the
  // position.
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_ExtFieldMap.GetNextAssoc(pos, key, value);
    if (value == found) stale.push_back(key);
  }
  for (const vx_wstring& key : stale) m_ExtFieldMap.RemoveKey(key);
  m_DataSpecMap.RemoveKey(name);
  delete static_cast<CRF_DataSpec*>(found);
}

void CRF_DataSpecConfig::RemoveAllDataSpecs() {
  // The index holds the same pointers as m_DataSpecMap without owning them, so it is just emptied.
  // Deleting through it as well would free records twice.
  m_ExtFieldMap.RemoveAll();
  m_TableNameArray.clear();
  m_TableMap.clear();
  m_TableDataSpecMap.clear();
  VX_POSITION pos = m_DataSpecMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    // Moves pos on to the next entry; the loop ends when it becomes null.
    m_DataSpecMap.GetNextAssoc(pos, key, value);
    delete static_cast<CRF_DataSpec*>(value);
  }
  m_DataSpecMap.RemoveAll();
}

// Callers check m_TableMap first: adding a name again would overwrite its caption and put it in
// m_TableNameArray twice.
void CRF_DataSpecConfig::AddTable(const wchar_t* name, const wchar_t* caption) {
  VX_ASSERT(name && caption);
  m_TableMap[name] = caption;
  m_TableNameArray.push_back(name);
}

CRF_LogicalScript* CRF_DataSpecConfig::AddLogicalScript(const wchar_t* name) {
  vx_wstring key(name ? name : L"");
  void* found = nullptr;
  // Replaces rather than reuses, so the caller gets a fresh script to read into, and the map entry
  // is overwritten below before the deleted one can be looked up.
  if (m_LogicalScriptMap.Lookup(key, found)) delete static_cast<CRF_LogicalScript*>(found);
  CRF_LogicalScript* script = new CRF_LogicalScript();
  m_LogicalScriptMap.SetAt(key, script);
  return script;
}

CRF_LogicalScript* CRF_DataSpecConfig::GetLogicalScript(const wchar_t* name) const {
  if (Empty(name)) return nullptr;
  return static_cast<CRF_LogicalScript*>(m_LogicalScriptMap.GetValueAt(name));
}

void CRF_DataSpecConfig::RemoveLogicalScript(const wchar_t* name) {
  if (Empty(name)) return;
  void* found = nullptr;
  if (!m_LogicalScriptMap.Lookup(name, found)) return;
  m_LogicalScriptMap.RemoveKey(name);
  delete static_cast<CRF_LogicalScript*>(found);
}

void CRF_DataSpecConfig::RemoveAllLogicalScripts() {
  VX_POSITION pos = m_LogicalScriptMap.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    m_LogicalScriptMap.GetNextAssoc(pos, key, value);
    delete static_cast<CRF_LogicalScript*>(value);
  }
  m_LogicalScriptMap.RemoveAll();
}

void CRF_DataSpecConfig::AddDVP(const RF_DVPEntry& entry) { m_DVPArray.append(entry); }

// Replaces the whole list, whereas AddDVP adds to its end without looking for duplicates.
void CRF_DataSpecConfig::SetDVPArray(const QVector<RF_DVPEntry>& entries) { m_DVPArray = entries; }
