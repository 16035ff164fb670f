// A person fills the sample form in vxview on a virtual 96-dpi screen with
// xdotool (tests/tools/vxview_fill_test.py drives it and checks the saved
// file, its audit records, the page events and undo); here the window's
// picture after saving is held against pdftoppm's of the saved file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "viewer_fixture.h"

using namespace viewfix;

namespace {

TEST(VxViewFill, FillByHandSaveAndUndo) {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "compare", "pdftoppm", "qpdf"})
    VX_REQUIRE_TOOL(tool);
  const std::string pdf = pdfopen::Corpus("012-libreoffice-form/libreoffice-form.pdf");
  VX_REQUIRE_FILE(pdf);
  const std::string shots = vxtest::ScratchDir() + "/fill-shots";
  const std::string script = vxtest::DataDir() + "/../tools/vxview_fill_test.py";
  std::string out;
  const int code = vxtest::RunCommand(
      "env -u QT_QPA_PLATFORM timeout 300 python3 " + vxtest::ShellQuote(script) + " " + VX_VXVIEW +
          " " + vxtest::ShellQuote(vxtest::CorpusDir()) + " " + vxtest::ShellQuote(shots) + " 2>&1",
      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.rfind("PASS", 0), 0u) << out;

  // At 100 % the page stands centred in the 900 pixel window, 8 below its
  // top; the screen shows its upper 992 rows.
  std::unique_ptr<vx_dib> shot = rendertest::ReadPng(shots + "/vxview-filled.png");
  std::unique_ptr<vx_dib> oracle =
      rendertest::OracleRender("pdftoppm", shots + "/filled.pdf", 1, 96);
  ASSERT_TRUE(shot && oracle);
  const int left = (900 - oracle->GetWidth()) / 2;
  const int w = std::min(oracle->GetWidth(), 900 - left), h = std::min(992, oracle->GetHeight());
  std::unique_ptr<vx_dib> ours = Crop(*shot, vx_rect(left, 8, left + w, 8 + h));
  std::unique_ptr<vx_dib> theirs = Crop(*oracle, vx_rect(0, 0, w, h));
  ASSERT_TRUE(ours && theirs);
  // The viewer's tolerance: a pixel differs when a channel is off by more
  // than a quarter; fields included.
  int64_t differing = 0, total = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      total++;
      const uint32_t p = rendertest::Rgb(*ours, x, y), q = rendertest::Rgb(*theirs, x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (abs((int)((p >> shift) & 0xFF) - (int)((q >> shift) & 0xFF)) > 64) {
          differing++;
          break;
        }
      }
    }
  }
  EXPECT_LT((double)differing / total, 0.015) << differing << " of " << total;
}

}  // namespace
