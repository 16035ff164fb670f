// The viewer's progressive render: one job per visible page, each drawing
// the page's visible part straight into the render bitmap through a
// bitmap that shares its pixels.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "framework/viewer/rf_pdfviewer.h"
#include "vx/vx_dib.h"

namespace {

// Renders the visible pages in resumable steps. ContinueRendering is the driver: a changed view
// makes BeginRender reuse or rebuild the canvas, while a dirty area alone goes through
// BeginDirtyRender. Both queue jobs with AddJob, and the driver then works through the queue in
// order, returning whenever a task reports more to do and resuming that task on the next call. The
// canvas, the job queue with its index and the changed, rendering and dirty state are shared by
// these steps. Job bitmaps point into the canvas, so the queue is dropped before the canvas is
// replaced.
uint32_t Opaque(unsigned int rgb) { return 0xFF000000u | (rgb & 0xFFFFFF); }

// Maps white to the paper colour and black to the ink colour (mode 1), or
// inverts every channel (mode 2).
void RecolorPixels(vx_dib* bitmap, int mode, unsigned int paper, unsigned int ink) {
  const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  for (int y = 0; y < height; y++) {
    uint8_t* row = bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch();
    for (int x = 0; x < width; x++, row += 4) {
      if (mode == 2) {
        row[0] = 255 - row[0];
        row[1] = 255 - row[1];
        row[2] = 255 - row[2];
        continue;
      }
      // The weights add up to 100, so white gives exactly 255 and lands on the paper colour, and
      // black gives 0 and lands on the ink.
      int grey = (row[2] * 30 + row[1] * 59 + row[0] * 11) / 100;
      for (int c = 0; c < 3; c++) {
        // The low colour byte goes with row[0], the channel weighted as blue above. With paper
        // 200, ink 20 and grey 100 the channel becomes 20 + 180 * 100 / 255 = 90.
        int p = (paper >> (8 * c)) & 0xFF, k = (ink >> (8 * c)) & 0xFF;
        row[c] = (uint8_t)(k + (p - k) * grey / 255);
      }
    }
  }
}

}  // namespace

// The task goes before the bitmap it was given to draw into. Finished jobs hold a null task, which
// delete accepts. What is already drawn stays in the canvas.
void CRF_PDFViewer::DropJobs() {
  for (int i = 0; i < m_Jobs.GetSize(); i++) {
    delete m_Jobs[i].task;
    delete m_Jobs[i].bitmap;
  }
  m_Jobs.RemoveAll();
  m_nJob = 0;
}

// Clearing the rendering flag also ends a loop running in ContinueRendering, and setting the
// changed flag makes the next call start a whole render.
void CRF_PDFViewer::StopRendering() {
  DropJobs();
  m_bRendering = 0;
  m_bChanged = 1;
}

bool CRF_PDFViewer::ShiftCanvas(vx_rect* exposed, int* count) {
  const int dx = m_nShiftX, dy = m_nShiftY;
  *count = 0;
  if (!m_bShiftOnly || !m_pCanvas || m_pCanvas->GetWidth() != m_nWidth ||
      m_pCanvas->GetHeight() != m_nHeight || abs(dx) >= m_nWidth || abs(dy) >= m_nHeight)
    return false;
  // Rows move up for a scroll down; each row's pixels move left for a
  // scroll right.
  const int pitch = (int)m_pCanvas->GetPitch();
  uint8_t* buffer = m_pCanvas->GetBuffer();
  const int rows = m_nHeight - abs(dy), keep = (m_nWidth - abs(dx)) * 4;
  for (int i = 0; i < rows; i++) {
    // Rows are copied in the order that reads each source before it is overwritten. In a 600-row
    // view, dy = 100 starts with row 100 to row 0, and dy = -100 starts with row 499 to row 599.
    const int to = dy >= 0 ? i : m_nHeight - 1 - i;
    const int from = to + dy;
    uint8_t* dest = buffer + (size_t)to * pitch + (dx < 0 ? -dx * 4 : 0);
    const uint8_t* src = buffer + (size_t)from * pitch + (dx > 0 ? dx * 4 : 0);
    memmove(dest, src, keep);
  }
  if (dy > 0) exposed[(*count)++] = vx_rect(0, m_nHeight - dy, m_nWidth, m_nHeight);
  if (dy < 0) exposed[(*count)++] = vx_rect(0, 0, m_nWidth, -dy);
  // The side strip leaves out the rows of the horizontal strip, so the two never overlap. For 800
  // x 600 with dx = 50 and dy = 100 they are (0, 500, 800, 600) and (750, 0, 800, 500).
  const int top = dy < 0 ? -dy : 0, bottom = dy > 0 ? m_nHeight - dy : m_nHeight;
  if (dx > 0) exposed[(*count)++] = vx_rect(m_nWidth - dx, top, m_nWidth, bottom);
  if (dx < 0) exposed[(*count)++] = vx_rect(0, top, -dx, bottom);
  return true;
}

// The clip must be non-empty and inside the canvas, because the bitmap's first pixel is computed
// from it. Using the canvas pitch makes each bitmap row step a full canvas row.
void CRF_PDFViewer::AddJob(int index, const vx_rect& clip) {
  job j;
  j.index = index;
  j.clip = clip;
  j.task = nullptr;
  j.started = false;
  j.bitmap = new vx_dib;
  uint8_t* origin =
      m_pCanvas->GetBuffer() + (size_t)clip.top * m_pCanvas->GetPitch() + (size_t)clip.left * 4;
  j.bitmap->Create(clip.Width(), clip.Height(), VX_DIB_Rgb32, origin, m_pCanvas->GetPitch());
  j.bitmap->Clear(Opaque(m_RenderOptions.m_dwPaperColor));
  m_Jobs.Add(j);
}

void CRF_PDFViewer::BeginRender() {
  DropJobs();
  m_bChanged = 0;
  vx_rect exposed[2];
  int exposedCount = 0;
  // Must run before the shift flag and distances are reset below, since it reads them. Success
  // implies a canvas of the right size, so the block that recreates it is then skipped.
  const bool shifted = ShiftCanvas(exposed, &exposedCount);
  m_bShiftOnly = 0;
  m_nShiftX = m_nShiftY = 0;
  if (!m_pCanvas || m_pCanvas->GetWidth() != m_nWidth || m_pCanvas->GetHeight() != m_nHeight) {
    delete m_pCanvas;
    m_pCanvas = nullptr;
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    m_pCanvas = new vx_dib;
    if (!m_pCanvas->Create(m_nWidth, m_nHeight, VX_DIB_Rgb32)) {
      RF_ViewerLog("viewer: no memory for a %d x %d view", m_nWidth, m_nHeight);
      delete m_pCanvas;
      m_pCanvas = nullptr;
      return;
    }
  }
  if (shifted) {
    for (int e = 0; e < exposedCount; e++) {
      vx_dib part;
      uint8_t* origin = m_pCanvas->GetBuffer() + (size_t)exposed[e].top * m_pCanvas->GetPitch() +
                        (size_t)exposed[e].left * 4;
      part.Create(exposed[e].Width(), exposed[e].Height(), VX_DIB_Rgb32, origin,
                  m_pCanvas->GetPitch());
      part.Clear(Opaque(m_RenderOptions.m_dwBackColor));
    }
  } else {
    m_pCanvas->Clear(Opaque(m_RenderOptions.m_dwBackColor));
    if (m_pEventHandler) m_pEventHandler->OnDrawBkgnd(m_pCanvas);
    exposed[0] = vx_rect(0, 0, m_nWidth, m_nHeight);
    exposedCount = 1;
  }
  const vx_rect view(0, 0, m_nWidth, m_nHeight);
  for (int i = 0; i < m_Pages.GetSize(); i++) {
    CRF_PDFViewerPage* page = m_Pages[i];
    vx_rect rect = page->GetPageRect(0);
    vx_rect clip = rect;
    clip.Intersect(view);
    int visible = !rect.IsEmpty() && !clip.IsEmpty();
    if (visible != page->m_bVisible) {
      page->m_bVisible = visible;
      if (m_pEventHandler) m_pEventHandler->OnPageVisible(page, visible);
    }
    if (!visible) continue;
    if (!shifted && m_pEventHandler) m_pEventHandler->OnDrawPageShawdow(m_pCanvas, page);
    // A page that crosses both exposed strips gets two jobs, one for each strip.
    for (int e = 0; e < exposedCount; e++) {
      vx_rect part = clip;
      part.Intersect(exposed[e]);
      if (!part.IsEmpty()) AddJob(i, part);
    }
  }
}

void CRF_PDFViewer::InvalidateRect(const vx_rect& rect) {
  vx_rect part = rect;
  part.Intersect(vx_rect(0, 0, m_nWidth, m_nHeight));
  if (part.IsEmpty()) return;
  if (m_Dirty.IsEmpty())
    m_Dirty = part;
  else
    m_Dirty.Union(part);
}

void CRF_PDFViewer::BeginDirtyRender() {
  DropJobs();
  // Emptied before the jobs run, so areas invalidated during the pass collect for the next one.
  const vx_rect dirty = m_Dirty;
  m_Dirty = vx_rect();
  if (!m_pCanvas) return;
  for (int i = 0; i < m_Pages.GetSize(); i++) {
    if (!m_Pages[i]->m_bVisible) continue;
    vx_rect part = m_Pages[i]->GetPageRect(0);
    part.Intersect(vx_rect(0, 0, m_nWidth, m_nHeight));
    part.Intersect(dirty);
    if (!part.IsEmpty()) AddJob(i, part);
  }
}

int CRF_PDFViewer::ContinueRendering(vxi_pause* pause) {
  if (!m_pProvider) return RF_RENDER_DONE;
  if (!m_bChanged && !m_bRendering && !m_Dirty.IsEmpty() && m_pCanvas) {
    // Only a part changed (a widget redrawn): the rest of the picture stays.
    BeginDirtyRender();
    m_bRendering = 1;
  }
  if (m_bChanged) {
    // A whole render covers what was dirty.
    m_Dirty = vx_rect();
    BeginRender();
    // The flag survives a restarted render, so one begin event pairs with one finish event. A pass
    // for a dirty area alone raises neither.
    if (!m_bBegun) {
      m_bBegun = 1;
      if (m_pEventHandler) m_pEventHandler->OnBeginRender();
    }
    m_bRendering = 1;
  }
  // The pause may run the event loop: a provider or a layout that goes
  // meanwhile ends this pass.
  while (m_bRendering && m_nJob < m_Jobs.GetSize()) {
    job& j = m_Jobs[m_nJob];
    CRF_PDFViewerPage* page = m_Pages[j.index];
    int status = RF_RENDER_FAILED;
    if (!j.started) {
      j.started = true;
      vx_rect rect = page->GetPageRect(0);
      pdf_page_render_params params;
      params.m_Width = rect.Width();
      params.m_Height = rect.Height();
      params.m_Rotate = m_Layout.m_nRotate;
      // The offset of the clip within the page: a page starting at -50 with its clip at 0 gives
      // 50.
      params.m_Left = j.clip.left - rect.left;
      params.m_Top = j.clip.top - rect.top;
      // Mapped colours start from a white page.
      params.m_Background =
          m_RenderOptions.m_nColorMode ? 0xFFFFFFFFu : Opaque(m_RenderOptions.m_dwPaperColor);
      j.task = m_pProvider->StartRenderPage(j.index, j.bitmap, params);
    }
    // Without a task the status stays failed, so the page takes the error path below.
    if (j.task) status = j.task->Continue(pause);
    if (!m_pProvider) return RF_RENDER_DONE;
    if (status == RF_RENDER_TOBECONTINUED) return RF_RENDER_TOBECONTINUED;
    if (status != RF_RENDER_DONE) {
      // A page that cannot be drawn stays blank; the others go on.
      RF_ViewerLog("viewer: page %d could not be rendered", j.index + 1);
      j.bitmap->Clear(Opaque(m_RenderOptions.m_dwPaperColor));
      if (m_pEventHandler) m_pEventHandler->OnRenderError(j.index);
    } else if (m_RenderOptions.m_nColorMode) {
      // Done once, after the task has finished; mapping a partly drawn page would map its pixels
      // again later.
      RecolorPixels(j.bitmap, m_RenderOptions.m_nColorMode, m_RenderOptions.m_dwPaperColor,
                    m_RenderOptions.m_dwInkColor);
    }
    delete j.task;
    j.task = nullptr;
    m_nJob++;
    if (m_pEventHandler) m_pEventHandler->OnPageRendered(page);
  }
  if (!m_bRendering) return RF_RENDER_DONE;
  m_bRendering = 0;
  DropJobs();
  // A part that changed while this pass ran is drawn again before the
  // picture counts as done.
  if (!m_Dirty.IsEmpty() && m_pCanvas && !m_bChanged) {
    // Only queues the jobs; the returned status asks the caller to come back and draw them, and
    // the finish event waits until then.
    BeginDirtyRender();
    m_bRendering = 1;
    return RF_RENDER_TOBECONTINUED;
  }
  if (m_bBegun) {
    m_bBegun = 0;
    if (m_pEventHandler) m_pEventHandler->OnFinishRender();
  }
  return RF_RENDER_DONE;
}
