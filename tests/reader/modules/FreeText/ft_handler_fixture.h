// Free-text documents opened by a reader with the free-text module
// installed: the document's own FreeText handler and tools, a view of one
// pixel per point, and helpers that press, drag and type through the
// document's dispatch.
#ifndef TESTS_READER_MODULES_FREETEXT_FT_HANDLER_FIXTURE_H
#define TESTS_READER_MODULES_FREETEXT_FT_HANDLER_FIXTURE_H

#include <functional>
#include <string>

#include "FreeText/FT_AnnotHandler.h"
#include "FreeText/FT_Module.h"
#include "PDFWindow/rf_iinput_method.h"
#include "framework/base/rf_setting.h"
#include "framework/base/rf_utility.h"
#include "ft_fixture.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace ftfix {

struct ft_module_installed {
  ft_module_installed() { FT_InstallModule(); }
};

// Applies settings before the reader (and so the module) is made.
struct settings_applied {
  explicit settings_applied(const std::function<void(CRF_Setting*)>& apply) {
    CRF_Setting* s = CRF_App::Get() ? CRF_App::Get()->GetSetting() : nullptr;
    if (!s) return;
    // Each document starts from no annotation settings at all.
    for (const char* key : {"app.annot.common.font", "app.annot.common.fontsize",
                            "app.annot.common.color", "app.annot.common.opacity"})
      s->RemoveKey(key);
    if (apply) apply(s);
  }
};

class recording_method : public IRF_InputMethod {
 public:
  void RegisterInputHandler(IRF_InputMethodHandler*) override {}
  void UnRegisterInputHandler() override {}
  void EnterInputStatus(const vx_rect& rect) override {
    log.push_back("enter");
    last = rect;
  }
  void ExitInputStatus() override { log.push_back("exit"); }
  std::vector<std::string> log;
  vx_rect last;
};

struct module_doc : ft_module_installed {
  explicit module_doc(const std::string& path,
                      const std::function<void(CRF_Setting*)>& settings = {})
      : applied(settings), d(path, [](CRF_Document* doc) {
          CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
        }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
    d.reader.SetCurrentDocumentIndex(0);
    for (int i = 0; i < d.doc->GetPageCount(); i++) {
      View(i);
      d.doc->GetPage(i)->LoadAnnots();
    }
    d.view->current = View(0);
  }
  CRF_Document* doc() { return d.doc; }
  CRF_Page* Page(int i = 0) { return d.doc->GetPage(i); }
  CFT_Annot* Annot(int i, int page = 0) {
    return dynamic_cast<CFT_Annot*>(Page(page)->GetAnnotAt(i));
  }
  int Count(int page = 0) { return Page(page)->CountAnnots(); }
  CRF_PageView* View(int page = 0) {
    CRF_PageView* view = d.view->GetPageView(page);
    pdf_rect box = d.doc->GetPage(page)->GetPDFPage()->GetPageBBox();
    int w = (int)box.Width(), h = (int)box.Height();
    int rotate = CRF_Utility::GetPageRotate(d.doc->GetPage(page)) / 90 + d.view->rotation;
    if (rotate % 2) std::swap(w, h);
    view->SetPageViewRect(vx_rect(0, 0, w, h));
    return view;
  }
  CFT_AnnotHandler* Handler() {
    return dynamic_cast<CFT_AnnotHandler*>(d.doc->GetAnnotHandlerByType("FreeText"));
  }
  CFT_Module* Module() {
    return dynamic_cast<CFT_Module*>(d.reader.GetModuleByName("module_freetext"));
  }
  IRF_ToolHandler* Use(const char* tool) {
    IRF_ToolHandler* handler = d.doc->GetToolHandlerByName(tool);
    d.doc->SetCurrentToolHandler(handler);
    return handler;
  }
  // View point of a page point on page 0.
  vx_point V(float x, float y, int page = 0) {
    return View(page)->ViewPointFromDocPoint(vx_gpoint(x, y));
  }
  void Press(vx_point p, int page = 0) { d.doc->OnLButtonDown(View(page), info, p); }
  void Move(vx_point p, int page = 0) { d.doc->OnMouseMove(View(page), info, p); }
  void Release(vx_point p, int page = 0) { d.doc->OnLButtonUp(View(page), info, p); }
  void Drag(vx_point from, vx_point to, int page = 0) {
    Press(from, page);
    Move(to, page);
    Release(to, page);
  }
  void DoubleClick(vx_point p, int page = 0) {
    Press(p, page);
    Release(p, page);
    d.doc->OnLButtonDblClk(View(page), info, p);
    Release(p, page);
  }
  void Type(const std::string& utf8) {
    vx_wstring w = vx_wstring::FromUTF8(utf8.c_str());
    for (int i = 0; i < w.GetLength(); i++) d.doc->OnChar((unsigned)w[i], 1, 0);
  }
  _RF_PointerInfo info;
  app_scope app;
  settings_applied applied;
  open_doc d;
};

// Rect, RD, CL, M and the appearance text: what a write would change.
inline std::string Snapshot(CFT_Annot* a) {
  std::string out;
  pdf_dictionary* dict = a->GetAnnotDict();
  for (const char* key : {"Rect", "RD", "CL"}) {
    out += key;
    pdf_array* arr = dict->GetArray(key);
    for (int i = 0; arr && i < arr->GetCount(); i++) out += " " + std::to_string(arr->GetNumber(i));
    out += ";";
  }
  out += "M " + std::string(dict->GetString("M").c_str()) + ";";
  out += "C " + std::string(a->GetContents().UTF8Encode().c_str()) + ";";
  pdf_dictionary* ap = dict->GetDict("AP");
  pdf_stream* n = ap ? ap->GetStream("N") : nullptr;
  if (n) {
    pdf_stream_acc acc;
    acc.LoadAllData(n, FALSE);
    out += std::string(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  }
  return out;
}

}  // namespace ftfix

#endif  // TESTS_READER_MODULES_FREETEXT_FT_HANDLER_FIXTURE_H
