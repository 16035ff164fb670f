// The choice of a client certificate: the shell's dialog on its own, and a
// page of a TLS server of the test's that asks for a certificate.
#include "ZAZClientCertDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateStore>
#include <QWebEngineProfile>

#include "ZAZPageDialogs.h"
#include "ZAZWebPage.h"
#include "ZAZWebView.h"
#include "zaz_stand_in.h"

namespace {

// A page that takes the test authority's server certificate.
class TlsTestPage : public ZAZWebPage {
 public:
  using ZAZWebPage::ZAZWebPage;

 protected:
  bool certificateError(const QWebEngineCertificateError&) override { return true; }
};

}  // namespace

// The dialog lists every offered certificate and chooses none by itself: Ok
// waits for a row, Cancel is the default, Escape answers none.
TEST(ShellClientCertificate, DialogChoosesNothingByItself) {
  QTemporaryDir dir;
  nettest::TestCA ca;
  ASSERT_TRUE(ca.Create(dir.path()));
  QList<QSslCertificate> offered;
  for (const char* name : {"alice", "bob"}) {
    ASSERT_TRUE(ca.MakeServer(QString::fromLatin1(name), "IP:127.0.0.1", 3));
    offered << QSslCertificate::fromPath(ca.CertPath(QString::fromLatin1(name)));
  }
  ASSERT_EQ(offered.size(), 2);
  ZAZClientCertDialog dialog(nullptr, "<b>trial.example</b>", offered);
  dialog.show();
  auto* list = dialog.findChild<QTreeWidget*>("m_certificateList");
  auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
  auto* info = dialog.findChild<QLabel*>("m_infoLabel");
  ASSERT_TRUE(list && buttons && info);
  EXPECT_EQ(info->textFormat(), Qt::PlainText);  // a host never read as markup
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("bob"));
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Lumivo Test CA"));
  EXPECT_EQ(dialog.ChosenIndex(), -1);
  EXPECT_FALSE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
  EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->isDefault());
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_EQ(dialog.ChosenIndex(), 1);
  EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A site asking for a client certificate gets the one the user picks in
// the shell's own dialog, or none on Cancel; the page waits for the answer.
TEST(ShellClientCertificate, SentIsTheUsersChoice) {
  QTemporaryDir dir;
  nettest::TestCA ca;
  ASSERT_TRUE(ca.Create(dir.path()));
  for (const char* name : {"server", "bob"})
    ASSERT_TRUE(ca.MakeServer(QString::fromLatin1(name), "IP:127.0.0.1", 3));
  QWebEngineProfile profile;  // off the record: no choice remembered elsewhere
  QFile cert(ca.CertPath("bob"));
  QFile key(ca.KeyPath("bob"));
  ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
  QSslKey sslKey(key.readAll(), QSsl::Ec);
  ASSERT_FALSE(sslKey.isNull());
  profile.clientCertificateStore()->add(QSslCertificate(cert.readAll()), sslKey);
  ZAZ_SetPageDialogs(nullptr);  // the shell's own dialog
  ZAZWebView view(nullptr);
  TlsTestPage* page = new TlsTestPage(&profile, &view);
  view.setPage(nullptr, page);
  view.resize(800, 600);
  view.show();

  const struct {
    bool pick;         // Ok on the offered row, else Cancel
    const char* seen;  // what the server reports
  } rows[] = {{true, "Subject: CN=bob"}, {false, "no client certificate available"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pick ? "pick" : "cancel");
    // A new server each time: the browser keeps a choice per host and port.
    nettest::TlsServer server;
    ASSERT_TRUE(server.Start(ca.CertPath("server"), ca.KeyPath("server"), dir.path(),
                             {"-www", "-CAfile", ca.CaPath(), "-verify", "1"}));
    QStringList offered;
    bool loadedBeforeAnswer = true;
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    // The dialog runs its own loop inside the page's request: it is
    // answered from a timer, as a user would.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&]() {
      auto* dialog = qobject_cast<ZAZClientCertDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      user.stop();
      auto* list = dialog->findChild<QTreeWidget*>("m_certificateList");
      auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
      for (int i = 0; i < list->topLevelItemCount(); ++i) offered << list->topLevelItem(i)->text(0);
      loadedBeforeAnswer = !loaded.isEmpty();
      QDialogButtonBox::StandardButton answer = QDialogButtonBox::Cancel;
      if (row.pick && list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
        answer = QDialogButtonBox::Ok;
      }
      QTest::mouseClick(buttons->button(answer), Qt::LeftButton);
    });
    user.start(50);
    view.load(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.Port())));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !loaded.isEmpty(); }, 60000));
    user.stop();
    EXPECT_EQ(offered, QStringList({"bob"}));
    EXPECT_FALSE(loadedBeforeAnswer);
    QString text;
    bool done = false;
    page->toPlainText([&](const QString& t) {
      text = t;
      done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&]() { return done; }, 20000));
    EXPECT_TRUE(text.contains(row.seen)) << text.right(400).toStdString();
  }
  profile.clientCertificateStore()->clear();
}
