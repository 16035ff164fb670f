/*
 * Keeps one process-wide switch in a relaxed atomic, which orders no other memory access.
 */
#include "PDFEdit/vxe_settings.h"

#include <atomic>

namespace {
std::atomic<bool> g_fit_text{false};
}

void VXE_SetFitTextEnabled(bool enabled) { g_fit_text.store(enabled, std::memory_order_relaxed); }

bool VXE_IsFitTextEnabled() { return g_fit_text.load(std::memory_order_relaxed); }
