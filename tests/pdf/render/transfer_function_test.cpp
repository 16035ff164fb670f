// Transfer functions sampled into tables, applied to colours and images.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_transferfunc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_dib.h"

namespace {

// Type 2 functions give C0 + x^N * (C1 - C0). With N = 1 this one is 1 - x, so level 0 becomes 255
// and 255 becomes 0.
const char kInvert[] = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
const char kIdentity[] = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const char kHalf[] = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>";

// These objects are released through Destroy() and not with delete, so unique_ptr needs its own
// deleter.
struct object_deleter {
  void operator()(pdf_object* obj) const {
    if (obj) obj->Destroy();
  }
};
using object_ptr = std::unique_ptr<pdf_object, object_deleter>;

object_ptr Obj(const std::string& text) { return object_ptr(pdftest::Parse(text)); }

TEST(TransferFunction, Tables) {
  struct tr_case {
    const char* what;
    std::string tr;
    bool usable;
    bool identity;
    // Rows for unusable functions leave these at zero; the loop moves on before reading them.
    int red_of_0, green_of_0, blue_of_0, red_of_255;
  } cases[] = {
      {"identity function", kIdentity, true, true, 0, 0, 0, 255},
      {"inverting function", kInvert, true, false, 255, 255, 255, 0},
      {"array of two is unusable", std::string("[") + kInvert + " " + kInvert + "]", false},
      {"array of four: the fourth is ignored",
       std::string("[") + kInvert + " " + kIdentity + " " + kHalf + " " + kInvert + "]", true,
       false, 255, 0, 0, 0},
      {"array with an unusable member", std::string("[") + kInvert + " 5 " + kInvert + "]", false},
      {"the name Identity is not a function", "/Identity", false},
  };
  for (const tr_case& c : cases) {
    SCOPED_TRACE(c.what);
    object_ptr tr = Obj(c.tr);
    ASSERT_TRUE(tr);
    // A new cache for each case, so the counts below start from zero. Being declared after tr, it
    // is also destroyed before the object it was asked about.
    pdf_docrender_data data;
    pdf_transfer_function* func = data.GetTransferFunc(tr.get());
    if (!c.usable) {
      EXPECT_EQ(func, nullptr);
      // A rejected object must not leave an entry behind.
      EXPECT_EQ(data.CountTransferFuncs(), 0);
      continue;
    }
    ASSERT_NE(func, nullptr);
    EXPECT_EQ(func->m_bIdentity, c.identity ? 1 : 0);
    // One array holds three tables of 256 entries in the order red, green, blue, so level v of
    // green is at 256 + v and of blue at 512 + v.
    EXPECT_EQ(func->m_Samples[0], c.red_of_0);
    EXPECT_EQ(func->m_Samples[256], c.green_of_0);
    EXPECT_EQ(func->m_Samples[512], c.blue_of_0);
    EXPECT_EQ(func->m_Samples[255], c.red_of_255);
    // The same object gives the same tables.
    EXPECT_EQ(data.GetTransferFunc(tr.get()), func);
    EXPECT_EQ(data.CountTransferFuncs(), 1);
  }
}

TEST(TransferFunction, TranslateColor) {
  object_ptr tr = Obj(kInvert);
  pdf_docrender_data data;
  pdf_transfer_function* func = data.GetTransferFunc(tr.get());
  ASSERT_NE(func, nullptr);
  // The whole red table is checked first, because the expected values below rely on exact
  // inversion.
  for (int v = 0; v < 256; v++) ASSERT_EQ(func->m_Samples[v], 255 - v);
  EXPECT_EQ(func->TranslateColor(0x00FF0000), 0x0000FFFFu);
  // Each colour byte is inverted on its own (0x12 to 0xED, 0x34 to 0xCB, 0x56 to 0xA9) and the top
  // byte comes back as zero.
  EXPECT_EQ(func->TranslateColor(0xAA123456), 0x00EDCBA9u);
}

TEST(TransferFunction, Images) {
  object_ptr tr = Obj(kInvert);
  pdf_docrender_data data;
  pdf_transfer_function* func = data.GetTransferFunc(tr.get());
  ASSERT_NE(func, nullptr);

  // A palette image and the same picture as 24-bit RGB give the same pixels.
  vx_dib indexed, rgb;
  ASSERT_TRUE(indexed.Create(3, 1, VX_DIB_8bppIndexed));
  ASSERT_TRUE(rgb.Create(3, 1, VX_DIB_Rgb));
  const uint32_t colors[3] = {0xFF102030, 0xFFFF0000, 0xFF00FF80};
  for (int i = 0; i < 3; i++) {
    indexed.SetPaletteEntry(i, colors[i]);
    // At 8 bits per pixel each byte of the only row is a palette index.
    indexed.m_pBuffer[i] = (uint8_t)i;
    rgb.SetPixel(i, 0, colors[i]);
  }
  // The 0 turns auto-delete off: the source bitmaps here are on the stack and must outlive the
  // filtered ones.
  std::unique_ptr<pdf_transfered_dib> a(func->TranslateImage(&indexed, 0));
  std::unique_ptr<pdf_transfered_dib> b(func->TranslateImage(&rgb, 0));
  EXPECT_EQ(a->GetFormat(), VX_DIB_Rgb);
  ASSERT_NE(a->GetScanline(0), nullptr);
  // Three pixels of three bytes each, stored blue first.
  std::string row_a((const char*)a->GetScanline(0), 9);
  std::string row_b((const char*)b->GetScanline(0), 9);
  EXPECT_EQ(row_a, row_b);
  EXPECT_EQ((uint8_t)row_a[0], 255 - 0x30);  // blue of the first pixel, inverted

  // ARGB keeps its alpha bytes.
  vx_dib argb;
  ASSERT_TRUE(argb.Create(1, 1, VX_DIB_Argb));
  argb.SetPixel(0, 0, 0x40102030);
  std::unique_ptr<pdf_transfered_dib> c(func->TranslateImage(&argb, 0));
  EXPECT_EQ(c->GetFormat(), VX_DIB_Argb);
  const uint8_t* p = c->GetScanline(0);
  EXPECT_EQ(p[0], 255 - 0x30);
  EXPECT_EQ(p[3], 0x40);

  // A 1-bit mask becomes 0 or 255 through the red table.
  vx_dib mask;
  ASSERT_TRUE(mask.Create(2, 1, VX_DIB_1bppMask));
  // The highest bit is the leftmost pixel, so the first pixel is set and the second clear. Set
  // reads red entry 255, which is 0 after inversion; clear reads entry 0, which is 255.
  mask.m_pBuffer[0] = 0x80;
  std::unique_ptr<pdf_transfered_dib> d(func->TranslateImage(&mask, 0));
  EXPECT_EQ(d->GetFormat(), VX_DIB_8bppMask);
  EXPECT_EQ(d->GetScanline(0)[0], 0);
  EXPECT_EQ(d->GetScanline(0)[1], 255);

  // Down-sampled pixels in place, 32 bits: the fourth byte is kept.
  uint8_t pixels[8] = {0, 10, 20, 30, 255, 255, 255, 7};
  // The pixel layout follows the 32 passed here and not the 1-bit mask that d was made from.
  // Source and destination are the same buffer, so 0, 10, 20, 30 turns into 255, 245, 235, 30.
  d->TranslateDownSamples(pixels, pixels, 2, 32);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[1], 245);
  EXPECT_EQ(pixels[3], 30);
  EXPECT_EQ(pixels[4], 0);
  EXPECT_EQ(pixels[7], 7);

  // With auto-delete the filtered bitmap owns its source.
  vx_dib* owned = new vx_dib;
  ASSERT_TRUE(owned->Create(1, 1, VX_DIB_Rgb));
  // Deleting the filtered bitmap also deletes owned, so the test must not delete it again.
  delete func->TranslateImage(owned, 1);
}

}  // namespace
