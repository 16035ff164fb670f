// A stream held as a member of an object stream, which a member may not be:
// it once kept a window on a reader of a stack frame that had ended, and
// reading its data called through that frame. It reads as its dictionary
// alone, noted, as other readers take it. CTest runs this suite with
// detect_stack_use_after_return (cmake/vx_discover_suites.cmake).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_files.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "render_test_util.h"
#include "signed_updates.h"

using genfile::PageContentsInObjStm;
using namespace pdfopen;

namespace {

const char kBlue[] = "0 0 1 rg 10 10 80 80 re f";

std::string StreamBody(const std::string& data, const std::string& length) {
  return "<< /Length " + length + " >>\nstream\n" + data + "\nendstream";
}

// Every object loaded and every stream's data read, as the parser fuzzer
// does: under the sanitizers, a stream still tied to a dead reader fails.
void ReadEveryStream(pdf_parser* parser) {
  pdf_document* doc = parser->GetDocument();
  for (uint32_t n = 1; n <= parser->GetLastObjNum(); n++) {
    if (parser->GetObjectType(n) == PDFOBJTYPE_FREE) continue;
    pdf_object* obj = doc->GetIndirectObject(n);
    if (!obj || obj->GetType() != PDFOBJ_STREAM) continue;
    pdf_stream_acc acc;
    acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
  }
}

std::string Prefix(const std::string& data, size_t length) { return data.substr(0, length); }

}  // namespace

TEST(ObjStmStreamMember, ReadsAsItsDictionaryAndIsNoted) {
  context_scope ctx;
  const std::string moved = sigfile::ContentMovedIntoObjStm();
  struct row {
    const char* what;
    std::string file;
    uint32_t objnum;   // the member looked at
    bool type_first;   // its kind asked before it is loaded
    bool refused;      // a stream member, read as its dictionary
    const char* data;  // for a plain stream: its data
  } rows[] = {
      {"page contents, member 0", PageContentsInObjStm(StreamBody(kBlue, "25")), 5, false, true,
       nullptr},
      {"its kind asked first", PageContentsInObjStm(StreamBody(kBlue, "25")), 5, true, true,
       nullptr},
      {"length a member after it", PageContentsInObjStm(StreamBody(kBlue, "6 0 R"), {{6, "25"}}), 5,
       false, true, nullptr},
      {"length wrong, no endstream",
       PageContentsInObjStm("<< /Length 900 >>\nstream\n" + std::string(kBlue)), 5, false, true,
       nullptr},
      {"a dictionary member is no stream", PageContentsInObjStm("<< /Length 25 >>"), 5, false,
       false, nullptr},
      {"signed file: the update moved the contents in", moved, sigfile::kContent, false, true,
       nullptr},
      {"signed file: the signed revision keeps its stream",
       Prefix(moved, sigfile::signed_file().Revisions()[0]), sigfile::kContent, false, false,
       "0 0 1 rg 20 20 160 160 re f"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    pdf_parser parser;
    ASSERT_EQ(parser.StartParse((const unsigned char*)r.file.data(), (unsigned)r.file.size()),
              PDFPARSE_ERROR_SUCCESS);
    pdf_document* doc = parser.GetDocument();
    if (r.type_first) {
      EXPECT_EQ(doc->GetIndirectType(r.objnum), PDFOBJ_DICTIONARY);
    }
    pdf_object* obj = doc->GetIndirectObject(r.objnum);
    ASSERT_NE(obj, nullptr);
    if (r.data) {
      ASSERT_EQ(obj->GetType(), PDFOBJ_STREAM);
      pdf_stream_acc acc;
      ASSERT_TRUE(acc.LoadAllData(static_cast<pdf_stream*>(obj)));
      EXPECT_EQ(std::string((const char*)acc.GetData(), acc.GetSize()), r.data);
    } else {
      // The dictionary as written, its entries all there.
      ASSERT_EQ(obj->GetType(), PDFOBJ_DICTIONARY);
      EXPECT_TRUE(static_cast<pdf_dictionary*>(obj)->KeyExist("Length"));
    }
    ReadEveryStream(&parser);
    EXPECT_EQ(parser.GetRefusedStreams(),
              r.refused ? std::vector<uint32_t>{r.objnum} : std::vector<uint32_t>{});
  }
}

// Drawn as pdftoppm and mutool draw it: the page whose contents are such a
// member shows nothing; the signed revision before the update shows its
// square. vxrender says what it read around and exits 0.
TEST(ObjStmStreamMember, RendersAsOtherReadersDo) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  context_scope ctx;
  const std::string moved = sigfile::ContentMovedIntoObjStm();
  struct row {
    const char* what;
    std::string file;
    bool inked;
    const char* note;  // what vxrender says, empty for nothing
  } rows[] = {
      {"page contents, member 0", PageContentsInObjStm(StreamBody(kBlue, "25")), false,
       "vxrender: object 5 is a stream inside an object stream, which may hold none: read as its "
       "dictionary alone\n"},
      {"signed file with the contents moved in", moved, false,
       "vxrender: object 4 is a stream inside an object stream, which may hold none: read as its "
       "dictionary alone\n"},
      {"the signed revision", Prefix(moved, sigfile::signed_file().Revisions()[0]), true, ""},
  };
  const std::string dir = vxtest::ScratchDir();
  int index = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string path = dir + "/member-" + std::to_string(index++) + ".pdf";
    ASSERT_TRUE(vxtest::WriteFile(path, r.file));
    // In process, then through the tool.
    open_file doc(path);
    ASSERT_TRUE(doc.ok());
    rendertest::render_result ours = rendertest::RenderPage(doc.doc(), 0, 36);
    ASSERT_TRUE(ours.bitmap);
    std::string said;
    EXPECT_EQ(vxtest::RunCommand("ASAN_OPTIONS=detect_stack_use_after_return=1:detect_leaks=1 " +
                                     std::string(VX_VXRENDER) + " -r 36 -F none " +
                                     vxtest::ShellQuote(path) + " 2>&1",
                                 &said),
              0);
    EXPECT_EQ(said, r.note);
    auto inked = [](const vx_dib& bitmap) {
      return rendertest::Inked(
          rendertest::Rgb(bitmap, bitmap.GetWidth() / 2, bitmap.GetHeight() / 2));
    };
    EXPECT_EQ(inked(*ours.bitmap), r.inked);
    for (const char* tool : {"pdftoppm", "mutool"}) {
      SCOPED_TRACE(tool);
      std::unique_ptr<vx_dib> oracle = rendertest::OracleRender(tool, path, 1, 36);
      ASSERT_TRUE(oracle);
      EXPECT_EQ(inked(*oracle), r.inked);
    }
  }
}
