// Certificates read against openssl x509, the store, and chain
// verification against openssl verify.
#include "framework/security/rf_cert_pcks11.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

#include "cert_lab.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

using certlab::Lab;

// Lab::Cert hands its certificate over to the caller, and this deleter frees it, also when an
// ASSERT leaves the test early.
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// No server listens behind the lab's addresses in these tests: every CRL
// they need is in the store.
Lab* TheLab() {
  // Four equal ports give one key, so the tests here that run in the same process share one lab,
  // and the slow script runs once.
  certlab::Ports ports;
  ports.crl = ports.ocsp = ports.silent = ports.tryLater = 9;
  return Lab::Get(ports);
}

// W turns the library's wide strings and B its byte strings into QString, so that results can be
// compared with openssl's text and printed by gtest. B passes the length along, so a zero byte
// inside the text does not cut it short.
QString W(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
QString B(const vx_string& text) { return QString::fromUtf8(text.c_str(), text.GetLength()); }

// "Jan  1 00:00:00 2020 GMT" as a UTC date-time.
QDateTime OpensslDate(const QString& text) {
  // Month names are looked up in a fixed list, which keeps the parsing independent of the
  // machine's locale.
  static const QStringList kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // openssl pads a one-digit day with a second space, and simplified() folds it. "Jan  1 00:00:00
  // 2020 GMT" then splits into exactly five parts: month, day, time, year and zone. An unknown
  // month gives index -1, so month 0 and an invalid date.
  QStringList parts = text.simplified().split(' ');
  if (parts.size() != 5) return QDateTime();
  QTime time = QTime::fromString(parts[2], "HH:mm:ss");
  QDate date(parts[3].toInt(), kMonths.indexOf(parts[0]) + 1, parts[1].toInt());
  return QDateTime(date, time, Qt::UTC);
}

// The zone fields of `d` are not looked at, so the result is right only for a time already in UTC.
// The CertTime test checks that ASN1_TIME_get returns such times.
QDateTime ToQt(const pdf_datetime& d) {
  return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second), Qt::UTC);
}

// openssl x509's fields of one certificate: "serial", "subject",
// "notBefore", "notAfter", "SHA1 Fingerprint" and each extension's text
// (its lines trimmed, joined by line feeds) under its title.
QMap<QString, QString> OpensslFields(const QString& file) {
  // Walks through the output line by line, with `title` holding the extension that is open. A
  // title line opens one, indented lines add to it, and an unindented "name=value" line closes it.
  QByteArray out;
  int rc = certlab::Exec("openssl",
                         {"x509", "-noout", "-in", file, "-serial", "-subject", "-nameopt",
                          "sep_comma_plus,sname,utf8", "-dates", "-fingerprint", "-sha1", "-ext",
                          "keyUsage,extendedKeyUsage,authorityInfoAccess,crlDistributionPoints"},
                         &out);
  QMap<QString, QString> fields;
  // An empty map tells the caller that openssl failed. The test asserts on it, because looking up
  // fields in an empty map would give empty strings.
  if (rc != 0) return fields;
  QString title;
  for (const QString& raw : QString::fromUtf8(out).split('\n')) {
    if (raw.trimmed().isEmpty()) continue;
    if (raw.startsWith("X509v3 ") || raw.startsWith("Authority Information Access")) {
      // Cut at the first colon, "X509v3 Key Usage: critical" becomes "X509v3 Key Usage", so one
      // key serves critical and non-critical extensions alike.
      title = raw.section(':', 0, 0);
      continue;
    }
    if (raw.startsWith(' ') && !title.isEmpty()) {
      // operator[] creates an empty entry for the first line. Later lines follow after a line
      // feed, so several distribution points stay apart.
      QString& text = fields[title];
      if (!text.isEmpty()) text += '\n';
      text += raw.trimmed();
      continue;
    }
    title.clear();
    QString name = raw.section('=', 0, 0);
    // openssl releases differ in how they write the digest's name, so the key gets one fixed
    // spelling.
    if (name.endsWith("Fingerprint", Qt::CaseInsensitive)) name = "sha1 Fingerprint";
    // Takes everything after the first equals sign. "subject=CN=Alice,O=Example" is stored under
    // "subject" as "CN=Alice,O=Example", with the later signs kept.
    fields[name] = raw.section('=', 1);
  }
  return fields;
}

// Gives our texts the form OpensslFields gives to openssl's: no indentation, no blank lines,
// single line feeds. Comparisons then depend on the words and their line order, not on the layout.
QString Trimmed(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split('\n'))
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  return lines.join('\n');
}

// Compares each getter with what openssl prints for the same file. The files differ on purpose: a
// root, an intermediate, leaves, a self-signed stranger, an expired certificate and one without
// the lab's extensions.
TEST(CertFields, AgreeWithOpensslX509) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  for (const char* name : {"root.pem", "inter.pem", "good.pem", "alice.pem", "twocn.pem",
                           "stranger.pem", "expired.pem"}) {
    SCOPED_TRACE(name);
    QMap<QString, QString> want = OpensslFields(lab->Path(name));
    ASSERT_FALSE(want.isEmpty());
    X509Ptr x(lab->Cert(name));
    ASSERT_TRUE(x);
    CRF_Cert cert(x.get());
    EXPECT_EQ(B(cert.GetSerialNumber()), want["serial"]);
    EXPECT_EQ(W(cert.GetSubject()), want["subject"]);
    EXPECT_EQ(ToQt(cert.GetValidityNotBefore()), OpensslDate(want["notBefore"]));
    EXPECT_EQ(ToQt(cert.GetValidityNotAfter()), OpensslDate(want["notAfter"]));
    vx_binary_buf sha1;
    ASSERT_TRUE(cert.GetFingerPrint_SHA1(sha1));
    // Our hex is lower-case pairs with spaces and openssl's is upper-case pairs with colons, so
    // both are reduced to plain upper-case digits: "0a ff" and "0A:FF" both become "0AFF".
    EXPECT_EQ(B(RF_CertHexStringFromData(sha1)).remove(' ').toUpper(),
              want["sha1 Fingerprint"].remove(':'));
    // For an extension the certificate lacks, the map gives an empty string, so the getter must
    // return empty text too. root.pem, for one, has no extended key usage and no authority
    // information.
    EXPECT_EQ(Trimmed(W(cert.GetKeyUsageString())), want["X509v3 Key Usage"]);
    EXPECT_EQ(Trimmed(W(cert.GetExtendKeyUsageString())), want["X509v3 Extended Key Usage"]);
    EXPECT_EQ(Trimmed(W(cert.GetAuthorityInfo())), want["Authority Information Access"]);
    EXPECT_EQ(Trimmed(W(cert.GetCRLDistributionPoints())), want["X509v3 CRL Distribution Points"]);
    // x509 -req without extensions writes a version 1 certificate.
    EXPECT_EQ(cert.GetVersion(), QString(name) == "twocn.pem" ? 1 : 3);
  }
}

// Checks values that are fixed in the lab's script. alice.pem carries the private extensions,
// twocn.pem has two common names, and stranger.pem has a common name and nothing else.
TEST(CertFields, NamesIdentifiersAndPrivateExtensions) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  X509Ptr alice(lab->Cert("alice.pem")), twocn(lab->Cert("twocn.pem")),
      stranger(lab->Cert("stranger.pem"));
  ASSERT_TRUE(alice && twocn && stranger);
  CRF_Cert a(alice.get());
  // The parts come out in the order of the certificate request, with the mail address last as it
  // was given there.
  EXPECT_EQ(W(a.GetSubject()), "CN=Alice,O=Example,emailAddress=alice@example.org");
  EXPECT_EQ(W(a.GetSubjectOrganizationName()), "Example");
  EXPECT_EQ(W(a.GetIssuerCommonName()), "Lab inter");
  EXPECT_EQ(W(a.GetUserMobile()), "+15550100");
  EXPECT_EQ(W(a.GetUserID()), "u-42");
  // The script writes private extensions for the mobile number, the user id and the picture, but
  // none for this field, so it has to be empty.
  EXPECT_TRUE(a.GetUserIDCard().IsEmpty());
  EXPECT_EQ(B(a.GetSerialNumber()), "01");
  EXPECT_EQ(W(CRF_CertStore::CertToString(alice.get())), "MDE=");
  // With 1 as second argument the mail address follows in angle brackets, and the brackets stay
  // when there is none, as in "Stranger <>". With 0 the result is the name alone.
  EXPECT_EQ(W(CRF_CertStore::GetCertName(alice.get(), 1)), "Alice <alice@example.org>");
  EXPECT_EQ(W(CRF_CertStore::GetCertName(stranger.get(), 1)), "Stranger <>");
  EXPECT_EQ(W(CRF_CertStore::GetCertName(stranger.get(), 0)), "Stranger");
  // The subject is CN=First, CN=Second, O=Lab, and the first of the two common names counts.
  EXPECT_EQ(W(CRF_Cert(twocn.get()).GetSubjectCommonName()), "First");
  // The key identifier is the DER of its OCTET STRING, lower-case pairs.
  EXPECT_TRUE(B(a.GetKeyID()).startsWith("04 14 ")) << a.GetKeyID().c_str();
  // 30 is the DER tag of a SEQUENCE: the whole extension value is shown, not just the key
  // identifier inside it.
  EXPECT_TRUE(B(a.GetAuthorityKeyID()).startsWith("30")) << a.GetAuthorityKeyID().c_str();
  EXPECT_EQ(W(a.GetSignatureAlgorithm()), "ecdsa-with-SHA256");
  vx_binary_buf key;
  a.GetPublicKey(key);
  // One byte for the form plus two coordinates of 32 bytes each: 1 + 32 + 32 = 65.
  EXPECT_EQ(key.GetSize(), 65u);  // an uncompressed P-256 point
  unsigned int usage = a.GetKeyUsage();
  // The mask picks out the two bits the script asked for, and both must be set. The check after it
  // makes sure that a signing leaf does not also claim the right to issue certificates.
  EXPECT_EQ(usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION),
            unsigned(KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION));
  EXPECT_EQ(usage & KU_KEY_CERT_SIGN, 0u);
}

// The picture can be loaded in three ways, each checked here: as a QImage with the PNG's own
// pixels, as a bitmap in which white turns transparent, and as a mask. A certificate without a
// picture must give a null result from all three.
TEST(CertFields, SealPictureHasThePngsPixelsWithWhiteMadeClear) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  X509Ptr alice(lab->Cert("alice.pem"));
  CRF_Cert cert(alice.get());
  // Both images are brought to one format first, since QImage's comparison also looks at the
  // format and would fail for equal pixels stored differently.
  QImage png = QImage::fromData(certlab::SealPng()).convertToFormat(QImage::Format_ARGB32);
  QImage image = cert.LoadSealPic().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image, png);
  float dpiX = 0, dpiY = 0;
  std::unique_ptr<vx_dib_source> dib(cert.LoadSealPic(dpiX, dpiY));
  ASSERT_TRUE(dib);
  // 2835 dots per metre are 72.009 dpi, which a tolerance of 0.01 just lets through.
  EXPECT_NEAR(dpiX, 72.0, 0.01);
  EXPECT_NEAR(dpiY, 72.0, 0.01);
  ASSERT_EQ(dib->GetWidth(), 16);
  ASSERT_EQ(dib->GetHeight(), 8);
  // Reads a scan line as 32-bit ARGB words, with x as the column and y as the row. This relies on
  // the bitmap having 32 bits per pixel.
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(dib->GetScanline(y))[x];
  };
  // White keeps its colour but loses its alpha. The near-white pixel at (2,1) must stay opaque, so
  // only exact white may be cleared.
  EXPECT_EQ(pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(2, 1), 0xFFFEFFFFu);
  std::unique_ptr<vx_dib> mask(cert.LoadSealMask());
  ASSERT_TRUE(mask);
  // The mask holds one byte per pixel and follows the alpha above: 0 where the picture is clear,
  // 255 for the red and the near-white pixel.
  EXPECT_EQ(mask->GetScanline(0)[0], 0);
  EXPECT_EQ(mask->GetScanline(1)[1], 255);
  EXPECT_EQ(mask->GetScanline(1)[2], 255);

  // good.pem is issued without the private extensions, so there is no picture to find.
  X509Ptr good(lab->Cert("good.pem"));
  CRF_Cert plain(good.get());
  EXPECT_TRUE(plain.LoadSealPic().isNull());
  EXPECT_EQ(plain.LoadSealPic(dpiX, dpiY), nullptr);
  EXPECT_EQ(plain.LoadSealMask(), nullptr);
}

// Feeds hand-made ASN.1 times to ASN1_TIME_get and checks the UTC result together with the error
// flag. A refused text must give the epoch, 1970-01-01 00:00:00, and error 1.
TEST(CertTime, ParsesUtcAndGeneralizedTimes) {
  struct Row {
    int type;
    const char* text;
    const char* want;  // yyyy-MM-dd HH:mm:ss in UTC
    int error;
  };
  // A two-digit year from 50 up belongs to the 1900s and a lower one to the 2000s, so 49 and 50
  // sit on either side of the border. Seconds may be missing, and a fraction is dropped. An offset
  // of -0130 is added back: 01:00 becomes 02:30 UTC. The refused rows have month 13, no zone, an
  // odd number of digits and an offset of 13 hours.
  const Row rows[] = {
      {V_ASN1_UTCTIME, "491231235959Z", "2049-12-31 23:59:59", 0},
      {V_ASN1_UTCTIME, "500101000000Z", "1950-01-01 00:00:00", 0},
      {V_ASN1_UTCTIME, "2401011200Z", "2024-01-01 12:00:00", 0},
      {V_ASN1_GENERALIZEDTIME, "20240229120000.123Z", "2024-02-29 12:00:00", 0},
      // The offset is applied: local noon at +08:00 is 04:00 UTC.
      {V_ASN1_GENERALIZEDTIME, "20240101120000+0800", "2024-01-01 04:00:00", 0},
      {V_ASN1_GENERALIZEDTIME, "20240101010000-0130", "2024-01-01 02:30:00", 0},
      {V_ASN1_GENERALIZEDTIME, "20241301000000Z", "1970-01-01 00:00:00", 1},
      {V_ASN1_UTCTIME, "240101120000", "1970-01-01 00:00:00", 1},
      {V_ASN1_UTCTIME, "24010112000Z", "1970-01-01 00:00:00", 1},
      {V_ASN1_GENERALIZEDTIME, "20240101120000+1300", "1970-01-01 00:00:00", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ASN1_STRING* time = ASN1_STRING_type_new(row.type);
    // A length of -1 makes OpenSSL measure the text with strlen and store its own copy.
    ASSERT_TRUE(ASN1_STRING_set(time, row.text, -1));
    // Starts at a value that is neither 0 nor 1, so the check fails if the function does not write
    // the flag.
    int error = -1;
    pdf_datetime d = ASN1_TIME_get(time, &error);
    EXPECT_EQ(error, row.error);
    EXPECT_EQ(ToQt(d).toString("yyyy-MM-dd HH:mm:ss"), row.want);
    // The offset must already be part of the time itself. If it were also left in these fields, a
    // later reader could apply it twice.
    EXPECT_EQ(d.tzHour, 0);
    EXPECT_EQ(d.tzMinute, 0);
    ASN1_STRING_free(time);
  }
  // A null time is an error, not a crash. The flag starts at 0 here, so the 1 has to come from the
  // call.
  int error = 0;
  ASN1_TIME_get(nullptr, &error);
  EXPECT_EQ(error, 1);
}

TEST(CertHex, LowerPairsAndUpperRuns) {
  // The length of 3 is given explicitly. The byte 0xab has its top bit set, so it would print as
  // more than two digits if it were widened as a signed char.
  EXPECT_EQ(B(RF_CertHexStringFromString(vx_string("\x04\x14\xab", 3))), "04 14 ab");
  vx_binary_buf empty;
  EXPECT_TRUE(RF_CertHexStringFromData(empty).IsEmpty());
}

// Covers the way to a file and back, loading from memory, and refused input. The Create functions
// give null on failure, while the Load and Save functions return 1 for success and 0 for failure.
TEST(CertFiles, LoadSaveAndRefuseBadInput) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  std::unique_ptr<CRF_Cert> cert(CRF_Cert::CreateFromPEM(RF_QString2VXWS(lab->Path("good.pem"))));
  ASSERT_TRUE(cert);
  QString der = QString::fromStdString(vxtest::ScratchDir()) + "/good.der";
  ASSERT_EQ(cert->SaveDER(RF_QString2VXWS(der)), 1);
  // openssl reads what we wrote, and we read it back the same.
  QByteArray out;
  ASSERT_EQ(
      certlab::Exec("openssl", {"x509", "-inform", "DER", "-in", der, "-noout", "-serial"}, &out),
      0)
      << out.constData();
  EXPECT_EQ(QString::fromUtf8(out).trimmed(), "serial=" + B(cert->GetSerialNumber()));
  std::unique_ptr<CRF_Cert> back(CRF_Cert::CreateFromDER(RF_QString2VXWS(der)));
  ASSERT_TRUE(back);
  // X509_cmp returns 0 for equal certificates, so the DER file brought back the same one.
  EXPECT_EQ(X509_cmp(back->GetX509(), cert->GetX509()), 0);

  QByteArray pem = lab->Read("good.pem");
  CRF_Cert loaded;
  // Loading twice into one object is deliberate: the second load has to replace the first
  // certificate and still succeed.
  EXPECT_EQ(loaded.LoadPEM(reinterpret_cast<const uint8_t*>(pem.constData()), pem.size()), 1);
  EXPECT_EQ(loaded.LoadPEM(reinterpret_cast<const uint8_t*>(pem.constData()), pem.size()), 1);
  EXPECT_EQ(W(loaded.GetSubjectCommonName()), "good");

  // The PEM frame is correct and the body is valid base64, but the bytes are no certificate. This
  // gets past the PEM layer and fails in the DER parser.
  const char garbage[] = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  EXPECT_EQ(CRF_Cert::CreateFromPEM(reinterpret_cast<const uint8_t*>(garbage), sizeof garbage),
            nullptr);
  // A length of 0 must be refused although the pointer is valid.
  EXPECT_EQ(CRF_Cert::CreateFromDER(reinterpret_cast<const uint8_t*>(garbage), 0), nullptr);
  EXPECT_EQ(CRF_Cert::CreateFromPEM(vx_wstring()), nullptr);
  EXPECT_EQ(CRF_Cert::CreateFromDER(RF_QString2VXWS(lab->Path("missing.der"))), nullptr);
  EXPECT_EQ(loaded.LoadDER(reinterpret_cast<const uint8_t*>(garbage), sizeof garbage), 0);
  EXPECT_EQ(W(loaded.GetSubjectCommonName()), "good");  // a failed load keeps what it had
  EXPECT_EQ(cert->SavePEM(vx_wstring()), 0);
  EXPECT_EQ(cert->SaveDER(RF_QString2VXWS("/nonexistent-dir/x.der")), 0);

  // Detach hands the X509 over and leaves the object empty, so from here on the test has to free
  // it.
  X509* raw = cert->Detach();
  EXPECT_EQ(cert->GetX509(), nullptr);
  X509_free(raw);  // the object no longer frees it
}

// Follows one store through filling, searching, removing, copying and emptying. Certificates and
// CRLs share one list in it, which explains the counts below.
TEST(CertStore, ListsFindsAndRemoves) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  CRF_CertStore store;
  ASSERT_EQ(store.Create(), 1);
  // Empty data is refused with 0, while text without any PEM block is accepted with 1. The return
  // value alone therefore does not prove that something was added; the count does.
  EXPECT_EQ(store.AddLookup(QByteArray()), 0);
  EXPECT_EQ(store.AddLookup("not a bundle"), 1);  // read, with nothing in it
  EXPECT_EQ(store.GetCertCount(), 0);
  // One certificate and three CRLs; a CRL's index gives no certificate.
  ASSERT_EQ(store.AddLookup(lab->Read("bundle.pem")), 1);
  EXPECT_EQ(store.GetCertCount(), 4);
  int crls = 0;
  for (int i = 0; i < store.GetCertCount(); ++i)
    if (!store.GetCert(i)) ++crls;
  EXPECT_EQ(crls, 3);
  // The valid indexes run from 0 to 3. One past the end and a negative one give null, the same
  // answer as for a CRL.
  EXPECT_EQ(store.GetCert(4), nullptr);
  EXPECT_EQ(store.GetCert(-1), nullptr);

  X509Ptr root(lab->Cert("root.pem")), alice(lab->Cert("alice.pem")), good(lab->Cert("good.pem"));
  EXPECT_NE(store.Find(root.get()), nullptr);
  EXPECT_EQ(store.Find(good.get()), nullptr);
  EXPECT_EQ(store.Find(nullptr), nullptr);
  ASSERT_EQ(store.Add(alice.get()), 1);
  // The checks compare pointers: a search by serial string or by name must return the very entry
  // that Find returns, not a second copy.
  EXPECT_EQ(store.StringToCert(L"MDE="), store.Find(alice.get()));
  // alice.pem was issued by "Lab inter", so the name is matched against the certificate's own
  // subject. Case counts, and an empty name finds nothing.
  EXPECT_EQ(store.FindIssuer(L"Alice"), store.Find(alice.get()));
  EXPECT_EQ(store.FindIssuer(L"alice"), nullptr);
  EXPECT_EQ(store.FindIssuer(vx_wstring()), nullptr);
  store.Remove(alice.get());
  EXPECT_EQ(store.Find(alice.get()), nullptr);
  // Removing alice.pem must leave the four entries of the bundle in place.
  EXPECT_EQ(store.GetCertCount(), 4);

  CRF_CertStore copy;
  copy.Create();
  // Copying from a null store is refused with 0, like empty data in AddLookup.
  EXPECT_EQ(copy.LoadFromCertStore(&store), 1);
  EXPECT_EQ(copy.LoadFromCertStore(nullptr), 0);
  // A certificate with the same subject but another key is not trusted.
  X509Ptr stranger(lab->Cert("stranger.pem"));
  EXPECT_EQ(copy.Find(stranger.get()), nullptr);
  store.Empty();
  EXPECT_EQ(store.GetCertCount(), 0);
  EXPECT_EQ(store.LoadFile(lab->Path("missing.pem")), 0);
}

// The reader's trust anchors always come from the shipped bundle, also in
// client mode; trust compares whole certificates, never names.
TEST(CertStore, ReaderTrustsTheShippedBundle) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  ASSERT_TRUE(QDir().mkpath(folder + "/certs"));
  // The reader is expected to find its anchors at certs/cacert.pem below the folder given to
  // CRF_App::Create, so the file must be there before the app and the reader are made. QFile::copy
  // does not overwrite, so the folder must not hold one yet.
  ASSERT_TRUE(QFile::copy(lab->Path("bundle.pem"), folder + "/certs/cacert.pem"));
  while (CRF_App::Get()) CRF_App::Destroy();
  CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  // Turns on the client mode, in which the bundle must still be the source of trust.
  app->m_bEmbedded = 1;
  {
    // The reader lives in an inner block so that it is destroyed before CRF_App::Destroy is called
    // below.
    CRF_Reader reader;
    CRF_CertStore* store = reader.GetSystemCertStore();
    ASSERT_TRUE(store);
    // A second call returns the same store, so the bundle is not loaded into a new one each time.
    EXPECT_EQ(store, reader.GetSystemCertStore());
    EXPECT_EQ(store->GetCertCount(), 4);
    X509Ptr root(lab->Cert("root.pem")), stranger(lab->Cert("stranger.pem"));
    EXPECT_TRUE(CRF_CertStore::CertCanTrust(&reader, root.get()));
    EXPECT_TRUE(CRF_CertStore::IsSystemCert(&reader, root.get()));
    EXPECT_FALSE(CRF_CertStore::CertCanTrust(&reader, stranger.get()));
    // Without a reader there is no store to trust, and the answer must be false even for the real
    // root.
    EXPECT_FALSE(CRF_CertStore::CertCanTrust(nullptr, root.get()));
  }
  CRF_App::Destroy();
}

// Pins down which status codes still allow signing and how their texts begin.
TEST(CertStatus, TextsAndSigningPermission) {
  struct Row {
    int status;
    bool canSign;
    const char* start;
  };
  // Signing stays possible for valid (0), unknown identity (-2) and unknown revocation status
  // (-4). It is refused for invalid (-1), revoked (-3) and out of its validity period (-5). Codes
  // outside 0 to -5, here 1 and -6, allow nothing and have no text.
  const Row rows[] = {
      {0, true, ""},
      {-1, false, "This certificate or one of the certificates in the certificate chain is inv"},
      {-2, true, "The signer's identity is unknown"},
      {-3, false, "Trust for this certificate"},
      {-4, true, "The revocation status of the certificate"},
      {-5, false, "This certificate or one of the certificates in the certificate chain is not"},
      {1, false, ""},
      {-6, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    EXPECT_EQ(CRF_CertStore::CertStatusCanSign(row.status), row.canSign);
    QString text = CRF_CertStore::CertStatusGetString(row.status);
    EXPECT_TRUE(text.startsWith(QLatin1String(row.start)) || !*row.start) << text.toStdString();
    // An empty prefix fits every text, so this line does the work for those rows: the text must be
    // empty exactly when the table's is.
    EXPECT_EQ(text.isEmpty(), QString(row.start).isEmpty());
  }
}

// OpenSSL's verdict as our status code.
int CodeOf(int opensslError) {
  // The input comes from OpensslVerify, where success is -1 and not OpenSSL's own 0. Keep the two
  // in step: a 0 would end up in the default branch.
  switch (opensslError) {
    case -1:
      return 0;  // verified
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:  // an out-of-date CRL proves nothing
      return -4;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return -5;
    // All three mean that no path to a trusted root was found, which leaves the signer unknown
    // rather than proven bad.
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_INVALID_CA:
      return -2;
    case X509_V_ERR_CERT_REVOKED:
      return -3;
    default:
      // Takes whatever is not listed, such as a self-signed leaf (stranger.pem), and also the -100
      // that OpensslVerify returns for output it can't read.
      return -1;
  }
}

// openssl verify's error number, -1 for OK.
int OpensslVerify(const QStringList& args) {
  QByteArray out;
  int rc = certlab::Exec("openssl", QStringList{"verify"} + args, &out);
  // Both signs of success are required, the exit code and the printed ": OK".
  if (rc == 0 && out.contains(": OK")) return -1;
  // openssl prints lines such as "error 20 at 0 depth lookup", which gives 20. When several errors
  // are printed, the first one counts.
  QRegularExpressionMatch m = QRegularExpression("error (\\d+) at").match(QString::fromUtf8(out));
  return m.hasMatch() ? m.captured(1).toInt() : -100;
}

// Runs the same leaf, helper certificates and time through openssl verify and VerifyCert. Each
// must give its own column of the table, and the two must agree through CodeOf, so a change on
// either side shows up.
TEST(CertVerify, AgreesWithOpensslVerify) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  CRF_CertStore store;
  store.Create();
  ASSERT_EQ(store.AddLookup(lab->Read("bundle.pem")), 1);
  long now = QDateTime::currentSecsSinceEpoch();
  X509Ptr good(lab->Cert("good.pem"));
  // The start of good.pem's validity is read from the certificate, as the script sets it to 30
  // days before the lab was made. One second earlier is then the last moment at which it is not
  // yet valid.
  long goodStart = QDateTime(ToQt(CRF_Cert(good.get()).GetValidityNotBefore())).toSecsSinceEpoch();
  struct Row {
    const char* leaf;
    const char* untrusted;  // comma-separated files, or empty
    long attime;            // 0: now
    int opensslError;       // what openssl verify says
    int code;
  };
  // The row for tomorrow lies inside both the leaf's validity of 365 days and the CRLs' 30 days,
  // and has an unrelated certificate among the helpers, which must not disturb the chain. The last
  // two rows need no helpers: inter.pem is signed by the root, and the root is itself in the
  // store.
  const Row rows[] = {
      {"good.pem", "inter.pem", 0, -1, 0},
      {"good.pem", "", 0, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, -2},
      {"expired.pem", "inter.pem", 0, X509_V_ERR_CERT_HAS_EXPIRED, -5},
      // At the signing time the since-expired certificate was good.
      {"expired.pem", "inter.pem", 1590969600 /* 2020-06-01 */, -1, 0},
      // Not yet valid is not time-valid, like expired.
      {"notyet.pem", "inter.pem", 0, X509_V_ERR_CERT_NOT_YET_VALID, -5},
      {"good.pem", "inter.pem", goodStart - 1, X509_V_ERR_CERT_NOT_YET_VALID, -5},
      {"stranger.pem", "", 0, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, -1},
      {"good.pem", "inter.pem,stranger.pem", now + 86400, -1, 0},
      {"inter.pem", "", 0, -1, 0},
      {"root.pem", "", 0, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.leaf) + " / " + row.untrusted + " / " +
                 std::to_string(row.attime));
    // Only the root is given and no CRL option, so openssl judges the chain and the dates here.
    // Revocation has its own tests below.
    QStringList args{"-CAfile", lab->Path("root.pem")};
    STACK_OF(X509)* chain = sk_X509_new_null();
    for (const QString& name : QString(row.untrusted).split(',', Qt::SkipEmptyParts)) {
      args << "-untrusted" << lab->Path(name);
      // Lab::Cert returns a certificate the caller must free. The stack takes it over, and
      // sk_X509_pop_free at the end of the round frees it with the stack.
      sk_X509_push(chain, lab->Cert(name));
    }
    if (row.attime) args << "-attime" << QString::number(row.attime);
    args << lab->Path(row.leaf);
    int error = OpensslVerify(args);
    EXPECT_EQ(error, row.opensslError);
    X509Ptr leaf(lab->Cert(row.leaf));
    pdf_datetime at;
    at.ToGMTDatetime(row.attime);
    // The time is passed only when the row has one. For 0 a null pointer goes in, which means now,
    // and the 1970 date in `at` is not used.
    int code = CRF_CertStore::VerifyCert(store.GetStore(), leaf.get(), chain,
                                         row.attime ? &at : nullptr, 0);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(code, CodeOf(error));
    sk_X509_pop_free(chain, X509_free);
  }
}

// Checks how a signing time and the date of revocation work together, with every CRL that is
// needed already in the store.
TEST(CertVerify, RevocationFromStoredCrlsAgreesWithCrlCheckAll) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  CRF_CertStore store;
  store.Create();
  ASSERT_EQ(store.AddLookup(lab->Read("bundle.pem")), 1);
  long now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    const char* leaf;
    const char* issuer;
    long attime;  // signing time, 0 for none
    int code;
  };
  // The CRLs are made along with the lab, so today. The row for yesterday shows that a CRL issued
  // after the signing time still counts as an answer for that time, and that a later revocation
  // does not spoil an earlier signature.
  const Row rows[] = {
      {"good.pem", "inter.pem", 0, 0},
      {"revoked.pem", "inter.pem", 0, -3},
      // Revoked today: after a signing time yesterday, before one tomorrow.
      {"revoked.pem", "inter.pem", now - 86400, 0},
      {"revoked.pem", "inter.pem", now + 86400, -3},
      // The intermediate is revoked on its issuer's CRL.
      {"under2.pem", "inter2.pem", 0, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.leaf) + " " + std::to_string(row.attime));
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, lab->Cert(row.issuer));
    X509Ptr leaf(lab->Cert(row.leaf));
    pdf_datetime at;
    at.ToGMTDatetime(row.attime);
    int code = CRF_CertStore::VerifyCert(store.GetStore(), leaf.get(), chain,
                                         row.attime ? &at : nullptr, 0);
    EXPECT_EQ(code, row.code);
    // openssl is asked only about the rows without a signing time; the others rest on the table
    // alone.
    if (!row.attime) {
      // bundle.pem serves as both trust file and CRL source, as it holds the root and the current
      // CRLs. -crl_check_all looks at each certificate of the chain, which the under2.pem row
      // needs: there the issuer is revoked, not the leaf.
      int error = OpensslVerify({"-crl_check_all", "-CAfile", lab->Path("bundle.pem"), "-untrusted",
                                 lab->Path(row.issuer), lab->Path(row.leaf)});
      EXPECT_EQ(CodeOf(error), code) << "openssl error " << error;
    }
    sk_X509_pop_free(chain, X509_free);
  }

  // Without any CRL the status is unknown (and may still sign), never valid.
  CRF_CertStore bare;
  // This store gets root.pem alone, so the chain can be built but nothing can be said about
  // revocation.
  bare.Create();
  ASSERT_EQ(bare.AddLookup(lab->Read("root.pem")), 1);
  STACK_OF(X509)* chain = sk_X509_new_null();
  sk_X509_push(chain, lab->Cert("inter.pem"));
  X509Ptr good(lab->Cert("good.pem"));
  EXPECT_EQ(CRF_CertStore::VerifyCert(bare.GetStore(), good.get(), chain, nullptr, 0), -4);
  EXPECT_EQ(OpensslVerify({"-crl_check", "-CAfile", lab->Path("root.pem"), "-untrusted",
                           lab->Path("inter.pem"), lab->Path("good.pem")}),
            X509_V_ERR_UNABLE_TO_GET_CRL);
  sk_X509_pop_free(chain, X509_free);
}

// Every certificate of the chain is asked about, each against a CRL that
// is still current: openssl verify -crl_check_all on the same store and
// certificates agrees, for current CRLs and out-of-date ones.
TEST(CertVerify, OutOfDateCrlsProveNothing) {
  Lab* lab = TheLab();
  ASSERT_TRUE(lab->Ok()) << lab->Error().toStdString();
  long now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    const char* store;
    const char* leaf;
    const char* issuer;
    long attime;  // signing time, 0 for none
    int code;
  };
  // A signing time one day back falls nine days after the old CRL's nextUpdate, so the status is
  // unknown. Twenty days back lies inside its window of 40 to 10 days ago and gives 0. The twins
  // in the last rows share inter's name and key, so good.pem verifies under them too: interrev.pem
  // is on the root's current CRL, while interold.pem is cleared by that CRL although its own
  // distribution point names the old one.
  const Row rows[] = {
      {"bundle.pem", "good.pem", "inter.pem", 0, 0},
      // The root's only CRL (from 40 to 10 days back) is out of date:
      // inter's status is unknown now and at a signing time after the
      // CRL's nextUpdate; at a signing time inside its window it tells
      // that time.
      {"oldbundle.pem", "good.pem", "inter.pem", 0, -4},
      {"oldbundle.pem", "good.pem", "inter.pem", now - 86400, -4},
      {"oldbundle.pem", "good.pem", "inter.pem", now - 20 * 86400, 0},
      // A current CRL that revokes a certificate of the chain decides.
      {"oldbundle.pem", "revoked.pem", "inter.pem", 0, -3},
      {"bundle.pem", "good.pem", "interrev.pem", 0, -3},
      {"bundle.pem", "good.pem", "interold.pem", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.store) + " " + row.leaf + " " + row.issuer + " " +
                 std::to_string(row.attime));
    // A fresh store for each row keeps the CRLs of one bundle from answering for another.
    CRF_CertStore store;
    store.Create();
    ASSERT_EQ(store.AddLookup(lab->Read(row.store)), 1);
    X509Ptr leaf(lab->Cert(row.leaf));
    pdf_datetime at;
    at.ToGMTDatetime(row.attime);
    // The last argument must not change the result here, because nothing answers at the
    // certificates' addresses: a failed download may not turn an unknown status into a valid one,
    // nor hide a revocation found in the store.
    for (int online : {0, 1}) {
      // Built anew for each pass, since the pass frees the stack and its certificates at the end.
      STACK_OF(X509)* chain = sk_X509_new_null();
      sk_X509_push(chain, lab->Cert(row.issuer));
      EXPECT_EQ(CRF_CertStore::VerifyCert(store.GetStore(), leaf.get(), chain,
                                          row.attime ? &at : nullptr, online),
                row.code)
          << "online " << online;
      sk_X509_pop_free(chain, X509_free);
    }
    if (row.attime) continue;
    // The row's own bundle is the trust file, so openssl sees the same root and CRLs as the store,
    // including the out-of-date one.
    int error = OpensslVerify({"-crl_check_all", "-CAfile", lab->Path(row.store), "-untrusted",
                               lab->Path(row.issuer), lab->Path(row.leaf)});
    EXPECT_EQ(CodeOf(error), row.code) << "openssl error " << error;
  }
}

}  // namespace
