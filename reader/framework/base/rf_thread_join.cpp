#include "framework/base/rf_thread_join.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

CRF_ThreadJoin::CRF_ThreadJoin(QThread* thread) {
  // Direct: runs on the ending thread itself, after run() has returned.
  QObject::connect(
      thread, &QThread::finished, thread,
      [this] { m_nEnds.fetch_add(1, std::memory_order_release); }, Qt::DirectConnection);
}

namespace {
// One sequence for every worker's posts: a receiver's acquire sees all the
// posts made before it.
std::atomic<unsigned> g_nPosts{0};
}  // namespace

void CRF_ThreadJoin::Posting() { g_nPosts.fetch_add(1, std::memory_order_release); }

void CRF_ThreadJoin::Received() { (void)g_nPosts.load(std::memory_order_acquire); }

namespace {

class received_filter : public QObject {
 public:
  explicit received_filter(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Before anything reads the event: a worker may have made it.
    CRF_ThreadJoin::Received();
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void CRF_ThreadJoin::WatchEvents(QCoreApplication* app) {
  if (app) app->installEventFilter(new received_filter(app));
}
