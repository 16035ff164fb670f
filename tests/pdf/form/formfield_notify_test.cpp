// The form notifier: what each value, selection, option and check change
// announces, refusals that leave the dictionaries untouched, and values the
// notifier rewrites before they are stored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"

using formdump::U8;
using namespace formfix;

namespace {

// Records every call as text; "Before" calls answer `answer` and, when
// `rewrite` is set, replace the value they are shown.
class recorder : public pdf_form_notify {
 public:
  int BeforeValueChange(pdf_form_field*, vx_wstring& value) override { return Before("BV", value); }
  void AfterValueChange(pdf_form_field*) override { calls += "AV "; }
  int BeforeSelectionChange(pdf_form_field*, vx_wstring& value) override {
    return Before("BS", value);
  }
  void AfterSelectionChange(pdf_form_field*) override { calls += "AS "; }
  void AfterCheckedStatusChange(pdf_form_field*,
                                const vx_array_tmpl<unsigned char>& old_states) override {
    calls += "AC:";
    for (int i = 0; i < old_states.GetSize(); i++) calls += std::to_string(old_states[i]);
    calls += " ";
  }
  int BeforeFormReset(pdf_interactive_form*) override { return answer; }
  void AfterFormReset(pdf_interactive_form*) override {}
  int BeforeFormImportData(pdf_interactive_form*) override { return answer; }
  void AfterFormImportData(pdf_interactive_form*) override {}

  std::string calls;
  int answer = 0;
  const wchar_t* rewrite = nullptr;

 private:
  int Before(const char* what, vx_wstring& value) {
    calls += std::string(what) + ":" + U8(value) + " ";
    if (rewrite) value = rewrite;
    return answer;
  }
};

const char kRadio[] = "<< /T (f) /FT /Btn /Ff 32768 /V /B /Kids [5 0 R 6 0 R] >>";
const char kList[] = "<< /T (f) /FT /Ch /Opt [(a) [(b) (Bee)] (c)] /V (a) /I [0] >>";
const char kCombo[] = "<< /T (f) /FT /Ch /Ff 131072 /Opt [(a) [(b) (Bee)]] /V (a) /I [0] >>";

std::vector<std::string> RadioWidgets() {
  return {
      "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] /AS /Off /AP << /N << /A 7 0 R "
      "/Off 7 0 R >> >> >>",
      "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] /AS /B /AP << /N << /B 7 0 R "
      "/Off 7 0 R >> >> >>",
      "<< /Length 0 >>\nstream\n\nendstream"};
}

std::vector<std::string> FileObjects() {
  return {"<< /Type /Filespec /F (old.txt) /EF << /F 6 0 R >> >>",
          "<< /Params << /Size 1 >> /Length 1 >>\nstream\nx\nendstream"};
}

TEST(FormNotify, AnnouncesAndObeys) {
  const struct {
    const char* name;
    const char* dict;
    std::vector<std::string> more;
    int answer;
    const wchar_t* rewrite;
    std::function<int(pdf_form_field*)> op;
    int result;
    const char* calls;
    const char* key;
    const char* stored;
  } cases[] = {
      {"text value",
       "<< /T (f) /FT /Tx /V (old) >>",
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"new", 1); },
       1,
       "BV:new AV ",
       "V",
       "(new)"},
      {"text value refused",
       "<< /T (f) /FT /Tx /V (old) >>",
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"new", 1); },
       0,
       "BV:new ",
       "V",
       "(old)"},
      {"text value rewritten",
       "<< /T (f) /FT /Tx /V (old) >>",
       {},
       0,
       L"fixed",
       [](pdf_form_field* f) { return f->SetFieldValue(L"new", 1); },
       1,
       "BV:new AV ",
       "V",
       "(fixed)"},
      {"text value without notify",
       "<< /T (f) /FT /Tx /V (old) >>",
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"new", 0); },
       1,
       "",
       "V",
       "(new)"},
      {"text default value is not announced",
       "<< /T (f) /FT /Tx >>",
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldDefaultValue(L"d"); },
       1,
       "",
       "DV",
       "(d)"},
      {"combo value rewritten to an option",
       kCombo,
       {},
       0,
       L"b",
       [](pdf_form_field* f) { return f->SetFieldValue(L"typed", 1); },
       1,
       "BV:typed AV ",
       "I",
       "[1]"},
      {"list value",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"b", 1); },
       1,
       "BS:b AS ",
       "I",
       "[1]"},
      {"list value refused",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"b", 1); },
       0,
       "BS:b ",
       "I",
       "[0]"},
      {"list value of no option announces nothing",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"zz", 1); },
       0,
       "",
       "V",
       "(a)"},
      {"list selection rewritten",
       kList,
       {},
       0,
       L"q",
       [](pdf_form_field* f) { return f->SetItemSelection(2, TRUE, 1); },
       1,
       "BS:c AS ",
       "V",
       "(q)"},
      {"list selection refused",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetItemSelection(2, TRUE, 1); },
       0,
       "BS:c ",
       "I",
       "[0]"},
      {"combo selection",
       kCombo,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetItemSelection(1, TRUE, 1); },
       1,
       "BV:b AV ",
       "V",
       "(b)"},
      {"index already selected announces nothing",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SelectOption(0, TRUE, 1); },
       1,
       "",
       "I",
       "[0]"},
      {"deselecting an index announces its label",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SelectOption(0, FALSE, 1); },
       1,
       "BS:a AS ",
       "I",
       "(none)"},
      {"delete option announces its label",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->DeleteOption(1, 1); },
       1,
       "BS:Bee AS ",
       "Opt",
       "[(a) (c)]"},
      {"delete option refused",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->DeleteOption(1, 1); },
       0,
       "BS:Bee ",
       "Opt",
       "[(a) [(b) (Bee)] (c)]"},
      {"insert option rewritten",
       kList,
       {},
       0,
       L"new",
       [](pdf_form_field* f) { return f->InsertOption(L"n", -1, 1); },
       3,
       "BS:n AS ",
       "Opt",
       "[(a) [(b) (Bee)] (c) (new)]"},
      {"insert option refused",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->InsertOption(L"n", -1, 1); },
       -1,
       "BS:n ",
       "Opt",
       "[(a) [(b) (Bee)] (c)]"},
      {"option label",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetOptionLabel(0, L"A", 1); },
       1,
       "BS:A AS ",
       "Opt",
       "[(A) [(b) (Bee)] (c)]"},
      {"option value keeps the selection",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->SetOptionValue(0, L"x", 1); },
       1,
       "BS:x AS ",
       "V",
       "(x)"},
      {"option value refused",
       kList,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->SetOptionValue(0, L"x", 1); },
       0,
       "BS:x ",
       "Opt",
       "[(a) [(b) (Bee)] (c)]"},
      {"clear selection announces the selected label",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->ClearSelection(1); },
       1,
       "BS:a AS ",
       "V",
       "(none)"},
      {"clear selected indices keeps the value",
       kList,
       {},
       0,
       nullptr,
       [](pdf_form_field* f) { return f->ClearSelectedOptions(1); },
       1,
       "BS:a AS ",
       "V",
       "(a)"},
      {"clear options refused",
       kCombo,
       {},
       -1,
       nullptr,
       [](pdf_form_field* f) { return f->ClearOptions(1); },
       0,
       "BV:a ",
       "Opt",
       "[(a) [(b) (Bee)]]"},
      {"check a radio", kRadio, RadioWidgets(), 0, nullptr,
       [](pdf_form_field* f) { return f->CheckControl(0, TRUE, 1); }, 1, "AC:01 ", "V", "/A"},
      {"check value", kRadio, RadioWidgets(), 0, nullptr,
       [](pdf_form_field* f) { return f->SetFieldValue(L"A", 1); }, 1, "AC:01 ", "V", "/A"},
      {"unison rebuild", kRadio, RadioWidgets(), 0, nullptr,
       [](pdf_form_field* f) {
         f->UpdateUnisonStatus(1);
         return 1;
       },
       1, "AC:01 ", "V", "/B"},
      {"export value", kRadio, RadioWidgets(), 0, nullptr,
       [](pdf_form_field* f) {
         f->GetControl(1)->SetExportValue(L"C", 1);
         return 1;
       },
       1, "AC:01 ", "V", "/C"},
      {"file value removed", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>", FileObjects(), 0, nullptr,
       [](pdf_form_field* f) { return f->SetFieldFileObjectValue(nullptr, 1); }, 1,
       "BV:old.txt AV ", "V", "(none)"},
      {"file value refused", "<< /T (f) /FT /Tx /Ff 1048576 /V 5 0 R >>", FileObjects(), -1,
       nullptr, [](pdf_form_field* f) { return f->SetFieldFileObjectValue(nullptr, 1); }, 0,
       "BV:old.txt ", "V", "5 0 R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    one_field f(c.dict, c.more);
    recorder rec;
    rec.answer = c.answer;
    rec.rewrite = c.rewrite;
    f.form.SetFormNotify(&rec);
    EXPECT_EQ(c.op(f.field()), c.result);
    EXPECT_EQ(rec.calls, c.calls);
    pdf_object* raw = f.dict()->GetElement(c.key);
    EXPECT_EQ(raw && raw->GetType() == PDFOBJ_REFERENCE ? "5 0 R" : f.raw(c.key), c.stored);
  }
}

TEST(FormNotify, NothingWithoutANotifier) {
  one_field f(kList);
  EXPECT_EQ(f.form.GetFormNotify(), nullptr);
  EXPECT_TRUE(f.field()->SetItemSelection(2, TRUE, 1));
  EXPECT_EQ(f.raw("I"), "[0 2]");
  recorder rec;
  f.form.SetFormNotify(&rec);
  f.form.SetFormNotify(nullptr);
  EXPECT_TRUE(f.field()->ClearSelection(1));
  EXPECT_EQ(rec.calls, "");
}

}  // namespace
