#include "js_engine.h"

#include <libplatform/libplatform.h>
#include <v8-version.h>
#include <v8.h>

#include <atomic>
#include <memory>
#include <mutex>

// The bindings are written against V8 10.2 (Node 18). A build that picked up
// another V8's headers (the machine's own nodejs) would link against the
// wrong library and fail at run time; stop it here instead.
static_assert(V8_MAJOR_VERSION == 10 && V8_MINOR_VERSION == 2,
              "the script engine needs the headers of V8 10.2 from libnode108");

namespace {
std::once_flag g_start_once;
std::atomic<bool> g_started{false};
std::unique_ptr<v8::Platform> g_platform;
}  // namespace

void JS_Initial() {
  std::call_once(g_start_once, [] {
    // libnode's V8 uses the system ICU: no data file to name.
    v8::V8::InitializeICU();
    // Form scripts have no use for WebAssembly, and its memories live
    // outside the heap limit and the buffer allocator's bound: a script
    // could take the machine's memory through them. Set before the first
    // isolate, as flags must be.
    static const char kNoWasm[] = "--no-expose-wasm";
    v8::V8::SetFlagsFromString(kNoWasm, sizeof kNoWasm - 1);
    g_platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(g_platform.get());
    v8::V8::Initialize();
    g_started = true;
  });
}

void JS_Release() {}

bool JS_EngineStarted() { return g_started; }
