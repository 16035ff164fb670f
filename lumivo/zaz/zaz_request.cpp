#include "zaz_request.h"

#include <json/reader.h>
#include <string.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_network_support.h"
#include "zaz/zaz_client.h"

const char* const ZAZ_ALLOW_PLAIN_HTTP_KEY = "app.zaz.login.allowplainhttp";

namespace zaz {

namespace {

bool AllowPlainHttp(IRF_AppServices* app) {
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  return setting && setting->GetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, 0) != 0;
}

bool CredentialsMayTravel(const QUrl& url, IRF_AppServices* app) {
  QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && AllowPlainHttp(app);
}

}  // namespace

bool Send(const Call& call, Answer& answer) {
  if (call.baseUrl.isEmpty()) return false;
  IRF_AppServices* app = RF_GetAppServices();
  QNetworkAccessManager* manager = call.manager;
  if (!manager && app) manager = app->GetNetworkAccessManager();
  if (!manager) return false;
  // A manager serves the thread it lives on; a worker that passed none (or
  // another thread's) gets one of its own for this call.
  std::unique_ptr<QNetworkAccessManager> own;
  if (manager->thread() != QThread::currentThread()) {
    own.reset(new QNetworkAccessManager);
    manager = own.get();
  }
  // Every value is percent-encoded: a password with "&" or "#" arrives
  // whole and no value can add parameters of its own.
  QUrl url = RF_NetAppendQuery(call.baseUrl + call.path, RF_NetFormEncodePairs(call.query));
  if (!url.isValid()) return false;
  if (call.credentials && !CredentialsMayTravel(url, app)) {
    RF_Log(RF_LOG_GENERAL, "%s: refused: credentials travel over https only, url=%s", call.name,
           RF_LogSafeUrl(url).toUtf8().constData());
    return false;
  }

  QNetworkRequest request(url);
  RF_NetSetRedirects(request, false);
  QByteArray body = call.body;
  // Read in place from the caller's bytes (which outlive the call): a copy
  // of a large file would cost a second buffer of its size.
  std::unique_ptr<QIODevice> upload;
  if (call.upload) {
    QByteArray contentType;
    upload.reset(RF_NetNewUploadBodyDevice(call.fileName, *call.fileData, contentType));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
  } else if (!call.contentType.isEmpty()) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, call.contentType);
  } else if (call.verb == kPost) {
    // What Qt would send anyway for a POST without a type, said here.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  }

  RF_Log_UrlStart(RF_LOG_GENERAL, call.name, url);
  QNetworkReply* reply = nullptr;
  if (call.upload)
    reply = manager->post(request, upload.get());
  else if (call.verb == kPost)
    reply = manager->post(request, body);
  else if (call.verb == kDelete)
    reply = manager->deleteResource(request);
  else
    reply = manager->get(request);
  body.clear();
  if (!reply) return false;
  if (reply->isFinished() && reply->error() != QNetworkReply::NoError) {
    delete reply;
    return false;
  }
  // The body is read as it arrives, so that a huge one is refused early.
  const qint64 cap = CRF_Network::GetLimits().maxMemoryBody;
  QByteArray received;
  bool tooLarge = false;
  QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
    received += reply->readAll();
    if (received.size() > cap && !tooLarge) {
      tooLarge = true;
      RF_Log(RF_LOG_GENERAL, "%s: body larger than %lld bytes, url=%s", call.name,
             static_cast<long long>(cap), RF_LogSafeUrl(url).toUtf8().constData());
      reply->abort();
    }
  });
  if (call.upload) {
    CRF_Network::WaitForUploadReplyFinished(call.thread, reply, call.hideUrl);
  } else {
    // Logins too are bounded by the network time-out: a server that
    // accepts and never answers must not hold the GUI thread.
    CRF_Network::WaitForReplyFinished(call.thread, reply, call.hideUrl,
                                      app ? app->GetNetworkTimeout() : 15000, false);
  }
  // Interrupted or without network: the reply is still running.
  if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
  if (!tooLarge && reply->isOpen()) received += reply->readAll();
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  RF_Log_UrlEnd(RF_LOG_GENERAL, call.name, url, answer.status);
  // A 200 cut short by a time-out or a closed connection is no answer.
  answer.whole = !tooLarge && reply->error() == QNetworkReply::NoError &&
                 RF_NetLengthMatches(reply, received.size());
  answer.contentType = reply->rawHeader("Content-Type");
  answer.body = received;
  QObject::disconnect(reply, nullptr, nullptr, nullptr);
  delete reply;
  return true;
}

bool ParseObject(const QByteArray& body, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["allowComments"] = false;
  builder["allowSpecialFloats"] = false;
  builder["failIfExtra"] = true;
  if (!RF_ParseJson(builder, body.constData(), body.constData() + body.size(), root)) return false;
  return root.isObject();
}

bool IsSuccess(const Json::Value& root) {
  const Json::Value* status = RF_JsonMember(root, "status");
  return status && status->isString() && status->asString() == "success";
}

bool SuccessObject(const Answer& answer, Json::Value& root) {
  return Complete(answer) && ParseObject(answer.body, root) && IsSuccess(root);
}

QString Text(const Json::Value& root, const char* key) {
  const Json::Value* value = root.isObject() ? root.find(key, key + strlen(key)) : nullptr;
  if (!value || !value->isString()) return QString();
  const char* begin = nullptr;
  const char* end = nullptr;
  value->getString(&begin, &end);
  return QString::fromUtf8(begin, static_cast<int>(end - begin));
}

int Code(const Json::Value& root, const char* key) {
  const Json::Value* value = root.isObject() ? root.find(key, key + strlen(key)) : nullptr;
  if (!value) return 0;
  if (value->isInt()) return value->asInt();
  if (value->isDouble() && value->isConvertibleTo(Json::intValue)) {
    double number = value->asDouble();
    if (std::floor(number) == number) return static_cast<int>(number);
  }
  return 0;
}

namespace {

void AppendString(std::string& out, const char* begin, const char* end) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char* p = begin; p != end; ++p) {
    unsigned char ch = static_cast<unsigned char>(*p);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (ch < 0x20) {
          out += "\\u00";
          out += kHex[ch >> 4];
          out += kHex[ch & 15];
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  out += '"';
}

// The shortest text that reads back as the same double, laid out as
// Python's repr: positional from 1e-4 up to below 1e16 with at least one
// decimal, exponent form otherwise.
void AppendReal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t e = text.find('e');
  int exponent = std::stoi(text.substr(e + 1));
  std::string digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  int point = exponent + 1;                   // digits before the point
  if (negative) out += '-';
  if (point > -4 && point <= 16) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-point), '0');
      out += digits;
    } else if (point >= static_cast<int>(digits.size())) {
      out += digits;
      out.append(static_cast<size_t>(point) - digits.size(), '0');
      out += ".0";
    } else {
      out += digits.substr(0, static_cast<size_t>(point));
      out += '.';
      out += digits.substr(static_cast<size_t>(point));
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  char tail[16];
  snprintf(tail, sizeof(tail), "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += tail;
}

void AppendValue(std::string& out, const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      out += "null";
      break;
    case Json::intValue:
      out += std::to_string(value.asLargestInt());
      break;
    case Json::uintValue:
      out += std::to_string(value.asLargestUInt());
      break;
    case Json::realValue:
      AppendReal(out, value.asDouble());
      break;
    case Json::booleanValue:
      out += value.asBool() ? "true" : "false";
      break;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      AppendString(out, begin, end);
      break;
    }
    case Json::arrayValue: {
      out += '[';
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        if (i) out += ',';
        AppendValue(out, value[i]);
      }
      out += ']';
      break;
    }
    case Json::objectValue: {
      // jsoncpp keeps members in byte order of their names, which for
      // UTF-8 is the order of their code points.
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        std::string name = it.name();
        AppendString(out, name.data(), name.data() + name.size());
        out += ':';
        AppendValue(out, *it);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

QByteArray CompactLine(const Json::Value& value) {
  std::string out;
  AppendValue(out, value);
  out += '\n';
  return QByteArray(out.data(), static_cast<int>(out.size()));
}

}  // namespace zaz
