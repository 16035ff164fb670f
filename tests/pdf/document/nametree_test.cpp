// Name and number trees over dictionaries built in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/pdf_nametree.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "pdf_test_util.h"

namespace {

using pdftest::Parse;
using pdftest::Write;
using ObjPtr = std::unique_ptr<pdf_object, pdftest::destroyer>;

pdf_dictionary* Dict(pdf_object* obj) {
  return obj && obj->GetType() == PDFOBJ_DICTIONARY ? (pdf_dictionary*)obj : nullptr;
}

vx_wstring W(const wchar_t* s) { return vx_wstring(s); }

// Serialised form, compared after a round trip through the parser so that
// the writer's spacing does not matter.
std::string ValueText(const pdf_object* obj) { return obj ? Write(obj) : std::string("null"); }
std::string Norm(const std::string& text) {
  if (text == "null") return text;
  ObjPtr obj(Parse(text));
  return ValueText(obj.get());
}

TEST(NameTree, FlatTree) {
  ObjPtr root(Parse("<< /Names [(a) 1 (c) 3] >>"));
  pdf_name_tree tree(Dict(root.get()));
  EXPECT_EQ(2, tree.GetCount());
  EXPECT_EQ(1, tree.GetIndex(W(L"c")));
  EXPECT_EQ(-1, tree.GetIndex(W(L"b")));
  vx_wstring name;
  EXPECT_EQ(Norm("3"), ValueText(tree.LookupValue(1, name)));
  EXPECT_EQ(L"c", pdftest::WStr(name));
  EXPECT_EQ(nullptr, tree.LookupValue(2, name));
  EXPECT_EQ(nullptr, tree.LookupValue(-1, name));
  EXPECT_EQ(Norm("1"), ValueText(tree.LookupValue(W(L"a"))));
}

// SetValue on a catalog whose "Dests" tree holds [(a) 1 (c) 3].
TEST(NameTree, SetValueInsertsInOrder) {
  struct Case {
    const wchar_t* name;
    int value;
    int position;
    const char* names;
  } cases[] = {
      {L"b", 2, 1, "[(a) 1 (b) 2 (c) 3]"},
      {L"d", 4, 2, "[(a) 1 (c) 3 (d) 4]"},
      {L"a", 9, 0, "[(a) 9 (c) 3]"},
      {L"0", 0, 0, "[(0) 0 (a) 1 (c) 3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.names));
    pdf_indirect_objects objects;
    ObjPtr catalog(Parse("<< /Names << /Dests << /Names [(a) 1 (c) 3] >> >> >>"));
    int pos = pdf_name_tree::SetValue(&objects, Dict(catalog.get()), "Dests", c.name,
                                      new pdf_number(c.value));
    EXPECT_EQ(c.position, pos);
    pdf_name_tree tree(Dict(catalog.get()), "Dests");
    EXPECT_EQ(Norm(c.names), Write(tree.GetRoot()->GetArray("Names")));
  }
}

TEST(NameTree, SetValueCreatesTheTreeAndRejectsNull) {
  pdf_indirect_objects objects;
  ObjPtr catalog(Parse("<< /Type /Catalog >>"));
  EXPECT_EQ(-1,
            pdf_name_tree::SetValue(&objects, Dict(catalog.get()), "JavaScript", W(L"x"), nullptr));
  EXPECT_EQ(nullptr, Dict(catalog.get())->GetDict("Names"));
  EXPECT_EQ(0, pdf_name_tree::SetValue(&objects, Dict(catalog.get()), "JavaScript", W(L"x"),
                                       new pdf_number(1)));
  pdf_name_tree tree(Dict(catalog.get()), "JavaScript");
  ASSERT_TRUE(tree.GetRoot());
  EXPECT_NE(0u, tree.GetRoot()->GetObjNum());  // the tree is an indirect object
  EXPECT_EQ(Norm("1"), ValueText(tree.LookupValue(W(L"x"))));
  // Non-ASCII keys are stored as text and found again.
  EXPECT_EQ(1, pdf_name_tree::SetValue(&objects, Dict(catalog.get()), "JavaScript",
                                       W(L"\u00e9t\u00e9"), new pdf_number(2)));
  EXPECT_EQ(Norm("2"), ValueText(tree.LookupValue(W(L"\u00e9t\u00e9"))));
}

const char kTwoLeaves[] =
    "<< /Names << /Dests << /Kids [ << /Limits [(a) (c)] /Names [(a) 1 (b) 2 (c) 3] >>"
    " << /Limits [(m) (p)] /Names [(m) 13 (p) 16] >> ] >> >> >>";

TEST(NameTree, TwoLeaves) {
  ObjPtr catalog(Parse(kTwoLeaves));
  pdf_name_tree tree(Dict(catalog.get()), "Dests");
  EXPECT_EQ(5, tree.GetCount());
  EXPECT_EQ(3, tree.GetIndex(W(L"m")));
  EXPECT_EQ(4, tree.GetIndex(W(L"p")));
  EXPECT_EQ(-1, tree.GetIndex(W(L"d")));
  vx_wstring name;
  EXPECT_EQ(Norm("13"), ValueText(tree.LookupValue(3, name)));
  EXPECT_EQ(L"m", pdftest::WStr(name));
}

// New names outside every leaf's range must land in a leaf whose "Limits"
// then admit them, so that they can be found again.
TEST(NameTree, InsertedNamesStayFindable) {
  struct Case {
    const wchar_t* name;
    int position;
    const char* first_limits;
    const char* second_limits;
  } cases[] = {
      {L"0", 0, "[(0) (c)]", "[(m) (p)]"},
      {L"d", 3, "[(a) (d)]", "[(m) (p)]"},
      {L"n", 4, "[(a) (c)]", "[(m) (p)]"},
      {L"z", 5, "[(a) (c)]", "[(m) (z)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pdftest::WStr(W(c.name)).size());
    pdf_indirect_objects objects;
    ObjPtr catalog(Parse(kTwoLeaves));
    EXPECT_EQ(c.position, pdf_name_tree::SetValue(&objects, Dict(catalog.get()), "Dests", W(c.name),
                                                  new pdf_number(99)));
    pdf_name_tree tree(Dict(catalog.get()), "Dests");
    EXPECT_EQ(Norm("99"), ValueText(tree.LookupValue(W(c.name))));
    EXPECT_EQ(6, tree.GetCount());
    EXPECT_FALSE(tree.GetRoot()->KeyExist("Names"));  // root keeps only Kids
    pdf_array* kids = tree.GetRoot()->GetArray("Kids");
    EXPECT_EQ(Norm(c.first_limits), Write(kids->GetDict(0)->GetArray("Limits")));
    EXPECT_EQ(Norm(c.second_limits), Write(kids->GetDict(1)->GetArray("Limits")));
    // Every other name is still where it was found before.
    for (const wchar_t* other : {L"a", L"b", L"c", L"m", L"p"})
      EXPECT_NE(nullptr, tree.LookupValue(W(other)));
  }
}

TEST(NameTree, Remove) {
  ObjPtr root(Parse("<< /Names [(only) 1] >>"));
  pdf_name_tree tree(Dict(root.get()));
  EXPECT_EQ(1, tree.Remove(0, vx_wstring()));
  EXPECT_EQ(Norm("[]"), Write(Dict(root.get())->GetArray("Names")));
  EXPECT_EQ(0, tree.Remove(0, vx_wstring()));

  ObjPtr catalog(Parse(kTwoLeaves));
  pdf_name_tree two(Dict(catalog.get()), "Dests");
  EXPECT_EQ(1, two.Remove(-1, W(L"m")));
  EXPECT_EQ(-1, two.GetIndex(W(L"m")));
  EXPECT_EQ(3, two.GetIndex(W(L"p")));
  EXPECT_EQ(0, two.Remove(-1, W(L"m")));
  EXPECT_EQ(1, two.Remove(1, vx_wstring()));  // "b"
  EXPECT_EQ(-1, two.GetIndex(W(L"b")));
  EXPECT_EQ(3, two.GetCount());

  pdf_name_tree none;
  EXPECT_EQ(0, none.Remove(0, W(L"a")));
  EXPECT_EQ(0, none.GetCount());
  EXPECT_EQ(-1, none.GetIndex(W(L"a")));
}

TEST(NameTree, NamedDestinations) {
  ObjPtr catalog(
      Parse("<< /Names << /Dests << /Names [(bad) 5 (dict) << /D [1 /XYZ 0 0 0] >> (intro) [0 "
            "/Fit]] >> >>"
            " /Dests << /old << /D [2 /Fit] >> /chapter2 [3 /FitH 10] /chapter3 [4 /Fit] >> >>"));
  pdf_dictionary* cat = Dict(catalog.get());
  pdf_name_tree tree(cat, "Dests");
  struct Case {
    const char* name;
    const char* dest;
  } cases[] = {
      {"intro", "[0 /Fit]"}, {"dict", "[1 /XYZ 0 0 0]"},   {"bad", "null"},
      {"old", "[2 /Fit]"},   {"chapter2", "[3 /FitH 10]"}, {"missing", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Norm(c.dest), ValueText(tree.LookupNamedDest(cat, c.name))) << c.name;
  EXPECT_EQ(Norm("[3 /FitH 10]"), ValueText(tree.LookupNamedDestByFuzzyMatch(cat, W(L"chap"))));
  EXPECT_EQ(Norm("[0 /Fit]"), ValueText(tree.LookupNamedDestByFuzzyMatch(cat, W(L"intro"))));
  EXPECT_EQ("null", ValueText(tree.LookupNamedDestByFuzzyMatch(cat, W(L"zzz"))));
  // Without a tree only the old dictionary answers.
  pdf_name_tree none;
  EXPECT_EQ(Norm("[2 /Fit]"), ValueText(none.LookupNamedDest(cat, "old")));
  EXPECT_EQ("null", ValueText(none.LookupNamedDest(nullptr, "old")));
}

// Builds a chain of nested Kids, `depth` levels below the root, with one
// name at the bottom.
pdf_dictionary* Nested(int depth) {
  pdf_dictionary* node = Dict(Parse("<< /Names [(deep) 1] >>"));
  for (int i = 0; i < depth; i++) {
    pdf_dictionary* parent = new pdf_dictionary;
    pdf_array* kids = new pdf_array;
    kids->Add(node);
    parent->SetAt("Kids", kids);
    node = parent;
  }
  return node;
}

TEST(NameTree, DepthLimit) {
  struct Case {
    int depth;
    int count;
  } cases[] = {{32, 1}, {33, 0}, {40, 0}};
  for (const Case& c : cases) {
    ObjPtr root(Nested(c.depth));
    pdf_name_tree tree(Dict(root.get()));
    EXPECT_EQ(c.count, tree.GetCount()) << c.depth;
    EXPECT_EQ(c.count ? 0 : -1, tree.GetIndex(W(L"deep"))) << c.depth;
  }
}

TEST(NameTree, KidsCyclesEnd) {
  pdf_indirect_objects objects;
  // 1: root with kids [2 2 1]; 2: node whose kids loop back to 1 and 2.
  pdf_dictionary* root = Dict(Parse("<< >>"));
  pdf_dictionary* mid = Dict(Parse("<< >>"));
  uint32_t r = objects.AddIndirectObject(root);
  uint32_t m = objects.AddIndirectObject(mid);
  pdf_array* kids = new pdf_array;
  for (uint32_t n : {m, m, r}) kids->AddReference(&objects, n);
  root->SetAt("Kids", kids);
  pdf_array* mid_kids = new pdf_array;
  for (uint32_t n : {r, m}) mid_kids->AddReference(&objects, n);
  mid->SetAt("Kids", mid_kids);
  pdf_name_tree tree(root);
  EXPECT_EQ(0, tree.GetCount());
  EXPECT_EQ(-1, tree.GetIndex(W(L"x")));
  vx_wstring name;
  EXPECT_EQ(nullptr, tree.LookupValue(0, name));
  pdf_number_tree numbers(root);
  EXPECT_EQ(nullptr, numbers.LookupValue(1));
}

TEST(NumberTree, Lookup) {
  ObjPtr root(Parse("<< /Nums [0 (a) 5 (b)] /Limits [0 5] >>"));
  pdf_number_tree tree(Dict(root.get()));
  struct Case {
    int key;
    const char* value;
  } cases[] = {{0, "(a)"}, {5, "(b)"}, {3, "null"}, {6, "null"}, {-1, "null"}};
  for (const Case& c : cases) EXPECT_EQ(Norm(c.value), ValueText(tree.LookupValue(c.key))) << c.key;

  ObjPtr kids(
      Parse("<< /Kids [ << /Limits [0 4] /Nums [0 (x) 4 (y)] >> << /Limits [10 20] /Nums [10 (z)] "
            ">> ] >>"));
  pdf_number_tree two(Dict(kids.get()));
  EXPECT_EQ(Norm("(y)"), ValueText(two.LookupValue(4)));
  EXPECT_EQ(Norm("(z)"), ValueText(two.LookupValue(10)));
  EXPECT_EQ("null", ValueText(two.LookupValue(7)));
  EXPECT_EQ("null", ValueText(pdf_number_tree().LookupValue(0)));
}

}  // namespace
