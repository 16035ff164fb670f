// A widget's simple-calculation summary, its DataSpec entries
// (checked with qpdf) and its additional actions.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::open_doc;

// Builds small PDFs in memory order from object 4, opens them with the widget handler registered,
// and checks what CRF_Widget derives from a field's calculate script and its other actions. The
// first test turns a table of scripts into one field each and compares the summarised type and
// field names. The second drives the quoted-parameter scanner by itself, since its position
// argument is both input and result. The last edits names and specs on three widgets, saves, and
// only after the document is closed reads the file back through qpdf's JSON, so stored keys are
// judged by another parser.
std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// A PDF literal string of the text.
std::string Literal(const std::string& text) {
  // Parentheses delimit a PDF literal string and a backslash starts an escape, so all three get a
  // backslash. Without it a script such as AFSimple_Calculate(a, "\") could end the string at the
  // wrong place.
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// A string as qpdf's JSON gives it: "u:" and UTF-8, or "b:" and the hex of
// PDFDocEncoded bytes (Latin-1 above 0xA0, the only ones used here).
std::string QpdfText(const std::string& value) {
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  if (value.rfind("u:", 0) == 0) return value.substr(2);
  // Any other form comes back with a leading "?", so a comparison with the expected text fails and
  // shows the raw value.
  if (value.rfind("b:", 0) != 0) return "?" + value;
  std::string out;
  // Two hex digits make one byte; a lone digit at the end is ignored.
  for (size_t i = 2; i + 1 < value.size(); i += 2) {
    unsigned byte = (unsigned)std::stoul(value.substr(i, 2), nullptr, 16);
    if (byte < 0x80) {
      out += (char)byte;
    } else {
      // Latin-1 code points match Unicode, so two UTF-8 bytes are enough: F6 gives C0 | 3 = C3 and
      // 80 | 36 = B6, the UTF-8 form of ö.
      out += (char)(0xC0 | (byte >> 6));
      out += (char)(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

struct calc_case {
  const char* script;  // null: no calculate action
  int type;
  // Expected names in script order, compared exactly, so an empty name counts as an entry.
  std::vector<std::string> fields;
};

TEST(WidgetCalc, SimpleCalculationSummary) {
  // The rows fix these rules: the function name matches in any letter case, quoted text before the
  // call is ignored, and "a, b" in one pair of quotes stays one name. An unknown function or
  // unquoted arguments give RF_CALC_SCRIPT with no fields, while an unclosed second argument keeps
  // the type but yields no name.
  const calc_case cases[] = {
      {"AFSimple_Calculate(\"sum\", new Array (\"a\", \"b\"));", RF_CALC_SUM, {"a", "b"}},
      {"AFSimple_Calculate(\"AVG\", \"a, b\");", RF_CALC_AVG, {"a, b"}},
      {"AFSimple_Calculate(\"Prd\", [\"x.1\", \"x.2\", \"x.3\"]);",
       RF_CALC_PRD,
       {"x.1", "x.2", "x.3"}},
      {"var s = \"min\"; AFSimple_Calculate(\"MIN\", \"q\")", RF_CALC_MIN, {"q"}},
      {"AFSimple_Calculate(\"max\", \"\", \"a\");", RF_CALC_MAX, {"", "a"}},
      {"AFSimple_Calculate(\"MEDIAN\", \"a\");", RF_CALC_SCRIPT, {}},
      {"AFSimple_Calculate(a, b);", RF_CALC_SCRIPT, {}},
      {"AFSimple_Calculate(\"SUM\", \"a);", RF_CALC_SUM, {}},
      {"event.value = 1;", RF_CALC_SCRIPT, {}},
      {nullptr, RF_CALC_NONE, {}},
  };
  std::vector<std::string> bodies;
  std::string annots, fields;
  int count = (int)(sizeof(cases) / sizeof(cases[0]));
  for (int i = 0; i < count; i++) {
    // A null script leaves out /AA altogether, which is the case that must report RF_CALC_NONE.
    std::string aa = cases[i].script
                         ? " /AA << /C << /S /JavaScript /JS " + Literal(cases[i].script) + " >> >>"
                         : "";
    bodies.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (c" + std::to_string(i) +
                     ") /Rect [0 0 10 10]" + aa + " >>");
    // The bodies are numbered from object 4, so case i is object 4 + i and field "c" + i; the
    // lookup below relies on that same name.
    annots += std::to_string(4 + i) + " 0 R ";
  }
  open_doc d(
      docfix::WriteDoc("calc.pdf", {annots}, bodies, "/AcroForm << /Fields [" + annots + "] >>"),
      [](CRF_Document* doc) { doc->RegisterAnnotHandler(RF_CreateWidgetHandler(doc)); });
  ASSERT_NE(d.doc, nullptr);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  for (int i = 0; i < count; i++) {
    const calc_case& c = cases[i];
    SCOPED_TRACE(c.script ? c.script : "no script");
    pdf_form_control* control = form->GetPDFInterForm()->GetControl(
        0, vx_wstring::FromUTF8(("c" + std::to_string(i)).c_str()));
    ASSERT_NE(nullptr, control);
    CRF_Widget* widget = form->GetWidget(control);
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(c.type, widget->GetCalculateType());
    // A script that is no simple calculation still counts as a calculation; only a missing action
    // does not.
    EXPECT_EQ(c.type != RF_CALC_NONE, widget->HasCalculate());
    const vx_objectarray_tmpl<vx_wstring>& names = widget->GetCalculateFields();
    std::vector<std::string> got;
    for (int k = 0; k < names.GetSize(); k++) got.push_back(U8(names[k]));
    EXPECT_EQ(c.fields, got);
    // An empty name is never required, even when the list holds one: the "max" row lists "" and
    // "a", and only "a" answers true.
    for (const std::string& name : c.fields)
      EXPECT_EQ(!name.empty(), widget->IsCalculateRequired(vx_wstring::FromUTF8(name.c_str())));
    EXPECT_FALSE(widget->IsCalculateRequired(vx_wstring(L"zzz")));
    EXPECT_FALSE(widget->IsCalculateRequired(vx_wstring()));
  }
}

TEST(WidgetCalc, QuotedParameters) {
  const struct {
    const wchar_t* script;
    int start;
    bool found;
    const wchar_t* out;
    int next;
  } cases[] = {
      {L"", 0, false, L"", 0},
      {L"f(\"a\", \"b\")", 0, true, L"a", 5},
      {L"f(\"a\", \"b\")", 5, true, L"b", 10},
      {L"f(\"a\", \"b\")", 10, false, L"", 10},
      {L"\"\"", 0, true, L"", 2},
      {L"only \"open", 0, false, L"", 0},
      {L"esc \"a\\\"b\"", 0, true, L"a\\", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(vx_wstring(c.script)));
    int position = c.start;
    vx_wstring out;
    EXPECT_EQ(c.found, CRF_Widget::CaculateGetParam(vx_wstring(c.script), position, out));
    EXPECT_EQ(U8(vx_wstring(c.out)), U8(out));
    EXPECT_EQ(c.next, position);
  }
}

TEST(WidgetCalc, DataSpecNamesAndActions) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc(
      "dsname.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 10 10] /AA << /E << /S "
       "/JavaScript /JS (app.alert\\(1\\)) >> /X << /S /URI /URI (https://example.org) >> >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Rect [0 20 10 30] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /Rect [0 40 10 50] >>"},
      "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >>");
  {
    open_doc d(path,
               [](CRF_Document* doc) { doc->RegisterAnnotHandler(RF_CreateWidgetHandler(doc)); });
    CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
    CRF_Widget* a = form->GetWidget(form->GetPDFInterForm()->GetControl(0, vx_wstring(L"a")));
    CRF_Widget* b = form->GetWidget(form->GetPDFInterForm()->GetControl(0, vx_wstring(L"b")));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("", U8(a->GetDSName()));
    a->SetDSName(vx_wstring(L"VS/HEIGHT"));
    a->SetDataSpec(vx_wstring(L"{\"unit\": \"cm\"}"));
    EXPECT_EQ("VS/HEIGHT", U8(a->GetDSName()));
    EXPECT_EQ("{\"unit\": \"cm\"}", U8(a->GetDataSpec()));
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and \x9Fe would be read as one number.
    b->SetDSName(
        vx_wstring::FromUTF8("LB/Gr\xC3\xB6\xC3\x9F"
                             "e"));
    b->SetDSName(vx_wstring());
    EXPECT_EQ("", U8(b->GetDSName()));
    // Removing from a field without the private dictionary makes none.
    CRF_Widget* c = form->GetWidget(form->GetPDFInterForm()->GetControl(0, vx_wstring(L"c")));
    ASSERT_NE(nullptr, c);
    // Field c only ever gets removals, so the saved object shows whether clearing alone creates
    // the dictionary.
    c->SetDSName(vx_wstring());
    c->SetDataSpec(vx_wstring());
    b->SetDataSpec(vx_wstring());
    // Clears the spec set earlier but leaves the name, so the saved dictionary must hold /DSName
    // without /DS.
    a->SetDataSpec(vx_wstring());
    a->SetDSName(
        vx_wstring::FromUTF8("LB/Gr\xC3\xB6\xC3\x9F"
                             "e"));

    // Actions: the widget's own, by trigger.
    EXPECT_TRUE(a->HasAAction(pdf_aaction::CursorEnter));
    // The exit trigger holds a URI action: it counts as present, yet its script text below is
    // empty.
    EXPECT_TRUE(a->HasAAction(pdf_aaction::CursorExit));
    EXPECT_FALSE(a->HasAAction(pdf_aaction::ButtonDown));
    EXPECT_FALSE(b->HasAAction(pdf_aaction::CursorEnter));
    EXPECT_EQ("app.alert(1)", U8(a->GetAActionJS(pdf_aaction::CursorEnter)));
    EXPECT_EQ("", U8(a->GetAActionJS(pdf_aaction::CursorExit)));
    RF_FieldAction event;
    // Neither widget has an action for the trigger passed here, so the result is 0 and nothing
    // runs.
    EXPECT_EQ(0, b->OnAAction(pdf_aaction::CursorEnter, event, nullptr));
    EXPECT_EQ(0, a->OnAAction(pdf_aaction::ButtonUp, event, nullptr));
    // Saving with a null path writes back to the opened file, which qpdf reads once this block has
    // closed the document.
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string out;
  ASSERT_EQ(0,
            vxtest::RunCommand("qpdf --json=2 --json-key=qpdf " + vxtest::ShellQuote(path), &out));
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  ASSERT_TRUE(reader->parse(out.data(), out.data() + out.size(), &root, &errors));
  // In qpdf's version 2 JSON, element 0 of "qpdf" is the header and element 1 maps "obj:N G R" to
  // each object.
  Json::Value a = root["qpdf"][1]["obj:4 0 R"]["value"];
  Json::Value b = root["qpdf"][1]["obj:5 0 R"]["value"];
  EXPECT_EQ(
      "LB/Gr\xC3\xB6\xC3\x9F"
      "e",
      QpdfText(a["/Tabrix"]["/DSName"].asString()));
  EXPECT_FALSE(a["/Tabrix"].isMember("/DS"));
  // b had its name set and removed: the dictionary stays, empty.
  EXPECT_TRUE(b["/Tabrix"].isObject());
  EXPECT_EQ(0u, b["/Tabrix"].size());
  EXPECT_FALSE(root["qpdf"][1]["obj:6 0 R"]["value"].isMember("/Tabrix"));
}

}  // namespace
