// The cost of opening: hostile files open (or are refused) in bounded time
// and memory, and opening large files and visiting every page and object
// grows linearly with their size.
#include <gtest/gtest.h>

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "generated_files.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"

using namespace pdfopen;

namespace {

// Bounds for one hostile file: its CPU time against that of opening a
// sound file of 2,500 pages in the same process (so that a sanitized
// build or a loaded machine slows both alike), and its memory. The files
// that make the parser set up a table for 16 million objects measure 5 to
// over 8 here, as page faults grow dear on a loaded machine; a file a
// hundred times too costly stands far above 16.
const double kMaxTimesReference = 16.0;
const long kMaxGrowthKB = 256 * 1024;

// What a reader does with a file: open it, load every object, visit every
// page (by index and back), load each page's content and read the Info
// title. Returns 0, or the number of the first expectation that failed.
struct expectations {
  bool opens = true;                                     // else: either outcome
  std::function<int(pdf_parser*, pdf_document*)> check;  // more checks, 0 when fine
};

int OpenAndVisit(const std::string& data, const expectations& expect) {
  context_scope ctx;
  pdf_parser parser;
  int result = parser.StartParse((const unsigned char*)data.data(), (unsigned)data.size());
  if (result != PDFPARSE_ERROR_SUCCESS) return expect.opens ? 10 : 0;
  pdf_document* doc = parser.GetDocument();
  LoadAllObjects(&parser);
  for (int i = 0; i < doc->GetPageCount(); i++) {
    pdf_dictionary* page = doc->GetPage(i);
    if (!page) continue;
    if (page->GetObjNum() && doc->GetPageIndex(page->GetObjNum()) < 0) return 11;
    pdf_stream* contents = page->GetStream("Contents");
    if (contents) {
      pdf_stream_acc acc;
      acc.LoadAllData(contents);
    }
  }
  if (doc->GetInfo()) doc->GetInfo()->GetUnicodeText("Title");
  return expect.check ? expect.check(&parser, doc) : 0;
}

std::string Refs(uint32_t objnum, int times) {
  std::string s;
  for (int i = 0; i < times; i++) s += std::to_string(objnum) + " 0 R ";
  return s;
}

const std::string& Bomb() {
  // 512 MiB of zeros in three Flate layers: a few hundred bytes.
  static const std::string bomb = genfile::FlateBomb((size_t)512 << 20);
  return bomb;
}

const char kBombFilter[] = "/Filter [/FlateDecode /FlateDecode /FlateDecode]";

struct hostile_case {
  const char* name;
  std::function<std::string()> make;
  expectations expect;
};

std::vector<hostile_case> HostileCases() {
  std::vector<hostile_case> cases;
  cases.push_back({"object stream of 20,000 members and an empty page tree",
                   [] { return genfile::ObjStmFile(20000); },
                   {true, [](pdf_parser* p, pdf_document*) {
                      return p->GetObjectType(20003) == PDFOBJTYPE_OBJSTM_MEMBER ? 0 : 1;
                    }}});
  cases.push_back({"one member numbered 16,777,000",
                   [] {
                     genfile::xref_stream_file f;
                     f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
                     f.plain[2] = "<< /Type /Pages /Count 1 /Kids [3 0 R] >>";
                     f.plain[3] = "<< /Type /Page /Parent 2 0 R >>";
                     f.objstm = 4;
                     f.members.push_back({16777000u, "(far)"});
                     return f.Build();
                   },
                   {true, [](pdf_parser* p, pdf_document* doc) {
                      pdf_object* far = doc->GetIndirectObject(16777000u);
                      if (!far || far->GetString() != "far") return 1;
                      return doc->GetPageCount() == 1 ? 0 : 2;
                    }}});
  cases.push_back({"object stream that is a three-layer Flate bomb",
                   [] {
                     genfile::xref_stream_file f;
                     f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
                     f.plain[2] = "<< /Type /Pages /Count 1 /Kids [3 0 R] >>";
                     f.plain[3] = "<< /Type /Page /Parent 2 0 R >>";
                     f.plain[4] = genfile::StreamObject(
                         "/Type /ObjStm /N 1 /First 4 " + std::string(kBombFilter), Bomb());
                     f.objstm = 0;
                     std::string data = f.Build();
                     return data;
                   },
                   {false, nullptr}});
  cases.push_back({"page content that is a three-layer Flate bomb",
                   [] {
                     return genfile::ClassicFile({"<< /Type /Catalog /Pages 2 0 R >>",
                                                  "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                                  "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
                                                  genfile::StreamObject(kBombFilter, Bomb())});
                   },
                   {true, [](pdf_parser*, pdf_document* doc) {
                      pdf_stream_acc acc;
                      // The failure is reported, and no data passes for decoded.
                      bool loaded = acc.LoadAllData(doc->GetPage(0)->GetStream("Contents"));
                      return !loaded && !acc.GetData() ? 0 : 1;
                    }}});
  cases.push_back({"Info title held in a Flate bomb",
                   [] {
                     return genfile::ClassicFile(
                         {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                          "<< /Type /Page /Parent 2 0 R >>", "<< /Title 5 0 R >>",
                          genfile::StreamObject(kBombFilter, Bomb())},
                         "/Root 1 0 R /Info 4 0 R");
                   },
                   {true, [](pdf_parser*, pdf_document* doc) {
                      return doc->GetInfo()->GetUnicodeText("Title").IsEmpty() ? 0 : 1;
                    }}});
  cases.push_back({"the same page 20,000 times in Kids",
                   [] {
                     return genfile::ClassicFile(
                         {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Count 20000 /Kids [" + Refs(3, 20000) + "] >>",
                          "<< /Type /Page /Parent 2 0 R >>"});
                   },
                   {true, [](pdf_parser*, pdf_document* doc) {
                      if (doc->GetPageCount() != 20000) return 1;
                      if (doc->GetPage(19999) != doc->GetPage(0)) return 2;
                      return doc->GetPageIndex(3) == 0 ? 0 : 3;
                    }}});
  cases.push_back(
      {"the same page 20,000 times in Kids, without Count",
       [] {
         return genfile::ClassicFile({"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + Refs(3, 20000) + "] >>",
                                      "<< /Type /Page /Parent 2 0 R >>"});
       },
       {true,
        [](pdf_parser*, pdf_document* doc) { return doc->GetPageCount() == 20000 ? 0 : 1; }}});
  cases.push_back({"a subtree of 1,000 pages shared 1,000 times",
                   [] {
                     std::vector<std::string> bodies = {
                         "<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Count 65534 /Kids [" + Refs(3, 1000) + "] >>"};
                     std::string kids;
                     for (int i = 0; i < 1000; i++) kids += std::to_string(4 + i) + " 0 R ";
                     bodies.push_back("<< /Type /Pages /Count 1000 /Kids [" + kids + "] >>");
                     for (int i = 0; i < 1000; i++) bodies.push_back("<< /Type /Page >>");
                     return genfile::ClassicFile(bodies);
                   },
                   {true, [](pdf_parser*, pdf_document* doc) {
                      // The subtree is walked once: its pages come first.
                      if (!doc->GetPage(999) || doc->GetPage(999)->GetObjNum() != 1003) return 1;
                      return doc->GetPage(1000) == nullptr ? 0 : 2;
                    }}});
  cases.push_back({"a page tree 2,000 levels deep",
                   [] {
                     std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>"};
                     for (int i = 0; i < 2000; i++)
                       bodies.push_back("<< /Type /Pages /Kids [" + std::to_string(3 + i) +
                                        " 0 R] >>");
                     bodies.push_back("<< /Type /Page >>");
                     return genfile::ClassicFile(bodies);
                   },
                   {false, nullptr}});
  cases.push_back({"Kids leading back to the root 20,000 times",
                   [] {
                     return genfile::ClassicFile(
                         {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Count 30000 /Kids [3 0 R " + Refs(2, 20000) + "] >>",
                          "<< /Type /Page >>"});
                   },
                   {true, nullptr}});
  cases.push_back({"a damaged file of 5,000 objects, rebuilt by scanning",
                   [] {
                     std::string data = genfile::PageTreeFile(2500, 0);
                     return data.substr(0, data.rfind("xref"));
                   },
                   {true, [](pdf_parser* p, pdf_document* doc) {
                      return p->WasRebuilt() && doc->GetPageCount() == 2500 ? 0 : 1;
                    }}});
  cases.push_back({"a cross-reference stream of Size 16,777,215 listing three objects",
                   [] {
                     genfile::xref_stream_file f;
                     f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
                     f.plain[2] = "<< /Type /Pages /Count 1 /Kids [3 0 R] >>";
                     f.plain[3] = "<< /Type /Page /Parent 2 0 R >>";
                     std::string data = f.Build();
                     size_t at = data.find("/Size 5");
                     return data.replace(at, 7, "/Size 16777215");
                   },
                   {true, nullptr}});
  return cases;
}

}  // namespace

TEST(OpenCost, HostileFilesStayWithinTimeAndMemory) {
  // The reference: a sound file of 2,500 pages, opened and visited in the
  // same child as each hostile file, in turn with it.
  const std::string sound = genfile::PageTreeFile(2500, 0);
  expectations sound_expect;
  for (const hostile_case& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    std::string data = c.make();
    ASSERT_LT(data.size(), 1u << 20) << "a small file";
    vxtest::cost_ratio m =
        vxtest::RunAgainstReference([&] { return OpenAndVisit(sound, sound_expect); },
                                    [&] { return OpenAndVisit(data, c.expect); });
    EXPECT_TRUE(m.reference_ok) << "the sound file opens";
    EXPECT_EQ(m.code, 0);
    printf("[ figures  ] %s: %.3f s, %.1f times the sound file's %.3f s\n", c.name, m.work,
           m.Ratio(), m.reference);
    EXPECT_LT(m.Ratio(), kMaxTimesReference);
    EXPECT_LT(m.growth_kb, kMaxGrowthKB);
  }
}

// ---------------------------------------------------------------------------
// Scaling

namespace {

double CpuSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Opens the file, visits every page by index and back, and loads every
// object; returns the CPU seconds taken, or -1 when the file did not open
// with the expected number of pages.
double OpenVisitAll(const std::string& data, int pages) {
  double start = CpuSeconds();
  pdf_parser parser;
  if (parser.StartParse((const unsigned char*)data.data(), (unsigned)data.size()) !=
      PDFPARSE_ERROR_SUCCESS)
    return -1;
  pdf_document* doc = parser.GetDocument();
  if (doc->GetPageCount() != pages) return -1;
  for (int i = 0; i < pages; i++) {
    pdf_dictionary* page = doc->GetPage(i);
    if (!page || doc->GetPageIndex(page->GetObjNum()) != i) return -1;
  }
  LoadAllObjects(&parser);
  return CpuSeconds() - start;
}

struct scaling_case {
  const char* name;
  std::function<std::string(int)> make;
  std::function<int(int)> pages;  // expected page count for a size
};

}  // namespace

// Time per item may rise a little with size (caches), never with the size
// itself as a quadratic cost would (tenfold per step here).
TEST(OpenCost, TimePerItemStaysFlatAcrossSizes) {
  context_scope ctx;
  const scaling_case cases[] = {
      {"flat page tree", [](int n) { return genfile::PageTreeFile(n, 0); },
       [](int n) { return n; }},
      {"balanced page tree", [](int n) { return genfile::PageTreeFile(n, 10); },
       [](int n) { return n; }},
      {"object stream members", [](int n) { return genfile::ObjStmFile(n); },
       [](int) { return 0; }},
      {"damaged file rebuilt by scanning",
       [](int n) {
         std::string data = genfile::PageTreeFile(n, 0);
         return data.substr(0, data.rfind("xref"));
       },
       [](int n) { return n; }},
  };
  const int sizes[] = {1000, 10000, 100000};
  // A walk from the root per page (the fault this guards against) costs
  // ten times more per item at each step; caches and a loaded machine can
  // cost a few times more.
  const double kMaxFactor = 6.0;
  for (const scaling_case& c : cases) {
    SCOPED_TRACE(c.name);
    double per_item[3] = {0, 0, 0};
    for (int s = 0; s < 3; s++) {
      int n = sizes[s];
      std::string data = c.make(n);
      // Small sizes run several times so that their time is measurable,
      // and every size at least twice: the first run of a large size also
      // pays for growing the heap, which the small ones paid once.
      int rounds = std::max(2, 10000 / n);
      double best = 1e30;
      for (int r = 0; r < rounds; r++) {
        double t = OpenVisitAll(data, c.pages(n));
        ASSERT_GE(t, 0) << n << " items";
        best = std::min(best, t);
      }
      per_item[s] = best / n;
    }
    printf("%s: %.2f %.2f %.2f us per item\n", c.name, per_item[0] * 1e6, per_item[1] * 1e6,
           per_item[2] * 1e6);
    EXPECT_LT(per_item[1], per_item[0] * kMaxFactor)
        << per_item[0] * 1e6 << " then " << per_item[1] * 1e6 << " us per item";
    EXPECT_LT(per_item[2], std::min(per_item[0], per_item[1]) * kMaxFactor)
        << per_item[1] * 1e6 << " then " << per_item[2] * 1e6 << " us per item";
  }
}

// ---------------------------------------------------------------------------
// Reads from disk

TEST(OpenCost, FilesFromDiskAreReadInBlocks) {
  // The lexer asks for a few bytes at a time, and rebuilding asks for every
  // byte of the file, some more than once: the file must still reach memory
  // in large blocks, not in a system call per request (which made hundreds
  // to thousands of reads of each of these files).
  struct disk_case {
    const char* name;
    std::function<std::string()> make;  // the file's bytes
    bool rebuilt;
    int pages;       // 0: not checked
    long max_reads;  // opening and counting the pages
  };
  const disk_case cases[] = {
      {"a sound file of 5,000 pages", [] { return genfile::PageTreeFile(5000, 0); }, false, 5000,
       16},
      {"the same without cross-reference data, rebuilt by scanning",
       [] {
         std::string data = genfile::PageTreeFile(5000, 0);
         return data.substr(0, data.rfind("xref"));
       },
       true, 5000, 32},
      // 2.8 MB whose streams are skipped and searched several times over.
      {"a corpus file whose cross-reference table is damaged",
       [] { return ReadAll(Corpus("017-unreadable-meta-data/unreadablemetadata.pdf")); }, true, 0,
       250},
  };
  const long look = vxtest::ReadCalls();
  if (!vxtest::Require(look >= 0 && vxtest::ReadCallsSince(look) == 0,
                       "the kernel's count of read calls (/proc/thread-self/io)"))
    return;
  context_scope ctx;
  const std::string dir = vxtest::ScratchDir();
  for (const disk_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = c.make();
    ASSERT_FALSE(data.empty());
    const std::string path = dir + "/file.pdf";
    ASSERT_TRUE(vxtest::WriteFile(path, data));
    pdf_parser parser;
    const long start = vxtest::ReadCalls();
    ASSERT_EQ(parser.StartParse(path.c_str()), PDFPARSE_ERROR_SUCCESS);
    const int pages = parser.GetDocument()->GetPageCount();
    const long reads = vxtest::ReadCallsSince(start);
    EXPECT_EQ(!!parser.WasRebuilt(), c.rebuilt);
    if (c.pages) {
      EXPECT_EQ(pages, c.pages);
    }
    printf("[ figures  ] %s: %zu bytes, %ld reads\n", c.name, data.size(), reads);
    EXPECT_LE(reads, c.max_reads);
  }
}
