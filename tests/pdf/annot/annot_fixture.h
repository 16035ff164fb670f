// One-page documents with annotations, the page loaded, for the annotation
// tests: objects 1 catalog, 2 pages, 3 the page (100 × 100 points), then
// the bodies given from 4.
#ifndef TESTS_PDF_ANNOT_ANNOT_FIXTURE_H
#define TESTS_PDF_ANNOT_ANNOT_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace annotfix {

inline std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data +
         "\nendstream";
}

// A form that fills its 10 × 10 box in red.
inline std::string RedForm() { return Stream("1 0 0 rg 0 0 10 10 re f", "/BBox [0 0 10 10]"); }

inline std::string OnePageDoc(const std::string& annots, const std::vector<std::string>& bodies,
                              const std::string& catalog_extra = "") {
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [" + annots + "] >>"};
  for (const std::string& b : bodies) all.push_back(b);
  return pdfopen::BuildPdf(all).data;
}

struct annot_page {
  annot_page(const std::string& annots, const std::vector<std::string>& bodies,
             const std::string& catalog_extra = "")
      : file(OnePageDoc(annots, bodies, catalog_extra)) {
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    list.reset(new pdf_annot_list(&page));
  }
  pdf_document* doc() { return file.doc(); }
  pdf_array* annots() { return page.m_pFormDict->GetArray("Annots"); }
  // The object numbers of Annots (0 for a direct element).
  std::vector<int> AnnotsNums() {
    std::vector<int> out;
    pdf_array* a = annots();
    for (int i = 0; a && i < a->GetCount(); i++) {
      pdf_object* e = a->GetElement(i);
      out.push_back(e && e->GetType() == PDFOBJ_REFERENCE
                        ? (int)static_cast<pdf_reference*>(e)->GetRefObjNum()
                        : 0);
    }
    return out;
  }
  std::vector<int> ListNums() {
    std::vector<int> out;
    for (int i = 0; i < list->Count(); i++)
      out.push_back((int)list->GetAt(i)->GetAnnotDict()->GetObjNum());
    return out;
  }
  pdfopen::context_scope ctx;
  pdfopen::opened file;
  pdf_page page;
  std::unique_ptr<pdf_annot_list> list;
};

// A white 100 × 100 canvas at 72 dpi with the page's display matrix.
struct canvas {
  canvas() {
    bitmap.Create(100, 100, VX_DIB_Rgb32);
    bitmap.Clear(0xFFFFFFFF);
    device.Attach(&bitmap);
    matrix.Set(1, 0, 0, -1, 0, 100);
  }
  // The pixel at PDF point (x, y), without alpha.
  uint32_t At(int x, int y) const { return bitmap.GetPixel(x, 99 - y) & 0xFFFFFF; }
  vx_dib bitmap;
  vx_device device;
  vx_matrix matrix;
};

}  // namespace annotfix

#endif  // TESTS_PDF_ANNOT_ANNOT_FIXTURE_H
