// The image source's lines: each decoded line converted into the layout the
// source hands out, and nearest-neighbour down-sampled lines.
#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_image_source_internal.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"

// Produces finished bitmap lines from the samples that loading prepared. SourceLine fetches the
// raw row, GetScanline converts it to the output depth, with TranslateScanline24bpp handling
// colour above 8 bits per pixel, and DownSampleScanline picks pixels from the converted row for a
// scaled destination. A null raw row means missing data and is filled with 0xFF bytes rather than
// reported. Converted rows share the object's line buffers, so a returned pointer holds its
// content only until the next line is requested.
const uint8_t* pdf_image_source::SourceLine(int line) const {
  if (line < 0 || line >= m_Height) return nullptr;
  if (m_pCachedBitmap) {
    int last = m_pCachedBitmap->GetHeight() - 1;
    return m_pCachedBitmap->GetScanline(line < last ? line : last);
  }
  if (m_pDecoder) {
    const uint8_t* decoded = m_pDecoder->GetScanline(line);
    // Flate hands lines out past the end of its data; those are missing.
    if (decoded && m_DecoderKind == PDF_IMAGEDEC_FLATE &&
        static_cast<vx_flate_scanline_decoder*>(m_pDecoder)->GetFirstEmptyLine() <= line)
      return nullptr;
    return decoded;
  }
  if (!m_pStreamAcc) return nullptr;
  uint64_t end = (uint64_t)(line + 1) * m_SrcPitch;
  if (end > m_pStreamAcc->GetSize()) return nullptr;
  return m_pStreamAcc->GetData() + (uint64_t)line * m_SrcPitch;
}

// Every component must lie within its range, ends included. With 250 to 255 for all three, (252,
// 255, 250) is keyed out but (252, 255, 249) stays opaque.
bool pdf_image_source::KeyMatches(const uint8_t* src, int x) const {
  for (int j = 0; j < m_nComponents; j++) {
    int value = (int)PDF_ImageSample(src, (uint64_t)x * m_nComponents + j, m_bpc);
    if (value < m_pCompData[j].m_ColorKeyMin || value > m_pCompData[j].m_ColorKeyMax) return false;
  }
  return true;
}

const uint8_t* pdf_image_source::GetScanline(int line) const {
  const uint8_t* src = SourceLine(line);
  if (!src) {
    // With a colour key the caller expects 32-bit lines, and m_Pitch is sized for them, so the
    // fill has to go to the wider buffer.
    uint8_t* out = m_pMaskedLine ? m_pMaskedLine : m_pLineBuf;
    memset(out, 0xFF, m_Pitch);
    return out;
  }
  int bits = m_bpc * m_nComponents;
  if (bits == 1) {
    if (m_bColorKey && !m_bImageMask) {
      uint32_t* out = (uint32_t*)m_pMaskedLine;
      uint32_t black = m_bHasPalette ? m_Palette[0] : 0xFF000000u;
      uint32_t white = m_bHasPalette ? m_Palette[1] : 0xFFFFFFFFu;
      for (int x = 0; x < m_Width; x++) {
        int v = (src[x >> 3] >> (7 - (x & 7))) & 1;
        bool keyed = v >= m_pCompData[0].m_ColorKeyMin && v <= m_pCompData[0].m_ColorKeyMax;
        // A keyed pixel becomes 0 altogether, colour and alpha. With a key of 1 to 1, white pixels
        // vanish and black ones stay opaque.
        out[x] = keyed ? 0 : (v ? white : black);
      }
      return m_pMaskedLine;
    }
    memset(m_pLineBuf, 0, m_Pitch);
    // Inverting also sets the padding bits, so the last byte is masked afterwards: at width 10,
    // 0xFF00 >> 2 cut to a byte is 0xC0, which keeps just the last two pixels.
    if (m_bImageMask && m_bDefaultDecode) {
      // Sample 0 paints; handed out as 1.
      for (uint32_t i = 0; i < m_SrcPitch; i++) m_pLineBuf[i] = (uint8_t)~src[i];
      // Bits past the last pixel stay clear.
      if (m_Width & 7) m_pLineBuf[m_SrcPitch - 1] &= (uint8_t)(0xFF00 >> (m_Width & 7));
    } else {
      memcpy(m_pLineBuf, src, m_SrcPitch);
    }
    return m_pLineBuf;
  }
  if (bits <= 8) {
    if (m_bpc == 8) {
      memcpy(m_pLineBuf, src, m_SrcPitch);
    } else {
      // Component 0 in the low bits of the index, as the palette is built.
      for (int x = 0; x < m_Width; x++) {
        int index = 0;
        for (int j = 0; j < m_nComponents; j++)
          index |= (int)PDF_ImageSample(src, (uint64_t)x * m_nComponents + j, m_bpc) << (m_bpc * j);
        m_pLineBuf[x] = (uint8_t)index;
      }
    }
    if (!m_bColorKey) return m_pLineBuf;
    uint8_t* out = m_pMaskedLine;
    for (int x = 0; x < m_Width; x++) {
      uint8_t index = m_pLineBuf[x];
      uint32_t color = m_bHasPalette ? m_Palette[index] : 0xFF000000u | index * 0x010101u;
      out[4 * x] = (uint8_t)color;
      out[4 * x + 1] = (uint8_t)(color >> 8);
      out[4 * x + 2] = (uint8_t)(color >> 16);
      out[4 * x + 3] = KeyMatches(src, x) ? 0 : 255;
    }
    return m_pMaskedLine;
  }
  // Above 8 bits per pixel: blue, green, red.
  if (m_bDecoderBGR) return src;
  if (m_pColorSpace) {
    TranslateScanline24bpp(m_pLineBuf, src);
  } else {
    // JPEG 2000 data without a space come as blue, green, red already.
    uint32_t bytes = (uint32_t)m_Width * 3;
    memcpy(m_pLineBuf, src, bytes < m_SrcPitch ? bytes : m_SrcPitch);
  }
  if (!m_bColorKey) return m_pLineBuf;
  // The key is tested on the samples as stored, whatever their width.
  uint8_t* out = m_pMaskedLine;
  for (int x = 0; x < m_Width; x++) {
    out[4 * x] = m_pLineBuf[3 * x];
    out[4 * x + 1] = m_pLineBuf[3 * x + 1];
    out[4 * x + 2] = m_pLineBuf[3 * x + 2];
    out[4 * x + 3] = KeyMatches(src, x) ? 0 : 255;
  }
  return m_pMaskedLine;
}

void pdf_image_source::TranslateScanline24bpp(uint8_t* dest, const uint8_t* src) const {
  if (m_bDefaultDecode && (m_Family == PDFCS_DEVICERGB || m_Family == PDFCS_CALRGB)) {
    if (m_bpc == 8) {
      for (int x = 0; x < m_Width; x++) {
        dest[3 * x] = src[3 * x + 2];
        dest[3 * x + 1] = src[3 * x + 1];
        dest[3 * x + 2] = src[3 * x];
      }
      return;
    }
    if (m_bpc == 16) {
      for (int x = 0; x < m_Width; x++) {
        // 16-bit samples are stored high byte first, and only that byte is kept: red at offset 0,
        // green at 2, blue at 4.
        dest[3 * x] = src[6 * x + 4];
        dest[3 * x + 1] = src[6 * x + 2];
        dest[3 * x + 2] = src[6 * x];
      }
      return;
    }
    if (m_bpc < 8) {
      int max = (1 << m_bpc) - 1;
      for (int x = 0; x < m_Width; x++) {
        for (int j = 0; j < 3; j++) {
          int s = (int)PDF_ImageSample(src, (uint64_t)x * 3 + j, m_bpc);
          // Scales to the full byte range and reverses the order: a 4-bit sample of 7 gives 7 *
          // 255 / 15 = 119, and red (j = 0) lands at offset 2.
          dest[3 * x + 2 - j] = (uint8_t)(s * 255 / max);
        }
      }
      return;
    }
  }
  if (m_bDefaultDecode && m_bpc == 8) {
    m_pColorSpace->TranslateImageLine(dest, src, m_Width, m_Width, m_Height);
    return;
  }
  // The general path applies the decode map to each sample. With 8 bits and Decode [1 0], sample
  // 51 becomes 1 - 51/255 = 0.8 before the colour space converts it.
  float color[PDF_IMAGE_MAX_COMPONENTS];
  for (int x = 0; x < m_Width; x++) {
    for (int j = 0; j < m_nComponents; j++) {
      uint32_t s = PDF_ImageSample(src, (uint64_t)x * m_nComponents + j, m_bpc);
      color[j] = m_pCompData[j].m_DecodeMin + (float)s * m_pCompData[j].m_DecodeStep;
    }
    float r = 0, g = 0, b = 0;
    m_pColorSpace->GetRGB(color, r, g, b);
    dest[3 * x] = PDF_ImageColorByte(b);
    dest[3 * x + 1] = PDF_ImageColorByte(g);
    dest[3 * x + 2] = PDF_ImageColorByte(r);
  }
}

// Writes one pixel of ARGB colour `color` at the destination depth.
static void _PutPixel(uint8_t* dest, int dest_bpp, int x, uint32_t color, int index) {
  switch (dest_bpp) {
    case 1:
      if (index)
        dest[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      else
        dest[x >> 3] &= (uint8_t) ~(0x80 >> (x & 7));
      break;
    case 8:
      dest[x] = (uint8_t)index;
      break;
    case 24:
      dest[3 * x] = (uint8_t)color;
      dest[3 * x + 1] = (uint8_t)(color >> 8);
      dest[3 * x + 2] = (uint8_t)(color >> 16);
      break;
    default:
      dest[4 * x] = (uint8_t)color;
      dest[4 * x + 1] = (uint8_t)(color >> 8);
      dest[4 * x + 2] = (uint8_t)(color >> 16);
      dest[4 * x + 3] = (uint8_t)(color >> 24);
      break;
  }
}

void pdf_image_source::DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width,
                                          int flip_x, int clip_left, int clip_width) const {
  if (clip_width <= 0 || dest_width <= 0) return;
  // Checked apart from GetScanline because a missing line must be filled at the destination's
  // depth: 10 pixels take 30 bytes at 24 bits and 2 bytes at 1 bit.
  const uint8_t* src = SourceLine(line);
  if (!src) {
    memset(dest, 0xFF, dest_bpp >= 8 ? (size_t)dest_bpp / 8 * clip_width : (clip_width + 7) / 8);
    return;
  }
  // The converted line is what every destination depth is taken from.
  const uint8_t* row = GetScanline(line);
  for (int j = 0; j < clip_width; j++) {
    // Maps a destination column to a source column, rounding down. With a source width of 1000,
    // dest_width 250, clip_left 10 and j 5, this is 15 * 1000 / 250 = 60, or 939 when flipped.
    int64_t pos = (int64_t)(clip_left + j) * m_Width / dest_width;
    if (pos < 0) pos = 0;
    if (pos >= m_Width) pos = m_Width - 1;
    int x = flip_x ? m_Width - 1 - (int)pos : (int)pos;
    uint32_t color = 0;
    int index = 0;
    switch (m_bpp) {
      case 1: {
        int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (m_bImageMask) {
          color = bit ? 0xFFFFFFFFu : 0;
          index = bit ? 0xFF : 0;
        } else {
          color = m_bHasPalette ? m_Palette[bit] : (bit ? 0xFFFFFFFFu : 0xFF000000u);
          index = bit ? 0xFF : 0;
        }
        break;
      }
      case 8:
        index = row[x];
        color = m_bHasPalette ? m_Palette[index] : 0xFF000000u | index * 0x010101u;
        break;
      case 24:
        color = 0xFF000000u | (uint32_t)row[3 * x + 2] << 16 | (uint32_t)row[3 * x + 1] << 8 |
                row[3 * x];
        // Brightness for 8-bit destinations. The weights add up to 256, so the shift maps white
        // back to 255, and pure red gives 76.
        index = (row[3 * x] * 29 + row[3 * x + 1] * 150 + row[3 * x + 2] * 77) >> 8;
        break;
      default:
        color = (uint32_t)row[4 * x + 3] << 24 | (uint32_t)row[4 * x + 2] << 16 |
                (uint32_t)row[4 * x + 1] << 8 | row[4 * x];
        index = (row[4 * x] * 29 + row[4 * x + 1] * 150 + row[4 * x + 2] * 77) >> 8;
        break;
    }
    // Writing starts at column 0 of dest, whatever clip_left is. At 1 bit, any nonzero index sets
    // the pixel.
    _PutPixel(dest, dest_bpp, j, color, dest_bpp == 1 ? (index != 0) : index);
  }
}
