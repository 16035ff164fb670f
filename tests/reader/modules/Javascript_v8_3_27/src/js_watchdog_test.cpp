// The watchdog of script jobs on its own, without the engine: stop
// functions run once, on the watchdog's thread, only for jobs still armed
// past their limit; jobs armed and disarmed from many threads at once.
#include "Javascript_v8_3_27/src/JS_Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// A stop function's record: how often it ran and on which thread.
struct Stopped {
  std::mutex lock;
  std::condition_variable done;
  int count = 0;
  std::thread::id thread;

  CJS_Watchdog::Stop Function() {
    return [this] {
      std::lock_guard<std::mutex> held(lock);
      ++count;
      thread = std::this_thread::get_id();
      done.notify_all();
    };
  }
  // Waits until the function has run (a generous bound keeps a broken
  // watchdog from hanging the suite; it says nothing about speed).
  bool Wait() {
    std::unique_lock<std::mutex> held(lock);
    return done.wait_for(held, std::chrono::seconds(60), [this] { return count > 0; });
  }
  int Count() {
    std::lock_guard<std::mutex> held(lock);
    return count;
  }
};

TEST(ScriptWatchdog, StopsOnlyJobsPastTheirLimitOnceFromItsOwnThread) {
  CJS_Watchdog watchdog;
  Stopped late, early;
  long long patient = watchdog.Arm(hours(1), &early, early.Function(), nullptr);
  long long runaway = watchdog.Arm(milliseconds(1), &late, late.Function(), nullptr);
  ASSERT_TRUE(late.Wait());
  EXPECT_NE(std::this_thread::get_id(), late.thread);
  EXPECT_EQ(2, watchdog.ArmedCount());
  EXPECT_TRUE(watchdog.Disarm(runaway));
  EXPECT_EQ(1, late.Count());
  // A job that ends in time is never stopped, and ids work once.
  EXPECT_FALSE(watchdog.Disarm(patient));
  EXPECT_FALSE(watchdog.Disarm(patient));
  EXPECT_FALSE(watchdog.Disarm(12345));
  EXPECT_EQ(0, early.Count());
  EXPECT_EQ(0, watchdog.ArmedCount());
  // A later job with an earlier deadline than one already waiting is still
  // stopped first.
  Stopped second;
  long long waiting = watchdog.Arm(hours(1), &early, early.Function(), nullptr);
  long long quick = watchdog.Arm(milliseconds(1), &second, second.Function(), nullptr);
  ASSERT_TRUE(second.Wait());
  EXPECT_TRUE(watchdog.Disarm(quick));
  EXPECT_FALSE(watchdog.Disarm(waiting));
  EXPECT_EQ(0, early.Count());
}

// Jobs of one engine nest: a stopped inner job leaves the engine stopped
// while a stopped outer job still unwinds; the last one resumes it.
TEST(ScriptWatchdog, NestedJobsResumeTheEngineOnceTheOutermostEnds) {
  CJS_Watchdog watchdog;
  int engine = 0, other = 0;
  std::atomic<int> stopped{0}, resumed{0}, otherResumed{0};
  auto stop = [&] { stopped++; };
  Stopped outerStop, innerStop;
  long long outer =
      watchdog.Arm(milliseconds(1), &engine, outerStop.Function(), [&] { resumed++; });
  long long inner =
      watchdog.Arm(milliseconds(1), &engine, innerStop.Function(), [&] { resumed++; });
  long long elsewhere = watchdog.Arm(milliseconds(1), &other, stop, [&] { otherResumed++; });
  ASSERT_TRUE(outerStop.Wait());
  ASSERT_TRUE(innerStop.Wait());
  EXPECT_TRUE(watchdog.Disarm(inner));
  EXPECT_EQ(0, resumed.load());
  EXPECT_TRUE(watchdog.Disarm(outer));
  EXPECT_EQ(1, resumed.load());
  // Another engine's stopped job never held this one back.
  while (!stopped.load()) std::this_thread::yield();
  EXPECT_TRUE(watchdog.Disarm(elsewhere));
  EXPECT_EQ(1, otherResumed.load());

  // An inner job stopped alone resumes the engine at once: the outer job
  // goes on.
  Stopped onlyInner;
  outer = watchdog.Arm(hours(1), &engine, stop, [&] { resumed++; });
  inner = watchdog.Arm(milliseconds(1), &engine, onlyInner.Function(), [&] { resumed++; });
  ASSERT_TRUE(onlyInner.Wait());
  EXPECT_TRUE(watchdog.Disarm(inner));
  EXPECT_EQ(2, resumed.load());
  EXPECT_FALSE(watchdog.Disarm(outer));
  EXPECT_EQ(2, resumed.load());
}

TEST(ScriptWatchdog, JobsFromManyThreads) {
  CJS_Watchdog watchdog;
  std::atomic<int> stops{0}, fired{0}, resumes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Every other job may run past its limit; the rest never do.
        milliseconds limit = (i + t) % 2 ? milliseconds(0) : milliseconds(3600000);
        long long id = watchdog.Arm(
            limit, &threads, [&] { stops++; }, [&] { resumes++; });
        if (watchdog.Disarm(id)) fired++;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each stop that ran was reported by exactly one Disarm.
  EXPECT_EQ(stops.load(), fired.load());
  // Jobs of one group overlap here: the group resumes at most once per stop.
  EXPECT_LE(resumes.load(), stops.load());
  EXPECT_LE(fired.load(), 400);
  EXPECT_EQ(0, watchdog.ArmedCount());
}

}  // namespace
