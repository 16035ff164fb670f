// Ink annotations: the curves written for each shape of stroke, opacity and
// width, reading InkList (malformed and huge ones too), hit tests, and
// moving and scaling the strokes into a new rectangle.
#include <math.h>

#include "../PathAnnot/pa_fixture.h"

using namespace pafix;

namespace {

IA_InkList* List(const std::vector<std::vector<vx_gpoint>>& strokes) {
  IA_InkList* list = new IA_InkList;
  for (const auto& s : strokes) {
    IA_Stroke* stroke = new IA_Stroke;
    for (const vx_gpoint& p : s) stroke->Add(p);
    list->Add(stroke);
  }
  return list;
}

// Makes an ink annotation on page 0 with the strokes and its curves.
CIA_Annot* MakeInk(annot_doc& t, const std::vector<std::vector<vx_gpoint>>& strokes,
                   unsigned color = 0, float width = 1, float opacity = 1) {
  CRF_Annot* made = t.page(0)->AddAnnot("Ink", pdf_rect());
  CIA_Annot* ink = dynamic_cast<CIA_Annot*>(made);
  if (!ink) return nullptr;
  ink->CRF_Annot::SetColor(color);
  ink->SetBorderWidth((int)width);
  ink->SetOpacity(opacity);
  IA_InkList* list = List(strokes);
  ink->SetInkList(list);
  IA_ReleaseInkList(list);
  ink->ResetAppearance();
  return ink;
}

const char* const kHeader = "0.000 0.000 0.000 RG\n1 w\n1 J\n1 j\n2.000 M\n";

TEST(IA_AnnotTest, CurvesByStrokeShape) {
  struct row {
    const char* name;
    std::vector<vx_gpoint> points;
    const char* path;
  };
  const row rows[] = {
      {"one point is a dot", {{5, 6}}, "5.000 6.000 m\n5.000 6.000 l\nS\n"},
      {"a right angle gives two straight pieces",
       {{0, 0}, {10, 0}, {10, 10}},
       "0.000 0.000 m\n3.333 0.000 6.667 0.000 10.000 0.000 c\n"
       "10.000 3.333 10.000 6.667 10.000 10.000 c\nS\n"},
      {"equal angles against the axis give v",
       {{0, 0}, {10, 10}, {20, 0}},
       "0.000 0.000 m\n10.000 10.000 20.000 0.000 v\nS\n"},
      {"four collinear points give one c",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
       "0.000 0.000 m\n1.000 1.000 2.000 2.000 3.000 3.000 c\nS\n"},
      {"zigzag",
       {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 2}},
       "0.000 0.000 m\n0.333 0.333 0.667 0.667 1.000 1.000 c\n"
       "1.333 0.667 1.667 0.333 2.000 0.000 c\n3.000 1.000 4.000 2.000 v\nS\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    IA_InkList* list = List({r.points});
    std::string text = CIA_Annot::BuildStrokesContent(list, 0, 1, 1).c_str();
    IA_ReleaseInkList(list);
    EXPECT_EQ(std::string(kHeader) + r.path, text);
  }
}

TEST(IA_AnnotTest, RedStrokeGivesItsLinesAndRect) {
  annot_doc t(WriteDoc("ink_red.pdf"));
  CIA_Annot* ink = MakeInk(t, {{{10, 20}, {40, 50}}}, 0x0000FF);
  ASSERT_NE(nullptr, ink);
  EXPECT_EQ(
      "1.000 0.000 0.000 RG\n1 w\n1 J\n1 j\n2.000 M\n10.000 20.000 m\n"
      "20.000 30.000 30.000 40.000 40.000 50.000 c\nS\n",
      APText(ink));
  ExpectNear({8, 18, 42, 52}, RectOf(ink->GetAnnotDict()));
  ExpectNear({8, 18, 42, 52}, RectOf(NormalAP(ink)->GetDict(), "BBox"));
  EXPECT_EQ(nullptr, NormalAP(ink)->GetDict()->GetDict("Resources"));
}

TEST(IA_AnnotTest, OpacityAndWidth) {
  annot_doc t(WriteDoc("ink_opacity.pdf"));
  CIA_Annot* half = MakeInk(t, {{{10, 20}, {40, 50}}}, 0, 1, 0.5f);
  std::string text = APText(half);
  EXPECT_NE(std::string::npos, text.find("/GS0 gs\n"));
  pdf_dictionary* res = NormalAP(half)->GetDict()->GetDict("Resources");
  ASSERT_NE(nullptr, res);
  pdf_dictionary* gs = res->GetDict("ExtGState")->GetDict("GS0");
  ASSERT_NE(nullptr, gs);
  EXPECT_FLOAT_EQ(0.5f, gs->GetNumber("CA"));
  EXPECT_FLOAT_EQ(0.5f, gs->GetNumber("ca"));
  EXPECT_FALSE(gs->GetBoolean("AIS", TRUE));

  CIA_Annot* thin = MakeInk(t, {{{10, 20}, {40, 50}}}, 0, 0, 1);
  text = APText(thin);
  EXPECT_NE(std::string::npos, text.find("0 w\n1 J\n1 j\n0.000 M\n")) << text;
  ExpectNear({8, 18, 42, 52}, RectOf(thin->GetAnnotDict()));  // (1 + 3) / 2
  // Half width 0.5 for the hit test of a width-0 stroke.
  EXPECT_EQ(1, thin->IsPointInAnnotation(t.view(0), 25, 35.3f));
  EXPECT_EQ(0, thin->IsPointInAnnotation(t.view(0), 25, 36));
}

TEST(IA_AnnotTest, ReadingInkList) {
  struct row {
    const char* name;
    const char* inklist;
    std::vector<size_t> sizes;  // points per stroke read
  };
  const row rows[] = {
      {"odd count", "[[10 20 30]]", {1}},
      {"name ends a stroke", "[[1 2 3 4 /x 5 6]]", {2}},
      {"nested arrays and no numbers", "[[[1 2] 3 4] [5 6] 7 (s) []]", {1}},
      {"empty", "[]", {}},
      {"huge number ends a stroke", "[[1 2 1e30 4]]", {1}},
  };
  std::vector<std::string> bodies;
  for (const row& r : rows)
    bodies.push_back(std::string("<< /Type /Annot /Subtype /Ink /Rect [0 0 50 50] /InkList ") +
                     r.inklist + " >>");
  annot_doc t(WriteDoc("ink_read.pdf", bodies));
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(sizeof rows / sizeof rows[0], inks.size());
  for (size_t i = 0; i < inks.size(); i++) {
    SCOPED_TRACE(rows[i].name);
    IA_InkList* list = inks[i]->GetInkList();
    ASSERT_NE(nullptr, list);
    std::vector<size_t> sizes;
    for (int k = 0; k < list->GetSize(); k++) sizes.push_back((*list)[k]->GetSize());
    EXPECT_EQ(rows[i].sizes, sizes);
    IA_ReleaseInkList(list);
    inks[i]->ResetAppearance();
    inks[i]->IsPointInAnnotation(t.view(0), 10, 20);
  }
  IA_InkList* one = inks[0]->GetInkList();
  EXPECT_FLOAT_EQ(10, (*(*one)[0])[0].x);
  EXPECT_FLOAT_EQ(20, (*(*one)[0])[0].y);
  IA_ReleaseInkList(one);
}

TEST(IA_AnnotTest, ResizeByHandle) {
  annot_doc t(WriteDoc("ink_resize.pdf"));
  struct row {
    int type;
    pdf_rect to;
    vx_gpoint first;  // where the point (10, 10) goes
  };
  // Rect of the strokes (10,10)-(30,30) is [9.5 9.5 30.5 30.5] (width 1).
  const row rows[] = {
      {1, pdf_rect(19.5f, 40.5f, 4.5f, 25.5f), vx_gpoint(20, 5)},
      // Bottom-right: the top-left corner (9.5, 30.5) stays.
      {6, pdf_rect(9.5f, 51.5f, -11.5f, 30.5f), vx_gpoint(9.5f + 0.5f * 2, 30.5f - 20.5f * 2)},
      // Top-left: the bottom-right corner stays.
      {2, pdf_rect(-11.5f, 30.5f, 9.5f, 51.5f), vx_gpoint(30.5f - 20.5f * 2, 9.5f + 0.5f * 2)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    CIA_Annot* ink = MakeInk(t, {{{10, 10}, {30, 30}}});
    ink->SetRect(pdf_rect(9.5f, 30.5f, 9.5f, 30.5f));
    ASSERT_EQ(1, ink->ResizeInk(r.type, r.to));
    IA_InkList* list = ink->GetInkList();
    EXPECT_NEAR(r.first.x, (*(*list)[0])[0].x, 0.001f);
    EXPECT_NEAR(r.first.y, (*(*list)[0])[0].y, 0.001f);
    IA_ReleaseInkList(list);
  }
}

TEST(IA_AnnotTest, ResizeOfADegenerateRectIsRefused) {
  annot_doc t(WriteDoc("ink_flat.pdf", {"<< /Type /Annot /Subtype /Ink /Rect [20 10 20 40] "
                                        "/InkList [[20 10 20 40]] >>"}));
  CIA_Annot* ink = t.Annots<CIA_Annot>()[0];
  std::string before = RectOf(ink->GetAnnotDict(), "InkList").empty() ? "" : "x";
  for (int type = 2; type <= 9; type++) {
    SCOPED_TRACE(type);
    EXPECT_EQ(0, ink->ResizeInk(type, pdf_rect(0, 50, 0, 50)));
    IA_InkList* list = ink->GetInkList();
    EXPECT_FLOAT_EQ(20, (*(*list)[0])[0].x);
    EXPECT_FLOAT_EQ(40, (*(*list)[0])[1].y);
    IA_ReleaseInkList(list);
    ExpectNear({20, 10, 20, 40}, RectOf(ink->GetAnnotDict()));
  }
  EXPECT_EQ(0, ink->ResizeInk(1, pdf_rect(NAN, 50, 0, 50)));
  // A move still works.
  ASSERT_EQ(1, ink->ResizeInk(1, pdf_rect(25, 25, 15, 45)));
  IA_InkList* list = ink->GetInkList();
  EXPECT_FLOAT_EQ(25, (*(*list)[0])[0].x);
  EXPECT_FLOAT_EQ(15, (*(*list)[0])[0].y);
  for (int k = 0; k < (*list)[0]->GetSize(); k++) {
    EXPECT_TRUE(isfinite((*(*list)[0])[k].x));
    EXPECT_TRUE(isfinite((*(*list)[0])[k].y));
  }
  IA_ReleaseInkList(list);
}

TEST(IA_AnnotTest, MillionPointsStayBounded) {
  std::string numbers;
  numbers.reserve(12000000);
  for (int i = 0; i < 1000000; i++)
    numbers += std::to_string(10 + (i % 200)) + " " + std::to_string(10 + (i / 5000)) + " ";
  annot_doc t(WriteDoc("ink_million.pdf", {"<< /Type /Annot /Subtype /Ink /Rect [0 0 300 300] "
                                           "/InkList [[" +
                                           numbers + "]] >>"}));
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(1u, inks.size());
  bool complete = true;
  IA_InkList* list = inks[0]->GetInkList(&complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(IA_MAX_INK_POINTS, (*list)[0]->GetSize());
  IA_ReleaseInkList(list);
  ASSERT_EQ(1, inks[0]->ResetAppearance());
  EXPECT_LT(APText(inks[0]).size(), (size_t)IA_MAX_INK_POINTS * 60);
  inks[0]->IsPointInAnnotation(t.view(0), 50, 50);
  // Rewriting would drop the points beyond the limit: refused.
  EXPECT_EQ(0, inks[0]->ResizeInk(1, pdf_rect(10, 310, 10, 310)));
}

}  // namespace
