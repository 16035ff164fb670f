// Repeating timers on QTimer for the system handler: positive identifiers,
// ticks delivered on the GUI thread through a plain callback.
#ifndef RF_TIMER_SERVICE_H
#define RF_TIMER_SERVICE_H

#include <map>

class QTimer;

class CRF_TimerService {
 public:
  CRF_TimerService() {}
  ~CRF_TimerService();
  CRF_TimerService(const CRF_TimerService&) = delete;
  CRF_TimerService& operator=(const CRF_TimerService&) = delete;

  // A new timer ticking every elapse_ms until killed; -1 without a
  // callback, with a negative period, off the GUI thread or without an
  // application object.
  int SetTimer(int elapse_ms, void (*callback)(int));
  // Unknown identifiers are ignored; safe from inside the timer's own tick.
  void KillTimer(int id);
  int Count() const { return static_cast<int>(m_Timers.size()); }

 private:
  int NextId();

  std::map<int, QTimer*> m_Timers;
  int m_nLastId = 0;
};

#endif  // RF_TIMER_SERVICE_H
