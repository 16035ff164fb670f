/*
 * Paints page borders, shadows, selection frames and tiled bitmaps through a vx_render_device.
 * Colours arrive without alpha and are made opaque just before drawing. Selection drawing and hit
 * testing take their handle centres from one shared helper, so what is shown and what reacts stay
 * aligned. The tiling code either builds a new bitmap or paints straight onto a device. No state
 * is kept between calls, and drawing functions given a null device do nothing.
 */
#include "framework/base/rf_draw.h"

#include <memory>

#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Sets alpha to 255. The DrawPath calls pass a plain 0 for the part, fill or stroke, that is not
// wanted, so a wanted colour has to go through here; even black, 0, then differs from that 0.
unsigned Opaque(unsigned int colour) { return vx_argb_encode(255, colour); }

void StrokeLine(vx_render_device* device, float x1, float y1, float x2, float y2,
                unsigned int colour, float width, bool dashed) {
  vx_path path;
  path.SetPointCount(2);
  path.SetPoint(0, x1, y1, VXPATH_MOVE);
  path.SetPoint(1, x2, y2, VXPATH_LINE);
  vx_graph_state state;
  state.m_fWidth = width;
  // The dash entries are written only once SetDashCount has reported success; otherwise the line
  // is drawn solid.
  if (dashed && state.SetDashCount(2)) {
    state.m_pDashes[0] = 3;
    state.m_pDashes[1] = 3;
    state.m_fDashPhase = 3;
  }
  device->DrawPath(&path, nullptr, &state, 0, Opaque(colour), 0);
}

void FillBox(vx_render_device* device, int l, int t, int r, int b, unsigned argb) {
  vx_rect rect(l, t, r, b);
  device->FillRect(&rect, argb);
}

// The handle centres in handle order.
void HandlePoints(const vx_rect& r, vx_point points[8], bool floatMiddle) {
  int cx = (r.left + r.right) / 2;
  // Both forms truncate toward zero and agree while the sum fits a float exactly, that is up to
  // 2^24 in magnitude.
  int cy = floatMiddle ? static_cast<int>((r.top + r.bottom) * 0.5f) : (r.top + r.bottom) / 2;
  // Clockwise from the top left: corners have even indices, edge middles odd ones.
  // RF_GetSelectMoveType builds its result from the index, so changing this order changes what its
  // callers receive.
  points[0] = vx_point(r.left, r.top);
  points[1] = vx_point(cx, r.top);
  points[2] = vx_point(r.right, r.top);
  points[3] = vx_point(r.right, cy);
  points[4] = vx_point(r.right, r.bottom);
  points[5] = vx_point(cx, r.bottom);
  points[6] = vx_point(r.left, r.bottom);
  points[7] = vx_point(r.left, cy);
}

// Left and top edges count as inside, right and bottom do not, so two rectangles sharing an edge
// never both hold a point on it.
bool Holds(const vx_rect& r, const vx_point& p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

}  // namespace

// Draws one edge of page, shortened to the part within limit. With page running from 0 to 500
// vertically and limit from 100 to 300, the left edge is drawn from 100 to 300. Only the direction
// along the edge is limited; the edge's own position is not checked.
void RF_DrawLine(vx_render_device* device, vx_rect& page, vx_rect& limit, RF_DrawLineType side) {
  if (!device) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  switch (side) {
    case RF_DRAWLINE_LEFT:
      x1 = x2 = page.left;
      y1 = std::max(page.top, limit.top);
      y2 = std::min(page.bottom, limit.bottom);
      break;
    case RF_DRAWLINE_TOP:
      y1 = y2 = page.top;
      x1 = std::max(page.left, limit.left);
      x2 = std::min(page.right, limit.right);
      break;
    case RF_DRAWLINE_RIGHT:
      x1 = x2 = page.right;
      y1 = std::max(page.top, limit.top);
      y2 = std::min(page.bottom, limit.bottom);
      break;
    case RF_DRAWLINE_BOTTOM:
      y1 = y2 = page.bottom;
      x1 = std::max(page.left, limit.left);
      x2 = std::min(page.right, limit.right);
      break;
  }
  device->DrawCosmeticLine(x1, y1, x2, y2, Opaque(0));
}

void RF_DrawShawdow(vx_render_device* device, vx_rect p) {
  if (!device) return;
  // For a page 0,0,100,200 this strip covers x 101 to 104 and y 3 to 202, and the next one x 3 to
  // 104 and y 201 to 204. Starting 3 in from the top and left makes the shadow look cast down and
  // to the right.
  FillBox(device, p.right + 1, p.top + 3, p.right + 4, p.bottom + 2, Opaque(0));
  FillBox(device, p.left + 3, p.bottom + 1, p.right + 4, p.bottom + 4, Opaque(0));
}

void RF_DrawThumbnailShadow(vx_render_device* device, vx_rect p) {
  if (!device) return;
  unsigned grey = vx_argb_encode(255, 202, 202, 202);
  // Two units wide instead of three. This strip ends at bottom + 1, where the next begins, so they
  // meet without overlapping.
  FillBox(device, p.right + 1, p.top + 2, p.right + 3, p.bottom + 1, grey);
  FillBox(device, p.left + 2, p.bottom + 1, p.right + 3, p.bottom + 3, grey);
}

void RF_DrawFrameLine(int x1, int y1, int x2, int y2, unsigned int colour,
                      vx_render_device* device) {
  if (device) StrokeLine(device, x1, y1, x2, y2, colour, 1, true);
}

void RF_DrawControlPoint(int x, int y, unsigned int colour, vx_render_device* device) {
  // A filled square of 48 units a side, centred on the point.
  if (device) FillBox(device, x - 24, y - 24, x + 24, y + 24, Opaque(colour));
}

// Each edge is a path of its own, so the dash pattern starts afresh at every corner. A null device
// is caught in RF_DrawFrameLine.
void RF_DrawNormalState(const vx_rect& r, vx_render_device* device, unsigned int colour) {
  RF_DrawFrameLine(r.left, r.top, r.right, r.top, colour, device);
  RF_DrawFrameLine(r.right, r.top, r.right, r.bottom, colour, device);
  RF_DrawFrameLine(r.right, r.bottom, r.left, r.bottom, colour, device);
  RF_DrawFrameLine(r.left, r.bottom, r.left, r.top, colour, device);
}

void RF_DrawSelectedState(const vx_rect& r, vx_render_device* device, unsigned int colour) {
  if (!device) return;
  RF_DrawNormalState(r, device, colour);
  vx_point h[8];
  HandlePoints(r, h, true);
  // Top, bottom, left and right middles, then the corners.
  const int order[8] = {1, 5, 7, 3, 0, 2, 4, 6};
  for (int i : order) RF_DrawControlPoint(h[i].x, h[i].y, colour, device);
}

void RF_GetSelectRects(const vx_rect& r, vx_array_tmpl<vx_rect>& out) {
  vx_point h[8];
  HandlePoints(r, h, false);
  // Appends eight 24-unit squares in handle order without emptying the array, so earlier entries
  // stay in front.
  for (const vx_point& p : h) out.Add(vx_rect(p.x - 12, p.y - 12, p.x + 12, p.y + 12));
}

// Returns 0 outside, 1 on the body and 2 to 9 for handles 0 to 7. Handles are tested first because
// they overlap the body: for the rectangle 0,0,100,100 the point 5,5 is in the body but also in
// the top-left handle's square, -12 to 12, and gives 2. Where handles overlap in a small
// rectangle, the lowest index wins.
int RF_GetSelectMoveType(const vx_rect& r, const vx_point& p) {
  vx_point h[8];
  HandlePoints(r, h, false);
  for (int i = 0; i < 8; ++i)
    if (Holds(vx_rect(h[i].x - 12, h[i].y - 12, h[i].x + 12, h[i].y + 12), p)) return 2 + i;
  return Holds(r, p) ? 1 : 0;
}

void RF_DrawSelectControlPoint(vx_render_device* device, const vx_rect& r, unsigned int colour,
                               int fill, int lineWidth) {
  if (!device) return;
  vx_path path;
  path.AppendEllipse_Bezier(r.left, r.top, r.right, r.bottom);
  vx_graph_state state;
  state.m_fWidth = static_cast<float>(lineWidth);
  if (fill)
    device->DrawPath(&path, nullptr, &state, Opaque(colour), 0, VX_FILLRULE_NONZERO);
  else
    device->DrawPath(&path, nullptr, &state, 0, Opaque(colour), 0);
}

void RF_DrawSelectLine(vx_render_device* device, const vx_point& from, const vx_point& to,
                       unsigned int colour, int lineWidth) {
  if (device)
    StrokeLine(device, from.x, from.y, to.x, to.y, colour, static_cast<float>(lineWidth), false);
}

void RF_DrawRect(vx_render_device* device, const vx_rect& r, unsigned int colour, int fill,
                 int lineWidth) {
  if (!device) return;
  // A filled rectangle has no outline, so lineWidth has no effect on this path.
  if (fill) {
    device->FillRect(&r, Opaque(colour));
    return;
  }
  vx_path path;
  path.AppendRect(r.left, r.top, r.right, r.bottom);
  vx_graph_state state;
  state.m_fWidth = static_cast<float>(lineWidth);
  device->DrawPath(&path, nullptr, &state, 0, Opaque(colour), 0);
}

// Returns a new bitmap that the caller must delete, or null when the sizes are not positive or a
// step fails.
vx_dib* CRF_Utility::CreateTiledDIB(int width, int height, vx_dib* tile) {
  // A tile without pixels would never advance the loops below.
  if (width <= 0 || height <= 0 || !tile || tile->GetWidth() <= 0 || tile->GetHeight() <= 0)
    return nullptr;
  std::unique_ptr<vx_dib> result(new vx_dib());
  if (!result->Create(width, height, tile->GetFormat())) return nullptr;
  // New pixels are not cleared, and a translucent tile is blended over
  // them: start from transparent so the tiles come out as they are.
  result->Clear(0);
  // Declared after result, so on an early return the device is destroyed before the bitmap it is
  // attached to.
  vx_device device;
  if (!device.Attach(result.get())) return nullptr;
  for (int y = 0; y < height; y += tile->GetHeight())
    for (int x = 0; x < width; x += tile->GetWidth()) device.SetDIBits(tile, x, y);
  return result.release();
}

void CRF_Utility::RenderTiledDIB(vx_render_device* device, int x, int y, int width, int height,
                                 VX_BlendMode blend, vx_dib* tile) {
  if (!device || !tile || tile->GetWidth() <= 0 || tile->GetHeight() <= 0) return;
  // The clip is needed because the last tiles can pass the edge: a width of 100 with 30-wide tiles
  // places them at 0, 30, 60 and 90, reaching 120. Every path after SaveState must reach
  // RestoreState, or the clip would stay on the caller's device.
  device->SaveState();
  vx_rect clip(x, y, x + width, y + height);
  device->SetClip_Rect(&clip);
  for (int j = 0; j < height; j += tile->GetHeight())
    for (int i = 0; i < width; i += tile->GetWidth()) device->SetDIBits(tile, x + i, y + j, blend);
  device->RestoreState(0);
}

vx_dib* CRF_Utility::StretchTiledDIBByMatrix(vx_dib* tile, const vx_matrix& matrix) {
  if (!tile || tile->GetWidth() <= 0 || tile->GetHeight() <= 0) return nullptr;
  float w = tile->GetWidth() * matrix.GetXUnit();
  float h = tile->GetHeight() * matrix.GetYUnit();
  // The scaled size is reduced to three quarters and truncated: a 200-wide tile with a horizontal
  // unit of 2 becomes 300 wide.
  return tile->StretchTo(static_cast<int>(w * 0.75), static_cast<int>(h * 0.75), 0);
}
