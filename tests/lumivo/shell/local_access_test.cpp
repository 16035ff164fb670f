/*
 * Checks who may connect to the client's local WebSocket servers. A caller with an Origin is
 * judged by that origin, one without by the session token in its URL, and the program at the other
 * end must also belong to the client's own user. The first tests put tables of cases straight to
 * these rules; the later ones run a server on the loop-back interface and record what Admit
 * decides. The allowed origin, the token and the peer owner are shared by the whole process, so a
 * test sets what it relies on before it connects.
 */
#include "framework/reader/rf_local_access.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include "framework/reader/rf_peer_owner.h"
#include "ws_raw_client.h"

TEST(ShellLocalAccess, WhoIsAdmitted) {
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  QString token = CRF_LocalAccess::GetSessionToken();
  ASSERT_EQ(token.size(), 64);
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(CRF_LocalAccess::TokenPath()).constData(), &st), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  QFile file(CRF_LocalAccess::TokenPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(file.readAll()), token);

  CRF_LocalAccess::SetAllowedOrigin(QUrl("https://Trial.Example:8443/site/index.html?x=1"));
  // The allowed page counts only by scheme, host in lower case and port; its path and query play
  // no part. An origin that is present decides alone, and the text null counts as one. The token
  // decides only when the origin is empty, and it must match in full: 63 or 65 characters fail.
  struct Case {
    const char* origin;
    QString query;
    bool allowed;
  } cases[] = {
      {"https://trial.example:8443", "", true},
      {"https://trial.example:8443", "?token=wrong", true},  // a browser is judged by origin
      {"http://trial.example:8443", "", false},
      {"https://trial.example", "", false},
      {"https://trial.example:8443.evil", "", false},
      {"https://evil.example", "?token=" + token, false},
      {"null", "?token=" + token, false},
      {"", "?token=" + token, true},
      {"", "", false},
      {"", "?token=", false},
      {"", "?token=" + token.left(63), false},
      {"", "?token=" + token + "0", false},
      {"", "?token=" + token.toUpper(), false},
  };
  for (const Case& c : cases) {
    QUrl url("ws://127.0.0.1:12345/" + c.query);
    EXPECT_EQ(CRF_LocalAccess::IsAllowed(QString::fromLatin1(c.origin), url), c.allowed)
        << c.origin << " " << c.query.toStdString();
  }
  // A new session invalidates the old token.
  ASSERT_TRUE(CRF_LocalAccess::CreateSessionToken());
  // token still holds the text of the first session, and the empty origin makes it the deciding
  // part.
  EXPECT_FALSE(CRF_LocalAccess::IsAllowed(QString(), QUrl("ws://127.0.0.1:1/?token=" + token)));
}

// The unequal pairs differ in the last character, in the first, or in length either way, so a
// comparison that covers only the shared part or skips an end gives a wrong answer here.
TEST(ShellLocalAccess, ConstantTimeEquals) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {{"", "", true},       {"abc", "abc", true}, {"abc", "abd", false},
               {"abc", "ab", false}, {"ab", "abc", false}, {"xbc", "abc", false}};
  for (const Case& c : cases)
    EXPECT_EQ(CRF_LocalAccess::ConstantTimeEquals(c.a, c.b), c.equal) << c.a << " " << c.b;
}

// The owner of a connection's other end, read from the kernel's socket
// tables as Linux prints them on x86 (addresses as 32-bit words in the
// machine's order, ports in hex).
TEST(ShellLocalAccess, PeerOwnerFromTheSocketTable) {
  // Port 3039 is 12345 in decimal. Rows 1 and 2 are the two ends of one connection with the ports
  // swapped, so only the direction tells uid 1000 from 1001. Row 3 has a port that is not hex, and
  // no case expects its uid.
  const QByteArray tcp =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
      "timeout inode\n"
      "   0: 0100007F:3039 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 0 11 1\n"
      "   1: 0100007F:3039 0100007F:A1B2 01 00000000:00000000 00:00000000 00000000  1000 0 12 1\n"
      "   2: 0100007F:A1B2 0100007F:3039 01 00000000:00000000 00:00000000 00000000  1001 0 13 1\n"
      "   3: 0100007F:ZZZZ 0100007F:3039 01 00000000:00000000 00:00000000 00000000  1002 0 14 1\n";
  // Row 0 holds the IPv4 loop-back address in its IPv6-mapped form, row 1 the IPv6 one, whose
  // final 1 appears as 01000000 because of the word order.
  const QByteArray tcp6 =
      "  sl  local_address                         remote_address                        st "
      "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0000000000000000FFFF00000100007F:C001 0000000000000000FFFF00000100007F:3039 01 "
      "00000000:00000000 00:00000000 00000000  1003 0 15 1\n"
      "   1: 00000000000000000000000001000000:C002 00000000000000000000000001000000:3039 01 "
      "00000000:00000000 00:00000000 00000000  1004 0 16 1\n";
  const QHostAddress v4(QStringLiteral("127.0.0.1"));
  const QHostAddress mapped(QStringLiteral("::ffff:127.0.0.1"));
  const QHostAddress v6(QStringLiteral("::1"));
  // from is the end whose owner is wanted, to the end facing it. In the last row port C002 exists,
  // but under the IPv6 loop-back address, so asking with the IPv4 one finds nothing.
  const struct {
    const QByteArray* table;
    QHostAddress from;
    quint16 fromPort;
    QHostAddress to;
    quint16 toPort;
    int uid;  // -1: not listed
  } rows[] = {
      {&tcp, v4, 0xA1B2, v4, 12345, 1001},      // the client's end, not the server's
      {&tcp, v4, 12345, v4, 0xA1B2, 1000},      // the server's end
      {&tcp, mapped, 0xA1B2, v4, 12345, 1001},  // an address given mapped
      {&tcp, v4, 0xA1B3, v4, 12345, -1},        // another port
      {&tcp, v6, 0xA1B2, v4, 12345, -1},        // another address
      {&tcp6, v4, 0xC001, v4, 12345, 1003},     // an IPv6 socket on the IPv4 loop-back
      {&tcp6, v6, 0xC002, v6, 12345, 1004},    {&tcp6, v4, 0xC002, v4, 12345, -1},
  };
  for (const auto& row : rows) {
    uint uid = 0;
    bool found = RF_FindSocketOwner(*row.table, row.from, row.fromPort, row.to, row.toPort, &uid);
    EXPECT_EQ(found ? static_cast<int>(uid) : -1, row.uid)
        << row.from.toString().toStdString() << ":" << row.fromPort;
  }
  uint uid = 0;
  EXPECT_FALSE(RF_FindSocketOwner(QByteArray(), v4, 1, v4, 2, &uid));
  EXPECT_FALSE(RF_FindSocketOwner("garbage\n\n1 2 3\n", v4, 1, v4, 2, &uid));
}

namespace {

// A local WebSocket server of the test's own that admits as the client's
// servers do, records each decision and lets an admitted client go.
struct AdmittingServer {
  QWebSocketServer server{QStringLiteral("admission"), QWebSocketServer::NonSecureMode};
  QList<bool> decisions;
  bool Start() {
    // Port 0 lets the system pick a free one, which Url() then reads back.
    if (!server.listen(QHostAddress::LocalHost, 0)) return false;
    QObject::connect(&server, &QWebSocketServer::newConnection, [this]() {
      // Several connections may be waiting at one signal, so the queue is emptied each time.
      while (QWebSocket* socket = server.nextPendingConnection()) {
        socket->setParent(&server);
        bool admitted = CRF_LocalAccess::Admit(socket);
        decisions << admitted;
        // Only an admitted socket is closed here, with code 1000. A refused one stays as Admit
        // leaves it, and the last test expects its client to see 1008.
        if (admitted) socket->close(QWebSocketProtocol::CloseCodeNormal);
      }
    });
    return true;
  }
  QUrl Url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())); }
  // The decision for one in-process client.
  int Decide(const QString& origin) {
    // The result is 1 for admitted, 0 for refused and -1 when no decision came in 30 seconds, so a
    // timeout does not pass for a refusal. Client and server share this thread, and the waiting
    // serves both.
    int before = decisions.size();
    QWebSocket client(origin);
    client.open(Url());
    if (!QTest::qWaitFor([&]() { return decisions.size() > before; }, 30000)) return -1;
    return decisions.last() ? 1 : 0;
  }
};

class FixedOwner : public IRF_PeerOwner {
 public:
  FixedOwner(bool listed, uint uid) : m_bListed(listed), m_nUid(uid) {}
  bool OwnerOf(const QHostAddress&, quint16, const QHostAddress&, quint16, uint* uid) override {
    *uid = m_nUid;
    return m_bListed;
  }

 private:
  bool m_bListed;
  uint m_nUid;
};

}  // namespace

// The right Origin (or token) is not enough: the connection must come from
// a program of the client's own user.
TEST(ShellLocalAccess, OnlyTheUsersOwnProgramsAreAdmitted) {
  const QString site = QStringLiteral("https://trial.example");
  CRF_LocalAccess::SetAllowedOrigin(QUrl(site));
  AdmittingServer server;
  ASSERT_TRUE(server.Start());
  FixedOwner other(true, static_cast<uint>(geteuid()) + 1);
  // Carries the right uid but reports the connection as not found, which must lead to a refusal as
  // well.
  FixedOwner unlisted(false, static_cast<uint>(geteuid()));
  const struct {
    const char* what;
    IRF_PeerOwner* owner;  // null: the kernel's tables
    QString origin;
    int admitted;
  } rows[] = {
      {"own user, the site", nullptr, site, 1},
      {"own user, another site", nullptr, QStringLiteral("https://evil.example"), 0},
      {"another user, the site", &other, site, 0},
      {"not in the tables", &unlisted, site, 0},
  };
  for (const auto& row : rows) {
    RF_SetPeerOwner(row.owner);
    EXPECT_EQ(server.Decide(row.origin), row.admitted) << row.what;
  }
  // The owners are locals of this test, so the shared pointer must be reset before they go.
  RF_SetPeerOwner(nullptr);
}

// The same with a real program of another user (as root, through runuser).
TEST(ShellLocalAccess, AnotherUsersProgramIsRefusedEvenWithTheSitesOrigin) {
  // CI runs as root: there the real case must run, never be passed over.
  if (geteuid() != 0 || getpwnam("nobody") == nullptr) {
    // FAIL and GTEST_SKIP both return from the test, so nothing below runs without root.
    if (getenv("CI")) FAIL() << "needs root and the user nobody to run a client as another user";
    GTEST_SKIP() << "needs root and the user nobody to run a client as another user";
  }
  const QString site = QStringLiteral("https://trial.example");
  CRF_LocalAccess::SetAllowedOrigin(QUrl(site));
  AdmittingServer server;
  ASSERT_TRUE(server.Start());
  // An empty user stands for the test's own. Both clients send the same Origin, so only the user
  // makes the difference. Code 1000 is a normal close, 1008 one on policy grounds.
  const struct {
    const char* user;
    bool admitted;
    const char* end;
  } rows[] = {{"", true, "close 1000"}, {"nobody", false, "close 1008"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.user);
    int before = server.decisions.size();
    RawClient client;
    client.Start(server.server.serverPort(), site, 0, QString::fromLatin1(row.user));
    ASSERT_TRUE(client.WaitForEnd());
    // An ASSERT, because last() below needs an entry; exactly one more shows that the decision
    // belongs to this client.
    ASSERT_EQ(server.decisions.size(), before + 1) << client.output.toStdString();
    EXPECT_EQ(server.decisions.last(), row.admitted);
    EXPECT_TRUE(client.output.contains(row.end)) << client.output.toStdString();
  }
}
