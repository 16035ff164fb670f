// The vxrender tool: page ranges, passwords, file names and bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "render_test_util.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(VxRenderTool, Runs) {
  const std::string password_file =
      pdfopen::Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  const std::string four_pages = pdfopen::Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf");
  VX_REQUIRE_FILE(password_file);
  VX_REQUIRE_FILE(four_pages);
  struct tool_case {
    const char* what;
    std::string args;
    int exit_code;
    std::vector<std::string> made;  // files expected (suffixes of the prefix)
    std::vector<std::string> not_made;
  } cases[] = {
      {"page range",
       "-r 36 -f 2 -l 3 " + vxtest::ShellQuote(four_pages),
       0,
       {"-2.png", "-3.png"},
       {"-1.png", "-4.png"}},
      {"right password",
       "-r 36 -p openpassword " + vxtest::ShellQuote(password_file),
       0,
       {"-1.png"},
       {}},
      {"wrong password", "-r 36 -p wrong " + vxtest::ShellQuote(password_file), 1, {}, {"-1.png"}},
      {"missing file", "/nonexistent/file.pdf", 1, {}, {"-1.png"}},
      {"bad resolution", "-r 0 " + vxtest::ShellQuote(four_pages), 1, {}, {"-1.png"}},
      {"unknown option", "-x " + vxtest::ShellQuote(four_pages), 1, {}, {"-1.png"}},
  };
  for (const tool_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string prefix = vxtest::ScratchDir() + "/out";
    const int code = vxtest::RunCommand(std::string(VX_VXRENDER) + " " + c.args + " " +
                                        vxtest::ShellQuote(prefix) + " 2>/dev/null");
    EXPECT_EQ(code, c.exit_code);
    for (const std::string& suffix : c.made) {
      EXPECT_TRUE(Exists(prefix + suffix)) << suffix;
      std::unique_ptr<vx_dib> png = rendertest::ReadPng(prefix + suffix);
      ASSERT_TRUE(png);
      EXPECT_GT(png->GetWidth(), 100);  // A4 or Letter at 36 dpi: about 300 pixels
      EXPECT_LT(png->GetWidth(), 400);
    }
    for (const std::string& suffix : c.not_made) EXPECT_FALSE(Exists(prefix + suffix)) << suffix;
  }
}

}  // namespace
