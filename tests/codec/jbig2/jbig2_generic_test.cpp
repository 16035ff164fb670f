// Generic and refinement region decoding: round trips through the test
// encoder, the byte-wise paths against the pixel-wise ones, MMR.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/codec/jbig2/vx_jbig2_generic.h"
#include "../../../src/codec/jbig2/vx_jbig2_refine.h"
#include "jbig2_test_util.h"

using namespace jbig2test;

namespace {

// kAuto leaves the choice to the decoder. The other two force one implementation, so that a test
// can compare them on the same data.
enum class Path { kAuto, kGeneral, kFast };

// Runs one region decode with its own stream, contexts and arithmetic decoder, so successive calls
// on the same data cannot affect each other. The returned pointer owns the image and is null when
// decoding fails. The skip bitmap is only borrowed and must live through the call.
std::unique_ptr<vx_jbig2_image> DecodeGeneric(const std::vector<uint8_t>& data, int w, int h,
                                              const GenericParams& p, Path path,
                                              const vx_jbig2_image* skip = nullptr,
                                              VX_DWORD* end_pos = nullptr) {
  vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
  vx_jbig2_grd_proc grd;
  grd.GBW = w;
  grd.GBH = h;
  grd.GBTEMPLATE = (VX_BYTE)p.tmpl;
  grd.TPGDON = p.tpgdon;
  grd.USESKIP = skip != nullptr;
  grd.SKIP = skip;
  // All eight values are copied for every template, though only template 0 has four adaptive
  // pixels. Templates 1 to 3 have one, in the first pair.
  for (int i = 0; i < 8; i++) grd.GBAT[i] = p.at[i];
  // The contexts start at zero, as a fresh region requires, and their number depends on the
  // template.
  std::vector<VX_JBIG2_ARITH_CTX> cx(VX_Jbig2GenericContextCount(p.tmpl));
  vx_jbig2_arith_decoder dec(&stream);
  vx_jbig2_image* img = path == Path::kGeneral ? grd.DecodeArithGeneral(&dec, cx.data())
                        : path == Path::kFast  ? grd.DecodeArithFast(&dec, cx.data())
                                               : grd.DecodeArith(&dec, cx.data());
  // Read after decoding, so it also counts the bytes that the arithmetic decoder took when it was
  // constructed.
  if (end_pos) *end_pos = stream.GetBytePos();
  return std::unique_ptr<vx_jbig2_image>(img);
}

struct GenericCase {
  int tmpl;
  bool tpgdon;
  int width;
  int height;
};

class GenericRoundTrip : public ::testing::TestWithParam<GenericCase> {};

// Both implementations give the encoded bitmap back, for every template and
// typical-prediction setting, on widths that are and are not multiples of 8.
TEST_P(GenericRoundTrip, FastAndGeneralMatchTheEncodedBitmap) {
  const GenericCase& c = GetParam();
  for (uint32_t seed = 1; seed <= 3; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed mixes in the template, so cases do not share a bitmap. The density rises from 250
    // to 350 and 450 per mille over the three rounds.
    const Bitmap bm = RandomBitmap(c.width, c.height, seed * 7919 + c.tmpl, 150 + 100 * seed);
    GenericParams p;
    p.tmpl = c.tmpl;
    p.tpgdon = c.tpgdon;
    // The fast path is only meant for the nominal adaptive pixels, as PathSelection below shows,
    // so they must be set for the template before kFast is forced.
    NominalAt(c.tmpl, p.at);
    const std::vector<uint8_t> data = EncodeGeneric(bm, p);
    auto general = DecodeGeneric(data, c.width, c.height, p, Path::kGeneral);
    auto fast = DecodeGeneric(data, c.width, c.height, p, Path::kFast);
    ASSERT_TRUE(general && fast);
    EXPECT_TRUE(ToBitmap(*general) == bm);
    EXPECT_TRUE(ToBitmap(*fast) == bm);
    // Padding bits of the fast path stay clear like the general path's.
    EXPECT_EQ(0, memcmp(general->GetBuffer(), fast->GetBuffer(),
                        (size_t)general->GetStride() * c.height));
  }
}

// Each template runs with prediction off and on. Widths 64 and 40 end on a byte boundary, while a
// width of 1 leaves seven padding bits in its byte.
INSTANTIATE_TEST_SUITE_P(
    Jbig2, GenericRoundTrip,
    ::testing::Values(GenericCase{0, false, 64, 20}, GenericCase{0, true, 13, 17},
                      GenericCase{1, false, 33, 9}, GenericCase{1, true, 100, 12},
                      GenericCase{2, false, 7, 30}, GenericCase{2, true, 40, 11},
                      GenericCase{3, false, 1, 5}, GenericCase{3, true, 95, 14},
                      GenericCase{0, false, 1, 1}, GenericCase{0, true, 257, 3}));

// Random bytes are valid arithmetic data: both paths must agree bit for bit
// on whatever they decode, for every template and TPGDON setting.
TEST(Jbig2GenericRegion, FastPathEqualsGeneralPathOnRandomData) {
  // The fixed start value makes a mismatch repeatable. The state runs on through the loops, so
  // each combination gets different bytes.
  uint32_t s = 12345;
  for (int tmpl = 0; tmpl < 4; tmpl++) {
    for (int tp = 0; tp < 2; tp++) {
      // 5 fits inside one byte, 8 and 64 have no partial byte, and 31 and 77 end in one: 77 is
      // nine full bytes and five more pixels.
      for (int width : {5, 8, 31, 64, 77}) {
        SCOPED_TRACE("template " + std::to_string(tmpl) + " tpgdon " + std::to_string(tp) +
                     " width " + std::to_string(width));
        std::vector<uint8_t> data(200);
        for (auto& b : data) {
          s = s * 1103515245u + 12345u;
          b = (uint8_t)(s >> 16);
        }
        GenericParams p;
        p.tmpl = tmpl;
        p.tpgdon = tp;
        NominalAt(tmpl, p.at);
        auto general = DecodeGeneric(data, width, 19, p, Path::kGeneral);
        auto fast = DecodeGeneric(data, width, 19, p, Path::kFast);
        ASSERT_TRUE(general && fast);
        // No source bitmap exists here, so agreement between the two paths is the whole check.
        EXPECT_TRUE(ToBitmap(*general) == ToBitmap(*fast));
      }
    }
  }
}

TEST(Jbig2GenericRegion, PathSelection) {
  // Cases come in near pairs, where one change turns the fast path off: AT1 moved from x = 3 to x
  // = 4, or a skip bitmap in use. The nominal first pixel is (3, -1) for templates 0 and 1 and (2,
  // -1) for templates 2 and 3.
  struct Case {
    int tmpl;
    std::vector<int> at;
    bool skip;
    bool fast;
  } cases[] = {
      {0, {3, -1, -3, -1, 2, -2, -2, -2}, false, true},
      {0, {4, -1, -3, -1, 2, -2, -2, -2}, false, false},
      {0, {3, -1, -3, -1, 2, -2, -2, -2}, true, false},
      {1, {3, -1}, false, true},
      {1, {2, -1}, false, false},
      {2, {2, -1}, false, true},
      {3, {2, -1}, false, true},
      {3, {-1, -1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.tmpl));
    vx_jbig2_grd_proc grd;
    grd.GBTEMPLATE = (VX_BYTE)c.tmpl;
    grd.USESKIP = c.skip;
    // Templates 1 to 3 list one pair only, and the other GBAT entries keep their defaults.
    for (size_t i = 0; i < c.at.size(); i++) grd.GBAT[i] = c.at[i];
    EXPECT_EQ(c.fast, grd.CanDecodeFast());
  }
}

// Adaptive pixels away from the nominal places (as far as a pattern
// dictionary puts them) run through the general path.
TEST(Jbig2GenericRegion, OtherAdaptivePixelsRoundTrip) {
  // The first pair is off its nominal place for every template, so kAuto cannot take the fast
  // path. Offsets of -128 and -255 lie left of a 37-pixel row from any column (36 - 128 = -92),
  // where pixels count as 0.
  const std::vector<std::vector<int>> ats = {{4, -1, -3, -1, 2, -2, -2, -2},
                                             {-128, -1, 5, -3, 0, -1, 1, -4},
                                             {-255, 0, -1, -2, 2, -1, -2, -2}};
  for (const auto& at : ats) {
    for (int tmpl = 0; tmpl < 4; tmpl++) {
      SCOPED_TRACE("template " + std::to_string(tmpl) + " AT1 " + std::to_string(at[0]));
      const Bitmap bm = RandomBitmap(37, 15, 99 + tmpl);
      GenericParams p;
      p.tmpl = tmpl;
      for (int i = 0; i < 8; i++) p.at[i] = at[i];
      auto img = DecodeGeneric(EncodeGeneric(bm, p), bm.width, bm.height, p, Path::kAuto);
      ASSERT_TRUE(img);
      EXPECT_TRUE(ToBitmap(*img) == bm);
    }
  }
}

// Skipped pixels stay 0 and take no decoding step: the encoder leaves them
// out, and the bitmap comes back with them clear.
TEST(Jbig2GenericRegion, SkipBitmapLeavesPixelsClear) {
  // The skipped pixels are cleared in the source first. The decoder returns them as 0, so a black
  // one left there would fail the comparison.
  Bitmap bm = RandomBitmap(29, 13, 5);
  const Bitmap skip = RandomBitmap(29, 13, 6, 500);
  for (int y = 0; y < bm.height; y++)
    for (int x = 0; x < bm.width; x++)
      if (skip.Get(x, y)) bm.Set(x, y, 0);
  auto skip_img = ToImage(skip);
  for (int tmpl = 0; tmpl < 4; tmpl++) {
    SCOPED_TRACE("template " + std::to_string(tmpl));
    GenericParams p;
    p.tmpl = tmpl;
    NominalAt(tmpl, p.at);
    // Encoder and decoder must use the same skip bitmap. If one coded a pixel that the other left
    // out, every later decision would be out of step.
    p.skip = &skip;
    auto img =
        DecodeGeneric(EncodeGeneric(bm, p), bm.width, bm.height, p, Path::kAuto, skip_img.get());
    ASSERT_TRUE(img);
    EXPECT_TRUE(ToBitmap(*img) == bm);
  }
}

TEST(Jbig2GenericRegion, TypicalPredictionFirstRowWhite) {
  // An all-white bitmap with TPGDON: row 0 is typical (a copy of the white
  // row above), so the first decoded LTP is 1 and the row stays white.
  const Bitmap bm(16, 4);
  GenericParams p;
  p.tpgdon = true;
  auto img = DecodeGeneric(EncodeGeneric(bm, p), 16, 4, p, Path::kAuto);
  ASSERT_TRUE(img);
  EXPECT_TRUE(ToBitmap(*img) == bm);
}

TEST(Jbig2GenericRegion, EmptyAndOversizedRegions) {
  const std::vector<uint8_t> data = {0x12, 0x34, 0xFF, 0xAC};
  GenericParams p;
  // A zero dimension succeeds with an image that has no pixel store, while a negative or huge one
  // gives no image. 2^20 x 2^20 pixels would need 2^17 bytes per row and 2^37 bytes in all, more
  // than 32 bits can count.
  struct Case {
    int w, h;
    bool bitmap;
  } cases[] = {{0, 0, true}, {5, 0, true}, {-1, 5, false}, {1 << 20, 1 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    VX_DWORD end = 0;
    auto img = DecodeGeneric(data, c.w, c.h, p, Path::kAuto, nullptr, &end);
    EXPECT_EQ(c.bitmap, img != nullptr);
    if (img) {
      EXPECT_FALSE(img->HasStore());
      // Only the decoder's start-up bytes were read.
      EXPECT_LE(end, 2u);
    }
  }
}

// Data that ends without a marker is completed with 0xFF bytes, never read
// past its end (the sanitizers watch the copy's bounds).
TEST(Jbig2GenericRegion, TruncatedArithmeticDataCompletes) {
  const Bitmap bm = RandomBitmap(50, 40, 77);
  GenericParams p;
  std::vector<uint8_t> data = EncodeGeneric(bm, p);
  // Covers no data at all, a single byte, and a cut in the middle of the region.
  for (size_t keep : {(size_t)0, (size_t)1, data.size() / 2}) {
    std::vector<uint8_t> cut(data.begin(), data.begin() + keep);
    // Asks for a buffer without spare capacity, so that a read past the data is also a read past
    // the allocation.
    cut.shrink_to_fit();
    auto img = DecodeGeneric(cut, 50, 40, p, Path::kAuto);
    ASSERT_TRUE(img);
    // Only the width is checked, since pixels after the cut need not match the source.
    EXPECT_EQ(50, img->GetWidth());
  }
}

TEST(Jbig2GenericRegion, MmrRoundTripAtAnyOffset) {
  const Bitmap bm = BlobBitmap(70, 33, 3);
  const std::vector<uint8_t> mmr = EncodeMMR(bm);
  ASSERT_FALSE(mmr.empty());
  for (size_t offset : {(size_t)0, (size_t)5, (size_t)1000}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    // The filler before the coded data shows that decoding starts at the stream position and not
    // at the start of the buffer.
    std::vector<uint8_t> data(offset, 0xA5);
    Append(&data, mmr);
    vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
    stream.SetBytePos((VX_DWORD)offset);
    vx_jbig2_grd_proc grd;
    // MMR data needs no arithmetic decoder and no contexts, so DecodeMMR reads straight from the
    // stream.
    grd.MMR = true;
    grd.GBW = bm.width;
    grd.GBH = bm.height;
    std::unique_ptr<vx_jbig2_image> img(grd.DecodeMMR(&stream));
    ASSERT_TRUE(img);
    EXPECT_TRUE(ToBitmap(*img) == bm);
    // The coded data may end inside a byte. Rounding up first makes the position count whole
    // bytes, which must lie past the offset and not beyond the end.
    stream.AlignByte();
    EXPECT_LE(stream.GetBytePos(), data.size());
    EXPECT_GT(stream.GetBytePos(), offset);
  }
}

// ---------------------------------------------------------------------------
// Refinement.

std::unique_ptr<vx_jbig2_image> DecodeRefine(const std::vector<uint8_t>& data, int w, int h,
                                             const vx_jbig2_image* ref, const RefineParams& p,
                                             Path path) {
  vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
  vx_jbig2_grrd_proc grrd;
  grrd.GRW = w;
  grrd.GRH = h;
  grrd.GRTEMPLATE = p.tmpl;
  // The reference is borrowed, so the caller keeps it alive through the decode. Null is passed on
  // unchanged, which NoReferenceFails relies on.
  grrd.GRREFERENCE = ref;
  // The offsets place the reference relative to the region: region pixel (x, y) corresponds to
  // reference pixel (x - dx, y - dy).
  grrd.GRREFERENCEDX = p.dx;
  grrd.GRREFERENCEDY = p.dy;
  grrd.TPGRON = p.tpgron;
  for (int i = 0; i < 4; i++) grrd.GRAT[i] = p.at[i];
  std::vector<VX_JBIG2_ARITH_CTX> cx(VX_Jbig2RefineContextCount(p.tmpl));
  vx_jbig2_arith_decoder dec(&stream);
  vx_jbig2_image* img = path == Path::kGeneral ? grrd.DecodeGeneral(&dec, cx.data())
                        : path == Path::kFast  ? grrd.DecodeFast(&dec, cx.data())
                                               : grrd.Decode(&dec, cx.data());
  return std::unique_ptr<vx_jbig2_image>(img);
}

// A noisy copy of `ref`: the bitmap refinement regions improve on.
Bitmap Perturb(const Bitmap& ref, uint32_t seed) {
  Bitmap b = ref;
  // At 60 per mille, about 6 pixels in 100 are flipped. The result stays close to the reference
  // but still has differences to code.
  const Bitmap noise = RandomBitmap(ref.width, ref.height, seed, 60);
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++)
      if (noise.Get(x, y)) b.Set(x, y, 1 - b.Get(x, y));
  return b;
}

// There is no dx here because the fast path needs it to be 0. It also needs the reference to be as
// wide as the region, so one width serves both. A vertical offset is allowed.
struct RefineCase {
  int tmpl;
  bool tpgron;
  int dy;
  int width;
};

class RefineRoundTrip : public ::testing::TestWithParam<RefineCase> {};

TEST_P(RefineRoundTrip, FastAndGeneralMatchTheEncodedBitmap) {
  const RefineCase& c = GetParam();
  const Bitmap ref = BlobBitmap(c.width, 21, 11);
  const Bitmap bm = Perturb(ref, 17);
  auto ref_img = ToImage(ref);
  RefineParams p;
  p.tmpl = c.tmpl;
  p.tpgron = c.tpgron;
  p.dy = c.dy;
  const std::vector<uint8_t> data = EncodeRefine(bm, ref, p);
  auto general = DecodeRefine(data, bm.width, bm.height, ref_img.get(), p, Path::kGeneral);
  auto fast = DecodeRefine(data, bm.width, bm.height, ref_img.get(), p, Path::kFast);
  ASSERT_TRUE(general && fast);
  EXPECT_TRUE(ToBitmap(*general) == bm);
  EXPECT_TRUE(ToBitmap(*fast) == bm);
}

// The offsets push reference rows outside its 21 rows. With dy = 2, region rows 0 and 1 look at
// rows -2 and -1, and with dy = -3, rows 18 to 20 look at rows 21 to 23.
INSTANTIATE_TEST_SUITE_P(Jbig2, RefineRoundTrip,
                         ::testing::Values(RefineCase{0, false, 0, 40}, RefineCase{0, true, 0, 13},
                                           RefineCase{1, false, 0, 64}, RefineCase{1, true, 2, 31},
                                           RefineCase{0, true, -3, 9}));

TEST(Jbig2RefineRegion, OffsetReferenceAndOtherAdaptivePixels) {
  const Bitmap ref = BlobBitmap(30, 20, 4);
  const Bitmap bm = Perturb(ref, 8);
  auto ref_img = ToImage(ref);
  // The first case shifts the reference and the second moves both adaptive pixels. The first pair
  // lies in the bitmap being decoded, so it must point to pixels already known. The second lies in
  // the reference and may point ahead, as (2, 3) does. Template 1 has no adaptive pixels, so its
  // zeros have no effect.
  struct Case {
    int tmpl, dx, dy;
    int at[4];
  } cases[] = {{0, 2, 1, {-1, -1, -1, -1}}, {0, 0, 0, {1, -2, 2, 3}}, {1, -3, 0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.tmpl) + " dx " + std::to_string(c.dx));
    RefineParams p;
    p.tmpl = c.tmpl;
    p.dx = c.dx;
    p.dy = c.dy;
    for (int i = 0; i < 4; i++) p.at[i] = c.at[i];
    p.tpgron = true;
    auto img =
        DecodeRefine(EncodeRefine(bm, ref, p), bm.width, bm.height, ref_img.get(), p, Path::kAuto);
    ASSERT_TRUE(img);
    EXPECT_TRUE(ToBitmap(*img) == bm);
  }
}

TEST(Jbig2RefineRegion, PathSelection) {
  vx_jbig2_image ref(20, 5);
  // Against a reference 20 pixels wide, the fast path is lost by moving an adaptive pixel, by dx =
  // 1, or by a region width of 19.
  struct Case {
    int tmpl, w, dx;
    int at[4];
    bool fast;
  } cases[] = {
      {0, 20, 0, {-1, -1, -1, -1}, true},  {0, 20, 0, {0, -1, -1, -1}, false},
      {0, 20, 1, {-1, -1, -1, -1}, false}, {1, 20, 0, {0, 0, 0, 0}, true},
      {1, 19, 0, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    vx_jbig2_grrd_proc grrd;
    grrd.GRTEMPLATE = c.tmpl;
    grrd.GRW = c.w;
    grrd.GRREFERENCEDX = c.dx;
    grrd.GRREFERENCE = &ref;
    for (int i = 0; i < 4; i++) grrd.GRAT[i] = c.at[i];
    EXPECT_EQ(c.fast, grrd.CanDecodeFast());
  }
}

// Padding bits of a caller's reference buffer hold anything; they must not
// leak into the context of the fast path.
TEST(Jbig2RefineRegion, ReferencePaddingIgnored) {
  const Bitmap ref = BlobBitmap(13, 9, 21);
  const Bitmap bm = Perturb(ref, 2);
  // Rows are 4 bytes apart, but 13 pixels fill only bytes 0 and 1. Bytes 2 and 3 keep 0xFF, so
  // black pixels would appear to the right of the bitmap if they were read.
  std::vector<VX_BYTE> store(4 * 9, 0xFF);
  for (int y = 0; y < 9; y++) {
    store[y * 4] = store[y * 4 + 1] = 0;
    for (int x = 0; x < 13; x++)
      if (ref.Get(x, y))
        store[y * 4 + x / 8] |= (VX_BYTE)(0x80 >> (x % 8));
      else
        store[y * 4 + x / 8] &= (VX_BYTE) ~(0x80 >> (x % 8));
  }
  vx_jbig2_image wrapped(13, 9, 4, store.data());
  RefineParams p;
  // The encoder works from the plain bitmap and the decoder from the wrapped buffer. A stray bit
  // in a context would make the two disagree and spoil the pixels that follow.
  auto img = DecodeRefine(EncodeRefine(bm, ref, p), 13, 9, &wrapped, p, Path::kFast);
  ASSERT_TRUE(img);
  EXPECT_TRUE(ToBitmap(*img) == bm);
}

TEST(Jbig2RefineRegion, TypicalPredictionCopiesUniformReference) {
  // Reference all black: in a typical row every pixel takes the reference
  // value without a decoding step.
  Bitmap ref(12, 6);
  for (auto& v : ref.pixels) v = 1;
  auto ref_img = ToImage(ref);
  RefineParams p;
  p.tpgron = true;
  // The bitmap to code is the reference itself, so the refinement has no difference to carry.
  auto img = DecodeRefine(EncodeRefine(ref, ref, p), 12, 6, ref_img.get(), p, Path::kAuto);
  ASSERT_TRUE(img);
  EXPECT_TRUE(ToBitmap(*img) == ref);
}

TEST(Jbig2RefineRegion, NoReferenceFails) {
  RefineParams p;
  std::vector<uint8_t> data = {0xFF, 0xAC};
  // Decode has to report the absent reference by returning no image, whatever the data holds.
  EXPECT_FALSE(DecodeRefine(data, 4, 4, nullptr, p, Path::kAuto));
}

}  // namespace
