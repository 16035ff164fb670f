#include "framework/reader/rf_local_server.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include "framework/reader/rf_local_access.h"

namespace {

// How long a socket that is let go may take to say goodbye (the close
// frame, the rest of its answers) before it is dropped.
constexpr int kLingerMs = 5000;
// How long unsent answers may wait untaken before their connection counts
// as one that does not read: longer than a reader on a loaded machine may
// wait for a core (a quarter of a second cut the reading receivers of a
// relay flood). Waiting longer holds no more: over the bound the turns
// wait.
constexpr qint64 kStallMs = 1000;
// How often a server over its bound looks again while answers are on
// their way out.
constexpr int kRebalanceMs = 50;
// How fast a connection's past work stops counting against it.
constexpr double kWorkHalfLifeMs = 1000;
// Room in a connection's read buffer beside one whole message: frame
// headers and the next frame's start.
constexpr qint64 kReadSlack = 64 * 1024;

// What a queued message holds beside its characters: the string's block,
// the queue's node, the allocator's rounding. An empty message is not free.
constexpr qint64 kMessageCost = 128;
// What a frame of a message still arriving costs beside its bytes: a
// message of endless empty fragments reaches the size limit too.
constexpr qint64 kFrameCost = 64;
// How long a reader may stay past its backlog, taking less than it is sent,
// before it counts as one that does not keep up.
constexpr qint64 kBehindMs = 10000;
// How much busier than the busiest connection a newcomer's first message
// counts.
constexpr double kNewcomerMs = 100;
// The most of an HTTP request read before the handshake.
constexpr qint64 kRequestBytes = 64 * 1024;

// A queued message's size in memory.
qint64 BytesOf(const QString& text) { return static_cast<qint64>(text.size()) * 2 + kMessageCost; }

// An HTTP request with an Origin header (a browser's).
bool HasOrigin(const QByteArray& request) {
  for (const QByteArray& line : request.split('\n'))
    if (line.trimmed().toLower().startsWith("origin:")) return true;
  return false;
}

// Lets a socket go once its WebSocket is gone: at once when it is closed,
// else after it wrote what it has (or after kLingerMs).
void LetGo(QTcpSocket* tcp) {
  if (!tcp) return;
  if (tcp->state() == QAbstractSocket::UnconnectedState) {
    tcp->deleteLater();
    return;
  }
  QObject::connect(tcp, &QAbstractSocket::disconnected, tcp, &QObject::deleteLater);
  QTimer::singleShot(kLingerMs, tcp, [tcp]() {
    tcp->abort();
    tcp->deleteLater();
  });
  tcp->disconnectFromHost();
}

}  // namespace

CRF_LocalServer::CRF_LocalServer(const QString& name, QObject* parent, const Limits& limits)
    : QObject(parent),
      m_Name(name),
      m_Limits(limits),
      m_pTcp(new QTcpServer(this)),
      m_pServer(new QWebSocketServer(name, QWebSocketServer::NonSecureMode, this)),
      m_nNext(0),
      m_nHandling(0) {
  m_Clock.start();
  // The WebSocket server only does the handshakes of the sockets this
  // server accepted itself, so that it can count them and see their
  // buffers.
  m_pServer->setMaxPendingConnections(std::max(1, m_Limits.connections + m_Limits.pageConnections));
  connect(m_pTcp, &QTcpServer::newConnection, this, &CRF_LocalServer::onTcpConnection);
  connect(m_pServer, &QWebSocketServer::newConnection, this, &CRF_LocalServer::onWebSocket);
  m_Drain.setSingleShot(true);
  m_Drain.setInterval(0);
  connect(&m_Drain, &QTimer::timeout, this, &CRF_LocalServer::Drain);
  m_Rebalance.setSingleShot(true);
  connect(&m_Rebalance, &QTimer::timeout, this, &CRF_LocalServer::Rebalance);
  m_Sweep.setInterval(std::max(100, m_Limits.handshakeMs / 5));
  connect(&m_Sweep, &QTimer::timeout, this, &CRF_LocalServer::Sweep);
  m_Doom.setSingleShot(true);
  m_Doom.setInterval(0);
  connect(&m_Doom, &QTimer::timeout, this, &CRF_LocalServer::CutDoomed);
}

CRF_LocalServer::~CRF_LocalServer() {
  m_pTcp->close();
  for (Connection* c : qAsConst(m_Connections)) delete c;
  m_Connections.clear();
  m_BySocket.clear();
  // The WebSockets before their sockets (children go in the order they
  // came, the sockets first): a WebSocket uses its socket until it goes.
  const QList<QWebSocket*> sockets =
      findChildren<QWebSocket*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWebSocket* socket : sockets) {
    socket->disconnect(this);
    delete socket;
  }
  const QList<QTcpSocket*> tcps = findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
  for (QTcpSocket* tcp : tcps) {
    tcp->disconnect(this);
    delete tcp;
  }
}

bool CRF_LocalServer::Listen(quint16 port) {
  // Loop-back only: no other machine may read or drive what it carries.
  return m_pTcp->listen(QHostAddress::LocalHost, port);
}

bool CRF_LocalServer::IsListening() const { return m_pTcp->isListening(); }

quint16 CRF_LocalServer::Port() const { return m_pTcp->serverPort(); }

void CRF_LocalServer::Close() { m_pTcp->close(); }

int CRF_LocalServer::CountHandshakes() const {
  int n = 0;
  for (const Connection* c : m_Connections) n += c->socket ? 0 : 1;
  return n;
}

int CRF_LocalServer::CountAdmitted(bool programs) const {
  int n = 0;
  for (const Connection* c : m_Connections)
    if ((c->socket || c->handed) && !(programs && c->browser)) ++n;
  return n;
}

void CRF_LocalServer::Refuse(QTcpSocket* tcp, const QString& why) {
  qWarning().noquote() << QStringLiteral("%1: %2:%3 refused: %4")
                              .arg(m_Name, tcp->peerAddress().toString())
                              .arg(tcp->peerPort())
                              .arg(why);
  tcp->abort();
  tcp->deleteLater();
}

void CRF_LocalServer::Drop(Connection* c, const QString& why) {
  m_Connections.remove(c->order);
  c->gone = true;
  c->deleteLater();
  if (c->tcp) {
    c->tcp->disconnect(this);
    Refuse(c->tcp, why);
  }
}

void CRF_LocalServer::onTcpConnection() {
  while (QTcpSocket* tcp = m_pTcp->nextPendingConnection()) {
    tcp->setParent(this);
    // Another user's socket never takes a place: known from the kernel now,
    // before any byte of it is read.
    if (!CRF_LocalAccess::IsSameUser(tcp->peerAddress(), tcp->peerPort(), tcp->localAddress(),
                                     tcp->localPort())) {
      Refuse(tcp, QStringLiteral("another user's"));
      continue;
    }
    if (CountAdmitted(false) >= m_Limits.connections + m_Limits.pageConnections) {
      Refuse(tcp, QStringLiteral("too many connections"));
      continue;
    }
    if (CountHandshakes() >= m_Limits.handshakes) {
      // A pile of handshakes never keeps a newcomer out: the oldest that
      // sent nothing goes (else the oldest).
      Connection* oldest = nullptr;
      for (Connection* each : qAsConst(m_Connections)) {
        if (each->socket) continue;
        if (!oldest || (oldest->heard && !each->heard) ||
            (oldest->heard == each->heard && each->order < oldest->order))
          oldest = each;
      }
      if (oldest) Drop(oldest, QStringLiteral("too many handshakes at once"));
    }
    Connection* c = new Connection;
    c->setParent(this);
    c->order = ++m_nNext;
    c->tcp = tcp;
    c->acceptedAt = c->progressAt = m_Clock.elapsed();
    m_Connections.insert(c->order, c);
    // The request only: a request that does not end soon is not one.
    tcp->setReadBufferSize(kRequestBytes + 1);
    const quint64 order = c->order;
    c->request = connect(tcp, &QTcpSocket::readyRead, this, [this, order]() { onRequest(order); });
    connect(tcp, &QTcpSocket::bytesWritten, this, [this, order]() {
      Connection* w = m_Connections.value(order);
      if (!w) return;
      w->progressAt = m_Clock.elapsed();
      if (!w->scheduled && !w->cut && !w->queue.isEmpty() && !IsWaiting(*w)) Schedule(w);
    });
    connect(tcp, &QAbstractSocket::disconnected, this, [this, order]() {
      // One that never became a WebSocket (a failed or abandoned
      // handshake) goes here; a WebSocket reports its own end.
      Connection* gone = m_Connections.value(order);
      if (gone && !gone->socket) {
        m_Connections.remove(order);
        gone->gone = true;
        if (gone->tcp) gone->tcp->deleteLater();
        gone->deleteLater();
      }
    });
    if (!m_Sweep.isActive()) m_Sweep.start();
    if (tcp->bytesAvailable() > 0) onRequest(order);
  }
}

void CRF_LocalServer::onRequest(quint64 order) {
  Connection* c = m_Connections.value(order);
  if (!c || c->handed || !c->tcp) return;
  QTcpSocket* tcp = c->tcp;
  c->heard = true;
  const QByteArray head = tcp->peek(kRequestBytes + 1);
  const int end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    if (head.size() > kRequestBytes) Drop(c, QStringLiteral("a request over 64 KiB"));
    return;
  }
  // Programs have their limit; the page (a browser) has room beside it.
  c->browser = HasOrigin(head.left(end));
  if (c->browser ? CountAdmitted(false) >= m_Limits.connections + m_Limits.pageConnections
                 : CountAdmitted(true) >= m_Limits.connections) {
    Drop(c, QStringLiteral("too many connections"));
    return;
  }
  c->handed = true;
  disconnect(c->request);
  // What Qt reads ahead of the WebSocket's handling stays within one
  // message; the kernel holds the rest back from the sender.
  tcp->setReadBufferSize(m_Limits.messageBytes + kReadSlack);
  connect(tcp, &QTcpSocket::readyRead, this, &CRF_LocalServer::onArrived);
  m_pServer->handleConnection(tcp);
  // The request is read already: the handshake starts on a readyRead that
  // the socket will not send again for these bytes.
  QMetaObject::invokeMethod(tcp, "readyRead", Qt::QueuedConnection);
}

void CRF_LocalServer::Sweep() {
  const qint64 now = m_Clock.elapsed();
  bool more = false;
  const QList<Connection*> all = m_Connections.values();
  for (Connection* c : all) {
    if (c->gone || c->cut) continue;
    if (!c->socket) {
      if (now - c->acceptedAt >= m_Limits.handshakeMs)
        Drop(c, QStringLiteral("no handshake within %1 ms").arg(m_Limits.handshakeMs));
      else
        more = true;
      continue;
    }
    // A reader that stays past its backlog takes less than it is sent.
    if (Unsent(*c) > m_Limits.connectionBacklog) {
      if (c->overSince < 0) c->overSince = now;
      if (now - c->overSince >= kBehindMs)
        Cut(c, kClosePolicy, QStringLiteral("takes less than it is sent"));
      else
        more = true;
    } else {
      c->overSince = -1;
    }
  }
  if (!more) m_Sweep.stop();
}

void CRF_LocalServer::Doom(Connection* c, int code, const QString& reason) {
  if (c->cut) return;
  c->cut = true;  // handled no further from now on
  c->queue.clear();
  c->queued = 0;
  if (c->tcp) {
    // What it sent and Qt has not read yet is not read: a buffer of tiny
    // frames would otherwise hold the event loop for a second.
    c->tcp->setReadBufferSize(1);
    c->tcp->skip(c->tcp->bytesAvailable());
  }
  m_Doomed.append({c->order, {code, reason}});
  if (!m_Doom.isActive()) m_Doom.start();
}

void CRF_LocalServer::CutDoomed() {
  const auto doomed = m_Doomed;
  m_Doomed.clear();
  for (const auto& d : doomed) {
    Connection* c = m_Connections.value(d.first);
    if (!c) continue;
    c->cut = false;  // (Cut says so, once)
    Cut(c, d.second.first, d.second.second);
  }
}

void CRF_LocalServer::onWebSocket() {
  while (QWebSocket* socket = m_pServer->nextPendingConnection()) {
    Connection* c = nullptr;
    for (Connection* each : qAsConst(m_Connections)) {
      if (!each->socket && each->tcp && each->tcp->peerPort() == socket->peerPort() &&
          each->tcp->peerAddress() == socket->peerAddress()) {
        c = each;
        break;
      }
    }
    socket->setParent(this);
    if (!c) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    c->socket = socket;
    c->browser = !socket->origin().isEmpty();
    const quint64 order = c->order;
    QPointer<QTcpSocket> tcp = c->tcp;
    connect(socket, &QObject::destroyed, this, [tcp]() { LetGo(tcp); });
    const QString peer =
        QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    if (!CRF_LocalAccess::Admit(socket)) {
      qDebug().noquote() << m_Name + QStringLiteral(": ") + peer + QStringLiteral(" refused!");
      m_Connections.remove(order);
      c->gone = true;
      c->deleteLater();
      if (tcp) tcp->flush();  // the close frame with the refusal
      socket->deleteLater();
      continue;
    }
    m_BySocket.insert(socket, order);
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(m_Limits.messageBytes));
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(m_Limits.messageBytes));
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, order](const QString& text) { onMessage(order, text); });
    auto fragment = [this, order](qint64 bytes, bool last) {
      Connection* f = m_Connections.value(order);
      if (!f || f->cut) return;
      f->fragments = last ? 0 : f->fragments + bytes;
      f->frames = last ? 0 : f->frames + 1;
      // A frame costs beside its bytes: endless empty fragments are a
      // message over the limit too.
      if (f->frames * kFrameCost > m_Limits.messageBytes)
        Doom(f, kCloseTooBig, QStringLiteral("a message of too many frames"));
    };
    connect(socket, &QWebSocket::textFrameReceived, this,
            [fragment](const QString& frame, bool last) { fragment(frame.size() * 2, last); });
    connect(socket, &QWebSocket::binaryFrameReceived, this,
            [fragment](const QByteArray& frame, bool last) { fragment(frame.size(), last); });
    connect(socket, &QWebSocket::aboutToClose, this, [this, order]() {
      Connection* closing = m_Connections.value(order);
      if (!closing || closing->cut || !closing->socket) return;
      if (closing->socket->closeCode() != QWebSocketProtocol::CloseCodeTooMuchData) return;
      // Closed by the WebSocket for a message over the limit: said once,
      // without the message; the rest it sends is not waited for.
      closing->cut = true;
      qWarning().noquote() << QStringLiteral("%1: %2:%3 closed (%4): a message over %5 bytes")
                                  .arg(m_Name, closing->socket->peerAddress().toString())
                                  .arg(closing->socket->peerPort())
                                  .arg(kCloseTooBig)
                                  .arg(m_Limits.messageBytes);
      // The flush may end the connection (its peer gone): nothing of
      // `closing` is read after it, only the guarded socket.
      const QPointer<QTcpSocket> t = closing->tcp;
      if (!t) return;
      QTimer::singleShot(kLingerMs, this, [t]() {
        if (t) t->abort();
      });
      t->flush();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, order]() { onLeft(order); });
    qDebug().noquote() << m_Name + QStringLiteral(": ") + peer + QStringLiteral(" connected!");
    emit admitted(socket);
  }
}

qint64 CRF_LocalServer::Unsent(const Connection& c) const {
  return c.tcp ? c.tcp->bytesToWrite() : 0;
}

qint64 CRF_LocalServer::HeldBy(const Connection& c) const {
  qint64 held = c.queued + c.fragments;
  if (c.tcp) held += c.tcp->bytesAvailable() + c.tcp->bytesToWrite();
  return held;
}

qint64 CRF_LocalServer::Held() const {
  qint64 total = 0;
  for (const Connection* c : m_Connections) total += HeldBy(*c);
  return total;
}

CRF_LocalServer::Connection* CRF_LocalServer::Find(QWebSocket* socket) const {
  auto it = m_BySocket.constFind(socket);
  return it == m_BySocket.constEnd() ? nullptr : m_Connections.value(it.value());
}

void CRF_LocalServer::onArrived() {
  // A peer that keeps sending while it leaves more than its backlog of
  // what it was sent untaken (answers, or the pongs Qt writes for its
  // pings without asking) is sent more than it takes: closed, once the
  // WebSocket is done with these bytes.
  if (QTcpSocket* tcp = qobject_cast<QTcpSocket*>(sender())) {
    for (Connection* c : qAsConst(m_Connections)) {
      if (c->tcp != tcp) continue;
      if (!c->cut && Unsent(*c) > m_Limits.connectionBacklog)
        Doom(c, kClosePolicy, QStringLiteral("sent more than it takes"));
      break;
    }
  }
  // Judged as the bytes come in, not when a whole message is there: a
  // sender of one large message, or of many small ones, is seen while it
  // sends. Not closed here: the WebSocket is about to read these very bytes.
  if (Held() > m_Limits.heldBytes && !m_Rebalance.isActive()) m_Rebalance.start(0);
}

void CRF_LocalServer::onMessage(quint64 order, const QString& text) {
  Connection* c = m_Connections.value(order);
  if (!c || c->cut) return;
  c->fragments = 0;
  c->frames = 0;
  if (!c->served && c->queue.isEmpty()) {
    // A newcomer does not go before those already here: its first message
    // counts as busier than the busiest of them as they are now (a pile of
    // connections that were admitted a while ago and ask once each would
    // otherwise each be served before a page's call).
    const qint64 now = m_Clock.elapsed();
    double busiest = 0;
    for (const Connection* other : qAsConst(m_Connections))
      if (other != c) busiest = std::max(busiest, RecentWork(*other, now));
    c->work = busiest + kNewcomerMs;
    c->workAt = now;
  }
  c->queue.append(text);
  c->queued += BytesOf(text);
  // Messages waiting to be handled: what the kernel holds back from the
  // sender stays there until they are (a byte at a time is all Qt reads).
  if ((c->queued >= m_Limits.messageBytes || c->queue.size() >= m_Limits.queuedMessages / 4) &&
      c->tcp)
    c->tcp->setReadBufferSize(1);
  if (c->queue.size() > m_Limits.queuedMessages) {
    Doom(c, kClosePolicy, QStringLiteral("sends faster than it is served"));
    return;
  }
  Schedule(c);
  onArrived();
}

void CRF_LocalServer::Schedule(Connection* c) {
  if (!c->scheduled) {
    c->scheduled = true;
    m_Ready.append(c->order);
  }
  if (!m_Drain.isActive()) m_Drain.start();
}

double CRF_LocalServer::RecentWork(const Connection& c, qint64 now) const {
  // Halves every second: what a connection took a while ago counts less.
  return c.work * std::exp2(-static_cast<double>(now - c.workAt) / kWorkHalfLifeMs);
}

bool CRF_LocalServer::IsWaiting(const Connection& c) const {
  // A peer with a pile of answers it has not taken gets no more work done
  // for it until it takes some.
  return Unsent(c) >= m_Limits.nonReadingBytes;
}

void CRF_LocalServer::Drain() {
  // One message at a time, from the connection that had the least of the
  // server's time lately: a page's occasional call goes before the next
  // request of a connection that keeps it busy. After a slice of time the
  // event loop runs (other sockets, the window) and the next turn goes on.
  QElapsedTimer clock;
  clock.start();
  while (!m_Ready.isEmpty()) {
    // Over the bound only the connections holding less than their share
    // are served (see Rebalance, which takes the others' turns up again):
    // one that holds too much does not stop the page's calls.
    const bool over = Held() > m_Limits.heldBytes;
    const qint64 share = m_Limits.heldBytes / std::max(1, m_Connections.size());
    if (over && !m_Rebalance.isActive()) m_Rebalance.start(0);
    const qint64 now = m_Clock.elapsed();
    int pick = -1;
    double least = 0;
    for (int i = 0; i < m_Ready.size(); ++i) {
      Connection* r = m_Connections.value(m_Ready.at(i));
      // (Nor one whose messages go to others, the relay's: what they are
      // sent is what went over.)
      if (over && r && (HeldBy(*r) > share || r->relays)) continue;
      const double work = r ? RecentWork(*r, now) : -1;
      if (pick < 0 || work < least) {
        pick = i;
        least = work;
      }
    }
    if (pick < 0) return;
    const quint64 order = m_Ready.takeAt(pick);
    Connection* c = m_Connections.value(order);
    if (!c) continue;
    c->scheduled = false;
    if (c->cut || c->queue.isEmpty()) continue;
    // Taken up again when its peer reads (see the bytesWritten handler).
    if (IsWaiting(*c)) continue;
    const QString text = c->queue.takeFirst();
    c->queued -= BytesOf(text);
    if (c->queued < m_Limits.messageBytes && c->queue.size() < m_Limits.queuedMessages / 4 &&
        c->tcp)
      c->tcp->setReadBufferSize(m_Limits.messageBytes + kReadSlack);
    if (!c->queue.isEmpty()) Schedule(c);
    if (c->context && c->receive) {
      // A copy: the call may end the connection (and a page call may run
      // the event loop, which comes back here).
      const std::function<void(const QString&)> receive = c->receive;
      QElapsedTimer took;
      took.start();
      const quint64 outer = m_nHandling;
      m_nHandling = order;
      receive(text);
      m_nHandling = outer;
      if (Connection* done = m_Connections.value(order)) {
        done->served = true;
        const qint64 after = m_Clock.elapsed();
        done->work = RecentWork(*done, after) + static_cast<double>(took.nsecsElapsed()) / 1e6;
        done->workAt = after;
      }
    }
    if (clock.elapsed() >= m_Limits.sliceMs) break;
  }
  if (!m_Ready.isEmpty() && !m_Drain.isActive()) m_Drain.start();
}

void CRF_LocalServer::SetReceiver(QWebSocket* socket, QObject* context,
                                  const std::function<void(const QString&)>& receive) {
  Connection* c = Find(socket);
  if (!c) return;
  c->context = context;
  c->receive = receive;
  if (!c->queue.isEmpty()) Schedule(c);
}

bool CRF_LocalServer::IsCut(QWebSocket* socket) const {
  Connection* c = Find(socket);
  return !c || c->cut;
}

bool CRF_LocalServer::Send(QWebSocket* socket, const QString& text) {
  Connection* c = Find(socket);
  if (!c || c->cut) return false;
  if (Unsent(*c) > m_Limits.connectionBacklog && TakesNothing(c)) {
    Cut(c, kClosePolicy, QStringLiteral("too many unread answers"));
    return false;
  }
  // (Looking may have ended it.)
  c = Find(socket);
  if (!c || c->cut) return false;
  if (Held() + text.size() > m_Limits.heldBytes && !CutNonReaders(text.size(), c)) {
    // Still over: the one asked to take more goes when it takes nothing;
    // otherwise this answer goes out and the turns wait (Drain) until what
    // is held goes down.
    if (TakesNothing(c)) {
      Cut(c, kClosePolicy, QStringLiteral("too many unread answers"));
      return false;
    }
    c = Find(socket);
    if (!c || c->cut) return false;
    if (!m_Rebalance.isActive()) m_Rebalance.start(0);
  }
  if (Unsent(*c) == 0) c->progressAt = m_Clock.elapsed();
  if (m_nHandling && m_nHandling != c->order)
    if (Connection* from = m_Connections.value(m_nHandling)) from->relays = true;
  // A reader past its backlog is looked at until it takes what it holds.
  if (Unsent(*c) > m_Limits.connectionBacklog && !m_Sweep.isActive()) m_Sweep.start();
  socket->sendTextMessage(text);
  return true;
}

bool CRF_LocalServer::IsNonReading(const Connection& c) const {
  // Unsent answers that the peer has taken none of for a while; a reader
  // with answers just queued takes them as they come.
  return Unsent(c) >= m_Limits.nonReadingBytes && m_Clock.elapsed() - c.progressAt >= kStallMs;
}

bool CRF_LocalServer::TakesNothing(Connection* c) {
  if (!IsNonReading(*c) || !c->tcp) return false;
  // The answers may only look untaken because this loop was busy (a large
  // message, a loaded machine) and wrote nothing: what the peer's side
  // takes now is progress. The write may end the connection.
  const quint64 order = c->order;
  const qint64 before = Unsent(*c);
  c->tcp->flush();
  Connection* again = m_Connections.value(order);
  if (!again || again->cut) return false;
  if (Unsent(*again) < before) {
    again->progressAt = m_Clock.elapsed();
    return false;
  }
  return true;
}

CRF_LocalServer::Connection* CRF_LocalServer::Largest(Connection* asking, qint64 extra) const {
  Connection* largest = nullptr;
  qint64 most = -1;
  for (Connection* c : m_Connections) {
    if (c->cut) continue;
    qint64 held = HeldBy(*c) + (c == asking ? extra : 0);
    if (held > most) {
      most = held;
      largest = c;
    }
  }
  return largest;
}

bool CRF_LocalServer::CutNonReaders(qint64 extra, Connection* asking) {
  qint64 total = Held() + extra;
  if (total <= m_Limits.heldBytes) return true;
  // The longest without taking anything first (then the oldest): a reader
  // that paused a moment ago goes after those that stopped long before.
  QList<QPair<qint64, quint64>> stalls;
  for (const Connection* c : qAsConst(m_Connections)) stalls.append({c->progressAt, c->order});
  std::sort(stalls.begin(), stalls.end());
  for (const auto& stall : qAsConst(stalls)) {
    Connection* c = m_Connections.value(stall.second);
    if (!c || c->cut || c == asking || !TakesNothing(c)) continue;
    total -= HeldBy(*c);
    Cut(c, kClosePolicy, QStringLiteral("too many unread answers"));
    if (total <= m_Limits.heldBytes) return true;
  }
  return false;
}

void CRF_LocalServer::Rebalance() {
  if (Held() > m_Limits.heldBytes && !CutNonReaders(0, nullptr)) {
    bool writing = false;
    for (const Connection* c : qAsConst(m_Connections))
      writing = writing || (!c->cut && Unsent(*c) >= m_Limits.nonReadingBytes);
    if (writing) {
      // Answers are on their way: their readers take them, or they stop
      // taking them and count as not reading. Looked at again soon.
      m_Rebalance.start(kRebalanceMs);
      return;
    }
    // Nothing on its way out: received bytes not yet handled. The one
    // holding the most goes, until the rest fits.
    while (Held() > m_Limits.heldBytes) {
      Connection* largest = Largest(nullptr, 0);
      if (!largest) break;
      Cut(largest, kClosePolicy, QStringLiteral("holds too much"));
    }
  }
  if (!m_Ready.isEmpty() && !m_Drain.isActive()) m_Drain.start();
}

void CRF_LocalServer::Cut(Connection* c, int code, const QString& reason) {
  c->cut = true;
  c->queue.clear();
  c->queued = 0;
  qWarning().noquote() << QStringLiteral("%1: %2:%3 closed (%4): %5")
                              .arg(m_Name, c->tcp ? c->tcp->peerAddress().toString() : QString())
                              .arg(c->tcp ? c->tcp->peerPort() : 0)
                              .arg(code)
                              .arg(reason);
  // Closing may end the connection at once (onLeft frees `c`): nothing of
  // `c` is used after it.
  const QPointer<QTcpSocket> tcp = c->tcp;
  const QPointer<QWebSocket> socket = c->socket;
  if (socket) socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
  // What it holds goes now: a peer that does not read would never take
  // the close frame behind its answers anyway.
  if (tcp) {
    tcp->flush();
    tcp->abort();
  }
}

void CRF_LocalServer::onLeft(quint64 order) {
  Connection* c = m_Connections.take(order);
  if (!c) return;
  m_Ready.removeAll(order);
  QWebSocket* socket = c->socket;
  // Later: this may run inside a call of a handler that still holds `c`
  // (a flush or a write that found the peer gone).
  c->gone = true;
  c->deleteLater();
  if (!socket) return;
  m_BySocket.remove(socket);
  emit left(socket);
  socket->deleteLater();
}
#include "framework/reader/moc_rf_local_server.cpp"
