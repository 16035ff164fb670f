// Pinyin initials and syllables: the given rows, the conversion's edge
// cases, and the whole first-letter table against ICU's Han-Latin
// (uconv) both ways, less the checked-in list of exceptions.
#include "framework/base/rf_pinyin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <QString>
#include <QStringList>

#include "test_support.h"

namespace {

std::string Letters(const char16_t* text, char (*f)(unsigned short)) {
  std::string out;
  for (const char16_t* p = text; *p; p++) out += f(*p);
  return out;
}

TEST(RFPinyinTest, FirstLetters) {
  struct row {
    unsigned short c;
    char first, hanzi;
  };
  const row rows[] = {
      {0x4E00, 'y', 'y'}, {0x4E01, 'd', 'd'}, {0x4E03, 'q', 'q'}, {0x4E2D, 'z', 'z'},
      {0x56FD, 'g', 'g'}, {0x5B57, 'z', 'z'}, {0x8BCD, 'c', 'c'}, {0x9F99, 'l', 'l'},
      {0x9FA5, 'y', 'y'}, {0x9FA6, '#', '#'}, {0x4DFF, '#', '#'}, {'Q', 'q', '#'},
      {'q', 'q', '#'},    {'A', 'a', '#'},    {'7', '#', '#'},    {0, '#', '#'},
      {0xFFFF, '#', '#'},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.c);
    EXPECT_EQ(r.first, pinyinFirstLetter(r.c));
    EXPECT_EQ(r.hanzi, matchHanzi(r.c));
  }
  std::string start;
  for (unsigned short c = 0x4E00; c < 0x4E00 + 41; c++) start += pinyinFirstLetter(c);
  EXPECT_EQ("ydkqsxnwzssxjbymgcczqpssqbycdscdqldylybss", start);
  EXPECT_EQ("zgab##", Letters(u"中国Ab-1", pinyinFirstLetter));
  EXPECT_EQ("zg####", Letters(u"中国Ab-1", matchHanzi));
  EXPECT_EQ("abc##", Letters(u"Abc-1", pinyinFirstLetter));
  // Only 23 letters: never i, u or v.
  for (unsigned c = 0x4E00; c <= 0x9FA5; c++) {
    char l = pinyinFirstLetter((unsigned short)c);
    ASSERT_TRUE(l >= 'a' && l <= 'z' && l != 'i' && l != 'u' && l != 'v') << std::hex << c;
  }
}

TEST(RFPinyinTest, Conversion) {
  struct row {
    const wchar_t* text;
    std::string want;
  };
  const row rows[] = {
      {L"", ""},
      {L"中国", "ZhongGuo"},
      {L"a中b", "aZhongb"},
      {L"\u00E9", std::string(1, '\xE9')},
      {L"\u00FF", ""},
      {L"\u20AC", ""},
      {L"行", "Xing"},
      {L"长", "Zhang"},
      {L"啊", "A"},
      // A code point of the range that no syllable lists adds nothing and
      // reads nothing it did not write.
      {L"\u5159", ""},
      {L"x\u5159y", "xy"},
  };
  for (int round = 0; round < 2; round++) {
    for (const row& r : rows) {
      SCOPED_TRACE(QString::fromWCharArray(r.text).toStdString());
      EXPECT_EQ(r.want, std::string(POAPinyin_ChineseToPinyin(r.text).c_str()));
    }
    // Cleared, the index is built again over the same bounds.
    POAPinyin_ClearCaches();
  }
  EXPECT_EQ("", std::string(POAPinyin_ChineseToPinyin(nullptr).c_str()));
}

TEST(RFPinyinTest, SyllableTableRows) {
  ASSERT_EQ(475, RF_PinyinSyllableCount());
  std::map<std::string, std::u16string> table;
  std::string previous;
  for (int i = 0; i < RF_PinyinSyllableCount(); i++) {
    std::string s = RF_PinyinSyllable(i);
    EXPECT_LT(previous, s) << "alphabetical order at " << i;
    previous = s;
    table[s] = RF_PinyinSyllableChars(i);
  }
  EXPECT_EQ(u"啊阿呵吖嗄腌锕錒", table["A"].substr(0, 8));
  EXPECT_NE(std::u16string::npos, table["Zhong"].find(u'中'));
  EXPECT_NE(std::u16string::npos, table["Guo"].find(u'国'));
  for (const char* s : {"Hang", "Heng", "Xing"})
    EXPECT_NE(std::u16string::npos, table[s].find(u'行')) << s;
  for (const char* s : {"Chang", "Zhang"})
    EXPECT_NE(std::u16string::npos, table[s].find(u'长')) << s;
  // Every listed character is an ideograph of the range; one listed under
  // a single syllable has that syllable's first letter, but for the two
  // given rows whose letters differ from their reading.
  std::map<char16_t, std::string> initials;
  for (auto& e : table)
    for (char16_t c : e.second) {
      ASSERT_TRUE(c >= 0x4E00 && c <= 0x9FA5) << e.first;
      initials[c] += (char)tolower(e.first[0]);
    }
  for (auto& e : initials)
    if (e.second.size() == 1 && e.first != 0x4E06 && e.first != 0x4E28) {
      EXPECT_EQ(e.second[0], pinyinFirstLetter(e.first)) << std::hex << (int)e.first;
    }
}

// The whole table against uconv: ours equals ICU's first letter for every
// code point but the listed exceptions, and each exception is one ICU
// answers otherwise (or not at all), so the list holds nothing stale.
TEST(RFPinyinTest, FirstLettersEqualHanLatin) {
  VX_REQUIRE_TOOL("uconv");
  const std::string listPath = std::string(VX_TEST_DATA_DIR) + "/../../tools/pinyin_exceptions.txt";
  VX_REQUIRE_FILE(listPath);
  std::map<unsigned, char> exceptions;
  std::ifstream list(listPath);
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string code;
    char letter;
    in >> code >> letter;
    exceptions[std::stoul(code.substr(2), nullptr, 16)] = letter;
  }
  ASSERT_FALSE(exceptions.empty());
  QString text;
  for (unsigned c = 0x4E00; c <= 0x9FA5; c++) text += QString(QChar(c)) + QLatin1Char('\n');
  const std::string file = vxtest::ScratchDir() + "/han_all.txt";
  vxtest::WriteFile(file, text.toStdString());
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand(
                   "uconv -f utf-8 -t utf-8 -x Han-Latin " + vxtest::ShellQuote(file), &out));
  const QStringList latin = QString::fromUtf8(out.c_str()).split(QLatin1Char('\n'));
  ASSERT_GE(latin.size(), 0x9FA5 - 0x4E00 + 1);
  for (unsigned c = 0x4E00; c <= 0x9FA5; c++) {
    const QString d = latin[c - 0x4E00].trimmed().normalized(QString::NormalizationForm_D);
    char theirs = d.isEmpty() ? 0 : d[0].toLower().toLatin1();
    if (theirs < 'a' || theirs > 'z') theirs = 0;
    char ours = pinyinFirstLetter((unsigned short)c);
    auto e = exceptions.find(c);
    if (e != exceptions.end()) {
      EXPECT_EQ(e->second, ours) << std::hex << c;
      EXPECT_NE(theirs, ours) << "stale exception " << std::hex << c;
    } else {
      EXPECT_EQ(theirs, ours) << std::hex << c;
    }
  }
}

}  // namespace
