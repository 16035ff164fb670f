// Revocation checks and the time-stamp client against stand-ins on
// 127.0.0.1: python3 -m http.server for CRLs, openssl ocsp as responder,
// a python3 authority over openssl ts -reply, and scripted servers that
// stay silent or answer badly.
#include "framework/security/rf_openssl.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../network/zaz_stand_in.h"
#include "cert_lab.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_scramble.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_cert_pcks11.h"
#include "test_support.h"

namespace {

using certlab::Lab;

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Up to 30 s: a loaded machine starts python3 and openssl slowly.
bool WaitListening(int port) {
  for (int i = 0; i < 600; ++i) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (socket.waitForConnected(100)) return true;
    QThread::msleep(50);
  }
  return false;
}

using certlab::StartWithPort;

QString ScriptPath(const char* name) {
  return QDir::cleanPath(QString::fromUtf8(VX_TEST_DATA_DIR) +
                         QStringLiteral("/../reader/framework/security/") + name);
}

class Revocation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Silent = new nettest::StandIn();
    s_TryLater = new nettest::StandIn();
    s_CrlServer = new QProcess();
    s_Responder = new QProcess();
    s_Stale = new QProcess();
    QJsonObject hang{{"hang", 20}};
    // An OCSP response of status tryLater (3) and no body.
    QJsonObject tryLater{{"status", 200},
                         {"headers", QJsonObject{{"Content-Type", "application/ocsp-response"}}},
                         {"body_b64", "MAMKAQM="}};
    if (!s_Silent->Start(QJsonObject{{"default", hang}}) ||
        !s_TryLater->Start(QJsonObject{{"default", tryLater}})) {
      s_Error = "stand-in servers did not start";
      return;
    }
    certlab::Ports ports;
    ports.crl = nettest::ClosedPort();
    do ports.ocsp = nettest::ClosedPort();
    while (ports.ocsp == ports.crl);
    ports.silent = s_Silent->Port();
    ports.tryLater = s_TryLater->Port();
    QString dir = QString::fromStdString(vxtest::ScratchDir());
    ports.stale = StartWithPort(*s_Stale, "python3",
                                {ScriptPath("ocsp_stale_stand_in.py"), dir + "/ocspstale.pem",
                                 dir + "/inter.pem", dir + "/inter.key"});
    if (!ports.stale) {
      s_Error = "the out-of-date OCSP responder did not start";
      return;
    }
    s_Lab = Lab::Get(ports, dir);
    if (!s_Lab->Ok()) {
      s_Error = s_Lab->Error();
      return;
    }
    s_CrlServer->start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory",
                                   s_Lab->Path("www"), QString::number(ports.crl)});
    s_Responder->setWorkingDirectory(s_Lab->Dir());
    s_Responder->setProcessChannelMode(QProcess::MergedChannels);
    s_Responder->setStandardOutputFile(s_Lab->Path("ocsp.log"));
    s_Responder->start("openssl", {"ocsp", "-index", "inter/index.txt", "-port",
                                   QString::number(ports.ocsp), "-rsigner", "inter.pem", "-rkey",
                                   "inter.key", "-CA", "inter.pem", "-nmin", "60", "-ignore_err"});
    // The responder serves one connection at a time: a probe connection
    // would hold it, so its start-up line tells when it listens.
    bool listening = false;
    for (int i = 0; i < 600 && !listening; ++i) {
      QThread::msleep(50);
      listening = s_Lab->Read("ocsp.log").contains("ACCEPT");
    }
    if (!listening || !WaitListening(ports.crl))
      s_Error = "the CRL server or the OCSP responder did not start";
    s_Ports = ports;
  }
  static void TearDownTestSuite() {
    for (QProcess* p : {s_CrlServer, s_Responder, s_Stale}) {
      p->kill();
      p->waitForFinished(5000);
      delete p;
    }
    delete s_Silent;
    delete s_TryLater;
  }
  void SetUp() override {
    ASSERT_TRUE(s_Error.isEmpty()) << s_Error.toStdString();
    RF_ExchangeLimits limits;
    limits.timeoutSeconds = 1;  // the silent servers keep a test waiting this long
    RF_SetExchangeLimits(limits);
    m_Store.Create();
    ASSERT_EQ(m_Store.AddLookup(s_Lab->Read("root.pem")), 1);
  }
  void TearDown() override { RF_SetExchangeLimits(RF_ExchangeLimits()); }

  int Verify(const char* leaf, const char* issuer, long attime, int online) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, s_Lab->Cert(issuer));
    X509Ptr x(s_Lab->Cert(leaf));
    pdf_datetime at;
    at.ToGMTDatetime(attime);
    int code = CRF_CertStore::VerifyCert(m_Store.GetStore(), x.get(), chain, attime ? &at : nullptr,
                                         online);
    sk_X509_pop_free(chain, X509_free);
    return code;
  }

  static Lab* s_Lab;
  static certlab::Ports s_Ports;
  static QString s_Error;
  static nettest::StandIn* s_Silent;
  static nettest::StandIn* s_TryLater;
  static QProcess* s_CrlServer;
  static QProcess* s_Responder;
  static QProcess* s_Stale;
  CRF_CertStore m_Store;
};

Lab* Revocation::s_Lab = nullptr;
certlab::Ports Revocation::s_Ports;
QString Revocation::s_Error;
nettest::StandIn* Revocation::s_Silent = nullptr;
nettest::StandIn* Revocation::s_TryLater = nullptr;
QProcess* Revocation::s_CrlServer = nullptr;
QProcess* Revocation::s_Responder = nullptr;
QProcess* Revocation::s_Stale = nullptr;

int CodeOf(int opensslError) {
  switch (opensslError) {
    case -1:
      return 0;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:  // an out-of-date CRL proves nothing
      return -4;
    case X509_V_ERR_CERT_REVOKED:
      return -3;
    default:
      return -1;
  }
}

// openssl verify's error number, -1 for OK.
int OpensslVerify(const QStringList& args) {
  QByteArray out;
  int rc = certlab::Exec("openssl", QStringList{"verify"} + args, &out);
  if (rc == 0 && out.contains(": OK")) return -1;
  int at = out.indexOf("error ");
  return at < 0 ? -100 : out.mid(at + 6).split(' ')[0].toInt();
}

TEST_F(Revocation, VerdictsFromServers) {
  long now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    const char* leaf;
    const char* issuer;
    long attime;
    int online;
    int code;
    bool crlOnly;  // the verdict comes from CRLs: openssl verify -crl_check_all agrees
  };
  const Row rows[] = {
      {"good.pem", "inter.pem", 0, 1, 0, true},
      {"revoked.pem", "inter.pem", 0, 1, -3, true},
      {"revoked.pem", "inter.pem", now - 86400, 1, 0, false},
      {"revoked.pem", "inter.pem", now + 86400, 1, -3, false},
      // The first distribution point printed last answers 404; the next serves.
      {"twopoints.pem", "inter.pem", 0, 1, 0, true},
      {"dergood.pem", "inter.pem", 0, 1, 0, true},
      {"derrevoked.pem", "inter.pem", 0, 1, -3, true},
      // An intermediate revoked on its issuer's CRL, read from its own point.
      {"under2.pem", "inter2.pem", 0, 1, -3, true},
      // No CRL: the responder decides.
      {"ocspgood.pem", "inter.pem", 0, 1, 0, false},
      {"ocsprevoked.pem", "inter.pem", 0, 1, -3, false},
      {"ocsprevoked.pem", "inter.pem", now - 86400, 1, 0, false},
      {"ocspgood.pem", "inter.pem", 0, 0, -4, false},
      {"trylater.pem", "inter.pem", 0, 1, -4, false},
      // A signed "good" whose nextUpdate lies nine days back is no answer.
      {"ocspstale.pem", "inter.pem", 0, 1, -4, false},
      {"noocsp.pem", "inter.pem", 0, 1, -4, false},
      {"ocspsilent.pem", "inter.pem", 0, 1, -4, false},
      {"crlsilent.pem", "inter.pem", 0, 1, -4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.leaf) + " at " + std::to_string(row.attime) + " online " +
                 std::to_string(row.online));
    QElapsedTimer timer;
    timer.start();
    vxtest::reference_sleep timeout(1000);
    EXPECT_EQ(Verify(row.leaf, row.issuer, row.attime, row.online), row.code);
    // A silent server costs at most the exchange time-out (1 s) for each
    // of the few exchanges: within four times a reference sleep of it.
    EXPECT_TRUE(timeout.Allows(timer.elapsed(), 4)) << timer.elapsed() << " ms";
    if (row.crlOnly) {
      QByteArray out;
      certlab::Exec("openssl",
                    {"verify", "-crl_check_all", "-CAfile", s_Lab->Path("bundle.pem"), "-untrusted",
                     s_Lab->Path(row.issuer), s_Lab->Path(row.leaf)},
                    &out);
      int error =
          out.contains(": OK") ? -1 : out.mid(out.indexOf("error ") + 6).split(' ')[0].toInt();
      EXPECT_EQ(CodeOf(error), row.code) << out.constData();
    }
  }
}

// Every certificate of the chain is asked about: the leaf by its CRL or
// its responder, the intermediate by the root's CRL from its own point.
// Without a signing time the verdict is what openssl gives for each alone
// (verify -crl_check for CRLs, ocsp for the responder), combined: one
// revoked makes the chain revoked, one unknown makes it unknown.
TEST_F(Revocation, EveryCertificateOfTheChainIsAskedAbout) {
  long now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    const char* leaf;
    const char* issuer;
    const char* issuerCrl;  // what the issuer's distribution point serves
    long attime;
    int online;
    int code;
  };
  const Row rows[] = {
      {"ocspgood.pem", "inter.pem", "root.crl", 0, 1, 0},
      // The root revoked the intermediate; the responder says the leaf is good.
      {"ocspgood.pem", "interrev.pem", "root.crl", 0, 1, -3},
      // No CRL for the intermediate anywhere.
      {"ocspgood.pem", "internocrl.pem", "", 0, 1, -4},
      {"good.pem", "internocrl.pem", "", 0, 1, -4},
      // The intermediate's only CRL is ten days out of date (issued 40
      // days back): it tells only a signing time inside its window.
      {"good.pem", "interold.pem", "rootold.crl", 0, 0, -4},
      {"good.pem", "interold.pem", "rootold.crl", 0, 1, -4},
      {"good.pem", "interold.pem", "rootold.crl", now - 86400, 1, -4},
      {"good.pem", "interold.pem", "rootold.crl", now - 20 * 86400, 1, 0},
      {"revoked.pem", "interold.pem", "rootold.crl", 0, 1, -3},
      {"ocsprevoked.pem", "internocrl.pem", "", 0, 1, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.leaf) + " / " + row.issuer + " at " + std::to_string(row.attime) +
                 " online " + std::to_string(row.online));
    EXPECT_EQ(Verify(row.leaf, row.issuer, row.attime, row.online), row.code);
    if (row.attime || !row.online) continue;
    // The intermediate against the root with what its point serves.
    QString anchors = s_Lab->Path("anchors.pem");
    QFile file(anchors);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(s_Lab->Read("root.pem"));
    if (*row.issuerCrl) file.write(s_Lab->Read(QString("www/") + row.issuerCrl));
    file.close();
    int issuerCode =
        CodeOf(OpensslVerify({"-crl_check", "-CAfile", anchors, s_Lab->Path(row.issuer)}));
    // The leaf: its responder, or inter's CRL.
    int leafCode = -4;
    if (QString(row.leaf).startsWith("ocsp")) {
      QByteArray out;
      certlab::Exec(
          "openssl",
          {"ocsp", "-issuer", s_Lab->Path(row.issuer), "-cert", s_Lab->Path(row.leaf), "-url",
           QString("http://127.0.0.1:%1/").arg(s_Ports.ocsp), "-CAfile", s_Lab->Path("root.pem")},
          &out);
      leafCode = out.contains(": good") ? 0 : out.contains(": revoked") ? -3 : -4;
    } else {
      QFile current(anchors);
      ASSERT_TRUE(current.open(QIODevice::WriteOnly));
      current.write(s_Lab->Read("root.pem") + s_Lab->Read("www/inter.crl"));
      current.close();
      leafCode = CodeOf(OpensslVerify({"-crl_check", "-CAfile", anchors, "-untrusted",
                                       s_Lab->Path("inter.pem"), s_Lab->Path(row.leaf)}));
    }
    int combined = leafCode == -3 || issuerCode == -3   ? -3
                   : leafCode == -4 || issuerCode == -4 ? -4
                                                        : 0;
    EXPECT_EQ(combined, row.code) << "openssl: leaf " << leafCode << ", issuer " << issuerCode;
  }
}

TEST_F(Revocation, ResponderHostsFollowTheDomainMapping) {
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  while (CRF_App::Get()) CRF_App::Destroy();
  CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  // The responder's name does not resolve until it is mapped.
  EXPECT_EQ(Verify("mapped.pem", "inter.pem", 0, 1), -4);
  app->SetDomainMapping("ocsp.lab.test", "127.0.0.1");
  EXPECT_EQ(Verify("mapped.pem", "inter.pem", 0, 1), 0);
  // A global responder replaces the certificate's own; https is never used.
  app->SetGlobalOCSPUrl(QString("http://127.0.0.1:%1/").arg(s_Ports.ocsp));
  EXPECT_EQ(Verify("ocspsilent.pem", "inter.pem", 0, 1), 0);
  app->SetGlobalOCSPUrl(QString("https://127.0.0.1:%1/").arg(s_Ports.ocsp));
  EXPECT_EQ(Verify("ocspgood.pem", "inter.pem", 0, 1), -4);
  CRF_App::Destroy();
}

TEST_F(Revocation, OversizedCrlIsRefused) {
  RF_ExchangeLimits limits = RF_GetExchangeLimits();
  limits.maxCRL = 64;
  RF_SetExchangeLimits(limits);
  EXPECT_EQ(Verify("good.pem", "inter.pem", 0, 0), -4);
}

// The cache keeps a file per issuer, key and scope, named by our own
// digest after OpenSSL's name hash; a list downloaded again replaces its
// file. When the distribution point gives none, the cached list tells; a
// file of the single-file layout of earlier versions is read by the same
// rules, and one that is no list of the issuer is ignored.
TEST_F(Revocation, DownloadedCrlsAreCachedPerUser) {
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  while (CRF_App::Get()) CRF_App::Destroy();
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  QString cache = RF_CRL_cache_dir();
  ASSERT_FALSE(cache.isEmpty());
  EXPECT_FALSE(cache.startsWith(folder));  // never the install folder
  QByteArray hash;
  ASSERT_EQ(certlab::Exec("openssl",
                          {"crl", "-hash", "-noout", "-in", s_Lab->Path("www/inter.crl")}, &hash),
            0);
  QString prefix = QString::fromLatin1(hash.trimmed());
  auto files = [&] { return QDir(cache).entryList({prefix + "-*.crl"}, QDir::Files); };
  EXPECT_EQ(Verify("good.pem", "inter.pem", 0, 0), 0);
  EXPECT_FALSE(files().isEmpty());
  // The rest in a folder of its own, which other tests' labs (the same
  // names, other keys) do not share.
  RF_SetCRLCacheDir(QString::fromStdString(vxtest::ScratchDir()) + "/crls");
  cache = RF_CRL_cache_dir();
  QString legacy = cache + "/" + prefix + ".r0";
  auto clear = [&] {
    for (const QString& name : files()) QFile::remove(cache + "/" + name);
    QFile::remove(legacy);
  };
  // "noocsp": its distribution point serves nothing, no responder.
  EXPECT_EQ(Verify("noocsp.pem", "inter.pem", 0, 0), -4);
  EXPECT_EQ(Verify("good.pem", "inter.pem", 0, 0), 0);
  QStringList kept = files();
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
  EXPECT_TRUE(QRegularExpression("^" + prefix + "-[0-9a-f]{64}\\.crl$").match(kept[0]).hasMatch())
      << kept[0].toStdString();
  EXPECT_FALSE(QFile::exists(legacy));
  EXPECT_EQ(Verify("good.pem", "inter.pem", 0, 0), 0);
  EXPECT_EQ(files(), kept);
  QByteArray out;
  EXPECT_EQ(certlab::Exec("openssl", {"crl", "-noout", "-in", cache + "/" + kept[0]}, &out), 0)
      << out.constData();
  EXPECT_EQ(Verify("noocsp.pem", "inter.pem", 0, 0), 0);
  // The earlier layout: one file per issuer name.
  clear();
  ASSERT_TRUE(QFile::copy(s_Lab->Path("www/inter.crl"), legacy));
  EXPECT_EQ(Verify("noocsp.pem", "inter.pem", 0, 0), 0);
  QFile::remove(legacy);
  ASSERT_TRUE(QFile::copy(s_Lab->Path("www/inter2.crl"), legacy));
  EXPECT_EQ(Verify("noocsp.pem", "inter.pem", 0, 0), -4);
  QFile::remove(legacy);
  vxtest::WriteFile(legacy.toStdString(), "not a list");
  EXPECT_EQ(Verify("noocsp.pem", "inter.pem", 0, 0), -4);
  RF_SetCRLCacheDir(QString());
  CRF_App::Destroy();
}

// Signed data signed by `signers` (each with the lab's leaf key, the
// intermediate carried along); the caller frees it.
PKCS7* SignedBy(Lab* lab, const std::vector<const char*>& signers) {
  QByteArray pem = lab->Read("leaf.key");
  BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  STACK_OF(X509)* certs = sk_X509_new_null();
  sk_X509_push(certs, lab->Cert("inter.pem"));
  PKCS7* p7 = PKCS7_sign(nullptr, nullptr, certs, nullptr, PKCS7_PARTIAL | PKCS7_BINARY);
  for (const char* name : signers) {
    X509Ptr cert(lab->Cert(name));
    if (!PKCS7_sign_add_signer(p7, cert.get(), key, EVP_sha256(), 0)) {
      PKCS7_free(p7);
      p7 = nullptr;
      break;
    }
  }
  BIO* data = BIO_new_mem_buf("signed content", 14);
  if (p7 && !PKCS7_final(p7, data, PKCS7_BINARY)) {
    PKCS7_free(p7);
    p7 = nullptr;
  }
  BIO_free(data);
  sk_X509_pop_free(certs, X509_free);
  EVP_PKEY_free(key);
  return p7;
}

// The signer check of signed data: the CRL decides first, and only while
// it finds a signer good is the responder asked; a time outside a signer's
// validity or a store that cannot make a context gives -3.
TEST_F(Revocation, SignerCheckOfSignedData) {
  // "late": on inter's current CRL as good, but revoked by a responder of
  // its own (its index says revoked yesterday).
  QProcess lateResponder;
  int latePort = nettest::ClosedPort();
  QString script = QString(R"sh(set -e; cd "$LAB"
printf 'basicConstraints = CA:false\nkeyUsage = critical,digitalSignature\n' > late.ext
printf 'crlDistributionPoints = URI:http://127.0.0.1:%1/inter.crl\n' >> late.ext
printf 'authorityInfoAccess = OCSP;URI:http://127.0.0.1:%2/\n' >> late.ext
openssl req -new -key leaf.key -subj "/CN=late/O=Lab" -out late.csr
openssl x509 -req -in late.csr -CA inter.pem -CAkey inter.key -set_serial 0x7A7A -days 30 \
  -extfile late.ext -out late.pem 2>/dev/null
mkdir -p late
expires=$(date -u -d '+30 days' +%y%m%d%H%M%SZ)
revoked=$(date -u -d '-1 day' +%y%m%d%H%M%SZ)
printf 'R\t%s\t%s\t7A7A\tunknown\t/CN=late/O=Lab\n' "$expires" "$revoked" > late/index.txt
)sh")
                       .arg(s_Ports.crl)
                       .arg(latePort);
  QString made = s_Lab->Run(script.toLatin1().constData(), "the late leaf");
  ASSERT_TRUE(made.isEmpty()) << made.toStdString();
  lateResponder.setWorkingDirectory(s_Lab->Dir());
  lateResponder.setProcessChannelMode(QProcess::MergedChannels);
  lateResponder.setStandardOutputFile(s_Lab->Path("late.log"));
  lateResponder.start("openssl", {"ocsp", "-index", "late/index.txt", "-port",
                                  QString::number(latePort), "-rsigner", "inter.pem", "-rkey",
                                  "inter.key", "-CA", "inter.pem", "-nmin", "60", "-ignore_err"});
  bool listening = false;
  for (int i = 0; i < 600 && !listening; ++i) {
    QThread::msleep(50);
    listening = s_Lab->Read("late.log").contains("ACCEPT");
  }
  ASSERT_TRUE(listening) << "the late responder did not start";
  // The outside tools agree: the CRL finds "late" good, its responder
  // revoked; "good" is good by both.
  QByteArray out;
  EXPECT_EQ(OpensslVerify({"-crl_check", "-CAfile", s_Lab->Path("bundle.pem"), "-untrusted",
                           s_Lab->Path("inter.pem"), s_Lab->Path("late.pem")}),
            -1);
  certlab::Exec(
      "openssl",
      {"ocsp", "-issuer", s_Lab->Path("inter.pem"), "-cert", s_Lab->Path("late.pem"), "-url",
       QString("http://127.0.0.1:%1/").arg(latePort), "-CAfile", s_Lab->Path("root.pem")},
      &out);
  EXPECT_TRUE(out.contains(": revoked")) << out.constData();

  long now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    std::vector<const char*> signers;
    long attime;  // 0: no time
    int code;
  };
  const Row rows[] = {
      {{"good.pem"}, 0, 0},
      {{"good.pem"}, now, 0},
      {{"revoked.pem"}, 0, -4},
      // Revoked after the time: good at it by the CRL and the responder.
      {{"revoked.pem"}, now - 86400, 0},
      {{"late.pem"}, 0, -4},
      // No usable CRL ends the check before the responder is asked.
      {{"ocsprevoked.pem"}, 0, -2},
      {{"ocspgood.pem"}, 0, -2},
      // Outside the signer's validity.
      {{"good.pem"}, now - 400L * 86400, -3},
      {{"expired.pem"}, now, -3},
      {{"notyet.pem"}, now, -3},
      // The next signer only while the result stays 0.
      {{"good.pem", "revoked.pem"}, 0, -4},
      {{"revoked.pem", "good.pem"}, 0, -4},
      {{"good.pem", "late.pem"}, 0, -4},
      {{"good.pem", "dergood.pem"}, 0, -3},  // no responder for the second
      // Signed data without signers proves nothing.
      {{}, 0, -3},
  };
  for (const Row& row : rows) {
    std::string names;
    for (const char* n : row.signers) names += std::string(n) + " ";
    SCOPED_TRACE(names + "at " + std::to_string(row.attime));
    PKCS7* p7 = SignedBy(s_Lab, row.signers);
    ASSERT_NE(p7, nullptr);
    pdf_datetime at;
    at.ToGMTDatetime(row.attime);
    EXPECT_EQ(RF_CRL_OCSP_status_verify(p7, m_Store.GetStore(), row.attime ? &at : nullptr),
              row.code);
    PKCS7_free(p7);
  }
  // A context cannot be made without a store; nothing to check without data.
  PKCS7* p7 = SignedBy(s_Lab, {"good.pem"});
  EXPECT_EQ(RF_CRL_OCSP_status_verify(p7, nullptr, nullptr), -3);
  PKCS7_free(p7);
  EXPECT_EQ(RF_CRL_OCSP_status_verify(nullptr, m_Store.GetStore(), nullptr), -3);
  lateResponder.kill();
  lateResponder.waitForFinished(5000);
}

// The revocation time against the time: at or after it counts as revoked.
TEST(RevocationTime, AtOrAfterTheRevocationCounts) {
  const long revokedAt = 1767225600;  // 2026-01-01 00:00:00 UTC
  ASN1_TIME* revoked = ASN1_TIME_set(nullptr, revokedAt);
  ASSERT_NE(revoked, nullptr);
  struct Row {
    long at;
    bool result;
  } rows[] = {{revokedAt - 1, false}, {revokedAt, true}, {revokedAt + 1, true}};
  for (const Row& row : rows) {
    pdf_datetime at;
    at.ToGMTDatetime(row.at);
    EXPECT_EQ(TIME_STAMPED_OCSP_status_revoked(revoked, &at), row.result) << row.at;
  }
  // Without a time: now, which is past 2026-01-01.
  EXPECT_TRUE(TIME_STAMPED_OCSP_status_revoked(revoked, nullptr));
  EXPECT_FALSE(TIME_STAMPED_OCSP_status_revoked(nullptr, nullptr));
  ASN1_TIME_free(revoked);
}

// The one freshness rule of a "good" status, CRL or OCSP answer: hours
// from now for thisUpdate, nextUpdate (kNone: absent) and the judged time
// (0: now, no time given).
TEST(RevocationFreshness, GoodCoversTheJudgedTimeOnlyWhileFresh) {
  const long kNone = 1L << 40, kDay = 24;
  struct Row {
    long thisUpdate, nextUpdate, judged;
    bool crl, ocsp;  // whether it covers the judged time
  } rows[] = {
      // Without nextUpdate: issued at most the maximum age (7 days) before
      // the judged time, or after it.
      {-1, kNone, 0, true, true},
      {-8 * kDay, kNone, 0, false, false},
      {-30 * kDay, kNone, -kDay, false, false},
      {-3 * kDay, kNone, -kDay, true, true},
      {-1, kNone, -kDay, true, true},
      // With nextUpdate: the judged time not past it (inside the window,
      // or before thisUpdate); an OCSP answer also within the maximum age.
      {-47, -40, -44, true, true},
      {-47, -40, 0, false, false},
      {-1, 7 * kDay, -kDay, true, true},
      {-40 * kDay, -10 * kDay, -20 * kDay, true, false},
      {-1, 7 * kDay, 0, true, true},
      // Never from the future, nor with nextUpdate before thisUpdate.
      {1, kNone, 0, false, false},
      {1, 7 * kDay, 0, false, false},
      {-1, -2, -3, false, false},
  };
  time_t now = ::time(nullptr);
  auto at = [now](long hours) { return ASN1_TIME_set(nullptr, now + hours * 3600); };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.thisUpdate) + " " + std::to_string(row.nextUpdate) + " at " +
                 std::to_string(row.judged));
    ASN1_TIME* thisUpdate = at(row.thisUpdate);
    ASN1_TIME* nextUpdate = row.nextUpdate == kNone ? nullptr : at(row.nextUpdate);
    pdf_datetime judged;
    judged.ToGMTDatetime(static_cast<long>(now + row.judged * 3600));
    const pdf_datetime* time = row.judged ? &judged : nullptr;
    EXPECT_EQ(RF_StatusCovers(thisUpdate, nextUpdate, time, false), row.crl);
    EXPECT_EQ(RF_StatusCovers(thisUpdate, nextUpdate, time, true), row.ocsp);
    ASN1_TIME_free(thisUpdate);
    ASN1_TIME_free(nextUpdate);
  }
  EXPECT_FALSE(RF_StatusCovers(nullptr, nullptr, nullptr, false));
}

// The maximum age: the setting in seconds (60 to 366 days, else the
// default of 7 days), a tool's own value over it.
TEST(RevocationFreshness, MaximumAgeComesFromTheSetting) {
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  while (CRF_App::Get()) CRF_App::Destroy();
  CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  ASSERT_NE(app, nullptr);
  const long kWeek = 7 * 86400;
  struct Row {
    const char* value;  // null: not set
    long maxAge;
  } rows[] = {{nullptr, kWeek},    {"1209600", 1209600}, {" 60 ", 60},  {"59", kWeek},
              {"31708801", kWeek}, {"a week", kWeek},    {"-5", kWeek}, {"", kWeek}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value ? row.value : "(none)");
    if (row.value) app->GetSetting()->SetUTF8String("app.signature.revocation.maxage", row.value);
    EXPECT_EQ(RF_RevocationMaxAge(), row.maxAge);
  }
  // A list without nextUpdate eight days old tells now with two weeks.
  app->GetSetting()->SetUTF8String("app.signature.revocation.maxage", "1209600");
  ASN1_TIME* eightDays = ASN1_TIME_set(nullptr, ::time(nullptr) - 8 * 86400);
  EXPECT_TRUE(RF_StatusCovers(eightDays, nullptr, nullptr, false));
  RF_SetRevocationMaxAge(86400);
  EXPECT_EQ(RF_RevocationMaxAge(), 86400);
  EXPECT_FALSE(RF_StatusCovers(eightDays, nullptr, nullptr, false));
  RF_SetRevocationMaxAge(0);
  EXPECT_EQ(RF_RevocationMaxAge(), 1209600);
  ASN1_TIME_free(eightDays);
  CRF_App::Destroy();
}

// An RSA key signs safely only with an odd public exponent of 3 or more.
TEST(KeyCanSign, RsaPublicExponent) {
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> base(EVP_RSA_gen(1024), EVP_PKEY_free);
  ASSERT_NE(base, nullptr);
  BIGNUM* n = nullptr;
  ASSERT_TRUE(EVP_PKEY_get_bn_param(base.get(), "n", &n));
  struct Row {
    unsigned long e;
    bool usable;
  } rows[] = {{1, false}, {2, false}, {3, true}, {4, false}, {65537, true}, {65538, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.e);
    BIGNUM* e = BN_new();
    BN_set_word(e, row.e);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, "n", n);
    OSSL_PARAM_BLD_push_BN(build, "e", e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    ASSERT_TRUE(ctx && EVP_PKEY_fromdata_init(ctx) > 0 &&
                EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) > 0);
    EXPECT_EQ(RF_KeyCanSign(key), row.usable);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(e);
  }
  BN_free(n);
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> ec(EVP_EC_gen("P-256"), EVP_PKEY_free);
  EXPECT_TRUE(RF_KeyCanSign(ec.get()));
  EXPECT_FALSE(RF_KeyCanSign(nullptr));
}

// ------------------------------------------------------------ time stamps

class TimeStamp : public Revocation {
 protected:
  // Starts the authority in `mode`; its URL, or empty.
  QString Start(const char* mode) {
    int port = StartWithPort(m_Tsa, "python3", {ScriptPath("tsa_stand_in.py"), s_Lab->Dir(), mode});
    return port ? QString("http://127.0.0.1:%1/tsa").arg(port) : QString();
  }
  void TearDown() override {
    m_Tsa.kill();
    m_Tsa.waitForFinished(5000);
    Revocation::TearDown();
  }
  QProcess m_Tsa;
};

// Over https the authority's certificate must verify against the system
// store or the application's own authority file; a login may then travel.
TEST(TimeStampTls, LoginGoesOnlyToAVerifiedServer) {
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  nettest::TestCA ca;
  ASSERT_TRUE(ca.Create(dir) && ca.MakeServer("good", "DNS:localhost,IP:127.0.0.1", 2));
  const unsigned char data[] = "x";
  TS_REQ* request = RF_time_stamp_create_req(EVP_sha256(), data, 1);
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{{"default", QJsonObject{{"status", 500}}}},
                           ca.CertPath("good"), ca.KeyPath("good")));
  QString url = server.Url("/ts");
  ASSERT_TRUE(url.startsWith("https://"));
  while (CRF_App::Get()) CRF_App::Destroy();
  EXPECT_EQ(RF_time_stamp_get_response(url, "alice", "s3cret", request), nullptr);
  EXPECT_TRUE(server.Requests().isEmpty());  // the handshake failed: nothing sent

  QString folder = QString::fromStdString(vxtest::ScratchDir());
  ASSERT_TRUE(QDir().mkpath(folder + "/ca"));
  ASSERT_TRUE(QFile::copy(ca.CaPath(), folder + "/ca/server.pem"));
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  EXPECT_EQ(RF_time_stamp_get_response(url, "alice", "s3cret", request), nullptr);  // status 500
  ASSERT_EQ(server.Requests().size(), 1);
  EXPECT_EQ(server.Requests()[0]["headers"].toObject()["authorization"].toString(),
            "Basic " + QByteArray("alice:s3cret").toBase64());
  CRF_App::Destroy();
  TS_REQ_free(request);
}

TEST(TimeStampSettings, ServerComesFromTheSettingsWithTheSealedPassword) {
  RF_SetSecretKeyPath(QString::fromStdString(vxtest::ScratchDir() + "/secret.key"));
  QString path = QString::fromStdString(vxtest::ScratchDir() + "/config.xml");
  CRF_Setting settings(RF_QString2VXBS(path));
  RF_TimeStampServer none = RF_time_stamp_server(&settings);
  EXPECT_TRUE(none.url.isEmpty());
  EXPECT_EQ(none.allowPlainLogin, 0);  // off unless set
  settings.SetUTF8String("app.signature.timestamp.url", "https://tsa.example/ts");
  settings.SetUTF8String("app.signature.timestamp.user", "alice");
  settings.SetPassword("app.signature.timestamp.password", L"s3cret");
  // Without requirelogin no credentials are used.
  RF_TimeStampServer plain = RF_time_stamp_server(&settings);
  EXPECT_EQ(plain.url, "https://tsa.example/ts");
  EXPECT_TRUE(plain.user.isEmpty());
  EXPECT_TRUE(plain.password.isEmpty());
  settings.SetBoolean("app.signature.timestamp.requirelogin", 1);
  settings.SetBoolean("app.signature.timestamp.allowplainlogin", 1);
  RF_TimeStampServer login = RF_time_stamp_server(&settings);
  EXPECT_EQ(login.user, "alice");
  EXPECT_EQ(login.password, "s3cret");
  EXPECT_EQ(login.allowPlainLogin, 1);
  ASSERT_EQ(settings.Save(0), 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("s3cret"));  // stored sealed
  EXPECT_TRUE(RF_time_stamp_server(nullptr).url.isEmpty());
}

bool WriteDer(const QString& path, const QByteArray& der) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(der) == der.size();
}

QByteArray RequestDer(TS_REQ* request) {
  unsigned char* der = nullptr;
  int length = i2d_TS_REQ(request, &der);
  QByteArray out(reinterpret_cast<char*>(der), length);
  OPENSSL_free(der);
  return out;
}

QByteArray ResponseDer(TS_RESP* response) {
  unsigned char* der = nullptr;
  int length = i2d_TS_RESP(response, &der);
  QByteArray out(reinterpret_cast<char*>(der), length);
  OPENSSL_free(der);
  return out;
}

TEST_F(TimeStamp, RequestAndGrantedTokenPassOpensslTs) {
  const unsigned char data[] = "signature value";
  TS_REQ* request = RF_time_stamp_create_req(EVP_sha256(), data, sizeof data - 1);
  ASSERT_TRUE(request);
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  ASSERT_TRUE(WriteDer(dir + "/req.tsq", RequestDer(request)));
  QByteArray text;
  ASSERT_EQ(certlab::Exec("openssl", {"ts", "-query", "-in", dir + "/req.tsq", "-text"}, &text), 0);
  EXPECT_TRUE(text.contains("Version: 1")) << text.constData();
  EXPECT_TRUE(text.contains("Hash Algorithm: sha256")) << text.constData();
  EXPECT_TRUE(text.contains("Nonce: 0x")) << text.constData();
  EXPECT_TRUE(text.contains("Certificate required: yes")) << text.constData();

  QString url = Start("good");
  ASSERT_FALSE(url.isEmpty());
  TS_RESP* response = RF_time_stamp_get_response(url, QString(), QString(), request);
  ASSERT_TRUE(response);
  ASSERT_TRUE(WriteDer(dir + "/resp.tsr", ResponseDer(response)));
  QByteArray out;
  EXPECT_EQ(
      certlab::Exec("openssl",
                    {"ts", "-verify", "-queryfile", dir + "/req.tsq", "-in", dir + "/resp.tsr",
                     "-CAfile", s_Lab->Path("root.pem"), "-untrusted", s_Lab->Path("inter.pem")},
                    &out),
      0)
      << out.constData();
  EXPECT_TRUE(out.contains("Verification: OK")) << out.constData();
  TS_RESP_free(response);
  TS_REQ_free(request);

  EXPECT_EQ(RF_time_stamp_create_req(EVP_sha256(), data, 0), nullptr);
  EXPECT_EQ(RF_time_stamp_create_req(EVP_sha256(), nullptr, 4), nullptr);
}

TEST_F(TimeStamp, AnswersThatDoNotMatchGiveNull) {
  const unsigned char data[] = "signature value";
  for (const char* mode : {"nonce", "imprint"}) {
    SCOPED_TRACE(mode);
    QString url = Start(mode);
    ASSERT_FALSE(url.isEmpty());
    TS_REQ* request = RF_time_stamp_create_req(EVP_sha256(), data, sizeof data - 1);
    EXPECT_EQ(RF_time_stamp_get_response(url, QString(), QString(), request), nullptr);
    TS_REQ_free(request);
    m_Tsa.kill();
    m_Tsa.waitForFinished(5000);
  }
}

TEST_F(TimeStamp, ServerFailuresAndLoginRules) {
  const unsigned char data[] = "x";
  TS_REQ* request = RF_time_stamp_create_req(EVP_sha256(), data, 1);
  ASSERT_TRUE(request);
  for (int status : {401, 500}) {
    nettest::StandIn server;
    ASSERT_TRUE(server.Start(QJsonObject{{"default", QJsonObject{{"status", status}}}}));
    EXPECT_EQ(RF_time_stamp_get_response(server.Url("/ts"), QString(), QString(), request),
              nullptr);
    ASSERT_EQ(server.Requests().size(), 1);
    QJsonObject headers = server.Requests()[0]["headers"].toObject();
    EXPECT_EQ(headers["connection"].toString(), "close");
    EXPECT_EQ(headers["content-type"].toString(), "application/timestamp-query");
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_EQ(server.Requests()[0]["body_size"].toInt(), RequestDer(request).size())
        << QJsonDocument(server.Requests()[0]).toJson().constData();
  }
  // Credentials never go over plain http unless the setting allows it.
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{{"default", QJsonObject{{"status", 401}}}}));
  EXPECT_EQ(RF_time_stamp_get_response(server.Url("/ts"), "alice", "secret", request), nullptr);
  EXPECT_TRUE(server.Requests().isEmpty());
  EXPECT_EQ(RF_time_stamp_get_response(server.Url("/ts"), "alice", "", request, 1), nullptr);
  ASSERT_EQ(server.Requests().size(), 1);
  EXPECT_EQ(server.Requests()[0]["headers"].toObject()["authorization"].toString(),
            "Basic " + QByteArray("alice:").toBase64());
  // A silent authority costs the time-out, not more.
  QElapsedTimer timer;
  timer.start();
  vxtest::reference_sleep timeout(1000);
  QString silent = QString("http://127.0.0.1:%1/ts").arg(s_Ports.silent);
  EXPECT_EQ(RF_time_stamp_get_response(silent, QString(), QString(), request), nullptr);
  EXPECT_TRUE(timeout.Allows(timer.elapsed(), 4)) << timer.elapsed() << " ms";
  EXPECT_EQ(RF_time_stamp_get_response(QString(), QString(), QString(), request), nullptr);
  EXPECT_EQ(RF_time_stamp_get_response("not a url", QString(), QString(), request), nullptr);
  TS_REQ_free(request);
}

}  // namespace
