#include "pdf/pdf_page_render.h"

#include <math.h>

#include <utility>

#include "pdf/pdf_annot.h"
#include "pdf/pdf_page.h"
#include "vx/vx_dib.h"

bool PDF_GetPageBitmapSize(const pdf_page* page, float dpi, int rotate, int* width, int* height) {
  *width = *height = 0;
  if (!page || !(dpi > 0)) return false;
  double w = (double)page->GetPageWidth() * dpi / 72.0;
  double h = (double)page->GetPageHeight() * dpi / 72.0;
  if (rotate % 2) std::swap(w, h);
  if (!(w >= 0.5 && h >= 0.5) || w > PDF_PAGE_BITMAP_MAX_SIDE || h > PDF_PAGE_BITMAP_MAX_SIDE)
    return false;
  // A part of a pixel counts as a whole one, as other readers size pages:
  // 793.7 × 446.46 points at 72 dpi are 794 × 447 pixels. The small margin
  // keeps a size that is whole up to rounding noise from growing a pixel.
  *width = (int)ceil(w - 0.001);
  *height = (int)ceil(h - 0.001);
  return true;
}

pdf_page_renderer::pdf_page_renderer() : m_Status(PDF_RENDER_READY) {}

// The progressive renderer, declared last, ends a layer being drawn while
// the device it restores still exists.
pdf_page_renderer::~pdf_page_renderer() {}

int pdf_page_renderer::Start(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                             vxi_pause* pause) {
  if (m_Status != PDF_RENDER_READY || !page || !bitmap || !bitmap->GetBuffer() ||
      params.m_Width <= 0 || params.m_Height <= 0 || page->GetPageWidth() <= 0 ||
      page->GetPageHeight() <= 0 || !m_Device.Attach(bitmap)) {
    m_Status = PDF_RENDER_FAILED;
    return m_Status;
  }
  if (params.m_bClear) bitmap->Clear(params.m_Background);
  m_Options = params.m_Options;
  vx_matrix matrix;
  // The bitmap is a window onto the shown page: the page's corner lies at
  // minus the part's corner.
  if (params.m_Scale > 0) {
    page->GetScaledDisplayMatrix(matrix, (float)-params.m_Left, (float)-params.m_Top,
                                 params.m_Scale, params.m_Rotate);
  } else {
    page->GetDisplayMatrix(matrix, -params.m_Left, -params.m_Top, params.m_Width, params.m_Height,
                           params.m_Rotate);
  }
  m_Context.Create(page);
  m_Context.SetWorkBudget(params.m_WorkBudget);
  m_Context.AppendObjectList(page, &matrix);
  if (params.m_bAnnotations) {
    // Annotations in a group that is off by default stay hidden too.
    if (!m_Options.m_pOCContext) m_Options.m_pOCContext = m_Context.GetDefaultOCContext(0);
    m_pAnnots.reset(new pdf_annot_list(page));
    m_pAnnots->DisplayAnnots(page, &m_Context, 0, &matrix, 1, &m_Options);
  }
  m_Renderer.Start(&m_Context, &m_Device, &m_Options, pause);
  m_Status = m_Renderer.GetStatus();
  return m_Status;
}

int pdf_page_renderer::Continue(vxi_pause* pause) {
  if (m_Status != PDF_RENDER_TOBECONTINUED) return m_Status;
  m_Renderer.Continue(pause);
  m_Status = m_Renderer.GetStatus();
  return m_Status;
}

int pdf_page_renderer::IsIncomplete() const {
  return m_Renderer.IsIncomplete() || m_Context.IsRenderIncomplete();
}

int PDF_RenderPage(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                   int* incomplete) {
  pdf_page_renderer renderer;
  int status = renderer.Start(page, bitmap, params);
  // A null pause finishes in Start; the loop only guards against a renderer
  // that asks to go on anyway.
  while (status == PDF_RENDER_TOBECONTINUED) status = renderer.Continue();
  if (incomplete) *incomplete = renderer.IsIncomplete();
  return status;
}
