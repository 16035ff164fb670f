// A small SNTP client (RFC 4330): one 48-byte request per exchange to a
// host's UDP port, the answer turned into the offset of the server's clock
// from ours. Lives on the thread that made it; results come as signals.
//
// Only a datagram from the address and port queried that echoes our
// transmit time counts as the answer; anything else is dropped, so a
// stranger on the network cannot set our idea of the server's time.
#ifndef RF_NTP_CLIENT_H
#define RF_NTP_CLIENT_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

class NTPClient : public QObject {
  Q_OBJECT

 public:
  static constexpr quint16 kDefaultPort = 123;
  static constexpr int kDefaultGiveUpMs = 30000;
  static constexpr int kDefaultRetryDelayMs = 1000;

  // Sends nothing until started.
  NTPClient(const QString& host, quint16 port = kDefaultPort, QObject* parent = nullptr);
  ~NTPClient() override;

  // An exchange without an answer fails after this long.
  void SetGiveUpMs(int ms) { m_nGiveUpMs = ms; }
  // After a failure the client starts again by itself after this long;
  // negative: it does not.
  void SetRetryDelayMs(int ms) { m_nRetryDelayMs = ms; }

  // Server time minus local time in milliseconds; valid after ntpFinished,
  // 0 after a failure.
  qint64 GetOffsetMs() const { return m_nOffsetMs; }
  // Exchanges started since the client was made (never reset).
  int GetStartedCount() const { return m_nStarted; }
  // Failures in a row; 0 after a success.
  int GetFailureCount() const { return m_nFailures; }
  // Why the last exchange failed (for logs); empty after a success.
  QString GetErrorText() const { return m_ErrorText; }
  QString GetHost() const { return m_Host; }

 public slots:
  // Starts a new exchange on a new socket; one still running is dropped.
  void start();
  // Ends the running exchange and any pending retry, without a signal.
  void stop();

 signals:
  void ntpFinished();
  void ntpError(QAbstractSocket::SocketError error);

 private slots:
  void OnConnected();
  void OnReadyRead();
  void OnSocketError(QAbstractSocket::SocketError error);
  void OnGiveUp();

 private:
  NTPClient(const NTPClient&) = delete;
  NTPClient& operator=(const NTPClient&) = delete;

  void DropSocket();
  void Fail(QAbstractSocket::SocketError error, const QString& why);
  // The datagram's verdict: 1 answer taken, 0 not ours (dropped),
  // -1 ours but unusable (why set).
  int Examine(const QByteArray& datagram, qint64 arrivedUs, QString* why);

  QString m_Host;
  quint16 m_nPort;
  int m_nGiveUpMs = kDefaultGiveUpMs;
  int m_nRetryDelayMs = kDefaultRetryDelayMs;
  QUdpSocket* m_pSocket = nullptr;
  QTimer* m_pGiveUp;
  QTimer* m_pRetry;
  QHostAddress m_Peer;
  // Our transmit time as sent, which a genuine answer echoes.
  QByteArray m_Originate;
  qint64 m_nSentUs = 0;
  qint64 m_nOffsetMs = 0;
  int m_nStarted = 0;
  int m_nFailures = 0;
  QString m_ErrorText;
};

// Wall-clock microseconds since 1970 and their NTP form (seconds since
// 1900 in the high 32 bits, the fraction in the low 32), big-endian.
qint64 RF_NtpNowUs();
QByteArray RF_NtpEncodeTime(qint64 unixUs);
qint64 RF_NtpDecodeTime(const QByteArray& eightBytes);

#endif  // RF_NTP_CLIENT_H
