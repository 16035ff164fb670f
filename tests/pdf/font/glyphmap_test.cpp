// Glyph maps of embedded and substitute faces: the glyph of each code
// against ttx's dump of the font's cmap subtables, widths and boxes from
// the face against the AFM metrics, and CIDToGIDMap.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../pdf_open_test_util.h"
#include "pdf/pdf_cidfont.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_simplefont.h"

namespace {

// Length counts the data alone, not the line break before endstream: "abc" gives /Length 3. The
// extra text follows the number directly, so it must bring its own leading space.
std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data +
         "\nendstream";
}

// Object 3 is the font dictionary; the extra bodies are objects 4 and on.
class font_doc {
 public:
  // Object numbers follow from the position in this list: the first extra body is "4 0 R", the
  // second "5 0 R". A body inserted earlier would shift the references written in the tests.
  font_doc(const std::string& font, const std::vector<std::string>& extra) {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 0 /Kids [] >>", font};
    bodies.insert(bodies.end(), extra.begin(), extra.end());
    m_File.reset(new pdfopen::opened(pdfopen::BuildPdf(bodies).data));
  }
  // Gives null when the document did not open or object 3 is no dictionary, so the tests assert on
  // the result first. Each call creates a new font, which the caller owns.
  std::unique_ptr<pdf_font> Load() const {
    pdf_document* doc = m_File->doc();
    pdf_object* obj = doc ? doc->GetIndirectObject(3) : nullptr;
    if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) return nullptr;
    return std::unique_ptr<pdf_font>(pdf_font::CreateFontF(doc, obj->GetDict()));
  }

 private:
  std::unique_ptr<pdfopen::opened> m_File;
};

// The fixture fonts, written once per run by the script beside the data.
std::string FixtureDir() {
  // Stays empty when the script fails, so the next caller tries again, and the callers assert that
  // it is not empty. After a success the script does not run again in this process.
  static std::string dir;
  if (dir.empty()) {
    std::string out = vxtest::ScratchDir();
    std::string script = vxtest::DataDir() + "/pdf/fonts/make_cmap_fonts.py";
    if (vxtest::RunCommand("python3 " + vxtest::ShellQuote(script) + " " +
                           vxtest::ShellQuote(out)) == 0)
      dir = out;
  }
  return dir;
}

// Takes the text between the quotes after name=". For a line with code="0x41" the result for
// "code" is 0x41. A missing attribute gives an empty string, on which std::stoi would throw.
std::string Attr(const std::string& line, const std::string& name) {
  size_t at = line.find(name + "=\"");
  if (at == std::string::npos) return std::string();
  // Skips the name and the two characters =" to reach the value.
  at += name.size() + 2;
  return line.substr(at, line.find('"', at) - at);
}

// (platform, encoding, character) -> glyph id, read from ttx's dump of the
// cmap and the glyph order.
typedef std::map<std::tuple<int, int, unsigned>, int> cmap_dump;

// Reads the dump line by line. A subtable's opening line sets the platform and encoding for the
// map lines after it. Map lines give glyph names, not ids, so they are collected first and
// resolved after the last line, whichever table ttx prints first.
bool Ttx(const std::string& font, cmap_dump* out) {
  std::string xml;
  if (vxtest::RunCommand("ttx -q -t cmap -t GlyphOrder -o - " + vxtest::ShellQuote(font), &xml) !=
      0)
    return false;
  std::map<std::string, int> ids;
  std::vector<std::tuple<int, int, unsigned, std::string>> maps;
  std::istringstream lines(xml);
  std::string line;
  int platform = -1, encoding = -1;
  while (std::getline(lines, line)) {
    if (line.find("<GlyphID ") != std::string::npos) {
      ids[Attr(line, "name")] = std::stoi(Attr(line, "id"));
    } else if (line.find("<cmap_format_") != std::string::npos) {
      platform = std::stoi(Attr(line, "platformID"));
      encoding = std::stoi(Attr(line, "platEncID"));
    } else if (line.find("<map ") != std::string::npos) {
      // Base 16 lets stoul accept the 0x prefix of the codes.
      maps.emplace_back(platform, encoding, std::stoul(Attr(line, "code"), nullptr, 16),
                        Attr(line, "name"));
    }
  }
  for (const auto& m : maps)
    (*out)[std::make_tuple(std::get<0>(m), std::get<1>(m), std::get<2>(m))] = ids[std::get<3>(m)];
  // A dump without a glyph order counts as a failure, since no name could have been turned into an
  // id.
  return !ids.empty();
}

// Advance widths by glyph name from an AFM file.
std::map<std::string, int> AfmWidths(const std::string& path) {
  // Stays empty when the file cannot be read, which the caller asserts against.
  std::map<std::string, int> widths;
  std::string text;
  if (!vxtest::ReadFile(path, &text)) return widths;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Character lines start with "C " and a code. The space keeps out words such as "Comment".
    // Glyphs outside the font's own encoding are listed with code -1 and are kept as well, because
    // the map goes by name.
    if (line.compare(0, 2, "C ") != 0) continue;
    size_t wx = line.find("WX "), n = line.find("; N ");
    if (wx == std::string::npos || n == std::string::npos) continue;
    // From "C 65 ; WX 667 ; N A ; B ..." this cuts out "A", the text after "; N " up to the next
    // space. The stoi below stops at the space after 667.
    std::string name = line.substr(n + 4, line.find(' ', n + 4) - n - 4);
    widths[name] = std::stoi(line.substr(wx + 3));
  }
  return widths;
}

const char kUrwType1[] = "/usr/share/fonts/type1/urw-base35/";

class GlyphMapTest : public ::testing::Test {
 protected:
  // Built before each test body and destroyed after it, so the documents and fonts local to a test
  // are gone before the context ends.
  pdfopen::context_scope m_Context;
};

// For each row the expected glyph comes from ttx and the actual one from a PDF that embeds the
// same font file, so a wrong choice of subtable shows up as a wrong glyph id.
TEST_F(GlyphMapTest, TrueTypeSubtablesAgreeWithTtx) {
  ASSERT_TRUE(vxtest::RequireTool("ttx"));
  std::string dir = FixtureDir();
  ASSERT_FALSE(dir.empty()) << "the fixture fonts could not be written (python3-fonttools)";
  // sub: the subtable and character ttx resolves; platform -1 means the
  // glyph id is the character itself, 0 in character means no glyph.
  struct {
    const char* font;
    // Descriptor flags: 4 is Symbolic, 32 is Nonsymbolic. Together with the subtables present,
    // they decide whether a code goes through names or straight to the cmap.
    int flags;
    const char* encoding;
    // The code can differ from the character looked up. With WinAnsiEncoding, 0x92 is quoteright,
    // U+2019, which Mac Roman keeps at 0xD5, so a font with only (1,0) is searched at 0xD5. A
    // symbolic font with the same subtable is searched at the code itself.
    uint32_t code;
    int platform, encoding_id;
    unsigned character;
  } cases[] = {
      // Nonsymbolic with (3,1): glyphs of the Unicode values of the names.
      {"unicode", 32, "", 0x41, 3, 1, 0x41},
      {"unicode", 32, "", 0x27, 3, 1, 0x2019},
      {"unicode", 32, "", 0x61, 3, 1, 0x61},
      {"unicode", 32, "/Encoding /WinAnsiEncoding", 0xE9, 3, 1, 0xE9},
      {"unicode", 32, "/Encoding /WinAnsiEncoding", 0x92, 3, 1, 0x2019},
      {"unicode", 32, "/Encoding << /Differences [66 /quoteright] >>", 0x42, 3, 1, 0x2019},
      // Symbolic with (3,1) only: the code is the character.
      {"unicode", 4, "", 0x41, 3, 1, 0x41},
      {"unicode", 4, "", 0xE9, 3, 1, 0xE9},
      // (3,0) only: the code at 0xF000.
      {"symbol", 4, "", 0x41, 3, 0, 0xF041},
      {"symbol", 4, "", 0x61, 3, 0, 0xF061},
      {"symbol", 4, "", 0x20, 3, 0, 0xF020},
      {"symbol", 32, "/Encoding /WinAnsiEncoding", 0x41, 3, 0, 0xF041},
      // (1,0) only: through Mac Roman codes for nonsymbolic fonts.
      {"mac", 32, "/Encoding /WinAnsiEncoding", 0x41, 1, 0, 0x41},
      {"mac", 32, "/Encoding /WinAnsiEncoding", 0xE4, 1, 0, 0x8A},
      {"mac", 32, "/Encoding /WinAnsiEncoding", 0x92, 1, 0, 0xD5},
      {"mac", 4, "", 0x41, 1, 0, 0x41},
      {"mac", 4, "", 0x8A, 1, 0, 0x8A},
      {"mac", 4, "", 0xD5, 1, 0, 0xD5},
      // (3,0) wins over (1,0) once it maps anything.
      {"symbolmac", 4, "", 0x41, 3, 0, 0xF041},
      {"symbolmac", 4, "", 0x42, -1, 0, 0},
      // No charmap: the glyph id is the code.
      {"none", 4, "", 0x41, -1, 0, 0x41},
      {"none", 4, "", 0x07, -1, 0, 0x07},
  };
  std::map<std::string, cmap_dump> dumps;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.font << " flags " << c.flags << " " << c.encoding
                                    << " code 0x" << std::hex << c.code);
    std::string path = dir + "/" + c.font + ".ttf";
    // Each font appears in several rows, so its dump is kept and ttx runs once per font.
    if (!dumps.count(c.font)) {
      ASSERT_TRUE(Ttx(path, &dumps[c.font]));
    }
    int expected = (int)c.character;
    if (c.platform >= 0) {
      // Uses find, because operator[] would add a missing character as glyph 0 and turn a wrong
      // row into a plausible expectation.
      auto it = dumps[c.font].find(std::make_tuple(c.platform, c.encoding_id, c.character));
      ASSERT_NE(dumps[c.font].end(), it) << "ttx lists no such character";
      expected = it->second;
    }
    std::string program;
    ASSERT_TRUE(vxtest::ReadFile(path, &program));
    font_doc doc(
        std::string("<< /Subtype /TrueType /BaseFont /CmapCase /FontDescriptor 4 0 R ") +
            c.encoding + " >>",
        {"<< /Type /FontDescriptor /Flags " + std::to_string(c.flags) + " /FontFile2 5 0 R >>",
         Stream(program)});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    // Without this check, a program that failed to load would have the test compare glyph ids of a
    // substitute face.
    ASSERT_TRUE(font->IsEmbedded());
    EXPECT_EQ(expected, font->GlyphFromCharCode(c.code));
  }
}

TEST_F(GlyphMapTest, WidthsBoxesAndMetricsFromTheFace) {
  std::string dir = FixtureDir();
  ASSERT_FALSE(dir.empty());
  std::string program;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/unicode.ttf", &program));
  // Glyph i of the fixture advances 300 + 7 i; gA is glyph 2, ga glyph 6.
  struct {
    const char* extra;
    uint32_t code;
    // The width GetCharWidthF must give. 'A' is glyph 2, so the face says 300 + 7 * 2 = 314, and
    // 'a' is glyph 6, so 342. A Widths array overrides both.
    float width;
  } cases[] = {
      {"", 'A', 314},
      {"", 'a', 342},
      {"/Widths [777] /FirstChar 65 /LastChar 65", 'A', 777},
      // Codes outside FirstChar-LastChar without MissingWidth are 0.
      {"/Widths [777] /FirstChar 65 /LastChar 65", 'a', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extra << " " << (char)c.code);
    font_doc doc(std::string("<< /Subtype /TrueType /BaseFont /CmapCase /FontDescriptor 4 0 R ") +
                     c.extra + " >>",
                 {"<< /Type /FontDescriptor /Flags 32 /FontFile2 5 0 R >>", Stream(program)});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(c.width, font->GetCharWidthF(c.code));
    // This width comes from the face even where the dictionary has Widths: 'A' is 777 above but
    // still 314 here, and 'a' is 0 above but 342 here.
    EXPECT_EQ(c.code == 'A' ? 314 : 342, font->GetCharTypeWidth(c.code));
  }
  // No FontBBox: the face's box, ascent and descent replace the
  // descriptor's.
  font_doc doc("<< /Subtype /TrueType /BaseFont /CmapCase /FontDescriptor 4 0 R >>",
               {"<< /Type /FontDescriptor /Flags 32 /Ascent 999 /Descent -1 /FontFile2 5 0 R >>",
                Stream(program)});
  std::unique_ptr<pdf_font> font = doc.Load();
  ASSERT_NE(nullptr, font);
  // The order is left, bottom, right, top.
  const int* box = font->GetFontBBox();
  EXPECT_EQ(50, box[0]);
  EXPECT_EQ(0, box[1]);
  EXPECT_EQ(250, box[2]);
  EXPECT_EQ(620, box[3]);
  // The descriptor's 999 and -1 must both be gone. They were chosen unlike the face's 800 and
  // -200, so a value left over would show.
  EXPECT_EQ(800, font->GetAscent());
  EXPECT_EQ(-200, font->GetDescent());
  vx_rect glyph;
  font->GetCharBBox('A', glyph);
  EXPECT_EQ(50, glyph.left);
  EXPECT_EQ(250, glyph.right);
  // The box of one glyph, not of the face: 'A' ends at 540 while the face's box reaches 620. Top
  // is above bottom, as y grows upwards.
  EXPECT_EQ(540, glyph.top);
  EXPECT_EQ(0, glyph.bottom);
  EXPECT_EQ(1, font->IsCharEmbedded('A'));
}

// Widths of Type 1 faces and of the standard metrics agree with the AFM
// files of the same fonts, code by code.
TEST_F(GlyphMapTest, Type1WidthsAgreeWithAfm) {
  struct {
    // Base name of the AFM file, and also of the .t1 program when the row embeds one.
    const char* afm;
    const char* dict;
    bool embed;
    // The Symbol and ZapfDingbats rows have no Encoding entry, so their base encoding must follow
    // from the font alone.
    int base;  // encoding that names the codes
  } cases[] = {
      {"NimbusSans-Regular", "/BaseFont /Helvetica /Encoding /WinAnsiEncoding", false,
       PDFFONT_ENCODING_WINANSI},
      {"NimbusRoman-Bold", "/BaseFont /Times-Bold", false, PDFFONT_ENCODING_STANDARD},
      {"NimbusMonoPS-Regular", "/BaseFont /Courier /Encoding /MacRomanEncoding", false,
       PDFFONT_ENCODING_MACROMAN},
      {"StandardSymbolsPS", "/BaseFont /Symbol", false, PDFFONT_ENCODING_ADOBE_SYMBOL},
      {"D050000L", "/BaseFont /ZapfDingbats", false, PDFFONT_ENCODING_ZAPFDINGBATS},
      {"NimbusSans-Regular",
       "/BaseFont /NimbusSans-Regular /Encoding /WinAnsiEncoding /FontDescriptor 4 0 R", true,
       PDFFONT_ENCODING_WINANSI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    std::string afm = std::string(kUrwType1) + c.afm + ".afm";
    ASSERT_TRUE(vxtest::RequireFile(afm));
    std::map<std::string, int> widths = AfmWidths(afm);
    ASSERT_FALSE(widths.empty());
    std::vector<std::string> extra;
    // Rows without a program have no descriptor either, so their widths cannot come from an
    // embedded face. The last row reads the same AFM file but embeds the matching program.
    if (c.embed) {
      std::string program;
      ASSERT_TRUE(vxtest::ReadFile(std::string(kUrwType1) + c.afm + ".t1", &program));
      extra = {"<< /Type /FontDescriptor /Flags 32 /FontFile 5 0 R >>", Stream(program)};
    }
    font_doc doc(std::string("<< /Subtype /Type1 ") + c.dict + " >>", extra);
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(c.embed, font->IsEmbedded() ? true : false);
    // The cast is unchecked. It relies on each row being /Subtype /Type1, for which a simple font
    // is created.
    pdf_simple_font* simple = static_cast<pdf_simple_font*>(font.get());
    EXPECT_EQ(c.base, simple->GetBaseEncoding());
    int compared = 0;
    for (int code = 32; code < 256; ++code) {
      const char* name = simple->GetCharName((uint8_t)code);
      // A code without a name, or with a name the AFM file lacks, has nothing to compare with.
      // Checking count first also keeps the widths[name] below from adding an entry of 0.
      if (!name || !widths.count(name)) continue;
      EXPECT_EQ(widths[name], font->GetCharWidthF(code)) << name;
      ++compared;
    }
    // Guards the skip above: if names stopped matching, the loop would compare nothing and still
    // pass.
    EXPECT_GT(compared, 90);
  }
}

// A code renamed by Differences to a name the substitute face carries
// under another name ("uni03A9" for "Omega"; "uni2126" serves when only
// the Ohm sign is there) shows that character, not the code's standard
// glyph ("A").
TEST_F(GlyphMapTest, RenamedGlyphFoundThroughItsCharacter) {
  struct {
    const char* subtype;
    const char* base_font;
    const char* name;
    const char* face_names;  // accepted glyph names in the face, by ';'
  } cases[] = {
      {"Type1", "Helvetica", "Omega", "uni03A9;uni2126;Omega"},
      {"Type1", "Times-Roman", "mu", "mu;uni03BC;uni00B5"},
      {"Type1", "Helvetica", "Delta", "Delta;uni0394;uni2206"},
      {"TrueType", "Verdana", "Omega", "uni03A9;uni2126;Omega"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.base_font + " /" + c.name);
    // Differences renames code 65 and no other. The descriptor carries flags but no program, so a
    // substitute face has to supply the glyph.
    font_doc doc(std::string("<< /Subtype /") + c.subtype + " /BaseFont /" + c.base_font +
                     " /FontDescriptor 4 0 R /Encoding << /BaseEncoding /WinAnsiEncoding "
                     "/Differences [65 /" +
                     c.name + "] >> >>",
                 {"<< /Type /FontDescriptor /Flags 32 >>"});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    FT_Face face = font->GetFont().GetFace();
    ASSERT_NE(nullptr, face);
    const int glyph = font->GlyphFromCharCode('A');
    // Rules out both -1, for no glyph, and 0, the glyph for missing characters, whose name would
    // say nothing about the lookup.
    ASSERT_GT(glyph, 0);
    char shown[64] = "";
    ASSERT_EQ(0, FT_Get_Glyph_Name(face, (FT_UInt)glyph, shown, sizeof(shown)));
    // Semicolons around the list and around the name make the search match whole names, so a short
    // one like "mu" cannot match inside a longer one.
    std::string accepted = std::string(";") + c.face_names + ";";
    EXPECT_NE(std::string::npos, accepted.find(std::string(";") + shown + ";")) << shown;
    // 'B' was not renamed and must keep its own glyph, which shows that the rename does not reach
    // the next code.
    EXPECT_EQ((int)FT_Get_Name_Index(face, (FT_String*)"B"), font->GlyphFromCharCode('B'));
  }
}

TEST_F(GlyphMapTest, LoadingRules) {
  // All caps with a substitute: 'a' shows the glyph and width of 'A'.
  font_doc caps("<< /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 4 0 R >>",
                {"<< /Type /FontDescriptor /Flags 65568 >>"});
  // 65568 is 65536 + 32, AllCap and Nonsymbolic.
  std::unique_ptr<pdf_font> font = caps.Load();
  ASSERT_NE(nullptr, font);
  ASSERT_NE(nullptr, font->GetFont().GetFace());
  // Two failed lookups would also be equal, so the next check means something only once 'A' is
  // known to have a glyph.
  EXPECT_NE(-1, font->GlyphFromCharCode('A'));
  EXPECT_EQ(font->GlyphFromCharCode('A'), font->GlyphFromCharCode('a'));
  // 667 is the width of Helvetica's 'A'; its own 'a' is narrower, at 556. The width must follow
  // the glyph shown.
  EXPECT_EQ(667, font->GetCharWidthF('a'));
  EXPECT_EQ(0, font->IsCharEmbedded('A'));

  // Equal given widths alone do not make a proportional font monospaced;
  // the fixed-pitch flag does.
  font_doc equal("<< /Subtype /TrueType /BaseFont /SomeFont /FirstChar 65 /Widths [500 0 500] >>",
                 {});
  // Codes 65 and 67 are given 500 and code 66 is given 0, so the widths that are not zero are all
  // equal. That must not set the flag or select a fixed-width face.
  font = equal.Load();
  ASSERT_NE(nullptr, font);
  EXPECT_FALSE(font->GetFlags() & PDFFONT_FIXEDPITCH);
  ASSERT_NE(nullptr, font->GetFont().GetFace());
  EXPECT_FALSE(FT_IS_FIXED_WIDTH(font->GetFont().GetFace()));
  font_doc flagged(
      "<< /Subtype /TrueType /BaseFont /SomeFont /FirstChar 65 /Widths [500 0 500] "
      "/FontDescriptor 4 0 R >>",
      {"<< /Type /FontDescriptor /Flags 33 >>"});
  // 33 is 32 + 1, Nonsymbolic and FixedPitch. The widths are the same as above, so the flag alone
  // makes the difference.
  font = flagged.Load();
  ASSERT_NE(nullptr, font);
  ASSERT_NE(nullptr, font->GetFont().GetFace());
  EXPECT_TRUE(FT_IS_FIXED_WIDTH(font->GetFont().GetFace()));

  // A program FreeType rejects counts as absent.
  font_doc broken(
      "<< /Subtype /TrueType /BaseFont /ABCDEFG+Broken /FontDescriptor 4 0 R >>",
      {"<< /Type /FontDescriptor /Flags 32 /FontFile2 5 0 R >>", Stream("not a font program")});
  font = broken.Load();
  // Loading must still give a font, as the broken program is not an error for the whole font.
  ASSERT_NE(nullptr, font);
  EXPECT_FALSE(font->IsEmbedded());
  // The two answers differ here: HasFontFile stays true because the descriptor names a program,
  // while IsEmbedded is false because that program could not be used. Code that needs the embedded
  // face must ask IsEmbedded.
  EXPECT_TRUE(font->HasFontFile());
  EXPECT_STREQ("ABCDEFG+Broken", font->GetBaseFont().c_str());
}

TEST_F(GlyphMapTest, SubsetTags) {
  std::string dir = FixtureDir();
  ASSERT_FALSE(dir.empty());
  std::string program;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/unicode.ttf", &program));
  struct {
    const char* base;
    const char* kept;
  } cases[] = {
      {"ABCDEFG+CmapCase", "CmapCase"},
      {"ABCDEF+CmapCase", "ABCDEF+CmapCase"},
      {"ABCDEFG+", "ABCDEFG+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    font_doc doc(
        std::string("<< /Subtype /TrueType /BaseFont /") + c.base + " /FontDescriptor 4 0 R >>",
        {"<< /Type /FontDescriptor /Flags 32 /FontFile2 5 0 R >>", Stream(program)});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ(c.kept, font->GetBaseFont().c_str());
  }
}

TEST_F(GlyphMapTest, CidGlyphsThroughCIDToGIDMap) {
  std::string dir = FixtureDir();
  ASSERT_FALSE(dir.empty());
  std::string program;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/unicode.ttf", &program));
  struct {
    const char* subtype;
    const char* map;  // the CIDToGIDMap entry; "6 0 R" is the 4-byte stream
    // Identity-H makes the code the CID. The map stream holds two bytes per CID, high byte first:
    // 00 03 gives CID 0 glyph 3, and 00 04 gives CID 1 glyph 4. CID 2 would need bytes 4 and 5,
    // past the end, so it has no glyph.
    uint32_t code;
    int glyph;
  } cases[] = {
      {"CIDFontType2", "/CIDToGIDMap /Identity", 5, 5},
      {"CIDFontType2", "", 5, 5},
      {"CIDFontType2", "/CIDToGIDMap 6 0 R", 0, 3},
      {"CIDFontType2", "/CIDToGIDMap 6 0 R", 1, 4},
      // Too short a stream for the CID.
      {"CIDFontType2", "/CIDToGIDMap 6 0 R", 2, -1},
      // CFF-based fonts never read the map.
      {"CIDFontType0", "/CIDToGIDMap 6 0 R", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subtype << " " << c.map << " " << c.code);
    // Objects 4 to 7 are the descendant font, its descriptor, the map and the program. The map is
    // present in each row, even those that do not refer to it, so the program stays object 7. Its
    // string needs the explicit length 4 because it begins with a zero byte.
    font_doc doc(
        "<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [4 0 R] >>",
        {std::string("<< /Subtype /") + c.subtype + " /FontDescriptor 5 0 R " + c.map + " >>",
         "<< /Type /FontDescriptor /Flags 4 /FontFile2 7 0 R >>",
         Stream(std::string("\x00\x03\x00\x04", 4)), Stream(program)});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    // CIDToGIDMap gives glyph ids of the embedded program, so the expected numbers mean nothing
    // for a substitute face.
    ASSERT_TRUE(font->IsEmbedded());
    EXPECT_EQ(c.glyph, font->GlyphFromCharCode(c.code));
  }
}

// A CID font without its program shows Unicode through a substitute face.
TEST_F(GlyphMapTest, CidSubstituteGlyphsFollowUnicode) {
  // With UniJIS-UCS2-H the codes are UCS-2 values, so 0x3042 below serves both as the character
  // code and as the Unicode value.
  font_doc doc(
      "<< /Subtype /Type0 /BaseFont /X /Encoding /UniJIS-UCS2-H /DescendantFonts [4 0 R] >>",
      {"<< /Subtype /CIDFontType2 /BaseFont /MS-Mincho "
       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> >>"});
  std::unique_ptr<pdf_font> font = doc.Load();
  ASSERT_NE(nullptr, font);
  EXPECT_FALSE(font->IsEmbedded());
  // The two bytes must be read as one code, 0x3042, and not as the characters '0' and 'B'.
  EXPECT_EQ(std::wstring(L"\x3042"),
            std::wstring(font->DecodeString(vx_string("\x30\x42", 2)).c_str()));
  FT_Face face = font->GetFont().GetFace();
  ASSERT_NE(nullptr, face) << "no substitute face for Japanese text";
  int glyph = font->GlyphFromCharCode(0x3042);
  EXPECT_GT(glyph, 0);
  // The glyph must be the one the face's own charmap gives for the Unicode value. A CID used as a
  // glyph index would point to some other glyph.
  EXPECT_EQ((FT_UInt)glyph, FT_Get_Char_Index(face, 0x3042));
  // The caller owns the returned path, so the unique_ptr frees it.
  std::unique_ptr<vx_path> path(font->LoadGlyphPath(0x3042));
  EXPECT_NE(nullptr, path);
}

// Vertical forms of Japanese substitutes: the fixed transforms by CID.
TEST_F(GlyphMapTest, Japan1VerticalTransforms) {
  std::string dir = FixtureDir();
  ASSERT_FALSE(dir.empty());
  std::string program;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/unicode.ttf", &program));
  const char* japan1 = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>";
  struct {
    const char* name;
    std::string descendant;
    std::vector<std::string> extra;
    uint16_t cid;
    // The raw table bytes as numbers from 0 to 255, not yet turned into signed factors.
    std::vector<int> matrix;  // empty: none
  } cases[] = {
      {"substitute",
       std::string("<< /Subtype /CIDFontType2 /BaseFont /Mincho ") + japan1 + " >>",
       {},
       97,
       {129, 0, 0, 127, 55, 0}},
      {"substitute range end",
       std::string("<< /Subtype /CIDFontType2 ") + japan1 + " >>",
       {},
       7898,
       {0, 129, 127, 0, 17, 127}},
      {"substitute last",
       std::string("<< /Subtype /CIDFontType2 ") + japan1 + " >>",
       {},
       8819,
       {0, 129, 127, 0, 218, 108}},
      {"no record", std::string("<< /Subtype /CIDFontType2 ") + japan1 + " >>", {}, 98, {}},
      {"not Japan1",
       "<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) >> >>",
       {},
       97,
       {}},
      {"embedded",
       std::string("<< /Subtype /CIDFontType2 /FontDescriptor 5 0 R ") + japan1 + " >>",
       {"<< /Type /FontDescriptor /Flags 4 /FontFile2 6 0 R >>", Stream(program)},
       97,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The descendant has to come first to be object 4. In the embedded row the descriptor and the
    // program then become objects 5 and 6, as its text expects.
    std::vector<std::string> extra = {c.descendant};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    font_doc doc(
        "<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-V /DescendantFonts [4 0 R] >>", extra);
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    // The cast is unchecked and relies on /Subtype /Type0 giving a CID font.
    pdf_cid_font* cid = static_cast<pdf_cid_font*>(font.get());
    const uint8_t* m = cid->GetCIDTransform(c.cid);
    // Null means the glyph is drawn without a transform. Three rows expect it: CID 98, right
    // beside 97 but without a record, a font of another ordering, and an embedded font, whose
    // glyphs are not adjusted.
    if (c.matrix.empty()) {
      EXPECT_EQ(nullptr, m);
      continue;
    }
    ASSERT_NE(nullptr, m);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.matrix[i], m[i]) << i;
    vx_rect box;
    // Identity-V makes the code equal to the CID, so the CID can be passed as the code.
    font->GetCharBBox(c.cid, box);
    // A transform may mirror or turn the glyph, as the byte 129 is a negative factor. The box must
    // still come out with its edges in order.
    EXPECT_GE(box.top, box.bottom);
    EXPECT_GE(box.right, box.left);
  }
  // Bytes up to 127 are positive 127ths, and higher ones count down from 255, which is 0: 129 is
  // 129 - 255 = -126, so -126/127. The first matrix above, 129 0 0 127 55 0, thus reads as about
  // -0.99, 0, 0, 1, 0.43, 0.
  EXPECT_FLOAT_EQ(-126.0f / 127, pdf_cid_font::CIDTransformToFloat(129));
  EXPECT_FLOAT_EQ(0.0f, pdf_cid_font::CIDTransformToFloat(255));
  EXPECT_FLOAT_EQ(1.0f, pdf_cid_font::CIDTransformToFloat(127));
}

}  // namespace
