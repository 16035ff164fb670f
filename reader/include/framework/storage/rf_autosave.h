// The local auto-save store: the table "auto_save_record" of the
// application's "auto_save.sqlite" and the folders "<auto-save path>/<file
// id>" that hold the saved copies. One record is one saved copy; a file id
// names the server file the copies belong to.
//
// These helpers use the application's connection and belong to the thread
// that made it (the GUI thread). Values are always bound, never pasted into
// SQL, and a file id names a folder only when RF_IsValidAutoSaveFileID
// accepts it.
#ifndef RF_AUTOSAVE_H
#define RF_AUTOSAVE_H

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Record status.
enum RF_AutoSaveStatus : int {
  RF_AUTOSAVE_PENDING = 0,  // not uploaded yet
  RF_AUTOSAVE_FAILED = 1,   // the server refused its upload; kept, not retried
};

typedef QMap<QString, QVariant> RF_AutoSaveRecord;

// Makes the table and its index when missing and turns on write-ahead
// logging with a busy time-out, so that a worker's connection can share the
// file. True when the table is usable.
bool RF_InitAutoSaveDatabase(QSqlDatabase db);

// [A-Za-z0-9_.-]+, and not "." or "..".
bool RF_IsValidAutoSaveFileID(const QString& fileId);
// "<auto-save path>/<file id>" for a valid id that stays below the
// auto-save folder (links included); empty otherwise.
QString RF_GetAutoSaveFolder(const QString& fileId);

// Adds a record from its columns ("file_id" and "file_name" required;
// "host" taken from "file_url" when absent; "status" pending by default).
// The new id, or -1.
qint64 RF_AddAutoSaveRecord(const RF_AutoSaveRecord& record);
// The record of the file id with the greatest "file_name" (the newest
// copy); empty when none or for an invalid id.
RF_AutoSaveRecord RF_FindLastAutoSaveRecord(const QString& fileId);
// The newest record of each file of the server host and project that is
// pending (and, with includeFailed, whose upload failed), by file id.
QList<RF_AutoSaveRecord> RF_GetAutoSaveList(const QString& host, const QString& projectId,
                                            bool includeFailed);
// Sets the status of the record with the map's "id", in a transaction.
bool RF_UpdateAutoSaveRecordStatus(const RF_AutoSaveRecord& record, int status);
// Deletes the file's records, then moves its folder to
// "<local backup path>/<yyyy-MM-dd>/auto_save/<file id>" (another name
// when that is taken), or removes it when the backup days are 0 or less.
bool RF_ClearAutoSaveRecordsByFiledID(const QString& fileId);
// Moves the folder and records of the file id aside under the new id
// "<file id>.<yyyyMMddhhmmsszzz>", so that its copies can still be
// uploaded. The new id, or empty when there was nothing to move or the
// move failed (then nothing changed).
QString RF_BackupLocalAutoSaveVersion(const QString& fileId);
// The ids RF_BackupLocalAutoSaveVersion gave earlier versions of the file
// id ("<file id>.<yyyyMMddhhmmsszzz>") that still have a record, newest
// first: work on an older version of the file, to be offered again.
QStringList RF_ListAsideAutoSaveVersions(const QString& fileId);
// The newest copy kept under the set-aside id when it is `userId`'s work
// and on disk; empty otherwise (another user's work is never shown).
QString RF_AsideVersionCopy(const QString& asideId, const QString& userId);
// A kept copy's bytes, decrypted when it was kept encrypted (".pdf.enc");
// empty when it cannot be read.
QByteArray RF_ReadAutoSaveCopy(const QString& copy);
// Reads the folder's "file_params.json": `out` gets its "file_md5" and
// sameUser whether its "user_id" equals userId. True when both the MD5
// and the user match.
bool RF_IsSameAutoSaveDirectory(const QString& jsonPath, const QString& md5, const QString& userId,
                                bool& sameUser, QString& out);

#endif  // RF_AUTOSAVE_H
