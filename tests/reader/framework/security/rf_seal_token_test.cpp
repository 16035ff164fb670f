// Token seals on softhsm2 tokens made per test: the store's seals against
// pkcs11-tool -L and -O, unlocking with the PIN, and token signing checked
// by openssl cms -verify and by the calls the recording library saw.
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <memory>

#include <gtest/gtest.h>

#include "cert_lab.h"
#include "event_reader.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/security/rf_seal.h"
#include "framework/security/rf_signed_data.h"
#include "token_lab.h"
#include "vx/vx_memory.h"

namespace {

using certlab::EventReader;
using certlab::Lab;
using tokenlab::Tokens;

// An RSA key and certificate from the lab's intermediate ("tok.key",
// "tok.der"), a second certificate with the same common name ("twin.der"),
// and a certificate whose key no token holds ("lone.der").
const char kScript[] = R"SH(
set -e
cd "$LAB"
[ -f lone.der ] && exit 0
cert() {  # key name subject
  openssl req -new -key $1 -subj "$3" -out $2.csr
  openssl x509 -req -in $2.csr -CA inter.pem -CAkey inter.key -set_serial $RANDOM -days 30 \
    -outform DER -out $2.der 2>/dev/null
}
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out tok.key 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out lone.key 2>/dev/null
cert tok.key tok "/CN=Token Signer/O=Lab"
cert lone.key twin "/CN=Token Signer/O=Elsewhere"
cert lone.key lone "/CN=Lone Signer/O=Lab"
openssl x509 -in inter.pem -outform DER -out inter.der
)SH";

const char kSigner[] = "Token Signer";

// An object that pkcs11-tool -O lists: the first line of its block (its
// kind) and the "name: value" lines under it, quotes taken off.
struct ListedObject {
  QString kind;
  QMap<QString, QString> fields;
};

// The public objects of a token, as pkcs11-tool lists them without login.
QList<ListedObject> ListObjects(Tokens& tokens, const QString& token) {
  QByteArray out;
  EXPECT_EQ(tokens.Tool({"--token-label", token, "--list-objects"}, &out), 0) << out.constData();
  QList<ListedObject> objects;
  for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
    if (!line.startsWith(' ')) {
      objects.append({line, {}});
      continue;
    }
    int colon = line.indexOf(':');
    if (objects.isEmpty() || colon < 0) continue;
    QString value = line.mid(colon + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
      value = value.mid(1, value.size() - 2);
    objects.last().fields[line.left(colon).trimmed()] = value;
  }
  return objects;
}

class TokenSeals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Lab = Lab::Get(certlab::Ports());
    if (!s_Lab->Ok()) return;
    s_Error = s_Lab->Run(kScript, "making the certificates");
    QFile png(s_Lab->Path("seal.png"));
    if (png.open(QIODevice::WriteOnly)) png.write(certlab::SealPng());
  }
  void SetUp() override {
    ASSERT_TRUE(s_Lab->Ok()) << s_Lab->Error().toStdString();
    ASSERT_TRUE(s_Error.isEmpty()) << s_Error.toStdString();
    m_Tokens.reset(new Tokens);
  }
  // Token "Key1": the signer's key and certificate (ID 01) and, as asked,
  // the seal picture as a public or private data object.
  void MakeKey1(bool publicPicture, bool privatePicture) {
    ASSERT_EQ(m_Tokens->Init("Key1"), "");
    ASSERT_EQ(m_Tokens->Write("Key1", kSigner, "privkey", s_Lab->Path("tok.key"), "01"), "");
    ASSERT_EQ(m_Tokens->Write("Key1", kSigner, "cert", s_Lab->Path("tok.der"), "01"), "");
    if (publicPicture) {
      ASSERT_EQ(m_Tokens->Write("Key1", kSigner, "data", s_Lab->Path("seal.png")), "");
    }
    if (privatePicture) {
      ASSERT_EQ(m_Tokens->Write("Key1", kSigner, "data", s_Lab->Path("seal.png"), "", true), "");
    }
  }
  // The reader's store listing token seals only, through the shim.
  CRF_SealStore* Store(EventReader& reader) {
    reader.SetSealSources(RF_SEALS_TOKEN);
    CRF_SealStore* store = reader.GetSealStore();
    store->SetPkcs11Mgr(&m_Manager);
    if (!m_Manager.GetProviderCount()) m_Manager.AttachProvider(RF_QString2VXWS(tokenlab::Shim()));
    store->RefreshSeals();
    return store;
  }
  QString SealName(const QString& cn, const QString& label) {
    return cn + "---" + label.leftJustified(32) + ":" + m_Tokens->Serial(label).leftJustified(16);
  }
  CRF_Seal* Find(CRF_SealStore* store, const QString& name) {
    return store->GetSeal(RF_QString2VXWS(name));
  }
  void TearDown() override {
    m_Manager.DetachAllProviders();
    qunsetenv("VX_P11_SHIM_LOGIN_RV");
  }
  static Lab* s_Lab;
  static QString s_Error;
  std::unique_ptr<Tokens> m_Tokens;
  CRF_Pkcs11Mgr m_Manager;
};

Lab* TokenSeals::s_Lab = nullptr;
QString TokenSeals::s_Error;

TEST_F(TokenSeals, StoreListsTheTokensCertificates) {
  MakeKey1(true, false);
  // A second token: a certificate without key, and a twin of the signer's
  // name written after it.
  ASSERT_EQ(m_Tokens->Init("Key2"), "");
  ASSERT_EQ(m_Tokens->Write("Key2", "Lone Signer", "cert", s_Lab->Path("lone.der"), "07"), "");
  ASSERT_EQ(m_Tokens->Write("Key1", kSigner, "cert", s_Lab->Path("twin.der"), "02"), "");
  EventReader reader;
  CRF_SealStore* store = Store(reader);
  QStringList names;
  for (int i = 0; i < store->GetSealCount(); ++i)
    names << RF_VXWS2QString(store->GetSeal(i)->GetName().c_str());
  names.sort();
  // Blanks of the label and serial fields are kept.
  QString key1 = SealName(kSigner, "Key1");
  QString key2 = SealName("Lone Signer", "Key2");
  EXPECT_EQ(names, QStringList({key2, key1}));
  EXPECT_EQ(key1.size(), 12 + 3 + 32 + 1 + 16);

  // One of the two same-named certificates names the seal (the first the
  // token lists; softhsm2's listing order follows its memory layout, so it
  // can differ between two processes), and the seal's key id is that
  // certificate's own.
  CRF_Seal* seal = Find(store, key1);
  ASSERT_NE(seal, nullptr);
  EXPECT_EQ(seal->GetType(), RF_SEAL_USB);
  ASSERT_NE(seal->GetCert(), nullptr);
  QString organisation =
      RF_VXWS2QString(CRF_Cert(seal->GetCert()).GetSubjectOrganizationName().c_str());
  QByteArray id = QByteArray::fromStdString(seal->GetKeyID()).toHex();
  EXPECT_TRUE((id == "01" && organisation == "Lab") || (id == "02" && organisation == "Elsewhere"))
      << id.constData() << " " << organisation.toStdString();
  EXPECT_EQ(QString::fromStdString(seal->GetTokenSerial()), m_Tokens->Serial("Key1"));
  EXPECT_EQ(RF_VXWS2QString(seal->m_PicLabel.c_str()), kSigner);
  // The public picture object, decoded with its resolution.
  EXPECT_EQ(seal->GetSealPic().size(), QSize(16, 8));
  EXPECT_NEAR(seal->GetDpiX(), 72.0, 0.01);
  CRF_Seal* lone = Find(store, key2);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->GetKeyID(), "\x07");
  EXPECT_TRUE(lone->GetSealPic().isNull());

  // Both ways against pkcs11-tool -O: every common name of a token's
  // certificate objects names one seal of that token, whose key id is the
  // ID of such an object, and there is no other seal of the token; a public
  // data object labelled with the name is the seal's picture, pixel for
  // pixel, and without one the seal has none.
  for (const QString& token : {QStringLiteral("Key1"), QStringLiteral("Key2")}) {
    SCOPED_TRACE(token.toStdString());
    QMap<QString, QStringList> ids;  // common name -> certificate IDs
    QSet<QString> pictures;          // labels of public data objects
    for (const ListedObject& object : ListObjects(*m_Tokens, token)) {
      if (object.kind.startsWith("Certificate Object")) {
        QRegularExpressionMatch cn =
            QRegularExpression("CN=([^,]+)").match(object.fields.value("subject"));
        ASSERT_TRUE(cn.hasMatch()) << object.fields.value("subject").toStdString();
        ids[cn.captured(1).trimmed()] << object.fields.value("ID").toLower();
      } else if (object.kind.startsWith("Data object")) {
        pictures.insert(object.fields.value("label"));
      }
    }
    ASSERT_FALSE(ids.isEmpty());
    QStringList expected, listed;
    for (const QString& cn : ids.keys()) expected << SealName(cn, token);
    for (int i = 0; i < store->GetSealCount(); ++i) {
      CRF_Seal* each = store->GetSeal(i);
      if (each->GetType() != RF_SEAL_USB ||
          QString::fromStdString(each->GetTokenSerial()) != m_Tokens->Serial(token))
        continue;
      QString cn = RF_VXWS2QString(each->m_PicLabel.c_str());
      listed << RF_VXWS2QString(each->GetName().c_str());
      EXPECT_TRUE(ids.value(cn).contains(QByteArray::fromStdString(each->GetKeyID()).toHex()))
          << cn.toStdString() << ": " << ids.value(cn).join(",").toStdString();
      ASSERT_EQ(!each->GetSealPic().isNull(), pictures.contains(cn)) << cn.toStdString();
      if (!pictures.contains(cn)) continue;
      QString file = m_Tokens->Dir() + "/picture.bin";
      QByteArray out;
      ASSERT_EQ(m_Tokens->Tool({"--token-label", token, "--read-object", "--type", "data",
                                "--label", cn, "--output-file", file},
                               &out),
                0)
          << out.constData();
      QImage read(file, "PNG");
      ASSERT_FALSE(read.isNull());
      EXPECT_TRUE(read.convertToFormat(QImage::Format_ARGB32) == each->GetSealPic());
    }
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);
  }

  // A refresh keeps the seal object; a deleted certificate drops its seal,
  // and seals of other kinds stay.
  store->AddUserSeal(L"page seal");
  store->RefreshSeals();
  EXPECT_EQ(Find(store, key1), seal);
  ASSERT_EQ(m_Tokens->Tool({"--token-label", "Key2", "--login", "--pin", "1234", "--delete-object",
                            "--type", "cert", "--id", "07"}),
            0);
  store->RefreshSeals();
  EXPECT_EQ(Find(store, key2), nullptr);
  EXPECT_EQ(Find(store, key1), seal);
  EXPECT_NE(store->GetSeal(L"page seal"), nullptr);
  // No login happened for listing.
  EXPECT_TRUE(m_Tokens->ShimLog().filter("login").isEmpty());
}

TEST_F(TokenSeals, LoadUSBSealTellsFailuresApart) {
  MakeKey1(false, true);
  ASSERT_EQ(m_Tokens->Init("Bare"), "");  // key and certificate, no picture
  ASSERT_EQ(m_Tokens->Write("Bare", kSigner, "privkey", s_Lab->Path("tok.key"), "01"), "");
  ASSERT_EQ(m_Tokens->Write("Bare", kSigner, "cert", s_Lab->Path("tok.der"), "01"), "");
  ASSERT_EQ(m_Tokens->Init("NoKey"), "");
  ASSERT_EQ(m_Tokens->Write("NoKey", kSigner, "cert", s_Lab->Path("tok.der"), "01"), "");
  EventReader reader;
  CRF_SealStore* store = Store(reader);
  struct Row {
    const char* token;
    const char* pin;
    const char* loginAnswer;  // what the token answers to C_Login, or null
    int status;
    bool picture;
  };
  const Row rows[] = {
      {"Key1", "1234", nullptr, RF_USB_OK, true},  // the private picture
      {"Key1", "0000", nullptr, RF_USB_WRONG_PIN, false},
      {"Key1", "12", nullptr, RF_USB_WRONG_PIN, false},   // too short
      {"Key1", "1234", "164", RF_USB_PIN_LOCKED, false},  // CKR_PIN_LOCKED
      {"Key1", "1234", "48", RF_USB_NO_TOKEN, false},     // CKR_DEVICE_ERROR
      {"NoKey", "1234", nullptr, RF_USB_NO_KEY, false},
      {"Bare", "1234", nullptr, RF_USB_OK, false},  // no picture: unlocked all the same
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.token) + " " + row.pin);
    if (row.loginAnswer)
      qputenv("VX_P11_SHIM_LOGIN_RV", row.loginAnswer);
    else
      qunsetenv("VX_P11_SHIM_LOGIN_RV");
    store->RemoveAllSeals();
    store->RefreshSeals();
    CRF_Seal* seal = Find(store, SealName(kSigner, row.token));
    ASSERT_NE(seal, nullptr);
    ASSERT_TRUE(seal->GetSealPic().isNull());
    EXPECT_EQ(seal->LoadUSBSeal(row.pin), row.status);
    EXPECT_EQ(!seal->GetSealPic().isNull(), row.picture);
  }
  qunsetenv("VX_P11_SHIM_LOGIN_RV");
  // Another session of this process logged in already: the token would
  // answer CKR_USER_ALREADY_LOGGED_IN to any PIN, so the PIN is proven
  // after a logout.
  CRF_Seal* key1 = Find(store, SealName(kSigner, "Key1"));
  ASSERT_NE(key1, nullptr);
  CK_FUNCTION_LIST* functions =
      m_Manager.GetProviderByManufacturerID(key1->GetManufacturerID())->GetFunctionList();
  CK_SESSION_HANDLE other = 0;
  ASSERT_EQ(functions->C_OpenSession(key1->GetSlot(), CKF_SERIAL_SESSION, nullptr, nullptr, &other),
            CKR_OK);
  ASSERT_EQ(functions->C_Login(other, CKU_USER, (CK_UTF8CHAR*)"1234", 4), CKR_OK);
  EXPECT_EQ(key1->LoadUSBSeal("0000"), RF_USB_WRONG_PIN);
  ASSERT_EQ(functions->C_Login(other, CKU_USER, (CK_UTF8CHAR*)"1234", 4), CKR_OK);
  EXPECT_EQ(key1->LoadUSBSeal("1234"), RF_USB_OK);
  functions->C_CloseSession(other);
  // A seal whose provider is not attached.
  CRF_Seal* seal = Find(store, SealName(kSigner, "Key1"));
  ASSERT_NE(seal, nullptr);
  seal->SetToken(&m_Manager, L"Nobody", seal->GetSlot(), seal->GetTokenSerial(), seal->GetKeyID());
  EXPECT_EQ(seal->LoadUSBSeal("1234"), RF_USB_NO_TOKEN);
}

TEST_F(TokenSeals, AquireCertAsksForThePinAndNeverTriesAnEmptyOne) {
  MakeKey1(true, false);
  const char* kCancel = nullptr;
  struct Row {
    const char* name;
    int cachePass;
    const char* cached;  // preset cached token PIN
    const char* loginAnswer;
    std::vector<const char*> answers;
    int result;
    QStringList logins;  // the PINs the token saw, in order
    bool event;
    const char* cachedAfter;
    const char* token = "Key1";
    // A reader with a user: a token seal carries no user id, so it is
    // another user's seal and the for-others switch decides on caching.
    const char* user = "";
    int cacheOthers = 0;
  };
  const Row rows[] = {
      {"cached", 1, "1234", nullptr, {}, 1, {"1234"}, false, "1234"},
      {"nothing cached: asked first", 1, "", nullptr, {"1234"}, 1, {"1234"}, true, "1234"},
      {"wrong cached, then asked", 1, "9999", nullptr, {"1234"}, 1, {"9999", "1234"}, true, "1234"},
      {"wrong twice then right",
       1,
       "",
       nullptr,
       {"0000", "1111", "1234"},
       1,
       {"0000", "1111", "1234"},
       true,
       "1234"},
      {"three wrong",
       1,
       "",
       nullptr,
       {"0000", "1111", "2222", "1234"},
       0,
       {"0000", "1111", "2222"},
       false,
       ""},
      {"cancel", 1, "", nullptr, {kCancel}, 0, {}, false, ""},
      {"locked: no second prompt", 1, "", "164", {"1234"}, 0, {"1234"}, false, ""},
      {"caching off: cache skipped and emptied",
       0,
       "1234",
       nullptr,
       {"1234"},
       1,
       {"1234"},
       true,
       ""},
      {"no picture on the token", 1, "", nullptr, {"1234"}, 1, {"1234"}, true, "1234", "Bare"},
      {"others' seal, caching for others off",
       1,
       "1234",
       nullptr,
       {"1234"},
       1,
       {"1234"},
       true,
       "",
       "Key1",
       "alice",
       0},
      {"others' seal, caching for others on",
       0,
       "1234",
       nullptr,
       {},
       1,
       {"1234"},
       false,
       "1234",
       "Key1",
       "alice",
       1},
  };
  // A token with key and certificate but no picture object at all.
  ASSERT_EQ(m_Tokens->Init("Bare"), "");
  ASSERT_EQ(m_Tokens->Write("Bare", kSigner, "privkey", s_Lab->Path("tok.key"), "01"), "");
  ASSERT_EQ(m_Tokens->Write("Bare", kSigner, "cert", s_Lab->Path("tok.der"), "01"), "");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EventReader reader;
    if (*row.user) reader.SetUserInfo(QString(R"({"user_id":"%1"})").arg(row.user));
    reader.SetCachePass(row.cachePass);
    reader.SetCachePassForOthers(row.cacheOthers);
    CRF_SealStore* store = Store(reader);
    CRF_Seal* seal = Find(store, SealName(kSigner, row.token));
    ASSERT_NE(seal, nullptr);
    store->SetUkeyPassword(seal->GetTokenSerial(), row.cached);
    if (row.loginAnswer) qputenv("VX_P11_SHIM_LOGIN_RV", row.loginAnswer);
    m_Tokens->ClearShimLog();
    int prompts = 0;
    size_t next = 0;
    auto prompt = [&](const QString&, std::string* typed) {
      ++prompts;
      const char* answer = next < row.answers.size() ? row.answers[next++] : kCancel;
      if (!answer) return false;
      *typed = answer;
      return true;
    };
    std::string pin;
    EXPECT_EQ(seal->AquireCert(&reader, &pin, prompt), row.result);
    qunsetenv("VX_P11_SHIM_LOGIN_RV");
    QStringList logins = m_Tokens->ShimLog().filter(QRegularExpression("^login"));
    logins.replaceInStrings(QRegularExpression("^login ?"), "");
    EXPECT_EQ(logins, row.logins);
    EXPECT_EQ(prompts, static_cast<int>(std::min<size_t>(row.answers.size(), 3)));
    EXPECT_EQ(pin, row.result ? "1234" : "");
    EXPECT_EQ(reader.events, row.event ? QStringList{"certPassVerified|" +
                                                     RF_VXWS2QString(seal->GetName().c_str()) + "|"}
                                       : QStringList());
    EXPECT_EQ(store->GetUkeyPassword(seal->GetTokenSerial()),
              row.result ? row.cachedAfter : row.cached);
    // The unlocking PIN waits for the next signing only.
    EXPECT_EQ(seal->TakeSigningPin(), row.result ? "1234" : "");
    EXPECT_EQ(seal->TakeSigningPin(), "");
    m_Manager.DetachAllProviders();
  }
}

QByteArray Unhex(const unsigned char* hex, unsigned length) {
  return QByteArray::fromHex(QByteArray(reinterpret_cast<const char*>(hex), length));
}

TEST_F(TokenSeals, SignedDataWithTheTokenVerifies) {
  MakeKey1(true, false);
  EventReader reader;
  CRF_SealStore* store = Store(reader);
  CRF_Seal* seal = Find(store, SealName(kSigner, "Key1"));
  ASSERT_NE(seal, nullptr);
  // A PIN stored under the seal's name is not what signs.
  store->SetSealPassword(seal->GetName(), "9999");
  QByteArray first = "%PDF-1.7 first range ", second = " second range %%EOF";
  const unsigned char* ranges[] = {reinterpret_cast<const unsigned char*>(first.constData()),
                                   reinterpret_cast<const unsigned char*>(second.constData())};
  const unsigned lengths[] = {static_cast<unsigned>(first.size()),
                              static_cast<unsigned>(second.size())};
  auto prompt = [](const QString&, std::string* typed) { return *typed = "1234", true; };
  ASSERT_EQ(seal->AquireCert(&reader, nullptr, prompt), 1);
  m_Tokens->ClearShimLog();
  unsigned char* output = nullptr;
  unsigned outputLength = 0;
  ASSERT_EQ(RF_SignedData(ranges, lengths, 2, seal->GetSigner(), RF_TimeStampServer(), output,
                          outputLength),
            1);
  QByteArray der = Unhex(output, outputLength);
  VX_FreeMemory(output);
  // One login with the unlocking PIN, one single-part C_Sign of the 51-byte
  // SHA-256 DigestInfo.
  QStringList log = m_Tokens->ShimLog();
  ASSERT_EQ(log.size(), 2) << log.join("\n").toStdString();
  EXPECT_EQ(log[0], "login 1234");
  ASSERT_TRUE(log[1].startsWith("sign ")) << log[1].toStdString();
  QString digestInfo = log[1].mid(5);
  EXPECT_EQ(digestInfo.size(), 51 * 2);
  EXPECT_TRUE(digestInfo.startsWith("3031300d060960864801650304020105000420"));

  QString dir = m_Tokens->Dir();
  QFile sig(dir + "/sig.der"), content(dir + "/ranges.bin"), trusted(dir + "/trusted.pem");
  ASSERT_TRUE(sig.open(QIODevice::WriteOnly) && content.open(QIODevice::WriteOnly) &&
              trusted.open(QIODevice::WriteOnly));
  sig.write(der);
  content.write(first + second);
  trusted.write(s_Lab->Read("root.pem") + s_Lab->Read("inter.pem"));
  sig.close();
  content.close();
  trusted.close();
  QByteArray out;
  EXPECT_EQ(certlab::Exec("openssl",
                          {"cms", "-verify", "-binary", "-inform", "DER", "-in", dir + "/sig.der",
                           "-content", dir + "/ranges.bin", "-CAfile", dir + "/trusted.pem",
                           "-purpose", "any", "-out", dir + "/null.out"},
                          &out),
            0)
      << out.constData();
  ASSERT_EQ(
      certlab::Exec("openssl", {"asn1parse", "-inform", "DER", "-in", dir + "/sig.der"}, &out), 0);
  EXPECT_TRUE(out.contains(":sha256")) << out.constData();
  EXPECT_TRUE(out.contains(":rsaEncryption")) << out.constData();

  // The PIN went with that signing: without a new unlock the token is not
  // logged in, the key is not found, and the outputs stay untouched.
  m_Tokens->ClearShimLog();
  unsigned char* untouched = reinterpret_cast<unsigned char*>(1);
  unsigned untouchedLength = 7;
  EXPECT_EQ(RF_SignedData(ranges, lengths, 2, seal->GetSigner(), RF_TimeStampServer(), untouched,
                          untouchedLength),
            0);
  EXPECT_EQ(untouched, reinterpret_cast<unsigned char*>(1));
  EXPECT_EQ(untouchedLength, 7u);
  EXPECT_TRUE(m_Tokens->ShimLog().filter("login").isEmpty());
}

// Token signatures carry the signer's issuers from the token or the trust
// store, as PKCS#12 seals do: openssl cms -verify trusting the root alone
// accepts them (and refuses a signature without them).
TEST_F(TokenSeals, SignaturesCarryTheIssuerChain) {
  struct Row {
    const char* name;
    bool interOnToken;
    bool interTrusted;
    int chainLength;
  } rows[] = {
      {"issuer on the token", true, false, 1},
      {"issuer in the trust store", false, true, 1},
      {"issuer nowhere", false, false, 0},
  };
  QString dir = m_Tokens->Dir();
  QFile content(dir + "/data.bin"), root(dir + "/root.pem");
  ASSERT_TRUE(content.open(QIODevice::WriteOnly) && root.open(QIODevice::WriteOnly));
  QByteArray data = "%PDF-1.7 the signed bytes %%EOF";
  content.write(data);
  root.write(s_Lab->Read("root.pem"));
  content.close();
  root.close();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Tokens.reset(new Tokens);
    MakeKey1(false, false);
    if (row.interOnToken) {
      ASSERT_EQ(m_Tokens->Write("Key1", "Lab inter", "cert", s_Lab->Path("inter.der")), "");
    }
    EventReader reader;
    if (row.interTrusted) {
      QByteArray pem = s_Lab->Read("inter.pem");
      ASSERT_NE(reader.GetSystemCertStore()->AddPEM(
                    reinterpret_cast<const uint8_t*>(pem.constData()), pem.size()),
                nullptr);
    }
    CRF_SealStore* store = Store(reader);
    CRF_Seal* seal = Find(store, SealName(kSigner, "Key1"));
    ASSERT_NE(seal, nullptr);
    STACK_OF(X509)* chain = seal->GetCertChain();
    ASSERT_EQ(chain ? sk_X509_num(chain) : 0, row.chainLength);
    if (row.chainLength) {
      EXPECT_EQ(RF_VXWS2QString(CRF_Cert(sk_X509_value(chain, 0)).GetSubjectCommonName().c_str()),
                "Lab inter");
    }
    ASSERT_EQ(seal->AquireCertByPass("1234"), 1);
    const unsigned char* ranges[] = {reinterpret_cast<const unsigned char*>(data.constData())};
    const unsigned lengths[] = {static_cast<unsigned>(data.size())};
    unsigned char* output = nullptr;
    unsigned outputLength = 0;
    ASSERT_EQ(RF_SignedData(ranges, lengths, 1, seal->GetSigner(), RF_TimeStampServer(), output,
                            outputLength),
              1);
    QFile sig(dir + "/sig.der");
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write(Unhex(output, outputLength));
    sig.close();
    VX_FreeMemory(output);
    QByteArray out;
    int rc = certlab::Exec("openssl",
                           {"cms", "-verify", "-binary", "-inform", "DER", "-in", dir + "/sig.der",
                            "-content", dir + "/data.bin", "-CAfile", dir + "/root.pem", "-purpose",
                            "any", "-out", dir + "/null.out"},
                           &out);
    EXPECT_EQ(rc == 0, row.chainLength > 0) << out.constData();
    m_Manager.DetachAllProviders();
  }
}

}  // namespace
