// Creating text boxes, typewriters and callouts from a click or a drag, at
// page and view rotations, with their entries, DA order and fonts.
#include <gtest/gtest.h>

#include <string>

#include "ft_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

using namespace ftfix;

namespace {

void ExpectRect(const pdf_rect& r, float l, float rt, float b, float t, float tol = 0.02f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.right, rt, tol);
  EXPECT_NEAR(r.bottom, b, tol);
  EXPECT_NEAR(r.top, t, tol);
}

FT_FormatInfo Helvetica11() {
  FT_FormatInfo info;
  info.sFontName = "Helvetica";
  info.fFontSize = 11;
  return info;
}

struct create_doc : ft_doc {
  create_doc() : ft_doc(WriteFT("ft_create.pdf", {{{}}, {{}, "/Rotate 90"}})) {}
  // The view point over a page point.
  vx_point At(CRF_PageView* view, float x, float y) {
    return view->ViewPointFromDocPoint(vx_gpoint(x, y));
  }
};

// Helvetica's ascent 718 and descent −207: half height 5.0875 at 11 pt.
const float kD = 925 * 11 * 0.001f * 0.5f;

}  // namespace

TEST(FreeTextCreate, TextBoxFromClick) {
  create_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  CRF_PageView* view = c.View(0);
  CFT_Annot* a =
      CFT_Annot::Create(view, c.At(view, 200, 400), FT_TEXTBOX, Helvetica11(), vx_rect());
  ASSERT_NE(a, nullptr);
  // t = (198, 301, 394.91, 405.09); Rect is t grown by the border width 1.
  ExpectRect(a->GetRect(), 197, 302, 400 - kD - 1, 400 + kD + 1);
  ExpectRect(a->GetTextRect(), 198, 301, 400 - kD, 400 + kD);
  pdf_dictionary* dict = a->GetAnnotDict();
  EXPECT_EQ(dict->GetString("Subj"), "Textbox");
  EXPECT_EQ(dict->GetInteger("F"), 4);
  EXPECT_EQ(dict->GetInteger("Rotate"), 0);
  EXPECT_FALSE(dict->KeyExist("Contents"));
  EXPECT_FALSE(dict->KeyExist("IT"));
  EXPECT_TRUE(c.d.doc->IsModified());
  // DA in the order RG, Tf, rg, Tc, Tz, TL.
  std::string da = dict->GetString("DA").c_str();
  size_t at = 0;
  for (const char* op : {" RG", " Tf", " rg", " Tc", " Tz", " TL"}) {
    size_t found = da.find(op, at);
    EXPECT_NE(found, std::string::npos) << op << " in " << da;
    at = found == std::string::npos ? at : found;
  }
  // The font of DA is filed in DR and the form names the same object.
  pdf_dictionary* acro = c.d.doc->GetPDFDocument()->GetRoot()->GetDict("AcroForm");
  ASSERT_NE(acro, nullptr);
  vx_string res = a->GetFont();
  pdf_object* dr = acro->GetDict("DR")->GetDict("Font")->GetElement(res);
  ASSERT_NE(dr, nullptr) << res.c_str();
  pdf_stream* n = dict->GetDict("AP")->GetStream("N");
  ASSERT_NE(n, nullptr);
  pdf_object* mine = n->GetDict()->GetDict("Resources")->GetDict("Font")->GetElement(res);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->GetDirect(), dr->GetDirect());
}

TEST(FreeTextCreate, RotationsAndEdges) {
  create_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  // The view turned a quarter: Rotate 90, the box runs up the page.
  c.d.view->rotation = 1;
  CRF_PageView* view = c.View(0);
  CFT_Annot* a =
      CFT_Annot::Create(view, c.At(view, 200, 400), FT_TEXTBOX, Helvetica11(), vx_rect());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetRotate(), 90);
  ExpectRect(a->GetTextRect(), 200 - kD, 200 + kD, 399, 501);
  // A page of Rotate 90 in a view turned three quarters: 0.
  c.d.view->rotation = 3;
  view = c.View(1);
  CFT_Annot* b =
      CFT_Annot::Create(view, c.At(view, 200, 400), FT_TEXTBOX, Helvetica11(), vx_rect());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetRotate(), 0);
  c.d.view->rotation = 0;

  // A typewriter at the right edge moves inside.
  view = c.View(0);
  CFT_Annot* tw =
      CFT_Annot::Create(view, c.At(view, 612, 300), FT_TYPEWRITER, Helvetica11(), vx_rect());
  ASSERT_NE(tw, nullptr);
  EXPECT_EQ(tw->GetFTType(), FT_TYPEWRITER);
  EXPECT_LE(tw->GetRect().right, 612);
  EXPECT_NEAR(tw->GetRect().Width(), 2, 0.01);
  EXPECT_EQ(tw->GetAnnotDict()->GetString("Subj"), "Typewriter");
  EXPECT_FALSE(tw->GetAnnotDict()->KeyExist("C"));

  // A callout pressed outside the page starts 1 pt inside it; the knee is
  // 12 pt out from the box's middle.
  vx_point drag1 = c.At(view, 300, 500), drag2 = c.At(view, 400, 450);
  vx_rect dragged(drag1.x, drag1.y, drag2.x, drag2.y);
  vx_point outside(-40, c.At(view, 0, 475).y);
  CFT_Annot* co = CFT_Annot::Create(view, outside, FT_CALLOUT, Helvetica11(), dragged);
  ASSERT_NE(co, nullptr);
  EXPECT_EQ(co->GetAnnotDict()->GetString("Subj"), "Callout");
  vx_gpoint s = co->GetStartingPoint();
  EXPECT_NEAR(s.x, 1, 0.01);
  EXPECT_NEAR(s.y, 475, 0.01);
  ASSERT_EQ(co->HasKneePoint(), 1);
  // The dragged box is (300, 400, 450, 500); its border starts there.
  EXPECT_NEAR(co->GetKneePoint().x, 300 - 12, 0.01);
  EXPECT_NEAR(co->GetKneePoint().y, 475, 0.01);
  EXPECT_NEAR(co->GetEndingPoint().x, 300, 0.01);
  EXPECT_NEAR(co->GetEndingPoint().y, 475, 0.01);
  EXPECT_EQ(co->GetAnnotDict()->GetArray("LE")->GetString(0), "OpenArrow");
  pdf_rect r = co->GetRect();
  EXPECT_LE(r.left, s.x - 1);
}

// A font name no system has still gives text a face: the form names a
// font under the DA's resource name.
TEST(FreeTextCreate, UnknownFontStillDraws) {
  create_doc c;
  ASSERT_NE(c.d.doc, nullptr);
  FT_FormatInfo info = Helvetica11();
  info.sFontName = "NoSuchFaceAnywhere";
  CRF_PageView* view = c.View(0);
  CFT_Annot* a = CFT_Annot::Create(view, c.At(view, 100, 600), FT_TEXTBOX, info, vx_rect());
  ASSERT_NE(a, nullptr);
  a->SetContents(vx_wstring::FromUTF8("Visible"));
  a->ResetAppearance(1);
  pdf_stream* n = a->GetAnnotDict()->GetDict("AP")->GetStream("N");
  ASSERT_NE(n, nullptr);
  pdf_dictionary* fonts = n->GetDict()->GetDict("Resources")->GetDict("Font");
  ASSERT_NE(fonts, nullptr);
  pdf_dictionary* font = fonts->GetDict(a->GetFont());
  ASSERT_NE(font, nullptr) << a->GetFont().c_str();
  EXPECT_FALSE(font->GetString("BaseFont").IsEmpty());
  // Other readers draw it too.
  VX_REQUIRE_TOOL("pdftotext");
  std::string saved = vxtest::ScratchDir() + "/unknown.pdf", text;
  ASSERT_TRUE(c.d.doc->SaveAs(W(saved).c_str(), 0));
  ASSERT_EQ(vxtest::RunCommand("pdftotext " + vxtest::ShellQuote(saved) + " - 2>&1", &text), 0);
  EXPECT_NE(text.find("Visible"), std::string::npos) << text;
}
