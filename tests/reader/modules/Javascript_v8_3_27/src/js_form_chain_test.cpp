// The form layer's calculation through the V8 runtime: a DataSpec
// calculate script answers through RIZIVA.result, the value is written and
// recorded once, and the saved file shows both to qpdf.
#include <json/json.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "../../../framework/document/docmodel_fixture.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "js_test_fixture.h"

namespace {

// Builds a text field merged with its widget. Name and value go into PDF literal strings
// unescaped, so their parentheses must balance; rect is the four numbers without brackets.
std::string Text(const std::string& name, const std::string& rect, const std::string& value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] /V (" +
         value + ") >>";
}

class FormChain : public jstest::ScriptTest {};

// Returns false on malformed text. The parser's message stays in the local string, so a caller
// learns only that parsing failed.
bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

}  // namespace

TEST_F(FormChain, CalculationAnswersThroughRiziva) {
  VX_REQUIRE_TOOL("qpdf");
  // The objects passed here are numbered from 5: a is 5, total is 6 and the title dictionary is 7,
  // which is what the field list and the trailer refer to.
  std::string path = docfix::WriteDoc(
      "v8_chain.pdf", {"5 0 R 6 0 R", ""},
      {Text("a", "5 80 45 90", "21"), Text("total", "5 60 45 70", ""), "<< /Title (chain) >>"},
      "/AcroForm << /Fields [5 0 R 6 0 R] >>", "/Root 1 0 R /Info 7 0 R");
  docfix::open_doc d(path);
  // The qualified call runs CRF_Reader's own version and bypasses any override in the fixture's
  // reader. The document is already open by now, so the same call is made directly for it below.
  d.reader.install = [&d](CRF_Document* doc) { d.reader.CRF_Reader::InstallMessageHandlers(doc); };
  ASSERT_NE(d.doc, nullptr);
  d.reader.CRF_Reader::InstallMessageHandlers(d.doc);
  d.doc->SetInitialized(1);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  ASSERT_NE(form, nullptr);
  // Has to run before OnCalculate, because the calculate script assigns to RIZIVA.result and would
  // throw if that object did not exist.
  Run(d.doc, jstest::RizivaStandIn());
  // The entry's name matches the field total. Its script yields String(2 * 21), so the field
  // should go from empty to "42".
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(
      &d.reader, QByteArray(R"({"data_check_list": [], "logical_script_list": [
        {"name": "total", "calc_script": "RIZIVA.result.ret_val = String(2 * 21);"}]})")));

  form->OnCalculate(nullptr);
  EXPECT_EQ("42", jstest::U8(form->GetField(vx_wstring(L"total"))->GetFieldValue()));
  ASSERT_EQ(1, d.doc->GetModifyRecords().GetCount());
  // Again: the answer is the value the field holds, nothing more is recorded.
  form->OnCalculate(nullptr);
  EXPECT_EQ(1, d.doc->GetModifyRecords().GetCount());

  // The save writes the records into the file.
  ASSERT_TRUE(d.doc->Save(nullptr, 0));
  // Save was given no path of its own, so the result is read from the file that was opened.
  const std::string& saved = path;
  std::string out;
  // Stream data comes inline as base64, and the generalized decode level undoes filters such as
  // Flate, so the record XML can be read as text.
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --json=2 --json-key=qpdf --json-stream-data=inline "
                                  "--decode-level=generalized " +
                                      vxtest::ShellQuote(saved),
                                  &out));
  Json::Value root;
  ASSERT_TRUE(ParseJson(out, root));
  // In version 2 of this JSON the qpdf entry is an array: element 0 describes the file, element 1
  // maps object names to objects.
  const Json::Value& objects = root["qpdf"][1];
  std::string total;
  int records = 0, streams = 0;
  for (const std::string& key : objects.getMemberNames()) {
    const Json::Value& object = objects[key];
    const Json::Value& value = object["value"];
    // Values that are arrays or plain scalars must be skipped before a key is looked up. Text
    // strings carry the prefix "u:", hence "u:total".
    if (value.isObject() && value["/T"].asString() == "u:total") total = value["/V"].asString();
    const Json::Value& stream = object["stream"];
    if (stream.isObject() && stream["dict"]["/Type"].asString() == "/ModRecords") {
      streams++;
      QByteArray xml = QByteArray::fromBase64(QByteArray(stream["data"].asCString()));
      // The character class after the name keeps a longer tag such as <records> from being counted
      // as a record.
      records += QString::fromUtf8(xml).count(QRegularExpression(QStringLiteral("<record[\\s>/]")));
    }
  }
  EXPECT_EQ("u:42", total);
  EXPECT_EQ(1, streams);
  EXPECT_EQ(1, records);
}

// The form's own calculate actions: a script that answers only through
// event.value gives the field that value; an answer in RIZIVA.result wins.
TEST_F(FormChain, CalculationTakesTheEventsValueWithoutAnAnswer) {
  struct row {
    const char* name;
    const char* script;  // balanced parentheses: a PDF literal string as it is
    const char* want;
  };
  const row rows[] = {
      {"twice", "event.value = 2 * Number(this.getField('a').value);", "42"},
      {"sum", "AFSimple_Calculate('SUM', ['a', 'b']);", "23"},
      {"answered", "event.value = 'ignored'; RIZIVA.result.ret_val = 'answer';", "answer"},
      {"emptied", "event.value = 'ignored'; RIZIVA.result.ret_val = '';", ""},
  };
  // a is object 5 and b is object 6. The values 21 and 2 give 2 * 21 = 42 for twice and 21 + 2 =
  // 23 for sum.
  std::vector<std::string> objects = {Text("a", "5 80 45 90", "21"), Text("b", "5 60 45 70", "2")};
  std::string refs = "5 0 R 6 0 R", order;
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    // Calculated fields follow a and b, so row 0 becomes object 7 and row 3 object 10.
    const std::string ref = std::to_string(7 + i) + " 0 R";
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + std::string(rows[i].name) +
                      ") /Rect [50 " + std::to_string(10 + 12 * i) + " 90 " +
                      std::to_string(20 + 12 * i) + "] /V (old) /AA << /C << /S /JavaScript /JS (" +
                      rows[i].script + ") >> >> >>");
    refs += " " + ref;
    // Only calculated fields enter the /CO list; a and b are inputs and appear just in /Fields.
    order += (order.empty() ? "" : " ") + ref;
  }
  std::string path =
      docfix::WriteDoc("v8_event_value.pdf", {refs, ""}, objects,
                       "/AcroForm << /Fields [" + refs + "] /CO [" + order + "] >>", "/Root 1 0 R");
  docfix::open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  d.reader.CRF_Reader::InstallMessageHandlers(d.doc);
  d.doc->SetInitialized(1);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  ASSERT_NE(form, nullptr);
  Run(d.doc, jstest::RizivaStandIn());
  form->OnCalculate(nullptr);
  // Each calculated field started as "old", so a script that never ran would show up here. The row
  // emptied checks that an empty answer still counts as an answer and beats the event's value.
  for (const row& r : rows)
    EXPECT_EQ(r.want, jstest::U8(form->GetField(vx_wstring::FromUTF8(r.name))->GetFieldValue()))
        << r.name;
}
