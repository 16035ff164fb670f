// One bound on what a single call of an engine builtin may take, for every
// builtin at once. The engine's own builtins loop and allocate in native
// code that looks at neither the time limit nor the heap limit until it
// returns: a call over a long enough array-like, typed array or text could
// hold the reader frozen past any limit, or ask for more memory at once
// than the heap has left, and the engine then aborts the process with
// every unsaved form. Every function property of every standard constructor,
// prototype and namespace the context exposes (found by reflection, so a
// newer engine's builtins are covered too) is wrapped at context creation
// by a guard that measures the receiver and each argument before the
// builtin runs, by what the builtin will walk (never by a length a getter
// or a Proxy could answer otherwise the next time), and refuses with a
// RangeError the script can catch what no call may take. A builtin is
// guarded by identity: every other road the walk finds to one it replaced
// (a prototype's constructor, an alias) leads to the guard too. Builtins
// that only hold or pass on what they are given (a push, a Map's key, a
// promise's value) measure their receiver alone. Texts compiled as code
// (eval, Function, RegExp, a text's match) are bounded by their length
// the same way.
#ifndef JS_CALLGUARD_H
#define JS_CALLGUARD_H

#include <stddef.h>
#include <v8.h>

#include <chrono>

struct JS_CallBounds {
  // Elements of an array-like or typed array one call may walk:
  // below what the heap's headroom can hold as a result of one element per
  // input element, and what a native loop walks within the time limit.
  double elements;
  // Elements of a list one call may walk when it makes a promise or a
  // value of the locale library for each (everything under Promise and
  // Intl): each costs microseconds and hundreds of bytes.
  double valueElements;
  // Keys, values or entries one call may make of an object's own
  // properties (Object.keys, entries, ...): the engine looks each up on
  // its slow path, microseconds a key.
  double keyElements;
  // Elements of an array one call may walk: what the heap can back.
  double arrayElements;
  // Characters of a text one call may take, and one call of the locale
  // library (which makes several bytes of each outside the heap).
  double characters;
  double localeCharacters;
  // Elements of a typed array one of its own methods may walk: these run
  // over the buffer alone, far faster than a walk that makes values.
  double typedElements;
  // Characters of a source text compiled as code, and of a pattern.
  double source;
  double pattern;
};

// The bounds for a document of `heapLimit` bytes whose jobs may run for
// `timeLimit`.
JS_CallBounds JS_CallBoundsFor(size_t heapLimit, std::chrono::milliseconds timeLimit);

// Wraps the builtins of `context` (entered, under the isolate's lock) and
// bounds its code compiled from text; false when the wrapping did not run.
bool JS_GuardEveryCall(v8::Isolate* isolate, v8::Local<v8::Context> context,
                       const JS_CallBounds& bounds);

// Whether contexts made from now on get the guard and the bounded builtins
// (on unless turned off): off only for measuring what the guard costs.
void JS_GuardCallsOfNewContexts(bool on);
bool JS_GuardsCallsOfNewContexts();

// A function for the engine's scripts of ours (never a script's) that
// answers what a builtin reading `length` of an object would find, found
// without running script: the value of a data property (an array's, a text
// object's, a typed array's real length), undefined where there is none,
// true where a getter, a Proxy or a conversion answers it.
v8::MaybeLocal<v8::Function> JS_NewLengthOf(v8::Isolate* isolate, v8::Local<v8::Context> context);

// Forgets the isolate's source bound before it is disposed.
void JS_ForgetCallGuard(v8::Isolate* isolate);

#endif  // JS_CALLGUARD_H
