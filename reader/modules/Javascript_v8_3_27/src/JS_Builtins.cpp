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

// String.prototype.split and RegExp.prototype[Symbol.split]: the engine
// makes the pieces' array in one allocation and aborts the whole process
// (not a RangeError, not the heap limit's callback) when it would hold more
// elements than its arrays can. A split that could give more pieces than
// kMaxPieces (below that size) is counted first and refused with a
// RangeError when it would; every other split is the engine's own.
const char kBoundedSplit[] = R"JS(
(function () {
  var engineSplit = String.prototype.split;
  var engineRegExpSplit = RegExp.prototype[Symbol.split];
  var apply = Reflect.apply;
  var kMaxPieces = 100000000;
  function refuse() {
    throw new RangeError('split: the text would give more than ' + kMaxPieces + ' pieces');
  }
  var methods = {
    split(separator, limit) {
      'use strict';
      if (this === null || this === undefined) return engineSplit.apply(this, arguments);
      // A separator with a split method of its own (a regular expression)
      // splits, as the engine would have it do.
      if (separator !== undefined && separator !== null) {
        var splitter = separator[Symbol.split];
        if (typeof splitter === 'function') return apply(splitter, separator, [this, limit]);
        if (splitter !== undefined && splitter !== null) return engineSplit.apply(this, arguments);
      }
      // The engine's order: the text, the limit, then the separator.
      var text = String(this);
      var most = limit === undefined ? 4294967295 : limit >>> 0;
      var mark = separator === undefined ? undefined : String(separator);
      if (text.length > kMaxPieces && most > kMaxPieces && mark !== undefined) {
        if (mark === '') refuse();
        var pieces = 1;
        for (var at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + mark.length))
          if (++pieces > kMaxPieces) refuse();
      }
      return engineSplit.call(text, mark, most);
    },
    [Symbol.split](string, limit) {
      'use strict';
      if (this === null || (typeof this !== 'object' && typeof this !== 'function'))
        return engineRegExpSplit.apply(this, arguments);
      var text = String(string);
      var most = limit === undefined ? 4294967295 : limit >>> 0;
      // Each piece but the last ends where a match begins: a text no longer
      // than the bound gives at most one piece more, which the engine holds.
      if (text.length > kMaxPieces && most > kMaxPieces) refuse();
      return engineRegExpSplit.call(this, text, most);
    }
  };
  Object.defineProperty(String.prototype, 'split',
                        { value: methods.split, writable: true, enumerable: false,
                          configurable: true });
  Object.defineProperty(RegExp.prototype, Symbol.split,
                        { value: methods[Symbol.split], writable: true, enumerable: false,
                          configurable: true });
})();
)JS";

bool RunScript(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* text) {
  v8::Local<v8::String> source;
  if (!v8::String::NewFromUtf8(isolate, text).ToLocal(&source)) return false;
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, source).ToLocal(&script)) return false;
  v8::Local<v8::Value> result;
  return script->Run(context).ToLocal(&result);
}

}  // namespace

bool JS_MakeBuiltinsStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::TryCatch caught(isolate);
  return RunScript(isolate, context, kStoppableFill) && RunScript(isolate, context, kBoundedSplit);
}
