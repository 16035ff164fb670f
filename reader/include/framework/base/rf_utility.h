// Static helpers of the reader framework that stand on their own.
#ifndef RF_UTILITY_H
#define RF_UTILITY_H

#include <string>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "vx/vx_blend.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class vx_dib;
class vx_render_device;

// One class for every header and source: two definitions of it would break
// the one-definition rule where both are linked.
class CRF_Utility {
 public:
  // Each byte as two upper-case hex digits.
  static vx_string StringToHex(const vx_string& bytes);
  // Distance from `p` to the infinite line through `a` and `b`; to `a`
  // itself when the two points coincide.
  static float PointToLine(const vx_gpoint& p, const vx_gpoint& a, const vx_gpoint& b);
  // Maps `sr` on the source page onto the place of `dr` on the destination
  // page, turned by the difference of the pages' rotations (a quarter-turn
  // multiple; any other difference gives the identity).
  static vx_matrix GetTransformMatrix(pdf_page* source, pdf_page* destination, const pdf_rect& sr,
                                      const pdf_rect& dr);

  // Tiled pictures (defined with the drawing helpers, rf_draw.cpp).
  // A new bitmap of the size covered by copies of the tile from the
  // top-left corner; null for a size or tile that is empty.
  static vx_dib* CreateTiledDIB(int width, int height, vx_dib* tile);
  // Covers the rectangle with copies of the tile; nothing for an empty tile.
  static void RenderTiledDIB(vx_render_device* device, int x, int y, int width, int height,
                             VX_BlendMode blend, vx_dib* tile);
  // The tile stretched by the matrix's unit lengths times 0.75; null for
  // an empty tile.
  static vx_dib* StretchTiledDIBByMatrix(vx_dib* tile, const vx_matrix& matrix);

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
