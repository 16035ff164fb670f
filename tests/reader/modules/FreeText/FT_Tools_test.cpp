// The creation tools and the module: what a click, a drag or a
// double-click makes, the format new annotations take from the settings,
// and the cost of typing into a long text.
#include <gtest/gtest.h>
#include <math.h>

#include <chrono>

#include "framework/base/rf_named_sizes.h"
#include "framework/reader/rf_modules.h"
#include "ft_handler_fixture.h"
#include "test_sanitizers.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace ftfix;

namespace {

// One empty Letter page written into the scratch directory. `extra` goes into the page dictionary
// as it stands, such as "/Rotate 90". The page starts with no annotations, so the counts in the
// tests are of what the tools made.
std::string Blank(const std::string& name, const std::string& extra = "") {
  return WriteFT(name, {{{}, extra}});
}

// The edges come in pdf_rect's own order: left, right, bottom, top. The default tolerance allows
// each edge to be about one point off.
void ExpectRect(const pdf_rect& r, float l, float rt, float b, float t, float tol = 1.01f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.right, rt, tol);
  EXPECT_NEAR(r.bottom, b, tol);
  EXPECT_NEAR(r.top, t, tol);
}

}  // namespace

TEST(FreeTextTools, TextBox) {
  module_doc t(Blank("ft_t_tb.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  CFT_AnnotHandler* h = t.Handler();
  // A click: the default box at the point, in editing; the tool is done.
  auto* tool = dynamic_cast<CFT_TBToolHandler*>(t.Use("tool_textbox"));
  ASSERT_NE(tool, nullptr);
  // V() takes a point of the page, with y growing upwards. A bare vx_point, as used further down,
  // is already in view coordinates and can lie off the page.
  t.Press(t.V(100, 700));
  t.Release(t.V(100, 700));
  ASSERT_EQ(t.Count(), 1);
  CFT_Annot* a = t.Annot(0);
  EXPECT_EQ(a->GetFTType(), FT_TEXTBOX);
  EXPECT_TRUE(h->GetTBHandler()->IsEditing(a));
  EXPECT_EQ(t.doc()->GetFocusAnnot(), a);
  EXPECT_EQ(t.doc()->GetCurrentToolHandler(), nullptr);
  // The box starts about 3 points left of the click. The tolerance accepts 94.99 to 99.01, so a
  // left edge exactly at the click would fail.
  EXPECT_NEAR(a->GetRect().left, 97, 2.01);
  EXPECT_GT(a->GetRect().Width(), 100);

  // A drag gives that text rectangle.
  t.Use("tool_textbox");
  // The drag runs down the page, from y 600 to y 540, so the first point gives the top of the
  // rectangle and the last one the bottom.
  t.Drag(t.V(100, 600), t.V(250, 540));
  ASSERT_EQ(t.Count(), 2);
  ExpectRect(t.Annot(1)->GetTextRect(), 100, 250, 540, 600);

  // A release off the page keeps the tool pressed until one on it.
  t.Use("tool_textbox");
  t.Press(t.V(100, 400));
  // The page is 612 wide, so x 700 is beside it. The press point has to survive this release: the
  // later one at (200, 350) still gives a box with its corner at (100, 400).
  t.Move(vx_point(700, 300));
  t.Release(vx_point(700, 300));
  EXPECT_EQ(t.Count(), 2);
  EXPECT_TRUE(tool->IsPressed());
  // This compares with the pointer from the first Use, so the tool must be one object that is
  // reused, not made anew each time.
  EXPECT_EQ(t.doc()->GetCurrentToolHandler(), tool);
  t.Release(t.V(200, 350));
  ASSERT_EQ(t.Count(), 3);
  ExpectRect(t.Annot(2)->GetTextRect(), 100, 200, 350, 400);
}

TEST(FreeTextTools, Typewriter) {
  module_doc t(Blank("ft_t_tw.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  IRF_ToolHandler* tool = t.Use("tool_typewriter");
  ASSERT_NE(tool, nullptr);
  t.Press(t.V(300, 500));
  t.Release(t.V(300, 500));
  ASSERT_EQ(t.Count(), 1);
  CFT_Annot* a = t.Annot(0);
  EXPECT_EQ(a->GetFTType(), FT_TYPEWRITER);
  EXPECT_EQ(t.doc()->GetCurrentToolHandler(), nullptr);
  EXPECT_TRUE(t.Handler()->GetTWHandler()->IsEditing(a));
  EXPECT_NEAR(a->GetRect().left, 299, 1.01);
  // Outside the page nothing is made.
  t.Use("tool_typewriter");
  t.Press(vx_point(800, 100));
  EXPECT_EQ(t.Count(), 1);
}

TEST(FreeTextTools, Callout) {
  module_doc t(Blank("ft_t_co.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  auto* tool = dynamic_cast<CFT_COToolHandler*>(t.Use("tool_callout"));
  ASSERT_NE(tool, nullptr);
  // Drag a -> b: the tip at a, the box's left-edge middle at b.
  t.Drag(t.V(100, 600), t.V(250, 500));
  ASSERT_EQ(t.Count(), 1);
  CFT_Annot* a = t.Annot(0);
  EXPECT_EQ(a->GetFTType(), FT_CALLOUT);
  EXPECT_NEAR(a->GetStartingPoint().x, 100, 1.01);
  EXPECT_NEAR(a->GetStartingPoint().y, 600, 1.01);
  // The drag ends at (250, 500). The default box is 100 by 20 with the middle of its left edge
  // there, hence 250 to 350 across and 490 to 510 up.
  ExpectRect(a->GetControlRect(), 250, 350, 490, 510);
  EXPECT_TRUE(t.Handler()->GetCOHandler()->IsEditing(a));
  EXPECT_EQ(t.doc()->GetCurrentToolHandler(), nullptr);

  // Click, move, click: one callout from the first point to the second.
  t.Use("tool_callout");
  t.Press(t.V(100, 300));
  t.Release(t.V(100, 300));
  EXPECT_EQ(t.Count(), 1);
  // A press and release in one point only sets the tip. The tool stays pressed and follows the
  // mouse until a second click places the box.
  EXPECT_TRUE(tool->IsPressed());
  t.Move(t.V(200, 250));
  t.Press(t.V(200, 250));
  t.Release(t.V(200, 250));
  ASSERT_EQ(t.Count(), 2);
  EXPECT_NEAR(t.Annot(1)->GetStartingPoint().x, 100, 1.01);
  ExpectRect(t.Annot(1)->GetControlRect(), 200, 300, 240, 260);

  // Escape or a right release during a drag makes none.
  t.Use("tool_callout");
  t.Press(t.V(100, 200));
  t.Move(t.V(150, 150));
  // Escape comes between the press and the left release, so that release must find nothing to
  // finish.
  t.d.doc->OnKeyDown(0x1000000, 1, 0);
  t.Release(t.V(150, 150));
  EXPECT_FALSE(tool->IsPressed());
  t.Press(t.V(100, 200));
  t.Move(t.V(150, 150));
  t.d.doc->OnRButtonUp(t.View(), t.info, t.V(150, 150));
  t.Release(t.V(150, 150));
  EXPECT_EQ(t.Count(), 2);

  // Tip and knee in one point give no arrow head.
  vx_point h1, h2;
  // With no length between the points there is no direction to lay the head along, so the result
  // is false and h1 and h2 are not looked at.
  EXPECT_FALSE(CFT_COToolHandler::ArrowHead(vx_point(5, 5), vx_point(5, 5), h1, h2));
  EXPECT_TRUE(CFT_COToolHandler::ArrowHead(vx_point(5, 5), vx_point(50, 5), h1, h2));
  // The tip is (5, 5) and the line runs right. Both ends lie 5 along the line, at x 10, and 3 to
  // either side of it, at y 8 and y 2.
  EXPECT_EQ(h1, vx_point(10, 8));
  EXPECT_EQ(h2, vx_point(10, 2));
}

TEST(FreeTextTools, CalloutDoubleClick) {
  struct {
    const char* extra;
    // The expected box in page coordinates for a tip at (300, 400). Unrotated it is 100 by 20,
    // starts 40 to the right, and its middle is 10 below the tip. With /Rotate 90 it is 20 by 100:
    // its top, 360, is 40 below the tip and its middle, x 290, is 10 to the left.
    pdf_rect box;
  } rows[] = {{"", pdf_rect(340, 440, 380, 400)}, {"/Rotate 90", pdf_rect(280, 300, 260, 360)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.extra);
    // Both rows write the same path. The document of one pass is destroyed at the end of the loop
    // body, before the next row writes the file again.
    module_doc t(Blank("ft_t_codbl.pdf", r.extra));
    ASSERT_NE(t.doc(), nullptr);
    t.Use("tool_callout");
    t.DoubleClick(t.V(300, 400));
    ASSERT_EQ(t.Count(), 1);
    CFT_Annot* a = t.Annot(0);
    EXPECT_NEAR(a->GetStartingPoint().x, 300, 1.01);
    EXPECT_NEAR(a->GetStartingPoint().y, 400, 1.01);
    ExpectRect(a->GetControlRect(), r.box.left, r.box.right, r.box.bottom, r.box.top);
  }
}

TEST(FreeTextModule, RegisteredInTheTable) {
  FT_InstallModule();
  RF_ModuleFactory* table = RF_GetModuleFactories();
  // Installing fills slot 9 and must leave its neighbours, 8 and 10, with their own factories.
  EXPECT_EQ(table[9], &RF_CreateFreeTextModule);
  EXPECT_EQ(table[8], &RF_CreatePathAnnotModule);
  EXPECT_EQ(table[10], &RF_CreateMarkToolModule);
  module_doc t(Blank("ft_m_table.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  for (const char* tool : {"tool_textbox", "tool_callout", "tool_typewriter"})
    EXPECT_NE(t.doc()->GetToolHandlerByName(tool), nullptr) << tool;
  ASSERT_NE(t.Handler(), nullptr);
  EXPECT_EQ(std::string(t.Module()->GetModuleName().c_str()), "module_freetext");
  // The stored Chinese name is known whatever language is loaded.
  float size = 0;
  EXPECT_TRUE(RF_GetFontSizeFromName(QString::fromUtf8("五号"), size));
  EXPECT_EQ(size, 10.5f);
  EXPECT_TRUE(RF_GetFontSizeFromName(QString::fromUtf8("小四"), size));
  EXPECT_EQ(size, 12.0f);
  // The lookup knows names only and does not parse numbers, so "12" is refused although it reads
  // as a size.
  EXPECT_FALSE(RF_GetFontSizeFromName(QStringLiteral("12"), size));
}

TEST(FreeTextModule, FormatFromSettings) {
  struct row {
    const char* name;
    std::function<void(CRF_Setting*)> apply;
    // Colours hold red in the lowest byte: the setting "#0000ff", blue, becomes 0xFF0000, and the
    // default 0x0000FF is red.
    unsigned colour;
    float size;
    float opacity;
  } rows[] = {
      {"no keys", {}, 0x0000FF, 10.5f, 1},
      {"blue", [](CRF_Setting* s) { s->SetString("app.annot.common.color", "#0000ff"); }, 0xFF0000,
       10.5f, 1},
      {"size 12 is no name",
       [](CRF_Setting* s) {
         s->SetUnicodeString("app.annot.common.fontsize", vx_wstring::FromUTF8("12"));
       },
       0x0000FF, 10.5f, 1},
      {"a named size",
       [](CRF_Setting* s) {
         s->SetUnicodeString("app.annot.common.fontsize", vx_wstring::FromUTF8("小四"));
       },
       0x0000FF, 12.0f, 1},
      {"opacity no number", [](CRF_Setting* s) { s->SetString("app.annot.common.opacity", "inf"); },
       0x0000FF, 10.5f, 1},
      {"opacity text nan", [](CRF_Setting* s) { s->SetString("app.annot.common.opacity", "nan"); },
       0x0000FF, 10.5f, 1},
      {"opacity beyond 1", [](CRF_Setting* s) { s->SetFloat("app.annot.common.opacity", 7); },
       0x0000FF, 10.5f, 1},
      {"opacity half", [](CRF_Setting* s) { s->SetFloat("app.annot.common.opacity", 0.5f); },
       0x0000FF, 10.5f, 0.5f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    module_doc t(Blank("ft_m_fmt.pdf"), r.apply);
    ASSERT_NE(t.doc(), nullptr);
    const FT_FormatInfo& f = t.Module()->GetFormat();
    EXPECT_EQ(std::string(f.sFontName.c_str()), "宋体");
    EXPECT_EQ(f.fFontSize, r.size);
    EXPECT_EQ(f.nTextColor, r.colour);
    EXPECT_EQ(f.nBorderColor, r.colour);
    // The settings "inf", "nan" and 7 must all end as 1. A value that is not finite must reach
    // neither the format nor the file.
    EXPECT_TRUE(isfinite(f.fOpacity));
    EXPECT_EQ(f.fOpacity, r.opacity);
    // A new text box carries them.
    t.Use("tool_textbox");
    t.Drag(t.V(100, 600), t.V(250, 540));
    ASSERT_EQ(t.Count(), 1);
    CFT_Annot* a = t.Annot(0);
    EXPECT_EQ(a->GetTextColor(), r.colour);
    EXPECT_EQ(a->GetBorderColor(), r.colour);
    EXPECT_NEAR(a->GetFontSize(), r.size, 0.01);
    pdf_dictionary* d = a->GetAnnotDict();
    // CA may be left out of the dictionary, and PDF then takes the opacity as 1, so a missing key
    // counts as opaque.
    float ca = d->KeyExist("CA") ? d->GetNumber("CA") : 1.0f;
    EXPECT_TRUE(isfinite(ca));
    EXPECT_NEAR(ca, r.opacity, 0.001);
  }
}

TEST(FreeTextModule, SettingChangeReachesTheNextBoxOnly) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = Blank("ft_m_change.pdf");
  module_doc t(path);
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_textbox");
  t.Drag(t.V(100, 600), t.V(250, 540));
  // A new box has the focus and is in editing. The focus is taken away first so that the save does
  // not happen in the middle of an edit.
  t.doc()->SetFocusAnnot(nullptr);
  ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  uint32_t first = t.Annot(0)->GetAnnotDict()->GetObjNum();
  // Cuts one object's text out of qpdf's JSON, from its own key to the next "obj:" key. For the
  // last object the second find gives npos, and substr then stops at the end of the text. An
  // unknown number gives an empty string.
  auto json_of = [&](uint32_t num) {
    std::string json;
    vxtest::RunCommand("qpdf --json " + vxtest::ShellQuote(path) + " 2>/dev/null", &json);
    std::string key = "\"obj:" + std::to_string(num) + " 0 R\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return std::string();
    return json.substr(at, json.find("\"obj:", at + 1) - at);
  };
  std::string before = json_of(first);
  // Without this check, two failed lookups would compare equal at the end and the test would pass
  // on nothing.
  ASSERT_FALSE(before.empty());
  EXPECT_NE(before.find("/DA"), std::string::npos);

  CRF_Setting* s = CRF_App::Get()->GetSetting();
  s->SetString("app.annot.common.color", "#0000ff");
  // The test tells the module of the change itself, since the module keeps its own format for new
  // annotations.
  t.Module()->OnSettingChanged(s);
  t.Use("tool_textbox");
  t.Drag(t.V(100, 400), t.V(250, 340));
  t.doc()->SetFocusAnnot(nullptr);
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Annot(1)->GetBorderColor(), 0xFF0000u);
  EXPECT_EQ(t.Annot(0)->GetBorderColor(), 0x0000FFu);
  ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  // The whole dictionary text must match, so any entry rewritten in the first box fails the test.
  // Its appearance stream is compared by reference only.
  EXPECT_EQ(json_of(first), before);
}

// Typing into a box that already holds 100 and 10,000 characters: the time
// per key from the event to a finished repaint of the whole page view.
TEST(FreeTextBench, TypingPerKey) {
  for (int held : {100, 10000}) {
    std::string text(held, 'x');
    // A space at 60, 121, 182 and so on makes words of 60 letters, so the text can wrap. The
    // length stays `held`, which the counts below rely on.
    for (int i = 60; i < held; i += 61) text[i] = ' ';
    module_doc t(WriteFT("ft_bench.pdf", {{{FreeText("/Rect [50 50 560 740] /Contents (" + text +
                                                     ") /DA (/Helv 10 Tf 0 0 0 rg)")}}}));
    ASSERT_NE(t.doc(), nullptr);
    CFT_Annot* a = t.Annot(0);
    t.DoubleClick(t.V(300, 400));
    CFT_Edit* edit = t.Handler()->GetTBHandler()->GetEdit();
    ASSERT_NE(edit, nullptr);
    // With the caret at the end, the typed keys extend the held text.
    edit->SetCaretPos(edit->Count());
    vx_dib bitmap;
    // One pixel per point for a Letter page, so each repaint covers the full page.
    ASSERT_TRUE(bitmap.Create(612, 792, VX_DIB_Rgb32));
    vx_device device;
    ASSERT_TRUE(device.Attach(&bitmap));
    vx_matrix m = t.View()->GetDisplayMatrix();
    // The figure is the Release build's; under the sanitizers a tenth of
    // the keys checks the same path (it took ten minutes beside other tests).
#if defined(VX_TEST_ASAN) || defined(VX_TEST_TSAN)
    const int keys = 100;
#else
    const int keys = 1000;
#endif
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < keys; i++) {
      // Every seventh key is a space, starting with the first, so new words keep forming and
      // wrapping while the time is taken.
      t.d.doc->OnChar(i % 7 ? 'a' : ' ', 1, 0);
      bitmap.Clear(0xFFFFFFFF);
      t.Handler()->OnDraw(t.View(), a, &device, &m);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                keys;
    EXPECT_EQ(edit->Count(), held + keys);
    printf("typing into %d characters: %.3f ms per key (frame budget 16 ms)\n", held, ms);
    RecordProperty("ms_per_key_" + std::to_string(held), std::to_string(ms));
    // Escape ends the editing and keeps the text: the contents must then hold every typed
    // character.
    t.d.doc->OnChar(0x1000000, 1, 0);
    EXPECT_EQ(a->GetContents().GetLength(), held + keys);
  }
}

// Moving an annotation's rectangle between pages: a translation between
// pages of one rotation, a quarter turn into the other page's box when
// the rotations differ.
TEST(FreeTextModule, TransformMatrixBetweenPages) {
  module_doc t(WriteFT("ft_m_matrix.pdf", {{{}, ""}, {{}, "/Rotate 90"}}));
  ASSERT_NE(t.doc(), nullptr);
  pdf_page* p0 = t.Page(0)->GetPDFPage();
  pdf_page* p1 = t.Page(1)->GetPDFPage();
  // Both rectangles are 100 by 50, so between pages of the same rotation only the move by (200,
  // 300) is left.
  pdf_rect sr(0, 100, 0, 50), dr(200, 300, 300, 350);
  vx_matrix same = CRF_Utility::GetTransformMatrix(p0, p0, sr, dr);
  EXPECT_EQ(same.a, 1);
  EXPECT_EQ(same.d, 1);
  EXPECT_EQ(same.e, 200);
  EXPECT_EQ(same.f, 300);
  // The turn maps (x, y) to (250 - y, 300 + x). The result keeps the lower left corner of dr but
  // swaps the sides: 200 to 250 across and 300 to 400 up, which goes above dr's top of 350.
  vx_matrix turn = CRF_Utility::GetTransformMatrix(p0, p1, sr, dr);
  struct {
    float x, y, tx, ty;
  } corners[] = {{0, 0, 250, 300}, {100, 50, 200, 400}, {100, 0, 250, 400}, {0, 50, 200, 300}};
  for (const auto& c : corners) {
    float x = c.x, y = c.y;
    // TransformPoint changes its arguments in place, so it works on copies and the table row stays
    // as it was for the messages.
    turn.TransformPoint(x, y);
    EXPECT_NEAR(x, c.tx, 0.001) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.ty, 0.001) << c.x << "," << c.y;
  }
  // Back again is the identity on the rectangle's corners.
  vx_matrix back = CRF_Utility::GetTransformMatrix(p1, p0, pdf_rect(200, 250, 300, 400), sr);
  float x = 250, y = 300;
  back.TransformPoint(x, y);
  EXPECT_NEAR(x, 0, 0.001);
  EXPECT_NEAR(y, 0, 0.001);
}
