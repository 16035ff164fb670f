// The clinical variable set: what its JSON stores keep and drop, the value
// rule shared with the reader's variables, path lookups and the SAS field
// tests, and the globalvars tool beside python3's json module and jq.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_globalvarset.h"
#include "test_support.h"

namespace {

// CRF_GlobalVarSet::LoadFromJson hands back a raw pointer that the caller must delete, or null
// when no set was made. Wrapping each result at once keeps a failed assertion from leaking it.
typedef std::unique_ptr<CRF_GlobalVarSet> SetPtr;

// Passes the length explicitly, so the parser sees exactly the bytes of the string. The result is
// null when the text does not make a set, so callers check it before use.
SetPtr Load(const std::string& text) {
  return SetPtr(CRF_GlobalVarSet::LoadFromJson(text.c_str(), static_cast<int>(text.size())));
}

std::string Fixture(const char* name) { return vxtest::DataDir() + "/globalvars/" + name; }

// The checks here are EXPECT_TRUE because gtest's fatal ASSERT macros return without a value and
// so do not compile in a function that returns one. A failed load therefore comes back as null,
// and each test has to ASSERT_TRUE the result before dereferencing it.
SetPtr LoadFixture() {
  std::string text;
  EXPECT_TRUE(vxtest::ReadFile(Fixture("record.json"), &text));
  SetPtr set = Load(text);
  EXPECT_TRUE(set);
  return set;
}

TEST(GlobalVarSetLoad, RootsThatDoNotMakeASet) {
  // A length of -1 means the text runs to its terminating zero, while 0 is taken literally: "{}"
  // with -1 makes a set, the same "{}" with 0 is empty input and makes none.
  struct Case {
    const char* text;
    int length;
    bool made;
  } cases[] = {
      {"{}", -1, true},     {"[]", -1, false},       {"", -1, false},
      {"{}", 0, false},     {"not json", -1, false}, {"null", -1, false},
      {"\"x\"", -1, false}, {"// c\n{}", -1, true},  {"{\"a\":1", -1, false},
  };
  for (const Case& c : cases) {
    SetPtr set(CRF_GlobalVarSet::LoadFromJson(c.text, c.length));
    EXPECT_EQ(c.made, set != nullptr) << c.text << " " << c.length;
    if (set) {
      EXPECT_TRUE(set->GlobalData().isEmpty());
      EXPECT_TRUE(set->SubjectData().isEmpty());
      EXPECT_TRUE(set->SASData().isEmpty());
    }
  }
  EXPECT_EQ(nullptr, CRF_GlobalVarSet::LoadFromJson(nullptr, -1));
  // Deep nesting is unparsable input, never an abort.
  const std::string deep(100000, '[');
  // The first text nests at the root. The second puts the same 100000 brackets below a member of
  // an object, so a depth limit must hold there as well and not just for the outermost value.
  EXPECT_EQ(nullptr, Load(deep));
  EXPECT_EQ(nullptr, Load("{\"global_data\":" + deep));
}

TEST(GlobalVarSetLoad, MemberOfTheWrongKindLeavesOnlyItsStoreEmpty) {
  // subject_data is an object where an array is expected, so that store stays empty, while
  // global_data and sas_data beside it still load.
  SetPtr set = Load(R"({"global_data":{"A":"1"},"subject_data":{"A":"1"},
                        "sas_data":{"LB":{"1":{"1_0":{"X":"y"}}}},"other":1})");
  ASSERT_TRUE(set);
  EXPECT_EQ(QStringLiteral("1"), set->GlobalData().value("A"));
  EXPECT_TRUE(set->SubjectData().isEmpty());
  EXPECT_EQ(1, set->SASData().size());
}

TEST(GlobalVarSetValues, ValueRuleForEveryKind) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  // Large integers and fractions are written differently: "12345678901" keeps all eleven digits,
  // while "1.23457e+06" is cut to six significant ones. Names such as D are present with an empty
  // text, which is not the same as being absent.
  struct Row {
    const char* name;
    const char* text;  // null: absent
  } rows[] = {
      {"A", "1"},           {"B", "2.5"},
      {"C", "true"},        {"D", ""},
      {"E", nullptr},       {"F", nullptr},
      {"G", "3000000000"},  {"H", "1.23457e+06"},
      {"I", "12345678901"}, {"J", "-7"},
      {"K", "3"},           {"L", "1e+300"},
      {"", nullptr},        {"NAME", "\xe6\x9d\x8e\xe5\x9b\x9b \"q\""},
  };
  for (const Row& r : rows) {
    const QString name = QString::fromUtf8(r.name);
    // A null text asserts that the name was dropped, so the row ends here; the presence check
    // below would fail for it.
    if (!r.text) {
      EXPECT_FALSE(set->GlobalData().contains(name)) << r.name;
      continue;
    }
    ASSERT_TRUE(set->GlobalData().contains(name)) << r.name;
    EXPECT_EQ(QString::fromUtf8(r.text), set->GlobalData().value(name)) << r.name;
  }
}

// The reader's variables follow the same rule: identifiers beyond 32 bits
// keep their digits in both.
TEST(GlobalVarSetValues, ReaderVariablesShareTheRule) {
  const char* json = R"({"A":1,"B":2.5,"C":true,"D":null,"G":3000000000,"H":1234567.5,
                         "I":12345678901,"L":1e300,"S":"x","E":{},"F":[]})";
  CRF_Reader reader;
  reader.SetGlobalDataJson(QString::fromUtf8(json));
  CRF_GlobalVarSet set;
  set.SetGlobalDataJson(QString::fromUtf8(json));
  // Comparing the whole maps also covers the dropped names: E and F must be missing from both
  // sides, not just from one.
  EXPECT_EQ(set.GlobalData(), reader.GetVarSet());
  // Equality alone would still hold if both sides lost digits in the same way, so one long
  // identifier is pinned to its exact text.
  EXPECT_EQ(QStringLiteral("12345678901"), set.GlobalData().value("I"));
}

TEST(GlobalVarSetValues, SubjectsKeepEveryNonEmptyObject) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  ASSERT_EQ(3, set->SubjectData().size());  // {"x":{}}, {"A":"1","N":2}, {"":1}
  // An object counts as non-empty by its members in the JSON, not by what survives the value rule.
  // {"x":{}} keeps its place as an empty map because its one member yields no text, and {"":1}
  // does so because an empty name is dropped.
  EXPECT_TRUE(set->SubjectData()[0].isEmpty());
  EXPECT_EQ(QStringLiteral("1"), set->SubjectData()[1].value("A"));
  EXPECT_EQ(QStringLiteral("2"), set->SubjectData()[1].value("N"));
  EXPECT_TRUE(set->SubjectData()[2].isEmpty());

  CRF_GlobalVarSet small;
  small.SetSubjectDataJson(R"([null, 5, {}, {"x":{}}, {"A":"1"}])");
  // Of the five elements, null, 5 and {} are skipped, {"x":{}} is stored as an empty map and
  // written as null, and the last is written in full. The round trip is not exact: reading this
  // output again would skip the null and leave one subject.
  EXPECT_EQ(QStringLiteral("[\n   null,\n   {\n      \"A\" : \"1\"\n   }\n]\n"),
            small.GetSubjectDataJson());
  small.ClearSubjectData();
  EXPECT_EQ(QStringLiteral("[]\n"), small.GetSubjectDataJson());
}

TEST(GlobalVarSetValues, SASFieldsListsAndDroppedLevels) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  const CRF_GlobalVarSet::FieldMap item = set->SASData()["LB"]["9"]["1_0"];
  // The empty texts hold their places in the list, so "x" stays fourth and positions are not
  // shifted.
  EXPECT_EQ(QStringList({"1", "", "", "x"}), item.value("HGB").toStringList());
  // QVariant::toStringList also turns a single string into a one-element list, so the stored type
  // is checked separately.
  EXPECT_EQ(QVariant::StringList, item.value("HGB").type());
  EXPECT_TRUE(item.contains("EMPTY"));
  EXPECT_FALSE(item.contains("O"));
  EXPECT_FALSE(item.contains(""));
  EXPECT_FALSE(set->SASData()["LB"].contains("bad"));
  EXPECT_FALSE(set->SASData().contains("N"));
  EXPECT_FALSE(set->SASData().contains(""));
  // A domain whose only record is not an object stays, empty, and is
  // written as null.
  ASSERT_TRUE(set->SASData().contains("Z"));
  EXPECT_TRUE(set->SASData()["Z"].isEmpty());
  EXPECT_TRUE(set->SASItemIndex().contains("Z"));
  EXPECT_TRUE(set->SASItemIndex()["Z"].isEmpty());
  EXPECT_TRUE(set->GetSASDataJson().contains("\"Z\" : null"));
  EXPECT_TRUE(set->GetSASDataJson().contains("\"EMPTY\" : null"));
}

TEST(GlobalVarSetValues, ItemIndexSortsByNumbers) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  QStringList order;
  for (const CRF_SASItem& item : set->SASItemIndex()["LB"])
    order << item["record"] + ":" + item["visit"] + ":" + item["sequence"];
  // Sorted as texts, "10" would come before "3"; as numbers the order is 3, 9, 10. The middle item
  // has neither visit nor sequence and is still listed, with both left empty.
  EXPECT_EQ(QStringList({"3:2:1", "9::", "10:1:0"}), order);

  // The record decides first, then the visit, then the sequence. In the last row the records are
  // equal and visit 10 is greater than 9, so a sorts after b although its sequence 0 is below 9. A
  // record that is no number, "x", sorts before "1" even with the larger visit and sequence.
  struct Row {
    const char *ar, *av, *as, *br, *bv, *bs;
    bool before, after;
  } rows[] = {
      {"9", "", "", "10", "", "", true, false},     {"x", "5", "5", "1", "0", "0", true, false},
      {"1", "2", "3", "1", "2", "3", false, false}, {"1", "2", "3", "1", "2", "4", true, false},
      {"1", "10", "0", "1", "9", "9", false, true},
  };
  for (const Row& r : rows) {
    CRF_SASItem a{{"record", r.ar}, {"visit", r.av}, {"sequence", r.as}};
    CRF_SASItem b{{"record", r.br}, {"visit", r.bv}, {"sequence", r.bs}};
    // Each pair is compared both ways round because a strict ordering must answer false in both
    // directions for equal items, as in the row with 1, 2, 3 on both sides.
    EXPECT_EQ(r.before, sas_item_compare(a, b)) << r.ar << r.av << r.as;
    EXPECT_EQ(r.after, sas_item_compare(b, a)) << r.ar << r.av << r.as;
  }
  // Equal items are both kept.
  CRF_GlobalVarSet twins;
  twins.SetSASDataJson(R"({"X":{"1":{"a":{"VISITNUM":"1"},"b":{"VISITNUM":"1"}}}})");
  EXPECT_EQ(2, twins.SASItemIndex()["X"].size());
}

TEST(GlobalVarSetValues, TextSettersKeepStoresOnBadText) {
  CRF_GlobalVarSet set;
  // A global or SAS store that holds nothing is written as null, whereas an empty subject store is
  // written as [].
  EXPECT_EQ(QStringLiteral("null\n"), set.GetGlobalDataJson());
  EXPECT_EQ(QStringLiteral("null\n"), set.GetSASDataJson());
  set.SetGlobalDataJson(R"({"A":"1"})");
  set.SetGlobalDataJson("");
  set.SetGlobalDataJson("{broken");
  set.SetGlobalDataJson(QString(100000, '['));
  EXPECT_EQ(1, set.GlobalData().size());
  // This text parses, so unlike the broken ones before it, it replaces the store, and with no
  // members to read the store ends up empty. The same text given to LoadFromJson makes no set at
  // all.
  set.SetGlobalDataJson("[]");
  EXPECT_TRUE(set.GlobalData().isEmpty());

  EXPECT_EQ(QString(), set.GetGlobalVar(""));
  // Reading an unknown name adds it with an empty text, which the dump on the next line shows. The
  // empty name just above adds nothing.
  EXPECT_EQ(QString(""), set.GetGlobalVar("NEW"));
  EXPECT_EQ(QStringLiteral("{\n   \"NEW\" : \"\"\n}\n"), set.GetGlobalDataJson());
  // Setting an empty name is ignored, so the size checked at the end is still 1.
  set.SetGlobalVar("", "x");
  set.SetGlobalVar("NEW", "v");
  EXPECT_EQ(QStringLiteral("v"), set.GetGlobalVar("NEW"));
  EXPECT_EQ(1, set.GlobalData().size());
}

TEST(GlobalVarSetLookup, Paths) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  // One part names a global variable, two parts are domain/field, and four are
  // domain/visit/sequence/field; other counts find nothing. The short form takes visit and
  // sequence from the file_ variables, so LB/HGB and LB/2/1/HGB reach the same item and both give
  // 13.5.
  struct Row {
    const char* path;
    bool found;
    const char* value;
  } rows[] = {
      {"STUDYID", true, "S-01"},
      {"MISSING", false, ""},
      {"DM/AGE", true, "42"},    // record "0", item file_VISITNUM _ file_SequenceIndex
      {"LB/HGB", true, "13.5"},  // record file_RecordIndex, item 2_1
      {"LB/2/1/HGB", true, "13.5"},
      {"LB/1/0/HGB", false, ""},  // record 3 has no item 1_0
      {"DM/2/1/AGE", true, "42"},
      {"LB/2/1/NOPE", false, ""},
      {"LB/2/1", false, ""},        // three parts
      {"LB/2/1/HGB/x", false, ""},  // five parts
      {"", false, ""},
      {"/x", false, ""},
      {"DM/", false, ""},
      {"NOPE/AGE", false, ""},
  };
  for (const Row& r : rows) {
    // The preset text shows that a failed lookup leaves the output argument alone.
    QString value = "untouched";
    EXPECT_EQ(r.found, set->__FindGlobalVar(r.path, value)) << r.path;
    EXPECT_EQ(r.found ? QString(r.value) : QString("untouched"), value) << r.path;
  }
  // Unlike GetGlobalVar, a path lookup that fails does not add the name it was asked for.
  EXPECT_FALSE(set->GlobalData().contains("MISSING"));
}

TEST(GlobalVarSetLookup, RecordAndListValues) {
  CRF_GlobalVarSet set;
  // Records 7 and 9 hold the same item 1_0 and field F, so the value found tells which record was
  // used. A list with one element reads as that element, while one with two is found but gives no
  // text.
  set.SetSASDataJson(R"({"X":{"7":{"1_0":{"F":"f","TWO":["a","b"],"ONE":["a"]}},
                              "9":{"1_0":{"F":"g"}}}})");
  set.SetGlobalVar("file_RecordIndex", "7");
  struct Row {
    const char* path;
    bool found;
    const char* value;
  } rows[] = {
      {"X/1/0/F", true, "f"},
      {"X/1/0/TWO", true, ""},
      {"X/1/0/ONE", true, "a"},
  };
  for (const Row& r : rows) {
    QString value;
    EXPECT_EQ(r.found, set.__FindGlobalVar(r.path, value)) << r.path;
    EXPECT_EQ(QString(r.value), value) << r.path;
  }
  QString value;
  // A record passed explicitly wins over file_RecordIndex, which is still 7 here: the result is
  // "g" from record 9, not "f".
  EXPECT_TRUE(set.__FindGlobalVarInSASData("X", "9", "1", "0", "F", value));
  EXPECT_EQ(QStringLiteral("g"), value);

  // A lookup without a record reads file_RecordIndex, adding it when absent.
  CRF_GlobalVarSet bare;
  bare.SetSASDataJson(R"({"X":{"":{}, "1":{}}})");
  EXPECT_FALSE(bare.__FindGlobalVar("X/F", value));
  EXPECT_TRUE(bare.GlobalData().contains("file_RecordIndex"));
  // The lookup stops at the record, before it needs a visit, so file_VISITNUM is never read and
  // therefore never added.
  EXPECT_FALSE(bare.GlobalData().contains("file_VISITNUM"));  // record "" is absent
}

TEST(GlobalVarSetLookup, FieldTests) {
  CRF_GlobalVarSet set;
  set.SetSASDataJson(R"({"A":{"1":{
      "1_0":{"ZAZ_SAS_STATUS":"NA"},
      "2_0":{"ZAZ_SAS_STATUS":"na","ZAZ_NA_FIELDS":["F"],"ZAZ_ALLOW_EMPTY_FIELDS":"E"},
      "3_0":{"ZAZ_SAS_STATUS":"MISSING","ZAZ_NA_FIELDS":"F"},
      "4_0":{"ZAZ_ALLOW_EMPTY_FIELDS":["E","G"]}}}})");
  // NA and missing are independent answers: visit 3 has the status MISSING and also lists F, so
  // both are true. Where the domain or item does not exist, or the domain or field is empty, only
  // missing is true. That holds even for the last row, whose item has the status NA.
  struct Row {
    const char *domain, *visit, *field;
    bool na, allowEmpty, missing;
  } rows[] = {
      {"A", "1", "anything", true, false, false},
      {"A", "2", "F", true, false, false},  // "na" is not "NA": the list decides
      {"A", "2", "G", false, false, false},
      {"A", "2", "E", false, true, false},
      {"A", "3", "F", true, false, true},  // a single text counts as a list
      {"A", "4", "G", false, true, false},
      {"A", "5", "F", false, false, true},  // no such item
      {"B", "1", "F", false, false, true},  // no such domain
      {"", "1", "F", false, false, true},
      {"A", "1", "", false, false, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.na, set.__IsFieldNAInSASData(r.domain, "1", r.visit, "0", r.field))
        << r.domain << r.visit << r.field;
    EXPECT_EQ(r.allowEmpty, set.__IsFieldAllowEmptyInSASData(r.domain, "1", r.visit, "0", r.field))
        << r.domain << r.visit << r.field;
    EXPECT_EQ(r.missing, set.__IsFieldMissingInSASData(r.domain, "1", r.visit, "0", r.field))
        << r.domain << r.visit << r.field;
  }
  EXPECT_TRUE(RF_StringList_Exist({"a", "b"}, "b"));
  EXPECT_FALSE(RF_StringList_Exist({"a", "b"}, "B"));
  // An empty list contains nothing, not even the empty text.
  EXPECT_FALSE(RF_StringList_Exist({}, ""));
}

TEST(GlobalVarSetLookup, WideForms) {
  SetPtr set = LoadFixture();
  ASSERT_TRUE(set);
  vx_wstring value(L"kept");
  const vx_wstring none;
  // An empty name fails in both forms and must not overwrite the value, hence the starting text
  // "kept".
  EXPECT_FALSE(set->FindGlobalVar(none, value));
  EXPECT_FALSE(set->FindGlobalVarInGlobalData(none, value));
  EXPECT_EQ(QStringLiteral("kept"), RF_VXWS2QString(value.c_str()));
  EXPECT_TRUE(set->FindGlobalVar(vx_wstring(L"NAME"), value));
  EXPECT_EQ(QString::fromUtf8("\xe6\x9d\x8e\xe5\x9b\x9b \"q\""), RF_VXWS2QString(value.c_str()));
  // The empty record stands for the current one from file_RecordIndex, which makes this the same
  // lookup as LB/2/1/HGB.
  EXPECT_TRUE(set->FindGlobalVarInSASData(vx_wstring(L"LB"), none, vx_wstring(L"2"),
                                          vx_wstring(L"1"), vx_wstring(L"HGB"), value));
  EXPECT_EQ(QStringLiteral("13.5"), RF_VXWS2QString(value.c_str()));
  EXPECT_TRUE(set->IsFieldMissingInSASData(none, none, none, none, vx_wstring(L"F")));
  // This call and the next differ only in the field. Empty record, visit and sequence still lead
  // to an item of LB, so it is the empty field that makes this answer false.
  EXPECT_FALSE(set->IsFieldNAInSASData(vx_wstring(L"LB"), none, none, none, none));
  EXPECT_TRUE(set->IsFieldNAInSASData(vx_wstring(L"LB"), none, none, none, vx_wstring(L"WBC")));
  EXPECT_TRUE(
      set->IsFieldAllowEmptyInSASData(vx_wstring(L"LB"), none, none, none, vx_wstring(L"PLT")));
}

// The tool's dump and python3's reading of the same file under the value
// rule, both sorted by jq: equal; and the other way, python3's result read
// again by both: equal too (its nulls now read as empty texts).
TEST(GlobalVarsTool, DumpEqualsPythonValueRule) {
  if (!vxtest::RequireTool("jq") || !vxtest::RequireTool("python3")) return;
  const std::string tool = VX_GLOBALVARS;
  const std::string dir = vxtest::ScratchDir();
  const std::string in = Fixture("record.json");
  std::string ours, python, again, pythonAgain;
  ASSERT_EQ(0, vxtest::RunCommand(vxtest::ShellQuote(tool) + " load " + vxtest::ShellQuote(in) +
                                      " --dump | jq -S . > " + dir + "/ours.json",
                                  nullptr));
  ASSERT_EQ(0,
            vxtest::RunCommand("python3 " + vxtest::ShellQuote(Fixture("value_rule.py")) + " " +
                                   vxtest::ShellQuote(in) + " | jq -S . > " + dir + "/python.json",
                               nullptr));
  // The second pass starts from python.json, not from the tool's own dump, so the tool has to read
  // text it did not write.
  ASSERT_EQ(0, vxtest::RunCommand(vxtest::ShellQuote(tool) + " load " + dir +
                                      "/python.json --dump | jq -S . > " + dir + "/again.json",
                                  nullptr));
  ASSERT_EQ(
      0, vxtest::RunCommand("python3 " + vxtest::ShellQuote(Fixture("value_rule.py")) + " " + dir +
                                "/python.json | jq -S . > " + dir + "/python_again.json",
                            nullptr));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/ours.json", &ours));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/python_again.json", &pythonAgain));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/python.json", &python));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/again.json", &again));
  // A shell pipeline reports the exit status of its last command, here jq, so a producer that
  // wrote nothing could go unnoticed. The size check keeps two empty outputs from passing as
  // equal.
  EXPECT_GT(ours.size(), 100u);
  EXPECT_EQ(python, ours);
  EXPECT_EQ(pythonAgain, again);
  EXPECT_NE(ours, again);

  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(vxtest::ShellQuote(tool) + " load " + vxtest::ShellQuote(in) +
                                      " --find DM/AGE --find LB/2/1/HGB --find STUDYID",
                                  &out));
  // Results come in the order of the --find options, one line each, with a tab between path and
  // value. The exit status is 1 when a path is not found and 2 when the input file cannot be
  // loaded, as the next two checks show.
  EXPECT_EQ("DM/AGE\t42\nLB/2/1/HGB\t13.5\nSTUDYID\tS-01\n", out);
  EXPECT_EQ(1, vxtest::RunCommand(vxtest::ShellQuote(tool) + " load " + vxtest::ShellQuote(in) +
                                      " --find DM/ 2>/dev/null",
                                  nullptr));
  EXPECT_EQ(
      2, vxtest::RunCommand(vxtest::ShellQuote(tool) + " load " + dir + "/none.json 2>&1", &out));
}

}  // namespace
