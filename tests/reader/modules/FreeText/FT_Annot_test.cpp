// The free-text model: kinds, DA accessors, line and insets, text and
// control rectangles, minimum sizes, clipping, knees, font names and sizes,
// and rotations as files store them (negative, off the quarter turns).
#include <gtest/gtest.h>

#include "ft_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"

using namespace ftfix;

namespace {

void ExpectRect(const pdf_rect& r, float l, float rt, float b, float t, float tol = 0.01f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.right, rt, tol);
  EXPECT_NEAR(r.bottom, b, tol);
  EXPECT_NEAR(r.top, t, tol);
}

struct model_doc : ft_doc {
  model_doc()
      : ft_doc(WriteFT("ft_model.pdf",
                       {{{FreeText("/Rect [100 300 300 500]"),
                          FreeText("/Rect [100 300 300 500] /IT /FreeTextCallout"),
                          FreeText("/Rect [100 300 300 500] /IT /FreeTextTypewriter"),
                          FreeText("/Rect [100 300 300 500] /IT /freetextcallout"),
                          FreeText("/Rect [0 0 10 10] /DA (/F1 0 Tf) /AP << /N 10 0 R >>"),
                          FreeText("/Rect [0 0 10 10] /AP << /N 10 0 R >>")}}},
                       {"<< /Length 22 /Resources << /Font << /F1 11 0 R >> >> >>\nstream\n"
                        "BT /F1 12 Tf (a) Tj ET\nendstream",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})) {}
  pdf_dictionary* Dict(int i) { return Annot(i)->GetAnnotDict(); }
};

}  // namespace

TEST(FreeTextModel, KindsAndEntries) {
  model_doc m;
  ASSERT_NE(m.d.doc, nullptr);
  ASSERT_NE(m.Annot(0), nullptr);
  // IT is compared exactly; anything else (or nothing) is a text box.
  EXPECT_EQ(m.Annot(0)->GetFTType(), FT_TEXTBOX);
  EXPECT_EQ(m.Annot(1)->GetFTType(), FT_CALLOUT);
  EXPECT_EQ(m.Annot(2)->GetFTType(), FT_TYPEWRITER);
  EXPECT_EQ(m.Annot(3)->GetFTType(), FT_TEXTBOX);

  CFT_Annot* a = m.Annot(1);
  // Four numbers: no knee, the end is elements 2 and 3.
  a->SetCalloutPoints(vx_gpoint(1, 2), vx_gpoint(3, 4));
  EXPECT_EQ(a->HasKneePoint(), 0);
  EXPECT_EQ(a->GetKneePoint(), vx_gpoint(0, 0));
  EXPECT_EQ(a->GetKneeLength(), 0);
  EXPECT_EQ(a->GetEndingPoint(), vx_gpoint(3, 4));
  // Three points over four numbers give six.
  a->SetCalloutPoints(vx_gpoint(1, 2), vx_gpoint(5, 6), vx_gpoint(8, 10));
  EXPECT_EQ(m.Dict(1)->GetArray("CL")->GetCount(), 6);
  EXPECT_EQ(a->HasKneePoint(), 1);
  EXPECT_EQ(a->GetKneePoint(), vx_gpoint(5, 6));
  EXPECT_EQ(a->GetEndingPoint(), vx_gpoint(8, 10));
  EXPECT_FLOAT_EQ(a->GetKneeLength(), 5);
  // Odd counts give no points beyond the start.
  pdf_array* five = new pdf_array;
  for (int i = 0; i < 5; i++) five->AddNumber((float)i + 1);
  m.Dict(1)->SetAt("CL", five);
  EXPECT_EQ(a->GetStartingPoint(), vx_gpoint(1, 2));
  EXPECT_EQ(a->GetEndingPoint(), vx_gpoint(0, 0));

  // RD (left 1, right 3, bottom 2, top 4) is stored [1 2 3 4].
  a->SetRDRect(pdf_rect(1, 3, 2, 4));
  pdf_array* rd = m.Dict(1)->GetArray("RD");
  ASSERT_NE(rd, nullptr);
  for (int i = 0; i < 4; i++) EXPECT_EQ(rd->GetNumber(i), i + 1);
  ExpectRect(a->GetRDRect(), 1, 3, 2, 4);

  // Fill colours of 1, 3 and 4 numbers; other counts leave the value.
  struct {
    const char* c;
    int found;
    unsigned int color;
  } fills[] = {{"[0.5]", 1, 127u | 127u << 8 | 127u << 16},
               {"[1 0 0.5]", 1, 255u | 0u << 8 | 127u << 16},
               {"[0 1 0 0.5]", 1, 127u | 0u << 8 | 127u << 16},
               {"[1 1]", 0, 0xABCDEFu},
               {"[]", 0, 0xABCDEFu}};
  for (const auto& f : fills) {
    pdf_array* c = new pdf_array;
    std::string s = f.c;
    float v;
    const char* p = s.c_str() + 1;
    int n;
    while (sscanf(p, "%f%n", &v, &n) == 1) {
      c->AddNumber(v);
      p += n;
    }
    m.Dict(0)->SetAt("C", c);
    unsigned int color = 0xABCDEF;
    EXPECT_EQ(m.Annot(0)->GetFillColor(color), f.found) << f.c;
    EXPECT_EQ(color, f.color) << f.c;
  }

  // DA: sizes, Tz truncated, colour defaults.
  CFT_Annot* t = m.Annot(0);
  EXPECT_EQ(t->GetTextColor(), 0x0000FFu);
  EXPECT_EQ(t->GetHorzScale(), 100);
  m.Dict(0)->SetAtString("DA", "0 0 1 rg /Helv 9 Tf 80.6 Tz");
  EXPECT_EQ(t->GetHorzScale(), 80);
  EXPECT_EQ(t->GetTextColor(), 0xFF0000u);
  EXPECT_EQ(t->GetFont(), "Helv");
  EXPECT_FLOAT_EQ(t->GetFontSize(), 9);
  // A DA naming F1 at 0 answers 0 without the appearance; without DA the
  // appearance's "/F1 12 Tf" gives 12, "-12" gives 0.
  EXPECT_EQ(m.Annot(4)->GetFontSize(), 0);
  EXPECT_FLOAT_EQ(m.Annot(5)->GetFontSize(), 12);
  pdf_stream* n = m.Dict(5)->GetDict("AP")->GetStream("N");
  const char neg[] = "BT /F1 -12 Tf (a) Tj ET\n";
  n->SetData((const unsigned char*)neg, sizeof(neg) - 1, FALSE, FALSE);
  EXPECT_EQ(m.Annot(5)->GetFontSize(), 0);
  // The number running to the end of the data stays inside it.
  const char cut[] = "/F1 12";
  n->SetData((const unsigned char*)cut, sizeof(cut) - 1, FALSE, FALSE);
  EXPECT_EQ(m.Annot(5)->GetFontSize(), 0);
}

TEST(FreeTextModel, Geometry) {
  model_doc m;
  ASSERT_NE(m.d.doc, nullptr);
  CFT_Annot* tb = m.Annot(0);
  CFT_Annot* co = m.Annot(1);
  CFT_Annot* tw = m.Annot(2);
  tb->CRF_MarkupAnnot::SetBorderWidth(2);
  co->CRF_MarkupAnnot::SetBorderWidth(2);
  co->SetRDRect(pdf_rect(10, 20, 30, 40));
  tb->SetRDRect(pdf_rect(10, 20, 30, 40));
  // Text rectangles per kind: the text box ignores RD unless cloudy.
  ExpectRect(tw->GetTextRect(), 100, 300, 300, 500);
  ExpectRect(tb->GetTextRect(), 102, 298, 302, 498);
  ExpectRect(co->GetTextRect(), 112, 278, 332, 458);
  ExpectRect(co->GetControlRect(), 110, 280, 330, 460);
  tb->SetBorderEffect(MKA_BE_CLOUDY);
  ExpectRect(tb->GetTextRect(), 110, 280, 330, 460);
  EXPECT_EQ(tb->HasControlRect(), 1);
  tb->SetBorderEffect(MKA_BE_NONE);
  // A border wider than half the box: the centre line.
  tb->SetRect(pdf_rect(100, 103, 300, 500));
  ExpectRect(tb->GetTextRect(), 101.5f, 101.5f, 302, 498);

  // Minimum sizes at rotation 0 and 90 (bw 2).
  EXPECT_FLOAT_EQ(tb->GetMinWidth(), 8);    // 2bw + 2bw
  EXPECT_FLOAT_EQ(tb->GetMinHeight(), 14);  // 2bw + 10, no border term
  EXPECT_FLOAT_EQ(co->GetMinHeight(), 18);  // + 2bw
  tw->CRF_MarkupAnnot::SetBorderWidth(2);
  EXPECT_FLOAT_EQ(tw->GetMinWidth(), 4);
  m.Dict(0)->SetAtInteger("Rotate", 90);
  EXPECT_FLOAT_EQ(tb->GetControlRectMinWidth(), 14);
  EXPECT_FLOAT_EQ(tb->GetControlRectMinHeight(), 4);

  // SetSmartRect keeps the anchored corner.
  m.Dict(0)->RemoveAt("Rotate");
  tb->SetRect(pdf_rect(100, 300, 300, 500));
  tb->SetSmartRect(pdf_rect(100, 102, 300, 301));
  ExpectRect(tb->GetRect(), 100, 108, 300, 314);
  tb->SetRect(pdf_rect(100, 300, 300, 500));
  tb->SetSmartRect(pdf_rect(299, 300, 499, 500));
  ExpectRect(tb->GetRect(), 292, 300, 486, 500);
  tb->SetSmartRect(pdf_rect(50, 51, 60, 61));
  ExpectRect(tb->GetRect(), 50, 58, 60, 74);
  tb->SetSmartRect(pdf_rect(10, 200, 20, 300));
  ExpectRect(tb->GetRect(), 10, 200, 20, 300);

  // Clipping into the page.
  pdf_rect page(0, 612, 0, 792);
  ExpectRect(CFT_Annot::ClipPageRect(page, pdf_rect(-10, 40, 0, 50), 0), 0, 50, 0, 50);
  ExpectRect(CFT_Annot::ClipPageRect(page, pdf_rect(-10, 40, 0, 50), 1), 0, 40, 0, 50);
  ExpectRect(CFT_Annot::ClipPageRect(page, pdf_rect(600, 640, 780, 800), 0), 572, 612, 772, 792);
  ExpectRect(CFT_Annot::ClipPageRect(page, pdf_rect(-10, 700, -5, 10), 0), 0, 700, 0, 10);

  // Knee rules: far sides first, then the nearer half (the centre line
  // goes right).
  struct {
    float sx, sy, kx, ky, ex, ey;
  } knees[] = {{0, 50, 88, 50, 100, 50},     {400, 50, 212, 50, 200, 50},
               {150, -50, 150, -12, 150, 0}, {150, 200, 150, 112, 150, 100},
               {140, 50, 88, 50, 100, 50},   {150, 50, 212, 50, 200, 50}};
  for (const auto& k : knees) {
    vx_gpoint knee, end;
    CFT_Annot::CalculateKneePoint(vx_gpoint(k.sx, k.sy), pdf_rect(100, 200, 0, 100), knee, end, 12);
    EXPECT_EQ(knee, vx_gpoint(k.kx, k.ky)) << k.sx << "," << k.sy;
    EXPECT_EQ(end, vx_gpoint(k.ex, k.ey)) << k.sx << "," << k.sy;
  }
  EXPECT_EQ(CFT_Annot::CalculateCloudyIntensity(pdf_rect(0, 1, 0, 1), 0), 2);
  EXPECT_EQ(CFT_Annot::CalculateCloudyIntensity(pdf_rect(0, 60, 0, 60), 0), 20);
  EXPECT_EQ(CFT_Annot::CalculateCloudyIntensity(pdf_rect(0, 60, 0, 60), 1), 30);
}

TEST(FreeTextModel, FontNames) {
  struct {
    const char* name;
    int bold, italic;
    const char* full;
  } rows[] = {{"Times Roman", 0, 1, "TimesItalic"},
              {"Times Roman", 0, 0, "Times-Roman"},
              {"Times Roman", 1, 1, "Times-BoldItalic"},
              {"Times-Roman", 1, 0, "Times-Roman-Bold"},
              {"Helvetica", 1, 1, "Helvetica-BoldOblique"},
              {"Courier", 0, 1, "Courier-Oblique"},
              {"Arial", 1, 0, "Arial-Bold"}};
  for (const auto& r : rows) {
    EXPECT_EQ(CFT_Annot::GetFontFullName(r.name, r.bold, r.italic), r.full) << r.name;
  }
  vx_string std;
  EXPECT_EQ(CFT_Annot::GetStandardFont("Courier New Bold", std), 0);
  EXPECT_EQ(CFT_Annot::GetStandardFont("Times-Italic", std), 1);
  EXPECT_EQ(std, "Times Roman");
  EXPECT_EQ(CFT_Annot::IsFontBold("Helvetica-Bold"), 1);
  EXPECT_EQ(CFT_Annot::IsFontItalic("Helvetica-Oblique"), 1);
  EXPECT_EQ(CFT_Annot::IsFontItalic("Arial-Italic"), 0);
  EXPECT_EQ(CFT_Annot::HasBoldItalicFont("Courier New"), 0);
  EXPECT_EQ(CFT_Annot::HasBoldItalicFont("Times-Roman"), 1);
}

// Files store any angle: −90 is 270, 45 (off the quarter turns) acts as 0
// everywhere geometry depends on it.
TEST(FreeTextModel, RotationNormalised) {
  model_doc m;
  ASSERT_NE(m.d.doc, nullptr);
  CFT_Annot* a = m.Annot(0);
  a->SetRect(pdf_rect(100, 300, 500, 550));
  a->CRF_MarkupAnnot::SetBorderWidth(0);
  struct {
    int stored;
    float ox, oy;
    float a, b, c, d;
  } rows[] = {{-90, 300, 550, 0, -1, 1, 0},       {270, 300, 550, 0, -1, 1, 0},
              {45, 100, 550, 1, 0, 0, 1},         {-270, 100, 500, 0, 1, -1, 0},
              {2147483647, 100, 550, 1, 0, 0, 1}, {450, 100, 500, 0, 1, -1, 0}};
  for (const auto& r : rows) {
    m.Dict(0)->SetAtInteger("Rotate", r.stored);
    EXPECT_EQ(a->GetRotate(), r.stored);
    CFT_Edit edit(a, 0);
    vx_gpoint o = edit.GetEditOrigin();
    EXPECT_EQ(o, vx_gpoint(r.ox, r.oy)) << r.stored;
    vx_matrix mt = edit.GetCurMatrix();
    EXPECT_EQ(vx_matrix(mt.a, mt.b, mt.c, mt.d, 0, 0), vx_matrix(r.a, r.b, r.c, r.d, 0, 0))
        << r.stored;
    // The box maps back onto the text rectangle: the text does not collapse.
    pdf_rect box = edit.GetEditBBox(0);
    box.Transform(mt);
    ExpectRect(box, 100, 300, 500, 550);
  }
  m.Dict(0)->SetAtInteger("Rotate", -90);
  EXPECT_FLOAT_EQ(a->GetControlRectMinWidth(), 10);
}

// Fonts: the DA's font found through the appearance, found by base name,
// and filed in DR once.
TEST(FreeTextModel, FontResources) {
  model_doc m;
  ASSERT_NE(m.d.doc, nullptr);
  CFT_Annot* a = m.Annot(4);  // DA /F1, appearance font F1 = Helvetica
  vx_string res;
  pdf_font* font = a->GetDefaultFont(res);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(res, "F1");
  EXPECT_EQ(font->GetBaseFont(), "Helvetica");
  res = "";
  EXPECT_EQ(a->FindAnnotFont("Helvetica", res), font);
  EXPECT_EQ(res, "F1");
  EXPECT_EQ(a->FindAnnotFont("Courier", res), nullptr);
  // Garbage or missing DA: no font.
  m.Dict(4)->SetAtString("DA", "(( Tf");
  EXPECT_EQ(a->GetDefaultFont(res), nullptr);
  m.Dict(4)->RemoveAt("DA");
  EXPECT_EQ(a->GetDefaultFont(res), nullptr);

  vx_string first, second;
  pdf_font* added = CFT_Annot::AddAnnotFont(m.d.doc, "Courier", first);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(CFT_Annot::AddAnnotFont(m.d.doc, "Courier", second), added);
  EXPECT_EQ(first, second);
  pdf_dictionary* acro = m.d.doc->GetPDFDocument()->GetRoot()->GetDict("AcroForm");
  ASSERT_NE(acro, nullptr);
  EXPECT_NE(acro->GetDict("DR")->GetDict("Font")->GetDict(first), nullptr);
  EXPECT_NE(acro->GetArray("Fields"), nullptr);
  // Helvetica at 10 pt: (718 + 207) × 10 / 1000, whatever face draws it.
  vx_string helv;
  pdf_font* h = CFT_Annot::AddAnnotFont(m.d.doc, "Helvetica", helv);
  ASSERT_NE(h, nullptr);
  EXPECT_FLOAT_EQ(CFT_Annot::GetFontHeight(h, 10), 9.25f);
}
