#include "framework/reader/rf_websocket_backlog.h"

#include <QTimer>
#include <QWebSocket>
#include <QWebSocketProtocol>

CRF_WebSocketBacklog::CRF_WebSocketBacklog(QWebSocket* socket, qint64 limit)
    : QObject(socket), m_pSocket(socket), m_nLimit(limit), m_nOutstanding(0), m_bOverLimit(false) {
  connect(socket, &QWebSocket::bytesWritten, this, &CRF_WebSocketBacklog::onBytesWritten);
}

CRF_WebSocketBacklog* CRF_WebSocketBacklog::Of(QWebSocket* socket) {
  CRF_WebSocketBacklog* backlog =
      socket->findChild<CRF_WebSocketBacklog*>(QString(), Qt::FindDirectChildrenOnly);
  return backlog ? backlog : new CRF_WebSocketBacklog(socket);
}

void CRF_WebSocketBacklog::onBytesWritten(qint64 bytes) {
  // The count written includes the frames' headers (and the handshake),
  // the count queued only their text: never below nothing.
  m_nOutstanding = qMax<qint64>(0, m_nOutstanding - bytes);
}

bool CRF_WebSocketBacklog::Send(const QString& text) {
  if (m_bOverLimit) return false;
  if (m_nOutstanding > m_nLimit) {
    m_bOverLimit = true;
    m_pSocket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                     QStringLiteral("too many unread answers"));
    // A client that reads nothing would keep the queued answers forever;
    // the timer goes with the socket.
    QTimer::singleShot(kCloseGraceMs, this, [this]() { m_pSocket->abort(); });
    return false;
  }
  m_nOutstanding += m_pSocket->sendTextMessage(text);
  return true;
}
#include "framework/reader/moc_rf_websocket_backlog.cpp"
