
/*
 * Sits between drawing code and one owned driver, forwarding calls and filling in what the driver
 * declines. It caches the driver's caps and clip box; clip changes go through the methods here so
 * that the cached box, used for culling and for direct pixel writes, stays in step. DrawPath looks
 * for cheaper or better forms of a path, such as a line, a pixel-aligned rectangle or a layered
 * fill and stroke, before using the driver's general path code. A driver must be installed before
 * drawing, clipping or saving state, as those methods use it unchecked.
 */
#include "vx/vx_render_device.h"

#include <limits.h>
#include <math.h>

#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx_agg_driver.h"

vx_render_device::vx_render_device()
    : m_pTarget(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_nBitsPerPixel(0),
      m_nRenderFlags(0),
      m_nDeviceKind(0),
      m_pDeviceDriver(nullptr),
      m_pWorkBudget(nullptr) {}

vx_render_device::~vx_render_device() { delete m_pDeviceDriver; }

// Takes ownership and deletes the previous driver, so the same driver must not be passed twice.
// The budget is handed over here because it may have been set before any driver existed.
void vx_render_device::SetDeviceDriver(vxi_device_driver* driver) {
  delete m_pDeviceDriver;
  m_pDeviceDriver = driver;
  if (driver) driver->SetWorkBudget(m_pWorkBudget);
  InitDeviceInfo();
}

void vx_render_device::SetWorkBudget(vx_work_budget* budget) {
  m_pWorkBudget = budget;
  if (m_pDeviceDriver) m_pDeviceDriver->SetWorkBudget(budget);
}

// The values are copied once; a target that changes size later needs its driver installed again
// for the device to notice.
void vx_render_device::InitDeviceInfo() {
  VX_ASSERT(m_pDeviceDriver != nullptr);
  m_nWidth = m_pDeviceDriver->GetDeviceCaps(VX_CAPS_WIDTH);
  m_nHeight = m_pDeviceDriver->GetDeviceCaps(VX_CAPS_HEIGHT);
  m_nBitsPerPixel = m_pDeviceDriver->GetDeviceCaps(VX_CAPS_BPP);
  m_nRenderFlags = m_pDeviceDriver->GetDeviceCaps(VX_CAPS_RENDER_FLAGS);
  m_nDeviceKind = m_pDeviceDriver->GetDeviceCaps(VX_CAPS_CLASS);
  UpdateClipBox();
}

// The box bounds the clip but does not show its shape: a clip with soft or slanted edges is known
// to the driver alone.
void vx_render_device::UpdateClipBox() {
  if (!m_pDeviceDriver->GetClipBox(&m_rcClip)) m_rcClip = vx_rect(0, 0, m_nWidth, m_nHeight);
}

void vx_render_device::SaveState() { m_pDeviceDriver->SaveState(); }

// The restored clip may be larger than the current one, so the cached box has to be read again and
// not just narrowed.
void vx_render_device::RestoreState(int keep_saved) {
  m_pDeviceDriver->RestoreState(keep_saved);
  UpdateClipBox();
}

int vx_render_device::GetDeviceCaps(int id) const { return m_pDeviceDriver->GetDeviceCaps(id); }

// CMYK is tested first, then mask, then alpha, so a mask device gets a mask format even if it also
// reports alpha. Other targets get the plain RGB format, even where their own differs.
VX_DibFormat vx_render_device::GetCompatibleFormat() const {
  if (m_nRenderFlags & VX_RENDER_CMYK_DEVICE)
    return (m_nRenderFlags & VX_RENDER_ALPHA_DEVICE) ? VX_DIB_Cmyka : VX_DIB_Cmyk;
  if (m_nRenderFlags & VX_RENDER_8BIT_MASK_DEVICE) return VX_DIB_8bppMask;
  if (m_nRenderFlags & VX_RENDER_ALPHA_DEVICE) return VX_DIB_Argb;
  return VX_DIB_Rgb;
}

int vx_render_device::CreateCompatibleBitmap(vx_dib* bitmap, int width, int height) const {
  return bitmap->Create(width, height, GetCompatibleFormat());
}

// After a failure the cached box is left as it was.
int vx_render_device::SetClip_PathFill(const vx_path* path, const vx_matrix* matrix,
                                       int fill_mode) {
  if (!m_pDeviceDriver->SetClip_PathFill(path, matrix, fill_mode)) return 0;
  UpdateClipBox();
  return 1;
}

int vx_render_device::SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix,
                                         const vx_graph_state* state) {
  if (!m_pDeviceDriver->SetClip_PathStroke(path, matrix, state)) return 0;
  UpdateClipBox();
  return 1;
}

// Sent through the path clip, so rectangular clips follow the same driver route as any other
// shape.
int vx_render_device::SetClip_Rect(const vx_rect* rect) {
  vx_path path;
  path.AppendRect((float)rect->left, (float)rect->bottom, (float)rect->right, (float)rect->top);
  if (!SetClip_PathFill(&path, nullptr, VX_FILLRULE_NONZERO)) return 0;
  UpdateClipBox();
  return 1;
}

// Tries special forms in order: a two-point line, an axis-aligned rectangle, hairlines for parts
// without area, and a layered fill and stroke. What none of them finishes goes to the driver's
// path code.
int vx_render_device::DrawPath(const vx_path* path, const vx_matrix* matrix,
                               const vx_graph_state* state, unsigned fill_color,
                               unsigned stroke_color, int fill_mode, int alpha_flag, void* icc,
                               VX_BlendMode blend) {
  // Non-finite geometry is refused before any shortcut can act on it.
  if (!VX_IsPathFinite(path, matrix)) return 0;
  const bool cmyk = ((alpha_flag >> 8) & 0xFF) != 0;
  int fill_alpha = 0;
  // The low two bits of fill_mode hold the fill rule, and 0 there means no fill. In the same way a
  // missing state means no stroke, whatever stroke_color says.
  if (fill_mode & 3) fill_alpha = cmyk ? alpha_flag & 0xFF : (int)(fill_color >> 24);
  int stroke_alpha = 0;
  if (state) stroke_alpha = cmyk ? (alpha_flag >> 16) & 0xFF : (int)(stroke_color >> 24);
  const int count = path->GetPointCount();
  // A segment encloses no area, so filling it would leave no mark; it is drawn as a line in the
  // fill colour. The points are transformed here because DrawCosmeticLine expects device
  // coordinates.
  if (stroke_alpha == 0 && count == 2) {
    float x1 = path->GetPointX(0), y1 = path->GetPointY(0);
    float x2 = path->GetPointX(1), y2 = path->GetPointY(1);
    if (matrix) {
      matrix->TransformPoint(x1, y1);
      matrix->TransformPoint(x2, y2);
    }
    DrawCosmeticLine(x1, y1, x2, y2, fill_color, alpha_flag, icc, blend);
    return 1;
  }
  pdf_rect r;
  if (stroke_alpha == 0 && (count == 4 || count == 5) && !(fill_mode & VX_FILL_NO_RECT_SHORTCUT) &&
      path->IsRect(matrix, &r)) {
    // Sizes below are ints: a rectangle wholly off the device paints
    // nothing, and one reaching past it is cut to it (a pixel beyond each
    // edge, so its rounding inside the device stays as it was).
    const float margin = 2;
    if (r.right < -margin || r.left > m_nWidth + margin || r.top < -margin ||
        r.bottom > m_nHeight + margin)
      return 1;
    // In this rectangle top is the larger y, so the limits go left, right, bottom, top.
    r.Intersect(pdf_rect(-margin, m_nWidth + margin, -margin, m_nHeight + margin));
    vx_rect o = r.GetOutterRect();
    // The outer box can be a pixel wider than the rounded-up size, which would make equal
    // rectangles differ with their position. Going from 10.7 to 12.4 the outer box is 10 to 13,
    // but the size rounds up to 2. The left gap of 0.7 exceeds the right gap of 0.6, so the left
    // column is dropped, leaving 11 to 13.
    int w = (int)ceilf(r.right - r.left);
    int h = (int)ceilf(r.top - r.bottom);
    // Very thin rectangles still paint one column: a zero-width one at x = 10 becomes 10 to 11.
    if (w < 1) {
      w = 1;
      if (o.left == o.right) o.right = o.left + 1;
    }
    if (h < 1) {
      h = 1;
      if (o.top == o.bottom) o.bottom = o.top + 1;
    }
    if (o.Width() == w + 1) {
      if (r.left - o.left > o.right - r.right)
        o.left++;
      else
        o.right--;
    }
    // Rows are trimmed like columns: from 5.2 to 7.1 the outer box is 5 to 8 and the size 2, so
    // the last row goes and 5 to 7 is filled.
    if (o.Height() == h + 1) {
      // Device rows grow downwards: the rectangle's upper edge is its
      // smaller y.
      if (r.bottom - o.top > o.bottom - r.top)
        o.top++;
      else
        o.bottom--;
    }
    // If the fill is declined, the rectangle goes on as an ordinary path.
    if (FillRect(&o, fill_color, alpha_flag, icc, blend)) return 1;
  }
  // Parts of a fill that collapse to a line get no coverage from the rasteriser, so they are
  // stroked with a default line in the fill colour. The normal fill still follows for the rest of
  // the path.
  if ((fill_mode & 3) && stroke_alpha == 0 && !(fill_mode & VX_FILL_STROKE_ONE_LAYER)) {
    vx_path zero;
    int thin = 0;
    if (path->GetZeroAreaPath(zero, matrix, thin)) {
      vx_graph_state line;
      unsigned s = fill_color;
      int f = alpha_flag;
      // When thin is set the line gets a quarter of the fill's alpha, 255 becoming 63. For CMYK it
      // is stored in bits 16-23, where the driver looks for a stroke's alpha.
      if (thin) {
        if (cmyk)
          f = (f & ~0xFF0000) | ((fill_alpha / 4) << 16);
        else
          s = (s & 0x00FFFFFF) | ((unsigned)(fill_alpha / 4) << 24);
      } else if (cmyk) {
        f = (f & ~0xFF0000) | (fill_alpha << 16);
      }
      m_pDeviceDriver->DrawPath(&zero, matrix, &line, 0, s, 0, f, icc, blend);
    }
  }
  // With a translucent stroke, painting fill and then stroke would let the fill show through the
  // inner half of the line. An opaque stroke hides it, so no layer is needed.
  if ((fill_mode & VX_FILL_STROKE_ONE_LAYER) && stroke_alpha != 255 && (fill_mode & 3) &&
      fill_alpha != 0)
    return DrawLayeredPath(path, matrix, state, fill_color, stroke_color, fill_mode, alpha_flag,
                           icc, blend);
  return m_pDeviceDriver->DrawPath(path, matrix, state, fill_color, stroke_color, fill_mode,
                                   alpha_flag, icc, blend);
}

// Paints fill and stroke into a copy of the affected area, with a second copy as the untouched
// backdrop, then puts the result back. It needs a device that can be read back.
int vx_render_device::DrawLayeredPath(const vx_path* path, const vx_matrix* matrix,
                                      const vx_graph_state* state, unsigned fill_color,
                                      unsigned stroke_color, int fill_mode, int alpha_flag,
                                      void* icc, VX_BlendMode blend) {
  if (!(m_nRenderFlags & VX_RENDER_READBACK)) return 0;
  pdf_rect bbox =
      state ? path->GetBoundingBox(state->m_fWidth, state->m_fMiterLimit) : path->GetBoundingBox();
  if (matrix) bbox.Transform(matrix);
  vx_rect area = bbox.GetOutterRect();
  // Limiting the box to the device also limits how large the temporary bitmaps can get.
  area.Intersect(vx_rect(0, 0, m_nWidth, m_nHeight));
  if (area.IsEmpty()) return 1;
  vx_dib bitmap;
  if (!CreateCompatibleBitmap(&bitmap, area.Width(), area.Height())) return 0;
  // The compatible format can differ from the target's, for instance with a 32-bit target without
  // alpha. Such a target is refused before any pixels are read.
  if (bitmap.GetFormat() != m_pTarget->GetFormat()) return 0;
  if (!m_pDeviceDriver->GetDIBits(&bitmap, area.left, area.top, icc)) return 0;
  vx_dib backdrop;
  if (!backdrop.Copy(&bitmap)) return 1;
  // The last argument turns on knockout against the backdrop copy, so the stroke replaces the fill
  // beneath it and does not mix with it.
  vx_agg_driver* knockout = new vx_agg_driver(&bitmap, 0, 0, &backdrop, 1);
  vx_matrix shifted = matrix ? *matrix : vx_matrix();
  // Moves the area's corner to the temporary bitmap's origin: with area.left at 40, device x 45
  // becomes 5.
  shifted.Translate((float)-area.left, (float)-area.top);
  int ok = knockout->DrawPath(path, &shifted, state, fill_color, stroke_color, fill_mode,
                              alpha_flag, icc, blend);
  delete knockout;
  if (!ok) return 0;
  vx_rect src(0, 0, area.Width(), area.Height());
  // Written back with the normal blend because the requested mode was already applied in the
  // temporary bitmap; using it again would blend twice.
  return m_pDeviceDriver->SetDIBits(&bitmap, 0, &src, area.left, area.top, VX_BLEND_NORMAL, 0,
                                    nullptr);
}

// Takes device coordinates. The driver's own line call is tried just for opaque CMYK colours on
// devices reporting path alpha; in other cases, or if it declines, the line becomes a two-point
// path stroked with default settings.
int vx_render_device::DrawCosmeticLine(float x1, float y1, float x2, float y2, unsigned color,
                                       int alpha_flag, void* icc, VX_BlendMode blend) {
  if ((alpha_flag & 0xFF) == 255 && ((alpha_flag >> 8) & 0xFF) &&
      (m_nRenderFlags & VX_RENDER_PATH_ALPHA) &&
      m_pDeviceDriver->DrawCosmeticLine(x1, y1, x2, y2, color, alpha_flag, icc, blend))
    return 1;
  vx_graph_state state;
  vx_path path;
  path.SetPointCount(2);
  path.SetPoint(0, x1, y1, VXPATH_MOVE);
  path.SetPoint(1, x2, y2, VXPATH_LINE);
  int flag = alpha_flag;
  // The driver reads a CMYK stroke's alpha from bits 16-23.
  if ((alpha_flag >> 8) & 0xFF) flag = (alpha_flag & ~0xFF0000) | ((alpha_flag & 0xFF) << 16);
  return m_pDeviceDriver->DrawPath(&path, nullptr, &state, 0, color, 0, flag, icc, blend);
}

// A 0 with the normal blend is passed on, which lets DrawPath fall back to filling the rectangle
// as a path.
int vx_render_device::FillRect(const vx_rect* rect, unsigned color, int alpha_flag, void* icc,
                               VX_BlendMode blend) {
  if (m_pDeviceDriver->FillRect(rect, color, alpha_flag, icc, blend)) return 1;
  if (!(m_nRenderFlags & VX_RENDER_READBACK)) return 0;
  if (blend == VX_BLEND_NORMAL) return 0;
  return BlendFillRect(*rect, color, alpha_flag, blend);
}

// Reads the rectangle back, blends the colour over it with the requested
// mode and writes it back, keeping the device's clip.
int vx_render_device::BlendFillRect(const vx_rect& rect, unsigned color, int alpha_flag,
                                    VX_BlendMode blend) {
  if (!m_pTarget || !m_pTarget->GetBuffer()) return 1;
  const VX_DibFormat f = m_pTarget->GetFormat();
  // The loop below works on blue, green and red bytes, with alpha in a fourth for ARGB, so CMYK
  // colours and other pixel layouts are refused.
  if ((alpha_flag >> 8) & 0xFF) return 0;
  if (f != VX_DIB_Rgb && f != VX_DIB_Rgb32 && f != VX_DIB_Argb) return 0;
  vx_rect r = rect;
  // Pixels are written without further checks, so this intersection is what keeps them within the
  // target.
  r.Intersect(m_rcClip);
  if (r.IsEmpty()) return 1;
  const int Bpp = m_pTarget->GetBPP() / 8;
  int a, cr, cg, cb;
  vx_argb_decode(color, a, cr, cg, cb);
  // In the byte order of the pixels, so that index i means the same channel in src, p and blended.
  const int src[3] = {cb, cg, cr};
  // These modes compute a result from all three channels together and cannot be run one channel at
  // a time.
  const bool nonsep = blend >= VX_BLEND_NONSEPARABLE;
  uint8_t src_px[3] = {(uint8_t)cb, (uint8_t)cg, (uint8_t)cr};
  for (int y = r.top; y < r.bottom; y++) {
    uint8_t* row = m_pTarget->m_pBuffer + (size_t)y * m_pTarget->GetPitch();
    for (int x = r.left; x < r.right; x++) {
      uint8_t* p = row + x * Bpp;
      int blended[3];
      if (nonsep) {
        _RGB_Blend(blend, src_px, p, blended);
      } else {
        for (int i = 0; i < 3; i++) blended[i] = _BLEND(blend, p[i], src[i]);
      }
      // Where the backdrop is transparent the colour shows as it is.
      int back_alpha = f == VX_DIB_Argb ? p[3] : 255;
      // A back_alpha of 0 gives the plain colour and 255 the full blend result, with a mix between
      // them. The colour's own alpha then decides how far the pixel moves towards that.
      for (int i = 0; i < 3; i++) {
        int mixed = vx_alpha_merge(src[i], blended[i], back_alpha);
        p[i] = (uint8_t)vx_alpha_merge(p[i], mixed, a);
      }
      // Alpha grows by union, so painting over a pixel never makes it more transparent.
      if (f == VX_DIB_Argb) p[3] = (uint8_t)vx_alpha_union(p[3], a);
    }
  }
  return 1;
}

int vx_render_device::SetPixel(int x, int y, unsigned color, int alpha_flag, void* icc) {
  if (m_pDeviceDriver->SetPixel(x, y, color, alpha_flag, icc)) return 1;
  // Also keeps x + 1 and y + 1 below from overflowing.
  if (x == INT_MAX || y == INT_MAX) return 1;  // outside every bitmap
  vx_rect one(x, y, x + 1, y + 1);
  return FillRect(&one, color, alpha_flag, icc, VX_BLEND_NORMAL);
}

// Refused before reaching the driver when the device does not report readback.
int vx_render_device::GetDIBits(vx_dib* bitmap, int left, int top, void* icc) {
  if (!(m_nRenderFlags & VX_RENDER_READBACK)) return 0;
  return m_pDeviceDriver->GetDIBits(bitmap, left, top, icc);
}

vx_dib* vx_render_device::GetBackDrop() { return m_pDeviceDriver->GetBackDrop(); }

int vx_render_device::SetDIBits(const vx_dib_source* bitmap, int left, int top, VX_BlendMode blend,
                                void* icc) {
  // A mask has no colour of its own and this call passes 0 for it; masks go through SetBitMask.
  VX_ASSERT(!bitmap->IsAlphaMask());
  vx_rect dest(left, top, left + bitmap->GetWidth(), top + bitmap->GetHeight());
  dest.Intersect(m_rcClip);
  if (dest.IsEmpty()) return 1;
  // The source is cut by the same amount as the destination: a picture 50 wide at left -10,
  // clipped to 0 to 100, is drawn at 0 to 40 from source columns 10 to 50.
  vx_rect src = dest;
  src.Offset(-left, -top);
  return m_pDeviceDriver->SetDIBits(bitmap, 0, &src, dest.left, dest.top, blend, 0, icc);
}

int vx_render_device::StretchDIBits(const vx_dib_source* bitmap, int left, int top, int dest_width,
                                    int dest_height, unsigned flags, void* icc,
                                    VX_BlendMode blend) {
  // Mirrored pictures come with negative sizes: the clip test uses the
  // normalised rectangle and the driver draws them flipped.
  vx_rect dest(left, top, left + dest_width, top + dest_height);
  // A left of 100 with a width of -40 spans 100 to 60, which would look empty; normalised it is 60
  // to 100. The driver still gets the signed sizes, which carry the mirroring.
  dest.Normalize();
  vx_rect clip = m_rcClip;
  clip.Intersect(dest);
  if (clip.IsEmpty()) return 1;
  return m_pDeviceDriver->StretchDIBits(bitmap, 0, left, top, dest_width, dest_height, &clip, flags,
                                        0, icc, blend);
}

// Unlike StretchDIBits, an empty clip is not caught here but passed on to the driver.
int vx_render_device::StretchBitMask(const vx_dib_source* mask, int left, int top, int dest_width,
                                     int dest_height, unsigned color, unsigned flags,
                                     int alpha_flag, void* icc) {
  // As StretchDIBits: the clip is taken from the normalised rectangle so
  // that mirrored masks are drawn.
  vx_rect dest(left, top, left + dest_width, top + dest_height);
  dest.Normalize();
  vx_rect clip = m_rcClip;
  clip.Intersect(dest);
  return m_pDeviceDriver->StretchDIBits(mask, color, left, top, dest_width, dest_height, &clip,
                                        flags, alpha_flag, icc, VX_BLEND_NORMAL);
}

// The whole mask is passed without cutting it to the clip box, so clipping is left to the driver.
int vx_render_device::SetBitMask(const vx_dib_source* mask, int left, int top, unsigned color,
                                 int alpha_flag, void* icc) {
  vx_rect src(0, 0, mask->GetWidth(), mask->GetHeight());
  return m_pDeviceDriver->SetDIBits(mask, color, &src, left, top, VX_BLEND_NORMAL, alpha_flag, icc);
}

// Begins a drawing that can be done in steps. The handle set here belongs to the current driver,
// so it must not be used after another driver is installed.
int vx_render_device::StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                                  const vx_matrix* matrix, unsigned flags, void*& handle,
                                  int alpha_flag, void* icc, VX_BlendMode blend) {
  return m_pDeviceDriver->StartDIBits(bitmap, bitmap_alpha, color, matrix, flags, handle,
                                      alpha_flag, icc, blend);
}

int vx_render_device::ContinueDIBits(void* handle, vxi_pause* pause) {
  return m_pDeviceDriver->ContinueDIBits(handle, pause);
}

void vx_render_device::CancelDIBits(void* handle) { m_pDeviceDriver->CancelDIBits(handle); }
