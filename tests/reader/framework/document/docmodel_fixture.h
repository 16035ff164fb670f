// A reader that records its page events, handlers that record what they
// are asked, a plain document view, and small documents written to files.
#ifndef TESTS_READER_FRAMEWORK_DOCUMENT_DOCMODEL_FIXTURE_H
#define TESTS_READER_FRAMEWORK_DOCUMENT_DOCMODEL_FIXTURE_H

#include <stdio.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../pdf/pdf_open_test_util.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "test_support.h"

namespace docfix {

using journal = std::vector<std::string>;

// Stands in for the application shell: each override appends to a journal or runs a hook, so a
// test compares whole sequences of strings instead of setting expectations call by call.
class test_reader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    std::string line = event.toStdString();
    // An event "E" with arguments "1" and "2" is stored as "E:1,2", and one with no arguments as
    // plain "E". Commas inside an argument are not escaped.
    if (!arguments.isEmpty()) line += ":" + arguments.join(",").toStdString();
    events.push_back(line);
  }
  int InstallMessageHandlers(CRF_Document* document) override {
    // Calling an empty std::function throws, so a test that sets no hook gets no handlers, and the
    // result is 1 either way.
    if (install) install(document);
    return 1;
  }
  void OnUndoStep(CRF_Document*, int kind, int after) override {
    // Kind 3 gives "3after" for a nonzero flag and "3before" for zero.
    undo_steps.push_back(std::to_string(kind) + (after ? "after" : "before"));
  }
  journal events;
  journal undo_steps;
  std::function<void(CRF_Document*)> install;
};

// The annotation's NM, the name the journals use.
inline std::string Name(CRF_Annot* annot) {
  // A null annotation becomes "none", so journal lines and the sets below can hold it like any
  // other name. The characters are copied into the result before the temporary UTF-8 string is
  // destroyed.
  return annot ? annot->GetAnnotName().UTF8Encode().c_str() : "none";
}

// Writes "<name>:<event>" to a journal that several handlers may share, which shows their relative
// order. A test steers the answers by putting names or lines into the public sets, and may do so
// between events.
class recording_annot_handler : public IRF_AnnotHandler {
 public:
  // The journal is borrowed, not owned, and must outlive the handler, because a late OnRelease
  // still writes to it.
  recording_annot_handler(const char* type, journal* log) : m_Type(type), m_pLog(log) {}
  vx_string GetType() const override { return m_Type; }
  // Nothing is logged here, so being asked leaves no trace in the journal.
  int CanAnswer(CRF_Annot* annot) const override { return !mute.count(Name(annot)); }
  int OnLButtonDown(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    return Log(a, "ldown");
  }
  int OnLButtonUp(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    return Log(a, "lup");
  }
  int OnLButtonDblClk(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    return Log(a, "ldbl");
  }
  int OnRButtonDown(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    return Log(a, "rdown");
  }
  int OnMouseMove(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    return Log(a, "move");
  }
  int OnMouseWheel(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, short, vx_point) override {
    return Log(a, "wheel");
  }
  void OnMouseEnter(CRF_PageView*, CRF_Annot* a, unsigned int) override { Log(a, "enter"); }
  void OnMouseLeave(CRF_PageView*, CRF_Annot* a, unsigned int) override { Log(a, "leave"); }
  int OnSetFocus(CRF_Annot* a) override { return Log(a, "setfocus"); }
  int OnKillFocus(CRF_Annot* a) override {
    // The attempt is logged even when it is then vetoed. The answer comes from `veto` alone: a
    // "killfocus" line in `consume` has no effect.
    Log(a, "killfocus");
    return !veto.count(Name(a));
  }
  int OnSelected(CRF_Annot* a) override { return Log(a, "selected"); }
  int OnDeselected(CRF_Annot* a) override { return Log(a, "deselected"); }
  int OnKeyDown(CRF_Annot* a, unsigned int, unsigned int, unsigned int) override {
    return Log(a, "keydown");
  }
  int OnChar(CRF_Annot* a, unsigned int, unsigned int, unsigned int) override {
    return Log(a, "char");
  }
  // Creation is counted rather than logged, so opening a document adds no lines before the events
  // under test.
  void OnCreate(CRF_Annot* a) override { created++; }
  void OnRelease(CRF_Annot* a) override { m_pLog->push_back(Name(a) + ":release"); }

  std::set<std::string> mute;     // annotations it cannot answer for
  std::set<std::string> veto;     // annotations that keep the focus
  // With "a:ldown" in the set, OnLButtonDown answers 1 for annotation "a", while its other events
  // still answer 0.
  std::set<std::string> consume;  // "<name>:<event>" it takes
  int created = 0;

 private:
  int Log(CRF_Annot* a, const char* what) {
    std::string line = Name(a) + ":" + what;
    m_pLog->push_back(line);
    // The whole line has to match, name included, so consuming an event for one annotation leaves
    // it unconsumed for the others.
    return consume.count(line) ? 1 : 0;
  }
  vx_string m_Type;
  journal* m_pLog;
};

// The tool counterpart of recording_annot_handler. Given the same journal, the two show whether
// the tool or the annotation was asked first.
class recording_tool : public IRF_ToolHandler {
 public:
  recording_tool(const char* name, journal* log) : m_Name(name), m_pLog(log) {}
  vx_string GetName() const override { return m_Name; }
  void OnActivate() override { Log("activate"); }
  void OnDeactivate() override { Log("deactivate"); }
  int OnLButtonDown(CRF_PageView*, _RF_PointerInfo&, vx_point) override { return Log("ldown"); }
  int OnLButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) override { return Log("lup"); }
  int OnRButtonDown(CRF_PageView*, _RF_PointerInfo&, vx_point) override { return Log("rdown"); }
  int OnMouseMove(CRF_PageView*, _RF_PointerInfo&, vx_point) override { return Log("move"); }
  int OnMouseWheel(CRF_PageView*, _RF_PointerInfo&, short, vx_point) override {
    return Log("wheel");
  }
  int OnKeyDown(unsigned int, unsigned int, unsigned int) override { return Log("keydown"); }
  int OnChar(unsigned int, unsigned int, unsigned int) override { return Log("char"); }
  // Holds bare event names such as "ldown", without the tool's name, unlike the set of the
  // annotation handler.
  std::set<std::string> consume;

 private:
  int Log(const char* what) {
    std::string line = std::string(m_Name.c_str()) + ":" + what;
    m_pLog->push_back(line);
    return consume.count(what) ? 1 : 0;
  }
  vx_string m_Name;
  journal* m_pLog;
};

// A view of 100 × 100 pixel pages that counts its repaints.
class test_view : public CRF_DocView {
 public:
  // The view registers itself and becomes the current one, so `doc` must not be null.
  test_view(CRF_Reader* reader, CRF_Document* doc) : CRF_DocView(reader, doc) {
    doc->AddDocView(this);
    doc->SetCurrentDocView(this);
  }
  ~test_view() override {
    // Undoes the registration, so the document must still be alive here unless the base class's
    // pointer to it is null.
    if (m_pDocument) m_pDocument->DeleteDocView(this);
  }
  CRF_PageView* Page(int index) {
    CRF_PageView* view = GetPageView(index);
    // The rectangle is set again on every call, so one that a test gave the page view itself is
    // lost. Its size equals the MediaBox that WriteDoc writes.
    if (view) view->SetPageViewRect(vx_rect(0, 0, 100, 100));
    return view;
  }
  void InvalidateView(const vx_rect* rect) override {
    // A call without a rectangle is stored as four times -1, which keeps it countable and distinct
    // from ordinary rectangles.
    invalidated.push_back(rect ? *rect : vx_rect(-1, -1, -1, -1));
  }
  CRF_PageView* GetCurrentPageView() const override { return current; }
  int GotoPage(int index) override {
    // Only the request is recorded: `current` stays as the test set it.
    pages_shown.push_back(index);
    return 1;
  }
  int GotoPage(pdf_dest& dest) override {
    dests_shown++;
    return 1;
  }
  int GetRotation() const override { return rotation; }
  int dests_shown = 0;
  int rotation = 0;
  std::vector<vx_rect> invalidated;
  std::vector<int> pages_shown;
  CRF_PageView* current = nullptr;
};

// Writes the bodies as a file in the scratch folder; object 1 the catalog
// (with the extra entries), 2 the pages, 3.. one 100 × 100 page per entry
// of `annots`, then the bodies.
inline std::string WriteDoc(const std::string& name, const std::vector<std::string>& annots,
                            const std::vector<std::string>& bodies,
                            const std::string& catalog_extra = "",
                            const std::string& trailer_extra = "/Root 1 0 R") {
  std::string kids;
  int pages = (int)annots.size();
  // Two pages give "3 0 R 4 0 R ", since objects 1 and 2 are the catalog and the page tree.
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + i) + " 0 R ";
  // The position in this list fixes the object number, so the order must not change. The first
  // body is object 3 + pages: with one page it is object 4, the number callers write into their
  // references.
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>"};
  // Each entry goes verbatim between the brackets. An empty string still makes a page, one with an
  // empty /Annots array, whereas an empty vector makes no page at all.
  for (const std::string& a : annots)
    all.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [" + a + "] >>");
  for (const std::string& b : bodies) all.push_back(b);
  std::string path = vxtest::ScratchDir() + "/" + name;
  // A caller that passes its own `trailer_extra` replaces the default and so has to repeat /Root.
  vxtest::WriteFile(path, pdfopen::BuildPdf(all, trailer_extra).data);
  return path;
}

// The result is a temporary: a c_str() taken from it is valid only within the same full
// expression.
inline vx_wstring W(const std::string& path) { return vx_wstring::FromUTF8(path.c_str()); }

// Object numbers in use, from qpdf --show-xref.
inline std::set<int> XrefObjects(const std::string& path) {
  std::string out;
  vxtest::RunCommand("qpdf --show-xref " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  std::set<int> nums;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int num = 0, gen = 0;
    // A line such as "4/0: uncompressed; offset = 15" yields 4. Lines of another shape are
    // skipped, so if qpdf prints no table the set is empty.
    if (sscanf(line.c_str(), "%d/%d:", &num, &gen) == 2 && line.find("free") == std::string::npos)
      nums.insert(num);
  }
  return nums;
}

// A reader with one open document and its view.
struct open_doc {
  // The hook is set before ParseFile receives the reader, so a handler installation during opening
  // already finds it. If the parse fails `doc` stays null, which tests check first.
  explicit open_doc(const std::string& path, std::function<void(CRF_Document*)> install = {}) {
    reader.install = install;
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    if (doc) view.reset(new test_view(&reader, doc));
  }
  ~open_doc() {
    // The view goes first because its destructor calls into the document. Left to the unique_ptr
    // member, that would happen after CloseDocument.
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  // Declared first, so it is constructed before the reader and destroyed last, spanning both the
  // parse and the close.
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<test_view> view;
};

}  // namespace docfix

#endif  // TESTS_READER_FRAMEWORK_DOCUMENT_DOCMODEL_FIXTURE_H
