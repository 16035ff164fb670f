// The bounds that keep one document's scripts from taking the reader down
// with them: memory, live timers and the size of the formats the native
// helpers expand. Each of the first two is a setting of config.xml; a
// missing or unusable value gives the default.
#ifndef JS_LIMITS_H
#define JS_LIMITS_H

#include <stddef.h>

#include "vx/vx_string.h"

// The setting's number when its whole text is a finite decimal number;
// false for a missing, empty or unreadable one (the caller's default holds).
bool JS_ReadBound(const char* key, double* value);

// The script heap of one document, in bytes: "app.javascript.heap.limit"
// in MiB (16 to 65536), 512 by default.
size_t JS_HeapLimit();
// Timers one document may have running at once: "app.javascript.timers.max"
// (1 to 1000000), 1000 by default.
int JS_TimerBound();

// The longest format, picture or mask (in characters) a native helper
// expands; no form needs more.
const int kJS_MaxFormatLength = 4096;
// False, with a refusal the calling script sees, when `format` is longer
// than kJS_MaxFormatLength; `member` names the helper in the message.
bool JS_FormatFits(const vx_wstring& format, const char* member);

// The longest text a native helper takes out of the engine, in characters:
// four times the longest field value. Longer ones are refused before any
// copy is made (the engine's UTF-8 and our wide copy would each take
// several bytes a character, outside the script heap).
const int kJS_MaxTextLength = 1 << 22;
// What one native call may convert of the values a script hands it, in
// characters: the texts it copies out of the engine and, for each element
// of a list it walks, kJS_ElementCost more (the element's own copy and its
// place in the reader's list, outside the script heap). A value is
// measured against it before its conversion starts (an array by its
// length) and charged as it is converted (nested lists, elements that are
// lists, getters that answer differently the second time).
const double kJS_MaxConversion = 2.0 * kJS_MaxTextLength;
const double kJS_ElementCost = 16;
// The conversion bound of one native call, on the calling thread: each
// opens a budget of its own and gives the caller's back when it ends.
class JS_ConversionBudget {
 public:
  JS_ConversionBudget();
  ~JS_ConversionBudget();
  JS_ConversionBudget(const JS_ConversionBudget&) = delete;
  JS_ConversionBudget& operator=(const JS_ConversionBudget&) = delete;

 private:
  double m_dOuter;
};
// True when `cost` characters more fit this call's bound (always, outside
// a native call); false, with a refusal the calling script sees, when they
// do not. `charge` takes them off the bound. `what` names the value.
bool JS_ConversionFits(double cost, bool charge, const char* what);
// False once this call's conversions were refused: nothing more is copied.
bool JS_ConversionLeft();

// Asks for the refusal of a text of `length` characters given to
// "className.member" (className may be null); the member's wrapper throws
// it as a RangeError.
void JS_RefuseText(const wchar_t* className, const char* member, int length);

#endif  // JS_LIMITS_H
