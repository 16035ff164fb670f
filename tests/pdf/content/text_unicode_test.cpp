// The text of every text object of every corpus page, decoded through its
// font, against `pdftotext -raw` for the same page, whitespace aside and
// ligatures spelt out. Codes of embedded fonts whose names only the font
// program knows (built-in encodings without ToUnicode) have no text here
// yet; pdftotext also adds the text of annotations, reorders right-to-left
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
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

namespace {

// UTF-8 of a code point.
void AppendUtf8(std::string& out, uint32_t u) {
  if (u < 0x80) {
    out += (char)u;
  } else if (u < 0x800) {
    out += (char)(0xC0 | u >> 6);
    out += (char)(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += (char)(0xE0 | u >> 12);
    out += (char)(0x80 | (u >> 6 & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
  } else {
    out += (char)(0xF0 | u >> 18);
    out += (char)(0x80 | (u >> 12 & 0x3F));
    out += (char)(0x80 | (u >> 6 & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
  }
}

// The text of the list's text objects in content order, forms included,
// without whitespace; a code without text gives nothing and is counted.
// Objects placed off the page are left out, as pdftotext leaves them.
void PageText(const pdf_pageobjects* list, const pdf_rect& page, std::string& out, int* undecoded,
              bool* rtl) {
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = list->GetNextObject(pos);
    if (obj->m_Type == PDFPAGE_FORM && static_cast<pdf_pageobject_form*>(obj)->m_pForm)
      PageText(static_cast<pdf_pageobject_form*>(obj)->m_pForm, page, out, undecoded, rtl);
    if (obj->m_Type != PDFPAGE_TEXT) continue;
    if (!page.Contains(static_cast<pdf_pageobject_text*>(obj)->GetPosX(),
                       static_cast<pdf_pageobject_text*>(obj)->GetPosY()))
      continue;
    pdf_pageobject_text* text = static_cast<pdf_pageobject_text*>(obj);
    pdf_font* font = text->m_TextState.IsNull() ? nullptr : text->m_TextState->m_pFont;
    if (!font) continue;
    for (int i = 0; i < text->CountChars(); i++) {
      uint32_t code = 0;
      float kerning = 0;
      text->GetCharInfo(i, code, kerning);
      vx_wstring u = font->UnicodeFromCharCode(code);
      if (u.IsEmpty()) ++*undecoded;
      for (int k = 0; k < u.GetLength(); k++) {
        uint32_t c = (uint32_t)u.GetAt(k);
        static const char* const ligatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
        if (c >= 0xFB00 && c <= 0xFB06)
          out += ligatures[c - 0xFB00];
        else if (c > ' ' && !(c >= 0xE000 && c <= 0xF8FF) && c < 0xF0000)
          AppendUtf8(out, c);
        // Right-to-left or private-use text: not comparable in order.
        if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) *rtl = true;
      }
    }
  }
}

// The bytes of `a` that `b` holds fewer times.
std::string Missing(const std::string& a, const std::string& b) {
  int counts[256] = {0};
  for (char c : b) counts[(unsigned char)c]++;
  std::string out;
  for (char c : a)
    if (counts[(unsigned char)c]-- <= 0) out += c;
  return out;
}

std::string WithoutSpace(const std::string& s) {
  std::string out;
  for (char c : s)
    if ((unsigned char)c > ' ') out += c;
  return out;
}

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
    theirs = WithoutSpace(theirs);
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
