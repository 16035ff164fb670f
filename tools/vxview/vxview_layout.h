// Where the reader window puts its page view: the view's place in the
// window and how much larger the window is than the page area it was asked
// for (menus, tool bar, scroll bars), with and without its menus and tool
// bar. The reader window records them once shown; vxview's first screen,
// drawn before any toolkit has started, reads them to put the page where
// the window will.
#ifndef TOOLS_VXVIEW_VXVIEW_LAYOUT_H
#define TOOLS_VXVIEW_VXVIEW_LAYOUT_H

#include <string>

struct vxv_window_layout {
  // The page view's top left corner in the window.
  int left = 0, top = 0;
  // Window size less the page area asked for.
  int extraW = 0, extraH = 0;
  // Page view size less the page area asked for.
  int viewW = 0, viewH = 0;
  bool operator==(const vxv_window_layout& o) const {
    return left == o.left && top == o.top && extraW == o.extraW && extraH == o.extraH &&
           viewW == o.viewW && viewH == o.viewH;
  }
};

// The record's file: $XDG_CACHE_HOME/lumivo/vxview-window, or
// ~/.cache/lumivo/vxview-window; "" when neither folder is known.
std::string VXV_WindowLayoutPath();
// The recorded layout with (`bare` false) or without the menus and tool
// bar, or the reader window's usual one here when there is no usable
// record. `recorded`, when given, tells which.
vxv_window_layout VXV_ReadWindowLayout(bool bare, bool* recorded = nullptr);
// Records one of the two (the file written whole or not at all); false
// when it could not be.
bool VXV_WriteWindowLayout(bool bare, const vxv_window_layout& layout);

#endif  // TOOLS_VXVIEW_VXVIEW_LAYOUT_H
