/*
 * Builds small PDF files in memory, loads the font dictionary in them and checks what the font
 * reports: type, descriptor values, widths, encoding, and text in both directions. A test
 * describes its font as PDF source, font_doc wraps that into a document, and Load turns object 3
 * into a pdf_font that the test owns. The fixture keeps a library context open around each test,
 * so documents and fonts are made inside it. The last tests cover fonts the caller does not own,
 * those cached by a document and the stock fonts shared by name.
 */
#include "pdf/pdf_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../pdf_open_test_util.h"
#include "pdf/pdf_cidfont.h"
#include "pdf/pdf_cmap.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_simplefont.h"

namespace {

// /Length counts only the data; the line breaks next to the stream and endstream keywords are not
// part of it.
std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A document whose object 3 is the font dictionary; the extra bodies are
// objects 4 and on.
class font_doc {
 public:
  // Objects are numbered by their place in the list, starting at 1: catalog, page tree, font, then
  // the extras. References inside the dictionaries, such as 4 0 R, rely on this order, so a body
  // added before the font would break them.
  explicit font_doc(const std::string& font, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 0 /Kids [] >>", font};
    bodies.insert(bodies.end(), extra.begin(), extra.end());
    m_File.reset(new pdfopen::opened(pdfopen::BuildPdf(bodies).data));
  }
  pdf_document* doc() const { return m_File->doc(); }
  // Makes a new font on each call and passes ownership to the caller. Null can mean that the
  // document did not open, that object 3 is not a dictionary, or that the font was refused, so
  // tests that expect a font check the result first.
  std::unique_ptr<pdf_font> Load() const {
    pdf_document* doc = m_File->doc();
    if (!doc) return nullptr;
    pdf_object* obj = doc->GetIndirectObject(3);
    if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) return nullptr;
    return std::unique_ptr<pdf_font>(pdf_font::CreateFontF(doc, obj->GetDict()));
  }

 private:
  std::unique_ptr<pdfopen::opened> m_File;
};

// Copies by length and not up to a terminator, so a zero character inside the text would be kept
// and compared.
std::wstring W(const vx_wstring& s) { return std::wstring(s.c_str(), s.GetLength()); }

class FontTest : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so the context is set up before the body runs and
  // released after the body's fonts and documents are gone.
  pdfopen::context_scope m_Context;
};

// Type1 is the fallback: a missing or unknown subtype gives a Type 1 font, and MMType1 is reported
// as plain Type1 too. A Type0 dictionary becomes a CID font, though its type name remains Type0.
TEST_F(FontTest, SubtypesAndTypeNames) {
  struct {
    const char* dict;
    int type;
    const char* name;
  } cases[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", PDFFONT_TYPE1, "Type1"},
      {"<< /Type /Font /Subtype /MMType1 /BaseFont /Foo >>", PDFFONT_TYPE1, "Type1"},
      {"<< /Type /Font /BaseFont /Foo >>", PDFFONT_TYPE1, "Type1"},
      {"<< /Type /Font /Subtype /Weird >>", PDFFONT_TYPE1, "Type1"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>", PDFFONT_TRUETYPE, "TrueType"},
      {"<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
       "/DescendantFonts [<< /Subtype /CIDFontType2 >>] >>",
       PDFFONT_CIDFONT, "Type0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    font_doc doc(c.dict);
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(c.type, font->GetFontType());
    EXPECT_STREQ(c.name, font->GetFontTypeName().c_str());
  }
}

// A Type0 font needs an array with exactly one descendant, which must be a dictionary, and an
// encoding that is a name or a stream. Each row breaks one of these conditions, and the result has
// to be null, not a half-built font.
TEST_F(FontTest, BrokenType0FontsDoNotLoad) {
  const char* cases[] = {
      "<< /Subtype /Type0 /Encoding /Identity-H >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts 5 >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [] >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< >> << >>] >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [5] >>",
      "<< /Subtype /Type0 /DescendantFonts [<< >>] >>",
      "<< /Subtype /Type0 /Encoding 5 /DescendantFonts [<< >>] >>",
  };
  for (const char* dict : cases) {
    SCOPED_TRACE(dict);
    font_doc doc(dict);
    EXPECT_EQ(nullptr, doc.Load());
  }
}

// A positive descent above 10 is taken as a wrong sign and negated, so 11 becomes -11 while 10
// stays. A negative italic angle is kept and adds 0x40 to the flags; a positive one is dropped to
// 0. A descriptor without /Flags counts as 32.
TEST_F(FontTest, DescriptorValues) {
  struct {
    const char* descriptor;
    uint32_t flags;
    int descent, italic;
  } cases[] = {
      {"<< /Descent 11 >>", 32, -11, 0},
      {"<< /Descent 10 >>", 32, 10, 0},
      {"<< /Descent -200 /Flags 4 >>", 4, -200, 0},
      {"<< /ItalicAngle -12 /Flags 32 /Descent -150 >>", 32 | 0x40, -150, -12},
      {"<< /ItalicAngle 12 /Flags 32 /Descent -150 >>", 32, -150, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    // A box of its own keeps the substitute face's metrics from filling in.
    std::string descriptor = c.descriptor;
    // The last two characters are the closing >>, so the box goes in just before them.
    descriptor.insert(descriptor.size() - 2, " /FontBBox [0 -300 1000 900]");
    font_doc doc("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor 4 0 R >>", {descriptor});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(c.flags, font->GetFlags());
    EXPECT_EQ(c.descent, font->GetDescent());
    EXPECT_EQ(c.italic, font->GetItalicAngle());
  }
  font_doc none("<< /Subtype /TrueType /BaseFont /Foo >>");
  // With no descriptor at all the flags are 0, not the 32 that a descriptor without /Flags gets.
  EXPECT_EQ(0u, none.Load()->GetFlags());
}

// The widths array is laid out from FirstChar and cut at whichever comes first: LastChar, the end
// of the array or code 255. A LastChar of 0 sets no limit, so ten widths from 32 reach code 41.
// Code 44 is checked for FirstChar 300 because 300 cut to a byte is 44, where a wrapped index
// would land.
TEST_F(FontTest, SimpleFontWidths) {
  struct {
    const char* entries;
    std::vector<std::pair<int, int>> widths;  // code, width
  } cases[] = {
      {"/FirstChar 32 /LastChar 34 /Widths [100 200 300]",
       {{31, 0}, {32, 100}, {34, 300}, {35, 0}}},
      {"/FirstChar 32 /LastChar 0 /Widths [1 2 3 4 5 6 7 8 9 10]", {{32, 1}, {41, 10}, {42, 0}}},
      {"/FirstChar 32 /LastChar 99 /Widths [1 2]", {{32, 1}, {33, 2}, {34, 0}}},
      {"/FirstChar 254 /LastChar 300 /Widths [1 2 3 4]", {{254, 1}, {255, 2}}},
      // A first code outside the byte range places nothing, below or above.
      {"/FirstChar -5 /LastChar 10 /Widths [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16]",
       {{0, 0}, {5, 0}, {10, 0}}},
      {"/FirstChar 300 /LastChar 310 /Widths [1 2]", {{44, 0}, {255, 0}}},
      {"/FirstChar 65 /LastChar 65 /Widths [500] /FontDescriptor 4 0 R", {{65, 500}, {66, 250}}},
      {"/Widths []", {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // Object 4 is in every document, but only the row that refers to it has a descriptor. There
    // code 66, outside the array, gets the missing width 250; in the other rows such codes get 0.
    font_doc doc(std::string("<< /Subtype /Type1 /BaseFont /Foo ") + c.entries + " >>",
                 {"<< /Flags 32 /MissingWidth 250 >>"});
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    for (const auto& w : c.widths) EXPECT_EQ(w.second, font->GetCharWidthF(w.first)) << w.first;
  }
}

// A standard font needs no /Widths, as its metrics are built in. An alias is resolved first:
// Arial,Bold becomes index 5 and reports Helvetica-Bold as its base font. Code 97 picks a glyph
// through the font's own encoding, so in Symbol and ZapfDingbats the width is not that of a letter
// a.
TEST_F(FontTest, StandardFonts) {
  struct {
    const char* base;
    int index;
    const char* name;
    float width_a;
  } cases[] = {
      {"Courier-Bold", 1, "Courier-Bold", 600},
      {"Arial,Bold", 5, "Helvetica-Bold", 556},
      {"Helvetica", 4, "Helvetica", 556},
      {"Times-Italic", 11, "Times-Italic", 500},
      {"Symbol", 12, "Symbol", 631},
      {"ZapfDingbats", 13, "ZapfDingbats", 789},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    font_doc doc(std::string("<< /Subtype /Type1 /BaseFont /") + c.base + " >>");
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    // The cast is unchecked and relies on /Subtype /Type1 having produced a pdf_type1_font.
    pdf_type1_font* t1 = static_cast<pdf_type1_font*>(font.get());
    EXPECT_EQ(c.index, t1->GetStandardIndex());
    EXPECT_STREQ(c.name, font->GetBaseFont().c_str());
    EXPECT_EQ(c.width_a, font->GetCharWidthF('a'));
  }
}

// In /Differences a number sets the current code and each name after it takes the next one: [65 /A
// /B 200 /X] names 65, 66 and 200, and 67 keeps C from the base encoding. Names placed outside 0
// to 255 are dropped without wrapping, so 300 leaves the comma at 44, while [-1 /A /B] loses A and
// puts B at 0. An unknown encoding name falls back to the standard encoding.
TEST_F(FontTest, EncodingsAndDifferences) {
  struct {
    const char* encoding;
    int base;
    std::vector<std::pair<int, const char*>> names;
  } cases[] = {
      {"", PDFFONT_ENCODING_STANDARD, {{0x27, "quoteright"}}},
      {"/Encoding /WinAnsiEncoding", PDFFONT_ENCODING_WINANSI, {{0x80, "Euro"}}},
      {"/Encoding /Nonsense", PDFFONT_ENCODING_STANDARD, {{0x27, "quoteright"}}},
      {"/Encoding << /BaseEncoding /MacRomanEncoding /Differences [65 /A /B 200 /X] >>",
       PDFFONT_ENCODING_MACROMAN,
       {{65, "A"}, {66, "B"}, {67, "C"}, {200, "X"}}},
      {"/Encoding << /Differences [300 /A] >>", PDFFONT_ENCODING_STANDARD, {{44, "comma"}}},
      {"/Encoding << /Differences [/A 66 /B] >>",
       PDFFONT_ENCODING_STANDARD,
       {{65, "A"}, {66, "B"}}},
      {"/Encoding << /Differences [-1 /A /B] >>", PDFFONT_ENCODING_STANDARD, {{0, "B"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    font_doc doc(std::string("<< /Subtype /Type1 /BaseFont /Foo ") + c.encoding + " >>");
    std::unique_ptr<pdf_font> font = doc.Load();
    ASSERT_NE(nullptr, font);
    pdf_simple_font* simple = static_cast<pdf_simple_font*>(font.get());
    EXPECT_EQ(c.base, simple->GetBaseEncoding());
    for (const auto& n : c.names) {
      const char* name = simple->GetCharName((uint8_t)n.first);
      // A code without a name gives null, which is replaced by a readable word for the failure
      // message.
      EXPECT_STREQ(n.second, name ? name : "(null)") << n.first;
    }
  }
}

TEST_F(FontTest, UnicodeBothWaysAndUnencodableText) {
  font_doc doc(
      "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding /WinAnsiEncoding "
      "/Differences [65 /ff /uni0041] >> /ToUnicode 4 0 R >>",
      {Stream("2 beginbfchar <01> <D835DC00> <02> <00660066> endbfchar")});
  std::unique_ptr<pdf_font> font = doc.Load();
  ASSERT_NE(nullptr, font);
  // /ToUnicode is asked first. D835 DC00 is a surrogate pair and has to come out as the one
  // character U+1D400, while 0066 0066 stays two letters. Code 65 is not in that map, so its glyph
  // name ff supplies the ligature U+FB00.
  EXPECT_EQ(L"\U0001D400", W(font->UnicodeFromCharCode(1)));
  EXPECT_EQ(L"ff", W(font->UnicodeFromCharCode(2)));
  EXPECT_EQ(std::wstring(1, (wchar_t)0xFB00), W(font->UnicodeFromCharCode(65)));
  EXPECT_EQ(L"\x20AC", W(font->UnicodeFromCharCode(0x80)));
  // A code without text gives its own value.
  EXPECT_EQ(std::wstring(L"\U0001D400ffB\x0003"),
            W(font->DecodeString(vx_string("\x01\x02\x42\x03", 4))));

  int unencodable = -1;
  // The literals are split before D because a hex escape takes in every hex digit that follows,
  // and D is one. The character U+4E00 has no code in this font: it is left out of the bytes and
  // counted, so the result is C, 0x80, D and a count of 1.
  vx_string bytes = font->EncodeString(
      L"C\x20AC\x4E00"
      L"D",
      &unencodable);
  EXPECT_EQ(std::string("C\x80"
                        "D"),
            std::string(bytes.c_str(), bytes.GetLength()));
  EXPECT_EQ(1, unencodable);
  // A missing code has a value of its own, since 0 is a code a font can use.
  EXPECT_EQ(PDFFONT_NO_CODE, font->CharCodeFromUnicode(0x4E00));
  EXPECT_EQ(1u, font->CharCodeFromUnicode(0x1D400));
  // The length argument decides how much is measured, not the terminator, so 0 gives no width.
  EXPECT_EQ(0, font->GetStringWidth("AB", 0));
}

// Covers both directions of writing. In /W, 1 [500 600] lists widths from CID 1 on, and 10 20 1000
// gives one width to a whole range. The trailing 40 41 lacks its width and is ignored, so CID 40
// has the default of 1000, as do 3 and 99.
TEST_F(FontTest, CidFontMetricsAndText) {
  font_doc identity(
      "<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [4 0 R] >>",
      {"<< /Subtype /CIDFontType2 /CIDSystemInfo << /Ordering (Japan1) >> "
       "/W [1 [500 600] 10 20 1000 30 [1 2 3] 40 41] >>"});
  std::unique_ptr<pdf_font> font = identity.Load();
  ASSERT_NE(nullptr, font);
  pdf_cid_font* cid = static_cast<pdf_cid_font*>(font.get());
  EXPECT_EQ(3, cid->GetCharset());
  EXPECT_FALSE(cid->IsVertWriting());
  struct {
    uint32_t code;
    float width;
  } widths[] = {{1, 500}, {2, 600}, {3, 1000}, {15, 1000}, {31, 2}, {40, 1000}, {99, 1000}};
  for (const auto& w : widths) EXPECT_EQ(w.width, font->GetCharWidthF(w.code)) << w.code;
  // The bytes contain zeros, so the length must be given. They are the codes 1 and 2, whose widths
  // add up to 500 + 600 = 1100.
  EXPECT_EQ(2, font->CountChar("\x00\x01\x00\x02", 4));
  EXPECT_EQ(1100, font->GetStringWidth("\x00\x01\x00\x02", 4));
  // Identity codes are CIDs: the collection's table knows their text.
  EXPECT_EQ(34u, font->CharCodeFromUnicode(L'A'));
  EXPECT_EQ(std::wstring(L"A"), W(font->DecodeString(vx_string("\x00\x22", 2))));

  font_doc vertical(
      "<< /Subtype /Type0 /BaseFont /X /Encoding /UniGB-UCS2-V /DescendantFonts [4 0 R] >>",
      {"<< /Subtype /CIDFontType0 /DW 800 /W [5 [600] 7 8 300 100 [200]] "
       "/W2 [100 [-900 400 800] 200 210 -1000 500 880] >>"});
  font = vertical.Load();
  ASSERT_NE(nullptr, font);
  cid = static_cast<pdf_cid_font*>(font.get());
  EXPECT_TRUE(cid->IsVertWriting());
  EXPECT_TRUE(cid->IsCFFBased());
  // The descendant names no collection here, so charset 1 comes from the encoding's CMap.
  EXPECT_EQ(1, cid->GetCharset());
  EXPECT_EQ(4162, font->CIDFromCharCode(0x4E00));
  // CID 100 has an entry of its own in /W2, 205 lies in the range 200 to 210, and 5 has none and
  // gets the default of -1000.
  EXPECT_EQ(-900, font->GetVertWidth(100));
  EXPECT_EQ(-1000, font->GetVertWidth(205));
  EXPECT_EQ(-1000, font->GetVertWidth(5));
  // W2 gives the origin; without it the origin is above the middle of the
  // CID's own advance from W, else DW.
  struct {
    uint16_t cid;
    // Half the horizontal advance gives vx: 600 / 2 = 300 for CID 5, 300 / 2 = 150 for 7 and 8,
    // and the /DW of 800 / 2 = 400 for 9. CID 100 has a width of 200, but its /W2 origin of 400
    // wins over the 100 this would give.
    short vx, vy;
  } origins[] = {{100, 400, 800}, {5, 300, 880}, {7, 150, 880}, {8, 150, 880}, {9, 400, 880}};
  for (const auto& o : origins) {
    // Both are reset for each CID, so a call that wrote nothing could not pass with the values of
    // the one before.
    short vx = 0, vy = 0;
    font->GetVertOrigin(o.cid, vx, vy);
    EXPECT_EQ(o.vx, vx) << o.cid;
    EXPECT_EQ(o.vy, vy) << o.cid;
  }
  // UCS-2 codes are their own text, both ways.
  EXPECT_EQ(
      L"\x4E00"
      L"A",
      W(font->DecodeString(vx_string("\x4E\x00\x00\x41", 4))));
  vx_string bytes = font->EncodeString(L"\x4E00");
  // The second byte is zero, so both strings are built with a length; otherwise the comparison
  // would end after 0x4E.
  EXPECT_EQ(std::string("\x4E\x00", 2), std::string(bytes.c_str(), bytes.GetLength()));
}

// The encoding is a stream, so code lengths, direction and collection come from the CMap text. The
// descendant has no /CIDSystemInfo, and Korea1 in the stream gives charset 4.
TEST_F(FontTest, CidFontWithEmbeddedCMap) {
  font_doc doc(
      "<< /Subtype /Type0 /BaseFont /X /Encoding 5 0 R /DescendantFonts [4 0 R] >>",
      {"<< /Subtype /CIDFontType2 >>",
       Stream("/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 0 >> def "
              "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange "
              "1 begincidrange <8140> <817E> 633 endcidrange /WMode 1 def")});
  std::unique_ptr<pdf_font> font = doc.Load();
  ASSERT_NE(nullptr, font);
  EXPECT_TRUE(font->IsVertWriting());
  EXPECT_EQ(4, static_cast<pdf_cid_font*>(font.get())->GetCharset());
  std::string text("A\x81\x41", 3);
  int pos = 0;
  EXPECT_EQ(0x41u, font->GetNextChar(text.data(), 3, pos));
  // 0x81 lies outside the one-byte range and takes the next byte, moving pos from 1 to 3. The code
  // is one past the range's start, so its CID is 633 + 1 = 634.
  EXPECT_EQ(0x8141u, font->GetNextChar(text.data(), 3, pos));
  EXPECT_EQ(3, pos);
  EXPECT_EQ(634, font->CIDFromCharCode(0x8141));
}

// LoadFont returns a pointer the document keeps, unlike the font from Load, so the test does not
// delete it. The same dictionary gives the same font again. A dictionary that makes no valid font,
// here a Type0 without descendants, and a null dictionary both give null.
TEST_F(FontTest, DocumentCacheKeepsOneFontPerDictionary) {
  font_doc doc("<< /Subtype /Type1 /BaseFont /Helvetica >>",
               {"<< /Subtype /Type0 /Encoding /Identity-H >>"});
  ASSERT_NE(nullptr, doc.doc());
  pdf_dictionary* dict = doc.doc()->GetIndirectObject(3)->GetDict();
  pdf_font* font = doc.doc()->LoadFont(dict);
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(font, doc.doc()->LoadFont(dict));
  EXPECT_EQ(nullptr, doc.doc()->LoadFont(doc.doc()->GetIndirectObject(4)->GetDict()));
  EXPECT_EQ(nullptr, doc.doc()->LoadFont(nullptr));
}

}  // namespace

namespace {

// Names are resolved before sharing, so Arial returns the very object made for Helvetica. These
// pointers are not the caller's to delete. An unknown name gives null and not a substitute face.
TEST_F(FontTest, StockFontsAreSharedByName) {
  pdf_font* helvetica = pdf_font::GetStockFont("Helvetica");
  ASSERT_NE(nullptr, helvetica);
  EXPECT_EQ(helvetica, pdf_font::GetStockFont("Helvetica"));
  EXPECT_EQ(helvetica, pdf_font::GetStockFont("Arial"));
  EXPECT_STREQ("Helvetica", helvetica->GetBaseFont().c_str());
  // Byte 0xE9 reads as U+00E9, which shows that stock fonts do not use the standard encoding,
  // where that code is a different letter.
  EXPECT_EQ(std::wstring(L"A\x00E9"), W(helvetica->DecodeString(vx_string("A\xE9", 2))));
  EXPECT_EQ(556, helvetica->GetCharWidthF('a'));
  pdf_font* courier = pdf_font::GetStockFont("Courier-Bold");
  ASSERT_NE(nullptr, courier);
  EXPECT_NE(helvetica, courier);
  EXPECT_EQ(600, courier->GetCharWidthF('i'));
  EXPECT_EQ(nullptr, pdf_font::GetStockFont("NoSuchFont"));
  EXPECT_EQ(nullptr, pdf_font::GetStockFont(""));
}

}  // namespace
