// The image renderer on bitmaps: stretches (mirrored and flipped),
// transforms, image masks, merged masks with a matte colour, and the
// coverage-only colour mode.
#include <gtest/gtest.h>

#include <memory>

#include "../../../src/pdf/render/pdf_image_renderer.h"
#include "../../../src/pdf/render/pdf_render_status.h"
#include "pdf_open_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

struct canvas {
  canvas() {
    bitmap.Create(40, 40, VX_DIB_Rgb32);
    bitmap.Clear(0xFFFFFFFF);
    device.Attach(&bitmap);
  }
  uint32_t At(int x, int y) const { return bitmap.GetPixel(x, y) & 0xFFFFFF; }
  vx_dib bitmap;
  vx_device device;
};

// Draws `image` through a status on the canvas, running the renderer to
// its end; returns what Start answered.
int Draw(canvas& c, const vx_dib_source* image, const vx_matrix& matrix, uint32_t fill = 0,
         int alpha = 255, int color_mode = 0, const vx_dib_source* mask = nullptr,
         uint32_t matte = 0xFFFFFFFF) {
  pdf_render_options options;
  options.m_ColorMode = color_mode;
  pdf_render_status status(0, nullptr, &c.device, nullptr, nullptr, nullptr, nullptr, &options, 0,
                           0, 0);
  pdf_image_renderer renderer;
  const int started =
      mask ? renderer.StartMasked(&status, image, mask, matte, alpha, &matrix, 0, VX_BLEND_NORMAL)
           : renderer.Start(&status, image, fill, alpha, &matrix, 0, 0, VX_BLEND_NORMAL);
  if (started)
    while (renderer.Continue(nullptr)) {
    }
  return started;
}

// Two pixels: red on the left, blue on the right.
std::unique_ptr<vx_dib> RedBlue() {
  std::unique_ptr<vx_dib> image(new vx_dib);
  image->Create(2, 1, VX_DIB_Rgb);
  image->SetPixel(0, 0, 0xFFFF0000);
  image->SetPixel(1, 0, 0xFF0000FF);
  return image;
}

TEST(ImageRenderer, AxisAlignedPlacement) {
  struct placement_case {
    const char* what;
    vx_matrix matrix;
    uint32_t left_colour, right_colour;  // at x 15 and 25, y 10
  } cases[] = {
      {"upright", vx_matrix(20, 0, 0, -10, 10, 15), 0xFF0000, 0x0000FF},
      {"a < 0 mirrors at the right edge", vx_matrix(-20, 0, 0, -10, 30, 15), 0x0000FF, 0xFF0000},
      {"d > 0 flips, placed from the bottom edge", vx_matrix(20, 0, 0, 10, 10, 5), 0xFF0000,
       0x0000FF},
  };
  pdfopen::context_scope scope;
  std::unique_ptr<vx_dib> image = RedBlue();
  for (const placement_case& t : cases) {
    SCOPED_TRACE(t.what);
    canvas c;
    Draw(c, image.get(), t.matrix);
    EXPECT_EQ(c.At(15, 10), t.left_colour);
    EXPECT_EQ(c.At(25, 10), t.right_colour);
    EXPECT_EQ(c.At(35, 10), 0xFFFFFFu);
  }
}

// A bitmap device takes every image itself, upright or skewed, and draws
// it in slices: Start always asks for Continue.
TEST(ImageRenderer, DeviceDrawsInSlicesAtAnyAngle) {
  const float skews[] = {0.0f, 0.49f, 0.5f, 5.0f};
  pdfopen::context_scope scope;
  std::unique_ptr<vx_dib> image = RedBlue();
  for (float b : skews) {
    SCOPED_TRACE(b);
    canvas c;
    EXPECT_EQ(Draw(c, image.get(), vx_matrix(20, b, 0, -10, 10, 15)), 1);
    EXPECT_EQ(c.At(14, 12), 0xFF0000u);
  }
}

TEST(ImageRenderer, ImageMaskTakesFillColourAndAlpha) {
  pdfopen::context_scope scope;
  vx_dib mask;
  ASSERT_TRUE(mask.Create(2, 1, VX_DIB_1bppMask));
  mask.m_pBuffer[0] = 0x80;  // left pixel covered
  canvas c;
  Draw(c, &mask, vx_matrix(20, 0, 0, -10, 10, 15), 0xFFFF0000, 128);
  const uint32_t covered = c.At(15, 10);
  EXPECT_EQ(covered >> 16, 0xFFu);
  EXPECT_NEAR((int)(covered & 0xFF), 127, 1);
  EXPECT_EQ(c.At(25, 10), 0xFFFFFFu);

  // A grey image of the same bits draws its own greys.
  vx_dib grey;
  ASSERT_TRUE(grey.Create(2, 1, VX_DIB_8bppIndexed));
  grey.m_pBuffer[0] = 0x40;
  grey.m_pBuffer[1] = 0xC0;
  canvas d;
  Draw(d, &grey, vx_matrix(20, 0, 0, -10, 10, 15), 0xFFFF0000);
  EXPECT_EQ(d.At(15, 10), 0x404040u);
  EXPECT_EQ(d.At(25, 10), 0xC0C0C0u);
}

TEST(ImageRenderer, CoverageOnlyMode) {
  pdfopen::context_scope scope;
  std::unique_ptr<vx_dib> image = RedBlue();
  canvas c;
  Draw(c, image.get(), vx_matrix(20, 0, 0, -10, 10, 15), 0, 128, RENDER_COLOR_ALPHA);
  EXPECT_EQ(c.At(15, 10), 0x808080u);
  EXPECT_EQ(c.At(25, 10), 0x808080u);
  EXPECT_EQ(c.At(35, 10), 0xFFFFFFu);
}

TEST(ImageRenderer, RemoveMatte) {
  struct matte_case {
    int colour, mask, expected;
  } cases[] = {
      {64, 128, 127},   // 64 × 255 / 128
      {200, 128, 255},  // clamped
      {90, 0, 90},      // no coverage: left alone
      {255, 255, 255},
  };
  for (const matte_case& t : cases) {
    SCOPED_TRACE(t.colour);
    vx_dib image, mask;
    ASSERT_TRUE(image.Create(1, 1, VX_DIB_Argb));
    ASSERT_TRUE(mask.Create(1, 1, VX_DIB_8bppMask));
    image.m_pBuffer[0] = image.m_pBuffer[1] = image.m_pBuffer[2] = (uint8_t)t.colour;
    mask.m_pBuffer[0] = (uint8_t)t.mask;
    PDF_RemoveMatte(&image, &mask, 0x000000);
    EXPECT_EQ(image.m_pBuffer[0], t.expected);
    EXPECT_EQ(image.m_pBuffer[2], t.expected);
  }
}

TEST(ImageRenderer, MaskedImage) {
  pdfopen::context_scope scope;
  vx_dib image, mask;
  ASSERT_TRUE(image.Create(2, 1, VX_DIB_Rgb));
  image.Clear(0xFF0000FF);
  ASSERT_TRUE(mask.Create(2, 1, VX_DIB_8bppMask));
  mask.m_pBuffer[0] = 255;
  mask.m_pBuffer[1] = 0;
  canvas c;
  Draw(c, &image, vx_matrix(20, 0, 0, -10, 10, 15), 0, 255, 0, &mask);
  EXPECT_EQ(c.At(15, 10), 0x0000FFu);
  EXPECT_EQ(c.At(25, 10), 0xFFFFFFu);
}

}  // namespace
