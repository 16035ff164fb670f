// Whole JBIG2 streams made by the test encoder, decoded by this decoder and
// by two outside decoders (poppler's pdfimages and mupdf's mutool) from the
// same data wrapped in a PDF image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jbig2_test_encoder.h"
#include "test_support.h"
#include "vx/vx_jbig2.h"

using namespace jbig2test;

namespace {

// Which outside decoders a case is compared with. Both agree with the
// encoded page on every generic region and on refinements of the page.
// poppler (22.12) decodes refinement regions with typical prediction
// differently from mupdf and from the encoded page; mupdf (1.21.1) decodes
// refinements of intermediate regions, and page refinements away from the
// page origin, differently from poppler and from the encoded page; poppler
// decodes the MMR data of a text-like page differently from mupdf and from
// the encoded page. Those cases are compared with the decoder that agrees.
enum Oracles : int { kBoth = 3, kPoppler = 1, kMupdf = 2, kNeither = 0 };

struct OracleCase {
  const char* name;
  int width, height;
  int oracles;
  // Builds the page data and globals; returns the expected page.
  Bitmap (*build)(int w, int h, std::vector<uint8_t>* data, std::vector<uint8_t>* globals);
};

std::vector<uint8_t> PageStart(int w, int h, int flags = 0) {
  std::vector<uint8_t> d = Segment(0, 48, {}, PageInfo(w, h, flags));
  return d;
}

Bitmap GenericPage(int w, int h, int tmpl, bool tpgdon, bool mmr, std::vector<uint8_t>* data) {
  const Bitmap bm = BlobBitmap(w, h, 31 + tmpl);
  GenericParams p;
  p.tmpl = tmpl;
  p.tpgdon = tpgdon;
  NominalAt(tmpl, p.at);
  *data = PageStart(w, h);
  Append(data, Segment(1, 38, {}, GenericRegionData(bm, 0, 0, 0, mmr, p)));
  Append(data, Segment(2, 49, {}, {}));
  return bm;
}

#define GENERIC_CASE(tmpl, tp, mmr)                                  \
  [](int w, int h, std::vector<uint8_t>* d, std::vector<uint8_t>*) { \
    return GenericPage(w, h, tmpl, tp, mmr, d);                      \
  }

// Lines of word-like blobs, as a scanned text page, in one MMR region.
Bitmap TextPageMmr(int w, int h, std::vector<uint8_t>* data, std::vector<uint8_t>*) {
  Bitmap page(w, h);
  uint32_t s = 4242;
  auto rnd = [&s](uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 8) % n);
  };
  for (int line = 20; line + 40 < h; line += 50) {
    for (int x = 15; x < w - 30; x += 12 + rnd(6)) {
      const int ch = 18 + rnd(14), cw = 6 + rnd(5);
      for (int y = line + 32 - ch; y < line + 32; y++)
        for (int xx = x; xx < x + cw && xx < w; xx++)
          if (rnd(10) < 8) page.Set(xx, y, 1);
    }
  }
  GenericParams p;
  *data = PageStart(w, h);
  Append(data, Segment(1, 38, {}, GenericRegionData(page, 0, 0, 0, true, p)));
  Append(data, Segment(2, 49, {}, {}));
  return page;
}

// Two regions at offsets composed with OR and XOR, the second with other
// adaptive pixels.
Bitmap ComposedPage(int w, int h, std::vector<uint8_t>* data, std::vector<uint8_t>*) {
  const Bitmap a = RandomBitmap(40, 30, 3), b = BlobBitmap(50, 20, 4);
  GenericParams pa, pb;
  pb.tmpl = 1;
  pb.at[0] = -2;
  pb.at[1] = -1;
  *data = PageStart(w, h);
  Append(data, Segment(1, 38, {}, GenericRegionData(a, 10, 5, 0, false, pa)));
  Append(data, Segment(2, 38, {}, GenericRegionData(b, 30, 20, 2, false, pb)));
  Append(data, Segment(3, 49, {}, {}));
  Bitmap page(w, h);
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) page.Set(x + 10, y + 5, a.Get(x, y));
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++)
      if (x + 30 < w && y + 20 < h)
        page.Set(x + 30, y + 20, page.Get(x + 30, y + 20) ^ b.Get(x, y));
  return page;
}

// An intermediate region refined by a refinement region of each template.
template <int kTemplate, bool kTpgron>
Bitmap RefinedPage(int w, int h, std::vector<uint8_t>* data, std::vector<uint8_t>*) {
  const Bitmap ref = BlobBitmap(w, h, 9);
  Bitmap bm = ref;
  const Bitmap noise = RandomBitmap(w, h, 10, 40);
  for (size_t i = 0; i < bm.pixels.size(); i++) bm.pixels[i] ^= noise.pixels[i];
  GenericParams p;
  RefineParams r;
  r.tmpl = kTemplate;
  r.tpgron = kTpgron;
  *data = PageStart(w, h);
  Append(data, Segment(1, 36, {}, GenericRegionData(ref, 0, 0, 0, false, p)));
  Append(data, Segment(2, 42, {1}, RefineRegionData(bm, 0, 0, 4, ref, r)));
  Append(data, Segment(3, 49, {}, {}));
  return bm;
}

// A refinement of the page itself (no referred segment) at an offset.
template <int kTemplate, bool kTpgron, int kX, int kY>
Bitmap PageRefinedPage(int w, int h, std::vector<uint8_t>* data, std::vector<uint8_t>*) {
  const Bitmap base = BlobBitmap(w, h, 12);
  GenericParams p;
  *data = PageStart(w, h);
  Append(data, Segment(1, 38, {}, GenericRegionData(base, 0, 0, 0, false, p)));
  // The reference is the part of the page under the region, cut out:
  // pixels beyond the region's edges count as 0.
  Bitmap ref(30, 20), bm(30, 20);
  const Bitmap noise = RandomBitmap(30, 20, 13, 50);
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 30; x++) {
      ref.Set(x, y, base.Get(x + kX, y + kY));
      bm.Set(x, y, ref.Get(x, y) ^ noise.Get(x, y));
    }
  }
  RefineParams r;
  r.tmpl = kTemplate;
  r.tpgron = kTpgron;
  Append(data, Segment(2, 42, {}, RefineRegionData(bm, kX, kY, 4, ref, r)));
  Append(data, Segment(3, 49, {}, {}));
  Bitmap page = base;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 30; x++) page.Set(x + kX, y + kY, bm.Get(x, y));
  return page;
}

// A page whose default pixel is black, with a white-on-black region
// composed with AND, and a table segment in the globals.
Bitmap BlackPageWithGlobals(int w, int h, std::vector<uint8_t>* data,
                            std::vector<uint8_t>* globals) {
  const Bitmap a = RandomBitmap(w - 8, h - 8, 44, 700);
  GenericParams p;
  p.tmpl = 3;
  p.at[0] = 2;
  p.at[1] = -1;
  *data = Segment(1, 48, {}, PageInfo(w, h, 4));
  Append(data, Segment(2, 38, {}, GenericRegionData(a, 4, 4, 1, false, p)));
  Append(data, Segment(3, 49, {}, {}));
  // Table: flags 0 (HTPS 1, HTRS 1), HTLOW 0, HTHIGH 4, lines (1,1) (1,1),
  // lower and upper prefix 1 each.
  std::vector<uint8_t> table = {0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0xFF};
  *globals = Segment(0, 53, {}, table);
  Bitmap page(w, h);
  for (auto& v : page.pixels) v = 1;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) page.Set(x + 4, y + 4, a.Get(x, y));
  return page;
}

const OracleCase kCases[] = {
    {"template0", 97, 61, kBoth, GENERIC_CASE(0, false, false)},
    {"template0_tpgdon", 64, 40, kBoth, GENERIC_CASE(0, true, false)},
    {"template1", 45, 33, kBoth, GENERIC_CASE(1, false, false)},
    {"template1_tpgdon", 120, 50, kBoth, GENERIC_CASE(1, true, false)},
    {"template2", 13, 70, kBoth, GENERIC_CASE(2, false, false)},
    {"template2_tpgdon", 88, 20, kBoth, GENERIC_CASE(2, true, false)},
    {"template3", 200, 17, kBoth, GENERIC_CASE(3, false, false)},
    {"template3_tpgdon", 33, 33, kBoth, GENERIC_CASE(3, true, false)},
    {"mmr", 150, 80, kBoth, GENERIC_CASE(0, false, true)},
    {"mmr_odd_width", 29, 41, kBoth, GENERIC_CASE(0, false, true)},
    {"mmr_text_page", 640, 260, kMupdf, TextPageMmr},
    {"composed_or_xor", 90, 60, kBoth, ComposedPage},
    {"refine_template0", 50, 30, kPoppler, RefinedPage<0, false>},
    {"refine_template0_tpgron", 64, 24, kNeither, RefinedPage<0, true>},
    {"refine_template1", 37, 29, kPoppler, RefinedPage<1, false>},
    {"refine_template1_tpgron", 70, 22, kNeither, RefinedPage<1, true>},
    {"refine_page_template0", 80, 50, kPoppler, PageRefinedPage<0, false, 17, 9>},
    {"refine_page_template0_tpgron", 80, 50, kMupdf, PageRefinedPage<0, true, 0, 0>},
    {"refine_page_template1", 61, 45, kPoppler, PageRefinedPage<1, false, 17, 9>},
    {"refine_page_template1_tpgron", 61, 45, kMupdf, PageRefinedPage<1, true, 0, 0>},
    {"refine_page_at_origin", 61, 45, kBoth, PageRefinedPage<1, false, 0, 0>},
    {"black_page_globals", 48, 40, kBoth, BlackPageWithGlobals},
};

class Jbig2Oracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(Jbig2Oracle, SameBitsAsOutsideDecoders) {
  const OracleCase& c = GetParam();
  std::vector<uint8_t> data, globals;
  const Bitmap expected = c.build(c.width, c.height, &data, &globals);

  const int pitch = (c.width + 7) / 8 + 3;
  std::vector<VX_BYTE> rows((size_t)pitch * c.height, 0xEE);
  ASSERT_EQ(VX_JBIG2_OK,
            VX_Jbig2DecodeFirstPage(globals.empty() ? nullptr : globals.data(),
                                    (VX_DWORD)globals.size(), data.data(), (VX_DWORD)data.size(),
                                    VX_JBIG2_ORG_EMBEDDED, rows.data(), c.width, c.height, pitch));
  const Bitmap ours = FromRows(rows.data(), c.width, c.height, pitch);
  EXPECT_TRUE(ours == expected) << "decoder differs from the encoded page";

  const std::string pdf = vxtest::ScratchDir() + "/" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(pdf, WrapInPdf(data, globals, c.width, c.height)));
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

INSTANTIATE_TEST_SUITE_P(Jbig2, Jbig2Oracle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OracleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
