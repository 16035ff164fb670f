/*
 * Keeps the reader's signing identities: a seal joins a certificate, its chain, a picture and a
 * key from PKCS#12 bytes or a token, and a store owns the seals by name. The store fills itself
 * from a folder and from tokens; AquireCert then unlocks a seal with a cached or typed password,
 * and GetSigner hands over the unlocked material. Unlocking must come before signing, since it
 * gives a PKCS#12 seal its key and a token seal its one-signature PIN. Passwords are cached in the
 * store's maps and overwritten when replaced or cleared.
 */
#include "framework/security/rf_seal.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>
#include <QtDebug>

#include <memory>
#include <set>

#include "framework/base/rf_convert.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_pkcs11_mgr.h"

namespace {

// OPENSSL_cleanse overwrites the buffer in a way the optimizer does not drop; clear alone would
// leave the characters in memory. Only this string's current buffer is reached, not copies made
// elsewhere.
void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(&secret[0], secret.size());
  secret.clear();
}

QImage Decode(QImage image, float& dpiX, float& dpiY) {
  if (image.isNull()) return QImage();
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Qt counts dots per metre, and a metre has 39.37008 inches: 11811 dots per metre give about 300
  // dpi. A result of 0 becomes 300 below. For a null picture both arguments keep the caller's
  // values.
  dpiX = static_cast<float>(image.dotsPerMeterX() / 39.37008);
  dpiY = static_cast<float>(image.dotsPerMeterY() / 39.37008);
  if (dpiX == 0) dpiX = 300;
  if (dpiY == 0) dpiY = 300;
  return image;
}

// PKCS12_parse with the library context given; 1 with key and certificate.
int Parse(const QByteArray& der, const char* password, OSSL_LIB_CTX* context, EVP_PKEY** key,
          X509** cert, STACK_OF(X509) * *chain) {
  // The context is made this thread's default for the parse only.
  OSSL_LIB_CTX* previous = context ? OSSL_LIB_CTX_set0_default(context) : nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, der.size());
  int ok = p12 ? PKCS12_parse(p12, password ? password : "", key, cert, chain) : 0;
  PKCS12_free(p12);
  if (previous) OSSL_LIB_CTX_set0_default(previous);
  // A file that parses but lacks the key or the certificate counts as a failure. Partial results
  // are released and nulled, so the caller owns the results after 1 and nothing after 0.
  if (ok == 1 && *key && *cert) return 1;
  EVP_PKEY_free(*key);
  X509_free(*cert);
  sk_X509_pop_free(*chain, X509_free);
  *key = nullptr;
  *cert = nullptr;
  *chain = nullptr;
  return 0;
}

// A library context with the default and legacy providers, made once, for
// files protected with RC2 or 3DES only.
OSSL_LIB_CTX* LegacyContext() {
  // The initializer runs once even with several threads, and its outcome is final: if a provider
  // fails to load, null is kept and later calls do not retry. Callers share the context and must
  // not free it.
  static OSSL_LIB_CTX* context = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    if (c && (!OSSL_PROVIDER_load(c, "default") || !OSSL_PROVIDER_load(c, "legacy"))) {
      OSSL_LIB_CTX_free(c);
      c = nullptr;
    }
    return c;
  }();
  return context;
}

}  // namespace

CRF_Seal::~CRF_Seal() {
  X509_free(m_pCert);
  EVP_PKEY_free(m_pKey);
  sk_X509_pop_free(m_pChain, X509_free);
  if (!m_P12.isEmpty()) OPENSSL_cleanse(m_P12.data(), m_P12.size());
  Wipe(m_SigningPin);
}

CRF_Pkcs11Mgr* CRF_Seal::GetPkcs11Mgr() const {
  if (m_pPkcs11Mgr) return m_pPkcs11Mgr;
  return RF_GetPkcs11Mgr();
}

void CRF_Seal::SetP12Data(const unsigned char* bytes, int length) {
  if (!bytes || length < 1) return;
  m_P12 = QByteArray(reinterpret_cast<const char*>(bytes), length);
}

QImage CRF_Seal::LoadSealPic(const QString& path, float& dpiX, float& dpiY) {
  if (path.isEmpty()) return QImage();
  return Decode(QImage(path, "PNG"), dpiX, dpiY);
}

QImage CRF_Seal::LoadSealPic(const unsigned char* bytes, int length, float& dpiX, float& dpiY) {
  if (!bytes || length < 1) return QImage();
  return Decode(QImage::fromData(bytes, length, "PNG"), dpiX, dpiY);
}

void CRF_Seal::SetSealPic(const QImage& picture, float dpiX, float dpiY) {
  m_Picture = picture;
  m_DpiX = dpiX;
  m_DpiY = dpiY;
}

// Takes ownership and frees the certificate held before, so the one already held must not be
// passed again. SetPrivateKey and SetCertChain follow the same rule.
void CRF_Seal::SetCert(X509* cert) {
  X509_free(m_pCert);
  m_pCert = cert;
}

void CRF_Seal::SetPrivateKey(EVP_PKEY* key) {
  EVP_PKEY_free(m_pKey);
  m_pKey = key;
}

void CRF_Seal::SetCertChain(STACK_OF(X509) * chain) {
  sk_X509_pop_free(m_pChain, X509_free);
  m_pChain = chain;
}

// Tries OpenSSL's default context first and the legacy one if that fails, so a wrong password goes
// through both. Results land in locals and replace the seal's key, certificate and chain on
// success alone; a failed try keeps what an earlier unlock left.
int CRF_Seal::LoadPFX(const char* password) {
  if (m_P12.isEmpty()) return 0;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  int ok = Parse(m_P12, password, nullptr, &key, &cert, &chain);
  if (!ok && LegacyContext()) ok = Parse(m_P12, password, LegacyContext(), &key, &cert, &chain);
  // A failed first try leaves entries in this thread's OpenSSL error queue even when the second
  // succeeds, and later callers could take them for their own.
  ERR_clear_error();
  if (!ok) return 0;
  SetPrivateKey(key);
  SetCert(cert);
  SetCertChain(chain);
  return 1;
}

int CRF_Seal::AquireCertByPass(const char* password) {
  if (m_Type == RF_SEAL_USB) return _TryUnlock(password ? password : "") == RF_USB_OK;
  return LoadPFX(password);
}

// Puts both kinds of seal on one result scale. Any PKCS#12 failure is reported as a wrong PIN, so
// AquireCert asks again; a token can also be locked, missing or without its key, which ends the
// attempts.
int CRF_Seal::_TryUnlock(const std::string& secret) {
  if (m_Type != RF_SEAL_USB) return LoadPFX(secret.c_str()) == 1 ? RF_USB_OK : RF_USB_WRONG_PIN;
  int status = LoadUSBSeal(secret.c_str());
  // The PIN that unlocked the token signs the next signature, and only it.
  Wipe(m_SigningPin);
  if (status == RF_USB_OK) m_SigningPin = secret.c_str();
  return status;
}

// Returns 1 once the seal is unlocked, by the cached secret or a typed one. The local secret is
// wiped on each way out; a copy returned through password is the caller's to wipe.
int CRF_Seal::AquireCert(IRF_SealHost* reader, std::string* password,
                         const RF_PasswordPrompt& prompt) {
  bool usb = m_Type == RF_SEAL_USB;
  if (!reader || (!usb && m_P12.isEmpty())) return 0;
  CRF_SealStore* store = reader->GetSealStore();
  bool own = m_UserID == reader->MR_GetUserID();
  bool cache = own ? reader->IsCachePass() : reader->IsCachePassForOthers();
  std::string secret;
  bool typed = false;
  int status = RF_USB_WRONG_PIN;
  if (cache) {
    secret = usb ? store->GetUkeyPassword(m_TokenSerial) : store->GetSealPassword(m_Name);
    // Never an empty PIN: each refused login spends one of the token's
    // few tries.
    if (!usb || !secret.empty()) status = _TryUnlock(secret);
  }
  // Counts prompts, not tries: a stale cached password and three typed ones make four unlock
  // attempts. The initial wrong-PIN status lets the loop run when no cached secret was tried.
  for (int attempt = 0; status == RF_USB_WRONG_PIN && attempt < 3; ++attempt) {
    Wipe(secret);
    QString label = attempt
                        ? QCoreApplication::translate("QObject", "Please input your password again")
                        : QCoreApplication::translate("QObject", "Please input your password");
    if (!prompt || !prompt(label, &secret)) {
      Wipe(secret);
      return 0;
    }
    typed = true;
    status = _TryUnlock(secret);
  }
  if (status != RF_USB_OK) {
    Wipe(secret);
    return 0;
  }
  // Reached after a successful unlock only, so a refused secret is not cached. Tokens are keyed by
  // serial, PKCS#12 seals by name, and storing an empty string amounts to forgetting the entry.
  if (usb) {
    // Caching off: whatever an earlier session kept for the token goes too.
    store->SetUkeyPassword(m_TokenSerial, cache ? secret : std::string());
    if (!cache) store->SetSealPassword(m_Name, std::string());
  } else {
    store->SetSealPassword(m_Name, cache ? secret : std::string());
  }
  reader->ChangeSealButtonState(cache ? 1 : 0);
  if (password) *password = secret;
  Wipe(secret);
  if (typed)
    reader->ExecFireFunc(QStringLiteral("certPassVerified"),
                         {RF_VXWS2QString(m_Name.c_str()), QString()});
  return 1;
}

// The signer carries the seal's own pointers and, for a token, a callback that captures this, so
// the seal must outlive it. For a token the key is null and raw passes the DigestInfo to
// RF_Pkcs11Sign, which uses up the PIN kept by _TryUnlock.
RF_SignedDataSigner CRF_Seal::GetSigner() {
  RF_SignedDataSigner signer;
  signer.cert = m_pCert;
  signer.chain = m_pChain;
  signer.key = m_pKey;
  if (m_Type == RF_SEAL_USB) {
    signer.key = nullptr;
    signer.raw = [this](const unsigned char* digestInfo, unsigned length, QByteArray* signature) {
      return RF_Pkcs11Sign(this, digestInfo, length, *signature) == 1;
    };
  }
  return signer;
}

// ------------------------------------------------------------ prompts

QPoint RF_PasswordPopupPosition(QWidget* anchor, QWidget* parent, int width) {
  // Starts at the anchor's lower left corner and shifts left to stay 8 pixels inside the parent's
  // right edge. With the anchor at x 900, width 200 and the edge at 1000, 1108 is too far and x
  // becomes 792.
  QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QPoint();
  if (parent) {
    int end = parent->mapToGlobal(QPoint(parent->width(), 0)).x();
    if (at.x() + width + 8 > end) at.setX(end - width - 8);
  }
  return at;
}

RF_PasswordPrompt RF_ReaderPasswordPrompt(IRF_SealHost* reader, QWidget* anchor) {
  return [reader, anchor](const QString& label, std::string* typed) {
    QString text;
    bool accepted = reader && (anchor ? reader->ExecPasswordPopup(label, anchor, &text)
                                      : reader->InputPassword(label, &text));
    if (!accepted) return false;
    QByteArray utf8 = text.toUtf8();
    typed->assign(utf8.constData(), utf8.size());
    OPENSSL_cleanse(utf8.data(), utf8.size());
    return true;
  };
}

// ------------------------------------------------------------ seal store

CRF_SealStore::~CRF_SealStore() {
  RemoveAllSeals();
  ClearAllPasswordsCache();
}

QString CRF_SealStore::GetSealFolder() const {
  if (!m_Folder.isEmpty()) return m_Folder;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/seals");
}

// Takes ownership. A different seal of the same name is deleted and replaced, which ends pointers
// to it, but the name keeps its place in m_Names, so indexes do not shift.
void CRF_SealStore::AddSeal(CRF_Seal* seal) {
  if (!seal) return;
  QString name = RF_VXWS2QString(seal->GetName().c_str());
  if (!m_Names.contains(name)) m_Names.append(name);
  auto it = m_Seals.find(name);
  if (it != m_Seals.end()) {
    if (it->second != seal) delete it->second;
    it->second = seal;
  } else {
    m_Seals[name] = seal;
  }
}

CRF_Seal* CRF_SealStore::AddLocalSeal(const vx_wstring& name) {
  CRF_Seal* seal = new CRF_Seal(name, RF_SEAL_LOCAL);
  AddSeal(seal);
  return seal;
}

CRF_Seal* CRF_SealStore::AddUserSeal(const vx_wstring& name) {
  CRF_Seal* seal = new CRF_Seal(name, RF_SEAL_USER);
  AddSeal(seal);
  return seal;
}

void CRF_SealStore::RemoveSeal(const vx_wstring& name) {
  if (name.IsEmpty()) return;
  QString key = RF_VXWS2QString(name.c_str());
  m_Names.removeOne(key);
  auto it = m_Seals.find(key);
  if (it == m_Seals.end()) return;
  delete it->second;
  m_Seals.erase(it);
}

void CRF_SealStore::RemoveAllSeals() {
  for (auto& entry : m_Seals) delete entry.second;
  m_Seals.clear();
  m_Names.clear();
}

CRF_Seal* CRF_SealStore::GetSeal(int index) const {
  if (index < 0 || index >= m_Names.size()) return nullptr;
  auto it = m_Seals.find(m_Names[index]);
  return it == m_Seals.end() ? nullptr : it->second;
}

CRF_Seal* CRF_SealStore::GetSeal(const vx_wstring& name) const {
  auto it = m_Seals.find(RF_VXWS2QString(name.c_str()));
  return it == m_Seals.end() ? nullptr : it->second;
}

// Makes seals from .cer files with a .pfx beside them; no password is needed, as the PKCS#12 bytes
// are stored and opened on unlock. With refresh set, known seals stay as they are, unlocked keys
// included, and names no longer found are removed.
void CRF_SealStore::LoadLocalSeals(int refresh) {
  QDir dir(GetSealFolder());
  std::set<QString> seen;
  // The suffix is compared as the name filter "*.cer" would (in any case),
  // without starting a pattern engine for it.
  const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& file : files) {
    if (!file.endsWith(QLatin1String(".cer"), Qt::CaseInsensitive)) continue;
    QFileInfo cerInfo(dir.filePath(file));
    QString keyPath = cerInfo.canonicalPath() + "/" + cerInfo.baseName() + ".pfx";
    if (!QFileInfo(keyPath).isFile()) continue;
    std::unique_ptr<CRF_Cert> cert(
        CRF_Cert::CreateFromPEM(RF_QString2VXWS(cerInfo.absoluteFilePath())));
    if (!cert) continue;
    vx_wstring name = cert->GetSubjectCommonName();
    if (name.IsEmpty()) continue;
    QString key = RF_VXWS2QString(name.c_str());
    // Of two files with the same common name the first in file name order wins. A known name is
    // still recorded as seen, or the sweep below would remove its seal.
    if (seen.count(key) || (refresh && m_Seals.count(key))) {
      seen.insert(key);
      continue;
    }
    CRF_Seal* seal = AddLocalSeal(name);
    seal->SetCert(cert->Detach());
    QFile pfx(keyPath);
    if (pfx.open(QIODevice::ReadOnly)) {
      QByteArray bytes = pfx.readAll();
      seal->SetP12Data(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
      OPENSSL_cleanse(bytes.data(), bytes.size());
    }
    SetPictureFromCert(seal);
    seen.insert(key);
  }
  if (!refresh) return;
  // Walks a copy of the list, because RemoveSeal edits m_Names. Token seals are left to the sweep
  // in LoadUSBSeals_PKCS11.
  for (const QString& name : QStringList(m_Names)) {
    CRF_Seal* seal = m_Seals.count(name) ? m_Seals[name] : nullptr;
    if (seal && seal->GetType() != RF_SEAL_USB && !seen.count(name))
      RemoveSeal(RF_QString2VXWS(name));
  }
}

void CRF_SealStore::SetPictureFromCert(CRF_Seal* seal) {
  float dpiX = 300, dpiY = 300;
  QImage picture = Decode(CRF_Cert(seal->GetCert()).LoadSealPic(), dpiX, dpiY);
  if (picture.isNull()) return;
  // The mask's paper is opaque white: it must not hide what lies under
  // the seal.
  for (int y = 0; y < picture.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if (row[x] == 0xFFFFFFFFu) row[x] = 0x00FFFFFFu;
  }
  seal->SetSealPic(picture, dpiX, dpiY);
}

CRF_Pkcs11Mgr* CRF_SealStore::GetPkcs11Mgr() const {
  if (m_pPkcs11Mgr) return m_pPkcs11Mgr;
  return RF_GetPkcs11Mgr();
}

void CRF_SealStore::RefreshSeals() {
  int sources = m_pReader ? m_pReader->GetSealSources() : RF_SEALS_LOCAL | RF_SEALS_TOKEN;
  if (sources & RF_SEALS_TOKEN) LoadUSBSeals_PKCS11(1);
  if (sources & RF_SEALS_LOCAL) LoadLocalSeals(1);
}

int CRF_SealStore::HoldsCert(X509* cert) const {
  if (!cert) return 0;
  for (const auto& entry : m_Seals)
    if (entry.second->GetCert() && X509_cmp(entry.second->GetCert(), cert) == 0) return 1;
  return 0;
}

int CRF_SealStore::IsCurrentUser(IRF_SealHost* reader, X509* cert) {
  if (!reader || !cert) return 0;
  return reader->GetSealStore()->HoldsCert(cert);
}

// An unknown serial, an empty one and a wiped entry all give an empty string, which AquireCert
// takes as no PIN. The key is cut at its first zero byte, as in SetUkeyPassword.
std::string CRF_SealStore::GetUkeyPassword(const std::string& serial) const {
  auto it = m_UkeyPasswords.find(serial.c_str());
  return serial.empty() || it == m_UkeyPasswords.end() ? std::string() : it->second;
}

void CRF_SealStore::SetUkeyPassword(const std::string& serial, const std::string& pin) {
  std::string key(serial.c_str());
  if (key.empty()) return;
  // The old secret is overwritten before the assignment, since a longer new one could move to
  // another buffer and free the old characters as they are.
  std::string& slot = m_UkeyPasswords[key];
  Wipe(slot);
  slot = pin.c_str();
}

std::string CRF_SealStore::GetSealPassword(const vx_wstring& name) const {
  auto it = m_SealPasswords.find(RF_VXWS2QString(name.c_str()));
  return name.IsEmpty() || it == m_SealPasswords.end() ? std::string() : it->second;
}

void CRF_SealStore::SetSealPassword(const vx_wstring& name, const std::string& password) {
  if (name.IsEmpty()) return;
  std::string& slot = m_SealPasswords[RF_VXWS2QString(name.c_str())];
  Wipe(slot);
  slot = password.c_str();
}

void CRF_SealStore::ClearAllPasswordsCache() {
  for (auto& entry : m_UkeyPasswords) Wipe(entry.second);
  for (auto& entry : m_SealPasswords) Wipe(entry.second);
}
