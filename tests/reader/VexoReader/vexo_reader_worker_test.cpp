// The window's workers: a stop waits a bounded time; a worker that ignores
// its interruption is cut off and deletes itself once it returns; a
// sub-window stops only its own document's worker.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <atomic>

#include "VexoReaderEvents.h"
#include "framework/base/rf_setting.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

// Runs until released; with `obey` it also ends when interrupted. It
// reports to the window once it ends.
class test_worker : public VexoWorkerThread {
 public:
  test_worker(QObject* window, CRF_Document* doc, bool obey)
      : VexoWorkerThread(window, doc, "test"), m_bObey(obey) {}
  std::atomic<bool> release{false};
  std::atomic<bool> posted{false};
  std::atomic<bool> started{false};

 protected:
  void run() override {
    started = true;
    while (!release && !(m_bObey && isInterruptionRequested())) msleep(2);
    posted = PostToWindow(new CRF_UpdateUIEvent);
  }

 private:
  bool m_bObey;
};

void WaitStarted(test_worker* w) {
  ASSERT_TRUE(QTest::qWaitFor([w]() { return w->started.load(); }, 60000));
}

TEST(VexoReaderWorkers, StopWaitsBoundedAndCutsOff) {
  app_scope app;
  CRF_App::Get()->GetSetting()->SetInteger("app.reader.worker_stop_wait", 20);
  EXPECT_EQ(VexoWorkerStopWaitMs(), 20);
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("worker.pdf"));
  ASSERT_TRUE(f);

  // An obedient worker ends and is deleted by the stop.
  test_worker* good = new test_worker(s.window.get(), f->GetDocument(), true);
  QPointer<QThread> good_alive(good);
  s.window->StartWorker(VexoReader::WORKER_SEALS, good);
  WaitStarted(good);
  EXPECT_TRUE(s.window->StopWorker(VexoReader::WORKER_SEALS));
  EXPECT_TRUE(good_alive.isNull());
  EXPECT_EQ(s.window->GetWorker(VexoReader::WORKER_SEALS), nullptr);

  // One that ignores the request: closing the window does not wait for it.
  test_worker* stuck = new test_worker(s.window.get(), f->GetDocument(), false);
  QPointer<QThread> stuck_alive(stuck);
  s.window->StartWorker(VexoReader::WORKER_AUTOFILL, stuck);
  WaitStarted(stuck);
  s.window->answer = QMessageBox::No;
  EXPECT_TRUE(s.window->close());
  EXPECT_EQ(s.window->GetWorker(VexoReader::WORKER_AUTOFILL), nullptr);
  ASSERT_FALSE(stuck_alive.isNull());
  EXPECT_TRUE(stuck->IsCutOff());
  EXPECT_TRUE(stuck->isRunning());
  EXPECT_EQ(stuck->parent(), nullptr);
  // The window goes while it still runs; released, it reports nowhere and
  // deletes itself.
  s.window.reset();
  stuck->release = true;
  ASSERT_TRUE(QTest::qWaitFor([&]() { return stuck_alive.isNull(); }, 60000));
}

TEST(VexoReaderWorkers, SubWindowStopsOnlyItsOwnDocumentsWorker) {
  app_scope app;
  shown_window s;
  VexoPDFViewer* a = s.Open(FormFile("worker_a.pdf"));
  VexoPDFViewer* b = s.Open(FormFile("worker_b.pdf"));
  ASSERT_TRUE(a && b);
  test_worker* w = new test_worker(s.window.get(), a->GetDocument(), true);
  QPointer<QThread> alive(w);
  s.window->StartWorker(VexoReader::WORKER_AUTOFILL, w);
  WaitStarted(w);
  EXPECT_EQ(s.window->Close(b->GetDocument()), 1);
  EXPECT_FALSE(alive.isNull());
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(s.window->GetWorker(VexoReader::WORKER_AUTOFILL), w);
  EXPECT_EQ(s.window->Close(a->GetDocument()), 1);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(s.window->GetWorker(VexoReader::WORKER_AUTOFILL), nullptr);
}

TEST(VexoReaderWorkers, ReportsReachTheWindowInOrder) {
  shown_window s;
  test_worker* w = new test_worker(s.window.get(), nullptr, true);
  w->release = true;
  s.window->log.clear();
  s.window->StartWorker(VexoReader::WORKER_DICTS, w);
  ASSERT_TRUE(w->wait(60000));
  EXPECT_TRUE(w->posted.load());
  Flush();
  EXPECT_EQ(s.window->log, (journal{"enableUI"}));
  EXPECT_TRUE(s.window->StopWorker(VexoReader::WORKER_DICTS));
}

}  // namespace
