// The reader's main window: a QMainWindow that is also the framework's
// reader. Each open document lives in one VexoPDFViewer frame held by one
// VexoMdiSubWindow of the window's document area. The window finds frames
// by document, path, title, URL or attachment, keeps the active one and
// the "*" of modified titles, takes the events its workers post, and
// closes its documents in order.
#ifndef VEXO_READER_H
#define VEXO_READER_H

#include <QMainWindow>
#include <QMap>
#include <QMdiSubWindow>
#include <QRecursiveMutex>
#include <QVariant>

#include <functional>

#include "VexoPDFViewer.h"
#include "VexoWorker.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_system.h"

class QAction;
class QJsonObject;
class CRF_InterForm;
class pdf_form_field;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMdiArea;
class ZAZCaptureImageDialog;
class ZAZCaptureImageWidget;
class RF_AutoSaveRecordUploadThread;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QUrl;
class QWidgetAction;
class CRF_MessageBoxEvent;
class CRF_ShowProgressEvent;
class pdf_document;
struct VexoSealParts;
struct VexoSealRequest;

// One document's sub-window. Closing it stops its document's worker,
// closes the documents opened from its document (attachments, versions),
// then asks the frame; a frame that stays (cancel, failed save) keeps the
// sub-window.
class VexoMdiSubWindow : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit VexoMdiSubWindow(QWidget* parent = nullptr) : QMdiSubWindow(parent) {}
  VexoPDFViewer* GetFrame() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class VexoReader : public QMainWindow, public CRF_Reader, public IVexoFrameHost {
  Q_OBJECT
 public:
  // `sdi` non-zero: sub-windows; zero: tabs.
  VexoReader(QWidget* parent, int sdi);
  ~VexoReader() override;

  static QString ProductTitle();
  QMdiArea* GetMdiArea() const { return m_pMdiArea; }
  VexoPDFViewer* GetActivePDFViewer() const { return m_pActiveFrame; }

  // ---- finding frames (first match in creation order, or null)
  VexoMdiSubWindow* findMdiSubWindow(CRF_Document* document) const;
  VexoMdiSubWindow* findMdiSubWindowByFilePath(const QString& path) const;
  VexoMdiSubWindow* findMdiSubWindowByTitle(const QString& title) const;
  VexoMdiSubWindow* findMdiSubWindow(const QString& url, const QString& saveURL) const;
  // The frame of the attachment opened from this file dictionary.
  VexoMdiSubWindow* findMdiSubWindow(CRF_Document* document, pdf_dictionary* fileDict) const;
  // The frame of the signed or copied version of `parent` (the first one).
  VexoMdiSubWindow* findMdiSubWindowByVersion(CRF_Document* parent) const;

  // ---- reader hooks
  int OpenFile(const wchar_t* path, int temporary) override;
  // With the layout the new frame starts with (null: the defaults).
  int OpenFile(const wchar_t* path, int temporary, RF_LayoutScroll* layout);
  // A document from a stream, which it takes over (VexoReaderStream.cpp):
  // `name` is its title and finds a frame that already shows it; no
  // recent-file entry. False for a null stream or one that does not parse.
  bool OpenStream(vxi_stream_reader* stream, const vx_wstring& name, int temporary);
  int Close(CRF_Document* document) override;
  void CloseReplacedDocument(CRF_Document* document) override;
  // ---- documents a handler is at work on
  // A handler of a document (a file dialog, a picker, a menu, a signing
  // dialog) runs a nested event loop holding its fields; the page's calls
  // and the documents' timers run in it. What would close or replace a
  // document then is held back (RunWhenIdle) and runs from the event loop
  // once no open document has a busy handler: the handler and its guard
  // go on with the document they hold.
  bool IsHandlerBusy() const;
  void RunWhenIdle(std::function<void()> call);
  // An attachment opens in a frame of its own, closed before its parent's.
  // The signed revision in a maximised frame of its own ("file - Signed
  // by signer"), or the frame that already shows it.
  CRF_Document* OpenSignatureVersion(CRF_Document* document, IRF_SignedVersion* version) override;
  CRF_Document* OpenAttachment(CRF_Document* parent, const vx_wstring& name, const wchar_t* path,
                               pdf_dictionary* fileDict, CRF_Document* replaced) override;
  int SetCurrentDocument(CRF_Document* document) override;
  void OnUpdateTitle(CRF_Document* document, int modified) override;
  bool SetDocumentActive(CRF_Document* document) override;
  void ShowFullScreen(int on) override;
  int IsNavigateBarVisible() const override { return m_bNavigateBarShown; }
  void SetNavigateBarVisible(int visible) override;
  int GetNavigateMode() const override { return m_nNavigateMode; }
  void SetNavigateMode(int mode, bool apply) override;
  int GetDocumentRightPanelMode() const override { return m_nRightPanelMode; }
  void SetDocumentRightPanelMode(int mode, bool apply) override;
  int IsTipBarVisible() const;
  void SetTipBarVisible(int visible);
  // ---- menu bar, tool bar and the camera panel (VexoReaderCamera.cpp)
  int IsMenuVisible() const override;
  void SetMenuVisible(int visible) override;
  int IsToolbarVisible() const override;
  void SetToolbarVisible(int visible) override;
  // True while the camera panel is shown.
  int IsReaderRightPanelVisible() const;
  void SetReaderRightPanelVisible(int visible);
  // Shows the camera panel in place of the document area (a second show
  // restarts its camera) or closes it; fires "viewerLayoutChanged".
  void ShowCameraPanel(bool show);
  ZAZCaptureImageWidget* GetCameraPanel() const { return m_pCameraPanel; }
  // The panel was left; its photo is reported (or deleted), then the panel
  // closes.
  void on_captureImageWidget_cameraExited(bool isCancel, bool forOCR, const QString& imagePath);
  // Fills the form from recognition and sends the photo to the page as
  // "imageCaptured"; false when there is nothing to report. The photo file
  // is gone afterwards either way.
  bool process_captureImageWidget_cameraResult(bool forOCR, const QString& imagePath);
  // Values of recognised fields, full name to value: only fields the user
  // could fill in an editable current document change. True when applied.
  bool SetFormData(const QMap<QString, QVariant>& values);
  void OnUpdateToolbarsUI() override;
  void UpdateUI() override;
  void ChangeSealButtonState(int state) override { SetSeal(state); }
  // The seal password pop-up (signaturemenu) under `anchor`; true with the
  // typed text when the user pressed Return or OK.
  bool ExecPasswordPopup(const QString& label, QWidget* anchor, QString* text) override;
  // Posts the named command to the window; the action runs on a later
  // turn of the event loop. True whatever the name.
  bool TriggerTool(const QString& name) override;
  // Command names and the four tool-bar item names, case-sensitive.
  bool IsCommandVisible(const QString& name) override;
  bool SetCommandVisible(const QString& name, bool visible) override;
  bool SaveFrame(VexoPDFViewer* frame) override;
  int MessageBoxWarning(const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton defaultButton) override;
  bool IsClientMode() const override;

  // True: sub-windows; false: tabs.
  void SetSDI(bool sdi);
  // Brings the frame of the document with this title to the front.
  bool ActivateDocView(const QString& file_name);
  // The page's file-name mapping (URL opens consult it) and its
  // current-file-name text, which nothing reads.
  QMap<QString, QString> m_FileNameMapping;
  QString m_CurrentFileName;
  // The page view the show-mode, fit-mode and zoom requests act on; null
  // without an active frame.
  virtual CRF_DocView* ModeView() const;

  // Enables the actions and boxes for the active document (and counts
  // the refreshes, for tests).
  virtual void enableUI(int enable);
  int CountEnableUI() const { return m_nEnableUI; }

  // ---- actions, command names and tools
  // The page's command names to actions, made on first use.
  const QMap<QString, QAction*>& getActionMapping();
  QAction* GetAction(const QString& objectName) const;
  const QList<QAction*>& GetActions() const { return m_Actions; }
  QString GetCurrentTool() const;
  void SetCurrentTool(const QString& name);
  void HideReductantSeperators();
  void FixToolbar(QToolBar* toolbar);
  // True when photographing a page for text recognition makes sense now.
  bool canCameraOCR();
  // "gcp_form_type" of the page's file parameters; 0 when absent.
  int getFormType() const;
  void SetSeal(int state);
  int GetSealState() const { return m_nSealState; }
  // Fills the recent-file entries from the stored list.
  void updateRecentFileActions();
  // The stored list of recent files: `path` in front (once, case counts,
  // at most five kept), or `path` dropped; the entries follow.
  void SetRecentFile(const QString& path);
  void RemoveDisableRecentFile(const QString& path);

  // ---- the window's parts, for the shell and tests
  QToolBar* GetToolBar() const { return m_pToolBar; }
  QLineEdit* GetZoomEdit() const { return m_pZoomEdit; }
  QPushButton* GetZoomButton() const { return m_pZoomButton; }
  QMenu* GetZoomMenu() const { return m_pZoomMenu; }
  QLineEdit* GetPageNumberEdit() const { return m_pPageNumberEdit; }
  QLabel* GetPageCountLabel() const { return m_pPageCountLabel; }
  QToolButton* GetPageDisplayButton() const { return m_pPageDisplayButton; }
  QToolButton* GetAnnotToolButton() const { return m_pAnnotToolButton; }
  QAction* GetCustomZoomAction() const { return m_pCustomZoomAction; }
  const QMap<QString, QAction*>& GetZoomActions() const { return m_ZoomActions; }
  QAction* GetCommandItem(const QString& itemName) const;
  const QList<QAction*>& GetRecentFileActions() const { return m_RecentFileActions; }
  QAction* GetRecentFilesSeparator() const { return m_pRecentFilesSeparator; }
  QAction* GetExitAction() const { return m_pExitAction; }
  QAction* GetEscAction() const { return m_pEscAction; }

  // ---- slots of the boxes, the zoom menu and the File menu's entries
  void on_m_PageNumberEdit_returnPressed();
  void on_m_ZoomEditbox_returnPressed();
  void on_zoomMenuActionTriggerd(QAction* action);
  void onActionOpenRecentFile();
  void onActionExit();
  void on_shortcut_esc_pressed();

  // ---- the auto-save upload reports
  void syncUploadProgress(const QString& text, int minimum, int maximum, int value);
  void syncUploadFinished();
  void clearAutoSaveRecordsByFiledID(const QString& fileId);
  void updateAutoSaveRecordStatus(const QMap<QString, QVariant>& record, int status);
  // ---- script alerts, mail hooks, camera status and action looks
  // Shown now when the current document has finished opening, else posted
  // (event 1100) and shown later; 0 then.
  int JS_AppAlert(const wchar_t* message, const wchar_t* title, unsigned int type,
                  unsigned int icon) override;
  // The alert now: to the page as "warningMessageBox" when the page asked
  // for that, else a message box (texts as plain text). 1 OK, 2 Cancel,
  // 3 No, 4 Yes, 0 anything else.
  virtual int AppAlert(const QString& message, const QString& title, int type, int icon);
  static QMessageBox::StandardButtons AlertButtons(int type);
  static QMessageBox::Icon AlertIcon(int icon);
  static int AlertAnswer(int button);
  bool Mailto(const wchar_t* file, const wchar_t* to, const wchar_t* cc, const wchar_t* bcc,
              const wchar_t* subject, const wchar_t* message, int showUI) override;
  vx_wstring BrowseImage() const override;
  // ';'-separated addresses, "SMTP:" before each when `flag` is 0.
  static void GetEmailAddressArry(QList<QByteArray>& list, QString addresses, int flag);
  void UpdateCameraStatus();
  void SetMarkMode(int mode) override;
  // `icon` is the Base64 text of an image file.
  void SetMarkMode(const QString& text, const QString& icon);
  void SetExternalCustomMode(const QString& text, const QString& icon);
  void SetExternalBackMode(const QString& text, const QString& icon);
  // Parses a local file for OpenFile; null when it does not open.
  virtual CRF_Document* ParseDocumentFile(const wchar_t* path);
  // The file a new document is saved as; empty when cancelled.
  virtual QString AskSaveFileName(const QString& suggested);
  // The file the changes of a document go into instead of its own (Save
  // As after a failed save); the caller asks about an existing file
  // itself. Empty when cancelled.
  virtual QString AskSaveTarget(const QString& suggested);

  // ---- opening from a URL and the local auto-save versions
  // (VexoReaderURL.cpp). The download goes on after the call; false only
  // for an empty URL or one that is not http(s).
  int OpenURL(const wchar_t* url) override;
  bool OpenURL(const vx_wstring& url, const vx_wstring& saveURL);
  // Shows a downloaded (or restored) file as the document of `url`; null
  // when it does not open or a frame already shows that URL.
  CRF_Document* ShowURLDocument(const QString& tempPath, const QString& url, bool webURL,
                                const QString& fileName, const QString& saveURL,
                                const QString& fileMD5, const QString& modifiedDataPath,
                                RF_LayoutScroll* layout);
  // The signature module's re-show of a signed file where it was.
  CRF_Document* openURLStream(const wchar_t* path, const vx_wstring& sourceURL, int sourceFlag,
                              const vx_wstring& surl, const vx_wstring& uploadURL,
                              const vx_wstring& title, const vx_wstring& extra,
                              const RF_LayoutScroll& scroll, CRF_Document* replaced) override;
  // The newest local copy of the server file to restore in place of the
  // download, or empty; `fileMD5` gets the server MD5 it was matched with.
  QString FindAutoSaveVersion(const QString& url, const QString& md5, int unused,
                              QString& modifiedDataPath, QString& fileMD5);
  void BackupLocalAutoSaveVersion(const QString& url);
  // This user's changes kept for older versions of the server file of
  // `url` (set aside when the server's version changed) are offered, each
  // in AskOlderVersion: saved in a file of their own, or left as they are
  // (their records still go to the server's store).
  void OfferOlderVersions(const QString& url);
  // 1 save them in a file, anything else later.
  virtual int AskOlderVersion(const QString& text);
  // Starts the upload of pending auto-save records; true when started.
  bool StartASRUpload();
  RF_AutoSaveRecordUploadThread* GetUploadThread() const { return m_pUploadThread; }
  // Landing: once per document, the data definitions' allow-empty flags go
  // into the fields and the file is marked "landed".
  void OnFileLanding(CRF_Document* document);
  // The first form run, inline or by the auto-fill worker.
  void StartForm(CRF_Document* document);
  // Embedded, one document at a time: the current one's root closes before
  // `incoming` is shown. False (and `incoming` closed) when the user kept it.
  bool MakeRoomFor(CRF_Document* incoming);
  // A document just shown in its frame: the default tool, landing, the
  // page's data for scripts, then StartForm.
  void StartShownDocument(CRF_Document* document);
  // Fills fields from the global data and runs the first form run, on the
  // GUI thread; the auto-fill worker only downloads before it.
  bool BatchAutoFill(CRF_Document* document, bool globalDataFailed);
  // The global-data address that auto-fill downloads from.
  vx_wstring m_wsGVURL;
  // (File names map to titles through m_FileNameMapping above, consulted
  // when a downloaded document is named.)

  // ---- saving and uploading (VexoReaderSave.cpp)
  int Save() override;
  bool Save(VexoPDFViewer* frame);
  // Tells the user that their Save could not write the file; the page's
  // calls learn it from the result alone.
  void WarnSaveFailed();
  // The same for `doc`, saying why where it is known (a full disk, a
  // read-only file or folder, a folder gone, a file another program
  // changed). `tried` is the file the save went to, when not the
  // document's own.
  void WarnSaveFailed(CRF_Document* doc, const QString& tried = QString());
  // Why the last save of `doc` failed, as a sentence naming the file.
  QString SaveFailure(CRF_Document* doc, const QString& tried = QString());
  // Saves a local document into its own file; when that fails, the person
  // is told why and offered another place at once (a file changed on disk:
  // Save As, Reload, Cancel). True once the changes are written somewhere.
  bool SaveLocal(CRF_Document* doc);
  // The document's file on disk changed since it was read (another program,
  // another reader's save): the person is told and chooses to save the
  // changes into a file (any, their own too after a question; true once
  // saved there), to read the file again (their changes go, asked first),
  // or to go on (nothing written). RF_AnswerChangedFile.
  bool AnswerChangedFile(CRF_Document* doc);
  // Asks where the changes of `doc` go instead of its own file (any file,
  // its own included, after a question when it exists), and saves them
  // there: the document is that file from then on. False when not saved
  // (cancelled, or it failed: said so).
  bool SaveElsewhere(CRF_Document* doc);
  // Writes `doc` into `path` (its file from then on); false when not
  // written, the reason told.
  bool SaveDocumentTo(CRF_Document* doc, const QString& path);
  bool SaveFrameElsewhere(VexoPDFViewer* frame) override;
  // The kept copy `doc` was opened from holds unsaved changes of `own`:
  // the document becomes `own`'s, with those changes unsaved ("*", saved
  // into `own`, asked about on closing). A form that no longer starts as
  // the copy does (saved since by someone else) is not written over
  // unasked.
  void AdoptKeptCopy(CRF_Document* doc, const QString& copy, const QString& own);
  int SaveURL(const vx_wstring& url, int signature, CRF_ModifyRecord* record) override;
  int SaveAs(const wchar_t* path) override;
  bool UploadURL(const vx_wstring& url, bool signature);
  // The upload address: url, sURLParams, then "new_md5=" (after "?" or
  // "&") and "&md5=" when the server MD5 is known.
  static QString BuildUploadURL(const QString& url, const QString& params, const QString& newMD5,
                                const QString& serverMD5);
  // Each revision of the file to folder/version_<n>.pdf followed by CR LF,
  // the revision list taken from its end (the first revision is 0).
  static bool ExportAllVersions(CRF_Document* document, const QString& folder);
  // The active frame's engine document (and its document), null without.
  pdf_document* ExportDocument(CRF_Document** document) const;
  // Writes an export in full, else warns naming the file; true when written.
  bool WriteExportFile(const QString& path, const QByteArray& data);
  // Set by the signature panel while it clears a signature.
  bool m_bClearingSignature = false;
  // The upload-failure boxes; the question answers true for Yes.
  virtual bool AskUploadQuestion(const QString& title, const QString& text);
  virtual void ShowUploadInformation(const QString& title, const QString& text);

  // ---- workers: kinds of the three slots
  enum { WORKER_AUTOFILL = 0, WORKER_SEALS = 1, WORKER_DICTS = 2 };
  // Stops the running worker of that kind (bounded) and starts this one.
  void StartWorker(int kind, VexoWorkerThread* worker);
  VexoWorkerThread* GetWorker(int kind) const { return m_pWorkers[kind]; }
  // Stops the kind's worker; with a document, only when it is that
  // document's. True when none is left running for it.
  bool StopWorker(int kind, CRF_Document* document = nullptr);

  // ---- form data and fields (VexoReaderFormData.cpp). Operations on the
  // document of the active frame unless said otherwise.
  // Applies a JSON object of full names to scalar values; true when it was
  // applied (the guards passed and the text is a JSON object).
  bool SetFormData(const QString& json);
  bool SetFormDataEx(const QString& json, const QString& modifyParams);
  QString GetFieldsJson();
  QString GetFieldJson(const QString& name);
  QString GetExportFieldsJson();
  QString GetModRecords();
  bool SelectField(const QString& name);
  // The mask set of the reader; works on the reader's current document.
  void SetMaskFields(const QString& json);
  void ClearMaskFields();
  bool GotoField(const QString& name);
  // Earlier visits' values from hURL; blocks in a nested event loop.
  bool ImportHistoryFormData();
  // Types the text into the current document (Return for a carriage return).
  void BarcodeInput(const QString& text);
  // The text a form-data value stands for (numbers as printf's %g).
  static QString FormDataValueText(const Json::Value& value);

  // ---- script hooks, data definitions and dictionaries
  // (VexoReaderScripts.cpp)
  QString ExecPDFScript(const QString& script) override;
  bool EvalPDFScriptBoolean(const QString& script);
  QString EvalPDFScriptString(const QString& script);
  QString GetLogicalScript(const QString& name) override;
  void SetLogicalScript(const QString& name, const QString& json) override;
  QString GetInitializeScript() const;
  void SetInitializeScript(const QString& script);
  QString GetLogicalControlScript() const;
  void SetLogicalControlScript(const QString& script);
  void SetDataCheckList(const QString& json);
  void SetLogicalVerifyScriptList(const QString& json);
  bool ImportDictData(const QString& json);
  bool ImportDataSpec(const QString& json);
  // Loads the dictionaries of the address on the dictionary worker.
  void LoadDictUrl(const QString& url);
  void ReloadDictWidget();

  // ---- the users' seals (VexoReaderSeals.cpp). Seal objects as
  // VexoSealRequest reads them; the store changes on the GUI thread only.
  // Downloads and adds or updates one seal (a nested wait); false for a
  // text that is no seal object or any failed step, the store untouched.
  bool AddSeal(const QString& json);
  bool __AddSeal(const VexoSealRequest& request);
  // The same from bytes at hand; nothing unless both are given.
  void AddSeal(const QString& userId, const QString& userName, const QByteArray& pem,
               const QByteArray& pkcs12);
  // Puts decoded parts into the store under the certificate's common name;
  // an existing seal keeps its user id and name.
  void ApplySeal(const VexoSealParts& parts);
  void RemoveSeal(const QString& name);
  void SetSealPass(const QString& name, const QString& password);
  // Stops the running batch and loads this one on the seal worker; false
  // for an empty text.
  bool BatchAddSeals(const QString& json);
  // Stops the running batch (its seals not yet added stay out) and
  // empties the store.
  void ClearSeals();
  void SetVisibleSeals(const QString& json);
  void ClearVisibleSeals();
  // The batch whose seals the store still takes.
  quint64 CurrentSealBatch() const { return m_nSealBatch; }

  // ---- input (VexoReaderInput.cpp)
  // Types the text at the caret of the focused text field of the current
  // document when it may be filled; false otherwise.
  bool InsertText(const QString& text);

 public slots:
  void subWindowActivated(QMdiSubWindow* window);
  // Outcomes of one download and of one upload.
  void urlOpenSuccess(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL, VX_LPCWSTR fileName,
                      VX_LPCWSTR saveURL);
  void urlOpenFailed(VX_LPCWSTR url, int code, QString message);
  void urlOpenCanceled(VX_LPCWSTR url);
  void urlSaveSuccess(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);
  void urlSaveFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature, int code,
                     QString message);
  void urlSaveCanceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature);

 protected:
  // Whether the platform has a camera; tests stand in for it.
  virtual bool HasCamera() const;
  // Runs the photo dialog of the camera action; QDialog's result.
  virtual int ExecCaptureDialog(ZAZCaptureImageDialog* dialog);
  // The camera settings of the page's file parameters with the shell's
  // server: false when either is missing.
  bool CameraParams(QString* server, QJsonObject* params) const;
  // The open-file dialog of the Open action; empty when cancelled.
  virtual QString AskOpenFileName();
  // Runs an alert box modally; tests answer in its place.
  virtual int RunAlertBox(QMessageBox* box);
  // The open-file dialog of the File menu's Open action (backup blobs too).
  virtual QString AskOpenFileNameOfMenu();
  // The save-file dialog of Save As; empty when cancelled.
  virtual QString AskSaveAsFileName(const QString& proposed);
  // Hands a mailto URL to the desktop; tests record it.
  virtual void OpenMailUrl(const QUrl& url);
  // Opens a backup blob (".enc"): 1 when its document opened.
  int OpenBackupBlob(const QString& path);

 private slots:
  // One per action, connected by object name.
  void on_actionFile_Open_triggered();
  void on_actionFile_Save_triggered();
  void on_actionFile_SaveAs_triggered();
  void on_actionFile_Close_triggered();
  void on_actionFile_Print_triggered();
  void on_actionFile_Email_triggered();
  void on_actionFile_Search_triggered();
  void on_actionFile_Properties_triggered();
  void on_actionPageDisplay_FullScreen_triggered();
  void on_actionPageDisplay_SinglePageContinuous_triggered(bool checked);
  void on_actionPageDisplay_SinglePage_triggered(bool checked);
  void on_actionPageDisplay_TwoUp_triggered(bool checked);
  void on_actionPageDisplay_TwoUpContinuous_triggered(bool checked);
  void on_actionPageDisplay_RotateCounterclockwise_triggered();
  void on_actionPageDisplay_RotateClockwise_triggered();
  void on_actionPageNavigation_FirstPage_triggered();
  void on_actionPageNavigation_PreviousPage_triggered();
  void on_actionPageNavigation_NextPage_triggered();
  void on_actionPageNavigation_LastPage_triggered();
  void on_actionPageNavigation_PreviousView_triggered();
  void on_actionPageNavigation_NextView_triggered();
  void on_actionPageNavigation_GotoPage_triggered();
  void on_actionSelectZoom_SelectTool_toggled(bool checked);
  void on_actionSelectZoom_HandTool_toggled(bool checked);
  void on_actionSelectZoom_ZoomOut_triggered();
  void on_actionSelectZoom_ZoomIn_triggered();
  void on_actionSelectZoom_ZoomTo_triggered();
  void on_actionSelectZoom_ActualSize_toggled(bool checked);
  void on_actionSelectZoom_FitWidth_toggled(bool checked);
  void on_actionSelectZoom_FitHeight_toggled(bool checked);
  void on_actionSelectZoom_FitPage_toggled(bool checked);
  void on_actionSelectZoom_LoupeTool_toggled(bool checked);
  void on_actionSelectZoom_SnapshotTool_toggled(bool checked);
  void on_actionFind_FindText_triggered();
  void on_actionView_Rulers_triggered();
  void on_actionHelp_About_triggered();
  void on_actionSignature_Sign_toggled(bool checked);
  void on_actionSignature_Certify_toggled(bool checked);
  void on_actionAnnotTool_Line_toggled(bool checked);
  void on_actionAnnotTool_Arrow_toggled(bool checked);
  void on_actionAnnotTool_Square_toggled(bool checked);
  void on_actionAnnotTool_Circle_toggled(bool checked);
  void on_actionAnnotTool_Textbox_toggled(bool checked);
  void on_actionAnnotTool_Callout_toggled(bool checked);
  void on_actionAnnotTool_Underline_toggled(bool checked);
  void on_actionAnnotTool_Strikeout_toggled(bool checked);
  void on_actionAnnotTool_Caret_toggled(bool checked);
  void on_actionAnnotTool_Replace_toggled(bool checked);
  void on_actionAnnotTool_Highlight_toggled(bool checked);
  void on_actionAnnotSetting_triggered();
  void on_actionSplitView_triggered();
  void on_actionSignatureSetting_triggered();
  void on_actionHandwriting_toggled(bool checked);
  void on_actionAnnotTool_Ink_toggled(bool checked);
  void on_actionSignature_Review_toggled(bool checked);
  void on_actionAnnotTool_Mark_triggered(bool checked);
  void on_actionNavigate_Dictionary_toggled(bool checked);
  void on_actionSignature_Seal_triggered();
  void on_actionSignature_Panel_triggered();
  void on_actionBackToMain_triggered();
  void on_actionExportAllVersions_triggered();
  void on_actionExportTextPDF_triggered();
  void on_actionButtonTest_triggered();
  void on_actionCameraOCR_triggered();
  void on_actionExportFormData_triggered();
  void on_actionExportModifyRecords_triggered();
  void on_actionObjectView_toggled(bool checked);
  void on_actionExternalBack_triggered();
  void on_actionExternalCustom_triggered();
  void on_actionClearAllSignatures_triggered();
  void on_actionExportAllText_triggered();
  void on_actionFieldCheck_toggled(bool checked);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class VexoMdiSubWindow;
  void RunHeldBack();
  QList<std::function<void()>> m_WhenIdle;
  QTimer* m_pIdleTimer = nullptr;
  void SetupUi();
  void RetranslateUi();
  void AdaptSceenForUI();
  void InitToolBar();
  void InitActionGroups();
  void CreateRecentFileActionsAndMenus();
  void InitRFReader();
  void InitMdiFrame();
  // The command of a posted command event.
  void RunCommand(const QString& name);
  VexoPDFView* ActiveView() const;
  void RestyleAction(const QString& name, const QString& text, const QString& icon);
  // Makes the named tool of the active document current (see the tool
  // actions); an annotation tool's action becomes the annotation button's.
  void ChooseTool(const char* name, bool checked, QAction* annotAction);
  void SetShowModeOf(int mode, bool checked);
  void SetFitModeOf(int mode, bool checked);
  // A new frame for the document in a new sub-window, made active.
  VexoPDFViewer* ShowInNewFrame(CRF_Document* document, const QString& title,
                                RF_LayoutScroll* layout);
  void StopAllWorkers();
  void HandleShowProgressEvent(CRF_ShowProgressEvent* event);
  void HandleHideProgressEvent();
  void HandleMessageBoxEvent(CRF_MessageBoxEvent* event);
  template <typename Match>
  VexoMdiSubWindow* FindSubWindow(Match match) const;

  QRecursiveMutex m_Mutex;
  // Held while a downloaded file becomes a frame and its form starts.
  QRecursiveMutex m_FrameMutex;
  // The edit permissions (fill, sign, annotate, mark) an upload turns off.
  int m_SavedEditPermissions[4] = {1, 1, 1, 1};
  void SuspendEditPermissions();
  void RestoreEditPermissions();
  // Commits the field being edited, remembering the focus annotation.
  void CommitEditor(CRF_Document* document);
  void GiveFocusBack(CRF_Document* document);
  void FirstFormRun(CRF_Document* document);
  // Form filling allowed on this document: the reader's fill switch, a
  // writable and initialised file whose permissions allow filling.
  bool IsDocumentFillable(CRF_Document* doc) const;
  // One pushed value into a field (no signature or locked field; with
  // `userFillable` only fields the user could fill); true when it changed.
  bool PutFieldValue(CRF_Document* doc, CRF_InterForm* form, const vx_wstring& name,
                     const vx_wstring& text, void* modifyParams, bool userFillable);
  static bool FieldUserFillable(CRF_InterForm* form, pdf_form_field* field);
  // After pushed values: the form-wide runs, then modified and repainted.
  void FinishFieldValues(CRF_Document* doc, CRF_InterForm* form, bool changed);
  int m_bSDI;
  QMdiArea* m_pMdiArea;
  QSplitter* m_pAreaSplitter;
  ZAZCaptureImageWidget* m_pCameraPanel = nullptr;
  VexoPDFViewer* m_pActiveFrame;
  VexoWorkerThread* m_pWorkers[3];
  int m_nNavigateMode;
  int m_nEnableUI;

  QList<QAction*> m_Actions;
  QMap<QString, QAction*> m_ActionsByName;
  QMap<QString, QAction*> m_ActionMapping;
  QMenuBar* m_pMenuBar = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QMap<QString, QMenu*> m_Menus;
  QToolButton* m_pPageDisplayButton = nullptr;
  QWidgetAction* m_pPageDisplayItem = nullptr;
  QLineEdit* m_pPageNumberEdit = nullptr;
  QLabel* m_pPageCountLabel = nullptr;
  QWidgetAction* m_pPageNumberItem = nullptr;
  QLineEdit* m_pZoomEdit = nullptr;
  QPushButton* m_pZoomButton = nullptr;
  QWidgetAction* m_pZoomItem = nullptr;
  QMenu* m_pZoomMenu = nullptr;
  QActionGroup* m_pZoomGroup = nullptr;
  QActionGroup* m_pDisplayGroup = nullptr;
  QActionGroup* m_pToolGroup = nullptr;
  QMap<QString, QAction*> m_ZoomActions;
  QAction* m_pCustomZoomAction = nullptr;
  QToolButton* m_pAnnotToolButton = nullptr;
  QWidgetAction* m_pAnnotToolItem = nullptr;
  QList<QAction*> m_RecentFileActions;
  QAction* m_pRecentFilesSeparator = nullptr;
  QAction* m_pExitAction = nullptr;
  QAction* m_pEscAction = nullptr;
  int m_nSealState = 0;
  RF_AutoSaveRecordUploadThread* m_pUploadThread = nullptr;
  quint64 m_nSealBatch = 0;
};

#endif  // VEXO_READER_H
