/*
 * Keeps one process-wide, atomically swapped pointer to a call table it doesn't own.
 */
#include "framework/network/rf_server_calls.h"

#include <atomic>

namespace {
std::atomic<const RF_ServerCalls*> g_Calls{nullptr};
}  // namespace

const RF_ServerCalls* RF_GetServerCalls() { return g_Calls.load(); }

void RF_SetServerCalls(const RF_ServerCalls* calls) { g_Calls.store(calls); }
