// The rasteriser driver: fills, strokes and clips paths into a bitmap with
// anti-aliased coverage, writing pixels through vx_agg_renderer.
#ifndef VX_AGG_DRIVER_H
#define VX_AGG_DRIVER_H

#include "vx/vx_array.h"
#include "vx/vx_region.h"
#include "vx/vx_render_device.h"

// Backend that vx_render_device drives: the device caches this class's caps and clip box and
// forwards painting to it. Return values are part of the contract, since for several calls a 0
// makes the device try its own fallback instead of giving up. SetClip and RestoreState can change
// what GetClipBox reports, so the device rereads the box after them.
class vx_agg_driver : public vxi_device_driver {
 public:
  // The bitmap and backdrop stay with the caller: DrawLayeredPath passes two stack bitmaps and
  // deletes the driver before they go out of scope.
  vx_agg_driver(vx_dib* bitmap, int dither_bits, int rgb_byte_order, vx_dib* backdrop,
                int knockout);
  ~vx_agg_driver() override;

  // vx_render_device reads its size, depth, flags and class once when the driver is installed and
  // then works from the copies.
  int GetDeviceCaps(int id) const override;
  void SaveState() override;
  void RestoreState(int keep_saved) override;
  int SetClip_PathFill(const vx_path* path, const vx_matrix* matrix, int fill_mode) override;
  int SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix,
                         const vx_graph_state* state) override;
  int DrawPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
               unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag, void* icc,
               VX_BlendMode blend) override;
  // On 0 the device fills a one-pixel rectangle instead.
  int SetPixel(int x, int y, unsigned color, int alpha_flag, void* icc) override;
  // On 0 with a blend mode other than normal, a device that can read back does the blending
  // itself.
  int FillRect(const vx_rect* rect, unsigned color, int alpha_flag, void* icc,
               VX_BlendMode blend) override;
  int DrawCosmeticLine(float x1, float y1, float x2, float y2, unsigned color, int alpha_flag,
                       void* icc, VX_BlendMode blend) override;
  // On 0 the device takes its whole area as the clip box.
  int GetClipBox(vx_rect* rect) override;
  int GetDIBits(vx_dib* bitmap, int left, int top, void* icc) override;
  vx_dib* GetBackDrop() override { return m_pBackdrop; }
  int SetDIBits(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect, int left,
                int top, VX_BlendMode blend, int alpha_flag, void* icc) override;
  // Negative dest_width or dest_height mean a mirrored picture. The clip passed by the device is
  // already normalised and cut to its clip box.
  int StretchDIBits(const vx_dib_source* bitmap, unsigned color, int dest_left, int dest_top,
                    int dest_width, int dest_height, const vx_rect* clip, unsigned flags,
                    int alpha_flag, void* icc, VX_BlendMode blend) override;
  // Fills in handle, which the caller then hands to ContinueDIBits or CancelDIBits.
  int StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                  const vx_matrix* matrix, unsigned flags, void*& handle, int alpha_flag, void* icc,
                  VX_BlendMode blend) override;
  int ContinueDIBits(void* handle, vxi_pause* pause) override;
  void CancelDIBits(void* handle) override;
  // On 0 the device draws the text itself from glyph bitmaps or outlines.
  int DrawDeviceText(int count, const vx_text_char_position* positions, vx_font* font,
                     vx_font_cache* cache, const vx_matrix* text_to_device, float font_size,
                     unsigned color, int alpha_flag, void* icc) override;

  // Called when the driver is installed and again whenever the device's budget changes; null means
  // no budget.
  void SetWorkBudget(vx_work_budget* budget) override { m_pWorkBudget = budget; }

  const vx_region* GetClip() const { return m_pClip; }

 private:
  vx_region* EnsureClip();
  int SetDIBits1bpp(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect, int left,
                    int top, VX_BlendMode blend, int alpha_flag, void* icc);
  int DrawTransformed1bpp(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                          const vx_matrix* matrix, unsigned flags, int alpha_flag, void* icc,
                          VX_BlendMode blend);
  int StretchDIBits1bpp(const vx_dib_source* bitmap, unsigned color, int dest_left, int dest_top,
                        int dest_width, int dest_height, const vx_rect* clip, unsigned flags,
                        int alpha_flag, void* icc, VX_BlendMode blend);

  vx_dib* m_pTarget;
  vx_region* m_pClip;  // null until the first clip: the whole bitmap
  vx_array_tmpl<vx_region*> m_SavedClips;
  int m_nDither;
  int m_bRgbByteOrder;
  vx_dib* m_pBackdrop;
  int m_bKnockout;
  vx_work_budget* m_pWorkBudget;  // not owned
};

// True when every coordinate of the path (and the matrix, when given) is
// finite: non-finite values are refused before any geometry is built.
bool VX_IsPathFinite(const vx_path* path, const vx_matrix* matrix);

#endif  // VX_AGG_DRIVER_H
