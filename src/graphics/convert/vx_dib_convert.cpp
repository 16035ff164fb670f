#include "vx/vx_dib_convert.h"

#include <string.h>

#include <vector>

#include "vx/vx_codec.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_icc.h"
#include "vx/vx_util.h"

namespace {

// The transform to use: only when the context has an ICC module.
void* UsableTransform(void* transform) {
  if (!transform) return nullptr;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  return (mgr && mgr->GetIccModule()) ? transform : nullptr;
}

void Translate(void* transform, uint8_t* out, const uint8_t* in, int pixels) {
  VX_GetCodecMgr()->GetIccModule()->TranslateScanline(transform, out, in, pixels);
}

inline int Bit(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// A CMYK word as the bytes C, M, Y, K.
inline void CmykBytes(uint32_t cmyk, uint8_t* out) {
  out[0] = (uint8_t)(cmyk >> 24);
  out[1] = (uint8_t)(cmyk >> 16);
  out[2] = (uint8_t)(cmyk >> 8);
  out[3] = (uint8_t)cmyk;
}

inline uint32_t CmykWord(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// B, G, R of a CMYK pixel.
inline void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr) {
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1(cmyk[0], cmyk[1], cmyk[2], cmyk[3], r, g, b);
  bgr[0] = (uint8_t)b;
  bgr[1] = (uint8_t)g;
  bgr[2] = (uint8_t)r;
}

// The source rectangle, read row by row.
struct Source {
  const vx_dib_source* dib;
  int left;
  int top;
  bool has_palette;
  bool cmyk;
  int count;  // palette entries: 2 or 256

  const uint8_t* Row(int i) const { return dib->GetScanline(top + i); }
  uint32_t Entry(int i) const { return dib->GetPalette()[i]; }
};

// Palette entries as pixels for a transform: RGB entries as B, G, R (3
// bytes), CMYK entries as C, M, Y, K (4 bytes).
std::vector<uint8_t> EntryPixels(const Source& s) {
  const int stride = s.cmyk ? 4 : 3;
  std::vector<uint8_t> px((size_t)s.count * stride);
  for (int i = 0; i < s.count; i++) {
    const uint32_t e = s.Entry(i);
    uint8_t* p = &px[(size_t)i * stride];
    if (s.cmyk) {
      CmykBytes(e, p);
    } else {
      p[0] = (uint8_t)e;
      p[1] = (uint8_t)(e >> 8);
      p[2] = (uint8_t)(e >> 16);
    }
  }
  return px;
}

// B, G, R of every palette entry (through the transform when there is one).
std::vector<uint8_t> PaletteBgr(const Source& s, void* transform) {
  std::vector<uint8_t> bgr((size_t)s.count * 3);
  if (transform) {
    std::vector<uint8_t> in = EntryPixels(s);
    std::vector<uint8_t> out((size_t)s.count * 4);
    Translate(transform, out.data(), in.data(), s.count);
    memcpy(bgr.data(), out.data(), bgr.size());
    return bgr;
  }
  for (int i = 0; i < s.count; i++) {
    const uint32_t e = s.Entry(i);
    uint8_t* p = &bgr[(size_t)i * 3];
    if (s.cmyk) {
      uint8_t c[4];
      CmykBytes(e, c);
      CmykToBgr(c, p);
    } else {
      p[0] = (uint8_t)e;
      p[1] = (uint8_t)(e >> 8);
      p[2] = (uint8_t)(e >> 16);
    }
  }
  return bgr;
}

// The colour table of a 1- or 8-bit source as B, G, R: its palette, or
// the grey ramp (1-bit: black and white) of a source without one.
std::vector<uint8_t> SourceBgr(const Source& s, void* transform) {
  if (s.has_palette) return PaletteBgr(s, transform);
  std::vector<uint8_t> bgr((size_t)s.count * 3);
  for (int i = 0; i < s.count; i++) {
    const uint8_t g = (uint8_t)(s.count == 2 ? (i ? 255 : 0) : i);
    bgr[(size_t)i * 3] = bgr[(size_t)i * 3 + 1] = bgr[(size_t)i * 3 + 2] = g;
  }
  return bgr;
}

// Greys of a 1- or 8-bit source's colours.
std::vector<uint8_t> SourceGray(const Source& s, void* transform) {
  std::vector<uint8_t> gray((size_t)s.count);
  if (s.has_palette && transform) {
    std::vector<uint8_t> in = EntryPixels(s);
    std::vector<uint8_t> out((size_t)s.count * 4);
    Translate(transform, out.data(), in.data(), s.count);
    memcpy(gray.data(), out.data(), gray.size());
    return gray;
  }
  std::vector<uint8_t> bgr = SourceBgr(s, nullptr);
  for (int i = 0; i < s.count; i++)
    gray[i] =
        (uint8_t)vx_rgb_to_gray(bgr[(size_t)i * 3 + 2], bgr[(size_t)i * 3 + 1], bgr[(size_t)i * 3]);
  return gray;
}

// Index of source pixel j of a 1- or 8-bit row.
inline int IndexAt(const Source& s, const uint8_t* row, int j) {
  return s.count == 2 ? Bit(row, s.left + j) : row[s.left + j];
}

int ToGray(uint8_t* dest, int pitch, int width, int height, const Source& s, void* transform) {
  const int bpp = s.dib->GetBPP();
  if (bpp <= 8) {
    std::vector<uint8_t> table = SourceGray(s, transform);
    for (int i = 0; i < height; i++) {
      const uint8_t* row = s.Row(i);
      if (!row) return 0;
      uint8_t* d = dest + (size_t)i * pitch;
      for (int j = 0; j < width; j++) d[j] = table[IndexAt(s, row, j)];
    }
    return 1;
  }
  const int sbpp = bpp / 8;
  std::vector<uint8_t> tmp((size_t)width * 4);
  for (int i = 0; i < height; i++) {
    const uint8_t* row = s.Row(i);
    if (!row) return 0;
    row += (size_t)s.left * sbpp;
    uint8_t* d = dest + (size_t)i * pitch;
    if (transform) {
      if (bpp == 24 || s.cmyk) {
        Translate(transform, d, row, width);
      } else {
        for (int j = 0; j < width; j++) Translate(transform, d + j, row + (size_t)j * 4, 1);
      }
      continue;
    }
    for (int j = 0; j < width; j++) {
      const uint8_t* p = row + (size_t)j * sbpp;
      uint8_t bgr[3];
      if (s.cmyk) {
        CmykToBgr(p, bgr);
        p = bgr;
      }
      d[j] = (uint8_t)vx_rgb_to_gray(p[2], p[1], p[0]);
    }
  }
  return 1;
}

int ToRgb(uint8_t* dest, int pitch, int dbpp, int width, int height, const Source& s,
          void* transform) {
  const int bpp = s.dib->GetBPP();
  if (bpp <= 8) {
    std::vector<uint8_t> table = SourceBgr(s, transform);
    for (int i = 0; i < height; i++) {
      const uint8_t* row = s.Row(i);
      if (!row) return 0;
      uint8_t* d = dest + (size_t)i * pitch;
      for (int j = 0; j < width; j++, d += dbpp)
        memcpy(d, &table[(size_t)IndexAt(s, row, j) * 3], 3);
    }
    return 1;
  }
  const int sbpp = bpp / 8;
  for (int i = 0; i < height; i++) {
    const uint8_t* row = s.Row(i);
    if (!row) return 0;
    row += (size_t)s.left * sbpp;
    uint8_t* d = dest + (size_t)i * pitch;
    if (s.cmyk) {
      if (transform && dbpp == 3) {
        Translate(transform, d, row, width);
      } else if (transform) {
        for (int j = 0; j < width; j++)
          Translate(transform, d + (size_t)j * dbpp, row + (size_t)j * 4, 1);
      } else {
        vx_cmyk_row_to_bgr(d, dbpp, row, width);
      }
      continue;
    }
    if (dbpp == 3 && sbpp == 3) {
      if (transform)
        Translate(transform, d, row, width);
      else
        memcpy(d, row, (size_t)width * 3);
      continue;
    }
    for (int j = 0; j < width; j++) memcpy(d + (size_t)j * dbpp, row + (size_t)j * sbpp, 3);
    if (!transform) continue;
    if (dbpp == 3) {
      std::vector<uint8_t> copy(d, d + (size_t)width * 3);
      Translate(transform, d, copy.data(), width);
    } else {
      for (int j = 0; j < width; j++) {
        uint8_t px[3];
        memcpy(px, d + (size_t)j * 4, 3);
        Translate(transform, d + (size_t)j * 4, px, 1);
      }
    }
  }
  return 1;
}

int ToCmyk(uint8_t* dest, int pitch, int width, int height, const Source& s, void* transform) {
  const int bpp = s.dib->GetBPP();
  if (bpp <= 8) {
    std::vector<uint8_t> table((size_t)s.count * 4);
    if (!s.has_palette) {
      // A mask or grey ramp: K is the inverse of the level.
      for (int i = 0; i < s.count; i++) {
        const int level = s.count == 2 ? (i ? 255 : 0) : i;
        table[(size_t)i * 4 + 3] = (uint8_t)(255 - level);
      }
    } else if (s.cmyk) {
      std::vector<uint8_t> px = EntryPixels(s);
      if (transform)
        Translate(transform, table.data(), px.data(), s.count);
      else
        table = px;
    } else {
      if (!transform) return 0;
      std::vector<uint8_t> px = EntryPixels(s);
      for (int i = 0; i < s.count; i++)
        Translate(transform, &table[(size_t)i * 4], &px[(size_t)i * 3], 1);
    }
    for (int i = 0; i < height; i++) {
      const uint8_t* row = s.Row(i);
      if (!row) return 0;
      uint8_t* d = dest + (size_t)i * pitch;
      for (int j = 0; j < width; j++)
        memcpy(d + (size_t)j * 4, &table[(size_t)IndexAt(s, row, j) * 4], 4);
    }
    return 1;
  }
  if (!s.cmyk && !transform) return 0;
  const int sbpp = bpp / 8;
  for (int i = 0; i < height; i++) {
    const uint8_t* row = s.Row(i);
    if (!row) return 0;
    row += (size_t)s.left * sbpp;
    uint8_t* d = dest + (size_t)i * pitch;
    if (s.cmyk && !transform) {
      memcpy(d, row, (size_t)width * 4);
    } else if (s.cmyk || bpp == 24) {
      Translate(transform, d, row, width);
    } else {
      for (int j = 0; j < width; j++)
        Translate(transform, d + (size_t)j * 4, row + (size_t)j * 4, 1);
    }
  }
  return 1;
}

// Indices of a palette source copied; 1-bit indices become bytes 0 and 1.
int CopyIndices(uint8_t* dest, int pitch, int width, int height, const Source& s) {
  for (int i = 0; i < height; i++) {
    const uint8_t* row = s.Row(i);
    if (!row) return 0;
    uint8_t* d = dest + (size_t)i * pitch;
    for (int j = 0; j < width; j++) d[j] = (uint8_t)IndexAt(s, row, j);
  }
  return 1;
}

uint32_t Distance(uint32_t a, uint32_t b) {
  const int dr = (int)((a >> 16) & 0xFF) - (int)((b >> 16) & 0xFF);
  const int dg = (int)((a >> 8) & 0xFF) - (int)((b >> 8) & 0xFF);
  const int db = (int)(a & 0xFF) - (int)(b & 0xFF);
  return (uint32_t)(dg * dg + db * db + dr * dr);
}

// True-colour RGB pixels to indices into a 256-colour palette.
int Quantise(uint8_t* dest, int pitch, int width, int height, const vx_dib_source* src, int left,
             int top, uint32_t* palette_out) {
  vx_palette pal;
  if (!pal.BuildPalette(src, 1)) return 0;
  const int n = pal.m_Count;
  uint32_t* codes = pal.m_pCodes;
  uint32_t* counts = pal.m_pCounts;
  const uint32_t* palette = pal.m_pPalette;
  for (int p = 0; p < n - 256; p++) {
    const uint32_t color = VX_PaletteCodeColor(codes[p]);
    uint32_t best = 0xFFFFFFFFu;
    int best_index = 0;
    for (int k = 0; k < 256; k++) {
      const uint32_t d = Distance(color, palette[k]);
      if (d < best) {
        best = d;
        best_index = k;
      }
    }
    counts[p] = (uint32_t)best_index;
  }
  // Codes are distinct, so a direct table answers what a search of the
  // sorted codes would.
  std::vector<uint8_t> index_of(4096, 0);
  for (int p = n - 1; p >= 0; p--) index_of[codes[p]] = (uint8_t)counts[p];
  const int sbpp = src->GetBPP() / 8;
  for (int i = 0; i < height; i++) {
    const uint8_t* row = src->GetScanline(top + i);
    if (!row) return 0;
    row += (size_t)left * sbpp;
    uint8_t* d = dest + (size_t)i * pitch;
    for (int j = 0; j < width; j++, row += sbpp)
      d[j] = index_of[(row[2] >> 4) << 8 | (row[1] >> 4) << 4 | (row[0] >> 4)];
  }
  memcpy(palette_out, palette, 256 * sizeof(uint32_t));
  return 1;
}

int ToIndexedRgb(uint8_t* dest, int pitch, int width, int height, const Source& s,
                 uint32_t* palette_out, void* transform) {
  const int bpp = s.dib->GetBPP();
  if (bpp <= 8) {
    if (!s.has_palette) return 0;
    std::vector<uint8_t> bgr = PaletteBgr(s, transform);
    for (int i = 0; i < s.count; i++) {
      const uint8_t* p = &bgr[(size_t)i * 3];
      palette_out[i] = transform || s.cmyk
                           ? 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]
                           : s.Entry(i);
    }
    return CopyIndices(dest, pitch, width, height, s);
  }
  if (s.cmyk) {
    vx_rect clip(s.left, s.top, s.left + width, s.top + height);
    vx_dib* copy = s.dib->CloneConvert(VX_DIB_Rgb, &clip, transform);
    if (!copy) return 0;
    const int ok = Quantise(dest, pitch, width, height, copy, 0, 0, palette_out);
    delete copy;
    return ok;
  }
  if (!Quantise(dest, pitch, width, height, s.dib, s.left, s.top, palette_out)) return 0;
  if (transform) {
    for (int i = 0; i < 256; i++) {
      uint8_t in[3] = {(uint8_t)palette_out[i], (uint8_t)(palette_out[i] >> 8),
                       (uint8_t)(palette_out[i] >> 16)};
      uint8_t out[4] = {0, 0, 0, 0};
      Translate(transform, out, in, 1);
      palette_out[i] =
          (palette_out[i] & 0xFF000000u) | (uint32_t)out[2] << 16 | (uint32_t)out[1] << 8 | out[0];
    }
  }
  return 1;
}

int ToIndexedCmyk(uint8_t* dest, int pitch, int width, int height, const Source& s,
                  uint32_t* palette_out, void* transform) {
  const int bpp = s.dib->GetBPP();
  if (bpp <= 8) {
    if (!s.has_palette) return 0;
    if (transform) {
      std::vector<uint8_t> in = EntryPixels(s);
      std::vector<uint8_t> out((size_t)s.count * 4);
      if (s.cmyk) {
        Translate(transform, out.data(), in.data(), s.count);
      } else {
        for (int i = 0; i < s.count; i++)
          Translate(transform, &out[(size_t)i * 4], &in[(size_t)i * 3], 1);
      }
      for (int i = 0; i < s.count; i++) palette_out[i] = CmykWord(&out[(size_t)i * 4]);
    } else {
      if (!s.cmyk) return 0;
      for (int i = 0; i < s.count; i++) palette_out[i] = s.Entry(i);
    }
    return CopyIndices(dest, pitch, width, height, s);
  }
  if (s.cmyk || !transform) return 0;
  if (!Quantise(dest, pitch, width, height, s.dib, s.left, s.top, palette_out)) return 0;
  for (int i = 0; i < 256; i++) {
    uint8_t in[3] = {(uint8_t)palette_out[i], (uint8_t)(palette_out[i] >> 8),
                     (uint8_t)(palette_out[i] >> 16)};
    uint8_t out[4] = {0, 0, 0, 0};
    Translate(transform, out, in, 1);
    palette_out[i] = CmykWord(out);
  }
  return 1;
}

// The hole-method quicksort of positions [lo, hi] by count, ascending.
void SortByCount(uint32_t* counts, uint32_t* codes, int lo, int hi) {
  while (lo < hi) {
    const uint32_t pivot_count = counts[lo];
    const uint32_t pivot_code = codes[lo];
    int i = lo, j = hi;
    while (i < j) {
      while (i < j && counts[j] >= pivot_count) j--;
      if (i < j) {
        counts[i] = counts[j];
        codes[i] = codes[j];
        i++;
      }
      while (i < j && counts[i] <= pivot_count) i++;
      if (i < j) {
        counts[j] = counts[i];
        codes[j] = codes[i];
        j--;
      }
    }
    counts[i] = pivot_count;
    codes[i] = pivot_code;
    SortByCount(counts, codes, lo, i - 1);
    lo = i + 1;
  }
}

}  // namespace

// ------------------------------------------------------------------ vx_palette

vx_palette::vx_palette() : m_pPalette(nullptr), m_pCodes(nullptr), m_pCounts(nullptr), m_Count(0) {}

vx_palette::~vx_palette() { Free(); }

void vx_palette::Free() {
  VX_FreeMemory(m_pPalette);
  VX_FreeMemory(m_pCodes);
  VX_FreeMemory(m_pCounts);
  m_pPalette = m_pCodes = m_pCounts = nullptr;
  m_Count = 0;
}

int vx_palette::BuildPalette(const vx_dib_source* src, int type) {
  if (!src) return 0;
  Free();
  m_pPalette = (uint32_t*)VX_AllocMemory(256 * sizeof(uint32_t));
  m_pCodes = (uint32_t*)VX_AllocMemory(4096 * sizeof(uint32_t));
  m_pCounts = (uint32_t*)VX_AllocMemory(4096 * sizeof(uint32_t));
  if (!m_pPalette || !m_pCodes || !m_pCounts) {
    Free();
    return 0;
  }
  memset(m_pPalette, 0, 256 * sizeof(uint32_t));
  memset(m_pCodes, 0, 4096 * sizeof(uint32_t));
  memset(m_pCounts, 0, 4096 * sizeof(uint32_t));
  const int bpp = src->GetBPP() / 8;
  if (bpp < 3) return 0;
  for (int y = 0; y < src->GetHeight(); y++) {
    const uint8_t* row = src->GetScanline(y);
    if (!row) continue;
    for (int x = 0; x < src->GetWidth(); x++, row += bpp)
      m_pCounts[(row[2] >> 4) << 8 | (row[1] >> 4) << 4 | (row[0] >> 4)]++;
  }
  int n = 0;
  for (uint32_t code = 0; code < 4096; code++) {
    if (!m_pCounts[code]) continue;
    m_pCounts[n] = m_pCounts[code];
    m_pCodes[n] = code;
    n++;
  }
  for (int k = n; k < 4096; k++) m_pCounts[k] = m_pCodes[k] = 0;
  m_Count = n;
  SortByCount(m_pCounts, m_pCodes, 0, n - 1);
  for (int i = 0; i < 256; i++) {
    int p = n - 1 - i;
    if (p < 0) p += 256;
    // Only the exact colours are built (type 1); other kinds get them too.
    (void)type;
    m_pPalette[i] = VX_PaletteCodeColor(m_pCodes[p]);
    m_pCounts[p] = (uint32_t)i;
  }
  return 1;
}

// --------------------------------------------------------------- conversion

int VX_ConvertBuffer(VX_DibFormat dest_format, uint8_t* dest, int dest_pitch, int width, int height,
                     const vx_dib_source* src, int src_left, int src_top, uint32_t*& palette_out,
                     void* transform) {
  VX_ASSERT(dest_format != VX_DIB_1bppIndexed && dest_format != VX_DIB_1bppMask);
  if (!dest || !src || width <= 0 || height <= 0 || src_left < 0 || src_top < 0) return 0;
  if (width > src->GetWidth() - src_left || height > src->GetHeight() - src_top) return 0;
  const int dbits = dest_format & 0xFF;
  if (dbits != 8 && dbits != 24 && dbits != 32) return 0;
  if (dest_pitch < 0 || (int64_t)dest_pitch < (int64_t)width * (dbits / 8)) return 0;
  const int sbpp = src->GetBPP();
  if (sbpp != 1 && sbpp != 8 && sbpp != 24 && sbpp != 32) return 0;
  transform = UsableTransform(transform);

  Source s;
  s.dib = src;
  s.left = src_left;
  s.top = src_top;
  s.has_palette = src->GetPalette() != nullptr && !src->IsAlphaMask();
  s.cmyk = src->IsCmykImage();
  s.count = sbpp == 1 ? 2 : 256;

  const bool indexed_rgb =
      dest_format == VX_DIB_8bppIndexed || dest_format == VX_DIB_8bppIndexedAlpha;
  const bool indexed_cmyk =
      dest_format == VX_DIB_8bppCmykIndexed || dest_format == VX_DIB_8bppCmykIndexedAlpha;
  if ((indexed_rgb || indexed_cmyk) && sbpp == 8 && !s.has_palette) dest_format = VX_DIB_8bppMask;

  switch (dest_format) {
    case VX_DIB_8bppMask:
      return ToGray(dest, dest_pitch, width, height, s, transform);
    case VX_DIB_Rgb:
    case VX_DIB_RgbAlpha:
      return ToRgb(dest, dest_pitch, 3, width, height, s, transform);
    case VX_DIB_Rgb32:
    case VX_DIB_Argb:
      return ToRgb(dest, dest_pitch, 4, width, height, s, transform);
    case VX_DIB_Cmyk:
    case VX_DIB_Cmyka:
      return ToCmyk(dest, dest_pitch, width, height, s, transform);
    default:
      break;
  }
  if (!indexed_rgb && !indexed_cmyk) return 0;
  palette_out = (uint32_t*)VX_AllocMemory(256 * sizeof(uint32_t));
  if (!palette_out) return 0;
  memset(palette_out, 0, 256 * sizeof(uint32_t));
  if (indexed_rgb) return ToIndexedRgb(dest, dest_pitch, width, height, s, palette_out, transform);
  return ToIndexedCmyk(dest, dest_pitch, width, height, s, palette_out, transform);
}

// ------------------------------------------------------------ bitmap helpers

vx_dib* vx_dib_source::CloneConvert(VX_DibFormat format, const vx_rect* clip,
                                    void* transform) const {
  if (!transform && format == GetFormat()) return Clone(clip);
  // Nothing converts into 1 bit per pixel.
  if ((format & 0xFF) == 1) return nullptr;
  if (clip) {
    vx_dib* copy = Clone(clip);
    if (!copy) return nullptr;
    if (!copy->ConvertFormat(format, transform)) {
      delete copy;
      return nullptr;
    }
    return copy;
  }
  vx_dib* dib = new vx_dib;
  if (!dib->Create(m_Width, m_Height, format)) {
    delete dib;
    return nullptr;
  }
  int ok = 1;
  if (format & 0x200) {
    vx_dib* temp_mask = nullptr;
    const vx_dib_source* alpha = nullptr;
    if (HasAlpha()) {
      if (GetFormat() == VX_DIB_Argb)
        alpha = temp_mask = GetAlphaMask(nullptr);
      else
        alpha = m_pAlphaMask;
      if (!alpha) ok = 0;
    }
    if (ok) {
      if (format == VX_DIB_Argb)
        ok = alpha ? dib->LoadChannel(VX_DIB_Alpha, alpha, VX_DIB_Alpha)
                   : dib->LoadChannel(VX_DIB_Alpha, 255);
      else
        ok = dib->CopyAlphaMask(alpha, nullptr);
    }
    delete temp_mask;
  }
  uint32_t* palette = nullptr;
  if (ok)
    ok = VX_ConvertBuffer(format, dib->GetBuffer(), (int)dib->GetPitch(), m_Width, m_Height, this,
                          0, 0, palette, transform);
  if (ok && palette) dib->CopyPalette(palette, 1u << (dib->GetBPP() < 8 ? dib->GetBPP() : 8));
  VX_FreeMemory(palette);
  if (!ok) {
    delete dib;
    return nullptr;
  }
  return dib;
}

int vx_dib::ConvertFormat(VX_DibFormat format, void* transform) {
  // Converting a bitmap without pixels would read nothing and write the
  // result nowhere.
  if (!m_pBuffer) return 0;
  const VX_DibFormat old_format = GetFormat();
  if (!transform && format == old_format) return 1;
  // Nothing converts into 1 bit per pixel; refuse instead of stopping.
  if ((format & 0xFF) == 1) return 0;
  if (format == VX_DIB_8bppMask && old_format == VX_DIB_8bppIndexed && !m_pPalette) {
    m_AlphaFlag = VX_DIBFLAG_MASK;
    return 1;
  }
  if (format == VX_DIB_Argb && old_format == VX_DIB_Rgb32 && !transform) {
    m_AlphaFlag = VX_DIBFLAG_ALPHA;
    for (int y = 0; y < m_Height; y++) {
      uint8_t* p = m_pBuffer + (size_t)y * m_Pitch + 3;
      for (int x = 0; x < m_Width; x++, p += 4) *p = 0xFF;
    }
    return 1;
  }
  // A fresh bitmap holds the converted pixels until they replace these;
  // it follows the size limits of Create.
  vx_dib fresh;
  if (!fresh.Create(m_Width, m_Height, format)) return 0;
  if (format == VX_DIB_Argb) {
    memset(fresh.m_pBuffer, 0xFF, (size_t)fresh.m_Pitch * m_Height);
    if (m_pAlphaMask) {
      for (int y = 0; y < m_Height; y++) {
        const uint8_t* a = m_pAlphaMask->GetScanline(y);
        uint8_t* p = fresh.m_pBuffer + (size_t)y * fresh.m_Pitch + 3;
        for (int x = 0; x < m_Width; x++, p += 4) *p = a[x];
      }
    }
  } else if (format & 0x200) {
    if (old_format == VX_DIB_Argb) {
      vx_dib* mask = GetAlphaMask(nullptr);
      if (!mask) return 0;
      delete fresh.m_pAlphaMask;
      fresh.m_pAlphaMask = mask;
    } else if (m_pAlphaMask) {
      // The existing coverage moves over once the conversion succeeded.
      delete fresh.m_pAlphaMask;
      fresh.m_pAlphaMask = nullptr;
    }
  }
  uint32_t* palette = nullptr;
  if (!VX_ConvertBuffer(format, fresh.m_pBuffer, (int)fresh.m_Pitch, m_Width, m_Height, this, 0, 0,
                        palette, transform)) {
    VX_FreeMemory(palette);
    return 0;
  }
  if ((format & 0x200) && format != VX_DIB_Argb && !fresh.m_pAlphaMask) {
    fresh.m_pAlphaMask = m_pAlphaMask;
    m_pAlphaMask = nullptr;
  }
  VX_FreeMemory(fresh.m_pPalette);
  fresh.m_pPalette = nullptr;
  if (palette && (format & 0xFF) == 8 && !(format & 0x100)) {
    fresh.m_pPalette = palette;
    palette = nullptr;
  }
  VX_FreeMemory(palette);
  TakeOver(&fresh);
  return 1;
}

namespace {

int ChannelOffset(VX_DibChannel channel) {
  switch (channel) {
    case VX_DIB_Red:
    case VX_DIB_Yellow:
      return 2;
    case VX_DIB_Green:
    case VX_DIB_Magenta:
      return 1;
    case VX_DIB_Black:
    case VX_DIB_Alpha:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

// Converts this bitmap so that it has `channel`; false when it cannot.
static bool PrepareChannel(vx_dib* dib, VX_DibChannel channel) {
  if (channel == VX_DIB_Alpha) {
    if (dib->IsAlphaMask()) return dib->ConvertFormat(VX_DIB_8bppMask) != 0;
    return dib->ConvertFormat(dib->IsCmykImage() ? VX_DIB_Cmyka : VX_DIB_Argb) != 0;
  }
  if (dib->IsAlphaMask()) return false;
  if (dib->GetBPP() >= 24) return true;
  VX_DibFormat format;
  if (dib->HasAlpha())
    format = dib->IsCmykImage() ? VX_DIB_Cmyka : VX_DIB_Argb;
  else
    format = dib->IsCmykImage() ? VX_DIB_Cmyk : VX_DIB_Rgb;
  return dib->ConvertFormat(format) != 0;
}

int vx_dib::LoadChannel(VX_DibChannel dest_channel, int value) {
  if (!m_pBuffer) return 0;
  if (dest_channel < VX_DIB_Red || dest_channel > VX_DIB_Alpha) return 0;
  if (!PrepareChannel(this, dest_channel)) return 0;
  if (m_bpp == 8) {
    memset(m_pBuffer, value, (size_t)m_Pitch * m_Height);
    return 1;
  }
  if (dest_channel == VX_DIB_Alpha && m_pAlphaMask) {
    memset(m_pAlphaMask->m_pBuffer, value, (size_t)m_pAlphaMask->m_Pitch * m_Height);
    return 1;
  }
  const int offset = ChannelOffset(dest_channel);
  const int stride = m_bpp / 8;
  if (offset >= stride) return 0;
  for (int y = 0; y < m_Height; y++) {
    uint8_t* p = m_pBuffer + (size_t)y * m_Pitch + offset;
    for (int x = 0; x < m_Width; x++, p += stride) *p = (uint8_t)value;
  }
  return 1;
}

int vx_dib::LoadChannel(VX_DibChannel dest_channel, const vx_dib_source* src,
                        VX_DibChannel src_channel) {
  if (!m_pBuffer || !src) return 0;
  if (dest_channel < VX_DIB_Red || dest_channel > VX_DIB_Alpha) return 0;
  if (src_channel < VX_DIB_Red || src_channel > VX_DIB_Alpha) return 0;
  const vx_dib_source* source = src;
  vx_dib* temp = nullptr;
  int src_offset;
  if (src_channel == VX_DIB_Alpha) {
    if (!src->IsAlphaMask() && !src->HasAlpha()) return 0;
    if (src->GetBPP() == 1) {
      source = temp = src->CloneConvert(VX_DIB_8bppMask);
      if (!temp) return 0;
    }
    src_offset = src->GetFormat() == VX_DIB_Argb ? 3 : 0;
  } else {
    if (src->IsAlphaMask()) return 0;
    if (src->GetBPP() < 24) {
      VX_DibFormat format;
      if (src->IsCmykImage())
        format = src->HasAlpha() ? VX_DIB_Cmyka : VX_DIB_Cmyk;
      else
        format = src->HasAlpha() ? VX_DIB_RgbAlpha : VX_DIB_Rgb;
      source = temp = src->CloneConvert(format);
      if (!temp) return 0;
    }
    src_offset = ChannelOffset(src_channel);
  }
  if (!PrepareChannel(this, dest_channel)) {
    delete temp;
    return 0;
  }
  if (src_channel == VX_DIB_Alpha && source->GetAlphaMaskPtr()) {
    source = source->GetAlphaMaskPtr();
    src_offset = 0;
  }
  vx_dib* stretched = nullptr;
  if (source->GetWidth() != m_Width || source->GetHeight() != m_Height) {
    stretched = source->StretchTo(m_Width, m_Height, 0, nullptr);
    if (!stretched) {
      delete temp;
      return 0;
    }
    source = stretched;
  }
  const vx_dib* target = this;
  int dest_offset = ChannelOffset(dest_channel);
  if (dest_channel == VX_DIB_Alpha && m_pAlphaMask) {
    target = m_pAlphaMask;
    dest_offset = 0;
  }
  if (target->GetBPP() == 8) dest_offset = 0;
  const int src_stride = source->GetBPP() / 8;
  const int dest_stride = target->GetBPP() / 8;
  int ok = src_offset < src_stride && dest_offset < dest_stride;
  for (int y = 0; ok && y < m_Height; y++) {
    const uint8_t* s = source->GetScanline(y);
    if (!s) {
      ok = 0;
      break;
    }
    s += src_offset;
    uint8_t* d = target->m_pBuffer + (size_t)y * target->m_Pitch + dest_offset;
    for (int x = 0; x < m_Width; x++, s += src_stride, d += dest_stride) *d = *s;
  }
  delete stretched;
  delete temp;
  return ok;
}
