#include "Javascript_v8_3_27/src/JS_Runtime.h"

#include <signal.h>
#include <stdlib.h>
#include <wchar.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <string>

#include "Javascript_v8_3_27/src/AJAX.h"
#include "Javascript_v8_3_27/src/Consts.h"
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Field.h"
#include "Javascript_v8_3_27/src/Icon.h"
#include "Javascript_v8_3_27/src/JS_BufferAllocator.h"
#include "Javascript_v8_3_27/src/JS_Builtins.h"
#include "Javascript_v8_3_27/src/JS_CallGuard.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Timer.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "Javascript_v8_3_27/src/PrintParamsObj.h"
#include "Javascript_v8_3_27/src/PublicMethods.h"
#include "Javascript_v8_3_27/src/app.h"
#include "Javascript_v8_3_27/src/color.h"
#include "Javascript_v8_3_27/src/console.h"
#include "Javascript_v8_3_27/src/event.h"
#include "Javascript_v8_3_27/src/global.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "Javascript_v8_3_27/src/util.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_rescue.h"

namespace {

std::atomic<bool> g_bEnding{false};

// The engine cannot go on after a fatal error or running out of memory: what
// the user typed is kept before the process ends. Documents belong to the
// thread that runs the application, so a fault on another thread only logs.
[[noreturn]] void EndAfterRescue(const std::string& cause, bool anyThread = false) {
  if (!g_bEnding.exchange(true)) {
    CRF_App* app = CRF_App::Get();
    QCoreApplication* qapp = QCoreApplication::instance();
    if (app && (anyThread || !qapp || qapp->thread() == QThread::currentThread()))
      RF_RescueOpenDocuments(cause.c_str());
  }
  // Ends as an abort would, so crash reports and exit codes see a fault.
  signal(SIGABRT, SIG_DFL);
  abort();
}

}  // namespace

void JS_OnEngineFatalError(const char* location, const char* message) {
  EndAfterRescue(std::string("the script engine failed (") + (location ? location : "") + ": " +
                 (message ? message : "") + ")");
}

void JS_OnEngineOutOfMemory(const char* location, bool heap) {
  std::string cause =
      heap ? "the script engine ran out of heap memory (" : "the script engine ran out of memory (";
  EndAfterRescue(cause + (location ? location : "") + ")");
}

void JS_OnDeafJob(const std::string& job) {
  // The documents' thread is held inside the engine's builtin and never
  // comes back to them: they are kept from here.
  EndAfterRescue("a form script did not stop within " +
                     std::to_string(kJS_StopGrace.count() / 1000) +
                     " s of its stop, inside an engine call that does not look at it (" + job + ")",
                 true);
}

namespace {

// The classes later work fills in keep their place here, so the order of
// definition ids and of static instances never changes.
const JS_Registration kRegistrations[] = {
    {L"border", JS_STATIC, CJS_Border::Init, CJS_Border::GetConsts, CJS_Border::GetProperties,
     CJS_Border::GetMethods},
    {L"display", JS_STATIC, CJS_Display::Init, CJS_Display::GetConsts, CJS_Display::GetProperties,
     CJS_Display::GetMethods},
    {L"font", JS_STATIC, CJS_Font::Init, CJS_Font::GetConsts, CJS_Font::GetProperties,
     CJS_Font::GetMethods},
    {L"highlight", JS_STATIC, CJS_Highlight::Init, CJS_Highlight::GetConsts,
     CJS_Highlight::GetProperties, CJS_Highlight::GetMethods},
    {L"position", JS_STATIC, CJS_Position::Init, CJS_Position::GetConsts,
     CJS_Position::GetProperties, CJS_Position::GetMethods},
    {L"scaleHow", JS_STATIC, CJS_ScaleHow::Init, CJS_ScaleHow::GetConsts,
     CJS_ScaleHow::GetProperties, CJS_ScaleHow::GetMethods},
    {L"scaleWhen", JS_STATIC, CJS_ScaleWhen::Init, CJS_ScaleWhen::GetConsts,
     CJS_ScaleWhen::GetProperties, CJS_ScaleWhen::GetMethods},
    {L"style", JS_STATIC, CJS_Style::Init, CJS_Style::GetConsts, CJS_Style::GetProperties,
     CJS_Style::GetMethods},
    {L"zoomtype", JS_STATIC, CJS_Zoomtype::Init, CJS_Zoomtype::GetConsts,
     CJS_Zoomtype::GetProperties, CJS_Zoomtype::GetMethods},
    {L"app", JS_STATIC, CJS_App::Init, CJS_App::GetConsts, CJS_App::GetProperties,
     CJS_App::GetMethods},
    {L"color", JS_STATIC, CJS_Color::Init, CJS_Color::GetConsts, CJS_Color::GetProperties,
     CJS_Color::GetMethods},
    {L"console", JS_STATIC, CJS_Console::Init, CJS_Console::GetConsts, CJS_Console::GetProperties,
     CJS_Console::GetMethods},
    // The global object's class: the global functions and constants below
    // go onto its template, so it comes before them.
    {L"Document", JS_DYNAMIC, CJS_Document::Init, CJS_Document::GetConsts,
     CJS_Document::GetProperties, CJS_Document::GetMethods},
    {L"event", JS_STATIC, CJS_Event::Init, CJS_Event::GetConsts, CJS_Event::GetProperties,
     CJS_Event::GetMethods},
    {L"Field", JS_DYNAMIC, CJS_Field::Init, CJS_Field::GetConsts, CJS_Field::GetProperties,
     CJS_Field::GetMethods},
    {L"global", JS_STATIC, CJS_Global::Init, CJS_Global::GetConsts, CJS_Global::GetProperties,
     CJS_Global::GetMethods},
    {L"Icon", JS_DYNAMIC, CJS_Icon::Init, CJS_Icon::GetConsts, CJS_Icon::GetProperties,
     CJS_Icon::GetMethods},
    {L"util", JS_STATIC, CJS_Util::Init, CJS_Util::GetConsts, CJS_Util::GetProperties,
     CJS_Util::GetMethods},
    {L"global functions", -1, CJS_PublicMethods::Init, nullptr, nullptr,
     CJS_PublicMethods::GetMethods},
    {L"IDS_ constants", -1, CJS_GlobalConsts::Init},
    {L"RE_ arrays", -1, CJS_GlobalArrays::Init},
    {L"TimerObj", JS_DYNAMIC, CJS_TimerObj::Init, CJS_TimerObj::GetConsts,
     CJS_TimerObj::GetProperties, CJS_TimerObj::GetMethods},
    {L"PrintParamsObj", JS_DYNAMIC, CJS_PrintParamsObj::Init, CJS_PrintParamsObj::GetConsts,
     CJS_PrintParamsObj::GetProperties, CJS_PrintParamsObj::GetMethods},
    {L"AJAX", JS_STATIC, CJS_AJAX::Init, CJS_AJAX::GetConsts, CJS_AJAX::GetProperties,
     CJS_AJAX::GetMethods},
};

}  // namespace

const JS_Registration* JS_GetRegistrations(int* count) {
  if (count) *count = static_cast<int>(sizeof(kRegistrations) / sizeof(kRegistrations[0]));
  return kRegistrations;
}

vx_wstring ChangeObjName(const vx_wstring& name) {
  vx_wstring copy = name;
  copy.Replace(L"_", L".");
  return copy;
}

CJS_Runtime::CJS_Runtime(CRF_Document* document)
    : m_bBlocking(0),
      m_pReader(document ? CRF_Reader::From(document->GetReader()) : nullptr),
      m_pDocument(document),
      m_pFieldEventPath(nullptr),
      m_isolate(nullptr),
      m_nHeapLimit(JS_HeapLimit()),
      m_nJobDepth(0),
      m_bHeapStopped(false),
      m_nLiveTimers(0) {
  v8::Isolate::CreateParams params;
  // Buffers live outside the heap: they get a bound of the same size.
  m_pBuffers.reset(new CJS_BufferAllocator(m_nHeapLimit));
  params.array_buffer_allocator = m_pBuffers.get();
  // Without a limit of its own a script that keeps allocating grows the
  // heap until the engine aborts the process, with every unsaved form.
  params.constraints.ConfigureDefaultsFromHeapSize(0, m_nHeapLimit);
  m_isolate = v8::Isolate::New(params);
  JS_InstallFatalHandlers(m_isolate);
  m_isolate->AddNearHeapLimitCallback(NearHeapLimit, this);
  m_isolate->AutomaticallyRestoreInitialHeapLimit(0.5);
  InitJSObjects();
  IRF_JSContext* context = NewContext();
  JS_InitialRuntime(m_isolate, this, context, m_context);
  ReleaseContext(context);
  v8::Locker locker(m_isolate);
  v8::Isolate::Scope isolateScope(m_isolate);
  v8::HandleScope scope(m_isolate);
  v8::Local<v8::Context> engine = NewJSContext();
  if (!engine.IsEmpty()) {
    v8::Context::Scope contextScope(engine);
    // WebAssembly is off for the engine (its memories live outside every
    // bound of ours), but a context the engine makes from its snapshot
    // may still name it: the name goes, and nothing compiles.
    engine->Global()
        ->Delete(engine, v8::String::NewFromUtf8Literal(m_isolate, "WebAssembly"))
        .FromMaybe(false);
    m_isolate->SetAllowWasmCodeGenerationCallback(
        [](v8::Local<v8::Context>, v8::Local<v8::String>) { return false; });
    if (JS_GuardsCallsOfNewContexts())
      JS_GuardBuiltins(m_isolate, engine, m_nHeapLimit, JS_JobTimeLimit());
  }
}

void JS_InstallFatalHandlers(v8::Isolate* isolate) {
  v8::V8::SetFatalMemoryErrorCallback(JS_OnEngineOutOfMemory);
  if (!isolate) return;
  isolate->SetFatalErrorHandler(JS_OnEngineFatalError);
  isolate->SetOOMErrorHandler(JS_OnEngineOutOfMemory);
}

size_t CJS_Runtime::NearHeapLimit(void* data, size_t current, size_t initial) {
  CJS_Runtime* runtime = static_cast<CJS_Runtime*>(data);
  v8::HeapStatistics stats;
  runtime->m_isolate->GetHeapStatistics(&stats);
  // Every job of the document ends; termination is seen at the job's next
  // step, so the allocation under way must still succeed.
  if (CJS_Watchdog::Get()->StopGroup(runtime->m_isolate) > 0) runtime->m_bHeapStopped = true;
  // The heap may already stand above the limit (large objects), and the
  // allocation under way may be a growing store's next copy, which the
  // engine needs beside the old one: room is counted from what the heap
  // holds, twice the limit. Past the ceiling the engine gives up as it
  // would have without the callback.
  const size_t held = std::max(current, stats.total_heap_size());
  const size_t ceiling = initial * 4;
  size_t wanted = held + 2 * initial;
  return current >= ceiling ? current : std::min(wanted, std::max(ceiling, current));
}

size_t CJS_Runtime::GetBufferBytes() const { return m_pBuffers->Held(); }

bool CJS_Runtime::LeaveJob() {
  VX_ASSERT(m_nJobDepth > 0);
  bool stopped = m_bHeapStopped;
  if (--m_nJobDepth == 0 && m_bHeapStopped) {
    m_bHeapStopped = false;
    m_isolate->LowMemoryNotification();
  }
  return stopped;
}

CJS_Runtime::~CJS_Runtime() {
  for (int i = 0; i < m_ContextArray.GetSize(); i++) delete m_ContextArray[i];
  m_ContextArray.RemoveAll();
  JS_ReleaseRuntime(m_isolate, m_context);
  RemoveEventsInLoop(m_pFieldEventPath);
  m_pFieldEventPath = nullptr;
  m_pReader = nullptr;
  m_pDocument = nullptr;
  {
    v8::Locker locker(m_isolate);
    m_context.Reset();
  }
  JS_ForgetCallGuard(m_isolate);
  m_isolate->Dispose();
  m_isolate = nullptr;
}

bool CJS_Runtime::InitJSObjects() {
  v8::Locker locker(m_isolate);
  v8::Isolate::Scope isolateScope(m_isolate);
  v8::HandleScope scope(m_isolate);
  v8::Local<v8::Context> scaffold = v8::Context::New(m_isolate);
  v8::Context::Scope contextScope(scaffold);
  int count = 0;
  const JS_Registration* steps = JS_GetRegistrations(&count);
  for (int i = 0; i < count; i++) {
    if (!steps[i].init) continue;
    if (steps[i].init(m_isolate, steps[i].kind) < 0) return false;
  }
  return true;
}

v8::Local<v8::Context> CJS_Runtime::NewJSContext() {
  if (m_context.IsEmpty()) return v8::Local<v8::Context>();
  return m_context.Get(m_isolate);
}

IRF_JSContext* CJS_Runtime::NewContext() {
  CJS_Context* context = new CJS_Context(this);
  m_ContextArray.Add(context);
  return context;
}

void CJS_Runtime::ReleaseContext(IRF_JSContext* context) {
  if (!context) return;
  for (int i = 0; i < m_ContextArray.GetSize(); i++) {
    if (m_ContextArray[i] == context) {
      m_ContextArray.RemoveAt(i);
      delete static_cast<CJS_Context*>(context);
      return;
    }
  }
}

IRF_JSContext* CJS_Runtime::GetCurrentContext() {
  int size = m_ContextArray.GetSize();
  return size ? m_ContextArray[size - 1] : nullptr;
}

void CJS_Runtime::SetReaderDocument(CRF_Document* document) {
  if (document == m_pDocument) return;
  v8::Locker locker(m_isolate);
  v8::Isolate::Scope isolateScope(m_isolate);
  v8::HandleScope scope(m_isolate);
  v8::Local<v8::Context> context = NewJSContext();
  if (context.IsEmpty()) {
    m_pDocument = document;
    return;
  }
  v8::Context::Scope contextScope(context);
  m_pDocument = document;
  if (document) {
    v8::Local<v8::Object> self = JS_GetThisObj(m_isolate);
    int id = JS_GetObjDefnID(m_isolate, L"Document");
    if (!self.IsEmpty() && id >= 0 && JS_GetObjDefnID(self) == id) {
      CJS_Object* object = static_cast<CJS_Object*>(JS_GetPrivate(m_isolate, self));
      Document* native = object ? static_cast<Document*>(object->GetEmbedObject()) : nullptr;
      if (native) native->AttachDoc(document);
    }
    JS_SetThisObj(m_isolate, id);
  } else {
    JS_SetThisObj(m_isolate, JS_GetObjDefnID(m_isolate, L"app"));
  }
}

void CJS_Runtime::GetObjectNames(vx_objectarray_tmpl<vx_wstring>& names) {
  // Every object a script reaches by name, color and console included.
  static const wchar_t* const kNames[] = {
      L"border",    L"display", L"font",     L"highlight", L"position", L"scaleHow",
      L"scaleWhen", L"style",   L"zoomtype", L"app",       L"color",    L"console",
      L"this",      L"event",   L"global",   L"util",      L"AJAX"};
  names.RemoveAll();
  for (const wchar_t* name : kNames) names.Add(vx_wstring(name));
}

namespace {

const JS_Registration* FindRegistration(const vx_wstring& name) {
  int count = 0;
  const JS_Registration* steps = JS_GetRegistrations(&count);
  for (int i = 0; i < count; i++)
    if (steps[i].init && steps[i].kind >= 0 && name == vx_wstring(steps[i].name)) return &steps[i];
  return nullptr;
}

// Appends the names of a table's rows.
template <class Row>
void AddNames(void (*table)(Row*&, int&), vx_objectarray_tmpl<vx_wstring>& names) {
  if (!table) return;
  Row* rows = nullptr;
  int size = 0;
  table(rows, size);
  for (int i = 0; i < size; i++) names.Add(vx_wstring(rows[i].pName));
}

}  // namespace

// The names a registered class's tables hold, after what the list has;
// nothing for a name no registered class has.
void CJS_Runtime::GetObjectConsts(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& consts) {
  const JS_Registration* step = FindRegistration(name);
  if (step) AddNames(step->consts, consts);
}

void CJS_Runtime::GetObjectProps(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& props) {
  const JS_Registration* step = FindRegistration(name);
  if (step) AddNames(step->props, props);
}

void CJS_Runtime::GetObjectMethods(const vx_wstring& name,
                                   vx_objectarray_tmpl<vx_wstring>& methods) {
  const JS_Registration* step = FindRegistration(name);
  if (step) AddNames(step->methods, methods);
}

void CJS_Runtime::Exit() {
  if (m_isolate) m_isolate->Exit();
}

void CJS_Runtime::Enter() {
  if (m_isolate) m_isolate->Enter();
}

int CJS_Runtime::IsEntered() {
  return m_isolate && v8::Isolate::TryGetCurrent() == m_isolate ? 1 : 0;
}

bool CJS_Runtime::AddEventToLoop(const vx_wstring& target, JS_EVENT_T id) {
  CJS_FieldEvent* last = nullptr;
  for (CJS_FieldEvent* node = m_pFieldEventPath; node; node = node->pNext) {
    if (node->eEventType == id && node->sTargetName == target) return false;
    last = node;
  }
  CJS_FieldEvent* node = new CJS_FieldEvent{target, id, nullptr};
  if (last)
    last->pNext = node;
  else
    m_pFieldEventPath = node;
  return true;
}

void CJS_Runtime::RemoveEventInLoop(const vx_wstring& target, JS_EVENT_T id) {
  CJS_FieldEvent* previous = nullptr;
  for (CJS_FieldEvent* node = m_pFieldEventPath; node; previous = node, node = node->pNext) {
    if (node->eEventType != id || !(node->sTargetName == target)) continue;
    // The event and every event it caused end here.
    if (previous)
      previous->pNext = nullptr;
    else
      m_pFieldEventPath = nullptr;
    RemoveEventsInLoop(node);
    return;
  }
}

void CJS_Runtime::RemoveEventsInLoop(CJS_FieldEvent* first) {
  while (first) {
    CJS_FieldEvent* next = first->pNext;
    delete first;
    first = next;
  }
}
