// The reader's page view: the widget that shows one document's pages
// through a page viewer and turns Qt input into the framework's pointer
// and key calls. It is the document's view (CRF_DocView): navigation,
// zoom and scrolling act on its viewer; commands the framework gives from
// inside its handlers (sign, pick, run a script, jump to a field) are
// posted to the view and run from the event loop.
#ifndef VEXO_PDF_VIEW_H
#define VEXO_PDF_VIEW_H

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QMatrix>
#include <QTimer>
#include <QWidget>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "framework/viewer/rf_pdfviewer.h"

class CRF_DCDict;
class CRF_InputMethod;
class CRF_Reader;
class QGestureEvent;
class QPinchGesture;
class QTapGesture;
class QTapAndHoldGesture;
class QTouchEvent;

// The transparent layer over the view on which the current tool draws
// marks that change often, without repainting the pages.
class VexoPDFForegroundView : public QWidget {
  Q_OBJECT
 public:
  explicit VexoPDFForegroundView(QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Event types of the posted commands.
enum {
  VEXO_EVENT_SIGNATURE = QEvent::User + 10,
  VEXO_EVENT_FILL_TEXT_FIELD = QEvent::User + 11,
  VEXO_EVENT_EXECUTE_JAVASCRIPT = QEvent::User + 12,
  VEXO_EVENT_JUMP_AND_FOCUS = QEvent::User + 13
};

// The posted commands carry the page index and the widget's full name,
// never a page view or widget pointer to follow: the view looks them up
// again when the event arrives, and a document or view gone meanwhile
// leaves nothing to run.
class VexoSignatureEvent : public QEvent {
 public:
  VexoSignatureEvent() : QEvent((QEvent::Type)VEXO_EVENT_SIGNATURE) {}
  bool m_bCertify = false;
  int m_nPage = -1;
  bool m_bReview = false;
  vx_gpoint m_ReviewPoint;
  // Handed on unread; the event goes with the view's document.
  const pdf_form_control* m_pReviewControl = nullptr;
  vx_array_tmpl<tag_RectPointInfo> m_ReviewRects;
  pdf_rect m_Rect;
  // The signature field's widget, by name; empty for none.
  vx_wstring m_wsField;
};

class VexoFillTextFieldEvent : public QEvent {
 public:
  VexoFillTextFieldEvent() : QEvent((QEvent::Type)VEXO_EVENT_FILL_TEXT_FIELD) {}
  int m_nKind = 0;
  int m_nPage = -1;
  vx_wstring m_wsWidget;
  // Compared with the widget found at delivery, passed on only when it is
  // still the same widget.
  CRF_Annot* m_pPostedWidget = nullptr;
  CPDW_Edit* m_pEdit = nullptr;
  int m_nOption = 0;
  vxi_xml2_node* m_pNode = nullptr;
  CRF_DCDict* m_pDict = nullptr;
};

class VexoExecuteJavascriptEvent : public QEvent {
 public:
  VexoExecuteJavascriptEvent() : QEvent((QEvent::Type)VEXO_EVENT_EXECUTE_JAVASCRIPT) {}
  int m_nPage = -1;
  vx_wstring m_wsWidget;
  int m_nTrigger = 0;
  vx_wstring m_wsScript;
};

class VexoJumpAndFocusWidgetEvent : public QEvent {
 public:
  VexoJumpAndFocusWidgetEvent() : QEvent((QEvent::Type)VEXO_EVENT_JUMP_AND_FOCUS) {}
  vx_wstring m_wsField;
  bool m_bFlag = false;
  // A jump to one widget: its page; -1 for a jump by name.
  int m_nPage = -1;
};

class VexoPDFView : public QWidget,
                    public CRF_DocView,
                    public IRF_PDFViewerEventHandler,
                    public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit VexoPDFView(QWidget* parent);
  ~VexoPDFView() override;

  // Binds the view to the document. With a source view (the other half
  // of a split frame) its layout and scroll position are taken and the
  // document's open scripts do not run again.
  void InitPDFView(CRF_PdfFrame* frame, CRF_Document* doc, VexoPDFView* source);
  // With a saved layout (null: the defaults); the open scripts run.
  void InitPDFView(CRF_PdfFrame* frame, CRF_Document* doc, RF_LayoutScroll* saved);
  // Unbinds; harmless when unbound. Commands still queued for the view
  // are dropped.
  void ClosePDFView();
  void OnDocumentClosing() override;

  CRF_PdfFrame* GetFrame() const { return m_pFrame; }
  CRF_PDFViewer* GetViewer() const { return m_pViewer; }
  CRF_Reader* GetRFReader() const;
  int GetPageCount() const;
  int IsFacing() const;
  // Renders what is due for up to `budgetMs` (0: to the end); true when
  // the canvas is complete. The view also renders on its own from the
  // event loop.
  bool RenderNow(int budgetMs);
  bool IsRenderComplete() const;

  // ---- CRF_DocView
  void UpdateToolBarUi() override;
  int GetScrollBarPos(int bar) override;
  void SetScrollBarPos(int bar, int pos) override;
  void SetScrollBarSizes() override;
  void SetScrollY(int y) override;
  void UpdateUI() override;
  void AddRecord(int unused) override;
  void ShowTipPanel(int show) override;
  IRF_DocumenTip* GetDocumentTip() override;
  int IsNavigatePanelVisible() override;
  int GetNavigateMode() override;
  void SetNavigateMode(RF_NavigateMode mode) override;
  void ReloadSignaturesNaviga(int showHistory) override;
  int GetShowMode() const override;
  int GetFitMode() const override;
  int GetRotation() const override;
  float GetZoom() const override;
  vx_point GetCurrentScrollPos() const override;
  int GetCurrentPageIndex() const override;
  CRF_PageView* GetCurrentPageView() const override;
  int GotoPage(int index) override;
  int GotoPage(RF_Dest& dest) override;
  int GotoPage(pdf_dest& dest) override;
  void GotoPageView(int page, float x, float y) override;
  int IsFirstPage() const override;
  void GotoFirstPage() override;
  int IsLastPage() const override;
  void GotoLastPage() override;
  int CanGotoNextPage() const override;
  void GotoNextPage() override;
  int CanGotoPrevPage() const override;
  void GotoPrevPage() override;
  int CanGotoPreviousView() override;
  void GotoPreviousView() override;
  int CanGotoNextView() override;
  void GotoNextView() override;
  void ZoomIn() override;
  void ZoomOut() override;
  void Zoom(float zoom) override;
  int Pinch(CRF_PageView* view, const vx_point& at, const vx_point& anchor, float factor) override;
  void RotateClockwise() override;
  void RotateInverseClockwise() override;
  void SwitchLayout(int showMode) override;
  void SwitchFitMode(int fitMode) override;
  void InvalidateView(const vx_rect* rect) override;
  void InvalidateForegroundView(const vx_rect* rect) override;
  QWidget* GetViewWnd() override { return this; }
  QWidget* GetForegroundViewWnd() override;
  void ShowForegroundView(int show) override;
  vx_rect GetClientRect() const override;
  vx_rect GetPageRect(int index) const override;
  pdf_rect GetPageVisibleRect(int index) override;
  void CopyToClipboard(vx_rect rect) override;
  void SetStoredPoint(const vx_point& point) override { m_ptStored = point; }
  vx_point GetStoredPoint() const { return m_ptStored; }
  void AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) override;
  void AddSignSignature(CRF_PageView* view, const pdf_rect& rect) override;
  void AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) override;
  void AddReviewSignature(CRF_PageView* view, const vx_gpoint& point, const pdf_rect& rect,
                          const pdf_form_control* control,
                          const vx_array_tmpl<tag_RectPointInfo>& rects) override;
  void FillTextFieldByDatetimeControl(CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit,
                                      int option) override;
  void FillTextFieldByTimeControl(CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit) override;
  void FillTextFieldByDictionaryControl(CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit,
                                        vxi_xml2_node* node, void* dict) override;
  void FillTextFieldByHandwriting(CRF_PageView* view, CRF_Annot* widget) override;
  void ExecuteJavaScript(CRF_Annot* widget, pdf_aaction::AActionType trigger,
                         const vx_wstring& script) override;
  void JumpAndFocusWidget(const vx_wstring& fullName, bool flag) override;
  void JumpAndFocusWidget(CRF_Annot* widget) override;
  void ShowRTFReader(CRF_PageView* view, CRF_Annot* widget) override;
  void HideRTFReader() override;
  void EnablePressureEvent(int on) override;
  void SetTips(int show, const QPoint& at, const QRect& rect, const QString& text) override;
  int GetHeightBeforeVirtualKeyboard() override { return m_nHeightBeforeKeyboard; }
  void RecordHeightBeforeVirtualKeyboardAppeared() override;
  IRF_InputMethod* GetInputMethod() override;

  // ---- viewer callbacks
  void OnDrawBkgnd(vx_dib* canvas) override;
  void OnDrawPageShawdow(vx_dib* canvas, CRF_PDFViewerPage* page) override;
  void OnPageVisible(CRF_PDFViewerPage* page, int visible) override;
  void OnZoomPage(int mode) override;
  void OnGotoPage(int index) override;
  void OnRenderError(int index) override;

  bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

  // ---- navigation helpers
  void GotoPagePreview(int page, int flag);
  void GotoPagePreview(int page, float x, float y);
  void ZoomToPreview(int mode, double zoom, int x, int y);
  int ScrollScreen_By_HScroll(int action);
  int ScrollScreen_By_VScroll(int action);
  void ScrollScreen_By_MouseWheel(short delta);
  void Scroll(int dx, int dy, int flag);
  vx_gpoint GetPageVisibleLTPoint(int index);
  void AdjustLayoutData();
  void SetScrolls();
  int GetLineStepX() const { return m_nLineStepX; }
  int GetLineStepY() const { return m_nLineStepY; }

  // ---- input
  bool pointerPressEvent(Qt::MouseButton button, _RF_PointerInfo& info, const QPoint& point);
  bool pointerReleaseEvent(Qt::MouseButton button, _RF_PointerInfo& info, const QPoint& point);
  bool pointerMoveEvent(_RF_PointerInfo& info, const QPoint& point);
  CRF_PageView* GetPageViewAtPoint(const QPoint& point, int* index = nullptr);
  CRF_Annot* GetAnnotAtPoint(const QPoint& point);
  bool IsHandDragging() const { return m_bHandDrag != 0; }
  // Pinch steps as the gesture gives them (started, updated, finished,
  // cancelled), for gestures that arrive as events and for tests.
  void PinchStarted();
  void PinchUpdated(const QPointF& centre, float scale);
  void PinchFinished(const QPointF& centre, float scale);
  void PinchCanceled();
  // A finished tap at a view point.
  void TapFinished(const QPointF& point);

  // The field tip text: the description, then the messages, each escaped
  // as plain text and joined with "<br>".
  static QString BuildFieldTip(const QString& description, const QStringList& messages);

 public slots:
  void OnViewer_HScroll(int action);
  void OnViewer_VScroll(int action);
  void GoToPageDialog();
  bool inputMethodVisible();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The edit-command keys (undo, redo, save with the field committed)
  // are offered here first; non-zero when taken. Nothing by default.
  virtual int EditCommandKeyPress(QKeyEvent* event) { return 0; }
  // The view's own keys when no field or annotation has the focus.
  void HandToolKeyPress(QKeyEvent* event);

 private:
  void Bind(CRF_PdfFrame* frame, CRF_Document* doc);
  void Finish();
  // After the viewer's position changed: scroll bars, repaint, current
  // page, frame.
  void ScrollFollowUp(bool horizontal, bool vertical);
  // After a layout change: scroll bars and steps when current, repaint.
  void Refresh();
  bool IsCurrentScrollable() const;
  // Every made page view gets its rectangle; pages in sight get a view.
  void SyncPageViews();
  void ScheduleRender();
  void RenderSlice();
  void SetCursorStyle();
  void HandleTabKey(bool back);
  bool HandleReturnKey();
  void ShowFieldTip(QEvent* event);
  void GestureEvent(QGestureEvent* event);
  void HandleSignatureEvent(VexoSignatureEvent* event);
  void HandleFillTextFieldEvent(VexoFillTextFieldEvent* event);
  void HandleExecuteJavascriptEvent(VexoExecuteJavascriptEvent* event);
  void HandleJumpAndFocusWidgetEvent(VexoJumpAndFocusWidgetEvent* event);
  void PostFill(int kind, CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit, int option,
                vxi_xml2_node* node, CRF_DCDict* dict);
  void DropPostedCommands();
  // The widget of that full name on the page, or null.
  CRF_Annot* FindWidgetOnPage(int page, const vx_wstring& fullName);
  vx_dib* WatermarkFor() const;
  bool IsFullScreen() const;

  CRF_PdfFrame* m_pFrame;
  CRF_PDFViewer* m_pViewer;
  VexoPDFForegroundView* m_pForegroundView;
  int m_nCurPage;
  int m_nLineStepX;
  int m_nLineStepY;
  int m_bPressWithoutGrab;
  int m_bHandDrag;
  QPoint m_ptLastDrag;
  vx_point m_ptStored;
  int m_bPenDown;
  int m_nGestureMode;
  int m_bToolOnly;
  int m_bPinchStarted;
  QMatrix m_matPinch;
  vx_dib* m_pPinchSnapshot;
  int m_nHeightBeforeKeyboard;
  CRF_InputMethod* m_pInputMethod;
  QTimer m_RenderTimer;
  int m_nSlices;
  bool m_bRenderComplete;

 public:
  QWidget* m_pExitFullScreenButton;
};

#endif  // VEXO_PDF_VIEW_H
