// Compares the local clock with a site's SNTP time: owns one client for
// the host, logs the first result, and reports the first failure once so
// the window can tell the user. A local clock jump starts a new exchange,
// whose result is not logged.
#ifndef ZAZ_NTP_CLIENT_WRAPPER_H
#define ZAZ_NTP_CLIENT_WRAPPER_H

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include "framework/network/rf_ntp_client.h"

class ZAZNTPClientWrapper : public QObject {
  Q_OBJECT

 public:
  ZAZNTPClientWrapper(const QString& host, QObject* parent, quint16 port = NTPClient::kDefaultPort);
  ~ZAZNTPClientWrapper() override;

  // Starts an exchange of the client.
  void start();
  NTPClient* GetClient() const { return m_pClient; }

 signals:
  // At most once per wrapper: its client's first outcome was a failure.
  void firstNTPRequestFailed();

 public slots:
  void onLocaltimeChanged();
  void onNTPFinished();
  void onNTPError(QAbstractSocket::SocketError error);

 private:
  NTPClient* m_pClient;
  // Only the client's first outcome is logged or reported, whichever
  // exchange brings it: a clock jump that restarts the exchange before it
  // ends must not silence the first result.
  bool m_bFirstOutcomeSeen = false;
};

#endif  // ZAZ_NTP_CLIENT_WRAPPER_H
