// A PKCS#11 provider library for tests that passes every call on to the
// real library named by VX_P11_SHIM_TARGET and lets the test see and steer
// a few of them:
//   VX_P11_SHIM_LOG       file to which "initialize <rv>", "finalize",
//                         "login <pin>" and "sign <hex of the data>" lines
//                         are appended
//   VX_P11_SHIM_ID        replaces the manufacturer ID of C_GetInfo ("" gives
//                         an empty, zero-filled field)
//   VX_P11_SHIM_LOGIN_RV  C_Login answers this value (decimal) itself
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "framework/security/rf_cryptoki.h"

namespace {

CK_FUNCTION_LIST g_Real;
CK_FUNCTION_LIST g_Shim;

void Log(const char* format, const char* text) {
  const char* path = getenv("VX_P11_SHIM_LOG");
  if (!path || !*path) return;
  FILE* file = fopen(path, "a");
  if (!file) return;
  fprintf(file, format, text);
  fputc('\n', file);
  fclose(file);
}

CK_RV Initialize(void* args) {
  CK_RV rv = g_Real.C_Initialize(args);
  char text[32];
  snprintf(text, sizeof text, "%lu", rv);
  Log("initialize %s", text);
  return rv;
}

CK_RV Finalize(void* reserved) {
  Log("finalize%s", "");
  return g_Real.C_Finalize(reserved);
}

CK_RV GetInfo(CK_INFO* info) {
  CK_RV rv = g_Real.C_GetInfo(info);
  const char* id = getenv("VX_P11_SHIM_ID");
  if (rv == CKR_OK && id) {
    memset(info->manufacturerID, 0, sizeof info->manufacturerID);
    memcpy(info->manufacturerID, id, strnlen(id, sizeof info->manufacturerID));
  }
  return rv;
}

CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR* pin, CK_ULONG length) {
  char text[256] = {0};
  if (pin) memcpy(text, pin, length < sizeof text - 1 ? length : sizeof text - 1);
  Log("login %s", text);
  const char* forced = getenv("VX_P11_SHIM_LOGIN_RV");
  if (forced && *forced) return strtoul(forced, nullptr, 10);
  return g_Real.C_Login(session, user, pin, length);
}

CK_RV Sign(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG length, CK_BYTE* signature,
           CK_ULONG* signatureLength) {
  if (signature) {
    char hex[2048] = {0};
    for (CK_ULONG i = 0; i < length && i * 2 + 2 < sizeof hex; ++i)
      snprintf(hex + i * 2, 3, "%02x", data[i]);
    Log("sign %s", hex);
  }
  return g_Real.C_Sign(session, data, length, signature, signatureLength);
}

CK_RV GetFunctionListOfShim(CK_FUNCTION_LIST** list) {
  static void* real = nullptr;
  if (!real) {
    const char* target = getenv("VX_P11_SHIM_TARGET");
    real = target ? dlopen(target, RTLD_NOW) : nullptr;
  }
  CK_C_GetFunctionList get =
      real ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(real, "C_GetFunctionList")) : nullptr;
  CK_FUNCTION_LIST* table = nullptr;
  if (!get || get(&table) != CKR_OK || !table) return CKR_GENERAL_ERROR;
  g_Real = *table;
  g_Shim = *table;
  g_Shim.C_Initialize = Initialize;
  g_Shim.C_Finalize = Finalize;
  g_Shim.C_GetInfo = GetInfo;
  g_Shim.C_GetFunctionList = GetFunctionListOfShim;
  g_Shim.C_Login = Login;
  g_Shim.C_Sign = Sign;
  *list = &g_Shim;
  return CKR_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
  return GetFunctionListOfShim(list);
}
