// Font substitution: standard-name spellings, name normalisation and the
// choice of a face for a PDF font that embeds none.
#include <gtest/gtest.h>

#include "font_test_util.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"

using namespace fonttest;

TEST(StandardFontName, EveryAliasFindsItsFont) {
  const char* const aliases[14] = {
      "Courier;CourierNew;CourierNewPSMT;CourierStd",
      "Courier,Bold;Courier-Bold;CourierBold;CourierNew,Bold;CourierNew-Bold;CourierNewBold;"
      "CourierNewPS-BoldMT;CourierStd-Bold",
      "Courier,BoldItalic;Courier-BoldOblique;CourierBoldItalic;CourierNew,BoldItalic;"
      "CourierNew-BoldItalic;CourierNewBoldItalic;CourierNewPS-BoldItalicMT;"
      "CourierStd-BoldOblique",
      "Courier,Italic;Courier-Oblique;CourierItalic;CourierNew,Italic;CourierNew-Italic;"
      "CourierNewItalic;CourierNewPS-ItalicMT;CourierStd-Oblique",
      "Arial;ArialMT;Helvetica",
      "Arial,Bold;Arial-Bold;Arial-BoldMT;ArialBold;ArialMT,Bold;Helvetica,Bold;Helvetica-Bold;"
      "HelveticaBold",
      "Arial,BoldItalic;Arial-BoldItalic;Arial-BoldItalicMT;ArialBoldItalic;ArialMT,BoldItalic;"
      "Helvetica,BoldItalic;Helvetica-BoldItalic;Helvetica-BoldOblique;HelveticaBoldItalic",
      "Arial,Italic;Arial-Italic;Arial-ItalicMT;ArialItalic;ArialMT,Italic;Helvetica,Italic;"
      "Helvetica-Italic;Helvetica-Oblique;HelveticaItalic",
      "Times-Roman;TimesNewRoman;TimesNewRomanPS;TimesNewRomanPSMT",
      "Times-Bold;TimesBold;TimesNewRoman,Bold;TimesNewRoman-Bold;TimesNewRomanBold;"
      "TimesNewRomanPS-Bold;TimesNewRomanPS-BoldMT;TimesNewRomanPSMT,Bold",
      "Times-BoldItalic;TimesBoldItalic;TimesNewRoman,BoldItalic;TimesNewRoman-BoldItalic;"
      "TimesNewRomanBoldItalic;TimesNewRomanPS-BoldItalic;TimesNewRomanPS-BoldItalicMT;"
      "TimesNewRomanPSMT,BoldItalic",
      "Times-Italic;TimesItalic;TimesNewRoman,Italic;TimesNewRoman-Italic;TimesNewRomanItalic;"
      "TimesNewRomanPS-Italic;TimesNewRomanPS-ItalicMT;TimesNewRomanPSMT,Italic",
      "Symbol;SymbolMT",
      "ZapfDingbats",
  };
  int total = 0;
  for (int index = 0; index < 14; index++) {
    std::string list = aliases[index];
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string alias = list.substr(start, end - start);
      start = end + 1;
      total++;
      for (int fold = 0; fold < 2; fold++) {
        std::string spelled = alias;
        if (fold) {
          for (char& c : spelled) c = (char)toupper((unsigned char)c);
        }
        SCOPED_TRACE(spelled);
        vx_string name(spelled.c_str());
        EXPECT_EQ(index, VX_GetStandardFontName(name));
        EXPECT_STREQ(VX_GetStandardName(index), name.c_str());
      }
    }
  }
  EXPECT_EQ(88, total);
  const char* const unknown[] = {"", "Arial-Black", "Times", "CourierNewPS", "Zapf"};
  for (const char* u : unknown) {
    vx_string name(u);
    EXPECT_EQ(-1, VX_GetStandardFontName(name)) << u;
    EXPECT_STREQ(u, name.c_str());
  }
}

TEST(StandardFontName, Normalisation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Times New Roman,Bold", "timesnewromanbold"},
      {"ABCDEF+Arial", "abcdef"},
      {"+Arial", "+arial"},  // a plus sign at the start stays
      {"Liberation Sans", "liberationsans"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.out, VX_NormalizeFontName(c.in).c_str()) << c.in;
  }
}

namespace {

// A context whose font manager sees only a fixture folder.
class SubstTest : public ContextTest {
 protected:
  void UseFolder(const std::string& dir) {
    vx_linux_fontinfo* info = new vx_linux_fontinfo;
    info->AddPath(dir.c_str());
    VX_GetFontMgr()->SetSystemFontInfo(info);
  }
  std::string FullFolder() {
    return MakeFixtureFolder({Urw("NimbusSans-Regular.otf"), Urw("NimbusSans-BoldItalic.otf"),
                              Urw("NimbusMonoPS-Regular.otf"),
                              Liberation("LiberationSans-Regular.ttf"),
                              Liberation("LiberationSerif-Regular.ttf"),
                              Noto("NotoSansCJK-Regular.ttc"), Noto("NotoSerifCJK-Regular.ttc")});
  }
};

struct SubstCase {
  const char* name;
  int truetype;
  VX_DWORD flags;
  int weight;
  int italic_angle;
  int code_page;
  const char* face_family;  // the FreeType face's family; null: no face
  const char* subst_family;
  int charset;
  int subst_flags;
  int subst_weight;
  int subst_angle;
};

void CheckSubst(const SubstCase& c) {
  SCOPED_TRACE(std::string(c.name) + (c.truetype ? " (TrueType)" : ""));
  vx_font font;
  EXPECT_EQ(1,
            font.LoadSubst(c.name, c.truetype, c.flags, c.weight, c.italic_angle, c.code_page, 0));
  if (!c.face_family) {
    EXPECT_EQ(nullptr, font.GetFace());
    return;
  }
  ASSERT_NE(nullptr, font.GetFace());
  EXPECT_STREQ(c.face_family, font.GetFace()->family_name);
  const vx_subst_font* s = font.GetSubstFont();
  EXPECT_STREQ(c.subst_family, s->m_FamilyName.c_str());
  EXPECT_EQ(c.charset, s->m_Charset);
  EXPECT_EQ(c.subst_flags, s->m_SubstFlags);
  EXPECT_EQ(c.subst_weight, s->m_Weight);
  EXPECT_EQ(c.subst_angle, s->m_ItalicAngle);
}

}  // namespace

TEST_F(SubstTest, InstalledAndBuiltinFaces) {
  UseFolder(FullFolder());
  const SubstCase cases[] = {
      // Standard fonts by their aliases: the URW clone, exact, no simulation.
      {"Arial,BoldItalic", 1, 0, 0, 0, 0, "Nimbus Sans", "Nimbus Sans Bold Italic", 0, 0x40, 0, 0},
      {"Helvetica", 0, 0, 0, 0, 0, "Nimbus Sans", "Nimbus Sans", 0, 0x40, 0, 0},
      // Liberation where URW is missing.
      {"TimesNewRoman", 1, 0, 0, 0, 0, "Liberation Serif", "Liberation Serif", 0, 0x40, 0, 0},
      // Neither installed: the built-in program, record left empty.
      {"Times-Bold", 0, 0, 0, 0, 0, "Nimbus Roman", "", 0, 0x40, 0, 0},
      // A Type 1 font named Symbol: the built-in symbol face.
      {"Symbol", 0, 4, 0, 0, 0, "Standard Symbols PS", "StandardSymL", 2, 0, 0, 0},
      // A TrueType font named Symbol goes through the normal search.
      {"Symbol", 1, 0, 0, 0, 0, nullptr},
      {"ZapfDingbats", 1, 4, 0, 0, 0, "D050000L", "Dingbats", 2, 0, 0, 0},
      {"ZapfDingbats", 0, 4, 0, 0, 0, "D050000L", "Dingbats", 2, 0, 0, 0},
      // Not standard, not installed, code page 0.
      {"MyFont-Bold", 0, 0, 0, 0, 0, nullptr},
      {"MyFont", 0, 1, 0, 0, 0, "Nimbus Mono PS", "Nimbus Mono PS", 0, 0, 0, 0},
      // An installed face matched by its normalised name, style simulated.
      {"LiberationSans,BoldItalic", 0, 0, 0, 0, 0, "Liberation Sans", "Liberation Sans", 0, 0x40,
       700, -12},
      {"Liberation Sans", 0, 0x40000, 0, 0, 0, "Liberation Sans", "Liberation Sans", 0, 0x40, 700,
       0},
      // CJK code pages: the accessor's choice for the set.
      {"SimSun", 0, 0, 0, 0, 936, "Noto Sans CJK SC", "Noto Sans CJK SC", 134, 0, 0, 0},
      {"MS-Mincho", 0, 2, 0, 0, 932, "Noto Serif CJK JP", "Noto Serif CJK JP", 128, 0, 0, 0},
      {"Batang", 0, 2, 0, 0, 949, "Noto Serif CJK KR", "Noto Serif CJK KR", 129, 0, 0, 0},
      {"MingLiU", 0, 0, 0, 0, 950, "Noto Sans CJK TC", "Noto Sans CJK TC", 136, 0, 0, 0},
      // Italic asked of an upright substitute: -3 is too small to slant,
      // 0 gets the default slant, -20 is kept.
      {"MyFont", 0, 0x40, 0, -3, 936, "Noto Sans CJK SC", "Noto Sans CJK SC", 134, 0, 0, 0},
      {"MyFont", 0, 0x40, 0, 0, 936, "Noto Sans CJK SC", "Noto Sans CJK SC", 134, 0, 0, -12},
      {"MyFont", 0, 0x40, 0, -20, 936, "Noto Sans CJK SC", "Noto Sans CJK SC", 134, 0, 0, -20},
      {"MyFont,Bold", 0, 0, 0, 0, 936, "Noto Sans CJK SC", "Noto Sans CJK SC", 134, 0, 700, 0},
      // Japanese at weight 700: serif fonts keep the Mincho style, others
      // get the Gothic one (its bold face missing here: the regular one).
      {"MyFont,Bold", 0, 2, 0, 0, 932, "Noto Serif CJK JP", "Noto Serif CJK JP", 128, 0, 700, 0},
      {"MyFont,Bold", 0, 0, 0, 0, 932, "Noto Sans CJK JP", "Noto Sans CJK JP", 128, 0, 700, 0},
      {"MS-Gothic", 0, 2, 0, 0, 932, "Noto Sans CJK JP", "Noto Sans CJK JP", 128, 0, 0, 0},
  };
  for (const SubstCase& c : cases) CheckSubst(c);
}

TEST_F(SubstTest, MissingFacesFallBack) {
  UseFolder(MakeFixtureFolder({Liberation("LiberationSans-Regular.ttf")}));
  const SubstCase cases[] = {
      {"Courier", 0, 0, 0, 0, 0, "Nimbus Mono PS", "", 0, 0x40, 0, 0},
      {"Helvetica", 0, 0, 0, 0, 0, "Liberation Sans", "Liberation Sans", 0, 0x40, 0, 0},
      // No CJK face reported for the set: nothing.
      {"SimSun", 0, 0, 0, 0, 936, nullptr},
      // A symbolic non-standard font falls back to the plain search.
      {"Wingdings", 0, 4, 0, 0, 1252, nullptr},
  };
  for (const SubstCase& c : cases) CheckSubst(c);
  vx_font a;
  vx_font b;
  a.LoadSubst("Times-Italic", 0, 0, 0, 0, 0, 0);
  b.LoadSubst("Times-Italic", 0, 0, 0, 0, 0, 0);
  ASSERT_NE(nullptr, a.GetFace());
  EXPECT_EQ(a.GetFace(), b.GetFace());  // the built-in face is opened once
}

TEST_F(SubstTest, BuiltinProgramsMissing) {
  UseFolder(vxtest::ScratchDir());
  VX_GetFontMgr()->GetBuiltinMapper()->SetBuiltinFontFolder("/nonexistent");
  vx_font font;
  EXPECT_EQ(1, font.LoadSubst("Helvetica", 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(nullptr, font.GetFace());
}

TEST(FontMapper, WithoutAccessorOnlyBuiltins) {
  vx_context::Create();
  vx_font_mgr mgr;
  vx_subst_font subst;
  FT_Face face = mgr.FindSubstFont("Courier", 0, 0, 0, 0, 0, &subst);
  ASSERT_NE(nullptr, face);
  EXPECT_STREQ("Nimbus Mono PS", face->family_name);
  EXPECT_EQ(nullptr, mgr.FindSubstFont("Unknown", 0, 0, 0, 0, 0, &subst));
  vx_context::Destroy();
}
