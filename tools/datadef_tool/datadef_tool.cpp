// datadef_tool: applies DataSpec documents to a reader, as the
// page, the designer or the server hand them over, and prints what the
// reader then holds.
//
//   datadef_tool apply [--jsoncpp] FILE...
//
// Applies the files in order (the Qt reader, or jsoncpp's with --jsoncpp)
// and prints the configuration as indented JSON: "data_specs" (by name),
// "tables", "ext_fields" (field name -> record name), "logical_scripts",
// "initialize_script", "logical_control" and "dvp". A file that cannot be
// read or is not a JSON object is reported and changes nothing; the exit
// status is then 1 (2 for a wrong command line).
#include <stdio.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"

namespace {

// Feeds each named file to a configuration update on one shared CRF_Reader, then prints what that
// reader holds as a single JSON document. Because the reader is shared, a later file works on what
// the earlier ones left, so the order of the arguments matters. Describe builds the output from
// the configuration: Sorted turns the pointer maps into ordered lists, and DefinitionObject and
// ScriptObject write out their entries. The configuration mixes two wide string types, and the
// Text overloads bring both to QString.
QString Text(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// The map's entries sorted by key, so the output is stable.
std::vector<std::pair<QString, void*>> Sorted(const vx_wstring2ptr_map& map) {
  std::vector<std::pair<QString, void*>> entries;
  // The position is null for an empty map and becomes null after the last entry, as GetNextAssoc
  // moves it on; that ends the loop.
  VX_POSITION pos = map.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value = nullptr;
    map.GetNextAssoc(pos, key, value);
    // Only the pointer is copied. The objects stay with the map, so the list must not outlive the
    // configuration.
    entries.emplace_back(Text(key), value);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

QJsonObject DefinitionObject(const CRF_DataSpec& ds) {
  QJsonObject object;
  object["name"] = Text(ds.m_Name);
  object["table_name"] = Text(ds.m_TableName);
  object["field_name"] = Text(ds.m_FieldName);
  object["type"] = Text(ds.m_Type);
  object["format"] = Text(ds.m_Format);
  object["length"] = Text(ds.m_Length);
  object["code"] = Text(ds.m_Code);
  QJsonArray codes;
  // The two arrays run in parallel: code i belongs to title i. Only the code array's size bounds
  // the loop, so the titles must be at least as many. A code "1" titled "Yes" comes out as ["1",
  // "Yes"].
  for (int i = 0; i < ds.m_CodeArray.GetSize(); i++)
    codes.append(QJsonArray{Text(ds.m_CodeArray[i]), Text(ds.m_TitleArray[i])});
  object["code_list"] = codes;
  object["default"] = Text(ds.m_Default);
  object["cn_name"] = Text(ds.m_CnName);
  object["min"] = Text(ds.m_Min);
  object["max"] = Text(ds.m_Max);
  object["include_min"] = ds.m_bIncludeMin;
  object["include_max"] = ds.m_bIncludeMax;
  object["desc"] = Text(ds.m_Desc);
  object["allow_empty"] = ds.m_bAllowEmpty;
  object["disable_past_date"] = ds.m_bDisablePastDate;
  object["disable_future_date"] = ds.m_bDisableFutureDate;
  // Passes the length explicitly, so the text does not end at an embedded NUL.
  object["json_text"] = QString::fromUtf8(ds.m_JsonText.c_str(), ds.m_JsonText.GetLength());
  return object;
}

QJsonObject ScriptObject(const CRF_LogicalScript& script) {
  QJsonObject object;
  object["name"] = Text(script.m_Name);
  object["ds_name"] = Text(script.m_DSName);
  object["calc_script"] = Text(script.m_CalcScript);
  object["check_script"] = Text(script.m_CheckScript);
  object["check_desc"] = Text(script.m_CheckDesc);
  object["valid_script"] = Text(script.m_ValidScript);
  object["button_up_script"] = Text(script.m_ButtonUpScript);
  object["blur_script"] = Text(script.m_BlurScript);
  object["change_script"] = Text(script.m_ChangeScript);
  object["forbidden"] = script.m_bForbidden;
  return object;
}

QJsonObject Describe(const CRF_DataSpecConfig& config) {
  QJsonObject out;
  QJsonObject defs;
  // The maps store void*, so nothing checks this cast: it has to name the type that the particular
  // map holds, here CRF_DataSpec and further down CRF_LogicalScript.
  for (const auto& entry : Sorted(config.m_DataSpecMap))
    defs[entry.first] = DefinitionObject(*static_cast<CRF_DataSpec*>(entry.second));
  out["data_specs"] = defs;
  QJsonArray tables;
  // The name array decides which tables appear and in which order. The two maps are only looked up
  // by name, so a table found in a map but not in this array is not printed.
  for (const std::wstring& name : config.m_TableNameArray) {
    QJsonObject table;
    table["name"] = Text(name);
    // Uses find because the configuration is const and a missing caption is allowed; it gives an
    // empty cn_name.
    auto caption = config.m_TableMap.find(name);
    table["cn_name"] = caption == config.m_TableMap.end() ? QString() : Text(caption->second);
    QJsonArray members;
    // A table without a member list still gets "data_specs", as an empty array, so the output
    // keeps one shape.
    auto list = config.m_TableDataSpecMap.find(name);
    if (list != config.m_TableDataSpecMap.end()) {
      for (const std::wstring& member : list->second) members.append(Text(member));
    }
    table["data_specs"] = members;
    tables.append(table);
  }
  out["tables"] = tables;
  QJsonObject ext;
  // The key is the external field's name and the value is the name of the record it points to, not
  // the whole definition.
  for (const auto& entry : Sorted(config.m_ExtFieldMap))
    ext[entry.first] = Text(static_cast<CRF_DataSpec*>(entry.second)->m_Name);
  out["ext_fields"] = ext;
  QJsonObject scripts;
  for (const auto& entry : Sorted(config.m_LogicalScriptMap))
    scripts[entry.first] = ScriptObject(*static_cast<CRF_LogicalScript*>(entry.second));
  out["logical_scripts"] = scripts;
  out["initialize_script"] = Text(config.m_InitializeScript);
  out["logical_control"] = Text(config.m_LogicalControlScript);
  QJsonArray dvp;
  // Kept in array order and not sorted, so repeated entries stay visible.
  for (const RF_DVPEntry& entry : config.m_DVPArray) dvp.append(QJsonObject::fromVariantMap(entry));
  out["dvp"] = dvp;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 2;
  // The count is tested first, so argv[2] is read only when it exists. The switch is recognised
  // only directly after "apply"; anywhere later it is taken as a file name.
  bool jsoncpp = argc > 2 && QByteArray(argv[2]) == "--jsoncpp";
  if (jsoncpp) first = 3;
  // With "apply --jsoncpp" and no file, argc is 3 and first is 3, so the usage text is printed.
  // The count test also guards the read of argv[1].
  if (argc <= first || QByteArray(argv[1]) != "apply") {
    fprintf(stderr, "usage: datadef_tool apply [--jsoncpp] FILE...\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  CRF_Reader reader;
  int status = 0;
  for (int i = first; i < argc; i++) {
    QFile file(QString::fromLocal8Bit(argv[i]));
    if (!file.open(QIODevice::ReadOnly)) {
      fprintf(stderr, "datadef_tool: %s: cannot be read\n", argv[i]);
      // Remembers the failure but goes on, so the remaining files are still applied and the result
      // is still printed.
      status = 1;
      continue;
    }
    QByteArray bytes = file.readAll();
    // The two overloads report differently: the jsoncpp one counts as applied only when it returns
    // exactly 1, the Qt one is used directly as a truth value.
    bool applied =
        jsoncpp ? CRF_DataSpecConfig::UpdateFromJson(&reader, bytes.constData(), bytes.size()) == 1
                : CRF_DataSpecConfig::UpdateFromJson(&reader, bytes);
    if (!applied) {
      fprintf(stderr, "datadef_tool: %s: not a JSON object; nothing changed\n", argv[i]);
      status = 1;
    }
  }
  // Printed after the last file, so it shows the combined state and not one result per file.
  QByteArray text = QJsonDocument(Describe(*reader.GetDataSpecConfig())).toJson();
  fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  return status;
}
