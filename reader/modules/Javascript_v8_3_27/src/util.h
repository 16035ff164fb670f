// The script object "util": date, printf-style and mask formatting, date
// reading and byte-to-character conversion for form scripts. The mask
// formatter is also called natively by the special formats.
#ifndef JS_UTIL_H
#define JS_UTIL_H

#include <string>

#include "Javascript_v8_3_27/src/JS_Define.h"

class util : public CJS_EmbedObj {
 public:
  explicit util(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~util() override {}

  bool printd(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
              vx_wstring& error);
  bool printf(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
              vx_wstring& error);
  bool printx(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
              vx_wstring& error);
  bool scand(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error);
  bool byteToChar(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                  vx_wstring& error);

  // The mask formatter on UTF-8 text; works on whole characters and
  // writes strict UTF-8 (a broken sequence reads as U+FFFD).
  static void printx(const std::string& format, const std::string& source, std::string& dest);
  // A custom date picture ("mm/dd/yyyy") written for the local time value
  // `time`; false for an XFA picture or an expansion that fails.
  static bool printd(const std::wstring& format, double time, bool xfa, std::wstring& result);
  // The printf arguments' kind of one piece: 0 integer, 1 floating, 2 text
  // (its "s" becomes "S"), -1 none.
  static int ParstDataType(std::wstring* piece);
};

class CJS_Util : public CJS_Object {
 public:
  explicit CJS_Util(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_Util);
  JS_STATIC_METHOD(printd, util);
  JS_STATIC_METHOD(printf, util);
  JS_STATIC_METHOD(printx, util);
  JS_STATIC_METHOD(scand, util);
  JS_STATIC_METHOD(byteToChar, util);
};

#endif  // JS_UTIL_H
