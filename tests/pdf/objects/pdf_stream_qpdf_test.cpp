// Stream data decoded through the filters, checked against qpdf on files of
// the corpus.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_syntax.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "vx/vx_memory.h"

namespace {

// Offsets of the objects stored directly in the file, from qpdf's listing.
std::map<uint32_t, int> UncompressedObjects(const std::string& path) {
  std::map<uint32_t, int> out;
  std::string listing;
  // A failed command gives an empty map, which the test treats as an error before it compares
  // anything.
  if (vxtest::RunCommand("qpdf --show-xref " + vxtest::ShellQuote(path), &listing) != 0) return out;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned num, gen;
    int offset;
    // A line such as "12/0: uncompressed; offset = 345" fills all three values. An object kept
    // inside an object stream stops matching at the word "uncompressed" and is left out, as it has
    // no offset of its own.
    if (sscanf(line.c_str(), "%u/%u: uncompressed; offset = %d", &num, &gen, &offset) == 3)
      out[num] = offset;
  }
  return out;
}

// Reads the header "12 0 obj" piece by piece. Each read moves the parser on, so the order of the
// calls matters. The result is null if the keyword is not found, and otherwise the caller has to
// destroy the object or store it in a table.
pdf_object* ParseAt(pdf_syntax_parser& parser, pdf_indirect_objects* table, int offset) {
  parser.SetPos(offset);
  uint32_t num = parser.GetDirectNum();
  uint32_t gen = parser.GetDirectNum();
  if (pdftest::Str(parser.GetKeyword()) != "obj") return nullptr;
  return parser.GetObject(table, num, gen);
}

// Each file is run with a context of its own, created before the test body and destroyed after it.
class PdfStreamQpdf : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { vx_context::Create(); }
  void TearDown() override { vx_context::Destroy(); }
};

}  // namespace

TEST_P(PdfStreamQpdf, DecodedDataMatches) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = vxtest::CorpusDir() + "/sample-files/" + GetParam();
  std::string file;
  VX_REQUIRE_FILE(path);
  ASSERT_TRUE(vxtest::ReadFile(path, &file));
  std::map<uint32_t, int> objects = UncompressedObjects(path);
  ASSERT_FALSE(objects.empty());
  pdf_simple_memory_reader reader((const unsigned char*)file.data(), (int)file.size());
  pdf_syntax_parser parser;
  parser.InitParser(&reader, 0);
  // Objects other than streams first, so that indirect Length values resolve.
  pdf_indirect_objects table;
  // Streams from this pass are thrown away, because the object holding their Length may not be in
  // the table yet. They are parsed again below, when the table is filled.
  for (const auto& entry : objects) {
    pdf_object* obj = ParseAt(parser, &table, entry.second);
    if (obj && obj->GetType() != PDFOBJ_STREAM)
      table.InsertIndirectObject(entry.first, obj);
    else if (obj)
      obj->Destroy();
  }
  int compared = 0;
  for (const auto& entry : objects) {
    pdf_object* obj = ParseAt(parser, &table, entry.second);
    if (!obj) continue;
    // The table already has this object from the first pass, so the second copy is destroyed.
    if (obj->GetType() != PDFOBJ_STREAM) {
      obj->Destroy();
      continue;
    }
    // Once stored, the stream belongs to the table, so the ways out further down need no clean-up.
    table.InsertIndirectObject(entry.first, obj);
    std::string expected;
    int rc = vxtest::RunCommand("qpdf --show-object=" + std::to_string(entry.first) +
                                    " --filtered-stream-data " + vxtest::ShellQuote(path) +
                                    " 2>/dev/null",
                                &expected);
    pdf_stream_acc acc;
    VX_BOOL loaded = acc.LoadAllData(static_cast<pdf_stream*>(obj));
    // Skips streams that qpdf cannot decode and those where an image filter is left over, whose
    // data are still encoded. This has to come before the check of loaded.
    if (rc != 0 || !acc.GetImageDecoder().IsEmpty()) continue;  // data for the image code
    ASSERT_TRUE(loaded) << GetParam() << " object " << entry.first;
    std::string ours((const char*)acc.GetData(), acc.GetSize());
    // The sizes are compared separately so that a failure prints two numbers. The bytes go through
    // a plain truth test, which does not print binary data.
    EXPECT_EQ(ours.size(), expected.size()) << GetParam() << " object " << entry.first;
    EXPECT_TRUE(ours == expected) << GetParam() << " object " << entry.first;
    compared++;
  }
  // Without this a file whose streams were all skipped would pass.
  EXPECT_GT(compared, 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PdfStreamQpdf,
    ::testing::Values("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
                      "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
                      "007-imagemagick-images/imagemagick-ASCII85Decode.pdf",
                      "007-imagemagick-images/imagemagick-lzw.pdf",
                      "013-reportlab-overlay/reportlab-overlay.pdf"));

// Filters that fail to decode give no data, not the encoded bytes.
TEST(PdfStreamDecode, FailureIsReported) {
  vx_context::Create();
  // ok is the result of the load and image_filter the name left for the image code. In the second
  // case the hex digits 3C7E3E become "<~>", which holds no ASCII85 data, so success comes with an
  // empty result. In the last, the hex layer is removed and the DCT data stay as they are.
  struct Case {
    std::string object;
    bool ok;
    std::string data;
    std::string image_filter;
  } cases[] = {
      {"<</Length 6/Filter/AHx>>stream\n414243\nendstream", true, "ABC", ""},
      {"<</Length 6/Filter[/AHx/A85]>>stream\n3C7E3E\nendstream", true, "", ""},
      {std::string("<</Length 4/Filter/LZWDecode>>stream\n\xFF\xFF\xFF\xFF\nendstream"), false, "",
       ""},
      {"<</Length 3/Filter/Unknown>>stream\nabc\nendstream", true, "abc", "Unknown"},
      {"<</Length 6/Filter[/AHx/DCTDecode]>>stream\nFFD8FF\nendstream", true, "\xFF\xD8\xFF",
       "DCTDecode"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<pdf_object, pdftest::destroyer> obj(pdftest::Parse(c.object));
    ASSERT_TRUE(obj && obj->GetType() == PDFOBJ_STREAM) << c.object;
    pdf_stream_acc acc;
    EXPECT_EQ(acc.LoadAllData(static_cast<pdf_stream*>(obj.get())) != 0, c.ok) << c.object;
    // Null data count as an empty string here, so this check does not tell the two apart.
    EXPECT_EQ(
        acc.GetData() ? std::string((const char*)acc.GetData(), acc.GetSize()) : std::string(),
        c.data)
        << c.object;
    EXPECT_EQ(pdftest::Str(acc.GetImageDecoder()), c.image_filter) << c.object;
    pdf_stream_acc raw;
    EXPECT_TRUE(
        raw.LoadAllData(static_cast<pdf_stream*>(obj.get()), TRUE));  // stored bytes stay reachable
  }
  vx_context::Destroy();
}
