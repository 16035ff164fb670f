/*
 * Runs four scripts in a context to replace array, string, object, JSON and regular expression
 * builtins with versions that a stop can interrupt or that refuse results too large for the heap.
 * JS_GuardBuiltins drives the sequence: fill first, then the guard, then split and the other
 * bounded builtins, and last a speed-up of the primitive prototypes. Limits reach the scripts as
 * arguments through CallScript, while RunScript serves the texts that need none. The scripts take
 * the builtins they find as the engine's own, so the sequence must run before any document script
 * can change them.
 */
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
// elements than its arrays can, or than the heap's headroom. A split that
// could give more pieces than kMaxPieces (below both) is counted first and
// refused with a RangeError when it would; every other split is the
// engine's own.
const char kBoundedSplit[] = R"JS(
(function (heapBytes) {
  var engineSplit = String.prototype.split;
  var engineRegExpSplit = RegExp.prototype[Symbol.split];
  var apply = Reflect.apply;
  // A piece takes some sixty bytes with its place in the array.
  var kMaxPieces = Math.min(100000000, Math.floor(heapBytes / 64));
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
})
)JS";

// Builtins that build an array, an object or a string in proportion to
// their input, in one native call: the engine looks at neither termination
// nor the heap limit until the call returns, and aborts the process when the
// result outgrows its arrays or the heap's last reserve. Each is bounded by
// the elements its result could hold, from the document's heap limit and
// what an element costs (bytes), below the engine's largest array; past the
// bound the call is a RangeError the script can catch, below it the
// engine's own builtin runs on the same arguments. Sizes are looked at only
// where they come cheap (lengths, and matches counted in a script loop only
// for texts longer than the bound), so ordinary calls pay nothing.
const char kBoundedResults[] = R"JS(
(function (heapBytes, mostKeys, lengthOf) {
  'use strict';
  var apply = Reflect.apply, isArray = Array.isArray, isView = ArrayBuffer.isView;
  var floor = Math.floor, min = Math.min, trunc = Math.trunc;
  var EngineRegExp = RegExp, engineExec = RegExp.prototype.exec;
  var stringValue = String.prototype.valueOf, indexOf = String.prototype.indexOf;
  var typedProto = Object.getPrototypeOf(Int8Array.prototype);
  var typedLength = Object.getOwnPropertyDescriptor(typedProto, 'length').get;
  function most(cost) { return min(100000000, floor(heapBytes / cost)); }
  function refuse(name, cost) {
    throw new RangeError(name + ': the result would hold more than ' + most(cost) +
                         ' elements');
  }
  // A length a getter, a Proxy or a conversion answers: the engine would
  // read it again, and could be told another.
  function refuseLying(name) {
    throw new RangeError(name + ': the call may take no array-like whose length is not a ' +
                         'data property (a getter, a Proxy or a conversion answers it)');
  }
  function toLength(value) {
    var number = +value;
    if (number !== number || number <= 0) return 0;
    return min(trunc(number), 9007199254740991);
  }
  // The index-keyed elements of a text, array or typed array; -1 for others.
  function indexed(value) {
    if (typeof value === 'string') return value.length;
    if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return -1;
    if (isArray(value)) return value.length;
    if (isView(value)) {
      try { return apply(typedLength, value, []); } catch (e) { return -1; }
    }
    try { return apply(stringValue, value, []).length; } catch (e) { return -1; }
  }
  // Matches of a global expression in the text, counted up to `limit` + 1.
  // Only the engine's own expressions are counted (an exec of the script's
  // own runs as script, which a stop interrupts anyway).
  function matchesOver(rx, text, limit) {
    if (rx.exec !== engineExec || !(rx instanceof EngineRegExp)) return false;
    var probe = new EngineRegExp(rx.source, rx.flags);
    var unicode = probe.unicode, n = 0, found;
    probe.lastIndex = 0;
    while ((found = apply(engineExec, probe, [text])) !== null) {
      if (++n > limit) return true;
      if (found[0] === '') {
        var at = probe.lastIndex, code = text.charCodeAt(at);
        probe.lastIndex = at + (unicode && code >= 0xd800 && code <= 0xdbff ? 2 : 1);
      }
    }
    return false;
  }
  // Elements a flat of `depth` levels gives, counted up to `limit` + 1;
  // holes give none. A script loop: a stop interrupts it.
  function flattened(array, depth, limit, counted) {
    var length = toLength(array.length);
    for (var i = 0; i < length && counted <= limit; i++) {
      if (!(i in array)) continue;
      var element = array[i];
      if (depth > 0 && isArray(element) && lengthOf(element) === true) refuseLying('flat');
      counted = depth > 0 && isArray(element) ? flattened(element, depth - 1, limit, counted)
                                              : counted + 1;
    }
    return counted;
  }
  function isGlobal(rx) {
    return rx !== null && typeof rx === 'object' && !!rx.global;
  }
  var engineMatch = RegExp.prototype[Symbol.match];
  var engineMatchAll = RegExp.prototype[Symbol.matchAll];
  var engineReplace = RegExp.prototype[Symbol.replace];
  var engineReplaceAll = String.prototype.replaceAll;
  var engineParse = JSON.parse, engineFrom = Array.from;
  var engineJoin = Array.prototype.join, engineLocale = Array.prototype.toLocaleString;
  var engineConcat = Array.prototype.concat, engineFlat = Array.prototype.flat;
  var engineFlatMap = Array.prototype.flatMap;
  var engineSlice = Array.prototype.slice, engineSort = Array.prototype.sort;
  var engineTypedJoin = typedProto.join, engineTypedLocale = typedProto.toLocaleString;
  var engineKeys = Object.keys, engineValues = Object.values, engineEntries = Object.entries;
  var engineNames = Object.getOwnPropertyNames, engineOwnKeys = Reflect.ownKeys;
  var engineDescriptors = Object.getOwnPropertyDescriptors, engineAssign = Object.assign;
  var engineRaw = String.raw;
  // Bytes an element of each result costs, with the objects it brings.
  var kMatch = 64, kParse = 16, kFrom = 32, kJoin = 16, kKeys = 64, kValues = 32,
      kEntries = 160, kDescriptors = 256;
  // A key, value or entry for each own property: bounded by the heap and
  // by the time the engine's lookup of each takes. The elements of a text,
  // array or typed array are counted from its length; an object's other
  // own properties are in the heap already.
  function listOf(name, cost, engine) {
    var bound = min(most(cost), mostKeys);
    return function (object) {
      var count = indexed(object);
      if (count > bound)
        throw new RangeError(name + ': the result would hold more than ' + bound + ' elements');
      return apply(engine, this, arguments);
    };
  }
  var methods = {
    [Symbol.match](string) {
      if (!isGlobal(this)) return apply(engineMatch, this, arguments);
      var text = String(string);
      if (text.length > most(kMatch) && matchesOver(this, text, most(kMatch)))
        refuse('match', kMatch);
      return apply(engineMatch, this, [text]);
    },
    [Symbol.matchAll](string) {
      if (!isGlobal(this)) return apply(engineMatchAll, this, arguments);
      var text = String(string);
      if (text.length > most(kMatch) && matchesOver(this, text, most(kMatch)))
        refuse('matchAll', kMatch);
      return apply(engineMatchAll, this, [text]);
    },
    [Symbol.replace](string, replaceValue) {
      if (!isGlobal(this)) return apply(engineReplace, this, arguments);
      var text = String(string);
      if (text.length > most(kMatch) && matchesOver(this, text, most(kMatch)))
        refuse('replace', kMatch);
      return apply(engineReplace, this, [text, replaceValue]);
    },
    replaceAll(searchValue, replaceValue) {
      if (this === null || this === undefined || typeof searchValue !== 'string')
        return apply(engineReplaceAll, this, arguments);
      var text = String(this), limit = most(kMatch);
      if (text.length > limit) {
        if (searchValue === '') refuse('replaceAll', kMatch);
        var n = 0;
        for (var at = apply(indexOf, text, [searchValue]); at >= 0;
             at = apply(indexOf, text, [searchValue, at + searchValue.length]))
          if (++n > limit) refuse('replaceAll', kMatch);
      }
      return apply(engineReplaceAll, text, [searchValue, replaceValue]);
    },
    parse(text, reviver) {
      var source = String(text);
      if (source.length > most(kParse)) refuse('JSON.parse', kParse);
      return apply(engineParse, this, [source, reviver]);
    },
    from(items) {
      if (items !== null && items !== undefined) {
        var n = indexed(items);
        if (n < 0 && items[Symbol.iterator] == null) n = toLength(Object(items).length);
        if (n > most(kFrom)) refuse('Array.from', kFrom);
      }
      return apply(engineFrom, this, arguments);
    },
    join(separator) {
      if (this !== null && this !== undefined && toLength(Object(this).length) > most(kJoin))
        refuse('join', kJoin);
      return apply(engineJoin, this, arguments);
    },
    toLocaleString() {
      if (this !== null && this !== undefined && toLength(Object(this).length) > most(kJoin))
        refuse('toLocaleString', kJoin);
      return apply(engineLocale, this, arguments);
    },
    concat(item) {
      var total = 0, all = [this];
      for (var i = 0; i < arguments.length; i++) all.push(arguments[i]);
      for (var j = 0; j < all.length; j++) {
        var value = all[j];
        if (value === null || typeof value !== 'object') { total++; continue; }
        var spread = value[Symbol.isConcatSpreadable];
        total += (spread === undefined ? isArray(value) : !!spread) ?
            toLength(value.length) : 1;
      }
      if (total > most(kJoin)) refuse('concat', kJoin);
      return apply(engineConcat, this, arguments);
    },
    flat() {
      var depth = arguments[0];
      depth = depth === undefined ? 1 : trunc(+depth);
      if (depth !== depth) depth = 0;
      if (isArray(this) && flattened(this, min(depth, 64), most(kJoin), 0) > most(kJoin))
        refuse('flat', kJoin);
      return apply(engineFlat, this, arguments);
    },
    // What the mapper answers is flattened one level: an array the
    // mapper makes is measured as the engine will read it.
    flatMap(mapper) {
      if (typeof mapper !== 'function') return apply(engineFlatMap, this, arguments);
      var thisArg = arguments[1], total = 0, bound = most(kJoin);
      var measured = function (value, index, array) {
        var made = apply(mapper, thisArg, [value, index, array]);
        var length = isArray(made) ? lengthOf(made) : 1;
        if (length === true) refuseLying('flatMap');
        total += length;
        if (total > bound) refuse('flatMap', kJoin);
        return made;
      };
      return apply(engineFlatMap, this, [measured]);
    },
    // The engine copies an array-like (a typed array too) element by
    // element into a new array, and sorts in a copy of its own.
    slice(start, end) {
      if (this !== null && this !== undefined && !isArray(this)) {
        var length = toLength(Object(this).length);
        if (length > most(kJoin)) {
          var from = start === undefined ? 0 : trunc(+start) || 0;
          from = from < 0 ? Math.max(length + from, 0) : min(from, length);
          var to = end === undefined ? length : trunc(+end) || 0;
          to = to < 0 ? Math.max(length + to, 0) : min(to, length);
          if (to - from > most(kJoin)) refuse('slice', kJoin);
        }
      }
      return apply(engineSlice, this, arguments);
    },
    sort(comparefn) {
      if (this !== null && this !== undefined && toLength(Object(this).length) > most(kJoin))
        refuse('sort', kJoin);
      return apply(engineSort, this, arguments);
    },
    typedJoin(separator) {
      if (indexed(this) > most(kJoin)) refuse('join', kJoin);
      return apply(engineTypedJoin, this, arguments);
    },
    typedLocale() {
      if (indexed(this) > most(kJoin)) refuse('toLocaleString', kJoin);
      return apply(engineTypedLocale, this, arguments);
    },
    // The one builtin that walks a length one level down in its argument
    // (the template's raw texts), where the call's own bound does not look.
    // The texts and their length are read once, here, and the engine is
    // handed what was read: it would read both again.
    raw(template) {
      if (template === null || typeof template !== 'object') return apply(engineRaw, this, arguments);
      var texts = template.raw;
      if (texts === null || texts === undefined) return apply(engineRaw, this, arguments);
      texts = Object(texts);
      var length = toLength(texts.length);
      if (length > most(kJoin)) refuse('String.raw', kJoin);
      var read = [];
      for (var i = 0; i < length; i++) read[i] = texts[i];
      var given = [{raw: read}];
      for (var j = 1; j < arguments.length; j++) given[j] = arguments[j];
      return apply(engineRaw, this, given);
    },
    assign(target, source) {
      for (var i = 1; i < arguments.length; i++)
        if (indexed(arguments[i]) > most(kKeys)) refuse('Object.assign', kKeys);
      return apply(engineAssign, this, arguments);
    }
  };
  function put(object, key, value, name) {
    Object.defineProperty(value, 'name', { value: name, configurable: true });
    Object.defineProperty(object, key,
                          { value: value, writable: true, enumerable: false, configurable: true });
  }
  put(RegExp.prototype, Symbol.match, methods[Symbol.match], '[Symbol.match]');
  put(RegExp.prototype, Symbol.matchAll, methods[Symbol.matchAll], '[Symbol.matchAll]');
  put(RegExp.prototype, Symbol.replace, methods[Symbol.replace], '[Symbol.replace]');
  put(String.prototype, 'replaceAll', methods.replaceAll, 'replaceAll');
  put(JSON, 'parse', methods.parse, 'parse');
  put(Array, 'from', methods.from, 'from');
  put(Array.prototype, 'join', methods.join, 'join');
  put(Array.prototype, 'toLocaleString', methods.toLocaleString, 'toLocaleString');
  put(Array.prototype, 'concat', methods.concat, 'concat');
  put(Array.prototype, 'flat', methods.flat, 'flat');
  put(Array.prototype, 'flatMap', methods.flatMap, 'flatMap');
  put(Array.prototype, 'slice', methods.slice, 'slice');
  put(Array.prototype, 'sort', methods.sort, 'sort');
  put(typedProto, 'join', methods.typedJoin, 'join');
  put(typedProto, 'toLocaleString', methods.typedLocale, 'toLocaleString');
  put(Object, 'assign', methods.assign, 'assign');
  put(String, 'raw', methods.raw, 'raw');
  put(Object, 'keys', listOf('Object.keys', kKeys, engineKeys), 'keys');
  put(Object, 'values', listOf('Object.values', kValues, engineValues), 'values');
  put(Object, 'entries', listOf('Object.entries', kEntries, engineEntries), 'entries');
  put(Object, 'getOwnPropertyNames', listOf('Object.getOwnPropertyNames', kKeys, engineNames),
      'getOwnPropertyNames');
  put(Reflect, 'ownKeys', listOf('Reflect.ownKeys', kKeys, engineOwnKeys), 'ownKeys');
  put(Object, 'getOwnPropertyDescriptors',
      listOf('Object.getOwnPropertyDescriptors', kDescriptors, engineDescriptors),
      'getOwnPropertyDescriptors');
})
)JS";

// The engine keeps a prototype whose methods were redefined (as the
// replacements above redefine them) in a slow form until a lookup that
// starts at it, once that lookup has feedback, asks for a fast one. The
// prototypes of texts, numbers and the other primitives are looked up from
// primitives only, which never ask: every call of a text's method would
// stay a slow lookup and a call the engine cannot inline. Looking each up
// from itself often enough to have feedback asks for it.
const char kFastPrototypes[] = R"JS(
(function (prototypes) {
  function look(object) { return object.constructor; }
  for (var i = 0; i < 64; i++)
    for (var j = 0; j < prototypes.length; j++) look(prototypes[j]);
})([String.prototype, Number.prototype, Boolean.prototype, Symbol.prototype,
    typeof BigInt === 'function' ? BigInt.prototype : {}]);
)JS";

// For texts that call themselves, such as kStoppableFill and kFastPrototypes. It opens neither a
// HandleScope nor a TryCatch, so the caller must have both: the handles made here live in the
// caller's scope, and an exception is left for the caller's TryCatch to clear.
bool RunScript(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* text) {
  v8::Local<v8::String> source;
  if (!v8::String::NewFromUtf8(isolate, text).ToLocal(&source)) return false;
  v8::Local<v8::Script> script;
  // A syntax error gives an empty handle, which ToLocal turns into false. Nothing has run by then,
  // so the context is still as it was.
  if (!v8::Script::Compile(context, source).ToLocal(&script)) return false;
  v8::Local<v8::Value> result;
  // A script that ends in undefined, as both self-calling texts do, still gives a handle that is
  // not empty, and so true. The handle is empty when the run threw or was terminated; whatever the
  // script had defined before that point stays in the context.
  return script->Run(context).ToLocal(&result);
}

// Runs `text`, a function expression, and calls the function with `argument`
// and `second`.
bool CallScript(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* text,
                double argument, double second = 0,
                v8::Local<v8::Value> third = v8::Local<v8::Value>()) {
  // The text must evaluate to a function and not call it, so kBoundedSplit and kBoundedResults end
  // at the closing parenthesis. Passing the limits as arguments keeps the texts constant, and the
  // values live on in the function's closure, where document scripts have no name for them.
  v8::Local<v8::String> source;
  if (!v8::String::NewFromUtf8(isolate, text).ToLocal(&source)) return false;
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, source).ToLocal(&script)) return false;
  v8::Local<v8::Value> made;
  // A run can succeed and still give something else: a self-calling text such as kStoppableFill
  // would give undefined. The test must come before the cast further down, since As converts
  // nothing and relies on the value already being a function.
  if (!script->Run(context).ToLocal(&made) || !made->IsFunction()) return false;
  // All three slots are filled on every call. kBoundedSplit names just its first parameter and
  // ignores the rest, while kBoundedResults takes heapBytes, mostKeys and lengthOf in this order.
  // A double holds whole numbers exactly up to 2^53, far above any real heap size in bytes. An
  // empty `third` becomes undefined because an empty handle is no JavaScript value and may not be
  // passed to Call.
  v8::Local<v8::Value> arguments[] = {
      v8::Number::New(isolate, argument), v8::Number::New(isolate, second),
      third.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : third};
  v8::Local<v8::Value> result;
  // The global object is there because Call needs a receiver; neither function reads its own
  // `this`. An empty result means that the function threw or was stopped part way. Its
  // replacements are defined one at a time and nothing takes them back, so those already made
  // stay.
  return made.As<v8::Function>()->Call(context, context->Global(), 3, arguments).ToLocal(&result);
}

}  // namespace

// The bounds follow heapLimit: a result may hold heapLimit divided by the bytes that an element
// costs, and at most 100000000 elements. With 67108864 bytes, JSON.parse (16 bytes) takes texts of
// up to 4194304 characters, and Object.entries (160 bytes) lists up to 419430 elements of a text
// or array, or bounds.keyElements if that is smaller. A heapLimit of 0 does not mean unlimited:
// these bounds become 0, and even JSON.parse('1') is refused.
bool JS_MakeBuiltinsStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context,
                              size_t heapLimit, const JS_CallBounds& bounds) {
  // One TryCatch covers all the steps below. Whichever of them throws, the exception is dropped on
  // return and the caller sees false; otherwise it would stay pending and surface in code that has
  // nothing to do with the builtins.
  v8::TryCatch caught(isolate);
  // Tells flat and flatMap how long an array is: a number, or true when the length is not a plain
  // data property. Both refuse on true, because the engine's later read could give another length
  // than the one counted. They compare with ===, since true added to flatMap's total would pass as
  // 1. If the function cannot be made, the && below skips kBoundedResults, whose flat and flatMap
  // could not work without it.
  v8::Local<v8::Function> lengthOf;
  // With a heapLimit of 67108864, kMaxPieces is 67108864 / 64 = 1048576. A text of 2000000 commas
  // split at ',' is counted from 1, for the piece after the last comma, and refused once the count
  // passes 1048576. With a limit argument of 10 nothing is counted, as the engine stops at 10
  // pieces. For texts over the bound, an empty separator is refused at once, since it gives a
  // piece for each code unit, and a regular expression is refused by the text's length alone.
  return CallScript(isolate, context, kBoundedSplit, static_cast<double>(heapLimit)) &&
         JS_NewLengthOf(isolate, context).ToLocal(&lengthOf) &&
         CallScript(isolate, context, kBoundedResults, static_cast<double>(heapLimit),
                    bounds.keyElements, lengthOf);
}

// Stands apart from the other replacements because it has to run before the guard. For arrays of
// up to 65536 elements the script goes to the engine only if start and end are numbers or
// undefined. Converting anything else, such as an object with a valueOf, could run script code
// that lengthens the array after its length was tested. Such calls take the loop, unless the
// receiver is not extensible, and the loop keeps to the length it read before converting them.
bool JS_MakeFillStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::TryCatch caught(isolate);
  // For an array of 100000 elements, fill(0, -3) goes to the loop: k becomes max(100000 - 3, 0) =
  // 99997, last is 100000, and three elements are written. With fill(0, 5, 2), k is 5 and last is
  // 2, so nothing is written. A length that is negative or not a number counts as 0. One above
  // 9007199254740991 is cut to that value, up to which a double has every whole number, so k++
  // always moves on.
  return RunScript(isolate, context, kStoppableFill);
}

// Meant to run once on a new context, with a HandleScope open. A second run would wrap the
// replacements of the first, because the scripts take what they find as the engine's builtins. A
// false result does not undo anything: the context keeps the replacements that succeeded.
bool JS_GuardBuiltins(v8::Isolate* isolate, v8::Local<v8::Context> context, size_t heapLimit,
                      std::chrono::milliseconds timeLimit) {
  // The guard after the fill (which looks at a receiver of any length
  // with the engine's predicates) and before the other replacements,
  // which take the guarded builtins for the engine's own (they check a
  // receiver's exec, say, by them).
  const bool fill = JS_MakeFillStoppable(isolate, context);
  // Worked out once and given to both steps below, so the guard and the bounded builtins hold the
  // document to the same figures. The bounded builtins use keyElements, for the Object and Reflect
  // listings. With keyElements at 200000 and a heap limit of 67108864, Object.keys of a long text
  // is refused above 200000 elements and not 1048576, and Object.getOwnPropertyDescriptors above
  // 200000 and not 262144.
  const JS_CallBounds bounds = JS_CallBoundsFor(heapLimit, timeLimit);
  // matchesOver counts an expression's matches only if its exec is the very function captured as
  // engineExec. If another exec were put on RegExp.prototype after that capture, ordinary
  // expressions would fail the comparison, matchesOver would answer false without counting, and
  // match, matchAll and replace would lose their bound. The fill script is the reverse case: it
  // captured Array.isArray and Object.isExtensible before this step, so it goes on calling the
  // ones it found.
  const bool guarded = JS_GuardEveryCall(isolate, context, bounds);
  // matchesOver counts on a copy of the expression, so the original's lastIndex is left for the
  // engine's run. An empty match does not move lastIndex, and the loop would never end if it did
  // not step on by itself: /(?:)/g on 'abc' matches at 0, 1, 2 and 3, which counts as 4. flat is
  // measured by walking the array: [1, [2, [3]]].flat() counts 1, then 2 and [3] from the inner
  // array, 3 in all, just as many as the result [1, 2, [3]] holds.
  const bool made = JS_MakeBuiltinsStoppable(isolate, context, heapLimit, bounds);
  {
    // The braces give the speed-up a TryCatch of its own, so an exception from it ends here and
    // affects neither the steps above nor the caller.
    v8::TryCatch caught(isolate);
    // This has to stay the last step, since redefining a method of String.prototype afterwards
    // would make that prototype slow again. The script reads `constructor` 64 times from each of
    // five objects, 320 reads in all; where BigInt does not exist, an empty object takes its
    // place. The result is ignored because a failure costs speed and leaves every bound in force.
    RunScript(isolate, context, kFastPrototypes);
  }
  // The three results are joined only here and not with && along the way, so a step that fails
  // does not keep the later ones from being installed, and the caller still learns of the failure.
  return made && fill && guarded;
}
