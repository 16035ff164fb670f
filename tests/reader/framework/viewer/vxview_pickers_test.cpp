// A person fills a generated form's date, time, dictionary and picture
// fields in vxview through their pickers and the file dialog, driven by
// xdotool on a virtual screen (tests/tools/vxview_pickers_test.py drives it
// and checks the saved file with qpdf, md5sum and pdfimages); the open
// pickers are kept as screenshots.
#include <gtest/gtest.h>

#include "viewer_fixture.h"

namespace {

TEST(VxViewPickers, DateTimeDictionaryAndPictureByHand) {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "qpdf", "pdfimages", "md5sum"})
    VX_REQUIRE_TOOL(tool);
  const std::string shots = vxtest::ScratchDir() + "/picker-shots";
  const std::string script = vxtest::DataDir() + "/../tools/vxview_pickers_test.py";
  std::string out;
  const int code = vxtest::RunCommand("env -u QT_QPA_PLATFORM timeout 300 python3 " +
                                          vxtest::ShellQuote(script) + " " + VX_VXVIEW + " " +
                                          vxtest::ShellQuote(shots) + " 2>&1",
                                      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.rfind("PASS", 0), 0u) << out;
  for (const char* shot : {"date-picker", "time-picker", "dictionary-picker", "file-dialog"})
    EXPECT_TRUE(vxtest::RequireFile(shots + "/" + shot + ".png")) << shot;
}

}  // namespace
