// A dictionary configuration fetched from the server. Apart from the rest,
// so that a program that reads configurations from files does not load the
// network library.
#include "framework/form/rf_formconfig.h"
#include "framework/network/rf_network.h"

CRF_DictConfig* CRF_DictConfig::LoadFromURL(QThread* thread, IRF_NetworkHost* reader,
                                            const wchar_t* url) {
  if (!reader) return nullptr;
  QByteArray json = CRF_Network::GetDictionaryList(thread, url, "CRF_DictConfig::LoadFromURL");
  if (json.isEmpty()) return nullptr;
  return CreateFromJson(json.constData(), json.size());
}
