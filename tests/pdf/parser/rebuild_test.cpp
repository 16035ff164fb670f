// Rebuilding damaged cross-reference data by scanning the file's bytes, on
// small fixtures and on damaged variants of corpus files.
#include <gtest/gtest.h>

#include "pdf_open_test_util.h"

using namespace pdfopen;

namespace {

// A file without any cross-reference data: only objects and a trailer.
std::string NoXRef(const std::vector<std::string>& objects, const std::string& tail) {
  std::string data = "%PDF-1.4\n";
  for (const std::string& o : objects) data += o + "\n";
  return data + tail;
}

}  // namespace

TEST(Rebuild, LaterOccurrenceWinsAndGenerations) {
  context_scope ctx;
  std::string data = NoXRef({"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
                             "3 0 obj << /Type /Page /Parent 2 0 R /Rotate 0 >> endobj",
                             "3 1 obj << /Type /Page /Parent 2 0 R /Rotate 90 >> endobj"},
                            "trailer << /Root 1 0 R >>\n%%EOF\n");
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(o.parser()->WasRebuilt());
  EXPECT_EQ(o.doc()->GetPage(0)->GetInteger("Rotate"), 90);
  EXPECT_EQ(o.parser()->GetObjectGenNum(3), 1u);
  EXPECT_TRUE(o.parser()->IsVersionUpdated());
}

TEST(Rebuild, OccurrenceThatDoesNotParseNeverReplaces) {
  context_scope ctx;
  std::string data = NoXRef(
      {"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
       "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
       "3 0 obj << /Type /Page /Rotate 90 >> endobj", "3 0 obj << /Type /Page /Rotate >> endobj"},
      "trailer << /Root 1 0 R >>\n");
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(o.doc()->GetPage(0)->GetInteger("Rotate"), 90);
}

TEST(Rebuild, HeadersInStringsAndCommentsAreNotObjects) {
  context_scope ctx;
  std::string data = NoXRef(
      {"1 0 obj << /Type /Catalog /Pages 2 0 R /Note (9 0 obj << /Type /Page >> endobj) >> endobj",
       "% 8 0 obj << /Type /Page >> endobj",
       "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
       "3 0 obj << /Type /Page >> endobj"},
      "trailer << /Root 1 0 R >>\n");
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(o.parser()->GetObjectType(8), PDFOBJTYPE_FREE);
  EXPECT_EQ(o.parser()->GetObjectType(9), PDFOBJTYPE_FREE);
  EXPECT_EQ(o.pages(), 1);
}

TEST(Rebuild, HeaderAcrossABlockBoundaryAndHugeNumbers) {
  context_scope ctx;
  std::string data = "%PDF-1.4\n";
  data += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  data += "16777217 0 obj << /Type /Page >> endobj\n";
  data += "% " + std::string(4096 - data.size() - 5, 'p') + "\n";
  data += "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n";  // "2 0 obj" at 4093
  data += "3 0 obj << /Type /Page >> endobj\ntrailer << /Root 1 0 R >>\n";
  ASSERT_LT(data.find("2 0 obj"), 4096u);
  ASSERT_GT(data.find("2 0 obj") + 7, 4096u);
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(o.pages(), 1);
  EXPECT_EQ(o.parser()->GetLastObjNum(), 3u);
}

TEST(Rebuild, TrailersMerge) {
  context_scope ctx;
  struct {
    const char* name;
    std::string tail;
    const char* info;  // expected Info object's Title, or "" for none
  } cases[] = {
      {"a second trailer without Root is merged key by key",
       "trailer << /Root 1 0 R /Info 4 0 R >>\ntrailer << /Info 5 0 R >>\n", "five"},
      {"a second trailer whose Root is missing is ignored",
       "trailer << /Root 1 0 R /Info 4 0 R >>\ntrailer << /Root 9 0 R /Info 5 0 R >>\n", "four"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data =
        NoXRef({"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
                "3 0 obj << /Type /Page >> endobj", "4 0 obj << /Title (four) >> endobj",
                "5 0 obj << /Title (five) >> endobj"},
               c.tail);
    opened o(data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    ASSERT_NE(o.doc()->GetInfo(), nullptr);
    EXPECT_EQ(o.doc()->GetInfo()->GetString("Title"), c.info);
  }
}

TEST(Rebuild, MissingTrailerAndPageTree) {
  context_scope ctx;
  {
    SCOPED_TRACE("no trailer: the catalog is found by its type");
    opened o(NoXRef({"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
                     "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
                     "3 0 obj << /Type /Page >> endobj"},
                    ""));
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(o.pages(), 1);
  }
  {
    SCOPED_TRACE("no page tree: the pages are gathered in file order");
    opened o(NoXRef({"1 0 obj << /Type /Catalog /Pages 9 0 R >> endobj",
                     "4 0 obj << /Type /Page /Rotate 90 >> endobj",
                     "3 0 obj << /Type /Page /Rotate 180 >> endobj"},
                    "trailer << /Root 1 0 R >>"));
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    ASSERT_EQ(o.pages(), 2);
    EXPECT_EQ(o.doc()->GetPage(0)->GetInteger("Rotate"), 90);
    EXPECT_EQ(o.doc()->GetPage(1)->GetInteger("Rotate"), 180);
  }
  {
    SCOPED_TRACE("nothing usable");
    opened o(NoXRef({"1 0 obj << /Type /Font >> endobj"}, ""));
    EXPECT_EQ(o.result(), PDFPARSE_ERROR_FORMAT);
  }
}

// ---------------------------------------------------------------------------
// Damaged variants of real files
// ---------------------------------------------------------------------------
namespace {

struct damage {
  const char* name;
  std::string (*make)(const std::string& data, pdf_parser* intact);
};

std::string JunkBefore(const std::string& d, pdf_parser*) { return std::string(1024, '\x01') + d; }

std::string WrongStartxref(const std::string& d, pdf_parser*) {
  std::string out = d;
  size_t at = out.rfind("startxref");
  size_t num = out.find_first_of("0123456789", at);
  out[num] = out[num] == '1' ? '2' : '1';
  return out;
}

std::string NoStartxrefNumber(const std::string& d, pdf_parser*) {
  std::string out = d;
  size_t at = out.rfind("startxref") + 9;
  size_t end = out.find("%%EOF", at);
  return out.substr(0, at) + "\n" + out.substr(end);
}

// Every object moves 7 bytes on, so each table entry misses its object.
std::string ShiftedOffsets(const std::string& d, pdf_parser*) {
  size_t line = d.find('\n') + 1;
  return d.substr(0, line) + "%shift\n" + d.substr(line);
}

std::string XRefRemoved(const std::string& d, pdf_parser* intact) {
  int xref = intact->GetLastXRefOffset();
  size_t end = d.find("startxref", (size_t)xref);
  // Classic tables lose their section and trailer; a cross-reference stream
  // loses its object.
  return d.substr(0, (size_t)xref) + d.substr(end);
}

std::string CutAfterLastPage(const std::string& d, pdf_parser* intact) {
  pdf_document* doc = intact->GetDocument();
  long long cut = 0;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    uint32_t n = doc->GetPage(i)->GetObjNum();
    cut = std::max<long long>(cut, intact->GetObjectOffset(n) + intact->GetObjectSize(n));
  }
  return d.substr(0, (size_t)cut);
}

const damage kDamages[] = {
    {"1 KiB of junk before the header", JunkBefore},
    {"wrong startxref", WrongStartxref},
    {"startxref without its number", NoStartxrefNumber},
    {"offsets shifted", ShiftedOffsets},
    {"cross-reference section removed", XRefRemoved},
    {"cut short after the last page object", CutAfterLastPage},
};

}  // namespace

TEST(RebuildVariants, DamagedFilesKeepTheirPages) {
  context_scope ctx;
  bool have_qpdf = vxtest::RequireTool("qpdf");
  std::string dir = vxtest::ScratchDir();
  std::vector<std::string> sources = {
      Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf"),
      Corpus("007-imagemagick-images/imagemagick-images.pdf"),
      Corpus("009-pdflatex-geotopo/GeoTopo-komprimiert.pdf"),
      Corpus("014-outlines/mistitled_outlines_example.pdf"),
  };
  if (have_qpdf) {
    // The same document with its objects and table in qpdf's order, with
    // and without object streams (the latter needs Flate decoding).
    std::string plain = dir + "/plain.pdf";
    if (vxtest::RunCommand("qpdf --object-streams=disable " + vxtest::ShellQuote(sources[3]) + " " +
                           plain) == 0)
      sources.push_back(plain);
  }
  for (const std::string& src : sources) {
    std::string data = ReadAll(src);
    opened intact(data);
    ASSERT_EQ(intact.result(), PDFPARSE_ERROR_SUCCESS) << src;
    int pages = intact.pages();
    // Cutting after the last page keeps a usable file only when the catalog
    // and the page-tree root come before it (as in qpdf's object order).
    pdf_document* idoc = intact.doc();
    long long last_page_end = 0;
    for (int i = 0; i < pages; i++) {
      uint32_t n = idoc->GetPage(i)->GetObjNum();
      last_page_end = std::max<long long>(last_page_end, intact.parser()->GetObjectOffset(n));
    }
    uint32_t root = intact.parser()->GetRootObjNum();
    uint32_t tree = idoc->GetRoot()->GetDict("Pages")->GetObjNum();
    bool cut_keeps_tree = intact.parser()->GetObjectOffset(root) < last_page_end &&
                          intact.parser()->GetObjectOffset(tree) < last_page_end;
    for (const damage& dmg : kDamages) {
      if (dmg.make == CutAfterLastPage && !cut_keeps_tree) continue;
      SCOPED_TRACE(src + ": " + dmg.name);
      opened broken(dmg.make(data, intact.parser()));
      ASSERT_EQ(broken.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_EQ(broken.pages(), pages);
      if (std::string(dmg.name) != "1 KiB of junk before the header") {
        EXPECT_TRUE(broken.parser()->WasRebuilt());
      }
      for (int i = 0; i < pages; i++) EXPECT_NE(broken.doc()->GetPage(i), nullptr);
      LoadAllObjects(broken.parser());
    }
  }
}
