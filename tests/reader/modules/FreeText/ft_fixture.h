// Free-text documents for the tests: US Letter pages whose annotations are
// given as dictionary texts, opened in a reader whose FreeText handler makes
// CFT_Annot objects, with a view of one pixel per point.
#ifndef TESTS_READER_MODULES_FREETEXT_FT_FIXTURE_H
#define TESTS_READER_MODULES_FREETEXT_FT_FIXTURE_H

#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "FreeText/FT_Annot.h"
#include "FreeText/FT_Edit.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_page.h"

namespace ftfix {

using namespace docfix;

class ft_handler : public IRF_AnnotHandler {
 public:
  vx_string GetType() const override { return "FreeText"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override {
    return pdfAnnot ? new CFT_Annot(static_cast<pdf_annot*>(pdfAnnot), page) : nullptr;
  }
};

struct app_scope {
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
};

// One page per entry of `pages`: its annotation bodies (objects numbered
// after the pages, in order) and extra page entries ("/Rotate 90").
struct page_desc {
  std::vector<std::string> annots;
  std::string extra;
  std::string media = "0 0 612 792";
};

inline std::string WriteFT(const std::string& name, const std::vector<page_desc>& pages,
                           const std::vector<std::string>& extra_bodies = {}) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  int next = 3 + (int)pages.size();
  std::string kids;
  std::vector<std::string> annot_bodies;
  for (size_t i = 0; i < pages.size(); i++) {
    kids += std::to_string(3 + i) + " 0 R ";
    std::string refs;
    for (const std::string& a : pages[i].annots) {
      refs += std::to_string(next++) + " 0 R ";
      annot_bodies.push_back(a);
    }
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].media + "] /Annots [" +
                     refs + "] " + pages[i].extra + " >>");
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>";
  for (const std::string& a : annot_bodies) bodies.push_back(a);
  for (const std::string& b : extra_bodies) bodies.push_back(b);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

struct ft_doc {
  explicit ft_doc(const std::string& path)
      : d(path, [](CRF_Document* doc) { doc->RegisterAnnotHandler(new ft_handler); }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
  }
  CRF_Page* Page(int i = 0) {
    CRF_Page* page = d.doc->GetPage(i);
    page->LoadAnnots();
    return page;
  }
  CFT_Annot* Annot(int i, int page = 0) {
    return dynamic_cast<CFT_Annot*>(Page(page)->GetAnnotAt(i));
  }
  // A page view of one pixel per point (the page's width and height in the
  // view's orientation).
  CRF_PageView* View(int page = 0) {
    CRF_PageView* view = d.view->GetPageView(page);
    pdf_rect box = d.doc->GetPage(page)->GetPDFPage()->GetPageBBox();
    int w = (int)box.Width(), h = (int)box.Height();
    if (d.view->rotation % 2) std::swap(w, h);
    view->SetPageViewRect(vx_rect(0, 0, w, h));
    return view;
  }
  app_scope app;
  open_doc d;
};

inline std::string FreeText(const std::string& entries) {
  return "<< /Type /Annot /Subtype /FreeText " + entries + " >>";
}

}  // namespace ftfix

#endif  // TESTS_READER_MODULES_FREETEXT_FT_FIXTURE_H
