// Pages: inherited attributes, boxes, rotation, page and display matrices,
// against small built files and against pdfinfo and qpdf on the corpus.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobj.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;

// Checks what a page reports after loading: its boxes, size, rotation, inherited attributes,
// transparency flags and the matrices that map it to page and display space. The first tests build
// small files, mostly with a page two levels below the root of the page tree, and compare the page
// with values worked out by hand. The last test loads every PDF file of the corpus and compares
// each page with what pdfinfo and qpdf say about it, using helpers that run the tools and read
// their output.
class PageTest : public ::testing::Test {
 protected:
  // Part of the fixture so that it outlives the documents and pages that a test body declares.
  pdfopen::context_scope m_Context;
};

// Compares in the order a, b, c, d, e, f, and want must hold six values. A point maps to x' = a*x
// + c*y + e and y' = b*x + d*y + f, which is how the expected matrices below can be checked by
// hand.
void ExpectMatrix(const vx_matrix& m, const std::vector<float>& want) {
  const float got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; i++) EXPECT_NEAR(got[i], want[i], 1e-4) << "element " << i;
}

// Takes left, bottom, right, top, the order of a PDF box array. The pdf_rect constructor in the
// tables takes left, right, bottom, top, so the two are easy to mix up.
void ExpectRect(const pdf_rect& r, float l, float b, float rt, float t, float tolerance = 1e-3f) {
  EXPECT_NEAR(r.left, l, tolerance);
  EXPECT_NEAR(r.bottom, b, tolerance);
  EXPECT_NEAR(r.right, rt, tolerance);
  EXPECT_NEAR(r.top, t, tolerance);
}

// pdfinfo prints two decimals.
const float kPdfinfoTolerance = 0.0051f;

// A catalog (1), a page-tree root (2) with the extra entries, a middle node
// (3) with its entries, and one page (4) with its entries.
std::vector<std::string> ThreeLevelBodies(const std::string& root_extra,
                                          const std::string& middle_extra,
                                          const std::string& page_extra) {
  // The list position is the object number, which the references 2 0 R, 3 0 R and 4 0 R rely on.
  // The extra text goes inside each dictionary, so a test chooses the level at which an attribute
  // is found.
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Count 1 /Kids [3 0 R] " + root_extra + " >>",
          "<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [4 0 R] " + middle_extra + " >>",
          "<< /Type /Page /Parent 3 0 R " + page_extra + " >>"};
}

struct box_case {
  const char* name;
  const char* root;
  const char* middle;
  const char* page;
  pdf_rect visible;  // left, right, bottom, top
  // The size after rotation: a quarter turn swaps the two, so 612 by 792 becomes 792 by 612.
  float width, height;
  // Counted in quarter turns from 0 to 3, not in degrees.
  int rotation;
  std::vector<float> page_matrix;
};

TEST_F(PageTest, BoxesRotationAndPageMatrix) {
  // Rotation is the angle divided by 90, cut to a whole number and taken modulo 4: 450 gives 5 and
  // so 1, -90 gives -1 and so 3, 45 gives 0. The huge real stops at 2147483647, which gives
  // 23860929 and so 1. For 90 degrees the matrix sends (x, y) to (y, 612 - x), which keeps a 612
  // wide page at positive coordinates. The visible box is the crop box cut to the media box, and
  // US Letter stands in for a missing or malformed media box.
  const box_case cases[] = {
      {"own media box",
       "",
       "",
       "/MediaBox [0 0 612 792]",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"inherited from the grandparent",
       "/MediaBox [0 0 200 100] /Rotate 90",
       "",
       "",
       pdf_rect(0, 200, 0, 100),
       100,
       200,
       1,
       {0, -1, 1, 0, 0, 200}},
      {"page crop box wins over an ancestor's",
       "/MediaBox [0 0 612 792] /CropBox [0 0 100 100]",
       "",
       "/CropBox [10 20 300 400]",
       pdf_rect(10, 300, 20, 400),
       290,
       380,
       0,
       {1, 0, 0, 1, -10, -20}},
      {"nearest ancestor wins",
       "/Rotate 180",
       "/Rotate 90",
       "/MediaBox [0 0 612 792]",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       1,
       {0, -1, 1, 0, 0, 612}},
      {"rotate 90",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 90",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       1,
       {0, -1, 1, 0, 0, 612}},
      {"rotate -90 is 270",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate -90",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       3,
       {0, 1, -1, 0, 792, 0}},
      {"rotate 45 is 0",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 45",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"rotate 450 is 90",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 450",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       1,
       {0, -1, 1, 0, 0, 612}},
      {"rotate -270 is 90",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate -270",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       1,
       {0, -1, 1, 0, 0, 612}},
      {"rotate 180",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 180",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       2,
       {-1, 0, 0, -1, 612, 792}},
      {"rotate real 270.9 truncates",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 270.9",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       3,
       {0, 1, -1, 0, 792, 0}},
      {"rotate huge real saturates",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate 99999999999.5",
       pdf_rect(0, 612, 0, 792),
       792,
       612,
       1,
       {0, -1, 1, 0, 0, 612}},
      {"rotate name is 0",
       "",
       "",
       "/MediaBox [0 0 612 792] /Rotate /R90",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"crop box larger than the media box",
       "",
       "",
       "/MediaBox [0 0 612 792] /CropBox [-10 -10 700 900]",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"reversed crop box is normalised",
       "",
       "",
       "/MediaBox [0 0 612 792] /CropBox [300 400 100 50]",
       pdf_rect(100, 300, 50, 400),
       200,
       350,
       0,
       {1, 0, 0, 1, -100, -50}},
      {"crop box outside the media box",
       "",
       "",
       "/MediaBox [0 0 612 792] /CropBox [700 800 900 1000]",
       pdf_rect(),
       0,
       0,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"no boxes at all: US Letter",
       "",
       "",
       "",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"crop box without media box is clipped to US Letter",
       "",
       "",
       "/CropBox [100 100 1000 1000]",
       pdf_rect(100, 612, 100, 792),
       512,
       692,
       0,
       {1, 0, 0, 1, -100, -100}},
      {"media box of three numbers: US Letter",
       "",
       "",
       "/MediaBox [0 0 612]",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"media box not an array: US Letter",
       "",
       "",
       "/MediaBox 12",
       pdf_rect(0, 612, 0, 792),
       612,
       792,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"malformed crop box reads as absent",
       "",
       "",
       "/MediaBox [0 0 200 300] /CropBox [1 2]",
       pdf_rect(0, 200, 0, 300),
       200,
       300,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"non-numbers in a box count 0",
       "",
       "",
       "/MediaBox [/a 0 200 (x)]",
       pdf_rect(0, 200, 0, 0),
       200,
       0,
       0,
       {1, 0, 0, 1, 0, 0}},
      {"offset media box",
       "",
       "",
       "/MediaBox [100 200 300 500] /Rotate 270",
       pdf_rect(100, 300, 200, 500),
       300,
       200,
       3,
       {0, 1, -1, 0, 500, -100}},
  };
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.name);
    opened file(BuildPdf(ThreeLevelBodies(c.root, c.middle, c.page)).data);
    ASSERT_EQ(file.pages(), 1);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    // The row's box is taken apart to suit the argument order of ExpectRect.
    ExpectRect(page.GetPageBBox(), c.visible.left, c.visible.bottom, c.visible.right,
               c.visible.top);
    EXPECT_NEAR(page.GetPageWidth(), c.width, 1e-3);
    EXPECT_NEAR(page.GetPageHeight(), c.height, 1e-3);
    EXPECT_EQ(page.GetRotation(), c.rotation);
    ExpectMatrix(page.GetPageMatrix(), c.page_matrix);
  }
}

TEST_F(PageTest, InheritedResourcesAndAttributes) {
  // The attributes sit on different levels: resources and user unit on the root, bleed box on the
  // middle node, media box on the page. The search for each key therefore has to climb separately.
  // Font F1 refers to an object the file lacks, which is fine because only the presence of the key
  // is checked.
  opened file(BuildPdf(ThreeLevelBodies("/Resources << /Font << /F1 5 0 R >> >> /UserUnit 2",
                                        "/BleedBox [1 2 3 4]", "/MediaBox [0 0 612 792]"))
                  .data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  ASSERT_NE(page.m_pResources, nullptr);
  EXPECT_TRUE(page.m_pResources->KeyExist("Font"));
  // For a page both resource pointers are the same dictionary, here the inherited one.
  EXPECT_EQ(page.m_pPageResources, page.m_pResources);
  EXPECT_EQ(page.m_pFormDict, file.doc()->GetPage(0));
  EXPECT_EQ(page.m_pDocument, file.doc());
  EXPECT_FLOAT_EQ(page.GetUserUnit(), 2.0f);
  // The bleed box found on the way is returned as read.
  ExpectRect(page.GetBleedBox(), 1, 2, 3, 4);
  EXPECT_EQ(page.GetPageAttr("Nothing"), nullptr);
  // A page group is always isolated.
  EXPECT_EQ(page.m_Transparency, PDFTRANS_ISOLATED);
  // Load reads the attributes only. The content is not parsed yet, so progress is 0 and the state
  // is not started.
  EXPECT_EQ(page.EstimateParseProgress(), 0);
  EXPECT_EQ(page.GetParseState(), PDFPARSE_NOTSTARTED);
}

TEST_F(PageTest, BleedBoxDefaultsToVisibleBoxAndUserUnitToOne) {
  // With no bleed box on any level the visible box is returned. A negative user unit is not
  // accepted and reads as 1.
  opened file(BuildPdf(ThreeLevelBodies("", "", "/MediaBox [0 0 50 60] /UserUnit -3")).data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  ExpectRect(page.GetBleedBox(), 0, 0, 50, 60);
  EXPECT_FLOAT_EQ(page.GetUserUnit(), 1.0f);
}

TEST_F(PageTest, TransparencyGroupFlags) {
  const struct {
    const char* group;
    // Isolated is set in every row, even without a group. The knockout entry K counts only in a
    // group whose S is Transparency; in the last row it is ignored.
    int flags;
  } cases[] = {
      {"", PDFTRANS_ISOLATED},
      {"/Group << /S /Transparency >>", PDFTRANS_GROUP | PDFTRANS_ISOLATED},
      {"/Group << /S /Transparency /K true >>",
       PDFTRANS_GROUP | PDFTRANS_ISOLATED | PDFTRANS_KNOCKOUT},
      {"/Group << /S /Other /K true >>", PDFTRANS_ISOLATED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    opened file(
        BuildPdf(ThreeLevelBodies("", "", std::string("/MediaBox [0 0 9 9] ") + c.group)).data);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    EXPECT_EQ(page.m_Transparency, c.flags);
  }
}

TEST_F(PageTest, NoPageDictionaryGivesHundredSquare) {
  pdf_page page;
  // Load accepts a null document and dictionary, and the page is then a 100 by 100 square with no
  // resources and an identity matrix.
  page.Load(nullptr, nullptr, FALSE);
  EXPECT_EQ(page.GetPageWidth(), 100.0f);
  EXPECT_EQ(page.GetPageHeight(), 100.0f);
  EXPECT_EQ(page.m_pResources, nullptr);
  EXPECT_TRUE(page.GetPageMatrix().IsIdentity());
}

// Pages whose Parent chain loops or runs very deep: the walk ends and the
// attributes beyond its reach are not found.
TEST_F(PageTest, ParentLoopsAndDeepChainsEnd) {
  pdf_document doc;
  struct chain_case {
    const char* name;
    // The limit lies between 999 and 1000: the page and 999 ancestors make 1000 dictionaries, the
    // most that are searched.
    int ancestors;   // nodes above the page
    bool loop_back;  // the last node's Parent is the first ancestor
    bool found;      // the top node's MediaBox is reached
  } cases[] = {
      {"self parent", 0, false, false},       {"two-node loop", 2, true, false},
      {"999 ancestors", 999, false, true},    {"1000 ancestors", 1000, false, false},
      {"3000 ancestors", 3000, false, false},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_dictionary* page_dict = new pdf_dictionary;
    page_dict->SetAtName("Type", "Page");
    // Adding the dictionary to the document gives it the object number that the Parent references
    // need, so this comes before any GetObjNum.
    doc.AddIndirectObject(page_dict);
    // With no ancestors the page names itself as its parent, the shortest possible loop. The row's
    // loop_back is false because there is no first ancestor to point to.
    if (c.ancestors == 0) page_dict->SetAtReference("Parent", &doc, page_dict->GetObjNum());
    pdf_dictionary* child = page_dict;
    pdf_dictionary* first = nullptr;
    // Builds the chain upwards: each new node becomes the parent of the one before, and child ends
    // up as the topmost node.
    for (int i = 0; i < c.ancestors; i++) {
      pdf_dictionary* node = new pdf_dictionary;
      doc.AddIndirectObject(node);
      if (!first) first = node;
      child->SetAtReference("Parent", &doc, node->GetObjNum());
      child = node;
    }
    if (c.loop_back) child->SetAtReference("Parent", &doc, first->GetObjNum());
    // Only the top node has a media box, so finding it proves that the whole chain was climbed.
    // The loop rows have none at all, and there the test is that Load returns.
    if (c.ancestors && !c.loop_back) child->SetAt("MediaBox", pdftest::Parse("[0 0 10 20]"));
    pdf_page page;
    page.Load(&doc, page_dict, FALSE);
    if (c.found)
      ExpectRect(page.GetMediaBox(), 0, 0, 10, 20);
    else
      ExpectRect(page.GetMediaBox(), 0, 0, 612, 792);
  }
}

// The display rectangle is x, y, width, height with y growing downwards, and the last number turns
// the view by quarter turns on top of the page's own rotation.
TEST_F(PageTest, DisplayMatrix) {
  struct display_case {
    const char* page;
    int x, y, w, h, rotate;
    // In the first row a 200 by 100 page fills 400 by 200 at (10, 20): both scales are 2, and y is
    // flipped as 20 + 200 - 2 * y. With one quarter turn the page's height runs across, so the
    // factors are 400 / 100 = 4 and 200 / 200 = 1. A turn of -1 must equal a turn of 3.
    std::vector<float> matrix;
  } cases[] = {
      {"/MediaBox [0 0 200 100]", 10, 20, 400, 200, 0, {2, 0, 0, -2, 10, 220}},
      {"/MediaBox [0 0 200 100]", 10, 20, 400, 200, 1, {0, 1, 4, 0, 10, 20}},
      {"/MediaBox [0 0 200 100]", 10, 20, 400, 200, 2, {-2, 0, 0, 2, 410, 20}},
      {"/MediaBox [0 0 200 100]", 10, 20, 400, 200, 3, {0, -1, -4, 0, 410, 220}},
      {"/MediaBox [0 0 200 100]", 10, 20, 400, 200, -1, {0, -1, -4, 0, 410, 220}},
      {"/MediaBox [0 0 200 100] /Rotate 90", 0, 0, 100, 200, 0, {0, 1, 1, 0, 0, 0}},
  };
  for (const display_case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " rotate " + std::to_string(c.rotate));
    opened file(BuildPdf(ThreeLevelBodies("", "", c.page)).data);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    vx_matrix m;
    page.GetDisplayMatrix(m, c.x, c.y, c.w, c.h, c.rotate);
    ExpectMatrix(m, c.matrix);
  }
  // Corners of the unrotated view, and the quarter turn of the example.
  opened file(BuildPdf(ThreeLevelBodies("", "", "/MediaBox [0 0 200 100]")).data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  vx_matrix m;
  page.GetDisplayMatrix(m, 10, 20, 400, 200, 0);
  // The page's top right corner lands at 2 * 200 + 10 = 410 and 220 - 2 * 100 = 20, the top right
  // of the display rectangle. TransformPoint overwrites its arguments, so x and y are set again
  // for each point.
  float x = 200, y = 100;
  m.TransformPoint(x, y);
  EXPECT_FLOAT_EQ(x, 410);
  EXPECT_FLOAT_EQ(y, 20);
  page.GetDisplayMatrix(m, 10, 20, 400, 200, 1);
  x = 0, y = 0;
  m.TransformPoint(x, y);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 20);
  // After the quarter turn the page's top left corner is at the top right of the view: 4 * 100 +
  // 10 = 410.
  x = 0, y = 100;
  m.TransformPoint(x, y);
  EXPECT_FLOAT_EQ(x, 410);
  EXPECT_FLOAT_EQ(y, 20);
}

TEST_F(PageTest, DisplayMatrixOfEmptyPageLeavesOutputAlone) {
  opened file(
      BuildPdf(ThreeLevelBodies("", "", "/MediaBox [0 0 612 792] /CropBox [700 800 900 999]"))
          .data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  // The crop box misses the media box, so the page has no width or height to scale by. Filling the
  // matrix with sevens shows that the call writes nothing in that case; a caller has to start with
  // a sensible matrix.
  vx_matrix m(7, 7, 7, 7, 7, 7);
  page.GetDisplayMatrix(m, 0, 0, 100, 100, 0);
  ExpectMatrix(m, {7, 7, 7, 7, 7, 7});
}

// ---------------------------------------------------------------- corpus

struct pdfinfo_page {
  // -1 means that pdfinfo printed no such line. No page size or rotation equals it, so a missing
  // value makes the comparison fail and is not passed over.
  float size_w = -1, size_h = -1;
  int rot = -1;
  bool has_media = false, has_crop = false;
  pdf_rect media, crop;
};

// Runs pdfinfo once for all pages and sorts its lines into one record per page. Pages it says
// nothing about keep their starting values, so the result always has as many entries as were asked
// for.
std::vector<pdfinfo_page> PdfinfoBoxes(const std::string& path, int pages,
                                       const std::string& password) {
  std::vector<pdfinfo_page> out(pages);
  std::string text;
  std::string cmd = "pdfinfo -box -f 1 -l " + std::to_string(pages) + " ";
  if (!password.empty()) cmd += "-upw " + vxtest::ShellQuote(password) + " ";
  // Path and password are quoted for the shell, and error output is thrown away so that warnings
  // don't mix with the lines that are read.
  vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>/dev/null", &text);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word, what;
    int n = 0;
    // Lines of interest look like "Page 1 size: 612 x 792 pts". Others fail to parse or start with
    // another word, as "Pages:" does. The range check keeps n - 1 inside the vector.
    if (!(in >> word >> n >> what) || word != "Page" || n < 1 || n > pages) continue;
    pdfinfo_page& p = out[n - 1];
    if (what == "size:") {
      // Swallows the "x" that stands between width and height.
      std::string x;
      in >> p.size_w >> x >> p.size_h;
    } else if (what == "rot:") {
      in >> p.rot;
    } else if (what == "MediaBox:" || what == "CropBox:") {
      // pdfinfo prints a box as left, bottom, right, top, which is the order the numbers are read
      // in.
      pdf_rect& r = what == "MediaBox:" ? p.media : p.crop;
      in >> r.left >> r.bottom >> r.right >> r.top;
      (what == "MediaBox:" ? p.has_media : p.has_crop) = true;
    }
  }
  return out;
}

// The value of an inheritable key in qpdf's objects, walking /Parent.
Json::Value QpdfInherited(const std::map<int, Json::Value>& objects, const Json::Value& page,
                          const std::string& key) {
  const Json::Value* node = &page;
  // The bound ends the walk in a file whose Parent entries form a loop. A node that is not an
  // object, such as one that could not be found, ends it too.
  for (int i = 0; i < 1000 && node->isObject(); i++) {
    // The value may itself be a reference, so it is resolved before it is returned. The nearest
    // node that has the key wins, as in the page's own search.
    if (node->isMember(key)) return docdata::QpdfResolve(objects, (*node)[key]);
    if (!node->isMember("/Parent")) break;
    node = &docdata::QpdfResolve(objects, (*node)["/Parent"]);
  }
  // A null value tells the caller that no level has the key, and the caller then applies the
  // default.
  return Json::Value();
}

TEST_F(PageTest, CorpusAgreesWithPdfinfoAndQpdf) {
  // A missing tool fails the test and does not skip it, so the comparison can't silently drop out.
  ASSERT_TRUE(vxtest::HaveTool("pdfinfo")) << "pdfinfo (poppler-utils) is needed";
  ASSERT_TRUE(vxtest::HaveTool("qpdf")) << "qpdf is needed";
  // Every PDF file of the corpus; files.json gives the page counts of those
  // it lists.
  std::string listing;
  ASSERT_TRUE(vxtest::ReadFile(pdfopen::Corpus("files.json"), &listing));
  Json::Value facts;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(listing);
  ASSERT_TRUE(Json::parseFromStream(builder, in, &facts, &errors)) << errors;
  std::map<std::string, int> fact_pages;
  for (const Json::Value& entry : facts["data"])
    if (entry.isMember("pages")) fact_pages[entry["path"].asString()] = entry["pages"].asInt();
  std::vector<std::string> files;
  const std::filesystem::path root(pdfopen::Corpus(""));
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (item.path().extension() == ".pdf")
      files.push_back(std::filesystem::relative(item.path(), root).string());
  std::sort(files.begin(), files.end());
  // Guards against a half-copied corpus, with which the loop would pass while checking very
  // little.
  ASSERT_GE(files.size(), 30u) << "the corpus is incomplete";
  int pages_checked = 0;
  for (const std::string& rel : files) {
    SCOPED_TRACE(rel);
    std::string path = pdfopen::Corpus(rel);
    // The one encrypted file of the corpus opens with this user password.
    std::string password = rel.compare(0, 4, "005-") == 0 ? "openpassword" : "";
    pdfopen::open_file file(path, password);
    ASSERT_TRUE(file.ok());
    int pages = file.doc()->GetPageCount();
    // The page count itself is the document's to get right (and the damaged
    // file 017 is read differently by every reader): only listed counts of
    // sound files are compared here.
    if (fact_pages.count(rel) && rel.compare(0, 4, "017-") != 0) {
      EXPECT_EQ(pages, fact_pages[rel]);
    }
    std::vector<pdfinfo_page> info = PdfinfoBoxes(path, pages, password);

    // qpdf: the page objects in order and their inherited entries.
    std::string qpdf_cmd = "qpdf --json --json-key=pages --json-key=qpdf ";
    // qpdf gets the password only when there is one, like pdfinfo, so both tools read the same
    // file as the library.
    if (!password.empty()) qpdf_cmd += "--password=" + vxtest::ShellQuote(password) + " ";
    std::string json_text;
    vxtest::RunCommand(qpdf_cmd + vxtest::ShellQuote(path) + " 2>/dev/null", &json_text);
    Json::Value qpdf;
    std::istringstream qin(json_text);
    Json::parseFromStream(builder, qin, &qpdf, &errors);
    std::map<int, Json::Value> objects;
    // The second element of this array is the object table. If qpdf printed nothing usable, the
    // table stays empty and the assertion on the page list fails further down.
    if (qpdf["qpdf"].isArray() && qpdf["qpdf"].size() >= 2) {
      const Json::Value& table = qpdf["qpdf"][1];
      for (const std::string& key : table.getMemberNames()) {
        if (key.compare(0, 4, "obj:") != 0) continue;
        const Json::Value& e = table[key];
        // A key such as "obj:12 0 R" gives 12, as atoi starts after the prefix and stops at the
        // space. Plain objects keep their content under "value", while a stream has its dictionary
        // under "stream".
        objects[atoi(key.c_str() + 4)] = e.isMember("value") ? e["value"] : e["stream"]["dict"];
      }
    }
    const Json::Value& qpages = qpdf["pages"];

    for (int i = 0; i < pages; i++) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      pdf_dictionary* dict = file.doc()->GetPage(i);
      ASSERT_NE(dict, nullptr);
      pdf_page page;
      page.Load(file.doc(), dict, FALSE);
      const pdfinfo_page& p = info[i];
      // The page counts quarter turns and pdfinfo prints degrees, so 3 is compared with 270.
      EXPECT_EQ(page.GetRotation() * 90, p.rot);
      // pdfinfo reports no boxes for pages it cannot read (the damaged
      // file): there is nothing to compare with.
      if (!p.has_media) continue;
      ExpectRect(page.GetMediaBox(), p.media.left, p.media.bottom, p.media.right, p.media.top,
                 kPdfinfoTolerance);
      ExpectRect(page.GetPageBBox(), p.crop.left, p.crop.bottom, p.crop.right, p.crop.top,
                 kPdfinfoTolerance);
      // pdfinfo's size is the crop box before the page's rotation.
      bool turned = page.GetRotation() % 2 == 1;
      EXPECT_NEAR(turned ? page.GetPageHeight() : page.GetPageWidth(), p.size_w, 0.01);
      EXPECT_NEAR(turned ? page.GetPageWidth() : page.GetPageHeight(), p.size_h, 0.01);
      // The page matrix takes the visible box onto [0, w] x [0, h].
      pdf_rect box = page.GetPageBBox();
      // Covers rotation and offset together: whatever they are, the corner of the visible box has
      // to come out at 0, 0.
      box.Transform(page.GetPageMatrix());
      ExpectRect(box, 0, 0, page.GetPageWidth(), page.GetPageHeight());

      ASSERT_TRUE(qpages.isArray() && (int)qpages.size() > i) << "qpdf lists no such page";
      EXPECT_EQ(docdata::RefNum(qpages[i]["object"]), (int)dict->GetObjNum());
      // Looking up a number that is not in the map adds a null entry. No media box is then found,
      // and the assertion below reports it.
      const Json::Value& qpage = objects[(int)dict->GetObjNum()];
      Json::Value media = QpdfInherited(objects, qpage, "/MediaBox");
      ASSERT_TRUE(media.isArray() && media.size() == 4);
      // Uses the default tolerance of 0.001, tighter than for pdfinfo, because qpdf's numbers are
      // not rounded to two decimals.
      ExpectRect(page.GetMediaBox(), media[0].asFloat(), media[1].asFloat(), media[2].asFloat(),
                 media[3].asFloat());
      Json::Value rotate = QpdfInherited(objects, qpage, "/Rotate");
      int qrot = rotate.isNumeric() ? rotate.asInt() : 0;
      // The remainder of a negative number is negative in C++, hence the added 4: -90 gives -1,
      // then 3, and 3 % 4 stays 3.
      EXPECT_EQ(page.GetRotation(), ((qrot / 90) % 4 + 4) % 4);
      Json::Value unit = QpdfInherited(objects, qpage, "/UserUnit");
      // Without a numeric entry on any level the unit must be 1.
      EXPECT_FLOAT_EQ(page.GetUserUnit(), unit.isNumeric() ? unit.asFloat() : 1.0f);
      pages_checked++;
    }
  }
  // Counts only pages that got through both comparisons, so the test fails if every page was
  // skipped for lack of boxes.
  EXPECT_GT(pages_checked, 0);
}

}  // namespace
