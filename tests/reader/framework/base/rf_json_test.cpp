#include "framework/base/rf_json.h"

#include <json/reader.h>
#include <json/writer.h>
#include <QDate>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

TEST(RFJsonTest, ScalarKindsToVariants) {
  QList<QVariant> list;
  RF_JsonObjToList(Parse(R"([1, -2, 3000000000, 9223372036854775807, -9223372036854775808,
                              18446744073709551615, 1.5, "x\u00e9", true, null])"),
                   list);
  ASSERT_EQ(10, list.size());
  const struct {
    QVariant::Type type;
    QVariant value;
  } expected[] = {
      {QVariant::Int, QVariant(1)},
      {QVariant::Int, QVariant(-2)},
      // The reader gives non-negative numbers the signed kind while they fit.
      {QVariant::LongLong, QVariant(Q_INT64_C(3000000000))},
      {QVariant::LongLong, QVariant(Q_INT64_C(9223372036854775807))},
      {QVariant::LongLong, QVariant(static_cast<qlonglong>(Q_INT64_C(-9223372036854775807) - 1))},
      {QVariant::ULongLong, QVariant(Q_UINT64_C(18446744073709551615))},
      {QVariant::Double, QVariant(1.5)},
      {QVariant::String, QVariant(QString::fromUtf8("xé"))},
      {QVariant::Bool, QVariant(true)},
      {QVariant::String, QVariant(QString())},
  };
  for (int i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].type, list[i].type());
    EXPECT_EQ(expected[i].value, list[i]);
  }
  EXPECT_TRUE(list[9].toString().isNull());
}

TEST(RFJsonTest, ObjectSkipsEmptyNamesAndNests) {
  QMap<QString, QVariant> map;
  RF_JsonObjToDict(Parse(R"({"": 5, "a": [1, "x", null]})"), map);
  ASSERT_EQ(1, map.size());
  QList<QVariant> a = map.value(QStringLiteral("a")).toList();
  ASSERT_EQ(3, a.size());
  EXPECT_EQ(QVariant::Int, a[0].type());
  EXPECT_EQ(1, a[0].toInt());
  EXPECT_EQ(QStringLiteral("x"), a[1].toString());
  EXPECT_TRUE(a[2].toString().isNull());
}

TEST(RFJsonTest, ConvertingIntoFilledContainersKeepsEntries) {
  QList<QVariant> list{QVariant(7)};
  RF_JsonObjToList(Parse("[8]"), list);
  EXPECT_EQ((QList<QVariant>{QVariant(7), QVariant(8)}), list);
  RF_JsonObjToList(Parse("{\"a\":1}"), list);  // not an array: nothing
  RF_JsonObjToList(Json::Value(), list);
  EXPECT_EQ(2, list.size());

  QMap<QString, QVariant> map{{QStringLiteral("k"), QVariant(1)}, {QStringLiteral("a"), 0}};
  RF_JsonObjToDict(Parse("{\"a\":2}"), map);
  RF_JsonObjToDict(Parse("[1]"), map);  // not an object: nothing
  EXPECT_EQ(2, map.size());
  EXPECT_EQ(2, map.value(QStringLiteral("a")).toInt());
  EXPECT_EQ(1, map.value(QStringLiteral("k")).toInt());
}

TEST(RFJsonTest, VariantsToJson) {
  QMap<QString, QVariant> map;
  map.insert(QStringLiteral("b"), true);
  map.insert(QStringLiteral("i"), -3);
  map.insert(QStringLiteral("u"), 4000000000u);
  map.insert(QStringLiteral("ll"), Q_INT64_C(-9000000000));
  map.insert(QStringLiteral("ull"), Q_UINT64_C(18446744073709551615));
  map.insert(QStringLiteral("d"), 0.25);
  map.insert(QStringLiteral("s"), QString::fromUtf8("ü\"\n"));
  map.insert(QStringLiteral("null"), QString());
  map.insert(QStringLiteral("date"), QDate(2024, 1, 1));
  map.insert(QStringLiteral("bytes"), QByteArray("x"));
  map.insert(QStringLiteral("invalid"), QVariant());
  map.insert(QStringLiteral("list"), QList<QVariant>{1, QStringLiteral("two")});
  map.insert(QStringLiteral("empty"), QList<QVariant>());
  map.insert(QString(), 1);
  Json::Value out;
  RF_DictToJsonObj(map, out);
  EXPECT_EQ(
      "{\"\":1,\"b\":true,\"bytes\":null,\"d\":0.25,\"date\":null,\"empty\":[],\"i\":-3,"
      "\"invalid\":null,\"list\":[1,\"two\"],\"ll\":-9000000000,\"null\":\"\",\"s\":"
      "\"\\u00fc\\\"\\n\",\"u\":4000000000,\"ull\":18446744073709551615}",
      Compact(out));
  EXPECT_TRUE(out["u"].isUInt());
  EXPECT_EQ(Json::intValue, out["i"].type());
  EXPECT_EQ(Json::uintValue, out["u"].type());

  Json::Value array;
  RF_ListToJsonObj(QList<QVariant>{QVariant(QString()), 2}, array);
  EXPECT_EQ("[\"\",2]", Compact(array));
}

TEST(RFJsonTest, RoundTripKeepsKindsAndWideIntegers) {
  const char* text =
      R"({"big":9007199254740993,"neg":-9007199254740993,"u":4294967295,"i":-1,"nest":{"x":[true,1.5]}})";
  QMap<QString, QVariant> map;
  RF_JsonObjToDict(Parse(text), map);
  Json::Value back;
  RF_DictToJsonObj(map, back);
  EXPECT_EQ(Compact(Parse(text)), Compact(back));
  EXPECT_EQ(Json::intValue, back["i"].type());

  // Values built as unsigned stay unsigned both ways.
  Json::Value unsignedArray(Json::arrayValue);
  unsignedArray.append(Json::Value(7u));
  unsignedArray.append(Json::Value(4294967295u));
  QList<QVariant> list;
  RF_JsonObjToList(unsignedArray, list);
  ASSERT_EQ(2, list.size());
  EXPECT_EQ(QVariant::UInt, list[0].type());
  EXPECT_EQ(QVariant::UInt, list[1].type());
  Json::Value again;
  RF_ListToJsonObj(list, again);
  EXPECT_EQ(Json::uintValue, again[0].type());
  EXPECT_EQ(4294967295u, again[1].asUInt());
}

// Text from a file or a server: nesting deeper than the reader's stack
// limit is refused like broken text instead of throwing out of the parse.
TEST(RFJsonTest, ParseRefusesBrokenAndTooDeepText) {
  auto nested = [](int depth, const char* open, const char* inner, const char* close) {
    std::string text;
    for (int i = 0; i < depth; i++) text += open;
    text += inner;
    for (int i = 0; i < depth; i++) text += close;
    return text;
  };
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"// note\n[1, {\"a\": null}]", true},
      {nested(500, "[", "1", "]"), true},
      {nested(100000, "[", "", "]"), false},
      {nested(100000, "{\"a\":", "1", "}"), false},
      {nested(100000, "[", "", ""), false},
      {"[1,", false},
      {"", false},
  };
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Json::Value value(7);
    EXPECT_EQ(c.ok, RF_ParseJson(builder, c.text.data(), c.text.data() + c.text.size(), value));
    if (!c.ok) {
      EXPECT_TRUE(value.isNull());
    }
  }
}

TEST(RFJsonTest, GuaranteeStrings) {
  EXPECT_EQ(QStringLiteral("[]"), RF_GuaranteeJsonArrayString(QString()));
  EXPECT_EQ(QStringLiteral("[]"), RF_GuaranteeJsonArrayString(QStringLiteral("")));
  EXPECT_EQ(QStringLiteral(" "), RF_GuaranteeJsonArrayString(QStringLiteral(" ")));
  EXPECT_EQ(QStringLiteral("{}"), RF_GuaranteeJsonDictString(QString()));
  EXPECT_EQ(QStringLiteral("{\"a\":1}"), RF_GuaranteeJsonDictString(QStringLiteral("{\"a\":1}")));
}

// The text our conversion writes reads the same in jq and in Python's json.
TEST(RFJsonTest, OutputAgreesWithJqAndPython) {
  VX_REQUIRE_TOOL("jq");
  VX_REQUIRE_TOOL("python3");
  QMap<QString, QVariant> map;
  map.insert(QStringLiteral("id"), Q_INT64_C(1234567890123));
  map.insert(QStringLiteral("name"), QString::fromUtf8("Zoë \"Ä\" 漢\t"));
  map.insert(QStringLiteral("ok"), false);
  map.insert(QStringLiteral("vals"), QList<QVariant>{1, 2.5, QString()});
  Json::Value out;
  RF_DictToJsonObj(map, out);
  std::string path = vxtest::ScratchDir() + "/out.json";
  ASSERT_TRUE(vxtest::WriteFile(path, Compact(out)));
  std::string jq;
  ASSERT_EQ(0, vxtest::RunCommand("jq -S -c . " + vxtest::ShellQuote(path), &jq));
  std::string py;
  ASSERT_EQ(0, vxtest::RunCommand(
                   "python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
                   "sort_keys=True, separators=(\",\",\":\"), ensure_ascii=False))' " +
                       vxtest::ShellQuote(path),
                   &py));
  const std::string expected =
      "{\"id\":1234567890123,\"name\":\"Zoë \\\"Ä\\\" "
      "漢\\t\",\"ok\":false,\"vals\":[1,2.5,\"\"]}\n";
  EXPECT_EQ(expected, jq);
  EXPECT_EQ(expected, py);
}

}  // namespace
