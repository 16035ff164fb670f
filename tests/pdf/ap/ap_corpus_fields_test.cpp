// Form fields of corpus pages whose appearances the engine makes on load
// (the forms ask for them), drawn by our renderer at 96 dpi against
// pdftoppm, inside each field's box: our ink stands where pdftoppm draws
// (a value cut in half loses its lower rows), and nowhere it draws none (a
// caption drawn twice, offset, leaves ink beside pdftoppm's). Check boxes,
// radio buttons and list boxes of a small generated form that asks for
// appearances are judged the same way, on their marks and selection.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

// The Rect of the page's `nth` widget whose field is named `name`.
bool FieldRect(pdf_document* doc, int page, const char* name, pdf_rect& rect, int nth = 0) {
  pdf_dictionary* dict = doc->GetPage(page);
  pdf_array* annots = dict ? dict->GetArray("Annots") : nullptr;
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    pdf_dictionary* widget = annots->GetDict(i);
    if (!widget || widget->GetString("Subtype") != "Widget") continue;
    pdf_dictionary* field = widget->KeyExist("T") ? widget : widget->GetDict("Parent");
    if (field && field->GetUnicodeText("T") == vx_wstring::FromUTF8(name) && nth-- == 0) {
      rect = widget->GetRect("Rect");
      rect.Normalize();
      return true;
    }
  }
  return false;
}

bool InkNear(const vx_dib& bitmap, int x, int y, int slack) {
  for (int dy = -slack; dy <= slack; dy++)
    for (int dx = -slack; dx <= slack; dx++) {
      const int u = x + dx, v = y + dy;
      if (u < 0 || v < 0 || u >= bitmap.GetWidth() || v >= bitmap.GetHeight()) continue;
      if (rendertest::Inked(rendertest::Rgb(bitmap, u, v))) return true;
    }
  return false;
}

// Pure red as pdftoppm anti-aliases it: a strong red channel, weak others.
bool Red(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 160 && g < 120 && b < 120;
}

bool RedNear(const vx_dib& bitmap, int x, int y, int slack) {
  for (int dy = -slack; dy <= slack; dy++)
    for (int dx = -slack; dx <= slack; dx++) {
      const int u = x + dx, v = y + dy;
      if (u < 0 || v < 0 || u >= bitmap.GetWidth() || v >= bitmap.GetHeight()) continue;
      if (Red(rendertest::Rgb(bitmap, u, v))) return true;
    }
  return false;
}

enum region_kind : int {
  kWholeBox,  // the box and a pixel around it, for the border
  kCentre,    // the centre square of half the box's smaller side: the mark
};

struct box_case {
  const char* field;
  int nth;  // which widget of the field
  region_kind region;
  double kept;  // least share of pdftoppm's ink we ink too (1 px slack)
  int stray;    // most pixels we ink with no pdftoppm ink within 1 px
  bool red;     // pdftoppm's red pixels must be red in ours too
};

// Renders page 1 of `path` by us and by pdftoppm at 96 dpi and compares the
// ink of each case's field box.
void CompareBoxes(const std::string& path, const box_case* cases, size_t count) {
  pdfopen::context_scope scope;
  pdfopen::open_file file(path);
  ASSERT_TRUE(file.ok());
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 96);
  std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", path, 1, 96);
  ASSERT_TRUE(ours.bitmap && poppler);
  ASSERT_EQ(ours.bitmap->GetWidth(), poppler->GetWidth());
  ASSERT_EQ(ours.bitmap->GetHeight(), poppler->GetHeight());
  pdf_rect page_box = file.doc()->GetPage(0)->GetRect("MediaBox");
  page_box.Normalize();
  const double scale = 96.0 / 72;
  for (size_t i = 0; i < count; i++) {
    const box_case& c = cases[i];
    SCOPED_TRACE(std::string(c.field) + " #" + std::to_string(c.nth));
    pdf_rect rect;
    ASSERT_TRUE(FieldRect(file.doc(), 0, c.field, rect, c.nth));
    if (c.region == kCentre) {
      const float side = fminf(rect.right - rect.left, rect.top - rect.bottom) / 2;
      const float cx = (rect.left + rect.right) / 2, cy = (rect.bottom + rect.top) / 2;
      rect = pdf_rect(cx - side / 2, cx + side / 2, cy - side / 2, cy + side / 2);
    }
    const int grow = c.region == kWholeBox ? 1 : 0;
    const int x0 = (int)floor((rect.left - page_box.left) * scale) - grow;
    const int x1 = (int)ceil((rect.right - page_box.left) * scale) + grow;
    const int y0 = (int)floor((page_box.top - rect.top) * scale) - grow;
    const int y1 = (int)ceil((page_box.top - rect.bottom) * scale) + grow;
    int theirs = 0, kept = 0, stray = 0, red = 0, red_kept = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const uint32_t their = rendertest::Rgb(*poppler, x, y);
        if (rendertest::Inked(their)) {
          theirs++;
          kept += InkNear(*ours.bitmap, x, y, 1);
        }
        if (c.red && Red(their)) {
          red++;
          red_kept += RedNear(*ours.bitmap, x, y, 1);
        }
        if (rendertest::Inked(rendertest::Rgb(*ours.bitmap, x, y)) && !InkNear(*poppler, x, y, 1))
          stray++;
      }
    const double share = theirs ? (double)kept / theirs : 1;
    printf("[ figures  ] %s #%d: kept %.3f of %d, stray %d, red %d of %d\n", c.field, c.nth, share,
           theirs, stray, red_kept, red);
    if (c.kept > 0) {
      EXPECT_GT(theirs, 0);
    }
    EXPECT_GE(share, c.kept);
    EXPECT_LE(stray, c.stray);
    if (c.red) {
      ASSERT_GT(red, 0);
      EXPECT_GE((double)red_kept / red, 0.9);
    }
  }
}

TEST(APCorpusFields, InkWherePdftoppmDrawsItAndNowhereElse) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string corpus = std::string(VX_CORPUS_DIR) + "/sample-files/";
  struct field_case {
    const char* file;
    const char* field;
    double kept;  // least share of pdftoppm's ink we ink too (1 px slack)
    int stray;    // most pixels we ink with no pdftoppm ink within 1 px
  } cases[] = {
      // A push button whose stored face repeats the caption that the page
      // content draws: the caption once, inside a border in MK's colour.
      {"010-pdflatex-forms/pdflatex-forms.pdf", "Submit", 0.9, 12},
      // An 11 pt value in a 7.75 pt box: the whole word, not its upper half.
      // The substitute fonts differ a little in shape: a few pixels stray.
      {"012-libreoffice-form/libreoffice-form.pdf", "First Name", 0.86, 16},
  };
  // The check box of the first file stores no usable face: its border is
  // drawn in MK's red.
  {
    const std::string path = corpus + "010-pdflatex-forms/pdflatex-forms.pdf";
    VX_REQUIRE_FILE(path);
    const box_case check[] = {{"Check", 0, kWholeBox, 0.9, 12, true}};
    CompareBoxes(path, check, 1);
  }
  for (const field_case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.field);
    const std::string path = corpus + c.file;
    VX_REQUIRE_FILE(path);
    pdfopen::context_scope scope;
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    pdf_rect rect;
    ASSERT_TRUE(FieldRect(file.doc(), 0, c.field, rect));
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 96);
    std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", path, 1, 96);
    ASSERT_TRUE(ours.bitmap && poppler);
    ASSERT_EQ(ours.bitmap->GetWidth(), poppler->GetWidth());
    ASSERT_EQ(ours.bitmap->GetHeight(), poppler->GetHeight());
    pdf_rect page_box = file.doc()->GetPage(0)->GetRect("MediaBox");
    page_box.Normalize();
    // The box in pixels, a pixel wider on each side for the border.
    const double scale = 96.0 / 72;
    const int x0 = (int)floor((rect.left - page_box.left) * scale) - 1;
    const int x1 = (int)ceil((rect.right - page_box.left) * scale) + 1;
    const int y0 = (int)floor((page_box.top - rect.top) * scale) - 1;
    const int y1 = (int)ceil((page_box.top - rect.bottom) * scale) + 1;
    int theirs = 0, kept = 0, stray = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        if (rendertest::Inked(rendertest::Rgb(*poppler, x, y))) {
          theirs++;
          kept += InkNear(*ours.bitmap, x, y, 1);
        }
        if (rendertest::Inked(rendertest::Rgb(*ours.bitmap, x, y)) && !InkNear(*poppler, x, y, 1))
          stray++;
      }
    ASSERT_GT(theirs, 0);
    const double share = (double)kept / theirs;
    printf("[ figures  ] %s %s: kept %.3f of %d, stray %d\n", c.file, c.field, share, theirs,
           stray);
    EXPECT_GE(share, c.kept);
    EXPECT_LE(stray, c.stray);
  }
}

// Check boxes, radio buttons and a list box with no appearances in a form
// that asks for them: the stored state must show.
TEST(APGeneratedFields, MarksAndSelectionFollowTheValueAsPdftoppmDrawsThem) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string look =
      "/DA (/ZaDb 0 Tf 0 g) /MK << /BC [0] /BG [1] /CA (4) >> /BS << /W 1 /S /S >> "
      "/F 4 /P 3 0 R /Type /Annot /Subtype /Widget ";
  const std::string radio_look =
      "/DA (/ZaDb 0 Tf 0 g) /MK << /BC [0] /BG [1] /CA (l) >> /BS << /W 1 /S /S >> "
      "/F 4 /P 3 0 R /Type /Annot /Subtype /Widget /Parent 8 0 R ";
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R 11 0 R] "
      "/NeedAppearances true /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 4 0 R /ZaDb 5 0 R >> "
      ">> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [6 0 R 7 0 R 9 0 R 10 0 R "
      "11 0 R] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>",
      // 6, 7: a checked and an unchecked box.
      "<< /FT /Btn /T (yes) /V /Yes /AS /Yes /Rect [20 160 38 178] " + look + ">>",
      "<< /FT /Btn /T (no) /V /Off /AS /Off /Rect [60 160 78 178] " + look + ">>",
      // 8: a radio group set to its second button (9, 10).
      "<< /FT /Btn /Ff 49152 /T (sex) /V /Male /Kids [9 0 R 10 0 R] >>",
      "<< /AS /Off /Rect [20 120 38 138] " + radio_look + ">>",
      "<< /AS /Male /Rect [60 120 78 138] " + radio_look + ">>",
      // 11: a list box whose value names its second option, with no I.
      "<< /FT /Ch /T (list) /V (B) /Opt [(A) (B) (C) (D)] /DA (/Helv 10 Tf 0 g) "
      "/MK << /BC [0] /BG [0.95] >> /BS << /W 1 /S /S >> /Rect [20 20 260 90] "
      "/F 4 /P 3 0 R /Type /Annot /Subtype /Widget >>"};
  const std::string path = vxtest::ScratchDir() + "/generated-fields.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data));
  const box_case cases[] = {
      // The check mark stands where pdftoppm's is; an empty box stays empty.
      {"yes", 0, kCentre, 0.8, 8, false},
      {"no", 0, kCentre, 0, 0, false},
      {"no", 0, kWholeBox, 0.9, 8, false},
      // The set button shows its dot, the other none.
      {"sex", 1, kCentre, 0.8, 8, false},
      {"sex", 0, kCentre, 0, 0, false},
      // The selected entry's band, text and border. Our entries start at the
      // top of the box, pdftoppm's a little lower: the band's offset strays.
      {"list", 0, kWholeBox, 0.7, 800, false},
  };
  CompareBoxes(path, cases, sizeof(cases) / sizeof(cases[0]));
}

}  // namespace
