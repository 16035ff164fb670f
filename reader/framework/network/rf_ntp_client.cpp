/*
 * Asks a time server over UDP how far the local clock is off, with one request per attempt.
 * start() opens a fresh socket and arms the give-up timer, OnConnected sends the request and keeps
 * its transmit stamp, and OnReadyRead hands the peer's datagrams to Examine, which computes the
 * offset. An attempt ends in ntpFinished or, through Fail, in ntpError, unless stop() ends it
 * silently; Fail may also arm the retry timer, which calls start() again. m_pSocket is set only
 * while an attempt runs, and the slots test it for that.
 */
#include "framework/network/rf_ntp_client.h"

#include <chrono>

#include <QTimer>
#include <QUdpSocket>

namespace {

const int kPacketSize = 48;
// Seconds from 1900 (NTP's epoch) to 1970.
const qint64 kNtpToUnix = 2208988800LL;
const qint64 kMicro = 1000000;

// Reads the most significant byte first, as the network sends it. There is no bounds check: the
// caller makes sure that four bytes exist from at onwards.
quint32 ReadU32(const QByteArray& data, int at) {
  const uchar* p = reinterpret_cast<const uchar*>(data.constData()) + at;
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void WriteU32(QByteArray& data, int at, quint32 value) {
  data[at] = char(value >> 24);
  data[at + 1] = char(value >> 16);
  data[at + 2] = char(value >> 8);
  data[at + 3] = char(value);
}

}  // namespace

qint64 RF_NtpNowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The result is 32 bits of seconds since 1900 followed by a 32-bit binary fraction: half a second,
// 500000 microseconds, becomes 0x80000000.
QByteArray RF_NtpEncodeTime(qint64 unixUs) {
  QByteArray out(8, '\0');
  qint64 seconds = unixUs / kMicro;
  qint64 micro = unixUs % kMicro;
  // Division truncates towards zero, so a time before 1970 needs a borrow: -1 first gives seconds
  // 0 and micro -1, which become -1 and 999999.
  if (micro < 0) {
    micro += kMicro;
    --seconds;
  }
  WriteU32(out, 0, quint32((seconds + kNtpToUnix) & 0xffffffffLL));
  WriteU32(out, 4, quint32((quint64(micro) << 32) / kMicro));
  return out;
}

// Returns 0 for short input. With the era rule below, results run from 1968 to 2104; NTP second 0
// becomes Unix second 2085978496.
qint64 RF_NtpDecodeTime(const QByteArray& eightBytes) {
  if (eightBytes.size() < 8) return 0;
  qint64 seconds = ReadU32(eightBytes, 0);
  // Era 1 starts in 2036: small values belong to it, not to 1900.
  if (seconds < 0x80000000LL) seconds += 0x100000000LL;
  qint64 fraction = ReadU32(eightBytes, 4);
  return (seconds - kNtpToUnix) * kMicro + ((fraction * kMicro) >> 32);
}

NTPClient::NTPClient(const QString& host, quint16 port, QObject* parent)
    : QObject(parent),
      m_Host(host),
      m_nPort(port),
      m_pGiveUp(new QTimer(this)),
      m_pRetry(new QTimer(this)) {
  m_pGiveUp->setSingleShot(true);
  m_pRetry->setSingleShot(true);
  // A coarse timer may fire 5% early: the give-up time is a promise.
  m_pGiveUp->setTimerType(Qt::PreciseTimer);
  connect(m_pGiveUp, &QTimer::timeout, this, &NTPClient::OnGiveUp);
  connect(m_pRetry, &QTimer::timeout, this, &NTPClient::start);
}

NTPClient::~NTPClient() { DropSocket(); }

void NTPClient::start() {
  ++m_nStarted;
  m_pRetry->stop();
  DropSocket();
  // While the stamp is empty, OnReadyRead ignores whatever arrives.
  m_Originate.clear();
  m_pSocket = new QUdpSocket(this);
  connect(m_pSocket, &QUdpSocket::connected, this, &NTPClient::OnConnected);
  connect(m_pSocket, &QUdpSocket::readyRead, this, &NTPClient::OnReadyRead);
  connect(m_pSocket, &QUdpSocket::errorOccurred, this, &NTPClient::OnSocketError);
  // Armed before connecting, so the limit also covers the host name lookup.
  m_pGiveUp->start(m_nGiveUpMs);
  // A connected datagram socket: the kernel passes only the peer's
  // datagrams, and Examine checks the sender once more.
  m_pSocket->connectToHost(m_Host, m_nPort);
}

void NTPClient::stop() {
  m_pRetry->stop();
  m_pGiveUp->stop();
  DropSocket();
}

void NTPClient::DropSocket() {
  if (!m_pSocket) return;
  // Disconnecting comes first because abort() can emit signals, and none of them may reach this
  // object for a socket it is giving up.
  m_pSocket->disconnect(this);
  m_pSocket->abort();
  // Socket slots may be on the stack.
  m_pSocket->deleteLater();
  m_pSocket = nullptr;
}

void NTPClient::OnConnected() {
  if (!m_pSocket) return;
  m_Peer = m_pSocket->peerAddress();
  QByteArray request(kPacketSize, '\0');
  // LI 0, version 4, mode 3 (client).
  request[0] = char((4 << 3) | 3);
  m_nSentUs = RF_NtpNowUs();
  // These exact bytes identify the reply. The offset uses m_nSentUs instead, since encoding can
  // lose a fraction of a microsecond.
  m_Originate = RF_NtpEncodeTime(m_nSentUs);
  request.replace(40, 8, m_Originate);
  if (m_pSocket->write(request) != kPacketSize)
    Fail(m_pSocket->error(), QStringLiteral("request not sent: ") + m_pSocket->errorString());
}

void NTPClient::OnReadyRead() {
  while (m_pSocket && m_pSocket->hasPendingDatagrams()) {
    qint64 size = m_pSocket->pendingDatagramSize();
    QByteArray datagram(int(qMax<qint64>(size, 0)), '\0');
    QHostAddress sender;
    quint16 senderPort = 0;
    qint64 got = m_pSocket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
    qint64 arrived = RF_NtpNowUs();
    if (got < 0) continue;
    datagram.truncate(int(got));
    if (m_Originate.isEmpty() || senderPort != m_nPort ||
        !sender.isEqual(m_Peer, QHostAddress::ConvertV4MappedToIPv4))
      continue;
    QString why;
    int verdict = Examine(datagram, arrived, &why);
    if (verdict == 0) continue;
    if (verdict < 0) {
      Fail(QAbstractSocket::UnknownSocketError, why);
      return;
    }
    m_pGiveUp->stop();
    DropSocket();
    m_nFailures = 0;
    m_ErrorText.clear();
    // Emitted last, when the socket is gone and the counters are settled, so a handler may call
    // start() again.
    emit ntpFinished();
    return;
  }
}

// Returns 1 when the offset was stored, 0 for a datagram to ignore, and -1 for a reply that ends
// the attempt, with the reason in why.
int NTPClient::Examine(const QByteArray& datagram, qint64 arrivedUs, QString* why) {
  if (datagram.size() < kPacketSize) {
    *why = QStringLiteral("short reply (%1 bytes)").arg(datagram.size());
    return -1;
  }
  // A reply that does not echo our transmit time answers someone else (or
  // an older request): not ours.
  if (datagram.mid(24, 8) != m_Originate) return 0;
  uchar first = uchar(datagram[0]);
  int leap = first >> 6;
  int version = (first >> 3) & 7;
  int mode = first & 7;
  int stratum = uchar(datagram[1]);
  if (mode != 4) {
    *why = QStringLiteral("reply mode %1").arg(mode);
    return -1;
  }
  if (version < 1 || version > 4) {
    *why = QStringLiteral("reply version %1").arg(version);
    return -1;
  }
  if (leap == 3) {
    *why = QStringLiteral("server clock not synchronised");
    return -1;
  }
  if (stratum == 0 || stratum > 15) {
    *why = QStringLiteral("reply stratum %1").arg(stratum);
    return -1;
  }
  QByteArray transmit = datagram.mid(40, 8);
  if (transmit == QByteArray(8, '\0')) {
    *why = QStringLiteral("reply without transmit time");
    return -1;
  }
  // t1 and t4 come from the local clock, t2 and t3 from the server's. With 1000, 6000, 6200 and
  // 1400 for t1 to t4, the offset is (5000 + 4800) / 2 = 4900 microseconds; a positive value means
  // the server is ahead.
  qint64 t1 = m_nSentUs;
  qint64 t2 = RF_NtpDecodeTime(datagram.mid(32, 8));
  qint64 t3 = RF_NtpDecodeTime(transmit);
  qint64 t4 = arrivedUs;
  // The path's delay cancels out when it is the same both ways.
  qint64 offsetUs = ((t2 - t1) + (t3 - t4)) / 2;
  // Rounds to the nearest millisecond, halves away from zero: 4900 gives 5 and -1500 gives -2.
  m_nOffsetMs = offsetUs >= 0 ? (offsetUs + 500) / 1000 : -((-offsetUs + 500) / 1000);
  return 1;
}

void NTPClient::OnSocketError(QAbstractSocket::SocketError error) {
  if (!m_pSocket) return;
  Fail(error, m_pSocket->errorString());
}

void NTPClient::OnGiveUp() {
  if (!m_pSocket) return;
  Fail(QAbstractSocket::SocketTimeoutError,
       QStringLiteral("no answer within %1 ms").arg(m_nGiveUpMs));
}

void NTPClient::Fail(QAbstractSocket::SocketError error, const QString& why) {
  m_pGiveUp->stop();
  DropSocket();
  m_nOffsetMs = 0;
  ++m_nFailures;
  m_ErrorText = why;
  // A negative delay turns retries off. The timer is armed before the signal, so a handler that
  // calls stop() cancels the retry.
  if (m_nRetryDelayMs >= 0) m_pRetry->start(m_nRetryDelayMs);
  emit ntpError(error);
}

#include "framework/network/moc_rf_ntp_client.cpp"
