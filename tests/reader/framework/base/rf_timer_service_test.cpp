// The system handler's timers on QTimer, under the offscreen platform.
#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <set>

#include "framework/base/rf_timer_service.h"
#include "framework/reader/rf_system_handler.h"

namespace {

// Ticks per timer id. The map outlives a test while ids come from a new service each time, so each
// test clears it first.
std::map<int, int> g_ticks;
// A callback receives the id and nothing else, so KillSelf needs this pointer to reach the
// service.
CRF_TimerService* g_service = nullptr;

void CountTick(int id) { ++g_ticks[id]; }

// Kills its own timer from inside the tick.
void KillSelf(int id) {
  ++g_ticks[id];
  g_service->KillTimer(id);
}

TEST(RfTimerService, DistinctIdsTicksAndKill) {
  g_ticks.clear();
  CRF_TimerService service;
  const int a = service.SetTimer(10, CountTick);
  const int b = service.SetTimer(10, CountTick);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  // QTimer fires from the event loop, which qWaitFor keeps running; it returns as soon as both
  // timers have ticked twice, or after 5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_ticks[a] >= 2 && g_ticks[b] >= 2; }, 5000));
  service.KillTimer(a);
  const int after_kill = g_ticks[a];
  const int b_before = g_ticks[b];
  // Sixty milliseconds cover about six periods: time for a killed timer to show itself and for the
  // other to go on.
  QTest::qWait(60);
  EXPECT_EQ(g_ticks[a], after_kill);
  EXPECT_GT(g_ticks[b], b_before);
  EXPECT_EQ(service.Count(), 1);
  // Killing twice or an unknown id is harmless.
  service.KillTimer(a);
  service.KillTimer(12345);
  service.KillTimer(-1);
}

TEST(RfTimerService, RefusedRequestsAndKillFromInsideTheTick) {
  g_ticks.clear();
  CRF_TimerService service;
  g_service = &service;
  EXPECT_EQ(service.SetTimer(10, nullptr), -1);
  EXPECT_EQ(service.SetTimer(-5, CountTick), -1);
  const int id = service.SetTimer(5, KillSelf);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_ticks[id] >= 1; }, 5000));
  QTest::qWait(40);
  EXPECT_EQ(g_ticks[id], 1);
  EXPECT_EQ(service.Count(), 0);
  // A new timer never reuses a live identifier.
  std::set<int> ids;
  // The long interval keeps all five timers alive during the loop, and the set drops duplicates,
  // so a size of 5 means five different ids.
  for (int i = 0; i < 5; ++i) ids.insert(service.SetTimer(1000, CountTick));
  EXPECT_EQ(ids.size(), 5u);
  g_service = nullptr;
}

TEST(RfTimerService, TheReaderHandlerTicks) {
  g_ticks.clear();
  CRF_SystemHandler* handler = RF_CreateSystemHandler(nullptr);
  const int id = handler->SetTimer(10, CountTick);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_ticks[id] >= 1; }, 5000));
  handler->KillTimer(id);
  const int seen = g_ticks[id];
  QTest::qWait(40);
  EXPECT_EQ(g_ticks[id], seen);
  delete handler;
}

}  // namespace
