// The form layer's widgets: lookups with and without P, what qpdf reads of
// the properties they give and set, the user-checked background, orphans
// without a field type, values and records, and rich text.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <QFile>
#include <QImage>
#include <QTextDocument>
#include <QUrl>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::open_doc;
using docfix::W;

std::string Sh(const std::string& s) { return vxtest::ShellQuote(s); }
std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

const char kSharedN[] = "q\n1 g 0 0 100 20 re f\nQ\n/Tx BMC\nEMC\n";

// Two pages of 100 x 100. Page 1 (object 3): name, age, ok, total; page 2
// (object 4): sig, rich and, when asked, an orphan without FT. "ghost" is a field of the form
// that no page lists. name and age share one normal appearance (15).
std::string FormPdf(const std::string& file, bool orphan = false) {
  std::vector<std::string> bodies = {
      // 5 name: no P
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /TU (Patient name) /Ff 12587008 "
      "/MaxLen 20 /Q 2 /DA (/Helv 12 Tf 0 g) /MK << /CA (Cap N) /RC (Cap R) /AC (Cap D) /R -90 "
      "/BG [1] >> /Rect [10 10 110 30] /AP << /N 15 0 R >> /V (Ann) >>",
      // 6 age: with P
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (age) /Ff 2 /DA (/Cour 9 Tf 0 g) /MK << /R "
      "450 >> /Rect [10 40 110 60] /P 3 0 R /AP << /N 15 0 R >> >>",
      // 7 sig
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [10 10 60 30] /P 4 0 R >>",
      // 8 ok
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (ok) /Rect [10 70 30 90] /AS /Off /AP << /N "
      "<< /Yes 16 0 R /Off 17 0 R >> >> /MK << /CA (4) >> >>",
      // 9 orphan: no FT anywhere, listed by no field
      "<< /Type /Annot /Subtype /Widget /T (orphan) /Rect [10 40 60 60] /MK << /R 90 >> >>",
      // 10 total, with a calculate script
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (total) /Rect [50 70 90 90] /AA << /C << /S "
      "/JavaScript /JS (AFSimple_Calculate\\(\"sum\", new Array \\(\"a\", \"b\"\\)\\);) >> >> "
      ">>",
      // 11 ghost
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (ghost) /Rect [0 0 10 10] >>",
      // 12 rich
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (rich) /Ff 33554432 /Rect [10 70 90 90] >>",
      // 13, 14 fonts
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      // 15 the shared normal appearance
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /Helv 13 "
             "0 R >> >>",
             kSharedN),
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 2 2 16 16 re f"),
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", ""),
  };
  return docfix::WriteDoc(
      file, {"5 0 R 6 0 R 8 0 R 10 0 R", orphan ? "7 0 R 9 0 R 12 0 R" : "7 0 R 12 0 R"}, bodies,
      "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 10 0 R 11 0 R 12 0 R] "
      "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 13 0 R /Cour 14 0 R >> >> "
      ">>");
}

// A document whose pages make widget objects through the reader's own
// registration.
struct form_doc : open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  }
  pdf_form_control* Control(const wchar_t* name) {
    return form->GetPDFInterForm()->GetControl(0, vx_wstring(name));
  }
  CRF_Widget* Widget(const wchar_t* name) {
    pdf_form_control* control = Control(name);
    return control ? form->GetWidget(control) : nullptr;
  }
  CRF_InterForm* form = nullptr;
};

// qpdf's view of a file: the acroform fields by full name and the objects.
struct qpdf_view {
  explicit qpdf_view(const std::string& path) {
    std::string out;
    // Exit 3: warnings only; the checks that care run qpdf --check.
    int rc = vxtest::RunCommand(
        "qpdf --json=2 --json-key=acroform --json-key=qpdf " + Sh(path) + " 2>/dev/null", &out);
    ok = rc == 0 || rc == 3;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    ok = ok && reader->parse(out.data(), out.data() + out.size(), &root, &errors);
  }
  Json::Value Field(const std::string& name) const {
    for (const Json::Value& f : root["acroform"]["fields"])
      if (f["fullname"].asString() == name) return f;
    return Json::Value();
  }
  // The dictionary of an object "N 0 R", and of a stream.
  Json::Value Object(const std::string& ref) const {
    return root["qpdf"][1]["obj:" + ref]["value"];
  }
  Json::Value Stream(const std::string& ref) const {
    return root["qpdf"][1]["obj:" + ref]["stream"]["dict"];
  }
  Json::Value root;
  bool ok = false;
};

// qpdf writes text strings as "u:..." and names as "/...".
std::string Text(const Json::Value& v) {
  std::string s = v.isString() ? v.asString() : "";
  return s.rfind("u:", 0) == 0 ? s.substr(2) : s;
}

TEST(FormLayer, LookupsWithAndWithoutP) {
  form_doc d(FormPdf("form_lookup.pdf"));
  ASSERT_NE(d.doc, nullptr);
  ASSERT_NE(d.form, nullptr);
  EXPECT_EQ(d.form, RF_GetInterForm(d.doc, 0));
  EXPECT_NE(nullptr, d.doc->GetWidgetHandler());

  // A P naming another page than the one listing the widget is a hint
  // gone wrong: the Annots decide.
  {
    form_doc h(FormPdf("form_hint.pdf"));
    pdf_form_control* age = h.Control(L"age");
    age->GetWidget()->SetAtReference("P", h.doc->GetPDFDocument(), 4);
    CRF_Widget* ageWidget = h.form->GetWidget(age);
    ASSERT_NE(nullptr, ageWidget);
    EXPECT_EQ(0, ageWidget->GetPage()->GetPageIndex());
  }

  // Without P the pages' Annots find it; then the map answers, even when
  // the page no longer lists it.
  pdf_form_control* name = d.Control(L"name");
  ASSERT_NE(nullptr, name);
  CRF_Widget* widget = d.form->GetWidget(name);
  ASSERT_NE(nullptr, widget);
  EXPECT_EQ(name->GetWidget(), widget->GetAnnotDict());
  EXPECT_EQ(0, widget->GetPage()->GetPageIndex());
  EXPECT_EQ(d.form, widget->GetInterForm());
  pdf_array* annots = d.doc->GetPDFDocument()->GetPage(0)->GetArray("Annots");
  ASSERT_NE(nullptr, annots);
  annots->RemoveAt(0);
  EXPECT_EQ(widget, d.form->GetWidget(name));

  // With P, on the second page.
  CRF_Widget* sig = d.Widget(L"sig");
  ASSERT_NE(nullptr, sig);
  EXPECT_EQ(1, sig->GetPage()->GetPageIndex());
  EXPECT_EQ(d.Control(L"sig")->GetWidget(), sig->GetAnnotDict());

  // A field no page lists has no widget, now or later.
  pdf_form_control* ghost = d.Control(L"ghost");
  ASSERT_NE(nullptr, ghost);
  EXPECT_EQ(nullptr, d.form->GetWidget(ghost));
  EXPECT_EQ(nullptr, d.form->GetWidget(ghost));

  // By field and by name, in control order.
  vx_array_tmpl<void*> widgets;
  d.form->GetWidgets(vx_wstring(L"age"), widgets);
  ASSERT_EQ(1, widgets.GetSize());
  EXPECT_EQ(d.Widget(L"age"), widgets[0]);
  widgets.RemoveAll();
  d.form->GetWidgets(d.form->GetField(vx_wstring(L"ghost")), widgets);
  EXPECT_EQ(0, widgets.GetSize());
  EXPECT_EQ(nullptr, d.form->GetField(vx_wstring(L"nothing")));
  vx_objectarray_tmpl<vx_wstring> names;
  EXPECT_EQ(1, d.form->GetAllFieldNames(names));
  EXPECT_EQ(7, names.GetSize());
}

// Widgets the pages let go of leave the map: a later lookup never hands
// out a freed object.
TEST(FormLayer, ReleasedWidgetsLeaveTheMap) {
  form_doc d(FormPdf("form_release.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_form_control* age = d.Control(L"age");
  CRF_Widget* widget = d.form->GetWidget(age);
  ASSERT_NE(nullptr, widget);
  // Another form layer that mapped the same widget goes first: the widget
  // must not call back into it when it is freed.
  {
    std::unique_ptr<CRF_InterForm> other(new CRF_InterForm(d.doc, nullptr));
    other->AddWidgetMap(age, widget);
  }
  CRF_Page* page = widget->GetPage();
  page->RemoveAnnot(widget);
  CRF_Widget* again = d.form->GetWidget(age);
  // The page no longer lists it, so there is nothing to find; a stale entry
  // would have been handed out here.
  EXPECT_EQ(nullptr, again);
  // Mapped widgets of a page dropped when the document closes are no
  // trouble either (the sanitizer watches the close).
  EXPECT_NE(nullptr, d.Widget(L"name"));
  EXPECT_NE(nullptr, d.Widget(L"total"));
  d.form->RemoveWidgetMap(nullptr);
  d.form->AddWidgetMap(nullptr, nullptr);
}

TEST(FormLayer, FixPageFieldsListsEachFieldOnce) {
  VX_REQUIRE_TOOL("qpdf");
  // No AcroForm; a text field with two widgets under a parent, and a lone
  // check box.
  std::string path = docfix::WriteDoc(
      "form_fix.pdf", {"5 0 R 6 0 R 7 0 R"},
      {"<< /FT /Tx /T (group) /Kids [5 0 R 6 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [20 0 30 10] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /Rect [40 0 50 10] /P 3 0 R >>"});
  {
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    d.form->FixPageFields(d.doc->GetPage(0));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  qpdf_view view(path);
  ASSERT_TRUE(view.ok);
  EXPECT_TRUE(view.root["acroform"]["hasacroform"].asBool());
  std::vector<std::string> fields;
  for (const Json::Value& f : view.root["acroform"]["fields"])
    fields.push_back(f["fullname"].asString() + "@" + f["annotation"]["object"].asString());
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ((std::vector<std::string>{"box@7 0 R", "group@5 0 R", "group@6 0 R"}), fields);
  // Fields names the tops of the hierarchy, each once.
  Json::Value catalog = view.Object("1 0 R");
  Json::Value listed = catalog["/AcroForm"]["/Fields"];
  std::vector<std::string> refs;
  for (const Json::Value& r : listed) refs.push_back(r.asString());
  std::sort(refs.begin(), refs.end());
  EXPECT_EQ((std::vector<std::string>{"4 0 R", "7 0 R"}), refs);
}

// The Ff bits behind the flag getters and setters; spell checking and
// scrolling are on while their bits are clear.
const struct flag_row {
  int (CRF_Widget::*get)();
  void (CRF_Widget::*set)(int);  // null: read only
  uint32_t bit;
  bool inverted;
} kFlags[] = {
    {&CRF_Widget::IsReadOnly, &CRF_Widget::SetReadOnly, 0x1, false},
    {&CRF_Widget::IsRequired, nullptr, 0x2, false},
    {&CRF_Widget::IsMultiLine, &CRF_Widget::SetMultiLine, 0x1000, false},
    {&CRF_Widget::IsPassword, &CRF_Widget::SetPassword, 0x2000, false},
    {&CRF_Widget::IsSort, nullptr, 0x80000, false},
    {&CRF_Widget::IsFileSelect, &CRF_Widget::SetFileSelect, 0x100000, false},
    {&CRF_Widget::IsMultiSelect, nullptr, 0x200000, false},
    {&CRF_Widget::IsSpellCheck, &CRF_Widget::SetSpellCheck, 0x400000, true},
    {&CRF_Widget::IsScroll, &CRF_Widget::SetScroll, 0x800000, true},
    {&CRF_Widget::IsComb, &CRF_Widget::SetComb, 0x1000000, false},
    {&CRF_Widget::IsRichText, &CRF_Widget::SetRichText, 0x2000000, false},
    {&CRF_Widget::IsRadioInUnison, nullptr, 0x2000000, false},
    {&CRF_Widget::IsCommitOnSelChange, nullptr, 0x4000000, false},
};

void ExpectFlagsAsQpdf(CRF_Widget* widget, const Json::Value& field) {
  ASSERT_NE(nullptr, widget);
  ASSERT_FALSE(field.isNull());
  uint32_t ff = (uint32_t)field["fieldflags"].asUInt();
  for (const flag_row& flag : kFlags) {
    SCOPED_TRACE("flag " + std::to_string(flag.bit));
    bool set = (ff & flag.bit) != 0;
    EXPECT_EQ(set != flag.inverted, (widget->*flag.get)() != 0);
  }
}

// Every flag read as set and as clear, and every setter turning its bit on
// and off, as qpdf sees the field flags.
TEST(FormWidget, FlagTableBothWaysWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  uint32_t all = 0, settable = 0;
  for (const flag_row& flag : kFlags) {
    all |= flag.bit;
    if (flag.set) settable |= flag.bit;
  }
  std::string path = docfix::WriteDoc(
      "form_flags.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (all) /Ff " + std::to_string(all) +
           " /Rect [0 0 10 10] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (none) /Rect [0 20 10 30] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /FT /Btn /T (radio) /Ff " +
           std::to_string(0x8000 | 0x2000000) + " /Rect [0 40 10 50] /P 3 0 R >>"},
      "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >>");
  qpdf_view before(path);
  ASSERT_TRUE(before.ok);
  {
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    for (const wchar_t* n : {L"all", L"none", L"radio"}) {
      SCOPED_TRACE(U8(vx_wstring(n)));
      ExpectFlagsAsQpdf(d.Widget(n), before.Field(U8(vx_wstring(n))));
    }
    // Each setter clears its bit on "all" and sets it on "none".
    CRF_Widget* allWidget = d.Widget(L"all");
    CRF_Widget* noneWidget = d.Widget(L"none");
    for (const flag_row& flag : kFlags) {
      if (!flag.set) continue;
      (allWidget->*flag.set)(flag.inverted ? 1 : 0);
      (noneWidget->*flag.set)(flag.inverted ? 0 : 1);
    }
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  qpdf_view after(path);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(all & ~settable, after.Field("all")["fieldflags"].asUInt());
  EXPECT_EQ(settable, after.Field("none")["fieldflags"].asUInt());
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  for (const wchar_t* n : {L"all", L"none"}) {
    SCOPED_TRACE(U8(vx_wstring(n)));
    ExpectFlagsAsQpdf(d.Widget(n), after.Field(U8(vx_wstring(n))));
  }
}

// Properties read and set through widgets agree with qpdf both ways.
TEST(FormWidget, PropertiesAgreeWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = FormPdf("form_props.pdf");
  qpdf_view before(path);
  ASSERT_TRUE(before.ok);
  {
    form_doc d(path);
    ASSERT_NE(d.form, nullptr);
    const struct {
      const wchar_t* name;
      const char* ref;
    } widgets[] = {{L"name", "5 0 R"}, {L"age", "6 0 R"}, {L"ok", "8 0 R"}, {L"rich", "12 0 R"}};
    for (const auto& w : widgets) {
      SCOPED_TRACE(U8(vx_wstring(w.name)));
      CRF_Widget* widget = d.Widget(w.name);
      ASSERT_NE(nullptr, widget);
      Json::Value field = before.Field(U8(vx_wstring(w.name)));
      Json::Value object = before.Object(w.ref);
      EXPECT_EQ(field["fullname"].asString(), U8(widget->GetName()));
      EXPECT_EQ(Text(object["/TU"]), U8(widget->GetAltName()));
      EXPECT_EQ(field["fieldflags"].asInt(), widget->GetFieldFlags());
      EXPECT_EQ(field["quadding"].asInt(), widget->GetAlignment());
      EXPECT_EQ(object.isMember("/MaxLen") ? object["/MaxLen"].asInt() : 0, widget->GetMaxLen());
      Json::Value mk = object["/MK"];
      EXPECT_EQ(Text(mk["/CA"]), U8(widget->GetNormalCaption()));
      EXPECT_EQ(Text(mk["/RC"]), U8(widget->GetRolloverCaption()));
      EXPECT_EQ(Text(mk["/AC"]), U8(widget->GetDownCaption()));
      // DA "/Font size Tf ...", the widget's own or the form's.
      std::string da =
          Text(object.isMember("/DA") ? object["/DA"] : before.Object("1 0 R")["/AcroForm"]["/DA"]);
      std::istringstream in(da);
      std::string font;
      float size = 0;
      in >> font >> size;
      EXPECT_EQ(font.substr(1), widget->GetFont().c_str());
      EXPECT_FLOAT_EQ(size, widget->GetFontSize());
    }
    CRF_Widget* name = d.Widget(L"name");
    EXPECT_EQ("Helvetica", std::string(name->GetBaseFont().c_str()));
    EXPECT_EQ("Courier", std::string(d.Widget(L"age")->GetBaseFont().c_str()));

    // Flags, the two inverted ones among them.
    for (const wchar_t* n : {L"name", L"age", L"rich"}) {
      SCOPED_TRACE(U8(vx_wstring(n)));
      ExpectFlagsAsQpdf(d.Widget(n), before.Field(U8(vx_wstring(n))));
    }
    EXPECT_EQ(0, d.Widget(L"rich")->IsFileSelectWidget());

    // Rotation in 0..359 whatever the sign.
    EXPECT_EQ(270, name->GetRotate());
    EXPECT_EQ(90, d.Widget(L"age")->GetRotate());

    // Setters: name turns spell checking and scrolling on and gets a new
    // size; age turns them off, becomes a comb of 4, rotated by -180.
    name->SetSpellCheck(1);
    name->SetScroll(1);
    name->SetFontSize(7.5f);
    name->SetAlignment(1);
    name->SetAltName(vx_wstring(L"Full name"));
    CRF_Widget* age = d.Widget(L"age");
    age->SetSpellCheck(0);
    age->SetScroll(0);
    age->SetComb(1);
    age->SetMaxLen(4);
    age->SetFont(vx_string("Helv"));
    age->SetRotate(-180);
    age->SetReadOnly(1);
    EXPECT_EQ(180, age->GetRotate());

    // A rename onto a signature field's name is refused; another works
    // and the widget follows its new control.
    name->SetName(vx_wstring(L"sig"));
    EXPECT_EQ("name", U8(name->GetName()));
    name->SetName(vx_wstring(L"patient"));
    EXPECT_EQ("patient", U8(name->GetName()));
    EXPECT_EQ(name, d.Widget(L"patient"));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  qpdf_view after(path);
  ASSERT_TRUE(after.ok);
  EXPECT_TRUE(after.Field("name").isNull());
  Json::Value patient = after.Field("patient");
  ASSERT_FALSE(patient.isNull());
  EXPECT_EQ(0u, patient["fieldflags"].asUInt() & 0xC00000u);
  EXPECT_EQ(1, patient["quadding"].asInt());
  EXPECT_EQ("Full name", patient["alternativename"].asString());
  Json::Value age = after.Field("age");
  EXPECT_EQ(0xC00000u | 0x1000000u | 0x1u | 0x2u, age["fieldflags"].asUInt());
  Json::Value ageObject = after.Object("6 0 R");
  EXPECT_EQ(4, ageObject["/MaxLen"].asInt());
  EXPECT_EQ(180, ageObject["/MK"]["/R"].asInt());
  std::string ageDA = Text(ageObject["/DA"]);
  EXPECT_EQ(0u, ageDA.find("/Helv 9 Tf")) << ageDA;
  std::string nameDA = Text(after.Object("5 0 R")["/DA"]);
  EXPECT_EQ(0u, nameDA.find("/Helv 7.5 Tf")) << nameDA;
}

// The first floats of the stream's first line after "q".
std::vector<float> FillColour(const std::string& content) {
  std::vector<float> values;
  std::istringstream in(content);
  std::string line;
  std::getline(in, line);
  if (line != "q") return values;
  std::getline(in, line);
  std::istringstream words(line);
  float v;
  while (words >> v) values.push_back(v);
  return values;
}

std::string ShowStream(const std::string& path, const std::string& num) {
  std::string out;
  vxtest::RunCommand("qpdf --show-object=" + num + " --filtered-stream-data " + Sh(path), &out);
  return out;
}

TEST(FormWidget, UserCheckedBackground) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = FormPdf("form_checked.pdf");
  {
    form_doc d(path);
    CRF_Widget* name = d.Widget(L"name");
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(0, name->IsUserChecked());
    name->SetUserChecked(1);
    EXPECT_EQ(1, name->IsUserChecked());
    // Already checked: nothing changes, not even the time.
    pdf_form_field* field = name->GetFormField();
    vx_string time = field->GetFieldLastModified();
    name->SetUserChecked(1);
    EXPECT_EQ(time, field->GetFieldLastModified());
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  qpdf_view checked(path);
  std::string n = checked.Object("5 0 R")["/AP"]["/N"].asString();
  ASSERT_NE("15 0 R", n);
  std::string num = n.substr(0, n.find(' '));
  std::string content = ShowStream(path, num);
  // Light yellow over the rotated box, then what the old stream drew.
  std::vector<float> rgb = FillColour(content);
  ASSERT_GE(rgb.size(), 3u) << content;
  EXPECT_NEAR(1.0, rgb[0], 1e-4);
  EXPECT_NEAR(243 / 255.0, rgb[1], 1e-4);
  EXPECT_NEAR(123 / 255.0, rgb[2], 1e-4);
  // The box of a quarter-turned widget is 20 wide and 100 high; the old
  // background block gave way, the rest of the content stayed.
  std::istringstream lines(content);
  std::string line;
  for (int i = 0; i < 3; i++) std::getline(lines, line);
  std::istringstream box(line);
  std::vector<float> corners(4);
  box >> corners[0] >> corners[1] >> corners[2] >> corners[3];
  EXPECT_EQ((std::vector<float>{0, 0, 20, 100}), corners) << content;
  size_t end = content.find(" re f\nQ\n");
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ("/Tx BMC\nEMC\n", content.substr(end + 8));
  // Its own stream keeps the old resources; the other widget is untouched.
  Json::Value own = checked.Stream(n);
  EXPECT_EQ("13 0 R", own["/Resources"]["/Font"]["/Helv"].asString());
  EXPECT_EQ("/Form", own["/Subtype"].asString());
  EXPECT_EQ("15 0 R", checked.Object("6 0 R")["/AP"]["/N"].asString());
  EXPECT_EQ(kSharedN, ShowStream(path, "15"));

  // Unchecking brings back MK's gray background.
  {
    form_doc d(path);
    d.Widget(L"name")->SetUserChecked(0);
    EXPECT_EQ(0, d.Widget(L"name")->IsUserChecked());
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  content = ShowStream(path, num);
  EXPECT_EQ(0u, content.find("q\n")) << content;
  EXPECT_EQ((std::vector<float>{1}), FillColour(content)) << content;
  end = content.find(" re f\nQ\n");
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ("/Tx BMC\nEMC\n", content.substr(end + 8));

  // Without MK BG the fill goes away; a widget without N gets one.
  std::string plain = FormPdf("form_checked_plain.pdf");
  {
    form_doc d(plain);
    CRF_Widget* age = d.Widget(L"age");
    age->SetUserChecked(1);
    age->SetUserChecked(0);
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  qpdf_view unchecked(plain);
  std::string ageN = unchecked.Object("6 0 R")["/AP"]["/N"].asString();
  ASSERT_NE("15 0 R", ageN);
  EXPECT_EQ("/Tx BMC\nEMC\n", ShowStream(plain, ageN.substr(0, ageN.find(' '))));
  EXPECT_EQ(kSharedN, ShowStream(plain, "15"));
}

TEST(FormWidget, BackgroundBlockReplacement) {
  const struct {
    const char* ap;
    const char* background;
    const char* result;
  } cases[] = {
      {"q\n1 g 0 0 5 5 re f\nQ\nBT ET", "q\n0 g 0 0 5 5 re f\nQ\n",
       "q\n0 g 0 0 5 5 re f\nQ\nBT ET"},
      {"q\n1 g 0 0 5 5 re f\nQ\nBT ET", "", "BT ET"},
      {"BT ET", "q\n0 g 0 0 5 5 re f\nQ\n", "q\n0 g 0 0 5 5 re f\nQ\nBT ET"},
      {"", "", ""},
      // Not at the head: the background goes in front.
      {" q\n1 g 0 0 5 5 re f\nQ\n", "B\n", "B\n q\n1 g 0 0 5 5 re f\nQ\n"},
      // The longest block of at most 128 bytes counts.
      {"q\n1 g 0 0 5 5 re f\nQ\nq\n2 g 1 1 5 5 re f\nQ\nX", "B\n", "B\nX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ap);
    EXPECT_EQ(
        c.result,
        std::string(RF_UpdateBackgroundForAP(vx_string(c.ap), vx_string(c.background)).c_str()));
  }
  // Beyond 128 bytes between q and re f the block is not recognised.
  std::string longBlock = "q\n" + std::string(130, 'x') + " re f\nQ\n";
  EXPECT_EQ("B\n" + longBlock,
            std::string(
                RF_UpdateBackgroundForAP(vx_string(longBlock.c_str()), vx_string("B\n")).c_str()));
}

class OrphanLog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = QString::fromStdString(vxtest::ScratchDir()) + QStringLiteral("/orphan_log");
    RF_LogSetFolders(m_dir, m_dir);
    QFile::remove(m_dir + QStringLiteral("/log.txt"));
  }
  void TearDown() override { RF_LogClearFolders(); }
  int CountLines(const char* text) {
    QFile file(m_dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().count(text);
  }
  QString m_dir;
};

// A widget whose field has no type answers neutrally and logs once.
TEST_F(OrphanLog, OrphanWidgetAnswersNeutrally) {
  std::string path = FormPdf("form_orphan.pdf", true);
  std::string before;
  ASSERT_TRUE(vxtest::ReadFile(path, &before));
  {
    form_doc d(path);
    CRF_Page* page = d.doc->GetPage(1);
    page->LoadAnnots();
    CRF_Widget* orphan = nullptr;
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
      if (w && w->GetAnnotDict()->GetObjNum() == 9) orphan = w;
    }
    ASSERT_NE(nullptr, orphan);
    EXPECT_EQ(nullptr, orphan->GetFormField());
    EXPECT_EQ("", U8(orphan->GetName()));
    EXPECT_EQ(0, orphan->GetFieldType());
    EXPECT_EQ(0, orphan->GetFieldFlags());
    EXPECT_EQ(0, orphan->IsScroll());
    EXPECT_EQ(0, orphan->IsSpellCheck());
    EXPECT_EQ(0, orphan->GetRotate());
    EXPECT_EQ(0, orphan->GetMaxLen());
    EXPECT_EQ("", U8(orphan->GetWidgetValue()));
    EXPECT_EQ("", U8(orphan->GetNormalCaption()));
    EXPECT_EQ("", std::string(orphan->GetFont().c_str()));
    EXPECT_EQ(0, orphan->IsUserChecked());
    EXPECT_FALSE(orphan->HasCalculate());
    EXPECT_EQ("", U8(orphan->GetDSName()));
    orphan->SetWidgetValue(vx_wstring(L"x"));
    orphan->SetUserChecked(1);
    orphan->SetScroll(0);
    orphan->SetRotate(180);
    orphan->SetName(vx_wstring(L"adopted"));
    orphan->SetDSName(vx_wstring(L"A/B"));
    orphan->SetWidgetNA(1, vx_wstring(L"why"));
    orphan->ResetAppearanceWithBackground();
    EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
    EXPECT_FALSE(d.doc->IsModified());
  }
  EXPECT_EQ(1, CountLines("widget without a typed field"));
  std::string after;
  ASSERT_TRUE(vxtest::ReadFile(path, &after));
  EXPECT_EQ(before, after);
}

TEST(FormWidget, ValuesRecordsAndChecks) {
  form_doc d(FormPdf("form_values.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_ModifyRecords& records = d.doc->GetModifyRecords();
  CRF_Widget* name = d.Widget(L"name");
  EXPECT_EQ("Ann", U8(name->GetWidgetValue()));
  // The same value changes and records nothing.
  name->SetWidgetValue(vx_wstring(L"Ann"));
  EXPECT_EQ(0, records.GetCount());
  name->SetWidgetValue(vx_wstring(L"Bea"));
  EXPECT_EQ("Bea", U8(name->GetWidgetValue()));
  ASSERT_EQ(1, records.GetCount());
  CRF_ModifyRecord* record = records.GetAt(0);
  EXPECT_EQ("name", U8(record->m_wsName));
  EXPECT_EQ("Ann", U8(record->m_wsOldVal));
  EXPECT_EQ("Bea", U8(record->m_wsNewVal));
  EXPECT_EQ("Patient name", U8(record->m_wsAltName));
  // The field states keep the recorded value.
  EXPECT_EQ("Bea", U8(name->GetFormField()->GetFieldFinalValue()));

  // Rich text: RV keeps the markup, V and the record the plain text.
  CRF_Widget* rich = d.Widget(L"rich");
  rich->SetWidgetValue(vx_wstring(L"<p>Hello <b>World</b></p>"));
  pdf_form_field* richField = rich->GetFormField();
  EXPECT_EQ("<p>Hello <b>World</b></p>", U8(richField->GetRichTextString()));
  EXPECT_EQ("Hello World", U8(rich->GetPlainText()));
  ASSERT_EQ(2, records.GetCount());
  EXPECT_EQ("Hello World", U8(records.GetAt(1)->m_wsNewVal));

  // The default value sets DV and then the value.
  name->SetWidgetDefaultValue(vx_wstring(L"Zed"));
  EXPECT_EQ("Zed", U8(name->GetWidgetDefaultValue()));
  EXPECT_EQ("Zed", U8(name->GetWidgetValue()));
  // One record per field: the first old value, the last new one.
  ASSERT_EQ(2, records.GetCount());
  EXPECT_EQ("Ann", U8(records.GetAt(0)->m_wsOldVal));
  EXPECT_EQ("Zed", U8(records.GetAt(0)->m_wsNewVal));
  CRF_Widget* age = d.Widget(L"age");

  // A check box.
  CRF_Widget* ok = d.Widget(L"ok");
  EXPECT_EQ(PDF_FIELDTYPE_CHECKBOX, ok->GetFieldType());
  EXPECT_EQ("Yes", U8(ok->GetWidgetExportValue()));
  EXPECT_EQ(0, ok->IsChecked());
  ok->SetCheck(1);
  EXPECT_EQ(1, ok->IsChecked());
  ASSERT_EQ(3, records.GetCount());
  EXPECT_EQ("Yes", U8(records.GetAt(2)->m_wsNewVal));

  // Marks go through the form layer and are recorded.
  age->SetWidgetNA(1, vx_wstring(L"not done"));
  EXPECT_EQ(1, age->IsWidgetNA());
  ASSERT_EQ(4, records.GetCount());
  EXPECT_EQ(1, records.GetAt(3)->m_nNewNA);
  EXPECT_EQ(0, records.GetAt(3)->m_nOldNA);
  age->SetWidgetVoid(1, vx_wstring(L"wrong"));
  EXPECT_EQ(1, age->IsWidgetVoid());
  age->SetAllowEmpty(1);
  EXPECT_EQ(1, age->IsAllowEmpty());
  EXPECT_EQ(0, age->IsFormParamsField());
}

// A first recorded change brings the form layer, which keeps the field's
// value state.
TEST(FormLayer, FirstRecordBringsTheFormLayer) {
  open_doc d(FormPdf("form_first_record.pdf"));
  ASSERT_NE(d.doc, nullptr);
  EXPECT_EQ(nullptr, RF_GetInterForm(d.doc, 0));
  pdf_datetime now;
  now.CurrentSystem();
  ASSERT_EQ(1, d.doc->AddDocumentModifyRecord(nullptr, now, 1, 0, vx_wstring(L"age"), vx_wstring(),
                                              vx_wstring(), 0, 0, 0, vx_wstring(L"51"), 0, 0, 0,
                                              vx_wstring()));
  CRF_InterForm* form = RF_GetInterForm(d.doc, 0);
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("51", U8(form->GetField(vx_wstring(L"age"))->GetFieldFinalValue()));
}

// List boxes: options, selection changes that are recorded, code lists;
// repaints of a field's widgets.
TEST(FormWidget, ChoicesAndRepaints) {
  std::string path = docfix::WriteDoc(
      "form_choices.pdf", {"4 0 R"},
      {"<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [10 10 90 90] /Ff 2097152 "
       "/Opt [[(m) (Male)] [(f) (Female)] [(u) (Unknown)]] /I [1] /V (f) /DV (u) /TI 1 >>"},
      "/AcroForm << /Fields [4 0 R] >>");
  form_doc d(path);
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* list = d.Widget(L"list");
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(PDF_FIELDTYPE_LISTBOX, list->GetFieldType());
  EXPECT_NE(0, list->IsMultiSelect());
  ASSERT_EQ(3, list->CountOptions());
  EXPECT_EQ("Female", U8(list->GetOptionLabel(1)));
  EXPECT_EQ("u", U8(list->GetOptionValue(2)));
  EXPECT_EQ(1, list->GetTopVisibleIndex());
  EXPECT_EQ(1, list->CountSelectedItems());
  EXPECT_EQ(1, list->GetSelectedItemIndex(0));
  EXPECT_EQ(1, list->IsItemSelected(1));
  EXPECT_EQ(2, list->GetDefaultSelectedItem());
  EXPECT_EQ(1, list->IsItemDefaultSelected(2));

  CRF_ModifyRecords& records = d.doc->GetModifyRecords();
  list->SetItemSelection(0, 1);
  EXPECT_EQ(2, list->CountSelectedItems());
  ASSERT_EQ(1, records.GetCount());
  EXPECT_EQ("f", U8(records.GetAt(0)->m_wsOldVal));
  list->ClearSelection();
  EXPECT_EQ(0, list->CountSelectedItems());
  // The record holds the value read back afterwards.
  EXPECT_EQ(U8(list->GetWidgetValue()), U8(records.GetAt(0)->m_wsNewVal));
  EXPECT_EQ(1, records.GetCount());
  list->SetTopVisibleIndex(2);
  EXPECT_EQ(2, list->GetTopVisibleIndex());

  vx_objectarray_tmpl<vx_wstring> codes, titles;
  codes.Add(vx_wstring(L"1"));
  titles.Add(vx_wstring(L"One"));
  list->SetCodeList(codes, titles);
  vx_objectarray_tmpl<vx_wstring> gotCodes, gotTitles;
  list->GetCodeList(gotCodes, gotTitles);
  ASSERT_EQ(1, gotCodes.GetSize());
  EXPECT_EQ("One", U8(gotTitles[0]));

  // A field's widgets repaint in every view that shows their page.
  d.view->Page(0);
  d.view->invalidated.clear();
  d.form->UpdateField(list->GetFormField());
  EXPECT_EQ(1u, d.view->invalidated.size());
  EXPECT_EQ(0, d.form->IsFormCompleted());
}

TEST(FormWidget, RichTextToPlainText) {
  const struct {
    const char* html;
    const char* plain;
  } cases[] = {
      {"", ""},
      {"<b>bold</b> and <i>it</i>", "bold and it"},
      {"a &amp; b &lt;c&gt;", "a & b <c>"},
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"plain text", "plain text"},
      {"<img src=\"file:///etc/hostname\">x", "\xEF\xBF\xBCx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(c.plain, U8(RF_RichText2PlainText(vx_wstring::FromUTF8(c.html))));
  }
}

// The converter's document loads nothing a text names, where a plain Qt
// document reads local files (images, style sheets).
TEST(FormWidget, RichTextLoadsNoResource) {
  std::string png = vxtest::ScratchDir() + "/rich_resource.png";
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  std::string css = vxtest::ScratchDir() + "/rich_style.css";
  ASSERT_TRUE(vxtest::WriteFile(css, "p { color: red }"));
  QUrl pngUrl = QUrl::fromLocalFile(QString::fromStdString(png));
  QUrl cssUrl = QUrl::fromLocalFile(QString::fromStdString(css));
  QString html = QStringLiteral(
                     "<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>"
                     "<img src=\"%2\"><p>t</p></body></html>")
                     .arg(cssUrl.toString(), pngUrl.toString());
  QTextDocument plain;
  plain.setHtml(html);
  ASSERT_FALSE(plain.resource(QTextDocument::ImageResource, pngUrl).isNull());
  ASSERT_FALSE(plain.resource(QTextDocument::StyleSheetResource, cssUrl).isNull());
  std::unique_ptr<QTextDocument> inert(RF_NewInertTextDocument());
  inert->setHtml(html);
  EXPECT_TRUE(inert->resource(QTextDocument::ImageResource, pngUrl).isNull());
  EXPECT_TRUE(inert->resource(QTextDocument::StyleSheetResource, cssUrl).isNull());
  EXPECT_EQ("\xEF\xBF\xBC\nt", U8(RF_RichText2PlainText(RF_QString2VXWS(html))));
}

}  // namespace
