#include "Javascript_v8_3_27/src/JS_Builtins.h"

namespace {

// Array.prototype.fill: the engine fills a short array itself; any other
// receiver, or a longer array (whose elements the engine may keep in a
// dictionary that grows with every element it fills), is filled by a
// script loop that a termination interrupts. Both follow the same steps, so a script sees no
// difference but the speed of very long fills.
const char kStoppableFill[] = R"JS(
(function () {
  var engineFill = Array.prototype.fill;
  var isArray = Array.isArray, isExtensible = Object.isExtensible;
  var trunc = Math.trunc, max = Math.max, min = Math.min;
  var kEngineSpan = 65536;
  function integer(value) {
    var number = +value;
    return number !== number ? 0 : trunc(number);
  }
  function plain(value) {
    return value === undefined || typeof value === 'number';
  }
  // Written without strict mode on purpose: the engine's strict element
  // store asks for the whole of a long sparse array's storage at once.
  function fillRange(object, value, k, last) {
    for (; k < last; k++) object[k] = value;
  }
  var methods = {
    fill(value) {
      'use strict';
      var start = arguments[1], end = arguments[2];
      if (this === null || this === undefined)
        throw new TypeError('Array.prototype.fill called on null or undefined');
      var object = Object(this);
      // A sealed or frozen receiver takes no new elements: the engine
      // reports the failed store itself, at once.
      if ((isArray(object) && plain(start) && plain(end) && object.length <= kEngineSpan) ||
          !isExtensible(object))
        return engineFill.apply(this, arguments);
      var length = integer(object.length);
      length = length <= 0 ? 0 : min(length, 9007199254740991);
      var k = integer(start);
      k = k < 0 ? max(length + k, 0) : min(k, length);
      var last = end === undefined ? length : integer(end);
      last = last < 0 ? max(length + last, 0) : min(last, length);
      fillRange(object, value, k, last);
      return object;
    }
  };
  Object.defineProperty(Array.prototype, 'fill',
                        { value: methods.fill, writable: true, enumerable: false,
                          configurable: true });
})();
)JS";

}  // namespace

bool JS_MakeBuiltinsStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::TryCatch caught(isolate);
  v8::Local<v8::String> source;
  if (!v8::String::NewFromUtf8(isolate, kStoppableFill).ToLocal(&source)) return false;
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, source).ToLocal(&script)) return false;
  v8::Local<v8::Value> result;
  return script->Run(context).ToLocal(&result);
}
