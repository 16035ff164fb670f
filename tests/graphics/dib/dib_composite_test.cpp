/*
 * Checks drawing into bitmaps: clipping, plain copies, painting through masks and in rectangles,
 * composition through a clip region, and scaling of alpha. Make supplies bitmaps with a known
 * fill, and the larger groups run from tables whose rows give the input and the expected pixel.
 * The calls report 1 or 0, and drawing that is clipped away to nothing still counts as 1. Zero
 * marks a refusal, such as a colour model the destination can't take, a failed allocation or a
 * bitmap without a buffer.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_region.h"

namespace {

// The caller owns the result. A separate alpha mask starts opaque whatever the fill, so a test
// that needs transparency must clear it again.
std::unique_ptr<vx_dib> Make(int w, int h, VX_DibFormat f, uint32_t fill = 0) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, f));
  dib->Clear(fill);
  if (dib->GetAlphaMaskPtr()) dib->GetAlphaMaskPtr()->Clear(0xFF000000u);
  return dib;
}

uint8_t* Px(vx_dib& dib, int x, int y) {
  return dib.GetBuffer() + (size_t)y * dib.GetPitch() + (size_t)x * dib.GetBPP() / 8;
}

struct OverlapCase {
  const char* name;
  int dest_left, dest_top, width, height, src_left, src_top;
  vx_rect clip;  // empty: no clip region
  int out_dest_left, out_dest_top, out_width, out_height, out_src_left, out_src_top;
};

// Destination 10 × 10, source 8 × 8.
const OverlapCase kOverlapCases[] = {
    {"inside", 1, 2, 3, 4, 0, 0, {}, 1, 2, 3, 4, 0, 0},
    {"source clips right", 0, 0, 10, 10, 4, 4, {}, 0, 0, 4, 4, 4, 4},
    {"negative source start", 2, 2, 5, 5, -2, -1, {}, 4, 3, 3, 4, 0, 0},
    {"destination clips", 8, 8, 5, 5, 0, 0, {}, 8, 8, 2, 2, 0, 0},
    {"negative destination", -3, -2, 6, 6, 0, 0, {}, 0, 0, 3, 4, 3, 2},
    {"beyond the destination", 11, 0, 3, 3, 0, 0, {}, 11, 0, 0, 0, 0, 0},
    {"clip region box", 0, 0, 8, 8, 0, 0, {2, 3, 5, 9}, 2, 3, 3, 5, 2, 3},
    {"clip region disjoint", 0, 0, 8, 8, 0, 0, {9, 9, 10, 10}, 0, 0, 0, 0, 0, 0},
    {"zero width", 3, 3, 0, 5, 1, 1, {}, 3, 3, 0, 5, 1, 1},
    {"huge offsets don't wrap", 0, 0, 5, 5, 0x7FFFFFF0, 0, {}, 0, 0, 0, 0, 0, 0},
};

TEST(DibOverlap, Table) {
  auto dest = Make(10, 10, VX_DIB_Rgb);
  for (const OverlapCase& c : kOverlapCases) {
    SCOPED_TRACE(c.name);
    int dl = c.dest_left, dt = c.dest_top, w = c.width, h = c.height, sl = c.src_left,
        st = c.src_top;
    vx_region rgn(c.clip);
    // In "negative source start" two columns and one row lie before the source, so the destination
    // moves from (2, 2) to (4, 3) and the size shrinks from 5 × 5 to 3 × 4. With the clip box from
    // (2, 3) to (5, 9), the width is 5 - 2 = 3 and the height 8 - 3 = 5.
    dest->GetOverlapRect(dl, dt, w, h, 8, 8, sl, st, c.clip.IsEmpty() ? nullptr : &rgn);
    EXPECT_EQ(c.out_width, w);
    EXPECT_EQ(c.out_height, h);
    // With a width or height of 0 nothing would be drawn, so the positions aren't compared.
    if (w && h) {
      EXPECT_EQ(c.out_dest_left, dl);
      EXPECT_EQ(c.out_dest_top, dt);
      EXPECT_EQ(c.out_src_left, sl);
      EXPECT_EQ(c.out_src_top, st);
    }
  }
}

TEST(DibTransfer, BitmapCases) {
  auto src = Make(4, 4, VX_DIB_Rgb);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) src->SetPixel(x, y, 0xFF000000u | (uint32_t)(x * 16 + y));

  auto dest = Make(6, 6, VX_DIB_Rgb, 0xFF0000FFu);
  EXPECT_EQ(1, dest->TransferBitmap(7, 0, 4, 4, src.get(), 0, 0));
  EXPECT_EQ(0xFF0000FFu, dest->GetPixel(5, 0));

  // Source column -1 would land in destination column 1, so the copy really starts at column 2.
  // Destination (2, 2) is source (0, 1), value 1, and (4, 2) is source (2, 1), value 0x21.
  EXPECT_EQ(1, dest->TransferBitmap(1, 1, 4, 4, src.get(), -1, 0));
  EXPECT_EQ(0xFF0000FFu, dest->GetPixel(1, 1));  // column of source x = -1 dropped
  EXPECT_EQ(0xFF000000u | 1, dest->GetPixel(2, 2));
  EXPECT_EQ(0xFF000000u | 0x21, dest->GetPixel(4, 2));

  auto gray = Make(4, 4, VX_DIB_8bppIndexed);
  EXPECT_EQ(1, gray->TransferBitmap(0, 0, 4, 4, src.get(), 0, 0));
  // Pixel (3, 1) has blue 0x31 = 49 and no red or green. Blue weighs 11 parts in 100, so the grey
  // is 539 / 100 = 5.
  EXPECT_EQ((11 * 0x31) / 100, gray->GetBuffer()[gray->GetPitch() + 3]);
  gray->BuildPalette();
  // With a palette a byte is an index and no longer a grey level, so the same copy is refused.
  EXPECT_EQ(0, gray->TransferBitmap(0, 0, 4, 4, src.get(), 0, 0));

  // One-bit bitmaps copy bit by bit, at any bit offset.
  auto bits = Make(16, 1, VX_DIB_1bppIndexed);
  auto ones = Make(16, 1, VX_DIB_1bppIndexed, 0xFFFFFFFFu);
  // Five pixels from bit 3 on are the low five bits of byte 0, 0x1F. Byte 1 must stay clear.
  EXPECT_EQ(1, bits->TransferBitmap(3, 0, 5, 1, ones.get(), 9, 0));
  EXPECT_EQ(0x1F, bits->GetBuffer()[0]);
  EXPECT_EQ(0x00, bits->GetBuffer()[1]);
}

struct MaskCase {
  const char* name;
  VX_DibFormat dest;
  VX_DibFormat mask;
  int mask_value;  // 8-bit coverage, or 0/1 bit
  uint32_t color;
  // In this table 0 goes with an RGB colour that has its alpha in the top byte. Values with 0x100
  // set go with a CMYK colour and hold the alpha in their low byte: 0x180 gives 128.
  int alpha_flag;
  int result;
  uint32_t pixel;  // B, G, R (and byte 3) of the destination pixel
  int alpha;       // alpha of the pixel (byte 3 or separate mask)
};

// In the first row coverage 128 and colour alpha 0x80 give 128 × 128 / 255 = 64, or 0x40. In the
// Cmyka row 0x11223344 is stored cyan first, so its bytes read little-endian as 0x44332211.
const MaskCase kMaskCases[] = {
    {"argb 8-bit", VX_DIB_Argb, VX_DIB_8bppMask, 128, 0x80FF0000u, 0, 1, 0x40FF0000u, 0x40},
    {"argb bit set", VX_DIB_Argb, VX_DIB_1bppMask, 1, 0x80FF0000u, 0, 1, 0x80FF0000u, 0x80},
    {"argb bit clear", VX_DIB_Argb, VX_DIB_1bppMask, 0, 0x80FF0000u, 0, 1, 0, 0},
    {"rgba bit set", VX_DIB_RgbAlpha, VX_DIB_1bppMask, 1, 0x8000FF00u, 0, 1, 0xFF00FF00u, 128},
    {"rgba bit clear", VX_DIB_RgbAlpha, VX_DIB_1bppMask, 0, 0x8000FF00u, 0, 1, 0xFF000000u, 0},
    {"rgba 8-bit", VX_DIB_RgbAlpha, VX_DIB_8bppMask, 255, 0x800000FFu, 0, 1, 0xFF0000FFu, 128},
    {"cmyk colour on rgba", VX_DIB_RgbAlpha, VX_DIB_8bppMask, 255, 0x000000FFu, 0x1FF, 1, 0, 255},
    {"cmyka cmyk colour", VX_DIB_Cmyka, VX_DIB_8bppMask, 255, 0x11223344u, 0x180, 1, 0x44332211u,
     128},
    {"rgb colour on cmyka refused", VX_DIB_Cmyka, VX_DIB_8bppMask, 255, 0xFF112233u, 0, 0, 0, 255},
};

TEST(DibTransfer, MaskTable) {
  for (const MaskCase& c : kMaskCases) {
    SCOPED_TRACE(c.name);
    auto dest = Make(2, 1, c.dest);
    auto mask = Make(2, 1, c.mask);
    if (c.mask == VX_DIB_1bppMask)
      mask->GetBuffer()[0] = c.mask_value ? 0xC0 : 0;
    else
      mask->GetBuffer()[0] = mask->GetBuffer()[1] = (uint8_t)c.mask_value;
    EXPECT_EQ(c.result, dest->TransferMask(0, 0, 2, 1, mask.get(), c.color, 0, 0, c.alpha_flag));
    const uint8_t* p = Px(*dest, 1, 0);
    const uint32_t bytes = dest->GetBPP() == 32
                               ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24
                               : (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | 0xFF000000u;
    // An expected pixel of 0 means that the colour bytes aren't compared; the alpha below still
    // is.
    if (c.result && c.pixel) {
      EXPECT_EQ(c.pixel, bytes);
    }
    const int alpha = c.dest == VX_DIB_Argb ? p[3] : dest->GetAlphaMaskPtr()->GetBuffer()[1];
    EXPECT_EQ(c.alpha, alpha);
  }
}

struct RectCase {
  const char* name;
  VX_DibFormat format;
  uint32_t before;   // ARGB (or CMYK word) the pixel starts with
  int before_alpha;  // separate mask value
  uint32_t color;
  int alpha_flag;
  int result;
  uint32_t after;  // GetPixel afterwards
  // -1 means that the format has no separate mask to check.
  int after_alpha;
};

// Half-opaque red over opaque black gives 255 × 128 / 255 = 0x80. Over a transparent RgbAlpha
// pixel the colour is taken at full strength and the alpha becomes 128; over an opaque one the
// colour is mixed and the alpha stays 255.
const RectCase kRectCases[] = {
    {"argb over transparent", VX_DIB_Argb, 0x00000000u, 0, 0x80FF0000u, 0, 1, 0x80FF0000u, -1},
    {"argb over opaque black", VX_DIB_Argb, 0xFF000000u, 0, 0x80FF0000u, 0, 1, 0xFF800000u, -1},
    {"rgb opaque", VX_DIB_Rgb, 0xFF000000u, 0, 0xFF123456u, 0, 1, 0xFF123456u, -1},
    {"rgb32 half", VX_DIB_Rgb32, 0xFF000000u, 0, 0x80FFFFFFu, 0, 1, 0xFF808080u, -1},
    {"rgba half over transparent", VX_DIB_RgbAlpha, 0xFF000000u, 0, 0x800000FFu, 0, 1, 0xFF0000FFu,
     128},
    {"rgba half over opaque", VX_DIB_RgbAlpha, 0xFF000000u, 255, 0x800000FFu, 0, 1, 0xFF000080u,
     255},
    {"alpha zero draws nothing", VX_DIB_Rgb, 0xFF010203u, 0, 0x00FFFFFFu, 0, 1, 0xFF010203u, -1},
    {"rgb colour on cmyk refused", VX_DIB_Cmyk, 0x00000000u, 0, 0xFFFFFFFFu, 0, 0, 0, -1},
    {"cmyk colour on cmyk", VX_DIB_Cmyk, 0x00000000u, 0, 0x10203040u, 0x1FF, 1, 0x40302010u, -1},
    {"gray 8-bit", VX_DIB_8bppMask, 0, 0, 0x80FFFFFFu, 0, 1, 0x80000000u, -1},
};

TEST(DibCompositeRect, Table) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(c.name);
    auto dib = Make(3, 3, c.format, c.before);
    if (dib->GetAlphaMaskPtr()) dib->GetAlphaMaskPtr()->Clear((uint32_t)c.before_alpha << 24);
    EXPECT_EQ(c.result, dib->CompositeRect(1, 1, 1, 1, c.color, c.alpha_flag));
    if (c.result) {
      EXPECT_EQ(c.after, dib->GetPixel(1, 1));
      EXPECT_EQ(c.before, dib->GetPixel(0, 0)) << "outside the rectangle";
    }
    if (c.after_alpha >= 0) {
      EXPECT_EQ(c.after_alpha,
                dib->GetAlphaMaskPtr()->GetBuffer()[dib->GetAlphaMaskPtr()->GetPitch() + 1]);
    }
  }
}

TEST(DibCompositeRect, OneBitKeepsNeighbouringBits) {
  auto dib = Make(16, 1, VX_DIB_1bppIndexed);
  dib->GetBuffer()[0] = 0xA0;
  dib->GetBuffer()[1] = 0x05;
  // Pixels 3 to 12 are set: byte 0 becomes 0xA0 | 0x1F = 0xBF, and byte 1 becomes 0x05 | 0xF8 =
  // 0xFD.
  EXPECT_EQ(1, dib->CompositeRect(3, 0, 10, 1, 0xFFFFFFFFu, 0));
  EXPECT_EQ(0xBF, dib->GetBuffer()[0]);
  EXPECT_EQ(0xFD, dib->GetBuffer()[1]);
  // The rectangle spans -5 to 1, so pixels 0 and 1 are cleared: 0xBF & 0x3F = 0x3F.
  EXPECT_EQ(1, dib->CompositeRect(-5, 0, 7, 1, 0xFF000000u, 0));
  EXPECT_EQ(0x3F, dib->GetBuffer()[0]);
  // Left plus width goes past the top of the int range here and past the bottom in the next call.
  // Neither may wrap round into the bitmap.
  EXPECT_EQ(1, dib->CompositeRect(0x7FFFFFF0, 0, 0x7FFFFFF0, 1, 0xFF000000u, 0));
  EXPECT_EQ(1, dib->CompositeRect(-0x7FFFFFF0, 0, -0x7FFFFFF0, 1, 0xFF000000u, 0));
  EXPECT_EQ(0x3F, dib->GetBuffer()[0]);
}

TEST(DibComposite, MaskAndBitmapThroughRegion) {
  auto dest = Make(4, 4, VX_DIB_Rgb, 0xFF000000u);
  auto mask = Make(4, 4, VX_DIB_8bppMask, 0xFF000000u);
  // A colour with alpha 0 paints nothing even at full coverage, and the call still succeeds.
  EXPECT_EQ(1, dest->CompositeMask(0, 0, 4, 4, mask.get(), 0x00FFFFFFu, 0, 0));
  EXPECT_EQ(0xFF000000u, dest->GetPixel(0, 0));

  vx_region rgn(4, 4);
  vx_ref_tmpl<vx_dib> clip;
  ASSERT_TRUE(clip.New()->Create(2, 2, VX_DIB_8bppMask));
  clip->Clear(0xFF000000u);
  clip->GetBuffer()[0] = 0;
  // Placed at (1, 1), the 2 × 2 mask narrows the region to columns and rows 1 and 2. Its first
  // byte is 0, which also takes away (1, 1).
  rgn.IntersectMaskF(1, 1, clip);
  EXPECT_EQ(1, dest->CompositeMask(0, 0, 4, 4, mask.get(), 0xFFFFFFFFu, 0, 0, 0, &rgn));
  EXPECT_EQ(0xFF000000u, dest->GetPixel(0, 0));  // outside the region
  EXPECT_EQ(0xFF000000u, dest->GetPixel(1, 1));  // zero coverage
  EXPECT_EQ(0xFFFFFFFFu, dest->GetPixel(2, 2));

  auto src = Make(4, 4, VX_DIB_Argb, 0xFF00FF00u);
  auto dest2 = Make(4, 4, VX_DIB_Rgb32, 0xFF000000u);
  EXPECT_EQ(1, dest2->CompositeBitmap(0, 0, 4, 4, src.get(), 0, 0, 0, &rgn));
  EXPECT_EQ(0xFF000000u, dest2->GetPixel(3, 3));
  EXPECT_EQ(0xFF00FF00u, dest2->GetPixel(2, 1));
  EXPECT_EQ(1, dest2->CompositeBitmap(0, 0, 4, 4, src.get(), 0, 0));
  EXPECT_EQ(0xFF00FF00u, dest2->GetPixel(0, 0));
}

TEST(DibMultiplyAlpha, Constant) {
  auto rgb = Make(2, 2, VX_DIB_Rgb, 0xFF102030u);
  // A format without alpha first becomes opaque, so the constant ends up as the alpha itself: 255
  // × 128 / 255 = 128.
  EXPECT_EQ(1, rgb->MultiplyAlpha(128));
  EXPECT_EQ(VX_DIB_Argb, rgb->GetFormat());
  EXPECT_EQ(0x80102030u, rgb->GetPixel(1, 1));

  auto bits = Make(8, 1, VX_DIB_1bppMask);
  bits->GetBuffer()[0] = 0xF0;
  // One bit can't hold 100, so the mask widens to 8 bits.
  EXPECT_EQ(1, bits->MultiplyAlpha(100));
  EXPECT_EQ(VX_DIB_8bppMask, bits->GetFormat());
  EXPECT_EQ(100, bits->GetBuffer()[0]);
  EXPECT_EQ(0, bits->GetBuffer()[7]);

  auto cmyk = Make(2, 2, VX_DIB_Cmyk);
  EXPECT_EQ(1, cmyk->MultiplyAlpha(51));
  EXPECT_EQ(VX_DIB_Cmyka, cmyk->GetFormat());
  EXPECT_EQ(51, cmyk->GetAlphaMaskPtr()->GetBuffer()[0]);
}

TEST(DibMultiplyAlpha, Mask) {
  auto argb = Make(4, 1, VX_DIB_Argb, 0xC8000000u);
  auto bits = Make(4, 1, VX_DIB_1bppMask);
  EXPECT_EQ(0, argb->MultiplyAlpha(bits.get()));
  EXPECT_EQ(0xC8000000u, argb->GetPixel(0, 0));

  auto half = Make(2, 1, VX_DIB_8bppMask, 0x80000000u);
  EXPECT_EQ(1, argb->MultiplyAlpha(half.get()));  // stretched to 4 × 1
  // The old alpha 0xC8 is 200, and 200 × 128 / 255 truncates to 100.
  EXPECT_EQ(200 * 128 / 255u, argb->GetPixel(3, 0) >> 24);

  auto rgb = Make(4, 1, VX_DIB_Rgb, 0xFF000000u);
  auto m = Make(4, 1, VX_DIB_8bppMask, 0x40000000u);
  EXPECT_EQ(1, rgb->MultiplyAlpha(m.get()));
  EXPECT_EQ(VX_DIB_Argb, rgb->GetFormat());
  EXPECT_EQ(0x40u, rgb->GetPixel(2, 0) >> 24);

  auto rgba = Make(4, 1, VX_DIB_RgbAlpha);
  // The top four bits of 0xA0 are 1010, so pixel 0 keeps the opaque alpha from Make and pixel 1
  // drops to 0.
  bits->GetBuffer()[0] = 0xA0;
  EXPECT_EQ(1, rgba->MultiplyAlpha(bits.get()));
  EXPECT_EQ(255, rgba->GetAlphaMaskPtr()->GetBuffer()[0]);
  EXPECT_EQ(0, rgba->GetAlphaMaskPtr()->GetBuffer()[1]);
}

// Fails every allocation of `limit` bytes or more, as an exhausted heap
// would; smaller ones come from the C library.
class LimitedMemory : public vxi_memory_mgr {
 public:
  explicit LimitedMemory(unsigned long limit) : limit_(limit) {}
  void* Alloc(unsigned long size) override { return size >= limit_ ? nullptr : malloc(size); }
  void* AllocDebug(unsigned long size, const char*, int) override { return Alloc(size); }
  void* Realloc(void* p, unsigned long size) override {
    // A refused call leaves the old block valid, as realloc does when it fails.
    return size >= limit_ ? nullptr : realloc(p, size);
  }
  void* ReallocDebug(void* p, unsigned long size, const char*, int) override {
    return Realloc(p, size);
  }
  void Free(void* p) override { free(p); }

 private:
  unsigned long limit_;
};

TEST(DibMultiplyAlpha, MaskThatCannotBeStretchedRefuses) {
  // An earlier test may have left a context in place, so this one destroys the context only if it
  // created it.
  const bool own_context = vx_context::Get() == nullptr;
  if (own_context) vx_context::Create();
  vx_context* ctx = vx_context::Get();
  // Built before the limit applies, as its 4,000,000 bytes would be refused too. The 2 × 2 mask
  // stretched to this size needs 1,000,000 bytes, above the limit of 524,288.
  auto argb = Make(1000, 1000, VX_DIB_Argb, 0xC8000000u);
  auto small = Make(2, 2, VX_DIB_8bppMask, 0x80000000u);
  LimitedMemory limited(512 * 1024);
  vxi_memory_mgr* saved = ctx->m_pMemoryMgr;
  ctx->m_pMemoryMgr = &limited;
  // The result is checked after the real manager is back, so no assertion runs under the limit.
  const int result = argb->MultiplyAlpha(small.get());
  ctx->m_pMemoryMgr = saved;
  EXPECT_EQ(0, result);
  EXPECT_EQ(0xC8000000u, argb->GetPixel(999, 999));
  // The bitmaps must give back their memory before the context is destroyed.
  argb.reset();
  small.reset();
  if (own_context) vx_context::Destroy();
}

TEST(DibOperations, NoBufferRefuses) {
  vx_dib empty;
  auto src = Make(2, 2, VX_DIB_Rgb);
  EXPECT_EQ(0, empty.TransferBitmap(0, 0, 2, 2, src.get(), 0, 0));
  EXPECT_EQ(0, empty.CompositeRect(0, 0, 2, 2, 0xFFFFFFFFu, 0));
  EXPECT_EQ(0, empty.MultiplyAlpha(3));
  EXPECT_EQ(0, empty.ConvertFormat(VX_DIB_Argb));
}

}  // namespace
