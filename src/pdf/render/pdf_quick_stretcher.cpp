/*
 * Stretches an 8-bit image into a 24-bit bitmap by picking one source sample per destination
 * pixel. Start checks the matrix, the dictionary and the colour space, opens the data and
 * allocates the result. Continue then fills the rows and may be called repeatedly, with
 * m_LineIndex carrying the position between calls; until Start has returned 1 it has nothing to
 * work on. The bitmap stays with the stretcher unless DetachBitmap hands it over.
 */
#include "render/pdf_quick_stretcher.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <new>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_pause.h"

namespace {

// Decoded bytes the stretcher accepts for one image; a header claiming
// more is not believed (the stream would have to hold them).
const uint64_t kMaxImageBytes = 0xFFFFFFFFull;

// The test is a range, so it depends on the order of the PDFCS_ constants: whatever is numbered
// between the two ends is accepted as well.
bool QualifyingFamily(int family) { return family >= PDFCS_DEVICEGRAY && family <= PDFCS_CALRGB; }

}  // namespace

pdf_quick_stretcher::pdf_quick_stretcher()
    : m_pBitmap(nullptr),
      m_DestLeft(0),
      m_DestTop(0),
      m_ClipLeft(0),
      m_ClipTop(0),
      m_DestWidth(0),
      m_DestHeight(0),
      m_ClipWidth(0),
      m_ClipHeight(0),
      m_nComps(3),
      m_SrcWidth(0),
      m_SrcHeight(0),
      m_bFlipX(0),
      m_bFlipY(0),
      m_pCS(nullptr),
      m_pDecoder(nullptr),
      m_LineIndex(0),
      m_bOwnCS(0) {}

pdf_quick_stretcher::~pdf_quick_stretcher() { Reset(); }

// Runs at the head of Start and in the destructor, so one stretcher can serve several images in
// turn. A bitmap not yet detached is deleted here.
void pdf_quick_stretcher::Reset() {
  delete m_pBitmap;
  m_pBitmap = nullptr;
  delete m_pDecoder;
  m_pDecoder = nullptr;
  if (m_pCS && m_bOwnCS) m_pCS->ReleaseCS();
  m_pCS = nullptr;
  m_bOwnCS = 0;
  m_RowBuf.reset();
}

// The caller must delete the bitmap. With m_pBitmap null a later Continue returns 0 at once, so
// detach after the last row.
vx_dib* pdf_quick_stretcher::DetachBitmap() {
  vx_dib* bitmap = m_pBitmap;
  m_pBitmap = nullptr;
  return bitmap;
}

// Sets m_pCS and m_nComps, or returns 0 to refuse the image. A refusal can leave m_pCS set; the
// next Reset releases it if it is owned.
int pdf_quick_stretcher::LoadColorSpace(pdf_pageobject_image* object) {
  pdf_image* image = object->m_pImage;
  pdf_object* cs_obj = image->GetColorSpaceObj();
  if (!cs_obj) return 0;
  pdf_document* doc = image->GetDocument();
  if (doc) {
    m_pCS = doc->LoadColorSpace(cs_obj);
  } else {
    m_pCS = pdf_colorspace::Load(nullptr, cs_obj);
    m_bOwnCS = m_pCS != nullptr;
  }
  if (!m_pCS) return 0;
  int family = m_pCS->GetFamily();
  if (family == PDFCS_INDEXED) {
    const pdf_colorspace* base = m_pCS->GetBaseCS();
    if (!base || !QualifyingFamily(base->GetFamily())) return 0;
  } else if (!QualifyingFamily(family)) {
    return 0;
  }
  m_nComps = m_pCS->CountComponents();
  if (m_nComps < 1 || m_nComps > 4) return 0;
  if (m_pCS->sRGB()) {
    // Rows are copied as they are.
    if (m_bOwnCS) m_pCS->ReleaseCS();
    m_pCS = nullptr;
    m_bOwnCS = 0;
    if (m_nComps != 3) return 0;
  }
  return 1;
}

int pdf_quick_stretcher::Start(pdf_pageobject_image* object, vx_matrix* image_to_device,
                               const vx_rect* clip) {
  Reset();
  m_LineIndex = 0;
  if (!object || !object->m_pImage || !image_to_device) return 0;
  const vx_matrix& m = *image_to_device;
  // Only images that stay (nearly) upright: a rotated or skewed one would
  // come out as its bounding box.
  if (fabsf(m.b) * 10 > fabsf(m.a) || fabsf(m.c) * 10 > fabsf(m.d)) return 0;
  // The slant test above lets a = b = 0 or c = d = 0 through, since 0 > 0 is false; such a matrix
  // has no area to draw.
  if (m.a == 0 || m.d == 0) return 0;
  const vx_rect dest = m.GetUnitRect().GetOutterRect();
  if (dest.IsEmpty()) return 0;
  // Offsets inside the destination must stay in range.
  if ((int64_t)dest.right - dest.left >= INT_MAX || (int64_t)dest.bottom - dest.top >= INT_MAX)
    return 0;
  m_DestWidth = dest.Width();
  m_DestHeight = dest.Height();
  m_bFlipX = m.a < 0;
  m_bFlipY = m.d > 0;
  vx_rect visible = dest;
  if (clip) visible.Intersect(*clip);
  if (visible.IsEmpty()) return 0;
  m_DestLeft = visible.left;
  m_DestTop = visible.top;
  // Example: a destination from 10 to 110 with a clip from 30 to 80 gives m_DestLeft 30,
  // m_ClipLeft 20 and m_ClipWidth 50, while m_DestWidth stays 100 because the scale depends on the
  // full size.
  m_ClipLeft = visible.left - dest.left;
  m_ClipTop = visible.top - dest.top;
  m_ClipWidth = visible.Width();
  m_ClipHeight = visible.Height();

  pdf_image* image = object->m_pImage;
  const pdf_dictionary* dict = image->GetDict();
  if (!dict || !image->GetStream()) return 0;
  if (dict->GetInteger("BitsPerComponent") != 8 || dict->KeyExist("SMask") ||
      dict->KeyExist("Mask") || dict->GetBoolean("ImageMask"))
    return 0;
  // A Decode array would remap the samples; this path copies them as they are.
  if (dict->KeyExist("Decode")) return 0;
  m_SrcWidth = dict->GetInteger("Width");
  m_SrcHeight = dict->GetInteger("Height");
  if (m_SrcWidth <= 0 || m_SrcHeight <= 0) return 0;
  if (!LoadColorSpace(object)) return 0;
  // Two positive ints times at most 4 stay below 2^64, so the product cannot wrap; the limit then
  // makes the cast to uint32_t below exact.
  const uint64_t bytes = (uint64_t)m_SrcWidth * (uint64_t)m_SrcHeight * (uint64_t)m_nComps;
  if (bytes > kMaxImageBytes) return 0;

  if (!m_StreamAcc.LoadAllData(image->GetStream(), FALSE, (uint32_t)bytes, TRUE)) return 0;
  const vx_string& filter = m_StreamAcc.GetImageDecoder();
  if (!filter.IsEmpty()) {
    const uint8_t* data = m_StreamAcc.GetData();
    const uint32_t size = m_StreamAcc.GetSize();
    const pdf_dictionary* params = m_StreamAcc.GetImageParam();
    if (filter == "DCTDecode") {
      vx_codec_mgr* mgr = VX_GetCodecMgr();
      vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
      const int transform = params ? params->GetInteger("ColorTransform", 1) : 1;
      if (jpeg)
        m_pDecoder = jpeg->CreateDecoder(data, size, m_SrcWidth, m_SrcHeight, m_nComps,
                                         transform ? TRUE : FALSE);
    } else if (filter == "FlateDecode") {
      m_pDecoder = PDF_CreateFlateDecoder(data, size, m_SrcWidth, m_SrcHeight, m_nComps, 8, params);
    }
    if (!m_pDecoder) return 0;
    // Must come before the checks: the decoder may now report a smaller size than the dictionary,
    // and Continue maps rows and columns with the decoder's size.
    m_pDecoder->DownScale(m_DestWidth, m_DestHeight);
    // The data must give the samples the dictionary promises.
    if (m_pDecoder->CountComps() != m_nComps || m_pDecoder->GetBPC() != 8 ||
        m_pDecoder->GetWidth() <= 0 || m_pDecoder->GetHeight() <= 0 ||
        (int64_t)m_pDecoder->GetPitch() < (int64_t)m_pDecoder->GetWidth() * m_nComps)
      return 0;
  }
  m_pBitmap = new vx_dib;
  if (!m_pBitmap->Create(m_ClipWidth, m_ClipHeight, VX_DIB_Rgb)) {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    return 0;
  }
  m_pBitmap->Clear(0xFF000000);
  m_RowBuf.reset(new (std::nothrow) uint8_t[(size_t)m_ClipWidth * m_nComps]);
  if (!m_RowBuf) return 0;
  return 1;
}

int pdf_quick_stretcher::Continue(vxi_pause* pause) {
  if (!m_pBitmap || !m_RowBuf) return 0;
  const int src_width = m_pDecoder ? m_pDecoder->GetWidth() : m_SrcWidth;
  const int src_height = m_pDecoder ? m_pDecoder->GetHeight() : m_SrcHeight;
  const uint64_t raw_pitch = (uint64_t)m_SrcWidth * m_nComps;
  uint8_t* samples = m_RowBuf.get();
  while (m_LineIndex < m_ClipHeight) {
    const int row = m_LineIndex++;
    const int dest_row = m_bFlipY ? m_ClipHeight - 1 - row : row;
    const int64_t full_row = (int64_t)m_ClipTop + dest_row;
    // When flipped, the destination is filled bottom up, so source rows still ascend and a line
    // decoder is not sent backwards. Unclipped, with 4 rows made from 8, destination rows 3, 2, 1,
    // 0 take source rows 0, 2, 4, 6.
    const int64_t src_row = m_bFlipY ? (m_DestHeight - 1 - full_row) * src_height / m_DestHeight
                                     : full_row * src_height / m_DestHeight;
    const uint8_t* line = nullptr;
    if (m_pDecoder) {
      line = m_pDecoder->GetScanline((int)src_row);
    } else if ((uint64_t)(src_row + 1) * raw_pitch <= m_StreamAcc.GetSize()) {
      line = m_StreamAcc.GetData() + (size_t)(src_row * raw_pitch);
    }
    // One absent row ends the stretch: moving m_LineIndex to the end makes further calls return 0
    // too.
    if (!line) {
      m_LineIndex = m_ClipHeight;
      return 0;
    }
    for (int i = 0; i < m_ClipWidth; i++) {
      const int64_t col =
          m_bFlipX ? (int64_t)m_DestWidth - m_ClipLeft - 1 - i : (int64_t)i + m_ClipLeft;
      // col is below m_DestWidth, so src_col is below src_width. Flipped, with m_DestWidth 100,
      // m_ClipLeft 20 and i 0, col is 79, which is source column 39 of 50.
      const int64_t src_col = col * src_width / m_DestWidth;
      memcpy(samples + (size_t)i * m_nComps, line + (size_t)src_col * m_nComps, m_nComps);
    }
    uint8_t* dest = m_pBitmap->GetBuffer() + (size_t)dest_row * m_pBitmap->GetPitch();
    if (m_pCS) {
      m_pCS->TranslateImageLine(dest, samples, m_ClipWidth, m_ClipWidth, 1);
    } else {
      // Without a colour space the samples are 3 components in RGB order, while the bitmap stores
      // blue first.
      for (int i = 0; i < m_ClipWidth; i++) {
        dest[i * 3] = samples[i * 3 + 2];
        dest[i * 3 + 1] = samples[i * 3 + 1];
        dest[i * 3 + 2] = samples[i * 3];
      }
    }
    // A pause after the last row also returns 1; the next call then finds no rows left and returns
    // 0.
    if (pause && pause->NeedToPauseNow()) return 1;
  }
  return 0;
}
