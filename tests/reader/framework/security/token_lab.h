// Test helpers for hardware-token code: a softhsm2 token store in a fresh
// scratch folder per test (SOFTHSM2_CONF points this process and the
// tools it runs there), filled with softhsm2-util and pkcs11-tool.
#ifndef TOKEN_LAB_H
#define TOKEN_LAB_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tokenlab {

// The softhsm2 provider library, and the recording library in front of it
// (see tests/support/p11_shim.cpp), which its environment steers.
QString SoftHsm();
QString Shim();

class Tokens {
 public:
  // A new empty token store; the shim's settings are cleared and its log
  // goes to "shim.log" in the folder.
  Tokens();
  const QString& Dir() const { return m_Dir; }
  // Initialises a token with the label, user PIN "1234" and SO PIN "5678";
  // empty on success, else the tool's output.
  QString Init(const QString& label);
  // pkcs11-tool on the softhsm2 library with the arguments; its exit code.
  int Tool(const QStringList& args, QByteArray* output = nullptr);
  // Writes a file as an object of the token labelled `token` (logged in
  // with "1234"): type "cert" (DER), "privkey" (PEM) or "data" (public or
  // private), with the object label and, when not empty, the ID (hex).
  // Empty on success, else the tool's output.
  QString Write(const QString& token, const QString& label, const QString& type,
                const QString& file, const QString& id = QString(), bool isPrivate = false);
  // The serial number pkcs11-tool -L shows for the token with the label.
  QString Serial(const QString& label);
  // The lines the shim logged.
  QStringList ShimLog() const;
  void ClearShimLog() const;

 private:
  QString m_Dir;
};

}  // namespace tokenlab

#endif  // TOKEN_LAB_H
