// The SNTP client against the stand-in's scripted responder: the offset
// formula with a path delay, the request on the wire, replies that must not
// count, retries, and CRF_Network::SyncNtpTime's blocking form.
#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/network/rf_network.h"
#include "framework/network/rf_ntp_client.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

// Outcomes of one client, counted as they come.
struct Outcomes {
  int finished = 0;
  int errors = 0;
  QList<QAbstractSocket::SocketError> codes;
  QList<qint64> offsets;

  void Watch(NTPClient* client) {
    QObject::connect(client, &NTPClient::ntpFinished, client, [this, client]() {
      ++finished;
      offsets.append(client->GetOffsetMs());
    });
    QObject::connect(client, &NTPClient::ntpError, client,
                     [this](QAbstractSocket::SocketError code) {
                       ++errors;
                       codes.append(code);
                     });
  }
  int Total() const { return finished + errors; }
};

// Runs the event loop until `count` outcomes have come (or a generous
// bound has passed, so a fault fails the test instead of hanging it).
void WaitFor(const Outcomes& outcomes, int count, int boundMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (outcomes.Total() < count && timer.elapsed() < boundMs) nettest::Pump(20);
}

QJsonObject SntpScript(const QJsonValue& replies) {
  return QJsonObject{{"routes", QJsonObject()}, {"sntp", replies}};
}

// How far a measured offset may be from the server's: the stand-in answers
// from a python thread, and on a loaded machine either half of an exchange
// can be scheduled late by tens of milliseconds, which moves the offset by
// half that lateness.
constexpr double kOffsetSlackMs = 200.0;

QList<QJsonObject> SntpRequests(const nettest::StandIn& server) {
  QList<QJsonObject> list;
  for (const QJsonObject& entry : server.Requests())
    if (entry.value("method").toString() == "SNTP") list.append(entry);
  return list;
}

}  // namespace

// The NTP time form: seconds since 1900 and a 32-bit fraction, with the
// era that starts in 2036.
TEST(NtpTime, EncodesAndDecodesTheWireForm) {
  struct Case {
    qint64 unixUs;
    const char* hex;
  } cases[] = {
      {0, "83aa7e8000000000"},
      {1500000, "83aa7e8180000000"},
      {1781870400LL * 1000000, "eddfadc000000000"},           // 2026-06-19 12:00:00 UTC
      {2085978496LL * 1000000, "0000000000000000"},           // 2036-02-07 06:28:16 UTC
      {2208988800LL * 1000000 + 250000, "0754fd0040000000"},  // 2040
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unixUs);
    QByteArray wire = RF_NtpEncodeTime(c.unixUs);
    EXPECT_EQ(wire.toHex().toStdString(), c.hex);
    EXPECT_EQ(RF_NtpDecodeTime(wire), c.unixUs);
  }
  // Microseconds survive the 32-bit fraction both ways.
  qint64 now = RF_NtpNowUs();
  EXPECT_LE(std::llabs(RF_NtpDecodeTime(RF_NtpEncodeTime(now)) - now), 1);
  EXPECT_EQ(RF_NtpDecodeTime(QByteArray("1234")), 0) << "short input";
}

// A server an hour ahead behind a one-second round trip: the offset is the
// hour within the slack, which only the four-time formula gives (the transmit
// time alone is 500 ms off). The round trip is long so that a loaded
// machine's uneven scheduling of the two halves stays well inside the
// bound. Our request is a 48-byte version 4 client
// packet whose transmit time is the stand-in's clock within a second.
TEST(NtpClient, OffsetOfAServerAheadWithAPathDelay) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SntpScript(QJsonObject{{"offset", 3600}, {"delay", 1.0}})));
  ASSERT_GT(server.SntpPort(), 0);
  NTPClient client(QStringLiteral("127.0.0.1"), quint16(server.SntpPort()));
  Outcomes outcomes;
  outcomes.Watch(&client);
  EXPECT_EQ(client.GetStartedCount(), 0);
  nettest::Pump(200);
  EXPECT_TRUE(SntpRequests(server).isEmpty()) << "nothing is sent before start";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    client.start();
    WaitFor(outcomes, round);
    ASSERT_EQ(outcomes.finished, round) << client.GetErrorText().toStdString();
    EXPECT_EQ(outcomes.errors, 0);
    EXPECT_NEAR(double(outcomes.offsets.last()), 3600000.0, kOffsetSlackMs);
    EXPECT_EQ(client.GetStartedCount(), round);
    EXPECT_EQ(client.GetFailureCount(), 0);
  }
  QList<QJsonObject> requests = SntpRequests(server);
  ASSERT_EQ(requests.size(), 2);
  for (const QJsonObject& request : requests) {
    EXPECT_EQ(request.value("size").toInt(), 48);
    EXPECT_EQ(request.value("mode").toInt(), 3);
    EXPECT_EQ(request.value("version").toInt(), 4);
    EXPECT_LT(
        std::fabs(request.value("transmit").toDouble() - request.value("received").toDouble()),
        1.0);
  }
}

// Replies that must not count: each ends the exchange in ntpError, never
// in ntpFinished, and the offset of the earlier good exchange is dropped.
// Bad answers from the server fail at once; a silent server, a foreign
// originate time (not an answer to us) and a datagram from another port
// (not the server queried) are given up after the give-up time.
TEST(NtpClient, BadRepliesFailAndResetTheOffset) {
  struct Case {
    const char* name;
    QJsonObject reply;
    QAbstractSocket::SocketError code;
  } cases[] = {
      {"silence", QJsonObject{{"silent", true}}, QAbstractSocket::SocketTimeoutError},
      {"short reply", QJsonObject{{"bad", "short"}}, QAbstractSocket::UnknownSocketError},
      {"mode 3", QJsonObject{{"bad", "mode"}}, QAbstractSocket::UnknownSocketError},
      {"stratum 0", QJsonObject{{"bad", "stratum0"}}, QAbstractSocket::UnknownSocketError},
      {"LI 3", QJsonObject{{"bad", "li3"}}, QAbstractSocket::UnknownSocketError},
      {"foreign originate", QJsonObject{{"bad", "originate"}}, QAbstractSocket::SocketTimeoutError},
      {"another port", QJsonObject{{"other_port", true}}, QAbstractSocket::SocketTimeoutError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::StandIn server;
    QJsonObject good{{"offset", 3600}};
    QJsonObject bad = c.reply;
    bad.insert("offset", 3600);
    ASSERT_TRUE(server.Start(SntpScript(QJsonArray{good, bad})));
    NTPClient client(QStringLiteral("127.0.0.1"), quint16(server.SntpPort()));
    client.SetGiveUpMs(1500);
    client.SetRetryDelayMs(-1);
    Outcomes outcomes;
    outcomes.Watch(&client);
    client.start();
    WaitFor(outcomes, 1);
    ASSERT_EQ(outcomes.finished, 1);
    EXPECT_NEAR(double(client.GetOffsetMs()), 3600000.0, kOffsetSlackMs);
    client.start();
    WaitFor(outcomes, 2);
    EXPECT_EQ(outcomes.finished, 1) << "a bad reply must never finish";
    ASSERT_EQ(outcomes.errors, 1);
    EXPECT_EQ(outcomes.codes.first(), c.code) << client.GetErrorText().toStdString();
    EXPECT_EQ(client.GetOffsetMs(), 0);
    EXPECT_EQ(client.GetFailureCount(), 1);
    EXPECT_FALSE(client.GetErrorText().isEmpty());
    // Nothing more comes (no retry was asked for).
    nettest::Pump(300);
    EXPECT_EQ(outcomes.Total(), 2);
    EXPECT_EQ(SntpRequests(server).size(), 2);
  }
}

// Nothing listening on the port, or a host that does not resolve: a
// failure, not a hang.
TEST(NtpClient, UnreachableServersFail) {
  struct Case {
    QString host;
    quint16 port;
  } cases[] = {
      {QStringLiteral("127.0.0.1"), quint16(nettest::ClosedPort())},
      {QStringLiteral("no-such-host.invalid"), 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host.toStdString());
    NTPClient client(c.host, c.port);
    client.SetGiveUpMs(3000);
    client.SetRetryDelayMs(-1);
    Outcomes outcomes;
    outcomes.Watch(&client);
    client.start();
    WaitFor(outcomes, 1);
    EXPECT_EQ(outcomes.finished, 0);
    EXPECT_EQ(outcomes.errors, 1);
    EXPECT_EQ(client.GetOffsetMs(), 0);
  }
}

// After a failure the client starts again by itself after the retry
// delay; the count of failures in a row goes back to 0 with a success,
// the count of exchanges never does.
TEST(NtpClient, RetriesByItselfAfterAFailure) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SntpScript(QJsonArray{
      QJsonObject{{"bad", "mode"}}, QJsonObject{{"bad", "li3"}}, QJsonObject{{"offset", -120}}})));
  NTPClient client(QStringLiteral("127.0.0.1"), quint16(server.SntpPort()));
  client.SetRetryDelayMs(100);
  Outcomes outcomes;
  QList<int> failuresSeen;
  outcomes.Watch(&client);
  QObject::connect(&client, &NTPClient::ntpError, &client,
                   [&]() { failuresSeen.append(client.GetFailureCount()); });
  client.start();
  WaitFor(outcomes, 3);
  EXPECT_EQ(outcomes.errors, 2);
  ASSERT_EQ(outcomes.finished, 1);
  EXPECT_EQ(failuresSeen, (QList<int>{1, 2}));
  EXPECT_EQ(client.GetFailureCount(), 0);
  EXPECT_EQ(client.GetStartedCount(), 3);
  EXPECT_NEAR(double(client.GetOffsetMs()), -120000.0, kOffsetSlackMs);
  // A success ends the retries.
  nettest::Pump(400);
  EXPECT_EQ(outcomes.Total(), 3);
  EXPECT_EQ(SntpRequests(server).size(), 3);
}

class NtpSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

// The blocking query gives the client's offset and keeps it; a silent
// server fails after the application's network time-out (not before it,
// and within twice what a reference sleep of it takes on this machine),
// leaving the stored offset alone.
TEST_F(NtpSyncTest, SyncNtpTimeStoresTheOffsetAndFailsOnSilence) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(SntpScript(
      QJsonArray{QJsonObject{{"offset", 3600}, {"delay", 1.0}}, QJsonObject{{"silent", true}}})));
  quint16 port = quint16(server.SntpPort());
  ASSERT_TRUE(CRF_Network::SyncNtpTime(QStringLiteral("127.0.0.1"), port));
  EXPECT_NEAR(double(CRF_Network::GetNtpTimeOffset()), 3600000.0, kOffsetSlackMs);
  const qint64 stored = CRF_Network::GetNtpTimeOffset();

  m_pApp->m_nNetworkTimeout = 1200;
  QElapsedTimer reference;
  reference.start();
  QThread::msleep(1200);
  qint64 referenceMs = reference.elapsed();
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(CRF_Network::SyncNtpTime(QStringLiteral("127.0.0.1"), port));
  qint64 elapsed = timer.elapsed();
  EXPECT_GE(elapsed, 1200);
  EXPECT_LT(elapsed, 2 * referenceMs + 500);
  EXPECT_EQ(CRF_Network::GetNtpTimeOffset(), stored);
  EXPECT_EQ(SntpRequests(server).size(), 2) << "one request per query, no retry";
  EXPECT_FALSE(CRF_Network::SyncNtpTime(QString(), port)) << "no host";
}
