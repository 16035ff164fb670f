// Documents of a reader with the path and ink modules installed: 300 × 300
// pages shown at a chosen number of pixels a point, the modules' tools and
// handlers, appearance text, renderings by us and by the outside tools.
#ifndef TESTS_READER_MODULES_PATHANNOT_PA_FIXTURE_H
#define TESTS_READER_MODULES_PATHANNOT_PA_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "InkAnnot/IA_Annot.h"
#include "InkAnnot/IA_AnnotHandler.h"
#include "PathAnnot/PA_Annot.h"
#include "PathAnnot/PA_Module.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace pafix {

// WriteDoc spells the same size out in its MediaBox text, so the two have to change together.
const int kPage = 300;

// A base of annot_doc and not a member, because bases are constructed first: the modules are in
// place before the reader and document in d are built and ask for handlers.
struct modules_installed {
  modules_installed() {
    PA_InstallModule();
    IA_InstallModule();
  }
};

// `annots` are annotation bodies of page 0 (objects 5 on).
inline std::string WriteDoc(const std::string& name, const std::vector<std::string>& annots = {},
                            int pages = 1) {
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + i) + " 0 R ";
  // Objects are numbered in the order of bodies: 1 the catalog, 2 the page tree, then the pages,
  // then the annotations. One page and two annotations give page 3 and annotations 4 and 5. A body
  // inserted between them would shift the references.
  int first = 3 + pages;
  std::string refs;
  for (size_t i = 0; i < annots.size(); i++) refs += std::to_string(first + i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>"};
  // The first page alone gets an Annots array, and it gets none when the list is empty.
  for (int i = 0; i < pages; i++)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >>" +
                     std::string(i == 0 && !refs.empty() ? " /Annots [" + refs + "]" : "") + " >>");
  for (const std::string& a : annots) bodies.push_back(a);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

// A view whose foreground layer is a plain widget of the page's size and
// whose current page is the first.
class ink_view : public docfix::test_view {
 public:
  ink_view(CRF_Reader* reader, CRF_Document* doc) : test_view(reader, doc) {
    foreground.resize(kPage, kPage);
  }
  QWidget* GetForegroundViewWnd() override { return &foreground; }
  void ShowForegroundView(int show) override { shown = show; }
  void InvalidateForegroundView(const vx_rect* rect) override { flushes++; }
  CRF_PageView* GetCurrentPageView() const override { return current; }
  float GetZoom() const override { return zoom; }
  QWidget foreground;
  // Stays -1 until ShowForegroundView is called, which tells "never called" from "hidden".
  int shown = -1;
  int flushes = 0;
  // Merely what GetZoom reports; the scale given to annot_doc doesn't change it.
  float zoom = 1;
};

// An open document whose handlers come from the reader's modules,
// initialised, each page shown at `scale` pixels a point.
struct annot_doc : modules_installed {
  // The qualified call runs CRF_Reader's own InstallMessageHandlers even if the test reader
  // overrides it. With handlers false an empty function is passed instead. If the document doesn't
  // open, the constructor stops early and iv stays null.
  explicit annot_doc(const std::string& path, int scale = 1, bool handlers = true)
      : d(path, handlers ? std::function<void(CRF_Document*)>([](CRF_Document* doc) {
            CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
          })
                         : std::function<void(CRF_Document*)>()) {
    if (!d.doc) return;
    // The old view is destroyed before the new one is built, so two views never serve the document
    // at once. d.view owns the new view; iv is a plain pointer to it.
    d.view.reset();
    iv = new ink_view(&d.reader, d.doc);
    d.view.reset(iv);
    d.doc->SetInitialized(1);
    for (int i = 0; i < d.doc->GetPageCount(); i++) {
      SetScale(i, scale);
      d.doc->GetPage(i)->LoadAnnots();
    }
    iv->current = view(0);
  }
  void SetScale(int page, int scale) {
    CRF_PageView* v = d.view->GetPageView(page);
    // A page point (x, y) is shown at (x * scale, (300 - y) * scale): at scale 10, (150, 100) is
    // pixel (1500, 2000).
    if (v) v->SetPageViewRect(vx_rect(0, 0, kPage * scale, kPage * scale));
  }
  CRF_Document* doc() { return d.doc; }
  CRF_PageView* view(int page) { return d.view->GetPageView(page); }
  CRF_Page* page(int index) { return d.doc->GetPage(index); }
  IRF_ToolHandler* Use(const char* tool) {
    // An unknown name gives null, which is then set as the current tool, so tests check the result
    // before drawing.
    IRF_ToolHandler* handler = d.doc->GetToolHandlerByName(tool);
    d.doc->SetCurrentToolHandler(handler);
    return handler;
  }
  // Press, moves along the way, release, through the document's dispatch.
  void Drag(vx_point from, vx_point to, int page = 0, _RF_PointerInfo info = _RF_PointerInfo()) {
    d.doc->OnLButtonDown(view(page), info, from);
    // Multiplies before dividing so that short drags keep their steps in whole pixels: a drag of 2
    // gives offsets 0, 1, 1 and 2. The last move is exactly at the release point.
    for (int i = 1; i <= 4; i++)
      d.doc->OnMouseMove(
          view(page), info,
          vx_point(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
    d.doc->OnLButtonUp(view(page), info, to);
  }
  void Click(vx_point at, int page = 0) {
    _RF_PointerInfo info;
    d.doc->OnLButtonDown(view(page), info, at);
    d.doc->OnLButtonUp(view(page), info, at);
  }
  // Keeps the page's order and skips other types. The pointers aren't owned by the caller and
  // mustn't be used after the annot_doc is gone.
  template <class T>
  std::vector<T*> Annots(int index = 0) {
    std::vector<T*> out;
    CRF_Page* p = page(index);
    for (int i = 0; p && i < p->CountAnnots(); i++)
      if (T* a = dynamic_cast<T*>(p->GetAnnotAt(i))) out.push_back(a);
    return out;
  }
  docfix::open_doc d;
  ink_view* iv = nullptr;
};

inline std::string StreamText(pdf_stream* stream) {
  if (!stream) return "";
  pdf_stream_acc acc;
  acc.LoadAllData(stream, FALSE);
  return std::string(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
}

inline pdf_stream* NormalAP(CRF_Annot* annot) {
  pdf_dictionary* ap = annot->GetAnnotDict()->GetDict("AP");
  return ap ? ap->GetStream("N") : nullptr;
}

inline std::string APText(CRF_Annot* annot) { return StreamText(NormalAP(annot)); }

// Reads any number array, such as L or C. A missing key gives an empty vector, which ExpectNear
// reports as a size mismatch.
inline std::vector<float> RectOf(pdf_dictionary* dict, const char* key = "Rect") {
  pdf_array* a = dict->GetArray(key);
  std::vector<float> out;
  for (int i = 0; a && i < a->GetCount(); i++) out.push_back(a->GetNumber(i));
  return out;
}

inline void ExpectNear(const std::vector<float>& want, const std::vector<float>& got,
                       float eps = 0.001f) {
  // Protects the indexing below. A failed ASSERT returns from this helper alone, so the calling
  // test carries on.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(want[i], got[i], eps) << "at " << i;
}

// Picks "Delete" from the context menu when it shows.
inline void PickDeleteSoon(bool* seen) {
  // Call this before the press that opens the menu, because the menu holds up the caller while it
  // is open and the timer fires meanwhile. `seen` must outlive the timer; it stays false if no
  // menu is up when the timer fires.
  QTimer::singleShot(100, [seen] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    *seen = true;
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("Delete")) menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

class annot_log : public IRF_AnnotEventHandler {
 public:
  void OnAnnotWillDelete(CRF_PageView*, CRF_Annot* a, int) override {
    log.push_back("will-delete");
  }
  // Gets a type name instead of the annotation, since that is already gone. Handlers are
  // registered by pointer, so a test unregisters its log before the log goes out of scope.
  void OnAnnotDidDelete(CRF_PageView*, const char* name, int) override {
    log.push_back(std::string("did-delete:") + name);
  }
  void OnAnnotWillModify(CRF_PageView*, CRF_Annot*, int) override { log.push_back("will-modify"); }
  void OnAnnotDidModify(CRF_PageView*, CRF_Annot*, int) override { log.push_back("did-modify"); }
  std::vector<std::string> log;
};

}  // namespace pafix

#endif  // TESTS_READER_MODULES_PATHANNOT_PA_FIXTURE_H
