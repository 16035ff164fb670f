// Filespec dictionaries: a new embedded file saved and read back as qpdf
// shows it, its names and parameters, refusal of what cannot be read, and
// deletion of what was made.
#include <gtest/gtest.h>

#include "docmodel_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_crypt.h"

using namespace docfix;

namespace {

// Makes file specification objects inside an open document, attaches a file from disk, and checks
// the result through qpdf and through a fresh open. CreateFileSpecObj comes first: it makes the
// dictionary and stream that AttachFile fills, and returns the object number by which the saved
// dictionary is found again. The second test takes the objects away and asks an empty CRF_FileSpec
// the same questions.
TEST(DocumentFileSpec, EmbeddedFileSavedAndReadBack) {
  VX_REQUIRE_TOOL("qpdf");
  std::string attached = vxtest::ScratchDir() + "/notes.TXT";
  const std::string bytes = "visit 3: no findings\n";
  ASSERT_TRUE(vxtest::WriteFile(attached, bytes));
  std::string path = WriteDoc("embed.pdf", {""}, {});
  uint32_t num = 0;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    CRF_FileSpec filespec(nullptr);
    num = filespec.CreateFileSpecObj(d.doc->GetPDFDocument());
    ASSERT_GT(num, 0u);
    // A failed attach returns 0 and leaves the stream empty, and the same object still takes a
    // good file afterwards.
    EXPECT_EQ(filespec.AttachFile(W(vxtest::ScratchDir() + "/missing.txt")), 0);
    EXPECT_EQ(filespec.GetFileStream()->GetRawSize(), 0u);
    ASSERT_EQ(filespec.AttachFile(W(attached)), 1);
    // The directory is dropped and the upper-case extension is kept.
    EXPECT_EQ(filespec.GetDA_F(), vx_wstring(L"notes.TXT"));
    EXPECT_EQ(filespec.GetFileExt(), vx_wstring(L"TXT"));
    // Kept reachable from the catalog, so that the save writes it.
    d.doc->GetPDFDocument()->GetRoot()->SetAtReference("Spec", d.doc->GetPDFDocument(), num);
    EXPECT_TRUE(d.doc->Save(nullptr, 0));
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  std::string shown;
  vxtest::RunCommand("qpdf --show-object=" + std::to_string(num) + " " + vxtest::ShellQuote(path),
                     &shown);
  EXPECT_NE(shown.find("/Type /Filespec"), std::string::npos) << shown;
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  pdf_dictionary* dict = d.doc->GetPDFDocument()->GetIndirectObject(num)->GetDict();
  CRF_FileSpec filespec(dict);
  EXPECT_EQ(FileSpec_GetName(dict), vx_wstring(L"notes.TXT"));
  pdf_dictionary* params = FileSpec_Get_EF_F(dict);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->GetInteger("Size"), (int)bytes.size());
  VX_BYTE digest[16];
  // CheckSum holds the 16 raw digest bytes, not hex text. They may contain a zero, so the expected
  // string is built with its length.
  VX_MD5Generate((const VX_BYTE*)bytes.data(), bytes.size(), digest);
  EXPECT_EQ(params->GetString("CheckSum"), vx_string((const char*)digest, 16));
  // The type is found although the extension was written in capitals.
  EXPECT_EQ(filespec.GetFileStream()->GetDict()->GetString("Subtype"), "text/plain");
  std::string data;
  // Decoding the filters makes the comparison hold whether or not the stream was compressed.
  vxtest::RunCommand("qpdf --show-object=" + std::to_string(filespec.GetFileStream()->GetObjNum()) +
                         " --filtered-stream-data " + vxtest::ShellQuote(path),
                     &data);
  EXPECT_EQ(data, bytes);
}

TEST(DocumentFileSpec, DeleteRemovesWhatWasMade) {
  std::string path = WriteDoc("delete.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  pdf_document* doc = d.doc->GetPDFDocument();
  CRF_FileSpec filespec(nullptr);
  uint32_t num = filespec.CreateFileSpecObj(doc);
  ASSERT_GT(num, 0u);
  // Read before the deletion, which leaves the object without a dictionary to ask.
  uint32_t stream = filespec.GetFileStream()->GetObjNum();
  filespec.DeleteFileSpecObj(doc);
  EXPECT_EQ(filespec.GetDict(), nullptr);
  EXPECT_EQ(doc->GetIndirectObject(num), nullptr);
  EXPECT_EQ(doc->GetIndirectObject(stream), nullptr);
  CRF_FileSpec empty(nullptr);
  EXPECT_EQ(empty.GetFileStream(), nullptr);
  EXPECT_TRUE(empty.GetDA_F().IsEmpty());
  // Without CreateFileSpecObj there is nothing to attach to, so the result is 0 whatever the path
  // holds.
  EXPECT_EQ(empty.AttachFile(L"/etc/hostname"), 0);
  EXPECT_EQ(FileSpec_Get_EF_F(nullptr), nullptr);
}

}  // namespace
