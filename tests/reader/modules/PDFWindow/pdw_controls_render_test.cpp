// controls.pdf: text fields, a list box and combo boxes written as one
// page's content, checked by qpdf and drawn by pdftoppm; each control's
// region must match our own device drawing of it. VX_RENDER_KEEP=dir keeps
// the file for a look.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_listbox.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdf_open_test_util.h"
#include "pdw_filler_support.h"
#include "pdw_pixel_compare.h"
#include "pdw_test_support.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Draws the same set of live controls twice and compares the results region by region. Each
// control's appearance stream is joined into the content of one hand-built page, which pdftoppm
// renders; then the controls draw themselves straight onto a bitmap of equal size. Both images use
// the same scale and a flipped y axis, so a control's window rectangle finds its pixels in either.
// The controls share one font map, and the page's font resource has to carry the alias that map
// gives out. They stay alive until the comparison ends, because their rectangles are read there.
const int kWidth = 360, kHeight = 300;  // points
const int kDpi = 144;
// Integer division: the resolution has to be a multiple of 72, or the bitmap and the rendered page
// would differ in size. 144 gives 2 pixels per point, so 720 by 600.
const int kScale = kDpi / 72;

// Pairs a control with the name shown when a check fails. The pointer is borrowed; the control
// lives in the test body.
struct placed {
  std::string name;
  CPDW_Wnd* wnd;
};

// Gives the controls a common look with border, background and 12 point text, so the drawings
// differ by control type and extra flags.
PDW_CREATEPARAM Param(recording_handler* handler, IVXE_FontMap* map, const pdf_rect& rect,
                      unsigned flags) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.pFontMap = map;
  p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PDWS_BACKGROUND | flags;
  p.dwBorderWidth = 1;
  p.sBorderColor = CPDW_Color(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.6f);
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 1, 1, 0.85f);
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.rcRectWnd = rect;
  p.fFontSize = 12;
  return p;
}

// Share of the region's pixels that one drawing has and the other lacks,
// checked both ways; a pixel matches one within a device pixel of it, as
// glyph edges and half-pixel line placement of the two rasterisers differ
// by that much.
double RegionDiff(const vx_dib& a, const vx_dib& b, const pdf_rect& r) {
  const int left = static_cast<int>(r.left * kScale), right = static_cast<int>(r.right * kScale);
  // Page y grows upwards and bitmap rows grow downwards: a top of 280 becomes row (300 - 280) * 2
  // = 40.
  const int top = static_cast<int>((kHeight - r.top) * kScale);
  const int bottom = static_cast<int>((kHeight - r.bottom) * kScale);
  return pdwtest::EitherMissingShare(a, b, {left, top, right - left, bottom - top}, 1);
}

// Counts inked pixels in the region. RegionDiff alone would accept two equally empty drawings, so
// this count guards against that.
int Ink(const vx_dib& bitmap, const pdf_rect& r) {
  int inked = 0;
  for (int y = static_cast<int>((kHeight - r.top) * kScale);
       y < static_cast<int>((kHeight - r.bottom) * kScale); ++y)
    for (int x = static_cast<int>(r.left * kScale); x < static_cast<int>(r.right * kScale); ++x)
      inked += rendertest::Inked(rendertest::Rgb(bitmap, x, y));
  return inked;
}

TEST(PdwControlsPdf, EachControlMatchesPdftoppm) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  fake_filler filler;
  // The height granted when the open combo box asks for room; it has to be set before SetPopup.
  filler.grant_height = 50;

  CPDW_Edit text;
  text.Create(Param(&handler, &map, pdf_rect(10, 170, 250, 280), PES_CENTER));
  text.SetText(L"Hello fields");
  // Selects "fields", the characters from 6 up to 12, so the highlight is part of what is
  // compared.
  text.SetSel(6, 12);
  // A client 100 wide puts the dividers on whole device pixels, where both
  // rasterisers draw a hairline alike.
  CPDW_Edit comb;
  comb.Create(Param(&handler, &map, pdf_rect(190, 292, 250, 280), PES_CHARARRAY | PES_CENTER));
  // The client runs from 191 to 291, so each of the 5 cells is 20 points wide and the first
  // divider falls at 211, pixel 422.
  comb.SetCharArray(5);
  comb.SetText(L"12345");
  CPDW_Edit password;
  password.Create(Param(&handler, &map, pdf_rect(10, 170, 200, 230), PES_PASSWORD | PES_CENTER));
  password.SetText(L"secret");
  CPDW_Edit multi;
  multi.Create(Param(&handler, &map, pdf_rect(190, 338, 180, 230),
                     PES_MULTILINE | PES_AUTORETURN | PDWS_VSCROLL));
  multi.SetText(L"one\ntwo\nthree\nfour\nfive");
  CPDW_ListBox list;
  list.Create(Param(&handler, &map, pdf_rect(10, 170, 110, 180), PDWS_VSCROLL));
  for (const wchar_t* item : {L"Apple", L"Banana", L"Cherry", L"Date", L"Elder", L"Fig"})
    list.AddString(item);
  list.Select(1);
  CPDW_ComboBox closed;
  closed.Create(Param(&handler, &map, pdf_rect(190, 350, 130, 150), 0));
  for (const wchar_t* item : {L"Red", L"Green", L"Blue"}) closed.AddString(item);
  closed.SetSelect(1);
  CPDW_ComboBox open;
  open.Create(Param(&handler, &map, pdf_rect(10, 170, 60, 80), 0));
  for (const wchar_t* item : {L"Red", L"Green", L"Blue", L"Cyan"}) open.AddString(item);
  open.SetFillerNotify(&filler);
  open.SetSelect(2);
  open.SetPopup(1);
  // Both conditions are needed for the comparison to mean anything: a list that stayed closed, or
  // a scroll bar that never appeared, would still match itself in both drawings.
  ASSERT_TRUE(open.IsPopup());
  ASSERT_TRUE(multi.IsVScrollBarVisible());

  const std::vector<placed> controls = {{"text field with a selection", &text},
                                        {"comb", &comb},
                                        {"password", &password},
                                        {"multi-line with scroll bar", &multi},
                                        {"list box", &list},
                                        {"closed combo box", &closed},
                                        {"open combo box", &open}};
  std::string content;
  for (const placed& c : controls) {
    vx_string s;
    c.wnd->GetAppearanceStream(s);
    ASSERT_FALSE(s.IsEmpty()) << c.name;
    content += std::string(s.c_str(), s.GetLength());
  }
  // The page must show the password's mask; the typed word may not be readable in the content.
  EXPECT_EQ(content.find("secret"), std::string::npos);
  // The streams select their font by this alias, so the resource dictionary has to define it under
  // the same name or the text would have no font.
  const vx_string alias = map.GetPDFFontAlias(0);
  ASSERT_FALSE(alias.IsEmpty());
  const std::string resources = "<< /Font << /" + std::string(alias.c_str()) +
                                " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                                " /Encoding /WinAnsiEncoding >> >> >>";
  const std::string box = "[0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "]";
  // Objects are numbered by their place in this vector, starting at 1: catalog, page tree, page,
  // content. The references such as 4 0 R depend on the order of the calls below.
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  bodies.push_back("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box +
                   " /Contents 4 0 R /Resources " + resources + " >>");
  bodies.push_back(rendertest::Stream(content));
  const std::string data = pdfopen::BuildPdf(bodies).data;
  const std::string path = vxtest::ScratchDir() + "/controls.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  pdwtest::KeepFile("controls.pdf", data);
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, kDpi);
  ASSERT_TRUE(oracle);
  // The pixel comparison uses one set of coordinates for both images, so they must be the same
  // size.
  ASSERT_EQ(oracle->GetWidth(), kWidth * kScale);
  ASSERT_EQ(oracle->GetHeight(), kHeight * kScale);

  vx_dib drawn;
  drawn.Create(kWidth * kScale, kHeight * kScale, VX_DIB_Rgb32);
  drawn.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&drawn);
  // Maps y to 600 - 2y, the same flip that RegionDiff and Ink apply: the point (10, 280) lands on
  // pixel (20, 40).
  vx_matrix m(kScale, 0, 0, -kScale, 0, kHeight * kScale);
  for (const placed& c : controls) c.wnd->DrawAppearance(&device, &m);
  pdwtest::KeepPpm(drawn, "controls-device.ppm");
  pdwtest::KeepPpm(*oracle, "controls-pdftoppm.ppm");
  for (const placed& c : controls) {
    SCOPED_TRACE(c.name);
    // Two points wider than the window on each side, so strokes that spill over the border are
    // compared too. For the open combo box the window rectangle already includes its list.
    pdf_rect region = CPDW_Utils::InflateRect(c.wnd->GetWindowRect(), 2);
    // The scroll bar shades its buttons on a device only, by design; the
    // control is compared beside it.
    CPDW_ScrollBar* bar = c.wnd->GetVScrollBar();
    if (bar && bar->IsVisible()) region.right = bar->GetWindowRect().left;
    // At most 2 percent of the pixels may lack a counterpart in the other drawing.
    EXPECT_LE(RegionDiff(drawn, *oracle, region), 0.02);
    // Neither is blank: the control was drawn by both.
    EXPECT_GT(Ink(drawn, region), 100);
    EXPECT_GT(Ink(*oracle, region), 100);
  }
  for (const placed& c : controls) c.wnd->Destroy();
}

}  // namespace
