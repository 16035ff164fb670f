// The request and its seal mask, judged by openssl and ImageMagick.
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "certmaker_fixture.h"

namespace certtest {
namespace {

const char kFont[] = "DejaVu Sans";

QByteArray ReqText(const QByteArray& pem) {
  return Tool("openssl", {"req", "-noout", "-text", "-verify"}, pem);
}

// The seal-mask extension's octets as openssl asn1parse locates them in the
// request's DER (the OCTET STRING right after the identifier).
QByteArray MaskOctets(const QByteArray& pem) {
  QByteArray der = Tool("openssl", {"req", "-outform", "DER"}, pem);
  QByteArray parsed = Tool("openssl", {"asn1parse", "-inform", "DER"}, der);
  QList<QByteArray> lines = parsed.split('\n');
  QRegularExpression octet(
      QStringLiteral("^\\s*(\\d+):d=\\d+\\s+hl=(\\d+)\\s+l=\\s*(\\d+) prim: OCTET STRING"));
  for (int i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].contains("2.16.840.1.559017.1.2")) continue;
    QRegularExpressionMatch match = octet.match(QString::fromLatin1(lines[i + 1]));
    if (!match.hasMatch()) return QByteArray();
    int at = match.captured(1).toInt() + match.captured(2).toInt();
    return der.mid(at, match.captured(3).toInt());
  }
  return QByteArray();
}

TEST_F(CertMakerTest, RequestIsVersionZeroRsa2048Sha256WithSubjectOrderAndExtensions) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  // The record's strength never changes the key or the digest.
  for (int strength : {1024, 2048, 0, 4096}) {
    SCOPED_TRACE(strength);
    TabrixUserRecord user = User("c1", "Wang Wu");
    user["encryptStrength"] = strength;
    QByteArray csr, pub, key;
    ASSERT_EQ(TABRIX_OK, Tabrix_MakeCertCSR(user, kFont, csr, pub, key));
    QByteArray text = ReqText(csr);
    EXPECT_TRUE(text.contains("Version: 1 (0x0)")) << text.constData();
    EXPECT_TRUE(text.contains("Public-Key: (2048 bit)"));
    EXPECT_TRUE(text.contains("Exponent: 65537 (0x10001)"));
    EXPECT_TRUE(text.contains("Signature Algorithm: sha256WithRSAEncryption"));
    EXPECT_TRUE(
        text.contains("Subject: CN = Wang Wu, O = Test Org, OU = Trials, C = CN, "
                      "ST = Beijing, L = Haidian, emailAddress = user@example.com"));
    int usage = text.indexOf("X509v3 Key Usage: critical");
    int netscape = text.indexOf("Netscape Cert Type:");
    int mask = text.indexOf("2.16.840.1.559017.1.2:");
    EXPECT_TRUE(usage > 0 && netscape > usage && mask > netscape);
    EXPECT_TRUE(text.contains("Digital Signature, Key Encipherment"));
    EXPECT_TRUE(text.contains("SSL Client, S/MIME"));
    EXPECT_FALSE(text.mid(mask, 40).contains("critical"));
    // The public key given beside the request is the request's key.
    QByteArray reqKey = Tool("openssl", {"req", "-noout", "-pubkey"}, csr);
    EXPECT_EQ(reqKey, pub);
    EXPECT_TRUE(key.startsWith("-----BEGIN PRIVATE KEY-----"));
  }
  // A verify run also checks the request openssl accepts; the verify line
  // goes to standard error.
  QByteArray csr, pub, key, errors;
  ASSERT_EQ(TABRIX_OK, Tabrix_MakeCertCSR(User("c1", "Li"), kFont, csr, pub, key));
  Tool("openssl", {"req", "-noout", "-verify"}, csr, &errors);
  EXPECT_TRUE(errors.contains("verify OK")) << errors.constData();
}

TEST_F(CertMakerTest, MaskExtensionHoldsOurBmpByteForByte) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  TabrixUserRecord user = User("c1", "Zhao Liu");
  QByteArray bmp =
      tabrix_image_to_image_data(tabrix_text_to_seal_mask("Zhao Liu", kFont, 9, Qt::black));
  ASSERT_TRUE(bmp.startsWith("BM"));
  QByteArray csr, pub, key;
  ASSERT_EQ(TABRIX_OK, Tabrix_MakeCertCSR(user, kFont, csr, pub, key));
  QByteArray octets = MaskOctets(csr);
  EXPECT_TRUE(octets.startsWith("BM"));
  EXPECT_EQ(bmp, octets);
  // Both ways: the file openssl's offsets cut out is cmp-equal to ours.
  QTemporaryDir dir;
  QFile a(dir.path() + "/ours.bmp"), b(dir.path() + "/theirs.bmp");
  ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
  a.write(bmp);
  b.write(octets);
  a.close();
  b.close();
  EXPECT_FALSE(Tool("cmp", {a.fileName(), b.fileName()}).isNull());
  // A request without a mask carries no such extension.
  ASSERT_EQ(TABRIX_OK, Tabrix_MakeCertCSRWithMask(user, QByteArray(), csr, pub, key));
  EXPECT_FALSE(ReqText(csr).contains("559017"));
}

TEST_F(CertMakerTest, MaskIsOneBitAt300DpiWithTheBmpSize) {
  ASSERT_TRUE(vxtest::RequireTool("identify"));
  struct Case {
    const char* text;
    float size;
  } cases[] = {{"A", 9}, {"Wang Wu", 10.5f}, {"Zhang San Feng", 12}, {"\u5f20\u4e09", 16}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QImage mask = tabrix_text_to_seal_mask(QString::fromUtf8(c.text), kFont, c.size, Qt::red);
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(QImage::Format_Mono, mask.format());
    EXPECT_EQ(0xFFFFFFFFu, mask.color(0) | 0xFF000000u);
    EXPECT_EQ(0xFFFF0000u, mask.color(1));
    QByteArray bmp = tabrix_image_to_image_data(mask);
    int rows = (mask.width() + 31) / 32;
    EXPECT_EQ(62 + 4 * rows * mask.height(), bmp.size());
    QString path = dir.path() + "/mask.bmp";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    QByteArray seen =
        Tool("identify", {"-units", "PixelsPerCentimeter", "-format", "%w %h %z %x", path});
    QStringList fields = QString::fromLatin1(seen).split(' ');
    ASSERT_EQ(4, fields.size()) << seen.constData();
    EXPECT_EQ(QString::number(mask.width()), fields[0]);
    EXPECT_EQ(QString::number(mask.height()), fields[1]);
    EXPECT_EQ("1", fields[2]);
    EXPECT_NEAR(118.11, fields[3].toDouble(), 0.005);
  }
  EXPECT_TRUE(tabrix_text_to_seal_mask("", kFont, 9, Qt::black).isNull());
  EXPECT_TRUE(tabrix_image_to_image_data(QImage()).isEmpty());
}

TEST_F(CertMakerTest, FontPointsFollowTheScreen) {
  // Sizes are drawn at 300 dpi: "Wuhao" (10.5 points) on 96 and 72 dpi.
  EXPECT_EQ(32, tabrix_seal_font_points(10.5f, 96));
  EXPECT_EQ(43, tabrix_seal_font_points(10.5f, 72));
  EXPECT_EQ(68, tabrix_seal_font_points(22, 96));
}

TEST_F(CertMakerTest, RefusedRecordsFailBeforeAnyKey) {
  struct Case {
    const char* key;
    QString value;
    int code;
  } cases[] = {
      {"CommonName", "", TABRIX_ERR_USER},
      {"CountryName", "CHN", TABRIX_ERR_REQUEST},
      {"CommonName", QString(65, 'x'), TABRIX_ERR_REQUEST},
      {"EmailAddress", QString::fromUtf8("z\u00e4@example.com"), TABRIX_ERR_REQUEST},
      {"ProvinceName", QString(129, 'p'), TABRIX_ERR_REQUEST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TabrixUserRecord user = User("c1", "Name");
    user[c.key] = c.value;
    QByteArray csr("kept"), pub("kept"), key("kept");
    EXPECT_EQ(c.code, Tabrix_MakeCertCSR(user, kFont, csr, pub, key));
    EXPECT_EQ("kept", csr);
    EXPECT_EQ("kept", key);
  }
  // The mask's limit is on its bytes, checked before the key: exactly 4096
  // passes, 4097 does not.
  TabrixUserRecord user = User("c1", "Name");
  QByteArray csr, pub, key;
  EXPECT_EQ(TABRIX_OK, Tabrix_MakeCertCSRWithMask(user, QByteArray(4096, 'B'), csr, pub, key));
  EXPECT_EQ(TABRIX_ERR_MASK_SIZE,
            Tabrix_MakeCertCSRWithMask(user, QByteArray(4097, 'B'), csr, pub, key));
  // A name whose picture is over 4K at its size fails the same way.
  user["fontSize"] = 72;
  EXPECT_EQ(TABRIX_ERR_MASK_SIZE, Tabrix_MakeCertCSR(user, kFont, csr, pub, key));
}

TEST_F(CertMakerTest, EmptyOptionalFieldsAreLeftOut) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  TabrixUserRecord user = User("c1", "Only Name");
  for (const char* key :
       {"OrgName", "OrgUnitName", "CountryName", "ProvinceName", "LocalityName", "EmailAddress"})
    user.remove(key);
  user["EmailAddress"] = "";
  QByteArray csr, pub, key;
  ASSERT_EQ(TABRIX_OK, Tabrix_MakeCertCSR(user, kFont, csr, pub, key));
  QByteArray text = ReqText(csr);
  EXPECT_TRUE(text.contains("Subject: CN = Only Name\n")) << text.constData();
}

}  // namespace
}  // namespace certtest
