/*
 * Draws one image through a matrix onto the device of a render status, in steps that can pause. A
 * start method picks the route: the quick stretcher (state 1), the software transformer (state 2),
 * the device's own sliced drawing (state 3), or a draw completed before it returns. A return of 1
 * asks the caller to run Continue until it gives 0; 0 means there is nothing left to do, which
 * covers failure too. Images with a separate mask and the alpha-only colour mode have routes of
 * their own that finish at once. The status, and a bitmap or mask passed in by pointer, must
 * outlive the work.
 */
#include "render/pdf_image_renderer.h"

#include <math.h>

#include <algorithm>

#include <memory>

#include "pdf/pdf_image.h"
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_transferfunc.h"
#include "render/pdf_quick_stretcher.h"
#include "render/pdf_render_status.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_image_transformer.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_stretch_engine.h"

// m_Result starts as success and is changed when a draw fails or a device call reports its answer.
// The matte value 0xFFFFFFFF means "no matte" to PDF_RemoveMatte.
pdf_image_renderer::pdf_image_renderer()
    : m_Result(1),
      m_pStatus(nullptr),
      m_State(0),
      m_pDIBSource(nullptr),
      m_pMask(nullptr),
      m_MatteColor(0xFFFFFFFF),
      m_BitmapAlpha(255),
      m_FillArgb(0),
      m_Flags(0),
      m_pQuickStretcher(nullptr),
      m_pTransformer(nullptr),
      m_DeviceHandle(nullptr),
      m_bStdCS(0),
      m_BlendType(VX_BLEND_NORMAL) {}

pdf_image_renderer::~pdf_image_renderer() {
  delete m_pQuickStretcher;
  delete m_pTransformer;
  // The handle stays set after the last slice, so this runs for finished draws as well as
  // abandoned ones, and reaches the device through m_pStatus, which must still be alive.
  if (m_DeviceHandle) m_pStatus->m_pDevice->CancelDIBits(m_DeviceHandle);
}

namespace {

// An image of an optional-content group that the options hide.
bool IsHidden(const pdf_render_options& options, pdf_image* image) {
  // An image without a group, or options without a group context, counts as visible.
  return image->GetOC() && options.m_pOCContext &&
         !options.m_pOCContext->CheckOCGVisible(image->GetOC());
}

}  // namespace

int pdf_image_renderer::Start(pdf_render_status* status, const pdf_pageobject_image* object,
                              const vx_matrix* object_to_device, int std_cs, VX_BlendMode blend) {
  m_pStatus = status;
  m_bStdCS = std_cs;
  m_BlendType = blend;
  pdf_image* image = object->m_pImage;
  if (!image || IsHidden(status->m_Options, image)) return 0;
  const pdf_render_options& options = status->m_Options;
  m_ImageMatrix = object->m_Matrix;
  // The object's matrix applies first, then the device's; the result maps the unit square to
  // device pixels.
  if (object_to_device) m_ImageMatrix.Concat(*object_to_device);
  pdf_render_context* context = status->m_pContext;
  m_Loader.Load(object, context ? context->m_pPageCache : nullptr, std_cs);
  if (!m_Loader.m_pBitmap) {
    // Damaged, or past the size limits: the page says it is incomplete.
    status->SetIncomplete(PDF_LEFT_OUT_IMAGE);
    return 0;
  }
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  // An alpha of 0.5 gives 127.5, which rounds to 128. Without a general state the image is opaque.
  m_BitmapAlpha = general ? PDF_RoundHalfAway(general->m_FillAlpha * 255) : 255;
  m_pDIBSource = m_Loader.m_pBitmap;
  // This mode leaves before the transfer function and the recolouring because it draws opacity and
  // does not use the image's colours.
  if (options.m_ColorMode == RENDER_COLOR_ALPHA) return StartBitmapAlpha();
  if (general && general->m_pTR) {
    pdf_transfer_function* func = status->GetTransferFunc(general->m_pTR);
    if (func && !func->m_bIdentity) {
      m_pOwnedBitmap.reset(func->TranslateImage(m_pDIBSource, 0));
      m_pDIBSource = m_pOwnedBitmap.get();
    }
  }
  m_FillArgb = 0;
  if (m_pDIBSource->IsAlphaMask()) {
    m_FillArgb = status->GetFillArgb(object);
  } else if (options.m_ColorMode == RENDER_COLOR_GRAY) {
    // m_pDIBSource may already be m_pOwnedBitmap, so the clone is made and converted before the
    // reset frees the old bitmap. Working on a clone also leaves the loader's bitmap unchanged. If
    // the conversion fails, the image is drawn in its existing colours.
    std::unique_ptr<vx_dib> copy(m_pDIBSource->Clone());
    if (copy && copy->ConvertColorScale(options.m_ForeColor, options.m_BackColor)) {
      m_pOwnedBitmap.reset(copy.release());
      m_pDIBSource = m_pOwnedBitmap.get();
    }
  }
  m_Flags = 0;
  // When both options are set the first one wins. Bit 0x40 also stops StartDIBSource from adding
  // VX_DIB_QUICK to a large image.
  if (options.m_Flags & RENDER_NO_NATIVETEXT)
    m_Flags |= VX_DIB_QUICK;
  else if (options.m_Flags & RENDER_NOIMAGESMOOTH)
    m_Flags |= 0x40;
  if (image->IsInterpolate()) m_Flags |= VX_DIB_BILINEAR;
  if (m_Loader.m_pMask) {
    m_pMask = m_Loader.m_pMask;
    m_MatteColor = m_Loader.m_MatteColor;
    return DrawMaskedImage();
  }
  return StartDIBSource();
}

// The bitmap is kept as a bare pointer and stays the caller's. A null matrix leaves m_ImageMatrix
// as it was, and a null bitmap draws nothing.
int pdf_image_renderer::Start(pdf_render_status* status, const vx_dib_source* bitmap,
                              uint32_t fill_argb, int bitmap_alpha,
                              const vx_matrix* image_to_device, uint32_t flags, int std_cs,
                              VX_BlendMode blend) {
  m_pStatus = status;
  m_pDIBSource = bitmap;
  m_FillArgb = fill_argb;
  m_BitmapAlpha = bitmap_alpha;
  if (image_to_device) m_ImageMatrix = *image_to_device;
  m_Flags = flags;
  m_bStdCS = std_cs;
  m_BlendType = blend;
  if (!bitmap) return 0;
  if (status->m_Options.m_ColorMode == RENDER_COLOR_ALPHA) return StartBitmapAlpha();
  return StartDIBSource();
}

int pdf_image_renderer::StartMasked(pdf_render_status* status, const vx_dib_source* bitmap,
                                    const vx_dib_source* mask, uint32_t matte, int bitmap_alpha,
                                    const vx_matrix* image_to_device, uint32_t flags,
                                    VX_BlendMode blend) {
  m_pStatus = status;
  m_pDIBSource = bitmap;
  m_pMask = mask;
  m_MatteColor = matte;
  m_BitmapAlpha = bitmap_alpha;
  if (image_to_device) m_ImageMatrix = *image_to_device;
  m_Flags = flags;
  m_BlendType = blend;
  if (!bitmap) return 0;
  // Without a mask this becomes a plain draw, which may need Continue; the masked route is
  // finished on return.
  if (!mask) return StartDIBSource();
  return DrawMaskedImage();
}

// A mirrored axis is expressed as a negative size starting from the opposite edge. For a rectangle
// 10..110 by 20..70 with a = -100 and d = 50, the result is left 110, width -100, top 70, height
// -50. A positive d flips because the image's first row lies at the top of the unit square, while
// device y grows downwards.
void pdf_image_renderer::GetStretchDest(const vx_rect& rect, int& left, int& top, int& width,
                                        int& height) const {
  width = rect.Width();
  if (m_ImageMatrix.a < 0) width = -width;
  height = rect.Height();
  if (m_ImageMatrix.d > 0) height = -height;
  left = width > 0 ? rect.left : rect.right;
  top = height > 0 ? rect.top : rect.bottom;
}

int pdf_image_renderer::StartDIBSource() {
  vx_render_device* device = m_pStatus->m_pDevice;
  const vx_dib_source* bitmap = m_pDIBSource;
  // Large images trade quality for speed. The size is computed in 64 bits: 30000 by 30000 pixels
  // at 4 bytes come to 3,600,000,000, past the range of an int.
  if (!(m_Flags & VX_DIB_QUICK) && bitmap->GetBPP() >= 2 && !(m_Flags & 0x40) &&
      (int64_t)(bitmap->GetBPP() / 8) * bitmap->GetWidth() * bitmap->GetHeight() >
          PDF_IMAGE_QUICK_BYTES)
    m_Flags |= VX_DIB_QUICK;
  // The device draws the image itself when it can, in slices, so that a
  // progressive render can pause inside a large image.
  void* handle = nullptr;
  if (device->StartDIBits(bitmap, m_BitmapAlpha, m_FillArgb, &m_ImageMatrix, m_Flags, handle, 0,
                          nullptr, m_BlendType)) {
    // Success without a handle means the device has drawn the whole image already; with one,
    // Continue feeds it the remaining slices.
    if (!handle) return 0;
    m_DeviceHandle = handle;
    m_State = 3;
    return 1;
  }
  const vx_rect dest = m_ImageMatrix.GetUnitRect().GetOutterRect();
  if (dest.IsEmpty()) return 0;
  const vx_matrix& m = m_ImageMatrix;
  // The source is the unit square, so b and c are the total drift in pixels across the whole
  // image. Below half a pixel the skew is ignored and a plain stretch is enough.
  if (fabsf(m.b) < 0.5f && m.a != 0 && fabsf(m.c) < 0.5f && m.d != 0) {
    int left, top, width, height;
    GetStretchDest(dest, left, top, width, height);
    // This call carries neither a fill colour nor an opacity, so masks, images with alpha and
    // translucent draws go on to the compositing below. So does an opaque image that the device
    // refuses.
    if (!bitmap->IsAlphaMask() && !bitmap->HasAlpha() && m_BitmapAlpha == 255 &&
        device->StretchDIBits(bitmap, left, top, width, height, m_Flags, nullptr, m_BlendType))
      return 0;
    if (m_pStatus->m_bPrint) {
      m_Result = 0;
      return 1;
    }
    vx_rect clip = device->GetClipBox();
    clip.Intersect(dest);
    if (clip.IsEmpty()) return 0;
    // StretchTo takes its window relative to the stretched image. With dest starting at 100 and a
    // clip of 150..250, the window is 50..150, and adding dest.left again places the result at
    // 150.
    clip.Offset(-dest.left, -dest.top);
    std::unique_ptr<vx_dib> stretched(bitmap->StretchTo(width, height, m_Flags, &clip));
    if (stretched)
      m_pStatus->CompositeDIBitmap(stretched.get(), dest.left + clip.left, dest.top + clip.top,
                                   m_FillArgb, m_BitmapAlpha, m_BlendType, 0);
    return 0;
  }
  // No transform is tried when printing. The return value 0 also stands for a finished draw, so
  // m_Result is what records the failure.
  if (m_pStatus->m_bPrint) {
    m_Result = 0;
    return 0;
  }
  vx_rect clip = device->GetClipBox();
  clip.Intersect(dest);
  if (clip.IsEmpty()) return 0;
  m_pTransformer = new vx_image_transformer;
  if (!m_pTransformer->Start(bitmap, &m_ImageMatrix, (int)m_Flags, &clip)) {
    // The pointer is cleared after the delete, or the destructor would free the transformer a
    // second time.
    delete m_pTransformer;
    m_pTransformer = nullptr;
    return 0;
  }
  m_State = 2;
  return 1;
}

int pdf_image_renderer::StartQuickStretch(pdf_render_status* status, pdf_pageobject_image* object,
                                          const vx_matrix* object_to_device) {
  m_pStatus = status;
  pdf_image* image = object->m_pImage;
  if (!image || IsHidden(status->m_Options, image)) return 0;
  const pdf_render_options& options = status->m_Options;
  // Alpha, transfer functions, recolouring and blending need the decoded
  // bitmap: those images go the ordinary way.
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  const bool plain = options.m_ColorMode == RENDER_COLOR_NORMAL &&
                     (!general || (general->m_FillAlpha >= 1.0f && !general->m_pTR &&
                                   general->m_BlendType == VX_BLEND_NORMAL));
  if (plain) {
    m_ImageMatrix = object->m_Matrix;
    if (object_to_device) m_ImageMatrix.Concat(*object_to_device);
    const vx_rect clip = status->m_pDevice->GetClipBox();
    std::unique_ptr<pdf_quick_stretcher> stretcher(new pdf_quick_stretcher);
    // If the stretcher declines, it is freed here and Start below sets the matrix again and takes
    // the ordinary way.
    if (stretcher->Start(object, &m_ImageMatrix, &clip)) {
      m_pQuickStretcher = stretcher.release();
      m_State = 1;
      return 1;
    }
  }
  return Start(status, object, object_to_device, 0,
               general ? (VX_BlendMode)general->m_BlendType : VX_BLEND_NORMAL);
}

int pdf_image_renderer::Continue(vxi_pause* pause) {
  if (m_State == 1) {
    if (m_pQuickStretcher->Continue(pause)) return 1;
    // Clearing the state before the output makes a further call fall through to the final return 0
    // instead of drawing twice.
    m_State = 0;
    const vx_dib* bitmap = m_pQuickStretcher->GetBitmap();
    if (!bitmap) return 0;
    vx_render_device* device = m_pStatus->m_pDevice;
    if (bitmap->IsAlphaMask())
      m_Result = device->SetBitMask(bitmap, m_pQuickStretcher->GetLeft(),
                                    m_pQuickStretcher->GetTop(), m_FillArgb);
    else
      m_Result = device->SetDIBits(bitmap, m_pQuickStretcher->GetLeft(),
                                   m_pQuickStretcher->GetTop(), m_BlendType);
    return 0;
  }
  if (m_State == 3) {
    if (m_pStatus->m_pDevice->ContinueDIBits(m_DeviceHandle, pause)) return 1;
    m_State = 0;
    return 0;
  }
  // State 0 ends here, so Continue does no harm after a draw that was completed in a start method.
  if (m_State != 2 || !m_pTransformer) return 0;
  if (m_pTransformer->Continue(pause)) return 1;
  m_State = 0;
  // Detach hands the pixels to this function, while the transformer stays alive to supply the
  // position.
  std::unique_ptr<vx_dib> result(m_pTransformer->GetStorer().Detach());
  if (!result) return 0;
  m_pStatus->CompositeDIBitmap(result.get(), m_pTransformer->GetResultLeft(),
                               m_pTransformer->GetResultTop(), m_FillArgb, m_BitmapAlpha,
                               m_BlendType, 0);
  return 0;
}

namespace {
// The source under the matrix, clipped to `clip` (device pixels); its
// top-left corner goes to left and top.
vx_dib* Place(const vx_dib_source* source, const vx_matrix& matrix, uint32_t flags,
              const vx_rect& clip, int& left, int& top) {
  // The same half-pixel test and sign rules as in StartDIBSource and GetStretchDest. The caller
  // owns the returned bitmap; null means nothing fell inside the clip or the bitmap could not be
  // made.
  if (fabsf(matrix.b) < 0.5f && matrix.a != 0 && fabsf(matrix.c) < 0.5f && matrix.d != 0) {
    const vx_rect dest = matrix.GetUnitRect().GetOutterRect();
    vx_rect part = clip;
    part.Intersect(dest);
    if (part.IsEmpty()) return nullptr;
    int width = dest.Width(), height = dest.Height();
    if (matrix.a < 0) width = -width;
    if (matrix.d > 0) height = -height;
    left = part.left;
    top = part.top;
    part.Offset(-dest.left, -dest.top);
    return source->StretchTo(width, height, flags, &part);
  }
  return source->TransformTo(&matrix, left, top, flags, &clip);
}
}  // namespace

// Recovers the colour c from a stored value blended with the matte k as k + (c - k) * a / 255.
// With a black matte and a = 128, a stored 100 becomes 100 * 255 / 128 = 199. The mask must be 8
// bits per pixel and aligned with the bitmap, which is changed in place.
void PDF_RemoveMatte(vx_dib* bitmap, const vx_dib* mask, uint32_t matte) {
  if (!bitmap || !mask || matte == 0xFFFFFFFF) return;
  const int k[3] = {(int)(matte & 0xFF), (int)((matte >> 8) & 0xFF), (int)((matte >> 16) & 0xFF)};
  const int step = bitmap->GetBPP() / 8;
  if (step < 3) return;
  const int width = std::min(bitmap->GetWidth(), mask->GetWidth());
  const int height = std::min(bitmap->GetHeight(), mask->GetHeight());
  for (int y = 0; y < height; y++) {
    uint8_t* row = (uint8_t*)bitmap->GetScanline(y);
    const uint8_t* m = mask->GetScanline(y);
    for (int x = 0; x < width; x++, row += step) {
      const int a = m[x];
      // Zero coverage would divide by zero, and such a pixel does not show anyway.
      if (!a) continue;
      for (int i = 0; i < 3; i++) {
        // Rounding and resampling can push the quotient out of range: 200 over a black matte at a
        // = 100 gives 510, hence the clamp.
        int c = k[i] + (row[i] - k[i]) * 255 / a;
        row[i] = (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c);
      }
    }
  }
}

int pdf_image_renderer::DrawMaskedImage() {
  if (m_pStatus->m_bPrint) {
    m_Result = 0;
    return 0;
  }
  vx_render_device* device = m_pStatus->m_pDevice;
  vx_rect area = m_ImageMatrix.GetUnitRect().GetOutterRect();
  // Limiting the area to the clip box first avoids scaling pixels that would not be shown.
  area.Intersect(device->GetClipBox());
  if (area.IsEmpty()) return 0;
  // Image and mask go through the same geometry, so their pixels match.
  int left = 0, top = 0, mask_left = 0, mask_top = 0;
  std::unique_ptr<vx_dib> image(Place(m_pDIBSource, m_ImageMatrix, m_Flags, area, left, top));
  std::unique_ptr<vx_dib> mask(Place(m_pMask, m_ImageMatrix, m_Flags, area, mask_left, mask_top));
  if (!image || !mask) {
    m_pStatus->SetIncomplete();
    return 0;
  }
  if (mask->GetFormat() == VX_DIB_1bppMask) mask->ConvertFormat(VX_DIB_8bppMask);
  if (mask->GetFormat() != VX_DIB_8bppMask) {
    // A grey mask image: its grey, times its coverage where it has one.
    std::unique_ptr<vx_dib> grey(new vx_dib);
    if (!grey->Create(mask->GetWidth(), mask->GetHeight(), VX_DIB_8bppMask)) {
      m_pStatus->SetIncomplete();
      return 0;
    }
    const bool alpha = mask->HasAlpha();
    for (int y = 0; y < mask->GetHeight(); y++) {
      uint8_t* row = (uint8_t*)grey->GetScanline(y);
      for (int x = 0; x < mask->GetWidth(); x++) {
        const uint32_t argb = mask->GetPixel(x, y);
        const int value = vx_rgb_to_gray((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        // A grey of 200 with alpha 128 gives a coverage of 200 * 128 / 255 = 100.
        row[x] = (uint8_t)(alpha ? value * (int)(argb >> 24) / 255 : value);
      }
    }
    mask = std::move(grey);
  }
  // MultiplyAlpha needs an alpha channel to write the mask into, so the image becomes ARGB first.
  if (mask->GetFormat() != VX_DIB_8bppMask || !image->ConvertFormat(VX_DIB_Argb)) {
    m_pStatus->SetIncomplete();
    return 0;
  }
  // The matte is removed pixel by pixel, which makes sense when both bitmaps have the same size.
  if (mask->GetWidth() == image->GetWidth() && mask->GetHeight() == image->GetHeight())
    PDF_RemoveMatte(image.get(), mask.get(), m_MatteColor);
  image->MultiplyAlpha(mask.get());
  if (m_BitmapAlpha <= 254) image->MultiplyAlpha(m_BitmapAlpha);
  // Mask and opacity are already in the image's alpha, so 255 is passed to avoid applying
  // m_BitmapAlpha twice.
  m_pStatus->CompositeDIBitmap(image.get(), left, top, 0, 255, m_BlendType, 0);
  return 0;
}

// Draws the image's opacity as a grey level instead of its colours: m_BitmapAlpha 128 paints
// 0xFF808080. Masks and images with alpha paint that grey through their coverage; an opaque image
// covers its whole outline.
int pdf_image_renderer::StartBitmapAlpha() {
  vx_render_device* device = m_pStatus->m_pDevice;
  const vx_dib_source* bitmap = m_pDIBSource;
  const unsigned grey = vx_argb_encode(255, m_BitmapAlpha, m_BitmapAlpha, m_BitmapAlpha);
  if (bitmap->HasAlpha() || bitmap->IsAlphaMask()) {
    std::unique_ptr<vx_dib> own;
    const vx_dib_source* mask = bitmap;
    if (!bitmap->IsAlphaMask()) {
      // GetAlphaMask gives a new bitmap, which own frees; a bitmap that is itself a mask is used
      // in place and not freed.
      own.reset(bitmap->GetAlphaMask());
      mask = own.get();
    }
    if (!mask) return 0;
    int left = 0, top = 0;
    std::unique_ptr<vx_dib> placed(Place(mask, m_ImageMatrix, 0, device->GetClipBox(), left, top));
    if (placed) device->SetBitMask(placed.get(), left, top, grey);
    return 0;
  }
  // The unit square under the matrix is the image's outline, so rotation and skew need no
  // resampling here.
  vx_path path;
  path.AppendRect(0, 0, 1, 1);
  path.Transform(&m_ImageMatrix);
  device->DrawPath(&path, nullptr, nullptr, grey, 0, VX_FILLRULE_NONZERO);
  return 0;
}
