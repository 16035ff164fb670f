// Glyph runs drawn through the render device land where FreeType renders
// the same glyph, in each anti-alias mode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>

#include <string>

#include "../font/font_test_util.h"
#include "vx/vx_font.h"
#include "vx/vx_glyphcache.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_string.h"

namespace {

using fonttest::Liberation;

// Gives each test a fresh font loaded from memory. The file's bytes are a member, so the buffer
// passed to LoadEmbedded outlives the font that TearDown deletes.
class DeviceTextTest : public fonttest::ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    m_Path = Liberation("LiberationSans-Regular.ttf");
    ASSERT_TRUE(fonttest::RequireFile(m_Path));
    ASSERT_TRUE(vxtest::ReadFile(m_Path, &m_Bytes));
    m_pFont = new vx_font;
    ASSERT_EQ(1, m_pFont->LoadEmbedded((const VX_BYTE*)m_Bytes.data(), (VX_DWORD)m_Bytes.size()));
  }
  // The font goes before the context that holds its library.
  void TearDown() override {
    delete m_pFont;
    ContextTest::TearDown();
  }
  // Selects the Unicode charmap on each call, so the lookup does not depend on which charmap the
  // face had active. FreeType answers 0 when the character has no glyph.
  unsigned Glyph(unsigned ch) {
    FT_Select_Charmap(m_pFont->GetFace(), FT_ENCODING_UNICODE);
    return FT_Get_Char_Index(m_pFont->GetFace(), ch);
  }
  // A glyph at device (x, y): text space runs upwards from the bottom of a
  // device kHeight pixels high, as PDF's does.
  vx_text_char_position Position(unsigned ch, float x, float y) {
    vx_text_char_position pos = {};
    pos.m_GlyphIndex = Glyph(ch);
    pos.m_OriginX = x;
    // Undoes m_Flip in advance: device y = 30 becomes text y = 66, which the flip maps to 96 - 66
    // = 30.
    pos.m_OriginY = kHeight - y;
    return pos;
  }
  static constexpr float kHeight = 96;
  const vx_matrix m_Flip{1, 0, 0, -1, 0, kHeight};
  std::string m_Path;
  std::string m_Bytes;
  // Stays null when SetUp stops at an early ASSERT, so the delete in TearDown is harmless then.
  vx_font* m_pFont = nullptr;
};

// The extent of the non-zero pixels, with right and bottom exclusive, and the sum of their
// coverage.
struct InkBox {
  vx_rect box;
  long sum;
};

InkBox DeviceInk(const vx_dib& mask) {
  // The box starts inside out so that the first inked pixel sets all four sides. Without ink it
  // stays that way, so sum must be looked at first.
  InkBox ink = {vx_rect(1 << 20, 1 << 20, -1, -1), 0};
  for (int y = 0; y < mask.GetHeight(); y++)
    for (int x = 0; x < mask.GetWidth(); x++) {
      int v = mask.GetScanline(y)[x];
      if (!v) continue;
      ink.sum += v;
      ink.box.left = std::min(ink.box.left, x);
      ink.box.top = std::min(ink.box.top, y);
      ink.box.right = std::max(ink.box.right, x + 1);
      ink.box.bottom = std::max(ink.box.bottom, y + 1);
    }
  return ink;
}

// The glyph rendered by FreeType alone, placed at the integer origin.
InkBox FreeTypeInk(const std::string& path, unsigned glyph, int size, int ox, int oy) {
  InkBox ink = {vx_rect(), 0};
  FT_Library lib;
  FT_Face face;
  EXPECT_EQ(0, FT_Init_FreeType(&lib));
  EXPECT_EQ(0, FT_New_Face(lib, path.c_str(), 0, &face));
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: size 20 is passed as
  // 1280 and gives 20 pixels per em.
  FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
  // Hinting would move the outline to the pixel grid and so change both the box and the ink sum.
  EXPECT_EQ(0, FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING));
  EXPECT_EQ(0, FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
  const FT_Bitmap& bm = face->glyph->bitmap;
  // bitmap_top counts upwards from the baseline while device y grows downwards, so it is
  // subtracted from the origin.
  ink.box = vx_rect(ox + face->glyph->bitmap_left, oy - face->glyph->bitmap_top,
                    ox + face->glyph->bitmap_left + (int)bm.width,
                    oy - face->glyph->bitmap_top + (int)bm.rows);
  for (unsigned r = 0; r < bm.rows; r++)
    for (unsigned c = 0; c < bm.width; c++) ink.sum += bm.buffer[r * bm.pitch + c];
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ink;
}

TEST_F(DeviceTextTest, GlyphsLandWhereFreeTypePutsThem) {
  struct Case {
    unsigned ch;
    int size;
    float x, y;
  } cases[] = {
      {'g', 20, 10, 30},
      {'A', 12, 20, 40},
      {'W', 30, 5.25f, 50},
      {'j', 16, 30.6f, 20.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (char)c.ch << " at " << c.size);
    vx_device device;
    ASSERT_EQ(1, device.Create(96, 96, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_text_char_position pos = Position(c.ch, c.x, c.y);
    EXPECT_EQ(
        1, device.DrawNormalText(1, &pos, m_pFont, nullptr, (float)c.size, &m_Flip, 0xFF000000, 0));
    InkBox got = DeviceInk(*device.GetBitmap());
    // The reference glyph is placed at a whole pixel: x is rounded down and y to the nearest,
    // halves away from zero. The 'j' at (30.6, 20.5) is expected at (30, 21).
    int oy = c.y > 0 ? (int)(c.y + 0.5f) : (int)(c.y - 0.5f);
    InkBox want = FreeTypeInk(m_Path, pos.m_GlyphIndex, c.size, (int)floorf(c.x), oy);
    EXPECT_NEAR(want.box.left, got.box.left, 1);
    EXPECT_NEAR(want.box.top, got.box.top, 1);
    EXPECT_NEAR(want.box.right, got.box.right, 1);
    EXPECT_NEAR(want.box.bottom, got.box.bottom, 1);
    // Box sides may be one pixel off and total ink 10 percent, since the two renderings need not
    // agree pixel for pixel.
    EXPECT_NEAR((double)want.sum, (double)got.sum, want.sum * 0.1);
  }
}

TEST_F(DeviceTextTest, ModesAndClipping) {
  vx_text_char_position run[2] = {Position('H', 4, 30), Position('e', 18, 30)};
  // Outside the clip: done, nothing drawn.
  {
    vx_device device;
    ASSERT_EQ(1, device.Create(96, 96, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    // Both glyphs stand on the baseline y = 30 and end left of x = 40, so this clip misses them.
    // The call must still answer 1.
    vx_rect clip(40, 40, 64, 64);
    device.SetClip_Rect(&clip);
    EXPECT_EQ(1, device.DrawNormalText(2, run, m_pFont, nullptr, 20, &m_Flip, 0xFF000000, 0));
    EXPECT_EQ(0, DeviceInk(*device.GetBitmap()).sum);
  }
  // A 1-bit device draws monochrome glyphs.
  {
    vx_device device;
    ASSERT_EQ(1, device.Create(96, 96, VX_DIB_1bppMask));
    device.GetBitmap()->Clear(0);
    EXPECT_EQ(1, device.DrawNormalText(2, run, m_pFont, nullptr, 20, &m_Flip, 0xFFFFFFFF, 0));
    int set = 0;
    // Counts set pixels rather than summing, since a pixel here is either on or off.
    for (int y = 0; y < 96; y++)
      for (int x = 0; x < 96; x++) set += device.GetBitmap()->GetPixel(x, y) != 0;
    EXPECT_GT(set, 40);
  }
  // LCD text on an opaque RGB device has coloured fringes; on a device with
  // alpha the same call draws grey coverage.
  struct Case {
    VX_DibFormat format;
    bool fringes;
  } cases[] = {{VX_DIB_Rgb, true}, {VX_DIB_Rgb32, true}, {VX_DIB_Argb, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    vx_device device;
    ASSERT_EQ(1, device.Create(96, 96, c.format));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    EXPECT_EQ(
        1, device.DrawNormalText(2, run, m_pFont, nullptr, 20, &m_Flip, 0xFF000000, VX_TEXT_LCD));
    int coloured = 0, inked = 0;
    for (int y = 0; y < 96; y++)
      for (int x = 0; x < 96; x++) {
        uint32_t p = device.GetBitmap()->GetPixel(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Black on white gives equal channels when a pixel has one coverage value; channels differ
        // only if the three stripes were covered separately.
        if (r != g || g != b) coloured++;
        if (r < 128) inked++;
      }
    EXPECT_GT(inked, 20);
    // Checked both ways: fringes must appear on the RGB formats and must be absent on ARGB.
    EXPECT_EQ(c.fringes, coloured > 0);
  }
}

TEST_F(DeviceTextTest, LargeGlyphsAreFilledOutlines) {
  for (int size : {50, 51, 60}) {
    SCOPED_TRACE(size);
    vx_device device;
    ASSERT_EQ(1, device.Create(96, 96, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_text_char_position pos = Position('O', 10, 70);
    EXPECT_EQ(
        1, device.DrawNormalText(1, &pos, m_pFont, nullptr, (float)size, &m_Flip, 0xFF000000, 0));
    InkBox want = FreeTypeInk(m_Path, pos.m_GlyphIndex, size, 10, 70);
    InkBox got = DeviceInk(*device.GetBitmap());
    // At these sizes the ink must agree within 5 percent, closer than the 10 percent allowed for
    // the small glyphs.
    EXPECT_NEAR((double)want.sum, (double)got.sum, want.sum * 0.05);
    EXPECT_NEAR(want.box.left, got.box.left, 1);
    EXPECT_NEAR(want.box.top, got.box.top, 1);
  }
}

TEST_F(DeviceTextTest, TextPathWithoutColoursOnlyClips) {
  vx_device device;
  ASSERT_EQ(1, device.Create(96, 96, VX_DIB_8bppMask));
  device.GetBitmap()->Clear(0);
  vx_text_char_position pos = Position('H', 0, 0);
  // Replaces the 96 set by Position, because to_user does the placing here: the origin goes to
  // (10, 10), and m_Flip takes that to device (10, 86).
  pos.m_OriginY = 0;
  vx_matrix to_user(1, 0, 0, 1, 10, 10);
  vx_path clip;
  // Both colours are 0, so nothing is painted and the call's one result is the outline added to
  // clip, already in device coordinates.
  EXPECT_EQ(1, device.DrawTextPath(1, &pos, m_pFont, nullptr, 30, &to_user, &m_Flip, nullptr, 0, 0,
                                   &clip, 0));
  EXPECT_EQ(0, DeviceInk(*device.GetBitmap()).sum);
  ASSERT_GT(clip.GetPointCount(), 4);
  pdf_rect box = clip.GetBoundingBox();
  EXPECT_GT(box.left, 10);
  EXPECT_LT(box.bottom, kHeight - 10);  // device y grows downwards
  EXPECT_EQ(1, device.SetClip_PathFill(&clip, nullptr, VX_FILLRULE_NONZERO));
  vx_rect all(0, 0, 96, 96);
  // Filling the whole bitmap through the new clip makes the glyph's shape visible, so its ink can
  // be measured.
  device.FillRect(&all, 0xFF000000);
  InkBox ink = DeviceInk(*device.GetBitmap());
  EXPECT_GT(ink.sum, 0);
  EXPECT_GE(ink.box.left, 10);
  // The baseline is at y = 86; the extra 1 allows for the exclusive bottom of the box.
  EXPECT_LE(ink.box.bottom, kHeight - 10 + 1);
}

TEST_F(DeviceTextTest, LcdPhaseShiftsTheStripes) {
  // The same glyph bitmap at x 10.0, 10.34 (phase 1) and 10.7 (phase 2):
  // each phase moves the stripe samples one stripe to the right, so red and
  // green take what lay left of the pixel's first stripe.
  vx_dib out[3];
  // One stripe is a third of a pixel: 0.34 * 3 = 1.02 gives phase 1 and 0.7 * 3 = 2.1 gives phase
  // 2.
  const float xs[3] = {10.0f, 10.34f, 10.7f};
  for (int i = 0; i < 3; i++) {
    vx_device device;
    ASSERT_EQ(1, device.Create(40, 96, VX_DIB_Rgb));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    vx_text_char_position pos = Position('o', xs[i], 40);
    EXPECT_EQ(
        1, device.DrawNormalText(1, &pos, m_pFont, nullptr, 20, &m_Flip, 0xFF000000, VX_TEXT_LCD));
    // The device goes away at the end of each pass, so its pixels are copied out for the
    // comparison below.
    ASSERT_EQ(1, out[i].Copy(device.GetBitmap()));
  }
  auto ch = [&](int img, int x, int y, int shift) {
    return (int)(out[img].GetPixel(x, y) >> shift) & 0xFF;
  };
  const int R = 16, G = 8, B = 0;
  int checked = 0;
  for (int y = 0; y < 96; y++)
    for (int x = 12; x < 30; x++) {
      // Skips blank background, so that checked counts positions near or on the glyph.
      if (ch(0, x, y, G) == 255 && ch(0, x - 1, y, B) == 255) continue;
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // Number the stripes 3x, 3x + 1, 3x + 2 for red, green and blue. Phase 1 shows at stripe s
      // what phase 0 had at s - 1: red of pixel 12 is stripe 36 and takes stripe 35, the blue of
      // pixel 11. Phase 2 takes s - 2.
      EXPECT_EQ(ch(0, x - 1, y, B), ch(1, x, y, R));
      EXPECT_EQ(ch(0, x, y, R), ch(1, x, y, G));
      EXPECT_EQ(ch(0, x, y, G), ch(1, x, y, B));
      EXPECT_EQ(ch(0, x - 1, y, G), ch(2, x, y, R));
      EXPECT_EQ(ch(0, x - 1, y, B), ch(2, x, y, G));
      EXPECT_EQ(ch(0, x, y, R), ch(2, x, y, B));
      checked++;
    }
  // Keeps the test from passing when the loop skipped nearly everything.
  EXPECT_GT(checked, 20);
}

TEST_F(DeviceTextTest, MeasuresOneLine) {
  vx_device device;
  ASSERT_EQ(1, device.Create(8, 8, VX_DIB_Rgb));
  // An empty string and a null font both measure as an empty rectangle.
  EXPECT_EQ(vx_rect(), device.EstimateTextString(m_pFont, 12, vx_wstring()));
  EXPECT_EQ(vx_rect(), device.EstimateTextString(nullptr, 12, vx_wstring(L"Hi")));
  const float size = 20;
  vx_text_char_position pos[2] = {};
  vx_rect rect;
  device.CalcTextInfo(vx_wstring(L"AV"), pos, m_pFont, size, rect);
  EXPECT_EQ(Glyph('A'), pos[0].m_GlyphIndex);
  EXPECT_EQ(Glyph('V'), pos[1].m_GlyphIndex);
  EXPECT_EQ(0, pos[0].m_OriginX);
  // Glyph widths are in thousandths of the font size, so a width of 500 at size 20 advances by 10
  // pixels.
  EXPECT_FLOAT_EQ(m_pFont->GetGlyphWidth(Glyph('A')) * size / 1000, pos[1].m_OriginX);
  EXPECT_EQ(pos[0].m_OriginY, pos[1].m_OriginY);
  EXPECT_GT(pos[0].m_OriginY, 0);
  EXPECT_EQ(rect, device.EstimateTextString(m_pFont, size, vx_wstring(L"AV")));
  // The text ends at the last origin plus the last glyph's width; half a pixel is allowed because
  // the rectangle holds integers.
  EXPECT_NEAR(pos[1].m_OriginX + pos[1].m_FontCharWidth * size / 1000, rect.right, 0.5);
  EXPECT_GT(rect.bottom, 15);
}

}  // namespace
