// imageedit.pdf: image edits written as form XObjects (stretched, fitted
// with an alpha channel at opacity 0.5, at actual size) and label edits
// written as text objects, one per cell. pdfimages must list exactly our
// pictures and masks, and pdftoppm must draw each cell as the device does.
// VX_RENDER_KEEP=dir keeps the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_image_edit.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf_open_test_util.h"
#include "pdw_pixel_compare.h"
#include "pdw_test_support.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

const int kPage = 300;
const int kDpi = 144;
const float kScale = kDpi / 72.0f;

// A two-colour picture so a misplaced or flipped drawing shows.
std::unique_ptr<vx_dib> Picture(int w, int h, bool alpha) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, alpha ? VX_DIB_Argb : VX_DIB_Rgb));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = y < h / 3 ? 0xFF2060C0 : 0xFFE0A020;
      if (alpha && x < w / 4) c = 0x00000000;  // a clear strip on the left
      dib->SetPixel(x, y, c);
    }
  return dib;
}

// The cell in device pixels.
pdwtest::pixel_box Cell(const pdf_rect& cell) {
  return {static_cast<int>(cell.left * kScale), static_cast<int>((kPage - cell.top) * kScale),
          static_cast<int>((cell.right - cell.left) * kScale),
          static_cast<int>((cell.top - cell.bottom) * kScale)};
}

// Both ways: what we draw is in the tool's picture and the reverse; with
// slack 1 a pixel may match one around it (the two rasterisers shade
// glyph edges differently).
double CellDiff(const vx_dib& a, const vx_dib& b, const pdf_rect& cell, int slack = 0) {
  return pdwtest::TwoWayShare(a, b, Cell(cell), slack);
}

TEST(PdwImageEditPdf, PdfimagesAndPdftoppmAgreeWithTheDevice) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("pdftoppm");
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>", {}, kPage);
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = file.doc();
  pdwtest::doc_font_map map(doc);
  map.Initial(nullptr);
  recording_handler handler;
  pdf_page page;
  page.Load(doc, doc->GetPage(0), FALSE);
  page.ParseContent(nullptr);
  vx_dib drawn;
  ASSERT_TRUE(drawn.Create(static_cast<int>(kPage * kScale), static_cast<int>(kPage * kScale),
                           VX_DIB_Rgb32));
  drawn.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&drawn);
  vx_matrix to_device(kScale, 0, 0, -kScale, 0, kPage * kScale);

  struct picture_cell {
    const char* name;
    pdf_rect rect;
    unsigned style;
    int w, h;
    bool alpha;
    float res, opacity;
  } pictures[] = {
      {"stretched", pdf_rect(10, 140, 200, 290), PIES_STRETCH, 40, 30, false, 72, 1},
      {"fitted, alpha, half opaque", pdf_rect(160, 290, 200, 290), 0, 60, 30, true, 72, 0.5f},
      {"actual size", pdf_rect(10, 140, 100, 190), PIES_ACTUALSIZE, 80, 60, false, 144, 1},
  };
  std::vector<std::unique_ptr<vx_dib>> bitmaps;
  std::multiset<std::string> expected;
  for (const picture_cell& c : pictures) {
    SCOPED_TRACE(c.name);
    bitmaps.push_back(Picture(c.w, c.h, c.alpha));
    CPDW_ImageEdit edit;
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.dwFlags = c.style;
    p.dwBorderWidth = 0;
    p.rcRectWnd = c.rect;
    edit.Create(p, nullptr, pdf_rect());
    edit.SetImage(bitmaps.back().get(), c.res, c.res);
    edit.SetOpacity(c.opacity);
    pdf_stream* image = nullptr;
    pdf_stream* stream = edit.GenerateContentStream(doc, vx_matrix(), &image);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(image, nullptr);
    // Placed as the ink annotation places it: the form over its BBox.
    pdf_form* form = new pdf_form(doc, nullptr, stream);
    form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
    pdf_pageobject_form* object = new pdf_pageobject_form;
    object->m_pForm = form;
    object->DefaultStates();
    object->CalcBoundingBox();
    page.AddObject(object);
    edit.DrawAppearance(&device, &to_device);
    edit.Destroy();
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    expected.insert("image " + size + " rgb");
    if (c.alpha) expected.insert("smask " + size + " gray");
  }

  // One label sizes its text to fit, the other keeps 12 points.
  struct label_cell {
    const wchar_t* text;
    pdf_rect rect;
    CPDW_Color colour;
    bool fixed;
  } labels[] = {
      {L"Signed by\r\nthe investigator", pdf_rect(160, 290, 100, 190),
       CPDW_Color(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.7f), false},
      {L"A long label that breaks into lines by itself", pdf_rect(10, 140, 10, 90),
       CPDW_Color(PDW_COLORTYPE_GRAY, 0), true},
  };
  for (const label_cell& c : labels) {
    CPDW_LabelEdit label;
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.pFontMap = &map;
    p.dwBorderWidth = 0;
    p.fFontSize = 12;
    p.rcRectWnd = c.rect;
    label.Create(p, nullptr, pdf_rect());
    label.SetFontMap(&map);
    if (c.fixed) {
      label.RemoveFlag(PDWS_AUTOFONTSIZE);
      label.DoFlagChange();
      label.SetFontSize(12);
    }
    label.SetText(c.text);
    label.SetTextColor(c.colour);
    label.GenerateContent(&page, doc);
    label.DrawAppearance(&device, &to_device);
    label.Destroy();
  }

  const std::string path = pdwtest::SavePage(page, doc, "imageedit.pdf");
  ASSERT_FALSE(path.empty());
  pdwtest::KeepPpm(drawn, "imageedit-device.ppm");
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");

  std::string list;
  std::multiset<std::string> listed;
  ASSERT_EQ(pdwtest::ListImages(path, &listed, &list), 0);
  EXPECT_EQ(listed, expected) << list;

  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, kDpi);
  ASSERT_TRUE(oracle);
  ASSERT_EQ(oracle->GetWidth(), drawn.GetWidth());
  for (const picture_cell& c : pictures)
    EXPECT_LE(CellDiff(drawn, *oracle, c.rect), 0.02) << c.name;
  for (const label_cell& c : labels) {
    EXPECT_LE(CellDiff(drawn, *oracle, c.rect, 1), 0.02);
    // Not an empty cell on both sides.
    vx_dib blank;
    blank.Create(drawn.GetWidth(), drawn.GetHeight(), VX_DIB_Rgb32);
    blank.Clear(0xFFFFFFFF);
    EXPECT_GT(CellDiff(drawn, blank, c.rect), 0.01);
  }
}

}  // namespace
