#include "WebSocketTransport.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_websocket_backlog.h"

WebSocketTransport::WebSocketTransport(QWebSocket* socket)
    : QWebChannelAbstractTransport(socket),
      m_pSocket(socket),
      m_pBacklog(CRF_WebSocketBacklog::Of(socket)) {
  connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketTransport::textMessageReceived);
  connect(socket, &QWebSocket::disconnected, this, &WebSocketTransport::deleteLater);
}

WebSocketTransport::~WebSocketTransport() { m_pSocket->deleteLater(); }

void WebSocketTransport::sendMessage(const QJsonObject& message) {
  QJsonDocument document(message);
  m_pBacklog->Send(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

void WebSocketTransport::textMessageReceived(const QString& message) {
  // A client closed for its backlog gets nothing more answered: the rest of
  // a flood already read costs no work.
  if (m_pBacklog->IsOverLimit()) return;
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
  if (error.error) {
    qWarning() << "Failed to parse text message as JSON object:" << message
               << "Error is:" << error.errorString();
    return;
  }
  if (!document.isObject()) {
    qWarning() << "Received JSON message that is not an object: " << message;
    return;
  }
  emit messageReceived(document.object(), this);
}

WebSocketClientWrapper::WebSocketClientWrapper(QWebSocketServer* server, QObject* parent)
    : QObject(parent), m_pServer(server) {
  connect(server, &QWebSocketServer::newConnection, this,
          &WebSocketClientWrapper::handleNewConnection);
}

void WebSocketClientWrapper::handleNewConnection() {
  while (QWebSocket* socket = m_pServer->nextPendingConnection()) {
    // The channel drives the reader and the window: a refused client is
    // closed before any of its frames reaches the channel.
    if (!CRF_LocalAccess::Admit(socket)) {
      socket->deleteLater();
      continue;
    }
    emit clientConnected(new WebSocketTransport(socket));
  }
}
