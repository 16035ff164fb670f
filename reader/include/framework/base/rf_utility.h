// Static helpers of the reader framework that stand on their own.
#ifndef RF_UTILITY_H
#define RF_UTILITY_H

#include <string>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class CRF_Utility {
 public:
  // Each byte as two upper-case hex digits.
  static vx_string StringToHex(const vx_string& bytes);
  // Distance from `p` to the infinite line through `a` and `b`; to `a`
  // itself when the two points coincide.
  static float PointToLine(const vx_gpoint& p, const vx_gpoint& a, const vx_gpoint& b);
  // The page's "Rotate" as stored (inherited through the page tree, not
  // normalised); 0 without one or without an engine page. The page is the
  // document model's CRF_Page, which stands above this area: anything with
  // its GetPDFPage.
  template <typename Page>
  static int GetPageRotate(Page* page) {
    VX_ASSERT(page != nullptr);
    pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
    if (!pdfPage) return 0;
    pdf_object* rotate = pdfPage->GetPageAttr("Rotate");
    return rotate ? rotate->GetInteger() : 0;
  }
};

// Appends to `pieces` the parts of `text` between characters of
// `delimiters`, in order, empty parts included: "a,,b," gives "a", "", "b",
// "". An empty text gives one empty part; no delimiters, the whole text.
void QMT_SplitStdString(const std::string& text, const std::string& delimiters,
                        std::vector<std::string>& pieces);

#endif  // RF_UTILITY_H
