// ws_raw_client.py, the tests' bare WebSocket client, as a child process
// (as another user through runuser when one is given).
#ifndef WS_RAW_CLIENT_H
#define WS_RAW_CLIENT_H

#include <QProcess>
#include <QString>
#include <QTest>

#include "test_paths.h"

struct RawClient {
  QProcess process;
  QString output;

  ~RawClient() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(10000);
    }
  }
  void Start(int port, const QString& origin, int inits, const QString& user = QString()) {
    Run({QString::number(port), origin, QString::number(inits)}, user);
  }
  // The script with other arguments (its other modes).
  void Run(const QStringList& arguments, const QString& user = QString()) {
    QStringList args =
        QStringList{QString::fromUtf8(VX_SHELL_TEST_DIR) + QStringLiteral("/ws_raw_client.py")} +
        arguments;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [this]() { output += QString::fromUtf8(process.readAllStandardOutput()); });
    if (user.isEmpty()) {
      process.start(QStringLiteral("/usr/bin/python3"), args);
    } else {
      process.start(QStringLiteral("runuser"),
                    QStringList{"-u", user, "--", "/usr/bin/python3"} + args);
    }
  }
  // Waits (running the event loop) for a line starting with `text`.
  bool WaitFor(const QString& text, int ms = 60000) {
    return QTest::qWaitFor(
        [&]() { return output.startsWith(text) || output.contains(QLatin1Char('\n') + text); }, ms);
  }
  bool WaitForEnd(int ms = 60000) {
    return QTest::qWaitFor([&]() { return process.state() == QProcess::NotRunning; }, ms);
  }
};

#endif  // WS_RAW_CLIENT_H
