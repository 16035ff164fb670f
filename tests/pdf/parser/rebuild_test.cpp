// Rebuilding damaged cross-reference data by scanning the file's bytes, on
// small fixtures and on damaged variants of corpus files.
#include <gtest/gtest.h>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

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

// A file whose only trailer is the dictionary of its cross-reference stream,
// with the catalog inside an object stream: the rebuild keeps its Info, ID
// and Root, and a full save writes them out again.
TEST(Rebuild, CrossReferenceStreamTrailerSurvives) {
  context_scope ctx;
  std::vector<std::string> bodies = SimpleDocBodies(2);
  bodies.push_back("<< /Title (Visit 3 of patient 0042) /Producer (site form) >>");  // 5
  std::string v5 = BuildPdfV5(bodies, {1, 2, 5}, nullptr, nullptr,
                              "/Info 5 0 R /ID [<00112233445566778899aabbccddeeff> <0102>]");
  size_t sx = v5.rfind("startxref");
  struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"wrong startxref", v5.substr(0, sx) + "startxref\n12\n%%EOF\n"},
      {"startxref missing", v5.substr(0, sx)},
      {"junk after the file", v5 + std::string(5000, ' ') + "junk\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened o(c.data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_TRUE(o.parser()->WasRebuilt());
    EXPECT_EQ(o.pages(), 2);
    EXPECT_EQ(o.parser()->GetInfoObjNum(), 5u);
    ASSERT_NE(o.doc()->GetInfo(), nullptr);
    EXPECT_EQ(pdftest::Str(o.doc()->GetInfo()->GetString("Title")), "Visit 3 of patient 0042");
    pdf_array* id = o.parser()->GetIDArray();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(pdftest::Str(id->GetString(0)),
              std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));
    // Entries that describe the stream, not the document, stay out.
    EXPECT_FALSE(o.parser()->GetTrailer()->KeyExist("W"));
    EXPECT_FALSE(o.parser()->GetTrailer()->KeyExist("Filter"));
    EXPECT_FALSE(o.parser()->GetTrailer()->KeyExist("Length"));
    for (uint32_t flags : {0u, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
      SCOPED_TRACE(flags);
      std::string out = vxtest::ScratchDir() + "/saved.pdf";
      pdf_creator creator(o.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), flags));
      opened back(ReadAll(out));
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_FALSE(back.parser()->WasRebuilt());
      ASSERT_NE(back.doc()->GetInfo(), nullptr);
      EXPECT_EQ(pdftest::Str(back.doc()->GetInfo()->GetString("Title")), "Visit 3 of patient 0042");
      ASSERT_NE(back.parser()->GetIDArray(), nullptr);
      EXPECT_EQ(pdftest::Str(back.parser()->GetIDArray()->GetString(0)),
                pdftest::Str(id->GetString(0)));
    }
  }
}

// After a rebuild the opened file has no cross-reference data other readers
// could trust: an update describes every object itself (the objects of its
// object streams written again), keeps the opened bytes, and reopens
// without another rebuild, here and in qpdf and mutool.
TEST(Rebuild, IncrementalSaveDescribesEveryObject) {
  context_scope ctx;
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("mutool");
  std::vector<std::string> bodies = SimpleDocBodies(2);
  for (std::string& b : bodies) {
    size_t at = b.find(" /Contents");
    if (at != std::string::npos) b.erase(at, b.find(')', at) + 1 - at);
  }
  bodies.push_back("<< /Title (Visit 3) >>");  // 5
  std::string v5 = BuildPdfV5(bodies, {1, 2, 5}, nullptr, nullptr, "/Info 5 0 R /ID [<0a0b> <0c>]");
  std::string classic = BuildPdf(bodies, "/Root 1 0 R /Info 5 0 R").data;
  struct {
    const char* name;
    std::string data;
  } files[] = {
      {"streams, startxref missing", v5.substr(0, v5.rfind("startxref"))},
      {"streams, wrong startxref", v5.substr(0, v5.rfind("startxref")) + "startxref\n9\n%%EOF\n"},
      {"table, wrong startxref",
       classic.substr(0, classic.rfind("startxref")) + "startxref\n9\n%%EOF\n"},
  };
  for (auto& f : files) {
    for (uint32_t extra : {0u, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
      SCOPED_TRACE(std::string(f.name) + (extra ? ", stream output" : ""));
      opened o(f.data);
      ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
      ASSERT_TRUE(o.parser()->WasRebuilt());
      o.doc()->GetPage(1)->SetAtInteger("Rotate", 90);
      std::string out = vxtest::ScratchDir() + "/update.pdf";
      pdf_creator creator(o.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL | extra));
      std::string saved = ReadAll(out);
      ASSERT_GT(saved.size(), f.data.size());
      EXPECT_EQ(saved.compare(0, f.data.size(), f.data), 0);
      EXPECT_EQ(saved.find("/Prev", f.data.size()), std::string::npos);
      opened back(saved);
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_FALSE(back.parser()->WasRebuilt());
      ASSERT_EQ(back.pages(), 2);
      EXPECT_EQ(back.doc()->GetPage(1)->GetInteger("Rotate"), 90);
      ASSERT_NE(back.doc()->GetInfo(), nullptr);
      EXPECT_EQ(pdftest::Str(back.doc()->GetInfo()->GetString("Title")), "Visit 3");
      EXPECT_EQ(QpdfProblems(out), "");
      EXPECT_EQ(MutoolProblems(out), "");
      EXPECT_EQ(QpdfPages(out), 2);
    }
  }
}

// A cross-reference stream that leads to the catalog is taken over by the
// rebuild; where its offsets no longer hold their objects (bytes inserted
// before them), the places the scan found are kept.
TEST(Rebuild, ShiftedCrossReferenceStreamKeepsScannedPlaces) {
  context_scope ctx;
  std::string v5 = BuildPdfV5(SimpleDocBodies(3), {2, 4});  // the catalog in the file body
  size_t line = v5.find('\n') + 1;
  opened o(v5.substr(0, line) + "%inserted line\n" + v5.substr(line));
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(o.parser()->WasRebuilt());
  EXPECT_EQ(o.pages(), 3);
  EXPECT_EQ(o.parser()->GetObjectType(2), PDFOBJTYPE_OBJSTM_MEMBER);
  EXPECT_EQ(LoadAllObjects(o.parser()), 7);
}

// A later trailer whose Root names no object of the file is not merged, but
// the Info and ID the rebuilt trailer lacks are still taken from it.
TEST(Rebuild, TrailerWithUnknownRootStillGivesInfoAndID) {
  context_scope ctx;
  opened o(NoXRef({"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
                   "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
                   "3 0 obj << /Type /Page >> endobj", "4 0 obj << /Title (kept) >> endobj"},
                  "trailer << /Root 1 0 R /Size 5 >>\n"
                  "trailer << /Root 9 0 R /Info 4 0 R /ID [<aa> <bb>] /Size 10 >>\n"));
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(o.parser()->GetRootObjNum(), 1u);
  EXPECT_EQ(o.parser()->GetTrailer()->GetInteger("Size"), 5);
  ASSERT_NE(o.doc()->GetInfo(), nullptr);
  EXPECT_EQ(pdftest::Str(o.doc()->GetInfo()->GetString("Title")), "kept");
  ASSERT_NE(o.parser()->GetIDArray(), nullptr);
  EXPECT_EQ(pdftest::Str(o.parser()->GetIDArray()->GetString(0)), "\xaa");
}

// A stream whose header gives a generation that does not fit 16 bits is
// read as the file's other streams. "-1", 4294967295 or digits past 32 bits
// that wrap to it once marked the stream as held in memory, so that
// releasing it freed the file reader that the rebuild's scan and later
// reads went on with. Each header in a file whose table holds and, where
// the scan takes it for a header (digits only), in one that is rebuilt; the
// data loads and the file stays readable after the stream goes.
TEST(Rebuild, StreamWithOutOfRangeGenerationKeepsTheFileReader) {
  context_scope ctx;
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET";
  const struct {
    const char* gen;
    bool scanned;
  } cases[] = {{"4294967295", true}, {"8589934591", true}, {"65536", true}, {"-1", false}};
  for (const auto& c : cases) {
    const std::string gen = c.gen;
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [5 0 R] "
        ">>",
        // Room for the longer header, so that no offset moves; a Length
        // that misses, so that the data runs to the keyword.
        std::string(16, ' ') + "<< /Length 99 >>\nstream\n" + content + "\nendstream",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] >>"};
    built_file f = BuildPdf(bodies);
    const std::string header = "4 0 obj", wanted = "4 " + gen + " obj";
    size_t at = f.data.find(header);
    ASSERT_NE(at, std::string::npos);
    std::string with_table = f.data;
    with_table.replace(at, wanted.size(), wanted);
    // Without its table the file is rebuilt by scanning.
    std::string without_table =
        with_table.substr(0, with_table.find("xref\n")) + "trailer << /Root 1 0 R >>\n";
    for (const std::string* data : {&without_table, &with_table}) {
      if (data == &without_table && !c.scanned) continue;
      SCOPED_TRACE(gen + (data == &with_table ? ", table" : ", rebuilt"));
      opened o(*data);
      ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_EQ(o.parser()->WasRebuilt(), data == &without_table);
      ASSERT_EQ(o.pages(), 1);
      pdf_object* obj = o.doc()->GetIndirectObject(4);
      ASSERT_NE(obj, nullptr);
      ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM);
      pdf_stream* stream = static_cast<pdf_stream*>(obj);
      EXPECT_FALSE(stream->IsMemoryBased());
      {
        pdf_stream_acc acc;
        ASSERT_TRUE(acc.LoadAllData(stream));
        EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), content + "\n");
      }
      // The stream goes and the file reader stays: the annotation, read
      // after it, still parses.
      o.doc()->ReleaseIndirectObject(4);
      pdf_object* annot = o.doc()->GetIndirectObject(5);
      ASSERT_NE(annot, nullptr);
      EXPECT_EQ(annot->GetDict()->GetString("Subtype"), "Square");
      LoadAllObjects(o.parser());
    }
  }
}

// After a rebuild the highest object number is the file's own, so new
// objects follow it directly.
TEST(Rebuild, HighestObjectNumberIsTheFilesOwn) {
  context_scope ctx;
  for (int count : {3, 20, 150}) {
    SCOPED_TRACE(count);
    std::vector<std::string> objects;
    std::vector<std::string> bodies = SimpleDocBodies(count - 2);
    for (int i = 0; i < count; i++)
      objects.push_back(std::to_string(i + 1) + " 0 obj " + bodies[i] + " endobj");
    std::vector<std::string> bodies_v5 = bodies;
    std::string v5 = BuildPdfV5(bodies_v5, {1, 2});
    std::string v5_broken = v5.substr(0, v5.rfind("startxref"));
    for (const std::string& data : {NoXRef(objects, "trailer << /Root 1 0 R >>\n"), v5_broken}) {
      opened o(data);
      ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
      ASSERT_TRUE(o.parser()->WasRebuilt());
      EXPECT_EQ(o.pages(), count - 2);
      // The V5 file also holds its object stream and cross-reference stream.
      uint32_t last = data == v5_broken ? (uint32_t)count + 2 : (uint32_t)count;
      EXPECT_EQ(o.parser()->GetLastObjNum(), last);
      EXPECT_EQ(o.doc()->GetLastObjNum(), last);
      EXPECT_EQ(o.doc()->AddIndirectObject(new pdf_null), last + 1);
    }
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

// Every save of damaged variants (classic tables, object and
// cross-reference streams, encrypted) passes qpdf --check and mutool info,
// reopens without a rebuild and keeps the pages and the Info dictionary.
// One case per source variant, so that the variants run in parallel.
class RebuildSaves : public ::testing::TestWithParam<int> {};

TEST_P(RebuildSaves, PassOutsideChecks) {
  context_scope ctx;
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("mutool");
  std::string dir = vxtest::ScratchDir();
  std::string trivial =
      Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf");
  std::string latex = Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf");
  struct source {
    std::string name;
    std::string qpdf_args;  // empty: the corpus file as it is
    std::string file;
    std::string password;
  } sources[] = {
      {"classic", "", trivial, ""},
      {"outlines", "", Corpus("014-outlines/mistitled_outlines_example.pdf"), ""},
      {"streams", "", latex, ""},
      {"object streams", "--object-streams=generate", trivial, ""},
      {"AES-256 object streams", "--object-streams=generate --encrypt usr own 256 --", latex,
       "usr"},
      {"RC4 object streams",
       "--allow-weak-crypto --object-streams=generate --encrypt usr own 128 --use-aes=n --",
       trivial, "own"},
  };
  {
    source& src = sources[GetParam()];
    if (!src.qpdf_args.empty()) {
      std::string made = dir + "/src.pdf";
      ASSERT_EQ(vxtest::RunCommand("qpdf " + src.qpdf_args + " " + vxtest::ShellQuote(src.file) +
                                   " " + made + " 2>/dev/null"),
                0)
          << src.name;
      src.file = made;
    }
    std::string data = ReadAll(src.file);
    opened intact(data, src.password);
    ASSERT_EQ(intact.result(), PDFPARSE_ERROR_SUCCESS) << src.name;
    int pages = intact.pages();
    ASSERT_NE(intact.doc()->GetInfo(), nullptr) << src.name;
    std::string producer = pdftest::Str(intact.doc()->GetInfo()->GetString("Producer"));
    ASSERT_FALSE(producer.empty()) << src.name;
    for (const damage& dmg : kDamages) {
      if (dmg.make == CutAfterLastPage) continue;  // loses objects the pages need
      // The encryption dictionary is named only by the lost stream.
      if (dmg.make == XRefRemoved && !src.password.empty()) continue;
      SCOPED_TRACE(src.name + ": " + dmg.name);
      std::string broken_data = dmg.make(data, intact.parser());
      opened broken(broken_data, src.password);
      ASSERT_EQ(broken.result(), PDFPARSE_ERROR_SUCCESS);
      ASSERT_EQ(broken.pages(), pages);
      // The trailer survives wherever it is still in the file.
      bool keeps_trailer = dmg.make != XRefRemoved;
      if (keeps_trailer) {
        ASSERT_NE(broken.doc()->GetInfo(), nullptr);
        EXPECT_EQ(pdftest::Str(broken.doc()->GetInfo()->GetString("Producer")), producer);
      }
      for (uint32_t flags : {0u, (uint32_t)PDFCREATE_OBJECTSTREAM, (uint32_t)PDFCREATE_INCREMENTAL,
                             (uint32_t)(PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM)}) {
        SCOPED_TRACE(flags);
        broken.doc()->GetRoot()->SetAtInteger("VXSaved", (int)flags + 1);
        std::string out = dir + "/saved.pdf";
        pdf_creator creator(broken.doc());
        ASSERT_TRUE(creator.Create(out.c_str(), flags));
        // An update keeps the opened bytes, so it is only as readable to
        // other tools as the opened file: those don't look for a header
        // that far in.
        bool outside = !(flags & PDFCREATE_INCREMENTAL) || dmg.make != JunkBefore;
        if (outside) {
          EXPECT_EQ(QpdfProblems(out, src.password), "");
          EXPECT_EQ(MutoolProblems(out, src.password), "");
          EXPECT_EQ(QpdfPages(out, src.password), pages);
        }
        opened back(ReadAll(out), src.password);
        ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
        EXPECT_EQ(back.pages(), pages);
        EXPECT_EQ(back.doc()->GetRoot()->GetInteger("VXSaved"), (int)flags + 1);
        if (!(flags & PDFCREATE_INCREMENTAL) || broken.parser()->WasRebuilt()) {
          EXPECT_FALSE(back.parser()->WasRebuilt());
        }
        if (keeps_trailer) {
          ASSERT_NE(back.doc()->GetInfo(), nullptr);
          EXPECT_EQ(pdftest::Str(back.doc()->GetInfo()->GetString("Producer")), producer);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, RebuildSaves, ::testing::Range(0, 6));
