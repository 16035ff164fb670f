// Pattern dictionaries and halftone regions made by a small test writer,
// decoded here and compared with a plain model and two outside decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jbig2_test_encoder.h"
#include "test_support.h"
#include "vx/vx_jbig2.h"

using namespace jbig2test;

namespace {

// Which outside decoders a case is compared with. poppler (22.12) places
// patterns of a grid with a non-zero origin or a skip bitmap differently
// from mupdf and from the encoded page; mupdf (1.21.1) differs on XOR over a
// black region, on very wide patterns and on MMR-coded halftones; both differ from the encoded page
// on AND over a black region, and on gray values beyond the patterns;
// poppler also differs on MMR gray planes of a 20-pattern dictionary (it
// agrees with 5 and 16 patterns, and with arithmetic coding of the same).
enum Oracles : int { kNeither = 0, kPoppler = 1, kMupdf = 2, kBoth = 3 };

struct HalftoneCase {
  const char* name;
  int oracles;
  int npats, pw, ph;
  int tmpl;
  bool skip;
  int combop;
  int defpixel;
  int gw, gh;
  int32_t gx, gy;
  uint16_t rx, ry;
  int hbw, hbh;
  int gray_limit;    // gray values drawn below this (may exceed npats)
  bool mmr = false;  // pattern dictionary and gray planes MMR coded
};

const HalftoneCase kCases[] = {
    {"tiles_template0", kBoth, 4, 4, 4, 0, false, 0, 0, 8, 6, 0, 0, 1024, 0, 32, 24, 4},
    {"template1_xor_black", kPoppler, 3, 5, 3, 1, false, 2, 1, 7, 9, 0, 0, 1280, 0, 35, 27, 3},
    {"template2", kBoth, 2, 3, 3, 2, false, 0, 0, 12, 10, 0, 0, 768, 0, 36, 30, 2},
    {"template3_and", kNeither, 6, 4, 5, 3, false, 1, 1, 9, 6, 0, 0, 1024, 0, 36, 30, 6},
    {"rotated_grid_left_of_origin", kMupdf, 5, 6, 6, 0, false, 0, 0, 9, 9, -512, 256, 1152, 384, 48,
     48, 5},
    {"skip_outside_cells", kMupdf, 4, 4, 4, 0, true, 0, 0, 14, 10, -2048, -1024, 1024, 0, 30, 24,
     4},
    {"template3_or", kBoth, 6, 4, 5, 3, false, 0, 0, 9, 6, 0, 0, 1024, 0, 36, 30, 6},
    {"template0_and_white", kBoth, 6, 4, 5, 0, false, 1, 0, 9, 6, 0, 0, 1024, 0, 36, 30, 6},
    {"template1_or", kBoth, 3, 5, 3, 1, false, 0, 0, 7, 9, 0, 0, 1280, 0, 35, 27, 3},
    {"wide_patterns", kPoppler, 2, 200, 2, 0, false, 0, 0, 2, 3, 0, 0, 51200, 0, 400, 6, 2},
    // Gray values up to 7 over five patterns: the excess ones take the last
    // pattern rather than reading past the dictionary.
    {"mmr", kPoppler, 4, 4, 4, 0, false, 0, 0, 8, 6, 0, 0, 1024, 0, 32, 24, 4, true},
    {"mmr_five_planes", kNeither, 20, 3, 3, 0, false, 0, 0, 11, 7, 0, 0, 768, 0, 32, 21, 20, true},
    {"gray_beyond_patterns", kNeither, 5, 4, 4, 0, false, 0, 0, 8, 4, 0, 0, 1024, 0, 32, 16, 8},
};

std::vector<Bitmap> Patterns(const HalftoneCase& c) {
  std::vector<Bitmap> pats;
  for (int i = 0; i < c.npats; i++)
    pats.push_back(RandomBitmap(c.pw, c.ph, 100 + i, 150 * i % 1000));
  return pats;
}

void GridPos(const HalftoneCase& c, int mg, int ng, long long* x, long long* y) {
  *x = ((long long)c.gx + (long long)mg * c.ry + (long long)ng * c.rx) >> 8;
  *y = ((long long)c.gy + (long long)mg * c.rx - (long long)ng * c.ry) >> 8;
}

std::vector<uint8_t> PatternDictData(const std::vector<Bitmap>& pats, int tmpl, bool mmr = false) {
  const int pw = pats[0].width, ph = pats[0].height;
  Bitmap all((int)pats.size() * pw, ph);
  for (size_t g = 0; g < pats.size(); g++)
    for (int y = 0; y < ph; y++)
      for (int x = 0; x < pw; x++) all.Set((int)g * pw + x, y, pats[g].Get(x, y));
  std::vector<uint8_t> d = {(uint8_t)(mmr ? 1 : tmpl << 1), (uint8_t)pw, (uint8_t)ph};
  AppendBE32(&d, (uint32_t)pats.size() - 1);
  if (mmr) {
    Append(&d, EncodeMMR(all));
    return d;
  }
  GenericParams p;
  p.tmpl = tmpl;
  NominalAt(tmpl, p.at);
  p.at[0] = -pw;
  p.at[1] = 0;
  Append(&d, EncodeGeneric(all, p));
  return d;
}

// Builds the page; returns what it must show.
Bitmap HalftonePage(const HalftoneCase& c, std::vector<uint8_t>* data) {
  const std::vector<Bitmap> pats = Patterns(c);
  std::vector<uint32_t> gray((size_t)c.gw * c.gh);
  uint32_t s = 9;
  for (auto& g : gray) {
    s = s * 1664525u + 1013904223u;
    g = (s >> 10) % (uint32_t)c.gray_limit;
  }
  int bpp = 1;
  while ((1 << bpp) < c.npats) bpp++;
  // The skip bitmap: cells whose pattern lies wholly outside.
  Bitmap skip(c.gw, c.gh);
  for (int mg = 0; mg < c.gh; mg++) {
    for (int ng = 0; ng < c.gw; ng++) {
      long long x, y;
      GridPos(c, mg, ng, &x, &y);
      if (c.skip && (x + c.pw <= 0 || x >= c.hbw || y + c.ph <= 0 || y >= c.hbh)) {
        skip.Set(ng, mg, 1);
        gray[(size_t)mg * c.gw + ng] = 0;
      }
    }
  }
  std::vector<uint8_t> region = RegionInfo(c.hbw, c.hbh, 0, 0, 0);
  region.push_back(
      (uint8_t)((c.mmr ? 1 : c.tmpl << 1) | (c.skip ? 8 : 0) | c.combop << 4 | c.defpixel << 7));
  AppendBE32(&region, (uint32_t)c.gw);
  AppendBE32(&region, (uint32_t)c.gh);
  AppendBE32(&region, (uint32_t)c.gx);
  AppendBE32(&region, (uint32_t)c.gy);
  region.push_back((uint8_t)(c.rx >> 8));
  region.push_back((uint8_t)c.rx);
  region.push_back((uint8_t)(c.ry >> 8));
  region.push_back((uint8_t)c.ry);
  // Gray-coded bit planes, the most significant first, one coder.
  MQEncoder enc;
  GenericParams p;
  p.tmpl = c.tmpl;
  NominalAt(c.tmpl, p.at);
  p.at[0] = c.tmpl <= 1 ? 3 : 2;
  p.at[1] = -1;
  p.skip = c.skip ? &skip : nullptr;
  for (int j = bpp - 1; j >= 0; j--) {
    Bitmap plane(c.gw, c.gh);
    for (int i = 0; i < c.gw * c.gh; i++) {
      const uint32_t g = gray[i];
      plane.pixels[i] = (uint8_t)(((g ^ (g >> 1)) >> j) & 1);
    }
    if (c.mmr) {
      // Each plane ends with the end-of-block code.
      Append(&region, EncodeMMR(plane));
      Append(&region, {0x00, 0x10, 0x01});
    } else {
      EncodeGenericTo(&enc, 0, plane, p);
    }
  }
  if (!c.mmr) Append(&region, enc.Finish());

  *data = Segment(0, 48, {}, PageInfo(c.hbw, c.hbh));
  Append(data, Segment(1, 16, {}, PatternDictData(pats, c.tmpl, c.mmr)));
  Append(data, Segment(2, 22, {1}, region));
  Append(data, Segment(3, 49, {}, {}));

  Bitmap page(c.hbw, c.hbh);
  if (c.defpixel) page.pixels.assign(page.pixels.size(), 1);
  for (int mg = 0; mg < c.gh; mg++) {
    for (int ng = 0; ng < c.gw; ng++) {
      long long x, y;
      GridPos(c, mg, ng, &x, &y);
      uint32_t g = gray[(size_t)mg * c.gw + ng];
      if (g >= (uint32_t)c.npats) g = c.npats - 1;
      const Bitmap& pat = pats[g];
      for (int yy = 0; yy < c.ph; yy++) {
        for (int xx = 0; xx < c.pw; xx++) {
          const long long px = x + xx, py = y + yy;
          if (px < 0 || py < 0 || px >= c.hbw || py >= c.hbh) continue;
          const int d = page.Get(px, py), sp = pat.Get(xx, yy);
          const int r = c.combop == 0   ? (d | sp)
                        : c.combop == 1 ? (d & sp)
                        : c.combop == 2 ? (d ^ sp)
                                        : !(d ^ sp);
          page.Set((int)px, (int)py, r);
        }
      }
    }
  }
  return page;
}

class Jbig2Halftone : public ::testing::TestWithParam<HalftoneCase> {};

TEST_P(Jbig2Halftone, PlacesPatternsAsOutsideDecoders) {
  const HalftoneCase& c = GetParam();
  std::vector<uint8_t> data;
  const Bitmap expected = HalftonePage(c, &data);
  const int pitch = (c.hbw + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * c.hbh, 0);
  ASSERT_EQ(VX_JBIG2_OK,
            VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(),
                                    VX_JBIG2_ORG_EMBEDDED, rows.data(), c.hbw, c.hbh, pitch));
  const Bitmap ours = FromRows(rows.data(), c.hbw, c.hbh, pitch);
  EXPECT_TRUE(ours == expected) << "decoder differs from the encoded page";
  if (c.oracles == kNeither) return;
  const std::string pdf = vxtest::ScratchDir() + "/halftone_" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(pdf, WrapInPdf(data, {}, c.hbw, c.hbh)));
  std::string error;
  Bitmap poppler, mupdf;
  if (c.oracles & kPoppler) {
    ASSERT_TRUE(vxtest::HaveTool("pdfimages")) << "pdfimages (poppler-utils) is needed";
    ASSERT_TRUE(DecodeWithPdfimages(pdf, &poppler, &error)) << error;
    EXPECT_TRUE(poppler == ours) << "differs from pdfimages";
  }
  if (c.oracles & kMupdf) {
    ASSERT_TRUE(vxtest::HaveTool("mutool")) << "mutool (mupdf-tools) is needed";
    ASSERT_TRUE(DecodeWithMutool(pdf, &mupdf, &error)) << error;
    EXPECT_TRUE(mupdf == ours) << "differs from mutool";
  }
}

INSTANTIATE_TEST_SUITE_P(Jbig2, Jbig2Halftone, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HalftoneCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Jbig2HalftoneErrors, BadReferencesAndLimitsFail) {
  std::vector<uint8_t> good;
  HalftonePage(kCases[0], &good);
  // Segment layout of `good`: page info, pattern dictionary 1, region 2.
  const std::vector<Bitmap> pats = Patterns(kCases[0]);
  const std::vector<uint8_t> dict = PatternDictData(pats, 0);
  std::vector<uint8_t> big = dict;
  big[3] = 0x00;
  big[4] = 0x01;  // GRAYMAX 65536 + ...
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int expected;
  };
  auto page = [](const std::vector<std::vector<uint8_t>>& segs) {
    std::vector<uint8_t> d = Segment(0, 48, {}, PageInfo(32, 24));
    for (const auto& s : segs) Append(&d, s);
    return d;
  };
  // The region data of `good` starts after its header (7 + 1 referral).
  std::vector<uint8_t> region;
  {
    size_t pos = 0;
    for (int seg = 0; seg < 2; seg++) {
      const size_t header = 11;  // no referred-to segments
      const size_t len = (size_t)good[pos + header - 4] << 24 | good[pos + header - 3] << 16 |
                         good[pos + header - 2] << 8 | good[pos + header - 1];
      pos += header + len;
    }
    const size_t len =
        (size_t)good[pos + 8] << 24 | good[pos + 9] << 16 | good[pos + 10] << 8 | good[pos + 11];
    region.assign(good.begin() + (long)pos + 12, good.begin() + (long)(pos + 12 + len));
  }
  const Case cases[] = {
      {"two referred segments",
       page({Segment(1, 16, {}, dict), Segment(2, 16, {}, dict), Segment(3, 22, {1, 2}, region)}),
       VX_JBIG2_ERR_FAILED},
      {"no referred segment", page({Segment(1, 16, {}, dict), Segment(3, 22, {}, region)}),
       VX_JBIG2_ERR_FAILED},
      {"refers to a table",
       page({Segment(1, 53, {}, {0, 0, 0, 0, 0, 0, 0, 0, 4, 0xFF}), Segment(3, 22, {1}, region)}),
       VX_JBIG2_ERR_FAILED},
      {"gray maximum above 65535", page({Segment(1, 16, {}, big)}), VX_JBIG2_ERR_LIMIT},
      {"pattern dictionary cut", page({Segment(1, 16, {}, {0, 4, 4})}), VX_JBIG2_ERR_TRUNCATED},
      {"region cut",
       page({Segment(1, 16, {}, dict),
             Segment(3, 22, {1}, std::vector<uint8_t>(region.begin(), region.begin() + 30))}),
       VX_JBIG2_ERR_TRUNCATED},
      {"the good page", good, VX_JBIG2_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VX_BYTE> rows(4 * 24, 0);
    EXPECT_EQ(c.expected,
              VX_Jbig2DecodeFirstPage(nullptr, 0, c.data.data(), (VX_DWORD)c.data.size(),
                                      VX_JBIG2_ORG_EMBEDDED, rows.data(), 32, 24, 4));
  }
}

}  // namespace
