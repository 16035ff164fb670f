// Markup against the outside tools, both ways: ours saved and checked by
// qpdf, placed against pdftotext's words and drawn by pdftoppm and mutool;
// markup that mutool wrote drawn by us, hit and deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "ca_fixture.h"
#include "ppm_page.h"

using namespace cafix;

namespace {

using ppmpage::ppm;

// Paths go through a shell, so each one is quoted before it enters a command line.
std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

struct word {
  int page;
  // In points with y growing downwards, so ymin is the top edge; PDF coordinates have to be
  // flipped before comparing.
  float xmin, ymin, xmax, ymax;
  std::string text;
};

// pdftotext -bbox: words with top-left based boxes, pages from 0.
std::vector<word> Words(const std::string& path) {
  std::string out;
  vxtest::RunCommand("pdftotext -bbox " + Q(path) + " -", &out);
  std::vector<word> words;
  // Starts at -1 so that the first page tag makes it 0. Each word then belongs to the last page
  // tag read.
  int page = -1;
  std::istringstream in(out);
  std::string line;
  std::regex re(
      "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<");
  // Works line by line, as the tool prints one word element per line. A failed command gives an
  // empty list, so callers have to check for that.
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) page++;
    std::smatch m;
    if (std::regex_search(line, m, re))
      words.push_back(
          {page, std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), m[5]});
  }
  return words;
}

// Renders page 1 at 288 dpi (4 pixels a point) with a tool.
bool Render(const std::string& tool, const std::string& pdf, const std::string& out, ppm* image) {
  std::string dir = vxtest::ScratchDir(), cmd;
  // The three tools name their output differently: mutool takes the full file name, the other two
  // a prefix to which they add the page number. All end up at the same "-1" name for a one-page
  // document. Any tool name other than the first two means mutool.
  if (tool == "ours")
    cmd =
        std::string(VX_VXRENDER) + " -r 288 -F ppm -f 1 -l 1 " + Q(pdf) + " " + Q(dir + "/" + out);
  else if (tool == "pdftoppm")
    cmd = "pdftoppm -r 288 -f 1 -l 1 " + Q(pdf) + " " + Q(dir + "/" + out);
  else
    cmd = "mutool draw -q -r 288 -o " + Q(dir + "/" + out + "-1.ppm") + " " + Q(pdf) + " 1";
  std::string report;
  if (vxtest::RunCommand(cmd + " 2>&1", &report) != 0) {
    ADD_FAILURE() << cmd << "\n" << report;
    return false;
  }
  std::string file = dir + "/" + out + "-1.ppm";
  // A grey page comes as .pgm from vxrender.
  if (!image->Read(file)) image->Read(dir + "/" + out + "-1.pgm");
  // A file that could not be read leaves no width, so this also covers a command that succeeded
  // without writing an image.
  return image->width > 0;
}

struct box_stats {
  int total = 0, yellow = 0, dark = 0;
};

// Counts pixels inside a PDF rectangle on a page 100 points high, at 4 pixels a point with y
// flipped: a top of 74 gives row (100 - 74) × 4 = 104. The margin of 2 pixels leaves out the
// partly covered edges.
box_stats Stats(const ppm& image, const pdf_rect& r) {
  box_stats s;
  for (int y = (int)((100 - r.top) * 4) + 2; y < (int)((100 - r.bottom) * 4) - 2; y++)
    for (int x = (int)(r.left * 4) + 2; x < (int)(r.right * 4) - 2; x++) {
      const unsigned char* p = image.At(x, y);
      s.total++;
      // Nearly pure yellow only. Blended pixels at glyph edges count as neither yellow nor dark,
      // so the two do not add up to the total.
      s.yellow += p[0] >= 251 && p[1] >= 251 && p[2] <= 4;
      s.dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
    }
  return s;
}

// The largest difference in any one channel, from 0 to 255, so a change of hue is not averaged
// away.
int Worst(const ppm& a, const ppm& b, int x, int y) {
  const unsigned char *p = a.At(x, y), *q = b.At(x, y);
  int worst = 0;
  for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(p[k] - q[k]));
  return worst;
}

// DiffersAround (ppm_page.h) tells whether a's pixel differs from b's
// there and from all b's neighbours: renderers may put a partly covered
// edge pixel on either side.

// The share of pixels in the box whose worst channel differs by more than
// anti-aliasing makes, leaving out those where the two renderers already
// differ on the page without its markup (their substitute fonts differ).
double Differing(const ppm& a, const ppm& b, const ppm& plain_a, const ppm& plain_b,
                 const pdf_rect& r) {
  int differ = 0, total = 0;
  for (int y = (int)((100 - r.top) * 4); y < (int)((100 - r.bottom) * 4); y++)
    for (int x = (int)(r.left * 4); x < (int)(r.right * 4); x++) {
      total++;
      // Skipped pixels have already been counted in the total, so they lower the share instead of
      // shrinking the base.
      if (Worst(plain_a, plain_b, x, y) > 96) continue;
      // Both directions must fail: if either image shows the other's colour at this pixel or next
      // to it, the pixel counts as an edge that fell one step aside.
      differ += DiffersAround(a, b, x, y) && DiffersAround(b, a, x, y);
    }
  // An empty box gives 1, the worst share, so a rectangle of no size fails the test instead of
  // passing unseen.
  return total ? (double)differ / total : 1;
}

// The drag starts before "Hello" on the second page and ends behind "Hello" on the fourth, leaving
// the first and last page without a mark. Page indexes in the code start at 0.
TEST(CA_CompareTest, UnderlinesFromPage2To4MatchTheWords) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftotext");
  std::string path = WriteTextDoc("pages.pdf", 5);
  // Kept from before the save, because saving writes to the same path.
  std::string original;
  ASSERT_TRUE(vxtest::ReadFile(path, &original));
  {
    markup_doc m(path);
    ASSERT_NE(nullptr, m.doc());
    m.Use("tool_underline");
    m.Drag(1, vx_point(13, 35), 3, vx_point(53, 35));
    for (int p = 0; p < 5; p++) EXPECT_EQ(p >= 1 && p <= 3 ? 1u : 0u, m.Markups(p).size()) << p;
    ASSERT_TRUE(m.doc()->Save(nullptr, 0));
  }
  std::string saved, report;
  ASSERT_TRUE(vxtest::ReadFile(path, &saved));
  // The old bytes must still be there, unchanged, as the beginning of the new file.
  EXPECT_EQ(original, saved.substr(0, original.size()));  // an incremental update
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + Q(path) + " 2>&1", &report)) << report;

  // Reopened: each quadrilateral within 0.5 pt of pdftotext's word.
  std::vector<word> words = Words(path);
  ASSERT_FALSE(words.empty());
  markup_doc again(path);
  int quads_checked = 0;
  for (int p = 1; p <= 3; p++) {
    auto made = again.Markups(p);
    ASSERT_EQ(1u, made.size());
    pdf_array* q = made[0]->GetAnnotDict()->GetArray("QuadPoints");
    ASSERT_NE(nullptr, q);
    // Page 2 and 3: both lines; page 4: "Hello" alone.
    EXPECT_EQ(p == 3 ? 8 : 16, q->GetCount()) << p;
    // Takes whole quads only. The smallest and largest values of the four corners make the check
    // independent of the order in which they are stored.
    for (int i = 0; i + 8 <= q->GetCount(); i += 8) {
      float xs[4] = {q->GetNumber(i), q->GetNumber(i + 2), q->GetNumber(i + 4),
                     q->GetNumber(i + 6)};
      float ys[4] = {q->GetNumber(i + 1), q->GetNumber(i + 3), q->GetNumber(i + 5),
                     q->GetNumber(i + 7)};
      float xmin = *std::min_element(xs, xs + 4), xmax = *std::max_element(xs, xs + 4);
      float ymin = 100 - *std::max_element(ys, ys + 4), ymax = 100 - *std::min_element(ys, ys + 4);
      const word* match = nullptr;
      // The lookup allows 1 point and the checks below only 0.5, so a slightly misplaced quad
      // still finds its word and the failure names it. Both lines start at the same x, so the
      // lower edge is needed to tell them apart.
      for (const word& w : words)
        if (w.page == p && std::abs(w.xmin - xmin) < 1 && std::abs(w.ymax - ymax) < 1) match = &w;
      ASSERT_NE(nullptr, match) << "page " << p << " quad " << i / 8;
      EXPECT_NEAR(match->xmin, xmin, 0.5) << match->text;
      EXPECT_NEAR(match->xmax, xmax, 0.5) << match->text;
      EXPECT_NEAR(match->ymin, ymin, 0.5) << match->text;
      EXPECT_NEAR(match->ymax, ymax, 0.5) << match->text;
      quads_checked++;
    }
  }
  // Two lines on each of the first two marked pages and one on the last: 2 + 2 + 1.
  EXPECT_EQ(5, quads_checked);
}

TEST(CA_CompareTest, OurHighlightsDrawAlikeEverywhere) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  std::string path = WriteTextDoc("highlight.pdf", 1);
  // Drawn before the markup is saved into the same file; afterwards the plain page could no longer
  // be rendered from it.
  ppm plain_ours, plain_poppler, plain_mupdf;
  ASSERT_TRUE(Render("ours", path, "plain-ours", &plain_ours));
  ASSERT_TRUE(Render("pdftoppm", path, "plain-poppler", &plain_poppler));
  ASSERT_TRUE(Render("mutool", path, "plain-mupdf", &plain_mupdf));
  std::vector<pdf_rect> rects;
  {
    markup_doc m(path);
    m.Use("tool_highlight");
    m.Drag(0, vx_point(13, 35), 0, vx_point(53, 35));
    m.Drag(0, vx_point(13, 65), 0, vx_point(57, 65));
    auto made = m.Markups(0);
    ASSERT_EQ(2u, made.size());
    // The rectangles are copied out because the annotations belong to the document, which is
    // closed at the end of this block, while the images are compared later.
    for (CCA_Annot* a : made) rects.push_back(a->GetRect());
    ASSERT_TRUE(m.doc()->Save(nullptr, 0));
  }
  ppm ours, poppler, mupdf;
  ASSERT_TRUE(Render("ours", path, "hl-ours", &ours));
  ASSERT_TRUE(Render("pdftoppm", path, "hl-poppler", &poppler));
  ASSERT_TRUE(Render("mutool", path, "hl-mupdf", &mupdf));
  for (const pdf_rect& r : rects) {
    for (const ppm* theirs : {&poppler, &mupdf}) {
      SCOPED_TRACE(theirs == &poppler ? "pdftoppm" : "mutool");
      // The comparison uses the same pixel coordinates in both images, so differing sizes have to
      // stop the test here.
      ASSERT_EQ(ours.width, theirs->width);
      ASSERT_EQ(ours.height, theirs->height);
      box_stats s = Stats(*theirs, r);
      // Yellow around the glyphs, and the glyphs multiplied to dark.
      EXPECT_GT(s.yellow, s.total / 3);
      EXPECT_GT(s.dark, s.total / 50);
      // Each renderer is measured against its own plain page, so that the font differences left
      // out are its own.
      const ppm& plain_theirs = theirs == &poppler ? plain_poppler : plain_mupdf;
      EXPECT_LT(Differing(ours, *theirs, plain_ours, plain_theirs, r), 0.01);
    }
    box_stats s = Stats(ours, r);
    EXPECT_GT(s.yellow, s.total / 3);
    EXPECT_GT(s.dark, s.total / 50);
  }
}

// Has to be called before the menu opens, since the menu holds up the caller until it closes. The
// timer fires inside the menu's own event loop, picks the entry and confirms it with Return. The
// flag is written through a pointer, so it has to outlive the timer; it stays false if no menu is
// open by then.
void PickDeleteSoon(bool* seen) {
  QTimer::singleShot(100, [seen] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    *seen = true;
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("Delete")) menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

TEST(CA_CompareTest, MutoolMarkupIsDrawnHitAndDeleted) {
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("qpdf");
  std::string dir = vxtest::ScratchDir();
  std::string in = WriteTextDoc("mutool-in.pdf", 1), out = dir + "/mutool-out.pdf";
  // Two highlights (one over both lines) and an underline, in MuPDF's
  // top-down page space.
  std::string script = dir + "/markup.js";
  // The quads follow the text lines in top-down coordinates: 25.86 to 44.14 for the first, 55.86
  // to 74.14 for the second. That leaves a gap around y 50 which belongs to the highlight's
  // rectangle but to neither quad.
  vxtest::WriteFile(script,
                    "var doc = new PDFDocument(scriptArgs[0]);\n"
                    "var page = doc.loadPage(0);\n"
                    "var h = page.createAnnotation('Highlight');\n"
                    "h.setColor([1, 1, 0]);\n"
                    "h.setQuadPoints([[10, 25.86, 55.56, 25.86, 10, 44.14, 55.56, 44.14],\n"
                    "                 [10, 55.86, 57.78, 55.86, 10, 74.14, 57.78, 74.14]]);\n"
                    "h.update();\n"
                    "var u = page.createAnnotation('Underline');\n"
                    "u.setColor([1, 0, 0]);\n"
                    "u.setQuadPoints([[60, 80, 90, 80, 60, 95, 90, 95]]);\n"
                    "u.update();\n"
                    "doc.save(scriptArgs[1], 'incremental');\n");
  std::string report;
  ASSERT_EQ(0, vxtest::RunCommand("mutool run " + Q(script) + " " + Q(in) + " " + Q(out) + " 2>&1",
                                  &report))
      << report;

  ppm ours, poppler, plain_ours, plain_poppler;
  ASSERT_TRUE(Render("ours", in, "mu-plain-ours", &plain_ours));
  ASSERT_TRUE(Render("pdftoppm", in, "mu-plain-poppler", &plain_poppler));
  ASSERT_TRUE(Render("ours", out, "mu-ours", &ours));
  ASSERT_TRUE(Render("pdftoppm", out, "mu-poppler", &poppler));
  markup_doc m(out);
  ASSERT_NE(nullptr, m.doc());
  auto made = m.Markups(0);
  ASSERT_EQ(2u, made.size());
  for (CCA_Annot* a : made) {
    SCOPED_TRACE(a->GetType().c_str());
    // The plain images come from the input file and the marked ones from mutool's output, so the
    // remaining difference is due to the markup.
    EXPECT_LT(Differing(ours, poppler, plain_ours, plain_poppler, a->GetRect()), 0.01);
  }

  CCA_Annot* highlight = made[0]->GetType() == "Highlight" ? made[0] : made[1];
  IRF_AnnotHandler* handler = highlight->GetAnnotHandler();
  ASSERT_NE(nullptr, handler);
  struct row {
    vx_point at;
    int hit;
  };
  // On each line, between the lines, and inside Rect beside the quads.
  for (const row& r : {row{vx_point(30, 35), 1}, row{vx_point(30, 65), 1}, row{vx_point(30, 50), 0},
                       row{vx_point(7, 35), 0}}) {
    EXPECT_EQ(r.hit, handler->OnHitTest(m.view(0), highlight, r.at)) << r.at.x << "," << r.at.y;
  }

  bool seen = false;
  PickDeleteSoon(&seen);
  _RF_PointerInfo info;
  // Returns after the menu has closed, so the flag and the page can be checked at once.
  m.doc()->OnRButtonDown(m.view(0), info, vx_point(30, 35));
  EXPECT_TRUE(seen);
  // Asked for anew, because the earlier list still holds the pointer to the deleted highlight.
  auto left = m.Markups(0);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(vx_string("Underline"), left[0]->GetType());
  ASSERT_TRUE(m.doc()->Save(nullptr, 0));
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + Q(out) + " 2>&1", &report)) << report;
  std::string shown;
  // An outside reader confirms that the deletion reached the saved file, not just the open
  // document.
  vxtest::RunCommand("mutool show " + Q(out) + " pages/1/Annots 2>&1", &shown);
  EXPECT_EQ(std::string::npos, shown.find("Highlight")) << shown;
}

}  // namespace
