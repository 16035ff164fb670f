// The sign dialog's review parts offscreen: old and new value of a reviewed
// field with a code list, check box or date, what the pickers are offered
// and what Sign stores; the data-review list of extra fields (rows merged
// by field, the preview's text, the last row removed) and its options.
#include <QJsonDocument>

#include "Signature/SG_Dialogs.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_value_picker.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "sg_sign_env.h"

namespace {

using namespace sgsign;
using sgtest::W;

// Stands in for the form filler's pickers: records what was asked and
// answers as told.
struct picker_stand_in {
  // The installed lambda captures `this`, so the object has to stay in place, uncopied and alive,
  // for as long as a picker button may be clicked. Each test creates it before its first click.
  picker_stand_in() {
    RF_SetValuePicker(
        [this](CRF_Reader*, QWidget*, const RF_ValuePickRequest& request, QString* result) {
          asked.push_back(request);
          // With `confirm` at 0 the caller's `*result` is left untouched, but the request has
          // already been recorded, so a dismissed picker still counts in `asked`.
          if (!confirm) return 0;
          *result = answer;
          return 1;
        });
  }
  // Puts an empty picker back, so that no later click can reach the captured `this` after this
  // object is gone.
  ~picker_stand_in() { RF_SetValuePicker(RF_ValuePicker()); }
  std::vector<RF_ValuePickRequest> asked;
  int confirm = 1;
  QString answer;
};

// Finds the widget through the field's first control on page 0. The result is null when the
// document has no form, when the field does not exist, or when the annotation found is not a
// CRF_Widget, so callers assert on it before use.
CRF_Widget* WidgetOf(env& e, const char* name) {
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  pdf_form_field* f = form ? form->GetPDFInterForm()->GetField(0, W(name)) : nullptr;
  e.page_view(0);
  return f ? dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(f->GetControl(0)->GetWidget()))
           : nullptr;
}

// The two lists pair up by index: codes {1, 2} with titles {Male, Female} make 2 mean Female.
// Nothing here checks that they have equal length.
void SetCodes(CRF_Widget* widget, std::vector<std::wstring> codes,
              std::vector<std::wstring> titles) {
  vx_objectarray_tmpl<vx_wstring> c, t;
  for (const std::wstring& s : codes) c.Add(vx_wstring(s.c_str()));
  for (const std::wstring& s : titles) t.Add(vx_wstring(s.c_str()));
  widget->SetCodeList(c, t);
}

// Each row goes one of two ways: a non-null `picked` clicks the choose button, a null one types
// `typed`. `labels` and `selected` are compared only on the picker path, so a typed row may leave
// them empty or null.
struct review_case {
  const char* name;
  const char* fixture;  // sg_fixtures.py form options
  const char* field;
  const char* value;  // set before the dialog; null keeps the file's
  bool codes;         // Male/Female code list
  // What the dialog shows and offers.
  const char* oldShown;
  bool readOnly;
  bool choose;
  QStringList labels;  // offered by the picker, empty: no choice picker
  const char* selected;
  // What the user does and what Sign stores.
  const char* picked;  // picker's answer; null types `typed` instead
  const char* typed;
  const char* newShown;
  const char* stored;
};

// Runs each row through the whole dialog: prepare the field, open the dialog, compare what it
// shows, pick or type a new value, then sign and read the result from the request. Codes and
// titles must stay apart on the way: the boxes and preview show titles, while the picker's answer
// and the stored value are codes.
TEST(SgReviewDialog, OldAndNewValueOfAReviewedField) {
  const QString empty = ":" + QObject::tr("Empty");
  std::vector<review_case> rows = {
      {"code list translated", "form --readonly b", "b", "2", true, "Female", true, true,
       QStringList{"1:Male", "2:Female"}, "2", "1", nullptr, "Male", "1"},
      {"code missing from the list", "form --readonly b", "b", "7", true, "7", true, true,
       QStringList{"1:Male", "2:Female"}, "7", "2", nullptr, "Female", "2"},
      {"no code list: typed",
       "form --readonly b",
       "b",
       "abc",
       false,
       "abc",
       false,
       false,
       {},
       nullptr,
       nullptr,
       "xyz",
       "xyz",
       "xyz"},
      // A check box counts as text: its on state shows by its title.
      {"check box ends with Empty", "form --checkbox cb", "cb", nullptr, true, "Male", true, true,
       QStringList{"1:Male", "2:Female", empty}, "1", "", nullptr, "", ""},
  };
  for (const review_case& c : rows) {
    SCOPED_TRACE(c.name);
    env e(sgtest::Fixture("review_dlg.pdf", c.fixture));
    ASSERT_TRUE(e.doc);
    CRF_Widget* widget = WidgetOf(e, c.field);
    ASSERT_TRUE(widget);
    // The value and the code list are both put on the field before the dialog is built, because
    // the old text is checked right after construction with no further refresh.
    if (c.value) RF_GetInterForm(e.doc)->SetFieldValue(W(c.field), W(c.value), nullptr);
    if (c.codes) SetCodes(widget, {L"1", L"2"}, {L"Male", L"Female"});
    picker_stand_in picker;
    // The check box row has an empty string here, not null: it still takes the picker path and
    // answers with the empty code that belongs to the Empty label.
    if (c.picked) picker.answer = c.picked;
    // The dialog gets a pointer to this request and writes its results there. Declared first, the
    // request is destroyed after the dialog.
    SG_VALUEPARAM request;
    request.pDocument = e.doc;
    request.pReviewControl = widget->GetFormControl();
    request.Rect = pdf_rect(40, 200, 120, 160);
    SG_SignDocDlg dialog(&request, e.module(), nullptr);
    EXPECT_FALSE(dialog.reviewGroupBox->isHidden());
    EXPECT_TRUE(dialog.reviewFormGroupBox->isHidden());
    EXPECT_EQ(QString("Data modify [Required]"), dialog.reviewGroupBox->title());
    EXPECT_TRUE(dialog.lockAllFieldsCheckBox->isHidden());
    EXPECT_EQ(QString(c.oldShown), dialog.reviewOldTextEdit->toPlainText());
    EXPECT_TRUE(dialog.reviewOldTextEdit->isReadOnly());
    // The new value starts out as a copy of the old one, so a reviewer who changes nothing sees
    // the same text in both boxes.
    EXPECT_EQ(QString(c.oldShown), dialog.reviewNewTextEdit->toPlainText());
    EXPECT_EQ(c.readOnly, dialog.reviewNewTextEdit->isReadOnly());
    EXPECT_EQ(c.choose, !dialog.reviewChooseButton->isHidden());
    if (c.picked) {
      dialog.reviewChooseButton->click();
      ASSERT_EQ(1u, picker.asked.size());
      EXPECT_EQ(RF_PICK_CHOICE, picker.asked[0].kind);
      EXPECT_EQ(c.labels, picker.asked[0].labels);
      // The picker is given the raw code and not the shown title: 2 while the box reads Female. A
      // value outside the list, such as 7, is handed over as it is.
      EXPECT_EQ(QString(c.selected), picker.asked[0].selectedCode);
      EXPECT_EQ(dialog.reviewChooseButton, picker.asked[0].anchor);
    } else {
      dialog.reviewNewTextEdit->setPlainText(c.typed);
    }
    // In the first row the answer 1 appears as Male, while the empty answer of the check box row
    // leaves the box blank.
    EXPECT_EQ(QString(c.newShown), dialog.reviewNewTextEdit->toPlainText());
    // The face shows the new value's text.
    EXPECT_EQ(RF_QString2VXWS(c.newShown), dialog.GetPreview()->GetStyle().wsReviewText);
    EXPECT_EQ(1, dialog.GetPreview()->GetStyle().bReview);
    // The reason is filled in before the Sign button is required to be enabled.
    dialog.reasonTextEdit->setPlainText("Reviewed");
    ASSERT_TRUE(dialog.signButton->isEnabled());
    dialog.signButton->click();
    // The shown text is turned back into a code on signing: Male is stored as 1, and xyz, which
    // has no code list, is stored as typed.
    EXPECT_EQ(vx_wstring(RF_QString2VXWS(c.stored)), request.wsReviewValue);
    EXPECT_EQ(vx_string("text"), request.ReviewFieldType);
  }
}

TEST(SgReviewDialog, DatePickerInTheWidgetsFormatAndDismissKeepsTheText) {
  env e(sgtest::Fixture("review_date.pdf", "form --readonly b"));
  CRF_Widget* widget = WidgetOf(e, "b");
  ASSERT_TRUE(widget);
  // The format script comes first, since the widget's Qt date format is read from it further down
  // for the request.
  widget->SetFormatJS(L"AFDate_FormatEx(\"yyyy-mm-dd\");");
  RF_GetInterForm(e.doc)->SetFieldValue(W("b"), W("2026-01-02"), nullptr);
  picker_stand_in picker;
  picker.confirm = 0;
  SG_VALUEPARAM request;
  request.pDocument = e.doc;
  request.pReviewControl = widget->GetFormControl();
  request.DateTimeFormat = widget->GetQTDTFormat();
  SG_SignDocDlg dialog(&request, e.module(), nullptr);
  // The type is already in the request once the dialog is constructed; Sign is not clicked in this
  // test.
  EXPECT_EQ(vx_string("date"), request.ReviewFieldType);
  EXPECT_TRUE(dialog.reviewNewTextEdit->isReadOnly());
  dialog.reviewChooseButton->click();
  ASSERT_EQ(1u, picker.asked.size());
  EXPECT_EQ(RF_PICK_DATE, picker.asked[0].kind);
  EXPECT_EQ(request.DateTimeFormat, picker.asked[0].format);
  // Without this check, the comparison above would also pass if both formats were empty.
  EXPECT_FALSE(request.DateTimeFormat.isEmpty());
  EXPECT_EQ(QString("2026-01-02"), dialog.reviewNewTextEdit->toPlainText());
  // The same dialog is clicked again with a confirmed answer, which shows that a dismissal does
  // not stop later picks.
  picker.confirm = 1;
  picker.answer = "2026-03-04";
  dialog.reviewChooseButton->click();
  EXPECT_EQ(QString("2026-03-04"), dialog.reviewNewTextEdit->toPlainText());
}

// Two extra fields: SEX with a code list, VISDAT a date.
void SetExtraFields(env& e) {
  // The tests rely on SEX being option 0 and VISDAT option 1. QJsonObject keeps its keys sorted,
  // which gives the same order as written here.
  QJsonObject fields = QJsonDocument::fromJson(R"({
    "SEX": {"name": "DM.SEX", "cn_name": "Sex", "type": "text", "code": "SEXCL",
            "code_list": [{"item_code": "1", "item_title": "Male"},
                          {"item_code": "2", "item_title": "Female"}]},
    "VISDAT": {"name": "SV.VISDAT", "cn_name": "Visit date", "type": "date",
               "format": "yyyy-mm-dd"}
  })")
                           .object();
  e.reader.GetDataSpecConfig()->SetExtFields(fields);
}

// Covers the lookups without a dialog: a null document or one without extra fields has none. Once
// fields are set, the JSON key becomes `name`, `cn_name` becomes `alt_name`, and the JSON's own
// `name` moves to `ds_name`.
TEST(SgReviewDialog, ExtraFieldOptions) {
  env e(sgtest::Fixture("review_opts.pdf", "form --nosig"));
  EXPECT_FALSE(SG_HasExtraFields(e.doc));
  EXPECT_TRUE(SG_FetchExtFieldOptionList(e.doc).isEmpty());
  EXPECT_FALSE(SG_HasExtraFields(nullptr));
  SetExtraFields(e);
  EXPECT_TRUE(SG_HasExtraFields(e.doc));
  QList<QVariant> options = SG_FetchExtFieldOptionList(e.doc);
  ASSERT_EQ(2, options.size());
  QVariantMap sex = options[0].toMap(), visit = options[1].toMap();
  EXPECT_EQ(QString("SEX"), sex["name"].toString());
  EXPECT_EQ(QString("Sex"), sex["alt_name"].toString());
  EXPECT_EQ(QString("text"), sex["type"].toString());
  EXPECT_EQ(QString("SEXCL"), sex["code_name"].toString());
  EXPECT_EQ(QString("DM.SEX"), sex["ds_name"].toString());
  ASSERT_EQ(2, sex["codes"].toList().size());
  EXPECT_EQ(QString("Female"), sex["codes"].toList()[1].toMap()["title"].toString());
  // `ds_data` is text that must itself parse as a JSON object, so it is not a nested map like the
  // entries of `codes`.
  EXPECT_TRUE(QJsonDocument::fromJson(sex["ds_data"].toString().toUtf8()).isObject());
  EXPECT_EQ(QString("VISDAT"), visit["name"].toString());
  EXPECT_EQ(QString("yyyy-mm-dd"), visit["format"].toString());
}

// With a rectangle but no review control, the dialog offers the list of extra fields. Adding,
// picking and removing rows updates the request and the preview at once, so the results are read
// without clicking Sign.
TEST(SgReviewDialog, DataReviewRowsMergeByFieldAndTheLastRowGoes) {
  env e(sgtest::Fixture("review_rows.pdf", "form --nosig"));
  SetExtraFields(e);
  picker_stand_in picker;
  SG_VALUEPARAM request;
  request.pDocument = e.doc;
  request.Rect = pdf_rect(60, 200, 130, 180);
  SG_SignDocDlg dialog(&request, e.module(), nullptr);
  EXPECT_TRUE(dialog.reviewGroupBox->isHidden());
  ASSERT_FALSE(dialog.reviewFormGroupBox->isHidden());
  EXPECT_FALSE(dialog.reviewFormRemoveButton->isEnabled());

  // Row 0: SEX picked as Male; row 1: the date field; row 2: SEX again.
  dialog.reviewFormAddButton->click();
  ASSERT_EQ(1, dialog.reviewFormListWidget->count());
  EXPECT_TRUE(dialog.ReviewFormValueBox(0)->isReadOnly()) << "a code list has a picker";
  picker.answer = "1";
  dialog.ReviewFormChooseButton(0)->click();
  ASSERT_EQ(1u, picker.asked.size());
  EXPECT_EQ((QStringList{"1:Male", "2:Female"}), picker.asked[0].labels);
  EXPECT_EQ(QString("Male"), dialog.ReviewFormValueBox(0)->toPlainText());

  dialog.reviewFormAddButton->click();
  // A new row starts on option 0, SEX. Index 1 switches this one to VISDAT, and that has to happen
  // before the choose button is clicked for a date picker to open.
  dialog.ReviewFormFieldBox(1)->setCurrentIndex(1);
  EXPECT_TRUE(dialog.ReviewFormValueBox(1)->isReadOnly()) << "a date comes from the popup";
  picker.answer = "2026-05-06";
  dialog.ReviewFormChooseButton(1)->click();
  ASSERT_EQ(2u, picker.asked.size());
  EXPECT_EQ(RF_PICK_DATE, picker.asked[1].kind);
  // The field's format is in PDF notation and is converted for the picker; in Qt's notation
  // lower-case mm stands for minutes, not months.
  EXPECT_EQ(CRF_Widget::DTFormat_PDF2QT("yyyy-mm-dd"), picker.asked[1].format);

  dialog.reviewFormAddButton->click();
  picker.answer = "2";
  dialog.ReviewFormChooseButton(2)->click();

  // One entry per field, at its first row's place, with its last value.
  ASSERT_EQ(2, request.ReviewForms.size());
  EXPECT_EQ(QString("SEX"), request.ReviewForms[0].toMap()["name"].toString());
  EXPECT_EQ(QString("2"), request.ReviewForms[0].toMap()["value"].toString());
  EXPECT_EQ(QString("VISDAT"), request.ReviewForms[1].toMap()["name"].toString());
  EXPECT_EQ(QString("2026-05-06"), request.ReviewForms[1].toMap()["value"].toString());
  const RF_SignatureStyle& style = dialog.GetPreview()->GetStyle();
  // The preview uses the alternative name and the title, so the stored pair SEX and 2 reads
  // Sex:Female.
  EXPECT_EQ(vx_wstring(L"Sex:Female\nVisit date:2026-05-06"), style.wsReviewText);
  EXPECT_EQ(1, style.bReview);

  // Going from the last row down keeps the remaining indexes valid after each removal. The row is
  // selected first because the button removes the current one.
  for (int row = 2; row >= 0; --row) {
    dialog.reviewFormListWidget->setCurrentRow(row);
    EXPECT_TRUE(dialog.reviewFormRemoveButton->isEnabled());
    dialog.reviewFormRemoveButton->click();
  }
  EXPECT_EQ(0, dialog.reviewFormListWidget->count());
  EXPECT_TRUE(request.ReviewForms.isEmpty());
  EXPECT_EQ(0, dialog.GetPreview()->GetStyle().bReview);
  EXPECT_EQ(vx_wstring(), dialog.GetPreview()->GetStyle().wsReviewText);
}

// The list appears only in the row that has extra fields and does not sign an existing field;
// either condition failing hides it.
TEST(SgReviewDialog, NoListWhenSigningAFieldOrWithoutExtraFields) {
  struct row {
    const char* name;
    bool extra;
    bool byField;
    bool shown;
  } rows[] = {
      {"extra fields, drawn", true, false, true},
      {"no extra fields", false, false, false},
      {"signing a field", true, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env e(sgtest::Fixture("review_nolist.pdf", "form"));
    if (r.extra) SetExtraFields(e);
    SG_VALUEPARAM request;
    request.pDocument = e.doc;
    request.Rect = pdf_rect(60, 200, 130, 180);
    if (r.byField) {
      request.pSignField = e.sig("sig")->GetFormField();
      request.bByField = 1;
    }
    SG_SignDocDlg dialog(&request, e.module(), nullptr);
    EXPECT_EQ(r.shown, !dialog.reviewFormGroupBox->isHidden());
    EXPECT_TRUE(dialog.reviewGroupBox->isHidden());
    // With no review control in the request, the title lacks the [Required] suffix seen when a
    // field is reviewed.
    EXPECT_EQ(QString("Data modify"), dialog.reviewGroupBox->title());
  }
}

}  // namespace
