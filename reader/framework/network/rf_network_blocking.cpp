// The blocking calls of CRF_Network: waits with time-outs, and the server
// calls built on them.
#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_network_support.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_datetime.h"

namespace {

std::mutex g_limitsLock;
RF_NetworkLimits g_limits;

enum WaitOutcome : int { kWaitEnded, kWaitTimedOut, kWaitInterrupted, kWaitNoNetwork };

QByteArray LogUrl(const QNetworkReply* reply, bool hideUrl) {
  if (hideUrl) return QByteArray();
  return RF_LogSafeUrl(reply->url()).toUtf8();
}

// Logs errors and TLS failures of the reply and notes its progress while a
// wait runs. TLS errors are never ignored, so the reply fails.
class ReplyWatch : public QObject {
 public:
  ReplyWatch(QNetworkReply* reply, bool hideUrl) : m_pReply(reply), m_bHideUrl(hideUrl) {
    m_SinceProgress.start();
    connect(reply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError code) {
      // A time-out abort is logged as such, not as an error.
      if (m_bAborting) return;
      RF_Log(RF_LOG_GENERAL, "Network Error: code=%d, message=%s, url=%s", static_cast<int>(code),
             RF_NetSafeErrorText(m_pReply).toUtf8().constData(),
             LogUrl(m_pReply, m_bHideUrl).constData());
    });
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
      QStringList texts;
      for (const QSslError& error : errors) texts << error.errorString();
      RF_Log(RF_LOG_GENERAL, "SSL Error: %s, url=%s",
             texts.join(QStringLiteral("; ")).toUtf8().constData(),
             LogUrl(m_pReply, m_bHideUrl).constData());
    });
    auto progress = [this] { m_SinceProgress.restart(); };
    connect(reply, &QNetworkReply::downloadProgress, this, progress);
    connect(reply, &QNetworkReply::uploadProgress, this, progress);
    connect(reply, &QNetworkReply::metaDataChanged, this, progress);
    connect(reply, &QIODevice::readyRead, this, progress);
  }

  qint64 SinceProgress() const { return m_SinceProgress.elapsed(); }

  void AbortForTimeOut(const char* what, int limitMs) {
    RF_Log(RF_LOG_GENERAL, "Network Timeout: %s %d ms, url=%s", what, limitMs,
           LogUrl(m_pReply, m_bHideUrl).constData());
    m_bAborting = true;
    m_pReply->abort();
  }

 private:
  QNetworkReply* m_pReply;
  bool m_bHideUrl;
  bool m_bAborting = false;
  QElapsedTimer m_SinceProgress;
};

bool NetworkInaccessible(QNetworkReply* reply) {
  QNetworkAccessManager* manager = reply->manager();
  if (!manager) return false;
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  return manager->networkAccessible() == QNetworkAccessManager::NotAccessible;
  QT_WARNING_POP
}

WaitOutcome Wait(QThread* thread, QNetworkReply* reply, bool hideUrl, int timeoutMs,
                 bool noOverallTimeout, int stallMs) {
  if (!reply) return kWaitEnded;
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  ReplyWatch watch(reply, hideUrl);
  if (reply->isFinished()) return kWaitEnded;
  if (thread) {
    QElapsedTimer overall;
    overall.start();
    for (;;) {
      if (reply->isFinished()) return kWaitEnded;
      if (thread->isInterruptionRequested()) return kWaitInterrupted;
      if (NetworkInaccessible(reply)) return kWaitNoNetwork;
      if (!noOverallTimeout && overall.elapsed() >= timeoutMs) {
        watch.AbortForTimeOut("overall", timeoutMs);
        return kWaitTimedOut;
      }
      if (watch.SinceProgress() >= stallMs) {
        watch.AbortForTimeOut("no progress", stallMs);
        return kWaitTimedOut;
      }
      QEventLoop slice;
      QTimer::singleShot(limits.sliceMs, &slice, &QEventLoop::quit);
      QObject::connect(reply, &QNetworkReply::finished, &slice, &QEventLoop::quit);
      slice.exec();
    }
  }
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
  bool timedOut = false;
  QTimer overall;
  overall.setSingleShot(true);
  QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    watch.AbortForTimeOut("overall", timeoutMs);
    loop.quit();
  });
  // Without an overall limit a silent server would hold the caller for
  // ever: the no-progress limit still applies.
  QTimer stall;
  QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
    if (watch.SinceProgress() < stallMs) return;
    timedOut = true;
    watch.AbortForTimeOut("no progress", stallMs);
    loop.quit();
  });
  if (noOverallTimeout)
    stall.start(qMin(limits.sliceMs, stallMs));
  else
    overall.start(timeoutMs);
  loop.exec();
  return timedOut ? kWaitTimedOut : kWaitEnded;
}

// One blocking request; the body goes to `out` only on HTTP 200 with no
// error and the whole announced length.
struct Request {
  QThread* thread = nullptr;
  QNetworkAccessManager* manager = nullptr;
  QUrl url;
  QByteArray verb = "GET";
  QByteArray body;
  QByteArray contentType;
  bool followRedirects = false;
  int timeoutMs = 15000;
  const char* logName = nullptr;
};

bool Perform(const Request& request, QByteArray& out) {
  if (!request.url.isValid() || request.url.isEmpty()) return false;
  QNetworkAccessManager* manager = request.manager;
  if (!manager && RF_GetAppServices()) manager = RF_GetAppServices()->GetNetworkAccessManager();
  // A manager serves the thread it lives on; another thread gets its own.
  std::unique_ptr<QNetworkAccessManager> own;
  if (!manager || manager->thread() != QThread::currentThread()) {
    if (!manager && !request.thread) return false;
    own.reset(new QNetworkAccessManager);
    manager = own.get();
  }
  QNetworkRequest req(request.url);
  RF_NetSetRedirects(req, request.followRedirects);
  if (!request.contentType.isEmpty())
    req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
  if (request.logName) RF_Log_UrlStart(RF_LOG_GENERAL, request.logName, request.url);
  QNetworkReply* reply =
      request.verb == "POST" ? manager->post(req, request.body) : manager->get(req);
  // The body is read as it arrives, so that a huge one is refused early.
  qint64 cap = CRF_Network::GetLimits().maxMemoryBody;
  QByteArray received;
  bool tooLarge = false;
  QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
    received += reply->readAll();
    if (received.size() > cap && !tooLarge) {
      tooLarge = true;
      RF_Log(RF_LOG_GENERAL, "Network Error: body larger than %lld bytes, url=%s",
             static_cast<long long>(cap), RF_LogSafeUrl(request.url).toUtf8().constData());
      reply->abort();
    }
  });
  WaitOutcome outcome = Wait(request.thread, reply, false, request.timeoutMs, false,
                             CRF_Network::GetLimits().stallMs);
  // A reply that reported an error ends by itself; aborting it again would
  // report a second error.
  if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
  if (!tooLarge && reply->isOpen()) received += reply->readAll();
  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  bool ok = outcome == kWaitEnded && !tooLarge && reply->error() == QNetworkReply::NoError &&
            status == 200 && RF_NetLengthMatches(reply, received.size());
  if (request.logName) RF_Log_UrlEnd(RF_LOG_GENERAL, request.logName, request.url, status);
  QObject::disconnect(reply, nullptr, nullptr, nullptr);
  delete reply;
  if (ok) out = received;
  return ok;
}

int NetworkTimeout() {
  IRF_AppServices* app = RF_GetAppServices();
  return app ? app->GetNetworkTimeout() : 15000;
}

QString UrlText(const wchar_t* url) { return RF_VXWS2QString(url); }

// The JSON object of a successful server answer ("status" "success").
bool SuccessObject(const QByteArray& body, QJsonObject& object) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  object = doc.object();
  return object.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

}  // namespace

void CRF_Network::SetLimits(const RF_NetworkLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsLock);
  g_limits = limits;
}

RF_NetworkLimits CRF_Network::GetLimits() {
  std::lock_guard<std::mutex> lock(g_limitsLock);
  return g_limits;
}

void CRF_Network::WaitForReplyFinished(QThread* thread, QNetworkReply* reply, bool hideUrl,
                                       int timeoutMs, bool noOverallTimeout) {
  Wait(thread, reply, hideUrl, timeoutMs, noOverallTimeout, GetLimits().stallMs);
}

void CRF_Network::WaitForUploadReplyFinished(QThread* thread, QNetworkReply* reply, bool hideUrl) {
  IRF_AppServices* app = RF_GetAppServices();
  Wait(thread, reply, hideUrl, app ? app->GetUploadTimeout() : 30000, false,
       GetLimits().uploadStallMs);
}

bool CRF_Network::ajax_http_request(IRF_NetworkHost* reader, bool post, const QString& url,
                                    const QMap<QString, QString>& params, QByteArray& reply) {
  IRF_AppServices* app = RF_GetAppServices();
  if (!reader || url.isEmpty() || !app || !app->GetNetworkAccessManager()) return false;
  Request request;
  request.manager = app->GetNetworkAccessManager();
  request.timeoutMs = app->GetNetworkTimeout();
  request.logName = "ajax_http_request";
  QByteArray form = RF_NetFormEncode(params);
  if (post) {
    request.url = QUrl(url);
    request.verb = "POST";
    request.body = form;
    request.contentType = "application/x-www-form-urlencoded";
  } else {
    request.url = RF_NetAppendQuery(url, form);
  }
  return Perform(request, reply);
}

bool CRF_Network::PostData(const QString& url, const QByteArray& body,
                           const QByteArray& contentType, QByteArray& reply) {
  IRF_AppServices* app = RF_GetAppServices();
  if (url.isEmpty() || !app || !app->GetNetworkAccessManager()) return false;
  Request request;
  request.manager = app->GetNetworkAccessManager();
  request.timeoutMs = app->GetNetworkTimeout();
  request.logName = "PostData";
  request.url = QUrl(url);
  request.verb = "POST";
  request.body = body;
  request.contentType = contentType;
  return Perform(request, reply);
}

int CRF_Network::GetServerFileData(QThread* thread, QNetworkAccessManager* manager,
                                   const wchar_t* url, QByteArray& data, bool follow_redirects) {
  QString text = UrlText(url);
  if (text.isEmpty()) return 0;
  Request request;
  request.thread = thread;
  request.manager = manager;
  request.url = QUrl(text);
  request.followRedirects = follow_redirects;
  request.timeoutMs = NetworkTimeout();
  request.logName = "GetServerFileData";
  return Perform(request, data) ? 1 : 0;
}

int CRF_Network::GetServerTime(IRF_NetworkHost* reader, const wchar_t* url, pdf_datetime& out) {
  QString text = UrlText(url);
  if (!reader || text.isEmpty() || !RF_GetAppServices()) return 0;
  Request request;
  request.url = QUrl(text);
  request.timeoutMs = NetworkTimeout();
  request.logName = "GetServerTime";
  QElapsedTimer took;
  took.start();
  QByteArray body;
  QJsonObject object;
  if (!Perform(request, body) || !SuccessObject(body, object)) return 0;
  QJsonValue value = object.value(QStringLiteral("date_time"));
  if (!value.isString()) return 0;
  // At least a year: the parser keeps the current time for other texts.
  static const QRegularExpression kDate(QStringLiteral("^(D:)?\\d{4}"));
  if (!kDate.match(value.toString()).hasMatch()) return 0;
  pdf_datetime time;
  time.FromPDFDatetimeString(RF_QString2VXBS(value.toString()));
  if (time.year == 0 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
      time.hour > 23 || time.minute > 59 || time.second > 59)
    return 0;
  time.AddSeconds(static_cast<int>((took.elapsed() + 500) / 1000));
  out = time;
  return 1;
}

QList<QMap<QString, QVariant>> CRF_Network::GetFormClassList(IRF_NetworkHost* reader,
                                                             const wchar_t* url) {
  QList<QMap<QString, QVariant>> list;
  QString text = UrlText(url);
  if (!reader || text.isEmpty() || !RF_GetAppServices()) return list;
  Request request;
  request.url = QUrl(text);
  request.timeoutMs = NetworkTimeout();
  request.logName = "GetFormClassList";
  QByteArray body;
  QJsonObject object;
  if (!Perform(request, body) || !SuccessObject(body, object)) return list;
  for (const QJsonValue& item : object.value(QStringLiteral("form_class_list")).toArray()) {
    if (item.isObject()) list.append(item.toObject().toVariantMap());
  }
  return list;
}

QSet<QString> CRF_Network::GetMarkList(IRF_NetworkHost* reader, const wchar_t* url) {
  QSet<QString> names;
  QString text = UrlText(url);
  if (!reader || text.isEmpty() || !RF_GetAppServices()) return names;
  Request request;
  request.url = QUrl(text);
  request.timeoutMs = NetworkTimeout();
  request.logName = "GetMarkList";
  QByteArray body;
  QJsonObject object;
  if (!Perform(request, body) || !SuccessObject(body, object)) return names;
  QString listKey = QStringLiteral("mark_list");
  QString nameKey = QStringLiteral("field");
  if (!object.value(listKey).isArray()) {
    listKey = QStringLiteral("qrr_list");
    nameKey = QStringLiteral("name");
  }
  for (const QJsonValue& item : object.value(listKey).toArray()) {
    QString name = item.toObject().value(nameKey).toString();
    if (!name.isEmpty()) names.insert(name);
  }
  return names;
}

namespace {

// Runs `apply` on the reader's GUI thread: at once when already there,
// else queued behind what the worker posted before (it runs when the GUI
// thread next looks at its events, and not at all once the reader is gone).
template <class Apply>
void OnGuiThread(IRF_NetworkHost* reader, Apply apply) {
  QObject* context = reader->GetGuiContext();
  if (!context || context->thread() == QThread::currentThread()) {
    apply();
    return;
  }
  QMetaObject::invokeMethod(context, apply, Qt::QueuedConnection);
}

// The members of a server answer as jsoncpp values (large integers keep
// their digits).
bool JsonSuccess(const QByteArray& body, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowSpecialFloats"] = false;
  if (!RF_ParseJson(builder, body.constData(), body.constData() + body.size(), root)) return false;
  if (!root.isObject()) return false;
  const Json::Value* status = RF_JsonMember(root, "status");
  return status && status->isString() && status->asString() == "success";
}

QString Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return QString::fromStdString(Json::writeString(builder, value));
}

}  // namespace

int CRF_Network::UpdateDataSpec(IRF_NetworkHost* reader, const wchar_t* url) {
  QString text = UrlText(url);
  IRF_AppServices* app = RF_GetAppServices();
  if (!reader || text.isEmpty() || !app || !app->GetNetworkAccessManager()) return 0;
  Request request;
  request.manager = app->GetNetworkAccessManager();
  request.url = QUrl(text);
  request.timeoutMs = app->GetNetworkTimeout();
  request.logName = "UpdateDataSpec";
  QByteArray body;
  if (!Perform(request, body) || body.isEmpty()) return 0;
  // Checked here, so that a worker learns the outcome before the GUI thread
  // applies the document.
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return 0;
  OnGuiThread(reader, [reader, body] { CRF_DataSpecConfig::UpdateFromJson(reader, body); });
  return 1;
}

bool CRF_Network::UpdateGlobalVarSet(QThread* thread, QNetworkAccessManager* manager,
                                     IRF_NetworkHost* reader, const wchar_t* url) {
  QString text = UrlText(url);
  if (!reader || text.isEmpty() || !RF_GetAppServices()) return false;
  Request request;
  request.thread = thread;
  request.manager = manager;
  request.url = QUrl(text);
  request.timeoutMs = NetworkTimeout();
  request.logName = "UpdateGlobalVarSet";
  QByteArray body;
  Json::Value root;
  if (!Perform(request, body) || !JsonSuccess(body, root)) return false;
  struct Member {
    const char* key;
    bool wantObject;
    void (IRF_NetworkHost::*set)(const QString&);
  };
  static const Member kMembers[] = {
      {"global_data", true, &IRF_NetworkHost::SetGlobalDataJson},
      {"subject_data", false, &IRF_NetworkHost::SetSubjectDataJson},
      {"sas_data", true, &IRF_NetworkHost::SetSASDataJson},
  };
  QList<QPair<void (IRF_NetworkHost::*)(const QString&), QString>> updates;
  for (const Member& member : kMembers) {
    const Json::Value* value = root.find(member.key, member.key + strlen(member.key));
    if (!value || (member.wantObject ? !value->isObject() : !value->isArray())) continue;
    updates.append(qMakePair(member.set, Compact(*value)));
  }
  OnGuiThread(reader, [reader, updates] {
    for (const auto& update : updates) (reader->*update.first)(update.second);
  });
  return true;
}

QByteArray CRF_Network::GetDictionaryList(QThread* thread, const wchar_t* url,
                                          const char* logName) {
  QString text = UrlText(url);
  if (text.isEmpty() || !RF_GetAppServices()) return QByteArray();
  Request request;
  request.thread = thread;
  request.url = QUrl(text);
  request.timeoutMs = NetworkTimeout();
  request.logName = logName;
  QByteArray body;
  QJsonObject object;
  if (!Perform(request, body) || !SuccessObject(body, object)) return QByteArray();
  QJsonValue list = object.value(QStringLiteral("dictionary_list"));
  if (!list.isArray()) return QByteArray();
  return QJsonDocument(list.toArray()).toJson(QJsonDocument::Compact);
}
