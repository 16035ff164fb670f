/*
 * Puts one picture on the X display with xcb alone. Connect looks for a screen that takes the
 * picture's pixels unchanged and records its root, size and visual; Show then draws into a
 * server-side pixmap and makes that the window's background. m_Root stays 0 until Connect has
 * passed its last test, so Show refuses to run before that. Hide, Close and Disconnect undo the
 * window step by step, with m_Window and m_pConnection telling what is left to undo.
 */
#include "vxview_screen.h"

#include <stdlib.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace {

// Blocks until the server has answered. A failed request gives a null reply, which becomes
// XCB_ATOM_NONE, and free accepts the null.
xcb_atom_t AtomReply(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
  free(reply);
  return atom;
}

}  // namespace

vxv_screen::~vxv_screen() {
  if (m_pConnection) xcb_disconnect(m_pConnection);
}

bool vxv_screen::Connect() {
  int number = 0;
  m_pConnection = xcb_connect(nullptr, &number);
  // xcb_connect returns an object even when it fails, so the error has to be asked for and the
  // object still released.
  if (xcb_connection_has_error(m_pConnection)) {
    xcb_disconnect(m_pConnection);
    m_pConnection = nullptr;
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(m_pConnection);
  // Pixels go out as they are in memory: little-endian 32-bit words.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  // A server may store depth 24 in 24 or 32 bits per pixel; rows of 4-byte pixels fit the second
  // alone.
  bool packed = false;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
       xcb_format_next(&f))
    if (f.data->depth == 24 && f.data->bits_per_pixel == 32) packed = true;
  xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup);
  // The number comes from the display name: ":0.1" gives 1, one step along the list. Past the last
  // screen s.rem is 0.
  for (int i = 0; i < number && s.rem; i++) xcb_screen_next(&s);
  if (!s.rem || !packed || s.data->root_depth != 24) return false;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem;
       xcb_depth_next(&d)) {
    if (d.data->depth != 24) continue;
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
         xcb_visualtype_next(&v)) {
      const xcb_visualtype_t* t = v.data;
      // The masks match 0xXXRRGGBB words. Taking the root's own visual also lets the window
      // inherit the root's colormap, which X refuses for a different visual.
      if (t->visual_id == s.data->root_visual && t->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
          t->red_mask == 0xFF0000 && t->green_mask == 0xFF00 && t->blue_mask == 0xFF) {
        m_Root = s.data->root;
        m_nScreenW = s.data->width_in_pixels;
        m_nScreenH = s.data->height_in_pixels;
        m_Visual = t->visual_id;
        return true;
      }
    }
  }
  return false;
}

bool vxv_screen::Show(int width, int height, uint32_t background, const uint8_t* pixels, int pw,
                      int ph, int pitch, int x, int y, const std::string& title, int wait_ms) {
  // Positions travel as signed 16-bit numbers, hence 32767. An empty picture passes and leaves
  // plain background.
  if (!m_pConnection || !m_Root || width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
      pw < 0 || ph < 0 || pitch < pw * 4 || x < 0 || y < 0 || x + pw > width || y + ph > height)
    return false;
  xcb_connection_t* c = m_pConnection;
  // Asked first, so that their answers do not wait behind the picture.
  static const char kUtf8[] = "UTF8_STRING", kName[] = "_NET_WM_NAME";
  const xcb_intern_atom_cookie_t utf8Cookie = xcb_intern_atom(c, 0, sizeof kUtf8 - 1, kUtf8);
  const xcb_intern_atom_cookie_t nameCookie = xcb_intern_atom(c, 0, sizeof kName - 1, kName);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  // Checked: a picture the server has no memory for is refused here.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_create_pixmap_checked(c, 24, pixmap, m_Root, (uint16_t)width, (uint16_t)height));
  // Both answers are collected before the error return, so neither is left waiting in the
  // connection.
  const xcb_atom_t utf8 = AtomReply(c, utf8Cookie), name = AtomReply(c, nameCookie);
  if (error) {
    free(error);
    return false;
  }
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t colour = background & 0xFFFFFF;
  xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &colour);
  const xcb_rectangle_t all = {0, 0, (uint16_t)width, (uint16_t)height};
  // A new pixmap has undefined contents, so all of it is painted before the picture goes in.
  xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
  // In strips that fit one request each.
  const size_t limit = (size_t)xcb_get_maximum_request_length(c) * 4 - 64;
  const size_t row = (size_t)pw * 4;
  // At least one row, or the loop would never advance; at most 65535, the largest height a request
  // can carry.
  const int rows = row ? (int)std::max<size_t>(1, std::min<size_t>(limit / row, 65535)) : 1;
  for (int top = 0; row && top < ph; top += rows) {
    const int n = std::min(rows, ph - top);
    // Rows without padding can go as one block; otherwise each row is sent alone to leave the
    // padding out.
    if (pitch == pw * 4) {
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, (uint16_t)pw, (uint16_t)n, (int16_t)x,
                    (int16_t)(y + top), 0, 24, (uint32_t)(row * n), pixels + (size_t)top * pitch);
    } else {
      for (int i = 0; i < n; i++)
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, (uint16_t)pw, 1, (int16_t)x,
                      (int16_t)(y + top + i), 0, 24, (uint32_t)row,
                      pixels + (size_t)(top + i) * pitch);
    }
  }
  xcb_free_gc(c, gc);
  m_Window = xcb_generate_id(c);
  // The values must follow the order of the mask bits: back pixmap first, then event mask.
  const uint32_t values[] = {pixmap, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, 24, m_Window, m_Root, 0, 0, (uint16_t)width, (uint16_t)height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, m_Visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                    values);
  // The window holds the picture now.
  xcb_free_pixmap(c, pixmap);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_Window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      (uint32_t)title.size(), title.data());
  if (utf8 && name)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_Window, name, utf8, 8, (uint32_t)title.size(),
                        title.data());
  // WM_CLASS is two zero-terminated strings, so sizeof counts the last zero too: 14 bytes.
  static const char kClass[] = "vxview\0vxview";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  xcb_map_window(c, m_Window);
  xcb_flush(c);
  // Shown once the server (or the window manager, which maps it in a frame
  // of its own) exposes it.
  // (An error answers -1.)
  const bool exposed = VXV_WaitForEvent(c, wait_ms, [](const xcb_generic_event_t* event) {
    // The top bit only marks events sent by another client. Type 0 is an error, such as one from
    // the unchecked requests above.
    const uint8_t type = event->response_type & 0x7F;
    return type == XCB_EXPOSE ? 1 : type == 0 ? -1 : 0;
  });
  // m_Window stays set here, so Close can still remove the window.
  if (!exposed) return false;
  Sync();
  return !xcb_connection_has_error(c);
}

// Starts from the whole screen, so each early return leaves a usable answer.
void vxv_screen::AvailableArea(int* width, int* height) {
  *width = m_nScreenW;
  *height = m_nScreenH;
  if (!m_pConnection || !m_Root) return;
  xcb_connection_t* c = m_pConnection;
  static const char kArea[] = "_NET_WORKAREA";
  // Only asked for, never made: without a window manager there is none.
  const xcb_atom_t area = AtomReply(c, xcb_intern_atom(c, 1, sizeof kArea - 1, kArea));
  if (area == XCB_ATOM_NONE) return;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, m_Root, area, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  if (!reply) return;
  // The first desktop's x, y, width and height, within the screen.
  if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
    const uint32_t* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // On a 1920 x 1080 screen, 0, 32, 1920, 1048 gives 1920 x 1048. The sums are 64-bit so that
    // large values cannot wrap.
    const long long x0 = std::max<long long>(0, v[0]), y0 = std::max<long long>(0, v[1]);
    const long long x1 = std::min<long long>(m_nScreenW, (long long)v[0] + v[2]);
    const long long y1 = std::min<long long>(m_nScreenH, (long long)v[1] + v[3]);
    if (x1 > x0 && y1 > y0) {
      *width = (int)(x1 - x0);
      *height = (int)(y1 - y0);
    }
  }
  free(reply);
}

int vxv_screen::Fd() const { return m_pConnection ? xcb_get_file_descriptor(m_pConnection) : -1; }

// The server handles requests in order, so an answer to this small one means the earlier ones are
// done. Needs an open connection.
void vxv_screen::Sync() {
  free(xcb_get_input_focus_reply(m_pConnection, xcb_get_input_focus(m_pConnection), nullptr));
}

void vxv_screen::Hide() {
  if (!m_pConnection || !m_Window) return;
  xcb_unmap_window(m_pConnection, m_Window);
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  // The pixmap's id is already freed, so the background was the last hold on the picture.
  xcb_change_window_attributes(m_pConnection, m_Window, XCB_CW_BACK_PIXMAP, &none);
  Sync();
}

void vxv_screen::Close() {
  if (!m_pConnection || !m_Window) return;
  xcb_destroy_window(m_pConnection, m_Window);
  m_Window = 0;
  Sync();
}

// Without xcb_disconnect the socket stays open, and the destructor finds nothing to close.
void vxv_screen::Abandon() { m_pConnection = nullptr; }

void vxv_screen::Disconnect() {
  if (m_pConnection) xcb_disconnect(m_pConnection);
  m_pConnection = nullptr;
  m_Window = 0;
}
