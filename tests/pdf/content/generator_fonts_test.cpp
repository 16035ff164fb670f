// A page written by the generator with text in fonts added to the
// document (system TrueType faces by character set, CJK faces over
// predefined CMaps, standard Type 1 fonts), checked with pdffonts,
// pdftotext and qpdf's JSON.
#include <gtest/gtest.h>
#include <json/json.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "vx/vx_font.h"

using namespace pdfopen;

namespace {

// One table drives the whole suite: a font is made from each row, the row's text goes onto a
// single page, and the saved file is read back by outside tools whose reports are compared with
// the same row. The page is written once in the suite setup, which leaves the path, an error text
// and a map from label to font object number for the tests to share. Labels must therefore be
// unique, and each test asserts that the error is empty before it relies on the map.
struct font_line {
  const char* label;  // how the test names it
  int charset;        // -1: a standard font
  bool vertical;
  const char* face;
  // Codes in the font's own encoding, not UTF-8: in the GBK rows two bytes make one character, so
  // \xD6\xD0 is a single code.
  std::string bytes;  // the codes shown
  const char* text;   // what pdftotext prints (UTF-8)
  const char* type;   // pdffonts' type column
  const char* encoding;
};

// Row order sets the position on the page. A new row also enters two totals, the number of fonts
// pdffonts lists and the length of the printed text, and needs a font object of its own because
// the listing is keyed by object number.
std::vector<font_line> Lines() {
  return {
      {"ansi", 0, false, "Arial", "Hello Arial", "Hello Arial", "TrueType", "WinAnsi"},
      {"symbol", 2, false, "Arial", "Symbol set", "Symbol set", "TrueType", "WinAnsi"},
      // Привет in code page 1251.
      {"cyrillic", 204, false, "Arial", "\xCF\xF0\xE8\xE2\xE5\xF2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "TrueType", "Custom"},
      // 中文 in GBK.
      {"gbk-h", 134, false, "Noto Sans CJK SC", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87",
       "CID TrueType", "GBK-EUC-H"},
      {"gbk-v", 134, true, "Noto Sans CJK SC", "\xCE\xC4\xD7\xD6", "\xE6\x96\x87\xE5\xAD\x97",
       "CID TrueType", "GBK-EUC-V"},
      {"helvetica", -1, false, "Helvetica", "Standard Helvetica", "Standard Helvetica", "Type 1",
       "WinAnsi"},
  };
}

// A negative charset takes the standard font path and loads no face. A null result is left for
// WriteFontPage to report.
pdf_font* MakeFont(pdf_document* doc, const font_line& line) {
  if (line.charset < 0) {
    pdf_font_encoding winansi(PDFFONT_ENCODING_WINANSI);
    return doc->AddStandardFont(line.face, &winansi);
  }
  // GBK, charset 134, is the one row kind with an explicit code page; the Cyrillic row passes 0
  // here and is told apart by the charset given to AddFont.
  int code_page = line.charset == 134 ? 936 : 0;
  vx_font face;
  face.LoadSubst(line.face, 1, 0, 0, 0, code_page, line.vertical ? 1 : 0);
  return doc->AddFont(&face, line.charset, line.vertical ? TRUE : FALSE);
}

// The fonts' page: one text object per line, written by the generator.
std::string WriteFontPage(const std::string& path, std::map<std::string, uint32_t>* font_objs) {
  // Declared first so that it is destroyed last, after the page, generator and creator that were
  // handed pointers to it or to the page.
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_dictionary* page_dict = doc.CreateNewPage(0);
  page_dict->SetAtRect("MediaBox", pdf_rect(0, 400, 0, 400));
  pdf_page page;
  page.Load(&doc, page_dict, FALSE);
  // Rows step down by 40 from here: 360, 320, 280, 240, then a slot the vertical row leaves empty,
  // and Helvetica at 160, all inside the 400 unit page.
  float y = 360;
  for (const font_line& line : Lines()) {
    pdf_font* font = MakeFont(&doc, line);
    // An early return saves no file; the message ends up in error_ and stops every test of the
    // suite.
    if (!font) return std::string("no font for ") + line.label;
    (*font_objs)[line.label] = font->GetFontDict()->GetObjNum();
    pdf_pageobject_text* text = new pdf_pageobject_text;
    text->DefaultStates();
    pdf_text_state_data* state = text->m_TextState.GetModify();
    state->m_pFont = font;
    state->m_FontSize = 14;
    // The length is passed along, so the bytes are counted and not measured up to a zero.
    text->SetText(vx_string(line.bytes.c_str(), (int)line.bytes.size()));
    // The vertical column starts near the top right corner and runs down there, clear of the
    // horizontal rows that start at x 20.
    float x = line.vertical ? 350 : 20;
    text->SetPosition(x, line.vertical ? 380 : y);
    text->CalcPositionData(nullptr, nullptr, 1, 0);
    page.AddObject(text);
    y -= 40;
  }
  pdf_content_generator generator(&page);
  // This has to follow the last AddObject and precede the save: the creator is given just the
  // document, while the text so far exists as page objects.
  generator.GenerateContent();
  pdf_creator creator(&doc);
  if (!creator.Create(path.c_str(), 0)) return "not saved";
  return "";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Runs of white space count as one break, so column padding disappears, but a type such as "Type
// 1" becomes two words that the caller has to join again.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

Json::Value QpdfObjects(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path), &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::parseFromStream(builder, in, &root, &errors);
  // In qpdf's JSON the "qpdf" array holds a header first and the map of objects second.
  return root["qpdf"][1];
}

// Object 7 is looked up as "obj:7 0 R"; generation 0 fits a newly created file. A missing key
// gives a null value, not an exception, so callers test the result with isObject.
Json::Value Obj(const Json::Value& objects, uint32_t num) {
  return objects["obj:" + std::to_string(num) + " 0 R"]["value"];
}

class GeneratorFonts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = vxtest::ScratchDir() + "/generator-fonts.pdf";
    // Needed just while the page is built and saved; the tests work on the finished file through
    // outside tools.
    context_scope ctx;
    error_ = WriteFontPage(path_, &fonts_);
  }
  static std::string path_;
  static std::string error_;
  static std::map<std::string, uint32_t> fonts_;
};
std::string GeneratorFonts::path_;
std::string GeneratorFonts::error_;
std::map<std::string, uint32_t> GeneratorFonts::fonts_;

TEST_F(GeneratorFonts, QpdfFindsNoProblem) {
  ASSERT_EQ(error_, "");
  EXPECT_EQ(QpdfProblems(path_), "");
}

TEST_F(GeneratorFonts, PdffontsListsEachFont) {
  ASSERT_EQ(error_, "");
  ASSERT_TRUE(vxtest::RequireTool("pdffonts"));
  std::string out;
  vxtest::RunCommand("pdffonts " + vxtest::ShellQuote(path_), &out);
  std::vector<std::string> lines = SplitLines(out);
  ASSERT_GE(lines.size(), 2u) << out;
  // Rows after the header and its rule: name, type words, encoding, emb,
  // sub, uni, object number, generation.
  std::map<uint32_t, std::vector<std::string>> rows;
  for (size_t i = 2; i < lines.size(); i++) {
    std::vector<std::string> w = Words(lines[i]);
    // Fields are indexed from the end of the row, so blank and short lines are dropped to keep
    // those indexes in range.
    if (w.size() < 7) continue;
    rows[(uint32_t)atoi(w[w.size() - 2].c_str())] = w;
  }
  EXPECT_EQ(rows.size(), Lines().size()) << out;  // theirs are ours, and ours theirs
  for (const font_line& line : Lines()) {
    SCOPED_TRACE(line.label);
    auto it = rows.find(fonts_[line.label]);
    ASSERT_NE(it, rows.end()) << out;
    const std::vector<std::string>& w = it->second;
    std::string type;
    // The words between the name and the last six are the type. A nine-word row for "CID TrueType"
    // gives k the values 1 and 2, and its encoding is w[3]. The font name must be one word for
    // this to hold.
    for (size_t k = 1; k + 6 < w.size(); k++) type += (type.empty() ? "" : " ") + w[k];
    EXPECT_EQ(type, line.type) << lines[0];
    EXPECT_EQ(w[w.size() - 6], line.encoding);
    EXPECT_EQ(w[w.size() - 5], "no");  // not embedded
  }
}

TEST_F(GeneratorFonts, PdftotextPrintsTheText) {
  ASSERT_EQ(error_, "");
  ASSERT_TRUE(vxtest::RequireTool("pdftotext"));
  std::string out;
  vxtest::RunCommand("pdftotext -raw " + vxtest::ShellQuote(path_) + " - 2>/dev/null", &out);
  // Vertical text comes out one character a line: compare without white
  // space.
  auto squeeze = [](const std::string& text) {
    std::string result;
    // UTF-8 bytes are negative where char is signed, and isspace must not be given those, hence
    // the cast. The form feed that pdftotext puts after a page counts as white space and goes too.
    for (char c : text)
      if (!isspace((unsigned char)c)) result += c;
    return result;
  };
  std::string theirs = squeeze(out);
  std::string expected;
  for (const font_line& line : Lines()) {
    EXPECT_NE(theirs.find(squeeze(line.text)), std::string::npos) << line.label << "\n" << out;
    // Lengths are summed in bytes: 10 + 9 + 12 + 6 + 6 + 17 = 60 for the present rows. The order
    // of the rows in the output does not matter.
    expected += squeeze(line.text);
  }
  // Nothing beyond what was written.
  EXPECT_EQ(theirs.size(), expected.size()) << out;
}

TEST_F(GeneratorFonts, QpdfJsonShowsTheWidths) {
  ASSERT_EQ(error_, "");
  Json::Value objects = QpdfObjects(path_);
  for (const font_line& line : Lines()) {
    SCOPED_TRACE(line.label);
    Json::Value font = Obj(objects, fonts_[line.label]);
    ASSERT_TRUE(font.isObject());
    std::string subtype = font["/Subtype"].asString();
    if (subtype == "/TrueType") {
      int first = font["/FirstChar"].asInt(), last = font["/LastChar"].asInt();
      EXPECT_EQ(first, 32);
      // Both ends of the range count: a LastChar of 255 would call for 224 widths.
      EXPECT_EQ((int)font["/Widths"].size(), last - first + 1);
    } else if (subtype == "/Type0") {
      std::string ref = font["/DescendantFonts"][0].asString();
      // The descendant is a reference such as "12 0 R"; atoi stops at the space and yields 12.
      Json::Value cid = Obj(objects, (uint32_t)atoi(ref.c_str()));
      const Json::Value& w = cid["/W"];
      // 7716 7716 width (the space alone), 814 [94 widths].
      ASSERT_EQ(w.size(), 5u);
      // Two forms of /W entry make up the five items: first, last and width for a range, then a
      // start and an array of widths. The 94 widths thus cover CIDs 814 to 907.
      EXPECT_EQ(w[0].asInt(), 7716);
      EXPECT_EQ(w[1].asInt(), 7716);
      EXPECT_GT(w[2].asInt(), 0);
      EXPECT_EQ(w[3].asInt(), 814);
      EXPECT_EQ(w[4].size(), 94u);
      // The "u:" prefix is how qpdf's JSON marks a text string; it is not part of the value in the
      // PDF.
      EXPECT_EQ(cid["/CIDSystemInfo"]["/Ordering"].asString(), "u:GB1");
    } else {
      EXPECT_EQ(subtype, "/Type1");
      // Standard fonts may leave out /Widths because readers know their metrics.
      EXPECT_FALSE(font.isMember("/Widths"));
    }
  }
}

}  // namespace
