// An offscreen ARGB bitmap standing for an area of a render device, for
// objects drawn pixel by pixel (shadings): at the device's own resolution,
// or lower on a device that reports a physical size above the resolution
// limit. OutputToDevice puts the bitmap back over the area.
#ifndef PDF_DEVICE_BUFFER_H
#define PDF_DEVICE_BUFFER_H

#include <memory>

#include "vx/vx_coordinates.h"

class pdf_pageobject;
class pdf_render_context;
class vx_dib;
class vx_render_device;

class pdf_device_buffer {
 public:
  // `rect` is the device area; `max_dpi` 0 means no limit. The bitmap is
  // null when it could not be made.
  pdf_device_buffer(pdf_render_context* context, vx_render_device* device, const vx_rect& rect,
                    const pdf_pageobject* object, int max_dpi);
  ~pdf_device_buffer();

  pdf_device_buffer(const pdf_device_buffer&) = delete;
  pdf_device_buffer& operator=(const pdf_device_buffer&) = delete;

  vx_dib* GetBitmap() const { return m_pBitmap.get(); }
  // Device area to bitmap pixels.
  const vx_matrix& GetMatrix() const { return m_Matrix; }
  // Returns what the device answered; 0 without a bitmap.
  int OutputToDevice();

 private:
  vx_render_device* m_pDevice;
  pdf_render_context* m_pContext;
  vx_rect m_Rect;
  const pdf_pageobject* m_pObject;
  std::unique_ptr<vx_dib> m_pBitmap;
  vx_matrix m_Matrix;
};

// The scale of one axis that keeps a device of `pixels` across `millimetres`
// at or below `max_dpi`: 1 when there is no limit, no physical size, or the
// device is already at or below it.
float PDF_GetBufferScale(int pixels, int millimetres, int max_dpi);

#endif  // PDF_DEVICE_BUFFER_H
