/*
 * Posts pending auto-saved copies to their save URLs from a worker thread, one after another, and
 * reports each outcome through signals. The setters hand over the token, user, project and records
 * under m_Lock; run copies them once at its start, so a later change counts for the next run. For
 * each chosen record run re-reads the store through its own connection, loads the copy's bytes,
 * builds the URL and posts. The outcome decides whether the record is cleared, marked failed or
 * left pending. Titles that failed gather in m_FailedList, which other threads read through
 * GetFailedList.
 */
#include "framework/storage/rf_autosave_upload_thread.h"

#include <string.h>

#include <memory>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_network_support.h"
#include "framework/storage/rf_autosave.h"

namespace {

// The thread's own connection to the store, closed when it goes.
class ThreadConnection {
 public:
  // A failed open is not reported here: the connection stays registered but closed, CurrentRecord
  // then returns an empty map, and run passes over the record.
  explicit ThreadConnection(const QString& name) : m_Name(name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_Name);
    db.setDatabaseName(RF_GetAutoSavePath() + QStringLiteral("/auto_save.sqlite"));
    // Waits up to 5000 ms for a lock held by another connection instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (db.open()) RF_InitAutoSaveDatabase(db);
  }
  ~ThreadConnection() {
    {
      // The inner block destroys this handle before removeDatabase runs; Qt requires that no
      // handle to a connection is still alive when it is removed.
      QSqlDatabase db = QSqlDatabase::database(m_Name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(m_Name);
  }
  QSqlDatabase Get() const { return QSqlDatabase::database(m_Name, false); }

 private:
  QString m_Name;
};

// The record as the store holds it now; empty when it is gone.
QMap<QString, QVariant> CurrentRecord(const QSqlDatabase& db, const QVariant& id) {
  // A closed connection, a failed query and a missing row all give the same empty map, so the
  // caller needs a single test.
  QMap<QString, QVariant> record;
  if (!db.isOpen()) return record;
  QSqlQuery query(db);
  query.prepare(QStringLiteral("SELECT * FROM auto_save_record WHERE id = ?"));
  query.addBindValue(id);
  if (!query.exec() || !query.next()) return record;
  QSqlRecord row = query.record();
  for (int i = 0; i < row.count(); ++i) record.insert(row.fieldName(i), row.value(i));
  return record;
}

// The save URL with the upload's query items; the token replaces a stale
// one, and goes only to the host the copy came from.
QUrl UploadUrl(const QMap<QString, QVariant>& record, const QString& newMd5, const QString& token) {
  QUrl url(record.value(QStringLiteral("save_url")).toString());
  QStringList items;
  // Works on the encoded query, so escapes already in the saved URL are kept as they stand. A
  // query of "doc=5&token=old" becomes "doc=5&new_md5=...", followed by md5 and token when those
  // apply.
  for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
    if (item.isEmpty() || item.section(QLatin1Char('='), 0, 0) == QLatin1String("token")) continue;
    items << item;
  }
  items << QStringLiteral("new_md5=") + newMd5;
  QString serverMd5 = record.value(QStringLiteral("file_md5")).toString();
  if (!serverMd5.isEmpty())
    items << QStringLiteral("md5=") + QString::fromLatin1(QUrl::toPercentEncoding(serverMd5));
  // When the hosts differ, the old token has been dropped above and no new one is added.
  if (!token.isEmpty() &&
      url.host().compare(record.value(QStringLiteral("host")).toString(), Qt::CaseInsensitive) == 0)
    items << QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
  url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
  return url;
}

// The bytes of the copy, decrypted; empty when it cannot be read.
QByteArray CopyBytes(const QMap<QString, QVariant>& record) {
  QString fileId = record.value(QStringLiteral("file_id")).toString();
  QString fileName = record.value(QStringLiteral("file_name")).toString();
  QString folder = RF_GetAutoSaveFolder(fileId);
  // The stored name must come through RF_SafeFileName unchanged; otherwise the file is not opened
  // and the copy counts as unreadable.
  if (folder.isEmpty() || fileName.isEmpty() || RF_SafeFileName(fileName, QString()) != fileName)
    return QByteArray();
  QByteArray bytes = RF_GetFileData(folder + QLatin1Char('/') + fileName);
  if (fileName.endsWith(QLatin1String(".pdf.enc"))) bytes = RF_BackupDecrypt(bytes);
  return bytes;
}

}  // namespace

RF_AutoSaveRecordUploadThread::RF_AutoSaveRecordUploadThread(QObject* parent)
    : QThread(parent), m_Join(this) {}

// Waits for run to end before the members go, since run uses m_Lock, m_FailedList and this
// object's signals up to its last line. The interruption request stops it between records or
// during the wait for a reply.
RF_AutoSaveRecordUploadThread::~RF_AutoSaveRecordUploadThread() {
  requestInterruption();
  quit();
  wait();
  m_Join.Joined();
}

void RF_AutoSaveRecordUploadThread::SetToken(const QString& token) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Token = token;
}

void RF_AutoSaveRecordUploadThread::SetUserID(const QString& userId) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_UserID = userId;
}

void RF_AutoSaveRecordUploadThread::SetProjectID(const QString& projectId) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_ProjectID = projectId;
}

void RF_AutoSaveRecordUploadThread::SetRecordList(const QList<QMap<QString, QVariant>>& records) {
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Records = records;
}

QStringList RF_AutoSaveRecordUploadThread::GetFailedList() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_FailedList;
}

void RF_AutoSaveRecordUploadThread::run() {
  QString token, userId, projectId;
  // Working on a snapshot keeps m_Lock free during the slow network work, so setters and
  // GetFailedList do not block on an upload.
  QList<QMap<QString, QVariant>> records;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    token = m_Token;
    userId = m_UserID;
    projectId = m_ProjectID;
    m_FailedList.clear();
    // Only this user's copies are ever sent with this user's token.
    for (const QMap<QString, QVariant>& record : m_Records) {
      // An empty user id selects nothing, while an empty project id lets records of every project
      // through.
      if (userId.isEmpty() || record.value(QStringLiteral("user_id")).toString() != userId)
        continue;
      if (!projectId.isEmpty() &&
          record.value(QStringLiteral("project_id")).toString() != projectId)
        continue;
      records.append(record);
    }
  }
  QString text = tr("Uploading auto-saved files...");
  int count = static_cast<int>(records.size());
  // Posting() comes before each emit in run, and the destructor ends with Joined(); keep that
  // order when adding a signal.
  CRF_ThreadJoin::Posting();
  emit syncUploadProgress(text, 0, count, 0);
  // A manager and a connection of this thread's own.
  QNetworkAccessManager manager;
  // The object's address in hex makes the name unique among live threads; Qt replaces an existing
  // connection when a name is used again.
  ThreadConnection connection(
      QStringLiteral("rf_autosave_upload:%1").arg(reinterpret_cast<quintptr>(this), 0, 16));
  for (int i = 0; i < count && !isInterruptionRequested(); ++i) {
    // The store decides: a record cleared, moved or taken by another user
    // meanwhile is left alone.
    QMap<QString, QVariant> record = CurrentRecord(connection.Get(), records[i].value("id"));
    // The title comes from the snapshot because the fresh record may be empty; it falls back to
    // the file id.
    QString title = records[i].value(QStringLiteral("title")).toString();
    if (title.isEmpty()) title = records[i].value(QStringLiteral("file_id")).toString();
    // A status that differs from the snapshot means something else has handled the record since.
    // It is passed over without entering the failed list, but progress still advances.
    if (record.isEmpty() || record.value(QStringLiteral("user_id")).toString() != userId ||
        record.value(QStringLiteral("status")).toInt() != records[i].value("status").toInt()) {
      CRF_ThreadJoin::Posting();
      emit syncUploadProgress(text, 0, count, i + 1);
      continue;
    }
    QByteArray bytes = CopyBytes(record);
    QUrl url = UploadUrl(record, RF_GetMd5(bytes), token);
    // An unreadable copy or unusable URL skips the request and keeps this code with uploaded
    // false.
    int code = CRF_Network::kNetworkError;
    QString message;
    bool uploaded = false;
    if (bytes.isEmpty() || !url.isValid() || url.isRelative()) {
      message = tr("The auto-saved copy cannot be read.");
    } else {
      QString fileName = record.value(QStringLiteral("title")).toString();
      if (fileName.isEmpty()) fileName = record.value(QStringLiteral("file_name")).toString();
      QNetworkRequest request(url);
      RF_NetSetRedirects(request, false);
      RF_Log_UrlStart(RF_LOG_GENERAL, "AutoSaveRecordUpload", url);
      QByteArray body, contentType;
      RF_NetUploadBodyBytes(
          fileName, bytes.size(),
          [&bytes](char* out) {
            memcpy(out, bytes.constData(), bytes.size());
            return true;
          },
          body, contentType);
      request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
      std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
      QByteArray answer;
      qint64 cap = CRF_Network::GetLimits().maxMemoryBody;
      // The lambda refers to the locals answer and reply, so it must be disconnected before they
      // go out of scope. Passing the cap aborts the reply, which then ends with
      // OperationCanceledError and is treated below as unreachable.
      connect(reply.get(), &QIODevice::readyRead, reply.get(), [&answer, &reply, cap] {
        answer += reply->readAll();
        if (answer.size() > cap) reply->abort();
      });
      CRF_Network::WaitForUploadReplyFinished(this, reply.get(), true);
      if (!reply->isFinished()) {
        // Interrupted: the copy stays pending.
        disconnect(reply.get(), nullptr, nullptr, nullptr);
        reply->abort();
        break;
      }
      // Picks up bytes that arrived after the last readyRead.
      if (reply->isOpen()) answer += reply->readAll();
      QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      RF_Log_UrlEnd(RF_LOG_GENERAL, "AutoSaveRecordUpload", url, status.toInt());
      // Without an HTTP status no server answered. With one, even an error status goes to
      // RF_NetReadUploadAnswer, which is also told whether the body came complete and within the
      // cap.
      if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError) {
        code = CRF_Network::kUnreachable;
        message = QStringLiteral("Destination Unreachable.");
      } else {
        uploaded = RF_NetReadUploadAnswer(
            status.toInt(), answer,
            RF_NetLengthMatches(reply.get(), answer.size()) && answer.size() <= cap, code, message);
      }
      // answer is destroyed before reply, as it was declared later, so the lambda is cut off
      // first.
      disconnect(reply.get(), nullptr, nullptr, nullptr);
    }
    if (uploaded) {
      CRF_ThreadJoin::Posting();
      emit clearAutoSaveRecordsByFiledID(record.value(QStringLiteral("file_id")).toString());
    } else if (code == CRF_Network::kUnreachable) {
      // The server was not reached: the copy stays pending for next time.
      RF_Log(RF_LOG_GENERAL, "Auto-save upload of %s: %d %s", title.toUtf8().constData(), code,
             message.toUtf8().constData());
      std::lock_guard<std::mutex> lock(m_Lock);
      m_FailedList << title;
    } else {
      RF_Log(RF_LOG_GENERAL, "Auto-save upload of %s refused: %d %s", title.toUtf8().constData(),
             code, message.toUtf8().constData());
      CRF_ThreadJoin::Posting();
      emit updateAutoSaveRecordStatus(record, RF_AUTOSAVE_FAILED);
      // Taken after the emit: std::mutex is not recursive, and a directly connected slot calling
      // GetFailedList would deadlock if the lock were already held.
      std::lock_guard<std::mutex> lock(m_Lock);
      m_FailedList << title;
    }
    CRF_ThreadJoin::Posting();
    emit syncUploadProgress(text, 0, count, i + 1);
  }
  CRF_ThreadJoin::Posting();
  // Sent after an interrupted run too, so it marks the end of the run, not its success.
  emit syncUploadFinished();
}

// The meta-object code of the public header.
#include "framework/storage/moc_rf_autosave_upload_thread.cpp"
