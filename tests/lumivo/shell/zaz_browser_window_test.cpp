// The browser window in this process: the zoom steps, the plug-in area's
// host callbacks, and the slots of "app" a page calls (Find, Open, the
// settings menu, the assist dock) with the frame controls it never reaches.
#include "ZAZBrowserWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "Lumivo.h"
#include "VexoReaderActiveX.h"
#include "ZAZWebPage.h"
#include "ZAZWebView.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "lumivo_ports.h"
#include "lumivo_settings.h"
#include "shell_page_util.h"
#include "zaz_stand_in.h"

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

namespace {

using shelltest::RunJs;
using shelltest::WhenShown;

// The site's page, which holds the channel's "app" as window.app. call()
// runs one of its members the way a page does and records its answer under
// the member's name; `heard` lists the assist window's visibility signals.
QString SlotsPage() {
  QFile js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  js.open(QIODevice::ReadOnly);
  return QStringLiteral(
             "<!DOCTYPE html><html><head><title>slots</title><script>%1</script><script>"
             "window.answers = {}; window.heard = [];"
             "function call(name, args) {"
             "  answers[name] = 'pending';"
             "  app[name].apply(app, (args || []).concat([function (r) {"
             "    answers[name] = r === undefined || r === null ? 'returned' : r; }]));"
             "}"
             "new QWebChannel(qt.webChannelTransport, function (channel) {"
             "  window.app = channel.objects.app;"
             "  app.assistWindowVisibilityChanged.connect(function (v) { heard.push(v); });"
             "  window.ready = true;"
             "});"
             "</script></head><body><p>alpha beta</p></body></html>")
      .arg(QString::fromUtf8(js.readAll()));
}

// A shown window whose main view holds the page of a trusted site.
struct site_window {
  site_window() {
    started = site.Start(QJsonObject{
        {"routes", QJsonObject{{"/", QJsonObject{{"body", SlotsPage()},
                                                 {"headers",
                                                  QJsonObject{{"Content-Type", "text/html"}}}}}}}});
    if (!started) return;
    ZAZWebPage::SetTrustedOrigin(QUrl(site.Url(QStringLiteral("/"))));
    window = lumivo.createWindow();
    window->setGeometry(0, 0, 1000, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.data())) started = false;
    // Not setMainUrl: that starts the network-time check against the site.
    window->GetMainView()->load(QUrl(site.Url(QStringLiteral("/"))));
    started = started && WaitFor([&]() { return Js("window.ready === true").toBool(); }, 60000);
    window->activateWindow();
    window->GetMainView()->setFocus();
  }
  ~site_window() {
    // Whatever a failed check left open ends before the window goes.
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
      QApplication::activeModalWidget()->close();
    if (window) window->close();
    WaitFor([&]() { return window.isNull(); });
    ZAZWebPage::SetTrustedOrigin(QUrl());
  }
  QVariant Js(const QString& script) { return RunJs(window->GetMainView()->page(), script); }
  // The page calls app.<name>(args...) and the answer comes back.
  bool Call(const QString& name, const QString& args = QString()) {
    Js(QStringLiteral("call('%1', [%2]); 0").arg(name, args));
    return WaitFor(
        [&]() { return Js(QStringLiteral("answers['%1']").arg(name)).toString() != "pending"; });
  }
  nettest::StandIn site;
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> window;
  bool started = false;
};

}  // namespace

// The page's Find: the dialog offers the text last searched for; a text
// that is not on the page is told in the status bar; a cancelled or empty
// answer neither searches nor is remembered.
TEST(ShellBrowserSlots, FindOffersTheLastTextAndTellsWhatIsNotFound) {
  site_window s;
  ASSERT_TRUE(s.started);
  const struct {
    bool accept;
    const char* typed;
    const char* offered;
    const char* status;
    const char* selected;
  } rows[] = {
      {true, "gamma", "", "\"gamma\" not found.", ""},
      {true, "beta", "gamma", "", "beta"},
      {false, "delta", "beta", "", ""},
      {true, "", "beta", "", ""},
      {true, "<b>zeta</b>", "beta", "\"<b>zeta</b>\" not found.", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    s.window->statusBar()->clearMessage();
    QString title, label, offered;
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
      title = dialog->windowTitle();
      label = dialog->labelText();
      offered = dialog->textValue();
      dialog->setTextValue(QString::fromUtf8(row.typed));
      if (row.accept)
        dialog->accept();
      else
        dialog->reject();
    });
    ASSERT_TRUE(s.Call(QStringLiteral("handleFindActionTriggered")));
    EXPECT_EQ(title.toStdString(), "Find");
    EXPECT_EQ(label.toStdString(), "Find:");
    EXPECT_EQ(offered.toStdString(), row.offered);
    if (*row.status) {
      EXPECT_TRUE(WaitFor([&]() { return !s.window->statusBar()->currentMessage().isEmpty(); }));
    }
    if (*row.selected) {
      // Ending the search makes its match the selection.
      s.window->GetMainView()->findText(QString());
      EXPECT_TRUE(WaitFor([&]() {
        return s.window->GetMainView()->selectedText() == row.selected;
      })) << "the found text is selected";
    }
    EXPECT_EQ(s.window->statusBar()->currentMessage().toStdString(), row.status);
  }
  EXPECT_EQ(s.window->GetLastSearchText().toStdString(), "<b>zeta</b>");
}

// The page's Open: the dialog's title and filter; a cancel leaves the page,
// a chosen file is opened in the main view, where it reaches no channel
// object, and nothing of the choice is handed to the page.
TEST(ShellBrowserSlots, FileOpenAsksForAWebResourceAndOpensIt) {
  site_window s;
  ASSERT_TRUE(s.started);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("local.html"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("<html><body><script>document.title = typeof qt;</script>local</body></html>");
  out.close();
  const QUrl site = s.window->GetMainView()->url();
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    QString title;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      if (!choose) {
        dialog->reject();
        return;
      }
      // As typed: selectFile leaves a focused name field as it is.
      QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name) name->setText(file);
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own check runs
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the file dialog took no file";
        dialog->reject();
      }
    });
    QSignalSpy loaded(s.window->GetMainView(), &QWebEngineView::loadFinished);
    s.Js(QStringLiteral("call('handleFileOpenTriggered'); 0"));
    ASSERT_TRUE(WaitFor([&]() { return !title.isEmpty(); })) << "no file dialog";
    EXPECT_EQ(title.toStdString(), "Open Web Resource");
    EXPECT_EQ(filters.join(QStringLiteral(";;")).toStdString(),
              "Web Resources (*.html *.htm *.svg *.png *.gif *.svgz);;All files (*.*)");
    if (!choose) {
      ASSERT_TRUE(WaitFor([&]() {
        return s.Js(QStringLiteral("answers.handleFileOpenTriggered")).toString() == "returned";
      })) << "the page gets nothing back";
      EXPECT_EQ(s.window->GetMainView()->url(), site);
      continue;
    }
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(s.window->GetMainView()->url(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(WaitFor([&]() { return s.window->GetMainView()->title() == "undefined"; }))
        << "the local document reaches no channel object: "
        << s.window->GetMainView()->title().toStdString();
  }
}

// The page pops the settings menu up below the show-menu button, right
// edges aligned.
TEST(ShellBrowserSlots, SettingMenuPopsUpBelowItsButton) {
  site_window s;
  ASSERT_TRUE(s.started);
  QMenu* menu = s.window->findChild<QMenu*>(QStringLiteral("FrameMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->isVisible());
  QToolBar* bar = s.window->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QWidget* button = bar->widgetForAction(bar->actions().last());
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(s.Call(QStringLiteral("handleSettingMenuActionTriggered")));
  ASSERT_TRUE(WaitFor([&]() { return menu->isVisible(); }));
  EXPECT_EQ(menu->pos(),
            button->mapToGlobal(QPoint(button->width() - menu->width() - 1, button->height() - 1)));
  EXPECT_EQ(menu->width(), 200);
  menu->close();
}

// The assist dock: the page hears every change of its visibility, the
// user's closing of the floating dock too; docked anywhere it becomes 80
// pixels wide and the window's height.
TEST(ShellBrowserSlots, AssistDockTellsItsVisibilityAndNarrowsWhenDocked) {
  site_window s;
  ASSERT_TRUE(s.started);
  QDockWidget* dock = s.window->GetAssistDock();
  auto heard = [&]() { return s.Js(QStringLiteral("heard.join()")).toString().toStdString(); };
  ASSERT_TRUE(s.Call(QStringLiteral("ShowAssistWindow"), QStringLiteral("true")));
  EXPECT_TRUE(WaitFor([&]() { return heard() == "true"; })) << heard();
  ASSERT_TRUE(WaitFor([&]() { return dock->geometry() == s.window->geometry(); }));
  // No area: nothing moves.
  ASSERT_TRUE(s.Call(QStringLiteral("handleAssistDockWidgetDockLocationChanged"),
                     QString::number(Qt::NoDockWidgetArea)));
  QTest::qWait(200);
  EXPECT_EQ(dock->geometry(), s.window->geometry());
  for (const Qt::DockWidgetArea area : {Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea}) {
    dock->setGeometry(s.window->geometry());
    ASSERT_TRUE(
        s.Call(QStringLiteral("handleAssistDockWidgetDockLocationChanged"), QString::number(area)));
    EXPECT_TRUE(WaitFor([&]() { return dock->size() == QSize(80, s.window->height()); }))
        << area << ": " << dock->width() << " x " << dock->height() << " min "
        << dock->minimumSizeHint().width() << " view " << s.window->GetAssistView()->width()
        << " floating " << dock->isFloating() << " window " << s.window->height();
  }
  // The user closes the floating dock.
  dock->close();
  EXPECT_TRUE(WaitFor([&]() { return heard() == "true,false"; })) << heard();
  ASSERT_TRUE(s.Call(QStringLiteral("ShowAssistWindow"), QStringLiteral("true")));
  ASSERT_TRUE(s.Call(QStringLiteral("ShowAssistWindow"), QStringLiteral("false")));
  EXPECT_TRUE(WaitFor([&]() { return heard() == "true,false,true,false"; })) << heard();
  // The dock's own report of a new area is the same call.
  dock->setGeometry(s.window->geometry());
  emit dock->dockLocationChanged(Qt::RightDockWidgetArea);
  EXPECT_TRUE(WaitFor([&]() { return dock->size() == QSize(80, s.window->height()); }))
      << dock->width() << " x " << dock->height();
}

// The members of "app" a page calls that do nothing, and the frame's own
// controls a page never reaches.
TEST(ShellBrowserSlots, PageReachesTheInertSlotsButNotTheFrameControls) {
  site_window s;
  ASSERT_TRUE(s.started);
  const int windows = QApplication::topLevelWidgets().size();
  const QUrl page = s.window->GetMainView()->url();
  const struct {
    const char* name;
    const char* args;
  } inert[] = {{"handleNewWindowTriggered", ""},
               {"handleNewIncognitoWindowTriggered", ""},
               {"handleUpgradeActionTriggered", ""},
               {"handleShowWindowTriggered", ""},
               {"handleDevDockWidgetViewActionToggled", "true"},
               {"handleAssistDockWidgetViewActionToggled", "true"}};
  for (const auto& row : inert) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(s.Call(QString::fromLatin1(row.name), QString::fromLatin1(row.args)));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(s.lumivo.Windows().size(), 1);
    EXPECT_EQ(s.window->GetMainView()->url(), page);
  }
  for (const char* name : {"EnableUI", "triggerWebPageAction", "GetProgressBar",
                           "RelocateProgressBar", "GetLastSearchText"}) {
    EXPECT_EQ(s.Js(QStringLiteral("typeof app.%1").arg(QLatin1String(name))).toString(),
              QStringLiteral("undefined"))
        << name;
  }
}

// EnableUI turns off and on the navigation actions, the zoom button and
// the show-menu action; the address field is not one of them.
TEST(ShellBrowserSlots, EnableUITurnsTheNavigationControlsOffAndOn) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> window = lumivo.createWindow();
  QToolBar* bar = window->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QList<QAction*> actions = bar->actions();
  ASSERT_EQ(actions.size(), 6);  // back, forward, stop/reload, address, zoom, menu
  QToolButton* zoom = window->findChild<QToolButton*>(QStringLiteral("zoombutton"));
  ZAZLineEdit* address = window->findChild<ZAZLineEdit*>();
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(address, nullptr);
  for (const bool enable : {false, true}) {
    window->EnableUI(enable);
    for (int i : {0, 1, 2, 5}) EXPECT_EQ(actions[i]->isEnabled(), enable) << i;
    EXPECT_EQ(zoom->isEnabled(), enable);
    EXPECT_TRUE(address->isEnabled());
  }
  window->close();
  WaitFor([&]() { return window.isNull(); });
}

// The centred progress bar is made once, styled, and centred again after
// the window changed size; a page action (Reload) runs in the main view.
TEST(ShellBrowserSlots, CentredProgressBarAndPageActions) {
  site_window s;
  ASSERT_TRUE(s.started);
  const int bars = s.window->findChildren<QProgressBar*>().size();
  s.window->RelocateProgressBar();  // none yet: nothing made
  EXPECT_EQ(s.window->findChildren<QProgressBar*>().size(), bars);
  QProgressBar* bar = s.window->GetProgressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(s.window->GetProgressBar(), bar);
  EXPECT_EQ(s.window->findChildren<QProgressBar*>().size(), bars + 1);
  EXPECT_EQ(bar->size(), QSize(RFSA_AdaptWidth(420), RFSA_AdaptHeight(32)));
  EXPECT_EQ(bar->minimumSize(), bar->maximumSize());
  EXPECT_TRUE(bar->isTextVisible());
  EXPECT_EQ(bar->alignment(), Qt::AlignCenter);
  EXPECT_EQ(bar->styleSheet().toStdString(),
            "QProgressBar {border:2px solid #dbc23a;border-radius: 5px;} "
            "QProgressBar::chunk {background-color: #05b8cc;width: 20px;}");
  auto centred = [&]() {
    QPoint want((s.window->width() - bar->width()) / 2, (s.window->height() - bar->height()) / 2);
    return bar->pos() == want;
  };
  EXPECT_TRUE(centred());
  s.window->resize(800, 500);
  ASSERT_TRUE(WaitFor([&]() { return s.window->size() == QSize(800, 500); }));
  s.window->RelocateProgressBar();
  EXPECT_TRUE(centred()) << bar->pos().x() << ", " << bar->pos().y();

  // Reload: the site is asked for the page again.
  auto pageRequests = [&]() {
    int n = 0;
    for (const QJsonObject& r : s.site.Requests())
      if (r.value(QStringLiteral("path")).toString() == "/") ++n;
    return n;
  };
  const int asked = pageRequests();
  s.window->triggerWebPageAction(QWebEnginePage::Reload);
  EXPECT_TRUE(WaitFor([&]() { return pageRequests() == asked + 1; })) << pageRequests();
}

// An action whose data is an index of the application's windows activates
// that window; an index naming no window does nothing.
TEST(ShellBrowserSlots, ShowWindowActivatesTheWindowItsActionNames) {
  Lumivo lumivo;
  QPointer<ZAZBrowserWindow> first = lumivo.createWindow();
  QPointer<ZAZBrowserWindow> second = lumivo.createWindow();
  ASSERT_EQ(lumivo.Windows().size(), 2);
  first->setGeometry(0, 0, 500, 400);
  second->setGeometry(520, 0, 500, 400);
  first->show();
  second->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first.data()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.data()));
  QAction action;  // not the window's: it outlives the window
  QObject::connect(&action, &QAction::triggered, first.data(),
                   &ZAZBrowserWindow::handleShowWindowTriggered);
  const struct {
    QVariant data;
    int active;  // index in the list; -1: the one before stays
  } rows[] = {{0, 0},          {1, 1}, {0, 0}, {2, -1}, {-1, -1}, {QStringLiteral("x"), -1},
              {QVariant(), -1}};
  QWidget* before = nullptr;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.data.toString().toStdString());
    action.setData(row.data);
    action.trigger();
    if (row.active >= 0) {
      QWidget* want = lumivo.Windows().at(row.active);
      EXPECT_TRUE(WaitFor([&]() { return QApplication::activeWindow() == want; }, 10000));
      before = want;
    } else {
      QTest::qWait(300);
      EXPECT_EQ(QApplication::activeWindow(), before);
    }
  }
  second->close();
  first->close();
  WaitFor([&]() { return first.isNull() && second.isNull(); });
}
