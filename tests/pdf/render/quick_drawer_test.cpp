// The quick drawer: rough drawing of each kind of object, the pause cadence,
// the nesting limit of forms (also a form that contains itself), pages of
// fixture files and of the corpus.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../src/pdf/render/pdf_quick_drawer.h"
#include "object_list_util.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_context.h"
#include "render_test_util.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

using rendertest::canvas;
using rendertest::Form;
using rendertest::FormNest;
using rendertest::ParsedList;
using rendertest::Rect;
using rendertest::SetFill;

// Colours compare as 0xRRGGBB with no alpha byte. White is the untouched canvas, so a probe
// expecting kWhite says that nothing was drawn at that pixel.
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kGrey = 0x808080;

// A path through the points, filled red unless changed.
pdf_pageobject_path* Polygon(const std::vector<vx_gpoint>& points) {
  // Returns a bare pointer: every caller hands the path to an object list, and no test deletes it.
  pdf_pageobject_path* path = new pdf_pageobject_path;
  vx_path* shape = GetWritablePath(path->m_Path);
  shape->SetPointCount((int)points.size());
  for (size_t i = 0; i < points.size(); i++)
    shape->SetPoint((int)i, points[i].x, points[i].y, i == 0 ? VXPATH_MOVE : VXPATH_LINE);
  // Non-zero marks the path as filled; the "neither filled nor stroked" case sets it to 0.
  // m_bStroke is not set here, so a stroke has to be switched on by the caller.
  path->m_FillType = 2;
  path->DefaultStates();
  SetFill(path, 1, 0, 0);
  // Comes last because the box depends on the points and the states. A caller that changes
  // something affecting the extent, such as turning on the stroke, has to compute it again.
  path->CalcBoundingBox();
  return path;
}

// A zigzag of `count` points between two corners of the box: its fill
// covers almost nothing, the box is all filled only by the quick rule.
pdf_pageobject_path* Zigzag(float x0, float y0, float x1, float y1, int count) {
  std::vector<vx_gpoint> points;
  // Even points creep along the y0 edge in steps of 0.01, odd ones all sit on the far corner. With
  // 60 points from (10, 2) to (15, 7) the last even x is 10.58, so the box stays 5 x 5 and a full
  // fill is 25 pixels; even 400 points reach just 13.98.
  for (int i = 0; i < count; i++)
    points.push_back(i % 2 ? vx_gpoint(x1, y1) : vx_gpoint(x0 + 0.01f * i, y0));
  return Polygon(points);
}

// An image object with no image: placed only, enough for the tiny-image
// rule (a unit square under the matrix).
pdf_pageobject_image* TinyImage(const vx_matrix& matrix) {
  pdf_pageobject_image* image = new pdf_pageobject_image;
  image->m_Matrix = matrix;
  image->DefaultStates();
  image->CalcBoundingBox();
  return image;
}

// An expected colour at one bitmap pixel, with y counted downward from the top row.
struct probe {
  int x, y;
  uint32_t rgb;
};

class QuickDrawer : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this scope opens before the test body and closes
  // after the lists, contexts and canvases local to it are gone.
  pdfopen::context_scope m_Scope;
};

// Each case draws one object alone on a fresh canvas, then checks single pixels and the total
// drawn. Origins are rounded, not cut off: the tiny image at (10.4, 5.5) is expected at pixel (10,
// 6). Right and far edges are exclusive, so the rectangle from (10, 5) to (20, 15) ends at pixel
// (19, 14) and covers 100 pixels.
TEST_F(QuickDrawer, ObjectKinds) {
  struct kind_case {
    const char* what;
    // A factory, so the object comes into being just when the list receives it and the table
    // itself owns none.
    std::function<pdf_pageobject*()> make;
    std::vector<probe> probes;
    int not_white;  // pixels drawn in all; -1 when not counted
  } cases[] = {
      {"an image under 2 x 2 pixels is one grey pixel at its origin",
       [] { return TinyImage(vx_matrix(1.9f, 0, 0, 1.9f, 10.4f, 5.5f)); },
       {{10, 6, kGrey}},
       1},
      {"a tiny image placed far outside the bitmap sets nothing",
       [] { return TinyImage(vx_matrix(1, 0, 0, 1, -1e30f, 1e30f)); },
       {},
       0},
      {"a tiny image at a position that is not a number sets nothing",
       [] { return TinyImage(vx_matrix(1, 0, 0, 1, NAN, NAN)); },
       {},
       0},
      {"a dense path fills its box in its fill colour",
       [] { return Zigzag(10, 2, 15, 7, 60); },
       {{14, 2, 0xFF0000}, {10, 6, 0xFF0000}, {15, 2, kWhite}},
       25},
      {"a dense stroked path fills its box in its stroke colour",
       [] {
         // Miter joins widen the box to about 15 x 15.
         pdf_pageobject_path* path = Zigzag(10, 2, 15, 7, 400);
         // The fill stays on and red, so the blue probe shows that the stroke colour is the one
         // used for the box when both are present.
         path->m_bStroke = 1;
         const float blue[3] = {0, 0, 1};
         path->m_ColorState.SetStrokeColor(pdf_colorspace::GetStockCS(PDFCS_DEVICERGB), blue, 3);
         // The box from Polygon was computed without a stroke; without this second call it would
         // still be the 5 x 5 one.
         path->CalcBoundingBox();
         return path;
       },
       {{13, 3, 0x0000FF}},
       -1},
      {"a path of few points in a big box is drawn as a path",
       [] {
         // The slanted edge runs from (40, 0) to (0, 20), so a point is inside while x/40 + y/20
         // is below 1. The pixel (2, 2) gives 0.15 and is red; (38, 18) gives 1.85, inside the box
         // but outside the triangle, and would turn red if the box were filled.
         return Polygon({{0, 0}, {40, 0}, {0, 20}});
       },
       {{2, 2, 0xFF0000}, {38, 18, kWhite}},
       -1},
      {"a filled path keeps its size (no outline added)",
       [] { return Rect(10, 5, 20, 15, 0, 0, 1); },
       {{10, 5, 0x0000FF}, {19, 14, 0x0000FF}, {9, 5, kWhite}, {20, 15, kWhite}},
       100},
      {"a colour that cannot be shown draws nothing",
       [] {
         pdf_pageobject_path* path = Zigzag(10, 2, 15, 7, 60);
         // Written straight into the colour state: with all 32 bits set it differs from plain
         // white, 0xFFFFFF, in the top byte. The geometry is that of the dense case that fills 25
         // pixels, so a count of 0 comes from the colour alone.
         path->m_ColorState.GetModify()->m_FillRGB = 0xFFFFFFFF;
         return path;
       },
       {},
       0},
      {"a path neither filled nor stroked draws nothing",
       [] {
         pdf_pageobject_path* path = Zigzag(10, 2, 15, 7, 60);
         path->m_FillType = 0;
         return path;
       },
       {},
       0},
      {"a shading is a grey box",
       [] {
         pdf_pageobject_shading* shading = new pdf_pageobject_shading;
         shading->DefaultStates();
         // No shading pattern is attached, so the box is set by hand instead of computed. It is 10
         // x 10, hence the 100 pixels, and column 40 is already outside.
         shading->m_Left = 30;
         shading->m_Right = 40;
         shading->m_Bottom = 0;
         shading->m_Top = 10;
         return shading;
       },
       {{30, 0, kGrey}, {39, 9, kGrey}, {40, 5, kWhite}},
       100},
  };
  for (const kind_case& t : cases) {
    SCOPED_TRACE(t.what);
    // Declared before the context, which is given a bare pointer to it, so the list is destroyed
    // after the context.
    std::unique_ptr<pdf_pageobjects> list(ParsedList());
    list->AddObject(t.make());
    canvas c;
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    // The null matrix leaves object coordinates equal to device pixels, with no vertical flip; the
    // probes rely on this.
    context.AppendObjectList(list.get(), nullptr);
    context.QuickDraw(&c.device);
    for (const probe& p : t.probes) {
      SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
      EXPECT_EQ(c.At(p.x, p.y), p.rgb);
    }
    if (t.not_white >= 0) {
      EXPECT_EQ(c.CountNotWhite(), t.not_white);
    }
  }
}

TEST_F(QuickDrawer, PauseCadence) {
  // Each letter is one object drawing one pixel of its own (object i at
  // column i % 100, row i / 100): R a rectangle, I a tiny image, F a form
  // holding a rectangle, 0 a null entry (not an object); | starts a layer.
  struct cadence_case {
    const char* what;
    std::string objects;
    // Its length is also the number of calls needed: every call but the last must return 1, the
    // last 0. The counts are running totals, not pixels per call.
    std::vector<int> drawn;  // pixels drawn after each Continue
  } cases[] = {
      {"100 objects per call", std::string(250, 'R'), {100, 200, 250}},
      {"exactly 100: the last question ends the call", std::string(100, 'R'), {100, 100}},
      {"stops right after an image or a form", "RIRFR", {2, 4, 5}},
      {"an image last is asked about, then nothing is left", "RRI", {3, 3}},
      {"null entries are passed, not counted", "R0I0R", {2, 3}},
      {"the count goes on across layers",
       std::string(60, 'R') + "|" + std::string(60, 'R'),
       {100, 120}},
      {"an empty context is done at once", "", {0}},
  };
  for (const cadence_case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<std::unique_ptr<pdf_pageobjects>> layers;
    layers.emplace_back(ParsedList());
    // Counts across layers, so objects of different layers never share a pixel. A null entry uses
    // up a number but a layer mark does not: "R0I0R" draws in columns 0, 2 and 4.
    int index = 0;
    for (char kind : t.objects) {
      if (kind == '|') {
        layers.emplace_back(ParsedList());
        continue;
      }
      pdf_pageobjects* list = layers.back().get();
      const float x = (float)(index % 100), y = (float)(index / 100);
      switch (kind) {
        case 'R':
          list->AddObject(Rect(x, y, x + 1, y + 1, 0, 0, 0));
          break;
        case 'I':
          // Half a unit wide, so it falls under the tiny-image rule and yields exactly one pixel,
          // like the rectangle.
          list->AddObject(TinyImage(vx_matrix(0.5f, 0, 0, 0.5f, x, y)));
          break;
        case 'F': {
          pdf_form* inner = nullptr;
          pdf_pageobject_form* form = Form(&inner);
          inner->AddObject(Rect(x, y, x + 1, y + 1, 0, 0, 0));
          // Has to follow the insertion of the rectangle, since the form's box comes from what it
          // holds.
          form->CalcBoundingBox();
          list->AddObject(form);
          break;
        }
        default:
          list->AddObject(nullptr);
          break;
      }
      index++;
    }
    // Three rows of 100 hold the longest case: objects 0 to 249 end in row 2, column 49.
    canvas c(100, 3);
    pdf_render_context context;
    context.Create(nullptr, nullptr, nullptr);
    // The vector holds one list even for the empty string. Skipping it gives a context with no
    // layer at all, rather than one with an empty layer.
    if (!t.objects.empty())
      for (auto& layer : layers) context.AppendObjectList(layer.get(), nullptr);
    // Answers yes to each question and counts them in m_Asked, so the drawer stops at every point
    // where it asks.
    rendertest::always_pause pause;
    pdf_quick_drawer drawer;
    // Start is called once; the position is then kept in the drawer between the Continue calls,
    // which is why the same drawer and canvas serve the whole case.
    drawer.Start(&context, &c.device);
    for (size_t call = 0; call < t.drawn.size(); call++) {
      SCOPED_TRACE(testing::Message() << "call " << call);
      const int paused = drawer.Continue(&pause);
      EXPECT_EQ(paused, call + 1 < t.drawn.size() ? 1 : 0);
      EXPECT_EQ(c.CountNotWhite(), t.drawn[call]);
    }
    // Finished: a further call draws nothing and asks nothing.
    const int asked = pause.m_Asked;
    EXPECT_EQ(drawer.Continue(&pause), 0);
    EXPECT_EQ(pause.m_Asked, asked);
  }
}

// Each level leaves its mark in its own column, 2 * level + 1. Level 32 is still black at column
// 65, while level 33 at column 67 must stay white. The ordinary renderer draws the same context
// onto a second canvas, so both are held to one limit.
TEST_F(QuickDrawer, FormsNestedDeeperThan32DrawNothing) {
  std::unique_ptr<pdf_pageobjects> top = FormNest(33);
  canvas quick, full;
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  context.AppendObjectList(top.get(), nullptr);
  context.QuickDraw(&quick.device);
  context.Render(&full.device, nullptr, nullptr);
  for (int level = 0; level <= 33; level++) {
    SCOPED_TRACE(level);
    EXPECT_EQ(quick.At(2 * level + 1, 5), level <= 32 ? 0x000000u : kWhite);
    EXPECT_EQ(quick.At(2 * level + 1, 5), full.At(2 * level + 1, 5));
  }
}

TEST_F(QuickDrawer, FormContainingItselfStopsAtTheNestingLimit) {
  // The form draws a column, then itself one pixel to the right: without a
  // limit this never ends.
  std::unique_ptr<pdf_pageobjects> top(ParsedList());
  // Receives the list inside the outer form; that list then gets a second form object pointing
  // back to it, which closes the cycle.
  pdf_form* self = nullptr;
  pdf_pageobject_form* outer = Form(&self);
  self->AddObject(Rect(0, 0, 1, 10, 0, 0, 0));
  pdf_pageobject_form* again = new pdf_pageobject_form;
  again->DefaultStates();
  again->m_pForm = self;
  // Moves each nested copy one pixel to the right, which makes the depth readable as a column:
  // level 1 draws column 0, level 32 column 31.
  again->m_Matrix = vx_matrix(1, 0, 0, 1, 1, 0);
  self->AddObject(again);
  // Boxes set by hand: computing them would walk the cycle.
  for (pdf_pageobject_form* form : {outer, again}) {
    // Wide enough for all the copies, so it is the nesting limit and not the box that ends the
    // drawing.
    form->m_Left = 0;
    form->m_Right = 100;
    form->m_Bottom = 0;
    form->m_Top = 10;
  }
  top->AddObject(outer);
  canvas quick, full;
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  context.AppendObjectList(top.get(), nullptr);
  context.QuickDraw(&quick.device);
  context.Render(&full.device, nullptr, nullptr);
  // The list of level k draws column k - 1; levels 1 to 32 are drawn.
  for (int x = 0; x < 40; x++) {
    SCOPED_TRACE(x);
    EXPECT_EQ(quick.At(x, 5), x < 32 ? 0x000000u : kWhite);
    EXPECT_EQ(quick.At(x, 5), full.At(x, 5));
  }
  // The list is owned once: the inner reference must not delete it again.
  again->m_pForm = nullptr;
}

// ------------------------------------------------------------ pages

// Quick-draws page 1 of the file onto a white bitmap at 72 dpi.
std::unique_ptr<vx_dib> QuickDrawPage(pdf_document* doc, int index) {
  rendertest::page_canvas canvas;
  // The index counts from 0. Null means the page could not be opened, which the callers assert
  // against before they read pixels.
  if (!canvas.Open(doc, index, 72)) return nullptr;
  canvas.context.QuickDraw(&canvas.device);
  // The canvas dies on return, so the bitmap is moved out of it; a member of a local object is not
  // moved implicitly, and a unique_ptr cannot be copied.
  return std::move(canvas.bitmap);
}

// The font has no embedded program and no widths; Helvetica is one of the standard fonts a reader
// must supply.
const char kHelvetica[] =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// The text probe (28, 52) is PDF point (28, 48), in the middle of a 50 point H standing at (10,
// 30). Halving toward white turns 0 into 127, so black gives 0x7F7F7F and red 0xFF7F7F. The image
// covers device (0, 0) to (50, 50), each of its 2 x 2 pixels 25 wide, so (40, 10) is the second
// pixel of the top row.
TEST_F(QuickDrawer, FixturePages) {
  // Pages of 100 x 100 points at 72 dpi: device y = 100 - PDF y.
  const std::string axial =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 50 0] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  // The extra bodies are numbered from object 5, so the 5 0 R in this form's own resources names
  // the form itself.
  const std::string self_form = rendertest::Stream(
      "0 0 10 10 re f /Fm0 Do",
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Fm0 5 0 R "
      ">> >>");
  struct page_case {
    const char* what;
    std::string content;
    std::string resources;
    // Objects appended to the file from number 5 on; the resources refer to them by that number.
    std::vector<std::string> more;
    std::vector<probe> probes;
  } cases[] = {
      {"black text becomes mid grey glyph boxes",
       "BT /F1 50 Tf 10 30 Td (H) Tj ET",
       kHelvetica,
       {},
       {{28, 52, 0x7F7F7F}, {5, 52, kWhite}}},
      {"coloured text is halved toward white",
       "BT 1 0 0 rg /F1 50 Tf 10 30 Td (H) Tj ET",
       kHelvetica,
       {},
       {{28, 52, 0xFF7F7F}}},
      {"invisible text stays invisible",
       "BT 3 Tr /F1 50 Tf 10 30 Td (H) Tj ET",
       kHelvetica,
       {},
       {{28, 52, kWhite}}},
      {"an image is drawn with its pixels",
       "q 50 0 0 50 0 50 cm /Im0 Do Q",
       "<< /XObject << /Im0 5 0 R >> >>",
       {rendertest::Stream(std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12),
                           "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8")},
       {{10, 10, 0xFF0000}, {40, 10, 0x00FF00}, {10, 40, 0x0000FF}, {60, 10, kWhite}}},
      {"an image mask paints the fill colour",
       "q 0 0 1 rg 50 0 0 50 0 50 cm /Im0 Do Q",
       "<< /XObject << /Im0 5 0 R >> >>",
       {rendertest::Stream(std::string(8, '\0'),
                           "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true")},
       {{10, 10, 0x0000FF}, {40, 40, 0x0000FF}, {60, 10, kWhite}}},
      {"a shading fills its clipped box with grey",
       "q 0 0 50 50 re W n /Sh0 sh Q",
       "<< /Shading << /Sh0 5 0 R >> >>",
       {axial},
       {{25, 75, kGrey}, {75, 25, kWhite}}},
      {"a form drawing itself is drawn once",
       "/Fm0 Do",
       "<< /XObject << /Fm0 5 0 R >> >>",
       {self_form},
       {{5, 95, 0x000000}, {15, 95, kWhite}}},
  };
  for (const page_case& t : cases) {
    SCOPED_TRACE(t.what);
    pdfopen::opened file(rendertest::OnePage(t.content, t.resources, t.more));
    // A failed ASSERT leaves the whole test, so later cases do not run; the EXPECT on the pixels
    // goes on to the next probe.
    ASSERT_TRUE(file.doc());
    std::unique_ptr<vx_dib> bitmap = QuickDrawPage(file.doc(), 0);
    ASSERT_TRUE(bitmap);
    for (const probe& p : t.probes) {
      SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
      EXPECT_EQ(rendertest::Rgb(*bitmap, p.x, p.y), p.rgb);
    }
  }
}

TEST_F(QuickDrawer, CorpusPagesQuickDraw) {
  // Text, images of several codecs, forms: every page is drawn (under the
  // sanitizers) and shows something.
  const char* files[] = {
      "003-pdflatex-image/pdflatex-image.pdf",
      "007-imagemagick-images/imagemagick-images.pdf",
      "013-reportlab-overlay/reportlab-overlay.pdf",
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string path = pdfopen::Corpus(name);
    // A corpus file that is not available is passed over and the remaining ones still run.
    if (!vxtest::RequireFile(path)) continue;
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    for (int i = 0; i < file.doc()->GetPageCount(); i++) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      std::unique_ptr<vx_dib> bitmap = QuickDrawPage(file.doc(), i);
      ASSERT_TRUE(bitmap);
      int drawn = 0;
      // Looks at every second row and column, a quarter of the pixels, which is enough to tell a
      // drawn page from a blank one.
      for (int y = 0; y < bitmap->GetHeight(); y += 2)
        for (int x = 0; x < bitmap->GetWidth(); x += 2)
          if (rendertest::Rgb(*bitmap, x, y) != kWhite) drawn++;
      EXPECT_GT(drawn, 0);
    }
  }
}

}  // namespace
