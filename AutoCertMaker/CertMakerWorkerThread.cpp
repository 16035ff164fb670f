/*
 * Runs a batch in sequence on one thread and hands each result over twice: into a locked list and
 * as a signal. The caller sets the batch, starts the thread, and may ask for a stop, which takes
 * effect between two users.
 */
#include "CertMakerWorkerThread.h"

#include <QNetworkAccessManager>

CertMakerWorkerThread::CertMakerWorkerThread(QObject* parent) : QThread(parent), m_Join(this) {}

CertMakerWorkerThread::~CertMakerWorkerThread() {
  Stop();
  wait();
  m_Join.Joined();
}

void CertMakerWorkerThread::SetBatch(const QVector<QVariantMap>& records, const QString& fontFamily,
                                     const QString& applyUrl, const QString& uploadUrl,
                                     const TabrixRoadSettings& settings) {
  Q_ASSERT(!isRunning());
  m_Join.Joined();
  m_Records = records;
  m_FontFamily = fontFamily;
  m_ApplyUrl = applyUrl;
  m_UploadUrl = uploadUrl;
  m_Settings = settings;
  {
    std::lock_guard<std::mutex> lock(m_ResultsLock);
    m_Results.clear();
  }
  // A stop left from an earlier run would end the new batch before its first user; equally, a stop
  // asked for before this call is forgotten.
  m_bStop.store(false);
}

QVector<QVariantMap> CertMakerWorkerThread::Results() const {
  std::lock_guard<std::mutex> lock(m_ResultsLock);
  return m_Results;
}

void CertMakerWorkerThread::run() {
  // A manager of this thread: its replies and waits never need the GUI
  // thread, so a window that waits for this thread cannot block it.
  QNetworkAccessManager manager;
  for (int i = 0; i < m_Records.size() && !m_bStop.load(); ++i) {
    QVariantMap result = makeSingleCert(&manager, m_Records[i]);
    {
      // Stored before the signal, so a receiver finds the result in Results(); the lock is
      // released first, as one thread cannot take a std::mutex twice.
      std::lock_guard<std::mutex> lock(m_ResultsLock);
      m_Results.append(result);
    }
    CRF_ThreadJoin::Posting();
    emit makeSingleCertFinished(i, result);
  }
  CRF_ThreadJoin::Posting();
  // Sent after a stopped batch too, whose results then cover just the first users.
  emit makeAllCertsFinished();
}

QVariantMap CertMakerWorkerThread::makeSingleCert(QNetworkAccessManager* manager,
                                                  const QVariantMap& record) {
  int code = Tabrix_MakeCertAll(manager, record.value(QStringLiteral("CID")).toString(), record,
                                m_FontFamily, m_ApplyUrl, m_UploadUrl, m_Settings);
  QVariantMap result = record;
  result.insert(QStringLiteral("error_code"), code);
  result.insert(QStringLiteral("error_message"), Tabrix_ErrorMessage(code));
  return result;
}
