// Watches the wall clock for jumps (a user or a time service setting it)
// on a thread of its own, so that the shell can compare with the server's
// time again.
//
// The first turn only takes the baseline. Each later turn expects the last
// wall reading plus the monotonic time that has passed since; a wall clock
// more than the threshold away from that signals localtimeChanged once and
// the watcher then stays quiet for a while. Slow drift never signals.
#ifndef RF_LOCALTIME_DAEMON_H
#define RF_LOCALTIME_DAEMON_H

#include <QThread>

#include <atomic>

// The clocks and the sleep the watcher uses; tests put in their own. Called
// on the watcher's thread only.
class IRF_WatchClock {
 public:
  virtual ~IRF_WatchClock() {}
  // Milliseconds since 1970 by the wall clock, which may jump.
  virtual qint64 WallMs() = 0;
  // Milliseconds from a fixed start, never jumping.
  virtual qint64 MonotonicMs() = 0;
  virtual void SleepMs(int ms) = 0;
};

class LocalTimeDaemonThread : public QThread {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 50;
  static constexpr int kThresholdMs = 50;
  static constexpr int kQuietMs = 500;
  // Longest time the two monotonic readings around a wall reading may
  // span for the pair to be used.
  static constexpr int kReadSpanMs = 5;

  // The system's clocks.
  explicit LocalTimeDaemonThread(QObject* parent = nullptr);
  // The given clock (not owned; it must outlive the thread's run).
  LocalTimeDaemonThread(IRF_WatchClock* clock, QObject* parent);
  ~LocalTimeDaemonThread() override;

 signals:
  // Emitted on the watcher's thread; receivers on other threads get it
  // queued.
  void localtimeChanged();

 protected:
  void run() override;

 private:
  // Sleeps up to `ms` in slices so an interruption is seen within one
  // turn; false when interrupted.
  bool Pause(int ms);
  // One wall reading and the monotonic time it was taken at; false when
  // the thread was held up in between every time.
  bool Read(qint64* wall, qint64* mono);
  // The turns of run(), until interrupted.
  void Watch();

  IRF_WatchClock* m_pClock;
  IRF_WatchClock* m_pOwnClock;
  // Set when run() has finished with the clock.
  std::atomic<bool> m_Done{false};
};

#endif  // RF_LOCALTIME_DAEMON_H
