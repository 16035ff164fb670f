// Glyph origins of every corpus page against mutool's and pdftotext's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "text_glyphs.h"

namespace {

class TextCorpusTest : public ::testing::TestWithParam<std::string> {};

// Every glyph we place lies within half a point of one mutool places, and
// the words pdftotext finds start at our glyphs: all but a few in a hundred
// (math fonts, where pdftotext widens a word's box to the left of the
// first glyph's origin).
TEST_P(TextCorpusTest, GlyphOriginsAgreeWithTools) {
  pdfopen::context_scope context;
  VX_REQUIRE_FILE(GetParam());
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftotext");
  pdfopen::open_file file(GetParam());
  if (!file.ok()) return;  // encrypted or broken files are the parser's tests
  pdf_document* doc = file.doc();
  int words_counted = 0, words_missed = 0;
  std::string first_word;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    ASSERT_TRUE(page.IsParsed());
    std::vector<textglyphs::glyph> all, ours;
    textglyphs::CollectGlyphs(&page, textglyphs::PageToDevice(page), all);
    // Glyphs outside the page, or starting too close to its edge to show
    // on it, are not reported by the tools.
    for (const textglyphs::glyph& g : all)
      if (g.x >= 0 && g.y >= 0 && g.x <= page.GetPageWidth() - 1 && g.y <= page.GetPageHeight())
        ours.push_back(g);
    bool ok = false;
    std::vector<textglyphs::glyph> theirs = textglyphs::MutoolGlyphs(GetParam(), i + 1, &ok);
    if (!ok) return;  // a file the tools cannot read (a broken page tree)
    std::string first;
    EXPECT_EQ(0, textglyphs::CountUnmatched(ours, theirs, 0.5, &first))
        << "of " << ours.size() << ", first at " << first;
    std::vector<textglyphs::word> words = textglyphs::PdftotextWords(GetParam(), i + 1, &ok);
    if (!ok) return;
    int counted = 0;
    words_missed += textglyphs::CountWordsWithoutGlyph(words, ours, 0.5, &counted,
                                                       first_word.empty() ? &first_word : nullptr);
    words_counted += counted;
  }
  EXPECT_LE(words_missed * 100, words_counted)
      << words_missed << " of " << words_counted << " words, first at " << first_word;
}

INSTANTIATE_TEST_SUITE_P(Corpus, TextCorpusTest, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace
