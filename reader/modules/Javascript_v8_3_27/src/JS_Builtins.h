// Engine builtins that loop in native code without ever looking at a
// termination request: a script could keep one of them allocating past any
// limit, and the engine would then abort the whole process. Such builtins
// are replaced in a document's context by equivalents whose loops run as
// script, so a job stopped for time or memory really stops. Builtins that
// abort the process when their result outgrows the engine's arrays are
// bounded first, with a RangeError the script can catch.
#ifndef JS_BUILTINS_H
#define JS_BUILTINS_H

#include <stddef.h>
#include <v8.h>

#include "Javascript_v8_3_27/src/JS_CallGuard.h"

// Replaces them in `context` (entered, under the isolate's lock), the bounds
// drawn from the document's heap limit in bytes and its call bounds; false
// when the replacement did not run.
bool JS_MakeBuiltinsStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context,
                              size_t heapLimit, const JS_CallBounds& bounds);
// The fill alone, which must run before the call guard: it looks at its
// receiver with the engine's own predicates, whatever its length.
bool JS_MakeFillStoppable(v8::Isolate* isolate, v8::Local<v8::Context> context);

// The whole of it for a new context (entered, under the isolate's lock):
// the stoppable fill, the call guard, then the other replacements; false
// when one did not run.
bool JS_GuardBuiltins(v8::Isolate* isolate, v8::Local<v8::Context> context, size_t heapLimit,
                      std::chrono::milliseconds timeLimit);

#endif  // JS_BUILTINS_H
