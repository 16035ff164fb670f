/*
 * Holds one provider pointer for the whole process, null until set; a later set simply replaces
 * it.
 */
#include "framework/document/rf_signedversion.h"

namespace {
IRF_SignedVersionProvider* g_SignedVersionProvider = nullptr;
}

void RF_SetSignedVersionProvider(IRF_SignedVersionProvider* provider) {
  g_SignedVersionProvider = provider;
}

IRF_SignedVersionProvider* RF_GetSignedVersionProvider() { return g_SignedVersionProvider; }
