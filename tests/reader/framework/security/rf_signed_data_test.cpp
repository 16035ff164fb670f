// Detached signed data over byte ranges, checked by openssl cms -verify,
// openssl asn1parse and openssl ts -verify: a software key, and an RSA
// key reached only through a raw signer as a token would sign.
#include "framework/security/rf_signed_data.h"

#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

#include <gtest/gtest.h>

#include "../network/zaz_stand_in.h"
#include "cert_lab.h"
#include "test_support.h"
#include "vx/vx_memory.h"

namespace {

using certlab::Lab;

// Lets a unique_ptr release an OpenSSL key, so a test that leaves early through ASSERT does not
// leak it.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// A short write counts as failure. The file is closed when the function returns, so the data is on
// disk before openssl is started on it.
bool WriteFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The scripts lie beside the tests, not in the data directory, hence the step up. cleanPath
// resolves the "..".
QString ScriptPath(const char* name) {
  return QDir::cleanPath(QString::fromUtf8(VX_TEST_DATA_DIR) +
                         QStringLiteral("/../reader/framework/security/") + name);
}

using certlab::StartWithPort;

// An RSA signer "rsa.pem"/"rsa.key" issued by the lab's intermediate, for
// the raw-signer path (tokens sign with CKM_RSA_PKCS).
const char kRsaScript[] = R"SH(
set -e
cd "$LAB"
[ -f rsa.pem ] && exit 0
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key 2>/dev/null
openssl req -new -key rsa.key -subj "/CN=Token Signer/O=Lab" -out rsa.csr
printf 'keyUsage = critical,digitalSignature,nonRepudiation\nextendedKeyUsage = emailProtection\n' > rsa.ext
openssl x509 -req -in rsa.csr -CA inter.pem -CAkey inter.key -set_serial 77 -days 30 \
  -extfile rsa.ext -out rsa.pem 2>/dev/null
)SH";

// The lab and its RSA signer are made once for the suite, while the scratch directory and the
// chain belong to each test. Sign and SignedRanges must agree on which bytes of m_Content are
// covered.
class SignedData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Failures are only remembered here. SetUp then reports them with their text in each test, and
    // it checks the lab first because the script does not run when the lab failed.
    s_Lab = Lab::Get(certlab::Ports());
    if (!s_Lab->Ok()) return;
    s_Error = s_Lab->Run(kRsaScript, "making the RSA signer");
  }
  void SetUp() override {
    ASSERT_TRUE(s_Lab->Ok()) << s_Lab->Error().toStdString();
    ASSERT_TRUE(s_Error.isEmpty()) << s_Error.toStdString();
    m_Dir = QString::fromStdString(vxtest::ScratchDir());
    m_Chain = sk_X509_new_null();
    // The stack takes over the certificate, and TearDown frees both together. Signers only borrow
    // the stack.
    sk_X509_push(m_Chain, s_Lab->Cert("inter.pem"));
  }
  // This also runs when SetUp stopped early. The chain is then still null, which sk_X509_pop_free
  // accepts.
  void TearDown() override { sk_X509_pop_free(m_Chain, X509_free); }

  KeyPtr Key(const char* name) const {
    QByteArray pem = s_Lab->Read(name);
    // The memory BIO reads straight from the byte array without copying it, so the array has to
    // live until the BIO is freed.
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    // An unreadable PEM gives a null key, and the returned pointer is then empty.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return KeyPtr(key);
  }

  // A raw signer over "rsa.key" that records what it was given.
  RF_RawSigner RsaShim(QByteArray* seen, bool refuse = false) {
    // A lambda that captured a unique_ptr could not be copied. The shared pointer lets signers be
    // copied between rows and structures, and the last copy frees the key.
    auto key = std::shared_ptr<EVP_PKEY>(Key("rsa.key").release(), EVP_PKEY_free);
    return [key, seen, refuse](const unsigned char* data, unsigned length, QByteArray* sig) {
      *seen = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length));
      // The input has been recorded by now, so a refusing signer still shows what it was asked to
      // sign.
      if (refuse) return false;
      EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.get(), nullptr);
      size_t size = 0;
      // No digest is set on the context, so OpenSSL pads and signs the given bytes as they are,
      // and the caller has to supply a complete DigestInfo. The call without a buffer only asks
      // for the largest signature size.
      bool ok = ctx && EVP_PKEY_sign_init(ctx) == 1 &&
                EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                EVP_PKEY_sign(ctx, nullptr, &size, data, length) == 1;
      if (ok) {
        sig->resize(static_cast<int>(size));
        ok = EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(sig->data()), &size, data,
                           length) == 1;
        // The second call writes the real length into size, and the array is cut to it.
        sig->resize(static_cast<int>(size));
      }
      EVP_PKEY_CTX_free(ctx);
      return ok;
    };
  }

  // Signs two ranges of `m_Content` (a hole in the middle, as in a PDF);
  // the DER, or empty on failure (then the outputs must stay untouched).
  QByteArray Sign(const RF_SignedDataSigner& signer, const RF_TimeStampServer& tsa = {}) {
    const unsigned char* base = reinterpret_cast<const unsigned char*>(m_Content.constData());
    // The first range is the 10 bytes up to and including "<", the second starts at offset 20 with
    // ">". The ten zeros between them stay unsigned, like the place of the signature in a PDF.
    const unsigned char* ranges[] = {base, base + 20};
    unsigned lengths[] = {10, static_cast<unsigned>(m_Content.size() - 20)};
    // Both outputs start with recognisable values, a local address and 12345, so a write on the
    // failure path is noticed even if it only stored null or zero.
    unsigned char sentinel = 0;
    unsigned char* out = &sentinel;
    unsigned outLength = 12345;
    if (!RF_SignedData(ranges, lengths, 2, signer, tsa, out, outLength)) {
      EXPECT_EQ(out, &sentinel);
      EXPECT_EQ(outLength, 12345u);
      return QByteArray();
    }
    // The constructor copies the hex, so the buffer from RF_SignedData, which the caller has to
    // free, can go at once.
    QByteArray hex(reinterpret_cast<const char*>(out), static_cast<int>(outLength));
    VX_FreeMemory(out);
    EXPECT_EQ(hex.toUpper(), hex);
    EXPECT_EQ(hex.size() % 2, 0);
    QByteArray der = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits. Comparing the sizes shows whether any were
    // dropped.
    EXPECT_EQ(der.size() * 2, hex.size());
    return der;
  }

  // Has to match the ranges in Sign: bytes 0 to 9, then everything from 20 on. This is the content
  // openssl is given for the detached signature.
  QByteArray SignedRanges() const { return m_Content.left(10) + m_Content.mid(20); }

  static Lab* s_Lab;
  static QString s_Error;
  QString m_Dir;
  STACK_OF(X509) * m_Chain = nullptr;
  QByteArray m_Content = "%PDF-1.7 <0000000000> and the rest of the file\n";
};

Lab* SignedData::s_Lab = nullptr;
QString SignedData::s_Error;

// Runs both ways of signing, each with and without the chain. openssl judges the result first,
// then the structure is read through asn1parse and the PKCS7 functions.
TEST_F(SignedData, VerifiesWithOpensslAndCarriesSha256AttributesAndChain) {
  KeyPtr ecKey = Key("leaf.key");
  X509Ptr ecCert(s_Lab->Cert("good.pem"));
  X509Ptr rsaCert(s_Lab->Cert("rsa.pem"));
  QByteArray seen;
  struct Row {
    const char* name;
    bool raw;
    bool chain;
  };
  const Row rows[] = {
      {"software key with chain", false, true},
      {"software key alone", false, false},
      {"raw signer with chain", true, true},
      {"raw signer alone", true, false},
  };
  // Each row signs anew and overwrites the same scratch files.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RF_SignedDataSigner signer;
    signer.chain = row.chain ? m_Chain : nullptr;
    if (row.raw) {
      signer.cert = rsaCert.get();
      signer.raw = RsaShim(&seen);
    } else {
      signer.cert = ecCert.get();
      signer.key = ecKey.get();
    }
    QByteArray der = Sign(signer);
    ASSERT_FALSE(der.isEmpty());
    ASSERT_TRUE(WriteFile(m_Dir + "/sig.der", der));
    ASSERT_TRUE(WriteFile(m_Dir + "/ranges.bin", SignedRanges()));
    // One extra byte at the end is enough to change the digest, so verification against this file
    // has to fail.
    ASSERT_TRUE(WriteFile(m_Dir + "/other.bin", SignedRanges() + "x"));
    // Without the chain in the signature openssl must trust the intermediate
    // (its -certfile does not help build the chain).
    ASSERT_TRUE(WriteFile(m_Dir + "/trusted.pem",
                          s_Lab->Read("root.pem") + (row.chain ? "" : s_Lab->Read("inter.pem"))));
    // The content file is left off the end because the two calls below differ only in it.
    QStringList verify = {"cms", "-verify", "-binary", "-inform", "DER", "-in"};
    verify << m_Dir + "/sig.der"
           << "-CAfile" << m_Dir + "/trusted.pem"
           << "-out" << m_Dir + "/null.out";
    QByteArray out;
    EXPECT_EQ(
        certlab::Exec("openssl", verify + QStringList{"-content", m_Dir + "/ranges.bin"}, &out), 0)
        << out.constData();
    EXPECT_NE(
        certlab::Exec("openssl", verify + QStringList{"-content", m_Dir + "/other.bin"}, &out), 0)
        << "other content must not verify";

    ASSERT_EQ(
        certlab::Exec("openssl", {"asn1parse", "-inform", "DER", "-in", m_Dir + "/sig.der"}, &out),
        0);
    // The signature should name SHA-256 throughout, so a single sha1 anywhere in the listing fails
    // the test.
    EXPECT_TRUE(out.contains(":sha256")) << out.constData();
    EXPECT_FALSE(out.contains(":sha1")) << out.constData();
    int contentType = out.indexOf(":contentType");
    int signingTime = out.indexOf(":signingTime");
    int messageDigest = out.indexOf(":messageDigest");
    // indexOf gives -1 for a missing attribute, and the chain of comparisons catches that as well.
    // The expected order is that of a DER set, sorted by encoding: the attributes begin 30 18, 30
    // 1c and 30 2f.
    EXPECT_TRUE(contentType > 0 && contentType < signingTime && signingTime < messageDigest)
        << out.constData();
    EXPECT_FALSE(out.contains(":id-smime-aa-timeStampToken"));

    // d2i_PKCS7 moves the pointer it is given, so it works on a separate one.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS7* p7 = d2i_PKCS7(nullptr, &p, der.size());
    ASSERT_TRUE(p7);
    EXPECT_EQ(PKCS7_get_detached(p7), 1);
    STACK_OF(X509)* certs = p7->d.sign->cert;
    // The signer's own certificate is always included, and the chain adds the intermediate. The
    // counts are therefore 1 and 2.
    ASSERT_EQ(sk_X509_num(certs), row.chain ? 2 : 1);
    EXPECT_EQ(X509_cmp(sk_X509_value(certs, 0), signer.cert), 0);  // signer first
    if (row.chain) {
      EXPECT_EQ(X509_cmp(sk_X509_value(certs, 1), sk_X509_value(m_Chain, 0)), 0);
    }
    PKCS7_SIGNER_INFO* si = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
    // Version 1 is the form that names the signer by issuer and serial number.
    EXPECT_EQ(ASN1_INTEGER_get(si->version), 1);
    EXPECT_EQ(si->unauth_attr, nullptr);
    PKCS7_free(p7);

    if (row.raw) {
      // The raw signer gets a DigestInfo for SHA-256 with NULL parameters.
      ASSERT_EQ(seen.size(), 51);
      EXPECT_EQ(seen.left(19).toHex(' '),
                "30 31 30 0d 06 09 60 86 48 01 65 03 04 02 01 05 00 04 20");
    }
  }
}

// Every refusal goes through Sign, which itself checks that the outputs were left alone. An empty
// result is all that is left to test for each row.
TEST_F(SignedData, RefusedSignersFailAndLeaveOutputsUntouched) {
  KeyPtr ecKey = Key("leaf.key");
  KeyPtr rsaKey = Key("rsa.key");
  X509Ptr ecCert(s_Lab->Cert("good.pem"));
  X509Ptr rsaCert(s_Lab->Cert("rsa.pem"));
  QByteArray seen;
  struct Row {
    const char* name;
    X509* cert;
    EVP_PKEY* key;
    RF_RawSigner raw;
  };
  // Each row breaks one condition: certificate present, a key or raw signer present, key matching
  // the certificate, raw signer succeeding, and RSA for the raw path.
  const Row rows[] = {
      {"no certificate", nullptr, ecKey.get(), nullptr},
      {"no key and no raw signer", ecCert.get(), nullptr, nullptr},
      {"key of another certificate", ecCert.get(), rsaKey.get(), nullptr},
      {"raw signer that refuses", rsaCert.get(), nullptr, RsaShim(&seen, true)},
      {"raw signer for a non-RSA certificate", ecCert.get(), nullptr, RsaShim(&seen)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RF_SignedDataSigner signer;
    signer.cert = row.cert;
    signer.key = row.key;
    signer.raw = row.raw;
    EXPECT_TRUE(Sign(signer).isEmpty());
  }
  // Ranges that are missing are refused too.
  RF_SignedDataSigner signer;
  signer.cert = ecCert.get();
  signer.key = ecKey.get();
  unsigned char* out = nullptr;
  unsigned outLength = 0;
  unsigned lengths[] = {4};
  // First the array of ranges itself is null, then an array is given whose single entry is null
  // although its length says 4. Both are refused with 0.
  EXPECT_EQ(RF_SignedData(nullptr, lengths, 1, signer, {}, out, outLength), 0);
  const unsigned char* ranges[] = {nullptr};
  EXPECT_EQ(RF_SignedData(ranges, lengths, 1, signer, {}, out, outLength), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SignedData, TimeStampTokenOverTheSignatureValuePassesOpensslTs) {
  QProcess tsaProcess;
  int port =
      StartWithPort(tsaProcess, "python3", {ScriptPath("tsa_stand_in.py"), s_Lab->Dir(), "good"});
  ASSERT_NE(port, 0);
  KeyPtr ecKey = Key("leaf.key");
  X509Ptr ecCert(s_Lab->Cert("good.pem"));
  X509Ptr rsaCert(s_Lab->Cert("rsa.pem"));
  QByteArray seen;
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw signer" : "software key");
    RF_SignedDataSigner signer;
    signer.chain = m_Chain;
    signer.cert = raw ? rsaCert.get() : ecCert.get();
    if (raw)
      signer.raw = RsaShim(&seen);
    else
      signer.key = ecKey.get();
    RF_TimeStampServer tsa;
    tsa.url = QString("http://127.0.0.1:%1/tsa").arg(port);
    QByteArray der = Sign(signer, tsa);
    ASSERT_FALSE(der.isEmpty());
    ASSERT_TRUE(WriteFile(m_Dir + "/sig.der", der));
    QByteArray out;
    ASSERT_EQ(
        certlab::Exec("openssl", {"asn1parse", "-inform", "DER", "-in", m_Dir + "/sig.der"}, &out),
        0);
    EXPECT_TRUE(out.contains(":id-smime-aa-timeStampToken")) << out.constData();

    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS7* p7 = d2i_PKCS7(nullptr, &p, der.size());
    ASSERT_TRUE(p7);
    PKCS7_SIGNER_INFO* si = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0);
    // The token must be the only unsigned attribute. A signature without a time stamp has none at
    // all.
    ASSERT_EQ(sk_X509_ATTRIBUTE_num(si->unauth_attr), 1);
    ASN1_TYPE* value = PKCS7_get_attribute(si, NID_id_smime_aa_timeStampToken);
    ASSERT_TRUE(value);
    // For a sequence, ASN1_TYPE keeps the complete encoding with its header, so these bytes can be
    // written out as a token file unchanged.
    ASSERT_EQ(value->type, V_ASN1_SEQUENCE);
    QByteArray token(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value->value.sequence)),
                     ASN1_STRING_length(value->value.sequence));
    // The stamp covers the signature value, not the document.
    QByteArray signature(reinterpret_cast<const char*>(ASN1_STRING_get0_data(si->enc_digest)),
                         ASN1_STRING_length(si->enc_digest));
    // The token and the signature point into this structure. Both were copied into byte arrays
    // above, so it can be freed before they are used.
    PKCS7_free(p7);
    ASSERT_TRUE(WriteFile(m_Dir + "/token.der", token));
    ASSERT_TRUE(WriteFile(m_Dir + "/sigvalue.bin", signature));
    ASSERT_TRUE(WriteFile(m_Dir + "/ranges.bin", SignedRanges()));
    // -token_in tells openssl that the input is a bare token and not a whole time stamp response.
    // The list ends with -data so that the file to check can be appended.
    QStringList verify = {"ts",
                          "-verify",
                          "-token_in",
                          "-in",
                          m_Dir + "/token.der",
                          "-CAfile",
                          s_Lab->Path("root.pem"),
                          "-untrusted",
                          s_Lab->Path("inter.pem"),
                          "-data"};
    EXPECT_EQ(certlab::Exec("openssl", verify + QStringList{m_Dir + "/sigvalue.bin"}, &out), 0)
        << out.constData();
    EXPECT_TRUE(out.contains("Verification: OK")) << out.constData();
    // The counter-check: the same token must fail over the signed ranges, which shows that the
    // stamp was not made over the document.
    EXPECT_NE(certlab::Exec("openssl", verify + QStringList{m_Dir + "/ranges.bin"}, &out), 0);
    // The stamped signature still verifies as a whole.
    EXPECT_EQ(certlab::Exec("openssl",
                            {"cms", "-verify", "-binary", "-inform", "DER", "-in",
                             m_Dir + "/sig.der", "-content", m_Dir + "/ranges.bin", "-CAfile",
                             s_Lab->Path("root.pem"), "-out", m_Dir + "/null.out"},
                            &out),
              0)
        << out.constData();
  }
  tsaProcess.kill();
  tsaProcess.waitForFinished(5000);

  // An authority that cannot be reached leaves the signature unstamped.
  RF_SignedDataSigner signer;
  signer.cert = ecCert.get();
  signer.key = ecKey.get();
  RF_TimeStampServer tsa;
  tsa.url = QString("http://127.0.0.1:%1/tsa").arg(nettest::ClosedPort());
  // Signing still succeeds when the time stamp cannot be fetched. The caller learns of it only
  // from the missing unsigned attributes, which are null here as with no server given.
  QByteArray der = Sign(signer, tsa);
  ASSERT_FALSE(der.isEmpty());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
  PKCS7* p7 = d2i_PKCS7(nullptr, &p, der.size());
  ASSERT_TRUE(p7);
  EXPECT_EQ(sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7), 0)->unauth_attr, nullptr);
  PKCS7_free(p7);
}

}  // namespace
