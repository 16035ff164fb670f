// A pressed link on a real display: the page drawn by the engine, the link
// handler's inversion over it, shown in a window and captured from the
// screen (saved for a person to look at), then checked pixel by pixel.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../../../../reader/framework/document/docmodel_fixture.h"
#include "LinkAnnot/LA_AnnotHandler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace docfix;

namespace {

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

// A 100 × 100 page: a yellow band and a black box, and a link over the
// band's middle with a blue border of its own.
std::string LinkPage() {
  std::string content = "1 0.8 0 rg 0 35 100 30 re f 0 0 0 rg 10 80 20 10 re f";
  std::string form = "0 0 1 RG 2 w 1 1 38 18 re S";
  std::string path = vxtest::ScratchDir() + "/link_gui.pdf";
  vxtest::WriteFile(
      path, pdfopen::BuildPdf(
                {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                 "/Annots [5 0 R] >>",
                 "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                     "\nendstream",
                 "<< /Type /Annot /Subtype /Link /NM (go) /Rect [30 40 70 60] "
                 "/Dest [3 0 R /Fit] /AP << /N 6 0 R >> >>",
                 "<< /Type /XObject /Subtype /Form /BBox [0 0 40 20] /Length " +
                     std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"},
                "/Root 1 0 R")
                .data);
  return path;
}

TEST(LinkGui, PressedLinkScreenshot) {
  const int scale = 3, size = 100 * scale;
  open_doc d(LinkPage(),
             [](CRF_Document* doc) { doc->RegisterAnnotHandler(new CLA_AnnotHandler); });
  ASSERT_NE(d.doc, nullptr);
  d.doc->SetInitialized(1);
  CRF_PageView* pv = d.view->GetPageView(0);
  ASSERT_NE(pv, nullptr);
  pv->SetPageViewRect(vx_rect(0, 0, size, size));
  CRF_Page* page = d.doc->GetPage(0);
  page->LoadAnnots();
  ASSERT_EQ(page->CountAnnots(), 1);
  CRF_Annot* link = page->GetAnnotAt(0);
  auto* handler = static_cast<CLA_AnnotHandler*>(link->GetAnnotHandler());
  ASSERT_NE(handler, nullptr);

  // The page as the engine draws it, without annotations.
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(size, size, VX_DIB_Rgb32));
  pdf_page pdfPage;
  pdfPage.Load(d.doc->GetPDFDocument(), d.doc->GetPDFDocument()->GetPage(0), TRUE);
  pdf_page_render_params params;
  params.m_Width = params.m_Height = size;
  params.m_Scale = (float)scale;
  int incomplete = 0;
  ASSERT_EQ(PDF_RenderPage(&pdfPage, &bitmap, params, &incomplete), PDF_RENDER_DONE);

  // Pressed and hovered: the handler draws the link and inverts its box.
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_matrix matrix(scale, 0, 0, -scale, 0, size);
  _RF_PointerInfo info;
  vx_rect box = handler->GetViewBBox(pv, link);
  handler->OnLButtonDown(pv, link, info, vx_point((box.left + box.right) / 2, box.top + 5));
  d.doc->SetMouseOverAnnot(link);
  handler->OnDraw(pv, link, &device, &matrix);

  QImage image(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) image.setPixel(x, y, 0xFF000000 | bitmap.GetPixel(x, y));
  QLabel window;
  window.setPixmap(QPixmap::fromImage(image));
  window.setFixedSize(size, size);
  window.move(40, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  QPoint origin = window.mapToGlobal(QPoint(0, 0));
  QImage shot = screen->grabWindow(0, origin.x(), origin.y(), size, size).toImage();
  ASSERT_TRUE(shot.save(ShotPath("pressed_link.png"), "PNG"));
  ASSERT_EQ(shot.width(), size);

  // Inside the box the yellow band shows blue (inverted) and the white page
  // black; outside it both stay; the border, inverted, is yellow.
  auto rgb = [&](int px, int py) { return shot.pixel(px * scale, size - py * scale) & 0xFFFFFF; };
  struct {
    int x, y;
    unsigned int color;
  } probes[] = {{50, 50, 0x0033FF}, {20, 50, 0xFFCC00}, {50, 30, 0xFFFFFF},
                {50, 70, 0xFFFFFF}, {32, 67, 0xFFFFFF}, {15, 85, 0x000000}};
  for (const auto& p : probes) EXPECT_EQ(rgb(p.x, p.y), p.color) << p.x << "," << p.y;
  // The left border of the link's own appearance, inverted from blue.
  EXPECT_EQ(shot.pixel(box.left + 3, (box.top + box.bottom) / 2) & 0xFFFFFF, 0xFFFF00u);
  handler->OnLButtonUp(pv, link, info, vx_point(0, 0));
}

}  // namespace
