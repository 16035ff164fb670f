// The render context and the progressive renderer: layers, stop objects,
// pauses, dropped objects, the nesting limit, group opacity and failures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "object_list_util.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_context.h"
#include "render_test_util.h"
#include "vx/vx_render_device.h"

namespace {

using rendertest::canvas;
using rendertest::Form;
using rendertest::FormNest;
using rendertest::ParsedList;
using rendertest::Rect;

// googletest builds a new fixture for each test, so the scope opens before the test body runs and
// closes only after the body's own locals are gone.
class RenderContext : public testing::Test {
 protected:
  pdfopen::context_scope m_Scope;
};

TEST_F(RenderContext, FormsNestedDeeperThan32DrawNothing) {
  // The list is declared before the context that gets its bare pointer, so it outlives the context
  // when the locals are destroyed in reverse order. The other tests here keep the same order.
  std::unique_ptr<pdf_pageobjects> top = FormNest(33);
  canvas c;
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  context.AppendObjectList(top.get(), nullptr);
  context.Render(&c.device, nullptr, nullptr);
  for (int level = 0; level <= 33; level++) {
    SCOPED_TRACE(level);
    // Each level has its own column, so the limit is checked from both sides: level 32 at x = 65
    // is still black, level 33 at x = 67 stays white.
    EXPECT_EQ(c.At(2 * level + 1, 5), level <= 32 ? 0x000000u : 0xFFFFFFu);
  }
}

// Opacity and blend mode are set on the form object, not on the rectangle inside it, so the pixel
// shows what the form's own state does to its content.
TEST_F(RenderContext, FormOpacityAndBlendModes) {
  struct opacity_case {
    const char* what;
    // With 0.5 the alpha is 128 of 255, and black over white leaves 255 - 128 = 127, which is
    // 0x7F.
    float fill_alpha;
    int blend;
    uint32_t expected;  // grey of a black rectangle drawn through the form on white
  } cases[] = {
      {"opaque", 1.0f, 0, 0x000000},
      {"half: alpha round(127.5) = 128", 0.5f, 0, 0x7F7F7F},
      {"blend mode -1 is not drawn", 1.0f, -1, 0xFFFFFF},
  };
  for (const opacity_case& t : cases) {
    SCOPED_TRACE(t.what);
    std::unique_ptr<pdf_pageobjects> top(ParsedList());
    pdf_form* inner = nullptr;
    pdf_pageobject_form* form = Form(&inner);
    inner->AddObject(Rect(0, 0, 50, 20, 0, 0, 0));
    // The box is worked out only after the rectangle is in the form, since it has to cover what
    // the form holds.
    form->CalcBoundingBox();
    pdf_general_state_data* general = form->m_GeneralState.GetModify();
    general->m_FillAlpha = t.fill_alpha;
    general->m_BlendType = t.blend;
    top->AddObject(form);
    canvas c;
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    context.AppendObjectList(top.get(), nullptr);
    context.Render(&c.device, nullptr, nullptr);
    const uint32_t got = c.At(10, 10);
    // The expected colours are greys, so one channel is enough; a difference of 1 leaves room for
    // rounding in the blend.
    EXPECT_NEAR((int)(got & 0xFF), (int)(t.expected & 0xFF), 1);
    // The rectangle ends at x = 50, so x = 70 must stay white whatever the form's state.
    EXPECT_EQ(c.At(70, 10), 0xFFFFFFu);
    // This holds for blend mode -1 too: an object left out because of its mode does not make the
    // render incomplete.
    EXPECT_EQ(context.IsRenderIncomplete(), 0);
  }
}

// The stop object lies outside the clip box and would not be drawn anyway, yet it must still be
// noticed. Blue at x = 25 would mean it was skipped unseen, blue at x = 45 that it ended only its
// own layer.
TEST_F(RenderContext, StopObjectEndsEveryLayer) {
  std::unique_ptr<pdf_pageobjects> first(ParsedList()), second(ParsedList());
  first->AddObject(Rect(0, 0, 10, 20, 1, 0, 0));
  first->AddObject(nullptr);                                 // a null entry is skipped
  pdf_pageobject* stop = Rect(300, 300, 310, 310, 0, 1, 0);  // outside the clip box
  first->AddObject(stop);
  first->AddObject(Rect(20, 0, 30, 20, 0, 0, 1));
  second->AddObject(Rect(40, 0, 50, 20, 0, 0, 1));
  canvas c;
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  context.AppendObjectList(first.get(), nullptr);
  context.AppendObjectList(second.get(), nullptr);
  context.Render(&c.device, stop, nullptr, nullptr);
  EXPECT_EQ(c.At(5, 5), 0xFF0000u);
  EXPECT_EQ(c.At(25, 5), 0xFFFFFFu);
  EXPECT_EQ(c.At(45, 5), 0xFFFFFFu);
}

// A null pointer must draw nothing even with a positive length, and length 0 must draw nothing
// even with valid data. With -1 the length comes from the string itself, so the data must end in a
// null character.
TEST_F(RenderContext, DrawStream) {
  struct stream_case {
    const char* what;
    const char* data;
    int length;
    uint32_t expected;
  } cases[] = {
      {"null data", nullptr, 5, 0xFFFFFF},
      {"length 0", "1 0 0 rg 0 0 10 10 re f", 0, 0xFFFFFF},
      {"length -1 measures the string", "1 0 0 rg 0 0 10 10 re f", -1, 0xFF0000},
  };
  for (const stream_case& t : cases) {
    SCOPED_TRACE(t.what);
    canvas c;
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    context.DrawStream(&c.device, t.data, t.length, nullptr);
    EXPECT_EQ(c.At(5, 5), t.expected);
  }
}

TEST_F(RenderContext, ProgressiveStatuses) {
  // A context without layers has nothing to draw, so Start alone reaches the done status and no
  // Continue is needed.
  pdf_render_context empty;
  empty.Create(nullptr, nullptr, nullptr);
  // One canvas serves all the blocks below, because they check statuses and progress but no
  // pixels.
  canvas c;
  {
    pdf_progressive_renderer renderer;
    renderer.Start(&empty, &c.device, nullptr, nullptr);
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_DONE);
    // A second start on a finished renderer fails.
    renderer.Start(&empty, &c.device, nullptr, nullptr);
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_FAILED);
  }
  {
    pdf_progressive_renderer renderer;
    renderer.Start(nullptr, &c.device, nullptr, nullptr);
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_FAILED);
  }
  {
    // Started and paused: starting again fails; Clear makes it ready.
    std::unique_ptr<pdf_pageobjects> list(ParsedList());
    // 150 objects are enough for one pause, which comes after the first 100, and leave 50 undrawn
    // so that the renderer is really in the middle of its work.
    for (int i = 0; i < 150; i++) list->AddObject(Rect(0, 0, 10, 10, 0, 0, 0));
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    context.AppendObjectList(list.get(), nullptr);
    rendertest::always_pause pause;
    pdf_progressive_renderer renderer;
    renderer.Start(&context, &c.device, nullptr, &pause);
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_TOBECONTINUED);
    // The progress is a whole percentage of the list: 100 of 150 objects give 66, as the division
    // drops the fraction.
    EXPECT_EQ(renderer.EstimateProgress(), 100 * 100 / 150);
    renderer.Start(&context, &c.device, nullptr, &pause);
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_FAILED);
    renderer.Clear();
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_READY);
  }
}

// For 250 objects, Start draws 100 and pauses, the first Continue draws up to 200 and pauses, and
// the second draws the last 50. With 10 rectangles and 3 forms, Start stops after the first form.
// The last form asks as well, so a third Continue is needed just to find the list finished.
TEST_F(RenderContext, PauseCadence) {
  struct cadence_case {
    const char* what;
    int rects;      // drawn rectangles
    int outside;    // objects outside the clip box
    int forms;      // form objects at the end
    int continues;  // Continue calls after Start
    int asked;      // questions to the pause object
  } cases[] = {
      {"250 objects: a pause after each 100", 250, 0, 0, 2, 2},
      {"objects outside the tile never ask", 0, 500, 0, 0, 0},
      {"a form asks right after it", 10, 0, 3, 3, 3},
  };
  for (const cadence_case& t : cases) {
    SCOPED_TRACE(t.what);
    std::unique_ptr<pdf_pageobjects> list(ParsedList());
    // The column wraps after 100, so all 250 rectangles stay inside the clip box; objects outside
    // it would not count towards a pause.
    for (int i = 0; i < t.rects; i++) list->AddObject(Rect(i % 100, 0, i % 100 + 1, 10, 0, 0, 0));
    for (int i = 0; i < t.outside; i++) list->AddObject(Rect(500, 500, 510, 510, 0, 0, 0));
    for (int i = 0; i < t.forms; i++) {
      pdf_form* inner = nullptr;
      pdf_pageobject_form* form = Form(&inner);
      inner->AddObject(Rect(0, 0, 5, 5, 0, 0, 0));
      form->CalcBoundingBox();
      list->AddObject(form);
    }
    canvas c;
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    context.AppendObjectList(list.get(), nullptr);
    rendertest::always_pause pause;
    pdf_progressive_renderer renderer;
    renderer.Start(&context, &c.device, nullptr, &pause);
    int continues = 0;
    // The cap ends the loop if the renderer never finishes; the status check after it then fails
    // instead of the test hanging.
    while (renderer.GetStatus() == PDF_RENDER_TOBECONTINUED && continues < 1000) {
      renderer.Continue(&pause);
      continues++;
    }
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_DONE);
    EXPECT_EQ(continues, t.continues);
    EXPECT_EQ(pause.m_Asked, t.asked);
  }
}

TEST_F(RenderContext, DropFlagRemovesDrawnObjects) {
  std::unique_ptr<pdf_pageobjects> list(ParsedList());
  for (int i = 0; i < 5; i++) list->AddObject(Rect(10.0f * i, 0, 10.0f * i + 10, 10, 0, 0, 0));
  canvas c;
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  context.AppendObjectList(list.get(), nullptr);
  pdf_progressive_renderer renderer;
  // The last argument is the drop flag. Without a pause object Start runs to the end, so
  // everything has been drawn and dropped when it returns.
  renderer.Start(&context, &c.device, nullptr, nullptr, 1);
  EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_DONE);
  // The last rectangle covers x = 40 to 50; its pixel shows that objects are drawn before they are
  // dropped.
  EXPECT_EQ(c.At(45, 5), 0x000000u);
  // No position left in the list may still give an object, so after such a render the list cannot
  // be drawn again.
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) EXPECT_EQ(list->GetNextObject(pos), nullptr);
}

TEST_F(RenderContext, FailedGroupBitmapReportsIncomplete) {
  // A target whose group bitmap (four bytes a pixel) exceeds the bitmap
  // limit: the blended object cannot be drawn, and the render says so.
  const int side = 16400;
  // The mask takes one byte a pixel, 268,960,000 bytes, and can be made; a group bitmap of the
  // same size would take four times that, 1,075,840,000. The test owns this buffer and frees it
  // only after the inner block has ended the bitmap and device that use it.
  uint8_t* pixels = (uint8_t*)malloc((size_t)side * side);
  ASSERT_NE(pixels, nullptr);
  {
    vx_dib target;
    ASSERT_TRUE(target.Create(side, side, VX_DIB_8bppMask, pixels));
    vx_device device;
    device.Attach(&target);
    std::unique_ptr<pdf_pageobjects> list(ParsedList());
    pdf_pageobject_path* path = Rect(0, 0, (float)side, (float)side, 0, 0, 0);
    // The blend mode is what calls for a group bitmap here.
    path->m_GeneralState.GetModify()->m_BlendType = VX_BLEND_MULTIPLY;
    list->AddObject(path);
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    context.AppendObjectList(list.get(), nullptr);
    pdf_progressive_renderer renderer;
    renderer.Start(&context, &device, nullptr, nullptr);
    // A failed object does not fail the render: the status is still done, and only IsIncomplete
    // tells the caller that something is absent.
    EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_DONE);
    EXPECT_EQ(renderer.IsIncomplete(), 1);
  }
  free(pixels);
}

TEST_F(RenderContext, ProgressiveEqualsOneShot) {
  // Many objects, a blend mode, an alpha and a soft mask, drawn at once and
  // under a pause that always says yes.
  std::string content;
  // The positions stay within 98 by 96 units and the rectangles overlap, so a change in drawing
  // order or a skipped object would show in the pixels.
  for (int i = 0; i < 260; i++) {
    char op[96];
    snprintf(op, sizeof(op), "%.2f %.2f %.2f rg %d %d 9 7 re f ", (i % 7) / 7.0, (i % 5) / 5.0,
             (i % 3) / 3.0, (i * 13) % 90, (i * 7) % 90);
    content += op;
    if (i == 100) content += "/G0 gs ";
    if (i == 180) content += "/G1 gs ";
  }
  // Rectangles 101 to 180 are multiplied at 0.7 opacity. From 181 on they are drawn normally
  // through a mask that is light grey up to x = 60 and black beyond, so both states are in force
  // across pauses.
  const std::string data = rendertest::OnePage(
      content,
      "<< /ExtGState << /G0 << /BM /Multiply /ca 0.7 >> /G1 << /BM /Normal /ca 1 /SMask << /S "
      "/Luminosity /G 5 0 R >> >> >> >>",
      {rendertest::Stream("0.8 g 0 0 60 100 re f",
                          "/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>")});
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result once = rendertest::RenderPage(file.doc(), 0, 72);
  rendertest::render_result direct = rendertest::RenderPageDirect(file.doc(), 0, 72);
  rendertest::always_pause pause;
  rendertest::render_result sliced = rendertest::RenderPage(file.doc(), 0, 72, true, &pause);
  ASSERT_TRUE(once.bitmap && direct.bitmap && sliced.bitmap);
  EXPECT_EQ(rendertest::FirstDifferingRow(*once.bitmap, *direct.bitmap), -1);
  // Pauses after objects 100 and 200 give at least two Continue calls; without this check the
  // comparison below could pass with nothing ever sliced.
  EXPECT_GE(sliced.continues, 2);
  EXPECT_EQ(rendertest::FirstDifferingRow(*once.bitmap, *sliced.bitmap), -1);
}

// A large image is drawn in slices: the progressive render pauses inside
// it, resumes it where it stopped and ends with the same pixels; an image
// that the render abandons halfway is released with its renderer.
TEST_F(RenderContext, LargeImagePausesInsideAndEqualsOneShot) {
  // Over a million pixels: smaller pictures are finished in one step.
  std::string pixels;
  // One byte for each of the 1,001,000 grey pixels. Neighbouring rows differ by 3, so a slice
  // resumed at the wrong row would change the result.
  for (int y = 0; y < 1001; y++)
    for (int x = 0; x < 1000; x++) pixels += (char)((x * 7 + y * 3) & 0xFF);
  // The blue square covers 5 to 35 and the image starts at 20, so they overlap. The square must
  // wait until the paused image is complete, or the image would paint over it.
  const std::string data = rendertest::OnePage(
      "q 250 0 0 250 20 20 cm /Im0 Do Q 0 0 1 rg 5 5 30 30 re f", "<< /XObject << /Im0 5 0 R >> >>",
      {rendertest::Stream(pixels,
                          "/Type /XObject /Subtype /Image /Width 1000 /Height 1001 /ColorSpace "
                          "/DeviceGray /BitsPerComponent 8")},
      300);
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result once = rendertest::RenderPage(file.doc(), 0, 72);
  rendertest::render_result direct = rendertest::RenderPageDirect(file.doc(), 0, 72);
  rendertest::always_pause pause;
  rendertest::render_result sliced = rendertest::RenderPage(file.doc(), 0, 72, true, &pause);
  ASSERT_TRUE(once.bitmap && direct.bitmap && sliced.bitmap);
  EXPECT_EQ(rendertest::FirstDifferingRow(*once.bitmap, *direct.bitmap), -1);
  // Two objects, yet many more calls: the image itself paused.
  EXPECT_GE(sliced.continues, 10);
  EXPECT_EQ(rendertest::FirstDifferingRow(*once.bitmap, *sliced.bitmap), -1);

  // Stopped after a few steps, the renderer and the image go away cleanly.
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(300, 300, VX_DIB_Rgb32));
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix matrix;
  page.GetDisplayMatrix(matrix, 0, 0, 300, 300, 0);
  pdf_render_context context;
  context.Create(&page);
  context.AppendObjectList(&page, &matrix);
  pdf_render_options options;
  // Declared last, the renderer is destroyed first, while the context, device, bitmap and page of
  // its unfinished work still exist.
  pdf_progressive_renderer renderer;
  renderer.Start(&context, &device, &options, &pause);
  for (int i = 0; i < 3 && renderer.GetStatus() == PDF_RENDER_TOBECONTINUED; i++)
    renderer.Continue(&pause);
  // Still unfinished after Start and three more steps: with only two objects on the page, the
  // count of 100 cannot have caused these pauses, so the image is left half drawn.
  EXPECT_EQ(renderer.GetStatus(), PDF_RENDER_TOBECONTINUED);
}

// A luminosity mask's backdrop needs one BC number per component of the
// group's colour space; a short array keeps the default black.
TEST_F(RenderContext, SoftMaskBackdropNeedsEveryComponent) {
  // The mask group's stream draws nothing, so the backdrop alone sets its luminosity: white lets
  // the black fill through, black hides it and leaves the white page.
  struct bc_case {
    const char* what;
    const char* bc;
    uint32_t expected;  // the masked black fill over white
  } cases[] = {
      {"full white backdrop: visible", "[1 1 1]", 0x000000},
      {"one number for three components: default black, hidden", "[1]", 0xFFFFFF},
      {"no backdrop: black, hidden", "", 0xFFFFFF},
  };
  for (const bc_case& t : cases) {
    SCOPED_TRACE(t.what);
    // The BC entry is written only for the cases that have an array, so the last case tests a mask
    // without the key.
    const std::string bc = *t.bc ? std::string("/BC ") + t.bc : std::string();
    const std::string data = rendertest::OnePage(
        "/G0 gs 0 g 0 0 100 100 re f",
        "<< /ExtGState << /G0 << /SMask << /S /Luminosity /G 5 0 R " + bc + " >> >> >> >>",
        {rendertest::Stream("",
                            "/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
                            "/CS /DeviceRGB >>")});
    pdfopen::opened file(data);
    ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
    rendertest::render_result r = rendertest::RenderPage(file.doc(), 0, 72);
    ASSERT_TRUE(r.bitmap);
    EXPECT_EQ(rendertest::Rgb(*r.bitmap, 50, 50), t.expected);
  }
}

}  // namespace
