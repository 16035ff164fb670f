// The variable-text model: lifecycle, word places and their arithmetic,
// and the conversions between places and character indices.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vt_test_util.h"

using namespace vttest;

namespace {

typedef pdf_vt_wordplace P;

TEST(VtModel, BeforeAndAfterInitialize) {
  FakeProvider fp;
  pdf_vt vt;
  EXPECT_EQ(vt.GetBeginWordPlace(), P(-1, -1, -1));
  EXPECT_EQ(vt.GetEndWordPlace(), P(-1, -1, -1));
  EXPECT_EQ(vt.GetTotalWords(), -1);
  EXPECT_EQ(vt.WordIndexToWordPlace(0), P(-1, -1, -1));
  EXPECT_EQ(vt.WordPlaceToWordIndex(P(0, 0, 0)), -1);
  // Editing a text that has no section changes nothing.
  EXPECT_EQ(vt.InsertWord(P(0, 0, -1), L'a', 0, nullptr), P(0, 0, -1));
  vt.SetText(L"abc", 0, nullptr, nullptr);
  EXPECT_EQ(vt.GetTotalWords(), -1);

  Prepare(vt, &fp, Settings());
  EXPECT_EQ(vt.CountSections(), 1);
  EXPECT_EQ(vt.GetBeginWordPlace(), P(0, 0, -1));
  EXPECT_EQ(vt.GetEndWordPlace(), P(0, 0, -1));
  EXPECT_EQ(vt.GetTotalWords(), 0);
  pdf_vt_lineinfo line;
  ASSERT_TRUE(vt.GetLineInfo(P(0, 0, -1), line));
  EXPECT_EQ(line.nFirst, -1);
  EXPECT_EQ(line.nLast, -1);
  EXPECT_FLOAT_EQ(line.fAscent, 8);
  EXPECT_FLOAT_EQ(line.fDescent, -2);
  // A second Initialize adds nothing.
  vt.Initialize();
  EXPECT_EQ(vt.CountSections(), 1);

  vt.ResetSectionArray();
  EXPECT_EQ(vt.CountSections(), 0);
  EXPECT_TRUE(vt.m_bInitialized);
  EXPECT_EQ(vt.GetNextWordPlace(P(0, 0, -1)), P(0, 0, -1));
  vt.ResetAll();
  EXPECT_FALSE(vt.m_bInitialized);
}

TEST(VtModel, RichTextInitializeGivesSectionDefaults) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.richText = 1;
  Prepare(vt, &fp, s);
  pdf_vt_sectioninfo info;
  ASSERT_TRUE(vt.GetSectionInfo(P(0, -1, -1), info));
  ASSERT_NE(info.pProps, nullptr);
  ASSERT_NE(info.pWordDefaults, nullptr);
  EXPECT_EQ(info.pWordDefaults->nFont, 0);
  EXPECT_FLOAT_EQ(info.pWordDefaults->fSize, 18);
  EXPECT_EQ(info.pWordDefaults->nScale, 100);
  EXPECT_EQ(info.pProps->nAlign, 0);
}

TEST(VtModel, ProviderPassThroughsWithoutProvider) {
  pdf_vt vt;
  EXPECT_EQ(vt.GetCharWidth(0, L'a', 0, 0), 0);
  EXPECT_EQ(vt.GetTypeAscent(0), 0);
  EXPECT_EQ(vt.GetTypeDescent(0), 0);
  EXPECT_EQ(vt.GetWordFontIndex(L'a', 0, 0), -1);
  EXPECT_EQ(vt.GetDefaultFontIndex(), -1);
  EXPECT_FALSE(vt.IsLatinWord(L'a'));
  FakeProvider fp;
  fp.widths[L'*'] = 700;
  EXPECT_EQ(vt.SetProvider(&fp), nullptr);
  // The substitute character is measured in place of the character.
  EXPECT_EQ(vt.GetCharWidth(0, L'a', L'*', 0), 700);
  EXPECT_EQ(vt.GetCharWidth(0, L'a', 0, 0), 500);
  EXPECT_TRUE(vt.IsLatinWord(L'a'));
  EXPECT_EQ(vt.SetProvider(nullptr), &fp);
}

// Sections "ab" and "c", each one line.
TEST(VtModel, IndicesOfTwoSections) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  vt.SetText(L"ab\nc", 0, nullptr, nullptr);
  vt.RearrangeAll();
  EXPECT_EQ(vt.GetTotalWords(), 4);
  const P places[] = {P(0, 0, -1), P(0, 0, 0), P(0, 0, 1), P(1, 0, -1), P(1, 0, 0)};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vt.WordIndexToWordPlace(i), places[i]);
    EXPECT_EQ(vt.WordPlaceToWordIndex(places[i]), i);
  }
  // Out of range both ways.
  EXPECT_EQ(vt.WordIndexToWordPlace(99), P(1, 0, 0));
  EXPECT_EQ(vt.WordIndexToWordPlace(-5), P(0, 0, -1));
  EXPECT_EQ(vt.WordPlaceToWordIndex(P(0, 0, 57)), 2);
  EXPECT_EQ(vt.WordPlaceToWordIndex(P(-3, 0, 0)), 0);
  EXPECT_EQ(vt.WordPlaceToWordIndex(P(9, 0, 0)), 4);
}

// One section wrapped into the lines "ab" and "cd".
class VtWrapped : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings s;
    s.width = 10;  // two characters of 5
    Prepare(vt, &fp, s);
    vt.SetText(L"abcd", 0, nullptr, nullptr);
    vt.RearrangeAll();
  }
  FakeProvider fp;
  pdf_vt vt;
};

TEST_F(VtWrapped, LinesAndSteps) {
  ASSERT_EQ(LinesOf(vt), (std::vector<std::wstring>{L"ab", L"cd"}));
  EXPECT_EQ(vt.GetNextWordPlace(P(0, 0, 1)), P(0, 1, -1));
  EXPECT_EQ(vt.GetNextWordPlace(P(0, 1, -1)), P(0, 1, 2));
  EXPECT_EQ(vt.GetPrevWordPlace(P(0, 1, 2)), P(0, 1, -1));
  EXPECT_EQ(vt.GetPrevWordPlace(P(0, 1, -1)), P(0, 0, 1));
  EXPECT_EQ(vt.AjustLineHeader(P(0, 1, -1), 1), P(0, 0, 1));
  EXPECT_EQ(vt.AjustLineHeader(P(0, 1, -1), 0), P(0, 1, 2));
  EXPECT_EQ(vt.AjustLineHeader(P(0, 0, -1), 1), P(0, 0, -1));
  EXPECT_EQ(vt.AjustLineHeader(P(0, 1, 3), 1), P(0, 1, 3));
  EXPECT_EQ(vt.GetEndWordPlace(), P(0, 1, 3));
  EXPECT_EQ(vt.GetLineEndPlace(P(0, 0, 0)), P(0, 0, 1));
  EXPECT_EQ(vt.GetLineEndPlace(P(0, 7, 0)), P(0, 7, 0));
  EXPECT_EQ(vt.GetLineBeginPlace(P(0, 1, 3)), P(0, 1, -1));
  EXPECT_EQ(vt.GetSectionBeginPlace(P(0, 1, 3)), P(0, 0, -1));
  EXPECT_EQ(vt.GetSectionEndPlace(P(0, 0, 0)), P(0, 1, 3));
  EXPECT_EQ(vt.GetSectionEndPlace(P(4, 0, 0)), P(4, 0, 0));
}

TEST_F(VtWrapped, UpdateWordPlace) {
  struct Case {
    P in, out;
  } cases[] = {
      {P(-1, 0, 0), P(0, 0, -1)},  // before the text
      {P(7, 3, 2), P(0, 1, 3)},    // beyond: the end place
      {P(0, 1, -1), P(0, 0, 1)},   // a wrapped line's start
      {P(0, 0, 3), P(0, 1, 3)},    // word 3 lies on line 1
      {P(0, 0, -1), P(0, 0, -1)},  // the section start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.in));
    P p = c.in;
    vt.UpdateWordPlace(p);
    EXPECT_EQ(p, c.out);
  }
  // The index of a wrapped line's start is that of the line above's end.
  EXPECT_EQ(vt.WordPlaceToWordIndex(P(0, 1, -1)), 2);
  EXPECT_EQ(vt.WordIndexToWordPlace(3), P(0, 1, 2));
}

TEST(VtModel, UpdateWordPlaceBeyondTwoSections) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  vt.SetText(L"ab\ncd", 0, nullptr, nullptr);
  vt.RearrangeAll();
  P p(7, 3, 2);
  vt.UpdateWordPlace(p);
  EXPECT_EQ(p, P(1, 0, 1));
}

TEST(VtModel, RangeKeepsOrder) {
  pdf_vt_wordrange r(P(1, 0, 3), P(0, 0, 5));
  EXPECT_EQ(r.wpBegin, P(0, 0, 5));
  EXPECT_EQ(r.wpEnd, P(1, 0, 3));
  EXPECT_LT(P(0, 1, -1), P(0, 1, 0));
  EXPECT_LT(P(0, 9, 9), P(1, 0, -1));
}

TEST(VtModel, AddSectionRefusedInSingleLine) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.multiLine = 0;
  Prepare(vt, &fp, s);
  pdf_vt_sectioninfo info;
  vt.AddSection(P(1, -1, -1), info);
  EXPECT_EQ(vt.CountSections(), 1);
  vt.m_bMultiLine = 1;
  // Indices beyond the array append.
  vt.AddSection(P(9, -1, -1), info);
  EXPECT_EQ(vt.CountSections(), 2);
}

TEST(VtModel, LowLevelWordAccess) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  pdf_vt_wordinfo w(L'x', 3, 2);
  w.pProps = new pdf_vt_wordprops;
  w.pProps->nStyle = 4;
  vt.AddWord(P(5, 0, 99), w);  // clamped to section 0, appended
  vt.AddWord(P(0, 0, -7), pdf_vt_wordinfo(L'a', 0, 0));
  EXPECT_EQ(TextOf(vt), L"ax");
  pdf_vt_wordinfo got;
  ASSERT_TRUE(vt.GetWordInfo(P(0, 0, 1), got));
  EXPECT_EQ(got.wChar, L'x');
  EXPECT_EQ(got.nCharset, 3);
  EXPECT_EQ(got.nFont, 2);
  ASSERT_NE(got.pProps, nullptr);
  EXPECT_EQ(got.pProps->nStyle, 4);
  EXPECT_NE(got.pProps, w.pProps);  // a deep copy
  EXPECT_FALSE(vt.GetWordInfo(P(0, 0, 2), got));
  EXPECT_FALSE(vt.GetWordInfo(P(1, 0, 0), got));
  EXPECT_FALSE(vt.GetWordInfo(P(0, 0, -1), got));
  pdf_vt_wordinfo set(L'y', 1, 1);
  EXPECT_TRUE(vt.SetWordInfo(P(0, 0, 0), set));
  EXPECT_FALSE(vt.SetWordInfo(P(0, 0, 5), set));
  EXPECT_EQ(TextOf(vt), L"yx");
  pdf_vt_lineinfo line;
  EXPECT_FALSE(vt.GetLineInfo(P(0, 3, -1), line));
  EXPECT_EQ(vt.AddLine(P(4, 0, 0), line), P(4, 0, 0));
  EXPECT_EQ(vt.AddLine(P(0, 0, 0), line), P(0, 1, -1));
}

TEST(VtModel, SectionInfoCopyKeepsTargetObjects) {
  pdf_vt_sectioninfo a, b;
  b.pProps = new pdf_vt_secionprops;
  b.pProps->nAlign = 2;
  pdf_vt_secionprops* own = b.pProps;
  a.nLines = 3;
  b = a;  // a has no properties: b keeps its own
  EXPECT_EQ(b.pProps, own);
  EXPECT_EQ(b.nLines, 3);
  a.pProps = new pdf_vt_secionprops;
  a.pProps->nAlign = 1;
  b = a;  // copied into b's own object
  EXPECT_EQ(b.pProps, own);
  EXPECT_EQ(b.pProps->nAlign, 1);
  pdf_vt_sectioninfo c(a);
  ASSERT_NE(c.pProps, nullptr);
  EXPECT_NE(c.pProps, a.pProps);
}

TEST(VtModel, CloneHasNoProvider) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.alignment = 2;
  s.limit = 40;
  Prepare(vt, &fp, s);
  vt.SetText(L"ab\ncd", 0, nullptr, nullptr);
  vt.RearrangeAll();
  vt.GetIterator()->SetAt(P(1, 0, 0));
  pdf_vt* clone = vt.Clone();
  EXPECT_EQ(clone->GetProvider(), nullptr);
  EXPECT_EQ(TextOf(*clone), L"ab\ncd");
  EXPECT_EQ(clone->m_nAlignment, 2);
  EXPECT_EQ(clone->m_nLimitChar, 40);
  EXPECT_TRUE(clone->m_bInitialized);
  EXPECT_EQ(clone->GetIterator()->GetAt(), P(1, 0, 0));
  EXPECT_EQ(LinesOf(*clone), LinesOf(vt));
  pdf_vt_wordinfo w;
  ASSERT_TRUE(clone->GetWordInfo(P(0, 0, 0), w));
  EXPECT_EQ(clone->GetWordWidth(w), 0);  // no provider: no widths
  EXPECT_EQ(clone->GetTypeAscent(0), 0);
  clone->SetProvider(&fp);
  EXPECT_FLOAT_EQ(clone->GetWordWidth(w), 5);
  // Editing the clone leaves the source alone.
  clone->InsertWord(P(0, 0, 1), L'z', 0, nullptr);
  EXPECT_EQ(TextOf(vt), L"ab\ncd");
  delete clone;
}

// Random texts of Latin, CJK, mixed scripts and line breaks, laid out in a
// narrow plate: every index maps to a place and back, and stepping forward
// from the begin place visits each index in order.
TEST(VtModel, PlaceIndexRoundTripProperty) {
  const wchar_t latin[] = L"abcdefghij klmnop,.-$(";
  const wchar_t cjk[] = L"\x4E00\x4E8C\x4E09\x56DB\x3002\x3001\x300C";
  std::mt19937 rng(20261214);
  FakeProvider fp;
  for (int round = 0; round < 200; round++) {
    int kind = round % 3;  // Latin, CJK, mixed
    std::wstring text;
    int len = rng() % 60;
    for (int i = 0; i < len; i++) {
      unsigned r = rng() % 100;
      if (r < 8)
        text += L'\n';
      else if (kind == 0 || (kind == 2 && r % 2))
        text += latin[rng() % (VX_ArraySize(latin) - 1)];
      else
        text += cjk[rng() % (VX_ArraySize(cjk) - 1)];
    }
    pdf_vt vt;
    Settings s;
    s.width = 5.0f * (2 + rng() % 8);
    s.alignment = rng() % 3;
    Prepare(vt, &fp, s);
    vt.SetText(text.c_str(), 0, nullptr, nullptr);
    vt.RearrangeAll();
    SCOPED_TRACE(Narrow(text));
    ASSERT_EQ(TextOf(vt), text);
    int total = vt.GetTotalWords();
    ASSERT_EQ(total, static_cast<int>(text.size()));
    for (int i = 0; i <= total; i++) {
      P p = vt.WordIndexToWordPlace(i);
      ASSERT_EQ(vt.WordPlaceToWordIndex(p), i) << "place " << Str(p);
    }
    // Forward steps visit every index once, with a line start standing at
    // the index of the line above's end.
    P p = vt.GetBeginWordPlace();
    int index = 0;
    int steps = 0;
    while (p != vt.GetEndWordPlace()) {
      P next = vt.GetNextWordPlace(p);
      ASSERT_GT(next, p);
      int ni = vt.WordPlaceToWordIndex(next);
      ASSERT_TRUE(ni == index || ni == index + 1) << Str(p) << " -> " << Str(next);
      index = ni;
      // And back again.
      ASSERT_EQ(vt.GetPrevWordPlace(next), p);
      p = next;
      ASSERT_LT(++steps, 10000);
    }
    EXPECT_EQ(index, total);
  }
}

}  // namespace
