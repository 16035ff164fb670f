#include "Javascript_v8_3_27/src/JS_Timer.h"

#include <unordered_map>

#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"

namespace {

// The handler's identifiers and their timers. A script may start many
// timers: each start, stop and firing costs the same however many there
// are. Only the GUI thread touches it.
std::unordered_map<int, CJS_Timer*>& TimerMap() {
  static std::unordered_map<int, CJS_Timer*> map;
  return map;
}

void MapSet(int id, CJS_Timer* timer) { TimerMap()[id] = timer; }

void MapRemove(int id) { TimerMap().erase(id); }

CJS_Timer* MapFind(int id) {
  auto found = TimerMap().find(id);
  return found == TimerMap().end() ? nullptr : found->second;
}

}  // namespace

BEGIN_JS_STATIC_CONST(CJS_TimerObj)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_TimerObj)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_TimerObj)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_TimerObj, TimerObj, TimerObj)

CJS_Timer::CJS_Timer(CJS_EmbedObj* owner, CRF_Reader* reader)
    : m_nTimerID(0),
      m_pEmbedObj(owner),
      m_bProcessing(false),
      m_bDisposed(false),
      m_dwTimeOut(0),
      m_dwElapse(0),
      m_pRuntime(nullptr),
      m_nType(kRepeating),
      m_pReader(reader) {}

CJS_Timer::~CJS_Timer() { KillJSTimer(); }

bool CJS_Timer::SetJSTimer(int interval) {
  if (m_nTimerID) KillJSTimer();
  IRF_SystemHandler* handler = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  int id = handler ? handler->SetTimer(interval, TimerProc) : -1;
  m_dwElapse = interval;
  // -1 is the handler's refusal and 0 marks a stopped timer: neither names
  // a running timer, so neither goes into the map.
  if (id == -1 || id == 0) return false;
  m_nTimerID = id;
  MapSet(id, this);
  if (m_pRuntime) m_pRuntime->TimerStarted();
  return true;
}

void CJS_Timer::KillJSTimer() {
  if (!m_nTimerID) return;
  IRF_SystemHandler* handler = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  if (handler) handler->KillTimer(m_nTimerID);
  MapRemove(m_nTimerID);
  m_nTimerID = 0;
  if (m_pRuntime) m_pRuntime->TimerStopped();
}

void CJS_Timer::TimerProc(int id) {
  CJS_Timer* timer = MapFind(id);
  if (!timer || timer->m_bProcessing || timer->m_bDisposed) return;
  timer->m_bProcessing = true;
  if (CJS_EmbedObj* owner = timer->m_pEmbedObj) owner->TimerProc(timer);
  timer->m_bProcessing = false;
  // Cleared or orphaned while its script ran: deleted only now that
  // nothing of the dispatch refers to it.
  if (timer->m_bDisposed) delete timer;
}

void CJS_Timer::Dispose(CJS_Timer* timer) {
  VX_ASSERT(timer != nullptr);
  if (!timer->m_bProcessing) {
    delete timer;
    return;
  }
  timer->KillJSTimer();
  timer->m_pEmbedObj = nullptr;
  timer->m_bDisposed = true;
}

int CJS_Timer::MapSize() { return static_cast<int>(TimerMap().size()); }
