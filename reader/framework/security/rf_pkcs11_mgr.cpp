#include "framework/rf_pkcs11_mgr.h"

#include "framework/rf_app.h"
#include "framework/rf_setting.h"
#include "vx/vx_xml.h"

namespace {

QString FromWide(const vx_wstring& text) {
  return QString::fromWCharArray(text.c_str(), text.GetLength());
}

}  // namespace

int CRF_Pkcs11Mgr::LoadProviders(CRF_Setting* setting) {
  DetachAll();
  if (!setting) return 0;
  vx_xml_element* list = setting->GetElement("app.signature.pkcs11", 0);
  if (!list) return 0;
  int count = list->CountElements("", "provider");
  for (int i = 0; i < count; ++i) {
    vx_xml_element* provider = list->GetElement("", "provider", i);
    if (!provider) continue;
    RF_Pkcs11Provider entry;
    entry.location = FromWide(provider->GetAttrValue("location"));
    entry.manufacturerId = FromWide(provider->GetAttrValue("ManufacturerID"));
    if (!entry.location.isEmpty()) m_Providers.append(entry);
  }
  return m_Providers.size();
}

int CRF_Pkcs11Mgr::LoadAllProviders() {
  CRF_App* app = CRF_App::Get();
  return LoadProviders(app ? app->GetSetting() : nullptr);
}
