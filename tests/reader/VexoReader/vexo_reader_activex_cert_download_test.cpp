// The page's seal chain against the stand-in server over TLS at the
// configured server's origin: a root bundle with its CRL, the user's
// certificate, the PKCS#12 file and the seal picture arrive in that order
// and make one user seal; the files are compared with cmp and ImageMagick's
// compare; the downloaded root verifies a leaf it issued. Trust roots from
// anywhere else are refused and verification still fails; failures reach
// the reader's download slot; URLs are logged without secrets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>

#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "test_support.h"
#include "vexo_activex_fixture.h"
#include "zaz_stand_in.h"

namespace {

using namespace vexoax;

bool Openssl(const QString& dir, const QStringList& args) {
  QByteArray out;
  bool ok = nettest::Run(QStringLiteral("openssl"), args, &out, dir);
  if (!ok) ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << out.toStdString();
  return ok;
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// The seal material in `dir`: a root with a CRL ("bundle.pem"), the users'
// certificates ("ann.pem", "ann2.pem" the same CN with another key,
// "pic.pem" carrying a seal picture), "ann.p12" and "seal.png".
struct material {
  QString dir;
  bool Make() {
    dir = QString::fromStdString(vxtest::ScratchDir()) + QStringLiteral("/seal");
    QDir().mkpath(dir);
    QFile cnf(dir + QStringLiteral("/ca.cnf"));
    cnf.open(QIODevice::WriteOnly);
    cnf.write(
        "[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\ncrlnumber=crlnumber\n"
        "default_md=sha256\ndefault_crl_days=2\n");
    cnf.close();
    QFile(dir + QStringLiteral("/index.txt")).open(QIODevice::WriteOnly);
    QFile number(dir + QStringLiteral("/crlnumber"));
    number.open(QIODevice::WriteOnly);
    number.write("01\n");
    number.close();
    QImage seal(40, 30, QImage::Format_ARGB32);
    seal.fill(QColor(200, 10, 20));
    for (int x = 0; x < 40; x++) seal.setPixelColor(x, 15, QColor(10, 20, 200, 128));
    seal.setDotsPerMeterX(11811);  // 300 dpi
    seal.setDotsPerMeterY(11811);
    if (!seal.save(dir + QStringLiteral("/seal.png"), "PNG")) return false;
    QImage mark(8, 8, QImage::Format_ARGB32);
    mark.fill(QColor(0, 128, 0));
    mark.save(dir + QStringLiteral("/mark.png"), "PNG");
    QFile markFile(dir + QStringLiteral("/mark.png"));
    markFile.open(QIODevice::ReadOnly);
    QFile ext(dir + QStringLiteral("/pic.ext"));
    ext.open(QIODevice::WriteOnly);
    ext.write(("2.16.840.1.559017.1.2=DER:" + Hex(markFile.readAll()) + "\n").toLatin1());
    ext.close();
    const QString root = QStringLiteral("/CN=Trial Seal Root");
    bool ok = Openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "root.key",
                            "-out", "root.pem", "-subj", root, "-days", "3", "-addext",
                            "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign"}) &&
              Openssl(dir, {"ca", "-gencrl", "-config", "ca.cnf", "-keyfile", "root.key", "-cert",
                            "root.pem", "-out", "crl.pem"});
    for (const char* user : {"ann", "ann2", "pic"}) {
      const QString u = QString::fromLatin1(user);
      QStringList sign = {"x509",     "-req",   "-in",      u + ".csr",        "-CA",
                          "root.pem", "-CAkey", "root.key", "-CAcreateserial", "-out",
                          u + ".pem", "-days",  "2"};
      if (u == QLatin1String("pic"))
        sign << "-extfile"
             << "pic.ext";
      ok = ok &&
           Openssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", u + ".key", "-out",
                         u + ".csr", "-subj",
                         u == QLatin1String("pic") ? QStringLiteral("/CN=Pia Seal")
                                                   : QStringLiteral("/CN=Ann Lee")}) &&
           Openssl(dir, sign);
    }
    ok = ok && Openssl(dir, {"pkcs12", "-export", "-in", "ann.pem", "-inkey", "ann.key", "-out",
                             "ann.p12", "-passout", "pass:pw"});
    QFile bundle(dir + QStringLiteral("/bundle.pem"));
    bundle.open(QIODevice::WriteOnly);
    for (const char* part : {"root.pem", "crl.pem"}) {
      QFile f(dir + "/" + part);
      f.open(QIODevice::ReadOnly);
      bundle.write(f.readAll());
    }
    return ok;
  }
  QString Path(const char* name) const { return dir + "/" + name; }
  QByteArray Bytes(const char* name) const {
    QFile f(Path(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

// The application trusts the stand-in's TLS authority through its own CA
// file, which must be in place before the application starts.
struct chain_scope {
  chain_scope() {
    folder = QString::fromStdString(vxtest::ScratchDir());
    ready =
        tls.Create(folder + QStringLiteral("/pki")) &&
        tls.MakeServer(QStringLiteral("server"), QStringLiteral("DNS:localhost,IP:127.0.0.1"), 2);
    QDir().mkpath(folder + QStringLiteral("/ca"));
    ready = ready && QFile::copy(tls.CaPath(), folder + QStringLiteral("/ca/server.pem"));
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
    CRF_App::Get()->m_bClientMode = 1;
    // Inside the browser: download failures go to the page, not a box.
    CRF_App::Get()->m_bEmbedded = 1;
    facade.reset(new VexoReaderActiveX(false, nullptr));
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    saved = settings.value(QStringLiteral("server"));
  }
  ~chain_scope() {
    QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
    if (saved.isValid())
      settings.setValue(QStringLiteral("server"), saved);
    else
      settings.remove(QStringLiteral("server"));
    facade.reset();
    CRF_App::Destroy();
  }
  void SetServer(const QString& url) {
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"))
        .setValue(QStringLiteral("server"), url);
  }
  VexoReader* Reader() const { return facade->GetReader(); }
  // Seals of the user type with that name.
  int UserSeals(const QString& name) const {
    CRF_SealStore* store = Reader()->GetSealStore();
    int n = 0;
    for (int i = 0; i < store->GetSealCount(); i++) {
      CRF_Seal* seal = store->GetSeal(i);
      if (seal->GetType() == RF_SEAL_USER && RF_VXWS2QString(seal->GetName().c_str()) == name) n++;
    }
    return n;
  }
  CRF_Seal* Seal(const char* name) const {
    return Reader()->GetSealStore()->GetSeal(vx_wstring::FromUTF8(name));
  }
  // The status of the leaf against the reader's trust store.
  int Verify(const material& m, const char* leaf) const {
    QByteArray pem = m.Bytes(leaf);
    CRF_Cert cert;
    if (!cert.LoadPEM(reinterpret_cast<const uint8_t*>(pem.constData()), pem.size())) return 99;
    return CRF_CertStore::VerifyCert(Reader()->GetSystemCertStore()->GetStore(), cert.GetX509(),
                                     nullptr, nullptr, 0);
  }
  // Runs the event loop until the stand-in has seen `count` requests.
  void WaitRequests(nettest::StandIn& server, int count) {
    for (int i = 0; i < 200 && server.Requests().size() < count; i++) nettest::Pump(25);
    nettest::Pump(100);
  }

  QString folder;
  nettest::TestCA tls;
  bool ready = false;
  QVariant saved;
  std::unique_ptr<VexoReaderActiveX> facade;
};

QStringList Paths(nettest::StandIn& server) {
  QStringList paths;
  for (const QJsonObject& r : server.Requests()) paths << r["path"].toString();
  return paths;
}

QJsonObject FileRoute(const QString& path) { return QJsonObject{{"body_file", path}}; }

TEST(VexoReaderActiveXCertDownload, SealChainFromTheServer) {
  VX_REQUIRE_TOOL("openssl");
  VX_REQUIRE_TOOL("cmp");
  VX_REQUIRE_TOOL("compare");
  chain_scope s;
  ASSERT_TRUE(s.ready);
  material m;
  ASSERT_TRUE(m.Make());
  nettest::StandIn server;
  QJsonObject routes{
      {"/root.pem", FileRoute(m.Path("bundle.pem"))}, {"/ann.pem", FileRoute(m.Path("ann.pem"))},
      {"/ann2.pem", FileRoute(m.Path("ann2.pem"))},   {"/pic.pem", FileRoute(m.Path("pic.pem"))},
      {"/ann.p12", FileRoute(m.Path("ann.p12"))},     {"/seal.png", FileRoute(m.Path("seal.png"))}};
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}, s.tls.CertPath("server"),
                           s.tls.KeyPath("server")));
  s.SetServer(server.Url(QStringLiteral("/trial")));
  VexoReaderActiveX* x = s.facade.get();
  EXPECT_EQ(s.Verify(m, "ann.pem"), RF_CERT_IDENTITY_UNKNOWN);

  // The addresses first; rURL starts the chain.
  QSignalSpy r(x, &VexoReaderActiveX::rURLChanged);
  log_mark mark;
  x->put_CURL(server.Url(QStringLiteral("/ann.pem")));
  x->put_KURL(server.Url(QStringLiteral("/ann.p12")));
  x->put_IURL(server.Url(QStringLiteral("/seal.png")));
  x->put_RURL(server.Url(QStringLiteral("/root.pem?token=SECRET-T#frag")));
  EXPECT_EQ(r.count(), 1);
  s.WaitRequests(server, 4);
  EXPECT_EQ(Paths(server), (QStringList{"/root.pem", "/ann.pem", "/ann.p12", "/seal.png"}));
  const std::string log = mark.Since();
  EXPECT_EQ(log.find("SECRET-T"), std::string::npos) << log;
  EXPECT_EQ(log.find("frag"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "put_RURL: trust roots added"), 1u) << log;

  EXPECT_EQ(s.UserSeals(QStringLiteral("Ann Lee")), 1);
  EXPECT_EQ(x->GetDownloadedSealName(), QStringLiteral("Ann Lee"));
  CRF_Seal* seal = s.Seal("Ann Lee");
  ASSERT_NE(seal, nullptr);
  // The PKCS#12 file byte for byte, and it opens with its password.
  const QString p12 = s.folder + QStringLiteral("/got.p12");
  QFile out(p12);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(seal->GetP12Data());
  out.close();
  EXPECT_TRUE(nettest::Run(QStringLiteral("cmp"), {p12, m.Path("ann.p12")}));
  EXPECT_EQ(seal->LoadPFX("pw"), 1);
  // The picture's pixels as ImageMagick compares them, and its resolution.
  const QString png = s.folder + QStringLiteral("/got.png");
  ASSERT_TRUE(seal->GetSealPic().save(png, "PNG"));
  QByteArray ae;
  nettest::Run(QStringLiteral("compare"), {"-metric", "AE", png, m.Path("seal.png"), "null:"}, &ae);
  EXPECT_EQ(ae.trimmed(), QByteArray("0"));
  EXPECT_NEAR(seal->GetDpiX(), 300.0f, 0.5f);
  // The root now verifies the leaf it issued (its CRL came with it).
  EXPECT_EQ(s.Verify(m, "ann.pem"), RF_CERT_VALID);

  // The same name again with another certificate: replaced, no second
  // seal; no key address, so the chain ends there.
  x->put_CURL(server.Url(QStringLiteral("/ann2.pem")));
  x->put_KURL(QString());
  x->put_RURL(server.Url(QStringLiteral("/root.pem")));
  s.WaitRequests(server, 6);
  EXPECT_EQ(Paths(server).mid(4), (QStringList{"/root.pem", "/ann2.pem"}));
  EXPECT_EQ(s.UserSeals(QStringLiteral("Ann Lee")), 1);
  QByteArray ann2 = m.Bytes("ann2.pem");
  CRF_Cert expected;
  ASSERT_TRUE(expected.LoadPEM(reinterpret_cast<const uint8_t*>(ann2.constData()), ann2.size()));
  EXPECT_EQ(X509_cmp(seal->GetCert(), expected.GetX509()), 0);

  // A certificate carrying its picture: the picture address is not asked.
  x->put_CURL(server.Url(QStringLiteral("/pic.pem")));
  x->put_KURL(server.Url(QStringLiteral("/ann.p12")));
  x->put_RURL(server.Url(QStringLiteral("/root.pem")));
  s.WaitRequests(server, 9);
  nettest::Pump(300);
  EXPECT_EQ(Paths(server).mid(6), (QStringList{"/root.pem", "/pic.pem", "/ann.p12"}));
  CRF_Seal* pic = s.Seal("Pia Seal");
  ASSERT_NE(pic, nullptr);
  ASSERT_FALSE(pic->GetSealPic().isNull());
  EXPECT_EQ(pic->GetSealPic().size(), QSize(8, 8));
  EXPECT_EQ(pic->GetSealPic().pixelColor(3, 3), QColor(0, 128, 0));
}

TEST(VexoReaderActiveXCertDownload, RootsOnlyFromTheServerOverVerifiedTls) {
  VX_REQUIRE_TOOL("openssl");
  chain_scope s;
  ASSERT_TRUE(s.ready);
  material m;
  ASSERT_TRUE(m.Make());
  QJsonObject routes{{"/root.pem", FileRoute(m.Path("bundle.pem"))},
                     {"/ann.pem", FileRoute(m.Path("ann.pem"))}};
  nettest::StandIn tls;
  ASSERT_TRUE(tls.Start(QJsonObject{{"routes", routes}}, s.tls.CertPath("server"),
                        s.tls.KeyPath("server")));
  nettest::StandIn plain;
  ASSERT_TRUE(plain.Start(QJsonObject{{"routes", routes}}));
  VexoReaderActiveX* x = s.facade.get();
  struct refusal {
    QString server;
    QString root;
  };
  const std::vector<refusal> cases = {
      // Plain http, even at the server's own origin.
      {plain.Url(QStringLiteral("/trial")), plain.Url(QStringLiteral("/root.pem"))},
      // Another origin than the configured server's.
      {QStringLiteral("https://localhost:%1/trial").arg(tls.Port()),
       tls.Url(QStringLiteral("/root.pem"))},
      {QStringLiteral("https://127.0.0.1:1/trial"), tls.Url(QStringLiteral("/root.pem"))},
      // No server configured.
      {QString(), tls.Url(QStringLiteral("/root.pem"))},
      // User information in the address.
      {tls.Url(QStringLiteral("/trial")),
       QStringLiteral("https://u:PASSWORD@127.0.0.1:%1/root.pem").arg(tls.Port())},
  };
  x->put_CURL(tls.Url(QStringLiteral("/ann.pem")));
  for (const refusal& c : cases) {
    s.SetServer(c.server);
    log_mark mark;
    x->put_RURL(c.root);
    nettest::Pump(300);
    EXPECT_EQ(Count(mark.Since(), "put_RURL: refused"), 1u) << c.root.toStdString();
    EXPECT_EQ(mark.Since().find("PASSWORD"), std::string::npos) << mark.Since();
    EXPECT_EQ(x->get_RURL(), c.root);
  }
  EXPECT_TRUE(tls.Requests().isEmpty());
  EXPECT_TRUE(plain.Requests().isEmpty());

  // The configured origin itself, but its TLS certificate is one no
  // authority vouches for: the fetch fails, nothing is trusted.
  ASSERT_TRUE(s.tls.MakeServer(QStringLiteral("self"), QStringLiteral("IP:127.0.0.1"), 2, true));
  nettest::StandIn forged;
  ASSERT_TRUE(
      forged.Start(QJsonObject{{"routes", routes}}, s.tls.CertPath("self"), s.tls.KeyPath("self")));
  s.SetServer(forged.Url(QStringLiteral("/trial")));
  log_mark mark;
  x->put_RURL(forged.Url(QStringLiteral("/root.pem")));
  nettest::Pump(300);
  EXPECT_EQ(Count(mark.Since(), "put_RURL: the trust roots did not arrive"), 1u) << mark.Since();
  EXPECT_EQ(Count(mark.Since(), "seal download"), 0u) << mark.Since();

  EXPECT_EQ(s.Verify(m, "ann.pem"), RF_CERT_IDENTITY_UNKNOWN);
  EXPECT_EQ(s.UserSeals(QStringLiteral("Ann Lee")), 0);
}

TEST(VexoReaderActiveXCertDownload, EmptyAddressesFailuresAndPasswords) {
  VX_REQUIRE_TOOL("openssl");
  chain_scope s;
  ASSERT_TRUE(s.ready);
  material m;
  ASSERT_TRUE(m.Make());
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"routes", QJsonObject{{"/root.pem", FileRoute(m.Path("bundle.pem"))}}},
                  {"default", QJsonObject{{"status", 404}, {"body", "no route"}}}},
      s.tls.CertPath("server"), s.tls.KeyPath("server")));
  s.SetServer(server.Url(QStringLiteral("/trial")));
  VexoReaderActiveX* x = s.facade.get();

  // Which writes signal: rURL, cURL and kURL only when not empty, iURL
  // always; none of them downloads anything by itself.
  struct write {
    const char* property;
    const char* value;
    int emits;
  };
  const std::vector<write> writes = {
      {"rURL", "", 0},
      {"cURL", "", 0},
      {"kURL", "", 0},
      {"iURL", "", 1},
      {"cURL", "https://127.0.0.1:1/c?k=SECRET-C", 1},
      {"kURL", "https://u:SECRET-U@h/k", 1},
      {"iURL", "https://h/i#SECRET-F", 1},
  };
  for (const write& w : writes) {
    QMetaProperty property =
        x->metaObject()->property(x->metaObject()->indexOfProperty(w.property));
    QSignalSpy spy(x, property.notifySignal());
    log_mark mark;
    x->setProperty(w.property, QString::fromLatin1(w.value));
    EXPECT_EQ(spy.count(), w.emits) << w.property << "=" << w.value;
    EXPECT_EQ(x->property(w.property).toString(), QString::fromLatin1(w.value));
    EXPECT_EQ(mark.Since().find("SECRET"), std::string::npos) << mark.Since();
  }
  // With log encryption on, even the address without its query is
  // scrambled.
  x->put_EncryptLog(true);
  log_mark scrambled;
  x->put_CURL(QStringLiteral("https://h/plain-name.pem"));
  x->put_EncryptLog(false);
  EXPECT_EQ(Count(scrambled.Since(), "put_CURL("), 1u) << scrambled.Since();
  EXPECT_EQ(scrambled.Since().find("plain-name"), std::string::npos) << scrambled.Since();
  nettest::Pump(200);
  EXPECT_TRUE(server.Requests().isEmpty());

  // A certificate address the server does not know: the reader's download
  // failure slot hears it, no seal is made.
  x->put_CURL(server.Url(QStringLiteral("/missing.pem")));
  log_mark mark;
  QSignalSpy warned(x, &VexoReaderActiveX::warningMessageBox);
  x->put_RURL(server.Url(QStringLiteral("/root.pem")));
  s.WaitRequests(server, 2);
  nettest::Pump(300);
  EXPECT_EQ(warned.count(), 1);
  EXPECT_EQ(Paths(server), (QStringList{"/root.pem", "/missing.pem"}));
  EXPECT_EQ(Count(mark.Since(), "urlOpenFailed("), 1u) << mark.Since();
  EXPECT_EQ(Count(mark.Since(), ", 404, "), 1u) << mark.Since();
  EXPECT_EQ(x->GetDownloadedSealName(), QString());

  // certPass: a write is acknowledged, a read never gives a password.
  s.Reader()->GetSealStore()->AddUserSeal(L"Ann Lee");
  s.Reader()->GetSealStore()->SetSealPassword(L"Ann Lee", "pw");
  QSignalSpy pass(x, &VexoReaderActiveX::certPassChanged);
  log_mark quiet;
  x->setProperty("certPass", QStringLiteral("typed"));
  ASSERT_EQ(pass.count(), 1);
  EXPECT_EQ(pass.at(0).at(0).toString(), QStringLiteral("typed"));
  EXPECT_EQ(x->property("certPass").toString(), QString());
  EXPECT_EQ(quiet.Since().find("typed"), std::string::npos);

  // Reset keeps the addresses.
  x->put_IURL(QStringLiteral("https://h/i"));
  x->Reset();
  EXPECT_EQ(x->get_CURL(), server.Url(QStringLiteral("/missing.pem")));
  EXPECT_EQ(x->get_IURL(), QStringLiteral("https://h/i"));
}

}  // namespace
