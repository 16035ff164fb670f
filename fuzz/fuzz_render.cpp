// Fuzz entry point of the page renderer: the input is opened as a PDF file
// and its first pages are rendered at a small size, at once and in slices,
// with a smaller work budget, so the rasteriser, shadings, images, masks
// and Type 3 glyphs see damaged and hostile pages quickly.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_pause.h"

namespace {

class every_other : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override { return (++m_Count & 1) != 0; }
  int m_Count = 0;
};

void RenderPage(pdf_document* doc, int index, bool sliced) {
  pdf_dictionary* dict = doc->GetPage(index);
  if (!dict) return;
  pdf_page page;
  page.Load(doc, dict, TRUE);
  // About 100 pixels on the longer side, turned by the page's index.
  const float w = page.GetPageWidth(), h = page.GetPageHeight();
  if (!(w > 0 && h > 0)) return;
  const int rotate = index % 4;
  int width = 0, height = 0;
  if (!PDF_GetPageBitmapSize(&page, 7200 / (w > h ? w : h), rotate, &width, &height)) return;
  vx_dib bitmap;
  if (!bitmap.Create(width, height, VX_DIB_Argb)) return;
  pdf_page_render_params params;
  params.m_Width = width;
  params.m_Height = height;
  params.m_Rotate = rotate;
  params.m_WorkBudget = PDF_RENDER_WORK_BUDGET / 8;
  pdf_page_renderer renderer;
  every_other pause;
  int status = renderer.Start(&page, &bitmap, params, sliced ? &pause : nullptr);
  for (int step = 0; step < 100000 && status == PDF_RENDER_TOBECONTINUED; step++)
    status = renderer.Continue(&pause);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  pdf_parser parser;
  if (parser.StartParse(data, (unsigned)size) != PDFPARSE_ERROR_SUCCESS) return 0;
  pdf_document* doc = parser.GetDocument();
  if (!doc) return 0;
  const int pages = doc->GetPageCount();
  for (int i = 0; i < pages && i < 3; i++) RenderPage(doc, i, i == 1);
  return 0;
}
