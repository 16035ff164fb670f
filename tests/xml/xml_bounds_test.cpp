// The bounds every XML packet keeps, on both readers (the element tree and
// libxml2): a packet past one is refused, by one linear scan, before any
// tree is built; one within them reads as before. The scan follows the
// markup as each reader does, so no way of writing the text (encodings,
// broken references, stray quotes, end tags the element tree reads past)
// hides what a reader would build.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hostile_xml.h"
#include "test_support.h"
#include "vx/vx_xml.h"
#include "vx/vx_xml2.h"
#include "vx/vx_xml_bounds.h"

namespace {

using DocPtr = std::unique_ptr<vxi_xml2_doc>;

int TreeMaxAttributes(vx_xml_element* e) {
  int most = e->CountAttrs();
  for (int i = 0; i < e->CountChildren(); ++i)
    if (vx_xml_element* c = e->GetElement(static_cast<unsigned>(i)))
      most = std::max(most, TreeMaxAttributes(c));
  return most;
}

int DocMaxAttributes(vxi_xml2_node* n) {
  int most = n->GetAttrCount();
  for (int i = 0; i < n->CountElements(); ++i)
    most = std::max(most, DocMaxAttributes(n->GetElement(i)));
  return most;
}

// The most attributes an element of the text has in the tree each reader
// builds; -1 when the reader builds none.
int TreeAttributes(const std::string& text) {
  std::unique_ptr<vx_xml_element> root(vx_xml_element::Parse(text.data(), (unsigned)text.size()));
  return root ? TreeMaxAttributes(root.get()) : -1;
}
int DocAttributes(const std::string& text, int* status = nullptr) {
  VXXML2_ParseInfo info;
  DocPtr doc(vxi_xml2_doc::ParseMemory(text.data(), text.size(), &info));
  if (status) *status = info.status;
  return doc ? DocMaxAttributes(doc->GetRootElement()) : -1;
}

std::string Attributes(int count, int from = 0) {
  std::string out;
  for (int i = from; i < from + count; ++i)
    out += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
  return out;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 200,000 attributes on one element cost their number, not its square, on
// both readers: refused, in less time than a sound text of the same size
// (the same attributes spread over 200 elements) takes to read.
TEST(XmlBounds, TwoHundredThousandAttributesAreRefusedInLinearTime) {
  const std::string hostile = "<r" + Attributes(200000) + "/>";
  std::string sound = "<r>";
  for (int e = 0; e < 200; ++e) sound += "<e" + Attributes(1000, e * 1000) + "/>";
  sound += "</r>";
  ASSERT_GE(sound.size(), hostile.size());
  struct road {
    const char* name;
    std::function<int(const std::string&)> read;
  } roads[] = {{"element tree", TreeAttributes},
               {"libxml2", [](const std::string& t) { return DocAttributes(t); }}};
  for (const road& r : roads) {
    SCOPED_TRACE(r.name);
    int hostileAttributes = 0, soundAttributes = 0;
    const double refused = Seconds([&] { hostileAttributes = r.read(hostile); });
    const double read = Seconds([&] { soundAttributes = r.read(sound); });
    EXPECT_EQ(-1, hostileAttributes);
    EXPECT_EQ(1000, soundAttributes);
    EXPECT_LT(refused, read) << refused << " s refused against " << read << " s read";
  }
  int status = 0;
  DocAttributes(hostile, &status);
  EXPECT_EQ(VXXML2_PARSE_BOUNDS, status);
}

// Each bound: at it the text reads, one past it the text is refused, by
// both readers.
TEST(XmlBounds, EachBoundHoldsOnBothReaders) {
  const std::string longName(VX_XML_MAX_NAME, 'n');
  const std::string longText(VX_XML_MAX_TEXT, 't');
  struct bound_case {
    const char* name;
    std::string at, past;
    int result;
  } cases[] = {
      {"attributes", "<r" + Attributes(VX_XML_MAX_ATTRIBUTES) + "/>",
       "<r" + Attributes(VX_XML_MAX_ATTRIBUTES + 1) + "/>", VX_XML_BOUNDS_ATTRIBUTES},
      {"element name", "<" + longName + "/>", "<" + longName + "n/>", VX_XML_BOUNDS_NAME},
      {"attribute name", "<r " + longName + "=\"1\"/>", "<r " + longName + "n=\"1\"/>",
       VX_XML_BOUNDS_NAME},
      {"text", "<r>" + longText + "</r>", "<r>" + longText + "t</r>", VX_XML_BOUNDS_TEXT},
      {"attribute value", "<r a=\"" + longText + "\"/>", "<r a=\"" + longText + "t\"/>",
       VX_XML_BOUNDS_TEXT},
      {"CDATA", "<r><![CDATA[" + longText + "]]></r>", "<r><![CDATA[" + longText + "t]]></r>",
       VX_XML_BOUNDS_TEXT},
      {"comment", "<r><!--" + longText + "--></r>", "<r><!--" + longText + "t--></r>",
       VX_XML_BOUNDS_TEXT},
  };
  for (const bound_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VX_XML_BOUNDS_OK, VXXML_CheckBounds(c.at.data(), c.at.size(), true));
    EXPECT_EQ(VX_XML_BOUNDS_OK, VXXML_CheckBounds(c.at.data(), c.at.size(), false));
    EXPECT_EQ(c.result, VXXML_CheckBounds(c.past.data(), c.past.size(), true));
    EXPECT_EQ(c.result, VXXML_CheckBounds(c.past.data(), c.past.size(), false));
    std::unique_ptr<vx_xml_element> tree(vx_xml_element::Parse(c.at.data(), (unsigned)c.at.size()));
    EXPECT_TRUE(tree);
    tree.reset(vx_xml_element::Parse(c.past.data(), (unsigned)c.past.size()));
    EXPECT_FALSE(tree);
    EXPECT_NE(-1, DocAttributes(c.at));
    int status = 0;
    EXPECT_EQ(-1, DocAttributes(c.past, &status));
    EXPECT_EQ(VXXML2_PARSE_BOUNDS, status);
  }
  // Nodes: a million at most, counted over the whole packet.
  std::string many = "<r>";
  for (int i = 0; i < VX_XML_MAX_NODES - 1; ++i) many += "<e/>";
  many += "</r>";
  EXPECT_EQ(VX_XML_BOUNDS_OK, VXXML_CheckBounds(many.data(), many.size(), true));
  EXPECT_EQ(VX_XML_BOUNDS_OK, VXXML_CheckBounds(many.data(), many.size(), false));
  many.insert(3, "<e/>");
  EXPECT_EQ(VX_XML_BOUNDS_NODES, VXXML_CheckBounds(many.data(), many.size(), true));
  EXPECT_EQ(VX_XML_BOUNDS_NODES, VXXML_CheckBounds(many.data(), many.size(), false));
}

// A 200 MB attribute: refused after looking at its first ten million
// characters, never decoded into a tree.
TEST(XmlBounds, HugeAttributeIsRefusedAfterItsBound) {
  std::string text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:Description a=\"";
  const size_t head = text.size();
  text.append(200u << 20, 'v');
  text += "\"/></x:xmpmeta>";
  for (bool bytes : {true, false}) {
    VX_UINT64 scanned = 0;
    EXPECT_EQ(VX_XML_BOUNDS_TEXT, VXXML_CheckBounds(text.data(), text.size(), bytes, &scanned));
    EXPECT_LE(scanned, head + VX_XML_MAX_TEXT + 1);
  }
  std::unique_ptr<vx_xml_element> tree(
      vx_xml_element::Parse(text.data(), (unsigned)text.size(), 1));
  EXPECT_FALSE(tree);
  EXPECT_EQ(-1, DocAttributes(text));
}

// Ways of writing 2,000 attributes that a reader takes in and a careless
// scan would not see: in every encoding libxml2 reads, after a broken
// reference, a stray quote, an end tag or a declaration the element tree
// reads past. No reader builds an element past the bound from any of them.
TEST(XmlBounds, NoWayOfWritingHidesAttributes) {
  const std::string many = Attributes(2000);
  const std::string shapes[] = {
      "<r" + many + "/>",
      "<r a='&'" + many + "/>",
      "<r a='&amp'" + many + "/>",
      "<r><a>&</a><b" + many + "/></r>",
      "<r><a></a x<b" + many + "/></r>",
      "<r><b \"<c" + many + "/></b></r>",
      "<r><!x '><c" + many + "/></r>",
      "<r><![x '><c" + many + "/>]]></r>",
      "<!DOCTYPE r [<!-- ' -->]><r" + many + "/>",
      "<?xml version='1.0' encoding='ISO-2022-JP'?><r" + many + "/>",
      "<r" + many + " \xfe\xff/>",
      "<r \xfe" + many + "/>",
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape.substr(0, 40));
    EXPECT_LE(TreeAttributes(shape), VX_XML_MAX_ATTRIBUTES);
    for (hostile_xml::encoding e : hostile_xml::Encodings()) {
      SCOPED_TRACE(hostile_xml::Name(e));
      EXPECT_LE(DocAttributes(hostile_xml::Encode(shape, e)), VX_XML_MAX_ATTRIBUTES);
    }
  }
  // Encodings whose bytes can hide markup are refused when declared.
  const std::string jis = "<?xml version='1.0' encoding='ISO-2022-JP'?><r/>";
  int status = 0;
  EXPECT_EQ(-1, DocAttributes(jis, &status));
  EXPECT_EQ(VXXML2_PARSE_BOUNDS, status);
  // The sound forms still read in every encoding.
  for (hostile_xml::encoding e : hostile_xml::Encodings()) {
    if (e == hostile_xml::UTF32LE) continue;  // libxml2 takes no UTF-32 with a mark
    SCOPED_TRACE(hostile_xml::Name(e));
    EXPECT_EQ(3, DocAttributes(hostile_xml::Encode("<r a='1' b='&amp;' c='&#x41;'><e/></r>", e)));
  }
}

// The hashed attribute map answers as the ordered search did: the first
// record of a name wins, a lookup without a prefix takes any prefix, one
// with a prefix only that prefix, removals and replacements included.
TEST(XmlBounds, HashedAttributesAnswerAsTheOrderedSearch) {
  std::mt19937 random(7);
  const char* spaces[] = {"", "p", "q"};
  for (int round = 0; round < 20; ++round) {
    vx_xml_attribute_map map;
    std::vector<std::pair<std::string, std::string>> names;  // (space, name) in order
    std::vector<std::wstring> values;
    auto find = [&](const std::string& space, const std::string& name) {
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i].second == name && (space.empty() || names[i].first == space)) return (int)i;
      return -1;
    };
    for (int op = 0; op < 300; ++op) {
      const std::string space = spaces[random() % 3];
      const std::string name = "n" + std::to_string(random() % 40);
      const std::wstring value = std::to_wstring(op);
      if (random() % 5 == 0) {
        map.RemoveAt(space.c_str(), name.c_str());
        int i = find(space, name);
        if (i >= 0) {
          names.erase(names.begin() + i);
          values.erase(values.begin() + i);
        }
      } else {
        map.SetAt(space.c_str(), name.c_str(), value.c_str());
        int i = find(space, name);
        if (i >= 0) {
          values[i] = value;
        } else {
          names.emplace_back(space, name);
          values.push_back(value);
        }
      }
      ASSERT_EQ((int)names.size(), map.GetSize());
      const std::string ask = spaces[random() % 3];
      const std::string askName = "n" + std::to_string(random() % 40);
      vx_wstring got;
      const int i = find(ask, askName);
      ASSERT_EQ(i >= 0, map.Lookup(ask.c_str(), askName.c_str(), got) != 0)
          << ask << ":" << askName;
      if (i >= 0) {
        EXPECT_EQ(values[i], std::wstring(got.c_str()));
      }
    }
    for (int i = 0; i < map.GetSize(); ++i) {
      EXPECT_EQ(names[i].first, std::string(map.GetAt(i).m_QSpaceName.c_str()));
      EXPECT_EQ(names[i].second, std::string(map.GetAt(i).m_AttrName.c_str()));
    }
  }
}

}  // namespace
