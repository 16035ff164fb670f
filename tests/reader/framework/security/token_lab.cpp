/*
 * Gives a test its own softhsm2 token store and fills it by running two command-line tools. The
 * constructor has to come first, as it writes the configuration and sets the process environment
 * that points to it. After that the token's label ties the steps together: a token is created
 * under it, objects are written to it and its serial number is found by it. Init and Write return
 * an empty string on success, while an empty string from Serial means that no token matched.
 */
#include "token_lab.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "cert_lab.h"
#include "test_support.h"

namespace tokenlab {

QString SoftHsm() { return QStringLiteral("/usr/lib/softhsm/libsofthsm2.so"); }

QString Shim() { return QString::fromUtf8(VX_P11_SHIM); }

Tokens::Tokens() : m_Dir(QString::fromStdString(vxtest::ScratchDir())) {
  QDir().mkpath(m_Dir + "/tokens");
  QFile conf(m_Dir + "/softhsm2.conf");
  if (conf.open(QIODevice::WriteOnly)) {
    conf.write(("directories.tokendir = " + m_Dir + "/tokens\n").toUtf8());
    conf.write("objectstore.backend = file\nlog.level = ERROR\n");
  }
  qputenv("SOFTHSM2_CONF", (m_Dir + "/softhsm2.conf").toUtf8());
  qputenv("VX_P11_SHIM_TARGET", SoftHsm().toUtf8());
  qputenv("VX_P11_SHIM_LOG", (m_Dir + "/shim.log").toUtf8());
  // Values an earlier test set in this process would otherwise carry over into this one.
  qunsetenv("VX_P11_SHIM_ID");
  qunsetenv("VX_P11_SHIM_LOGIN_RV");
}

QString Tokens::Init(const QString& label) {
  QByteArray out;
  int rc = certlab::Exec(
      "softhsm2-util",
      {"--init-token", "--free", "--label", label, "--pin", "1234", "--so-pin", "5678"}, &out);
  return rc == 0 ? QString() : "softhsm2-util failed: " + QString::fromLocal8Bit(out);
}

int Tokens::Tool(const QStringList& args, QByteArray* output) {
  // The module is softhsm2 itself and not the shim, so filling a token leaves no lines in the
  // shim's log.
  return certlab::Exec("pkcs11-tool", QStringList{"--module", SoftHsm()} + args, output);
}

QString Tokens::Write(const QString& token, const QString& label, const QString& type,
                      const QString& file, const QString& id, bool isPrivate) {
  QStringList args = {"--token-label", token, "--login", "--pin", "1234", "--write-object", file,
                      "--type",        type,  "--label", label};
  if (!id.isEmpty()) args << "--id" << id;
  if (isPrivate) args << "--private";
  QByteArray out;
  if (Tool(args, &out) != 0) return "pkcs11-tool failed: " + QString::fromLocal8Bit(out);
  return QString();
}

QString Tokens::Serial(const QString& label) {
  QByteArray out;
  Tool({"--list-slots"}, &out);
  // "token label : <label>" comes before its "serial num : <serial>".
  QString text = QString::fromUtf8(out);
  // The escaped label matches literally, and the newline after it keeps "tok" from matching a
  // token called "tok2".
  int at = text.indexOf(
      QRegularExpression("token label\\s*: " + QRegularExpression::escape(label) + "\\n"));
  if (at < 0) return QString();
  QRegularExpressionMatch match = QRegularExpression("serial num\\s*: (\\S+)").match(text, at);
  return match.hasMatch() ? match.captured(1) : QString();
}

QStringList Tokens::ShimLog() const {
  QFile file(m_Dir + "/shim.log");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void Tokens::ClearShimLog() const { QFile::remove(m_Dir + "/shim.log"); }

}  // namespace tokenlab
