/*
 * Reports a failed assertion on stderr, then aborts the process, so control never returns to the
 * caller.
 */
#include "vx/vx_system.h"

#include <stdio.h>
#include <stdlib.h>

extern "C" void VX_AssertFailed(const char* condition, const char* function, const char* file,
                                int line) {
  fprintf(stderr, "%s:%d: %s: assertion failed: %s\n", file, line, function, condition);
  fflush(stderr);
  abort();
}
