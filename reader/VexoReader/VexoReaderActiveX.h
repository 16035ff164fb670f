// The reader as the web page sees it: a widget that owns one VexoReader and
// is published on the browser window's web channels ("reader",
// "readerDialog"). Page calls are public slots, page-readable state are
// properties (a get_ reader, a put_ slot, a change signal) and the reader's
// named events become the signals below (FireEvent).
//
// Page methods are grouped by family, each family in its own source file
// (VexoReaderActiveX<Family>.cpp) and its own block of this header, so the
// families grow side by side. Every page method follows one convention: no
// reader, nothing done and the empty value; else one "Method(args)" line to
// the reader log first (LogCall, URLs through LogURL, passwords "###").
#ifndef VEXO_READER_ACTIVEX_H
#define VEXO_READER_ACTIVEX_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

class CRF_Document;
class VexoReader;
class QHBoxLayout;

class VexoReaderActiveX : public QWidget {
  Q_OBJECT
  // ---- document state, computed on every read (the state refresh)
  Q_PROPERTY(int pageCount READ get_PageCount NOTIFY pageCountChanged)
  Q_PROPERTY(int currentPage READ get_CurrentPage NOTIFY currentPageChanged)
  Q_PROPERTY(QString fileName READ get_FileName NOTIFY fileNameChanged)
  Q_PROPERTY(QString fileURL READ get_FileURL NOTIFY fileURLChanged)
  Q_PROPERTY(bool isModified READ get_IsModified NOTIFY isModifiedChanged)
  Q_PROPERTY(bool isAnnotModified READ get_IsAnnotModified NOTIFY isAnnotModifiedChanged)
  Q_PROPERTY(int signatureCount READ get_SignatureCount NOTIFY signatureCountChanged)
  Q_PROPERTY(int attachmentCount READ get_AttachmentCount NOTIFY attachmentCountChanged)
  Q_PROPERTY(int fieldCount READ get_FieldCount NOTIFY fieldCountChanged)
  // ---- properties of opening, saving and uploading
  Q_PROPERTY(QString sURL READ get_SURL WRITE put_SURL NOTIFY sURLChanged)
  Q_PROPERTY(QString cookie READ get_Cookie WRITE put_Cookie NOTIFY cookieChanged)
  Q_PROPERTY(QString fileParams READ get_FileParams WRITE put_FileParams NOTIFY fileParamsChanged)
  Q_PROPERTY(QString sURLParams READ get_SURLParams WRITE put_SURLParams NOTIFY sURLParamsChanged)
  Q_PROPERTY(
      bool silentUpload READ get_SilentUpload WRITE put_SilentUpload NOTIFY silentUploadChanged)
  Q_PROPERTY(bool uploadASRAfterSaveSuccess READ get_UploadASRAfterSaveSuccess WRITE
                 put_UploadASRAfterSaveSuccess NOTIFY uploadASRAfterSaveSuccessChanged)
  // ---- view state of the reader's bars, panels and tools
  Q_PROPERTY(QString currentTool READ get_CurrentTool NOTIFY currentToolChanged)
  Q_PROPERTY(bool showNavigateBar READ get_ShowNavigateBar NOTIFY showNavigateBarChanged)
  Q_PROPERTY(bool showNavigatePanel READ get_ShowNavigatePanel NOTIFY showNavigatePanelChanged)
  Q_PROPERTY(int navigateMode READ get_NavigateMode NOTIFY navigateModeChanged)
  Q_PROPERTY(bool showRightPanel READ get_ShowRightPanel NOTIFY showRightPanelChanged)
  // ---- further properties (view, user and mode; switches; colours;
  // certificate and server URLs) go below, one block per family.

 public:
  // The flag is kept for the callers' sake and not used.
  VexoReaderActiveX(bool flag, QWidget* parent);
  ~VexoReaderActiveX() override;

  VexoReader* GetReader() const { return m_pReader; }
  // The page coordinate scaled by the browser zoom, halves away from zero.
  static int ScaleByZoom(int value, float zoom);

  // Turns a named reader event into its signal; unknown names are only
  // logged. Missing payload items read as empty (numbers as 0).
  void FireEvent(const QString& name, const QStringList& args);
  // Logs the framework's request to run script in the page; runs nothing.
  void ExecScript(QString function_name, const QStringList& params);

  // The nine change signals with the getters' values, in fixed order.
  void EmitStateRefresh();

  // ---- document state getters (no log line)
  int get_PageCount() const;
  int get_CurrentPage() const;
  QString get_FileName() const;
  QString get_FileURL() const;
  bool get_IsModified() const;
  bool get_IsAnnotModified() const;
  int get_SignatureCount() const;
  int get_AttachmentCount() const;
  int get_FieldCount() const;

  // ---- getters of opening, saving and uploading
  QString get_SURL() const { return m_SURL; }
  QString get_Cookie() const;
  QString get_FileParams() const;
  QString get_SURLParams() const;
  bool get_SilentUpload() const;
  bool get_UploadASRAfterSaveSuccess() const;

  // ---- view getters (no log line)
  QString get_CurrentTool() const;
  bool get_ShowNavigateBar() const;
  bool get_ShowNavigatePanel() const;
  int get_NavigateMode() const;
  bool get_ShowRightPanel() const;
  // The reader slots the page's mode numbers choose.
  static const char* PageModeSlot(int page_mode);
  static const char* FitModeSlot(int fit_mode);

  // The text a kept certificate URL property holds (certPassURL ...).
  QString GetCertPassURL() const { return m_CertPassURL; }
  void SetCertPassURL(const QString& url) { m_CertPassURL = url; }

  // Payload helpers: item i of the list, or empty / 0 when missing.
  static QString Item(const QStringList& args, int index);
  static int NumberItem(const QStringList& args, int index);
  // A URL as it may be logged: without query and fragment, then scrambled
  // when log encryption is on.
  static QByteArray LogURL(const QString& url);

 public slots:
  // ---- core
  bool ExecScript(QString func_name, QString params);
  void Reset();

  // ---- window, document and URL methods (VexoReaderActiveXDocument.cpp)
  // Shows or hides the plug-in area "reader" through the hosting window.
  void SetVisible(bool visible);
  // Places the plug-in area; page pixels times the browser zoom.
  void SetGeometry(int left, int top, int width, int height);
  // Opens a local PDF file (a dialog asks for one when the path is empty).
  bool OpenFile(QString file_path);
  void put_SURL(QString url);
  bool CloseFile();
  void SetCookie(QString cookie);
  void put_Cookie(QString cookie) { SetCookie(cookie); }
  void SetAutoFill(bool on);
  void put_FileParams(QString params);
  void put_SURLParams(QString params);
  void put_SilentUpload(bool on);
  void put_UploadASRAfterSaveSuccess(bool on);

  // ---- view, navigation and tool methods (VexoReaderActiveXView.cpp)
  void ShowToolBar(bool show);
  void GotoFirstPage();
  void GotoLastPage();
  void GotoNextPage();
  void GotoPreviousPage();
  void GotoNextView();
  void GotoPreviousView();
  // 0 single page, 1 continuous, 2 two up, 3 two up continuous; others 1.
  void SetPageMode(int page_mode);
  // 0 actual size, 1 fit page, 2 fit width, 3 fit height; others 2.
  void SetFitMode(int fit_mode);
  // Percent.
  bool SetZoom(float zoom);
  bool IsToolVisible(QString tool);
  bool SetToolVisible(QString tool, bool visible);
  bool TriggerTool(QString tool);
  // Window, printing and mapping methods of the document family.
  // Base64 of a PNG of the facade as it is on screen.
  QString GetThumbnail();
  void ExitEditMode();
  void SetSDI(bool sdi);
  void Print();
  // Log only: the page prints through Print.
  void PrintPages(int from, int to);
  void PrintAll();
  void SetFileNameMapping(QString file_name, QString new_file_name);
  void ActiveDocument(QString file_name);
  void SetCurrentFileName(QString file_name);
  QString GetCurrentFileName();
  void SetDomainMapping(QString from, QString to);
  QString GetDomainMapping(QString from);

  // ---- field value, form data and field state methods

  // ---- signature, seal, mark and input methods

  // ---- field list, script, dictionary and clinical-data methods

  // ---- file cache, metadata and window methods

  // ---- property writers of the remaining families

 signals:
  void visibleChanged(bool visible);

  // ---- document state (the state refresh, in this order)
  void pageCountChanged(int pageCount);
  void currentPageChanged(int current_page);
  void fileNameChanged(QString fileName);
  void fileURLChanged(QString fileURL);
  void isModifiedChanged(bool isModified);
  void isAnnotModifiedChanged(bool isAnnotModified);
  void signatureCountChanged(int signatureCount);
  void attachmentCountChanged(int attachmentCount);
  void fieldCountChanged(int fieldCount);

  // ---- page events (Reset cuts the page off from these 25)
  void documentReady();
  void openOptionsURL(QString url);
  void certPassVerified(QString cert_name, QString cert_pass);
  void warningMessageBox(QString message);
  void markFieldClicked(QString field_json);
  void markFieldDoubleClicked(QString field_json);
  void execExternalScript(QString script);
  void execExternalEvent(QString target_json, QString event_json);
  void urlSaveSuccess(bool signature, QString modified_data);
  void urlSaveFailed(bool signature, int code, QString message);
  void signatureStarted(QString signature_json);
  void signatureFinished(QString signature_json);
  void signatureCleared(QString signature_json);
  void fieldSetFocus(QString field);
  void fieldKillFocus(QString field);
  void fieldSelected(QString field);
  void fieldUnselected(QString field);
  void fieldClicked(QString field);
  void fieldChanged(QString field);
  void javascriptError(QString error);
  void javascriptLog(QString log);
  void playSound(int sound_type);
  void imageCaptured(QString file_params, QString image_data);
  void externalBackClicked();
  void externalCustomClicked();

  // ---- page events that stay connected through Reset
  void richTextFieldClicked(QString field_json);
  void richTextFieldDoubleClicked(QString field_json);
  void currentToolChanged(QString tool);
  void showNavigateBarChanged(bool show);
  void showNavigatePanelChanged(bool show);
  void navigateModeChanged(int mode);
  void showRightPanelChanged(bool show);

  // ---- change signals of the properties above
  void sURLChanged(QString sURL);
  void cookieChanged(QString cookie);
  void fileParamsChanged(QString fileParams);
  void sURLParamsChanged(QString sURLParams);
  void silentUploadChanged(bool silentUpload);
  void uploadASRAfterSaveSuccessChanged(bool uploadASRAfterSaveSuccess);

  // ---- change signals of the remaining families

 protected:
  // Sends a certificate password to certPassURL before "certPassVerified"
  // reaches the page; the certificate-password family fills it in.
  virtual bool UploadCertPass(const QString& cert_name, const QString& cert_pass);

 private:
  static void VexoActive_fireEvent(void* user_data, const QString& name, const QStringList& args);
  static bool VexoActive_ExecScriptFunc(void* user_data, QString function_name,
                                        const QStringList& params);
  // The document in front of the user: the active frame's, or null.
  CRF_Document* ActiveFrameDocument() const;
  CRF_Document* CurrentDocument() const;
  void RunReaderSlot(const char* slot);

  VexoReader* m_pReader;
  QHBoxLayout* m_pLayout;
  // Texts the facade keeps itself rather than in the reader.
  QString m_SURL;
  QString m_CertPassURL;
  bool m_bSnapshoting = false;
};

#endif  // VEXO_READER_ACTIVEX_H
