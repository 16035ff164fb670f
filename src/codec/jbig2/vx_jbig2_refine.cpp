// Generic refinement region decoding.
#include "vx_jbig2_refine.h"

namespace {

// Reads pixels of an image at 64-bit coordinates: 0 outside.
inline VX_DWORD Px(const vx_jbig2_image* img, VX_INT64 x, VX_INT64 y) {
  // Compared before the casts to int below, since offsets added to a coordinate may leave the int
  // range.
  if (x < 0 || y < 0 || x >= img->GetWidth() || y >= img->GetHeight()) return 0;
  return (VX_DWORD)img->GetPixel((int)x, (int)y);
}

// Byte `k` of row `y` of `img` with the bits beyond the width cleared; 0 for
// rows and bytes outside. The reference may be a caller's page buffer whose
// padding bits hold anything.
inline VX_DWORD MaskedByte(const vx_jbig2_image* img, VX_INT64 y, int k) {
  if (y < 0 || y >= img->GetHeight() || k < 0) return 0;
  const int nbytes = (img->GetWidth() + 7) / 8;
  if (k >= nbytes) return 0;
  VX_DWORD b = img->GetLine((int)y)[k];
  // Width 10 has two bytes a row: for k = 1 the mask is 0xFF00 >> 2 = 0x3FC0, whose low byte 0xC0
  // keeps the two real pixels.
  if (k == nbytes - 1 && (img->GetWidth() & 7)) b &= 0xFF00u >> (img->GetWidth() & 7);
  return b & 0xFF;
}

}  // namespace

// Two to the number of context bits: 10 pixels for template 1, 13 for template 0. The contexts
// built in both decoders must stay below these counts.
size_t VX_Jbig2RefineContextCount(int gr_template) { return gr_template ? 1024 : 8192; }

vx_jbig2_image* vx_jbig2_grrd_proc::NewRegion() const {
  if (GRW < 0 || GRH < 0 || !GRREFERENCE) return nullptr;
  vx_jbig2_image* img = new vx_jbig2_image(GRW, GRH);
  // A bitmap with a zero side is allowed to have no store; for any other size a missing store is a
  // failed allocation.
  if (GRW > 0 && GRH > 0 && !img->HasStore()) {
    delete img;
    return nullptr;
  }
  return img;
}

// ParseGenericRefinementRegion repeats these conditions to price a region before decoding, so a
// change here must be made there too. A vertical offset is no obstacle, because DecodeFast fetches
// each reference row separately.
bool vx_jbig2_grrd_proc::CanDecodeFast() const {
  if (!GRREFERENCE || GRREFERENCEDX != 0 || GRW != GRREFERENCE->GetWidth()) return false;
  // Template 1 has no adaptive pixels, so GRAT does not matter.
  if (GRTEMPLATE) return true;
  return GRAT[0] == -1 && GRAT[1] == -1 && GRAT[2] == -1 && GRAT[3] == -1;
}

vx_jbig2_image* vx_jbig2_grrd_proc::Decode(vx_jbig2_arith_decoder* decoder,
                                           VX_JBIG2_ARITH_CTX* contexts) {
  return CanDecodeFast() ? DecodeFast(decoder, contexts) : DecodeGeneral(decoder, contexts);
}

// Handles any offset and adaptive pixels by fetching each context pixel singly. It must give the
// same bits as DecodeFast wherever both apply, so the context layouts have to agree.
vx_jbig2_image* vx_jbig2_grrd_proc::DecodeGeneral(vx_jbig2_arith_decoder* decoder,
                                                  VX_JBIG2_ARITH_CTX* contexts) {
  vx_jbig2_image* img = NewRegion();
  // Without a store the region is empty here, and it is returned before any bit is read from the
  // decoder.
  if (!img || !img->HasStore()) return img;
  const vx_jbig2_image* ref = GRREFERENCE;
  const VX_INT64 dx = GRREFERENCEDX, dy = GRREFERENCEDY;
  const bool t1 = GRTEMPLATE != 0;
  int ltp = 0;
  for (int y = 0; y < GRH; y++) {
    // The decoded bit toggles typical prediction, which then stays on for later rows until toggled
    // again. Its context is the one where only the centre reference pixel is set: bit 3 in
    // template 1, bit 4 in template 0.
    if (TPGRON) ltp ^= decoder->DecodeBit(&contexts[t1 ? 0x0008 : 0x0010]);
    for (int x = 0; x < GRW; x++) {
      auto R = [&](int ox, int oy) {
        return Px(ref, (VX_INT64)x + ox - dx, (VX_INT64)y + oy - dy);
      };
      auto D = [&](int ox, int oy) { return Px(img, (VX_INT64)x + ox, (VX_INT64)y + oy); };
      // With prediction on, a pixel whose nine reference neighbours are equal takes their value
      // and consumes no coded bit; skipping one wrongly would put the decoder out of step for the
      // rest of the region.
      if (ltp) {
        const VX_DWORD v = R(0, 0);
        bool same = true;
        for (int oy = -1; oy <= 1 && same; oy++) {
          for (int ox = -1; ox <= 1; ox++) {
            if (R(ox, oy) != v) {
              same = false;
              break;
            }
          }
        }
        if (same) {
          if (v) img->SetPixel(x, y, 1);
          continue;
        }
      }
      VX_DWORD c;
      if (t1) {
        c = R(1, 1) | R(0, 1) << 1 | R(1, 0) << 2 | R(0, 0) << 3 | R(-1, 0) << 4 | R(0, -1) << 5 |
            D(-1, 0) << 6 | D(1, -1) << 7 | D(0, -1) << 8 | D(-1, -1) << 9;
      } else {
        c = R(1, 1) | R(0, 1) << 1 | R(-1, 1) << 2 | R(1, 0) << 3 | R(0, 0) << 4 | R(-1, 0) << 5 |
            R(1, -1) << 6 | R(0, -1) << 7 | R(GRAT[2], GRAT[3]) << 8 | D(-1, 0) << 9 |
            D(1, -1) << 10 | D(0, -1) << 11 | D(GRAT[0], GRAT[1]) << 12;
      }
      // Only ones are written, so zero pixels rely on the new bitmap starting out clear.
      if (decoder->DecodeBit(&contexts[c])) img->SetPixel(x, y, 1);
    }
  }
  return img;
}

// Works a byte at a time with sliding windows instead of bounds-checked pixel reads, and decodes
// the same pixels in the same order as DecodeGeneral.
vx_jbig2_image* vx_jbig2_grrd_proc::DecodeFast(vx_jbig2_arith_decoder* decoder,
                                               VX_JBIG2_ARITH_CTX* contexts) {
  vx_jbig2_image* img = NewRegion();
  if (!img || !img->HasStore()) return img;
  const vx_jbig2_image* ref = GRREFERENCE;
  const bool t1 = GRTEMPLATE != 0;
  const int nbytes = (GRW + 7) / 8;
  int ltp = 0;
  for (int y = 0; y < GRH; y++) {
    if (TPGRON) ltp ^= decoder->DecodeBit(&contexts[t1 ? 0x0008 : 0x0010]);
    // Reference rows y-1, y and y+1 and the decoded row above, each as a
    // 24-bit window of the previous, current and next byte.
    const VX_INT64 ry = (VX_INT64)y - GRREFERENCEDY;
    // The previous byte starts as 0, which stands for the pixels left of the image.
    VX_DWORD wa = MaskedByte(ref, ry - 1, 0) << 8 | MaskedByte(ref, ry - 1, 1);
    VX_DWORD wc = MaskedByte(ref, ry, 0) << 8 | MaskedByte(ref, ry, 1);
    VX_DWORD wb = MaskedByte(ref, ry + 1, 0) << 8 | MaskedByte(ref, ry + 1, 1);
    VX_DWORD wd = MaskedByte(img, y - 1, 0) << 8 | MaskedByte(img, y - 1, 1);
    // Holds the pixels decoded so far in this row; its lowest bit is the left neighbour, 0 at the
    // row start.
    VX_DWORD w0 = 0;
    VX_BYTE* out = img->GetLine(y);
    for (int k = 0; k < nbytes; k++) {
      // The last byte may be partial: GRW = 10 gives 8 pixels, then 2.
      const int count = k == nbytes - 1 ? GRW - 8 * k : 8;
      VX_DWORD byte = 0;
      for (int i = 0; i < count; i++) {
        // Pixel i of the current byte is bit 15 - i, so these three bits are its left, own and
        // right pixels. For i = 0 they are bits 16 to 14, reaching into the previous byte; for i =
        // 7, bits 9 to 7, reaching into the next.
        const VX_DWORD a3 = (wa >> (14 - i)) & 7, c3 = (wc >> (14 - i)) & 7,
                       b3 = (wb >> (14 - i)) & 7;
        VX_DWORD bit;
        if (ltp && a3 == c3 && c3 == b3 && (c3 == 0 || c3 == 7)) {
          bit = c3 & 1;
        } else {
          VX_DWORD c;
          const VX_DWORD d3 = (wd >> (14 - i)) & 7;
          if (t1) {
            c = (b3 & 3) | c3 << 2 | ((wa >> (15 - i)) & 1) << 5 | (w0 & 1) << 6 | d3 << 7;
          } else {
            // Same layout as in DecodeGeneral: the adaptive pixels at (-1, -1) fall into the top
            // bits of a3 and d3, and so become context bits 8 and 12.
            c = b3 | c3 << 3 | a3 << 6 | (w0 & 1) << 9 | d3 << 10;
          }
          bit = (VX_DWORD)decoder->DecodeBit(&contexts[c]);
        }
        w0 = (w0 << 1) | bit;
        byte |= bit << (7 - i);
      }
      out[k] = (VX_BYTE)byte;
      wa = ((wa << 8) | MaskedByte(ref, ry - 1, k + 2)) & 0xFFFFFF;
      wc = ((wc << 8) | MaskedByte(ref, ry, k + 2)) & 0xFFFFFF;
      wb = ((wb << 8) | MaskedByte(ref, ry + 1, k + 2)) & 0xFFFFFF;
      wd = ((wd << 8) | MaskedByte(img, y - 1, k + 2)) & 0xFFFFFF;
    }
  }
  return img;
}
