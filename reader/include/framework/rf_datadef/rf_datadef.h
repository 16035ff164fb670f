// The trial's DataSpec as the reader holds it: one record per data
// item (type, format, limits, code list...), logic scripts by field or item
// name, the initialize and logical-control scripts and the verification
// (DVP) list. The page, the designer and the server hand it over as JSON;
// the form layer, form filling, scripts and windows read the members.
//
// Every list exists in a Qt form (QJsonValue and friends) and a jsoncpp
// form. Both read texts and flags by their own rules; a number given where
// a text is expected becomes its shortest decimal text in the Qt form (5,
// 2.5), and its printf text in the jsoncpp form (5, 2.500000).
#ifndef RF_DATADEF_H
#define RF_DATADEF_H

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVector>

#include "framework/rf_datadef/rf_datadef_host.h"
#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

// One data item. Plain data: readers use the members directly.
class CRF_DataSpec {
 public:
  CRF_DataSpec();

  // A new record (owned by the caller) read from one JSON object with a
  // non-empty "name"; m_JsonText keeps exactly the given bytes. Null for a
  // null or empty text (length -1: up to the zero byte), one that does not
  // parse (comments are accepted), or a record without a name.
  static CRF_DataSpec* LoadFromJson(const char* text, int length);

  vx_wstring m_Name;
  vx_wstring m_TableName;
  vx_wstring m_FieldName;
  vx_wstring m_Type;
  vx_wstring m_Format;
  vx_wstring m_Length;
  vx_wstring m_Code;
  // Item codes (never empty) and their titles, pairwise.
  vx_objectarray_tmpl<vx_wstring> m_CodeArray;
  vx_objectarray_tmpl<vx_wstring> m_TitleArray;
  vx_wstring m_Default;
  vx_wstring m_CnName;
  vx_wstring m_Min;
  vx_wstring m_Max;
  int m_bIncludeMin;
  int m_bIncludeMax;
  vx_wstring m_Desc;
  int m_bAllowEmpty;
  int m_bDisablePastDate;
  int m_bDisableFutureDate;
  // UTF-8 JSON text of the element the record was read from.
  vx_string m_JsonText;
};

// The logic scripts of one field or data item. An empty script lets the
// field's own action run; a non-zero m_bForbidden disables them all.
class CRF_LogicalScript {
 public:
  CRF_LogicalScript();

  vx_wstring m_Name;
  vx_wstring m_DSName;
  vx_wstring m_CalcScript;
  vx_wstring m_CheckScript;
  vx_wstring m_CheckDesc;
  vx_wstring m_ValidScript;
  vx_wstring m_ButtonUpScript;
  vx_wstring m_BlurScript;
  vx_wstring m_ChangeScript;
  int m_bForbidden;
};

// A DVP entry: {"dvp_no": QString, "script": QString (never empty)}.
typedef QMap<QString, QVariant> RF_DVPEntry;

class CRF_DataSpecConfig {
 public:
  static CRF_DataSpecConfig* Create();
  CRF_DataSpecConfig();
  ~CRF_DataSpecConfig();

  // Forgets every record, table, script and DVP entry.
  void Clear();

  // Applies a whole JSON object to the reader's configuration: the
  // check-list form ("data_check_list") merges items and replaces the
  // scripts and the DVP list; the table form replaces items and tables. An
  // "ext_fields" member replaces the ext-field index. Anything that is not
  // a JSON object changes nothing and gives false (0).
  static bool UpdateFromJson(IRF_DataSpecHost* reader, const QByteArray& json);
  static int UpdateFromJson(IRF_DataSpecHost* reader, const char* text, int length);

  // Merges the items into the records.
  void SetDataCheckList(const QJsonArray& list);
  void SetDataCheckList(const Json::Value& list);
  // Replaces all records, tables and the ext-field index.
  void SetDataSpecTableList(const QJsonArray& list);
  void SetDataSpecTableList(const Json::Value& list);
  // Replaces the ext-field index; the records named are merged.
  void SetExtFields(const QJsonObject& fields);
  void SetExtFields(const Json::Value& fields);
  void SetLogicalScriptList(const QJsonArray& list);
  void SetLogicalScriptList(const Json::Value& list);
  // {"script": text}; anything else empties the script.
  void SetInitializeScript(const QJsonValue& holder);
  void SetInitializeScript(const Json::Value& holder);
  void SetLogicalControlScript(const QJsonValue& holder);
  void SetLogicalControlScript(const Json::Value& holder);
  void SetDVPList(const QJsonArray& list);
  void SetDVPList(const Json::Value& list);

  // Text forms. An empty text, or one that does not parse as the list,
  // changes nothing.
  void SetDataSpecListJson(const QString& json);
  void SetDVPListJson(const QString& json);
  void SetDataSpecTableListJson(const QString& json);
  void SetLogicalScriptListJson(const QString& json);

  // The record of the name (not null, not empty), made when missing; a new
  // one joins the table when one is given.
  CRF_DataSpec* CheckAddDataSpec(const wchar_t* table, const wchar_t* name);
  CRF_DataSpec* GetDataSpec(const wchar_t* name) const;
  void RemoveDataSpec(const wchar_t* name);
  void RemoveAllDataSpecs();
  void AddTable(const wchar_t* name, const wchar_t* caption);
  // A new empty record under the name, replacing any record there.
  CRF_LogicalScript* AddLogicalScript(const wchar_t* name);
  CRF_LogicalScript* GetLogicalScript(const wchar_t* name) const;
  void RemoveLogicalScript(const wchar_t* name);
  void RemoveAllLogicalScripts();
  void AddDVP(const RF_DVPEntry& entry);
  void SetDVPArray(const QVector<RF_DVPEntry>& entries);

  QRecursiveMutex m_Mutex;
  // name -> CRF_DataSpec*, owned.
  vx_wstring2ptr_map m_DataSpecMap;
  std::vector<std::wstring> m_TableNameArray;
  std::map<std::wstring, std::wstring> m_TableMap;
  std::map<std::wstring, std::vector<std::wstring>> m_TableDataSpecMap;
  // name -> CRF_LogicalScript*, owned.
  vx_wstring2ptr_map m_LogicalScriptMap;
  vx_wstring m_InitializeScript;
  vx_wstring m_LogicalControlScript;
  QVector<RF_DVPEntry> m_DVPArray;
  // form field name -> a CRF_DataSpec* of m_DataSpecMap.
  vx_wstring2ptr_map m_ExtFieldMap;

 private:
  CRF_DataSpecConfig(const CRF_DataSpecConfig&) = delete;
  CRF_DataSpecConfig& operator=(const CRF_DataSpecConfig&) = delete;
};

#endif  // RF_DATADEF_H
