// Page-object lists: editing, boxes, forms and the naming of new resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;
using pdftest::Parse;
using pdftest::Str;

// Checks ordered lists of page objects and how pages and forms register new resources under fresh
// names. The list tests edit by position and read the result back through Order, which identifies
// objects by their left edge. The resource tests build small PDFs from OnePage, load the page and
// pass an object to RealizeResource, which picks a name, stores the object in the category's
// dictionary and makes it indirect where needed. Later tests cover objects from a second document,
// long lists, saving and reopening, and cloning of forms.
class PageObjectsTest : public ::testing::Test {
 protected:
  pdfopen::context_scope m_Context;
};

// Writes the edges straight into a path object without points, since these tests need only a box.
// The result is a raw pointer that the caller must hand to a list or release.
pdf_pageobject* BoxObject(float l, float b, float r, float t) {
  pdf_pageobject* obj = pdf_pageobject::Create(PDFPAGE_PATH);
  obj->m_Left = l;
  obj->m_Bottom = b;
  obj->m_Right = r;
  obj->m_Top = t;
  return obj;
}

// The objects' left edges in list order, to name them.
std::vector<float> Order(const pdf_pageobjects& list) {
  std::vector<float> out;
  // GetNextObject returns the current object and moves pos forward; pos becomes null after the
  // last one, which ends the loop.
  VX_POSITION pos = list.GetFirstObjectPosition();
  while (pos) out.push_back(list.GetNextObject(pos)->m_Left);
  return out;
}

TEST_F(PageObjectsTest, InsertMoveReplaceRemove) {
  pdf_pageobjects list;
  // InsertObject places the new object after the given position, and a null position means the
  // head. The returned positions serve as handles for the edits further down.
  VX_POSITION a = list.InsertObject(nullptr, BoxObject(1, 0, 0, 0));
  VX_POSITION b = list.InsertObject(a, BoxObject(2, 0, 0, 0));
  VX_POSITION c = list.InsertObject(b, BoxObject(3, 0, 0, 0));
  EXPECT_EQ(Order(list), (std::vector<float>{1, 2, 3}));
  list.InsertObject(nullptr, BoxObject(0, 0, 0, 0));
  EXPECT_EQ(Order(list), (std::vector<float>{0, 1, 2, 3}));

  // Equal positions: nothing moves.
  EXPECT_EQ(list.MoveObject(b, b), b);
  EXPECT_EQ(Order(list), (std::vector<float>{0, 1, 2, 3}));
  // A null target moves to the head.
  c = list.MoveObject(c, nullptr);
  EXPECT_EQ(Order(list), (std::vector<float>{3, 0, 1, 2}));
  // The object moves to just after the target: 1 goes behind 2, turning 3, 0, 1, 2 into 3, 0, 2,
  // 1.
  a = list.MoveObject(a, b);
  EXPECT_EQ(Order(list), (std::vector<float>{3, 0, 2, 1}));

  pdf_pageobject* two = list.GetObjectAt(b);
  EXPECT_EQ(list.GetObjectIndex(two), 2);
  EXPECT_EQ(list.GetObjectByIndex(2), two);
  EXPECT_EQ(list.GetObjectByIndex(4), nullptr);
  EXPECT_EQ(list.GetObjectByIndex(-1), nullptr);
  // This object is never put in a list, so the test owns it and needs a deleter that calls
  // Release.
  std::unique_ptr<pdf_pageobject, void (*)(pdf_pageobject*)> foreign(
      BoxObject(9, 0, 0, 0), [](pdf_pageobject* o) { o->Release(); });
  EXPECT_EQ(list.GetObjectIndex(foreign.get()), -1);

  // The replacement takes over the place of the old object: index 2 changes from 2 to 7 and its
  // neighbours stay.
  list.ReplaceObject(b, BoxObject(7, 0, 0, 0));
  EXPECT_EQ(Order(list), (std::vector<float>{3, 0, 7, 1}));
  list.RemoveObject(a);
  EXPECT_EQ(Order(list), (std::vector<float>{3, 0, 7}));
  EXPECT_EQ(list.CountObjects(), 3);
}

TEST_F(PageObjectsTest, BoundingBoxAndProgress) {
  pdf_pageobjects list;
  // An empty list gives the default rectangle, not an inverted or huge one left over from starting
  // a union.
  EXPECT_TRUE(list.CalcBoundingBox() == pdf_rect());
  EXPECT_EQ(list.EstimateParseProgress(), 0);
  list.AddObject(BoxObject(10, 20, 30, 40));
  EXPECT_TRUE(list.CalcBoundingBox() == pdf_rect(10, 30, 20, 40));
  list.AddObject(BoxObject(-5, 25, 15, 60));
  // Each edge comes from whichever box reaches further: left -5 and top 60 from the second, right
  // 30 and bottom 20 from the first.
  EXPECT_TRUE(list.CalcBoundingBox() == pdf_rect(-5, 30, 20, 60));
  // The state is set by hand because nothing is parsed here; a finished list reports 100.
  list.m_ParseState = PDFPARSE_DONE;
  EXPECT_EQ(list.EstimateParseProgress(), 100);
}

TEST_F(PageObjectsTest, TransformReachesEveryObject) {
  pdf_pageobjects list;
  for (int i = 0; i < 3; i++) {
    pdf_pageobject_image* image =
        static_cast<pdf_pageobject_image*>(pdf_pageobject::Create(PDFPAGE_IMAGE));
    image->m_Matrix.Set(10, 0, 0, 10, (float)i * 10, 0);
    image->CalcBoundingBox();
    list.AddObject(image);
  }
  list.Transform(vx_matrix(2, 0, 0, 2, 1, 1));
  // The third image starts at 20..30 by 0..10. Doubling and adding 1 gives 41..61 by 1..21, so the
  // transform reached the last object and refreshed its box.
  EXPECT_TRUE(list.GetObjectByIndex(2)->GetBBox(nullptr) == vx_rect(41, 1, 61, 21));
}

// A one-page document with the page's extra entries and extra objects
// (numbered from 4).
std::vector<std::string> OnePage(const std::string& page_extra,
                                 const std::vector<std::string>& more = {}) {
  // The order fixes the object numbers the bodies refer to: 1 is the catalog, 2 the page tree, 3
  // the page. Inserting a body before the extras would break references such as 4 0 R in the
  // tests.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page_extra + " >>"};
  bodies.insert(bodies.end(), more.begin(), more.end());
  return bodies;
}

struct realize_case {
  const char* name;
  const char* page_extra;
  std::vector<std::string> more;
  const char* object;  // parsed against the document's table
  const char* category;
  const char* expected;
  // One for the object itself, one more when the page has no resource dictionary and that has to
  // be made as well, and none when an identical resource is reused.
  int objects_added;  // indirect objects the call adds
};

TEST_F(PageObjectsTest, RealizeResourceNames) {
  // The prefix follows the category and, for XObjects, the subtype; the number is the first one
  // free. With F0 and F1 taken the next font is F2. Patterns and properties share the prefix P,
  // which cannot clash because names need to be unique only within their category.
  const realize_case cases[] = {
      {"font already present is found",
       "/Resources << /Font << /F3 4 0 R >> >>",
       {"<< /Type /Font /BaseFont /Helvetica >>"},
       "<< /Type /Font /BaseFont /Helvetica >>",
       "Font",
       "F3",
       0},
      {"new font after F0 and F1",
       "/Resources << /Font << /F0 4 0 R /F1 4 0 R >> >>",
       {"<< /Type /Font /BaseFont /Times >>"},
       "<< /Type /Font /BaseFont /Courier >>",
       "Font",
       "F2",
       1},
      {"image XObject",
       "/Resources << >>",
       {},
       "<< /Subtype /Image /Width 1 >>",
       "XObject",
       "Im0",
       1},
      {"form XObject after FRM0",
       "/Resources << /XObject << /FRM0 4 0 R >> >>",
       {"<< /Subtype /Form /BBox [0 0 1 1] >>"},
       "<< /Subtype /Form /BBox [0 0 2 2] >>",
       "XObject",
       "FRM1",
       1},
      {"PostScript XObject", "", {}, "<< /Subtype /PS >>", "XObject", "PS0", 2},
      {"other XObject", "/Resources << >>", {}, "<< /Subtype /Other >>", "XObject", "X0", 1},
      {"graphics state", "/Resources << >>", {}, "<< /CA 0.5 >>", "ExtGState", "E0", 1},
      {"colour space",
       "/Resources << >>",
       {},
       "[/Indexed /DeviceRGB 1 <000000FFFFFF>]",
       "ColorSpace",
       "C0",
       1},
      {"pattern", "/Resources << >>", {}, "<< /PatternType 2 >>", "Pattern", "P0", 1},
      {"properties", "/Resources << >>", {}, "<< /MCID 1 >>", "Properties", "P0", 1},
      {"shading", "/Resources << >>", {}, "<< /ShadingType 2 >>", "Shading", "S0", 1},
      {"category not a dictionary is replaced",
       "/Resources << /Font 12 >>",
       {},
       "<< /Type /Font >>",
       "Font",
       "F0",
       1},
      // Object and resources both made: two objects.
      {"page without resources", "", {}, "<< /Type /Font >>", "Font", "F0", 2},
      {"inherited resources are used", "", {}, "<< /Type /Font >>", "Font", "F0", 2},
  };
  for (const realize_case& c : cases) {
    SCOPED_TRACE(c.name);
    opened file(BuildPdf(OnePage(c.page_extra, c.more)).data);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    pdf_object* obj = Parse(c.object, file.doc());
    // Read after the page is loaded and the object parsed, so the difference counts only what
    // RealizeResource adds.
    uint32_t before = file.doc()->GetLastObjNum();
    pdf_object* used = nullptr;
    vx_string name = page.RealizeResource(obj, nullptr, c.category, &used);
    EXPECT_EQ(Str(name), c.expected);
    EXPECT_EQ((int)(file.doc()->GetLastObjNum() - before), c.objects_added);
    ASSERT_NE(page.m_pResources, nullptr);
    pdf_dictionary* category = page.m_pResources->GetDict(c.category);
    ASSERT_NE(category, nullptr);
    pdf_object* stored = category->GetElementValue(name);
    ASSERT_NE(stored, nullptr);
    // The output argument reports the object that the name stands for, which on reuse is the
    // existing one and not the one passed in.
    EXPECT_EQ(stored, used);
    EXPECT_TRUE(stored->IsIdentical(obj));
    // On reuse the parsed object was not taken over and must be freed here. Otherwise it has
    // become an indirect object of the document, and destroying it would leave the resource
    // dictionary pointing at freed memory.
    if (c.objects_added == 0) {
      obj->Destroy();
    } else {
      EXPECT_EQ(stored, obj);
      EXPECT_NE(obj->GetObjNum(), 0u);
    }
    if (std::string(c.page_extra).empty()) {
      // The new resources are an indirect object the page refers to.
      pdf_object* ref = page.m_pFormDict->GetElement("Resources");
      ASSERT_NE(ref, nullptr);
      EXPECT_EQ(ref->GetType(), PDFOBJ_REFERENCE);
      EXPECT_EQ(ref->GetDirect(), page.m_pResources);
    }
  }
}

TEST_F(PageObjectsTest, FormWithoutResourcesRegistersIntoPageResources) {
  opened file(BuildPdf(OnePage("/Resources << /Font << /F0 4 0 R >> >>",
                               {"<< /Type /Font /BaseFont /A >>",
                                "<< /Subtype /Form /Length 0 >>\nstream\n\nendstream"}))
                  .data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  pdf_stream* stream = static_cast<pdf_stream*>(file.doc()->GetIndirectObject(5));
  ASSERT_EQ(stream->GetType(), PDFOBJ_STREAM);
  pdf_form form(file.doc(), page.m_pResources, stream);
  // A form without a /Resources entry falls back on the dictionary passed to its constructor,
  // sharing the pointer. Names it registers must therefore avoid those of the page: F0 is taken,
  // so the new font is F1.
  EXPECT_EQ(form.m_pResources, page.m_pResources);
  vx_string name = form.RealizeResource(Parse("<< /Type /Font /BaseFont /B >>", file.doc()),
                                        nullptr, "Font", nullptr);
  EXPECT_EQ(Str(name), "F1");
  EXPECT_NE(page.m_pResources->GetDict("Font")->GetElementValue("F1"), nullptr);
  // Registration must not give the form a dictionary of its own, which would hide the page's
  // resources from its content.
  EXPECT_FALSE(stream->GetDict()->KeyExist("Resources"));
}

TEST_F(PageObjectsTest, LongListsNameThroughOneScan) {
  opened file(BuildPdf(OnePage("/Resources << /Font << /F0 4 0 R /F1 4 0 R /F10 4 0 R >> >>",
                               {"<< /Type /Font /BaseFont /Helvetica >>"}))
                  .data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  // The number of page objects, not of resources, switches RealizeResource to the naming helper;
  // 5000 is enough for that.
  for (int i = 0; i < 5000; i++) page.AddObject(pdf_pageobject::Create(PDFPAGE_PATH));
  // F0 and F1 occur in existing keys, so F2 becomes the base. The first call returns the base
  // itself, and later ones append a counter to it: 1, then 2.
  const char* expected[] = {"F2", "F21", "F22"};
  for (const char* want : expected) {
    SCOPED_TRACE(want);
    pdf_object* font = Parse("<< /Type /Font /BaseFont /Helvetica >>", file.doc());
    // Long lists do not search: an identical font is registered again.
    EXPECT_EQ(Str(page.RealizeResource(font, nullptr, "Font", nullptr)), want);
  }
  EXPECT_NE(page.m_pResourceNaming, nullptr);
  // Three fonts from the file plus three registered here, though all have the same content.
  EXPECT_EQ(page.m_pResources->GetDict("Font")->GetCount(), 6);
}

TEST_F(PageObjectsTest, ResourceNamingBaseAvoidsSubstrings) {
  pdf_resource_naming naming;
  pdf_dictionary* empty = new pdf_dictionary;
  EXPECT_EQ(Str(naming.GetName(empty, "Font")), "F0");
  // The dictionary is still empty, so the second name differs because of the helper's own counter
  // and not because of a lookup.
  EXPECT_EQ(Str(naming.GetName(empty, "Font")), "F01");
  // A base is rejected when it occurs anywhere in a key: E0 is inside XE0Y, E1 is a key, E2 is
  // inside AE2 and E3 inside E30, which leaves E4. Any key that starts with the base would contain
  // it, so base plus counter cannot match an existing key.
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(Parse("<< /XE0Y 1 /E1 2 /AE2 3 /E30 4 >>"));
  EXPECT_EQ(Str(naming.GetName(dict, "ExtGState")), "E4");
  EXPECT_EQ(Str(naming.GetName(dict, "ExtGState")), "E41");
  empty->Destroy();
  dict->Destroy();
}

TEST_F(PageObjectsTest, ImageColorSpaceAndNestedObjectsBecomeIndirect) {
  opened file(BuildPdf(OnePage("/Resources << >>")).data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  pdf_dictionary* image_dict = static_cast<pdf_dictionary*>(
      Parse("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
            "/ColorSpace [/Indexed /DeviceRGB 0 <FF0000>] /Length 1 >>",
            file.doc()));
  unsigned char* data = (unsigned char*)VX_AllocMemory(1);
  data[0] = 0;
  pdf_stream* image = new pdf_stream(data, 1, image_dict);
  EXPECT_EQ(Str(page.RealizeResource(image, nullptr, "XObject", nullptr)), "Im0");
  // The space is a named resource, and the image refers to it.
  pdf_dictionary* spaces = page.m_pResources->GetDict("ColorSpace");
  ASSERT_NE(spaces, nullptr);
  pdf_object* cs = spaces->GetElementValue("C0");
  ASSERT_NE(cs, nullptr);
  // GetElement shows the stored reference, while GetElementValue follows it to the array
  // registered as C0. Comparing both proves that the image and the resource dictionary share one
  // object.
  EXPECT_EQ(image_dict->GetElement("ColorSpace")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(image_dict->GetElementValue("ColorSpace"), cs);

  pdf_object* font = Parse(
      "<< /Type /Font /FontDescriptor << /Type /FontDescriptor /Flags 32 >> "
      "/Widths [1 2] >>",
      file.doc());
  EXPECT_EQ(Str(page.RealizeResource(font, nullptr, "Font", nullptr)), "F0");
  pdf_dictionary* font_dict = static_cast<pdf_dictionary*>(font);
  // The descriptor was parsed as a direct dictionary inside the font; registering the font moved
  // it out and left a reference. Reading Flags through GetDict shows that the reference resolves.
  EXPECT_EQ(font_dict->GetElement("FontDescriptor")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(font_dict->GetDict("FontDescriptor")->GetInteger("Flags"), 32);
  // Arrays are not dictionaries or streams: they stay direct.
  EXPECT_EQ(font_dict->GetElement("Widths")->GetType(), PDFOBJ_ARRAY);
}

TEST_F(PageObjectsTest, ImportedObjectIsCopiedIn) {
  opened source(BuildPdf(OnePage("", {"<< /Type /Font /BaseFont /Src /Encoding 5 0 R >>",
                                      "<< /Type /Encoding /Differences [1 /a] >>"}))
                    .data);
  opened target(BuildPdf(OnePage("/Resources << >>")).data);
  pdf_page page;
  page.Load(target.doc(), target.doc()->GetPage(0), FALSE);
  // Passing this map is what allows an object from another document. It relates object numbers of
  // the source to those of the target, so references inside the copied object can be rewritten.
  pdf_objnum_import_map numbers;
  pdf_object* used = nullptr;
  vx_string name =
      page.RealizeResource(source.doc()->GetIndirectObject(4), &numbers, "Font", &used);
  EXPECT_EQ(Str(name), "F0");
  ASSERT_NE(used, nullptr);
  // The target gets its own copy; storing the source's pointer would tie the page to a document
  // that may be closed first.
  EXPECT_NE(used, source.doc()->GetIndirectObject(4));
  pdf_dictionary* copy = static_cast<pdf_dictionary*>(used);
  EXPECT_EQ(Str(copy->GetString("BaseFont")), "Src");
  // The font refers to its encoding as 5 0 R, a number of the source file. Finding the dictionary
  // through the copy shows that referenced objects are brought along too.
  ASSERT_NE(copy->GetDict("Encoding"), nullptr);
  EXPECT_EQ(copy->GetDict("Encoding")->GetArray("Differences")->GetCount(), 2);
}

TEST_F(PageObjectsTest, ForeignObjectWithoutImportMapIsRefused) {
  opened source(BuildPdf(OnePage("", {"<< /Type /Font /BaseFont /Src >>"})).data);
  opened target(BuildPdf(OnePage("/Resources << >>")).data);
  pdf_page page;
  page.Load(target.doc(), target.doc()->GetPage(0), FALSE);
  // Compared after both calls: the refusal must not use up a number, and neither must registering
  // an object that already has one in this document.
  uint32_t last = target.doc()->GetLastObjNum();
  EXPECT_TRUE(
      page.RealizeResource(source.doc()->GetIndirectObject(4), nullptr, "Font", nullptr).IsEmpty());
  EXPECT_EQ(target.doc()->GetLastObjNum(), last);
  pdf_dictionary* fonts = page.m_pResources->GetDict("Font");
  // Both outcomes are accepted, as the category dictionary may be created before the object is
  // refused, but it must hold no entry.
  EXPECT_TRUE(fonts == nullptr || fonts->GetCount() == 0);
  // The target's own indirect objects register under their number.
  EXPECT_EQ(
      Str(page.RealizeResource(target.doc()->GetIndirectObject(3), nullptr, "XObject", nullptr)),
      "X0");
  EXPECT_EQ(target.doc()->GetLastObjNum(), last);
}

TEST_F(PageObjectsTest, FindColorSpaceNames) {
  opened file(BuildPdf(OnePage("/Resources << >>")).data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  const struct {
    int family;
    const char* name;
  } cases[] = {{PDFCS_DEVICEGRAY, "DeviceGray"},
               {PDFCS_DEVICERGB, "DeviceRGB"},
               {PDFCS_DEVICECMYK, "DeviceCMYK"},
               {PDFCS_PATTERN, "Pattern"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stock spaces are known by their family names and need no entry in the resources, which the
    // count of 0 below confirms.
    EXPECT_EQ(Str(page.FindCSName(pdf_colorspace::GetStockCS(c.family))), c.name);
  }
  // CalGray depends on parameters such as a white point, so no single shared instance exists for
  // it.
  EXPECT_EQ(pdf_colorspace::GetStockCS(PDFCS_CALGRAY), nullptr);
  EXPECT_EQ(page.m_pResources->GetCount(), 0);
}

TEST_F(PageObjectsTest, SavedIncrementallyPassesQpdfCheck) {
  // A missing tool fails the test instead of skipping it, so the file check cannot drop out
  // unnoticed.
  ASSERT_TRUE(vxtest::HaveTool("qpdf")) << "qpdf is needed";
  std::string path = docdata::WriteBuilt(
      "realize.pdf", OnePage("", {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
  std::string names;
  {
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    pdf_object* font = Parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Type /Encoding "
        "/Differences [65 /B] >> >>",
        file.doc());
    // The page starts without resources, so this first call also creates the dictionary that the
    // next two calls extend.
    names += Str(page.RealizeResource(font, nullptr, "Font", nullptr)) + " ";
    pdf_dictionary* form_dict = static_cast<pdf_dictionary*>(
        Parse("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>", file.doc()));
    pdf_stream* form = new pdf_stream(nullptr, 0, form_dict);
    names += Str(page.RealizeResource(form, nullptr, "XObject", nullptr)) + " ";
    names += Str(page.RealizeResource(Parse("<< /CA 0.5 >>"), nullptr, "ExtGState", nullptr));
    // The changes are appended to the file at the same path, so the rewritten page must replace
    // the older one when the file is read.
    ASSERT_TRUE(docdata::SaveIncremental(file.doc(), path));
  }
  EXPECT_EQ(names, "F0 FRM0 E0");
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");
  pdfopen::open_file reopened(path);
  ASSERT_TRUE(reopened.ok());
  pdf_page page;
  page.Load(reopened.doc(), reopened.doc()->GetPage(0), FALSE);
  ASSERT_NE(page.m_pResources, nullptr);
  // Starting again from the reopened file proves that the page, its new resource dictionary and
  // the registered objects were all written and still refer to each other.
  pdf_dictionary* font = page.m_pResources->GetDict("Font")->GetDict("F0");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Str(font->GetString("BaseFont")), "Courier");
  EXPECT_NE(font->GetDict("Encoding"), nullptr);
  EXPECT_NE(page.m_pResources->GetDict("XObject")->GetStream("FRM0"), nullptr);
  EXPECT_NE(page.m_pResources->GetDict("ExtGState")->GetDict("E0"), nullptr);
}

TEST_F(PageObjectsTest, FormResourcesFlagsAndClone) {
  opened file(BuildPdf(OnePage("/Resources << /Font << >> >>",
                               {"<< /Subtype /Form /Resources << /XObject << >> >> /Group << /S "
                                "/Transparency /K true >> /Length 0 >>\nstream\n\nendstream",
                                "<< /Subtype /Form /Length 0 >>\nstream\n\nendstream"}))
                  .data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  pdf_stream* own = static_cast<pdf_stream*>(file.doc()->GetIndirectObject(4));
  pdf_stream* bare = static_cast<pdf_stream*>(file.doc()->GetIndirectObject(5));
  pdf_form form(file.doc(), page.m_pResources, own);
  // The /Group entry with /S /Transparency sets the group flag and its /K true adds knockout; the
  // stream without /Group below gives 0.
  EXPECT_EQ(form.m_Transparency, PDFTRANS_GROUP | PDFTRANS_KNOCKOUT);
  // A form's own dictionary takes precedence, but the page's is kept beside it in
  // m_pPageResources.
  EXPECT_EQ(form.m_pResources, own->GetDict()->GetDict("Resources"));
  EXPECT_EQ(form.m_pPageResources, page.m_pResources);
  pdf_form plain(file.doc(), page.m_pResources, bare);
  EXPECT_EQ(plain.m_Transparency, 0);
  EXPECT_EQ(plain.m_pResources, page.m_pResources);

  form.AddObject(BoxObject(1, 2, 3, 4));
  form.AddObject(BoxObject(5, 6, 7, 8));
  // Both values are changed from their defaults so that the clone's 0 and PDFPARSE_NOTSTARTED show
  // a reset and not just an untouched field.
  form.m_bBackgroundAlphaNeeded = 1;
  form.m_ParseState = PDFPARSE_DONE;
  std::unique_ptr<pdf_form> clone(form.Clone());
  // The stream is shared by pointer, while the page objects are duplicated in the same order. The
  // clone therefore has its objects although its parse state says that parsing has not begun.
  EXPECT_EQ(clone->m_pFormStream, own);
  EXPECT_EQ(clone->m_Transparency, form.m_Transparency);
  EXPECT_EQ(clone->m_bBackgroundAlphaNeeded, 0);
  EXPECT_EQ(clone->GetParseState(), PDFPARSE_NOTSTARTED);
  ASSERT_EQ(clone->CountObjects(), 2);
  EXPECT_NE(clone->GetObjectByIndex(0), form.GetObjectByIndex(0));
  EXPECT_EQ(Order(*clone), (std::vector<float>{1, 5}));
}

}  // namespace
