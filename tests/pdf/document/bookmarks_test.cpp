// Outlines: item readers and setters, walks over looping links, and edits
// whose links and Count entries are checked against a model of the tree.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "pdf/pdf_bookmark.h"
#include "pdf/pdf_nametree.h"
#include "pdf_test_util.h"

using docdata::Utf8;
using pdftest::Str;

namespace {

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// The title comes back through the reader under test, so it has already had control characters
// turned into spaces; comparisons made with it see that form and not the raw string of the file.
std::string Title(pdf_dictionary* item) { return Utf8(pdf_bookmark(item).GetTitle()); }

// Titles of the whole outline, depth first, as "title/depth" joined by ",".
std::string Outline(pdf_document* doc) {
  pdf_bookmark_tree tree(doc);
  vx_array_tmpl<pdf_dictionary*> items;
  vx_array_tmpl<int> depths;
  // The two arrays run in parallel: depths[i] belongs to items[i], with top-level items at depth
  // 0. An item "top" with one child "child" therefore gives "top/0,child/1", a form that shows
  // order and nesting in one comparison.
  tree.EnumItems(items, &depths);
  std::string out;
  for (int i = 0; i < items.GetSize(); i++) {
    if (i) out += ",";
    out += Title(items[i]) + "/" + std::to_string(depths[i]);
  }
  return out;
}

// A document whose objects 1.. are the bodies (catalog first, two pages
// at 2..4 as CleanDocBodies makes them) plus outline objects from 5 on.
pdf_document* OpenBodies(std::unique_ptr<pdfopen::opened>& holder, const std::string& catalog_extra,
                         const std::vector<std::string>& outline) {
  // CleanDocBodies(2) fills objects 1 to 4, so outline[0] becomes object 5, outline[1] object 6
  // and so on. The object numbers written inside the test tables rely on this count of four.
  std::vector<std::string> bodies = docdata::CleanDocBodies(2, catalog_extra);
  bodies.insert(bodies.end(), outline.begin(), outline.end());
  holder.reset(new pdfopen::opened(pdfopen::BuildPdf(bodies).data));
  // The document belongs to the holder, so the caller must keep the holder alive as long as it
  // uses the pointer. A file that does not open gives nullptr, which the callers catch with
  // ASSERT_TRUE.
  return holder->result() == 0 ? holder->doc() : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ readers

TEST(Bookmark, TitlesColoursStyles) {
  // Expected colours hold red in the low byte, then green, then blue. Each channel is scaled by
  // 255 and rounded: 0.5 gives 127.5 and so 128, and [1 0.5 0] becomes 255 + 128 * 256. Channels
  // absent from a short array count as 0, so [0.2] is 51 in red alone. A value of the wrong type
  // reads like a missing one.
  struct row {
    const char* item;
    const char* title;
    unsigned color;
    unsigned style;
  } rows[] = {
      {"<< /Title (Tab\there\nand line) >>", "Tab here and line", 0, 0},
      {"<< /Title <FEFF00E9000D> /F 3 >>", "\xC3\xA9 ", 0, 3},
      {"<< /Title /NotAString >>", "", 0, 0},
      {"<< /C [1 0.5 0] >>", "", 255 + 128 * 256, 0},
      {"<< /C [0 0 1] >>", "", 255u << 16, 0},
      {"<< /C [0.2] >>", "", 51, 0},
      // Out-of-range channels are clamped, not spilled into their neighbours.
      {"<< /C [2 -1 0.5] >>", "", 255 + (128u << 16), 0},
      {"<< /C 7 >>", "", 0, 0},
  };
  for (const row& r : rows) {
    // The bookmark works on the dictionary inside the parsed object, so obj is declared first and
    // outlives item within each round.
    obj_ptr obj(pdftest::Parse(r.item));
    pdf_bookmark item(obj->GetDict());
    EXPECT_EQ(Utf8(item.GetTitle()), r.title) << r.item;
    EXPECT_EQ(item.GetColorRef(), r.color) << r.item;
    EXPECT_EQ(item.GetFontStyle(), r.style) << r.item;
  }
  // A bookmark without a dictionary still answers its readers with empty or zero values. Walks
  // depend on this, as they use a null bookmark both for "no item" and for the top level.
  pdf_bookmark none;
  EXPECT_EQ(Utf8(none.GetTitle()), "");
  EXPECT_EQ(none.GetColorRef(), 0u);
  EXPECT_TRUE(none.GetAction().IsNull());
  EXPECT_TRUE(none.GetDest(nullptr).IsNull());
}

TEST(Bookmark, SettersRoundTrip) {
  pdfopen::context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_dictionary* dict = new pdf_dictionary;
  doc.AddIndirectObject(dict);
  pdf_bookmark_ext item(dict);
  // Besides the extremes, the list has channels in the middle of the range such as 0x7F, 0x80 and
  // 0xFE. The setter stores fractions of 255, so a reader that cut off instead of rounding could
  // come back one too low for such values.
  unsigned colors[] = {0, 255 + 128 * 256, 0xFFFFFF, 0x010203, 0x7F80FE};
  for (unsigned c : colors) {
    item.SetColorRef(c);
    EXPECT_EQ(item.GetColorRef(), c) << c;
  }
  item.SetColorRef(255 + 128 * 256);
  // Index 1 is green. The stored number is the fraction 128/255 and not the 0.5 a person might
  // have typed, which is what lets the reader return exactly 128.
  EXPECT_FLOAT_EQ(dict->GetArray("C")->GetNumber(1), 128 / 255.0f);
  item.SetTitle(L"Visit \u00e9");
  EXPECT_EQ(Utf8(item.GetTitle()), "Visit \xC3\xA9");
  item.SetFontStyle(2);
  EXPECT_EQ(item.GetFontStyle(), 2u);

  // A destination replaces the action and the other way round; both are
  // stored by reference.
  pdf_dest dest = pdf_dest::Create(nullptr, 0, PDFZOOM_FITPAGE);
  item.SetDest(&doc, dest);
  EXPECT_EQ(dict->GetElement("Dest")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(item.GetDest(&doc).GetZoomMode(), PDFZOOM_FITPAGE);
  pdf_action action = pdf_action::CreateAction(&doc, pdf_action::URI);
  item.SetAction(&doc, action);
  EXPECT_FALSE(dict->KeyExist("Dest"));
  EXPECT_EQ(item.GetAction().GetDict(), action.GetDict());
  // The action set above is still in the item at this point, so this call has to remove the A
  // entry as well as store the destination.
  item.SetDest(&doc, dest);
  EXPECT_FALSE(dict->KeyExist("A"));
  // A direct destination held by another object is copied, not taken.
  obj_ptr holder(pdftest::Parse("<< /D [3 /Fit] >>"));
  pdf_array* held = holder->GetDict()->GetArray("D");
  // The array already has an owner in holder. Storing the same pointer in the item would give it
  // two owners, so the item must end up with an equal array at another address while holder keeps
  // its own.
  item.SetDest(&doc, pdf_dest(held));
  EXPECT_NE(item.GetDest(&doc).GetObject(), held);
  // No document is needed to find the page here, because the first element of [3 /Fit] is a plain
  // page number and not a reference to a page object.
  EXPECT_EQ(item.GetDest(&doc).GetPageIndex(nullptr), 3);
  EXPECT_EQ(holder->GetDict()->GetArray("D"), held);
  // Null document or value: nothing changes.
  item.SetAction(nullptr, action);
  item.SetAction(&doc, pdf_action());
  item.SetDest(&doc, pdf_dest());
  // Page 3 is what the copied [3 /Fit] left in the item, so this one check shows that none of the
  // three calls above removed or replaced the destination.
  EXPECT_EQ(item.GetDest(&doc).GetPageIndex(nullptr), 3);
}

TEST(BookmarkDeathTest, SettersNeedAnItem) {
  // Unlike the readers, which accept a missing dictionary, the setters stop the program on one.
  // EXPECT_DEATH matches its second argument against the error output, so the member names in
  // these strings must follow any renaming in the classes.
  pdf_bookmark_ext item(nullptr);
  EXPECT_DEATH(item.SetTitle(L"x"), "m_pDict != nullptr");
  EXPECT_DEATH(item.SetColorRef(1), "m_pDict != nullptr");
  pdf_bookmark_tree_ext tree(nullptr);
  EXPECT_DEATH(tree.RemoveItem(pdf_bookmark()), "m_pDocument != nullptr");
}

TEST(Bookmark, DestinationKinds) {
  pdfopen::context_scope ctx;
  std::unique_ptr<pdfopen::opened> holder;
  // Each item reaches its page by another route: a string looked up in the name tree, a name
  // looked up in the old Dests dictionary, and an array in the item itself. Page indexes start at
  // 0, so object 4, the second page, is index 1. The number 12 and the unknown name "missing" give
  // a null destination. The items need no outline root, as they are fetched by object number.
  pdf_document* doc = OpenBodies(
      holder,
      "/Names << /Dests << /Names [(ch1) [4 0 R /Fit]] >> >> /Dests << /old [3 0 R /FitH 5] >>",
      {"<< /Dest (ch1) >>", "<< /Dest /old >>", "<< /Dest [4 0 R /XYZ 1 2 3] >>", "<< /Dest 12 >>",
       "<< /Dest (missing) /A << /S /URI /URI (u) >> >>"});
  ASSERT_TRUE(doc);
  struct row {
    int objnum;
    int page;  // -2: null destination
  } rows[] = {{5, 1}, {6, 0}, {7, 1}, {8, -2}, {9, -2}};
  for (const row& r : rows) {
    pdf_bookmark item(doc->GetIndirectObject(r.objnum)->GetDict());
    pdf_dest dest = item.GetDest(doc);
    EXPECT_EQ(dest.IsNull() ? -2 : dest.GetPageIndex(doc), r.page) << r.objnum;
  }
  // Item 9 has an action beside its unknown name. GetDest above returned null for it and did not
  // turn to the action; a caller that wants the action's destination has to ask for it separately.
  EXPECT_EQ(pdf_bookmark(doc->GetIndirectObject(9)->GetDict()).GetAction().GetType(),
            pdf_action::URI);
}

// ---------------------------------------------------- walks over bad links

TEST(BookmarkTree, LoopingLinksEnd) {
  pdfopen::context_scope ctx;
  // The full walk must list an item at most once, whatever the links say. In "shared-kid" both a
  // and b name object 8 as First: c is listed under a, where it is met first, and b then shows no
  // children. In "first-loops-to-ancestor" the First of b leads back to a, which is already
  // listed, so the walk ends after b/1.
  struct row {
    const char* name;
    std::vector<std::string> outline;  // objects 5..
    std::string expected;
  } rows[] = {
      {"next-self",
       {"<< /Type /Outlines /First 6 0 R >>", "<< /Title (a) /Parent 5 0 R /Next 6 0 R >>"},
       "a/0"},
      {"next-two-cycle",
       {"<< /First 6 0 R >>", "<< /Title (a) /Parent 5 0 R /Next 7 0 R >>",
        "<< /Title (b) /Parent 5 0 R /Prev 6 0 R /Next 6 0 R >>"},
       "a/0,b/0"},
      {"next-three-cycle",
       {"<< /First 6 0 R >>", "<< /Title (a) /Next 7 0 R >>", "<< /Title (b) /Next 8 0 R >>",
        "<< /Title (c) /Next 6 0 R >>"},
       "a/0,b/0,c/0"},
      {"first-loops-to-ancestor",
       {"<< /First 6 0 R >>", "<< /Title (a) /First 7 0 R >>", "<< /Title (b) /First 6 0 R >>"},
       "a/0,b/1"},
      {"first-is-root", {"<< /First 6 0 R >>", "<< /Title (a) /First 5 0 R >>"}, "a/0"},
      {"root-first-is-root", {"<< /First 5 0 R >>"}, ""},
      {"shared-kid",
       {"<< /First 6 0 R >>", "<< /Title (a) /First 8 0 R /Next 7 0 R >>",
        "<< /Title (b) /First 8 0 R >>", "<< /Title (c) >>"},
       "a/0,c/1,b/0"},
  };
  for (const row& r : rows) {
    std::unique_ptr<pdfopen::opened> holder;
    pdf_document* doc = OpenBodies(holder, "/Outlines 5 0 R", r.outline);
    ASSERT_TRUE(doc) << r.name;
    EXPECT_EQ(Outline(doc), r.expected) << r.name;
    pdf_bookmark_tree tree(doc);
    // The one-step walk stops on a loop straight back.
    int steps = 0;
    // A null parent stands for the top level. This loop keeps no list of visited items, so a cycle
    // of three can carry it round again; the limit of 10 ends the test in that case, and the row
    // "next-three-cycle" is left out of the check below.
    for (pdf_bookmark b = tree.GetFirstChild(pdf_bookmark()); !b.IsNull() && steps < 10;
         b = tree.GetNextSibling(b))
      steps++;
    if (std::string(r.name) != "next-three-cycle") {
      EXPECT_LT(steps, 10) << r.name;
    }
    // The exact number is left open for broken links. What counts is that the call returns and
    // does not report a negative total.
    EXPECT_GE(tree.CountVisibleDescendants(pdf_bookmark()), 0);
  }
}

TEST(BookmarkTree, EditsEndOnParentLoops) {
  pdfopen::context_scope ctx;
  std::unique_ptr<pdfopen::opened> holder;
  // Items 6 and 7 name each other as parent; the root never reaches them.
  pdf_document* doc =
      OpenBodies(holder, "/Outlines 5 0 R",
                 {"<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
                  "<< /Title (a) /Parent 7 0 R /First 7 0 R /Last 7 0 R /Count 1 >>",
                  "<< /Title (b) /Parent 6 0 R /First 6 0 R /Last 6 0 R /Count 1 >>",
                  "<< /Title (top) /Parent 5 0 R >>"});
  ASSERT_TRUE(doc);
  pdf_bookmark_tree_ext tree(doc);
  pdf_bookmark a(doc->GetIndirectObject(6)->GetDict());
  // Inserting below a has to update the Counts of its ancestors, and that climb goes from 6 to 7
  // and back to 6. The call must notice the loop and still return a linked item, and RemoveItem
  // must end on the same climb.
  pdf_bookmark added = tree.InsertItem(L"new", a, pdf_bookmark());
  EXPECT_FALSE(added.IsNull());
  tree.RemoveItem(added);
  // Object 5 leads only to 8, so edits among 6 and 7 must not show in the outline.
  EXPECT_EQ(Outline(doc), "top/0");
  // An item cannot go below itself or below its own descendant.
  pdf_bookmark top(doc->GetIndirectObject(8)->GetDict());
  pdf_bookmark child = tree.InsertItem(L"child", top, pdf_bookmark());
  EXPECT_EQ(tree.MoveItem(top, child, pdf_bookmark()), 0);
  EXPECT_EQ(tree.MoveItem(top, top, pdf_bookmark()), 0);
  // Here the sibling to follow is the moved item itself, which would leave it linked after itself.
  // Like the two moves above, it is refused with 0 before any link changes, as the unchanged
  // outline below confirms.
  EXPECT_EQ(tree.MoveItem(child, pdf_bookmark(), child), 0);
  EXPECT_EQ(Outline(doc), "top/0,child/1");
}

// ---------------------------------------------------------------- editing

TEST(BookmarkTree, InsertAndRemoveLinks) {
  pdfopen::context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_bookmark_tree_ext tree(&doc);
  EXPECT_TRUE(tree.InsertItem(L"", pdf_bookmark(), pdf_bookmark()).IsNull());
  // The cast selects the overload that takes a title. That overload reports refusal with a null
  // bookmark, while the one that takes an existing item returns 0 or 1.
  EXPECT_TRUE(tree.InsertItem((const wchar_t*)nullptr, pdf_bookmark(), pdf_bookmark()).IsNull());
  EXPECT_EQ(tree.InsertItem(pdf_bookmark(), pdf_bookmark(), pdf_bookmark()), 0);

  // The first item creates the root.
  pdf_bookmark b = tree.InsertItem(L"B", pdf_bookmark(), pdf_bookmark());
  // This pointer is used for the checks up to the removal of the last item. That removal takes the
  // outline away, so root must not be read after it.
  pdf_dictionary* root = doc.GetRoot()->GetDict("Outlines");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Str(root->GetString("Type")), "Outlines");
  EXPECT_EQ(root->GetDict("First"), b.GetDict());
  EXPECT_EQ(root->GetDict("Last"), b.GetDict());
  EXPECT_EQ(root->GetInteger("Count"), 1);
  EXPECT_EQ(b.GetDict()->GetDict("Parent"), root);

  // No sibling given: the new item becomes the first child.
  pdf_bookmark a = tree.InsertItem(L"A", pdf_bookmark(), pdf_bookmark());
  EXPECT_EQ(root->GetDict("First"), a.GetDict());
  EXPECT_EQ(a.GetDict()->GetDict("Next"), b.GetDict());
  EXPECT_EQ(b.GetDict()->GetDict("Prev"), a.GetDict());
  // After the last: the new Last.
  pdf_bookmark d = tree.InsertItem(L"D", pdf_bookmark(), b);
  EXPECT_EQ(root->GetDict("Last"), d.GetDict());
  // After a middle child: both neighbours relinked, First and Last kept.
  pdf_bookmark c = tree.InsertItem(L"C", pdf_bookmark(), b);
  EXPECT_EQ(b.GetDict()->GetDict("Next"), c.GetDict());
  EXPECT_EQ(c.GetDict()->GetDict("Prev"), b.GetDict());
  EXPECT_EQ(c.GetDict()->GetDict("Next"), d.GetDict());
  EXPECT_EQ(d.GetDict()->GetDict("Prev"), c.GetDict());
  EXPECT_EQ(root->GetDict("First"), a.GetDict());
  EXPECT_EQ(root->GetDict("Last"), d.GetDict());
  EXPECT_EQ(root->GetInteger("Count"), 4);
  EXPECT_EQ(Outline(&doc), "A/0,B/0,C/0,D/0");

  // Stale sibling links of a new item are dropped.
  pdf_dictionary* stale = new pdf_dictionary;
  doc.AddIndirectObject(stale);
  pdf_bookmark_ext(stale).SetTitle(L"E");
  // E arrives with Next pointing at A and Prev at B, although it is to follow D. If Next were
  // kept, a walk would go from E back to A. Insertion therefore drops Next, as E is last, and
  // overwrites Prev with D.
  stale->SetAtReference("Next", &doc, a.GetDict()->GetObjNum());
  stale->SetAtReference("Prev", &doc, b.GetDict()->GetObjNum());
  ASSERT_EQ(tree.InsertItem(pdf_bookmark(stale), pdf_bookmark(), d), 1);
  EXPECT_FALSE(stale->KeyExist("Next"));
  EXPECT_EQ(stale->GetDict("Prev"), d.GetDict());
  EXPECT_EQ(Outline(&doc), "A/0,B/0,C/0,D/0,E/0");
  tree.RemoveItem(pdf_bookmark(stale));

  // An item already linked is refused (move it instead).
  EXPECT_EQ(tree.InsertItem(c, a, pdf_bookmark()), 0);
  EXPECT_EQ(Outline(&doc), "A/0,B/0,C/0,D/0");

  // The removals take the first, the last and then the remaining end item, so that each case of
  // relinking is seen: First moves on, Last moves back, and the new end item loses its Prev or
  // Next.
  tree.RemoveItem(a);
  EXPECT_EQ(root->GetDict("First"), b.GetDict());
  EXPECT_FALSE(b.GetDict()->KeyExist("Prev"));
  tree.RemoveItem(d);
  EXPECT_EQ(root->GetDict("Last"), c.GetDict());
  EXPECT_FALSE(c.GetDict()->KeyExist("Next"));
  tree.RemoveItem(c);
  EXPECT_EQ(root->GetInteger("Count"), 1);
  // The last top-level item takes the outline with it.
  tree.RemoveItem(b);
  EXPECT_FALSE(doc.GetRoot()->KeyExist("Outlines"));
  // Removal unlinks the item but leaves its dictionary readable, which both this check and the
  // second RemoveItem below depend on.
  EXPECT_FALSE(b.GetDict()->KeyExist("Parent"));
  tree.RemoveItem(b);  // unlinked: nothing happens
  tree.RemoveItem(pdf_bookmark());

  // Without a root, a parent or sibling is refused and nothing is created.
  pdf_dictionary* loose = new pdf_dictionary;
  doc.AddIndirectObject(loose);
  // The parent b was itself removed above, so it belongs to no outline. The refusal must come
  // before a root is created, or the catalog would be left with an empty outline.
  EXPECT_EQ(tree.InsertItem(pdf_bookmark(loose), b, pdf_bookmark()), 0);
  EXPECT_FALSE(doc.GetRoot()->KeyExist("Outlines"));
  // A direct item cannot be referred to.
  pdf_dictionary direct;
  // Links are stored as references by object number, and a dictionary on the stack has none. This
  // case too must be refused before the root is made.
  EXPECT_EQ(tree.InsertItem(pdf_bookmark(&direct), pdf_bookmark(), pdf_bookmark()), 0);
  EXPECT_FALSE(doc.GetRoot()->KeyExist("Outlines"));
}

// Removing an item: each ancestor's Count drops by what the removed item
// showed, following the open and closed rules.
TEST(BookmarkTree, CountAfterRemoval) {
  pdfopen::context_scope ctx;
  // A positive Count is the number of descendants showing below an open item. A negative one marks
  // a closed item and holds the number that would show if it were opened. Removing an open child
  // with two leaves therefore takes 1 + 2 = 3 from its open parent, from 3 to nothing, and from
  // the root, from 4 to 1. A closed child takes just 1.
  struct row {
    const char* name;
    std::vector<std::string> outline;  // objects 5.. (5 the root, 6 the parent)
    int removed;                       // object number
    int parent_count;                  // 0: no Count entry
    int root_count;
  } rows[] = {
      // Five leaves under an open parent: 5 -> 4.
      {"open-parent",
       {"<< /First 6 0 R /Last 6 0 R /Count 6 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 11 0 R /Count 5 >>",
        "<< /Title (1) /Parent 6 0 R /Next 8 0 R >>",
        "<< /Title (2) /Parent 6 0 R /Prev 7 0 R /Next 9 0 R >>",
        "<< /Title (3) /Parent 6 0 R /Prev 8 0 R /Next 10 0 R >>",
        "<< /Title (4) /Parent 6 0 R /Prev 9 0 R /Next 11 0 R >>",
        "<< /Title (5) /Parent 6 0 R /Prev 10 0 R >>"},
       9,
       4,
       5},
      // Three leaves under a closed parent: -3 -> -2, the root unchanged.
      {"closed-parent",
       {"<< /First 6 0 R /Last 6 0 R /Count 1 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 9 0 R /Count -3 >>",
        "<< /Title (1) /Parent 6 0 R /Next 8 0 R >>",
        "<< /Title (2) /Parent 6 0 R /Prev 7 0 R /Next 9 0 R >>",
        "<< /Title (3) /Parent 6 0 R /Prev 8 0 R >>"},
       8,
       -2,
       1},
      // The only child of a parent whose Count is 1: the parent has no
      // children left and loses its Count.
      {"only-child",
       {"<< /First 6 0 R /Last 6 0 R /Count 2 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 7 0 R /Count 1 >>",
        "<< /Title (1) /Parent 6 0 R >>"},
       7,
       0,
       1},
      // An open child showing two of its own: the parent drops by three even
      // though its Count (3) is not above the child's Count + 1.
      {"open-subtree-small-count",
       {"<< /First 6 0 R /Last 6 0 R /Count 4 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 7 0 R /Count 3 >>",
        "<< /Title (c) /Parent 6 0 R /First 8 0 R /Last 9 0 R /Count 2 >>",
        "<< /Title (g1) /Parent 7 0 R /Next 9 0 R >>",
        "<< /Title (g2) /Parent 7 0 R /Prev 8 0 R >>"},
       7,
       0,
       1},
      // A closed child counts once, whatever its own Count says.
      {"closed-subtree",
       {"<< /First 6 0 R /Last 6 0 R /Count 3 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 10 0 R /Count 2 >>",
        "<< /Title (c) /Parent 6 0 R /First 8 0 R /Last 9 0 R /Count -2 /Next 10 0 R >>",
        "<< /Title (g1) /Parent 7 0 R /Next 9 0 R >>",
        "<< /Title (g2) /Parent 7 0 R /Prev 8 0 R >>",
        "<< /Title (s) /Parent 6 0 R /Prev 7 0 R >>"},
       7,
       1,
       2},
      // Below a closed grandparent the root does not change.
      {"under-closed-ancestor",
       {"<< /First 6 0 R /Last 6 0 R /Count 1 >>",
        "<< /Title (p) /Parent 5 0 R /First 7 0 R /Last 7 0 R /Count -3 >>",
        "<< /Title (c) /Parent 6 0 R /First 8 0 R /Last 9 0 R /Count 2 >>",
        "<< /Title (g1) /Parent 7 0 R /Next 9 0 R >>",
        "<< /Title (g2) /Parent 7 0 R /Prev 8 0 R >>"},
       9,
       -2,
       1},
  };
  for (const row& r : rows) {
    std::unique_ptr<pdfopen::opened> holder;
    pdf_document* doc = OpenBodies(holder, "/Outlines 5 0 R", r.outline);
    ASSERT_TRUE(doc) << r.name;
    pdf_bookmark_tree_ext tree(doc);
    tree.RemoveItem(pdf_bookmark(doc->GetIndirectObject(r.removed)->GetDict()));
    // Object 6 is the item under the root in every row, but not always the direct parent of the
    // removed item: in the last row it is the grandparent.
    pdf_dictionary* parent = doc->GetIndirectObject(6)->GetDict();
    // The name is needed in the condition because "open-parent" also removes object 9. In this row
    // object 7 is the direct parent and falls from 2 to 1, object 6 goes from -3 to -2, and the
    // change stops there because 6 is closed.
    if (r.removed == 9 && std::string(r.name) == "under-closed-ancestor") {
      EXPECT_EQ(doc->GetIndirectObject(7)->GetDict()->GetInteger("Count"), 1) << r.name;
    }
    EXPECT_EQ(parent->GetInteger("Count"), r.parent_count) << r.name;
    // GetInteger gives 0 for a missing entry and for a stored 0 alike. This second check makes
    // sure that a parent without children has lost the entry itself.
    EXPECT_EQ(parent->KeyExist("Count"), r.parent_count != 0) << r.name;
    EXPECT_EQ(doc->GetIndirectObject(5)->GetDict()->GetInteger("Count"), r.root_count) << r.name;
  }
}

// --------------------------------------------------------- model-based run

namespace {

// The outline as the test expects it: children lists and open flags.
struct model {
  // Nodes refer to each other by index into the nodes vector. Entries are never erased, so an
  // index stays valid after its item is removed; such a node merely can't be reached from node 0
  // any more. The dictionary pointer is borrowed from the open document.
  struct node {
    std::string title;
    bool open = true;
    int parent = -1;
    std::vector<int> kids;
    pdf_dictionary* dict = nullptr;
  };
  std::vector<node> nodes;  // node 0 is the root
  model() { nodes.push_back(node()); }

  // The open flag of n itself is ignored; the flags of its kids decide how deep the count goes.
  // With an open kid that has two leaves and a closed kid that has three, the result is (1 + 2) +
  // 1 = 4.
  int Visible(int n) const {
    int total = 0;
    for (int k : nodes[n].kids) total += 1 + (nodes[k].open ? Visible(k) : 0);
    return total;
  }
  // The root has no closed state, so its Count is never negative. A leaf gives 0, which is also
  // what GetInteger returns for a missing Count. A closed item with three leaves gives -3.
  int ExpectedCount(int n) const {
    if (n == 0) return Visible(0);
    if (nodes[n].kids.empty()) return 0;
    return nodes[n].open ? Visible(n) : -Visible(n);
  }
  // The search starts at n itself, so Inside(n, n) is true. It ends when the parent index is -1,
  // which holds for the root and for detached nodes.
  bool Inside(int n, int ancestor) const {
    for (; n >= 0; n = nodes[n].parent)
      if (n == ancestor) return true;
    return false;
  }
  // The node must have a parent when this is called, as its parent index is used without a check.
  // Only the link from the parent is cut: the kids of n stay below it, so a move carries the whole
  // subtree.
  void Detach(int n) {
    std::vector<int>& kids = nodes[nodes[n].parent].kids;
    kids.erase(std::find(kids.begin(), kids.end(), n));
    // A parent without children keeps no Count, so it opens again later.
    if (kids.empty()) nodes[nodes[n].parent].open = true;
    nodes[n].parent = -1;
  }
  // The position runs from 0 to the present number of kids, the last meaning "append". Attach does
  // not check it, nor does it take n out of an earlier parent, so a moved node goes through Detach
  // first.
  void Attach(int n, int parent, int position) {
    nodes[n].parent = parent;
    nodes[parent].kids.insert(nodes[parent].kids.begin() + position, n);
  }
  // The walk starts at the root without listing it, so index 0 is never in the result, and neither
  // are nodes left behind by a removal.
  std::vector<int> Linked() const {
    std::vector<int> out;
    std::function<void(int)> walk = [&](int n) {
      for (int k : nodes[n].kids) {
        out.push_back(k);
        walk(k);
      }
    };
    walk(0);
    return out;
  }
};

// Compares the document's outline with the model: order, links and Counts.
void ExpectMatches(pdf_document* doc, const model& m, const std::string& label) {
  pdf_bookmark_tree tree(doc);
  pdf_dictionary* root = tree.GetRoot().GetDict();
  // Two outcomes are accepted for an empty outline: no root at all, or a root without First.
  if (m.nodes[0].kids.empty()) {
    EXPECT_TRUE(root == nullptr || !root->KeyExist("First")) << label;
    return;
  }
  ASSERT_NE(root, nullptr) << label;
  // A failed ASSERT inside the lambda leaves just that call; the callers go on with the next item.
  // The failure is still recorded, and RunEdits looks for it after each comparison.
  std::function<void(int, pdf_dictionary*)> check = [&](int n, pdf_dictionary* dict) {
    vx_array_tmpl<pdf_dictionary*> kids;
    // The top level is asked for with a null bookmark, although dict holds the root's dictionary
    // in that case. The sizes are compared first because the loop below uses one index for both
    // lists.
    tree.GetChildren(pdf_bookmark(n == 0 ? nullptr : dict), kids);
    ASSERT_EQ(kids.GetSize(), (int)m.nodes[n].kids.size())
        << label << " under " << m.nodes[n].title;
    EXPECT_EQ(dict->GetInteger("Count"), m.ExpectedCount(n))
        << label << " Count of " << m.nodes[n].title;
    if (!kids.GetSize()) {
      EXPECT_FALSE(dict->KeyExist("First") || dict->KeyExist("Last")) << label;
      return;
    }
    EXPECT_EQ(dict->GetDict("Last"), kids[kids.GetSize() - 1]) << label;
    for (int i = 0; i < kids.GetSize(); i++) {
      int k = m.nodes[n].kids[i];
      EXPECT_EQ(Title(kids[i]), m.nodes[k].title) << label;
      EXPECT_EQ(kids[i]->GetDict("Parent"), dict) << label;
      // The first child must have no Prev at all, for which GetDict returns null. Checking Prev
      // against the order found by the walk shows that the links agree in both directions.
      EXPECT_EQ(kids[i]->GetDict("Prev"), i ? kids[i - 1] : nullptr) << label;
      check(k, kids[i]);
    }
  };
  check(0, root);
}

// Deterministic small pseudo-random numbers.
struct lcg {
  uint32_t state = 12345;
  // The state is shifted by 8 because the low bits of such a generator repeat after short periods.
  // From the initial 12345 the next state is 3554416254, shifted 13884438, so Next(10) returns 8.
  // A bound of 0 or less returns 0 but still advances the state.
  int Next(int bound) {
    state = state * 1103515245u + 12345u;
    return bound > 0 ? (int)((state >> 8) % (uint32_t)bound) : 0;
  }
};

// Runs `ops` random edits on the document and the model, checking after each.
void RunEdits(pdf_document* doc, model& m, int ops, lcg& rng, const std::string& label) {
  pdf_bookmark_tree_ext tree(doc);
  for (int op = 0; op < ops; op++) {
    std::vector<int> linked = m.Linked();
    // Of the ten values, 0 to 3 insert, 4 and 5 move, 6 and 7 open or close, and 8 and 9 remove.
    // An empty outline forces an insertion, since the other branches pick from the linked items
    // and need at least one.
    int kind = linked.empty() ? 0 : rng.Next(10);
    std::string what;
    if (kind < 4) {
      // Insert a new item at a random place.
      int parent = linked.empty() || rng.Next(3) == 0 ? 0 : linked[rng.Next((int)linked.size())];
      int position = rng.Next((int)m.nodes[parent].kids.size() + 1);
      model::node fresh;
      // The vector never shrinks, so its size gives each inserted item a number not used before,
      // even after removals.
      fresh.title = "item" + std::to_string(m.nodes.size());
      m.nodes.push_back(fresh);
      int n = (int)m.nodes.size() - 1;
      // The library takes the sibling to follow where the model takes a position. Position 0
      // becomes a null sibling, which means first child, and position 2 becomes the item now at
      // index 1. The model's list must therefore still be unchanged here; Attach comes after the
      // call.
      pdf_bookmark after = position ? pdf_bookmark(m.nodes[m.nodes[parent].kids[position - 1]].dict)
                                    : pdf_bookmark();
      pdf_bookmark made =
          tree.InsertItem(vx_wstring::FromUTF8(m.nodes[n].title.c_str()).c_str(),
                          pdf_bookmark(parent ? m.nodes[parent].dict : nullptr), after);
      m.nodes[n].dict = made.GetDict();
      m.Attach(n, parent, position);
      what = "insert " + m.nodes[n].title;
    } else if (kind < 6) {
      // Move an item under another place outside its own subtree.
      int n = linked[rng.Next((int)linked.size())];
      // The root is always a possible target, so the list is never empty. Inside leaves out the
      // item and everything below it, as MoveItem would refuse those with 0.
      std::vector<int> targets{0};
      for (int t : linked)
        if (!m.Inside(t, n)) targets.push_back(t);
      int parent = targets[rng.Next((int)targets.size())];
      // Detaching comes before the position is chosen, so the item can't be picked as its own
      // sibling. Moving A within A, B, C leaves B, C to choose from, and position 2 then means
      // after C. The document still holds the old links until MoveItem does both steps at once.
      m.Detach(n);
      int position = rng.Next((int)m.nodes[parent].kids.size() + 1);
      pdf_bookmark after = position ? pdf_bookmark(m.nodes[m.nodes[parent].kids[position - 1]].dict)
                                    : pdf_bookmark();
      ASSERT_EQ(tree.MoveItem(pdf_bookmark(m.nodes[n].dict),
                              pdf_bookmark(parent ? m.nodes[parent].dict : nullptr), after),
                1)
          << label << " move " << m.nodes[n].title;
      m.Attach(n, parent, position);
      what = "move " + m.nodes[n].title;
    } else if (kind < 8) {
      // Open or close an item with children.
      std::vector<int> parents;
      for (int t : linked)
        if (!m.nodes[t].kids.empty()) parents.push_back(t);
      // Leaves have no Count whose sign could record a state, so without a parent item there is
      // nothing to toggle and the round ends without a comparison.
      if (parents.empty()) continue;
      int n = parents[rng.Next((int)parents.size())];
      m.nodes[n].open = !m.nodes[n].open;
      ASSERT_EQ(tree.SetOpen(pdf_bookmark(m.nodes[n].dict), m.nodes[n].open), 1) << label;
      what = std::string(m.nodes[n].open ? "open " : "close ") + m.nodes[n].title;
    } else {
      // Remove an item with its subtree (rarely the last top-level one).
      int n = linked[rng.Next((int)linked.size())];
      // When the only top-level item is drawn, three times out of four the removal is skipped. It
      // would empty the outline, and the run would then spend its edits building a new one.
      if (m.nodes[n].parent == 0 && m.nodes[0].kids.size() == 1 && rng.Next(4)) continue;
      tree.RemoveItem(pdf_bookmark(m.nodes[n].dict));
      m.Detach(n);
      what = "remove " + m.nodes[n].title;
    }
    ExpectMatches(doc, m, label + " after " + what);
    // After a mismatch the model no longer describes the document, so further edits would just
    // pile up errors that follow from the first.
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace

TEST(BookmarkTree, EditsKeepCountsAgainstModel) {
  pdfopen::context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  model m;
  lcg rng;
  // Starting from an empty outline, the run also covers the creation of the root, and its fixed
  // seed makes a failure come back at the same edit.
  RunEdits(&doc, m, 300, rng, "new document");
}

// The same edits on real files (their outlines taken into the model first),
// saved incrementally, re-opened, checked by qpdf and compared with its
// report of the outline.
TEST(BookmarkTree, EditsSurviveIncrementalSave) {
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope ctx;
  const char* sources[] = {"006-pdflatex-outline/pdflatex-outline.pdf",
                           "014-outlines/mistitled_outlines_example.pdf",
                           "004-pdflatex-4-pages/pdflatex-4-pages.pdf"};
  for (const char* rel : sources) {
    std::string path =
        docdata::Scratch(std::string("outline-") + std::to_string(&rel - sources) + ".pdf");
    std::string data;
    ASSERT_TRUE(vxtest::ReadFile(pdfopen::Corpus(rel), &data));
    // The edits are made on a copy, because the incremental save below writes back to the path the
    // document was opened from.
    ASSERT_TRUE(vxtest::WriteFile(path, data));
    model m;
    {
      docdata::open_file file(path);
      ASSERT_EQ(file.result, 0);
      pdf_document* doc = file.doc();
      // Take the file's outline into the model.
      pdf_bookmark_tree tree(doc);
      std::function<void(int, pdf_bookmark)> take = [&](int n, pdf_bookmark item) {
        vx_array_tmpl<pdf_dictionary*> kids;
        tree.GetChildren(item, kids);
        for (int i = 0; i < kids.GetSize(); i++) {
          model::node node;
          node.title = Title(kids[i]);
          node.dict = kids[i];
          // A missing Count reads as 0 and so as open, which matches the model's default for
          // leaves. The sign is taken before the repair, so RepairCounts may change how much is
          // counted but must keep each item open or closed as it was.
          node.open = kids[i]->GetInteger("Count") >= 0;
          m.nodes.push_back(node);
          int k = (int)m.nodes.size() - 1;
          // The node is looked up by index again and not held by reference, since push_back may
          // have moved the vector's contents.
          m.Attach(k, n, (int)m.nodes[n].kids.size());
          take(k, pdf_bookmark(kids[i]));
        }
      };
      take(0, pdf_bookmark());
      // Some writers store only the number of direct children: such Counts
      // are repaired first (and the repair is saved with the edits).
      pdf_bookmark_tree_ext(doc).RepairCounts();
      ExpectMatches(doc, m, std::string(rel) + " as read");
      lcg rng;
      // The size of the file goes into the seed, so the sources can get different edits while each
      // run on the same file repeats exactly.
      rng.state = 777 + (uint32_t)data.size();
      RunEdits(doc, m, 60, rng, rel);
      if (HasFailure()) return;
      ASSERT_TRUE(docdata::SaveIncremental(doc, path));
      // The dictionaries of this document go with it.
      for (model::node& n : m.nodes) n.dict = nullptr;
    }
    EXPECT_EQ(docdata::QpdfProblems(path), "") << rel;
    docdata::open_file again(path);
    ASSERT_EQ(again.result, 0);
    // Re-map the model onto the re-opened objects by walking both.
    pdf_bookmark_tree tree(again.doc());
    std::function<void(int, pdf_bookmark)> remap = [&](int n, pdf_bookmark item) {
      vx_array_tmpl<pdf_dictionary*> kids;
      tree.GetChildren(item, kids);
      // The loop stops at the shorter of the two lists, so a difference in length can't index past
      // either one. ExpectMatches below then reports it.
      for (int i = 0; i < kids.GetSize() && i < (int)m.nodes[n].kids.size(); i++) {
        m.nodes[m.nodes[n].kids[i]].dict = kids[i];
        remap(m.nodes[n].kids[i], pdf_bookmark(kids[i]));
      }
    };
    remap(0, pdf_bookmark());
    ExpectMatches(again.doc(), m, std::string(rel) + " re-opened");

    // qpdf's outline report: titles, open flags and nesting.
    Json::Value outlines = docdata::QpdfJson(path, "outlines");
    std::function<void(int, const Json::Value&)> compare = [&](int n, const Json::Value& list) {
      ASSERT_EQ(list.size(), m.nodes[n].kids.size()) << rel << " under " << m.nodes[n].title;
      for (int i = 0; i < (int)list.size(); i++) {
        const model::node& k = m.nodes[m.nodes[n].kids[i]];
        EXPECT_EQ(list[i]["title"].asString(), k.title) << rel;
        // The flag is compared for items with children alone, as the model's flag on a leaf is
        // just a default and corresponds to nothing stored in the file.
        if (!k.kids.empty()) {
          EXPECT_EQ(list[i]["open"].asBool(), k.open) << rel << " " << k.title;
        }
        compare(m.nodes[n].kids[i], list[i]["kids"]);
      }
    };
    compare(0, outlines);
  }
}

// Reading the outlines of corpus files agrees with qpdf.
TEST(BookmarkTree, CorpusOutlinesAgreeWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  pdfopen::context_scope ctx;
  const char* files[] = {
      "006-pdflatex-outline/pdflatex-outline.pdf", "014-outlines/mistitled_outlines_example.pdf",
      "009-pdflatex-geotopo/GeoTopo-komprimiert.pdf", "001-trivial/minimal-document.pdf"};
  for (const char* rel : files) {
    std::string path = pdfopen::Corpus(rel);
    docdata::open_file file(path);
    ASSERT_EQ(file.result, 0) << rel;
    pdf_document* doc = file.doc();
    pdf_bookmark_tree tree(doc);
    Json::Value outlines = docdata::QpdfJson(path, "outlines");
    int compared = 0;
    std::function<void(pdf_bookmark, const Json::Value&)> compare = [&](pdf_bookmark item,
                                                                        const Json::Value& list) {
      vx_array_tmpl<pdf_dictionary*> kids;
      tree.GetChildren(item, kids);
      ASSERT_EQ(kids.GetSize(), (int)list.size()) << rel;
      for (int i = 0; i < kids.GetSize(); i++) {
        const Json::Value& q = list[i];
        pdf_bookmark kid(kids[i]);
        // Comparing object numbers shows that both readers reached the same dictionary, which
        // equal titles alone would not prove when a title occurs twice.
        EXPECT_EQ((int)kids[i]->GetObjNum(), docdata::RefNum(q["object"])) << rel;
        EXPECT_EQ(Utf8(kid.GetTitle()), q["title"].asString()) << rel;
        EXPECT_EQ(kid.GetCount() >= 0, q["open"].asBool()) << rel;
        // The destination's page object and mode.
        const Json::Value& qdest = q["dest"].isObject() ? q["dest"]["/D"] : q["dest"];
        pdf_dest dest = kid.GetDest(doc);
        // GetDest reads just the item's own Dest entry, so an item that jumps through an action
        // needs this second attempt.
        if (dest.IsNull()) dest = kid.GetAction().GetDest(doc);
        if (qdest.isArray() && qdest.size() >= 2) {
          ASSERT_FALSE(dest.IsNull()) << rel << " " << q["title"].asString();
          EXPECT_EQ(dest.GetPageObjNum(), docdata::RefNum(qdest[0])) << rel;
          // The array is indexed by the zoom mode's number, so its order must follow that of the
          // PDFZOOM constants. Index 0 has no mode name.
          static const char* const modes[] = {"",      "/XYZ",  "/Fit",   "/FitH", "/FitV",
                                              "/FitR", "/FitB", "/FitBH", "/FitBV"};
          EXPECT_EQ(modes[dest.GetZoomMode()], qdest[1].asString()) << rel;
        }
        compared++;
        compare(kid, q["kids"]);
      }
    };
    compare(pdf_bookmark(), outlines);
    // Without this check the test would pass if the walk found nothing to compare. The file
    // without an outline must give zero on both sides.
    EXPECT_EQ(compared > 0, outlines.size() > 0) << rel;
  }
}

TEST(BookmarkTree, RepairCounts) {
  pdfopen::context_scope ctx;
  // In the first file the root claims 19 while 23 items show, and two Count entries have to
  // change. The second file must come through untouched, which the check of IsModified below also
  // requires: a repair that changes nothing must not mark the document as modified.
  struct row {
    const char* file;
    int root_before;
    int root_after;
    int changed;
  } rows[] = {
      // Counts that hold the number of direct children.
      {"014-outlines/mistitled_outlines_example.pdf", 19, 23, 2},
      // Counts already right: nothing to do.
      {"006-pdflatex-outline/pdflatex-outline.pdf", 9, 9, 0},
  };
  for (const row& r : rows) {
    docdata::open_file file(pdfopen::Corpus(r.file));
    ASSERT_EQ(file.result, 0);
    pdf_bookmark_tree_ext tree(file.doc());
    EXPECT_EQ(tree.GetRoot().GetCount(), r.root_before) << r.file;
    EXPECT_EQ(tree.RepairCounts(), r.changed) << r.file;
    EXPECT_EQ(tree.GetRoot().GetCount(), r.root_after) << r.file;
    EXPECT_EQ(tree.GetRoot().GetCount(), tree.CountVisibleDescendants(pdf_bookmark())) << r.file;
    // A second repair finds nothing left to correct, so the first one must have reached a stable
    // result in a single call.
    EXPECT_EQ(tree.RepairCounts(), 0) << r.file;
    EXPECT_EQ(file.doc()->IsModified(), r.changed != 0) << r.file;
  }
}

// Outlines whose links point anywhere (a hostile file): every walk and edit
// ends, and nothing is read outside the objects.
TEST(BookmarkTree, ScrambledLinksEnd) {
  pdfopen::context_scope ctx;
  lcg rng;
  const int items = 10;  // objects 6..15; 5 is the root
  for (int round = 0; round < 20; round++) {
    // The range is 5 to 15, so a link can lead to the root as well as to any item, including the
    // one that holds it.
    auto ref = [&]() { return std::to_string(5 + rng.Next(items + 1)) + " 0 R"; };
    std::vector<std::string> outline;
    outline.push_back("<< /Type /Outlines /First " + ref() + " /Last " + ref() + " /Count " +
                      std::to_string(rng.Next(9) - 4) + " >>");
    for (int i = 0; i < items; i++) {
      std::string body = "<< /Title (t" + std::to_string(i) + ")";
      const char* keys[] = {"First", "Last", "Next", "Prev", "Parent"};
      // Each link is present two times out of three, and a Count, drawn below, one time out of two
      // with a value from -5 to 5. Items with missing, one-sided and contradictory links all come
      // up this way.
      for (const char* k : keys)
        if (rng.Next(3)) body += std::string(" /") + k + " " + ref();
      if (rng.Next(2)) body += " /Count " + std::to_string(rng.Next(11) - 5);
      outline.push_back(body + " >>");
    }
    std::unique_ptr<pdfopen::opened> holder;
    pdf_document* doc = OpenBodies(holder, "/Outlines 5 0 R", outline);
    ASSERT_TRUE(doc);
    pdf_bookmark_tree_ext tree(doc);
    vx_array_tmpl<pdf_dictionary*> all;
    // There are ten items besides the root, so a larger result would mean that one was listed
    // twice or that the root was taken for an item.
    EXPECT_LE(tree.EnumItems(all), items);
    tree.CountVisibleDescendants(pdf_bookmark());
    tree.RepairCounts();
    for (int op = 0; op < 10; op++) {
      pdf_object* obj = doc->GetIndirectObject(6 + rng.Next(items));
      pdf_object* other = doc->GetIndirectObject(6 + rng.Next(items));
      // Both picks can be the same object, and a pick without an object becomes a null bookmark,
      // so the edits also meet an item used as its own parent or sibling.
      pdf_bookmark a(obj ? obj->GetDict() : nullptr), b(other ? other->GetDict() : nullptr);
      switch (rng.Next(5)) {
        case 0:
          tree.RemoveItem(a);
          break;
        case 1:
          tree.MoveItem(a, b, pdf_bookmark());
          break;
        case 2:
          tree.MoveItem(a, pdf_bookmark(), b);
          break;
        case 3:
          tree.SetOpen(a, rng.Next(2) != 0);
          break;
        default:
          tree.InsertItem(L"new", b, pdf_bookmark());
          break;
      }
      // The results of the edits are ignored, as many are refused on such links. The walk after
      // each one checks that no edit has left links on which it fails to return.
      tree.EnumItems(all);
    }
  }
}
