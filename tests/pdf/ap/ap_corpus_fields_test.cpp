// Form fields of corpus pages whose appearances the engine makes on load
// (the forms ask for them), drawn by our renderer at 96 dpi against
// pdftoppm, inside each field's box: our ink stands where pdftoppm draws
// (a value cut in half loses its lower rows), and nowhere it draws none (a
// caption drawn twice, offset, leaves ink beside pdftoppm's).
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

// The Rect of the page's widget whose field is named `name`.
bool FieldRect(pdf_document* doc, int page, const char* name, pdf_rect& rect) {
  pdf_dictionary* dict = doc->GetPage(page);
  pdf_array* annots = dict ? dict->GetArray("Annots") : nullptr;
  for (int i = 0; annots && i < annots->GetCount(); i++) {
    pdf_dictionary* widget = annots->GetDict(i);
    if (!widget || widget->GetString("Subtype") != "Widget") continue;
    pdf_dictionary* field = widget->KeyExist("T") ? widget : widget->GetDict("Parent");
    if (field && field->GetUnicodeText("T") == vx_wstring::FromUTF8(name)) {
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

TEST(APCorpusFields, InkWherePdftoppmDrawsItAndNowhereElse) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string corpus = VX_CORPUS_DIR "/sample-files/";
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

}  // namespace
