// The rest of the page object "app": system information, screen
// orientation, language, titles, the OCSP responder, the capture dialogs,
// the assist view, outside links, alerts and the application's global
// parameters. Speech and position have no engine in this client, so their
// members do nothing.
#include <QDebug>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>

#include "ZAZBrowserWindow.h"
#include "ZAZPluginPopups.h"
#include "ZAZWebView.h"
#include "capture/ZAZAudioRecorderDialog.h"
#include "capture/ZAZCaptureImageDialog.h"
#include "capture/ZAZCaptureVideoDialog.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "lumivo_settings.h"

namespace {

ZAZBrowserWindow::UrlOpenerFunc& UrlOpener() {
  static ZAZBrowserWindow::UrlOpenerFunc func;
  return func;
}

bool IsLandscapeOrientation(Qt::ScreenOrientation orientation) {
  return orientation == Qt::LandscapeOrientation || orientation == Qt::InvertedLandscapeOrientation;
}

// A capture handed to the page: the file's bytes in Base64, the file gone
// either way. "" when the path names no file.
QString TakeCaptureFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return QString();
  const QByteArray data = RF_GetFileData(path);
  QFile::remove(path);
  return QString::fromLatin1(data.toBase64());
}

void DropCaptureFile(const QString& path) {
  if (!path.isEmpty()) QFile::remove(path);
}

QString ServerSetting() {
  QSettings* settings = LV_OpenSettings();
  const QString server = settings->value(QStringLiteral(LV_KEY_SERVER)).toString();
  delete settings;
  return server;
}

// The page is remote content: the addresses it hands the shell are web
// sites (http or https with a host), never local files, shares or scripts,
// which a local page could then read from.
bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The address, or an invalid one (with a log line) when it is no web address.
// "about:blank" (an empty page) is let through: it reads nothing.
QUrl PageAddress(const char* call, const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (IsWebAddress(url) || text == QLatin1String("about:blank")) return url;
  RF_Log(RF_LOG_GENERAL, "%s: refused an address of scheme \"%s\"", call,
         url.scheme().toUtf8().constData());
  return QUrl();
}

}  // namespace

void ZAZBrowserWindow::SetUrlOpenerFunc(UrlOpenerFunc func) { UrlOpener() = std::move(func); }

QString ZAZBrowserWindow::get_SystemInfo() {
  RF_CheckUpdateCompleterServerList(ServerSetting());
  return RF_GetSystemInfo();
}

int ZAZBrowserWindow::get_Orentation() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return static_cast<int>(screen ? screen->primaryOrientation() : Qt::PrimaryOrientation);
}

bool ZAZBrowserWindow::get_Landscape() const {
  return IsLandscapeOrientation(static_cast<Qt::ScreenOrientation>(get_Orentation()));
}

bool ZAZBrowserWindow::get_LandscapeMode() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return true;
  const Qt::ScreenOrientations mask = screen->orientationUpdateMask();
  return !(mask & (Qt::PortraitOrientation | Qt::InvertedPortraitOrientation));
}

void ZAZBrowserWindow::put_LandscapeMode(bool landscape_mode) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    Qt::ScreenOrientations mask = Qt::LandscapeOrientation | Qt::InvertedLandscapeOrientation;
    if (!landscape_mode) mask |= Qt::PortraitOrientation | Qt::InvertedPortraitOrientation;
    screen->setOrientationUpdateMask(mask);
  }
  emit landscapeModeChanged(landscape_mode);
}

QString ZAZBrowserWindow::get_Language() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetLang() : QStringLiteral("zh_CN");
}

void ZAZBrowserWindow::put_Language(QString language) {
  RF_Log(RF_LOG_GENERAL, "put_Language(%s)", language.toUtf8().constData());
  // Read at the next start: the interface keeps its language until then.
  if (CRF_App* app = CRF_App::Get()) app->SetLang(language);
  emit languageChanged(language);
}

QString ZAZBrowserWindow::get_PluginDialogTitle() const {
  return m_pPopup ? m_pPopup->windowTitle() : QString();
}

void ZAZBrowserWindow::put_PluginDialogTitle(QString title) {
  if (!m_pPopup) return;
  RF_Log(RF_LOG_GENERAL, "put_PluginDialogTitle(%s)", title.toUtf8().constData());
  m_pPopup->setWindowTitle(title);
  emit pluginDialogTitleChanged(title);
}

QString ZAZBrowserWindow::get_AppTitle() const { return windowTitle(); }

void ZAZBrowserWindow::put_AppTitle(QString title) {
  RF_Log(RF_LOG_GENERAL, "put_AppTitle(%s)", title.toUtf8().constData());
  setWindowTitle(title);
  emit appTitleChanged(title);
}

QString ZAZBrowserWindow::get_ReaderDialogTitle() const {
  return m_pSecondPopup ? m_pSecondPopup->windowTitle() : QString();
}

void ZAZBrowserWindow::put_ReaderDialogTitle(QString title) {
  if (!m_pSecondPopup) return;
  RF_Log(RF_LOG_GENERAL, "put_ReaderDialogTitle(%s)", title.toUtf8().constData());
  m_pSecondPopup->setWindowTitle(title);
  emit readerDialogTitleChanged(title);
}

QString ZAZBrowserWindow::get_OCSPURL() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetGlobalOCSPUrl() : QString();
}

void ZAZBrowserWindow::put_OCSPURL(QString url) {
  RF_Log(RF_LOG_GENERAL, "put_OCSPURL(%s)", url.toUtf8().constData());
  if (CRF_App* app = CRF_App::Get()) app->SetGlobalOCSPUrl(url);
  emit ocspURLChanged(url);
}

void ZAZBrowserWindow::Reset() {
  if (CRF_App* app = CRF_App::Get()) app->StopGPS();
  // By signal, so the web channels' own connections go as well.
  const char* const signalsToCut[] = {SIGNAL(pluginModeChanged(int)),
                                      SIGNAL(pluginRatioChanged(float)),
                                      SIGNAL(pluginClosed(QString)),
                                      SIGNAL(orientationChanged(int)),
                                      SIGNAL(landscapeChanged(bool)),
                                      SIGNAL(landscapeModeChanged(bool)),
                                      SIGNAL(assistWindowVisibilityChanged(bool))};
  for (const char* signal : signalsToCut) disconnect(this, signal, nullptr, nullptr);
  put_PluginMode(0);
}

QString ZAZBrowserWindow::TakePhoto() {
  ZAZCaptureImageDialog dialog(this);
  dialog.SetCanOCR(false);
  dialog.showMaximized();
  const int result = dialog.exec();
  const QString path = dialog.capturedImageFilePath();
  if (result != QDialog::Accepted) {
    DropCaptureFile(path);
    return QString();
  }
  return TakeCaptureFile(path);
}

QString ZAZBrowserWindow::TakeVideo() {
  ZAZCaptureVideoDialog dialog(this);
  dialog.SetCanOCR(false);
  dialog.showMaximized();
  const int result = dialog.exec();
  const QString path = dialog.capturedFilePath();
  if (result != QDialog::Accepted) {
    DropCaptureFile(path);
    return QString();
  }
  return TakeCaptureFile(path);
}

QString ZAZBrowserWindow::TakeAudio() {
  ZAZAudioRecorderDialog dialog;
  const int result = dialog.exec();
  const QString path = QUrl(dialog.capturedFilePath()).toLocalFile();
  if (result != QDialog::Accepted) {
    DropCaptureFile(path);
    return QString();
  }
  return TakeCaptureFile(path);
}

void ZAZBrowserWindow::handleTakePhotoActionActionTriggered() {
  ZAZCaptureImageDialog dialog(this);
  dialog.SetGlobalParams(RF_GetServerByUrl(ServerSetting()), QString(), QString(), QString());
  dialog.SetOCRParams(QString(), 0);
  dialog.SetCanOCR(true);
  dialog.showMaximized();
  dialog.exec();
  DropCaptureFile(dialog.capturedImageFilePath());
}

void ZAZBrowserWindow::PushLocalNotification(QString message, QString fire_datetime) {
  RF_PushLocalNotification(message, fire_datetime);
}

// No speech engine is created in this client.
void ZAZBrowserWindow::SetTTSVolume(float) {}
void ZAZBrowserWindow::TTSSay(QString) {}
void ZAZBrowserWindow::TTSStop() {}
void ZAZBrowserWindow::TTSPause() {}
void ZAZBrowserWindow::TTSResume() {}

void ZAZBrowserWindow::onTTSStateChanged(int state) {
  qDebug("ZAZBrowserWindow::onTTSStateChanged: state = %d", state);
  emit ttsStateChanged(state);
}

void ZAZBrowserWindow::SetUrl(QString urlString) {
  const QUrl url = PageAddress("SetUrl", urlString);
  if (url.isValid()) setMainUrl(url);
}

void ZAZBrowserWindow::SetAssistUrl(QString urlString) {
  const QUrl url = PageAddress("SetAssistUrl", urlString);
  if (!url.isValid()) return;
  m_AssistUrl = urlString;
  if (m_pAssistView) m_pAssistView->load(url);
}

// The page hears this change at once; the dock's own (queued) report of
// it is held back, so that it is heard once. Other changes (the user
// closing the dock, a new site) come through the dock's report.
void ZAZBrowserWindow::ShowAssistWindow(bool show) {
  if (!m_pAssistDock) return;
  const bool wasVisible = m_pAssistDock->isVisible();
  {
    const QSignalBlocker quiet(m_pAssistDock);
    if (show) {
      m_pAssistDock->setGeometry(geometry());
      m_pAssistDock->show();
    } else {
      m_pAssistDock->hide();
    }
  }
  if (m_pAssistDock->isVisible() != wasVisible)
    handleAssistDockWidgetVisibilityChanged(m_pAssistDock->isVisible());
}

void ZAZBrowserWindow::OpenUrlByNativeBrowser(QString urlString) {
  if (urlString.isEmpty()) return;
  // It may send the user to a web site, never make the platform open a
  // local file, a share or a script address.
  const QUrl url(urlString, QUrl::StrictMode);
  if (!IsWebAddress(url)) {
    RF_Log(RF_LOG_GENERAL, "OpenUrlByNativeBrowser: refused an address of scheme \"%s\"",
           url.scheme().toUtf8().constData());
    return;
  }
  if (UrlOpener()) {
    UrlOpener()(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

void ZAZBrowserWindow::StartGPS() {
  if (CRF_App* app = CRF_App::Get()) app->StartGPS();
}

void ZAZBrowserWindow::StopGPS() {
  if (CRF_App* app = CRF_App::Get()) app->StopGPS();
}

void ZAZBrowserWindow::UpdateGPS() {
  if (CRF_App* app = CRF_App::Get()) app->UpdateGPS();
}

QString ZAZBrowserWindow::GetLastGPSPosition() {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetLastGPSPosition() : QString();
}

void ZAZBrowserWindow::App_GPSUpdated(void* ctx, const QString& gps_json) {
  if (ctx) emit static_cast<ZAZBrowserWindow*>(ctx)->gpsUpdated(gps_json);
}

void ZAZBrowserWindow::Alert(QString title, QString message) {
  CQV_MessageBox box(nullptr, nullptr);
  box.setIcon(QMessageBox::Information);
  box.setWindowTitle(title);
  // The page's text is shown as written: markup in it is not rendered.
  box.setTextFormat(Qt::PlainText);
  box.setText(message);
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  RF_TranslateButtonText(&box, QMessageBox::Ok);
  box.exec();
}

QVariant ZAZBrowserWindow::GetGlobalParameter(QString param_name) {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetGlobalParameter(param_name) : QVariant();
}

void ZAZBrowserWindow::SetGlobalParameter(QString param_name, QVariant param_value) {
  RF_Log(RF_LOG_GENERAL, "SetGlobalParameter(%s, %s)", param_name.toUtf8().constData(),
         param_value.toString().toUtf8().constData());
  if (CRF_App* app = CRF_App::Get()) app->SetGlobalParameter(param_name, param_value);
}
