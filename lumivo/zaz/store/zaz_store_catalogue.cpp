// Projects, their centres and trial groups, and the forms of a project with
// their scripts and verification items.
#include <json/json.h>

#include "framework/base/rf_json.h"
#include "zaz/store/zaz_store.h"

namespace {

// The first project whose project_id reads as `id`; null when none.
Json::Value FindProject(const QByteArray& bytes, const QString& id) {
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return Json::Value();
  for (const Json::Value& element : root) {
    if (element.isObject() && ZAZ_MemberText(element["project_id"]) == id) return element;
  }
  return Json::Value();
}

ZAZ_Dict ToDict(const Json::Value& object) {
  ZAZ_Dict dict;
  if (object.isObject()) RF_JsonObjToDict(object, dict);
  return dict;
}

QString ScriptOf(const Json::Value& form, const char* member) {
  if (!form.isObject() || !form.isMember(member)) return QString();
  const Json::Value& holder = form[member];
  if (!holder.isObject() || !holder.isMember("script") || !holder["script"].isString())
    return QString();
  return QString::fromUtf8(holder["script"].asCString());
}

}  // namespace

ZAZ_DictList ZAZ_GetProjectList(const QByteArray& bytes) { return ZAZ_ReadDictList(bytes); }

ZAZ_Dict ZAZ_GetProject(const QByteArray& bytes, const QString& projectId) {
  return ToDict(FindProject(bytes, projectId));
}

ZAZ_DictList ZAZ_GetProjectCenterList(const QByteArray& bytes, const QString& projectId) {
  ZAZ_DictList out;
  const Json::Value project = FindProject(bytes, projectId);
  if (!project.isObject() || !project["centers"].isArray()) return out;
  for (const Json::Value& centre : project["centers"])
    if (centre.isObject()) out.append(ToDict(centre));
  return out;
}

QStringList ZAZ_GetProjectTrialGroupList(const QByteArray& bytes, const QString& projectId) {
  const Json::Value project = FindProject(bytes, projectId);
  if (!project.isObject()) return QStringList();
  const QString text = ZAZ_MemberText(project["trial_group"]);
  if (text.isEmpty()) return QStringList();
  return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

QString ZAZ_CheckFetchFormInitializeScript(const Json::Value& form) {
  return ScriptOf(form, "init_script");
}

QString ZAZ_CheckFetchFormControlScript(const Json::Value& form) {
  return ScriptOf(form, "control_script");
}

QString ZAZ_CheckFetchDVPListJson(const Json::Value& form) {
  if (!form.isObject() || !form.isMember("verify_scripts") || !form["verify_scripts"].isArray())
    return QString();
  return QString::fromUtf8(ZAZ_WriteJson(form["verify_scripts"]));
}

ZAZ_DictList ZAZ_CheckFetchDVPList(const QByteArray& bytes) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  for (const Json::Value& item : root) {
    if (!item.isObject() || !item["script"].isString()) continue;
    const Json::Value& no = item["dvp_no"];
    QString number;
    if (no.type() == Json::uintValue)
      number = QString::number(no.asLargestUInt());
    else if (no.type() == Json::intValue)
      number = QString::number(no.asLargestInt());
    else if (no.type() == Json::realValue)
      number = QString::number(no.asDouble(), 'g', 6);
    else if (no.isString())
      number = QString::fromUtf8(no.asCString());
    ZAZ_Dict dict;
    dict.insert(QStringLiteral("dvp_no"), number);
    dict.insert(QStringLiteral("script"), QString::fromUtf8(item["script"].asCString()));
    out.append(dict);
  }
  return out;
}

ZAZ_DictList ZAZ_GetFormList(const QByteArray& bytes) {
  ZAZ_DictList out;
  Json::Value root;
  if (!ZAZ_ParseJson(bytes, root) || !root.isArray()) return out;
  for (const Json::Value& form : root) {
    if (!form.isObject()) continue;
    ZAZ_Dict dict = ToDict(form);
    dict.insert(QStringLiteral("init_script"), ZAZ_CheckFetchFormInitializeScript(form));
    dict.insert(QStringLiteral("control_script"), ZAZ_CheckFetchFormControlScript(form));
    dict.insert(QStringLiteral("verify_scripts"), ZAZ_CheckFetchDVPListJson(form));
    out.append(dict);
  }
  return out;
}

ZAZ_Dict ZAZ_GetForm(const QString& server, const QString& user, const QString& project,
                     const QString& code, const QString& version) {
  const QString folder = ZAZ_GetProjectPath(server, user, project, 0);
  if (folder.isEmpty()) return ZAZ_Dict();
  const ZAZ_DictList forms =
      ZAZ_GetFormList(ZAZ_GetFileData(folder + QStringLiteral("/forms.json")));
  for (const ZAZ_Dict& form : forms) {
    if (form.value(QStringLiteral("RZBH")).toString() == code &&
        form.value(QStringLiteral("version")).toString() == version)
      return form;
  }
  return ZAZ_Dict();
}
