// The frame of one open document: one page view, or two side by side
// when split, with the scroll bars that drive them, the navigation bar and
// its panels on the left, a right-hand panel (dictionaries, terms or the
// view source), a tip bar along the top and the rich-text overlay over a
// focused rich-text field. It is the document's CRF_PdfFrame; what it asks
// of its window goes through IVexoFrameHost.
#ifndef VEXO_PDF_VIEWER_H
#define VEXO_PDF_VIEWER_H

#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QWidget>

#include "framework/document/rf_docmodel.h"

class CRF_Reader;
class CRF_Widget;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QPlainTextEdit;
class QScrollBar;
class QSplitter;
class QStackedWidget;
class VexoAttachmentWidget;
class VexoBookmarkWidget;
class VexoDictWidget;
class VexoNavigateBar;
class VexoPDFView;
class VexoPDFViewer;
class VexoSignatureWidget;
class VexoTextEdit;
class VexoThumbnailWidget;
class vexoDocumentTip;
class vexoTermsWidget;

// Navigation panel modes and right-hand panel modes.
enum {
  VEXO_NAVIGATE_NONE = 0,
  VEXO_NAVIGATE_BOOKMARK = 1,
  VEXO_NAVIGATE_THUMBNAIL = 2,
  VEXO_NAVIGATE_ATTACHMENT = 3,
  VEXO_NAVIGATE_ANNOT_ATTACHMENT = 4,
  VEXO_NAVIGATE_SIGNATURE = 5
};
enum { VEXO_RIGHT_NONE = 0, VEXO_RIGHT_DICTS = 1, VEXO_RIGHT_TERMS = 2, VEXO_RIGHT_SOURCE = 3 };

// Posted to the frame so that the overlay follows the page after the
// layout has settled.
enum { VEXO_EVENT_REPOSITION_RTF = QEvent::User + 14 };
class VexoRepositionRTFReaderEvent : public QEvent {
 public:
  VexoRepositionRTFReaderEvent() : QEvent((QEvent::Type)VEXO_EVENT_REPOSITION_RTF) {}
};

// What a frame asks of the window that holds it. A frame without one (its
// reader is no window) keeps its modes to itself and saves directly.
class IVexoFrameHost {
 public:
  virtual ~IVexoFrameHost() {}
  // The remembered settings for new frames.
  virtual int IsNavigateBarVisible() const = 0;
  virtual int GetNavigateMode() const = 0;
  virtual int GetDocumentRightPanelMode() const = 0;
  // With `apply` false only records what a frame has taken, and tells the
  // page "viewerLayoutChanged".
  virtual void SetNavigateMode(int mode, bool apply) = 0;
  virtual void SetDocumentRightPanelMode(int mode, bool apply) = 0;
  virtual void OnUpdateToolbarsUI() = 0;
  virtual void UpdateUI() = 0;
  virtual bool SetDocumentActive(CRF_Document* document) = 0;
  virtual void ShowFullScreen(int on) = 0;
  // Saves the frame's document by the window's rules (a temporary or
  // redirected file gets its place); true on success.
  virtual bool SaveFrame(VexoPDFViewer* frame) = 0;
  // Saves the frame's document into another file the person picks (its
  // own could not be written); true on success.
  virtual bool SaveFrameElsewhere(VexoPDFViewer*) { return false; }
  // The window's modal warning; the button pressed.
  virtual int MessageBoxWarning(const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) = 0;
  // Client mode: the shell runs the reader for a web page, which asks no
  // question on close.
  virtual bool IsClientMode() const = 0;
};

class VexoPDFViewer : public QWidget, public CRF_PdfFrame {
  Q_OBJECT
 public:
  explicit VexoPDFViewer(QWidget* parent);
  ~VexoPDFViewer() override;

  void InitPDFViewer(CRF_Reader* reader, CRF_Document* doc, RF_LayoutScroll* layout);
  CRF_Reader* GetRFReader() const { return m_pRFReader; }

  // ---- navigation bar and panels
  void ShowNavigateBar(bool show);
  bool IsNavigateBarVisible() const;
  int IsNavigatePanelVisible() const override;
  void ShowNavigatePanel(bool show) override;
  void HideNavigatePanel();
  int GetNavigateMode() override { return m_nNavigateMode; }
  void SetNavigateMode(RF_NavigateMode mode) override;
  void ReloadSignaturesNaviga(int showHistory) override;

  // ---- tip bar
  int IsTipBarVisible() const override;
  void ShowTipBar(bool show) override;
  IRF_DocumenTip* GetDocumentTip() override;
  vexoDocumentTip* GetTipBar() const { return m_pTipBar; }
  void SetTipSignaturePanelButtonChecked(bool checked);

  // ---- right-hand panel
  void SetRightPanelMode(int mode);
  int GetRightPanelMode() const { return m_nRightPanelMode; }
  void ReloadDictWidget();
  void UpdateSource(const QString& source) override;
  void SetSelectedControl(pdf_form_control* control) override;

  // ---- views, focus and tool bars
  VexoPDFView* GetCurrentPDFView() const;
  VexoPDFView* GetFirstPDFView() const { return m_pView; }
  VexoPDFView* GetSecondPDFView() const { return m_pView2; }
  CRF_DocView* GetPDFView() const override;
  QWidget* GetViewWnd() const override;
  QString GetFilePath() const override;
  void OnActivateView();
  void UpdateToolBarUi() override;
  void UpdateUI() override;
  void RelayoutPDFViewer();
  // The document gained pages: both views and the thumbnails lay its pages
  // out again, the views keeping their zoom, turn and show mode.
  void ReloadPages();
  // The main splitter's sizes for a width W: the navigation stack and the
  // right-hand stack take a quarter each when shown, the centre the rest
  // (divisions truncate).
  static QList<int> RelayoutSizes(int width, bool left, bool right);
  const QList<int>& LastRelayoutSizes() const { return m_LastRelayout; }

  // ---- scroll bars
  int GetScrollBarPos(int vertical) override;
  void SetScrollBarPos(int vertical, int value) override;
  void SetScrollBarSizes() override;
  QScrollBar* GetHScrollBar() const { return m_pHBar; }
  QScrollBar* GetVScrollBar() const { return m_pVBar; }

  // ---- split view and full screen
  bool IsViewSplitted() const;
  void SetViewSplitted(int split);
  void ShowFullScreen(int on) override;
  int IsFullScreen() const override { return m_bFullScreen; }
  void SetFullScreen(VexoPDFView* view, int on);

  // ---- closing: true when the frame closed
  bool ClosePDFViewer();

  // ---- rich-text overlay and terms
  void ShowRTFReader(CRF_PageView* view, CRF_Annot* widget) override;
  void HideRTFReader() override;
  void RepositionRTFReader();
  void loadControlDict(pdf_form_control* control);
  QGraphicsView* GetRTFView() const { return m_pRTFView; }
  VexoTextEdit* GetRTFEditor() const { return m_pRTFEditor; }
  QGraphicsProxyWidget* GetRTFProxy() const { return m_pRTFProxy; }

  // ---- parts, for the window and tests
  QSplitter* GetMainSplitter() const { return m_pMainSplitter; }
  QSplitter* GetViewsSplitter() const { return m_pViewsSplitter; }
  QStackedWidget* GetNavigateStack() const { return m_pNavigateStack; }
  QStackedWidget* GetRightStack() const { return m_pRightStack; }
  VexoNavigateBar* GetNavigateBar() const { return m_pNavigateBar; }
  vexoTermsWidget* GetTermsWidget() const { return m_pTermsWidget; }
  VexoSignatureWidget* GetSignatureWidget() const { return m_pSignatureWidget; }
  VexoDictWidget* GetDictWidget() const { return m_pDictWidget; }
  QPlainTextEdit* GetSourceEditor() const { return m_pSourceEditor; }

 public slots:
  void splitterMoved(int, int) {}
  void ExitFullScreen();
  void insertDictToForm(QString text);
  void on_Navigate_Bookmark_clicked() { NavigateClicked(VEXO_NAVIGATE_BOOKMARK); }
  void on_Navigate_Thumbnail_clicked() { NavigateClicked(VEXO_NAVIGATE_THUMBNAIL); }
  void on_Navigate_Attachment_clicked() { NavigateClicked(VEXO_NAVIGATE_ATTACHMENT); }
  void on_Navigate_AnnotAttachment_clicked() { NavigateClicked(VEXO_NAVIGATE_ANNOT_ATTACHMENT); }
  void on_Navigate_Signature_clicked() { NavigateClicked(VEXO_NAVIGATE_SIGNATURE); }
  void on_Navigate_Hide_clicked(bool checked);
  void on_SignatureClicked();
  void on_HighlightFieldClicked();
  void on_BackMainFileClicked();
  void on_HideAnnotsClicked();
  void rtfEditorDoubleClicked();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  IVexoFrameHost* Host() const;
  void NavigateClicked(int mode);
  void PlaceRTFReader();
  void ConnectScrollBars(VexoPDFView* view);
  // Asks and saves as closing needs; false when the frame must stay.
  bool SaveBeforeClose();
  // Client mode: a local copy of the unsaved changes, since the page asks
  // nothing; false (nothing closes) when it cannot be written.
  bool SaveClientModeCopy();
  int Ask(const QString& text, QMessageBox::StandardButtons buttons,
          QMessageBox::StandardButton defaultButton);

  CRF_Reader* m_pRFReader;
  VexoNavigateBar* m_pNavigateBar;
  QSplitter* m_pMainSplitter;
  QStackedWidget* m_pNavigateStack;
  VexoBookmarkWidget* m_pBookmarkWidget;
  VexoThumbnailWidget* m_pThumbnailWidget;
  VexoAttachmentWidget* m_pAttachmentWidget;
  VexoAttachmentWidget* m_pAnnotAttachmentWidget;
  VexoSignatureWidget* m_pSignatureWidget;
  int m_nNavigateMode;
  QScrollBar* m_pHBar;
  QScrollBar* m_pVBar;
  QSplitter* m_pViewsSplitter;
  QList<int> m_ViewSizes;
  VexoPDFView* m_pView;
  VexoPDFView* m_pView2;
  vexoDocumentTip* m_pTipBar;
  int m_bFullScreen;
  int m_bSavedNavigatePanel;
  int m_bSavedTipBar;
  QStackedWidget* m_pRightStack;
  VexoDictWidget* m_pDictWidget;
  vexoTermsWidget* m_pTermsWidget;
  QPlainTextEdit* m_pSourceEditor;
  int m_nRightPanelMode;
  QGraphicsScene* m_pRTFScene;
  QGraphicsView* m_pRTFView;
  VexoTextEdit* m_pRTFEditor;
  QGraphicsProxyWidget* m_pRTFProxy;
  CRF_PageView* m_pRTFPageView;
  CRF_Widget* m_pRTFWidget;
  // Local frame state when there is no window.
  int m_nLocalNavigateBar = 0;
  QList<int> m_LastRelayout;
};

#endif  // VEXO_PDF_VIEWER_H
