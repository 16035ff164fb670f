/*
 * Holds the state of one Office document for a web page and moves the file between the server and
 * a local copy. The page sets properties such as the file type and addresses first, then calls
 * WebOpen or WebOpenLocal; both record the local path and the MD5 taken at opening. That digest is
 * the baseline for get_IsModified and goes along with an upload. Transfers run through a
 * CRF_Network object whose signals come back to the Download and Upload handlers, and FireEvent
 * turns save results into signals for the page.
 */
#include "WebOfficeActiveX.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QUrl>
#include <cmath>

#include "VexoReaderActiveX.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "vx/vx_stream.h"

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

// Turns a null pointer into an empty string, so the transfer handlers can pass on their arguments
// unchecked.
QString Q(VX_LPCWSTR text) { return text ? QString::fromWCharArray(text) : QString(); }

// Addresses in the log: scheme, host and path only, since queries carry
// tokens and digests.
QByteArray SafeURL(const QString& url) { return RF_EncryptLog(RF_LogSafeUrl(QUrl(url))).toUtf8(); }

QByteArray SafeName(const QString& name) { return RF_EncryptLog(name).toUtf8(); }

QByteArray U(const QString& text) { return text.toUtf8(); }

// Rounds to the nearest pixel, halves away from zero: at zoom 1.25, 101 becomes 126 (126.25) and
// 102 becomes 128 (127.5).
int Scale(int value, float zoom) { return static_cast<int>(std::lround(value * zoom)); }

const char* const kOfficeSuffixes[] = {".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pptx"};

}  // namespace

WebOfficeActiveX::WebOfficeActiveX(bool, QWidget* parent) : QWidget(parent) {
  m_pLayout = new QHBoxLayout(this);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  CRF_App* app = CRF_App::Get();
  RF_Log(RF_LOG_OFFICE, "%s", app ? U(app->m_ApplicationFolder).constData() : "");
}

WebOfficeActiveX::~WebOfficeActiveX() { CloseHook(); }

// ------------------------------------------------------------ type tests

bool WebOfficeActiveX::IsWordFormat() const {
  // The type is compared with its dot and in lower case: "docx" or ".DOCX" is no Word format. It
  // comes from put_FileType, not from the name of the opened file.
  return m_FileType == QLatin1String(".doc") || m_FileType == QLatin1String(".docx");
}

bool WebOfficeActiveX::IsExcelFormat() const {
  return m_FileType == QLatin1String(".xls") || m_FileType == QLatin1String(".xlsx");
}

bool WebOfficeActiveX::IsPowerPointFormat() const {
  return m_FileType == QLatin1String(".ppt") || m_FileType == QLatin1String(".pptx");
}

bool WebOfficeActiveX::IsOfficeFormat() const {
  return IsWordFormat() || IsExcelFormat() || IsPowerPointFormat();
}

// Gives the digest as lower-case hex, or an empty string when the path is empty or the file cannot
// be read. The file is hashed through the device, without loading it whole.
QString WebOfficeActiveX::FileMD5(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file)) return QString();
  return QString::fromLatin1(hash.result().toHex());
}

// Hashes the whole file again on each call, so the cost grows with its size. Without a baseline
// the answer is false; a file that can no longer be read gives an empty digest, which differs from
// the baseline and counts as modified.
bool WebOfficeActiveX::get_IsModified() const {
  if (m_LocalPath.isEmpty() || m_OpenMD5.isEmpty()) return false;
  return FileMD5(m_LocalPath) != m_OpenMD5;
}

bool WebOfficeActiveX::IsAcceptableLocalFile(const QString& path) {
  // A later upload sends this file to the page's server, so the page may
  // name only an office document, never any file of the user.
  QFileInfo info(path);
  if (path.isEmpty() || !info.isAbsolute() || !info.exists() || !info.isFile()) return false;
  const QString name = info.fileName();
  for (const char* suffix : kOfficeSuffixes) {
    // The match is case-sensitive and needs at least one character before the suffix: "a.docx"
    // passes, while "A.DOCX" and a file named just ".doc" do not.
    if (name.endsWith(QLatin1String(suffix), Qt::CaseSensitive) &&
        name.size() > static_cast<int>(qstrlen(suffix)))
      return true;
  }
  return false;
}

// ------------------------------------------------------------ page API

void WebOfficeActiveX::SetVisible(bool visible) {
  RF_Log(RF_LOG_READER, "SetVisible(%s)", Bool(visible));
  if (CRF_App* app = CRF_App::Get()) app->SetPluginVisible("webOffice", visible);
}

void WebOfficeActiveX::SetGeometry(int left, int top, int width, int height) {
  RF_Log(RF_LOG_OFFICE, "SetGeometry(%d, %d, %d, %d)", left, top, width, height);
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  const float zoom = app->m_fZoomFactor;
  // Both edges and sizes are scaled, since the page gives them in its own unzoomed units.
  app->SetPluginGeometry("webOffice", Scale(left, zoom), Scale(top, zoom), Scale(width, zoom),
                         Scale(height, zoom));
}

// True means only that a download was started; its outcome arrives later in DownloadSucceeded,
// DownloadFailed or DownloadCanceled. It is false for an empty address.
bool WebOfficeActiveX::WebOpen(const QString& fileURL) {
  RF_Log(RF_LOG_OFFICE, "WebOpen(%s)", SafeURL(fileURL).constData());
  CloseHook();
  m_FileURL = fileURL;
  return OpenURL(m_FileURL, m_SaveURL);
}

bool WebOfficeActiveX::WebOpenLocal(const QString& filePath) {
  RF_Log(RF_LOG_OFFICE, "WebOpenLocal(%s)", SafeName(filePath).constData());
  // Checked before any member changes, so a refused path leaves the current document's path, name
  // and digest as they were.
  if (!IsAcceptableLocalFile(filePath)) {
    RF_Log(RF_LOG_OFFICE, "WebOpenLocal refused: not an office document's absolute path");
    return false;
  }
  m_LocalPath = filePath;
  m_FileName = QFileInfo(filePath).fileName();
  // The baseline is taken before the file is opened, so whatever changes it afterwards shows up in
  // get_IsModified.
  m_OpenMD5 = FileMD5(filePath);
  return OpenLocalFile(m_LocalPath);
}

bool WebOfficeActiveX::WebSave() {
  RF_Log(RF_LOG_OFFICE, "WebSave()");
  if (m_bReadOnly) return false;
  // The editor's save hook; with no editor there is nothing to write.
  return IsOfficeFormat();
}

void WebOfficeActiveX::WebPrint() {
  RF_Log(RF_LOG_OFFICE, "WebPrint()");
  IsOfficeFormat();
}

bool WebOfficeActiveX::WebClose() { return CloseHook(); }

bool WebOfficeActiveX::CloseHook() {
  RF_Log(RF_LOG_OFFICE, "WebClose()");
  return IsOfficeFormat();
}

bool WebOfficeActiveX::OpenLocalFile(const QString&) { return IsOfficeFormat(); }

void WebOfficeActiveX::put_FileURL(const QString& v) {
  RF_Log(RF_LOG_OFFICE, "put_FileURL(%s)", SafeURL(v).constData());
  // As in the other put_ methods, the value is stored before the signal goes out, so a slot that
  // reads the property back gets the new one. The signal is sent even if the value is the same.
  m_FileURL = v;
  emit fileURLChanged(v);
}

void WebOfficeActiveX::put_SURL(const QString& v) {
  RF_Log(RF_LOG_OFFICE, "put_SURL(%s)", SafeURL(v).constData());
  m_SaveURL = v;
  emit sURLChanged(v);
}

void WebOfficeActiveX::put_FileParams(const QString& v) {
  // The parameters carry the page's upload token: logged as the reader's are.
  RF_Log(RF_LOG_OFFICE, "put_FileParams(%s)", VexoReaderActiveX::FileParamsForLog(v).constData());
  m_FileParams = v;
  emit fileParamsChanged(v);
}

void WebOfficeActiveX::put_UserName(const QString& v) {
  RF_Log(RF_LOG_OFFICE, "put_UserName(%s)", SafeName(v).constData());
  m_UserName = v;
  emit userNameChanged(v);
}

// Has to be set before opening: the value decides what the format tests answer and is also the
// suffix OpenURL gives the temporary file.
void WebOfficeActiveX::put_FileType(const QString& v) {
  RF_Log(RF_LOG_OFFICE, "put_FileType(%s)", U(v).constData());
  m_FileType = v;
  emit fileTypeChanged(v);
}

void WebOfficeActiveX::put_FileName(const QString& v) {
  RF_Log(RF_LOG_OFFICE, "put_FileName(%s)", SafeName(v).constData());
  m_FileName = v;
  emit fileNameChanged(v);
}

void WebOfficeActiveX::put_ReadOnly(bool v) {
  RF_Log(RF_LOG_OFFICE, "put_ReadOnly(%s)", Bool(v));
  m_bReadOnly = v;
  emit readOnlyChanged(v);
}

void WebOfficeActiveX::onAxWidgetException(int, const QString&, const QString&, const QString&) {}

// ------------------------------------------------------------ events

void WebOfficeActiveX::FireEvent(const QString& name, const QStringList& args) {
  auto arg = [&args](int i) { return i < args.size() ? args.at(i) : QString(); };
  // Handled ahead of the log line below, so the page's own log messages add no entry of their own.
  if (name == QLatin1String("javascriptLog")) {
    emit javascriptLog(arg(0));
    return;
  }
  RF_Log(RF_LOG_OFFICE, "FireEvent(%s)", U(name).constData());
  if (name == QLatin1String("urlSaveSuccess"))
    emit urlSaveSuccess(arg(0).toInt() != 0, arg(1));
  else if (name == QLatin1String("urlSaveFailed"))
    emit urlSaveFailed(arg(0).toInt() != 0, arg(1).toInt(), arg(2));
  else if (name == QLatin1String("javascriptError"))
    emit javascriptError(arg(0));
}

bool WebOfficeActiveX::event(QEvent* e) {
  CRF_App* app = CRF_App::Get();
  // Mouse moves and paints come so often that they would bury the other events in the log.
  if (app && app->m_bEventLog && e->type() != QEvent::MouseMove && e->type() != QEvent::Paint)
    RF_Log(RF_LOG_OFFICE, "WebOfficeActiveX event: %s",
           U(qt_event_type_string(e->type())).constData());
  return QWidget::event(e);
}

void WebOfficeActiveX::closeEvent(QCloseEvent* e) {
  CloseHook();
  QWidget::closeEvent(e);
}

// Blocks until the user answers; only Yes gives true, so closing the box counts as No. The text is
// shown as rich text, so callers must escape any part that comes from outside, as UploadFailed
// does with the server's message.
bool WebOfficeActiveX::AskQuestion(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
  box.setTextFormat(Qt::RichText);
  box.setDefaultButton(QMessageBox::Yes);
  RF_TranslateButtonText(&box, QMessageBox::Yes | QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void WebOfficeActiveX::ShowInformation(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
  // DownloadFailed passes the network's message in as it is, so markup in it must stay plain
  // characters.
  box.setTextFormat(Qt::PlainText);
  RF_TranslateButtonText(&box, QMessageBox::Ok);
  box.exec();
}

// ------------------------------------------------------------ transfers

QProgressBar* WebOfficeActiveX::GetProgressBar() {
  // Made on first use and then shared by downloads and uploads; the widget owns it.
  if (m_pProgressBar) return m_pProgressBar;
  m_pProgressBar = new QProgressBar(this);
  m_pProgressBar->hide();
  m_pProgressBar->setStyleSheet(
      QStringLiteral("QProgressBar {border:2px solid #dbc23a;border-radius: 5px;} "
                     "QProgressBar::chunk {background-color: #05b8cc;width: 20px;}"));
  m_pProgressBar->setTextVisible(true);
  m_pProgressBar->setAlignment(Qt::AlignCenter);
  const QSize size(RFSA_AdaptWidth(420), RFSA_AdaptHeight(32));
  m_pProgressBar->setFixedSize(size);
  // The bar is not in the layout, so it is centred by hand, using the widget's size at the moment
  // the bar is made.
  QRect place(QPoint(0, 0), size);
  place.moveCenter(rect().center());
  m_pProgressBar->move(place.topLeft());
  return m_pProgressBar;
}

bool WebOfficeActiveX::OpenURL(const QString& url, const QString& saveURL) {
  if (url.isEmpty()) return false;
  RF_Log(RF_LOG_OFFICE, "Open URL: Start...");
  // Every transfer gets its own network object; as a child of this widget it is destroyed with it
  // at the latest.
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->m_TempFileSuffix = m_FileType;
  network->m_SaveURL = saveURL;
  network->setShowProgress(1, 0);
  // Connected before the transfer starts, so that even an immediate result reaches its handler.
  connect(network, &CRF_Network::Tabrix_download_success, this,
          &WebOfficeActiveX::DownloadSucceeded);
  connect(network, &CRF_Network::Tabrix_download_network_failed, this,
          &WebOfficeActiveX::DownloadFailed);
  connect(network, &CRF_Network::Tabrix_download_network_canceled, this,
          &WebOfficeActiveX::DownloadCanceled);
  CRF_App* app = CRF_App::Get();
  network->downloadFile(app ? app->GetOpenUrlNAM() : nullptr, url);
  return true;
}

void WebOfficeActiveX::DownloadSucceeded(VX_LPCWSTR tempPath, VX_LPCWSTR url, VX_BOOL bWebURL,
                                         VX_LPCWSTR fileName, VX_LPCWSTR saveURL) {
  RF_Log(RF_LOG_OFFICE, "urlOpenSuccess(%s, %s, %s, %s)", SafeURL(Q(url)).constData(),
         Bool(bWebURL), SafeName(Q(fileName)).constData(), SafeURL(Q(saveURL)).constData());
  m_LocalPath = Q(tempPath);
  m_FileName = Q(fileName);
  // Has to follow the new m_LocalPath: the digest of the fresh copy replaces the one of the
  // document before.
  m_OpenMD5 = FileMD5(m_LocalPath);
  OpenLocalFile(m_LocalPath);
}

void WebOfficeActiveX::DownloadFailed(VX_LPCWSTR url, int code, QString message) {
  RF_Log(RF_LOG_OFFICE, "urlOpenFailed(%s, %d, %s)", SafeURL(Q(url)).constData(), code,
         U(message).constData());
  ShowInformation(tr("Download failed"), message);
}

void WebOfficeActiveX::DownloadCanceled(VX_LPCWSTR url) {
  RF_Log(RF_LOG_OFFICE, "urlOpenCanceled(%s)", SafeURL(Q(url)).constData());
}

// Appends the digests to an address with or without a query: "save?id=7" becomes
// "save?id=7&new_md5=N&md5=O", and "save" becomes "save?new_md5=N&md5=O". With no digest from
// opening, md5 is left out. Hex digits need no escaping in a query.
QString WebOfficeActiveX::ComposeUploadURL(const QString& url, const QString& newMD5,
                                           const QString& openMD5) {
  QString target = url;
  target += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
  target += QStringLiteral("new_md5=") + newMD5;
  if (!openMD5.isEmpty()) target += QStringLiteral("&md5=") + openMD5;
  return target;
}

// Sends the local copy as it is on disk now, together with its new digest and the one from
// opening. It returns false before any network object is made if the address or path is empty, or
// if the file cannot be read or has no content.
bool WebOfficeActiveX::UploadURL(const QString& url) {
  if (url.isEmpty() || m_LocalPath.isEmpty()) return false;
  QFile file(m_LocalPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  file.close();
  if (bytes.isEmpty() || bytes.size() > 0x7fffffff) return false;
  RF_Log(RF_LOG_READER, "Save URL: Start...");
  // The digest and the uploaded part come from the same bytes, so a file
  // changing meanwhile cannot send a digest of other content.
  const QString newMD5 =
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
  const QString target = ComposeUploadURL(url, newMD5, m_OpenMD5);
  CRF_Network* network = new CRF_Network(GetProgressBar(), this);
  network->setShowProgress(1, 1);
  network->m_FileName = m_FileName;
  network->m_FileURL = m_FileURL;
  network->m_bSignature = false;
  connect(network, &CRF_Network::Tabrix_upload_success, this, &WebOfficeActiveX::UploadSucceeded);
  connect(network, &CRF_Network::Tabrix_upload_network_failed, this,
          &WebOfficeActiveX::UploadFailed);
  connect(network, &CRF_Network::Tabrix_upload_network_canceled, this,
          &WebOfficeActiveX::UploadCanceled);
  vx_memory_streamreader data(reinterpret_cast<VX_LPBYTE>(bytes.data()), bytes.size(), false);
  CRF_App* app = CRF_App::Get();
  return network->Tabrix_uploadFile(app ? app->GetSaveUrlNAM() : nullptr, target, &data);
}

void WebOfficeActiveX::UploadSucceeded(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature) {
  RF_Log(RF_LOG_OFFICE, "urlSaveSuccess(%s, %s)", SafeURL(Q(url)).constData(),
         SafeURL(Q(fileURL)).constData());
  // The file as it now stands becomes the new baseline, before the signals go out, so a page that
  // asks on hearing of the success gets the current state. The next upload sends this digest as
  // md5.
  m_OpenMD5 = FileMD5(m_LocalPath);
  emit isModifiedChanged(get_IsModified());
  FireEvent(QStringLiteral("urlSaveSuccess"),
            {bSignature ? QStringLiteral("1") : QStringLiteral("0"), QString()});
}

void WebOfficeActiveX::UploadFailed(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL bSignature,
                                    int code, QString message) {
  RF_Log(RF_LOG_OFFICE, "urlSaveFailed(%s, %s, %d, %s)", SafeURL(Q(url)).constData(),
         SafeURL(Q(fileURL)).constData(), code, U(message).constData());
  // The page is told first, because the questions below block until the user answers.
  FireEvent(
      QStringLiteral("urlSaveFailed"),
      {bSignature ? QStringLiteral("1") : QStringLiteral("0"), QString::number(code), message});
  CRF_App* app = CRF_App::Get();
  // While the program is closing, or for code 20003, the page's event is all that happens and the
  // user is not asked.
  if ((app && app->m_bClosing) || code == 20003) return;
  // The server's message is shown as text, never as markup of its own.
  QString text = tr("File upload failed:") + QStringLiteral("<font color = #ff0000>") +
                 message.toHtmlEscaped() + QStringLiteral("</font>");
  // For this code the choice is to fetch the server's file instead of sending again. Yes starts a
  // new download, and its success replaces the local path and the baseline digest; No keeps the
  // local copy.
  if (code == 2019) {
    if (AskQuestion(tr("System Tips"),
                    text + tr("Do you replace the file with a server-side version?")))
      OpenURL(m_FileURL, m_SaveURL);
    return;
  }
  // UploadURL reads the file afresh, so a retry also sends what changed since. Another failure
  // comes back here, and the question repeats until an upload succeeds or the user says No.
  if (AskQuestion(tr("System Tips"), text + tr("Upload again?"))) UploadURL(m_SaveURL);
}

// Canceling is only logged: the baseline stays, so changes not yet uploaded still count as
// modified.
void WebOfficeActiveX::UploadCanceled(VX_LPCWSTR url, VX_LPCWSTR fileURL, VX_BOOL) {
  RF_Log(RF_LOG_READER, "urlSaveCanceled(%s, %s)", SafeURL(Q(url)).constData(),
         SafeURL(Q(fileURL)).constData());
}
