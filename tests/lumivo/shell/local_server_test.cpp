// The bounds of the client's local WebSocket servers, with small limits and
// in-process clients (the floods themselves: flood_test.py).
#include "framework/reader/rf_local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_peer_owner.h"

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
      if (row.code) {
        EXPECT_EQ(static_cast<int>(client.closeCode()), row.code);
      }
      EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.received.size() == 1; }, 30000));
      QTest::qWait(100);
      EXPECT_EQ(bounded.received, QStringList{QStringLiteral("still here")});
    }
  }
}

namespace {

// The owner the kernel would name for every connection (a test's stand-in).
class FixedPeerUser : public IRF_PeerOwner {
 public:
  explicit FixedPeerUser(uint uid) : m_nUid(uid) {}
  bool OwnerOf(const QHostAddress&, quint16, const QHostAddress&, quint16, uint* uid) override {
    *uid = m_nUid;
    return true;
  }

 private:
  uint m_nUid;
};

// A TCP connection that says nothing (or what it is told to), opened with a
// socket of its own so that its receive buffer can be small from the start.
std::unique_ptr<QTcpSocket> RawConnect(quint16 port, int receiveBuffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return nullptr;
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<QTcpSocket> tcp(new QTcpSocket);
  tcp->setSocketDescriptor(fd);
  return tcp;
}

QByteArray Upgrade(quint16 port, const QString& origin) {
  QByteArray request = "GET /?token=" + CRF_LocalAccess::GetSessionToken().toLatin1() +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "Sec-WebSocket-Version: 13\r\n";
  if (!origin.isEmpty()) request += "Origin: " + origin.toLatin1() + "\r\n";
  return request + "\r\n";
}

// One masked frame (a zero mask: the payload goes as it is).
QByteArray Frame(int opcode, const QByteArray& payload, quint64 declared = 0) {
  QByteArray frame;
  frame += static_cast<char>(0x80 | opcode);
  const quint64 size = declared ? declared : static_cast<quint64>(payload.size());
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else if (size < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
  }
  return frame + QByteArray(4, '\0') + payload;
}

// True once the server answered the handshake (101), false when it ended
// the connection first.
bool Handshaken(QTcpSocket* tcp) {
  QByteArray answer;
  const bool ended = QTest::qWaitFor(
      [&]() {
        answer += tcp->readAll();
        return answer.contains("\r\n\r\n") || tcp->state() != QAbstractSocket::ConnectedState;
      },
      30000);
  return ended && answer.startsWith("HTTP/1.1 101");
}

}  // namespace

// Who takes a place, and when: another user's connection never does (refused
// at its accept), a handshake that does not come is dropped after its time
// or when newer ones need the room, and the trial page (a browser, with
// its Origin) gets in while programs of the same user fill their limit.
TEST(ShellLocalServer, TheDoorsStayOpenForThePage) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  const QString site = QStringLiteral("https://trial.example");
  CRF_LocalAccess::SetAllowedOrigin(QUrl(site));
  RF_LocalServerLimits limits;
  limits.connections = 3;
  limits.pageConnections = 1;
  limits.handshakes = 2;
  limits.handshakeMs = 1500;
  const struct {
    const char* what;
    bool otherUser;      // the held connections are another user's
    int held;            // connections held first
    bool heldHandshake;  // they finish their handshake (else they say nothing)
    int inHandshake;     // of them in their handshake a moment later
    QString origin;      // the newcomer's
    bool admitted;
  } rows[] = {
      {"another user's silent connections", true, 10, false, 0, QString(), true},
      {"the same user's silent connections", false, 6, false, 2, QString(), true},
      {"programs at their limit: another program", false, 3, true, 0, QString(), false},
      {"programs at their limit: the page", false, 3, true, 0, site, true},
  };
  FixedPeerUser other(static_cast<uint>(geteuid()) + 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    BoundedServer bounded(limits);
    ASSERT_TRUE(bounded.server->Listen(0));
    const quint16 port = bounded.server->Port();
    if (row.otherUser) RF_SetPeerOwner(&other);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < row.held; ++i) {
      held.push_back(RawConnect(port));
      ASSERT_TRUE(held.back());
      if (row.heldHandshake) {
        held.back()->write(Upgrade(port, QString()));
        EXPECT_TRUE(Handshaken(held.back().get()));
      }
    }
    QTest::qWait(300);
    EXPECT_EQ(bounded.server->CountHandshakes(), row.inHandshake);
    RF_SetPeerOwner(nullptr);
    std::unique_ptr<QTcpSocket> newcomer = RawConnect(port);
    ASSERT_TRUE(newcomer);
    newcomer->write(Upgrade(port, row.origin));
    EXPECT_EQ(Handshaken(newcomer.get()), row.admitted);
    // A handshake that never comes is dropped after its time.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.server->CountHandshakes() == 0; },
                                limits.handshakeMs * 4));
  }
}

// A peer that leaves what it is sent unread (answers, pongs), then declares
// a message over the limit and is reset: the close for the size limit
// flushes into the reset connection, which ends it inside the flush. Nothing
// of the connection may be used after that (the sanitizers see it), and the
// server goes on serving the others. The reset comes as the server reads the
// frame before the header, so that it is there when the close flushes.
TEST(ShellLocalServer, APeerResetWhileItsOversizeCloseFlushesEndsNothingElse) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  BoundedServer bounded(RF_LocalServerLimits{});
  ASSERT_TRUE(bounded.server->Listen(0));
  const quint16 port = bounded.server->Port();
  QWebSocket other;
  other.open(bounded.Url());
  ASSERT_TRUE(
      QTest::qWaitFor([&]() { return other.state() == QAbstractSocket::ConnectedState; }, 30000));
  std::unique_ptr<QTcpSocket> peer;
  QWebSocket* served = nullptr;  // the peer as the server sees it
  auto reset = [&peer]() {
    if (!peer || peer->state() != QAbstractSocket::ConnectedState) return;
    struct linger now = {1, 0};
    setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    peer->abort();
  };
  QObject::connect(bounded.server.get(), &CRF_LocalServer::admitted, [&](QWebSocket* socket) {
    served = socket;
    QObject::connect(socket, &QWebSocket::textFrameReceived, [reset](const QString&, bool last) {
      if (!last) reset();
    });
  });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    served = nullptr;
    peer = RawConnect(port, 4096);
    ASSERT_TRUE(peer);
    peer->write(Upgrade(port, QString()));
    ASSERT_TRUE(Handshaken(peer.get()));
    peer->setReadBufferSize(1);  // it reads nothing more
    ASSERT_TRUE(QTest::qWaitFor([&]() { return served != nullptr; }, 30000));
    const qint64 before = bounded.server->Held();
    // What the peer never reads piles up in the server's write buffer: an
    // answer, and the pongs to its pings.
    EXPECT_TRUE(bounded.server->Send(served, QString(6 * 1024 * 1024, QLatin1Char('a'))));
    const QByteArray ping = Frame(0x9, QByteArray(100, 'p'));
    QByteArray pings;
    for (int i = 0; i < 1000; ++i) pings += ping;
    for (int i = 0; i < 10; ++i) peer->write(pings);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() {
          return peer->bytesToWrite() == 0 && bounded.server->Held() > before + 1024 * 1024;
        },
        30000));
    // The start of a message (the peer is reset as the server reads it),
    // then a continuation declaring more than the limit.
    QByteArray start = Frame(0x1, "x");
    start[0] = 0x01;
    QByteArray over = Frame(0x0, QByteArray(), 9 * 1024 * 1024);
    peer->write(start + over);
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return peer->state() != QAbstractSocket::ConnectedState; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.server->CountConnections() == 1; }, 30000));
    bounded.received.clear();
    other.sendTextMessage(QStringLiteral("still here"));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !bounded.received.isEmpty(); }, 30000));
  }
}

// What a connection sends may cost the server far more than its bytes: its
// frames, its tiny messages, the pongs to its pings. Past what it may hold
// it is closed, and the others go on.
TEST(ShellLocalServer, AConnectionThatCostsMoreThanItsBytesIsClosed) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  RF_LocalServerLimits limits;
  limits.messageBytes = 64 * 1024;
  limits.connectionBacklog = 256 * 1024;
  limits.queuedMessages = 1000;
  BoundedServer bounded(limits);
  ASSERT_TRUE(bounded.server->Listen(0));
  const quint16 port = bounded.server->Port();
  QWebSocket other;
  other.open(bounded.Url());
  ASSERT_TRUE(
      QTest::qWaitFor([&]() { return other.state() == QAbstractSocket::ConnectedState; }, 30000));
  auto repeat = [](const QByteArray& frame, int times) {
    QByteArray all;
    all.reserve(frame.size() * times);
    for (int i = 0; i < times; ++i) all += frame;
    return all;
  };
  QByteArray start = Frame(0x1, "{");
  start[0] = 0x01;  // not the last frame of its message
  QByteArray empty = Frame(0x0, QByteArray());
  empty[0] = 0x00;  // an empty continuation, not the last either
  const struct {
    const char* what;
    QByteArray sent;
    int rounds;  // times `sent` is written while the connection lasts
  } rows[] = {
      {"empty continuations that never end their message", start + repeat(empty, 20000), 1},
      {"empty messages faster than they are handed on", repeat(Frame(0x1, QByteArray()), 200000),
       1},
      {"pings whose pongs it never reads", repeat(Frame(0x9, QByteArray(100, 'p')), 1000), 50},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<QTcpSocket> peer = RawConnect(port, 4096);
    ASSERT_TRUE(peer);
    peer->write(Upgrade(port, QString()));
    ASSERT_TRUE(Handshaken(peer.get()));
    peer->setReadBufferSize(1);  // it reads nothing more
    ASSERT_EQ(bounded.server->CountConnections(), 2);
    bounded.received.clear();
    // Written at once, as a peer of its own would while the server is
    // busy (the server reads only when the test waits).
    const int fd = static_cast<int>(peer->socketDescriptor());
    const int room = 8 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    for (int i = 0; i < row.rounds && peer->state() == QAbstractSocket::ConnectedState; ++i) {
      peer->write(row.sent);
      if (!QTest::qWaitFor([&]() { return peer->bytesToWrite() == 0; }, 10000)) break;
    }
    EXPECT_TRUE(QTest::qWaitFor([&]() { return bounded.server->CountConnections() == 1; }, 30000));
    EXPECT_LE(bounded.received.size(), limits.queuedMessages);
    bounded.received.clear();
    other.sendTextMessage(QStringLiteral("still here"));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !bounded.received.isEmpty(); }, 30000));
    EXPECT_EQ(bounded.received.value(0), QStringLiteral("still here"));
  }
}
