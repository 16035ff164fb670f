// The open list of the sample form's "site" combo box in vxview on a
// virtual screen lies over the date field below it: the screenshot's
// region of that field changes when the list opens (the list's rows
// "Boston" and "Lyon" show there, not the field's own picture).
#include <gtest/gtest.h>

#include "../framework/viewer/viewer_fixture.h"
#include "render/render_test_util.h"
#include "viewer_wait.h"

namespace {

// The sample's Letter page at 100 % on a 96-dpi screen, centred in the
// 900 pixel wide page area, 8 pixels below its top.
int X(double x) { return (int)(42 + x * 96 / 72 + 0.5); }
int Y(double y) { return (int)(8 + (792 - y) * 96 / 72 + 0.5); }

TEST(VxViewCombo, OpenListLiesOverTheFieldBelow) {
  for (const char* tool : {"xvfb-run", "xdotool", "import", "qpdf"}) VX_REQUIRE_TOOL(tool);
  VX_REQUIRE_FILE(VX_SAMPLE_FORM);
  const std::string dir = vxtest::ScratchDir() + "/combo-over";
  ASSERT_EQ(0, vxtest::RunCommand("rm -rf " + vxtest::ShellQuote(dir) + " && mkdir -p " +
                                  vxtest::ShellQuote(dir) + " && cp " +
                                  vxtest::ShellQuote(VX_SAMPLE_FORM) + " " +
                                  vxtest::ShellQuote(dir + "/sample.pdf")));
  // The combo box "site" stands at [230 640 430 660], the date field
  // "birth_date" at [230 610 350 630] right below it.
  const std::string open = std::to_string(X(420)) + " " + std::to_string(Y(650));
  const std::string script = "cd " + vxtest::ShellQuote(dir) + "\n" + VX_VXVIEW +
                             " -b -z 1 -s 900x1000 sample.pdf 2> err.txt &\n"
                             "pid=$!\n"
                             "win=$(timeout 90 xdotool search --sync --name 'page 1/3' | head -1)\n"
                             "sleep 1.5; import -window root closed.png\n"
                             "xdotool mousemove " +
                             open +
                             " click 1; sleep 1.5; import -window root open.png\n"
                             "xdotool key --window $win ctrl+q\n" +
                             std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(0, viewfix::RunOnScreen(script, &out, "1000x1100x24")) << out;
  std::unique_ptr<vx_dib> closed = rendertest::ReadPng(dir + "/closed.png");
  std::unique_ptr<vx_dib> opened = rendertest::ReadPng(dir + "/open.png");
  ASSERT_TRUE(closed && opened) << out;
  // The date field's inside, its border left out.
  const vx_rect field(X(232), Y(628), X(348), Y(612));
  int changed = 0;
  for (int y = field.top; y < field.bottom; y++)
    for (int x = field.left; x < field.right; x++)
      changed += rendertest::Rgb(*closed, x, y) != rendertest::Rgb(*opened, x, y);
  const int area = field.Width() * field.Height();
  EXPECT_GT(changed, area / 4) << changed << " of " << area << " pixels; " << dir;
}

}  // namespace
