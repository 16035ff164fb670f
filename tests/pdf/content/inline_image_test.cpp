// Inline images of the corpus pages, placed by the content parser, decode
// to the pixels that `pdfimages -all` writes for them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../image/image_test_util.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "test_support.h"

namespace {

// pdfimages' numbers of the inline images (object 0), in listing order.
std::vector<int> InlineImageNumbers(const std::string& path) {
  std::vector<int> out;
  std::string text;
  // A failed run gives an empty list, and the test then expects the parser to find no inline
  // images either.
  if (vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(path), &text) != 0) return out;
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    // The first two lines are the column titles and the rule below them.
    if (n++ < 2) continue;
    std::istringstream f(line);
    std::string page, num, type, w, h, color, comp, bpc, enc, interp, objnum;
    f >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >> objnum;
    // A line with too few columns fails the stream and is skipped. Other types, such as masks, are
    // left out but still use up numbers, so the result can have gaps.
    if (f && objnum == "[inline]" && type == "image") out.push_back(std::stoi(num));
  }
  return out;
}

// Walks depth first, so images inside a form come where the form stands in the list, and a form
// placed twice contributes twice. The pointers are borrowed from the page objects.
void CollectInline(const pdf_pageobjects* list, std::vector<pdf_image*>& out) {
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* obj = list->GetNextObject(pos);
    if (obj->m_Type == PDFPAGE_FORM && static_cast<pdf_pageobject_form*>(obj)->m_pForm)
      CollectInline(static_cast<pdf_pageobject_form*>(obj)->m_pForm, out);
    if (obj->m_Type != PDFPAGE_IMAGE) continue;
    pdf_image* image = static_cast<pdf_pageobject_image*>(obj)->m_pImage;
    if (image && image->IsInline()) out.push_back(image);
  }
}

class InlineImageCorpusTest : public ::testing::TestWithParam<std::string> {
 protected:
  // As a fixture member it outlives the document, pages and image sources, which are locals of the
  // test body.
  pdfopen::context_scope m_Context;
};

TEST_P(InlineImageCorpusTest, ScanlinesMatchPdfimages) {
  const std::string path = GetParam();
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("pngtopnm");
  VX_REQUIRE_TOOL("tifftopnm");
  std::vector<int> numbers = InlineImageNumbers(path);
  pdfopen::open_file file(path);
  if (!file.ok()) return;  // encrypted or broken files are the parser's tests
  // Kept until the end because the collected images belong to these pages; declared after the
  // file, they are destroyed before the document.
  std::vector<std::unique_ptr<pdf_page>> pages;
  std::vector<pdf_image*> images;
  for (int i = 0; i < file.doc()->GetPageCount(); i++) {
    pages.emplace_back(new pdf_page);
    pages.back()->Load(file.doc(), file.doc()->GetPage(i), FALSE);
    pages.back()->ParseContent(nullptr);
    CollectInline(pages.back().get(), images);
  }
  // Images and numbers are paired by index from here on, so equal counts are a precondition.
  ASSERT_EQ(images.size(), numbers.size());
  if (images.empty()) return;
  std::string prefix = vxtest::ScratchDir() + "/inline";
  ASSERT_EQ(vxtest::RunCommand("pdfimages -all " + vxtest::ShellQuote(path) + " " +
                               vxtest::ShellQuote(prefix)),
            0);
  for (size_t k = 0; k < images.size(); k++) {
    SCOPED_TRACE("inline image " + std::to_string(numbers[k]));
    char name[32];
    // Number 7 gives "-007", matching pdfimages' file names; three digits are a minimum, not a
    // limit.
    snprintf(name, sizeof(name), "-%03d", numbers[k]);
    std::string base = prefix + name, data;
    imgtest::pnm_image want;
    // Without a PNG the TIFF is read, the format that -all uses for CMYK images.
    if (vxtest::ReadFile(base + ".png", &data))
      ASSERT_TRUE(imgtest::RunPnm("pngtopnm " + vxtest::ShellQuote(base + ".png"), &want));
    else
      ASSERT_TRUE(imgtest::RunPnm("tifftopnm " + vxtest::ShellQuote(base + ".tif"), &want));
    auto source = imgtest::Load(file.doc(), images[k]->GetStream());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetWidth(), want.width);
    ASSERT_EQ(source->GetHeight(), want.height);
    std::vector<uint32_t> got = imgtest::Pixels(source.get());
    int bad = 0;
    for (size_t i = 0; i < got.size(); i++) {
      // A pixel is packed with red in bits 16 to 23 and blue lowest, while the expected samples
      // lie in a flat array: pixel 2 is compared with entries 6, 7 and 8. Mismatches are counted
      // so that a wrong image gives one failure.
      int rgb[3] = {(int)(got[i] >> 16 & 0xFF), (int)(got[i] >> 8 & 0xFF), (int)(got[i] & 0xFF)};
      for (int c = 0; c < 3; c++)
        if (rgb[c] != want.rgb[i * 3 + c]) bad++;
    }
    EXPECT_EQ(bad, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, InlineImageCorpusTest,
                         ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace
