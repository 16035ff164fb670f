// The local relay: every text message one client sends goes unchanged to all
// other connected clients. It listens on the loop-back address only, admits
// clients as CRF_LocalAccess says and keeps to the bounds of CRF_LocalServer
// (a receiver that does not read is closed, not left to hold the memory).
#ifndef RF_WEBSOCKET_SERVER_H
#define RF_WEBSOCKET_SERVER_H

#include <QList>
#include <QObject>
#include <QString>

#include "framework/reader/rf_local_server.h"

class QWebSocket;

class CRF_WebSocketServer : public QObject {
  Q_OBJECT
 public:
  CRF_WebSocketServer(const QString& name, unsigned short port, QObject* parent,
                      const CRF_LocalServer::Limits& limits = CRF_LocalServer::Limits());
  ~CRF_WebSocketServer() override;
  bool IsListening() const;
  int CountClients() const { return m_Clients.size(); }
  CRF_LocalServer* Server() const { return m_pServer; }

 private slots:
  void onNewConnection(QWebSocket* socket);
  void processMessage(QWebSocket* sender, const QString& message);
  void socketDisconnected(QWebSocket* socket);

 private:
  CRF_LocalServer* m_pServer;
  QList<QWebSocket*> m_Clients;
};

#endif  // RF_WEBSOCKET_SERVER_H
