/*
 * Pins down text conversions, number readers and small C-library style functions, mostly through
 * an input and its exact result. Malformed UTF-8, negative characters and odd number texts have
 * fixed results here, so a changed row means changed behaviour for callers. The last test compares
 * with iconv instead, for the Unicode scalar values from 1 up, through UTF-8 both ways and through
 * UTF-16 for the basic plane. It needs a 32-bit little-endian wchar_t, as it passes wide
 * characters to iconv as raw UTF-32LE bytes.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "vx/vx_conv.h"

namespace {

std::wstring W(const vx_wstring& s) {
  return std::wstring(s.c_str(), static_cast<size_t>(s.GetLength()));
}
std::string B(const vx_string& s) {
  return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

TEST(Utf8, DecodeEdgeCases) {
  struct Case {
    const char* bytes;
    int len;
    std::wstring expect;
  } cases[] = {
      {"\xE4\xB8\xAD", -1, L"\u4e2d"},
      {"\xC3", -1, L""},
      {"\xC3\x41", -1, L"A"},
      {"\xFF\x41", -1, L"A"},
      {"\x80\x41", -1, L"A"},
      {"\xE4\xB8\xC3\xA9", -1, L"\u00e9"},       // a new lead byte abandons the old one
      {"\xC0\x80", -1, std::wstring(1, L'\0')},  // overlong forms are accepted
      {"\xED\xA0\x80", -1, std::wstring(1, static_cast<wchar_t>(0xD800))},
      {"", 5, L""},
      {nullptr, 3, L""},
      {"\0abc", 4, L""},  // a first byte of 0 gives the empty string
      {"ab\0c", 4, std::wstring(L"ab\0c", 4)},
  };
  for (const Case& c : cases) {
    // Unfinished sequences and stray continuation bytes vanish, so C3 41 gives A alone. ED A0 80
    // decodes to the surrogate D800, which is kept rather than replaced.
    EXPECT_EQ(W(vx_string_converter::utf8_to_unicode(c.bytes, c.len)), c.expect);
  }
}

TEST(Utf8, EncodeEdgeCases) {
  EXPECT_EQ(B(vx_string_converter::unicode_to_utf8(L"\U0001F600", -1)), "\xF0\x9F\x98\x80");
  // A 31-bit value needs the six-byte form, whose lead byte is FC plus the top bit, giving FD.
  wchar_t big[] = {0x7FFFFFFF, 0};
  vx_string six = vx_string_converter::unicode_to_utf8(big, -1);
  ASSERT_EQ(six.GetLength(), 6);
  EXPECT_EQ(static_cast<unsigned char>(six[0]), 0xFD);
  // wchar_t is signed here. Negative values are left out, and the characters around them stay.
  wchar_t negative[] = {-1, 0};
  EXPECT_TRUE(vx_string_converter::unicode_to_utf8(negative, -1).IsEmpty());
  wchar_t mixed[] = {L'a', -1, L'b', 0};
  EXPECT_EQ(B(vx_string_converter::unicode_to_utf8(mixed, -1)), "ab");
  EXPECT_TRUE(vx_string_converter::unicode_to_utf8(nullptr, 4).IsEmpty());
  EXPECT_EQ(B(vx_string_converter::unicode_to_utf8(L"abc", 2)), "ab");
}

TEST(Utf8, StreamingDecoderAndEncoder) {
  vx_utf8_decoder dec;
  for (const char* p = "a\xE4\xB8\xAD"; *p; p++) dec.Input(static_cast<VX_BYTE>(*p));
  EXPECT_EQ(vx_wstring(dec.GetResult()), vx_wstring(L"a\u4e2d"));
  dec.Input(0xE4);
  // Clear removes the decoded text as well as the half-read sequence, so the result below is empty
  // although two characters were there before.
  dec.Clear();
  dec.Input(0xB8);  // the pending sequence was dropped with Clear
  EXPECT_TRUE(dec.GetResult().IsEmpty());
  dec.AppendChar(0x1F600);
  EXPECT_EQ(dec.GetResult().GetLength(), 1);

  vx_utf8_encoder enc;
  enc.Input(L'a');
  enc.Input(0x4e2d);
  enc.Input(-5);
  EXPECT_EQ(vx_string(enc.GetResult()), vx_string("a\xE4\xB8\xAD"));
}

TEST(Charmap, DefaultMapperIsUtf8) {
  vx_charmap* map = vx_charmap::GetDefaultMapper();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_pContext, nullptr);
  EXPECT_EQ(W(map->m_GetWideString(map, vx_string("\xC3\xA9"))), L"\u00e9");
  EXPECT_EQ(B(map->m_GetByteString(map, vx_wstring(L"\u00e9"))), "\xC3\xA9");
}

TEST(Numbers, Atof) {
  struct Case {
    const char* text;
    float expect;
  } cases[] = {
      {"-1.25", -1.25f},
      {"3", 3.0f},
      {"1a", 59.0f},
      {".5", 0.5f},
      {"", 0.0f},
      {"+2.5", 2.5f},
      {"0.00000000019", 1.9e-10f},
      {"0.000000000019", 1e-11f},  // digits after the eleventh are ignored
  };
  // Characters are not checked to be digits: in 1a the a counts as 97 - 48 = 49, so the result is
  // 10 + 49 = 59. The last row has twelve decimals and loses the final 9, leaving 1e-11.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(VXSYS_atof(c.text), c.expect) << c.text;
  // The view bounds the reading.
  EXPECT_FLOAT_EQ(VXSYS_atof(vx_stringc("12345", 2)), 12.0f);
}

TEST(Numbers, Aton) {
  VX_BOOL isInteger = -1;
  // One output slot serves both kinds of number; the flag tells which member is valid.
  union {
    int i;
    float f;
  } out;
  VXSYS_aton("12.", &isInteger, &out);
  EXPECT_EQ(isInteger, 0);
  EXPECT_FLOAT_EQ(out.f, 12.0f);
  VXSYS_aton("-7x", &isInteger, &out);
  EXPECT_EQ(isInteger, 1);
  EXPECT_EQ(out.i, -7);
  VXSYS_aton("99999999999", &isInteger, &out);
  // Nine nines fit; a tenth would make 9999999999, which is above INT_MAX.
  EXPECT_EQ(out.i, 999999999);  // stops before the digit that overflows
}

TEST(Numbers, IntegerReadersAndWriters) {
  // Neither a leading space nor a plus sign is skipped, so both texts read as 0; a minus sign is
  // accepted.
  EXPECT_EQ(VXSYS_atoi64(" 5"), 0);
  EXPECT_EQ(VXSYS_atoi64("-0012"), -12);
  EXPECT_EQ(VXSYS_atoi64("+5"), 0);
  EXPECT_EQ(VXSYS_atoi64(nullptr), 0);
  EXPECT_EQ(VXSYS_atoi64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(VXSYS_wtoi64(L"-34z"), -34);
  EXPECT_EQ(VXSYS_wtoi(L"123"), 123);
  char buf[32];
  wchar_t wbuf[32];
  EXPECT_STREQ(VXSYS_i64toa(0, buf, 16), "0");
  EXPECT_STREQ(VXSYS_i64toa(INT64_MIN, buf, 10), "-9223372036854775808");
  // The base argument does not change the output here: base 2 still gives decimal digits.
  EXPECT_STREQ(VXSYS_itoa(-42, buf, 2), "-42");
  EXPECT_STREQ(VXSYS_i64tow(1234567890123LL, wbuf, 10), L"1234567890123");
}

TEST(Numbers, Strtod) {
  struct Case {
    const char* text;
    double expect;
    int endOffset;
  } cases[] = {
      {"  -1.5e2x", -150.0, 8},
      {"e5", 0.0, 0},
      {"12", 12.0, 2},
      {"1.25E-2", 0.0125, 7},
      {"3e", 3.0, 1},
      {"3e+", 3.0, 1},
      {"\t.5", 0.5, 3},
      {"1.2.3", 1.2, 3},
      {"", 0.0, 0},
      {"-", 0.0, 0},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_DOUBLE_EQ(VXSYS_strtod(c.text, &end), c.expect) << c.text;
    // An exponent without digits is given back, so 3e+ ends after the 3. With no number at all, as
    // in e5 or a lone minus, the end is the start of the text.
    EXPECT_EQ(end - c.text, c.endOffset) << c.text;
  }
  EXPECT_EQ(VXSYS_strtod(nullptr, nullptr), 0.0);
}

TEST(Numbers, Wcstof) {
  int consumed = -1;
  EXPECT_FLOAT_EQ(VXSYS_wcstof(L"-2.5kg", -1, &consumed), -2.5f);
  EXPECT_EQ(consumed, 4);
  EXPECT_FLOAT_EQ(VXSYS_wcstof(L"123", 2, &consumed), 12.0f);
  EXPECT_EQ(consumed, 2);
  EXPECT_FLOAT_EQ(VXSYS_wcstof(L"", -1, nullptr), 0.0f);
}

TEST(Shims, Tokenizer) {
  char text[] = "a,,b";
  char* cursor = nullptr;
  // The cursor carries the position between calls that pass null. Two delimiters in a row give no
  // empty token, and calls after the end keep returning null.
  EXPECT_STREQ(VXSYS_strtok(text, ",", &cursor), "a");
  EXPECT_STREQ(VXSYS_strtok(nullptr, ",", &cursor), "b");
  EXPECT_EQ(VXSYS_strtok(nullptr, ",", &cursor), nullptr);
  EXPECT_EQ(VXSYS_strtok(nullptr, ",", &cursor), nullptr);
  wchar_t wtext[] = L";;x;y";
  wchar_t* wcursor = nullptr;
  EXPECT_STREQ(VXSYS_wcstok(wtext, L";", &wcursor), L"x");
  EXPECT_STREQ(VXSYS_wcstok(nullptr, L";", &wcursor), L"y");
  EXPECT_EQ(VXSYS_wcstok(nullptr, L";", &wcursor), nullptr);
}

TEST(Shims, CodePageFunctions) {
  EXPECT_EQ(VXSYS_GetACP(), 936);
  const wchar_t text[] = {L'a', 0x4e2d, L'b'};
  char out[8] = {};
  // The character 4E2D has no one-byte form here and is dropped, so 3 characters give 2 bytes.
  EXPECT_EQ(VXSYS_WideCharToMultiByte(0, 0, text, 3, out, 8, nullptr, nullptr), 2);
  EXPECT_STREQ(out, "ab");
  // A null buffer of size 0 asks for the needed size. The one-byte buffer below also gets 2 back,
  // with just the first byte stored.
  EXPECT_EQ(VXSYS_WideCharToMultiByte(0, 0, text, 3, nullptr, 0, nullptr, nullptr), 2);
  char small[1] = {'#'};
  EXPECT_EQ(VXSYS_WideCharToMultiByte(0, 0, text, 3, small, 1, nullptr, nullptr), 2);
  EXPECT_EQ(small[0], 'a');
  EXPECT_EQ(VXSYS_WideCharToMultiByte(0, 0, text, 0, out, 8, nullptr, nullptr), 0);

  wchar_t wout[4] = {};
  EXPECT_EQ(VXSYS_MultiByteToWideChar(0, 0, "a\xE9", 2, wout, 4), 2);
  EXPECT_EQ(wout[0], L'a');
  // E9 is taken as a signed char, 233 - 256 = -23, and widened with its sign.
  EXPECT_EQ(wout[1], -23);
  EXPECT_EQ(VXSYS_MultiByteToWideChar(0, 0, "abc", 3, wout, 1), 3);
  EXPECT_EQ(VXSYS_MultiByteToWideChar(0, 0, "abc", -1, wout, 4), 0);
}

TEST(Shims, TextFunctions) {
  wchar_t dst[6] = {L'#', L'#', L'#', L'#', L'#', L'#'};
  VXSYS_wcsncpy(dst, L"abcdef", 3);
  EXPECT_EQ(std::wstring(dst, 6), L"abc###");  // no terminator, no padding
  // Copying stops after the terminator, so c and the marks stay although the count allows 5.
  VXSYS_wcsncpy(dst, L"x", 5);
  EXPECT_EQ(std::wstring(dst, 6), std::wstring(L"x\0c###", 6));

  EXPECT_EQ(VXSYS_stricmp("ABC", "abc"), 0);
  EXPECT_LT(VXSYS_stricmp("abc", "abd"), 0);
  // This holds only when bytes compare as unsigned; as a signed char, E9 would sort below z.
  EXPECT_GT(VXSYS_stricmp("\xe9", "z"), 0);
  EXPECT_EQ(VXSYS_stricmp("ab", "abc"), -'c');
  EXPECT_EQ(VXSYS_wcsicmp(L"Straße", L"STRAßE"), 0);

  char up[] = "aBc\xe9";
  // Only ASCII letters change case, so E9 passes through. The text is changed in place, and strlwr
  // below works on this result.
  EXPECT_STREQ(VXSYS_strupr(up), "ABC\xe9");
  EXPECT_STREQ(VXSYS_strlwr(up), "abc\xe9");
  EXPECT_EQ(VXSYS_strupr(nullptr), nullptr);
  char rev[] = "abcd";
  EXPECT_STREQ(VXSYS_strrev(rev), "dcba");
  wchar_t wrev[] = L"abc";
  EXPECT_STREQ(VXSYS_wcsrev(wrev), L"cba");
  EXPECT_EQ(VXSYS_wcsrev(nullptr), nullptr);
}

TEST(ShimsDeathTest, WcsncpyNeedsBuffersAndACount) {
  wchar_t dst[2];
  EXPECT_DEATH(VXSYS_wcsncpy(dst, L"a", 0), "dstStr != nullptr && srcStr != nullptr && count > 0");
}

TEST(Shims, WideFopenUsesUtf8Paths) {
  std::string dir = ::testing::TempDir();
  vx_wstring path = vx_wstring::FromUTF8(dir.c_str()) + L"/vx_\u4e2d\u6587.txt";
  FILE* f = VXSYS_wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  vx_string utf8 = path.UTF8Encode();
  // Opening the same file by a byte path shows that its name on disk is UTF-8.
  FILE* g = fopen(utf8.c_str(), "rb");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(fgetc(g), 'x');
  fclose(g);
  remove(utf8.c_str());
}

}  // namespace

// --- Oracle: glibc's iconv over every Unicode scalar value -----------------
namespace {

std::string IconvConvert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string("<iconv_open failed>");
  // Twice the input is ample: 4 bytes of UTF-32 become at most 4 in UTF-8 or UTF-16.
  std::string out(in.size() * 2 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = &out[0];
  size_t outLeft = out.size();
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return std::string("<iconv failed>");
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

TEST(Utf8Oracle, EveryScalarValueMatchesIconv) {
  std::wstring all;
  // Starts at 1 because a leading zero decodes to the empty string.
  for (wchar_t c = 1; c <= 0x10FFFF; c++) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    all.push_back(c);
  }
  std::string utf32(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(wchar_t));
  std::string expectUtf8 = IconvConvert("UTF-8", "UTF-32LE", utf32);
  // Also stops the test when iconv failed, as the marker text is far shorter than the 1112063
  // characters in all.
  ASSERT_GT(expectUtf8.size(), all.size());

  vx_string ours = vx_string_converter::unicode_to_utf8(all.data(), static_cast<int>(all.size()));
  ASSERT_EQ(static_cast<size_t>(ours.GetLength()), expectUtf8.size());
  EXPECT_TRUE(memcmp(ours.c_str(), expectUtf8.data(), expectUtf8.size()) == 0);

  vx_wstring back =
      vx_string_converter::utf8_to_unicode(expectUtf8.data(), static_cast<int>(expectUtf8.size()));
  ASSERT_EQ(static_cast<size_t>(back.GetLength()), all.size());
  EXPECT_TRUE(wmemcmp(back.c_str(), all.data(), all.size()) == 0);

  // UTF-16LE: the basic plane one unit per character, as iconv writes it.
  std::wstring bmp(all.begin(), all.begin() + (0xFFFF - 0x800));
  // all lacks 0 and the 2048 surrogates, so the 0xFFFF - 0x800 = 63487 entries taken into bmp end
  // at U+FFFF.
  std::string bmp32(reinterpret_cast<const char*>(bmp.data()), bmp.size() * sizeof(wchar_t));
  std::string expect16 = IconvConvert("UTF-16LE", "UTF-32LE", bmp32);
  vx_string ours16 = vx_wstring(bmp.data(), static_cast<int>(bmp.size())).UTF16LE_Encode(FALSE);
  ASSERT_EQ(static_cast<size_t>(ours16.GetLength()), expect16.size());
  EXPECT_TRUE(memcmp(ours16.c_str(), expect16.data(), expect16.size()) == 0);
  vx_wstring from16 =
      vx_wstring::FromUTF16LE(reinterpret_cast<const unsigned short*>(expect16.data()),
                              static_cast<int>(expect16.size() / 2));
  EXPECT_TRUE(from16 == vx_wstring(bmp.data(), static_cast<int>(bmp.size())));
}
