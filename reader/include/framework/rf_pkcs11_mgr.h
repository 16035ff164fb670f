// The PKCS#11 providers the reader settings list under
// "app.signature.pkcs11": one "provider" element per module, with its
// library path ("location") and manufacturer ("ManufacturerID"). The
// signature subsystem attaches the module libraries; this manager keeps the
// list it works from.
#ifndef RF_PKCS11_MGR_H
#define RF_PKCS11_MGR_H

#include <QList>
#include <QString>

class CRF_Setting;

struct RF_Pkcs11Provider {
  QString location;
  QString manufacturerId;
};

class CRF_Pkcs11Mgr {
 public:
  CRF_Pkcs11Mgr() {}
  virtual ~CRF_Pkcs11Mgr() { DetachAll(); }

  // Takes every provider of the settings whose location is not empty, in
  // element order, in place of those it had. Returns how many.
  int LoadProviders(CRF_Setting* setting);
  // The same with the application's settings.
  int LoadAllProviders();
  void DetachAll() { m_Providers.clear(); }

  const QList<RF_Pkcs11Provider>& GetProviders() const { return m_Providers; }

 private:
  CRF_Pkcs11Mgr(const CRF_Pkcs11Mgr&) = delete;
  CRF_Pkcs11Mgr& operator=(const CRF_Pkcs11Mgr&) = delete;

  QList<RF_Pkcs11Provider> m_Providers;
};

#endif  // RF_PKCS11_MGR_H
