// Transparency on devices other than the plain bitmap device: one that
// cannot clip with text (the text goes through a mask), printers (blend
// modes handed to the device, or objects drawn over their background in an
// offscreen buffer), and the offscreen buffer's own sizing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../src/pdf/render/pdf_scaled_render_buffer.h"
#include "forwarding_driver.h"
#include "render_test_util.h"
#include "vx/vx_render_device.h"

namespace {

using rendertest::OnePage;
using rendertest::Stream;

// Passes everything to a bitmap device's driver but reports another device
// class, takes render capabilities away and may report a physical size.
class capped_driver : public rendertest::forwarding_driver {
 public:
  capped_driver(vxi_device_driver* inner, int device_class, int removed, int width_mm,
                int height_mm)
      : forwarding_driver(inner),
        m_Class(device_class),
        m_Removed(removed),
        m_WidthMm(width_mm),
        m_HeightMm(height_mm) {}
  int GetDeviceCaps(int id) const override {
    switch (id) {
      case VX_CAPS_CLASS:
        return m_Class;
      case VX_CAPS_RENDER_FLAGS:
        return m_pInner->GetDeviceCaps(id) & ~m_Removed;
      case VX_CAPS_PHYSICAL_WIDTH:
        return m_WidthMm;
      case VX_CAPS_PHYSICAL_HEIGHT:
        return m_HeightMm;
      default:
        return m_pInner->GetDeviceCaps(id);
    }
  }
  int DrawPath(const vx_path* path, const vx_matrix* matrix, const vx_graph_state* state,
               unsigned fill_color, unsigned stroke_color, int fill_mode, int alpha_flag, void* icc,
               VX_BlendMode blend) override {
    m_Blends |= 1 << blend;
    return m_pInner->DrawPath(path, matrix, state, fill_color, stroke_color, fill_mode, alpha_flag,
                              icc, blend);
  }
  int GetDIBits(vx_dib* bitmap, int left, int top, void* icc) override {
    if (m_Removed & VX_RENDER_READBACK) return 0;
    return m_pInner->GetDIBits(bitmap, left, top, icc);
  }
  int SetDIBits(const vx_dib_source* bitmap, unsigned color, const vx_rect* src_rect, int left,
                int top, VX_BlendMode blend, int alpha_flag, void* icc) override {
    m_Blends |= 1 << blend;
    return m_pInner->SetDIBits(bitmap, color, src_rect, left, top, blend, alpha_flag, icc);
  }
  int StretchDIBits(const vx_dib_source* bitmap, unsigned color, int dest_left, int dest_top,
                    int dest_width, int dest_height, const vx_rect* clip, unsigned flags,
                    int alpha_flag, void* icc, VX_BlendMode blend) override {
    m_Stretches++;
    return m_pInner->StretchDIBits(bitmap, color, dest_left, dest_top, dest_width, dest_height,
                                   clip, flags, alpha_flag, icc, blend);
  }
  int StartDIBits(const vx_dib_source* bitmap, int bitmap_alpha, unsigned color,
                  const vx_matrix* matrix, unsigned flags, void*& handle, int alpha_flag, void* icc,
                  VX_BlendMode blend) override {
    m_Blends |= 1 << blend;
    return m_pInner->StartDIBits(bitmap, bitmap_alpha, color, matrix, flags, handle, alpha_flag,
                                 icc, blend);
  }

  int m_Blends = 0;     // a bit for each blend mode the device was asked for
  int m_Stretches = 0;  // offscreen buffers put back

 private:
  int m_Class;
  int m_Removed;
  int m_WidthMm;
  int m_HeightMm;
};

// A device drawing into `bitmap` through a capped driver; the bitmap itself
// is shown to the renderer only when `show_bitmap` is set (a printer has
// none).
class capped_device : public vx_render_device {
 public:
  capped_device(vx_dib* bitmap, int device_class, int removed, bool show_bitmap, int width_mm = 0,
                int height_mm = 0) {
    m_Inner.Attach(bitmap);
    m_pCapped =
        new capped_driver(m_Inner.GetDeviceDriver(), device_class, removed, width_mm, height_mm);
    SetDeviceDriver(m_pCapped);
    if (show_bitmap) m_pTarget = bitmap;
  }
  capped_driver* m_pCapped;

 private:
  vx_device m_Inner;
};

struct device_kind {
  const char* name;
  int device_class;
  int removed;
  bool show_bitmap;
};

std::unique_ptr<vx_dib> RenderOn(pdf_document* doc, const device_kind* kind, int* blends = nullptr,
                                 int* stretches = nullptr, int* incomplete = nullptr) {
  pdf_page page;
  page.Load(doc, doc->GetPage(0), TRUE);
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  EXPECT_TRUE(bitmap->Create(100, 100, VX_DIB_Rgb32));
  bitmap->Clear(0xFFFFFFFF);
  vx_matrix matrix;
  page.GetDisplayMatrix(matrix, 0, 0, 100, 100, 0);
  pdf_render_context context;
  context.Create(&page);
  context.AppendObjectList(&page, &matrix);
  pdf_render_options options;
  if (!kind) {
    vx_device device;
    device.Attach(bitmap.get());
    context.Render(&device, &options, nullptr);
  } else {
    capped_device device(bitmap.get(), kind->device_class, kind->removed, kind->show_bitmap);
    context.Render(&device, &options, nullptr);
    if (blends) *blends = device.m_pCapped->m_Blends;
    if (stretches) *stretches = device.m_pCapped->m_Stretches;
  }
  if (incomplete) *incomplete = context.IsRenderIncomplete();
  return bitmap;
}

// Pixels of the two renderings differing by more than 32 levels, as a share.
double Differ(const vx_dib& a, const vx_dib& b) { return rendertest::DiffShare(a, b); }

// Counts the pixels of one colour (0xRRGGBB, each channel within 40).
int CountNear(const vx_dib& bitmap, uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < bitmap.GetHeight(); y++)
    for (int x = 0; x < bitmap.GetWidth(); x++) {
      const uint32_t p = rendertest::Rgb(bitmap, x, y);
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8)
        near = near && abs((int)((p >> shift) & 0xFF) - (int)((rgb >> shift) & 0xFF)) <= 40;
      count += near;
    }
  return count;
}

const char kHelveticaFont[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A display device without text clipping: text clips become a mask that
// the clipped objects are composited through, and agree with the device
// that clips itself.
TEST(TextMask, AgreesWithDeviceTextClip) {
  const struct {
    const char* name;
    std::string content;
    int red_at_least;  // pixels of red expected in the result
  } cases[] = {
      {"OneGroup", "BT /F1 70 Tf 7 Tr 5 20 Td (HI) Tj ET 1 0 0 rg 0 0 100 100 re f", 800},
      // Under a path clip too, which the bitmap still applies itself.
      {"WithPathClip",
       "0 0 100 50 re W n BT /F1 70 Tf 7 Tr 5 20 Td (HI) Tj ET 1 0 0 rg 0 0 100 100 re f", 400},
      // Two text groups narrow the clip one after the other: "H" and "I"
      // do not meet, so nothing is left.
      {"TwoGroupsApart",
       "BT /F1 70 Tf 7 Tr 5 20 Td (H) Tj ET BT /F1 70 Tf 7 Tr 70 20 Td (I) Tj ET 1 0 0 rg 0 0 "
       "100 100 re f",
       0},
      // A blended, translucent object under the text clip.
      {"Blended",
       "0 0 1 rg 0 0 50 100 re f BT /F1 70 Tf 7 Tr 5 20 Td (HI) Tj ET /G0 gs 1 0 0 rg 0 0 100 "
       "100 re f",
       0},
  };
  const device_kind no_text_clip = {"no text clip", VX_DEVICE_KIND_BITMAP, VX_RENDER_AA_CLIP, true};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdfopen::context_scope scope;
    pdfopen::opened file(OnePage(
        c.content, "<< /Font << /F1 5 0 R >> /ExtGState << /G0 << /BM /Multiply /ca 0.7 >> >> >>",
        {kHelveticaFont}));
    ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
    std::unique_ptr<vx_dib> direct = RenderOn(file.doc(), nullptr);
    int incomplete = 1;
    std::unique_ptr<vx_dib> masked =
        RenderOn(file.doc(), &no_text_clip, nullptr, nullptr, &incomplete);
    EXPECT_EQ(incomplete, 0);
    EXPECT_LE(Differ(*direct, *masked), 0.005);
    EXPECT_GE(CountNear(*masked, 0xFF0000), c.red_at_least);
    if (std::string(c.name) == "TwoGroupsApart") {
      EXPECT_EQ(CountNear(*masked, 0xFF0000), 0);
    }
  }
}

// Printers: blend modes go to the device when it can blend; otherwise, and
// for soft masks, the object is drawn over its background in an offscreen
// buffer that is put back. Either way the page looks as on the display.
TEST(PrintDevice, AgreesWithDisplay) {
  const std::string resources =
      "<< /XObject << /Im0 6 0 R /Fm0 7 0 R >> /ExtGState << /B0 << /BM /Multiply >> /S0 << /SMask "
      "<< /S "
      "/Luminosity /G 5 0 R >> >> >> >>";
  const std::string mask = Stream("1 g 0 0 50 100 re f 0.5 g 50 0 50 100 re f",
                                  "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << "
                                  "/S /Transparency >>");
  const std::string image = Stream("00FF00FF0000>",
                                   "/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                   "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter "
                                   "/ASCIIHexDecode");
  const std::string group = Stream("1 1 0 rg 20 20 m 90 30 l 50 90 l f",
                                   "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << "
                                   "/S /Transparency /I false >>");
  const struct {
    const char* name;
    const char* content;
    bool device_blends;  // a printer that blends itself gets the blend mode
  } pages[] = {
      // The page's own group is isolated: its objects go to the buffer.
      {"BlendedPath", "0 0 1 rg 0 0 60 100 re f /B0 gs 1 1 0 rg 20 20 m 90 30 l 50 90 l f", false},
      // A non-isolated group hands its blend mode to its contents.
      {"BlendedGroup", "0 0 1 rg 0 0 60 100 re f /B0 gs /Fm0 Do", true},
      // The image renderer leaves printers to the offscreen buffer.
      {"BlendedImage", "0 0 1 rg 0 0 60 100 re f /B0 gs q 80 0 0 40 10 30 cm /Im0 Do Q", false},
      {"SoftMask", "0 0 1 rg 0 0 60 100 re f /S0 gs 1 0 0 rg 20 20 60 60 re f", false},
  };
  const device_kind printers[] = {
      {"blending printer", 2, VX_RENDER_READBACK | VX_RENDER_ALPHA_DEVICE, false},
      {"plain printer", 2, VX_RENDER_READBACK | VX_RENDER_ALPHA_DEVICE | VX_RENDER_BLENDING, false},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    pdfopen::context_scope scope;
    pdfopen::opened file(OnePage(p.content, resources, {mask, image, group}));
    ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
    std::unique_ptr<vx_dib> display = RenderOn(file.doc(), nullptr);
    for (const auto& printer : printers) {
      SCOPED_TRACE(printer.name);
      int blends = 0, stretches = 0, incomplete = 1;
      std::unique_ptr<vx_dib> printed =
          RenderOn(file.doc(), &printer, &blends, &stretches, &incomplete);
      EXPECT_EQ(incomplete, 0);
      const bool device_blends = (printer.removed & VX_RENDER_BLENDING) == 0 && p.device_blends;
      EXPECT_EQ((blends >> VX_BLEND_MULTIPLY) & 1, device_blends ? 1 : 0);
      // The bitmap driver under the test printer does not blend itself, so
      // only the buffered pages can look as on the display.
      if (device_blends) continue;
      EXPECT_GT(stretches, 0);
      EXPECT_LE(Differ(*display, *printed), 0.01);
    }
  }
}

// The offscreen buffer: none on a device that reads its pixels back;
// halved until it fits the byte budget; limited to the resolution asked
// for on a device that reports its physical size.
TEST(ScaledRenderBuffer, Sizing) {
  vx_dib page;
  ASSERT_TRUE(page.Create(1000, 500, VX_DIB_Rgb32));
  page.Clear(0xFFFFFFFF);
  pdf_render_options options;
  {
    vx_device display;
    display.Attach(&page);
    pdf_scaled_render_buffer buffer;
    vx_rect rect(10, 10, 110, 60);
    ASSERT_TRUE(buffer.Initialize(nullptr, &display, &rect, nullptr, &options, 300));
    EXPECT_EQ(buffer.GetDevice(), &display);
  }
  const struct {
    const char* name;
    vx_rect rect;
    int width_mm, height_mm, max_dpi;
    int width, height;
  } cases[] = {
      // 45,000,000 bytes at 24 bits: halved twice.
      {"Halved", vx_rect(0, 0, 5000, 3000), 0, 0, 300, 1250, 750},
      {"Fits", vx_rect(0, 0, 2000, 1000), 0, 0, 300, 2000, 1000},
      // 1000 pixels over 42 mm is 604 dpi: scaled to 300.
      {"DpiLimit", vx_rect(0, 0, 604, 302), 42, 21, 300, 300, 150},
      {"NoLimit", vx_rect(0, 0, 604, 302), 42, 21, 0, 604, 302},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    capped_device printer(&page, 2, VX_RENDER_READBACK | VX_RENDER_ALPHA_DEVICE, false, c.width_mm,
                          c.height_mm);
    pdf_scaled_render_buffer buffer;
    vx_rect rect = c.rect;
    ASSERT_TRUE(buffer.Initialize(nullptr, &printer, &rect, nullptr, &options, c.max_dpi));
    ASSERT_NE(buffer.GetDevice(), &printer);
    EXPECT_NEAR(buffer.GetDevice()->GetWidth(), c.width, 1);
    EXPECT_NEAR(buffer.GetDevice()->GetHeight(), c.height, 1);
    EXPECT_EQ(buffer.GetDevice()->GetBitmap()->GetFormat(), VX_DIB_Rgb);
  }
  // An empty rectangle gets no buffer.
  capped_device printer(&page, 2, VX_RENDER_READBACK, false);
  pdf_scaled_render_buffer buffer;
  vx_rect empty(5, 5, 5, 5);
  EXPECT_FALSE(buffer.Initialize(nullptr, &printer, &empty, nullptr, &options, 300));
}

}  // namespace
