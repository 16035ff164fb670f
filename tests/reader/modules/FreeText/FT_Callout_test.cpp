// Callout geometry: the outer rectangle around text, line and ending; the
// line and insets following moves and scales; boxes pushed off their own
// start point and back onto the page.
#include <gtest/gtest.h>

#include <string>

#include "ft_fixture.h"
#include "pdf/pdf_objects.h"

using namespace ftfix;

namespace {

std::string Entry(pdf_dictionary* d, const char* key) {
  pdf_array* a = d->GetArray(key);
  std::string out;
  for (int i = 0; a && i < a->GetCount(); i++) {
    char buf[32];
    snprintf(buf, sizeof buf, "%s%g", i ? " " : "", a->GetNumber(i));
    out += buf;
  }
  return out;
}

const std::string kCallout =
    "/IT /FreeTextCallout /DA (0 0 0 RG /Helv 12 Tf 0 0 0 rg) /BS << /W 2 >> ";

struct callout_doc : ft_doc {
  callout_doc()
      : ft_doc(WriteFT("callout.pdf",
                       {{{FreeText(kCallout + "/Rect [100 100 300 200] /RD [10 10 10 10] "
                                              "/CL [50 150 88 150 110 150] /LE [/OpenArrow /None]"),
                          FreeText(kCallout + "/Rect [100 100 300 200] /CL [400 300 310 150]"),
                          FreeText("/IT /FreeTextTypewriter /Rect [10 10 50 50]"),
                          FreeText(kCallout + "/Rect [300 300 400 350] /RD [0 0 0 0] "
                                              "/CL [350 325 340 325 330 325]")}}})) {}
};

}  // namespace

TEST(FreeTextCallout, OuterRectangle) {
  callout_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  // A typewriter has no box of its own.
  pdf_rect t(10, 20, 30, 40);
  EXPECT_EQ(c.Annot(2)->GetBBoxByTextRect(t, 0), t);
  // Without LE the outer rectangle still reaches bw beyond the start.
  CFT_Annot* plain = c.Annot(1);
  pdf_rect o = plain->GetBBoxByTextRect(pdf_rect(120, 280, 120, 180), 0);
  EXPECT_FLOAT_EQ(o.right, 402);
  EXPECT_FLOAT_EQ(o.top, 302);
  EXPECT_FLOAT_EQ(o.left, 118);
  // The arrow at the start widens it across the line.
  CFT_Annot* arrow = c.Annot(0);
  pdf_rect withArrow = arrow->GetBBoxByTextRect(pdf_rect(120, 280, 120, 180), 0);
  EXPECT_FLOAT_EQ(withArrow.left, 48);  // the tip is the start
  EXPECT_LT(withArrow.bottom, 148);
}

TEST(FreeTextCallout, FollowsMovesAndScales) {
  callout_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  CFT_Annot* a = c.Annot(0);
  pdf_dictionary* d = a->GetAnnotDict();
  std::string rd = Entry(d, "RD");
  a->AjustPosition(vx_matrix(1, 0, 0, 1, 5, -7), a->GetRect(), a->GetRect());
  EXPECT_EQ(Entry(d, "CL"), "55 143 93 143 115 143");
  EXPECT_EQ(Entry(d, "RD"), rd);
  // Scaled by 2 about the origin: the line doubles, RD follows the inner box.
  a->AjustPosition(vx_matrix(2, 0, 0, 2, 0, 0), pdf_rect(100, 300, 100, 200),
                   pdf_rect(200, 600, 200, 400));
  EXPECT_EQ(Entry(d, "CL"), "110 286 186 286 230 286");
  EXPECT_EQ(Entry(d, "RD"), "20 20 20 20");
  // Text boxes and typewriters have no line to move.
  pdf_dictionary* tw = c.Annot(2)->GetAnnotDict();
  c.Annot(2)->AjustPosition(vx_matrix(1, 0, 0, 1, 5, 5), pdf_rect(), pdf_rect());
  EXPECT_FALSE(tw->KeyExist("CL"));
}

TEST(FreeTextCallout, BoxLeavesItsStartAndStaysOnThePage) {
  callout_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  // The start (350, 325) lies inside the box: with room on the left the box
  // moves so its right edge lies the knee length left of the start.
  CFT_Annot* a = c.Annot(3);
  float len = a->GetKneeLength();
  ASSERT_FLOAT_EQ(len, 10);
  ASSERT_EQ(a->CorrectCallOutTextArea(a->GetRect(), a->GetRDRect()), 1);
  vx_gpoint s = a->GetStartingPoint();
  EXPECT_EQ(s, vx_gpoint(350, 325));
  pdf_rect box = a->GetControlRect();
  EXPECT_NEAR(box.right, s.x - len, 0.01);
  EXPECT_NEAR(box.Width(), 100, 0.01);
  EXPECT_NEAR(a->GetKneePoint().x, box.right + len, 0.01);
  EXPECT_NEAR(a->GetKneePoint().y, (box.bottom + box.top) / 2, 0.01);
  EXPECT_NEAR(a->GetEndingPoint().x, box.right, 0.01);
  // Nothing more to correct.
  EXPECT_EQ(a->CorrectCallOutTextArea(a->GetRect(), a->GetRDRect()), 0);

  // Dragged partly off the page, a callout that fits is pushed back whole
  // and its line moves with it.
  CFT_Annot* b = c.Annot(0);
  b->SetRect(pdf_rect(-50, 150, 100, 200));
  b->SetCalloutPoints(vx_gpoint(-100, 150), vx_gpoint(-62, 150), vx_gpoint(-40, 150));
  b->ResetAppearance(0);
  pdf_rect r = b->GetRect();
  EXPECT_GE(r.left, 0);
  EXPECT_GE(b->GetStartingPoint().x, 0);
}
