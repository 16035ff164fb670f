// Finding a form field by its depth-first index in the field tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pdf/pdf_interform.h"

namespace {

typedef pdf_field_tree::tree_node tree_node;

// Nodes are owned by the test; fields are distinct dummy records.
struct tree_builder {
  tree_node* Node(pdf_form_field* field, std::vector<tree_node*> children = {}) {
    m_Nodes.emplace_back(new tree_node());
    tree_node* node = m_Nodes.back().get();
    node->m_pParent = nullptr;
    node->m_pField = field;
    for (tree_node* child : children) {
      child->m_pParent = node;
      node->m_Children.Add(child);
    }
    return node;
  }
  pdf_form_field* Field() {
    m_Fields.emplace_back(new pdf_form_field(nullptr, nullptr));
    return m_Fields.back().get();
  }
  std::vector<std::unique_ptr<tree_node>> m_Nodes;
  std::vector<std::unique_ptr<pdf_form_field>> m_Fields;
};

TEST(FieldIndexTest, CountsOnlyNodesWithFields) {
  tree_builder b;
  pdf_form_field* f1 = b.Field();
  pdf_form_field* f2 = b.Field();
  pdf_form_field* f3 = b.Field();
  pdf_form_field* hidden = b.Field();
  pdf_form_field* f4 = b.Field();
  // root -> [f1, group -> [f2 (with a child holding `hidden`), f3], f4]
  tree_node* root =
      b.Node(nullptr,
             {b.Node(f1), b.Node(nullptr, {b.Node(f2, {b.Node(hidden)}), b.Node(f3)}), b.Node(f4)});
  const struct {
    int index;
    pdf_form_field* field;
    int remaining_after;
  } cases[] = {{0, f1, 0}, {1, f2, 0}, {2, f3, 0}, {3, f4, 0}, {4, nullptr, 0}, {9, nullptr, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    int remaining = c.index;
    EXPECT_EQ(pdf_field_tree::FindFieldByIndex(root, &remaining), c.field);
    EXPECT_EQ(remaining, c.remaining_after);
  }
}

TEST(FieldIndexTest, EdgeTrees) {
  tree_builder b;
  pdf_form_field* a = b.Field();
  pdf_form_field* bb = b.Field();
  pdf_form_field* c = b.Field();
  tree_node* three = b.Node(nullptr, {b.Node(a), b.Node(bb), b.Node(c)});
  int remaining = 1;
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(three, &remaining), bb);
  remaining = 3;
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(three, &remaining), nullptr);
  EXPECT_EQ(remaining, 0);

  // A field node with children counts once.
  tree_node* parent_field = b.Node(a, {b.Node(bb), b.Node(c)});
  remaining = 0;
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(parent_field, &remaining), a);
  remaining = 1;
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(parent_field, &remaining), nullptr);
  EXPECT_EQ(remaining, 0);

  // An empty tree leaves the index alone.
  tree_node* empty = b.Node(nullptr);
  remaining = 2;
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(empty, &remaining), nullptr);
  EXPECT_EQ(remaining, 2);
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(nullptr, &remaining), nullptr);
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(three, nullptr), nullptr);
}

TEST(FieldIndexTest, DeepTreesEndWithoutExhaustingTheStack) {
  tree_builder b;
  pdf_form_field* deep = b.Field();
  tree_node* node = b.Node(deep);
  for (int i = 0; i < 100000; i++) node = b.Node(nullptr, {node});
  int remaining = 0;
  // Fields deeper than the tree's bound are not counted.
  EXPECT_EQ(pdf_field_tree::FindFieldByIndex(node, &remaining), nullptr);
  EXPECT_EQ(remaining, 0);
}

}  // namespace

// Names resolve through the tree's child index; removing a branch must take
// its entries with it so a later name with the same parts starts fresh.
TEST(FieldTreeTest, NamesResolveAfterRemovalsAndReinsertion) {
  pdf_field_tree tree;
  std::vector<std::unique_ptr<pdf_form_field>> fields;
  auto field = [&fields]() {
    fields.emplace_back(new pdf_form_field(nullptr, nullptr));
    return fields.back().get();
  };
  pdf_form_field* ab = field();
  pdf_form_field* ac = field();
  pdf_form_field* d = field();
  ASSERT_TRUE(tree.SetField(L"a.b", ab));
  ASSERT_TRUE(tree.SetField(L"a.c", ac));
  ASSERT_TRUE(tree.SetField(L"d", d));
  // Same partial name under different parents stays apart.
  pdf_form_field* db = field();
  ASSERT_TRUE(tree.SetField(L"d.b", db));
  EXPECT_EQ(tree.GetField(L"a.b"), ab);
  EXPECT_EQ(tree.GetField(L"d.b"), db);
  EXPECT_EQ(tree.GetField(L"b"), nullptr);

  EXPECT_EQ(tree.RemoveField(L"a"), nullptr);  // "a" carries no field itself
  EXPECT_EQ(tree.GetField(L"a.b"), nullptr);
  EXPECT_EQ(tree.FindNode(L"a"), nullptr);
  EXPECT_EQ(tree.GetField(L"d.b"), db);

  pdf_form_field* ab2 = field();
  ASSERT_TRUE(tree.SetField(L"a.b", ab2));
  EXPECT_EQ(tree.GetField(L"a.b"), ab2);
  EXPECT_EQ(tree.GetField(L"a.c"), nullptr);

  // A wide flat form: every name found, in insertion order by index.
  const int kWide = 5000;
  std::vector<pdf_form_field*> wide;
  for (int i = 0; i < kWide; i++) {
    wide.push_back(field());
    ASSERT_TRUE(tree.SetField(vx_wstring::FromFormat(L"w%d", i), wide.back()));
  }
  for (int i = 0; i < kWide; i += 97) {
    EXPECT_EQ(tree.GetField(vx_wstring::FromFormat(L"w%d", i)), wide[i]);
  }
  tree.RemoveAll();
  EXPECT_EQ(tree.GetField(L"w0"), nullptr);
  EXPECT_EQ(tree.GetField(L"d"), nullptr);
  ASSERT_TRUE(tree.SetField(L"d", d));
  EXPECT_EQ(tree.GetField(L"d"), d);
}
