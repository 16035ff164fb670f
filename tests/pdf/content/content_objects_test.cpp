// Form XObjects (nesting, self-drawing forms, box clips), shadings, marked
// content, Type 3 fonts and glyphs, and the progressive parser.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf/pdf_type3font.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "vx/vx_pause.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;

// Length counts the data alone, not the newline added before endstream, so Stream("", "/F Do")
// writes /Length 5. A dict that carries its own /Length would end up with two.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A document of one page whose objects 4 on are the given bodies; the
// page's resources and contents are given as written.
std::string PageDoc(const std::string& resources, const std::string& contents,
                    const std::vector<std::string>& more) {
  // Position in the vector sets the object number: the catalog is 1, the page tree 2 and the page
  // 3, so more[0] becomes object 4. The "4 0 R" and "5 0 R" references written by the tests rely
  // on this order, and another fixed body here would shift them all.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
          " /Contents " + contents + " >>"};
  // The contents string goes into the page dictionary unchanged, which lets a caller pass one
  // reference, an array of references, or a value that is no stream at all.
  bodies.insert(bodies.end(), more.begin(), more.end());
  return BuildPdf(bodies).data;
}

// Loads and parses page 0 within the constructor, so a test can read the object list as soon as it
// has one. The order of the members matters: the context is built first and destroyed last, and
// the page goes away before the document it was loaded from.
struct parsed_page {
  explicit parsed_page(const std::string& data, const pdf_parse_options* options = nullptr)
      : file(data) {
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    page.ParseContent(options);
  }
  pdfopen::context_scope context;
  opened file;
  pdf_page page;
};

// Copies the list's pointers so that tests can index them. The objects still belong to the list,
// so Objects(&p.page)[0] stays usable after the temporary vector is gone, but not after the page
// is.
std::vector<pdf_pageobject*> Objects(const pdf_pageobjects* list) {
  std::vector<pdf_pageobject*> out;
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) out.push_back(list->GetNextObject(pos));
  return out;
}

// How deep form objects nest, counting lists that hold anything.
int FormDepth(const pdf_pageobjects* list) {
  // Only forms are followed; paths, text and shadings leave the depth at 0. A page whose form
  // holds a path and a second form with a path gives 1 + (1 + 0) = 2.
  int depth = 0;
  for (pdf_pageobject* obj : Objects(list)) {
    if (obj->m_Type != PDFPAGE_FORM) continue;
    pdf_form* form = static_cast<pdf_pageobject_form*>(obj)->m_pForm;
    // A form object with a null or empty list adds nothing. This is what lets the tests tell a
    // form whose content was parsed from one whose content was skipped.
    if (form && form->CountObjects()) depth = std::max(depth, 1 + FormDepth(form));
  }
  return depth;
}

// ------------------------------------------------------------------ forms

TEST(ContentForms, PlacementMatrixAndBoxClip) {
  // The page moves the origin to (100, 50), the form scales by 2, and its box is 10 by 10 in the
  // form's own units. The two rectangles, 5 and 50 wide, fall on either side of that box.
  parsed_page p(PageDoc("<< /XObject << /Fm 5 0 R >> >>", "4 0 R",
                        {Stream("", "q 1 0 0 1 100 50 cm /Fm Do Q"),
                         Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
                                "/Matrix [2 0 0 2 0 0]",
                                "0 0 5 5 re f 0 0 50 50 re f")}));
  std::vector<pdf_pageobject*> objs = Objects(&p.page);
  ASSERT_EQ(objs.size(), 1u);
  ASSERT_EQ(objs[0]->m_Type, PDFPAGE_FORM);
  pdf_pageobject_form* form = static_cast<pdf_pageobject_form*>(objs[0]);
  // The form object holds the matrix in force at Do, while the form's own Matrix shows up on the
  // inner objects instead. Code that places inner objects has to combine the two.
  EXPECT_FLOAT_EQ(form->m_Matrix.e, 100);
  EXPECT_FLOAT_EQ(form->m_Matrix.f, 50);
  std::vector<pdf_pageobject*> inner = Objects(form->m_pForm);
  ASSERT_EQ(inner.size(), 2u);
  // Inside the form the CTM starts at its Matrix.
  EXPECT_FLOAT_EQ(static_cast<pdf_pageobject_path*>(inner[0])->m_Matrix.a, 2);
  // The first path lies inside the box and loses its clip; the second does
  // not.
  EXPECT_EQ(inner[0]->m_ClipPath.GetPathCount(), 0);
  // The 50 by 50 rectangle reaches past the 10 by 10 box, so the box has to remain as its one clip
  // path.
  EXPECT_EQ(inner[1]->m_ClipPath.GetPathCount(), 1);
}

// The three documents cover a form drawing itself, with forms kept as objects and with forms
// merged into the page, and two forms drawing each other.
TEST(ContentForms, SelfDrawingFormsEnd) {
  // Each form draws itself many times (and one draws the other): without
  // a check, every level would repeat every draw down to the nesting limit.
  std::string self_many = "0 0 1 1 re f";
  // Thirty further draws make an unchecked recursion show itself: two levels would already cost 30
  // * 30 = 900 draws, and each further level multiplies that by 30.
  for (int i = 0; i < 30; i++) self_many += " /Self Do";
  const struct {
    const char* name;
    // With 1 the page receives a form object that holds the path, giving depth 1. With 0 the
    // form's path lands directly in the page's list, so the depth is 0 although the page still
    // counts one object.
    int separate;   // forms as objects
    int depth;      // nesting of non-empty form lists
    int top_count;  // objects of the page
  } cases[] = {
      {"objects", 1, 1, 1},
      {"inline", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_parse_options options;
    // Set before parsed_page is built, because its constructor runs the whole parse.
    options.m_bSeparateForm = c.separate;
    parsed_page p(
        PageDoc("<< /XObject << /Self 5 0 R >> >>", "4 0 R",
                {Stream("", "/Self Do"), Stream("/Subtype /Form /BBox [0 0 10 10] "
                                                "/Resources << /XObject << /Self 5 0 R >> >>",
                                                self_many)}),
        &options);
    // Depth 1 means that the outer draw was parsed and the draws of /Self inside it put nothing
    // into a list of their own.
    EXPECT_EQ(FormDepth(&p.page), c.depth);
    EXPECT_EQ(p.page.CountObjects(), c.top_count);
  }
  // A draws B, which draws A again: A's second draw is skipped.
  parsed_page p(
      PageDoc("<< /XObject << /A 5 0 R >> >>", "4 0 R",
              {Stream("", "/A Do"),
               Stream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /B 6 0 R >> >>",
                      "0 0 1 1 re f /B Do /B Do"),
               Stream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /A 5 0 R >> >>",
                      "0 0 2 2 re f /A Do")}));
  // A's list holds a path and B's forms, and B's list holds a path, which makes two levels. B may
  // be drawn twice by A, since neither draw is inside the other; only the return to A is cut off.
  EXPECT_EQ(FormDepth(&p.page), 2);
}

TEST(ContentForms, NestingStopsAtTheLimit) {
  // Forms 5 .. 29 each draw the next one: content parsed 18 levels down is
  // skipped.
  std::vector<std::string> bodies = {Stream("", "/F Do")};
  // The first body is object 4, so the form pushed for n is object n and its /F names object n +
  // 1. The loop makes 25 forms, well past the limit.
  for (int n = 5; n < 30; n++)
    bodies.push_back(Stream("/Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /F " +
                                std::to_string(n + 1) + " 0 R >> >>",
                            "0 0 1 1 re f /F Do"));
  // Object 30 ends the chain: it paints and draws no further form, so every /F in the document
  // resolves.
  bodies.push_back(Stream("/Subtype /Form /BBox [0 0 10 10]", "0 0 1 1 re f"));
  parsed_page p(PageDoc("<< /XObject << /F 5 0 R >> >>", "4 0 R", bodies));
  // The page is level 0 and form 5 is level 1, so form 21 at level 17 is the last one with
  // content. Form 22 would be parsed at level 18 and stays empty, which FormDepth does not count.
  EXPECT_EQ(FormDepth(&p.page), 17);
}

TEST(ContentForms, TransparencyGroupStartsOpaque) {
  // Alpha 0.5 and Multiply are set before the group is drawn, so both would reach the inner path
  // if the group simply inherited the graphics state.
  parsed_page p(PageDoc(
      "<< /XObject << /G 5 0 R >> /ExtGState << /H << /ca 0.5 /BM /Multiply "
      ">> >> >>",
      "4 0 R",
      {Stream("", "/H gs /G Do"),
       Stream("/Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >>", "0 0 1 1 re f")}));
  pdf_pageobject_form* form = static_cast<pdf_pageobject_form*>(Objects(&p.page)[0]);
  pdf_pageobject* inner = Objects(form->m_pForm)[0];
  // The group's opacity belongs to the group as a whole. Were the path to keep 0.5 as well,
  // applying both would give 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(inner->m_GeneralState->m_FillAlpha, 1);
  EXPECT_EQ(inner->m_GeneralState->m_BlendType, PDF_BLEND_NORMAL);
  // The form object itself carries the group's opacity.
  EXPECT_FLOAT_EQ(form->m_GeneralState->m_FillAlpha, 0.5f);
}

TEST(ContentForms, MissingResourcesPlaceNothing) {
  // The resource dictionary is empty, so both the form and the shading lookup fail. The rectangle
  // after them shows that parsing carries on.
  parsed_page p(PageDoc("<< >>", "4 0 R", {Stream("", "/Nope Do /Nope sh 0 0 1 1 re f")}));
  ASSERT_EQ(p.page.CountObjects(), 1);
  EXPECT_EQ(Objects(&p.page)[0]->m_Type, PDFPAGE_PATH);
}

// ------------------------------------------------------------------ marked content

TEST(ContentMarks, SequencesAndProperties) {
  // Each content string paints one path per entry of marks, so the counts show how the open
  // sequences change from path to path.
  const struct {
    const char* content;
    std::vector<int> marks;  // mark count of each path in order
    // Names of the first mark, item 0, for the leading paths. The list may be shorter than marks,
    // since a path outside every sequence has no name to compare.
    std::vector<std::string> first_names;
  } cases[] = {
      {"/Span <</MCID 3>> BDC 0 0 1 1 re f EMC 0 0 1 1 re f", {1, 0}, {"Span"}},
      // A named property list that is missing adds no mark, so the EMC
      // closes the enclosing sequence.
      {"/P BMC /X /Missing BDC 0 0 1 1 re f EMC 0 0 1 1 re f", {1, 0}, {"P"}},
      {"/P BMC /OC /oc1 BDC 0 0 1 1 re f EMC 0 0 1 1 re f EMC 0 0 1 1 re f", {2, 1, 0}, {"P", "P"}},
      // EMC without a sequence does nothing.
      {"EMC 0 0 1 1 re f", {0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // Only oc1 is defined as a property list. In the second case /Missing therefore pushes
    // nothing: the path carries P alone, and the one EMC takes P away, giving 1 and then 0.
    parsed_page p(PageDoc("<< /Properties << /oc1 << /Type /OCG /Name (L) >> >> >>", "4 0 R",
                          {Stream("", c.content)}));
    std::vector<pdf_pageobject*> objs = Objects(&p.page);
    ASSERT_EQ(objs.size(), c.marks.size());
    for (size_t i = 0; i < objs.size(); i++) {
      // An object painted outside any sequence may have no mark data at all, so the null check has
      // to come before CountItems.
      int count = objs[i]->m_ContentMark.IsNull() ? 0 : objs[i]->m_ContentMark->CountItems();
      EXPECT_EQ(count, c.marks[i]) << i;
      if (i < c.first_names.size() && count) {
        // Item 0 is the outermost sequence: in the nested case, with both P and OC open, it is
        // still P.
        EXPECT_STREQ(objs[i]->m_ContentMark->GetItem(0).GetName().c_str(),
                     c.first_names[i].c_str());
      }
    }
  }
  parsed_page p(PageDoc("<< >>", "4 0 R", {Stream("", "/Span <</MCID 7>> BDC 0 0 1 1 re f EMC")}));
  // The MCID comes from the dictionary written inline in the content, with no entry in the page's
  // resources.
  EXPECT_EQ(Objects(&p.page)[0]->m_ContentMark->GetMCID(), 7);
}

// ------------------------------------------------------------------ shadings

TEST(ContentShadings, BoxFromClipOrParserBox) {
  // The axis runs only from x = 0 to x = 1 and sets no Extend. A box reaching 200 or 40 therefore
  // cannot have come from Coords.
  const char* shading =
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>";
  const struct {
    const char* content;
    // Expected horizontal edges. For the clipped case, the rectangle starts at 10 and is 30 wide,
    // so it ends at 10 + 30 = 40.
    float left, right;
  } cases[] = {
      // No clip: the page box.
      {"/S sh", 0, 200},
      {"10 20 30 40 re W n /S sh", 10, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    parsed_page p(PageDoc(std::string("<< /Shading << /S ") + shading + " >> >>", "4 0 R",
                          {Stream("", c.content)}));
    std::vector<pdf_pageobject*> objs = Objects(&p.page);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0]->m_Type, PDFPAGE_SHADING);
    // The comparison has a tolerance because the edges are computed as floating point numbers.
    EXPECT_NEAR(objs[0]->m_Left, c.left, 1e-3);
    EXPECT_NEAR(objs[0]->m_Right, c.right, 1e-3);
  }
}

// ------------------------------------------------------------------ Type 3

class Type3Test : public ::testing::Test {
 protected:
  // Loads a Type 3 font dictionary (object 4) of a document whose objects
  // 5 on are the given bodies.
  pdf_type3_font* Load(const std::string& font, const std::vector<std::string>& more = {}) {
    // The empty third body only fills a number so that the font becomes object 4. The page tree
    // has no pages, since fonts are loaded here without one.
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 0 /Kids [] >>", "<< >>", font};
    bodies.insert(bodies.end(), more.begin(), more.end());
    // Replaces the document of any earlier Load, so a font or glyph pointer taken before this call
    // must not be used afterwards.
    m_File.reset(new opened(BuildPdf(bodies).data));
    pdf_object* dict = m_File->doc()->GetIndirectObject(4);
    pdf_font* loaded = m_File->doc()->LoadFont(dict ? dict->GetDict() : nullptr);
    // The type is checked before the downcast. Callers get nullptr for a font that fails to load
    // as well as for one of another type, and assert on it before use.
    if (!loaded || loaded->GetFontType() != PDFFONT_TYPE3) return nullptr;
    return static_cast<pdf_type3_font*>(loaded);
  }
  // Declared before m_File, so the context exists before any document is opened and is destroyed
  // after the last one.
  pdfopen::context_scope m_Context;
  std::unique_ptr<opened> m_File;
};

TEST_F(Type3Test, Widths) {
  // Widths come back in thousandths of text space: 500 through a 0.001 matrix gives 500 * 0.001 *
  // 1000 = 500. With no FontMatrix the scale is 1, hence 500000.
  const struct {
    const char* font;
    uint32_t code;
    float width;
  } cases[] = {
      {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 /Widths [500] >>", 65,
       500},
      {"<< /Subtype /Type3 /FirstChar 65 /Widths [500] >>", 65, 500000},
      {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 250 /Widths [1 2 3 4 5 6 "
       "7 8 9 10] >>",
       255, 6},
      // Past the table: nothing is written.
      {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 256 /Widths [500] >>", 0,
       0},
      // A negative first code would write before the table: ignored.
      {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar -2 /Widths [1 2 3 4] >>", 1,
       0},
  };
  // For FirstChar 250, code 255 reads entry 255 - 250 = 5, the value 6, and the last four entries
  // have no code left to go to. For FirstChar -2, plain shifting would give code 1 the entry 1 + 2
  // = 3, the value 4; the expected 0 shows that this does not happen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    pdf_type3_font* font = Load(c.font);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetCharWidthF(c.code), c.width);
  }
}

TEST_F(Type3Test, GlyphsFromProcedures) {
  // Codes 65 to 69 map in order to objects 5 to 9. All /Widths are 0, so a width can only come
  // from a procedure, and /F names object 4, this very font, which lets /self show itself with
  // (E), code 69.
  const char* font =
      "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
      "/FirstChar 65 /Widths [0 0 0 0 0] /Encoding << /Differences [65 /d0 /d1 /none /empty /self] "
      ">> /CharProcs << /d0 5 0 R /d1 6 0 R /none 7 0 R /empty 8 0 R /self 9 0 R >> "
      "/Resources << /Font << /F 4 0 R >> >> >>";
  pdf_type3_font* t3 =
      Load(font, {Stream("", "500 0 d0 0 0 100 100 re f"),
                  Stream("", "500 0 0 -10 400 700 d1 0 0 100 100 re f"),
                  Stream("", "0 0 100 200 re f"), Stream("", "500 0 0 0 0 0 d1 10 20 30 40 re f"),
                  Stream("", "600 0 d0 BT /F 1 Tf (E) Tj ET")});
  ASSERT_NE(t3, nullptr);
  const struct {
    uint32_t code;
    // The box is in thousandths like the width. For code 68 the rectangle at (10, 20) sized 30 by
    // 40 gives right 10 + 30 = 40 and top 20 + 40 = 60.
    int colored, width, left, bottom, right, top;
  } cases[] = {
      {65, 1, 500, 0, 0, 100, 100},    // d0: box of the objects
      {66, 0, 500, 0, -10, 400, 700},  // d1 box
      {67, 0, 0, 0, 0, 100, 200},      // neither: width 0
      {68, 0, 500, 10, 20, 40, 60},    // empty d1 box: that of the objects
      {69, 1, 600, 0, 0, 0, 0},        // shows itself: ends, draws nothing more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    pdf_type3_char* glyph = t3->LoadChar(c.code);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->m_bColored, c.colored);
    // Code 67 calls neither d0 nor d1, so it has no advance of its own, yet its box is still taken
    // from the rectangle it paints.
    EXPECT_EQ(glyph->m_Width, c.width);
    EXPECT_EQ(glyph->m_BBox.left, c.left);
    EXPECT_EQ(glyph->m_BBox.bottom, c.bottom);
    EXPECT_EQ(glyph->m_BBox.right, c.right);
    EXPECT_EQ(glyph->m_BBox.top, c.top);
    EXPECT_EQ(t3->LoadChar(c.code), glyph);  // made once
    // The font reports the procedure's width here, because the matching /Widths entry is 0.
    EXPECT_FLOAT_EQ(t3->GetCharWidthF(c.code), (float)c.width);
  }
  // No procedure, or too deep.
  EXPECT_EQ(t3->LoadChar(70), nullptr);
  // Code 65 was already loaded in the loop above, so the nullptr shows that the nesting level
  // decides even for a glyph that exists.
  EXPECT_EQ(t3->LoadChar(65, PDF_TYPE3_MAX_NESTING), nullptr);
  // Unicode from Differences: a name without a value gives the code.
  EXPECT_EQ(t3->UnicodeFromCharCode(69), vx_wstring(L"E"));
}

TEST_F(Type3Test, DifferencesUnicode) {
  // The font has no procedures, matrix or widths: the Unicode mapping must work from the encoding
  // alone.
  pdf_type3_font* t3 = Load("<< /Subtype /Type3 /Encoding << /Differences [65 /A /foo] >> >>");
  ASSERT_NE(t3, nullptr);
  EXPECT_EQ(t3->UnicodeFromCharCode(65), vx_wstring(L"A"));
  // The name foo has no Unicode value, so code 66 stands for itself and gives B.
  EXPECT_EQ(t3->UnicodeFromCharCode(66), vx_wstring(L"B"));
  EXPECT_TRUE(t3->UnicodeFromCharCode(0).IsEmpty());
}

TEST_F(Type3Test, NestedFontsStopAtTheLimit) {
  // Font k (object 4 + k) has one glyph (object 11 + k) that shows the
  // glyph of font k + 1, seven fonts deep.
  auto font = [](int k) {
    // Font k is object 4 + k, so /F of font k names object 4 + (k + 1) = 5 + k. Font 6 is the last
    // and gets no resources.
    std::string resources =
        k < 6 ? " /Resources << /Font << /F " + std::to_string(5 + k) + " 0 R >> >>" : "";
    return "<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /Encoding << /Differences [65 "
           "/g] >> /CharProcs << /g " +
           std::to_string(11 + k) + " 0 R >>" + resources + " >>";
  };
  std::vector<std::string> more;
  // These pushes fix the numbering: fonts 1 to 6 become objects 5 to 10, and the seven glyph
  // streams follow as objects 11 to 17. Swapping the loops would break every /CharProcs and /Font
  // reference.
  for (int k = 1; k <= 6; k++) more.push_back(font(k));
  for (int k = 0; k < 6; k++) more.push_back(Stream("", "100 0 d0 BT /F 1000 Tf (A) Tj ET"));
  // The deepest glyph paints a rectangle instead of text, so a chain followed all the way down
  // would still end.
  more.push_back(Stream("", "100 0 d0 0 0 10 10 re f"));
  pdf_type3_font* t3 = Load(font(0), more);
  ASSERT_NE(t3, nullptr);
  pdf_type3_char* glyph = t3->LoadChar(65);
  ASSERT_NE(glyph, nullptr);
  // Levels 0 to 3 parse; the glyph at level 4 is not made, so the chain
  // holds 4 nested text objects.
  int depth = 0;
  pdf_form* form = glyph->m_pForm;
  while (form && form->CountObjects()) {
    pdf_pageobject* obj = Objects(form)[0];
    // Ends the walk at a glyph that shows no text, such as the rectangle of font 6.
    if (obj->m_Type != PDFPAGE_TEXT) break;
    depth++;
    pdf_type3_font* font = static_cast<pdf_type3_font*>(obj->m_TextState->m_pFont);
    // The count so far is passed as the nesting level, so this walk meets the same limit as the
    // parser. After the fourth text object the call gets level 4 and returns nullptr, which ends
    // the loop with depth at 4.
    pdf_type3_char* next = font->LoadChar(65, depth);
    form = next ? next->m_pForm : nullptr;
  }
  EXPECT_EQ(depth, PDF_TYPE3_MAX_NESTING);
}

// ------------------------------------------------------------------ progressive

class always_stop : public vxi_pause {
 public:
  // Asks for a pause at every check, so each ContinueParse does the least work it can and the
  // tests see every stage between steps.
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

TEST(ProgressiveParser, JoinsStreamsAcrossOperands) {
  // The rectangle's operands are split over two streams. The join needs white space between them:
  // glued together, "10" and "10" would read as 1010 and leave re with three operands.
  parsed_page p(PageDoc("<< >>", "[4 0 R 5 0 R]", {Stream("", "0 0 10"), Stream("", "10 re f")}));
  ASSERT_EQ(p.page.CountObjects(), 1);
  EXPECT_NEAR(Objects(&p.page)[0]->m_Right, 10, 1e-3);
}

TEST(ProgressiveParser, EmptyContentsIsDoneAtOnce) {
  // An empty array, a number and null: none of them leads to a content stream.
  const char* contents[] = {"[]", "5", "null"};
  for (const char* c : contents) {
    SCOPED_TRACE(c);
    pdfopen::context_scope context;
    opened file(PageDoc("<< >>", c, {}));
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    page.StartParse(nullptr);
    // One call without a pause object must reach the end, since the checks below allow for no
    // second step.
    page.ContinueParse(nullptr);
    EXPECT_TRUE(page.IsParsed());
    EXPECT_EQ(page.EstimateParseProgress(), 100);
    EXPECT_EQ(page.CountObjects(), 0);
  }
}

TEST(ProgressiveParser, AlwaysStopPauseSteps) {
  std::string first, second;
  // 150 and 100 rectangles make 250 objects, so slices of 100 give 100, 100 and 50, and the second
  // slice crosses from one stream into the other.
  for (int i = 0; i < 150; i++) first += "0 0 1 1 re f ";
  for (int i = 0; i < 100; i++) second += "0 0 2 2 re f ";
  pdfopen::context_scope context;
  opened file(PageDoc("<< >>", "[4 0 R 5 0 R]", {Stream("", first), Stream("", second)}));
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  always_stop pause;
  page.StartParse(nullptr);
  // The value before any step is entry 0, so entry n is the progress after n calls.
  std::vector<int> progress = {page.EstimateParseProgress()};
  // The bound of 20 keeps a parse that never completes from hanging the test; the size check below
  // then fails instead.
  for (int step = 0; step < 20 && !page.IsParsed(); step++) {
    page.ContinueParse(&pause);
    progress.push_back(page.EstimateParseProgress());
  }
  // Two loads, three slices of 100 objects (the last ends the content),
  // then the finishing step.
  ASSERT_EQ(progress.size(), 7u);
  EXPECT_EQ(progress[0], 10);
  EXPECT_EQ(progress[1], 10);
  EXPECT_EQ(progress[2], 10);
  // Up to here progress stays at 10 while the streams load. It then climbs with the content,
  // reaches 90 once that is used up, and is 100 only after the finishing step.
  EXPECT_GT(progress[3], 10);
  EXPECT_LT(progress[3], progress[4]);
  EXPECT_EQ(progress[5], 90);
  EXPECT_EQ(progress[6], 100);
  // Pausing must neither drop nor repeat an object at a slice border: 150 + 100 = 250.
  EXPECT_EQ(page.CountObjects(), 250);
}

// Object kinds and boxes of a list, for comparing two parses.
std::string Describe(const pdf_pageobjects* list) {
  std::string out;
  char line[128];
  for (pdf_pageobject* obj : Objects(list)) {
    // Three decimals hide tiny differences in the floats, and snprintf cuts a line that would not
    // fit the buffer.
    snprintf(line, sizeof(line), "%d %.3f %.3f %.3f %.3f %d\n", obj->m_Type, obj->m_Left,
             obj->m_Right, obj->m_Bottom, obj->m_Top, obj->m_ClipPath.GetPathCount());
    out += line;
    // The content of a form follows right after the form's own line, so a difference inside nested
    // forms also changes the text.
    if (obj->m_Type == PDFPAGE_FORM && static_cast<pdf_pageobject_form*>(obj)->m_pForm)
      out += Describe(static_cast<pdf_pageobject_form*>(obj)->m_pForm);
  }
  return out;
}

// The parameter is the path of one corpus file.
class ProgressiveCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgressiveCorpusTest, SameObjectsAsOneRun) {
  pdfopen::context_scope context;
  VX_REQUIRE_FILE(GetParam());
  pdfopen::open_file file(GetParam());
  if (!file.ok()) return;  // encrypted or broken files are the parser's tests
  pdf_document* doc = file.doc();
  always_stop pause;
  for (int i = 0; i < doc->GetPageCount(); i++) {
    SCOPED_TRACE(i);
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    // Two separate page objects are loaded from the same dictionary, so neither parse can add to
    // the other's list.
    pdf_page once, stepped;
    once.Load(doc, dict, FALSE);
    once.ParseContent(nullptr);
    stepped.Load(doc, dict, FALSE);
    stepped.StartParse(nullptr);
    int last = stepped.EstimateParseProgress(), steps = 0;
    // The cap on steps turns a stalled parse into a failure at the IsParsed assertion instead of
    // an endless loop.
    while (!stepped.IsParsed() && steps++ < 1000000) {
      stepped.ContinueParse(&pause);
      int now = stepped.EstimateParseProgress();
      // Progress may stand still between steps but must not fall.
      ASSERT_GE(now, last);
      last = now;
    }
    ASSERT_TRUE(stepped.IsParsed());
    EXPECT_EQ(Describe(&stepped), Describe(&once));
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ProgressiveCorpusTest,
                         ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // a raw path could not serve.
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace
