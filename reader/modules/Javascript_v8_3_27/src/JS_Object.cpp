/*
 * Joins script objects to the native objects behind them and brings native messages to the user. A
 * CJS_Object refers weakly to its script object and owns one CJS_EmbedObj, which it deletes with
 * itself. Alerts from either class end up in CJS_EmbedObj::Alert, which drops, postpones or shows
 * them; plain message boxes go through JS_MsgBox.
 */
#include "Javascript_v8_3_27/src/JS_Object.h"

#include "Javascript_v8_3_27/src/JS_Timer.h"

#include <QCoreApplication>

#include <atomic>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_key_refusal.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_system.h"

namespace {

// Raised in the constructor of CJS_Object and lowered in its destructor; atomic so that objects on
// different threads cannot spoil the count.
std::atomic<int> g_LiveObjects{0};

// The messages native members report, from the first id on.
const unsigned kFirstMessage = 25613;
// The position is the id: "Alert" answers to 25613 and the fifth entry to 25617. Inserting or
// removing an entry shifts the ids of all that follow. The two literals in parentheses join into
// one entry.
const char* const kMessages[] = {
    "Alert",
    "The amount of parameters is not correct !",
    "The input value is invalid.",
    "Input error !",
    "The value you are going to input is too long.",
    "The input string can't be parsed to a valid date time (%s).",
    "Invalid value: must be greater or equal to %s and less than or equal to %s.",
    "Invalid value: must be greater or equal to %s.",
    "Invalid value: must be less than or equal to %s.",
    "Range Error",
    "Opening file failed.",
    "Attention",
    "Submit form successfully!",
    "Submit form failed!",
    "Not supported.",
    "System is busy!",
    "The event of the form field exists!",
    "It runs successfully.",
    "An unhandled error!",
    "The second parameter can't convert to Date!",
    "The second parameter isn't a valid Date!",
    ("The Document is trying to connect to %s, If you trust the site, choose OK. If you don't "
     "trust the site, choose Cancel."),
    "The parameter you inputted is incorrect!",
    "Secure reading mode",
};

}  // namespace

CJS_Object::CJS_Object(v8::Local<v8::Object> object)
    : m_pEmbedObj(nullptr),
      m_pIsolate(object.IsEmpty() ? nullptr : object->GetIsolate()),
      m_bEnded(false) {
  if (!object.IsEmpty()) {
    m_pObject.Reset(m_pIsolate, object);
    // A strong handle would keep the script object alive as long as this one. Weak and without a
    // callback, the handle empties itself once the object is collected, and nothing here is told
    // of it.
    m_pObject.SetWeak();
  }
  g_LiveObjects++;
}

CJS_Object::~CJS_Object() {
  // The embedded object goes first, while the handle to the script object has not yet been reset.
  delete m_pEmbedObj;
  m_pEmbedObj = nullptr;
  m_pObject.Reset();
  g_LiveObjects--;
}

void CJS_Object::End() {
  if (m_bEnded) return;
  // Set before EndInstance, so a nested or repeated call to End returns at once.
  m_bEnded = true;
  EndInstance();
}

void CJS_Object::SetEmbedObject(CJS_EmbedObj* embed) {
  // Takes ownership and deletes the former object. Setting the same one again must not delete it,
  // or the member would dangle.
  if (m_pEmbedObj != embed) delete m_pEmbedObj;
  m_pEmbedObj = embed;
}

v8::Local<v8::Object> CJS_Object::ToV8Object() {
  // Empty when there never was a script object or it has been collected; callers must test for
  // that.
  if (m_pObject.IsEmpty()) return v8::Local<v8::Object>();
  return m_pObject.Get(m_pIsolate);
}

int CJS_Object::GetLiveCount() { return g_LiveObjects; }

CRF_PageView* CJS_Object::JSGetPageView(IRF_JSContext* cc) { return JS_GetPageView(cc); }

int CJS_Object::MsgBox(CRF_Reader* reader, CRF_PageView* view, const wchar_t* message,
                       const wchar_t* title, unsigned type, unsigned icon) {
  return JS_MsgBox(reader, view, message, title, type, icon);
}

void CJS_Object::Alert(CJS_Context* context, const wchar_t* message) {
  CJS_EmbedObj::Alert(context, message);
}

// ------------------------------------------------------------ CJS_EmbedObj

bool CJS_EmbedObj::Hold(CJS_EmbedObj* other) {
  // Both sides need a script object, since the hold is made between those and not between the
  // native objects.
  if (!other || !m_pJSObject || !other->m_pJSObject) return false;
  v8::Isolate* isolate = m_pJSObject->GetIsolate();
  return isolate && JS_HoldObject(isolate, m_pJSObject, other->m_pJSObject);
}

CRF_PageView* CJS_EmbedObj::JSGetPageView(IRF_JSContext* cc) { return JS_GetPageView(cc); }

int CJS_EmbedObj::MsgBox(CRF_Reader* reader, CRF_PageView* view, const wchar_t* message,
                         const wchar_t* title, unsigned type, unsigned icon) {
  return JS_MsgBox(reader, view, message, title, type, icon);
}

void CJS_EmbedObj::Alert(CJS_Context* context, const wchar_t* message) {
  VX_ASSERT(context != nullptr);
  // Tested before the keystroke case, so with alerts off nothing is queued for later either.
  if (!context->IsAlertsEnabled()) return;
  CRF_Reader* reader = context->GetReaderApp();
  // A keystroke's word waits until the person stops typing or leaves the
  // field: a box now would take the keys that follow.
  const CJS_EventHandler* event = context->GetEventHandler();
  // Only keystrokes before the commit wait; the one with WillCommit set shows its box at once.
  if (reader && event && event->EventType() == JET_FIELD_KEYSTROKE && !event->WillCommit()) {
    RF_DeferKeyMessage(reader, vx_wstring(message ? message : L""));
    return;
  }
  // The text goes to the reader's box only, never to the log: it may hold
  // clinical values.
  if (reader) reader->JS_AppAlert(message, nullptr, 0, 3);
}

CJS_Timer* CJS_EmbedObj::BeginTimer(CRF_Reader* reader, unsigned interval) {
  CJS_Timer* timer = new CJS_Timer(this, reader);
  // A timer that could not be started is deleted here, so the caller gets either a running timer
  // or null. A running one is given back through EndTimer.
  if (!timer->SetJSTimer(static_cast<int>(interval))) {
    delete timer;
    return nullptr;
  }
  return timer;
}

void CJS_EmbedObj::EndTimer(CJS_Timer* timer) { CJS_Timer::Dispose(timer); }

bool CJS_EmbedObj::IsSafeMode(IRF_JSContext* cc) {
  VX_ASSERT(cc != nullptr);
  return true;
}

int JS_MsgBox(CRF_Reader* reader, CRF_PageView*, const wchar_t* message, const wchar_t* title,
              unsigned type, unsigned icon) {
  // 0 means that no box was shown, because there is no reader or its script alerts are off.
  if (!reader || !reader->m_bJSAlert) return 0;
  return reader->JS_AppAlert(message, title, type, icon);
}

// Scripts have no page view.
CRF_PageView* JS_GetPageView(IRF_JSContext*) { return nullptr; }

vx_wstring JSGetStringFromID(CJS_Context*, unsigned id) {
  unsigned count = sizeof(kMessages) / sizeof(kMessages[0]);
  // The range is checked before the subtraction, as an unsigned id below the first would wrap to a
  // huge index. Unknown ids give empty text.
  if (id < kFirstMessage || id >= kFirstMessage + count) return vx_wstring();
  // Translated on each call, so the language in force at that moment counts. Any %s stays in the
  // text for the caller to fill.
  QString text = QCoreApplication::translate("QObject", kMessages[id - kFirstMessage]);
  return RF_QString2VXWS(text);
}
