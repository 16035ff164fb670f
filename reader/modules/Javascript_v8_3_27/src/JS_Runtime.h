// The script runtime of one document: its own isolate with every script
// class registered, the one persistent context all of the document's
// scripts run in, the stack of execution contexts and the guard that
// refuses an event of a field while the same event of that field runs.
#ifndef JS_RUNTIME_H
#define JS_RUNTIME_H

#include <v8.h>

#include <memory>
#include <string>

#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/JS_Object.h"
#include "framework/document/rf_jsruntime.h"
#include "vx/vx_array.h"

class CJS_BufferAllocator;
class CRF_Reader;

// One running event: the target field's full name and the event id.
struct CJS_FieldEvent {
  vx_wstring sTargetName;
  JS_EVENT_T eEventType;
  CJS_FieldEvent* pNext;
};

// One step of the registration: a class, the global functions or the
// global constants. Steps whose classes are not built yet have no Init.
struct JS_Registration {
  const wchar_t* name;  // the script name, or what the step adds
  int kind;             // 1 static, 0 dynamic, -1 functions or constants
  int (*init)(v8::Isolate* isolate, int kind);
  // The member tables, for the name listings.
  void (*consts)(JSConstSpec*& table, int& size);
  void (*props)(JSPropertySpec*& table, int& size);
  void (*methods)(JSMethodSpec*& table, int& size);
};

// The 24 steps in registration order.
const JS_Registration* JS_GetRegistrations(int* count);

// Installs, process-wide and on `isolate`, the engine's fatal-error and
// out-of-memory handlers: each open document's unsaved changes are kept
// where auto-save puts them (RF_RescueOpenDocuments), the cause is
// logged, then the process aborts.
void JS_InstallFatalHandlers(v8::Isolate* isolate);
// The handlers themselves; neither returns.
[[noreturn]] void JS_OnEngineFatalError(const char* location, const char* message);
[[noreturn]] void JS_OnEngineOutOfMemory(const char* location, bool heap);
// For a job that did not answer its stop within the grace (the watchdog's
// thread calls it while the job's thread is held inside the engine): logs
// `job`, keeps every open document's unsaved changes as the handlers above
// do, from the calling thread, and ends the process, since the reader's
// window would otherwise stay frozen until someone killed it.
[[noreturn]] void JS_OnDeafJob(const std::string& job);

class CJS_Runtime : public IRF_JSRuntime {
 public:
  explicit CJS_Runtime(CRF_Document* document);
  ~CJS_Runtime() override;

  IRF_JSContext* NewContext() override;
  void ReleaseContext(IRF_JSContext* context) override;
  IRF_JSContext* GetCurrentContext() override;
  CRF_Document* GetDocument() override { return m_pDocument; }
  void SetReaderDocument(CRF_Document* document) override;
  CRF_Document* GetReaderDocument() override { return m_pDocument; }
  void GetObjectNames(vx_objectarray_tmpl<vx_wstring>& names) override;
  void GetObjectConsts(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& consts) override;
  void GetObjectProps(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& props) override;
  void GetObjectMethods(const vx_wstring& name, vx_objectarray_tmpl<vx_wstring>& methods) override;
  void Exit() override;
  void Enter() override;
  int IsEntered() override;

  // Runs the registrations in order; false at the first that fails.
  bool InitJSObjects();
  // The persistent context in the caller's handle scope; empty when none.
  v8::Local<v8::Context> NewJSContext();
  bool AddEventToLoop(const vx_wstring& target, JS_EVENT_T id);
  void RemoveEventInLoop(const vx_wstring& target, JS_EVENT_T id);
  static void RemoveEventsInLoop(CJS_FieldEvent* first);
  // The running events, oldest first.
  const CJS_FieldEvent* GetEventsInLoop() const { return m_pFieldEventPath; }

  v8::Isolate* GetIsolate() const { return m_isolate; }
  CRF_Reader* GetReader() const { return m_pReader; }
  int m_bBlocking;

  // The script heap's limit in bytes (the setting when the runtime was made).
  size_t GetHeapLimit() const { return m_nHeapLimit; }
  // Bytes the document's array buffers hold now (bounded by the heap limit).
  size_t GetBufferBytes() const;
  // A job starts running script; jobs nest when a script runs another.
  void EnterJob() { m_nJobDepth++; }
  // The job ends; true when the heap limit stopped it. When the outermost
  // job ends so, its garbage is collected at once, which brings the heap
  // back under the limit the callback raised.
  bool LeaveJob();
  // Timers of this document that are running (started, not yet stopped).
  int LiveTimers() const { return m_nLiveTimers; }
  void TimerStarted() { m_nLiveTimers++; }
  void TimerStopped() { m_nLiveTimers--; }

 private:
  CJS_Runtime(const CJS_Runtime&) = delete;
  CJS_Runtime& operator=(const CJS_Runtime&) = delete;

  // The engine's call when the heap nears its limit: stops the running
  // jobs and lends them room to unwind.
  static size_t NearHeapLimit(void* data, size_t current, size_t initial);

  vx_array_tmpl<IRF_JSContext*> m_ContextArray;
  CRF_Reader* m_pReader;
  CRF_Document* m_pDocument;
  CJS_FieldEvent* m_pFieldEventPath;
  v8::Isolate* m_isolate;
  v8::Global<v8::Context> m_context;
  size_t m_nHeapLimit;
  // Outlives the isolate, which frees its buffers through it.
  std::unique_ptr<CJS_BufferAllocator> m_pBuffers;
  int m_nJobDepth;
  bool m_bHeapStopped;
  int m_nLiveTimers;
};

// A copy of the name with every "_" replaced by ".".
vx_wstring ChangeObjName(const vx_wstring& name);

#endif  // JS_RUNTIME_H
