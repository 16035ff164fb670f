// Fonts of the corpus against pdffonts: subtype, base font and whether the
// program is embedded, font by font (by object number).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../pdf_open_test_util.h"
#include "pdf/pdf_font.h"

namespace {

struct listed_font {
  std::string name, type;
  bool embedded;
  unsigned objnum;
};

// Rows of pdffonts; the columns are fixed-width up to the type, then words.
std::vector<listed_font> PdfFonts(const std::string& path, bool* ok) {
  std::string out;
  *ok = vxtest::RunCommand("pdffonts " + vxtest::ShellQuote(path) + " 2>/dev/null", &out) == 0;
  std::vector<listed_font> fonts;
  std::istringstream lines(out);
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (row++ < 2 || line.size() < 55) continue;
    listed_font f;
    f.name = line.substr(0, line.find(' '));
    f.type = line.substr(37, 17);
    f.type.erase(f.type.find_last_not_of(' ') + 1);
    std::istringstream rest(line.substr(71));
    std::string emb, sub, uni;
    rest >> emb >> sub >> uni >> f.objnum;
    f.embedded = emb == "yes";
    fonts.push_back(f);
  }
  return fonts;
}

int TypeOf(const std::string& listed) {
  if (listed.compare(0, 3, "CID") == 0) return PDFFONT_CIDFONT;
  if (listed.compare(0, 8, "TrueType") == 0) return PDFFONT_TRUETYPE;
  if (listed == "Type 3") return PDFFONT_TYPE3;
  return PDFFONT_TYPE1;
}

TEST(FontCorpus, AgreesWithPdffonts) {
  pdfopen::context_scope context;
  ASSERT_TRUE(vxtest::RequireTool("pdffonts"));
  std::vector<std::string> files = vxtest::CorpusPdfFiles();
  ASSERT_FALSE(files.empty());
  int compared = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(vxtest::CorpusCaseName(path));
    bool ok = false;
    std::vector<listed_font> fonts = PdfFonts(path, &ok);
    if (!ok) continue;  // pdffonts cannot open it (a password): nothing listed
    pdfopen::opened file(pdfopen::ReadAll(path));
    if (fonts.empty()) continue;
    ASSERT_NE(nullptr, file.doc());
    for (const listed_font& f : fonts) {
      SCOPED_TRACE(f.name + " " + std::to_string(f.objnum));
      pdf_object* obj = file.doc()->GetIndirectObject(f.objnum);
      ASSERT_NE(nullptr, obj);
      ASSERT_EQ(PDFOBJ_DICTIONARY, obj->GetType());
      std::unique_ptr<pdf_font> font(pdf_font::CreateFontF(file.doc(), obj->GetDict()));
      ASSERT_NE(nullptr, font);
      EXPECT_EQ(TypeOf(f.type), font->GetFontType());
      EXPECT_EQ(f.name == "[none]" ? std::string() : f.name, font->GetBaseFont().c_str());
      // A Type 3 font's glyphs are always in the file.
      bool embedded = font->IsEmbedded() || font->GetFontType() == PDFFONT_TYPE3;
      EXPECT_EQ(f.embedded, embedded);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
