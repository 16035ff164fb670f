// The local-clock watcher on its own thread with a scripted clock: time is
// the clock's own (each sleep advances it), so the checks count turns and
// signals instead of timing a loaded machine. Everything the watcher and
// the test share goes through the clock's lock, which the thread sanitizer
// sees.
#include <mutex>
#include <vector>

#include <QThread>

#include <gtest/gtest.h>

#include "framework/network/rf_localtime_daemon.h"

namespace {

// Monotonic time starts at 0 and moves only by SleepMs (with a short real
// sleep so the thread yields). The wall clock is a fixed epoch plus the
// monotonic time plus every jump whose time has come. At `stopAt` the
// clock asks the watcher to stop and notes when.
class ScriptedClock : public IRF_WatchClock {
 public:
  struct Jump {
    qint64 at;
    qint64 by;
  };
  ScriptedClock(std::vector<Jump> jumps, qint64 stopAt)
      : m_Jumps(std::move(jumps)), m_nStopAt(stopAt) {}
  ~ScriptedClock() override { std::lock_guard<std::mutex> lock(m_Lock); }

  void Watch(LocalTimeDaemonThread* thread) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_pThread = thread;
  }

  qint64 WallMs() override {
    std::lock_guard<std::mutex> lock(m_Lock);
    qint64 wall = kEpochMs + m_nMono;
    for (const Jump& jump : m_Jumps)
      if (jump.at <= m_nMono) wall += jump.by;
    return wall;
  }
  qint64 MonotonicMs() override {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nMono;
  }
  void SleepMs(int ms) override {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_nMono += ms;
      ++m_nSleeps;
      if (m_nMono >= m_nStopAt && m_nInterruptedAt < 0) {
        m_nInterruptedAt = m_nMono;
        m_pThread->requestInterruption();
      }
    }
    QThread::usleep(100);
  }
  void Signalled() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Signals.push_back(m_nMono);
  }

  std::vector<qint64> Signals() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Signals;
  }
  qint64 Now() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nMono;
  }
  qint64 InterruptedAt() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nInterruptedAt;
  }

 private:
  static const qint64 kEpochMs = 1781870400000LL;
  std::mutex m_Lock;
  std::vector<Jump> m_Jumps;
  qint64 m_nStopAt;
  qint64 m_nMono = 0;
  qint64 m_nInterruptedAt = -1;
  int m_nSleeps = 0;
  LocalTimeDaemonThread* m_pThread = nullptr;
  std::vector<qint64> m_Signals;
};

// Runs a watcher over the clock until the clock stops it; the clock's
// times of the signals.
std::vector<qint64> RunWatcher(ScriptedClock& clock) {
  LocalTimeDaemonThread thread(&clock, nullptr);
  clock.Watch(&thread);
  QObject::connect(
      &thread, &LocalTimeDaemonThread::localtimeChanged, &thread, [&clock]() { clock.Signalled(); },
      Qt::DirectConnection);
  thread.start();
  EXPECT_TRUE(thread.wait(60000));
  // The watcher ends within two turns of the request (clock time).
  EXPECT_GE(clock.InterruptedAt(), 0);
  EXPECT_LE(clock.Now() - clock.InterruptedAt(), 100);
  return clock.Signals();
}

}  // namespace

// Which clock changes signal, and when (clock time): the first turn only
// takes the baseline (the wall clock is far from 0); a jump of more than
// 50 ms either way signals once on the turn after it; 40 ms, or many
// small steps that drift far in sum, never do; a second jump inside the
// 500 ms quiet time still signals, once the quiet time is over.
TEST(LocalTimeDaemon, SignalsOnlyJumpsOverTheThreshold) {
  std::vector<ScriptedClock::Jump> drift;
  for (qint64 at = 100; at < 3000; at += 100) drift.push_back({at, 10});
  struct Case {
    const char* name;
    std::vector<ScriptedClock::Jump> jumps;
    int count;
  } cases[] = {
      {"steady clock", {}, 0},
      {"+60 ms", {{1000, 60}}, 1},
      {"-60 ms", {{1000, -60}}, 1},
      {"+40 ms", {{1000, 40}}, 0},
      {"+51 ms", {{1000, 51}}, 1},
      {"-50 ms", {{1000, -50}}, 0},
      {"slow drift of 290 ms", drift, 0},
      {"two jumps 200 ms apart", {{1000, 60}, {1200, 60}}, 2},
      {"an hour back", {{2000, -3600000}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedClock clock(c.jumps, 3000);
    std::vector<qint64> seen = RunWatcher(clock);
    ASSERT_EQ(int(seen.size()), c.count);
    if (seen.empty()) continue;
    // On the turn after the first jump.
    EXPECT_GE(seen[0], c.jumps[0].at);
    EXPECT_LE(seen[0], c.jumps[0].at + LocalTimeDaemonThread::kTurnMs);
    for (size_t i = 1; i < seen.size(); ++i) {
      EXPECT_GE(seen[i] - seen[i - 1], LocalTimeDaemonThread::kQuietMs) << "quiet time";
      EXPECT_LE(seen[i] - seen[i - 1],
                LocalTimeDaemonThread::kQuietMs + LocalTimeDaemonThread::kTurnMs);
    }
  }
}

// An interruption during the quiet time ends the watcher as promptly as
// one between turns.
TEST(LocalTimeDaemon, InterruptionEndsTheQuietTime) {
  ScriptedClock clock({{1000, 60}}, 1200);
  std::vector<qint64> seen = RunWatcher(clock);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_LT(clock.Now(), seen[0] + LocalTimeDaemonThread::kQuietMs);
}

// The system's clocks: the watcher runs until asked to stop, and a wait
// for it returns (the bound only keeps a fault from hanging the test).
TEST(LocalTimeDaemon, SystemClockStopsOnRequest) {
  LocalTimeDaemonThread thread(nullptr);
  thread.start();
  QThread::msleep(200);
  EXPECT_TRUE(thread.isRunning());
  thread.requestInterruption();
  thread.quit();
  EXPECT_TRUE(thread.wait(30000));
  EXPECT_TRUE(thread.isFinished());
}
