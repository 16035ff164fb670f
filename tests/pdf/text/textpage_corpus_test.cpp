// Text pages of the whole corpus against pdftotext -raw, both ways: the
// characters we extract are in its text and its characters in ours, page
// by page, white space aside; over the corpus at least 99 in 100 agree.
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>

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

namespace {

// The words pdftotext boxes on corpus pages: the character at a box's
// centre belongs to a word of the same text, whose characters' boxes lie
// within half a point of the tool's box. Only words of letters and digits
// count (pdftotext keeps punctuation in words; ours stands alone). The
// words we do not find are pdftotext's own: the raw codes it writes for
// TeX symbols it has no name for ("6" for the slash of "≠", "0" for a
// prime), and the letters of raised logos it splits off ("LaTeX").
TEST(TextPageCorpus, WordBoxesAgreeWithPdftotextBbox) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("pdftotext");
  long counted = 0, found = 0, boxed = 0;
  for (const std::string& path : vxtest::CorpusPdfFiles()) {
    VX_REQUIRE_FILE(path);
    pdfopen::open_file file(path);
    if (!file.ok() || textpage::ToolCannotRead(path) || textpage::CopyRefused(path)) continue;
    long file_counted = 0, file_found = 0, file_boxed = 0;
    std::string first_miss;
    for (int i = 0; i < file.doc()->GetPageCount(); i++) {
      bool ok = false;
      std::vector<textpage::word_box> words = textpage::PdftotextWords(path, i + 1, &ok);
      if (!ok) break;
      textpage::parsed_page page(file.doc(), i);
      if (!page.ok) continue;
      vx_matrix to_tool = page.page.GetPageMatrix(), from_tool;
      to_tool.Concat(vx_matrix(1, 0, 0, -1, 0, page.page.GetPageHeight()));
      from_tool.SetInverse(to_tool);
      for (const textpage::word_box& w : words) {
        bool plain = !w.text.empty();
        for (char ch : w.text) plain = plain && isalnum((unsigned char)ch);
        if (!plain) continue;
        file_counted++;
        float x = (float)(w.left + w.right) / 2, y = (float)(w.top + w.bottom) / 2;
        from_tool.TransformPoint(x, y);
        int index = page.text.GetIndexAtPoint(x, y), first = 0, last = 0;
        if (index < 0 || !page.text.GetWordRange(index, first, last) ||
            textpage::Utf8(page.text.GetText(first, last - first + 1)) != w.text) {
          if (first_miss.empty()) first_miss = w.text + " on page " + std::to_string(i + 1);
          continue;
        }
        file_found++;
        pdf_rect box = page.text.GetChar(first)->m_BBox;
        for (int k = first + 1; k <= last; k++) box.Union(page.text.GetChar(k)->m_BBox);
        box.Transform(to_tool);
        if (fabs(box.left - w.left) <= 0.5 && fabs(box.right - w.right) <= 0.5 &&
            fabs(box.bottom - w.top) <= 0.5 && fabs(box.top - w.bottom) <= 0.5)
          file_boxed++;
      }
    }
    printf("%s: %ld words, %ld found, %ld boxed%s%s\n", path.c_str(), file_counted, file_found,
           file_boxed, first_miss.empty() ? "" : ", first missed: ", first_miss.c_str());
    counted += file_counted;
    found += file_found;
    boxed += file_boxed;
  }
  printf("corpus: %ld words, %ld found, %ld boxed\n", counted, found, boxed);
  EXPECT_GE(found * 100, counted * 95);
  EXPECT_GE(boxed * 100, found * 97);
}

}  // namespace
