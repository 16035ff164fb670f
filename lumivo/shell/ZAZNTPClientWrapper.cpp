/*
 * Turns the outcomes of one NTP client into a log line or a failure signal. Success and failure
 * share one flag, so whichever arrives first closes both paths; later exchanges still run in the
 * client but pass here silently.
 */
#include "ZAZNTPClientWrapper.h"

#include <QDateTime>
#include <QDebug>

#include "framework/base/rf_log.h"
#include "pdf/pdf_datetime.h"

// The client has no QObject parent, so the destructor deletes it. Both outcomes are connected
// here, before start can be called.
ZAZNTPClientWrapper::ZAZNTPClientWrapper(const QString& host, QObject* parent, quint16 port)
    : QObject(parent), m_pClient(new NTPClient(host, port, nullptr)) {
  connect(m_pClient, &NTPClient::ntpFinished, this, &ZAZNTPClientWrapper::onNTPFinished);
  connect(m_pClient, &NTPClient::ntpError, this, &ZAZNTPClientWrapper::onNTPError);
}

ZAZNTPClientWrapper::~ZAZNTPClientWrapper() {
  delete m_pClient;
  m_pClient = nullptr;
}

void ZAZNTPClientWrapper::start() {
  if (m_pClient) m_pClient->start();
}

// The outcome flag is not reset here.
void ZAZNTPClientWrapper::onLocaltimeChanged() {
  if (m_pClient) m_pClient->start();
}

void ZAZNTPClientWrapper::onNTPFinished() {
  if (!m_pClient || m_bFirstOutcomeSeen) return;
  m_bFirstOutcomeSeen = true;
  // The server time is read first, so with no offset both agree unless a
  // second boundary passes in between.
  qint64 serverMs = QDateTime::currentMSecsSinceEpoch() + m_pClient->GetOffsetMs();
  // Whole seconds are enough for the text: a local 10000 ms with an offset of 2500 ms gives 12500
  // ms, passed on as 12.
  pdf_datetime server;
  server.ToSystemDatetime(long(serverMs / 1000));
  vx_string serverText = server.ToSystemDateTimeString();
  vx_string localText = pdf_datetime().ToSystemDateTimeString();
  qDebug().noquote() << "Fetched server time: " + QString::fromUtf8(serverText.c_str()) +
                            " vs Local time: " + QString::fromUtf8(localText.c_str());
  RF_Log(RF_LOG_GENERAL, "Fetched server time: %s vs Local time: %s", serverText.c_str(),
         localText.c_str());
}

void ZAZNTPClientWrapper::onNTPError(QAbstractSocket::SocketError error) {
  if (!m_pClient || m_bFirstOutcomeSeen) return;
  m_bFirstOutcomeSeen = true;
  qDebug().noquote() << "Fetching server time failed: " + QString::number(int(error));
  RF_Log(RF_LOG_GENERAL, "Fetching server time failed: %d", int(error));
  // Emitted last, with the flag already set, so no member is read after a slot has run.
  emit firstNTPRequestFailed();
}
