// The page's form methods: form data pushed as JSON and read back by qpdf,
// field values and their guards, file data with a CSV import checked with
// pdfdetach, the field lists, and the field reports.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "vexo_activex_fixture.h"

namespace {

using namespace vexoax;

// The result is one dictionary that is both the text field and its widget, 90 units wide and 8
// high with its lower edge at y. The name goes into the PDF string as it stands, so it must not
// hold unbalanced parentheses or a backslash; extra is pasted in as raw dictionary entries such as
// "/V (old)".
std::string Field(const std::string& name, int y, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 95 " + std::to_string(y + 8) + "] " + extra + " >>";
}

// One page holding the fields, objects 4 on; an Info dictionary keeps the
// modification records.
std::string FormOf(const std::string& file, const std::vector<std::string>& fields) {
  std::string refs;
  // The field at index i becomes object 4 + i, so three fields give "4 0 R 5 0 R 6 0 R ". The same
  // list serves as the page's annotations and as the form's field array, which keeps the two in
  // step.
  for (size_t i = 0; i < fields.size(); i++) refs += std::to_string(4 + i) + " 0 R ";
  return docfix::WriteDoc(file, {refs}, fields, "/AcroForm << /Fields [" + refs + "] >>",
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// Python does the formatting so that the expected text does not come from the code under test.
// std::to_string passes six decimals, and end='' drops the newline, which would otherwise break
// the comparison.
std::string PythonG(double value) {
  std::string out;
  vxtest::RunCommand("python3 -c \"print('%g' % " + std::to_string(value) + ", end='')\"", &out);
  return out;
}

// This reads the form of the open document directly, not through the facade, so a test can check
// what a facade call really stored. The form pointer is used at once, so the document must be
// open.
QString Value(CRF_Document* doc, const char* name) {
  int hw = 0;
  return RF_VXWS2QString(
      RF_GetInterForm(doc, 1)->GetFieldValue(vx_wstring::FromUTF8(name), hw).c_str());
}

TEST(VexoReaderActiveXForm, FormDataReachesTheFileAsQpdfReadsIt) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("python3");
  facade_scope s;
  const std::string path =
      FormOf("formdata.pdf",
             {Field("n_int", 90), Field("n_frac", 80), Field("s", 70), Field("b", 60, "/V (old)"),
              Field("big", 50), Field("huge", 40), Field("same", 30, "/V (same)"),
              "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 5 95 "
              "13] >>"});
  ASSERT_TRUE(s.Open(path));
  struct row {
    const char* name;
    std::string expected;
  };
  // The two large numbers take different ways. 1234567.0 comes out with the six significant digits
  // of %g, while 2147483648, one more than a signed 32-bit integer holds, keeps its digits. The
  // boolean for "b" is expected to leave the field empty, replacing "old".
  const std::vector<row> rows = {
      {"n_int", "3"},         {"n_frac", "0.1"}, {"s", "x"}, {"b", ""}, {"big", PythonG(1234567.0)},
      {"huge", "2147483648"}, {"same", "same"},
  };
  // Checks the Python helper before its result is used as an expectation. The index 4 is the "big"
  // row, so it has to move if rows are put in before it.
  ASSERT_EQ(rows[4].expected, "1.23457e+06");
  // The signature field and the unknown name are in the data on purpose: neither may make the call
  // fail, and the other fields must still be filled.
  const QString json = QStringLiteral(
      "{\"n_int\": 3, \"n_frac\": 0.1, \"s\": \"x\", \"b\": true, \"big\": 1234567.0, "
      "\"huge\": 2147483648, \"same\": \"same\", \"sig\": \"v\", \"nosuch\": \"v\"}");
  log_mark mark;
  EXPECT_TRUE(s.facade->SetFormData(json));
  // The data stay out of the log.
  EXPECT_EQ(Count(mark.Since(), "SetFormData()"), 1u);
  EXPECT_EQ(Count(mark.Since(), "1234567"), 0u);
  for (const row& r : rows) EXPECT_EQ(Value(s.Doc(), r.name).toStdString(), r.expected) << r.name;
  EXPECT_TRUE(s.Doc()->IsModified());

  // qpdf reads the file at path, so the save has to come before it; until then the new values are
  // only in memory.
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  std::map<std::string, std::string> qpdf = QpdfFieldValues(path);
  // Ours in qpdf's reading, and qpdf's in ours.
  for (const row& r : rows) EXPECT_EQ(qpdf[r.name], r.expected) << r.name;
  // The signature field is left out of this loop and checked on its own below, where its value
  // must still be empty.
  for (const auto& kv : qpdf)
    if (kv.first != "sig") {
      EXPECT_EQ(Value(s.Doc(), kv.first.c_str()).toStdString(), kv.second);
    }
  EXPECT_EQ(qpdf["sig"], "");
  // One record for each changed field, none for the unchanged one.
  const QString modified = s.facade->GetModifiedData();
  // The quotes belong to the search text: without them "s" would also be found inside "same" and
  // "b" inside "big", and the counts would be wrong.
  for (const char* name : {"n_int", "n_frac", "s", "b", "big", "huge"})
    EXPECT_EQ(modified.count(QStringLiteral("\"%1\"").arg(name)), 1) << name;
  EXPECT_EQ(modified.count(QStringLiteral("\"same\"")), 0);
  EXPECT_EQ(modified.count(QStringLiteral("\"sig\"")), 0);
}

TEST(VexoReaderActiveXForm, UnchangedFormDataRecordsNothingButRunsTheForm) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FormOf("same.pdf", {Field("a", 80, "/V (v)")})));
  // Marks the field as queried first, so that there is a state for the form runs to reset. As the
  // pushed value equals the stored one, this reset is the visible sign that the runs took place.
  s.Doc()->AddQueryField(L"a", 1);
  EXPECT_TRUE(s.facade->SetFormData(QStringLiteral("{\"a\": \"v\"}")));
  EXPECT_FALSE(s.Doc()->IsModified());
  EXPECT_EQ(s.facade->GetModifiedData().count(QStringLiteral("\"a\"")), 0);
  // The query states were reset: the form runs came.
  EXPECT_FALSE(s.Doc()->IsFieldQueried(L"a"));
}

TEST(VexoReaderActiveXForm, FormDataThatCannotBeAppliedIsFalse) {
  facade_scope s;
  // No document yet.
  EXPECT_FALSE(s.facade->SetFormData(QStringLiteral("{\"a\": 1}")));
  ASSERT_TRUE(s.Open(FormOf("bad.pdf", {Field("a", 80, "/V (v)")})));
  // An empty text, a text that does not parse, and three valid JSON values whose root is an array,
  // a string or a number: only an object can be applied. Both entry points must refuse them alike.
  for (const char* text : {"", "not json", "[1, 2]", "\"a\"", "3"}) {
    EXPECT_FALSE(s.facade->SetFormData(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(s.facade->SetFormDataEx(QString::fromLatin1(text), QString())) << text;
  }
  EXPECT_EQ(Value(s.Doc(), "a"), QStringLiteral("v"));
  EXPECT_FALSE(s.Doc()->IsModified());
  // Read-only mode is the fill guard failing.
  s.facade->put_ReadOnly(true);
  // This JSON is well formed and names an existing field, so the false result can come only from
  // the read-only mode. The same data succeeds below once the mode is lifted.
  EXPECT_FALSE(s.facade->SetFormData(QStringLiteral("{\"a\": \"w\"}")));
  EXPECT_EQ(Value(s.Doc(), "a"), QStringLiteral("v"));
  s.facade->put_ReadOnly(false);
  EXPECT_TRUE(s.facade->SetFormDataEx(QStringLiteral("{\"a\": \"w\"}"),
                                      QStringLiteral("{\"reason\": \"r\"}")));
  EXPECT_EQ(Value(s.Doc(), "a"), QStringLiteral("w"));
}

TEST(VexoReaderActiveXForm, SetFieldValueReportsWhatTheFormDid) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FormOf(
      "values.pdf", {Field("a", 80, "/V (v)"),
                     "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [5 5 95 13] >>"})));
  struct row {
    const char* field;
    const char* value;
    bool result;
    bool modified;
  };
  // The rows share one document, so their order counts: "v" is the value the file starts with and
  // must be written before "w", or it would be a change and set the modified flag.
  const std::vector<row> rows = {
      {"nosuch", "x", false, false},  // no such field
      {"sig", "x", false, false},     // signature fields take no value
      {"", "x", false, false},        // no focused field
      {"a", "v", true, false},        // the value it has
      {"a", "w", true, true},
  };
  for (const row& r : rows) {
    // Clears the modified flag before each row, so that the check below sees the effect of this
    // write and not of an earlier one.
    s.Doc()->SetModified(0, 0);
    log_mark mark;
    EXPECT_EQ(s.facade->SetFieldValue(QString::fromLatin1(r.field), QString::fromLatin1(r.value)),
              r.result)
        << r.field << "=" << r.value;
    EXPECT_EQ(s.Doc()->IsModified() != 0, r.modified) << r.field << "=" << r.value;
    // The line is expected for refused writes too. An empty field name leaves its place blank, as
    // in "SetFieldValue(, x)".
    EXPECT_EQ(Count(mark.Since(), std::string("SetFieldValue(") + r.field + ", " + r.value + ")"),
              1u);
  }
  s.Doc()->SetModified(0, 0);
  EXPECT_TRUE(s.facade->SetFieldValueEx(QStringLiteral("a"), QStringLiteral("z"),
                                        QStringLiteral("{\"reason\": \"typo\"}")));
  EXPECT_EQ(s.facade->GetFieldValue(QStringLiteral("a")), QStringLiteral("z"));
  EXPECT_EQ(s.facade->GetFieldType(QStringLiteral("a")), QStringLiteral("text"));
  EXPECT_TRUE(s.Doc()->IsModified());
  // The guard: a read-only reader changes nothing.
  s.Doc()->SetModified(0, 0);
  // The field holds "z" from the write above, so the checks below can tell a refused "q" from a
  // stored one.
  s.facade->put_ReadOnly(true);
  EXPECT_FALSE(s.facade->SetFieldValue(QStringLiteral("a"), QStringLiteral("q")));
  EXPECT_FALSE(s.Doc()->IsModified());
  EXPECT_EQ(s.facade->GetFieldValue(QStringLiteral("a")), QStringLiteral("z"));
  EXPECT_EQ(s.facade->GetCurrentFieldName(), QString());
}

TEST(VexoReaderActiveXForm, FileDataAttachesAndImportsCsvCells) {
  VX_REQUIRE_TOOL("qpdf");
  facade_scope s;
  // 1048576 is 2 to the power 20, the flag that makes a text field a file-select field. The names
  // in /FNS match the columns by position: column 1 goes to "a", the empty second name drops
  // column 2, and column 3 goes to "c", so "b" stays empty.
  const std::string data_field =
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1048576 /T (file) /Rect [5 5 95 13] "
      "/Tabrix << /FI (Data) /FNS (a;;c) >> >>";
  const std::string path =
      FormOf("filedata.pdf", {Field("a", 80), Field("b", 60), Field("c", 40), data_field});
  ASSERT_TRUE(s.Open(path));
  // Three digits and two tabs make 5 bytes, the size expected in the log line. Their Base64 text
  // has 8 characters, so the logged figure is the decoded size.
  const QByteArray csv("1\t2\t3");
  struct row {
    const char* file_name;
    bool imports;
  };
  // The text file must come first. The CSV import fills "a" and "c", and the text row expects them
  // empty. The upper-case extension shows that letter case does not matter.
  const std::vector<row> rows = {{"data.txt", false}, {"data.CSV", true}};
  uint32_t first_file = 0;
  for (const row& r : rows) {
    log_mark mark;
    EXPECT_TRUE(s.facade->SetFieldFileData(QStringLiteral("file"), QString::fromLatin1(r.file_name),
                                           QString::fromLatin1(csv.toBase64())));
    EXPECT_EQ(Value(s.Doc(), "a"), r.imports ? QStringLiteral("1") : QString()) << r.file_name;
    EXPECT_EQ(Value(s.Doc(), "b"), QString()) << r.file_name;
    EXPECT_EQ(Value(s.Doc(), "c"), r.imports ? QStringLiteral("3") : QString()) << r.file_name;
    // Name and size reach the log, the Base64 never.
    EXPECT_EQ(
        Count(mark.Since(), std::string("SetFieldFileData(file, ") + r.file_name + ", 5 bytes)"),
        1u);
    EXPECT_EQ(Count(mark.Since(), csv.toBase64().toStdString()), 0u);
    pdf_form_field* field = RF_GetInterForm(s.Doc(), 1)->GetField(L"file");
    pdf_object* file_obj = field->GetFieldObjectValue();
    ASSERT_TRUE(file_obj);
    // A replacement keeps the file dictionary.
    if (!first_file) first_file = file_obj->GetObjNum();
    EXPECT_EQ(file_obj->GetObjNum(), first_file);
  }
  // Not a file-select field, or no such field.
  EXPECT_FALSE(s.facade->SetFieldFileData(QStringLiteral("a"), QStringLiteral("x.csv"),
                                          QString::fromLatin1(csv.toBase64())));
  EXPECT_FALSE(s.facade->SetFieldFileData(QStringLiteral("none"), QStringLiteral("x.csv"),
                                          QString::fromLatin1(csv.toBase64())));
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  // The embedded file is the bytes given. pdfdetach lists only the name
  // tree's and the annotations' files, so qpdf reads the field's stream.
  pdf_form_field* field = RF_GetInterForm(s.Doc(), 1)->GetField(L"file");
  // The field's value is a file specification dictionary, which is what makes the cast valid here.
  // It describes the last write, hence the name "data.CSV" below.
  CRF_FileSpec attached(static_cast<pdf_dictionary*>(field->GetFieldObjectValue()));
  ASSERT_TRUE(attached.GetFileStream());
  EXPECT_EQ(RF_VXWS2QString(attached.GetDA_F().c_str()), QStringLiteral("data.CSV"));
  const std::string out = vxtest::ScratchDir() + "/detached.csv";
  // The stream is asked for decoded, so the comparison holds whatever filter the save put on it.
  // The bytes go to a file because cmp compares two files and exits with 0 only when they are
  // identical.
  ASSERT_EQ(
      vxtest::RunCommand("qpdf " + vxtest::ShellQuote(path) +
                         " --show-object=" + std::to_string(attached.GetFileStream()->GetObjNum()) +
                         " --filtered-stream-data > " + vxtest::ShellQuote(out) + " 2>/dev/null"),
      0);
  const std::string given = vxtest::ScratchDir() + "/given.csv";
  vxtest::WriteFile(given, csv.toStdString());
  EXPECT_EQ(vxtest::RunCommand("cmp " + vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(given)),
            0);
}

TEST(VexoReaderActiveXForm, FieldListsAsThePageSetsThem) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FormOf("lists.pdf", {Field("A", 80), Field("B", 60)})));
  VexoReader* r = s.Reader();
  struct row {
    const char* text;
    std::vector<std::string> frozen;
  };
  // Only non-empty strings in an array count, so the first row freezes "A" alone. Text that is not
  // an array empties the list instead of keeping the previous one. The last row fills the lists
  // with both names, which gives the clear calls after the loop something to remove.
  const std::vector<row> rows = {
      {"[\"A\", 1, \"\"]", {"A"}},    {"not json", {}}, {"{\"A\": 1}", {}}, {"[]", {}},
      {"[\"A\", \"B\"]", {"A", "B"}},
  };
  // One text goes to three separate lists, and both names are checked each time, so a name left
  // over from the row before would show up.
  for (const row& w : rows) {
    s.facade->SetFrozenFields(QString::fromLatin1(w.text));
    s.facade->SetExternalLockedFields(QString::fromLatin1(w.text));
    s.facade->SetMaskFields(QString::fromLatin1(w.text));
    for (const char* name : {"A", "B"}) {
      bool in = std::find(w.frozen.begin(), w.frozen.end(), name) != w.frozen.end();
      vx_wstring wide = vx_wstring::FromUTF8(name);
      EXPECT_EQ(r->IsFieldFrozen(wide), in) << w.text << " " << name;
      EXPECT_EQ(r->IsFieldExternalLocked(wide), in) << w.text << " " << name;
      EXPECT_EQ(r->IsMaskField(wide) != 0, in) << w.text << " " << name;
    }
    // An empty list reads as the empty text, not "[]".
    if (w.frozen.empty()) {
      EXPECT_EQ(s.facade->GetFrozenFields(), QString()) << w.text;
      EXPECT_EQ(s.facade->GetMaskFields(), QString()) << w.text;
      EXPECT_EQ(s.facade->GetExternalLockedFields(), QString()) << w.text;
    }
  }
  s.facade->ClearFrozenFields();
  s.facade->ClearExternalLockedFields();
  s.facade->ClearMaskFields();
  EXPECT_EQ(s.facade->GetFrozenFields(), QString());
  EXPECT_EQ(s.facade->GetMaskFields(), QString());

  // The selection keeps order and duplicates.
  s.facade->SetSelectedFields(QStringLiteral("[\"B\", \"A\", \"B\"]"));
  // Parsing the text before comparing makes the check independent of spacing and line breaks,
  // while array order and duplicates still count.
  QJsonArray selected = QJsonDocument::fromJson(s.facade->GetSelectedFields().toUtf8()).array();
  EXPECT_EQ(selected, (QJsonArray{"B", "A", "B"}));
  s.facade->ClearSelectedFields();
  EXPECT_EQ(s.facade->GetSelectedFields(), QString());
  // SelectField adds to the selection in multi-selection mode.
  s.facade->put_FieldMultiSelect(true);
  EXPECT_TRUE(s.facade->SelectField(QStringLiteral("A")));
  EXPECT_FALSE(s.facade->SelectField(QStringLiteral("nosuch")));
  EXPECT_TRUE(r->IsFieldSelected(L"A"));

  // Unparsable permissions read back unchanged while nobody may sign.
  const QString broken = QStringLiteral("{\"A\": [\"x\"");
  // The text lacks its closing brackets. The valid object written next lists only "A", and there
  // "B", which it does not mention, may be signed; after broken text no field may.
  s.facade->SetFieldPermissions(broken);
  EXPECT_EQ(s.facade->GetFieldPermissions(), broken);
  EXPECT_FALSE(r->HasSignPermission(L"A"));
  EXPECT_FALSE(r->HasSignPermission(L"B"));
  s.facade->SetFieldPermissions(QStringLiteral("{\"A\": [\"monitor\"]}"));
  EXPECT_TRUE(r->HasSignPermission(L"B"));
  s.facade->ClearFieldPermissions();
  EXPECT_EQ(s.facade->GetFieldPermissions(), QString());
}

TEST(VexoReaderActiveXForm, NamesAndReportsOfTheForm) {
  facade_scope s;
  log_mark mark;
  EXPECT_EQ(s.facade->GetAllFieldNames(), QString());
  EXPECT_EQ(Count(mark.Since(), "GetAllFieldNames()"), 1u);
  ASSERT_TRUE(s.Open(FormOf("names.pdf", {Field("a", 80, "/TU (Alpha)"), Field("b", 60)})));
  QJsonArray names = QJsonDocument::fromJson(s.facade->GetAllFieldNames().toUtf8()).array();
  EXPECT_EQ(names, (QJsonArray{"a", "b"}));
  // The trailing newline is that of QJsonDocument's indented output; the compact form has none.
  EXPECT_TRUE(s.facade->GetAllFieldNames().endsWith(QLatin1Char('\n')));
  EXPECT_EQ(s.facade->GetAltName(QStringLiteral("a")), QStringLiteral("Alpha"));
  EXPECT_EQ(s.facade->GetAltName(QStringLiteral("none")), QString());
  EXPECT_EQ(s.facade->GetFieldJson(QString()), QString());
  EXPECT_FALSE(s.facade->GetFieldJson(QStringLiteral("a")).isEmpty());
  EXPECT_FALSE(s.facade->GetFieldsJson().isEmpty());
  // Without a form configuration there is no export name.
  EXPECT_EQ(s.facade->GetExportName(QStringLiteral("a")), QString());
}

TEST(VexoReaderActiveXForm, ScannerInputAndFormRunsWithoutDocument) {
  facade_scope s;
  log_mark mark;
  // With no document open these calls have nothing to work on, but they must return normally and
  // still leave their log lines.
  s.facade->ClearForm();
  s.facade->ExecCalculate();
  s.facade->ExecLogicalVerify();
  for (const char* line : {"ClearForm()", "ExecCalculate()", "ExecLogicalVerify()"})
    EXPECT_EQ(Count(mark.Since(), line), 1u) << line;
  // Scanner input goes to the current tool: 1, 2, then the Return key.
  ASSERT_TRUE(s.Open(FormOf("barcode.pdf", {Field("a", 80)})));
  // A tool that only records the codes it is given. Each character must arrive as a single press
  // without flags.
  struct key_tool : IRF_ToolHandler {
    vx_string GetName() const override { return "keys"; }
    int OnChar(unsigned int code, unsigned int count, unsigned int flags) override {
      keys.push_back(code);
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(flags, 0u);
      return 1;
    }
    std::vector<unsigned int> keys;
  } tool;
  s.Doc()->SetCurrentToolHandler(&tool);
  s.Reader()->BarcodeInput(QStringLiteral("12\r"));
  // The tool lives on the stack and is destroyed before the facade, so the document must let go of
  // it first or it would keep a pointer to a dead object.
  s.Doc()->SetCurrentToolHandler(nullptr);
  EXPECT_EQ(tool.keys, (std::vector<unsigned int>{'1', '2', 0x1000004u}));
}

}  // namespace

namespace {

using namespace vexoax;

// 500 values into a form of 1,000 fields and a save, measured beside qpdf
// reading the fields of the result; the figures go to the test's output.
TEST(VexoReaderActiveXFormBench, FormDataOnAThousandFields) {
  VX_REQUIRE_TOOL("qpdf");
  facade_scope s;
  std::vector<std::string> fields;
  std::string refs;
  for (int i = 0; i < 1000; i++) {
    // A hundred fields stand in each column, and the integer division comes before the
    // multiplication. Field 523 gets x from 50 to 59 and y from 25 to 26, so no two fields
    // overlap.
    int y = 2 + (i % 100);
    fields.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(i) +
                     ") /Rect [" + std::to_string(i / 100 * 10) + " " + std::to_string(y) + " " +
                     std::to_string(i / 100 * 10 + 9) + " " + std::to_string(y + 1) + "] >>");
    refs += std::to_string(4 + i) + " 0 R ";
  }
  // Object 1004 is the Info dictionary, where the records of the changes go.
  std::vector<std::string> bodies = fields;
  // The dictionary follows the 1000 fields at index 1000 and so becomes object 1004. The trailer
  // below names that number literally, so a different field count needs a different number there.
  bodies.push_back("<< /Producer (bench) >>");
  const std::string path =
      docfix::WriteDoc("bench.pdf", {refs}, bodies, "/AcroForm << /Fields [" + refs + "] >>",
                       "/Root 1 0 R /Info 1004 0 R");
  ASSERT_TRUE(s.Open(path));
  QJsonObject data;
  // Only the even fields get a value, which makes 500; the odd ones must read empty afterwards.
  for (int i = 0; i < 1000; i += 2)
    data[QStringLiteral("f%1").arg(i)] = QStringLiteral("v%1").arg(i);
  const QString json = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
  QElapsedTimer ours;
  // The JSON is built before the clock starts, so the time covers the filling and the save alone.
  ours.start();
  ASSERT_TRUE(s.facade->SetFormData(json));
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  const qint64 ours_ms = ours.elapsed();
  QElapsedTimer theirs;
  theirs.start();
  std::map<std::string, std::string> values = QpdfFieldValues(path);
  const qint64 qpdf_ms = theirs.elapsed();
  ASSERT_EQ(values.size(), 1000u);
  for (int i = 0; i < 1000; i++)
    EXPECT_EQ(values["f" + std::to_string(i)], i % 2 ? "" : "v" + std::to_string(i)) << i;
  // The times are printed and not checked, so a slow machine cannot fail the test. The ratio is 0
  // when qpdf's time rounds down to 0 ms, which avoids a division by zero.
  printf(
      "SetFormData(500 of 1000 fields) + Save: %lld ms; qpdf --json acroform: %lld ms; "
      "ratio %.2f\n",
      (long long)ours_ms, (long long)qpdf_ms,
      qpdf_ms > 0 ? (double)ours_ms / (double)qpdf_ms : 0.0);
}

}  // namespace
