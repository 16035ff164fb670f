#include "Javascript_v8_3_27/src/JS_Limits.h"

#include <stdio.h>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"

namespace {

// The setting's integer when it lies in [low, high], else `fallback`.
int Setting(const char* key, int fallback, int low, int high) {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* settings = app ? app->GetSetting() : nullptr;
  if (!settings) return fallback;
  int value = settings->GetInteger(key, fallback);
  return value >= low && value <= high ? value : fallback;
}

}  // namespace

size_t JS_HeapLimit() {
  int mib = Setting("app.javascript.heap.limit", 512, 16, 65536);
  return static_cast<size_t>(mib) << 20;
}

int JS_TimerBound() { return Setting("app.javascript.timers.max", 1000, 1, 1000000); }

bool JS_FormatFits(const vx_wstring& format, const char* member) {
  if (format.GetLength() <= kJS_MaxFormatLength) return true;
  wchar_t text[160];
  swprintf(text, 160, L"%s: the format is longer than %d characters", member, kJS_MaxFormatLength);
  JS_RefuseVisibly(text);
  return false;
}
