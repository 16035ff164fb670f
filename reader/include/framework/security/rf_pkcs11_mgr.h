// PKCS#11 provider libraries (the drivers of hardware tokens) that the
// reader settings list under "app.signature.pkcs11": one "provider" element
// per library with its path in "location". The manager keeps the attached
// libraries loaded and initialised for the life of the process, filed by
// library path; a manufacturer ID names a provider elsewhere (token seals),
// and two libraries of one manufacturer both stay attached, the first
// answering lookups by that ID.
#ifndef RF_PKCS11_MGR_H
#define RF_PKCS11_MGR_H

#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "framework/security/rf_cryptoki.h"
#include "framework/security/rf_seal_host.h"
#include "vx/vx_string.h"

class CRF_Setting;

// One loaded and initialised provider library.
class CRF_Pkcs11Provider {
 public:
  // Loads and initialises the library at `path`; null when the path is
  // refused (see RF_Pkcs11CheckLibraryPath), the library does not load, or
  // C_GetFunctionList, C_Initialize or C_GetInfo fails. The caller owns it.
  static CRF_Pkcs11Provider* Load(const vx_wstring& path);
  // Finalises the library, only when this provider initialised it, and
  // unloads it.
  ~CRF_Pkcs11Provider();
  CRF_Pkcs11Provider(const CRF_Pkcs11Provider&) = delete;
  CRF_Pkcs11Provider& operator=(const CRF_Pkcs11Provider&) = delete;

  // `manufacturerID` of C_GetInfo up to its first zero byte, blanks kept.
  vx_wstring GetManufacturerID() const;
  vx_wstring GetCryptokiVersion() const;  // "major.minor"
  vx_wstring GetLibraryVersion() const;   // "major.minor"
  vx_wstring GetDescription() const;
  const vx_wstring& GetLibraryPath() const { return m_Path; }
  CK_FUNCTION_LIST* GetFunctionList() const { return m_pFunctions; }

 private:
  CRF_Pkcs11Provider() {}
  // C_GetFunctionList, C_Initialize, C_GetInfo; 1 when all succeed.
  int _Initialize();

  vx_wstring m_Path;
  void* m_hLibrary = nullptr;
  CK_FUNCTION_LIST* m_pFunctions = nullptr;
  CK_INFO m_Info = {};
  bool m_bInitialized = false;  // C_Initialize returned CKR_OK
};

// Checks a provider library path before it is loaded: an absolute path to
// a regular file owned by root or by the user, writable by neither group
// nor others. Empty when it may be loaded; otherwise why not.
QString RF_Pkcs11CheckLibraryPath(const QString& path);

class CRF_Pkcs11Mgr {
 public:
  CRF_Pkcs11Mgr() {}
  ~CRF_Pkcs11Mgr() { DetachAllProviders(); }
  CRF_Pkcs11Mgr(const CRF_Pkcs11Mgr&) = delete;
  CRF_Pkcs11Mgr& operator=(const CRF_Pkcs11Mgr&) = delete;

  // Attaches every provider of the application's settings whose location is
  // not empty, in element order; marks the manager loaded.
  void LoadAllProviders();
  void LoadProviders(CRF_Setting* setting);
  int IsLoaded() const { return m_bLoaded; }

  // 1 when a provider of that library, or of its manufacturer, is attached
  // afterwards. A path already attached is not loaded again (loading it
  // again would share, and could finalise, the attached module).
  int AttachProvider(const vx_wstring& path);
  // Detaches the first attached provider of that manufacturer.
  void DetachProvider(const vx_wstring& manufacturerID);
  // Detaches the provider of that very library; 1 when there was one.
  int DetachProviderByLibraryPath(const vx_wstring& path);
  void DetachAllProviders();
  CRF_Pkcs11Provider* GetProviderByManufacturerID(const vx_wstring& id) const;
  CRF_Pkcs11Provider* FindProviderByLibraryPath(const vx_wstring& path) const;
  int GetProviderCount() const { return static_cast<int>(m_Providers.size()); }
  // The providers in attach order with their manufacturer IDs; `position`
  // starts at 0 and grows by one per call; 0 when there is none left.
  int GetNextProvider(int& position, vx_wstring& id, CRF_Pkcs11Provider*& provider) const;

 private:
  int m_bLoaded = 0;
  // (manufacturer ID, provider) in attach order; one entry per library path.
  std::vector<std::pair<std::wstring, CRF_Pkcs11Provider*>> m_Providers;
};

// The private key on the session's token whose CKA_ID is `keyId`; 0 when
// there is none. With several such keys the token's first is taken.
CK_OBJECT_HANDLE RF_Pkcs11Object_GetKey(CK_FUNCTION_LIST* functions, CK_SESSION_HANDLE session,
                                        const std::string& keyId);

#endif  // RF_PKCS11_MGR_H
