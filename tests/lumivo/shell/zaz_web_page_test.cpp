// The shell's web page and view in this process, against the stand-in
// server, with the user's answers given through the dialogs' seam.
#include "ZAZWebPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "ZAZPageDialogs.h"
#include "ZAZWebView.h"
#include "framework/reader/rf_app.h"
#include "shell_page_util.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

class FakeDialogs : public IZAZPageDialogs {
 public:
  bool AskCredentials(QWidget*, const QString& info, QString* user, QString* password) override {
    ++asked_credentials;
    last_info = info;
    if (!give_credentials) return false;
    *user = QStringLiteral("site-user");
    *password = QStringLiteral("s3cret:pw");
    return true;
  }
  bool AskYesNo(QWidget*, const QString&, const QString& question) override {
    ++asked_yes_no;
    last_question = question;
    return answer_yes;
  }
  int PickCertificate(QWidget*, const QString&, const QList<QSslCertificate>&) override {
    return -1;
  }
  bool AlertOrConfirm(const QString&, const QString& message, bool) override {
    alerts << message;
    return true;
  }
  QString ChooseFile(const QString&, const QString& filter) override {
    filters << filter;
    return QString();  // cancelled
  }
  QStringList ChooseFiles(const QString&, const QString& filter) override {
    filters << filter;
    return QStringList();
  }
  int asked_credentials = 0, asked_yes_no = 0;
  bool give_credentials = true, answer_yes = false;
  QString last_info, last_question;
  QStringList alerts, filters;
};

// A page that shows what its chooser and window calls do.
class TestPage : public ZAZWebPage {
 public:
  using ZAZWebPage::ZAZWebPage;
  QStringList Choose(FileSelectionMode mode, const QStringList& accepted) {
    return chooseFiles(mode, QStringList(), accepted);
  }
};

bool Load(QWebEngineView* view, const QUrl& url) {
  QSignalSpy spy(view, &QWebEngineView::loadFinished);
  view->load(url);
  if (!spy.wait(30000)) return false;
  return spy.first().first().toBool();
}

using shelltest::RunJs;

struct Fixture {
  FakeDialogs dialogs;
  ZAZWebView view{nullptr};
  TestPage* page;
  Fixture() {
    ZAZ_SetPageDialogs(&dialogs);
    page = new TestPage(QWebEngineProfile::defaultProfile(), &view);
    view.setPage(nullptr, page);
    view.resize(800, 600);
    view.show();
  }
  ~Fixture() { ZAZ_SetPageDialogs(nullptr); }
};

QJsonObject Html(const QString& body) {
  return QJsonObject{{"body", "<!DOCTYPE html><html><body>" + body + "</body></html>"},
                     {"headers", QJsonObject{{"Content-Type", "text/html"}}}};
}

}  // namespace

TEST(ShellWebPage, UploadFilters) {
  struct Case {
    QStringList accepted;
    const char* filter;
  } cases[] = {
      {{"image/jpeg"}, "JPEG images(*.jpeg;*.jpg)"},
      {{"image/png", ".pdf", "application/x-unknown-kind"}, "Custom file(*.png;*.pdf)"},
      {{".xyz"}, "*.xyz(*.xyz)"},
      {{"application/x-unknown-kind"}, "()"},
      {{}, ""},
      {{"", ".pdf"}, "Custom file(*.pdf)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZAZWebPage::UploadFilter(c.accepted).toStdString(), c.filter)
        << c.accepted.join(",").toStdString();
}

TEST(ShellWebPage, CancelledChoosersGiveNoFile) {
  Fixture f;
  EXPECT_TRUE(f.page->Choose(QWebEnginePage::FileSelectOpen, {"image/jpeg"}).isEmpty());
  EXPECT_TRUE(
      f.page->Choose(QWebEnginePage::FileSelectOpenMultiple, {"image/png", ".pdf"}).isEmpty());
  EXPECT_EQ(f.dialogs.filters,
            QStringList({"JPEG images(*.jpeg;*.jpg)", "Custom file(*.png;*.pdf)"}));
}

TEST(ShellWebPage, BasicAuthGivesTheTypedPairOrNone) {
  QJsonObject unauthorized{
      {"status", 401},
      {"headers", QJsonObject{{"WWW-Authenticate", "Basic realm=\"trial & co\""}}},
      {"body", "no"}};
  // Two sites, so that the browser's memory of the first log-in stays out
  // of the second.
  nettest::StandIn typedSite, cancelSite;
  ASSERT_TRUE(typedSite.Start(
      QJsonObject{{"routes", QJsonObject{{"/typed", QJsonArray{unauthorized, Html("welcome")}}}}}));
  ASSERT_TRUE(cancelSite.Start(
      QJsonObject{{"routes", QJsonObject{{"/cancel", QJsonArray{unauthorized}}}}}));
  Fixture f;
  Load(&f.view, QUrl(typedSite.Url("/typed")));
  EXPECT_EQ(RunJs(f.page, "document.body.textContent").toString().toStdString(), "welcome");
  f.dialogs.give_credentials = false;
  Load(&f.view, QUrl(cancelSite.Url("/cancel")));
  EXPECT_EQ(f.dialogs.asked_credentials, 2);
  EXPECT_TRUE(f.dialogs.last_info.contains("trial &amp; co")) << f.dialogs.last_info.toStdString();
  auto authorizations = [](const nettest::StandIn& site) {
    QStringList seen;
    for (const QJsonObject& r : site.Requests())
      seen << r["headers"].toObject()["authorization"].toString();
    return seen;
  };
  QString expected = "Basic " + QString::fromLatin1(QByteArray("site-user:s3cret:pw").toBase64());
  QStringList typed = authorizations(typedSite);
  EXPECT_TRUE(typed.contains(expected)) << typed.join("|").toStdString();
  QStringList cancelled = authorizations(cancelSite);
  EXPECT_FALSE(cancelled.isEmpty());
  for (const QString& a : cancelled) EXPECT_TRUE(a.isEmpty()) << a.toStdString();
}

TEST(ShellWebPage, PermissionsAskedPerOriginAndRemembered) {
  nettest::StandIn site;
  ASSERT_TRUE(site.Start(QJsonObject{{"routes", QJsonObject{{"/", Html("page")}}}}));
  Fixture f;
  ZAZWebPage::SetTrustedOrigin(QUrl("https://trial.example"));
  ASSERT_TRUE(Load(&f.view, QUrl(site.Url("/"))));
  auto request = [&]() {
    RunJs(f.page, "window.__perm = ''; Notification.requestPermission(p => window.__perm = p); 0");
    QString answer;
    QElapsedTimer timer;
    timer.start();
    while (answer.isEmpty() && timer.elapsed() < 10000) {
      answer = RunJs(f.page, "window.__perm").toString();
      QTest::qWait(50);
    }
    return answer;
  };
  EXPECT_EQ(request().toStdString(), "denied");
  EXPECT_EQ(request().toStdString(), "denied");
  EXPECT_EQ(f.dialogs.asked_yes_no, 1) << "asked once, then remembered";
  // The trial's own site is granted without a question.
  ZAZWebPage::SetTrustedOrigin(QUrl(site.Url("/")));
  nettest::StandIn other;
  ASSERT_TRUE(other.Start(QJsonObject{{"routes", QJsonObject{{"/", Html("page")}}}}));
  ZAZWebPage::SetTrustedOrigin(QUrl(other.Url("/")));
  ASSERT_TRUE(Load(&f.view, QUrl(other.Url("/"))));
  EXPECT_EQ(request().toStdString(), "granted");
  EXPECT_EQ(f.dialogs.asked_yes_no, 1);
  ZAZWebPage::SetTrustedOrigin(QUrl());
}

TEST(ShellWebPage, NewWindowsOpenNothing) {
  nettest::StandIn site;
  ASSERT_TRUE(site.Start(
      QJsonObject{{"routes", QJsonObject{{"/", Html("page")}, {"/popup", Html("popup")}}}}));
  Fixture f;
  ASSERT_TRUE(Load(&f.view, QUrl(site.Url("/"))));
  int views = 0;
  for (QWidget* w : QApplication::allWidgets())
    views += qobject_cast<QWebEngineView*>(w) != nullptr;
  RunJs(f.page, "window.open('/popup'); 0");
  RunJs(f.page, "window.open('/popup', '_blank', 'width=300'); 0");
  QTest::qWait(1500);
  int after = 0;
  for (QWidget* w : QApplication::allWidgets())
    after += qobject_cast<QWebEngineView*>(w) != nullptr;
  EXPECT_EQ(after, views) << "no new view";
  for (const QJsonObject& r : site.Requests()) EXPECT_NE(r["path"].toString(), "/popup");
}

TEST(ShellWebPage, LinkMenuHasNoNewWindowOrSource) {
  nettest::StandIn site;
  ASSERT_TRUE(site.Start(QJsonObject{
      {"routes",
       QJsonObject{{"/", Html("<a id='l' href='/next' style='font-size:60px'>next page</a>")}}}}));
  Fixture f;
  ASSERT_TRUE(Load(&f.view, QUrl(site.Url("/"))));
  QTest::qWait(300);
  QWidget* target = f.view.focusProxy() ? f.view.focusProxy() : &f.view;
  QPoint at(40, 40);
  QTest::mouseMove(target, at);
  QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
  QMenu* menu = nullptr;
  QElapsedTimer timer;
  timer.start();
  while (!menu && timer.elapsed() < 10000) {
    QTest::qWait(50);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      QMenu* m = qobject_cast<QMenu*>(w);
      if (m && m->isVisible() && m->objectName() == "FrameMenu") menu = m;
    }
  }
  ASSERT_NE(menu, nullptr) << "no context menu";
  const QList<QAction*> actions = menu->actions();
  EXPECT_TRUE(actions.contains(f.page->action(QWebEnginePage::CopyLinkToClipboard)))
      << "the menu is a link's";
  for (QWebEnginePage::WebAction kind :
       {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,
        QWebEnginePage::ViewSource, QWebEnginePage::OpenLinkInNewBackgroundTab})
    EXPECT_FALSE(actions.contains(f.page->action(kind))) << kind;
  menu->close();
}

TEST(ShellWebPage, CertificateErrorsPassOnlyForTheApplicationsAuthority) {
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  nettest::TestCA ca;
  ASSERT_TRUE(ca.Create(dir));
  ASSERT_TRUE(ca.MakeServer("good", "IP:127.0.0.1", 30));
  ASSERT_TRUE(ca.MakeServer("selfsigned", "IP:127.0.0.1", 30, true));
  ASSERT_TRUE(ca.MakeServer("wronghost", "DNS:other.example", 30));
  ASSERT_TRUE(ca.MakeServer("expired", "IP:127.0.0.1", -1));
  QString caFile = CRF_App::Get()->GetServerCAPath();
  QFile::remove(caFile);
  ASSERT_TRUE(QFile::copy(ca.CaPath(), caFile));
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"good", true}, {"selfsigned", false}, {"wronghost", false}, {"expired", false}};
  for (const Case& c : cases) {
    nettest::StandIn site;
    ASSERT_TRUE(site.Start(QJsonObject{{"routes", QJsonObject{{"/", Html("secure")}}}},
                           ca.CertPath(c.name), ca.KeyPath(c.name)));
    Fixture f;
    bool ok = Load(&f.view, QUrl(site.Url("/")));
    EXPECT_EQ(ok, c.loads) << c.name;
    if (ok) {
      EXPECT_EQ(RunJs(f.page, "document.body.textContent").toString().toStdString(), "secure");
    }
  }
  QFile::remove(caFile);
}

TEST(ShellWebPage, AlertAndConfirmShowThePagesTextAsPlainText) {
  struct Case {
    bool confirm;
    int key;
    bool result;
  } cases[] = {
      {false, Qt::Key_Return, true}, {true, Qt::Key_Return, true}, {true, Qt::Key_Escape, false}};
  for (const Case& c : cases) {
    QString seen;
    Qt::TextFormat format = Qt::RichText;
    QTimer::singleShot(300, [&]() {
      QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (QLabel* info = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        seen = info->text();
        format = info->textFormat();
      }
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    // The shell's own dialogs (no test seam installed).
    bool answer = ZAZ_GetPageDialogs()->AlertOrConfirm(
        QStringLiteral("Javascript Alert"), QStringLiteral("<b>1 < 2</b> <img src=x>"), c.confirm);
    EXPECT_EQ(answer, c.result) << c.confirm << " " << c.key;
    EXPECT_EQ(seen.toStdString(), "<b>1 < 2</b> <img src=x>");
    EXPECT_EQ(format, Qt::PlainText);
  }
}

namespace {

// The page objects a document reaches: "absent" without a transport, else
// the names the channel's init answer lists.
QString ChannelObjects(QWebEnginePage* page) {
  RunJs(page,
        "window.__objects = null;"
        "if (typeof qt !== 'object' || !qt || !qt.webChannelTransport) {"
        "  window.__objects = 'absent';"
        "} else {"
        "  qt.webChannelTransport.onmessage = function (m) {"
        "    var d = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;"
        "    if (d.type === 10 && d.id === 7) window.__objects = Object.keys(d.data).sort().join();"
        "  };"
        "  qt.webChannelTransport.send(JSON.stringify({type: 3, id: 7}));"
        "} 0");
  QVariant objects;
  // A document that never answers shows as "no answer".
  if (!QTest::qWaitFor(
          [&]() {
            objects = RunJs(page, "window.__objects");
            return !objects.isNull();
          },
          20000))
    return QStringLiteral("no answer");
  return objects.toString();
}

QJsonObject Probe(const QString& extra = QString()) {
  // What the document saw in its first script, before any event.
  return Html("<script>window.__first = typeof qt;</script>" + extra);
}

}  // namespace

// Only documents of the server's origin (scheme, host and port) reach the
// page objects; any other document the view is led to, and any frame of
// another origin inside the site's page, has no transport from its first
// script on.
TEST(ShellWebPage, OnlyTheServersOriginReachesThePageObjects) {
  nettest::StandIn site;
  nettest::StandIn other;
  ASSERT_TRUE(other.Start(QJsonObject{
      {"routes", QJsonObject{{"/", Probe()},
                             {"/framed", Html("<script>parent.postMessage(typeof qt, '*');"
                                              "</script>")}}}}));
  ASSERT_TRUE(site.Start(QJsonObject{
      {"routes",
       QJsonObject{{"/", Probe()},
                   {"/frame", Probe("<script>window.__frame = null; addEventListener('message',"
                                    " function (e) { window.__frame = e.data; });</script>"
                                    "<iframe src='" +
                                    other.Url("/framed") + "'></iframe>")}}}}));
  QTemporaryDir dir;
  QFile local(dir.filePath("page.html"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write("<html><body><script>window.__first = typeof qt;</script></body></html>");
  local.close();

  QUrl server(site.Url("/"));
  ZAZWebPage::SetTrustedOrigin(server);
  Fixture f;
  QObject reader;
  QWebChannel channel;
  channel.registerObject(QStringLiteral("reader"), &reader);
  f.page->setWebChannel(&channel);
  QUrl otherHost(server);
  otherHost.setHost(QStringLiteral("localhost"));
  const struct {
    QUrl url;
    const char* objects;
  } rows[] = {
      {server, "reader"},
      {QUrl(other.Url("/")), "absent"},  // another port
      {otherHost, "absent"},             // another host, same port
      {QUrl::fromLocalFile(local.fileName()), "absent"},
      {QUrl("data:text/html,<script>window.__first = typeof qt;</script>"), "absent"},
      {QUrl(site.Url("/frame")), "reader"},  // back on the site
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url.toString().toStdString());
    ASSERT_TRUE(Load(&f.view, row.url));
    EXPECT_EQ(ChannelObjects(f.page).toStdString(), row.objects);
    EXPECT_EQ(RunJs(f.page, "window.__first").toString(),
              QString::fromLatin1(qstrcmp(row.objects, "absent") == 0 ? "undefined" : "object"));
  }
  // The other origin's frame inside the site's page.
  QVariant frame;
  EXPECT_TRUE(QTest::qWaitFor(
      [&]() {
        frame = RunJs(f.page, "window.__frame");
        return !frame.isNull();
      },
      20000));
  EXPECT_EQ(frame.toString(), QStringLiteral("undefined"));

  // A changed server moves the channel with it, from the next document on.
  ZAZWebPage::SetTrustedOrigin(QUrl(other.Url("/")));
  ASSERT_TRUE(Load(&f.view, QUrl(other.Url("/"))));
  EXPECT_EQ(ChannelObjects(f.page), QStringLiteral("reader"));
  ASSERT_TRUE(Load(&f.view, server));
  EXPECT_EQ(ChannelObjects(f.page), QStringLiteral("absent"));
  // No server configured: no document reaches them.
  ZAZWebPage::SetTrustedOrigin(QUrl());
  ASSERT_TRUE(Load(&f.view, server));
  EXPECT_EQ(ChannelObjects(f.page), QStringLiteral("absent"));
}
