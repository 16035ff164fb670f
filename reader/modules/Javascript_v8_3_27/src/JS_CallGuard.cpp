#include "Javascript_v8_3_27/src/JS_CallGuard.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// The guard and its walk. Arguments: the names of the engine's own
// globals, then the bounds. The walk starts at those globals (the reader's
// own objects are not the engine's and check their values themselves) and
// follows, by reflection, every namespace object, every constructor's
// statics and prototype, and every prototype chain. Each data property
// holding a native function (not a constructor, not eval, whose direct
// calls must stay direct; not one of the script replacements, which a stop
// interrupts) is replaced by a guard of the same name and length that
// measures the receiver and each argument:
//   - a text by its characters;
//   - an array it runs on by its length, against what an array's memory
//     can back; an array given as an argument like any array-like;
//   - a typed array by its elements (its own methods run over the buffer
//     only and get a larger bound);
//   - any other object by its `length`, read once as the builtin would
//     read it (a Proxy's trap answers; a trap is script, so a slow one is
//     stopped with the job): a length backed by no memory at all.
// Past its bound the call is refused with a RangeError before the builtin
// runs. What is not a length (numbers, small objects) costs one type test.
// The builtins of the locale library (everything under Intl, the toLocale
// and localeCompare methods, normalize) take a smaller text bound: the
// library works outside the heap, at several bytes a character.
// Function.prototype.toString answers for a guard what it answers for the
// builtin it stands for. The RegExp constructor is guarded for its
// pattern's length the same way (through a Proxy, so that instanceof,
// subclasses and the prototype stay the engine's).
const char kGuard[] = R"JS(
(function (names, mostElements, mostEach, mostArray, mostText, mostLocaleText, mostTyped,
          mostPattern) {
  'use strict';
  var global = globalThis;
  var apply = Reflect.apply, construct = Reflect.construct;
  var getProto = Object.getPrototypeOf, ownKeys = Reflect.ownKeys;
  var describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty;
  var isView = ArrayBuffer.isView, EngineRangeError = RangeError;
  var typedProto = getProto(Int8Array.prototype), TypedArray = getProto(Int8Array);
  var typedLength = describe(typedProto, 'length').get;
  var EngineSet = Set, setHas = Set.prototype.has, setAdd = Set.prototype.add;
  var EngineWeakMap = WeakMap, weakGet = WeakMap.prototype.get, weakSet = WeakMap.prototype.set;
  var EngineProxy = Proxy, EngineRegExp = RegExp, engineEval = global.eval;
  var EngineIntl = typeof Intl === 'object' ? Intl : null;
  var EngineString = String, EngineJSON = JSON, EngineReflect = Reflect;
  // The locale library walks a text as a list of values too (a list to
  // format): the smaller of the two bounds.
  var mostLocaleWalk = mostLocaleText < mostElements ? mostLocaleText : mostElements;
  var mostEachText = mostLocaleWalk < mostEach ? mostLocaleWalk : mostEach;
  var engineToString = Function.prototype.toString;
  var standsFor = new EngineWeakMap();
  // Each builtin replaced, with what stands for it: a builtin is guarded by
  // identity, so every other road to it (a prototype's constructor, an
  // alias) is pointed at its guard once the walk is done.
  var replacedBy = new EngineWeakMap(), replaced = new EngineSet();
  var setForEach = Set.prototype.forEach;
  function replacing(original, guarded) {
    apply(weakSet, replacedBy, [original, guarded]);
    apply(setAdd, replaced, [original]);
    return guarded;
  }

  function refuse(name, size, unit, most) {
    throw new EngineRangeError(name + ': the call would hold more than ' + most + ' ' + unit +
                               ' (it was given ' + size + ')');
  }
  var isArray = Array.isArray;
  function measure(name, value, typedBound, textBound, listBound, receiver) {
    var kind = typeof value;
    if (kind === 'string') {
      if (value.length > textBound) refuse(name, value.length, 'characters', textBound);
      return;
    }
    if (kind !== 'object' && kind !== 'function') return;
    if (value === null) return;
    if (isArray(value)) {
      // An array a builtin runs on may be as long as memory backs it (a
      // push on it walks nothing); one given to a builtin is walked at
      // native speed element by element (a list of locales, of values to
      // format, of arguments) and gets the bound of any array-like.
      var count, most = receiver ? mostArray : listBound;
      try { count = value.length; } catch (e) { return; }
      if (count > most) refuse(name, count, 'elements', most);
      return;
    }
    if (isView(value)) {
      var elements;
      try { elements = apply(typedLength, value, []); } catch (e) { return; }
      if (elements > typedBound) refuse(name, elements, 'elements', typedBound);
      return;
    }
    // A getter that throws (a prototype's own, a revoked Proxy) is the
    // builtin's to report, if it reads the length at all.
    var length;
    try { length = value.length; } catch (e) { return; }
    if (typeof length !== 'number') {
      if (typeof length !== 'string') return;
      length = +length;
    }
    if (length > listBound) refuse(name, length, 'elements', listBound);
  }
  // `guarded`, with the name and length of the builtin it stands for.
  function standIn(guarded, original) {
    define(guarded, 'name', describe(original, 'name'));
    define(guarded, 'length', describe(original, 'length'));
    apply(weakSet, standsFor, [guarded, original]);
    return replacing(original, guarded);
  }
  // Of a function that works on texts (a text's own, a pattern's, the
  // global functions, JSON's, Reflect's), a text is measured by its
  // characters; any other builtin walks a text as an array-like, one value
  // an element.
  function guard(original, name, typedBound, textBound, listBound) {
    if (apply(setHas, holdsOnly, [original])) {
      return standIn({
        method() {
          measure(name, this, typedBound, textBound, listBound, true);
          return apply(original, this, arguments);
        }
      }.method, original);
    }
    if (apply(setHas, compilesPattern, [original])) {
      return standIn({
        method() {
          measure(name, this, typedBound, textBound, listBound, true);
          for (var i = 0; i < arguments.length; i++)
            measure(name, arguments[i], typedBound, textBound, listBound, false);
          var given = arguments[0];
          if (typeof given === 'string' && given.length > mostPattern)
            refuse(name, given.length, 'characters of pattern', mostPattern);
          return apply(original, this, arguments);
        }
      }.method, original);
    }
    return standIn({
      method() {
        measure(name, this, typedBound, textBound, listBound, true);
        for (var i = 0; i < arguments.length; i++)
          measure(name, arguments[i], typedBound, textBound, listBound, false);
        return apply(original, this, arguments);
      }
    }.method, original);
  }
  // Builtins whose work does not grow with their receiver or arguments (a
  // number's, a character's, a date's field) are left the engine's own:
  // the engine inlines them in a tight loop, and a guard around each would
  // cost more than the call. A builtin not named here is guarded, so a new
  // one is too.
  var constantWork = new EngineSet();
  function leaveAlone(object, keep) {
    var keys = ownKeys(object);
    for (var i = 0; i < keys.length; i++) {
      var entry = describe(object, keys[i]);
      if (entry && typeof entry.value === 'function' && keep(keys[i]))
        apply(setAdd, constantWork, [entry.value]);
    }
  }
  function among(list) {
    return function (key) { return apply(setHas, list, [key]); };
  }
  leaveAlone(Math, function () { return true; });
  leaveAlone(EngineString.prototype, among(new EngineSet(['charAt', 'charCodeAt', 'codePointAt',
                                                          'at'])));
  leaveAlone(Number.prototype, among(new EngineSet(['toString', 'toFixed', 'toPrecision',
                                                    'toExponential', 'valueOf'])));
  leaveAlone(Number, among(new EngineSet(['isInteger', 'isFinite', 'isNaN', 'isSafeInteger'])));
  leaveAlone(Date.prototype, function (key) {
    return typeof key === 'string' && (key === 'valueOf' || key.slice(0, 3) === 'get');
  });
  leaveAlone(Array, among(new EngineSet(['isArray'])));
  leaveAlone(Object, among(new EngineSet(['is'])));
  // Builtins that store or hand on a reference to what they are given and
  // walk nothing of it (a push, a key of a Map, a promise's value, a
  // freeze, which walks only the own properties memory holds already):
  // their arguments cost them nothing, whatever their size. Their receiver
  // is measured as any.
  var holdsOnly = new EngineSet();
  function holding(object, keys) {
    for (var i = 0; i < keys.length; i++) {
      var entry = object && describe(object, keys[i]);
      if (entry && typeof entry.value === 'function') apply(setAdd, holdsOnly, [entry.value]);
    }
  }
  holding(Array.prototype, ['push', 'unshift']);
  holding(Array, ['of']);
  holding(Map.prototype, ['set', 'get', 'has', 'delete']);
  holding(Set.prototype, ['add', 'has', 'delete']);
  holding(WeakMap.prototype, ['set', 'get', 'has', 'delete']);
  holding(WeakSet.prototype, ['add', 'has', 'delete']);
  holding(Object, ['freeze', 'seal', 'preventExtensions', 'isFrozen', 'isSealed',
                   'isExtensible']);
  holding(Promise, ['resolve', 'reject']);
  // A text's methods that compile a text given them as a pattern, as the
  // RegExp constructor does: a pattern is bounded by its own length.
  var compilesPattern = new EngineSet();
  var textMethods = EngineString.prototype;
  for (var c = 0, compiling = ['match', 'matchAll', 'search']; c < compiling.length; c++) {
    var compiles = describe(textMethods, compiling[c]);
    if (compiles && typeof compiles.value === 'function')
      apply(setAdd, compilesPattern, [compiles.value]);
  }
  // A builtin that hands its receiver and arguments on to another function
  // (call, apply, bind, Reflect's apply and construct) measures only the
  // list it walks itself, if any: what it hands on, the function it calls
  // measures as that function's own, as a direct call would.
  var handsOn = new EngineWeakMap();
  apply(weakSet, handsOn, [Function.prototype.call, -1]);
  apply(weakSet, handsOn, [Function.prototype.bind, -1]);
  apply(weakSet, handsOn, [Function.prototype.apply, 1]);
  apply(weakSet, handsOn, [Reflect.apply, 2]);
  apply(weakSet, handsOn, [Reflect.construct, 1]);
  function guardHandingOn(original, name, list) {
    return standIn({
      method() {
        if (list >= 0 && arguments.length > list)
          measure(name, arguments[list], mostElements, mostText, mostElements, false);
        return apply(original, this, arguments);
      }
    }.method, original);
  }
  // A constructor that checks its arguments first, as a Proxy: its
  // prototype, instanceof and subclasses stay the engine's.
  function checkingProxy(original, check) {
    var guarded = new EngineProxy(original, {
      apply(target, self, args) {
        check(args);
        return apply(target, self, args);
      },
      construct(target, args, newTarget) {
        check(args);
        return construct(target, args, newTarget === guarded ? target : newTarget);
      }
    });
    return replacing(original, guarded);
  }
  function guardConstructor(original, name, textBound, listBound) {
    return checkingProxy(original, function (args) {
      for (var i = 0; i < args.length; i++)
        measure(name, args[i], mostElements, textBound, listBound, false);
    });
  }
  function isConstructor(value) {
    try {
      construct(function () {}, [], value);
      return true;
    } catch (e) {
      return false;
    }
  }
  var nativeMark = /\{\s*\[native code\]\s*\}\s*$/, test = RegExp.prototype.test;
  function isNative(value) {
    return apply(test, nativeMark, [apply(engineToString, value, [])]);
  }
  var localeName = /^(toLocale|localeCompare$|normalize$)/;
  var seen = new EngineSet();
  // "Array.prototype." for a prototype that names its constructor; the
  // path it was reached by otherwise.
  function pathOf(object, path) {
    var owner = describe(object, 'constructor');
    if (owner && typeof owner.value === 'function' && owner.value.prototype === object) {
      var name = describe(owner.value, 'name');
      if (name && typeof name.value === 'string' && name.value) return name.value + '.prototype.';
    }
    return path;
  }
  // A promise's kind: a prototype with a then of its own, or the
  // constructor of one. Its functions (all, allSettled, race, any, then)
  // make a promise and reactions for each element they walk.
  function isThenable(object) {
    var prototype = object;
    if (typeof object === 'function') {
      var own = describe(object, 'prototype');
      prototype = own && own.value;
    }
    if (prototype === null || (typeof prototype !== 'object' && typeof prototype !== 'function'))
      return false;
    var then = describe(prototype, 'then');
    return !!then && typeof then.value === 'function';
  }
  // `each`: the functions found below make a value of their own (a
  // promise, one of the locale library's) for each element of a list.
  function visit(object, path, typed, locale, each) {
    if (object === null || (typeof object !== 'object' && typeof object !== 'function')) return;
    if (object === global || apply(setHas, seen, [object])) return;
    apply(setAdd, seen, [object]);
    each = each || locale || isThenable(object);
    path = pathOf(object, path);
    var ownTyped = typed || object === TypedArray || object === typedProto;
    var keys = ownKeys(object);
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i];
      var found = describe(object, key);
      if (!found || !('value' in found)) continue;
      var value = found.value;
      if (typeof value === 'function') {
        if (key === 'constructor' || isConstructor(value)) {
          // A constructor of a namespace (the locale library's) walks its
          // arguments (lists of locales) as natively as any builtin: it
          // is guarded through a Proxy, which keeps its prototype and
          // instanceof. The globals' constructors stay the engine's own,
          // which its fast paths recognise.
          if (key !== 'constructor' && typeof object === 'object' && isNative(value) &&
              (found.writable || found.configurable)) {
            found.value = guardConstructor(value, path + String(key),
                                           each ? mostEachText : mostLocaleWalk,
                                           each ? mostEach : mostElements);
            define(object, key, found);
          }
          var named = describe(value, 'name');
          visit(value, (named && typeof named.value === 'string' ? named.value : 'constructor') + '.',
                false, locale, locale);
          continue;
        }
        if (value === engineEval || (!found.writable && !found.configurable) || !isNative(value) ||
            apply(setHas, constantWork, [value]))
          continue;
        var label = typeof key === 'symbol' ? path + '[' + key.description + ']' : path + key;
        var list = apply(weakGet, handsOn, [value]);
        if (list !== undefined) {
          found.value = guardHandingOn(value, label, list);
          define(object, key, found);
          continue;
        }
        var lettered = locale || (typeof key === 'string' && apply(test, localeName, [key]));
        var texts = object === EngineString || object === EngineString.prototype ||
                    object === EngineRegExp.prototype || object === EngineJSON ||
                    object === Function.prototype || object === EngineReflect;
        var textBound = lettered ? mostLocaleWalk : texts ? mostText : mostElements;
        if (each && mostEach < textBound) textBound = mostEach;
        found.value = guard(value, label, ownTyped ? mostTyped : mostElements, textBound,
                            each ? mostEach : mostElements);
        define(object, key, found);
      } else if (typeof value === 'object' && key !== '__proto__') {
        visit(value, (typeof key === 'symbol' ? key.description : key) + '.', false,
              locale || value === EngineIntl, locale || value === EngineIntl);
      }
    }
    if (typeof object === 'function') {
      var prototype = describe(object, 'prototype');
      if (prototype && prototype.value)
        visit(prototype.value, (object.name || 'prototype') + '.prototype.',
              ownTyped || getProto(object) === TypedArray, locale, each);
    }
    visit(getProto(object), path, false, false, false);
  }
  // The engine's iterators that make a new value at each step (a match, a
  // segment with its own copy of the text) and have no fast path of the
  // engine's own, unlike an array's, a text's, a Map's or a Set's, whose
  // values exist already. A spread or Array.from calls their next in one
  // native loop that looks at no stop: guarded, next is script, which a
  // stop interrupts. Their prototypes are reached through instances,
  // made here by the engine's own builtins before these are guarded.
  var stepping = [];
  try {
    stepping.push(getProto(apply(EngineRegExp.prototype[Symbol.matchAll], /x/g, [''])));
  } catch (e) {}
  try {
    if (EngineIntl && typeof EngineIntl.Segmenter === 'function')
      stepping.push(getProto(new EngineIntl.Segmenter().segment('')[Symbol.iterator]()));
  } catch (e) {}
  for (var p = 0; p < stepping.length; p++) {
    var steps = stepping[p];
    if (steps === null || typeof steps !== 'object' || apply(setHas, seen, [steps])) continue;
    apply(setAdd, seen, [steps]);
    var tag = describe(steps, Symbol.toStringTag);
    var named = tag && typeof tag.value === 'string' ? tag.value + '.' : 'iterator.';
    var own = ownKeys(steps);
    for (var k = 0; k < own.length; k++) {
      var step = describe(steps, own[k]);
      if (!step || typeof step.value !== 'function' || !isNative(step.value) ||
          (!step.writable && !step.configurable))
        continue;
      step.value = guard(step.value, named + String(own[k]), mostElements, mostText, mostElements);
      define(steps, own[k], step);
    }
  }
  // The global constructors that walk what they are given as they make
  // their value (an AggregateError takes every element of its first
  // argument, a text one character a value) and that no fast path of the
  // engine's recognises: guarded through a Proxy like the locale library's.
  var walkingConstructors = new EngineSet(['AggregateError']);
  // The global object's own functions (parseInt, encodeURIComponent, ...)
  // and, from each global the engine defines, what it holds.
  for (var n = 0; n < names.length; n++) {
    var name = names[n];
    var entry = describe(global, name);
    if (!entry || !('value' in entry)) continue;
    var held = entry.value;
    if (typeof held === 'function' && apply(setHas, walkingConstructors, [name]) &&
        isNative(held) && (entry.writable || entry.configurable)) {
      visit(held, name + '.', false, false, false);
      entry.value = checkingProxy(held, (function (label) {
        return function (args) {
          if (args.length > 0) measure(label, args[0], mostElements, mostElements, mostElements,
                                       false);
          for (var i = 1; i < args.length; i++)
            measure(label, args[i], mostElements, mostText, mostElements, false);
        };
      })(name));
      define(global, name, entry);
      continue;
    }
    if (typeof held === 'function' && !isConstructor(held)) {
      if (held === engineEval || (!entry.writable && !entry.configurable) || !isNative(held))
        continue;
      entry.value = guard(held, name, mostElements, mostText, mostElements);
      define(global, name, entry);
    } else {
      visit(held, name + '.', false, held === EngineIntl, held === EngineIntl);
    }
  }
  var toStringEntry = describe(Function.prototype, 'toString');
  var guardedToString = toStringEntry.value;
  toStringEntry.value = {
    toString() {
      var original = apply(weakGet, standsFor, [this]);
      return apply(engineToString, original === undefined ? this : original, []);
    }
  }.toString;
  define(toStringEntry.value, 'name', describe(engineToString, 'name'));
  define(toStringEntry.value, 'length', describe(engineToString, 'length'));
  apply(weakSet, standsFor, [toStringEntry.value, engineToString]);
  define(Function.prototype, 'toString', toStringEntry);
  // A pattern is compiled in one native step: its length is bounded too.
  function pattern(args) {
    var source = args[0];
    if (source !== null && typeof source === 'object') {
      var inner = source.source;
      if (typeof inner === 'string') source = inner;
    }
    if (typeof source === 'string' && source.length > mostPattern)
      refuse('RegExp', source.length, 'characters of pattern', mostPattern);
  }
  var guardedRegExp = checkingProxy(EngineRegExp, pattern);
  var regexpEntry = describe(global, 'RegExp');
  regexpEntry.value = guardedRegExp;
  define(global, 'RegExp', regexpEntry);
  var compileEntry = describe(EngineRegExp.prototype, 'compile');
  if (compileEntry && typeof compileEntry.value === 'function') {
    var compile = apply(weakGet, standsFor, [compileEntry.value]) || compileEntry.value;
    compileEntry.value = standIn({
      compile() {
        pattern(arguments);
        return apply(compile, this, arguments);
      }
    }.compile, compile);
    define(EngineRegExp.prototype, 'compile', compileEntry);
  }
  // Every other road to a replaced builtin, now that all are replaced: a
  // prototype's constructor (Intl.Collator.prototype.constructor, the
  // RegExp of every pattern's constructor), an alias. Each object the walk
  // reached is looked at again; a property still holding a builtin that
  // was replaced gets what replaced it.
  apply(setForEach, seen, [function (object) {
    var keys = ownKeys(object);
    for (var i = 0; i < keys.length; i++) {
      var found = describe(object, keys[i]);
      if (!found || !('value' in found) || typeof found.value !== 'function' ||
          !apply(setHas, replaced, [found.value]))
        continue;
      if (!found.writable && !found.configurable) continue;
      found.value = apply(weakGet, replacedBy, [found.value]);
      define(object, keys[i], found);
    }
  }]);
  return guardedToString !== undefined;
})
)JS";

std::atomic<bool> g_guardNewContexts{true};

std::mutex g_sourceLock;
std::map<v8::Isolate*, double> g_sourceBound;

v8::ModifyCodeGenerationFromStringsResult BoundSource(v8::Local<v8::Context> context,
                                                      v8::Local<v8::Value> source, bool) {
  v8::ModifyCodeGenerationFromStringsResult result;
  if (source.IsEmpty() || !source->IsString()) return result;
  double bound = 0;
  {
    std::lock_guard<std::mutex> held(g_sourceLock);
    auto found = g_sourceBound.find(context->GetIsolate());
    if (found == g_sourceBound.end()) return result;
    bound = found->second;
  }
  result.codegen_allowed = source.As<v8::String>()->Length() <= bound;
  return result;
}

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

}  // namespace

JS_CallBounds JS_CallBoundsFor(size_t heapLimit, std::chrono::milliseconds timeLimit) {
  const double heap = static_cast<double>(heapLimit);
  // At least a second's walk: a limit set shorter stops slower calls by
  // time as before.
  const double seconds = std::max(1.0, timeLimit.count() / 1000.0);
  JS_CallBounds bounds;
  // Sixteen bytes of heap per element for the result and the values an
  // element makes, four times over for the copies a growing result needs;
  // two microseconds per element for the slowest native walk (a key made
  // for each index, on a slow machine).
  bounds.elements = std::min(heap / 64, 5e5 * seconds);
  // A promise and its reactions, or a value of the locale library, for
  // each element: a kilobyte of heap, and forty microseconds an element on
  // a slow machine (the locale library's list formats grow faster than
  // their lists).
  bounds.valueElements = std::min(bounds.elements, std::min(heap / 1024, 2.5e4 * seconds));
  // An entry and the key it names take some 160 bytes of heap; ten
  // microseconds a key for the slow lookups behind each, on a slow machine.
  bounds.keyElements = std::min(bounds.elements, std::min(heap / 160, 1e5 * seconds));
  // An array's elements take eight bytes each in the heap, which may grow
  // to four times its limit before its job is stopped: no longer array is
  // backed by memory. A hundred nanoseconds an element for a walk over one
  // that is not (holes).
  bounds.arrayElements = std::min(heap / 2, 1e7 * seconds);
  // A text the heap holds at a byte a character, walked at up to a
  // hundred nanoseconds a character (an encoding of each); the locale library takes several bytes
  // and tens of nanoseconds a character, outside the heap.
  bounds.characters = std::min(heap, 1e7 * seconds);
  bounds.localeCharacters = std::min(heap / 16, 2e6 * seconds);
  bounds.typedElements = std::max(bounds.elements, std::min(heap, 8e6 * seconds));
  bounds.source = heap / 512;
  bounds.pattern = heap / 4096;
  return bounds;
}

bool JS_GuardEveryCall(v8::Isolate* isolate, v8::Local<v8::Context> context,
                       const JS_CallBounds& bounds) {
  v8::TryCatch caught(isolate);
  // The engine's own globals, from a context of its own without ours.
  v8::Local<v8::Array> names;
  {
    v8::Local<v8::Context> bare = v8::Context::New(isolate);
    v8::Context::Scope scope(bare);
    if (!bare->Global()
             ->GetOwnPropertyNames(bare, v8::ALL_PROPERTIES,
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&names))
      return false;
    // Taken over as texts: the other context's values stay there.
    v8::Local<v8::Array> copy = v8::Array::New(isolate, names->Length());
    for (uint32_t i = 0; i < names->Length(); i++) {
      v8::Local<v8::Value> name;
      if (!names->Get(bare, i).ToLocal(&name)) return false;
      v8::String::Utf8Value text(isolate, name);
      if (!*text) return false;
      if (copy->Set(bare, i, Text(isolate, *text)).IsNothing()) return false;
    }
    names = copy;
  }
  v8::Local<v8::Array> own = v8::Array::New(isolate, names->Length());
  for (uint32_t i = 0; i < names->Length(); i++) {
    v8::Local<v8::Value> name;
    if (!names->Get(context, i).ToLocal(&name)) return false;
    v8::String::Utf8Value text(isolate, name);
    if (!*text || own->Set(context, i, Text(isolate, *text)).IsNothing()) return false;
  }
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> made;
  if (!v8::Script::Compile(context, Text(isolate, kGuard)).ToLocal(&script) ||
      !script->Run(context).ToLocal(&made) || !made->IsFunction())
    return false;
  v8::Local<v8::Value> arguments[] = {own,
                                      v8::Number::New(isolate, bounds.elements),
                                      v8::Number::New(isolate, bounds.valueElements),
                                      v8::Number::New(isolate, bounds.arrayElements),
                                      v8::Number::New(isolate, bounds.characters),
                                      v8::Number::New(isolate, bounds.localeCharacters),
                                      v8::Number::New(isolate, bounds.typedElements),
                                      v8::Number::New(isolate, bounds.pattern)};
  v8::Local<v8::Value> result;
  if (!made.As<v8::Function>()
           ->Call(context, context->Global(), sizeof arguments / sizeof arguments[0], arguments)
           .ToLocal(&result))
    return false;
  {
    std::lock_guard<std::mutex> held(g_sourceLock);
    g_sourceBound[isolate] = bounds.source;
  }
  char message[160];
  snprintf(message, sizeof message,
           "the text to compile as code is longer than the %.0f characters a script may compile",
           bounds.source);
  context->SetErrorMessageForCodeGenerationFromStrings(Text(isolate, message));
  context->AllowCodeGenerationFromStrings(false);
  isolate->SetModifyCodeGenerationFromStringsCallback(BoundSource);
  return result->IsTrue();
}

void JS_GuardCallsOfNewContexts(bool on) { g_guardNewContexts = on; }

bool JS_GuardsCallsOfNewContexts() { return g_guardNewContexts; }

void JS_ForgetCallGuard(v8::Isolate* isolate) {
  std::lock_guard<std::mutex> held(g_sourceLock);
  g_sourceBound.erase(isolate);
}
