// Drawing helpers on the render device: page edges and shadows, the frames
// and handles of a selected annotation; tiled pictures are CRF_Utility's.
// Coordinates are device pixels; colours are framework colours (red in the
// low byte), drawn opaque.
#ifndef RF_DRAW_H
#define RF_DRAW_H

#include "framework/base/rf_utility.h"
#include "vx/vx_array.h"
#include "vx/vx_blend.h"
#include "vx/vx_coordinates.h"

class vx_dib;
class vx_render_device;

// The side of a rectangle RF_DrawLine draws.
enum RF_DrawLineType : int {
  RF_DRAWLINE_LEFT = 0,
  RF_DRAWLINE_TOP,
  RF_DRAWLINE_RIGHT,
  RF_DRAWLINE_BOTTOM
};

// Move types: 0 outside, 1 inside, 2 to 9 the handles clockwise from the
// top-left corner.
void RF_DrawLine(vx_render_device* device, vx_rect& page, vx_rect& limit, RF_DrawLineType side);
void RF_DrawShawdow(vx_render_device* device, vx_rect page);
void RF_DrawThumbnailShadow(vx_render_device* device, vx_rect thumbnail);
void RF_DrawFrameLine(int x1, int y1, int x2, int y2, unsigned int colour,
                      vx_render_device* device);
void RF_DrawControlPoint(int x, int y, unsigned int colour, vx_render_device* device);
void RF_DrawNormalState(const vx_rect& rect, vx_render_device* device, unsigned int colour);
void RF_DrawSelectedState(const vx_rect& rect, vx_render_device* device, unsigned int colour);
// Appends the eight 24-pixel handle squares in handle order.
void RF_GetSelectRects(const vx_rect& rect, vx_array_tmpl<vx_rect>& out);
// Handles first, then the inside; half-open tests.
int RF_GetSelectMoveType(const vx_rect& rect, const vx_point& point);
void RF_DrawSelectControlPoint(vx_render_device* device, const vx_rect& rect, unsigned int colour,
                               int fill, int lineWidth);
void RF_DrawSelectLine(vx_render_device* device, const vx_point& from, const vx_point& to,
                       unsigned int colour, int lineWidth);
void RF_DrawRect(vx_render_device* device, const vx_rect& rect, unsigned int colour, int fill,
                 int lineWidth);

#endif  // RF_DRAW_H
