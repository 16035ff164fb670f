// Annotations: appearance lookup by mode and state, the parsed-appearance
// cache, drawing with the flags, the fallback border, and the handler
// registry.
#include <gtest/gtest.h>

#include <memory>

#include "annot_fixture.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"

using namespace annotfix;
using pdftest::Str;

namespace {

// Object 4 is the annotation, 5 "Yes", 6 "Off", 7 "R", 8 a parent field.
struct ap_case {
  const char* name;
  // Spliced into the annotation dictionary after a fixed Subtype and Rect, so a row spells out
  // just the entries that steer the lookup.
  const char* annot_entries;
  pdf_annot::AppearanceMode mode;
  int expected;  // object number of the stream found, 0 for none
};

// The two unknown-state rows differ on purpose. With /V /Maybe, a name that N lacks, the lookup
// falls back to Off and finds object 6. With /AS /Maybe it finds nothing, although Off exists and
// V names a valid state.
TEST(AnnotAppearance, StreamChosenByModeAndState) {
  const ap_case cases[] = {
      {"value picks its state", "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> /V /Yes",
       pdf_annot::Normal, 5},
      {"unknown value falls to Off", "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> /V /Maybe",
       pdf_annot::Normal, 6},
      {"unknown AS finds nothing", "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> /AS /Maybe /V /Yes",
       pdf_annot::Normal, 0},
      {"AS wins over V", "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> /AS /Off /V /Yes",
       pdf_annot::Normal, 6},
      {"parent's value", "/AP << /N << /Yes 5 0 R /Off 6 0 R >> >> /Parent 8 0 R",
       pdf_annot::Normal, 5},
      {"rollover without R takes N", "/AP << /N 5 0 R >>", pdf_annot::Rollover, 5},
      {"rollover with R", "/AP << /N 5 0 R /R 7 0 R >>", pdf_annot::Rollover, 7},
      {"down without D takes N", "/AP << /N 5 0 R /R 7 0 R >>", pdf_annot::Down, 5},
      {"no AP", "/V /Yes", pdf_annot::Normal, 0},
      {"N of another kind", "/AP << /N 12 >>", pdf_annot::Normal, 0},
      {"no state and no Off", "/AP << /N << /Yes 5 0 R >> >>", pdf_annot::Normal, 0},
  };
  for (const ap_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bodies are numbered from 4 in the order given, so the three streams get 5, 6 and 7 and
    // the parent dictionary gets 8. Inserting a body shifts the numbers that the rows refer to.
    // The streams come from the same helper call, so the object number is what tells them apart.
    annot_page p("4 0 R", {std::string("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] ") +
                               c.annot_entries + " >>",
                           RedForm(), RedForm(), RedForm(), "<< /V /Yes >>"});
    pdf_stream* s = PDF_GetAnnotAP(p.list->GetAt(0)->GetAnnotDict(), c.mode);
    // Object number 0 is reserved in PDF and cannot name a stream, so it is free to mean "none
    // found".
    EXPECT_EQ(s ? (int)s->GetObjNum() : 0, c.expected);
  }
  EXPECT_EQ(PDF_GetAnnotAP(nullptr, pdf_annot::Normal), nullptr);
}

// Objects 5 and 6 come from the same helper, so a different form for Rollover shows that the cache
// goes by stream and not by content.
TEST(AnnotAppearance, FormsCachedPerStreamUntilCleared) {
  annot_page p("4 0 R", {"<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 5 0 R /R 6 0 R >> >>",
                         RedForm(), RedForm()});
  pdf_annot* a = p.list->GetAt(0);
  pdf_form* normal = a->GetAPForm(&p.page, pdf_annot::Normal);
  ASSERT_NE(normal, nullptr);
  EXPECT_TRUE(normal->IsParsed());
  // The same pointer is the proof of a cache hit; an equal but newly parsed form would fail here.
  EXPECT_EQ(a->GetAPForm(&p.page, pdf_annot::Normal), normal);
  EXPECT_NE(a->GetAPForm(&p.page, pdf_annot::Rollover), normal);
  // Three lookups leave two entries, because the repeated Normal lookup added none.
  EXPECT_EQ(a->CountCachedAP(), 2);
  a->ClearCachedAP();
  EXPECT_EQ(a->CountCachedAP(), 0);
  // Tested against null rather than against `normal`, which must not be relied on after the clear:
  // a new form may be given an old address, so comparing the two would prove nothing.
  EXPECT_NE(a->GetAPForm(&p.page, pdf_annot::Normal), nullptr);
}

TEST(AnnotAppearance, RectNormalised) {
  annot_page p("4 0 R", {"<< /Subtype /Square /Rect [50 60 10 20] >>"});
  pdf_rect r;
  p.list->GetAt(0)->GetRect(r);
  // The array lists x y x y, whereas pdf_rect takes left, right, bottom, top. [50 60 10 20]
  // therefore becomes x 10 to 50 and y 20 to 60.
  EXPECT_EQ(r, pdf_rect(10, 50, 20, 60));
  pdf_annot bare(nullptr);
  // With no dictionary GetRect leaves its argument alone. The four values are distinct and
  // non-zero so that a reset to zero or a swap would show.
  pdf_rect kept(1, 2, 3, 4);
  bare.GetRect(kept);
  EXPECT_EQ(kept, pdf_rect(1, 2, 3, 4));
}

// The appearance fills the annotation's rectangle, whatever the form's box.
TEST(AnnotDraw, AppearanceMappedOntoRect) {
  // The form's 10 by 10 box starts at 100,100 and has to land on a 40 by 20 rectangle at 20,20,
  // which takes a shift as well as a scale of 4 across and 2 up.
  annot_page p("4 0 R", {"<< /Subtype /Square /Rect [20 20 60 40] /AP << /N 5 0 R >> >>",
                         Stream("1 0 0 rg 100 100 10 10 re f", "/BBox [100 100 110 110]")});
  canvas c;
  EXPECT_EQ(
      p.list->GetAt(0)->DrawAppearance(&p.page, &c.device, &c.matrix, pdf_annot::Normal, nullptr),
      1);
  EXPECT_EQ(c.At(30, 30), 0xFF0000u);
  // Near the far corner at 60,40, so a mapping that shifts but does not scale fails here. The next
  // two probes lie just past the right and top edges.
  EXPECT_EQ(c.At(58, 38), 0xFF0000u);
  EXPECT_EQ(c.At(65, 30), 0xFFFFFFu);
  EXPECT_EQ(c.At(30, 45), 0xFFFFFFu);
}

struct flag_case {
  // The value of F, a sum of bits: 1 invisible, 2 hidden, 4 print, 32 no-view.
  int flags;
  bool on_screen;
  bool printed;
};

// Hidden is never drawn, not even its border; print and no-view decide the
// rest; invisible alone is drawn.
TEST(AnnotDraw, FlagsDecideScreenAndPrint) {
  // 36 is 4 + 32, so it prints but stays off the screen. 6 is 2 + 4, where hidden beats print. 0
  // shows on screen and is not printed, because the print bit is missing.
  const flag_case cases[] = {{0, true, false},   {2, false, false}, {36, false, true},
                             {32, false, false}, {4, true, true},   {1, true, false},
                             {6, false, false}};
  for (const flag_case& fc : cases) {
    for (int with_ap = 0; with_ap < 2; with_ap++) {
      SCOPED_TRACE("F " + std::to_string(fc.flags) + (with_ap ? " appearance" : " border"));
      // The border is 4 wide so that it covers x from 20 to 24, where the probe below looks.
      std::string ap = with_ap ? "/AP << /N 5 0 R >>" : "/Border [0 0 4]";
      annot_page p("4 0 R", {"<< /Subtype /Square /Rect [20 20 60 60] /F " +
                                 std::to_string(fc.flags) + " " + ap + " >>",
                             RedForm()});
      for (int printing = 0; printing < 2; printing++) {
        // A new canvas for each pass; otherwise the pixels of the screen pass would still be there
        // when the printing pass is probed.
        canvas c;
        pdf_render_options options;
        if (printing) options.m_Flags |= PDF_ANNOT_RENDER_PRINTING;
        p.list->DisplayAnnots(&p.page, &c.device, &c.matrix, 1, &options);
        // A border leaves the middle white, so it is probed on its left edge at x 21, while an
        // appearance is probed at its centre.
        bool drawn = with_ap ? c.At(40, 40) != 0xFFFFFFu : c.At(21, 40) != 0xFFFFFFu;
        EXPECT_EQ(drawn, printing ? fc.printed : fc.on_screen) << "printing " << printing;
      }
    }
  }
}

// Widgets come in their own pass, after every other annotation.
TEST(AnnotDraw, WidgetPassSeparate) {
  // The square stands between the two widgets, so list order alone would not put it first.
  annot_page p("4 0 R 5 0 R 6 0 R",
               {"<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 7 0 R >> >>",
                "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 7 0 R >> >>",
                "<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 7 0 R >> >>", RedForm()});
  vx_matrix m;
  struct pass_case {
    const char* name;
    int widgets_only;
    int widgets;
    // Every annotation drawn into the context adds a layer: one square, two widgets, 1 + 2 = 3 for
    // both passes.
    int layers;
  } cases[] = {{"annotations", 0, 0, 1}, {"both passes", 0, 1, 3}, {"widgets only", 1, 0, 2}};
  for (const pass_case& pc : cases) {
    SCOPED_TRACE(pc.name);
    // Layers add up within a context, so each row needs its own.
    pdf_render_context context;
    context.Create(&p.page);
    if (pc.widgets_only)
      p.list->DisplayWidgets(&p.page, &context, 0, &m, nullptr);
    else
      p.list->DisplayAnnots(&p.page, &context, 0, &m, pc.widgets, nullptr);
    EXPECT_EQ(context.CountLayers(), pc.layers);
  }
  // The square is the first layer when both passes run.
  pdf_render_context context;
  context.Create(&p.page);
  p.list->DisplayAnnots(&p.page, &context, 0, &m, 1, nullptr);
  // The square is second in the list yet first in the context. The pointers can be compared
  // because GetAPForm returns the cached form that the layer was given.
  EXPECT_EQ(context.GetLayer(0)->m_pObjectList,
            p.list->GetAt(1)->GetAPForm(&p.page, pdf_annot::Normal));

  // With widgets switched off, a page that has nothing but a widget must add no layer at all.
  annot_page widgets("4 0 R",
                     {"<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N 5 0 R >> >>", RedForm()});
  pdf_render_context none;
  none.Create(&widgets.page);
  widgets.list->DisplayAnnots(&widgets.page, &none, 0, &m, 0, nullptr);
  EXPECT_EQ(none.CountLayers(), 0);
}

TEST(AnnotDraw, ClipSkipsAnnotationsOutside) {
  annot_page p("4 0 R 5 0 R",
               {"<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>",
                "<< /Subtype /Square /Rect [80 80 90 90] /AP << /N 6 0 R >> >>", RedForm()});
  vx_matrix m;
  // The matrix is the identity, so the clip is in page units: the rectangle 0 to 10 misses it and
  // 80 to 90 lies inside.
  vx_rect clip(50, 50, 100, 100);
  pdf_render_context context;
  context.Create(&p.page);
  p.list->DisplayAnnots(&p.page, &context, 0, &m, 1, nullptr, &clip);
  // Asserted, since the next check dereferences layer 0.
  ASSERT_EQ(context.CountLayers(), 1);
  EXPECT_EQ(context.GetLayer(0)->m_pObjectList,
            p.list->GetAt(1)->GetAPForm(&p.page, pdf_annot::Normal));
}

struct border_case {
  const char* name;
  const char* entries;
  // False means GetBorder returns null; width and dash are then not looked at.
  bool drawn;
  float width;
  std::vector<float> dash;  // empty: solid
};

// An odd dash list is made even by repeating its last length: [3] gives 3 3 and [4 2 1] gives 4 2
// 1 1. A dashed BS without D falls back to 3 3. A BS without W counts as width 0 and gives no
// border, unlike an annotation with neither entry, which gets a solid 1.
TEST(AnnotBorder, WidthStyleAndDash) {
  const border_case cases[] = {
      {"no entries: solid 1", "", true, 1, {}},
      {"Border width 0", "/Border [0 0 0]", false, 0, {}},
      {"Border dashed", "/Border [0 0 2 [3]]", true, 2, {3, 3}},
      {"Border fourth not an array", "/Border [0 0 2 5]", false, 0, {}},
      {"Border three parts", "/Border [0 0 3]", true, 3, {}},
      {"BS without W", "/BS << /S /D /D [2 1] >>", false, 0, {}},
      {"BS dashed", "/BS << /S /D /D [2 1] /W 1 >>", true, 1, {2, 1}},
      {"BS dashed without D", "/BS << /S /D /W 2 >>", true, 2, {3, 3}},
      {"BS odd dash count", "/BS << /S /D /D [4 2 1] /W 1 >>", true, 1, {4, 2, 1, 1}},
      {"BS solid", "/BS << /S /S /W 5 >>", true, 5, {}},
      {"popup", "/Subtype /Popup", false, 0, {}},
  };
  for (const border_case& bc : cases) {
    SCOPED_TRACE(bc.name);
    annot_page p("4 0 R", {std::string("<< /Rect [10 10 50 50] /F 4 ") + bc.entries + " >>"});
    // GetBorder hands over a new object that the caller has to delete.
    std::unique_ptr<pdf_pageobject_path> border(p.list->GetAt(0)->GetBorder(0, nullptr));
    ASSERT_EQ(border != nullptr, bc.drawn);
    if (!border) continue;
    const pdf_graph_state_data* gs = border->m_GraphState.GetObject();
    EXPECT_FLOAT_EQ(gs->m_fWidth, bc.width);
    // A solid border has a dash count of 0, which makes this vector empty, as the solid rows
    // expect.
    std::vector<float> dash(gs->m_pDashes, gs->m_pDashes + gs->m_nDashCount);
    EXPECT_EQ(dash, bc.dash);
    EXPECT_TRUE(border->m_bStroke);
    EXPECT_EQ(border->m_FillType, 0);
    // Inset by half the width.
    pdf_rect box = border->m_Path->GetBoundingBox();
    // The stroke is centred on the path, so the inset keeps its outer edge on Rect. Width 5 puts
    // the path at 12.5 and 47.5.
    EXPECT_EQ(box,
              pdf_rect(10 + bc.width / 2, 50 - bc.width / 2, 10 + bc.width / 2, 50 - bc.width / 2));
  }
}

// C is read by its length (gray, RGB, CMYK); parts outside 0..1 are
// clamped rather than wrapped round; an empty C is transparent.
TEST(AnnotBorder, ColourFromC) {
  struct colour_case {
    const char* c;
    bool drawn;
    uint32_t rgb;  // as the stroke colour stores it: 0xBBGGRR
  } cases[] = {{"", true, 0x000000},
               {"/C [1 0 0]", true, 0x0000FF},
               {"/C [2 0 0]", true, 0x0000FF},
               {"/C [0 -1 1]", true, 0xFF0000},
               {"/C [0 1 0]", true, 0x00FF00},
               {"/C [0.5]", true, 0x7F7F7F},
               {"/C [1]", true, 0xFFFFFF},
               {"/C [0 1 1 0]", true, 0x0000FF},
               {"/C [0 0 0 1]", true, 0x000000},
               {"/C [0 0 0 0]", true, 0xFFFFFF},
               {"/C [0.5 0 0 0.5]", true, 0x7F7F00},
               {"/C [1 1]", true, 0x000000},
               {"/C []", false, 0}};
  for (const colour_case& cc : cases) {
    SCOPED_TRACE(cc.c);
    // Neither Border nor BS is given, so the default solid border is what takes the colour.
    annot_page p("4 0 R", {std::string("<< /Rect [10 10 50 50] ") + cc.c + " >>"});
    std::unique_ptr<pdf_pageobject_path> border(p.list->GetAt(0)->GetBorder(0, nullptr));
    ASSERT_EQ(border != nullptr, cc.drawn);
    if (border) {
      EXPECT_EQ(border->m_ColorState->m_StrokeRGB, cc.rgb);
    }
  }
}

TEST(AnnotBorder, DrawnOnDeviceInset) {
  annot_page p("4 0 R", {"<< /Subtype /Square /Rect [10 10 50 50] /C [0 0 1] /Border [0 0 4] >>"});
  canvas c;
  p.list->GetAt(0)->DrawBorder(&c.device, &c.matrix, nullptr);
  // The ring covers 10 to 14 and 46 to 50, so 11 and 48 hit it while 30 and 8 miss. The canvas
  // reads as 0xRRGGBB, the reverse of the stored stroke colour, so blue is 0x0000FF here.
  EXPECT_EQ(c.At(11, 30), 0x0000FFu);
  EXPECT_EQ(c.At(48, 30), 0x0000FFu);
  EXPECT_EQ(c.At(30, 30), 0xFFFFFFu);
  EXPECT_EQ(c.At(8, 30), 0xFFFFFFu);
}

// A reply points back at its parent through IRT.
TEST(AnnotIRT, NotesInListOrder) {
  // Objects 4 to 7 are list entries 0 to 3. The popup at index 2 refers to its parent through
  // Parent and not IRT, so it is passed over and the second note is entry 3.
  annot_page p("4 0 R 5 0 R 6 0 R 7 0 R",
               {"<< /Subtype /Text /Rect [0 0 1 1] >>", "<< /Subtype /Text /IRT 4 0 R >>",
                "<< /Subtype /Popup /Parent 4 0 R >>", "<< /Subtype /Text /IRT 4 0 R >>"});
  pdf_annot* parent = p.list->GetAt(0);
  EXPECT_EQ(parent->CountIRTNotes(), 2);
  EXPECT_EQ(parent->GetIRTNote(0), p.list->GetAt(1));
  EXPECT_EQ(parent->GetIRTNote(1), p.list->GetAt(3));
  EXPECT_EQ(parent->GetIRTNote(2), nullptr);
  EXPECT_EQ(parent->GetIRTNote(-1), nullptr);
  EXPECT_EQ(p.list->GetAt(1)->CountIRTNotes(), 0);
}

// Stands in for a real handler and counts its calls. The release count lives outside the object
// because it is read after the object has deleted itself, so the integer must outlive every
// handler that points to it.
class counting_handler : public pdfi_plugin_annothandler {
 public:
  counting_handler(const char* type, int* released) : m_Type(type), m_pReleased(released) {}
  void Release() override {
    (*m_pReleased)++;
    // An instance that gets released must come from new, and no member may be touched after this.
    delete this;
  }
  vx_string GetType() override { return m_Type; }
  int DrawAppearance(pdf_annot*, const pdf_page*, vx_render_device*, const vx_matrix*,
                     pdf_annot::AppearanceMode, const pdf_render_options*) override {
    m_Draws++;
    return 1;
  }
  int DrawInContext(pdf_annot*, const pdf_page*, pdf_render_context*, const vx_matrix*,
                    pdf_annot::AppearanceMode) override {
    m_Draws++;
    return 1;
  }
  vx_string m_Type;
  int* m_pReleased;
  int m_Draws = 0;
};

TEST(AnnotHandlers, RegistryReplacesAndReleases) {
  pdfopen::context_scope ctx;
  // The manager is global, so the test starts by making sure none is left over; this is also why
  // the handler tests end with Destroy.
  ASSERT_EQ(pdf_annot_mgr::Get(), nullptr);
  pdf_annot_mgr* mgr = pdf_annot_mgr::Create();
  EXPECT_EQ(pdf_annot_mgr::Create(), mgr);
  int released = 0;
  counting_handler* first = new counting_handler("Stamp", &released);
  // From here the registry owns the handler and ends its life through Release.
  mgr->RegisterAnnotHandler(first);
  EXPECT_EQ(mgr->GetHandlerFromType("Stamp"), first);
  counting_handler* second = new counting_handler("Stamp", &released);
  mgr->RegisterAnnotHandler(second);
  // Registering a second "Stamp" released the first, so `first` is dangling from this point.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(mgr->GetHandlerFromType("Stamp"), second);

  // A registered handler draws its subtype, even without an appearance.
  {
    annot_page p("4 0 R", {"<< /Subtype /Stamp /Rect [0 0 10 10] >>"});
    canvas c;
    EXPECT_EQ(
        p.list->GetAt(0)->DrawAppearance(&p.page, &c.device, &c.matrix, pdf_annot::Normal, nullptr),
        1);
    EXPECT_EQ(second->m_Draws, 1);
  }
  // Lives on the stack, so Release must not reach it. It just supplies the type to look up; the
  // handler released is `second`.
  counting_handler probe("Stamp", &released);
  mgr->UnRegisterAnnotHandler(&probe);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(mgr->GetHandlerFromType("Stamp"), nullptr);
  // Left registered so that Destroy has something to release, which takes the count from 2 to 3.
  mgr->RegisterAnnotHandler(new counting_handler("Ink", &released));
  pdf_annot_mgr::Destroy();
  EXPECT_EQ(released, 3);
  EXPECT_EQ(pdf_annot_mgr::Get(), nullptr);
}

TEST(AnnotHandlers, PSInkDrawsItsFormData) {
  pdfopen::context_scope ctx;
  pdf_annot_mgr::Create()->RegisterAnnotHandler(new pdf_psink_annothandler);
  struct ink_case {
    const char* name;
    const char* entries;
    bool drawn;
  } cases[] = {{"form data", "/Subtype /PSInk /PSInkData 5 0 R", true},
               {"data not a form", "/Subtype /PSInk /PSInkData 6 0 R", false},
               {"no data", "/Subtype /PSInk", false}};
  for (const ink_case& ic : cases) {
    SCOPED_TRACE(ic.name);
    // Objects 5 and 6 differ in nothing but their Subtype, so the second row fails to draw because
    // of that entry and not because of its content.
    annot_page p("4 0 R", {std::string("<< /Rect [20 20 60 60] ") + ic.entries + " >>",
                           Stream("1 0 0 rg 0 0 10 10 re f", "/Subtype /Form /BBox [0 0 10 10]"),
                           Stream("1 0 0 rg 0 0 10 10 re f", "/Subtype /Image /BBox [0 0 10 10]")});
    canvas c;
    p.list->GetAt(0)->DrawAppearance(&p.page, &c.device, &c.matrix, pdf_annot::Normal, nullptr);
    // The 10 by 10 form is stretched over Rect, 20 to 60, so its red must reach the centre. The
    // result is judged by the pixel, not by the return value.
    EXPECT_EQ(c.At(40, 40) == 0xFF0000u, ic.drawn);
  }
  pdf_annot_mgr::Destroy();
}

}  // namespace
