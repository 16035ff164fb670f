// Templates from and to the server: downloads opened in new frames,
// uploads of the active template, and the dictionaries, data definitions
// and field descriptions the page exchanges with the designer.
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMutexLocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "TemplateConfig.h"
#include "VexoPdfDesigner.h"
#include "designer_fields.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_parser.h"

namespace {

QString Q(VX_LPCWSTR text) { return text ? QString::fromWCharArray(text) : QString(); }

// A URL as it may be logged: no query or user information, scrambled when
// log scrambling is on.
QByteArray SafeURL(const QString& url) { return RF_EncryptLog(RF_LogSafeUrl(QUrl(url))).toUtf8(); }

bool IsWebURL(const QString& url) {
  QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsEmbedded() {
  CRF_App* app = CRF_App::Get();
  return app && app->m_bEmbedded;
}

}  // namespace

// ------------------------------------------------------------ opening

int TemplateConfig::OpenURL(const wchar_t* url) { return OpenURL(url, L"", nullptr); }

int TemplateConfig::OpenURL(const wchar_t* url, const wchar_t* saveURL) {
  return OpenURL(url, saveURL, nullptr);
}

int TemplateConfig::OpenURL(const wchar_t* url, const wchar_t* saveURL, const wchar_t* fileName) {
  const QString address = Q(url);
  if (address.isEmpty()) return 0;
  // Templates come from the web server only; a local or other scheme is
  // refused before any transfer.
  if (!IsWebURL(address)) {
    RF_Log(RF_LOG_CONFIG, "Open URL refused: not http(s): %s", SafeURL(address).constData());
    return 0;
  }
  RF_Log(RF_LOG_CONFIG, "Open URL: Start...");
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->setShowProgress(1, 0);
  network->m_Cookie = RF_VXWS2QString(m_wsCookie.c_str());
  network->m_SaveURL = Q(saveURL);
  network->m_TempFileSuffix = QStringLiteral(".pdf");
  if (fileName) network->m_FileName = Q(fileName);
  connect(network, &CRF_Network::Tabrix_download_success, this, &TemplateConfig::urlOpenSuccess);
  connect(network, &CRF_Network::Tabrix_download_network_failed, this,
          &TemplateConfig::urlOpenFailed);
  connect(network, &CRF_Network::Tabrix_download_network_canceled, this,
          &TemplateConfig::urlOpenCanceled);
  CRF_App* app = CRF_App::Get();
  network->downloadFile(app ? app->GetOpenUrlNAM() : nullptr, address);
  return 1;
}

void TemplateConfig::urlOpenSuccess(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                                    VX_LPCWSTR fileName, VX_LPCWSTR saveURL) {
  RF_Log(RF_LOG_CONFIG, "urlOpenSuccess(%s, %s, %s, %s)", SafeURL(Q(url)).constData(),
         bWebURL ? "true" : "false", RF_EncryptLog(Q(fileName)).toUtf8().constData(),
         SafeURL(Q(saveURL)).constData());
  const QString address = Q(url), save = Q(saveURL);
  QString md5 = RF_GetMD5(Q(tempPath));
  // Its auto-save identity, before anything is edited: the end-signal
  // rescue and the periodic keeping record its changes under it.
  QString name = Q(fileName);
  if (name.isEmpty()) name = QUrl(address).fileName();
  QString title = RF_GetFileNameFromFileParams(m_FileParams, name);
  if (m_FileNameMapping.contains(title)) title = m_FileNameMapping.value(title);
  const QString fileId = RegisterTemplateParams(address, save, title);
  const bool open = findMdiSubWindow(RF_QString2VXWS(address), RF_QString2VXWS(save)) != nullptr;
  QString stored;
  const QString kept = open ? QString() : OfferAutoSaved(fileId, title, md5, &stored);
  QString path = Q(tempPath);
  if (!kept.isEmpty()) {
    // The kept copy goes into a working file of its own beside the
    // download; the download opens when it cannot be copied.
    const QString restored = path + QStringLiteral(".restored.pdf");
    QFile::remove(restored);
    if (QFile::copy(kept, restored)) {
      QFile::setPermissions(restored, QFile::ReadOwner | QFile::WriteOwner);
      QFile::remove(path);
      path = restored;
      md5 = stored;
    } else {
      RF_Log(RF_LOG_CONFIG, "the kept changes could not be copied; the download opens");
    }
  }
  const std::wstring wide = path.toStdWString();
  openURLStream(wide.c_str(), url, bWebURL, fileName, saveURL, md5, QString(), nullptr);
  if (path != Q(tempPath))
    if (QMdiSubWindow* sub = findMdiSubWindow(RF_QString2VXWS(address), RF_QString2VXWS(save)))
      if (VexoPdfDesigner* frame = qobject_cast<VexoPdfDesigner*>(sub->widget()))
        TakeRestored(frame->GetDocument(), QString());
  // Work kept for an older version of this template is never dropped from
  // view: offered once the server's version is open.
  if (!open) OfferOlderVersions(fileId, title);
}

void TemplateConfig::openURLStream(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                                   VX_LPCWSTR fileName, VX_LPCWSTR saveURL, QString fileMD5,
                                   QString modifiedDataPath) {
  openURLStream(tempPath, url, bWebURL, fileName, saveURL, fileMD5, modifiedDataPath, nullptr);
}

void TemplateConfig::openURLStream(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                                   VX_LPCWSTR fileName, VX_LPCWSTR saveURL, QString fileMD5,
                                   QString, RF_LayoutScroll* layout) {
  const QString temp = Q(tempPath), address = Q(url);
  if (temp.isEmpty() || address.isEmpty()) return;
  RF_Log(RF_LOG_CONFIG, "Open URL: End");
  const vx_wstring source = RF_QString2VXWS(address), save = RF_QString2VXWS(Q(saveURL));
  if (QMdiSubWindow* open = findMdiSubWindow(source, save)) {
    m_pMdiArea->setActiveSubWindow(open);
    return;
  }
  CRF_Document* doc = CRF_Document::ParseFile(this, tempPath, RF_OPEN_DOWNLOAD);
  if (!doc) {
    Warn(tr("Prompt"), tr("Open url failed!"));
    return;
  }
  // A server that names no file still gives the template a title (and
  // the upload a file name): the last part of the URL's path.
  QString name = Q(fileName);
  if (name.isEmpty()) name = QUrl(address).fileName();
  QString title = RF_GetFileNameFromFileParams(m_FileParams, name);
  if (m_FileNameMapping.contains(title)) title = m_FileNameMapping.value(title);
  doc->m_bTempFile = 1;
  doc->m_wsTitle = RF_QString2VXWS(title);
  doc->m_wsSourceURL = source;
  doc->m_bWebURL = bWebURL ? 1 : 0;
  doc->m_wsSURL = save;
  doc->m_wsFileMD5 = RF_QString2VXWS(fileMD5);
  QMutexLocker lock(&m_FrameMutex);
  VexoPdfDesigner* frame = ShowInNewFrame(doc, title);
  if (CRF_InterForm* form = RF_GetInterForm(doc, 1)) form->RemoveRadioReductantApppearances();
  doc->SetInitialized(1);
  enableUI(1);
  if (!layout) ExecFireFunc(QStringLiteral("documentReady"), QStringList());
  actionTools->setChecked(true);
  m_pPanelButton->setDefaultAction(actionTools);
  frame->SetRightPanelMode(RF_RPANEL_BOTH);
}

CRF_Document* TemplateConfig::openURLStream(const wchar_t* path, const vx_wstring& sourceURL,
                                            int sourceFlag, const vx_wstring& surl,
                                            const vx_wstring& uploadURL, const vx_wstring& title,
                                            const vx_wstring& extra, const RF_LayoutScroll& scroll,
                                            CRF_Document* replaced) {
  // A file the framework replaces (a signed copy) opens in a frame of its
  // own; the replaced document closes once the current event is over.
  CRF_Document* doc = CRF_Reader::openURLStream(path, sourceURL, sourceFlag, surl, uploadURL, title,
                                                extra, scroll, replaced);
  if (!doc) return nullptr;
  QMutexLocker lock(&m_FrameMutex);
  ShowInNewFrame(doc, RF_VXWS2QString(title.c_str()));
  if (CRF_InterForm* form = RF_GetInterForm(doc, 1)) form->RemoveRadioReductantApppearances();
  doc->SetInitialized(1);
  enableUI(1);
  return doc;
}

void TemplateConfig::CloseReplacedDocument(CRF_Document* document) {
  if (QMdiSubWindow* sub = findMdiSubWindow(document))
    sub->close();
  else
    CRF_Document::CloseDocument(this, document);
}

void TemplateConfig::urlOpenFailed(VX_LPCWSTR url, int code, QString message) {
  RF_Log(RF_LOG_CONFIG, "urlOpenFailed(%s, %d, %s)", SafeURL(Q(url)).constData(), code,
         message.toUtf8().constData());
  if (IsEmbedded()) {
    ExecFireFunc(QStringLiteral("warningMessageBox"),
                 QStringList() << tr("Download failed: %1").arg(message));
    return;
  }
  MessageBoxInformation(tr("Download failed"), message);
}

void TemplateConfig::urlOpenCanceled(VX_LPCWSTR url) {
  RF_Log(RF_LOG_CONFIG, "urlOpenCanceled(%s)", SafeURL(Q(url)).constData());
}

// ------------------------------------------------------------ uploading

int TemplateConfig::SaveURL(const vx_wstring& url, int flag, CRF_ModifyRecord* record) {
  return SaveURL(url.c_str(), flag != 0, record);
}

int TemplateConfig::SaveURL(const wchar_t* url, bool, CRF_ModifyRecord*) {
  return UploadDocument(ActiveDocument(), Q(url)) ? 1 : 0;
}

namespace {
// The property of a transfer that names its upload.
const char kUploadProperty[] = "templateUpload";
}  // namespace

quint64 TemplateConfig::SignalledUpload() const {
  QObject* transfer = sender();
  return transfer ? transfer->property(kUploadProperty).toULongLong() : 0;
}

bool TemplateConfig::TakeAbandoned(quint64 upload) {
  m_Uploads.remove(upload);
  return upload && m_AbandonedUploads.remove(upload);
}

quint64 TemplateConfig::UploadDocument(CRF_Document* doc, const QString& address) {
  if (address.isEmpty() || !doc) return 0;
  if (!IsWebURL(address)) {
    RF_Log(RF_LOG_CONFIG, "Save URL refused: not http(s): %s", SafeURL(address).constData());
    return 0;
  }
  pdf_parser* parser = doc->GetParser();
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  if (!file) return 0;
  RF_Log(RF_LOG_CONFIG, "Save URL: Start...");
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->setShowProgress(1, 1);
  network->m_Cookie = RF_VXWS2QString(m_wsCookie.c_str());
  network->m_FileName = RF_VXWS2QString(doc->m_wsTitle.c_str());
  network->m_FileURL = RF_VXWS2QString(doc->GetFilePath().c_str());
  network->m_bSignature = false;
  connect(network, &CRF_Network::Tabrix_upload_success, this, &TemplateConfig::urlSaveSuccess);
  connect(network, &CRF_Network::Tabrix_upload_network_failed, this,
          &TemplateConfig::urlSaveFailed);
  connect(network, &CRF_Network::Tabrix_upload_network_canceled, this,
          &TemplateConfig::urlSaveCanceled);
  // Each upload has an identity of its own: its waiter ends on that
  // upload's outcome, not on another's of the same file.
  const quint64 upload = ++m_nLastUpload;
  network->setProperty(kUploadProperty, upload);
  CRF_App* app = CRF_App::Get();
  if (!network->Tabrix_uploadFile(app ? app->GetSaveUrlNAM() : nullptr, address, file)) return 0;
  m_Uploads.insert(upload, network);
  return upload;
}

bool TemplateConfig::IsEmbedded() const { return ::IsEmbedded(); }

bool TemplateConfig::UploadFrame(VexoPdfDesigner* frame) {
  CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
  if (!doc) return false;
  if (doc->m_wsSURL.IsEmpty()) {
    // Nowhere to send it: the page hears why it stays open, the way the
    // embedded designer tells the person of its failed transfers.
    const QString text =
        tr("The template %1 has changes that are not saved and no save address: it stays open.")
            .arg(RF_VXWS2QString(doc->m_wsTitle.c_str()));
    RF_Log(RF_LOG_CONFIG, "close refused: the template has no save address");
    ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << text);
    return false;
  }
  // The server gets what is on disk: unsaved changes are written first.
  doc->SetFocusAnnot(nullptr);
  if (doc->IsModified() && !doc->Save(nullptr, 1)) return false;
  return UploadAndWait(doc, RF_VXWS2QString(doc->m_wsSURL.c_str()), nullptr);
}

CRF_Document* TemplateConfig::DocumentByFilePath(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  for (int i = 0; i < CountDocuments(); ++i) {
    CRF_Document* doc = GetDocument(i);
    if (doc && RF_VXWS2QString(doc->GetFilePath().c_str()) == path) return doc;
  }
  return nullptr;
}

void TemplateConfig::urlSaveSuccess(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature) {
  RF_Log(RF_LOG_CONFIG, "urlSaveSuccess(%s, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false");
  const quint64 upload = SignalledUpload();
  // Given up by its waiter: the file it sent may be older than what the
  // template holds now, so it settles nothing.
  if (TakeAbandoned(upload)) {
    RF_Log(RF_LOG_CONFIG, "urlSaveSuccess: the upload was given up; nothing changes");
    return;
  }
  // The server has the file now: a retry is no longer pending, and what
  // was kept of it on this computer is no longer needed.
  if (CRF_Document* doc = DocumentByFilePath(Q(fileURL))) {
    if (doc->m_bUploadNeeded) doc->SetUploadNeeded(0);
    if (!doc->IsModified()) ForgetKept(doc, true);
  }
  emit uploadFinished(Q(fileURL), true, upload);
}

void TemplateConfig::urlSaveFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature, int code,
                                   QString message) {
  RF_Log(RF_LOG_CONFIG, "urlSaveFailed(%s, %s, %d, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false", code, message.toUtf8().constData());
  const quint64 upload = SignalledUpload();
  if (TakeAbandoned(upload)) return;
  // The server does not have this version: keep it marked so the title
  // shows it and the next save uploads again.
  if (CRF_Document* doc = DocumentByFilePath(Q(fileURL)))
    if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  if (message.isEmpty()) message = tr("Upload failed, please retry later.");
  m_LastUploadError = code ? tr("%1 (code %2)").arg(message).arg(code) : message;
  emit uploadFinished(Q(fileURL), false, upload);
  if (IsEmbedded()) {
    ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList() << message);
    return;
  }
  MessageBoxInformation(tr("Upload failed"), message);
}

void TemplateConfig::urlSaveCanceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature) {
  RF_Log(RF_LOG_CONFIG, "urlSaveCanceled(%s, %s)", SafeURL(Q(url)).constData(),
         bSignature ? "true" : "false");
  const quint64 upload = SignalledUpload();
  if (TakeAbandoned(upload)) return;
  if (CRF_Document* doc = DocumentByFilePath(Q(fileURL)))
    if (!doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  m_LastUploadError = tr("the upload was cancelled");
  emit uploadFinished(Q(fileURL), false, upload);
}

// ------------------------------------------------------------ data from the page

bool TemplateConfig::ImportDictData(const QString& json) {
  if (json.isEmpty()) return false;
  const QByteArray bytes = json.toUtf8();
  CRF_DictConfig* config = new CRF_DictConfig();
  // Text that does not parse leaves the dictionaries in use as they are.
  if (!config->LoadFromJson(bytes.constData(), bytes.size())) {
    delete config;
    RF_Log(RF_LOG_CONFIG, "ImportDictData: not a dictionary list");
    return false;
  }
  SetGlobalDictConfig(config);
  return true;
}

bool TemplateConfig::ImportDataSpec(const QString& json) {
  if (json.isEmpty()) return false;
  // A failed load keeps the definitions; the fields are then not touched.
  if (!CRF_DataSpecConfig::UpdateFromJson(this, json.toUtf8())) {
    RF_Log(RF_LOG_CONFIG, "ImportDataSpec: not a data definition object");
    return false;
  }
  SyncFieldsByDataSpec();
  ReloadDataDefWidget();
  return true;
}

void TemplateConfig::ReloadDataDefWidget() {
  if (m_pActiveFrame) m_pActiveFrame->ReloadDataDefWidget();
}

QString TemplateConfig::GetFieldsJson() {
  CRF_InterForm* form = RF_GetInterForm(ActiveDocument(), 1);
  return form ? form->GetFieldsJson() : QString();
}

QString TemplateConfig::GetFieldJson(const QString& name) {
  CRF_InterForm* form = RF_GetInterForm(ActiveDocument(), 1);
  return form ? form->GetFieldJson(RF_QString2VXWS(name)) : QString();
}

int TemplateConfig::IsPreviewMode() const { return IsDesignMode() ? 0 : 1; }

void TemplateConfig::ConfuseFields() { on_actionConfuseFields_triggered(); }

void TemplateConfig::SyncFieldsByDataSpec() { on_actionSyncFieldsByDataSpec_triggered(); }
