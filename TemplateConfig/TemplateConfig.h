// The template designer's main window: one toolbar over an MDI area with a
// designer frame per open template. It is also the designer's reader, so
// the framework's modules, documents and dialogs see it as a reader.
#ifndef TEMPLATECONFIG_TEMPLATECONFIG_H
#define TEMPLATECONFIG_TEMPLATECONFIG_H

#include <QMainWindow>
#include <QMap>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

#include <functional>

#include "VexoPdfDesigner.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QFocusEvent;
class QLabel;
class QLineEdit;
class QMdiArea;
class QToolBar;
class QToolButton;
class CRF_Document;
class CRF_ModifyRecord;
struct RF_LayoutScroll;

// One open template. Closing asks its frame first; a refused close leaves
// the sub-window, the frame and the document as they were.
class TemplateConfigMdiSubWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TemplateConfigMdiSubWindow(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class TemplateConfig : public QMainWindow, public CRF_Reader, public IVexoDesignerHost {
  Q_OBJECT
 public:
  TemplateConfig(QWidget* parent, int viewMode);
  ~TemplateConfig() override;

  VexoPdfDesigner* GetActivePDFFrame() const { return m_pActiveFrame; }

  // ---- reader operations
  int OpenFile(const wchar_t* path, int type) override;
  int OpenURL(const wchar_t* url) override;
  // 1 when a download started; the pair (URL, save URL) names the document.
  int OpenURL(const wchar_t* url, const wchar_t* saveURL);
  int OpenURL(const wchar_t* url, const wchar_t* saveURL, const wchar_t* fileName);
  int Save() override;
  // 1 when an upload of the active document started.
  int SaveURL(const vx_wstring& url, int flag, CRF_ModifyRecord* record) override;
  int SaveURL(const wchar_t* url, bool signature, CRF_ModifyRecord* record);
  int SaveAs(const wchar_t* path) override;
  // True only when the document's sub-window really closed (its frame may
  // refuse, and then the document stays open).
  int Close(CRF_Document* document) override;
  int SetCurrentDocument(CRF_Document* document) override;
  int SetDocumentActive(CRF_Document* document);
  void OnUpdateTitle(CRF_Document* document, int modified) override;
  void ShowFullScreen(int mode) override;
  int IsFullScreen() const override { return m_bFullScreen; }
  void OnUpdateToolbarsUI() override;
  void UpdateUI() override;
  bool TriggerTool(const QString& tool) override;
  int IsTemplateDesigner() const override { return 1; }
  CRF_Document* openURLStream(const wchar_t* path, const vx_wstring& sourceURL, int sourceFlag,
                              const vx_wstring& surl, const vx_wstring& uploadURL,
                              const vx_wstring& title, const vx_wstring& extra,
                              const RF_LayoutScroll& scroll, CRF_Document* replaced) override;
  // The frame goes with the replaced document: a frame left behind would
  // keep a pointer to a document that is gone.
  void CloseReplacedDocument(CRF_Document* document) override;

  void enableUI(int enable) override;
  void ShowPageNumbers(const QString& page, const QString& count) override;
  void SetFieldLabelMode(int mode) override;
  bool SaveFrame(VexoPdfDesigner* frame) override;
  bool IsEmbedded() const override;
  bool UploadFrame(VexoPdfDesigner* frame) override;
  int MessageBoxWarning(const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton defaultButton) override;
  int MessageBoxQuestion(const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons,
                         QMessageBox::StandardButton defaultButton) override;
  QMdiSubWindow* findMdiSubWindow(CRF_Document* document) const;
  QMdiSubWindow* findMdiSubWindow(const vx_wstring& url, const vx_wstring& saveURL) const;
  QMdiSubWindow* findMdiSubWindowByFilePath(const QString& path) const;
  QMdiArea* GetMdiArea() const { return m_pMdiArea; }
  // The open frames, in the order their sub-windows were made.
  QList<VexoPdfDesigner*> Frames() const;

  // ---- data from the page. False, with the old data kept and nothing
  // synchronised, for empty or unparsable text.
  bool ImportDictData(const QString& json);
  bool ImportDataSpec(const QString& json);
  void ReloadDataDefWidget();
  QString GetFieldsJson();
  QString GetFieldJson(const QString& name);

  // ---- preview: the reader's design mode off shows filled copies.
  int IsPreviewMode() const;
  // Defined beside the preview code.
  void EnablePreviewMode(int enable);

  // ---- the actions, for the page object and tests
  QAction* actionOpen = nullptr;
  QAction* actionSave = nullptr;
  QAction* actionSaveAs = nullptr;
  QAction* actionClose = nullptr;
  QAction* actionPrint = nullptr;
  QAction* actionProperties = nullptr;
  QAction* actionFullScreen = nullptr;
  QAction* actionFirstPage = nullptr;
  QAction* actionPreviousPage = nullptr;
  QAction* actionNextPage = nullptr;
  QAction* actionLastPage = nullptr;
  QAction* actionGotoPage = nullptr;
  QAction* actionZoomOut = nullptr;
  QAction* actionZoomIn = nullptr;
  QAction* actionZoomTo = nullptr;
  QAction* actionActualSize = nullptr;
  QAction* actionFitWidth = nullptr;
  QAction* actionFitHeight = nullptr;
  QAction* actionFitPage = nullptr;
  QAction* actionAbout = nullptr;
  QAction* actionImport = nullptr;
  QAction* actionExport = nullptr;
  QAction* actionAddDict = nullptr;
  QAction* actionViewSource = nullptr;
  QAction* actionDataDefinitions = nullptr;
  QAction* actionFieldSetting = nullptr;
  QAction* actionTools = nullptr;
  QAction* actionFieldReplace = nullptr;
  QAction* actionFieldSelect = nullptr;
  QAction* actionFieldLabelName = nullptr;
  QAction* actionFieldLabelType = nullptr;
  QAction* actionSetting = nullptr;
  QAction* actionFreeZoom = nullptr;
  QToolBar* toolBar = nullptr;
  // A downloaded template's file name to the title it is shown by, as the
  // reader window maps its downloads; the page object fills none.
  QMap<QString, QString> m_FileNameMapping;
  QLineEdit* GetPageNumberEdit() const { return m_pPageEdit; }
  QLabel* GetPageCountLabel() const { return m_pPageCount; }

 public slots:
  void on_actionOpen_triggered();
  void on_actionSave_triggered();
  void on_actionSaveAs_triggered();
  void on_actionClose_triggered();
  void on_actionPrint_triggered();
  void on_actionProperties_triggered();
  void on_actionFullScreen_triggered();
  void on_actionFirstPage_triggered();
  void on_actionPreviousPage_triggered();
  void on_actionNextPage_triggered();
  void on_actionLastPage_triggered();
  void on_actionZoomOut_triggered();
  void on_actionZoomIn_triggered();
  void on_actionActualSize_toggled(bool on);
  void on_actionFitWidth_toggled(bool on);
  void on_actionFitHeight_toggled(bool on);
  void on_actionFitPage_toggled(bool on);
  void on_actionAbout_triggered();
  void on_actionImport_triggered();
  void on_actionExport_triggered();
  void on_actionAddDict_triggered();
  void on_actionViewSource_toggled(bool on);
  void on_actionDataDefinitions_toggled(bool on);
  void on_actionFieldSetting_toggled(bool on);
  void on_actionTools_toggled(bool on);
  void on_actionFieldReplace_triggered();
  void on_actionFieldSelect_triggered();
  void on_actionFieldLabelName_toggled(bool on);
  void on_actionFieldLabelType_toggled(bool on);
  void on_actionSetting_triggered();
  void on_actionConfuseFields_triggered();
  void on_actionSyncFieldsByDataSpec_triggered();

  void openURLStream(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL, VX_LPCWSTR fileName,
                     VX_LPCWSTR saveURL, QString fileMD5, QString modifiedDataPath,
                     RF_LayoutScroll* layout);
  void openURLStream(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL, VX_LPCWSTR fileName,
                     VX_LPCWSTR saveURL, QString fileMD5, QString modifiedDataPath);
  void urlOpenSuccess(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL, VX_LPCWSTR fileName,
                      VX_LPCWSTR saveURL);
  void urlOpenFailed(VX_LPCWSTR url, int code, QString message);
  void urlOpenCanceled(VX_LPCWSTR url);
  void urlSaveSuccess(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);
  void urlSaveFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature, int code,
                     QString message);
  void urlSaveCanceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);

  void ConfuseFields();
  void SyncFieldsByDataSpec();

 public:
  // ---- unsaved work (TemplateConfigKeep.cpp)
  // Before the client ends: every template with unsaved changes is asked
  // about (Save, Discard, Cancel). True when the client may go on closing;
  // false when the person cancelled or a template could not be saved (said
  // in a box; its changes are then kept on this computer). Later closes of
  // the frames ask nothing again.
  bool SettleBeforeClientClose();
  bool CloseWithoutAsking(CRF_Document* document) const override;
  // One look at the open templates: the changes of one changed for the
  // keep interval are kept (a copy beside the auto-save folder for a local
  // file, an auto-save record for one from the server), so that an end no
  // handler sees loses at most that interval. The window's timer calls it
  // every second.
  void KeepCheck();
  // Uploads `document` to `address` and waits for the server's answer
  // to this upload within the upload time-out; `why` gets the reason of a
  // failure. A wait that gives up cancels its transfer, whose end then
  // changes nothing.
  bool UploadAndWait(CRF_Document* document, const QString& address, QString* why);

  // ---- waits that hold a document
  // While the designer waits in a nested event loop with a template in
  // hand (an upload, the client's close questions), the page's calls that
  // close, replace or upload a template run only after the wait has ended
  // (RunAfterWait): inside it they would free what the wait goes on with.
  bool IsHoldingWait() const { return m_nHeldWaits > 0; }
  void RunAfterWait(std::function<void()> call);
  class held_wait {
   public:
    explicit held_wait(TemplateConfig* designer);
    ~held_wait();

   private:
    held_wait(const held_wait&) = delete;
    held_wait& operator=(const held_wait&) = delete;
    QPointer<TemplateConfig> m_pDesigner;
  };
  // Why the last upload failed, as the transfer said it.
  QString LastUploadError() const { return m_LastUploadError; }

 signals:
  // The outcome of an upload that SaveURL started: the file path it sent,
  // whether the server took it (the frame waits for it when closing), and
  // the upload's identity (as UploadDocument gave it; 0 when unknown).
  void uploadFinished(const QString& filePath, bool success, quint64 upload);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // Seams for the modal parts, so tests can answer them.
  virtual int MessageBoxInformation(const QString& title, const QString& text);
  virtual QString AskOpenFileName(const QString& caption, const QString& filter);
  virtual QString AskSaveFileName(const QString& caption, const QString& folder,
                                  const QString& filter, bool selectFilter);
  // Runs a dialog modally; owned by the caller.
  virtual int RunDialog(QDialog* dialog);
  // A warning with the buttons given (the first the default, the last the
  // one Escape presses): the index of the one pressed, -1 for none.
  virtual int AskChoice(const QString& title, const QString& text, const QStringList& buttons);

 public:
  // The roads of a template whose save was refused (RF_AnswerChangedFile).
  // The file to save into, starting at `suggested`; the questions about
  // what is there are asked afterwards. Empty when cancelled.
  virtual QString AskSaveTarget(const QString& suggested);
  // Writes the template into `path`, its file from then on; false with the
  // reason told.
  bool SaveTemplateTo(CRF_Document* document, const QString& path);
  // Opens the file again as it is on disk once the save that asked is
  // over.
  bool ReloadTemplate(CRF_Document* document);

 private slots:
  void subWindowActivated(QMdiSubWindow* activeWindow);
  void on_pageNumberEdit_returnPressed();

 private:
  friend class TemplateConfigMdiSubWindow;
  void SetupForm();
  void RetranslateForm();
  void InitToolBar();
  void InitMdiFrame();
  QAction* NewAction(const char* name, bool checkable);
  // Creates, shows and activates the sub-window and frame of a parsed
  // document; the caller holds the mutex.
  VexoPdfDesigner* ShowInNewFrame(CRF_Document* document, const QString& title);
  void SetFitMode(QAction* action, bool on, int mode);
  void SetRightPanel(QAction* action, bool on, int mode);
  void SetFieldLabel(QAction* action, bool on, int mode);
  // A sub-window's frame went away (closed or refused).
  void FrameClosed(VexoPdfDesigner* frame);
  CRF_Document* ActiveDocument() const;
  // A warning with an OK button through the seam.
  int Warn(const QString& title, const QString& text);
  // Something the person must know: the page's warning event inside the
  // page (a box there would hold the page's call), else a warning box.
  void TellPerson(const QString& title, const QString& text);
  // A save of the document's own file that wrote nothing: the page hears
  // why; a file another program changed asks Save As, Reload or Cancel
  // (RF_AnswerChangedFile), another failure of a local template offers
  // another place. True only when the changes were then saved elsewhere.
  bool AnswerRefusedSave(CRF_Document* document);
  // Starts the upload of the document to the URL; the upload's identity
  // (never 0) when it started, 0 when not.
  quint64 UploadDocument(CRF_Document* document, const QString& url);
  // The identity of the upload whose signal is being handled (0 outside).
  quint64 SignalledUpload() const;
  // An upload whose waiter gave up: true (once) when `upload` is one, its
  // outcome then changing nothing.
  bool TakeAbandoned(quint64 upload);
  // The open document whose file is at the path (upload results name it).
  CRF_Document* DocumentByFilePath(const QString& path) const;
  // ---- unsaved work (TemplateConfigKeep.cpp)
  void StartKeeping();
  void StopKeeping();
  // The auto-save identity of a template from the server: its file
  // parameters, registered for the URL as the reader's are, so that its
  // changes can be kept in auto-save records. The file id.
  QString RegisterTemplateParams(const QString& url, const QString& saveURL, const QString& title);
  // Changes to the local `file` kept when the client last ended are offered
  // once: the copy to open (the person said Yes), else empty.
  QString OfferKeptCopy(const QString& file);
  // The same for a template from the server, by its file id and the MD5 of
  // the download: the kept copy to open, with `storedMD5` the server
  // version's MD5; empty when none or refused.
  QString OfferAutoSaved(const QString& fileId, const QString& title, const QString& md5,
                         QString* storedMD5);
  // Kept changes of older versions of a template from the server, set
  // aside when the server's version changed: each is offered (opened as a
  // template of its own, saved in a file, or left for a later open).
  void OfferOlderVersions(const QString& fileId, const QString& title);
  void OpenOlderVersion(const QString& asideId, const QString& copy, const QString& title);
  // True once the file holds the copy (the aside record then goes).
  bool SaveOlderVersion(const QString& asideId, const QString& copy, const QString& title);
  // Yes on an offer: the document holds the kept changes, unsaved.
  void TakeRestored(CRF_Document* document, const QString& keptCopy);
  // The document's unsaved state no longer needs keeping (saved, uploaded
  // or given up): its periodic copies and records go.
  void ForgetKept(CRF_Document* document, bool records);
  // Writes a modified form configuration into the document, so that what
  // is kept holds it.
  void CommitFormConfig(CRF_Document* document);
  // Saves or uploads the frame's template for the client's close; false
  // with `why`.
  bool SaveForClientClose(VexoPdfDesigner* frame, QString* why);

  int m_nViewMode;
  QRecursiveMutex m_FrameMutex;
  VexoPdfDesigner* m_pActiveFrame = nullptr;
  QMdiArea* m_pMdiArea = nullptr;
  QWidget* m_pCentralWidget = nullptr;
  QLineEdit* m_pPageEdit = nullptr;
  QLabel* m_pPageCount = nullptr;
  QToolButton* m_pZoomButton = nullptr;
  QToolButton* m_pLabelButton = nullptr;
  QToolButton* m_pPanelButton = nullptr;
  QActionGroup* m_pFitGroup = nullptr;
  QActionGroup* m_pLabelGroup = nullptr;
  QActionGroup* m_pPanelGroup = nullptr;
  // Made by StartKeeping, deleted by StopKeeping.
  struct keep_state;
  keep_state* m_pKeep = nullptr;
  QString m_LastUploadError;
  quint64 m_nLastUpload = 0;
  // The running transfer of each upload, for a wait that gives up.
  QMap<quint64, QPointer<QObject>> m_Uploads;
  QSet<quint64> m_AbandonedUploads;
  int m_nHeldWaits = 0;
  QList<std::function<void()>> m_AfterWait;
};

#endif  // TEMPLATECONFIG_TEMPLATECONFIG_H
