// Opening files: header, cross-reference tables and streams, trailers,
// result codes, revisions, raw bytes, the corpus and qpdf-made variants.
#include <gtest/gtest.h>

#include <string.h>

#include <sstream>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_crypt.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using namespace pdfopen;

namespace {

// One corpus file and what opening it must give. The path is relative to the folder that Corpus()
// completes.
struct corpus_file {
  const char* path;
  int pages;
  bool rebuilt;  // its cross-reference table is not as the format says
};

// An entry that ends after the page count has rebuilt set to false, as members left out of an
// aggregate are zeroed. The password-protected file and the one with damaged metadata are not
// listed, since tests of their own cover them.
const corpus_file kCorpus[] = {
    {"001-trivial/minimal-document.pdf", 1},
    {"002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf", 1},
    {"003-pdflatex-image/pdflatex-image.pdf", 1},
    {"004-pdflatex-4-pages/pdflatex-4-pages.pdf", 4},
    {"006-pdflatex-outline/pdflatex-outline.pdf", 4},
    {"007-imagemagick-images/imagemagick-ASCII85Decode.pdf", 1},
    {"007-imagemagick-images/imagemagick-CCITTFaxDecode.pdf", 1},
    {"007-imagemagick-images/imagemagick-images.pdf", 6},
    {"007-imagemagick-images/imagemagick-lzw.pdf", 1},
    {"008-reportlab-inline-image/inline-image.pdf", 1},
    {"009-pdflatex-geotopo/GeoTopo-komprimiert.pdf", 117},
    {"010-pdflatex-forms/pdflatex-forms.pdf", 1},
    {"011-google-doc-document/google-doc-document.pdf", 1},
    {"012-libreoffice-form/libreoffice-form.pdf", 1},
    {"013-reportlab-overlay/reportlab-overlay.pdf", 1},
    {"014-outlines/mistitled_outlines_example.pdf", 4},
    {"015-arabic/habibi-oneline-cmap.pdf", 1},
    {"015-arabic/habibi-rotated.pdf", 4},
    {"015-arabic/habibi.pdf", 1},
    {"016-libre-office-link/libre-office-link.pdf", 1},
    {"018-base64-image/base64image.pdf", 1},
    {"019-grayscale-image/grayscale-image.pdf", 1, true},
    {"020-xmp/output_with_metadata_pymupdf.pdf", 1},
    {"021-pdfa/crazyones-pdfa.pdf", 1},
    {"022-pdfkit/pdfkit.pdf", 1},
    {"023-cmyk-image/cmyk-image.pdf", 1},
    {"024-annotations/annotated_pdf.pdf", 1},
    {"025-attachment/with-attachment.pdf", 1},
    {"026-latex-multicolumn/multicolumn.pdf", 3},
};

}  // namespace

// Opens each listed file from disk, then checks page count, table state and page lookup before
// loading every object.
TEST(ParserCorpus, EveryFileOpensWithItsPageCount) {
  context_scope ctx;
  for (const corpus_file& f : kCorpus) {
    SCOPED_TRACE(f.path);
    std::string path = Corpus(f.path);
    pdf_parser parser;
    ASSERT_EQ(parser.StartParse(path.c_str()), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(parser.GetDocument()->GetPageCount(), f.pages);
    // Only this comparison depends on qpdf; without the tool the other checks of the loop still
    // run.
    if (vxtest::RequireTool("qpdf")) {
      EXPECT_EQ(parser.GetDocument()->GetPageCount(), QpdfPages(path));
    }
    // Checked in both directions: a sound file that falls back to scanning fails here even if its
    // pages come out right.
    EXPECT_EQ(parser.WasRebuilt(), f.rebuilt);
    for (int i = 0; i < f.pages; i++) {
      // Page index to dictionary and object number back to index must be inverses of each other,
      // which holds only while no page object appears twice in the tree.
      pdf_dictionary* page = parser.GetDocument()->GetPage(i);
      ASSERT_NE(page, nullptr) << "page " << i;
      EXPECT_EQ(parser.GetDocument()->GetPageIndex(page->GetObjNum()), i);
    }
    EXPECT_GT(LoadAllObjects(&parser), 0);
  }
}

TEST(ParserCorpus, DamagedMetadataFileOpensByRebuilding) {
  context_scope ctx;
  pdf_parser parser;
  ASSERT_EQ(parser.StartParse(Corpus("017-unreadable-meta-data/unreadablemetadata.pdf").c_str()),
            PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(parser.WasRebuilt());
  // The file holds three page dictionaries; its linearization dictionary
  // claims four (the count pdfinfo reports), qpdf finds none.
  EXPECT_EQ(parser.GetDocument()->GetPageCount(), 3);
  // Indexes count from 0, so this is the last of the three pages.
  EXPECT_NE(parser.GetDocument()->GetPage(2), nullptr);
}

// ---------------------------------------------------------------------------
// Result codes and the header
// ---------------------------------------------------------------------------
TEST(ParserOpen, ResultCodes) {
  // A failed open must give the code for its cause, since a caller tells an unreadable path, a
  // file that is no PDF and an unsupported encryption apart by it alone.
  context_scope ctx;
  pdf_parser missing;
  EXPECT_EQ(missing.StartParse("/nonexistent/file.pdf"), PDFPARSE_ERROR_FILE);
  // No document exists after a failed open, so callers must look at the result before they use it.
  EXPECT_EQ(missing.GetDocument(), nullptr);

  // The first two inputs have no PDF header at all. The third is a well-formed document whose
  // trailer names a security handler that does not exist, so it must be refused for the handler
  // and not for its format.
  struct {
    const char* name;
    std::string data;
    int result;
  } cases[] = {
      {"not a PDF", "hello world, this is no PDF file at all\n", PDFPARSE_ERROR_FORMAT},
      {"empty", "", PDFPARSE_ERROR_FORMAT},
      {"unknown security handler",
       BuildPdf(SimpleDocBodies(1), "/Root 1 0 R /Encrypt << /Filter /NoSuchHandler >>").data,
       PDFPARSE_ERROR_HANDLER},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened o(c.data);
    EXPECT_EQ(o.result(), c.result);
  }
}

// Pins the limit on both sides: the header may start at offset 1024 but not at 1025. Rebuilding
// must not rescue the second file, which is refused as no PDF.
TEST(ParserOpen, JunkBeforeHeader) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(2));
  opened ok(std::string(1024, 'J') + f.data);
  ASSERT_EQ(ok.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_FALSE(ok.parser()->WasRebuilt());
  EXPECT_EQ(ok.pages(), 2);
  // The offsets in f were taken without the junk, so the parser must report positions counted from
  // the header, not from the first byte of the file. Object numbers start at 1 and the offsets at
  // index 0, hence object 3 and offsets[2].
  EXPECT_EQ(ok.parser()->GetObjectOffset(3), f.offsets[2]);
  EXPECT_EQ(ok.parser()->GetSyntax()->GetHeaderOffset(), 1024);
  opened too_far(std::string(1025, 'J') + f.data);
  EXPECT_EQ(too_far.result(), PDFPARSE_ERROR_FORMAT);
}

// Reads every value from one small file of three objects: the catalog, the page tree root and a
// page. Info names object 2 merely to have a number to report.
TEST(ParserOpen, VersionAndAccessors) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(1), "/Root 1 0 R /Info 2 0 R /ID [<0102> <0304>]", "1.7");
  opened o(f.data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  // The version is one whole number, major times ten plus minor: "1.7" reads as 17.
  EXPECT_EQ(o.parser()->GetFileVersion(), 17);
  EXPECT_EQ(o.parser()->GetLastXRefOffset(), f.xref);
  EXPECT_FALSE(o.parser()->IsXRefStream());
  EXPECT_EQ(o.parser()->GetRootObjNum(), 1u);
  EXPECT_EQ(o.parser()->GetInfoObjNum(), 2u);
  EXPECT_EQ(o.parser()->GetLastObjNum(), 3u);
  // A file without encryption restricts nothing: all permission bits are set and whoever opens it
  // counts as the owner.
  EXPECT_EQ(o.parser()->GetPermissions(), 0xFFFFFFFFu);
  EXPECT_TRUE(o.parser()->IsOwner());
  // The identifiers are written as hex strings, so <0102> becomes the two bytes 1 and 2. The
  // length is passed along with the literal, as the bytes are data and not text.
  EXPECT_EQ(o.doc()->GetID1(), vx_string("\x01\x02", 2));
  EXPECT_EQ(o.doc()->GetID2(), vx_string("\x03\x04", 2));
}

TEST(ParserOpen, StartxrefTooFarFromTheEndRebuilds) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(3));
  // The long comment line puts over 5,000 bytes between startxref and the end of the file. The
  // table itself is intact, but with its offset out of reach the objects must be found by
  // scanning.
  opened o(f.data + "%" + std::string(5000, 'c') + "\n");
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(o.parser()->WasRebuilt());
  EXPECT_EQ(o.pages(), 3);
}

// A table whose first subsection starts at 1 although it holds the free head
// entry: the head frees object 0 and the rest count from 2.
TEST(ParserXRef, FirstSubsectionOffByOne) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(1));
  std::string data = f.data;
  // Three objects and the free head make the four entries of this header.
  size_t at = data.find("xref\n0 4\n");
  ASSERT_NE(at, std::string::npos);
  // Both headers are nine bytes long, so no offset in the file moves and only the numbering of the
  // entries is wrong.
  data.replace(at, 9, "xref\n1 4\n");
  // Object 1 has no entry then, so the open repairs the file by a rebuild;
  // read the table again to see what it says.
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(o.parser()->WasRebuilt());
  // Reads the table at its known offset over the entries that the rebuild left, so the checks
  // below see the table's own numbering.
  ASSERT_TRUE(o.parser()->LoadAllCrossRefV4(f.xref));
  // Entry 1 (object 1's offset) now describes object 2, and so on.
  EXPECT_EQ(o.parser()->GetObjectType(0), PDFOBJTYPE_FREE);
  EXPECT_EQ(o.parser()->GetObjectOffset(2), f.offsets[0]);
  EXPECT_EQ(o.parser()->GetObjectOffset(4), f.offsets[2]);
}

// A subsection whose count runs past the highest object number, however
// long the count's digits (too long to read, it reads as the largest
// number): the table is refused without arithmetic overflowing, and the
// open repairs the file by a rebuild that keeps its pages.
TEST(ParserXRef, SubsectionCountPastTheLastNumberIsRefused) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(2));
  // The first two heads end at the same place: 0 + 16777217 and 22 + 16777195 both reach past
  // object 16777216. In the third, adding 22 to the largest signed 64-bit number would overflow,
  // and the fourth has 301 digits, more than any integer type holds.
  const std::vector<std::string> heads = {
      "xref\n0 16777217\n",
      "xref\n22 16777195\n",
      "xref\n22 9223372036854775807\n",
      "xref\n22 2" + std::string(300, '0') + "\n",
  };
  for (const std::string& head : heads) {
    SCOPED_TRACE(head.substr(0, 40));
    std::string data = f.data;
    size_t at = data.find("xref\n0 5\n");
    ASSERT_NE(at, std::string::npos);
    // The new head is longer than the old one, but only bytes after the table's start move. The
    // objects lie before it, so startxref and f.xref still point at the table.
    data.replace(at, 9, head);
    opened o(data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_TRUE(o.parser()->WasRebuilt());
    EXPECT_EQ(o.pages(), 2);
    // The rebuild hides how the table fared during the open, so the table is asked for directly:
    // it must be refused, not read in part.
    EXPECT_FALSE(o.parser()->LoadAllCrossRefV4(f.xref));
  }
}

// An incremental update: the newer section's entries win; revision lengths
// come newest first.
namespace {
// Appends one object, a table with a single entry for it, and a trailer whose Prev links to the
// section at offset prev. Only base.data is read, so a caller may leave the other members unset.
// The body is written for objnum, whatever its number.
std::string AppendUpdate(const built_file& base, int prev, const std::string& body5, int objnum,
                         const std::string& trailer_extra = "/Root 1 0 R") {
  std::string data = base.data;
  // Taken before anything is appended, since the entry must hold the offset at which the object's
  // header starts.
  int off = (int)data.size();
  data += std::to_string(objnum) + " 0 obj\n" + body5 + "\nendobj\n";
  int xref = (int)data.size();
  char line[32];
  // An entry has to be exactly 20 bytes: ten digits, a space, five digits, a space, the letter,
  // and a two-byte line end, here a space and a line feed. Readers find entries by multiplying, so
  // one byte more or less would shift those after it.
  snprintf(line, sizeof(line), "%010d 00000 n \n", off);
  // Size is one more than the highest object number. Here it is taken from objnum, so the updated
  // object should be the last one of the document; with object 5 it is 6.
  data += "xref\n" + std::to_string(objnum) + " 1\n" + line + "trailer\n<< /Size " +
          std::to_string(objnum + 1) + " " + trailer_extra + " /Prev " + std::to_string(prev) +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}
}  // namespace

TEST(ParserXRef, NewerSectionWinsAndRevisionLengths) {
  context_scope ctx;
  // Three pages follow the catalog and the page tree root, so object 5 is the third page, the one
  // that both updates replace.
  built_file f = BuildPdf(SimpleDocBodies(3));
  std::string v2 = AppendUpdate(f, f.xref, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>", 5);
  built_file f2;
  f2.data = v2;
  // The search asks for a line end right before the keyword, so it cannot stop inside "startxref".
  // Adding 1 steps over that line end to the keyword itself.
  int xref2 = (int)v2.rfind("\nxref\n") + 1;
  std::string v3 = AppendUpdate(f2, xref2, "<< /Type /Page /Parent 2 0 R /Rotate 180 >>", 5);
  opened o(v3);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_FALSE(o.parser()->WasRebuilt());
  pdf_dictionary* page = o.doc()->GetPage(2);
  ASSERT_NE(page, nullptr);
  // Three sections describe object 5: no rotation, then 90, then 180. Entries of older sections
  // may fill gaps but must not replace what a newer section has set.
  EXPECT_EQ(page->GetInteger("Rotate"), 180);
  // The newest trailer is held apart from the others, so three sections leave two here.
  EXPECT_EQ(o.parser()->GetOtherTrailers().GetSize(), 2);
  vx_array_tmpl<int> lengths;
  o.parser()->GetLengthOfVersions(lengths);
  ASSERT_EQ(lengths.GetSize(), 3);
  // Each file ends in a line feed after the end marker, which a revision's length does not count,
  // hence the 1 taken off.
  EXPECT_EQ(lengths[0], (int)v3.size() - 1);  // up to and including "%%EOF"
  EXPECT_EQ(lengths[1], (int)v2.size() - 1);
  EXPECT_EQ(lengths[2], (int)f.data.size() - 1);
}

// A reader that follows Prev without remembering where it has been would never stop. A chain that
// loops counts as damaged, so the open falls back to a rebuild, which needs no chain and keeps
// both pages.
TEST(ParserXRef, PrevCyclesEnd) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(2));
  struct {
    const char* name;
    bool self;
  } cases[] = {{"Prev names its own section", true},
               {"Prev chain returns to a newer section", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data;
    if (c.self) {
      data = f.data;
      size_t at = data.find("/Root 1 0 R");
      data.insert(at, "/Prev " + std::to_string(f.xref) + " ");
      // The startxref number moved with the insertion? No: the table is
      // before the trailer, its offset is unchanged.
    } else {
      // Section B (newest) -> Prev A, section A -> Prev B.
      std::string v2 = AppendUpdate(f, f.xref, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>", 4);
      int xref2 = (int)v2.rfind("\nxref\n") + 1;
      data = v2;
      size_t at = data.find("/Root 1 0 R >>");
      data.insert(at, "/Prev " + std::to_string(xref2) + " ");
    }
    opened o(data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_TRUE(o.parser()->WasRebuilt());
    EXPECT_EQ(o.pages(), 2);
  }
}

// ---------------------------------------------------------------------------
// Objects, sizes and raw bytes
// ---------------------------------------------------------------------------
TEST(ParserObjects, SizesAndRawBytes) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(2));
  opened o(f.data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_parser* p = o.parser();
  // Object 4 is the last before the table: it runs up to the "xref" keyword.
  EXPECT_EQ(p->GetObjectSize(4), f.xref - f.offsets[3]);
  // An object's size is the distance to whatever follows it, so it includes the line end after
  // "endobj".
  EXPECT_EQ(p->GetObjectSize(1), f.offsets[1] - f.offsets[0]);
  // Object 0 is the free head and object 99 does not exist; both have size 0 and are no error.
  EXPECT_EQ(p->GetObjectSize(0), 0);
  EXPECT_EQ(p->GetObjectSize(99), 0);
  unsigned char* data = nullptr;
  uint32_t size = 0;
  // Hands out a copy of the bytes from the object's header up to the next object. The caller owns
  // the buffer and must free it with VX_FreeMemory.
  p->GetIndirectBinary(2, data, size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((char*)data, size),
            f.data.substr(f.offsets[1], f.offsets[2] - f.offsets[1]));
  VX_FreeMemory(data);
  // The pointer still holds the freed buffer's address at this point, so the call must reset both
  // outputs even when there is nothing to return.
  p->GetIndirectBinary(0, data, size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(ParserObjects, FormStreamsAndStreamPositions) {
  context_scope ctx;
  std::vector<std::string> bodies = SimpleDocBodies(1);
  // The document has three objects so far, which makes the image object 4 and the form object 5.
  bodies.push_back(
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Length 3 >>\nstream\nabc\nendstream");
  bodies.push_back("<< /Type /XObject /Subtype /Form /Length 2 >>\nstream\nq\n\nendstream");
  built_file f = BuildPdf(bodies);
  opened o(f.data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  // Starts as TRUE so that the image's FALSE must have been written by the call. The return value
  // says whether the question could be answered, the argument holds the answer.
  VX_BOOL is_form = TRUE;
  EXPECT_TRUE(o.parser()->IsFormStream(4, is_form));
  EXPECT_FALSE(is_form);
  EXPECT_TRUE(o.parser()->IsFormStream(5, is_form));
  EXPECT_TRUE(is_form);
  // The document must give the same answer as the parser it belongs to.
  EXPECT_TRUE(o.doc()->IsFormStream(5, is_form));
  EXPECT_TRUE(is_form);
  int ds = 0, de = 0, s = 0, e = 0;
  // Yields two ranges of file offsets, each with its end exclusive: first the dictionary, then the
  // stream data. The dictionary's range starts right after the "obj" keyword, so the line end
  // there is part of it.
  ASSERT_TRUE(o.parser()->ParseStreamPos(4, ds, de, s, e));
  EXPECT_EQ(f.data.substr(s, e - s), "abc");
  EXPECT_EQ(f.data.substr(ds, de - ds),
            "\n<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Length 3 >>");
  // Object 1 is the catalog, a dictionary without a stream, so there are no positions to give.
  EXPECT_FALSE(o.parser()->ParseStreamPos(1, ds, de, s, e));

  vx_array_tmpl<uint32_t> numbers;
  vx_array_tmpl<int> offsets;
  // Scans the whole file for object headers and fills both arrays in file order, with one offset
  // for each number.
  ASSERT_TRUE(o.parser()->ParseIndirectObjectsAtRange(numbers, offsets, 0, (int)f.data.size()));
  ASSERT_EQ(numbers.GetSize(), 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(numbers[i], (uint32_t)i + 1);
    EXPECT_EQ(offsets[i], f.offsets[i]);
  }
  // A range that starts past the end of the file is refused.
  EXPECT_FALSE(
      o.parser()->ParseIndirectObjectsAtRange(numbers, offsets, (int)f.data.size() + 1, 10));
}

// A stream's Length may name another object, which may itself be a stream
// whose Length names the next: chains and cycles must end (a long chain once
// overflowed the stack), and each stream still finds its data by its
// "endstream" keyword. A stream reached first as another's Length stays a
// stream (it was once kept cut to its dictionary).
TEST(ParserObjects, LengthChainsAndCyclesEnd) {
  struct length_case {
    const char* name;
    // A target of 0 stands for a plain number, as object 0 can never be referred to.
    std::vector<uint32_t> length_targets;  // object 4 + i takes Length from this object
  };
  std::vector<uint32_t> chain;
  // Builds targets 5 to 404 for objects 4 to 403. Object 404 does not exist, so the last target is
  // replaced below and object 403 ends the chain with a number.
  for (uint32_t i = 0; i < 400; i++) chain.push_back(4 + i + 1);
  chain.back() = 0;  // the last one has a plain Length
  const length_case cases[] = {
      {"itself", {4}},
      {"two-cycle", {5, 4}},
      {"three-cycle", {5, 6, 4}},
      {"long chain", chain},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(c.name);
    context_scope ctx;
    std::vector<std::string> bodies = SimpleDocBodies(1);
    for (size_t i = 0; i < c.length_targets.size(); i++) {
      // The data is three bytes long, so 3 is the true length; a reference to a stream gives no
      // number at all.
      std::string length = c.length_targets[i] ? std::to_string(c.length_targets[i]) + " 0 R" : "3";
      bodies.push_back("<< /Length " + length + " >>\nstream\nabc\nendstream");
    }
    built_file f = BuildPdf(bodies);
    opened o(f.data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    // Takes the first and the last stream of the case. In the long chain these are 4 and 403, and
    // loading 4 may already have reached 403 as a Length. In the case of one stream both are
    // object 4.
    for (uint32_t objnum : {4u, 4u + (uint32_t)c.length_targets.size() - 1}) {
      pdf_object* obj = o.doc()->GetIndirectObject(objnum);
      ASSERT_NE(obj, nullptr) << objnum;
      ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM) << objnum;
      pdf_stream_acc acc;
      ASSERT_TRUE(acc.LoadAllData(static_cast<pdf_stream*>(obj), TRUE));
      // Found by the keyword, the line end before it is kept; a plain Length
      // of 3 ends before it.
      const bool plain = c.length_targets[objnum - 4] == 0;
      EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), plain ? "abc" : "abc\n")
          << objnum;
    }
  }
}

// ---------------------------------------------------------------------------
// Cross-reference and object streams (unfiltered, so no decoder is needed)
// ---------------------------------------------------------------------------
namespace {}  // namespace

TEST(ParserXRefStream, ObjectsFromObjectStreams) {
  context_scope ctx;
  // Objects 1 and 2 are the catalog and the page tree root, 3 to 5 the pages, and the string added
  // next is object 6. Objects 3 and 5 stay outside the object stream, so the page tree refers
  // across both kinds.
  std::vector<std::string> bodies = SimpleDocBodies(3);
  // The space after the string belongs to the member's raw bytes but not to its value, which lets
  // the two checks on object 6 tell the two apart.
  bodies.push_back("(a string) ");
  int stm = 0;
  std::string last_member;
  std::string data = BuildPdfV5(bodies, {1, 2, 4, 6}, &stm, &last_member);
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(o.parser()->IsXRefStream());
  EXPECT_FALSE(o.parser()->WasRebuilt());
  EXPECT_EQ(o.pages(), 3);
  EXPECT_EQ(o.parser()->GetObjectType(1), PDFOBJTYPE_OBJSTM_MEMBER);
  EXPECT_EQ(o.parser()->GetObjectType(3), PDFOBJTYPE_FILE);
  EXPECT_EQ(o.parser()->GetObjectType((uint32_t)stm), PDFOBJTYPE_OBJSTM);
  // A member has no place of its own in the file, so it reports the offset of the object stream
  // that holds it.
  EXPECT_EQ(o.parser()->GetObjectOffset(1), o.parser()->GetObjectOffset((uint32_t)stm));
  pdf_object* s = o.doc()->GetIndirectObject(6);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetString(), "a string");
  // The last member runs to the end of the decoded data.
  unsigned char* raw = nullptr;
  uint32_t size = 0;
  // For a member the raw bytes are cut from the decoded object stream, not from the file, and
  // carry no object header.
  o.parser()->GetIndirectBinary(6, raw, size);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::string((char*)raw, size), last_member);
  VX_FreeMemory(raw);
  // A member the header does not list gives null and stays unloaded.
  o.parser()->m_V5Type[5] = PDFOBJTYPE_OBJSTM_MEMBER;
  // For a member the entry holds the number of its object stream in place of an offset. Object 5
  // is now said to be in a stream whose header does not list it.
  o.parser()->m_CrossRef[5] = stm;
  EXPECT_EQ(o.doc()->GetIndirectObject(5), nullptr);
  EXPECT_EQ(LoadAllObjects(o.parser()), (int)bodies.size() + 1);
}

// Reading object 4 needs the object stream, whose length in turn asks for object 4. The lookup
// must notice that the stream is already being loaded instead of starting again without end.
TEST(ParserXRefStream, ObjectStreamThatNeedsItselfEnds) {
  context_scope ctx;
  std::vector<std::string> bodies = SimpleDocBodies(1);
  bodies.push_back("7");
  std::string data = BuildPdfV5(bodies, {4});
  // The object stream's Length is object 4, which lives inside it.
  size_t at = data.find("/Type /ObjStm");
  // Searches from the object stream's Type onward, so the Length replaced is that of the object
  // stream and not one of an earlier object.
  size_t len = data.find("/Length ", at);
  size_t end = data.find(" >>", len);
  data.replace(len, end - len, "/Length 4 0 R");
  opened o(data);
  ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
  o.doc()->GetIndirectObject(4);  // must end; the value does not matter
  // The catalog, the tree root and the page are plain objects in the file, so trouble with the
  // object stream must not cost the page.
  EXPECT_EQ(o.pages(), 1);
}

// ---------------------------------------------------------------------------
// qpdf-made variants of corpus files
// ---------------------------------------------------------------------------
namespace {

struct xref_entry {
  int type;  // 1 in the file, 2 in an object stream
  // For type 1 the byte offset in the file, for type 2 the number of the object stream that holds
  // the object.
  long long where;
};

// qpdf's own view of a file's cross-reference data.
std::map<int, xref_entry> QpdfXRef(const std::string& path, const std::string& password = "") {
  std::map<int, xref_entry> out;
  std::string text;
  std::string cmd = "qpdf ";
  if (!password.empty()) cmd += "--password=" + vxtest::ShellQuote(password) + " ";
  vxtest::RunCommand(cmd + "--show-xref " + vxtest::ShellQuote(path) + " 2>/dev/null", &text);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int num = 0, gen = 0;
    long long v = 0;
    char kind[32] = {0};
    // Takes lines such as "7/0: uncompressed; offset = 1234" and "8/0: compressed; stream = 3,
    // index = 1". The skipped word before the equals sign does not count as a conversion, so a
    // full match gives 4. The index after the comma is ignored, and lines of another form are
    // passed over.
    if (sscanf(line.c_str(), "%d/%d: %31[a-z]; %*[a-z] = %lld", &num, &gen, kind, &v) == 4) {
      out[num] = {strcmp(kind, "compressed") == 0 ? 2 : 1, v};
    }
  }
  return out;
}

// Goes through the objects that qpdf lists and expects the parser to have the same kind and place
// for each, and to load it.
void ExpectSameObjects(pdf_parser* parser, const std::map<int, xref_entry>& oracle) {
  // An empty list would let the loop pass without checking anything, for instance when qpdf failed
  // to run. The assertion leaves this function only; the calling test goes on.
  ASSERT_FALSE(oracle.empty());
  for (auto& kv : oracle) {
    SCOPED_TRACE("object " + std::to_string(kv.first));
    uint8_t type = parser->GetObjectType((uint32_t)kv.first);
    if (kv.second.type == 1) {
      // qpdf lists an object stream like any other object in the file, while the parser gives it a
      // type of its own, so both types match.
      EXPECT_TRUE(type == PDFOBJTYPE_FILE || type == PDFOBJTYPE_OBJSTM);
      EXPECT_EQ(parser->GetObjectOffset((uint32_t)kv.first), kv.second.where);
    } else {
      EXPECT_EQ(type, PDFOBJTYPE_OBJSTM_MEMBER);
      // The parser keeps the container's number in the same array that holds offsets for objects
      // in the file, so the type has to be known before the value can be read.
      EXPECT_EQ(parser->m_CrossRef[kv.first], kv.second.where);
    }
    EXPECT_NE(parser->GetDocument()->GetIndirectObject((uint32_t)kv.first), nullptr);
  }
}

const char* const kVariantSources[] = {
    "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
    "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
    "007-imagemagick-images/imagemagick-images.pdf",
    "011-google-doc-document/google-doc-document.pdf",
    "014-outlines/mistitled_outlines_example.pdf",
    "026-latex-multicolumn/multicolumn.pdf",
};

}  // namespace

TEST(ParserVariants, QpdfRewritesOpenWithTheSameObjects) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string dir = vxtest::ScratchDir();
  const char* const options[] = {"--object-streams=generate", "--linearize", "--qdf",
                                 "--object-streams=disable"};
  int k = 0;
  for (const char* src : kVariantSources) {
    std::string in = Corpus(src);
    // Counted once on the source file: no rewrite may change the number of pages.
    int pages = QpdfPages(in);
    for (const char* opt : options) {
      SCOPED_TRACE(std::string(src) + " " + opt);
      // The counter runs on across all sources and options, so no two variants share a file.
      std::string out = dir + "/v" + std::to_string(k++) + ".pdf";
      ASSERT_EQ(vxtest::RunCommand("qpdf " + std::string(opt) + " " + vxtest::ShellQuote(in) + " " +
                                   vxtest::ShellQuote(out) + " 2>/dev/null"),
                0);
      pdf_parser parser;
      ASSERT_EQ(parser.StartParse(out.c_str()), PDFPARSE_ERROR_SUCCESS);
      // Scanning could find the same objects after the table was misread; only an open without a
      // rebuild shows that the tables and streams qpdf wrote were understood.
      EXPECT_FALSE(parser.WasRebuilt());
      EXPECT_EQ(parser.GetDocument()->GetPageCount(), pages);
      ExpectSameObjects(&parser, QpdfXRef(out));
    }
  }
}

// ---------------------------------------------------------------------------
// Encrypted files
// ---------------------------------------------------------------------------

TEST(ParserEncrypted, CorpusFileWithUserAndOwnerPassword) {
  context_scope ctx;
  std::string path = Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  // The same bytes open with either password, and the one given decides whether the reader counts
  // as owner. The empty password is tried as well, since a file with an empty user password would
  // open with it; this one must not.
  struct {
    const char* password;
    int result;
    bool owner;
  } cases[] = {{"openpassword", PDFPARSE_ERROR_SUCCESS, false},
               {"permissionpassword", PDFPARSE_ERROR_SUCCESS, true},
               {"wrong", PDFPARSE_ERROR_PASSWORD, false},
               {"", PDFPARSE_ERROR_PASSWORD, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.password);
    opened o(ReadAll(path), c.password);
    ASSERT_EQ(o.result(), c.result);
    // Success is 0, so any other code ends the case here: there is no open document to check.
    if (c.result) continue;
    EXPECT_EQ(o.pages(), 1);
    EXPECT_EQ(o.parser()->IsOwner(), c.owner);
    EXPECT_NE(o.parser()->GetSecurityHandler(), nullptr);
    // The password is wiped once the file key is known.
    EXPECT_TRUE(o.parser()->GetPassword().IsEmpty());
    EXPECT_GT(LoadAllObjects(o.parser()), 0);
  }
}

TEST(ParserEncrypted, QpdfEncryptedVariants) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string dir = vxtest::ScratchDir();
  // Each text goes into the command after the two passwords: a key length, then the options that
  // belong to it. The 128-bit kinds cover both RC4 and AES, and the last kind asks for the older
  // revision of 256-bit encryption.
  const char* const kinds[] = {"40", "128 --use-aes=n", "128 --use-aes=y", "256", "256 --force-R5"};
  const char* const sources[] = {"004-pdflatex-4-pages/pdflatex-4-pages.pdf",
                                 "011-google-doc-document/google-doc-document.pdf"};
  int k = 0;
  for (const char* src : sources) {
    std::string in = Corpus(src);
    int pages = QpdfPages(in);
    for (const char* kind : kinds) {
      std::string out = dir + "/e" + std::to_string(k++) + ".pdf";
      std::string cmd = "qpdf --allow-weak-crypto --encrypt usr own " + std::string(kind) + " -- " +
                        vxtest::ShellQuote(in) + " " + vxtest::ShellQuote(out) + " 2>/dev/null";
      ASSERT_EQ(vxtest::RunCommand(cmd), 0) << cmd;
      std::string data = ReadAll(out);
      // Read once with the owner password and used for both passwords below, as each must open the
      // same objects.
      auto oracle = QpdfXRef(out, "own");
      // Every stream as qpdf decrypts and decodes it (cross-reference
      // streams included, which are stored unencrypted).
      std::map<int, std::string> streams;
      // The counter has already moved on, so the streams of e0.pdf go to folder s1. Each variant
      // still has a folder of its own.
      std::string sdir = dir + "/s" + std::to_string(k);
      // Writes the data of each stream to a file named after its object number. The decode level
      // undoes general filters such as Flate but leaves image formats such as JPEG encoded, which
      // is how far the parser's output must go to match.
      ASSERT_EQ(vxtest::RunCommand("mkdir -p " + sdir +
                                   " && qpdf --password=own --json=2 "
                                   "--json-stream-data=file --decode-level=generalized "
                                   "--json-stream-prefix=" +
                                   sdir + "/s " + vxtest::ShellQuote(out) + " " + sdir +
                                   "/all.json 2>/dev/null"),
                0);
      for (auto& kv : oracle) {
        std::string body;
        // An object that is not a stream has no such file; a failed read just leaves it out of the
        // comparison.
        if (vxtest::ReadFile(sdir + "/s-" + std::to_string(kv.first), &body))
          streams[kv.first] = body;
      }
      // Without this, a change in how the files are named would leave nothing to compare and the
      // test would still pass.
      ASSERT_FALSE(streams.empty());
      struct {
        const char* password;
        int result;
        bool owner;
      } cases[] = {{"usr", PDFPARSE_ERROR_SUCCESS, false},
                   {"own", PDFPARSE_ERROR_SUCCESS, true},
                   {"nope", PDFPARSE_ERROR_PASSWORD, false}};
      for (auto& c : cases) {
        SCOPED_TRACE(std::string(src) + " " + kind + " " + c.password);
        opened o(data, c.password);
        ASSERT_EQ(o.result(), c.result);
        if (c.result) continue;
        EXPECT_EQ(o.pages(), pages);
        EXPECT_EQ(o.parser()->IsOwner(), c.owner);
        ExpectSameObjects(o.parser(), oracle);
        for (auto& kv : streams) {
          SCOPED_TRACE("stream " + std::to_string(kv.first));
          pdf_object* obj = o.doc()->GetIndirectObject((uint32_t)kv.first);
          ASSERT_NE(obj, nullptr);
          ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM);
          pdf_stream_acc acc;
          acc.LoadAllData(static_cast<pdf_stream*>(obj));
          // A stream without data may give a null pointer, which a string cannot be built from, so
          // it is compared as an empty one.
          std::string ours = acc.GetData() ? std::string((const char*)acc.GetData(), acc.GetSize())
                                           : std::string();
          EXPECT_EQ(ours.size(), kv.second.size());
          // Compared as a plain truth value, so that a mismatch does not print binary data; the
          // size check before it gives the first hint.
          EXPECT_TRUE(ours == kv.second);
        }
        // Decrypted strings read as text: the Info dictionary's producer.
        if (o.doc()->GetInfo() && o.doc()->GetInfo()->KeyExist("Producer")) {
          EXPECT_FALSE(o.doc()->GetInfo()->GetString("Producer").IsEmpty());
        }
      }
    }
  }
}

// A cross-reference stream is stored unencrypted: loaded as an object of an
// encrypted file it reads as stored (its file identifier, its entries).
TEST(ParserEncrypted, CrossReferenceStreamReadsAsStored) {
  context_scope ctx;
  std::string dir = vxtest::ScratchDir();
  struct {
    const char* name;
    int cipher;
    int key_bytes;
  } ciphers[] = {{"RC4 128", PDFCIPHER_RC4, 16},
                 {"AES 128", PDFCIPHER_AES, 16},
                 {"AES 256", PDFCIPHER_AES, 32}};
  // One unencrypted document serves as the source for all three ciphers. It is given an
  // identifier, since that is what the test later compares.
  opened plain(BuildPdf(SimpleDocBodies(1), "/Root 1 0 R /ID [<0102030405060708> <0a0b>]").data);
  ASSERT_EQ(plain.result(), PDFPARSE_ERROR_SUCCESS);
  for (auto& c : ciphers) {
    SCOPED_TRACE(c.name);
    // Cipher and key length together make the name, as the two AES cases share a cipher.
    std::string out = dir + "/xref-" + std::to_string(c.cipher) + std::to_string(c.key_bytes);
    pdf_creator creator(plain.doc());
    ASSERT_TRUE(creator.SetStandardSecurity(0xFFFFFFFC, (const unsigned char*)"usr", 3,
                                            (const unsigned char*)"own", 3, c.cipher, c.key_bytes,
                                            TRUE));
    // Packing objects makes the writer use a cross-reference stream, without which there would be
    // nothing to test.
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_OBJECTSTREAM));
    opened o(ReadAll(out), "usr");
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    ASSERT_TRUE(o.parser()->IsXRefStream());
    uint32_t num = 0;
    // Parses the object at the cross-reference offset only to learn its number, which the writer
    // chose. The object returned belongs to the caller and is destroyed at once.
    pdf_object* head = o.parser()->ParseIndirectObjectAt(nullptr, o.parser()->GetLastXRefOffset(),
                                                         0, nullptr, &num);
    ASSERT_NE(head, nullptr);
    head->Destroy();
    // Fetched through the document, the way on which strings and streams of an encrypted file are
    // normally decrypted.
    pdf_object* obj = o.doc()->GetIndirectObject(num);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM);
    pdf_array* id = obj->GetDict()->GetArray("ID");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(o.parser()->GetIDArray(), nullptr);
    // The parser took its own copy of the identifier when it opened the file. Had the strings of
    // this dictionary been decrypted on loading, the two would differ.
    EXPECT_EQ(pdftest::Str(id->GetString(0)), pdftest::Str(o.parser()->GetIDArray()->GetString(0)));
    pdf_stream_acc acc;
    EXPECT_TRUE(acc.LoadAllData(static_cast<pdf_stream*>(obj)));
    // Entries of 7 bytes; object 0 heads the free list.
    ASSERT_GT(acc.GetSize(), 7u);
    EXPECT_EQ(acc.GetSize() % 7, 0u);
    // The first byte is the entry's type, 0 for a free object. The last two form the generation,
    // 0xFFFF or 65535, which the head of the free list carries. Decrypting data that was never
    // encrypted would destroy this pattern.
    EXPECT_EQ(acc.GetData()[0], 0);
    EXPECT_EQ(acc.GetData()[5], 0xFF);
    EXPECT_EQ(acc.GetData()[6], 0xFF);
    // Read again after the table let it go: the same.
    std::string first_id = pdftest::Str(id->GetString(0));
    // The object and the array taken from it must not be used after this; first_id is a copy made
    // beforehand.
    o.doc()->ReleaseIndirectObject(num);
    obj = o.doc()->GetIndirectObject(num);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(pdftest::Str(obj->GetDict()->GetArray("ID")->GetString(0)), first_id);
  }
}

// The metadata stream is decrypted unless EncryptMetadata is false, as the
// format says; either way it reads as XML.
TEST(ParserEncrypted, MetadataStreamReadsAsXml) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string dir = vxtest::ScratchDir();
  std::string in = Corpus("021-pdfa/crazyones-pdfa.pdf");
  // Each key length comes twice, with the metadata encrypted and with it left in clear text.
  // Reading both with the same code shows that the flag in the file is followed: decrypting clear
  // text would garble it just as skipping a needed decryption would.
  const char* const kinds[] = {"128 --use-aes=y", "128 --use-aes=y --cleartext-metadata", "256",
                               "256 --cleartext-metadata"};
  int k = 0;
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    std::string out = dir + "/m" + std::to_string(k++) + ".pdf";
    ASSERT_EQ(
        vxtest::RunCommand("qpdf --encrypt usr own " + std::string(kind) + " -- " +
                           vxtest::ShellQuote(in) + " " + vxtest::ShellQuote(out) + " 2>/dev/null"),
        0);
    opened o(ReadAll(out), "usr");
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_stream* meta = o.doc()->GetRoot()->GetStream("Metadata");
    ASSERT_NE(meta, nullptr);
    pdf_stream_acc acc;
    acc.LoadAllData(meta, FALSE, 0, FALSE);
    std::string text((const char*)acc.GetData(), acc.GetSize());
    // Looks for the opening tag of the XMP data, which shows up only if the stream was decrypted
    // exactly when it had to be. On failure the first 40 bytes are printed.
    EXPECT_NE(text.find("<x:xmpmeta"), std::string::npos) << text.substr(0, 40);
  }
}
