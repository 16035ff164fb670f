// The local relay: every text message one client sends goes unchanged to all
// other connected clients. It listens on the loop-back address only and
// admits clients as CRF_LocalAccess says.
#ifndef RF_WEBSOCKET_SERVER_H
#define RF_WEBSOCKET_SERVER_H

#include <QList>
#include <QObject>
#include <QString>

class QWebSocket;
class QWebSocketServer;

class CRF_WebSocketServer : public QObject {
  Q_OBJECT
 public:
  CRF_WebSocketServer(const QString& name, unsigned short port, QObject* parent);
  ~CRF_WebSocketServer() override;
  bool IsListening() const;
  int CountClients() const { return m_Clients.size(); }

 private slots:
  void onNewConnection();
  void processMessage(const QString& message);
  void socketDisconnected();

 private:
  QWebSocketServer* m_pServer;
  QList<QWebSocket*> m_Clients;
};

#endif  // RF_WEBSOCKET_SERVER_H
