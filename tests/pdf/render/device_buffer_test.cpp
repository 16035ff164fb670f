// The device buffer of shadings: its resolution limit on devices that
// report a physical size, and its output onto devices with and without
// read-back of their pixels.
#include <gtest/gtest.h>

#include <limits.h>

#include <memory>
#include <string>

#include "../../../src/pdf/render/pdf_device_buffer.h"
#include "forwarding_driver.h"
#include "render_test_util.h"

namespace {

TEST(DeviceBuffer, ScaleKeepsTheResolutionLimit) {
  struct scale_case {
    int pixels, millimetres, max_dpi;
    float scale;
  } cases[] = {
      {400, 35, 150, 150.0f / 290},  // 290 dpi
      {400, 35, 0, 1},               // no limit
      {400, 0, 150, 1},              // no physical size (a bitmap)
      {100, 254, 150, 1},            // 10 dpi
      {1500, 254, 150, 1},           // exactly 150 dpi
      {INT_MAX, 1, 150, 150.0f / (float)((int64_t)INT_MAX * 254 / 10)},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " px / " << c.millimetres << " mm");
    EXPECT_FLOAT_EQ(PDF_GetBufferScale(c.pixels, c.millimetres, c.max_dpi), c.scale);
  }
}

// A driver that passes everything to a bitmap driver but reports a
// physical size (as a printer does), with or without read-back.
class printer_driver : public rendertest::forwarding_driver {
 public:
  printer_driver(vxi_device_driver* inner, int millimetres, bool readback)
      : forwarding_driver(inner), m_Millimetres(millimetres), m_bReadback(readback) {}
  int GetDeviceCaps(int id) const override {
    if (id == VX_CAPS_PHYSICAL_WIDTH || id == VX_CAPS_PHYSICAL_HEIGHT) return m_Millimetres;
    int caps = m_pInner->GetDeviceCaps(id);
    if (id == VX_CAPS_RENDER_FLAGS && !m_bReadback) caps &= ~VX_RENDER_READBACK;
    return caps;
  }
  int GetDIBits(vx_dib* b, int left, int top, void* icc) override {
    return m_bReadback ? m_pInner->GetDIBits(b, left, top, icc) : 0;
  }
  int SetDIBits(const vx_dib_source* b, unsigned color, const vx_rect* src, int left, int top,
                VX_BlendMode blend, int alpha_flag, void* icc) override {
    if (!m_bReadback && b->HasAlpha()) m_TranslucentOutput++;
    return m_pInner->SetDIBits(b, color, src, left, top, blend, alpha_flag, icc);
  }
  int StretchDIBits(const vx_dib_source* b, unsigned color, int left, int top, int width,
                    int height, const vx_rect* clip, unsigned flags, int alpha_flag, void* icc,
                    VX_BlendMode blend) override {
    m_StretchedWidth = b->GetWidth();
    if (!m_bReadback && b->HasAlpha()) m_TranslucentOutput++;
    return m_pInner->StretchDIBits(b, color, left, top, width, height, clip, flags, alpha_flag, icc,
                                   blend);
  }

  int m_StretchedWidth = 0;     // source width of the last stretched bitmap
  int m_TranslucentOutput = 0;  // bitmaps with alpha handed to a no-read-back device

 private:
  int m_Millimetres;
  bool m_bReadback;
};

// Red under the left half, then a half-transparent axial shading from blue
// to green over the whole page (100 × 100 points).
std::string ShadingPage() {
  return rendertest::OnePage(
      "1 0 0 rg 0 0 50 100 re f /G0 gs /Sh0 sh",
      "<< /ExtGState << /G0 << /ca 0.5 >> >> /Shading << /Sh0 5 0 R >> >>",
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] "
       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 1 0] /N 1 >> >>"});
}

struct printer_stats {
  int stretched_width = 0;
  int translucent_output = 0;
};

// The page at 288 dpi (400 × 400 pixels) on a plain bitmap device, or
// through a printer driver of the given physical size when `stats` is given.
std::unique_ptr<vx_dib> Render(pdf_document* doc, printer_stats* stats, int millimetres,
                               bool readback) {
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  EXPECT_TRUE(bitmap->Create(400, 400, VX_DIB_Rgb32));
  bitmap->Clear(0xFFFFFFFF);
  vx_device target;
  target.Attach(bitmap.get());
  vx_render_device printer_device;
  vx_render_device* device = &target;
  printer_driver* printer = nullptr;
  if (stats) {
    printer = new printer_driver(target.GetDeviceDriver(), millimetres, readback);
    printer_device.SetDeviceDriver(printer);  // owns it
    device = &printer_device;
  }
  pdf_page page;
  page.Load(doc, doc->GetPage(0), TRUE);
  vx_matrix matrix;
  page.GetDisplayMatrix(matrix, 0, 0, 400, 400, 0);
  pdf_render_context context;
  context.Create(&page);
  context.AppendObjectList(&page, &matrix);
  pdf_render_options options;
  context.Render(device, &options, nullptr);
  EXPECT_EQ(context.IsRenderIncomplete(), 0);
  if (printer) {
    stats->stretched_width = printer->m_StretchedWidth;
    stats->translucent_output = printer->m_TranslucentOutput;
  }
  return bitmap;
}

TEST(DeviceBuffer, ShadingOnAPrinterAtLimitedResolution) {
  pdfopen::context_scope scope;
  pdfopen::opened file(ShadingPage());
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  std::unique_ptr<vx_dib> plain = Render(file.doc(), nullptr, 0, true);
  // Left: red under the shading's blue end; right: white under its green.
  const uint32_t left = rendertest::Rgb(*plain, 10, 200), right = rendertest::Rgb(*plain, 399, 200);
  EXPECT_NEAR((int)(left >> 16), 128, 3);
  EXPECT_NEAR((int)(left & 0xFF), 128, 6);
  EXPECT_NEAR((int)((right >> 8) & 0xFF), 255, 2);
  EXPECT_NEAR((int)(right & 0xFF), 128, 3);
  struct printer_case {
    const char* what;
    int millimetres;  // 35 mm across 400 pixels: 290 dpi
    bool readback;
    int buffer_width;  // of the bitmap stretched onto the device; 0: none
  } cases[] = {
      {"display-like size", 0, true, 0},
      {"290 dpi, read-back", 35, true, 207},
      {"290 dpi, no read-back", 35, false, 207},
      {"no physical size, no read-back", 0, false, 400},
  };
  for (const printer_case& c : cases) {
    SCOPED_TRACE(c.what);
    printer_stats stats;
    std::unique_ptr<vx_dib> ours = Render(file.doc(), &stats, c.millimetres, c.readback);
    EXPECT_NEAR(stats.stretched_width, c.buffer_width, 1);
    // Without read-back the device gets opaque pixels: the shading over
    // what lies beneath it.
    EXPECT_EQ(stats.translucent_output, 0);
    // A smooth shading loses nothing visible at the lower resolution; a
    // background painted at it softens the red edge (two columns).
    EXPECT_LE(rendertest::DiffShare(*ours, *plain), 0.005);
  }
}

}  // namespace
