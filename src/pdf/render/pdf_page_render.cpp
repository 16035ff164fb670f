#include "pdf/pdf_page_render.h"

#include <limits.h>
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
      page->GetPageHeight() <= 0 || params.m_ClipTop < 0 || params.m_ClipRows < 0 ||
      params.m_ClipRows > bitmap->GetHeight() - params.m_ClipTop || !m_Device.Attach(bitmap)) {
    m_Status = PDF_RENDER_FAILED;
    return m_Status;
  }
  if (params.m_ClipRows > 0) {
    // The same page matrix as a whole draw, only clipped: coordinates are
    // computed as they are for the whole page, so the pixels are too.
    const vx_rect rows(0, params.m_ClipTop, bitmap->GetWidth(),
                       params.m_ClipTop + params.m_ClipRows);
    m_Device.SetClip_Rect(&rows);
    vx_dib band;
    if (params.m_bClear &&
        band.Create(bitmap->GetWidth(), params.m_ClipRows, bitmap->GetFormat(),
                    bitmap->GetBuffer() + (size_t)params.m_ClipTop * bitmap->GetPitch(),
                    bitmap->GetPitch()))
      band.Clear(params.m_Background);
  } else if (params.m_bClear) {
    bitmap->Clear(params.m_Background);
  }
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
  if (params.m_ClipRows > 0) {
    m_Context.m_pBandDevice = &m_Device;
    m_Context.m_BandTop = params.m_ClipTop;
    // The bitmap's last row cuts nothing a draw of every row does not.
    m_Context.m_BandBottom = params.m_ClipTop + params.m_ClipRows < bitmap->GetHeight()
                                 ? params.m_ClipTop + params.m_ClipRows
                                 : INT_MAX;
  }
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

int pdf_page_renderer::GetLeftOut() const {
  return m_Renderer.GetLeftOut() | m_Context.GetRenderLeftOut();
}

int PDF_RenderPage(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                   int* incomplete, int* left_out) {
  pdf_page_renderer renderer;
  int status = renderer.Start(page, bitmap, params);
  // A null pause finishes in Start; the loop only guards against a renderer
  // that asks to go on anyway.
  while (status == PDF_RENDER_TOBECONTINUED) status = renderer.Continue();
  if (incomplete) *incomplete = renderer.IsIncomplete();
  if (left_out) *left_out = renderer.GetLeftOut();
  return status;
}

namespace {
// One draw of the rows in `band`: its status, whether something was left
// out, and whether (and which rows) it cut offscreen bitmaps.
struct band_draw {
  int status = PDF_RENDER_FAILED;
  int left_out = 0;
  int what = 0;  // PDF_LEFT_OUT_ bits
  int cut = 0;
  int cut_top = 0, cut_bottom = 0;
};

band_draw DrawBand(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& band) {
  band_draw draw;
  pdf_page_renderer renderer;
  draw.status = renderer.Start(page, bitmap, band);
  while (draw.status == PDF_RENDER_TOBECONTINUED) draw.status = renderer.Continue();
  draw.left_out = renderer.IsIncomplete();
  draw.what = renderer.GetLeftOut();
  draw.cut = renderer.IsClipCutBuffer();
  draw.cut_top = renderer.GetClipCutTop();
  draw.cut_bottom = renderer.GetClipCutBottom();
  return draw;
}
}  // namespace

int PDF_RenderPageInBands(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                          int band_rows, const pdf_band_sink& sink, const pdf_band_prepare& prepare,
                          int* incomplete, int* left_out) {
  if (incomplete) *incomplete = 0;
  if (left_out) *left_out = 0;
  if (!bitmap || band_rows <= 0 || !sink) return PDF_RENDER_FAILED;
  const int height = bitmap->GetHeight();
  int top = 0;
  while (top < height) {
    // Bands start at multiples of band_rows; after a taller draw the next
    // band runs to the next multiple.
    int bottom = (top / band_rows + 1) * band_rows;
    if (bottom > height) bottom = height;
    pdf_page_render_params band = params;
    band.m_ClipTop = top;
    band.m_ClipRows = bottom - top;
    if (prepare && !prepare(band.m_ClipTop, band.m_ClipRows)) return PDF_RENDER_FAILED;
    band_draw draw = DrawBand(page, bitmap, band);
    // A cut bitmap ends at the band's edge instead of at its own. The rows
    // are drawn again spanning every cut bitmap whole: each then lies where
    // it does in a draw of every row, and so do its pixels. The taller
    // draw may cut another bitmap in turn, which widens it again, at most
    // to the whole bitmap. Rows above the band come out as they did before
    // and are not handed over again; those below are, and the next band
    // starts after them.
    int from = top, to = bottom;
    while (draw.status == PDF_RENDER_DONE && draw.cut) {
      const int new_from = draw.cut_top < from ? (draw.cut_top > 0 ? draw.cut_top : 0) : from;
      const int new_to =
          draw.cut_bottom > to ? (draw.cut_bottom < height ? draw.cut_bottom : height) : to;
      if (new_from == from && new_to == to) break;
      from = new_from;
      to = new_to;
      band.m_ClipTop = from;
      band.m_ClipRows = to - from;
      if (prepare && !prepare(band.m_ClipTop, band.m_ClipRows)) return PDF_RENDER_FAILED;
      draw = DrawBand(page, bitmap, band);
    }
    if (draw.status != PDF_RENDER_DONE) return PDF_RENDER_FAILED;
    if (incomplete && draw.left_out) *incomplete = 1;
    if (left_out) *left_out |= draw.what;
    if (!sink(top, to - top)) return PDF_RENDER_FAILED;
    top = to;
  }
  return PDF_RENDER_DONE;
}
