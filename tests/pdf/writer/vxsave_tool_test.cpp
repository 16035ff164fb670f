// The vxsave tool: options, passwords, saving over the input, and bad
// input that must fail clearly without touching an existing output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(VxSaveTool, SavesAndRefuses) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string four_pages =
      vxtest::CorpusDir() + "/sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  const std::string locked = vxtest::CorpusDir() +
                             "/sample-files/005-libreoffice-writer-password/"
                             "libreoffice-writer-password.pdf";
  const std::string form =
      vxtest::CorpusDir() + "/sample-files/012-libreoffice-form/libreoffice-form.pdf";
  VX_REQUIRE_FILE(four_pages);
  VX_REQUIRE_FILE(locked);
  VX_REQUIRE_FILE(form);
  const std::string dir = vxtest::ScratchDir();
  const std::string kept = "an earlier output, to be kept when a save fails";
  struct save_case {
    const char* what;
    std::string args;  // before the output path
    int exit_code;
    const char* qpdf_password;  // for the check of a written file
  } cases[] = {
      {"full", vxtest::ShellQuote(four_pages), 0, nullptr},
      {"object streams", "-s " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"incremental, retitled", "-i -t Retitled " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"right password", "-p openpassword " + vxtest::ShellQuote(locked), 0, "openpassword"},
      {"form appearances regenerated", "-a " + vxtest::ShellQuote(form), 0, nullptr},
      {"appearances of a file without a form", "-a " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"wrong password", "-p wrong " + vxtest::ShellQuote(locked), 1, nullptr},
      {"missing input", vxtest::ShellQuote(dir + "/missing.pdf"), 1, nullptr},
      {"not a PDF file", vxtest::ShellQuote(dir + "/out.pdf"), 1, nullptr},
      {"unknown option", "-x " + vxtest::ShellQuote(four_pages), 1, nullptr},
  };
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir + "/out.pdf";
    ASSERT_TRUE(vxtest::WriteFile(out, kept));
    const int code = vxtest::RunCommand(std::string(VX_VXSAVE) + " " + c.args + " " +
                                        vxtest::ShellQuote(out) + " 2>/dev/null");
    EXPECT_EQ(c.exit_code, code);
    std::string written;
    ASSERT_TRUE(vxtest::ReadFile(out, &written));
    if (c.exit_code != 0) {
      EXPECT_EQ(kept, written);
      continue;
    }
    std::string password = c.qpdf_password ? std::string(" --password=") + c.qpdf_password : "";
    std::string report;
    EXPECT_EQ(
        0, vxtest::RunCommand("qpdf --check" + password + " " + vxtest::ShellQuote(out), &report))
        << report;
  }
  // Missing output path; an output folder that does not exist.
  EXPECT_EQ(1, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + vxtest::ShellQuote(four_pages) +
                                  " 2>/dev/null"));
  EXPECT_EQ(
      2, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + vxtest::ShellQuote(four_pages) + " " +
                            vxtest::ShellQuote(dir + "/no/such/folder/out.pdf") + " 2>/dev/null"));
}

// Saving over the open input (incrementally too) keeps every page.
TEST(VxSaveTool, SavesOverItsInput) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string source =
      vxtest::CorpusDir() + "/sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  VX_REQUIRE_FILE(source);
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(source, &bytes));
  for (const char* options : {"", "-i -t Again "}) {
    SCOPED_TRACE(options);
    const std::string file = vxtest::ScratchDir() + "/same.pdf";
    ASSERT_TRUE(vxtest::WriteFile(file, bytes));
    EXPECT_EQ(0, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + options +
                                    vxtest::ShellQuote(file) + " " + vxtest::ShellQuote(file)));
    std::string pages;
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --show-npages " + vxtest::ShellQuote(file), &pages));
    EXPECT_EQ("4\n", pages);
  }
}

}  // namespace
