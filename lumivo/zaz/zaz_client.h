// The ZAZ server's REST client: one blocking call per operation, returning
// 0 on success or the operation's own negative code.
//
// Every call takes the calling worker thread (null on the GUI thread), the
// network access manager (null for the application's shared one) and the
// server's base URL, to which the service roots "/pas/api/v1" and
// "/zuq/api/v1" are appended as text. On the GUI thread a call waits in a
// local event loop; on a worker it polls, and ends within one slice when
// the thread is asked to stop. A worker passes a manager of its own thread
// (else the call makes one for itself).
//
// Query values and forms are percent-encoded in full. The password and the
// tokens travel where the server takes them (in the query), so a call that
// carries them is sent only over verified https; plain http only when the
// setting "app.zaz.login.allowplainhttp" (off by default) allows it. Log
// lines name scheme, host and path only.
//
// Outputs are written on success only, except where an operation says
// otherwise (a refusal's message and code). Byte-array list outputs are
// appended to: one compact JSON text (members sorted, no blanks) and a
// line feed per call; file outputs are replaced.
//
// Codes: -2 user login, -3 SyncTime, -4 CheckTime, -5 CA certificate,
// -6/-7 user public/private certificate (-27 when the server has none,
// HTTP 404), -8 form script, -9 .. -18 the project fetches, -19 .. -22 the
// uploads, -23 user audit entry, -24 logout, -25 a login refused towards
// the other kind of account, -26 account, -28 recognition, -100 subject
// login, -101 subject audit entry.
#ifndef ZAZ_CLIENT_H
#define ZAZ_CLIENT_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

class QNetworkAccessManager;
class QThread;

// Account kinds: 1 a trial subject (identity card number, "sv_token"),
// anything else a user (login name, "token").
const int ZAZ_ACCOUNT_USER = 0;
const int ZAZ_ACCOUNT_SUBJECT = 1;

// The setting that lets credentials travel over plain http.
extern const char* const ZAZ_ALLOW_PLAIN_HTTP_KEY;

// ---- audit log

// Kind 1 writes the subject entry, any other kind the user entry.
int ZAZ_AddAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                    const QString& token, const QString& accountId, int kind,
                    const QString& projectId, const QString& actionKey, const QString& action,
                    const QString& description);
// 0 or -23.
int ZAZ_AddUserAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                        const QString& token, const QString& userId, const QString& projectId,
                        const QString& actionKey, const QString& action,
                        const QString& description);
// 0 or -101.
int ZAZ_AddSubjectAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                           const QString& subjectToken, const QString& idCard,
                           const QString& projectId, const QString& actionKey,
                           const QString& action, const QString& description);

// ---- recognition

// Sends the image as the multipart part "tabrix_file"; 0 or -28. On
// success: an "ocr_result" text fills `text`, an object's scalar members
// fill `fields` (other entries stay), and then `html` gets "html_data"; a
// success without "ocr_result" changes nothing. A refusal sets `message`.
int ZAZ_OCRImageFile(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                     const QString& imageJson, const QString& fileName, const QByteArray& fileData,
                     QString& text, QMap<QString, QVariant>& fields, QString& html,
                     QString& message);

// ---- login, account, logout, time

// The user login; when the server sends the caller to the subject login
// (-25), the subject login with kind set to 1. 0, -2, -25 or -100.
int ZAZ_FetchToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                   const QString& accountName, const QString& password, QString& token, int& kind,
                   QString& message);
// 0, -2 or -25 (refused with code 20001). A refusal sets `message`. A
// successful login writes an audit entry (whose result is ignored).
int ZAZ_FetchUserToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                       const QString& userName, const QString& password, QString& token,
                       QString& message);
// 0, -100 or -25 (refused with code 2033).
int ZAZ_FetchSubjectToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                          const QString& idCard, const QString& password, QString& subjectToken,
                          QString& message);
// Appends the account: a user's "user" object, or a subject's "dm" object
// with "uid" set to the account id and "real_name" to its "NAME" (null
// without one). 0 or -26.
int ZAZ_FetchUser(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                  const QString& token, const QString& accountId, int kind, QByteArray& account);
// 0 or -24.
int ZAZ_Logout(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
               const QString& token);
// Whether the time service answers; changes no clock. 0 or -3.
int ZAZ_SyncTime(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                 const QString& token);
// Local seconds minus the server's (positive: the local clock is ahead). A
// server date without a zone is read in the local zone. 0 or -4 (also for
// a missing or malformed "date_time").
int ZAZ_CheckTime(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                  const QString& token, long& difference);

// ---- fetches (file outputs replaced, list outputs appended)

int ZAZ_FetchCACert(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                    const QString& token, QByteArray& file);
int ZAZ_FetchUserPublicCert(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                            const QString& token, const QString& userId, QByteArray& file);
int ZAZ_FetchUserPrivateCert(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& userId,
                             QByteArray& file);
int ZAZ_FetchQVFormJS(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                      const QString& token, QByteArray& file);
int ZAZ_FetchProjectList(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                         const QString& token, QByteArray& list);
int ZAZ_FetchProjectJavascript(QThread* thread, QNetworkAccessManager* manager,
                               const QString& baseUrl, const QString& token, const QString& userId,
                               const QString& projectId, QByteArray& file);
int ZAZ_FetchProjectDataSpec(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             QByteArray& list);
int ZAZ_FetchProjectDict(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                         const QString& token, const QString& projectId, QByteArray& list);
int ZAZ_FetchProjectForms(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                          const QString& token, const QString& projectId, QByteArray& list);
int ZAZ_FetchProjectTrialContents(QThread* thread, QNetworkAccessManager* manager,
                                  const QString& baseUrl, const QString& token,
                                  const QString& projectId, QByteArray& list);
int ZAZ_FetchProjectSubjects(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             QByteArray& list);
int ZAZ_FetchProjectFormFile(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& userId,
                             const QString& projectId, const QString& formFileId, QByteArray& file);
// "trial_records" to `records`, and "wc_status_list" (when an array) to
// `statusList`.
int ZAZ_FetchProjectTrialRecords(QThread* thread, QNetworkAccessManager* manager,
                                 const QString& baseUrl, const QString& token,
                                 const QString& projectId, QByteArray& records,
                                 QByteArray& statusList);
// The file of the record's "taid".
int ZAZ_FetchProjectTrialRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                    const QString& baseUrl, const QString& token,
                                    const QString& userId, const QString& projectId,
                                    const QMap<QString, QVariant>& record, QByteArray& file);

// ---- uploads

// 0 or -19.
int ZAZ_UploadProjectSubject(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             const QString& subjectJson);
// The description travels in the query, the file as the part
// "tabrix_file". A refusal sets `code` (0 when the server sent none) and
// `message`; other failures keep them. 0 or -20, -21, -22.
int ZAZ_UploadProjectTrialRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                     const QString& baseUrl, const QString& token,
                                     const QString& projectId, const QString& trialRecordJson,
                                     const QString& fileName, const QByteArray& fileData, int& code,
                                     QString& message);
int ZAZ_UploadProjectRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                const QString& baseUrl, const QString& token,
                                const QString& projectId, const QString& recordJson,
                                const QString& fileName, const QByteArray& fileData, int& code,
                                QString& message);
int ZAZ_UploadProjectImageRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                     const QString& baseUrl, const QString& token,
                                     const QString& projectId, const QString& imageRecordJson,
                                     const QString& fileName, const QByteArray& fileData, int& code,
                                     QString& message);

#endif  // ZAZ_CLIENT_H
