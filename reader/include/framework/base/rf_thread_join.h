// A QThread's end as the thread sanitizer sees it. Qt is not built with the
// sanitizer, so the locks behind a thread's end, wait() and the event queue
// are invisible to it: whatever a worker wrote would look unordered with the
// GUI thread that reads or frees it after wait(). The worker marks its end
// (from its own finished signal, on its own thread, with release order) and
// the owner calls Joined() (acquire order) after the wait and before it
// reads the worker's results or deletes it. Costs one atomic on each side.
#ifndef RF_THREAD_JOIN_H
#define RF_THREAD_JOIN_H

#include <atomic>

class QCoreApplication;
class QThread;

class CRF_ThreadJoin {
 public:
  // Watches `thread` (not owned) for the rest of its life.
  explicit CRF_ThreadJoin(QThread* thread);
  CRF_ThreadJoin(const CRF_ThreadJoin&) = delete;
  CRF_ThreadJoin& operator=(const CRF_ThreadJoin&) = delete;

  // Call once the thread has ended (wait() returned true, finished was
  // delivered, or it never started). Returns how many runs have ended.
  int Joined() const { return m_nEnds.load(std::memory_order_acquire); }

  // Events a worker posts: Qt's event queue orders them for the CPU but not
  // for the sanitizer. The worker calls Posting() (release) just before
  // postEvent; the receiver calls Received() (acquire) before it reads an
  // event that came from a worker. Any thread.
  static void Posting();
  static void Received();
  // Calls Received() before every queued call (a queued signal) and every
  // event of ours that `app` delivers on its thread, so that the slots of
  // workers' signals need not.
  static void WatchEvents(QCoreApplication* app);

 private:
  std::atomic<int> m_nEnds{0};
};

#endif  // RF_THREAD_JOIN_H
