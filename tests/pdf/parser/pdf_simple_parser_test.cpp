// The word scanner over bytes in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_simple_parser.h"

static std::string W(const vx_stringc& v) {
  return std::string((const char*)v.GetPtr(), v.GetLength());
}

TEST(PdfSimpleParser, Words) {
  struct Case {
    std::string in;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"/Helv 12 Tf 0 g", {"/Helv", "12", "Tf", "0", "g"}},
      {"a % comment\nb", {"a", "b"}},
      {"(x\\)y(z)) q", {"(x\\)y(z))", "q"}},
      {"<414 2> <<>> [ ]", {"<414 2>", "<<", ">>", "[", "]"}},
      {"(open", {"(open"}},
      {"/", {}},
      {"1.5/N", {"1.5", "/N"}},
  };
  for (const auto& c : cases) {
    pdf_simple_parser p((const unsigned char*)c.in.data(), (uint32_t)c.in.size());
    std::vector<std::string> got;
    for (;;) {
      vx_stringc w = p.GetWord();
      if (!w.GetLength()) break;
      got.push_back(W(w));
    }
    EXPECT_EQ(got, c.words) << c.in;
  }
}

TEST(PdfSimpleParser, WordTypes) {
  std::string in = "12 abc << /Nm 1a";
  pdf_simple_parser p((const unsigned char*)in.data(), (uint32_t)in.size());
  int expected[] = {1, 2, 3, 4, 2, 0};
  for (int t : expected) {
    const unsigned char* start;
    uint32_t len;
    int type;
    p.ParseWord(start, len, type);
    EXPECT_EQ(type, t);
  }
}

TEST(PdfSimpleParser, Searches) {
  std::string in = "q BT /F1 9 Tf ET Q";
  {
    pdf_simple_parser p((const unsigned char*)in.data(), (uint32_t)in.size());
    EXPECT_TRUE(p.SearchToken("Q"));  // ends exactly at the end
    EXPECT_EQ(p.GetPos(), in.size());
    EXPECT_FALSE(p.SearchToken("Q"));
  }
  {
    pdf_simple_parser p((const unsigned char*)in.data(), (uint32_t)in.size());
    EXPECT_TRUE(p.SkipWord("BT"));
    EXPECT_EQ(W(p.GetWord()), "/F1");
    EXPECT_FALSE(p.SkipWord("BT"));
  }
  {
    pdf_simple_parser p((const unsigned char*)in.data(), (uint32_t)in.size());
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(p.FindTagPair("BT", "ET", start, end));
    EXPECT_EQ(in.substr(start, end - start), " /F1 9 Tf");
    EXPECT_FALSE(p.FindTagPair("BT", "ET", start, end));
  }
  {
    std::string da = "Tf /Helv 12 Tf 0 g";
    pdf_simple_parser p((const unsigned char*)da.data(), (uint32_t)da.size());
    EXPECT_TRUE(p.FindTagParam("Tf", 2));
    EXPECT_EQ(W(p.GetWord()), "/Helv");
    EXPECT_EQ(W(p.GetWord()), "12");
    pdf_simple_parser q((const unsigned char*)da.data(), (uint32_t)da.size());
    EXPECT_TRUE(q.FindTagParam("g", 0));
    EXPECT_EQ(W(q.GetWord()), "g");
    pdf_simple_parser r((const unsigned char*)da.data(), (uint32_t)da.size());
    EXPECT_FALSE(r.FindTagParam("Tf", 5));
    pdf_simple_parser s((const unsigned char*)da.data(), (uint32_t)da.size());
    EXPECT_TRUE(s.FindTagParam("g", 4));
    EXPECT_EQ(W(s.GetWord()), "/Helv");
  }
}
