// The reader window's worker threads and how they are stopped. A worker
// reports to its window only through PostToWindow; stopping it asks it to
// end and waits a bounded time (the setting "app.reader.worker_stop_wait",
// in milliseconds, 5000 by default). A worker that does not end in time is
// logged, cut off from the window (its reports go nowhere) and deletes
// itself once it returns, so that a hung download or script never hangs
// the window's close.
#ifndef VEXO_WORKER_H
#define VEXO_WORKER_H

#include <QPointer>
#include <QThread>
#include <atomic>
#include <mutex>

#include "framework/base/rf_thread_join.h"

class CRF_Document;
class QEvent;

class VexoWorkerThread : public QThread {
  Q_OBJECT
 public:
  // `document` is the one the job is about (null for none); the worker
  // never reads it after being cut off.
  VexoWorkerThread(QObject* window, CRF_Document* document, const char* kind);
  ~VexoWorkerThread() override;

  CRF_Document* GetDocument() const { return m_pDocument; }
  const char* Kind() const { return m_Kind; }
  // Posts the event to the window at low priority; false (the event
  // deleted) once the worker is cut off. Any thread.
  bool PostToWindow(QEvent* event);
  bool IsCutOff() const;
  // From the GUI thread: no more reports, no parent; deletes itself when
  // it finishes.
  void CutOff();
  // Once it has ended (wait() returned true): orders what the worker wrote
  // before what the caller reads or frees next.
  void Joined() const { (void)m_nEndState.load(std::memory_order_acquire); }

 private:
  enum { kRunning, kEnded, kCutOff };

  // A std lock, not a QMutex: the thread sanitizer sees it.
  mutable std::mutex m_Lock;
  // The end and the cut-off meet here; the end's exchange, the last thing
  // the worker's thread does with this object, also orders the worker's
  // writes before a Joined() (CRF_ThreadJoin's rule, done by hand: a second
  // slot on finished would read after its mark).
  std::atomic<int> m_nEndState{kRunning};
  QObject* m_pWindow;
  CRF_Document* m_pDocument;
  const char* m_Kind;
};

// The bound of a stop, from the application's settings.
int VexoWorkerStopWaitMs();

// Stops the worker in `slot` and clears the slot: interruption requested,
// event loop told to quit, waited for up to `waitMs` (negative: the
// setting). True when it ended and was deleted; false when it was still
// running and was cut off. An empty slot gives true.
bool VexoStopWorker(VexoWorkerThread*& slot, int waitMs = -1);

#endif  // VEXO_WORKER_H
