// The DataSpec configuration: both readers' value rules, merging
// against replacing, tables, ext fields, scripts and the DVP list, and the
// element texts beside Python's json module.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "test_support.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

std::string Fixture(const char* name) { return vxtest::DataDir() + "/dataspec/" + name; }

QByteArray ReadFixture(const char* name) {
  std::string data;
  EXPECT_TRUE(vxtest::ReadFile(Fixture(name), &data)) << name;
  return QByteArray::fromStdString(data);
}

QStringList Codes(const CRF_DataSpec* ds) {
  QStringList out;
  for (int i = 0; i < ds->m_CodeArray.GetSize(); i++)
    out << Q(ds->m_CodeArray[i]) + "=" + Q(ds->m_TitleArray[i]);
  return out;
}

// One element read by each reader: through a check list (Qt) and through
// LoadFromJson (jsoncpp).
struct Read {
  CRF_Reader reader;
  CRF_DataSpec* qt = nullptr;
  CRF_DataSpec* json = nullptr;
  explicit Read(const QByteArray& element) {
    QByteArray doc = "{\"data_check_list\": [" + element + "]}";
    EXPECT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, doc)) << element.constData();
    qt = reader.GetDataSpecConfig()->GetDataSpec(L"A");
    json = CRF_DataSpec::LoadFromJson(element.constData(), element.size());
  }
  ~Read() { delete json; }
};

TEST(DataSpecRecords, ValueRulesOfBothReaders) {
  // A number given as a text keeps its value in the Qt reader (shortest
  // decimal text) instead of being lost; jsoncpp keeps its printf texts.
  struct {
    const char* value;
    const char* qtText;
    int qtFlag;
    const char* jsonText;
    int jsonFlag;
  } cases[] = {
      {"\"5\"", "5", 0, "5", 1},
      {"5", "5", 1, "5", 1},
      {"5.5", "5.5", 0, "5.500000", 1},
      {"1.0", "1", 1, "1.000000", 1},
      {"0.5", "0.5", 0, "0.500000", 0},
      {"-3", "-3", 1, "-3", 1},
      {"3000000000", "3000000000", 0, "3000000000", 1},
      {"1e21", "1e+21", 0, "1000000000000000000000.000000", 1},
      {"true", "", 0, "true", 1},
      {"false", "", 0, "false", 0},
      {"null", "", 0, "", 0},
      {"[1]", "", 0, "", 0},
      {"{\"a\": 1}", "", 0, "", 0},
      {"\"yes\"", "yes", 0, "yes", 0},
      {"\"1\"", "1", 0, "1", 1},
  };
  for (const auto& c : cases) {
    QByteArray v(c.value);
    Read read("{\"name\": \"A\", \"min\": " + v + ", \"include_min\": " + v +
              ", \"allow_empty\": " + v + "}");
    ASSERT_NE(nullptr, read.qt) << c.value;
    ASSERT_NE(nullptr, read.json) << c.value;
    EXPECT_EQ(QString(c.qtText), Q(read.qt->m_Min)) << c.value;
    EXPECT_EQ(c.qtFlag, read.qt->m_bIncludeMin) << c.value;
    EXPECT_EQ(c.qtFlag, read.qt->m_bAllowEmpty) << c.value;
    EXPECT_EQ(QString(c.jsonText), Q(read.json->m_Min)) << c.value;
    EXPECT_EQ(c.jsonFlag, read.json->m_bIncludeMin) << c.value;
  }
}

TEST(DataSpecRecords, CodeListsKeepCodesAndTitlesInStep) {
  struct {
    const char* list;
    const char* expected;  // code=title, joined with |
  } cases[] = {
      {R"([{"item_code": "1", "item_title": "yes"}, {"item_code": "2"}])", "1=yes|2="},
      {R"([{"item_code": "", "item_title": "t"}, {"item_title": "t"}, "x", 3])", ""},
      // A numeric code is kept by both readers (the Qt reader used to drop it).
      {R"([{"item_code": 7, "item_title": "seven"}])", "7=seven"},
      {R"({"item_code": "1"})", ""},
  };
  for (const auto& c : cases) {
    Read read(QByteArray("{\"name\": \"A\", \"code_list\": ") + c.list + "}");
    ASSERT_NE(nullptr, read.qt);
    ASSERT_NE(nullptr, read.json);
    EXPECT_EQ(QString(c.expected), Codes(read.qt).join('|')) << c.list;
    EXPECT_EQ(QString(c.expected), Codes(read.json).join('|')) << c.list;
  }
}

TEST(DataSpecRecords, LoadFromJsonKeepsTheInputBytes) {
  const char* text =
      "/* made by hand */ {\"name\": \"AGE\", \"table_name\": \"DM\", "
      "\"default\": \"7\", \"include_max\": \"1\"}";
  CRF_DataSpec* ds = CRF_DataSpec::LoadFromJson(text, -1);
  ASSERT_NE(nullptr, ds);
  EXPECT_EQ(QString("DM"), Q(ds->m_TableName));
  EXPECT_EQ(QString("7"), Q(ds->m_Default));
  EXPECT_EQ(1, ds->m_bIncludeMax);
  EXPECT_STREQ(text, ds->m_JsonText.c_str());
  delete ds;
  for (const char* bad : {"", "[{\"name\": \"A\"}]", "{\"name\": \"\"}", "{\"name\": ", "7"})
    EXPECT_EQ(nullptr, CRF_DataSpec::LoadFromJson(bad, -1)) << bad;
  EXPECT_EQ(nullptr, CRF_DataSpec::LoadFromJson("{\"name\": \"A\"}", 0));
  EXPECT_EQ(nullptr, CRF_DataSpec::LoadFromJson(nullptr, -1));
}

TEST(DataSpecRecords, ScriptsAndVerificationEntries) {
  CRF_Reader reader;
  CRF_DataSpecConfig* config = reader.GetDataSpecConfig();
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, ReadFixture("checklist.json")));
  ASSERT_EQ(2, config->m_DVPArray.size());
  EXPECT_EQ(QString("V1"), config->m_DVPArray[0]["dvp_no"].toString());
  EXPECT_EQ(QString("verify1();"), config->m_DVPArray[0]["script"].toString());
  // A numeric number keeps its digits in both readers.
  EXPECT_EQ(QString("12"), config->m_DVPArray[1]["dvp_no"].toString());
  EXPECT_EQ(QString("control();"), Q(config->m_LogicalControlScript));
  EXPECT_EQ(QString("up()"), Q(config->GetLogicalScript(L"N")->m_ButtonUpScript));

  struct {
    const char* list;
    const char* expected;  // dvp_no:script, joined with |
  } jsoncppCases[] = {
      {R"([{"dvp_no": 12, "script": "a"}, {"dvp_no": 1.5, "script": "b"}])", "12:a|1.5:b"},
      {R"([{"dvp_no": "x", "script": ""}, {"script": "c"}, 4])", ":c"},
  };
  for (const auto& c : jsoncppCases) {
    QByteArray doc =
        QByteArray("{\"data_check_list\": [], \"logical_verify_list\": ") + c.list + "}";
    ASSERT_EQ(1, CRF_DataSpecConfig::UpdateFromJson(&reader, doc.constData(), doc.size()));
    QStringList got;
    for (const RF_DVPEntry& e : config->m_DVPArray)
      got << e["dvp_no"].toString() + ":" + e["script"].toString();
    EXPECT_EQ(QString(c.expected), got.join('|')) << c.list;
  }

  // "forbidden": the Qt reader stores 1, jsoncpp the integer itself.
  QByteArray scripts = R"({"data_check_list": [], "logical_script_list": [
      {"name": "F", "forbidden": 2, "calc_script": "c"}]})";
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, scripts));
  EXPECT_EQ(1, config->GetLogicalScript(L"F")->m_bForbidden);
  ASSERT_EQ(1, CRF_DataSpecConfig::UpdateFromJson(&reader, scripts.constData(), -1));
  EXPECT_EQ(2, config->GetLogicalScript(L"F")->m_bForbidden);
  EXPECT_EQ(nullptr, config->GetLogicalScript(L"f"));
  EXPECT_EQ(nullptr, config->GetLogicalScript(L""));
  EXPECT_EQ(nullptr, config->GetLogicalScript(nullptr));
}

TEST(DataSpecConfig, TablesRepeatedNamesAndExtFields) {
  CRF_Reader reader;
  CRF_DataSpecConfig* config = reader.GetDataSpecConfig();
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, ReadFixture("tables.json")));
  // DM twice: once in the order, with its first caption; the nameless
  // table and its items are skipped.
  EXPECT_EQ((std::vector<std::wstring>{L"DM", L"VS"}), config->m_TableNameArray);
  EXPECT_EQ(L"Demographics", config->m_TableMap[L"DM"]);
  EXPECT_EQ((std::vector<std::wstring>{L"AGE", L"SEX", L"X", L"WEIGHT"}),
            config->m_TableDataSpecMap[L"DM"]);
  EXPECT_TRUE(config->m_TableDataSpecMap[L"VS"].empty());
  EXPECT_EQ(nullptr, config->GetDataSpec(L"LOST"));
  EXPECT_EQ(nullptr, config->GetDataSpec(L"age"));

  const CRF_DataSpec* age = config->GetDataSpec(L"AGE");
  ASSERT_NE(nullptr, age);
  EXPECT_EQ(QString("18"), Q(age->m_Min));
  EXPECT_EQ(QString("DM"), Q(age->m_TableName));
  const CRF_DataSpec* sex = config->GetDataSpec(L"SEX");
  EXPECT_EQ(QStringList({"1=男", "2=女", "9="}), Codes(sex));

  // X: one record, read last from the ext field F2, holding every item.
  const CRF_DataSpec* x = config->GetDataSpec(L"X");
  ASSERT_NE(nullptr, x);
  EXPECT_EQ(QString("ext two"), Q(x->m_CnName));
  EXPECT_EQ(QString(""), Q(x->m_TableName));
  EXPECT_EQ(QString(""), Q(x->m_FieldName)) << "an ext field without field_name empties it";
  EXPECT_EQ(QStringList({"a=A", "b=B", "c=C", "d=D ✓ <&>"}), Codes(x));
  EXPECT_EQ(3, config->m_ExtFieldMap.GetCount());
  EXPECT_EQ(x, config->m_ExtFieldMap.GetValueAt(L"F1"));
  EXPECT_EQ(x, config->m_ExtFieldMap.GetValueAt(L"F2"));
  EXPECT_EQ(config->GetDataSpec(L"NEW"), config->m_ExtFieldMap.GetValueAt(L"F3"));
  EXPECT_EQ(QString("DM_AGE"), Q(config->GetLogicalScript(L"DM_AGE")->m_Name));
  EXPECT_EQ(QString("second"), Q(config->GetLogicalScript(L"DM_AGE")->m_ValidScript));
  EXPECT_TRUE(config->GetLogicalScript(L"DM_AGE")->m_CalcScript.IsEmpty());

  // Removing a record drops the index entries that led to it.
  config->RemoveDataSpec(L"X");
  EXPECT_EQ(nullptr, config->GetDataSpec(L"X"));
  EXPECT_EQ(1, config->m_ExtFieldMap.GetCount());

  // The jsoncpp form indexes an ext field only with a code-list array.
  QByteArray ext = R"({"data_check_list": [], "ext_fields": {
      "A": {"name": "R1"}, "B": {"name": "R2", "code_list": []}}})";
  ASSERT_EQ(1, CRF_DataSpecConfig::UpdateFromJson(&reader, ext.constData(), -1));
  EXPECT_NE(nullptr, config->GetDataSpec(L"R1"));
  EXPECT_EQ(nullptr, config->m_ExtFieldMap.GetValueAt(L"A"));
  EXPECT_EQ(config->GetDataSpec(L"R2"), config->m_ExtFieldMap.GetValueAt(L"B"));
}

TEST(DataSpecConfig, MergeAgainstReplace) {
  CRF_Reader reader;
  CRF_DataSpecConfig* config = reader.GetDataSpecConfig();
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, ReadFixture("tables.json")));
  config->m_InitializeScript = L"init();";

  // A check list merges: known records keep table, field name, length,
  // default and text; their code list is restated; new names join no table.
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, ReadFixture("checklist.json")));
  const CRF_DataSpec* age = config->GetDataSpec(L"AGE");
  EXPECT_EQ(QString("Age (years)"), Q(age->m_CnName));
  EXPECT_EQ(QString("99"), Q(age->m_Max));
  EXPECT_EQ(QString("DM_AGE"), Q(age->m_FieldName));
  EXPECT_EQ(QString("3"), Q(age->m_Length));
  EXPECT_EQ(QString("DM"), Q(age->m_TableName));
  EXPECT_EQ(QStringList({"u=unknown"}), Codes(age));
  EXPECT_TRUE(std::string(age->m_JsonText.c_str()).find("\"min\": 18") != std::string::npos);
  EXPECT_NE(nullptr, config->GetDataSpec(L"NEW2"));
  EXPECT_EQ(2u, config->m_TableNameArray.size());
  EXPECT_EQ(3, config->m_ExtFieldMap.GetCount()) << "no ext_fields: index unchanged";
  EXPECT_TRUE(config->m_InitializeScript.IsEmpty()) << "absent script empties it";
  EXPECT_EQ(nullptr, config->GetLogicalScript(L"DM_AGE"));

  // "{}" is the table form: records, tables, index and scripts go; the
  // initialize and control scripts and the DVP list stay.
  config->m_InitializeScript = L"init();";
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, QByteArray("{}")));
  EXPECT_EQ(0, config->m_DataSpecMap.GetCount());
  EXPECT_TRUE(config->m_TableNameArray.empty());
  EXPECT_EQ(0, config->m_ExtFieldMap.GetCount());
  EXPECT_EQ(0, config->m_LogicalScriptMap.GetCount());
  EXPECT_EQ(QString("init();"), Q(config->m_InitializeScript));
  EXPECT_EQ(QString("control();"), Q(config->m_LogicalControlScript));
  EXPECT_EQ(2, config->m_DVPArray.size());

  // What is not a JSON object changes nothing.
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&reader, ReadFixture("tables.json")));
  for (const char* bad : {"", "[]", "[{\"data_check_list\": []}]", "7", "{\"data_check_list\": "}) {
    EXPECT_FALSE(CRF_DataSpecConfig::UpdateFromJson(&reader, QByteArray(bad))) << bad;
    EXPECT_EQ(0, CRF_DataSpecConfig::UpdateFromJson(&reader, bad, -1)) << bad;
    EXPECT_NE(nullptr, config->GetDataSpec(L"AGE")) << bad;
    EXPECT_EQ(2u, config->m_TableNameArray.size()) << bad;
  }
}

TEST(DataSpecConfig, TextEntryPointsLeaveListsOnBadText) {
  CRF_Reader reader;
  CRF_DataSpecConfig* config = reader.GetDataSpecConfig();
  config->SetDVPListJson(R"([{"dvp_no": "1", "script": "keep();"}])");
  config->SetDataSpecListJson(R"([{"name": "A", "cn_name": "kept"}])");
  for (const char* bad : {"", "not json", "{\"dvp_no\": \"1\"}", "[{\"dvp_no\": "}) {
    config->SetDVPListJson(bad);
    config->SetDataSpecListJson(bad);
    // A verification list that does not parse must not switch every
    // verification off.
    ASSERT_EQ(1, config->m_DVPArray.size()) << bad;
    EXPECT_EQ(QString("keep();"), config->m_DVPArray[0]["script"].toString()) << bad;
    EXPECT_EQ(QString("kept"), Q(config->GetDataSpec(L"A")->m_CnName)) << bad;
  }
  config->SetDataSpecTableListJson(R"([{"name": "T", "data_specs": [{"name": "B"}]}])");
  EXPECT_EQ(nullptr, config->GetDataSpec(L"A"));
  EXPECT_NE(nullptr, config->GetDataSpec(L"B"));
  config->SetDataSpecTableListJson("not json");
  EXPECT_NE(nullptr, config->GetDataSpec(L"B"));
  config->SetLogicalScriptListJson(R"([{"name": "S", "forbidden": 1}])");
  EXPECT_EQ(1, config->GetLogicalScript(L"S")->m_bForbidden);
}

// The element texts the tool prints equal Python's indented, sorted dump of
// the same elements, and the tool lists exactly the elements Python finds.
TEST(DataSpecTool, ElementTextsEqualPythonJsonDumps) {
  VX_REQUIRE_TOOL("python3");
  std::string out;
  std::string cmd =
      vxtest::ShellQuote(VX_DATADEF_TOOL) + " apply " + vxtest::ShellQuote(Fixture("tables.json"));
  ASSERT_EQ(0, vxtest::RunCommand(cmd, &out));
  QJsonObject printed = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  QJsonObject specs = printed["data_specs"].toObject();
  ASSERT_FALSE(specs.isEmpty());

  // Python: the text of the element each record was read from last (ext
  // fields after tables, in key order).
  const char* script = R"(
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
last = {}
for table in doc["data_spec_table_list"]:
    if not isinstance(table.get("name"), str) or not table["name"]:
        continue
    for e in table.get("data_specs", []):
        if isinstance(e, dict) and isinstance(e.get("name"), str) and e["name"]:
            last[e["name"]] = e
for key in sorted(doc["ext_fields"]):
    e = doc["ext_fields"][key]
    if key and isinstance(e, dict) and isinstance(e.get("name"), str) and e["name"]:
        last[e["name"]] = e
out = {n: json.dumps(e, indent=4, sort_keys=True, ensure_ascii=False) + "\n" for n, e in last.items()}
sys.stdout.write(json.dumps(out))
)";
  std::string expectedText;
  ASSERT_EQ(0, vxtest::RunCommand("python3 -c " + vxtest::ShellQuote(script) + " " +
                                      vxtest::ShellQuote(Fixture("tables.json")),
                                  &expectedText));
  QJsonObject expected = QJsonDocument::fromJson(QByteArray::fromStdString(expectedText)).object();
  ASSERT_FALSE(expected.isEmpty());
  for (const QString& name : expected.keys()) {
    ASSERT_TRUE(specs.contains(name)) << name.toStdString();
    EXPECT_EQ(expected[name].toString().toStdString(),
              specs[name].toObject()["json_text"].toString().toStdString())
        << name.toStdString();
  }
  for (const QString& name : specs.keys())
    EXPECT_TRUE(expected.contains(name)) << name.toStdString();

  // A file that is no JSON object is reported, and the others still apply.
  std::string bad = vxtest::ScratchDir() + "/bad.json";
  ASSERT_TRUE(vxtest::WriteFile(bad, "[1, 2]"));
  std::string both;
  EXPECT_EQ(1, vxtest::RunCommand(vxtest::ShellQuote(VX_DATADEF_TOOL) + " apply " +
                                      vxtest::ShellQuote(Fixture("tables.json")) + " " +
                                      vxtest::ShellQuote(bad) + " 2>/dev/null",
                                  &both));
  EXPECT_EQ(out, both);
  EXPECT_EQ(2, vxtest::RunCommand(vxtest::ShellQuote(VX_DATADEF_TOOL) + " 2>/dev/null"));
}

}  // namespace
