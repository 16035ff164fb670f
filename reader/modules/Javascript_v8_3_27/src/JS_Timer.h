// Script timers: app.setInterval and app.setTimeOut keep a script text that
// runs in the timer's document each time the reader's system handler fires.
// The timers of a process share one map from the handler's identifiers to
// timers; the app that made a timer owns it.
#ifndef JS_TIMER_H
#define JS_TIMER_H

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "vx/vx_string.h"

class CJS_Runtime;
class CRF_Reader;

class CJS_Timer {
 public:
  enum { kRepeating = 0, kOneShot = 1 };

  CJS_Timer(CJS_EmbedObj* owner, CRF_Reader* reader);
  // Stops the timer.
  virtual ~CJS_Timer();

  // Starts (or restarts) the timer; false when the handler started none,
  // in which case the timer stays stopped.
  bool SetJSTimer(int interval);
  void KillJSTimer();
  // The handler's callback, on the GUI thread.
  static void TimerProc(int id);
  // Deletes the timer now, or right after its dispatch when it is the one
  // being dispatched (a script that clears its own timer, an app that goes
  // while its timer runs).
  static void Dispose(CJS_Timer* timer);
  // Entries of the process-wide map, for tests.
  static int MapSize();

  int GetTimerID() const { return m_nTimerID; }
  CJS_EmbedObj* GetOwner() const { return m_pEmbedObj; }
  void SetOwner(CJS_EmbedObj* owner) { m_pEmbedObj = owner; }
  int GetType() const { return m_nType; }
  void SetType(int type) { m_nType = type; }
  int GetTimeOut() const { return m_dwTimeOut; }
  void SetTimeOut(int timeout) { m_dwTimeOut = timeout; }
  int GetInterval() const { return m_dwElapse; }
  CJS_Runtime* GetRuntime() const { return m_pRuntime; }
  void SetRuntime(CJS_Runtime* runtime) { m_pRuntime = runtime; }
  const vx_wstring& GetJScript() const { return m_swJScript; }
  void SetJScript(const vx_wstring& script) { m_swJScript = script; }

 private:
  CJS_Timer(const CJS_Timer&) = delete;
  CJS_Timer& operator=(const CJS_Timer&) = delete;

  int m_nTimerID;
  CJS_EmbedObj* m_pEmbedObj;
  bool m_bProcessing;
  bool m_bDisposed;
  int m_dwTimeOut;
  int m_dwElapse;
  CJS_Runtime* m_pRuntime;
  vx_wstring m_swJScript;
  int m_nType;
  CRF_Reader* m_pReader;
};

// The script class "TimerObj": what setInterval and setTimeOut hand out.
// Its timer is null once cleared; destroying it leaves the timer alone.
class TimerObj : public CJS_EmbedObj {
 public:
  explicit TimerObj(CJS_Object* object) : CJS_EmbedObj(object), m_pTimer(nullptr) {}
  ~TimerObj() override {}
  void SetTimer(CJS_Timer* timer) { m_pTimer = timer; }
  CJS_Timer* GetTimer() const { return m_pTimer; }

 private:
  CJS_Timer* m_pTimer;
};

class CJS_TimerObj : public CJS_Object {
 public:
  explicit CJS_TimerObj(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_TimerObj);
};

#endif  // JS_TIMER_H
