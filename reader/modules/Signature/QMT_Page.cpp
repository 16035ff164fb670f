/*
 * Works out how a page is displayed from its dictionary, and how large a signature's appearance
 * becomes. The page matrix is built from the boxes and the rotation, which are looked up through
 * the page's ancestors; its inverse takes displayed rectangles back to default user space. The
 * page height comes from a loaded page and the size estimate from a temporary preview, so neither
 * uses that matrix.
 */
#include "Signature/QMT_Page.h"

#include <cmath>
#include <memory>

#include "Signature/rf_signaturepreview.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"

namespace {

// Ends the walk when Parent links form a loop of several dictionaries, which the self-reference
// test does not catch.
const int kMaxPageAttrDepth = 1000;

// A box array as a normalised rectangle; false for anything else.
bool BoxOf(pdf_object* object, pdf_rect& box) {
  pdf_array* array = object ? object->GetArray() : nullptr;
  if (!array || array->GetCount() < 4) return false;
  // The array runs left, bottom, right, top, while the constructor takes left, right, bottom, top,
  // hence the order 0, 2, 1, 3.
  box =
      pdf_rect(array->GetNumber(0), array->GetNumber(2), array->GetNumber(1), array->GetNumber(3));
  box.Normalize();
  return true;
}

int QuarterTurns(pdf_dictionary* page) {
  pdf_object* rotate = QMT_GetPageAttr(page, "Rotate");
  if (!rotate) return 0;
  double r = rotate->GetNumber();
  // Whole turns drop out: 450 gives 5 - 4 = 1. A negative angle is lifted by 4: -90 gives -1, then
  // 3.
  int q = static_cast<int>(std::trunc(r / 90)) - 4 * static_cast<int>(std::trunc(r / 360));
  if (q < 0) q += 4;
  return q;
}

}  // namespace

pdf_object* QMT_GetPageAttr(pdf_dictionary* page, const vx_stringc& key) {
  pdf_dictionary* dict = page;
  for (int depth = 0; dict && depth < kMaxPageAttrDepth; depth++) {
    if (pdf_object* value = dict->GetElementValue(key)) return value;
    pdf_dictionary* parent = dict->GetDict("Parent");
    if (parent == dict) break;
    dict = parent;
  }
  return nullptr;
}

vx_matrix QMT_GetPageMatrix(pdf_document* doc, pdf_dictionary* page) {
  if (!doc || !page) return vx_matrix();
  const int q = QuarterTurns(page);
  pdf_rect media, crop;
  const bool hasMedia = BoxOf(QMT_GetPageAttr(page, "MediaBox"), media);
  const bool hasCrop = BoxOf(QMT_GetPageAttr(page, "CropBox"), crop);
  pdf_rect box(0, 612, 0, 792);
  if (hasMedia || hasCrop) {
    box = hasCrop ? crop : media;
    if (hasMedia) box.Intersect(media);
  }
  const float l = box.left, r = box.right, b = box.bottom, t = box.top;
  switch (q) {
    case 1:
      // With a box of 612 by 792 at the origin, (0, 0) goes to (0, 612) and (612, 792) to (792,
      // 0).
      return vx_matrix(0, -1, 1, 0, -b, r);
    case 2:
      return vx_matrix(-1, 0, 0, -1, r, t);
    case 3:
      return vx_matrix(0, 1, -1, 0, t, -l);
    default:
      return vx_matrix(1, 0, 0, 1, -l, -b);
  }
}

float QMT_GetPageHeight(pdf_document* doc, pdf_dictionary* page) {
  pdf_page engine;
  engine.Load(doc, page, FALSE);
  return engine.GetPageHeight();
}

pdf_rect QMT_doc_rect_page_to_default(const vx_matrix& m, const pdf_rect& r) {
  vx_matrix inverse;
  inverse.SetInverse(m);
  pdf_rect out = r;
  out.Transform(inverse);
  return out;
}

pdf_rect QMT_EstimateSignatureRect(CRF_Document* doc, RF_SignatureStyle& style,
                                   const pdf_rect& rect, bool visible) {
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!visible || !pdfDoc) return pdf_rect();
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  int mode = reader ? reader->m_nSignatureAppearanceMode : 0;
  std::unique_ptr<CRF_SignaturePreview> preview(new CRF_SignaturePreview(nullptr, 1, pdfDoc));
  // An empty placement makes no window rectangle; the estimate needs none.
  preview->Create(mode, style.wsFontName, pdf_rect());
  preview->SetSignatureStyle(&style, 1);
  return preview->EstimateSignatureRect(pdf_rect(0, rect.Width(), 0, rect.Height()));
}
