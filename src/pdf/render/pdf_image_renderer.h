// Draws one bitmap onto the device of a render status under an image
// matrix: stretched when axis-aligned, transformed (in slices) otherwise,
// image masks in the fill colour, explicit or soft masks merged first with
// the matte colour taken out, and coverage only in the alpha colour mode.
#ifndef PDF_IMAGE_RENDERER_H
#define PDF_IMAGE_RENDERER_H

#include <stdint.h>

#include <memory>

#include "pdf/pdf_render_cache.h"
#include "vx/vx_blend.h"
#include "vx/vx_coordinates.h"

class pdf_pageobject_image;
class pdf_render_status;
class vx_dib;
class vx_dib_source;
class pdf_quick_stretcher;
class vx_image_transformer;
class vxi_pause;

// Images of more pixel bytes than this are drawn with quick sampling.
#define PDF_IMAGE_QUICK_BYTES 40000000

class pdf_image_renderer {
 public:
  pdf_image_renderer();
  ~pdf_image_renderer();

  pdf_image_renderer(const pdf_image_renderer&) = delete;
  pdf_image_renderer& operator=(const pdf_image_renderer&) = delete;

  // An image object, loaded through the page cache when the context has
  // one. 1 when Continue must be called, 0 when done.
  int Start(pdf_render_status* status, const pdf_pageobject_image* object,
            const vx_matrix* object_to_device, int std_cs, VX_BlendMode blend);
  // A ready bitmap (not owned; it must outlive the renderer). 1 when
  // Continue must be called, 0 when done.
  int Start(pdf_render_status* status, const vx_dib_source* bitmap, uint32_t fill_argb,
            int bitmap_alpha, const vx_matrix* image_to_device, uint32_t flags, int std_cs,
            VX_BlendMode blend);
  // A bitmap with its mask (an 8-bit or 1-bit coverage, or a grey image)
  // and the matte colour of a soft-masked image (0xFFFFFFFF: none).
  int StartMasked(pdf_render_status* status, const vx_dib_source* bitmap, const vx_dib_source* mask,
                  uint32_t matte, int bitmap_alpha, const vx_matrix* image_to_device,
                  uint32_t flags, VX_BlendMode blend);
  // An image object sampled straight from its stream by the quick
  // stretcher (nearest neighbour, no cache): a fast preview. Images the
  // stretcher cannot take go the ordinary way. 1 when Continue must be
  // called, 0 when done.
  int StartQuickStretch(pdf_render_status* status, pdf_pageobject_image* object,
                        const vx_matrix* object_to_device);
  // 1 while unfinished (paused), 0 when done.
  int Continue(vxi_pause* pause);

  // 0 when the device could not take the image.
  int GetResult() const { return m_Result; }

 private:
  int StartDIBSource();
  int StartBitmapAlpha();
  int DrawMaskedImage();
  // The destination of an axis-aligned image: a negative width or height
  // mirrors it.
  void GetStretchDest(const vx_rect& rect, int& left, int& top, int& width, int& height) const;

  int m_Result;
  pdf_render_status* m_pStatus;
  int m_State;  // 0 nothing left, 1 a quick stretch, 2 a transform, 3 a device-side draw
  vx_matrix m_ImageMatrix;
  const vx_dib_source* m_pDIBSource;
  const vx_dib_source* m_pMask;
  uint32_t m_MatteColor;
  int m_BitmapAlpha;
  uint32_t m_FillArgb;
  uint32_t m_Flags;
  pdf_quick_stretcher* m_pQuickStretcher;
  vx_image_transformer* m_pTransformer;
  void* m_DeviceHandle;  // the device's drawing in progress, cancelled at the end
  int m_bStdCS;
  VX_BlendMode m_BlendType;
  pdf_image_loader m_Loader;
  std::unique_ptr<vx_dib_source> m_pOwnedBitmap;  // transferred or recoloured
};

// Removes a matte colour from colours pre-blended with it, given the mask
// (same size): c = k + (c - k) × 255 / m, clamped; pixels with m = 0 stay.
void PDF_RemoveMatte(vx_dib* bitmap, const vx_dib* mask, uint32_t matte);

#endif  // PDF_IMAGE_RENDERER_H
