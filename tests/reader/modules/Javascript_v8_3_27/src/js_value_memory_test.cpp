// A long value costs memory in proportion to its own size, not a laid-out
// word per character for text the field cannot show; its appearance looks
// exactly as it did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../../pdf/pdf_open_test_util.h"
#include "js_form_fixture.h"
#include "test_support.h"

namespace {

using jsform::Out;
using jsform::Sh;

// One page: a single-line field t (left-aligned) and a multi-line field m,
// both at 10 points.
std::string WriteFields(const std::string& name) {
  const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R /DA (/Helv 10 Tf 0 g) ";
  std::vector<std::string> o = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 6 0 R >> >> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [4 0 R 5 0 R] >>",
      "<< " + w + "/FT /Tx /T (t) /Rect [20 360 270 380] >>",
      "<< " + w + "/FT /Tx /Ff 4096 /T (m) /Rect [20 20 380 340] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(o, "/Root 1 0 R").data);
  return path;
}

// The value of `length` characters the script gives the field: words of
// varied lengths, so that lines wrap as text does.
std::string Assignment(const char* field, int length) {
  return std::string(
             "var words = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do "
             "eiusmod tempor '; var v = words.repeat(Math.ceil(") +
         std::to_string(length) + " / words.length)).slice(0, " + std::to_string(length) +
         "); getField('" + field + "').value = v;\n";
}

// vxjs's figure "key=" from its -m report.
long Figure(const std::string& out, const std::string& key) {
  size_t at = out.find("\n" + key + "=");
  if (at == std::string::npos) return -1;
  return std::stol(out.substr(at + key.size() + 2));
}

TEST(LongValueMemory, PeakIsASmallMultipleOfTheValue) {
  std::string in = WriteFields("memory.pdf");
  std::string script = vxtest::ScratchDir() + "/memory.js";
  const int kLength = 1000000;
  for (const char* field : {"t", "m"}) {
    SCOPED_TRACE(field);
    long peak[2];
    for (int big : {0, 1}) {
      vxtest::WriteFile(script, Assignment(field, big ? kLength : 10));
      std::string out;
      // Under the address sanitizer freed blocks would wait in its
      // quarantine and count as held.
      int status = vxtest::RunCommand("ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" " +
                                          std::string(VX_VXJS) + " -m " + Sh(in) + " " +
                                          Sh(script) + " 2>&1",
                                      &out);
      ASSERT_EQ(0, status) << out.substr(0, 2000);
      peak[big] = Figure(out, "peak_kib");
      ASSERT_GT(peak[big], 0) << out.substr(0, 2000);
    }
    // The value held as wide characters is 4 bytes a character; the script
    // engine, the field's text, the records and the appearance each keep
    // their copy. Laying out every character cost 62 bytes each.
    long extra = (peak[1] - peak[0]) * 1024;
    EXPECT_LT(extra, 8L * 4 * kLength) << peak[0] << " KiB, then " << peak[1] << " KiB";
  }
}

// A value far longer than a field shows gives the picture that the part of
// it that shows gives (pdftoppm draws both).
TEST(LongValueMemory, AppearanceShowsWhatTheFullLayoutShowed) {
  std::string in = WriteFields("look.pdf");
  std::string dir = vxtest::ScratchDir();
  std::string script = dir + "/look.js";
  struct {
    const char* field;
    int shown;  // characters that fill (and overflow) the field
  } rows[] = {{"t", 400}, {"m", 40000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    std::string pictures[2];
    for (int big : {0, 1}) {
      std::string out = dir + "/look-" + row.field + std::to_string(big) + ".pdf";
      vxtest::WriteFile(script, Assignment(row.field, big ? 1000000 : row.shown));
      std::string text;
      ASSERT_EQ(0, vxtest::RunCommand(std::string(VX_VXJS) + " -o " + Sh(out) + " " + Sh(in) + " " +
                                          Sh(script) + " 2>&1",
                                      &text))
          << text.substr(0, 2000);
      std::string prefix = dir + "/look-" + row.field + std::to_string(big);
      Out("pdftoppm -r 96 -f 1 -l 1 " + Sh(out) + " " + Sh(prefix));
      ASSERT_TRUE(vxtest::ReadFile(prefix + "-1.ppm", &pictures[big]));
      ASSERT_GT(pictures[big].size(), 1000u);
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
  }
  // And the text shows: pdftotext finds the value's start in the field.
  std::string text = Out("pdftotext -f 1 -l 1 " + Sh(dir + "/look-t1.pdf") + " -");
  EXPECT_NE(std::string::npos, text.find("lorem ipsum dolor")) << text.substr(0, 500);
}

}  // namespace
