// Field kinds, values, check states, choice options and selection, and the
// widgets of pages found by index, point and page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_dump.h"
#include "form_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using namespace pdfopen;
using formdump::U8;
using namespace formfix;

namespace {

TEST(FormFieldKind, FromTypeAndFlags) {
  const struct {
    const char* entries;
    int type;
    int code;
  } cases[] = {
      {"/FT /Btn /Ff 65536", pdf_form_field::PushButton, PDF_FIELDTYPE_PUSHBUTTON},
      {"/FT /Btn /Ff 98304", pdf_form_field::RadioButton, PDF_FIELDTYPE_RADIOBUTTON},
      {"/FT /Btn", pdf_form_field::CheckBox, PDF_FIELDTYPE_CHECKBOX},
      {"/FT /Tx", pdf_form_field::Text, PDF_FIELDTYPE_TEXTFIELD},
      {"/FT /Tx /Ff 33554432", pdf_form_field::RichText, PDF_FIELDTYPE_TEXTFIELD},
      {"/FT /Tx /Ff 34603008", pdf_form_field::File, PDF_FIELDTYPE_TEXTFIELD},
      {"/FT /Ch", pdf_form_field::ListBox, PDF_FIELDTYPE_LISTBOX},
      {"/FT /Ch /Ff 131072", pdf_form_field::ComboBox, PDF_FIELDTYPE_COMBOBOX},
      {"/FT /Sig", pdf_form_field::Sign, PDF_FIELDTYPE_SIGNATURE},
      {"", pdf_form_field::Unknown, PDF_FIELDTYPE_UNKNOWN},
      {"/FT /Xx", pdf_form_field::Unknown, PDF_FIELDTYPE_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    one_field f(std::string("<< /T (f) ") + c.entries + " >>");
    ASSERT_NE(f.field(), nullptr);
    EXPECT_EQ(f.field()->GetType(), c.type);
    EXPECT_EQ(f.field()->GetFieldType(), c.code);
  }
}

TEST(FormFieldKind, FlagsInheritedAndWritten) {
  context_scope ctx;
  opened o(Doc("4 0 R", {""},
               {"<< /T (p) /FT /Tx /Ff 1 /Kids [5 0 R] >>", "<< /T (c) /Parent 4 0 R >>"}));
  pdf_interactive_form form(o.doc());
  pdf_form_field* c = form.GetField(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetType(), pdf_form_field::Text);
  EXPECT_TRUE(c->IsReadOnly());
  c->SetFieldFlags(PDF_FIELDFLAG_COMBO);
  EXPECT_EQ(c->GetFieldDict()->GetInteger("Ff"), PDF_FIELDFLAG_COMBO);
  EXPECT_FALSE(c->IsReadOnly());
  EXPECT_EQ(form.GetField(0)->GetType(), pdf_form_field::Text);
}

TEST(FormFieldValue, Read) {
  const struct {
    const char* dict;
    const char* value;
    const char* def;
  } cases[] = {
      {"<< /T (f) /FT /Tx /Ff 33554432 /RV (x) /V (y) >>", "x", ""},
      {"<< /T (f) /FT /Tx /Ff 33554432 /V (y) >>", "y", ""},
      {"<< /T (f) /FT /Tx /Ff 33554432 /DV (z) >>", "z", "z"},
      {"<< /T (f) /FT /Tx /V <FEFF00E9> >>", "\xC3\xA9", ""},
      {"<< /T (f) /FT /Tx /V [(first) (second)] >>", "first", ""},
      {"<< /T (f) /FT /Tx /V /Name /DV 3 >>", "", ""},
      {"<< /T (f) /FT /Tx /V 5 0 R >>", "", ""},  // handwriting stream
      {"<< /T (f) /FT /Sig /V << /Name (Dr. A) >> >>", "Dr. A", ""},
      {"<< /T (f) /FT /Ch /Ff 131072 /V (typed) /DV (d) >>", "typed", "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    one_field f(c.dict, {"<< /HW true /Length 2 >>\nstream\nxx\nendstream"});
    EXPECT_EQ(U8(f.field()->GetFieldValue()), c.value);
    EXPECT_EQ(U8(f.field()->GetFieldDefaultValue()), c.def);
  }
}

TEST(FormFieldValue, Write) {
  const struct {
    const char* dict;
    const wchar_t* value;
    bool ok;
    const char* v;
    const char* i;
  } cases[] = {
      {"<< /T (f) /FT /Tx /V (old) >>", L"new", true, "(new)", "(none)"},
      {"<< /T (f) /FT /Tx >>", L"\u00e9t\u00e9", true, "(\xC3\xA9t\xC3\xA9)", "(none)"},
      // Options in a text field select nothing.
      {"<< /T (f) /FT /Tx /Opt [(a)] /I [0] >>", L"a", true, "(a)", "(none)"},
      // A file-select field takes only objects; unknown kinds and signature
      // fields store nothing and say so.
      {"<< /T (f) /FT /Tx /Ff 1048576 /V (a) >>", L"b", false, "(a)", "(none)"},
      {"<< /T (f) /V (a) >>", L"b", false, "(a)", "(none)"},
      {"<< /T (f) /FT /Sig >>", L"b", false, "(none)", "(none)"},
      {"<< /T (f) /FT /Btn /Ff 65536 >>", L"b", true, "(none)", "(none)"},
      // Combo: a typed value drops the selection, an option's value selects it.
      {"<< /T (f) /FT /Ch /Ff 131072 /Opt [(a) (b)] /I [0] >>", L"zz", true, "(zz)", "(none)"},
      {"<< /T (f) /FT /Ch /Ff 131072 /Opt [(a) (b)] /I [0] >>", L"b", true, "(b)", "[1]"},
      // List: only an option's export value.
      {"<< /T (f) /FT /Ch /Opt [(a) [(b) (Bee)]] >>", L"b", true, "(b)", "[1]"},
      {"<< /T (f) /FT /Ch /Opt [(a) [(b) (Bee)]] /V (a) /I [0] >>", L"Bee", false, "(a)", "[0]"},
      // No value is no choice.
      {"<< /T (f) /FT /Ch /Opt [(a) (b)] /V (a) /I [0] >>", L"", true, "(none)", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    one_field f(c.dict);
    EXPECT_EQ((bool)f.field()->SetFieldValue(c.value), c.ok);
    EXPECT_EQ(f.raw("V"), c.v);
    EXPECT_EQ(f.raw("I"), c.i);
  }
}

// A value past the limit is refused with nothing stored, whoever gives it;
// one of the limit's length is taken.
TEST(FormFieldValue, LengthLimit) {
  for (const char* dict :
       {"<< /T (f) /FT /Tx /V (old) >>", "<< /T (f) /FT /Ch /Ff 131072 /Opt [(a)] /V (old) >>"}) {
    SCOPED_TRACE(dict);
    one_field f(dict);
    std::wstring longest(PDF_FORM_MAX_VALUE_LENGTH, L'x');
    EXPECT_FALSE(f.field()->SetFieldValue((longest + L"y").c_str()));
    EXPECT_EQ(f.raw("V"), "(old)");
    EXPECT_TRUE(f.field()->SetFieldValue(longest.c_str()));
    EXPECT_EQ(f.field()->GetFieldValue().GetLength(), PDF_FORM_MAX_VALUE_LENGTH);
  }
}

TEST(FormFieldValue, WriteDefault) {
  const struct {
    const char* dict;
    const wchar_t* value;
    bool ok;
    const char* dv;
  } cases[] = {
      {"<< /T (f) /FT /Tx /Opt [(a)] >>", L"a", true, "(a)"},
      {"<< /T (f) /FT /Ch /Ff 131072 /Opt [(a) (b)] >>", L"b", true, "(b)"},
      {"<< /T (f) /FT /Ch /Opt [(a) (b)] >>", L"b", true, "(b)"},
      // Already the default, or no such option: nothing to do.
      {"<< /T (f) /FT /Ch /Opt [(a) (b)] /DV (b) >>", L"b", false, "(b)"},
      {"<< /T (f) /FT /Ch /Opt [(a) (b)] >>", L"z", false, "(none)"},
      {"<< /T (f) /FT /Tx /Ff 1048576 >>", L"z", false, "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    one_field f(c.dict);
    EXPECT_EQ((bool)f.field()->SetFieldDefaultValue(c.value), c.ok);
    EXPECT_EQ(f.raw("DV"), c.dv);
  }
}

TEST(FormFieldValue, MaxLen) {
  one_field f(
      "<< /T (f) /FT /Tx /Kids [5 0 R 6 0 R] >>",
      {"<< /Subtype /Widget /Parent 4 0 R >>", "<< /Subtype /Widget /Parent 4 0 R /MaxLen 5 >>"});
  EXPECT_EQ(f.field()->GetMaxLen(), 5);
}

// Two or three widgets (objects 5..) with on-states from `states`, checked
// where `as` says so.
std::vector<std::string> Widgets(const std::vector<std::string>& states,
                                 const std::vector<std::string>& as) {
  std::vector<std::string> out;
  for (size_t i = 0; i < states.size(); i++) {
    out.push_back("<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] /AS /" + as[i] +
                  " /AP << /N << /Off 9 0 R /" + states[i] + " 9 0 R >> >> >>");
  }
  return out;
}

std::string Checked(pdf_form_field* field) {
  std::string s;
  for (int i = 0; i < field->CountControls(); i++)
    s += field->GetControl(i)->IsChecked() ? "1" : "0";
  return s;
}

TEST(FormFieldCheck, CheckControl) {
  const struct {
    const char* name;
    const char* entries;
    std::vector<std::string> states;
    std::vector<std::string> as;
    int index;
    bool check;
    bool result;
    const char* checked;
    const char* v;
  } cases[] = {
      {"radios in unison",
       "/Ff 33587200",
       {"A", "A", "A"},
       {"Off", "Off", "Off"},
       1,
       true,
       true,
       "111",
       "/A"},
      {"radios not in unison",
       "/Ff 32768",
       {"A", "A", "A"},
       {"A", "Off", "Off"},
       1,
       true,
       true,
       "010",
       "/A"},
      {"check boxes always in unison",
       "",
       {"A", "A", "B"},
       {"Off", "Off", "B"},
       0,
       true,
       true,
       "110",
       "/A"},
      {"uncheck the checked widget",
       "/Ff 32768 /V /B",
       {"A", "B"},
       {"Off", "B"},
       1,
       false,
       true,
       "00",
       "/Off"},
      {"uncheck a widget not checked",
       "/Ff 32768 /V /B",
       {"A", "B"},
       {"Off", "B"},
       0,
       false,
       false,
       "01",
       "/B"},
      {"check with Opt names the index",
       "/Ff 32768 /Opt [(x) (y)]",
       {"0", "1"},
       {"Off", "Off"},
       1,
       true,
       true,
       "01",
       "/1"},
      {"uncheck with Opt clears the value",
       "/Ff 32768 /Opt [(x) (y)] /V /1",
       {"0", "1"},
       {"Off", "1"},
       1,
       false,
       true,
       "00",
       "/Off"},
      {"uncheck with Opt, value naming another widget",
       "/Ff 32768 /Opt [(x) (y)] /V /0",
       {"0", "1"},
       {"Off", "1"},
       1,
       false,
       true,
       "00",
       "/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kids;
    for (size_t i = 0; i < c.states.size(); i++) kids += std::to_string(5 + i) + " 0 R ";
    std::vector<std::string> more = Widgets(c.states, c.as);
    while (more.size() < 4) more.push_back("<< >>");
    more.push_back("<< /Length 0 >>\nstream\n\nendstream");  // 9
    one_field f(std::string("<< /T (f) /FT /Btn ") + c.entries + " /Kids [" + kids + "] >>", more);
    EXPECT_EQ((bool)f.field()->CheckControl(c.index, c.check), c.result);
    EXPECT_EQ(Checked(f.field()), c.checked);
    EXPECT_EQ(f.raw("V"), c.v);
  }
}

TEST(FormFieldCheck, ValuesAndExportValues) {
  std::vector<std::string> more = Widgets({"A", "B"}, {"Off", "B"});
  more.push_back("<< >>");
  more.push_back("<< >>");
  more.push_back("<< /Length 0 >>\nstream\n\nendstream");
  one_field f("<< /T (f) /FT /Btn /Ff 32768 /V /B /DV /A /Kids [5 0 R 6 0 R] >>", more);
  pdf_form_field* field = f.field();
  EXPECT_EQ(U8(field->GetFieldValue()), "B");
  EXPECT_EQ(U8(field->GetFieldDefaultValue()), "A");
  EXPECT_TRUE(field->SetFieldValue(L"A"));
  EXPECT_EQ(Checked(field), "10");
  EXPECT_EQ(f.raw("V"), "/A");
  // An empty value unchecks all and the value says Off.
  EXPECT_TRUE(field->SetFieldValue(L""));
  EXPECT_EQ(Checked(field), "00");
  EXPECT_EQ(f.raw("V"), "/Off");
  EXPECT_EQ(U8(field->GetFieldValue()), "");
  EXPECT_TRUE(field->DefaultCheckControl(1, TRUE));
  EXPECT_EQ(f.raw("DV"), "/B");
  EXPECT_TRUE(field->DefaultCheckControl(0, FALSE));
  EXPECT_EQ(f.raw("DV"), "(none)");
}

TEST(FormFieldCheck, ExportValueFallbacks) {
  one_field f("<< /T (f) /FT /Btn /Kids [5 0 R] >>", {"<< /Subtype /Widget /Parent 4 0 R >>"});
  EXPECT_EQ(U8(f.field()->GetControl(0)->GetExportValue()), "Yes");
  one_field g("<< /T (f) /FT /Btn /Opt [<FEFF4E2D>] /Kids [5 0 R] >>",
              {"<< /Subtype /Widget /Parent 4 0 R /AP << /N << /0 6 0 R >> >> >>",
               "<< /Length 0 >>\nstream\n\nendstream"});
  EXPECT_EQ(formdump::U8(g.field()->GetControl(0)->GetExportValue()), "\xE4\xB8\xAD");
}

std::string OnStates(pdf_form_field* field) {
  std::string s;
  for (int i = 0; i < field->CountControls(); i++)
    s += (i ? "," : "") + pdftest::Str(field->GetControl(i)->GetOnStateName());
  return s;
}

TEST(FormFieldCheck, RebuildExportValues) {
  const struct {
    const char* name;
    const char* entries;
    std::vector<std::string> states;
    std::vector<std::string> as;
    int index;
    const wchar_t* value;
    const char* opt;
    const char* on_states;
    const char* checked;
    const char* v;
  } cases[] = {
      {"distinct values, no Opt",
       "",
       {"A", "B"},
       {"A", "Off"},
       -1,
       nullptr,
       "(none)",
       "A,B",
       "10",
       "/A"},
      {"equal values apart: Opt",
       "/Ff 32768",
       {"Yes", "Yes"},
       {"Yes", "Off"},
       -1,
       nullptr,
       "[(Yes) (Yes)]",
       "0,1",
       "10",
       "/0"},
      {"equal values in unison: no Opt",
       "/Ff 33587200",
       {"Yes", "Yes"},
       {"Yes", "Off"},
       -1,
       nullptr,
       "(none)",
       "Yes,Yes",
       "11",
       "/Yes"},
      {"Unicode value: Opt",
       "",
       {"A"},
       {"Off"},
       0,
       L"\u4e2d",
       "[(\xE4\xB8\xAD)]",
       "0",
       "0",
       "(none)"},
      {"new value for a checked widget",
       "",
       {"A", "B"},
       {"Off", "B"},
       1,
       L"C",
       "(none)",
       "A,C",
       "01",
       "/C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kids;
    for (size_t i = 0; i < c.states.size(); i++) kids += std::to_string(5 + i) + " 0 R ";
    std::vector<std::string> more = Widgets(c.states, c.as);
    while (more.size() < 4) more.push_back("<< >>");
    more.push_back("<< /Length 0 >>\nstream\n\nendstream");  // 9
    one_field f(std::string("<< /T (f) /FT /Btn ") + c.entries + " /Kids [" + kids + "] >>", more);
    f.field()->UpdateCheckOpt(c.index, c.value);
    EXPECT_EQ(f.raw("Opt"), c.opt);
    EXPECT_EQ(OnStates(f.field()), c.on_states);
    EXPECT_EQ(Checked(f.field()), c.checked);
    EXPECT_EQ(f.raw("V"), c.v);
  }
}

TEST(FormFieldCheck, WidgetExportValueAndOnState) {
  std::vector<std::string> more = Widgets({"A"}, {"A"});
  for (int i = 0; i < 3; i++) more.push_back("<< >>");
  more.push_back("<< /Length 0 >>\nstream\n\nendstream");
  one_field f("<< /T (f) /FT /Btn /V /A /Kids [5 0 R] >>", more);
  pdf_form_control* w = f.field()->GetControl(0);
  for (const wchar_t* v : {L"Off", L""}) {
    w->SetExportValue(L"Z");
    w->SetExportValue(v);
    EXPECT_EQ(U8(w->GetExportValue()), "Yes");
  }
  EXPECT_TRUE(w->IsChecked());
  EXPECT_EQ(f.raw("V"), "/Yes");
  w->SetOnStateName("Off");
  EXPECT_EQ(pdftest::Str(w->GetOnStateName()), "Yes");
  w->SetOnStateName("Q");
  EXPECT_EQ(pdftest::Str(w->GetOnStateName()), "Q");
  EXPECT_TRUE(w->IsChecked());
}

TEST(FormFieldNames, AlternateMappingReadOnlyMaxLen) {
  context_scope ctx;
  opened o(Doc("4 0 R", {""},
               {"<< /T (p) /FT /Tx /TU (Tip) /Kids [5 0 R 6 0 R] >>",
                "<< /T (c) /Parent 4 0 R /MaxLen 3 >>", "<< /T (k) /Parent 4 0 R /FT /Ch >>"}));
  pdf_interactive_form form(o.doc());
  pdf_form_field* c = form.GetField(0);
  EXPECT_EQ(U8(c->GetAlternateName()), "Tip");
  c->SetAlternateName(L"Tip");
  EXPECT_FALSE(c->GetFieldDict()->KeyExist("TU"));
  c->SetAlternateName(L"Other");
  EXPECT_EQ(U8(c->GetFieldDict()->GetUnicodeText("TU")), "Other");
  c->SetMappingName(L"m");
  EXPECT_EQ(U8(c->GetMappingName()), "m");
  c->SetReadOnly(TRUE);
  EXPECT_TRUE(c->IsReadOnly());
  EXPECT_EQ(c->GetFieldDict()->GetInteger("Ff"), PDF_FIELDFLAG_READONLY);
  EXPECT_EQ(c->GetMaxLen(), 3);
  c->SetMaxLen(0);
  EXPECT_FALSE(c->GetFieldDict()->KeyExist("MaxLen"));
  pdf_form_field* k = form.GetField(1);
  k->SetMaxLen(4);
  EXPECT_FALSE(k->GetFieldDict()->KeyExist("MaxLen"));
}

const char* kList =
    "<< /T (l) /FT /Ch /Ff 2097152 /Opt [(a) [(1) (One)] (c) (d) 7] /V (1) /I [1] >>";

TEST(FormFieldChoice, Options) {
  one_field f(kList);
  pdf_form_field* l = f.field();
  EXPECT_EQ(l->CountOptions(), 5);
  const struct {
    int index;
    const char* value;
    const char* label;
  } cases[] = {{0, "a", "a"}, {1, "1", "One"}, {4, "", ""}, {5, "", ""}, {-1, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(U8(l->GetOptionValue(c.index)), c.value);
    EXPECT_EQ(U8(l->GetOptionLabel(c.index)), c.label);
  }
  EXPECT_EQ(l->FindOption(L"1"), 1);
  EXPECT_EQ(l->FindOption(L"One"), -1);
  EXPECT_EQ(l->FindOptionValue(L"a", 1), -1);
}

TEST(FormFieldChoice, MultipleSelection) {
  one_field f(kList);
  pdf_form_field* l = f.field();
  EXPECT_TRUE(l->SetItemSelection(3, TRUE));
  EXPECT_EQ(f.raw("I"), "[1 3]");
  EXPECT_EQ(f.raw("V"), "[(1) (d)]");
  EXPECT_TRUE(l->SelectOption(3, TRUE));  // already there
  EXPECT_EQ(f.raw("I"), "[1 3]");
  EXPECT_TRUE(l->SetItemSelection(0, TRUE));
  EXPECT_EQ(f.raw("I"), "[0 1 3]");
  EXPECT_EQ(l->CountSelectedItems(), 3);
  EXPECT_EQ(l->GetSelectedIndex(2), 3);
  for (int i : {0, 1, 3}) EXPECT_TRUE(l->SetItemSelection(i, FALSE));
  EXPECT_EQ(f.raw("I"), "(none)");
  EXPECT_EQ(f.raw("V"), "(none)");
  EXPECT_FALSE(l->SetItemSelection(5, TRUE));
}

// Several values chosen at once: all or nothing, in option order.
TEST(FormFieldChoice, SetSelectedValues) {
  const char* multi = "<< /T (l) /FT /Ch /Ff 2097152 /Opt [(a) (b) (c)] /V (a) /I [0] >>";
  const char* single = "<< /T (l) /FT /Ch /Opt [(a) (b) (c)] /V (a) /I [0] >>";
  const struct {
    const char* dict;
    std::vector<const wchar_t*> values;
    bool ok;
    const char* v;
    const char* i;
  } cases[] = {
      {multi, {L"b", L"c"}, true, "[(b) (c)]", "[1 2]"},
      {multi, {L"c", L"b"}, true, "[(b) (c)]", "[1 2]"},
      {multi, {L"b", L"b"}, true, "[(b)]", "[1]"},
      {multi, {}, true, "(none)", "(none)"},
      {multi, {L"b", L"zz"}, false, "(a)", "[0]"},
      {single, {L"b"}, true, "(b)", "[1]"},
      {single, {L"b", L"c"}, false, "(a)", "[0]"},
      {"<< /T (l) /FT /Ch /Ff 131072 /Opt [(a) (b)] /V (a) >>", {L"b"}, false, "(a)", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dict) + " " + std::to_string(c.values.size()));
    one_field f(c.dict);
    vx_objectarray_tmpl<vx_wstring> values;
    for (const wchar_t* v : c.values) values.Add(v);
    EXPECT_EQ((bool)f.field()->SetSelectedValues(values), c.ok);
    EXPECT_EQ(f.raw("V"), c.v);
    EXPECT_EQ(f.raw("I"), c.i);
  }
}

TEST(FormFieldChoice, SelectionReadFromValueAlone) {
  one_field f("<< /T (l) /FT /Ch /Opt [(a) (b)] /V (b) >>");
  EXPECT_FALSE(f.field()->IsItemSelected(0));
  EXPECT_TRUE(f.field()->IsItemSelected(1));
  one_field g("<< /T (l) /FT /Ch /Opt [(a) (b)] /V [(a) (b)] >>");
  EXPECT_FALSE(g.field()->IsItemSelected(0));
  EXPECT_EQ(g.field()->CountSelectedItems(), 2);
  // Deselecting without V leaves I alone.
  one_field h("<< /T (l) /FT /Ch /Opt [(a) (b)] /I [1] >>");
  EXPECT_TRUE(h.field()->SetItemSelection(1, FALSE));
  EXPECT_EQ(h.raw("I"), "[1]");
}

TEST(FormFieldChoice, ComboSelectionReplaces) {
  one_field f("<< /T (c) /FT /Ch /Ff 131072 /Opt [(a) (b) [(cv) (Cee)]] /I [0] >>");
  EXPECT_TRUE(f.field()->SetItemSelection(2, TRUE));
  EXPECT_EQ(f.raw("V"), "(cv)");
  EXPECT_EQ(f.raw("I"), "[2]");
}

TEST(FormFieldChoice, EditOptions) {
  one_field f(kList);
  pdf_form_field* l = f.field();
  // Changing the export value of a selected option to its own label still
  // stores it, and the value follows.
  EXPECT_TRUE(l->SetOptionValue(1, L"One"));
  EXPECT_EQ(U8(l->GetOptionValue(1)), "One");
  EXPECT_EQ(f.raw("V"), "[(One)]");
  EXPECT_EQ(f.raw("I"), "[1]");
  // Deleting an option below a selected one shifts the selection with it.
  EXPECT_TRUE(l->SetItemSelection(3, TRUE));
  EXPECT_TRUE(l->DeleteOption(0));
  EXPECT_EQ(f.raw("I"), "[0 2]");
  EXPECT_EQ(U8(l->GetOptionValue(0)), "One");
  EXPECT_TRUE(l->IsItemSelected(0));
  EXPECT_TRUE(l->IsItemSelected(2));
  EXPECT_EQ(U8(l->GetOptionValue(2)), "d");
  // Deleting a selected option drops it from the selection.
  EXPECT_TRUE(l->DeleteOption(0));
  EXPECT_EQ(f.raw("I"), "[1]");
  EXPECT_EQ(f.raw("V"), "[(d)]");
  EXPECT_FALSE(l->DeleteOption(9));
  // Text edits.
  EXPECT_TRUE(l->SetOptionText(0, 0, L""));  // single string: nothing
  EXPECT_EQ(U8(l->GetOptionValue(0)), "c");
  EXPECT_TRUE(l->SetOptionText(0, 0, L"cv"));
  EXPECT_EQ(U8(l->GetOptionLabel(0)), "c");
  EXPECT_TRUE(l->SetOptionText(0, 0, L""));  // pair: back to its label
  EXPECT_EQ(f.raw("Opt"), "[(c) (d) 7]");
  EXPECT_FALSE(l->SetOptionText(0, 1, L""));
  EXPECT_FALSE(l->SetOptionText(2, 1, L"x"));
  EXPECT_EQ(l->InsertOption(L"new", -1), 3);
  EXPECT_EQ(l->InsertOption(L"first", 0), 0);
  EXPECT_EQ(f.raw("I"), "[2]");
  EXPECT_EQ(l->InsertOption(L"", 0), -1);
  EXPECT_TRUE(l->ClearOptions());
  EXPECT_EQ(f.raw("Opt") + f.raw("V") + f.raw("I"), "(none)(none)(none)");
}

TEST(FormFieldChoice, DefaultAndTopIndex) {
  one_field f("<< /T (l) /FT /Ch /Opt [(a) [(b) (Bee)]] /DV (Bee) /TI 1 >>");
  pdf_form_field* l = f.field();
  EXPECT_EQ(l->GetDefaultSelectedItem(), -1);
  EXPECT_TRUE(l->SetItemDefaultSelection(1, TRUE));
  EXPECT_EQ(f.raw("DV"), "(b)");
  EXPECT_FALSE(l->SetItemDefaultSelection(1, TRUE));
  EXPECT_EQ(l->GetTopVisibleIndex(), 1);
  l->SetTopVisibleIndex(3);
  EXPECT_EQ(f.raw("TI"), "3");
  l->SetTopVisibleIndex(0);
  EXPECT_EQ(f.raw("TI"), "(none)");
}

TEST(FormPages, ControlAtPointAndPageControls) {
  context_scope ctx;
  // Page 3: widget 6 (A), then the overlapping 7 (B), then 8 with a
  // rectangle given corner-swapped, and a link.
  opened o(Doc("5 0 R", {"6 0 R 7 0 R 9 0 R 8 0 R"},
               {"", "<< /T (f) /FT /Tx /Kids [6 0 R 7 0 R 8 0 R] >>",  // 4 unused, 5
                "<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 100 100] >>",
                "<< /Subtype /Widget /Parent 5 0 R /Rect [50 50 150 150] >>",
                "<< /Subtype /Widget /Parent 5 0 R /Rect [300 200 250 150] >>",
                "<< /Subtype /Link /Rect [0 0 612 792] >>"}));
  ASSERT_EQ(o.result(), 0);
  pdf_interactive_form form(o.doc());
  pdf_dictionary* page = o.doc()->GetPage(0);
  auto at = [&](float x, float y) {
    pdf_form_control* c = form.GetControlAtPoint(page, x, y);
    return c ? (int)c->GetWidget()->GetObjNum() : 0;
  };
  const struct {
    float x, y;
    int widget;
  } cases[] = {{75, 75, 7},   {10, 10, 6},   {100, 100, 7}, {0, 0, 6},
               {275, 175, 8}, {400, 400, 0}, {150, 150, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(at(c.x, c.y), c.widget);
  }
  EXPECT_EQ(form.CountPageControls(page), 3);
  EXPECT_EQ(form.GetPageControl(page, 2)->GetWidget()->GetObjNum(), 8u);
  EXPECT_EQ(form.GetPageControl(page, 3), nullptr);
  EXPECT_EQ(form.GetControlAtPoint(nullptr, 1, 1), nullptr);
  EXPECT_EQ(form.CountControls(), 3);
  EXPECT_EQ(form.GetControl(0, vx_wstring()), nullptr);
  EXPECT_TRUE(form.IsValidFormControl(form.GetControl(0, L"f")));
  EXPECT_TRUE(form.IsValidFormField(form.GetField(0)));
  EXPECT_FALSE(form.IsValidFormField(&form));
  vx_objectarray_tmpl<vx_wstring> names;
  form.GetAllFieldNames(names);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(U8(names[0]), "f");
}

TEST(FormPages, PageWithWidget) {
  context_scope ctx;
  // Five pages (3..7); widgets 10 and 11 on pages 1 and 2.
  opened o(Doc("8 0 R", {"", "10 0 R", "11 0 R", "", ""},
               {"<< /T (f) /FT /Tx /Kids [10 0 R 11 0 R] >>", "<< >>",
                "<< /Subtype /Widget /Parent 8 0 R /Rect [0 0 1 1] >>",
                "<< /Subtype /Widget /Parent 8 0 R /Rect [0 0 1 1] >>"}));
  ASSERT_EQ(o.result(), 0);
  pdf_interactive_form form(o.doc());
  const struct {
    int page;
    bool next;
    int result;
  } cases[] = {{2, true, 1},  {1, true, 2},  {0, true, 1},   {0, false, 2},
               {1, false, 2}, {5, true, -1}, {-1, true, -1}, {3, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.next ? " next" : " previous"));
    EXPECT_EQ(form.GetPageWithWidget(c.page, c.next), c.result);
  }
  context_scope ctx2;
  opened one(Doc("5 0 R", {"6 0 R"},
                 {"", "<< /T (f) /FT /Tx /Kids [6 0 R] >>",
                  "<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 1 1] >>"}));
  pdf_interactive_form single(one.doc());
  EXPECT_EQ(single.GetPageWithWidget(0, FALSE), -1);
}

TEST(FormPages, InternalFieldsAndPageWidgets) {
  context_scope ctx;
  // Fields: "a" with kids "b" and "c", and "x" without kids. Widget 9 on the
  // page belongs to "lost", which Fields does not reach.
  opened o(
      Doc("4 0 R 7 0 R", {"9 0 R"},
          {"<< /T (a) /Kids [5 0 R 6 0 R] >>", "<< /T (b) /Parent 4 0 R /FT /Tx >>",
           "<< /T (c) /Parent 4 0 R /FT /Tx >>", "<< /T (x) /FT /Tx >>", "<< /T (lost) /FT /Tx >>",
           "<< /Subtype /Widget /Parent 8 0 R /Rect [0 0 5 5] >>"}));
  ASSERT_EQ(o.result(), 0);
  pdf_interactive_form form(o.doc());
  auto num = [](pdf_dictionary* d) { return d ? (int)d->GetObjNum() : 0; };
  const struct {
    const wchar_t* name;
    unsigned index;
    int count;
    int dict;
  } cases[] = {{L"", 1, 2, 7},  {L"a", 1, 2, 6}, {L"a.b", 0, 1, 5}, {L".a.c", 3, 1, 6},
               {L"x", 5, 1, 7}, {L"y", 0, 0, 0}, {L"a.z", 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(vx_wstring(c.name)));
    EXPECT_EQ(form.CountInternalFields(c.name), c.count);
    EXPECT_EQ(num(form.GetInternalField(c.index, c.name)), c.dict);
  }
  pdf_dictionary* page = o.doc()->GetPage(0);
  EXPECT_EQ(form.CountPageControls(page), 0);
  form.FixPageFields(page);
  EXPECT_EQ(form.CountPageControls(page), 1);
  EXPECT_EQ(U8(form.GetPageControl(page, 0)->GetField()->GetFullName()), "lost");
  form.FixPageFields(page);
  // No page (as a damaged page tree gives for a missing one): nothing to do.
  form.FixPageFields(o.doc()->GetPage(5));
  EXPECT_EQ(form.CountControls(), 1);
  EXPECT_EQ(form.CountFields(), 4);
}

// A widget freed behind the form's back: a widget made later at the same
// address gets a control of its own, in its own field.
TEST(FormPages, FreedAndRemadeWidgetsNeverGetAnotherWidgetsControl) {
  context_scope ctx;
  opened o(Doc("", {""}, {}));
  ASSERT_EQ(o.result(), 0);
  pdf_document* doc = o.doc();
  pdf_interactive_form form(doc);
  pdf_dictionary* page = doc->GetPage(0);
  pdf_array* annots = page->GetArray("Annots");
  ASSERT_NE(annots, nullptr);
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    const std::string name = "f" + std::to_string(round);
    pdf_dictionary* widget = new pdf_dictionary;
    widget->SetAtName("Subtype", "Widget");
    widget->SetAtName("FT", round % 2 ? "Btn" : "Tx");
    widget->SetAtString("T", vx_string(name.c_str()));
    uint32_t objnum = doc->AddIndirectObject(widget);
    annots->AddReference(doc, objnum);
    form.FixPageFields(page);
    pdf_form_control* control = form.GetControlByDict(widget);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetWidget(), widget);
    EXPECT_EQ(form.GetControl(0, vx_wstring::FromUTF8(name.c_str())), control);
    annots->RemoveAt(annots->GetCount() - 1);
    doc->ReleaseIndirectObject(objnum);
  }
}

TEST(FormPages, AdoptWidget) {
  context_scope ctx;
  // "lost" (8) with a radio widget 9 is not in Fields; the group "g" (10)
  // gets the child "kid" (11) with widget 12.
  opened o(Doc("4 0 R 10 0 R", {"9 0 R 12 0 R"},
               {"<< /T (a) /FT /Tx >>", "<< /T (untyped) >>", "<< >>", "<< >>",
                "<< /T (lost) /FT /Btn /Ff 32768 /Opt [(x)] >>",
                "<< /Subtype /Widget /Parent 8 0 R /Rect [0 0 5 5] /AP << /N << /Off 13 0 R "
                "/On 13 0 R >> >> >>",
                "<< /T (g) /Kids [] >>", "<< /T (kid) /FT /Tx /Parent 10 0 R >>",
                "<< /Subtype /Widget /Parent 11 0 R /Rect [0 0 5 5] >>",
                "<< /Length 0 >>\nstream\n\nendstream"}));
  ASSERT_EQ(o.result(), 0);
  pdf_interactive_form form(o.doc());
  auto dict = [&](int n) { return o.doc()->GetIndirectObject(n)->GetDict(); };
  EXPECT_EQ(form.AdoptControl(nullptr, dict(9)), nullptr);
  // A damaged file's field without a type gets no control and no link.
  EXPECT_EQ(form.AdoptControl(dict(5), dict(9)), nullptr);
  EXPECT_EQ(form.CountInternalFields(L""), 2);
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    pdf_form_control* c = form.AdoptControl(dict(8), dict(9));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(U8(c->GetField()->GetFullName()), "lost");
    pdf_form_control* kid = form.AdoptControl(dict(11), dict(12));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->GetField(), form.GetField(0, L"g"));
  }
  // Linked once each; the radio's Opt gained the new widget's on state once.
  EXPECT_EQ(form.CountInternalFields(L""), 3);
  EXPECT_EQ(form.CountInternalFields(L"g"), 1);
  EXPECT_EQ(dict(8)->GetArray("Opt")->GetCount(), 2);
  EXPECT_EQ(pdftest::Str(dict(8)->GetArray("Opt")->GetString(1)), "On");
}

}  // namespace
