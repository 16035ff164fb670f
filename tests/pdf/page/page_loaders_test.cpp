// The document's cached resource loaders and the page module's stock spaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/pdf_font.h"
#include "pdf/pdf_pattern.h"

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;
using pdftest::Parse;

// Checks that the document hands out the same loaded object when asked again for the same
// resource, and never one that belongs to a freed resource. It covers the page module's stock
// colour spaces, colour space lookup by name and through resource defaults, the font file cache,
// and the fonts, colour spaces and patterns made from parsed dictionaries. The last test covers
// the identity numbers of PDF objects. Documents are built in memory with just the objects a test
// needs.
class PageLoadersTest : public ::testing::Test {
 protected:
  // Declared in the fixture so that it is there before a test opens its document and still there
  // when that document is closed.
  pdfopen::context_scope m_Context;
};

TEST_F(PageLoadersTest, StockSpaces) {
  pdf_page_module* module = pdf_module_mgr::Get()->GetPageModule();
  ASSERT_NE(module, nullptr);
  const struct {
    int family;
    // 0 marks a family without a stock space; the loop then expects null and goes on.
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
    // The static lookup and the module must give the same pointer, since other code compares stock
    // spaces by address.
    EXPECT_EQ(pdf_colorspace::GetStockCS(c.family), cs);
    cs->ReleaseCS();  // stock spaces stay
    EXPECT_EQ(module->GetStockCS(c.family), cs);
  }
}

TEST_F(PageLoadersTest, ColorSpaceNamesAndDefaults) {
  // A catalog and an empty page tree are enough, as only the document's loader is used.
  opened file(
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>"}).data);
  pdf_document* doc = file.doc();
  // One default is a plain name and the other an array. Only the array form takes effect, so with
  // these resources DeviceGray loads as DeviceCMYK while DeviceRGB stays itself.
  pdf_dictionary* resources = static_cast<pdf_dictionary*>(
      Parse("<< /ColorSpace << /DefaultRGB /DeviceGray /DefaultGray [/DeviceCMYK] >> >>"));
  const struct {
    const char* object;
    // Decides whether the defaults above are in play. DeviceGray appears in both forms and gives a
    // different space in each.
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
    // An array needs a name as its first element, so [[/DeviceRGB]] gives null. The ICCBased row
    // refers to object 5, which this two-object file does not have.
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
  // Bodies are numbered from 1, so the two streams are objects 3 and 4. Length1 is the largest
  // 32-bit signed integer and adding Length2 would overflow it, yet the data must come back as the
  // five bytes of the stream.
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
  // A second request returns the cached object and does not decode again. Together with the other
  // stream this makes two map entries, not three.
  EXPECT_EQ(doc->LoadFontFile(raw), first);
  pdf_stream_acc* decoded = doc->LoadFontFile(hex);
  ASSERT_NE(decoded, nullptr);
  // The hex digits 41 and 42 decode to A and B, so the cache holds decoded data.
  EXPECT_EQ(std::string((const char*)decoded->GetData(), decoded->GetSize()), "AB");
  EXPECT_EQ(doc->GetPageData()->m_FontFileMap.GetCount(), 2);
  EXPECT_EQ(doc->LoadFontFile(nullptr), nullptr);
  // Clearing the page data releases the cached programs (the sanitizer
  // reports any leak) and starts empty.
  doc->ClearPageData();
  EXPECT_EQ(doc->GetPageData()->m_FontFileMap.GetCount(), 0);
  EXPECT_NE(doc->LoadFontFile(raw), nullptr);
}

// Resources freed and parsed again, over and over: the next dictionary or
// array often lands at the freed one's address, and the document's caches
// must still hand back what was made of the object now asked about, never
// of the one freed. Each round alternates two kinds of each resource.
TEST_F(PageLoadersTest, FreedAndReloadedResourcesNeverGetAnotherObjectsValue) {
  opened file(
      BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>"}).data);
  pdf_document* doc = file.doc();
  ASSERT_NE(doc, nullptr);
  // The two kinds differ in font type, colour space family and pattern type. A stale entry from
  // the round before would therefore give a wrong value and not pass by chance.
  const struct {
    const char* font;
    int font_type;
    const char* space;
    int family;
    const char* pattern;
    int pattern_type;
  } kinds[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", PDFFONT_TYPE1,
       "[/Indexed /DeviceRGB 1 <000000FFFFFF>]", PDFCS_INDEXED,
       "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 >>", 1},
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 500] "
       "/FirstChar 65 /LastChar 65 /Widths [500] /CharProcs << >> >>",
       PDFFONT_TYPE3, "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", PDFCS_CALRGB,
       "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
       "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>",
       2},
  };
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    const auto& k = kinds[round % 2];
    // Freed at the end of each round while the document and its caches live on. That lets the next
    // round's objects land at the same addresses.
    std::unique_ptr<pdf_object, pdftest::destroyer> font(Parse(k.font, doc));
    std::unique_ptr<pdf_object, pdftest::destroyer> space(Parse(k.space, doc));
    std::unique_ptr<pdf_object, pdftest::destroyer> pattern(Parse(k.pattern, doc));
    ASSERT_TRUE(font && space && pattern);
    pdf_font* loaded = doc->LoadFont(font->GetDict());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFontType(), k.font_type);
    // The loaded font must point to this round's dictionary; the type alone would not prove that.
    EXPECT_EQ(loaded->GetFontDict(), font.get());
    // Within one round the cache still has to work: the same dictionary gives the same font.
    EXPECT_EQ(doc->LoadFont(font->GetDict()), loaded);
    pdf_colorspace* cs = doc->LoadColorSpace(space.get(), nullptr);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->GetFamily(), k.family);
    pdf_pattern* pat = doc->LoadPattern(pattern.get(), FALSE);
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->m_PatternType, k.pattern_type);
    EXPECT_EQ(pat->m_pPatternObj, pattern.get());
  }
}

// Identities: every dictionary, array and stream has its own, a copy
// included; other kinds have none.
TEST_F(PageLoadersTest, ObjectIdentities) {
  std::unique_ptr<pdf_object, pdftest::destroyer> dict(Parse("<< /A [1 2] /B 3 /C /N >>"));
  ASSERT_TRUE(dict);
  std::unique_ptr<pdf_object, pdftest::destroyer> copy(dict->Clone());
  // Points into dict and is not owned here, so it is valid only as long as dict is.
  pdf_object* array = dict->GetDict()->GetElement("A");
  EXPECT_NE(dict->GetIdentity(), 0u);
  EXPECT_NE(array->GetIdentity(), 0u);
  EXPECT_NE(dict->GetIdentity(), array->GetIdentity());
  EXPECT_NE(copy->GetIdentity(), dict->GetIdentity());
  // Cloning goes down into the elements: the array inside the copy is a new object with its own
  // number.
  EXPECT_NE(copy->GetDict()->GetElement("A")->GetIdentity(), array->GetIdentity());
  // 0 means that an object has no identity. B is a number and C a name.
  EXPECT_EQ(dict->GetDict()->GetElement("B")->GetIdentity(), 0u);
  EXPECT_EQ(dict->GetDict()->GetElement("C")->GetIdentity(), 0u);
  std::unique_ptr<pdf_object, pdftest::destroyer> stream(
      Parse("<< /Length 2 >>\nstream\nab\nendstream"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetType(), PDFOBJ_STREAM);
  EXPECT_NE(stream->GetIdentity(), 0u);
  // A stream and the dictionary it carries count as two objects.
  EXPECT_NE(stream->GetIdentity(), stream->GetDict()->GetIdentity());
}

}  // namespace
