#include "Javascript_v8_3_27/src/JS_Limits.h"

#include <stdio.h>
#include <string.h>

#include <QByteArray>
#include <cmath>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"

namespace {

// The setting's integer when its whole text is one in [low, high], else
// `fallback`: a bound that cannot be read never turns into another one.
int Setting(const char* key, int fallback, int low, int high) {
  double value = 0;
  if (!JS_ReadBound(key, &value) || value != static_cast<double>(static_cast<long long>(value)) ||
      value < low || value > high)
    return fallback;
  return static_cast<int>(value);
}

}  // namespace

bool JS_ReadBound(const char* key, double* value) {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* settings = app ? app->GetSetting() : nullptr;
  vx_string text;
  if (!settings || !settings->LookupUTF8String(key, text)) return false;
  text.Trim();
  if (text.IsEmpty()) return false;
  // The whole text, a finite decimal number in the C locale's form: no
  // hexadecimal, no "inf" or "nan", nothing after it.
  for (int i = 0; i < text.GetLength(); i++)
    if (!text[i] || !strchr("0123456789+-.eE", text[i])) return false;
  bool ok = false;
  double number = QByteArray(text.c_str(), text.GetLength()).toDouble(&ok);
  if (!ok || !std::isfinite(number)) return false;
  *value = number;
  return true;
}

size_t JS_HeapLimit() {
  int mib = Setting("app.javascript.heap.limit", 512, 16, 65536);
  return static_cast<size_t>(mib) << 20;
}

int JS_TimerBound() { return Setting("app.javascript.timers.max", 1000, 1, 1000000); }

namespace {
// Outside a native call nothing is bounded here: the text bound holds.
thread_local double t_conversionLeft = HUGE_VAL;
}  // namespace

JS_ConversionBudget::JS_ConversionBudget() : m_dOuter(t_conversionLeft) {
  t_conversionLeft = kJS_MaxConversion;
}

JS_ConversionBudget::~JS_ConversionBudget() { t_conversionLeft = m_dOuter; }

bool JS_ConversionLeft() { return t_conversionLeft >= 0; }

bool JS_ConversionFits(double cost, bool charge, const char* what) {
  if (t_conversionLeft < 0) return false;
  if (cost <= t_conversionLeft) {
    if (charge) t_conversionLeft -= cost;
    return true;
  }
  char text[256];
  snprintf(text, sizeof text,
           "%s: converting it would take more than the %.0f characters a call may convert",
           what ? what : "a value", kJS_MaxConversion);
  // Refused once: every later conversion of this call gives nothing.
  t_conversionLeft = -1;
  JS_RefuseVisibly(vx_wstring::FromUTF8(text));
  return false;
}

bool JS_FormatFits(const vx_wstring& format, const char* member) {
  if (format.GetLength() <= kJS_MaxFormatLength) return true;
  wchar_t text[160];
  swprintf(text, 160, L"%s: the format is longer than %d characters", member, kJS_MaxFormatLength);
  JS_RefuseVisibly(text);
  return false;
}
