// Page views map PDF space to view pixels under the view's turn; views are
// repainted as asked; paths, permissions and the open action.
#include <gtest/gtest.h>

#include "docmodel_fixture.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace docfix;

namespace {

// The page box is 100 by 100 and PDF y runs upwards, so every expected point flips y; turn n is n
// quarter turns clockwise.
TEST(DocumentViews, PageViewConversions) {
  std::string path = WriteDoc("views.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  // In the 200-wide view the scale is 2, so (10, 10) becomes x 20 and y 200 - 20 = 180. Under
  // turns 1, 2 and 3 the same corner of the page moves to the top left, top right and bottom
  // right, giving (10, 10), (90, 10) and (90, 90).
  struct turn_case {
    int rotation;
    vx_rect view_rect;
    vx_gpoint doc;
    vx_point expected;
  } cases[] = {
      {0, vx_rect(0, 0, 100, 100), vx_gpoint(10, 10), vx_point(10, 90)},
      {0, vx_rect(0, 0, 200, 200), vx_gpoint(10, 10), vx_point(20, 180)},
      {0, vx_rect(50, 20, 150, 120), vx_gpoint(0, 100), vx_point(50, 20)},
      {1, vx_rect(0, 0, 100, 100), vx_gpoint(10, 10), vx_point(10, 10)},
      {2, vx_rect(0, 0, 100, 100), vx_gpoint(10, 10), vx_point(90, 10)},
      {3, vx_rect(0, 0, 100, 100), vx_gpoint(10, 10), vx_point(90, 90)},
  };
  for (const turn_case& c : cases) {
    SCOPED_TRACE(c.rotation);
    d.view->rotation = c.rotation;
    EXPECT_EQ(d.view->GetViewRotation(), c.rotation);
    CRF_PageView* pv = d.view->GetPageView(0);
    ASSERT_NE(pv, nullptr);
    // The rectangle is set after the turn, so the mapping checked below is built from both values
    // of the row.
    pv->SetPageViewRect(c.view_rect);
    EXPECT_EQ(pv->ViewPointFromDocPoint(c.doc), c.expected);
    vx_gpoint back = pv->DocPointFromViewPoint(c.expected);
    EXPECT_NEAR(back.x, c.doc.x, 0.01);
    EXPECT_NEAR(back.y, c.doc.y, 0.01);
    // A rectangle comes out normalised, and goes back.
    vx_rect box = pv->ViewRectFromDocRect(pdf_rect(30, 10, 40, 20));
    EXPECT_LE(box.left, box.right);
    EXPECT_LE(box.top, box.bottom);
    pdf_rect again = pv->DocRectFromViewRect(box);
    // The second argument of pdf_rect above is the left edge and the third the top, hence 10 and
    // 40. The tolerance is a whole unit here, against 0.01 for points.
    EXPECT_NEAR(again.left, 10, 1);
    EXPECT_NEAR(again.top, 40, 1);
  }
  // The document has one page: both the index just past it and a negative one give null, not the
  // nearest page.
  EXPECT_EQ(d.view->GetPageView(1), nullptr);
  EXPECT_EQ(d.view->GetPageView(-1), nullptr);
}

TEST(DocumentViews, RepaintsReachTheViewsAsked) {
  std::string path = WriteDoc("repaint.pdf", {"4 0 R"},
                              {"<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] >>"});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  // Declared after d, so it is destroyed first, while the reader and the document it refers to
  // still exist.
  test_view second(&d.reader, d.doc);
  d.view->Page(0);
  second.Page(0);
  // Bringing the pages up may already have recorded repaints; both lists start empty so that the
  // counts below belong to UpdateAllViews alone.
  d.view->invalidated.clear();
  second.invalidated.clear();
  // The argument names the view to leave out: the first view records one repaint and the second
  // none. Without an argument no view is left out.
  d.doc->UpdateAllViews(&second);
  EXPECT_EQ(d.view->invalidated.size(), 1u);
  EXPECT_TRUE(second.invalidated.empty());
  d.doc->UpdateAllViews();
  EXPECT_EQ(second.invalidated.size(), 1u);
  // An annotation's box is repainted in every view.
  d.view->invalidated.clear();
  second.invalidated.clear();
  CRF_Page* page = d.doc->GetPage(0);
  page->LoadAnnots();
  page->UpdateAllViews(nullptr, page->GetAnnotAt(0));
  ASSERT_EQ(d.view->invalidated.size(), 1u);
  ASSERT_EQ(second.invalidated.size(), 1u);
  // The box [10 10 30 30] with y flipped on a 100-high page: top 100 - 30 = 70, bottom 100 - 10 =
  // 90.
  EXPECT_EQ(d.view->invalidated[0], vx_rect(10, 70, 30, 90));
  EXPECT_EQ(second.invalidated[0], vx_rect(10, 70, 30, 90));
  // A change of pointer capture forgets each view's captured page.
  second.m_pCapturedPageView = second.GetPageView(0);
  d.doc->SetPageViewCaptured(1);
  EXPECT_EQ(d.doc->IsPageViewCaptured(), 1);
  EXPECT_EQ(second.m_pCapturedPageView, nullptr);
}

// Counts the permission notices, so the test can tell a real change from setting the same value
// again.
class permission_reader : public test_reader {
 public:
  void OnDocPermissionsDidChange(CRF_Document*) override { changes++; }
  int changes = 0;
};

TEST(DocumentViews, PathsPermissionsAndOpenAction) {
  std::string path = WriteDoc("open.pdf", {"", ""}, {}, "/OpenAction [4 0 R /Fit]");
  pdfopen::context_scope ctx;
  permission_reader reader;
  // Opened by hand with this reader and open type, so the test must also close the document itself
  // at the end.
  CRF_Document* doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_DOWNLOAD);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(reader.CountDocuments(), 1);
  EXPECT_EQ(reader.GetDocument(0), doc);
  EXPECT_EQ(doc->GetOpenType(), RF_OPEN_DOWNLOAD);
  // The working path, or the local copy it is redirected to; never the
  // address it came from.
  doc->m_wsSourceURL = L"https://example.invalid/form.pdf";
  EXPECT_EQ(doc->GetFilePath(), W(path));
  doc->SetRedirectPath(L"/tmp/copy.pdf");
  EXPECT_EQ(doc->GetFilePath(), vx_wstring(L"/tmp/copy.pdf"));
  EXPECT_EQ(doc->GetPermissions(), 0xFFFFFFFFu);
  // Setting the value already held sends no notice; only the different word after it raises the
  // count to 1.
  doc->SetPermissions(0xFFFFFFFFu);
  EXPECT_EQ(reader.changes, 0);
  doc->SetPermissions(0xFFFFF0C0u);
  EXPECT_EQ(reader.changes, 1);
  {
    // The block ends the view's life before the document it shows is closed.
    test_view view(&reader, doc);
    doc->ProcOpenAction();
    EXPECT_EQ(view.dests_shown, 1);
  }
  CRF_Document::CloseDocument(&reader, doc);
  EXPECT_EQ(reader.CountDocuments(), 0);
}

}  // namespace

namespace {

TEST(DocumentViews, PageDrawsItsAnnotations) {
  std::string red =
      "<< /Length 23 /BBox [0 0 10 10] >>\nstream\n1 0 0 rg 0 0 10 10 re f\nendstream";
  std::string path = WriteDoc(
      "draw.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /AP << /N 7 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [50 50 70 70] /F 2 /AP << /N 7 0 R >> >>",
       "<< /Type /Annot /Subtype /Circle /Rect [60 10 90 40] /C [0 0 1] /Border [0 0 2] >>", red});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_PageView* pv = d.view->Page(0);
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  pv->GetPage()->DrawAnnots(pv, &device, pv->GetDisplayMatrix());
  // Takes PDF coordinates: row 0 of the bitmap is the top, so y 20 is read from row 79. The mask
  // drops the top byte, leaving only the colour.
  auto at = [&bitmap](int x, int y) { return bitmap.GetPixel(x, 99 - y) & 0xFFFFFF; };
  EXPECT_EQ(at(20, 20), 0xFF0000u);  // its appearance
  EXPECT_EQ(at(60, 60), 0xFFFFFFu);  // hidden
  // The circle's box starts at x 60 and its border is 2 wide, so (61, 25), at mid-height, lies on
  // the line; (75, 25) is its unfilled middle.
  EXPECT_EQ(at(61, 25), 0x0000FFu);  // a border for want of an appearance
  EXPECT_EQ(at(75, 25), 0xFFFFFFu);
}

// The focused annotation lies over the others, whatever the file's order:
// an open combo list must not be hidden by the field below it.
TEST(DocumentViews, FocusedAnnotationIsDrawnOverTheOthers) {
  // The colour must be five characters long, as "1 0 0" is: with the 18 that follow it makes the
  // 23 given as /Length.
  auto square = [](const char* color) {
    return std::string("<< /Length 23 /BBox [0 0 10 10] >>\nstream\n") + color +
           " rg 0 0 10 10 re f\nendstream";
  };
  std::string path =
      WriteDoc("focus_draw.pdf", {"4 0 R 5 0 R"},
               {"<< /Type /Annot /Subtype /Square /Rect [10 10 40 40] /AP << /N 6 0 R >> >>",
                "<< /Type /Annot /Subtype /Square /Rect [30 30 60 60] /AP << /N 7 0 R >> >>",
                square("1 0 0"), square("0 0 1")});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_PageView* pv = d.view->Page(0);
  CRF_Page* page = pv->GetPage();
  page->LoadAnnots();
  ASSERT_EQ(page->CountAnnots(), 2);
  // Samples (35, 35), which lies in both squares, on a fresh white bitmap each time so that no
  // earlier drawing shows through. A failed bitmap gives 0, black, which matches neither expected
  // colour.
  auto overlap = [&]() {
    vx_dib bitmap;
    if (!bitmap.Create(100, 100, VX_DIB_Rgb32)) return 0u;
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    page->DrawAnnots(pv, &device, pv->GetDisplayMatrix());
    return bitmap.GetPixel(35, 99 - 35) & 0xFFFFFF;
  };
  EXPECT_EQ(overlap(), 0x0000FFu);  // the file's order
  d.doc->SetFocusAnnot(page->GetAnnotAt(0));
  EXPECT_EQ(overlap(), 0xFF0000u);
  // Dropping the focus must bring back the file's order, so the focused drawing leaves no lasting
  // reordering of the page's annotations.
  d.doc->SetFocusAnnot(nullptr);
  EXPECT_EQ(overlap(), 0x0000FFu);
}

}  // namespace
