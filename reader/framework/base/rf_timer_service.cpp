#include "framework/base/rf_timer_service.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

CRF_TimerService::~CRF_TimerService() {
  for (auto& entry : m_Timers) delete entry.second;
}

int CRF_TimerService::NextId() {
  // Identifiers stay positive and are not handed out twice while in use,
  // even after the counter wraps.
  do {
    m_nLastId = m_nLastId >= 0x7FFFFFFF ? 1 : m_nLastId + 1;
  } while (m_Timers.count(m_nLastId));
  return m_nLastId;
}

int CRF_TimerService::SetTimer(int elapse_ms, void (*callback)(int)) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!callback || elapse_ms < 0 || !app || QThread::currentThread() != app->thread()) return -1;
  const int id = NextId();
  QTimer* timer = new QTimer;
  timer->setInterval(elapse_ms);
  QObject::connect(timer, &QTimer::timeout, [callback, id]() { callback(id); });
  m_Timers[id] = timer;
  timer->start();
  return id;
}

void CRF_TimerService::KillTimer(int id) {
  auto found = m_Timers.find(id);
  if (found == m_Timers.end()) return;
  QTimer* timer = found->second;
  m_Timers.erase(found);
  timer->stop();
  // The tick that asked for this may still be running on the timer.
  timer->deleteLater();
}
