// Test helpers of the certificate code: a three-level authority made at
// test time with openssl req, ca and x509, its CRLs, and the servers that
// answer for it on 127.0.0.1.
#ifndef CERT_LAB_H
#define CERT_LAB_H

#include <openssl/x509.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace certlab {

// Starts a program that prints "PORT <n>" once it listens; the port, or 0.
int StartWithPort(QProcess& process, const QString& program, const QStringList& args);

// Ports the certificates name: the CRL folder server, the OCSP responder,
// a server that never answers, one that answers OCSP "tryLater" and an
// OCSP responder with out-of-date answers.
struct Ports {
  int crl = 0, ocsp = 0, silent = 0, tryLater = 0, stale = 0;
};

// The authority, made once per port set in a scratch folder: "root.pem",
// "inter.pem" (both valid 2019-2044), "inter2.pem" (revoked by the root),
// inter's twins "interrev.pem" (revoked by the root), "interold.pem" (its
// point serves the out-of-date "rootold.crl") and "internocrl.pem" (no CRL
// anywhere), leaves "<name>.pem" issued by inter (see cert_lab.cpp for the
// list), the CRLs in "www/" ("inter.crl", "root.crl" and "rootold.crl" PEM,
// "inter.der" DER), the stores "bundle.pem" (root and current CRLs) and
// "oldbundle.pem" (root, rootold.crl, inter.crl), and the index
// "inter/index.txt" for openssl ocsp.
class Lab {
 public:
  // Made in `dir` when given (it must exist), else in a scratch folder.
  static Lab* Get(const Ports& ports, const QString& dir = QString());
  const QString& Dir() const { return m_Dir; }
  QString Path(const QString& name) const { return m_Dir + "/" + name; }
  QByteArray Read(const QString& name) const;
  // The certificate of a PEM file; the caller frees it.
  X509* Cert(const QString& name) const;
  const QString& Error() const { return m_Error; }
  bool Ok() const { return m_Error.isEmpty(); }
  // Runs a bash script with $LAB naming the lab's folder, to add files of
  // a test's own; empty when it succeeds, else "<what> failed: " and its
  // output.
  QString Run(const char* script, const QString& what) const;

 private:
  QString m_Dir;
  QString m_Error;
};

// Runs a program; its exit code (-1 when it did not run or crashed) with
// stdout and stderr together in `output`.
int Exec(const QString& program, const QStringList& args, QByteArray* output = nullptr,
         const QString& workDir = QString());

// A 16x8 PNG: white background, a red pixel at (1,1) and the near-white
// 0xFFFEFFFF at (2,1); 2835 dots per metre (72 dpi) along both axes.
QByteArray SealPng();

}  // namespace certlab

#endif  // CERT_LAB_H
