/*
 * Keeps auto-saved copies of documents as rows in an SQLite table plus one folder for each file
 * id. Records travel as maps from column name to value: they are added as pending by default,
 * looked up or listed by newest copy, given a new status, and finally cleared or set aside under a
 * time-stamped id. The database functions get their connection from AutoSaveDb, which makes sure
 * the table exists first. Because a file id is also a folder name, it is validated before it
 * becomes a path. Where rows and folders change together, a transaction and the order of steps
 * keep them in agreement.
 */
#include "framework/storage/rf_autosave.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/base/rf_sqlite_engine.h"

namespace {

// Shared by both record queries so that their maps have the same keys, among them the id that
// RF_UpdateAutoSaveRecordStatus needs.
const char kColumns[] =
    "id, file_id, host, project_id, user_id, title, file_url, save_url, file_md5, file_name, "
    "mod_file_name, status, create_time";

// Any failure gives an invalid connection, so callers need just one isOpen() test.
QSqlDatabase AutoSaveDb() {
  IRF_AppServices* app = RF_GetAppServices();
  if (!app) return QSqlDatabase();
  CRF_SqliteEngine* engine = app->GetAutoSaveSqliteEngine();
  if (!engine || !engine->IsOpen()) return QSqlDatabase();
  QSqlDatabase db = engine->GetDatabase();
  // Cheap when all is in place, and the file may have been made anew.
  if (!RF_InitAutoSaveDatabase(db)) return QSqlDatabase();
  return db;
}

bool Exec(QSqlQuery& query) {
  if (query.exec()) return true;
  RF_Log(RF_LOG_GENERAL, "Auto-save store error: %s",
         query.lastError().text().toUtf8().constData());
  return false;
}

// A missing column is an empty text, never NULL.
QString Text(const QVariant& value) {
  // A null QString would be bound as SQL NULL, which the NOT NULL columns refuse even though they
  // have defaults.
  QString text = value.toString();
  return text.isNull() ? QStringLiteral("") : text;
}

RF_AutoSaveRecord RecordOf(const QSqlQuery& query) {
  RF_AutoSaveRecord record;
  QSqlRecord row = query.record();
  for (int i = 0; i < row.count(); ++i) record.insert(row.fieldName(i), row.value(i));
  return record;
}

// A folder is moved by renaming, or copied and then removed when the
// rename crosses file systems; the source goes only after a whole copy.
bool MoveFolder(const QString& from, const QString& to) {
  // A rename does not create missing parent folders, so they are made first.
  QDir().mkpath(QFileInfo(to).absolutePath());
  if (QDir().rename(from, to)) return true;
  if (!QDir().mkpath(to) || !RF_CopyDirectory(from, to, false)) {
    // Drops a partial copy; the source has not been touched yet.
    QDir(to).removeRecursively();
    return false;
  }
  return QDir(from).removeRecursively();
}

}  // namespace

// Runs on each access through AutoSaveDb, so its statements must stay harmless when repeated.
bool RF_InitAutoSaveDatabase(QSqlDatabase db) {
  if (!db.isOpen()) return false;
  QSqlQuery query(db);
  // Another connection (the upload thread's) may hold the file a moment.
  query.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
  query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
  if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS auto_save_record ("
                                 "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "file_id TEXT NOT NULL, "
                                 "host TEXT NOT NULL DEFAULT '', "
                                 "project_id TEXT NOT NULL DEFAULT '', "
                                 "user_id TEXT NOT NULL DEFAULT '', "
                                 "title TEXT NOT NULL DEFAULT '', "
                                 "file_url TEXT NOT NULL DEFAULT '', "
                                 "save_url TEXT NOT NULL DEFAULT '', "
                                 "file_md5 TEXT NOT NULL DEFAULT '', "
                                 "file_name TEXT NOT NULL, "
                                 "mod_file_name TEXT NOT NULL DEFAULT '', "
                                 "status INTEGER NOT NULL DEFAULT 0, "
                                 "create_time TEXT NOT NULL DEFAULT '')")) ||
      !query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS auto_save_record_file_id "
                                 "ON auto_save_record (file_id)"))) {
    RF_Log(RF_LOG_GENERAL, "Auto-save store error: %s",
           query.lastError().text().toUtf8().constData());
    return false;
  }
  return true;
}

// The id must work as a single folder name. Slashes are outside the permitted set and an empty id
// fails the "+"; "." and ".." would pass the pattern, so they are excluded by name. For example
// "a1.b_2" is accepted and "a/b" is not.
bool RF_IsValidAutoSaveFileID(const QString& fileId) {
  static const QRegularExpression kId(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  return fileId != QLatin1String(".") && fileId != QLatin1String("..") &&
         kId.match(fileId).hasMatch();
}

// Gives the path whether or not the folder exists yet; an empty result means the id was refused or
// no services are available.
QString RF_GetAutoSaveFolder(const QString& fileId) {
  if (!RF_IsValidAutoSaveFileID(fileId) || !RF_GetAppServices()) return QString();
  QString root = RF_GetAutoSavePath();
  QString folder = root + QLatin1Char('/') + fileId;
  // A link inside the store must not lead out of it.
  QString realRoot = QFileInfo(root).canonicalFilePath();
  // The canonical path is empty for a folder that does not exist, and such a folder passes.
  QString realFolder = QFileInfo(folder).canonicalFilePath();
  // The slash after the root matters: with the root /data/auto, a link leading to /data/auto2/x
  // would otherwise pass as being inside.
  if (!realFolder.isEmpty() &&
      (realRoot.isEmpty() || !realFolder.startsWith(realRoot + QLatin1Char('/'))))
    return QString();
  return folder;
}

// Returns the new row id, or -1 on any failure. A file name that RF_SafeFileName would alter is
// refused and not silently corrected, so the row and the file on disk cannot differ in name.
qint64 RF_AddAutoSaveRecord(const RF_AutoSaveRecord& record) {
  QString fileId = record.value(QStringLiteral("file_id")).toString();
  QString fileName = record.value(QStringLiteral("file_name")).toString();
  if (!RF_IsValidAutoSaveFileID(fileId) || fileName.isEmpty() ||
      RF_SafeFileName(fileName, QString()) != fileName)
    return -1;
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen()) return -1;
  QString host = record.value(QStringLiteral("host")).toString();
  // A record without a host takes it from its file address.
  if (host.isEmpty()) host = QUrl(record.value(QStringLiteral("file_url")).toString()).host();
  QSqlQuery query(db);
  query.prepare(QStringLiteral(
      "INSERT INTO auto_save_record (file_id, host, project_id, user_id, title, file_url, "
      "save_url, file_md5, file_name, mod_file_name, status, create_time) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  query.addBindValue(fileId);
  // Stored in lower case because RF_GetAutoSaveList lowers the host it searches for.
  query.addBindValue(Text(host.toLower()));
  // Values are bound by position, so these keys must keep the column order of the INSERT.
  for (const char* key : {"project_id", "user_id", "title", "file_url", "save_url", "file_md5"})
    query.addBindValue(Text(record.value(QString::fromLatin1(key))));
  query.addBindValue(fileName);
  query.addBindValue(Text(record.value(QStringLiteral("mod_file_name"))));
  query.addBindValue(record.value(QStringLiteral("status"), RF_AUTOSAVE_PENDING).toInt());
  query.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
  if (!Exec(query)) return -1;
  return query.lastInsertId().toLongLong();
}

// The newest copy is the one whose file name sorts last as text, with the higher id deciding
// between equal names. Names must therefore sort by age: "9.pdf" would count as newer than
// "10.pdf". The result is empty when nothing is found or the query fails.
RF_AutoSaveRecord RF_FindLastAutoSaveRecord(const QString& fileId) {
  if (!RF_IsValidAutoSaveFileID(fileId)) return RF_AutoSaveRecord();
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen()) return RF_AutoSaveRecord();
  QSqlQuery query(db);
  query.prepare(QStringLiteral("SELECT %1 FROM auto_save_record WHERE file_id = ? "
                               "ORDER BY file_name DESC, id DESC LIMIT 1")
                    .arg(QLatin1String(kColumns)));
  query.addBindValue(fileId);
  if (!Exec(query) || !query.next()) return RF_AutoSaveRecord();
  return RecordOf(query);
}

// The newest name is sought among all rows of the file id, whatever their status, host or project.
// A file whose 01.pdf is pending but whose 02.pdf has a status not asked for is thus left out, and
// the older copy is not offered in its place.
QList<RF_AutoSaveRecord> RF_GetAutoSaveList(const QString& host, const QString& projectId,
                                            bool includeFailed) {
  QList<RF_AutoSaveRecord> list;
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen()) return list;
  QSqlQuery query(db);
  // Older copies of a file are superseded by its newest one.
  query.prepare(QStringLiteral("SELECT %1 FROM auto_save_record AS r WHERE host = ? AND "
                               "project_id = ? AND status IN (?, ?) AND file_name = "
                               "(SELECT MAX(file_name) FROM auto_save_record WHERE file_id = "
                               "r.file_id) ORDER BY file_id, id")
                    .arg(QLatin1String(kColumns)));
  query.addBindValue(host.toLower());
  query.addBindValue(projectId);
  query.addBindValue(static_cast<int>(RF_AUTOSAVE_PENDING));
  // Without failed records the pending status is bound twice, which keeps the number of
  // placeholders the same.
  query.addBindValue(static_cast<int>(includeFailed ? RF_AUTOSAVE_FAILED : RF_AUTOSAVE_PENDING));
  if (!Exec(query)) return list;
  // Several rows may share the newest file name. Rows arrive ordered by id within a file, so the
  // one with the lowest id is kept.
  QSet<QString> seen;
  while (query.next()) {
    RF_AutoSaveRecord record = RecordOf(query);
    QString fileId = record.value(QStringLiteral("file_id")).toString();
    if (seen.contains(fileId)) continue;
    seen.insert(fileId);
    list.append(record);
  }
  return list;
}

bool RF_UpdateAutoSaveRecordStatus(const RF_AutoSaveRecord& record, int status) {
  bool ok = false;
  // A record that was not read from the store has no id, and the conversion then reports failure.
  qint64 id = record.value(QStringLiteral("id")).toLongLong(&ok);
  if (!ok) return false;
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen() || !db.transaction()) return false;
  QSqlQuery query(db);
  query.prepare(QStringLiteral("UPDATE auto_save_record SET status = ? WHERE id = ?"));
  query.addBindValue(status);
  query.addBindValue(id);
  // No affected row means the record has been deleted in the meantime, which counts as failure.
  if (!Exec(query) || query.numRowsAffected() != 1) {
    db.rollback();
    return false;
  }
  return db.commit();
}

// The rows are deleted and committed before the folder is touched, so a failed delete leaves the
// files as they were. A false result can also mean that the rows are gone but the folder could not
// be removed or moved.
bool RF_ClearAutoSaveRecordsByFiledID(const QString& fileId) {
  QString folder = RF_GetAutoSaveFolder(fileId);
  if (folder.isEmpty()) return false;
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen() || !db.transaction()) return false;
  QSqlQuery query(db);
  query.prepare(QStringLiteral("DELETE FROM auto_save_record WHERE file_id = ?"));
  query.addBindValue(fileId);
  if (!Exec(query)) {
    db.rollback();
    return false;
  }
  if (!db.commit()) return false;
  // Records without a folder are fully cleared at this point.
  if (!QFileInfo(folder).isDir()) return true;
  // With no backup days configured the folder is deleted outright; otherwise it moves to a backup
  // folder named after the current day.
  if (RF_GetLocalBackupDays() <= 0) return QDir(folder).removeRecursively();
  QString target = RF_GetLocalBackupPath() + QLatin1Char('/') +
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral("/auto_save/") + fileId;
  // The same file may be cleared twice in one day. The second folder gets the time as a suffix, so
  // "a1" at 14:25:30.123 becomes "a1_142530123".
  if (QFileInfo::exists(target))
    target += QLatin1Char('_') + QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
  if (MoveFolder(folder, target)) return true;
  RF_Log(RF_LOG_GENERAL, "Auto-save store error: the folder of %s stays in place",
         fileId.toUtf8().constData());
  return false;
}

// Moves both the rows and the folder to a new id, leaving the old id free for a fresh start.
// Returns the new id, or an empty string when nothing was changed.
QString RF_BackupLocalAutoSaveVersion(const QString& fileId) {
  QString folder = RF_GetAutoSaveFolder(fileId);
  if (folder.isEmpty()) return QString();
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen()) return QString();
  // The stamp has 17 digits, down to the millisecond; RF_ListAsideAutoSaveVersions recognises
  // set-aside versions by exactly this form.
  QString newId = fileId + QLatin1Char('.') +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
  QString target = RF_GetAutoSaveFolder(newId);
  // An existing target is refused so that two versions are not mixed in one folder.
  if (target.isEmpty() || QFileInfo::exists(target)) return QString();
  // The transaction stays open across the folder rename, so a failed rename can still undo the
  // change of id.
  if (!db.transaction()) return QString();
  QSqlQuery query(db);
  query.prepare(QStringLiteral("UPDATE auto_save_record SET file_id = ? WHERE file_id = ?"));
  query.addBindValue(newId);
  query.addBindValue(fileId);
  if (!Exec(query)) {
    db.rollback();
    return QString();
  }
  // Either rows or a folder alone is enough to set aside; with neither there is nothing to do and
  // the call fails.
  bool hadRecords = query.numRowsAffected() > 0;
  bool hadFolder = QFileInfo(folder).isDir();
  if ((!hadRecords && !hadFolder) || (hadFolder && !QDir().rename(folder, target))) {
    db.rollback();
    return QString();
  }
  if (!db.commit()) {
    // The records still name the old id: the folder goes back.
    if (hadFolder) QDir().rename(target, folder);
    return QString();
  }
  return newId;
}

// Gives the ids made by RF_BackupLocalAutoSaveVersion for this file, newest first.
QStringList RF_ListAsideAutoSaveVersions(const QString& fileId) {
  QStringList ids;
  if (!RF_IsValidAutoSaveFileID(fileId)) return ids;
  QSqlDatabase db = AutoSaveDb();
  if (!db.isOpen()) return ids;
  // The dot belongs to the prefix, so "a1" does not pick up the versions of "a10".
  const QString prefix = fileId + QLatin1Char('.');
  QSqlQuery query(db);
  // By prefix, never LIKE: "_" and "." may stand in a file id.
  query.prepare(
      QStringLiteral("SELECT DISTINCT file_id FROM auto_save_record WHERE "
                     "substr(file_id, 1, ?) = ?"));
  // Valid ids are plain ASCII, so the QString length equals the character count that substr
  // expects.
  query.addBindValue(prefix.size());
  query.addBindValue(prefix);
  if (!Exec(query)) return ids;
  static const QRegularExpression kStamp(QStringLiteral("^[0-9]{17}$"));
  while (query.next()) {
    const QString id = query.value(0).toString();
    // What follows the prefix must be the stamp alone. For "a1", an id such as "a1.b" plus a dot
    // and a stamp is skipped, because it is a version of "a1.b".
    if (kStamp.match(id.mid(prefix.size())).hasMatch()) ids << id;
  }
  // The stamps are fixed-width: text order is time order.
  std::sort(ids.begin(), ids.end(), std::greater<QString>());
  return ids;
}

// Finds the newest copy of a set-aside version, provided that its record belongs to the given
// user. An empty result covers a missing record, another user and a missing file alike.
QString RF_AsideVersionCopy(const QString& asideId, const QString& userId) {
  const RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(asideId);
  if (record.isEmpty() || record.value(QStringLiteral("user_id")).toString() != userId)
    return QString();
  const QString folder = RF_GetAutoSaveFolder(asideId);
  const QString name = record.value(QStringLiteral("file_name")).toString();
  // Names come from the store; a path in them would leave the folder.
  if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
      name.contains(QLatin1Char('\\')))
    return QString();
  const QString copy = folder + QLatin1Char('/') + name;
  return QFileInfo(copy).isFile() ? copy : QString();
}

QByteArray RF_ReadAutoSaveCopy(const QString& copy) {
  QByteArray data = RF_GetFileData(copy);
  // The ending of the name alone decides whether the data is decrypted, so the name must tell how
  // the file was written.
  if (copy.endsWith(QLatin1String(".pdf.enc"))) data = RF_BackupDecrypt(data);
  return data;
}

// Returns true when both the checksum and the user match. The outputs are useful on false too:
// `out` holds the stored checksum and sameUser tells whether the user was the same. Both are reset
// first, so an unreadable file leaves them empty and false.
bool RF_IsSameAutoSaveDirectory(const QString& jsonPath, const QString& md5, const QString& userId,
                                bool& sameUser, QString& out) {
  sameUser = false;
  out.clear();
  QJsonDocument doc = QJsonDocument::fromJson(RF_GetFileData(jsonPath));
  if (!doc.isObject()) return false;
  QJsonObject object = doc.object();
  out = object.value(QStringLiteral("file_md5")).toString();
  QJsonValue user = object.value(QStringLiteral("user_id"));
  // The user id may be stored as a JSON number or as text. With 17 significant digits 1234567
  // becomes "1234567"; the default of six would give "1.23457e+06", which could not match.
  QString storedUser =
      user.isDouble() ? QString::number(user.toDouble(), 'g', 17) : user.toString();
  sameUser = storedUser == userId;
  // An empty checksum does not count as a match, even when the stored one is empty too.
  return !md5.isEmpty() && out == md5 && sameUser;
}
