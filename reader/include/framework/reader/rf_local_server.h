// One of the client's local WebSocket servers (the web channel's port and
// the relay's): loop-back only, every connection admitted as
// CRF_LocalAccess says, and bounded so that a program it admitted (the
// trial page itself, or a program of the same user with the token) cannot
// freeze the window or take the memory by flooding it:
// - a message over the size limit closes its connection with 1009 (one
//   log line, without the message);
// - what all connections hold together (answers not yet taken by their
//   reader, bytes received but not yet handled) has a bound, judged as
//   bytes arrive and before each answer is queued; past it the connection
//   that does not read and has taken nothing for the longest is closed
//   first (1008);
// - a connection from another user is refused at its accept, before it
//   takes a place; one that does not finish its handshake in a few seconds
//   is dropped, and only a few handshakes run at once (past that the
//   oldest that sent nothing goes first);
// - a program past the connection limit is refused as soon as its request
//   is in, before the handshake is answered; the trial page (a browser,
//   with an Origin header) has room of its own beside the limit;
// - a queued message counts what it holds (a fixed cost beside its
//   characters), a message's frames count as well as its bytes, and a
//   connection that is sent more than it takes (its answers or the pongs
//   to its pings) is closed once its unsent bytes pass its backlog while
//   it keeps sending, or stay past it for a while;
// - received messages are handed on one at a time, the connection that
//   had the least of the server's time lately first, a slice of time at a
//   time, so one connection's pile of requests does not hold another's
//   calls; a connection that does not take its answers gets no more work
//   done until it does.
#ifndef RF_LOCAL_SERVER_H
#define RF_LOCAL_SERVER_H

#include <functional>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The bounds of one local server.
struct RF_LocalServerLimits {
  // Far above any page call or relayed message (a form's data, a file
  // of a field as Base64), small enough to decode and parse in a
  // fraction of a second.
  qint64 messageBytes = 8 * 1024 * 1024;
  // Admitted programs (and connections in their handshake) at once.
  int connections = 64;
  // Room beside `connections` for browsers (the trial page, which comes
  // with an Origin header): a program that fills its share never keeps the
  // page out.
  int pageConnections = 8;
  // Connections in their handshake at once, and how long one may take.
  int handshakes = 16;
  int handshakeMs = 5000;
  // All connections of the server together: unsent answers, received
  // bytes not yet handled.
  qint64 heldBytes = 96 * 1024 * 1024;
  // One connection's unsent answers.
  qint64 connectionBacklog = 16 * 1024 * 1024;
  // A connection with at least this much unsent, none of it taken for a
  // while, is one that does not read.
  qint64 nonReadingBytes = 1024 * 1024;
  // Messages of one connection waiting to be handed on: reading stops at a
  // quarter of it, and a connection that has more (they come in one
  // buffer of tiny frames) sends faster than it can be served, whatever
  // it sends (no page queues thousands of calls).
  int queuedMessages = 16384;
  // How long one turn of handing on received messages may run.
  int sliceMs = 20;
};

class CRF_LocalServer : public QObject {
  Q_OBJECT
 public:
  using Limits = RF_LocalServerLimits;
  static constexpr int kCloseTooBig = 1009;
  static constexpr int kClosePolicy = 1008;

  CRF_LocalServer(const QString& name, QObject* parent, const Limits& limits = Limits());
  ~CRF_LocalServer() override;

  // Listens on 127.0.0.1:port (0: a free port).
  bool Listen(quint16 port);
  bool IsListening() const;
  quint16 Port() const;
  void Close();
  const QString& Name() const { return m_Name; }
  const Limits& GetLimits() const { return m_Limits; }

  // Connections open now: admitted ones and those still in their handshake.
  int CountConnections() const { return m_Connections.size(); }
  // Those still in their handshake.
  int CountHandshakes() const;
  // Bytes all connections hold now (unsent, received and not yet handled).
  qint64 Held() const;

  // Where the text messages of an admitted socket go, one call per message
  // in their order; `context` going away stops the calls.
  void SetReceiver(QWebSocket* socket, QObject* context,
                   const std::function<void(const QString&)>& receive);
  // Queues `text` as one text frame to the socket. False (and the socket
  // closing) when it or all connections together hold too much and it is
  // the one that gives way.
  bool Send(QWebSocket* socket, const QString& text);
  // True once the socket was closed for a bound: nothing more of it is
  // handled or answered.
  bool IsCut(QWebSocket* socket) const;

 signals:
  // A socket that passed admission; a child of the server, deleted after
  // `left`.
  void admitted(QWebSocket* socket);
  void left(QWebSocket* socket);

 private:
  // A QObject only to be deleted later: a handler may still hold it when
  // a call it makes (a flush, a write, a close) ends the connection.
  struct Connection : QObject {
    quint64 order = 0;  // the age: lower is older
    QPointer<QTcpSocket> tcp;
    QPointer<QWebSocket> socket;
    QPointer<QObject> context;
    std::function<void(const QString&)> receive;
    QList<QString> queue;
    qint64 queued = 0;                // bytes in `queue`
    qint64 fragments = 0;             // bytes of a message still arriving in frames ...
    qint64 frames = 0;                // ... and its frames so far
    qint64 acceptedAt = 0;            // when its TCP connection was accepted
    qint64 overSince = -1;            // since when its unsent bytes are past its backlog
    QMetaObject::Connection request;  // reads its HTTP request until it is in
    bool heard = false;               // sent something during its handshake
    bool handed = false;              // its request is in: the handshake is Qt's
    bool browser = false;             // came with an Origin header
    bool gone = false;                // left: in no table any more, deleted later
    bool relays = false;              // its messages were sent on to others
    bool served = false;              // one of its messages was handed on
    qint64 progressAt = 0;            // when its peer last took some of its answers
    double work = 0;                  // ms of the server's time its messages took ...
    qint64 workAt = 0;                // ... as of then
    bool cut = false;
    bool scheduled = false;
  };

  void onTcpConnection();
  void onRequest(quint64 order);
  void onWebSocket();
  void onArrived();
  // Drops handshakes past their time and cuts readers that stay behind.
  void Sweep();
  // Lets go of a connection still in its handshake (or refuses a socket
  // that has none yet), saying why once.
  void Drop(Connection* c, const QString& why);
  void Refuse(QTcpSocket* tcp, const QString& why);
  // Admitted connections and those handed to their handshake; with
  // `programs`, only those without an Origin header.
  int CountAdmitted(bool programs) const;
  void onMessage(quint64 order, const QString& text);
  void onLeft(quint64 order);
  void Drain();
  void Schedule(Connection* c);
  Connection* Find(QWebSocket* socket) const;
  qint64 HeldBy(const Connection& c) const;
  qint64 Unsent(const Connection& c) const;
  bool IsNonReading(const Connection& c) const;
  // IsNonReading, after giving the peer what it can take now; false when
  // it took some (or the connection ended meanwhile).
  bool TakesNothing(Connection* c);
  bool IsWaiting(const Connection& c) const;
  double RecentWork(const Connection& c, qint64 now) const;
  // The connection holding the most (with `extra` more for `asking`).
  Connection* Largest(Connection* asking, qint64 extra) const;
  // Closes the connections that do not read, the one that has taken nothing
  // for the longest first, until the total plus `extra` fits (`asking` is
  // spared); true when it fits.
  bool CutNonReaders(qint64 extra, Connection* asking);
  // Over the bound: closes the non-reading ones; when answers are still on
  // their way out, looks again later; else closes the largest holders.
  // Then the turns go on.
  void Rebalance();
  // Closes the connection; `c` may be freed by the time it returns.
  void Cut(Connection* c, int code, const QString& reason);

  QString m_Name;
  Limits m_Limits;
  QTcpServer* m_pTcp;
  QWebSocketServer* m_pServer;
  // By order; QHash keeps lookups cheap with many connections.
  QHash<quint64, Connection*> m_Connections;
  QHash<QWebSocket*, quint64> m_BySocket;
  QList<quint64> m_Ready;  // connections with messages to hand on, in turn
  quint64 m_nNext;
  quint64 m_nHandling;  // the connection whose message is being handed on
  QElapsedTimer m_Clock;
  QTimer m_Drain;
  QTimer m_Rebalance;
  QTimer m_Sweep;
  // Connections to cut as soon as the WebSocket is done with the bytes it
  // reads (a cut inside its own signal would pull them from under it).
  QList<QPair<quint64, QPair<int, QString>>> m_Doomed;
  QTimer m_Doom;
  void Doom(Connection* c, int code, const QString& reason);
  void CutDoomed();
};

#endif  // RF_LOCAL_SERVER_H
