// The 22 standard icons: vertex lists, stream text and icons.pdf, one icon
// per cell, rendered by pdftoppm against the device form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PDFWindow/pdw_utils.h"
#include "pdf_open_test_util.h"
#include "pdw_pixel_compare.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Checks the icon builders in their two forms, a vertex list for the device and operator text for
// a page stream, and then compares the two as rendered. A table of entry and sub-path counts
// drives the structural test, while a few shapes are checked vertex by vertex or pixel by pixel. A
// builder fills only the form it is asked for, so a caller passes a dummy for the other. The last
// test lays out 22 icons in a grid, writes them to a PDF for pdftoppm, draws them on a bitmap
// through the device and compares cell by cell.
typedef void (*Builder)(vx_string&, vx_path&, const pdf_rect&, PDW_PATH_TYPE);

struct icon {
  // Only labels a failure here; the test calls the builder directly and doesn't look it up by
  // number.
  int type;
  Builder build;
  // Points in the path: one for a move, one for a line and three for a curve.
  int entries;
  int moves;  // sub-paths
} const kIcons[] = {
    {0, CPDW_Utils::GetGraphics_Checkmark, 16, 1},
    {1, CPDW_Utils::GetGraphics_Circle, 26, 2},
    {2, CPDW_Utils::GetGraphics_Comment, 30, 4},
    {3, CPDW_Utils::GetGraphics_Cross, 13, 1},
    {4, CPDW_Utils::GetGraphics_Help, 59, 3},
    {5, CPDW_Utils::GetGraphics_InsertText, 4, 1},
    {6, CPDW_Utils::GetGraphics_Key, 28, 3},
    {7, CPDW_Utils::GetGraphics_NewParagraph, 28, 4},
    {8, CPDW_Utils::GetGraphics_TextNote, 17, 5},
    {9, CPDW_Utils::GetGraphics_Paragraph, 12, 1},
    {10, CPDW_Utils::GetGraphics_RightArrow, 10, 1},
    {11, CPDW_Utils::GetGraphics_RightPointer, 5, 1},
    {12, CPDW_Utils::GetGraphics_Star, 11, 1},
    {13, CPDW_Utils::GetGraphics_UpArrow, 8, 1},
    {14, CPDW_Utils::GetGraphics_UpLeftArrow, 8, 1},
    {15, CPDW_Utils::GetGraphics_Graph, 20, 4},
    {16, CPDW_Utils::GetGraphics_Paperclip, 33, 3},
    {17, CPDW_Utils::GetGraphics_Attachment, 24, 4},
    {18, CPDW_Utils::GetGraphics_Tag, 12, 4},
    {19, CPDW_Utils::GetGraphics_Bands, 35, 4},
    {20, CPDW_Utils::GetGraphics_Forbid, 31, 3},
    {21, CPDW_Utils::GetGraphics_Checkmark2, 25, 1},
};

// The patterns passed in carry a leading space and a newline, so " m\n" finds the operator at the
// end of a line and not an "m" inside another word such as "cm".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PdwIcons, EachShapeHasItsEntriesInBothForms) {
  const pdf_rect rect(10, 50, 20, 60);
  for (const icon& ic : kIcons) {
    SCOPED_TRACE(ic.type);
    vx_string text("untouched");
    vx_path path;
    ic.build(text, path, rect, PDWPT_PATHDATA);
    EXPECT_EQ(std::string(text.c_str()), "untouched");
    ASSERT_EQ(path.GetPointCount(), ic.entries);
    int moves = 0, curves = 0;
    for (int i = 0; i < path.GetPointCount(); ++i) {
      // Flags are compared whole, not masked: 6 starts a sub-path and 4 is a curve point. A point
      // with any further bit set would be missed by the counts.
      if (path.GetFlag(i) == 6) ++moves;
      if (path.GetFlag(i) == 4) ++curves;
      // Every vertex lies inside the rectangle.
      EXPECT_GE(path.GetPointX(i), rect.left - 0.01f);
      EXPECT_LE(path.GetPointX(i), rect.right + 0.01f);
      EXPECT_GE(path.GetPointY(i), rect.bottom - 0.01f);
      EXPECT_LE(path.GetPointY(i), rect.top + 0.01f);
    }
    EXPECT_EQ(moves, ic.moves);
    // A curve takes two control points and an end point, so curve points come in threes.
    EXPECT_EQ(curves % 3, 0);
    vx_path untouched;
    // text still holds "untouched" on entry. The word contains none of the counted patterns, so
    // the counts below hold whether the builder replaces the text or appends to it.
    ic.build(text, untouched, rect, PDWPT_APPSTREAM);
    EXPECT_EQ(untouched.GetPointCount(), 0);
    const std::string s(text.c_str());
    EXPECT_EQ(Count(s, " m\n"), moves);
    EXPECT_EQ(Count(s, " c\n"), curves / 3);
    // Weighting a curve by three brings the text to the same total as the vertex list, where each
    // curve is stored as three points.
    EXPECT_EQ(Count(s, " m\n") + Count(s, " l\n") + 3 * Count(s, " c\n"), ic.entries);
  }
}

// Compares a shape point by point with x, y pairs in drawing order. It suits only shapes made of
// one sub-path of straight lines, since the first flag must be 6 and all others 2. The closing
// point that repeats the first has to be listed too.
void ExpectVertices(Builder build, const pdf_rect& rect, const std::vector<float>& xy) {
  vx_string unused;
  vx_path path;
  build(unused, path, rect, PDWPT_PATHDATA);
  // Must stop the helper on a mismatch, as the loop indexes xy by the path's own point count.
  ASSERT_EQ(path.GetPointCount() * 2, static_cast<int>(xy.size()));
  for (int i = 0; i < path.GetPointCount(); ++i) {
    EXPECT_NEAR(path.GetPointX(i), xy[2 * i], 1e-4) << i;
    EXPECT_NEAR(path.GetPointY(i), xy[2 * i + 1], 1e-4) << i;
    EXPECT_EQ(path.GetFlag(i), i == 0 ? 6 : 2) << i;
  }
}

TEST(PdwIcons, CrossCaretPointerArrowAndTagVertices) {
  // In the unit square the coordinates are the shape's fractions themselves. The stretched case
  // below applies them per axis: x 0.8 of a width of 20 from 10 gives 26, and y 0.9 of a height of
  // 10 gives 9.
  ExpectVertices(CPDW_Utils::GetGraphics_Cross, pdf_rect(0, 1, 0, 1),
                 {0.5f, 0.6f, 0.8f, 0.9f, 0.9f, 0.8f, 0.6f, 0.5f, 0.9f, 0.2f, 0.8f, 0.1f, 0.5f,
                  0.4f, 0.2f, 0.1f, 0.1f, 0.2f, 0.4f, 0.5f, 0.1f, 0.8f, 0.2f, 0.9f, 0.5f, 0.6f});
  // A stretched cross scales each axis on its own.
  ExpectVertices(
      CPDW_Utils::GetGraphics_Cross, pdf_rect(10, 30, 0, 10),
      {20, 6, 26, 9, 28, 8, 22, 5, 28, 2, 26, 1, 20, 4, 14, 1, 12, 2, 18, 5, 12, 8, 14, 9, 20, 6});
  // A tenth of 30 is 3, so the foot runs from x 3 to x 27 at y 3, with the tip above its middle at
  // x 15.
  ExpectVertices(CPDW_Utils::GetGraphics_InsertText, pdf_rect(0, 30, 0, 30),
                 {3, 3, 15, 26, 27, 3, 3, 3});
  ExpectVertices(CPDW_Utils::GetGraphics_RightPointer, pdf_rect(0, 30, 0, 30),
                 {29, 15, 1, 5, 8, 15, 1, 25, 29, 15});
  // The head's base hangs 0.6 W below the top, in a tall rectangle too.
  ExpectVertices(CPDW_Utils::GetGraphics_UpArrow, pdf_rect(0, 10, 0, 30),
                 {5, 28, 9, 24, 6, 24, 6, 2, 4, 2, 4, 24, 1, 24, 5, 28});
}

// The arcs builder no icon type reaches: 23 entries in both forms, and
// under the even-odd rule the corner disc and the second band stay empty.
TEST(PdwIcons, ArcsCutTheSquareIntoBands) {
  const pdf_rect rect(0, 100, 0, 100);
  vx_string text("untouched");
  vx_path path;
  CPDW_Utils::GetGraphics_Arcs(text, path, rect, PDWPT_PATHDATA);
  EXPECT_EQ(std::string(text.c_str()), "untouched");
  ASSERT_EQ(path.GetPointCount(), 23);
  int moves = 0, curves = 0;
  for (int i = 0; i < path.GetPointCount(); ++i) {
    moves += path.GetFlag(i) == 6;
    curves += path.GetFlag(i) == 4;
  }
  EXPECT_EQ(moves, 4);
  // Nine curve points are three curves, matching the three " c" lines of the text. With 4 moves
  // and 10 lines they make 4 + 10 + 9 = 23 entries.
  EXPECT_EQ(curves, 9);
  vx_path untouched;
  CPDW_Utils::GetGraphics_Arcs(text, untouched, rect, PDWPT_APPSTREAM);
  EXPECT_EQ(untouched.GetPointCount(), 0);
  const std::string s(text.c_str());
  EXPECT_EQ(Count(s, " m\n"), 4);
  EXPECT_EQ(Count(s, " c\n"), 3);
  EXPECT_EQ(Count(s, " l\n"), 10);

  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  // Puts the rectangle's upper-left corner, (0, 100), at device (0, 0), the point the probes are
  // measured from.
  const vx_matrix m(1, 0, 0, -1, 0, 100);
  vx_graph_state state;
  // The final 1 selects the even-odd rule; with another rule the bands expected to be empty could
  // come out filled.
  device.DrawPath(&path, &m, &state, 0xFF000000, 0, 1);
  // Distances from the upper-left corner (device 0, 0) along the diagonal.
  struct Probe {
    // Used for both x and y, so a probe at 30 lies about 42 pixels from the corner.
    int at;
    bool painted;
  } probes[] = {{10, false}, {30, true}, {48, false}, {65, true}};
  for (const Probe& p : probes) {
    EXPECT_EQ((bitmap.GetPixel(p.at, p.at) & 0xFFFFFF) == 0, p.painted) << p.at;
  }
  EXPECT_EQ(bitmap.GetPixel(95, 95) & 0xFFFFFF, 0u);  // the rest of the square
}

TEST(PdwIcons, StarStaysRegularInAWideRectangle) {
  vx_string unused;
  vx_path path;
  CPDW_Utils::GetGraphics_Star(unused, path, pdf_rect(0, 100, 0, 10), PDWPT_PATHDATA);
  ASSERT_EQ(path.GetPointCount(), 11);
  // A regular star reaches r above its centre and r * cos 36 below it, so it is 1.809017 r high.
  // At 0.7 of the shorter side, 10, that gives r1 = 7 / 1.809017, about 3.87, and an inner radius
  // r2 of about 2.13.
  const double r1 = 0.7 * 10 / 1.809017, r2 = 0.55 * r1, pi = 3.14159265358979;
  for (int i = 0; i < 11; ++i) {
    // Even points lie on the outer circle and odd ones on the inner, 36 degrees apart from 18:
    // point 2 is at 90 degrees, the tip. The modulo brings the eleventh point back onto the first
    // to close the shape.
    const double a = (18 + 36 * (i % 10)) * pi / 180, r = (i % 2) ? r2 : r1;
    EXPECT_NEAR(path.GetPointX(i), 50 + r * cos(a), 1e-4) << i;
    EXPECT_NEAR(path.GetPointY(i), 5 + r * sin(a), 1e-4) << i;
  }
}

TEST(PdwIcons, StreamFormColoursAndPaint) {
  const pdf_rect rect(0, 20, 0, 20);
  const CPDW_Color red(PDW_COLORTYPE_RGB, 1, 0, 0), gray(PDW_COLORTYPE_GRAY, 0.5f);
  const CPDW_Color none;
  struct Case {
    int type;
    CPDW_Color fill, stroke;
    std::string ops, ends;  // colour operators in order, then the paint
  } cases[] = {{3, red, gray, "G rg", "B*\n"},
               {3, red, none, "rg", "f*\n"},
               {12, none, gray, "G", "B*\n"},
               {0, CPDW_Color(PDW_COLORTYPE_CMYK, 0, 0, 0, 1), none, "k", "f*\n"}};
  // A stroke colour leads to B*, which fills and strokes, even if the fill colour is unset as in
  // the third case; without one the icon ends in f* and is only filled. Both operators use the
  // even-odd rule.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string s(CPDW_Utils::GetIconAppStream(c.type, rect, c.fill, c.stroke).c_str());
    // The stroke colour comes first and the fill colour second, and the icon's text has to open
    // with exactly this. An unset colour adds no operator, as the expected ops show.
    const std::string colours = std::string(CPDW_Utils::GetColorAppStream(c.stroke, 0).c_str()) +
                                CPDW_Utils::GetColorAppStream(c.fill, 1).c_str();
    EXPECT_EQ(s.substr(0, colours.size()), colours);
    std::string ops;
    for (size_t at = 0; at < colours.size();) {
      const size_t eol = colours.find('\n', at);
      const std::string line = colours.substr(at, eol - at);
      // The operator is the last word on its line, so "1 0 0 rg" contributes "rg".
      ops += (ops.empty() ? "" : " ") + line.substr(line.rfind(' ') + 1);
      at = eol + 1;
    }
    EXPECT_EQ(ops, c.ops);
    ASSERT_GE(s.size(), c.ends.size());
    EXPECT_EQ(s.substr(s.size() - c.ends.size()), c.ends);
    EXPECT_EQ(s.find(" q"), std::string::npos);
  }
  // The prohibition sign writes its ring and bar like its device form, so a
  // preview and its saved appearance agree.
  const std::string forbid(CPDW_Utils::GetIconAppStream(20, rect, red, none).c_str());
  // Out of the 31 entries the table gives for type 20, 3 moves and 4 lines leave 24 points, which
  // is eight curves.
  EXPECT_EQ(Count(forbid, " m\n"), 3);
  EXPECT_EQ(Count(forbid, " l\n"), 4);
  // The valid numbers run from 0 to 21, so -1 and 22 are the nearest ones outside.
  for (int type : {-1, 22, 1000}) {
    EXPECT_TRUE(CPDW_Utils::GetIconAppStream(type, rect, red, gray).IsEmpty()) << type;
  }
}

TEST(PdwIcons, OutOfRangeTypesDrawNothing) {
  vx_dib bitmap;
  bitmap.Create(40, 40, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  const vx_matrix m(1, 0, 0, -1, 0, 40);
  const CPDW_Color black(PDW_COLORTYPE_GRAY, 0);
  for (int type : {-1, 22}) {
    CPDW_Utils::DrawIconAppStream(&device, &m, type, pdf_rect(0, 40, 0, 40), black, black, 255);
  }
  // Also proves the bitmap is still white, so the paint probed after the next drawing comes from
  // type 20 alone.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(bitmap.GetPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
  // Type 20's bar shows through the ring's hole: its centre is painted, the
  // hole beside the bar is not.
  CPDW_Utils::DrawIconAppStream(&device, &m, 20, pdf_rect(0, 40, 0, 40), black, CPDW_Color(), 255);
  EXPECT_EQ(bitmap.GetPixel(20, 20) & 0xFFFFFF, 0u);
  // This pixel is 7 right of and 7 above the centre, about 10 away, while the ring is probed 17
  // away at (3, 20). It therefore lies inside the ring and off the bar.
  EXPECT_EQ(bitmap.GetPixel(27, 13) & 0xFFFFFF, 0xFFFFFFu);
  // The ring itself.
  EXPECT_EQ(bitmap.GetPixel(3, 20) & 0xFFFFFF, 0u);
}

// Sizes are in points: 6 columns of 60 make a 360 point page, and the 22 icons take up its upper
// four rows.
const int kCell = 60;
const int kColumns = 6;
const int kPage = kCell * kColumns;
const int kDpi = 144;
// Integer division, exact only while kDpi is a multiple of 72; 144 gives two pixels to a point.
const int kScale = kDpi / 72;
// 50 wide, so the tenths most shapes use fall on whole pixels and the
// tool's stroke snapping leaves the edges where the device puts them.
const pdf_rect kIconRect(5, 55, 5, 55);

// Gives the lower-left corner of cell i in page coordinates, filling rows from the top. Cell 8 is
// column 2 of row 1, so x = 120 and y = 360 - 2 * 60 = 240.
void Origin(int i, int& x, int& y) {
  x = (i % kColumns) * kCell;
  y = kPage - (i / kColumns + 1) * kCell;
}

double CellDiff(const vx_dib& a, const vx_dib& b, int i) {
  int x, y;
  Origin(i, x, y);
  // Bitmaps count lines from the top, so the box starts at the cell's upper edge: for cell 8 left
  // is 240, top is (360 - 240 - 60) * 2 = 120 and size is 120.
  const int left = x * kScale, top = (kPage - y - kCell) * kScale, size = kCell * kScale;
  return pdwtest::TwoWayShare(a, b, {left, top, size, size}, 0);
}

TEST(PdwIconsPdf, CellsMatchPdftoppmAndTheDeviceForm) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("qpdf");
  const CPDW_Color fill(PDW_COLORTYPE_RGB, 0.9f, 0.7f, 0.1f);
  const CPDW_Color stroke(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.6f);
  std::string content;
  for (int i = 0; i < 22; ++i) {
    int x, y;
    Origin(i, x, y);
    const vx_string s = CPDW_Utils::GetIconAppStream(i, kIconRect, fill, stroke);
    ASSERT_FALSE(s.IsEmpty()) << i;
    // Each icon is built for the same rectangle and moved into its cell by cm. Without q and Q the
    // shifts would add up from cell to cell.
    content += "q 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " cm 1 w\n" +
               std::string(s.c_str(), s.GetLength()) + "Q\n";
  }
  const std::string data = rendertest::OnePage(content, "<< >>", {}, kPage);
  const std::string path = vxtest::ScratchDir() + "/icons.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  pdwtest::KeepFile("icons.pdf", data);
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, kDpi);
  ASSERT_TRUE(oracle);
  // Both bitmaps are cut by the same pixel boxes, so their sizes have to agree before cells are
  // compared.
  ASSERT_EQ(oracle->GetWidth(), kPage * kScale);

  vx_dib drawn;
  drawn.Create(kPage * kScale, kPage * kScale, VX_DIB_Rgb32);
  drawn.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&drawn);
  for (int i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    int x, y;
    Origin(i, x, y);
    // Does the work of cm in the PDF and flips y as well. In cell 8 the icon's corner (5, 5) goes
    // to x = 2 * (120 + 5) = 250 and y = 2 * (360 - 240 - 5) = 230.
    const vx_matrix m(kScale, 0, 0, -kScale, kScale * x, kScale * (kPage - y));
    CPDW_Utils::DrawIconAppStream(&device, &m, i, kIconRect, fill, stroke, 255);
    EXPECT_LE(CellDiff(drawn, *oracle, i), 0.02);
  }
}

}  // namespace
