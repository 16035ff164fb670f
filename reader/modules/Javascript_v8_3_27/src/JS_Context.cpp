/*
 * Runs the script jobs of one document's runtime: each public call builds a script text, takes the
 * document's locks, enters the context, and has DoJob compile or run it under the watchdog and the
 * event loop's bookkeeping. Answers are read by a callback inside the job, so the caller receives
 * plain values and not engine handles. The order of calls matters: an On... method first records
 * the event in the event handler, then one run or evaluate call consumes it, since DoJob takes its
 * target and type from there and destroys it at the end. Outcomes come back as a bool plus a text
 * in `info`.
 */
#include "Javascript_v8_3_27/src/JS_Context.h"

#include <QDebug>
#include <QMutexLocker>

#include <stdio.h>
#include <wchar.h>

#include <chrono>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"

namespace {

// Null until JS_SetQueryMarkFunc is called, and one for the whole process: every context's query
// lists go to the same handler.
JS_QueryMarkFunc g_QueryMark = nullptr;

vx_wstring Wide(const std::wstring& text) {
  return vx_wstring(text.c_str(), static_cast<int>(text.size()));
}

std::string Bytes(const std::wstring& text) {
  vx_string bytes = Wide(text).UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}

vx_wstring FromBytes(const std::string& bytes) {
  return vx_wstring::FromUTF8(bytes.c_str(), static_cast<int>(bytes.size()));
}

// The error line for `info` and the page ("[ Line: 00003 { source } ] : message")
// and its log form, which leaves out the source line: it may hold
// clinical values.
void FormatError(const ZODUErr& error, std::string* full, std::string* logged) {
  // The line is put together as UTF-8 bytes because the log's %s takes them as they are; DoJob
  // turns the full form back into wide text for `info` and the page.
  std::string source = Bytes(error.srcline), message = Bytes(error.message);
  // A job outside a verification has no item number: the engine reports
  // the unset variable as "undefined".
  bool item = !error.dvpno.empty() && error.dvpno != L"undefined";
  std::string dvp = Bytes(error.dvpno);
  char line[16];
  snprintf(line, sizeof line, "%05u", error.linnum);
  if (item) {
    *full =
        "[ Line: " + std::string(line) + ", dvp_no:" + dvp + " { " + source + " } ] : " + message;
    *logged = "[ Line: " + std::string(line) + ", dvp_no:" + dvp + " ] : " + message;
  } else {
    *full = "[ Line: " + std::string(line) + " { " + source + " } ] : " + message;
    *logged = "[ Line: " + std::string(line) + " ] : " + message;
  }
}

// May come back empty, so callers test IsEmpty first. Reading a property can run a getter of the
// script's, which is why it belongs inside a job, under its time limit.
v8::Local<v8::Value> Property(v8::Local<v8::Object> object, const wchar_t* name) {
  return JS_GetObjectElement(object->GetIsolate(), object, name);
}

// The text of an answer, read inside its job: an object's own toString or
// valueOf is script code that may throw, and a throw fails the job (the
// list case keeps the conversion's own bound on the join).
vx_wstring AnswerText(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return vx_wstring(L"undefined");
  if (value->IsObject() && !value->IsArray()) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::Local<v8::String> text;
    // The empty text returned here is no answer: the exception is still pending and fails the job,
    // and the callers then drop what was read.
    if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return vx_wstring();
    value = text;
  }
  return JS_ToString(value);
}

// The last expression, RIZIVA.result, is the value the whole text evaluates to and so the job's
// answer. The function around the script lets it use `return` and keeps its `var` names local.
// Nothing before the script holds a line break, so the script's first line is also the text's
// first line and line numbers in errors stay those of the script.
vx_wstring Wrap(const vx_wstring& script) {
  // The line break keeps a script that ends in a line comment from
  // swallowing the closing of its function.
  return vx_wstring(L"RIZIVA.__reset();(function(){") + script +
         vx_wstring(L"\n})(); RIZIVA.result;");
}

// What names a job in the log without its text (a script may carry
// clinical values): its event, its target and a digest of the script.
std::string JobName(JS_EVENT_T id, const vx_wstring& target, const vx_wstring& script) {
  unsigned long long digest = 1469598103934665603ull;
  // Each step depends on the digest so far, so the same characters in another order give another
  // digest. The arithmetic is unsigned and wraps modulo 2^64 by definition; equal scripts always
  // log the same value.
  for (int i = 0; i < script.GetLength(); i++) {
    digest ^= static_cast<unsigned>(script.c_str()[i]);
    digest *= 1099511628211ull;
  }
  vx_string name = target.UTF8Encode();
  char text[96];
  snprintf(text, sizeof text, "event %d, %d characters, digest %016llx", static_cast<int>(id),
           script.GetLength(), digest);
  return std::string(text) + (name.IsEmpty() ? "" : ", target ") +
         std::string(name.c_str(), name.GetLength());
}

}  // namespace

void JS_SetQueryMarkFunc(JS_QueryMarkFunc func) { g_QueryMark = func; }

// Escapes in a single pass over the input, so the backslashes it adds are never escaped again: the
// three characters a"b become "a\"b" with the outer quotes included. Whatever builds a script
// around a value must go through here, or a quote in the value would end the literal and the rest
// would run as code.
vx_wstring JS_QuoteString(const vx_wstring& text) {
  std::wstring out = L"\"";
  for (int i = 0; i < text.GetLength(); i++) {
    wchar_t c = text.c_str()[i];
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x2028 || c == 0x2029) {
          // Room for the backslash, the u, four digits and the terminator, seven in all; the
          // characters that get here need no more than four digits.
          wchar_t escaped[8];
          swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += L"\"";
  return Wide(out);
}

// The handler is made before m_bBusy and m_bMsgBoxEnable are set, because members initialize in
// declaration order. Its constructor is given `this` and must not rely on those two.
CJS_Context::CJS_Context(CJS_Runtime* runtime)
    : m_pRuntime(runtime),
      m_pEventHandler(new CJS_EventHandler(this)),
      m_bBusy(0),
      m_bMsgBoxEnable(1) {}

// The context owns its event handler but not the runtime, which is only borrowed.
CJS_Context::~CJS_Context() { delete m_pEventHandler; }

CRF_Document* CJS_Context::GetReaderDocument() {
  VX_ASSERT(m_pRuntime != nullptr);
  return m_pRuntime->GetReaderDocument();
}

CRF_Reader* CJS_Context::GetReaderApp() {
  VX_ASSERT(m_pRuntime != nullptr);
  return m_pRuntime->GetReader();
}

bool CJS_Context::DoJob(int compileOnly, const vx_wstring& script, vx_wstring& info,
                        const JS_AnswerReader& read) {
  // A native member called by the running script can come back here on the same context. It is
  // refused before anything is touched, so the outer job keeps its event and its entry in the
  // loop.
  if (m_bBusy) {
    info = JS_MSG_BUSY;
    return false;
  }
  m_bBusy = 1;
  VX_ASSERT(m_pEventHandler != nullptr);
  // Target and type are taken once, up front: the removal at the end must name the same pair that
  // was added, whatever the script did to the event in between.
  vx_wstring target = m_pEventHandler->TargetName();
  JS_EVENT_T id = m_pEventHandler->EventType();
  // A refusal means this event is already running for this target. Only the busy flag is undone
  // here: removing the pair from the loop as well would drop the entry of the job that is still
  // running.
  if (!m_pRuntime->AddEventToLoop(target, id)) {
    info = JS_MSG_EVENT_RUNNING;
    m_bBusy = 0;
    return false;
  }
  bool ok = false;
  try {
    // The placeholders are what the report shows when the engine fails without filling in a
    // message or a source line.
    ZODUErr error;
    error.message = L"null";
    error.srcline = L"null";
    int answer = 0;
    // An empty script never reaches the engine: the answer stays 0 and the job counts as a
    // success, without the watchdog being armed.
    if (!script.IsEmpty()) {
      v8::Isolate* isolate = m_pRuntime->GetIsolate();
      // A script that never ends would freeze the reader with its unsaved
      // data: past the limit the watchdog's thread terminates it.
      std::chrono::milliseconds limit = JS_JobTimeLimit();
      CJS_Watchdog* watchdog = CJS_Watchdog::Get();
      // A job that cannot be stopped (an engine call deaf to it) ends the
      // reader after the grace, its documents kept, rather than freezing
      // the window. Not while a native member of ours runs (a dialog
      // open): that returns, and the stop is seen then.
      const int depth = JS_NativeDepth::Now();
      // Built now and captured by value, since the callback that uses it runs on the watchdog's
      // side while this thread may be stuck inside the engine.
      const std::string job = JobName(id, target, script);
      long long watch = watchdog->Arm(
          limit, isolate, [isolate] { isolate->TerminateExecution(); },
          [isolate] { isolate->CancelTerminateExecution(); }, kJS_StopGrace,
          [depth, job] {
            // The depth is compared with the one at arming, not with zero, because this job may
            // itself have been started from a native member. Armed at depth 1, it is still at 1 in
            // plain script and at 2 while a member it called has a dialog open; only the latter
            // puts off the end.
            if (JS_NativeDepth::Now() > depth) return false;
            JS_OnDeafJob(job);
          });
      m_pRuntime->EnterJob();
      v8::Local<v8::Value> result;
      // A negative answer is a failure. A compile-only job has no result, so `read` plays no part
      // in it.
      answer = compileOnly ? JS_Parse(isolate, this, script.c_str(), script.GetLength(), &error)
                           : JS_Execute(isolate, this, script.c_str(), script.GetLength(), result,
                                        &error, read);
      // Later jobs must run: Disarm has the engine forget the termination.
      bool stopped = watchdog->Disarm(watch);
      // Tells which limit stopped the job. It only chooses the wording below and does not make a
      // job fail by itself.
      bool memory = m_pRuntime->LeaveJob();
      // A stop may have cut the answer's reading short: what was read is
      // not the answer.
      if (stopped && read) answer = -1;
      // Stopped and failed: the stop is the cause, whatever the engine
      // threw on its way out of a call deaf to it.
      if (stopped && answer < 0) {
        // Only the message is replaced; the line number and source the engine reported stay,
        // showing where the script was when it stopped. The shift by 20 turns bytes into MiB
        // (268435456 gives 256), and %g prints a limit of 10000 ms as 10 and one of 1500 ms as
        // 1.5.
        wchar_t text[128];
        if (memory)
          swprintf(text, 128,
                   L"Error: the script needed more than %d MiB of memory and was stopped",
                   static_cast<int>(m_pRuntime->GetHeapLimit() >> 20));
        else
          swprintf(text, 128, L"Error: the script ran longer than %g seconds and was stopped",
                   limit.count() / 1000.0);
        error.message = text;
      }
    }
    if (answer < 0) {
      std::string full, logged;
      FormatError(error, &full, &logged);
      // A failure is appended to what the caller already had in `info`, while a success replaces
      // it.
      info += FromBytes(full);
      RF_Log(RF_LOG_SCRIPT, "Javascript Error: %s", logged.c_str());
      CRF_Reader* reader = m_pRuntime->GetReader();
      // The page gets the full text, source line included, unlike the log. The job is still marked
      // busy here, so a handler that starts another job on this context at once is refused.
      if (reader)
        reader->ExecFireFunc(QStringLiteral("javascriptError"),
                             QStringList{RF_VXWS2QString(info.c_str())});
    } else {
      info = JS_MSG_SUCCESS;
      ok = true;
    }
  } catch (...) {
    info = JS_MSG_UNHANDLED;
    ok = false;
  }
  // Reached by every job that entered the loop, whether it succeeded, failed or threw. The busy
  // flag goes last, so no new job can begin while the old event is being torn down.
  m_pRuntime->RemoveEventInLoop(target, id);
  m_pEventHandler->Destroy();
  m_bBusy = 0;
  return ok;
}

// The scopes nest in a fixed order and unwind in reverse: the document's mutex, the engine's lock,
// the entered isolate, the handle scope, and last the context, which needs all of them. Handles
// made by `job` die with the handle scope, so it must return plain values. When there is no
// document or context, `job` is not run and `info` stays as the caller left it.
template <typename Job>
bool CJS_Context::RunLocked(Job job) {
  CRF_Document* document = GetReaderDocument();
  if (!document) return false;
  QMutexLocker lock(&document->m_ScriptMutex);
  v8::Isolate* isolate = m_pRuntime->GetIsolate();
  v8::Locker locker(isolate);
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = m_pRuntime->NewJSContext();
  if (context.IsEmpty()) return false;
  v8::Context::Scope contextScope(context);
  return job(context);
}

// Without a reader, a stop that arrives just after the script has finished does not turn its
// success into a failure: DoJob overrides the answer only where there was something to read.
bool CJS_Context::RunJob(int compileOnly, const vx_wstring& script, vx_wstring& info) {
  return RunLocked(
      [&](v8::Local<v8::Context>) { return DoJob(compileOnly, script, info, JS_AnswerReader()); });
}

bool CJS_Context::Compile(const vx_wstring& script, vx_wstring& info) {
  return RunJob(1, script, info);
}

// The script runs as it is, not wrapped in a function: its top-level `var` and function
// declarations become globals of the context, and a `return` at top level is a syntax error.
bool CJS_Context::RunScript(const vx_wstring& script, vx_wstring& info) {
  return RunJob(0, script, info);
}

// Expects RunLocked's locks and scopes to be in place. If the job succeeds but its answer is no
// object, `use` is not called and this returns false although `info` reports success, so callers
// must go by the return value.
template <typename Use>
bool CJS_Context::Evaluate(const vx_wstring& text, vx_wstring& info, Use use) {
  bool used = false;
  bool ok = DoJob(0, text, info, [&](v8::Local<v8::Value> answer) {
    if (!answer.IsEmpty() && answer->IsObject()) used = use(answer.As<v8::Object>());
  });
  return ok && used;
}

template <typename Use>
bool CJS_Context::EvaluateLocked(const vx_wstring& text, vx_wstring& info, Use use) {
  return RunLocked([&](v8::Local<v8::Context>) { return Evaluate(text, info, use); });
}

// The answers below are kept only when the whole job succeeded: a reading
// that threw or was stopped leaves the caller's value as it was.
bool CJS_Context::EvalScriptBoolean(const vx_wstring& script, vx_wstring& info, bool& result) {
  // Held in a local until the job's outcome is known. The callback's `true` says only that an
  // answer was read; the answer itself may well be false.
  bool read = false;
  bool ok = EvaluateLocked(Wrap(script), info, [&](v8::Local<v8::Object> answer) {
    v8::Local<v8::Value> value = Property(answer, L"ret_val");
    // Undefined is false; null stays true (pages start ret_val as null);
    // numbers and strings convert as the engine does (0, "" and NaN false).
    if (value.IsEmpty() || value->IsUndefined())
      read = false;
    else if (value->IsNull())
      read = true;
    else
      read = JS_ToBoolean(value);
    return true;
  });
  if (ok) result = read;
  return ok;
}

bool CJS_Context::EvalScriptString(const vx_wstring& script, vx_wstring& info, vx_wstring& result) {
  vx_wstring read;
  bool ok = EvaluateLocked(Wrap(script), info, [&](v8::Local<v8::Object> answer) {
    read = AnswerText(Property(answer, L"ret_val"));
    return true;
  });
  if (ok) result = read;
  return ok;
}

// Wrapped like the evaluating calls, so RIZIVA is reset first and the script's variables stay
// local, but nothing reads the result: an answer that is no object is not a failure here.
bool CJS_Context::EvalScriptVoid(const vx_wstring& script, vx_wstring& info) {
  return RunJob(0, Wrap(script), info);
}

// The list is applied inside the job because its entries are script objects whose getters may run
// code. Marks are made entry by entry, so a job stopped halfway keeps the ones already made.
bool CJS_Context::EvalScriptVoidWithQuery(const vx_wstring& script, vx_wstring& info) {
  return EvaluateLocked(Wrap(script), info, [&](v8::Local<v8::Object> answer) {
    RF_LogivalVerify_UpdateQueryStates(m_pRuntime, answer);
    return true;
  });
}

bool CJS_Context::EvalLogicalVerifyScripts(const QVector<QMap<QString, QVariant>>& items,
                                           vx_wstring& info) {
  // All items form one script with a single reset at the top, so what they leave in RIZIVA.result
  // is read together at the end. An uncaught error in one item ends the whole text: the items
  // after it do not run.
  vx_wstring text(L"RIZIVA.__reset();\r\n");
  for (const QMap<QString, QVariant>& item : items) {
    // The item number is data: it enters the script as a string literal.
    vx_wstring dvp = RF_QString2VXWS(item.value(QStringLiteral("dvp_no")).toString());
    vx_wstring script = RF_QString2VXWS(item.value(QStringLiteral("script")).toString());
    // Set before each item's function so that an error inside it can be reported with that item's
    // number. Assigned without `var`, it becomes a deletable property of the global object; a
    // declared variable could not be removed afterwards.
    text += vx_wstring(L"__zaz_dvp_no__=") + JS_QuoteString(dvp) + vx_wstring(L";\r\n");
    text += vx_wstring(L"(function(){") + script + vx_wstring(L"\n})();\r\n");
  }
  text += L"RIZIVA.result;";
  return RunLocked([&](v8::Local<v8::Context> context) {
    bool ok = Evaluate(text, info, [&](v8::Local<v8::Object> answer) {
      RF_LogivalVerify_UpdateQueryStates(m_pRuntime, answer);
      return true;
    });
    // Later jobs are no verification: their errors must name no item.
    v8::Isolate* isolate = context->GetIsolate();
    // Done whether or not the job succeeded, and still inside RunLocked, since it needs the
    // entered context. That is why this method calls Evaluate itself and not EvaluateLocked.
    context->Global()->Delete(context, WSToJSString(isolate, L"__zaz_dvp_no__")).FromMaybe(false);
    return ok;
  });
}

// Not wrapped, so RIZIVA is not reset and a lookup leaves the current result alone. A status other
// than NORMAL gives false with `value` unchanged. The job's text in `info` is dropped, though
// DoJob still logs a script error.
bool CJS_Context::FindVarValueInSAS(const vx_wstring& name, vx_wstring& value) {
  vx_wstring text =
      vx_wstring(L"RIZIVA.__getSASValueForPDF(") + JS_QuoteString(name) + vx_wstring(L");");
  vx_wstring info, read;
  bool ok = EvaluateLocked(text, info, [&](v8::Local<v8::Object> answer) {
    if (!(JS_ToString(Property(answer, L"status")) == vx_wstring(L"NORMAL"))) return false;
    read = AnswerText(Property(answer, L"value"));
    return true;
  });
  if (ok) value = read;
  return ok;
}

// Walks query_list and hands the handler each entry that names a field as a string and belongs to
// the open visit and sequence. A missing list, or one that is no array, means there is nothing to
// mark.
void RF_LogivalVerify_UpdateQueryStates(CJS_Runtime* runtime, v8::Local<v8::Object> result) {
  if (!runtime || result.IsEmpty()) return;
  v8::Local<v8::Value> list = Property(result, L"query_list");
  if (list.IsEmpty() || !list->IsArray()) return;
  CRF_Reader* reader = runtime->GetReader();
  QString visit = reader ? reader->GetGlobalVar(QStringLiteral("file_VISITNUM")) : QString();
  QString sequence =
      reader ? reader->GetGlobalVar(QStringLiteral("file_SequenceIndex")) : QString();
  v8::Local<v8::Array> entries = list.As<v8::Array>();
  v8::Isolate* isolate = entries->GetIsolate();
  // The length is read again on each turn because reading an entry can run script that changes the
  // list.
  for (unsigned i = 0; i < JS_GetArrayLength(entries); i++) {
    // A stopped job reads nothing more: the walk would only meet empties.
    if (isolate->IsExecutionTerminating()) return;
    v8::Local<v8::Value> element = JS_GetArrayElemnet(entries, i);
    if (element.IsEmpty() || !element->IsObject()) continue;
    v8::Local<v8::Object> entry = element.As<v8::Object>();
    v8::Local<v8::Value> field = Property(entry, L"pdf_field");
    if (field.IsEmpty() || !field->IsString()) continue;
    v8::Local<v8::Value> v = Property(entry, L"VISITNUM");
    v8::Local<v8::Value> s = Property(entry, L"SEQID");
    QString entryVisit =
        !v.IsEmpty() && v->IsString() ? RF_VXWS2QString(JS_ToString(v).c_str()) : QString();
    QString entrySeq =
        !s.IsEmpty() && s->IsString() ? RF_VXWS2QString(JS_ToString(s).c_str()) : QString();
    // An entry without a text for VISITNUM or SEQID applies to any visit or sequence. With the
    // file at visit "3", an entry for "2" is skipped, one for "3" passes, and one that names no
    // visit passes too. The comparison is of texts, so "3" and "03" differ.
    if (!entryVisit.isEmpty() && entryVisit != visit) continue;
    if (!entrySeq.isEmpty() && entrySeq != sequence) continue;
    vx_wstring message = JS_ToString(Property(entry, L"message"));
    v8::Local<v8::Value> h = Property(entry, L"highlight");
    // Highlighting is the default: an entry has to give a value that converts to false to turn it
    // off.
    bool highlight = h.IsEmpty() || h->IsUndefined() ? true : JS_ToBoolean(h);
    if (g_QueryMark)
      g_QueryMark(runtime->GetReaderDocument(), JS_ToString(field), highlight, message);
  }
}

// Covers the object's own enumerable properties, not inherited ones. A property whose getter
// throws is printed as undefined and still counted. Returns 0 for an empty handle or when the
// names cannot be listed, the same as for an object without properties.
int V8_DumpObject(const v8::Local<v8::Object>& object) {
  if (object.IsEmpty()) return 0;
  v8::Isolate* isolate = object->GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  if (!object->GetOwnPropertyNames(context).ToLocal(&names)) return 0;
  for (unsigned i = 0; i < names->Length(); i++) {
    v8::Local<v8::Value> name = JS_GetArrayElemnet(names, i);
    v8::Local<v8::Value> value;
    if (!object->Get(context, name).ToLocal(&value)) value = v8::Undefined(isolate);
    qDebug().noquote() << QStringLiteral("\"%1\": \"%2\"")
                              .arg(RF_VXWS2QString(JS_ToString(name).c_str()),
                                   RF_VXWS2QString(JS_ToString(value).c_str()));
  }
  return static_cast<int>(names->Length());
}

// ------------------------------------------------------------ events
// Each entry hands its event, with the caller's variables, to the state.

#define JS_EVENT_HANDLER() (VX_ASSERT(m_pEventHandler != nullptr), m_pEventHandler)

// The macro's comma expression checks the handler, then yields it. None of these entries runs a
// script: they only set up the event for the job that follows.
void CJS_Context::OnApp_Init() { JS_EVENT_HANDLER()->OnApp_Init(); }
void CJS_Context::OnDoc_Open(CRF_Document* document, const vx_wstring& name) {
  JS_EVENT_HANDLER()->OnDoc_Open(document, name);
}
void CJS_Context::OnDoc_WillPrint(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnDoc_WillPrint(document);
}
void CJS_Context::OnDoc_DidPrint(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnDoc_DidPrint(document);
}
void CJS_Context::OnDoc_WillSave(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnDoc_WillSave(document);
}
void CJS_Context::OnDoc_DidSave(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnDoc_DidSave(document);
}
void CJS_Context::OnDoc_WillClose(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnDoc_WillClose(document);
}
void CJS_Context::OnDoc_LogicalControl(CRF_Document* document, pdf_form_field* field) {
  JS_EVENT_HANDLER()->OnDoc_LogicalControl(document, field);
}
void CJS_Context::OnDoc_LogicalVerify(CRF_Document* document, pdf_form_field* field) {
  JS_EVENT_HANDLER()->OnDoc_LogicalVerify(document, field);
}
void CJS_Context::OnPage_Open(CRF_Document* document) { JS_EVENT_HANDLER()->OnPage_Open(document); }
void CJS_Context::OnPage_Close(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnPage_Close(document);
}
void CJS_Context::OnPage_InView(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnPage_InView(document);
}
void CJS_Context::OnPage_OutView(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnPage_OutView(document);
}
void CJS_Context::OnField_MouseDown(bool modifier, bool shift, pdf_form_field* field) {
  JS_EVENT_HANDLER()->OnField_MouseDown(modifier, shift, field);
}
void CJS_Context::OnField_MouseEnter(bool modifier, bool shift, pdf_form_field* field) {
  JS_EVENT_HANDLER()->OnField_MouseEnter(modifier, shift, field);
}
void CJS_Context::OnField_MouseExit(bool modifier, bool shift, pdf_form_field* field) {
  JS_EVENT_HANDLER()->OnField_MouseExit(modifier, shift, field);
}
// `value` here, and the other pointers in the entries below, belong to the caller and are passed
// on unchecked.
void CJS_Context::OnField_MouseUp(bool modifier, bool shift, pdf_form_field* field,
                                  vx_wstring* value) {
  JS_EVENT_HANDLER()->OnField_MouseUp(modifier, shift, field, value);
}
void CJS_Context::OnField_Focus(bool modifier, bool shift, pdf_form_field* field,
                                vx_wstring* value) {
  JS_EVENT_HANDLER()->OnField_Focus(modifier, shift, field, value);
}
void CJS_Context::OnField_Blur(bool modifier, bool shift, pdf_form_field* field,
                               vx_wstring* value) {
  JS_EVENT_HANDLER()->OnField_Blur(modifier, shift, field, value);
}
void CJS_Context::OnField_Change(pdf_form_field* field, vx_wstring* value) {
  JS_EVENT_HANDLER()->OnField_Change(field, value);
}
// Source and target have the same type, so swapping them would still compile; the field being
// calculated is the second.
void CJS_Context::OnField_Calculate(pdf_form_field* source, pdf_form_field* target,
                                    vx_wstring* value, bool* rc) {
  JS_EVENT_HANDLER()->OnField_Calculate(source, target, value, rc);
}
void CJS_Context::OnField_Format(pdf_form_field* field, vx_wstring* value) {
  JS_EVENT_HANDLER()->OnField_Format(field, value);
}
// selEnd comes before selStart, and both are int pointers, so the compiler would not notice them
// exchanged. The same holds for the neighbouring bool flags: keep the order of the interface here
// and in the handler.
void CJS_Context::OnField_Keystroke(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                                    bool modifier, int* selEnd, int* selStart, bool shift,
                                    pdf_form_field* field, vx_wstring* value, bool willCommit,
                                    bool fieldFull, bool* rc) {
  JS_EVENT_HANDLER()->OnField_Keystroke(change, changeEx, keyDown, modifier, selEnd, selStart,
                                        shift, field, value, willCommit, fieldFull, rc);
}
void CJS_Context::OnField_Validate(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                                   bool modifier, bool shift, pdf_form_field* field,
                                   vx_wstring* value, bool* rc) {
  JS_EVENT_HANDLER()->OnField_Validate(change, changeEx, keyDown, modifier, shift, field, value,
                                       rc);
}
void CJS_Context::OnScreen_Focus(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_Focus(modifier, shift, screen);
}
void CJS_Context::OnScreen_Blur(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_Blur(modifier, shift, screen);
}
void CJS_Context::OnScreen_Open(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_Open(modifier, shift, screen);
}
void CJS_Context::OnScreen_Close(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_Close(modifier, shift, screen);
}
void CJS_Context::OnScreen_MouseDown(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_MouseDown(modifier, shift, screen);
}
void CJS_Context::OnScreen_MouseUp(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_MouseUp(modifier, shift, screen);
}
void CJS_Context::OnScreen_MouseEnter(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_MouseEnter(modifier, shift, screen);
}
void CJS_Context::OnScreen_MouseExit(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_MouseExit(modifier, shift, screen);
}
void CJS_Context::OnScreen_InView(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_InView(modifier, shift, screen);
}
void CJS_Context::OnScreen_OutView(bool modifier, bool shift, CRF_Annot* screen) {
  JS_EVENT_HANDLER()->OnScreen_OutView(modifier, shift, screen);
}
void CJS_Context::OnBookmark_MouseUp(pdf_bookmark* bookmark) {
  JS_EVENT_HANDLER()->OnBookmark_MouseUp(bookmark);
}
void CJS_Context::OnLink_MouseUp(CRF_Document* document) {
  JS_EVENT_HANDLER()->OnLink_MouseUp(document);
}
void CJS_Context::OnMenu_Exec(CRF_Document* document, const vx_wstring& name) {
  JS_EVENT_HANDLER()->OnMenu_Exec(document, name);
}
void CJS_Context::OnBatchExec(CRF_Document* document) { JS_EVENT_HANDLER()->OnBatchExec(document); }
void CJS_Context::OnConsole_Exec() { JS_EVENT_HANDLER()->OnConsole_Exec(); }
void CJS_Context::OnExternal_Exec() { JS_EVENT_HANDLER()->OnExternal_Exec(); }
