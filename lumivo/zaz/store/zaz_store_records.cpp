// Form records, trial records and image records: list files with side
// files, each change a whole rewrite of its list, and the documents beside.
#include <json/json.h>

#include <cstring>
#include <functional>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_scramble.h"
#include "zaz/store/zaz_store.h"

namespace {

const char kRecords[] = "local_records.json";
const char kTrialRecords[] = "local_trial_records.json";
const char kImages[] = "local_images.json";

QString Now(const char* format) {
  return QDateTime::currentDateTime().toString(QLatin1String(format));
}
const char kMillis[] = "yyyy-MM-dd hh:mm:ss.zzz";
const char kSeconds[] = "yyyy-MM-dd hh:mm:ss";
const char kStamp[] = "yyyyMMddhhmmsszzz";

QString ListPath(const QString& server, const QString& user, const QString& project,
                 const char* name) {
  const QString folder = ZAZ_GetProjectPath(server, user, project, 0);
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(name);
}

ZAZ_DictList ReadEntries(const QByteArray& bytes, bool onlyModified) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  for (const Json::Value& element : root) {
    if (!element.isObject()) continue;
    if (onlyModified && ZAZ_MemberInt(element["is_modified"]) == 0) continue;
    ZAZ_Dict dict;
    RF_JsonObjToDict(element, dict);
    out.append(dict);
  }
  return out;
}

QByteArray WriteEntries(const ZAZ_DictList& list) {
  Json::Value root(Json::arrayValue);
  for (const ZAZ_Dict& entry : list) {
    Json::Value element;
    RF_DictToJsonObj(entry, element);
    root.append(element);
  }
  return ZAZ_WriteJson(root);
}

QByteArray WriteEntry(const ZAZ_Dict& entry) {
  Json::Value element;
  RF_DictToJsonObj(entry, element);
  return ZAZ_WriteJson(element);
}

// An element as the dictionaries would write it back: non-objects and
// entries left without members become null (and are skipped by the next
// read), null members empty strings, members with an empty name dropped.
// Flat elements are mended in place, which keeps large lists cheap to
// change; others take the way through a dictionary.
void Normalize(Json::Value& element) {
  if (!element.isObject()) {
    element = Json::Value();
    return;
  }
  bool flat = true;
  for (const Json::Value& member : element)
    if (member.isArray() || member.isObject()) flat = false;
  if (flat) {
    if (element.isMember("")) element.removeMember("");
    for (Json::Value& member : element)
      if (member.isNull()) member = "";
    if (element.empty()) element = Json::Value();
    return;
  }
  ZAZ_Dict dict;
  RF_JsonObjToDict(element, dict);
  Json::Value out;
  RF_DictToJsonObj(dict, out);
  element = out;
}

// The list file as the array it is written back as: elements that are not
// objects dropped. False when the bytes are no array.
void NormalizeArray(Json::Value& root, Json::Value& out) {
  out = Json::Value(Json::arrayValue);
  for (Json::Value& element : root)
    if (element.isObject()) out.append(std::move(element));
  for (Json::Value& element : out) Normalize(element);
}

bool ReadArray(const QByteArray& bytes, Json::Value& out) {
  out = Json::Value(Json::arrayValue);
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return false;
  NormalizeArray(root, out);
  return true;
}

// The list of a file about to change; an unreadable file is kept aside.
bool LoadForChange(const QString& path, Json::Value& list) {
  if (!ZAZ_ReadListForUpdate(path, list)) return false;
  Json::Value normal;
  NormalizeArray(list, normal);
  list = normal;
  return true;
}

// The list, then its side file. A side file that could not follow is
// removed, so the list counts as changed rather than as what it was.
bool StoreList(const QString& path, const Json::Value& list) {
  const QByteArray bytes = ZAZ_WriteJson(list);
  if (!ZAZ_SetFileData(path, bytes)) return false;
  if (!ZAZ_SetFileMd5(path, ZAZ_GetMd5(bytes))) ZAZ_SetFileMd5(path, QString());
  return true;
}

ZAZ_Dict ToDict(const Json::Value& element) {
  ZAZ_Dict dict;
  if (element.isObject()) RF_JsonObjToDict(element, dict);
  return dict;
}

Json::Value ToJson(const ZAZ_Dict& dict) {
  Json::Value out;
  RF_DictToJsonObj(dict, out);
  return out;
}

// The first entry whose `key` reads as the non-empty `id`; -1 for none.
int Find(const Json::Value& list, const char* key, const QString& id) {
  if (id.isEmpty()) return -1;
  const std::string wanted = id.toUtf8().toStdString();
  for (Json::ArrayIndex i = 0; i < list.size(); i++) {
    const Json::Value* member = list[i].isObject() ? list[i].find(key, key + strlen(key)) : nullptr;
    if (!member) continue;
    if (member->isString() ? member->asString() == wanted
                           : ToDict(list[i]).value(QLatin1String(key)).toString() == id)
      return static_cast<int>(i);
  }
  return -1;
}

void CopySubject(ZAZ_Dict& entry, const ZAZ_Dict& subject) {
  static const char* const kKeys[] = {"dm_id", "ps_id", "PATIENTNO", "HXID", "AD", "NAME"};
  for (const char* key : kKeys)
    entry.insert(QLatin1String(key), subject.value(QLatin1String(key)).toString());
}

// The template of a form: its certified_name in the forms folder; empty
// when the name is no safe file name or no file is there.
QString TemplatePath(const QString& server, const QString& user, const QString& project,
                     const ZAZ_Dict& form) {
  const QString name = form.value(QStringLiteral("certified_name")).toString();
  const QString path = ZAZ_GetCommonPath(ZAZ_GetFormsPath(server, user, project, 0), name, 0);
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Finds the entry of `key` = `id` in the list file, changes it, stores the
// list and returns the entry; empty when there is none or the list could not
// be written.
ZAZ_Dict ChangeEntry(const QString& path, const char* key, const QString& id,
                     const std::function<void(ZAZ_Dict&)>& change) {
  if (path.isEmpty()) return ZAZ_Dict();
  Json::Value list;
  ReadArray(ZAZ_GetFileData(path), list);
  const int at = Find(list, key, id);
  if (at < 0) return ZAZ_Dict();
  ZAZ_Dict entry = ToDict(list[at]);
  change(entry);
  list[at] = ToJson(entry);
  return StoreList(path, list) ? entry : ZAZ_Dict();
}

void RemoveEntry(const QString& path, const char* key, const QString& id) {
  if (path.isEmpty()) return;
  Json::Value list;
  ReadArray(ZAZ_GetFileData(path), list);
  const int at = Find(list, key, id);
  if (at < 0) return;
  Json::Value removed;
  list.removeIndex(static_cast<Json::ArrayIndex>(at), &removed);
  StoreList(path, list);
}

void Update(ZAZ_Dict& entry, const QString& file, const QString& user, bool completed,
            const char* modifyFormat) {
  entry.insert(QStringLiteral("is_modified"), 1);
  entry.insert(QStringLiteral("modify_date"), Now(modifyFormat));
  entry.insert(QStringLiteral("new_md5"), RF_GetMD5(file));
  if (entry.value(QStringLiteral("fill_flag")).toInt() == 0)
    entry.insert(QStringLiteral("fill_flag"), 1);
  const int done = entry.value(QStringLiteral("is_completed")).toInt();
  if (completed && done == 0) {
    entry.insert(QStringLiteral("is_completed"), 1);
    entry.insert(QStringLiteral("complete_date"), Now(kSeconds));
    entry.insert(QStringLiteral("complete_uid"), user);
  } else if (!completed && done != 0) {
    entry.insert(QStringLiteral("is_completed"), 0);
    entry.insert(QStringLiteral("complete_date"), QString(""));
    entry.insert(QStringLiteral("complete_uid"), QString(""));
  }
}

void Clear(ZAZ_Dict& entry, const QString& file) {
  const QString md5 = RF_GetMD5(file);
  entry.insert(QStringLiteral("is_modified"), 0);
  entry.insert(QStringLiteral("att_file_md5"), md5);
  entry.insert(QStringLiteral("new_md5"), md5);
}

}  // namespace

// ---- Form records ----------------------------------------------------------

ZAZ_DictList ZAZ_GetRecordList(const QByteArray& bytes, bool onlyModified) {
  return ReadEntries(bytes, onlyModified);
}
QByteArray ZAZ_GetRecordListJson(const ZAZ_DictList& list) { return WriteEntries(list); }
QByteArray ZAZ_GetRecordJson(const ZAZ_Dict& entry) { return WriteEntry(entry); }

ZAZ_Dict ZAZ_AddRecordByFormParams(const QString& server, const QString& user,
                                   const QString& project, const QString& tcId,
                                   const ZAZ_Dict& form, const ZAZ_Dict& trialContent,
                                   const ZAZ_Dict& subject) {
  if (user.isEmpty() || project.isEmpty() || form.isEmpty()) return ZAZ_Dict();
  const QString name = form.value(QStringLiteral("name")).toString();
  if (name.isEmpty()) return ZAZ_Dict();
  const QString source = TemplatePath(server, user, project, form);
  const QString list = ListPath(server, user, project, kRecords);
  if (source.isEmpty() || list.isEmpty()) return ZAZ_Dict();
  const QString taid = RF_GenerateUUIDString();
  const QString recordName = name + QLatin1Char('_') + Now(kStamp);
  const QString file = ZAZ_GetRecordFilePath(server, user, project, taid, 1);
  if (file.isEmpty() || !QFile::copy(source, file)) return ZAZ_Dict();
  Json::Value entries;
  if (!LoadForChange(list, entries)) {
    QFile::remove(file);
    return ZAZ_Dict();
  }
  ZAZ_Dict e;
  const QString md5 = RF_GetMD5(file);
  e.insert("taid", taid);
  e.insert("att_file_md5", md5);
  e.insert("new_md5", md5);
  e.insert("record_name", recordName);
  e.insert("afid", form.value("afid").toString());
  e.insert("tc_id", tcId);
  CopySubject(e, subject);
  e.insert("gcp_form_type", form.value("gcp_form_type").toInt());
  e.insert("RZBH", form.value("RZBH").toString());
  e.insert("form_version", form.value("version").toString());
  e.insert("form_flags", form.value("form_flags").toInt());
  for (const char* key : {"VISITNUM", "VISITNAME", "period", "period_name"})
    e.insert(QLatin1String(key), trialContent.value(QLatin1String(key)));
  e.insert("fill_flag", 0);
  e.insert("is_completed", 0);
  e.insert("complete_date", QString(""));
  e.insert("complete_uid", QString(""));
  e.insert("is_modified", 1);
  const QString created = Now(kMillis);
  e.insert("create_date", created);
  e.insert("modify_date", created);
  entries.append(ToJson(e));
  if (!StoreList(list, entries)) {
    QFile::remove(file);  // no entry refers to it
    return ZAZ_Dict();
  }
  return e;
}

void ZAZ_RemoveRecord(const QString& server, const QString& user, const QString& project,
                      const ZAZ_Dict& record) {
  RemoveEntry(ListPath(server, user, project, kRecords), "taid", record.value("taid").toString());
}

ZAZ_Dict ZAZ_ClearRecordModified(const QString& server, const QString& user, const QString& project,
                                 const ZAZ_Dict& record) {
  const QString taid = record.value("taid").toString();
  return ChangeEntry(ListPath(server, user, project, kRecords), "taid", taid, [&](ZAZ_Dict& e) {
    Clear(e, ZAZ_GetRecordFilePath(server, user, project, taid, 0));
  });
}

ZAZ_Dict ZAZ_UpdateRecord(const QString& server, const QString& user, const QString& project,
                          const ZAZ_Dict& record, bool completed) {
  const QString taid = record.value("taid").toString();
  return ChangeEntry(ListPath(server, user, project, kRecords), "taid", taid, [&](ZAZ_Dict& e) {
    Update(e, ZAZ_GetRecordFilePath(server, user, project, taid, 0), user, completed, kMillis);
  });
}

// ---- Trial contents and trial records ---------------------------------------

ZAZ_DictList ZAZ_GetTrialContentList(const QByteArray& bytes) { return ZAZ_ReadDictList(bytes); }

QString ZAZ_GetTrialContentKey(const ZAZ_Dict& c) {
  return QStringLiteral("V") + c.value("VISITNUM").toString() + '_' +
         c.value("trial_group").toString() + '_' + c.value("RZBH").toString() + '_' +
         c.value("sequence_name").toString() + '_' + c.value("sequence").toString();
}

ZAZ_Dict ZAZ_GetFormByTrialContent(const ZAZ_DictList& forms, const ZAZ_Dict& trialContent) {
  const QString code = trialContent.value("RZBH").toString();
  if (code.isEmpty()) return ZAZ_Dict();
  for (const ZAZ_Dict& form : forms)
    if (form.value("RZBH").toString() == code) return form;
  return ZAZ_Dict();
}

ZAZ_DictList ZAZ_GetTrialRecordList(const QByteArray& bytes, bool onlyModified) {
  return ReadEntries(bytes, onlyModified);
}
QByteArray ZAZ_GetTrialRecordListJson(const ZAZ_DictList& list) { return WriteEntries(list); }
QByteArray ZAZ_GetTrialRecordJson(const ZAZ_Dict& entry) { return WriteEntry(entry); }

bool ZAZ_IsTrialRecordMatch(const ZAZ_Dict& e, const ZAZ_Dict& t, const QString& dmId) {
  return e.value("period").toInt() == t.value("period").toInt() &&
         e.value("VISITNUM").toInt() == t.value("VISITNUM").toInt() &&
         e.value("name").toString() == t.value("name").toString() &&
         e.value("sequence").toInt() == t.value("sequence").toInt() &&
         e.value("dm_id").toString() == dmId &&
         e.value("record_action").toInt() == t.value("record_action").toInt() &&
         e.value("record_name").toString() == t.value("record_name").toString();
}

ZAZ_Dict ZAZ_GetTrialRecordByTrialContent(const QString& server, const QString& user,
                                          const QString& project, const ZAZ_Dict& trialContent,
                                          const ZAZ_Dict& subject) {
  if (user.isEmpty() || project.isEmpty() || trialContent.isEmpty() || subject.isEmpty())
    return ZAZ_Dict();
  const QString path = ListPath(server, user, project, kTrialRecords);
  if (path.isEmpty()) return ZAZ_Dict();
  const QString dmId = subject.value("dm_id").toString();
  for (const ZAZ_Dict& e : ReadEntries(ZAZ_GetFileData(path), false))
    if (ZAZ_IsTrialRecordMatch(e, trialContent, dmId)) return e;
  return ZAZ_Dict();
}

ZAZ_Dict ZAZ_GetTrialRecordByTrialContent(const ZAZ_DictList& entries, const ZAZ_Dict& trialContent,
                                          const QString& dmId) {
  if (entries.isEmpty() || trialContent.isEmpty() || dmId.isEmpty()) return ZAZ_Dict();
  for (const ZAZ_Dict& e : entries)
    if (ZAZ_IsTrialRecordMatch(e, trialContent, dmId)) return e;
  return ZAZ_Dict();
}

namespace {

// Makes a trial record: the template copied under a new taid, the entry
// appended. `action` 0 keeps the trial content's record_action and
// record_name.
ZAZ_Dict CreateTrialRecord(const QString& server, const QString& user, const QString& project,
                           const QString& tcId, const ZAZ_Dict& t, const ZAZ_Dict& s,
                           const QString& listPath, Json::Value& list, int action,
                           const QString& created) {
  const QString taid = RF_GenerateUUIDString();
  const QString file = ZAZ_GetTrialRecordFilePath(server, user, project, taid, 1);
  if (file.isEmpty()) return ZAZ_Dict();
  bool copied = false;
  if (!QFileInfo::exists(file)) {
    const ZAZ_Dict form = ZAZ_GetForm(server, user, project, t.value("RZBH").toString(),
                                      t.value("form_version").toString());
    if (form.isEmpty() || form.value("name").toString().isEmpty()) return ZAZ_Dict();
    const QString source = TemplatePath(server, user, project, form);
    if (source.isEmpty() || !QFile::copy(source, file)) return ZAZ_Dict();
    copied = true;
  }
  ZAZ_Dict e = t;
  CopySubject(e, s);
  const QString md5 = RF_GetMD5(file);
  e.insert("taid", taid);
  e.insert("att_file_md5", md5);
  e.insert("new_md5", md5);
  e.insert("tc_id", tcId);
  e.insert("is_modified", 1);
  const QString when = created.isEmpty() ? Now(kMillis) : created;
  e.insert("create_date", when);
  e.insert("modify_date", when);
  if (action != 0) {
    const QString stamp =
        QDateTime::fromString(when, QLatin1String(kMillis)).toString(QLatin1String(kStamp));
    e.insert("record_action", action);
    e.insert("record_name", t.value("name").toString() + '_' + stamp);
  }
  e.insert("fill_flag", 0);
  e.insert("is_completed", 0);
  e.insert("complete_date", QString(""));
  e.insert("complete_uid", QString(""));
  list.append(ToJson(e));
  if (!StoreList(listPath, list)) {
    if (copied) QFile::remove(file);  // no entry refers to it
    return ZAZ_Dict();
  }
  return e;
}

ZAZ_Dict AddTrialRecord(const QString& server, const QString& user, const QString& project,
                        const QString& tcId, const ZAZ_Dict& t, const ZAZ_Dict& s, int action) {
  if (user.isEmpty() || project.isEmpty() || t.isEmpty() || s.isEmpty()) return ZAZ_Dict();
  const QString path = ListPath(server, user, project, kTrialRecords);
  if (path.isEmpty()) return ZAZ_Dict();
  if (action == 0) {
    const QString dmId = s.value("dm_id").toString();
    for (const ZAZ_Dict& e : ReadEntries(ZAZ_GetFileData(path), false))
      if (ZAZ_IsTrialRecordMatch(e, t, dmId)) return e;
  }
  Json::Value list;
  if (!LoadForChange(path, list)) return ZAZ_Dict();
  return CreateTrialRecord(server, user, project, tcId, t, s, path, list, action,
                           action == 0 ? QString() : Now(kMillis));
}

}  // namespace

ZAZ_Dict ZAZ_CheckAddTrialRecord(const QString& server, const QString& user, const QString& project,
                                 const QString& tcId, const ZAZ_Dict& trialContent,
                                 const ZAZ_Dict& subject) {
  return AddTrialRecord(server, user, project, tcId, trialContent, subject, 0);
}

ZAZ_Dict ZAZ_AppendTrialRecord(const QString& server, const QString& user, const QString& project,
                               const QString& tcId, const ZAZ_Dict& trialContent,
                               const ZAZ_Dict& subject) {
  return AddTrialRecord(server, user, project, tcId, trialContent, subject, 1);
}

ZAZ_Dict ZAZ_RedoTrialRecord(const QString& server, const QString& user, const QString& project,
                             const QString& tcId, const ZAZ_Dict& trialContent,
                             const ZAZ_Dict& subject) {
  return AddTrialRecord(server, user, project, tcId, trialContent, subject, 2);
}

ZAZ_Dict ZAZ_UpdateTrialRecord(const QString& server, const QString& user, const QString& project,
                               const ZAZ_Dict& params, bool completed) {
  if (params.isEmpty()) return ZAZ_Dict();
  return ChangeEntry(
      ListPath(server, user, project, kTrialRecords), "taid", params.value("taid").toString(),
      [&](ZAZ_Dict& e) {
        Update(e, ZAZ_GetTrialRecordFilePath(server, user, project, e.value("taid").toString(), 0),
               user, completed, kSeconds);
      });
}

ZAZ_Dict ZAZ_ClearTrialRecordModified(const QString& server, const QString& user,
                                      const QString& project, const ZAZ_Dict& params) {
  const QString taid = params.value("taid").toString();
  return ChangeEntry(
      ListPath(server, user, project, kTrialRecords), "taid", taid,
      [&](ZAZ_Dict& e) { Clear(e, ZAZ_GetTrialRecordFilePath(server, user, project, taid, 0)); });
}

void ZAZ_RemoveTrialRecord(const QString& server, const QString& user, const QString& project,
                           const ZAZ_Dict& params) {
  RemoveEntry(ListPath(server, user, project, kTrialRecords), "taid",
              params.value("taid").toString());
}

bool ZAZ_IsWorkContentFilled(const QString& server, const QString& user, const QString& project,
                             const QString& dmId, const ZAZ_Dict& content) {
  if (server.isEmpty() || user.isEmpty() || project.isEmpty() || content.isEmpty()) return false;
  const QString path = ListPath(server, user, project, "trial_records.json");
  Json::Value root;
  if (path.isEmpty() || !ZAZ_ParseJson(ZAZ_GetFileData(path), root) || !root.isArray())
    return false;
  const QString name = content.value("name").toString();
  const long long period = content.value("period").toInt();
  const long long visit = content.value("VISITNUM").toInt();
  const long long sequence = content.value("sequence").toInt();
  for (const Json::Value& e : root) {
    if (!e.isObject()) continue;
    if (ZAZ_MemberText(e["name"]) == name && ZAZ_MemberText(e["dm_id"]) == dmId &&
        ZAZ_MemberInt(e["period"]) == period && ZAZ_MemberInt(e["VISITNUM"]) == visit &&
        ZAZ_MemberInt(e["sequence"]) == sequence)
      return ZAZ_MemberInt(e["fill_flag"]) != 0;
  }
  return false;
}

bool ZAZ_IsWorkContentNA(const QString&, const QString&, const QString&, const QString&,
                         const QString&, const ZAZ_Dict&) {
  return false;
}

// ---- Image records -------------------------------------------------------------

ZAZ_DictList ZAZ_GetImageRecordList(const QByteArray& bytes, const ZAZ_Dict& subject,
                                    const ZAZ_Dict& trialRecord, bool onlyModified) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  const QString dmId = subject.value("dm_id").toString();
  const QString name = trialRecord.value("name").toString();
  const QString recordName = trialRecord.value("record_name").toString();
  const long long action = trialRecord.value("record_action").toInt();
  const long long visit = trialRecord.value("VISITNUM").toInt();
  for (const Json::Value& e : root) {
    if (!e.isObject()) continue;
    if (onlyModified && ZAZ_MemberInt(e["is_modified"]) == 0) continue;
    if (!subject.isEmpty() && ZAZ_MemberText(e["dm_id"]) != dmId) continue;
    if (!trialRecord.isEmpty() &&
        (ZAZ_MemberText(e["ref_name"]) != name ||
         ZAZ_MemberText(e["ref_record_name"]) != recordName ||
         ZAZ_MemberInt(e["ref_record_action"]) != action || ZAZ_MemberInt(e["VISITNUM"]) != visit))
      continue;
    ZAZ_Dict dict;
    RF_JsonObjToDict(e, dict);
    out.append(dict);
  }
  return out;
}

QByteArray ZAZ_GetImageRecordListJson(const ZAZ_DictList& list) { return WriteEntries(list); }
QByteArray ZAZ_GetImageRecordJson(const ZAZ_Dict& entry) { return WriteEntry(entry); }

ZAZ_Dict ZAZ_AddImageRecord(const QString& server, const QString& user, const QString& project,
                            const QString& tcId, const ZAZ_Dict& subject,
                            const ZAZ_Dict& trialRecord, const QString& imagePath) {
  if (user.isEmpty() || project.isEmpty() || subject.isEmpty() || imagePath.isEmpty() ||
      !QFileInfo(imagePath).isFile())
    return ZAZ_Dict();
  const QString path = ListPath(server, user, project, kImages);
  if (path.isEmpty()) return ZAZ_Dict();
  const QString eaId = RF_GenerateUUIDString();
  const QString recordName = Now(kStamp);
  const QString saveName = eaId + '.' + QFileInfo(imagePath).suffix().toLower();
  const QString file = ZAZ_GetImageRecordFilePath(server, user, project, saveName, 1);
  if (file.isEmpty() || !QFile::copy(imagePath, file)) return ZAZ_Dict();
  Json::Value list;
  if (!LoadForChange(path, list)) {
    QFile::remove(file);
    return ZAZ_Dict();
  }
  ZAZ_Dict e;
  const QString md5 = RF_GetMD5(file);
  e.insert("ea_id", eaId);
  e.insert("att_file_md5", md5);
  e.insert("new_md5", md5);
  e.insert("record_name", recordName);
  e.insert("save_name", saveName);
  e.insert("tc_id", tcId);
  CopySubject(e, subject);
  for (const char* key : {"VISITNUM", "VISITNAME", "period", "period_name"})
    e.insert(QLatin1String(key), trialRecord.value(QLatin1String(key)));
  e.insert("is_modified", 1);
  const QString created = Now(kMillis);
  e.insert("create_date", created);
  e.insert("modify_date", created);
  e.insert("ref_name", trialRecord.value("name").toString());
  e.insert("ref_record_name", trialRecord.value("record_name"));
  e.insert("ref_record_action", trialRecord.value("record_action"));
  e.insert("taid", trialRecord.value("taid"));
  e.insert("RZBH", trialRecord.value("RZBH"));
  e.insert("gcp_form_type", trialRecord.value("gcp_form_type").toInt());
  list.append(ToJson(e));
  if (!StoreList(path, list)) {
    QFile::remove(file);  // the image stays where the caller had it
    return ZAZ_Dict();
  }
  QFile::remove(imagePath);  // a move: the source goes last
  return e;
}

void ZAZ_RemoveImageRecord(const QString& server, const QString& user, const QString& project,
                           const ZAZ_Dict& params) {
  RemoveEntry(ListPath(server, user, project, kImages), "ea_id", params.value("ea_id").toString());
}

ZAZ_Dict ZAZ_ClearImageRecordModified(const QString& server, const QString& user,
                                      const QString& project, const ZAZ_Dict& params) {
  if (params.isEmpty()) return ZAZ_Dict();
  return ChangeEntry(ListPath(server, user, project, kImages), "ea_id",
                     params.value("ea_id").toString(), [&](ZAZ_Dict& e) {
                       Clear(e, ZAZ_GetImageRecordFilePath(server, user, project,
                                                           e.value("save_name").toString(), 1));
                     });
}

ZAZ_Dict ZAZ_UpdateImageRecord(const QString& server, const QString& user, const QString& project,
                               const ZAZ_Dict& params) {
  if (params.isEmpty()) return ZAZ_Dict();
  return ChangeEntry(ListPath(server, user, project, kImages), "ea_id",
                     params.value("ea_id").toString(), [&](ZAZ_Dict& e) {
                       e.insert("is_modified", 1);
                       e.insert("modify_date", Now(kMillis));
                       e.insert("new_md5",
                                RF_GetMD5(ZAZ_GetImageRecordFilePath(
                                    server, user, project, e.value("save_name").toString(), 1)));
                     });
}
