// The document's cached resource loaders and the page module's stock spaces.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;
using pdftest::Parse;

class PageLoadersTest : public ::testing::Test {
 protected:
  pdfopen::context_scope m_Context;
};

TEST_F(PageLoadersTest, StockSpaces) {
  pdf_page_module* module = pdf_module_mgr::Get()->GetPageModule();
  ASSERT_NE(module, nullptr);
  const struct {
    int family;
    int components;
  } cases[] = {{PDFCS_DEVICEGRAY, 1},
               {PDFCS_DEVICERGB, 3},
               {PDFCS_DEVICECMYK, 4},
               {PDFCS_PATTERN, 1},
               {PDFCS_CALGRAY, 0},
               {0, 0},
               {12, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    pdf_colorspace* cs = module->GetStockCS(c.family);
    if (!c.components) {
      EXPECT_EQ(cs, nullptr);
      continue;
    }
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->GetFamily(), c.family);
    EXPECT_EQ(cs->CountComponents(), c.components);
    EXPECT_EQ(pdf_colorspace::GetStockCS(c.family), cs);
    cs->ReleaseCS();  // stock spaces stay
    EXPECT_EQ(module->GetStockCS(c.family), cs);
  }
}

TEST_F(PageLoadersTest, ColorSpaceNamesAndDefaults) {
  opened file(
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>"}).data);
  pdf_document* doc = file.doc();
  pdf_dictionary* resources = static_cast<pdf_dictionary*>(
      Parse("<< /ColorSpace << /DefaultRGB /DeviceGray /DefaultGray [/DeviceCMYK] >> >>"));
  const struct {
    const char* object;
    bool with_resources;
    int family;  // 0: null
  } cases[] = {
      {"/DeviceGray", false, PDFCS_DEVICEGRAY},
      {"/RGB", false, PDFCS_DEVICERGB},
      {"/CMYK", false, PDFCS_DEVICECMYK},
      {"/Pattern", true, PDFCS_PATTERN},
      {"/Lab", false, 0},
      {"[]", false, 0},
      {"[/DeviceRGB]", false, PDFCS_DEVICERGB},
      {"[[/DeviceRGB]]", false, 0},
      {"12", false, 0},
      // A default space given by a plain name is not followed.
      {"/DeviceRGB", true, PDFCS_DEVICERGB},
      {"/DeviceGray", true, PDFCS_DEVICECMYK},
      {"[/ICCBased 5 0 R]", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    pdf_object* obj = Parse(c.object, doc);
    ASSERT_NE(obj, nullptr);
    pdf_colorspace* cs = doc->LoadColorSpace(obj, c.with_resources ? resources : nullptr);
    if (c.family == 0)
      EXPECT_EQ(cs, nullptr);
    else
      EXPECT_EQ(cs, pdf_colorspace::GetStockCS(c.family));
    obj->Destroy();
  }
  EXPECT_EQ(doc->LoadColorSpace(nullptr), nullptr);
  resources->Destroy();
}

TEST_F(PageLoadersTest, FontFilesAreDecodedOnceAndDroppedWithThePageData) {
  opened file(BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>",
                        "<< /Length 5 /Length1 2147483647 /Length2 5 >>\nstream\nabcde\nendstream",
                        "<< /Length 4 /Filter /ASCIIHexDecode >>\nstream\n4142\nendstream"})
                  .data);
  pdf_document* doc = file.doc();
  pdf_stream* raw = static_cast<pdf_stream*>(doc->GetIndirectObject(3));
  pdf_stream* hex = static_cast<pdf_stream*>(doc->GetIndirectObject(4));
  ASSERT_EQ(raw->GetType(), PDFOBJ_STREAM);
  pdf_stream_acc* first = doc->LoadFontFile(raw);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string((const char*)first->GetData(), first->GetSize()), "abcde");
  EXPECT_EQ(doc->LoadFontFile(raw), first);
  pdf_stream_acc* decoded = doc->LoadFontFile(hex);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(std::string((const char*)decoded->GetData(), decoded->GetSize()), "AB");
  EXPECT_EQ(doc->GetPageData()->m_FontFileMap.GetCount(), 2);
  EXPECT_EQ(doc->LoadFontFile(nullptr), nullptr);
  // Clearing the page data releases the cached programs (the sanitizer
  // reports any leak) and starts empty.
  doc->ClearPageData();
  EXPECT_EQ(doc->GetPageData()->m_FontFileMap.GetCount(), 0);
  EXPECT_NE(doc->LoadFontFile(raw), nullptr);
}

}  // namespace
