// Content-stream text of the widget builders, byte for byte, and the
// geometry and colour helpers they rest on.
#include "PDFWindow/pdw_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "pdf_open_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Compares the text that the CPDW_Utils builders return with literal PDF operators, then checks
// the rectangle, word range and colour helpers, and last the spell-check marks both as text and as
// pixels. This conversion takes the length along with the pointer, so a zero byte inside a stream
// would show up in a comparison instead of cutting it short. The spell-check tests share an edit
// fixture and a fake checker that records the words it is asked about.
std::string S(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// A default colour is transparent: the fill builders return nothing for it, and the colour
// operator is left out elsewhere.
const CPDW_Color kNone;
const CPDW_Color kBlack(PDW_COLORTYPE_GRAY, 0);

// The build member takes a lambda without captures, so a stream is built when the test calls it
// and not while the table is initialised. A null expected means the row states no exact text.
struct ExactCase {
  const char* name;
  vx_string (*build)();
  const char* expected;
};

// Numbers print with six decimals, except that zero, also negative zero, prints as a bare 0.
// Upper-case colour operators stroke and lower-case ones fill. Rectangles are given as left,
// right, bottom, top but written as corner and size: (10, 30, 20, 50) becomes 10 20 20 30 re.
const ExactCase kExact[] = {
    {"gray stroke", [] { return CPDW_Utils::GetColorAppStream(CPDW_Color(1, 0.5f), 0); },
     "0.500000 G\n"},
    {"gray fill", [] { return CPDW_Utils::GetColorAppStream(CPDW_Color(1, 0.5f), 1); },
     "0.500000 g\n"},
    {"rgb fill, zero as 0", [] { return CPDW_Utils::GetColorAppStream(CPDW_Color(2, 1, 0, 0), 1); },
     "1.000000 0 0 rg\n"},
    {"cmyk stroke, negative zero as 0",
     [] { return CPDW_Utils::GetColorAppStream(CPDW_Color(3, -0.0f, 0.25f, 0, 1), 0); },
     "0 0.250000 0 1.000000 K\n"},
    {"transparent", [] { return CPDW_Utils::GetColorAppStream(kNone, 1); }, ""},
    {"unknown type", [] { return CPDW_Utils::GetColorAppStream(CPDW_Color(7, 1), 1); }, ""},
    {"rect fill", [] { return CPDW_Utils::GetRectFillAppStream(pdf_rect(10, 30, 20, 50), kBlack); },
     "q\n0 g\n10.000000 20.000000 20.000000 30.000000 re f\nQ\n"},
    {"rect fill transparent is empty, no q/Q",
     [] { return CPDW_Utils::GetRectFillAppStream(pdf_rect(10, 30, 20, 50), kNone); }, ""},
    {"circle fill transparent is empty",
     [] { return CPDW_Utils::GetCircleFillAppStream(pdf_rect(0, 2, 0, 2), kNone); }, ""},
    {"ellipse path", [] { return CPDW_Utils::GetAP_Circle(pdf_rect(0, 2, 0, 2)); },
     "0 1.000000 m\n"
     "0 1.552285 0.447715 2.000000 1.000000 2.000000 c\n"
     "1.552285 2.000000 2.000000 1.552285 2.000000 1.000000 c\n"
     "2.000000 0.447715 1.552285 0 1.000000 0 c\n"
     "0.447715 0 0 0.447715 0 1.000000 c\n"},
    {"cross path", [] { return CPDW_Utils::GetAP_Cross(pdf_rect(0, 10, 0, 10)); },
     "0 10.000000 m\n10.000000 0 l\n0 0 m\n10.000000 10.000000 l\n"},
    {"diamond path", [] { return CPDW_Utils::GetAP_Diamond(pdf_rect(0, 10, 0, 4)); },
     "0 2.000000 m\n5.000000 4.000000 l\n10.000000 2.000000 l\n5.000000 0 l\n"
     "0 2.000000 l\n"},
    {"square path", [] { return CPDW_Utils::GetAP_Square(pdf_rect(1, 3, 2, 4)); },
     "1.000000 4.000000 m\n3.000000 4.000000 l\n3.000000 2.000000 l\n1.000000 2.000000 l\n"
     "1.000000 4.000000 l\n"},
    {"painted cross strokes",
     [] { return CPDW_Utils::GetAppStream_Cross(pdf_rect(0, 1, 0, 1), kBlack); },
     "q\n0 G\n0 1.000000 m\n1.000000 0 l\n0 0 m\n1.000000 1.000000 l\nS\nQ\n"},
    {"painted diamond sets a width",
     [] { return CPDW_Utils::GetAppStream_Diamond(pdf_rect(0, 2, 0, 2), kBlack); },
     "q\n1 w\n0 g\n0 1.000000 m\n1.000000 2.000000 l\n2.000000 1.000000 l\n1.000000 0 l\n"
     "0 1.000000 l\nf\nQ\n"},
    {"painted square, transparent: no colour line",
     [] { return CPDW_Utils::GetAppStream_Square(pdf_rect(0, 1, 0, 1), kNone); },
     "q\n0 1.000000 m\n1.000000 1.000000 l\n1.000000 0 l\n0 0 l\n0 1.000000 l\nf\nQ\n"},
    {"check box square mark on the 2/3 centre square",
     [] {
       // The centre square of a 12 by 6 box spans x 3 to 9 and y 0 to 6. Two thirds of its side of
       // 6 is 4, so the mark spans x 4 to 8 and y 1 to 5.
       return CPDW_Utils::GetCheckBoxAppStream(pdf_rect(0, 12, 0, 6), PDW_STYLE_SQUARE, kBlack);
     },
     "q\n0 g\n4.000000 5.000000 m\n8.000000 5.000000 l\n8.000000 1.000000 l\n"
     "4.000000 1.000000 l\n4.000000 5.000000 l\nf\nQ\n"},
    {"unknown mark style draws a check",
     [] { return CPDW_Utils::GetCheckBoxAppStream(pdf_rect(0, 1, 0, 1), 99, kBlack); }, nullptr},
    {"solid border",
     [] {
       // The frame is two nested rectangles filled with the even-odd rule f*, which leaves the
       // inner one open. A width of 1 takes 1 off each side, so 20 by 10 outside becomes 18 by 8
       // inside.
       return CPDW_Utils::GetBorderAppStream(pdf_rect(0, 20, 0, 10), 1, kBlack, kNone, kNone,
                                             PDW_BORDER_SOLID, CPDW_Dash());
     },
     "q\n0 g\n0 0 20.000000 10.000000 re\n1.000000 1.000000 18.000000 8.000000 re\nf*\nQ\n"},
    {"unknown border style is solid",
     [] {
       // Style 42 must give the same bytes as the solid row above.
       return CPDW_Utils::GetBorderAppStream(pdf_rect(0, 20, 0, 10), 1, kBlack, kNone, kNone, 42,
                                             CPDW_Dash());
     },
     "q\n0 g\n0 0 20.000000 10.000000 re\n1.000000 1.000000 18.000000 8.000000 re\nf*\nQ\n"},
    {"dashed border",
     [] {
       // This style strokes a line instead of filling a ring. The line runs half the width inside
       // the edge, at 1 for a width of 2, so the stroke stays within the rectangle. The dash (3,
       // 2, 1) becomes the array [3 2] with phase 1.
       return CPDW_Utils::GetBorderAppStream(pdf_rect(0, 20, 0, 10), 2, kBlack, kNone, kNone,
                                             PDW_BORDER_DASH, CPDW_Dash(3, 2, 1));
     },
     "q\n0 G\n2.000000 w [3 2] 1 d\n1.000000 1.000000 m\n1.000000 9.000000 l\n"
     "19.000000 9.000000 l\n19.000000 1.000000 l\n1.000000 1.000000 l S\nQ\n"},
    {"underline border",
     [] {
       // A stroke 2 wide centred on y 1 covers y 0 to 2, so the underline rests on the bottom edge
       // without crossing it.
       return CPDW_Utils::GetBorderAppStream(pdf_rect(0, 20, 0, 10), 2, kBlack, kNone, kNone,
                                             PDW_BORDER_UNDERLINE, CPDW_Dash());
     },
     "q\n0 G\n2.000000 w\n0 1.000000 m\n20.000000 1.000000 l S\nQ\n"},
    {"beveled border drops only its transparent part",
     [] {
       // The width of 2 is shared: the black ring takes the outer 1 and the bevel the next 1,
       // between the insets 1 and 2. The white left and top part is filled first, the transparent
       // right and bottom part is left out, and the ring follows.
       return CPDW_Utils::GetBorderAppStream(pdf_rect(0, 20, 0, 10), 2, kBlack, CPDW_Color(1, 1),
                                             kNone, PDW_BORDER_BEVELED, CPDW_Dash());
     },
     "q\n1.000000 g\n1.000000 1.000000 m\n1.000000 9.000000 l\n19.000000 9.000000 l\n"
     "18.000000 8.000000 l\n2.000000 8.000000 l\n2.000000 2.000000 l f\n"
     "0 g\n0 0 20.000000 10.000000 re\n1.000000 1.000000 18.000000 8.000000 re f*\nQ\n"},
    {"the solid ring",
     [] {
       // The path is pulled in by half the width, so the rectangle from -1 to 3 gives the curves
       // of the ellipse on 0 to 2. Their control points lie 0.552285 of the radius from the axis
       // points, the usual Bezier approximation of a quarter circle.
       return CPDW_Utils::GetCircleBorderAppStream(pdf_rect(-1, 3, -1, 3), 2, kBlack, kNone, kNone,
                                                   PDW_BORDER_SOLID, CPDW_Dash());
     },
     "q\nq\n2.000000 w\n0 G\n"
     "0 1.000000 m\n"
     "0 1.552285 0.447715 2.000000 1.000000 2.000000 c\n"
     "1.552285 2.000000 2.000000 1.552285 2.000000 1.000000 c\n"
     "2.000000 0.447715 1.552285 0 1.000000 0 c\n"
     "0.447715 0 0 0.447715 0 1.000000 c\n"
     " S\nQ\nQ\n"},
    {"half ellipse at angle 0",
     [] { return CPDW_Utils::GetAP_HalfCircle(pdf_rect(0, 4, 0, 2), 0); },
     "1.000000 0 0 1.000000 2.000000 1.000000 cm\n-2.000000 0 m\n"
     "-2.000000 0.552285 -1.104570 1.000000 0 1.000000 c\n"
     "1.104570 1.000000 2.000000 0.552285 2.000000 0 c\n"},
    {"drop button 6 wide: no triangle",
     [] { return CPDW_Utils::GetDropButtonAppStream(pdf_rect(0, 6, 0, 20)); }, nullptr},
    {"drop button of an empty rect",
     [] { return CPDW_Utils::GetDropButtonAppStream(pdf_rect(5, 5, 0, 20)); }, ""},
};

TEST(PdwUtilsExact, Strings) {
  for (const ExactCase& c : kExact) {
    // Rows without a literal are covered by other tests: the unknown mark style by the check mark
    // test, the 6-wide button by the drop button test.
    if (!c.expected) continue;
    EXPECT_EQ(S(c.build()), c.expected) << c.name;
  }
}

TEST(PdwUtilsExact, CheckMarkStartsAtItsFirstPointAndHasEightCurves) {
  const std::string s = S(CPDW_Utils::GetAppStream_Check(pdf_rect(0, 100, 0, 100), kBlack));
  // An rfind from position 0 that returns 0 means "starts with". In a 100-unit square the
  // coordinates read as percentages, so the mark begins 28% across and 52% up.
  EXPECT_EQ(s.rfind("q\n0 g\n28.000000 52.000000 m\n", 0), 0u) << s;
  size_t curves = 0;
  for (size_t at = s.find(" c\n"); at != std::string::npos; at = s.find(" c\n", at + 1)) ++curves;
  EXPECT_EQ(curves, 8u);
  // The last curve closes on the first point.
  EXPECT_NE(s.find(" 28.000000 52.000000 c\nf\nQ\n"), std::string::npos) << s;
  // The unknown style 99 falls back to the check, drawn on the full rectangle and not on the
  // reduced centre square that the square mark uses.
  EXPECT_EQ(S(CPDW_Utils::GetCheckBoxAppStream(pdf_rect(0, 100, 0, 100), 99, kBlack)), s);
}

TEST(PdwUtilsExact, BorderWidthZeroOrLessIsEmptyForEveryStyle) {
  for (int style = 0; style <= 5; ++style) {
    for (float w : {0.0f, -1.0f}) {
      const pdf_rect r(0, 20, 0, 20);
      // All three colours are black, so an empty result can only come from the width and not from
      // a transparent part.
      EXPECT_EQ(S(CPDW_Utils::GetBorderAppStream(r, w, kBlack, kBlack, kBlack, style, CPDW_Dash())),
                "")
          << style;
      EXPECT_EQ(
          S(CPDW_Utils::GetCircleBorderAppStream(r, w, kBlack, kBlack, kBlack, style, CPDW_Dash())),
          "")
          << style;
    }
  }
}

TEST(PdwUtilsExact, DropButtonTriangleOnlyAboveSixUnits) {
  struct Case {
    float width;
    // The limit has a small tolerance: 6.00005 still counts as 6 and gets no triangle, while 6.001
    // gets one.
    bool triangle;
  } cases[] = {{6, false}, {6.00005f, false}, {6.001f, true}, {20, true}, {5, false}};
  for (const Case& c : cases) {
    const std::string s = S(CPDW_Utils::GetDropButtonAppStream(pdf_rect(0, c.width, 0, 20)));
    EXPECT_EQ(s.rfind("q\n0.862745 0.862745 0.862745 rg\n0 0 ", 0), 0u) << s;
    // The grey face is drawn at each of these widths, so the triangle is recognised by its black
    // fill colour. The leading space matters: it tells this text from a colour line that directly
    // follows a line break, as the border builder writes it.
    EXPECT_EQ(s.find(" 0 g\n") != std::string::npos, c.triangle) << c.width;
  }
}

TEST(PdwUtilsExact, PathArrays) {
  const CPDW_PathData points[] = {
      {1, 2, CPDW_PathData::MOVETO},
      {3, 4, CPDW_PathData::LINETO},
      {5, 6, CPDW_PathData::BEZIERTO},
      {7, 8, 9},
      {9, 10, 9},
      {0, 0, 7},
      {11, 12, CPDW_PathData::LINETO},
      {13, 14, CPDW_PathData::BEZIERTO},
  };
  // A curve takes three entries and ignores the types of the last two, here 9. The entry of
  // unknown type 7 is skipped, and the closing curve entry is dropped because two more points
  // would be needed to complete it.
  EXPECT_EQ(S(CPDW_Utils::GetAppStreamFromArray(points, 8)),
            "1.000000 2.000000 m\n3.000000 4.000000 l\n"
            "5.000000 6.000000 7.000000 8.000000 9.000000 10.000000 c\n"
            "11.000000 12.000000 l\n");
  vx_path path;
  // Here each point is converted on its own, so a curve point without its two followers is kept,
  // unlike in the stream text. The flags asserted below are 6 for a move, 2 for a line and 4 for a
  // curve point.
  CPDW_Utils::GetPathDataFromArray(path, points, 3);
  ASSERT_EQ(path.GetPointCount(), 3);
  EXPECT_EQ(path.GetFlag(0), 6);
  EXPECT_EQ(path.GetFlag(1), 2);
  EXPECT_EQ(path.GetFlag(2), 4);
  EXPECT_EQ(path.GetPointX(2), 5);
}

TEST(PdwUtilsHelpers, Geometry) {
  const pdf_rect r(0, 10, 0, 4);
  // Deflating by 3 moves bottom 0 to 3 and top 4 to 1, which are then put in order as 1 and 3.
  EXPECT_EQ(CPDW_Utils::DeflateRect(r, 1), pdf_rect(1, 9, 1, 3));
  // A shrink past the centre swaps the edges back into order.
  EXPECT_EQ(CPDW_Utils::DeflateRect(r, 3), pdf_rect(3, 7, 1, 3));
  // A rectangle without width comes back unchanged. So does one whose left exceeds its right, as
  // in the InflateRect call with (3, 1, 0, 4) below, which is not put in order first.
  EXPECT_EQ(CPDW_Utils::DeflateRect(pdf_rect(5, 5, 0, 4), 1), pdf_rect(5, 5, 0, 4));
  EXPECT_EQ(CPDW_Utils::InflateRect(r, 1), pdf_rect(-1, 11, -1, 5));
  EXPECT_EQ(CPDW_Utils::InflateRect(pdf_rect(3, 1, 0, 4), 1), pdf_rect(3, 1, 0, 4));
  // The square has the shorter side, 4, and is centred on x 5, giving 3 to 7. ScaleRect keeps the
  // centre as well: half of the width 10 leaves 2.5 on each side.
  EXPECT_EQ(CPDW_Utils::GetCenterSquare(r), pdf_rect(3, 7, 0, 4));
  EXPECT_EQ(CPDW_Utils::ScaleRect(r, 0.5f), pdf_rect(2.5f, 7.5f, 1, 3));
  EXPECT_EQ(CPDW_Utils::MaxRect(r, pdf_rect(-1, 2, 1, 8)), pdf_rect(-1, 10, 0, 8));
  EXPECT_TRUE(CPDW_Utils::ContainsRect(r, pdf_rect(0, 10, 0, 4)));
  EXPECT_FALSE(CPDW_Utils::ContainsRect(r, pdf_rect(0, 11, 0, 4)));
  EXPECT_TRUE(CPDW_Utils::IntersectRect(r, pdf_rect(9, 20, 3, 20)));
  // Rectangles that only share the edge at x 10 do not intersect, although an equal rectangle
  // counts as contained above.
  EXPECT_FALSE(CPDW_Utils::IntersectRect(r, pdf_rect(10, 20, 0, 4)));
}

TEST(PdwUtilsHelpers, WordRangeOverlap) {
  typedef pdf_vt_wordplace P;
  struct Case {
    // Two input ranges and their expected overlap. Ranges that touch give an empty range at the
    // shared place, while separate ones give default places. In the last row the final numbers
    // overlap, but the middle number differs and decides first.
    P a0, a1, b0, b1, o0, o1;
  } cases[] = {
      {P(0, 0, 1), P(0, 0, 5), P(0, 0, 3), P(0, 1, 0), P(0, 0, 3), P(0, 0, 5)},
      {P(0, 0, 1), P(0, 0, 5), P(0, 0, 5), P(0, 0, 9), P(0, 0, 5), P(0, 0, 5)},  // touching
      {P(0, 0, 1), P(0, 0, 5), P(0, 0, 6), P(0, 0, 9), P(), P()},
      {P(0, 1, 1), P(0, 1, 5), P(0, 0, 0), P(0, 0, 9), P(), P()},
  };
  for (const Case& c : cases) {
    const pdf_vt_wordrange o =
        CPDW_Utils::OverlapWordRange(pdf_vt_wordrange(c.a0, c.a1), pdf_vt_wordrange(c.b0, c.b1));
    EXPECT_EQ(o.wpBegin, c.o0);
    EXPECT_EQ(o.wpEnd, c.o1);
  }
}

TEST(PdwUtilsHelpers, Colours) {
  struct Case {
    CPDW_Color from;
    int to;
    // Going to CMYK complements the three colours and extracts no black: (1, 0.5, 0) becomes (0,
    // 0.5, 1, 0). Going back adds black to each ink and stops at 1, so 0.5 + 0.75 gives red 0 and
    // 0 + 0.75 gives 0.25. The fourth value stays at 0.75 because RGB does not use it.
    CPDW_Color want;
  } cases[] = {
      {CPDW_Color(1, 0.25f), 2, CPDW_Color(2, 0.25f, 0.25f, 0.25f)},
      {CPDW_Color(1, 0.25f), 3, CPDW_Color(3, 0, 0, 0, 0.75f)},
      {CPDW_Color(2, 1, 0, 0), 1, CPDW_Color(1, 0.3f, 0, 0)},
      {CPDW_Color(2, 1, 0.5f, 0), 3, CPDW_Color(3, 0, 0.5f, 1, 0)},
      {CPDW_Color(3, 0.5f, 0, 0, 0.75f), 2, CPDW_Color(2, 0, 0.25f, 0.25f, 0.75f)},
      // Out of range: only the type changes.
      {CPDW_Color(2, 2, 0, 0), 1, CPDW_Color(1, 2, 0, 0)},
      {CPDW_Color(0), 2, CPDW_Color(2)},
  };
  for (const Case& c : cases) {
    CPDW_Color got = c.from;
    got.ConvertColorType(c.to);
    EXPECT_EQ(got.nColorType, c.want.nColorType);
    EXPECT_FLOAT_EQ(got.fColor1, c.want.fColor1);
    EXPECT_FLOAT_EQ(got.fColor2, c.want.fColor2);
    EXPECT_FLOAT_EQ(got.fColor3, c.want.fColor3);
    EXPECT_FLOAT_EQ(got.fColor4, c.want.fColor4);
  }
  CPDW_Color packed;
  // The packed colour holds red in its lowest byte, so 0x0000FF is pure red and not blue.
  packed.COLORREF2PDWColor(0x0000FFu);
  EXPECT_EQ(packed.nColorType, PDW_COLORTYPE_RGB);
  EXPECT_FLOAT_EQ(packed.fColor1, 1);
  EXPECT_FLOAT_EQ(packed.fColor3, 0);
  // A transparent colour is treated as white here: 1 - 0.25 gives 0.75 and the result is RGB. In
  // the next check, 0.1 - 0.5 stops at 0.
  const CPDW_Color sub = CPDW_Utils::SubstractColor(kNone, 0.25f);
  EXPECT_EQ(sub.nColorType, PDW_COLORTYPE_RGB);
  EXPECT_FLOAT_EQ(sub.fColor2, 0.75f);
  EXPECT_FLOAT_EQ(CPDW_Utils::SubstractColor(CPDW_Color(1, 0.1f), 0.5f).fColor1, 0);
  EXPECT_FLOAT_EQ(CPDW_Utils::DevideColor(CPDW_Color(2, 1, 0.5f, 0), 2).fColor2, 0.25f);
  // Alpha 200 is 0xC8, and 0.5 * 255 = 127.5 is cut to 127, or 0x7F. A transparent colour gives 0
  // whatever alpha is passed, and a gray of 2.0 turns black instead of being limited to white.
  EXPECT_EQ(CPDW_Utils::PDWColorToDeviceARGB(CPDW_Color(2, 1, 0, 0.5f), 200), 0xC8FF007Fu);
  EXPECT_EQ(CPDW_Utils::PDWColorToDeviceARGB(kNone, 200), 0u);
  EXPECT_EQ(CPDW_Utils::PDWColorToDeviceARGB(CPDW_Color(1, 2.0f), 255), 0xFF000000u);
}

// Records the words it is asked about; rejects those listed.
class FakeChecker : public IPDW_SpellCheck {
 public:
  explicit FakeChecker(std::vector<std::string> wrong) : wrong_(std::move(wrong)) {}
  int CheckWord(const char* word) override {
    // The word is recorded before the lookup, so rejected words appear in asked too, in call
    // order. It is stored as a copy and does not depend on how long the caller keeps its buffer.
    asked.push_back(word);
    for (const std::string& w : wrong_) {
      if (w == word) return 0;
    }
    return 1;
  }
  std::vector<std::string> asked;

 private:
  std::vector<std::string> wrong_;
};

// An edit on a 300 by 100 plate with 12-point text, set up before the text goes in. The destructor
// body deletes the edit while the font map it points to and the context are still alive, so both
// must stay members of the fixture.
struct EditFixture {
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  IVXE_Edit* edit = nullptr;
  explicit EditFixture(const wchar_t* text) {
    map.Initial(nullptr);
    edit = IVXE_Edit::NewEdit();
    edit->SetFontMap(&map);
    edit->SetPlateRect(pdf_rect(0, 300, 0, 100), 0);
    edit->SetFontSize(12, 0);
    edit->SetMultiLine(1, 0);
    edit->Initialize();
    edit->SetText(text, 0);
  }
  ~EditFixture() { IVXE_Edit::DelEdit(edit); }
};

TEST(PdwUtilsSpellCheck, WordsGoToTheCheckerAsUtf8) {
  // U+0101 and U+02AF are letters; a low-byte copy would turn them into
  // 0x01 and 0xAF.
  EditFixture f(L"ab \x0101x-y \x02AFz");
  // The letters after the hex escapes are x and z on purpose of parsing: a letter from a to f
  // there would be read as part of the escape.
  FakeChecker checker({"\xC4\x81x-y"});
  const pdf_vt_wordrange all = f.edit->GetWholeWordRange();
  const std::string s =
      S(CPDW_Utils::GetSpellCheckAppStream(f.edit, &checker, vx_gpoint(0, 0), &all));
  ASSERT_EQ(checker.asked.size(), 3u);
  EXPECT_EQ(checker.asked[0], "ab");
  EXPECT_EQ(checker.asked[1], "\xC4\x81x-y");
  EXPECT_EQ(checker.asked[2], "\xCA\xAFz");
  // One zig-zag, for the one rejected word.
  EXPECT_EQ(s.rfind("0 w\n", 0), 0u) << s;
  // Searching from 1 steps over the opening 0 w, so a second marked word would be found here.
  EXPECT_EQ(s.find("0 w\n", 1), std::string::npos) << s;
  EXPECT_NE(s.find(" l\n"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 2), "S\n");
}

TEST(PdwUtilsSpellCheck, EmptyOrMissingRangeGivesNothing) {
  EditFixture f(L"wrong");
  FakeChecker checker({"wrong"});
  const pdf_vt_wordrange empty(pdf_vt_wordplace(0, 0, 1), pdf_vt_wordplace(0, 0, 1));
  EXPECT_EQ(S(CPDW_Utils::GetSpellCheckAppStream(f.edit, &checker, vx_gpoint(), nullptr)), "");
  EXPECT_EQ(S(CPDW_Utils::GetSpellCheckAppStream(f.edit, &checker, vx_gpoint(), &empty)), "");
  // This must come before the call with the full range, because asked keeps growing over the life
  // of the checker.
  EXPECT_TRUE(checker.asked.empty());
  // A word that touches the range's end is still checked.
  const pdf_vt_wordrange all = f.edit->GetWholeWordRange();
  EXPECT_NE(S(CPDW_Utils::GetSpellCheckAppStream(f.edit, &checker, vx_gpoint(), &all)), "");
  ASSERT_EQ(checker.asked.size(), 1u);
  EXPECT_EQ(checker.asked[0], "wrong");
}

TEST(PdwUtilsText, TextBlockWrapsTheEditText) {
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  map.Initial(nullptr);
  const std::string s =
      S(CPDW_Utils::GetTextAppStream(pdf_rect(0, 100, 0, 20), &map, L"Hi", 0, 1, 10, 0, 0, kBlack));
  // The colour is set inside the text object, before any text is shown. With the same arguments
  // and an empty string, the last check expects no BT and ET pair at all.
  EXPECT_EQ(s.rfind("BT\n0 g\n", 0), 0u) << s;
  EXPECT_NE(s.find("(Hi) Tj\n"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 3), "ET\n");
  EXPECT_EQ(
      S(CPDW_Utils::GetTextAppStream(pdf_rect(0, 100, 0, 20), &map, L"", 0, 1, 10, 0, 0, kBlack)),
      "");
}

}  // namespace

namespace {

TEST(PdwDrawSpellCheck, RejectedWordsGetRedMarksAndGoOutAsUtf8) {
  EditFixture f(L"ok \x0101x-y it's 9z");
  FakeChecker checker({"\xC4\x81x-y"});
  vx_dib bitmap;
  bitmap.Create(600, 200, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  // Doubles the 300 by 100 plate to the 600 by 200 bitmap and flips y, so plate x 50 is pixel
  // column 100.
  const vx_matrix m(2, 0, 0, -2, 0, 200);
  // The null range limits nothing here: the whole text is checked, whereas GetSpellCheckAppStream
  // returns nothing for a null range.
  CPDW_Utils::DrawEditSpellCheck(&device, &m, f.edit, pdf_rect(), vx_gpoint(), nullptr, &checker);
  // A digit ends a word; the apostrophe and the hyphen keep one.
  EXPECT_EQ(checker.asked, (std::vector<std::string>{"ok", "\xC4\x81x-y", "it's", "z"}));
  // The bounds start crossed, at 600 and 0, so the first red pixel sets both.
  int red = 0, red_left = 600, red_right = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 600; ++x) {
      const uint32_t p = bitmap.GetPixel(x, y) & 0xFFFFFF;
      // White has blue 255 and fails the second condition, as do faint edge pixels, so only
      // clearly red ones count.
      if (((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 150) {
        ++red;
        red_left = std::min(red_left, x);
        red_right = std::max(red_right, x);
      }
    }
  EXPECT_GT(red, 0);
  // Under the second word only: from its first letter to its last.
  std::vector<pdf_vt_word> chars;
  IVXE_Iterator* it = f.edit->GetIterator();
  it->SetAt(0);
  // NextWord steps by character and counts spaces, and the first call after SetAt(0) reaches the
  // first character. Thus o, k and the space are 0 to 2, and the second word runs from 3 to 6.
  while (it->NextWord()) {
    pdf_vt_word word;
    if (it->GetWord(word)) chars.push_back(word);
  }
  ASSERT_GE(chars.size(), 7u);
  EXPECT_EQ(chars[3].wChar, 0x0101);
  // Positions are in plate units and are doubled to compare with pixels. The left bound keeps red
  // away from the first word and the right bound from the later ones, while the last check lets
  // the zig-zag end up to 4 pixels short.
  EXPECT_NEAR(red_left, chars[3].ptPos.x * 2, 2);
  EXPECT_LE(red_right, (chars[6].ptPos.x + chars[6].fWidth) * 2 + 2);
  EXPECT_GE(red_right, (chars[6].ptPos.x + chars[6].fWidth) * 2 - 4);
  // No checker: nothing drawn, nothing asked.
  checker.asked.clear();
  bitmap.Clear(0xFFFFFFFF);
  CPDW_Utils::DrawEditSpellCheck(&device, &m, f.edit, pdf_rect(), vx_gpoint(), nullptr, nullptr);
  EXPECT_TRUE(checker.asked.empty());
}

}  // namespace
