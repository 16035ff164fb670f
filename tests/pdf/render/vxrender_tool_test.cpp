// The vxrender tool: page ranges, passwords, file names and bad input.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include "hostile_pages.h"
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
      {"raw pixels",
       "-r 36 -l 1 -F ppm " + vxtest::ShellQuote(four_pages),
       0,
       {"-1.pgm"},
       {"-1.png", "-1.ppm", "-2.pgm"}},
      {"no output",
       "-r 36 -F none " + vxtest::ShellQuote(four_pages),
       0,
       {},
       {"-1.png", "-1.pgm", "-1.ppm"}},
      {"unknown format", "-F tiff " + vxtest::ShellQuote(four_pages), 1, {}, {"-1.png"}},
  };
  for (const tool_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string prefix = vxtest::ScratchDir() + "/out";
    const int code = vxtest::RunCommand(std::string(VX_VXRENDER) + " " + c.args + " " +
                                        vxtest::ShellQuote(prefix) + " 2>/dev/null");
    EXPECT_EQ(code, c.exit_code);
    for (const std::string& suffix : c.made) {
      EXPECT_TRUE(Exists(prefix + suffix)) << suffix;
      if (suffix.size() < 4 || suffix.compare(suffix.size() - 4, 4, ".png") != 0) continue;
      std::unique_ptr<vx_dib> png = rendertest::ReadPng(prefix + suffix);
      ASSERT_TRUE(png);
      EXPECT_GT(png->GetWidth(), 100);  // A4 or Letter at 36 dpi: about 300 pixels
      EXPECT_LT(png->GetWidth(), 400);
    }
    for (const std::string& suffix : c.not_made) EXPECT_FALSE(Exists(prefix + suffix)) << suffix;
  }
}

// Writing nothing, pages are drawn a band at a time through one band's
// memory, the page's addresses moved over it: pages of other sizes and
// turns in one run, and a blend crossing band edges (drawn again over
// taller rows, which have memory of their own), draw without a fault or a
// word on stderr.
TEST(VxRenderTool, DrawsPagesOfEveryShapeWritingNothing) {
  const std::string page =
      " /Contents 7 0 R /Resources << /ExtGState << /M << /BM /Multiply "
      "/ca 0.7 >> >> >> >>";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R 5 0 R 6 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + page,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 792 612]" + page,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90" + page,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100]" + page,
      rendertest::Stream(
          "0.2 0.4 0.9 rg 0 0 792 792 re f /M gs 0.9 0.7 0.1 rg 30 30 550 550 re f")};
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/shapes.pdf", pdfopen::BuildPdf(bodies).data));
  for (const char* dpi : {"150", "300"}) {
    SCOPED_TRACE(std::string(dpi) + " dpi");
    std::string said;
    EXPECT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r " + dpi + " -F none " +
                                     vxtest::ShellQuote(dir + "/shapes.pdf") + " " +
                                     vxtest::ShellQuote(dir + "/out") + " 2>&1",
                                 &said),
              0);
    EXPECT_EQ(said, "");
  }
}

// A font that is not embedded and that no installed face answers to is
// named on stderr once, with the face drawn instead, however many pages
// and font objects use it; standard fonts (ZapfDingbats among them) are not
// named.
TEST(VxRenderTool, SaysOncePerSubstitutedFont) {
  auto font = [](const char* name, int flags) {
    return std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + name +
           " /FirstChar 32 /LastChar 32 /Widths [250] /FontDescriptor << /Type /FontDescriptor "
           "/FontName /" +
           name + " /Flags " + std::to_string(flags) + " >> >>";
  };
  const std::string text =
      "BT /A 12 Tf 10 50 Td (Text) Tj /B 12 Tf (Text) Tj /H 12 Tf (Text) Tj /Z 12 Tf (4) Tj ET";
  const std::string resources = "<< /Font << /A 6 0 R /B 7 0 R /H 8 0 R /Z 11 0 R >> >>";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R /Resources " +
          resources + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R /Resources << /Font "
      "<< /A 9 0 R /B 10 0 R /H 8 0 R >> >> >>",
      rendertest::Stream(text),
      font("Verdana", 32),
      font("Georgia", 34),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      font("Verdana", 32),
      font("Georgia", 34),
      "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"};
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/fonts.pdf", pdfopen::BuildPdf(bodies).data));
  std::string said;
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 36 " +
                                   vxtest::ShellQuote(dir + "/fonts.pdf") + " " +
                                   vxtest::ShellQuote(dir + "/out") + " 2>&1",
                               &said),
            0);
  EXPECT_EQ(said,
            "vxrender: font Verdana is not embedded: drawn with Nimbus Sans\n"
            "vxrender: font Georgia is not embedded: drawn with Nimbus Roman\n");
}

// The PNG and PPM files hold exactly the pixels of an in-process render:
// grey pages as 8-bit grey (PGM files for PPM output), pages with colour
// as RGB.
TEST(VxRenderTool, FilesHoldTheRenderedPixels) {
  pdfopen::context_scope scope;
  struct png_case {
    const char* what;
    const char* content;
    VX_DibFormat format;
  } cases[] = {
      {"grey shades and anti-aliased edges",
       "0.3 g 10 10 47.3 61.7 re f 0.8 G 4 w 5 90 m 95 20 l S", VX_DIB_8bppIndexed},
      {"white page", "", VX_DIB_8bppIndexed},
      {"one colour stroke on grey", "0.5 g 0 0 100 100 re f 1 0 0 RG 90 90 m 91 91 l S",
       VX_DIB_Rgb},
      {"colour fill", "0 0 1 rg 20 20 60 60 re f", VX_DIB_Rgb},
  };
  VX_REQUIRE_TOOL("convert");
  for (const png_case& c : cases) {
    for (const char* format : {"png", "ppm"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + format);
      const bool png_file = !strcmp(format, "png");
      const std::string data = rendertest::OnePage(c.content);
      const std::string dir = vxtest::ScratchDir();
      ASSERT_TRUE(vxtest::WriteFile(dir + "/page.pdf", data));
      ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 -F " + format + " " +
                                   vxtest::ShellQuote(dir + "/page.pdf") + " " +
                                   vxtest::ShellQuote(dir + "/out")),
                0);
      pdfopen::open_file doc(dir + "/page.pdf");
      ASSERT_TRUE(doc.ok());
      rendertest::render_result expected = rendertest::RenderPage(doc.doc(), 0, 72);
      ASSERT_TRUE(expected.bitmap);
      const int width = expected.bitmap->GetWidth(), height = expected.bitmap->GetHeight();
      const bool grey = c.format == VX_DIB_8bppIndexed;
      const std::string file = dir + "/out-1." + (png_file ? "png" : grey ? "pgm" : "ppm");
      if (png_file) {
        std::unique_ptr<vx_dib> png = rendertest::ReadPng(file);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->GetFormat(), c.format);
        ASSERT_EQ(png->GetWidth(), width);
        ASSERT_EQ(png->GetHeight(), height);
        int differing = 0;
        for (int y = 0; y < height; y++)
          for (int x = 0; x < width; x++)
            differing += rendertest::Rgb(*png, x, y) != rendertest::Rgb(*expected.bitmap, x, y);
        EXPECT_EQ(differing, 0);
      } else {
        // The header says grey (P5) or colour (P6) and the size.
        std::string head;
        ASSERT_TRUE(vxtest::ReadFile(file, &head));
        const std::string want = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(width) +
                                 " " + std::to_string(height) + "\n255\n";
        EXPECT_EQ(head.substr(0, want.size()), want);
        EXPECT_EQ(head.size(), want.size() + (size_t)width * height * (grey ? 1 : 3));
      }
      // An outside decoder reads the same pixels from the file.
      std::string rgb;
      ASSERT_EQ(vxtest::RunCommand(
                    "convert " + vxtest::ShellQuote(file) + " -depth 8 rgb:- 2>/dev/null", &rgb),
                0);
      ASSERT_EQ(rgb.size(), (size_t)width * height * 3);
      int differing = 0;
      for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
          const uint8_t* p = (const uint8_t*)rgb.data() + ((size_t)y * width + x) * 3;
          differing +=
              ((uint32_t)p[0] << 16 | p[1] << 8 | p[2]) != rendertest::Rgb(*expected.bitmap, x, y);
        }
      EXPECT_EQ(differing, 0);
    }
  }
}

// What a page leaves out is said as a damaged page's missing parts are,
// with what it was: images past the size limits in every encoding, and
// content that cannot be read whole. A page that lost nothing says nothing.
TEST(VxRenderTool, SaysWhatWasLeftOut) {
  const std::string image =
      "vxrender: page 1: some content could not be drawn; an image left "
      "out: damaged, or past the size limits\n";
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {hostile::HugeJpeg(), image},
      {hostile::HugeJpx(), image},
      {hostile::HugeJbig2(), image},
      {hostile::HugePredictorImage(), image},
      {hostile::ContentUnread(),
       "vxrender: page 1: some content could not be drawn; page content "
       "left out: damaged, or decoding past the size limit\n"},
      {hostile::Page("0 0 1 rg 10 10 50 50 re f", "<< >>"), ""},
  };
  const std::string dir = vxtest::ScratchDir();
  for (const auto& c : cases) {
    ASSERT_TRUE(vxtest::WriteFile(dir + "/left-out.pdf", c.file));
    std::string said;
    EXPECT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 36 -F none " +
                                     vxtest::ShellQuote(dir + "/left-out.pdf") + " " +
                                     vxtest::ShellQuote(dir + "/out") + " 2>&1",
                                 &said),
              0);
    EXPECT_EQ(c.said, said);
  }
}

}  // namespace
