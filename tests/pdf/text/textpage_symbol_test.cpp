// Non-embedded Symbol and ZapfDingbats: every code of their built-in
// encodings (and of Differences naming their glyphs) gives the character
// pdftotext gives, cell by cell, both ways.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "../pdf_open_test_util.h"
#include "textpage_util.h"

namespace {

// Codes 32..255 in a grid of 16 columns: each code its own word.
const int kFirst = 32, kColumns = 16;
const float kLeft = 20, kTop = 760, kColumn = 36, kRow = 50;

std::string GridContent() {
  std::string content;
  char op[96];
  for (int code = kFirst; code < 256; code++) {
    int r = (code - kFirst) / kColumns, c = (code - kFirst) % kColumns;
    snprintf(op, sizeof op, "BT /F 12 Tf %g %g Td <%02X> Tj ET\n", kLeft + c * kColumn,
             kTop - r * kRow, code);
    content += op;
  }
  return content;
}

std::string WriteGrid(const std::string& name, const std::string& font) {
  const std::string content = GridContent();
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F " + font +
          " >> >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

int CodeAt(float x, float baseline) {
  int c = (int)lroundf((x - kLeft) / kColumn), r = (int)lroundf((kTop - baseline) / kRow);
  if (c < 0 || c >= kColumns || r < 0) return -1;
  int code = kFirst + r * kColumns + c;
  return code < 256 ? code : -1;
}

std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& e : kEntities) {
    for (size_t at = s.find(e.first); at != std::string::npos; at = s.find(e.first, at + 1))
      s.replace(at, strlen(e.first), e.second);
  }
  return s;
}

struct known_difference {
  const char* ours;
  const char* theirs;
};

// Where the two differ by design, each side as it stands: the URW Symbol
// puts its apple at 0x80, and Symbol has the euro at 0xA0; pdftotext knows
// neither.
const std::map<int, known_difference> kSymbolDifferences = {
    {0x80, {"\xEF\xA3\xBF", ""}},
    {0xA0, {"\xE2\x82\xAC", ""}},
};

struct font_case {
  const char* name;
  const char* font;
  // Codes whose characters must be there (UTF-8), whatever the tool says.
  std::map<int, const char*> expected;
  std::map<int, known_difference> known;
};

TEST(TextPageSymbolFonts, EveryCodeAsPdftotextGivesIt) {
  VX_REQUIRE_TOOL("pdftotext");
  pdfopen::context_scope context;
  const font_case cases[] = {
      {"zapf",
       "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>",
       {{0x33, "\xE2\x9C\x93"},
        {0x34, "\xE2\x9C\x94"},
        {0x6E, "\xE2\x96\xA0"},
        {0xA8, "\xE2\x99\xA3"}}},
      {"symbol",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>",
       {{0x61, "\xCE\xB1"}, {0xA5, "\xE2\x88\x9E"}},
       kSymbolDifferences},
      // Differences naming the font's own glyphs, by their list names and
      // by names only ZapfDingbats knows.
      {"zapf differences",
       "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [65 "
       "/a20 /a19 /a71 /a110] >> >>",
       {{0x41, "\xE2\x9C\x94"}, {0x42, "\xE2\x9C\x93"}, {0x43, "\xE2\x97\x8F"}}},
      {"symbol differences",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences [65 /beta "
       "/heart] >> >>",
       {{0x41, "\xCE\xB2"}, {0x42, "\xE2\x99\xA5"}},
       kSymbolDifferences},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteGrid(std::string("symbol_") + c.name + ".pdf", c.font);
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    textpage::parsed_page page(file.doc(), 0);
    ASSERT_TRUE(page.ok);
    std::map<int, std::string> ours, theirs;
    for (int i = 0; i < page.text.CountChars(); i++) {
      const pdf_textpage_char* ch = page.text.GetChar(i);
      if (!ch || ch->m_Flag != PDFTEXT_CHAR_NORMAL || ch->m_Unicode <= ' ') continue;
      int code = CodeAt(ch->m_Origin.x, ch->m_Origin.y);
      ASSERT_GE(code, 0);
      textunicode::AppendUtf8(ours[code], ch->m_Unicode);
    }
    bool ok = false;
    for (const textpage::word_box& w : textpage::PdftotextWords(path, 1, &ok)) {
      // A word's middle lies about a third of the size above its baseline.
      int code = CodeAt((float)w.left, 792 - (float)(w.top + w.bottom) / 2 - 4);
      ASSERT_GE(code, 0) << w.text;
      theirs[code] += Unescape(w.text);
    }
    ASSERT_TRUE(ok);
    for (const auto& e : c.expected) EXPECT_EQ(ours[e.first], e.second) << "code " << e.first;
    int compared = 0;
    for (int code = kFirst; code < 256; code++) {
      auto known = c.known.find(code);
      if (known != c.known.end()) {
        EXPECT_EQ(ours[code], known->second.ours) << "code " << code;
        EXPECT_EQ(theirs[code], known->second.theirs) << "code " << code;
        continue;
      }
      if (ours.count(code) && theirs.count(code)) compared++;
      EXPECT_EQ(ours[code], theirs[code]) << "code " << code;
    }
    // Most of the set has characters: a table that lost them fails here.
    EXPECT_GT(compared, 150);
  }
}

}  // namespace
