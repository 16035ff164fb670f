// One call that draws a page, or a part of it, into a bitmap at a size and
// rotation: at once, or in slices through a pause. Tools, tests and views
// use it instead of wiring device, matrix, context and renderer each time.
//
// Thread contract: a renderer belongs to one thread at a time; two threads
// may each render a page of a different document at once.
#ifndef PDF_PAGE_RENDER_H
#define PDF_PAGE_RENDER_H

#include <stdint.h>

#include <functional>
#include <memory>

#include "pdf/pdf_limits.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"
#include "vx/vx_render_device.h"

class pdf_annot_list;
class pdf_page;
class vx_dib;

// The largest page bitmap side, in pixels, that the sizing helper accepts.
#define PDF_PAGE_BITMAP_MAX_SIDE 30000

// What to draw and how. New options go here with a default that keeps the
// behaviour of callers that do not set them.
struct pdf_page_render_params {
  // The whole page's size in device pixels as shown, that is after the turn
  // (a page turned a quarter is as wide as it was high).
  int m_Width = 0;
  int m_Height = 0;
  // Further quarter turns clockwise on top of the page's own rotation.
  int m_Rotate = 0;
  // Device pixels per point (dpi / 72) when set: the page is drawn at this
  // scale from its top-left corner instead of stretched to the whole size,
  // which PDF_GetPageBitmapSize rounds up to whole pixels.
  float m_Scale = 0;
  // Where the bitmap's top-left pixel lies on the shown page: the bitmap
  // shows the part of the page of its own size from there; 0, 0 with a
  // bitmap of the page's size draws the whole page.
  int m_Left = 0;
  int m_Top = 0;
  // Only rows m_ClipTop to m_ClipTop + m_ClipRows - 1 of the bitmap are
  // cleared and drawn, with the same pixels as a draw of every row; the
  // other rows are left alone. 0 rows: the whole bitmap.
  int m_ClipTop = 0;
  int m_ClipRows = 0;
  // The bitmap is first cleared to the background (0xAARRGGBB), unless
  // the caller draws over what it holds.
  bool m_bClear = true;
  uint32_t m_Background = 0xFFFFFFFF;
  // Colour mode, flags and optional-content context.
  pdf_render_options m_Options;
  // Also the appearances of the page's annotations and form widgets that
  // are not hidden, over the content, as viewers show the page.
  bool m_bAnnotations = false;
  // The work the render may spend before it stops, reported incomplete
  // (see PDF_RENDER_WORK_BUDGET).
  int64_t m_WorkBudget = PDF_RENDER_WORK_BUDGET;
};

// The size in pixels of a page shown at `dpi` and turned `rotate` further
// quarter turns, a fraction of a pixel rounded up; false (sizes 0) when the page is empty or a side
// would exceed PDF_PAGE_BITMAP_MAX_SIDE.
bool PDF_GetPageBitmapSize(const pdf_page* page, float dpi, int rotate, int* width, int* height);

// Draws one page into one bitmap. Start, then Continue while the status is
// PDF_RENDER_TOBECONTINUED; a null pause draws everything in Start. The
// page and bitmap must outlive the renderer (dropping a render halfway
// restores the device's state on the bitmap).
class pdf_page_renderer {
 public:
  pdf_page_renderer();
  ~pdf_page_renderer();

  pdf_page_renderer(const pdf_page_renderer&) = delete;
  pdf_page_renderer& operator=(const pdf_page_renderer&) = delete;

  // Returns the status: PDF_RENDER_DONE, PDF_RENDER_TOBECONTINUED, or
  // PDF_RENDER_FAILED for a null page or bitmap, a bitmap without pixels, a
  // page or part without size, or a second Start.
  int Start(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
            vxi_pause* pause = nullptr);
  int Continue(vxi_pause* pause = nullptr);
  int GetStatus() const { return m_Status; }
  // Non-zero when the render finished with something left undrawn.
  int IsIncomplete() const;
  // What it left out, PDF_LEFT_OUT_ bits (pdf_render_context.h).
  int GetLeftOut() const;
  // Percentage of the page's objects passed.
  int EstimateProgress() const { return m_Renderer.EstimateProgress(); }
  // The part of the work budget the render has spent.
  int64_t GetWorkSpent() const { return m_Context.GetWorkSpent(); }
  // Non-zero when the rows m_ClipTop and m_ClipRows give cut an offscreen
  // bitmap, a shading or a tiling pattern at their top or bottom: its
  // pixels may round apart from a draw of the whole bitmap.
  int IsClipCutBuffer() const { return m_Context.m_bClipCutBuffer; }
  // The rows the bitmaps cut so span uncut: the highest top and the lowest
  // bottom (past the row after the last), which may lie outside the page;
  // meaningful when IsClipCutBuffer().
  int GetClipCutTop() const { return m_Context.m_ClipCutTop; }
  int GetClipCutBottom() const { return m_Context.m_ClipCutBottom; }

 private:
  int m_Status;
  pdf_render_options m_Options;
  vx_device m_Device;
  // Owns the appearances the context draws: it outlives the context.
  std::unique_ptr<pdf_annot_list> m_pAnnots;
  pdf_render_context m_Context;
  pdf_progressive_renderer m_Renderer;
};

// Draws the page at once: PDF_RENDER_DONE or PDF_RENDER_FAILED; `incomplete`
// (may be null) is set when something was left undrawn, `left_out` (may be
// null) to what was, PDF_LEFT_OUT_ bits.
int PDF_RenderPage(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                   int* incomplete = nullptr, int* left_out = nullptr);

// Takes each band of a page drawn in bands: the first row and the number
// of rows just drawn into the bitmap. False stops the draw.
using pdf_band_sink = std::function<bool(int top, int rows)>;
// Called before rows are drawn, with the same arguments: the caller may
// give the rows their memory only then. False stops the draw.
using pdf_band_prepare = std::function<bool(int top, int rows)>;

// Draws the page into `bitmap` a band of `band_rows` rows at a time, each
// band drawn on its own with only its rows touched, and hands each band to
// `sink` before the next: a caller that passes the rows on and lets their
// memory go holds a band of pixels (more only for the taller draws
// below). The pixels are those
// of PDF_RenderPage with the same parameters (m_ClipRows is set here): a
// band that had to cut an offscreen bitmap (a blend, a group, a soft mask
// crossing its top or bottom), a shading or a tiling pattern is drawn
// again over taller rows that hold every such one whole; the rows below
// the band drawn so are handed over with it, and the next band starts
// after them. `prepare` gets the rows of every draw, the taller ones too,
// of which rows above the band were handed over before. `prepare` may be
// null. PDF_RENDER_DONE, or PDF_RENDER_FAILED as PDF_RenderPage or when a
// callback stops; `incomplete` and `left_out` as PDF_RenderPage.
int PDF_RenderPageInBands(pdf_page* page, vx_dib* bitmap, const pdf_page_render_params& params,
                          int band_rows, const pdf_band_sink& sink,
                          const pdf_band_prepare& prepare = nullptr, int* incomplete = nullptr,
                          int* left_out = nullptr);

#endif  // PDF_PAGE_RENDER_H
