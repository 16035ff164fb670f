// A call on a worker thread with a manager of its own: it waits by polling
// and ends within one slice when the thread is asked to stop, long before
// any time-out. The worker is a plain thread (Qt adopts it), so that the
// thread sanitizer sees its start and its end.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QThread>

#include "zaz_test_fixture.h"

namespace {

class ZazWorkerTest : public zaztest::ZazTest {};

TEST_F(ZazWorkerTest, InterruptionEndsAHangingCallWithinASlice) {
  ASSERT_TRUE(m_Server.Start(QJsonObject{
      {"routes", QJsonObject{{"/zuq/api/v1/record_project", QJsonObject{{"hang", 25}}}}}}));
  // Only the interruption can end the call.
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  limits.stallMs = 60000;
  limits.sliceMs = 100;
  CRF_Network::SetLimits(limits);
  m_pApp->m_nNetworkTimeout = 60000;
  const QString base = Base();

  std::atomic<QThread*> worker{nullptr};
  std::atomic<bool> asked{false};
  int result = 1;
  QByteArray list("prior\n");
  qint64 afterAsking = -1;
  QElapsedTimer sinceAsked;
  std::unique_ptr<vxtest::reference_sleep> slice;
  std::thread thread([&] {
    QThread* self = QThread::currentThread();
    std::unique_ptr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    worker = self;
    result = ZAZ_FetchProjectList(self, manager.get(), base, QStringLiteral("tok"), list);
    if (asked) afterAsking = sinceAsked.elapsed();
  });
  while (!worker) std::this_thread::yield();
  // The request reaches the stand-in, which then keeps silent.
  for (int i = 0; i < 100 && m_Server.Requests().isEmpty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(1, m_Server.Requests().size());
  sinceAsked.start();
  // A sleep of one slice, started with the request to stop: the machine's
  // own delay in waking a thread is in both.
  slice.reset(new vxtest::reference_sleep(limits.sliceMs));
  asked = true;
  worker.load()->requestInterruption();
  thread.join();
  EXPECT_EQ(-9, result);
  EXPECT_EQ(QByteArray("prior\n"), list);
  // Within one slice: at most half as long again as the reference's sleep of
  // a slice, the rest being the call's abort and the thread's end.
  EXPECT_GE(afterAsking, 0);
  EXPECT_TRUE(slice->Allows(afterAsking, 1.5))
      << afterAsking << " ms, a slice slept " << slice->Slept() << " ms";
  EXPECT_FALSE(LogText().contains("Network Timeout"));
}

}  // namespace
