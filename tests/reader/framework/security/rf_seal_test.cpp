// Local seals from .cer/.pfx pairs made by openssl pkcs12 (current and
// legacy encryption), the seal store's rows and its password caches.
#include "framework/security/rf_seal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include "cert_lab.h"
#include "event_reader.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "test_support.h"
#include "vx/vx_memory.h"

namespace {

using certlab::EventReader;
using certlab::Lab;

// In the lab folder: good.pfx (AES, "s3cret"), legacy.pfx (-legacy,
// "old-pw"), nopass.pfx (empty password) and twin.pem, a self-signed
// certificate whose common name is "good" too.
const char kScript[] = R"SH(
set -e
cd "$LAB"
[ -f twin.pem ] && exit 0
openssl pkcs12 -export -in good.pem -inkey leaf.key -certfile inter.pem -passout pass:s3cret \
  -out good.pfx
openssl pkcs12 -export -legacy -in good.pem -inkey leaf.key -passout pass:old-pw -out legacy.pfx
openssl pkcs12 -export -in good.pem -inkey leaf.key -passout pass: -out nopass.pfx
openssl req -x509 -key other.key -subj "/CN=good/O=Elsewhere" -days 30 -out twin.pem 2>/dev/null
)SH";

class Seals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Lab = Lab::Get(certlab::Ports());
    if (!s_Lab->Ok()) return;
    s_Error = s_Lab->Run(kScript, "making the PKCS#12 files");
  }
  void SetUp() override {
    ASSERT_TRUE(s_Lab->Ok()) << s_Lab->Error().toStdString();
    ASSERT_TRUE(s_Error.isEmpty()) << s_Error.toStdString();
    m_Dir = QString::fromStdString(vxtest::ScratchDir());
  }
  void Copy(const char* from, const QString& to) {
    QFile::remove(m_Dir + "/" + to);
    ASSERT_TRUE(QFile::copy(s_Lab->Path(from), m_Dir + "/" + to)) << from;
  }
  static Lab* s_Lab;
  static QString s_Error;
  QString m_Dir;
};

Lab* Seals::s_Lab = nullptr;
QString Seals::s_Error;

TEST_F(Seals, PfxUnlocksWithTheRightPasswordOnly) {
  struct Row {
    const char* file;
    const char* password;
    int unlocks;
    int chain;  // further certificates in the file
  };
  const Row rows[] = {
      {"good.pfx", "s3cret", 1, 1},   {"good.pfx", "wrong", 0, 0},    {"good.pfx", "", 0, 0},
      {"legacy.pfx", "old-pw", 1, 0}, {"legacy.pfx", "s3cret", 0, 0}, {"nopass.pfx", "", 1, 0},
      {"good.pem", "s3cret", 0, 0},  // not PKCS#12 at all
  };
  X509* leaf = s_Lab->Cert("good.pem");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " / " + row.password);
    CRF_Seal seal(L"good", RF_SEAL_LOCAL);
    QByteArray bytes = s_Lab->Read(row.file);
    seal.SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    EXPECT_EQ(seal.LoadPFX(row.password), row.unlocks);
    EXPECT_EQ(seal.AquireCertByPass(row.password), row.unlocks);
    EXPECT_EQ(seal.GetPrivateKey() != nullptr, row.unlocks == 1);
    if (row.unlocks) {
      EXPECT_EQ(X509_cmp(seal.GetCert(), leaf), 0);
      EXPECT_EQ(seal.GetCertChain() ? sk_X509_num(seal.GetCertChain()) : 0, row.chain);
      // The unlocked seal signs data that openssl cms accepts.
      const unsigned char data[] = "ranges";
      const unsigned char* ranges[] = {data};
      unsigned lengths[] = {6};
      unsigned char* out = nullptr;
      unsigned outLength = 0;
      ASSERT_EQ(RF_SignedData(ranges, lengths, 1, seal.GetSigner(), {}, out, outLength), 1);
      VX_FreeMemory(out);
    }
  }
  X509_free(leaf);

  // A wrong password leaves an unlocked seal as it was; empty data keeps the old bytes.
  CRF_Seal seal(L"good", RF_SEAL_USER);
  EXPECT_EQ(seal.LoadPFX("s3cret"), 0);  // no data
  QByteArray bytes = s_Lab->Read("good.pfx");
  seal.SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
  seal.SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), 0);
  seal.SetP12Data(nullptr, 5);
  EXPECT_EQ(seal.GetP12Data(), bytes);
  ASSERT_EQ(seal.LoadPFX("s3cret"), 1);
  EVP_PKEY* key = seal.GetPrivateKey();
  EXPECT_EQ(seal.LoadPFX("wrong"), 0);
  EXPECT_EQ(seal.GetPrivateKey(), key);
  // A token seal does not unlock from PKCS#12 data.
  CRF_Seal token(L"good---Key1:0001", RF_SEAL_USB);
  token.SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
  EXPECT_EQ(token.AquireCertByPass("s3cret"), 0);
}

TEST_F(Seals, PictureResolutionFromThePng) {
  struct Row {
    int dotsPerMetre;
    float dpi;
  };
  const Row rows[] = {{0, 300.0f}, {3780, 96.012f}, {11811, 299.9994f}, {2835, 72.009f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dotsPerMetre);
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(row.dotsPerMetre);
    image.setDotsPerMeterY(row.dotsPerMetre);
    QString path = m_Dir + "/pic.png";
    ASSERT_TRUE(image.save(path, "PNG"));
    float x = 0, y = 0;
    QImage loaded = CRF_Seal::LoadSealPic(path, x, y);
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.format(), QImage::Format_ARGB32);
    if (row.dotsPerMetre) {
      EXPECT_NEAR(x, row.dpi, 0.001f);
      EXPECT_NEAR(y, row.dpi, 0.001f);
    } else {
      // Qt writes its own default when the image has none: not zero.
      EXPECT_GT(x, 0.0f);
    }
  }
  float x = 0, y = 0;
  EXPECT_TRUE(CRF_Seal::LoadSealPic(QString(), x, y).isNull());
  const unsigned char notPng[] = "GIF89a";
  EXPECT_TRUE(CRF_Seal::LoadSealPic(notPng, 6, x, y).isNull());
  QByteArray png = certlab::SealPng();
  QImage fromBytes = CRF_Seal::LoadSealPic(reinterpret_cast<const unsigned char*>(png.constData()),
                                           png.size(), x, y);
  ASSERT_FALSE(fromBytes.isNull());
  EXPECT_NEAR(x, 72.009f, 0.001f);
}

TEST_F(Seals, FolderSealPictureFromTheCertificateHasNoPaper) {
  CRF_Reader reader;
  reader.SetSealSources(RF_SEALS_LOCAL);
  CRF_SealStore* store = reader.GetSealStore();
  store->SetSealFolder(m_Dir);
  // alice.pem carries the seal picture in its seal-mask extension.
  Copy("alice.pem", "alice.cer");
  Copy("good.pfx", "alice.pfx");
  store->RefreshSeals();
  CRF_Seal* seal = store->GetSeal(L"Alice");
  ASSERT_NE(seal, nullptr);
  const QImage& picture = seal->GetSealPic();
  ASSERT_EQ(picture.size(), QSize(16, 8));
  EXPECT_NEAR(seal->GetDpiX(), 72.0, 0.01);
  // Opaque white becomes transparent; near-white and colour stay.
  EXPECT_EQ(picture.pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(picture.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(picture.pixel(2, 1), 0xFFFEFFFFu);
}

TEST_F(Seals, FolderCertificatesByTheirSuffixInAnyCase) {
  CRF_Reader reader;
  reader.SetSealSources(RF_SEALS_LOCAL);
  CRF_SealStore* store = reader.GetSealStore();
  store->SetSealFolder(m_Dir);
  struct row {
    const char* cer;
    const char* pfx;
    const char* pem;
    bool listed;
  } rows[] = {{"Upper.CER", "Upper.pfx", "good.pem", true},
              {"mixed.Cer", "mixed.pfx", "alice.pem", true},
              {"kept.cer.bak", "kept.cer.pfx", "revoked.pem", false},
              {"plain.cert", "plain.pfx", "twin.pem", false}};
  for (const row& r : rows) {
    Copy(r.pem, r.cer);
    Copy("good.pfx", r.pfx);
  }
  store->RefreshSeals();
  for (const row& r : rows) {
    SCOPED_TRACE(r.cer);
    X509* cert = s_Lab->Cert(r.pem);
    EXPECT_EQ(CRF_SealStore::IsCurrentUser(&reader, cert), r.listed ? 1 : 0);
    X509_free(cert);
  }
  EXPECT_EQ(store->GetSealCount(), 2);
}

TEST_F(Seals, StoreRowsFromTheSealFolder) {
  CRF_Reader reader;
  CRF_SealStore* store = reader.GetSealStore();
  store->SetSealFolder(m_Dir);
  // alice.cer with its pfx; bob.cer alone; zed.cer shares alice's name and
  // comes later in name order.
  Copy("good.pem", "Alice.cer");
  Copy("good.pfx", "alice.pfx");
  Copy("revoked.pem", "bob.cer");
  Copy("twin.pem", "zed.cer");
  Copy("nopass.pfx", "zed.pfx");
  Copy("good.pem", "notes.txt");
  QFile::remove(m_Dir + "/alice.pfx");
  Copy("good.pfx", "Alice.pfx");
  store->RefreshSeals();
  ASSERT_EQ(store->GetSealCount(), 1);
  CRF_Seal* seal = store->GetSeal(0);
  ASSERT_TRUE(seal);
  EXPECT_EQ(seal->GetName(), vx_wstring(L"good"));
  EXPECT_EQ(seal->GetType(), RF_SEAL_LOCAL);
  X509* good = s_Lab->Cert("good.pem");
  X509* twin = s_Lab->Cert("twin.pem");
  EXPECT_EQ(X509_cmp(seal->GetCert(), good), 0);
  EXPECT_EQ(seal->GetP12Data(), s_Lab->Read("good.pfx"));
  EXPECT_EQ(store->GetSeal(-1), nullptr);
  EXPECT_EQ(store->GetSeal(1), nullptr);

  // The same name is not enough to be the current user: the same certificate is.
  EXPECT_EQ(CRF_SealStore::IsCurrentUser(&reader, good), 1);
  EXPECT_EQ(CRF_SealStore::IsCurrentUser(&reader, twin), 0);
  EXPECT_EQ(CRF_SealStore::IsCurrentUser(&reader, nullptr), 0);

  // A refresh keeps the unlocked seal object; a page's user seal goes.
  ASSERT_EQ(seal->LoadPFX("s3cret"), 1);
  store->AddUserSeal(L"page seal");
  EXPECT_EQ(store->GetSealCount(), 2);
  store->RemoveSeal(L"unknown");
  store->RemoveSeal(L"");
  EXPECT_EQ(store->GetSealCount(), 2);
  store->RefreshSeals();
  ASSERT_EQ(store->GetSealCount(), 1);
  EXPECT_EQ(store->GetSeal(0), seal);
  EXPECT_TRUE(seal->GetPrivateKey());

  // The name is still found (through zed.cer): the seal object stays.
  QFile::remove(m_Dir + "/Alice.cer");
  store->RefreshSeals();
  ASSERT_EQ(store->GetSealCount(), 1);
  EXPECT_EQ(store->GetSeal(0), seal);
  // No file names it any more: it goes.
  QFile::remove(m_Dir + "/zed.cer");
  store->RefreshSeals();
  EXPECT_EQ(store->GetSealCount(), 0);
  X509_free(good);
  X509_free(twin);

  // Replacing by name keeps the place.
  store->AddUserSeal(L"first");
  store->AddUserSeal(L"second");
  CRF_Seal* again = store->AddLocalSeal(L"first");
  EXPECT_EQ(store->GetSealCount(), 2);
  EXPECT_EQ(store->GetSeal(0), again);
  store->RemoveAllSeals();
  EXPECT_EQ(store->GetSealCount(), 0);
}

TEST_F(Seals, PasswordCachesClearWithoutLosingKeys) {
  CRF_Reader reader;
  CRF_SealStore* store = reader.GetSealStore();
  struct Row {
    const char* serial;
    const char* pin;
    const char* stored;
  };
  const Row rows[] = {{"0001", "1234", "1234"}, {"", "9999", ""}, {"0002", "", ""}};
  for (const Row& row : rows) {
    store->SetUkeyPassword(row.serial, row.pin);
    EXPECT_EQ(store->GetUkeyPassword(row.serial), row.stored) << row.serial;
  }
  store->SetSealPassword(L"good", "s3cret");
  store->SetSealPassword(L"", "lost");
  EXPECT_EQ(store->GetSealPassword(L"good"), "s3cret");
  EXPECT_EQ(store->GetSealPassword(L""), "");
  EXPECT_EQ(store->GetSealPassword(L"other"), "");
  store->SetSealPassword(L"good", "changed");
  EXPECT_EQ(store->GetSealPassword(L"good"), "changed");
  store->ClearAllPasswordsCache();
  EXPECT_EQ(store->GetSealPassword(L"good"), "");
  EXPECT_EQ(store->GetUkeyPassword("0001"), "");
}

TEST_F(Seals, AquireCertPromptsCachesAndAnnounces) {
  const char* kCancel = nullptr;
  struct Row {
    const char* name;
    bool own;
    int cachePass, cacheOthers;
    const char* cached;  // preset cached password
    std::vector<const char*> answers;
    int result;
    int prompts;
    bool event;
    const char* cachedAfter;
  };
  const Row rows[] = {
      {"cached", true, 1, 0, "s3cret", {}, 1, 0, false, "s3cret"},
      {"right", true, 1, 0, "", {"s3cret"}, 1, 1, true, "s3cret"},
      {"wrong twice then right", true, 1, 0, "", {"a", "b", "s3cret"}, 1, 3, true, "s3cret"},
      {"three wrong", true, 1, 0, "", {"a", "b", "c", "s3cret"}, 0, 3, false, ""},
      {"cancel", true, 1, 0, "", {kCancel, "s3cret"}, 0, 1, false, ""},
      {"caching off: cache skipped and emptied", true, 0, 1, "s3cret", {"s3cret"}, 1, 1, true, ""},
      {"others' seal, caching for others on", false, 0, 1, "s3cret", {}, 1, 0, false, "s3cret"},
      {"others' seal, caching for others off", false, 1, 0, "s3cret", {"s3cret"}, 1, 1, true, ""},
  };
  QByteArray pfx = s_Lab->Read("good.pfx");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EventReader reader;
    reader.SetUserInfo(QStringLiteral(R"({"user_id":"alice"})"));
    reader.SetCachePass(row.cachePass);
    reader.SetCachePassForOthers(row.cacheOthers);
    CRF_SealStore* store = reader.GetSealStore();
    CRF_Seal* seal = store->AddUserSeal(L"good");
    seal->m_UserID = row.own ? L"alice" : L"bob";
    seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
    store->SetSealPassword(L"good", row.cached);
    QStringList labels;
    size_t next = 0;
    auto prompt = [&](const QString& label, std::string* typed) {
      labels.append(label);
      const char* answer = next < row.answers.size() ? row.answers[next++] : kCancel;
      if (!answer) return false;
      *typed = answer;
      return true;
    };
    std::string password;
    EXPECT_EQ(seal->AquireCert(&reader, &password, prompt), row.result);
    EXPECT_EQ(labels.size(), row.prompts);
    for (int i = 0; i < labels.size(); ++i)
      EXPECT_EQ(labels[i], i ? "Please input your password again" : "Please input your password");
    EXPECT_EQ(seal->GetPrivateKey() != nullptr, row.result == 1);
    EXPECT_EQ(password, row.result ? "s3cret" : "");
    EXPECT_EQ(reader.events, row.event ? QStringList{"certPassVerified|good|"} : QStringList());
    EXPECT_EQ(store->GetSealPassword(L"good"), row.result ? row.cachedAfter : row.cached);
  }
  // No data, or no reader: nothing to unlock and nobody asked.
  EventReader reader;
  CRF_Seal empty(L"empty", RF_SEAL_LOCAL);
  int asked = 0;
  auto count = [&](const QString&, std::string*) { return ++asked, false; };
  EXPECT_EQ(empty.AquireCert(&reader, nullptr, count), 0);
  EXPECT_EQ(empty.AquireCert(nullptr, nullptr, count), 0);
  EXPECT_EQ(asked, 0);
}

// Seals reach their reader only through IRF_SealHost: a small fake of it is
// all a seal needs to be unlocked, announced and prompted for.
class fake_seal_host : public IRF_SealHost {
 public:
  fake_seal_host() : store(CRF_SealStore::Create(this)) {}
  ~fake_seal_host() override { delete store; }
  CRF_CertStore* GetSystemCertStore() override { return nullptr; }
  vx_wstring MR_GetUserID() override { return vx_wstring(L"alice"); }
  CRF_SealStore* GetSealStore() override { return store; }
  int IsCachePass() const override { return 1; }
  int IsCachePassForOthers() const override { return 0; }
  int GetSealSources() const override { return RF_SEALS_LOCAL; }
  void ChangeSealButtonState(int state) override { states.push_back(state); }
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    events.append(event + "|" + arguments.join("|"));
  }
  bool ExecPasswordPopup(const QString&, QWidget*, QString* text) override {
    ++popups;
    *text = QStringLiteral("s3cret");
    return true;
  }
  bool InputPassword(const QString&, QString*) override {
    ++dialogs;
    return false;
  }
  CRF_SealStore* store;
  std::vector<int> states;
  QStringList events;
  int popups = 0, dialogs = 0;
};

TEST_F(Seals, AFakeHostIsAllASealNeeds) {
  QByteArray pfx = s_Lab->Read("good.pfx");
  fake_seal_host host;
  CRF_Seal* seal = host.store->AddUserSeal(L"good");
  seal->m_UserID = L"alice";
  seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
  // Without an anchor the host's dialog asks (and is cancelled here): locked.
  std::string password;
  EXPECT_EQ(seal->AquireCert(&host, &password, RF_ReaderPasswordPrompt(&host, nullptr)), 0);
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_EQ(host.popups, 0);
  EXPECT_TRUE(host.events.isEmpty());
  // Under an anchor the host's pop-up answers: unlocked, cached, announced.
  QWidget anchor;
  EXPECT_EQ(seal->AquireCert(&host, &password, RF_ReaderPasswordPrompt(&host, &anchor)), 1);
  EXPECT_EQ(host.popups, 1);
  EXPECT_EQ(password, "s3cret");
  EXPECT_EQ(host.events, QStringList{"certPassVerified|good|"});
  EXPECT_EQ(host.states, std::vector<int>({1}));
  EXPECT_EQ(host.store->GetSealPassword(L"good"), "s3cret");
}

// Answers the next modal input dialog: checks it, then types and accepts
// (or cancels with a null answer). `seen` receives what it showed.
struct DialogAnswer {
  const char* answer;
  QStringList seen;
  void Arm() {
    QTimer::singleShot(10, [this] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return Arm();
      seen << dialog->windowTitle() << dialog->labelText()
           << QString::number(dialog->textEchoMode() == QLineEdit::Password)
           << QString::number((dialog->inputMethodHints() & Qt::ImhDigitsOnly) != 0)
           << QString("%1x%2").arg(dialog->width()).arg(dialog->height());
      if (!answer) return dialog->reject();
      dialog->setTextValue(answer);
      dialog->accept();
    });
  }
};

// A reader whose main window answers the password pop-up.
class PopupReader : public EventReader {
 public:
  bool ExecPasswordPopup(const QString& label, QWidget* anchor, QString* text) override {
    popups << label;
    anchors << anchor;
    *text = "s3cret";
    return true;
  }
  void ChangeSealButtonState(int cached) override { states << cached; }
  QStringList popups;
  QList<QWidget*> anchors;
  QList<int> states;
};

TEST_F(Seals, ReaderPromptsAskThroughTheDialogOrThePopup) {
  QByteArray pfx = s_Lab->Read("good.pfx");
  struct Row {
    const char* answer;  // typed in the dialog; null cancels
    int result;
  };
  const Row rows[] = {{"s3cret", 1}, {nullptr, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer ? row.answer : "cancel");
    PopupReader reader;
    reader.SetCachePass(1);
    CRF_Seal* seal = reader.GetSealStore()->AddUserSeal(L"good");
    seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
    DialogAnswer dialog{row.answer, {}};
    dialog.Arm();
    // No anchor: the input dialog.
    EXPECT_EQ(seal->AquireCert(&reader, nullptr, static_cast<QWidget*>(nullptr)), row.result);
    QString size = QString("%1x%2").arg(RFSA_AdaptWidth(218)).arg(RFSA_AdaptHeight(128));
    EXPECT_EQ(dialog.seen.join("|").toStdString(),
              ("Prompt|Please input your password|1|1|" + size).toStdString());
    EXPECT_TRUE(reader.popups.isEmpty());
    EXPECT_EQ(reader.states, row.result ? QList<int>{1} : QList<int>{});
  }
  // An anchor: the main window's pop-up, and no dialog.
  PopupReader reader;
  reader.SetCachePass(0);
  CRF_Seal* seal = reader.GetSealStore()->AddUserSeal(L"good");
  seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
  QWidget anchor;
  EXPECT_EQ(seal->AquireCert(&reader, nullptr, &anchor), 1);
  EXPECT_EQ(reader.popups, QStringList({"Please input your password"}));
  EXPECT_EQ(reader.anchors, QList<QWidget*>({&anchor}));
  EXPECT_EQ(reader.states, QList<int>({0}));  // caching off
}

TEST(SealPrompts, PopupStaysInsideTheParent) {
  QWidget parent;
  parent.setGeometry(100, 100, 400, 300);
  QWidget anchor(&parent);
  anchor.setGeometry(350, 50, 40, 20);
  struct Row {
    QWidget* parent;
    int width;
    QPoint at;
  };
  const Row rows[] = {
      {&parent, 30, QPoint(450, 170)},   // fits: under the anchor
      {&parent, 42, QPoint(450, 170)},   // ends exactly 8 inside
      {&parent, 43, QPoint(449, 170)},   // one too wide: moved left
      {&parent, 100, QPoint(392, 170)},  // 500 - 100 - 8
      {nullptr, 100, QPoint(450, 170)},  // no parent: no limit
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(RF_PasswordPopupPosition(&anchor, row.parent, row.width), row.at);
  }
}

}  // namespace
