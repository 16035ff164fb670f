// The worker that uploads pending auto-save copies. The window gives it the
// login token, user id, project id and the records (RF_GetAutoSaveList),
// starts it, and applies what it reports (RF_ClearAutoSaveRecordsByFiledID,
// RF_UpdateAutoSaveRecordStatus) on its own thread.
#ifndef RF_AUTOSAVE_UPLOAD_THREAD_H
#define RF_AUTOSAVE_UPLOAD_THREAD_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <mutex>

#include "framework/base/rf_thread_join.h"

class RF_AutoSaveRecordUploadThread : public QThread {
  Q_OBJECT

 public:
  explicit RF_AutoSaveRecordUploadThread(QObject* parent = nullptr);
  // Interrupts a running upload and waits for it.
  ~RF_AutoSaveRecordUploadThread() override;

  // Set before start.
  void SetToken(const QString& token);
  void SetUserID(const QString& userId);
  void SetProjectID(const QString& projectId);
  void SetRecordList(const QList<QMap<QString, QVariant>>& records);
  // The titles of the copies the server refused, read after the end.
  QStringList GetFailedList() const;

 signals:
  // Before the first record (value 0) and after each one.
  void syncUploadProgress(QString text, int minimum, int maximum, int value);
  void syncUploadFinished();
  // A copy was uploaded: its records and folder may go.
  void clearAutoSaveRecordsByFiledID(QString fileId);
  // The server refused a copy (status RF_AUTOSAVE_FAILED).
  void updateAutoSaveRecordStatus(QMap<QString, QVariant> record, int status);

 protected:
  // Each record of this user that is still in the store, in turn: the copy
  // (decrypted when it is a ".pdf.enc" backup) goes to its save URL with
  // "new_md5" (its MD5), "md5" (the server MD5 it started from, when known)
  // and "token" as query items, as the part "tabrix_file". Stops between
  // records when interrupted; an upload under way is then abandoned.
  void run() override;

 private:
  // std locks, not QMutex: the thread sanitizer sees them.
  mutable std::mutex m_Lock;
  CRF_ThreadJoin m_Join;
  QString m_Token;
  QString m_UserID;
  QString m_ProjectID;
  QList<QMap<QString, QVariant>> m_Records;
  QStringList m_FailedList;
};

#endif  // RF_AUTOSAVE_UPLOAD_THREAD_H
