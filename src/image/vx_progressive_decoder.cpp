// Progressive decoding of JPEG and PNG files into a region of a bitmap:
// the file is fed to the codec module in blocks, JPEG decoded at 1/2, 1/4
// or 1/8 size when the region is that much smaller, and every line
// resampled into the region.
#include "vx/vx_progressive_decoder.h"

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
  m_pDevice = nullptr;
  m_pFile = nullptr;
  m_Status = status;
  return status;
}

// Keeps the bytes the JPEG decoder has not consumed, appends the next
// block of the file and hands the whole to the decoder again.
bool vx_progressive_decoder::ReadMoreData() {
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
  m_SrcWidth = m_SrcHeight = m_SrcComponents = m_SrcBPC = 0;
  m_Clip.Reset();
  m_DestLeft = m_DestTop = m_DestWidth = m_DestHeight = 0;
  m_SrcRow = 0;
  m_PngPasses = 0;
  m_ImageType = VXCODEC_IMAGE_UNKNOWN;
  if (!m_pCodecMgr) return m_Status = VXCODEC_ERR_MEMORY;
  // The given type first, then every type we can decode.
  int status = VXCODEC_ERR_FORMAT;
  for (int t : {type, (int)VXCODEC_IMAGE_JPG, (int)VXCODEC_IMAGE_PNG}) {
    m_pFile = reader;
    m_offSet = 0;
    m_Buffer.clear();
    if (t == VXCODEC_IMAGE_JPG)
      status = DetectJpeg(attribute);
    else if (t == VXCODEC_IMAGE_PNG)
      status = DetectPng(attribute);
    else
      continue;
    if (status == VXCODEC_IMAGE_INFO_LOADED) {
      m_ImageType = t;
      m_pFile = reader;
      return m_Status = status;
    }
  }
  return Fail(status);
}

int vx_progressive_decoder::DetectJpeg(vx_dib_attribute* attribute) {
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  if (!jpeg) return VXCODEC_ERR_MEMORY;
  FinishJpeg();
  m_pJpegContext = jpeg->Start();
  if (!m_pJpegContext) return VXCODEC_ERR_MEMORY;
  if (!ReadMoreData()) {
    FinishJpeg();
    return m_pFile->GetSize() > 0 ? VXCODEC_ERR_READ : VXCODEC_ERR_FORMAT;
  }
  while (true) {
    int w = 0, h = 0, comps = 0;
    int r = jpeg->ReadHeader(m_pJpegContext, &w, &h, &comps, attribute);
    if (r == 2 && ReadMoreData()) continue;
    if (r != 0 || w <= 0 || h <= 0 || (comps != 1 && comps != 3 && comps != 4)) {
      FinishJpeg();
      return VXCODEC_ERR_FORMAT;
    }
    m_SrcWidth = w;
    m_SrcHeight = h;
    m_SrcComponents = comps;
    m_SrcBPC = 8;
    m_Clip = vx_rect(0, 0, w, h);
    return VXCODEC_IMAGE_INFO_LOADED;
  }
}

int vx_progressive_decoder::DetectPng(vx_dib_attribute* attribute) {
  vx_png_module* png = m_pCodecMgr->GetPngModule();
  if (!png) return VXCODEC_ERR_MEMORY;
  png->m_ReadHeaderFunc = PngHeader;
  png->m_AskScanlineBufFunc = PngAskRow;
  png->m_FillScanlineBufCompletedFunc = PngRowDone;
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
  return VXCODEC_IMAGE_INFO_LOADED;
}

int vx_progressive_decoder::PngHeader(void* client, int width, int height, int bpc, int passes,
                                      int* color_type, double* gamma) {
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
  const int bpp = self->m_pDevice->GetBPP();
  *color_type = bpp == 8 ? 0 : bpp == 24 ? 2 : 6;
  return 1;
}

int vx_progressive_decoder::PngAskRow(void* client, int line, VX_LPBYTE& buffer) {
  vx_progressive_decoder* self = (vx_progressive_decoder*)client;
  VX_ASSERT(self->m_pDevice != nullptr);
  buffer = nullptr;
  if (line < 0 || line >= self->m_SrcHeight) return 0;
  const bool whole = self->m_PngRows.size() > self->m_PngRowBytes;
  buffer = self->m_PngRows.data() + (whole ? (size_t)line * self->m_PngRowBytes : 0);
  return 1;
}

void vx_progressive_decoder::PngRowDone(void* client, int, int line) {
  vx_progressive_decoder* self = (vx_progressive_decoder*)client;
  VX_ASSERT(self->m_pDevice != nullptr);
  if (line < self->m_Clip.top || line >= self->m_Clip.bottom) return;
  const bool whole = self->m_PngRows.size() > self->m_PngRowBytes;
  self->PutLine(line, self->m_PngRows.data() + (whole ? (size_t)line * self->m_PngRowBytes : 0));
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
  if (m_ImageType != VXCODEC_IMAGE_JPG && m_ImageType != VXCODEC_IMAGE_PNG) return VXCODEC_ERROR;
  if (count) *count = 1;
  return m_Status = VXCODEC_FRAMES_READY;
}

int vx_progressive_decoder::StartDecode(vx_dib* dib, int left, int top, int width, int height,
                                        int frame, VX_BOOL interpolate) {
  if (m_Status != VXCODEC_FRAMES_READY) return VXCODEC_ERROR;
  if (!dib || dib->GetBPP() < 8 || !dib->GetBuffer() || frame != 0) return VXCODEC_ERR_PARAMS;
  // A palette bitmap cannot take colours from a resampled line.
  if (dib->GetBPP() == 8 && dib->GetPalette()) return VXCODEC_ERR_PARAMS;
  // A size of 0 would be divided by below.
  if (m_Clip.IsEmpty() || width < 1 || width > 65535 || height < 1 || height > 65535)
    return VXCODEC_ERR_PARAMS;
  vx_rect region(left, top, left + width, top + height);
  vx_rect dest = region;
  dest.Intersect(vx_rect(0, 0, dib->GetWidth(), dib->GetHeight()));
  if (dest.IsEmpty()) return VXCODEC_ERR_PARAMS;
  // Where the region reaches beyond the bitmap, the clip box shrinks in
  // proportion so that the visible part keeps its scale.
  const double sx = (double)m_Clip.Width() / width, sy = (double)m_Clip.Height() / height;
  m_Clip.left += (int)floor((dest.left - region.left) * sx);
  m_Clip.right -= (int)floor((region.right - dest.right) * sx);
  m_Clip.top += (int)floor((dest.top - region.top) * sy);
  m_Clip.bottom -= (int)floor((region.bottom - dest.bottom) * sy);
  if (m_Clip.IsEmpty()) return VXCODEC_ERR_PARAMS;
  m_DestLeft = dest.left;
  m_DestTop = dest.top;
  m_DestWidth = dest.Width();
  m_DestHeight = dest.Height();
  m_SrcRow = 0;

  if (m_ImageType == VXCODEC_IMAGE_PNG) {
    m_pDevice = dib;
    if (!StartPng()) return Fail(VXCODEC_ERR_MEMORY);
    BuildWeights(interpolate);
    return m_Status = VXCODEC_TOBECONTINUE;
  }

  // The largest DCT reduction that still leaves at least as many pixels as
  // the region has, so that the resampling never enlarges what was shrunk.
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
  m_pDevice = dib;
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  while (!jpeg->StartScanline(m_pJpegContext, d)) {
    if (!ReadMoreData()) return Fail(VXCODEC_ERROR);
  }
  m_Line.assign(((size_t)scaled_w * m_SrcComponents + 3) / 4 * 4, 0);
  m_bSrcBGR = false;
  m_bSrcAlpha = false;
  BuildWeights(interpolate);
  return m_Status = VXCODEC_TOBECONTINUE;
}

bool vx_progressive_decoder::StartPng() {
  FinishPng();
  vx_png_module* png = m_pCodecMgr->GetPngModule();
  if (!png) return false;
  png->m_ReadHeaderFunc = PngHeader;
  png->m_AskScanlineBufFunc = PngAskRow;
  png->m_FillScanlineBufCompletedFunc = PngRowDone;
  m_pPngContext = png->Start(this);
  if (!m_pPngContext) return false;
  m_offSet = 0;
  const int bpp = m_pDevice->GetBPP();
  m_SrcComponents = bpp == 8 ? 1 : bpp == 24 ? 3 : 4;
  m_bSrcBGR = true;
  m_bSrcAlpha = m_SrcComponents == 4;
  m_PngRowBytes = ((size_t)m_SrcComponents * m_SrcWidth + 3) / 4 * 4;
  // Interlaced files keep every row, bounded like any decoded image.
  const size_t rows = m_PngPasses > 1 ? (size_t)m_SrcHeight : 1;
  if (rows > 1 && (uint64_t)m_PngRowBytes * rows > VX_DIB_MAX_BYTES) return false;
  m_PngRows.assign(m_PngRowBytes * rows + (rows > 1 ? 1 : 0), 0);
  return true;
}

void vx_progressive_decoder::BuildWeights(VX_BOOL interpolate) {
  // Horizontal weights (16.16) from the clip columns onto the region.
  const int cw = m_Clip.Width(), dw = m_DestWidth;
  const double scale = (double)cw / dw;
  m_ColStart.assign(dw, 0);
  m_ColWeights.assign(dw, {});
  for (int x = 0; x < dw; x++) {
    std::vector<int>& w = m_ColWeights[x];
    if (scale < 1) {
      const double p = x * scale + scale / 2;
      if (!interpolate) {
        m_ColStart[x] = std::min((int)floor(p), cw - 1);
        w.push_back(65536);
        continue;
      }
      int a = std::max(0, std::min((int)floor(p - 0.5), cw - 1));
      int b = std::max(0, std::min((int)floor(p + 0.5), cw - 1));
      m_ColStart[x] = a;
      if (a == b) {
        w.push_back(65536);
      } else {
        int second = (int)lround((p - a - 0.5) * 65536);
        w.push_back(65536 - second);
        w.push_back(second);
      }
      continue;
    }
    const double start = x * scale, end = (x + 1) * scale;
    int first = std::min((int)floor(start), cw - 1);
    int last = std::min((int)ceil(end), cw);
    m_ColStart[x] = first;
    int total = 0;
    for (int j = first; j < std::max(last, first + 1); j++) {
      double overlap = std::min<double>(j + 1, end) - std::max<double>(j, start);
      int weight = overlap > 0 ? (int)lround(overlap / scale * 65536) : 0;
      w.push_back(weight);
      total += weight;
    }
    if (total == 0) w.assign(1, 65536);
  }
}

void vx_progressive_decoder::ResampleLine(const uint8_t* src, uint8_t* dest) const {
  const int comps = m_SrcComponents;
  const int step = m_pDevice->GetBPP() / 8;
  const bool alpha_out = m_pDevice->GetFormat() == VX_DIB_Argb && m_bSrcAlpha;
  uint8_t* out = dest + (size_t)m_DestLeft * step;
  for (int x = 0; x < m_DestWidth; x++, out += step) {
    const std::vector<int>& w = m_ColWeights[x];
    int sum[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < w.size(); k++) {
      const uint8_t* p = src + (size_t)(m_Clip.left + m_ColStart[x] + (int)k) * comps;
      int c[4] = {0, 0, 0, 255};
      if (comps == 1) {
        c[0] = c[1] = c[2] = p[0];
      } else if (m_bSrcBGR) {
        c[0] = p[0];
        c[1] = p[1];
        c[2] = p[2];
        if (m_bSrcAlpha) c[3] = p[3];
      } else if (comps == 3) {
        c[0] = p[2];  // blue
        c[1] = p[1];
        c[2] = p[0];
      } else {
        int r, g, b;
        // Adobe files store the inks inverted.
        vx_cmyk_to_srgb_adobe_1(255 - p[0], 255 - p[1], 255 - p[2], 255 - p[3], r, g, b);
        c[0] = b;
        c[1] = g;
        c[2] = r;
      }
      for (int i = 0; i < 4; i++) sum[i] += w[k] * c[i];
    }
    int b = std::min(255, sum[0] >> 16), g = std::min(255, sum[1] >> 16),
        r = std::min(255, sum[2] >> 16);
    if (step == 1) {
      out[0] = (uint8_t)(comps == 1 ? b : vx_rgb_to_gray(r, g, b));
    } else {
      out[0] = (uint8_t)b;
      out[1] = (uint8_t)g;
      out[2] = (uint8_t)r;
      if (alpha_out) out[3] = (uint8_t)std::min(255, sum[3] >> 16);
    }
  }
}

// One source line of the clip box into its destination row; when the
// region is taller, the rows up to the next source line repeat it.
void vx_progressive_decoder::PutLine(int src_line, const uint8_t* src) {
  const int ch = m_Clip.Height();
  const int line = src_line - m_Clip.top;
  const int row = m_DestTop + (int)((int64_t)line * m_DestHeight / ch);
  const int next = m_DestTop + (int)((int64_t)(line + 1) * m_DestHeight / ch);
  uint8_t* dest = m_pDevice->GetBuffer() + (size_t)row * m_pDevice->GetPitch();
  ResampleLine(src, dest);
  const size_t step = (size_t)m_pDevice->GetBPP() / 8;
  const size_t bytes = (size_t)m_DestWidth * step, at = (size_t)m_DestLeft * step;
  for (int y = row + 1; y < next && y < m_DestTop + m_DestHeight; y++)
    memcpy(m_pDevice->GetBuffer() + (size_t)y * m_pDevice->GetPitch() + at, dest + at, bytes);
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
  return Fail(VXCODEC_DECODE_FINISH);
}

int vx_progressive_decoder::ContinueDecode(vxi_pause* pause) {
  if (m_Status != VXCODEC_TOBECONTINUE) return VXCODEC_ERROR;
  if (m_ImageType == VXCODEC_IMAGE_PNG) return ContinuePng(pause);
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  while (true) {
    if (m_SrcRow >= m_Clip.bottom) return Fail(VXCODEC_DECODE_FINISH);
    if (!jpeg->ReadScanline(m_pJpegContext, m_Line.data())) {
      // A file that ends early leaves the rest of the region as it was.
      if (!ReadMoreData()) return Fail(VXCODEC_DECODE_FINISH);
      continue;
    }
    if (m_SrcRow >= m_Clip.top) PutLine(m_SrcRow, m_Line.data());
    m_SrcRow++;
    if (pause && pause->NeedToPauseNow()) return m_Status = VXCODEC_TOBECONTINUE;
  }
}
