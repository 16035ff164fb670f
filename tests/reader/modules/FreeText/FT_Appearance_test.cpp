// Appearance streams per kind: frame, clip, matrix, opacity, dashes, the
// callout line, fitted typewriters and too-small boxes; regeneration that
// keeps Rect, RD and CL; damaged entries.
#include <gtest/gtest.h>

#include <string>

#include "ft_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

using namespace ftfix;

namespace {

std::string Content(CFT_Annot* a) {
  pdf_stream* n = a->GetAnnotDict()->GetDict("AP")->GetStream("N");
  if (!n) return "";
  pdf_stream_acc acc;
  acc.LoadAllData(n);
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

pdf_dictionary* Form(CFT_Annot* a) {
  pdf_dictionary* ap = a->GetAnnotDict()->GetDict("AP");
  pdf_stream* n = ap ? ap->GetStream("N") : nullptr;
  return n ? n->GetDict() : nullptr;
}

std::string Entry(pdf_dictionary* d, const char* key) {
  pdf_object* o = d ? d->GetElementValue(key) : nullptr;
  if (!o) return "";
  std::string out;
  if (pdf_array* a = o->GetArray()) {
    for (int i = 0; i < a->GetCount(); i++) {
      char buf[32];
      snprintf(buf, sizeof buf, "%s%g", i ? " " : "", a->GetNumber(i));
      out += buf;
    }
    return out;
  }
  return o->GetString().c_str();
}

const std::string kBox = "/Rect [100 300 300 540] /DA (0 0 0 RG /Helv 12 Tf 0 0 0 rg) ";

struct ap_doc : ft_doc {
  ap_doc()
      : ft_doc(WriteFT(
            "ft_ap.pdf",
            {{{FreeText(kBox + "/Contents (Hello)"),                                       // 0
               FreeText(kBox + "/Contents (Hello) /Rotate 90"),                            // 1
               FreeText(kBox + "/CA 0.5"),                                                 // 2
               FreeText(kBox + "/BS << /W 1 /S /D /D [3] >>"),                             // 3
               FreeText(kBox + "/BS << /W 1 /S /D /D [2 4 1] >>"),                         // 4
               FreeText(kBox + "/IT /FreeTextCallout /CL [50 50 100 300] /RD [1 1 1 1]"),  // 5
               FreeText("/Rect [100 500 120 520] /IT /FreeTextTypewriter /DA (/Helv 12 Tf) "
                        "/Contents (A much longer line of typed text)"),          // 6
               FreeText("/Rect [100 300 101.5 340] /DA (1 0 0 RG /Helv 12 Tf)"),  // 7
               FreeText(kBox + "/IT /FreeTextCallout /CL [50 50 88 420 100 420] "
                               "/Contents (Call) /LE [/OpenArrow /None]"),  // 8
               FreeText(kBox + "/Contents (Two lines\\rof text)"),
               FreeText("/Rect [-20 500 0 520] /IT /FreeTextTypewriter /DA (/Helv 12 Tf) "
                        "/Contents (Typed off the page)")}}})) {}  // 9
};

}  // namespace

TEST(FreeTextAppearance, TextBoxRows) {
  ap_doc a;
  ASSERT_NE(a.d.doc, nullptr);
  CFT_Annot* tb = a.Annot(0);
  ASSERT_EQ(tb->ResetAppearance(0), 1);
  std::string c = Content(tb);
  // BBox is Rect less the origin (101, 539), the text rectangle's corner;
  // the frame half a width inside it, the text clipped a width inside.
  EXPECT_EQ(Entry(Form(tb), "BBox"), "-1 -239 199 1");
  EXPECT_EQ(Entry(Form(tb), "Matrix"), "1 0 0 1 0 0");
  EXPECT_NE(c.find("1 w\n-0.500000 -238.500000 199.000000 239.000000 re S\n"), std::string::npos)
      << c;
  EXPECT_NE(c.find("0 -238.000000 198.000000 238.000000 re\nW\nn\n"), std::string::npos) << c;
  EXPECT_NE(c.find("Hello"), std::string::npos) << c;
  EXPECT_EQ(c.find("GSO"), std::string::npos);

  CFT_Annot* turned = a.Annot(1);
  turned->ResetAppearance(0);
  EXPECT_EQ(Entry(Form(turned), "Matrix"), "0 1 -1 0 0 0");
  EXPECT_EQ(Entry(Form(turned), "BBox"), "-1 -199 239 1");

  CFT_Annot* faded = a.Annot(2);
  faded->ResetAppearance(0);
  EXPECT_EQ(Content(faded).rfind("/GSO gs\n", 0), 0u);
  pdf_dictionary* res = Form(faded)->GetDict("Resources");
  ASSERT_NE(res, nullptr);
  pdf_dictionary* gso =
      res->GetDict("ExtGState") ? res->GetDict("ExtGState")->GetDict("GSO") : nullptr;
  ASSERT_NE(gso, nullptr);
  EXPECT_FLOAT_EQ(gso->GetNumber("CA"), 0.5f);
  faded->GetAnnotDict()->SetAtNumber("CA", 1);
  faded->ResetAppearance(0);
  EXPECT_EQ(Content(faded).find("GSO"), std::string::npos);

  a.Annot(3)->ResetAppearance(0);
  EXPECT_NE(Content(a.Annot(3)).find("[3 3] 0 d\n"), std::string::npos);
  a.Annot(4)->ResetAppearance(0);
  EXPECT_NE(Content(a.Annot(4)).find("[2 4 1] 0 d\n"), std::string::npos);

  // A 1.5-point box: one patch in the border colour, no text block.
  a.Annot(7)->ResetAppearance(0);
  std::string patch = Content(a.Annot(7));
  EXPECT_NE(patch.find("1.000000 0 0 rg\n-0.750000 -39.000000 1.500000 40.000000 re f\n"),
            std::string::npos)
      << patch;
  EXPECT_EQ(patch.find("BT"), std::string::npos);

  // The form names the font its text uses.
  pdf_dictionary* fonts = Form(tb)->GetDict("Resources")->GetDict("Font");
  ASSERT_NE(fonts, nullptr);
  size_t tf = c.find(" Tf");
  size_t slash = c.rfind('/', tf);
  std::string used = c.substr(slash + 1, c.find(' ', slash) - slash - 1);
  EXPECT_NE(fonts->GetDict(used.c_str()), nullptr) << used;
}

TEST(FreeTextAppearance, CalloutAndTypewriter) {
  ap_doc a;
  ASSERT_NE(a.d.doc, nullptr);
  // Four numbers: to the end, to the end again, stroke.
  CFT_Annot* co = a.Annot(5);
  co->ResetAppearance(0);
  std::string c = Content(co);
  EXPECT_NE(c.find(" m\n"), std::string::npos) << c;
  size_t m = c.find(" m\n");
  size_t l1 = c.find(" l\n", m);
  size_t l2 = c.find(" l S\n", l1);
  ASSERT_NE(l2, std::string::npos) << c;
  std::string first = c.substr(m + 3, l1 - m - 3), second = c.substr(l1 + 3, l2 - l1 - 3);
  EXPECT_EQ(first, second);

  // A typewriter fitted to its grown text and pushed back into the page.
  CFT_Annot* tw = a.Annot(6);
  tw->ResetAppearance(1);
  pdf_rect r = tw->GetRect();
  EXPECT_GT(r.Width(), 100);
  EXPECT_NEAR(r.left, 100, 0.01);
  EXPECT_NEAR(r.top, 520, 0.01);
  CFT_Annot* off = a.Annot(10);
  off->ResetAppearance(1);
  r = off->GetRect();
  EXPECT_GE(r.left, 0);
  EXPECT_LE(r.right, 612);
  EXPECT_GT(r.Width(), 50);
}

// Regenerating unchanged text keeps Rect, RD and CL byte for byte: a text
// box no longer grows by a point at every end of editing.
TEST(FreeTextAppearance, ResizeIsStable) {
  ap_doc a;
  ASSERT_NE(a.d.doc, nullptr);
  for (int i : {0, 1, 8, 9}) {
    CFT_Annot* annot = a.Annot(i);
    std::string stored = Entry(annot->GetAnnotDict(), "Rect");
    annot->ResetAppearance(1);
    // Boxes larger than their text keep their size, turned or not.
    if (i < 2) {
      EXPECT_EQ(Entry(annot->GetAnnotDict(), "Rect"), stored) << i;
    }
    std::string rect = Entry(annot->GetAnnotDict(), "Rect");
    std::string rd = Entry(annot->GetAnnotDict(), "RD");
    std::string cl = Entry(annot->GetAnnotDict(), "CL");
    uint32_t objects = a.d.doc->GetPDFDocument()->GetLastObjNum();
    for (int n = 0; n < 10; n++) annot->ResetAppearance(1);
    // No new fonts or streams pile up in the file either.
    EXPECT_EQ(a.d.doc->GetPDFDocument()->GetLastObjNum(), objects) << i;
    EXPECT_EQ(Entry(annot->GetAnnotDict(), "Rect"), rect) << i;
    EXPECT_EQ(Entry(annot->GetAnnotDict(), "RD"), rd) << i;
    EXPECT_EQ(Entry(annot->GetAnnotDict(), "CL"), cl) << i;
  }
}
