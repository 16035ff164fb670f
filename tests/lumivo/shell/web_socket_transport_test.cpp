// The web channel over WebSocket connections, as the shell serves it on its
// channel port, here on a port of the test's own.
#include "WebSocketTransport.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebChannel>
#include <QWebSocket>

#include <memory>

#include "VexoReaderActiveX.h"
#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_local_server.h"
#include "ws_raw_client.h"

// A program that floods the channel with init requests (each answered with
// the whole object list) and reads slower than it asks gets its answers as
// it reads them, the server holds no more than its bound, and another client
// is still answered at once; without the bound the window froze for a
// minute.
TEST(ShellWebSocketTransport, AnInitFloodIsPacedAndOthersAreStillAnswered) {
  const QString site = QStringLiteral("https://trial.example");
  CRF_LocalAccess::SetAllowedOrigin(QUrl(site));
  CRF_LocalServer server(QStringLiteral("channel"), nullptr);
  ASSERT_TRUE(server.Listen(0));
  WebSocketClientWrapper wrapper(&server, nullptr);
  QWebChannel channel;
  QObject::connect(&wrapper, &WebSocketClientWrapper::clientConnected, &channel,
                   &QWebChannel::connectTo);
  // The page objects the window offers make the init answer large.
  std::unique_ptr<VexoReaderActiveX> reader(new VexoReaderActiveX(false, nullptr));
  std::unique_ptr<VexoReaderActiveX> dialog(new VexoReaderActiveX(false, nullptr));
  channel.registerObject(QStringLiteral("reader"), reader.get());
  channel.registerObject(QStringLiteral("readerDialog"), dialog.get());

  // How long one init answer takes a calm client here (a sanitizer or a
  // loaded machine slows it as it slows everything below).
  auto answerTime = [&]() {
    QWebSocket other(site);
    qint64 answeredAfter = -1;
    QElapsedTimer clock;
    QObject::connect(&other, &QWebSocket::connected, [&]() {
      clock.start();
      other.sendTextMessage(QStringLiteral("{\"type\":3,\"id\":1}"));
    });
    QObject::connect(&other, &QWebSocket::textMessageReceived, [&](const QString& text) {
      QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
      if (answer.value("type").toInt() == 10 && answer.value("id").toInt() == 1 &&
          answer.value("data").toObject().contains("reader"))
        answeredAfter = clock.elapsed();
    });
    other.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.Port())));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return answeredAfter >= 0; }, 120000));
    other.close();
    return answeredAfter;
  };
  const qint64 calm = std::max<qint64>(1, answerTime());

  RawClient flood;
  flood.Start(server.Port(), site, 10000);
  ASSERT_TRUE(flood.WaitFor("sent")) << flood.output.toStdString();
  const qint64 answeredAfter = answerTime();
  ASSERT_GE(answeredAfter, 0);
  // A liveness bound, not a speed goal: the flood's backlog does not stand
  // in front of another client. Within a second, or where one answer costs
  // more than a millisecond, within a thousand answers' time: the whole
  // flood answered first would take ten thousand.
  EXPECT_LT(answeredAfter, std::max<qint64>(1000, 1000 * calm)) << "one answer " << calm << " ms";

  // Its answers are paced by its reading: what the server holds for it (and
  // for everyone) stays within the bound while it goes on.
  qint64 most = 0;
  QElapsedTimer watch;
  watch.start();
  while (watch.elapsed() < 2000 && flood.process.state() != QProcess::NotRunning) {
    most = std::max(most, server.Held());
    QTest::qWait(10);
  }
  EXPECT_LE(most, server.GetLimits().heldBytes);
}
