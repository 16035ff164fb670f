// The quick stretcher: nearest-neighbour placement (mirrored, flipped,
// clipped), unfiltered, Flate and JPEG 8-bit data, images it must refuse,
// hostile sizes, and pausing between rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/pdf/render/pdf_image_renderer.h"
#include "../../../src/pdf/render/pdf_quick_stretcher.h"
#include "../../../src/pdf/render/pdf_render_status.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_pageobj.h"
#include "render_test_util.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jpeg.h"

namespace {

// 4 × 2 RGB pixels, top row then bottom row.
const uint32_t kColors[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00},
                                {0x00FFFF, 0xFF00FF, 0x808080, 0x000000}};

// Packs the table as an unfiltered image stream: top row first, three bytes a pixel in the order
// red, green, blue, no row padding. That makes 12 bytes a row and 24 in all. The casts keep just
// the low byte of each shifted value.
std::string RgbPixels() {
  std::string s;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++) {
      s += (char)(kColors[y][x] >> 16);
      s += (char)(kColors[y][x] >> 8);
      s += (char)kColors[y][x];
    }
  return s;
}

// The encoder allocates the output, so it is copied into the string and then released with
// VX_FreeMemory.
std::string Flate(const std::string& raw) {
  unsigned char* out = nullptr;
  unsigned size = 0;
  EXPECT_TRUE(PDF_FlateEncode((const unsigned char*)raw.data(), (unsigned)raw.size(), out, size));
  std::string s((const char*)out, size);
  VX_FreeMemory(out);
  return s;
}

// 16 × 16 grey, four 8 × 8 blocks of one level each (exact under JPEG).
const int kBlockGrey[2][2] = {{30, 90}, {160, 220}};

// The four grey areas line up with the 8 x 8 blocks JPEG codes separately, so no block contains an
// edge that would blur. The encoder's buffer is copied and freed here.
std::string GreyJpeg() {
  std::vector<uint8_t> rows(16 * 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) rows[y * 16 + x] = (uint8_t)kBlockGrey[y / 8][x / 8];
  vx_jpeg_module* jpeg = VX_GetCodecMgr()->GetJpegModule();
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  EXPECT_TRUE(jpeg->EncodeRows(rows.data(), 16, 16, 16, 8, FALSE, buf, size, 95));
  std::string s((const char*)buf, size);
  VX_FreeMemory(buf);
  return s;
}

// Ends in a space so that further dictionary entries can be appended directly.
const char kRgb8[] = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 ";

// Objects 5 onwards; see kObj below.
std::string Fixture() {
  const std::string rgb = RgbPixels();
  // The order has to match kObj entry by entry. The short image declares 100 rows but has 24
  // bytes, two rows of 12. The indexed one has the palette red, green and the pixels 0 1 / 1 0.
  // The bad Flate data start with 0x40, whose low four bits name compression method 0, where a
  // zlib stream needs 8.
  std::vector<std::string> objects = {
      rendertest::Stream(rgb, std::string(kRgb8) + "/Width 4 /Height 2"),
      rendertest::Stream(Flate(rgb),
                         std::string(kRgb8) + "/Width 4 /Height 2 /Filter /FlateDecode"),
      rendertest::Stream(GreyJpeg(),
                         "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8 /Width 16 /Height 16 /Filter /DCTDecode"),
      rendertest::Stream(std::string("\x00\x01\x01\x00", 4),
                         "/Type /XObject /Subtype /Image /BitsPerComponent 8 /Width 2 /Height 2 "
                         "/ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>]"),
      rendertest::Stream(rgb, std::string(kRgb8) + "/Width 4 /Height 2 /SMask 5 0 R"),
      rendertest::Stream(std::string(4, '\x55'),
                         "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB "
                         "/BitsPerComponent 4 /Width 4 /Height 2"),
      rendertest::Stream(rgb, std::string(kRgb8) + "/Width 2147483647 /Height 2147483647"),
      rendertest::Stream(rgb, std::string(kRgb8) + "/Width 4 /Height 100"),
      rendertest::Stream(rgb, std::string(kRgb8) + "/Width 4 /Height 2 /Decode [1 0 1 0 1 0]"),
      rendertest::Stream(std::string(8, '\x40'),
                         "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8 /Width 4 /Height 2 /Filter /FlateDecode"),
  };
  // The page content is empty: the tests load the images by object number and never draw the page.
  return rendertest::OnePage("", "<< >>", objects);
}

// Object numbers in the fixture file, counting up from 5. A new image goes into the same place
// here and in Fixture. The soft-masked image also names object 5 literally as its mask, so kRaw
// has to stay first.
enum kObj : int {
  kRaw = 5,
  kFlate,
  kJpeg,
  kIndexed,
  kSoftMasked,
  kFourBit,
  kHuge,
  kShort,
  kDecode,
  kBadFlate
};

// Each test gets its own file and one shared image object. Start points that object at an image
// and sets a stretcher going on it, Run also carries it to the end, and TearDown takes the image
// away again before the members are destroyed.
class QuickStretcher : public ::testing::Test {
 protected:
  void SetUp() override {
    m_File.reset(new pdfopen::opened(Fixture()));
    // When this fails in SetUp, gtest skips the test body, so the helpers can rely on a parsed
    // document.
    ASSERT_EQ(m_File->result(), PDFPARSE_ERROR_SUCCESS);
  }
  void TearDown() override {
    m_Object.m_pImage = nullptr;  // the document's cache owns the image
  }
  // Starts a stretcher on object `num`; null when it refuses.
  std::unique_ptr<pdf_quick_stretcher> Start(int num, vx_matrix matrix,
                                             const vx_rect* clip = nullptr) {
    // Null comes back both when no image is loaded and when the stretcher refuses it. The matrix
    // is a by-value parameter, so the address passed on below is good for this call only.
    pdf_document* doc = m_File->doc();
    m_Object.m_pImage = doc->LoadImageF(doc->GetIndirectObject(num));
    if (!m_Object.m_pImage) return nullptr;
    std::unique_ptr<pdf_quick_stretcher> stretcher(new pdf_quick_stretcher);
    if (!stretcher->Start(&m_Object, &matrix, clip)) return nullptr;
    return stretcher;
  }
  // The finished result, run to the end at once.
  std::unique_ptr<pdf_quick_stretcher> Run(int num, vx_matrix matrix,
                                           const vx_rect* clip = nullptr) {
    std::unique_ptr<pdf_quick_stretcher> stretcher = Start(num, matrix, clip);
    if (stretcher) {
      // Without a pause object there is nothing to stop for, so a single call has to finish the
      // work and return 0.
      EXPECT_EQ(stretcher->Continue(nullptr), 0);
    }
    return stretcher;
  }

  pdfopen::context_scope m_Scope;
  std::unique_ptr<pdfopen::opened> m_File;
  // Declared last and so destroyed first, while the document that owns the image still exists.
  pdf_pageobject_image m_Object;
};

// Drops the top byte, so that results of different pixel formats compare as 0xRRGGBB.
uint32_t Rgb(const vx_dib* bitmap, int x, int y) { return bitmap->GetPixel(x, y) & 0xFFFFFF; }

// An image's top edge is at y = 1 of the unit square, so the upright matrix has a negative height:
// y = 1 goes to -4 + 4 = 0, the top device row. The mirrored one starts at 8 and runs back to 0.
// The Flate image holds the same pixels as the raw one and must give the same result.
TEST_F(QuickStretcher, PlacesPixelsMirroredAndFlipped) {
  struct placement_case {
    const char* what;
    vx_matrix matrix;  // unit square to device; the image lands on (0,0)-(8,4)
    bool flip_x, flip_y;
  } cases[] = {
      {"upright", vx_matrix(8, 0, 0, -4, 0, 4), false, false},
      {"mirrored", vx_matrix(-8, 0, 0, -4, 8, 4), true, false},
      {"upside down", vx_matrix(8, 0, 0, 4, 0, 0), false, true},
      {"both", vx_matrix(-8, 0, 0, 4, 8, 0), true, true},
  };
  for (const placement_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int num : {kRaw, kFlate}) {
      SCOPED_TRACE(num);
      std::unique_ptr<pdf_quick_stretcher> s = Run(num, c.matrix);
      ASSERT_NE(s, nullptr);
      const vx_dib* bitmap = s->GetBitmap();
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(s->GetLeft(), 0);
      EXPECT_EQ(s->GetTop(), 0);
      ASSERT_EQ(bitmap->GetWidth(), 8);
      ASSERT_EQ(bitmap->GetHeight(), 4);
      EXPECT_EQ(bitmap->GetFormat(), VX_DIB_Rgb);
      // Every source pixel becomes a 2 × 2 block.
      for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) {
          // Two device columns share a source column: x = 5 reads column 2, or 3 - 2 = 1 when
          // mirrored. Rows work alike with two source rows.
          const int sx = c.flip_x ? 3 - x / 2 : x / 2;
          const int sy = c.flip_y ? 1 - y / 2 : y / 2;
          EXPECT_EQ(Rgb(bitmap, x, y), kColors[sy][sx]) << x << "," << y;
        }
    }
  }
}

// Both matrices put the image on (10, 10)-(50, 30), one upright and one turned both ways, so
// clipping is checked in each direction of travel. A source pixel covers 10 x 10 device pixels.
TEST_F(QuickStretcher, ClippedAreaMatchesTheFullResult) {
  const vx_matrix matrices[] = {vx_matrix(40, 0, 0, -20, 10, 30), vx_matrix(-40, 0, 0, 20, 50, 10)};
  for (const vx_matrix& m : matrices) {
    SCOPED_TRACE(m.a);
    std::unique_ptr<pdf_quick_stretcher> full = Run(kRaw, m);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetLeft(), 10);
    EXPECT_EQ(full->GetTop(), 10);
    // Its edges fall inside source pixels, not between them, so a result that began afresh at a
    // pixel boundary would not match. The part is 18 x 13 and starts 13 columns and 4 rows into
    // the full result, the offsets added below.
    const vx_rect clip(23, 14, 41, 27);
    std::unique_ptr<pdf_quick_stretcher> part = Run(kRaw, m, &clip);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetLeft(), 23);
    EXPECT_EQ(part->GetTop(), 14);
    const vx_dib* bitmap = part->GetBitmap();
    ASSERT_EQ(bitmap->GetWidth(), 18);
    ASSERT_EQ(bitmap->GetHeight(), 13);
    for (int y = 0; y < 13; y++)
      for (int x = 0; x < 18; x++)
        ASSERT_EQ(Rgb(bitmap, x, y), Rgb(full->GetBitmap(), x + 13, y + 4)) << x << "," << y;
  }
}

TEST_F(QuickStretcher, JpegGreyDecodedAtAndBelowItsSize) {
  // 16 × 16 at full size, and at 4 × 4 where the decoder itself scales down.
  for (int size : {16, 4, 2}) {
    SCOPED_TRACE(size);
    std::unique_ptr<pdf_quick_stretcher> s =
        Run(kJpeg, vx_matrix((float)size, 0, 0, (float)-size, 0, (float)size));
    ASSERT_NE(s, nullptr);
    const vx_dib* bitmap = s->GetBitmap();
    ASSERT_EQ(bitmap->GetWidth(), size);
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
        // Maps a device pixel to its quarter of the image: at size 4, rows 0 and 1 give 0 and rows
        // 2 and 3 give 1.
        const int want = kBlockGrey[y * 2 / size][x * 2 / size];
        const uint32_t got = Rgb(bitmap, x, y);
        // JPEG is lossy, so a few levels of difference are allowed. The next check needs no
        // margin: grey has equal red and blue whatever its level.
        EXPECT_NEAR((int)(got & 0xFF), want, 4) << x << "," << y;
        EXPECT_EQ(got & 0xFF, (got >> 16) & 0xFF);
      }
  }
}

// Drawn one to one, so each result is a palette lookup: index 0 is red and index 1 green, and the
// indexes 0 1 / 1 0 form a checkerboard.
TEST_F(QuickStretcher, IndexedColours) {
  std::unique_ptr<pdf_quick_stretcher> s = Run(kIndexed, vx_matrix(2, 0, 0, -2, 0, 2));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(s->GetBitmap(), 1, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 1), 0x00FF00u);
  EXPECT_EQ(Rgb(s->GetBitmap(), 1, 1), 0xFF0000u);
}

// Refusal comes from Start, before any row is processed, which lets a caller choose another way to
// draw. Each case differs from an accepted call in one respect: the image, the matrix or the clip.
TEST_F(QuickStretcher, RefusesWhatItCannotDraw) {
  const vx_rect empty_clip(100, 100, 120, 120);
  // Shows that clipping does not rescue an impossible size: 6e9 is beyond the int maximum of
  // 2147483647 and is refused, although the visible part would be at most 100 pixels wide.
  const vx_rect screen(0, 0, 100, 100);
  struct refuse_case {
    const char* what;
    int num;
    vx_matrix matrix;
    const vx_rect* clip;
  } cases[] = {
      {"soft mask", kSoftMasked, vx_matrix(8, 0, 0, -4, 0, 4), nullptr},
      {"4 bits", kFourBit, vx_matrix(8, 0, 0, -4, 0, 4), nullptr},
      {"decode array", kDecode, vx_matrix(8, 0, 0, -4, 0, 4), nullptr},
      {"rotated", kRaw, vx_matrix(0, 8, -4, 0, 4, 0), nullptr},
      {"skewed", kRaw, vx_matrix(8, 4, 0, -4, 0, 4), nullptr},
      {"outside the clip", kRaw, vx_matrix(8, 0, 0, -4, 0, 4), &empty_clip},
      {"size beyond any data", kHuge, vx_matrix(8, 0, 0, -4, 0, 4), nullptr},
      {"destination wider than the int range", kRaw, vx_matrix(6e9f, 0, 0, -10, -3e9f, 10),
       &screen},
  };
  for (const refuse_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Start(c.num, c.matrix, c.clip), nullptr);
  }
}

// Missing data is no reason to refuse: Start succeeds and the run ends normally. At 100 device
// rows for 100 declared rows, device rows 0 and 1 are the two that have data, and row 50 keeps the
// zero it started with.
TEST_F(QuickStretcher, RowsMissingFromTheDataStayBlack) {
  // 100 rows declared, 2 given: the first rows are drawn, then it stops.
  std::unique_ptr<pdf_quick_stretcher> s = Run(kShort, vx_matrix(4, 0, 0, -100, 0, 100));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 0), kColors[0][0]);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 1), kColors[1][0]);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 50), 0u);
  // Flate data that do not inflate give no row at all.
  s = Run(kBadFlate, vx_matrix(4, 0, 0, -2, 0, 2));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(s->GetBitmap(), 0, 0), 0u);
  EXPECT_EQ(Rgb(s->GetBitmap(), 3, 1), 0u);
}

// 2e9 still fits in an int, so this size is accepted and just the 10 x 10 clip gets a bitmap. A
// source pixel is 5e8 device pixels wide and 1e9 high, so even (9, 9) lies in the first one.
TEST_F(QuickStretcher, HugeDestinationClippedToTheScreen) {
  const vx_rect clip(0, 0, 10, 10);
  std::unique_ptr<pdf_quick_stretcher> s = Run(kRaw, vx_matrix(2e9f, 0, 0, -2e9f, 0, 2e9f), &clip);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetBitmap()->GetWidth(), 10);
  EXPECT_EQ(Rgb(s->GetBitmap(), 9, 9), kColors[0][0]);
}

TEST_F(QuickStretcher, PausedRunGivesTheSamePixels) {
  for (int num : {kRaw, kFlate, kJpeg}) {
    SCOPED_TRACE(num);
    // 37 x 23 is no whole multiple of the source sizes and is turned both ways, so a position lost
    // or rounded differently after a pause would show up.
    const vx_matrix m(-37, 0, 0, 23, 40, 1);
    std::unique_ptr<pdf_quick_stretcher> once = Run(num, m);
    std::unique_ptr<pdf_quick_stretcher> sliced = Start(num, m);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(sliced, nullptr);
    rendertest::always_pause pause;
    // Starts at 1 to count the final call, the one that returns 0 and ends the loop. Having more
    // than 10 slices for 23 rows shows that the work really was divided.
    int slices = 1;
    while (sliced->Continue(&pause)) slices++;
    EXPECT_GT(slices, 10);
    const vx_dib* a = once->GetBitmap();
    const vx_dib* b = sliced->GetBitmap();
    // -1 means that no row differs.
    EXPECT_EQ(rendertest::FirstDifferingRow(*a, *b), -1);
  }
}

// The image renderer drives the stretcher (its slices between pauses) and
// puts the result on the device; images the stretcher refuses are drawn
// the ordinary way.
TEST_F(QuickStretcher, ImageRendererDrawsTheResult) {
  // Runs one image the stretcher takes and one it refuses, each with and without pauses; all four
  // must end with result 1.
  for (int num : {kRaw, kSoftMasked}) {
    for (bool paused : {false, true}) {
      SCOPED_TRACE(testing::Message() << num << (paused ? " paused" : " at once"));
      pdf_document* doc = m_File->doc();
      m_Object.m_pImage = doc->LoadImageF(doc->GetIndirectObject(num));
      m_Object.m_Matrix = vx_matrix(16, 0, 0, 8, 0, 0);
      // The renderer reads the object's graphic states, which the stretcher tests above never set
      // up.
      m_Object.DefaultStates();
      vx_dib canvas;
      ASSERT_TRUE(canvas.Create(24, 16, VX_DIB_Rgb32));
      canvas.Clear(0xFFFFFFFF);
      vx_device device;
      device.Attach(&canvas);
      pdf_render_options options;
      pdf_render_status status(0, nullptr, &device, nullptr, nullptr, nullptr, nullptr, &options, 0,
                               0, 0);
      const vx_matrix to_device(1, 0, 0, -1, 4, 12);  // the image on (4,4)-(20,12)
      rendertest::always_pause pause;
      pdf_image_renderer renderer;
      // A false return means there is nothing left to continue; the result is checked in either
      // case.
      if (renderer.StartQuickStretch(&status, &m_Object, &to_device))
        while (renderer.Continue(paused ? &pause : nullptr)) {
        }
      EXPECT_EQ(renderer.GetResult(), 1);
      // Lies outside the image, so it must keep the white of the cleared canvas.
      EXPECT_EQ(canvas.GetPixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
      if (num == kSoftMasked) {
        // Drawn through its mask (its own grey): red at 30 % over white.
        EXPECT_EQ(canvas.GetPixel(5, 5) & 0xFFFFFF, 0xFFB3B3u);
        continue;
      }
      if (paused) {
        // More than one question shows that the pause object reached the stretcher and the drawing
        // was sliced.
        EXPECT_GT(pause.m_Asked, 1);
      }
      // A source pixel covers 4 x 4 device pixels from (4, 4) on: (5, 5) falls in column 0, row 0,
      // and (18, 10) in column 14 / 4 = 3, row 6 / 4 = 1.
      EXPECT_EQ(canvas.GetPixel(5, 5) & 0xFFFFFF, kColors[0][0]);
      EXPECT_EQ(canvas.GetPixel(18, 10) & 0xFFFFFF, kColors[1][3]);
    }
  }
}

}  // namespace
