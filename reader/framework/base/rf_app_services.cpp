/*
 * Keeps one process-wide services pointer in an atomic; it stays null until set.
 */
#include "framework/base/rf_app_services.h"

#include <atomic>

namespace {
std::atomic<IRF_AppServices*> g_Services{nullptr};
}  // namespace

IRF_AppServices* RF_GetAppServices() { return g_Services.load(); }

void RF_SetAppServices(IRF_AppServices* services) { g_Services.store(services); }
