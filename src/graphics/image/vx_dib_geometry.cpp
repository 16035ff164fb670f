// Geometry of bitmaps: stretching, transforming, transposing, mirroring.
#include <string.h>

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_dib.h"
#include "vx/vx_image_stretcher.h"
#include "vx/vx_image_transformer.h"

namespace {

// The leftmost pixel sits in the high bit: x = 10 reads bit 5 of row[1].
inline bool GetBit(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }
inline void ClearBit(uint8_t* row, int x) { row[x / 8] &= (uint8_t) ~(0x80 >> (x % 8)); }
inline void SetBit(uint8_t* row, int x) { row[x / 8] |= (uint8_t)(0x80 >> (x % 8)); }

// An empty bitmap of `format` with this source's palette; null when refused.
vx_dib* NewLike(const vx_dib_source* src, int width, int height) {
  vx_dib* dib = new vx_dib;
  if (!dib->Create(width, height, src->GetFormat())) {
    delete dib;
    return nullptr;
  }
  // A 1-bit bitmap has two palette entries; the other depths copy 256, so the source palette must
  // hold that many.
  if (src->GetPalette()) dib->CopyPalette(src->GetPalette(), src->GetBPP() == 1 ? 2 : 256);
  return dib;
}

// Copies the transposed pixels of one plane (1, 8, 24 or 32 bits).
void SwapPlane(const vx_dib_source* src, vx_dib* dest, const vx_rect& rect, int flip_x,
               int flip_y) {
  // `rect` is in transposed coordinates: its X runs over source rows and its Y over source
  // columns. The output starts at its top left corner.
  const int bpp = src->GetBPP();
  const int bytes = bpp / 8;
  const int w = src->GetWidth(), h = src->GetHeight();
  for (int Y = rect.top; Y < rect.bottom; Y++) {
    uint8_t* out = (uint8_t*)dest->GetScanline(Y - rect.top);
    // 1-bit rows start as all ones and only zero pixels are cleared below, so a source row that
    // cannot be read leaves ones behind.
    if (bpp == 1) memset(out, 0xFF, dest->GetPitch());
    // Mirroring counts from the far edge: with w = 10, Y = 0 reads column 9 and Y = 9 reads column
    // 0.
    const int j = flip_y ? w - 1 - Y : Y;
    for (int X = rect.left; X < rect.right; X++) {
      const int i = flip_x ? h - 1 - X : X;
      // Neighbouring output pixels come from different source rows, so the row is fetched for each
      // pixel and used before the next fetch.
      const uint8_t* in = src->GetScanline(i);
      if (!in) continue;
      const int ox = X - rect.left;
      if (bpp == 1) {
        if (!GetBit(in, j)) ClearBit(out, ox);
      } else {
        memcpy(out + (size_t)ox * bytes, in + (size_t)j * bytes, bytes);
      }
    }
  }
}

}  // namespace

vx_dib* vx_dib_source::StretchTo(int dest_width, int dest_height, uint32_t flags,
                                 const vx_rect* clip) const {
  // The negations below would overflow for this value.
  if (dest_width == INT32_MIN || dest_height == INT32_MIN) return nullptr;
  vx_rect rect(0, 0, dest_width < 0 ? -dest_width : dest_width,
               dest_height < 0 ? -dest_height : dest_height);
  if (clip) rect.Intersect(*clip);
  if (rect.IsEmpty()) return nullptr;
  // Only an unmirrored size matches here: for a 100-pixel-wide source, a width of -100 goes on to
  // the stretcher, which handles the mirroring.
  if (dest_width == m_Width && dest_height == m_Height) return Clone(&rect);
  vx_dib_storer storer;
  vx_image_stretcher stretcher;
  // A zero from Start means either finished or refused. The storer tells them apart: it holds no
  // bitmap if it was never set up, and Detach then returns null.
  if (stretcher.Start(&storer, this, dest_width, dest_height, rect, flags))
    stretcher.Continue(nullptr);
  return storer.Detach();
}

vx_dib* vx_dib_source::TransformTo(const vx_matrix* matrix, int& result_left, int& result_top,
                                   uint32_t flags, const vx_rect* clip) const {
  vx_image_transformer transformer;
  if (!transformer.Start(this, matrix, (int)flags, clip)) return nullptr;
  transformer.Continue(nullptr);
  // The position is written only after a successful Start; on a null return from there the
  // caller's values are untouched.
  result_left = transformer.GetResultLeft();
  result_top = transformer.GetResultTop();
  return transformer.GetStorer().Detach();
}

vx_dib* vx_dib_source::SwapXY(int flip_x, int flip_y, const vx_rect* clip) const {
  if (m_bpp != 1 && m_bpp != 8 && m_bpp != 24 && m_bpp != 32) return nullptr;
  // Transposing exchanges the sides, so a 30 x 20 source gives a 20 x 30 rectangle, and `clip` is
  // read in those coordinates.
  vx_rect rect(0, 0, m_Height, m_Width);
  if (clip) rect.Intersect(*clip);
  if (rect.IsEmpty()) return nullptr;
  vx_dib* dib = NewLike(this, rect.Width(), rect.Height());
  if (!dib) return nullptr;
  SwapPlane(this, dib, rect, flip_x, flip_y);
  // The mask is transposed with the same rectangle and flips to stay aligned with the colours.
  if (m_pAlphaMask && dib->GetAlphaMaskPtr())
    SwapPlane(m_pAlphaMask, dib->GetAlphaMaskPtr(), rect, flip_x, flip_y);
  return dib;
}

vx_dib* vx_dib_source::FlipImage(int flip_x, int flip_y) const {
  if (m_bpp != 1 && m_bpp != 8 && m_bpp != 24 && m_bpp != 32) return nullptr;
  vx_dib* dib = NewLike(this, m_Width, m_Height);
  if (!dib) return nullptr;
  auto flip_plane = [&](const vx_dib_source* src, vx_dib* dest) {
    const int bpp = src->GetBPP(), bytes = bpp / 8, w = src->GetWidth(), h = src->GetHeight();
    // Only bytes that hold pixels are copied, not row padding: 10 pixels at 1 bit take (10 + 7) /
    // 8 = 2 bytes.
    const size_t row_bytes = ((size_t)w * bpp + 7) / 8;
    for (int i = 0; i < h; i++) {
      const uint8_t* in = src->GetScanline(i);
      uint8_t* out = (uint8_t*)dest->GetScanline(flip_y ? h - 1 - i : i);
      if (!in || !out) continue;
      if (!flip_x) {
        memcpy(out, in, row_bytes);
      } else if (bpp == 1) {
        // Rows start as zeros and only set pixels are written, the reverse of SwapPlane's scheme.
        memset(out, 0, dest->GetPitch());
        for (int x = 0; x < w; x++)
          if (GetBit(in, x)) SetBit(out, w - 1 - x);
      } else {
        // Whole pixels move, so the byte order inside each one is kept.
        for (int x = 0; x < w; x++)
          memcpy(out + (size_t)(w - 1 - x) * bytes, in + (size_t)x * bytes, bytes);
      }
    }
  };
  flip_plane(this, dib);
  if (m_pAlphaMask && dib->GetAlphaMaskPtr()) flip_plane(m_pAlphaMask, dib->GetAlphaMaskPtr());
  return dib;
}
