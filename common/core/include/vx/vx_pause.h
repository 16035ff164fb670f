// The pause callback of progressive operations (line decoding, content
// parsing, rendering, file writing): they ask it between units of work
// whether to stop and be resumed later.
#ifndef VX_PAUSE_H
#define VX_PAUSE_H

#include "vx/vx_system.h"

class vxi_pause {
 public:
  virtual ~vxi_pause() {}
  // Non-zero when the caller wants control back now; the operation then
  // returns and is continued by a later call. A null pause never pauses.
  virtual VX_BOOL NeedToPauseNow() = 0;
};

#endif  // VX_PAUSE_H
