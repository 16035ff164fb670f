#include "Javascript_v8_3_27/src/JS_CallGuard.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// The guard and its walk. Arguments: the names of the engine's own
// globals, the look at a length (LengthOf below), then the bounds. The walk starts at those globals
// (the reader's own objects are not the engine's and check their values themselves) and follows, by
// reflection, every namespace object, every constructor's statics and prototype, and every
// prototype chain. Each data property holding a native function (not a constructor, not eval, whose
// direct calls must stay direct; not one of the script replacements, which a stop interrupts) is
// replaced by a guard of the same name and length that measures the receiver and each argument:
//   - a text by its characters;
//   - an array it runs on by its length, against what an array's memory
//     can back; an array given as an argument like any array-like;
//   - a typed array by its real length (its own methods run over the
//     buffer only and get a larger bound);
//   - any other object by its `length` as a data property holds it: a
//     length backed by no memory at all. The builtin reads the length
//     again, so the guard reads none that could answer otherwise: one a
//     getter or a Proxy's trap answers, or that is an object to convert,
//     is refused, but by the builtins that walk an object by its keys (a
//     key list, a text of it), which never read a length.
// Past its bound the call is refused with a RangeError before the builtin
// runs. What is not a length (numbers, small objects) costs one type test.
// Builtins that read no element of what they are given (a kind's test, a
// prototype, a wrapper's primitive) are left the engine's own. A text's
// method makes the text of its receiver once, in the guard, and is handed
// that; a builtin that walks an iterable keeping native state for each
// element (the promise combinators, a list format) is handed a plain array
// the guard made of it.
// The builtins of the locale library (everything under Intl, the toLocale
// and localeCompare methods, normalize) take a smaller text bound: the
// library works outside the heap, at several bytes a character.
// Function.prototype.toString answers for a guard what it answers for the
// builtin it stands for. The RegExp constructor is guarded for its
// pattern's length the same way (through a Proxy, so that instanceof,
// subclasses and the prototype stay the engine's).
const char kGuard[] = R"JS(
(function (names, lengthOf, mostElements, mostEach, mostArray, mostText, mostLocaleText, mostTyped,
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
  // A length the builtin would read again and could find another answer
  // in (a getter, a Proxy's trap, an object's conversion): no first
  // reading of it bounds the builtin's walk.
  function refuseLying(name) {
    throw new EngineRangeError(name + ': the call may take no array-like whose length is not a ' +
                               'data property (a getter, a Proxy or a conversion answers it)');
  }
  var isArray = Array.isArray;
  // `strict`: the builtin reads the length of what it is given, so a value
  // whose length is not a data property is refused; a builtin that walks
  // an object by its keys (every key a trap or lookup that is script or
  // bounded by memory) takes it.
  function measure(name, value, typedBound, textBound, listBound, receiver, strict) {
    var kind = typeof value;
    if (kind === 'string') {
      if (value.length > textBound) refuse(name, value.length, 'characters', textBound);
      return;
    }
    if (kind !== 'object' && kind !== 'function') return;
    if (value === null) return;
    var length;
    if (strict) {
      length = lengthOf(value);
      if (length === true) refuseLying(name);
    } else if (isView(value)) {
      try { length = apply(typedLength, value, []); } catch (e) { return; }
    } else {
      // A builtin that walks by keys reads no length: the length a script
      // reads (a getter that throws is the builtin's to meet) bounds what a
      // list of its keys or elements would hold. Read in script, where it
      // costs least.
      try { length = value.length; } catch (e) { return; }
    }
    if (typeof length !== 'number') {
      if (typeof length !== 'string') return;
      length = +length;
    }
    // An array a builtin runs on may be as long as memory backs it (a
    // push on it walks nothing); one given to a builtin is walked at
    // native speed element by element (a list of locales, of values to
    // format, of arguments) and gets the bound of any array-like. A typed
    // array is measured by its real length (its own methods walk it), or
    // by a length of its own when that is larger.
    var most = isArray(value) ? (receiver ? mostArray : listBound) :
               isView(value) ? typedBound : listBound;
    if (length > most) refuse(name, length, 'elements', most);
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
  // an element. `asText`: a text's method, which makes a text of its
  // receiver first; the guard makes it, once, and measures that (an
  // object's conversion could answer a short text to the guard and a long
  // one to the builtin).
  function guard(original, name, typedBound, textBound, listBound, strict, asText) {
    if (apply(setHas, holdsOnly, [original])) {
      // An array's push or pop walks none of it, whatever answers its
      // length: it is measured by its length alone, the cheapest look.
      if (apply(setHas, touchesEnd, [original])) {
        return standIn({
          method() {
            if (isArray(this)) {
              if (this.length > mostArray) refuse(name, this.length, 'elements', mostArray);
            } else {
              measure(name, this, typedBound, textBound, listBound, true, strict);
            }
            return apply(original, this, arguments);
          }
        }.method, original);
      }
      return standIn({
        method() {
          measure(name, this, typedBound, textBound, listBound, true, strict);
          return apply(original, this, arguments);
        }
      }.method, original);
    }
    if (asText && apply(setHas, textFirst, [original])) {
      return standIn({
        method() {
          var self = this, args = [];
          for (var i = 0; i < arguments.length; i++) args[i] = arguments[i];
          if (self !== null && self !== undefined && typeof self !== 'string') self = `${self}`;
          var that = args[0];
          if (that !== null && (typeof that === 'object' || typeof that === 'function'))
            args[0] = `${that}`;
          return onText(original, name, typedBound, textBound, listBound, strict, self, args);
        }
      }.method, original);
    }
    var compiles = apply(setHas, compilesPattern, [original]);
    if (asText || compiles) {
      return standIn({
        method() {
          if (compiles) {
            var given = arguments[0];
            if (typeof given === 'string' && given.length > mostPattern)
              refuse(name, given.length, 'characters of pattern', mostPattern);
          }
          if (typeof this !== 'string')
            return onText(original, name, typedBound, textBound, listBound, strict, this,
                          arguments);
          measure(name, this, typedBound, textBound, listBound, true, strict);
          for (var i = 0; i < arguments.length; i++)
            measure(name, arguments[i], typedBound, textBound, listBound, false, strict);
          return apply(original, this, arguments);
        }
      }.method, original);
    }
    return standIn({
      method() {
        measure(name, this, typedBound, textBound, listBound, true, strict);
        for (var i = 0; i < arguments.length; i++)
          measure(name, arguments[i], typedBound, textBound, listBound, false, strict);
        return apply(original, this, arguments);
      }
    }.method, original);
  }
  // A text's methods that make a text of their first argument before they
  // walk a later one (a list of locales): the guard makes both texts, so no
  // conversion runs between its measure and the builtin's walk.
  var textFirst = new EngineSet();
  var compares = describe(EngineString.prototype, 'localeCompare');
  if (compares && typeof compares.value === 'function') apply(setAdd, textFirst, [compares.value]);
  // A text's method called on what is not a text: the text the builtin
  // would make of it, made here once, is what it is handed and measured by.
  function onText(original, name, typedBound, textBound, listBound, strict, self, args) {
    if (self !== null && self !== undefined) self = `${self}`;
    measure(name, self, typedBound, textBound, listBound, true, strict);
    for (var i = 0; i < args.length; i++)
      measure(name, args[i], typedBound, textBound, listBound, false, strict);
    return apply(original, self, args);
  }
  // Builtins that walk a list they are given as an iterable, keeping
  // native state across their whole walk (a promise and its reactions for
  // each element, a list to format): the guard walks the iterable itself
  // in script, which a stop interrupts, into a plain array of at most
  // `most` elements (and `characters` characters of text), and hands the
  // builtin that. An iterable that fails to give its elements is handed on
  // failing the same way, so that the builtin answers it as its own (a
  // rejected promise, a thrown error).
  var snapshotting = new EngineWeakMap();
  function failing(error) {
    var given = {};
    given[Symbol.iterator] = function () { throw error; };
    return given;
  }
  function guardSnapshotting(original, name, bounds) {
    var most = bounds[0], characters = bounds[1];
    return standIn({
      method(iterable) {
        if (iterable === undefined || iterable === null) return apply(original, this, arguments);
        var list = [], texts = 0, refusal = null;
        try {
          for (var value of iterable) {
            if (list.length >= most) {
              refusal = [list.length + 1, 'elements', most];
              break;
            }
            if (typeof value === 'string') {
              texts += value.length;
              if (texts > characters) {
                refusal = [texts, 'characters', characters];
                break;
              }
            }
            list[list.length] = value;
          }
        } catch (e) {
          return apply(original, this, [failing(e)]);
        }
        if (refusal) refuse(name, refusal[0] + ' or more', refusal[1], refusal[2]);
        var rest = [list];
        for (var i = 1; i < arguments.length; i++) rest[i] = arguments[i];
        return apply(original, this, rest);
      }
    }.method, original);
  }
  // The locale library answers some of its functions through a getter
  // (a collator's compare, a format's format), one bound function for each
  // of its values: each answer is guarded as its siblings are, the same
  // guard for the same answer.
  var answers = new EngineWeakMap();
  function guardAnswers(getter, name) {
    return standIn({
      get() {
        var answer = apply(getter, this, []);
        if (typeof answer !== 'function') return answer;
        var guarded = apply(weakGet, answers, [answer]);
        if (guarded !== undefined) return guarded;
        guarded = {
          method() {
            for (var i = 0; i < arguments.length; i++)
              measure(name, arguments[i], mostElements, mostEachText, mostEach, false, true);
            return apply(answer, this, arguments);
          }
        }.method;
        define(guarded, 'name', describe(answer, 'name'));
        define(guarded, 'length', describe(answer, 'length'));
        apply(weakSet, standsFor, [guarded, answer]);
        apply(weakSet, answers, [answer, guarded]);
        return guarded;
      }
    }.get, getter);
  }
  function snapshots(object, keys, bounds) {
    for (var i = 0; i < keys.length; i++) {
      var entry = object && describe(object, keys[i]);
      if (entry && typeof entry.value === 'function')
        apply(weakSet, snapshotting, [entry.value, bounds]);
    }
  }
  // Promises hold their values, texts or not; a list to format is a text.
  snapshots(global.Promise, ['all', 'allSettled', 'any', 'race'], [mostEach, 1 / 0]);
  if (EngineIntl && typeof EngineIntl.ListFormat === 'function')
    snapshots(EngineIntl.ListFormat.prototype, ['format', 'formatToParts'],
              [mostEach, mostEachText]);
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
  leaveAlone(Object, among(new EngineSet(['is', 'getPrototypeOf'])));
  // Nor builtins that read no element of what they are given: a kind's
  // test, a prototype, a primitive a wrapper holds.
  leaveAlone(ArrayBuffer, among(new EngineSet(['isView'])));
  leaveAlone(EngineReflect, among(new EngineSet(['getPrototypeOf'])));
  leaveAlone(Object.prototype, among(new EngineSet(['valueOf', 'isPrototypeOf'])));
  leaveAlone(EngineString.prototype, among(new EngineSet(['valueOf'])));
  leaveAlone(Boolean.prototype, among(new EngineSet(['valueOf', 'toString'])));
  leaveAlone(Symbol.prototype, among(new EngineSet(['valueOf'])));
  if (typeof BigInt === 'function')
    leaveAlone(BigInt.prototype, among(new EngineSet(['valueOf'])));
  // The objects whose builtins walk what they are given by its keys or
  // convert it to a text or number, never by a length they read: each key
  // is a trap or lookup of its own (script, which a stop interrupts, or
  // what memory holds already). They take a value whose length a getter
  // or a Proxy answers; every other builtin, a new one too, refuses it.
  var walksKeys = new EngineSet();
  function walkingKeys(list) {
    for (var i = 0; i < list.length; i++)
      if (list[i] !== null && list[i] !== undefined) apply(setAdd, walksKeys, [list[i]]);
  }
  function prototypeOf(name) {
    var made = describe(global, name);
    return made && typeof made.value === 'function' ? made.value.prototype : null;
  }
  walkingKeys([Object, Object.prototype, EngineReflect, EngineJSON, Symbol, Symbol.prototype,
               EngineString, EngineString.prototype, EngineRegExp, EngineRegExp.prototype,
               Number, Number.prototype, Boolean.prototype, Date, Date.prototype, Error,
               Error.prototype, Function.prototype, Math, prototypeOf('Map'), prototypeOf('Set'),
               prototypeOf('WeakMap'), prototypeOf('WeakSet'), prototypeOf('WeakRef'),
               prototypeOf('FinalizationRegistry'), prototypeOf('Promise'), prototypeOf('BigInt'),
               typeof BigInt === 'function' ? BigInt : null]);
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
  holding(Array.prototype, ['push', 'unshift', 'pop']);
  var touchesEnd = new EngineSet();
  for (var e = 0, ends = ['push', 'pop']; e < ends.length; e++) {
    var end = describe(Array.prototype, ends[e]);
    if (end && typeof end.value === 'function') apply(setAdd, touchesEnd, [end.value]);
  }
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
          measure(name, arguments[list], mostElements, mostText, mostElements, false, true);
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
        measure(name, args[i], mostElements, textBound, listBound, false, true);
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
      if (!found) continue;
      if (!('value' in found)) {
        if (each && typeof found.get === 'function' && found.configurable && isNative(found.get)) {
          found.get = guardAnswers(found.get, path + String(key));
          define(object, key, found);
        }
        continue;
      }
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
        var snapshot = apply(weakGet, snapshotting, [value]);
        if (snapshot !== undefined) {
          found.value = guardSnapshotting(value, label, snapshot);
          define(object, key, found);
          continue;
        }
        found.value = guard(value, label, ownTyped ? mostTyped : mostElements, textBound,
                            each ? mostEach : mostElements,
                            lettered || !apply(setHas, walksKeys, [object]),
                            object === EngineString.prototype && key !== 'toString');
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
                                       false, true);
          for (var i = 1; i < args.length; i++)
            measure(label, args[i], mostElements, mostText, mostElements, false, true);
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

// The guard's look at an object's `length`, as a builtin reading it would
// find it, found without running any script (no trap, no getter, no
// conversion): the number or text of a data property (an array's own, a
// text object's, a function's), a typed array's real length (the larger
// of it and a length of its own that shadows it), undefined where there
// is none or it converts to no walk, and true where the builtin could find
// another answer than this one: a Proxy on the way, a getter, an object
// to convert, an object whose properties a handler of the reader answers.
// The data: the names "length", "get" and "value", then the engine's
// getter of a typed array's length.
const char kTypedLengthGetterText[] =
    "Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Int8Array.prototype), 'length').get";
enum { kLengthKey, kGetKey, kValueKey, kTypedLengthGetter, kLengthData };
const int kMostChain = 4096;

void AnswerLength(const v8::FunctionCallbackInfo<v8::Value>& info, v8::Local<v8::Value> found,
                  double typed) {
  if (found->IsNumber() || found->IsString()) {
    if (typed >= 0) {
      // A typed array's own methods walk its real length, the generic ones
      // what they find: the larger bounds both.
      double number = found->IsNumber() ? found.As<v8::Number>()->Value() : typed;
      info.GetReturnValue().Set(number > typed ? number : typed);
      return;
    }
    info.GetReturnValue().Set(found);
  } else if (found->IsObject()) {
    info.GetReturnValue().Set(true);
  } else if (typed >= 0) {
    info.GetReturnValue().Set(typed);
  }
}

void LengthOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1 || !info[0]->IsObject()) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> at = info[0];
  const double typed =
      at->IsTypedArray() ? static_cast<double>(at.As<v8::TypedArray>()->Length()) : -1;
  v8::Local<v8::Value> name;
  if (!data->Get(context, kLengthKey).ToLocal(&name)) return;
  v8::Local<v8::Name> key = name.As<v8::Name>();
  // An object of the reader's (one that holds a native object of ours),
  // whose names a handler of ours may answer in native code, no script,
  // after its prototypes: when none of them holds a length either, what
  // the handler answers is the builtin's.
  v8::Local<v8::Object> handled;
  for (int depth = 0; depth < kMostChain; depth++) {
    if (!at->IsObject()) {
      v8::Local<v8::Value> found;
      if (!handled.IsEmpty()) {
        if (!handled->Get(context, key).ToLocal(&found)) break;
        AnswerLength(info, found, typed);
      } else if (typed >= 0) {
        info.GetReturnValue().Set(typed);
      }
      return;
    }
    if (at->IsProxy()) {
      info.GetReturnValue().Set(true);
      return;
    }
    v8::Local<v8::Object> object = at.As<v8::Object>();
    if (object->IsArray()) {
      info.GetReturnValue().Set(static_cast<double>(object.As<v8::Array>()->Length()));
      return;
    }
    if (object->IsStringObject()) {
      info.GetReturnValue().Set(object.As<v8::StringObject>()->ValueOf()->Length());
      return;
    }
    if (handled.IsEmpty() &&
        (object->InternalFieldCount() > 0 || object->HasNamedLookupInterceptor()))
      handled = object;
    bool own = false;
    if (!object->HasRealNamedProperty(context, key).To(&own)) {
      info.GetReturnValue().Set(true);
      return;
    }
    if (own) {
      bool accessor = true;
      if (!object->HasRealNamedCallbackProperty(context, key).To(&accessor)) accessor = true;
      v8::Local<v8::Value> found;
      if (!accessor) {
        if (!object->GetRealNamedProperty(context, key).ToLocal(&found)) break;
        AnswerLength(info, found, typed);
        return;
      }
      // The engine's own accessors (a function's length) read as data; a
      // script's getter is the builtin's to call, not ours. A read-only
      // one is the engine's (a script's getter has no writability).
      v8::PropertyAttribute attributes = v8::None;
      if (object->GetRealNamedPropertyAttributes(context, key).To(&attributes) &&
          (attributes & v8::ReadOnly)) {
        if (!object->GetRealNamedProperty(context, key).ToLocal(&found)) break;
        AnswerLength(info, found, typed);
        return;
      }
      v8::Local<v8::Value> entry, getKey, valueKey;
      bool pair = true;
      if (!object->GetOwnPropertyDescriptor(context, key).ToLocal(&entry) || !entry->IsObject() ||
          !data->Get(context, kGetKey).ToLocal(&getKey) ||
          !data->Get(context, kValueKey).ToLocal(&valueKey) ||
          !entry.As<v8::Object>()->Has(context, getKey).To(&pair))
        break;
      if (pair) {
        v8::Local<v8::Value> getter, engineGetter;
        if (typed >= 0 && entry.As<v8::Object>()->Get(context, getKey).ToLocal(&getter) &&
            data->Get(context, kTypedLengthGetter).ToLocal(&engineGetter) &&
            getter->StrictEquals(engineGetter)) {
          info.GetReturnValue().Set(typed);
          return;
        }
        break;
      }
      if (!entry.As<v8::Object>()->Get(context, valueKey).ToLocal(&found)) break;
      AnswerLength(info, found, typed);
      return;
    }
    at = object->GetPrototype();
  }
  info.GetReturnValue().Set(true);
}

}  // namespace

v8::MaybeLocal<v8::Function> JS_NewLengthOf(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  // The engine's getter, taken before any script of the document runs.
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> typedGetter;
  if (!v8::Script::Compile(context, Text(isolate, kTypedLengthGetterText)).ToLocal(&script) ||
      !script->Run(context).ToLocal(&typedGetter) || !typedGetter->IsFunction())
    return {};
  v8::Local<v8::Array> data = v8::Array::New(isolate, kLengthData);
  if (data->Set(context, kLengthKey, Text(isolate, "length")).IsNothing() ||
      data->Set(context, kGetKey, Text(isolate, "get")).IsNothing() ||
      data->Set(context, kValueKey, Text(isolate, "value")).IsNothing() ||
      data->Set(context, kTypedLengthGetter, typedGetter).IsNothing())
    return {};
  return v8::Function::New(context, LengthOf, data, 1, v8::ConstructorBehavior::kThrow);
}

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
  v8::Local<v8::Function> lengthOf;
  if (!JS_NewLengthOf(isolate, context).ToLocal(&lengthOf)) return false;
  if (!v8::Script::Compile(context, Text(isolate, kGuard)).ToLocal(&script) ||
      !script->Run(context).ToLocal(&made) || !made->IsFunction())
    return false;
  v8::Local<v8::Value> arguments[] = {own,
                                      lengthOf,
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
