// An offscreen bitmap for an object a device cannot draw itself: what lies
// beneath the object is painted into it first, the object drawn over that,
// and the whole put back onto the device. A device that reads its pixels
// back needs none; the buffer's resolution is limited for devices that
// report a physical size, and halved until it fits a byte budget.
#ifndef PDF_SCALED_RENDER_BUFFER_H
#define PDF_SCALED_RENDER_BUFFER_H

#include "vx/vx_coordinates.h"

class pdf_pageobject;
class pdf_render_context;
class pdf_render_options;
class vx_device;
class vx_render_device;

// Largest buffer in bytes; bigger areas are drawn at lower resolution.
#define PDF_RENDER_BUFFER_MAX_BYTES 10485760

class pdf_scaled_render_buffer {
 public:
  pdf_scaled_render_buffer();
  ~pdf_scaled_render_buffer();

  pdf_scaled_render_buffer(const pdf_scaled_render_buffer&) = delete;
  pdf_scaled_render_buffer& operator=(const pdf_scaled_render_buffer&) = delete;

  // 1 when the object can be drawn (into the buffer, or straight onto the
  // device when none is needed), 0 when no buffer could be made.
  int Initialize(pdf_render_context* context, vx_render_device* device, const vx_rect* rect,
                 const pdf_pageobject* object, const pdf_render_options* options, int max_dpi);
  // Where the object is drawn: the buffer's device, else the target device.
  vx_render_device* GetDevice() const;
  // Device pixels of the rectangle to buffer pixels.
  const vx_matrix* GetMatrix() const { return &m_Matrix; }
  // Puts the buffer back onto the target device, stretched to the rectangle.
  void OutputToDevice();

 private:
  vx_render_device* m_pDevice;
  pdf_render_context* m_pContext;
  vx_rect m_Rect;
  const pdf_pageobject* m_pObject;
  vx_device* m_pBitmapDevice;
  vx_matrix m_Matrix;
};

#endif  // PDF_SCALED_RENDER_BUFFER_H
