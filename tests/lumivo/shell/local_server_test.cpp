// The bounds of the client's local WebSocket servers, with small limits and
// in-process clients (the floods themselves: flood_test.py).
#include "framework/reader/rf_local_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include "framework/reader/rf_local_access.h"

namespace {

struct BoundedServer {
  RF_LocalServerLimits limits;
  std::unique_ptr<CRF_LocalServer> server;
  QStringList received;

  explicit BoundedServer(const RF_LocalServerLimits& l) : limits(l) {
    server.reset(new CRF_LocalServer(QStringLiteral("bounded"), nullptr, limits));
    QObject::connect(server.get(), &CRF_LocalServer::admitted, [this](QWebSocket* socket) {
      server->SetReceiver(socket, server.get(), [this](const QString& text) { received << text; });
    });
  }
  QUrl Url() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/?token=%2")
                    .arg(server->Port())
                    .arg(CRF_LocalAccess::GetSessionToken()));
  }
};

}  // namespace

// Past the connection limit a new connection is refused at once, before
// any handshake; one that leaves makes room for the next.
TEST(ShellLocalServer, ConnectionsPastTheLimitAreRefusedAtOnce) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  RF_LocalServerLimits limits;
  limits.connections = 3;
  BoundedServer bounded(limits);
  ASSERT_TRUE(bounded.server->Listen(0));
  std::vector<std::unique_ptr<QWebSocket>> clients;
  auto open = [&]() {
    clients.emplace_back(new QWebSocket);
    QWebSocket* client = clients.back().get();
    client->open(bounded.Url());
    // Connected, or refused (disconnected without ever connecting).
    bool ended = false;
    QMetaObject::Connection watch =
        QObject::connect(client, &QWebSocket::disconnected, [&ended]() { ended = true; });
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return ended || client->state() == QAbstractSocket::ConnectedState; }, 30000));
    QObject::disconnect(watch);
    return client->state() == QAbstractSocket::ConnectedState;
  };
  const bool expected[] = {true, true, true, false, false};
  for (bool admitted : expected) EXPECT_EQ(open(), admitted);
  EXPECT_EQ(bounded.server->CountConnections(), 3);
  clients.front()->close();
  EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.server->CountConnections() == 2; }, 30000));
  EXPECT_TRUE(open());
}

// A message up to the size limit is handed on; a larger one, whole or in
// fragments, closes its connection with 1009 and is not handed on, and
// the other connections go on.
TEST(ShellLocalServer, AMessageOverTheSizeLimitClosesItsConnection) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  RF_LocalServerLimits limits;
  limits.messageBytes = 64 * 1024;
  BoundedServer bounded(limits);
  ASSERT_TRUE(bounded.server->Listen(0));
  QWebSocket other;
  other.open(bounded.Url());
  ASSERT_TRUE(
      QTest::qWaitFor([&]() { return other.state() == QAbstractSocket::ConnectedState; }, 30000));
  const struct {
    const char* what;
    int size;
    int frame;  // the client's frame size (smaller: the message in fragments)
    bool handed;
    // The close code the client sees; 0: any (a Qt client still sending
    // its fragments reports its own close).
    int code;
  } rows[] = {
      {"under the limit", 60 * 1024, 512 * 1024, true, 0},
      {"over the limit", 65 * 1024, 512 * 1024, false, 1009},
      {"over the limit in fragments", 200 * 1024, 16 * 1024, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    bounded.received.clear();
    QWebSocket client;
    client.setOutgoingFrameSize(row.frame);
    client.open(bounded.Url());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return client.state() == QAbstractSocket::ConnectedState; },
                                30000));
    client.sendTextMessage(QString(row.size, QLatin1Char('m')));
    other.sendTextMessage(QStringLiteral("still here"));
    if (row.handed) {
      EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.received.size() == 2; }, 30000));
      EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    } else {
      EXPECT_TRUE(QTest::qWaitFor(
          [&]() { return client.state() == QAbstractSocket::UnconnectedState; }, 30000));
      if (row.code) EXPECT_EQ(static_cast<int>(client.closeCode()), row.code);
      EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.received.size() == 1; }, 30000));
      QTest::qWait(100);
      EXPECT_EQ(bounded.received, QStringList{QStringLiteral("still here")});
    }
  }
}
