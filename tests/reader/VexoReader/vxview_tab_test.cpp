// Passing through the sample form's first page with Tab in vxview on a
// virtual screen (text, combo, date, radio, check box and the multi-line
// field, on to the next page's first field), typing nothing, and saving
// with Ctrl+S changes nothing:
// the multi-line field keeps its line ends, the document is not marked
// modified, and no revision is written (cmp with the original).
#include <gtest/gtest.h>

#include "../framework/viewer/viewer_fixture.h"
#include "viewer_wait.h"

namespace {

TEST(VxViewTab, TabThroughTheFieldsAndSaveLeavesTheFileAlone) {
  for (const char* tool : {"xvfb-run", "xdotool", "cmp"}) VX_REQUIRE_TOOL(tool);
  VX_REQUIRE_FILE(VX_SAMPLE_FORM);
  const std::string dir = vxtest::ScratchDir() + "/tab-through";
  const std::string file = dir + "/sample.pdf";
  ASSERT_EQ(
      0, vxtest::RunCommand("rm -rf " + vxtest::ShellQuote(dir) + " && mkdir -p " +
                            vxtest::ShellQuote(dir) + " && cp " +
                            vxtest::ShellQuote(VX_SAMPLE_FORM) + " " + vxtest::ShellQuote(file)));
  // Libraries below Qt keep memory to the end of the process.
  const std::string supp = dir + "/qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  // Seven Tabs: the first page's six fields, then the second page's first.
  const std::string script =
      "cd " + vxtest::ShellQuote(dir) + "\nLSAN_OPTIONS=suppressions=" + supp + " " + VX_VXVIEW +
      " -b -E -z 1 -s 900x1000 sample.pdf > events.txt 2> err.txt &\n"
      "pid=$!\n"
      "win=$(timeout 90 xdotool search --sync --name 'page 1/3' | head -1)\n"
      "sleep 1\n"
      "for i in $(seq 7); do xdotool key --window $win Tab; sleep 0.1; done\n"
      "xdotool key --window $win ctrl+s\n"
      "i=0; while ! grep -q 'save' err.txt && [ $i -lt 120 ]; do sleep 0.5; i=$((i+1)); done\n"
      "xdotool key --window $win ctrl+q\n" +
      std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(0, viewfix::RunOnScreen(script, &out, "1000x1100x24")) << out;
  std::string events, errors;
  vxtest::ReadFile(dir + "/events.txt", &events);
  vxtest::ReadFile(dir + "/err.txt", &errors);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  // The multi-line field was passed through.
  EXPECT_NE(events.find("fieldSetFocus demographics.history"), std::string::npos) << events;
  EXPECT_NE(events.find("fieldSetFocus visit.date"), std::string::npos) << events;
  EXPECT_NE(errors.find("no changes to save"), std::string::npos) << errors;
  std::string cmp;
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(VX_SAMPLE_FORM) + " " +
                                      vxtest::ShellQuote(file) + " 2>&1",
                                  &cmp))
      << cmp << errors;
}

}  // namespace
