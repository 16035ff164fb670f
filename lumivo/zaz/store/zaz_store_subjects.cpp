// A project's subjects: selection, lookup, the visit context stamped in and
// the local change mark.
#include <json/json.h>

#include <QDateTime>

#include "framework/base/rf_json.h"
#include "zaz/store/zaz_store.h"

ZAZ_DictList ZAZ_GetSubjectList(const QByteArray& bytes, bool onlyModified, bool filter,
                                const QString& tcId, const QString& trialGroup) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  for (const Json::Value& subject : root) {
    if (!subject.isObject()) continue;
    if (onlyModified && ZAZ_MemberInt(subject["is_modified"]) == 0) continue;
    if (filter && (ZAZ_MemberText(subject["tc_id"]) != tcId ||
                   ZAZ_MemberText(subject["trial_group"]) != trialGroup))
      continue;
    ZAZ_Dict dict;
    RF_JsonObjToDict(subject, dict);
    out.append(dict);
  }
  return out;
}

QByteArray ZAZ_GetSubjectListJson(const ZAZ_DictList& list) {
  Json::Value root(Json::arrayValue);
  for (const ZAZ_Dict& dict : list) {
    Json::Value element;
    RF_DictToJsonObj(dict, element);
    root.append(element);
  }
  return ZAZ_WriteJson(root);
}

QByteArray ZAZ_GetSubjectJson(const ZAZ_Dict& subject) {
  Json::Value element;
  RF_DictToJsonObj(subject, element);
  return ZAZ_WriteJson(element);
}

ZAZ_Dict ZAZ_GetSubject(const QString& server, const QString& user, const QString& project,
                        const QString& dmId) {
  // An empty identifier must not pick the first subject that lacks one.
  if (dmId.isEmpty()) return ZAZ_Dict();
  const QString folder = ZAZ_GetProjectPath(server, user, project, 0);
  if (folder.isEmpty()) return ZAZ_Dict();
  Json::Value root;
  if (!ZAZ_ParseJson(ZAZ_GetFileData(folder + QStringLiteral("/subjects.json")), root) ||
      !root.isArray())
    return ZAZ_Dict();
  for (const Json::Value& subject : root) {
    if (!subject.isObject() || ZAZ_MemberText(subject["dm_id"]) != dmId) continue;
    ZAZ_Dict dict;
    RF_JsonObjToDict(subject, dict);
    return dict;
  }
  return ZAZ_Dict();
}

QByteArray ZAZ_SyncSubjectByEnv(const QByteArray& bytes, const ZAZ_Dict& context) {
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return QByteArray();
  static const char* const kPairs[][2] = {{"dm_VISITNUM", "VISITNUM"},
                                          {"dm_VISITNAME", "VISITNAME"},
                                          {"dm_DosingPeriod", "period_name"},
                                          {"dm_PeriodIndex", "period"}};
  for (Json::Value& subject : root) {
    if (!subject.isObject() && !subject.isNull()) continue;
    for (const auto& pair : kPairs)
      subject[pair[0]] = context.value(QLatin1String(pair[1])).toString().toUtf8().toStdString();
  }
  return ZAZ_WriteJson(root);
}

void ZAZ_SetSubjectModified(ZAZ_DictList& list, const ZAZ_Dict& subject, bool modified) {
  const QString id = subject.value(QStringLiteral("dm_id")).toString();
  if (id.isEmpty()) return;
  for (ZAZ_Dict& entry : list) {
    if (entry[QStringLiteral("dm_id")].toString() != id) continue;
    entry.insert(QStringLiteral("is_modified"), modified ? 1 : 0);
    if (modified)
      entry.insert(QStringLiteral("modify_date"), QDateTime::currentDateTime().toString(
                                                      QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    return;
  }
}
