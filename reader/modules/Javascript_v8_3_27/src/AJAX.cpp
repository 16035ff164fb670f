/*
 * Gives form scripts blocking get and post requests, and offers the same request to other script
 * classes through JS_AjaxRequest. Both script methods go through ajax_request, which turns the
 * arguments into a URL and name/value pairs. JS_AjaxRequest then asks JS_AjaxAllowed about the
 * target, sends the request and turns the reply into a script value. The check has to come before
 * the network call, since it alone compares the target with the document's own origins and the
 * configured ones.
 */
#include "Javascript_v8_3_27/src/AJAX.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_docmodel.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

BEGIN_JS_STATIC_CONST(CJS_AJAX)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_AJAX)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_AJAX)
JS_STATIC_METHOD_ENTRY(get, 0)
JS_STATIC_METHOD_ENTRY(post, 0)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_AJAX, AJAX, AJAX)

namespace {

// scheme://host:port with the scheme's default port filled in; empty for
// a URL without scheme or host.
QString Origin(const QUrl& url) {
  // The port is written out so that an https URL without a port equals the same host with :443. A
  // scheme other than http or https with no port given ends in ":-1", which still compares equal
  // to itself.
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return QString();
  QString scheme = url.scheme().toLower();
  int port = url.port(scheme == QLatin1String("https")  ? 443
                      : scheme == QLatin1String("http") ? 80
                                                        : -1);
  return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
         QString::number(port);
}

// An empty text gives an empty origin. That can match no target, because JS_AjaxAllowed compares
// only when the target's own origin is not empty.
QString Origin(const vx_wstring& url) {
  if (url.IsEmpty()) return QString();
  return Origin(QUrl(RF_VXWS2QString(url.c_str())));
}

}  // namespace

bool JS_AjaxAllowed(CRF_Document* document, const QString& url) {
  QUrl target(url);
  QString origin = Origin(target);
  if (!origin.isEmpty()) {
    if (document &&
        (origin == Origin(document->m_wsSourceURL) || origin == Origin(document->m_wsSURL)))
      return true;
    // The setting is consulted only after the document's URLs fail to match, and also when there
    // is no document. Each item is reduced to its origin, so a path in it is ignored, and an item
    // without a scheme matches nothing.
    CRF_App* app = CRF_App::Get();
    CRF_Setting* settings = app ? app->GetSetting() : nullptr;
    if (settings) {
      QString listed =
          QString::fromUtf8(settings->GetUTF8String("app.script.ajax.origins", "").c_str());
      for (const QString& item :
           listed.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
        if (Origin(QUrl(item)) == origin) return true;
    }
  }
  // Only where it went: no path, query or credentials in the log.
  QString where = target.scheme() + QStringLiteral("://") + target.host();
  RF_Log(RF_LOG_SCRIPT, "AJAX: refused a request to %s", where.toUtf8().constData());
  return false;
}

bool JS_AjaxRequest(IRF_JSContext* cc, bool post, const QString& url,
                    const QMap<QString, QString>& params, CJS_Value& result) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr);
  CJS_Runtime* runtime = context->GetJSRuntime();
  VX_ASSERT(runtime != nullptr);
  if (url.isEmpty()) return false;
  // The refusal has already been logged by JS_AjaxAllowed; the script just sees the call fail.
  if (!JS_AjaxAllowed(runtime->GetDocument(), url)) return false;
  QByteArray reply;
  if (!CRF_Network::ajax_http_request(context->GetReaderApp(), post, url, params, reply))
    return false;
  Json::Value root;
  Json::Reader reader;
  // An answer that is not a JSON object counts as success with null, which lets a script tell it
  // from a refused or failed request.
  if (!reader.parse(reply.constData(), reply.constData() + reply.size(), root) ||
      !root.isObject()) {
    result.Attach(v8::Null(runtime->GetIsolate()), VT_null);
    return true;
  }
  v8::Isolate* isolate = runtime->GetIsolate();
  v8::Local<v8::Object> object = JS_NewFxDynamicObj(isolate, cc, -1);
  if (object.IsEmpty()) return false;
  Json::FastWriter writer;
  for (const std::string& name : root.getMemberNames()) {
    const Json::Value& member = root[name];
    std::string text;
    if (member.isString()) {
      // Strings are taken raw, without JSON quotes: {"n":5,"s":"a"} gives the texts "5" and "a".
      text = member.asString();
    } else {
      // Other values as their JSON text, so nothing the server sent is
      // silently dropped.
      text = writer.write(member);
      while (!text.empty() && text.back() == '\n') text.pop_back();
    }
    vx_wstring key = vx_wstring::FromUTF8(name.c_str(), static_cast<int>(name.size()));
    vx_wstring value = vx_wstring::FromUTF8(text.c_str(), static_cast<int>(text.size()));
    JS_PutObjectString(isolate, object, key.c_str(), value.c_str());
  }
  result = CJS_Value(isolate, object);
  return true;
}

bool AJAX::get(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
               vx_wstring& error) {
  return ajax_request(false, cc, params, result, error);
}

bool AJAX::post(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                vx_wstring& error) {
  return ajax_request(true, cc, params, result, error);
}

bool AJAX::ajax_request(bool post, IRF_JSContext* cc, const CJS_Parameters& params,
                        CJS_Value& result, vx_wstring&) {
  VX_ASSERT(cc != nullptr);
  if (params.GetSize() < 1 || params.GetSize() > 2) return false;
  QString url = RF_VXWS2QString(static_cast<vx_wstring>(params[0]).c_str());
  if (url.isEmpty()) return false;
  QMap<QString, QString> pairs;
  // A second argument that is not an object is ignored and the request goes out without pairs.
  if (params.GetSize() == 2 && params[1].GetType() == VT_object) {
    v8::Local<v8::Object> object = params[1];
    v8::Isolate* isolate = params[1].GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> names;
    // Own enumerable properties only; inherited ones are not sent. The map keeps the pairs sorted
    // by name, not in script order.
    if (!object.IsEmpty() && object->GetOwnPropertyNames(context).ToLocal(&names)) {
      for (uint32_t i = 0; i < names->Length(); i++) {
        v8::Local<v8::Value> name;
        if (!names->Get(context, i).ToLocal(&name)) continue;
        vx_wstring key = JS_ToString(name);
        if (key.IsEmpty()) continue;
        v8::Local<v8::Value> value;
        if (!object->Get(context, name).ToLocal(&value)) continue;
        pairs.insert(RF_VXWS2QString(key.c_str()), RF_VXWS2QString(JS_ToString(value).c_str()));
      }
    }
  }
  return JS_AjaxRequest(cc, post, url, pairs, result);
}
