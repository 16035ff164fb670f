// The designer's frame around one form template: the page view (and a
// second one for the preview copy), its scroll bars, the read-only XML
// view of the form configuration, the field list on the left and the
// property and data-definition panels on the right. It is the document's
// CRF_PdfFrame; what it asks of the designer window goes through
// IVexoDesignerHost, which the window implements.
#ifndef TEMPLATECONFIG_VEXOPDFDESIGNER_H
#define TEMPLATECONFIG_VEXOPDFDESIGNER_H

#include <QMessageBox>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include "framework/document/rf_docmodel.h"
#include "vx/vx_array.h"

class CRF_Reader;
class CRF_Widget;
class QScrollBar;
class QSplitter;
class QStackedLayout;
class VexoDataDefWidget;
class VexoFieldPropertyWidget;
class VexoFieldsWidget;
class VexoPDFView;
class VexoPdfDesigner;
class pdf_dictionary;
class pdf_form_control;
struct RF_LayoutScroll;

// Right-panel modes: both panels, only the property panel, only the
// data-definition panel.
typedef int RF_RPanelMode;
enum { RF_RPANEL_BOTH = 0, RF_RPANEL_PROPERTY = 1, RF_RPANEL_DATADEF = 2 };

// What a designer frame asks of its window. Every operation has a default
// so that a frame also works under a reader that is no designer window
// (tests, tools); the window overrides them.
class IVexoDesignerHost {
 public:
  virtual ~IVexoDesignerHost() {}
  // Enables the window's actions for the active document (1) or none (0).
  virtual void enableUI(int enable) {}
  // The tool bar's page-number edit and page-count label.
  virtual void ShowPageNumbers(const QString& page, const QString& count) {}
  virtual int IsFullScreen() const { return 0; }
  virtual void ShowFullScreen(int on) {}
  // 0 labels fields by name, 1 by type.
  virtual int GetFieldLabelMode() const { return m_nFieldLabelMode; }
  virtual void SetFieldLabelMode(int mode) { m_nFieldLabelMode = mode; }
  // The window's Save for the frame's document, asking a path where it
  // has none yet (a temporary download); true when saved.
  virtual bool SaveFrame(VexoPdfDesigner* frame) { return false; }
  // True while the designer runs inside the browser shell for a page.
  virtual bool IsEmbedded() const { return false; }
  // Uploads the frame's document to its save URL and waits for the answer
  // within the upload time-out; true when the server took it.
  virtual bool UploadFrame(VexoPdfDesigner* frame) { return false; }
  // True once the document's fate was decided for the client's end (saved
  // or given up by the person): its frame closes without asking.
  virtual bool CloseWithoutAsking(CRF_Document* document) const { return false; }
  // The window's modal boxes; the button pressed. By default the
  // framework's boxes over the reader.
  virtual int MessageBoxWarning(const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);
  virtual int MessageBoxQuestion(const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton);

 protected:
  int m_nFieldLabelMode = 0;
};

// The read-only XML view; it passes the full-screen keys to the reader.
class VexoSourceTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit VexoSourceTextEdit(VexoPdfDesigner* designer, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  VexoPdfDesigner* m_pDesigner;
};

class VexoPdfDesigner : public QWidget, public CRF_PdfFrame {
  Q_OBJECT
 public:
  VexoPdfDesigner(CRF_Reader* reader, QWidget* parent = nullptr);
  ~VexoPdfDesigner() override;

  // Binds the frame to its document; `scroll` (may be null) is a saved
  // layout of the page view.
  void InitFrame(CRF_Document* document, RF_LayoutScroll* scroll);
  // Decides the close (asking and saving as needed): 1 when the frame
  // closed and the caller may close the document, 0 when it stays.
  int CloseFrame();
  void OnActivateView();

  // ---- form configuration and dictionaries: 1 on success
  int ImportFormConfig(const QString& path);
  int ExportFormConfig(const QString& path);
  int AddFormDict(const QString& path);
  // The form configuration as the XML view shows it (UTF-8 text).
  QString FormConfigText() const;

  // ---- centre, panels and preview
  void ShowSourceCode(int show);
  int IsSourceCodeShown() const;
  void SetRightPanelMode(RF_RPanelMode mode);
  RF_RPanelMode GetRightPanelMode() const { return m_RightPanelMode; }
  void ReloadFieldsWidget();
  void ReloadDataDefWidget();
  // Takes ownership of the preview copy (closing the one before).
  void RefreshPreviewByDocument(CRF_Document* preview);
  void EnablePreviewMode(bool on);
  int IsPreviewShown() const;
  CRF_Document* GetPreviewDocument() const { return m_pPreviewDocument; }

  // ---- the frame operations
  IRF_DocumentHost* GetReader() const override;
  CRF_Reader* GetRFReader() const { return m_pReader; }
  CRF_DocView* GetPDFView() const override;
  QWidget* GetViewWnd() const override;
  QString GetFilePath() const override;
  void UpdateToolBarUi() override;
  int GetScrollBarPos(int vertical) override;
  void SetScrollBarPos(int vertical, int value) override;
  void SetScrollBarSizes() override;
  void UpdateUI() override;
  void ShowFullScreen(int on) override;
  pdf_form_control* GetSelectedControl() const override;
  void SetSelectedControl(pdf_form_control* control) override;
  void UpdateControl(pdf_form_control* control) override;
  void UpdateControls(vx_array_tmpl<pdf_form_control*>& oldControls,
                      vx_array_tmpl<pdf_form_control*>& newControls) override;
  void ChangePickFieldsStatus() override;

  // ---- parts, for the window and tests
  VexoPDFView* GetMainView() const { return m_pPDFView; }
  VexoPDFView* GetPreviewView() const { return m_pPreviewView; }
  QScrollBar* GetHScrollBar() const { return m_pHScrollBar; }
  QScrollBar* GetVScrollBar() const { return m_pVScrollBar; }
  VexoSourceTextEdit* GetSourceEdit() const { return m_pSourceEdit; }
  VexoFieldsWidget* GetFieldsWidget() const { return m_pFieldsWidget; }
  VexoFieldPropertyWidget* GetPropertyWidget() const { return m_pPropertyWidget; }
  VexoDataDefWidget* GetDataDefWidget() const { return m_pDataDefWidget; }
  IVexoDesignerHost* Host() const;

 public slots:
  void fieldTreeWidget_widgetClicked(pdf_form_control* pControl);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // Sends a key on to the page view, once.
  void ForwardKey(QKeyEvent* event);
  int Warn(const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton);
  // Step by step parts of CloseFrame.
  bool SaveBeforeClose();
  void DetachViews();

  CRF_Reader* m_pReader;
  // The template document is CRF_PdfFrame::m_pDocument.
  CRF_Document* m_pPreviewDocument = nullptr;
  QScrollBar* m_pHScrollBar = nullptr;
  QScrollBar* m_pVScrollBar = nullptr;
  VexoPDFView* m_pPDFView = nullptr;
  bool m_bForwardingKey = false;
  VexoPDFView* m_pPreviewView = nullptr;
  QStackedLayout* m_pViewStack = nullptr;
  QWidget* m_pViewArea = nullptr;
  VexoSourceTextEdit* m_pSourceEdit = nullptr;
  QStackedLayout* m_pCenterStack = nullptr;
  VexoFieldsWidget* m_pFieldsWidget = nullptr;
  VexoFieldPropertyWidget* m_pPropertyWidget = nullptr;
  VexoDataDefWidget* m_pDataDefWidget = nullptr;
  QSplitter* m_pRightSplitter = nullptr;
  QSplitter* m_pMainSplitter = nullptr;
  RF_RPanelMode m_RightPanelMode = RF_RPANEL_BOTH;
  // Set once CloseFrame let the frame go; the serial tells whether the
  // template document is still open when the frame is deleted.
  bool m_bClosed = false;
  quint64 m_nDocumentSerial = 0;
  // Stands in for the window under a reader that is none.
  mutable IVexoDesignerHost m_LocalHost;
};

// The widget of `document` whose dictionary has the object number of
// `widgetDict` (a widget of another document made from the same file, such
// as the preview copy); null when there is none.
CRF_Widget* RF_FindControlByControlInOldDocument(CRF_Document* document,
                                                 pdf_dictionary* widgetDict);

#endif  // TEMPLATECONFIG_VEXOPDFDESIGNER_H
