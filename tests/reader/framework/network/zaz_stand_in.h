// Test helpers of the network client: the scripted stand-in server
// (zaz_stand_in.py) and a test certificate authority made with openssl.
#ifndef ZAZ_STAND_IN_H
#define ZAZ_STAND_IN_H

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace nettest {

// Runs a command to its end; false (with its output in `output`) when it
// could not run or failed.
bool Run(const QString& program, const QStringList& args, QByteArray* output = nullptr,
         const QString& workDir = QString());

// Runs the event loop for `ms` (a server's answer arrives meanwhile).
void Pump(int ms);

// A port on 127.0.0.1 on which nothing listens.
int ClosedPort();

class StandIn {
 public:
  StandIn() = default;
  ~StandIn();
  // Starts the server with the script; TLS with the certificate and key
  // files when given. False when it did not come up.
  bool Start(const QJsonObject& script, const QString& cert = QString(),
             const QString& key = QString());
  void Stop();
  int Port() const { return m_nPort; }
  // The UDP port of the SNTP responder; 0 without "sntp" in the script.
  int SntpPort() const { return m_nSntpPort; }
  // "http://127.0.0.1:<port><path>" (https with TLS).
  QString Url(const QString& path) const;
  // The requests received so far, oldest first.
  QList<QJsonObject> Requests() const;

 private:
  QProcess m_Process;
  QString m_Dir;
  QString m_Log;
  int m_nPort = 0;
  int m_nSntpPort = 0;
  bool m_bTls = false;
};

// A test CA and server certificates signed by it, made in `dir` with
// openssl req and x509: "ca.pem"; "<name>.pem" and "<name>.key" for
// MakeServer.
class TestCA {
 public:
  bool Create(const QString& dir);
  // A certificate for the names (subjectAltName list such as
  // "DNS:localhost,IP:127.0.0.1"), valid for `days` (negative: expired);
  // self-signed ones are signed by no authority.
  bool MakeServer(const QString& name, const QString& altNames, int days, bool selfSigned = false);
  QString CaPath() const { return m_Dir + QStringLiteral("/ca.pem"); }
  QString CertPath(const QString& name) const { return m_Dir + "/" + name + ".pem"; }
  QString KeyPath(const QString& name) const { return m_Dir + "/" + name + ".key"; }

 private:
  QString m_Dir;
};

// openssl s_server -HTTP serving the files of a folder over TLS; each file
// holds a whole HTTP answer. With `mode` {"-www", ...} instead, it answers
// every request with a status page (the client's certificate among it).
class TlsServer {
 public:
  ~TlsServer();
  bool Start(const QString& cert, const QString& key, const QString& folder,
             const QStringList& mode = {QStringLiteral("-HTTP")});
  int Port() const { return m_nPort; }

 private:
  QProcess m_Process;
  int m_nPort = 0;
};

}  // namespace nettest

#endif  // ZAZ_STAND_IN_H
