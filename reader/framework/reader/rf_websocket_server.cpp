#include "framework/reader/rf_websocket_server.h"

#include <QDebug>
#include <QHostAddress>
#include <QWebSocket>

CRF_WebSocketServer::CRF_WebSocketServer(const QString& name, unsigned short port, QObject* parent,
                                         const CRF_LocalServer::Limits& limits)
    : QObject(parent), m_pServer(new CRF_LocalServer(name, this, limits)) {
  // Loop-back only: the relay carries the page's messages, which no other
  // machine may read or inject.
  if (m_pServer->Listen(port)) {
    qDebug() << name + QStringLiteral(" listening on port ") + QString::number(port);
    connect(m_pServer, &CRF_LocalServer::admitted, this, &CRF_WebSocketServer::onNewConnection);
    connect(m_pServer, &CRF_LocalServer::left, this, &CRF_WebSocketServer::socketDisconnected);
  } else {
    qDebug() << name + QStringLiteral(": port ") + QString::number(port) +
                    QStringLiteral(" not available");
  }
}

CRF_WebSocketServer::~CRF_WebSocketServer() { m_pServer->Close(); }

bool CRF_WebSocketServer::IsListening() const { return m_pServer->IsListening(); }

void CRF_WebSocketServer::onNewConnection(QWebSocket* socket) {
  m_Clients.append(socket);
  m_pServer->SetReceiver(socket, this,
                         [this, socket](const QString& text) { processMessage(socket, text); });
}

void CRF_WebSocketServer::processMessage(QWebSocket* sender, const QString& message) {
  // Each receiver is judged on its own: one that stops reading is closed
  // once it (or all together) holds too much, the others go on.
  const QList<QWebSocket*> clients = m_Clients;
  for (QWebSocket* client : clients) {
    if (client != sender && m_Clients.contains(client)) m_pServer->Send(client, message);
  }
}

void CRF_WebSocketServer::socketDisconnected(QWebSocket* socket) {
  qDebug()
      << QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()) +
             QStringLiteral(" disconnected!");
  m_Clients.removeAll(socket);
}
#include "framework/reader/moc_rf_websocket_server.cpp"
