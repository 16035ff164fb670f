// The element tree: names, attribute matching, the child list.
#include <gtest/gtest.h>

#include "vx/vx_xml.h"

namespace {

std::string S(const vx_string& s) { return std::string(s.c_str(), size_t(s.GetLength())); }
std::wstring W(const vx_wstring& s) { return std::wstring(s.c_str(), size_t(s.GetLength())); }

TEST(XmlQualifiedName, SplitsAtTheFirstColon) {
  struct Case {
    const char* qname;
    const char* space;
    const char* name;
  } cases[] = {
      {"a:b:c", "a", "b:c"}, {"x", "old", "x"}, {"", "old", "old"},
      {":n", "", "n"},       {"p:", "p", ""},
  };
  for (const Case& c : cases) {
    vx_string space("old"), name("old");
    VXXML_SplitQualifiedName(c.qname, space, name);
    EXPECT_EQ(c.space, S(space)) << c.qname;
    EXPECT_EQ(c.name, S(name)) << c.qname;
  }
}

TEST(XmlElement, NamesAndNamespaces) {
  vx_xml_element e("x:doc");
  EXPECT_EQ("doc", S(e.GetTagName()));
  EXPECT_EQ("x:doc", S(e.GetTagName(1)));
  EXPECT_EQ("x", S(e.GetNamespace(1)));
  vx_xml_element plain("", "t");
  EXPECT_EQ("t", S(plain.GetTagName(1)));

  // Namespace URIs are looked up through the ancestors.
  vx_xml_element* root = new vx_xml_element("root");
  root->SetAttrValue("xmlns", vx_wstring(L"urn:d\xE9"));
  root->SetAttrValue("xmlns:x", vx_wstring(L"urn:x"));
  vx_xml_element* mid = new vx_xml_element("mid");
  vx_xml_element* leaf = new vx_xml_element("x:leaf");
  root->AddChildElement(mid);
  mid->AddChildElement(leaf);
  EXPECT_EQ("urn:d\xC3\xA9", S(leaf->GetNamespaceURI("")));
  EXPECT_EQ("urn:x", S(leaf->GetNamespace()));
  EXPECT_EQ("", S(leaf->GetNamespaceURI("y")));
  EXPECT_EQ(mid, leaf->GetParent());
  delete root;
}

TEST(XmlElement, AttributeMatchingRule) {
  vx_xml_element e("e");
  e.SetAttrValue("a:x", vx_wstring(L"1"));
  vx_wstring v;
  // An empty prefix matches any prefix...
  EXPECT_EQ(1, e.GetAttrValue("x", v));
  EXPECT_EQ(L"1", W(v));
  // ...so setting x overwrites a:x instead of adding x.
  e.SetAttrValue("x", vx_wstring(L"2"));
  EXPECT_EQ(1, e.CountAttrs());
  vx_string space, name;
  e.GetAttrByIndex(0, space, name, v);
  EXPECT_EQ("a", S(space));
  EXPECT_EQ("x", S(name));
  EXPECT_EQ(L"2", W(v));
  EXPECT_EQ(0, e.GetAttrValue("b:x", v));
  EXPECT_EQ(1, e.HasAttr("a:x"));

  // Out-of-range index leaves outputs as they were.
  space = "s";
  e.GetAttrByIndex(1, space, name, v);
  e.GetAttrByIndex(-1, space, name, v);
  EXPECT_EQ("s", S(space));

  int i = 7;
  EXPECT_EQ(0, e.GetAttrInteger("missing", i));
  EXPECT_EQ(0, i);
  float f = 3;
  EXPECT_EQ(0, e.GetAttrFloat("missing", f));
  EXPECT_EQ(0.0f, f);

  e.SetAttrValue("n", -1);
  EXPECT_EQ(L"4294967295", W(e.GetAttrValue("n")));
  e.SetAttrValue("f", 2.5f);
  EXPECT_EQ(1, e.GetAttrFloat("f", f));
  EXPECT_EQ(2.5f, f);
  e.SetAttrValue("i", vx_wstring(L"42"));
  EXPECT_EQ(1, e.GetAttrInteger("i", i));
  EXPECT_EQ(42, i);

  e.RemoveAttr("x");
  EXPECT_EQ(0, e.HasAttr("x"));
  EXPECT_EQ(3, e.CountAttrs());

  // The map on its own: Add does not look, SetAt does.
  vx_xml_attribute_map map;
  EXPECT_EQ(0, map.GetSize());
  map.Add().m_AttrName = "k";
  map.Add().m_AttrName = "k";
  EXPECT_EQ(2, map.GetSize());
  map.SetAt("", "k", L"v");
  EXPECT_EQ(L"v", W(map.GetAt(0).m_Value));
  EXPECT_EQ(L"", W(map.GetAt(1).m_Value));
  map.RemoveAll();
  EXPECT_EQ(0, map.GetSize());
}

TEST(XmlElement, ChildListWithGapsAndRemovals) {
  vx_xml_element e("e");
  e.AddChildContent(vx_wstring(L"text"));
  e.AddChildElement(new vx_xml_element("a"));
  vx_xml_element* late = new vx_xml_element("late");
  e.InsertChildElement(5, late);
  ASSERT_EQ(6, e.CountChildren());
  int kinds[6] = {2, 1, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kinds[i], e.GetChildType(unsigned(i))) << i;
  EXPECT_EQ(late, e.GetElement(5u));
  EXPECT_EQ(5, e.FindElement(late));
  EXPECT_EQ(-1, e.FindElement(nullptr));
  EXPECT_EQ(&e, late->GetParent());
  EXPECT_EQ(nullptr, e.GetElement(2u));
  EXPECT_EQ(nullptr, e.GetElement(0u));
  EXPECT_EQ(0, e.GetChildType(6));
  EXPECT_EQ(0, e.GetChildType(0xFFFFFFFFu));
  EXPECT_EQ(L"text", W(e.GetContent(0)));
  EXPECT_EQ(L"", W(e.GetContent(1)));
  EXPECT_EQ(L"", W(e.GetContent(99)));

  e.InsertChildContent(1, vx_wstring(L"cd"), 1);
  EXPECT_EQ(7, e.CountChildren());
  EXPECT_EQ(1, e.IsContentCDATA(1));
  EXPECT_EQ(6, e.FindElement(late));

  e.RemoveChild(0);  // content: its text goes with it
  EXPECT_EQ(6, e.CountChildren());
  e.RemoveChild(3);  // an empty pair
  EXPECT_EQ(5, e.CountChildren());
  e.RemoveChild(100);
  EXPECT_EQ(5, e.CountChildren());
  EXPECT_EQ(4, e.FindElement(late));
  e.RemoveChild(4);  // the element and its subtree
  EXPECT_EQ(4, e.CountChildren());
  e.RemoveChildren();
  EXPECT_EQ(0, e.CountChildren());
}

TEST(XmlElement, FindingChildrenByName) {
  vx_xml_element e("e");
  e.AddChildElement(new vx_xml_element("x:item"));
  e.AddChildContent(vx_wstring(L"t"));
  e.AddChildElement(new vx_xml_element("y:item"));
  e.AddChildElement(new vx_xml_element("item"));
  EXPECT_EQ(3, e.CountElements("", "item"));
  EXPECT_EQ(1, e.CountElements("y", "item"));
  EXPECT_EQ("y", S(e.GetElement("", "item", 1)->GetNamespace(1)));
  EXPECT_EQ(nullptr, e.GetElement("", "item", 3));
  EXPECT_EQ(nullptr, e.GetElement("", "item", -1));
  EXPECT_EQ("x", S(e.GetElement("item")->GetNamespace(1)));
  EXPECT_EQ("y", S(e.GetElement("y:item")->GetNamespace(1)));
  EXPECT_EQ(nullptr, e.GetElement("z:item"));
}

// Destroying a tree destroys every node once (ASan reports double frees and
// leaks); a deep chain is torn down without trouble.
TEST(XmlElement, DestroysWholeSubtrees) {
  vx_xml_element* root = new vx_xml_element("r");
  vx_xml_element* cur = root;
  for (int i = 0; i < 200; ++i) {
    vx_xml_element* child = new vx_xml_element("c");
    child->SetAttrValue("i", i);
    child->AddChildContent(vx_wstring(L"t"));
    cur->AddChildElement(child);
    cur = child;
  }
  root->RemoveChild(0);
  EXPECT_EQ(0, root->CountChildren());
  delete root;
}

TEST(XmlElementDeathTest, Preconditions) {
  vx_xml_element e("e");
  EXPECT_DEATH(e.SetTag(""), "qTagName.IsEmpty");
  EXPECT_DEATH(e.SetAttrValue("", vx_wstring(L"v")), "name.IsEmpty");
  EXPECT_DEATH(e.RemoveAttr(""), "name.IsEmpty");
  EXPECT_DEATH(e.AddChildElement(nullptr), "pElement != nullptr");
  vx_xml_attribute_map map;
  EXPECT_DEATH(map.GetAt(0), "m_pMap != nullptr");
}

}  // namespace
