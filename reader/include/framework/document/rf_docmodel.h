// The reader's document model in one place: the pointer and field-event
// records, the view enums, the interfaces through which modules plug tools
// and annotation handlers into documents, and the document, page,
// annotation, page-view, document-view and frame classes. Documents, their
// pages, annotations and views live on the GUI thread.
#ifndef RF_DOCMODEL_H
#define RF_DOCMODEL_H

#include <pthread.h>

#include <vector>

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "PDFWindow/rf_iinput_method.h"
#include "framework/document/rf_document_host.h"
#include "framework/document/rf_file_stamp.h"
#include "framework/viewer/rf_pdfviewer.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class CRF_Annot;
class CRF_DocView;
class CRF_Document;
class CRF_ModifyRecord;
class CRF_ModifyRecords;
class IRF_SignedVersion;
class CRF_Page;
class CRF_PageView;
class CRF_PdfFrame;
class CRF_SourceFile;
class CRF_TextPage;
class IRF_DocumenTip;
class CPDW_Edit;
class IRF_JSRuntime;
class QByteArray;
class QPoint;
class QRect;
class QWidget;
struct RF_Dest;
struct RF_KeptSnapshot;
struct tag_RectPointInfo;
class vxi_xml2_node;
class pdf_dictionary;
class pdf_document;
class pdf_form_control;
class pdf_form_field;
class pdf_page;
class pdf_parser;
class pdf_render_options;
class pdf_dest;
class pdf_stream;
class vx_render_device;

// ------------------------------------------------------------ records

// One pointer event: button and modifier flags (Control 0x02), pressure
// (1.0 for the mouse) and whether a pen's eraser end is used.
struct _RF_PointerInfo {
  int m_nFlag = 0;
  float m_fPressure = 1.0f;
  int m_bEraser = 0;
};

// A field event as scripts see it; the accept flag is true before a run.
struct RF_FieldAction {
  vx_wstring m_wsValue;
  bool m_bRC = true;
  bool m_bWillCommit = false;
  vx_wstring m_wsChange;
  vx_wstring m_wsChangeEx;
  int m_nSelStart = 0;
  int m_nSelEnd = 0;
  bool m_bModifier = false;
  bool m_bShift = false;
  bool m_bKeyDown = false;
  bool m_bFieldFull = false;
};

// What the frame's navigation panel lists.
enum RF_NavigateMode : int {
  RF_NAVIGATE_NONE = 0,
  RF_NAVIGATE_BOOKMARKS = 1,
  RF_NAVIGATE_THUMBNAILS = 2,
  RF_NAVIGATE_ATTACHMENTS = 3,
  RF_NAVIGATE_ANNOTATTACHMENTS = 4,
  RF_NAVIGATE_SIGNATURES = 5
};
// Clockwise quarter turns.
enum RF_RotateMode : int {
  RF_ROTATE_0 = 0,
  RF_ROTATE_90 = 1,
  RF_ROTATE_180 = 2,
  RF_ROTATE_270 = 3
};

// Document types by their XFA content.
#define RF_DOCTYPE_PDF 0
#define RF_DOCTYPE_XFA_DYNAMIC 1  // XFA with NeedsRendering
#define RF_DOCTYPE_XFA_STATIC 2
// How a file was opened (ParseFile's type).
#define RF_OPEN_LOCAL 0
#define RF_OPEN_DOWNLOAD 1

// PDF user access bits the framework tests.
#define RF_PERM_PRINT 0x04
#define RF_PERM_MODIFY 0x08
#define RF_PERM_ANNOTATE 0x20
#define RF_PERM_FILLFORM 0x100

// ------------------------------------------------------------ interfaces

class IRF_Module {
 public:
  virtual ~IRF_Module() {}
  virtual vx_string GetModuleName() const = 0;
};

// A tool of one document; every int operation answers non-zero when it took
// the event, which then reaches nothing else.
class IRF_ToolHandler {
 public:
  virtual ~IRF_ToolHandler() {}
  virtual vx_string GetName() const = 0;
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  // Work the tool holds that is not an annotation yet (strokes drawn)
  // becomes one now, before a save; the tool stays the current one.
  virtual void CommitPending() {}
  // Non-zero while the tool holds such work (a stroke being drawn too).
  virtual int HasPending() const { return 0; }
  // For a copy kept as the person works: the work is in the document from
  // KeepPending until KeptPending, which takes it out again once the copy
  // is taken, so the tool goes on as if nothing happened (a stroke drawn
  // across the copy stays one, its undo too). The default commits for good.
  virtual void KeepPending() { CommitPending(); }
  virtual void KeptPending() {}
  // Takes back the last step of that work (`redo` 0) or puts back the last
  // one taken back (`redo` 1); 0 when there is no such step, for the
  // document's own undo to go on.
  virtual int UndoPending(int redo) { return 0; }
  virtual int OnLButtonDown(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnLButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnLButtonDblClk(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonDown(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonDblClk(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonDown(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonDblClk(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMouseMove(CRF_PageView*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMouseWheel(CRF_PageView*, _RF_PointerInfo&, short, vx_point) { return 0; }
  virtual void OnMouseEnter(CRF_PageView*, _RF_PointerInfo&, vx_point) {}
  virtual void OnMouseLeave(CRF_PageView*, _RF_PointerInfo&, vx_point) {}
  virtual int OnKeyDown(unsigned int, unsigned int, unsigned int) { return 0; }
  virtual int OnKeyUp(unsigned int, unsigned int, unsigned int) { return 0; }
  virtual int OnChar(unsigned int, unsigned int, unsigned int) { return 0; }
  virtual void OnSize(CRF_PageView*, vx_size) {}
  virtual void OnSizeForeground(CRF_PageView*, vx_size) {}
  virtual void OnDraw(CRF_PageView*, void*, vx_rect&) {}
  virtual void OnDrawForeground(CRF_PageView*, void*, vx_rect&) {}
};

// The handler of one annotation subtype in one document. The document asks
// it about an annotation only while CanAnswer is non-zero.
class IRF_AnnotHandler {
 public:
  virtual ~IRF_AnnotHandler() {}
  virtual vx_string GetType() const = 0;
  // Null leaves the engine annotation without an object of this handler.
  virtual CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page);
  virtual void ReleaseAnnot(CRF_Annot* annot);
  virtual void OnCreate(CRF_Annot*) {}
  virtual void OnRelease(CRF_Annot*) {}
  virtual int CanAnswer(CRF_Annot*) const { return 0; }
  // The box in view pixels for hit-testing, repainting and clipping.
  virtual vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot);
  virtual int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point);
  virtual int OnLButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnLButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnLButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonUp(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnRButtonDblClk(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMouseMove(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, vx_point) { return 0; }
  virtual int OnMouseWheel(CRF_PageView*, CRF_Annot*, _RF_PointerInfo&, short, vx_point) {
    return 0;
  }
  virtual void OnMouseEnter(CRF_PageView*, CRF_Annot*, unsigned int) {}
  virtual void OnMouseLeave(CRF_PageView*, CRF_Annot*, unsigned int) {}
  virtual int OnSetFocus(CRF_Annot*) { return 0; }
  // 0 refuses to give the focus up, which only a selection change honours.
  // The base lets it go: a handler that ignores focus must not pin it.
  virtual int OnKillFocus(CRF_Annot*) { return 1; }
  virtual int OnSelected(CRF_Annot*) { return 0; }
  virtual int OnDeselected(CRF_Annot*) { return 0; }
  virtual int OnKeyDown(CRF_Annot*, unsigned int, unsigned int, unsigned int) { return 0; }
  virtual int OnKeyUp(CRF_Annot*, unsigned int, unsigned int, unsigned int) { return 0; }
  virtual int OnChar(CRF_Annot*, unsigned int, unsigned int, unsigned int) { return 0; }
  virtual void OnDraw(CRF_PageView*, CRF_Annot*, vx_render_device*, const vx_matrix*) {}
  virtual void OnDraw(CRF_PageView*, CRF_Annot*, void*, vx_rect&) {}
};

class IRF_DocEventHandler {
 public:
  virtual ~IRF_DocEventHandler() {}
  virtual void OnDocWillOpen(CRF_Document*) {}
  virtual void OnDocDidOpen(CRF_Document*) {}
  virtual void OnDocWillClose(CRF_Document*) {}
  virtual void OnDocDidClose(CRF_Document*) {}
  virtual void OnDocWillSave(CRF_Document*) {}
  virtual void OnDocDidSave(CRF_Document*) {}
  virtual void OnDocDidModify(CRF_Document*) {}
  virtual void OnDocPermissionsDidChange(CRF_Document*) {}
};

// One undoable step; Release frees it.
class IRF_UndoItem {
 public:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual vx_wstring GetDescription() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IRF_UndoItem() {}
};

// Told when an observed object goes.
class IRF_ObjectObserver {
 public:
  virtual ~IRF_ObjectObserver() {}
  virtual void OnObjectDestroyed(void* object) = 0;
};

class CRF_Observable {
 public:
  CRF_Observable() {}
  virtual ~CRF_Observable();
  void AddObserver(IRF_ObjectObserver* observer);
  void RemoveObserver(IRF_ObjectObserver* observer);
  // Tells every observer now, once; the destructor tells those left.
  void NotifyObservers();

 private:
  CRF_Observable(const CRF_Observable&) = delete;
  CRF_Observable& operator=(const CRF_Observable&) = delete;
  vx_array_tmpl<IRF_ObjectObserver*> m_Observers;
};

// ------------------------------------------------------------ undo

// The document's undo stack, guarded by a recursive lock that handlers may
// hold around a deletion.
class CRF_Undo {
 public:
  explicit CRF_Undo(IRF_DocumentHost* reader);
  virtual ~CRF_Undo();

  // Pushes the item (null is ignored) and drops the redo list.
  void AddUndoItem(IRF_UndoItem* item);
  int CanUndo() const;
  int CanRedo() const;
  int Undo();
  int Redo();
  void ClearUndo();
  // Takes the item off whichever list holds it and releases it (a step
  // whose subject went); 0 when neither list holds it.
  int RemoveUndoItem(IRF_UndoItem* item);

  pthread_mutex_t m_UndoMutex;

 private:
  CRF_Undo(const CRF_Undo&) = delete;
  CRF_Undo& operator=(const CRF_Undo&) = delete;

  IRF_DocumentHost* m_pUndoReader;
  vx_array_tmpl<IRF_UndoItem*> m_UndoList;
  vx_array_tmpl<IRF_UndoItem*> m_RedoList;
};

// ------------------------------------------------------------ views

// One page shown in one document view.
class CRF_PageView {
 public:
  CRF_PageView(CRF_DocView* docView, CRF_Page* page);
  virtual ~CRF_PageView() {}

  CRF_DocView* GetDocView() const { return m_pDocView; }
  CRF_Page* GetPage() const { return m_pPage; }
  int GetPageIndex() const { return m_nPageIndex; }

  // The page's rectangle in view pixels.
  vx_rect GetPageViewRect() const { return m_PageViewRect; }
  void SetPageViewRect(const vx_rect& rect) { m_PageViewRect = rect; }
  // Page space to view pixels through the page's box and the view's turn.
  vx_matrix GetDisplayMatrix() const;
  vx_gpoint DocPointFromViewPoint(vx_point point) const;
  vx_point ViewPointFromDocPoint(vx_gpoint point) const;
  pdf_rect DocRectFromViewRect(vx_rect rect) const;
  // Normalised: left <= right, top <= bottom.
  vx_rect ViewRectFromDocRect(pdf_rect rect) const;
  float ViewLineWidthFromDoc(float width) const;
  // Null: the whole page view.
  void InvalidateRect(const vx_rect* rect);

  CRF_DocView* m_pDocView;
  CRF_Page* m_pPage;
  int m_nPageIndex;
  int m_bVisible;
  vx_rect m_PageViewRect;
};

// The abstract view of a document; the windows implement it. It is also
// the content provider of the page viewer its window shows: the pages of
// its document, drawn with their annotations.
class CRF_DocView : public IRF_PDFViewerContentProvider {
 public:
  CRF_DocView(IRF_DocumentHost* reader, CRF_Document* document);
  ~CRF_DocView() override;

  IRF_DocumentHost* GetReader() const { return m_pReader; }
  CRF_Document* GetDocument() const { return m_pDocument; }

  // Page views by page index, made on first use for pages of the document.
  CRF_PageView* GetPageView(int index);
  // The page view when it has been made, else null.
  CRF_PageView* FindPageView(int index) const;
  int CountPageViews() const { return m_PageViews.GetSize(); }
  int GetPageViewIndex(CRF_PageView* view) const;
  void ClearPageViews();
  // The document is closing: rendering stops, the page views go and the
  // view no longer reaches the document. Views that queue work for later
  // drop it here too.
  virtual void OnDocumentClosing();

  // Content provider: the document's pages. Sizes are 0 outside the pages.
  int CountPages() override;
  int GetPageSize(int index, float* width, float* height) override;
  IRF_PDFViewerRenderJob* StartRenderPage(int index, vx_dib* bitmap,
                                          const pdf_page_render_params& params) override;
  pdf_document* GetDestDocument() override;

  // The view's own operations; the defaults do nothing and answer 0.
  virtual void UpdateToolBarUi() {}
  virtual int GetScrollBarPos(int bar) { return 0; }
  virtual void SetScrollBarPos(int bar, int pos) {}
  virtual void SetScrollBarSizes() {}
  virtual void SetScrollY(int y) {}
  virtual void UpdateUI() {}
  virtual void AddRecord(int unused) {}
  virtual void ShowTipPanel(int show) {}
  virtual IRF_DocumenTip* GetDocumentTip() { return nullptr; }
  virtual int IsNavigatePanelVisible() { return 0; }
  virtual int GetNavigateMode() { return RF_NAVIGATE_NONE; }
  virtual void SetNavigateMode(RF_NavigateMode mode) {}
  virtual void ReloadSignaturesNaviga(int showHistory) {}
  virtual int GetShowMode() const { return RF_SHOW_SINGLE; }
  virtual int GetFitMode() const { return RF_ZOOM_VALUE; }
  // The view's turn of its pages in clockwise quarter turns, 0 to 3.
  virtual int GetRotation() const { return 0; }
  int GetViewRotation() const { return GetRotation(); }
  virtual float GetZoom() const { return 1.0f; }
  virtual vx_point GetCurrentScrollPos() const { return vx_point(); }
  virtual int GetCurrentPageIndex() const { return 0; }
  virtual CRF_PageView* GetCurrentPageView() const { return nullptr; }
  virtual int GotoPage(int index) { return 0; }
  virtual int GotoPage(pdf_dest& dest) { return 0; }
  virtual int GotoPage(RF_Dest& dest) { return 0; }
  virtual void GotoPageView(int page, float x, float y) {}
  virtual int IsFirstPage() const { return 1; }
  virtual void GotoFirstPage() {}
  virtual int IsLastPage() const { return 1; }
  virtual void GotoLastPage() {}
  virtual int CanGotoNextPage() const { return 0; }
  virtual void GotoNextPage() {}
  virtual int CanGotoPrevPage() const { return 0; }
  virtual void GotoPrevPage() {}
  virtual int CanGotoPreviousView() { return 0; }
  virtual void GotoPreviousView() {}
  virtual int CanGotoNextView() { return 0; }
  virtual void GotoNextView() {}
  virtual void ZoomIn() {}
  virtual void ZoomOut() {}
  virtual void Zoom(float zoom) {}
  // Zooms by `factor` keeping the page point under `at` at the view point
  // `anchor`.
  virtual int Pinch(CRF_PageView* view, const vx_point& at, const vx_point& anchor, float factor) {
    return 0;
  }
  virtual void RotateClockwise() {}
  virtual void RotateInverseClockwise() {}
  virtual void SwitchLayout(int showMode) {}
  virtual void SwitchFitMode(int fitMode) {}
  // Null: repaint the whole view.
  virtual void InvalidateView(const vx_rect* rect) {}
  virtual void InvalidateForegroundView(const vx_rect* rect) {}
  virtual void OnUpdateModifiedState() {}
  virtual QWidget* GetViewWnd() { return nullptr; }
  virtual QWidget* GetForegroundViewWnd() { return nullptr; }
  virtual void ShowForegroundView(int show) {}
  virtual vx_rect GetClientRect() const { return vx_rect(); }
  // The page's rectangle in view pixels; empty when it is not shown.
  virtual vx_rect GetPageRect(int index) const { return vx_rect(); }
  virtual pdf_rect GetPageVisibleRect(int page) { return pdf_rect(); }
  // Copies the part of the rectangle (view pixels) inside the view.
  virtual void CopyToClipboard(vx_rect rect) {}
  virtual void PrintDocument() {}
  virtual void SetStoredPoint(const vx_point& point) {}
  // Commands posted to the view and run from the event loop: signing and
  // the text-field pickers (the modules' through rf_module_commands.h).
  virtual void AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) {}
  virtual void AddSignSignature(CRF_PageView* view, const pdf_rect& rect) {}
  virtual void AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) {}
  virtual void AddReviewSignature(CRF_PageView* view, const vx_gpoint& point, const pdf_rect& rect,
                                  const pdf_form_control* control,
                                  const vx_array_tmpl<tag_RectPointInfo>& rects) {}
  virtual void FillTextFieldByDatetimeControl(CRF_PageView* view, CRF_Annot* widget,
                                              CPDW_Edit* edit, int option) {}
  virtual void FillTextFieldByTimeControl(CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit) {}
  // `dict` is the form layer's dictionary (CRF_DCDict).
  virtual void FillTextFieldByDictionaryControl(CRF_PageView* view, CRF_Annot* widget,
                                                CPDW_Edit* edit, vxi_xml2_node* node, void* dict) {}
  virtual void FillTextFieldByHandwriting(CRF_PageView* view, CRF_Annot* widget) {}
  virtual void ShowRTFReader(CRF_PageView* view, CRF_Annot* widget) {}
  virtual void HideRTFReader() {}
  virtual void EnablePressureEvent(int enable) { m_bPressureEvent = enable; }
  // Shows (non-zero) or hides the tip `text` (rich text) at a view point
  // until the pointer leaves `rect`.
  virtual void SetTips(int show, const QPoint& at, const QRect& rect, const QString& text) {}
  virtual int GetHeightBeforeVirtualKeyboard() { return 0; }
  virtual void RecordHeightBeforeVirtualKeyboardAppeared() {}
  virtual IRF_InputMethod* GetInputMethod() { return nullptr; }
  // Queues a request to scroll to the named field and focus it; the view
  // hands it back through CRF_Document::DeliverFocusRequest later, on the
  // GUI thread. The base delivers at once.
  virtual void JumpAndFocusWidget(const vx_wstring& fullName, bool flag);
  // The same for one widget, a neighbour in the tab order: posted, then
  // focused as a Tab step focuses (TabToWidget) when still on its page.
  virtual void JumpAndFocusWidget(CRF_Annot* widget);
  // Queues a field script of a widget shown in this view; it runs later
  // from the event loop through the action handler with a record holding
  // the field's value. A script whose widget, page view or document goes
  // first is dropped unrun.
  virtual void ExecuteJavaScript(CRF_Annot* widget, pdf_aaction::AActionType trigger,
                                 const vx_wstring& script);
  int CountQueuedScripts() const { return (int)m_Scripts.size(); }
  // Runs the oldest queued script; 0 when none was left.
  int RunQueuedScript();

  IRF_DocumentHost* m_pReader;
  CRF_Document* m_pDocument;
  int m_bEnableScroll;
  int m_bEnableInteract;
  int m_bPressureEvent;
  CRF_PageView* m_pCapturedPageView;
  int m_nCaretX;
  int m_nCaretY;

 private:
  CRF_DocView(const CRF_DocView&) = delete;
  CRF_DocView& operator=(const CRF_DocView&) = delete;
  struct queued_script {
    CRF_PageView* view;
    CRF_Annot* widget;
    pdf_aaction::AActionType trigger;
    vx_wstring script;
  };
  // Drops the queued scripts of a widget that goes.
  class script_watch : public IRF_ObjectObserver {
   public:
    explicit script_watch(CRF_DocView* view) : m_pView(view) {}
    void OnObjectDestroyed(void* object) override;

   private:
    CRF_DocView* m_pView;
  };
  void DropScripts(CRF_PageView* view, CRF_Annot* widget);
  vx_array_tmpl<CRF_PageView*> m_PageViews;
  std::vector<queued_script> m_Scripts;
  script_watch m_ScriptWatch;
  quint64 m_nViewSerial;
};

// The frame around a document view; the windows implement it. The
// virtual operations come in the frame's slot order; the defaults do
// nothing and answer 0 or null.
class CRF_PdfFrame {
 public:
  explicit CRF_PdfFrame(CRF_Document* document) : m_pDocument(document) {}
  virtual ~CRF_PdfFrame() {}

  virtual IRF_DocumentHost* GetReader() const;
  // The frame's document view: by default the document's current view.
  virtual CRF_DocView* GetPDFView() const;
  virtual QWidget* GetViewWnd() const { return nullptr; }
  virtual QString GetFilePath() const { return QString(); }
  virtual void UpdateToolBarUi() {}
  // Bar 0 horizontal, any other vertical.
  virtual int GetScrollBarPos(int bar) { return 0; }
  virtual void SetScrollBarPos(int bar, int pos) {}
  virtual void SetScrollBarSizes() {}
  virtual void UpdateUI() {}
  virtual void ShowFullScreen(int show) {}
  virtual int IsFullScreen() const { return 0; }
  virtual int IsTipBarVisible() const { return 0; }
  virtual void ShowTipBar(bool show) {}
  virtual IRF_DocumenTip* GetDocumentTip() { return nullptr; }
  virtual int IsNavigatePanelVisible() const { return 0; }
  virtual void ShowNavigatePanel(bool show) {}
  virtual int GetNavigateMode() { return RF_NAVIGATE_NONE; }
  virtual void SetNavigateMode(RF_NavigateMode mode) {}
  virtual void ReloadSignaturesNaviga(int showHistory) {}
  virtual void UpdateSource(const QString& source) {}
  virtual pdf_form_control* GetSelectedControl() const { return nullptr; }
  virtual void SetSelectedControl(pdf_form_control* control) {}
  virtual void UpdateControl(pdf_form_control* control) {}
  virtual void UpdateControls(vx_array_tmpl<pdf_form_control*>& oldControls,
                              vx_array_tmpl<pdf_form_control*>& newControls) {}
  virtual void ChangePickFieldsStatus() {}
  virtual void ShowRTFReader(CRF_PageView* view, CRF_Annot* widget) {}
  virtual void HideRTFReader() {}

  CRF_Document* GetDocument() const { return m_pDocument; }

  // Forwarders to the frame's document view; without one they do nothing
  // and answer 0 (-1 for the page index).
  int GetCurrentPageIndex() const;
  int GotoPage(int index);
  void GotoFirstPage();
  void GotoPrevPage();
  void GotoNextPage();
  void GotoLastPage();
  int IsFirstPage() const;
  int IsLastPage() const;
  int CanGotoNextPage() const;
  int CanGotoPrevPage() const;
  void ZoomIn();
  void ZoomOut();
  void Zoom(float zoom);
  int GetFitMode() const;
  void SwitchFitMode(int fitMode);
  void PrintDocument();
  // The rotation of the frame's view.
  int GetRotation() const;
  void InvalidateView(const vx_rect* rect);

  CRF_Document* m_pDocument;
};

// ------------------------------------------------------------ annotations

// The framework's object over one engine annotation of a loaded page.
class CRF_Annot : public CRF_Observable {
 public:
  CRF_Annot(pdf_annot* annot, CRF_Page* page);
  ~CRF_Annot() override;

  virtual vx_string GetType() const;
  virtual int GetFlags() const;
  virtual pdf_rect GetRect() const;
  virtual int IsAppearanceValid();
  virtual int IsAppearanceShared(unsigned int objnum);
  // Regenerates the appearance. The base has none to make: it logs and
  // answers 0, since a file can lead here.
  virtual int ResetAppearance();
  virtual int DrawAppearance(vx_render_device* device, const vx_matrix* matrix,
                             pdf_annot::AppearanceMode mode, const pdf_render_options* options);

  CRF_Page* GetPage() const { return m_pPage; }
  CRF_Document* GetDocument() const;
  pdf_annot* GetPDFAnnot() const { return m_pAnnot; }
  pdf_dictionary* GetAnnotDict() const;
  IRF_AnnotHandler* GetAnnotHandler() const { return m_pHandler; }
  bool IsWidget() const { return GetType() == "Widget"; }

  void SetFlags(unsigned int flags);
  int IsVisible() const;
  void SetVisible(int visible);
  void SetRect(const pdf_rect& rect);
  vx_wstring GetContents() const;
  void SetContents(const vx_wstring& text);
  vx_wstring GetAnnotName() const;
  void SetAnnotName(const vx_wstring& name);
  vx_wstring GetAnnotAuthor() const;
  void SetAnnotAuthor(const vx_wstring& author);
  vx_string GetModifiedDate() const;
  void SetModifiedDate(const vx_string& pdfDate);
  void SetDefaultModifiedDate();
  void SetDefaultFlags();
  void SetDefaultAuthor();
  void SetDefaultAnnotName();
  vx_string GetAppState() const;
  void SetAppState(const vx_string& state);
  // r | g << 8 | b << 16; parts of C outside 0..1 are clamped.
  unsigned int GetColor() const;
  void SetColor(unsigned int color);
  int GetBorderWidth() const;
  void SetBorderWidth(float width);
  // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline.
  int GetBorderStyle() const;
  void SetBorderStyle(int style);
  void GetBorderDash(vx_array_tmpl<int>& dash) const;
  void SetBorderDash(const vx_array_tmpl<int>& dash);
  pdf_action GetAction() const;
  void SetAction(const pdf_action& action);
  void RemoveAction();
  pdf_action GetAAction(pdf_aaction::AActionType trigger) const;
  void SetAAction(pdf_aaction::AActionType trigger, const pdf_action& action);
  void RemoveAAction(pdf_aaction::AActionType trigger);
  int IsSelected(CRF_PageView* view) const;
  int IsFocus(CRF_PageView* view) const;
  void ClearCachedAP();

  // Writes an appearance stream AP[mode] (or AP[mode][state]) with the box,
  // matrix and content; a new indirect stream when there is none, or when
  // asked and the present one is shared. Null without a document.
  pdf_stream* WriteAppearance(const vx_string& mode, const pdf_rect& bbox, const vx_matrix& matrix,
                              const vx_string& contents, const vx_string& state, int newIfShared);
  // A graphics state of that opacity under `name` in the stream's resources.
  void SetStreamExtGState(pdf_stream* stream, const vx_string& name, float opacity);

  CRF_Page* m_pPage;
  pdf_annot* m_pAnnot;
  IRF_AnnotHandler* m_pHandler;
  int m_bSelected;
  int m_bFocus;
};

// ------------------------------------------------------------ pages

class CRF_Page {
 public:
  CRF_Page(CRF_Document* document, int index);
  virtual ~CRF_Page();

  CRF_Document* GetDocument() const { return m_pDocument; }
  pdf_page* GetPDFPage() const { return m_pPage; }
  pdf_dictionary* GetPageDict() const;
  int GetPageIndex() const;
  int IsParsed() const;
  void ParseContents();
  // The page's text model, made (and the page parsed) on first use; null
  // for a page without an engine page. The page owns it.
  CRF_TextPage* GetTextPage();

  // Makes the annotation objects once, in PDF order, then tells their
  // handlers (OnCreate).
  void LoadAnnots();
  int IsAnnotsLoaded() const { return m_bAnnotsLoaded; }
  int CountAnnots() const { return m_AnnotArray.GetSize(); }
  CRF_Annot* GetAnnotAt(int index) const;
  int IsValidAnnot(CRF_Annot* annot) const;
  CRF_Annot* FindAnnot(pdf_dictionary* dict) const;
  // The top-most annotation under a view point (open pop-ups only), of the
  // type when one is given.
  CRF_Annot* GetAnnot(CRF_PageView* view, vx_point point, const char* type = nullptr);
  CRF_Annot* NewAnnot(pdf_annot* annot, CRF_Page* page);
  // -1 appends; null for a dictionary without Subtype.
  CRF_Annot* AddAnnot(pdf_dictionary* dict, int index);
  // A new dictionary of that subtype and rectangle, appended.
  CRF_Annot* AddAnnot(const char* subtype, const pdf_rect& rect);
  // Clears the document's hold on it, tells its observers, releases it and
  // takes it out of Annots; an annotation not on the page is ignored.
  void RemoveAnnot(CRF_Annot* annot);

  void DrawAnnots(CRF_PageView* view, vx_render_device* device, const vx_matrix& matrix);
  void DrawAnnotsByPainter(CRF_PageView* view, void* painter, vx_rect& clip);
  // Repaints the annotation in every view of the document.
  void UpdateAllViews(CRF_PageView* view, CRF_Annot* annot);

  pdf_annot_list* GetAnnotList() const { return m_pAnnotList; }

 private:
  CRF_Page(const CRF_Page&) = delete;
  CRF_Page& operator=(const CRF_Page&) = delete;
  void ReleaseAnnotObject(CRF_Annot* annot);

  CRF_Document* m_pDocument;
  int m_nIndex;
  pdf_page* m_pPage;
  pdf_annot_list* m_pAnnotList;
  vx_array_tmpl<CRF_Annot*> m_AnnotArray;
  int m_bAnnotsLoaded;
  CRF_TextPage* m_pTextPage;
};

// ------------------------------------------------------------ Filespec dictionaries

class vxi_stream_reader;

// A Filespec dictionary with its embedded file. A wrapper over null makes
// its own with CreateFileSpecObj.
class CRF_FileSpec {
 public:
  explicit CRF_FileSpec(pdf_dictionary* dict) : m_pDict(dict), m_pDocument(nullptr) {}

  pdf_dictionary* GetDict() const { return m_pDict; }
  // The embedded file (EF/F), or null.
  pdf_stream* GetFileStream() const;
  // The file name: UF as text, else F.
  vx_wstring GetDA_F() const;
  vx_wstring GetDA_Desc() const;
  // The name's extension without the dot; empty when it has none.
  vx_wstring GetFileExt() const;
  // The name as a file name may use it (RF_SafeFileBaseName).
  vx_wstring GetSafeFileName() const;
  // A new indirect Filespec dictionary (Type Filespec, empty Desc) with an empty
  // embedded-file stream; its object number, 0 when it cannot be made.
  uint32_t CreateFileSpecObj(pdf_document* doc);
  // Embeds the file's bytes with their size, dates, MD5 check sum, MIME
  // subtype and names; 0 (nothing changed) when the file cannot be read or
  // there is no embedded stream.
  int AttachFile(const vx_wstring& path);
  int AttachFileStream(const vx_wstring& name, vxi_stream_reader* data);
  int ReAttachFileStream(const vx_wstring& name, vxi_stream_reader* data);
  // Deletes the Filespec dictionary and its embedded file from the document and
  // forgets them.
  void DeleteFileSpecObj(pdf_document* doc);

 private:
  int Embed(const vx_wstring& name, const unsigned char* data, int size);

  pdf_dictionary* m_pDict;
  pdf_document* m_pDocument;
};

// A name tree of the catalog's Names dictionary ("EmbeddedFiles"...).
class CRF_NameTree {
 public:
  CRF_NameTree(pdf_document* doc, const char* category) : m_pDocument(doc), m_Category(category) {}
  // Every name with its value, in tree order; the count. Nodes deeper
  // than 32 levels, or met twice, are not followed.
  int EnumerateAllNames(vx_objectarray_tmpl<vx_wstring>& names,
                        vx_array_tmpl<pdf_object*>& values) const;
  // Sets the name to a reference, kept sorted in the leaf whose range holds
  // it (widening the ranges above), making the tree when missing.
  int SetName(const vx_wstring& name, uint32_t objnum);
  // Takes the name out of the root's Names array; 0 when it is not there.
  int RemoveName(const vx_wstring& name);
  // Takes out every entry whose value is that object; how many went.
  int RemoveValue(pdf_object* value);

 private:
  pdf_dictionary* GetRoot(int create) const;

  pdf_document* m_pDocument;
  vx_string m_Category;
};

// The catalog's embedded files (the EmbeddedFiles name tree) of a document.
class CRF_FileAttachment {
 public:
  explicit CRF_FileAttachment(pdf_document* doc) : m_pDocument(doc) {}
  // The Filespec dictionaries in name-tree order; their count.
  int GetFileAttachments(vx_array_tmpl<pdf_object*>& list) const;
  // Lists an indirect Filespec dictionary under its file name ("Untitled
  // Object %d" without one); a name another file holds gets " (2)", " (3)"...
  // so no attachment drops out of the list. 1 when listed (also when it
  // already was), 0 for a direct object or no document.
  int AddFileAttachment(pdf_object* filespec);
  // Removes every entry of that Filespec dictionary; the objects stay.
  // How many entries went.
  int DelFileAttachment(pdf_object* filespec);

 private:
  pdf_document* m_pDocument;
};

// A name from a file made safe as a file name: its last path component
// without control characters; "attachment" when nothing usable is left
// ("", ".", "..").
vx_wstring RF_SafeFileBaseName(const vx_wstring& name);

// The file name of a Filespec dictionary: UF as text, else F; empty when neither.
vx_wstring FileSpec_GetName(pdf_dictionary* dict);
// Params of the Filespec dictionary's EF/F stream, or null.
pdf_dictionary* FileSpec_Get_EF_F(pdf_dictionary* dict);

// ------------------------------------------------------------ documents

// The form layer's share of a recorded field change: the field's value
// state (last value, who, when, why). The form layer installs it on each
// document; without one nothing is kept.
class IRF_FieldValueStateHook {
 public:
  virtual ~IRF_FieldValueStateHook() {}
  virtual void UpdateFieldValueState(CRF_Document* document, const vx_wstring& fullName,
                                     const vx_wstring& value, int handwriting,
                                     const vx_string& pdfDate, const vx_wstring& reason,
                                     const vx_wstring& userID, const vx_wstring& userName,
                                     const vx_wstring& valueParams) = 0;
};

class CRF_Document : public CRF_Undo {
 public:
  CRF_Document(IRF_DocumentHost* reader, int design = 0);
  ~CRF_Document() override;

  // A new document of the reader from a file, equipped with the reader's
  // handlers and added to its list; null for an empty path or a file that
  // does not parse. `type` is how it was opened (RF_OPEN_*).
  static CRF_Document* ParseFile(IRF_DocumentHost* reader, const wchar_t* path, int type,
                                 const char* password = nullptr);
  static CRF_Document* ParseMemory(IRF_DocumentHost* reader, const void* data, int size, int type);
  // The same over a stream, which the document takes over: it reads from
  // it while it lives and releases it, also when it does not parse.
  static CRF_Document* ParseStream(IRF_DocumentHost* reader, vxi_stream_reader* stream, int type);
  // The same over a copy of the bytes that the document keeps.
  static CRF_Document* ParseOwnedMemory(IRF_DocumentHost* reader, const QByteArray& data, int type);
  // One signed revision of a document: the first `length` bytes of its
  // file as a document of its own, its parent `document`, keeping only the
  // permissions both have, less 0x528. Null on failure.
  static CRF_Document* ParseSignedVersion(IRF_DocumentHost* reader, CRF_Document* document,
                                          uint32_t length);
  // The same for one signed revision that the signature module found; the
  // new document remembers which, so GetSignedVersion answers it.
  static CRF_Document* ParseSignedVersion(IRF_DocumentHost* reader, CRF_Document* document,
                                          const IRF_SignedVersion* version);
  // The document saved to memory and opened again, with the same object
  // numbers and permissions, its parent the source. Null on failure.
  static CRF_Document* ParseCopyedVersion(IRF_DocumentHost* reader, CRF_Document* source);
  // Tells the reader, takes the document out of its list and deletes it.
  static void CloseDocument(IRF_DocumentHost* reader, CRF_Document* document);

  IRF_DocumentHost* GetReader() const { return m_pReader; }
  pdf_document* GetPDFDocument() const { return m_pPDFDoc; }
  // The form layer, made on the first call that asks for it.
  // The form layer; made on first use with `create` (null without a
  // factory or an engine document).
  IRF_FormLayer* GetFormLayer(int create = 1);
  IRF_AnnotHandler* GetWidgetHandler() const { return GetAnnotHandlerByType("Widget"); }
  pdf_parser* GetParser() const { return m_pParser; }
  // 0 plain, 1 XFA needing rendering, 2 other XFA.
  int GetDocumentType() const;
  int GetOpenType() const { return m_nOpenType; }
  void SetOpenType(int type) { m_nOpenType = type; }
  // The local redirect path when set, else the working path; never a URL.
  const vx_wstring& GetFilePath() const;
  void SetFilePath(const vx_wstring& path) { m_wsFilePath = path; }
  void SetRedirectPath(const vx_wstring& path) { m_wsRedirectPath = path; }
  const vx_wstring& GetRedirectPath() const { return m_wsRedirectPath; }
  CRF_Document* GetParentDocument() const { return m_pParentDoc; }
  void SetParentDocument(CRF_Document* parent) { m_pParentDoc = parent; }
  pdf_dictionary* GetFSDict() const { return m_pFSDict; }
  void SetFSDict(pdf_dictionary* dict) { m_pFSDict = dict; }
  int IsAttachment() const { return m_pParentDoc && m_pFSDict; }
  int IsFileReadOnly() const;
  int IsFileNA() const;
  int IsFileVoid() const;

  int IsSignedVersion() const { return m_bSignedVersion; }
  // The signed revision this document shows, found again through the
  // signature module's provider while its parent is open; null for an
  // ordinary document, one opened by length only, or once the parent or its
  // revision list is gone.
  IRF_SignedVersion* GetSignedVersion() const;
  int IsEncrypted() const;
  // Whether any signature field of the form holds a signature.
  int HasSignedSignature() const;
  // What signing the document allows: filling and signing fields,
  // annotation and review signatures, certification.
  int CanFillSign() const;
  int CanAnnotSign() const;
  int CanReview() const { return CanAnnotSign(); }
  int CanCertify() const;

  unsigned int GetPermissions() const { return m_dwPermissions; }
  // Tells the reader when the bits change.
  void SetPermissions(unsigned int permissions);

  // Pages, made on first use; null outside the range.
  int GetPageCount() const { return m_PageArray.GetSize(); }
  // Page assembly is not offered: removes nothing and answers false.
  bool DeletePages(int first, int count);
  // A page the engine document has just inserted at `index`: the page list
  // takes its place, and every view lets its page views go, since they are
  // found by position. False for an index beyond the pages.
  bool OnPageInserted(int index);
  CRF_Page* GetPage(int index);
  int GetPageIndex(const CRF_Page* page) const;
  // Forgets the appearance forms the made pages' annotations keep: reading
  // the file again replaces the stream dictionaries they point into.
  void DropAppearanceCaches();
  // Reads the document again from path (after a save to it) and drops the
  // appearance caches that pointed into the old reading; false when the
  // file could not be read.
  bool ReadBack(const wchar_t* path);

  // Handlers: filed under their name or type, owned by the document.
  int RegisterToolHandler(IRF_ToolHandler* handler);
  int RegisterAnnotHandler(IRF_AnnotHandler* handler);
  IRF_ToolHandler* GetToolHandlerByName(const char* name) const;
  IRF_AnnotHandler* GetAnnotHandlerByType(const char* type) const;
  void ClearMessageHandlers();

  // Views.
  void AddDocView(CRF_DocView* view);
  void DeleteDocView(CRF_DocView* view);
  int CountDocViews() const { return m_DocViewArray.GetSize(); }
  CRF_DocView* GetDocView(int index) const;
  CRF_DocView* GetCurrentDocView() const { return m_pCurrentDocView; }
  void SetCurrentDocView(CRF_DocView* view);
  // Invalidates every view but `except`.
  void UpdateAllViews(CRF_DocView* except = nullptr);
  // The rectangle in every view showing the page.
  void UpdateAllViews(CRF_Page* page, const pdf_rect& rect);

  // Events from a page view. The current tool sees them first; annotations
  // only when `reachAnnots` is set. Non-zero when taken.
  int OnLButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point, int reachAnnots = 1);
  int OnLButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point, int reachAnnots = 1);
  int OnMouseMove(CRF_PageView* view, _RF_PointerInfo& info, vx_point point, int reachAnnots = 1);
  int OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnMButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnMButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnMButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnRButtonDown(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnRButtonUp(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnRButtonDblClk(CRF_PageView* view, _RF_PointerInfo& info, vx_point point);
  int OnMouseWheel(CRF_PageView* view, _RF_PointerInfo& info, short delta, vx_point point);
  int OnKeyDown(unsigned int key, unsigned int count, unsigned int flags);
  int OnKeyUp(unsigned int key, unsigned int count, unsigned int flags);
  int OnChar(unsigned int key, unsigned int count, unsigned int flags);
  void OnSize(CRF_PageView* view, vx_size size);
  void OnSizeForeground(CRF_PageView* view, vx_size size);
  void OnDraw(CRF_PageView* view, void* painter, vx_rect& clip);
  void OnDrawForeground(CRF_PageView* view, void* painter, vx_rect& clip);

  // Focus and selection share one slot: the current annotation.
  CRF_Annot* GetFocusAnnot() const {
    return m_pCurrentAnnot && m_pCurrentAnnot->m_bFocus ? m_pCurrentAnnot : nullptr;
  }
  CRF_Annot* GetSelectedAnnot() const {
    return m_pCurrentAnnot && m_pCurrentAnnot->m_bSelected ? m_pCurrentAnnot : nullptr;
  }
  CRF_Annot* GetCurrentAnnot() const { return m_pCurrentAnnot; }
  void SetFocusAnnot(CRF_Annot* annot);
  // The old annotation's handler may keep the focus (OnKillFocus 0); then
  // nothing changes and the answer is 0.
  int SetSelectedAnnot(CRF_Annot* annot);
  CRF_Annot* GetMouseOverAnnot() const { return m_pMouseOverAnnot; }
  CRF_PageView* GetMouseOverPageView() const { return m_pMouseOverPageView; }
  void SetMouseOverAnnot(CRF_PageView* view, CRF_Annot* annot);
  void SetMouseOverAnnot(CRF_Annot* annot) { SetMouseOverAnnot(nullptr, annot); }
  IRF_ToolHandler* GetCurrentToolHandler() const { return m_pCurrentToolHandler; }
  void SetCurrentToolHandler(IRF_ToolHandler* handler);
  int IsPageViewCaptured() const { return m_bPageViewCaptured; }
  void SetPageViewCaptured(int captured);
  // Forgets every hold on an annotation that is going.
  void OnAnnotRemoved(CRF_Annot* annot);

  // State flags. SetModified and its siblings fire "isModifiedChanged"
  // every time.
  int IsModified() const { return m_bModified; }
  void SetModified(int modified, int notify);
  void SetAnnotModified(int modified, int notify);
  void SetUploadNeeded(int needed);
  int IsInitialized() const { return m_bInitialized; }
  void SetInitialized(int initialized) { m_bInitialized = initialized; }

  // The script runtime, made on first use; null while scripts are off or
  // no runtime factory is installed. Scripts run under the script mutex.
  IRF_JSRuntime* GetJSRuntime();
  QRecursiveMutex m_ScriptMutex;
  // Handlers at work on this document: a pointer, key or fill handler that
  // holds a field, widget or page of it and may run a nested event loop
  // (a file dialog, a picker, a menu, a question). Timers and page calls
  // run in that loop; while any handler is busy, scripts may remove no
  // field, widget or page of the document (see CRF_BusyHandler).
  int CountBusyHandlers() const { return m_nBusyHandlers; }
  void EnterBusyHandler() { m_nBusyHandlers++; }
  void LeaveBusyHandler() {
    VX_ASSERT(m_nBusyHandlers > 0);
    m_nBusyHandlers--;
  }
  // The document-open scripts: the document's own (its JavaScript name
  // tree, in name order; while the reader runs embedded scripts), then the
  // reader's external document script as "qv_form". Each runs in the
  // document's one script context, so the functions they define serve the
  // field events after them. Called with the open action when a view is
  // bound to the document, at open and after a reload.
  void ProcJavascriptInit();
  void ProcOpenAction();

  // Jumps: posted by name to the view, resolved when delivered, dropped
  // once the document closes.
  void JumpAndFocusWidget(const vx_wstring& fullName, bool flag);
  // The same for a form script: the widget's page is shown and a widget
  // that takes the keyboard focus gets it, but nothing is ever clicked, so
  // a script cannot run a button's action by focusing it.
  void FocusFieldWithoutClick(const vx_wstring& fullName);
  void DeliverFocusRequest(const vx_wstring& fullName);
  // Shows the widget's page and focuses it, or clicks it open (only
  // scrolls to it when `click` is false).
  void FocusWidget(CRF_Annot* widget, bool click = true);
  // A Tab step to the widget: its page is shown and it takes the focus. A
  // signature field or a push button is never clicked by it: it acts on
  // the user's Return, Space or click alone.
  void TabToWidget(CRF_Annot* widget);
  // The open document of that serial number, null once it is closed.
  static CRF_Document* FromSerial(quint64 serial);
  quint64 GetSerial() const { return m_nSerial; }
  const vx_wstring& GetPendingFocusField() const { return m_wsPendingFocusField; }
  // A field to focus once the running upload has succeeded; empty clears it.
  void SetPendingFocusField(const vx_wstring& fullName) { m_wsPendingFocusField = fullName; }

  // The annotation that had the focus (or the selection) when a save
  // committed the editor; given back after the save or upload. Forgotten
  // when the annotation goes.
  void RememberFocusAnnot(CRF_Annot* annot, int hadFocus) {
    m_pRememberedFocus = annot;
    m_bRememberedHadFocus = annot ? hadFocus : 0;
  }
  CRF_Annot* GetRememberedFocusAnnot() const { return m_pRememberedFocus; }
  int RememberedHadFocus() const { return m_bRememberedHadFocus; }

  // Saving writes an incremental update (with a version of the records)
  // to a temporary file in the same folder, flushed and then renamed over
  // the working file, which the document then reads from. A failure leaves
  // the file, the records and the document as they were.
  bool Save(CRF_ModifyRecord* record, int notify);
  bool SaveAs(const wchar_t* path, int notify);
  // Sees the closed temporary file before it replaces the target; 0 stops
  // the save, leaving the target as it was.
  typedef int (*RF_SaveCallback)(CRF_Document* document, const wchar_t* tempPath, void* data);
  int SaveAs(int unused, CRF_ModifyRecord* record, const wchar_t* target, RF_SaveCallback callback,
             void* callbackData, int flag);
  // Writes the document with its records as an auto-save version to a
  // copy at `path`; the records stay for the next save. True on success.
  bool SaveAutoSaveCopy(const wchar_t* path);
  // The same copy in two parts (rf_kept_snapshot.h): what needs the
  // document, taken now, for RF_WriteKeptSnapshot to write anywhere. False,
  // nothing taken, when the file on disk is not the very one the document
  // reads (SaveAutoSaveCopy writes the copy then).
  bool SnapshotKeptCopy(RF_KeptSnapshot* snapshot);
  // Saves the document, as Save does, into another file, which it is
  // from then on (a save elsewhere). False changes nothing.
  bool SaveToNewFile(const wchar_t* path, int notify);

  // Why the last Save, SaveAs or SaveToNewFile failed.
  enum RF_SaveError {
    RF_SAVE_OK = 0,
    RF_SAVE_FAILED,
    // The file itself may not be written (its permissions, a read-only
    // mount).
    RF_SAVE_READ_ONLY,
    RF_SAVE_DISK_FULL,
    // The file on disk is no longer the one the document read: another
    // program or reader changed, replaced or truncated it. Nothing was
    // written over it.
    RF_SAVE_CHANGED_ON_DISK,
    // The document's file was written over in place while open before its
    // private copy was whole: what the document read from it is gone, and
    // no copy of it can be made whole.
    RF_SAVE_SOURCE_CHANGED,
    // The file's folder is gone (removed, renamed or moved away).
    RF_SAVE_FOLDER_GONE,
    // The file's folder takes no new file (its permissions), which a
    // save needs beside the file.
    RF_SAVE_FOLDER_READ_ONLY,
  };
  int GetLastSaveError() const { return m_nLastSaveError; }
  // Takes the file on disk now as the document's own (read or written by
  // the document itself; a kept copy's form): a save writes over it.
  void NoteFileOnDisk();
  // Takes nothing on disk as the document's own: a save over the file
  // there says it changed (a kept copy that does not start with the form
  // as it stands now).
  void ForgetFileOnDisk() { m_DiskStamp = RF_FileStamp(); }
  // The file on disk as the document last noted it (not valid: none).
  const RF_FileStamp& GetDiskStamp() const { return m_DiskStamp; }
  // After a kept copy was opened for the person's own file (the path the
  // document now saves to): the copy is the form as it stood plus the kept
  // changes, so the form may be written over only while it still is that
  // (or is gone).
  void NoteFileBehindKeptCopy(const QString& copy);
  // How the document's file on disk stands against what it read or wrote
  // (RF_DiskState). A file that holds the very bytes the document read
  // (touched, or an identical copy moved over it) is the same.
  int CheckFileOnDisk() const;
  // What the document reads its file through (CRF_SourceFile), null for a
  // document from memory.
  CRF_SourceFile* GetSourceFile() const;

  // Text typed into a field that is not committed yet: the title marks
  // it as an unsaved change while it lasts.
  void SetPendingTyping(int pending);
  int HasPendingTyping() const { return m_bPendingTyping; }
  // Moves the document onto a local file: the current file (a local source
  // path when set, else the working file) is copied to `path`, the
  // document reads it, and only then the old file goes; the document
  // becomes a local one without pending records. Any failure, a URL among
  // them, returns false and changes nothing.
  bool SaveOfficeDocument(const QString& path);
  // The same from the working file to `target` (empty: the source path).
  bool SaveRedirect2Direct(const vx_wstring& target);
  // Writes an attachment document back into its parent's embedded file.
  bool SaveAttachment();
  // Embeds the file as a new attachment listed under its base name in
  // EmbeddedFiles; its Filespec dictionary's object number, or 0 with nothing
  // added when the file cannot be read.
  uint32_t AttachFile(const vx_wstring& path);
  void EnableIncreamentalSave(int on) { m_bIncrementalSave = on; }
  int IsIncreamentalSaveEnabled() const { return m_bIncrementalSave; }
  // Every view rebuilds its list of signatures.
  void RefreshSignaturesNaviga();
  // Refills the view's tip strip from the document's state, or hides it;
  // only while the reader prompts automatically.
  void UpdateDocumentTips();
  // The certify action: the installed handler (the signature module's) on
  // a document that can be certified; 0 otherwise.
  typedef int (*RF_CertifyHandler)(CRF_PageView* view);
  static void SetCertifyHandler(RF_CertifyHandler handler);
  int CertifyDocument(CRF_PageView* view);

  // Records a change of a field: 1 when the name is set and anything of
  // value, not-applicable, void or handwriting differs, else 0 and nothing
  // is recorded. `params` is an RF_ModifyParams (null: the reader's). Also
  // 0 (the record kept, a log line written) when the file has no Info
  // dictionary, where no save can store records.
  int AddDocumentModifyRecord(void* params, const pdf_datetime& time, int updateValueState,
                              int autoFill, const vx_wstring& name, const vx_wstring& altName,
                              const vx_wstring& oldValue, int oldNA, int oldVoid, int oldHW,
                              const vx_wstring& newValue, int newNA, int newVoid, int newHW,
                              const vx_wstring& reason);
  // A signature record; `paramsJson` completes who and with what. 0 for an
  // empty name, and as above for a file without an Info dictionary.
  int AddDocumentSignatureModifyRecord(const pdf_datetime& time, const vx_wstring& userID,
                                       const vx_wstring& userName, int fileAction, int unused,
                                       int isSigned, const vx_wstring& name,
                                       const vx_wstring& altName, int review,
                                       const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW,
                                       const vx_wstring& newVal, int newNA, int newVoid, int newHW,
                                       const char* paramsJson, const vx_wstring& signField,
                                       const vx_wstring& signer, const vx_string& signDate,
                                       const vx_wstring& lockFields, const vx_string& versionJson,
                                       const vx_string& serialNumber, const vx_string& signature);
  void AddDocumentModifyRecords(CRF_ModifyRecords& records);
  CRF_ModifyRecords& GetModifyRecords() { return *m_pModifyRecords; }
  // Every version in the file as a JSON array, the values of fields the
  // reader masks shown as "******".
  vx_string GetModifiedData();
  // Adds the records of the file's trailing auto-save version (a reopened
  // auto-save copy) to the document's list.
  void ImportAutoSaveModifiedData();

  // Appends the records of a JSON file (an array of record objects) to the
  // list without merging; the document is modified when any came. How many.
  int ImportModifiedData(const wchar_t* path);
  void SetFieldValueStateHook(IRF_FieldValueStateHook* hook) { m_pFieldValueStateHook = hook; }
  IRF_FieldValueStateHook* GetFieldValueStateHook() const { return m_pFieldValueStateHook; }

  // Local auto-save copies of a document from the server, kept in the
  // folder of its file id (from the file parameters the application holds
  // for its URL). Writes a copy with its records and their JSON side file
  // and lists it in the store, with "file_params.json" when the folder is
  // new; false with nothing left behind when any of it fails.
  bool AddAutoSaveRecord();
  // The path of the named copy in the document's folder and, in
  // `jsonPath`, its side file; empty for a name that is not a plain file
  // name or a document without a file id.
  QString GetAutoSaveFilePath(const QString& fileName, QString& jsonPath) const;
  // The copies as a compact JSON array of {"file_name", "file_size"},
  // oldest first; "[]" when there are none.
  QString GetAutoSaveList() const;
  // Deletes the records and copies of the file with that URL.
  static bool ClearAutoSaveRecords(const wchar_t* fileURL);

  // Fields the form's checks marked as queried, with their tip messages.
  void AddQueryField(const wchar_t* fullName, int highlight);
  int IsFieldQueried(const wchar_t* fullName) const;
  int IsFieldQueriedHighlight(const wchar_t* fullName) const;
  void ClearQueryFields();
  // Adds the text unless the key's list holds it already.
  void AddTipMessage(const QString& key, const QString& text);
  void SetTipMessageList(const QString& key, const QStringList& tips);
  // Empty while the reader's query switch is off.
  QStringList GetTipMessageList(const QString& key) const;
  void ClearTipMessages();

  // Signature fields added while the document is open.
  void AddAddedSignatureFields(const QStringList& names);
  void AddAddedSignatureField(const wchar_t* fullName);
  int IsAddedSignatureField(const wchar_t* fullName) const;
  void RemoveAddedSignatureField(const wchar_t* fullName);
  QStringList GetAddedSignatureFields() const { return m_AddedSignatureFields; }
  // The Contents of that signature value dictionary as upper-case hex;
  // empty when the object is no dictionary.
  vx_string GetSignature(uint32_t objnum) const;

  // Fires a page event through the reader.
  void FireEvent(const QString& event, const QStringList& arguments = QStringList());

  CRF_PdfFrame* m_pFrame;
  vx_wstring m_wsTitle;
  vx_wstring m_wsSourceURL;
  vx_wstring m_wsSURL;
  int m_bWebURL;
  int m_bTempFile;
  int m_bShowAnnots;
  int m_bUserModified;
  int m_bAnnotModified;
  int m_bUploadNeeded;
  // Set while a signed copy replaces the document: closing it asks nothing.
  int m_bNoPromptOnClose = 0;
  int m_bDesign;
  // The field multi-select tool's mode: set while it is active.
  int m_bControlSelection;
  // The MD5 of the file as the server holds it.
  vx_wstring m_wsFileMD5;
  // The MD5 of the file at the last upload start.
  vx_wstring m_wsNewMD5;

  // The controls the multi-select tool picked, in the order picked.
  // SelectControl appends a control not yet there; null is ignored.
  void SelectControl(pdf_form_control* control);
  void UnselectControl(pdf_form_control* control);
  int IsControlSelected(pdf_form_control* control) const;
  const vx_array_tmpl<pdf_form_control*>& GetSelectedControls() const { return m_SelectedControls; }
  void ClearSelectedControls() { m_SelectedControls.RemoveAll(); }

 private:
  CRF_Document(const CRF_Document&) = delete;
  CRF_Document& operator=(const CRF_Document&) = delete;
  int Load(pdf_parser* parser);
  static CRF_Document* Open(IRF_DocumentHost* reader, pdf_parser* parser, int type,
                            const vx_wstring& path);
  // A document over bytes it takes (from VX_AllocMemory).
  static CRF_Document* OpenOwnedBytes(IRF_DocumentHost* reader, unsigned char* data, uint32_t size,
                                      CRF_Document* parent, unsigned int permissions);
  // The certification's level: 0 none, else the DocMDP P (1 to 3).
  int CertifyLevel() const;
  IRF_AnnotHandler* AnswerableHandler(CRF_Annot* annot) const;
  CRF_Annot* AnnotAt(CRF_PageView* view, vx_point point);
  int ButtonToAnnots(CRF_PageView* view, int kind, _RF_PointerInfo& info, vx_point point);
  void FireFieldEvent(const char* event, CRF_Annot* annot);
  bool WriteFile(const wchar_t* path);
  bool WriteFileAtomically(const wchar_t* path, RF_SaveCallback callback, void* data);
  // True (and the error set) when the file on disk changed since the
  // document read or wrote it.
  bool RefuseChangedFile();
  // True (and the error set) when the file the document reads was written
  // over in place: a copy made from it now would not be whole.
  bool RefuseDamagedSource();
  // Writes the document with a version of its records to `path` and reads
  // it from there (`moving`: the document is that file from then on).
  bool WriteRevision(const wchar_t* path, CRF_ModifyRecord* record, int notify, bool moving);
  bool MoveToLocalFile(const QString& from, const QString& to);
  // Writes a version of the records; the ModRecords array length before it
  // or -1. `written` gets the records the file now holds.
  int WriteModifyData(int autoSave, CRF_ModifyRecord* record,
                      vx_array_tmpl<CRF_ModifyRecord*>* written, int* added);
  CRF_Annot* FindWidget(const vx_wstring& fullName);

  IRF_DocumentHost* m_pReader;
  pdf_parser* m_pParser;
  pdf_document* m_pPDFDoc;
  int m_nOpenType;
  vx_wstring m_wsFilePath;
  vx_wstring m_wsRedirectPath;
  CRF_Document* m_pParentDoc;
  pdf_dictionary* m_pFSDict;
  unsigned int m_dwPermissions;
  vx_array_tmpl<CRF_Page*> m_PageArray;
  vx_string2ptr_map m_ToolHandlerMap;
  vx_string2ptr_map m_AnnotHandlerMap;
  vx_array_tmpl<CRF_DocView*> m_DocViewArray;
  CRF_DocView* m_pCurrentDocView;
  IRF_ToolHandler* m_pCurrentToolHandler;
  CRF_Annot* m_pCurrentAnnot;
  CRF_Annot* m_pMouseOverAnnot;
  // The annotation that took the held left press: moves and the release
  // reach it wherever the pointer goes, so a drag can leave its box.
  CRF_Annot* m_pPointerAnnot = nullptr;
  CRF_PageView* m_pMouseOverPageView;
  int m_bPageViewCaptured;
  int m_bModified;
  int m_bPendingTyping = 0;
  int m_nLastSaveError = RF_SAVE_OK;
  RF_FileStamp m_DiskStamp;
  int m_bInitialized;
  int m_bIncrementalSave;
  int m_bClosing;
  int m_nBusyHandlers = 0;
  IRF_JSRuntime* m_pJSRuntime;
  vx_wstring m_wsPendingFocusField;
  CRF_Annot* m_pRememberedFocus = nullptr;
  int m_bRememberedHadFocus = 0;
  // The pending request came from a script: no click.
  bool m_bPendingFocusNoClick = false;
  quint64 m_nSerial;
  vx_array_tmpl<IRF_AnnotHandler*> m_RetiredAnnotHandlers;
  CRF_ModifyRecords* m_pModifyRecords;
  int m_bSignedVersion;
  // Which revision a signed-version document shows: its parent by serial
  // (an address can come back for another document) and the signature.
  quint64 m_nSignedParentSerial = 0;
  uint32_t m_nSignedLength = 0;
  uint32_t m_nSignedFieldObjNum = 0;
  uint32_t m_nSignedValueObjNum = 0;
  IRF_FieldValueStateHook* m_pFieldValueStateHook;
  QMap<QString, int> m_QueryFields;  // highlight per field
  QMap<QString, QStringList> m_TipMessages;
  QStringList m_AddedSignatureFields;
  vx_array_tmpl<pdf_form_control*> m_SelectedControls;
  IRF_FormLayer* m_pFormLayer;
};

// A handler's turn on a document, for the scope's whole life: see
// CRF_Document::CountBusyHandlers. The document is held by its serial: a
// road that still closed it under the handler leaves nothing to touch.
class CRF_BusyHandler {
 public:
  explicit CRF_BusyHandler(CRF_Document* document)
      : m_nSerial(document ? document->GetSerial() : 0) {
    if (document) document->EnterBusyHandler();
  }
  ~CRF_BusyHandler() {
    if (CRF_Document* document = m_nSerial ? CRF_Document::FromSerial(m_nSerial) : nullptr)
      document->LeaveBusyHandler();
  }

 private:
  CRF_BusyHandler(const CRF_BusyHandler&) = delete;
  CRF_BusyHandler& operator=(const CRF_BusyHandler&) = delete;
  quint64 m_nSerial;
};

// The ModRecords streams of an Info dictionary as one XML text, the values
// of fields the reader masks shown as "******"; empty when there are none.
vx_string RF_LoadMaskedModRecords(IRF_DocumentHost* reader, CRF_Document* doc,
                                  pdf_dictionary* dict);

#endif  // RF_DOCMODEL_H
