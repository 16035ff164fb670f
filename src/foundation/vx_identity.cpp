#include "vx/vx_identity.h"

#include <atomic>

uint64_t VX_NewIdentity() {
  // 64 bits do not wrap in the life of a process.
  static std::atomic<uint64_t> s_Last{0};
  return s_Last.fetch_add(1, std::memory_order_relaxed) + 1;
}
