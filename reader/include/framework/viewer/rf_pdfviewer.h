// The page viewer: lays a document's pages out for a view (reading layout
// or thumbnail panel), keeps the zoom, turn, scroll position and history,
// and renders the visible pages progressively into a bitmap of the view's
// size. It reads pages through a content provider and reports through an
// event handler; both live on the GUI thread with the viewer.
#ifndef RF_PDFVIEWER_H
#define RF_PDFVIEWER_H

#include "pdf/pdf_page_render.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"

// How pages are laid out and scaled.
enum RF_ShowMode : int {
  RF_SHOW_SINGLE = 0,
  RF_SHOW_CONTINUOUS = 1,
  RF_SHOW_FACING = 2,
  RF_SHOW_FACING_CONTINUOUS = 3
};
enum RF_ZoomMode : int {
  RF_ZOOM_VALUE = 1,
  RF_ZOOM_ACTUAL = 2,
  RF_ZOOM_FITPAGE = 3,
  RF_ZOOM_FITWIDTH = 4,
  RF_ZOOM_FITHEIGHT = 5
};

class CRF_PDFViewer;
class CRF_PDFViewerPage;
class pdf_dest;
class pdf_document;
class vx_dib;
class vxi_pause;

// Where the viewer's diagnostic lines go: the application points it at its
// log when it starts; without a sink they are dropped. The viewer itself
// stays free of Qt so that a program can lay out and draw pages with it
// before (or without) starting Qt.
typedef void (*RF_ViewerLogSink)(const char* line);
void RF_SetViewerLogSink(RF_ViewerLogSink sink);
void RF_ViewerLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Render results of the viewer and of render jobs.
#define RF_RENDER_DONE PDF_RENDER_DONE
#define RF_RENDER_TOBECONTINUED PDF_RENDER_TOBECONTINUED
#define RF_RENDER_FAILED PDF_RENDER_FAILED

// The layout record. Zooms are scales (1.0 is 100 %).
struct RF_LayoutParam {
  int m_nRotate = 0;    // RF_RotateMode
  int m_nFitMode = 4;   // RF_ZoomMode
  int m_nShowMode = 1;  // RF_ShowMode
  int m_nShowOption = 2;
  int m_bReplaceColor = 0;
  int m_nHMargin = 8;
  int m_nVMargin = 8;
  int m_nPageSpace = 8;
  int m_bFlag = 0;
  // Kept by the viewer: 1 while pages stand two by two.
  int m_bFacing = 0;
  int m_nReserved = 0;
  double m_dbZoom = 1.0;
  double m_dbMaxZoom = 64.0;
  double m_dbMinZoom = 0.0833;
  int m_nReserved2 = 0;
  int m_nReserved3 = 0;
};

// A saved layout with the scroll distances to restore.
struct RF_LayoutScroll {
  RF_LayoutParam m_Layout;
  int m_nScrollX = 0;
  int m_nScrollY = 0;
};

// The reading view's canvas around its pages (0xRRGGBB).
const unsigned RF_VIEWER_CANVAS_GREY = 0xABABAB;

// Colour handling of rendered pages: mode 0 none, 1 replace, 2 replace
// (second variant); colours are 0xRRGGBB.
struct RF_ViewerRenderOptions {
  int m_nColorMode = 0;
  unsigned int m_dwPaperColor = 0xFFFFFF;
  unsigned int m_dwInkColor = 0x000000;
  // Pixels around the pages (0xRRGGBB).
  unsigned int m_dwBackColor = 0x808080;
};

// One page being drawn. The viewer continues it until it is done and
// deletes it before the provider goes.
class IRF_PDFViewerRenderJob {
 public:
  virtual ~IRF_PDFViewerRenderJob() {}
  // RF_RENDER_DONE, RF_RENDER_TOBECONTINUED or RF_RENDER_FAILED.
  virtual int Continue(vxi_pause* pause) = 0;
};

// Where the viewer's pages come from. Every viewer over a provider is
// detached (its rendering stopped, no call back) when the provider goes.
class IRF_PDFViewerContentProvider {
 public:
  IRF_PDFViewerContentProvider() {}
  virtual ~IRF_PDFViewerContentProvider();

  virtual int CountPages() = 0;
  // The page's width and height in points as shown, that is after its own
  // Rotate; 0 (sizes 0) for an index outside the pages or a page that
  // cannot be read.
  virtual int GetPageSize(int index, float* width, float* height) = 0;
  // Starts drawing the page into `bitmap` as `params` place it (its whole
  // size after the turn, the part the bitmap shows, the further turn),
  // with the annotations when the page's content is done. Null when the
  // page cannot be drawn.
  virtual IRF_PDFViewerRenderJob* StartRenderPage(int index, vx_dib* bitmap,
                                                  const pdf_page_render_params& params) = 0;
  // The engine document, for destinations; null when there is none.
  virtual pdf_document* GetDestDocument() { return nullptr; }

  // Stops every viewer over this provider and cuts it off. The class that
  // implements the operations calls it first in its destructor; the base
  // destructor calls it again for any viewer left.
  void DetachViewers();

 private:
  IRF_PDFViewerContentProvider(const IRF_PDFViewerContentProvider&) = delete;
  IRF_PDFViewerContentProvider& operator=(const IRF_PDFViewerContentProvider&) = delete;
  friend class CRF_PDFViewer;
  vx_array_tmpl<CRF_PDFViewer*> m_Viewers;
};

// The viewer's calls back to its widget; every default does nothing.
class IRF_PDFViewerEventHandler {
 public:
  virtual ~IRF_PDFViewerEventHandler() {}
  // The pages were laid out again (size, zoom, turn or show mode).
  virtual void OnLayoutChanged() {}
  // The scroll position moved.
  virtual void OnScrollChanged() {}
  // Paints the background of a new render; the default fill is the render
  // options' background colour, done before this call.
  virtual void OnDrawBkgnd(vx_dib* bitmap) {}
  virtual void OnDrawPageShawdow(vx_dib* bitmap, CRF_PDFViewerPage* page) {}
  // A page entered (1) or left (0) the visible area.
  virtual void OnPageVisible(CRF_PDFViewerPage* page, int visible) {}
  // One page of the current render is complete.
  virtual void OnPageRendered(CRF_PDFViewerPage* page) {}
  // Once when a render starts and once when it is complete; a render
  // restarted by a change in between keeps its one pair.
  virtual void OnBeginRender() {}
  virtual void OnFinishRender() {}
  // A page failed to render and shows blank.
  virtual void OnRenderError(int index) {}
  virtual void OnZoomPage(int fitMode) {}
  virtual void OnGotoPage(int index) {}
};

// One page of the viewer.
class CRF_PDFViewerPage {
 public:
  CRF_PDFViewerPage(CRF_PDFViewer* viewer, int index) : m_pViewer(viewer), m_nIndex(index) {}

  int GetIndex() const { return m_nIndex; }
  // The page's rectangle in view pixels (after scrolling); empty while the
  // page is not laid out (another page of a single-page mode). The
  // argument is unused.
  vx_rect GetPageRect(int unused = 0) const;
  // The same in the layout's own pixels, before scrolling.
  const vx_rect& GetLayoutRect() const { return m_LayoutRect; }
  int IsLaidOut() const { return !m_LayoutRect.IsEmpty(); }

 private:
  friend class CRF_PDFViewer;
  friend class CRF_PDFViewerPanelLayout;
  CRF_PDFViewer* m_pViewer;
  int m_nIndex;
  vx_rect m_LayoutRect;
  int m_bVisible = 0;
};

// The thumbnail panel's cells: one cell per page, rows left to right from
// (10, 20), each page scaled into its cell.
class CRF_PDFViewerPanelLayout {
 public:
  // The cell of a page at `scale` and the DPI; turned cells swap sides.
  static vx_size CellSize(double scale, int dpiX, int dpiY, int rotate);
  // The page's rectangle inside a cell at (cellX, cellY) for a page of
  // `pageW` × `pageH` pixels as shown.
  static vx_rect PageInCell(int cellX, int cellY, vx_size cell, int rotate, double pageW,
                            double pageH);
  // Lays every page out for a viewer `width` wide; the canvas size is
  // written to `canvas`.
  static void Layout(CRF_PDFViewer* viewer, int width, vx_size* canvas);
};

class CRF_PDFViewer {
 public:
  // A viewer over the provider's pages: layout 0 reads page by page, 1 is
  // the thumbnail panel. With `uniform` and at least `threshold` pages,
  // pages are measured only when first laid out instead of all at once
  // (a page never takes another page's size). The caller deletes it.
  static CRF_PDFViewer* Create(IRF_PDFViewerContentProvider* provider, int layout, int uniform,
                               int threshold);
  ~CRF_PDFViewer();

  IRF_PDFViewerContentProvider* GetProvider() const { return m_pProvider; }
  IRF_PDFViewerEventHandler* m_pEventHandler = nullptr;
  RF_ViewerRenderOptions m_RenderOptions;
  RF_LayoutParam m_Layout;

  int GetLayoutType() const { return m_nLayoutType; }
  int GetPageCount() const { return m_Pages.GetSize(); }
  int GetCurPageIndex() const { return m_nCurPage; }
  double GetZoom() const { return m_Layout.m_dbZoom; }

  void SetDPI(int dpiX, int dpiY);
  int GetDPIX() const { return m_nDpiX; }
  int GetDPIY() const { return m_nDpiY; }
  // Takes every field but the facing state, which follows the show mode.
  void InitLayout(const RF_LayoutParam& layout);
  // The view's size in pixels; the render bitmap has it.
  void SetSize(int width, int height);
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }

  // Pages beyond either end go to the first or last page. `record` adds the
  // place left to the history first.
  void GotoPage(int index, int record);
  // Shows the page point (page space) at the view's top left.
  void GotoPage(int index, float x, float y);
  void GotoPage(const pdf_dest& dest);

  // History of places: AddRecord puts the current place on it (dropping
  // the places ahead of it); Prev and Next walk it.
  void AddRecord();
  int HasPrevView() const;
  int HasNextView() const;
  void PrevView();
  void NextView();

  // Mode 1 keeps `zoom` within the layout's minimum and maximum; 2 is 100 %;
  // 3 to 5 fit the current page into the view. The current page stays in
  // place.
  void ZoomtoPage(int mode, double zoom, int x = 0, int y = 0, int unused = 0);
  // A document of one page shows single pages only.
  void SetShowMode(int mode, int option);
  void SetInversed(int inversed);
  void SetReplaceColor(int replace);
  void SetMargin(int horizontal, int vertical);
  void SetPageSpace(int space);
  void SetPageRotate(int rotate);
  // Renders again on the next call.
  void SetViewerChanged();
  // Renders again only that part of the view (view pixels) on the next
  // call, or after the render under way.
  void InvalidateRect(const vx_rect& rect);

  void Scroll(int dx, int dy, int unused = 0);
  void ScrollToPosX(int x);
  void ScrollToPosY(int y, int unused1 = 0, int unused2 = 0);
  int GetScrollPosX() const { return m_nScrollX; }
  int GetScrollPosY() const { return m_nScrollY; }
  // The laid-out pages' size in pixels (margins included).
  int GetCanvasWidth() const { return m_nCanvasWidth; }
  int GetCanvasHeight() const { return m_nCanvasHeight; }

  // Runs the render until done or until the pause asks to stop (null: to
  // the end). RF_RENDER_DONE when the bitmap shows the current state.
  int ContinueRendering(vxi_pause* pause);
  int IsRendering() const { return m_bRendering; }
  // Drops the render under way; the next ContinueRendering starts again.
  void StopRendering();
  // The render bitmap (the view's size), null before the first render.
  vx_dib* GetRenderData(int unused = 0) const { return m_pCanvas; }
  CRF_PDFViewerPage* GetPage(int index) const;

  // Page size in pixels at the current zoom and turn (0 when unreadable).
  void GetPagePixelSize(int index, double* width, double* height);
  // Called by the provider when it goes.
  void DetachProvider();

 private:
  friend class CRF_PDFViewerPanelLayout;
  friend class CRF_PDFViewerPage;
  CRF_PDFViewer(IRF_PDFViewerContentProvider* provider, int layout, int uniform, int threshold);
  CRF_PDFViewer(const CRF_PDFViewer&) = delete;
  CRF_PDFViewer& operator=(const CRF_PDFViewer&) = delete;

  struct place {
    int page;
    int scrollX, scrollY;
  };
  struct job {
    int index;
    vx_rect clip;    // view pixels
    vx_dib* bitmap;  // the clip's pixels of the render bitmap
    IRF_PDFViewerRenderJob* task;
    bool started;
  };

  void MeasurePage(int index);
  vx_size PageSizePoints(int index);
  void Relayout();
  void LayoutReading();
  // Measures the pages near the scroll position still standing in at the
  // first page's size; true when any was.
  bool MeasureInSight();
  void SettleInSight();
  double FitZoom(int mode);
  void ClampScroll();
  void UpdateCurrentFromScroll();
  int RowOf(int index) const;
  int RowCount() const;
  void ScrolledTo(int x, int y);
  void DropJobs();
  void BeginRender();
  // Jobs for the pages' parts inside the dirty rectangle.
  void BeginDirtyRender();
  // Moves the finished picture by the pending scroll; the parts that came
  // into view, or false when nothing of the picture can be kept.
  bool ShiftCanvas(vx_rect* exposed, int* count);
  void AddJob(int index, const vx_rect& clip);
  place CurrentPlace() const;
  void GoPlace(const place& p);

  IRF_PDFViewerContentProvider* m_pProvider;
  int m_nLayoutType;
  int m_bUniform;
  int m_nThreshold;
  int m_nDpiX = 96, m_nDpiY = 96;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nScrollX = 0, m_nScrollY = 0;
  int m_nCanvasWidth = 0, m_nCanvasHeight = 0;
  // Where the canvas starts in the view when it is smaller than the view.
  int m_nOffsetX = 0, m_nOffsetY = 0;
  int m_nCurPage = 0;
  vx_array_tmpl<CRF_PDFViewerPage*> m_Pages;
  // Page sizes in points, measured once; negative while unmeasured.
  vx_array_tmpl<float> m_PageW, m_PageH;
  vx_array_tmpl<place> m_History;
  int m_nHistoryPos = -1;

  vx_dib* m_pCanvas = nullptr;
  int m_bChanged = 1;
  // The only change since the last complete render is a scroll by this.
  int m_bShiftOnly = 0;
  int m_nShiftX = 0, m_nShiftY = 0;
  int m_bRendering = 0;
  int m_bBegun = 0;
  vx_rect m_Dirty;
  vx_array_tmpl<job> m_Jobs;
  int m_nJob = 0;
};

#endif  // RF_PDFVIEWER_H
