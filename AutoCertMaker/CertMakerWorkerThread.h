// The batch maker's worker: runs one user's certificate road after the
// other on its own thread, over records copied when the batch starts and a
// network manager of its own.
#ifndef CERT_MAKER_WORKER_THREAD_H
#define CERT_MAKER_WORKER_THREAD_H

#include <QThread>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <mutex>

#include "framework/base/rf_thread_join.h"
#include "tabrix_road.h"

class CertMakerWorkerThread : public QThread {
  Q_OBJECT

 public:
  explicit CertMakerWorkerThread(QObject* parent = nullptr);
  ~CertMakerWorkerThread() override;

  // Set on the GUI thread before start(); the worker reads its copies only.
  void SetBatch(const QVector<QVariantMap>& records, const QString& fontFamily,
                const QString& applyUrl, const QString& uploadUrl,
                const TabrixRoadSettings& settings);
  // Ends the batch after the user in hand.
  void Stop() { m_bStop.store(true); }
  // The results so far, in row order; all of them after
  // makeAllCertsFinished.
  QVector<QVariantMap> Results() const;

 signals:
  void makeSingleCertFinished(int index, QVariantMap cert_state);
  void makeAllCertsFinished();

 protected:
  void run() override;

 private:
  QVariantMap makeSingleCert(QNetworkAccessManager* manager, const QVariantMap& record);

  // The batch: written before start() and read by the worker only, so the
  // GUI thread joins the previous run before it writes a new one.
  CRF_ThreadJoin m_Join;
  QVector<QVariantMap> m_Records;
  // A std lock, not a QMutex: the thread sanitizer sees it.
  mutable std::mutex m_ResultsLock;
  QVector<QVariantMap> m_Results;
  QString m_FontFamily;
  QString m_ApplyUrl;
  QString m_UploadUrl;
  TabrixRoadSettings m_Settings;
  std::atomic<bool> m_bStop{false};
};

#endif  // CERT_MAKER_WORKER_THREAD_H
