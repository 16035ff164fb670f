// Opening documents: page counts and permission words as qpdf reports
// them, document types by XFA content, bad input refused without loss,
// and every corpus file opened, dispatched to and closed.
#include <gtest/gtest.h>

#include <sstream>

#include "docmodel_fixture.h"

using namespace docfix;

namespace {

// The one corpus file with an open password.
const char* PasswordOf(const std::string& path) {
  // Matches anywhere in the path, directories included. Null stands for no password, both for
  // ParseFile and for the qpdf command line.
  return path.find("libreoffice-writer-password") != std::string::npos ? "openpassword" : nullptr;
}

// The result begins with a space, so callers append it straight to an option. Only the path is
// quoted; the password goes to the shell as it is and must hold no special characters.
std::string QpdfArgs(const std::string& path) {
  const char* password = PasswordOf(path);
  return (password ? std::string(" --password=") + password : std::string()) + " " +
         vxtest::ShellQuote(path);
}

// -1 when qpdf only reads the file with repairs (exit code 3): the damaged
// metadata file of the corpus, whose pages qpdf does not find.
int QpdfPages(const std::string& path) {
  std::string out;
  int code = vxtest::RunCommand("qpdf --show-npages" + QpdfArgs(path) + " 2>/dev/null", &out);
  // Empty output is caught because atoi would turn it into 0, which the caller would take for a
  // real page count. For "12\n" atoi stops at the line end and gives 12.
  return code != 0 || out.empty() ? -1 : atoi(out.c_str());
}

// P of qpdf's report; all bits for a file without encryption.
unsigned int QpdfPermissions(const std::string& path) {
  std::string out;
  vxtest::RunCommand("qpdf --show-encryption" + QpdfArgs(path) + " 2>/dev/null", &out);
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // The value is printed as a signed number; the cast keeps its 32 bits, so -4 becomes
    // 0xFFFFFFFC and compares equal to an unsigned permission word.
    if (line.compare(0, 4, "P = ") == 0) return (unsigned int)atoi(line.c_str() + 4);
  }
  // Also reached when qpdf prints no such line for another reason, since its exit code is not
  // looked at.
  return 0xFFFFFFFFu;
}

TEST(DocumentOpen, CorpusPagesAndPermissionsMatchQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  std::vector<std::string> files = vxtest::CorpusPdfFiles();
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    VX_REQUIRE_FILE(path);
    pdfopen::context_scope ctx;
    // A new reader for each file, so the counts of 1 after opening and 0 after closing belong to
    // this file alone.
    test_reader reader;
    CRF_Document* doc =
        CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL, PasswordOf(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(reader.CountDocuments(), 1);
    int pages = QpdfPages(path);
    // Without a count from qpdf only the weaker check remains, that the document has some page.
    if (pages >= 0)
      EXPECT_EQ(doc->GetPageCount(), pages);
    else
      EXPECT_GT(doc->GetPageCount(), 0);  // rebuilt from its page dictionaries
    EXPECT_EQ(doc->GetPermissions(), QpdfPermissions(path));
    EXPECT_EQ(doc->GetFilePath(), W(path));
    CRF_Document::CloseDocument(&reader, doc);
    EXPECT_EQ(reader.CountDocuments(), 0);
  }
}

// XFA content decides first: without it the type stays PDF, even with NeedsRendering true. With
// it, NeedsRendering true means dynamic, and false or absent means static. XFA appears both as an
// array of named parts and as a single stream.
TEST(DocumentOpen, TypeByXfaContent) {
  struct type_case {
    const char* catalog;
    int type;
  } cases[] = {
      {"", RF_DOCTYPE_PDF},
      {"/AcroForm << /Fields [] >>", RF_DOCTYPE_PDF},
      {"/AcroForm << /Fields [] /XFA [(template) 5 0 R] >> /NeedsRendering true",
       RF_DOCTYPE_XFA_DYNAMIC},
      {"/AcroForm << /Fields [] /XFA 5 0 R >>", RF_DOCTYPE_XFA_STATIC},
      {"/AcroForm << /Fields [] /XFA 5 0 R >> /NeedsRendering false", RF_DOCTYPE_XFA_STATIC},
      {"/AcroForm << /Fields [] >> /NeedsRendering true", RF_DOCTYPE_PDF},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.catalog);
    // The catalogs point to the stream as object 5, so the number and order of the objects passed
    // here matter. The stream is empty: the type must follow from the catalog entries alone.
    std::string path =
        WriteDoc("xfa.pdf", {""}, {"<< >>", "<< /Length 0 >>\nstream\n\nendstream"}, c.catalog);
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    EXPECT_EQ(d.doc->GetDocumentType(), c.type);
    // How it was opened is kept apart from the type.
    EXPECT_EQ(d.doc->GetOpenType(), RF_OPEN_LOCAL);
  }
}

TEST(DocumentOpen, BadInputRefusedAndKept) {
  pdfopen::context_scope ctx;
  test_reader reader;
  std::string garbage = vxtest::ScratchDir() + "/garbage.pdf";
  // Starts with a proper PDF header but holds no objects, so it cannot be turned down for a
  // missing header.
  const std::string bytes = "%PDF-1.4\nthis is not a document\n";
  ASSERT_TRUE(vxtest::WriteFile(garbage, bytes));
  struct bad_case {
    const char* name;
    std::string path;
  } cases[] = {{"empty path", ""},
               {"missing file", vxtest::ScratchDir() + "/missing.pdf"},
               {"not a PDF", garbage}};
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CRF_Document::ParseFile(&reader, W(c.path).c_str(), RF_OPEN_LOCAL), nullptr);
    // A refused file must not stay in the reader's list.
    EXPECT_EQ(reader.CountDocuments(), 0);
  }
  // A null path is a case of its own; the empty path in the table is a valid pointer to an empty
  // string.
  EXPECT_EQ(CRF_Document::ParseFile(&reader, nullptr, RF_OPEN_LOCAL), nullptr);
  EXPECT_EQ(CRF_Document::ParseMemory(&reader, bytes.data(), (int)bytes.size(), 0), nullptr);
  std::string after;
  ASSERT_TRUE(vxtest::ReadFile(garbage, &after));
  // Compared byte for byte: a failed open may not rewrite or truncate the file.
  EXPECT_EQ(after, bytes);
}

// Every annotation type the corpus has gets a handler that answers.
void InstallAnswering(CRF_Document* doc, journal* log) {
  // All the handlers write to the one log, so it must live as long as they can be called.
  for (const char* type : {"Widget", "Link", "Text", "Popup", "FreeText", "Square", "Circle", "Ink",
                           "Highlight", "Underline", "StrikeOut", "Stamp", "Line"})
    doc->RegisterAnnotHandler(new recording_annot_handler(type, log));
}

// Mostly a test of endurance: the results of the mouse and key calls are not checked, and only the
// removal of an annotation has expectations of its own.
TEST(DocumentOpen, CorpusOpenedDispatchedAndClosed) {
  std::vector<std::string> files = vxtest::CorpusPdfFiles();
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    VX_REQUIRE_FILE(path);
    // Declared before the reader, and so destroyed after it; the install callback and the handlers
    // keep referring to it.
    journal log;
    pdfopen::context_scope ctx;
    test_reader reader;
    reader.install = [&log](CRF_Document* doc) { InstallAnswering(doc, &log); };
    CRF_Document* doc =
        CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL, PasswordOf(path));
    ASSERT_NE(doc, nullptr);
    {
      // The inner block ends the view before the document is closed below.
      test_view view(&reader, doc);
      _RF_PointerInfo info;
      // At most the first 20 pages of a file are visited.
      for (int i = 0; i < doc->GetPageCount() && i < 20; i++) {
        CRF_PageView* pv = view.Page(i);
        ASSERT_NE(pv, nullptr);
        CRF_Page* page = pv->GetPage();
        page->LoadAnnots();
        for (int j = 0; j < page->CountAnnots(); j++) {
          CRF_Annot* annot = page->GetAnnotAt(j);
          // Mouse calls take view coordinates, so the annotation's rectangle is converted first.
          // The centre is half the sum of opposite edges, which holds whichever edge is larger:
          // 170 and 190 give 180 either way.
          vx_rect box = pv->ViewRectFromDocRect(annot->GetRect());
          vx_point centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
          doc->OnMouseMove(pv, info, centre);
          doc->OnLButtonDown(pv, info, centre);
          doc->OnLButtonUp(pv, info, centre);
          // Focus is set before the key is sent, so that there is an annotation for the key to go
          // to.
          doc->SetFocusAnnot(annot);
          doc->OnKeyDown(65, 1, 0);
          doc->SetSelectedAnnot(annot);
        }
        // Gone annotations must leave nothing behind that dispatch reaches.
        if (page->CountAnnots() > 0) {
          CRF_Annot* first = page->GetAnnotAt(0);
          doc->SetFocusAnnot(first);
          doc->SetMouseOverAnnot(pv, first);
          // The annotation is both focused and under the mouse when it is removed, so both
          // references have to be dropped. The key and the mouse move sent afterwards would
          // otherwise reach an object that is gone.
          page->RemoveAnnot(first);
          EXPECT_EQ(doc->GetCurrentAnnot(), nullptr);
          EXPECT_EQ(doc->GetMouseOverAnnot(), nullptr);
          doc->OnKeyDown(65, 1, 0);
          doc->OnMouseMove(pv, info, vx_point(1, 1));
        }
      }
    }
    CRF_Document::CloseDocument(&reader, doc);
  }
}

}  // namespace
