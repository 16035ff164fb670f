// Names, numbers, literal strings and text strings.
#include <gtest/gtest.h>

#include "pdf/pdf_text.h"
#include "pdf_test_util.h"

using pdftest::Str;
using pdftest::WStr;

TEST(PdfText, CharacterClasses) {
  for (int c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20, 0x80}) EXPECT_TRUE(PDF_IsWhiteSpace(c)) << c;
  for (char c : std::string("%()/<>[]{}")) EXPECT_TRUE(PDF_IsDelimiter(c)) << c;
  for (char c : std::string("+-.0123456789")) EXPECT_TRUE(PDF_IsNumeric(c)) << c;
  for (int c : {0x0B, 0x81, 0xFF, (int)'a', (int)'#', (int)'\\'})
    EXPECT_TRUE(PDF_IsRegular(c)) << c;
}

TEST(PdfText, NameEncodeAndDecode) {
  struct Case {
    std::string raw, encoded;
  } cases[] = {
      {"Type", "Type"},
      {std::string("A B#", 4), "A#20B#23"},
      {"\xC3\xA9", "#C3#A9"},  // every byte of a UTF-8 letter
      {"a/b(c)", "a#2Fb#28c#29"},
      {std::string("\x01\x7F", 2), std::string("\x01\x7F", 2)},  // other controls as they are
      {std::string("x\0y", 3), "x#00y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(PDF_NameEncode(vx_string(c.raw.data(), (int)c.raw.size()))), c.encoded) << c.raw;
    EXPECT_EQ(Str(PDF_NameDecode(vx_stringc(c.encoded.data(), (int)c.encoded.size()))), c.raw)
        << c.encoded;
  }
  struct Decode {
    std::string in, out;
  } decodes[] = {
      {"A#2", "A#2"},  // a '#' among the last two bytes stays
      {"A#", "A#"},
      {"#41#42", "AB"},
      {"#zz", std::string("\0", 1)},  // non-hex digits count as 0
      {"#4a#4A", "JJ"},
  };
  for (const auto& d : decodes)
    EXPECT_EQ(Str(PDF_NameDecode(vx_stringc(d.in.data(), (int)d.in.size()))), d.out) << d.in;
}

TEST(PdfText, EncodeString) {
  struct Case {
    std::string bytes;
    int hex;
    std::string out;
  } cases[] = {
      {"a(b)c\n", 0, "(a\\(b\\)c\\n)"},
      {"a(b)\\\r\n", 0, "(a\\(b\\)\\\\\\r\\n)"},
      {"", 0, "()"},
      {"", 1, "<>"},
      {std::string("\x00\xFF", 2), 0, std::string("(\x00\xFF)", 4)},
      {std::string("\x00\xAB", 2), 1, "<00AB>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(PDF_EncodeString(vx_string(c.bytes.data(), (int)c.bytes.size()), c.hex)), c.out);
}

TEST(PdfText, String2Number) {
  struct Case {
    const char* text;
    int is_integer;
    int i;
    float f;
  } cases[] = {
      {"-12", 1, -12, 0},
      {"3.", 0, 0, 3.0f},
      {"+.5", 0, 0, 0.5f},
      {"0", 1, 0, 0},
      {"", 1, 0, 0},
      {"+", 1, 0, 0},
      {"17abc", 1, 17, 0},
      {"-0.25", 0, 0, -0.25f},
      {"2147483647", 1, 2147483647, 0},
      // Out-of-range integers saturate instead of wrapping.
      {"2147483648", 1, 2147483647, 0},
      {"99999999999999999999", 1, 2147483647, 0},
      {"-2147483648", 1, -2147483647 - 1, 0},
      {"-99999999999", 1, -2147483647 - 1, 0},
  };
  for (const auto& c : cases) {
    int is_integer = -1;
    union {
      int i;
      float f;
    } v;
    PDF_String2Number(c.text, is_integer, &v);
    EXPECT_EQ(is_integer, c.is_integer) << c.text;
    if (c.is_integer)
      EXPECT_EQ(v.i, c.i) << c.text;
    else
      EXPECT_FLOAT_EQ(v.f, c.f) << c.text;
  }
  EXPECT_FLOAT_EQ(PDF_String2Float("1.123456789012345"), 1.12345678901f);
  // A hostile run of digits stays finite.
  std::string digits(60, '9');
  float huge = PDF_String2Float(vx_stringc(digits.c_str()));
  EXPECT_TRUE(huge <= 3.4e38f && huge > 1e38f);
}

TEST(PdfText, ClipFloat) {
  EXPECT_EQ(PDF_ClipFloat(-0.5f), 0.0f);
  EXPECT_EQ(PDF_ClipFloat(1.5f), 1.0f);
  EXPECT_EQ(PDF_ClipFloat(0.25f), 0.25f);
}

static vx_wstring Decode(const std::string& bytes) {
  return PDF_DecodeText((const unsigned char*)bytes.data(), (unsigned)bytes.size());
}

TEST(PdfText, DecodeText) {
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"abc", L"abc"},
      {"\x80\xA0\x18\x9F", std::wstring(L"\x2022\x20AC\x02D8") + L'\0'},
      {std::string("\xFE\xFF\x00\x41\x20\xAC", 6), L"A\x20AC"},
      {std::string("\xFF\xFE\x41\x00\xAC\x20", 6), L"A\x20AC"},
      {std::string("\xFE\xFF\x00\x41\x00", 5), L"A"},  // trailing odd byte ignored
      // A surrogate pair is one character.
      {std::string("\xFE\xFF\x00\x41\xD8\x3D\xDE\x00", 8), L"A\x1F600"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\x1F600"},
      // Unpaired halves stay as they are.
      {std::string("\xFE\xFF\xD8\x3D\x00\x41", 6),
       L"\xD83D"
       L"A"},
      {std::string("\xFE\xFF\xDE\x00", 4), L"\xDE00"},
      // A language escape is dropped with its content.
      {std::string("\xFE\xFF\x00\x1B\x00\x65\x00\x6E\x00\x1B\x00\x48", 12), L"H"},
      {std::string("\xFE\xFF\x00\x48\x00\x1B\x00\x65", 8), L"H"},
      {"\xFE\xFF", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(WStr(Decode(c.bytes)), c.text);
}

TEST(PdfText, EncodeText) {
  struct Case {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"abc", "abc"},
      {L"a\x20AC", "a\xA0"},
      {L"a\x221A", std::string("\xFE\xFF\x00\x61\x22\x1A", 6)},
      {L"\x1F600", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
      {L"x\x10FFFF", std::string("\xFE\xFF\x00x\xDB\xFF\xDF\xFF", 8)},
      // Text whose PDFDocEncoding would begin with a byte-order mark.
      {L"\xFE\xFFz", std::string("\xFE\xFF\x00\xFE\x00\xFF\x00z", 8)},
      // Characters whose PDFDocEncoding codes are undefined (a control
      // character typed or pasted into a field) make the text UTF-16BE;
      // tab, line feed and carriage return are defined.
      {L"a\x01"
       L"b",
       std::string("\xFE\xFF\x00\x61\x00\x01\x00\x62", 8)},
      {L"\x0B", std::string("\xFE\xFF\x00\x0B", 4)},
      {L"\x17", std::string("\xFE\xFF\x00\x17", 4)},
      {L"\x7F", std::string("\xFE\xFF\x00\x7F", 4)},
      {L"\x9F", std::string("\xFE\xFF\x00\x9F", 4)},
      {L"\xAD", std::string("\xFE\xFF\x00\xAD", 4)},
      {L"a\tb\nc\rd", "a\tb\nc\rd"},
      {L"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(PDF_EncodeText(c.text.c_str(), -1)), c.bytes);
    // And back.
    EXPECT_EQ(WStr(Decode(c.bytes)), c.text);
  }
}

TEST(PdfText, EveryScalarRoundTrips) {
  for (wchar_t c = 1; c <= 0x10FFFF; c++) {
    // Surrogate halves are no scalars; U+001B opens a language escape in
    // UTF-16 text and so cannot travel in it.
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x1B) continue;
    wchar_t text[2] = {c, 0};
    vx_string bytes = PDF_EncodeText(text, 1);
    vx_wstring back = PDF_DecodeText(bytes);
    ASSERT_EQ(back.GetLength(), 1) << (unsigned)c;
    ASSERT_EQ(back.c_str()[0], c) << (unsigned)c;
  }
}
