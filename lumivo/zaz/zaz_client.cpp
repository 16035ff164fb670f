// The audit log, the logins, the account, the logout and the server time.
#include "zaz/zaz_client.h"

#include <stdlib.h>
#include <string.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/network/rf_network_support.h"
#include "pdf/pdf_datetime.h"
#include "zaz_request.h"

namespace {

const char kAccountRoot[] = "/pas/api/v1";
const char kTrialRoot[] = "/zuq/api/v1";

zaz::Call MakeCall(const char* name, QThread* thread, QNetworkAccessManager* manager,
                   const QString& baseUrl, const QString& path) {
  zaz::Call call;
  call.name = name;
  call.thread = thread;
  call.manager = manager;
  call.baseUrl = baseUrl;
  call.path = path;
  return call;
}

// An audit entry: the account pairs in the query, the entry as a form.
int AddAuditLog(const char* name, int code, QThread* thread, QNetworkAccessManager* manager,
                const QString& baseUrl, const QString& path, const zaz::Pairs& query,
                const QString& actionKey, const QString& action, const QString& description) {
  zaz::Call call = MakeCall(name, thread, manager, baseUrl, path);
  call.query = query;
  call.verb = zaz::kPost;
  call.contentType = "application/x-www-form-urlencoded";
  call.body = RF_NetFormEncodePairs({{QStringLiteral("action_key"), actionKey},
                                     {QStringLiteral("action"), action},
                                     {QStringLiteral("desc"), description},
                                     {QStringLiteral("log_type"), QStringLiteral("action")},
                                     {QStringLiteral("log_level"), QStringLiteral("0")},
                                     {QStringLiteral("action_level"), QStringLiteral("1")},
                                     {QStringLiteral("signed"), QStringLiteral("1")},
                                     {QStringLiteral("reason"), QString()}});
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::SuccessObject(answer, root)) return code;
  return 0;
}

// The audit action of a login: {"action_class":..,"action_name":..} and a
// line feed.
QString LoginAction(const QString& actionName) {
  QJsonObject action;
  action.insert(QStringLiteral("action_class"), QObject::tr("/Offline-client login"));
  action.insert(QStringLiteral("action_name"), actionName);
  return QString::fromUtf8(QJsonDocument(action).toJson(QJsonDocument::Compact)) +
         QLatin1Char('\n');
}

struct LoginKind {
  const char* name;
  const char* path;
  const char* accountKey;  // first query key
  const char* tokenKey;    // token member of the answer
  int otherKindCode;       // the refusal that sends the caller elsewhere
  int failure;
};

const LoginKind kUserLogin = {"ZAZ_FetchUserToken", "/token", "username", "token", 20001, -2};
const LoginKind kSubjectLogin = {
    "ZAZ_FetchSubjectToken", "/sv_token", "id_card", "sv_token", 2033, -100};

int Login(const LoginKind& kind, QThread* thread, QNetworkAccessManager* manager,
          const QString& baseUrl, const QString& account, const QString& password, QString& token,
          QString& message) {
  // Nothing is sent or logged without a server (the machine's description
  // below would log a line).
  if (baseUrl.isEmpty()) return kind.failure;
  bool user = &kind == &kUserLogin;
  zaz::Call call =
      MakeCall(kind.name, thread, manager, baseUrl,
               QLatin1String(user ? kAccountRoot : kTrialRoot) + QLatin1String(kind.path));
  call.query = {{QLatin1String(kind.accountKey), account},
                {QStringLiteral("password"), password},
                {QStringLiteral("login_host"), RF_GetSystemInfo()}};
  call.hideUrl = true;
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::Complete(answer) || !zaz::ParseObject(answer.body, root))
    return kind.failure;
  if (!zaz::IsSuccess(root)) {
    message = zaz::Text(root, "message");
    return zaz::Code(root, "code") == kind.otherKindCode ? -25 : kind.failure;
  }
  const Json::Value* value = root.find(kind.tokenKey, kind.tokenKey + strlen(kind.tokenKey));
  QString received;
  if (value && value->isString())
    received = zaz::Text(root, kind.tokenKey);
  else if (value && value->isIntegral())
    received = QString::fromStdString(value->asString());
  if (received.isEmpty()) {
    token.clear();
    return kind.failure;
  }
  token = received;
  if (user) {
    ZAZ_AddUserAuditLog(thread, manager, baseUrl, token, account, QString(),
                        QStringLiteral("index_login"), LoginAction(QObject::tr("User login")),
                        QObject::tr("User[%1] login success!").arg(account));
  } else {
    ZAZ_AddSubjectAuditLog(thread, manager, baseUrl, token, account, QString(),
                           QStringLiteral("sv_index_login"),
                           LoginAction(QObject::tr("Subject login")),
                           QObject::tr("Subject[%1] login success!").arg(account));
  }
  return 0;
}

// The time service's answer, when it is a success.
bool TimeService(const char* name, QThread* thread, QNetworkAccessManager* manager,
                 const QString& baseUrl, const QString& token, Json::Value& root) {
  zaz::Call call =
      MakeCall(name, thread, manager, baseUrl, QLatin1String(kAccountRoot) + "/time_service");
  call.query = {{QStringLiteral("token"), token}};
  zaz::Answer answer;
  return zaz::Send(call, answer) && zaz::SuccessObject(answer, root);
}

QString LocalText(long epochSeconds) {
  pdf_datetime local;
  local.ToSystemDatetime(epochSeconds);
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d%c%02d:%02d", local.year, local.month,
                           local.day, local.hour, local.minute, local.second,
                           local.tzHour < 0 ? '-' : '+', std::abs(local.tzHour), local.tzMinute);
}

}  // namespace

int ZAZ_AddAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                    const QString& token, const QString& accountId, int kind,
                    const QString& projectId, const QString& actionKey, const QString& action,
                    const QString& description) {
  if (kind == ZAZ_ACCOUNT_SUBJECT)
    return ZAZ_AddSubjectAuditLog(thread, manager, baseUrl, token, accountId, projectId, actionKey,
                                  action, description);
  return ZAZ_AddUserAuditLog(thread, manager, baseUrl, token, accountId, projectId, actionKey,
                             action, description);
}

int ZAZ_AddUserAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                        const QString& token, const QString& userId, const QString& projectId,
                        const QString& actionKey, const QString& action,
                        const QString& description) {
  return AddAuditLog("ZAZ_AddUserAuditLog", -23, thread, manager, baseUrl,
                     QLatin1String(kAccountRoot) + "/gcp_system_log",
                     {{QStringLiteral("token"), token},
                      {QStringLiteral("uid"), userId},
                      {QStringLiteral("project_id"), projectId}},
                     actionKey, action, description);
}

int ZAZ_AddSubjectAuditLog(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                           const QString& subjectToken, const QString& idCard,
                           const QString& projectId, const QString& actionKey,
                           const QString& action, const QString& description) {
  return AddAuditLog("ZAZ_AddSubjectAuditLog", -101, thread, manager, baseUrl,
                     QLatin1String(kTrialRoot) + "/gcp_sv_system_log",
                     {{QStringLiteral("sv_token"), subjectToken},
                      {QStringLiteral("id_card"), idCard},
                      {QStringLiteral("project_id"), projectId}},
                     actionKey, action, description);
}

int ZAZ_FetchToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                   const QString& accountName, const QString& password, QString& token, int& kind,
                   QString& message) {
  kind = ZAZ_ACCOUNT_USER;
  int result = ZAZ_FetchUserToken(thread, manager, baseUrl, accountName, password, token, message);
  if (result != -25) return result;
  kind = ZAZ_ACCOUNT_SUBJECT;
  return ZAZ_FetchSubjectToken(thread, manager, baseUrl, accountName, password, token, message);
}

int ZAZ_FetchUserToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                       const QString& userName, const QString& password, QString& token,
                       QString& message) {
  return Login(kUserLogin, thread, manager, baseUrl, userName, password, token, message);
}

int ZAZ_FetchSubjectToken(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                          const QString& idCard, const QString& password, QString& subjectToken,
                          QString& message) {
  return Login(kSubjectLogin, thread, manager, baseUrl, idCard, password, subjectToken, message);
}

int ZAZ_FetchUser(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                  const QString& token, const QString& accountId, int kind, QByteArray& account) {
  bool subject = kind == ZAZ_ACCOUNT_SUBJECT;
  zaz::Call call = MakeCall(
      "ZAZ_FetchUser", thread, manager, baseUrl,
      subject ? QLatin1String(kTrialRoot) + "/sv_token" : QLatin1String(kAccountRoot) + "/token");
  call.query = {{subject ? QStringLiteral("sv_token") : QStringLiteral("token"), token}};
  call.verb = zaz::kPost;
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::SuccessObject(answer, root)) return -26;
  const char* key = subject ? "dm" : "user";
  const Json::Value* value = root.find(key, key + strlen(key));
  if (!value || !value->isObject()) return -26;
  Json::Value object = *value;
  if (subject) {
    object["uid"] = accountId.toStdString();
    const Json::Value* name = RF_JsonMember(object, "NAME");
    object["real_name"] = name ? *name : Json::Value(Json::nullValue);
  }
  account += zaz::CompactLine(object);
  return 0;
}

int ZAZ_Logout(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
               const QString& token) {
  zaz::Call call =
      MakeCall("ZAZ_Logout", thread, manager, baseUrl, QLatin1String(kAccountRoot) + "/token");
  call.query = {{QStringLiteral("token"), token}};
  call.verb = zaz::kDelete;
  zaz::Answer answer;
  Json::Value root;
  if (!zaz::Send(call, answer) || !zaz::SuccessObject(answer, root)) return -24;
  return 0;
}

int ZAZ_SyncTime(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                 const QString& token) {
  Json::Value root;
  return TimeService("ZAZ_SyncTime", thread, manager, baseUrl, token, root) ? 0 : -3;
}

int ZAZ_CheckTime(QThread* thread, QNetworkAccessManager* manager, const QString& baseUrl,
                  const QString& token, long& difference) {
  Json::Value root;
  if (!TimeService("ZAZ_CheckTime", thread, manager, baseUrl, token, root)) return -4;
  QString text = zaz::Text(root, "date_time");
  // All fourteen digits: the parser keeps the current time in fields it
  // does not find, which would compare the clock with itself.
  static const QRegularExpression kDate(
      QStringLiteral("^(D:)?\\d{14}(Z|[+-]\\d\\d('\\d\\d'?)?)?$"));
  if (!kDate.match(text).hasMatch()) return -4;
  pdf_datetime server;
  server.FromPDFDatetimeString(RF_QString2VXBS(text));
  if (server.month < 1 || server.month > 12 || server.day < 1 || server.day > 31 ||
      server.hour > 23 || server.minute > 59 || server.second > 59)
    return -4;
  long localSeconds = pdf_datetime().ToEpoch();
  RF_Log(RF_LOG_GENERAL, "server datetime: %s", text.toUtf8().constData());
  long serverSeconds = server.ToEpoch();
  difference = localSeconds - serverSeconds;
  RF_Log(RF_LOG_GENERAL, "Server time: %s, Local time: %s, time_diff: %ld",
         LocalText(serverSeconds).toUtf8().constData(),
         LocalText(localSeconds).toUtf8().constData(), difference);
  return 0;
}
