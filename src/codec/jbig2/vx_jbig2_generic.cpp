// Generic region decoding.
#include "vx_jbig2_generic.h"

#include <string.h>

#include "vx/vx_fax.h"
#include "vx_jbig2_limits.h"

namespace {

// Typical-prediction contexts of the four templates.
const VX_DWORD kSltpContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

// Context of pixel (x, y) for any adaptive pixels; pixels outside the
// bitmap or not yet decoded read as 0.
VX_DWORD GeneralContext(const vx_jbig2_image* img, int tmpl, int x, int y, const VX_INT32* at) {
  // Coordinates are 64-bit so that adding an adaptive offset cannot overflow before the bounds
  // test.
  auto p = [img](VX_INT64 px, VX_INT64 py) -> VX_DWORD {
    if (px < 0 || py < 0 || px >= img->GetWidth() || py >= img->GetHeight()) return 0;
    return (VX_DWORD)img->GetPixel((int)px, (int)py);
  };
  auto a = [&](int n) { return p((VX_INT64)x + at[2 * n], (VX_INT64)y + at[2 * n + 1]); };
  VX_DWORD c = 0;
  switch (tmpl) {
    case 0:
      // With the nominal offsets (3,-1), (-3,-1), (2,-2), (-2,-2) the adaptive pixels land in bits
      // 4, 10, 11 and 15, which gives the same index as the shifted windows of
      // DecodeFastTemplate<0>.
      c = p(x - 1, y) | p(x - 2, y) << 1 | p(x - 3, y) << 2 | p(x - 4, y) << 3 | a(0) << 4 |
          p(x + 2, y - 1) << 5 | p(x + 1, y - 1) << 6 | p(x, y - 1) << 7 | p(x - 1, y - 1) << 8 |
          p(x - 2, y - 1) << 9 | a(1) << 10 | a(2) << 11 | p(x + 1, y - 2) << 12 |
          p(x, y - 2) << 13 | p(x - 1, y - 2) << 14 | a(3) << 15;
      break;
    case 1:
      c = p(x - 1, y) | p(x - 2, y) << 1 | p(x - 3, y) << 2 | a(0) << 3 | p(x + 2, y - 1) << 4 |
          p(x + 1, y - 1) << 5 | p(x, y - 1) << 6 | p(x - 1, y - 1) << 7 | p(x - 2, y - 1) << 8 |
          p(x + 2, y - 2) << 9 | p(x + 1, y - 2) << 10 | p(x, y - 2) << 11 | p(x - 1, y - 2) << 12;
      break;
    case 2:
      c = p(x - 1, y) | p(x - 2, y) << 1 | a(0) << 2 | p(x + 1, y - 1) << 3 | p(x, y - 1) << 4 |
          p(x - 1, y - 1) << 5 | p(x - 2, y - 1) << 6 | p(x + 1, y - 2) << 7 | p(x, y - 2) << 8 |
          p(x - 1, y - 2) << 9;
      break;
    default:
      c = p(x - 1, y) | p(x - 2, y) << 1 | p(x - 3, y) << 2 | p(x - 4, y) << 3 | a(0) << 4 |
          p(x + 1, y - 1) << 5 | p(x, y - 1) << 6 | p(x - 1, y - 1) << 7 | p(x - 2, y - 1) << 8 |
          p(x - 3, y - 1) << 9;
      break;
  }
  return c;
}

// Byte `k` of a row of `nbytes` bytes, 0 outside it (or for a missing row).
inline VX_DWORD RowByte(const VX_BYTE* row, int k, int nbytes) {
  return row && k < nbytes ? row[k] : 0;
}

// One region with the nominal adaptive pixels of template T, eight pixels at
// a time. Rows above are read through 24-bit windows (previous, current and
// next byte), so the context is assembled by shifts and masks only.
template <int T>
void DecodeFastTemplate(vx_jbig2_image* img, bool tpgdon, vx_jbig2_arith_decoder* dec,
                        VX_JBIG2_ARITH_CTX* cx) {
  const int width = img->GetWidth(), height = img->GetHeight();
  const int nbytes = (width + 7) / 8;
  int ltp = 0;
  for (int y = 0; y < height; y++) {
    if (tpgdon) {
      // The coded bit says whether typicality changes, so ltp persists from row to row: bits 0, 1,
      // 0, 1 make the second and third rows copies of the one above. A copied row consumes no
      // further bits.
      ltp ^= dec->DecodeBit(&cx[kSltpContext[T]]);
      if (ltp) {
        img->CopyLine(y, y - 1);
        continue;
      }
    }
    const VX_BYTE* r1 = y >= 1 ? img->GetLine(y - 1) : nullptr;
    const VX_BYTE* r2 = y >= 2 ? img->GetLine(y - 2) : nullptr;
    VX_BYTE* out = img->GetLine(y);
    VX_DWORD w1 = RowByte(r1, 0, nbytes) << 8 | RowByte(r1, 1, nbytes);
    VX_DWORD w2 = RowByte(r2, 0, nbytes) << 8 | RowByte(r2, 1, nbytes);
    VX_DWORD w0 = 0;
    for (int k = 0; k < nbytes; k++) {
      // The last byte may be partial: a width of 20 gives three bytes with counts 8, 8 and 4. Its
      // unused low bits stay 0, so the next rows read them as white.
      const int count = k == nbytes - 1 ? width - 8 * k : 8;
      VX_DWORD byte = 0;
      for (int i = 0; i < count; i++) {
        VX_DWORD c;
        if constexpr (T == 0) {
          c = ((w2 >> (13 - i)) & 0x1F) << 11 | ((w1 >> (12 - i)) & 0x7F) << 4 | (w0 & 0xF);
        } else if constexpr (T == 1) {
          c = ((w2 >> (13 - i)) & 0xF) << 9 | ((w1 >> (12 - i)) & 0x3F) << 3 | (w0 & 0x7);
        } else if constexpr (T == 2) {
          c = ((w2 >> (14 - i)) & 0x7) << 7 | ((w1 >> (13 - i)) & 0x1F) << 2 | (w0 & 0x3);
        } else {
          c = ((w1 >> (13 - i)) & 0x3F) << 4 | (w0 & 0xF);
        }
        const VX_DWORD bit = (VX_DWORD)dec->DecodeBit(&cx[c]);
        // w0 runs on across byte boundaries and is not trimmed here; the mask applied when c is
        // built drops the older pixels.
        w0 = (w0 << 1) | bit;
        byte |= bit << (7 - i);
      }
      out[k] = (VX_BYTE)byte;
      // After the shift, byte k + 1 is the current one in the middle of the window, so k + 2 is
      // the one to bring in. The mask keeps the previous, current and next bytes.
      w1 = ((w1 << 8) | RowByte(r1, k + 2, nbytes)) & 0xFFFFFF;
      w2 = ((w2 << 8) | RowByte(r2, k + 2, nbytes)) & 0xFFFFFF;
    }
  }
}

}  // namespace

// Two to the number of context bits: 16 for template 0, 13 for template 1 and 10 for templates 2
// and 3. Context arrays passed to the arithmetic decoders need at least this many entries.
size_t VX_Jbig2GenericContextCount(int gb_template) {
  return gb_template == 0 ? 65536 : gb_template == 1 ? 8192 : 1024;
}

// Returns an image the caller owns, or null for a negative size or when no store was obtained. An
// empty region yields an image too, which the decoding methods hand back before reading anything
// from the stream.
vx_jbig2_image* vx_jbig2_grd_proc::NewRegion() const {
  if (GBW < 0 || GBH < 0) return nullptr;
  if (GBW == 0 || GBH == 0) return new vx_jbig2_image(GBW, GBH);
  vx_jbig2_image* img = new vx_jbig2_image(GBW, GBH);
  // A region that got no store is never decoded pixel by pixel.
  if (!img->HasStore()) {
    delete img;
    return nullptr;
  }
  return img;
}

// The fast path has the nominal adaptive pixels built into its windows and does not look at SKIP,
// so other offsets or a skip mask need the general path. Templates 1 to 3 have one adaptive pixel,
// so just the first pair is compared.
bool vx_jbig2_grd_proc::CanDecodeFast() const {
  if (USESKIP) return false;
  switch (GBTEMPLATE) {
    case 0:
      return GBAT[0] == 3 && GBAT[1] == -1 && GBAT[2] == -3 && GBAT[3] == -1 && GBAT[4] == 2 &&
             GBAT[5] == -2 && GBAT[6] == -2 && GBAT[7] == -2;
    case 1:
      return GBAT[0] == 3 && GBAT[1] == -1;
    default:
      return GBAT[0] == 2 && GBAT[1] == -1;
  }
}

// Both paths form the same context for the nominal pixels, so the choice affects speed and not the
// result. A change to one bit layout has to be made in the other.
vx_jbig2_image* vx_jbig2_grd_proc::DecodeArith(vx_jbig2_arith_decoder* decoder,
                                               VX_JBIG2_ARITH_CTX* contexts) {
  return CanDecodeFast() ? DecodeArithFast(decoder, contexts)
                         : DecodeArithGeneral(decoder, contexts);
}

vx_jbig2_image* vx_jbig2_grd_proc::DecodeArithFast(vx_jbig2_arith_decoder* decoder,
                                                   VX_JBIG2_ARITH_CTX* contexts) {
  vx_jbig2_image* img = NewRegion();
  if (!img || !img->HasStore()) return img;
  switch (GBTEMPLATE) {
    case 0:
      DecodeFastTemplate<0>(img, TPGDON, decoder, contexts);
      break;
    case 1:
      DecodeFastTemplate<1>(img, TPGDON, decoder, contexts);
      break;
    case 2:
      DecodeFastTemplate<2>(img, TPGDON, decoder, contexts);
      break;
    default:
      DecodeFastTemplate<3>(img, TPGDON, decoder, contexts);
      break;
  }
  return img;
}

vx_jbig2_image* vx_jbig2_grd_proc::DecodeArithGeneral(vx_jbig2_arith_decoder* decoder,
                                                      VX_JBIG2_ARITH_CTX* contexts) {
  vx_jbig2_image* img = NewRegion();
  if (!img || !img->HasStore()) return img;
  // Values above 3 are treated as template 3, like the default case of the fast path, which also
  // keeps the kSltpContext index in range.
  const int tmpl = GBTEMPLATE > 3 ? 3 : GBTEMPLATE;
  int ltp = 0;
  for (int y = 0; y < GBH; y++) {
    if (TPGDON) {
      ltp ^= decoder->DecodeBit(&contexts[kSltpContext[tmpl]]);
      if (ltp) {
        img->CopyLine(y, y - 1);
        continue;
      }
    }
    for (int x = 0; x < GBW; x++) {
      // A skipped pixel takes no bit from the decoder and is left as it is. Decoding a bit here
      // would put the pixels after it out of step with the stream.
      if (USESKIP && SKIP && SKIP->GetPixel(x, y)) continue;
      const VX_DWORD c = GeneralContext(img, tmpl, x, y, GBAT);
      if (decoder->DecodeBit(&contexts[c])) img->SetPixel(x, y, 1);
    }
  }
  return img;
}

vx_jbig2_image* vx_jbig2_grd_proc::DecodeMMR(vx_jbig2_bitstream* stream) {
  vx_jbig2_image* img = NewRegion();
  if (!img || !img->HasStore()) return img;
  // Bit positions of the fax decoder are ints: longer data is cut there.
  const VX_DWORD size = stream->GetLength() > 0x0FFFFFFF ? 0x0FFFFFFF : stream->GetLength();
  // Computed in 64 bits because a byte position times 8 can exceed 32. A start beyond the data is
  // then set to its end, and the size cap keeps size * 8 within 0x7FFFFFF8.
  const VX_UINT64 start = (VX_UINT64)stream->GetBytePos() * 8 + stream->GetBitPos();
  VX_DWORD bitpos = start < (VX_UINT64)size * 8 ? (VX_DWORD)start : size * 8;
  _FaxG4Decode(stream->GetData(), size, bitpos, img->GetBuffer(), GBW, GBH, img->GetStride());
  // The fax decoder writes 1 for white.
  VX_BYTE* p = img->GetBuffer();
  const size_t total = (size_t)img->GetStride() * GBH;
  for (size_t i = 0; i < total; i++) p[i] = (VX_BYTE)~p[i];
  // Padding bits stay clear so that rows compare and compose cleanly.
  if (GBW & 31) {
    const int last = (GBW - 1) / 8;
    // For a width of 20, last is 2 and the mask is 0xF0, keeping pixels 16 to 19. A width that
    // fills its last byte keeps that byte whole, and just the bytes after it are cleared.
    const VX_BYTE mask = (GBW & 7) ? (VX_BYTE)(0xFF00 >> (GBW & 7)) : 0xFF;
    for (int y = 0; y < GBH; y++) {
      VX_BYTE* row = img->GetLine(y);
      row[last] &= mask;
      memset(row + last + 1, 0, img->GetStride() - last - 1);
    }
  }
  // Moves the stream to the bit position held in bitpos after the fax decoder has run. Callers
  // that need a byte boundary align the stream themselves.
  stream->SetBytePos(bitpos / 8);
  stream->SetBitPos(bitpos % 8);
  return img;
}
