// Segment parsing, organisations, pages and the decoder's limits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../../../src/codec/jbig2/vx_jbig2_context.h"
#include "jbig2_test_util.h"

using namespace jbig2test;

namespace {

std::vector<uint8_t> EndOfPage(uint32_t number) { return Segment(number, 49, {}, {}); }

// Page of w x h with one immediate generic region covering it.
std::vector<uint8_t> SimplePage(const Bitmap& bm, bool mmr = false) {
  GenericParams p;
  std::vector<uint8_t> d = Segment(0, 48, {}, PageInfo(bm.width, bm.height));
  Append(&d, Segment(1, 38, {}, GenericRegionData(bm, 0, 0, 0, mmr, p)));
  Append(&d, EndOfPage(2));
  return d;
}

int DecodeInto(const std::vector<uint8_t>& data, int w, int h, Bitmap* out,
               const std::vector<uint8_t>& globals = {}, int org = VX_JBIG2_ORG_EMBEDDED) {
  const int pitch = (w + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * h, 0);
  const int ret =
      VX_Jbig2DecodeFirstPage(globals.empty() ? nullptr : globals.data(), (VX_DWORD)globals.size(),
                              data.data(), (VX_DWORD)data.size(), org, rows.data(), w, h, pitch);
  if (out) *out = FromRows(rows.data(), w, h, pitch);
  return ret;
}

int DecodeOwned(const std::vector<uint8_t>& data, std::unique_ptr<vx_jbig2_image>* page,
                int org = VX_JBIG2_ORG_EMBEDDED) {
  vx_jbig2_context ctx(nullptr, 0, data.data(), (VX_DWORD)data.size(), org);
  return ctx.GetFirstPage(page);
}

TEST(Jbig2Context, EmbeddedPageDecodesAndStopsAtEndOfPage) {
  const Bitmap bm = RandomBitmap(40, 12, 1);
  std::vector<uint8_t> data = SimplePage(bm);
  // A second page after the end-of-page segment is not read.
  Append(&data, Segment(3, 48, {}, PageInfo(8, 8)));
  Append(&data, Segment(4, 38, {}, {1, 2, 3}));
  Bitmap out;
  EXPECT_EQ(VX_JBIG2_OK, DecodeInto(data, 40, 12, &out));
  EXPECT_TRUE(out == bm);
  std::unique_ptr<vx_jbig2_image> page;
  ASSERT_EQ(VX_JBIG2_OK, DecodeOwned(data, &page));
  ASSERT_TRUE(page);
  EXPECT_TRUE(ToBitmap(*page) == bm);
}

TEST(Jbig2Context, StreamEnds) {
  EXPECT_EQ(VX_JBIG2_END_OF_FILE, DecodeInto({}, 8, 8, nullptr));
  // Ten bytes or fewer after the last segment end decoding quietly.
  const Bitmap bm = RandomBitmap(9, 9, 2);
  GenericParams p;
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(9, 9));
  Append(&data, Segment(1, 38, {}, GenericRegionData(bm, 0, 0, 0, false, p)));
  Append(&data, std::vector<uint8_t>(10, 0x55));
  Bitmap out;
  EXPECT_EQ(VX_JBIG2_OK, DecodeInto(data, 9, 9, &out));
  EXPECT_TRUE(out == bm);
}

TEST(Jbig2Context, SegmentErrors) {
  const Bitmap bm = RandomBitmap(16, 4, 3);
  GenericParams p;
  const std::vector<uint8_t> region = GenericRegionData(bm, 0, 0, 0, false, p);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int expected;
  } cases[] = {
      {"region before page", Segment(1, 38, {}, region), VX_JBIG2_ERR_FAILED},
      {"refinement before page", Segment(1, 42, {}, region), VX_JBIG2_ERR_FAILED},
      {"referred number not below own", Segment(3, 38, {3}, region), VX_JBIG2_ERR_TRUNCATED},
      {"page info cut short", Segment(0, 48, {}, {0, 0, 0, 8, 0, 0}), VX_JBIG2_ERR_TRUNCATED},
      {"header cut short", {0, 0, 0, 1, 38, 0, 1, 0, 0, 0}, VX_JBIG2_OK},
      {"header cut in length", {0, 0, 0, 5, 38, 0x40, 1, 2, 1, 0, 0, 0}, VX_JBIG2_ERR_TRUNCATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DecodeInto(c.data, 16, 4, nullptr));
  }
  // Region fields cut short inside the page.
  std::vector<uint8_t> cut = Segment(0, 48, {}, PageInfo(16, 4));
  Append(&cut, Segment(1, 38, {}, std::vector<uint8_t>(region.begin(), region.begin() + 20)));
  EXPECT_EQ(VX_JBIG2_ERR_TRUNCATED, DecodeInto(cut, 16, 4, nullptr));
  // Symbol, text and halftone segments cut inside their fields fail.
  for (int type : {0, 4, 6, 7, 16, 20, 22, 23}) {
    SCOPED_TRACE("type " + std::to_string(type));
    std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(16, 4));
    Append(&data, Segment(1, type, {}, std::vector<uint8_t>(region.begin(), region.begin() + 3)));
    EXPECT_EQ(VX_JBIG2_ERR_TRUNCATED, DecodeInto(data, 16, 4, nullptr));
  }
}

TEST(Jbig2Context, RefinementReferences) {
  const Bitmap bm = RandomBitmap(16, 6, 4);
  GenericParams p;
  RefineParams r;
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(16, 6));
  // Segment 1 is an immediate region: it leaves no bitmap to refine.
  Append(&data, Segment(1, 38, {}, GenericRegionData(bm, 0, 0, 0, false, p)));
  Append(&data, Segment(2, 42, {1}, RefineRegionData(bm, 0, 0, 0, bm, r)));
  EXPECT_EQ(VX_JBIG2_ERR_FAILED, DecodeInto(data, 16, 6, nullptr));
  // A referred segment that does not exist.
  std::vector<uint8_t> missing = Segment(0, 48, {}, PageInfo(16, 6));
  Append(&missing, Segment(5, 42, {4}, RefineRegionData(bm, 0, 0, 0, bm, r)));
  EXPECT_EQ(VX_JBIG2_ERR_FAILED, DecodeInto(missing, 16, 6, nullptr));
}

// Segment headers: referred-to numbers are 1, 2 or 4 bytes by the
// segment's own number, and the long form carries retention bytes.
TEST(Jbig2Context, SegmentHeaderForms) {
  struct Case {
    const char* name;
    std::vector<uint8_t> header;
    int expected;
    std::vector<uint32_t> referred;
  } cases[] = {
      {"number 300, 2-byte refs",
       {0, 0, 1, 0x2C, 50, 0x20, 0x01, 0x02, 1, 0, 0, 0, 0},
       VX_JBIG2_OK,
       {0x0102}},
      {"number 70000, 4-byte refs",
       {0, 1, 0x11, 0x70, 50, 0x20, 0, 1, 0, 0, 1, 0, 0, 0, 0},
       VX_JBIG2_OK,
       {0x10000}},
      {"long form, six refs",
       {0, 0, 0, 9, 50, 0xE0, 0, 0, 6, 0x00, 1, 2, 3, 4, 5, 6, 1, 0, 0, 0, 0},
       VX_JBIG2_OK,
       {1, 2, 3, 4, 5, 6}},
      {"long form, 65 refs", {0, 0, 0, 9, 50, 0xE0, 0, 0, 65, 0, 0, 0, 0}, VX_JBIG2_ERR_LIMIT, {}},
      {"page association of 4 bytes",
       {0, 0, 0, 2, 50 | 0x40, 0x20, 1, 0, 0, 0, 1, 0, 0, 0, 0},
       VX_JBIG2_OK,
       {1}},
      {"cut in referred numbers", {0, 0, 1, 0x2C, 50, 0x40, 0x01}, VX_JBIG2_ERR_TRUNCATED, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_jbig2_context ctx(nullptr, 0, c.header.data(), (VX_DWORD)c.header.size(), 3);
    vx_jbig2_segment seg;
    EXPECT_EQ(c.expected, ctx.ParseSegmentHeader(&seg));
    if (c.expected == VX_JBIG2_OK) {
      EXPECT_EQ(c.referred, seg.m_Referred);
      EXPECT_EQ(0u, seg.m_dwDataLength);
    }
  }
}

TEST(Jbig2Context, GlobalSegmentsComeFirst) {
  // Table segment 0 in the globals (HTHIGH 4) and in the page (HTHIGH 8).
  const std::vector<uint8_t> t4 = {0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0xFF, 0xFF};
  const std::vector<uint8_t> t8 = {0x00, 0, 0, 0, 0, 0, 0, 0, 8, 0xFF, 0xFF};
  const std::vector<uint8_t> globals = Segment(0, 53, {}, t4);
  std::vector<uint8_t> data = Segment(0, 53, {}, t8);
  Append(&data, Segment(1, 48, {}, PageInfo(4, 4)));
  Append(&data, EndOfPage(2));
  vx_jbig2_context ctx(globals.data(), (VX_DWORD)globals.size(), data.data(), (VX_DWORD)data.size(),
                       VX_JBIG2_ORG_EMBEDDED);
  std::vector<VX_BYTE> rows(4);
  ASSERT_EQ(VX_JBIG2_OK, ctx.GetFirstPage(rows.data(), 4, 4, 1));
  vx_jbig2_segment* seg = ctx.FindSegmentByNumber(0);
  ASSERT_TRUE(seg && seg->m_pHuffmanTable);
  EXPECT_EQ(4, seg->m_pHuffmanTable->GetRangeLow(seg->m_pHuffmanTable->Size() - 1));
  // A bad table segment fails the stream.
  std::vector<uint8_t> bad = Segment(0, 53, {}, {0x00, 0, 0, 0, 0, 0, 0, 0, 4});
  EXPECT_EQ(VX_JBIG2_ERR_FAILED, DecodeInto(bad, 4, 4, nullptr));
}

TEST(Jbig2Context, StripedPageGrows) {
  const Bitmap bm = RandomBitmap(24, 20, 5);
  GenericParams p;
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(24, 0xFFFFFFFF, 0, 0x8000 | 32));
  Append(&data, Segment(1, 38, {}, GenericRegionData(bm, 0, 40, 0, false, p)));
  Append(&data, Segment(2, 50, {}, {0, 0, 0, 59}));
  Append(&data, EndOfPage(3));
  std::unique_ptr<vx_jbig2_image> page;
  ASSERT_EQ(VX_JBIG2_OK, DecodeOwned(data, &page));
  ASSERT_TRUE(page);
  EXPECT_EQ(60, page->GetHeight());
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 24; x++) ASSERT_EQ(bm.Get(x, y), page->GetPixel(x, y + 40));
  // Stripes of 0 rows: the page starts without rows and the region gives it
  // its height.
  std::vector<uint8_t> zero = Segment(0, 48, {}, PageInfo(24, 0xFFFFFFFF, 4, 0x8000));
  Append(&zero, Segment(1, 38, {}, GenericRegionData(bm, 0, 5, 4, false, p)));
  Append(&zero, EndOfPage(2));
  ASSERT_EQ(VX_JBIG2_OK, DecodeOwned(zero, &page));
  ASSERT_TRUE(page);
  EXPECT_EQ(25, page->GetHeight());
  EXPECT_EQ(1, page->GetPixel(3, 2));
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 24; x++) ASSERT_EQ(bm.Get(x, y), page->GetPixel(x, y + 5));
  // In a caller's buffer nothing grows: the region is clipped.
  Bitmap out;
  EXPECT_EQ(VX_JBIG2_OK, DecodeInto(data, 24, 50, &out));
  for (int y = 40; y < 50; y++)
    for (int x = 0; x < 24; x++) ASSERT_EQ(bm.Get(x, y - 40), out.Get(x, y));
}

TEST(Jbig2Context, PixelBudget) {
  const Bitmap bm = RandomBitmap(8, 8, 6);
  GenericParams p;
  std::vector<uint8_t> region_data = GenericRegionData(bm, 0, 0, 0, false, p);
  struct Case {
    const char* name;
    uint32_t page_w, page_h;
    uint32_t region_w, region_h;
    int expected;
  } cases[] = {
      {"page too large", 0x10000, 0x10000, 8, 8, VX_JBIG2_ERR_LIMIT},
      {"page of unknown height, huge stripes", 0x100000, 0xFFFFFFFF, 8, 8, VX_JBIG2_ERR_LIMIT},
      {"region too large", 64, 64, 100000, 100000, VX_JBIG2_ERR_LIMIT},
      {"region of height 0xFFFFFFFF", 64, 64, 8, 0xFFFFFFFF, VX_JBIG2_ERR_LIMIT},
      {"region width 0x80000000", 64, 64, 0x80000000, 1, VX_JBIG2_ERR_LIMIT},
      {"empty region", 64, 64, 0, 8, VX_JBIG2_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rd = region_data;
    std::vector<uint8_t> info = RegionInfo(c.region_w, c.region_h, 0, 0, 0);
    std::copy(info.begin(), info.end(), rd.begin());
    std::vector<uint8_t> data =
        Segment(0, 48, {}, PageInfo(c.page_w, c.page_h, 0, c.page_h == 0xFFFFFFFF ? 0x7FFF : 0));
    Append(&data, Segment(1, 38, {}, rd));
    Append(&data, EndOfPage(2));
    std::unique_ptr<vx_jbig2_image> page;
    EXPECT_EQ(c.expected, DecodeOwned(data, &page));
  }
  // A striped page may not grow past the budget either.
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(0x4000, 0xFFFFFFFF, 0, 16));
  std::vector<uint8_t> rd = region_data;
  std::vector<uint8_t> info = RegionInfo(8, 8, 0, 0x40000, 0);
  std::copy(info.begin(), info.end(), rd.begin());
  Append(&data, Segment(1, 38, {}, rd));
  std::unique_ptr<vx_jbig2_image> page;
  EXPECT_EQ(VX_JBIG2_ERR_LIMIT, DecodeOwned(data, &page));
}

// Regions within the size budget cannot add up to unbounded work: the
// decode stops once its regions have decoded four budgets of pixels.
TEST(Jbig2Context, DecodedPixelBudget) {
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(8, 8));
  std::vector<uint8_t> rd = RegionInfo(1 << 14, 1 << 14, 0, 0, 0);
  rd.push_back(0x01);  // MMR, no coded data: all white, quick to decode
  for (uint32_t n = 1; n <= 5; n++) Append(&data, Segment(n, 38, {}, rd));
  Append(&data, EndOfPage(6));
  EXPECT_EQ(VX_JBIG2_ERR_LIMIT, DecodeInto(data, 8, 8, nullptr));
  // Four of them still decode.
  std::vector<uint8_t> four = Segment(0, 48, {}, PageInfo(8, 8));
  for (uint32_t n = 1; n <= 4; n++) Append(&four, Segment(n, 38, {}, rd));
  EXPECT_EQ(VX_JBIG2_OK, DecodeInto(four, 8, 8, nullptr));
}

// A region decoded through the general context: template 0 with its first
// adaptive pixel moved off its usual place, a few bytes of data (past them
// the decoder reads 0xFF).
std::vector<uint8_t> GeneralRegion(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rd = RegionInfo(w, h, 0, 0, 0);
  for (uint8_t b : {0x00, 0x02, 0xff, 0xfd, 0xff, 0x02, 0xfe, 0xfe, 0xfe}) rd.push_back(b);
  for (int i = 0; i < 8; i++) rd.push_back(0);
  return rd;
}

// A refinement of the page through the general context (template 0 with its
// adaptive pixels moved).
std::vector<uint8_t> GeneralRefinement(uint32_t w, uint32_t h) {
  std::vector<uint8_t> rd = RegionInfo(w, h, 0, 0, 0);
  for (uint8_t b : {0x00, 0x00, 0x00, 0xff, 0xff}) rd.push_back(b);
  for (int i = 0; i < 8; i++) rd.push_back(0);
  return rd;
}

std::vector<uint8_t> PageOf(uint32_t w, uint32_t h, int type,
                            const std::vector<std::vector<uint8_t>>& regions) {
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(w, h));
  uint32_t n = 1;
  for (const std::vector<uint8_t>& r : regions) Append(&data, Segment(n++, type, {}, r));
  Append(&data, EndOfPage(n));
  return data;
}

// The inputs of the slow paths that once cost a minute for a few hundred
// bytes (the general context over a 16384 x 16384 region, its refinement)
// are charged what their path costs before a pixel is decoded: refused in
// less time than a sound page of 1024 x 1024 on the fast path takes, the
// refused charge never counted as spent.
TEST(Jbig2Context, SlowPathsAreChargedTheirWork) {
  const uint32_t kSide = 16384;
  struct slow_case {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"general context", PageOf(kSide, kSide, 38, {GeneralRegion(kSide, kSide)})},
      {"general refinement", PageOf(kSide, kSide, 40, {GeneralRefinement(kSide, kSide)})},
      {"general context, a quarter of the side",
       PageOf(kSide, kSide, 38, {GeneralRegion(kSide / 4, kSide)})},
  };
  const std::vector<uint8_t> sound = SimplePage(RandomBitmap(1024, 1024, 3));
  auto seconds = [](const std::vector<uint8_t>& data, int* result) {
    const auto start = std::chrono::steady_clock::now();
    *result = DecodeInto(data, 64, 64, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  int result = 0;
  const double reference = seconds(sound, &result);
  EXPECT_EQ(VX_JBIG2_OK, result);
  for (const slow_case& c : cases) {
    SCOPED_TRACE(c.name);
    VX_INT64 spent = 0;
    VX_INT64* before = VX_Jbig2SetPageWork(&spent);
    const double refused = seconds(c.data, &result);
    VX_Jbig2SetPageWork(before);
    EXPECT_EQ(VX_JBIG2_ERR_LIMIT, result);
    // Just past the budget: the refused charge was not spent.
    EXPECT_EQ(VX_JBIG2_PAGE_WORK + 1, spent);
    EXPECT_LT(refused, reference) << refused << " s against " << reference << " s";
  }
}

// The budget is the page's, not each image's: while a page's counter is set
// every decode on the thread draws from it, so images that each fit alone
// do not all fit one page; without it each decode has its own.
TEST(Jbig2Context, OnePageBudgetForAllItsImages) {
  // One MMR region of 2^28 pixels without data (all white, quick to
  // decode): a quarter of the page's budget.
  std::vector<uint8_t> rd = RegionInfo(1 << 14, 1 << 14, 0, 0, 0);
  rd.push_back(0x01);
  const std::vector<uint8_t> image = PageOf(8, 8, 38, {rd});
  ASSERT_EQ(4, VX_JBIG2_PAGE_WORK / ((VX_INT64)1 << 28));
  for (int alone = 0; alone < 5; alone++) EXPECT_EQ(VX_JBIG2_OK, DecodeInto(image, 8, 8, nullptr));
  VX_INT64 spent = 0;
  VX_INT64* before = VX_Jbig2SetPageWork(&spent);
  int decoded = 0;
  for (int i = 0; i < 5; i++) decoded += DecodeInto(image, 8, 8, nullptr) == VX_JBIG2_OK;
  VX_Jbig2SetPageWork(before);
  EXPECT_EQ(4, decoded);
  EXPECT_EQ(VX_JBIG2_PAGE_WORK + 1, spent);
}

// A generic region of unknown data length ends at its marker and row count;
// the row count gives its height.
TEST(Jbig2Context, UnknownLengthRegion) {
  for (bool mmr : {false, true}) {
    SCOPED_TRACE(mmr ? "MMR" : "arithmetic");
    const Bitmap bm = BlobBitmap(30, 14, 7);
    GenericParams p;
    std::vector<uint8_t> rd = GenericRegionData(bm, 0, 0, 0, mmr, p);
    std::vector<uint8_t> info = RegionInfo(30, 0xFFFFFFFF, 0, 0, 0);
    std::copy(info.begin(), info.end(), rd.begin());
    if (mmr) {
      rd.push_back(0);
      rd.push_back(0);
    }
    AppendBE32(&rd, 14);
    std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(30, 14));
    Append(&data, Segment(1, 38, {}, rd, true));
    Append(&data, EndOfPage(2));
    Bitmap out;
    EXPECT_EQ(VX_JBIG2_OK, DecodeInto(data, 30, 14, &out));
    EXPECT_TRUE(out == bm);
    // A row count of 0: the region has no rows and the page stays white.
    std::vector<uint8_t> none = rd;
    none[none.size() - 1] = 0;
    std::vector<uint8_t> empty = Segment(0, 48, {}, PageInfo(30, 14));
    Append(&empty, Segment(1, 38, {}, none, true));
    Append(&empty, EndOfPage(2));
    EXPECT_EQ(VX_JBIG2_OK, DecodeInto(empty, 30, 14, &out));
    EXPECT_TRUE(out == Bitmap(30, 14));
    // Without its end marker the region fails.
    std::vector<uint8_t> cut = Segment(0, 48, {}, PageInfo(30, 14));
    Append(&cut, Segment(1, 38, {}, std::vector<uint8_t>(rd.begin(), rd.begin() + 26), true));
    EXPECT_EQ(VX_JBIG2_ERR_TRUNCATED, DecodeInto(cut, 30, 14, nullptr));
  }
}

TEST(Jbig2Context, FileOrganisations) {
  const Bitmap bm = RandomBitmap(20, 10, 8);
  GenericParams p;
  const std::vector<uint8_t> id = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
  // Sequential with a page count.
  std::vector<uint8_t> seq = id;
  seq.push_back(0x01);
  AppendBE32(&seq, 1);
  Append(&seq, SimplePage(bm));
  // Random access: every header first, then every data part.
  std::vector<uint8_t> parts[3] = {PageInfo(20, 10), GenericRegionData(bm, 0, 0, 0, false, p), {}};
  const int types[3] = {48, 38, 49};
  std::vector<uint8_t> ra = id;
  ra.push_back(0x02);
  for (int i = 0; i < 3; i++) {
    std::vector<uint8_t> s = Segment((uint32_t)i, types[i], {}, parts[i]);
    s.resize(s.size() - parts[i].size());
    Append(&ra, s);
  }
  Append(&ra, Segment(3, 51, {}, {}));
  for (auto& part : parts) Append(&ra, part);
  std::vector<uint8_t> bad_id = seq;
  bad_id[2] = 0x43;
  struct Case {
    const char* name;
    const std::vector<uint8_t>* data;
    int org;
    int expected;
  } cases[] = {
      {"sequential file", &seq, VX_JBIG2_ORG_FILE, VX_JBIG2_OK},
      {"random-access file", &ra, VX_JBIG2_ORG_FILE, VX_JBIG2_OK},
      {"wrong identification", &bad_id, VX_JBIG2_ORG_FILE, VX_JBIG2_ERR_HEADER},
      {"unknown organisation", &seq, 7, VX_JBIG2_ERR_ORGANISATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap out;
    EXPECT_EQ(c.expected, DecodeInto(*c.data, 20, 10, &out, {}, c.org));
    if (c.expected == VX_JBIG2_OK) {
      EXPECT_TRUE(out == bm);
    }
  }
  std::vector<uint8_t> short_id(id.begin(), id.begin() + 5);
  EXPECT_EQ(VX_JBIG2_ERR_TRUNCATED, DecodeInto(short_id, 4, 4, nullptr, {}, VX_JBIG2_ORG_FILE));
}

// Every prefix and many corrupted copies of a stream decode or fail with a
// result, never reading outside the data (the sanitizers watch).
TEST(Jbig2Context, TruncatedAndCorruptedStreamsFailCleanly) {
  const Bitmap bm = BlobBitmap(33, 21, 9);
  GenericParams p;
  RefineParams r;
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(33, 21));
  Append(&data, Segment(1, 36, {}, GenericRegionData(bm, 0, 0, 0, false, p)));
  Append(&data, Segment(2, 42, {1}, RefineRegionData(bm, 0, 0, 0, bm, r)));
  Append(&data, Segment(3, 39, {}, GenericRegionData(bm, 3, 2, 2, true, p)));
  Append(&data, EndOfPage(4));
  for (size_t len = 0; len < data.size(); len++) {
    std::vector<uint8_t> cut(data.begin(), data.begin() + len);
    cut.shrink_to_fit();
    std::unique_ptr<vx_jbig2_image> page;
    const int ret = DecodeOwned(cut, &page);
    EXPECT_TRUE(ret == VX_JBIG2_OK || ret < 0 || ret == VX_JBIG2_END_OF_FILE) << len;
  }
  uint32_t s = 99;
  // Flips land anywhere, size fields included, so some copies decode large
  // regions: a few dozen keep the test quick.
  for (int i = 0; i < 40; i++) {
    std::vector<uint8_t> bad = data;
    for (int k = 0; k < 3; k++) {
      s = s * 1664525u + 1013904223u;
      bad[(s >> 8) % bad.size()] ^= (uint8_t)(1u << ((s >> 4) & 7));
    }
    Bitmap out;
    DecodeInto(bad, 33, 21, &out);
  }
}

TEST(Jbig2Context, DefaultPixelAndBadArguments) {
  std::vector<uint8_t> data = Segment(0, 48, {}, PageInfo(12, 3, 4));
  Append(&data, EndOfPage(1));
  Bitmap out;
  ASSERT_EQ(VX_JBIG2_OK, DecodeInto(data, 12, 3, &out));
  for (uint8_t v : out.pixels) EXPECT_EQ(1, v);
  std::vector<VX_BYTE> rows(8);
  EXPECT_EQ(
      VX_JBIG2_ERR_FAILED,
      VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(), 3, nullptr, 8, 8, 1));
  EXPECT_EQ(VX_JBIG2_ERR_FAILED,
            VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(), 3, rows.data(),
                                    20, 8, 1));
}

}  // namespace
