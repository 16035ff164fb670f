/*
 * Configures the default web profile once, on construction, and hands it to every window
 * createWindow makes, so they share its cache folder, user agent and download list. m_Windows
 * follows the windows' lives: createWindow appends, and a window's destroyed signal takes it out
 * again. The destructor ends the upload thread first and then asks the windows still listed to
 * close.
 */
#include "Lumivo.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopWidget>
#include <QDir>
#include <QScreen>
#include <QThread>
#include <QWebEngineProfile>

#include "ZAZBrowserWindow.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"

Lumivo::Lumivo() : QObject(nullptr), m_bDisableCache(false), m_pUploadThread(nullptr) {
  QCommandLineParser parser;
  QCommandLineOption disableCache(QStringLiteral("disable-cache"));
  parser.addOption(disableCache);
  // The browser switches and other arguments are not ours: parse only.
  parser.parse(QCoreApplication::arguments());
  m_bDisableCache = parser.isSet(disableCache);
  // The old folder is removed before the profile is pointed at it below.
  if (m_bDisableCache) ClearBrowserCache();

  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  profile->setPersistentStoragePath(RF_GetAppBrowserCachePath());
  profile->setCachePath(RF_GetAppBrowserCachePath());
  profile->setHttpUserAgent(UserAgentFor(profile->httpUserAgent()));
  // Closing the list hides it; it must not end the program either.
  m_DownloadList.setAttribute(Qt::WA_QuitOnClose, false);
  connect(profile, &QWebEngineProfile::downloadRequested, &m_DownloadList,
          &DownloadManagerWidget::downloadRequested);
}

Lumivo::~Lumivo() {
  if (m_pUploadThread) {
    m_pUploadThread->requestInterruption();
    m_pUploadThread->quit();
    // Deleting a QThread that still runs aborts the program, so this waits without a time limit.
    m_pUploadThread->wait();
    delete m_pUploadThread;
    m_pUploadThread = nullptr;
  }
  closeAllWindows(nullptr);
  // No cache clearing here: the browser would still be emptying it while
  // its profile goes, and it writes into freed memory. The program removes
  // the folder once the browser has ended.
}

QString Lumivo::UserAgentFor(const QString& engineAgent) {
  QString own = QStringLiteral("Lumivo/1.0 (%1)").arg(RF_GetSystemVersion());
  return engineAgent.isEmpty() ? own : engineAgent + QLatin1Char(' ') + own;
}

ZAZBrowserWindow* Lumivo::createWindow() {
  ZAZBrowserWindow* window = new ZAZBrowserWindow(this, QWebEngineProfile::defaultProfile());
  m_Windows.append(window);
  // By the time destroyed is emitted the window is only a bare QObject, so the pointer is compared
  // and never dereferenced. With this object as context, the connection ends when it does.
  connect(window, &QObject::destroyed, this, [this, window]() {
    int at = m_Windows.indexOf(window);
    if (at >= 0) m_Windows.remove(at);
  });
  // The geometry given before maximizing is the one the window returns to when restored.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->setGeometry(screen->availableGeometry());
  window->showMaximized();
  return window;
}

void Lumivo::closeAllWindows(ZAZBrowserWindow* except) {
  // A window that is deleted as it closes changes m_Windows through the destroyed handler, so the
  // loop walks a copy.
  const QVector<ZAZBrowserWindow*> copy = m_Windows;
  for (ZAZBrowserWindow* window : copy) {
    if (window != except) window->close();
  }
}

void Lumivo::ClearBrowserCache() {
  QWebEngineProfile::defaultProfile()->clearHttpCache();
  QDir folder(RF_GetAppBrowserCachePath());
  if (folder.exists()) folder.removeRecursively();
}

void Lumivo::TranslateAction(QAction* action, QWebEnginePage::WebAction webAction) {
  if (!action) return;
  QString text;
  switch (webAction) {
    case QWebEnginePage::Back:
      text = tr("Back");
      break;
    case QWebEnginePage::Forward:
      text = tr("Forward");
      break;
    case QWebEnginePage::Stop:
      text = tr("Stop");
      break;
    case QWebEnginePage::Reload:
      text = tr("Reload");
      break;
    case QWebEnginePage::InspectElement:
      text = tr("Inspect element");
      break;
    case QWebEnginePage::SavePage:
      text = tr("Save page");
      break;
    case QWebEnginePage::ViewSource:
      text = tr("View source");
      break;
    default:
      // Actions not listed above keep the text they came with.
      return;
  }
  action->setText(text);
  action->setToolTip(text);
}

void Lumivo::StartUploadThread() {
  if (m_pUploadThread && !m_pUploadThread->isRunning())
    m_pUploadThread->start(QThread::InheritPriority);
}
