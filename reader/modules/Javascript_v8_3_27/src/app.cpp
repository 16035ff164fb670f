/*
 * Answers what document scripts read from and call on the app object: fixed viewer facts, message
 * boxes, mail, sounds, timers, nested scripts and messages to the hosting page. Most calls go from
 * the script's context to its runtime or the reader and pass quietly when the reader is absent.
 * Timers take the longest path: StartTimer lists them in m_aTimer and hands the script a TimerObj,
 * TimerProc runs their script through RunJsScript, and ClearTimer or the destructor disposes of
 * them. The runtime's m_bBlocking flag ties the parts together: while a message box or a mail call
 * holds it, timer scripts do not run.
 */
#include "Javascript_v8_3_27/src/app.h"

#include <QStringList>

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/JS_Timer.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"

BEGIN_JS_STATIC_CONST(CJS_App)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_App)
JS_STATIC_PROP_ENTRY(activeDocs)
JS_STATIC_PROP_ENTRY(calculate)
JS_STATIC_PROP_ENTRY(formsVersion)
JS_STATIC_PROP_ENTRY(fs)
JS_STATIC_PROP_ENTRY(fullscreen)
JS_STATIC_PROP_ENTRY(language)
JS_STATIC_PROP_ENTRY(media)
JS_STATIC_PROP_ENTRY(platform)
JS_STATIC_PROP_ENTRY(runtimeHighlight)
JS_STATIC_PROP_ENTRY(viewerType)
JS_STATIC_PROP_ENTRY(viewerVariation)
JS_STATIC_PROP_ENTRY(viewerVersion)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_App)
JS_STATIC_METHOD_ENTRY(alert, 6)
JS_STATIC_METHOD_ENTRY(beep, 1)
JS_STATIC_METHOD_ENTRY(browseForDoc, 0)
JS_STATIC_METHOD_ENTRY(clearInterval, 1)
JS_STATIC_METHOD_ENTRY(clearTimeOut, 1)
JS_STATIC_METHOD_ENTRY(execDialog, 3)
JS_STATIC_METHOD_ENTRY(execMenuItem, 1)
JS_STATIC_METHOD_ENTRY(findComponent, 1)
JS_STATIC_METHOD_ENTRY(goBack, 0)
JS_STATIC_METHOD_ENTRY(goForward, 0)
JS_STATIC_METHOD_ENTRY(launchURL, 0)
JS_STATIC_METHOD_ENTRY(mailMsg, 0)
JS_STATIC_METHOD_ENTRY(newFDF, 0)
JS_STATIC_METHOD_ENTRY(newDoc, 0)
JS_STATIC_METHOD_ENTRY(openDoc, 0)
JS_STATIC_METHOD_ENTRY(openFDF, 5)
JS_STATIC_METHOD_ENTRY(popUpMenuEx, 0)
JS_STATIC_METHOD_ENTRY(popUpMenu, 0)
JS_STATIC_METHOD_ENTRY(response, 0)
JS_STATIC_METHOD_ENTRY(setInterval, 2)
JS_STATIC_METHOD_ENTRY(setTimeOut, 2)
JS_STATIC_METHOD_ENTRY(getLogicalScript, 1)
JS_STATIC_METHOD_ENTRY(setLogicalScript, 2)
JS_STATIC_METHOD_ENTRY(execPDFScript, 1)
JS_STATIC_METHOD_ENTRY(log, 1)
JS_STATIC_METHOD_ENTRY(execExternalScript, 1)
JS_STATIC_METHOD_ENTRY(execExternalEvent, 2)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_App, app, app)

namespace {

// The cast is unchecked, so cc must be a CJS_Context. Callers use the result and its runtime
// without testing either for null.
CJS_Context* Context(IRF_JSContext* cc) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr);
  VX_ASSERT(context->GetJSRuntime() != nullptr);
  return context;
}

QString Text(const CJS_Value& value) {
  return RF_VXWS2QString(static_cast<vx_wstring>(value).c_str());
}

// A member of an option object as text; a missing member (undefined) is
// the empty text, never the word "undefined".
vx_wstring Member(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name) {
  // IsEmpty has to come first: an empty handle holds no value, and asking it IsUndefined would
  // read through nothing.
  v8::Local<v8::Value> value = JS_GetObjectElement(isolate, object, name);
  if (value.IsEmpty() || value->IsUndefined()) return vx_wstring();
  return JS_ToString(value);
}

// Sets the runtime's blocking flag for as long as it lives.
struct blocking {
  // RunJsScript reads this flag and returns at once while it is set. A holder should therefore
  // live just as long as the modal call it guards, because timer scripts that come due in that
  // time are dropped, not queued.
  explicit blocking(CJS_Runtime* runtime) : m_pRuntime(runtime) { m_pRuntime->m_bBlocking = 1; }
  ~blocking() { m_pRuntime->m_bBlocking = 0; }
  CJS_Runtime* m_pRuntime;
};

}  // namespace

// Calculation counts as on from the start, but the form's own switch is not touched until a script
// assigns the calculate property.
app::app(CJS_Object* object)
    : CJS_EmbedObj(object), m_bCalculate(true), m_bRuntimeHighlight(false) {}

// Every timer stops with its app, so none outlives the runtime.
app::~app() {
  // The list is emptied before the first Dispose, so code that reaches m_aTimer during disposal
  // finds no pointer to a timer already gone.
  std::vector<CJS_Timer*> timers;
  timers.swap(m_aTimer);
  for (CJS_Timer* timer : timers) CJS_Timer::Dispose(timer);
}

// ---- properties

bool app::activeDocs(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  // Reading gives an array of at most one element, the reader's current document. With no reader,
  // no current document or no Document object to wrap it, the read still succeeds and the value is
  // left unset.
  if (value.IsSetting()) return false;
  CJS_Context* context = Context(cc);
  CJS_Runtime* runtime = context->GetJSRuntime();
  CRF_Reader* reader = context->GetReaderApp();
  CRF_Document* current = reader ? reader->GetCurrentDocument() : nullptr;
  if (!current) return true;
  v8::Isolate* isolate = runtime->GetIsolate();
  v8::Local<v8::Object> element;
  // The script's own document is represented by the global object that already exists. Another
  // document gets a new Document object on each read, so two reads of that one give objects that
  // do not compare equal.
  if (current == runtime->GetReaderDocument()) {
    element = JS_GetThisObj(isolate);
  } else {
    // A negative id means the Document class is not known to this isolate, so there is nothing to
    // create the object from.
    int id = JS_GetObjDefnID(isolate, L"Document");
    if (id < 0) return true;
    element = JS_NewFxDynamicObj(isolate, cc, id);
    CJS_Object* object =
        element.IsEmpty() ? nullptr : static_cast<CJS_Object*>(JS_GetPrivate(element));
    Document* document = object ? static_cast<Document*>(object->GetEmbedObject()) : nullptr;
    if (!document) return true;
    // The new object stands for no particular document until it is attached, so this must come
    // before it is put in the array.
    document->AttachDoc(current);
  }
  if (element.IsEmpty()) return true;
  // The element itself, not a copy: a script may compare it with `this`.
  v8::Local<v8::Context> engine = isolate->GetCurrentContext();
  // This replaces the object fetched above, which by now has only served the emptiness test. The
  // engine's global is what `this` means at the top level of a script, so the comparison holds.
  if (current == runtime->GetReaderDocument()) element = engine->Global();
  v8::Local<v8::Array> docs = v8::Array::New(isolate, 1);
  // Nothing here means that the engine failed to store the element; the property then fails
  // instead of answering with an empty array.
  if (docs->Set(engine, 0, element).IsNothing()) return false;
  value.AnswerValue(docs);
  return true;
}

// The flag and the switch both belong to the script's own document (a
// script never switches another document's calculation).
bool app::calculate(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting()) {
    // The answer comes from the app's own flag and not from the form, so a change made to the form
    // elsewhere does not show here.
    value << m_bCalculate;
    return true;
  }
  value >> m_bCalculate;
  CJS_Context* context = Context(cc);
  CRF_Document* document = context->GetJSRuntime()->GetReaderDocument();
  CRF_InterForm* form = document ? RF_GetInterForm(document, 1) : nullptr;
  // The flag above is kept even when there is no document or form to switch; a later read still
  // gives back what the script assigned.
  if (form) form->m_bCalculate = m_bCalculate ? 1 : 0;
  return true;
}

// This and the other fixed facts (language, platform, viewerType, viewerVariation, viewerVersion)
// refuse assignment and answer a constant. Scripts may branch on these values, so changing one can
// change how existing documents behave.
bool app::formsVersion(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << 7;
  return true;
}

// Reading and assigning both succeed without effect, and a read leaves the value unset. In
// contrast, fullscreen and media fail both ways.
bool app::fs(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
bool app::fullscreen(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return false; }

bool app::language(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << L"ENU";
  return true;
}

bool app::media(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return false; }

bool app::platform(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << L"WIN";
  return true;
}

// The flag is only stored and handed back; nothing else here acts on it.
bool app::runtimeHighlight(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting())
    value >> m_bRuntimeHighlight;
  else
    value << m_bRuntimeHighlight;
  return true;
}

bool app::viewerType(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << L"unknown";
  return true;
}

bool app::viewerVariation(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << L"Full";
  return true;
}

bool app::viewerVersion(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << 8;
  return true;
}

// ---- methods

bool app::alert(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
  // Two call shapes are accepted: a single value, which may be an object with named members, or
  // positional arguments in the order message, icon, type, title. No argument at all fails without
  // setting an error text.
  int count = params.GetSize();
  if (count == 0) return false;
  CJS_Context* context = Context(cc);
  vx_wstring alertTitle = JSGetStringFromID(context, 25613);
  vx_wstring message;
  vx_wstring title;
  int icon = 0;
  int type = 0;
  if (count == 1) {
    const CJS_Value& first = params[0];
    if (first.GetType() == VT_object) {
      v8::Isolate* isolate = first.GetIsolate();
      v8::Local<v8::Object> object = first;
      message = Member(isolate, object, L"cMsg");
      title = Member(isolate, object, L"cTitle");
      // A missing nIcon or nType is undefined, which converts to 0, the same default the
      // positional form starts from.
      icon = JS_ToInt32(JS_GetObjectElement(isolate, object, L"nIcon"));
      type = JS_ToInt32(JS_GetObjectElement(isolate, object, L"nType"));
      // An array has no cMsg of its own, so its elements become the message: [1, 2] is shown as
      // "1,  2". An array that was given a non-empty cMsg keeps that text.
      if (message.IsEmpty() && first.IsArrayObject()) {
        CJS_Array array(isolate);
        first.ConvertToArray(array);
        for (int i = 0; i < array.GetLength(); i++) {
          CJS_Value element(isolate);
          array.GetElement(i, element);
          if (i) message += L",  ";
          message += static_cast<vx_wstring>(element);
        }
      }
      // Only the object form replaces an empty title with the default one. A fourth positional
      // argument is taken as it is, even when empty.
      if (title.IsEmpty()) title = alertTitle;
    } else if (first.GetType() == VT_boolean) {
      message = static_cast<bool>(first) ? L"true" : L"false";
      title = alertTitle;
    } else {
      message = static_cast<vx_wstring>(first);
      title = alertTitle;
    }
  } else {
    message = params[0].GetType() == VT_boolean
                  ? (static_cast<bool>(params[0]) ? L"true" : L"false")
                  : static_cast<vx_wstring>(params[0]);
    title = alertTitle;
    // The script gives the icon before the type, while MsgBox takes the type before the icon. Keep
    // the swap in mind when touching either side.
    icon = params[1];
    if (count > 2) type = params[2];
    if (count > 3) title = static_cast<vx_wstring>(params[3]);
  }
  CJS_Runtime* runtime = context->GetJSRuntime();
  int answer = 0;
  {
    // The inner scope releases the flag as soon as the box closes, before the result is built.
    // Without the hold, a timer firing while the box is open could run its script in the middle of
    // this one.
    blocking hold(runtime);
    answer = CJS_EmbedObj::MsgBox(runtime->GetReader(), nullptr, message.c_str(), title.c_str(),
                                  static_cast<unsigned>(type), static_cast<unsigned>(icon));
  }
  // The script receives MsgBox's return value unchanged.
  result = CJS_Value(result.GetIsolate(), answer);
  return true;
}

bool app::beep(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  // An argument passed as undefined counts as type 0, but leaving the argument out is an error.
  int type = params[0].GetType() == VT_undefined ? 0 : static_cast<int>(params[0]);
  CRF_Reader* reader = context->GetReaderApp();
  if (!reader) return true;
  // The sound goes either to the hosting page or to the system handler, never to both. If the page
  // is not chosen and there is no handler, the call succeeds silently.
  if (reader->m_bBrowserPlaySound) {
    reader->ExecFireFunc(QStringLiteral("playSound"), QStringList{QString::number(type)});
  } else if (CRF_SystemHandler* handler = reader->GetSystemHandler()) {
    handler->Beep(type);
  }
  return true;
}

// Every script runs in safe mode: nothing is browsed or launched.
bool app::browseForDoc(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool app::launchURL(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}

// Both clear functions end in ClearTimer, which does not look at the timer's type, so either of
// them stops a timer started by either setter.
bool app::clearInterval(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                        vx_wstring& error) {
  return ClearTimer(Context(cc), params, error);
}
bool app::clearTimeOut(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                       vx_wstring& error) {
  return ClearTimer(Context(cc), params, error);
}
bool app::setInterval(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                      vx_wstring& error) {
  return StartTimer(Context(cc), params, CJS_Timer::kRepeating, result, error);
}
bool app::setTimeOut(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                     vx_wstring& error) {
  return StartTimer(Context(cc), params, CJS_Timer::kOneShot, result, error);
}

// Shared by setInterval and setTimeOut. The steps are ordered so that each refusal comes before
// anything needs undoing: arguments, bound and class id are checked first, then the timer is
// created and started, and only a started timer is listed and wrapped.
bool app::StartTimer(CJS_Context* context, const CJS_Parameters& params, int type,
                     CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() < 1 || params.GetSize() > 2) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  vx_wstring script = params[0];
  // An empty script starts no timer, yet the call itself counts as successful and leaves the
  // result unset.
  if (script.IsEmpty()) {
    error = JSGetStringFromID(context, 25615);
    return true;
  }
  // The interval is 1000 when the script gives none. An explicit 0 is kept, and for a one-shot
  // timer TimerProc treats it specially.
  int interval = params.GetSize() == 2 ? static_cast<int>(params[1]) : 1000;
  CJS_Runtime* runtime = context->GetJSRuntime();
  // Each running timer fires into the reader's event loop: a script that
  // starts them without end would starve it. The script learns of the
  // refusal and may clear timers it no longer needs.
  int bound = JS_TimerBound();
  // The count covers the whole runtime and is tested before the new timer exists. With a bound of
  // 50, a call that finds 49 live timers goes ahead, and one that finds 50 is refused.
  if (runtime->LiveTimers() >= bound) {
    wchar_t text[128];
    swprintf(text, 128, L"app.%s: the document already runs %d timers",
             type == CJS_Timer::kOneShot ? "setTimeOut" : "setInterval", bound);
    JS_RefuseVisibly(text);
    return false;
  }
  v8::Isolate* isolate = runtime->GetIsolate();
  int id = JS_GetObjDefnID(isolate, L"TimerObj");
  if (id < 0) return false;
  CJS_Timer* timer = new CJS_Timer(this, runtime->GetReader());
  // Runtime, script and type are set before the timer starts, because TimerProc relies on them at
  // every firing.
  timer->SetRuntime(runtime);
  timer->SetJScript(script);
  timer->SetType(type);
  // The stored delay lets TimerProc recognise a one-shot timer with zero delay. Repeating timers
  // store 0 whatever their interval, which does no harm because that branch never reads it.
  timer->SetTimeOut(type == CJS_Timer::kOneShot ? interval : 0);
  // A handler that started nothing gets no timer and no object: the
  // script must not hold a timer that will never fire.
  if (!timer->SetJSTimer(interval)) {
    // A plain delete is enough here: the timer never started, is not yet in m_aTimer, and no
    // script object points to it.
    delete timer;
    return false;
  }
  // From here on the app owns the timer. It stays listed until ClearTimer or the destructor
  // disposes of it, even after a one-shot timer has fired.
  m_aTimer.push_back(timer);
  v8::Local<v8::Object> object = JS_NewFxDynamicObj(isolate, context, id);
  CJS_Object* wrapper =
      object.IsEmpty() ? nullptr : static_cast<CJS_Object*>(JS_GetPrivate(object));
  TimerObj* native = wrapper ? static_cast<TimerObj*>(wrapper->GetEmbedObject()) : nullptr;
  if (!native) return true;
  // The script's object holds a bare pointer and does not own the timer, so ClearTimer has to
  // reset it before the timer goes away.
  native->SetTimer(timer);
  result = CJS_Value(isolate, object);
  return true;
}

bool app::ClearTimer(CJS_Context* context, const CJS_Parameters& params, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  // A value that is not an object is ignored without an error. This lets a script pass on the
  // undefined it got when no timer was started.
  if (params[0].GetType() != VT_object) return true;
  v8::Isolate* isolate = params[0].GetIsolate();
  v8::Local<v8::Object> object = params[0];
  int id = JS_GetObjDefnID(isolate, L"TimerObj");
  // The class id must match before the private pointer is used: the casts below are unchecked, and
  // any other object would be read as a TimerObj.
  if (object.IsEmpty() || id < 0 || JS_GetObjDefnID(object) != id) return true;
  CJS_Object* wrapper = static_cast<CJS_Object*>(JS_GetPrivate(object));
  TimerObj* native = wrapper ? static_cast<TimerObj*>(wrapper->GetEmbedObject()) : nullptr;
  CJS_Timer* timer = native ? native->GetTimer() : nullptr;
  if (!timer) return true;
  // The script may keep its object after the timer is gone. With the pointer reset first, a second
  // clear of the same object stops at the null test above and never touches a disposed timer.
  native->SetTimer(nullptr);
  // Only a timer found in this app's own list is disposed of. The loop must end right after the
  // erase, since erasing makes the iterator invalid.
  for (auto it = m_aTimer.begin(); it != m_aTimer.end(); ++it) {
    if (*it == timer) {
      m_aTimer.erase(it);
      CJS_Timer::Dispose(timer);
      break;
    }
  }
  return true;
}

void app::TimerProc(CJS_Timer* timer) {
  switch (timer->GetType()) {
    case CJS_Timer::kOneShot:
      // A zero delay never runs its script; it stops at its first firing
      // instead of firing for ever.
      if (timer->GetTimeOut() != 0) RunJsScript(timer->GetRuntime(), timer->GetJScript());
      // This stops the firing but leaves the timer in m_aTimer, so the script's object can still
      // be passed to clearTimeOut afterwards.
      timer->KillJSTimer();
      break;
    case CJS_Timer::kRepeating:
      RunJsScript(timer->GetRuntime(), timer->GetJScript());
      break;
    default:
      break;
  }
}

void app::RunJsScript(CJS_Runtime* runtime, const vx_wstring& script) {
  // A firing during a message box or mail call is lost, not postponed: a repeating timer gets its
  // next turn, while a one-shot timer is stopped by TimerProc without having run.
  if (!runtime || runtime->m_bBlocking) return;
  // Each firing gets a context of its own, as the one that started the timer may be long finished.
  // OnExternal_Exec prepares it before the script runs, and it must go back to the runtime
  // afterwards.
  IRF_JSContext* context = runtime->NewContext();
  context->OnExternal_Exec();
  vx_wstring info;
  // The text the run leaves in info is discarded, because no caller is waiting for a timer
  // script's outcome.
  context->RunScript(script, info);
  runtime->ReleaseContext(context);
}

// This function and those that follow, up to response, use neither their arguments nor the result.
// They differ only in what they return: true lets the script's call pass without effect, false
// reports it as failed.
bool app::execDialog(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return true;
}
bool app::execMenuItem(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return false;
}
bool app::findComponent(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return true;
}
bool app::goBack(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
bool app::goForward(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
bool app::newFDF(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
bool app::newDoc(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return false; }
bool app::openDoc(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return false; }
bool app::openFDF(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
bool app::popUpMenuEx(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return false;
}
bool app::popUpMenu(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return false;
}
bool app::response(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return false; }

bool app::mailMsg(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  if (params.GetSize() < 2) return false;
  CJS_Context* context = Context(cc);
  int showUI = 0;
  vx_wstring texts[5];
  if (params[0].GetType() == VT_object) {
    v8::Isolate* isolate = params[0].GetIsolate();
    v8::Local<v8::Object> object = params[0];
    showUI = JS_ToInt32(JS_GetObjectElement(isolate, object, L"bUI"));
    const wchar_t* const keys[] = {L"cTo", L"cCc", L"cBcc", L"cSubject", L"cMsg"};
    for (int i = 0; i < 5; i++)
      texts[i] = JS_ToString(JS_GetObjectElement(isolate, object, keys[i]));
  } else {
    showUI = params[0];
    // Positional texts start after the UI flag, so text i comes from argument i + 1. With three
    // arguments, the first two texts (to and cc) are filled and the loop ends at i = 2, leaving
    // bcc, subject and message empty.
    for (int i = 0; i < 5 && i + 1 < params.GetSize(); i++)
      texts[i] = static_cast<vx_wstring>(params[i + 1]);
  }
  CJS_Runtime* runtime = context->GetJSRuntime();
  CRF_Reader* reader = runtime->GetReader();
  if (reader) {
    // Timer scripts are held back while the mail call runs, just as they are during alert.
    blocking hold(runtime);
    reader->Mailto(nullptr, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                   texts[4].c_str(), showUI);
  }
  // The script is never told whether a mail went.
  return false;
}

bool app::getLogicalScript(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                           vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  CRF_Reader* reader = context->GetReaderApp();
  // Without a reader the script gets an empty text, not a failure. In the same case
  // setLogicalScript succeeds and stores nothing.
  QString answer = reader ? reader->GetLogicalScript(Text(params[0])) : QString();
  result = CJS_Value(result.GetIsolate(), RF_QString2VXWS(answer).c_str());
  return true;
}

bool app::setLogicalScript(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                           vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 2) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  CRF_Reader* reader = context->GetReaderApp();
  if (reader) reader->SetLogicalScript(Text(params[0]), Text(params[1]));
  return true;
}

// Runs in the script's own document, nested in the running job on the
// same runtime, whatever document the reader shows.
bool app::execPDFScript(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                        vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  vx_wstring script = params[0];
  vx_wstring info;
  CJS_Runtime* runtime = context->GetJSRuntime();
  // Unlike RunJsScript, this does not look at m_bBlocking, because the calling script is itself
  // running and waits for the answer. An empty script, or a runtime without a document, skips the
  // run and answers with the empty text.
  if (!script.IsEmpty() && runtime->GetReaderDocument()) {
    // The nested script gets a new context, so OnExternal_Exec is applied to that one and not to
    // the context of the calling script.
    IRF_JSContext* inner = runtime->NewContext();
    inner->OnExternal_Exec();
    inner->RunScript(script, info);
    runtime->ReleaseContext(inner);
  }
  // What the script gets back is the text RunScript put into info. RunScript's own return value is
  // not examined, so the call reports success either way.
  result = CJS_Value(result.GetIsolate(), info.c_str());
  return true;
}

bool app::log(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  // An undefined argument is logged as an empty line, where plain conversion could give the word
  // itself.
  QString message = params[0].GetType() == VT_undefined ? QString() : Text(params[0]);
  if (CRF_Reader* reader = context->GetReaderApp())
    reader->ExecFireFunc(QStringLiteral("javascriptLog"), QStringList{message});
  return true;
}

// The text goes to the page as data; the reader never runs it.
bool app::execExternalScript(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                             vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  if (CRF_Reader* reader = context->GetReaderApp())
    reader->ExecFireFunc(QStringLiteral("execExternalScript"), QStringList{Text(params[0])});
  return true;
}

bool app::execExternalEvent(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                            vx_wstring& error) {
  CJS_Context* context = Context(cc);
  if (params.GetSize() < 2) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  // The two texts are passed on in the order the script gave them. Without a reader there is no
  // page to tell, and the call still succeeds.
  if (CRF_Reader* reader = context->GetReaderApp())
    reader->ExecFireFunc(QStringLiteral("execExternalEvent"),
                         QStringList{Text(params[0]), Text(params[1])});
  return true;
}

// ---- path conversions

vx_wstring app::SysPathToPDFPath(const vx_wstring& path) {
  // The leading slash is added in every case, each colon is dropped and each backslash turned
  // round: "C:\docs\a.pdf" becomes "/C/docs/a.pdf".
  vx_wstring result(L"/");
  for (int i = 0; i < path.GetLength(); i++) {
    wchar_t c = path[i];
    if (c == L':') continue;
    result += c == L'\\' ? L'/' : c;
  }
  return result;
}

vx_wstring app::PDFPathToSysPath(const vx_wstring& path) {
  vx_wstring result = path;
  result.TrimLeft();
  result.TrimRight();
  // Only a path that starts with a single-letter folder is taken as a drive path; "/srv/data"
  // fails the test at its third character and comes back trimmed but otherwise unchanged. The
  // length test must stay first, as it protects the three index reads.
  if (result.GetLength() >= 3 && result[0] == L'/' && result[2] == L'/' &&
      ((result[1] >= L'A' && result[1] <= L'Z') || (result[1] >= L'a' && result[1] <= L'z'))) {
    // "/C/docs/a.pdf" becomes "\C\docs\a.pdf", then "\C:\docs\a.pdf", then "C:\docs\a.pdf". The
    // colon goes in at index 2 because the leading backslash is still there; deleting that first
    // would shift the position by one.
    result.Replace(L"/", L"\\");
    result.Insert(2, L':');
    result.Delete(0, 1);
  }
  return result;
}
