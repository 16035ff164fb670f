// The frame a window manager puts round a top-level window (title bar and
// borders), asked for before the window is shown, so that a window sized to
// the screen's available area stands on it frame and all.
#ifndef TOOLS_VXVIEW_VXVIEW_FRAME_H
#define TOOLS_VXVIEW_VXVIEW_FRAME_H

#include <xcb/xcb.h>

#include <functional>

struct vxv_frame {
  int left = 0, right = 0, top = 0, bottom = 0;
  int Width() const { return left + right; }
  int Height() const { return top + bottom; }
};

// How long the first screen and the reader window wait for the answer:
// one round trip to a window manager that answers at all.
const int kFrameWaitMs = 500;

// The frame a window manager on the X server of `connection` (root window
// `root`) will give a normal window, asked for with an unmapped window of
// its own. No frame when there is no window manager, or when it does not
// answer within `wait_ms`.
vxv_frame VXV_AskFrame(xcb_connection_t* connection, unsigned root, int wait_ms);
// The same over a connection of its own to $DISPLAY.
vxv_frame VXV_AskFrame(int wait_ms);

// Reads the connection's events for up to `wait_ms` until `take` answers 1
// for one (true) or -1 (false); 0 reads on.
bool VXV_WaitForEvent(xcb_connection_t* connection, int wait_ms,
                      const std::function<int(const xcb_generic_event_t*)>& take);

#endif  // TOOLS_VXVIEW_VXVIEW_FRAME_H
