// builders.pdf: one cell per appearance builder, checked by qpdf and
// rendered by pdftoppm and by our renderer cell by cell; the fill and
// border cells are also drawn with the device utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf_open_test_util.h"
#include "pdw_pixel_compare.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

const int kCell = 60;  // points
const int kColumns = 7;
const int kPage = kCell * kColumns;
const int kDpi = 144;
// Pixels per point. This is an integer division, so kDpi has to stay a multiple of 72 or the cell
// rectangles drift from the rendered pixels.
const int kScale = kDpi / 72;
// In cell coordinates; it leaves 10 points free on every side of the 60-point cell, so borders and
// antialiasing do not reach a neighbour.
const pdf_rect kShape(10, 50, 10, 50);

const CPDW_Color kBlack(PDW_COLORTYPE_GRAY, 0);
const CPDW_Color kBlue(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.8f);
const CPDW_Color kWhite(PDW_COLORTYPE_GRAY, 1);
const CPDW_Color kGray(PDW_COLORTYPE_GRAY, 0.5f);

// One square of the test page. The name is more than a trace label: the test picks out "edit text"
// by it and compares that cell differently.
struct cell {
  std::string name;
  // Runs more than once, first for the page and again for the check that it is not empty, so it
  // must give the same result each time.
  std::function<vx_string()> stream;
  // Draws the same geometry on a device, when the cell has a device twin.
  std::function<void(vx_render_device*, const vx_matrix*)> draw;
};

// Rejects every word, so each gets its zig-zag.
class reject_all : public IPDW_SpellCheck {
 public:
  int CheckWord(const char*) override { return 0; }
};

// The lambdas keep the raw edit pointer and run only when a stream is asked for, so the edit must
// outlive the returned vector. A cell's place in the vector is its place on the page.
std::vector<cell> Cells(IVXE_Edit* edit) {
  std::vector<cell> cells;
  // The builder writes just the colour operator, so the cell adds a path and a fill of its own: 10
  // 10 40 40 is kShape as origin and size.
  cells.push_back({"colour line",
                   [] {
                     vx_string s = CPDW_Utils::GetColorAppStream(kBlue, 1);
                     s += "10 10 40 40 re f\n";
                     return s;
                   },
                   nullptr});
  cells.push_back({"rect fill", [] { return CPDW_Utils::GetRectFillAppStream(kShape, kBlue); },
                   [](vx_render_device* d, const vx_matrix* m) {
                     CPDW_Utils::DrawFillRect(d, m, kShape, kBlue, 255);
                   }});
  cells.push_back(
      {"circle fill", [] { return CPDW_Utils::GetCircleFillAppStream(kShape, kBlue); }, nullptr});
  for (int style = 0; style <= 5; ++style) {
    // The style is captured by value because the lambda runs after the loop has ended.
    cells.push_back({"check box style " + std::to_string(style),
                     [style] { return CPDW_Utils::GetCheckBoxAppStream(kShape, style, kBlack); },
                     nullptr});
    cells.push_back({"radio style " + std::to_string(style),
                     [style] { return CPDW_Utils::GetRadioButtonAppStream(kShape, style, kBlack); },
                     nullptr});
  }
  for (int style = 0; style <= 4; ++style) {
    // Style 1 gets an empty draw function, which makes the test skip the device comparison for it;
    // its stream is still checked against pdftoppm. The empty value is spelled out as a
    // std::function so that both branches of the conditional have a common type.
    cells.push_back({"border style " + std::to_string(style),
                     [style] {
                       return CPDW_Utils::GetBorderAppStream(kShape, 4, kBlue, kWhite, kGray,
                                                             style, CPDW_Dash(3, 3, 0));
                     },
                     style == 1 ? std::function<void(vx_render_device*, const vx_matrix*)>()
                                : [style](vx_render_device* d, const vx_matrix* m) {
                                    CPDW_Utils::DrawBorder(d, m, kShape, 4, kBlue, kWhite, kGray,
                                                           style, CPDW_Dash(3, 3, 0), 255);
                                  }});
    cells.push_back({"round border style " + std::to_string(style),
                     [style] {
                       return CPDW_Utils::GetCircleBorderAppStream(kShape, 4, kBlue, kWhite, kGray,
                                                                   style, CPDW_Dash(3, 3, 0));
                     },
                     nullptr});
  }
  // This cell and the next straddle a button width of 6: 33 - 27 = 6 and 16.001 - 10 = 6.001. The
  // height is 20 in both, so only the width can make them differ.
  cells.push_back({"drop button 6 wide",
                   [] { return CPDW_Utils::GetDropButtonAppStream(pdf_rect(27, 33, 20, 40)); },
                   nullptr});
  cells.push_back({"drop button 6.001 wide",
                   [] { return CPDW_Utils::GetDropButtonAppStream(pdf_rect(10, 16.001f, 20, 40)); },
                   nullptr});
  cells.push_back({"edit text",
                   [edit] {
                     // The builder's output goes inside a text object that the caller opens and
                     // closes. The zero offset leaves the text where the edit's plate, kShape,
                     // puts it in the cell.
                     vx_string s("BT\n0 g\n");
                     s += CPDW_Utils::GetEditAppStream(edit, vx_gpoint());
                     s += "ET\n";
                     return s;
                   },
                   nullptr});
  cells.push_back({"edit selection",
                   [edit] {
                     const pdf_vt_wordrange all = edit->GetWholeWordRange();
                     vx_string s("q\n0.6 g\n");
                     s += CPDW_Utils::GetEditSelAppStream(edit, vx_gpoint(), &all);
                     s += "Q\n";
                     return s;
                   },
                   nullptr});
  cells.push_back({"spell-check zig-zags",
                   [edit] {
                     // Static, so the checker is made once and serves each run of this lambda.
                     static reject_all checker;
                     const pdf_vt_wordrange all = edit->GetWholeWordRange();
                     vx_string s("q\n1 0 0 RG\n");
                     s += CPDW_Utils::GetSpellCheckAppStream(edit, &checker, vx_gpoint(), &all);
                     s += "Q\n";
                     return s;
                   },
                   nullptr});
  cells.push_back({"path array",
                   [] {
                     // The curve takes three entries: control points 50,50 and 30,50, then the end
                     // point 10,30. The count passed below must match the array.
                     const CPDW_PathData points[] = {{10, 10, CPDW_PathData::MOVETO},
                                                     {50, 10, CPDW_PathData::LINETO},
                                                     {50, 50, CPDW_PathData::BEZIERTO},
                                                     {30, 50, 2},
                                                     {10, 30, 2},
                                                     {10, 10, CPDW_PathData::LINETO}};
                     vx_string s("q\n0 g\n");
                     s += CPDW_Utils::GetAppStreamFromArray(points, 6);
                     s += "f\nQ\n";
                     return s;
                   },
                   nullptr});
  return cells;
}

// Page-space origin of cell i (rows from the top).
void Origin(int i, int& x, int& y) {
  // Cell 8 is in column 1 of row 1: x = 60 and y = 420 - 2 * 60 = 300. The page holds 7 rows; cell
  // 49 would start at y = -60, off the page.
  x = (i % kColumns) * kCell;
  y = kPage - (i / kColumns + 1) * kCell;
}

std::string Page(const std::vector<cell>& cells, const std::string& resources) {
  std::string content;
  for (size_t i = 0; i < cells.size(); ++i) {
    int x, y;
    Origin(static_cast<int>(i), x, y);
    const vx_string s = cells[i].stream();
    // The q and Q pair keeps one cell's colours, line widths and offset from leaking into the
    // next. Q is appended directly, so a stream has to end in white space. The explicit length
    // copies the whole stream even if it holds a zero byte.
    content += "q 1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " cm\n" +
               std::string(s.c_str(), s.GetLength()) + "Q\n";
  }
  return rendertest::OnePage(content, resources, {}, kPage);
}

// Share of the cell's pixels where the two bitmaps differ by more than 32.
double CellDiff(const vx_dib& a, const vx_dib& b, int i) {
  int x, y;
  Origin(i, x, y);
  // Bitmap rows run down while page y runs up. Cell 8, with its origin at 60,300, starts at pixel
  // 120 across and (420 - 300 - 60) * 2 = 120 down, and is 120 pixels square.
  const int left = x * kScale, top = (kPage - y - kCell) * kScale, size = kCell * kScale;
  return pdwtest::MissingShare(a, b, {left, top, size, size}, 0);
}

struct ink_box {
  // Starts inside out, so the first inked pixel sets all four edges. A cell with no ink keeps
  // right at -1, which the test checks before comparing edges.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Bounding box of the inked pixels of a cell.
ink_box CellInk(const vx_dib& bitmap, int i) {
  int x, y;
  Origin(i, x, y);
  const int left = x * kScale, top = (kPage - y - kCell) * kScale, size = kCell * kScale;
  ink_box box;
  for (int py = top; py < top + size; ++py)
    for (int px = left; px < left + size; ++px) {
      if (!rendertest::Inked(rendertest::Rgb(bitmap, px, py))) continue;
      box.left = std::min(box.left, px);
      box.right = std::max(box.right, px);
      box.top = std::min(box.top, py);
      box.bottom = std::max(box.bottom, py);
    }
  return box;
}

TEST(PdwBuildersPdf, CellsMatchPdftoppmAndTheDeviceUtilities) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(&map);
  // The plate is 40 points wide, while "wrng wurds" at 12 points in Helvetica needs about 61, so
  // the text wraps and the text, selection and zig-zag cells cover more than one line.
  edit->SetPlateRect(kShape, 0);
  edit->SetFontSize(12, 0);
  edit->SetMultiLine(1, 0);
  edit->SetAutoReturn(1, 0);
  edit->Initialize();
  edit->SetText(L"wrng wurds here", 0);
  struct release {
    // A guard, because a failed ASSERT returns from the middle of the test. Declared after the map
    // and before the cells, it deletes the edit once the cells are gone and while the font map
    // still exists.
    IVXE_Edit* edit;
    ~release() { IVXE_Edit::DelEdit(edit); }
  } release_edit{edit};
  const std::vector<cell> cells = Cells(edit);
  // The edit's font under the alias its text names.
  const vx_string alias = map.GetPDFFontAlias(0);
  ASSERT_FALSE(alias.IsEmpty());
  const std::string resources = "<< /Font << /" + std::string(alias.c_str()) +
                                " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                                " /Encoding /WinAnsiEncoding >> >> >>";
  const std::string data = Page(cells, resources);
  const std::string path = vxtest::ScratchDir() + "/builders.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  pdwtest::KeepFile("builders.pdf", data);
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, kDpi);
  ASSERT_TRUE(oracle);
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, kDpi);
  ASSERT_TRUE(ours.bitmap);
  // The cell rectangles are worked out once and applied to both bitmaps, so the sizes must agree
  // before any pixels are compared.
  ASSERT_EQ(ours.bitmap->GetWidth(), oracle->GetWidth());
  ASSERT_EQ(ours.bitmap->GetHeight(), oracle->GetHeight());

  vx_dib drawn;
  drawn.Create(kPage * kScale, kPage * kScale, VX_DIB_Rgb32);
  // White like the rendered paper; otherwise the untouched margin of a cell would count as a
  // difference.
  drawn.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&drawn);
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(cells[i].name);
    EXPECT_FALSE(cells[i].stream().IsEmpty());
    if (cells[i].name == "edit text") {
      // The tool substitutes its own Helvetica: glyph shapes differ, so the
      // text must cover the same lines and columns rather than pixels.
      const ink_box a = CellInk(*ours.bitmap, static_cast<int>(i));
      const ink_box o = CellInk(*oracle, static_cast<int>(i));
      ASSERT_GE(a.right, 0);
      ASSERT_GE(o.right, 0);
      // Two pixels are one point at this resolution. The right edge gets twice that, since
      // differences in glyph shape show most at the line ends.
      EXPECT_NEAR(a.left, o.left, 2);
      EXPECT_NEAR(a.right, o.right, 4);
      EXPECT_NEAR(a.top, o.top, 2);
      EXPECT_NEAR(a.bottom, o.bottom, 2);
      continue;
    }
    // Two percent of a cell's 120 * 120 = 14400 pixels allows 288 to differ, room for antialiasing
    // along the edges.
    EXPECT_LE(CellDiff(*ours.bitmap, *oracle, static_cast<int>(i)), 0.02);
    if (!cells[i].draw) continue;
    int x, y;
    Origin(static_cast<int>(i), x, y);
    // Scales points to pixels, flips y and moves to the cell. For cell 1, with its origin at
    // 60,360, the matrix is 2, 0, 0, -2, 120, 120, so kShape's top left corner 10,50 lands on
    // pixel 140,20.
    const vx_matrix m(kScale, 0, 0, -kScale, kScale * x, kScale * (kPage - y));
    cells[i].draw(&device, &m);
    EXPECT_LE(CellDiff(drawn, *oracle, static_cast<int>(i)), 0.02) << "device utilities";
  }
}

}  // namespace
