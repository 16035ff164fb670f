// The signature settings dialog: PKCS#11 modules on a softhsm2 token
// (pkcs11-tool and xmllint as oracles), trusted roots sharing a name
// (openssl's fingerprints), and the time-stamp server's settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "Signature/SG_CertPropertiesDlg.h"
#include "VexoSignatureConfigDlg.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/security/rf_seal.h"
#include "token_lab.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"
#include "vx/vx_xml.h"

using namespace vexofix;

namespace {

// Drops order and repeats, so a size of 1 means that all entries were equal.
QSet<QString> ToSet(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }

// Replaces the settings dialog's file chooser and message box with scripted ones, so that no
// nested dialog waits for a user. Answers are used up from the front, one for each question, and
// an empty list answers with an empty path, which stands for Cancel. The hooks are static and
// shared by all the dialogs, so two of these objects must not overlap: the first one destroyed
// would take away the other's hooks.
struct seams {
  explicit seams(QStringList answers) : m_Answers(std::move(answers)) {
    VexoSignatureConfigDlg::SetFileAsker([this](const QString&, const QString& filter) {
      filters << filter;
      return m_Answers.isEmpty() ? QString() : m_Answers.takeFirst();
    });
    VexoSignatureConfigDlg::SetWarner(
        [this](const QString&, const QString& text) { warnings << text; });
  }
  // The lambdas hold `this`, so they have to be removed before the object goes. In the tests it is
  // declared before the dialog and therefore outlives it.
  ~seams() {
    VexoSignatureConfigDlg::SetFileAsker(nullptr);
    VexoSignatureConfigDlg::SetWarner(nullptr);
  }
  // Queues one more answer for a path that becomes known while the test runs.
  void Answer(const QString& path) { m_Answers << path; }
  // One entry for each question asked and each warning given, in order, so the sizes also tell how
  // often the dialog spoke.
  QStringList filters, warnings;

 private:
  QStringList m_Answers;
};

// Reads the top-level rows in the order shown, so a comparison checks the number and order of rows
// as well as their text.
QStringList Column(QTreeWidget* tree, int column) {
  QStringList out;
  // Manufacturer IDs keep the blanks that pad them; pkcs11-tool trims them.
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    out << tree->topLevelItem(i)->text(column).trimmed();
  return out;
}

// Clears first so that exactly this row ends up selected. Qt keeps the current item and the
// selection apart, and both are set so that a button relying on either one sees the row. The row
// must exist, as topLevelItem() gives null outside the range.
void SelectRow(QTreeWidget* tree, int row) {
  tree->clearSelection();
  tree->setCurrentItem(tree->topLevelItem(row));
  tree->topLevelItem(row)->setSelected(true);
}

// Returns an empty string on success and otherwise the output with the exit code, for example "no
// such file (exit 1)". Comparing the result with "" therefore prints the reason when a command
// fails. `out` is filled in both cases.
QString Sh(const QString& script, QByteArray* out = nullptr) {
  QByteArray o;
  int rc = dlgtest::Run("bash", {"-c", script}, &o);
  if (out) *out = o;
  return rc == 0 ? QString() : QString::fromUtf8(o) + " (exit " + QString::number(rc) + ")";
}

QString Copy(const QString& from, const QString& to, int mode) {
  // QFile::copy() refuses to overwrite, so an older copy has to go first. An empty result tells
  // the caller that the copy failed.
  QFile::remove(to);
  if (!QFile::copy(from, to)) return QString();
  // chmod() sets the mode exactly, whatever the umask; a mode given at creation could lose the
  // group and others bits that the 0666 copies need.
  chmod(to.toUtf8().constData(), mode);
  return to;
}

TEST(VexoSignatureConfigDlg, AttachesAndDetachesModulesByPath) {
  tokenlab::Tokens tokens;
  ASSERT_EQ(tokens.Init("Token1"), "");
  const QString dir = tokens.Dir();
  // Makes a self-signed certificate with a common name and an e-mail address, which the seal list
  // is later expected to show. It is converted to DER for the token, while the key stays in PEM.
  ASSERT_EQ(Sh("cd " + dir +
               " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
               "-days 30 -subj '/CN=Token User/emailAddress=user@example.org' 2>&1 && "
               "openssl x509 -in cert.pem -outform DER -out cert.der"),
            "");
  // Key and certificate get the same label and the same id 01; a shared id is how PKCS#11 objects
  // are paired.
  ASSERT_EQ(tokens.Write("Token1", "seal", "privkey", dir + "/key.pem", "01", true), "");
  ASSERT_EQ(tokens.Write("Token1", "seal", "cert", dir + "/cert.der", "01"), "");
  QByteArray info;
  ASSERT_EQ(dlgtest::Run("pkcs11-tool", {"--module", tokenlab::SoftHsm(), "-I"}, &info), 0);
  QRegularExpressionMatch m =
      QRegularExpression("Manufacturer\\s*:?\\s+(.*)").match(QString::fromUtf8(info));
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  const QString maker = m.captured(1).trimmed();

  app_scope app;
  // Modules left in the settings would appear as rows, and the first check in the dialog expects
  // none.
  dlgtest::Settings()->RemoveKey("app.signature.pkcs11");
  shown_window w;
  // The seals listed are the token's alone: no local seal folder shared
  // with the test programs running beside this one.
  w.window->GetSealStore()->SetSealFolder(dir + "/no-local-seals");
  const QString softhsm = tokenlab::SoftHsm();
  // The two copies differ in their modes: 0755 lets the owner alone write, 0666 lets everyone.
  const QString copy = Copy(softhsm, dir + "/copy-softhsm2.so", 0755);
  const QString open = Copy(softhsm, dir + "/open-softhsm2.so", 0666);
  ASSERT_FALSE(copy.isEmpty());
  ASSERT_FALSE(open.isEmpty());
  CRF_Pkcs11Mgr* manager = CRF_App::Get()->GetPkcs11Mgr();
  {
    // One answer for each of the five clicks on Attach, in this order: a first attach, the same
    // path again, the path in capitals, the copy that others may write, and the user's own copy.
    // Adding or dropping a click shifts all the later answers.
    seams s({softhsm, softhsm, softhsm.toUpper(), open, copy});
    VexoSignatureConfigDlg d(w.window.get(), w.window.get());
    EXPECT_EQ(d.pkcs11TreeWidget->topLevelItemCount(), 0);
    EXPECT_FALSE(d.m_pPkcs11Detach->isEnabled());
    QTest::mouseClick(d.m_pPkcs11Attach, Qt::LeftButton);
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 0), QStringList({maker}));
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({softhsm}));
    EXPECT_TRUE(s.filters.first().contains("*.so")) << s.filters.first().toStdString();
    // The same path, also in other letters: a warning, nothing added.
    QTest::mouseClick(d.m_pPkcs11Attach, Qt::LeftButton);
    QTest::mouseClick(d.m_pPkcs11Attach, Qt::LeftButton);
    // The path in capitals brings the message of a module already loaded and not that of a missing
    // file, so it was compared with the rows without regard to case.
    EXPECT_EQ(s.warnings, QStringList({"The PKCS#11 modules has been loaded",
                                       "The PKCS#11 modules has been loaded"}));
    // A library others may write: refused with the reason.
    QTest::mouseClick(d.m_pPkcs11Attach, Qt::LeftButton);
    ASSERT_EQ(s.warnings.size(), 3);
    EXPECT_TRUE(s.warnings[2].contains("writable by group or others"))
        << s.warnings[2].toStdString();
    // The refusal must also leave nothing behind in the manager, not just keep the row out of the
    // tree.
    EXPECT_EQ(manager->FindProviderByLibraryPath(RF_QString2VXWS(open)), nullptr);
    // A user's own copy is another module of the same maker: a second row.
    QTest::mouseClick(d.m_pPkcs11Attach, Qt::LeftButton);
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({softhsm, copy}));
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 0), QStringList({maker, maker}));
    // The seals of the token, listed by the attached module.
    QTest::mouseClick(d.m_pSealsRefresh, Qt::LeftButton);
    // At least one and not exactly one, since two modules made from the same library are attached
    // here. Once the copy is detached, the list is checked for a single row.
    ASSERT_GE(d.sealsTreeWidget->topLevelItemCount(), 1);
    EXPECT_EQ(d.sealsTreeWidget->topLevelItem(0)->text(0), QStringLiteral("Token User"));
    EXPECT_EQ(d.sealsTreeWidget->topLevelItem(0)->text(1), QStringLiteral("user@example.org"));
    EXPECT_EQ(d.sealsTreeWidget->topLevelItem(0)->text(2), QStringLiteral("Yes"));
    EXPECT_EQ(d.sealsTreeWidget->topLevelItem(0)->text(3).trimmed(), maker);
    dlgtest::Shot(&d, "signature_config_seals");
    d.tabWidget->setCurrentIndex(3);
    dlgtest::Shot(&d, "signature_config_modules");
    // Refresh lists the settings' modules with the manager's identifiers.
    QTest::mouseClick(d.m_pPkcs11Refresh, Qt::LeftButton);
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({softhsm, copy}));
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 0), QStringList({maker, maker}));
    // Detaching the copy leaves the first module attached and usable.
    SelectRow(d.pkcs11TreeWidget, 1);
    EXPECT_TRUE(d.m_pPkcs11Detach->isEnabled());
    QTest::mouseClick(d.m_pPkcs11Detach, Qt::LeftButton);
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({softhsm}));
    // Checked in the manager as well as in the tree: the copy has to be gone there while the first
    // module can still be found.
    EXPECT_EQ(manager->FindProviderByLibraryPath(RF_QString2VXWS(copy)), nullptr);
    ASSERT_NE(manager->FindProviderByLibraryPath(RF_QString2VXWS(softhsm)), nullptr);
    QTest::mouseClick(d.m_pSealsRefresh, Qt::LeftButton);
    EXPECT_EQ(Column(d.sealsTreeWidget, 2), QStringList({"Yes"}));
    QTest::mouseClick(d.okButton, Qt::LeftButton);
  }
  // The file holds one provider element, as xmllint reads it.
  QByteArray out;
  QString config = QString::fromUtf8(dlgtest::Settings()->GetFilePath().c_str());
  // The expression selects the location of every provider element, so a result equal to one
  // attribute also proves that there is just one. Neither the refused nor the detached library was
  // saved.
  ASSERT_EQ(
      dlgtest::Run("xmllint", {"--xpath", "//signature/pkcs11/provider/@location", config}, &out),
      0);
  EXPECT_EQ(QString::fromUtf8(out).trimmed(), "location=\"" + softhsm + "\"");
  ASSERT_EQ(dlgtest::Run("xmllint",
                         {"--xpath", "string(//signature/pkcs11/provider/@ManufacturerID)", config},
                         &out),
            0);
  EXPECT_EQ(QString::fromUtf8(out).trimmed(), maker);
  {
    seams s({});
    // A new dialog has to build its list from what the first one saved.
    VexoSignatureConfigDlg d(w.window.get(), w.window.get());
    EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({softhsm}));
    // Detaching without a settings element does nothing at all.
    dlgtest::Settings()->RemoveKey("app.signature.pkcs11");
    SelectRow(d.pkcs11TreeWidget, 0);
    QTest::mouseClick(d.m_pPkcs11Detach, Qt::LeftButton);
    EXPECT_EQ(d.pkcs11TreeWidget->topLevelItemCount(), 1);
  }
  // Removed and saved, so that the module does not stay in the settings file for whatever reads it
  // next.
  dlgtest::Settings()->RemoveKey("app.signature.pkcs11");
  dlgtest::Settings()->Save(0);
}

// Start-up attaches only libraries that pass the path check; the others
// are skipped and logged.
TEST(VexoSignatureConfigDlg, ConfiguredModulesAreCheckedAtStartUp) {
  tokenlab::Tokens tokens;
  ASSERT_EQ(tokens.Init("Token1"), "");
  // Writable by everyone, the one property for which this library is to be refused; its content is
  // the same as the installed one's.
  const QString open = Copy(tokenlab::SoftHsm(), tokens.Dir() + "/open.so", 0666);
  app_scope app;
  CRF_Setting* setting = dlgtest::Settings();
  setting->RemoveKey("app.signature.pkcs11");
  vx_xml_element* list = setting->GetElement("app.signature.pkcs11", 1);
  ASSERT_TRUE(list);
  // Written straight into the settings, because attaching this library through the dialog would be
  // refused before it got there.
  vx_xml_element* e = new vx_xml_element("provider");
  e->SetAttrValue("location", RF_QString2VXWS(open));
  list->AddChildElement(e);
  // A manager of the test's own, so the count comes from this one LoadProviders() call and not
  // from what the application loaded when it started.
  CRF_Pkcs11Mgr manager;
  manager.LoadProviders(setting);
  EXPECT_EQ(manager.GetProviderCount(), 0);
  QFile log(CRF_App::Get()->GetLogDir() + "/log.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains(
      ("PKCS#11 library refused (writable by group or others): " + open).toUtf8()));
  shown_window w;
  seams s({});
  VexoSignatureConfigDlg d(w.window.get(), w.window.get());
  QTest::mouseClick(d.m_pPkcs11Refresh, Qt::LeftButton);
  // Listed from the settings with no identifier: it was never loaded.
  EXPECT_EQ(Column(d.pkcs11TreeWidget, 1), QStringList({open}));
  EXPECT_EQ(Column(d.pkcs11TreeWidget, 0), QStringList({""}));
  setting->RemoveKey("app.signature.pkcs11");
  setting->Save(0);
}

TEST(VexoSignatureConfigDlg, ExportsEachRootRowsOwnCertificate) {
  app_scope app;
  const QString certs = QString::fromStdString(app.folder) + "/certs";
  QDir().mkpath(certs);
  // Two roots with the same subject but their own keys, valid for 400 and 800 days: the name can't
  // tell them apart, the fingerprint can. "exit 1" ends the script at the first failure, which the
  // loop would otherwise hide behind a later success. The bundle has to be in place before the
  // dialog is made, since its rows are expected right away.
  ASSERT_EQ(Sh("cd " + certs +
               " && for n in 1 2; do openssl req -x509 -newkey rsa:2048 -nodes -keyout k$n.pem "
               "-out r$n.pem -days $((n*400)) -subj '/CN=Shared Root' 2>&1 || exit 1; done && "
               "cat r1.pem r2.pem > cacert.pem"),
            "");
  QStringList fingerprints;
  for (const char* n : {"r1.pem", "r2.pem"}) {
    QByteArray out;
    ASSERT_EQ(Sh("openssl x509 -in " + certs + "/" + n + " -noout -fingerprint -sha256", &out), "");
    // The whole printed line is kept. The exported files are printed with the same options, so the
    // lines can be compared as they are.
    fingerprints << QString::fromUtf8(out).trimmed();
  }
  shown_window w;
  const QString dir = QString::fromStdString(vxtest::ScratchDir());
  seams s({});
  VexoSignatureConfigDlg d(w.window.get(), w.window.get());
  ASSERT_EQ(Column(d.cacertsTreeWidget, 0), QStringList({"Shared Root", "Shared Root"}));
  EXPECT_FALSE(d.m_pCacertsExport->isEnabled());
  // The extension picks the encoding: "pem" in either case gives PEM, and anything else gives DER,
  // also no extension at all, as for "d". Row 1 comes first because an export that looked its
  // certificate up by name could give row 0's instead.
  struct Case {
    int row;
    const char* file;
    bool pem;
  } cases[] = {{1, "a.pem", true}, {1, "b.PEM", true}, {1, "c.der", false},
               {1, "d", false},    {0, "e.pem", true}, {0, "f.crt", false}};
  QStringList exported[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SelectRow(d.cacertsTreeWidget, c.row);
    EXPECT_TRUE(d.m_pCacertsExport->isEnabled());
    EXPECT_TRUE(d.m_pCacertsDetail->isEnabled());
    const QString path = dir + "/" + c.file;
    // Queued just before the click that uses it, so no answer is left over when the loop ends and
    // the next click counts as Cancel.
    s.Answer(path);
    QTest::mouseClick(d.m_pCacertsExport, Qt::LeftButton);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().startsWith("-----BEGIN CERTIFICATE-----"), c.pem);
    QByteArray out;
    // openssl reads the file back, so the whole certificate is checked and not just its first
    // line.
    ASSERT_EQ(Sh(QString("openssl x509 -inform %1 -in %2 -noout -fingerprint -sha256")
                     .arg(c.pem ? "PEM" : "DER", path),
                 &out),
              "");
    exported[c.row] << QString::fromUtf8(out).trimmed();
  }
  // Every export of a row is the same certificate, and the two rows give
  // the two certificates of the bundle.
  EXPECT_EQ(ToSet(exported[1]).size(), 1);
  EXPECT_EQ(ToSet(exported[0]).size(), 1);
  // Compared as sets, so the rows need not follow the order of the bundle. Had both rows exported
  // the same root, the left side would hold one entry against two.
  EXPECT_EQ((QSet<QString>{exported[0][0], exported[1][0]}), ToSet(fingerprints));
  EXPECT_TRUE(s.filters.first().contains("*.pem"));
  // Cancel writes nothing; a write that fails warns.
  const int before = QDir(dir).entryList(QDir::Files).size();
  // No answer is queued, so the chooser returns an empty path. No new file and no warning may
  // follow.
  QTest::mouseClick(d.m_pCacertsExport, Qt::LeftButton);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), before);
  EXPECT_TRUE(s.warnings.isEmpty());
  // The folder does not exist, so the file can't be created. The one warning expected has to name
  // it.
  s.Answer(dir + "/no/such/folder/x.pem");
  QTest::mouseClick(d.m_pCacertsExport, Qt::LeftButton);
  ASSERT_EQ(s.warnings.size(), 1);
  EXPECT_TRUE(s.warnings[0].contains("x.pem"));
  d.tabWidget->setCurrentIndex(1);
  dlgtest::Shot(&d, "signature_config_roots");
}

TEST(VexoSignatureConfigDlg, TimestampPasswordIsStoredSealed) {
  app_scope app;
  CRF_Setting* setting = dlgtest::Settings();
  // The checks below expect the state without any stored settings: no login required and both
  // edits disabled.
  setting->RemoveKey("app.signature.timestamp");
  shown_window w;
  const QString typed = QStringLiteral("Typed-Secret-4711");
  {
    VexoSignatureConfigDlg d(w.window.get(), w.window.get());
    EXPECT_FALSE(d.requireLoginCheckBox->isChecked());
    EXPECT_FALSE(d.userLineEdit->isEnabled());
    EXPECT_FALSE(d.passwordLineEdit->isEnabled());
    d.urlLineEdit->setText(QStringLiteral("https://tsa.example.org/tsr"));
    // The click has to come before the typing, because a disabled line edit takes no keys. The
    // address is set directly and does not depend on the box.
    QTest::mouseClick(d.requireLoginCheckBox, Qt::LeftButton);
    EXPECT_TRUE(d.userLineEdit->isEnabled());
    EXPECT_TRUE(d.passwordLineEdit->isEnabled());
    QTest::keyClicks(d.userLineEdit, QStringLiteral("tsa-user"));
    QTest::keyClicks(d.passwordLineEdit, typed);
    d.tabWidget->setCurrentIndex(4);
    dlgtest::Shot(&d, "signature_config_timestamp");
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  QByteArray file = dlgtest::ConfigFile();
  // Finding the address and the user name proves that the dialog's values reached the file.
  // Otherwise the missing password below would prove nothing.
  EXPECT_TRUE(file.contains("https://tsa.example.org/tsr"));
  EXPECT_TRUE(file.contains("tsa-user"));
  EXPECT_FALSE(file.contains(typed.toUtf8())) << file.toStdString();
  // Base64 is looked for too, as it would hide the text from the check above and still be readable
  // by anyone.
  EXPECT_FALSE(file.contains(typed.toUtf8().toBase64()));
  QByteArray log;
  QFile logFile(CRF_App::Get()->GetLogDir() + "/log.txt");
  // A log that can't be opened counts as empty, so this part checks just what was in fact logged.
  if (logFile.open(QIODevice::ReadOnly)) log = logFile.readAll();
  EXPECT_FALSE(log.contains(typed.toUtf8()));
  {
    VexoSignatureConfigDlg d(w.window.get(), w.window.get());
    EXPECT_TRUE(d.requireLoginCheckBox->isChecked());
    // The stored form has to lead back to the typed text, so a one-way hash would not do here.
    EXPECT_EQ(d.passwordLineEdit->text(), typed);
    EXPECT_EQ(d.userLineEdit->text(), QStringLiteral("tsa-user"));
    // Cleared: the edits go grey, and OK still writes their texts.
    QTest::mouseClick(d.requireLoginCheckBox, Qt::LeftButton);
    EXPECT_FALSE(d.userLineEdit->isEnabled());
    QTest::mouseClick(d.okButton, Qt::LeftButton);
  }
  // The default passed is 1, the opposite of what is expected, so a missing key fails the check.
  // The empty default for the password works the same way.
  EXPECT_EQ(setting->GetBoolean("app.signature.timestamp.requirelogin", 1), 0);
  EXPECT_EQ(setting->GetPassword("app.signature.timestamp.password", vx_wstring()),
            RF_QString2VXWS(typed));
  setting->RemoveKey("app.signature.timestamp");
  setting->Save(0);
}

}  // namespace

// Clicks `detail` and expects the certificate properties over the settings
// `d`, issued to `issued_to`, with `detail_text` among the details; Escape
// closes them and leaves the settings open.
static void ExpectDetailShows(QWidget& d, QPushButton* detail, const char* issued_to,
                              const char* detail_text) {
  QString className, issuedTo, details;
  bool overSettings = false;
  // Has to be set up before the click: a modal dialog runs its own event loop, and mouseClick()
  // returns after it has closed. The callback copies the texts into locals, because the dialog may
  // no longer exist when they are checked. Capturing by reference is sound as long as the callback
  // runs during that click.
  dlgtest::OnNextModal([&](QWidget* modal) {
    className = QString::fromLatin1(modal->metaObject()->className());
    overSettings = modal->parentWidget() == &d;
    // For another kind of dialog the strings stay empty and the checks below fail. Escape is sent
    // in any case, so the test does not hang in the modal loop.
    if (auto* dlg = qobject_cast<SG_CertPropertiesDlg*>(modal)) {
      issuedTo = dlg->issueToLabel->text();
      details = dlg->detailsTextEdit->toPlainText();
    }
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  QTest::mouseClick(detail, Qt::LeftButton);
  EXPECT_EQ(className.toStdString(), "SG_CertPropertiesDlg");
  EXPECT_TRUE(overSettings);
  EXPECT_TRUE(issuedTo.contains(QString::fromUtf8(issued_to))) << issuedTo.toStdString();
  EXPECT_TRUE(details.contains(QString::fromUtf8(detail_text))) << details.toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Escape closed the properties";
  EXPECT_TRUE(d.isVisible());
}

// Detail on a trusted root's row opens that certificate's properties
// dialog over the settings dialog; Escape closes it and the settings stay.
TEST(VexoSignatureConfigDlg, DetailShowsTheRowsCertificate) {
  app_scope app;
  const QString certs = QString::fromStdString(app.folder) + "/certs";
  QDir().mkpath(certs);
  // The organisation is in the subject but not in the name column, so finding it later shows that
  // the details come from the certificate and not from the row's text.
  ASSERT_EQ(Sh("cd " + certs +
               " && openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out cacert.pem "
               "-days 400 -subj '/CN=Detail Root/O=Trial Org' 2>&1"),
            "");
  shown_window w;
  VexoSignatureConfigDlg d(w.window.get(), w.window.get());
  // Shown explicitly, because the helper checks at the end that the settings are still visible.
  d.show();
  ASSERT_EQ(Column(d.cacertsTreeWidget, 0), QStringList({"Detail Root"}));
  EXPECT_FALSE(d.m_pCacertsDetail->isEnabled()) << "no row chosen yet";
  SelectRow(d.cacertsTreeWidget, 0);
  ASSERT_TRUE(d.m_pCacertsDetail->isEnabled());
  ExpectDetailShows(d, d.m_pCacertsDetail, "Detail Root", "Trial Org");
}

// The trusted-certificates page lists the store's certificates that a root
// issued (not the roots themselves) with their issuer; Detail on a row
// opens that certificate's properties over the settings, Escape closes it.
TEST(VexoSignatureConfigDlg, TrustedCertDetailShowsTheRowsCertificate) {
  app_scope app;
  const QString certs = QString::fromStdString(app.folder) + "/certs";
  QDir().mkpath(certs);
  // Builds a chain of two: a self-signed root, and a request that the root signs with CA:TRUE,
  // which makes the second certificate an authority of its own. Both go into the bundle, so the
  // pages have to sort them by issuer. The doubled backslash leaves "\n" for the shell's printf to
  // turn into a line end.
  ASSERT_EQ(Sh("cd " + certs +
               " && openssl req -x509 -newkey rsa:2048 -nodes -keyout rk.pem -out root.pem "
               "-days 400 -subj '/CN=Trial Root' 2>&1 && openssl req -newkey rsa:2048 -nodes "
               "-keyout ik.pem -out i.csr -subj '/CN=Site Authority/O=Site Org' 2>&1 && printf "
               "'basicConstraints=critical,CA:TRUE\\n' > ext.cnf && openssl x509 -req -in i.csr "
               "-CA root.pem -CAkey rk.pem -CAcreateserial -days 300 -extfile ext.cnf -out "
               "inter.pem 2>&1 && cat root.pem inter.pem > cacert.pem"),
            "");
  shown_window w;
  VexoSignatureConfigDlg d(w.window.get(), w.window.get());
  d.show();
  // The page is found through its tree and not by number, so reordering the tabs does not matter
  // here.
  d.tabWidget->setCurrentWidget(d.trustcertsTreeWidget->parentWidget());
  // The roots page lists both certificates of the bundle. The trusted page leaves out Trial Root,
  // which issued itself, and keeps Site Authority.
  EXPECT_EQ(Column(d.cacertsTreeWidget, 0), QStringList({"Trial Root", "Site Authority"}));
  ASSERT_EQ(Column(d.trustcertsTreeWidget, 0), QStringList({"Site Authority"}));
  EXPECT_EQ(Column(d.trustcertsTreeWidget, 1), QStringList({"Trial Root"}));
  EXPECT_FALSE(d.m_pTrustDetail->isEnabled()) << "no row chosen yet";
  SelectRow(d.trustcertsTreeWidget, 0);
  ASSERT_TRUE(d.m_pTrustDetail->isEnabled());
  // Checked while a row is selected, when Detail is enabled: these three stay off even then.
  for (QPushButton* never : {d.m_pTrustImport, d.m_pTrustExport, d.m_pTrustRemove})
    EXPECT_FALSE(never->isEnabled()) << never->text().toStdString();
  ExpectDetailShows(d, d.m_pTrustDetail, "Site Authority", "Site Org");
  // With the selection gone, Detail is off again.
  d.trustcertsTreeWidget->clearSelection();
  EXPECT_FALSE(d.m_pTrustDetail->isEnabled());
}
