// The text of every text object of every corpus page, decoded through its
// font, against `pdftotext -raw` for the same page, whitespace aside and
// ligatures spelt out, accents aside (TeX draws them as glyphs of their
// own, which pdftotext combines with the letters below). pdftotext also
// adds the text of annotations, reorders right-to-left
// text and reads private-use values of ToUnicode maps its own way. So every
// character we decode (private-use ones aside) must be in pdftotext's text
// as often, and on pages where every code decodes, with no annotations and
// no right-to-left text, the two texts must be equal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "text_unicode.h"

namespace {

using textunicode::Missing;
using textunicode::PageText;
using textunicode::WithoutSpace;

class TextUnicodeCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TextUnicodeCorpusTest, AgreesWithPdftotextRaw) {
  pdfopen::context_scope context;
  VX_REQUIRE_FILE(GetParam());
  VX_REQUIRE_TOOL("pdftotext");
  pdfopen::open_file file(GetParam());
  if (!file.ok()) return;  // encrypted or broken files are the parser's tests
  pdf_document* doc = file.doc();
  std::string info;
  vxtest::RunCommand("pdfinfo " + vxtest::ShellQuote(GetParam()) + " 2>/dev/null", &info);
  // A file whose page tree the tool reads otherwise (a broken one).
  size_t at = info.find("Pages:");
  if (at == std::string::npos || atoi(info.c_str() + at + 6) != doc->GetPageCount()) return;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    std::string theirs, n = std::to_string(i + 1);
    if (vxtest::RunCommand("pdftotext -q -raw -nopgbrk -f " + n + " -l " + n + " " +
                               vxtest::ShellQuote(GetParam()) + " - 2>/dev/null",
                           &theirs) != 0)
      return;  // a file the tool cannot read
    pdf_page page;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    std::string ours;
    int undecoded = 0;
    bool rtl = false;
    PageText(&page, page.GetPageBBox(), ours, &undecoded, &rtl);
    theirs = WithoutSpace(textunicode::WithoutAccents(theirs));
    EXPECT_EQ(Missing(ours, theirs), "");
    if (undecoded == 0 && !rtl && !dict->KeyExist("Annots")) {
      EXPECT_EQ(ours, theirs);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TextUnicodeCorpusTest,
                         ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace
