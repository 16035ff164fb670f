// The page edit_demo writes from two edits, checked by outside tools: qpdf
// finds no fault, pdftotext reads exactly the edits' text, pdffonts sees
// Helvetica as Type 1 WinAnsi and the Chinese font as CID TrueType, and the
// page lists them under the font map's aliases.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "test_support.h"

namespace {

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    while (!line.empty() && line[0] == '\f') line.erase(0, 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(EditDemo, PageCheckedByOutsideTools) {
  ASSERT_TRUE(vxtest::RequireTool("pdftotext"));
  ASSERT_TRUE(vxtest::RequireTool("pdffonts"));
  std::string out = docdata::Scratch("edit-demo.pdf");
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_EDIT_DEMO) + " " + vxtest::ShellQuote(out), nullptr),
            0);
  EXPECT_EQ(docdata::QpdfProblems(out), "");

  std::string text;
  vxtest::RunCommand("pdftotext " + vxtest::ShellQuote(out) + " -", &text);
  std::vector<std::string> expected = {"Hello (World)",
                                       "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE5\xBA\x93",
                                       "1 2 3 4 5"};  // the comb's cells apart
  EXPECT_EQ(NonEmptyLines(text), expected) << text;

  std::string fonts;
  vxtest::RunCommand("pdffonts " + vxtest::ShellQuote(out), &fonts);
  std::vector<std::string> rows = NonEmptyLines(fonts);
  ASSERT_EQ(rows.size(), 4u) << fonts;
  EXPECT_EQ(rows[2].compare(0, 9, "Helvetica"), 0) << fonts;
  EXPECT_NE(rows[2].find("Type 1"), std::string::npos) << fonts;
  EXPECT_NE(rows[2].find("WinAnsi"), std::string::npos) << fonts;
  // The BaseFont is the face used for SimSun here.
  EXPECT_EQ(rows[3].compare(0, 14, "NotoSerifCJKSC"), 0) << fonts;
  EXPECT_NE(rows[3].find("CID TrueType"), std::string::npos) << fonts;

  std::map<int, Json::Value> objects = docdata::QpdfObjects(out);
  std::set<std::string> names;
  for (const auto& entry : objects) {
    const Json::Value& v = entry.second;
    if (v.isObject() && v["/Type"].asString() == "/Page") {
      for (const std::string& key : v["/Resources"]["/Font"].getMemberNames()) names.insert(key);
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"/Helvetica_00", "/SimSun_86"}));
}

TEST(EditDemo, UnwritablePathFailsWithAMessage) {
  std::string err;
  int rc = vxtest::RunCommand(std::string(VX_EDIT_DEMO) + " /nonexistent-dir/out.pdf 2>&1", &err);
  EXPECT_NE(rc, 0);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

}  // namespace
