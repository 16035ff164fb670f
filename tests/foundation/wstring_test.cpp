#include <gtest/gtest.h>

#include <string>

#include "vx/vx_string.h"

namespace {

std::wstring W(const vx_wstring& s) {
  return std::wstring(s.c_str(), static_cast<size_t>(s.GetLength()));
}
std::string B(const vx_string& s) { return std::string(s.c_str(), static_cast<size_t>(s.GetLength())); }

TEST(WideString, CopiesShareUntilOneChanges) {
  vx_wstring a(L"h\u00e9llo");
  struct Edit {
    const char* name;
    void (*apply)(vx_wstring&);
    const wchar_t* expect;
  } edits[] = {
      {"append", [](vx_wstring& s) { s += L'!'; }, L"h\u00e9llo!"},
      {"SetAt", [](vx_wstring& s) { s.SetAt(0, L'j'); }, L"j\u00e9llo"},
      {"Insert", [](vx_wstring& s) { s.Insert(99, L"\u4e2d"); }, L"h\u00e9llo\u4e2d"},
      {"Delete", [](vx_wstring& s) { s.Delete(1, 1); }, L"hllo"},
      {"Replace", [](vx_wstring& s) { s.Replace(L"ll", L"LL"); }, L"h\u00e9LLo"},
      {"MakeUpper", [](vx_wstring& s) { s.MakeUpper(); }, L"H\u00e9LLO"},
      {"Trim", [](vx_wstring& s) { s.Trim(L'h'); }, L"\u00e9llo"},
  };
  for (const Edit& e : edits) {
    vx_wstring copy(a);
    ASSERT_TRUE(copy.SharesBlockWith(a)) << e.name;
    e.apply(copy);
    EXPECT_EQ(W(copy), e.expect) << e.name;
    EXPECT_EQ(W(a), L"h\u00e9llo") << e.name;
  }
}

TEST(WideString, LockedBlocksAreNeverShared) {
  vx_wstring s(L"xy");
  wchar_t* p = s.LockBuffer();
  ASSERT_NE(p, nullptr);
  vx_wstring copy(s);
  EXPECT_FALSE(copy.SharesBlockWith(s));
  vx_wstring assigned;
  assigned = s;
  EXPECT_FALSE(assigned.SharesBlockWith(s));
  p[0] = L'z';
  EXPECT_EQ(W(s), L"zy");
  EXPECT_EQ(W(copy), L"xy");
  // Growing past the capacity replaces the locked block by an ordinary one.
  s += L"more";
  vx_wstring again(s);
  EXPECT_TRUE(again.SharesBlockWith(s));
  vx_wstring empty;
  EXPECT_EQ(empty.LockBuffer(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(WideString, Conversions) {
  const unsigned short units[] = {0xD83D, 0xDE00, 0};
  vx_wstring fromUnits = vx_wstring::FromUTF16LE(units);
  ASSERT_EQ(fromUnits.GetLength(), 2);
  EXPECT_EQ(fromUnits[0], 0xD83D);
  EXPECT_EQ(fromUnits[1], 0xDE00);

  EXPECT_EQ(B(vx_wstring(L"\U0001F600").UTF16LE_Encode(1)), std::string("\x00\xF6\x00\x00", 4));
  EXPECT_EQ(B(vx_wstring(L"A\u4e2d").UTF16LE_Encode(0)), std::string("A\x00\x2d\x4e", 4));
  EXPECT_TRUE(vx_wstring().UTF16LE_Encode(0).IsEmpty());
  EXPECT_EQ(B(vx_wstring().UTF16LE_Encode(1)), std::string("\0\0", 2));

  EXPECT_EQ(W(vx_wstring::FromASCII("\xC1")), L"A");
  EXPECT_EQ(W(vx_wstring::FromASCII("\xE9")), L"i");
  vx_wstring ansi = vx_wstring::FromDefANSI("\xE9");
  ASSERT_EQ(ansi.GetLength(), 1);
  EXPECT_EQ(ansi[0], -23);
  EXPECT_EQ(B(vx_wstring(L"a\u4e2d\u00e9").ToDefANSI()), "a\xe9");
  EXPECT_EQ(W(vx_wstring::FromUTF8("\xe4\xb8\xad")), L"\u4e2d");
  EXPECT_EQ(B(vx_wstring(L"\u4e2d").UTF8Encode()), "\xe4\xb8\xad");
  EXPECT_EQ(B(vx_string::FromUnicode(L"\u00e9")), "\xc3\xa9");
}

TEST(WideString, EqualsASCII) {
  EXPECT_TRUE(vx_wstring(L"Field").EqualsASCIINoCase("FIELD"));
  EXPECT_FALSE(vx_wstring(L"Field").EqualsASCII("FIELD"));
  EXPECT_TRUE(vx_wstring(L"Field").EqualsASCII("Field"));
  EXPECT_FALSE(vx_wstring(L"\u00e9").EqualsASCII(vx_stringc("\xe9")));
  EXPECT_TRUE(vx_wstring().EqualsASCIINoCase(""));
  EXPECT_FALSE(vx_wstring(L"ab").EqualsASCII("abc"));
}

TEST(WideString, NumbersAreUnsignedDecimal) {
  EXPECT_EQ(W(vx_wstring::FromInteger(-5)), L"4294967291");
  EXPECT_EQ(W(vx_wstring::FromInteger(-1)), L"4294967295");
  EXPECT_EQ(W(vx_wstring::FromInteger(12)), L"12");
  EXPECT_EQ(W(vx_wstring::FromFloat(3.14159265f)), L"3.14159");
  EXPECT_EQ(vx_wstring(L"-42x").GetInteger(), -42);
  EXPECT_FLOAT_EQ(vx_wstring(L"1.5").GetFloat(), 1.5f);
}

TEST(WideString, FormatSwapsTheStringKinds) {
  vx_wstring s;
  s.Format(L"%s=%d", L"name", 3);
  EXPECT_EQ(W(s), L"name=3");
  s.Format(L"%S", "abc");
  EXPECT_EQ(W(s), L"abc");
  s.Format(L"%S|%hs|%ls", "\xe4\xb8\xad", "x", L"\u6587");
  EXPECT_EQ(W(s), L"\u4e2d|x|\u6587");
  EXPECT_EQ(W(vx_wstring::FromFormat(L"%c%C%5.2f", L'\u4e2d', 'b', 1.5)), L"\u4e2db 1.50");
}

TEST(WideString, FindAndCompare) {
  vx_wstring s(L"abc");
  EXPECT_EQ(s.Find(L'b', 5), -1);
  EXPECT_EQ(s.Find(L'b'), 1);
  EXPECT_EQ(s.Find(L"bc"), 1);
  EXPECT_EQ(s.Find(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(s.Find(L"c", 4), -1);
  EXPECT_EQ(vx_wstring().Compare(L""), 0);
  EXPECT_EQ(vx_wstring().Compare(L"a"), -1);
  EXPECT_EQ(vx_wstring(L"b").Compare(L"a"), 1);
  EXPECT_EQ(vx_wstring(L"hello").CompareNoCase(L"HELLO"), 0);
}

}  // namespace
