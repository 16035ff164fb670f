// The offline store: per ZAZ server, login name and project, the lists
// fetched from the server and the records made while offline, each list a
// JSON file beside its documents, with ".md5" side files for the update
// check; the remembered sign-ins of all servers; and the dictionaries that
// the store builds for a form (file parameters, global data).
//
// Free functions without state. Every name that becomes a path part (login,
// project, file names) is refused when empty, "." or "..", absolute, or
// holding a separator or NUL, and every path is checked to stay under the
// data folder: a refused path is an empty text and nothing is written.
#ifndef ZAZ_STORE_H
#define ZAZ_STORE_H

#include <json/value.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

typedef QMap<QString, QVariant> ZAZ_Dict;
typedef QVector<ZAZ_Dict> ZAZ_DictList;

// ---- Tree and side files ----------------------------------------------
// Non-zero `create` makes each missing folder on the way (the data folder
// only this user may enter); the application data folder is never made.
// Empty when there is no application data folder, a server URL without
// host, or a refused name.
QString ZAZ_GetCommonPath(const QString& parent, const QString& name, int create);
QString ZAZ_GetDataPath(int create);
QString ZAZ_GetBackupPath(int create);
// The host of the URL with every "." as "_": all URLs of one host share it.
QString ZAZ_GetServerKey(const QString& server);
QString ZAZ_GetServerPath(const QString& server, int create);
QString ZAZ_GetUserPath(const QString& server, const QString& user, int create);
QString ZAZ_GetProjectPath(const QString& server, const QString& user, const QString& project,
                           int create);
QString ZAZ_GetFormsPath(const QString& server, const QString& user, const QString& project,
                         int create);
QString ZAZ_GetRecordsPath(const QString& server, const QString& user, const QString& project,
                           int create);
QString ZAZ_GetImageRecordsPath(const QString& server, const QString& user, const QString& project,
                                int create);
QString ZAZ_GetTrialRecordsPath(const QString& server, const QString& user, const QString& project,
                                int create);
QString ZAZ_GetRecordFilePath(const QString& server, const QString& user, const QString& project,
                              const QString& name, int create);
QString ZAZ_GetImageRecordFilePath(const QString& server, const QString& user,
                                   const QString& project, const QString& name, int create);
QString ZAZ_GetTrialRecordFilePath(const QString& server, const QString& user,
                                   const QString& project, const QString& name, int create);

// MD5 of the Latin-1 bytes of a then b; of bytes (empty for empty bytes).
QString ZAZ_GetMd5(const QString& a, const QString& b);
QString ZAZ_GetMd5(const QByteArray& bytes);
QByteArray ZAZ_GetFileData(const QString& path);
// Replaces the file whole through a temporary file, so a failed write keeps
// the old content. Empty bytes or an empty path are refused (false): an
// empty list is "[]", never a missing file.
bool ZAZ_SetFileData(const QString& path, const QByteArray& bytes);
QString ZAZ_GetFileMd5(const QString& path);
// An empty text removes the side file.
bool ZAZ_SetFileMd5(const QString& path, const QString& md5);
// True for an empty MD5, a missing file, or a side file that differs.
bool ZAZ_IsUpdateNeeded(const QString& path, const QString& md5);
// The file, then (only after a good write) its side file.
bool ZAZ_UpdateFile(const QString& path, const QByteArray& bytes, const QString& md5);

// ---- JSON conventions of the store --------------------------------------
bool ZAZ_ParseJson(const QByteArray& bytes, Json::Value& out);
// Compact, members in byte order, non-ASCII as UTF-8, a final line feed.
QByteArray ZAZ_WriteJson(const Json::Value& value);
// A member as text: strings, integers, reals "%f", booleans; else empty.
QString ZAZ_MemberText(const Json::Value& value);
// A member as an integer: integers, reals truncated, booleans 0/1, strings
// by their leading digits (blanks and a sign allowed); else 0.
long long ZAZ_MemberInt(const Json::Value& value);
// Array elements that are objects, as dictionaries.
ZAZ_DictList ZAZ_ReadDictList(const QByteArray& bytes);
// Reads a list file for a change. A file that exists but is not a JSON
// array is moved aside as "<name>.unreadable-<time>" first, so the next
// write never drops entries it could not read. False when it could not be
// moved aside.
bool ZAZ_ReadListForUpdate(const QString& path, Json::Value& list);

// ---- Users ---------------------------------------------------------------
ZAZ_Dict ZAZ_GetUserCacheDict(const QByteArray& bytes);
QByteArray ZAZ_GetUserCacheJson(const ZAZ_Dict& dict);
ZAZ_Dict ZAZ_GetPrivateDataDict(const QByteArray& bytes);
QByteArray ZAZ_GetPrivateDataJson(const ZAZ_Dict& dict);
// "" and 0 when nothing is remembered.
QString ZAZ_GetUserPasswordByStore(const QString& server, const QString& user, int& userType);
// Stored only through RF_EncryptPassword; user.dat is 0600. False when the
// password could not be protected or written.
bool ZAZ_SetUserPasswordByStore(const QString& server, const QString& user, const QString& password,
                                int userType);
QString ZAZ_GetUserName(const QString& server, const QString& user);

// ---- Catalogue -------------------------------------------------------------
ZAZ_DictList ZAZ_GetProjectList(const QByteArray& bytes);
ZAZ_Dict ZAZ_GetProject(const QByteArray& bytes, const QString& projectId);
ZAZ_DictList ZAZ_GetProjectCenterList(const QByteArray& bytes, const QString& projectId);
QStringList ZAZ_GetProjectTrialGroupList(const QByteArray& bytes, const QString& projectId);
QString ZAZ_CheckFetchFormInitializeScript(const Json::Value& form);
QString ZAZ_CheckFetchFormControlScript(const Json::Value& form);
QString ZAZ_CheckFetchDVPListJson(const Json::Value& form);
ZAZ_DictList ZAZ_CheckFetchDVPList(const QByteArray& bytes);
ZAZ_DictList ZAZ_GetFormList(const QByteArray& bytes);
ZAZ_Dict ZAZ_GetForm(const QString& server, const QString& user, const QString& project,
                     const QString& code, const QString& version);

// ---- File parameters and global data ---------------------------------------
QMap<QString, QString> ZAZ_MakeFileParams(const ZAZ_Dict& project, const ZAZ_Dict& centre,
                                          const QString& trialGroup, const ZAZ_Dict& subject,
                                          ZAZ_Dict& trialRecord);
QByteArray ZAZ_MakeGlobalDataJson(const ZAZ_Dict& project, const ZAZ_Dict& centre,
                                  const QString& trialGroup, const ZAZ_Dict& subject,
                                  ZAZ_Dict& trialRecord);

// ---- Subjects ---------------------------------------------------------------
ZAZ_DictList ZAZ_GetSubjectList(const QByteArray& bytes, bool onlyModified, bool filter,
                                const QString& tcId, const QString& trialGroup);
QByteArray ZAZ_GetSubjectListJson(const ZAZ_DictList& list);
QByteArray ZAZ_GetSubjectJson(const ZAZ_Dict& subject);
// An empty dm_id selects nothing.
ZAZ_Dict ZAZ_GetSubject(const QString& server, const QString& user, const QString& project,
                        const QString& dmId);
QByteArray ZAZ_SyncSubjectByEnv(const QByteArray& bytes, const ZAZ_Dict& context);
// An empty dm_id marks nothing.
void ZAZ_SetSubjectModified(ZAZ_DictList& list, const ZAZ_Dict& subject, bool modified);

// ---- Form records (local_records.json) ----------------------------------------
// Every writer below returns an empty dictionary when its list could not be
// written, and then leaves no new document copy behind. An empty taid or
// ea_id selects no entry.
ZAZ_DictList ZAZ_GetRecordList(const QByteArray& bytes, bool onlyModified);
QByteArray ZAZ_GetRecordListJson(const ZAZ_DictList& list);
QByteArray ZAZ_GetRecordJson(const ZAZ_Dict& entry);
ZAZ_Dict ZAZ_AddRecordByFormParams(const QString& server, const QString& user,
                                   const QString& project, const QString& tcId,
                                   const ZAZ_Dict& form, const ZAZ_Dict& trialContent,
                                   const ZAZ_Dict& subject);
void ZAZ_RemoveRecord(const QString& server, const QString& user, const QString& project,
                      const ZAZ_Dict& record);
ZAZ_Dict ZAZ_ClearRecordModified(const QString& server, const QString& user, const QString& project,
                                 const ZAZ_Dict& record);
ZAZ_Dict ZAZ_UpdateRecord(const QString& server, const QString& user, const QString& project,
                          const ZAZ_Dict& record, bool completed);

// ---- Trial contents and trial records (local_trial_records.json) -------------
ZAZ_DictList ZAZ_GetTrialContentList(const QByteArray& bytes);
// "V" VISITNUM "_" trial_group "_" RZBH "_" sequence_name "_" sequence.
QString ZAZ_GetTrialContentKey(const ZAZ_Dict& trialContent);
ZAZ_Dict ZAZ_GetFormByTrialContent(const ZAZ_DictList& forms, const ZAZ_Dict& trialContent);
ZAZ_DictList ZAZ_GetTrialRecordList(const QByteArray& bytes, bool onlyModified);
QByteArray ZAZ_GetTrialRecordListJson(const ZAZ_DictList& list);
QByteArray ZAZ_GetTrialRecordJson(const ZAZ_Dict& entry);
// Whether a trial-record entry belongs to a trial content and a subject.
bool ZAZ_IsTrialRecordMatch(const ZAZ_Dict& entry, const ZAZ_Dict& trialContent,
                            const QString& dmId);
ZAZ_Dict ZAZ_GetTrialRecordByTrialContent(const QString& server, const QString& user,
                                          const QString& project, const ZAZ_Dict& trialContent,
                                          const ZAZ_Dict& subject);
ZAZ_Dict ZAZ_GetTrialRecordByTrialContent(const ZAZ_DictList& entries, const ZAZ_Dict& trialContent,
                                          const QString& dmId);
ZAZ_Dict ZAZ_CheckAddTrialRecord(const QString& server, const QString& user, const QString& project,
                                 const QString& tcId, const ZAZ_Dict& trialContent,
                                 const ZAZ_Dict& subject);
ZAZ_Dict ZAZ_AppendTrialRecord(const QString& server, const QString& user, const QString& project,
                               const QString& tcId, const ZAZ_Dict& trialContent,
                               const ZAZ_Dict& subject);
ZAZ_Dict ZAZ_RedoTrialRecord(const QString& server, const QString& user, const QString& project,
                             const QString& tcId, const ZAZ_Dict& trialContent,
                             const ZAZ_Dict& subject);
ZAZ_Dict ZAZ_UpdateTrialRecord(const QString& server, const QString& user, const QString& project,
                               const ZAZ_Dict& params, bool completed);
ZAZ_Dict ZAZ_ClearTrialRecordModified(const QString& server, const QString& user,
                                      const QString& project, const ZAZ_Dict& params);
void ZAZ_RemoveTrialRecord(const QString& server, const QString& user, const QString& project,
                           const ZAZ_Dict& params);
bool ZAZ_IsWorkContentFilled(const QString& server, const QString& user, const QString& project,
                             const QString& dmId, const ZAZ_Dict& content);
bool ZAZ_IsWorkContentNA(const QString& server, const QString& user, const QString& project,
                         const QString& a, const QString& b, const ZAZ_Dict& content);

// ---- Image records (local_images.json) ------------------------------------
ZAZ_DictList ZAZ_GetImageRecordList(const QByteArray& bytes, const ZAZ_Dict& subject,
                                    const ZAZ_Dict& trialRecord, bool onlyModified);
QByteArray ZAZ_GetImageRecordListJson(const ZAZ_DictList& list);
QByteArray ZAZ_GetImageRecordJson(const ZAZ_Dict& entry);
// Moves the image into the store: the source is deleted only once the copy
// and the list are written.
ZAZ_Dict ZAZ_AddImageRecord(const QString& server, const QString& user, const QString& project,
                            const QString& tcId, const ZAZ_Dict& subject,
                            const ZAZ_Dict& trialRecord, const QString& imagePath);
void ZAZ_RemoveImageRecord(const QString& server, const QString& user, const QString& project,
                           const ZAZ_Dict& params);
ZAZ_Dict ZAZ_ClearImageRecordModified(const QString& server, const QString& user,
                                      const QString& project, const ZAZ_Dict& params);
ZAZ_Dict ZAZ_UpdateImageRecord(const QString& server, const QString& user, const QString& project,
                               const ZAZ_Dict& params);

#endif  // ZAZ_STORE_H
