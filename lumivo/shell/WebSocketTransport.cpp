#include "WebSocketTransport.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QWebChannel>
#include <QWebSocket>

#include "framework/reader/rf_local_server.h"

namespace {
// The protocol's message types this transport looks at.
constexpr int kTypeResponse = 10;
constexpr int kTypeInvokeMethod = 6;
}  // namespace

WebSocketTransport::WebSocketTransport(QWebSocket* socket, CRF_LocalServer* server)
    : QWebChannelAbstractTransport(socket), m_pSocket(socket), m_pServer(server) {
  // The server hands on the socket's messages in turns with the other
  // connections'.
  server->SetReceiver(socket, this, [this](const QString& text) { textMessageReceived(text); });
  connect(socket, &QWebSocket::disconnected, this, &WebSocketTransport::deleteLater);
}

WebSocketTransport::~WebSocketTransport() { m_pSocket->deleteLater(); }

QString WebSocketTransport::Quote(const QString& text) {
  if (text.size() <= kQuoteChars) return text;
  return text.left(kQuoteChars) + QStringLiteral("... (%1 characters)").arg(text.size());
}

void WebSocketTransport::sendMessage(const QJsonObject& message) {
  if (!m_pServer) return;
  QJsonDocument document(message);
  // False when the client holds too much and was closed: nothing to do.
  m_pServer->Send(m_pSocket, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

QString WebSocketTransport::CallError(const QJsonObject& message) const {
  if (!m_pChannel) return QString();
  const QString name = message.value(QStringLiteral("object")).toString();
  QObject* object = m_pChannel->registeredObjects().value(name);
  if (!object) return QStringLiteral("no object \"%1\"").arg(Quote(name));
  const QJsonValue method = message.value(QStringLiteral("method"));
  if (method.isString()) return QString();  // looked up by name by the channel
  const int index = method.toInt(-1);
  const QMetaMethod meta = object->metaObject()->method(index);
  // Only what the channel offers the page: public methods, not signals.
  if (!meta.isValid() || meta.access() != QMetaMethod::Public ||
      meta.methodType() == QMetaMethod::Signal || meta.methodType() == QMetaMethod::Constructor)
    return QStringLiteral("\"%1\" has no method %2").arg(name).arg(index);
  return QString();
}

void WebSocketTransport::textMessageReceived(const QString& message) {
  // A client closed for a bound gets nothing more answered.
  if (!m_pServer || m_pServer->IsCut(m_pSocket)) return;
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
  // The warnings quote the start only: a large bad frame would otherwise
  // be copied whole into the output.
  if (error.error) {
    qWarning().noquote() << "Failed to parse text message as JSON object:" << Quote(message)
                         << "Error is:" << error.errorString();
    return;
  }
  if (!document.isObject()) {
    qWarning().noquote() << "Received JSON message that is not an object:" << Quote(message);
    return;
  }
  const QJsonObject object = document.object();
  if (!object.value(QStringLiteral("type")).isDouble()) {
    // The channel would warn with the whole message: said short here, and
    // the channel never sees it (it has nothing to do with one).
    qWarning().noquote() << "Received JSON message without a type:" << Quote(message);
    return;
  }
  if (object.value(QStringLiteral("type")).toInt() == kTypeInvokeMethod &&
      object.contains(QStringLiteral("id"))) {
    const QString failed = CallError(object);
    if (!failed.isEmpty()) {
      // The caller waits for an answer with this id: it gets one, with no
      // data (what a page's callback sees for a call that did nothing) and
      // the reason.
      qWarning().noquote() << "Web channel call refused:" << failed;
      QJsonObject answer;
      answer.insert(QStringLiteral("type"), kTypeResponse);
      answer.insert(QStringLiteral("id"), object.value(QStringLiteral("id")));
      answer.insert(QStringLiteral("data"), QJsonValue());
      answer.insert(QStringLiteral("error"), failed);
      sendMessage(answer);
      return;
    }
  }
  emit messageReceived(object, this);
}

WebSocketClientWrapper::WebSocketClientWrapper(CRF_LocalServer* server, QObject* parent)
    : QObject(parent), m_pServer(server) {
  // Admission (token or Origin, same user) is the server's: a refused
  // client never reaches here.
  connect(server, &CRF_LocalServer::admitted, this, &WebSocketClientWrapper::handleNewConnection);
}

void WebSocketClientWrapper::handleNewConnection(QWebSocket* socket) {
  WebSocketTransport* transport = new WebSocketTransport(socket, m_pServer);
  transport->SetChannel(m_pChannel);
  emit clientConnected(transport);
}
