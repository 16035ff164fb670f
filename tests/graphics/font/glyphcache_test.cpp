// Glyph caches and rasterisation: bitmaps against FreeType's renderer of
// the same face, size and matrix; cache hits, keys and limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

#include "font_test_util.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"
#include "vx/vx_glyphcache.h"
#include FT_OUTLINE_H

using namespace fonttest;

namespace {

struct Rendered {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int pitch = 0;
  int pixel_mode = 0;
  std::vector<uint8_t> bits;
};

// FreeType alone: the glyph of `font`'s face data at the matrix (glyph
// space in ems to pixels) and render mode.
bool FreeTypeRender(const vx_font& font, FT_UInt glyph, const vx_matrix& m, int mode,
                    Rendered* out) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face;
  bool ok = false;
  if (FT_New_Memory_Face(lib, font.GetFontData(), (FT_Long)font.GetFontDataSize(),
                         font.GetFace()->face_index, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 64, 64);
    FT_Matrix ft = {(FT_Fixed)(m.a / 64 * 65536), (FT_Fixed)(m.c / 64 * 65536),
                    (FT_Fixed)(m.b / 64 * 65536), (FT_Fixed)(m.d / 64 * 65536)};
    FT_Set_Transform(face, &ft, nullptr);
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (FT_IS_SFNT(face) ? 0 : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(face, glyph, flags) == 0 &&
        FT_Render_Glyph(face->glyph, (FT_Render_Mode)mode) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      out->left = face->glyph->bitmap_left;
      out->top = face->glyph->bitmap_top;
      out->width = (int)b.width;
      out->rows = (int)b.rows;
      out->pitch = b.pitch;
      out->pixel_mode = b.pixel_mode;
      out->bits.assign(b.buffer, b.buffer + (size_t)b.pitch * b.rows);
      ok = true;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return ok;
}

// The LCD post-processing written out plainly: contrast lift by the mean
// of the non-zero subpixels, then each subpixel spread over three bytes.
std::vector<uint8_t> ExpectedLcd(const Rendered& r, int dest_width, int dest_pitch) {
  std::vector<int> src(r.bits.begin(), r.bits.end());
  long sum = 0, n = 0;
  for (int v : src) {
    sum += v;
    n += v != 0;
  }
  if (n) {
    int avg = (int)(sum / n);
    for (int& v : src) v = std::min(255, v * 255 / avg);
  }
  std::vector<uint8_t> out((size_t)dest_pitch * r.rows, 0);
  for (int y = 0; y < r.rows; y++) {
    for (int x = 0; x < r.width; x++) {
      int v = src[(size_t)y * r.pitch + x];
      if (v <= 2) continue;
      for (int k = -1; k <= 1; k++) out[(size_t)y * dest_pitch + 3 + x + k] += (uint8_t)(v / 3);
    }
  }
  (void)dest_width;
  return out;
}

class GlyphCacheTest : public ContextTest {
 protected:
  void LoadFile(const std::string& path, vx_font* font) {
    ASSERT_TRUE(RequireFile(path));
    ASSERT_TRUE(vxtest::ReadFile(path, &m_Bytes[m_nBytes]));
    const std::string& b = m_Bytes[m_nBytes++];
    ASSERT_EQ(1, font->LoadEmbedded((const VX_BYTE*)b.data(), (VX_DWORD)b.size()));
  }
  FT_UInt Glyph(vx_font& font, FT_ULong ch) {
    FT_Select_Charmap(font.GetFace(), FT_ENCODING_UNICODE);
    FT_UInt g = FT_Get_Char_Index(font.GetFace(), ch);
    if (!g && font.GetFace()->num_charmaps) {
      FT_Set_Charmap(font.GetFace(), font.GetFace()->charmaps[0]);
      g = FT_Get_Char_Index(font.GetFace(), ch);
    }
    return g;
  }
  std::string m_Bytes[4];
  int m_nBytes = 0;
};

}  // namespace

TEST_F(GlyphCacheTest, BitmapsMatchFreeType) {
  vx_font ttf, cff, t1;
  LoadFile(Liberation("LiberationSans-Regular.ttf"), &ttf);
  LoadFile(Urw("NimbusRoman-Italic.otf"), &cff);
  LoadFile(Type1("NimbusSans-Bold.pfb"), &t1);
  struct Font {
    const char* what;
    vx_font* font;
  } fonts[] = {{"TrueType", &ttf}, {"CFF", &cff}, {"Type 1", &t1}};
  const vx_matrix matrices[] = {
      vx_matrix(12, 0, 0, -12, 0, 0),  // device space grows downward
      vx_matrix(30, 0, 0, 30, 0, 0),     vx_matrix(20, 0, 6, -20, 0, 0),  // sheared
      vx_matrix(0, 14, -14, 0, 0, 0),                                     // rotated a quarter turn
      vx_matrix(9.5f, 0, 0, 9.5f, 0, 0),
  };
  const int modes[] = {VX_GLYPH_AA_NORMAL, VX_GLYPH_AA_LIGHT, VX_GLYPH_AA_MONO, VX_GLYPH_AA_LCD};
  vx_font_cache* cache = VX_GetFontCache();
  ASSERT_TRUE(cache);
  for (const Font& f : fonts) {
    vx_face_cache* face_cache = cache->GetCachedFace(f.font);
    ASSERT_TRUE(face_cache);
    for (FT_ULong ch : {'R', 'g', '%'}) {
      FT_UInt glyph = Glyph(*f.font, ch);
      ASSERT_NE(0u, glyph);
      for (const vx_matrix& m : matrices) {
        for (int mode : modes) {
          SCOPED_TRACE(std::string(f.what) + " '" + (char)ch + "' mode " + std::to_string(mode) +
                       " a=" + std::to_string(m.a) + " c=" + std::to_string(m.c));
          Rendered ft;
          ASSERT_TRUE(FreeTypeRender(*f.font, glyph, m, mode, &ft));
          int unused = 0;
          const vx_glyph_bitmap* g =
              face_cache->LoadGlyphBitmap(f.font, glyph, &m, 0, mode, unused);
          ASSERT_NE(nullptr, g);
          const vx_dib& dib = g->m_Bitmap;
          EXPECT_EQ(ft.top, g->m_Top);
          EXPECT_EQ(ft.rows, dib.GetHeight());
          if (mode == VX_GLYPH_AA_LCD) {
            ASSERT_EQ(FT_PIXEL_MODE_LCD, ft.pixel_mode);
            EXPECT_EQ(ft.left - 1, g->m_Left);
            ASSERT_EQ(ft.width + 6, dib.GetWidth());
            std::vector<uint8_t> want = ExpectedLcd(ft, dib.GetWidth(), (int)dib.GetPitch());
            for (int y = 0; y < ft.rows; y++) {
              ASSERT_EQ(0, memcmp(want.data() + (size_t)y * dib.GetPitch(), dib.GetScanline(y),
                                  (size_t)dib.GetWidth()))
                  << "row " << y;
            }
            continue;
          }
          EXPECT_EQ(ft.left, g->m_Left);
          ASSERT_EQ(ft.width, dib.GetWidth());
          EXPECT_EQ(mode == VX_GLYPH_AA_MONO ? VX_DIB_1bppMask : VX_DIB_8bppMask, dib.GetFormat());
          int row_bytes = mode == VX_GLYPH_AA_MONO ? (ft.width + 7) / 8 : ft.width;
          for (int y = 0; y < ft.rows; y++) {
            ASSERT_EQ(0, memcmp(ft.bits.data() + (size_t)y * ft.pitch, dib.GetScanline(y),
                                (size_t)row_bytes))
                << "row " << y;
          }
        }
      }
    }
  }
}

TEST_F(GlyphCacheTest, SecondRequestFromCache) {
  vx_font font;
  LoadFile(Liberation("LiberationSerif-Regular.ttf"), &font);
  vx_font_cache* cache = VX_GetFontCache();
  EXPECT_EQ(cache, VX_GetFontCache());
  vx_face_cache* fc = cache->GetCachedFace(&font);
  EXPECT_EQ(fc, cache->GetCachedFace(&font));
  FT_UInt glyph = Glyph(font, 'k');
  vx_matrix small(10, 0, 0, -10, 0, 0);
  vx_matrix large(40, 0, 0, -40, 0, 0);
  int unused = 0;
  const vx_glyph_bitmap* first = fc->LoadGlyphBitmap(&font, glyph, &small, 0, 0, unused);
  ASSERT_TRUE(first);
  EXPECT_EQ(1, fc->GetRenderCount());
  const vx_glyph_bitmap* big = fc->LoadGlyphBitmap(&font, glyph, &large, 0, 0, unused);
  ASSERT_TRUE(big);
  EXPECT_NE(first, big);
  EXPECT_EQ(2, fc->GetRenderCount());
  EXPECT_EQ(2, fc->GetSizeCacheCount());
  EXPECT_EQ(first, fc->LoadGlyphBitmap(&font, glyph, &small, 0, 0, unused));
  EXPECT_EQ(2, fc->GetRenderCount());
  // Another mode is another size key.
  EXPECT_NE(first, fc->LoadGlyphBitmap(&font, glyph, &small, 0, 2, unused));
  EXPECT_EQ(3, fc->GetSizeCacheCount());
  EXPECT_EQ(nullptr, fc->LoadGlyphBitmap(&font, VX_GLYPH_NONE, &small, 0, 0, unused));

  const vx_path* path = fc->LoadGlyphPath(&font, glyph, 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(1, fc->GetPathLoadCount());
  EXPECT_EQ(path, fc->LoadGlyphPath(&font, glyph, 0));
  EXPECT_EQ(1, fc->GetPathLoadCount());
  // A glyph without an outline is cached too: no second load.
  EXPECT_EQ(nullptr, fc->LoadGlyphPath(&font, Glyph(font, ' '), 0));
  EXPECT_EQ(nullptr, fc->LoadGlyphPath(&font, Glyph(font, ' '), 0));
  EXPECT_EQ(2, fc->GetPathLoadCount());
  EXPECT_EQ(nullptr, fc->LoadGlyphPath(&font, VX_GLYPH_NONE, 0));
  cache->FreeCache();
}

// Substitutes whose simulations differ never share an outline, even where
// a packed key would round them together (slants of -12 and -13 degrees).
TEST_F(GlyphCacheTest, DistinctOutlinesNeverShareAnEntry) {
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(MakeFixtureFolder({Noto("NotoSansCJK-Regular.ttc")}).c_str());
  VX_GetFontMgr()->SetSystemFontInfo(info);
  vx_font_cache* cache = VX_GetFontCache();
  struct Case {
    int angle;
    int vertical;
  } cases[] = {{-12, 0}, {-13, 0}, {-20, 0}, {-12, 1}};
  std::vector<std::unique_ptr<vx_font>> fonts;
  std::vector<const vx_path*> paths;
  vx_face_cache* fc = nullptr;
  for (const Case& c : cases) {
    fonts.emplace_back(new vx_font);
    vx_font* font = fonts.back().get();
    font->LoadSubst("MyFont", 0, 0x40, 0, c.angle, 936, c.vertical);
    ASSERT_TRUE(font->GetFace());
    ASSERT_EQ(c.angle, font->GetSubstFont()->m_ItalicAngle);
    fc = cache->GetCachedFace(font);
    FT_UInt glyph = Glyph(*font, 'l');
    paths.push_back(fc->LoadGlyphPath(font, glyph, 0));
  }
  for (size_t i = 0; i < paths.size(); i++) {
    for (size_t j = i + 1; j < paths.size(); j++) EXPECT_NE(paths[i], paths[j]) << i << "," << j;
  }
  EXPECT_EQ((int)(sizeof(cases) / sizeof(cases[0])), fc->GetPathCacheCount());
  // Slants -12 and -13 give different shears (21 and 23 hundredths).
  ASSERT_TRUE(paths[0] && paths[1]);
  bool differ = false;
  for (int i = 0; i < paths[0]->GetPointCount(); i++) {
    if (paths[0]->GetPointX(i) != paths[1]->GetPointX(i)) differ = true;
  }
  EXPECT_TRUE(differ);
  cache->FreeCache();
}

TEST_F(GlyphCacheTest, LimitsAndFailures) {
  vx_font font;
  LoadFile(Liberation("LiberationSans-Bold.ttf"), &font);
  vx_face_cache* fc = VX_GetFontCache()->GetCachedFace(&font);
  FT_UInt glyph = Glyph(font, 'H');
  int unused = 0;
  // 'H' is about 0.7 em tall: at 3000 pixels per em it is over 2048 rows.
  vx_matrix huge(3000, 0, 0, -3000, 0, 0);
  EXPECT_EQ(nullptr, fc->LoadGlyphBitmap(&font, glyph, &huge, 0, 0, unused));
  vx_matrix tall(10, 0, 0, -3000, 0, 0);
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, glyph, &tall, 0, 0));
  vx_matrix ok(2000, 0, 0, -2000, 0, 0);
  vx_glyph_bitmap* big = fc->RenderGlyph(&font, glyph, &ok, 0, 2);
  ASSERT_TRUE(big);
  EXPECT_LE(big->m_Bitmap.GetHeight(), 2048);
  delete big;
  // Transforms beyond any glyph size give nothing; one that is not a number
  // at all gives at most a blank glyph.
  const vx_matrix huge_ones[] = {vx_matrix(1e9f, 0, 0, -1e9f, 0, 0),
                                 vx_matrix(-3e38f, 1e30f, 0, 1, 0, 0)};
  for (const vx_matrix& w : huge_ones) {
    EXPECT_EQ(nullptr, fc->LoadGlyphBitmap(&font, glyph, &w, 0, 0, unused));
  }
  const float nan = std::nanf("");
  const vx_matrix not_number(nan, 0, 0, nan, 0, 0);
  const vx_glyph_bitmap* g = fc->LoadGlyphBitmap(&font, glyph, &not_number, 0, 0, unused);
  EXPECT_TRUE(!g || g->m_Bitmap.GetWidth() == 0);
  // Glyphs the face does not have, and modes FreeType does not have.
  vx_matrix m(12, 0, 0, -12, 0, 0);
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, 60000, &m, 0, 0));
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, glyph, &m, 0, 7));
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, glyph, &m, 0, -1));
  // A blank glyph renders to an empty bitmap.
  vx_glyph_bitmap* space = fc->RenderGlyph(&font, Glyph(font, ' '), &m, 0, 0);
  ASSERT_TRUE(space);
  EXPECT_EQ(0, space->m_Bitmap.GetWidth());
  delete space;
  EXPECT_EQ(nullptr, VX_GetFontCache()->GetCachedFace(nullptr));
}

// A font with a substitution record but no face (an outside glyph
// provider's font): only the tiny half-coverage box is answered here.
TEST_F(GlyphCacheTest, FontWithoutFace) {
  // With no installed faces and no built-in programs, nothing can serve.
  VX_GetFontMgr()->SetSystemFontInfo(new vx_linux_fontinfo);
  VX_GetFontMgr()->GetBuiltinMapper()->SetBuiltinFontFolder("/nonexistent");
  vx_font font;
  font.LoadSubst("NoSuchFont", 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(nullptr, font.GetFace());
  vx_face_cache* fc = VX_GetFontCache()->GetCachedFace(&font);
  ASSERT_TRUE(fc);
  vx_matrix tiny(1.5f, 0, 0, 1.5f, 0, 0);
  vx_glyph_bitmap* g = fc->RenderGlyph(&font, 65, &tiny, 0, 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(2, g->m_Bitmap.GetWidth());
  EXPECT_EQ(2, g->m_Bitmap.GetHeight());
  EXPECT_EQ(2, g->m_Top);
  EXPECT_EQ(0, g->m_Left);
  for (int y = 0; y < 2; y++) {
    EXPECT_EQ(0x80, g->m_Bitmap.GetScanline(y)[0]);
    EXPECT_EQ(0x80, g->m_Bitmap.GetScanline(y)[1]);
  }
  delete g;
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, 0x20, &tiny, 0, 0));
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, 0xA0, &tiny, 0, 0));
  vx_matrix normal(12, 0, 0, 12, 0, 0);
  EXPECT_EQ(nullptr, fc->RenderGlyph(&font, 65, &normal, 0, 0));
  EXPECT_EQ(nullptr, fc->LoadGlyphPath(&font, 65, 0));
}

TEST(GlyphRaster, LcdSpread) {
  struct Case {
    std::vector<uint8_t> src;
    std::vector<uint8_t> expected;  // 3 + width + 3 bytes
  } cases[] = {
      {{255}, {0, 0, 85, 85, 85, 0, 0}},
      {{0, 255, 0}, {0, 0, 0, 85, 85, 85, 0, 0, 0}},
      // The mean 100 of the non-zero subpixels lifts 100 and 198 to 255
      // and 2 to 5.
      {{100, 2, 198}, {0, 0, 85, 86, 171, 86, 85, 0, 0}},
      // Lifted values of 2 and below add nothing.
      {{255, 255, 1}, {0, 0, 85, 170, 170, 85, 0, 0, 0}},
      {{2, 1}, {0, 0, 85, 170, 170, 85, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> src = c.src;
    std::vector<uint8_t> dest(c.expected.size(), 0);
    VX_LcdSpreadRows(src.data(), (int)src.size(), (int)src.size(), 1, dest.data(),
                     (int)dest.size());
    EXPECT_EQ(c.expected, dest);
  }
}

TEST(GlyphRaster, GlyphsBBox) {
  vx_glyph_bitmap a;
  a.m_Left = 1;
  a.m_Top = 10;
  ASSERT_TRUE(a.m_Bitmap.Create(6, 12, VX_DIB_8bppMask));
  vx_glyph_bitmap lcd;
  lcd.m_Left = -1;
  lcd.m_Top = 5;
  ASSERT_TRUE(lcd.m_Bitmap.Create(12, 4, VX_DIB_8bppMask));
  vx_glyph_bitmap blank;
  blank.m_Left = 100;
  blank.m_Top = 100;
  VX_TextGlypPos none[2] = {{nullptr, 5, 5}, {nullptr, 50, 50}};
  EXPECT_EQ(vx_rect(0, 0, 0, 0), VX_GetGlyphsBBox(none, 2, 0));
  VX_TextGlypPos two[3] = {{&a, 10, 20}, {&a, 30, 25}, {&blank, 0, 0}};
  EXPECT_EQ(vx_rect(11, 10, 37, 27), VX_GetGlyphsBBox(two, 3, 0));
  VX_TextGlypPos sub[1] = {{&lcd, 10, 20}};
  EXPECT_EQ(vx_rect(9, 15, 13, 19), VX_GetGlyphsBBox(sub, 1, VX_GLYPH_AA_LCD));
}

TEST(GlyphRaster, UniqueKey) {
  VX_UniqueKeyGen a, b;
  a.Generate(3, 1, 2, 3);
  b.Generate(3, 1, 2, 3);
  EXPECT_EQ(12, a.m_KeyLen);
  EXPECT_EQ(0, memcmp(a.m_Key, b.m_Key, 12));
  b.Generate(3, 1, 2, 4);
  EXPECT_NE(0, memcmp(a.m_Key, b.m_Key, 12));
}

// FreeType work on a shared face holds the context lock: a render started
// while another thread holds that lock cannot finish before the lock is
// let go. The holder waits a while after the renderer has started; a
// render that skipped the lock would end in that time and see the lock
// still held. On a slow machine it may not, and the test passes without
// proving much; it never hangs and never fails a sound renderer.
TEST_F(GlyphCacheTest, RenderHoldsTheContextLock) {
  vx_font font;
  LoadFile(Liberation("LiberationSans-Regular.ttf"), &font);
  vx_face_cache* fc = VX_GetFontCache()->GetCachedFace(&font);
  FT_UInt glyph = Glyph(font, 'W');
  vx_context* ctx = vx_context::Get();
  std::atomic<bool> started(false), released(false), ended_while_held(false);
  ctx->Lock();
  std::thread renderer([&] {
    started = true;
    vx_matrix m(17, 0, 0, -17, 0, 0);
    vx_glyph_bitmap* g = fc->RenderGlyph(&font, glyph, &m, 0, 0);
    ended_while_held = !released;
    delete g;
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released = true;
  ctx->Unlock();
  renderer.join();
  EXPECT_FALSE(ended_while_held) << "the glyph was rendered without the context lock";
}

// A face closed and another opened in its place (often at its address)
// never finds the closed face's glyph cache.
TEST_F(GlyphCacheTest, ClosedFaceNeverLendsItsGlyphsToTheNext) {
  std::string data[2];
  ASSERT_TRUE(RequireFile(Liberation("LiberationSans-Regular.ttf")));
  ASSERT_TRUE(vxtest::ReadFile(Liberation("LiberationSans-Regular.ttf"), &data[0]));
  ASSERT_TRUE(RequireFile(Liberation("LiberationSerif-Regular.ttf")));
  ASSERT_TRUE(vxtest::ReadFile(Liberation("LiberationSerif-Regular.ttf"), &data[1]));
  vx_font_cache cache;
  std::set<vx_face_cache*> seen;
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    vx_font font;
    const std::string& bytes = data[round % 2];
    ASSERT_EQ(1, font.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size()));
    vx_face_cache* fc = cache.GetCachedFace(&font);
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc, cache.GetCachedFace(&font));
    EXPECT_TRUE(seen.insert(fc).second) << "a new face got an old face's cache";
  }
}
