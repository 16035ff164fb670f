// The markup appearances as text: strokes, fills, zigzags and carets from
// the dictionary, their graphics states, and what downloaded markup with
// broken numbers makes of them.
#include <gtest/gtest.h>

#include <math.h>

#include "ca_fixture.h"

using namespace cafix;

namespace {

// One row of the table test. An empty quads list means the annotation gets no QuadPoints at all;
// otherwise it holds eight floats per quadrilateral, upper corners first. The strings in expected
// may have other text between them.
struct appearance_case {
  const char* name;
  const char* subtype;
  std::vector<float> quads;
  // Packed with red in the lowest byte: 0x0000FF comes out as "1 0 0" and 0x00FFFF as "1 1 0",
  // yellow.
  unsigned int color;
  std::vector<std::string> expected;  // substrings, in order
};

// Each test gets its own fixture object, so its own one-page document, and marks left on the page
// by one test are not seen by the next.
class CA_AnnotTest : public ::testing::Test {
 protected:
  CA_AnnotTest() : m(WriteTextDoc("appearance.pdf", 1)) {}
  // Builds an annotation in the order the appearance needs: geometry and colour go in first,
  // because ResetAppearance writes the stream from what is set by then. The rectangle takes left,
  // right, bottom, top, so the default spans x 90 to 210 and y 690 to 730. Returns null when
  // creation fails, which callers have to check before reading the text.
  CCA_Annot* Make(const char* subtype, const std::vector<float>& quads, unsigned int color,
                  pdf_rect rect = pdf_rect(90, 210, 690, 730)) {
    CRF_MarkupAnnot* made = CCA_Annot::CreateAnnot(subtype, m.page(0), rect);
    CCA_Annot* annot = static_cast<CCA_Annot*>(made);
    if (!annot) return nullptr;
    if (!quads.empty()) annot->SetQuadPoints(Numbers(quads));
    // The qualified name calls the base class version, whatever the derived classes declare under
    // the same name.
    annot->CRF_Annot::SetColor(color);
    annot->ResetAppearance();
    return annot;
  }
  markup_doc m;
};

// Each search starts behind the end of the previous match, so the parts have to appear in this
// order and cannot overlap. The first missing part ends the check, since later offsets would have
// no meaning.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& p : parts) {
    size_t found = text.find(p, at);
    EXPECT_NE(std::string::npos, found) << "missing \"" << p << "\" after " << at << " in\n"
                                        << text;
    if (found == std::string::npos) return;
    at = found + p.size();
  }
}

TEST_F(CA_AnnotTest, StringsOfEachSubtype) {
  // The quad is 20 high, which gives the numbers below: width 20 / 20 = 1, underline at 700 + 20 /
  // 8 = 702.5, strike-out at the middle, 710. The zigzag swings 1 either side of 702.5 in steps of
  // 2, and its last vertex at 106 lies past the right edge at 104. The highlight path visits lower
  // right before lower left, unlike the corner order of the quad, so that its outline does not
  // cross itself.
  const std::vector<float> box = Quad(100, 700, 200, 720);
  const unsigned int red = 0x0000FF, yellow = 0x00FFFF;
  const std::vector<appearance_case> cases = {
      {"underline",
       "Underline",
       box,
       red,
       {"/TEGS gs 1.000000 0.000000 0.000000 RG\n",
        "1.000 w 100.000 702.500 m 200.000 702.500 l S\n"}},
      {"strike-out",
       "StrikeOut",
       box,
       red,
       {"/TEGS gs 1.000000 0.000000 0.000000 RG\n",
        "1.000 w 100.000 710.000 m 200.000 710.000 l S\n"}},
      {"highlight",
       "Highlight",
       box,
       yellow,
       {"/TEGS gs 1.000000 1.000000 0.000000 rg \n",
        "100.000 720.000 m 200.000 720.000 l 200.000 700.000 l 100.000 700.000 l f\n"}},
      {"two-quad highlight",
       "Highlight",
       {100, 720, 200, 720, 100, 700, 200, 700, 100, 690, 150, 690, 100, 670, 150, 670},
       yellow,
       {"100.000 720.000 m ", "100.000 690.000 m ", "l f\n"}},
      {"squiggly 100 to 104",
       "Squiggly",
       Quad(100, 700, 104, 720),
       red,
       {"1.000 w 100.000 703.500 m 102.000 701.500 l 104.000 703.500 l 106.000 701.500 l S\n"}},
      {"no QuadPoints", "Underline", {}, red, {"/TEGS gs 1.000000 0.000000 0.000000 RG\n"}},
  };
  for (const appearance_case& c : cases) {
    SCOPED_TRACE(c.name);
    CCA_Annot* annot = Make(c.subtype, c.quads, c.color);
    ASSERT_NE(nullptr, annot);
    std::string text = APText(annot);
    ExpectInOrder(text, c.expected);
    // Sixteen numbers are two quads. Both outlines go into one path with a single fill operator,
    // the only letter f the stream may hold.
    if (c.quads.size() == 16) {
      EXPECT_EQ(1u, std::count(text.begin(), text.end(), 'f'));
    }
    // The ordered search would accept extra text after the colour line, so the case without quads
    // compares the whole stream.
    if (c.quads.empty()) {
      EXPECT_EQ(std::string("/TEGS gs 1.000000 0.000000 0.000000 RG\n"), text);
    }
  }
}

// Multiply keeps the dark glyphs under the colour readable; an opaque fill in Normal mode would
// cover them. The blend mode sits in the graphics state named by the gs operator, and the group in
// the form's own dictionary.
TEST_F(CA_AnnotTest, HighlightMultipliesInATransparencyGroup) {
  CCA_Annot* annot = Make("Highlight", Quad(100, 700, 200, 720), 0x00FFFF);
  ASSERT_NE(nullptr, annot);
  pdf_dictionary* dict = NormalAP(annot)->GetDict();
  pdf_dictionary* group = dict->GetDict("Group");
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(vx_string("Transparency"), group->GetString("S"));
  pdf_dictionary* gs = dict->GetDict("Resources")->GetDict("ExtGState")->GetDict("TEGS");
  ASSERT_NE(nullptr, gs);
  EXPECT_EQ(vx_string("Multiply"), gs->GetString("BM"));
  EXPECT_EQ(1.0f, gs->GetNumber("CA"));
}

// A baseline too short for a zigzag has to give zero vertices and leave the output string
// untouched, down to a width of exactly 0.
TEST_F(CA_AnnotTest, ShortBaselineAppendsNothing) {
  for (float width : {0.008f, 0.004f, 0.0f}) {
    vx_string content;
    std::vector<float> q = Quad(0, 700, width, 720);
    // The quad interleaves x and y, while the function takes them as two arrays of four. The
    // temporary vectors live until the end of the full expression, so their data pointers hold for
    // the call.
    EXPECT_EQ(0, CCA_Annot::CreateSquigglyApStr(std::vector<float>{q[0], q[2], q[4], q[6]}.data(),
                                                std::vector<float>{q[1], q[3], q[5], q[7]}.data(),
                                                content));
    EXPECT_TRUE(content.IsEmpty()) << width;
  }
}

// With a box 11 wide and 16.5 high, the symbol starts at 11 / 8 = 1.375 and 16.5 / 4 = 4.125,
// peaks at x 5.5 and y 0.825 × 16.5 = 13.6125, and ends at 7 / 8 of the width, 9.625. The line is
// 16.5 / 20 = 0.825 wide.
TEST_F(CA_AnnotTest, CaretSymbolAndItsState) {
  // Rect 11 × 16.5, RD zero, no CA: opacity 1 in both states.
  CRF_MarkupAnnot* made = CCA_Annot::CreateAnnot("Caret", m.page(0), pdf_rect(10, 21, 20, 36.5));
  CCA_Annot* caret = static_cast<CCA_Annot*>(made);
  ASSERT_NE(nullptr, caret);
  caret->CRF_Annot::SetColor(0x0000FF);
  // A zero RD still has to be present: its existence, not its size, makes the symbol appear, as
  // the second half of the test shows.
  caret->SetRD(pdf_rect());
  caret->SetMatrix(vx_matrix(0.5f, 0, 0, 2, 7, 9));
  caret->ResetAppearance();
  std::string text = APText(caret);
  ExpectInOrder(text, {"/CEGS gs \n 1.000 0.000 0.000 RG 0.8250 w\n", "1.3750 4.1250 m\n",
                       "5.5000 13.6125 l\n", "9.6250 4.1250 l\n S "});
  pdf_dictionary* dict = NormalAP(caret)->GetDict();
  pdf_dictionary* states = dict->GetDict("Resources")->GetDict("ExtGState");
  for (const char* name : {"TEGS", "CEGS"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(nullptr, states->GetDict(name));
    EXPECT_EQ(1.0f, states->GetDict(name)->GetNumber("CA"));
  }
  EXPECT_EQ(vx_string("Normal"), states->GetDict("CEGS")->GetString("BM"));
  // The scales 0.5 and 2 are reduced to 1, and the offset 7 is replaced by the zero inset.
  vx_matrix mt = dict->GetMatrix("Matrix");
  EXPECT_EQ(1, mt.a);
  EXPECT_EQ(1, mt.d);
  EXPECT_EQ(0, mt.e);
  // Only the size of the box is compared, so its origin is left open.
  pdf_rect bbox = dict->GetRect("BBox");
  EXPECT_FLOAT_EQ(11, bbox.right - bbox.left);
  EXPECT_FLOAT_EQ(16.5f, bbox.top - bbox.bottom);

  // Without RD, or with Sy: only the colour line and no caret state.
  caret->GetAnnotDict()->RemoveAt("RD");
  caret->ResetAppearance();
  EXPECT_EQ(std::string("/TEGS gs 1.000000 0.000000 0.000000 RG\n"), APText(caret));
  // RD is put back first, so that Sy alone accounts for the missing caret.
  caret->SetRD(pdf_rect());
  caret->GetAnnotDict()->SetAtName("Sy", "P");
  caret->ResetAppearance();
  EXPECT_EQ(std::string("/TEGS gs 1.000000 0.000000 0.000000 RG\n"), APText(caret));
}

// Each of the four coefficients is reduced to its sign: -0.3 to -1, 0 to 0, 0.7 to 1, -2 to -1.
// The offset 5, 5 does not survive; 3 and 4 equal the right and top of RD, whose four different
// values show which ones were taken.
TEST_F(CA_AnnotTest, MatrixKeepsSignsAndTheInset) {
  CCA_Annot* caret =
      static_cast<CCA_Annot*>(CCA_Annot::CreateAnnot("Caret", m.page(0), pdf_rect(10, 20, 20, 30)));
  ASSERT_NE(nullptr, caret);
  pdf_rect rd(1, 3, 2, 4);  // left, right, bottom, top
  caret->SetRD(rd);
  caret->SetMatrix(vx_matrix(-0.3f, 0, 0.7f, -2, 5, 5));
  vx_matrix got = caret->GetMatrix();
  EXPECT_EQ(-1, got.a);
  EXPECT_EQ(0, got.b);
  EXPECT_EQ(1, got.c);
  EXPECT_EQ(-1, got.d);
  EXPECT_EQ(3, got.e);
  EXPECT_EQ(4, got.f);
}

// The stroke width was |y4 − y2| / 20: zero for turned text and flat
// quadrilaterals, which drew "0.000 w" and sent the zigzag on for ever.
TEST_F(CA_AnnotTest, TurnedFlatAndTinyQuadsFinishWithAWidth) {
  struct row {
    const char* name;
    std::vector<float> quad;
  };
  const std::vector<row> rows = {
      // Text turned a quarter: upper edge at x 80, lower at x 100, from y 100 up to 200.
      {"turned 90", {80, 100, 80, 200, 100, 100, 100, 200}},
      {"flat", {100, 700, 200, 700, 100, 700, 200, 700}},
      {"1e-6 high", {100, 700.000001f, 200, 700.000001f, 100, 700, 200, 700}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    for (const char* subtype : {"Squiggly", "Underline", "StrikeOut"}) {
      SCOPED_TRACE(subtype);
      CCA_Annot* annot = Make(subtype, r.quad, 0x0000FF);
      ASSERT_NE(nullptr, annot);
      std::string text = APText(annot);
      EXPECT_EQ(std::string::npos, text.find("0.000 w")) << text;
      float width = 0;
      // The first width operator follows its number on a line of its own, so the number begins
      // right after the preceding newline and strtof stops at the blank.
      size_t at = text.find(" w ");
      ASSERT_NE(std::string::npos, at);
      size_t start = text.rfind('\n', at);
      width = strtof(text.c_str() + start + 1, nullptr);
      EXPECT_GT(width, 0);
      EXPECT_LT(text.size(), 200000u);
    }
    // Called directly as well, because the vertex count is not visible in the annotation's text.
    const float xs[4] = {r.quad[0], r.quad[2], r.quad[4], r.quad[6]};
    const float ys[4] = {r.quad[1], r.quad[3], r.quad[5], r.quad[7]};
    vx_string content;
    int vertices = CCA_Annot::CreateSquigglyApStr(xs, ys, content);
    EXPECT_GT(vertices, 0);
    EXPECT_LE(vertices, CCA_Annot::kMaxSquigglyVertices);
  }
  // Turned text: the line runs along the text, one eighth in from its
  // lower edge, a twentieth of the height wide.
  CCA_Annot* turned = Make("Underline", rows[0].quad, 0x0000FF);
  EXPECT_NE(std::string::npos, APText(turned).find("1.000 w 97.500 100.000 m 97.500 200.000 l S"))
      << APText(turned);
}

// Downloaded markup: lengths that are not multiples of 8, huge counts,
// NaN and absurd numbers are bounded and never written as numbers.
TEST_F(CA_AnnotTest, BrokenQuadPointsStayBounded) {
  // Nine numbers hold one whole quad and one left over; the extra 5 must not disturb the line
  // drawn for the first eight.
  std::vector<float> nine = Quad(100, 700, 200, 720);
  nine.push_back(5);
  CCA_Annot* surplus = Make("Underline", nine, 0x0000FF);
  EXPECT_NE(std::string::npos, APText(surplus).find("100.000 702.500 m 200.000 702.500 l S\n"));

  std::vector<float> many;
  // 100000 quads, 800000 numbers, each 10 wide and 1 high. The text must hold a good part of them
  // but stay below 9 MiB.
  for (int i = 0; i < 100000; i++) {
    std::vector<float> q = Quad(10, 10 + (i % 50), 20, 11 + (i % 50));
    many.insert(many.end(), q.begin(), q.end());
  }
  for (const char* subtype : {"Highlight", "Squiggly"}) {
    CCA_Annot* big = Make(subtype, many, 0x0000FF);
    std::string text = APText(big);
    EXPECT_GT(text.size(), 1000u);
    EXPECT_LT(text.size(), 9u * 1024 * 1024) << subtype;
  }

  // Comparisons with NaN are false, so a range check that only rejects values too small or too
  // large lets it through.
  const float nan = NAN;
  for (std::vector<float> bad :
       {std::vector<float>{nan, 720, 200, 720, 100, 700, 200, 700},
        std::vector<float>{1e30f, 720, -1e30f, 720, 1e30f, 700, -1e30f, 700}}) {
    for (const char* subtype : {"Highlight", "Squiggly", "Underline", "StrikeOut"}) {
      SCOPED_TRACE(subtype);
      std::string text = APText(Make(subtype, bad, 0x0000FF));
      EXPECT_EQ(std::string::npos, text.find("nan")) << text;
      EXPECT_EQ(std::string::npos, text.find("inf")) << text;
      // In fixed notation 1e30 takes 31 digits before the point, so a highlight with four such x
      // values would exceed 200 characters together with its colour line.
      EXPECT_LT(text.size(), 200u);
    }
  }
}

}  // namespace
