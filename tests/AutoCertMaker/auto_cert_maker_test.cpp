// The batch maker and its page object: a batch of users against the
// stand-in server and its test authority, the password file, the table
// changed while the worker runs, and the page's events.
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "AutoCertMaker.h"
#include "AutoCertMakerActiveX.h"
#include "CertMakerWorkerThread.h"
#include "certmaker_fixture.h"

namespace certtest {
namespace {

// Global because the opener is installed as a plain function, which can't carry a fixture pointer.
// Tests compare the whole list, so a second open of the same file would also fail them.
QStringList g_Opened;
// Answers true, as an opener that succeeded would, without starting a viewer on the test machine.
bool RecordOpen(const QString& path) {
  g_Opened << path;
  return true;
}

// The strength of 1024 differs on purpose from the 2048 bits the batch test expects, so a request
// that followed the list would be noticed.
QJsonObject UserJson(const QString& cid, const QString& name) {
  return QJsonObject{{"CID", cid},
                     {"is_official", 0},
                     {"CommonName", name},
                     {"EmailAddress", cid + "@example.com"},
                     {"OrgName", "Org"},
                     {"OrgUnitName", "Unit"},
                     {"CountryName", "CN"},
                     {"ProvinceName", "Beijing"},
                     {"LocalityName", "Haidian"},
                     {"encryptStrength", 1024}};
}

// Builds users u0, u1 and so on with names "User 0", "User 1". The index in the name lets a test
// tell which user a row, event or file belongs to.
QJsonObject UserList(int count) {
  QJsonArray users;
  for (int i = 0; i < count; ++i)
    users.append(UserJson(QString("u%1").arg(i), QString("User %1").arg(i)));
  return QJsonObject{{"json", QJsonObject{{"status", "success"}, {"users", users}}}};
}

// Swaps the file opener for a recorder around each test and supplies helpers that drive the page
// through its child widgets, found by object name; renaming a widget breaks these lookups.
class BatchTest : public CertMakerTest {
 protected:
  // The base set-up runs first because m_Folder is read below. The password folder is only named
  // here, not created, which lets one test put a plain file in its place.
  void SetUp() override {
    CertMakerTest::SetUp();
    g_Opened.clear();
    AutoCertMaker::SetFileOpener(&RecordOpen);
    m_PassFolder = m_Folder + "/pass";
  }
  // The opener is set through the class, not on an object, so it would outlive this fixture if it
  // were not reset.
  void TearDown() override {
    AutoCertMaker::SetFileOpener(nullptr);
    CertMakerTest::TearDown();
  }
  // The page object over the server, with Wuhao as the size.
  void Open(AutoCertMakerActiveX& page, const nettest::StandIn& server) {
    page.Maker()->SetPasswordFolder(m_PassFolder);
    page.put_CertApplyAPI(server.Url("/apply"));
    page.put_CertUploadAPI(server.Url("/up"));
    // The list is loaded inside this call: tests read the row count straight afterwards without
    // waiting. The server must therefore already be running.
    page.put_UserAPI(server.Url("/users"));
    QComboBox* sizes = page.Maker()->findChild<QComboBox*>("sealMaskFontSizeComboBox");
    sizes->setCurrentIndex(sizes->findText("Wuhao"));
  }
  static QTableWidget* Table(AutoCertMakerActiveX& page) {
    return page.Maker()->findChild<QTableWidget*>("tableWidget");
  }
  // The click returns while the batch is still going on, so callers create their signal spies
  // first and then wait for the finish signal.
  static void Batch(AutoCertMakerActiveX& page) {
    page.Maker()->findChild<QPushButton*>("batchMakeCertPushButton")->click();
  }
  // Keeps only the "ca" member of the fixture's issuing answer, dropping whatever else that answer
  // holds.
  QJsonObject Issue() const { return QJsonObject{{"ca", IssueAnswer().value("ca")}}; }
  QString m_PassFolder;
};

TEST_F(BatchTest, ThreeUsersSecondRefused) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  ASSERT_TRUE(MakeCA());
  nettest::StandIn server;
  // The answers are used in order, one per application: u0 is issued, u1 is refused with code 1,
  // u2 is issued. A refusal in the middle shows that the batch carries on after a failure.
  QJsonArray applies{Issue(), QJsonObject{{"json", QJsonObject{{"code", 1}, {"message", "no"}}}},
                     Issue()};
  ASSERT_TRUE(
      server.Start(Routes({{"/users", UserList(3)},
                           {"/apply", applies},
                           {"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  AutoCertMakerActiveX page;
  QStringList events;
  QObject::connect(&page, &AutoCertMakerActiveX::makeSingleCertSuccess,
                   [&](int i, QString info) { events << QString("ok %1 ").arg(i) + info; });
  QObject::connect(&page, &AutoCertMakerActiveX::makeSingleCertFailed,
                   [&](int i, QString info) { events << QString("failed %1 ").arg(i) + info; });
  QSignalSpy finished(&page, &AutoCertMakerActiveX::batchMakeCertFinished);
  Open(page, server);
  ASSERT_EQ(3, Table(page)->rowCount());
  EXPECT_EQ("u0(User 0)", Table(page)->item(0, 0)->text());
  // The state is caught at the worker because the font size can't be seen in the page's own
  // output: the final list is checked below to leave it out.
  QVector<QVariantMap> seen;
  QObject::connect(page.Maker()->Worker(), &CertMakerWorkerThread::makeSingleCertFinished,
                   [&](int, QVariantMap state) { seen << state; });
  Batch(page);
  EXPECT_TRUE(page.Maker()->IsBatchRunning());
  ASSERT_TRUE(finished.wait(120000));
  EXPECT_FALSE(page.Maker()->IsBatchRunning());

  ASSERT_EQ(3, events.size());
  EXPECT_TRUE(events[0].startsWith("ok 0 {\"CID\":\"u0\""));
  EXPECT_TRUE(events[1].startsWith("failed 1 {\"CID\":\"u1\""));
  EXPECT_TRUE(events[2].startsWith("ok 2 {\"CID\":\"u2\""));
  EXPECT_TRUE(
      events[1].contains("\"error_code\":-4,\"error_message\":\"Apply certificate failed\""));
  // The password is blank even for users who succeeded; the real one appears in the password file.
  // It closes the object because the keys are sorted.
  for (const QString& event : events) EXPECT_TRUE(event.contains("\"password\":\"\"}\n"));
  EXPECT_EQ("Completed", Table(page)->item(0, 2)->text());
  EXPECT_EQ("Failed: Apply certificate failed", Table(page)->item(1, 2)->text());
  EXPECT_EQ("Completed", Table(page)->item(2, 2)->text());
  QProgressBar* progress = page.Maker()->findChild<QProgressBar*>("progressBar");
  // A refused user counts as progress too: two successes and one failure still give 3 of 3.
  EXPECT_EQ(3, progress->value());
  EXPECT_EQ(3, progress->maximum());

  QString list = finished[0][0].toString();
  EXPECT_TRUE(list.endsWith("]\n"));
  EXPECT_FALSE(list.contains("fontSize"));
  EXPECT_FALSE(list.contains("encryptStrength"));
  // QJsonObject writes its keys sorted by character code, so capitals come first: "CID" precedes
  // "CommonName" and "error_code" follows "ProvinceName". Adding a field to the output changes
  // this text.
  EXPECT_TRUE(
      list.startsWith("[{\"CID\":\"u0\",\"CommonName\":\"User 0\",\"CountryName\":\"CN\","
                      "\"EmailAddress\":\"u0@example.com\",\"LocalityName\":\"Haidian\","
                      "\"OrgName\":\"Org\",\"OrgUnitName\":\"Unit\",\"ProvinceName\":"
                      "\"Beijing\",\"error_code\":0,\"error_message\":\"Completed\","
                      "\"is_official\":0,\"password\":\"\"}"));
  QJsonArray results = QJsonDocument::fromJson(list.toUtf8()).array();
  ASSERT_EQ(3, results.size());
  EXPECT_EQ(0, results[0].toObject().value("error_code").toInt());
  EXPECT_EQ(-4, results[1].toObject().value("error_code").toInt());
  EXPECT_EQ(0, results[2].toObject().value("error_code").toInt());
  // "Wuhao" passes 10; listed users are made with 2048-bit SHA-256.
  ASSERT_EQ(3, seen.size());
  for (const QVariantMap& state : seen) EXPECT_EQ(10, state.value("fontSize").toInt());

  // The password file: private folder and file, one line per user in table
  // order, and each line's password opens that user's uploaded file.
  QString path = page.Maker()->LastPasswordFile();
  ASSERT_FALSE(path.isEmpty());
  // Comparing the whole list proves that the file was opened exactly once.
  EXPECT_EQ(QStringList{path}, g_Opened);
  struct stat info;
  ASSERT_EQ(0, stat(QFile::encodeName(m_PassFolder).constData(), &info));
  // The mask drops the file type bits that st_mode also carries, leaving the permissions: owner
  // only, 0700 for the folder and 0600 for the file.
  EXPECT_EQ(0700u, info.st_mode & 0777);
  ASSERT_EQ(0, stat(QFile::encodeName(path).constData(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  // Three lines that each end in a newline split into four parts, the last one empty; a missing
  // final newline would give three.
  ASSERT_EQ(4, lines.size());
  EXPECT_EQ("", lines[3]);
  QStringList passwords;
  // The refused user has a line as well, so the line number equals the table row. The key checks
  // below rely on this when they pair passwords[2] with u2.pfx.
  for (int i = 0; i < 3; ++i) {
    QStringList fields = lines[i].split('\t');
    ASSERT_EQ(2, fields.size());
    EXPECT_EQ(QString("User %1").arg(i), fields[0]);
    EXPECT_EQ(12, fields[1].size());
    passwords << fields[1];
  }
  EXPECT_NE(passwords[0], passwords[1]);
  EXPECT_NE(passwords[1], passwords[2]);
  // Every request of the batch: SHA-256 over 2048 bits, though the list
  // said 1024.
  int enrolments = 0;
  for (const QJsonObject& request : server.Requests()) {
    QString csr = PairValue(request, "form_pairs", "CertRequest");
    // The server also records the list request and the uploads, which carry no certificate request
    // and are passed over.
    if (csr.isEmpty()) continue;
    ++enrolments;
    QByteArray text = Tool("openssl", {"req", "-noout", "-text"}, csr.toLatin1());
    EXPECT_TRUE(text.contains("Signature Algorithm: sha256WithRSAEncryption"));
    EXPECT_TRUE(text.contains("Public-Key: (2048 bit)"));
  }
  // Three, not two: the refused user's request was sent before the answer came. The count also
  // stops the loop above from passing without having checked anything.
  EXPECT_EQ(3, enrolments);
  QMap<QString, QByteArray> pfxByName;
  for (const QJsonObject& request : server.Requests()) {
    for (const QJsonValue& part : request.value("parts").toArray()) {
      QJsonObject p = part.toObject();
      if (p.value("filename").toString().endsWith(".pfx"))
        pfxByName[p.value("filename").toString()] =
            QByteArray::fromBase64(p.value("b64").toString().toLatin1());
    }
  }
  // QMap returns its keys sorted, so the upload order doesn't matter. u1.pfx is absent because a
  // refused application leaves nothing to upload.
  EXPECT_EQ(QStringList({"u0.pfx", "u2.pfx"}), pfxByName.keys());
  QTemporaryDir dir;
  for (int i : {0, 2}) {
    QString pfxPath = dir.path() + QString("/u%1.pfx").arg(i);
    QFile out(pfxPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pfxByName.value(QString("u%1.pfx").arg(i)));
    // Closing flushes the data to disk before a separate openssl process reads the file.
    out.close();
    // With -noout a success prints nothing, so the test is for a null result and not an empty one.
    // The password goes in through standard input, ended by a newline.
    EXPECT_FALSE(Tool("openssl", {"pkcs12", "-in", pfxPath, "-noout", "-passin", "stdin"},
                      passwords[i].toUtf8() + "\n")
                     .isNull())
        << i;
    // Without the keys, the output holds the certificates, which the x509 command can then read to
    // show the size of the issued key.
    QByteArray text = Tool("openssl", {"pkcs12", "-in", pfxPath, "-nokeys", "-passin", "stdin"},
                           passwords[i].toUtf8() + "\n");
    EXPECT_TRUE(
        Tool("openssl", {"x509", "-noout", "-text"}, text).contains("Public-Key: (2048 bit)"));
  }
  // No key in clear was left anywhere the application writes.
  for (const QString& root : {m_Folder, QString::fromLocal8Bit(qgetenv("HOME"))}) {
    // Hidden files need their own flag, or anything below a dot-named path such as a settings file
    // could be missed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (it.filePath().startsWith(m_CADir)) continue;  // the test authority's own key
      if (f.open(QIODevice::ReadOnly)) {
        // The match is on part of the PEM header, so it catches "RSA PRIVATE KEY" and "ENCRYPTED
        // PRIVATE KEY" as well.
        EXPECT_FALSE(f.readAll().contains("PRIVATE KEY")) << it.filePath().toStdString();
      }
    }
  }
}

// With no users in the answer the batch still runs to its end: it reports an empty array, and
// creates and opens a password file of zero bytes.
TEST_F(BatchTest, EmptyTableGivesAnEmptyArray) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      Routes({{"/users", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  AutoCertMakerActiveX page;
  QSignalSpy finished(&page, &AutoCertMakerActiveX::batchMakeCertFinished);
  Open(page, server);
  Batch(page);
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ("[]\n", finished[0][0].toString());
  QString path = page.Maker()->LastPasswordFile();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(0, QFileInfo(path).size());
  EXPECT_EQ(QStringList{path}, g_Opened);
}

TEST_F(BatchTest, UnwrittenPasswordFileIsReportedNotOpened) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      Routes({{"/users", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  AutoCertMakerActiveX page;
  QSignalSpy finished(&page, &AutoCertMakerActiveX::batchMakeCertFinished);
  Open(page, server);
  // A file where the folder should be.
  QFile blocker(m_PassFolder);
  // A plain file with the folder's name makes it impossible to create the folder or anything
  // inside it. The batch must still send its finish signal.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Batch(page);
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_TRUE(page.Maker()->LastPasswordFile().isEmpty());
  EXPECT_TRUE(g_Opened.isEmpty());
  EXPECT_FALSE(page.Maker()->findChild<QLabel*>("reportLabel")->text().isEmpty());
}

TEST_F(BatchTest, UserListsAndRemoveOrder) {
  struct Case {
    const char* name;
    QJsonObject answer;
    int rows;
  } cases[] = {
      {"users absent", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}, 0},
      {"users object",
       QJsonObject{{"json", QJsonObject{{"status", "success"}, {"users", UserJson("a", "A")}}}}, 0},
      {"non-objects skipped",
       QJsonObject{
           {"json", QJsonObject{{"status", "success"},
                                {"users", QJsonArray{1, "x", UserJson("a", "A"), QJsonArray{}}}}}},
       1},
      {"six users", UserList(6), 6},
  };
  // Each case gets its own server and page, so no rows carry over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::StandIn server;
    ASSERT_TRUE(server.Start(Routes({{"/users", c.answer}})));
    AutoCertMakerActiveX page;
    page.put_UserAPI(server.Url("/users"));
    EXPECT_EQ(server.Url("/users"), page.property("userAPI").toString());
    EXPECT_EQ(c.rows, Table(page)->rowCount());
    if (c.rows != 6) continue;
    QTableWidget* table = Table(page);
    QList<int> removed;
    // This signal comes before each removal, so the recorded numbers are the rows as they stood at
    // that moment.
    QObject::connect(table->model(), &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&](const QModelIndex&, int first, int) { removed << first; });
    // Select without Clear adds to the selection, so both rows stay selected.
    for (int row : {2, 5})
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.Maker()->findChild<QPushButton*>("deleteUserPushButton")->click();
    // Removal must go from the bottom up. Taking row 2 first would move the old row 5 to 4, and
    // the second removal would hit the wrong user.
    EXPECT_EQ(QList<int>({5, 2}), removed);
    EXPECT_EQ(4, table->rowCount());
    // Rows u0, u1, u3 and u4 remain, so u3 has moved up into row 2.
    EXPECT_EQ("u3(User 3)", table->item(2, 0)->text());
  }
}

// Rows removed and the list reloaded while the worker runs: the worker
// works on its copies, statuses go to rows still there, events keep the
// indices of the batch's start.
TEST_F(BatchTest, RemoveAndReloadDuringABatch) {
  nettest::StandIn server;
  // The delay on each refusal keeps the batch running long enough for the table to be changed
  // under it.
  QJsonObject slowRefusal{{"delay", 0.3}, {"json", QJsonObject{{"code", 1}}}};
  ASSERT_TRUE(server.Start(Routes({{"/users", UserList(4)}, {"/apply", slowRefusal}})));
  AutoCertMakerActiveX page;
  QList<int> indices;
  QObject::connect(&page, &AutoCertMakerActiveX::makeSingleCertFailed,
                   [&](int i, QString) { indices << i; });
  QSignalSpy finished(&page, &AutoCertMakerActiveX::batchMakeCertFinished);
  Open(page, server);
  Batch(page);
  QTableWidget* table = Table(page);
  table->selectRow(3);
  page.Maker()->findChild<QPushButton*>("deleteUserPushButton")->click();
  EXPECT_EQ(3, table->rowCount());
  // Waits for the first result so that the reload below falls in the middle of the batch, with
  // later users still to come.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return indices.size() >= 1; }, 20000));
  page.put_UserAPI(server.Url("/users"));
  ASSERT_TRUE(finished.wait(60000));
  // Index 3 is still reported although its row was deleted just after the start, and the final
  // array below still has four entries.
  EXPECT_EQ(QList<int>({0, 1, 2, 3}), indices);
  EXPECT_EQ(4, QJsonDocument::fromJson(finished[0][0].toString().toUtf8()).array().size());
  // The reloaded rows are new: no status of the old batch reaches them.
  ASSERT_EQ(4, table->rowCount());
  for (int row = 0; row < 4; ++row) EXPECT_EQ("Unprocessed", table->item(row, 2)->text());
}

TEST_F(BatchTest, DestroyingDuringABatchEndsAfterTheUserInHand) {
  nettest::StandIn server;
  ASSERT_TRUE(
      server.Start(Routes({{"/users", UserList(5)}, {"/apply", QJsonObject{{"hang", 20}}}})));
  m_pApp->m_nNetworkTimeout = 800;
  QElapsedTimer timer;
  {
    AutoCertMakerActiveX page;
    Open(page, server);
    Batch(page);
    // Gives the worker time to get into its first exchange, so that the page is destroyed during a
    // request and not before one.
    QTest::qWait(200);
    // Started just before the scope closes, so the time measured is that of the page's destructor,
    // which has to wait for the worker.
    timer.start();
  }
  // Five users against a silent authority would take 5 × 20 s; the limit
  // of each exchange is 800 ms and only the user in hand is finished.
  EXPECT_LT(timer.elapsed(), 10000);
  // One request is the user list, which leaves room for two more; working through all five users
  // would need at least six.
  EXPECT_LE(server.Requests().size(), 3);
}

TEST_F(BatchTest, PageGeometryAndEvents) {
  struct Placed {
    QString name;
    int x, y, w, h;
  };
  // Static because the callback below captures nothing and can reach only static storage. It
  // therefore has to be emptied before use.
  static QList<Placed> placed;
  placed.clear();
  m_pApp->SetPluginGeometryFuncCallback(
      [](void*, const char* name, int x, int y, int w, int h) {
        placed << Placed{QString::fromLatin1(name), x, y, w, h};
      },
      nullptr);
  m_pApp->m_fZoomFactor = 1.25f;
  AutoCertMakerActiveX page;
  // Each value is multiplied by 1.25 and rounded: 10 gives 12.5 and then 13, 20 gives 25, 301
  // gives 376.25 and then 376, 199 gives 248.75 and then 249.
  page.SetGeometry(10, 20, 301, 199);
  // Shows that halves round away from zero on the negative side too: -10 gives -12.5 and then -13,
  // where adding 0.5 and truncating would give -12.
  page.SetGeometry(-10, 0, 1, 1);
  ASSERT_EQ(2, placed.size());
  EXPECT_EQ("autoCertMaker", placed[0].name);
  EXPECT_EQ(13, placed[0].x);
  EXPECT_EQ(25, placed[0].y);
  EXPECT_EQ(376, placed[0].w);
  EXPECT_EQ(249, placed[0].h);
  EXPECT_EQ(-13, placed[1].x);
  m_pApp->SetPluginGeometryFuncCallback(nullptr, nullptr);
  // Exit hidden, Batch Make 100 pixels right of its own place.
  EXPECT_TRUE(page.Maker()->findChild<QPushButton*>("exitPushButton")->isHidden());
  EXPECT_EQ(900, page.Maker()->findChild<QPushButton*>("batchMakeCertPushButton")->x());
  // Names other than the three make no signal.
  QSignalSpy ok(&page, &AutoCertMakerActiveX::makeSingleCertSuccess);
  QSignalSpy done(&page, &AutoCertMakerActiveX::batchMakeCertFinished);
  // Arguments arrive as strings and the index is converted, so "7" reaches the signal as the
  // number 7. The next call differs only in its capital M, which shows that names are
  // case-sensitive.
  AutoCertMakerActiveX::AutoCertMaker_fireEvent(&page, "makeSingleCertSuccess", {"7", "{}"});
  AutoCertMakerActiveX::AutoCertMaker_fireEvent(&page, "MakeSingleCertSuccess", {"8", "{}"});
  // A null page must be ignored without a crash, even with a valid event name.
  AutoCertMakerActiveX::AutoCertMaker_fireEvent(nullptr, "batchMakeCertFinished", {"[]"});
  ASSERT_EQ(1, ok.size());
  EXPECT_EQ(7, ok[0][0].toInt());
  EXPECT_EQ(0, done.size());
  EXPECT_FALSE(page.GetThumbnail().isEmpty());
  // The thumbnail is Base64 text; decoded, it must begin with the PNG signature. The hex escape
  // ends at the P, which is not a hex digit.
  EXPECT_TRUE(QByteArray::fromBase64(page.GetThumbnail().toLatin1()).startsWith("\x89PNG"));
}

}  // namespace
}  // namespace certtest
