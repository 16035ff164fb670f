#include "zaz_stand_in.h"

#include <stdio.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include "test_support.h"

namespace nettest {

namespace {

QString ScriptPath() {
  // Beside this file; the fixtures folder is the known absolute path.
  return QDir::cleanPath(QString::fromUtf8(VX_TEST_DATA_DIR) +
                         QStringLiteral("/../reader/framework/network/zaz_stand_in.py"));
}

// Reads the process's output until a line matches; the first group is the
// port. What was read stays in `seenOut` when given.
int WaitForPort(QProcess& process, const QRegularExpression& pattern,
                QByteArray* seenOut = nullptr) {
  // Output is gathered over all reads, since the port may follow other text, and a caller may
  // search the earlier text afterwards.
  QByteArray local;
  QByteArray& seen = seenOut ? *seenOut : local;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 10000) {
    // A child that has ended will open no port, so the wait stops early and 0 tells the caller
    // that the start failed.
    if (process.state() == QProcess::NotRunning) break;
    // No event loop runs here, so this call is what takes in the child's output; its 100 ms bound
    // lets the loop check the state and the deadline again.
    process.waitForReadyRead(100);
    seen += process.readAllStandardOutput();
    QRegularExpressionMatch match = pattern.match(QString::fromUtf8(seen));
    if (match.hasMatch()) return match.captured(1).toInt();
  }
  return 0;
}

void StopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  // Waiting lets the QProcess see the end of the child; Qt warns when one is destroyed while its
  // process still runs.
  process.waitForFinished(5000);
}

}  // namespace

bool Run(const QString& program, const QStringList& args, QByteArray* output,
         const QString& workDir) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, args);
  if (!process.waitForStarted(10000)) return false;
  // A command that reads standard input gets end of file here instead of waiting for text until
  // the time-out.
  process.closeWriteChannel();
  bool finished = process.waitForFinished(60000);
  QByteArray out = process.readAll();
  if (output) *output = out;
  // The exit code means something only after a normal exit, so a crash is ruled out first; a run
  // of over 60 seconds fails too.
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void Pump(int ms) {
  // A nested loop instead of a sleep, so that sockets and timers of this thread keep working
  // during the wait.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

int ClosedPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  // The system chose the port because 0 was asked for; it must be read before close(), after which
  // serverPort() gives 0.
  int port = server.serverPort();
  server.close();
  return port;
}

StandIn::~StandIn() { Stop(); }

bool StandIn::Start(const QJsonObject& script, const QString& cert, const QString& key) {
  m_Dir = QString::fromStdString(vxtest::ScratchDir());
  QString scriptFile = m_Dir + QStringLiteral("/script.json");
  m_Log = m_Dir + QStringLiteral("/requests.jsonl");
  QFile file(scriptFile);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(script).toJson());
  file.close();
  QStringList args{ScriptPath(), scriptFile, m_Log};
  // Decides both the arguments below and the scheme that Url() writes.
  m_bTls = !cert.isEmpty();
  if (m_bTls) args << QStringLiteral("--tls") << cert << key;
  m_Process.start(QStringLiteral("python3"), args);
  if (!m_Process.waitForStarted(10000)) return false;
  QByteArray seen;
  // The output read on the way to the port is kept, because it is gone from the process and the
  // SNTP port is looked up in it.
  m_nPort = WaitForPort(m_Process, QRegularExpression(QStringLiteral("PORT (\\d+)")), &seen);
  // The SNTP line comes first when the script asks for the responder.
  QRegularExpressionMatch sntp =
      QRegularExpression(QStringLiteral("SNTP (\\d+)")).match(QString::fromUtf8(seen));
  m_nSntpPort = sntp.hasMatch() ? sntp.captured(1).toInt() : 0;
  if (m_nPort <= 0) fprintf(stderr, "stand-in: %s\n", m_Process.readAllStandardError().constData());
  return m_nPort > 0;
}

void StandIn::Stop() { StopProcess(m_Process); }

QString StandIn::Url(const QString& path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(m_bTls ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(m_nPort)
      .arg(path);
}

QList<QJsonObject> StandIn::Requests() const {
  QList<QJsonObject> list;
  QFile file(m_Log);
  if (!file.open(QIODevice::ReadOnly)) return list;
  // The file is read anew on each call, so later calls include newer requests; the empty piece
  // after the last newline is skipped.
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) list.append(QJsonDocument::fromJson(line).object());
  }
  return list;
}

bool TestCA::Create(const QString& dir) {
  m_Dir = dir;
  QDir().mkpath(dir);
  return Run(QStringLiteral("openssl"),
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-subj", "/CN=Lumivo Test CA",
              "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign"});
}

bool TestCA::MakeServer(const QString& name, const QString& altNames, int days, bool selfSigned) {
  QString key = KeyPath(name);
  QString cert = CertPath(name);
  QString csr = m_Dir + "/" + name + ".csr";
  QString ext = m_Dir + "/" + name + ".ext";
  QFile extFile(ext);
  if (!extFile.open(QIODevice::WriteOnly)) return false;
  // The names go in through an extension file at signing, as openssl x509 -req does not by default
  // take them over from the request.
  extFile.write(("subjectAltName=" + altNames + "\n").toUtf8());
  extFile.close();
  if (!Run(QStringLiteral("openssl"),
           {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            key, "-out", csr, "-subj", "/CN=" + name}))
    return false;
  QStringList sign{"x509",     "-req", "-in",  csr, "-days", QString::number(days),
                   "-extfile", ext,    "-out", cert};
  if (selfSigned)
    sign << "-key" << key;
  else
    sign << "-CA" << CaPath() << "-CAkey" << m_Dir + "/ca.key"
         << "-CAcreateserial";
  return Run(QStringLiteral("openssl"), sign);
}

TlsServer::~TlsServer() { StopProcess(m_Process); }

bool TlsServer::Start(const QString& cert, const QString& key, const QString& folder,
                      const QStringList& mode) {
  m_Process.setWorkingDirectory(folder);
  // WaitForPort reads standard output only; with the channels merged it finds the ACCEPT line
  // whichever stream carries it.
  m_Process.setProcessChannelMode(QProcess::MergedChannels);
  m_Process.start(
      QStringLiteral("openssl"),
      QStringList{"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key} + mode);
  if (!m_Process.waitForStarted(10000)) return false;
  m_nPort = WaitForPort(m_Process, QRegularExpression(QStringLiteral("ACCEPT [^\\n]*:(\\d+)")));
  return m_nPort > 0;
}

}  // namespace nettest
