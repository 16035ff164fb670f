// A page's annotation list: loading in Annots order, keeping Annots in step
// through inserts, removals and moves, and regenerating widget appearances
// when the form asks for them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "annot_fixture.h"
#include "pdf/pdf_creator.h"
#include "qpdf_json.h"

using namespace annotfix;
using V = std::vector<int>;

namespace {

// Counts from 4, the number OnePageDoc gives the first body: 2 yields "4 0 R 5 0 R ".
std::string Squares(int n) {
  std::string refs;
  for (int i = 0; i < n; i++) refs += std::to_string(4 + i) + " 0 R ";
  return refs;
}

// Body i becomes object 4 + i. Asking for more bodies than Squares refers to leaves spare objects
// that a test can insert later.
std::vector<std::string> SquareBodies(int n) {
  std::vector<std::string> bodies;
  for (int i = 0; i < n; i++)
    bodies.push_back("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /NM (a" +
                     std::to_string(i) + ") >>");
  return bodies;
}

// Two bodies make objects 4 and 5, so of the five elements the number, the null and the reference
// to 6 are passed over, and the list keeps 5 and 4 in that order.
TEST(AnnotListLoad, AnnotsOrderAndSkippedElements) {
  annot_page p("5 0 R 12 null 4 0 R 6 0 R", SquareBodies(2));
  // Object 6 does not exist: a reference to nothing is no dictionary.
  EXPECT_EQ(p.ListNums(), V({5, 4}));
  // Skipping is a matter of the list alone: the array keeps its five elements.
  EXPECT_EQ(p.annots()->GetCount(), 5);
  EXPECT_EQ(p.list->GetIndex(p.list->GetAt(1)), 1);
  EXPECT_EQ(p.list->GetIndex(nullptr), -1);
  EXPECT_EQ(p.list->GetAt(2), nullptr);
  EXPECT_EQ(p.list->GetAt(0)->GetList(), p.list.get());
}

// A direct dictionary becomes an object of its own, so that its changes are
// written as an incremental update of the annotation.
TEST(AnnotListLoad, DirectDictionaryMadeIndirect) {
  annot_page p("4 0 R << /Type /Annot /Subtype /Text /Rect [1 2 3 4] >>", SquareBodies(1));
  ASSERT_EQ(p.list->Count(), 2);
  std::vector<int> nums = p.AnnotsNums();
  ASSERT_EQ(nums.size(), 2u);
  EXPECT_EQ(nums[0], 4);
  // AnnotsNums gives 0 for a direct element, so a number above 4 shows that the array itself now
  // holds a reference to the new object.
  EXPECT_GT(nums[1], 4);
  pdf_dictionary* made = p.list->GetAt(1)->GetAnnotDict();
  EXPECT_EQ((int)made->GetObjNum(), nums[1]);
  EXPECT_EQ(made->GetString("Subtype"), "Text");
  // Once it is an object of its own, the dictionary must no longer name the array as its
  // container.
  EXPECT_EQ(made->GetContainer(), nullptr);
}

// Two different kinds of nothing: an Annots array without elements, and a page on which Load was
// never called.
TEST(AnnotListLoad, PageWithoutAnnots) {
  annot_page p("", {});
  EXPECT_EQ(p.list->Count(), 0);
  pdf_page bare;
  pdf_annot_list empty(&bare);
  EXPECT_EQ(empty.Count(), 0);
}

// A global, because the generator is a plain function pointer and cannot carry a counter with it.
int g_Generated = 0;
void CountGenerated(pdf_document*, pdf_dictionary* widget) {
  g_Generated++;
  // Leaves a mark on the dictionary, so that the test can tell which annotation was handed over
  // and not just how many.
  widget->SetAtName("Generated", "Yes");
}

// The generator is set before any page is built, since it is the making of the list that calls it.
// Each page has a widget and a square, so a count of 1 also shows that the square was left alone.
TEST(AnnotListLoad, NeedAppearancesRegeneratesWidgets) {
  pdf_annot_list::SetWidgetAPGenerator(CountGenerated);
  struct need_case {
    const char* catalog;
    int generated;
  } cases[] = {{"/AcroForm << /NeedAppearances true >>", 1},
               {"/AcroForm << /NeedAppearances false >>", 0},
               {"", 0}};
  for (const need_case& nc : cases) {
    SCOPED_TRACE(nc.catalog);
    g_Generated = 0;
    annot_page p(
        "4 0 R 5 0 R",
        {"<< /Subtype /Widget /Rect [0 0 1 1] >>", "<< /Subtype /Square /Rect [0 0 1 1] >>"},
        nc.catalog);
    EXPECT_EQ(g_Generated, nc.generated);
    EXPECT_EQ(p.list->GetAt(0)->GetAnnotDict()->KeyExist("Generated"), nc.generated == 1);
  }
  // The setting is static and would otherwise stay in force for later tests in the same process.
  pdf_annot_list::SetWidgetAPGenerator(nullptr);
}

// The objects of a saved file no chain of references from the trailer
// reaches, as qpdf reads the file.
std::vector<std::string> Unreferenced(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  // A failed parse returns an entry and not an empty vector, so that a caller expecting no orphans
  // fails instead of passing on no data.
  if (!Json::parseFromStream(builder, in, &root, &errors)) return {"(no JSON)"};
  const Json::Value& objects = root["qpdf"][1];
  std::set<std::string> reached;
  // The pointers lead into root, which stays unchanged while the walk runs.
  std::vector<const Json::Value*> work = {&objects["trailer"]};
  while (!work.empty()) {
    const Json::Value* v = work.back();
    work.pop_back();
    if (v->isString()) {
      // A string counts as a reference if it ends in " 0 R" and such an object exists. Each object
      // is queued only when its insertion into reached succeeds, which ends the walk on loops such
      // as Parent and Kids.
      const std::string ref = v->asString();
      if (ref.size() > 4 && ref.compare(ref.size() - 4, 4, " 0 R") == 0 &&
          objects.isMember("obj:" + ref) && reached.insert(ref).second)
        work.push_back(&objects["obj:" + ref]);
    } else if (v->isArray() || v->isObject()) {
      for (const Json::Value& child : *v) work.push_back(&child);
    }
  }
  std::vector<std::string> out;
  // Keys carry the prefix "obj:" while reached holds the bare reference, so four characters are
  // cut off before the lookup.
  for (const std::string& key : objects.getMemberNames())
    if (key.compare(0, 4, "obj:") == 0 && !reached.count(key.substr(4))) out.push_back(key);
  return out;
}

// Check boxes and radio buttons whose faces are rebuilt each time the page's
// list loads, with no form open: a face no other widget uses is rewritten in
// place, one two widgets share stays theirs, and a saved file carries no
// stream that nothing refers to.
TEST(AnnotListLoad, RebuiltStateFacesLeaveNoOrphanedStreams) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string look = "/Type /Annot /Subtype /Widget /Rect [0 0 20 20] /MK << /CA (4) >> ";
  const std::string face = "<< /Subtype /Form /BBox [0 0 20 20] /Length 0 >>stream\n\nendstream";
  pdfopen::context_scope ctx;
  pdfopen::opened file(OnePageDoc(
      "4 0 R 5 0 R 6 0 R",
      {// 4: a check box with faces of its own; 5, 6: radio buttons sharing Off.
       "<< /FT /Btn /T (c) /V /Yes /AS /Yes /DA (0 g) " + look +
           "/AP << /N << /Yes 8 0 R /Off 9 0 R >> >> >>",
       "<< /Parent 7 0 R /AS /a " + look + "/AP << /N << /a 10 0 R /Off 12 0 R >> >> >>",
       "<< /Parent 7 0 R /AS /Off " + look + "/AP << /N << /b 11 0 R /Off 12 0 R >> >> >>",
       "<< /FT /Btn /Ff 49152 /T (r) /V /a /DA (0 g) /Kids [5 0 R 6 0 R] >>", face, face, face,
       face, face},
      "/AcroForm << /Fields [4 0 R 7 0 R] /NeedAppearances true >>"));
  ASSERT_EQ(file.result(), 0);
  // Loading repeatedly matters: a rebuild that made new streams would leave the earlier ones
  // behind with every load.
  for (int load = 0; load < 3; load++) {
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    pdf_annot_list list(&page);
    ASSERT_EQ(list.Count(), 3);
  }
  pdf_dictionary* check = file.doc()->GetIndirectObject(4)->GetDict();
  pdf_dictionary* states = check->GetDict("AP")->GetDict("N");
  // The same numbers after three loads show that the faces were rewritten in place and not
  // replaced by new objects.
  EXPECT_EQ(states->GetStream("Yes")->GetObjNum(), 8u);
  EXPECT_EQ(states->GetStream("Off")->GetObjNum(), 9u);
  const std::string out = vxtest::ScratchDir() + "/rebuilt-faces.pdf";
  {
    // The inner block destroys the creator before qpdf opens the file.
    pdf_creator creator(file.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
  }
  EXPECT_EQ(pdfopen::QpdfProblems(out), "");
  EXPECT_EQ(Unreferenced(out), std::vector<std::string>());
}

// List and Annots have separate expectations because RemoveTemp changes the first and leaves the
// second alone.
struct edit_case {
  const char* name;
  void (*edit)(annot_page&);
  V list;
  V annots;
};

TEST(AnnotListEdit, AnnotsFollowTheList) {
  // Arguments are list positions, expected values are object numbers. MoveTo counts its target
  // before the annotation is taken out and places it ahead of the one standing there: from 4 5 6 7
  // 8, moving position 1 to 3 puts 5 ahead of 7, giving 4 6 5 7 8. That is why moving 2 to 3
  // changes nothing.
  const edit_case cases[] = {
      {"move 1 to 3 of five", [](annot_page& p) { p.list->MoveTo(p.list->GetAt(1), 3); },
       V({4, 6, 5, 7, 8}), V({4, 6, 5, 7, 8})},
      {"move 3 to 1", [](annot_page& p) { p.list->MoveTo(p.list->GetAt(3), 1); },
       V({4, 7, 5, 6, 8}), V({4, 7, 5, 6, 8})},
      {"move to its own place", [](annot_page& p) { p.list->MoveTo(p.list->GetAt(2), 2); },
       V({4, 5, 6, 7, 8}), V({4, 5, 6, 7, 8})},
      {"move to the next place is no move",
       [](annot_page& p) { p.list->MoveTo(p.list->GetAt(2), 3); }, V({4, 5, 6, 7, 8}),
       V({4, 5, 6, 7, 8})},
      {"move negative goes last", [](annot_page& p) { p.list->MoveTo(p.list->GetAt(0), -1); },
       V({5, 6, 7, 8, 4}), V({5, 6, 7, 8, 4})},
      {"move an absent annotation",
       [](annot_page& p) {
         // This one lives on the stack and is gone when the lambda returns, so the list must not
         // take it in.
         pdf_annot stranger(nullptr);
         p.list->MoveTo(&stranger, 0);
       },
       V({4, 5, 6, 7, 8}), V({4, 5, 6, 7, 8})},
      {"to first", [](annot_page& p) { p.list->MoveToFirst(4); }, V({8, 4, 5, 6, 7}),
       V({8, 4, 5, 6, 7})},
      {"to last", [](annot_page& p) { p.list->MoveToLast(1); }, V({4, 6, 7, 8, 5}),
       V({4, 6, 7, 8, 5})},
      {"remove", [](annot_page& p) { p.list->Remove(2); }, V({4, 5, 7, 8}), V({4, 5, 7, 8})},
      {"remove temporarily keeps Annots", [](annot_page& p) { p.list->RemoveTemp(2); },
       V({4, 5, 7, 8}), V({4, 5, 6, 7, 8})},
      {"remove all", [](annot_page& p) { p.list->RemoveAll(); }, V({}), V({})},
      {"replace",
       [](annot_page& p) {
         // Object 9 is the sixth body, which Annots does not refer to at the start.
         p.list->Replace(1, new pdf_annot(p.doc()->GetIndirectObject(9)->GetDict()));
       },
       V({4, 9, 6, 7, 8}), V({4, 9, 6, 7, 8})},
  };
  for (const edit_case& ec : cases) {
    SCOPED_TRACE(ec.name);
    std::vector<std::string> bodies = SquareBodies(6);
    // A new document for every case, so that no edit builds on the one before.
    annot_page p(Squares(5), bodies);
    ec.edit(p);
    EXPECT_EQ(p.ListNums(), ec.list);
    EXPECT_EQ(p.AnnotsNums(), ec.annots);
  }
  annot_page p(Squares(2), SquareBodies(2));
  // AnnotsNums is empty both for an empty array and for a missing one, so the table cannot show
  // that RemoveAll drops the key itself.
  p.list->RemoveAll();
  EXPECT_FALSE(p.page.m_pFormDict->KeyExist("Annots"));
}

// Annots elements the list skips must not shift an edit onto a neighbour.
TEST(AnnotListEdit, SkippedElementsKeepEditsOnTheirAnnotation) {
  // With the null at array index 1, list positions 0, 1 and 2 stand for array indexes 0, 2 and 3.
  // Remove(1) must therefore take out 5 and not the null, and moving 6 to position 1 puts it
  // straight ahead of 5, behind the null.
  struct skip_case {
    const char* name;
    void (*edit)(annot_page&);
    V annots;  // 0: the skipped null
  } cases[] = {
      {"remove", [](annot_page& p) { p.list->Remove(1); }, V({4, 0, 6})},
      {"to first", [](annot_page& p) { p.list->MoveToFirst(2); }, V({6, 4, 0, 5})},
      {"to last", [](annot_page& p) { p.list->MoveToLast(0); }, V({0, 5, 6, 4})},
      {"move", [](annot_page& p) { p.list->MoveTo(p.list->GetAt(2), 1); }, V({4, 0, 6, 5})},
  };
  for (const skip_case& sc : cases) {
    SCOPED_TRACE(sc.name);
    annot_page p("4 0 R null 5 0 R 6 0 R", SquareBodies(3));
    // The positions used in the table hold only if the null was skipped.
    ASSERT_EQ(p.list->Count(), 3);
    sc.edit(p);
    EXPECT_EQ(p.AnnotsNums(), sc.annots);
  }
}

// Insert answers 1 both for a new annotation and for one already in the list, and 0 for null.
TEST(AnnotListEdit, InsertReferencesNewAnnotations) {
  annot_page p(Squares(2), SquareBodies(3));
  // A new direct dictionary is made indirect and referenced at its place.
  pdf_dictionary* fresh = new pdf_dictionary;
  fresh->SetAtName("Subtype", "Circle");
  pdf_annot* made = new pdf_annot(fresh);
  EXPECT_EQ(p.list->Insert(1, made), 1);
  // The dictionary has no usable object number until Insert gives it one, so it is read only now.
  ASSERT_GT((int)fresh->GetObjNum(), 0);
  int num = (int)fresh->GetObjNum();
  EXPECT_EQ(p.ListNums(), V({4, num, 5}));
  EXPECT_EQ(p.AnnotsNums(), V({4, num, 5}));
  // An annotation already in the list is not moved or added twice.
  EXPECT_EQ(p.list->Insert(0, made), 1);
  EXPECT_EQ(p.AnnotsNums(), V({4, num, 5}));
  // An existing object appended; past the end means the end.
  EXPECT_EQ(p.list->Insert(99, new pdf_annot(p.doc()->GetIndirectObject(6)->GetDict())), 1);
  EXPECT_EQ(p.AnnotsNums(), V({4, num, 5, 6}));
  EXPECT_EQ(p.list->Insert(0, nullptr), 0);
}

// The bodies are written out by hand because OnePageDoc puts an Annots array on every page, even
// if an empty one.
TEST(AnnotListEdit, InsertMakesAnnotsOnAPageWithout) {
  pdfopen::context_scope ctx;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                     "<< /Subtype /Square /Rect [0 0 5 5] >>"};
  pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  pdf_annot_list list(&page);
  list.Insert(0, new pdf_annot(file.doc()->GetIndirectObject(4)->GetDict()));
  // Fetched after Insert, which is what creates the array.
  pdf_array* annots = page.m_pFormDict->GetArray("Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->GetCount(), 1);
  // GetDict follows the reference, so the number is that of the square itself.
  EXPECT_EQ(annots->GetDict(0)->GetObjNum(), 4u);
}

// What the list changed is written by an incremental save that the outside
// checker accepts, with Annots in the list's order.
TEST(AnnotListEdit, IncrementalSaveChecked) {
  VX_REQUIRE_TOOL("qpdf");
  std::string data =
      OnePageDoc("4 0 R << /Subtype /Text /Rect [1 1 2 2] >> 5 0 R", SquareBodies(2));
  pdfopen::context_scope ctx;
  pdfopen::opened file(data);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
  pdf_annot_list list(&page);
  // Position 2 is object 5, so the order becomes 5, 4 and then the text annotation.
  list.MoveToFirst(2);
  std::string out = vxtest::ScratchDir() + "/moved.pdf";
  {
    pdf_creator creator(file.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  std::string report;
  // qpdf exits with 0 only if it has neither errors nor warnings. Its messages are gathered to
  // explain a failure.
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
      << report;
  Json::Value saved = QpdfObject(out, 3);
  // The text annotation was direct in the file and got its number when the list was loaded, so the
  // expected reference is built from the list.
  int text_num = (int)list.GetAt(2)->GetAnnotDict()->GetObjNum();
  Json::Value expected(Json::arrayValue);
  expected.append("5 0 R");
  expected.append("4 0 R");
  expected.append(std::to_string(text_num) + " 0 R");
  EXPECT_EQ(saved["/Annots"], expected) << saved.toStyledString();
}

}  // namespace

namespace {

// Insert, Remove and the moves, saved incrementally: qpdf shows Annots in
// the list's order, with a skipped element left where it was.
TEST(AnnotListEdit, QpdfShowsAnnotsInListOrder) {
  VX_REQUIRE_TOOL("qpdf");
  // The null sits at array index 1, so list positions 0 to 3 are objects 4, 5, 6 and 7, and object
  // 8 is spare. Inserting at 1 puts 8 directly ahead of 5, which leaves the null in front of it.
  struct saved_case {
    const char* name;
    void (*edit)(pdf_annot_list& list, pdf_document* doc);
    std::vector<std::string> annots;
  } cases[] = {
      {"insert at 1",
       [](pdf_annot_list& l, pdf_document* d) {
         l.Insert(1, new pdf_annot(d->GetIndirectObject(8)->GetDict()));
       },
       {"4 0 R", "null", "8 0 R", "5 0 R", "6 0 R", "7 0 R"}},
      {"remove 2",
       [](pdf_annot_list& l, pdf_document*) { l.Remove(2); },
       {"4 0 R", "null", "5 0 R", "7 0 R"}},
      {"move 0 to 3",
       [](pdf_annot_list& l, pdf_document*) { l.MoveTo(l.GetAt(0), 3); },
       {"null", "5 0 R", "6 0 R", "4 0 R", "7 0 R"}},
      {"to last",
       [](pdf_annot_list& l, pdf_document*) { l.MoveToLast(1); },
       {"4 0 R", "null", "6 0 R", "7 0 R", "5 0 R"}},
  };
  for (const saved_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = OnePageDoc("4 0 R null 5 0 R 6 0 R 7 0 R", SquareBodies(5));
    pdfopen::context_scope ctx;
    pdfopen::opened file(data);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    pdf_annot_list list(&page);
    // The edit runs after the list is loaded and before the save, so the file written below holds
    // its result.
    c.edit(list, file.doc());
    std::string out = vxtest::ScratchDir() + "/edited.pdf";
    {
      pdf_creator creator(file.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
    }
    std::string report;
    EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
        << report;
    Json::Value saved = QpdfObject(out, 3)["/Annots"];
    std::vector<std::string> shown;
    // A null would turn into an empty string through asString, so it is spelled out to match the
    // table.
    for (const Json::Value& v : saved) shown.push_back(v.isNull() ? "null" : v.asString());
    EXPECT_EQ(shown, c.annots);
  }
}

}  // namespace
