/*
 * Keeps the geometry, scrolling, view history and display settings of a page viewer over a content
 * provider. Settings end in Relayout, which picks the zoom for a fit mode, places the pages in
 * canvas pixels, centres a canvas smaller than the view and clamps the scroll position. Page sizes
 * are measured once and cached; in long documents a page may borrow the first page's size until it
 * comes near the view, after which the layout is redone. Scrolling goes through ScrolledTo, which
 * also decides whether the next render can shift the old picture or must redraw it. Provider and
 * viewers point at each other, so whichever goes first unhooks itself.
 */
#include "framework/viewer/rf_pdfviewer.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>

#include "pdf/pdf_link.h"
#include "vx/vx_dib.h"

namespace {

RF_ViewerLogSink g_ViewerLogSink = nullptr;

}  // namespace

void RF_SetViewerLogSink(RF_ViewerLogSink sink) { g_ViewerLogSink = sink; }

void RF_ViewerLog(const char* format, ...) {
  // The local copy makes the null test and the call use the same pointer. Longer messages are cut
  // to 511 characters by vsnprintf.
  RF_ViewerLogSink sink = g_ViewerLogSink;
  if (!sink) return;
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sink(line);
}

namespace {

// Pages from then on are measured as they are first laid out; until then
// they stand in at the first page's size.
const int kMaxLayoutPasses = 8;

int RoundPixels(double value) { return (int)floor(value + 0.5); }

// A page's side in pixels: a part of a pixel counts as a whole one, as the
// engine sizes page bitmaps (and other readers do), so that a page shows
// exactly the pixels the engine draws for it.
int PageSidePixels(double value) { return std::max(1, (int)ceil(value - 0.001)); }

}  // namespace

// ------------------------------------------------------------ provider

IRF_PDFViewerContentProvider::~IRF_PDFViewerContentProvider() { DetachViewers(); }

void IRF_PDFViewerContentProvider::DetachViewers() {
  while (m_Viewers.GetSize() > 0) {
    // The viewer leaves the list before it is told, so the list shrinks on each turn and the loop
    // ends.
    CRF_PDFViewer* viewer = m_Viewers[m_Viewers.GetSize() - 1];
    m_Viewers.RemoveAt(m_Viewers.GetSize() - 1);
    viewer->DetachProvider();
  }
}

// ------------------------------------------------------------ pages

vx_rect CRF_PDFViewerPage::GetPageRect(int) const {
  // An empty rectangle means the page is not laid out at present. Otherwise canvas pixels become
  // view pixels: a page top at 500 with offset 0 and scroll 480 shows at 20.
  if (m_LayoutRect.IsEmpty()) return vx_rect();
  vx_rect rect = m_LayoutRect;
  rect.Offset(m_pViewer->m_nOffsetX - m_pViewer->m_nScrollX,
              m_pViewer->m_nOffsetY - m_pViewer->m_nScrollY);
  return rect;
}

// ------------------------------------------------------------ viewer

CRF_PDFViewer* CRF_PDFViewer::Create(IRF_PDFViewerContentProvider* provider, int layout,
                                     int uniform, int threshold) {
  // Layout 0 is the reading view and 1 the thumbnail panel; anything else, or no provider, gives
  // null.
  if (!provider || layout < 0 || layout > 1) return nullptr;
  return new CRF_PDFViewer(provider, layout, uniform, threshold);
}

CRF_PDFViewer::CRF_PDFViewer(IRF_PDFViewerContentProvider* provider, int layout, int uniform,
                             int threshold)
    : m_pProvider(provider), m_nLayoutType(layout), m_bUniform(uniform), m_nThreshold(threshold) {
  provider->m_Viewers.Add(this);
  int count = std::max(0, provider->CountPages());
  for (int i = 0; i < count; i++) {
    m_Pages.Add(new CRF_PDFViewerPage(this, i));
    // A negative width marks a page not yet measured; MeasurePage and MeasureInSight test for it.
    m_PageW.Add(-1.0f);
    m_PageH.Add(-1.0f);
  }
  if (layout == 1) {
    m_Layout.m_nFitMode = RF_ZOOM_VALUE;
    m_Layout.m_dbZoom = 0.2;
  }
}

CRF_PDFViewer::~CRF_PDFViewer() {
  // Jobs are dropped before the pages and canvas are deleted. The provider pointer is null if the
  // provider went first.
  DropJobs();
  if (m_pProvider) {
    int index = m_pProvider->m_Viewers.Find(this);
    if (index >= 0) m_pProvider->m_Viewers.RemoveAt(index);
  }
  for (int i = 0; i < m_Pages.GetSize(); i++) delete m_Pages[i];
  delete m_pCanvas;
}

// Pages and cached sizes stay, so layout and scrolling still work; a page not measured by now gets
// the 612 by 792 fallback.
void CRF_PDFViewer::DetachProvider() {
  DropJobs();
  m_pProvider = nullptr;
  m_pEventHandler = nullptr;
  m_bRendering = 0;
  m_bBegun = 0;
}

CRF_PDFViewerPage* CRF_PDFViewer::GetPage(int index) const {
  if (index < 0 || index >= m_Pages.GetSize()) return nullptr;
  return m_Pages[index];
}

void CRF_PDFViewer::SetDPI(int dpiX, int dpiY) {
  if (dpiX <= 0 || dpiY <= 0) return;
  m_nDpiX = dpiX;
  m_nDpiY = dpiY;
  Relayout();
}

void CRF_PDFViewer::InitLayout(const RF_LayoutParam& layout) {
  int facing = layout.m_nShowMode == 2 || layout.m_nShowMode == 3;
  m_Layout = layout;
  // Brings any turn count into 0 to 3, negatives included: -1 becomes 3 and 5 becomes 1.
  m_Layout.m_nRotate = ((layout.m_nRotate % 4) + 4) % 4;
  if (m_Layout.m_dbMinZoom <= 0) m_Layout.m_dbMinZoom = 0.0833;
  // A maximum below the minimum is raised to it, so the clamps on zoom have a valid range.
  if (m_Layout.m_dbMaxZoom < m_Layout.m_dbMinZoom) m_Layout.m_dbMaxZoom = m_Layout.m_dbMinZoom;
  m_Layout.m_bFacing = facing;
  if (m_Layout.m_nFitMode == RF_ZOOM_VALUE)
    m_Layout.m_dbZoom =
        std::min(std::max(m_Layout.m_dbZoom, m_Layout.m_dbMinZoom), m_Layout.m_dbMaxZoom);
  Relayout();
}

void CRF_PDFViewer::SetSize(int width, int height) {
  // A fit mode zooms with the view: the spot of the page at the top left
  // stays there, rather than the page sliding under a scroll position kept
  // in pixels of the old zoom (a window settling its size after the file
  // opened at a page showed that page lower than asked). The gap before a
  // page is not zoomed: it stays as wide.
  const double zoom = m_Layout.m_dbZoom;
  const int page = m_nCurPage;
  const bool placed = m_nLayoutType != 1 && page >= 0 && page < m_Pages.GetSize() && m_nWidth > 0 &&
                      m_nHeight > 0 && zoom > 0 && !m_Pages[page]->m_LayoutRect.IsEmpty();
  // Taken before Relayout, which moves the page rectangles and clamps the scroll position. A
  // negative value means the view starts in the gap before the page.
  const int intoX = placed ? m_nScrollX - m_Pages[page]->m_LayoutRect.left : 0;
  const int intoY = placed ? m_nScrollY - m_Pages[page]->m_LayoutRect.top : 0;
  m_nWidth = std::max(0, width);
  m_nHeight = std::max(0, height);
  Relayout();
  if (!placed || m_Layout.m_dbZoom == zoom) return;
  const vx_rect& rect = m_Pages[page]->m_LayoutRect;
  if (rect.IsEmpty()) return;
  // Going from zoom 1 to 1.5, a spot 100 pixels into the page moves to 150, while a gap of -10
  // stays -10.
  const double scale = m_Layout.m_dbZoom / zoom;
  ScrolledTo(rect.left + (intoX > 0 ? RoundPixels(intoX * scale) : intoX),
             rect.top + (intoY > 0 ? RoundPixels(intoY * scale) : intoY));
  SetViewerChanged();
}

// ------------------------------------------------------------ measuring

void CRF_PDFViewer::MeasurePage(int index) {
  // Each page is asked for once; the fallback size is cached too, so a failing page is logged a
  // single time. The test !(width > 0) also rejects NaN.
  if (m_PageW[index] >= 0) return;
  float width = 0, height = 0;
  if (!m_pProvider || !m_pProvider->GetPageSize(index, &width, &height) || !(width > 0) ||
      !(height > 0)) {
    // The page still gets a place, blank, so the pages after it stay put.
    RF_ViewerLog("viewer: page %d has no usable size", index + 1);
    width = 612;
    height = 792;
  }
  m_PageW[index] = width;
  m_PageH[index] = height;
}

// Returns a flag rather than a size: (1, 1) when the page's own size is cached, (0, 0) when page 0
// must stand in. Measuring is put off when m_bUniform is set and the page count reaches
// m_nThreshold; with a threshold of 100, a document of 99 pages is measured as its pages are asked
// for.
vx_size CRF_PDFViewer::PageSizePoints(int index) {
  bool lazy = m_bUniform && m_Pages.GetSize() >= m_nThreshold;
  if (!lazy || index == 0) MeasurePage(index);
  if (m_PageW[index] < 0) {
    MeasurePage(0);
    return vx_size(0, 0);  // marks an estimate: see GetPagePixelSize
  }
  return vx_size(1, 1);
}

void CRF_PDFViewer::GetPagePixelSize(int index, double* width, double* height) {
  *width = *height = 0;
  if (index < 0 || index >= m_Pages.GetSize()) return;
  int source = index;
  // The flag call comes first because it also fills the cache that the next line reads.
  if (PageSizePoints(index).cx == 0) source = 0;
  double w = m_PageW[source], h = m_PageH[source];
  // The panel gets sizes at zoom 1, as it fits each page into its cell itself. In the reading view
  // a width of 612 points at 96 dpi and zoom 1.5 gives 1224 pixels.
  double zoom = m_nLayoutType == 1 ? 1.0 : m_Layout.m_dbZoom;
  if (m_Layout.m_nRotate & 1) std::swap(w, h);
  *width = w * m_nDpiX / 72.0 * zoom;
  *height = h * m_nDpiY / 72.0 * zoom;
}

// ------------------------------------------------------------ layout

int CRF_PDFViewer::RowCount() const {
  int count = m_Pages.GetSize();
  // Rounds up so that an odd last page gets a row of its own: five facing pages make three rows.
  return m_Layout.m_bFacing ? (count + 1) / 2 : count;
}

int CRF_PDFViewer::RowOf(int index) const { return m_Layout.m_bFacing ? index / 2 : index; }

// Finds the zoom at which the current page's row fills the view, less margins and gaps. With no
// room or no page it returns the present zoom, so a tiny window does not collapse the scale.
double CRF_PDFViewer::FitZoom(int mode) {
  if (mode == RF_ZOOM_ACTUAL) return 1.0;
  int row = RowOf(m_nCurPage);
  int per = m_Layout.m_bFacing ? 2 : 1;
  double rowW = 0, rowH = 0;
  double saved = m_Layout.m_dbZoom;
  // GetPagePixelSize multiplies by this field, so it is set to 1 while the row is measured and put
  // back before any further return.
  m_Layout.m_dbZoom = 1.0;
  int inRow = 0;
  for (int i = row * per; i < std::min(m_Pages.GetSize(), row * per + per); i++, inRow++) {
    double w, h;
    GetPagePixelSize(i, &w, &h);
    rowW += w;
    rowH = std::max(rowH, h);
  }
  m_Layout.m_dbZoom = saved;
  // Margins and gaps are not zoomed, so they come off before dividing. Two pages 816 wide in a
  // view of 1000, with margins of 10 and a gap of 8, give 972 / 1632, about 0.596.
  double availW = m_nWidth - 2.0 * m_Layout.m_nHMargin - (inRow - 1) * m_Layout.m_nPageSpace;
  double availH = m_nHeight - 2.0 * m_Layout.m_nVMargin;
  if (rowW <= 0 || rowH <= 0 || availW <= 0 || availH <= 0) return saved;
  double fitW = availW / rowW, fitH = availH / rowH;
  if (mode == RF_ZOOM_FITWIDTH) return fitW;
  if (mode == RF_ZOOM_FITHEIGHT) return fitH;
  return std::min(fitW, fitH);
}

// The order matters: the zoom sets the page sizes, these set the canvas, and the centring offsets
// and scroll limits follow from the canvas. It ends by asking for a full redraw.
void CRF_PDFViewer::Relayout() {
  if (m_nLayoutType == 1) {
    vx_size canvas;
    CRF_PDFViewerPanelLayout::Layout(this, m_nWidth, &canvas);
    m_nCanvasWidth = canvas.cx;
    m_nCanvasHeight = canvas.cy;
  } else {
    int mode = m_Layout.m_nFitMode;
    if (mode >= RF_ZOOM_ACTUAL && mode <= RF_ZOOM_FITHEIGHT && m_nWidth > 0 && m_nHeight > 0)
      m_Layout.m_dbZoom =
          std::min(std::max(FitZoom(mode), m_Layout.m_dbMinZoom), m_Layout.m_dbMaxZoom);
    LayoutReading();
    SettleInSight();
  }
  m_nOffsetX = std::max(0, (m_nWidth - m_nCanvasWidth) / 2);
  m_nOffsetY = std::max(0, (m_nHeight - m_nCanvasHeight) / 2);
  ClampScroll();
  SetViewerChanged();
  if (m_pEventHandler) m_pEventHandler->OnLayoutChanged();
}

bool CRF_PDFViewer::MeasureInSight() {
  if (m_nLayoutType != 0) return false;
  bool measured = false;
  // Reaches one view beyond each edge, so pages are measured before they scroll in. With a height
  // of 800 at scroll 2000, the range runs from 1200 to 3600.
  const vx_rect sight(m_nScrollX - m_nWidth, m_nScrollY - m_nHeight, m_nScrollX + 2 * m_nWidth,
                      m_nScrollY + 2 * m_nHeight);
  for (int i = 0; i < m_Pages.GetSize(); i++) {
    vx_rect rect = m_Pages[i]->m_LayoutRect;
    if (m_PageW[i] >= 0 || rect.IsEmpty()) continue;
    rect.Intersect(sight);
    if (rect.IsEmpty()) continue;
    MeasurePage(i);
    measured = true;
  }
  // True means the current rectangles rest on outdated sizes and LayoutReading must run again.
  return measured;
}

void CRF_PDFViewer::SettleInSight() {
  // Pages measured late may change the layout; a few passes settle it.
  for (int pass = 0; pass < kMaxLayoutPasses && MeasureInSight(); pass++) LayoutReading();
}

// Places pages in rows of one or two, in canvas pixels. Outside the continuous modes only the
// current page's row is placed, so m_nCurPage must be set before this runs.
void CRF_PDFViewer::LayoutReading() {
  const int count = m_Pages.GetSize();
  const int per = m_Layout.m_bFacing ? 2 : 1;
  const bool continuous = m_Layout.m_nShowMode == RF_SHOW_CONTINUOUS ||
                          m_Layout.m_nShowMode == RF_SHOW_FACING_CONTINUOUS;
  const int space = m_Layout.m_nPageSpace, hm = m_Layout.m_nHMargin, vm = m_Layout.m_nVMargin;
  // Pages outside the chosen rows keep this empty rectangle, which other methods read as not
  // shown.
  for (int i = 0; i < count; i++) m_Pages[i]->m_LayoutRect = vx_rect();
  int firstRow = continuous ? 0 : RowOf(std::min(m_nCurPage, std::max(0, count - 1)));
  int lastRow = continuous ? RowCount() - 1 : firstRow;
  if (count == 0) lastRow = -1;
  // Row sizes first: rows are centred in the widest.
  vx_array_tmpl<int> rowW, rowH;
  int maxW = 0;
  for (int row = firstRow; row <= lastRow; row++) {
    int w = 0, h = 0;
    for (int i = row * per; i < std::min(count, row * per + per); i++) {
      double pw, ph;
      GetPagePixelSize(i, &pw, &ph);
      w += PageSidePixels(pw) + (i > row * per ? space : 0);
      h = std::max(h, PageSidePixels(ph));
    }
    rowW.Add(w);
    rowH.Add(h);
    maxW = std::max(maxW, w);
  }
  int y = vm;
  for (int row = firstRow; row <= lastRow; row++) {
    int r = row - firstRow;
    // A row of 600 in a canvas whose widest row is 1000 starts 200 further right; a lower page in
    // a facing row is centred in height the same way.
    int x = hm + (maxW - rowW[r]) / 2;
    for (int i = row * per; i < std::min(count, row * per + per); i++) {
      double pw, ph;
      GetPagePixelSize(i, &pw, &ph);
      int w = PageSidePixels(pw), h = PageSidePixels(ph);
      int top = y + (rowH[r] - h) / 2;
      m_Pages[i]->m_LayoutRect = vx_rect(x, top, x + w, top + h);
      x += w + space;
    }
    // The gap goes between rows but not after the last, where the bottom margin follows.
    y += rowH[r] + (row < lastRow ? space : 0);
  }
  m_nCanvasWidth = count ? maxW + 2 * hm : 0;
  m_nCanvasHeight = count ? y + vm : 0;
}

// ------------------------------------------------------------ navigation

void CRF_PDFViewer::ClampScroll() {
  // When the canvas is smaller than the view the upper limit is negative, and the outer max brings
  // the position to 0.
  m_nScrollX = std::max(0, std::min(m_nScrollX, m_nCanvasWidth - m_nWidth));
  m_nScrollY = std::max(0, std::min(m_nScrollY, m_nCanvasHeight - m_nHeight));
}

// Outside the continuous modes the current page changes by navigation alone, since scrolling stays
// within one row.
void CRF_PDFViewer::UpdateCurrentFromScroll() {
  const bool continuous = m_nLayoutType == 1 || m_Layout.m_nShowMode == RF_SHOW_CONTINUOUS ||
                          m_Layout.m_nShowMode == RF_SHOW_FACING_CONTINUOUS;
  if (!continuous || m_Pages.GetSize() == 0) return;
  // The page a quarter down the view is the one being read.
  int probe = m_nScrollY + m_nHeight / 4;
  int current = 0;
  for (int i = 0; i < m_Pages.GetSize(); i++) {
    const vx_rect& rect = m_Pages[i]->m_LayoutRect;
    // The last page starting at or above the probe wins, so a probe in a gap still names the page
    // before it.
    if (!rect.IsEmpty() && rect.top <= probe) current = i;
  }
  // In facing view the left page stands for the pair: index 5 becomes 4.
  if (m_Layout.m_bFacing && m_nLayoutType == 0) current -= current % 2;
  m_nCurPage = current;
}

void CRF_PDFViewer::ScrolledTo(int x, int y) {
  int oldX = m_nScrollX, oldY = m_nScrollY;
  m_nScrollX = x;
  m_nScrollY = y;
  ClampScroll();
  bool relaid = false;
  if (m_nLayoutType == 0 && MeasureInSight()) {
    LayoutReading();
    SettleInSight();
    m_nOffsetX = std::max(0, (m_nWidth - m_nCanvasWidth) / 2);
    m_nOffsetY = std::max(0, (m_nHeight - m_nCanvasHeight) / 2);
    ClampScroll();
    relaid = true;
  }
  if (relaid) SetViewerChanged();
  // Compared after clamping: a scroll against the edge raises no event.
  if (m_nScrollX == oldX && m_nScrollY == oldY) return;
  // A finished picture only moves: the next render shifts its pixels and
  // draws what came into view.
  if (!m_bChanged || m_bShiftOnly) {
    // Shifts add up over several scrolls until a render takes them: 30 and then 20 down make 50.
    // During a render, or without a canvas, there is no finished picture to shift, so a full
    // redraw is asked for.
    if (!m_bRendering && m_pCanvas) {
      m_bShiftOnly = 1;
      m_nShiftX += m_nScrollX - oldX;
      m_nShiftY += m_nScrollY - oldY;
      m_bChanged = 1;
    } else {
      SetViewerChanged();
    }
  }
  if (m_pEventHandler) m_pEventHandler->OnScrollChanged();
}

void CRF_PDFViewer::Scroll(int dx, int dy, int) {
  ScrolledTo(m_nScrollX + dx, m_nScrollY + dy);
  UpdateCurrentFromScroll();
}

// The current page is left alone, as UpdateCurrentFromScroll looks at the vertical position only.
void CRF_PDFViewer::ScrollToPosX(int x) { ScrolledTo(x, m_nScrollY); }

void CRF_PDFViewer::ScrollToPosY(int y, int, int) {
  ScrolledTo(m_nScrollX, y);
  UpdateCurrentFromScroll();
}

void CRF_PDFViewer::GotoPage(int index, int record) {
  const int count = m_Pages.GetSize();
  if (count == 0) return;
  index = std::max(0, std::min(index, count - 1));
  // Recorded before and after the jump, so PrevView can return to the place left and NextView to
  // the place reached.
  if (record) AddRecord();
  // Set before Relayout, which lays out just this page's row in the single and facing modes and
  // fits the zoom to it.
  m_nCurPage = index;
  MeasurePage(index);
  Relayout();
  // Pages measured on the way in may move the page: aim again.
  const int margin = m_nLayoutType == 1 ? 25 : m_Layout.m_nVMargin;
  for (int pass = 0; pass < 2; pass++)
    ScrolledTo(m_nScrollX, m_Pages[index]->m_LayoutRect.top - margin);
  // Near the document's end the clamp can keep the page from reaching the top; the page asked for
  // still becomes the current one.
  m_nCurPage = index;
  if (record) AddRecord();
  SetViewerChanged();
  if (m_pEventHandler) m_pEventHandler->OnGotoPage(index);
}

void CRF_PDFViewer::GotoPage(int index, float x, float y) {
  const int count = m_Pages.GetSize();
  if (count == 0) return;
  index = std::max(0, std::min(index, count - 1));
  // Passes 0, so no history is written here; a caller that wants it calls AddRecord on both sides,
  // as the pdf_dest overload does.
  GotoPage(index, 0);
  // The page point through the page's own turn and the view's.
  double w, h;
  GetPagePixelSize(index, &w, &h);
  float pw = m_PageW[index] < 0 ? m_PageW[0] : m_PageW[index];
  float ph = m_PageH[index] < 0 ? m_PageH[0] : m_PageH[index];
  // Shown page space: x right, y down from the top-left corner.
  double sx = x, sy = ph - y;
  double vx = sx, vy = sy;
  // Turns the point with the view, clockwise by quarters. On a page of 612 by 792, the point (100,
  // 700) has sy 92; one turn takes it to (700, 100).
  switch (m_Layout.m_nRotate) {
    case 1:
      vx = ph - sy;
      vy = sx;
      break;
    case 2:
      vx = pw - sx;
      vy = ph - sy;
      break;
    case 3:
      vx = sy;
      vy = pw - sx;
      break;
  }
  // After a quarter turn the page's height runs across the view, so the extents swap to match w
  // and h, which GetPagePixelSize has already swapped.
  double unitsX = (m_Layout.m_nRotate & 1) ? ph : pw;
  double unitsY = (m_Layout.m_nRotate & 1) ? pw : ph;
  const vx_rect& rect = m_Pages[index]->m_LayoutRect;
  int px = rect.left + RoundPixels(vx / unitsX * w);
  int py = rect.top + RoundPixels(vy / unitsY * h);
  ScrolledTo(px, py);
  m_nCurPage = index;
}

void CRF_PDFViewer::GotoPage(const pdf_dest& dest) {
  pdf_document* doc = m_pProvider ? m_pProvider->GetDestDocument() : nullptr;
  if (dest.IsNull() || !doc) return;
  int index = dest.GetPageIndex(doc);
  if (index < 0) return;
  // Needs both coordinates; a destination of another kind, or with one missing, goes to the top of
  // its page.
  if (dest.GetZoomMode() == PDFZOOM_XYZ && dest.HasParam(0) && dest.HasParam(1)) {
    AddRecord();
    GotoPage(index, dest.GetParam(0), dest.GetParam(1));
    AddRecord();
    return;
  }
  GotoPage(index, 1);
}

CRF_PDFViewer::place CRF_PDFViewer::CurrentPlace() const {
  place p;
  p.page = m_nCurPage;
  vx_rect rect = m_Pages.GetSize() ? m_Pages[m_nCurPage]->m_LayoutRect : vx_rect();
  double zoom = m_Layout.m_dbZoom > 0 ? m_Layout.m_dbZoom : 1;
  // Dividing by the zoom keeps the place valid at other scales: 300 pixels into a page at zoom 1.5
  // is stored as 200 and restored at zoom 2 as 400.
  p.scrollX = RoundPixels((m_nScrollX - rect.left) / zoom);
  p.scrollY = RoundPixels((m_nScrollY - rect.top) / zoom);
  return p;
}

void CRF_PDFViewer::GoPlace(const place& p) {
  if (m_Pages.GetSize() == 0) return;
  // Set before Relayout so that the page has a rectangle to aim at in the modes that lay out one
  // row.
  m_nCurPage = std::max(0, std::min(p.page, m_Pages.GetSize() - 1));
  Relayout();
  const vx_rect& rect = m_Pages[m_nCurPage]->m_LayoutRect;
  ScrolledTo(rect.left + RoundPixels(p.scrollX * m_Layout.m_dbZoom),
             rect.top + RoundPixels(p.scrollY * m_Layout.m_dbZoom));
  SetViewerChanged();
  if (m_pEventHandler) m_pEventHandler->OnGotoPage(m_nCurPage);
}

void CRF_PDFViewer::AddRecord() {
  if (m_Pages.GetSize() == 0) return;
  place here = CurrentPlace();
  // A negative position means an empty history. A place equal to the current entry is not added
  // again, so the paired calls around a jump that moves nothing leave one entry.
  if (m_nHistoryPos >= 0) {
    const place& last = m_History[m_nHistoryPos];
    if (last.page == here.page && last.scrollX == here.scrollX && last.scrollY == here.scrollY)
      return;
  }
  // A new place drops the ones ahead of the current.
  m_History.SetSize(m_nHistoryPos + 1);
  // With five entries and the position at 2, the two ahead are cut and the new one becomes index
  // 3.
  m_History.Add(here);
  m_nHistoryPos = m_History.GetSize() - 1;
}

int CRF_PDFViewer::HasPrevView() const { return m_nHistoryPos > 0; }

int CRF_PDFViewer::HasNextView() const { return m_nHistoryPos + 1 < m_History.GetSize(); }

void CRF_PDFViewer::PrevView() {
  if (!HasPrevView()) return;
  // GoPlace writes no record, so stepping back keeps the entries ahead for NextView.
  GoPlace(m_History[--m_nHistoryPos]);
}

void CRF_PDFViewer::NextView() {
  if (!HasNextView()) return;
  GoPlace(m_History[++m_nHistoryPos]);
}

// ------------------------------------------------------------ settings

void CRF_PDFViewer::ZoomtoPage(int mode, double zoom, int, int, int) {
  if (mode < RF_ZOOM_VALUE || mode > RF_ZOOM_FITHEIGHT) return;
  // Keep the current page's place in view across the new scale.
  place here = CurrentPlace();
  m_Layout.m_nFitMode = mode;
  if (mode == RF_ZOOM_VALUE) {
    if (!(zoom > 0)) return;
    // The zoom argument counts in this mode only; the fit modes compute their own in Relayout.
    m_Layout.m_dbZoom = std::min(std::max(zoom, m_Layout.m_dbMinZoom), m_Layout.m_dbMaxZoom);
  }
  Relayout();
  if (m_Pages.GetSize()) {
    // The page has moved and grown with the zoom, so the saved offsets are scaled and applied to
    // its new rectangle.
    const vx_rect& rect = m_Pages[here.page]->m_LayoutRect;
    ScrolledTo(rect.left + RoundPixels(here.scrollX * m_Layout.m_dbZoom),
               rect.top + RoundPixels(here.scrollY * m_Layout.m_dbZoom));
    m_nCurPage = here.page;
  }
  if (m_pEventHandler) m_pEventHandler->OnZoomPage(mode);
}

void CRF_PDFViewer::SetShowMode(int mode, int option) {
  if (mode < RF_SHOW_SINGLE || mode > RF_SHOW_FACING_CONTINUOUS) return;
  // With a single page, or none, any valid mode becomes single-page view.
  if (m_Pages.GetSize() > 1) {
    m_Layout.m_nShowMode = mode;
    m_Layout.m_nShowOption = option;
    m_Layout.m_bFacing = mode == RF_SHOW_FACING || mode == RF_SHOW_FACING_CONTINUOUS;
  } else {
    m_Layout.m_nShowMode = RF_SHOW_SINGLE;
    m_Layout.m_bFacing = 0;
  }
  int current = m_nCurPage;
  Relayout();
  // The rows have changed, so the old scroll position no longer points at the same page; aim at it
  // again, without a history entry.
  GotoPage(current, 0);
}

void CRF_PDFViewer::SetInversed(int inversed) {
  // Turning inversion off leaves a colour replacement in force.
  if (inversed) {
    m_RenderOptions.m_nColorMode = 2;
  } else if (m_RenderOptions.m_nColorMode == 2) {
    // Mode 2 is inversion, 1 colour replacement and 0 neither. Switching inversion off while it is
    // not on leaves the mode untouched.
    m_RenderOptions.m_nColorMode = m_Layout.m_bReplaceColor ? 1 : 0;
  }
  SetViewerChanged();
}

void CRF_PDFViewer::SetReplaceColor(int replace) {
  // Kept apart from the colour mode so that SetInversed can return to it later. Calling this ends
  // an inversion in force, as mode 2 is overwritten.
  m_Layout.m_bReplaceColor = replace;
  m_RenderOptions.m_nColorMode = replace ? 1 : 0;
  SetViewerChanged();
}

void CRF_PDFViewer::SetMargin(int horizontal, int vertical) {
  // Negative margins count as 0.
  m_Layout.m_nHMargin = std::max(0, horizontal);
  m_Layout.m_nVMargin = std::max(0, vertical);
  Relayout();
}

void CRF_PDFViewer::SetPageSpace(int space) {
  m_Layout.m_nPageSpace = std::max(0, space);
  Relayout();
}

void CRF_PDFViewer::SetPageRotate(int rotate) {
  // Any number of quarter turns is accepted: -1 is stored as 3.
  m_Layout.m_nRotate = ((rotate % 4) + 4) % 4;
  int current = m_nCurPage;
  Relayout();
  GotoPage(current, 0);
}

// Asks for a full redraw and cancels a pending shift. The collected distances are cleared with it,
// or a later scroll would add to movement the redraw already covers.
void CRF_PDFViewer::SetViewerChanged() {
  m_bChanged = 1;
  m_bShiftOnly = 0;
  m_nShiftX = m_nShiftY = 0;
}
