// The Document members on pages and icons: the words of generated pages
// against pdftotext, the page-assembly requests that change nothing, the
// named icons and the print parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/Icon.h"
#include "js_form_scripts.h"
#include "js_widget_form.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

using jsform::FormScripts;

// A font whose ToUnicode maps code 1 to the letters "fi" (a ligature),
// code 2 to U+1D400 (beyond the BMP), codes 3 and 4 to ideographs, code 9
// to a tab and 0x20..0x7E to themselves; code 5 has no Unicode at all.
std::string FontObjects() {
  // Codes are one byte long. The number before beginbfchar must equal the count of pairs after it,
  // and <D835DC00> is the surrogate pair of U+1D400. The range adds the distance from its start,
  // so code 0x41 gives U+0041.
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CMapName /Words def /CMapType 2 def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "5 beginbfchar <01> <00660069> <02> <D835DC00> <03> <4E2D> <04> <6587> <09> <0009> "
      "endbfchar\n"
      "1 beginbfrange <20> <7E> <0020> endbfrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  std::string widths;
  // FirstChar 1 to LastChar 126 needs exactly 126 widths. At 500 thousandths and size 10, a
  // character advances 5 points.
  for (int i = 1; i <= 126; i++) widths += "500 ";
  // Two objects come back in one string, the font dictionary and its ToUnicode stream, with '@'
  // between them for WritePages() to split at. The dictionary must therefore hold no '@' itself,
  // and the stream must end up as object 5.
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 126 "
         "/Widths [" +
         widths + "] /ToUnicode 5 0 R >>\n" + "@" + jsform::Stream("", cmap);
}

std::string Escape(const std::string& line) {
  std::string out;
  for (char c : line) {
    // Inside a PDF literal string a bare parenthesis or backslash has a meaning of its own, so
    // "a(b" has to be written as "a\(b".
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Pages of text objects, one per line; each page a list of lines.
std::string WritePages(const std::string& name, const std::vector<std::vector<std::string>>& pages,
                       int height = 800) {
  std::string font = FontObjects();
  size_t at = font.find('@');
  // A body's object number is its index plus one: catalog 1, page tree 2, font 3, ToUnicode stream
  // 5. The empty places are filled after the loop, when the list of pages is known.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", "", "", "",
                                     font.substr(at + 1)};
  std::string kids;
  for (size_t p = 0; p < pages.size(); p++) {
    std::string content;
    float y = static_cast<float>(height - 20);
    for (const std::string& line : pages[p]) {
      content += "BT /F1 10 Tf 20 " + std::to_string(static_cast<int>(y)) + " Td (" + Escape(line) +
                 ") Tj ET\n";
      y -= 12;
    }
    // The number is taken before the page is added, and the content stream must follow its page
    // directly. The first page becomes object 6 with contents 7, the second 8 with contents 9.
    int pageObject = static_cast<int>(bodies.size()) + 1;
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + std::to_string(height) +
                     "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                     std::to_string(pageObject + 1) + " 0 R >>");
    bodies.push_back(jsform::Stream("", content));
    kids += std::to_string(pageObject) + " 0 R ";
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pages.size()) + " /Kids [" + kids + "] >>";
  bodies[2] = font.substr(0, at);
  // Nothing here refers to object 4; the empty dictionary fills its place so that the stream after
  // it keeps number 5.
  bodies[3] = "<< >>";
  std::string path = vxtest::ScratchDir() + "/" + name;
  EXPECT_TRUE(vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data));
  return path;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space closes the last word, which would otherwise be lost.
  for (char c : text + " ") {
    // pdftotext ends a page with a form feed, so that counts as a separator too. Runs of
    // separators give no empty words.
    if (c == ' ' || c == '\n' || c == '\f' || c == '\r' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

class PageWords : public FormScripts {
 protected:
  // The stripped words of a page in order, one getPageNthWord each.
  std::vector<std::string> Words(CRF_Document* doc, int page) {
    // The count is pasted into the next script as text. If the call is refused it reads
    // "undefined", the loop there runs zero times and the result is a list with one empty word.
    std::string count = Eval(doc, "getPageNumWords(" + std::to_string(page) + ")");
    std::string all = Eval(doc, "(function(){ var out = []; for (var i = 0; i < " + count +
                                    "; i++) out.push(getPageNthWord(" + std::to_string(page) +
                                    ", i)); return out.join('\\n'); })()");
    std::vector<std::string> words;
    std::string word;
    // Unlike Split(), this keeps empty words, so an empty answer within the count shows up as a
    // difference.
    for (char c : all + "\n") {
      if (c == '\n') {
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // join() of an empty array is an empty text, which the loop above has turned into one empty
    // word.
    if (count == "0") words.clear();
    return words;
  }
};

TEST_F(PageWords, WordsEqualPdftotextRawTokensBothWays) {
  // Code 1 makes "final", "file" and "confirm" out of these lines, so the ligature is tried at the
  // start of a word and in the middle.
  std::vector<std::vector<std::string>> pages = {
      {"Visit one of the study", "\x01nal \x01le check", "\x02 bold letter here",
       "weight 72 kg, height 180 cm"},
      {"second page words", "a b c d e f", "co\x01rm the \x02 entry"}};
  std::string path = WritePages("words.pdf", pages);
  CRF_Document* doc = OpenPath(path);
  ASSERT_NE(nullptr, doc);
  for (int page = 0; page < static_cast<int>(pages.size()); page++) {
    SCOPED_TRACE(page);
    // pdftotext counts pages from 1, the script from 0.
    std::string n = std::to_string(page + 1);
    // -raw keeps the order of the content stream, which is the order the script's word numbers are
    // compared with.
    std::string count = jsform::Out("pdftotext -raw -enc UTF-8 -f " + n + " -l " + n + " " +
                                    jsform::Sh(path) + " - | wc -w");
    EXPECT_EQ(count, Eval(doc, "getPageNumWords(" + std::to_string(page) + ")"));
    std::vector<std::string> theirs = Split(jsform::Out(
        "pdftotext -raw -enc UTF-8 -f " + n + " -l " + n + " " + jsform::Sh(path) + " -"));
    std::vector<std::string> ours = Words(doc, page);
    // Without this check two empty lists would pass as equal.
    ASSERT_FALSE(theirs.empty());
    // The two searches name the words missing on either side; the comparison after them also
    // covers order and repeats.
    for (const std::string& word : ours)
      EXPECT_NE(theirs.end(), std::find(theirs.begin(), theirs.end(), word)) << "ours: " << word;
    for (const std::string& word : theirs)
      EXPECT_NE(ours.end(), std::find(ours.begin(), ours.end(), word)) << "pdftotext: " << word;
    EXPECT_EQ(theirs, ours);
  }
  // The ligature and the letter beyond the BMP come out whole.
  EXPECT_EQ("final", Eval(doc, "getPageNthWord(0, 5)"));
  EXPECT_EQ("\xF0\x9D\x90\x80", Eval(doc, "getPageNthWord(0, 8)"));
}

TEST_F(PageWords, WordModelRows) {
  // Some literals below are cut in two after a hex escape: in "\x03cd" the letters c and d would
  // be read as further hex digits.
  struct row {
    std::vector<std::string> lines;
    std::vector<std::string> words;  // stripped
  } rows[] = {
      {{"ab cd"}, {"ab", "cd"}},
      // Two objects showing the halves of one word: two words.
      {{"ab", "cd"}, {"ab", "cd"}},
      // Tab and comma continue a word.
      {{"a\tb"}, {"a\tb"}},
      {{"a,b"}, {"a,b"}},
      // Ideographs stand alone.
      {{"\x03\x04\x03"}, {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE4\xB8\xAD"}},
      {{"ab\x03"
        "cd"},
       {"ab", "\xE4\xB8\xAD", "cd"}},
      // A character without Unicode adds nothing but keeps its word going.
      {{"ab\x05"
        "cd ef"},
       {"abcd", "ef"}},
      // A line of spaces only has no words.
      {{"   ", "xy"}, {"xy"}},
  };
  int index = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(index);
    CRF_Document* doc = OpenPath(WritePages("row" + std::to_string(index++) + ".pdf", {r.lines}));
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(r.words, Words(doc, 0));
    // Past the last word: the empty text, and the call succeeds.
    EXPECT_EQ("string:",
              Eval(doc, "typeof getPageNthWord(0, " + std::to_string(r.words.size()) +
                            ") + ':' + getPageNthWord(0, " + std::to_string(r.words.size()) + ")"));
  }
  // The words are "ab", "cd" and "ef". Unstripped, "ab " keeps the space after it, while "cd" ends
  // its line and has none.
  CRF_Document* doc = OpenPath(WritePages("strip.pdf", {{"ab cd", "ef"}}));
  struct strip_row {
    const char* call;
    const char* answer;
  } strips[] = {{"getPageNthWord(0, 0, false)", "[ab ]"},
                {"getPageNthWord(0, 1, false)", "[cd]"},
                {"getPageNthWord(0, 0, true)", "[ab]"},
                {"getPageNthWord(0, 2, 0)", "[ef]"},
                {"getPageNthWord()", "[ab]"},
                {"getPageNthWord(0, -1)", "[]"},
                {"getPageNthWord(0, 3)", "[]"}};
  // The brackets make a trailing space and an empty answer visible. A call without arguments means
  // page 0, word 0, stripped.
  for (const strip_row& s : strips)
    EXPECT_EQ(s.answer, Eval(doc, std::string("'[' + ") + s.call + " + ']'")) << s.call;
  EXPECT_EQ("3", Eval(doc, "getPageNumWords()"));
}

// Words are kept between calls: each way a page's text can change must
// show in the next call, on that page only.
TEST_F(PageWords, WordsFollowContentChanges) {
  CRF_Document* doc = OpenPath(WritePages("changes.pdf", {{"ab cd"}, {"ef gh"}}));
  ASSERT_NE(nullptr, doc);
  pdf_document* pdf = doc->GetPDFDocument();
  ASSERT_NE(nullptr, pdf);
  // The text is the count, the first word stripped and the second unstripped, so "one two three"
  // reads "3:one,two " with a space at the end. A page without words reads "0:,".
  auto words = [&](int page) {
    return Eval(doc, "getPageNumWords(" + std::to_string(page) + ") + ':' + getPageNthWord(" +
                         std::to_string(page) + ", 0) + ',' + getPageNthWord(" +
                         std::to_string(page) + ", 1, false)");
  };
  // This matches what WritePages() writes for the first line of a page, so "xy zw" in place of "ab
  // cd" gives a stream of the same length.
  auto show = [](const char* text) {
    return std::string("BT /F1 10 Tf 20 780 Td (") + text + ") Tj ET\n";
  };
  // The changes build on each other in one document, so a row's expected texts include those of
  // the rows before it. The row "nothing" makes the first calls, after which old words could be
  // kept.
  struct row {
    const char* what;
    std::function<void()> change;
    std::string page0, page1;
  } rows[] = {
      {"nothing", [] {}, "2:ab,cd", "2:ef,gh"},
      // The same stream object, new bytes of the same length.
      {"data in place",
       [&] {
         std::string text = show("xy zw");
         pdf->GetPageContentModify(pdf->GetPage(0))
             ->SetData(reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<uint32_t>(text.size()), FALSE, FALSE);
       },
       "2:xy,zw", "2:ef,gh"},
      // Another stream in Contents.
      {"new stream",
       [&] {
         std::string text = show("one two three");
         pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
         stream->SetData(reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<uint32_t>(text.size()), FALSE, FALSE);
         // Contents now points to a new object number, while the former stream object itself is
         // left as it was.
         pdf->GetPage(1)->SetAtReference("Contents", pdf, pdf->AddIndirectObject(stream));
       },
       "2:xy,zw", "3:one,two "},
      // The page text gone.
      {"emptied",
       [&] { pdf->GetPageContentModify(pdf->GetPage(0))->SetData(nullptr, 0, FALSE, FALSE); },
       "0:,", "3:one,two "},
  };
  for (const row& r : rows) {
    // Both pages are asked after each change: the changed one must show its new words, the other
    // its old ones.
    r.change();
    EXPECT_EQ(r.page0, words(0)) << r.what;
    EXPECT_EQ(r.page1, words(1)) << r.what;
  }
}

TEST_F(PageWords, RefusedWithoutPermissionOrPage) {
  CRF_Document* doc = OpenPath(WritePages("refused.pdf", {{"ab cd"}, {"ef"}}));
  ASSERT_NE(nullptr, doc);
  // With two pages, 2 is the first index past the end. getPageNthWordQuads() answers undefined
  // even for a page and word that exist.
  const char* const outside[] = {"getPageNumWords(-1)", "getPageNumWords(2)",
                                 "getPageNthWord(-1, 0)", "getPageNthWord(2, 0)",
                                 "getPageNthWordQuads(0, 0)"};
  for (const char* call : outside) EXPECT_EQ("undefined", Eval(doc, call)) << call;
  EXPECT_EQ("1", Eval(doc, "getPageNumWords(1)"));
  // Bit 0x200 alone is taken away, so the refusals below come from it and not from the page
  // number, which is valid.
  doc->SetPermissions(doc->GetPermissions() & ~0x200u);
  for (const char* call : {"getPageNumWords(0)", "getPageNthWord(0, 0)"})
    EXPECT_EQ("undefined", Eval(doc, call)) << call;
}

TEST_F(PageWords, PageAssemblyChangesNothingAndReadsNoFile) {
  std::vector<std::vector<std::string>> pages(10, std::vector<std::string>{"page"});
  std::string path = WritePages("assembly.pdf", pages);
  CRF_Document* doc = OpenPath(path);
  ASSERT_NE(nullptr, doc);
  // The page ranges include a reversed one (5 to 2) and one beyond both ends (-3 to 99).
  const char* const calls[] = {
      "deletePages()", "deletePages(3)", "deletePages(5, 2)", "deletePages(-3, 99)",
      "deletePages({nStart: 1, nEnd: 4})", "deletePages({nEnd: 4})",
      // The object's keys are never read by these.
      "extractPages({get cPath() { touched = true; return '/etc/passwd'; }})",
      "insertPages({get cPath() { touched = true; return '/etc/passwd'; }})",
      "replacePages({get cPath() { touched = true; return '/etc/passwd'; }})",
      "extractPages(0, 1, '/tmp/x.pdf')"};
  // The getters in the calls would set this global to true if a method read cPath.
  Eval(doc, "touched = false");
  for (const char* call : calls) EXPECT_EQ("undefined", Eval(doc, call)) << call;
  EXPECT_EQ("false", Eval(doc, "touched"));
  EXPECT_EQ("10", Eval(doc, "numPages"));
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // pdfinfo reads the saved file, so the page count is confirmed on disk as well as in the script.
  EXPECT_EQ("10", jsform::Out("pdfinfo " + jsform::Sh(path) + " | awk '/^Pages:/ {print $2}'"));
  doc->SetPermissions(doc->GetPermissions() & ~0x408u);
  EXPECT_EQ("undefined", Eval(doc, "deletePages(0)"));
}

class Icons : public FormScripts {
 protected:
  CRF_Document* OpenWidgets(const std::string& name) {
    return OpenPath(jsform::WriteWidgetForm(name));
  }
  // Asks V8 for a full garbage collection, so that script objects nothing refers to can go. The
  // lock has to be taken before the isolate is entered.
  void Collect(CRF_Document* doc) {
    v8::Isolate* isolate = Runtime(doc)->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    isolate->LowMemoryNotification();
  }
};

TEST_F(Icons, NamedIconRows) {
  CRF_Document* doc = OpenWidgets("icons.pdf");
  ASSERT_NE(nullptr, doc);
  // The rows run in order on one document and share its globals: i, set in the first addIcon row
  // without var, is used by later ones. Adding a second 'a' does not replace the first, and
  // removeIcon('a') takes both, leaving "12" of "a,a,12". Once a list exists, removing its last
  // icon leaves an empty array, not null.
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"icons === null", "true"},
      {"typeof getIcon('a')", "undefined"},
      {"typeof removeIcon('a')", "undefined"},
      // Refused: wrong counts or no Icon object; no list is made.
      {"(i = getField('pb').buttonGetIcon(), addIcon('a'), addIcon('a', i, 1), addIcon('a', {}), "
       "addIcon('a', 5), addIcon('a', getField('t')), icons === null)",
       "true"},
      {"addIcon('a', i)", "undefined"},
      {"(addIcon('a', getField('pb').buttonGetIcon()), icons.length)", "2"},
      {"icons.map(function(x) { return x.name; }).join()", "a,a"},
      {"icons[0] instanceof Object && icons[0] !== icons[0]", "true"},
      {"getIcon('a').name", "a"},
      {"getIcon('a') === getIcon('a')", "false"},
      {"(x = getIcon('a'), x.name = 'b', x.name)", "a"},
      {"typeof getIcon('A')", "undefined"},
      {"typeof getIcon()", "undefined"},
      {"typeof getIcon('a', 1)", "undefined"},
      {"(addIcon(12, i), getIcon('12').name + ':' + getIcon(12).name)", "12:12"},
      {"(removeIcon('a'), icons.map(function(x) { return x.name; }).join())", "12"},
      {"(removeIcon('zz'), icons.length)", "1"},
      {"(removeIcon(12), Array.isArray(icons) + ':' + icons.length)", "true:0"},
      {"typeof getIcon('12')", "undefined"},
      {"typeof getPrintParams()", "object"},
      {"typeof getPrintParams(1, 'x')", "object"},
      {"getPrintParams() === getPrintParams()", "false"},
      {"Object.getOwnPropertyNames(getPrintParams()).length", "0"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
}

TEST_F(Icons, AnIconKeepsItsStreamPastItsObject) {
  CRF_Document* doc = OpenWidgets("kept.pdf");
  ASSERT_NE(nullptr, doc);
  // Object 18 is the stream behind the button's icon. The pointer comparisons below require the
  // kept icon to refer to this very object, not to a copy.
  pdf_object* stream = doc->GetPDFDocument()->GetIndirectObject(18);
  // The Icon object that was added is referenced by nothing afterwards.
  Eval(doc, "(function() { addIcon('g', getField('pb').buttonGetIcon()); })()");
  Collect(doc);
  Icon* icon = Native<Icon>(doc, "getIcon('g')", L"Icon");
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(stream, icon->GetStream());
  // icons[0] is asked for apart from getIcon('g'), since reading the list makes Icon objects of
  // its own.
  Icon* listed = Native<Icon>(doc, "icons[0]", L"Icon");
  ASSERT_NE(nullptr, listed);
  EXPECT_EQ(stream, listed->GetStream());
  EXPECT_EQ(vx_wstring(L"g"), listed->GetIconName());
}

TEST_F(Icons, IconCallsLeaveTheSavedFileAlone) {
  // The same file saved twice, once after icon calls; each save copied away.
  std::string copies[2];
  // Pass 0 saves without icon calls and pass 1 with them. Both write the form under the same name,
  // so the path cannot cause a difference.
  for (int pass = 0; pass < 2; pass++) {
    std::string path = jsform::WriteWidgetForm("saved.pdf");
    CRF_Document* doc = OpenPath(path);
    ASSERT_NE(nullptr, doc);
    if (pass == 1)
      Eval(doc,
           "(i = getField('pb').buttonGetIcon(), addIcon('a', i), addIcon('b', i), getIcon('a'), "
           "icons, removeIcon('a'), getPrintParams())");
    ASSERT_TRUE(doc->Save(nullptr, 0));
    // The second pass writes to the same path again, so the first result has to be copied away
    // under its own name.
    copies[pass] = path + std::to_string(pass);
    jsform::Out("cp " + jsform::Sh(path) + " " + jsform::Sh(copies[pass]));
  }
  // Each save stamps its time and a fresh identity into its modification
  // record and the file ID; everything else must match byte for byte once
  // qpdf has unpacked both.
  for (int pass = 0; pass < 2; pass++)
    jsform::Out("qpdf --qdf --static-id " + jsform::Sh(copies[pass]) +
                " - | sed -e "
                "'/<mod_records><version /d' -e '/^  \\/ID \\[/d' > " +
                jsform::Sh(copies[pass] + ".qdf"));
  // Empty output means the unpacked files are equal. -a compares binary parts as text, and head
  // keeps a failure message short.
  EXPECT_EQ("", jsform::Out("diff -a " + jsform::Sh(copies[0] + ".qdf") + " " +
                            jsform::Sh(copies[1] + ".qdf") + " | head -20; true"));
}

}  // namespace
