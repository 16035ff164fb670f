// When value and selection changes rewrite widget appearances, and the
// regeneration a page's annotation list runs for NeedAppearances.
#include <gtest/gtest.h>

#include <string>

#include "ap_fixture.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf_test_util.h"

namespace {

using apfix::WidgetDoc;

// Restores the process-wide switch however a test ends.
struct update_switch {
  explicit update_switch(int on) { pdf_interactive_form::EnableUpdateAP(on); }
  // Sets 1 and not a remembered earlier value, so a guard ending inside the scope of another one
  // would also end that one's 0.
  ~update_switch() { pdf_interactive_form::EnableUpdateAP(1); }
};

// Matches the text as one complete literal string, so "new" has to appear as "(new) Tj". A value
// split over several Tj operators, or part of a longer string, does not count as shown.
bool Shows(const std::string& ap, const std::string& text) {
  return ap.find("(" + text + ") Tj") != std::string::npos;
}

TEST(APRefresh, ValueSettersFollowTheRule) {
  struct refresh_case {
    const char* name;
    std::string widget;
    int generate;
    int switch_on;
    // The text looked for afterwards. The setter below is passed the same word as a literal, so
    // the two have to stay equal.
    const char* value;
    bool rewritten;
  } cases[] = {
      {"text field", "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /V (old) >>", 1, 1,
       "new", true},
      {"combo box",
       "<< /Subtype /Widget /FT /Ch /Ff 131072 /T (c) /Rect [0 0 100 20] "
       "/Opt [(old) (new)] /V (old) >>",
       1, 1, "new", true},
      {"list box", "<< /Subtype /Widget /FT /Ch /T (l) /Rect [0 0 100 60] /Opt [(old) (new)] >>", 1,
       1, "new", true},
      {"switched off for the process", "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] >>",
       1, 0, "new", false},
      {"form made without generation", "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] >>",
       0, 1, "new", false},
  };
  for (const refresh_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the document and inside the loop, so the switch is in place when the form is
    // made and is back at 1 before the next row.
    update_switch on(c.switch_on);
    apfix::widget_doc d(WidgetDoc(c.widget), c.generate);
    // The form's own flag does not follow the process-wide switch: in the fourth row the switch is
    // 0 and this still reads 1. Both must be on for a setter to rewrite.
    ASSERT_EQ(d.form.IsGeneratingAP(), c.generate);
    pdf_form_field* field = d.form.GetField(0);
    ASSERT_NE(field, nullptr);
    // The set has to succeed in the last two rows too; what they hold back is the drawing, not the
    // value change.
    ASSERT_TRUE(field->SetFieldValue(vx_wstring(L"new")));
    EXPECT_EQ(Shows(d.AP(), c.value), c.rewritten) << d.AP();
  }
}

TEST(APRefresh, SelectionChangesRewrite) {
  apfix::widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Ch /Ff 2097152 /T (l) "
                                "/Rect [0 0 100 60] /Opt [(a) (b) (c)] >>"),
                      1);
  pdf_form_field* field = d.form.GetField(0);
  // Item indexes start at 0, so 2 selects "(c)". The colour looked for next is the highlight
  // behind a selected item.
  ASSERT_TRUE(field->SetItemSelection(2, TRUE));
  EXPECT_NE(d.AP().find("0 0.200000 0.443137 rg"), std::string::npos) << d.AP();
  ASSERT_TRUE(field->ClearSelection());
  // The highlight from the previous step would still be found if clearing changed the selection
  // without writing the stream again.
  EXPECT_EQ(d.AP().find("0 0.200000 0.443137 rg"), std::string::npos) << d.AP();
}

// Buttons keep the appearances their states name.
TEST(APRefresh, CheckBoxesKeepTheirStreams) {
  std::string on = "<< /Length 3 >>\nstream\n0 g\nendstream";
  apfix::widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 10 10] "
                                "/AP << /N << /Yes 6 0 R >> >> /AS /Off >>",
                                {on}),
                      1);
  pdf_form_field* field = d.form.GetField(0);
  // Choosing the value moves AS from Off to Yes, which picks another existing stream. The direct
  // UpdateAP call after it must leave that stream's "0 g" as it was.
  ASSERT_TRUE(field->SetFieldValue(vx_wstring(L"Yes")));
  EXPECT_EQ(pdftest::Str(d.widget()->GetString("AS")), "Yes");
  field->UpdateAP(nullptr);
  EXPECT_EQ(apfix::Data(d.widget()->GetDict("AP")->GetDict("N")->GetStream("Yes")), "0 g");
}

// UpdateAP itself ignores the process-wide switch.
TEST(APRefresh, UpdateAPWithoutTheSwitch) {
  // With this switch at 0 a value setter writes nothing, as the fourth row of the first test
  // shows. The direct call below still has to draw.
  update_switch off(0);
  apfix::widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /V (shown) >>"), 1);
  d.form.GetField(0)->UpdateAP(nullptr);
  EXPECT_TRUE(Shows(d.AP(), "shown")) << d.AP();
}

TEST(APRefresh, NeedConstructAPSetsBoth) {
  apfix::widget_doc d(WidgetDoc("<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] >>"));
  EXPECT_EQ(d.form.NeedConstructAP(), 0);
  // The same name reads without an argument and writes with one. Writing reaches three places that
  // must agree: the getter, the form's generating flag and NeedAppearances in the document.
  d.form.NeedConstructAP(1);
  EXPECT_EQ(d.form.NeedConstructAP(), 1);
  EXPECT_EQ(d.form.IsGeneratingAP(), 1);
  EXPECT_TRUE(d.doc()->GetRoot()->GetDict("AcroForm")->GetBoolean("NeedAppearances"));
  d.form.NeedConstructAP(0);
  EXPECT_EQ(d.form.NeedConstructAP(), 0);
  EXPECT_EQ(d.form.IsGeneratingAP(), 0);
}

// Loading a page's list with NeedAppearances writes every widget's value,
// and the sharing test runs with the document's form even when nobody made
// one: two widgets sharing a stream end with one each.
TEST(APRefresh, ListLoadRegeneratesSharedWidgetsApart) {
  std::string shared = "<< /Length 3 /BBox [0 0 10 10] >>\nstream\n0 g\nendstream";
  std::string data = WidgetDoc(
      "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 100 20] /V (first) /AP << /N 6 0 R >> >>",
      {shared,
       "<< /Subtype /Widget /FT /Tx /T (b) /Rect [0 30 100 50] /V (second) /AP << /N 6 0 R >> >>"},
      "/NeedAppearances true /DA (/Helv 12 Tf 0 g) " + apfix::HelvDR(), "7 0 R", "7 0 R");
  struct list_case {
    const char* name;
    int switch_on;
    bool generated;
  } cases[] = {{"switch on", 1, true}, {"switch off", 0, false}};
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.name);
    update_switch sw(c.switch_on);
    pdfopen::context_scope ctx;
    // Opened again from the same bytes for each row, so streams rewritten in the first row cannot
    // reach the second.
    pdfopen::opened file(data);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    // Building the list is the step under test. The switch has to be set by now, and no form is
    // made here beforehand.
    pdf_annot_list list(&page);
    ASSERT_EQ(list.Count(), 2);
    std::string first = apfix::Data(apfix::NormalAP(list.GetAt(0)->GetAnnotDict()));
    std::string second = apfix::Data(apfix::NormalAP(list.GetAt(1)->GetAnnotDict()));
    EXPECT_EQ(Shows(first, "first"), c.generated) << first;
    EXPECT_EQ(Shows(second, "second"), c.generated) << second;
    // Compares the stream objects themselves. Had the shared stream been rewritten in place, both
    // widgets would show the text written last and the pointers would still be equal.
    EXPECT_EQ(apfix::NormalAP(list.GetAt(0)->GetAnnotDict()) ==
                  apfix::NormalAP(list.GetAt(1)->GetAnnotDict()),
              !c.generated);
  }
}

}  // namespace
