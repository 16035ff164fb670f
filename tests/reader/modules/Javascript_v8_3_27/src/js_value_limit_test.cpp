// A script that assigns a field a value longer than the form's limit is
// told so (a RangeError it can catch), the field and the records stay as
// they were, and the refusal is one line of the reader's log.
#include <gtest/gtest.h>

#include <string>

#include "js_form_scripts.h"
#include "pdf/pdf_limits.h"

namespace {

using jsform::FormScripts;
using jsform::Sh;

const std::string kLimit = std::to_string(PDF_FORM_MAX_VALUE_LENGTH);
const std::string kRefused = "RangeError: Field.value: a value of " +
                             std::to_string(PDF_FORM_MAX_VALUE_LENGTH + 1) +
                             " characters is longer than the limit of " + kLimit;

int RefusalLines(const QByteArray& log) {
  int n = 0;
  for (const QByteArray& line : log.split('\n'))
    if (line.contains("refused (at most " + QByteArray(kLimit.c_str()) + ")")) n++;
  return n;
}

TEST_F(FormScripts, AnOverlongValueIsAnErrorTheScriptSees) {
  CRF_Document* doc = Open("valuelimit.pdf");
  // Each assignment, made in a try, then what the script caught.
  const struct row {
    const char* title;
    const char* assignment;
    const char* field;
  } rows[] = {
      {"plain", "getField('t').value = 'x'.repeat(1048577)", "t"},
      {"array", "getField('person.name').value = ['y'.repeat(1048577), 'z']", "person.name"},
      {"delayed",
       "var f = getField('t'); f.delay = true; try { f.value = 'x'.repeat(1048577); } "
       "finally { f.delay = false; }",
       "t"},
      {"combo", "getField('cmb').value = 'q'.repeat(1048577)", "cmb"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    std::string before = Eval(doc, std::string("getField('") + r.field + "').value");
    int records = Records(doc);
    int logged = RefusalLines(LogText());
    std::string caught = Eval(doc,
                              std::string("var caught = 'nothing'; try { ") + r.assignment +
                                  "; } catch (e) { caught = e.name + ': ' + e.message; }",
                              "caught");
    EXPECT_EQ(kRefused, caught);
    EXPECT_EQ(before, Eval(doc, std::string("getField('") + r.field + "').value"));
    EXPECT_EQ(records, Records(doc));
    EXPECT_EQ("none", Rec(doc, vx_wstring::FromUTF8(r.field).c_str()));
    EXPECT_EQ(logged + 1, RefusalLines(LogText()));
  }
  // The longest value is taken, and a later write goes on as usual.
  EXPECT_EQ(kLimit, Eval(doc, "getField('t').value = 'x'.repeat(" + kLimit + ")",
                         "getField('t').value.length"));
  EXPECT_EQ("ok", Eval(doc, "getField('t').value = 'ok'", "getField('t').value"));
  EXPECT_EQ(">ok", Rec(doc, L"t"));
}

TEST(ValueLimitFile, VxjsScriptCatchesTheRefusalAndTheFileKeepsItsValue) {
  std::string in = jsform::WriteForm("valuelimit-in.pdf");
  std::string out = vxtest::ScratchDir() + "/valuelimit-out.pdf";
  std::string script = vxtest::ScratchDir() + "/valuelimit.js";
  vxtest::WriteFile(script,
                    "var f = this.getField('person.name');\n"
                    "try { f.value = 'x'.repeat(1048577); app.log('taken'); }\n"
                    "catch (e) { app.log(e.name + ': ' + e.message); }\n"
                    "app.log('value ' + f.value);\n");
  std::string text;
  int status = vxtest::RunCommand(
      std::string(VX_VXJS) + " -o " + Sh(out) + " " + Sh(in) + " " + Sh(script) + " 2>&1", &text);
  EXPECT_EQ(0, status) << text.substr(0, 2000);
  EXPECT_NE(std::string::npos, text.find("event=javascriptLog:" + kRefused))
      << text.substr(0, 2000);
  EXPECT_NE(std::string::npos, text.find("event=javascriptLog:value Ann")) << text.substr(0, 2000);
  // The saved copy holds the value the field had, and nothing of the
  // refused one (qpdf reads it back).
  std::string objects = jsform::Out("qpdf --json " + Sh(out));
  EXPECT_NE(std::string::npos, objects.find("\"/V\": \"u:Ann\"")) << objects.substr(0, 2000);
  EXPECT_EQ(std::string::npos, objects.find("xxxxxxxx"));
}

// A value naming no option of a list box would be dropped and the selection
// cleared with it: the script hears an error, the selection, the document's
// change mark and the records stay as they were. Values naming options, and
// the empty value, still set the list.
TEST_F(FormScripts, AListValueNamingNoOptionIsAnErrorAndChangesNothing) {
  CRF_Document* doc = Open("listvalue.pdf");
  doc->SetModified(0, 0);
  const struct {
    const char* field;
    const char* value;
    const char* unknown;
  } rows[] = {
      {"lbm", "['w']", "w"}, {"lbm", "['x', 'w']", "w"}, {"lbm", "'w'", "w"},
      {"lbm", "['X']", "X"}, {"lb", "'w'", "w"},         {"lb", "[' x']", " x"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.field) + " = " + r.value);
    const std::string field = std::string("getField('") + r.field + "')";
    const std::string before = Eval(doc, field + ".currentValueIndices");
    const int records = doc->GetModifyRecords().GetCount();
    EXPECT_EQ(std::string("RangeError: Field.value: \"") + r.unknown + "\" is not an option of " +
                  r.field,
              Eval(doc,
                   "var caught = 'set'; try { " + field + ".value = " + r.value +
                       "; } catch (e) { caught = e.name + ': ' + e.message; }",
                   "caught"));
    EXPECT_EQ(before, Eval(doc, field + ".currentValueIndices"));
    EXPECT_EQ(records, doc->GetModifyRecords().GetCount());
    EXPECT_FALSE(doc->IsModified());
  }
  EXPECT_EQ("1,2",
            Eval(doc, "getField('lbm').value = ['y', 'z']", "getField('lbm').currentValueIndices"));
  EXPECT_EQ("z", Eval(doc, "getField('lb').value = 'z'", "getField('lb').value"));
  EXPECT_EQ("-1", Eval(doc, "getField('lbm').value = ''", "getField('lbm').currentValueIndices"));
}

}  // namespace
