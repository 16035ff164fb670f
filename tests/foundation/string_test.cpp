/*
 * Checks the byte string vx_string, its pointer-and-length view vx_stringc and a reference count
 * run that also covers vx_wstring. Most tests walk a local table of inputs and expected results,
 * convert the string with S() and compare lengths, return values or block addresses. Block
 * identity, read through SharesBlockWith() or c_str(), is how the tests tell a shared copy from a
 * detached one. Formatting is compared with snprintf where the two agree and with fixed text where
 * they differ. The death tests match the text of the failed check, so rewording a check in the
 * string code breaks them.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <thread>
#include <vector>

#include "vx/vx_string.h"

// The formatter takes what printf takes: some cases pass, on purpose, what
// clang's format check calls a mismatched type (%C with a wint_t, %hd with
// an int).
#ifdef __clang__
#pragma clang diagnostic ignored "-Wformat"
#endif

namespace {

// Copies by stored length instead of stopping at a terminator, so zero bytes inside the text take
// part in the comparisons.
std::string S(const vx_string& s) {
  return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// --- Construction, sharing and copy-on-write --------------------------------

TEST(ByteString, ConstructionFromPointerAndLength) {
  // A length of -1 means measure up to the terminator, while another negative value such as -7
  // gives an empty string. An explicit length also carries zero bytes along: "a\0b" with 3 keeps
  // all three bytes.
  struct Case {
    const char* text;
    int len;
    const char* expect;
    int expectLen;
  } cases[] = {
      {"abc", -1, "abc", 3}, {"abc", 2, "ab", 2},  {"abc", 0, "", 0},
      {"abc", -7, "", 0},    {nullptr, -1, "", 0}, {"a\0b", 3, "a\0b", 3},
  };
  for (const Case& c : cases) {
    vx_string s(c.text, c.len);
    EXPECT_EQ(s.GetLength(), c.expectLen) << (c.text ? c.text : "(null)") << " " << c.len;
    EXPECT_EQ(S(s), std::string(c.expect, static_cast<size_t>(c.expectLen)));
    // The terminator must sit right behind the counted bytes, for empty and null input too, since
    // callers hand c_str() to C functions.
    EXPECT_EQ(s.c_str()[s.GetLength()], '\0');
  }
  EXPECT_EQ(S(vx_string('x', 3)), "xxx");
  EXPECT_EQ(S(vx_string(vx_stringc("ab"), vx_stringc("cd"))), "abcd");
  EXPECT_TRUE(vx_string(vx_stringc()).IsEmpty());
}

TEST(ByteStringDeathTest, RepeatCountMustBePositive) {
  EXPECT_DEATH(vx_string('x', 0), "nRepeat >= 1");
}

TEST(ByteString, CopiesShareUntilOneChanges) {
  vx_string a("hello");
  vx_string b(a);
  vx_string c;
  c = a;
  EXPECT_TRUE(a.SharesBlockWith(b));
  EXPECT_TRUE(a.SharesBlockWith(c));
  EXPECT_EQ(a.c_str(), b.c_str());

  // Each kind of change detaches only the changed copy.
  struct Edit {
    // The lambdas capture nothing, so they convert to the plain function pointer in apply.
    const char* name;
    void (*apply)(vx_string&);
    const char* expect;
  } edits[] = {
      {"append", [](vx_string& s) { s += "!"; }, "hello!"},
      {"SetAt", [](vx_string& s) { s.SetAt(0, 'j'); }, "jello"},
      {"Insert", [](vx_string& s) { s.Insert(0, '>'); }, ">hello"},
      {"Delete", [](vx_string& s) { s.Delete(0, 1); }, "ello"},
      {"Remove", [](vx_string& s) { s.Remove('l'); }, "heo"},
      {"Replace", [](vx_string& s) { s.Replace("ll", "LL"); }, "heLLo"},
      {"MakeUpper", [](vx_string& s) { s.MakeUpper(); }, "HELLO"},
      {"MakeReverse", [](vx_string& s) { s.MakeReverse(); }, "olleh"},
      {"TrimRight", [](vx_string& s) { s.TrimRight('o'); }, "hell"},
      {"TrimLeft", [](vx_string& s) { s.TrimLeft('h'); }, "ello"},
      {"GetBuffer",
       [](vx_string& s) {
         // Asking for 10 bytes on a shared five-byte text must first copy "hello" into a private
         // block; writing one byte then gives "cello". ReleaseBuffer() ends the direct access and
         // sets the length from the terminator.
         s.GetBuffer(10)[0] = 'c';
         s.ReleaseBuffer();
       },
       "cello"},
  };
  for (const Edit& e : edits) {
    vx_string copy(a);
    // Without sharing at the start, the detachment check at the end of the loop would pass for
    // nothing, so this one is an ASSERT.
    ASSERT_TRUE(copy.SharesBlockWith(a)) << e.name;
    e.apply(copy);
    EXPECT_EQ(S(copy), e.expect) << e.name;
    EXPECT_EQ(S(a), "hello") << e.name;
    EXPECT_FALSE(copy.SharesBlockWith(a)) << e.name;
  }
}

TEST(ByteString, AssignmentForms) {
  vx_string s("abc");
  s = 'z';
  EXPECT_EQ(S(s), "z");
  s = "longer text";
  EXPECT_EQ(S(s), "longer text");
  // The cast selects the const char* overload; a null pointer empties the string.
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = vx_stringc("view");
  EXPECT_EQ(S(s), "view");
  s = vx_stringc();
  EXPECT_TRUE(s.IsEmpty());
  // Self-assignment and assignment from a range of itself.
  s = "abcdef";
  // The alias makes source and destination the same object, so an assignment that dropped the old
  // block first would lose the text.
  const vx_string& self = s;
  s = self;
  EXPECT_EQ(S(s), "abcdef");
  // The view points into the block of s itself: offset 2, three bytes, "cde". The bytes must be
  // read before that block is overwritten or released.
  s = vx_stringc(s.c_str() + 2, 3);
  EXPECT_EQ(S(s), "cde");
  // Only the new string is checked; nothing here relies on what s holds after the move.
  vx_string moved(std::move(s));
  EXPECT_EQ(S(moved), "cde");
}

TEST(ByteString, EmptyStringsCompareEqualWhetherNullOrZeroLength) {
  vx_string nullBlock;
  // Reaches length zero by an edit, in contrast to the default-constructed string above. Callers
  // must not be able to tell the two apart by comparison or through c_str().
  vx_string zeroLength("   ");
  zeroLength.TrimLeft();
  EXPECT_TRUE(zeroLength.IsEmpty());
  EXPECT_EQ(zeroLength.GetLength(), 0);
  EXPECT_TRUE(nullBlock == zeroLength);
  EXPECT_STREQ(nullBlock.c_str(), "");
}

// --- Appending --------------------------------------------------------------

TEST(ByteString, AppendForms) {
  vx_string s;
  s += "ab";
  s += 'c';
  s += vx_string("de");
  // The view covers one byte of the literal, so just the 'f' is added.
  s += vx_stringc("fgh", 1);
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(S(s), "abcdef");
  // Appending a string to itself.
  s += s;
  // The source of the append is the destination's own text, so growing must not lose it before it
  // is copied: 6 bytes become 12.
  EXPECT_EQ(S(s), "abcdefabcdef");
  vx_string t = vx_string("x") + "y" + 'z';
  EXPECT_EQ(S(t), "xyz");
  EXPECT_EQ(S('<' + vx_stringc("a")), "<a");
}

// --- Edits ------------------------------------------------------------------

TEST(ByteString, InsertClampsTheIndex) {
  // The return value is the new length. Index 99 in "ab" is pulled back to 2 and -5 up to 0, so a
  // bad index moves the insertion point and is not fatal.
  struct Case {
    const char* start;
    int index;
    const char* text;
    const char* expect;
    int ret;
  } cases[] = {
      {"ab", 99, "xy", "abxy", 4}, {"ab", -5, "z", "zab", 3}, {"ab", 1, "--", "a--b", 4},
      {"ab", 1, "", "ab", 2},      {"", 0, "q", "q", 1},
  };
  for (const Case& c : cases) {
    vx_string s(c.start);
    EXPECT_EQ(s.Insert(c.index, c.text), c.ret);
    EXPECT_EQ(S(s), c.expect);
  }
  vx_string s("ab");
  // Null text inserts nothing and returns the unchanged length, 2.
  EXPECT_EQ(s.Insert(1, static_cast<const char*>(nullptr)), 2);
  EXPECT_EQ(s.Insert(1, 'x'), 3);
  EXPECT_EQ(S(s), "axb");
}

TEST(ByteString, DeleteReturnsTheOldLength) {
  // A negative index becomes 0 with the count kept, so (-3, 1) removes the 'a'. A zero count or an
  // index equal to the length changes nothing. The result is the length before the edit, even when
  // everything is deleted.
  struct Case {
    const char* start;
    int index, count;
    const char* expect;
    int ret;
  } cases[] = {
      {"abcd", 1, 2, "ad", 4},   {"abcd", -3, 1, "bcd", 4}, {"abcd", 4, 1, "abcd", 4},
      {"abcd", 0, 0, "abcd", 4}, {"abcd", 0, 4, "", 4},
  };
  for (const Case& c : cases) {
    vx_string s(c.start);
    EXPECT_EQ(s.Delete(c.index, c.count), c.ret);
    EXPECT_EQ(S(s), c.expect);
  }
}

TEST(ByteStringDeathTest, DeletePastTheEndIsFatal) {
  vx_string s("abcd");
  // Index 2 plus count 3 is 5, beyond the length 4. The count is not clipped, unlike in Mid(). The
  // backslashes are needed because the expected text is a regular expression.
  EXPECT_DEATH(s.Delete(2, 3), "index\\) \\+ count <= oldLen");
}

TEST(ByteString, ReplacePattern) {
  // Matches are taken left to right without overlap, so "aaaa" holds two of "aa". Inserted text is
  // not searched again; otherwise replacing "ab" by "abab" would never finish. A null replacement
  // deletes the matches, and an empty or null pattern matches nothing.
  struct Case {
    const char* start;
    const char* pattern;
    const char* replacement;
    const char* expect;
    int ret;
  } cases[] = {
      {"aaaa", "aa", "b", "bb", 2},
      {"banana", "a", nullptr, "bnn", 3},
      {"banana", "an", "AN-", "bAN-AN-a", 2},
      {"abc", "x", "y", "abc", 0},
      {"abc", "", "y", "abc", 0},
      {"abc", nullptr, "y", "abc", 0},
      {"abab", "ab", "abab", "abababab", 2},
  };
  for (const Case& c : cases) {
    vx_string s(c.start);
    EXPECT_EQ(s.Replace(c.pattern, c.replacement), c.ret) << c.start << " " << c.pattern;
    EXPECT_EQ(S(s), c.expect);
  }
}

TEST(ByteString, ReplaceSearchesBehindEmbeddedZeroBytes) {
  // The explicit length 5 keeps the second "ab" behind the zero byte. Both matches grow by one
  // byte, giving 7.
  vx_string s("ab\0ab", 5);
  EXPECT_EQ(s.Replace("ab", "xyz"), 2);
  EXPECT_EQ(S(s), std::string("xyz\0xyz", 7));
  EXPECT_EQ(s.Replace(vx_stringc("z\0x", 3), "-"), 0);  // a pattern never spans a zero byte
}

TEST(ByteString, ReplaceAndRemoveCharacters) {
  vx_string s("a.b.c");
  EXPECT_EQ(s.Replace('.', '/'), 2);
  EXPECT_EQ(S(s), "a/b/c");
  // Replacing a character by itself counts as no change, although two slashes are present.
  EXPECT_EQ(s.Replace('/', '/'), 0);
  EXPECT_EQ(s.Remove('/'), 2);
  EXPECT_EQ(S(s), "abc");
  vx_string withZero("a\0a", 3);
  // Remove() goes on past the zero byte, unlike the case and reverse operations: both letters go
  // and the zero byte stays as the single remaining one.
  EXPECT_EQ(withZero.Remove('a'), 2);
  EXPECT_EQ(withZero.GetLength(), 1);
}

TEST(ByteString, CaseAndReverseStopAtZeroByte) {
  vx_string s("aB\0cD", 5);
  s.MakeUpper();
  EXPECT_EQ(S(s), std::string("AB\0cD", 5));
  s.MakeLower();
  EXPECT_EQ(S(s), std::string("ab\0cD", 5));
  s.MakeReverse();
  EXPECT_EQ(S(s), std::string("ba\0cD", 5));
  // The two bytes of the UTF-8 accented letter are above the ASCII range and must stay as they
  // are; just the T is lowered.
  vx_string accents("\xc3\xa9T");
  accents.MakeLower();
  EXPECT_EQ(S(accents), "\xc3\xa9t");
}

TEST(ByteString, Trims) {
  // The set variants strip leading or trailing bytes found in the set, in whatever order they
  // come. The byte 0xA0 does not count as white space. Its literal is written in two pieces
  // because a following 'a' would be read as another hex digit of the escape.
  struct Case {
    const char* start;
    int op;  // 0 Trim, 1 TrimLeft, 2 TrimRight, 3 Trim('x'), 4 TrimLeft("xy"), 5 TrimRight("xy")
    const char* expect;
  } cases[] = {
      {"  a b \t\n", 0, "a b"},
      {"  a ", 1, "a "},
      {"  a ", 2, "  a"},
      {"   ", 1, ""},
      {"   ", 2, ""},
      {"xxaxx", 3, "a"},
      {"yxay", 4, "ay"},
      {"yxay", 5, "yxa"},
      {"", 0, ""},
      {"\xa0"
       "a",
       1,
       "\xa0"
       "a"},
  };
  for (const Case& c : cases) {
    vx_string s(c.start);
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
        s.Trim('x');
        break;
      case 4:
        s.TrimLeft("xy");
        break;
      case 5:
        s.TrimRight("xy");
        break;
    }
    EXPECT_EQ(S(s), c.expect) << "'" << c.start << "' op " << c.op;
  }
  // The right trim looks at the text before the first zero byte and cuts
  // everything from the first trimmed byte on.
  vx_string z("a \0b", 4);
  z.TrimRight();
  EXPECT_EQ(S(z), "a");
  // The space lies behind the zero byte, and the text before it ends in 'b', so nothing is trimmed
  // and all 4 bytes remain.
  vx_string keep("ab\0 ", 4);
  keep.TrimRight();
  EXPECT_EQ(keep.GetLength(), 4);
}

// --- Reading ----------------------------------------------------------------

TEST(ByteString, MidLeftRight) {
  vx_string s("abcdef");
  // A negative start becomes 0 with the count unchanged, so (-3, 2) gives "ab". A count that runs
  // past the end is clipped, and a start past the end or a negative count gives an empty string.
  struct Case {
    int first, count;
    const char* expect;
  } mids[] = {{-3, 2, "ab"}, {4, 10, "ef"},    {7, 1, ""},
              {2, -1, ""},   {0, 6, "abcdef"}, {1, 2, "bc"}};
  for (const Case& c : mids)
    EXPECT_EQ(S(s.Mid(c.first, c.count)), c.expect) << c.first << "," << c.count;
  // A request that covers the whole text returns a sharing copy instead of a new block. The same
  // holds below for Mid(0), Right(10) and Left(3) on three bytes.
  EXPECT_TRUE(s.Mid(0, 6).SharesBlockWith(s));
  EXPECT_EQ(S(s.Mid(3)), "def");
  EXPECT_TRUE(s.Mid(0).SharesBlockWith(s));
  EXPECT_TRUE(s.Left(-1).IsEmpty());
  EXPECT_TRUE(s.Left(0).IsEmpty());
  EXPECT_EQ(S(s.Left(2)), "ab");
  EXPECT_EQ(S(s.Right(2)), "ef");
  vx_string abc("abc");
  EXPECT_TRUE(abc.Right(10).SharesBlockWith(abc));
  EXPECT_TRUE(abc.Left(3).SharesBlockWith(abc));
  // SpanIncluding() stops at the first byte outside the set, SpanExcluding() at the first byte
  // inside it; both stop at the '1' here.
  EXPECT_EQ(S(vx_string("abc123").SpanIncluding("abc")), "abc");
  EXPECT_EQ(S(vx_string("abc123").SpanExcluding("123")), "abc");
}

TEST(ByteString, Find) {
  vx_string s("abcabc");
  // The start position itself is searched and the result counts from the beginning of the string:
  // 'b' from 2 is found at 4. Looking for a zero byte returns -1 and not the position of the
  // terminator.
  struct Case {
    char ch;
    int start;
    int expect;
  } chars[] = {{'b', 0, 1}, {'b', 2, 4}, {'b', 5, -1}, {'z', 0, -1}, {'a', 6, -1}, {'\0', 0, -1}};
  for (const Case& c : chars) EXPECT_EQ(s.Find(c.ch, c.start), c.expect) << c.ch << " " << c.start;
  // A start beyond the length is answered with -1, while a negative start is fatal.
  EXPECT_EQ(vx_string("abc").Find('b', 5), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  // The result is the first position in s that holds one of the listed bytes, whatever their order
  // in the list: 'c' at 2.
  EXPECT_EQ(s.FindOneOf("xc"), 2);
  EXPECT_EQ(s.FindOneOf(nullptr), -1);
  // An empty pattern is not found, where the C function strstr would report a match at the start.
  struct SubCase {
    const char* pattern;
    int start;
    int expect;
  } subs[] = {{"ca", 0, 2}, {"abc", 1, 3}, {"abc", 4, -1}, {"", 0, -1}, {"c", 6, -1}, {"c", 7, -1}};
  for (const SubCase& c : subs) EXPECT_EQ(s.Find(c.pattern, c.start), c.expect) << c.pattern;
  // Substring search covers the whole length, zero bytes included.
  vx_string z("a\0bc", 4);
  EXPECT_EQ(z.Find(vx_stringc("\0b", 2)), 1);
  EXPECT_EQ(z.Find(vx_stringc("bc")), 2);
  EXPECT_EQ(z.Find('c'), -1);  // the byte search stops at the zero byte
}

TEST(ByteString, CompareIsUnsignedAndPrefixFirst) {
  // Results are exactly -1, 0 or 1. Bytes compare as unsigned, so 0xE9 (233) sorts behind 'z'
  // (122); as signed char it would be negative and sort first. When one text is a prefix of the
  // other, the shorter comes first.
  struct Case {
    const char* a;
    const char* b;
    int expect;
  } cases[] = {
      {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"\xe9", "z", 1},
      {"", "", 0},       {"", "a", -1},    {"b", "a", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx_string(c.a).Compare(c.b), c.expect) << c.a << " vs " << c.b;
  EXPECT_EQ(vx_string("hello").CompareNoCase("HELLO"), 0);
  EXPECT_LT(vx_string("a").CompareNoCase("B"), 0);
  // A null argument counts as an empty string, so it equals an empty vx_string and sorts before
  // "x".
  EXPECT_EQ(vx_string().CompareNoCase(nullptr), 0);
  EXPECT_EQ(vx_string().CompareNoCase("x"), -1);
  EXPECT_EQ(vx_string("x").CompareNoCase(nullptr), 1);
  EXPECT_TRUE(vx_string("a") == "a");
  EXPECT_TRUE(vx_string("a") != vx_string("b"));
  EXPECT_TRUE(vx_string("a") < vx_string("b"));
}

TEST(ByteStringView, StrstrComparesOverTheGivenLengths) {
  // Six data bytes, a b 0 a b c, followed by the literal's own terminator, which the length 6
  // passed below leaves out.
  const char data[] = "ab\0abc";
  struct Case {
    const char* pattern;
    int patternLen;
    int expect;  // offset or -1
  } cases[] = {{"abc", 3, 3},        {"\0a", 2, 2}, {"", 0, -1},
               {"abcabcabc", 9, -1}, {"x", 1, -1},  {"c", 1, 5}};
  for (const Case& c : cases) {
    const char* hit = VX_strstr(data, 6, c.pattern, c.patternLen);
    EXPECT_EQ(hit ? hit - data : -1, c.expect) << c.pattern;
  }
  // With 5 bytes searched, the 'c' at offset 5 is out of reach even though it is there in memory.
  EXPECT_EQ(VX_strstr(data, 5, "c", 1), nullptr);
}

TEST(ByteStringView, GetIDPacksFirstByteHigh) {
  // 'F' is 0x46 and 'l' is 0x6C; they fill the top two bytes and the missing ones are zero. The
  // argument is the start offset, so an offset at the end gives 0.
  EXPECT_EQ(vx_stringc("Fl").GetID(0), 0x466C0000u);
  EXPECT_EQ(vx_stringc("ab").GetID(0), 0x61620000u);
  EXPECT_EQ(vx_stringc("abcde").GetID(1), 0x62636465u);
  EXPECT_EQ(vx_stringc("ab").GetID(2), 0u);
  EXPECT_EQ(vx_stringc("").GetID(0), 0u);
}

// --- Numbers ----------------------------------------------------------------

TEST(ByteString, FromInteger) {
  // The flags combine as bits: 1 treats the value as signed, 2 selects hexadecimal, 4 makes its
  // digits upper case. Without 1, -5 prints as 4294967296 - 5 = 4294967291. INT32_MIN needs care
  // because its magnitude does not fit in an int.
  struct Case {
    int value, flags;
    const char* expect;
  } cases[] = {
      {-1, 0, "4294967295"},
      {-1, 1, "-1"},
      {255, 2, "ff"},
      {255, 6, "FF"},
      {0, 0, "0"},
      {0, 7, "0"},
      {-5, 0, "4294967291"},
      {INT32_MIN, 1, "-2147483648"},
      {INT32_MAX, 1, "2147483647"},
      {-1, 3, "-1"},
      {4096, 2, "1000"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(vx_string::FromInteger(c.value, c.flags)), c.expect);
}

TEST(ByteString, FromFloat) {
  // Fractions are held to about six significant digits with trailing zeros dropped, and negative
  // zero or a tiny negative value loses its sign. 123456789 has no exact float, so the nearest
  // one, 123456792, is printed. The infinities come out as the largest finite float.
  struct Case {
    float value;
    const char* expect;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.5f, "0.5"},
      {1.5f, "1.5"},
      {3.14159265f, "3.14159"},
      {0.001f, "0.001"},
      {-2.25f, "-2.25"},
      {0.0000001f, "0"},
      {-0.0000001f, "0"},
      {100000.4f, "100000"},
      {99999.4f, "99999.4"},
      {1.0f, "1"},
      {-1.0f, "-1"},
      {123456789.0f, "123456792"},
      {0.000001f, "0.000001"},
      {12.0f, "12"},
      {0.1f, "0.1"},
      {595.276f, "595.276"},
      // Beyond the 32-bit range and non-finite values: whole digits, never
      // an exponent.
      {2147483648.0f, "2147483648"},
      {1e10f, "10000000000"},
      {INFINITY, "340282346638528859811704183484516925440"},
      {-INFINITY, "-340282346638528859811704183484516925440"},
      {NAN, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(vx_string::FromFloat(c.value)), c.expect) << c.value;
}

TEST(ByteString, GetNumbers) {
  // Parsing stops at the first byte that is not part of the number, and an empty string reads as
  // 0.
  EXPECT_EQ(vx_string("42abc").GetInteger(), 42);
  EXPECT_EQ(vx_string().GetInteger(), 0);
  EXPECT_FLOAT_EQ(vx_string("-1.25").GetFloat(), -1.25f);
  EXPECT_FLOAT_EQ(vx_string().GetFloat(), 0.0f);
  EXPECT_DOUBLE_EQ(vx_string("2.5").GetDouble(), 2.5);
}

// --- Format -----------------------------------------------------------------

TEST(ByteString, FormatExamples) {
  vx_string s;
  s.Format("%5.1f|%s|%d", 3.14159, "x", 42);
  EXPECT_EQ(S(s), "  3.1|x|42");
  // No UTF-8 locale is set up in this test, so the wide text has to become UTF-8 without help from
  // the C locale.
  s.Format("%S and %ls", L"\u4e2d\u6587", L"x");
  EXPECT_EQ(S(s), "\xe4\xb8\xad\xe6\x96\x87 and x");
  s.Format("%c%C", 'a', static_cast<wint_t>(0x4e2d));
  EXPECT_EQ(S(s), "a\xe4\xb8\xad");
  s.Format("100%%");
  EXPECT_EQ(S(s), "100%");
}

TEST(ByteString, FormatWideArgumentsNeverOverrun) {
  // Many multi-byte characters with a narrow width: the old estimate counted
  // these in characters and wrote up to four bytes each.
  std::wstring wide(2000, L'\U0001F600');
  vx_string s;
  s.Format("%ls|%S", wide.c_str(), wide.c_str());
  // U+1F600 takes 4 bytes in UTF-8, so the two copies fill 2000 * 4 * 2 = 16000 bytes, plus one
  // for the bar.
  EXPECT_EQ(s.GetLength(), 2000 * 4 * 2 + 1);
}

}  // namespace

// --- Format against the C library's snprintf --------------------------------
namespace {

// Formats with both and compares; the C library needs a UTF-8 locale for
// wide arguments.
#define EXPECT_FORMAT_MATCHES_SNPRINTF(...)                                          \
  do {                                                                               \
    char expect[4096];                                                               \
    int n = snprintf(expect, sizeof(expect), __VA_ARGS__);                           \
    ASSERT_GE(n, 0) << #__VA_ARGS__;                                                 \
    vx_string ours;                                                                  \
    ours.Format(__VA_ARGS__);                                                        \
    EXPECT_EQ(S(ours), std::string(expect, static_cast<size_t>(n))) << #__VA_ARGS__; \
  } while (0)

// Switches the locale of the whole process for the lifetime of the object, so it must not overlap
// with threads that depend on the locale.
class Utf8Locale {
 public:
  // The query runs in the initializer, before the body changes the locale. The name is copied into
  // a std::string because a later setlocale call may overwrite the buffer it returned.
  Utf8Locale() : saved_(setlocale(LC_ALL, nullptr)) { setlocale(LC_ALL, "C.UTF-8"); }
  ~Utf8Locale() { setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

}  // namespace

TEST(ByteStringFormat, MatchesSnprintf) {
  // Must live as long as the comparisons below. The macro evaluates its arguments twice, so they
  // must have no side effects, and the expected output has to fit its 4096-byte buffer.
  Utf8Locale locale;
  // Gives the %p case a real address to print.
  int n1 = 0;
  (void)n1;
  EXPECT_FORMAT_MATCHES_SNPRINTF("%5.1f|%s|%d", 3.14159, "x", 42);
  EXPECT_FORMAT_MATCHES_SNPRINTF("%d %i %u %o %x %X", -17, 17, 4000000000u, 8, 255, 255);
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%-6d][%06d][%+d][% d][%#x][%#o]", 42, -42, 5, 5, 255, 8);
  // Each star takes an int ahead of its value: width 5 for 1, width 4 for 2, precision 3 for 2/3,
  // giving "[    1][2   ][0.667]".
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%*d][%-*d][%.*f]", 5, 1, 4, 2, 3, 2.0 / 3);
  EXPECT_FORMAT_MATCHES_SNPRINTF("%ld %lu %lld %llx", -1234567890123L, 18446744073709551615UL,
                                 -9000000000000000000LL, 0x123456789abcULL);
  // The h modifier cuts the value to 16 bits: 70000 - 65536 = 4464, or 1170 in hexadecimal.
  EXPECT_FORMAT_MATCHES_SNPRINTF("%hd %hu %hx", 70000, 70000, 70000);
  EXPECT_FORMAT_MATCHES_SNPRINTF("%d %lld %u %x %X %i", INT32_MIN,
                                 static_cast<long long>(INT64_MIN), 0u, 0xABCDEFu, 0xABCDEFu, 0);
  // Precision on an integer is a minimum digit count, so 7 becomes 007, and zero with precision 0
  // prints no digits at all.
  EXPECT_FORMAT_MATCHES_SNPRINTF("%.3d|%8.3d|%.0d", 7, -7, 0);
  EXPECT_FORMAT_MATCHES_SNPRINTF("%f %e %g %G", 1e300, 12345.678, 0.0001234, 1e-20);
  // 2.5 rounds to the even neighbour 2, and the # flag keeps the decimal point in "3." although no
  // digits follow.
  EXPECT_FORMAT_MATCHES_SNPRINTF("%.0f %#.0f %.10f %20.15e", 2.5, 3.0, 1.0 / 3, -1.0 / 7);
  EXPECT_FORMAT_MATCHES_SNPRINTF("%f %f %f", 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0);
  // A long double is passed differently from a double, so missing the L modifier would also
  // misread the arguments after it.
  EXPECT_FORMAT_MATCHES_SNPRINTF("%Lf %Lg", 1.5L, 1e-300L);
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%10s][%-10s][%.2s][%5.1s]", "abc", "abc", "abc", "abc");
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%c][%3c][%-3c]", 'a', 'b', 'c');
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%p][%20p]", static_cast<void*>(&n1),
                                 static_cast<void*>(nullptr));
  EXPECT_FORMAT_MATCHES_SNPRINTF("%%|%d%%|", 5);
  // Wide arguments, written as UTF-8; width and precision count bytes and a
  // precision never splits a character.
  EXPECT_FORMAT_MATCHES_SNPRINTF("%ls", L"\u4e2d\u6587\u5b57 text \U0001F600");
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%12ls][%-12ls]", L"\u4e2d\u6587", L"\u4e2d\u6587");
  // The first two characters take 3 bytes each. A limit of 4 leaves room for one of them, 6 for
  // both, and 7 for both and the x.
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%.4ls][%.6ls][%.7ls][%.0ls]", L"\u4e2d\u6587x", L"\u4e2d\u6587x",
                                 L"\u4e2d\u6587x", L"\u4e2d");
  // Padding counts bytes: 0xE9 becomes 2 bytes and gets 3 spaces, U+1F600 becomes 4 and gets 1.
  EXPECT_FORMAT_MATCHES_SNPRINTF("[%lc][%5lc][%-5lc]", static_cast<wint_t>(0x4e2d),
                                 static_cast<wint_t>(0xe9), static_cast<wint_t>(0x1F600));
  EXPECT_FORMAT_MATCHES_SNPRINTF("%s=%ls;", "\xe5\x90\x8d", L"\u503c");
}

// These conversions are ours, not the C library's: the compiler's printf
// checks do not know them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif
TEST(ByteStringFormat, ConversionsPrintfDoesNotShare) {
  // %S is a wide string, %hs and %hS byte strings, %C a wide character and
  // %hc a byte; null strings print as "(null)".
  vx_string s;
  s.Format("%S|%lS|%hs|%hS", L"\u00e9", L"a", "b", "c");
  EXPECT_EQ(S(s), "\xc3\xa9|a|b|c");
  s.Format("%C|%lC|%hc|%hC", static_cast<wint_t>(0xe9), static_cast<wint_t>('x'), 'y', 'z');
  EXPECT_EQ(S(s), "\xc3\xa9|x|y|z");
  // With precision 3 the six-character "(null)" does not fit and is left out entirely, not cut to
  // "(nu".
  s.Format("%s|%S|%.3s", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr),
           static_cast<const char*>(nullptr));
  EXPECT_EQ(S(s), "(null)|(null)|");
  // The F and N modifiers are ignored.
  s.Format("%Fd|%Ns", 5, "n");
  EXPECT_EQ(S(s), "5|n");
  // A zero byte produced ends the text.
  s.Format("ab%ccd", 0);
  EXPECT_EQ(S(s), "ab");
  // The start value -1 cannot be a byte count, so a %n that stores nothing is noticed.
  int written = -1;
  s.Format("abc%n|", &written);
  EXPECT_EQ(written, 3);
  // The result may use the string itself as an argument.
  s = "self";
  // Both arguments point into the block of s, so the output must be complete before that block is
  // changed or released.
  s.Format("%s+%s", s.c_str(), s.c_str());
  EXPECT_EQ(S(s), "self+self");
  // Long output grows past any inline room.
  s.Format("%5000d|%-3000s|", 1, "x");
  // 5000 and 3000 padded bytes plus two bars.
  EXPECT_EQ(s.GetLength(), 8002);
}

TEST(ByteStringFormatDeathTest, UnsupportedFormatsAreFatal) {
  vx_string s;
  EXPECT_DEATH(s.Format(nullptr), "lpszFormat != nullptr");
  // The C library reads a negative star width as left alignment and a negative star precision as
  // none given; here both are fatal.
  EXPECT_DEATH(s.Format("%*d", -3, 1), "nWidth >= 0");
  EXPECT_DEATH(s.Format("%.*f", -1, 1.0), "nPrecision >= 0");
  EXPECT_DEATH(s.Format("%I64d", 1LL), "I64");
  // %E is rejected although %e, %g and %G are accepted.
  EXPECT_DEATH(s.Format("%E", 1.0), "unsupported conversion");
  EXPECT_DEATH(s.Format("%a", 1.0), "unsupported conversion");
  EXPECT_DEATH(s.Format("%zu", static_cast<size_t>(1)), "unsupported conversion");
  EXPECT_DEATH(s.Format("abc%"), "format ends inside a conversion");
}
#pragma GCC diagnostic pop

TEST(ByteStringDeathTest, PreconditionsAreFatal) {
  // A death test runs its statement in a child process, so s is still intact for the next one.
  vx_string s("ab");
  // Index 2 is the terminator of "ab"; writing there is refused, as it would break the terminated
  // text.
  EXPECT_DEATH(s.SetAt(2, 'x'), "index >= 0 && index < data->nDataLength");
  EXPECT_DEATH(s.SetAt(-1, 'x'), "index >= 0 && index < data->nDataLength");
  EXPECT_DEATH(s.GetBuffer(-1), "minLength >= 0");
  EXPECT_DEATH(s.Find('a', -1), "start >= 0");
  EXPECT_DEATH(s.GetAt(5), "index >= 0 && index < GetLength\\(\\)");
}

// --- Direct buffer access ---------------------------------------------------

TEST(ByteString, GetBufferAndReleaseBuffer) {
  vx_string s("abc");
  vx_string shared(s);
  char* p = s.GetBuffer(10);
  EXPECT_FALSE(s.SharesBlockWith(shared));
  EXPECT_STREQ(p, "abc");
  // Writes 5 bytes and a terminator behind the first 3, 9 bytes in all, within the 10 asked for.
  strcpy(p + 3, "defgh");
  // Writing through the pointer does not tell the string its new length. Called without an
  // argument, ReleaseBuffer() finds it from the terminator, here 8, so the written text must be
  // terminated.
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "abcdefgh");
  EXPECT_EQ(S(shared), "abc");
  // A private block with room is returned unchanged.
  EXPECT_EQ(s.GetBuffer(4), s.c_str());
  // An explicit length cuts the text and leaves the rest of the block as spare room, which the
  // append below uses.
  s.ReleaseBuffer(2);
  EXPECT_EQ(S(s), "ab");
  // Appending into the spare room keeps the block.
  const char* block = s.c_str();
  s += "cd";
  EXPECT_EQ(s.c_str(), block);
  EXPECT_EQ(S(s), "abcd");

  vx_string fresh;
  fresh.ReleaseBuffer(-1);
  EXPECT_TRUE(fresh.IsEmpty());
  // A length can be set even on a string that never asked for a buffer. Just the length is
  // checked, not the bytes.
  fresh.ReleaseBuffer(3);
  EXPECT_EQ(fresh.GetLength(), 3);

  vx_string reserved("xy");
  reserved.Reserve(100);
  EXPECT_EQ(S(reserved), "xy");
  const char* before = reserved.c_str();
  // 2 bytes plus 98 fill the reserved 100 exactly, so a Reserve() that came out one byte short
  // would move the block.
  for (int i = 0; i < 98; i++) reserved += 'z';
  EXPECT_EQ(reserved.c_str(), before);
  EXPECT_EQ(reserved.GetLength(), 100);
}

// A text built piece by piece, by appends or insertions, moves to a new
// block a logarithmic number of times: each new block has room to spare.
// Growing by exactly each piece would copy the whole text on every step.
TEST(ByteString, BuildingByPiecesReallocatesRarely) {
  // A step makes the same edit on the string and on a std::string, so the final comparison also
  // covers the bytes moved around while growing.
  struct Case {
    const char* name;
    void (*step)(vx_string& s, std::string& model, int i);
  } cases[] = {
      {"append text",
       [](vx_string& s, std::string& m, int) {
         s += "/Type /Page ";
         m += "/Type /Page ";
       }},
      {"append byte",
       [](vx_string& s, std::string& m, int i) {
         s += (char)('a' + i % 26);
         m += (char)('a' + i % 26);
       }},
      {"insert text in the middle",
       [](vx_string& s, std::string& m, int i) {
         // Taken before the insertion, so that string and model use the same position.
         int at = s.GetLength() / 2;
         s.Insert(at, i % 2 ? "xy" : "z");
         m.insert((size_t)at, i % 2 ? "xy" : "z");
       }},
      {"insert byte at the front",
       [](vx_string& s, std::string& m, int i) {
         s.Insert(0, (char)('0' + i % 10));
         m.insert(m.begin(), (char)('0' + i % 10));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_string s;
    std::string model;
    int moves = 0;
    const char* block = nullptr;
    for (int i = 0; i < 20000; i++) {
      c.step(s, model, i);
      // A changed address counts as a move. The first pass counts as well, because block starts
      // out null.
      if (s.c_str() != block) {
        moves++;
        block = s.c_str();
      }
    }
    // Doubling needs about 15 moves for 20000 pieces and growing by half about 25, so 40 leaves
    // room for either. Growing by the exact piece could take thousands.
    EXPECT_LE(moves, 40);
    EXPECT_EQ(S(s), model);
  }
}

TEST(ByteString, AppendingToASharedStringLeavesTheOtherAlone) {
  vx_string a("abc");
  a += "def";  // spare room now
  vx_string b(a);
  // The block has spare room, but a holds it too. Appending in place would put "ghi" where a later
  // writes "XYZ", so b needs its own block.
  b += "ghi";
  a += "XYZ";
  EXPECT_EQ(S(a), "abcdefXYZ");
  EXPECT_EQ(S(b), "abcdefghi");
  vx_string c(a);
  c.Insert(0, '>');
  EXPECT_EQ(S(a), "abcdefXYZ");
  EXPECT_EQ(S(c), ">abcdefXYZ");
}

TEST(ByteString, AssigningAByteReusesAPrivateBlock) {
  vx_string s("abcdef");
  const char* block = s.c_str();
  s = 'q';
  EXPECT_EQ(s.c_str(), block);
  EXPECT_EQ(S(s), "q");
  // With a second holder the block may no longer be reused: 'r' must go to a new one and leave "q"
  // behind.
  vx_string shared(s);
  s = 'r';
  EXPECT_EQ(S(shared), "q");
  EXPECT_EQ(S(s), "r");
}

// --- Copy-on-write against a std::string model --------------------------------
// A fixed sequence of edits on a few strings that share blocks with each
// other; after every step each string must equal its model, so an edit that
// leaks into a sharing copy (or reads a freed block) shows up at once.
TEST(ByteString, SharedEditsMatchAModel) {
  const int kSlots = 4;
  vx_string vx[kSlots];
  std::string model[kSlots];
  // The fixed seed makes the steps the same on each run, so the step number in a failure message
  // can be reproduced.
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    // The unsigned product wraps by definition. The upper bits are used because the low bits of
    // such a generator repeat quickly. n must not be zero, hence the len + 1 arguments and the len
    // > 0 guards below.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const char* pieces[] = {"a", "ab", "xyz", " ", "\xe4\xb8\xad", "abab"};
  for (int step = 0; step < 3000; step++) {
    int i = static_cast<int>(next(kSlots));
    // i and j may be equal, which brings in self-assignment, self-append and formatting a string
    // into itself.
    int j = static_cast<int>(next(kSlots));
    const char* piece = pieces[next(6)];
    int len = static_cast<int>(model[i].size());
    switch (next(10)) {
      case 0:
        vx[i] = vx[j];
        model[i] = model[j];
        break;
      case 1:
        vx[i] += vx[j];
        model[i] += model[j];
        break;
      case 2:
        vx[i] += piece;
        model[i] += piece;
        break;
      case 3: {
        // len is a valid result, so insertion at the very end is covered.
        int at = static_cast<int>(next(static_cast<unsigned>(len + 1)));
        vx[i].Insert(at, piece);
        model[i].insert(static_cast<size_t>(at), piece);
        break;
      }
      case 4:
        if (len > 0) {
          int at = static_cast<int>(next(static_cast<unsigned>(len)));
          // Lies between 1 and len - at. A larger count would run past the end, which Delete()
          // treats as fatal.
          int count = 1 + static_cast<int>(next(static_cast<unsigned>(len - at)));
          vx[i].Delete(at, count);
          model[i].erase(static_cast<size_t>(at), static_cast<size_t>(count));
        }
        break;
      case 5: {
        vx[i].Replace("ab", piece);
        std::string out;
        size_t pos = 0, hit;
        // Left to right, continuing behind each match, so a piece that itself contains "ab" is not
        // replaced again, just as in Replace().
        while ((hit = model[i].find("ab", pos)) != std::string::npos) {
          out.append(model[i], pos, hit - pos);
          out += piece;
          pos = hit + 2;
        }
        out.append(model[i], pos, std::string::npos);
        model[i] = out;
        break;
      }
      case 6:
        if (len > 0) {
          int at = static_cast<int>(next(static_cast<unsigned>(len)));
          vx[i].SetAt(at, 'Q');
          model[i][static_cast<size_t>(at)] = 'Q';
        }
        break;
      case 7: {
        // The start may equal len, where both Mid() and substr() give an empty text.
        int first = static_cast<int>(next(static_cast<unsigned>(len + 1)));
        vx[j] = vx[i].Mid(first, 3);
        model[j] = model[i].substr(static_cast<size_t>(first), 3);
        break;
      }
      case 8:
        // len was read before the switch, so both sides print the length the slot had before this
        // step.
        vx[i].Format("%s|%d", vx[j].c_str(), len);
        model[i] = model[j] + "|" + std::to_string(len);
        break;
      case 9:
        vx[i].Trim();
        // For a text of spaces alone the search returns npos and the erase clears it. In the next
        // line npos + 1 wraps to 0, which is harmless on an empty text. Spaces are the only white
        // space among the pieces, so no other kind needs handling.
        model[i].erase(0, model[i].find_first_not_of(" "));
        model[i].erase(model[i].find_last_not_of(" ") + 1);
        if (model[i].find_first_not_of(" ") == std::string::npos) model[i].clear();
        break;
    }
    // Keep the texts short.
    for (int k = 0; k < kSlots; k++) {
      // Self-append can double a text, so one longer than 200 bytes is cut to its last 20. String
      // and model are cut alike.
      if (model[k].size() > 200) {
        vx[k] = vx[k].Right(20);
        model[k] = model[k].substr(model[k].size() - 20);
      }
    }
    // All slots are compared, not just the edited one, because a leak shows up in a string the
    // step did not touch.
    for (int k = 0; k < kSlots; k++)
      ASSERT_EQ(S(vx[k]), model[k]) << "step " << step << " slot " << k;
  }
}

namespace {

// Copies of one shared value taken and dropped on four threads at once:
// the count must come back to exactly one holder, so the next change needs
// no copy (a lost update would leave a count too high, which copies, or too
// low, which frees the block under its owner).
template <typename Str>
void ExpectCountSurvivesThreads(const Str& value) {
  Str owner = value;
  // Needs a value that is not empty. The insertion happens while value still shares the block, so
  // owner detaches; the address must be taken after this.
  owner.Insert(0, owner.GetAt(0));  // a private block of our own
  const auto* block = owner.c_str();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    // The threads share owner by reference and do not change its text; what they contend for is
    // the count in its block.
    threads.emplace_back([&owner] {
      for (int i = 0; i < 20000; i++) {
        Str copy(owner);
        Str other;
        // Takes its reference through assignment, where copy took one through the constructor.
        // Both are dropped at the end of the pass, so the count must balance.
        other = copy;
        EXPECT_TRUE(other.SharesBlockWith(owner));
      }
    });
  }
  // The change below may start only after all copies are gone, and joining guarantees that.
  for (std::thread& t : threads) t.join();
  // Writes the same letter back, as the first one was doubled above. What matters is that a write
  // happens and the address stays the same.
  owner.SetAt(0, owner.GetAt(1));
  EXPECT_EQ(owner.c_str(), block);
}

}  // namespace

TEST(StringCore, CountsSurviveCopiesOnManyThreads) {
  // Run for the byte and the wide string, so the counts of both types are exercised.
  ExpectCountSurvivesThreads(vx_string("shared text"));
  ExpectCountSurvivesThreads(vx_wstring(L"shared text"));
}
