// The browser window in this process: the zoom steps and the plug-in
// area's host callbacks.
#include "ZAZBrowserWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWebEnginePage>
#include <functional>
#include <memory>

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

// A language that brackets every text of the browser window.
class BracketTranslator : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (QByteArray(context) != "ZAZBrowserWindow") return QString();
    return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
  }
};

// The settings menu: five actions in order; Upgrade opens nothing; every
// text follows a change of language.
TEST(ShellBrowserWindow, SettingsMenuHasFiveActionsThatFollowTheLanguage) {
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  QMenu* menu = window->findChild<QMenu*>(QStringLiteral("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  auto texts = [&]() {
    QStringList out;
    for (QAction* action : menu->actions()) out << action->text();
    return out.join(QLatin1Char(',')).toStdString();
  };
  EXPECT_EQ(texts(), "Setting,Download,Upgrade,Advanced,About");
  // Upgrade: no dialog, no window, the menu's window stays.
  const int windows = QApplication::topLevelWidgets().size();
  menu->actions()[2]->trigger();
  QTest::qWait(100);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);

  BracketTranslator brackets;
  ASSERT_TRUE(QCoreApplication::installTranslator(&brackets));
  // The change reaches the widgets as posted events.
  const std::string translated = "[Setting],[Download],[Upgrade],[Advanced],[About]";
  EXPECT_TRUE(QTest::qWaitFor([&]() { return texts() == translated; }, 5000)) << texts();
  QCoreApplication::removeTranslator(&brackets);
  const std::string plain = "Setting,Download,Upgrade,Advanced,About";
  EXPECT_TRUE(QTest::qWaitFor([&]() { return texts() == plain; }, 5000)) << texts();
  window->close();
  QTest::qWait(100);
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

namespace {
// Waits for a condition, pumping events, up to `ms` milliseconds.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

}  // namespace

// The page's "Inspect" opens the developer tools in their dock; the view
// lives only while the dock shows, and opening a site hides the dock.
TEST(ShellBrowserWindow, DeveloperToolsDockFollowsInspectAndNewSites) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> window = lumivo.createWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  QDockWidget* dock = window->GetDevToolsDock();
  ASSERT_NE(dock, nullptr);
  EXPECT_FALSE(dock->isVisible());
  EXPECT_EQ(window->GetDevToolsView(), nullptr);
  EXPECT_EQ(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);

  // A right click on the page and its menu's "Inspect", as a user opens them.
  auto inspect = [&]() {
    ZAZWebView* view = window->GetMainView();
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at(40, 40);
    QTest::mouseMove(target, at);
    QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
    QMenu* menu = nullptr;
    WaitFor([&]() {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        QMenu* m = qobject_cast<QMenu*>(w);
        if (m && m->isVisible() && m->objectName() == "FrameMenu") menu = m;
      }
      return menu != nullptr;
    });
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("Inspect")) action = a;
    ASSERT_NE(action, nullptr) << "the page's menu offers Inspect";
    action->trigger();
    menu->close();
  };
  auto load = [&]() {
    QSignalSpy loaded(window->GetMainView(), &QWebEngineView::loadFinished);
    window->GetMainView()->setHtml(QStringLiteral("<html><body><p>page</p></body></html>"));
    ASSERT_TRUE(loaded.wait(30000));
    QTest::qWait(300);
  };
  load();
  inspect();
  ASSERT_TRUE(WaitFor([&]() { return dock->isVisible() && window->GetDevToolsView(); }));
  QPointer<ZAZWebView> first = window->GetDevToolsView();
  EXPECT_EQ(dock->widget(), first.data());
  ASSERT_NE(first->page(), nullptr);
  EXPECT_EQ(window->GetMainView()->page()->devToolsPage(), first->page());

  // A new site: the dock hides and its view goes.
  window->setMainUrl(QUrl(QStringLiteral("about:blank")));
  EXPECT_FALSE(dock->isVisible());
  ASSERT_TRUE(WaitFor([&]() { return first.isNull(); })) << "the hidden dock's view must go";
  EXPECT_EQ(window->GetDevToolsView(), nullptr);
  EXPECT_EQ(window->GetMainView()->page()->devToolsPage(), nullptr);

  // Shown again: a new view.
  load();
  inspect();
  ASSERT_TRUE(WaitFor([&]() { return dock->isVisible() && window->GetDevToolsView(); }));
  EXPECT_EQ(window->GetMainView()->page()->devToolsPage(), window->GetDevToolsView()->page());
  window->close();
  WaitFor([&]() { return window.isNull(); });
}
