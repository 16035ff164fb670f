// Nibs: round masks, keys, the nib cache, and nib files (PackBits).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ink_test_util.h"
#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vxg_ink.h"

using inktest::MakeNibPaint;
using inktest::Pt;

namespace {

// Copies only the `GetWidth()` visible bytes of row `y`, one byte per pixel, so padding up to the
// pitch never enters a comparison. The caller must pass a row inside the bitmap.
std::vector<int> Row(const vx_dib& d, int y) {
  std::vector<int> out;
  for (int x = 0; x < d.GetWidth(); x++) out.push_back(d.GetScanline(y)[x]);
  return out;
}

// Builds an 8-bit mask from tightly packed rows: pixel (x, y) comes from `bytes[y * w + x]`, so
// `bytes` needs at least `w * h` entries. The bitmap is a bare `new`; the tests hand it to a mask
// nib and never delete it themselves.
vx_dib* MaskOf(int w, int h, const std::vector<uint8_t>& bytes, int pitch = 0) {
  vx_dib* d = new vx_dib;
  EXPECT_TRUE(d->Create(w, h, VX_DIB_8bppMask, nullptr, pitch));
  // Rows may be padded up to the pitch. Zeroing the whole buffer first gives the padding a fixed
  // value, which matters because the digest in a mask nib's key covers the padding too.
  memset(d->GetBuffer(), 0, (size_t)h * d->GetPitch());
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) d->GetBuffer()[y * d->GetPitch() + x] = bytes[y * w + x];
  return d;
}

// Turns raw bytes into lowercase hex, two digits each: the byte 0xAF becomes "af". The loop
// variable is unsigned because a negative `char` would index before the start of `digits`.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Saves the manager's nibs into memory.
std::vector<uint8_t> Save(const vxg_paint_mgr& mgr) {
  std::unique_ptr<vxi_stream_writer> w(vxi_stream_writer::CreateMemoryStreamWriter());
  EXPECT_EQ(VXG_NIB_OK, mgr.SaveNibFile(w.get()));
  // The bytes belong to the writer, so they are copied out before `w` is destroyed at the end of
  // the function.
  const uint8_t* b = w->GetBuffer();
  return std::vector<uint8_t>(b, b + w->GetSize());
}

// A negative `replace` goes through `LoadNibFile`; any other value is passed on to `LoadPaintNib`.
// `bytes` is a by-value parameter and so outlives the reader that is built over it.
int Load(vxg_paint_mgr& mgr, std::vector<uint8_t> bytes, int replace = -1) {
  std::unique_ptr<vxi_stream_reader> r(
      vxi_stream_reader::CreateMemoryStreamReader(bytes.data(), bytes.size(), 0));
  return replace < 0 ? mgr.LoadNibFile(r.get()) : mgr.LoadPaintNib(r.get(), replace);
}

// Keeps the order in which the manager lists its nibs, so comparing two results checks the order
// as well as the contents.
std::vector<std::string> Keys(const vxg_paint_mgr& mgr) {
  std::vector<vxg_paint_nib*> nibs;
  mgr.ListAllPaintNib(nibs);
  std::vector<std::string> keys;
  for (vxg_paint_nib* n : nibs) keys.push_back(n->GetKey());
  return keys;
}

// A manager holding two round nibs and one mask nib.
void FillSet(vxg_paint_mgr& mgr) {
  VXG_RoundNibParams a = {5, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
  VXG_RoundNibParams b = {12, 1, 0, 0.25f, 0.5f, 0.5f, 0.8f};
  mgr.CreatePaintNib("Round", 1, &a);
  mgr.CreatePaintNib("Oval", 1, &b);
  std::vector<uint8_t> px(30 * 20);
  // Each multiple of 7 gets its own index cut to 8 bits (259 becomes 3), and the six pixels after
  // it are 200. The mask therefore mixes short runs with odd single bytes, which gives the
  // run-length coder both kinds of record to write.
  for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i % 7 == 0 ? i : 200);
  mgr.AddPaintNib(vxg_paint_nib::CreateMaskNib("Mask", 30, 0, 1, 0, 1, 0.25f, MaskOf(30, 20, px)));
}

// Overwrites four existing bytes, low byte first: 9 is stored as 09 00 00 00. The vector is not
// grown, so `at + 4` must not exceed its size.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

TEST(InkNib, RoundMasks) {
  vx_dib one;
  ASSERT_EQ(1, VXG_CreateRoundMask(&one, 1, 1, 0));
  EXPECT_EQ(1, one.GetWidth());
  EXPECT_EQ(255, one.GetScanline(0)[0]);

  // A tip of diameter 3 comes back 5 pixels wide, with one faint pixel of border on each side.
  // Diameter 1 above is the exception, a single full pixel.
  vx_dib b5;
  ASSERT_EQ(1, VXG_CreateRoundMask(&b5, 3, 1, 0));
  ASSERT_EQ(5, b5.GetWidth());
  EXPECT_EQ((std::vector<int>{0, 2, 5, 2, 0}), Row(b5, 0));
  EXPECT_EQ((std::vector<int>{5, 95, 254, 95, 5}), Row(b5, 2));

  // d 2.5: g = 5, halfway towards the 3 × 3 tip (0 on the border).
  vx_dib half;
  ASSERT_EQ(1, VXG_CreateRoundMask(&half, 2.5f, 1, 0));
  EXPECT_EQ((std::vector<int>{0, 1, 3, 1, 0}), Row(half, 0));
  EXPECT_EQ((std::vector<int>{1, 23, 75, 23, 1}), Row(half, 1));
  EXPECT_EQ((std::vector<int>{3, 75, 254, 75, 3}), Row(half, 2));

  vx_dib none;
  // Diameters under 1 and a negative third argument are refused with 0 instead of giving an empty
  // mask.
  EXPECT_EQ(0, VXG_CreateRoundMask(&none, 0.5f, 1, 0));
  EXPECT_EQ(0, VXG_CreateRoundMask(&none, 0, 1, 0));
  EXPECT_EQ(0, VXG_CreateRoundMask(&none, 4, -1, 0));
}

TEST(InkNib, LargeMasksAreDiscs) {
  vx_dib d;
  ASSERT_EQ(1, VXG_CreateRoundMask(&d, 21, 1, 0));
  int n = d.GetWidth();
  EXPECT_EQ(23, n);
  // The width is odd, so there is one true centre pixel: 23 / 2 gives index 11, with 11 pixels on
  // either side.
  int c = n / 2;
  EXPECT_EQ(255, d.GetScanline(c)[c]);
  EXPECT_EQ(0, d.GetScanline(0)[0]);
  // Symmetric about both axes.
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      // Checks the top-to-bottom mirror; the next check swaps x and y. Both together also imply
      // the left-to-right mirror, so that one needs no loop of its own.
      ASSERT_EQ(d.GetScanline(y)[x], d.GetScanline(n - 1 - y)[x]);
      ASSERT_EQ(d.GetScanline(y)[x], d.GetScanline(x)[y]);
    }
}

TEST(InkNib, StampBitmapsAndKeys) {
  vxg_paint_mgr mgr;
  // A nib created with size 1 gives a single full pixel whatever diameter is asked for, even 40.
  std::unique_ptr<vxg_paint_nib> one(vxg_paint_nib::CreateRoundNib("R", 1, 0, 0, 0, 1, 0.25f, 1));
  for (float d : {0.3f, 1.0f, 7.0f, 40.0f}) {
    vx_dib* b = one->GetNib(d, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(1, b->GetWidth());
    EXPECT_EQ(255, b->GetScanline(0)[0]);
  }
  std::unique_ptr<vxg_paint_nib> ten(vxg_paint_nib::CreateRoundNib("R", 10, 0, 0, 0, 1, 0.25f, 1));
  // With 0, 0, 0, 1 as the middle arguments the key is just two numbers. The last check of this
  // test has other values there and gets all six fields.
  EXPECT_EQ("7.400000,1.000000", VXG_GenerateKeyForRound(7.4f, 0, 0, 0, 1, 1));
  // The diameter is cut down to tenths, not rounded: 7.46 is found under 7.4, where rounding would
  // give 7.5. The bitmap is the very one the shared pool holds, so the test must not delete it.
  vx_dib* b = ten->GetNib(7.46f, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b, CVXG_NibCachePool::Get()->GetNib("7.400000,1.000000"));
  EXPECT_EQ(b, ten->GetNib(7.41f, 0));  // within 0.1 pixel: the same bitmap
  EXPECT_EQ("10.000000,1.000000", ten->GetKey());
  EXPECT_EQ("10.000000,1,0,0.250000,0.500000,0.800000",
            VXG_GenerateKeyForRound(10, 1, 0, 0.25f, 0.5f, 0.8f));
}

// The key is readable text followed by the 16 raw digest bytes, not their hex form. That is why
// the size check adds 16 and the tail goes through `Hex` before it is compared with the tool's
// output.
TEST(InkNib, MaskKeyCarriesTheMd5OfThePixels) {
  if (!vxtest::RequireTool("md5sum")) return;
  std::vector<uint8_t> px(7 * 5);
  for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 37);
  std::unique_ptr<vxg_paint_nib> nib(
      vxg_paint_nib::CreateMaskNib("M", 7, 0, 0, 0, 1, 0.25f, MaskOf(7, 5, px)));
  std::string key = nib->GetKey();
  vx_dib* mask = nib->m_Params.mask;
  std::string text = "7,5,0,0,0.000000,1.000000";
  ASSERT_EQ(text.size() + 16, key.size());
  EXPECT_EQ(text, key.substr(0, text.size()));
  std::string path = vxtest::ScratchDir() + "/mask.bin";
  // The file gets all five rows at full pitch, padding included, because the digest is taken over
  // the buffer and not just over the seven visible columns.
  ASSERT_TRUE(vxtest::WriteFile(
      path, std::string((const char*)mask->GetBuffer(), 5 * (size_t)mask->GetPitch())));
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("md5sum " + vxtest::ShellQuote(path), &out));
  // `md5sum` prints the 32 hex digits first and the file name after them, so only the first 32
  // characters count.
  EXPECT_EQ(out.substr(0, 32), Hex(key.substr(text.size())));
}

// With a limit of 100, "a" fits at 64 bytes. Adding "b" would make 128, so "a" goes and 64 bytes
// remain. The pool is shared through `Get()`, so the exact total also requires that nothing from
// earlier tests is still counted.
TEST(InkNib, CacheDropsEverythingPastItsLimit) {
  vxg_paint_mgr mgr;
  mgr.SetCacheLimit(100);
  CVXG_NibCachePool* pool = CVXG_NibCachePool::Get();
  auto bitmap = [] {
    vx_dib* d = new vx_dib;
    EXPECT_TRUE(d->Create(8, 8, VX_DIB_8bppMask));  // 64 bytes
    return d;
  };
  pool->PushNib("a", bitmap());
  EXPECT_TRUE(pool->GetNib("a"));
  pool->PushNib("b", bitmap());
  EXPECT_FALSE(pool->GetNib("a"));
  EXPECT_TRUE(pool->GetNib("b"));
  EXPECT_EQ(64u, pool->GetTotal());
}

TEST(InkNib, OversizedNibDrawsNothing) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(30, 30, VX_DIB_Argb));
  layer.Clear(0);
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 100000);
  EXPECT_EQ(0, paint->Prepare());
  // Even a stamp queued by hand finds no bitmap.
  VXG_RenderPoint p;
  p.x = p.y = 15;
  p.diameter = 100000;
  p.opacity = 1;
  EXPECT_EQ(-1, paint->DrawPoint(p));
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++) ASSERT_EQ(0u, layer.GetPixel(x, y));
  // Locals are destroyed in reverse order, so `layer` goes before `mgr`. Detaching it first keeps
  // the canvas from holding a pointer to a dead bitmap.
  mgr.GetCanvas()->AttachLayer(nullptr);
}

TEST(InkNib, EqualParametersShareOneNib) {
  vxg_paint_mgr mgr;
  VXG_RoundNibParams a = {5, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
  // The manager returns the nib it already has when kind and parameters match, so both calls give
  // the same pointer. Kind 7 is not one it can build, and the answer is null.
  vxg_paint_nib* first = mgr.CreatePaintNib("Round", 1, &a);
  EXPECT_EQ(first, mgr.CreatePaintNib("Round", 1, &a));
  EXPECT_EQ(nullptr, mgr.CreatePaintNib("Round", 7, &a));
  // A painter using a nib that is destroyed keeps a private copy.
  vxg_paint* pen = mgr.GetPaint(vxg_paint::Pen);
  pen->SetPaintNib(first);
  // From here on `first` must not be used. The check below reads the key through the pen, whose
  // copy survives with the same parameters.
  EXPECT_EQ(1, mgr.DestroyPaintNib(first));
  ASSERT_TRUE(pen->GetPaintNib());
  EXPECT_EQ("5.000000,1.000000", pen->GetPaintNib()->GetKey());
  std::vector<vxg_paint_nib*> none;
  // The pen's private copy is not part of the manager's set, so the list is empty although the pen
  // still has a nib.
  EXPECT_EQ(0, mgr.ListAllPaintNib(none));
}

TEST(InkNibFile, RoundTripIntoAnEmptyManager) {
  vxg_paint_mgr a;
  FillSet(a);
  std::vector<uint8_t> file = Save(a);
  EXPECT_EQ(0, memcmp(file.data(), "PTNB", 4));
  vxg_paint_mgr b;
  ASSERT_EQ(VXG_NIB_OK, Load(b, file));
  // Keys carry no names: the nib called "Round" is listed as "5.000000,1.000000". The byte
  // comparison of the two saved files at the end covers the names and the record order as well.
  EXPECT_EQ(Keys(a), Keys(b));
  EXPECT_EQ(3u, Keys(b).size());
  // And the mask's pixels come back byte for byte (the file compresses them).
  EXPECT_EQ(file, Save(b));
}

// The header is 16 bytes: signature at 0, version at 4, size of the whole file at 8, record count
// at 12. A record starts with a 4-byte kind and a 256-byte name. Each case damages one spot; the
// truncated one also rewrites the size field, as otherwise the size check would answer first and
// the read failure would never be reached.
TEST(InkNibFile, BadFilesAreRefusedAndAFailedReplaceKeepsTheSet) {
  vxg_paint_mgr src;
  FillSet(src);
  const std::vector<uint8_t> good = Save(src);
  // The keys start with "12.", "30," and "5.", and they compare as text, not as numbers, so 12
  // comes before 5.
  const size_t rec = 16;  // first record (round "Oval", the keys sort it first)
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    int want;
  } cases[] = {
      {"size field one byte off", [](std::vector<uint8_t>& b) { b[8]++; }, VXG_NIB_BAD_SIZE},
      {"signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, VXG_NIB_BAD_SIGNATURE},
      {"version", [](std::vector<uint8_t>& b) { b[4] = 2; }, VXG_NIB_BAD_VERSION},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 9), PutU32(b, 8, b.size()); },
       VXG_NIB_READ_FAILED},
      {"unknown kind", [&](std::vector<uint8_t>& b) { b[rec] = 2; }, VXG_NIB_MALFORMED},
      {"name without its zero", [&](std::vector<uint8_t>& b) { memset(&b[rec + 4], 'n', 256); },
       VXG_NIB_MALFORMED},
      {"reserved byte", [&](std::vector<uint8_t>& b) { b[rec + 4 + 256 + 16 + 3] = 1; },
       VXG_NIB_MALFORMED},
      {"more records than the file holds", [](std::vector<uint8_t>& b) { PutU32(b, 12, 9); },
       VXG_NIB_READ_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy and loads it into new managers, so no case sees the effects
    // of another.
    std::vector<uint8_t> bad = good;
    c.change(bad);
    vxg_paint_mgr empty;
    EXPECT_EQ(c.want, Load(empty, bad));
    vxg_paint_mgr held;
    VXG_RoundNibParams p = {9, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
    held.CreatePaintNib("Mine", 1, &p);
    // Loading with 1 replaces the set, as the good file after the loop shows. With a bad file the
    // nib already held must still be there afterwards, and nothing from the file may have been
    // added.
    EXPECT_EQ(c.want, Load(held, bad, 1));
    EXPECT_EQ((std::vector<std::string>{"9.000000,1.000000"}), Keys(held));
  }
  vxg_paint_mgr held;
  VXG_RoundNibParams p = {9, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
  held.CreatePaintNib("Mine", 1, &p);
  ASSERT_EQ(VXG_NIB_OK, Load(held, good, 1));
  EXPECT_EQ(Keys(src), Keys(held));
}

TEST(InkNibFile, MaskRecordsAreCheckedBeforeAllocation) {
  // A file of one mask record with the given geometry and payload.
  auto file = [](int w, int h, int pitch, int bpp, int compressed,
                 const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b(16, 0);
    memcpy(b.data(), "PTNB", 4);
    PutU32(b, 4, 1);
    PutU32(b, 12, 1);
    // 301 bytes before the payload: kind at 0, name at 4, compressed flag at 284, then width,
    // height, pitch and bits per pixel from 285 on. The name is 'M' followed by zeros, so it is
    // properly terminated.
    std::vector<uint8_t> r(4 + 256 + 16 + 7 + 2 + 16, 0);
    PutU32(r, 0, 3);
    r[4] = 'M';
    PutU32(r, 260, 5);
    PutU32(r, 268, 100);
    r[283 + 1] = (uint8_t)compressed;
    PutU32(r, 285, (uint32_t)w);
    PutU32(r, 289, (uint32_t)h);
    PutU32(r, 293, (uint32_t)pitch);
    PutU32(r, 297, (uint32_t)bpp);
    b.insert(b.end(), r.begin(), r.end());
    b.insert(b.end(), payload.begin(), payload.end());
    // Written last, once the payload is in place. A size that didn't match would be reported as
    // `VXG_NIB_BAD_SIZE` and hide the fault each case is about.
    PutU32(b, 8, b.size());
    return b;
  };
  // Puts the 4-byte length in front of the run data. The "length past the file" case spells out
  // its own bytes because its length, 255, must not match the two bytes that follow.
  auto rle = [](std::vector<uint8_t> data) {
    std::vector<uint8_t> out(4);
    PutU32(out, 0, data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
  };
  // A 2 × 2 mask needs 4 bytes. Header 0xFD is -3 and repeats the next byte 4 times, an exact fit;
  // 0xFC gives 5 and 0xFE gives 3. Header 3 announces 4 literals where only 2 follow. A 1-bit row
  // of 17 pixels needs 3 bytes, so pitch 2 is too narrow. The bad geometries come with no payload:
  // getting `VXG_NIB_MALFORMED` and not a read failure shows that they are checked first.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int want;
  } cases[] = {
      {"plain 2 × 2", file(2, 2, 2, 8, 0, {1, 2, 3, 4}), VXG_NIB_OK},
      {"runs of 2 × 2", file(2, 2, 2, 8, 1, rle({0xFD, 9})), VXG_NIB_OK},
      {"pitch narrower than a row", file(4, 2, 3, 8, 0, {}), VXG_NIB_MALFORMED},
      {"1-bit pitch", file(17, 1, 2, 1, 0, {}), VXG_NIB_MALFORMED},
      {"zero width", file(0, 2, 2, 8, 0, {}), VXG_NIB_MALFORMED},
      {"negative height", file(2, -2, 2, 8, 0, {}), VXG_NIB_MALFORMED},
      {"beyond the bitmap limits", file(0x10000, 0x10000, 0x10000, 8, 1, {}), VXG_NIB_MALFORMED},
      {"rows beyond the file", file(1000, 1000, 1000, 8, 0, {1, 2}), VXG_NIB_READ_FAILED},
      {"runs beyond the mask", file(2, 2, 2, 8, 1, rle({0xFC, 9})), VXG_NIB_BAD_SIZE},
      {"runs short of the mask", file(2, 2, 2, 8, 1, rle({0xFE, 9})), VXG_NIB_BAD_SIZE},
      {"literal past its data", file(2, 2, 2, 8, 1, rle({3, 1, 2})), VXG_NIB_BAD_SIZE},
      {"length past the file", file(2, 2, 2, 8, 1, {0xFF, 0, 0, 0, 0xFD, 9}), VXG_NIB_READ_FAILED},
      {"compressed flag 2", file(2, 2, 2, 8, 2, {1, 2, 3, 4}), VXG_NIB_MALFORMED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_paint_mgr mgr;
    EXPECT_EQ(c.want, Load(mgr, c.bytes));
    EXPECT_EQ(c.want == VXG_NIB_OK ? 1u : 0u, Keys(mgr).size());
  }
}

// A record covers at most 128 bytes. 200 equal bytes become 128 (header 129, which is -127) plus
// 72 (header -71). 130 literals take 1 + 128 and then 1 + 2 bytes, 132 in all. In the 129-byte
// case the single byte left over is written as a literal with header 0.
TEST(InkNibFile, PackBitsRecords) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    std::vector<uint8_t> want_prefix;
    size_t want_size;
  } cases[] = {
      {"200 equal bytes", std::vector<uint8_t>(200, 7), {129, 7, (uint8_t)-71, 7}, 4},
      {"130 literals", {}, {127}, 128 + 1 + 1 + 2},
      {"a run ends a literal", {1, 2, 3, 3, 3, 4}, {1, 1, 2, (uint8_t)-2, 3, 0, 4}, 7},
      {"129 equal bytes leave one literal", std::vector<uint8_t>(129, 5), {129, 5, 0, 5}, 4},
  };
  // Steps of +3 and +1 alternate (0, 3, 4, 7, ...), also across the wrap from 255 to 0. No two
  // neighbours are equal, so the encoder finds no run.
  for (int i = 0; i < 130; i++) cases[1].in.push_back((uint8_t)(i * 2 + (i & 1)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out;
    vxg_paint_mgr::EncodeRle(out, c.in.data(), c.in.size());
    // Must stop the test on a mismatch: the next check reads `want_prefix.size()` bytes from `out`
    // and relies on their being there.
    ASSERT_EQ(c.want_size, out.size());
    EXPECT_EQ(c.want_prefix, std::vector<uint8_t>(out.begin(), out.begin() + c.want_prefix.size()));
    std::vector<uint8_t> back(c.in.size());
    EXPECT_EQ(0, vxg_paint_mgr::DecodeRle(out.data(), out.size(), back.data(), back.size()));
    EXPECT_EQ(c.in, back);
  }
  std::vector<uint8_t> out;
  // The table checks only the first byte of the literal case, so the input is encoded again here
  // to look at the second header, which sits after 1 + 128 bytes.
  std::vector<uint8_t> lit(130);
  for (int i = 0; i < 130; i++) lit[i] = (uint8_t)(i * 2 + (i & 1));
  vxg_paint_mgr::EncodeRle(out, lit.data(), lit.size());
  EXPECT_EQ(1, out[129]);  // the second record: header 1, two bytes
}

namespace {

// A writer that fails once `limit` bytes have been written.
class FailingWriter : public vxi_stream_writer {
 public:
  explicit FailingWriter(int limit) : m_Limit(limit) {}
  int GetSize() const override { return m_Size; }
  int GetPos() const override { return m_Size; }
  VX_BOOL SeekPos(int) override { return FALSE; }
  // Counts bytes without storing them. A write that just reaches the limit still succeeds. One
  // that would cross it fails and pins `m_Size` to the limit, so every later non-empty write fails
  // too. With limit 10, writes of 4 and 4 pass, and a third makes 12 and fails.
  VX_BOOL Write(const void*, int size) override {
    if (m_Size + size > m_Limit) {
      m_Size = m_Limit;
      return FALSE;
    }
    m_Size += size;
    return TRUE;
  }
  // Judged by its range alone, so it can succeed even after `Write` has failed, and it leaves
  // `m_Size` as it is.
  VX_BOOL WriteAt(int offset, const void*, int size) override { return offset + size <= m_Limit; }
  VX_BOOL Flush() override { return TRUE; }
  int m_Limit;
  int m_Size = 0;
};

}  // namespace

TEST(InkNibFile, WriteFailuresAreReported) {
  vxg_paint_mgr mgr;
  FillSet(mgr);
  // Limits 0 and 10 run out inside the 16-byte header; 300 gets past the header and the name of
  // the first record, which ends at byte 276.
  for (int limit : {0, 10, 300}) {
    FailingWriter w(limit);
    EXPECT_EQ(VXG_NIB_WRITE_FAILED, mgr.SaveNibFile(&w)) << limit;
  }
  FailingWriter roomy(1 << 20);
  EXPECT_EQ(VXG_NIB_OK, mgr.SaveNibFile(&roomy));
  EXPECT_EQ(VXG_NIB_OK, mgr.SavePaintNib(&roomy, 1));
  EXPECT_EQ(1, mgr.SavePaintNib(&roomy, 2));
}

TEST(InkNib, MaskNibsFromAMaskAndFromTheLayer) {
  vxg_paint_mgr mgr;
  EXPECT_EQ(nullptr, mgr.CreatePaintNib("Layer", 5, nullptr));  // no layer yet
  vx_dib layer;
  ASSERT_TRUE(layer.Create(50, 40, VX_DIB_Argb));
  layer.Clear(0);
  mgr.GetCanvas()->AttachLayer(&layer);
  EXPECT_EQ(nullptr, mgr.CreatePaintNib("Layer", 5, nullptr));  // nothing drawn
  // Ink over columns 10..29 and rows 5..14 (opaque black), a half-covered
  // pixel at its corner.
  for (int y = 5; y < 15; y++)
    for (int x = 10; x < 30; x++) layer.SetPixel(x, y, 0xFF000000);
  // Widens the inked box by one column and one row, to columns 10..30 and rows 5..15, hence the 21
  // × 11 tip. This pixel becomes tip row 10, column 20, with about half cover (128), while tip row
  // 10, column 0 had no ink and stays 0.
  layer.SetPixel(30, 15, 0x80000000);
  vxg_paint_nib* nib = mgr.CreatePaintNib("Layer", 5, nullptr);
  ASSERT_TRUE(nib);
  EXPECT_EQ(vxg_paint_nib::Mask, nib->m_Kind);
  const vx_dib* tip = nib->m_Params.mask;
  ASSERT_EQ(21, tip->GetWidth());
  ASSERT_EQ(11, tip->GetHeight());
  EXPECT_EQ(21, nib->m_Params.size);
  EXPECT_EQ(255, tip->GetScanline(0)[0]);
  EXPECT_NEAR(128, tip->GetScanline(10)[20], 1);
  EXPECT_EQ(0, tip->GetScanline(10)[0]);
  // Stamping with it: the pen draws the captured shape.
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 5);
  // Takes the place of the round nib the helper just set, and has to come before `Prepare()`. The
  // layer is cleared after the capture, so what is read later can only come from the stamp.
  paint->SetPaintNib(nib);
  layer.Clear(0);
  ASSERT_EQ(1, paint->Prepare());
  VXG_RenderPoint p;
  p.x = 25;
  p.y = 20;
  p.diameter = 21;
  p.opacity = 1;
  ASSERT_EQ(1, paint->OnMessage(2, &p));
  paint->Render(nullptr);
  // The tip is resampled to its stamp size, so its inside is nearly full.
  EXPECT_GE(layer.GetPixel(25, 20) >> 24, 0xF0u);
  // A 21 × 11 stamp centred on (25, 20) spans roughly columns 15..35 and rows 15..25, so both of
  // these points lie outside it.
  EXPECT_EQ(0u, layer.GetPixel(25, 30));
  EXPECT_EQ(0u, layer.GetPixel(5, 20));
  // A given mask is taken over.
  vx_dib* m = new vx_dib;
  ASSERT_TRUE(m->Create(4, 4, VX_DIB_8bppMask));
  memset(m->GetBuffer(), 255, 4 * m->GetPitch());
  VXG_MaskNibParams mp = {4, 0, 0, 0.0f, 1.0f, 0.25f, m};
  vxg_paint_nib* given = mgr.CreatePaintNib("Given", 3, &mp);
  ASSERT_TRUE(given);
  // The same pointer, not a copy: the nib now holds `m`, and the test must not delete it.
  EXPECT_EQ(m, given->m_Params.mask);
  mgr.GetCanvas()->AttachLayer(nullptr);
}

TEST(InkNib, OvalAndTurnedTips) {
  vxg_paint_mgr mgr;
  struct Case {
    const char* what;
    float roundness, angle;  // angle: a fraction of a turn
    bool wide;               // wider than high
  } cases[] = {
      {"half-round", 0.5f, 0, true},
      {"half-round turned a quarter", 0.5f, 0.25f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<vxg_paint_nib> nib(
        vxg_paint_nib::CreateRoundNib("Oval", 20, 0, 0, c.angle, c.roundness, 0.25f, 1));
    ASSERT_EQ(1, nib->Prepare());
    vx_dib* b = nib->GetNib(20, c.angle);
    ASSERT_TRUE(b);
    // Roundness 0.5 makes a tip of size 20 about 20 × 10. The margin of 4 leaves room for border
    // pixels. After a quarter turn the long side stands upright and the width no longer exceeds
    // the height.
    EXPECT_EQ(c.wide, b->GetWidth() > b->GetHeight() + 4) << b->GetWidth() << "x" << b->GetHeight();
  }
  std::unique_ptr<vxg_paint_nib> bad(
      vxg_paint_nib::CreateRoundNib("Bad", 20, 0, 0, 0, 1.5f, 0.25f, 1));
  // Creation accepts a roundness above 1 and still returns an object; it is `Prepare()` that
  // refuses it.
  EXPECT_EQ(0, bad->Prepare());
}
