// What one client of a local WebSocket server may have queued for it but
// not yet written. A client that asks faster than it reads (thousands of
// requests whose answers are large) would otherwise hold the client's
// memory and keep its event loop busy for minutes; it is closed with the
// policy-violation code (1008) once its backlog is over the limit.
#ifndef RF_WEBSOCKET_BACKLOG_H
#define RF_WEBSOCKET_BACKLOG_H

#include <QObject>
#include <QString>

class QWebSocket;

class CRF_WebSocketBacklog : public QObject {
  Q_OBJECT
 public:
  // A single answer of any size is sent; only what is still unwritten when
  // the next one comes counts against the limit.
  static constexpr qint64 kDefaultLimit = 16 * 1024 * 1024;
  // How long a closed client has to take what was queued before it.
  static constexpr int kCloseGraceMs = 10000;

  // Lives as a child of the socket.
  explicit CRF_WebSocketBacklog(QWebSocket* socket, qint64 limit = kDefaultLimit);
  // The backlog kept for `socket`, made on first use.
  static CRF_WebSocketBacklog* Of(QWebSocket* socket);

  // Queues `text` as one text frame; false, and the socket closing, when
  // the backlog was already over the limit (then and ever after).
  bool Send(const QString& text);
  bool IsOverLimit() const { return m_bOverLimit; }
  qint64 Outstanding() const { return m_nOutstanding; }

 private slots:
  void onBytesWritten(qint64 bytes);

 private:
  QWebSocket* m_pSocket;
  qint64 m_nLimit;
  qint64 m_nOutstanding;
  bool m_bOverLimit;
};

#endif  // RF_WEBSOCKET_BACKLOG_H
