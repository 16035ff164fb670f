// A page's side of a web channel for tests: a node client with Qt's own
// qwebchannel.js reaches the channel over TCP, one JSON message per line
// (node speaks it without a WebSocket library).
#ifndef VX_TEST_NODE_CHANNEL_H
#define VX_TEST_NODE_CHANNEL_H

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

#include <memory>

namespace vxtest {

class LineTransport : public QWebChannelAbstractTransport {
 public:
  explicit LineTransport(QTcpSocket* socket) : m_pSocket(socket) {
    connect(socket, &QTcpSocket::readyRead, this, [this]() {
      m_Buffer += m_pSocket->readAll();
      int end;
      while ((end = m_Buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_Buffer.left(end);
        m_Buffer.remove(0, end + 1);
        // Handed on from the event loop, as the page's own transport does:
        // a call that waits in a nested loop must not hold back the next
        // message (the socket does not signal again inside its handler).
        QJsonObject message = QJsonDocument::fromJson(line).object();
        QMetaObject::invokeMethod(
            this, [this, message]() { emit messageReceived(message, this); }, Qt::QueuedConnection);
      }
    });
  }
  void sendMessage(const QJsonObject& message) override {
    m_pSocket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + "\n");
    m_pSocket->flush();
  }

 private:
  QTcpSocket* m_pSocket;
  QByteArray m_Buffer;
};

// Listens on a free local port and connects the channel to the client that
// comes; writes qwebchannel.js and the client's script into a folder.
class NodeChannel {
 public:
  bool Listen(QWebChannel* channel) {
    if (!m_Listener.listen(QHostAddress::LocalHost, 0)) return false;
    QObject::connect(&m_Listener, &QTcpServer::newConnection, [this, channel]() {
      m_pTransport.reset(new LineTransport(m_Listener.nextPendingConnection()));
      channel->connectTo(m_pTransport.get());
    });
    return true;
  }
  quint16 Port() const { return m_Listener.serverPort(); }
  // Both files in dir; false when one cannot be written.
  bool WriteScripts(const QString& dir, const char* client) {
    QFile js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!js.open(QIODevice::ReadOnly)) return false;
    m_JsPath = dir + QStringLiteral("/qwebchannel.js");
    m_ClientPath = dir + QStringLiteral("/client.js");
    QFile copy(m_JsPath);
    QFile script(m_ClientPath);
    return copy.open(QIODevice::WriteOnly) && copy.write(js.readAll()) > 0 &&
           script.open(QIODevice::WriteOnly) && script.write(client) > 0;
  }
  const QString& JsPath() const { return m_JsPath; }
  const QString& ClientPath() const { return m_ClientPath; }

 private:
  QTcpServer m_Listener;
  std::unique_ptr<LineTransport> m_pTransport;
  QString m_JsPath;
  QString m_ClientPath;
};

}  // namespace vxtest

#endif  // VX_TEST_NODE_CHANNEL_H
