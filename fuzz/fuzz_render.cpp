// Fuzz entry point of the page renderer: the input is opened as a PDF file
// and its first pages are rendered at a small size, at once and in slices,
// with a smaller work budget, so the rasteriser, shadings, images, masks
// and Type 3 glyphs see damaged and hostile pages quickly.
#include <stddef.h>
#include <stdint.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_render_context.h"
#include "vx/vx_dib.h"
#include "vx/vx_limits.h"
#include "vx/vx_pause.h"
#include "vx/vx_render_device.h"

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
  // About 100 pixels on the longer side.
  const float w = page.GetPageWidth(), h = page.GetPageHeight();
  if (!(w > 0 && h > 0)) return;
  const float scale = 100 / (w > h ? w : h);
  const int width = (int)(w * scale) + 1, height = (int)(h * scale) + 1;
  vx_dib bitmap;
  if (!bitmap.Create(width, height, VX_DIB_Argb)) return;
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix matrix;
  page.GetDisplayMatrix(matrix, 0, 0, width, height, index % 4);
  pdf_render_context context;
  context.Create(&page);
  context.AppendObjectList(&page, &matrix);
  context.SetWorkBudget(PDF_RENDER_WORK_BUDGET / 8);
  pdf_render_options options;
  if (!sliced) {
    context.Render(&device, &options, nullptr);
    return;
  }
  every_other pause;
  pdf_progressive_renderer renderer;
  renderer.Start(&context, &device, &options, &pause);
  for (int step = 0; step < 100000 && renderer.GetStatus() == PDF_RENDER_TOBECONTINUED; step++)
    renderer.Continue(&pause);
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
