// Ink colours land in the layout's own channels, and the eraser erases on
// every alpha layout, within the clip.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ink_test_util.h"
#include "test_support.h"
#include "vx/vx_png.h"
#include "vx/vxg_ink.h"

using inktest::MakeNibPaint;

namespace {

// One full stamp of `size` centred on (cx, cy).
void Stamp(vxg_paint* paint, float cx, float cy, float size) {
  // The calls depend on their order: Prepare comes before the point is sent, and Render comes
  // last. A failed check leaves only this helper, and the test then goes on to read its pixels.
  ASSERT_EQ(1, paint->Prepare());
  VXG_RenderPoint p;
  p.x = cx;
  p.y = cy;
  p.diameter = size;
  p.opacity = 1;
  ASSERT_EQ(1, paint->OnMessage(2, &p));
  ASSERT_EQ(3, paint->Render(nullptr));
}

// "r,g,b,a" of one pixel of a PNG as ImageMagick reads it.
std::string MagickPixel(const std::string& png, int x, int y) {
  std::string fx;
  const char* ch[] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; i++) {
    if (i) fx += ",";
    // The fx channels run from 0 to 1, so they are scaled to bytes and rounded by adding 0.5
    // before int cuts off the fraction. A value of 0.2 gives 51.5 and so 51.
    fx += "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}." + ch[i] + "+0.5)]";
  }
  std::string out;
  // A failed run returns a text that equals none of the wanted values, so the comparison reports
  // it.
  if (vxtest::RunCommand("convert " + vxtest::ShellQuote(png) + " -format '" + fx + "' info:",
                         &out) != 0)
    return "convert failed";
  return out;
}

// Going through a file lets ImageMagick judge the channel order, which reading the bitmap with our
// own code could not settle.
bool WritePng(const vx_dib& dib, const std::string& path) {
  vx_png_module png;
  return png.EncodeRows(dib.GetBuffer(), dib.GetWidth(), dib.GetHeight(), dib.GetPitch(),
                        dib.GetFormat(), nullptr,
                        vxi_stream_writer::CreateFileStreamWriter(path.c_str()), TRUE, FALSE);
}

}  // namespace

TEST(InkColor, StampedInkReadsBackAsTheInk) {
  if (!vxtest::RequireTool("convert")) return;
  struct Case {
    const char* what;
    VXG_Color color;
    uint32_t backdrop;
    const char* want;
  } cases[] = {
      {"red", VXG_Color::Rgb(1, 0, 0), 0, "255,0,0,255"},
      {"green", VXG_Color::Rgb(0, 1, 0), 0, "0,255,0,255"},
      {"blue", VXG_Color::Rgb(0, 0, 1), 0, "0,0,255,255"},
      {"mixed", VXG_Color::Rgb(0.2f, 0.4f, 0.8f), 0, "51,102,204,255"},
      {"grey on every channel", VXG_Color::Gray(0.5f), 0, "128,128,128,255"},
      {"red over opaque white", VXG_Color::Rgb(1, 0, 0), 0xFFFFFFFF, "255,0,0,255"},
      {"blue over opaque white", VXG_Color::Rgb(0, 0, 1), 0xFFFFFFFF, "0,0,255,255"},
  };
  std::string dir = vxtest::ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_paint_mgr mgr;
    vx_dib layer;
    ASSERT_TRUE(layer.Create(40, 40, VX_DIB_Argb));
    // On a backdrop of 0 the layer starts fully transparent, so the wanted alpha of 255 can come
    // only from the ink.
    layer.Clear(c.backdrop);
    vxg_paint* paint = MakeNibPaint(mgr, &layer, 15);
    mgr.GetCanvas()->SetFGColor(&c.color);
    // Pixel 20 has its centre at 20.5. A stamp of 15 around it spans 13 to 28, so the pixel read
    // below lies well inside and away from the soft rim.
    Stamp(paint, 20.5f, 20.5f, 15);
    std::string png = dir + "/ink.png";
    ASSERT_TRUE(WritePng(layer, png));
    EXPECT_EQ(c.want, MagickPixel(png, 20, 20));
    // The layer is declared after the manager and destroyed before it. Detaching keeps the canvas
    // from holding a pointer to a bitmap that is gone.
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}

// The wanted values are about 0.299, 0.587 and 0.114 of 255, that is 76, 150 and 29. They add up
// to 255, and equal parts of all three keep their level, as the grey case shows.
TEST(InkColor, GreyLayersWeighRedGreenBlue) {
  struct Case {
    VXG_Color color;
    int want;
  } cases[] = {
      {VXG_Color::Rgb(1, 0, 0), 76},
      {VXG_Color::Rgb(0, 1, 0), 150},
      {VXG_Color::Rgb(0, 0, 1), 29},
      {VXG_Color::Gray(0.5f), 128},
  };
  for (const Case& c : cases) {
    vxg_paint_mgr mgr;
    vx_dib layer;
    ASSERT_TRUE(layer.Create(40, 40, VX_DIB_8bppMask));
    // The pitch may be larger than the width, so the fill goes by pitch times rows.
    memset(layer.GetBuffer(), 255, 40 * layer.GetPitch());
    vxg_paint* paint = MakeNibPaint(mgr, &layer, 15);
    mgr.GetCanvas()->SetFGColor(&c.color);
    Stamp(paint, 20.5f, 20.5f, 15);
    EXPECT_EQ(c.want, layer.GetScanline(20)[20]);
    EXPECT_EQ(255, layer.GetScanline(0)[0]);
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}

TEST(InkColor, SeparateAlphaLayersTakeTheColourInOrder) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(40, 40, VX_DIB_RgbAlpha));
  layer.Clear(0xFFFFFFFF);
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 15);
  VXG_Color red = VXG_Color::Rgb(1, 0, 0);
  mgr.GetCanvas()->SetFGColor(&red);
  Stamp(paint, 20.5f, 20.5f, 15);
  // The colour takes three bytes per pixel, as alpha lies in a plane of its own, so column 20
  // starts at byte 60.
  const uint8_t* px = layer.GetScanline(20) + 20 * 3;
  EXPECT_EQ(0, px[0]);    // blue
  EXPECT_EQ(0, px[1]);    // green
  EXPECT_EQ(255, px[2]);  // red
  mgr.GetCanvas()->AttachLayer(nullptr);
}

TEST(InkEraser, ErasesOnEveryAlphaLayoutWithinTheClip) {
  struct Case {
    const char* what;
    VX_DibFormat format;
    bool masked_clip;
  } cases[] = {
      {"ARGB", VX_DIB_Argb, false},
      {"ARGB under a masked clip", VX_DIB_Argb, true},
      {"separate alpha", VX_DIB_RgbAlpha, false},
      {"separate alpha under a masked clip", VX_DIB_RgbAlpha, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_paint_mgr mgr;
    vx_dib layer;
    ASSERT_TRUE(layer.Create(40, 40, c.format));
    // Opaque black gives alpha 255 everywhere, so any lower value afterwards is the eraser's work.
    layer.Clear(0xFF000000);
    vx_region rgn(40, 40);
    if (c.masked_clip) {
      // Coverage only on the left half of the layer.
      vx_ref_tmpl<vx_dib> m;
      ASSERT_TRUE(m.New()->Create(40, 40, VX_DIB_8bppMask));
      for (int y = 0; y < 40; y++) {
        uint8_t* row = m->GetBuffer() + y * m->GetPitch();
        for (int x = 0; x < 40; x++) row[x] = x < 20 ? 255 : 0;
      }
      rgn.IntersectMaskF(0, 0, m);
      mgr.GetCanvas()->SetClipRgn(&rgn);
    }
    vxg_paint* paint = MakeNibPaint(mgr, &layer, 9, vxg_paint::Eraser);
    // The eraser works with the background colour. Its fourth component is 0, which is the alpha
    // expected where it erases.
    VXG_Color bg = VXG_Color::Rgb(1, 1, 1, 0);
    mgr.GetCanvas()->SetBGColor(&bg);
    Stamp(paint, 20.5f, 20.5f, 9);
    // ARGB keeps alpha in the fourth byte of each pixel; the other layout has a separate plane
    // with one byte per pixel.
    auto alpha = [&](int x, int y) -> int {
      if (c.format == VX_DIB_Argb) return layer.GetScanline(y)[x * 4 + 3];
      return layer.GetAlphaMaskPtr()->GetScanline(y)[x];
    };
    EXPECT_EQ(0, alpha(18, 20));
    EXPECT_EQ(255, alpha(5, 5));  // outside the stamp
    // The stamp spans 16 to 25, so columns 18 and 22 both lie under it. The mask ends at column
    // 20, so only 22 has to keep its alpha when the clip is set.
    EXPECT_EQ(c.masked_clip ? 255 : 0, alpha(22, 20));
    // The region and the layer are locals of this pass, so the canvas has to let go of both before
    // they are destroyed.
    mgr.GetCanvas()->SetClipRgn(nullptr);
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}
