// Attachments listed in EmbeddedFiles: what poppler's pdfdetach lists and
// extracts, check sums against md5sum, the name tree, and failed attaches
// that leave nothing behind.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "docmodel_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::open_doc;
using docfix::W;

std::string Hex(const vx_string& bytes) {
  std::string out;
  char buf[3];
  for (int i = 0; i < bytes.GetLength(); i++) {
    snprintf(buf, sizeof buf, "%02x", (unsigned char)bytes.c_str()[i]);
    out += buf;
  }
  return out;
}

std::set<int> XrefObjects(const std::string& path) {
  std::string out;
  vxtest::RunCommand("qpdf --show-xref " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  std::set<int> nums;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int num = 0, gen = 0;
    if (sscanf(line.c_str(), "%d/%d:", &num, &gen) == 2 && line.find("free") == std::string::npos)
      nums.insert(num);
  }
  return nums;
}

TEST(DocumentAttachments, DetachListsAndExtracts) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfdetach");
  VX_REQUIRE_TOOL("md5sum");
  const std::string dir = vxtest::ScratchDir();
  const struct {
    std::string file;
    std::string bytes;
  } files[] = {{dir + "/visit notes.txt", "visit 3: no findings\n"},
               {dir + "/a_lab.csv", std::string("id,val\n1,\0\xff\n", 12)}};
  std::string path = docfix::WriteDoc("attach.pdf", {""}, {});
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    for (const auto& f : files) {
      ASSERT_TRUE(vxtest::WriteFile(f.file, f.bytes));
      EXPECT_GT(d.doc->AttachFile(W(f.file)), 0u);
    }
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -list " + vxtest::ShellQuote(path), &list));
  // Sorted by name, as the name tree keeps them.
  EXPECT_EQ("2 embedded files\n1: a_lab.csv\n2: visit notes.txt\n", list);

  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_NameTree tree(d.doc->GetPDFDocument(), "EmbeddedFiles");
  vx_objectarray_tmpl<vx_wstring> names;
  vx_array_tmpl<pdf_object*> values;
  ASSERT_EQ(2, tree.EnumerateAllNames(names, values));
  for (int i = 0; i < 2; i++) {
    const auto& f = files[1 - i];
    SCOPED_TRACE(f.file);
    std::string out = dir + "/detached.bin";
    ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -save " + std::to_string(i + 1) + " -o " +
                                    vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(path)));
    EXPECT_EQ(
        0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(f.file)));
    std::string md5;
    vxtest::RunCommand("md5sum " + vxtest::ShellQuote(f.file), &md5);
    ASSERT_NE(values[i], nullptr);
    pdf_dictionary* params = FileSpec_Get_EF_F(values[i]->GetDict());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(md5.substr(0, 32), Hex(params->GetString("CheckSum")));
    EXPECT_EQ(RF_SafeFileBaseName(W(f.file)), names[i]);
  }
}

TEST(DocumentAttachments, FailedAttachLeavesNoObjects) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc("attach_fail.pdf", {""}, {});
  std::set<int> before = XrefObjects(path);
  ASSERT_FALSE(before.empty());
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    const char* bad[] = {"/no/such/file.txt", "", "/"};
    for (const char* b : bad) {
      SCOPED_TRACE(b);
      EXPECT_EQ(0u, d.doc->AttachFile(W(b)));
    }
    CRF_NameTree tree(d.doc->GetPDFDocument(), "EmbeddedFiles");
    vx_objectarray_tmpl<vx_wstring> names;
    vx_array_tmpl<pdf_object*> values;
    EXPECT_EQ(0, tree.EnumerateAllNames(names, values));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  EXPECT_EQ(before, XrefObjects(path));
}

}  // namespace
