// The script object "app": message boxes and beeps through the reader, the
// logical scripts of the data specification, a script run in the
// script's own document, and three messages to the web page. Most other
// members of the classic application object are kept as names that answer
// a fixed value or nothing. The app owns the timers its scripts start.
#ifndef JS_APP_H
#define JS_APP_H

#include <vector>

#include "Javascript_v8_3_27/src/JS_Define.h"

class CJS_Runtime;
class CJS_Context;

class app : public CJS_EmbedObj {
 public:
  explicit app(CJS_Object* object);
  ~app() override;

#define JS_APP_PROP(name) bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error)
  JS_APP_PROP(activeDocs);
  JS_APP_PROP(calculate);
  JS_APP_PROP(formsVersion);
  JS_APP_PROP(fs);
  JS_APP_PROP(fullscreen);
  JS_APP_PROP(language);
  JS_APP_PROP(media);
  JS_APP_PROP(platform);
  JS_APP_PROP(runtimeHighlight);
  JS_APP_PROP(viewerType);
  JS_APP_PROP(viewerVariation);
  JS_APP_PROP(viewerVersion);
#undef JS_APP_PROP

#define JS_APP_METHOD(name) \
  bool name(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error)
  JS_APP_METHOD(alert);
  JS_APP_METHOD(beep);
  JS_APP_METHOD(browseForDoc);
  JS_APP_METHOD(clearInterval);
  JS_APP_METHOD(clearTimeOut);
  JS_APP_METHOD(execDialog);
  JS_APP_METHOD(execMenuItem);
  JS_APP_METHOD(findComponent);
  JS_APP_METHOD(goBack);
  JS_APP_METHOD(goForward);
  JS_APP_METHOD(launchURL);
  JS_APP_METHOD(mailMsg);
  JS_APP_METHOD(newFDF);
  JS_APP_METHOD(newDoc);
  JS_APP_METHOD(openDoc);
  JS_APP_METHOD(openFDF);
  JS_APP_METHOD(popUpMenuEx);
  JS_APP_METHOD(popUpMenu);
  JS_APP_METHOD(response);
  JS_APP_METHOD(setInterval);
  JS_APP_METHOD(setTimeOut);
  JS_APP_METHOD(getLogicalScript);
  JS_APP_METHOD(setLogicalScript);
  JS_APP_METHOD(execPDFScript);
  JS_APP_METHOD(log);
  JS_APP_METHOD(execExternalScript);
  JS_APP_METHOD(execExternalEvent);
#undef JS_APP_METHOD

  // "C:\forms\a.pdf" <-> "/C/forms/a.pdf".
  static vx_wstring SysPathToPDFPath(const vx_wstring& path);
  static vx_wstring PDFPathToSysPath(const vx_wstring& path);

  // A firing of one of this app's timers.
  void TimerProc(CJS_Timer* timer) override;
  // Runs a timer's script in a context of its own, as an external event;
  // skipped while the runtime waits on a modal reader call.
  static void RunJsScript(CJS_Runtime* runtime, const vx_wstring& script);
  int CountTimers() const { return static_cast<int>(m_aTimer.size()); }

 private:
  bool StartTimer(CJS_Context* context, const CJS_Parameters& params, int type, CJS_Value& result,
                  vx_wstring& error);
  bool ClearTimer(CJS_Context* context, const CJS_Parameters& params, vx_wstring& error);

  std::vector<CJS_Timer*> m_aTimer;
  bool m_bCalculate;
  bool m_bRuntimeHighlight;
};

class CJS_App : public CJS_Object {
 public:
  explicit CJS_App(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_App);

  JS_STATIC_PROP(activeDocs, app);
  JS_STATIC_PROP(calculate, app);
  JS_STATIC_PROP(formsVersion, app);
  JS_STATIC_PROP(fs, app);
  JS_STATIC_PROP(fullscreen, app);
  JS_STATIC_PROP(language, app);
  JS_STATIC_PROP(media, app);
  JS_STATIC_PROP(platform, app);
  JS_STATIC_PROP(runtimeHighlight, app);
  JS_STATIC_PROP(viewerType, app);
  JS_STATIC_PROP(viewerVariation, app);
  JS_STATIC_PROP(viewerVersion, app);

  JS_STATIC_METHOD(alert, app);
  JS_STATIC_METHOD(beep, app);
  JS_STATIC_METHOD(browseForDoc, app);
  JS_STATIC_METHOD(clearInterval, app);
  JS_STATIC_METHOD(clearTimeOut, app);
  JS_STATIC_METHOD(execDialog, app);
  JS_STATIC_METHOD(execMenuItem, app);
  JS_STATIC_METHOD(findComponent, app);
  JS_STATIC_METHOD(goBack, app);
  JS_STATIC_METHOD(goForward, app);
  JS_STATIC_METHOD(launchURL, app);
  JS_STATIC_METHOD(mailMsg, app);
  JS_STATIC_METHOD(newFDF, app);
  JS_STATIC_METHOD(newDoc, app);
  JS_STATIC_METHOD(openDoc, app);
  JS_STATIC_METHOD(openFDF, app);
  JS_STATIC_METHOD(popUpMenuEx, app);
  JS_STATIC_METHOD(popUpMenu, app);
  JS_STATIC_METHOD(response, app);
  JS_STATIC_METHOD(setInterval, app);
  JS_STATIC_METHOD(setTimeOut, app);
  JS_STATIC_METHOD(getLogicalScript, app);
  JS_STATIC_METHOD(setLogicalScript, app);
  JS_STATIC_METHOD(execPDFScript, app);
  JS_STATIC_METHOD(log, app);
  JS_STATIC_METHOD(execExternalScript, app);
  JS_STATIC_METHOD(execExternalEvent, app);
};

#endif  // JS_APP_H
