/*
 * Gives a device area an ARGB bitmap to draw into and later puts that bitmap on the device. The
 * constructor settles the matrix and the bitmap size together; the caller draws through GetMatrix
 * and then calls OutputToDevice, which undoes any scaling by stretching to the original rectangle.
 * An empty area or a failed allocation leaves the bitmap null, so GetBitmap must be tested before
 * drawing.
 */
#include "render/pdf_device_buffer.h"

#include "pdf/pdf_render_context.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

float PDF_GetBufferScale(int pixels, int millimetres, int max_dpi) {
  if (max_dpi <= 0 || pixels <= 0 || millimetres <= 0) return 1;
  // At 25.4 mm to the inch, 6600 pixels over 279 mm give 1676400 / 2790 = 600 dpi, so a limit of
  // 300 yields 0.5. The product is taken in 64 bits so that it cannot overflow.
  const int64_t dpi = (int64_t)pixels * 254 / ((int64_t)millimetres * 10);
  if (dpi <= max_dpi) return 1;
  return (float)max_dpi / (float)dpi;
}

pdf_device_buffer::pdf_device_buffer(pdf_render_context* context, vx_render_device* device,
                                     const vx_rect& rect, const pdf_pageobject* object, int max_dpi)
    : m_pDevice(device), m_pContext(context), m_Rect(rect), m_pObject(object) {
  // The shift comes before the scale, so the area's corner lands on (0, 0) at any scale.
  m_Matrix.Translate((float)-rect.left, (float)-rect.top);
  const float sx = PDF_GetBufferScale(device->GetDeviceCaps(VX_CAPS_WIDTH),
                                      device->GetDeviceCaps(VX_CAPS_PHYSICAL_WIDTH), max_dpi);
  const float sy = PDF_GetBufferScale(device->GetDeviceCaps(VX_CAPS_HEIGHT),
                                      device->GetDeviceCaps(VX_CAPS_PHYSICAL_HEIGHT), max_dpi);
  if (sx != 1 || sy != 1) m_Matrix.Scale(sx, sy);
  float left = (float)rect.left, right = (float)rect.right, top = (float)rect.top,
        bottom = (float)rect.bottom;
  m_Matrix.TransformRect(left, right, top, bottom);
  const vx_rect area = pdf_rect(left, right, bottom, top).GetOutterRect();
  if (area.IsEmpty()) return;
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  if (!bitmap->Create(area.Width(), area.Height(), VX_DIB_Argb)) return;
  m_pBitmap = std::move(bitmap);
}

pdf_device_buffer::~pdf_device_buffer() {}

int pdf_device_buffer::OutputToDevice() {
  if (!m_pBitmap) return 0;
  if (m_pDevice->GetDeviceCaps(VX_CAPS_RENDER_FLAGS) & VX_RENDER_READBACK) {
    if (m_Matrix.a == 1 && m_Matrix.d == 1)
      return m_pDevice->SetDIBits(m_pBitmap.get(), m_Rect.left, m_Rect.top, VX_BLEND_NORMAL);
    return m_pDevice->StretchDIBits(m_pBitmap.get(), m_Rect.left, m_Rect.top, m_Rect.Width(),
                                    m_Rect.Height(), 0, nullptr, VX_BLEND_NORMAL);
  }
  // A device that cannot blend into its own pixels gets opaque pixels: the
  // buffer over what lies beneath the object.
  vx_dib back;
  // The backdrop has the buffer's size, so it can be drawn through the same matrix and composited
  // pixel for pixel.
  if (!m_pDevice->CreateCompatibleBitmap(&back, m_pBitmap->GetWidth(), m_pBitmap->GetHeight()))
    return 0;
  if (m_pContext) {
    m_pContext->GetBackground(&back, m_pObject, nullptr, &m_Matrix);
  } else {
    back.Clear(0xFFFFFFFF);
  }
  back.CompositeBitmap(0, 0, back.GetWidth(), back.GetHeight(), m_pBitmap.get(), 0, 0,
                       VX_BLEND_NORMAL);
  return m_pDevice->StretchDIBits(&back, m_Rect.left, m_Rect.top, m_Rect.Width(), m_Rect.Height(),
                                  0, nullptr, VX_BLEND_NORMAL);
}
