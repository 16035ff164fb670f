/*
 * Exercises vx_wstring through its public calls and compares each result with literal text, a
 * std::wstring model or the C library's swprintf. Many tests turn on block sharing: a copy may
 * share its text block with its source until one of them changes, so they check both the edited
 * string and the one that must stay as it was. Tables of cases feed one loop, with an index or
 * name in the messages where a failure would otherwise be hard to place. The death tests come last
 * and pin the text of the failed checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "vx/vx_string.h"

namespace {

// Copies by the reported length instead of stopping at a zero, so text with embedded zeros
// compares whole.
std::wstring W(const vx_wstring& s) {
  return std::wstring(s.c_str(), static_cast<size_t>(s.GetLength()));
}
// The length matters even more for bytes: UTF-16LE text has a zero byte in each character below
// 0x100.
std::string B(const vx_string& s) {
  return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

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
  // Every case starts from a new copy, so edits don't build on each other. Insert at 99 lies past
  // the five characters and is expected to append.
  for (const Edit& e : edits) {
    vx_wstring copy(a);
    // Sharing is the precondition of the case: if the copy had its own block from the start, an
    // unchanged `a` would prove nothing.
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
  // Both ways of copying, construction and assignment, must give a separate block, because the
  // holder of p can write at any time without the string knowing.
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
  // An empty string yields no buffer, so a caller has to test the pointer before writing.
  EXPECT_EQ(empty.LockBuffer(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(WideString, Conversions) {
  // The surrogate pair of U+1F600, ended by a zero unit. The units are taken over one by one and
  // not joined, hence length 2.
  const unsigned short units[] = {0xD83D, 0xDE00, 0};
  vx_wstring fromUnits = vx_wstring::FromUTF16LE(units);
  ASSERT_EQ(fromUnits.GetLength(), 2);
  EXPECT_EQ(fromUnits[0], 0xD83D);
  EXPECT_EQ(fromUnits[1], 0xDE00);

  // Each character gives its low 16 bits: 0x1F600 becomes 0xF600, stored as 00 F6, and no
  // surrogate pair is made. The argument 1 adds a two-byte terminator that counts in the length.
  EXPECT_EQ(B(vx_wstring(L"\U0001F600").UTF16LE_Encode(1)), std::string("\x00\xF6\x00\x00", 4));
  EXPECT_EQ(B(vx_wstring(L"A\u4e2d").UTF16LE_Encode(0)), std::string("A\x00\x2d\x4e", 4));
  EXPECT_TRUE(vx_wstring().UTF16LE_Encode(0).IsEmpty());
  EXPECT_EQ(B(vx_wstring().UTF16LE_Encode(1)), std::string("\0\0", 2));

  // The top bit is dropped: 0xC1 & 0x7F is 0x41, 'A', and 0xE9 & 0x7F is 0x69, 'i'.
  EXPECT_EQ(W(vx_wstring::FromASCII("\xC1")), L"A");
  EXPECT_EQ(W(vx_wstring::FromASCII("\xE9")), L"i");
  vx_wstring ansi = vx_wstring::FromDefANSI("\xE9");
  ASSERT_EQ(ansi.GetLength(), 1);
  // The byte is widened as a signed char: 0xE9 is 233, and 233 - 256 = -23.
  EXPECT_EQ(ansi[0], -23);
  // U+4E2D does not fit in a byte and is left out, without a substitute character; U+00E9 becomes
  // the byte E9.
  EXPECT_EQ(B(vx_wstring(L"a\u4e2d\u00e9").ToDefANSI()), "a\xe9");
  EXPECT_EQ(W(vx_wstring::FromUTF8("\xe4\xb8\xad")), L"\u4e2d");
  EXPECT_EQ(B(vx_wstring(L"\u4e2d").UTF8Encode()), "\xe4\xb8\xad");
  EXPECT_EQ(B(vx_string::FromUnicode(L"\u00e9")), "\xc3\xa9");
}

TEST(WideString, EqualsASCII) {
  EXPECT_TRUE(vx_wstring(L"Field").EqualsASCIINoCase("FIELD"));
  EXPECT_FALSE(vx_wstring(L"Field").EqualsASCII("FIELD"));
  EXPECT_TRUE(vx_wstring(L"Field").EqualsASCII("Field"));
  // The character and the byte have the same number, 0xE9, but values outside ASCII must not
  // match.
  EXPECT_FALSE(vx_wstring(L"\u00e9").EqualsASCII(vx_stringc("\xe9")));
  EXPECT_TRUE(vx_wstring().EqualsASCIINoCase(""));
  EXPECT_FALSE(vx_wstring(L"ab").EqualsASCII("abc"));
}

TEST(WideString, NumbersAreUnsignedDecimal) {
  // The 32 bits are read as unsigned: 4294967296 - 5 = 4294967291. Reading back with GetInteger
  // does honour a minus sign and stops at the first character that is no digit.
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
  // In these formats %s takes a wide string and %S a UTF-8 byte string; the prefixes h and l fix
  // the kind explicitly. An argument of the wrong kind would be read with the wrong character
  // size.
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
  // The cast picks the string overload, since a bare nullptr names no pointer type. A null pattern
  // is simply not found.
  EXPECT_EQ(s.Find(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(s.Find(L"c", 4), -1);
  EXPECT_EQ(vx_wstring().Compare(L""), 0);
  EXPECT_EQ(vx_wstring().Compare(L"a"), -1);
  EXPECT_EQ(vx_wstring(L"b").Compare(L"a"), 1);
  EXPECT_EQ(vx_wstring(L"hello").CompareNoCase(L"HELLO"), 0);
}

}  // namespace

namespace {

TEST(WideString, EditsMirrorTheByteString) {
  vx_wstring s(L"abcdef");
  // A negative start moves to 0 without shortening the count, so two characters come back. A count
  // past the end is cut: from 4, only "ef" remains.
  EXPECT_EQ(W(s.Mid(-3, 2)), L"ab");
  EXPECT_EQ(W(s.Mid(4, 10)), L"ef");
  EXPECT_TRUE(s.Mid(7, 1).IsEmpty());
  // Taking the whole text needs no new block.
  EXPECT_TRUE(s.Mid(0, 6).SharesBlockWith(s));
  EXPECT_TRUE(s.Left(-1).IsEmpty());
  EXPECT_TRUE(vx_wstring(L"abc").Right(10) == L"abc");

  struct InsertCase {
    const wchar_t* start;
    int index;
    const wchar_t* text;
    const wchar_t* expect;
    int ret;
  } inserts[] = {{L"ab", 99, L"xy", L"abxy", 4},
                 {L"ab", -5, L"z", L"zab", 3},
                 {L"", 3, L"\u4e2d", L"\u4e2d", 1}};
  // Insert returns the new length and pulls the index into range: 99 appends, -5 goes to the
  // front.
  for (const InsertCase& c : inserts) {
    vx_wstring t(c.start);
    EXPECT_EQ(t.Insert(c.index, c.text), c.ret);
    EXPECT_EQ(W(t), c.expect);
  }
  vx_wstring d(L"abcd");
  // Unlike Insert, Delete returns the length from before the edit: 4, although two characters
  // remain.
  EXPECT_EQ(d.Delete(1, 2), 4);
  EXPECT_EQ(W(d), L"ad");

  struct ReplaceCase {
    const wchar_t* start;
    const wchar_t* pattern;
    const wchar_t* replacement;
    const wchar_t* expect;
    int ret;
  } replaces[] = {
      {L"aaaa", L"aa", L"b", L"bb", 2},
      {L"banana", L"a", nullptr, L"bnn", 3},
      {L"\u4e2d\u6587\u4e2d", L"\u4e2d", L"<\u4e2d>", L"<\u4e2d>\u6587<\u4e2d>", 2},
      {L"abc", L"", L"x", L"abc", 0},
  };
  // The search resumes after each match, so "aaaa" holds two "aa" and a replacement that contains
  // the pattern is not replaced again. A null replacement deletes the matches; an empty pattern
  // matches nothing.
  for (const ReplaceCase& c : replaces) {
    vx_wstring t(c.start);
    EXPECT_EQ(t.Replace(c.pattern, c.replacement), c.ret);
    EXPECT_EQ(W(t), c.expect);
  }
  // The explicit length keeps the inner zero. Replace must search on past it to find the second
  // "ab".
  vx_wstring z(L"ab\0ab", 5);
  EXPECT_EQ(z.Replace(L"ab", L"x"), 2);
  EXPECT_EQ(W(z), std::wstring(L"x\0x", 3));
  vx_wstring r(L"a.b");
  EXPECT_EQ(r.Replace(L'.', L'/'), 1);
  EXPECT_EQ(r.Remove(L'/'), 1);
  EXPECT_EQ(W(r), L"ab");
}

TEST(WideString, TrimsUseWideWhiteSpace) {
  struct Case {
    const wchar_t* start;
    int op;  // 0 Trim, 1 TrimLeft, 2 TrimRight, 3 Trim(L'x'), 4 TrimLeft(L"xy"), 5 TrimRight(L"xy")
    const wchar_t* expect;
  } cases[] = {
      {L" \t a b \n", 0, L"a b"}, {L"   ", 1, L""},     {L"xxaxx", 3, L"a"},
      {L"yxay", 4, L"ay"},        {L"yxay", 5, L"yxa"}, {L"a\u4e2d", 2, L"a\u4e2d"},
  };
  // The string argument is a set of characters, not a prefix or suffix: "yxay" loses both 'y' and
  // 'x' on the left although the set is written "xy".
  for (const Case& c : cases) {
    vx_wstring s(c.start);
    switch (c.op) {
      case 0:
        s.Trim();
        break;
      case 1:
        s.TrimLeft();
        break;
      case 2:
        s.TrimRight();
        break;
      case 3:
        s.Trim(L'x');
        break;
      case 4:
        s.TrimLeft(L"xy");
        break;
      case 5:
        s.TrimRight(L"xy");
        break;
    }
    EXPECT_EQ(W(s), c.expect) << c.op;
  }
}

TEST(WideString, CaseAndReverseAreAsciiOnly) {
  vx_wstring s(L"a\u00e9Z\u4e2d");
  s.MakeUpper();
  EXPECT_EQ(W(s), L"A\u00e9Z\u4e2d");
  s.MakeLower();
  EXPECT_EQ(W(s), L"a\u00e9z\u4e2d");
  s.MakeReverse();
  EXPECT_EQ(W(s), L"\u4e2dz\u00e9a");
}

TEST(WideString, CompareIsSigned) {
  // A negative element must sort below 'a'; compared as unsigned it would be a huge value and sort
  // above.
  wchar_t negative[] = {-5, 0};
  EXPECT_EQ(vx_wstring(negative).Compare(L"a"), -1);
  EXPECT_EQ(vx_wstring(L"\U0001F600").Compare(L"\u4e2d"), 1);
  EXPECT_EQ(vx_wstring(L"ab").Compare(L"abc"), -1);
  EXPECT_EQ(vx_wstring(L"abc").Compare(L"abc"), 0);
}

TEST(WideString, GetBufferAndReleaseBuffer) {
  vx_wstring s(L"ab");
  // A second owner, so that GetBuffer has to detach `s` before handing out a writable pointer.
  vx_wstring shared(s);
  wchar_t* p = s.GetBuffer(8);
  wcscpy(p + 2, L"\u4e2d");
  // Without an argument the length is taken from the terminator that wcscpy wrote, giving 3; with
  // an argument the text is cut to that length.
  s.ReleaseBuffer();
  EXPECT_EQ(W(s), L"ab\u4e2d");
  EXPECT_EQ(W(shared), L"ab");
  s.ReleaseBuffer(1);
  EXPECT_EQ(W(s), L"a");
  s.Reserve(100);
  EXPECT_EQ(W(s), L"a");
  const wchar_t* before = s.c_str();
  // One character plus 99 makes exactly the reserved 100, so the text must not move on the way.
  for (int i = 0; i < 99; i++) s += L'z';
  EXPECT_EQ(s.c_str(), before);
  EXPECT_EQ(s.GetLength(), 100);
}

// As the byte string: appends and insertions move the text rarely.
TEST(WideString, BuildingByPiecesReallocatesRarely) {
  struct Case {
    const char* name;
    void (*step)(vx_wstring& s, std::wstring& model, int i);
  } cases[] = {
      {"append text",
       [](vx_wstring& s, std::wstring& m, int) {
         s += L"Visit date: ";
         m += L"Visit date: ";
       }},
      {"append character",
       [](vx_wstring& s, std::wstring& m, int i) {
         s += (wchar_t)(0x4e00 + i % 100);
         m += (wchar_t)(0x4e00 + i % 100);
       }},
      {"insert text in the middle",
       [](vx_wstring& s, std::wstring& m, int i) {
         int at = s.GetLength() / 2;
         s.Insert(at, i % 2 ? L"xy" : L"z");
         m.insert((size_t)at, i % 2 ? L"xy" : L"z");
       }},
      {"insert character at the front",
       [](vx_wstring& s, std::wstring& m, int i) {
         s.Insert(0, (wchar_t)(L'0' + i % 10));
         m.insert(m.begin(), (wchar_t)(L'0' + i % 10));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_wstring s;
    std::wstring model;
    int moves = 0;
    const wchar_t* block = nullptr;
    for (int i = 0; i < 20000; i++) {
      c.step(s, model, i);
      // Counts changes of address; the first block counts as one too. The longest case reaches 12
      // * 20000 = 240000 characters, which doubling from one covers in 18 steps, while growth by a
      // fixed small amount would go far past the limit of 40.
      if (s.c_str() != block) {
        moves++;
        block = s.c_str();
      }
    }
    EXPECT_LE(moves, 40);
    EXPECT_EQ(W(s), model);
  }
}

TEST(WideString, AppendingToASharedOrLockedStringLeavesTheOtherAlone) {
  vx_wstring a(L"abc");
  a += L"def";  // spare room now
  vx_wstring b(a);
  // Both strings see the same spare room after "abcdef". If an append wrote there without
  // detaching, one tail would overwrite the other.
  b += L"ghi";
  a += L"XYZ";
  EXPECT_EQ(W(a), L"abcdefXYZ");
  EXPECT_EQ(W(b), L"abcdefghi");
  // A locked block with room is appended to in place and stays unshared.
  a.LockBuffer();
  a += L"!";
  vx_wstring c(a);
  c += L"?";
  EXPECT_EQ(W(a), L"abcdefXYZ!");
  EXPECT_EQ(W(c), L"abcdefXYZ!?");
  EXPECT_NE(a.c_str(), c.c_str());
}

// --- Format against the C library's swprintf ---------------------------------
#define EXPECT_WFORMAT_MATCHES_SWPRINTF(...)                                          \
  do {                                                                                \
    wchar_t expect[2048];                                                             \
    int n = swprintf(expect, 2048, __VA_ARGS__);                                      \
    ASSERT_GE(n, 0) << #__VA_ARGS__;                                                  \
    vx_wstring ours;                                                                  \
    ours.Format(__VA_ARGS__);                                                         \
    EXPECT_EQ(W(ours), std::wstring(expect, static_cast<size_t>(n))) << #__VA_ARGS__; \
  } while (0)

TEST(WideStringFormat, MatchesSwprintf) {
  // Only conversions both read alike: %ls is a wide string for both.
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"%5.1f|%ls|%d", 3.14159, L"x", 42);
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"[%-6d][%06d][%+d][%#x][%lld]", 42, -42, 5, 255, -1LL);
  // Width and precision count characters: %.1ls keeps the first of two.
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"[%8ls][%-8ls][%.1ls]", L"\u4e2d\u6587", L"\u4e2d",
                                  L"\u4e2d\u6587");
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"[%lc][%3lc]", static_cast<wint_t>(0x4e2d),
                                  static_cast<wint_t>(0x1F600));
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"%g %e %.3f %%", 1e-5, 123.456, 2.0 / 3);
  // Each star takes an int from the arguments before the value itself: width 4 for 7, then
  // precision 1 for "xyz".
  EXPECT_WFORMAT_MATCHES_SWPRINTF(L"[%*d][%.*ls]", 4, 7, 1, L"xyz");
}

TEST(WideStringFormat, ByteArgumentsAreDecodedFromUtf8) {
  vx_wstring s;
  // Padding is worked out after decoding: three bytes make one character, so width 5 adds four
  // spaces. Precision 1 likewise keeps one whole character, not one byte.
  s.Format(L"[%5S][%.1S][%hS]", "\xe4\xb8\xad", "\xe4\xb8\xad\xe6\x96\x87", "b");
  EXPECT_EQ(W(s), L"[    \u4e2d][\u4e2d][b]");
  s.Format(L"%s|%S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr));
  EXPECT_EQ(W(s), L"(null)|(null)");
  // Output of 3000 + 3000 characters must come through uncut.
  std::wstring many(3000, L'\u4e2d');
  s.Format(L"%s%s", many.c_str(), many.c_str());
  EXPECT_EQ(s.GetLength(), 6000);
}

TEST(WideStringDeathTest, PreconditionsAreFatal) {
  vx_wstring s(L"ab");
  // EXPECT_DEATH runs its statement in a child process, so `s` is still "ab" for the next line.
  // Index 2 equals the length and is the first one refused.
  EXPECT_DEATH(s.SetAt(2, L'x'), "index >= 0 && index < data->nDataLength");
  EXPECT_DEATH(s.GetBuffer(-1), "minLength >= 0");
  // The expected text is a regular expression, hence the escaped parenthesis and plus. Here 1 + 5
  // exceeds the length of 2.
  EXPECT_DEATH(s.Delete(1, 5), "index\\) \\+ count <= oldLen");
  EXPECT_DEATH(vx_wstring(L'x', 0), "nRepeat >= 1");
  EXPECT_DEATH(s.Format(nullptr), "lpszFormat != nullptr");
  EXPECT_DEATH(s.Format(L"%*d", -1, 2), "nWidth >= 0");
  EXPECT_DEATH(s.Format(L"%E", 1.0), "unsupported conversion");
  EXPECT_DEATH(s.Format(L"%I64d", 1LL), "I64");
}

}  // namespace
