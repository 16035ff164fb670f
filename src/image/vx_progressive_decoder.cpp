// Progressive decoding of image files into a region of a bitmap: JPEG and
// PNG files are fed to the codec modules in blocks, JPEG decoded at 1/2,
// 1/4 or 1/8 size when the region is that much smaller; BMP and TIFF files
// (any page of a TIFF file) are read whole and drawn line by line. Every
// line is resampled into the region through fixed-point tables.
#include "vx/vx_progressive_decoder.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "vx/vx_graphstate.h"
#include "vx/vx_util.h"

namespace {
const int kBlock = 4096;
}

vx_progressive_decoder::vx_progressive_decoder(vx_codec_mgr* codec_mgr) : m_pCodecMgr(codec_mgr) {}

vx_progressive_decoder::~vx_progressive_decoder() {
  FinishJpeg();
  FinishPng();
}

void vx_progressive_decoder::FinishPng() {
  if (m_pPngContext) m_pCodecMgr->GetPngModule()->Finish(m_pPngContext);
  m_pPngContext = nullptr;
}

void vx_progressive_decoder::FinishJpeg() {
  if (m_pJpegContext) m_pCodecMgr->GetJpegModule()->Finish(m_pJpegContext);
  m_pJpegContext = nullptr;
}

int vx_progressive_decoder::Fail(int status) {
  FinishJpeg();
  FinishPng();
  m_pFrame.reset();
  m_pFileDecoder.reset();
  m_pDevice = nullptr;
  m_pFile = nullptr;
  m_Status = status;
  return status;
}

// Keeps the bytes the JPEG decoder has not consumed, appends the next
// block of the file and hands the whole to the decoder again.
bool vx_progressive_decoder::JpegReadMoreData() {
  const int size = m_pFile->GetSize();
  if (m_offSet >= size) return false;
  VX_LPBYTE avail = nullptr;
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  size_t keep = jpeg->GetAvailInput(m_pJpegContext, &avail);
  if (!avail) keep = 0;
  VX_ASSERT(keep <= (size_t)m_offSet);
  if (keep) memmove(m_Buffer.data(), avail, keep);
  const int block = std::min(size - m_offSet, kBlock);
  m_Buffer.resize(keep + (size_t)block);
  if (!m_pFile->ReadAt(m_offSet, m_Buffer.data() + keep, block)) return false;
  m_offSet += block;
  jpeg->Input(m_pJpegContext, m_Buffer.data(), (VX_DWORD)m_Buffer.size());
  return true;
}

int vx_progressive_decoder::LoadImageInfo(vxi_stream_reader* reader, int type,
                                          vx_dib_attribute* attribute) {
  if (m_Status < VXCODEC_DECODE_FINISH) return VXCODEC_ERROR;
  if (!reader) return m_Status = VXCODEC_ERR_PARAMS;
  FinishJpeg();
  FinishPng();
  m_pFileDecoder.reset();
  m_pFrame.reset();
  m_FrameCount = 0;
  m_SrcWidth = m_SrcHeight = m_SrcComponents = m_SrcBPC = 0;
  m_Clip.Reset();
  m_DestLeft = m_DestTop = m_DestWidth = m_DestHeight = 0;
  m_SrcRow = 0;
  m_PngPasses = 0;
  m_ImageType = VXCODEC_IMAGE_UNKNOWN;
  if (!m_pCodecMgr) return m_Status = VXCODEC_ERR_MEMORY;
  // The given type first, then every other type in turn.
  int status = VXCODEC_ERR_FORMAT;
  const int order[] = {type,
                       VXCODEC_IMAGE_BMP,
                       VXCODEC_IMAGE_JPG,
                       VXCODEC_IMAGE_PNG,
                       VXCODEC_IMAGE_TIF,
                       VXCODEC_IMAGE_OTHER};
  for (size_t i = 0; i < sizeof(order) / sizeof(order[0]); i++) {
    const int t = order[i];
    if (i > 0 && t == type) continue;
    if (t <= VXCODEC_IMAGE_UNKNOWN || t >= VXCODEC_IMAGE_OTHER) continue;
    m_pFile = reader;
    const int s = DetectImageType(t, attribute);
    if (s == VXCODEC_IMAGE_INFO_LOADED) {
      m_ImageType = t;
      m_pFile = reader;
      return m_Status = s;
    }
    // A read failure says more than "not this type".
    if (status == VXCODEC_ERR_FORMAT) status = s;
  }
  return Fail(status);
}

// Whether the stream holds a file of `type`; its header is read when it does.
// A fifth type has no decoder and is never found.
int vx_progressive_decoder::DetectImageType(int type, vx_dib_attribute* attribute) {
  m_offSet = 0;
  m_Buffer.clear();
  switch (type) {
    case VXCODEC_IMAGE_JPG:
      return DetectJpeg(attribute);
    case VXCODEC_IMAGE_PNG:
      return DetectPng(attribute);
    case VXCODEC_IMAGE_BMP:
    case VXCODEC_IMAGE_TIF:
      return DetectFile(type, attribute);
    default:
      return VXCODEC_ERR_FORMAT;
  }
}

int vx_progressive_decoder::DetectJpeg(vx_dib_attribute* attribute) {
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  if (!jpeg) return VXCODEC_ERR_MEMORY;
  FinishJpeg();
  m_pJpegContext = jpeg->Start();
  if (!m_pJpegContext) return VXCODEC_ERR_MEMORY;
  if (!JpegReadMoreData()) {
    FinishJpeg();
    return m_pFile->GetSize() > 0 ? VXCODEC_ERR_READ : VXCODEC_ERR_FORMAT;
  }
  while (true) {
    int w = 0, h = 0, comps = 0;
    int r = jpeg->ReadHeader(m_pJpegContext, &w, &h, &comps, attribute);
    if (r == 2 && JpegReadMoreData()) continue;
    if (r != 0 || w <= 0 || h <= 0 || (comps != 1 && comps != 3 && comps != 4)) {
      FinishJpeg();
      return VXCODEC_ERR_FORMAT;
    }
    m_SrcWidth = w;
    m_SrcHeight = h;
    m_SrcComponents = comps;
    m_SrcBPC = 8;
    m_FrameCount = 1;
    m_Clip = vx_rect(0, 0, w, h);
    return VXCODEC_IMAGE_INFO_LOADED;
  }
}

int vx_progressive_decoder::DetectPng(vx_dib_attribute* attribute) {
  vx_png_module* png = m_pCodecMgr->GetPngModule();
  if (!png) return VXCODEC_ERR_MEMORY;
  png->m_ReadHeaderFunc = PngReadHeaderFunc;
  png->m_AskScanlineBufFunc = PngAskScanlineBufFunc;
  png->m_FillScanlineBufCompletedFunc = PngFillScanlineBufCompletedFunc;
  FinishPng();
  m_pPngContext = png->Start(this);
  if (!m_pPngContext) return VXCODEC_ERR_MEMORY;
  m_pDevice = nullptr;
  m_bPngHeaderSeen = false;
  const int size = m_pFile->GetSize();
  while (m_offSet < size) {
    const int block = std::min(size - m_offSet, kBlock);
    m_Buffer.resize((size_t)block);
    if (!m_pFile->ReadAt(m_offSet, m_Buffer.data(), block)) {
      FinishPng();
      return VXCODEC_ERR_READ;
    }
    m_offSet += block;
    // The header callback stops the module once it has the size.
    if (!png->Input(m_pPngContext, m_Buffer.data(), (VX_DWORD)block, attribute)) break;
  }
  FinishPng();
  if (!m_bPngHeaderSeen || m_PngPasses <= 0) return VXCODEC_ERR_FORMAT;
  m_FrameCount = 1;
  return VXCODEC_IMAGE_INFO_LOADED;
}

// BMP and TIFF files through the whole-file readers, from the stream's
// start; only the header is read here.
int vx_progressive_decoder::DetectFile(int type, vx_dib_attribute* attribute) {
  const int format = type == VXCODEC_IMAGE_BMP ? VX_IMAGE_BMP : VX_IMAGE_TIFF;
  if (m_pFile->GetSize() <= 0) return VXCODEC_ERR_FORMAT;
  if (!m_pFile->SeekPos(0)) return VXCODEC_ERR_READ;
  if (VX_GetImageFormat(m_pFile) != format) return VXCODEC_ERR_FORMAT;
  std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
  if (!decoder) return VXCODEC_ERR_MEMORY;
  if (!decoder->Init(m_pFile, FALSE)) return VXCODEC_ERR_FORMAT;
  const int frames = decoder->GetFrameCount();
  if (frames <= 0 || decoder->GetWidth() <= 0 || decoder->GetHeight() <= 0)
    return VXCODEC_ERR_FORMAT;
  m_SrcWidth = decoder->GetWidth();
  m_SrcHeight = decoder->GetHeight();
  m_SrcComponents = decoder->GetComponentCount();
  m_SrcBPC = decoder->GetBitsPerComponent();
  m_FrameCount = frames;
  m_Clip = vx_rect(0, 0, m_SrcWidth, m_SrcHeight);
  if (attribute) {
    int x = 0, y = 0;
    decoder->GetDPI(&x, &y);
    if (x > 0 && y > 0) {
      attribute->m_nXDPI = x;
      attribute->m_nYDPI = y;
      attribute->m_wDPIUnit = 1;
    }
  }
  m_pFileDecoder = std::move(decoder);
  m_SelectedFrame = 0;
  return VXCODEC_IMAGE_INFO_LOADED;
}

int vx_progressive_decoder::PngReadHeaderFunc(void* client, int width, int height, int bpc,
                                              int passes, int* color_type, double* gamma) {
  vx_progressive_decoder* self = (vx_progressive_decoder*)client;
  if (!self->m_pDevice) {
    if (width <= 0 || height <= 0) return 0;
    self->m_SrcWidth = width;
    self->m_SrcHeight = height;
    self->m_SrcBPC = bpc;
    self->m_PngPasses = passes;
    static const int kComponents[7] = {1, 0, 3, 4, 2, 0, 4};
    self->m_SrcComponents = *color_type >= 0 && *color_type <= 6 ? kComponents[*color_type] : 0;
    self->m_Clip = vx_rect(0, 0, width, height);
    self->m_bPngHeaderSeen = true;
    return 0;
  }
  // Samples are kept as stored, as the whole-file reader keeps them.
  *gamma = 1.0;
  switch (self->m_SrcFormat) {
    case kLineGrey:
      *color_type = 0;
      break;
    case kLineBgr:
      *color_type = 2;
      break;
    default:
      *color_type = 6;
      break;
  }
  return 1;
}

int vx_progressive_decoder::PngAskScanlineBufFunc(void* client, int line, VX_LPBYTE& buffer) {
  vx_progressive_decoder* self = (vx_progressive_decoder*)client;
  VX_ASSERT(self->m_pDevice != nullptr);
  buffer = nullptr;
  if (line < 0 || line >= self->m_SrcHeight) return 0;
  const bool whole = self->m_PngPasses > 1;
  buffer = self->m_PngRows.data() + (whole ? (size_t)line * self->m_PngRowBytes : 0);
  return 1;
}

void vx_progressive_decoder::PngFillScanlineBufCompletedFunc(void* client, int pass, int line) {
  vx_progressive_decoder* self = (vx_progressive_decoder*)client;
  VX_ASSERT(self->m_pDevice != nullptr);
  if (line < self->m_Clip.top || line >= self->m_Clip.bottom) return;
  if (self->m_PngPasses <= 1) {
    self->PutLine(line, self->m_PngRows.data(), true);
    return;
  }
  // Interlaced: earlier passes show the row as far as it is decoded; the
  // last pass completes the odd rows after the even ones are final, so
  // every row above the current one is drawn in its final form then.
  if (pass < self->m_PngPasses - 1)
    self->PutLine(line, self->m_PngRows.data() + (size_t)line * self->m_PngRowBytes, false);
  else
    self->PutPngRows(line + 1);
}

void vx_progressive_decoder::PutPngRows(int end) {
  end = std::min(end, m_Clip.bottom);
  for (int r = std::max(m_PngNextRow, m_Clip.top); r < end; r++)
    PutLine(r, m_PngRows.data() + (size_t)r * m_PngRowBytes, true);
  m_PngNextRow = std::max(m_PngNextRow, end);
}

void vx_progressive_decoder::SetClipBox(vx_rect* clip) {
  if (m_Status != VXCODEC_IMAGE_INFO_LOADED || !clip) return;
  if (!clip->IsEmpty()) {
    clip->left = std::max(clip->left, 0);
    clip->top = std::max(clip->top, 0);
    clip->right = std::min(clip->right, m_SrcWidth);
    clip->bottom = std::min(clip->bottom, m_SrcHeight);
  }
  m_Clip = clip->IsEmpty() ? vx_rect() : *clip;
}

int vx_progressive_decoder::GetFrames(int* count, vxi_pause*) {
  if (m_Status != VXCODEC_IMAGE_INFO_LOADED && m_Status != 1) return VXCODEC_ERROR;
  if (m_ImageType == VXCODEC_IMAGE_UNKNOWN || m_FrameCount <= 0) return VXCODEC_ERROR;
  if (count) *count = m_FrameCount;
  return m_Status = VXCODEC_FRAMES_READY;
}

int vx_progressive_decoder::StartDecode(vx_dib* dib, int left, int top, int width, int height,
                                        int frame, VX_BOOL interpolate) {
  if (m_Status != VXCODEC_FRAMES_READY) return VXCODEC_ERROR;
  if (!dib || dib->GetBPP() < 8 || !dib->GetBuffer() || frame < 0 || frame >= m_FrameCount)
    return VXCODEC_ERR_PARAMS;
  const VX_DibFormat format = dib->GetFormat();
  if (format != VX_DIB_8bppIndexed && format != VX_DIB_8bppMask && format != VX_DIB_Rgb &&
      format != VX_DIB_Rgb32 && format != VX_DIB_Argb)
    return VXCODEC_ERR_PARAMS;
  // A size of 0 would be divided by below.
  if (width < 1 || width > 65535 || height < 1 || height > 65535) return VXCODEC_ERR_PARAMS;
  if ((int64_t)left + width > INT_MAX || (int64_t)top + height > INT_MAX) return VXCODEC_ERR_PARAMS;
  if (m_pFileDecoder && frame != m_SelectedFrame) {
    // Another page: its own size, and a clip box that covered the page
    // before whole covers this one whole.
    const vx_rect whole(0, 0, m_SrcWidth, m_SrcHeight);
    if (!m_pFileDecoder->SelectFrame(frame)) return Fail(VXCODEC_ERR_FORMAT);
    m_SelectedFrame = frame;
    const bool was_whole = m_Clip == whole;
    m_SrcWidth = m_pFileDecoder->GetWidth();
    m_SrcHeight = m_pFileDecoder->GetHeight();
    m_SrcComponents = m_pFileDecoder->GetComponentCount();
    m_SrcBPC = m_pFileDecoder->GetBitsPerComponent();
    if (was_whole) {
      m_Clip = vx_rect(0, 0, m_SrcWidth, m_SrcHeight);
    } else {
      m_Clip.Intersect(vx_rect(0, 0, m_SrcWidth, m_SrcHeight));
      if (m_Clip.IsEmpty()) m_Clip = vx_rect();
    }
  }
  if (m_Clip.IsEmpty()) return VXCODEC_ERR_PARAMS;
  vx_rect region(left, top, left + width, top + height);
  vx_rect dest = region;
  dest.Intersect(vx_rect(0, 0, dib->GetWidth(), dib->GetHeight()));
  if (dest.IsEmpty()) return VXCODEC_ERR_PARAMS;
  // Where the region reaches beyond the bitmap, the clip box shrinks in
  // proportion so that the visible part keeps its scale.
  const double sx = (double)m_Clip.Width() / width, sy = (double)m_Clip.Height() / height;
  vx_rect clip = m_Clip;
  clip.left += (int)floor((dest.left - region.left) * sx);
  clip.right -= (int)floor((region.right - dest.right) * sx);
  clip.top += (int)floor((dest.top - region.top) * sy);
  clip.bottom -= (int)floor((region.bottom - dest.bottom) * sy);
  if (clip.IsEmpty()) return VXCODEC_ERR_PARAMS;
  m_Clip = clip;
  m_DestLeft = dest.left;
  m_DestTop = dest.top;
  m_DestWidth = dest.Width();
  m_DestHeight = dest.Height();
  m_SrcRow = 0;
  m_PngNextRow = 0;
  m_bInterpolate = interpolate;
  m_PaletteCache.clear();
  if (format == VX_DIB_8bppIndexed && dib->GetPalette()) {
    // A grey ramp takes grey levels as they are; any other palette the
    // nearest colour.
    bool ramp = true;
    for (int i = 0; i < 256 && ramp; i++)
      ramp = (dib->GetPaletteEntry(i) & 0xFFFFFF) == (uint32_t)i * 0x010101u;
    if (!ramp) m_PaletteCache.assign(1 << 18, -1);
  }
  m_pDevice = dib;

  if (m_ImageType == VXCODEC_IMAGE_PNG) {
    if (!StartPng()) return Fail(VXCODEC_ERR_MEMORY);
    m_bUseHorzTable = true;
    if (!m_HorzTable.Calc(m_DestWidth, m_Clip.Width(), interpolate) ||
        !m_VertTable.Calc(m_DestHeight, m_Clip.Height()))
      return Fail(VXCODEC_ERR_MEMORY);
    return m_Status = VXCODEC_TOBECONTINUE;
  }

  m_bUseHorzTable = false;
  if (m_pFileDecoder) {
    const int status = StartFrame();
    if (status != VXCODEC_TOBECONTINUE) return Fail(status);
  } else {
    // The largest DCT reduction that still leaves at least as many pixels
    // as the region has, so that resampling never enlarges what was
    // shrunk: the reduced sizes equal libjpeg's scaled output.
    m_DownScale = 1;
    for (int d : {8, 4, 2}) {
      if ((m_Clip.Width() + d - 1) / d >= m_DestWidth &&
          (m_Clip.Height() + d - 1) / d >= m_DestHeight) {
        m_DownScale = d;
        break;
      }
    }
    const int d = m_DownScale;
    const int scaled_w = (m_SrcWidth + d - 1) / d, scaled_h = (m_SrcHeight + d - 1) / d;
    m_Clip.left /= d;
    m_Clip.top /= d;
    m_Clip.right = std::min((m_Clip.right + d - 1) / d, scaled_w);
    m_Clip.bottom = std::min((m_Clip.bottom + d - 1) / d, scaled_h);
    if (m_Clip.right <= m_Clip.left) m_Clip.right = m_Clip.left + 1;
    if (m_Clip.bottom <= m_Clip.top) m_Clip.bottom = m_Clip.top + 1;
    vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
    while (!jpeg->StartScanline(m_pJpegContext, d)) {
      if (!JpegReadMoreData()) return Fail(VXCODEC_ERROR);
    }
    m_Line.assign(((size_t)scaled_w * m_SrcComponents + 3) / 4 * 4, 0);
    m_SrcFormat = m_SrcComponents == 1 ? kLineGrey : m_SrcComponents == 3 ? kLineRgb : kLineCmyk;
  }
  if (!m_WeightTable.Calc(m_DestWidth, 0, m_DestWidth, m_Clip.Width(), 0, m_Clip.Width(),
                          interpolate) ||
      !m_VertTable.Calc(m_DestHeight, m_Clip.Height()))
    return Fail(VXCODEC_ERR_MEMORY);
  return m_Status = VXCODEC_TOBECONTINUE;
}

bool vx_progressive_decoder::StartPng() {
  FinishPng();
  vx_png_module* png = m_pCodecMgr->GetPngModule();
  if (!png) return false;
  png->m_ReadHeaderFunc = PngReadHeaderFunc;
  png->m_AskScanlineBufFunc = PngAskScanlineBufFunc;
  png->m_FillScanlineBufCompletedFunc = PngFillScanlineBufCompletedFunc;
  m_pPngContext = png->Start(this);
  if (!m_pPngContext) return false;
  m_offSet = 0;
  const int bpp = m_pDevice->GetBPP();
  // libpng delivers what the destination needs: grey, BGR or BGRA; a
  // palette destination needs colours.
  m_SrcFormat = bpp == 8    ? (m_PaletteCache.empty() ? kLineGrey : kLineBgr)
                : bpp == 24 ? kLineBgr
                            : kLineBgra;
  const int comps = m_SrcFormat == kLineGrey ? 1 : m_SrcFormat == kLineBgr ? 3 : 4;
  m_PngRowBytes = ((size_t)comps * m_SrcWidth + 3) / 4 * 4;
  // Interlaced files keep every row, bounded like any decoded image.
  const size_t rows = m_PngPasses > 1 ? (size_t)m_SrcHeight : 1;
  if (rows > 1 && (uint64_t)m_PngRowBytes * rows > VX_DIB_MAX_BYTES) return false;
  m_PngRows.assign(m_PngRowBytes * rows, 0);
  return true;
}

// Decodes the chosen page of a BMP or TIFF file; its rows are then drawn one
// per step.
int vx_progressive_decoder::StartFrame() {
  m_pFrame.reset(m_pFileDecoder->Decode());
  if (!m_pFrame) return VXCODEC_ERR_FORMAT;
  if (m_pFrame->GetWidth() < m_Clip.right || m_pFrame->GetHeight() < m_Clip.bottom)
    return VXCODEC_ERR_FORMAT;
  const VX_DibFormat format = m_pFrame->GetFormat();
  m_SrcPalette.clear();
  if (format == VX_DIB_1bppIndexed || format == VX_DIB_8bppIndexed) {
    const int n = format == VX_DIB_1bppIndexed ? 2 : 256;
    m_SrcPalette.resize(256, 0xFF000000u);
    for (int i = 0; i < n; i++) m_SrcPalette[(size_t)i] = m_pFrame->GetPaletteEntry(i);
    m_SrcFormat = kLinePalette;
  } else if (format == VX_DIB_8bppMask) {
    m_SrcFormat = kLineGrey;
  } else if (format == VX_DIB_Rgb || format == VX_DIB_Rgb32) {
    m_SrcFormat = kLineBgr;
  } else {
    if (format != VX_DIB_Argb && !m_pFrame->ConvertFormat(VX_DIB_Argb)) return VXCODEC_ERR_FORMAT;
    m_SrcFormat = kLineBgra;
  }
  m_Line.assign((size_t)m_pFrame->GetWidth() * 3 + 4, 0);
  m_SrcRow = m_Clip.top;
  return VXCODEC_TOBECONTINUE;
}

void vx_progressive_decoder::ReadPixel(const uint8_t* p, int* c) const {
  switch (m_SrcFormat) {
    case kLineGrey:
      c[0] = c[1] = c[2] = p[0];
      c[3] = 255;
      break;
    case kLineBgr:
      c[0] = p[0];
      c[1] = p[1];
      c[2] = p[2];
      c[3] = 255;
      break;
    case kLineRgb:
      c[0] = p[2];
      c[1] = p[1];
      c[2] = p[0];
      c[3] = 255;
      break;
    case kLineBgra:
      c[0] = p[0];
      c[1] = p[1];
      c[2] = p[2];
      c[3] = p[3];
      break;
    case kLineCmyk: {
      int r, g, b;
      // Adobe files store the inks inverted.
      vx_cmyk_to_srgb_adobe_1(255 - p[0], 255 - p[1], 255 - p[2], 255 - p[3], r, g, b);
      c[0] = b;
      c[1] = g;
      c[2] = r;
      c[3] = 255;
      break;
    }
    case kLinePalette: {
      const uint32_t e = m_SrcPalette[p[0]];
      c[0] = (int)(e & 0xFF);
      c[1] = (int)((e >> 8) & 0xFF);
      c[2] = (int)((e >> 16) & 0xFF);
      c[3] = (int)(e >> 24);
      break;
    }
  }
}

uint8_t vx_progressive_decoder::NearestPaletteIndex(int r, int g, int b) {
  const int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
  int16_t& cached = m_PaletteCache[(size_t)key];
  if (cached >= 0) return (uint8_t)cached;
  // The centre of the cache cell, so that the answer does not depend on
  // which colour of the cell came first.
  const int cr = (r & ~3) | 2, cg = (g & ~3) | 2, cb = (b & ~3) | 2;
  int best = 0, best_dist = 0x7FFFFFFF;
  for (int i = 0; i < 256; i++) {
    const uint32_t e = m_pDevice->GetPaletteEntry(i);
    const int dr = (int)((e >> 16) & 0xFF) - cr, dg = (int)((e >> 8) & 0xFF) - cg,
              db = (int)(e & 0xFF) - cb;
    const int dist = dr * dr + dg * dg + db * db;
    if (dist < best_dist) {
      best_dist = dist;
      best = i;
    }
  }
  cached = (int16_t)best;
  return (uint8_t)best;
}

// One destination pixel from the weighted sums of blue, green, red and
// alpha; `alpha_sums` hold the colours weighted by alpha as well, so that
// transparent pixels lend no colour to their neighbours.
void vx_progressive_decoder::WritePixel(uint8_t* out, const int64_t* sum,
                                        const int64_t* alpha_sums) {
  int c[4];
  for (int i = 0; i < 4; i++)
    c[i] = (int)std::min<int64_t>(255, std::max<int64_t>(0, sum[i] >> 16));
  const bool has_alpha = m_SrcFormat == kLineBgra || m_SrcFormat == kLinePalette;
  if (has_alpha && alpha_sums[3] > 0) {
    for (int i = 0; i < 3; i++)
      c[i] = (int)std::min<int64_t>(255, (alpha_sums[i] + alpha_sums[3] / 2) / alpha_sums[3]);
  }
  switch (m_pDevice->GetFormat()) {
    case VX_DIB_8bppIndexed:
    case VX_DIB_8bppMask:
      if (!m_PaletteCache.empty())
        out[0] = NearestPaletteIndex(c[2], c[1], c[0]);
      else
        out[0] = (uint8_t)(m_SrcFormat == kLineGrey ? c[0] : vx_rgb_to_gray(c[2], c[1], c[0]));
      break;
    case VX_DIB_Argb:
      if (has_alpha) out[3] = (uint8_t)c[3];
      // fall through
    default:
      out[0] = (uint8_t)c[0];
      out[1] = (uint8_t)c[1];
      out[2] = (uint8_t)c[2];
      break;
  }
}

void vx_progressive_decoder::ReSampleScanline(const uint8_t* src, uint8_t* dest) {
  static const int kBytes[] = {1, 3, 3, 4, 4, 1};
  const int bytes = kBytes[m_SrcFormat];
  const int step = m_pDevice->GetBPP() / 8;
  const uint8_t* line = src + (size_t)m_Clip.left * bytes;
  uint8_t* out = dest + (size_t)m_DestLeft * step;
  if (m_DestWidth == m_Clip.Width() && CopyLine(line, out)) return;
  for (int x = 0; x < m_DestWidth; x++, out += step) {
    int64_t sum[4] = {0, 0, 0, 0}, alpha_sums[4] = {0, 0, 0, 0};
    auto add = [&](int index, int weight) {
      int c[4];
      ReadPixel(line + (size_t)index * bytes, c);
      const int64_t wa = (int64_t)weight * c[3];
      for (int i = 0; i < 4; i++) {
        sum[i] += (int64_t)weight * c[i];
        alpha_sums[i] += wa * (i < 3 ? c[i] : 1);
      }
    };
    if (m_bUseHorzTable) {
      const VX_TwoTap& t = m_HorzTable[x];
      add(t.src0, t.weight0);
      if (t.weight1) add(t.src1, t.weight1);
    } else {
      const int first = m_WeightTable.GetFirst(x), last = m_WeightTable.GetLast(x);
      const int* w = m_WeightTable.GetWeights(x);
      for (int j = first; j <= last; j++) add(j, w[j - first]);
    }
    WritePixel(out, sum, alpha_sums);
  }
}

// A line at its own width: every pixel as it is, converted to the
// destination's layout (what the tables give at a scale of 1, faster).
bool vx_progressive_decoder::CopyLine(const uint8_t* line, uint8_t* out) const {
  if (!m_PaletteCache.empty() || m_SrcFormat == kLineCmyk || m_SrcFormat == kLinePalette)
    return false;
  const VX_DibFormat format = m_pDevice->GetFormat();
  const int width = m_DestWidth;
  if (format == VX_DIB_8bppIndexed || format == VX_DIB_8bppMask) {
    if (m_SrcFormat == kLineGrey) {
      memcpy(out, line, (size_t)width);
      return true;
    }
    const int bytes = m_SrcFormat == kLineBgra ? 4 : 3;
    const int r = m_SrcFormat == kLineRgb ? 0 : 2, b = 2 - r;
    for (int x = 0; x < width; x++, line += bytes)
      out[x] = (uint8_t)vx_rgb_to_gray(line[r], line[1], line[b]);
    return true;
  }
  const int step = m_pDevice->GetBPP() / 8;
  const bool alpha = format == VX_DIB_Argb && m_SrcFormat == kLineBgra;
  for (int x = 0; x < width; x++, out += step) {
    switch (m_SrcFormat) {
      case kLineGrey:
        out[0] = out[1] = out[2] = line[x];
        break;
      case kLineRgb:
        out[0] = line[3 * x + 2];
        out[1] = line[3 * x + 1];
        out[2] = line[3 * x];
        break;
      case kLineBgr:
        memcpy(out, line + 3 * x, 3);
        break;
      default:
        memcpy(out, line + 4 * x, 3);
        if (alpha) out[3] = line[4 * x + 3];
        break;
    }
  }
  return true;
}

// One source line of the clip box into its destination row; with
// `fill_rows`, the rows between it and the lines around it as well.
void vx_progressive_decoder::PutLine(int src_line, const uint8_t* src, bool fill_rows) {
  const int ch = m_Clip.Height();
  const int rel = src_line - m_Clip.top;
  if (rel < 0 || rel >= ch) return;
  const int row = (int)((int64_t)rel * m_DestHeight / ch);
  ReSampleScanline(src, m_pDevice->GetBuffer() + (size_t)(m_DestTop + row) * m_pDevice->GetPitch());
  if (fill_rows && m_DestHeight > ch) ResampleVert(row);
}

// Rows of the region (counted from its top) around row `row`, which has
// just been drawn: with interpolation, those above it that blend it with
// the row drawn before, and those below the last line that repeat it;
// without, those down to the next line repeat it.
void vx_progressive_decoder::ResampleVert(int row) {
  const size_t step = (size_t)m_pDevice->GetBPP() / 8;
  const size_t bytes = (size_t)m_DestWidth * step, at = (size_t)m_DestLeft * step;
  const size_t pitch = m_pDevice->GetPitch();
  uint8_t* base = m_pDevice->GetBuffer() + (size_t)m_DestTop * pitch + at;
  const uint8_t* drawn = base + (size_t)row * pitch;
  // Palette indexes cannot be blended.
  const bool blend = m_bInterpolate && m_PaletteCache.empty();
  if (blend) {
    // 32-bit pixels without alpha keep their fourth byte.
    const bool skip_fourth = m_pDevice->GetFormat() == VX_DIB_Rgb32;
    for (int i = row - 1; i >= 0; i--) {
      const VX_TwoTap& t = m_VertTable[i];
      if (t.src1 != row || t.weight1 == 0) break;
      const uint8_t* a = base + (size_t)t.src0 * pitch;
      uint8_t* out = base + (size_t)i * pitch;
      for (size_t k = 0; k < bytes; k++) {
        if (skip_fourth && k % 4 == 3) continue;
        out[k] = (uint8_t)((t.weight0 * a[k] + t.weight1 * drawn[k]) >> 16);
      }
    }
  }
  for (int i = row + 1; i < m_DestHeight; i++) {
    const VX_TwoTap& t = m_VertTable[i];
    if (t.src0 != row || (blend && t.weight1 != 0)) break;
    memcpy(base + (size_t)i * pitch, drawn, bytes);
  }
}

int vx_progressive_decoder::ContinuePng(vxi_pause* pause) {
  vx_png_module* png = m_pCodecMgr->GetPngModule();
  const int size = m_pFile->GetSize();
  while (m_offSet < size) {
    const int block = std::min(size - m_offSet, kBlock);
    m_Buffer.resize((size_t)block);
    if (!m_pFile->ReadAt(m_offSet, m_Buffer.data(), block)) return Fail(VXCODEC_ERR_READ);
    m_offSet += block;
    if (!png->Input(m_pPngContext, m_Buffer.data(), (VX_DWORD)block, nullptr))
      return Fail(VXCODEC_ERROR);
    if (m_offSet < size && pause && pause->NeedToPauseNow()) return m_Status = VXCODEC_TOBECONTINUE;
  }
  if (m_PngPasses > 1) PutPngRows(m_SrcHeight);
  return Fail(VXCODEC_DECODE_FINISH);
}

int vx_progressive_decoder::ContinueFrame(vxi_pause* pause) {
  const VX_DibFormat format = m_pFrame->GetFormat();
  while (true) {
    if (m_SrcRow >= m_Clip.bottom) return Fail(VXCODEC_DECODE_FINISH);
    const uint8_t* row = m_pFrame->GetScanline(m_SrcRow);
    const uint8_t* line = row;
    if (format == VX_DIB_1bppIndexed) {
      for (int x = 0; x < m_pFrame->GetWidth(); x++)
        m_Line[(size_t)x] = (row[x / 8] >> (7 - x % 8)) & 1;
      line = m_Line.data();
    } else if (format == VX_DIB_Rgb32) {
      for (int x = 0; x < m_pFrame->GetWidth(); x++) memcpy(&m_Line[(size_t)x * 3], row + 4 * x, 3);
      line = m_Line.data();
    }
    PutLine(m_SrcRow, line, true);
    m_SrcRow++;
    if (pause && pause->NeedToPauseNow()) return m_Status = VXCODEC_TOBECONTINUE;
  }
}

int vx_progressive_decoder::ContinueDecode(vxi_pause* pause) {
  if (m_Status != VXCODEC_TOBECONTINUE) return VXCODEC_ERROR;
  if (m_ImageType == VXCODEC_IMAGE_PNG) return ContinuePng(pause);
  if (m_pFrame) return ContinueFrame(pause);
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  while (true) {
    if (m_SrcRow >= m_Clip.bottom) return Fail(VXCODEC_DECODE_FINISH);
    if (!jpeg->ReadScanline(m_pJpegContext, m_Line.data())) {
      // A file that ends early leaves the rest of the region as it was.
      if (!JpegReadMoreData()) return Fail(VXCODEC_DECODE_FINISH);
      continue;
    }
    if (m_SrcRow >= m_Clip.top) PutLine(m_SrcRow, m_Line.data(), true);
    m_SrcRow++;
    if (pause && pause->NeedToPauseNow()) return m_Status = VXCODEC_TOBECONTINUE;
  }
}
