// The first screen of vxview: one picture in a plain X window, put there
// over the X protocol alone, before any toolkit has started. The reader
// window takes its place once it has drawn its own first screen.
#ifndef TOOLS_VXVIEW_VXVIEW_SCREEN_H
#define TOOLS_VXVIEW_VXVIEW_SCREEN_H

#include <stdint.h>

#include <string>

#include "vxview_frame.h"

struct xcb_connection_t;

class vxv_screen {
 public:
  vxv_screen() = default;
  ~vxv_screen();

  // Connects to the X server $DISPLAY names. False when there is none, or
  // when its screen is not the 24-bit true colour one the picture's pixels
  // can go to unchanged (the reader window then comes alone).
  bool Connect();
  // Makes a `width` x `height` window titled `title` of the colour
  // `background` (0xRRGGBB) with a picture in it at (`x`, `y`): `pw` x `ph`
  // pixels, rows of 32-bit 0xXXRRGGBB pixels `pitch` bytes apart. Maps it
  // and waits up to `wait_ms` for the server to show it. The server keeps
  // the picture and repaints it itself, so nobody has to answer for the
  // window while it stands. False when the server refused or did not show
  // it.
  bool Show(int width, int height, uint32_t background, const uint8_t* pixels, int pw, int ph,
            int pitch, int x, int y, const std::string& title, int wait_ms);
  // The screen's size in pixels.
  int ScreenWidth() const { return m_nScreenW; }
  int ScreenHeight() const { return m_nScreenH; }
  // The part of the screen a window may take: the work area a window
  // manager publishes (less its panels and docks), else the whole screen,
  // as the toolkit reads it for the reader window.
  void AvailableArea(int* width, int* height);
  // The frame the window manager will put round the window.
  vxv_frame AskFrame(int wait_ms) { return VXV_AskFrame(m_pConnection, m_Root, wait_ms); }
  // The connection's socket (the window lives as long as it is open).
  int Fd() const;
  // Takes the window off the display and lets the server drop its
  // picture; the window stays until Close.
  void Hide();
  // Takes the window away and waits until the server has done so.
  void Close();
  // Forgets the connection without a word to the server: for a process
  // that hands the socket on and no longer uses it.
  void Abandon();
  // Closes the connection; a window shown goes with it.
  void Disconnect();

 private:
  vxv_screen(const vxv_screen&) = delete;
  vxv_screen& operator=(const vxv_screen&) = delete;
  void Sync();

  xcb_connection_t* m_pConnection = nullptr;
  uint32_t m_Root = 0;
  uint32_t m_Visual = 0;
  uint32_t m_Window = 0;
  int m_nScreenW = 0, m_nScreenH = 0;
};

#endif  // TOOLS_VXVIEW_VXVIEW_SCREEN_H
