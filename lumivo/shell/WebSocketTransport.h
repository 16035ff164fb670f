// The web-channel protocol over WebSocket connections: one JSON object per
// text frame. The connections come from the channel's local server
// (CRF_LocalServer: admission, size and memory bounds, fair turns); the
// wrapper hands each admitted one to the channel as a transport.
#ifndef WEB_SOCKET_TRANSPORT_H
#define WEB_SOCKET_TRANSPORT_H

#include <QObject>
#include <QPointer>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

class CRF_LocalServer;
class QWebSocket;

class WebSocketTransport : public QWebChannelAbstractTransport {
  Q_OBJECT
 public:
  WebSocketTransport(QWebSocket* socket, CRF_LocalServer* server);
  ~WebSocketTransport() override;
  void sendMessage(const QJsonObject& message) override;
  // The channel whose objects a call names: a call it could not serve is
  // answered with an error instead of silence.
  void SetChannel(QWebChannel* channel) { m_pChannel = channel; }

  // How much of a bad frame a warning quotes.
  static constexpr int kQuoteChars = 80;
  // The start of `text` for a warning, with its length when cut.
  static QString Quote(const QString& text);

 private slots:
  void textMessageReceived(const QString& message);

 private:
  // The error text for a method call the channel cannot serve (an unknown
  // object, no such public method), or an empty text.
  QString CallError(const QJsonObject& message) const;

  QWebSocket* m_pSocket;
  QPointer<CRF_LocalServer> m_pServer;
  QPointer<QWebChannel> m_pChannel;
};

class WebSocketClientWrapper : public QObject {
  Q_OBJECT
 public:
  WebSocketClientWrapper(CRF_LocalServer* server, QObject* parent);
  // The channel the transports serve (see WebSocketTransport::SetChannel).
  void SetChannel(QWebChannel* channel) { m_pChannel = channel; }

 signals:
  void clientConnected(WebSocketTransport* client);

 private slots:
  void handleNewConnection(QWebSocket* socket);

 private:
  CRF_LocalServer* m_pServer;
  QPointer<QWebChannel> m_pChannel;
};

#endif  // WEB_SOCKET_TRANSPORT_H
