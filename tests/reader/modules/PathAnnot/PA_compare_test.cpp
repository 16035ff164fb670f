// Lines and ink against the outside tools, both ways: ours (every ending,
// widths 1 to 5, moved lines, ink as drawn and moved) drawn by pdftoppm,
// mutool and us alike and checked by qpdf; lines and ink that mutool wrote
// drawn by us alike, hit and moved.
#include <math.h>

#include <sstream>

#include "pa_fixture.h"
#include "ppm_page.h"

using namespace pafix;

namespace {

using ppmpage::ppm;

// These two must agree: a point is 1/72 inch, so 144 dpi gives 2 pixels a point. Compare hands kPx
// to the pixel comparison, and with a different kDpi it would look at the wrong part of the image.
const int kDpi = 144, kPx = 2;  // pixels a point

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// The three command lines are built so that the picture lands in `out`-1.ppm: pdftoppm is given
// the stem and adds the page number and extension itself, while mutool is told the full name. A
// tool name other than "ours" and "pdftoppm" runs mutool.
bool Render(const std::string& tool, const std::string& pdf, const std::string& out, ppm* image,
            int dpi = kDpi) {
  std::string dir = vxtest::ScratchDir(), cmd, r = std::to_string(dpi);
  if (tool == "ours")
    cmd = std::string(VX_VXRENDER) + " -r " + r + " -F ppm -f 1 -l 1 " + Q(pdf) + " " +
          Q(dir + "/" + out);
  else if (tool == "pdftoppm")
    cmd = "pdftoppm -r " + r + " -f 1 -l 1 " + Q(pdf) + " " + Q(dir + "/" + out);
  else
    cmd = "mutool draw -q -r " + r + " -o " + Q(dir + "/" + out + "-1.ppm") + " " + Q(pdf) + " 1";
  std::string report;
  if (vxtest::RunCommand(cmd + " 2>&1", &report) != 0) {
    ADD_FAILURE() << cmd << "\n" << report;
    return false;
  }
  std::string file = dir + "/" + out + "-1.ppm";
  // The second read tries a grey .pgm when the .ppm can't be read. Neither outcome is acted on
  // here; the width tested at the end decides whether a picture was loaded.
  if (!image->Read(file)) image->Read(dir + "/" + out + "-1.pgm");
  // Kept for a person to look at when a folder is named.
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep)
    vxtest::RunCommand("mkdir -p " + Q(keep) + " && cp " + Q(file) + " " + Q(keep) + " 2>/dev/null",
                       nullptr);
  return image->width > 0;
}

// The defaults are failing values: a share of 1 breaks the 0.01 limit and 0 inked pixels breaks
// the minimum, so a result that was never filled in can't pass.
struct box_result {
  double differing = 1;
  int inked = 0;
};

// The share of pixels of the rectangle (grown by a point) that differ
// beyond anti-aliasing, and how many pixels `a` inks there.
box_result Compare(const ppm& a, const ppm& b, pdf_rect r) {
  box_result out;
  out.differing =
      ppmpage::Differing(a, b, r.left, r.bottom, r.right, r.top, kPage, kPx, &out.inked);
  return out;
}

struct three {
  ppm ours, poppler, mupdf;
  // Stops at the first tool that fails, leaving the later images empty, so callers assert on the
  // result before they call Expect. The name becomes part of the file names, so two loads in one
  // scratch folder need different names.
  bool Load(const std::string& pdf, const std::string& name) {
    return Render("ours", pdf, name + "-ours", &ours) &&
           Render("pdftoppm", pdf, name + "-poppler", &poppler) &&
           Render("mutool", pdf, name + "-mupdf", &mupdf);
  }
  // Ours beside each outside tool, and the tools beside ours.
  void Expect(pdf_rect r, const std::string& what) {
    SCOPED_TRACE(what);
    // Compare counts the ink of its first argument, so swapping the arguments gives the ink of the
    // other renderer. c.inked counts our own ink in the same rectangle, as a.inked does, and isn't
    // checked again.
    box_result a = Compare(ours, poppler, r), b = Compare(poppler, ours, r),
               c = Compare(ours, mupdf, r), d = Compare(mupdf, ours, r);
    EXPECT_LT(a.differing, 0.01);
    EXPECT_LT(b.differing, 0.01);
    EXPECT_LT(c.differing, 0.01);
    EXPECT_LT(d.differing, 0.01);
    // Two blank pictures would agree perfectly, so some ink is demanded from all three renderers
    // as well.
    EXPECT_GT(a.inked, 4);
    EXPECT_GT(b.inked, 4);
    EXPECT_GT(d.inked, 4);
  }
};

// qpdf exits with a non-zero code for warnings as well as for errors, so a file it can read but
// complains about fails here too.
void ExpectQpdfCheck(const std::string& path) {
  std::string report;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + Q(path) + " 2>&1", &report)) << report;
}

// The row loop below runs to 9 and indexes this table, so its limit has to change along with the
// number of names.
const char* const kEndings[] = {"Square",     "Circle",       "Diamond", "OpenArrow", "ClosedArrow",
                                "ROpenArrow", "RClosedArrow", "Slash",   "Butt"};

TEST(PA_CompareTest, OurLinesAndMovedLinesDrawAlike) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  std::string path = WriteDoc("lines_compare.pdf");
  std::vector<std::string> names;
  {
    annot_doc t(path);
    // Makes 45 lines, and names grows in the same order, so index i is row i / 5 and width i % 5 +
    // 1: index 7 is "Circle width 3". The checks after reopening rely on the page listing the
    // lines in this order.
    for (int row = 0; row < 9; row++)
      for (int w = 1; w <= 5; w++) {
        // Red is the low byte and stays at C0, while the blue byte rises by 10 hex a row, up to
        // 0x8000C0 in the last one.
        _PA_BASEPROP props = {(unsigned)(0x0000C0 + row * 0x100000), 1, (float)w};
        float y = 285 - row * 31, x = 18 + (w - 1) * 57;
        CRF_Annot* made = CPA_LineAnnot::CreateLineAnnot(vx_gpoint(x, y), vx_gpoint(x + 34, y - 6),
                                                         t.page(0), 0, &props);
        // The cast gives null both for a null result and for another annotation type, so one
        // assertion covers both.
        CPA_LineAnnot* line = dynamic_cast<CPA_LineAnnot*>(made);
        ASSERT_NE(nullptr, line);
        pdf_array* le = new pdf_array;
        le->AddName(kEndings[row]);
        le->AddName(kEndings[row]);
        line->GetAnnotDict()->SetAt("LE", le);
        if (w % 2) {  // filled closed endings on every other width
          pdf_array* ic = new pdf_array;
          ic->AddNumber(0.2f);
          ic->AddNumber(0.8f);
          ic->AddNumber(0.2f);
          line->GetAnnotDict()->SetAt("IC", ic);
        }
        // LE and IC were written straight into the dictionary after the line was made, so the
        // appearance has to be rebuilt to include them.
        line->ResetAppearance();
        names.push_back(std::string(kEndings[row]) + " width " + std::to_string(w));
      }
    ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  }
  ExpectQpdfCheck(path);
  three r;
  ASSERT_TRUE(r.Load(path, "lines"));
  std::vector<pdf_rect> moved;
  {
    annot_doc t(path);
    auto lines = t.Annots<CPA_LineAnnot>();
    // Guards the indexing of names by line number in the loops that follow.
    ASSERT_EQ(names.size(), lines.size());
    // Has to come before the lines are translated: r holds pictures of the file as first saved,
    // and GetRect must still give the places shown there.
    for (size_t i = 0; i < lines.size(); i++) r.Expect(lines[i]->GetRect(), names[i]);
    // Moved: Rect and L move, the stream stays and is drawn where Rect is.
    for (size_t i = 0; i < lines.size(); i += 4) {
      std::string before = APText(lines[i]);
      lines[i]->Translate(7, -4);
      EXPECT_EQ(before, APText(lines[i]));
    }
    // Holds the rectangles of unmoved lines too, so that one index serves both moved and names.
    for (CPA_LineAnnot* l : lines) moved.push_back(l->GetRect());
    ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  }
  ExpectQpdfCheck(path);
  three m;
  ASSERT_TRUE(m.Load(path, "lines-moved"));
  for (size_t i = 0; i < moved.size(); i += 4) m.Expect(moved[i], "moved " + names[i]);
}

TEST(PA_CompareTest, InkAsDrawnAndMovedDrawsAlike) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  std::string path = WriteDoc("ink_compare.pdf");
  std::vector<std::vector<vx_gpoint>> strokes;
  {
    annot_doc t(path);
    t.Use("tool_ink");
    // These are view pixels, with y running down, at one pixel a point: (40, 60) is the page point
    // (40, 240). The first two strokes cross at (100, 100), which the move further down uses.
    t.Drag(vx_point(40, 60), vx_point(160, 140));
    t.Drag(vx_point(40, 140), vx_point(160, 60));
    t.Drag(vx_point(200, 100), vx_point(260, 100));
    // Putting the tool down ends the drawing. The three drags are then expected as three strokes
    // of a single annotation, not as three annotations.
    t.doc()->SetCurrentToolHandler(nullptr);
    auto inks = t.Annots<CIA_Annot>();
    ASSERT_EQ(1u, inks.size());
    // The list has to be given back with IA_ReleaseInkList, so its points are copied into strokes,
    // which also outlives the document.
    IA_InkList* list = inks[0]->GetInkList();
    for (int i = 0; i < list->GetSize(); i++) {
      strokes.emplace_back();
      for (int k = 0; k < (*list)[i]->GetSize(); k++) strokes.back().push_back((*(*list)[i])[k]);
    }
    IA_ReleaseInkList(list);
    ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  }
  ExpectQpdfCheck(path);
  // The strokes of the picture lie within a pixel of InkList (72 dpi).
  ppm at72;
  ASSERT_TRUE(Render("pdftoppm", path, "ink-72", &at72, 72));
  for (const auto& s : strokes)
    for (const vx_gpoint& p : s) {
      // At 72 dpi a pixel is a point, so the page point (40, 240) falls in column 40 and row 300 -
      // 240 = 60. The 3 by 3 block around it allows for the one pixel of tolerance.
      int x = (int)floorf(p.x), y = (int)floorf(kPage - p.y);
      bool near = false;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) near = near || at72.Inked(x + dx, y + dy);
      EXPECT_TRUE(near) << p.x << "," << p.y;
    }
  three drawn;
  ASSERT_TRUE(drawn.Load(path, "ink"));
  pdf_rect rect, moved_rect;
  {
    annot_doc t(path);
    CIA_Annot* ink = t.Annots<CIA_Annot>()[0];
    rect = ink->GetRect();
    // Runs before the move, while the annotation still matches the pictures in drawn.
    drawn.Expect(rect, "ink as drawn");
    // Moved through the handler: the curves replace the picture.
    // Where the first two strokes cross, away from the handles.
    t.Click(vx_point(100, 100));
    ASSERT_EQ(ink, t.doc()->GetSelectedAnnot());
    // The click before it only selects; this second press moves the ink 10 to the left and 20 up.
    // The rectangle is kept outside the block because the file is rendered after the document is
    // closed.
    t.Drag(vx_point(100, 100), vx_point(90, 80));
    moved_rect = ink->GetRect();
    EXPECT_NEAR(rect.left - 10, moved_rect.left, 3);
    ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  }
  ExpectQpdfCheck(path);
  three moved;
  ASSERT_TRUE(moved.Load(path, "ink-moved"));
  moved.Expect(moved_rect, "ink moved");
}

TEST(PA_CompareTest, MutoolLinesAndInkInOurs) {
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftoppm");
  std::string dir = vxtest::ScratchDir();
  std::string in = WriteDoc("mutool-paths-in.pdf"), out = dir + "/mutool-paths-out.pdf";
  std::string script = dir + "/paths.js";
  vxtest::WriteFile(script,
                    "var doc = new PDFDocument(scriptArgs[0]);\n"
                    "var page = doc.loadPage(0);\n"
                    "var l = page.createAnnotation('Line');\n"
                    "l.setLine([40, 60], [250, 110]);\n"
                    "l.setColor([0, 0, 1]);\n"
                    "l.setBorder(3);\n"
                    "l.setLineEndingStyles('None', 'OpenArrow');\n"
                    "l.update();\n"
                    "var k = page.createAnnotation('Ink');\n"
                    "k.setColor([1, 0, 0]);\n"
                    "k.setBorder(2);\n"
                    "k.setInkList([[[50, 200], [100, 250], [150, 200], [200, 240]]]);\n"
                    "k.update();\n"
                    "doc.save(scriptArgs[1], 'incremental');\n");
  std::string report;
  ASSERT_EQ(0, vxtest::RunCommand("mutool run " + Q(script) + " " + Q(in) + " " + Q(out) + " 2>&1",
                                  &report))
      << report;
  ppm ours, poppler;
  // The document opened below is never saved, so these pictures and the rectangles read before the
  // moves both describe the file as mutool wrote it.
  ASSERT_TRUE(Render("ours", out, "mu-paths-ours", &ours));
  ASSERT_TRUE(Render("pdftoppm", out, "mu-paths-poppler", &poppler));
  annot_doc t(out);
  auto lines = t.Annots<CPA_LineAnnot>();
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(1u, lines.size());
  ASSERT_EQ(1u, inks.size());
  for (CRF_Annot* a : {(CRF_Annot*)lines[0], (CRF_Annot*)inks[0]}) {
    SCOPED_TRACE(a->GetType().c_str());
    box_result x = Compare(ours, poppler, a->GetRect()), y = Compare(poppler, ours, a->GetRect());
    EXPECT_LT(x.differing, 0.01);
    EXPECT_LT(y.differing, 0.01);
    EXPECT_GT(x.inked, 4);
  }

  // Hit on the line and moved by its middle.
  vx_gpoint a, b;
  ASSERT_EQ(1, lines[0]->GetStartAndEndPoint(a, b));
  // The middle is well away from both ends, where a press would take hold of an end handle and
  // change one point instead of moving the line.
  vx_point mid = t.view(0)->ViewPointFromDocPoint(vx_gpoint((a.x + b.x) / 2, (a.y + b.y) / 2));
  EXPECT_EQ(lines[0], t.page(0)->GetAnnot(t.view(0), mid));
  t.Click(mid);
  t.Drag(mid, vx_point(mid.x + 10, mid.y + 10));
  vx_gpoint a2, b2;
  lines[0]->GetStartAndEndPoint(a2, b2);
  // View y runs down and page y runs up, so a drag by (10, 10) pixels adds 10 to x and takes 10
  // from y.
  EXPECT_NEAR(a.x + 10, a2.x, 0.01f);
  EXPECT_NEAR(a.y - 10, a2.y, 0.01f);

  // Hit on the ink's second segment (away from the handles) and moved.
  IA_InkList* list = inks[0]->GetInkList();
  ASSERT_NE(nullptr, list);
  ASSERT_GE((*list)[0]->GetSize(), 3);
  // The points are copied before the list is released. The spot pressed lies 30% along the second
  // segment, clear of both its ends: between x 100 and x 150 that is x 115.
  vx_gpoint first = (*(*list)[0])[0], p1 = (*(*list)[0])[1], p2 = (*(*list)[0])[2];
  IA_ReleaseInkList(list);
  vx_point on = t.view(0)->ViewPointFromDocPoint(
      vx_gpoint(p1.x + (p2.x - p1.x) * 0.3f, p1.y + (p2.y - p1.y) * 0.3f));
  EXPECT_EQ(inks[0], t.page(0)->GetAnnot(t.view(0), on));
  t.Click(on);
  ASSERT_EQ(inks[0], t.doc()->GetSelectedAnnot());
  t.Drag(on, vx_point(on.x - 10, on.y + 5));
  // The old list was released, so the moved points need a fresh one. The tolerance is about one
  // pixel, which is one point at this scale.
  list = inks[0]->GetInkList();
  EXPECT_NEAR(first.x - 10, (*(*list)[0])[0].x, 1.01f);
  EXPECT_NEAR(first.y - 5, (*(*list)[0])[0].y, 1.01f);
  IA_ReleaseInkList(list);
}

}  // namespace
