// The form's fields and widgets compared with qpdf's view of the same files:
// the shared corpus, built fixtures, and fixtures whose values were set and
// saved as an incremental update.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "form_dump.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

using namespace pdfopen;
using formdump::U8;

namespace {

// Gives the widget list qpdf prints for a file, one entry per widget. The error output is dropped
// and a failed parse is not reported: when qpdf prints nothing usable, root stays null, indexing a
// null Json::Value gives null again, and the caller gets a value of size 0. The corpus test counts
// on that for files that do not open.
Json::Value QpdfAcroForm(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::parseFromStream(builder, in, &root, &errors);
  return root["acroform"]["fields"];
}

// qpdf names an object as text such as "12 0 R"; atoi stops at the first space and gives 12. A
// missing entry gives 0.
int ObjNum(const Json::Value& ref) { return ref.isString() ? atoi(ref.asCString()) : 0; }

// qpdf writes text strings as "u:text"; names keep their "/".
std::string QpdfText(const Json::Value& v) {
  // A list box with several selections has an array as its value. Its first entry stands for the
  // whole, because GetFieldValue gives one string: for /V [(x) (z)] both sides come to "x".
  if (v.isArray()) return v.size() ? QpdfText(v[0]) : "";
  if (!v.isString()) return "";
  std::string s = v.asString();
  // "u:abc" gives "abc". A string without the mark, such as the name "/B", counts as no text and
  // gives "".
  return s.compare(0, 2, "u:") == 0 ? s.substr(2) : "";
}

// Every widget qpdf lists is a control of our form with the same field
// name, type, flags, value, single-string options and check state; and we
// see no widget on the pages that qpdf does not list.
void CompareWithQpdf(pdf_document* doc, const std::string& path) {
  // A fatal assertion in a helper leaves the helper, not the test that called it; the caller
  // carries on after this function returns.
  ASSERT_TRUE(vxtest::HaveTool("qpdf")) << "qpdf is needed";
  pdf_interactive_form form(doc);
  Json::Value fields = QpdfAcroForm(path);
  int page_controls = 0;
  // The loop further down starts from qpdf's list, so a widget known to us alone would go unseen
  // there. Comparing the totals first covers that direction.
  for (int i = 0; i < doc->GetPageCount(); i++)
    page_controls += form.CountPageControls(doc->GetPage(i));
  EXPECT_EQ((int)fields.size(), page_controls);
  for (const Json::Value& q : fields) {
    int widget_num = ObjNum(q["annotation"]["object"]);
    SCOPED_TRACE("widget " + std::to_string(widget_num));
    // The control is looked up by the widget's own dictionary in this document, reached through
    // the object number qpdf gave. This ties both views to one object instead of matching by name,
    // which several widgets of a field share.
    pdf_object* widget = doc->GetIndirectObject(widget_num);
    pdf_form_control* control = form.GetControlByDict(widget ? widget->GetDict() : nullptr);
    ASSERT_NE(control, nullptr);
    pdf_form_field* field = control->GetField();
    EXPECT_EQ(U8(field->GetFullName()), q["fullname"].asString());
    // Our type name has no slash ("Tx"), qpdf's has one ("/Tx").
    EXPECT_EQ("/" + pdftest::Str(field->GetFieldTypeName()), q["fieldtype"].asString());
    EXPECT_EQ((int)field->GetFieldFlags(), q["fieldflags"].asInt());
    int type = field->GetType();
    // Buttons with a state are compared by what the widget shows, not by the field's value. An
    // appearance state that is absent or "/Off" means unchecked; the radio fixture with /AS /B
    // means checked.
    if (type == pdf_form_field::CheckBox || type == pdf_form_field::RadioButton) {
      std::string as = q["annotation"]["appearancestate"].asString();
      EXPECT_EQ((bool)control->IsChecked(), !as.empty() && as != "/Off");
    } else if (type != pdf_form_field::Sign && type != pdf_form_field::PushButton) {
      // A field without a value is expected to report its default value, so the expectation falls
      // back from "value" to "defaultvalue". Signatures and push buttons are left out of the text
      // comparison.
      std::string expected =
          q["value"].isNull() ? QpdfText(q["defaultvalue"]) : QpdfText(q["value"]);
      EXPECT_EQ(U8(field->GetFieldValue()), expected);
    }
    // qpdf lists the options given as single strings.
    std::vector<std::string> ours;
    for (int i = 0; i < field->CountOptions(); i++) {
      // An option given as a pair has a value apart from its label and is left out. The options x,
      // [(1) (One)] and z thus leave x and z to compare, in that order.
      if (field->GetOptionValue(i) == field->GetOptionLabel(i))
        ours.push_back(U8(field->GetOptionLabel(i)));
    }
    std::vector<std::string> theirs;
    for (const Json::Value& c : q["choices"]) theirs.push_back(c.asString());
    EXPECT_EQ(ours, theirs);
  }
}

// The parameter is the path of one corpus file.
class FormCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FormCorpus, AgreesWithQpdf) {
  VX_REQUIRE_FILE(GetParam());
  // Locals are destroyed in reverse order, so the context declared first outlives the document
  // opened after it. The other tests keep the same order.
  context_scope ctx;
  opened f(ReadAll(GetParam()));
  if (f.result() != 0) {
    // Files we cannot open without a password: qpdf cannot either.
    EXPECT_EQ(QpdfAcroForm(GetParam()).size(), 0u);
    return;
  }
  CompareWithQpdf(f.doc(), GetParam());
}

// Makes one test case per corpus file, named after the file so that a failure shows which one it
// was.
INSTANTIATE_TEST_SUITE_P(Corpus, FormCorpus, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

// The corpus forms the comparison above must actually cover.
TEST(FormCorpusFacts, KnownFormsLoad) {
  // The number is compared with CountControls and with qpdf's list, so it counts widgets, not
  // fields.
  const struct {
    const char* file;
    int fields;
  } cases[] = {{"010-pdflatex-forms/pdflatex-forms.pdf", 3},
               {"012-libreoffice-form/libreoffice-form.pdf", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Corpus(c.file);
    ASSERT_TRUE(vxtest::RequireFile(path));
    context_scope ctx;
    opened f(ReadAll(path));
    ASSERT_EQ(f.result(), 0);
    pdf_interactive_form form(f.doc());
    EXPECT_EQ(form.CountControls(), c.fields);
    EXPECT_EQ((int)QpdfAcroForm(path).size(), c.fields);
  }
}

// Objects 1 catalog, 2 pages, 3 page; 4.. the bodies.
std::string FixtureDoc(const std::string& fields, const std::string& annots,
                       const std::vector<std::string>& objects) {
  // A body's position gives its object number, starting at 1. The three bodies here take 1 to 3,
  // so the caller's first object is 4, and the references in its text must be written to match.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>"};
  for (auto& o : objects) bodies.push_back(o);
  return BuildPdf(bodies).data;
}

// Builds the text by joining string literals, so both arguments must be literals. The widget has
// no T of its own and therefore adds no part to the full name.
#define WIDGET(parent, rect) \
  "<< /Type /Annot /Subtype /Widget /Parent " parent " 0 R /Rect [" rect "] >>"

// A dump line holds full name, type, flags, value, default value, options and widget object
// numbers. A star marks a selected option or a checked widget.
struct fixture {
  const char* name;
  std::string data;
  const char* dump;
};

// In the first document the leaf takes FT and the value "inh" from object 4 and has its own
// default "d", while "two" replaces the inherited value with "own". In the second, widgets 5 and 6
// overlap and must both be listed, and the link 11 covers the page but is no widget, so it must
// not be counted.
std::vector<fixture> Fixtures() {
  return {
      {"deep tree, kids without names, inherited values",
       FixtureDoc("4 0 R", "8 0 R 9 0 R 10 0 R",
                  {"<< /T (top) /FT /Tx /V (inh) /Kids [5 0 R 7 0 R] >>",         // 4
                   "<< /T (mid) /Parent 4 0 R /Kids [6 0 R] >>",                  // 5
                   "<< /T (leaf) /Parent 5 0 R /DV (d) /Kids [8 0 R] >>",         // 6
                   "<< /T (two) /Parent 4 0 R /V (own) /Kids [9 0 R 10 0 R] >>",  // 7
                   WIDGET("6", "0 0 10 10"), WIDGET("7", "0 20 10 30"), WIDGET("7", "0 40 10 50")}),
       "top.mid.leaf | text | 0 | inh | d |  | 8\ntop.two | text | 0 | own |  |  | 9 10\n"},
      {"overlapping widgets, choices, radios",
       FixtureDoc("4 0 R 7 0 R 9 0 R", "5 0 R 6 0 R 8 0 R 9 0 R 11 0 R",
                  {"<< /T (a) /FT /Tx /Ff 4096 /Kids [5 0 R 6 0 R] >>",  // 4
                   WIDGET("4", "0 0 100 100"), WIDGET("4", "50 50 150 150"),
                   "<< /T (l) /FT /Ch /Ff 2097152 /Opt [(x) [(1) (One)] (z)] /V [(x) (z)] "
                   "/I [0 2] /Kids [8 0 R] >>",  // 7
                   WIDGET("7", "200 0 300 100"),
                   "<< /Type /Annot /Subtype /Widget /T (r) /FT /Btn /Ff 32768 /V /B /AS /B "
                   "/Rect [0 200 20 220] /AP << /N << /B 10 0 R /Off 10 0 R >> >> >>",  // 9
                   "<< /Length 0 >>\nstream\n\nendstream",                              // 10
                   "<< /Type /Annot /Subtype /Link /Rect [0 0 612 792] >>"}),           // 11
       "a | text | 4096 |  |  |  | 5 6\n"
       "l | listbox | 2097152 | x |  | x*,1=One,z* | 8\n"
       "r | radio | 32768 | B |  |  | 9*\n"},
  };
}

TEST(FormFixtures, DumpAndAgreeWithQpdf) {
  for (const fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    context_scope ctx;
    // qpdf reads the bytes from disk while our side opens the same bytes from memory. The path is
    // reused, so each round overwrites the file of the one before.
    std::string path = vxtest::ScratchDir() + "/form-fixture.pdf";
    ASSERT_TRUE(vxtest::WriteFile(path, fx.data));
    opened f(fx.data);
    ASSERT_EQ(f.result(), 0);
    pdf_interactive_form form(f.doc());
    EXPECT_EQ(formdump::DumpForm(form), fx.dump);
    EXPECT_EQ(QpdfProblems(path), "");
    CompareWithQpdf(f.doc(), path);
  }
}

TEST(FormFixtures, ValuesSavedIncrementallyReadBack) {
  // Takes the second fixture by position; the field indexes and the dump below depend on its order
  // a, l, r.
  fixture fx = Fixtures()[1];
  context_scope ctx;
  std::string out = vxtest::ScratchDir() + "/form-update.pdf";
  std::string dump;
  {
    opened f(fx.data);
    ASSERT_EQ(f.result(), 0);
    pdf_interactive_form form(f.doc());
    ASSERT_EQ(form.CountFields(), 3);
    EXPECT_TRUE(form.GetField(0)->SetFieldValue(L"Visit 3 \u00e9"));
    pdf_form_field* list = form.GetField(1);
    // Items 0 and 2 start out selected. Dropping 0 and adding 1 leaves 1 and 2, and the field's
    // value becomes that of the first selected item, "1".
    EXPECT_TRUE(list->SetItemSelection(0, FALSE));
    EXPECT_TRUE(list->SetItemSelection(1, TRUE));
    pdf_form_field* radio = form.GetField(2);
    EXPECT_TRUE(radio->CheckControl(0, FALSE));
    // Kept outside the block, because the reopened file must give the same dump as the form in
    // memory did.
    dump = formdump::DumpForm(form);
    EXPECT_EQ(dump,
              "a | text | 4096 | Visit 3 \xC3\xA9 |  |  | 5 6\n"
              "l | listbox | 2097152 | 1 |  | x,1=One*,z* | 8\n"
              "r | radio | 32768 |  |  |  | 9\n");
    pdf_creator creator(f.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  std::string saved = ReadAll(out);
  // An incremental update appends, so the original bytes must be an unchanged prefix of the saved
  // file.
  ASSERT_EQ(saved.compare(0, fx.data.size(), fx.data), 0);
  opened back(saved);
  ASSERT_EQ(back.result(), 0);
  pdf_interactive_form form(back.doc());
  EXPECT_EQ(formdump::DumpForm(form), dump);
  EXPECT_EQ(QpdfProblems(out), "");
  CompareWithQpdf(back.doc(), out);
  // The radio's value names the state now shown: Off.
  EXPECT_EQ(pdftest::Str(form.GetField(2)->GetFieldDict()->GetString("V")), "Off");
}

}  // namespace
