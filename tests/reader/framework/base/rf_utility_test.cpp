// Splitting standard strings at a set of delimiter characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/rf_utility.h"

namespace {

TEST(RFUtilitySplit, PiecesBetweenDelimiters) {
  // One delimiter more means one piece more, empty pieces included: the three commas in the first
  // text give four pieces, and an empty text gives one empty piece. With no delimiters the text
  // stays whole.
  struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b,", ",", {"a", "", "b", ""}},
      {"", ",", {""}},
      {"a,b", "", {"a,b"}},
      {",", ",", {"", ""}},
      {"data:image/png;base64,QUJD", ",", {"data:image/png;base64", "QUJD"}},
      {"a;b:c", ";:", {"a", "b", "c"}},
      {"abc", ",", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The entry already present shows that the split appends to the vector and does not clear it.
    std::vector<std::string> pieces = {"kept"};
    QMT_SplitStdString(c.text, c.delimiters, pieces);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(expected, pieces);
  }
}

}  // namespace
