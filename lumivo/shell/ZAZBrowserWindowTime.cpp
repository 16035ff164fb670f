// The browser window's main address and its network-time check: opening
// the site restarts the comparison of the local clock with the site's
// SNTP time and the watcher that notices local clock jumps.
#include <QDockWidget>
#include <QMessageBox>
#include <QSettings>

#include "VexoReaderActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZAZNTPClientWrapper.h"
#include "ZAZWebView.h"
#include "framework/network/rf_localtime_daemon.h"
#include "lumivo_settings.h"

namespace {

ZAZBrowserWindow::NoticeFunc& Notice() {
  static ZAZBrowserWindow::NoticeFunc func;
  return func;
}

}  // namespace

void ZAZBrowserWindow::SetNoticeFunc(NoticeFunc func) { Notice() = std::move(func); }

void ZAZBrowserWindow::setMainUrl(const QUrl& url) {
  if (m_pDevDock) m_pDevDock->hide();
  if (m_pAssistDock) m_pAssistDock->hide();
  HidePlugins();
  // Popup mode survives HidePlugins; a new site starts over the page.
  if (get_PluginMode() != 0) put_PluginMode(0);
  for (VexoReaderActiveX* reader : {m_pReader, m_pReaderDialog})
    if (reader) reader->ClearSeals();
  ReapplyZoom();
  m_pWebView->setFocus(Qt::OtherFocusReason);
  m_pWebView->load(url);
  refreshSyncNTPThread(url.host(QUrl::FullyDecoded));
}

void ZAZBrowserWindow::StopLocalTimeWatcher() {
  if (!m_pLocalTimeWatcher) return;
  LocalTimeDaemonThread* watcher = m_pLocalTimeWatcher;
  m_pLocalTimeWatcher = nullptr;
  watcher->requestInterruption();
  watcher->quit();
  watcher->wait();
  // Its last signal may still be queued to the wrapper: no longer.
  watcher->disconnect();
  watcher->deleteLater();
}

void ZAZBrowserWindow::refreshSyncNTPThread(const QString& host) {
  StopLocalTimeWatcher();
  delete m_pNtpWrapper;
  m_pNtpWrapper = nullptr;
  if (host.isEmpty()) return;
  m_pNtpWrapper = new ZAZNTPClientWrapper(host, this, m_nNtpPort);
  connect(m_pNtpWrapper, &ZAZNTPClientWrapper::firstNTPRequestFailed, this,
          &ZAZBrowserWindow::onFirstNTPRequestFailed);
  m_pNtpWrapper->start();
  QSettings* settings = LV_OpenSettings();
  int disabled = settings->value(QStringLiteral(LV_KEY_DISABLE_LOCAL_TIME_MONITOR), 0).toInt();
  delete settings;
  if (disabled != 0) return;
  m_pLocalTimeWatcher = new LocalTimeDaemonThread(this);
  connect(m_pLocalTimeWatcher, &LocalTimeDaemonThread::localtimeChanged, m_pNtpWrapper,
          &ZAZNTPClientWrapper::onLocaltimeChanged);
  m_pLocalTimeWatcher->start(QThread::InheritPriority);
}

void ZAZBrowserWindow::onFirstNTPRequestFailed() {
  const QString title = tr("Tips");
  const QString text = tr("System time synchronization failed!");
  if (Notice()) {
    Notice()(this, title, text);
    return;
  }
  // A tip the client shows by itself, maybe while a page call waits in a
  // nested loop: a box of its own loop would hold that call's answer until
  // OK. It is shown window-modal and the call goes on.
  QMessageBox* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("timeSyncTip"));
  box->open();
}
