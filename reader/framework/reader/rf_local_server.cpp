#include "framework/reader/rf_local_server.h"

#include <algorithm>

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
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
// as one that does not read.
constexpr qint64 kStallMs = 250;
// Room in a connection's read buffer beside one whole message: frame
// headers and the next frame's start.
constexpr qint64 kReadSlack = 64 * 1024;

// A queued message's size in memory.
qint64 BytesOf(const QString& text) { return static_cast<qint64>(text.size()) * 2; }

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
      m_bEnforcing(false) {
  m_Clock.start();
  // The WebSocket server only does the handshakes of the sockets this
  // server accepted itself, so that it can count them and see their
  // buffers.
  m_pServer->setMaxPendingConnections(std::max(1, m_Limits.connections));
  connect(m_pTcp, &QTcpServer::newConnection, this, &CRF_LocalServer::onTcpConnection);
  connect(m_pServer, &QWebSocketServer::newConnection, this, &CRF_LocalServer::onWebSocket);
  m_Drain.setSingleShot(true);
  m_Drain.setInterval(0);
  connect(&m_Drain, &QTimer::timeout, this, &CRF_LocalServer::Drain);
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

void CRF_LocalServer::onTcpConnection() {
  while (QTcpSocket* tcp = m_pTcp->nextPendingConnection()) {
    if (m_Connections.size() >= m_Limits.connections) {
      // Refused at once: a pile of connections costs no handshake, no
      // admission and no buffer.
      tcp->abort();
      tcp->deleteLater();
      continue;
    }
    Connection* c = new Connection;
    c->order = ++m_nNext;
    c->tcp = tcp;
    c->progressAt = m_Clock.elapsed();
    m_Connections.insert(c->order, c);
    tcp->setParent(this);
    // What Qt reads ahead of the WebSocket's handling stays within one
    // message; the kernel holds the rest back from the sender.
    tcp->setReadBufferSize(m_Limits.messageBytes + kReadSlack);
    const quint64 order = c->order;
    connect(tcp, &QTcpSocket::readyRead, this, [this, order]() { onArrived(order); });
    connect(tcp, &QTcpSocket::bytesWritten, this, [this, order]() {
      if (Connection* w = m_Connections.value(order)) w->progressAt = m_Clock.elapsed();
    });
    connect(tcp, &QAbstractSocket::disconnected, this, [this, order]() {
      // One that never became a WebSocket (a failed or abandoned
      // handshake) goes here; a WebSocket reports its own end.
      Connection* gone = m_Connections.value(order);
      if (gone && !gone->socket) {
        m_Connections.remove(order);
        if (gone->tcp) gone->tcp->deleteLater();
        delete gone;
      }
    });
    m_pServer->handleConnection(tcp);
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
    const quint64 order = c->order;
    QPointer<QTcpSocket> tcp = c->tcp;
    connect(socket, &QObject::destroyed, this, [tcp]() { LetGo(tcp); });
    const QString peer =
        QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    if (!CRF_LocalAccess::Admit(socket)) {
      qDebug().noquote() << m_Name + QStringLiteral(": ") + peer + QStringLiteral(" refused!");
      if (tcp) tcp->flush();  // the close frame with the refusal
      m_Connections.remove(order);
      delete c;
      socket->deleteLater();
      continue;
    }
    m_BySocket.insert(socket, order);
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(m_Limits.messageBytes));
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(m_Limits.messageBytes));
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, order](const QString& text) { onMessage(order, text); });
    auto fragment = [this, order](qint64 bytes, bool last) {
      if (Connection* f = m_Connections.value(order))
        f->fragments = last ? 0 : f->fragments + bytes;
    };
    connect(socket, &QWebSocket::textFrameReceived, this,
            [fragment](const QString& frame, bool last) { fragment(BytesOf(frame), last); });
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
      if (closing->tcp) {
        closing->tcp->flush();
        QPointer<QTcpSocket> t = closing->tcp;
        QTimer::singleShot(kLingerMs, this, [t]() {
          if (t) t->abort();
        });
      }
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

void CRF_LocalServer::onArrived(quint64 order) {
  // Judged as the bytes come in, not when a whole message is there: a
  // sender of one large message, or of many small ones, is seen while it
  // sends.
  Q_UNUSED(order);
  if (Held() <= m_Limits.heldBytes || m_bEnforcing) return;
  // Not closed here: the WebSocket is about to read these very bytes.
  m_bEnforcing = true;
  QTimer::singleShot(0, this, [this]() {
    m_bEnforcing = false;
    if (Held() > m_Limits.heldBytes) Enforce(0, nullptr);
  });
}

void CRF_LocalServer::onMessage(quint64 order, const QString& text) {
  Connection* c = m_Connections.value(order);
  if (!c || c->cut) return;
  c->fragments = 0;
  c->queue.append(text);
  c->queued += BytesOf(text);
  Schedule(c);
  if (Held() > m_Limits.heldBytes) onArrived(order);
}

void CRF_LocalServer::Schedule(Connection* c) {
  if (!c->scheduled) {
    c->scheduled = true;
    m_Ready.append(c->order);
  }
  if (!m_Drain.isActive()) m_Drain.start();
}

void CRF_LocalServer::Drain() {
  // Each connection with messages hands on one in turn, for one slice of
  // time; then the event loop runs (other sockets, the window) and the
  // next turn goes on where this one stopped.
  QElapsedTimer clock;
  clock.start();
  while (!m_Ready.isEmpty()) {
    const quint64 order = m_Ready.takeFirst();
    Connection* c = m_Connections.value(order);
    if (!c) continue;
    c->scheduled = false;
    if (c->cut || c->queue.isEmpty()) continue;
    const QString text = c->queue.takeFirst();
    c->queued -= BytesOf(text);
    if (!c->queue.isEmpty()) Schedule(c);
    if (c->context && c->receive) {
      // A copy: the call may end the connection (and a page call may run
      // the event loop, which comes back here).
      const std::function<void(const QString&)> receive = c->receive;
      receive(text);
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
  if (Unsent(*c) > m_Limits.connectionBacklog) {
    Cut(c, kClosePolicy, QStringLiteral("too many unread answers"));
    return false;
  }
  if (!Enforce(text.size(), c)) return false;
  if (Unsent(*c) == 0) c->progressAt = m_Clock.elapsed();
  socket->sendTextMessage(text);
  return true;
}

bool CRF_LocalServer::IsNonReading(const Connection& c) const {
  // Unsent answers that the peer has taken none of for a while; a reader
  // with answers just queued takes them as they come.
  return Unsent(c) >= m_Limits.nonReadingBytes && m_Clock.elapsed() - c.progressAt >= kStallMs;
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

bool CRF_LocalServer::Enforce(qint64 extra, Connection* asking) {
  qint64 total = Held() + extra;
  if (total <= m_Limits.heldBytes) return true;
  QList<quint64> orders = m_Connections.keys();
  std::sort(orders.begin(), orders.end());
  // The oldest connection that does not read goes first ...
  for (quint64 order : orders) {
    Connection* c = m_Connections.value(order);
    if (!c || c->cut || c == asking || !IsNonReading(*c)) continue;
    total -= HeldBy(*c);
    Cut(c, kClosePolicy, QStringLiteral("too many unread answers"));
    if (total <= m_Limits.heldBytes) return true;
  }
  // ... then the one that holds the most (a sender of large messages, or
  // the one asking).
  while (total > m_Limits.heldBytes) {
    Connection* largest = Largest(asking, extra);
    if (!largest) break;
    const bool wasAsking = largest == asking;
    total -= HeldBy(*largest) + (wasAsking ? extra : 0);
    Cut(largest, kClosePolicy, QStringLiteral("holds too much"));
    if (wasAsking) return false;
  }
  return true;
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
  if (c->socket) c->socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
  // What it holds goes now: a peer that does not read would never take
  // the close frame behind its answers anyway.
  if (c->tcp) {
    c->tcp->flush();
    c->tcp->abort();
  }
}

void CRF_LocalServer::onLeft(quint64 order) {
  Connection* c = m_Connections.take(order);
  if (!c) return;
  m_Ready.removeAll(order);
  QWebSocket* socket = c->socket;
  delete c;
  if (!socket) return;
  m_BySocket.remove(socket);
  emit left(socket);
  socket->deleteLater();
}
#include "framework/reader/moc_rf_local_server.cpp"
