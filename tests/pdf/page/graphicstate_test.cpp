// Graphic states: copy on write, colours, parameter dictionaries and clip
// paths.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdftest::Parse;

// Checks how page objects share and change their graphic states: records stay common to two states
// until one is edited, start with fixed defaults, and take values from colours and parameter
// dictionaries. The later tests cover clip paths and clip texts, with their merging, bounding
// boxes and slot limits. Most tests are tables whose rows hold an input and the expected result,
// and a loop runs each row on fresh objects under a trace label. Small helpers build the paths and
// text boxes, and one global list collects the messages that the module reports while dictionaries
// are processed.
class GraphicStateTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so this context exists before the test body
  // starts and outlives every local of the body. States, paths and dictionaries declared in a test
  // are therefore gone before the context is.
  pdfopen::context_scope m_Context;
};

// Starts from an empty handle: GetWritablePath gives it a path of its own, which then receives the
// rectangle. The arguments run x0, y0, x1, y1, unlike the pdf_rect constructor used for expected
// boxes, which takes left, right, bottom, top.
pdf_path RectPath(float x0, float y0, float x1, float y1) {
  pdf_path path;
  GetWritablePath(path)->AppendRect(x0, y0, x1, y1);
  return path;
}

// Rectangles each shifted a unit right of the one before: none contains
// another.
std::vector<pdf_path> ShiftedRects(int count) {
  std::vector<pdf_path> paths;
  // Rectangle i spans i to 2000 + i across and 0 to 200 up. With 1000 of them the last starts at
  // 999 and the first ends at 2000, so all share the strip from 999 to 2000. That strip is the box
  // the clip test expects; from a count of 2001 on, the first and last would no longer overlap.
  for (int i = 0; i < count; i++) paths.push_back(RectPath((float)i, 0, 2000.0f + i, 200));
  return paths;
}

// Gives the clip tests a path that is not a rectangle but still has a bounding box. The two points
// are counted first and then filled in by index, a move followed by a line.
pdf_path LinePath(float x0, float y0, float x1, float y1) {
  pdf_path path;
  vx_path* p = GetWritablePath(path);
  p->SetPointCount(2);
  p->SetPoint(0, x0, y0, VXPATH_MOVE);
  p->SetPoint(1, x1, y1, VXPATH_LINE);
  return path;
}

// Follows the reference count through the three cases of GetWritablePath: an empty handle gets a
// new path, a sole owner gets its own path back, and a sharer gets a copy.
TEST_F(GraphicStateTest, WritablePathCopiesOnlyWhenShared) {
  pdf_path a;
  vx_path* fresh = GetWritablePath(a);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(GetWritablePath(a), fresh);  // count 1: the path itself
  fresh->AppendRect(0, 0, 1, 1);
  // Copying the handle shares the path and raises the count to 2, which is what forces the next
  // writable request on b to make a copy.
  pdf_path b = a;
  EXPECT_EQ(a.GetRefCount(), 2);
  // The copy moves b off the shared path, so both counts fall back to 1. It carries the points
  // over: one appended rectangle counts as five points.
  vx_path* mine = GetWritablePath(b);
  EXPECT_NE(mine, fresh);
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(b.GetRefCount(), 1);
  EXPECT_EQ(mine->GetPointCount(), 5);
  // Changes only b's copy. Path a must still report five points, which shows that the points
  // themselves are not shared after the split.
  mine->TrimPoints(1);
  EXPECT_EQ(a->GetPointCount(), 5);
}

// One edit of an object's state, and whether it touches the given part.
struct edit_case {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything; every value an
  // edit needs is written inside its body.
  void (*edit)(pdf_graphic_states&);
  int part;  // 0 clip, 1 graph, 2 colour, 3 text, 4 general
};

// Returns the address of one record as an untyped pointer, so that the five different record types
// can go through the same loop. Equal addresses mean the record is shared, different ones that it
// was detached. Numbers outside 0 to 3 fall to the general state.
const void* Part(const pdf_graphic_states& s, int part) {
  switch (part) {
    case 0:
      return s.m_ClipPath.GetObject();
    case 1:
      return s.m_GraphState.GetObject();
    case 2:
      return s.m_ColorState.GetObject();
    case 3:
      return s.m_TextState.GetObject();
    default:
      return s.m_GeneralState.GetObject();
  }
}

// Each row edits one part of a copied state and must detach that part alone. The dash row, for
// example, has part 1: record 1 must differ between the two states while 0, 2, 3 and 4 stay the
// same.
TEST_F(GraphicStateTest, CopyOnWriteKeepsOtherObjectsStates) {
  const edit_case cases[] = {
      {"line width", [](pdf_graphic_states& s) { s.m_GraphState.GetModify()->m_fWidth = 7; }, 1},
      {"dash", [](pdf_graphic_states& s) { s.m_GraphState.GetModify()->SetDashCount(0); }, 1},
      {"fill colour",
       [](pdf_graphic_states& s) {
         // The colour is passed by address, hence the local. 0.5 differs from the default 0, so an
         // edit that leaked into the first state would show in the value check on its fill colour.
         float gray = 0.5f;
         s.m_ColorState.SetFillColor(nullptr, &gray, 1);
       },
       2},
      {"font size", [](pdf_graphic_states& s) { s.m_TextState.GetModify()->m_FontSize = 30; }, 3},
      {"fill alpha", [](pdf_graphic_states& s) { s.m_GeneralState.GetModify()->m_FillAlpha = 0; },
       4},
      {"render intent",
       [](pdf_graphic_states& s) { s.m_GeneralState.SetRenderIntent("Perceptual"); }, 4},
      {"clip", [](pdf_graphic_states& s) { s.m_ClipPath.AppendPath(RectPath(0, 0, 5, 5), 1, 0); },
       0},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_graphic_states first;
    // All five records have to exist in the first state before it is copied. Two missing records
    // would compare as equal null pointers and prove no sharing, which is why the loop after the
    // copy also expects each one to be non-null.
    first.m_GraphState.GetModify();
    first.DefaultStates();
    first.m_TextState.GetModify();
    first.m_GeneralState.GetModify();
    first.m_ClipPath.AppendPath(RectPath(0, 0, 100, 100), 2, 0);
    pdf_graphic_states second;
    second.CopyStates(first);
    for (int part = 0; part < 5; part++) {
      EXPECT_EQ(Part(first, part), Part(second, part)) << "shared before the edit: " << part;
      EXPECT_NE(Part(first, part), nullptr);
    }
    // Remembers the first state's record so that the test can tell which side moved: the edited
    // state must take the new record, and the untouched one must keep its address.
    const void* before = Part(first, c.part);
    c.edit(second);
    for (int part = 0; part < 5; part++) {
      if (part == c.part) {
        EXPECT_NE(Part(first, part), Part(second, part)) << "detached: " << part;
      } else {
        EXPECT_EQ(Part(first, part), Part(second, part)) << "still shared: " << part;
      }
    }
    EXPECT_EQ(Part(first, c.part), before);
    // The first object's values are those it had.
    EXPECT_EQ(first.m_GraphState->m_fWidth, 1.0f);
    // These expected values are the starting ones, and each edit in the table sets something else,
    // such as width 7, size 30 or alpha 0. A write into the shared record would therefore be seen
    // here even if the addresses looked right.
    EXPECT_EQ(first.m_TextState->m_FontSize, 1.0f);
    EXPECT_EQ(first.m_GeneralState->m_FillAlpha, 1.0f);
    EXPECT_EQ(first.m_GeneralState->m_RenderIntent, 0);
    EXPECT_EQ(first.m_ClipPath.GetPathCount(), 1);
    EXPECT_EQ(first.m_ColorState->m_FillColor.GetBuffer()[0], 0.0f);
    // A second edit of the now private part copies nothing.
    const void* mine = Part(second, c.part);
    // The part now has one owner, so the same edit works in place. In the clip row the second
    // state goes from two paths to three while its record keeps its address.
    c.edit(second);
    EXPECT_EQ(Part(second, c.part), mine);
  }
}

// Asking an empty state for a writable record creates one, and the values it is created with are
// checked here. Other tests lean on these defaults, for instance when they compare an unedited
// state with width 1 or alpha 1.
TEST_F(GraphicStateTest, DefaultRecords) {
  pdf_graphic_states s;
  const vx_graph_state* graph = s.m_GraphState.GetModify();
  EXPECT_EQ(graph->m_fWidth, 1.0f);
  EXPECT_EQ(graph->m_fMiterLimit, 10.0f);
  EXPECT_EQ(graph->m_nDashCount, 0);
  const pdf_text_state_data* text = s.m_TextState.GetModify();
  EXPECT_EQ(text->m_FontSize, 1.0f);
  EXPECT_EQ(text->m_pFont, nullptr);
  // Elements 0 and 3 are the diagonal of the text matrix, so a new record scales by 1 in both
  // directions.
  EXPECT_EQ(text->m_Matrix[0], 1.0f);
  EXPECT_EQ(text->m_Matrix[3], 1.0f);
  const pdf_general_state_data* general = s.m_GeneralState.GetModify();
  EXPECT_STREQ(general->m_BlendMode, "Normal");
  EXPECT_EQ(general->m_StrokeAlpha, 1.0f);
  EXPECT_EQ(general->m_Flatness, 1.0f);
  // The soft mask's matrix starts as all zeros, not as the identity; it is filled with the current
  // matrix when a soft mask is set.
  EXPECT_TRUE(general->m_SMaskMatrix == vx_matrix(0, 0, 0, 0, 0, 0));
  // A colour state made from nothing has empty colours until defaulted.
  const pdf_color_state_data* color = s.m_ColorState.GetModify();
  EXPECT_TRUE(color->m_FillColor.IsNull());
  // Fills in the colours: the fill colour goes from no colour space to the stock DeviceGray one,
  // with RGB value 0, which is black.
  s.DefaultStates();
  EXPECT_EQ(s.m_ColorState->m_FillColor.GetColorSpace(),
            pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY));
  EXPECT_EQ(s.m_ColorState->m_FillRGB, 0u);
}

TEST_F(GraphicStateTest, StrokeColourNeedsEveryComponent) {
  pdf_graphic_states s;
  s.DefaultStates();
  float gray = 1.0f;
  // A null colour space keeps the one already set, here the DeviceGray from DefaultStates. Gray
  // 1.0 then becomes white.
  s.m_ColorState.SetStrokeColor(nullptr, &gray, 1);
  EXPECT_EQ(s.m_ColorState->m_StrokeRGB, vx_rgb_encode(255, 255, 255));
  pdf_colorspace* rgb = pdf_colorspace::GetStockCS(PDFCS_DEVICERGB);
  // One value short for an RGB space. The first value is 1, yet the buffer reads 0 afterwards, so
  // the incomplete values are dropped and not stored in part.
  float two[2] = {1, 0};
  s.m_ColorState.SetStrokeColor(rgb, two, 2);
  // The space and its default value are taken; the RGB field stays.
  EXPECT_EQ(s.m_ColorState->m_StrokeColor.GetColorSpace(), rgb);
  EXPECT_EQ(s.m_ColorState->m_StrokeColor.GetBuffer()[0], 0.0f);
  EXPECT_EQ(s.m_ColorState->m_StrokeRGB, vx_rgb_encode(255, 255, 255));
  float three[3] = {1, 0.5f, 0};
  s.m_ColorState.SetStrokeColor(rgb, three, 3);
  // The middle component 0.5 gives 127.5 on the 255 scale and is rounded up to 128.
  EXPECT_EQ(s.m_ColorState->m_StrokeRGB, vx_rgb_encode(255, 128, 0));
  // Pattern colours have no RGB.
  float one = 0;
  s.m_ColorState.SetFillColor(pdf_colorspace::GetStockCS(PDFCS_PATTERN), &one, 1);
  // All bits set marks a colour without an RGB value. It can't be confused with white, which is
  // compared through vx_rgb_encode(255, 255, 255).
  EXPECT_EQ(s.m_ColorState->m_FillRGB, 0xFFFFFFFFu);
  // A CMYK colour starts as black.
  float cmyk[4] = {0, 0, 0, 0};
  // Four zero inks put nothing on the page, so once all the components are given the RGB value is
  // white.
  s.m_ColorState.SetFillColor(pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK), cmyk, 4);
  EXPECT_EQ(s.m_ColorState->m_FillRGB, vx_rgb_encode(255, 255, 255));
}

TEST_F(GraphicStateTest, TextStateSizesAndAngles) {
  pdf_text_state state;
  pdf_text_state_data* text = state.GetModify();
  // A negative font size is legal, but both size getters return its magnitude. They are read while
  // the matrix still has its default diagonal of 1.
  text->m_FontSize = -12;
  EXPECT_FLOAT_EQ(text->GetFontSizeH(), 12);
  EXPECT_FLOAT_EQ(text->GetFontSizeV(), 12);
  // a, c, b, d: a rotation by 90 degrees.
  text->m_Matrix[0] = 0;
  // With the order a, c, b, d this sets c to -1 and, on the next line, b to 1. The baseline angle
  // is atan2(b, a) = atan2(1, 0), a quarter turn.
  text->m_Matrix[1] = -1;
  text->m_Matrix[2] = 1;
  text->m_Matrix[3] = 0;
  EXPECT_FLOAT_EQ(text->GetBaselineAngle(), (float)M_PI / 2);
  // The expected shear adds atan2(c, d) = atan2(-1, 0), which is minus a quarter turn, so a pure
  // rotation has a shear of 0.
  EXPECT_FLOAT_EQ(text->GetShearAngle(), (float)M_PI / 2 + atan2f(-1, 0));
}

// Global because the report callback is a plain function with no argument for the caller's own
// data. The dictionary test empties it before each row.
std::vector<std::string> g_Reports;
void RecordReport(int code, const char* text) {
  // Joins code and text with a space, the form the table uses: code 2 with "Unsupported Blend
  // Type" becomes "2 Unsupported Blend Type".
  g_Reports.push_back(std::to_string(code) + " " + text);
}

struct extgs_case {
  const char* name;
  const char* dict;
  // Receives the page object list as well as the states, since the blend rows check a flag that is
  // kept on the list.
  void (*check)(const pdf_all_states&, const pdf_pageobjects&);
  // All reports of the row joined together; an empty string means that none may be made.
  const char* report;
};

TEST_F(GraphicStateTest, ProcessExtGS) {
  const extgs_case cases[] = {
      {"alphas are clamped", "<< /CA 1.5 /ca -0.2 >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // 1.5 is cut to 1 and -0.2 to 0, so stored alphas stay between 0 and 1.
         EXPECT_EQ(s.m_GeneralState->m_StrokeAlpha, 1.0f);
         EXPECT_EQ(s.m_GeneralState->m_FillAlpha, 0.0f);
       },
       ""},
      {"OP alone sets both", "<< /OP true >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // Without an op entry, OP sets the fill flag too. The next two rows show that an explicit
         // op decides the fill flag whether it stands after or before OP.
         EXPECT_EQ(s.m_GeneralState->m_StrokeOP, 1);
         EXPECT_EQ(s.m_GeneralState->m_FillOP, 1);
       },
       ""},
      {"OP then op", "<< /OP true /op false >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_StrokeOP, 1);
         EXPECT_EQ(s.m_GeneralState->m_FillOP, 0);
       },
       ""},
      {"op then OP", "<< /op false /OP true >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_StrokeOP, 1);
         EXPECT_EQ(s.m_GeneralState->m_FillOP, 0);
       },
       ""},
      {"TR Identity clears", "<< /TR /Identity >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_pTR, nullptr);
       },
       ""},
      {"TR2 wins over TR", "<< /TR << /FunctionType 2 /N 1 >> /TR2 << /FunctionType 2 /N 3 >> >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         ASSERT_NE(s.m_GeneralState->m_pTR, nullptr);
         EXPECT_EQ(s.m_GeneralState->m_pTR->GetDict()->GetInteger("N"), 3);
       },
       ""},
      {"BM array takes its first name", "<< /BM [/Multiply /Screen] >>",
       [](const pdf_all_states& s, const pdf_pageobjects& list) {
         // Multiply comes first in the array and is used. Screen is ignored, which the flag
         // confirms: Screen alone would raise it, as the next row shows.
         EXPECT_EQ(s.m_GeneralState->m_BlendType, PDF_BLEND_MULTIPLY);
         EXPECT_EQ(list.m_bBackgroundAlphaNeeded, 0);
       },
       ""},
      {"BM Screen raises the blend flag", "<< /BM /Screen >>",
       [](const pdf_all_states& s, const pdf_pageobjects& list) {
         EXPECT_EQ(s.m_GeneralState->m_BlendType, PDF_BLEND_SCREEN);
         EXPECT_EQ(list.m_bBackgroundAlphaNeeded, 1);
       },
       ""},
      {"unknown blend mode is reported", "<< /BM /Bogus >>",
       [](const pdf_all_states& s, const pdf_pageobjects& list) {
         EXPECT_EQ(s.m_GeneralState->m_BlendType, PDF_BLEND_NORMAL);
         // The name is kept as written although the type falls back to normal, so the two fields
         // can disagree. This is the only row that expects a report.
         EXPECT_STREQ(s.m_GeneralState->m_BlendMode, "Bogus");
         EXPECT_EQ(list.m_bBackgroundAlphaNeeded, 0);
       },
       "2 Unsupported Blend Type"},
      {"blend-mode name of 16 characters is ignored", "<< /BM /ABCDEFGHIJKLMNOP >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // Unlike the unknown name above, this one is neither stored nor reported: the record
         // keeps its default name.
         EXPECT_STREQ(s.m_GeneralState->m_BlendMode, "Normal");
       },
       ""},
      {"ColorDodge", "<< /BM /ColorDodge >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // Color is also the start of ColorDodge and ColorBurn. The three rows expect 6, 7 and 23,
         // so comparing only the beginning of a name would not pass.
         EXPECT_EQ(s.m_GeneralState->m_BlendType, 6);
       },
       ""},
      {"ColorBurn", "<< /BM /ColorBurn >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_BlendType, 7);
       },
       ""},
      {"Color", "<< /BM /Color >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_BlendType, 23);
       },
       ""},
      {"Hue and Luminosity", "<< /BM /Luminosity >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_BlendType, 24);
       },
       ""},
      {"RelativeColorimetric", "<< /RI /RelativeColorimetric >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_RenderIntent, 0);
       },
       ""},
      {"Perceptual", "<< /RI /Perceptual >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GeneralState->m_RenderIntent, 3);
       },
       ""},
      {"soft mask then None", "<< /SMask << /S /Luminosity >> /SMask /None >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // The key is given twice, and the later None leaves no soft mask.
         EXPECT_EQ(s.m_GeneralState->m_pSoftMask, nullptr);
       },
       ""},
      {"soft mask keeps the CTM", "<< /SMask << /S /Alpha >> >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_NE(s.m_GeneralState->m_pSoftMask, nullptr);
         // These are the numbers the loop puts into m_CTM before processing, so the mask remembers
         // the matrix in force when it was set.
         EXPECT_TRUE(s.m_GeneralState->m_SMaskMatrix == vx_matrix(2, 0, 0, 2, 5, 5));
       },
       ""},
      {"Font sets the size", "<< /Font [<< /Type /Font >> 12] >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_TextState->m_FontSize, 12.0f);
       },
       ""},
      {"line parameters", "<< /LW 3.5 /LC 1 /LJ 2 /ML 4 /D [[3 1] 2] /FL 5 /SM 0.1 /SA true >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         EXPECT_EQ(s.m_GraphState->m_fWidth, 3.5f);
         EXPECT_EQ(s.m_GraphState->m_nCap, 1);
         EXPECT_EQ(s.m_GraphState->m_nJoin, 2);
         EXPECT_EQ(s.m_GraphState->m_fMiterLimit, 4.0f);
         // Asserted before the dash array is indexed. The D entry holds the dash array first and
         // the phase second, so [[3 1] 2] means two dashes and phase 2.
         ASSERT_EQ(s.m_GraphState->m_nDashCount, 2);
         EXPECT_EQ(s.m_GraphState->m_pDashes[0], 3.0f);
         EXPECT_EQ(s.m_GraphState->m_fDashPhase, 2.0f);
         EXPECT_EQ(s.m_GeneralState->m_Flatness, 5.0f);
         EXPECT_FLOAT_EQ(s.m_GeneralState->m_Smoothness, 0.1f);
         EXPECT_EQ(s.m_GeneralState->m_StrokeAdjust, 1);
       },
       ""},
      {"wrong kinds are ignored", "<< /D 5 /Font /F1 /BM 3 /RI 1 >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // A dash entry or font of the wrong kind must not even create the record. The general
         // record does exist here, because processing stores the current matrix in it for every
         // row.
         EXPECT_TRUE(s.m_GraphState.IsNull());
         EXPECT_TRUE(s.m_TextState.IsNull());
         EXPECT_EQ(s.m_GeneralState->m_BlendType, 0);
       },
       ""},
      {"BG2 wins over BG, UCR2 over UCR", "<< /BG /a /BG2 /b /UCR2 /c /UCR /d /HT /e >>",
       [](const pdf_all_states& s, const pdf_pageobjects&) {
         // The keys ending in 2 win in either order: BG2 stands after BG, but UCR2 stands before
         // UCR.
         EXPECT_EQ(pdftest::Str(s.m_GeneralState->m_pBG->GetString()), "b");
         EXPECT_EQ(pdftest::Str(s.m_GeneralState->m_pUCR->GetString()), "c");
         EXPECT_EQ(pdftest::Str(s.m_GeneralState->m_pHT->GetString()), "e");
       },
       ""},
  };
  // The callback belongs to the module and not to this test, so it is taken out again after the
  // loop. Otherwise later messages would still be added to g_Reports.
  pdf_module_mgr::Get()->SetErrorReportFunc(RecordReport);
  for (const extgs_case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Reports.clear();
    pdf_object* dict = Parse(c.dict);
    ASSERT_NE(dict, nullptr);
    pdf_all_states states;
    // Must be set before ProcessExtGS, which copies it into the general state. An unusual matrix,
    // scale 2 and offset 5, can't be mistaken for a default.
    states.m_CTM.Set(2, 0, 0, 2, 5, 5);
    pdf_pageobjects list;
    states.ProcessExtGS(dict->GetDict(), nullptr, &list);
    c.check(states, list);
    EXPECT_TRUE(states.m_GeneralState->m_Matrix == states.m_CTM);
    std::string reports;
    for (const std::string& r : g_Reports) reports += r;
    EXPECT_EQ(reports, c.report);
    // Released last, because the row's check reads objects that came from this dictionary.
    dict->Destroy();
  }
  pdf_module_mgr::Get()->SetErrorReportFunc(nullptr);
}

TEST_F(GraphicStateTest, LineDashIsScaled) {
  pdf_all_states states;
  pdf_object* dash = Parse("[2 4 6]");
  // The arguments are the dash array, the phase and a scale applied to both: 6 * 2 = 12 for the
  // last dash and 1.5 * 2 = 3 for the phase.
  states.SetLineDash(dash->GetArray(), 1.5f, 2.0f);
  ASSERT_EQ(states.m_GraphState->m_nDashCount, 3);
  EXPECT_EQ(states.m_GraphState->m_pDashes[2], 12.0f);
  EXPECT_EQ(states.m_GraphState->m_fDashPhase, 3.0f);
  pdf_all_states copy;
  states.m_TextHorzScale = 0.5f;
  states.m_TextLeading = 14;
  copy.Copy(states);
  // Copying the whole state shares the records, like CopyStates, while plain numbers such as scale
  // and leading are copied by value.
  EXPECT_EQ(copy.m_GraphState.GetObject(), states.m_GraphState.GetObject());
  EXPECT_EQ(copy.m_TextHorzScale, 0.5f);
  EXPECT_EQ(copy.m_TextLeading, 14.0f);
  dash->Destroy();
}

TEST_F(GraphicStateTest, ClipPathMergeAndBoxes) {
  struct clip_case {
    const char* name;
    std::vector<pdf_path> paths;
    VX_BOOL merge;
    int count;
    pdf_rect box;  // left, right, bottom, top
  };
  // Merging works on the last path when that is a rectangle. A line from (10, 10) to (50, 60) lies
  // inside 0 to 100 and replaces it; one that ends at x = 150 leaves it, so both stay and the box
  // is cut to 10 to 100. Two rectangles merge into their intersection, 50 to 100 here, which may
  // be empty. Without merging every path stays, and the box is still the intersection of all of
  // them.
  const clip_case cases[] = {
      {"path inside the last rectangle replaces it",
       {RectPath(0, 0, 100, 100), LinePath(10, 10, 50, 60)},
       TRUE,
       1,
       pdf_rect(10, 50, 10, 60)},
      {"path crossing the rectangle's edge keeps both",
       {RectPath(0, 0, 100, 100), LinePath(10, 10, 150, 60)},
       TRUE,
       2,
       pdf_rect(10, 100, 10, 60)},
      {"without merge both stay",
       {RectPath(0, 0, 100, 100), LinePath(10, 10, 50, 60)},
       FALSE,
       2,
       pdf_rect(10, 50, 10, 60)},
      {"two rectangles intersect",
       {RectPath(0, 0, 100, 100), RectPath(50, 50, 150, 150)},
       FALSE,
       2,
       pdf_rect(50, 100, 50, 100)},
      {"disjoint rectangles give the zero box",
       {RectPath(0, 0, 10, 10), RectPath(50, 50, 150, 150)},
       FALSE,
       2,
       pdf_rect()},
      {"merged rectangles become their intersection",
       {RectPath(0, 0, 100, 100), RectPath(50, 50, 150, 150)},
       TRUE,
       1,
       pdf_rect(50, 100, 50, 100)},
      {"merged disjoint rectangles leave an empty one",
       {RectPath(0, 0, 10, 10), RectPath(50, 50, 150, 150)},
       TRUE,
       1,
       pdf_rect()},
      {"a thousand overlapping rectangles merge into one", ShiftedRects(1000), TRUE, 1,
       pdf_rect(999, 2000, 0, 200)},
      {"a thousand paths grow the arrays", ShiftedRects(1000), FALSE, 1000,
       pdf_rect(999, 2000, 0, 200)},
      {"nine paths grow the arrays",
       {RectPath(0, 0, 90, 90), RectPath(1, 1, 90, 90), RectPath(2, 2, 90, 90),
        RectPath(3, 3, 90, 90), RectPath(4, 4, 90, 90), RectPath(5, 5, 90, 90),
        RectPath(6, 6, 90, 90), RectPath(7, 7, 90, 90), RectPath(8, 8, 90, 90)},
       FALSE,
       9,
       pdf_rect(8, 90, 8, 90)},
  };
  for (const clip_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_clip_path clip;
    // Order matters, since each path is compared with what the earlier ones left behind.
    for (const pdf_path& p : c.paths) clip.AppendPath(p, 2, c.merge);
    EXPECT_EQ(clip.GetPathCount(), c.count);
    EXPECT_TRUE(clip.GetClipBox() == c.box);
    // A copy shares the paths; deleting one of its own leaves this one.
    pdf_clip_path other = clip;
    other.DeletePath(other.GetPathCount());  // out of range: nothing
    // A delete that is out of range must not detach the copy either: both handles still point to
    // the same record.
    EXPECT_EQ(other.GetObject(), clip.GetObject());
    other.DeletePath(0);
    EXPECT_EQ(other.GetPathCount(), c.count - 1);
    EXPECT_EQ(clip.GetPathCount(), c.count);
    if (c.count > 1) {
      // After the first path is deleted the rest move down by one, and the path objects are still
      // shared although the records holding them are now separate.
      EXPECT_EQ(other.GetPath(0).GetObject(), clip.GetPath(1).GetObject());
    }
  }
}

// Makes a text object with nothing but a box, in the order left, bottom, right, top. It is
// allocated with new and handed to AppendTexts, which takes it over, so the tests never delete it.
pdf_pageobject_text* BoxText(float l, float b, float r, float t) {
  pdf_pageobject_text* text = new pdf_pageobject_text;
  text->m_Left = l;
  text->m_Bottom = b;
  text->m_Right = r;
  text->m_Top = t;
  return text;
}

TEST_F(GraphicStateTest, ClipTextGroups) {
  pdf_clip_path clip;
  pdf_pageobject_text* first[] = {BoxText(0, 0, 10, 10)};
  pdf_pageobject_text* second[] = {BoxText(5, 5, 20, 20)};
  clip.AppendTexts(first, 1);
  clip.AppendTexts(second, 1);
  // Each call stores its texts followed by a null slot that ends the group: two groups of one text
  // take 2 + 2 = 4 slots. Separate groups intersect, so 0 to 10 and 5 to 20 leave 5 to 10.
  EXPECT_EQ(clip.GetTextCount(), 4);
  EXPECT_EQ(clip.GetText(1), nullptr);
  EXPECT_TRUE(clip.GetClipBox() == pdf_rect(5, 10, 5, 10));

  // Fractional boxes are rounded outward first; a group is the union of its
  // texts.
  pdf_clip_path rounded;
  // The first box grows to 0 to 4 in both directions and the second to 6 to 8 by 1 to 2. Their
  // union is 0 to 8 by 0 to 4.
  pdf_pageobject_text* group[] = {BoxText(0.5f, 0.5f, 3.2f, 3.2f), BoxText(6.1f, 1, 8, 2)};
  rounded.AppendTexts(group, 2);
  EXPECT_TRUE(rounded.GetClipBox() == pdf_rect(0, 8, 0, 4));

  // Paths and texts intersect.
  rounded.AppendPath(RectPath(2, 2, 50, 50), 1, FALSE);
  EXPECT_TRUE(rounded.GetClipBox() == pdf_rect(2, 8, 2, 4));

  // A copy of the record copies the text objects.
  pdf_clip_path copy = clip;
  // The record is shared by two clip paths at this point, so asking for a writable one copies it,
  // together with its texts.
  copy.GetModify();
  EXPECT_NE(copy.GetText(0), clip.GetText(0));
  EXPECT_EQ(copy.GetText(0)->m_Right, 10.0f);
}

TEST_F(GraphicStateTest, ClipTextSlotsAreBounded) {
  struct slot_case {
    int group;
    // An accepted group adds its texts and one closing slot to the 1000 already there: 24 gives
    // 1025. A group of 25 is refused as a whole and leaves the count at 1000; groups are never cut
    // short.
    int slots_after;
  } cases[] = {{30, 1000}, {20, 1021}, {24, 1025}, {25, 1000}};
  for (const slot_case& c : cases) {
    SCOPED_TRACE(c.group);
    pdf_clip_path clip;
    // Sets up no paths and 1000 text slots directly, which brings the clip close to the limit
    // without creating a thousand texts.
    clip.GetModify()->SetCount(0, 1000);
    std::vector<pdf_pageobject_text*> texts;
    for (int i = 0; i < c.group; i++) texts.push_back(BoxText(0, 0, 1, 1));
    // Refused texts are released: the sanitizer sees any leak.
    clip.AppendTexts(texts.data(), c.group);
    EXPECT_EQ(clip.GetTextCount(), c.slots_after);
  }
}

TEST_F(GraphicStateTest, ClipPathTransformDetachesSharedPaths) {
  pdf_path rect = RectPath(0, 0, 10, 10);
  pdf_clip_path clip;
  clip.AppendPath(rect, 1, FALSE);
  // The path is held both by rect and by the clip, so scaling it in place would change rect too.
  // The clip's box doubles to 20 while rect must stay at 10.
  clip.Transform(vx_matrix(2, 0, 0, 2, 0, 0));
  EXPECT_TRUE(clip.GetClipBox() == pdf_rect(0, 20, 0, 20));
  // The path held elsewhere is unchanged.
  EXPECT_TRUE(rect->GetBoundingBox() == pdf_rect(0, 10, 0, 10));
}

}  // namespace
