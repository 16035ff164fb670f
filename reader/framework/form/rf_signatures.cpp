// The provider of documents' signature collections.
#include "framework/form/rf_signatures.h"

#include <atomic>

namespace {
std::atomic<RF_SignatureCollectionProvider> g_provider{nullptr};
}  // namespace

void RF_SetSignatureCollectionProvider(RF_SignatureCollectionProvider provider) {
  g_provider = provider;
}

IRF_SignatureCollection* RF_GetSignatureCollection(CRF_Document* document) {
  RF_SignatureCollectionProvider provider = g_provider;
  return provider && document ? provider(document) : nullptr;
}
