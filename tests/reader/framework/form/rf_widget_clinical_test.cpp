// A widget's clinical-data entries, its field's scripts, its date patterns
// in PDF and Qt notation and the date limits of the DataSpec.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

namespace {

std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// The name and rectangle are pasted in raw, so a name with parentheses would break the PDF string.
// Further entries, such as /AA or /Tabrix, arrive ready-made in the last argument.
std::string Field(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// The script sits in a PDF literal string, so callers escape its parentheses with backslashes, and
// the parser gives back plain ones.
std::string Fmt(const std::string& js) {
  return "/AA << /F << /S /JavaScript /JS (" + js + ") >> >>";
}

// One page; objects from 4. "s1" and "s2" share one additional-actions
// dictionary (object 14).
std::string Pdf(const std::string& file) {
  // Object numbers follow position: the first body is object 4, so the shared dictionary, eleventh
  // in the list, is 14. Inserting a body in the middle shifts the later numbers and breaks the
  // references here and in the two lists below; new bodies belong at the end.
  std::vector<std::string> bodies = {
      Field("dex", "5 90 25 98", Fmt("AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);")),
      Field("d2", "30 90 50 98", Fmt("AFDate_Format\\(2\\);")),
      Field("d20", "55 90 75 98", Fmt("AFDate_Format\\(20\\);")),
      Field("t1", "5 80 25 88", Fmt("AFTime_Format\\(1\\);")),
      Field("t9", "30 80 50 88", Fmt("AFTime_Format\\(9\\);")),
      Field("late", "55 80 75 88", Fmt("var a; AFDate_Format\\(2\\);")),
      Field("plain", "5 70 25 78", "/Tabrix << /ASPECT (fit) /DSName (VISITDT) >>"),
      Field("upper", "30 70 50 78", "/Tabrix << /ASPECT (ACTUAL) >>"),
      Field("s1", "55 70 75 78", "/AA 14 0 R"),
      Field("s2", "5 60 25 68", "/AA 14 0 R"),
      "<< /F << /S /JavaScript /JS (shared\\(\\);) >> >>",
      // 15 "two" with widgets 16 (no AA) and 17 (mouse up); 18 "act" with A
      "<< /FT /Tx /T (two) /Kids [16 0 R 17 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 15 0 R /Rect [30 60 50 68] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 15 0 R /Rect [55 60 75 68] /AA << /U << /S "
      "/JavaScript /JS (up\\(\\);) >> >> >>",
      Field("act", "5 50 25 58", "/A << /S /JavaScript /JS (old\\(\\);) >>"),
  };
  // The page lists the widgets 16 and 17, while the form's field list names their parent 15.
  // Object 14 is in neither list, as it is reached through /AA alone.
  return docfix::WriteDoc(
      file,
      {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 16 0 R 17 0 R 18 0 R"},
      bodies,
      "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 "
      "0 R 12 0 R 13 0 R 15 0 R 18 0 R] >>");
}

// Opens the PDF with the reader's message handlers installed and fetches the document's form. The
// form stays null when the document does not open, so each test asserts on it before looking up a
// widget.
struct form_doc : docfix::open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  }
  // Takes control 0 of the name and gives null when the name has no control. For the two-widget
  // field "two" the tests go through m_ControlList instead, to choose the widget themselves.
  CRF_Widget* Widget(const wchar_t* name) {
    pdf_form_control* control = form->GetPDFInterForm()->GetControl(0, vx_wstring(name));
    return control ? form->GetWidget(control) : nullptr;
  }
  CRF_InterForm* form = nullptr;
};

// The two notations use the letter m the opposite way round: PDF writes months as mm and minutes
// as MM, Qt the reverse. So "h:MM tt" must become "h:mm AP", while "mm/dd/yy" becomes "MM/dd/yy".
// In "late" another statement stands before the format call, and both patterns come out empty, as
// they do for a field without a format script.
TEST(WidgetClinical, DatePatternsInBothNotations) {
  form_doc d(Pdf("clinical_dates.pdf"));
  ASSERT_NE(d.form, nullptr);
  struct {
    const wchar_t* name;
    const char* pdf;
    const char* qt;
  } cases[] = {
      {L"dex", "yyyy-mm-dd", "yyyy-MM-dd"},
      {L"d2", "mm/dd/yy", "MM/dd/yy"},
      {L"d20", "m/d", "M/d"},
      {L"t1", "h:MM tt", "h:mm AP"},
      {L"t9", "HH:MM", "HH:mm"},
      {L"late", "", ""},
      {L"plain", "", ""},
  };
  for (const auto& c : cases) {
    CRF_Widget* widget = d.Widget(c.name);
    ASSERT_NE(widget, nullptr) << U8(c.name);
    EXPECT_EQ(c.pdf, U8(widget->GetPDFDTFormat())) << U8(c.name);
    EXPECT_EQ(c.qt, widget->GetQTDTFormat().toStdString()) << U8(c.name);
  }
}

TEST(WidgetClinical, PrivateEntries) {
  form_doc d(Pdf("clinical_entries.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* dex = d.Widget(L"dex");
  // An empty code name on a field without private dictionary makes none.
  dex->SetCodeName(vx_wstring());
  EXPECT_EQ(nullptr, dex->GetFormField()->GetPrivateDict());
  // The é shows that the name is stored and read back as Unicode text.
  dex->SetCodeName(L"SEX codes é");
  EXPECT_EQ("SEX codes é", U8(dex->GetCodeName()));
  dex->SetCodeName(vx_wstring());
  EXPECT_EQ("", U8(dex->GetCodeName()));
  // A file intent on a text field is written but no picture or data use.
  dex->SetFileIntent(RF_FileIntent_Data);
  EXPECT_EQ("Data", std::string(dex->GetFormField()->GetPrivateDict()->GetString("FI").c_str()));
  EXPECT_EQ(0, dex->IsData());
  // Aspects compare with letter case.
  EXPECT_EQ(RF_PictureAspect_Fit, d.Widget(L"plain")->GetPictureAspect());
  // The file holds ACTUAL in capitals, which matches no known aspect, so the reading falls back to
  // Fit.
  EXPECT_EQ(RF_PictureAspect_Fit, d.Widget(L"upper")->GetPictureAspect());
  dex->SetPictureAspect(RF_PictureAspect_Height);
  EXPECT_EQ(RF_PictureAspect_Height, dex->GetPictureAspect());
  // Height was set just before, so reading Fit afterwards shows that the value 9 replaces it and
  // does not leave the old aspect standing.
  dex->SetPictureAspect(static_cast<RF_PictureAspect>(9));
  EXPECT_EQ(RF_PictureAspect_Fit, dex->GetPictureAspect());
  // FNS keeps an empty text; TAB drops it.
  dex->SetDataFNS(vx_wstring());
  EXPECT_TRUE(dex->GetFormField()->GetPrivateDict()->KeyExist("FNS"));
  dex->SetTabField(L"d2");
  EXPECT_EQ("d2", U8(dex->GetTabField()));
  dex->SetTabField(vx_wstring());
  EXPECT_FALSE(dex->GetFormField()->GetPrivateDict()->KeyExist("TAB"));
  // A directive review refers to the reviewed field.
  dex->SetDirectiveReview(d.Widget(L"d2")->GetFormField());
  EXPECT_EQ(1, dex->IsDirectiveReview());
  EXPECT_EQ("d2", U8(dex->GetDirectiveReviewField()));
  // A null field takes the review away altogether.
  dex->SetDirectiveReview(nullptr);
  EXPECT_EQ(0, dex->IsReview());
}

TEST(WidgetClinical, ArbitraryReviewKeepsExtraFields) {
  form_doc d(Pdf("clinical_review.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* reviewer = d.Widget(L"d20");
  // "dex" is a field of this document; "gone", in the third map, is not.
  QVariantMap first{{"name", "dex"},        {"alt_name", "Visit date"}, {"type", "date"},
                    {"code_name", ""},      {"ds_name", "VISITDT"},     {"ds_data", "{}"},
                    {"value", "2026-03-07"}};
  QVariantMap unnamed{{"name", ""}, {"type", "text"}, {"value", "x"}};
  QVariantMap second{{"name", "gone"},
                     {"type", "code"},
                     {"codes", QVariantList{QVariantMap{{"code", "1"}, {"title", "yes"}}}},
                     {"value", "1"}};
  reviewer->SetArbitraryReview({first, unnamed, second});
  EXPECT_EQ(1, reviewer->IsArbitraryReview());
  // The entry with an empty name is left out of the joined list, yet it still has its place in the
  // review array, which counts 3.
  EXPECT_EQ(QString("dex;gone"), reviewer->GetArbitraryReviewFields());
  pdf_array* review = reviewer->GetArbitraryReview();
  ASSERT_NE(nullptr, review);
  ASSERT_EQ(3, review->GetCount());
  EXPECT_EQ("2026-03-07", U8(review->GetDict(0)->GetUnicodeText("ReviewVal")));
  EXPECT_EQ("date", std::string(review->GetDict(0)->GetString("FieldType").c_str()));
  pdf_interactive_form* form = d.form->GetPDFInterForm();
  // No field of the document is called "gone", so the form holds it as an extra field with the
  // type given in the map.
  ASSERT_NE(nullptr, form->GetExtraField(vx_wstring(L"gone")));
  EXPECT_STREQ("code", form->GetExtralFieldType(vx_wstring(L"gone")).c_str());
  // Removing the review leaves the extra fields.
  reviewer->SetArbitraryReview({});
  EXPECT_EQ(0, reviewer->IsReview());
  EXPECT_NE(nullptr, form->GetExtraField(vx_wstring(L"gone")));
}

// Both fields point at object 14. A setter that wrote into that dictionary directly would change
// the other field too, so s1 must get its own copy first, and s2 must go on reading "shared();"
// after both the change and the removal.
TEST(WidgetClinical, ScriptSettersCopySharedActions) {
  form_doc d(Pdf("clinical_scripts.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* s1 = d.Widget(L"s1");
  CRF_Widget* s2 = d.Widget(L"s2");
  s1->SetFormatJS(L"AFDate_Format(2);");
  EXPECT_EQ("AFDate_Format(2);", U8(s1->GetFormatJS()));
  EXPECT_EQ("shared();", U8(s2->GetFormatJS()));
  // The pattern follows the new script at once: index 2 gives the same pattern as in field "d2".
  EXPECT_EQ("mm/dd/yy", U8(s1->GetPDFDTFormat()));
  s1->SetFormatJS(vx_wstring());
  EXPECT_EQ("", U8(s1->GetFormatJS()));
  EXPECT_EQ("shared();", U8(s2->GetFormatJS()));

  // A calculate script puts the field in the calculation order once.
  pdf_interactive_form* form = d.form->GetPDFInterForm();
  int before = form->CountFieldsInCalculationOrder();
  CRF_Widget* dex = d.Widget(L"dex");
  dex->SetCalculateJS(L"event.value = 1;");
  dex->SetCalculateJS(L"event.value = 2;");
  EXPECT_EQ(before + 1, form->CountFieldsInCalculationOrder());
  // Positions count from 0, so a field appended to a list of length before is found at index
  // before. The second script replaces the first without adding another entry.
  EXPECT_EQ(before, form->FindFieldInCalculationOrder(dex->GetFormField()));
  EXPECT_EQ("event.value = 2;", U8(dex->GetCalculateJS()));
}

// A date direction is open when both the reader's flag and the DataSpec allow it. The record
// reaches "plain" through its /DSName, VISITDT.
TEST(WidgetClinical, DateLimitsOfTheDataSpecification) {
  form_doc d(Pdf("clinical_limits.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* plain = d.Widget(L"plain");
  d.reader.m_bPastDate = 1;
  d.reader.m_bFutureDate = 1;
  EXPECT_EQ(1, plain->IsEnablePastDate());
  EXPECT_EQ(1, plain->IsEnableFutureDate());
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(
      &d.reader, QByteArray(R"({"data_check_list": [{"name": "VISITDT",
          "disable_future_date": 1}]})")));
  // The record says nothing about past dates, so the reader's flag decides, whereas future dates
  // are now closed although the reader's flag is still 1.
  EXPECT_EQ(1, plain->IsEnablePastDate());
  EXPECT_EQ(0, plain->IsEnableFutureDate());
  d.reader.m_bPastDate = 0;
  EXPECT_EQ(0, plain->IsEnablePastDate());
}

// Scripts from the DataSpec's logical list are found by field name or DataSpec name and answer in
// place of the document's. The sample covers a match by each name, a field with no record, a
// forbidden record and the switch that turns system scripts off.
TEST(WidgetClinical, LogicalScriptsStandInForTheDocuments) {
  form_doc d(Pdf("clinical_logical.pdf"));
  ASSERT_NE(d.form, nullptr);
  d.reader.m_bSystemJS = 1;
  d.reader.m_bEmbeddedJS = 1;
  ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(
      &d.reader, QByteArray(R"({"data_check_list": [], "logical_script_list": [
          {"name": "s1", "valid_script": "v();", "button_up_script": ""},
          {"name": "VISITDT", "blur_script": "b();", "calc_script": "c();"},
          {"name": "two", "button_up_script": "x();", "forbidden": 1}]})")));
  struct {
    const wchar_t* name;
    const char* validate;
    const char* calculate;
    const char* blur;
  } cases[] = {
      {L"s1", "v();", "", ""},
      // Found by the field's DataSpec name.
      {L"plain", "", "c();", "b();"},
      {L"dex", "", "", ""},
  };
  for (const auto& c : cases) {
    CRF_Widget* w = d.Widget(c.name);
    EXPECT_EQ(c.validate, U8(w->GetValidateJS())) << U8(c.name);
    EXPECT_EQ(c.calculate, U8(w->GetCalculateJS())) << U8(c.name);
    EXPECT_EQ(c.blur, U8(w->GetBlurJS())) << U8(c.name);
  }
  // A forbidden record leaves the document's own script.
  pdf_form_field* two = d.form->GetField(vx_wstring(L"two"));
  // The second widget is the one with its own mouse-up action, and "up();" rather than the
  // record's "x();" must come back.
  EXPECT_EQ("up();", U8(d.form->GetControlJS(two->m_ControlList[1], pdf_aaction::ButtonUp)));
  EXPECT_EQ("old();", U8(d.Widget(L"act")->GetMouseUpJS()));
  // System scripts off: the document's own only.
  d.reader.m_bSystemJS = 0;
  // "plain" has no calculate script of its own, so nothing is left once the record is ignored.
  EXPECT_EQ("", U8(d.Widget(L"plain")->GetCalculateJS()));
}

TEST(WidgetClinical, MouseUpAndBlurOnEveryWidget) {
  form_doc d(Pdf("clinical_mouseup.pdf"));
  ASSERT_NE(d.form, nullptr);
  d.reader.m_bEmbeddedJS = 1;
  pdf_form_field* two = d.form->GetField(vx_wstring(L"two"));
  // This is the widget without an /AA dictionary, so setting a script through it has to create one
  // there as well as update its sibling.
  CRF_Widget* first = d.form->GetWidget(two->m_ControlList[0]);
  ASSERT_NE(first, nullptr);
  first->SetBlurJS(L"blur();");
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ("blur();", U8(d.form->GetControlJS(two->m_ControlList[i], pdf_aaction::LoseFocus)));
  }
  // An empty mouse-up script passes over the widget without actions and
  // removes the other's.
  first->SetMouseUpJS(vx_wstring());
  EXPECT_EQ("", U8(d.form->GetControlJS(two->m_ControlList[1], pdf_aaction::ButtonUp)));
  // The activation action takes the script itself.
  CRF_Widget* act = d.Widget(L"act");
  act->SetMouseUpJS(L"new();");
  EXPECT_EQ("new();", U8(act->GetMouseUpJS()));
  // "act" keeps its script under /A. Writing a second copy under /AA would leave two mouse-up
  // scripts on one widget.
  EXPECT_EQ(nullptr, act->GetFormControl()->GetWidget()->GetDict("AA"));
}

}  // namespace
