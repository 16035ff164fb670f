// Font faces: loading, metrics in thousandths of an em, glyph widths and
// boxes, and outlines checked against FreeType's own decomposition of the
// same glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "font_test_util.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmgr.h"
#include FT_OUTLINE_H

using namespace fonttest;

namespace {

struct OraclePoint {
  double x;
  double y;
  int kind;  // 6 move, 2 line, 4 curve
};

// FreeType's decomposition, quadratic segments raised to cubic ones in
// whole 26.6 units as the engine documents it.
struct Oracle {
  std::vector<OraclePoint> pts;
  FT_Pos cx = 0, cy = 0;
};

int OMove(const FT_Vector* to, void* u) {
  Oracle* o = (Oracle*)u;
  o->pts.push_back({(double)to->x, (double)to->y, 6});
  o->cx = to->x;
  o->cy = to->y;
  return 0;
}
int OLine(const FT_Vector* to, void* u) {
  Oracle* o = (Oracle*)u;
  o->pts.push_back({(double)to->x, (double)to->y, 2});
  o->cx = to->x;
  o->cy = to->y;
  return 0;
}
int OConic(const FT_Vector* c, const FT_Vector* to, void* u) {
  Oracle* o = (Oracle*)u;
  o->pts.push_back(
      {(double)(o->cx + (c->x - o->cx) * 2 / 3), (double)(o->cy + (c->y - o->cy) * 2 / 3), 4});
  o->pts.push_back({(double)(c->x + (to->x - c->x) / 3), (double)(c->y + (to->y - c->y) / 3), 4});
  o->pts.push_back({(double)to->x, (double)to->y, 4});
  o->cx = to->x;
  o->cy = to->y;
  return 0;
}
int OCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  Oracle* o = (Oracle*)u;
  o->pts.push_back({(double)c1->x, (double)c1->y, 4});
  o->pts.push_back({(double)c2->x, (double)c2->y, 4});
  o->pts.push_back({(double)to->x, (double)to->y, 4});
  o->cx = to->x;
  o->cy = to->y;
  return 0;
}

// The oracle outline of a glyph of a file, at 64 pixels per em with a
// slant matrix entry and an emboldening strength.
bool OracleOutline(const vx_font& font, FT_UInt glyph, FT_Fixed xy, FT_Pos embolden, Oracle* out) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face;
  bool ok = false;
  if (FT_New_Memory_Face(lib, font.GetFontData(), (FT_Long)font.GetFontDataSize(),
                         font.GetFace()->face_index, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 64, 64);
    FT_Matrix m = {65536, xy, 0, 65536};
    FT_Set_Transform(face, &m, nullptr);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) == 0) {
      if (embolden) FT_Outline_Embolden(&face->glyph->outline, embolden);
      FT_Outline_Funcs f = {OMove, OLine, OConic, OCubic, 0, 0};
      ok = FT_Outline_Decompose(&face->glyph->outline, &f, out) == 0;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return ok;
}

// Loads a face through the engine from a file's bytes (kept by the caller).
bool LoadFont(const std::string& path, std::string* bytes, vx_font* font) {
  if (!RequireFile(path) || !vxtest::ReadFile(path, bytes)) return false;
  return font->LoadEmbedded((const VX_BYTE*)bytes->data(), (VX_DWORD)bytes->size()) == 1;
}

void ExpectSameOutline(const Oracle& oracle, const vx_path* path) {
  ASSERT_NE(nullptr, path);
  ASSERT_EQ(oracle.pts.size(), (size_t)path->GetPointCount());
  for (size_t i = 0; i < oracle.pts.size(); i++) {
    SCOPED_TRACE(i);
    // Path points are in ems: 4096 26.6 units at 64 pixels per em.
    EXPECT_NEAR(oracle.pts[i].x, path->GetPointX((int)i) * 4096.0, 0.01);
    EXPECT_NEAR(oracle.pts[i].y, path->GetPointY((int)i) * 4096.0, 0.01);
    int flag = path->GetFlag((int)i);
    EXPECT_EQ(oracle.pts[i].kind, flag & VXPATH_KIND);
    // Each figure is closed at its last point.
    bool last = i + 1 == oracle.pts.size() || oracle.pts[i + 1].kind == 6;
    EXPECT_EQ(last, (flag & VXPATH_CLOSE) != 0);
  }
}

FT_UInt GlyphOf(vx_font& font, FT_ULong ch) {
  FT_Face face = font.GetFace();
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  FT_UInt g = FT_Get_Char_Index(face, ch);
  if (!g && face->num_charmaps) {
    // Type 1 programs: their own encoding.
    FT_Set_Charmap(face, face->charmaps[0]);
    g = FT_Get_Char_Index(face, ch);
  }
  return g;
}

}  // namespace

class FontFaceTest : public ContextTest {};

TEST_F(FontFaceTest, OutlinesMatchFreeType) {
  struct Case {
    std::string file;
    FT_ULong ch;
  } cases[] = {
      {Liberation("LiberationSans-Regular.ttf"), 'a'},  // TrueType
      {Liberation("LiberationSerif-BoldItalic.ttf"), '&'},
      {Liberation("LiberationMono-Regular.ttf"), 'O'},  // two figures
      {Urw("NimbusSans-Regular.otf"), 'g'},             // CFF in OpenType
      {Urw("NimbusRoman-Italic.otf"), '@'},
      {Type1("NimbusSans-Regular.pfb"), 'B'},  // Type 1
      {Type1("C059-Roman.pfb"), 'Q'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + (char)c.ch);
    std::string bytes;
    vx_font font;
    ASSERT_TRUE(LoadFont(c.file, &bytes, &font));
    FT_UInt glyph = GlyphOf(font, c.ch);
    ASSERT_NE(0u, glyph);
    Oracle oracle;
    ASSERT_TRUE(OracleOutline(font, glyph, 0, 0, &oracle));
    vx_path* path = font.LoadGlyphPath(glyph, 0);
    ExpectSameOutline(oracle, path);
    delete path;
  }
}

// A substitute's slant and weight reach the outline as the shear and
// emboldening strength the tables give.
TEST_F(FontFaceTest, OutlineSimulation) {
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(
      MakeFixtureFolder({Liberation("LiberationSans-Regular.ttf"), Noto("NotoSansCJK-Regular.ttc")})
          .c_str());
  VX_GetFontMgr()->SetSystemFontInfo(info);
  struct Case {
    const char* name;
    VX_DWORD flags;
    int angle;
    int code_page;
    FT_ULong ch;
    int subst_weight;
    int subst_angle;
    FT_Fixed xy;
    FT_Pos embolden;
  } cases[] = {
      {"MyFont", 0x40, 0, 936, 'H', 0, -12, 21 * 65536 / 100, 0},
      {"MyFont", 0x40, -30, 936, 'H', 0, -30, 58 * 65536 / 100, 0},
      {"MyFont", 0x40, -45, 936, 'H', 0, -45, 58 * 65536 / 100, 0},
      // Leaning left would index before the slant table: no slant.
      {"MyFont", 0x40, 12, 936, 'H', 0, 12, 0, 0},
      // Bold simulated: g_WeightPow[30] * 2, and for Shift-JIS sets
      // 48 * 2 * 65536 / 36655.
      {"LiberationSans,Bold", 0, 0, 0, 'H', 700, 0, 0, 70},
      {"MyFont,Bold", 0, 0, 932, 0x3042, 700, 0, 0, 171},
      {"LiberationSans,BoldItalic", 0, 0, 0, 'H', 700, -12, 21 * 65536 / 100, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.angle));
    vx_font font;
    font.LoadSubst(c.name, 0, c.flags, 0, c.angle, c.code_page, 0);
    ASSERT_NE(nullptr, font.GetFace());
    EXPECT_EQ(c.subst_weight, font.GetSubstFont()->m_Weight);
    EXPECT_EQ(c.subst_angle, font.GetSubstFont()->m_ItalicAngle);
    FT_UInt glyph = GlyphOf(font, c.ch);
    ASSERT_NE(0u, glyph);
    Oracle oracle;
    ASSERT_TRUE(OracleOutline(font, glyph, c.xy, c.embolden, &oracle));
    vx_path* path = font.LoadGlyphPath(glyph, 0);
    ExpectSameOutline(oracle, path);
    delete path;
  }
}

TEST(FontSimulation, TablesAndClamps) {
  struct Case {
    int angle;
    int skew;
  } skews[] = {{0, 0}, {-1, 2}, {-12, 21}, {-29, 55}, {-30, 58}, {-90, 58}, {5, 0}, {45, 0}};
  for (const Case& c : skews) EXPECT_EQ(c.skew, VX_GetSkewFromAngle(c.angle)) << c.angle;
  struct WCase {
    int weight;
    int index;
  } weights[] = {{400, 0}, {700, 30}, {1390, 99}, {1400, 99}, {100000, 99}, {0, 0}, {-50, 0}};
  for (const WCase& c : weights) EXPECT_EQ(c.index, VX_GetWeightLevelIndex(c.weight)) << c.weight;
  EXPECT_EQ(70, g_WeightPow[30] * 2);
  EXPECT_EQ(171, g_WeightPow_SHIFTJIS[30] * 2 * 65536 / 36655);
  EXPECT_EQ(43, g_WeightPow_11[52]);  // the table's dips are kept
}

TEST_F(FontFaceTest, MetricsInThousandths) {
  struct Case {
    std::string file;
  } cases[] = {{Liberation("LiberationSans-Regular.ttf")},
               {Urw("NimbusSans-Bold.otf")},
               {Type1("NimbusMonoPS-Italic.pfb")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes;
    vx_font font;
    ASSERT_TRUE(LoadFont(c.file, &bytes, &font));
    FT_Face f = font.GetFace();
    auto k = [&](long v) { return (int)(v * 1000 / f->units_per_EM); };
    EXPECT_EQ(k(f->ascender), font.GetAscent());
    EXPECT_EQ(k(f->descender), font.GetDescent());
    EXPECT_EQ(k(f->height), font.GetHeight());
    EXPECT_EQ(k(f->underline_position), font.GetULPos());
    EXPECT_EQ(k(f->underline_thickness), font.GetULthickness());
    EXPECT_EQ(k(f->max_advance_width), font.GetMaxAdvanceWidth());
    vx_rect box;
    ASSERT_EQ(1, font.GetBBox(box));
    EXPECT_EQ(k(f->bbox.yMin), box.top);
    EXPECT_EQ(k(f->bbox.yMax), box.bottom);
    EXPECT_EQ(f->style_flags & FT_STYLE_FLAG_BOLD ? 1 : 0, font.IsBold());
    EXPECT_EQ(f->style_flags & FT_STYLE_FLAG_ITALIC ? 1 : 0, font.IsItalic() ? 1 : 0);
    EXPECT_EQ(FT_IS_SFNT(f) ? 1 : 0, font.IsTTFont());
    EXPECT_STREQ(f->family_name, font.GetFamilyName().c_str());
    EXPECT_TRUE(font.GetPsName() == vx_wstring::FromUTF8(FT_Get_Postscript_Name(f)));

    FT_UInt glyph = GlyphOf(font, 'H');
    ASSERT_EQ(0, FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE));
    FT_Glyph_Metrics m = f->glyph->metrics;
    EXPECT_EQ(k(m.horiAdvance), font.GetGlyphWidth(glyph));
    vx_rect gbox;
    ASSERT_EQ(1, font.GetGlyphBBox(glyph, gbox));
    // Same convention as the face box: top is the lower edge.
    EXPECT_EQ(k(m.horiBearingX), gbox.left);
    EXPECT_EQ(k(m.horiBearingX + m.width), gbox.right);
    EXPECT_EQ(k(m.horiBearingY - m.height), gbox.top);
    EXPECT_EQ(k(m.horiBearingY), gbox.bottom);
    EXPECT_LT(gbox.top, gbox.bottom);
  }
}

TEST_F(FontFaceTest, LoadingAndFailures) {
  std::string path = Liberation("LiberationSans-Regular.ttf");
  std::string bytes;
  ASSERT_TRUE(RequireFile(path));
  ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
  // Through a stream reader, without the bytes in memory.
  vxi_stream_reader* reader = vxi_stream_reader::CreateFileStreamReader(path.c_str());
  ASSERT_TRUE(reader);
  {
    vx_font streamed;
    ASSERT_EQ(1, streamed.LoadFile(reader));
    vx_font embedded;
    ASSERT_EQ(1, embedded.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size()));
    for (FT_UInt g = 0; g < 40; g++) {
      EXPECT_EQ(embedded.GetGlyphWidth(g), streamed.GetGlyphWidth(g)) << g;
    }
    vx_font clone;
    EXPECT_EQ(0, clone.LoadClone(nullptr));
    EXPECT_EQ(1, clone.LoadClone(&embedded));
    EXPECT_EQ(embedded.GetFace(), clone.GetFace());
  }
  delete reader;

  struct Bad {
    const char* what;
    std::string data;
  } bad[] = {{"empty", ""},
             {"zeros", std::string(64, '\0')},
             {"cut", bytes.substr(0, 200)},
             {"text", "%!PS-AdobeFont-1.0: nothing here"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    vx_font font;
    EXPECT_EQ(0, font.LoadEmbedded((const VX_BYTE*)b.data.data(), (VX_DWORD)b.data.size()));
    EXPECT_EQ(nullptr, font.GetFace());
    EXPECT_EQ(0, font.GetAscent());
    EXPECT_EQ(0, font.GetGlyphWidth(1));
    vx_rect r;
    EXPECT_EQ(0, font.GetGlyphBBox(1, r));
    EXPECT_EQ(nullptr, font.LoadGlyphPath(1, 0));
  }

  vx_font font;
  ASSERT_EQ(1, font.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size()));
  // A blank glyph has no outline; a glyph the face lacks neither.
  EXPECT_EQ(nullptr, font.LoadGlyphPath(GlyphOf(font, ' '), 0));
  EXPECT_EQ(nullptr, font.LoadGlyphPath(60000, 0));
  EXPECT_EQ(0, font.GetGlyphWidth(60000));
}

TEST_F(FontFaceTest, UnicodeEncoding) {
  std::string bytes;
  vx_font font;
  ASSERT_TRUE(LoadFont(Liberation("LiberationSans-Regular.ttf"), &bytes, &font));
  vxi_font_encoding* enc = VX_CreateUnicodeEncoding(&font);
  for (FT_ULong ch : {0x41ul, 0x20ACul, 0x416ul}) {
    EXPECT_EQ(FT_Get_Char_Index(font.GetFace(), ch), enc->GlyphFromCharCode(ch)) << ch;
  }
  EXPECT_EQ(0x41u, enc->CharCodeFromUnicode(L'A'));
  EXPECT_EQ(1, enc->IsUnicodeCompatible());
  EXPECT_TRUE(enc->UnicodeFromCharCode(0x416) == vx_wstring(L"\x416"));
  delete enc;
  vx_font empty;
  vx_unicode_encoding none(&empty);
  EXPECT_EQ(77u, none.GlyphFromCharCode(77));
}

// Faces FreeType treats as tricky are measured at a large hinted size; the
// box comes back in the same orientation as for every other face (top is
// the lower edge) and the face is left at its usual size.
TEST_F(FontFaceTest, TrickyFaceGlyphBoxConvention) {
  std::string path = Liberation("LiberationSans-Regular.ttf");
  std::string bytes;
  ASSERT_TRUE(RequireFile(path));
  ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
  // The same font renamed to a family FreeType knows as tricky: a new
  // 'name' table at the end, its directory entry pointed there.
  std::string tricky = bytes;
  while (tricky.size() % 4) tricky.push_back('\0');
  std::string name = MakeNameTable("MingLiU", "Regular");
  unsigned ntables = ((unsigned char)tricky[4] << 8) | (unsigned char)tricky[5];
  bool patched = false;
  for (unsigned i = 0; i < ntables; i++) {
    size_t entry = 12 + 16 * i;
    if (tricky.compare(entry, 4, "name") != 0) continue;
    PutBE32(tricky, entry + 8, (unsigned)tricky.size());
    PutBE32(tricky, entry + 12, (unsigned)name.size());
    patched = true;
  }
  ASSERT_TRUE(patched);
  tricky += name;

  vx_font plain;
  vx_font trick;
  ASSERT_EQ(1, plain.LoadEmbedded((const VX_BYTE*)bytes.data(), (VX_DWORD)bytes.size()));
  ASSERT_EQ(1, trick.LoadEmbedded((const VX_BYTE*)tricky.data(), (VX_DWORD)tricky.size()));
  ASSERT_TRUE(FT_IS_TRICKY(trick.GetFace()));
  ASSERT_FALSE(FT_IS_TRICKY(plain.GetFace()));
  for (FT_ULong ch : {'H', 'g', 'o'}) {
    SCOPED_TRACE((char)ch);
    FT_UInt glyph = GlyphOf(plain, ch);
    vx_rect a;
    vx_rect b;
    ASSERT_EQ(1, plain.GetGlyphBBox(glyph, a));
    ASSERT_EQ(1, trick.GetGlyphBBox(glyph, b));
    EXPECT_LT(b.top, b.bottom);
    // Hinting at 1000 pixels per em moves edges by a unit or two.
    EXPECT_NEAR(a.left, b.left, 3);
    EXPECT_NEAR(a.right, b.right, 3);
    EXPECT_NEAR(a.top, b.top, 3);
    EXPECT_NEAR(a.bottom, b.bottom, 3);
    EXPECT_EQ(64, trick.GetFace()->size->metrics.x_ppem);
  }
}

namespace {

struct GlyphPoint {
  int x;
  int y;
  bool on;
};
typedef std::vector<std::vector<GlyphPoint>> GlyphContours;

// A minimal TrueType font (1000 units per em) with the given glyphs after
// an empty glyph 0.
std::string MakeTrueType(const std::vector<GlyphContours>& glyphs) {
  unsigned count = (unsigned)glyphs.size() + 1;
  std::string glyf;
  std::string loca;
  AppendBE16(loca, 0);  // glyph 0 starts and ends at 0
  AppendBE16(loca, 0);
  for (const GlyphContours& contours : glyphs) {
    std::string g;
    AppendBE16(g, (unsigned)contours.size());
    for (int i = 0; i < 4; i++) AppendBE16(g, 0);  // box: not used by FreeType's loader here
    unsigned end = 0;
    for (const auto& c : contours) {
      end += (unsigned)c.size();
      AppendBE16(g, end - 1);
    }
    AppendBE16(g, 0);  // no instructions
    for (const auto& c : contours)
      for (const GlyphPoint& p : c) g.push_back(p.on ? 1 : 0);
    int last = 0;
    for (const auto& c : contours)
      for (const GlyphPoint& p : c) {
        AppendBE16(g, (unsigned)(p.x - last) & 0xFFFF);
        last = p.x;
      }
    last = 0;
    for (const auto& c : contours)
      for (const GlyphPoint& p : c) {
        AppendBE16(g, (unsigned)(p.y - last) & 0xFFFF);
        last = p.y;
      }
    while (g.size() % 4) g.push_back('\0');
    glyf += g;
    AppendBE16(loca, (unsigned)glyf.size() / 2);
  }
  std::string head;
  AppendBE32(head, 0x00010000);
  AppendBE32(head, 0x00010000);
  AppendBE32(head, 0);
  AppendBE32(head, 0x5F0F3CF5);
  AppendBE16(head, 0);
  AppendBE16(head, 1000);
  head += std::string(16, '\0');
  for (unsigned v : {0u, (unsigned)-200 & 0xFFFF, 1000u, 800u}) AppendBE16(head, v);
  AppendBE16(head, 0);
  AppendBE16(head, 8);
  AppendBE16(head, 2);
  AppendBE16(head, 0);  // short offsets
  AppendBE16(head, 0);
  std::string hhea;
  AppendBE32(hhea, 0x00010000);
  for (unsigned v : {800u, (unsigned)-200 & 0xFFFF, 0u, 1000u, 0u, 0u, 1000u, 1u, 0u, 0u}) {
    AppendBE16(hhea, v);
  }
  hhea += std::string(8, '\0');
  AppendBE16(hhea, 0);
  AppendBE16(hhea, count);
  std::string maxp;
  AppendBE32(maxp, 0x00010000);
  AppendBE16(maxp, count);
  for (unsigned v : {64u, 8u, 64u, 8u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) AppendBE16(maxp, v);
  std::string hmtx;
  for (unsigned i = 0; i < count; i++) {
    AppendBE16(hmtx, 1000);
    AppendBE16(hmtx, 0);
  }
  return MakeSfnt({{"glyf", glyf},
                   {"head", head},
                   {"hhea", hhea},
                   {"hmtx", hmtx},
                   {"loca", loca},
                   {"maxp", maxp},
                   {"name", MakeNameTable("Probe", "Regular")}});
}

}  // namespace

// Contours that draw nothing are dropped from outlines: a lone point, and
// a curve that never leaves its start, wherever they stand.
TEST_F(FontFaceTest, EmptyContoursDropped) {
  const std::vector<GlyphPoint> square = {
      {100, 0, true}, {100, 500, true}, {600, 500, true}, {600, 0, true}};
  const std::vector<GlyphPoint> lone = {{300, 300, true}};
  const std::vector<GlyphPoint> flat_curve = {{200, 200, true}, {200, 200, false}};
  std::vector<GlyphContours> glyphs = {
      {square},              // 1: the reference
      {square, lone},        // 2: lone point at the end
      {lone, square},        // 3: lone point first
      {square, flat_curve},  // 4: degenerate curve at the end
      {flat_curve, square},  // 5: degenerate curve first
      {lone},                // 6: nothing but a lone point
  };
  std::string data = MakeTrueType(glyphs);
  vx_font font;
  ASSERT_EQ(1, font.LoadEmbedded((const VX_BYTE*)data.data(), (VX_DWORD)data.size()));
  std::unique_ptr<vx_path> reference(font.LoadGlyphPath(1, 0));
  ASSERT_NE(nullptr, reference);
  ASSERT_EQ(5, reference->GetPointCount());  // move, three lines, closing line
  for (FT_UInt glyph = 2; glyph <= 5; glyph++) {
    SCOPED_TRACE(glyph);
    std::unique_ptr<vx_path> path(font.LoadGlyphPath(glyph, 0));
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(reference->GetPointCount(), path->GetPointCount());
    for (int i = 0; i < path->GetPointCount(); i++) {
      EXPECT_EQ(reference->GetPointX(i), path->GetPointX(i)) << i;
      EXPECT_EQ(reference->GetPointY(i), path->GetPointY(i)) << i;
      EXPECT_EQ(reference->GetFlag(i), path->GetFlag(i)) << i;
    }
  }
  EXPECT_EQ(nullptr, font.LoadGlyphPath(6, 0));
  EXPECT_EQ(nullptr, font.LoadGlyphPath(0, 0));  // no contours at all
}
