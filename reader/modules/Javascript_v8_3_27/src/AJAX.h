// The script object "AJAX": a blocking HTTP request (get or post) whose
// JSON object reply comes back as an object of texts. Tabrix_Ajax shares
// the request and the reply reader.
//
// Requests reach only the origin (scheme, host, port) of the document's
// source or save URL, or an origin listed in the setting
// "app.script.ajax.origins" (space- or comma-separated, empty by
// default); anything else is refused, with one "script" log line naming
// scheme://host, before a byte is sent. Redirects are not followed.
#ifndef JS_AJAX_H
#define JS_AJAX_H

#include <QMap>
#include <QString>

#include "Javascript_v8_3_27/src/JS_Define.h"

class CRF_Document;

class AJAX : public CJS_EmbedObj {
 public:
  explicit AJAX(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~AJAX() override {}

  bool get(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error);
  bool post(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error);
  bool ajax_request(bool post, IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                    vx_wstring& error);
};

class CJS_AJAX : public CJS_Object {
 public:
  explicit CJS_AJAX(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_AJAX);
  JS_STATIC_METHOD(get, AJAX);
  JS_STATIC_METHOD(post, AJAX);
};

// Whether scripts of the document may send to the URL (see above); a
// refusal is logged.
bool JS_AjaxAllowed(CRF_Document* document, const QString& url);
// The request of both script families: false when refused, failed or not
// answered with 200; else true with `result` the reply object (members
// in name order, strings as they are, other values as their JSON text)
// or null for a reply that is no JSON object.
bool JS_AjaxRequest(IRF_JSContext* cc, bool post, const QString& url,
                    const QMap<QString, QString>& params, CJS_Value& result);

#endif  // JS_AJAX_H
