// Seals (a certificate, its private key and the seal picture) and the
// reader's seal store with its per-session password caches.
#ifndef RF_SEAL_H
#define RF_SEAL_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

#include "framework/rf_signed_data.h"
#include "vx/vx_string.h"

class CRF_Reader;

// Asks the user for a password with the given label; false when the user
// cancels. The reader's pop-ups are one such prompt; tests inject others.
using RF_PasswordPrompt = std::function<bool(const QString& label, std::string* typed)>;

enum RF_SealType { RF_SEAL_LOCAL = 0, RF_SEAL_USER = 1, RF_SEAL_USB = 2 };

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
  // Unlocks with a known password, without asking (local and user seals).
  int AquireCertByPass(const char* password);
  // Unlocks a local or user seal: the cached password first when the
  // reader lets this seal's password be cached, then at most three prompts.
  // A typed password that works is cached (or the cache emptied when
  // caching is off) and announced with "certPassVerified" (seal name, empty
  // text: the password never goes to the page). `password` receives it.
  int AquireCert(CRF_Reader* reader, std::string* password, const RF_PasswordPrompt& prompt);

  // The signer that RF_SignedData needs: the seal's certificate, chain and
  // unlocked key; a signer without key when the seal is locked.
  RF_SignedDataSigner GetSigner() const;

  vx_wstring m_UserID;
  vx_wstring m_UserName;

 private:
  vx_wstring m_Name;
  RF_SealType m_Type;
  QImage m_Picture;
  float m_DpiX = 300, m_DpiY = 300;
  QByteArray m_P12;
  X509* m_pCert = nullptr;
  EVP_PKEY* m_pKey = nullptr;
  STACK_OF(X509) * m_pChain = nullptr;
};

class CRF_SealStore {
 public:
  static CRF_SealStore* Create(CRF_Reader* reader) { return new CRF_SealStore(reader); }
  ~CRF_SealStore();
  CRF_SealStore(const CRF_SealStore&) = delete;
  CRF_SealStore& operator=(const CRF_SealStore&) = delete;

  // The folder of local seals: "<application folder>/seals" unless set.
  void SetSealFolder(const QString& folder) { m_Folder = folder; }
  QString GetSealFolder() const;

  // Reloads the local seals of the seal folder.
  void RefreshSeals() { LoadLocalSeals(1); }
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
  static int IsCurrentUser(CRF_Reader* reader, X509* cert);
  int HoldsCert(X509* cert) const;

  // Per-session caches; values are wiped when cleared or replaced.
  std::string GetUkeyPassword(const std::string& serial) const;
  void SetUkeyPassword(const std::string& serial, const std::string& pin);
  std::string GetSealPassword(const vx_wstring& name) const;
  void SetSealPassword(const vx_wstring& name, const std::string& password);
  void ClearAllPasswordsCache();

 private:
  explicit CRF_SealStore(CRF_Reader* reader) : m_pReader(reader) {}

  CRF_Reader* m_pReader;
  QString m_Folder;
  QStringList m_Names;
  std::map<QString, CRF_Seal*> m_Seals;
  std::map<std::string, std::string> m_UkeyPasswords;
  std::map<QString, std::string> m_SealPasswords;
};

#endif  // RF_SEAL_H
