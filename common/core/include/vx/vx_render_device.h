// The drawing surface every painter uses: paths, rectangles, pixels and
// bitmaps go through vx_render_device, which hands them to a device driver
// and falls back on read-back compositing where the driver refuses.
#ifndef VX_RENDER_DEVICE_H
#define VX_RENDER_DEVICE_H

#include "vx/vx_blend.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_system.h"

class vx_path;
class vx_graph_state;
class vx_font;
class vx_font_cache;
class vxi_pause;
class vx_wstring;
struct vx_work_budget;

// Capability identifiers.
enum {
  VX_CAPS_CLASS = 1,
  VX_CAPS_WIDTH = 2,
  VX_CAPS_HEIGHT = 3,
  VX_CAPS_BPP = 4,
  VX_CAPS_PHYSICAL_WIDTH = 5,
  VX_CAPS_PHYSICAL_HEIGHT = 6,
  VX_CAPS_RENDER_FLAGS = 7,
  VX_CAPS_DITHER = 8,
};

#define VX_DEVICE_KIND_BITMAP 1

// Render capability bits (VX_CAPS_RENDER_FLAGS).
enum {
  VX_RENDER_READBACK = 0x001,
  VX_RENDER_1BIT_MASK_DEVICE = 0x002,
  VX_RENDER_8BIT_MASK_DEVICE = 0x004,
  VX_RENDER_PATH_ALPHA = 0x010,
  VX_RENDER_IMAGE_ALPHA = 0x020,
  VX_RENDER_ALPHA_DEVICE = 0x040,
  VX_RENDER_BLENDING = 0x080,
  VX_RENDER_AA_CLIP = 0x100,
  VX_RENDER_CMYK_DEVICE = 0x200,
};

// Fill mode bits of DrawPath and SetClip_PathFill.
enum {
  VX_FILLRULE_EVENODD = 1,
  VX_FILLRULE_NONZERO = 2,
  VX_FILL_SOLID_COVER = 0x04,
  VX_FILL_NO_RECT_SHORTCUT = 0x08,
  VX_FILL_STROKE_ONE_LAYER = 0x10,
  VX_FILL_ADJUST_STROKE = 0x20,
};

// Text flags of DrawNormalText.
enum {
  VX_TEXT_LCD = 0x000001,
  VX_TEXT_LCD_BGR = 0x000002,
  VX_TEXT_NO_DRIVER_TEXT = 0x000004,
  VX_TEXT_NO_DRIVER_TEXT_DISPLAY = 0x000008,
  VX_TEXT_NO_DRIVER_TEXT_FONT = 0x100000,
};

// One positioned glyph of a text run.
struct vx_text_char_position {
  unsigned m_GlyphIndex;
  float m_OriginX;
  float m_OriginY;
  int m_FontCharWidth;
  int m_bGlyphAdjust;
  float m_AdjustMatrix[4];
  unsigned m_ExtGID;
};

// The back end that rasterises into real pixels. Operations answer 1 for
// done and 0 for refused or failed unless said otherwise.
class vxi_device_driver {
 public:
  virtual ~vxi_device_driver() {}
  virtual int GetDeviceCaps(int id) const = 0;
  virtual void SaveState() = 0;
  virtual void RestoreState(int keep_saved) = 0;
  virtual int SetClip_PathFill(const vx_path* path, const vx_matrix* matrix, int fill_mode) = 0;
  virtual int SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix,
                                 const vx_graph_state* state) = 0;
  virtual int DrawPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
                       unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag,
                       void* icc, VX_BlendMode blend) = 0;
  virtual int SetPixel(int x, int y, unsigned color, int alpha_flag, void* icc) = 0;
  virtual int FillRect(const vx_rect* rect, unsigned color, int alpha_flag, void* icc,
                       VX_BlendMode blend) = 0;
  virtual int DrawCosmeticLine(float x1, float y1, float x2, float y2, unsigned color,
                               int alpha_flag, void* icc, VX_BlendMode blend) = 0;
  virtual int GetClipBox(vx_rect* rect) = 0;
  virtual int GetDIBits(vx_dib* bitmap, int left, int top, void* icc) = 0;
  virtual vx_dib* GetBackDrop() = 0;
  virtual int SetDIBits(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect,
                        int left, int top, VX_BlendMode blend, int alpha_flag, void* icc) = 0;
  virtual int StretchDIBits(const vx_dib_source* bitmap, unsigned color, int dest_left,
                            int dest_top, int dest_width, int dest_height, const vx_rect* clip,
                            unsigned flags, int alpha_flag, void* icc, VX_BlendMode blend) = 0;
  // Starts drawing `bitmap` with the unit square mapped to device pixels by
  // `matrix`, possibly in steps: `handle` receives the drawing to continue
  // (left unchanged when there is nothing to step through).
  virtual int StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                          const vx_matrix* matrix, unsigned flags, void*& handle, int alpha_flag,
                          void* icc, VX_BlendMode blend) = 0;
  // One more step: non-zero when unfinished (call again), 0 when finished.
  virtual int ContinueDIBits(void* handle, vxi_pause* pause) = 0;
  // Releases a handle of StartDIBits; a null handle is ignored.
  virtual void CancelDIBits(void* handle) = 0;
  virtual int DrawDeviceText(int count, const vx_text_char_position* positions, vx_font* font,
                             vx_font_cache* cache, const vx_matrix* text_to_device, float font_size,
                             unsigned color, int alpha_flag, void* icc) = 0;
  // The budget work such as dashing is taken from (not owned; null: none).
  virtual void SetWorkBudget(vx_work_budget* budget) { (void)budget; }
};

class vx_render_device {
 public:
  vx_render_device();
  ~vx_render_device();

  // Takes ownership of `driver` (destroying the previous one) and reads its
  // capabilities.
  void SetDeviceDriver(vxi_device_driver* driver);
  vxi_device_driver* GetDeviceDriver() const { return m_pDeviceDriver; }
  // The budget of the render drawing here (not owned; null: none).
  void SetWorkBudget(vx_work_budget* budget);
  vx_work_budget* GetWorkBudget() const { return m_pWorkBudget; }
  void InitDeviceInfo();
  void UpdateClipBox();

  void SaveState();
  void RestoreState(int keep_saved);
  int GetDeviceCaps(int id) const;
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetBPP() const { return m_nBitsPerPixel; }
  int GetRenderCaps() const { return m_nRenderFlags; }
  int GetDeviceKind() const { return m_nDeviceKind; }
  const vx_rect& GetClipBox() const { return m_rcClip; }
  vx_dib* GetBitmap() const { return m_pTarget; }
  // The scratch format that can be read from and written back to this device.
  VX_DibFormat GetCompatibleFormat() const;
  int CreateCompatibleBitmap(vx_dib* bitmap, int width, int height) const;

  int SetClip_PathFill(const vx_path* path, const vx_matrix* matrix, int fill_mode);
  int SetClip_PathStroke(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state);
  int SetClip_Rect(const vx_rect* rect);

  int DrawPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
               unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag = 0,
               void* icc = nullptr, VX_BlendMode blend = VX_BLEND_NORMAL);
  int DrawCosmeticLine(float x1, float y1, float x2, float y2, unsigned color, int alpha_flag = 0,
                       void* icc = nullptr, VX_BlendMode blend = VX_BLEND_NORMAL);
  int FillRect(const vx_rect* rect, unsigned color, int alpha_flag = 0, void* icc = nullptr,
               VX_BlendMode blend = VX_BLEND_NORMAL);
  int SetPixel(int x, int y, unsigned color, int alpha_flag = 0, void* icc = nullptr);
  int GetDIBits(vx_dib* bitmap, int left, int top, void* icc = nullptr);
  vx_dib* GetBackDrop();
  // Places a colour bitmap with its top-left at (left, top).
  int SetDIBits(const vx_dib_source* bitmap, int left, int top,
                VX_BlendMode blend = VX_BLEND_NORMAL, void* icc = nullptr);
  // Scales a bitmap to the destination; a negative width or height mirrors it.
  int StretchDIBits(const vx_dib_source* bitmap, int left, int top, int dest_width, int dest_height,
                    unsigned flags = 0, void* icc = nullptr, VX_BlendMode blend = VX_BLEND_NORMAL);
  // Draws a bitmap under a matrix (the unit square to device pixels),
  // progressively: set `handle` to null first; when it comes back non-null,
  // call ContinueDIBits until it answers 0, then CancelDIBits (which also
  // abandons an unfinished drawing).
  int StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                  const vx_matrix* matrix, unsigned flags, void*& handle, int alpha_flag = 0,
                  void* icc = nullptr, VX_BlendMode blend = VX_BLEND_NORMAL);
  int ContinueDIBits(void* handle, vxi_pause* pause);
  void CancelDIBits(void* handle);
  // Fills positioned glyphs in `fill_color`: bitmaps from the font's glyph
  // cache (a null cache: the context's), outlines above 50 pixels per em.
  int DrawNormalText(int count, const vx_text_char_position* positions, vx_font* font,
                     vx_font_cache* cache, float font_size, const vx_matrix* text_to_device,
                     unsigned fill_color, unsigned text_flags, int alpha_flag = 0,
                     void* icc = nullptr);
  // Draws glyph outlines as paths and/or appends them to `clip_path`.
  int DrawTextPath(int count, const vx_text_char_position* positions, vx_font* font,
                   vx_font_cache* cache, float font_size, const vx_matrix* text_to_user,
                   const vx_matrix* user_to_device, const vx_graph_state* state,
                   unsigned fill_color, unsigned stroke_color, vx_path* clip_path, int fill_mode,
                   int alpha_flag = 0, void* icc = nullptr, VX_BlendMode blend = VX_BLEND_NORMAL);
  // (0, 0, width, height) of the text set in one line; all zero for a null
  // font or an empty text.
  vx_rect EstimateTextString(vx_font* font, float font_size, const vx_wstring& text);
  // Lays the text out in one line: one position per character (the caller
  // provides that many zero-filled records) and its box.
  void CalcTextInfo(const vx_wstring& text, vx_text_char_position* positions, vx_font* font,
                    float font_size, vx_rect& rect);
  // Paints a coverage mask in `color`.
  int SetBitMask(const vx_dib_source* mask, int left, int top, unsigned color, int alpha_flag = 0,
                 void* icc = nullptr);
  // Paints a coverage mask in `color`, scaled to the destination; a
  // negative width or height mirrors it.
  int StretchBitMask(const vx_dib_source* mask, int left, int top, int dest_width, int dest_height,
                     unsigned color, unsigned flags = 0, int alpha_flag = 0, void* icc = nullptr);

 protected:
  vx_dib* m_pTarget;
  int m_nWidth;
  int m_nHeight;
  int m_nBitsPerPixel;
  int m_nRenderFlags;
  int m_nDeviceKind;
  vx_rect m_rcClip;
  vxi_device_driver* m_pDeviceDriver;
  vx_work_budget* m_pWorkBudget;

 private:
  vx_render_device(const vx_render_device&) = delete;
  vx_render_device& operator=(const vx_render_device&) = delete;
  // Fill and stroke composited as one layer over a private copy of the area.
  int DrawLayeredPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
                      unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag,
                      void* icc, VX_BlendMode blend);
  // Sub-pixel text: each colour stripe mixed by its own coverage.
  int DrawLcdGlyphs(const struct VX_TextGlypPos* run, const float* origin_x, int count,
                    const vx_rect& box, unsigned fill_color, unsigned text_flags, int alpha_flag);
  // Read-back fill of a rectangle with a blend mode the driver refused.
  int BlendFillRect(const vx_rect& rect, unsigned color, int alpha_flag, VX_BlendMode blend);
};

// A render device drawing into a bitmap, attached or owned.
class vx_device : public vx_render_device {
 public:
  vx_device();
  ~vx_device();
  // Draws into the caller's bitmap, which must outlive the device.
  int Attach(vx_dib* bitmap, int dither_bits = 0, int rgb_byte_order = 0,
             vx_dib* backdrop = nullptr, int knockout = 0);
  // Creates and owns a bitmap of the given size and format (pixels not
  // cleared).
  int Create(int width, int height, VX_DibFormat format, int dither_bits = 0,
             vx_dib* backdrop = nullptr);

 private:
  int m_bOwnsBitmap;
};

#endif  // VX_RENDER_DEVICE_H
