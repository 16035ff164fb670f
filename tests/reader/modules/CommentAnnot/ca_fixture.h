// Documents of a reader with the comment module installed: text pages
// written to files, their views, the module's tools and handlers, and the
// normal appearance text of an annotation.
#ifndef TESTS_READER_MODULES_COMMENTANNOT_CA_FIXTURE_H
#define TESTS_READER_MODULES_COMMENTANNOT_CA_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "CommentAnnot/CA_Annot.h"
#include "CommentAnnot/CA_AnnotHandler.h"
#include "CommentAnnot/CA_ToolHandler.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace cafix {

// Before a reader is made: its module table then holds the module.
struct module_installed {
  module_installed() { CA_InstallModule(); }
};

class app_scope {
 public:
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
  CRF_App* app;
};

// `pages` 100 × 100 pages, each with the lines given at x 10 from y 60
// down by 30, 20 pt Helvetica; `extra` annotation bodies of page 0
// (objects from 5 + 2 × pages on, referred to in its Annots).
inline std::string WriteTextDoc(const std::string& name, int pages,
                                const std::vector<std::string>& lines = {"Hello", "World"},
                                const std::vector<std::string>& extra = {}) {
  auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(4 + 2 * i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string content = "BT /F1 20 Tf 10 60 Td";
  for (size_t i = 0; i < lines.size(); i++)
    content += (i ? " 0 -30 Td (" : " (") + lines[i] + ") Tj";
  content += " ET";
  int first_extra = 4 + 2 * pages;
  std::string annots;
  for (size_t i = 0; i < extra.size(); i++) annots += std::to_string(first_extra + i) + " 0 R ";
  for (int i = 0; i < pages; i++) {
    bodies.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * i) + " 0 R" +
        (i == 0 && !annots.empty() ? " /Annots [" + annots + "]" : "") + " >>");
    bodies.push_back(stream(content));
  }
  for (const std::string& e : extra) bodies.push_back(e);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

// An open document of such a file with every handler of the reader's
// modules, initialised, and a 100-pixel view per page.
struct markup_doc : module_installed {
  explicit markup_doc(const std::string& path)
      : d(path, [](CRF_Document* doc) {
          CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
        }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
    for (int i = 0; i < d.doc->GetPageCount(); i++) {
      d.view->Page(i);
      d.doc->GetPage(i)->LoadAnnots();
    }
  }
  CRF_Document* doc() { return d.doc; }
  CRF_PageView* view(int page) { return d.view->Page(page); }
  CRF_Page* page(int index) { return d.doc->GetPage(index); }
  CCA_ToolHandler* Use(const char* tool) {
    IRF_ToolHandler* handler = d.doc->GetToolHandlerByName(tool);
    d.doc->SetCurrentToolHandler(handler);
    return dynamic_cast<CCA_ToolHandler*>(handler);
  }
  // Press at `from` on page `p1`, moves, release at `to` on page `p2`,
  // through the document's dispatch.
  void Drag(int p1, vx_point from, int p2, vx_point to) {
    _RF_PointerInfo info;
    d.doc->OnLButtonDown(view(p1), info, from);
    d.doc->OnMouseMove(view(p1), info, vx_point(from.x + 1, from.y));
    for (int p = p1 + (p2 > p1 ? 1 : -1); p2 != p1 && p != p2; p += p2 > p1 ? 1 : -1)
      d.doc->OnMouseMove(view(p), info, vx_point(50, 45));
    d.doc->OnMouseMove(view(p2), info, to);
    d.doc->OnLButtonUp(view(p2), info, to);
  }
  // The markup annotations of a page, in page order.
  std::vector<CCA_Annot*> Markups(int index) {
    std::vector<CCA_Annot*> out;
    CRF_Page* p = page(index);
    for (int i = 0; p && i < p->CountAnnots(); i++)
      if (CCA_Annot* a = dynamic_cast<CCA_Annot*>(p->GetAnnotAt(i))) out.push_back(a);
    return out;
  }
  docfix::open_doc d;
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

inline pdf_array* Numbers(const std::vector<float>& values) {
  pdf_array* a = new pdf_array;
  for (float v : values) a->AddNumber(v);
  return a;
}

// The quadrilateral of an upright box in the order the tools write.
inline std::vector<float> Quad(float left, float bottom, float right, float top) {
  return {left, top, right, top, left, bottom, right, bottom};
}

}  // namespace cafix

#endif  // TESTS_READER_MODULES_COMMENTANNOT_CA_FIXTURE_H
