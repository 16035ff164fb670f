// vxview with a form on a virtual 96-dpi screen: a click focuses the
// field under it, Tab moves by the reading-order row rule, a click on
// blank page leaves the field, the viewer keys still work, and what the
// window shows matches pdftoppm.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "viewer_fixture.h"
#include "viewer_wait.h"

using namespace viewfix;

namespace {

// Qt's platform libraries keep a few allocations to the end of the
// process; only those are excused.
std::string SanitizerEnv() {
  const std::string supp = vxtest::ScratchDir() + "/form-qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  return "LSAN_OPTIONS=suppressions=" + supp + " ";
}

struct field_box {
  std::string name;
  double left, bottom, right, top;
  double cx() const { return (left + right) / 2; }
  double cy() const { return (bottom + top) / 2; }
};

// The widget rectangles of the first page as qpdf reports them.
std::vector<field_box> QpdfFields(const std::string& pdf) {
  std::string out;
  vxtest::RunCommand("qpdf --json " + vxtest::ShellQuote(pdf), &out);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::istringstream in(out);
  std::string errors;
  std::vector<field_box> boxes;
  if (!Json::parseFromStream(builder, in, &root, &errors)) return boxes;
  const Json::Value& objects = root["qpdf"][1];
  for (const Json::Value& field : root["acroform"]["fields"]) {
    if (field["pageposfrom1"].asInt() != 1) continue;
    const Json::Value& rect =
        objects["obj:" + field["annotation"]["object"].asString()]["value"]["/Rect"];
    if (rect.size() != 4) continue;
    boxes.push_back({field["fullname"].asString(), rect[0].asDouble(), rect[1].asDouble(),
                     rect[2].asDouble(), rect[3].asDouble()});
  }
  return boxes;
}

// Reading order: rows by vertical centre (top first), then columns by
// horizontal centre, each within 10 points.
std::vector<field_box> ReadingOrder(std::vector<field_box> boxes) {
  std::stable_sort(boxes.begin(), boxes.end(), [](const field_box& a, const field_box& b) {
    if (std::fabs(a.cy() - b.cy()) > 10) return a.cy() > b.cy();
    return a.cx() < b.cx() - 10;
  });
  return boxes;
}

TEST(VxViewForm, ClickTabAndBlankReachTheFields) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("qpdf");
  const std::string pdf = pdfopen::Corpus("012-libreoffice-form/libreoffice-form.pdf");
  VX_REQUIRE_FILE(pdf);
  std::vector<field_box> order = ReadingOrder(QpdfFields(pdf));
  auto last = std::find_if(order.begin(), order.end(),
                           [](const field_box& b) { return b.name == "Last Name"; });
  ASSERT_NE(last, order.end());
  // The next widget of another field in reading order.
  std::string next;
  for (auto it = last + 1; it != order.end() && next.empty(); ++it)
    if (it->name != last->name) next = it->name;
  ASSERT_FALSE(next.empty());
  // At 100 % on a 96-dpi screen the page stands 8 pixels in from the
  // window's corner; a point is 4/3 of a pixel.
  const double page_height = 841.89, scale = 96.0 / 72.0;
  const int click_x = (int)std::lround(8 + last->cx() * scale);
  const int click_y = (int)std::lround(8 + (page_height - last->cy()) * scale);
  const std::string dir = vxtest::ScratchDir();
  const std::string events = dir + "/form-events.txt", err = dir + "/form-err.txt";
  std::string script = "cd " + vxtest::ShellQuote(dir) + "\n" + SanitizerEnv() +
                       std::string(VX_VXVIEW) + " -b" + std::string(" -E -s 800x1000 -z 1 ") +
                       vxtest::ShellQuote(pdf) + " >" + vxtest::ShellQuote(events) + " 2>" +
                       vxtest::ShellQuote(err) +
                       " &\n"
                       "pid=$!\n"
                       "win=$(timeout 30 xdotool search --sync --name 'page 1/')\n"
                       "sleep 1\n"
                       "xdotool mousemove --window $win " +
                       std::to_string(click_x) + " " + std::to_string(click_y) +
                       " click 1; sleep 1\n"
                       "import -window root form-shot.png\n"
                       "xdotool key --window $win Tab; sleep 0.5\n"
                       "xdotool mousemove --window $win 600 800 click 1; sleep 0.5\n"
                       "xdotool key --window $win Next; sleep 0.5\n"
                       "echo \"title=$(xdotool getwindowname $win)\"\n"
                       "xdotool key --window $win ctrl+q 2>/dev/null\n" +
                       std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(RunOnScreen(script, &out, "1024x1100x24"), 0) << out;
  std::string printed, errors;
  vxtest::ReadFile(events, &printed);
  vxtest::ReadFile(err, &errors);
  // Only the page's events count here, not where the window's controls stand.
  std::string events_only;
  for (size_t at = 0; at < printed.size();) {
    size_t end = printed.find('\n', at);
    end = end == std::string::npos ? printed.size() : end + 1;
    if (printed.compare(at, 8, "control ") != 0) events_only += printed.substr(at, end - at);
    at = end;
  }
  printed = events_only;
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_NE(out.find("title=libreoffice-form.pdf — page 1/1 — 100%"), std::string::npos) << out;
  const std::string expected = "fieldSetFocus Last Name\nfieldKillFocus Last Name\nfieldSetFocus " +
                               next + "\nfieldKillFocus " + next + "\n";
  EXPECT_EQ(printed, expected) << errors;
  // The focused field changes nothing visible yet: the page is pdftoppm's.
  std::unique_ptr<vx_dib> shot = rendertest::ReadPng(dir + "/form-shot.png");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", pdf, 1, 96);
  ASSERT_TRUE(shot && oracle);
  const int w = std::min(792, oracle->GetWidth()), h = std::min(992, oracle->GetHeight());
  std::unique_ptr<vx_dib> ours = Crop(*shot, vx_rect(8, 8, 8 + w, 8 + h));
  std::unique_ptr<vx_dib> theirs = Crop(*oracle, vx_rect(0, 0, w, h));
  ASSERT_TRUE(ours && theirs);
  // Text edges are smoothed differently; a pixel differs when a channel
  // is off by more than a quarter. The focused field's box is left out.
  const vx_rect focused((int)(last->left * scale) - 4, (int)((page_height - last->top) * scale) - 4,
                        (int)(last->right * scale) + 4,
                        (int)((page_height - last->bottom) * scale) + 4);
  int64_t differing = 0, total = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if (x >= focused.left && x < focused.right && y >= focused.top && y < focused.bottom)
        continue;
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
