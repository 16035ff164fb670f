#include "vx/vx_image_renderer.h"

#include <math.h>
#include <stdlib.h>

#include "vx/vx_image_transformer.h"
#include "vx/vx_pause.h"
#include "vx/vx_region.h"

namespace {

// Images wider or taller than this many device pixels are refused: their
// sizes would not fit the stretcher's integer arithmetic.
const int64_t kMaxImageSide = 1 << 28;

bool IsDrawableMatrix(const vx_matrix& m) {
  const double det = (double)m.a * m.d - (double)m.b * m.c;
  return isfinite(m.a) && isfinite(m.b) && isfinite(m.c) && isfinite(m.d) && isfinite(m.e) &&
         isfinite(m.f) && isfinite(det) && det != 0;
}

}  // namespace

vx_image_renderer::vx_image_renderer()
    : m_pDevice(nullptr),
      m_pClip(nullptr),
      m_BitmapAlpha(255),
      m_MaskColor(0),
      m_pTransformer(nullptr),
      m_Status(kIdle),
      m_Flags(0),
      m_AlphaFlag(0),
      m_pIccTransform(nullptr),
      m_bRgbByteOrder(0),
      m_BlendType(0) {}

vx_image_renderer::~vx_image_renderer() { delete m_pTransformer; }

int vx_image_renderer::Start(vx_dib* dest, const vx_region* clip, const vx_dib_source* source,
                             int bitmap_alpha, uint32_t mask_color, const vx_matrix* matrix,
                             uint32_t flags, int rgb_byte_order, int alpha_flag, void* transform,
                             int blend_type) {
  m_Status = kIdle;
  delete m_pTransformer;
  m_pTransformer = nullptr;
  if (!dest || !dest->GetBuffer() || !source || !matrix) return 0;
  // The row compositors write whole bytes: 1-bit destinations are refused.
  if (dest->GetBPP() < 8) return 0;
  // Refused before any geometry: a matrix that is not finite or flattens
  // the image has nothing sensible to draw.
  if (!IsDrawableMatrix(*matrix)) return 0;
  m_Matrix = *matrix;
  const vx_rect image_rect = m_Matrix.GetUnitRect().GetOutterRect();
  const int64_t image_width = (int64_t)image_rect.right - image_rect.left;
  const int64_t image_height = (int64_t)image_rect.bottom - image_rect.top;
  if (image_width > kMaxImageSide || image_height > kMaxImageSide) return 0;

  m_ClipBox = clip ? clip->GetBox() : vx_rect(0, 0, dest->GetWidth(), dest->GetHeight());
  m_ClipBox.Intersect(vx_rect(0, 0, dest->GetWidth(), dest->GetHeight()));
  m_ClipBox.Intersect(image_rect);
  if (m_ClipBox.IsEmpty()) return 0;

  m_pDevice = dest;
  m_pClip = clip;
  m_BitmapAlpha = bitmap_alpha;
  m_MaskColor = mask_color;
  m_Flags = flags;
  m_AlphaFlag = alpha_flag;
  m_pIccTransform = transform;
  m_bRgbByteOrder = rgb_byte_order;
  m_BlendType = blend_type;

  const float a = m_Matrix.a, b = m_Matrix.b, c = m_Matrix.c, d = m_Matrix.d;
  if (fabsf(b) < 0.5f && a != 0 && fabsf(c) < 0.5f && d != 0) {
    // Straight: a stretch, mirrored where the axes point backwards (the
    // unit square's y runs up, device rows run down).
    int dest_width = (int)image_width;
    int dest_height = (int)image_height;
    if (a < 0) dest_width = -dest_width;
    if (d > 0) dest_height = -dest_height;
    if (dest_width == 0 || dest_height == 0) return 0;
    vx_rect stretch_clip = m_ClipBox;
    stretch_clip.Offset(-image_rect.left, -image_rect.top);
    m_Composer.Compose(m_pDevice, m_pClip, m_BitmapAlpha, m_MaskColor, m_ClipBox, 0, 0, 0,
                       m_bRgbByteOrder, m_AlphaFlag, m_pIccTransform, m_BlendType);
    // Small pictures are finished inside the stretcher's Start; Continue
    // then answers 0 at once.
    m_Status = kStretch;
    return m_Stretcher.Start(&m_Composer, source, dest_width, dest_height, stretch_clip, m_Flags);
  }
  if (fabsf(a) < fabsf(b) / 20 && fabsf(d) < 0.5f && fabsf(a) < 0.5f && fabsf(d) < fabsf(c) / 20) {
    // A quarter turn: source rows become destination columns, drawn by the
    // compositor's vertical mode without turning the bitmap first.
    const int flip_x = c > 0;
    const int flip_y = b < 0;
    vx_rect rel = m_ClipBox;
    rel.Offset(-image_rect.left, -image_rect.top);
    const vx_rect stretch_clip =
        VX_SwapClipBox(rel, (int)image_width, (int)image_height, flip_x, flip_y);
    m_Composer.Compose(m_pDevice, m_pClip, m_BitmapAlpha, m_MaskColor, m_ClipBox, 1, flip_x, flip_y,
                       m_bRgbByteOrder, m_AlphaFlag, m_pIccTransform, m_BlendType);
    m_Status = kStretch;
    return m_Stretcher.Start(&m_Composer, source, (int)image_height, (int)image_width, stretch_clip,
                             m_Flags);
  }
  m_pTransformer = new vx_image_transformer;
  if (!m_pTransformer->Start(source, &m_Matrix, (int)m_Flags, &m_ClipBox)) {
    delete m_pTransformer;
    m_pTransformer = nullptr;
    return 0;
  }
  m_Status = kTransform;
  return 1;
}

int vx_image_renderer::Continue(vxi_pause* pause) {
  if (m_Status == kStretch) {
    return m_Stretcher.Continue(pause);
  }
  if (m_Status != kTransform) return 0;
  if (m_pTransformer->Continue(pause)) return 1;
  // Composited once: a finished transform leaves nothing in its storer.
  CompositeTransformed();
  return 0;
}

void vx_image_renderer::CompositeTransformed() {
  vx_dib* result = m_pTransformer->GetStorer().Detach();
  if (!result) return;
  if (result->GetBuffer()) {
    const int left = m_pTransformer->GetResultLeft();
    const int top = m_pTransformer->GetResultTop();
    if (result->IsAlphaMask()) {
      if (m_BitmapAlpha != 255) {
        if (m_AlphaFlag >> 8) {
          m_AlphaFlag = (m_AlphaFlag & ~0xFF) | (m_BitmapAlpha * (m_AlphaFlag & 0xFF) / 255 & 0xFF);
        } else {
          const uint32_t alpha = (uint32_t)(m_BitmapAlpha * (int)(m_MaskColor >> 24) / 255);
          m_MaskColor = (m_MaskColor & 0xFFFFFF) | alpha << 24;
        }
      }
      m_pDevice->CompositeMask(left, top, result->GetWidth(), result->GetHeight(), result,
                               m_MaskColor, 0, 0, m_BlendType, m_pClip, m_bRgbByteOrder,
                               m_AlphaFlag, m_pIccTransform);
    } else {
      if (m_BitmapAlpha != 255) result->MultiplyAlpha(m_BitmapAlpha);
      m_pDevice->CompositeBitmap(left, top, result->GetWidth(), result->GetHeight(), result, 0, 0,
                                 m_BlendType, m_pClip, m_bRgbByteOrder, m_pIccTransform);
    }
  }
  delete result;
}
