// The JBIG2 module: its generic-region encoder (round trips through this
// decoder and two outside ones) and its PDF-facing decode and encode calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jbig2_test_symbol.h"
#include "jbig2_test_util.h"
#include "test_support.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"

using namespace jbig2test;

namespace {

// Packs the pixels eight to a byte, leftmost pixel in the high bit and 1 for black. Pixel x = 10
// goes to byte 1 with mask 0x80 >> 2 = 0x20. The pitch must be at least (width + 7) / 8, or the
// bits of one row would land in the next. Spare bytes and padding bits stay 0.
std::vector<uint8_t> ToRows(const Bitmap& b, int pitch) {
  std::vector<uint8_t> rows((size_t)pitch * b.height, 0);
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++)
      if (b.Get(x, y)) rows[(size_t)y * pitch + x / 8] |= (uint8_t)(0x80 >> (x % 8));
  return rows;
}

// Encodes from the tightest possible rows, so 20 pixels take 3 bytes. The encoder allocates the
// output, which is copied and then released with VX_FreeMemory. A failed call is recorded without
// stopping, and a null buffer of size 0 then gives an empty vector, so callers check the size
// before they index.
std::vector<uint8_t> Encode(const Bitmap& b, bool embedded, bool tpgdon) {
  const int pitch = (b.width + 7) / 8;
  const std::vector<uint8_t> rows = ToRows(b, pitch);
  VX_BYTE* out = nullptr;
  VX_DWORD size = 0;
  EXPECT_EQ(VX_JBIG2_OK, VX_Jbig2EncodeGeneric(rows.data(), b.width, b.height, pitch, 300, 300,
                                               embedded, tpgdon, &out, &size));
  std::vector<uint8_t> data(out, out + size);
  VX_FreeMemory(out);
  return data;
}

struct RoundTrip {
  // Becomes both the test name suffix and part of the PDF file name, so it must be unique and hold
  // only letters, digits and underscores.
  const char* name;
  int width, height;
  uint32_t seed;
  int black_per_mille;  // 0: a text-like page of blobs
  bool tpgdon;
};

const RoundTrip kRoundTrips[] = {
    {"one_pixel", 1, 1, 1, 1000, false},     {"narrow", 3, 40, 2, 500, true},
    {"random_sparse", 77, 53, 3, 50, false}, {"random_dense", 64, 64, 4, 700, true},
    {"random_odd", 131, 29, 5, 300, true},   {"blobs", 300, 200, 6, 0, true},
    {"blobs_no_tp", 257, 90, 7, 0, false},   {"all_white", 40, 30, 8, -1, true},
    {"all_black", 33, 12, 9, 1000, true},
};

// A negative density gives the bitmap as constructed, all white, because 0 is already taken by the
// blob page. 1000 per mille gives all black.
Bitmap Make(const RoundTrip& c) {
  if (c.black_per_mille == 0) return BlobBitmap(c.width, c.height, c.seed);
  if (c.black_per_mille < 0) return Bitmap(c.width, c.height);
  return RandomBitmap(c.width, c.height, c.seed, c.black_per_mille);
}

// Holds no state of its own. The plain TEST cases below share its name but not this class, and the
// parameterized ones run under the prefix Jbig2/.
class Jbig2Encoder : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Jbig2Encoder, RoundTripsThroughAllDecoders) {
  const RoundTrip& c = GetParam();
  const Bitmap bm = Make(c);
  const std::vector<uint8_t> data = Encode(bm, true, c.tpgdon);
  // The coded region is the one the test writer makes independently.
  GenericParams p;
  // Only the prediction flag is set. The byte comparison below therefore also pins the encoder to
  // the template and adaptive pixels that GenericParams has by default.
  p.tpgdon = c.tpgdon;
  std::vector<uint8_t> region = GenericRegionData(bm, 0, 0, 0, false, p);
  // After the page information (30 bytes), the same bytes.
  ASSERT_GE(data.size(), 30u);
  // The 30 bytes are an 11-byte segment header and 19 bytes of page information. They are left out
  // of the comparison, and everything after them must match exactly.
  const std::vector<uint8_t> rest(data.begin() + 30, data.end());
  std::vector<uint8_t> want = Segment(1, 38, {}, region);
  Append(&want, Segment(2, 49, {}, {}));
  EXPECT_TRUE(rest == want) << "differs from the test writer's region";

  Bitmap ours(c.width, c.height);
  const int pitch = (c.width + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * c.height, 0);
  ASSERT_EQ(VX_JBIG2_OK,
            VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(),
                                    VX_JBIG2_ORG_EMBEDDED, rows.data(), c.width, c.height, pitch));
  EXPECT_TRUE(FromRows(rows.data(), c.width, c.height, pitch) == bm);

  // The case name keeps the PDF files of different cases apart in the scratch directory.
  const std::string pdf = vxtest::ScratchDir() + "/enc_" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(pdf, WrapInPdf(data, {}, c.width, c.height)));
  std::string error;
  Bitmap poppler, mupdf;
  // A missing tool fails the test instead of skipping it, so a pass means that the outside
  // decoders really ran.
  ASSERT_TRUE(vxtest::HaveTool("pdfimages")) << "pdfimages (poppler-utils) is needed";
  ASSERT_TRUE(DecodeWithPdfimages(pdf, &poppler, &error)) << error;
  EXPECT_TRUE(poppler == bm) << "differs from pdfimages";
  ASSERT_TRUE(vxtest::HaveTool("mutool")) << "mutool (mupdf-tools) is needed";
  ASSERT_TRUE(DecodeWithMutool(pdf, &mupdf, &error)) << error;
  EXPECT_TRUE(mupdf == bm) << "differs from mutool";
}

INSTANTIATE_TEST_SUITE_P(Jbig2, Jbig2Encoder, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           return std::string(info.param.name);
                         });

TEST(Jbig2Encoder, FileFormAndBadArguments) {
  const Bitmap bm = RandomBitmap(20, 10, 11);
  const std::vector<uint8_t> file = Encode(bm, false, true);
  // Stops the test before file[0] and file[8] are read from too short a result.
  ASSERT_GE(file.size(), 13u);
  EXPECT_EQ(0x97, file[0]);
  EXPECT_EQ(0x01, file[8]);  // sequential
  std::unique_ptr<vxi_stream_reader> reader(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)file.data(), file.size(), false));
  ASSERT_TRUE(reader);
  vx_jbig2_module module;
  VX_DWORD w = 0, h = 0, pitch = 0;
  VX_BYTE* pixels = nullptr;
  // This overload reports the size and pitch itself and allocates the pixels, which the test frees
  // below. A 20-pixel row needs 3 bytes, but the pitch must be a multiple of 4.
  ASSERT_TRUE(module.Decode(reader.get(), w, h, pitch, pixels, nullptr));
  EXPECT_EQ(20u, w);
  EXPECT_EQ(10u, h);
  EXPECT_EQ(0u, pitch % 4);
  EXPECT_TRUE(FromRows(pixels, 20, 10, (int)pitch) == bm);  // 1 = black here
  VX_FreeMemory(pixels);

  const std::vector<uint8_t> rows = ToRows(bm, 3);
  // Each case spoils one argument of a valid 20 x 10 call with pitch 3. A pitch of 2 holds only 16
  // pixels, too few for a width of 20.
  struct Case {
    const char* name;
    const VX_BYTE* rows;
    int width, height, pitch;
  } cases[] = {{"no rows", nullptr, 20, 10, 3},
               {"zero width", rows.data(), 0, 10, 3},
               {"negative height", rows.data(), 20, -1, 3},
               {"pitch too small", rows.data(), 20, 10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Junk start values show that the failing call itself resets both outputs. The pointer is only
    // compared, not followed.
    VX_BYTE* out = (VX_BYTE*)1;
    VX_DWORD size = 7;
    EXPECT_NE(VX_JBIG2_OK, VX_Jbig2EncodeGeneric(c.rows, c.width, c.height, c.pitch, 0, 0, true,
                                                 true, &out, &size));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, size);
  }
}

TEST(Jbig2Module, EncodeLeavesTheRowsAndReportsFailure) {
  vx_jbig2_module module;
  const Bitmap bm = BlobBitmap(100, 30, 12);
  // 100 pixels need 13 bytes, so 13 is the tight pitch and 16 leaves three spare bytes per row.
  // Both values of the generic argument must give the page back without loss.
  for (int pitch : {13, 16}) {
    for (int generic : {1, 0}) {
      SCOPED_TRACE("pitch " + std::to_string(pitch) + " generic " + std::to_string(generic));
      const std::vector<uint8_t> rows = ToRows(bm, pitch);
      // Encode gets a writable copy, so any change it makes shows up against the untouched rows.
      std::vector<uint8_t> copy = rows;
      // The global output starts non-null and must come back null with size 0. The page data then
      // has to decode alone, as the Decode call below does with no globals.
      VX_BYTE *page = nullptr, *global = (VX_BYTE*)1;
      VX_DWORD page_size = 0, global_size = 5;
      ASSERT_TRUE(module.Encode(copy.data(), 100, 30, pitch, 0, 0, 1, generic, page, page_size,
                                global, global_size, nullptr));
      EXPECT_TRUE(copy == rows) << "the caller's rows changed";
      EXPECT_EQ(nullptr, global);
      EXPECT_EQ(0u, global_size);
      ASSERT_TRUE(page);
      std::vector<VX_BYTE> dest((size_t)pitch * 30, 0);
      ASSERT_TRUE(module.Decode(100, 30, page, page_size, nullptr, 0, dest.data(), pitch, nullptr));
      for (auto& b : dest) b = (VX_BYTE)~b;  // back to 1 = black
      EXPECT_TRUE(FromRows(dest.data(), 100, 30, pitch) == bm);
      VX_FreeMemory(page);
    }
  }
  // The outputs start as junk again, because a failed Encode must clear all four of them too.
  VX_BYTE *page = (VX_BYTE*)1, *global = (VX_BYTE*)1;
  VX_DWORD page_size = 3, global_size = 3;
  EXPECT_FALSE(module.Encode(nullptr, 100, 30, 13, 0, 0, 1, 1, page, page_size, global, global_size,
                             nullptr));
  EXPECT_EQ(nullptr, page);
  EXPECT_EQ(0u, page_size);
  EXPECT_EQ(nullptr, global);
  EXPECT_EQ(0u, global_size);
}

TEST(Jbig2Module, DecodeInvertsAndNeedsItsGlobals) {
  vx_jbig2_module module;
  // A 3 x 3 destination of 3-byte rows: all nine bytes are inverted.
  {
    const Bitmap bm = RandomBitmap(20, 3, 13);
    const std::vector<uint8_t> data = Encode(bm, true, false);
    // The filler makes any byte that the decoder fails to write stand out.
    std::vector<VX_BYTE> dest(9, 0x5A);
    ASSERT_TRUE(module.Decode(20, 3, data.data(), (VX_DWORD)data.size(), nullptr, 0, dest.data(), 3,
                              nullptr));
    const std::vector<uint8_t> black = ToRows(bm, 3);
    for (int i = 0; i < 9; i++) {
      // The third byte of each row holds pixels 16 to 19 in its high four bits, hence 0xF0.
      const VX_BYTE mask = i % 3 == 2 ? 0xF0 : 0xFF;  // padding bits are undefined
      EXPECT_EQ((VX_BYTE)~black[i] & mask, dest[i] & mask) << i;
    }
    // Passes only if the low four bits of the last byte are 1. A byte 0xA0 inverts to 0x5F, and
    // 0x5F | 0xF0 is 0xFF, while 0xA0 left alone would give 0xF0.
    EXPECT_EQ(0xFF, dest[8] | 0xF0) << "the ninth byte is inverted too";
  }
  // Empty data fails and leaves the destination zeroed.
  {
    std::vector<VX_BYTE> dest(12, 0x77);
    EXPECT_FALSE(module.Decode(16, 6, nullptr, 0, nullptr, 0, dest.data(), 2, nullptr));
    EXPECT_EQ(std::vector<VX_BYTE>(12, 0), dest);
  }
  // A text page over a dictionary in the global data.
  {
    const std::vector<Bitmap> glyphs = {RandomBitmap(5, 6, 1, 600), RandomBitmap(7, 6, 2, 600)};
    DictParams d;
    HeightClass c;
    c.dh = 6;
    DictSymbol s1, s2;
    s1.dw = 5;
    s1.bitmap = glyphs[0];
    // Widths are coded as differences within a height class: 5 for the first glyph, then 5 + 2 = 7
    // for the second.
    s2.dw = 2;
    s2.bitmap = glyphs[1];
    c.symbols = {s1, s2};
    d.classes = {c};
    d.num_exported = 2;
    // Run lengths alternate between symbols left out and symbols exported, starting with those
    // left out: none skipped, then both exported.
    d.export_runs = {0, 2};
    const std::vector<uint8_t> globals = Segment(0, 0, {}, SymbolDictData(d, {}));
    TextParams t;
    TextStrip st;
    st.dt = 1;
    TextInstance i1, i2;
    i1.ds = 2;
    i2.ds = 3;
    i2.id = 1;
    st.instances = {i1, i2};
    t.strips = {st};
    std::vector<uint8_t> data = Segment(1, 48, {}, PageInfo(24, 10));
    // The text region names segment 0, the dictionary, which is found only in the globals. The
    // last Decode here passes none and so must fail.
    Append(&data, Segment(2, 6, {0}, TextRegionData(t, glyphs, 24, 10, 0, 0, 0)));
    Append(&data, Segment(3, 49, {}, {}));
    std::vector<VX_BYTE> dest(30, 0);
    ASSERT_TRUE(module.Decode(24, 10, data.data(), (VX_DWORD)data.size(), globals.data(),
                              (VX_DWORD)globals.size(), dest.data(), 3, nullptr));
    for (auto& b : dest) b = (VX_BYTE)~b;
    EXPECT_TRUE(FromRows(dest.data(), 24, 10, 3) == PlaceText(t, glyphs, 24, 10));
    EXPECT_FALSE(module.Decode(24, 10, data.data(), (VX_DWORD)data.size(), nullptr, 0, dest.data(),
                               3, nullptr));
  }
}

}  // namespace

namespace {

TEST(Jbig2Encoder, RandomRoundTripsThroughOurDecoder) {
  uint32_t s = 2024;
  // A fixed start value makes each run repeat the same sizes. The low eight bits are dropped
  // because they repeat quickly in such a generator. The result lies in 0 to n - 1, so n must not
  // be 0.
  auto rnd = [&s](uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 8) % n);
  };
  for (int i = 0; i < 40; i++) {
    const int w = 1 + rnd(200), h = 1 + rnd(120);
    // Prediction alternates with i and every third bitmap is a blob page, so all four pairings
    // occur within six rounds.
    const bool tpgdon = i % 2;
    const Bitmap bm = i % 3 ? RandomBitmap(w, h, 500 + i, rnd(1001)) : BlobBitmap(w, h, 500 + i);
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const std::vector<uint8_t> data = Encode(bm, true, tpgdon);
    // Two bytes more than a row needs: a width of 200 gives 25 + 2 = 27. The decoder must step by
    // the caller's pitch, not by the width.
    const int pitch = (w + 7) / 8 + 2;
    std::vector<VX_BYTE> rows((size_t)pitch * h, 0);
    ASSERT_EQ(VX_JBIG2_OK,
              VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(),
                                      VX_JBIG2_ORG_EMBEDDED, rows.data(), w, h, pitch));
    EXPECT_TRUE(FromRows(rows.data(), w, h, pitch) == bm);
  }
}

}  // namespace
