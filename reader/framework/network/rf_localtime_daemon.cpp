#include "framework/network/rf_localtime_daemon.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

class SystemWatchClock : public IRF_WatchClock {
 public:
  SystemWatchClock() { m_Timer.start(); }
  qint64 WallMs() override { return QDateTime::currentMSecsSinceEpoch(); }
  qint64 MonotonicMs() override { return m_Timer.elapsed(); }
  void SleepMs(int ms) override { QThread::msleep(ulong(ms)); }

 private:
  QElapsedTimer m_Timer;
};

}  // namespace

LocalTimeDaemonThread::LocalTimeDaemonThread(QObject* parent)
    : QThread(parent), m_pClock(nullptr), m_pOwnClock(new SystemWatchClock) {
  m_pClock = m_pOwnClock;
}

LocalTimeDaemonThread::LocalTimeDaemonThread(IRF_WatchClock* clock, QObject* parent)
    : QThread(parent), m_pClock(clock), m_pOwnClock(nullptr) {}

LocalTimeDaemonThread::~LocalTimeDaemonThread() {
  // Never free the clock under a running watcher.
  requestInterruption();
  wait();
  // Pairs with the store at the end of run(): the watcher's last use of the
  // clock happens before the delete for tools that do not see into wait().
  (void)m_Done.load(std::memory_order_acquire);
  delete m_pOwnClock;
}

bool LocalTimeDaemonThread::Pause(int ms) {
  while (ms > 0) {
    if (isInterruptionRequested()) return false;
    int slice = qMin(ms, kTurnMs);
    m_pClock->SleepMs(slice);
    ms -= slice;
  }
  return !isInterruptionRequested();
}

bool LocalTimeDaemonThread::Read(qint64* wall, qint64* mono) {
  // A thread preempted between the two readings would see a jump that is
  // not there: read the wall clock between two monotonic readings and
  // take the pair only when they are close.
  for (int attempt = 0; attempt < 3; ++attempt) {
    qint64 before = m_pClock->MonotonicMs();
    qint64 now = m_pClock->WallMs();
    qint64 after = m_pClock->MonotonicMs();
    if (after - before <= kReadSpanMs) {
      *wall = now;
      *mono = before + (after - before) / 2;
      return true;
    }
  }
  return false;
}

void LocalTimeDaemonThread::run() {
  Watch();
  m_Done.store(true, std::memory_order_release);
}

void LocalTimeDaemonThread::Watch() {
  qint64 lastWall = 0;
  qint64 lastMono = 0;
  // The first turn takes the baseline; nothing to compare with yet.
  while (!Read(&lastWall, &lastMono)) {
    if (!Pause(kTurnMs)) return;
  }
  while (Pause(kTurnMs)) {
    qint64 wall = 0;
    qint64 mono = 0;
    if (!Read(&wall, &mono)) continue;
    qint64 expected = lastWall + (mono - lastMono);
    qint64 jump = wall - expected;
    if (jump > kThresholdMs || jump < -kThresholdMs) {
      emit localtimeChanged();
      // A jump within the quiet time still shows on the turn after it:
      // the monotonic time of the pause is in the next expectation.
      if (!Pause(kQuietMs)) break;
    }
    lastWall = wall;
    lastMono = mono;
  }
}

#include "framework/network/moc_rf_localtime_daemon.cpp"
