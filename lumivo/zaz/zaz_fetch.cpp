// The certificate, script and project-data fetches.
#include <string.h>

#include "framework/base/rf_json.h"
#include "zaz/zaz_client.h"
#include "zaz_request.h"

namespace {

const char kTrialRoot[] = "/zuq/api/v1";

QString Trial(const char* path) { return QLatin1String(kTrialRoot) + QLatin1String(path); }

zaz::Call MakeCall(const char* name, QThread* thread, QNetworkAccessManager* manager,
                   const QString& baseUrl, const QString& path, const zaz::Pairs& query) {
  zaz::Call call;
  call.name = name;
  call.thread = thread;
  call.manager = manager;
  call.baseUrl = baseUrl;
  call.path = path;
  call.query = query;
  return call;
}

// A JSON answer that refuses: typed application/json, an object, and a
// "status" other than "success". A file never looks like that, and taking
// it for one would store the server's refusal as the file.
bool IsRefusal(const zaz::Answer& answer) {
  QByteArray type = answer.contentType.split(';').first().trimmed().toLower();
  if (type != "application/json") return false;
  Json::Value root;
  if (!zaz::ParseObject(answer.body, root)) return false;
  return root.isMember("status") && !zaz::IsSuccess(root);
}

// The body of a complete HTTP 200 replaces `file`. `notFound`, when not 0,
// is the code for HTTP 404.
int FetchFile(const zaz::Call& call, int code, int notFound, QByteArray& file) {
  zaz::Answer answer;
  if (!zaz::Send(call, answer)) return code;
  if (notFound && answer.status == 404) return notFound;
  if (!zaz::Complete(answer) || IsRefusal(answer)) return code;
  file = answer.body;
  return 0;
}

enum Payload : int { kArray, kAnyValue, kWholeObject };

int FetchList(const zaz::Call& call, int code, const char* key, Payload payload, QByteArray& list) {
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::SuccessObject(answer, root)) return code;
  if (payload == kWholeObject) {
    list += zaz::CompactLine(root);
    return 0;
  }
  const Json::Value* value = root.find(key, key + strlen(key));
  if (!value || value->isNull()) return code;
  if (payload == kArray && !value->isArray()) return code;
  list += zaz::CompactLine(*value);
  return 0;
}

zaz::Pairs Token(const QString& token) { return {{QStringLiteral("token"), token}}; }

zaz::Pairs TokenProject(const QString& token, const QString& projectId) {
  return {{QStringLiteral("token"), token}, {QStringLiteral("project_id"), projectId}};
}

int FetchUserCert(const char* name, int code, const char* fileType, QThread* thread,
                  QNetworkAccessManager* manager, const QString& baseUrl, const QString& token,
                  const QString& userId, QByteArray& file) {
  zaz::Call call = MakeCall(name, thread, manager, baseUrl, Trial("/project_file"),
                            {{QStringLiteral("token"), token},
                             {QStringLiteral("uid"), userId},
                             {QStringLiteral("project_id"), QString()},
                             {QStringLiteral("file_id"), userId},
                             {QStringLiteral("file_type"), QLatin1String(fileType)}});
  return FetchFile(call, code, -27, file);
}

}  // namespace

int ZAZ_FetchCACert(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                    const QString& token, QByteArray& file) {
  return FetchFile(MakeCall("ZAZ_FetchCACert", thread, manager, baseUrl,
                            QStringLiteral("/pas/ds/data/simple_ca/cacert.pem"), Token(token)),
                   -5, 0, file);
}

int ZAZ_FetchUserPublicCert(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                            const QString& token, const QString& userId, QByteArray& file) {
  return FetchUserCert("ZAZ_FetchUserPublicCert", -6, "cert_cer", thread, manager, baseUrl, token,
                       userId, file);
}

int ZAZ_FetchUserPrivateCert(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& userId,
                             QByteArray& file) {
  return FetchUserCert("ZAZ_FetchUserPrivateCert", -7, "cert_pfx", thread, manager, baseUrl, token,
                       userId, file);
}

int ZAZ_FetchQVFormJS(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                      const QString& token, QByteArray& file) {
  return FetchFile(MakeCall("ZAZ_FetchQVFormJS", thread, manager, baseUrl,
                            QStringLiteral("/static/js/qv_form.js"), Token(token)),
                   -8, 0, file);
}

int ZAZ_FetchProjectList(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                         const QString& token, QByteArray& list) {
  return FetchList(MakeCall("ZAZ_FetchProjectList", thread, manager, baseUrl,
                            Trial("/record_project"), Token(token)),
                   -9, "project_list", kArray, list);
}

int ZAZ_FetchProjectJavascript(QThread* thread, QNetworkAccessManager* manager,
                               const QString& baseUrl, const QString& token, const QString& userId,
                               const QString& projectId, QByteArray& file) {
  return FetchFile(MakeCall("ZAZ_FetchProjectJavascript", thread, manager, baseUrl,
                            Trial("/record_project_file"),
                            {{QStringLiteral("token"), token},
                             {QStringLiteral("uid"), userId},
                             {QStringLiteral("project_id"), projectId},
                             {QStringLiteral("file_id"), QStringLiteral("project_js")},
                             {QStringLiteral("file_type"), QStringLiteral("project_js")}}),
                   -10, 0, file);
}

int ZAZ_FetchProjectDataSpec(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             QByteArray& list) {
  zaz::Pairs query = TokenProject(token, projectId);
  query.append({QStringLiteral("list_only"), QStringLiteral("1")});
  return FetchList(MakeCall("ZAZ_FetchProjectDataSpec", thread, manager, baseUrl,
                            Trial("/record_data_spec"), query),
                   -11, nullptr, kWholeObject, list);
}

int ZAZ_FetchProjectDict(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                         const QString& token, const QString& projectId, QByteArray& list) {
  return FetchList(MakeCall("ZAZ_FetchProjectDict", thread, manager, baseUrl,
                            Trial("/record_general_dictionary"), TokenProject(token, projectId)),
                   -12, "dictionary_list", kAnyValue, list);
}

int ZAZ_FetchProjectForms(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                          const QString& token, const QString& projectId, QByteArray& list) {
  return FetchList(MakeCall("ZAZ_FetchProjectForms", thread, manager, baseUrl,
                            Trial("/record_form"), TokenProject(token, projectId)),
                   -13, "form_list", kArray, list);
}

int ZAZ_FetchProjectTrialContents(QThread* thread, QNetworkAccessManager* manager,
                                  const QString& baseUrl, const QString& token,
                                  const QString& projectId, QByteArray& list) {
  return FetchList(MakeCall("ZAZ_FetchProjectTrialContents", thread, manager, baseUrl,
                            Trial("/record_trial_content"), TokenProject(token, projectId)),
                   -14, "trial_contents", kArray, list);
}

int ZAZ_FetchProjectSubjects(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& projectId,
                             QByteArray& list) {
  zaz::Pairs query = TokenProject(token, projectId);
  query.append({QStringLiteral("status_list"), QStringLiteral("[1, 2, 3, 4, 5, 6, 7]")});
  return FetchList(MakeCall("ZAZ_FetchProjectSubjects", thread, manager, baseUrl,
                            Trial("/record_subject"), query),
                   -16, "ps_list", kArray, list);
}

int ZAZ_FetchProjectFormFile(QThread* thread, QNetworkAccessManager* manager,
                             const QString& baseUrl, const QString& token, const QString& userId,
                             const QString& projectId, const QString& formFileId,
                             QByteArray& file) {
  return FetchFile(
      MakeCall("ZAZ_FetchProjectFormFile", thread, manager, baseUrl, Trial("/record_project_file"),
               {{QStringLiteral("token"), token},
                {QStringLiteral("uid"), userId},
                {QStringLiteral("project_id"), projectId},
                {QStringLiteral("file_id"), formFileId},
                {QStringLiteral("file_type"), QStringLiteral("certified_form")},
                {QStringLiteral("afid"), formFileId}}),
      -15, 0, file);
}

int ZAZ_FetchProjectTrialRecords(QThread* thread, QNetworkAccessManager* manager,
                                 const QString& baseUrl, const QString& token,
                                 const QString& projectId, QByteArray& records,
                                 QByteArray& statusList) {
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(MakeCall("ZAZ_FetchProjectTrialRecords", thread, manager, baseUrl,
                          Trial("/trial_record"), TokenProject(token, projectId)),
                 answer) ||
      !zaz::SuccessObject(answer, root))
    return -17;
  const Json::Value* list = RF_JsonMember(root, "trial_records");
  if (!list || !list->isArray()) return -17;
  const Json::Value* status = RF_JsonMember(root, "wc_status_list");
  if (status && status->isArray()) statusList += zaz::CompactLine(*status);
  records += zaz::CompactLine(*list);
  return 0;
}

int ZAZ_FetchProjectTrialRecordFile(QThread* thread, QNetworkAccessManager* manager,
                                    const QString& baseUrl, const QString& token,
                                    const QString& userId, const QString& projectId,
                                    const QMap<QString, QVariant>& record, QByteArray& file) {
  return FetchFile(
      MakeCall("ZAZ_FetchProjectTrialRecordFile", thread, manager, baseUrl, Trial("/project_file"),
               {{QStringLiteral("token"), token},
                {QStringLiteral("uid"), userId},
                {QStringLiteral("project_id"), projectId},
                {QStringLiteral("file_id"), record.value(QStringLiteral("taid")).toString()},
                {QStringLiteral("file_type"), QStringLiteral("att")}}),
      -18, 0, file);
}
