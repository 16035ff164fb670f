// The sample case report form the run command opens (written by
// tools/gen_sample_form.py at build time): a clean file for qpdf, the same
// fields as qpdf sees them, every kind of field and annotation it is meant
// to show, and the same bytes on every run of the generator.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "form_dump.h"
#include "pdf_open_test_util.h"
#include "qpdf_json.h"
#include "test_support.h"

using formdump::U8;

namespace {

const std::string kForm = VX_SAMPLE_FORM;

// qpdf's form fields (--json-key=acroform).
Json::Value QpdfFields() {
  std::string text;
  vxtest::RunCommand(
      "qpdf --json --json-key=acroform " + vxtest::ShellQuote(kForm) + " 2>/dev/null", &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::parseFromStream(builder, in, &root, &errors);
  return root["acroform"]["fields"];
}

// A widget as one line: object number, field name, type, flags, and the
// value (text and choices), the check state (buttons) or nothing
// (signatures), then the options given as single strings.
std::string Row(int widget, const std::string& name, const std::string& type, int flags,
                const std::string& value, const std::string& options) {
  return std::to_string(widget) + " | " + name + " | " + type + " | " + std::to_string(flags) +
         " | " + value + " | " + options;
}

std::vector<std::string> OurRows(pdf_document* doc) {
  pdf_interactive_form form(doc);
  std::vector<std::string> rows;
  for (int i = 0; i < form.CountFields(); i++) {
    pdf_form_field* field = form.GetField((unsigned)i);
    for (int w = 0; w < field->CountControls(); w++) {
      pdf_form_control* control = field->GetControl(w);
      const int type = field->GetType();
      std::string value;
      if (type == pdf_form_field::CheckBox || type == pdf_form_field::RadioButton) {
        value = control->IsChecked() ? "on" : "off";
      } else if (type != pdf_form_field::Sign) {
        value = U8(field->GetFieldValue());
      }
      std::string options;
      for (int k = 0; k < field->CountOptions(); k++) {
        if (field->GetOptionValue(k) != field->GetOptionLabel(k)) continue;
        options += (options.empty() ? "" : ",") + U8(field->GetOptionLabel(k));
      }
      rows.push_back(Row((int)control->GetWidget()->GetObjNum(), U8(field->GetFullName()),
                         "/" + pdftest::Str(field->GetFieldTypeName()), (int)field->GetFieldFlags(),
                         value, options));
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> QpdfRows() {
  std::vector<std::string> rows;
  for (const Json::Value& q : QpdfFields()) {
    const std::string type = q["fieldtype"].asString();
    std::string value;
    if (type == "/Btn") {
      const std::string as = q["annotation"]["appearancestate"].asString();
      value = !as.empty() && as != "/Off" ? "on" : "off";
    } else if (type != "/Sig") {
      // Text values are "u:text"; a list of values shows its first.
      const Json::Value& v = q["value"].isNull() ? q["defaultvalue"] : q["value"];
      value = qpdfjson::Str(v.isArray() ? v[0] : v);
    }
    std::string options;
    for (const Json::Value& c : q["choices"])
      options += (options.empty() ? "" : ",") + c.asString();
    rows.push_back(Row(atoi(q["annotation"]["object"].asCString()), q["fullname"].asString(), type,
                       q["fieldflags"].asInt(), value, options));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(SampleForm, CleanForQpdf) {
  VX_REQUIRE_FILE(kForm);
  EXPECT_EQ(pdfopen::QpdfProblems(kForm), "");
}

// Each widget we list is in qpdf's list with the same name, type, flags,
// value and options, and each of qpdf's is in ours.
TEST(SampleForm, FieldsEqualQpdfs) {
  VX_REQUIRE_FILE(kForm);
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope ctx;
  pdfopen::open_file file(kForm);
  ASSERT_TRUE(file.ok());
  const std::vector<std::string> ours = OurRows(file.doc());
  EXPECT_EQ(ours, QpdfRows());
  EXPECT_GE(ours.size(), 15u);
}

// What the form is there to show: each kind of field, dates and a computed
// value with their scripts, and markup annotations, every widget and
// annotation with a normal appearance. Read through qpdf, not through us.
TEST(SampleForm, HoldsEveryKindItShows) {
  VX_REQUIRE_FILE(kForm);
  VX_REQUIRE_TOOL("qpdf");
  std::set<std::string> kinds;
  for (const Json::Value& q : QpdfFields()) {
    std::string kind = q["fieldtype"].asString();
    const int flags = q["fieldflags"].asInt();
    if (kind == "/Btn") kind += flags & 32768 ? " radio" : " check";
    if (kind == "/Ch") kind += flags & 131072 ? " combo" : " list";
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"/Btn check", "/Btn radio", "/Ch combo", "/Ch list",
                                          "/Sig", "/Tx"}));
  qpdfjson::objects objects(kForm);
  std::set<std::string> annots, scripts;
  int without_appearance = 0;
  for (const std::string& key : objects.all.getMemberNames()) {
    const Json::Value& value = objects.all[key]["value"];
    if (!value.isObject()) continue;
    if (value["/Type"].asString() == "/Annot") {
      annots.insert(value["/Subtype"].asString());
      if (!objects.Resolve(value["/AP"])["/N"]) without_appearance++;
    }
    const Json::Value aa = objects.Resolve(value["/AA"]);
    for (const char* trigger : {"/F", "/C"}) {
      const std::string js = qpdfjson::Str(objects.Resolve(aa[trigger])["/JS"]);
      if (js.find("AFDate_FormatEx") != std::string::npos) scripts.insert("date format");
      if (!strcmp(trigger, "/C") && js.find("event.value") != std::string::npos)
        scripts.insert("calculation");
    }
  }
  EXPECT_EQ(annots, (std::set<std::string>{"/FreeText", "/Highlight", "/Ink", "/Square", "/Text",
                                           "/Widget"}));
  EXPECT_EQ(without_appearance, 0);
  EXPECT_EQ(scripts, (std::set<std::string>{"calculation", "date format"}));
  const Json::Value acroform = objects.Resolve(objects.Root()["/AcroForm"]);
  EXPECT_EQ(acroform["/CO"].size(), 1u);
}

// The build's file and a fresh run of the generator are the same bytes.
TEST(SampleForm, GeneratorIsDeterministic) {
  VX_REQUIRE_FILE(kForm);
  VX_REQUIRE_TOOL("python3");
  const std::string again = vxtest::ScratchDir() + "/again.pdf";
  ASSERT_EQ(vxtest::RunCommand("python3 " + vxtest::ShellQuote(VX_SAMPLE_FORM_GENERATOR) + " " +
                               vxtest::ShellQuote(again)),
            0);
  std::string built, fresh;
  ASSERT_TRUE(vxtest::ReadFile(kForm, &built));
  ASSERT_TRUE(vxtest::ReadFile(again, &fresh));
  EXPECT_TRUE(built == fresh) << built.size() << " bytes built, " << fresh.size() << " again";
}

}  // namespace
