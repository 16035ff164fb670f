// A reader with its modules' tools installed in its documents, a two-page
// document with text and fields, and a field provider standing in for the
// form layer.
#ifndef TESTS_READER_MODULES_TOOLS_FIXTURE_H
#define TESTS_READER_MODULES_TOOLS_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../framework/document/docmodel_fixture.h"
#include "framework/form/rf_fieldaccess.h"

namespace toolfix {

// Two 100 × 100 pages. Page 0: "Hello" in 20 pt Helvetica at (10, 50)
// (view x 10 to 55.56, y 35.86 to 54.14 in the 100-pixel view); widgets of
// fields "name" at [10 5 40 20] and "dob" at [60 5 90 20]. Page 1: "World"
// at (10, 50).
inline std::string WriteToolDoc(const std::string& name) {
  auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R 8 0 R] >> >>",
      "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 9 0 R >> "
      ">> /Contents 5 0 R /Annots [7 0 R 8 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 9 0 R >> "
      ">> /Contents 6 0 R >>",
      stream("BT /F1 20 Tf 10 50 Td (Hello) Tj ET"),
      stream("BT /F1 20 Tf 10 50 Td (World) Tj ET"),
      "<< /Type /Annot /Subtype /Widget /Rect [10 5 40 20] /T (name) /FT /Tx /P 3 0 R >>",
      "<< /Type /Annot /Subtype /Widget /Rect [60 5 90 20] /T (dob) /FT /Tx /P 3 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

// The form layer's answers for the test document: a JSON per field, a
// control key per widget and the user-checked states.
class fake_field_access : public IRF_FieldAccess {
 public:
  fake_field_access() { m_pPrevious = RF_SetFieldAccess(this); }
  ~fake_field_access() override { RF_SetFieldAccess(m_pPrevious == this ? nullptr : m_pPrevious); }
  QString GetFieldJson(CRF_Annot* widget) override {
    std::string name = GetFieldFullName(widget).UTF8Encode().c_str();
    return QString::fromStdString("{\"value\":\"v-" + name + "\",\"name\":\"" + name +
                                  "\",\"type\":\"text\"}");
  }
  // An opaque key per widget: the document only compares controls.
  pdf_form_control* GetFormControl(CRF_Annot* widget) override {
    return reinterpret_cast<pdf_form_control*>(widget);
  }
  int IsUserChecked(CRF_Annot* widget) override { return checked[widget]; }
  int SetUserChecked(CRF_Annot* widget, int on) override {
    checked[widget] = on;
    return 1;
  }
  std::map<CRF_Annot*, int> checked;

 private:
  IRF_FieldAccess* m_pPrevious;
};

// A document of the reader with every tool of the modules installed.
struct tool_doc {
  tool_doc()
      : d(WriteToolDoc("tools.pdf"), [](CRF_Document* doc) {
          CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
        }) {
    if (!d.doc) return;
    page0 = d.view->Page(0);
    page1 = d.view->Page(1);
    page0->GetPage()->LoadAnnots();
  }
  CRF_Document* doc() { return d.doc; }
  IRF_ToolHandler* Use(const char* tool) {
    IRF_ToolHandler* handler = d.doc->GetToolHandlerByName(tool);
    d.doc->SetCurrentToolHandler(handler);
    return handler;
  }
  CRF_Annot* Widget(const char* field) {
    CRF_Page* p = page0->GetPage();
    for (int i = 0; i < p->CountAnnots(); i++)
      if (RF_GetFieldAccess()->GetFieldFullName(p->GetAnnotAt(i)) == vx_wstring::FromUTF8(field))
        return p->GetAnnotAt(i);
    return nullptr;
  }
  docfix::open_doc d;
  CRF_PageView* page0 = nullptr;
  CRF_PageView* page1 = nullptr;
};

// The JSON texts equal once jq sorts their keys.
inline void ExpectSameJson(const std::string& a, const std::string& b) {
  std::string pa = vxtest::ScratchDir() + "/a.json", pb = vxtest::ScratchDir() + "/b.json";
  vxtest::WriteFile(pa, a);
  vxtest::WriteFile(pb, b);
  std::string ja, jb;
  ASSERT_EQ(0, vxtest::RunCommand("jq -S -c . " + vxtest::ShellQuote(pa), &ja));
  ASSERT_EQ(0, vxtest::RunCommand("jq -S -c . " + vxtest::ShellQuote(pb), &jb));
  EXPECT_EQ(ja, jb);
  EXPECT_FALSE(ja.empty());
}

// Splits a journal line "event:payload".
inline std::pair<std::string, std::string> SplitEvent(const std::string& line) {
  size_t at = line.find(':');
  return {line.substr(0, at), at == std::string::npos ? "" : line.substr(at + 1)};
}

// The three ways the reader keeps a field from the user, each applied to
// "name"; "dob" stays free.
struct field_lock {
  const char* name;
  void (*apply)(CRF_Reader*);
};
inline std::vector<field_lock> NameLocks() {
  return {{"masked", [](CRF_Reader* r) { r->SetMaskFields("[\"name\"]"); }},
          {"frozen", [](CRF_Reader* r) { r->SetFrozenFields("[\"name\"]"); }},
          {"locked", [](CRF_Reader* r) { r->SetExternalLockedFields("[\"name\"]"); }}};
}

// View points of the test document (the page's y turned downward).
const vx_point kOnName(25, 88), kOnDob(75, 88), kBesideFields(50, 70);

}  // namespace toolfix

#endif  // TESTS_READER_MODULES_TOOLS_FIXTURE_H
