// The browser window in this process: the zoom steps and the plug-in
// area's host callbacks.
#include "ZAZBrowserWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Lumivo.h"
#include "VexoReaderActiveX.h"
#include "ZAZWebView.h"
#include "framework/reader/rf_app.h"
#include "lumivo_ports.h"
#include "lumivo_settings.h"

namespace {
QString StoredZoom() {
  QSettings* settings = LV_OpenSettings();
  QString text = settings->value(QStringLiteral(LV_KEY_ZOOM_FACTOR)).toString();
  delete settings;
  return text;
}
void StoreZoom(const QString& text) {
  QSettings* settings = LV_OpenSettings();
  if (text.isEmpty())
    settings->remove(QStringLiteral(LV_KEY_ZOOM_FACTOR));
  else
    settings->setValue(QStringLiteral(LV_KEY_ZOOM_FACTOR), text);
  delete settings;
}
}  // namespace

TEST(ShellBrowserWindow, ZoomStepsAreStoredAndKept) {
  StoreZoom(QString());
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  QToolButton* button = window->findChild<QToolButton*>(QStringLiteral("zoombutton"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text().toStdString(), "100%");
  EXPECT_EQ(StoredZoom().toStdString(), "1");
  QList<QAction*> steps = button->menu()->actions();
  ASSERT_EQ(steps.size(), 11);
  steps[5]->trigger();
  EXPECT_EQ(button->text().toStdString(), "125%");
  EXPECT_EQ(StoredZoom().toStdString(), "1.25");
  EXPECT_DOUBLE_EQ(window->GetMainView()->zoomFactor(), 1.25);
  EXPECT_FLOAT_EQ(CRF_App::Get()->m_fZoomFactor, 1.25f);
  // A page load re-applies the stored step.
  window->setMainUrl(QUrl(QStringLiteral("about:blank")));
  QTest::qWait(1500);
  EXPECT_EQ(StoredZoom().toStdString(), "1.25");
  EXPECT_DOUBLE_EQ(window->GetMainView()->zoomFactor(), 1.25);
  EXPECT_EQ(button->text().toStdString(), "125%");
  window->close();
  QTest::qWait(200);
  StoreZoom(QString());
}

TEST(ShellBrowserWindow, ReaderIsPlacedWhenTheChannelPortIsTaken) {
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  // The windows of this run take the held port, and their own one back after.
  struct Restore {
    QByteArray port = qgetenv(LV_ENV_CHANNEL_PORT);
    ~Restore() { qputenv(LV_ENV_CHANNEL_PORT, port); }
  } restore;
  qputenv(LV_ENV_CHANNEL_PORT, QByteArray::number(holder.serverPort()));
  StoreZoom(QStringLiteral("1.25"));
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  EXPECT_FALSE(window->IsWebSocketChannelListening());
  QStackedWidget* area = window->GetPluginArea();
  ASSERT_FALSE(area->isVisible());
  window->GetMainReader()->SetVisible(true);
  EXPECT_TRUE(area->isVisible()) << "the reader must show without the WebSocket channel";
  EXPECT_EQ(area->currentWidget(), window->GetMainReader());
  window->GetMainReader()->SetGeometry(10, 20, 600, 800);
  EXPECT_EQ(area->geometry(), QRect(13, 25, 750, 1000));
  window->GetMainReader()->SetGeometry(2, -2, 6, 10);
  EXPECT_EQ(area->geometry(), QRect(3, -3, 8, 13)) << "halves away from zero";
  window->GetMainReader()->SetVisible(false);
  EXPECT_FALSE(area->isVisible());
  window->close();
  QTest::qWait(200);
  StoreZoom(QString());
}

// The page may close the window (app.close) while a message box of the reader
// waits in its own event loop. The window must outlive that call: deleting it
// there freed the box and the reader under their own frames (heap corruption).
TEST(ShellBrowserWindow, ClosingUnderAReaderDialogEndsTheDialogFirst) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> window = lumivo.createWindow();
  QPointer<VexoReaderActiveX> reader = window->GetMainReader();
  QEventLoop outer;  // the application's loop
  bool dialogSeen = false;
  bool aliveAfterCall = false;
  bool opened = true;
  QObject::connect(window.data(), &QObject::destroyed, &outer, &QEventLoop::quit);
  QTimer::singleShot(100, [&]() {
    QTimer::singleShot(400, [&]() {
      dialogSeen = QApplication::activeModalWidget() != nullptr;
      window->close();
    });
    opened = reader->OpenFile(QStringLiteral("/nonexistent/form.pdf"));  // "File not exist!"
    aliveAfterCall = !window.isNull() && !reader.isNull();
  });
  QTimer::singleShot(20000, &outer, &QEventLoop::quit);
  outer.exec();
  EXPECT_TRUE(dialogSeen) << "the missing file must be told in a message box";
  EXPECT_FALSE(opened);
  EXPECT_TRUE(aliveAfterCall) << "the window went while the reader's call still ran";
  EXPECT_TRUE(window.isNull()) << "the close must still happen once the call returned";
}
