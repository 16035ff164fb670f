#include "framework/reader/rf_websocket_server.h"

#include <QDebug>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_websocket_backlog.h"

CRF_WebSocketServer::CRF_WebSocketServer(const QString& name, unsigned short port, QObject* parent)
    : QObject(parent),
      m_pServer(new QWebSocketServer(name, QWebSocketServer::NonSecureMode, this)) {
  // Loop-back only: the relay carries the page's messages, which no other
  // machine may read or inject.
  if (m_pServer->listen(QHostAddress::LocalHost, port)) {
    qDebug() << name + QStringLiteral(" listening on port ") + QString::number(port);
    connect(m_pServer, &QWebSocketServer::newConnection, this,
            &CRF_WebSocketServer::onNewConnection);
  } else {
    qDebug() << name + QStringLiteral(": port ") + QString::number(port) +
                    QStringLiteral(" not available");
  }
}

CRF_WebSocketServer::~CRF_WebSocketServer() { m_pServer->close(); }

bool CRF_WebSocketServer::IsListening() const { return m_pServer->isListening(); }

void CRF_WebSocketServer::onNewConnection() {
  while (QWebSocket* socket = m_pServer->nextPendingConnection()) {
    socket->setParent(this);
    QString peer =
        QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    if (!CRF_LocalAccess::Admit(socket)) {
      qDebug() << peer + QStringLiteral(" refused!");
      socket->deleteLater();
      continue;
    }
    qDebug() << peer + QStringLiteral(" connected!");
    connect(socket, &QWebSocket::textMessageReceived, this, &CRF_WebSocketServer::processMessage);
    connect(socket, &QWebSocket::disconnected, this, &CRF_WebSocketServer::socketDisconnected);
    m_Clients.append(socket);
  }
}

void CRF_WebSocketServer::processMessage(const QString& message) {
  QObject* sender = QObject::sender();
  // A client that stops reading is closed once its backlog is over the
  // limit, not left to grow with every message the others send.
  const QList<QWebSocket*> clients = m_Clients;
  for (QWebSocket* client : clients) {
    if (client != sender) CRF_WebSocketBacklog::Of(client)->Send(message);
  }
}

void CRF_WebSocketServer::socketDisconnected() {
  QWebSocket* socket = qobject_cast<QWebSocket*>(QObject::sender());
  if (!socket) return;
  qDebug()
      << QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()) +
             QStringLiteral(" disconnected!");
  m_Clients.removeAll(socket);
  socket->deleteLater();
}
#include "framework/reader/moc_rf_websocket_server.cpp"
