// The text of CID-keyed CJK fixtures, decoded through their fonts, against
// `pdftotext -raw` and `mutool draw -F txt`, whitespace aside. The fixtures
// (written by tests/data/pdf/fonts/make_cjk_fixtures.py) embed a Noto Sans
// CJK SC subset and show two runs horizontally and vertically through
// Identity CMaps with a ToUnicode map and through the UCS-2 GB CMaps
// without one, where text comes from the CMap and the GB1 collection.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "text_glyphs.h"
#include "text_unicode.h"

namespace {

struct cjk_case {
  const char* file;
  // What the runs read as. Codes of the UCS-2 CMaps are the characters
  // themselves, in vertical runs too, where the tools give some punctuation
  // as the collection's vertical presentation forms instead.
  const char* text;
};

const cjk_case kCases[] = {
    {"cjk_identity_h.pdf", "临床试验表格（第3号）。受试者，访视"},
    {"cjk_identity_v.pdf", "临床试验表格（第3号）。受试者，访视"},
    {"cjk_unigb_h.pdf", "临床试验表格（第3号）。受试者，访视"},
    {"cjk_unigb_v.pdf", "临床试验表格（第3号）。受试者，访视"},
};

// pdftotext reads the vertical punctuation of the GB1 collection as the
// vertical presentation forms, mutool some of it; compare such pairs as one.
std::string FoldVerticalForms(const std::string& s) {
  static const char* const kPairs[][2] = {
      {"︐", "，"}, {"︑", "、"}, {"︒", "。"}, {"︓", "："}, {"︔", "；"}, {"︕", "！"},
      {"︖", "？"}, {"︗", "〖"}, {"︘", "〗"}, {"︙", "…"},  {"︱", "—"},  {"︵", "（"},
      {"︶", "）"}, {"︷", "｛"}, {"︸", "｝"}, {"︹", "〔"}, {"︺", "〕"}, {"︻", "【"},
      {"︼", "】"}, {"︽", "《"}, {"︾", "》"}, {"︿", "〈"}, {"﹀", "〉"}, {"﹁", "「"},
      {"﹂", "」"}, {"﹃", "『"}, {"﹄", "』"}};
  std::string out = s;
  for (const auto& pair : kPairs) {
    std::string from = pair[0], to = pair[1];
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
      out.replace(at, from.size(), to);
  }
  return out;
}

class TextCjkTest : public ::testing::TestWithParam<cjk_case> {};

TEST_P(TextCjkTest, AgreesWithPdftotextAndMutool) {
  pdfopen::context_scope context;
  std::string path = vxtest::DataDir() + "/pdf/fonts/cjk/" + GetParam().file;
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("mutool");
  pdfopen::open_file file(path);
  ASSERT_TRUE(file.ok());
  ASSERT_EQ(1, file.doc()->GetPageCount());
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  std::string ours;
  int undecoded = 0;
  bool rtl = false;
  textunicode::PageText(&page, page.GetPageBBox(), ours, &undecoded, &rtl);
  EXPECT_EQ(0, undecoded);
  EXPECT_EQ(GetParam().text, ours);

  std::string poppler, mupdf;
  ASSERT_EQ(0, vxtest::RunCommand(
                   "pdftotext -q -raw -nopgbrk " + vxtest::ShellQuote(path) + " - 2>/dev/null",
                   &poppler));
  EXPECT_EQ(FoldVerticalForms(textunicode::WithoutSpace(poppler)), FoldVerticalForms(ours));
  ASSERT_EQ(0,
            vxtest::RunCommand(
                "mutool draw -q -F txt -o - " + vxtest::ShellQuote(path) + " 2>/dev/null", &mupdf));
  EXPECT_EQ(FoldVerticalForms(textunicode::WithoutSpace(mupdf)), FoldVerticalForms(ours));
}

// Where each glyph is drawn: vertical runs advance down the page, with
// each glyph's origin moved from the vertical one by the font's DW2/W2.
TEST_P(TextCjkTest, GlyphOriginsAgreeWithMutool) {
  pdfopen::context_scope context;
  std::string path = vxtest::DataDir() + "/pdf/fonts/cjk/" + GetParam().file;
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("mutool");
  pdfopen::open_file file(path);
  ASSERT_TRUE(file.ok());
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  std::vector<textglyphs::glyph> ours;
  textglyphs::CollectGlyphs(&page, textglyphs::PageToDevice(page), ours);
  bool ok = false;
  std::vector<textglyphs::glyph> theirs = textglyphs::MutoolGlyphs(path, 1, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(theirs.size(), ours.size());
  std::string first;
  EXPECT_EQ(0, textglyphs::CountUnmatched(ours, theirs, 0.05, &first)) << first;
  EXPECT_EQ(0, textglyphs::CountUnmatched(theirs, ours, 0.05, &first)) << first;
}

// The committed fixtures are what their generator writes from the
// installed Noto face and GB1 CMaps.
TEST(TextCjkFixtures, GeneratorWritesTheCommittedFiles) {
  VX_REQUIRE_TOOL("python3");
  VX_REQUIRE_FILE("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  VX_REQUIRE_FILE("/usr/share/poppler/cMap/Adobe-GB1/UniGB-UCS2-V");
  std::string out = vxtest::ScratchDir() + "/cjk_fixtures";
  std::string script = vxtest::DataDir() + "/pdf/fonts/make_cjk_fixtures.py";
  ASSERT_EQ(0, vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(out) + " && python3 " +
                                  vxtest::ShellQuote(script) + " " + vxtest::ShellQuote(out)));
  for (const cjk_case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string fresh, committed;
    ASSERT_TRUE(vxtest::ReadFile(out + "/" + c.file, &fresh));
    ASSERT_TRUE(vxtest::ReadFile(vxtest::DataDir() + "/pdf/fonts/cjk/" + c.file, &committed));
    EXPECT_TRUE(fresh == committed);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextCjkTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<cjk_case>& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
