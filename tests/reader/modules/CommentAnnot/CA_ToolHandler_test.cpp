// The markup tools through the document's dispatch on "Hello": which
// characters a drag selects, what a release makes, carets, replacements
// across pages, and the colour and opacity settings.
#include <gtest/gtest.h>

#include "ca_fixture.h"

using namespace cafix;

namespace {

// "Hello" at baseline 60: H spans view x 10 to 24.44, o 44.44 to 55.56;
// view y 35 is inside the line.
const int kY = 35;

// The selection bounds are inclusive character indexes, so 0 to 4 is all of "Hello". The x values
// are view coordinates.
struct drag_case {
  const char* name;
  int from_x, to_x;
  int first, last;  // selection while dragging; last < first: none
  bool created;
};

// Each end of a drag snaps to the nearer edge of the character under it. The middle of H is (10 +
// 24.44) / 2 = 17.22, so 13 starts before H and 21 starts at the next letter, index 1. In the same
// way 53 is past the middle of o, 50, and takes it in. From 13 to 14 both ends snap to the same
// edge, so nothing is selected. Direction makes no difference to the result.
TEST(CA_ToolHandlerTest, DragsOverHello) {
  const std::vector<drag_case> cases = {
      {"left half of H to right half of o", 13, 53, 0, 4, true},
      {"right half of H to right half of o", 21, 53, 1, 4, true},
      {"backward from right half of o", 53, 13, 0, 4, true},
      {"backward to right half of H", 53, 21, 1, 4, true},
      {"within one half of one letter", 13, 14, 0, -1, false},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document for each row keeps the markup count and the modified flag from carrying
    // over.
    markup_doc m(WriteTextDoc("drag.pdf", 1));
    ASSERT_NE(nullptr, m.doc());
    CCA_ToolHandler* tool = m.Use("tool_underline");
    ASSERT_NE(nullptr, tool);
    _RF_PointerInfo info;
    EXPECT_TRUE(m.doc()->OnLButtonDown(m.view(0), info, vx_point(c.from_x, kY)));
    m.doc()->OnMouseMove(m.view(0), info, vx_point(c.to_x, kY));
    // Read between the move and the release, because the release is what turns the selection into
    // an annotation.
    auto sel = tool->GetSelection();
    if (c.last >= c.first) {
      ASSERT_EQ(1u, sel.size());
      EXPECT_EQ(c.first, sel[0].first);
      EXPECT_EQ(c.last, sel[0].second);
    } else {
      EXPECT_TRUE(sel.empty());
    }
    m.doc()->OnLButtonUp(m.view(0), info, vx_point(c.to_x, kY));
    auto made = m.Markups(0);
    ASSERT_EQ(c.created ? 1u : 0u, made.size());
    EXPECT_EQ(c.created ? 1 : 0, m.doc()->m_bAnnotModified);
    // The remaining checks look into the annotation, which does not exist for the row that selects
    // nothing.
    if (!c.created) continue;
    CCA_Annot* a = made[0];
    EXPECT_EQ(vx_string("Underline"), a->GetType());
    pdf_array* quads = a->GetAnnotDict()->GetArray("QuadPoints");
    ASSERT_NE(nullptr, quads);
    // The selection stays on one line, so there is a single quad of eight numbers.
    ASSERT_EQ(8, quads->GetCount());
    // The left edge is that of the first selected letter: 10 for H, or 24.44, where H ends, when
    // the selection starts at index 1.
    EXPECT_NEAR(c.first == 0 ? 10 : 24.44, quads->GetNumber(0), 0.05);
    EXPECT_NEAR(55.56, quads->GetNumber(2), 0.05);
    EXPECT_GT(quads->GetNumber(1), quads->GetNumber(5));  // upper corner above lower
    EXPECT_EQ(4, a->GetFlags());
    EXPECT_FALSE(APText(a).empty());
  }
}

// Press and release at one point without a move select nothing, and the document must not be
// marked as modified either, or closing it could look like losing a change.
TEST(CA_ToolHandlerTest, ClickCreatesNothing) {
  markup_doc m(WriteTextDoc("click.pdf", 1));
  m.Use("tool_highlight");
  _RF_PointerInfo info;
  m.doc()->OnLButtonDown(m.view(0), info, vx_point(13, kY));
  m.doc()->OnLButtonUp(m.view(0), info, vx_point(13, kY));
  EXPECT_TRUE(m.Markups(0).empty());
  EXPECT_EQ(0, m.doc()->m_bAnnotModified);
}

// x 30 lies in the second letter, yet the whole word from 0 to 4 is selected. The replace tool
// leaves its selection empty on the same event.
TEST(CA_ToolHandlerTest, DoubleClickSelectsAWordUnlessReplacing) {
  for (const char* tool_name : {"tool_underline", "tool_replace"}) {
    SCOPED_TRACE(tool_name);
    markup_doc m(WriteTextDoc("dbl.pdf", 1));
    CCA_ToolHandler* tool = m.Use(tool_name);
    _RF_PointerInfo info;
    m.doc()->OnLButtonDblClk(m.view(0), info, vx_point(30, kY));
    auto sel = tool->GetSelection();
    if (std::string(tool_name) == "tool_replace") {
      EXPECT_TRUE(sel.empty());
    } else {
      ASSERT_EQ(1u, sel.size());
      EXPECT_EQ(0, sel[0].first);
      EXPECT_EQ(4, sel[0].second);
    }
  }
}

TEST(CA_ToolHandlerTest, UprightCaretHangsBelowTheInsertionPoint) {
  markup_doc m(WriteTextDoc("caret.pdf", 1));
  CCA_ToolHandler* tool = m.Use("tool_caret");
  ASSERT_NE(nullptr, tool);
  CRF_MarkupAnnot* caret =
      tool->CreateCaretAnnot(m.view(0), pdf_rect(100, 100, 700, 712), vx_matrix(1, 0, 0, 1, 0, 0));
  ASSERT_NE(nullptr, caret);
  pdf_rect r = caret->GetRect();
  EXPECT_NEAR(96.7, r.left, 0.001);
  EXPECT_NEAR(694.6, r.bottom, 0.001);
  EXPECT_NEAR(103.3, r.right, 0.001);
  EXPECT_NEAR(704.5, r.top, 0.001);
  pdf_array* rd = caret->GetAnnotDict()->GetArray("RD");
  ASSERT_NE(nullptr, rd);
  // RD is written even though all its insets are zero, since the caret's appearance is drawn only
  // when the key exists.
  for (int i = 0; i < 4; i++) EXPECT_EQ(0, rd->GetNumber(i));
  EXPECT_EQ(vx_string("Caret"), caret->GetAnnotDict()->GetString("IT"));
}

// Gives the components in stored order, or an empty vector when there is no C array, so a missing
// colour fails the comparison instead of crashing.
std::vector<float> ColorOf(CRF_Annot* a) {
  std::vector<float> out;
  pdf_array* c = a->GetAnnotDict()->GetArray("C");
  for (int i = 0; c && i < c->GetCount(); i++) out.push_back(c->GetNumber(i));
  return out;
}

// Chooses the tool anew and drags over all of "Hello", adding one highlight per call.
void HighlightHello(markup_doc& m) {
  m.Use("tool_highlight");
  m.Drag(0, vx_point(13, kY), 0, vx_point(53, kY));
}

TEST(CA_ToolHandlerTest, HighlightColourFollowsTheSettings) {
  // Declared before the document, so it is destroyed after it and the settings outlive everything
  // that may read them.
  app_scope app;
  markup_doc m(WriteTextDoc("colour.pdf", 1));
  HighlightHello(m);
  ASSERT_EQ(1u, m.Markups(0).size());
  EXPECT_EQ((std::vector<float>{1, 1, 0}), ColorOf(m.Markups(0)[0]));
  EXPECT_EQ(1.0f, m.Markups(0)[0]->GetAnnotDict()->GetNumber("CA"));
  CRF_Setting* setting = app.app->GetSetting();
  setting->SetString("app.annot.highlight.color", "#00ff00");
  // With the document already open, the change is announced to the reader before the next mark is
  // made. The second highlight is then expected to be green.
  m.d.reader.OnSettingChanged(setting);
  HighlightHello(m);
  ASSERT_EQ(2u, m.Markups(0).size());
  EXPECT_EQ((std::vector<float>{0, 1, 0}), ColorOf(m.Markups(0)[1]));
}

// An opacity that is not a number used to pass the clamp (as 0 or NaN)
// into CA: the mark was invisible.
TEST(CA_ToolHandlerTest, OpacitySettingThatIsNoNumberGivesTheDefault) {
  struct row {
    const char* text;
    float expected;
  };
  // The whole text has to be a number: "0.5x" falls back to 1 although it begins with one. Real
  // numbers are clamped to 0 through 1, so "2" gives 1 and "-1" gives 0, which is a valid choice
  // and not replaced by the default.
  const std::vector<row> rows = {{"abc", 1},    {"nan", 1}, {"", 1},  {"0.5x", 1},
                                 {"0.5", 0.5f}, {"2", 1},   {"-1", 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    app_scope app;
    // Set before the document is opened, so no change notice is needed here.
    app.app->GetSetting()->SetString("app.annot.highlight.opacity", r.text);
    markup_doc m(WriteTextDoc("opacity.pdf", 1));
    HighlightHello(m);
    ASSERT_EQ(1u, m.Markups(0).size());
    float ca = m.Markups(0)[0]->GetAnnotDict()->GetNumber("CA");
    // Exact comparison is sound because 0, 0.5 and 1 have exact float values.
    EXPECT_EQ(r.expected, ca);
    pdf_dictionary* gs = NormalAP(m.Markups(0)[0])
                             ->GetDict()
                             ->GetDict("Resources")
                             ->GetDict("ExtGState")
                             ->GetDict("TEGS");
    // Lower-case ca governs fills, and a highlight is a fill, so this value decides what is seen
    // on the page.
    EXPECT_EQ(r.expected, gs->GetNumber("ca"));
  }
}

TEST(CA_ToolHandlerTest, ReplaceGroupsAStrikeOutToACaret) {
  markup_doc m(WriteTextDoc("replace.pdf", 1));
  m.Use("tool_replace");
  m.Drag(0, vx_point(13, kY), 0, vx_point(53, kY));
  auto made = m.Markups(0);
  ASSERT_EQ(2u, made.size());
  // The order of the two annotations is not assumed. If a type is missing the fallback picks the
  // wrong one, which the asserts below then catch.
  CCA_Annot* strike = made[0]->GetType() == "StrikeOut" ? made[0] : made[1];
  CCA_Annot* caret = made[0]->GetType() == "Caret" ? made[0] : made[1];
  ASSERT_EQ(vx_string("StrikeOut"), strike->GetType());
  ASSERT_EQ(vx_string("Caret"), caret->GetType());
  pdf_dictionary* sd = strike->GetAnnotDict();
  EXPECT_EQ(vx_string("StrikeOutTextEdit"), sd->GetString("IT"));
  EXPECT_EQ(vx_string("Group"), sd->GetString("RT"));
  // Compares dictionary addresses: the reference must resolve to this very caret, not to an equal
  // copy.
  EXPECT_EQ(caret->GetAnnotDict(), sd->GetDict("IRT"));
  EXPECT_EQ(vx_string("Replace"), caret->GetAnnotDict()->GetString("IT"));
  // At the release point: after the o, at x 55.56.
  pdf_rect r = caret->GetRect();
  EXPECT_NEAR(55.56, (r.left + r.right) / 2, 0.5);
}

// The pages of a selection were visited in hash order and the replacement
// landed on the last one visited, with the caret rectangle of the page
// where the drag ended. Now: ascending pages, the caret on that page.
TEST(CA_ToolHandlerTest, ThreePageReplacementsPutTheCaretWhereTheDragEnded) {
  struct row {
    const char* name;
    int from_page, to_page;
    vx_point from, to;
  };
  const std::vector<row> rows = {{"forward", 0, 2, vx_point(13, kY), vx_point(53, kY)},
                                 {"backward", 2, 0, vx_point(53, kY), vx_point(13, kY)}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    markup_doc m(WriteTextDoc("replace3.pdf", 3));
    m.Use("tool_replace");
    m.Drag(r.from_page, r.from, r.to_page, r.to);
    for (int page = 0; page < 3; page++) {
      SCOPED_TRACE(page);
      auto made = m.Markups(page);
      bool caret_page = page == r.to_page;
      ASSERT_EQ(caret_page ? 2u : 1u, made.size());
      for (CCA_Annot* a : made) {
        pdf_dictionary* d = a->GetAnnotDict();
        if (a->GetType() == "Caret") {
          EXPECT_TRUE(caret_page);
          // Its rectangle is at the release point of this page.
          pdf_rect box = a->GetRect();
          EXPECT_NEAR(r.to.x == 53 ? 55.56 : 10, (box.left + box.right) / 2, 0.5);
          continue;
        }
        EXPECT_EQ(vx_string("StrikeOut"), a->GetType());
        // Only the strike-out that shares the caret's page is grouped with it. Those on the other
        // pages stand alone, with neither RT nor IRT.
        EXPECT_EQ(caret_page ? vx_string("Group") : vx_string(), d->GetString("RT"));
        EXPECT_EQ(caret_page, d->KeyExist("IRT") != 0);
      }
    }
  }
}

// The replace tool reports StrikeOut, the type it lays over the selected text, while its subject
// is its own, "Replace". Subjects are looked up by tool name without an instance, and a name that
// is no markup tool gives an empty string.
TEST(CA_ToolHandlerTest, AnnotationTypesAndSubjects) {
  markup_doc m(WriteTextDoc("types.pdf", 1));
  const std::vector<std::pair<const char*, const char*>> tools = {
      {"tool_underline", "Underline"}, {"tool_highlight", "Highlight"},
      {"tool_squiggly", "Squiggly"},   {"tool_strikeout", "StrikeOut"},
      {"tool_caret", "Caret"},         {"tool_replace", "StrikeOut"}};
  for (const auto& t : tools) {
    CCA_ToolHandler* tool = m.Use(t.first);
    ASSERT_NE(nullptr, tool) << t.first;
    EXPECT_EQ(vx_string(t.second), tool->GetAnnotType());
  }
  EXPECT_EQ(vx_wstring(L"Strikeout"), CCA_ToolHandler::GetDefaultSubject("tool_strikeout"));
  EXPECT_EQ(vx_wstring(L"Replace"), CCA_ToolHandler::GetDefaultSubject("tool_replace"));
  EXPECT_TRUE(CCA_ToolHandler::GetDefaultSubject("tool_select").IsEmpty());
}

}  // namespace
