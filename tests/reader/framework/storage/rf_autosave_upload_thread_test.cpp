// The auto-save upload thread against the stand-in server: each pending
// copy of the user goes, decrypted, to its save URL; the window's side
// applies what the thread reports.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

#include "../network/zaz_stand_in.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_scramble.h"
#include "framework/reader/rf_app.h"
#include "framework/storage/rf_autosave.h"
#include "framework/storage/rf_autosave_upload_thread.h"
#include "test_support.h"

namespace {

QJsonObject Answer(std::initializer_list<QPair<QString, QJsonValue>> fields) {
  QJsonObject object;
  for (const auto& field : fields) object.insert(field.first, field.second);
  return object;
}

// Lower-case hex, the form that the upload's "new_md5" parameter is compared with.
QString Md5(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// What the thread reported, in order.
struct Report {
  QList<int> progress;
  // Stays -1 when no progress arrives, so a silent thread cannot be taken for one with nothing to
  // upload.
  int maximum = -1;
  QStringList cleared;
  QList<QPair<qint64, int>> statuses;
  // A count and not a flag, so that finishing twice is noticed.
  int finished = 0;
};

class AutoSaveUploadThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    QDir(RF_GetAutoSavePath()).removeRecursively();
    // Set before AddCopy encrypts anything, and kept in the test's own folder.
    RF_SetSecretKeyPath(m_Folder + QStringLiteral("/secret.key"));
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    settings.setValue(QStringLiteral("backup_path"), m_Folder + QStringLiteral("/backups"));
    settings.setValue(QStringLiteral("backup_days"), 3);
  }
  // The settings persist after the fixture, so the keys set for the test are removed, and the
  // application object is destroyed until none is left.
  void TearDown() override {
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    settings.remove(QStringLiteral("backup_path"));
    settings.remove(QStringLiteral("backup_days"));
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // A saved copy on disk and its record; encrypted copies as the document
  // writes them.
  qint64 AddCopy(const QString& fileId, const QString& user, const QString& savePath,
                 const QByteArray& pdf, bool encrypted) {
    // All copies share one file name. They do not collide, because each file id has its own
    // folder.
    QString name = QStringLiteral("20260101120000000.") + (encrypted ? "pdf.enc" : "pdf");
    QString folder = RF_GetAutoSaveFolder(fileId);
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    // The same -1 that a refused record gives, so one ASSERT_GT in the test covers both failures.
    if (!file.open(QIODevice::WriteOnly)) return -1;
    file.write(encrypted ? RF_BackupEncrypt(pdf) : pdf);
    // Closing writes out the buffered bytes before the record exists, so whoever follows the
    // record finds a complete file.
    file.close();
    m_Plain[fileId] = pdf;
    // The URLs come from the server, which both tests start before they add copies. The token in
    // the file URL is an old one and must not turn up in an upload.
    return RF_AddAutoSaveRecord({{"file_id", fileId},
                                 {"file_name", name},
                                 {"project_id", "p1"},
                                 {"user_id", user},
                                 {"title", fileId + " form.pdf"},
                                 {"file_url", m_Server.Url("/doc?token=old")},
                                 {"save_url", m_Server.Url(savePath)},
                                 {"file_md5", "server-md5-" + fileId}});
  }
  // The signals come from the upload thread, but the receiver belongs to the test's thread, so Qt
  // queues them and the lambdas run only while events are pumped. They hold a reference to the
  // report, which therefore has to outlive the run.
  void Connect(RF_AutoSaveRecordUploadThread& thread, Report& report) {
    QObject::connect(&thread, &RF_AutoSaveRecordUploadThread::syncUploadProgress, &m_Receiver,
                     [&report](QString, int minimum, int maximum, int value) {
                       EXPECT_EQ(0, minimum);
                       report.maximum = maximum;
                       report.progress << value;
                     });
    // The window's slots: the store changes on its thread.
    QObject::connect(&thread, &RF_AutoSaveRecordUploadThread::clearAutoSaveRecordsByFiledID,
                     &m_Receiver, [&report](QString fileId) {
                       report.cleared << fileId;
                       EXPECT_TRUE(RF_ClearAutoSaveRecordsByFiledID(fileId));
                     });
    QObject::connect(&thread, &RF_AutoSaveRecordUploadThread::updateAutoSaveRecordStatus,
                     &m_Receiver, [&report](QMap<QString, QVariant> record, int status) {
                       // The record handed back must still carry its "id", as the status update
                       // finds the row by it.
                       report.statuses << qMakePair(record.value("id").toLongLong(), status);
                       EXPECT_TRUE(RF_UpdateAutoSaveRecordStatus(record, status));
                     });
    QObject::connect(&thread, &RF_AutoSaveRecordUploadThread::syncUploadFinished, &m_Receiver,
                     [&report] { ++report.finished; });
  }
  // Waits for two things, since the thread can end while its last signals are still queued: the
  // thread has stopped and the finish report has arrived. After 20 s it gives up, so a hanging
  // thread fails the checks and does not block the test run.
  void RunToEnd(RF_AutoSaveRecordUploadThread& thread, Report& report) {
    QElapsedTimer timer;
    timer.start();
    while ((thread.isRunning() || report.finished == 0) && timer.elapsed() < 20000)
      nettest::Pump(10);
    // Gives late reports, such as a second finish, time to arrive and be counted.
    nettest::Pump(50);
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  nettest::StandIn m_Server;
  QMap<QString, QByteArray> m_Plain;
  // Lives on the test's thread, so reports arrive there as the window's do.
  QObject m_Receiver;
};

TEST_F(AutoSaveUploadThreadTest, UploadsEachPendingCopyOfItsUser) {
  QJsonObject ok = Answer({{"json", QJsonObject{{"status", "success"}}}});
  QJsonObject routes{
      {"/save1", ok},
      {"/save2", Answer({{"json", QJsonObject{{"status", "error"},
                                              {"code", 2019},
                                              {"message", "The file has changed"}}}})},
      {"/save3", ok},
      {"/save4", ok}};
  // "/save4" would answer with success as well, so an upload of the other user's copy would show
  // up as an extra request and not as a server error.
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  // The save URL brings a stale token and a parameter of its own. The token has to be replaced and
  // "a=1" has to be kept.
  ASSERT_GT(AddCopy("f1", "u1", "/save1?token=stale&a=1", "%PDF-1 first", true), 0);
  qint64 second = AddCopy("f2", "u1", "/save2", "%PDF-1 second", false);
  ASSERT_GT(second, 0);
  ASSERT_GT(AddCopy("f3", "u1", "/save3", "%PDF-1 third", true), 0);
  ASSERT_GT(AddCopy("f4", "u2", "/save4", "%PDF-1 another user's", true), 0);

  RF_AutoSaveRecordUploadThread thread;
  Report report;
  Connect(thread, report);
  // The space and the plus sign reach the server unchanged only if the token is encoded for a
  // query, where a bare "+" can be read as a space.
  thread.SetToken(QStringLiteral("tok en+1"));
  thread.SetUserID(QStringLiteral("u1"));
  thread.SetProjectID(QStringLiteral("p1"));
  QList<QMap<QString, QVariant>> list = RF_GetAutoSaveList("127.0.0.1", "p1", false);
  // The list is chosen by host and project and so includes the copy of "u2". Leaving that one out
  // is up to the thread, which knows the user id.
  ASSERT_EQ(4, list.size());
  thread.SetRecordList(list);
  thread.start();
  RunToEnd(thread, report);

  // A 0 at the start and then one step for each record of the user. The failed "f2" counts as a
  // step too, and the maximum is 3 because the copy of "u2" is not counted.
  EXPECT_EQ(QList<int>({0, 1, 2, 3}), report.progress);
  EXPECT_EQ(3, report.maximum);
  EXPECT_EQ(QStringList({"f1", "f3"}), report.cleared);
  ASSERT_EQ(1, report.statuses.size());
  EXPECT_EQ(second, report.statuses[0].first);
  EXPECT_EQ(RF_AUTOSAVE_FAILED, report.statuses[0].second);
  EXPECT_EQ(1, report.finished);
  // The failed list holds titles and not file ids.
  EXPECT_EQ(QStringList({"f2 form.pdf"}), thread.GetFailedList());

  QList<QJsonObject> requests = m_Server.Requests();
  ASSERT_EQ(3, requests.size());  // never the other user's copy
  QStringList paths;
  for (const QJsonObject& request : requests) paths << request["path"].toString();
  EXPECT_EQ(QStringList({"/save1", "/save2", "/save3"}), paths);
  // Decrypted bytes, their MD5, the server MD5 and the current token only.
  QJsonObject first = requests[0];
  // The order matters in this comparison. "/save1?token=stale&a=1" keeps "a", loses the stale
  // token and gets the MD5 of the decrypted bytes, the record's own MD5 and the current token
  // added at the end.
  EXPECT_EQ(QJsonArray({QJsonArray{"a", "1"}, QJsonArray{"new_md5", Md5(m_Plain["f1"])},
                        QJsonArray{"md5", "server-md5-f1"}, QJsonArray{"token", "tok en+1"}}),
            first["query_pairs"].toArray());
  QJsonObject part = first["parts"].toArray()[0].toObject();
  EXPECT_EQ(QStringLiteral("tabrix_file"), part["name"].toString());
  EXPECT_EQ(QStringLiteral("f1 form.pdf"), part["filename"].toString());
  EXPECT_EQ(m_Plain["f1"], QByteArray::fromBase64(part["b64"].toString().toLatin1()));
  // "f2" was stored unencrypted and has to arrive just as it was.
  EXPECT_EQ(m_Plain["f2"],
            QByteArray::fromBase64(
                requests[1]["parts"].toArray()[0].toObject()["b64"].toString().toLatin1()));

  // The window applied the reports: uploaded copies left the store.
  EXPECT_TRUE(RF_FindLastAutoSaveRecord("f1").isEmpty());
  EXPECT_TRUE(RF_FindLastAutoSaveRecord("f3").isEmpty());
  EXPECT_FALSE(QFileInfo::exists(RF_GetAutoSaveFolder("f1")));
  EXPECT_EQ(RF_AUTOSAVE_FAILED, RF_FindLastAutoSaveRecord("f2").value("status").toInt());
  EXPECT_EQ(RF_AUTOSAVE_PENDING, RF_FindLastAutoSaveRecord("f4").value("status").toInt());
  // Only "f4" is left: "f1" and "f3" were cleared, and "f2" is now failed, which false leaves out.
  EXPECT_TRUE(RF_GetAutoSaveList("127.0.0.1", "p1", false).size() == 1);
}

// An interruption ends the run between records; the copy under way stays
// pending.
TEST_F(AutoSaveUploadThreadTest, InterruptionStopsBetweenRecords) {
  QJsonObject ok = Answer({{"json", QJsonObject{{"status", "success"}}}});
  QJsonObject slow = Answer({{"delay", 2}, {"json", QJsonObject{{"status", "success"}}}});
  ASSERT_TRUE(m_Server.Start(
      QJsonObject{{"routes", QJsonObject{{"/save1", ok}, {"/save2", slow}, {"/save3", ok}}}}));
  ASSERT_GT(AddCopy("f1", "u1", "/save1", "%PDF-1 first", true), 0);
  ASSERT_GT(AddCopy("f2", "u1", "/save2", "%PDF-1 second", true), 0);
  ASSERT_GT(AddCopy("f3", "u1", "/save3", "%PDF-1 third", true), 0);
  RF_AutoSaveRecordUploadThread thread;
  Report report;
  Connect(thread, report);
  QElapsedTimer sinceInterrupt;
  // The slow answer comes 2 s after the request: a reference sleep of that
  // long, started with the interruption, says how soon that would be here.
  std::unique_ptr<vxtest::reference_sleep> slowAnswer;
  QObject::connect(&thread, &RF_AutoSaveRecordUploadThread::syncUploadProgress, &m_Receiver,
                   [&](QString, int, int, int value) {
                     // Progress 1 comes when the first record is done, so the slow second upload
                     // is next or already under way when the interruption is requested.
                     if (value != 1) return;
                     thread.requestInterruption();
                     sinceInterrupt.start();
                     slowAnswer.reset(new vxtest::reference_sleep(2000));
                   });
  thread.SetToken(QStringLiteral("t"));
  thread.SetUserID(QStringLiteral("u1"));
  thread.SetRecordList(RF_GetAutoSaveList("127.0.0.1", "p1", false));
  thread.start();
  RunToEnd(thread, report);
  EXPECT_FALSE(thread.isRunning());
  // It stops without waiting for the slow answer.
  const qint64 stopped = sinceInterrupt.elapsed();
  // The pointer is set only when progress 1 arrives, so it is checked before the next line uses
  // it.
  ASSERT_TRUE(slowAnswer);
  // The measured time also contains the last 50 ms of pumping in RunToEnd.
  EXPECT_TRUE(slowAnswer->Allows(stopped, 0.75)) << stopped << " ms";
  EXPECT_EQ(QStringList({"f1"}), report.cleared);
  // Being interrupted is not a failed upload. No status is reported, so "f2" stays pending and a
  // later run can list it again.
  EXPECT_TRUE(report.statuses.isEmpty());
  // The finish is reported after an interruption too, and RunToEnd depends on that to return
  // before its time limit.
  EXPECT_EQ(1, report.finished);
  EXPECT_EQ(QList<int>({0, 1}), report.progress);
  // The request for "/save2" may or may not have reached the server before the stop, so only
  // "/save3" is ruled out.
  for (const QJsonObject& request : m_Server.Requests())
    EXPECT_NE(QStringLiteral("/save3"), request["path"].toString());
  EXPECT_EQ(RF_AUTOSAVE_PENDING, RF_FindLastAutoSaveRecord("f2").value("status").toInt());
  EXPECT_EQ(RF_AUTOSAVE_PENDING, RF_FindLastAutoSaveRecord("f3").value("status").toInt());
}

}  // namespace
