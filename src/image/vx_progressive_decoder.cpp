// Progressive decoding of JPEG files into a region of a bitmap: the file
// is fed to the JPEG module in blocks, decoded at 1/2, 1/4 or 1/8 size
// when the region is that much smaller, and resampled line by line.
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

vx_progressive_decoder::~vx_progressive_decoder() { FinishJpeg(); }

void vx_progressive_decoder::FinishJpeg() {
  if (m_pJpegContext) m_pCodecMgr->GetJpegModule()->Finish(m_pJpegContext);
  m_pJpegContext = nullptr;
}

int vx_progressive_decoder::Fail(int status) {
  FinishJpeg();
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
  m_pFile = reader;
  m_offSet = 0;
  m_SrcWidth = m_SrcHeight = m_SrcComponents = m_SrcBPC = 0;
  m_Clip.Reset();
  m_DestLeft = m_DestTop = m_DestWidth = m_DestHeight = 0;
  m_SrcRow = 0;
  m_ImageType = VXCODEC_IMAGE_UNKNOWN;
  (void)type;  // only JPEG files are detected, whatever type was given
  vx_jpeg_module* jpeg = m_pCodecMgr ? m_pCodecMgr->GetJpegModule() : nullptr;
  if (!jpeg) return Fail(VXCODEC_ERR_MEMORY);
  m_pJpegContext = jpeg->Start();
  if (!m_pJpegContext) return Fail(VXCODEC_ERR_MEMORY);
  m_Buffer.clear();
  if (!ReadMoreData()) return Fail(m_pFile->GetSize() > 0 ? VXCODEC_ERR_READ : VXCODEC_ERR_FORMAT);
  while (true) {
    int w = 0, h = 0, comps = 0;
    int r = jpeg->ReadHeader(m_pJpegContext, &w, &h, &comps, attribute);
    if (r == 2) {
      if (!ReadMoreData()) return Fail(VXCODEC_ERR_FORMAT);
      continue;
    }
    if (r != 0 || w <= 0 || h <= 0 || (comps != 1 && comps != 3 && comps != 4))
      return Fail(VXCODEC_ERR_FORMAT);
    m_SrcWidth = w;
    m_SrcHeight = h;
    m_SrcComponents = comps;
    break;
  }
  m_pFile = reader;
  m_SrcBPC = 8;
  m_Clip = vx_rect(0, 0, m_SrcWidth, m_SrcHeight);
  m_ImageType = VXCODEC_IMAGE_JPG;
  return m_Status = VXCODEC_IMAGE_INFO_LOADED;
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
  if (m_ImageType != VXCODEC_IMAGE_JPG) return VXCODEC_ERROR;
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
  vx_rect bitmap(0, 0, dib->GetWidth(), dib->GetHeight());
  vx_rect dest = region;
  dest.Intersect(bitmap);
  if (dest.IsEmpty()) return VXCODEC_ERR_PARAMS;
  // Where the region reaches beyond the bitmap, the clip box shrinks in
  // proportion so that the visible part keeps its scale.
  const double sx = (double)m_Clip.Width() / width, sy = (double)m_Clip.Height() / height;
  m_Clip.left += (int)floor((dest.left - region.left) * sx);
  m_Clip.right -= (int)floor((region.right - dest.right) * sx);
  m_Clip.top += (int)floor((dest.top - region.top) * sy);
  m_Clip.bottom -= (int)floor((region.bottom - dest.bottom) * sy);
  if (m_Clip.IsEmpty()) return VXCODEC_ERR_PARAMS;
  m_pDevice = dib;
  m_bInterpolate = interpolate;
  m_DestLeft = dest.left;
  m_DestTop = dest.top;
  m_DestWidth = dest.Width();
  m_DestHeight = dest.Height();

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

  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  while (!jpeg->StartScanline(m_pJpegContext, d)) {
    if (!ReadMoreData()) return Fail(VXCODEC_ERROR);
  }
  m_Line.assign(((size_t)scaled_w * m_SrcComponents + 3) / 4 * 4, 0);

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
  m_SrcRow = 0;
  m_LastDestRow = -1;
  return m_Status = VXCODEC_TOBECONTINUE;
}

void vx_progressive_decoder::ResampleLine(const uint8_t* src, uint8_t* dest) const {
  const int comps = m_SrcComponents;
  const int step = m_pDevice->GetBPP() / 8;
  uint8_t* out = dest + (size_t)m_DestLeft * step;
  for (int x = 0; x < m_DestWidth; x++, out += step) {
    const std::vector<int>& w = m_ColWeights[x];
    int sum[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < w.size(); k++) {
      const uint8_t* p = src + (size_t)(m_Clip.left + m_ColStart[x] + (int)k) * comps;
      int c[3];
      if (comps == 1) {
        c[0] = c[1] = c[2] = p[0];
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
      for (int i = 0; i < 3; i++) sum[i] += w[k] * c[i];
    }
    int b = std::min(255, sum[0] >> 16), g = std::min(255, sum[1] >> 16),
        r = std::min(255, sum[2] >> 16);
    if (step == 1) {
      out[0] = (uint8_t)(comps == 1 ? b : vx_rgb_to_gray(r, g, b));
    } else {
      out[0] = (uint8_t)b;
      out[1] = (uint8_t)g;
      out[2] = (uint8_t)r;
    }
  }
}

int vx_progressive_decoder::ContinueDecode(vxi_pause* pause) {
  if (m_Status != VXCODEC_TOBECONTINUE) return VXCODEC_ERROR;
  vx_jpeg_module* jpeg = m_pCodecMgr->GetJpegModule();
  const int ch = m_Clip.Height();
  while (true) {
    if (m_SrcRow >= m_Clip.bottom) return Fail(VXCODEC_DECODE_FINISH);
    if (!jpeg->ReadScanline(m_pJpegContext, m_Line.data())) {
      // A file that ends early leaves the rest of the region as it was.
      if (!ReadMoreData()) return Fail(VXCODEC_DECODE_FINISH);
      continue;
    }
    if (m_SrcRow >= m_Clip.top) {
      const int line = m_SrcRow - m_Clip.top;
      const int row = m_DestTop + (int)((int64_t)line * m_DestHeight / ch);
      const int next = m_DestTop + (int)((int64_t)(line + 1) * m_DestHeight / ch);
      uint8_t* dest = m_pDevice->GetBuffer() + (size_t)row * m_pDevice->GetPitch();
      ResampleLine(m_Line.data(), dest);
      // Enlarging: the rows up to the next source line repeat this one.
      const size_t bytes = (size_t)m_DestWidth * (m_pDevice->GetBPP() / 8);
      const size_t at = (size_t)m_DestLeft * (m_pDevice->GetBPP() / 8);
      for (int y = row + 1; y < next && y < m_DestTop + m_DestHeight; y++)
        memcpy(m_pDevice->GetBuffer() + (size_t)y * m_pDevice->GetPitch() + at, dest + at, bytes);
    }
    m_SrcRow++;
    if (pause && pause->NeedToPauseNow()) return m_Status = VXCODEC_TOBECONTINUE;
  }
}
