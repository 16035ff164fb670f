// What certificates and seals ask of the reader that stands above them (the
// reader core implements it).
#ifndef RF_SEAL_HOST_H
#define RF_SEAL_HOST_H

#include <QString>
#include <QStringList>

#include "vx/vx_string.h"

// Where the reader looks for seals: local files, tokens (GetSealSources).
enum { RF_SEALS_LOCAL = 1, RF_SEALS_TOKEN = 4 };

class CRF_CertStore;
class CRF_SealStore;
class QWidget;

// Who holds the system certificate store that trust checks consult (the
// reader).
class IRF_CertHost {
 public:
  virtual ~IRF_CertHost() {}
  virtual CRF_CertStore* GetSystemCertStore() = 0;
};

// What the seals ask of their reader: who signs, its seal store, its
// password cache switches and prompts, and the events to the page.
class IRF_SealHost : public virtual IRF_CertHost {
 public:
  virtual vx_wstring MR_GetUserID() = 0;
  virtual CRF_SealStore* GetSealStore() = 0;
  virtual int IsCachePass() const = 0;
  virtual int IsCachePassForOthers() const = 0;
  virtual int GetSealSources() const = 0;
  virtual void ChangeSealButtonState(int state) = 0;
  virtual void ExecFireFunc(const QString& event, const QStringList& arguments) = 0;
  // The main window's password pop-up under `anchor`.
  virtual bool ExecPasswordPopup(const QString& label, QWidget* anchor, QString* text) = 0;
  // The modal password dialog (without an anchor).
  virtual bool InputPassword(const QString& label, QString* text) = 0;
};

class CRF_Pkcs11Mgr;

// The application's token manager, made on first use by the application
// object, which installs itself as the provider while it lives.
class IRF_Pkcs11MgrProvider {
 public:
  virtual ~IRF_Pkcs11MgrProvider() {}
  virtual CRF_Pkcs11Mgr* GetPkcs11Mgr() = 0;
};
void RF_SetPkcs11MgrProvider(IRF_Pkcs11MgrProvider* provider);
// Null while no provider is installed.
CRF_Pkcs11Mgr* RF_GetPkcs11Mgr();

#endif  // RF_SEAL_HOST_H
