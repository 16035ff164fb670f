// The web-channel protocol over WebSocket connections: one JSON object per
// text frame; a client whose unread answers pile up is closed (1008). The wrapper admits each new
// connection of the channel server (CRF_LocalAccess) and hands it to the channel as a transport.
#ifndef WEB_SOCKET_TRANSPORT_H
#define WEB_SOCKET_TRANSPORT_H

#include <QObject>
#include <QWebChannelAbstractTransport>

class CRF_WebSocketBacklog;
class QWebSocket;
class QWebSocketServer;

class WebSocketTransport : public QWebChannelAbstractTransport {
  Q_OBJECT
 public:
  explicit WebSocketTransport(QWebSocket* socket);
  ~WebSocketTransport() override;
  void sendMessage(const QJsonObject& message) override;

 private slots:
  void textMessageReceived(const QString& message);

 private:
  QWebSocket* m_pSocket;
  CRF_WebSocketBacklog* m_pBacklog;
};

class WebSocketClientWrapper : public QObject {
  Q_OBJECT
 public:
  WebSocketClientWrapper(QWebSocketServer* server, QObject* parent);

 signals:
  void clientConnected(WebSocketTransport* client);

 private slots:
  void handleNewConnection();

 private:
  QWebSocketServer* m_pServer;
};

#endif  // WEB_SOCKET_TRANSPORT_H
