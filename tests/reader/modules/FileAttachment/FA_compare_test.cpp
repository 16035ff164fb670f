// Every icon in every rotation, drawn by us, pdftoppm and mutool alike:
// within 1 % of the pixels of each annotation's box, both ways.
#include "fa_fixture.h"
#include "ppm_page.h"

using namespace fafix;

namespace {

using ppmpage::ppm;

// The three belong together: 144 dpi is 2 pixels per point of 1/72 inch, and the page is 300
// points square. A new resolution needs a new kPx as well.
const int kDpi = 144, kPx = 2, kPage = 300;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Draws page 1 into the scratch folder as `out`-1.ppm. Our renderer and pdftoppm get a prefix and
// add the page number themselves; mutool gets the full name.
bool Render(const std::string& tool, const std::string& pdf, const std::string& out, ppm* image) {
  std::string dir = vxtest::ScratchDir(), cmd, r = std::to_string(kDpi);
  if (tool == "ours")
    cmd = std::string(VX_VXRENDER) + " -r " + r + " -F ppm -f 1 -l 1 " + Q(pdf) + " " +
          Q(dir + "/" + out);
  else if (tool == "pdftoppm")
    cmd = "pdftoppm -r " + r + " -f 1 -l 1 " + Q(pdf) + " " + Q(dir + "/" + out);
  else
    cmd = "mutool draw -q -r " + r + " -o " + Q(dir + "/" + out + "-1.ppm") + " " + Q(pdf) + " 1";
  std::string report;
  // Error output is merged in, so a failing tool's own message appears in the test report.
  if (vxtest::RunCommand(cmd + " 2>&1", &report) != 0) {
    ADD_FAILURE() << cmd << "\n" << report;
    return false;
  }
  std::string file = dir + "/" + out + "-1.ppm";
  image->Read(file);
  // When this variable names a folder the image is also kept there for viewing; a failed copy does
  // not fail the test.
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep)
    vxtest::RunCommand("mkdir -p " + Q(keep) + " && cp " + Q(file) + " " + Q(keep) + " 2>/dev/null",
                       nullptr);
  return image->width > 0;
}

double Differing(const ppm& a, const ppm& b, const pdf_rect& r, int* inked) {
  return ppmpage::Differing(a, b, r.left, r.bottom, r.right, r.top, kPage, kPx, inked);
}

TEST(FA_CompareTest, IconsInEveryRotationDrawAlike) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("qpdf");
  const char* const icons[] = {"Graph", "Paperclip", "PushPin", "Tag"};
  const int rotations[] = {0, 90, 180, -90};
  std::vector<std::string> bodies, names;
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) {
      // Boxes of 40 by 30 on a 70-point grid never overlap, and the last ends at 270 by 260,
      // inside the page. Unequal sides make a wrong quarter turn visible.
      int x = 20 + k * 70, y = 20 + i * 70;
      // Printable, without NoZoom, so every renderer scales it alike.
      bodies.push_back("<< /Type /Annot /Subtype /FileAttachment /F 4 /Rect [" + std::to_string(x) +
                       " " + std::to_string(y) + " " + std::to_string(x + 40) + " " +
                       std::to_string(y + 30) + "] /FS << /Type /Filespec /F (a.txt) >> /Name /" +
                       icons[i] + " /Rotate " + std::to_string(rotations[k]) +
                       (k % 2 ? " /C [0 0.4 1]" : "") + " >>");
      names.push_back(std::string(icons[i]) + " " + std::to_string(rotations[k]));
    }
  std::string path = PageDoc("fa_icons.pdf", kPage, kPage, "", "", bodies);
  std::vector<pdf_rect> rects;
  {
    fa_doc t(path);
    auto annots = t.Annots<CFA_Annot>();
    ASSERT_EQ(16u, annots.size());
    // The bodies carry no AP, so the appearances must be generated and saved before the tools read
    // the file. The rectangles are gathered in the order of `names`, as the loop below indexes
    // both.
    for (CFA_Annot* a : annots) {
      ASSERT_TRUE(a->ResetAppearance());
      rects.push_back(a->GetRect());
    }
    ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  }
  std::string report;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + Q(path) + " 2>&1", &report)) << report;
  ppm ours, poppler, mupdf;
  ASSERT_TRUE(Render("ours", path, "fa-ours", &ours));
  ASSERT_TRUE(Render("pdftoppm", path, "fa-poppler", &poppler));
  ASSERT_TRUE(Render("mutool", path, "fa-mupdf", &mupdf));
  for (size_t i = 0; i < rects.size(); i++) {
    SCOPED_TRACE(names[i]);
    int inked = 0, theirs = 0;
    EXPECT_LT(Differing(ours, poppler, rects[i], &inked), 0.01);
    EXPECT_LT(Differing(poppler, ours, rects[i], &theirs), 0.01);
    // Two blank boxes would agree perfectly, so each side must also show some ink.
    EXPECT_GT(inked, 20);
    EXPECT_GT(theirs, 20);
    EXPECT_LT(Differing(ours, mupdf, rects[i], &inked), 0.01);
    EXPECT_LT(Differing(mupdf, ours, rects[i], &theirs), 0.01);
    EXPECT_GT(theirs, 20);
  }
}

}  // namespace
