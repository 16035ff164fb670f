// The browser window's close sequence (save, the page's exit script, the
// pages and channels let go) and its window events (event logging, screen
// orientation).
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWebChannel>
#include <memory>

#include "Lumivo.h"
#include "TemplateConfig.h"
#include "TemplateConfigActiveX.h"
#include "VexoReaderActiveX.h"
#include "WebOfficeActiveX.h"
#include "ZAZBrowserWindow.h"
#include "ZAZWebPage.h"
#include "ZAZWebView.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "lumivo_settings.h"

namespace {

const char kExitScript[] = "tabrix_native_app_exit();";
const char kExitWaitKey[] = "exit_script_wait_ms";
const int kDefaultExitWaitMs = 5000;

bool IsLandscape(Qt::ScreenOrientation orientation) {
  return orientation == Qt::LandscapeOrientation || orientation == Qt::InvertedLandscapeOrientation;
}

// What the exit script's callback shares with the wait: the callback may
// come after the window has gone (a page deleted with the call pending).
struct exit_wait {
  bool done = false;
  bool abandoned = false;
  QPointer<QEventLoop> loop;
};

}  // namespace

QList<QWebChannel*> ZAZBrowserWindow::GetChannels() const {
  QList<QWebChannel*> channels;
  for (QWebChannel* c : {m_pWebSocketChannel, m_pMainChannel, m_pAssistChannel})
    if (c) channels.append(c);
  return channels;
}

int ZAZBrowserWindow::ExitScriptWaitMs() {
  QSettings* settings = LV_OpenSettings();
  bool ok = false;
  int ms = settings->value(QString::fromLatin1(kExitWaitKey)).toInt(&ok);
  delete settings;
  return ok && ms > 0 ? ms : kDefaultExitWaitMs;
}

void ZAZBrowserWindow::closeEvent(QCloseEvent* event) {
  const char* closing = m_bClosing ? "true" : "false";
  // The sequence waits for the page in a nested loop; a second request
  // arriving there (the page, the window manager, closeAllWindows) must not
  // start it again over the half-released window.
  if (m_bCloseRunning || m_bCloseDone) {
    RF_Log(RF_LOG_GENERAL, "ZAZBrowserWindow::closeEvent: a close is already %s, ignored",
           m_bCloseDone ? "done" : "running");
    if (m_bCloseRunning) event->ignore();
    return;
  }
  // A close can arrive while a dialog or a blocking call of the reader runs
  // its own event loop under us (a message box during an open the page
  // asked for). Deleting the window then frees the reader and the dialog
  // beneath their own calls: end the dialogs and close once those loops have
  // returned.
  if (QThread::currentThread()->loopLevel() > 1) {
    for (int i = 0; i < 32; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) break;
      if (QDialog* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    }
    event->ignore();
    QTimer::singleShot(50, this, &QWidget::close);
    return;
  }
  m_bCloseRunning = true;
  QPointer<ZAZBrowserWindow> self(this);
  qDebug("\nZAZBrowserWindow::closeEvent: closing=%s-----------begin", closing);
  // A designer's unsaved template is an unsaved document of the client: the
  // person is asked about it, and a template that cannot be saved keeps
  // the client open.
  if (TemplateConfig* designer = m_pConfig ? m_pConfig->GetTemplateConfig() : nullptr) {
    if (!designer->SettleBeforeClientClose()) {
      if (!self) return;
      RF_Log(RF_LOG_GENERAL,
             "ZAZBrowserWindow::closeEvent: a template is not saved, the client "
             "stays open");
      m_bCloseRunning = false;
      event->ignore();
      return;
    }
    if (!self) return;
  }
  StopLocalTimeWatcher();

  // From here on failed saves show no message box.
  CRF_App* rfApp = CRF_App::Get();
  if (rfApp) rfApp->m_bClosing = true;

  // A value still being typed belongs to the document that is saved.
  if (m_pReader) {
    m_pReader->ExitEditMode();
    if (m_pReader->get_IsModified()) SaveReaderDocument(m_pReader);
  }
  if (m_pOffice && m_pOffice->get_IsModified()) m_pOffice->WebSave();
  qDebug("\nZAZBrowserWindow::closeEvent: closing=%s-----------step1", closing);

  if (!m_bClosing && m_pWebView && m_pWebView->page()) {
    auto wait = std::make_shared<exit_wait>();
    m_pWebView->page()->runJavaScript(QString::fromLatin1(kExitScript), [wait](const QVariant&) {
      if (wait->abandoned) return;
      qDebug(
          "\nZAZBrowserWindow::closeEvent: runJavaScript "
          "finished");
      wait->done = true;
      if (wait->loop) wait->loop->quit();
    });
    if (!wait->done) {
      const int limit = ExitScriptWaitMs();
      QEventLoop loop;
      wait->loop = &loop;
      QTimer bound;
      bound.setSingleShot(true);
      bound.setTimerType(Qt::PreciseTimer);
      QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
      bound.start(limit);
      loop.exec(QEventLoop::AllEvents);
      wait->loop = nullptr;
      if (!wait->done) {
        wait->abandoned = true;
        RF_Log(RF_LOG_GENERAL,
               "ZAZBrowserWindow::closeEvent: the page's exit script did not answer within "
               "%d ms, closing",
               limit);
      }
    }
    // Something deleted the window while the page was waited for.
    if (!self) return;
  }
  qDebug("\nZAZBrowserWindow::closeEvent: closing=%s-----------step2", closing);

  if (m_pOffice) m_pOffice->WebClose();

  // The pages go first, so no page call reaches an object being let go.
  if (m_pWebView) m_pWebView->setPage(nullptr, nullptr);
  if (m_pDevToolsView) m_pDevToolsView->setPage(nullptr, nullptr);
  if (m_pAssistView) m_pAssistView->setPage(nullptr, nullptr);

  QList<QObject*> objects;
  objects << m_pReader;
  for (QWidget* standIn : m_StandIns) objects << standIn;
  objects << m_pReaderDialog << this;
  for (QWebChannel* channel : GetChannels()) {
    channel->setBlockUpdates(true);
    for (QObject* object : objects)
      if (object) channel->deregisterObject(object);
  }

  if (m_pApp) m_pApp->closeAllWindows(this);

  m_bCloseRunning = false;
  m_bCloseDone = true;
  QMainWindow::closeEvent(event);
  event->accept();
  deleteLater();
  qDebug("\nZAZBrowserWindow::closeEvent: closing=%s-----------end", closing);
}

bool ZAZBrowserWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  CRF_App* rfApp = CRF_App::Get();
  if (rfApp && rfApp->m_bEventLog && type != QEvent::MouseMove && type != QEvent::Paint) {
    QString name = qt_event_type_string(type);
    if (name.isEmpty()) name = QString::number(static_cast<int>(type));
    RF_Log(RF_LOG_READER, "ZAZBrowserWindow event: %s", name.toUtf8().constData());
  }
  if (type == QEvent::OrientationChange) {
    handleOrientationChangeEvent(static_cast<QScreenOrientationChangeEvent*>(event));
    return true;
  }
  return QMainWindow::event(event);
}

void ZAZBrowserWindow::handleOrientationChangeEvent(QScreenOrientationChangeEvent* event) {
  emit orientationChanged(IsLandscape(event->orientation()) ? 1 : 0);
}

void ZAZBrowserWindow::orientationChanged(Qt::ScreenOrientation) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const Qt::ScreenOrientation now = screen ? screen->primaryOrientation() : Qt::PrimaryOrientation;
  const bool landscape = IsLandscape(now);
  qDebug("ZAZBrowserWindow::orientationChanged: landscape = %s", landscape ? "true" : "false");
  emit orientationChanged(static_cast<int>(now));
  emit landscapeChanged(landscape);
}
