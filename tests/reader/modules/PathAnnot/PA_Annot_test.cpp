// Lines made by the creator: the dictionary entries and the appearance
// text each property and ending gives, widths and scaling, values a
// setting or file may hold, and lines from files that are malformed.
#include <math.h>

#include "pa_fixture.h"

using namespace pafix;

namespace {

// Holds one freshly written document and puts lines on its first page. The cast gives null both
// when the creator refuses and when the result is not a line, so callers check for null before
// use.
struct made_line {
  explicit made_line(const char* name) : t(WriteDoc(name)) {}
  CPA_LineAnnot* Make(vx_gpoint a, vx_gpoint b, int arrow, _PA_BASEPROP props) {
    return dynamic_cast<CPA_LineAnnot*>(
        CPA_LineAnnot::CreateLineAnnot(a, b, t.page(0), arrow, &props));
  }
  annot_doc t;
};

const _PA_BASEPROP kRedThin = {0x0000FF, 1, 1};

TEST(PA_AnnotTest, EntriesAndAppearanceByProperty) {
  // The flags say which dictionary entries must exist. A null in either text field skips that
  // search.
  struct row {
    const char* name;
    _PA_BASEPROP props;
    bool has_c, has_ca, has_bs;
    const char* in_stream;      // must appear
    const char* not_in_stream;  // must not
  };
  // An entry is written only when its value differs from the default: colour 0, opacity 1 and
  // width 1 leave C, CA and BS out. Opacity 0.9995 is 0.0005 away from 1 and so counts as opaque.
  // Width -3 becomes 0, which still differs from 1, so BS is there.
  const row rows[] = {
      {"black is no colour", {0, 1, 1}, false, false, false, "m\r\n", "RG"},
      {"red", {0x0000FF, 1, 1}, true, false, false, "1.000000 0.000000 0.000000 RG\r\n", "gs"},
      {"opacity within 0.001 of 1", {0x0000FF, 0.9995f, 1}, true, false, false, "RG", "gs"},
      {"half opacity",
       {0x0000FF, 0.5f, 1},
       true,
       true,
       false,
       "1.000000 0.000000 0.000000 RG\r\n/GS0 gs\r\n",
       nullptr},
      {"width 3", {0x0000FF, 1, 3}, true, false, true, "3.000000 w\r\n", nullptr},
      // Settings and files may hold anything: opacity stays 0..1, width 0..12.
      {"opacity 5 is opaque", {0x0000FF, 5, 1}, true, false, false, "RG", "gs"},
      {"opacity NaN is opaque", {0x0000FF, NAN, 1}, true, false, false, "RG", "gs"},
      {"width -3 is 0", {0x0000FF, 1, -3}, true, false, true, "0.000000 w\r\n", nullptr},
      {"width 1000 is 12", {0x0000FF, 1, 1000}, true, false, true, "12.000000 w\r\n", nullptr},
  };
  made_line m("line_props.pdf");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CPA_LineAnnot* line = m.Make(vx_gpoint(100, 100), vx_gpoint(200, 150), 0, r.props);
    ASSERT_NE(nullptr, line);
    pdf_dictionary* d = line->GetAnnotDict();
    EXPECT_EQ(r.has_c, !!d->KeyExist("C"));
    EXPECT_EQ(r.has_ca, !!d->KeyExist("CA"));
    EXPECT_EQ(r.has_bs, !!d->KeyExist("BS"));
    // The one row with CA uses opacity 0.5, so the number can be fixed here and in the graphics
    // state below.
    if (r.has_ca) {
      EXPECT_FLOAT_EQ(0.5f, d->GetNumber("CA"));
    }
    if (r.has_bs) {
      EXPECT_LE(d->GetDict("BS")->GetNumber("W"), PA_MAX_WIDTH);
    }
    std::string text = APText(line);
    if (r.in_stream) {
      EXPECT_NE(std::string::npos, text.find(r.in_stream)) << text;
    }
    if (r.not_in_stream) {
      EXPECT_EQ(std::string::npos, text.find(r.not_in_stream)) << text;
    }
    pdf_dictionary* sd = NormalAP(line)->GetDict();
    pdf_dictionary* res = sd->GetDict("Resources");
    // The "/GS0 gs" in the stream works only if GS0 can be found in the stream's own resources. CA
    // there sets the stroke opacity and ca the fill opacity, so both must carry the value.
    if (r.has_ca) {
      ASSERT_NE(nullptr, res);
      pdf_object* gs = res->GetDict("ExtGState")->GetElement("GS0");
      ASSERT_NE(nullptr, gs);
      EXPECT_EQ(PDFOBJ_REFERENCE, gs->GetType());  // an object of its own
      pdf_dictionary* g = gs->GetDict();
      EXPECT_EQ("ExtGState", std::string(g->GetString("Type").c_str()));
      EXPECT_FLOAT_EQ(0.5f, g->GetNumber("CA"));
      EXPECT_FLOAT_EQ(0.5f, g->GetNumber("ca"));
      EXPECT_TRUE(g->KeyExist("AIS"));
      // The fallback is TRUE, so a value that can't be read as a boolean fails the check instead
      // of passing as false.
      EXPECT_FALSE(g->GetBoolean("AIS", TRUE));
    } else {
      // An opaque line may have no resources at all, or resources without a graphics state.
      EXPECT_TRUE(!res || !res->GetDict("ExtGState"));
    }
  }
}

TEST(PA_AnnotTest, PlainLineAndArrow) {
  made_line m("line_arrow.pdf");
  CPA_LineAnnot* line = m.Make(vx_gpoint(100, 100), vx_gpoint(200, 150), 0, kRedThin);
  ASSERT_NE(nullptr, line);
  pdf_dictionary* d = line->GetAnnotDict();
  // The rectangle is the two end points moved out by half the width: 100 - 0.5 = 99.5 and 200 +
  // 0.5 = 200.5.
  ExpectNear({99.5f, 99.5f, 200.5f, 150.5f}, RectOf(d));
  ExpectNear({100, 100, 200, 150}, RectOf(d, "L"));
  // A plain line is not tagged as an arrow.
  EXPECT_FALSE(d->KeyExist("IT"));
  EXPECT_TRUE(d->KeyExist("Cap"));
  EXPECT_FALSE(d->GetBoolean("Cap", TRUE));
  EXPECT_FALSE(d->KeyExist("LE"));
  EXPECT_FALSE(d->KeyExist("BS"));
  EXPECT_EQ(0, line->IsArrow());
  EXPECT_TRUE(d->KeyExist("CreationDate"));
  EXPECT_EQ(std::string(d->GetString("CreationDate").c_str()),
            std::string(d->GetString("M").c_str()));
  EXPECT_NE(std::string::npos,
            APText(line).find("100.000000 100.000000 m\r\n200.000000 150.000000 l\r\nS\r\n"));
  ExpectNear({99.5f, 99.5f, 200.5f, 150.5f}, RectOf(NormalAP(line)->GetDict(), "BBox"));
  // The matrix moves the lower left corner of the BBox to the origin, hence minus 99.5 both ways.
  ExpectNear({1, 0, 0, 1, -99.5f, -99.5f}, RectOf(NormalAP(line)->GetDict(), "Matrix"));

  CPA_LineAnnot* arrow = m.Make(vx_gpoint(100, 100), vx_gpoint(200, 100), 1, kRedThin);
  ASSERT_NE(nullptr, arrow);
  d = arrow->GetAnnotDict();
  EXPECT_EQ(1, arrow->IsArrow());
  EXPECT_EQ("LineArrow", std::string(d->GetString("IT").c_str()));
  // Only the end point gets the arrow head. The start is written out as "None" because LE holds a
  // pair.
  EXPECT_EQ("None", std::string(d->GetArray("LE")->GetString(0).c_str()));
  // The barbs are 5 long at 30 degrees to the line: 200 - 5 * cos 30 = 195.670 along it, and 5 *
  // sin 30 = 2.5 to each side.
  EXPECT_NE(std::string::npos,
            APText(arrow).find("195.670 97.500 m\n200.000 100.000 l\n195.670 102.500 l\nS\r\n"))
      << APText(arrow);
  // The line is flat, so the barbs set the height, 97.5 to 102.5, while the ends still reach half
  // a width beyond the points.
  ExpectNear({99.5f, 97.5f, 200.5f, 102.5f}, RectOf(d));
  ExpectNear({99.5f, 97.5f, 200.5f, 102.5f}, RectOf(NormalAP(arrow)->GetDict(), "BBox"));
}

TEST(PA_AnnotTest, LineEndings) {
  struct row {
    const char* style;
    bool closed;
  };
  const row rows[] = {{"Square", true},       {"Circle", true},      {"Diamond", true},
                      {"OpenArrow", false},   {"ClosedArrow", true}, {"ROpenArrow", false},
                      {"RClosedArrow", true}, {"Slash", false},      {"Butt", false}};
  for (const row& r : rows) {
    for (int interior = 0; interior < 2; interior++) {
      SCOPED_TRACE(std::string(r.style) + (interior ? " with IC" : " without IC"));
      // Starts at -1 so that an extent the function never filled in fails the check on its right
      // edge.
      pdf_rect extent(-1, -1, -1, -1);
      vx_string path = PA_CreateLineEndingAppearance(r.style, vx_gpoint(50, 50), vx_gpoint(3, 0), 2,
                                                     interior ? 0 : 1, extent);
      std::string text = path.c_str();
      // Open shapes end with a bare stroke, even when an interior is asked for. Closed ones are
      // closed with h first, then filled and stroked with B, or only stroked with S.
      const char* end = !r.closed ? "S\r\n" : (interior ? "h\r\nB\r\n" : "h\r\nS\r\n");
      ASSERT_GE(text.size(), strlen(end));
      EXPECT_EQ(end, text.substr(text.size() - strlen(end)));
      // The extent has to take in the anchor at x = 50, give or take 0.001 for float rounding. Its
      // width is capped as well, so an ending of width 2 can't swell the annotation's rectangle.
      EXPECT_LE(extent.left, 50.001f);
      EXPECT_GE(extent.right, 49.999f);
      EXPECT_LE(extent.right - extent.left, 10.5f);
    }
  }
  // A zero-length direction points along (1, 0).
  pdf_rect e1, e2;
  EXPECT_EQ(std::string(PA_CreateLineEndingAppearance("OpenArrow", vx_gpoint(10, 10),
                                                      vx_gpoint(0, 0), 1, 1, e1)
                            .c_str()),
            std::string(PA_CreateLineEndingAppearance("OpenArrow", vx_gpoint(10, 10),
                                                      vx_gpoint(1, 0), 1, 1, e2)
                            .c_str()));
  // Unknown names, and closed shapes without width, draw nothing.
  pdf_rect untouched(1, 2, 3, 4);
  EXPECT_TRUE(
      PA_CreateLineEndingAppearance("Arrowish", vx_gpoint(0, 0), vx_gpoint(1, 0), 1, 1, untouched)
          .IsEmpty());
  EXPECT_TRUE(
      PA_CreateLineEndingAppearance("Circle", vx_gpoint(0, 0), vx_gpoint(1, 0), 0, 1, untouched)
          .IsEmpty());
  // The second constructor value is the right edge. It is still 2 after both calls, so an ending
  // that draws nothing leaves the caller's extent alone.
  EXPECT_FLOAT_EQ(2, untouched.right);
}

TEST(PA_AnnotTest, FilledEndingsUseTheInteriorColour) {
  made_line m("line_ic.pdf");
  CPA_LineAnnot* line = m.Make(vx_gpoint(100, 100), vx_gpoint(200, 100), 1, kRedThin);
  ASSERT_NE(nullptr, line);
  pdf_dictionary* d = line->GetAnnotDict();
  pdf_array* le = new pdf_array;
  le->AddName("ClosedArrow");
  le->AddName("Circle");
  // Replaces the pair the creator wrote for the arrow. The dictionary takes over the array, so it
  // is not deleted here, and the same goes for IC.
  d->SetAt("LE", le);
  pdf_array* ic = new pdf_array;
  ic->AddNumber(0);
  ic->AddNumber(0);
  ic->AddNumber(1);
  d->SetAt("IC", ic);
  // Changing the dictionary does not touch the stream, so the appearance has to be built again
  // before its text is read.
  ASSERT_EQ(1, line->ResetAppearance());
  std::string text = APText(line);
  EXPECT_NE(std::string::npos, text.find("0.000000 0.000000 1.000000 rg\r\n")) << text;
  // One B operator for each of the two closed endings. Counting the letter works because it stands
  // for nothing else in this text.
  EXPECT_EQ(2u, (size_t)std::count(text.begin(), text.end(), 'B'));
}

TEST(PA_AnnotTest, LeaderLineMovesTheEndings) {
  made_line m("line_ll.pdf");
  // Both signs are tried, since the endings must move to either side of the line without turning
  // round.
  for (float ll : {10.0f, -10.0f}) {
    SCOPED_TRACE(ll);
    CPA_LineAnnot* line = m.Make(vx_gpoint(0, 0), vx_gpoint(100, 0), 0, kRedThin);
    pdf_dictionary* d = line->GetAnnotDict();
    pdf_array* le = new pdf_array;
    le->AddName("Butt");
    le->AddName("Butt");
    d->SetAt("LE", le);
    d->SetAtNumber("LL", ll);
    line->ResetAppearance();
    std::string text = APText(line);
    // The segment stays on y = 0; the butts stand across y = ll.
    EXPECT_NE(std::string::npos, text.find("0.000000 0.000000 m\r\n100.000000 0.000000 l\r\n"));
    // (A zero may print as -0.000.)
    char start[64], end[64];
    // A butt of width 1 reaches 0.5 to each side of y = ll. For ll = 10 the start is drawn up from
    // 9.5, and the end, which faces the other way, down from 10.5 to 9.5. Endings print three
    // decimals and a bare newline, unlike the segment with six and a carriage return.
    snprintf(start, sizeof start, "0.000 %.3f m\n", ll - 0.5f);
    snprintf(end, sizeof end, "100.000 %.3f m\n100.000 %.3f l\n", ll + 0.5f, ll - 0.5f);
    EXPECT_NE(std::string::npos, text.find(start)) << text;
    EXPECT_NE(std::string::npos, text.find(end)) << text;
  }
}

TEST(PA_AnnotTest, ThicknessAndScale) {
  made_line m("line_width.pdf");
  CPA_LineAnnot* line = m.Make(vx_gpoint(100, 100), vx_gpoint(200, 150), 0, kRedThin);
  pdf_dictionary* d = line->GetAnnotDict();
  line->SetThickness(3);
  ASSERT_NE(nullptr, d->GetDict("BS"));
  EXPECT_FLOAT_EQ(3, d->GetDict("BS")->GetNumber("W"));
  // At width 3 the margin is 4.5 on each side, against 0.5 at width 1, so it grows faster than the
  // width.
  ExpectNear({95.5f, 95.5f, 204.5f, 154.5f}, RectOf(d));
  line->SetThickness(1);
  // Width 1 is the default, so going back to it takes BS out again instead of writing a 1.
  EXPECT_FALSE(d->KeyExist("BS"));
  ExpectNear({99.5f, 99.5f, 200.5f, 150.5f}, RectOf(d));

  // A square of 100 gives round numbers. Dragging the top left corner keeps the right edge at 100
  // and the bottom at 0: half the width puts the left edge at 50, twice the height puts the top at
  // 200.
  d->SetAtRect("Rect", pdf_rect(0, 100, 0, 100));
  line->Scale(0.5f, 2, PA_DRAG_TOPLEFT);
  ExpectNear({50, 0, 100, 200}, RectOf(d));
  // Other drag values change nothing.
  line->Scale(3, 3, (PA_DragType)42);
  ExpectNear({50, 0, 100, 200}, RectOf(d));
}

TEST(PA_AnnotTest, RefusedLineLeavesNoObjects) {
  std::string path = WriteDoc("line_refused.pdf");
  // The objects in the file before anything is tried, to be compared with those in the saved copy.
  std::set<int> before = docfix::XrefObjects(path);
  {
    // No handlers: the page makes a plain annotation, not a line.
    annot_doc t(path, 1, false);
    ASSERT_NE(nullptr, t.doc());
    // Half opacity matters here: it needs a graphics state that is an object of its own, which
    // would stay behind in the file if a refusal did not clean up.
    _PA_BASEPROP props = {0x0000FF, 0.5f, 2};
    EXPECT_EQ(nullptr, CPA_LineAnnot::CreateLineAnnot(vx_gpoint(10, 10), vx_gpoint(90, 90),
                                                      t.page(0), 1, &props));
    EXPECT_EQ(0, t.page(0)->CountAnnots());
    // Saving to a second path brings any leftover object into a cross-reference table that can be
    // read back. The block then closes the document before that happens.
    ASSERT_TRUE(t.doc()->SaveAs(docfix::W(path + ".out.pdf").c_str(), 0));
  }
  std::set<int> after = docfix::XrefObjects(path + ".out.pdf");
  EXPECT_EQ(before, after);
}

TEST(PA_AnnotTest, MalformedLinesFromFiles) {
  struct row {
    const char* name;
    const char* body;
    bool has_points;
  };
  // The first four rows have no usable end points: too few numbers, a name among them, a value far
  // out of range, or no L at all. The others have good points and bad extras, so the line itself
  // must survive.
  const row rows[] = {
      {"short L", "/L [10 10 90]", false},
      {"name in L", "/L [10 /x 90 90]", false},
      {"huge L", "/L [10 10 1e30 90]", false},
      {"no L", "", false},
      {"unknown endings", "/L [10 10 90 90] /LE [/Pointy /Wavy]", true},
      {"nested LE", "/L [10 10 90 90] /LE [[/OpenArrow] 5]", true},
      {"huge width", "/L [10 10 90 90] /LE [/Circle /OpenArrow] /BS << /W 1000000000 >>", true},
      {"huge LL", "/L [10 10 90 90] /LE [/Butt /Butt] /LL 1e30", true},
  };
  std::vector<std::string> bodies;
  for (const row& r : rows)
    bodies.push_back(std::string("<< /Type /Annot /Subtype /Line /Rect [10 10 90 90] ") + r.body +
                     " >>");
  annot_doc t(WriteDoc("line_bad.pdf", bodies));
  auto lines = t.Annots<CPA_LineAnnot>();
  // Has to stop the test on a mismatch, since the loop below uses one index for both the lines and
  // the rows.
  ASSERT_EQ(sizeof rows / sizeof rows[0], lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    SCOPED_TRACE(rows[i].name);
    CPA_LineAnnot* line = lines[i];
    // Marker values: a failed read must leave them as they are, not half filled with the numbers
    // that could be read.
    vx_gpoint a(-1, -1), b(-1, -1);
    EXPECT_EQ(rows[i].has_points ? 1 : 0, line->GetStartAndEndPoint(a, b));
    if (!rows[i].has_points) {
      EXPECT_FLOAT_EQ(-1, a.x);  // untouched
    }
    // Rebuilding succeeds even for a line without points.
    ASSERT_EQ(1, line->ResetAppearance());
    std::string text = APText(line);
    // Limits on size, not exact text: neither a width of 1000000000 nor an LL of 1e30 may carry
    // over into a huge stream or into a rectangle far from the 10..90 in the file.
    EXPECT_LT(text.size(), 2000u) << text;
    std::vector<float> r = RectOf(line->GetAnnotDict());
    ASSERT_EQ(4u, r.size());
    for (float v : r) EXPECT_LT(fabsf(v), 200.0f);
    IRF_AnnotHandler* handler = line->GetAnnotHandler();
    ASSERT_NE(nullptr, handler);
    // The result of the hit test is not checked. The calls only have to return for points near the
    // line and at the corners of the view.
    for (vx_point p : {vx_point(50, 250), vx_point(0, 0), vx_point(299, 299)})
      handler->OnHitTest(t.view(0), line, p);
  }
}

}  // namespace
