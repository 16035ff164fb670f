/*
 * Implements bitmaps whose pixel format code carries both the depth and the alpha kind. The base
 * class holds the size, palette and alpha mask and reads pixels row by row through GetScanline;
 * the derived class adds a pixel buffer, its own or a caller's. Create has to succeed before there
 * are pixels to work on, and copying, cloning and mask building all go through it. A missing
 * palette table stands for a default gray or black and white one, so each palette user handles
 * both cases. Alpha lies inside the pixels for Argb and in a separate 8-bit mask for the other
 * alpha formats.
 */
#include "vx/vx_dib.h"

#include <string.h>

#include <algorithm>

#include "vx/vx_util.h"

namespace {

// True when a row of `width` pixels stays within 0x7FFFFFE0 bits. Only the
// depths of the bitmap formats are known; any other (0 among them, which
// would make the pitch 0) is refused.
inline bool RowFits(int width, int bpp) {
  if (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // Dividing the limit keeps the test free of overflow: at 32 bits the widest row is 67108863
  // pixels. The limit also leaves room for the 31 that DefaultPitch adds in int arithmetic.
  return width > 0 && 0x7FFFFFE0u / (unsigned)width >= (unsigned)bpp;
}

// Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32
// bytes, though the pixels fill only 30. The int product relies on RowFits having passed first.
inline uint32_t DefaultPitch(int width, int bpp) { return (uint32_t)((width * bpp + 31) / 32) * 4; }

// Bytes that hold the pixels of one row.
inline uint32_t RowBytes(int width, int bpp) { return (uint32_t)(((int64_t)width * bpp + 7) / 8); }

// Builds the word from single bytes, lowest first, so neither the host's byte order nor the
// alignment of p matters.
inline uint32_t ReadWord(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Reverse of ReadWord: an ARGB word ends up in memory as blue, green, red, alpha.
inline void WriteWord(uint8_t* p, uint32_t w) {
  p[0] = (uint8_t)w;
  p[1] = (uint8_t)(w >> 8);
  p[2] = (uint8_t)(w >> 16);
  p[3] = (uint8_t)(w >> 24);
}

// The CMYK word C << 24 | M << 16 | Y << 8 | K as the bytes C, M, Y, K.
inline void WriteCmyk(uint8_t* p, uint32_t cmyk) {
  p[0] = (uint8_t)(cmyk >> 24);
  p[1] = (uint8_t)(cmyk >> 16);
  p[2] = (uint8_t)(cmyk >> 8);
  p[3] = (uint8_t)cmyk;
}

// The weights add up to 100, so white stays 255 and the result fits a byte; pure red gives 30 *
// 255 / 100 = 76.
inline int RgbGray(uint32_t argb) {
  return (30 * (int)((argb >> 16) & 0xFF) + 59 * (int)((argb >> 8) & 0xFF) +
          11 * (int)(argb & 0xFF)) /
         100;
}

// Colour that an index means while no table is stored. In the CMYK words K is the low byte, so
// index 0 is full black and the highest index is no ink, the same dark to light order as the gray
// ramp. Index 128 of a plain 8-bit format gives 0xFF808080. The index is not checked here.
uint32_t DefaultPaletteEntry(VX_DibFormat format, int index) {
  switch (format) {
    case VX_DIB_1bppIndexed:
      return index ? 0xFFFFFFFFu : 0xFF000000u;
    case VX_DIB_1bppCmykIndexed:
      return index ? 0x00000000u : 0x000000FFu;
    case VX_DIB_8bppCmykIndexed:
    case VX_DIB_8bppCmykIndexedAlpha:
      return (uint32_t)(255 - index);
    default:
      return 0xFF000000u | (uint32_t)index * 0x010101u;
  }
}

// Intersection of (0, 0, width, height) with an optional clip.
vx_rect ClipRect(int width, int height, const vx_rect* clip) {
  vx_rect r(0, 0, width, height);
  if (clip) r.Intersect(*clip);
  return r;
}

}  // namespace

// ---------------------------------------------------------------- vx_dib_source

vx_dib_source::vx_dib_source()
    : m_pAlphaMask(nullptr),
      m_Width(0),
      m_Height(0),
      m_bpp(0),
      m_AlphaFlag(0),
      m_Pitch(0),
      m_pPalette(nullptr) {}

// The palette table and the alpha mask belong to the bitmap, which is why the copying methods
// duplicate them rather than share pointers.
vx_dib_source::~vx_dib_source() {
  if (m_pPalette) VX_FreeMemory(m_pPalette);
  delete m_pAlphaMask;
}

// Masks report 0 although they are 1 or 8 bits deep, because their values are coverage and not
// indices. The other palette methods use that 0 to turn masks away.
int vx_dib_source::PaletteSize() const {
  if (IsAlphaMask()) return 0;
  if (m_bpp == 1) return 2;
  if (m_bpp == 8) return 256;
  return 0;
}

// Turns the implied default colours into a real table, so that changing one entry leaves the rest
// as they were. An existing table is left alone.
void vx_dib_source::BuildPalette() {
  if (m_pPalette) return;
  int n = PaletteSize();
  if (!n) return;
  m_pPalette = (uint32_t*)VX_AllocMemoryOrAbort(sizeof(uint32_t) * n);
  for (int i = 0; i < n; i++) m_pPalette[i] = DefaultPaletteEntry(GetFormat(), i);
}

uint32_t vx_dib_source::GetPaletteEntry(int index) const {
  VX_ASSERT((GetBPP() == 1 || GetBPP() == 8) && !IsAlphaMask());
  if (index < 0 || index >= PaletteSize()) return 0;
  return m_pPalette ? m_pPalette[index] : DefaultPaletteEntry(GetFormat(), index);
}

void vx_dib_source::SetPaletteEntry(int index, uint32_t color) {
  VX_ASSERT((GetBPP() == 1 || GetBPP() == 8) && !IsAlphaMask());
  if (index < 0 || index >= PaletteSize()) return;
  // The range check above has already ruled out formats without a palette, so a table exists after
  // this call.
  BuildPalette();
  m_pPalette[index] = color;
}

// Null entries drop the table and bring the default colours back. A count below the palette size
// replaces only the first entries: 16 colours given to a fresh 8-bit table leave 16 to 255 at
// their defaults. A larger count is cut to the table size.
void vx_dib_source::CopyPalette(const uint32_t* entries, uint32_t count) {
  if (!entries) {
    if (m_pPalette) VX_FreeMemory(m_pPalette);
    m_pPalette = nullptr;
    return;
  }
  uint32_t n = (uint32_t)PaletteSize();
  if (!n) return;
  if (!m_pPalette) BuildPalette();
  memcpy(m_pPalette, entries, sizeof(uint32_t) * std::min(count, n));
}

// Tables are copied only between palettes of equal size; otherwise this bitmap loses its own table
// too, so no colours from earlier use remain.
void vx_dib_source::CopyPaletteFrom(const vx_dib_source* source) {
  if (source->m_pPalette && PaletteSize() && source->PaletteSize() == PaletteSize())
    CopyPalette(source->m_pPalette, (uint32_t)PaletteSize());
  else
    CopyPalette(nullptr, 0);
}

// With a table this is an exact search that returns the first match, or -1 for none. Without one
// the index is worked out from the low byte alone, undoing DefaultPaletteEntry: 0xFF404040 gives
// 0x40, and the CMYK word 0x000000FF gives 255 - 255 = 0.
int vx_dib_source::FindPalette(uint32_t color) const {
  VX_ASSERT((GetBPP() == 1 || GetBPP() == 8) && !IsAlphaMask());
  if (m_pPalette) {
    int n = PaletteSize();
    for (int i = 0; i < n; i++) {
      if (m_pPalette[i] == color) return i;
    }
    return -1;
  }
  int low = (int)(color & 0xFF);
  if (IsCmykImage()) {
    if (m_bpp == 1) return low == 255 ? 0 : 1;
    return 255 - low;
  }
  if (m_bpp == 1) return low == 255 ? 1 : 0;
  return low;
}

// The output must have room for 2 entries at 1 bit and for 256 otherwise. Masks get the default
// ramp, since their PaletteSize is 0.
void vx_dib_source::GetPalette(uint32_t* out, int alpha) const {
  VX_ASSERT(GetBPP() <= 8 && !IsCmykImage());
  const int n = m_bpp == 1 ? 2 : 256;
  const uint32_t a = (uint32_t)alpha << 24;
  if (m_pPalette && n == PaletteSize()) {
    // The AND can only take alpha bits away: an entry with alpha 0xFF and a requested 0x80 gives
    // 0x80, while an entry with alpha 0 stays 0. The default colours below take the requested
    // alpha as it is.
    for (int i = 0; i < n; i++) out[i] = m_pPalette[i] & (a | 0x00FFFFFFu);
    return;
  }
  if (n == 2) {
    out[0] = a;
    out[1] = a | 0x00FFFFFFu;
    return;
  }
  for (int i = 0; i < n; i++) out[i] = a | (uint32_t)i * 0x010101u;
}

// Adds a mask of the bitmap's size, filled with 0xFF so that every pixel starts opaque. A mask
// that is already there counts as success and keeps its contents. The size fields must be set
// before the call.
int vx_dib_source::BuildAlphaMask() {
  if (m_pAlphaMask) return 1;
  vx_dib* mask = new vx_dib;
  if (!mask->Create(m_Width, m_Height, VX_DIB_8bppMask)) {
    delete mask;
    return 0;
  }
  memset(mask->m_pBuffer, 0xFF, (size_t)mask->m_Pitch * mask->m_Height);
  m_pAlphaMask = mask;
  return 1;
}

// The clip is in the coordinates of the given mask, and what it leaves must have exactly this
// bitmap's size; Clone meets this by using one clip for pixels and mask. A null mask makes the
// bitmap fully opaque. Argb is refused because its alpha is part of the pixels.
int vx_dib_source::CopyAlphaMask(const vx_dib_source* mask, const vx_rect* clip) {
  if (!HasAlpha() || GetFormat() == VX_DIB_Argb) return 0;
  if (!m_pAlphaMask && !BuildAlphaMask()) return 0;
  if (!mask) {
    m_pAlphaMask->Clear(0xFF000000u);
    return 1;
  }
  // Only an 8-bit mask has one alpha byte per pixel.
  if (mask->GetBPP() != 8) return 0;
  vx_rect r = ClipRect(mask->GetWidth(), mask->GetHeight(), clip);
  if (r.IsEmpty()) return 0;
  if (r.Width() != m_Width || r.Height() != m_Height) return 0;
  for (int i = 0; i < r.Height(); i++) {
    const uint8_t* src = mask->GetScanline(r.top + i);
    uint8_t* dst = (uint8_t*)m_pAlphaMask->GetScanline(i);
    if (!src || !dst) return 0;
    memcpy(dst, src + r.left, (size_t)r.Width());
  }
  return 1;
}

// Copies the alpha of an Argb bitmap into a new 8-bit mask that the caller must delete. Null means
// an empty clip or a failed Create.
vx_dib* vx_dib_source::GetAlphaMask(const vx_rect* clip) const {
  VX_ASSERT(GetFormat() == VX_DIB_Argb);
  vx_rect r = ClipRect(m_Width, m_Height, clip);
  if (r.IsEmpty()) return nullptr;
  vx_dib* mask = new vx_dib;
  if (!mask->Create(r.Width(), r.Height(), VX_DIB_8bppMask)) {
    delete mask;
    return nullptr;
  }
  for (int y = 0; y < r.Height(); y++) {
    const uint8_t* src = GetScanline(r.top + y);
    uint8_t* dst = (uint8_t*)mask->GetScanline(y);
    // A row the source cannot deliver becomes fully transparent.
    if (!src) {
      memset(dst, 0, (size_t)r.Width());
      continue;
    }
    // Alpha is the fourth byte of a pixel, so with left = 2 the first one read is byte 11.
    src += (size_t)r.left * 4 + 3;
    for (int x = 0; x < r.Width(); x++, src += 4) dst[x] = *src;
  }
  return mask;
}

// Returns a new bitmap that the caller owns, or null when the clip leaves nothing or Create fails.
// Create has to come first, as the palette and mask copies check the new bitmap's format and size.
vx_dib* vx_dib_source::Clone(const vx_rect* clip) const {
  vx_rect r = ClipRect(m_Width, m_Height, clip);
  if (r.IsEmpty()) return nullptr;
  vx_dib* dib = new vx_dib;
  if (!dib->Create(r.Width(), r.Height(), GetFormat())) {
    delete dib;
    return nullptr;
  }
  dib->CopyPaletteFrom(this);
  dib->CopyAlphaMask(m_pAlphaMask, clip);

  const int w = r.Width();
  const uint32_t dst_bytes = RowBytes(w, m_bpp);
  const uint32_t src_bytes = RowBytes(m_Width, m_bpp);
  // Only 1-bit rows can start inside a byte: left = 11 means byte 1 with a shift of 3.
  const int shift = m_bpp == 1 ? r.left % 8 : 0;
  for (int i = 0; i < r.Height(); i++) {
    const uint8_t* src = GetScanline(r.top + i);
    uint8_t* dst = dib->m_pBuffer + (size_t)i * dib->m_Pitch;
    if (!src) {
      memset(dst, 0, dst_bytes);
      continue;
    }
    if (shift) {
      // Source bits from `left` on, moved to the start of the row; bytes
      // past the end of the source row count as 0.
      const uint32_t first = (uint32_t)r.left / 8;
      // Each output byte joins two neighbours. With a shift of 3, it takes the low five bits of
      // one source byte and the top three of the next. The bounds matter at the row end, where the
      // second neighbour may not exist.
      for (uint32_t k = 0; k < dst_bytes; k++) {
        uint32_t a = first + k, b = first + k + 1;
        int hi = a < src_bytes ? src[a] : 0;
        int lo = b < src_bytes ? src[b] : 0;
        dst[k] = (uint8_t)((hi << shift | lo >> (8 - shift)) & 0xFF);
      }
    } else {
      // With no shift, left * bpp is a multiple of 8 and the division is exact.
      memcpy(dst, src + (size_t)r.left * m_bpp / 8, dst_bytes);
    }
  }
  return dib;
}

// ---------------------------------------------------------------- vx_dib

vx_dib::vx_dib() : m_pBuffer(nullptr), m_bExtBuf(0) {}

// An external buffer stays with the caller and is not freed; the base destructor takes care of the
// palette and mask.
vx_dib::~vx_dib() {
  if (m_pBuffer && !m_bExtBuf) VX_FreeMemory(m_pBuffer);
}

void vx_dib::Reset() {
  if (m_pBuffer && !m_bExtBuf) VX_FreeMemory(m_pBuffer);
  m_pBuffer = nullptr;
  m_bExtBuf = 0;
  delete m_pAlphaMask;
  m_pAlphaMask = nullptr;
  m_Width = m_Height = 0;
  m_Pitch = 0;
}

// The low byte of the format is the depth and the bits above it are the alpha flags. Pitch 0 asks
// for the default one. An external buffer must hold height * pitch bytes and outlive its use here,
// since it is neither copied nor freed. On failure the bitmap has no pixels and size 0, but the
// depth and flags of the requested format are already set.
int vx_dib::Create(int width, int height, VX_DibFormat format, uint8_t* external_buffer,
                   int pitch) {
  // A bitmap that already had pixels gives them up (and its alpha mask,
  // whose size would no longer match); the palette stays.
  Reset();
  const int bpp = format & 0xFF;
  m_bpp = bpp;
  m_AlphaFlag = format >> 8;
  if (height <= 0 || !RowFits(width, bpp)) return 0;
  uint32_t p = pitch ? (uint32_t)pitch : DefaultPitch(width, bpp);
  // A pitch narrower than a row (or negative) would put rows on top of
  // each other and past the buffer.
  if (pitch < 0 || p < RowBytes(width, bpp)) return 0;
  // Dividing avoids overflow in height * p; p is at least 1 after the check above.
  if (VX_DIB_MAX_BYTES / p < (uint32_t)height) return 0;

  uint8_t* buffer = external_buffer;
  if (!buffer) {
    buffer = (uint8_t*)VX_AllocMemory((size_t)height * p + 4);
    if (!buffer) return 0;
  }
  // The fields are filled in before the mask is built, because BuildAlphaMask takes its size from
  // them. If that fails, Reset gives back the buffer unless it is external.
  m_pBuffer = buffer;
  m_bExtBuf = external_buffer ? 1 : 0;
  m_Width = width;
  m_Height = height;
  m_Pitch = p;
  if (HasAlpha() && format != VX_DIB_Argb && !BuildAlphaMask()) {
    Reset();
    return 0;
  }
  return 1;
}

// Fills an empty bitmap only; one that already has pixels is refused and stays unchanged.
int vx_dib::Copy(const vx_dib_source* source) {
  if (m_pBuffer || !source) return 0;
  if (!Create(source->GetWidth(), source->GetHeight(), source->GetFormat())) return 0;
  CopyPaletteFrom(source);
  CopyAlphaMask(source->m_pAlphaMask, nullptr);
  // The source's rows may be narrower than this bitmap's pitch.
  size_t bytes = std::min(m_Pitch, source->GetPitch());
  // A source with pitch 0 gives no row length to go by, so the exact pixel bytes are used.
  if (!bytes) bytes = RowBytes(m_Width, m_bpp);
  for (int y = 0; y < m_Height; y++) {
    const uint8_t* src = source->GetScanline(y);
    uint8_t* dst = m_pBuffer + (size_t)y * m_Pitch;
    if (src)
      memcpy(dst, src, bytes);
    else
      memset(dst, 0, m_Pitch);
  }
  return 1;
}

// Moves the contents over without copying pixels, after freeing what this bitmap held. The
// external flag moves along, so a borrowed buffer is still not freed.
void vx_dib::TakeOver(vx_dib* other) {
  if (!other || other == this) return;
  if (m_pBuffer && !m_bExtBuf) VX_FreeMemory(m_pBuffer);
  if (m_pPalette) VX_FreeMemory(m_pPalette);
  delete m_pAlphaMask;
  m_pBuffer = other->m_pBuffer;
  m_pPalette = other->m_pPalette;
  m_pAlphaMask = other->m_pAlphaMask;
  m_bpp = other->m_bpp;
  m_bExtBuf = other->m_bExtBuf;
  m_AlphaFlag = other->m_AlphaFlag;
  m_Width = other->m_Width;
  m_Height = other->m_Height;
  m_Pitch = other->m_Pitch;
  // Without these nulls both destructors would free the same memory. The other bitmap keeps its
  // size fields, but its pixel methods test the buffer pointer and do nothing.
  other->m_pBuffer = nullptr;
  other->m_pPalette = nullptr;
  other->m_pAlphaMask = nullptr;
}

const uint8_t* vx_dib::GetScanline(int line) const {
  if (!m_pBuffer || line < 0 || line >= m_Height) return nullptr;
  return m_pBuffer + (size_t)line * m_Pitch;
}

// Where one byte value can fill the whole bitmap, padding is filled as well. Otherwise the first
// row is painted and then copied down.
void vx_dib::Clear(uint32_t color) {
  if (!m_pBuffer) return;
  const size_t total = (size_t)m_Pitch * m_Height;
  switch (GetFormat()) {
    case VX_DIB_1bppIndexed:
    case VX_DIB_1bppCmykIndexed:
      memset(m_pBuffer, FindPalette(color) ? 0xFF : 0x00, total);
      return;
    case VX_DIB_8bppIndexed:
    case VX_DIB_8bppIndexedAlpha:
    case VX_DIB_8bppCmykIndexed:
    case VX_DIB_8bppCmykIndexedAlpha:
      memset(m_pBuffer, FindPalette(color) & 0xFF, total);
      return;
    case VX_DIB_1bppMask:
      // Any alpha above 0 sets the bits; the colour channels play no part.
      memset(m_pBuffer, color > 0x00FFFFFFu ? 0xFF : 0x00, total);
      return;
    case VX_DIB_8bppMask:
      memset(m_pBuffer, (int)(color >> 24), total);
      return;
    case VX_DIB_Rgb:
    case VX_DIB_RgbAlpha: {
      uint8_t b = (uint8_t)color, g = (uint8_t)(color >> 8), r = (uint8_t)(color >> 16);
      // Equal channels, as in grays, make all bytes the same, so one memset is enough.
      if (b == g && g == r) {
        memset(m_pBuffer, b, total);
        return;
      }
      for (int x = 0; x < m_Width; x++) {
        m_pBuffer[x * 3] = b;
        m_pBuffer[x * 3 + 1] = g;
        m_pBuffer[x * 3 + 2] = r;
      }
      break;
    }
    case VX_DIB_Rgb32:
    case VX_DIB_Argb:
      for (int x = 0; x < m_Width; x++) WriteWord(m_pBuffer + x * 4, color);
      break;
    case VX_DIB_Cmyk:
    case VX_DIB_Cmyka:
      for (int x = 0; x < m_Width; x++) WriteCmyk(m_pBuffer + x * 4, color);
      break;
    default:
      return;
  }
  // Copies only pixel bytes, so the padding between rows keeps its contents.
  const size_t row = RowBytes(m_Width, m_bpp);
  for (int y = 1; y < m_Height; y++) memcpy(m_pBuffer + (size_t)y * m_Pitch, m_pBuffer, row);
}

// Outside the bitmap the result is 0, which a pixel can also hold, so callers can't tell the two
// apart.
uint32_t vx_dib::GetPixel(int x, int y) const {
  if (!m_pBuffer || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0;
  const uint8_t* row = m_pBuffer + (size_t)y * m_Pitch;
  switch (GetFormat()) {
    case VX_DIB_1bppIndexed:
    case VX_DIB_1bppCmykIndexed:
    case VX_DIB_1bppMask: {
      // The leftmost pixel is the top bit of its byte: x = 10 is byte 1, shifted right by 5.
      int bit = (row[x / 8] >> (7 - x % 8)) & 1;
      if (IsAlphaMask()) return bit ? 0xFF000000u : 0;
      return m_pPalette ? m_pPalette[bit] : DefaultPaletteEntry(GetFormat(), bit);
    }
    case VX_DIB_8bppIndexed:
    case VX_DIB_8bppIndexedAlpha:
    case VX_DIB_8bppCmykIndexed:
    case VX_DIB_8bppCmykIndexedAlpha:
      return m_pPalette ? m_pPalette[row[x]] : DefaultPaletteEntry(GetFormat(), row[x]);
    case VX_DIB_8bppMask:
      return (uint32_t)row[x] << 24;
    case VX_DIB_Rgb:
    case VX_DIB_RgbAlpha: {
      const uint8_t* p = row + x * 3;
      // Bytes are stored blue first. Alpha is reported as 0xFF here even if a separate mask says
      // otherwise.
      return 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    case VX_DIB_Rgb32: {
      const uint8_t* p = row + x * 4;
      return 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    case VX_DIB_Argb:
    case VX_DIB_Cmyk:
    case VX_DIB_Cmyka:
      return ReadWord(row + x * 4);
    default:
      return 0;
  }
}

void vx_dib::SetPixel(int x, int y, uint32_t color) {
  if (!m_pBuffer || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  uint8_t* row = m_pBuffer + (size_t)y * m_Pitch;
  auto set_bit = [&](bool on) {
    // For x = 10 this is 0x20 in byte 1, the same bit that GetPixel reads.
    uint8_t m = (uint8_t)(0x80 >> (x % 8));
    if (on)
      row[x / 8] |= m;
    else
      row[x / 8] &= (uint8_t)~m;
  };
  // Index of the first palette entry equal to the colour, 0 when none.
  auto palette_index = [&]() -> uint8_t {
    // Runs over 256 entries, so it may be used only for 8-bit formats that have a table.
    for (int i = 0; i < 256; i++) {
      if (m_pPalette[i] == color) return (uint8_t)i;
    }
    return 0;
  };
  switch (GetFormat()) {
    case VX_DIB_1bppIndexed:
      // Only an exact match with entry 1 sets the bit; any other colour becomes index 0.
      set_bit(color == (m_pPalette ? m_pPalette[1] : 0xFFFFFFFFu));
      return;
    case VX_DIB_1bppCmykIndexed:
      set_bit(color == (m_pPalette ? m_pPalette[1] : 0u));
      return;
    case VX_DIB_1bppMask:
      set_bit(color >= 0x01000000u);
      return;
    case VX_DIB_8bppIndexed:
    case VX_DIB_8bppIndexedAlpha:
      // Without a table the index is itself the gray level.
      row[x] = m_pPalette ? palette_index() : (uint8_t)RgbGray(color);
      return;
    case VX_DIB_8bppCmykIndexed:
    case VX_DIB_8bppCmykIndexedAlpha:
      if (m_pPalette) {
        row[x] = palette_index();
      } else {
        int r, g, b;
        vx_cmyk_to_srgb_adobe_1((int)(color >> 24), (int)((color >> 16) & 0xFF),
                                (int)((color >> 8) & 0xFF), (int)(color & 0xFF), r, g, b);
        row[x] = (uint8_t)((30 * r + 59 * g + 11 * b) / 100);
      }
      return;
    case VX_DIB_8bppMask:
      row[x] = (uint8_t)(color >> 24);
      return;
    case VX_DIB_Rgb:
    case VX_DIB_Rgb32: {
      uint8_t* p = row + x * (m_bpp / 8);
      int a = (int)(color >> 24);
      int c[3] = {(int)(color & 0xFF), (int)((color >> 8) & 0xFF), (int)((color >> 16) & 0xFF)};
      // Blends over the old value: 200 with alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255
      // = 150. Alpha 255 replaces and alpha 0 changes nothing. In Rgb32 the fourth byte is left
      // alone.
      for (int i = 0; i < 3; i++) p[i] = (uint8_t)((c[i] * a + p[i] * (255 - a)) / 255);
      return;
    }
    case VX_DIB_RgbAlpha: {
      // The colour is stored unblended, and the separate mask is not touched.
      uint8_t* p = row + x * 3;
      p[0] = (uint8_t)color;
      p[1] = (uint8_t)(color >> 8);
      p[2] = (uint8_t)(color >> 16);
      return;
    }
    case VX_DIB_Argb:
      WriteWord(row + x * 4, color);
      return;
    case VX_DIB_Cmyk:
    case VX_DIB_Cmyka:
      WriteCmyk(row + x * 4, color);
      return;
    default:
      return;
  }
}

// Picks the nearest source pixel for each output pixel, without averaging. The bytes written per
// pixel follow from the source: 1 for 1-bit rows and for 8-bit rows without a table, 3 or 4 for
// the rest. The output must have room for clip_width of them.
void vx_dib::DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                                int clip_left, int clip_width) const {
  if (!m_pBuffer || !dest || line < 0 || line >= m_Height || dest_width <= 0) return;
  const uint8_t* row = m_pBuffer + (size_t)line * m_Pitch;
  const bool cmyk_palette = IsCmykImage();
  for (int i = 0; i < clip_width; i++) {
    // For a source 100 wide shown 25 wide, output column 5 reads 5 * 100 / 25 = 20, or 79 when
    // flipped. The 64-bit product can't overflow.
    int64_t sx = ((int64_t)clip_left + i) * m_Width / dest_width;
    // A clip beyond the destination row would step off the source row.
    sx = std::max<int64_t>(0, std::min<int64_t>(sx, m_Width - 1));
    if (flip_x) sx = m_Width - 1 - sx;
    const int x = (int)sx;
    switch (m_bpp) {
      case 1:
        *dest++ = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFF : 0x00;
        break;
      case 8:
        if (m_pPalette) {
          uint32_t c = m_pPalette[row[x]];
          if (cmyk_palette) {
            WriteCmyk(dest, c);
            dest += 4;
          } else {
            dest[0] = (uint8_t)c;
            dest[1] = (uint8_t)(c >> 8);
            dest[2] = (uint8_t)(c >> 16);
            dest += 3;
          }
        } else {
          *dest++ = row[x];
        }
        break;
      case 24:
        memcpy(dest, row + x * 3, 3);
        dest += 3;
        break;
      case 32:
        memcpy(dest, row + x * 4, 4);
        dest += 4;
        break;
      default:
        return;
    }
  }
}

namespace {
// The cast is valid because VX_DibRowSource stores exactly this pointer type.
const VX_BYTE* DibRow(const void* source, int line) {
  return static_cast<const vx_dib_source*>(source)->GetScanline(line);
}
}  // namespace

// Keeps a pointer to the bitmap, which must therefore outlive the result. A null bitmap gives an
// all-zero row source.
vx_row_source VX_DibRowSource(const vx_dib_source* bitmap) {
  vx_row_source rows = {};
  if (!bitmap) return rows;
  rows.GetRow = DibRow;
  rows.pSource = bitmap;
  rows.width = bitmap->GetWidth();
  rows.height = bitmap->GetHeight();
  rows.pitch = (int)bitmap->GetPitch();
  rows.format = bitmap->GetFormat();
  rows.bCmyk = bitmap->IsCmykImage();
  rows.palette = bitmap->GetPalette();
  return rows;
}
