/*
 * Prepares a surface for one object, lends it out through GetDevice and stretches the result back
 * over the same rectangle. Initialize decides whether a bitmap exists, and the other methods go by
 * that pointer alone: while it is null, drawing goes straight to the target and OutputToDevice
 * does nothing. So Initialize comes first, then the drawing, then OutputToDevice.
 */
#include "render/pdf_scaled_render_buffer.h"

#include "pdf/pdf_render_context.h"
#include "vx/vx_render_device.h"

pdf_scaled_render_buffer::pdf_scaled_render_buffer()
    : m_pDevice(nullptr), m_pContext(nullptr), m_pObject(nullptr), m_pBitmapDevice(nullptr) {}

pdf_scaled_render_buffer::~pdf_scaled_render_buffer() { delete m_pBitmapDevice; }

int pdf_scaled_render_buffer::Initialize(pdf_render_context* context, vx_render_device* device,
                                         const vx_rect* rect, const pdf_pageobject* object,
                                         const pdf_render_options* options, int max_dpi) {
  m_pDevice = device;
  if (device->GetDeviceCaps(VX_CAPS_RENDER_FLAGS) & VX_RENDER_READBACK) return 1;
  m_pContext = context;
  m_Rect = *rect;
  m_pObject = object;
  m_Matrix.Translate((float)-rect->left, (float)-rect->top);
  const int width_mm = device->GetDeviceCaps(VX_CAPS_PHYSICAL_WIDTH);
  const int height_mm = device->GetDeviceCaps(VX_CAPS_PHYSICAL_HEIGHT);
  // A max_dpi of 0 sets no limit, and the size tests keep zero out of the divisors. 2480 pixels
  // over 210 mm give 2480 * 254 / 2100 = 299 dpi, so a limit of 150 scales by about 0.5.
  if (max_dpi && width_mm > 0 && height_mm > 0) {
    const int dpi_h = device->GetDeviceCaps(VX_CAPS_WIDTH) * 254 / (width_mm * 10);
    const int dpi_v = device->GetDeviceCaps(VX_CAPS_HEIGHT) * 254 / (height_mm * 10);
    const float scale_h = dpi_h > max_dpi ? (float)max_dpi / dpi_h : 1.0f;
    const float scale_v = dpi_v > max_dpi ? (float)max_dpi / dpi_v : 1.0f;
    m_Matrix.Scale(scale_h, scale_v);
  }
  const bool alpha = (device->GetDeviceCaps(VX_CAPS_RENDER_FLAGS) & VX_RENDER_ALPHA_DEVICE) != 0;
  const int bits = alpha ? 32 : 24;
  // Each halving cuts the bytes to about a quarter: 4000 x 3000 pixels at 24 bits take 36,000,000,
  // too many, while 2000 x 1500 take 9,000,000 and fit. A failed Create also leads to a smaller
  // try.
  for (;;) {
    pdf_rect mapped((float)rect->left, (float)rect->right, (float)rect->top, (float)rect->bottom);
    mapped.Transform(&m_Matrix);
    const vx_rect box = mapped.GetOutterRect();
    const int64_t width = box.Width(), height = box.Height();
    if (width <= 0 || height <= 0) return 0;
    const int64_t bytes = (width * bits + 31) / 32 * 4 * height;
    if (bytes <= PDF_RENDER_BUFFER_MAX_BYTES) {
      m_pBitmapDevice = new vx_device;
      if (m_pBitmapDevice->Create((int)width, (int)height, alpha ? VX_DIB_Argb : VX_DIB_Rgb)) break;
      delete m_pBitmapDevice;
      m_pBitmapDevice = nullptr;
    }
    m_Matrix.Scale(0.5f, 0.5f);
  }
  if (context)
    context->GetBackground(m_pBitmapDevice->GetBitmap(), object, options, &m_Matrix);
  else
    m_pBitmapDevice->GetBitmap()->Clear(0xFFFFFFFF);
  return 1;
}

vx_render_device* pdf_scaled_render_buffer::GetDevice() const {
  return m_pBitmapDevice ? m_pBitmapDevice : m_pDevice;
}

void pdf_scaled_render_buffer::OutputToDevice() {
  if (!m_pBitmapDevice) return;
  m_pDevice->StretchDIBits(m_pBitmapDevice->GetBitmap(), m_Rect.left, m_Rect.top, m_Rect.Width(),
                           m_Rect.Height(), 0, nullptr, VX_BLEND_NORMAL);
}
