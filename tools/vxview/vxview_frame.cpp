/*
 * Measures window decorations by making an unmapped probe window, sending the root a request about
 * it and waiting until the extents property appears on the probe. The overload without a
 * connection opens its own, finds the default screen's root and hands over to the other. Every
 * failure returns a default vxv_frame, all zeros, so callers can subtract it without a check.
 * Waiting consumes the connection's events: whatever the callback does not handle is gone.
 */
#include "vxview_frame.h"

#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

namespace {

// Monotonic, so setting the system clock cannot stretch or cut short a wait.
long long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 1 is only_if_exists: a name nobody has interned gives XCB_ATOM_NONE, as does a failed
  // request.
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, (uint16_t)strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
  free(reply);
  return atom;
}

// Whether the window manager says it answers frame requests: a manager
// that does not would leave the asker waiting.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool found = false;
  // A missing property comes back with format 0, so its value is not read as atoms.
  if (reply && reply->format == 32) {
    const xcb_atom_t* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int n = xcb_get_property_value_length(reply) / 4;
    found = std::find(atoms, atoms + n, request) != atoms + n;
  }
  free(reply);
  return found;
}

// The four extents when the window has them, each within reason.
bool ReadExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents, vxv_frame* frame) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  bool read = false;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
    const uint32_t* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The values are unsigned, so a negative one reads as huge and fails too. One bad value
    // rejects all four and leaves the frame untouched.
    if (std::all_of(v, v + 4, [](uint32_t e) { return e <= 500; })) {
      frame->left = (int)v[0];
      frame->right = (int)v[1];
      frame->top = (int)v[2];
      frame->bottom = (int)v[3];
      read = true;
    }
  }
  free(reply);
  return read;
}

}  // namespace

vxv_frame VXV_AskFrame(xcb_connection_t* c, unsigned root, int wait_ms) {
  vxv_frame frame;
  if (!c || !root || xcb_connection_has_error(c)) return frame;
  // Only looked up, never made: without a window manager there is none.
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Supported(c, root, request))
    return frame;
  const xcb_window_t probe = xcb_generate_id(c);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The event mask is set at creation, before the request goes out, so the answering property
  // change cannot be missed.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  xcb_client_message_event_t ask;
  memset(&ask, 0, sizeof ask);
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = probe;
  ask.type = request;
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  const bool answered = VXV_WaitForEvent(c, wait_ms, [&](const xcb_generic_event_t* event) {
    // The mask drops the bit that marks events sent by another client: 156 (28 + 128) reads as 28,
    // a property notify.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return 0;
    const xcb_property_notify_event_t* e =
        reinterpret_cast<const xcb_property_notify_event_t*>(event);
    return e->window == probe && e->atom == extents ? 1 : 0;
  });
  if (answered) ReadExtents(c, probe, extents, &frame);
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  return frame;
}

bool VXV_WaitForEvent(xcb_connection_t* c, int wait_ms,
                      const std::function<int(const xcb_generic_event_t*)>& take) {
  // One deadline covers the whole wait: with 500 ms, an unrelated event at 300 ms leaves about 200
  // for the next poll. Queued events are taken before the time is checked.
  const long long end = NowMs() + wait_ms;
  while (!xcb_connection_has_error(c)) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      const long long left = end - NowMs();
      if (left <= 0) return false;
      struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
      // The result is not needed: on data, timeout or a signal the loop looks for an event and
      // works out the time left again.
      poll(&p, 1, (int)left);
      continue;
    }
    const int answer = take(event);
    // Freed whatever the answer, so the callback must not keep the pointer.
    free(event);
    if (answer) return answer > 0;
  }
  return false;
}

vxv_frame VXV_AskFrame(int wait_ms) {
  int number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &number);
  vxv_frame frame;
  if (!xcb_connection_has_error(c)) {
    xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The number comes from the display name: ":0.1" steps once, to the second screen.
    for (int i = 0; i < number && s.rem; i++) xcb_screen_next(&s);
    if (s.rem) frame = VXV_AskFrame(c, s.data->root, wait_ms);
  }
  xcb_disconnect(c);
  return frame;
}
