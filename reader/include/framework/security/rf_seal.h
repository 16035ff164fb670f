// Seals (a certificate, its private key and the seal picture) and the
// reader's seal store with its per-session password caches.
#ifndef RF_SEAL_H
#define RF_SEAL_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_cryptoki.h"
#include "framework/security/rf_seal_host.h"
#include "framework/security/rf_signed_data.h"
#include "vx/vx_string.h"

class CRF_CertStore;
class CRF_Pkcs11Mgr;
class QWidget;

// Asks the user for a password with the given label; false when the user
// cancels. The reader's pop-ups are one such prompt; tests inject others.
using RF_PasswordPrompt = std::function<bool(const QString& label, std::string* typed)>;

// The reader's prompt: with an anchor the main window's password pop-up
// under it, else the modal password dialog.
RF_PasswordPrompt RF_ReaderPasswordPrompt(IRF_SealHost* reader, QWidget* anchor);
// Where a pop-up `width` wide opens under `anchor` (its bottom-left corner,
// global): moved left so that it ends 8 pixels inside `parent`'s right edge.
QPoint RF_PasswordPopupPosition(QWidget* anchor, QWidget* parent, int width);

enum RF_SealType : int { RF_SEAL_LOCAL = 0, RF_SEAL_USER = 1, RF_SEAL_USB = 2 };

// What LoadUSBSeal found. Only a wrong PIN is worth asking again for.
enum RF_UsbSealStatus : int {
  RF_USB_OK = 0,
  RF_USB_NO_TOKEN = -1,   // no provider, no session, or the login failed otherwise
  RF_USB_NO_KEY = -2,     // no private key with the seal's key ID
  RF_USB_WRONG_PIN = -4,  // the token refused the PIN
  RF_USB_PIN_LOCKED = -5  // the token's PIN is locked
};

class CRF_Seal {
 public:
  CRF_Seal(const vx_wstring& name, RF_SealType type) : m_Name(name), m_Type(type) {}
  ~CRF_Seal();
  CRF_Seal(const CRF_Seal&) = delete;
  CRF_Seal& operator=(const CRF_Seal&) = delete;

  const vx_wstring& GetName() const { return m_Name; }
  RF_SealType GetType() const { return m_Type; }

  // Copies the PKCS#12 bytes; nothing for null or empty input.
  void SetP12Data(const unsigned char* bytes, int length);
  const QByteArray& GetP12Data() const { return m_P12; }

  // A PNG decoded to 32-bit ARGB with its resolution (dots per metre over
  // 39.37008; 300 when the file has none); a null image on failure.
  static QImage LoadSealPic(const QString& path, float& dpiX, float& dpiY);
  static QImage LoadSealPic(const unsigned char* bytes, int length, float& dpiX, float& dpiY);
  const QImage& GetSealPic() const { return m_Picture; }
  void SetSealPic(const QImage& picture, float dpiX, float dpiY);
  float GetDpiX() const { return m_DpiX; }
  float GetDpiY() const { return m_DpiY; }

  // Take ownership, freeing what was held.
  void SetCert(X509* cert);
  void SetPrivateKey(EVP_PKEY* key);
  void SetCertChain(STACK_OF(X509) * chain);
  X509* GetCert() const { return m_pCert; }
  EVP_PKEY* GetPrivateKey() const { return m_pKey; }
  STACK_OF(X509) * GetCertChain() const { return m_pChain; }

  // Unlocks a local or user seal from its PKCS#12 data: 1 when the password
  // opens it and it holds a key and a certificate; 0 leaves the seal as it
  // was. Files made with RC2 or 3DES are read through the legacy provider.
  int LoadPFX(const char* password);
  // Logs in to the token of a USB seal with the PIN and checks that its
  // private key is there (RF_UsbSealStatus); the session ends at once.
  // Without a picture yet, the token's private picture object becomes the
  // seal picture when it is a PNG; a token without one leaves the seal
  // without a picture.
  int LoadUSBSeal(const char* pin);
  // Unlocks with a known password or PIN, without asking.
  int AquireCertByPass(const char* password);
  // Unlocks the seal: the cached password (a token's cached PIN, never an
  // empty one) first when the reader lets this seal's password be cached,
  // then at most three prompts; a token that is locked or lacks the key
  // ends the prompts at once. A typed password that works is cached (or the
  // cache emptied when caching is off) and announced with
  // "certPassVerified" (seal name, empty text: the password never goes to
  // the page). `password` receives it. A token seal keeps the PIN that
  // unlocked it for the next signing only.
  int AquireCert(IRF_SealHost* reader, std::string* password, const RF_PasswordPrompt& prompt);
  // The same with the reader's own prompts.
  int AquireCert(IRF_SealHost* reader, std::string* password, QWidget* anchor) {
    return AquireCert(reader, password, RF_ReaderPasswordPrompt(reader, anchor));
  }

  // The signer that RF_SignedData needs: the seal's certificate, chain and
  // unlocked key (a signer without key when the seal is locked); for a
  // token seal, the token signing through RF_Pkcs11Sign.
  RF_SignedDataSigner GetSigner();

  // Token seals: where the key is. The store fills these.
  void SetToken(CRF_Pkcs11Mgr* manager, const vx_wstring& manufacturerID, CK_SLOT_ID slot,
                const std::string& serial, const std::string& keyID);
  CRF_Pkcs11Mgr* GetPkcs11Mgr() const;
  const vx_wstring& GetManufacturerID() const { return m_ManufacturerID; }
  CK_SLOT_ID GetSlot() const { return m_Slot; }
  const std::string& GetTokenSerial() const { return m_TokenSerial; }
  const std::string& GetKeyID() const { return m_KeyID; }
  // The PIN that last unlocked this token seal, handed over once: the
  // seal forgets it.
  std::string TakeSigningPin();

  vx_wstring m_UserID;
  vx_wstring m_UserName;
  // Token seals: the CKA_LABEL of the seal picture's data object.
  vx_wstring m_PicLabel;
  // The owner's enrolled fingerprint templates and the password they
  // unlock the seal with (the page hands both over).
  std::vector<QByteArray> m_FingerTemplates;
  std::string m_FingerPassword;

 private:
  // LoadPFX or LoadUSBSeal as an RF_UsbSealStatus (a PFX that does not
  // open counts as a wrong password).
  int _TryUnlock(const std::string& secret);

  vx_wstring m_Name;
  RF_SealType m_Type;
  QImage m_Picture;
  float m_DpiX = 300, m_DpiY = 300;
  QByteArray m_P12;
  X509* m_pCert = nullptr;
  EVP_PKEY* m_pKey = nullptr;
  STACK_OF(X509) * m_pChain = nullptr;
  CRF_Pkcs11Mgr* m_pPkcs11Mgr = nullptr;
  vx_wstring m_ManufacturerID;
  CK_SLOT_ID m_Slot = 0;
  std::string m_TokenSerial;
  std::string m_KeyID;
  std::string m_SigningPin;
};

// Has the token of a USB seal sign `data` (a DigestInfo) with CKM_RSA_PKCS
// in one C_Sign call, logged in with the PIN that just unlocked the seal
// (no login without one); the signature is appended to `out`. 1 on
// success; 0 when any step fails. The PIN is wiped either way.
int RF_Pkcs11Sign(CRF_Seal* seal, const unsigned char* data, unsigned length, QByteArray& out);

class CRF_SealStore {
 public:
  static CRF_SealStore* Create(IRF_SealHost* reader) { return new CRF_SealStore(reader); }
  ~CRF_SealStore();
  CRF_SealStore(const CRF_SealStore&) = delete;
  CRF_SealStore& operator=(const CRF_SealStore&) = delete;

  // The folder of local seals: "<application folder>/seals" unless set.
  void SetSealFolder(const QString& folder) { m_Folder = folder; }
  QString GetSealFolder() const;

  // The token providers; the application's unless set.
  void SetPkcs11Mgr(CRF_Pkcs11Mgr* manager) { m_pPkcs11Mgr = manager; }
  CRF_Pkcs11Mgr* GetPkcs11Mgr() const;

  // Where token seals find the issuers of their certificates beyond the
  // token's own: the reader's system store unless set.
  void SetTrustStore(CRF_CertStore* store) { m_pTrustStore = store; }
  CRF_CertStore* GetTrustStore() const;

  // Reloads the seals of the sources the reader's seal-source flags name:
  // tokens (4), then the seal folder (1).
  void RefreshSeals();
  // A seal per certificate on every token of every attached provider,
  // named "<common name>---<token label>:<token serial>" (blanks kept); the
  // first certificate wins a shared name. A new seal's chain holds the
  // issuers of its certificate found on the token, then in the trust store.
  // With `refresh`, seals still found keep their object and token seals no
  // longer found go.
  void LoadUSBSeals_PKCS11(int refresh);
  // Every "<name>.cer" (PEM) with a "<name>.pfx" beside it gives a local
  // seal named by the certificate's common name; the first file in name
  // order wins a shared name. With `refresh`, seals still found keep their
  // object (and unlocked key) and other non-token seals go.
  void LoadLocalSeals(int refresh);

  // Adds or replaces by name; the store owns the seal.
  void AddSeal(CRF_Seal* seal);
  CRF_Seal* AddLocalSeal(const vx_wstring& name);
  CRF_Seal* AddUserSeal(const vx_wstring& name);
  void RemoveSeal(const vx_wstring& name);
  void RemoveAllSeals();
  int GetSealCount() const { return m_Names.size(); }
  CRF_Seal* GetSeal(int index) const;
  CRF_Seal* GetSeal(const vx_wstring& name) const;

  // 1 when the reader's store holds a seal with this very certificate (the
  // same DER, not only the same common name).
  static int IsCurrentUser(IRF_SealHost* reader, X509* cert);
  int HoldsCert(X509* cert) const;

  // Per-session caches; values are wiped when cleared or replaced.
  std::string GetUkeyPassword(const std::string& serial) const;
  void SetUkeyPassword(const std::string& serial, const std::string& pin);
  std::string GetSealPassword(const vx_wstring& name) const;
  void SetSealPassword(const vx_wstring& name, const std::string& password);
  void ClearAllPasswordsCache();

 private:
  explicit CRF_SealStore(IRF_SealHost* reader) : m_pReader(reader) {}
  // The picture of the certificate's seal-mask extension, opaque white
  // made transparent.
  static void SetPictureFromCert(CRF_Seal* seal);

  IRF_SealHost* m_pReader;
  CRF_Pkcs11Mgr* m_pPkcs11Mgr = nullptr;
  CRF_CertStore* m_pTrustStore = nullptr;
  QString m_Folder;
  QStringList m_Names;
  std::map<QString, CRF_Seal*> m_Seals;
  std::map<std::string, std::string> m_UkeyPasswords;
  std::map<QString, std::string> m_SealPasswords;
};

#endif  // RF_SEAL_H
