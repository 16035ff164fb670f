// Free text from downloaded files: damaged lines, rectangles, insets,
// rotations, sizes, DA strings, huge texts and pages. Regeneration stays
// bounded and never crashes; entries it cannot lay out keep the file's
// appearance.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "ft_fixture.h"
#include "pdf/pdf_objects.h"

using namespace ftfix;

namespace {

bool Finite(const pdf_rect& r) {
  return isfinite(r.left) && isfinite(r.right) && isfinite(r.bottom) && isfinite(r.top);
}

std::string Numbers(int n) {
  std::string s = "[";
  for (int i = 0; i < n; i++) s += std::to_string(i % 500) + " ";
  return s + "]";
}

const std::string kDA = "/DA (0 0 0 RG /Helv 12 Tf 0 0 0 rg) ";

}  // namespace

TEST(FreeTextSafety, DamagedEntries) {
  std::string big(1 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = ' ';
  std::string path = WriteFT(
      "damaged.pdf",
      {{{FreeText(kDA + "/Rect [100 100 200 200] /IT /FreeTextCallout /CL [1 2 3 4 5]"),  // 0
         FreeText(kDA + "/Rect [100 100 200 200] /IT /FreeTextCallout /CL " + Numbers(10000)),
         FreeText(kDA + "/Rect [100 100 200 200]"),                            // 2: NaN below
         FreeText(kDA + "/Rect [1e30 1e30 -1e30 1e30] /IT /FreeTextCallout"),  // 3
         FreeText(kDA + "/Rect [100 100 200 200] /RD [500 500 500 500] /BE << /S /C >>"),
         FreeText(kDA + "/Rect [100 100 200 200] /Rotate 2147483647 /Contents (turned)"),
         FreeText("/DA (/Helv 10000 Tf) /Rect [100 100 200 200] /Contents (huge)"),
         FreeText("/DA (\\(\\(\\( / Tf Tf 1 2 3 rg rg /) /Rect [100 100 200 200] /Contents (g)"),
         FreeText(kDA + "/Rect [50 50 550 700] /Contents (" + big + ")"),  // 8
         FreeText(kDA + "/Rect [100 100 200 200] /IT /FreeTextTypewriter /Rotate -2147483648")}},
       {{FreeText(kDA + "/Rect [100 100 200 200] /IT /FreeTextTypewriter /Contents (wide)"),
         FreeText(kDA + "/Rect [100 100 200 200] /Contents (wide page)"),
         FreeText(kDA + "/Rect [100 100 200 200] /IT /FreeTextCallout /CL [0 0 50 50]")},
        "",
        "0 0 1000000000000000000000000000000 1000000000000000000000000000000"}});
  ft_doc doc(path);
  ASSERT_NE(doc.d.doc, nullptr);
  CFT_Annot* nan = doc.Annot(2);
  ASSERT_NE(nan, nullptr);
  nan->SetRect(pdf_rect(NAN, 200, 100, 200));
  doc.Annot(3)->SetRect(pdf_rect(-1e30f, 1e30f, 1e30f, 1e30f));

  for (int page = 0; page < 2; page++) {
    for (int i = 0; i < doc.Page(page)->CountAnnots(); i++) {
      CFT_Annot* a = doc.Annot(i, page);
      ASSERT_NE(a, nullptr);
      bool sane = a->IsLayoutSane();
      for (int resize : {0, 1}) {
        int done = a->ResetAppearance(resize);
        EXPECT_EQ(done, sane ? 1 : 0) << page << "/" << i;
        if (!sane) {
          // Nothing written for what cannot be laid out.
          EXPECT_FALSE(a->GetAnnotDict()->KeyExist("AP")) << page << "/" << i;
        } else {
          EXPECT_TRUE(Finite(a->GetRect())) << page << "/" << i;
        }
      }
    }
  }
  EXPECT_FALSE(doc.Annot(2)->IsLayoutSane());
  EXPECT_FALSE(doc.Annot(3)->IsLayoutSane());
  EXPECT_TRUE(doc.Annot(6)->IsLayoutSane());
  // Lines of odd length are written back whole.
  EXPECT_EQ(doc.Annot(1)->GetAnnotDict()->GetArray("CL")->GetCount(), 6);
  EXPECT_EQ(doc.Annot(0)->GetAnnotDict()->GetArray("CL")->GetCount(), 6);
  // The huge page's boxes stay bounded.
  pdf_rect wide = doc.Annot(0, 1)->GetRect();
  EXPECT_LE(wide.right, 1e6f);
  // The megabyte of text is laid out and written.
  EXPECT_GT(doc.Annot(8)->GetAnnotDict()->GetDict("AP")->GetStream("N")->GetRawSize(), 1u << 20);
}
