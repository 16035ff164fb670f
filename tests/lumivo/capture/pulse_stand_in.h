// A private PulseAudio daemon for the recording tests: one null sink whose
// monitor is the default input, and sox playing a tone into that sink. The
// daemon runs with its own runtime folder, so the machine's sound server
// (if any) is never touched. Set up before the first recorder is made: the
// process's environment points the sound clients at this daemon.
#ifndef PULSE_STAND_IN_H
#define PULSE_STAND_IN_H

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>

class pulse_stand_in {
 public:
  // Empty on success, else what failed (a missing tool fails the test).
  std::string Start() {
    for (const char* tool : {"pulseaudio", "pactl", "sox"})
      if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
        return std::string("missing tool: ") + tool;
    if (!m_dir.isValid()) return "no temporary folder";
    const QString runtime = m_dir.path();
    QFile script(runtime + QStringLiteral("/null.pa"));
    if (!script.open(QIODevice::WriteOnly)) return "cannot write the daemon's script";
    script.write(
        "load-module module-native-protocol-unix\n"
        "load-module module-null-sink sink_name=vsink rate=44100\n"
        "set-default-sink vsink\n"
        "set-default-source vsink.monitor\n");
    script.close();
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("PULSE_RUNTIME_PATH", (runtime + QStringLiteral("/pulse")).toUtf8());
    qputenv("PULSE_STATE_PATH", (runtime + QStringLiteral("/state")).toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + runtime + QStringLiteral("/pulse/native")).toUtf8());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Bounded by timeout: a test program that crashes leaves no daemon for
    // long.
    m_daemon.start(QStringLiteral("timeout"),
                   {QStringLiteral("900"), QStringLiteral("pulseaudio"), QStringLiteral("-n"),
                    QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--disallow-exit"), QStringLiteral("--log-level=error"),
                    QStringLiteral("-F"), script.fileName()});
    if (!m_daemon.waitForStarted(10000)) return "pulseaudio did not start";
    for (int i = 0; i < 100; ++i) {
      QProcess info;
      info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
      info.waitForFinished(5000);
      if (info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0 &&
          info.readAllStandardOutput().contains("vsink.monitor"))
        return std::string();
      if (m_daemon.state() != QProcess::Running) return "pulseaudio ended";
      QThread::msleep(100);
    }
    return "pulseaudio never answered";
  }

  // A sine of `hz` into the sink for `seconds`.
  bool PlayTone(int hz, int seconds) {
    m_tone.start(QStringLiteral("timeout"),
                 {QString::number(seconds + 5), QStringLiteral("sox"), QStringLiteral("-q"),
                  QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("pulseaudio"),
                  QStringLiteral("vsink"), QStringLiteral("synth"), QString::number(seconds),
                  QStringLiteral("sine"), QString::number(hz)});
    return m_tone.waitForStarted(10000);
  }

  ~pulse_stand_in() {
    for (QProcess* p : {&m_tone, &m_daemon}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

 private:
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QProcess m_tone;
};

// The daemon for a whole test program, with the tone playing: sound
// clients keep their first server, so it is up before any test runs. A
// test binary registers it once:
//   static auto* const env = ::testing::AddGlobalTestEnvironment(new pulse_environment);
class pulse_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    daemon.reset(new pulse_stand_in);
    error = daemon->Start();
    if (error.empty() && !daemon->PlayTone(1000, 900)) error = "sox could not play";
  }
  void TearDown() override { daemon.reset(); }
  // Empty when the daemon runs and the tone plays.
  static inline std::string error = "the sound daemon was not set up";

 private:
  std::unique_ptr<pulse_stand_in> daemon;
};

#endif  // PULSE_STAND_IN_H
