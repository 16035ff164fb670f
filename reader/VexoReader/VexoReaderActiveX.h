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
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class CRF_Document;
class CRF_Reader;
class vxi_stream_writer;
class VexoReader;
class QHBoxLayout;
class QUrl;

class VexoReaderActiveX : public QWidget {
  Q_OBJECT
  // ---- document state, computed on every read (the state refresh)
  Q_PROPERTY(int pageCount READ get_PageCount NOTIFY pageCountChanged)
  Q_PROPERTY(int currentPage READ get_CurrentPage WRITE put_CurrentPage NOTIFY currentPageChanged)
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
  // ---- further properties (view, user and mode; switches; colours;
  // certificate and server URLs) go below, one block per family.
  // ---- the address verified seal passwords go to
  // (VexoReaderActiveXSeals.cpp)
  Q_PROPERTY(
      QString certPassURL READ get_CertPassURL WRITE put_CertPassURL NOTIFY certPassURLChanged)
  // ---- view, user and mode; signing, script, audit and saving switches;
  // server and data URLs (VexoReaderActiveXProperties.cpp)
  Q_PROPERTY(QString version READ get_Version)
  Q_PROPERTY(QString systemInfo READ get_SystemInfo)
  Q_PROPERTY(bool visible READ get_Visible WRITE put_Visbile NOTIFY visibleChanged)
  Q_PROPERTY(bool showMenu READ get_ShowMenu WRITE put_ShowMenu NOTIFY showMenuChanged)
  Q_PROPERTY(
      bool showToolbars READ get_ShowToolbars WRITE put_ShowToolbars NOTIFY showToolbarsChanged)
  Q_PROPERTY(bool showNavigateBar READ get_ShowNavigateBar WRITE put_ShowNavigateBar NOTIFY
                 showNavigateBarChanged)
  Q_PROPERTY(bool showNavigatePanel READ get_ShowNavigatePanel WRITE put_ShowNavigatePanel NOTIFY
                 showNavigatePanelChanged)
  Q_PROPERTY(
      int navigateMode READ get_NavigateMode WRITE put_NavigateMode NOTIFY navigateModeChanged)
  Q_PROPERTY(bool showRightPanel READ get_ShowRightPanel WRITE put_ShowRightPanel NOTIFY
                 showRightPanelChanged)
  Q_PROPERTY(
      QString currentTool READ get_CurrentTool WRITE put_CurrentTool NOTIFY currentToolChanged)
  Q_PROPERTY(bool voiceInputMode READ get_VoiceInputMode WRITE put_VoiceInputMode NOTIFY
                 voiceInputModeChanged)
  Q_PROPERTY(QString userID READ get_UserID WRITE put_UserID NOTIFY userIDChanged)
  Q_PROPERTY(QString userName READ get_UserName WRITE put_UserName NOTIFY userNameChanged)
  Q_PROPERTY(QString userInfo READ get_UserInfo WRITE put_UserInfo NOTIFY userInfoChanged)
  Q_PROPERTY(bool readOnly READ get_ReadOnly WRITE put_ReadOnly NOTIFY readOnlyChanged)
  Q_PROPERTY(bool markOnly READ get_MarkOnly WRITE put_MarkOnly NOTIFY markOnlyChanged)
  Q_PROPERTY(bool qrOnly READ get_QrOnly WRITE put_QrOnly NOTIFY qrOnlyChanged)
  Q_PROPERTY(bool formLocked READ get_FormLocked WRITE put_FormLocked NOTIFY formLockedChanged)
  Q_PROPERTY(bool enableCopy READ get_EnableCopy WRITE put_EnableCopy NOTIFY enableCopyChanged)
  Q_PROPERTY(bool enablePrint READ get_EnablePrint WRITE put_EnablePrint NOTIFY enablePrintChanged)
  Q_PROPERTY(bool fullScreen READ get_FullScreen WRITE put_FullScreen NOTIFY fullScreenChanged)
  Q_PROPERTY(
      QString defaultTool READ get_DefaultTool WRITE put_DefaultTool NOTIFY defaultToolChanged)
  Q_PROPERTY(bool fieldMultiSelect READ get_FieldMultiSelect WRITE put_FieldMultiSelect NOTIFY
                 fieldMultiSelectChanged)
  Q_PROPERTY(
      bool showFieldName READ get_ShowFieldName WRITE put_ShowFieldName NOTIFY showFieldNameChanged)
  Q_PROPERTY(bool isNA READ get_IsNA WRITE put_IsNA NOTIFY isNAChanged)
  Q_PROPERTY(int markMode READ get_MarkMode WRITE put_MarkMode NOTIFY markModeChanged)
  Q_PROPERTY(bool markFirst READ get_MarkFirst WRITE put_MarkFirst NOTIFY markFirstChanged)
  Q_PROPERTY(bool enableDSNameForMark READ get_EnableDSNameForMark WRITE put_EnableDSNameForMark
                 NOTIFY enableDSNameForMarkChanged)
  Q_PROPERTY(int networkTimeout READ get_NetworkTimeout WRITE put_NetworkTimeout NOTIFY
                 networkTimeoutChanged)
  Q_PROPERTY(
      int uploadTimeout READ get_UploadTimeout WRITE put_UploadTimeout NOTIFY uploadTimeoutChanged)
  Q_PROPERTY(bool autoPrompt READ get_AutoPrompt WRITE put_AutoPrompt NOTIFY autoPromptChanged)
  Q_PROPERTY(bool verifyCertWhenSign READ get_VerifyCertWhenSign WRITE put_VerifyCertWhenSign NOTIFY
                 verifyCertWhenSignChanged)
  Q_PROPERTY(bool autoSaveWhenSign READ get_AutoSaveWhenSign WRITE put_AutoSaveWhenSign NOTIFY
                 autoSaveWhenSignChanged)
  Q_PROPERTY(bool enableSignatureVerify READ get_EnableSignatureVerify WRITE
                 put_EnableSignatureVerify NOTIFY enableSignatureVerifyChanged)
  Q_PROPERTY(bool enableAutoVerifySignatures READ get_EnableAutoVerifySignatures WRITE
                 put_EnableAutoVerifySignatures NOTIFY enableAutoVerifySignaturesChanged)
  Q_PROPERTY(bool defaultSignWithDate READ get_DefaultSignWithDate WRITE put_DefaultSignWithDate
                 NOTIFY defaultSignWithDateChanged)
  Q_PROPERTY(bool defaultHWSignWithDate READ get_DefaultHWSignWithDate WRITE
                 put_DefaultHWSignWithDate NOTIFY defaultHWSignWithDateChanged)
  Q_PROPERTY(bool enablePastDate READ get_EnablePastDate WRITE put_EnablePastDate NOTIFY
                 enablePastDateChanged)
  Q_PROPERTY(bool enableFutureDate READ get_EnableFutureDate WRITE put_EnableFutureDate NOTIFY
                 enableFutureDateChanged)
  Q_PROPERTY(bool promptUnfilled READ get_PromptUnfilled WRITE put_PromptUnfilled NOTIFY
                 promptUnfilledChanged)
  Q_PROPERTY(QString promptUnfilledMessage READ get_PromptUnfilledMessage WRITE
                 put_PromptUnfilledMessage NOTIFY promptUnfilledMessageChanged)
  Q_PROPERTY(QString signatureReasons READ get_SignatureReasons WRITE put_SignatureReasons NOTIFY
                 signatureReasonsChanged)
  Q_PROPERTY(QString certifyNumber READ get_CertifyNumber WRITE put_CertifyNumber NOTIFY
                 certifyNumberChanged)
  Q_PROPERTY(bool certifyNumberReadOnly READ get_CertifyNumberReadOnly WRITE
                 put_CertifyNumberReadOnly NOTIFY certifyNumberReadOnlyChanged)
  Q_PROPERTY(
      bool cacheUserPass READ get_CacheUserPass WRITE put_CacheUserPass NOTIFY cacheUserPassChanged)
  Q_PROPERTY(bool cachePassForOthers READ get_CachePassForOthers WRITE put_CachePassForOthers NOTIFY
                 cachePassForOthersChanged)
  Q_PROPERTY(bool encryptLog READ get_EncryptLog WRITE put_EncryptLog NOTIFY encryptLogChanged)
  Q_PROPERTY(bool enableEventLog READ get_EnableEventLog WRITE put_EnableEventLog NOTIFY
                 enableEventLogChanged)
  Q_PROPERTY(bool enableFileAuditLogExceptSign READ get_EnableFileAuditLogExceptSign WRITE
                 put_EnableFileAuditLogExceptSign NOTIFY enableFileAuditLogExceptSignChanged)
  Q_PROPERTY(bool enableStrongAudit READ get_EnableStrongAudit WRITE put_EnableStrongAudit NOTIFY
                 enableStrongAuditChanged)
  Q_PROPERTY(bool autoSave READ get_AutoSave WRITE put_AutoSave NOTIFY autoSaveChanged)
  Q_PROPERTY(bool disableClearHandwriting READ get_DisableClearHandwriting WRITE
                 put_DisableClearHandwriting NOTIFY disableClearHandwritingChanged)
  Q_PROPERTY(bool disableClearSignature READ get_DisableClearSignature WRITE
                 put_DisableClearSignature NOTIFY disableClearSignatureChanged)
  Q_PROPERTY(int signatureAppearanceMode READ get_SignatureAppearanceMode WRITE
                 put_SignatureAppearanceMode NOTIFY signatureAppearanceModeChanged)
  Q_PROPERTY(bool enableSystemJS READ get_EnableSystemJS WRITE put_EnableSystemJS NOTIFY
                 enableSystemJSChanged)
  Q_PROPERTY(bool enableEmbeddedJS READ get_EnableEmbeddedJS WRITE put_EnableEmbeddedJS NOTIFY
                 enableEmbeddedJSChanged)
  Q_PROPERTY(
      bool enableJSAlert READ get_EnableJSAlert WRITE put_EnableJSAlert NOTIFY enableJSAlertChanged)
  Q_PROPERTY(bool enableBrowserJSAlert READ get_EnableBrowserJSAlert WRITE put_EnableBrowserJSAlert
                 NOTIFY enableBrowserJSAlertChanged)
  Q_PROPERTY(bool enableBrowserPlaySound READ get_EnableBrowserPlaySound WRITE
                 put_EnableBrowserPlaySound NOTIFY enableBrowserPlaySoundChanged)
  Q_PROPERTY(bool enableLogicalVerify READ get_EnableLogicalVerify WRITE put_EnableLogicalVerify
                 NOTIFY enableLogicalVerifyChanged)
  Q_PROPERTY(bool enableQuery READ get_EnableQuery WRITE put_EnableQuery NOTIFY enableQueryChanged)
  Q_PROPERTY(QString ocspURL READ get_OCSPURL WRITE put_OCSPURL NOTIFY ocspURLChanged)
  Q_PROPERTY(QString tURL READ get_TURL WRITE put_TURL NOTIFY tURLChanged)
  Q_PROPERTY(QString dcURL READ get_DCURL WRITE put_DCURL NOTIFY dcURLChanged)
  Q_PROPERTY(QString gvURL READ get_GVURL WRITE put_GVURL NOTIFY gvURLChanged)
  Q_PROPERTY(QString mkURL READ get_MKURL WRITE put_MKURL NOTIFY mkURLChanged)
  Q_PROPERTY(QString qrURL READ get_QRURL WRITE put_QRURL NOTIFY qrURLChanged)
  Q_PROPERTY(QString dictURL READ get_DictURL WRITE put_DictURL NOTIFY dictURLChanged)
  Q_PROPERTY(QString ejsURL READ get_EJSURL WRITE put_EJSURL NOTIFY ejsURLChanged)
  Q_PROPERTY(QString hURL READ get_HURL WRITE put_HURL NOTIFY hURLChanged)
  Q_PROPERTY(QString ntpServer READ get_NTPServer WRITE put_NTPServer NOTIFY ntpServerChanged)
  Q_PROPERTY(QString ocspAPI READ get_OCSPAPI WRITE put_OCSPAPI NOTIFY ocspAPIChanged)
  // ---- highlight, colour and tool-tip properties (VexoReaderActiveXColors.cpp)
  Q_PROPERTY(bool enableHighlight READ get_EnableHighlight WRITE put_EnableHighlight NOTIFY
                 enableHighlightChanged)
  Q_PROPERTY(QColor highlightColor READ get_HighlightColor WRITE put_HighlightColor NOTIFY
                 highlightColorChanged)
  Q_PROPERTY(bool enableSignatureHighlight READ get_EnableSignatureHighlight WRITE
                 put_EnableSignatureHighlight NOTIFY enableSignatureHighlightChanged)
  Q_PROPERTY(QColor signatureHighlightColor READ get_SignatureHighlightColor WRITE
                 put_SignatureHighlightColor NOTIFY signatureHighlightColorChanged)
  Q_PROPERTY(bool enableDataCheckHighlight READ get_EnableDataCheckHighlight WRITE
                 put_EnableDataCheckHighlight NOTIFY enableDataCheckHighlightChanged)
  Q_PROPERTY(QColor dataCheckHighlightColor READ get_DataCheckHighlightColor WRITE
                 put_DataCheckHighlightColor NOTIFY dataCheckHighlightColorChanged)
  Q_PROPERTY(bool enableMarkHighlight READ get_EnableMarkHighlight WRITE put_EnableMarkHighlight
                 NOTIFY enableMarkHighlightChanged)
  Q_PROPERTY(QColor markHighlightColor READ get_MarkHighlightColor WRITE put_MarkHighlightColor
                 NOTIFY markHighlightColorChanged)
  Q_PROPERTY(bool enableMouseOverHighlight READ get_EnableMouseOverHighlight WRITE
                 put_EnableMouseOverHighlight NOTIFY enableMouseOverHighlightChanged)
  Q_PROPERTY(QColor mouseOverHighlightColor READ get_MouseOverHighlightColor WRITE
                 put_MouseOverHighlightColor NOTIFY mouseOverHighlightColorChanged)
  Q_PROPERTY(bool enableRequiredHighlight READ get_EnableRequiredHighlight WRITE
                 put_EnableRequiredHighlight NOTIFY enableRequiredHighlightChanged)
  Q_PROPERTY(QColor naHighlightColor READ get_NAHighlightColor WRITE put_NAHighlightColor NOTIFY
                 naHighlightColorChanged)
  Q_PROPERTY(QColor frozenHighlightColor READ get_FrozenHighlightColor WRITE
                 put_FrozenHighlightColor NOTIFY frozenHighlightColorChanged)
  Q_PROPERTY(QColor fieldSelectedColor READ get_FieldSelectedColor WRITE put_FieldSelectedColor
                 NOTIFY fieldSelectedColorChanged)
  Q_PROPERTY(QColor maskColor READ get_MaskColor WRITE put_MaskColor NOTIFY maskColorChanged)
  Q_PROPERTY(
      QColor commentColor READ get_CommentColor WRITE put_CommentColor NOTIFY commentColorChanged)
  Q_PROPERTY(QColor tipColor READ get_TipColor WRITE put_TipColor NOTIFY tipColorChanged)
  Q_PROPERTY(QColor tipBackgroundColor READ get_TipBackgroundColor WRITE put_TipBackgroundColor
                 NOTIFY tipBackgroundColorChanged)
  Q_PROPERTY(float tipFontSize READ get_TipFontSize WRITE put_TipFontSize NOTIFY tipFontSizeChanged)
  // ---- certificate and seal download properties
  // (VexoReaderActiveXCertDownload.cpp)
  Q_PROPERTY(QString rURL READ get_RURL WRITE put_RURL NOTIFY rURLChanged)
  Q_PROPERTY(QString cURL READ get_CURL WRITE put_CURL NOTIFY cURLChanged)
  Q_PROPERTY(QString kURL READ get_KURL WRITE put_KURL NOTIFY kURLChanged)
  Q_PROPERTY(QString iURL READ get_IURL WRITE put_IURL NOTIFY iURLChanged)
  Q_PROPERTY(QString certPass READ get_CertPass WRITE put_CertPass NOTIFY certPassChanged)

 public:
  // The flag is kept for the callers' sake and not used.
  VexoReaderActiveX(bool flag, QWidget* parent);
  ~VexoReaderActiveX() override;

  VexoReader* GetReader() const { return m_pReader; }
  // The page coordinate scaled by the browser zoom, halves away from zero.
  static int ScaleByZoom(int value, float zoom);
  // Sets the reader's user through its user record, so that passwords
  // cached for another user go.
  static void SetUserRecord(CRF_Reader* reader, const QString& id, const QString& name);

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

  // ---- getters of view, user, mode, switch and URL properties
  QString get_Version() const;
  QString get_SystemInfo() const;
  bool get_Visible() const;
  bool get_ShowMenu() const;
  bool get_ShowToolbars() const;
  bool get_ShowNavigateBar() const;
  bool get_ShowNavigatePanel() const;
  int get_NavigateMode() const;
  bool get_ShowRightPanel() const;
  QString get_CurrentTool() const;
  bool get_VoiceInputMode() const;
  QString get_UserID() const;
  QString get_UserName() const;
  QString get_UserInfo() const;
  bool get_ReadOnly() const;
  bool get_MarkOnly() const;
  bool get_QrOnly() const;
  bool get_FormLocked() const;
  bool get_EnableCopy() const;
  bool get_EnablePrint() const;
  bool get_FullScreen() const;
  QString get_DefaultTool() const;
  bool get_FieldMultiSelect() const;
  bool get_ShowFieldName() const;
  bool get_IsNA() const;
  int get_MarkMode() const;
  bool get_MarkFirst() const;
  bool get_EnableDSNameForMark() const;
  int get_NetworkTimeout() const;
  int get_UploadTimeout() const;
  bool get_AutoPrompt() const;
  bool get_VerifyCertWhenSign() const;
  bool get_AutoSaveWhenSign() const;
  bool get_EnableSignatureVerify() const;
  bool get_EnableAutoVerifySignatures() const;
  bool get_DefaultSignWithDate() const;
  bool get_DefaultHWSignWithDate() const;
  bool get_EnablePastDate() const;
  bool get_EnableFutureDate() const;
  bool get_PromptUnfilled() const;
  QString get_PromptUnfilledMessage() const;
  QString get_SignatureReasons() const;
  QString get_CertifyNumber() const;
  bool get_CertifyNumberReadOnly() const;
  bool get_CacheUserPass() const;
  bool get_CachePassForOthers() const;
  bool get_EncryptLog() const;
  bool get_EnableEventLog() const;
  bool get_EnableFileAuditLogExceptSign() const;
  bool get_EnableStrongAudit() const;
  bool get_AutoSave() const;
  bool get_DisableClearHandwriting() const;
  bool get_DisableClearSignature() const;
  int get_SignatureAppearanceMode() const;
  bool get_EnableSystemJS() const;
  bool get_EnableEmbeddedJS() const;
  bool get_EnableJSAlert() const;
  bool get_EnableBrowserJSAlert() const;
  bool get_EnableBrowserPlaySound() const;
  bool get_EnableLogicalVerify() const;
  bool get_EnableQuery() const;
  QString get_OCSPURL() const;
  QString get_TURL() const;
  QString get_DCURL() const;
  QString get_GVURL() const;
  QString get_MKURL() const;
  QString get_QRURL() const;
  QString get_DictURL() const;
  QString get_EJSURL() const;
  QString get_HURL() const;
  QString get_NTPServer() const;
  QString get_OCSPAPI() const;
  bool GetReaderSnapshoting() const { return m_bSnapshoting; }

  // ---- getters of highlight, colour and tool-tip properties; without a
  // reader false or an invalid colour (the tool-tip ones are the
  // application's)
  bool get_EnableHighlight() const;
  QColor get_HighlightColor() const;
  bool get_EnableSignatureHighlight() const;
  QColor get_SignatureHighlightColor() const;
  bool get_EnableDataCheckHighlight() const;
  QColor get_DataCheckHighlightColor() const;
  bool get_EnableMarkHighlight() const;
  QColor get_MarkHighlightColor() const;
  bool get_EnableMouseOverHighlight() const;
  QColor get_MouseOverHighlightColor() const;
  bool get_EnableRequiredHighlight() const;
  QColor get_NAHighlightColor() const;
  QColor get_FrozenHighlightColor() const;
  QColor get_FieldSelectedColor() const;
  QColor get_MaskColor() const;
  QColor get_CommentColor() const { return QColor(); }
  QColor get_TipColor() const;
  QColor get_TipBackgroundColor() const;
  float get_TipFontSize() const;
  // The style sheet with every QToolTip rule replaced by `rule`, the other
  // rules kept as they were.
  static QString ReplaceToolTipRule(const QString& sheet, const QString& rule);

  // ---- getters of the certificate and seal download properties
  QString get_RURL() const { return m_RURL; }
  QString get_CURL() const { return m_CURL; }
  QString get_KURL() const { return m_KURL; }
  QString get_IURL() const { return m_IURL; }
  // Always empty: no password reaches the page.
  QString get_CertPass() const { return QString(); }
  // The seal the last certificate download named.
  QString GetDownloadedSealName() const { return m_DownloadedSealName; }
  // A root bundle is trusted only from the configured server's origin over
  // https (the network client verifies TLS).
  static bool IsTrustAnchorAddress(const QString& url);
  // The reader slots the page's mode numbers choose.
  static const char* PageModeSlot(int page_mode);
  static const char* FitModeSlot(int fit_mode);

  // The text a kept certificate URL property holds (certPassURL ...).
  QString GetCertPassURL() const { return m_CertPassURL; }
  void SetCertPassURL(const QString& url) { m_CertPassURL = url; }
  QString get_CertPassURL() const { return m_CertPassURL; }
  // Saves a verified seal password at certPassURL (verified https only):
  // a form-encoded PUT of cert_name and cert_pass, the password in the
  // fixed-key scramble the server undoes. True when the server answered
  // 200 with {"status": "success"}.
  bool SaveCertPass(const QString& cert_name, const QString& cert_pass);

  // Payload helpers: item i of the list, or empty / 0 when missing.
  static QString Item(const QStringList& args, int index);
  static int NumberItem(const QStringList& args, int index);
  // A URL as it may be logged: without query and fragment, then scrambled
  // when log encryption is on.
  static QByteArray LogURL(const QString& url);
  // The file parameters as they may be logged: token "###", file_url as
  // LogURL writes it; "###" for a text that is no JSON object.
  static QByteArray FileParamsForLog(const QString& params);
  // A page-given SaveAs target: absolute, ".pdf", and replacing no file
  // that is not a PDF file.
  static bool IsSafeSaveAsPath(const QString& path);
  // The file of a cache key inside the cache folder: every byte outside
  // [A-Za-z0-9_.-], and a leading ".", percent-encoded, so no key leaves
  // the folder and every key still has a file of its own.
  static QString FileCacheName(const QString& key);
  static QString FileCacheFolder();
  // The cache entries both page objects share: read up to a NUL ("" when
  // none); an empty text removes the entry; folder 0700, files 0600.
  static QString ReadFileCache(const QString& key);
  static void WriteFileCache(const QString& key, const QString& data);
  // The document's field names as an indented JSON array ("" without a
  // form).
  static QString AllFieldNamesJson(CRF_Document* doc);
  // Extra document scripts come only over https from the origin of the
  // configured server (the designer's page object asks the same).
  static bool IsScriptURLAllowed(const QUrl& url);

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
  // These and the other calls that close or replace a document, made
  // while a handler of a document is busy (VexoReader::IsHandlerBusy),
  // answer false and run once it is done.
  bool OpenFile(QString file_path);
  bool OpenURL(QString url);
  bool OpenURL2(QString url, QString save_url);
  void put_SURL(QString url);
  bool Save();
  bool SaveURL(QString url);
  bool SaveAs(QString file_path);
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
  // The window's own operations; false when nothing was done.
  bool GotoField(QString field);
  bool ImportHistoryFormData();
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
  // (VexoReaderActiveXForm.cpp)
  bool SetFieldValue(QString field, QString value);
  bool SetFieldValueEx(QString field, QString value, QString modify_params);
  bool SetFieldFileData(QString field, QString file_name, QString file_data);
  QString GetFieldValue(QString field);
  QString GetFieldType(QString field);
  QString GetCurrentFieldName();
  bool SelectField(QString field);
  QString GetAllFieldNames();
  QString GetFieldStates();
  QString GetFormData();
  bool SetFormData(QString form_data);
  bool SetFormDataEx(QString form_data, QString modify_params);
  QString GetModifiedData();
  QString GetExportName(QString field);
  QString GetAltName(QString field);
  QString GetFieldsJson();
  QString GetExportFieldsJson();
  QString GetFieldJson(QString field);
  QString GetModRecords();

  // ---- field and file state methods (VexoReaderActiveXStates.cpp)
  bool IsFieldReadOnly(QString field);
  void SetFieldReadOnly(QString field, bool read_only);
  bool IsFieldNA(QString field);
  void SetFieldNA(QString field, bool is_na, QString reason);
  bool IsFieldVoid(QString field);
  void SetFieldVoid(QString field, bool is_void, QString reason);
  bool IsFormCompleted();
  bool IsFieldLocked(QString field);
  // The first signed signature locking the field, as indented JSON; empty
  // when none does.
  QString GetFieldLockInfo(QString field);
  bool IsFileNA();
  bool IsFileVoid();
  // Signed with the user's seal, no dialog; false when nothing changed.
  bool SetFileNA(bool is_na, QString reason, QString cert_pass);
  bool SetFileVoid(bool is_void, QString reason, QString cert_pass);
  bool SetFileNAEx(bool is_na, QString reason, QString cert_pass, QString sign_params);
  bool SetFileVoidEx(bool is_void, QString reason, QString cert_pass, QString sign_params);

  // ---- signature, seal, mark and input methods
  // (VexoReaderActiveXSeals.cpp)
  // The signatures by this signer as a JSON array ("null" and a line feed
  // when none); one signature field's as an object.
  QString GetSignatureData(QString signer);
  QString GetSignatureDataByField(QString field);
  bool AddSeal(QString cert_json);
  void RemoveSeal(QString cert_name);
  void SetSealPass(QString cert_name, QString cert_pass);
  bool BatchAddSeals(QString certs_json);
  void ClearSeals();
  void SetVisibleSeals(QString cert_names);
  void ClearVisibleSeals();
  void SetExternalCustomMode(QString text, QString icon_data);
  void SetExternalBackMode(QString text, QString icon_data);
  void SetMarkMode(QString text, QString icon_data);
  void AddMark(QString field);
  void RemoveMark(QString field);
  void ClearMarks();
  QString GetMarks();
  void AddQueryMark(QString field);
  void RemoveQueryMark(QString field);
  void LoadKeyboardLayout(QString klid);
  bool InsertText(QString text);
  bool BarcodeInput(QString text);
  void put_CertPassURL(QString url);

  // ---- field list, script, dictionary and clinical-data methods
  // (VexoReaderActiveXForm.cpp, VexoReaderActiveXScripts.cpp)
  void SetMaskFields(QString mask_fields);
  QString GetMaskFields();
  void ClearMaskFields();
  void SetFrozenFields(QString frozen_fields);
  QString GetFrozenFields();
  void ClearFrozenFields();
  void SetExternalLockedFields(QString external_locked_fields);
  QString GetExternalLockedFields();
  void ClearExternalLockedFields();
  void SetFieldPermissions(QString field_permissions);
  QString GetFieldPermissions();
  void ClearFieldPermissions();
  void SetSelectedFields(QString selected_fields);
  QString GetSelectedFields();
  void ClearSelectedFields();
  void ClearForm();
  void ExecCalculate();
  void ExecLogicalVerify();
  bool ImportDictData(QString dict_json);
  bool ImportDataSpec(QString definition_json);
  void SetDataCheckList(QString data_check_json);
  void SetLogicalVerifyScriptList(QString logical_verify_json);
  QString GetLogicalScript(QString item);
  void SetLogicalScript(QString item, QString scripts);
  QString GetInitializeScript();
  void SetInitializeScript(QString script);
  QString GetLogicalControlScript();
  void SetLogicalControlScript(QString script);
  QString GetEmbeddedScript(QString field, QString script_type);
  void SetEmbeddedScript(QString field, QString script_type, QString script);
  QString ExecPDFScript(QString script);
  void ClearGlobalVars();
  void ClearGlobalData();
  void ClearSubjectData();
  void ClearSASData();
  QString GetGlobalData();
  void SetGlobalData(QString global_data);
  QString GetSubjectData();
  void SetSubjectData(QString subject_data);
  QString GetSASData();
  void SetSASData(QString sas_data);

  // ---- file cache, metadata and window methods
  // (VexoReaderActiveXMisc.cpp)
  QString GetFileCache(QString file_name);
  void SetFileCache(QString file_name, QString file_data);
  QString GetMetaData(QString item);
  void SetMetaData(QString item, QString value);
  QString GetAutoSaveList();
  void ClearAutoSaveList();
  void RestoreByAutoSave(QString file_name);
  QVariant GetGlobalParameter(QString param_name);
  void SetGlobalParameter(QString param_name, QVariant param_value);
  void ClearAllPasswordsCache();
  void ActivateWindow();
  bool HasActiveModal();
  void CloseActiveModal();
  void CheckViewer();
  void SetReaderSnapshoting(bool bReaderSnapshoting) { m_bSnapshoting = bReaderSnapshoting; }

  // ---- property writers of the remaining families
  void put_CurrentPage(int value);
  void put_Visbile(bool value);
  void put_ShowMenu(bool value);
  void put_ShowToolbars(bool value);
  void put_ShowNavigateBar(bool value);
  void put_ShowNavigatePanel(bool value);
  void put_NavigateMode(int value);
  void put_ShowRightPanel(bool value);
  void put_CurrentTool(QString value);
  void put_VoiceInputMode(bool value);
  void put_UserID(QString value);
  void put_UserName(QString value);
  void put_UserInfo(QString value);
  void put_ReadOnly(bool value);
  void put_MarkOnly(bool value);
  void put_QrOnly(bool value);
  void put_FormLocked(bool value);
  void put_EnableCopy(bool value);
  void put_EnablePrint(bool value);
  void put_FullScreen(bool value);
  void put_DefaultTool(QString value);
  void put_FieldMultiSelect(bool value);
  void put_ShowFieldName(bool value);
  void put_IsNA(bool value);
  void put_MarkMode(int value);
  void put_MarkFirst(bool value);
  void put_EnableDSNameForMark(bool value);
  void put_NetworkTimeout(int value);
  void put_UploadTimeout(int value);
  void put_AutoPrompt(bool value);
  void put_VerifyCertWhenSign(bool value);
  void put_AutoSaveWhenSign(bool value);
  void put_EnableSignatureVerify(bool value);
  void put_EnableAutoVerifySignatures(bool value);
  void put_DefaultSignWithDate(bool value);
  void put_DefaultHWSignWithDate(bool value);
  void put_EnablePastDate(bool value);
  void put_EnableFutureDate(bool value);
  void put_PromptUnfilled(bool value);
  void put_PromptUnfilledMessage(QString value);
  void put_SignatureReasons(QString value);
  void put_CertifyNumber(QString value);
  void put_CertifyNumberReadOnly(bool value);
  void put_CacheUserPass(bool value);
  void put_CachePassForOthers(bool value);
  void put_EncryptLog(bool value);
  void put_EnableEventLog(bool value);
  void put_EnableFileAuditLogExceptSign(bool value);
  void put_EnableStrongAudit(bool value);
  void put_AutoSave(bool value);
  void put_DisableClearHandwriting(bool value);
  void put_DisableClearSignature(bool value);
  void put_SignatureAppearanceMode(int value);
  void put_EnableSystemJS(bool value);
  void put_EnableEmbeddedJS(bool value);
  void put_EnableJSAlert(bool value);
  void put_EnableBrowserJSAlert(bool value);
  void put_EnableBrowserPlaySound(bool value);
  void put_EnableLogicalVerify(bool value);
  void put_EnableQuery(bool value);
  void put_OCSPURL(QString value);
  void put_TURL(QString value);
  void put_DCURL(QString value);
  void put_GVURL(QString value);
  void put_MKURL(QString value);
  void put_QRURL(QString value);
  void put_DictURL(QString value);
  void put_EJSURL(QString value);
  void put_HURL(QString value);
  void put_NTPServer(QString value);
  void put_OCSPAPI(QString value);

  // ---- highlight, colour and tool-tip writers (VexoReaderActiveXColors.cpp)
  void put_EnableHighlight(bool value);
  void put_HighlightColor(QColor value);
  void put_EnableSignatureHighlight(bool value);
  void put_SignatureHighlightColor(QColor value);
  void put_EnableDataCheckHighlight(bool value);
  void put_DataCheckHighlightColor(QColor value);
  void put_EnableMarkHighlight(bool value);
  void put_MarkHighlightColor(QColor value);
  void put_EnableMouseOverHighlight(bool value);
  void put_MouseOverHighlightColor(QColor value);
  void put_EnableRequiredHighlight(bool value);
  void put_NAHighlightColor(QColor value);
  void put_FrozenHighlightColor(QColor value);
  void put_FieldSelectedColor(QColor value);
  void put_MaskColor(QColor value);
  void put_CommentColor(QColor value);
  void put_TipColor(QColor value);
  void put_TipBackgroundColor(QColor value);
  void put_TipFontSize(float value);

  // ---- certificate and seal download writers
  // (VexoReaderActiveXCertDownload.cpp); writing rURL starts the chain
  void put_RURL(QString value);
  void put_CURL(QString value);
  void put_KURL(QString value);
  void put_IURL(QString value);
  void put_CertPass(QString value);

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
  void showMenuChanged(bool showMenu);
  void showToolbarsChanged(bool showToolbars);
  void voiceInputModeChanged(bool voiceInputMode);
  void userIDChanged(QString userID);
  void userNameChanged(QString userName);
  void userInfoChanged(QString userInfo);
  void readOnlyChanged(bool readOnly);
  void markOnlyChanged(bool markOnly);
  void qrOnlyChanged(bool qrOnly);
  void formLockedChanged(bool formLocked);
  void enableCopyChanged(bool enableCopy);
  void enablePrintChanged(bool enablePrint);
  void fullScreenChanged(bool fullScreen);
  void defaultToolChanged(QString defaultTool);
  void fieldMultiSelectChanged(bool fieldMultiSelect);
  void showFieldNameChanged(bool showFieldName);
  void isNAChanged(bool isNA);
  void markModeChanged(int markMode);
  void markFirstChanged(bool markFirst);
  void enableDSNameForMarkChanged(bool enableDSNameForMark);
  void networkTimeoutChanged(int networkTimeout);
  void uploadTimeoutChanged(int uploadTimeout);
  void autoPromptChanged(bool autoPrompt);
  void verifyCertWhenSignChanged(bool verifyCertWhenSign);
  void autoSaveWhenSignChanged(bool autoSaveWhenSign);
  void enableSignatureVerifyChanged(bool enableSignatureVerify);
  void enableAutoVerifySignaturesChanged(bool enableAutoVerifySignatures);
  void defaultSignWithDateChanged(bool defaultSignWithDate);
  void defaultHWSignWithDateChanged(bool defaultHWSignWithDate);
  void enablePastDateChanged(bool enablePastDate);
  void enableFutureDateChanged(bool enableFutureDate);
  void promptUnfilledChanged(bool promptUnfilled);
  void promptUnfilledMessageChanged(QString promptUnfilledMessage);
  void signatureReasonsChanged(QString signatureReasons);
  void certifyNumberChanged(QString certifyNumber);
  void certifyNumberReadOnlyChanged(bool certifyNumberReadOnly);
  void cacheUserPassChanged(bool cacheUserPass);
  void cachePassForOthersChanged(bool cachePassForOthers);
  void encryptLogChanged(bool encryptLog);
  void enableEventLogChanged(bool enableEventLog);
  void enableFileAuditLogExceptSignChanged(bool enableFileAuditLogExceptSign);
  void enableStrongAuditChanged(bool enableStrongAudit);
  void autoSaveChanged(bool autoSave);
  void disableClearHandwritingChanged(bool disableClearHandwriting);
  void disableClearSignatureChanged(bool disableClearSignature);
  void signatureAppearanceModeChanged(int signatureAppearanceMode);
  void enableSystemJSChanged(bool enableSystemJS);
  void enableEmbeddedJSChanged(bool enableEmbeddedJS);
  void enableJSAlertChanged(bool enableJSAlert);
  void enableBrowserJSAlertChanged(bool enableBrowserJSAlert);
  void enableBrowserPlaySoundChanged(bool enableBrowserPlaySound);
  void enableLogicalVerifyChanged(bool enableLogicalVerify);
  void enableQueryChanged(bool enableQuery);
  void ocspURLChanged(QString ocspURL);
  void tURLChanged(QString tURL);
  void dcURLChanged(QString dcURL);
  void gvURLChanged(QString gvURL);
  void mkURLChanged(QString mkURL);
  void qrURLChanged(QString qrURL);
  void dictURLChanged(QString dictURL);
  void ejsURLChanged(QString ejsURL);
  void hURLChanged(QString hURL);
  void ntpServerChanged(QString ntpServer);
  void ocspAPIChanged(QString ocspAPI);
  // ---- change signal of the seal family
  void certPassURLChanged(QString certPassURL);

  // ---- change signals of the highlight, colour and tool-tip properties
  void enableHighlightChanged(bool enableHighlight);
  void highlightColorChanged(QColor highlightColor);
  void enableSignatureHighlightChanged(bool enableSignatureHighlight);
  void signatureHighlightColorChanged(QColor signatureHighlightColor);
  void enableDataCheckHighlightChanged(bool enableDataCheckHighlight);
  void dataCheckHighlightColorChanged(QColor dataCheckHighlightColor);
  void enableMarkHighlightChanged(bool enableMarkHighlight);
  void markHighlightColorChanged(QColor markHighlightColor);
  void enableMouseOverHighlightChanged(bool enableMouseOverHighlight);
  void mouseOverHighlightColorChanged(QColor mouseOverHighlightColor);
  void enableRequiredHighlightChanged(bool enableRequiredHighlight);
  void naHighlightColorChanged(QColor naHighlightColor);
  void frozenHighlightColorChanged(QColor frozenHighlightColor);
  void fieldSelectedColorChanged(QColor fieldSelectedColor);
  void maskColorChanged(QColor maskColor);
  void commentColorChanged(QColor commentColor);
  void tipColorChanged(QColor tipColor);
  void tipBackgroundColorChanged(QColor tipBackgroundColor);
  void tipFontSizeChanged(float tipFontSize);

  // ---- change signals of the certificate and seal download properties
  void rURLChanged(QString rURL);
  void cURLChanged(QString cURL);
  void kURLChanged(QString kURL);
  void iURLChanged(QString iURL);
  void certPassChanged(QString certPass);

 protected:
  // Sends a certificate password to certPassURL before "certPassVerified"
  // reaches the page; the certificate-password family fills it in.
  virtual bool UploadCertPass(const QString& cert_name, const QString& cert_pass);
  // Logs the Qt events that reach the facade while event logging is on.
  bool event(QEvent* event) override;

 private slots:
  // The chain's steps after each finished download (the stream belongs to
  // the transfer).
  void curl_stream_downloaded(vxi_stream_writer* pFileStream);
  void kurl_stream_downloaded(vxi_stream_writer* pFileStream);
  void iurl_stream_downloaded(vxi_stream_writer* pFileStream);

 private:
  static void VexoActive_fireEvent(void* user_data, const QString& name, const QStringList& args);
  static bool VexoActive_ExecScriptFunc(void* user_data, QString function_name,
                                        const QStringList& params);
  // The document in front of the user: the active frame's, or null.
  CRF_Document* ActiveFrameDocument() const;
  CRF_Document* CurrentDocument() const;
  // The value of the named (empty: the focused) field of the current
  // document through the form layer; the value type in `type`.
  QString FieldValueAndType(const QString& field, QString* type);
  bool SetFieldValueOf(const QString& field, const QString& value, const char* params);
  // put_MKURL without its log line's caller: qrURL shares it.
  void WriteMarkURL(const QString& url);
  void RunReaderSlot(const char* slot);
  // The file N/A and void methods after their log lines.
  bool SetFileState(bool is_void, bool on, const QString& reason, const QString& cert_pass,
                    const QString& sign_params);
  // One download of the seal chain into memory, its success going to
  // `slot` of the facade, its failure and cancel to the reader's slots.
  void StartSealDownload(const QString& url, const char* slot);

  // True when `call` was held back for later (see OpenFile); `name` is
  // for the log.
  bool HeldBack(const char* name, std::function<void()> call);
  VexoReader* m_pReader;
  QHBoxLayout* m_pLayout;
  // Texts the facade keeps itself rather than in the reader.
  QString m_SURL;
  QString m_CertPassURL;
  bool m_bSnapshoting = false;
  // Addresses the facade keeps for the page (kept by Reset).
  QString m_DCURL;
  QString m_GVURL;
  QString m_DictURL;
  QString m_EJSURL;
  // Certificate and seal download addresses (kept by Reset) and the seal
  // the last downloaded certificate named.
  QString m_RURL;
  QString m_CURL;
  QString m_KURL;
  QString m_IURL;
  QString m_DownloadedSealName;
};

#endif  // VEXO_READER_ACTIVEX_H
