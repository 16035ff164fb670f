// The page viewer's layout: page rectangles against pdfinfo's sizes under
// every show mode, turn and fit, page points where pdftoppm draws them,
// the thumbnail panel's cells, navigation and history, and large
// documents of mixed pages.
#include <gtest/gtest.h>

#include <math.h>

#include "pdf/pdf_link.h"
#include "viewer_fixture.h"

using namespace viewfix;

namespace {

// The view's size in pixels. The fit checks expect a page to get 16 pixels less on each axis, so
// 784 by 584.
const int kViewW = 800, kViewH = 600;

// Runs each show mode with each quarter turn and each fit on one open viewer, so a setting left
// over from an earlier round would show up too. pdfinfo's sizes already have the file's own Rotate
// applied: the fourth page, 612 by 792 with Rotate 90, is compared as 792 by 612.
TEST(PdfViewerLayout, PageRectsFollowPdfinfoSizes) {
  VX_REQUIRE_TOOL("pdfinfo");
  const std::string path = WriteMixed();
  const auto sizes = PdfinfoSizes(path, 4);
  // PdfinfoSizes answers with an empty list on failure; stopping here keeps the sizes[page]
  // lookups below in range.
  ASSERT_EQ(sizes.size(), 4u);
  viewer_doc d(path, kViewW, kViewH);
  // When the file does not open, viewer_doc leaves its view null and bound false, and viewer()
  // would dereference that null view. Every test therefore asserts bound before it touches the
  // view.
  ASSERT_TRUE(d.bound);
  CRF_PDFViewer* viewer = d.viewer();
  // The loops count through the enumerators' numeric values, so a mode added outside these ranges
  // is not covered.
  for (int show = RF_SHOW_SINGLE; show <= RF_SHOW_FACING_CONTINUOUS; show++)
    for (int turn = 0; turn < 4; turn++)
      for (int fit = RF_ZOOM_ACTUAL; fit <= RF_ZOOM_FITHEIGHT; fit++) {
        SCOPED_TRACE("show " + std::to_string(show) + " turn " + std::to_string(turn) + " fit " +
                     std::to_string(fit));
        d.view->SwitchLayout(show);
        viewer->SetPageRotate(turn);
        d.view->SwitchFitMode(fit);
        EXPECT_EQ(d.view->GetShowMode(), show);
        EXPECT_EQ(d.view->GetRotation(), turn);
        EXPECT_EQ(d.view->GetFitMode(), fit);
        for (int page = 0; page < 4; page++) {
          SCOPED_TRACE("page " + std::to_string(page + 1));
          d.view->GotoPage(page);
          // Read after GotoPage, since a fit is worked out for the page gone to and the zoom may
          // differ from page to page.
          const double zoom = viewer->GetZoom();
          // Points become pixels at 96 dpi: A4's 595 points are 793.3 pixels at zoom 1. The
          // viewer's turn comes on top of the file's Rotate, so an odd turn swaps the sides and A4
          // shows 842 points wide, 1122.7 pixels.
          double w = sizes[page].first * 96 / 72 * zoom, h = sizes[page].second * 96 / 72 * zoom;
          if (turn % 2) std::swap(w, h);
          const vx_rect rect = d.view->GetPageRect(page);
          EXPECT_NEAR(rect.Width(), w, 1.0);
          EXPECT_NEAR(rect.Height(), h, 1.0);
          // The fit holds for the page gone to when it stands alone.
          const double room_w = kViewW - 16, room_h = kViewH - 16;
          // The facing modes put two pages in a row, where one page alone need not fill the room,
          // so the fits are checked only for the modes numbered below them.
          if (show < RF_SHOW_FACING) {
            if (fit == RF_ZOOM_ACTUAL) {
              EXPECT_DOUBLE_EQ(zoom, 1.0);
            }
            if (fit == RF_ZOOM_FITWIDTH) {
              EXPECT_NEAR(rect.Width(), room_w, 1.0);
            }
            if (fit == RF_ZOOM_FITHEIGHT) {
              EXPECT_NEAR(rect.Height(), room_h, 1.0);
            }
            if (fit == RF_ZOOM_FITPAGE) {
              EXPECT_LE(rect.Width(), room_w + 1);
              EXPECT_LE(rect.Height(), room_h + 1);
              // Fitting inside is not enough, as a page far too small would pass that; one side
              // must also fill its room. Unturned A4 is limited by height: 584 / 1122.7 gives zoom
              // 0.52, and the page is about 413 pixels wide.
              EXPECT_TRUE(fabs(rect.Width() - room_w) <= 1 || fabs(rect.Height() - room_h) <= 1);
            }
          }
          // The page view follows the viewer.
          CRF_PageView* pv = d.view->GetPageView(page);
          ASSERT_NE(pv, nullptr);
          EXPECT_EQ(pv->GetPageViewRect(), rect);
        }
      }
}

// Checks the page-to-view mapping against a second renderer: where the viewer says the marker's
// centre lies must be where pdftoppm painted it. The view is larger than each of the pages at 96
// dpi, the largest sides being about 1123 pixels.
TEST(PdfViewerLayout, PagePointsLandWherePdftoppmDrawsThem) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string path = WriteMixed();
  viewer_doc d(path, 1200, 1200);
  ASSERT_TRUE(d.bound);
  d.view->SwitchLayout(RF_SHOW_SINGLE);
  // Both zooms are exact in a float, so the cast in Zoom and the exact comparison after it agree;
  // a value such as 0.7 would not survive that.
  for (double zoom : {1.0, 0.75}) {
    d.view->Zoom((float)zoom);
    ASSERT_DOUBLE_EQ(d.viewer()->GetZoom(), zoom);
    for (int page = 0; page < 4; page++) {
      SCOPED_TRACE("page " + std::to_string(page + 1) + " zoom " + std::to_string(zoom));
      d.view->GotoPage(page);
      CRF_PageView* pv = d.view->GetPageView(page);
      ASSERT_NE(pv, nullptr);
      const vx_rect rect = pv->GetPageViewRect();
      const vx_point at = pv->ViewPointFromDocPoint(vx_gpoint(kMarkerX, kMarkerY));
      // pdftoppm counts pages from 1, and its resolution carries the zoom: 96 dpi at zoom 1, 72
      // dpi at 0.75.
      std::unique_ptr<vx_dib> oracle =
          rendertest::OracleRender("pdftoppm", path, page + 1, (int)lround(96 * zoom));
      ASSERT_TRUE(oracle);
      // Only the black marker passes DarkCentre's limit of 64 in all channels. The bars are grey
      // at about 102 and the blue block reaches about 204 in one channel, so neither pulls the
      // centre away.
      const vx_gpoint centre = DarkCentre(*oracle);
      // The oracle's picture holds the page alone, so the page's offset in the view is taken off
      // first.
      EXPECT_NEAR(at.x - rect.left, centre.x, 1.5);
      EXPECT_NEAR(at.y - rect.top, centre.y, 1.5);
      // And back: the view pixel names the page point.
      const vx_gpoint back = pv->DocPointFromViewPoint(at);
      // The tolerance is in points and amounts to two view pixels: a pixel is 0.75 points at zoom
      // 1 and 1 point at zoom 0.75, giving 1.5 and 2 points.
      EXPECT_NEAR(back.x, kMarkerX, 1.5 / zoom);
      EXPECT_NEAR(back.y, kMarkerY, 1.5 / zoom);
    }
  }
}

// Recomputes the grid independently of the panel. All cells have one size, taken from a 612 by 792
// page whatever the real page measures, and fill rows from left to right. Scale 0.2 at 96 dpi
// gives cells of 183 by 242; in a width of 400 two fit a row, so the rows start at y 20 and 262
// and the canvas is 504 high.
TEST(PdfViewerLayout, PanelCellsFollowTheirFormula) {
  const std::string path = WriteMixed();
  viewer_doc d(path, kViewW, kViewH);
  ASSERT_TRUE(d.bound);
  struct panel_case {
    double scale;
    int width, dpi, turn;
  } cases[] = {{0.2, 400, 96, 0}, {0.25, 300, 96, 1}, {0.1, 1000, 72, 0}, {0.15, 200, 96, 2}};
  for (const panel_case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + " width " + std::to_string(c.width));
    // A fresh panel for each case, so no scale or turn carries over. It works on the same document
    // view as the main viewer and goes away before that view does.
    std::unique_ptr<CRF_PDFViewer> panel(CRF_PDFViewer::Create(d.view.get(), 1, 0, 0));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetLayoutType(), 1);
    panel->SetDPI(c.dpi, c.dpi);
    panel->SetSize(c.width, 500);
    panel->SetPageRotate(c.turn);
    panel->ZoomtoPage(RF_ZOOM_VALUE, c.scale);
    int cw = (int)lround(612 * c.scale * c.dpi / 72) + 20;
    int ch = (int)lround(792 * c.scale * c.dpi / 72) + 31;
    int inner_w = cw - 20, inner_h = ch - 31;
    // An odd turn swaps the whole cell, margins included. In the second case 224 by 295 becomes
    // 295 by 224, around a drawing area of 264 by 204.
    if (c.turn % 2) {
      std::swap(cw, ch);
      std::swap(inner_w, inner_h);
    }
    int x = 10, y = 20;
    for (int page = 0; page < 4; page++) {
      SCOPED_TRACE(page);
      // The first cell of a row stays even when it is too wide, otherwise a narrow panel would
      // wrap without placing anything. In the second case the cell ends at 305, past the limit of
      // 290, and each page gets a row of its own.
      if (x > 10 && x + cw > c.width - 10) {
        x = 10;
        y += ch;
      }
      const vx_rect rect = panel->GetPage(page)->GetLayoutRect();
      // Inside the cell's drawing area, touching it on one axis, centred.
      EXPECT_GE(rect.left, x + 10);
      EXPECT_GE(rect.top, y + 5);
      EXPECT_LE(rect.right, x + 10 + inner_w);
      EXPECT_LE(rect.bottom, y + 5 + inner_h);
      EXPECT_TRUE(abs(rect.Width() - inner_w) <= 1 || abs(rect.Height() - inner_h) <= 1);
      EXPECT_NEAR(rect.left - (x + 10), (x + 10 + inner_w) - rect.right, 1);
      EXPECT_NEAR(rect.top - (y + 5), (y + 5 + inner_h) - rect.bottom, 1);
      x += cw;
    }
    // After the loop y is still the top of the last row, so one cell height more is the canvas's
    // end.
    EXPECT_EQ(panel->GetCanvasHeight(), y + ch);
  }
}

TEST(PdfViewerLayout, NavigationClampsAndRemembers) {
  std::vector<page_spec> pages(10, page_spec{300, 300, 0});
  viewer_doc d(WritePages("ten.pdf", pages), kViewW, kViewH);
  ASSERT_TRUE(d.bound);
  CRF_PDFViewer* viewer = d.viewer();

  // Zoom values keep within the layout's bounds.
  struct zoom_case {
    // Values outside 0.0833 to 64 are pulled to the nearer bound, a negative one included, and the
    // bound itself passes unchanged.
    double asked, shown;
  } zooms[] = {{0.01, 0.0833}, {100, 64}, {2, 2}, {0.0833, 0.0833}, {-1, 0.0833}};
  for (const zoom_case& c : zooms) {
    SCOPED_TRACE(c.asked);
    viewer->ZoomtoPage(RF_ZOOM_VALUE, c.asked);
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), c.shown);
  }
  // The last case left the smallest zoom, at which the page checks below would mean little.
  viewer->ZoomtoPage(RF_ZOOM_VALUE, 1);

  // Pages beyond either end go to the first or last page.
  for (int show : {RF_SHOW_SINGLE, RF_SHOW_CONTINUOUS}) {
    d.view->SwitchLayout(show);
    struct goto_case {
      int asked, shown;
    } gotos[] = {{-5, 0}, {99, 9}, {4, 4}, {10, 9}, {0, 0}};
    for (const goto_case& c : gotos) {
      SCOPED_TRACE("show " + std::to_string(show) + " goto " + std::to_string(c.asked));
      d.view->GotoPage(c.asked);
      EXPECT_EQ(d.view->GetCurrentPageIndex(), c.shown);
      EXPECT_FALSE(d.view->GetPageRect(c.shown).IsEmpty());
      // A copy, because Intersect narrows the rectangle in place. What is left must not be empty:
      // the page has to be in sight, not just be the current index.
      vx_rect shown = d.view->GetPageRect(c.shown);
      shown.Intersect(d.view->GetClientRect());
      EXPECT_FALSE(shown.IsEmpty());
    }
  }

  // History: each step's action, then the page shown and what lies each way.
  viewer_doc h(WritePages("ten.pdf", pages), kViewW, kViewH);
  ASSERT_TRUE(h.bound);
  // The history grows to 0, 3, 7. Going to 5 after stepping back to 3 drops 7 and leaves 0, 3, 5,
  // so no way forward remains. A step past either end changes nothing. The argument counts only
  // for "goto".
  struct step {
    const char* action;
    int arg;
    int page;
    bool back, forward;
  } steps[] = {
      {"goto", 3, 3, true, false}, {"goto", 7, 7, true, false}, {"prev", 0, 3, true, true},
      {"next", 0, 7, true, false}, {"next", 0, 7, true, false}, {"prev", 0, 3, true, true},
      {"goto", 5, 5, true, false}, {"prev", 0, 3, true, true},  {"prev", 0, 0, false, true},
      {"prev", 0, 0, false, true}, {"next", 0, 3, true, true},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " " + std::to_string(s.arg));
    if (std::string(s.action) == "goto") h.view->GotoPage(s.arg);
    if (std::string(s.action) == "prev") h.view->GotoPreviousView();
    if (std::string(s.action) == "next") h.view->GotoNextView();
    EXPECT_EQ(h.view->GetCurrentPageIndex(), s.page);
    EXPECT_EQ(h.view->CanGotoPreviousView() != 0, s.back);
    EXPECT_EQ(h.view->CanGotoNextView() != 0, s.forward);
  }

  // Page steps and the frame's forwarders.
  CRF_PdfFrame frame(h.doc);
  // The frame reaches the view through the document, where viewer_view registered itself as
  // current, so a change made on either side must be seen from the other.
  frame.GotoFirstPage();
  EXPECT_EQ(frame.GetCurrentPageIndex(), 0);
  EXPECT_TRUE(frame.IsFirstPage());
  EXPECT_FALSE(frame.CanGotoPrevPage());
  frame.GotoNextPage();
  frame.GotoNextPage();
  EXPECT_EQ(frame.GetCurrentPageIndex(), 2);
  // Page steps are places visited too.
  h.view->GotoPreviousView();
  EXPECT_EQ(frame.GetCurrentPageIndex(), 1);
  h.view->GotoNextView();
  EXPECT_EQ(frame.GetCurrentPageIndex(), 2);
  frame.GotoLastPage();
  EXPECT_TRUE(frame.IsLastPage());
  EXPECT_FALSE(frame.CanGotoNextPage());
  frame.SwitchFitMode(RF_ZOOM_FITPAGE);
  EXPECT_EQ(frame.GetFitMode(), RF_ZOOM_FITPAGE);
  const float before = h.view->GetZoom();
  // One step in and two steps out must end below the starting zoom.
  frame.ZoomIn();
  EXPECT_GT(h.view->GetZoom(), before);
  frame.ZoomOut();
  frame.ZoomOut();
  EXPECT_LT(h.view->GetZoom(), before);
  // The rotation counts quarter turns and wraps: one clockwise gives 1, two back give 3 and not
  // -1.
  h.view->RotateClockwise();
  EXPECT_EQ(frame.GetRotation(), 1);
  h.view->RotateInverseClockwise();
  h.view->RotateInverseClockwise();
  EXPECT_EQ(frame.GetRotation(), 3);
}

// Five pages leave an odd one at the end, so both full rows and a half-filled one are laid out.
TEST(PdfViewerLayout, FacingRowsAndOnePageDocuments) {
  std::vector<page_spec> pages(5, page_spec{300, 400, 0});
  viewer_doc d(WritePages("five.pdf", pages), kViewW, kViewH);
  ASSERT_TRUE(d.bound);
  d.view->SwitchLayout(RF_SHOW_FACING_CONTINUOUS);
  EXPECT_EQ(d.viewer()->m_Layout.m_bFacing, 1);
  // Pages pair up side by side: 1-2, 3-4, then 5 alone.
  const vx_rect p0 = d.view->GetPageRect(0), p1 = d.view->GetPageRect(1);
  const vx_rect p2 = d.view->GetPageRect(2), p4 = d.view->GetPageRect(4);
  EXPECT_EQ(p0.top, p1.top);
  EXPECT_EQ(p1.left - p0.right, d.viewer()->m_Layout.m_nPageSpace);
  EXPECT_GT(p2.top, p0.bottom);
  EXPECT_GT(p4.top, p2.bottom);
  // In a facing mode a page step moves by a whole row, so from the first page it lands on index 2,
  // not 1.
  d.view->GotoNextPage();
  EXPECT_EQ(d.view->GetCurrentPageIndex(), 2);
  // A document of one page shows single pages whatever is asked.
  viewer_doc one(WritePages("one.pdf", {{300, 400, 0}}), kViewW, kViewH);
  ASSERT_TRUE(one.bound);
  one.view->SwitchLayout(RF_SHOW_FACING);
  EXPECT_EQ(one.view->GetShowMode(), RF_SHOW_SINGLE);
  EXPECT_EQ(one.viewer()->m_Layout.m_bFacing, 0);
}

// From 400 pages on pages are measured as they come into view, each
// keeping its own size: none takes the first page's.
TEST(PdfViewerLayout, LargeDocumentsKeepEachPageSize) {
  // Every third page is wide, 1056 by 816 pixels at zoom 1, the others 400 by 666.7; a size
  // borrowed from another kind of page is far outside the tolerance.
  std::vector<page_spec> pages;
  for (int i = 0; i < 450; i++)
    pages.push_back(i % 3 == 2 ? page_spec{792, 612, 0} : page_spec{300, 500, 0});
  const std::string path = WritePages("large.pdf", pages);
  viewer_doc d(path, kViewW, kViewH);
  ASSERT_TRUE(d.bound);
  d.view->Zoom(1.0f);
  // Three pages of each kind (2, 302 and 449 are the wide ones), near both ends and after long
  // jumps over pages not yet gone to.
  for (int page : {0, 2, 301, 302, 447, 449}) {
    SCOPED_TRACE(page);
    d.view->GotoPage(page);
    const vx_rect rect = d.view->GetPageRect(page);
    const double w = pages[page].width * 96 / 72, h = pages[page].height * 96 / 72;
    EXPECT_NEAR(rect.Width(), w, 1.0);
    EXPECT_NEAR(rect.Height(), h, 1.0);
    // Neighbours in sight do not overlap it.
    if (page + 1 < 450) {
      const vx_rect next = d.view->GetPageRect(page + 1);
      EXPECT_GE(next.top, rect.bottom);
    }
    if (page > 0) {
      const vx_rect prev = d.view->GetPageRect(page - 1);
      EXPECT_LE(prev.bottom, rect.top);
    }
    // A point of the page is found on it.
    CRF_PageView* pv = d.view->GetPageView(page);
    ASSERT_NE(pv, nullptr);
    const vx_point at = pv->ViewPointFromDocPoint(vx_gpoint(kMarkerX, kMarkerY));
    // Tested against the page's rectangle, not the view: on a 500-point page the marker lies about
    // 587 pixels below the page's top.
    EXPECT_TRUE(rect.Contains(at.x, at.y));
  }
}

TEST(PdfViewerLayout, PageSizesOutsideThePagesAreZero) {
  VX_REQUIRE_TOOL("pdfinfo");
  const std::string path = WriteMixed();
  const auto sizes = PdfinfoSizes(path, 4);
  ASSERT_EQ(sizes.size(), 4u);
  viewer_doc d(path, kViewW, kViewH);
  ASSERT_TRUE(d.bound);
  struct size_case {
    int index;
    int answer;
  } cases[] = {{-1, 0}, {4, 0}, {1000, 0}, {-100000, 0}, {0, 1}, {3, 1}};
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.index);
    // Starting at -1 shows that a refused index really writes zeros and does not just leave the
    // variables alone.
    float w = -1, h = -1;
    EXPECT_EQ(d.view->GetPageSize(c.index, &w, &h), c.answer);
    if (c.answer) {
      // Index 3 is the page with Rotate 90, so the size reported must be the turned one, 792 by
      // 612.
      EXPECT_NEAR(w, sizes[c.index].first, 0.01);
      EXPECT_NEAR(h, sizes[c.index].second, 0.01);
    } else {
      EXPECT_EQ(w, 0);
      EXPECT_EQ(h, 0);
    }
  }
  EXPECT_EQ(d.viewer()->GetPage(4), nullptr);
  EXPECT_EQ(d.viewer()->GetPage(-1), nullptr);
  EXPECT_TRUE(d.view->GetPageRect(7).IsEmpty());
}

}  // namespace

namespace {

// Destinations go to their page, and an XYZ one puts its point at the
// view's top left.
TEST(PdfViewerLayout, DestinationsGoToTheirPlace) {
  // At zoom 1 a page is 400 pixels wide in a view of 300, leaving 100 to scroll. The first case
  // asks for 50 points, 66.7 pixels, across and as much down from the page's top, so its point can
  // reach the corner.
  std::vector<page_spec> pages(4, page_spec{300, 400, 0});
  // Narrower than a page, so that the view can scroll across too.
  viewer_doc d(WritePages("dests.pdf", pages), 300, kViewH);
  ASSERT_TRUE(d.bound);
  d.view->Zoom(1.0f);
  pdf_document* doc = d.doc->GetPDFDocument();
  struct dest_case {
    int page;
    int mode;
    float left, top;
  } cases[] = {{2, PDFZOOM_XYZ, 50, 350}, {3, PDFZOOM_FITPAGE, 0, 0}, {1, PDFZOOM_XYZ, 0, 400}};
  for (const dest_case& c : cases) {
    SCOPED_TRACE(c.page);
    pdf_dest dest = pdf_dest::Create(doc, c.page, c.mode);
    ASSERT_FALSE(dest.IsNull());
    // The parameters are positional, left before top. The page fit takes none.
    if (c.mode == PDFZOOM_XYZ) {
      dest.AddParam(c.left);
      dest.AddParam(c.top);
    }
    d.view->GotoPage(dest);
    EXPECT_EQ(d.view->GetCurrentPageIndex(), c.page);
    if (c.mode == PDFZOOM_XYZ) {
      CRF_PageView* pv = d.view->GetPageView(c.page);
      ASSERT_NE(pv, nullptr);
      // Maps the destination's point through the page view; the view's top left is pixel (0, 0).
      const vx_point at = pv->ViewPointFromDocPoint(vx_gpoint(c.left, c.top));
      EXPECT_NEAR(at.x, 0, 1);
      EXPECT_NEAR(at.y, 0, 1);
    }
    dest.GetObject()->Release();
  }
  // Going to a destination is recorded in the history like any other page change.
  EXPECT_TRUE(d.view->CanGotoPreviousView());
}

}  // namespace
