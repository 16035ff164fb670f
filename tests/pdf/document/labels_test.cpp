// Page labels and the number trees under them: labels of page indices, pages
// by label, label ranges edited and saved incrementally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_text.h"
#include "pdf_test_util.h"

using docdata::Utf8;

namespace {

// A document of `pages` pages whose catalog holds the extra entries.
std::vector<std::string> LabelledDoc(int pages, const std::string& catalog_extra) {
  return docdata::CleanDocBodies(pages, catalog_extra);
}

// Builds a new pdf_page_label for the call, so no lookup state carries over from an earlier page,
// and returns the label as UTF-8 for comparison with plain string literals.
std::string Label(pdf_document* doc, int page) { return Utf8(pdf_page_label(doc).GetLabel(page)); }

}  // namespace

TEST(PageLabels, StylesPrefixesAndStartValues) {
  pdfopen::context_scope ctx;
  // A label is the prefix plus the numeral for start value + page - first page of the range. With
  // ranges at 0 and 4, page 5 falls in the second: 10 + 5 - 4 = 11, giving "A-11". Pages without a
  // usable range get their index plus one.
  struct row {
    const char* labels;  // catalog entry, empty for none
    int page;
    // Expected text in UTF-8. Letter styles repeat one letter: value 53 is 2 * 26 + 1, so the
    // first letter is written three times, "aaa". A start of 0 or below has no Roman or letter
    // form and leaves the numeral empty.
    const char* label;
  } rows[] = {
      // The ranges of the common example: i..iv, then A-10, A-11.
      {"/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 10 >>] >>", 0, "i"},
      {"/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 10 >>] >>", 3, "iv"},
      {"/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 10 >>] >>", 4, "A-10"},
      {"/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 10 >>] >>", 5, "A-11"},
      {"", 0, "1"},
      {"", 5, "6"},
      // Roman numerals, greedy, without a bar for thousands.
      {"/PageLabels << /Nums [0 << /S /R /St 1994 >>] >>", 0, "MCMXCIV"},
      {"/PageLabels << /Nums [0 << /S /r /St 4000 >>] >>", 0, "mmmm"},
      {"/PageLabels << /Nums [0 << /S /r /St 49 >>] >>", 0, "xlix"},
      {"/PageLabels << /Nums [0 << /S /r /St 0 >>] >>", 0, ""},
      {"/PageLabels << /Nums [0 << /S /r /St -5 >>] >>", 0, ""},
      {"/PageLabels << /Nums [0 << /S /r /St 1000001 >>] >>", 0, "i"},
      // Letters: a..z, then aa..zz, aaa...
      {"/PageLabels << /Nums [0 << /S /a >>] >>", 0, "a"},
      {"/PageLabels << /Nums [0 << /S /a /St 26 >>] >>", 0, "z"},
      {"/PageLabels << /Nums [0 << /S /a /St 27 >>] >>", 0, "aa"},
      {"/PageLabels << /Nums [0 << /S /a /St 53 >>] >>", 0, "aaa"},
      {"/PageLabels << /Nums [0 << /S /A /St 28 >>] >>", 1, "CC"},
      {"/PageLabels << /Nums [0 << /S /a /St 0 >>] >>", 0, ""},
      // Prefix only, unknown styles, text prefixes in UTF-16.
      {"/PageLabels << /Nums [0 << /P (Cover) >>] >>", 2, "Cover"},
      {"/PageLabels << /Nums [0 << /S /X /P (x-) >>] >>", 0, "x-"},
      {"/PageLabels << /Nums [0 << /S /D /P <FEFF00E9002D> >>] >>", 1, "\xC3\xA9-2"},
      // Pages before the first range and ranges that are not dictionaries.
      {"/PageLabels << /Nums [2 << /S /r >>] >>", 1, "2"},
      {"/PageLabels << /Nums [2 << /S /r >>] >>", 3, "ii"},
      {"/PageLabels << /Nums [0 (bad)] >>", 4, "5"},
      // Start values near the integer limit do not overflow.
      {"/PageLabels << /Nums [0 << /S /D /St 2147483647 >>] >>", 5, "2147483652"},
      // Ranges spread over kids, one of which points back at the root.
      {"/PageLabels 9 0 R", 4, "e"},
  };
  for (const row& r : rows) {
    std::vector<std::string> bodies = LabelledDoc(6, r.labels);
    // Six pages take objects 1 to 8, so this root becomes object 9 and its leaves 10 and 11. The
    // three are appended for all rows, but just the last row's catalog refers to them.
    bodies.push_back("<< /Kids [10 0 R 11 0 R 9 0 R] >>");
    bodies.push_back("<< /Limits [0 1] /Nums [0 << /S /r >>] >>");
    // The last row reads this leaf: page 4 is two past the range start 2, so the value is 3 + 2 =
    // 5, the letter "e".
    bodies.push_back("<< /Limits [2 9] /Nums [2 << /S /a /St 3 >>] >>");
    pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
    ASSERT_EQ(file.result(), 0) << r.labels;
    EXPECT_EQ(Label(file.doc(), r.page), r.label) << r.labels << " page " << r.page;
  }
}

TEST(PageLabels, PagesByLabel) {
  pdfopen::context_scope ctx;
  pdfopen::opened file(
      pdfopen::BuildPdf(
          LabelledDoc(6, "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) /St 10 >>] >>"))
          .data);
  ASSERT_EQ(file.result(), 0);
  pdf_page_label labels(file.doc());
  // The labels here are i to iv, A-10 and A-11. Text that matches none of them is read as a
  // one-based page number: "2" gives index 1, and "6abc" gives 5 because what follows the digits
  // is ignored. Numbers outside 1 to 6, too large for an int, or missing at the front of the text
  // give -1.
  struct row {
    const wchar_t* label;
    int page;
  } rows[] = {
      {L"A-11", 5},
      {L"i", 0},
      {L"iv", 3},
      {L"2", 1},
      {L"6abc", 5},
      {L"99", -1},
      {L"0", -1},
      {L"-1", -1},
      {L"", -1},
      {L"A-9", -1},
      {L"99999999999999", -1},
  };
  for (const row& r : rows) EXPECT_EQ(labels.GetPageByLabel(r.label), r.page) << Utf8(r.label);
  // The byte-string overload has to agree with the wide one.
  EXPECT_EQ(labels.GetPageByLabel(vx_stringc("A-10")), 4);

  // Without a document there is no page count to fall back on, so the label is empty instead of
  // "1" and the search finds nothing.
  pdf_page_label none(nullptr);
  EXPECT_EQ(Utf8(none.GetLabel(0)), "");
  EXPECT_EQ(none.GetPageByLabel(L"1"), -1);
}

TEST(PageLabels, CorpusLabelsAgreeWithQpdf) {
  pdfopen::context_scope ctx;
  std::string path = pdfopen::Corpus("009-pdflatex-geotopo/GeoTopo-komprimiert.pdf");
  docdata::open_file file(path);
  ASSERT_EQ(file.result, 0);
  pdf_document* doc = file.doc();
  // The checks below use index 116 as the last page, so a different page count stops the test
  // here.
  ASSERT_EQ(doc->GetPageCount(), 117);
  // Lower-case Roman front matter, then decimal pages from 1.
  EXPECT_EQ(Label(doc, 0), "i");
  EXPECT_EQ(Label(doc, 2), "iii");
  // Three Roman pages come first, so index 3 restarts at 1 and index 116 is 116 - 3 + 1 = 114.
  EXPECT_EQ(Label(doc, 3), "1");
  EXPECT_EQ(Label(doc, 116), "114");
  pdf_page_label labels(doc);
  EXPECT_EQ(labels.GetPageByLabel(L"iii"), 2);
  // "114" would also be a valid plain page number, index 113. Getting 116 shows that a matching
  // label wins over the number.
  EXPECT_EQ(labels.GetPageByLabel(L"114"), 116);

  // The label checks above need no outside tool; what follows compares the raw ranges with qpdf
  // and is left out when it is not available.
  if (!vxtest::RequireTool("qpdf")) return;
  Json::Value ranges = docdata::QpdfJson(path, "pagelabels");
  ASSERT_TRUE(ranges.isArray());
  pdf_number_tree tree(doc->GetRoot()->GetDict("PageLabels"));
  vx_array_tmpl<int> keys;
  vx_array_tmpl<pdf_object*> values;
  // This must stop the test on a mismatch, because the loop indexes keys and values by the size of
  // qpdf's list.
  ASSERT_EQ(tree.GetPairs(keys, values), (int)ranges.size());
  for (int i = 0; i < (int)ranges.size(); i++) {
    EXPECT_EQ(keys[i], ranges[i]["index"].asInt());
    pdf_dictionary* range = values[i]->GetDict();
    // qpdf writes a name with its leading slash while GetString returns it without one, so the
    // slash is added before comparing.
    EXPECT_EQ("/" + pdftest::Str(range->GetString("S")), ranges[i]["label"]["/S"].asString());
  }
}

// ------------------------------------------------------------ number trees

TEST(NumberTree, FloorLookupAndPairs) {
  // Owns the parsed tree. The number tree below works on this object's dictionary, so the owner is
  // declared first and outlives it.
  std::unique_ptr<pdf_object, pdftest::destroyer> obj(
      pdftest::Parse("<< /Kids [<< /Limits [0 4] /Nums [0 (a) 4 (b)] >> << /Limits [10 20] /Nums "
                     "[10 (c) 20 (d)] >>] >>"));
  pdf_number_tree tree(obj->GetDict());
  // A floor lookup gives the greatest key not above the one asked for. Key 9 lies in the gap
  // between the kids' limits and must come back to 4 in the first kid; 25 is past all limits and
  // gives 20; -1 has nothing below it.
  struct row {
    int key;
    const char* value;  // floor value, "" for none
    int found;
  } rows[] = {{-1, "", 0}, {0, "a", 0},   {3, "a", 0},  {4, "b", 4},
              {9, "b", 4}, {10, "c", 10}, {25, "d", 20}};
  for (const row& r : rows) {
    // -99 is no key in the tree, so a call that returned a value without setting found would fail
    // the check below.
    int found = -99;
    pdf_object* v = tree.LookupFloor(r.key, found);
    EXPECT_EQ(v ? pdftest::Str(v->GetString()) : "", r.value) << r.key;
    if (v) {
      EXPECT_EQ(found, r.found) << r.key;
    }
  }
  EXPECT_EQ(pdftest::Str(tree.LookupValue(20)->GetString()), "d");
  // An exact lookup does not fall back to a lower key, although the floor of 5 would be 4.
  EXPECT_EQ(tree.LookupValue(5), nullptr);
}

TEST(NumberTree, SetAndRemoveKeepLimitsAndOrder) {
  struct row {
    int key;
    // Spaces are stripped, so Limits[04] means 0 and 4, and [-34] means -3 and 4. Key 7 lies
    // between the kids and goes to the earlier one, whose upper limit grows from 4 to 7. Key 10
    // exists already, so its value is replaced and no pair is added.
    const char* nums_after;  // the kid arrays and limits after the insert
  } rows[] = {
      {2, "<</Kids[<</Limits[04]/Nums[0(a)2(new)4(b)]>><</Limits[1020]/Nums[10(c)20(d)]>>]>>"},
      {7, "<</Kids[<</Limits[07]/Nums[0(a)4(b)7(new)]>><</Limits[1020]/Nums[10(c)20(d)]>>]>>"},
      {15, "<</Kids[<</Limits[04]/Nums[0(a)4(b)]>><</Limits[1020]/Nums[10(c)15(new)20(d)]>>]>>"},
      {30, "<</Kids[<</Limits[04]/Nums[0(a)4(b)]>><</Limits[1030]/Nums[10(c)20(d)30(new)]>>]>>"},
      {-3, "<</Kids[<</Limits[-34]/Nums[-3(new)0(a)4(b)]>><</Limits[1020]/Nums[10(c)20(d)]>>]>>"},
      {10, "<</Kids[<</Limits[04]/Nums[0(a)4(b)]>><</Limits[1020]/Nums[10(new)20(d)]>>]>>"},
  };
  for (const row& r : rows) {
    // Parsed afresh for each row, so an insert or a removal cannot affect the next row's expected
    // text.
    std::unique_ptr<pdf_object, pdftest::destroyer> obj(
        pdftest::Parse("<< /Kids [<< /Limits [0 4] /Nums [0 (a) 4 (b)] >> << /Limits [10 20] /Nums "
                       "[10 (c) 20 (d)] >>] >>"));
    pdf_number_tree tree(obj->GetDict());
    ASSERT_TRUE(tree.SetValue(nullptr, r.key, new pdf_string(vx_stringc("new"))));
    std::string written;
    for (char c : pdftest::Write(obj.get()))
      if (c != ' ') written += c;
    EXPECT_EQ(written, r.nums_after) << r.key;
    EXPECT_EQ(pdftest::Str(tree.LookupValue(r.key)->GetString()), "new") << r.key;
    EXPECT_TRUE(tree.Remove(r.key));
    EXPECT_EQ(tree.LookupValue(r.key), nullptr) << r.key;
    // The key is gone after the first removal, and a second one has to report that it found
    // nothing.
    EXPECT_FALSE(tree.Remove(r.key));
  }

  // A null value or a missing root changes nothing.
  pdf_number_tree none;
  EXPECT_FALSE(none.SetValue(nullptr, 1, new pdf_string(vx_stringc("x"))));
  EXPECT_FALSE(none.Remove(1));
  std::unique_ptr<pdf_object, pdftest::destroyer> empty(pdftest::Parse("<< >>"));
  pdf_number_tree fresh(empty->GetDict());
  EXPECT_FALSE(fresh.SetValue(nullptr, 1, nullptr));
  ASSERT_TRUE(fresh.SetValue(nullptr, 5, new pdf_number(1)));
  ASSERT_TRUE(fresh.SetValue(nullptr, 1, new pdf_number(2)));
  // A second tree object over the same dictionary finds the value, so the entries live in the
  // dictionary and not in the tree object that added them.
  EXPECT_EQ(pdf_number_tree(empty->GetDict()).LookupValue(1)->GetInteger(), 2);
  // Nums holds key and value in turn, so keys sit at even positions. Key 5 was added before 1, yet
  // 1 comes first: the insert sorts.
  EXPECT_EQ(empty->GetDict()->GetArray("Nums")->GetInteger(0), 1);
  EXPECT_EQ(empty->GetDict()->GetArray("Nums")->GetInteger(2), 5);
  // A root with an empty Kids array becomes a leaf rather than a node with both.
  std::unique_ptr<pdf_object, pdftest::destroyer> no_kids(pdftest::Parse("<< /Kids [] >>"));
  ASSERT_TRUE(pdf_number_tree(no_kids->GetDict()).SetValue(nullptr, 3, new pdf_number(9)));
  EXPECT_FALSE(no_kids->GetDict()->KeyExist("Kids"));
  EXPECT_EQ(pdf_number_tree(no_kids->GetDict()).LookupValue(3)->GetInteger(), 9);
}

TEST(NumberTree, LoopingKidsEnd) {
  pdfopen::context_scope ctx;
  // Kids that refer to their own ancestors, and a node that is its own kid.
  std::vector<std::string> bodies = LabelledDoc(3, "/PageLabels 6 0 R");
  // Three pages take objects 1 to 5, so this is object 6, the root, which lists itself and object
  // 7. The next body, object 7, does the same in turn. Neither holds a Nums array, so a walk must
  // end without finding an entry.
  bodies.push_back("<< /Kids [7 0 R 6 0 R] >>");
  bodies.push_back("<< /Kids [7 0 R 6 0 R] >>");
  pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
  ASSERT_EQ(file.result(), 0);
  pdf_dictionary* root = file.doc()->GetRoot()->GetDict("PageLabels");
  pdf_number_tree tree(root);
  int found = 0;
  EXPECT_EQ(tree.LookupValue(1), nullptr);
  EXPECT_EQ(tree.LookupFloor(1, found), nullptr);
  vx_array_tmpl<int> keys;
  vx_array_tmpl<pdf_object*> values;
  EXPECT_EQ(tree.GetPairs(keys, values), 0);
  // With no range to be found, labels and searches fall back to plain page numbers: index 2 is "3"
  // and "2" is index 1.
  EXPECT_EQ(Label(file.doc(), 2), "3");
  EXPECT_EQ(pdf_page_label(file.doc()).GetPageByLabel(L"2"), 1);
  EXPECT_FALSE(tree.Remove(1));
  // No leaf to receive a key: refused, nothing changes.
  EXPECT_FALSE(tree.SetValue(file.doc(), 1, new pdf_number(1)));
}

// ------------------------------------------------------ editing label ranges

TEST(PageLabelEdit, RangesSurviveIncrementalSave) {
  pdfopen::context_scope ctx;
  // One SetRange call and whether it should be accepted. An empty style gives a label of the
  // prefix alone, such as "Title"; a null prefix means none.
  struct step {
    int first;
    const char* style;
    const wchar_t* prefix;
    int start;
    bool ok;
  };
  struct row {
    const char* name;
    std::string source;  // file to copy and edit
    std::vector<step> steps;
    // First pages of ranges to remove after all steps have run. The preceding range then extends
    // over the gap: without the range at 4, the one at 2 counts on from V to VIII.
    std::vector<int> removes;
    std::vector<std::string> labels;  // expected labels of the first pages
    // Range starts expected in the saved file. In new-tree-later just index 2 is set, yet 0 is
    // expected too, since the pages before it need a range of their own. An empty list marks a row
    // whose edits are all refused, so nothing is saved.
    std::vector<int> qpdf_indexes;
  };
  std::string built = docdata::WriteBuilt("labels-src.pdf", LabelledDoc(6, ""));
  std::vector<row> rows = {
      {"new-tree-from-0",
       built,
       {{0, "r", nullptr, 1, true}, {3, "D", L"P-", 7, true}},
       {},
       {"i", "ii", "iii", "P-7", "P-8", "P-9"},
       {0, 3}},
      // A tree created for a later page keeps the plain labels before it.
      {"new-tree-later",
       built,
       {{2, "A", nullptr, 1, true}},
       {},
       {"1", "2", "A", "B", "C", "D"},
       {0, 2}},
      {"replace-and-remove",
       built,
       {{0, "D", nullptr, 1, true},
        {2, "a", nullptr, 1, true},
        {2, "R", L"\u00e9", 5, true},
        {4, "D", nullptr, 1, true}},
       {4},
       {"1", "2", "\xC3\xA9V", "\xC3\xA9VI", "\xC3\xA9VII", "\xC3\xA9VIII"},
       {0, 2}},
      {"bad-arguments",
       built,
       {{-1, "D", nullptr, 1, false}, {0, "Q", nullptr, 1, false}, {0, "D", nullptr, 0, false}},
       {},
       {"1", "2", "3"},
       {}},
      {"corpus-4-pages",
       pdfopen::Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf"),
       {{0, "", L"Title", 1, true}, {1, "r", nullptr, 1, true}},
       {},
       {"Title", "i", "ii", "iii"},
       {0, 1}},
      {"corpus-geotopo",
       pdfopen::Corpus("009-pdflatex-geotopo/GeoTopo-komprimiert.pdf"),
       {{1, "A", L"App-", 1, true}},
       {},
       {"i", "App-A", "App-B", "1", "2"},
       {0, 1, 3}},
  };
  for (const row& r : rows) {
    std::string path = docdata::Scratch(std::string("labels-") + r.name + ".pdf");
    std::string data;
    ASSERT_TRUE(vxtest::ReadFile(r.source, &data));
    // The row edits its own copy, because the save writes back to the opened path and the source
    // is shared between rows or belongs to the corpus.
    ASSERT_TRUE(vxtest::WriteFile(path, data));
    {
      // The inner scope closes this document before the path is opened again, so the labels
      // checked later come from the saved file and not from edits held in memory.
      docdata::open_file file(path);
      ASSERT_EQ(file.result, 0) << r.name;
      pdf_page_label labels(file.doc());
      for (const step& s : r.steps)
        EXPECT_EQ(labels.SetRange(s.first, s.style, s.prefix, s.start), s.ok ? 1 : 0)
            << r.name << " " << s.first;
      for (int first : r.removes) EXPECT_TRUE(labels.RemoveRange(first)) << r.name;
      if (r.qpdf_indexes.empty()) {
        // Refused edits change nothing.
        EXPECT_FALSE(file.doc()->IsModified()) << r.name;
        // Moves to the next row, since an unmodified document leaves no saved result to read back.
        continue;
      }
      ASSERT_TRUE(docdata::SaveIncremental(file.doc(), path)) << r.name;
    }
    docdata::open_file again(path);
    ASSERT_EQ(again.result, 0) << r.name;
    for (size_t i = 0; i < r.labels.size(); i++)
      EXPECT_EQ(Label(again.doc(), (int)i), r.labels[i]) << r.name << " " << i;
    // Skips just the qpdf checks of this row; the remaining rows still have their labels compared.
    if (!vxtest::RequireTool("qpdf")) continue;
    EXPECT_EQ(docdata::QpdfProblems(path), "") << r.name;
    Json::Value ranges = docdata::QpdfJson(path, "pagelabels");
    std::vector<int> indexes;
    for (const Json::Value& range : ranges) indexes.push_back(range["index"].asInt());
    // Comparing whole vectors also catches extra, missing or misordered ranges, which the labels
    // of the first few pages might not show.
    EXPECT_EQ(indexes, r.qpdf_indexes) << r.name;
  }
}
