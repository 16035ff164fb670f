#include "VexoWorker.h"

#include <QCoreApplication>
#include <QEvent>

#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"

VexoWorkerThread::VexoWorkerThread(QObject* window, CRF_Document* document, const char* kind)
    : QThread(window), m_pWindow(window), m_pDocument(document), m_Kind(kind ? kind : "worker") {
  // On the ending thread: marks the end; a worker cut off meanwhile posts
  // its own deletion. No queued connection to finished: it would read this
  // object on that thread after the mark.
  connect(
      this, &QThread::finished, this,
      [this] {
        VexoWorkerThread* self = this;
        if (self->m_nEndState.exchange(kEnded, std::memory_order_acq_rel) == kCutOff) {
          CRF_ThreadJoin::Posting();
          self->deleteLater();
        }
      },
      Qt::DirectConnection);
}

// Deleted only once it has returned (VexoStopWorker) or from its own
// finished signal, which QThread's destructor waits out.
VexoWorkerThread::~VexoWorkerThread() {}

bool VexoWorkerThread::PostToWindow(QEvent* event) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_pWindow) {
    delete event;
    return false;
  }
  CRF_ThreadJoin::Posting();
  QCoreApplication::postEvent(m_pWindow, event, Qt::LowEventPriority);
  return true;
}

bool VexoWorkerThread::IsCutOff() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_pWindow == nullptr;
}

void VexoWorkerThread::CutOff() {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_pWindow = nullptr;
    m_pDocument = nullptr;
  }
  setParent(nullptr);
  // Whichever of the end and the cut-off comes second deletes it, once.
  if (m_nEndState.exchange(kCutOff, std::memory_order_acq_rel) == kEnded) deleteLater();
}

int VexoWorkerStopWaitMs() {
  int ms = 5000;
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  if (setting) ms = setting->GetInteger("app.reader.worker_stop_wait", 5000);
  return ms < 0 ? 0 : ms;
}

bool VexoStopWorker(VexoWorkerThread*& slot, int waitMs) {
  VexoWorkerThread* worker = slot;
  slot = nullptr;
  if (!worker) return true;
  if (waitMs < 0) waitMs = VexoWorkerStopWaitMs();
  worker->requestInterruption();
  worker->quit();
  if (worker->wait((unsigned long)waitMs)) {
    worker->Joined();
    delete worker;
    return true;
  }
  RF_Log(RF_LOG_READER, "worker %s still running after %d ms: left to end on its own",
         worker->Kind(), waitMs);
  worker->CutOff();
  return false;
}
