// Image objects through the page render cache: drawn where their matrix
// puts them, decoded once however often they are drawn.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_image.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_render_cache.h"
#include "render_test_util.h"

namespace {

// Five placements share one image pointer and go through a single render, so the cache's decode
// count tells reuse apart from repeated decoding, while the pixels show that each placement was
// still drawn.
TEST(ImageObject, DrawnManyTimesDecodedOnce) {
  // Declared first so that it is destroyed last, after the document, page and render context
  // below.
  pdfopen::context_scope scope;
  // Object 5: two pixels, red then blue.
  const std::string pixels("\xff\x00\x00\x00\x00\xff", 6);
  const std::string data =
      rendertest::OnePage("", "<< >>",
                          {rendertest::Stream(pixels,
                                              "/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8")});
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = file.doc();
  pdf_image* image = doc->LoadImageF(doc->GetIndirectObject(5));
  ASSERT_NE(image, nullptr);
  pdf_page page;
  page.Load(doc, doc->GetPage(0), TRUE);
  ASSERT_NE(page.m_pPageRender, nullptr);

  std::unique_ptr<pdf_pageobjects> list(new pdf_pageobjects(1));
  // The list is built by hand, not parsed from page content, so its state is set to done here.
  list->m_ParseState = PDFPARSE_DONE;
  for (int i = 0; i < 5; i++) {
    pdf_pageobject_image* placed = new pdf_pageobject_image;
    placed->m_pImage = image;
    // Copy i covers x 0 to 20 and y 10i to 10i + 10, so the five stack without overlapping.
    placed->m_Matrix = vx_matrix(20, 0, 0, 10, 0, 10.0f * i);  // unit square to page space
    placed->DefaultStates();
    placed->CalcBoundingBox();
    list->AddObject(placed);
  }
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(40, 60, VX_DIB_Rgb32));
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  pdf_render_context context;
  context.Create(doc, page.m_pPageRender, page.m_pPageResources);
  // Maps y to 60 - y, as bitmap rows run downwards: copy 0 lands on rows 50 to 59.
  vx_matrix flip(1, 0, 0, -1, 0, 60);
  context.AppendObjectList(list.get(), &flip);
  context.Render(&device, nullptr, nullptr);

  EXPECT_EQ(page.m_pPageRender->GetDecodeCount(), 1);
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    // The middle of copy i after the flip: row 55 for i = 0, row 15 for i = 4.
    const int y = 60 - 10 * i - 5;
    EXPECT_EQ(bitmap.GetPixel(5, y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bitmap.GetPixel(15, y) & 0xFFFFFF, 0x0000FFu);
  }
  // Right of the copies, which end at x = 20, the background stays white.
  EXPECT_EQ(bitmap.GetPixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
  // Detach the shared image before the list goes.
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) static_cast<pdf_pageobject_image*>(list->GetNextObject(pos))->m_pImage = nullptr;
}

}  // namespace
