#include "framework/security/rf_pkcs11_mgr.h"

#include <atomic>

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "vx/vx_xml.h"

namespace {

// A blank-padded Cryptoki text field up to its first zero byte.
vx_wstring FieldText(const CK_UTF8CHAR* field, size_t size) {
  size_t length = strnlen(reinterpret_cast<const char*>(field), size);
  return vx_wstring::FromUTF8(reinterpret_cast<const char*>(field), static_cast<int>(length));
}

vx_wstring VersionText(const CK_VERSION& version) {
  return vx_wstring::FromFormat(L"%d.%d", version.major, version.minor);
}

}  // namespace

QString RF_Pkcs11CheckLibraryPath(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return QStringLiteral("not an absolute path");
  struct stat info;
  if (stat(path.toUtf8().constData(), &info) != 0) return QStringLiteral("no such file");
  if (!S_ISREG(info.st_mode)) return QStringLiteral("not a regular file");
  if (info.st_uid != 0 && info.st_uid != geteuid()) return QStringLiteral("owned by another user");
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("writable by group or others");
  return QString();
}

CRF_Pkcs11Provider* CRF_Pkcs11Provider::Load(const vx_wstring& path) {
  QString qpath = RF_VXWS2QString(path.c_str());
  QString refusal = RF_Pkcs11CheckLibraryPath(qpath);
  if (!refusal.isEmpty()) {
    RF_Log(RF_LOG_READER, "PKCS#11 library refused (%s): %s", refusal.toUtf8().constData(),
           qpath.toUtf8().constData());
    return nullptr;
  }
  void* library = dlopen(qpath.toUtf8().constData(), RTLD_NOW);
  if (!library) return nullptr;
  CRF_Pkcs11Provider* provider = new CRF_Pkcs11Provider;
  provider->m_hLibrary = library;
  if (!provider->_Initialize()) {
    delete provider;  // finalises only what it initialised, then unloads
    return nullptr;
  }
  provider->m_Path = path;
  return provider;
}

int CRF_Pkcs11Provider::_Initialize() {
  CK_C_GetFunctionList get =
      reinterpret_cast<CK_C_GetFunctionList>(dlsym(m_hLibrary, "C_GetFunctionList"));
  if (!get || get(&m_pFunctions) != CKR_OK || !m_pFunctions) {
    m_pFunctions = nullptr;
    return 0;
  }
  // A library already initialised in this process (attached under another
  // path) answers CKR_CRYPTOKI_ALREADY_INITIALIZED: it is not ours to use
  // or to finalise.
  if (!m_pFunctions->C_Initialize || m_pFunctions->C_Initialize(nullptr) != CKR_OK) return 0;
  m_bInitialized = true;
  if (!m_pFunctions->C_GetInfo || m_pFunctions->C_GetInfo(&m_Info) != CKR_OK) return 0;
  return 1;
}

CRF_Pkcs11Provider::~CRF_Pkcs11Provider() {
  if (m_bInitialized && m_pFunctions && m_pFunctions->C_Finalize) m_pFunctions->C_Finalize(nullptr);
  if (m_hLibrary) dlclose(m_hLibrary);
}

vx_wstring CRF_Pkcs11Provider::GetManufacturerID() const {
  return FieldText(m_Info.manufacturerID, sizeof m_Info.manufacturerID);
}

vx_wstring CRF_Pkcs11Provider::GetCryptokiVersion() const {
  return VersionText(m_Info.cryptokiVersion);
}

vx_wstring CRF_Pkcs11Provider::GetLibraryVersion() const {
  return VersionText(m_Info.libraryVersion);
}

vx_wstring CRF_Pkcs11Provider::GetDescription() const {
  return FieldText(m_Info.libraryDescription, sizeof m_Info.libraryDescription);
}

// ------------------------------------------------------------ manager

void CRF_Pkcs11Mgr::LoadAllProviders() {
  IRF_AppServices* app = RF_GetAppServices();
  LoadProviders(app ? app->GetSetting() : nullptr);
}

void CRF_Pkcs11Mgr::LoadProviders(CRF_Setting* setting) {
  vx_xml_element* list = setting ? setting->GetElement("app.signature.pkcs11", 0) : nullptr;
  int count = list ? list->CountElements("", "provider") : 0;
  for (int i = 0; i < count; ++i) {
    vx_xml_element* provider = list->GetElement("", "provider", i);
    vx_wstring location = provider ? provider->GetAttrValue("location") : vx_wstring();
    if (!location.IsEmpty()) AttachProvider(location);
  }
  m_bLoaded = 1;
}

int CRF_Pkcs11Mgr::AttachProvider(const vx_wstring& path) {
  if (FindProviderByLibraryPath(path)) return 1;
  CRF_Pkcs11Provider* provider = CRF_Pkcs11Provider::Load(path);
  if (!provider) return 0;
  std::wstring id = provider->GetManufacturerID().c_str();
  if (id.empty()) {
    delete provider;
    return 0;
  }
  // Another library of a manufacturer already attached is a module of its
  // own (another file): it stays attached beside the first, so detaching
  // one row never takes the other's module.
  m_Providers.emplace_back(id, provider);
  return 1;
}

void CRF_Pkcs11Mgr::DetachProvider(const vx_wstring& manufacturerID) {
  if (manufacturerID.IsEmpty()) return;
  for (auto it = m_Providers.begin(); it != m_Providers.end(); ++it) {
    if (it->first != manufacturerID.c_str()) continue;
    delete it->second;
    m_Providers.erase(it);
    return;
  }
}

int CRF_Pkcs11Mgr::DetachProviderByLibraryPath(const vx_wstring& path) {
  for (auto it = m_Providers.begin(); it != m_Providers.end(); ++it) {
    if (it->second->GetLibraryPath() != path) continue;
    delete it->second;
    m_Providers.erase(it);
    return 1;
  }
  return 0;
}

void CRF_Pkcs11Mgr::DetachAllProviders() {
  for (auto& entry : m_Providers) delete entry.second;
  m_Providers.clear();
}

CRF_Pkcs11Provider* CRF_Pkcs11Mgr::GetProviderByManufacturerID(const vx_wstring& id) const {
  if (id.IsEmpty()) return nullptr;
  for (const auto& entry : m_Providers)
    if (entry.first == id.c_str()) return entry.second;
  return nullptr;
}

CRF_Pkcs11Provider* CRF_Pkcs11Mgr::FindProviderByLibraryPath(const vx_wstring& path) const {
  for (const auto& entry : m_Providers)
    if (entry.second->GetLibraryPath() == path) return entry.second;
  return nullptr;
}

int CRF_Pkcs11Mgr::GetNextProvider(int& position, vx_wstring& id,
                                   CRF_Pkcs11Provider*& provider) const {
  if (position < 0 || position >= GetProviderCount()) return 0;
  const auto& entry = m_Providers[position++];
  id = vx_wstring(entry.first.c_str());
  provider = entry.second;
  return 1;
}

CK_OBJECT_HANDLE RF_Pkcs11Object_GetKey(CK_FUNCTION_LIST* functions, CK_SESSION_HANDLE session,
                                        const std::string& keyId) {
  if (!functions) return CK_INVALID_HANDLE;
  CK_OBJECT_CLASS keyClass = CKO_PRIVATE_KEY;
  CK_BBOOL onToken = CK_TRUE;
  std::string id = keyId;
  CK_ATTRIBUTE search[] = {{CKA_CLASS, &keyClass, sizeof keyClass},
                           {CKA_TOKEN, &onToken, sizeof onToken},
                           {CKA_ID, id.empty() ? nullptr : &id[0], id.size()}};
  if (functions->C_FindObjectsInit(session, search, 3) != CKR_OK) return CK_INVALID_HANDLE;
  CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
  CK_ULONG found = 0;
  CK_RV rv = functions->C_FindObjects(session, &key, 1, &found);
  functions->C_FindObjectsFinal(session);
  return rv == CKR_OK && found == 1 ? key : CK_INVALID_HANDLE;
}

namespace {
std::atomic<IRF_Pkcs11MgrProvider*> g_Pkcs11MgrProvider{nullptr};
}  // namespace

void RF_SetPkcs11MgrProvider(IRF_Pkcs11MgrProvider* provider) {
  g_Pkcs11MgrProvider.store(provider);
}

CRF_Pkcs11Mgr* RF_GetPkcs11Mgr() {
  IRF_Pkcs11MgrProvider* provider = g_Pkcs11MgrProvider.load();
  return provider ? provider->GetPkcs11Mgr() : nullptr;
}
