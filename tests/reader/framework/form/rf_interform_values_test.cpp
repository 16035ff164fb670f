// Field values with their types, handwriting, review values, locks, marks
// with their records, the DataSpec's code lists, and the field
// reports beside qpdf, jq and xmllint.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_signatures.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

using docfix::open_doc;
using docfix::W;

// Commands are built as one shell string, so paths and jq filters go through here first. A filter
// such as ".[0] | keys" would otherwise be split at its spaces and its bar taken as a shell pipe.
std::string Sh(const std::string& s) { return vxtest::ShellQuote(s); }
// The UTF-8 string is a temporary, but the std::string copies its text before the full expression
// ends, so the result does not point into freed memory.
std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// /Length counts the data alone; the newline before "endstream" lies outside it. The size comes
// from the std::string, so binary data is counted by its bytes.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// The script lands inside a PDF literal string, so callers write its parentheses with a backslash.
// The PDF reader drops the backslash, and the field holds AFNumber_Format(2, ...) as plain script
// text.
std::string Format(const std::string& js) {
  return "/AA << /F << /S /JavaScript /JS (" + js + ") >> >>";
}

// The name is pasted unescaped into a PDF literal string, so a caller can pass PDF escapes such as
// \001 or \r in it. The extra text goes inside the widget dictionary and must be whole key and
// value pairs.
std::string Text(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Two pages of 100 x 100; objects from 5. "two" has a widget on each page;
// "revsig" reviews "rev" with the value "confirmed"; "hwlock" holds a
// handwriting value whose lock covers "hwlocked".
std::string FormPdf(const std::string& file) {
  // "J" is not a hex digit, so the \xE0 escape ends there and the string is eight bytes: FF D8 FF
  // E0 4A 46 49 46. In Base64, FF D8 FF gives /9j/, E0 4A 46 gives 4EpG and 49 46 gives SUY=, the
  // text expected for "hwjpg".
  const std::string raw = "\xFF\xD8\xFF\xE0JFIF";
  // Body i becomes object 5 + i, and the references are written by hand. "hwjpg" is object 16 and
  // points at 28, the raw stream. A body inserted in the middle shifts every later number, so the
  // references here and the lists below must shift with it.
  std::vector<std::string> bodies = {
      Text("n0", "5 90 25 98", Format("AFNumber_Format\\(0, 0, 0, 0, \"\", true\\);") + " /V (12)"),
      Text("n2", "30 90 50 98",
           Format("AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);") + " /V (3.25)"),
      Text("pct", "55 90 75 98", Format("AFPercent_Format\\(1, 0\\);")),
      Text("d12", "5 80 25 88", Format("AFDate_Format\\(12\\);")),
      Text("d20", "30 80 50 88", Format("AFDate_Format\\(20\\);")),
      Text("dex", "55 80 75 88", Format("AFDate_FormatEx\\(\"yyyy-mm-dd HH:MM\"\\);")),
      Text("tm", "5 70 25 78", Format("AFTime_Format\\(1\\);")),
      Text("tm9", "30 70 50 78", Format("AFTime_Format\\(9\\);")),
      Text("late", "55 70 75 78", Format("var a = 1; AFNumber_Format\\(2\\);")),
      // 14 sig
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 60 25 68] >>",
      Text("file", "30 60 50 68", "/Ff 1048576 /V (c:/a.txt)"),
      Text("hwjpg", "55 60 75 68", "/V 28 0 R"),
      Text("hwb64", "5 50 25 58", "/V 29 0 R"),
      Text("locked", "30 50 50 58", "/V (kept)"),
      // 19 combo with a date format and a private code list
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Rect [55 50 75 58] " +
          Format("AFDate_Format\\(2\\);") +
          " /Opt [[(1) (one)] [(2) (two)]] /V (2) /Tabrix << /DSName (SEX) /CodeList [<< /Code "
          "(1) /Title (yes) >> << /Code (2) /Title (no) >>] >> >>",
      // 20 two: a parent with a widget on each page
      "<< /FT /Tx /T (two) /V (both) /Kids [21 0 R 22 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 20 0 R /Rect [5 40 25 48] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 20 0 R /Rect [5 90 25 98] >>",
      Text("rev", "30 90 50 98", "/V (original)"),
      // 24 revsig reviews rev
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (revsig) /Rect [55 90 75 98] /Tabrix << "
      "/REVIEW 23 0 R >> /V 25 0 R >>",
      "<< /Type /Sig /Reason (seen) /Name (Dr Who) /M (D:20260301101500+01'00') /Tabrix << "
      "/ReviewVal (confirmed) >> >>",
      // 26 hwlock: a handwriting value that locks hwlocked
      Text("hwlock", "5 80 25 88",
           "/V 30 0 R /Lock << /Type /SigFieldLock /Action /Include "
           "/Fields [(hwlocked)] >>"),
      Text("hwlocked", "30 80 50 88", "/V (x)"),
      Stream("/HW true", raw),
      Stream("/HW true /HWFormat /Base64", "/9j/4AAQ"),
      Stream("/HW true /HWFormat /Base64", "/9j/"),
  };
  // The two strings are the annotation lists of the two pages, while /Fields lists the fields.
  // Object 20 is therefore in /Fields only and its widgets 21 and 22 only on the pages. Objects 25
  // and 28 to 30 are values and stand in neither.
  return docfix::WriteDoc(file,
                          {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
                           "15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 21 0 R",
                           "22 0 R 23 0 R 24 0 R 26 0 R 27 0 R"},
                          bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 "
                          "R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 23 0 R 24 0 "
                          "R 26 0 R 27 0 R] /DA (/Helv 0 Tf 0 g) >>");
}

// The signature collection of the tests: "revsig" is signed, locks the
// field "locked", and verifies as the test says.
struct fake_signatures : IRF_SignatureCollection {
  // Without a form the count is zero, so a caller that goes by the count never reaches
  // GetSignedSignatureField, which uses the form pointer unchecked.
  int CountSignedSignatures() override { return form ? 1 : 0; }
  // The index is ignored, since the count is at most one. The field is looked up by name at each
  // call, so no field pointer is kept from one document to the next.
  pdf_form_field* GetSignedSignatureField(int) override {
    return form->GetPDFInterForm()->GetField(0, vx_wstring(L"revsig"));
  }
  // Only "locked" is named here. "hwlocked" gets its lock from the /Lock dictionary of "hwlock",
  // so the tests can tell the two sources of a lock apart.
  bool IsFieldLocked(int, const vx_wstring& name) override { return name == L"locked"; }
  bool IsSignatureValid(int) override { return valid; }
  // Not owned: form_doc sets it on opening and clears it before the document goes away.
  CRF_InterForm* form = nullptr;
  // Tests switch this to false to see a field without its review; form_doc sets it back to true,
  // so one test's choice does not leak into the next.
  bool valid = true;
};
// One object shared by all tests of this file that use Provide, and it holds one form at a time.
// Two form_doc objects alive together would overwrite each other's form pointer.
fake_signatures g_signatures;
IRF_SignatureCollection* Provide(CRF_Document*) { return &g_signatures; }

// Opens a document together with its form and the fake signature collection, and takes the
// collection down again at the end of the test. A test that needs another collection sets its own
// provider after this constructor has run.
struct form_doc : open_doc {
  // The qualified call in the lambda runs CRF_Reader's own InstallMessageHandlers, without virtual
  // dispatch.
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    // A document that did not open leaves form null, so each test asserts on form before it uses
    // Field or Records.
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
    g_signatures.form = form;
    g_signatures.valid = true;
    // Registered last, when the collection already points at the form of this document.
    RF_SetSignatureCollectionProvider(&Provide);
  }
  // This body runs before the destructor of open_doc, so the provider is already gone when the
  // base class tears down. It also removes a provider that a test put in place of Provide.
  ~form_doc() {
    RF_SetSignatureCollectionProvider(nullptr);
    g_signatures.form = nullptr;
  }
  pdf_form_field* Field(const wchar_t* name) { return form->GetField(vx_wstring(name)); }
  // The total for the document, so tests compare it before and after a step instead of expecting a
  // fixed number.
  int Records() { return doc->GetModifyRecords().GetCount(); }
  CRF_InterForm* form = nullptr;
};

// Reads each field through GetFieldValueEx and compares all five results. The type follows from
// the format script: AFNumber_Format with 0 decimals gives "integer", with 2 gives "float". In
// "late" the call is not the first statement, and the field stays "text".
TEST(FormValues, TypesFormatsAndHandwriting) {
  form_doc d(FormPdf("values_types.pdf"));
  ASSERT_NE(d.form, nullptr);
  // One row per field. A row with "keep" or 99 expects GetFieldValueEx to leave that argument as
  // the caller set it. "pct" does both: its precision becomes 1 while its format stays "keep".
  struct {
    const wchar_t* name;
    const char* type;
    const char* value;
    int hw;
    const char* format;  // the caller's text when the type sets none
    int precision;       // the caller's 99 when the type sets none
  } cases[] = {
      {L"n0", "integer", "12", 0, "keep", 0},
      {L"n2", "float", "3.25", 0, "keep", 2},
      {L"pct", "percent", "", 0, "keep", 1},
      {L"d12", "datetime", "", 0, "m/d/yy h:MM tt", 99},
      {L"d20", "date", "", 0, "m/d", 99},
      {L"dex", "datetime", "", 0, "yyyy-mm-dd HH:MM", 99},
      {L"tm", "time", "", 0, "h:MM tt", 99},
      {L"tm9", "time", "", 0, "HH:MM", 99},
      {L"late", "text", "", 0, "keep", 99},
      {L"sig", "signature", "", 0, "keep", 99},
      {L"file", "file", "c:/a.txt", 0, "keep", 99},
      // Raw JPEG bytes come Base64-encoded; Base64 data as it is.
      {L"hwjpg", "text", "/9j/4EpGSUY=", 1, "keep", 99},
      {L"hwb64", "text", "/9j/4AAQ", 1, "keep", 99},
      {L"combo", "date", "2", 0, "mm/dd/yy", 99},
      // A review that verified replaces the value.
      {L"rev", "text", "confirmed", 0, "keep", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    // All four out arguments are set anew for each field, so nothing carries over from the row
    // before. No row expects "unset" or -1, which means type and hw must be written every time.
    vx_string type("unset");
    int hw = -1;
    vx_wstring format(L"keep");
    int precision = 99;
    vx_wstring value = d.form->GetFieldValueEx(d.Field(c.name), type, hw, format, precision);
    EXPECT_STREQ(c.type, type.c_str());
    EXPECT_EQ(c.value, U8(value));
    EXPECT_EQ(c.hw, hw);
    EXPECT_EQ(c.format, U8(format));
    EXPECT_EQ(c.precision, precision);
  }
  // A review whose signature does not verify shows the field's own value.
  g_signatures.valid = false;
  // The same field gave "confirmed" in the table above, so the verdict on the signature must be
  // asked again at each read and not kept from the first one.
  vx_string type;
  int hw = 0;
  EXPECT_EQ("original", U8(d.form->GetFieldValue(d.Field(L"rev"), type, hw)));
  // An unknown name gives an empty value rather than a failure.
  EXPECT_EQ("", U8(d.form->GetFieldValue(vx_wstring(L"nosuch"), type, hw)));
  // The field has two lists for code 1: /Opt says "one" and its private /CodeList says "yes". The
  // display value comes from the private list.
  EXPECT_EQ("yes", U8(d.form->GetFieldDisplayValue(d.Field(L"combo"), L"1")));
  // Code 3 is in neither list, so the code itself is shown.
  EXPECT_EQ("3", U8(d.form->GetFieldDisplayValue(d.Field(L"combo"), L"3")));
}

TEST(FormValues, SetValueLocksAndMarks) {
  std::string path = FormPdf("values_set.pdf");
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  // The three checks take one field locked by the signature collection, one locked by a
  // handwriting value, and one that neither names.
  EXPECT_EQ(1, d.form->IsFieldLocked(vx_wstring(L"locked")));
  EXPECT_EQ(1, d.form->IsFieldLocked(vx_wstring(L"hwlocked")));
  EXPECT_EQ(0, d.form->IsFieldLocked(vx_wstring(L"n0")));

  // The rows run in order on one document. "n0" opens with 12, so writing 12 succeeds without a
  // record, and writing 15 then adds one. Signature, locked and unknown fields refuse the value
  // and add nothing.
  struct {
    const wchar_t* name;
    const wchar_t* value;
    int result;
    int records;  // added
  } cases[] = {
      {L"sig", L"x", 0, 0},    {L"locked", L"x", 0, 0}, {L"hwlocked", L"y", 0, 0},
      {L"nosuch", L"x", 0, 0}, {L"n0", L"12", 1, 0},    {L"n0", L"15", 1, 1},
  };
  for (const auto& c : cases) {
    int before = d.Records();
    EXPECT_EQ(c.result, d.form->SetFieldValue(c.name, c.value, nullptr)) << U8(c.name);
    EXPECT_EQ(c.records, d.Records() - before) << U8(c.name);
  }
  // The refused write returned 0; this makes sure it also left the old value in place.
  EXPECT_EQ("kept", U8(d.Field(L"locked")->GetFieldValue()));
  EXPECT_EQ("15", U8(d.Field(L"n0")->GetFieldValue()));

  // Not applicable twice: one record; clearing records the reason.
  int before = d.Records();
  EXPECT_EQ(1, d.form->SetFieldNA(vx_wstring(L"n2"), 1, L"not done"));
  // The repeat reports success but must not count as a change: the total stays at before + 1,
  // although the reason text differs.
  EXPECT_EQ(1, d.form->SetFieldNA(vx_wstring(L"n2"), 1, L"again"));
  EXPECT_EQ(before + 1, d.Records());
  EXPECT_EQ(1, d.form->IsFieldNA(vx_wstring(L"n2")));
  // An unknown field cannot be marked, and the call says so with 0.
  EXPECT_EQ(0, d.form->SetFieldNA(vx_wstring(L"nosuch"), 1, L"x"));
  d.form->SetFieldVoid(d.Field(L"pct"), 1, L"void");
  d.form->SetFieldVoid(d.Field(L"pct"), 1, L"void");
  // Both marks are counted from the same starting point: one record for "n2" and one for "pct",
  // although each was marked twice.
  EXPECT_EQ(before + 2, d.Records());

  // The saved file holds the mark once, as qpdf reads it.
  VX_REQUIRE_TOOL("qpdf");
  std::string saved = vxtest::ScratchDir() + "/values_set_saved.pdf";
  ASSERT_TRUE(d.doc->SaveAs(W(saved).c_str(), 0));
  EXPECT_EQ("", pdfopen::QpdfProblems(saved));
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --json --json-key=qpdf " + Sh(saved), &out));
  // The FieldStates entries of the Info dictionary: n2 marked NA, pct void.
  size_t na = 0, voids = 0;
  // Counts matches in the raw JSON text, stepping one character past each hit so that the search
  // ends. The pattern includes "true", so a mark stored as false would not be counted.
  for (size_t at = out.find("\"/NA\": true"); at != std::string::npos;
       at = out.find("\"/NA\": true", at + 1))
    na++;
  for (size_t at = out.find("\"/Void\": true"); at != std::string::npos;
       at = out.find("\"/Void\": true", at + 1))
    voids++;
  EXPECT_EQ(1u, na) << out.substr(0, 2000);
  EXPECT_EQ(1u, voids);
  // The repeated mark was no change: the file keeps the first reason.
  EXPECT_NE(std::string::npos, out.find("\"/NAReason\": \"u:not done\"")) << out.substr(0, 2000);
  EXPECT_EQ(std::string::npos, out.find("u:again"));
}

// Lock checks keep which fields hold handwriting; a handwriting value set,
// cleared or set again after a check must count at the next one.
TEST(FormValues, HandwritingLocksFollowEachChange) {
  form_doc d(FormPdf("values_hwlocks.pdf"));
  ASSERT_NE(d.form, nullptr);
  // The steps below change this field directly and not through CRF_InterForm, so the form object
  // does not make these changes itself and still has to notice them.
  pdf_form_field* hw = d.Field(L"hwlock");
  ASSERT_NE(hw, nullptr);
  // Each step starts from the state the one before left behind, so the order counts. "as opened"
  // matches no branch below and tests the file as written.
  struct {
    const char* step;
    int locked;  // hwlocked, after the step
  } steps[] = {{"as opened", 1}, {"cleared", 0}, {"written again", 1}, {"text over it", 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    std::string step = s.step;
    if (step == "cleared") {
      ASSERT_TRUE(hw->ClearFieldHWValue());
    } else if (step == "written again") {
      ASSERT_TRUE(hw->SetFieldHWBase64Value("/9j/4AAQ", "D:20260301101500"));
    } else if (step == "text over it") {
      // Plain text replaces the handwriting stream, so the field still has a value but no longer
      // one that locks others.
      ASSERT_TRUE(hw->SetFieldValue(L"typed", 0));
    }
    EXPECT_EQ(s.locked, d.form->IsFieldLocked(vx_wstring(L"hwlocked")));
    // A write goes through exactly when the field is not locked.
    EXPECT_EQ(1 - s.locked, d.form->SetFieldValue(vx_wstring(L"hwlocked"),
                                                  vx_wstring::FromUTF8(s.step), nullptr));
    // The write uses the step's name as its value. Where the field was locked the old "x" must
    // remain; after "cleared" the field must hold "cleared".
    EXPECT_EQ(s.locked ? "x" : step, U8(d.Field(L"hwlocked")->GetFieldValue()));
    if (s.locked) continue;
    // Unlocked: put the first value back for the next step's comparison.
    ASSERT_EQ(1, d.form->SetFieldValue(vx_wstring(L"hwlocked"), vx_wstring(L"x"), nullptr));
  }
}

// The combo box has options of its own until a DataSpec with a code list of its /DSName, "SEX", is
// loaded. From then on count, labels, values and selected index must all follow the DataSpec.
TEST(FormValues, DataSpecificationCodeListsReplaceOptions) {
  form_doc d(FormPdf("values_codes.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_form_field* combo = d.Field(L"combo");
  EXPECT_EQ(2, d.form->CountOptions(combo));
  // "one" is the /Opt label; the private /CodeList would give "yes". The options list and the
  // display value thus draw on different sources before the DataSpec is loaded.
  EXPECT_EQ("one", U8(d.form->GetOptionLabel(combo, 0)));
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(
      &d.reader, QByteArray(R"({"data_check_list": [{"name": "SEX", "code_list": [
          {"item_code": "9", "item_title": "unknown"}, {"item_code": "1", "item_title": "male"},
          {"item_code": "2", "item_title": "female"}]}]})")));
  EXPECT_EQ(3, d.form->CountOptions(combo));
  // The order of the JSON is kept and not sorted by code: 9 comes first, then 1 and 2.
  EXPECT_EQ("unknown", U8(d.form->GetOptionLabel(combo, 0)));
  EXPECT_EQ("2", U8(d.form->GetOptionValue(combo, 2)));
  // Index 3 is one past the last of three options and gives an empty value.
  EXPECT_EQ("", U8(d.form->GetOptionValue(combo, 3)));
  EXPECT_EQ(0, d.form->GetTopVisibleIndex(combo));
  // The selected "2" stands third in the DataSpec.
  EXPECT_EQ(2, d.form->GetSelectedItemIndex(combo, 0));
  // One item is selected, so asking for a second one gives -1.
  EXPECT_EQ(-1, d.form->GetSelectedItemIndex(combo, 1));
  // Index 1 is code "1" in the DataSpec but "2" in /Opt, so the value read back shows which list
  // the selection was written from.
  d.form->SetItemSelection(combo, 1, 0);
  EXPECT_EQ("1", U8(combo->GetFieldValue()));
  EXPECT_EQ(0, d.form->CountOptions(nullptr));
  EXPECT_EQ(-1, d.form->GetSelectedItemIndex(nullptr, 0));
}

// ------------------------------------------------------------ reports

Json::Value Parse(const QString& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // The parser takes raw pointers, so the UTF-8 bytes need a named string that lives through the
  // call.
  std::string bytes = text.toStdString();
  std::string errors;
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. On bad
  // JSON the test is marked failed and the caller goes on with whatever root holds.
  EXPECT_TRUE(reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors)) << bytes;
  return root;
}

// jq's sorted key list of a JSON text's element.
std::string JqKeys(const QString& json, const std::string& filter) {
  // One fixed file, written anew at each call, so the result must be taken before the next call.
  std::string path = vxtest::ScratchDir() + "/report.json";
  vxtest::WriteFile(path, json.toStdString());
  std::string out;
  // With -c, jq prints the key array on one line and ends it with a newline, which is why the
  // expected strings end in \n.
  EXPECT_EQ(0, vxtest::RunCommand("jq -c " + Sh(filter + " | keys") + " " + Sh(path), &out));
  return out;
}

// Pins the exact key set of each report, so an added, dropped or renamed key fails. jq sorts the
// keys by code point, which puts "HW" before the lower-case names; a new key must be put at its
// sorted place in the expected text.
TEST(FormReports, KeySetsOfEachReport) {
  VX_REQUIRE_TOOL("jq");
  form_doc d(FormPdf("reports_keys.pdf"));
  ASSERT_NE(d.form, nullptr);
  // The list report carries these keys and "calculate" as well, so it has its own full text below
  // instead of using this one.
  const std::string fieldKeys =
      "\"HW\",\"alt_name\",\"cn_name\",\"code_name\",\"codes\",\"control_type\",\"controls\","
      "\"display_value\",\"ds_data\",\"ds_name\",\"embeded_codes\",\"ext\",\"hw\",\"name\","
      "\"rtf\",\"sign_date\",\"term_category\",\"terms\",\"type\",\"value\",\"value_params\","
      "\"visible\"";
  // The filter picks one field out of each report's shape: a single object, the first element of a
  // list, or the member "n0" of an object keyed by name.
  struct {
    const char* report;
    QString json;
    const char* filter;
    std::string keys;
  } cases[] = {
      {"field", d.form->GetFieldJson(vx_wstring(L"n0")), ".", "[" + fieldKeys + "]\n"},
      {"fields", d.form->GetFieldsJson(), ".[0]",
       "[\"HW\",\"alt_name\",\"calculate\",\"cn_name\",\"code_name\",\"codes\",\"control_type\","
       "\"controls\",\"display_value\",\"ds_data\",\"ds_name\",\"embeded_codes\",\"ext\",\"hw\","
       "\"name\",\"rtf\",\"sign_date\",\"term_category\",\"terms\",\"type\",\"value\","
       "\"value_params\",\"visible\"]\n"},
      {"states", d.form->GetFieldStates(), ".n0",
       "[\"HW\",\"allow_empty\",\"alt_name\",\"calculate\",\"cn_name\",\"control_type\","
       "\"controls\",\"ds_name\",\"externalLocked\",\"frozen\",\"hw\",\"is_na\",\"locked\","
       "\"masked\",\"na\",\"queried\",\"read_only\",\"rtf\",\"sign_date\",\"sign_user\",\"type\","
       "\"user_checked\",\"value\",\"value_params\",\"visible\",\"void\"]\n"},
      {"export", d.form->GetExportFieldsJson(), ".[0]",
       "[\"HW\",\"allow_empty\",\"alt_name\",\"calculate\",\"cn_name\",\"display_value\","
       "\"ds_name\",\"ext\",\"hw\",\"is_na\",\"locked\",\"na\",\"name\",\"read_only\","
       "\"required\",\"rtf\",\"sign_date\",\"type\",\"user_checked\",\"value\",\"value_params\","
       "\"visible\",\"void\"]\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.keys, JqKeys(c.json, c.filter)) << c.report;
  EXPECT_EQ(QString(), d.form->GetFieldJson(vx_wstring(L"nosuch")));
  // The cast chooses the overload that takes a field pointer. Null gives an empty report, just as
  // an unknown name does.
  EXPECT_EQ(QString(), d.form->GetFieldJson(static_cast<pdf_form_field*>(nullptr)));
}

// Reduces qpdf's view and the form's own reports to maps from full name to value, and compares
// them whole, so a field missing on either side fails like a wrong value does.
TEST(FormReports, NamesAndValuesEqualQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = FormPdf("reports_qpdf.pdf");
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  g_signatures.valid = false;  // the field's own values, as qpdf reads them
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --json --json-key=acroform " + Sh(path), &out));
  Json::Value qpdf = Parse(QString::fromStdString(out));
  std::map<std::string, std::string> theirs;
  for (const Json::Value& f : qpdf["acroform"]["fields"]) {
    const Json::Value& v = f["value"];
    // A field without a value is not a string in the JSON and counts as empty here, the same as an
    // empty value on our side.
    std::string value = v.isString() ? v.asString() : "";
    // qpdf marks text strings with a leading "u:", which is not part of the value.
    if (value.rfind("u:", 0) == 0) value = value.substr(2);
    // Handwriting values are streams; ours are their Base64 text.
    if (value.find(" 0 R") != std::string::npos) value = "(stream)";
    // A signature's value is its signature dictionary, which we leave out.
    if (f["fieldtype"].asString() == "/Sig") value = "";
    // Keyed by full name, so a field listed more than once, as one with several widgets may be,
    // still gives one entry.
    theirs[f["fullname"].asString()] = value;
  }
  Json::Value states = Parse(d.form->GetFieldStates());
  std::map<std::string, std::string> ours;
  for (const std::string& name : states.getMemberNames()) {
    const Json::Value& s = states[name];
    // Mirrors the three cases above: handwriting becomes "(stream)", a signature becomes empty,
    // and everything else is its plain value.
    ours[name] = s["hw"].asBool()                      ? "(stream)"
                 : s["type"].asString() == "signature" ? ""
                                                       : s["value"].asString();
  }
  EXPECT_EQ(theirs, ours);

  // The reading-order list holds each field once; two widgets, one entry.
  Json::Value fields = Parse(d.form->GetFieldsJson());
  std::set<std::string> listed;
  for (const Json::Value& f : fields) {
    // insert reports false for a name already in the set, so a field listed once per widget
    // instead of once would fail here.
    EXPECT_TRUE(listed.insert(f["name"].asString()).second) << f["name"].asString();
    if (f["name"].asString() == "two") {
      EXPECT_EQ(2, f["controls"].asInt());
    }
    if (f["type"].asString() != "signature") {
      EXPECT_EQ(theirs[f["name"].asString()],
                f["hw"].asBool() ? "(stream)" : f["value"].asString());
    }
  }
  std::set<std::string> all;
  for (const auto& entry : theirs) all.insert(entry.first);
  EXPECT_EQ(all, listed);
  // The signed review signature reports its signer and time.
  EXPECT_EQ("Dr Who", states["revsig"]["sign_user"].asString());
  // Only the presence of a time is checked, not how it is written.
  EXPECT_FALSE(states["revsig"]["sign_date"].asString().empty());
  EXPECT_EQ("signature", states["revsig"]["type"].asString());
  // The states report must show both kinds of lock, the one from the signature collection and the
  // one from handwriting, and leave "n0" unlocked.
  EXPECT_TRUE(states["locked"]["locked"].asBool());
  EXPECT_TRUE(states["hwlocked"]["locked"].asBool());
  EXPECT_FALSE(states["n0"]["locked"].asBool());
}

// The formreport tool on the corpus forms names the fields qpdf lists, in
// both the list and the states; pdfTeX's form keeps its cross-reference data
// in a compressed stream.
TEST(FormReports, FormreportToolNamesQpdfFields) {
#ifndef VX_FORMREPORT
  // A missing tool is a failure and not a skip, so a build without it cannot pass unnoticed.
  FAIL() << "formreport was not built";
#else
  VX_REQUIRE_TOOL("qpdf");
  for (const char* rel :
       {"010-pdflatex-forms/pdflatex-forms.pdf", "012-libreoffice-form/libreoffice-form.pdf"}) {
    SCOPED_TRACE(rel);
    std::string path = pdfopen::Corpus(rel);
    ASSERT_TRUE(vxtest::RequireFile(path));
    std::string listing, list, states;
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --json --json-key=acroform " + Sh(path), &listing));
    Json::Value qpdf = Parse(QString::fromStdString(listing));
    std::set<std::string> theirs;
    // The set merges repeated names, since only the names are compared here.
    for (const Json::Value& f : qpdf["acroform"]["fields"]) theirs.insert(f["fullname"].asString());
    // Two empty sets would compare equal, so a form in which qpdf finds no field must stop the
    // test first.
    ASSERT_FALSE(theirs.empty()) << listing;
    ASSERT_EQ(0, vxtest::RunCommand(Sh(VX_FORMREPORT) + " " + Sh(path) + " fields", &list)) << list;
    Json::Value fields = Parse(QString::fromStdString(list));
    std::set<std::string> listed;
    for (const Json::Value& f : fields) listed.insert(f["name"].asString());
    EXPECT_EQ(theirs, listed);
    ASSERT_EQ(0, vxtest::RunCommand(Sh(VX_FORMREPORT) + " " + Sh(path) + " states", &states))
        << states;
    // The states report is an object keyed by field name, so its member names are the field list.
    std::vector<std::string> names = Parse(QString::fromStdString(states)).getMemberNames();
    EXPECT_EQ(theirs, std::set<std::string>(names.begin(), names.end()));
  }
#endif
}

// Of five fields, two reach the XML. The required field without a value, the no-export field (/Ff
// 4) and the push button (/Ff 65536) are left out, while an optional field without a value stays
// as an empty element.
TEST(FormReports, XmlExportEscapesNamesAndValues) {
  VX_REQUIRE_TOOL("xmllint");
  // With a single page the bodies start at object 4. In the first name the PDF string holds a
  // backslash before the quote; the reader drops the backslash, and the name becomes a&b<c>"d'.
  std::vector<std::string> bodies = {
      Text("a&b<c>\\\"d'", "5 5 20 20", "/V (x & y < z > \"q\" 'p')"),
      Text("required", "30 5 45 20", "/Ff 2"),
      Text("optional", "55 5 70 20", ""),
      Text("noexport", "5 30 20 45", "/Ff 4 /V (v)"),
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (push) /Rect [30 30 45 45] >>",
  };
  form_doc d(docfix::WriteDoc("xml_export.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R"}, bodies,
                              "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>"));
  ASSERT_NE(d.form, nullptr);
  vx_string xml = d.form->ExportToActiveXXML();
  // Built with the explicit length, so the comparison covers all of the output and would not stop
  // at a null character.
  std::string text(xml.c_str(), xml.GetLength());
  EXPECT_EQ(
      "<form>\n<field type=\"text\" name=\"a&amp;b&lt;c&gt;&quot;d&apos;\">x &amp; y &lt; z "
      "&gt; &quot;q&quot; &apos;p&apos;</field>\n<field type=\"text\" "
      "name=\"optional\"></field>\n</form>\n",
      text);
  std::string file = vxtest::ScratchDir() + "/export.xml";
  ASSERT_TRUE(vxtest::WriteFile(file, text));
  // The text comparison shows the escapes are the expected ones; xmllint shows that a parser
  // accepts the whole as well-formed.
  EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + Sh(file) + " 2>&1"));
}

// Values and names XML cannot carry, CR and the escape mark come back from
// the XML report byte for byte through a parser (the records' escape
// undone), and xmllint accepts the report.
TEST(FormReports, XmlExportKeepsEveryValue) {
  VX_REQUIRE_TOOL("xmllint");
  // Together with "1;" this character makes a value that already looks like an escape. It must
  // come back unchanged and not be undone into U+0001.
  const wchar_t mark = 0xFDD0;
  const vx_wstring values[] = {
      vx_wstring(L"a\x01"
                 L"b\x07"),
      vx_wstring(L"x\xFFFE"
                 L"y"),
      vx_wstring(L"lone\rCR"),
      vx_wstring(L"CR\r\nLF"),
      vx_wstring(L"tab\there\nline"),
      vx_wstring(L"a\0b", 3),
      vx_wstring(&mark, 1) + vx_wstring(L"1;"),
      vx_wstring(L"C:\\dir\\u0001"),
      vx_wstring(L"\U0001F600 & <\u00e9>"),
  };
  const int count = (int)(sizeof(values) / sizeof(values[0]));
  std::vector<std::string> bodies;
  std::string refs;
  for (int i = 0; i < count; i++) {
    // The names carry a control character, a CR and a tab as well.
    bodies.push_back(Text("f" + std::to_string(i) + "\\001\\r\\t", "5 5 20 20", ""));
    // Object 4 + i belongs to values[i]. The same list serves as the page's annotations and as the
    // form's /Fields.
    refs += std::to_string(4 + i) + " 0 R ";
  }
  form_doc d(docfix::WriteDoc("xml_unsafe_export.pdf", {refs}, bodies,
                              "/AcroForm << /Fields [" + refs + "] >>"));
  ASSERT_NE(d.form, nullptr);
  std::map<std::string, vx_wstring> expected;  // full name (UTF-8) -> value
  for (int i = 0; i < count; i++) {
    // The PDF escapes \001, \r and \t of the name are read back as these three characters.
    vx_wstring name = W("f" + std::to_string(i)) + vx_wstring(L"\x01\r\t");
    pdf_form_field* field = d.form->GetField(name);
    ASSERT_TRUE(field) << i;
    // Set in memory through the field, so the values need not be written as PDF strings in the
    // test file.
    field->SetFieldValue(values[i]);
    vx_string type;
    int hw = 0;
    vx_wstring held = d.form->GetFieldValue(field, type, hw);
    // Checked before the export, so that a value already changed by the field is not blamed on the
    // XML.
    EXPECT_TRUE(held == values[i]) << i << ": " << U8(held);
    expected[U8(name)] = held;
  }
  vx_string xml = d.form->ExportToActiveXXML();
  std::string text(xml.c_str(), xml.GetLength());
  std::string file = vxtest::ScratchDir() + "/unsafe_export.xml";
  ASSERT_TRUE(vxtest::WriteFile(file, text));
  std::string lint;
  EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + Sh(file) + " 2>&1", &lint)) << lint << text;
  // An XML parser turns a literal CR LF into a single LF, so the CR has to be written as a
  // character reference to survive. The LF can stand as it is.
  EXPECT_NE(std::string::npos, text.find("CR&#13;\nLF")) << text;

  std::unique_ptr<vxi_stream_reader> in(vxi_stream_reader::CreateMemoryStreamReader(
      (VX_BYTE*)text.data(), (unsigned long)text.size(), 0));
  std::unique_ptr<vxi_xml2_doc> parsed(vxi_xml2_doc::Parse(in.get()));
  ASSERT_TRUE(parsed) << text;
  vxi_xml2_node* root = parsed->GetRootElement();
  // None of the fields may be dropped for its odd name or value. This must hold before the loop,
  // which fetches each element by index without a null check.
  ASSERT_EQ(count, root->CountElements("field"));
  for (int i = 0; i < count; i++) {
    vxi_xml2_node* f = root->GetElement("field", i);
    // Two layers come off in order: the parser has resolved the XML entities, then
    // RF_UnescapeXmlText undoes the escape for characters XML cannot carry.
    vx_wstring name = RF_UnescapeXmlText(vx_wstring::FromUTF8(f->GetAttrUTF8String("name", "")));
    // Checked before the lookup below, because operator[] on a missing name would quietly create
    // an empty entry.
    ASSERT_EQ(1u, expected.count(U8(name))) << U8(name);
    vx_string content = f->GetUTF8Content();
    vx_wstring value = RF_UnescapeXmlText(vx_wstring::FromUTF8(content));
    EXPECT_TRUE(value == expected[U8(name)]) << i << ": " << content.c_str();
  }
}

}  // namespace

namespace {

// Extra fields come from /ExtraFields in the Info dictionary and have no widget. The test follows
// them through the value lookup and each report, including one whose name is also that of a form
// field.
TEST(FormReports, ExtraFieldsAndRichText) {
  VX_REQUIRE_TOOL("jq");
  std::vector<std::string> bodies = {
      Text("a", "5 5 20 20", "/V (1)"),
      Text("rich", "30 5 45 20",
           "/Ff 33554432 /DA (/Helv 11 Tf 0 g) /V (plain) /RV (<p>plain</p>)"),
      // 6: Info with two extra fields, one named like the form field "a"
      "<< /ExtraFields [<< /Name (ext1) /AltName (Extra one) /FieldType (date) /Tabrix << "
      "/CodeName (C) >> >> << /Name (a) /FieldType (text) >>] >>",
  };
  // The trailer text names object 6 as the Info dictionary; without it the extra fields would not
  // be found.
  form_doc d(docfix::WriteDoc("extra_fields.pdf", {"4 0 R 5 0 R"}, bodies,
                              "/AcroForm << /Fields [4 0 R 5 0 R] >>", "/Root 1 0 R /Info 6 0 R"));
  ASSERT_NE(d.form, nullptr);
  // "ext1" has no field dictionary in the form, so its value is put into the field state entry of
  // that name, created here if it is absent.
  pdf_dictionary* state = d.form->GetPDFInterForm()->GetOrCreateFieldStateEntry(L"ext1");
  state->SetAtString("Value", "2026-03-07");

  vx_string type;
  int hw = 0;
  EXPECT_EQ("2026-03-07", U8(d.form->GetFieldValue(vx_wstring(L"ext1"), type, hw)));
  EXPECT_STREQ("date", type.c_str());

  // One member per name; the extra field "a" replaces the form field's.
  Json::Value states = Parse(d.form->GetFieldStates());
  // jsoncpp returns member names in sorted order, so the expected vector is alphabetical and not
  // in file order.
  EXPECT_EQ((std::vector<std::string>{"a", "ext1", "rich"}), states.getMemberNames());
  EXPECT_TRUE(states["a"]["ext"].asBool());
  EXPECT_TRUE(states["ext1"].isMember("calculate"));
  // The marks "na" and "void" are among the keys of a form field's state but not of an extra
  // field's.
  EXPECT_FALSE(states["ext1"].isMember("na"));
  EXPECT_FALSE(states["rich"].isMember("ext"));
  EXPECT_EQ("2026-03-07", states["ext1"]["value"].asString());

  Json::Value one = Parse(d.form->GetFieldJson(vx_wstring(L"ext1")));
  EXPECT_TRUE(one["ext"].asBool());
  // An extra field has no widget, hence no controls.
  EXPECT_EQ(0, one["controls"].asInt());
  EXPECT_TRUE(one["embeded_codes"].isArray() && one["embeded_codes"].empty());
  EXPECT_TRUE(one.isMember("calculate"));
  EXPECT_EQ("Extra one", one["alt_name"].asString());

  // The list: form fields in reading order, then the extra fields.
  Json::Value fields = Parse(d.form->GetFieldsJson());
  // Two form fields and two extra fields. The list keeps both entries named "a", whereas the
  // states report, keyed by name, can hold only one.
  ASSERT_EQ(4u, fields.size());
  EXPECT_EQ("ext1", fields[2]["name"].asString());
  // The list omits this key for an extra field, while the report on a single field gives it as an
  // empty array.
  EXPECT_FALSE(fields[2].isMember("embeded_codes"));
  Json::Value exported = Parse(d.form->GetExportFieldsJson());
  EXPECT_TRUE(exported[2]["allow_empty"].asBool());
  EXPECT_FALSE(exported[2].isMember("user_checked"));

  // An extra field's key set in each report.
  const std::string common =
      "\"HW\",\"alt_name\",\"calculate\",\"cn_name\",\"code_name\",\"codes\",\"control_type\","
      "\"controls\",\"display_value\",\"ds_data\",\"ds_name\",";
  // The expected text is split here because "embeded_codes" sorts between "ds_name" and "ext". The
  // single-field report puts it between the two parts; the list joins them directly.
  const std::string tail =
      "\"ext\",\"hw\",\"name\",\"rtf\",\"sign_date\",\"term_category\",\"terms\",\"type\","
      "\"value\",\"value_params\",\"visible\"]\n";
  struct {
    const char* report;
    QString json;
    const char* filter;
    std::string keys;
  } keySets[] = {
      {"field", d.form->GetFieldJson(vx_wstring(L"ext1")), ".",
       "[" + common + "\"embeded_codes\"," + tail},
      {"fields", d.form->GetFieldsJson(), ".[2]", "[" + common + tail},
      {"states", d.form->GetFieldStates(), ".ext1",
       "[\"HW\",\"allow_empty\",\"alt_name\",\"calculate\",\"cn_name\",\"control_type\","
       "\"controls\",\"ds_name\",\"ext\",\"externalLocked\",\"frozen\",\"hw\",\"is_na\","
       "\"locked\",\"masked\",\"queried\",\"read_only\",\"rtf\",\"sign_date\",\"sign_user\","
       "\"type\",\"user_checked\",\"value\",\"value_params\",\"visible\"]\n"},
      {"export", d.form->GetExportFieldsJson(), ".[2]",
       "[\"HW\",\"allow_empty\",\"alt_name\",\"calculate\",\"cn_name\",\"display_value\","
       "\"ds_name\",\"ext\",\"hw\",\"is_na\",\"locked\",\"name\",\"read_only\",\"required\","
       "\"rtf\",\"sign_date\",\"type\",\"value\",\"value_params\",\"visible\"]\n"},
  };
  for (const auto& c : keySets) EXPECT_EQ(c.keys, JqKeys(c.json, c.filter)) << c.report;

  QList<QMap<QString, QVariant>> rich = d.form->GetRichTextArray();
  // Only "rich" has the rich text flag, 33554432 or 2 to the power 25, in /Ff, so "a" must not
  // appear in the array.
  ASSERT_EQ(1, rich.size());
  EXPECT_EQ(QString("plain"), rich[0]["value"].toString());
  // The size comes from "11 Tf" in the field's own /DA.
  EXPECT_DOUBLE_EQ(11.0, rich[0]["font_size"].toDouble());
}

// Two review signatures of one field: the one whose value lies later in
// the file wins, also when that value sits in an object stream (counted at
// the stream's place).
TEST(FormValues, LatestReviewByFileOffset) {
  // These bodies are the whole document, starting with the catalog as object 1, so "f" is object 4
  // and the two signature values are 7 and 8.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R 5 0 R 6 0 R] >>",
      Text("f", "5 5 20 20", "/V (own)"),
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (r1) /Rect [30 5 45 20] /Tabrix << /REVIEW "
      "4 0 R >> /V 7 0 R >>",
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (r2) /Rect [55 5 70 20] /Tabrix << /REVIEW "
      "4 0 R >> /V 8 0 R >>",
      "<< /Type /Sig /Reason (first) >>",
      "<< /Type /Sig /Tabrix << /ReviewVal (second) >> >>",
  };
  // Object 8 (the second review's value) in an object stream, which is
  // written after every plain object.
  std::string path = vxtest::ScratchDir() + "/reviews_objstm.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdfopen::BuildPdfV5(bodies, {8})));
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  // Both signatures count as signed, in the order r1, r2, and neither locks a field. Only the
  // validity of the second can be switched off.
  struct two_reviews : IRF_SignatureCollection {
    int CountSignedSignatures() override { return 2; }
    pdf_form_field* GetSignedSignatureField(int i) override {
      return form->GetPDFInterForm()->GetField(0, vx_wstring(i ? L"r2" : L"r1"));
    }
    bool IsFieldLocked(int, const vx_wstring&) override { return false; }
    bool IsSignatureValid(int i) override { return i == 0 || secondValid; }
    CRF_InterForm* form = nullptr;
    bool secondValid = true;
  };
  // Static, so the lambda below can use it without a capture; only a lambda without captures
  // converts to a plain function pointer.
  static two_reviews reviews;
  reviews.form = d.form;
  // Takes the place of the provider that form_doc installed. The destructor of form_doc resets the
  // provider, so nothing has to be undone here.
  RF_SetSignatureCollectionProvider(
      [](CRF_Document*) -> IRF_SignatureCollection* { return &reviews; });
  vx_string type;
  int hw = 0;
  pdf_form_field* field = d.form->GetField(vx_wstring(L"f"));
  // Object 8 carries a /ReviewVal, which is shown as the value of "f" in place of its own text
  // "own".
  EXPECT_EQ("second", U8(d.form->GetFieldValue(field, type, hw)));
  // Without the second, the first review's reason stands in.
  reviews.secondValid = false;
  // Object 7 has no /ReviewVal, so its /Reason is used. The field was already read once above, so
  // this also shows that the choice of review is made anew at each read.
  EXPECT_EQ("first", U8(d.form->GetFieldValue(field, type, hw)));
}

}  // namespace
