// Text pages of the whole corpus against pdftotext -raw, both ways: the
// characters we extract are in its text and its characters in ours, page
// by page, white space aside; over the corpus at least 99 in 100 agree.
#include <gtest/gtest.h>

#include <string>

#include "../pdf_open_test_util.h"
#include "textpage_util.h"

namespace {

TEST(TextPageCorpus, AgreesWithPdftotextRawBothWays) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("pdftotext");
  std::vector<std::string> files = vxtest::CorpusPdfFiles();
  ASSERT_FALSE(files.empty());
  long ours_total = 0, theirs_total = 0, ours_missing = 0, theirs_missing = 0;
  int files_read = 0;
  for (const std::string& path : files) {
    VX_REQUIRE_FILE(path);
    SCOPED_TRACE(path);
    pdfopen::open_file file(path);
    if (!file.ok()) continue;  // encrypted or broken files are the parser's tests
    pdf_document* doc = file.doc();
    files_read++;
    if (textpage::CopyRefused(path)) {
      // The tool honours a copy ban; our text of such a file is what the
      // reader's copy switch and the document's permission then guard.
      printf("%s: pdftotext refuses to copy\n", path.c_str());
      continue;
    }
    if (textpage::ToolCannotRead(path)) {
      printf("%s: pdftotext cannot read its pages\n", path.c_str());
      continue;
    }
    for (int i = 0; i < doc->GetPageCount(); i++) {
      std::string theirs;
      if (!textpage::Pdftotext(path, i + 1, "-raw", &theirs)) break;
      textpage::parsed_page page(doc, i, true);
      if (!page.ok) continue;
      std::vector<uint32_t> a = textpage::CodePoints(textpage::Utf8(page.text.GetText()));
      std::vector<uint32_t> b = textpage::CodePoints(theirs);
      std::string not_in_theirs, not_in_ours;
      int m1 = textpage::CountMissing(a, b, &not_in_theirs);
      int m2 = textpage::CountMissing(b, a, &not_in_ours);
      ours_total += (long)a.size();
      theirs_total += (long)b.size();
      ours_missing += m1;
      theirs_missing += m2;
      if (m1 + m2 > 0)
        printf("%s page %d: %d of %zu ours not in theirs (%s), %d of %zu theirs not in ours (%s)\n",
               path.c_str(), i + 1, m1, a.size(), not_in_theirs.c_str(), m2, b.size(),
               not_in_ours.c_str());
    }
  }
  EXPECT_GT(files_read, 20);
  printf("corpus: %ld of %ld ours not in theirs, %ld of %ld theirs not in ours\n", ours_missing,
         ours_total, theirs_missing, theirs_total);
  EXPECT_LE(ours_missing * 100, ours_total);
  EXPECT_LE(theirs_missing * 100, theirs_total);
}

}  // namespace

namespace {

// TeX-made files whose embedded Type 1 fonts carry their own encodings
// and neither Encoding nor ToUnicode: their text, maths and leader dots
// come from the programs' glyph names. Every character pdftotext finds on
// a page is in ours, and ours in its text.
TEST(TextPageCorpus, BuiltInEncodingsOfTeXFonts) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("pdftotext");
  const char* const files[] = {
      "003-pdflatex-image/pdflatex-image.pdf", "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
      "006-pdflatex-outline/pdflatex-outline.pdf", "026-latex-multicolumn/multicolumn.pdf"};
  for (const char* name : files) {
    std::string path = pdfopen::Corpus(name);
    VX_REQUIRE_FILE(path);
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok()) << name;
    for (int i = 0; i < file.doc()->GetPageCount(); i++) {
      SCOPED_TRACE(std::string(name) + " page " + std::to_string(i + 1));
      std::string theirs;
      ASSERT_TRUE(textpage::Pdftotext(path, i + 1, "-raw", &theirs));
      textpage::parsed_page page(file.doc(), i, true);
      std::vector<uint32_t> a = textpage::CodePoints(textpage::Utf8(page.text.GetText()));
      std::vector<uint32_t> b = textpage::CodePoints(theirs);
      ASSERT_FALSE(b.empty());
      std::string sample;
      EXPECT_EQ(textpage::CountMissing(b, a, &sample), 0) << sample;
      EXPECT_EQ(textpage::CountMissing(a, b, &sample), 0) << sample;
    }
  }
}

}  // namespace
