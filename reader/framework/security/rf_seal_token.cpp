// Seals whose key lives on a hardware token: finding them, unlocking them
// with the token's PIN and having the token sign.
#include <openssl/crypto.h>
#include <string.h>

#include <memory>
#include <set>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/security/rf_seal.h"

namespace {

// A twin of the helper in rf_seal.cpp; both have internal linkage, so a change to one does not
// reach the other.
void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(&secret[0], secret.size());
  secret.clear();
}

// A blank-padded token text field up to its first zero byte.
std::string FieldBytes(const CK_UTF8CHAR* field, size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  // A full field has no terminator, so strnlen bounds the scan by the field size. Padding blanks
  // are kept: the serial 1234 in its 16-byte field comes back as 16 characters, and that form is
  // also the key of the PIN cache.
  return std::string(text, strnlen(text, size));
}

// One attribute by the two-call pattern: its length, then its bytes.
bool ReadAttribute(CK_FUNCTION_LIST* functions, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                   CK_ATTRIBUTE_TYPE type, std::string* value) {
  CK_ATTRIBUTE attribute = {type, nullptr, 0};
  // A length of all ones is how PKCS#11 reports an attribute that is absent or may not be
  // revealed; taken as a size it would ask for a huge buffer. On failure the caller's value stays
  // untouched.
  if (functions->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
      attribute.ulValueLen == static_cast<CK_ULONG>(-1))
    return false;
  std::string bytes(attribute.ulValueLen, '\0');
  // An empty attribute is a success with an empty value and needs no second call.
  if (!bytes.empty()) {
    attribute.pValue = &bytes[0];
    if (functions->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) return false;
    bytes.resize(attribute.ulValueLen);
  }
  *value = bytes;
  return true;
}

// The bytes of the data object labelled `label` (public or private).
bool ReadPictureObject(CK_FUNCTION_LIST* functions, CK_SESSION_HANDLE session,
                       const vx_wstring& label, bool isPrivate, std::string* bytes) {
  CK_OBJECT_CLASS dataClass = CKO_DATA;
  CK_BBOOL onToken = CK_TRUE;
  CK_BBOOL privateFlag = isPrivate ? CK_TRUE : CK_FALSE;
  vx_string utf8 = label.UTF8Encode();
  std::string text(utf8.c_str(), utf8.GetLength());
  // An object must match all four attributes. The entries point at the locals above, which
  // therefore have to live until C_FindObjectsInit has returned.
  CK_ATTRIBUTE search[] = {{CKA_CLASS, &dataClass, sizeof dataClass},
                           {CKA_TOKEN, &onToken, sizeof onToken},
                           {CKA_PRIVATE, &privateFlag, sizeof privateFlag},
                           {CKA_LABEL, text.empty() ? nullptr : &text[0], text.size()}};
  if (functions->C_FindObjectsInit(session, search, 4) != CKR_OK) return false;
  CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
  CK_ULONG found = 0;
  bool ok = functions->C_FindObjects(session, &object, 1, &found) == CKR_OK && found == 1 &&
            ReadAttribute(functions, session, object, CKA_VALUE, bytes);
  // A session holds one search at a time, so it is closed even when nothing was found; left open,
  // the next C_FindObjectsInit on this session would be refused.
  functions->C_FindObjectsFinal(session);
  return ok;
}

// The PNG of a picture object as a seal picture; false when it is none.
bool TakePicture(const std::string& png, CRF_Seal* seal) {
  float dpiX = 300, dpiY = 300;
  QImage picture = CRF_Seal::LoadSealPic(reinterpret_cast<const unsigned char*>(png.data()),
                                         static_cast<int>(png.size()), dpiX, dpiY);
  if (picture.isNull()) return false;
  seal->SetSealPic(picture, dpiX, dpiY);
  return true;
}

// The issuer of `x` among `candidates`: named by its subject and proven by
// its key; null when none.
X509* IssuerAmong(X509* x, const std::vector<X509*>& candidates) {
  // The name check is cheap and filters first; the signature check then decides between
  // authorities that share a subject, such as one renewed with a new key. The result is borrowed
  // from candidates, not a new reference.
  for (X509* candidate : candidates) {
    if (!candidate || candidate == x || X509_check_issued(candidate, x) != X509_V_OK) continue;
    EVP_PKEY* key = X509_get0_pubkey(candidate);
    if (key && X509_verify(x, key) > 0) return candidate;
  }
  return nullptr;
}

// The issuers of `cert`, nearest first, from the token's certificates and
// then the trust store's; the chain ends at a self-signed certificate or
// where no issuer is found. Null when there is none.
STACK_OF(X509) * IssuerChain(X509* cert, const std::vector<X509*>& token, CRF_CertStore* trust) {
  std::vector<X509*> trusted;
  for (int i = 0; trust && i < trust->GetCertCount(); ++i)
    if (X509* x = trust->GetCert(i)) trusted.push_back(x);
  STACK_OF(X509)* chain = nullptr;
  X509* current = cert;
  // A bounded walk: a loop of cross-certificates never ends otherwise.
  for (int depth = 0; depth < 8; ++depth) {
    // The walk stops at a self-issued certificate after it has been added. For a leaf, an
    // intermediate and a root the chain is intermediate, root, and the third pass ends here. The
    // leaf itself is not in the chain.
    if (X509_check_issued(current, current) == X509_V_OK) break;
    X509* issuer = IssuerAmong(current, token);
    if (!issuer) issuer = IssuerAmong(current, trusted);
    if (!issuer) break;
    if (!chain) chain = sk_X509_new_null();
    // The chain gets copies of its own, because the caller frees the token's certificates
    // afterwards and the seal later frees the chain with its elements.
    if (!chain || !sk_X509_push(chain, X509_dup(issuer))) break;
    current = issuer;
  }
  return chain;
}

// Logs in as the user; a session of this process already logged in is
// logged out first, so that the PIN itself is proven.
CK_RV Login(CK_FUNCTION_LIST* functions, CK_SESSION_HANDLE session, const char* pin) {
  CK_UTF8CHAR* bytes = reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin));
  CK_RV rv = functions->C_Login(session, CKU_USER, bytes, strlen(pin));
  // PKCS#11 login belongs to the application and the token, not to one session, so this logout
  // also ends the login of the process's other sessions on that token.
  if (rv == CKR_USER_ALREADY_LOGGED_IN) {
    functions->C_Logout(session);
    rv = functions->C_Login(session, CKU_USER, bytes, strlen(pin));
  }
  return rv;
}

}  // namespace

// ------------------------------------------------------------ seal

void CRF_Seal::SetToken(CRF_Pkcs11Mgr* manager, const vx_wstring& manufacturerID, CK_SLOT_ID slot,
                        const std::string& serial, const std::string& keyID) {
  m_pPkcs11Mgr = manager;
  m_ManufacturerID = manufacturerID;
  m_Slot = slot;
  m_TokenSerial = serial;
  m_KeyID = keyID;
}

// Hands the PIN out once: a second call returns an empty string until the next unlock. The caller
// has to wipe its copy.
std::string CRF_Seal::TakeSigningPin() {
  std::string pin = m_SigningPin;
  Wipe(m_SigningPin);
  return pin;
}

// Proves the PIN and the presence of the key in a short session, then logs out again. No login is
// left open for signing; RF_Pkcs11Sign makes its own with the PIN that _TryUnlock keeps.
int CRF_Seal::LoadUSBSeal(const char* pin) {
  CRF_Pkcs11Mgr* manager = GetPkcs11Mgr();
  CRF_Pkcs11Provider* provider =
      manager ? manager->GetProviderByManufacturerID(m_ManufacturerID) : nullptr;
  CK_FUNCTION_LIST* functions = provider ? provider->GetFunctionList() : nullptr;
  if (!functions) return RF_USB_NO_TOKEN;
  CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
  if (functions->C_OpenSession(m_Slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr,
                               &session) != CKR_OK)
    return RF_USB_NO_TOKEN;
  int status = RF_USB_OK;
  CK_RV rv = Login(functions, session, pin ? pin : "");
  // These three codes let AquireCert ask again, so a PIN of the wrong length gets another prompt.
  // A locked PIN has its own status, and other errors, such as a removed device, end as no token.
  if (rv == CKR_PIN_INCORRECT || rv == CKR_PIN_INVALID || rv == CKR_PIN_LEN_RANGE)
    status = RF_USB_WRONG_PIN;
  else if (rv == CKR_PIN_LOCKED)
    status = RF_USB_PIN_LOCKED;
  else if (rv != CKR_OK)
    status = RF_USB_NO_TOKEN;
  else if (!RF_Pkcs11Object_GetKey(functions, session, m_KeyID))
    status = RF_USB_NO_KEY;
  // The private picture can be read only while logged in, hence its place here. It is an extra:
  // failing to find one leaves the status as it is.
  if (status == RF_USB_OK && m_Picture.isNull()) {
    std::string png;
    if (ReadPictureObject(functions, session, m_PicLabel, true, &png)) TakePicture(png, this);
  }
  // Tests rv, not status, because a missing key is found after a login that has succeeded and must
  // still be ended.
  if (rv == CKR_OK) functions->C_Logout(session);
  functions->C_CloseSession(session);
  return status;
}

// Signs a ready DigestInfo: CKM_RSA_PKCS adds padding but neither hashes nor names the digest. The
// PIN is taken first, so it is spent even when a later step fails. A signature is appended to out,
// and a failure leaves out unchanged.
int RF_Pkcs11Sign(CRF_Seal* seal, const unsigned char* data, unsigned length, QByteArray& out) {
  std::string pin = seal ? seal->TakeSigningPin() : std::string();
  CRF_Pkcs11Mgr* manager = seal ? seal->GetPkcs11Mgr() : nullptr;
  CRF_Pkcs11Provider* provider =
      manager ? manager->GetProviderByManufacturerID(seal->GetManufacturerID()) : nullptr;
  CK_FUNCTION_LIST* functions = provider ? provider->GetFunctionList() : nullptr;
  CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
  if (!functions || !data ||
      functions->C_OpenSession(seal->GetSlot(), CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr,
                               nullptr, &session) != CKR_OK) {
    Wipe(pin);
    return 0;
  }
  bool loggedIn = false;
  bool ok = true;
  // Without a PIN the call goes on with whatever login the token already has. loggedIn is set only
  // when this call logged in, so the login of another session is not ended below.
  if (!pin.empty()) {
    CK_RV rv =
        functions->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(&pin[0]), pin.size());
    loggedIn = rv == CKR_OK;
    ok = loggedIn || rv == CKR_USER_ALREADY_LOGGED_IN;
  }
  Wipe(pin);
  CK_OBJECT_HANDLE key = ok ? RF_Pkcs11Object_GetKey(functions, session, seal->GetKeyID()) : 0;
  CK_MECHANISM mechanism = {CKM_RSA_PKCS, nullptr, 0};
  std::vector<CK_BYTE> input(data, data + length);
  CK_ULONG size = 0;
  // One C_Sign: many tokens have no multi-part CKM_RSA_PKCS. The length is
  // asked first, so no signature is cut short.
  ok = key && functions->C_SignInit(session, &mechanism, key) == CKR_OK &&
       functions->C_Sign(session, input.data(), input.size(), nullptr, &size) == CKR_OK && size > 0;
  std::vector<CK_BYTE> signature(ok ? size : 0);
  // Asking for the length does not end the operation, so this second C_Sign still belongs to the
  // same C_SignInit. A 2048-bit key gives 256 bytes.
  ok = ok &&
       functions->C_Sign(session, input.data(), input.size(), signature.data(), &size) == CKR_OK;
  if (ok) out.append(reinterpret_cast<const char*>(signature.data()), static_cast<int>(size));
  if (loggedIn) functions->C_Logout(session);
  functions->C_CloseSession(session);
  return ok ? 1 : 0;
}

// ------------------------------------------------------------ store

void CRF_SealStore::LoadUSBSeals_PKCS11(int refresh) {
  // Without a manager the method returns before the sweep, so token seals already in the store
  // stay.
  CRF_Pkcs11Mgr* manager = GetPkcs11Mgr();
  if (!manager) return;
  std::set<QString> seen;
  int position = 0;
  vx_wstring manufacturerID;
  CRF_Pkcs11Provider* provider = nullptr;
  while (manager->GetNextProvider(position, manufacturerID, provider)) {
    CK_FUNCTION_LIST* functions = provider ? provider->GetFunctionList() : nullptr;
    if (!functions) continue;
    CK_ULONG count = 0;
    if (functions->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || !count) continue;
    std::vector<CK_SLOT_ID> slotIds(count);
    if (functions->C_GetSlotList(CK_TRUE, slotIds.data(), &count) != CKR_OK || !count) continue;
    // A token pulled out between the two calls can lower the count; the unused tail of slot ids
    // must not be visited.
    slotIds.resize(std::min<size_t>(count, slotIds.size()));
    for (CK_SLOT_ID slot : slotIds) {
      CK_TOKEN_INFO info = {};
      if (functions->C_GetTokenInfo(slot, &info) != CKR_OK) continue;
      std::string label = FieldBytes(info.label, sizeof info.label);
      std::string serial = FieldBytes(info.serialNumber, sizeof info.serialNumber);
      CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
      if (functions->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr,
                                   &session) != CKR_OK)
        continue;
      CK_OBJECT_CLASS certClass = CKO_CERTIFICATE;
      CK_BBOOL onToken = CK_TRUE;
      CK_ATTRIBUTE search[] = {{CKA_CLASS, &certClass, sizeof certClass},
                               {CKA_TOKEN, &onToken, sizeof onToken}};
      // These pointers stay valid for the later passes: a name in seen is not added again, so
      // AddSeal does not replace a seal made in this run.
      std::vector<CRF_Seal*> added;
      std::vector<X509*> tokenCerts;
      if (functions->C_FindObjectsInit(session, search, 2) == CKR_OK) {
        CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
        CK_ULONG found = 0;
        while (functions->C_FindObjects(session, &object, 1, &found) == CKR_OK && found == 1) {
          std::string der;
          if (!ReadAttribute(functions, session, object, CKA_VALUE, &der)) continue;
          const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
          X509* x509 = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
          if (!x509) continue;
          // A separate copy, since x509 is either freed or handed to a seal below. Certificates
          // that yield no seal are kept too, because they may be the issuers of others.
          X509* kept = X509_dup(x509);
          if (kept) tokenCerts.push_back(kept);
          vx_wstring commonName = CRF_Cert(x509).GetSubjectCommonName();
          std::string keyID;
          // CKA_ID ties the certificate to its key on the token. Without one the seal is still
          // listed, with an empty ID.
          if (!ReadAttribute(functions, session, object, CKA_ID, &keyID)) keyID.clear();
          vx_wstring name = commonName + vx_wstring(L"---") + vx_wstring::FromUTF8(label.c_str()) +
                            vx_wstring(L":") + vx_wstring::FromUTF8(serial.c_str());
          QString key = RF_VXWS2QString(name.c_str());
          if (commonName.IsEmpty() || seen.count(key) || (refresh && m_Seals.count(key))) {
            // No name, or the name is taken: the first certificate wins.
            if (!commonName.IsEmpty()) seen.insert(key);
            X509_free(x509);
            continue;
          }
          CRF_Seal* seal = new CRF_Seal(name, RF_SEAL_USB);
          seal->SetToken(manager, manufacturerID, slot, serial, keyID);
          seal->m_PicLabel = commonName;
          // The seal now owns x509. This must come before SetPictureFromCert, which reads the
          // picture from the seal's certificate.
          seal->SetCert(x509);
          AddSeal(seal);
          SetPictureFromCert(seal);
          seen.insert(key);
          added.push_back(seal);
        }
        functions->C_FindObjectsFinal(session);
      }
      // Signatures carry the issuers, as PKCS#12 seals do, so that a
      // verifier holding only the root can build the chain: the token's
      // own certificates first, then the trust store's.
      for (CRF_Seal* seal : added)
        seal->SetCertChain(IssuerChain(seal->GetCert(), tokenCerts, GetTrustStore()));
      for (X509* x : tokenCerts) X509_free(x);
      // Seals without a picture of their own take the token's public one.
      for (CRF_Seal* seal : added) {
        // Runs after the certificate search is closed, as ReadPictureObject starts its own in the
        // same session. No login has been made, so only the public picture is asked for.
        std::string png;
        if (seal->GetSealPic().isNull() &&
            ReadPictureObject(functions, session, seal->m_PicLabel, false, &png))
          TakePicture(png, seal);
      }
      functions->C_CloseSession(session);
    }
  }
  if (!refresh) return;
  // Removes token seals not met in this run, for instance after a token was unplugged. It walks a
  // copy, because RemoveSeal changes m_Names.
  for (const QString& name : QStringList(m_Names)) {
    CRF_Seal* seal = m_Seals.count(name) ? m_Seals[name] : nullptr;
    if (seal && seal->GetType() == RF_SEAL_USB && !seen.count(name))
      RemoveSeal(RF_QString2VXWS(name));
  }
}

CRF_CertStore* CRF_SealStore::GetTrustStore() const {
  if (m_pTrustStore) return m_pTrustStore;
  return m_pReader ? m_pReader->GetSystemCertStore() : nullptr;
}
