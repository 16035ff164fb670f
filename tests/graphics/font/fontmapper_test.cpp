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
      // A system family name with spaces is the standard spelling.
      {"Courier New", 1, 0, 0, 0, 0, "Nimbus Mono PS", "Nimbus Mono PS", 0, 0x40, 0, 0},
      // Liberation where URW is missing.
      {"TimesNewRoman", 1, 0, 0, 0, 0, "Liberation Serif", "Liberation Serif", 0, 0x40, 0, 0},
      // Neither installed: the built-in program, record left empty.
      {"Times-Bold", 0, 0, 0, 0, 0, "Nimbus Roman", "", 0, 0x40, 0, 0},
      // A Type 1 font named Symbol: the built-in symbol face.
      {"Symbol", 0, 4, 0, 0, 0, "Standard Symbols PS", "StandardSymL", 2, 0, 0, 0},
      // A TrueType font named Symbol goes through the normal search and,
      // nothing answering, gets the standard face of its kind.
      {"Symbol", 1, 0, 0, 0, 0, "Nimbus Sans", "Nimbus Sans", 0, 0, 0, 0},
      {"ZapfDingbats", 1, 4, 0, 0, 0, "D050000L", "Dingbats", 2, 0, 0, 0},
      {"ZapfDingbats", 0, 4, 0, 0, 0, "D050000L", "Dingbats", 2, 0, 0, 0},
      // Not standard, not installed, code page 0: the built-in standard
      // face of its kind, never none.
      {"MyFont-Bold", 0, 0, 0, 0, 0, "Nimbus Sans", "", 0, 0, 0, 0},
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
      // No CJK face reported for the set, and a symbolic non-standard
      // font: the standard face of their kind rather than no text.
      {"SimSun", 0, 0, 0, 0, 936, "Liberation Sans", "Liberation Sans", 0, 0, 0, 0},
      {"Wingdings", 0, 4, 0, 0, 1252, "Liberation Sans", "Liberation Sans", 0, 0, 0, 0},
  };
  for (const SubstCase& c : cases) CheckSubst(c);
  vx_font a;
  vx_font b;
  a.LoadSubst("Times-Italic", 0, 0, 0, 0, 0, 0);
  b.LoadSubst("Times-Italic", 0, 0, 0, 0, 0, 0);
  ASSERT_NE(nullptr, a.GetFace());
  EXPECT_EQ(a.GetFace(), b.GetFace());  // the built-in face is opened once
}

// Fonts no installed face answers to, as office suites, TeX and report
// generators leave them unembedded: the standard font of the same kind.
TEST(StandardFontGuess, KindFromDescriptorAndName) {
  const VX_DWORD kNonsymbolic = 32, kSerif = VX_FONTFLAG_SERIF, kFixed = VX_FONTFLAG_FIXEDPITCH;
  struct Case {
    const char* name;
    VX_DWORD flags;
    int weight;
    int italic_angle;
    const char* standard;
  } cases[] = {
      {"Verdana", kNonsymbolic, 460, 0, "Helvetica"},
      {"Tahoma,Bold", kNonsymbolic, 0, 0, "Helvetica-Bold"},
      {"Calibri", kNonsymbolic, 400, 0, "Helvetica"},
      {"Segoe UI", kNonsymbolic, 0, 0, "Helvetica"},
      // The serif flag, or a serif family name without it.
      {"Georgia", kNonsymbolic | kSerif, 400, 0, "Times-Roman"},
      {"Georgia", kNonsymbolic, 400, 0, "Times-Roman"},
      {"Cambria,Italic", kNonsymbolic | kSerif, 0, -11, "Times-Italic"},
      {"Palatino-Roman", kNonsymbolic, 0, 0, "Times-Roman"},
      {"Bookman-Demi", kNonsymbolic | kSerif, 0, 0, "Times-Bold"},
      // A sans name wins over a wrong serif flag; "Roman" in a sans name
      // does not make it serif.
      {"Optima", kNonsymbolic | kSerif, 0, 0, "Helvetica"},
      {"Frutiger-Roman", kNonsymbolic, 0, 0, "Helvetica"},
      {"Frutiger-Light", kNonsymbolic, 0, 0, "Helvetica"},
      {"Helvetica-Narrow", kNonsymbolic, 0, 0, "Helvetica"},
      // Bold from the weight, the force-bold flag or the name.
      {"ABCDEF+Unknown", kNonsymbolic, 700, 0, "Helvetica-Bold"},
      {"Unknown", kNonsymbolic | VX_FONTFLAG_FORCEBOLD, 0, 0, "Helvetica-Bold"},
      {"Unknown-Black", kNonsymbolic, 0, 0, "Helvetica-Bold"},
      {"Unknown", kNonsymbolic, 599, 0, "Helvetica"},
      // Italic from the flag, the angle or the name; a tiny angle is none.
      {"Unknown", kNonsymbolic | VX_FONTFLAG_ITALIC, 0, 0, "Helvetica-Oblique"},
      {"Unknown", kNonsymbolic, 0, -12, "Helvetica-Oblique"},
      {"Unknown", kNonsymbolic, 0, -1, "Helvetica"},
      {"Unknown-BoldOblique", kNonsymbolic | kSerif, 0, 0, "Times-BoldItalic"},
      // Only the fixed-pitch flag makes a face monospaced.
      {"Verdana", kNonsymbolic | kFixed, 0, 0, "Courier"},
      {"Consolas,Bold", kNonsymbolic | kFixed, 0, 0, "Courier-Bold"},
      {"Consolas", kNonsymbolic, 0, 0, "Helvetica"},
      // A symbolic font of unknown kind, and no name at all.
      {"Wingdings", VX_FONTFLAG_SYMBOLIC, 0, 0, "Helvetica"},
      {"", 0, 0, 0, "Helvetica"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int index = VX_GuessStandardIndex(c.name, c.flags, c.weight, c.italic_angle);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 12);
    EXPECT_STREQ(c.standard, VX_GetStandardName(index));
  }
}

namespace {

// Records what the font manager reports of each substitution.
class subst_log : public vxi_subst_observer {
 public:
  void OnFontSubstituted(const vx_string& face_name, const vx_subst_font& subst,
                         FT_Face face) override {
    std::string line = std::string(face_name.c_str()) + " -> ";
    line += face ? face->family_name : "(none)";
    if (subst.m_SubstFlags & VX_SUBSTFLAG_EXACT) line += " exact";
    lines.push_back(line);
  }
  std::vector<std::string> lines;
};

}  // namespace

// Without any installed face, every font gets a built-in face of its kind
// (never none), and the manager's observer hears of each choice.
TEST_F(SubstTest, UnknownFontsNeverLeftWithoutFace) {
  UseFolder(vxtest::ScratchDir());
  subst_log log;
  VX_GetFontMgr()->SetSubstObserver(&log);
  struct Case {
    const char* name;
    int truetype;
    VX_DWORD flags;
    int angle;
    const char* family;
    bool bold, italic;
  } cases[] = {
      {"Verdana", 1, 32, 0, "Nimbus Sans", false, false},
      {"Tahoma,Bold", 1, 32, 0, "Nimbus Sans", true, false},
      {"Georgia", 1, 34, 0, "Nimbus Roman", false, false},
      {"Cambria,Italic", 1, 98, -11, "Nimbus Roman", false, true},
      {"Bookman-Demi", 0, 34, 0, "Nimbus Roman", true, false},
      {"Lucida Console", 1, 33, 0, "Nimbus Mono PS", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_font font;
    EXPECT_EQ(1, font.LoadSubst(c.name, c.truetype, c.flags, 0, c.angle, 0, 0));
    ASSERT_NE(nullptr, font.GetFace());
    EXPECT_STREQ(c.family, font.GetFace()->family_name);
    EXPECT_EQ(c.bold, (font.GetFace()->style_flags & FT_STYLE_FLAG_BOLD) != 0);
    EXPECT_EQ(c.italic, (font.GetFace()->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
    // The face is the standard one itself: nothing left to simulate.
    EXPECT_EQ(0, font.GetSubstFont()->m_Weight);
    EXPECT_EQ(0, font.GetSubstFont()->m_ItalicAngle);
    EXPECT_EQ(0, font.GetSubstFont()->m_SubstFlags & VX_SUBSTFLAG_EXACT);
  }
  vx_font standard;
  standard.LoadSubst("Helvetica", 0, 32, 0, 0, 0, 0);
  VX_GetFontMgr()->SetSubstObserver(nullptr);
  vx_font unheard;
  unheard.LoadSubst("Optima", 0, 32, 0, 0, 0, 0);
  const std::vector<std::string> expected = {
      "Verdana -> Nimbus Sans",         "Tahoma,Bold -> Nimbus Sans",
      "Georgia -> Nimbus Roman",        "Cambria,Italic -> Nimbus Roman",
      "Bookman-Demi -> Nimbus Roman",   "Lucida Console -> Nimbus Mono PS",
      "Helvetica -> Nimbus Sans exact",
  };
  EXPECT_EQ(expected, log.lines);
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
  face = mgr.FindSubstFont("Unknown", 0, 0, 0, 0, 0, &subst);
  ASSERT_NE(nullptr, face);
  EXPECT_STREQ("Nimbus Sans", face->family_name);
  vx_context::Destroy();
}
