// Object streams and cross-reference streams in saved files; qpdf-made
// variants (object streams, linearized) saved back; pages render the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_coordinates.h"

using namespace pdfopen;

namespace {

// The same name gives the same path, so a save inside a loop replaces the file of the round
// before; read a file back before the next round starts.
std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/objstm-" + name; }

std::string Slurp(const std::string& path) {
  std::string s;
  vxtest::ReadFile(path, &s);
  return s;
}

// qpdf exits with 0 only when it has neither errors nor warnings, so a mere warning counts as not
// clean. Its messages from both outputs land in the report, which the caller prints on failure.
bool QpdfClean(const std::string& path, std::string* report) {
  int rc = vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", report);
  return rc == 0;
}

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa".
int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
  return n;
}

}  // namespace

// Tells packed objects from top-level ones by the raw bytes: an object in an object stream has no
// "N 0 obj" header of its own. qpdf and the parser then read the same file.
TEST(ObjStm, NewDocumentPacksSmallObjectsOnly) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_dictionary* page = doc.CreateNewPage(0);
  ASSERT_NE(page, nullptr);
  page->SetAtRect("MediaBox", pdf_rect(0, 0, 200, 200));
  // 450 small dictionaries reachable from the catalog, and a stream.
  pdf_array* list = new pdf_array;
  for (int i = 0; i < 450; i++) {
    pdf_dictionary* d = new pdf_dictionary;
    d->SetAtInteger("N", i);
    // Parentheses and the backslash are special in a PDF literal string; the text read back below
    // shows that they survive the packing.
    d->SetAtString("S", vx_string("(paren) \\ text"));
    list->AddReference(&doc, doc.AddIndirectObject(d));
  }
  doc.GetRoot()->SetAtReference("VXList", &doc, doc.AddIndirectObject(list));
  // A signature covers byte ranges of the file that leave out its Contents, so its dictionary has
  // to lie in the file itself, not in compressed data.
  pdf_dictionary* sig = new pdf_dictionary;
  sig->SetAtName("Type", "Sig");
  sig->SetAtString("Contents", vx_string("\x01\x02", 2));
  uint32_t sig_num = doc.AddIndirectObject(sig);
  doc.GetRoot()->SetAtReference("VXSig", &doc, sig_num);
  uint32_t num_num = doc.AddIndirectObject(new pdf_number(42));
  doc.GetRoot()->SetAtReference("VXNum", &doc, num_num);

  std::string path = Scratch("new.pdf");
  pdf_creator creator(&doc);
  ASSERT_TRUE(creator.Create(path.c_str(), PDFCREATE_OBJECTSTREAM));
  std::string data = Slurp(path);
  // 450 dictionaries + the array + the page tree root + Info: 3 streams.
  EXPECT_EQ(Count(data, "/Type /ObjStm"), 3);
  // A classic table has no entry kind for an object inside an object stream, so packing calls for
  // a cross-reference stream.
  EXPECT_EQ(Count(data, "/Type /XRef"), 1);
  EXPECT_EQ(data.find("\r\ntrailer"), std::string::npos);
  // Top-level: catalog, page, signature dictionary and the number.
  auto top = [&](uint32_t n) {
    // The line end before the number keeps object 2 from being found in "12 0 obj".
    return data.find("\n" + std::to_string(n) + " 0 obj") != std::string::npos;
  };
  EXPECT_TRUE(top(doc.GetRoot()->GetObjNum()));
  EXPECT_TRUE(top(page->GetObjNum()));
  EXPECT_TRUE(top(sig_num));
  EXPECT_TRUE(top(num_num));
  std::string report;
  EXPECT_TRUE(QpdfClean(path, &report)) << report;
  std::string xref;
  vxtest::RunCommand("qpdf --show-xref " + vxtest::ShellQuote(path), &xref);
  EXPECT_NE(xref.find("compressed; stream = "), std::string::npos);
  pdf_parser parser;
  ASSERT_EQ(parser.StartParse(path.c_str()), PDFPARSE_ERROR_SUCCESS);
  pdf_array* back = parser.GetDocument()->GetRoot()->GetArray("VXList");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetCount(), 450);
  // Entry 449 is the last, so the list came back whole and in order.
  EXPECT_EQ(back->GetDict(449)->GetInteger("N"), 449);
  EXPECT_EQ(pdftest::Str(back->GetDict(7)->GetString("S")), "(paren) \\ text");
}

// qpdf-made variants of corpus files, saved in full and as updates.
TEST(ObjStm, QpdfVariantsSaveClean) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  const char* files[] = {"004-pdflatex-4-pages/pdflatex-4-pages.pdf",
                         "012-libreoffice-form/libreoffice-form.pdf",
                         "024-annotations/annotated_pdf.pdf"};
  struct variant {
    const char* name;
    const char* args;
  } variants[] = {{"objstm", "--object-streams=generate"},
                  {"linear", "--linearize"},
                  {"plain", "--object-streams=disable"}};
  for (const char* f : files) {
    std::string src = vxtest::CorpusDir() + "/sample-files/" + f;
    for (const variant& v : variants) {
      SCOPED_TRACE(std::string(f) + " " + v.name);
      std::string in = Scratch(std::string("in-") + v.name + ".pdf");
      ASSERT_EQ(vxtest::RunCommand("qpdf " + std::string(v.args) + " " + vxtest::ShellQuote(src) +
                                   " " + vxtest::ShellQuote(in) + " 2>&1"),
                0);
      pdf_parser parser;
      ASSERT_EQ(parser.StartParse(in.c_str()), PDFPARSE_ERROR_SUCCESS);
      pdf_document* doc = parser.GetDocument();
      // The fourth set packs an update only if the source has a cross-reference stream; otherwise
      // it equals the third, a plain update.
      uint32_t flag_sets[] = {
          0, PDFCREATE_OBJECTSTREAM, PDFCREATE_INCREMENTAL,
          (uint32_t)(PDFCREATE_INCREMENTAL | (parser.IsXRefStream() ? PDFCREATE_OBJECTSTREAM : 0))};
      for (uint32_t flags : flag_sets) {
        SCOPED_TRACE(flags);
        // Changes the catalog before each save, so that an update has something to write, and the
        // value read back shows that this save's catalog is the one in force.
        doc->GetRoot()->SetAtInteger("VXFlags", (int)flags);
        std::string out = Scratch("out.pdf");
        pdf_creator creator(doc);
        ASSERT_TRUE(creator.Create(out.c_str(), flags));
        std::string report;
        EXPECT_TRUE(QpdfClean(out, &report)) << report;
        pdf_parser back;
        ASSERT_EQ(back.StartParse(out.c_str()), PDFPARSE_ERROR_SUCCESS);
        EXPECT_EQ(back.GetDocument()->GetPageCount(), doc->GetPageCount());
        EXPECT_EQ(back.GetDocument()->GetRoot()->GetInteger("VXFlags"), (int)flags);
      }
    }
  }
}

// Pages look the same after a save.
TEST(ObjStm, PagesRenderTheSameAfterSaving) {
  VX_REQUIRE_TOOL("pdftoppm");
  context_scope ctx;
  const char* files[] = {"003-pdflatex-image/pdflatex-image.pdf",
                         "011-google-doc-document/google-doc-document.pdf",
                         "013-reportlab-overlay/reportlab-overlay.pdf"};
  for (const char* f : files) {
    std::string src = vxtest::CorpusDir() + "/sample-files/" + f;
    pdf_parser parser;
    ASSERT_EQ(parser.StartParse(src.c_str()), PDFPARSE_ERROR_SUCCESS) << f;
    // Both saves start from one loaded document, so the first must leave it fit for the second.
    for (uint32_t flags : {0u, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
      SCOPED_TRACE(std::string(f) + " " + std::to_string(flags));
      std::string out = Scratch("render.pdf");
      pdf_creator creator(parser.GetDocument());
      ASSERT_TRUE(creator.Create(out.c_str(), flags));
      std::string a, b;
      // The pages reach md5sum through a pipe, so its line holds no file name and the two lines
      // can be compared whole. At most the first two pages are drawn.
      ASSERT_EQ(
          vxtest::RunCommand(
              "pdftoppm -r 72 -f 1 -l 2 " + vxtest::ShellQuote(src) + " 2>/dev/null | md5sum", &a),
          0);
      ASSERT_EQ(
          vxtest::RunCommand(
              "pdftoppm -r 72 -f 1 -l 2 " + vxtest::ShellQuote(out) + " 2>/dev/null | md5sum", &b),
          0);
      EXPECT_EQ(a, b);
    }
  }
}
