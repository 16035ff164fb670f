// The lenient XML reader and the composer: edge cases, round trips, and
// xmllint accepting everything the composer writes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml.h"

namespace {

std::string S(const vx_string& s) { return std::string(s.c_str(), size_t(s.GetLength())); }
std::wstring W(const vx_wstring& s) { return std::wstring(s.c_str(), size_t(s.GetLength())); }

struct Deleter {
  void operator()(vx_xml_element* e) const { delete e; }
};
typedef std::unique_ptr<vx_xml_element, Deleter> ElementPtr;

ElementPtr ParseText(const std::string& text, int keep = 0, int* parsed = nullptr) {
  return ElementPtr(vx_xml_element::Parse(text.data(), unsigned(text.size()), keep, parsed));
}

// A compact description of a tree: e(name)[attr=value]{children} and "text".
std::string Describe(const vx_xml_element* e) {
  std::string out = S(e->GetTagName(1));
  for (int i = 0; i < e->CountAttrs(); ++i) {
    vx_string space, name;
    vx_wstring value;
    e->GetAttrByIndex(i, space, name, value);
    out += "[" + (space.IsEmpty() ? "" : S(space) + ":") + S(name) + "=" +
           S(vx_string::FromUnicode(value)) + "]";
  }
  out += "{";
  for (int i = 0; i < e->CountChildren(); ++i) {
    if (i) out += ",";
    switch (e->GetChildType(unsigned(i))) {
      case 1:
        out += Describe(e->GetElement(unsigned(i)));
        break;
      case 2:
        out += (e->IsContentCDATA(unsigned(i)) ? "cdata\"" : "\"") +
               S(vx_string::FromUnicode(e->GetContent(unsigned(i)))) + "\"";
        break;
      default:
        out += "-";
    }
  }
  return out + "}";
}

std::string ParseAndDescribe(const std::string& text, int keep = 0) {
  ElementPtr e = ParseText(text, keep);
  return e ? Describe(e.get()) : "null";
}

TEST(XmlParser, EdgeCases) {
  struct Case {
    const char* text;
    int keep;
    const char* tree;
  } cases[] = {
      {"<a>x <b/> y </a>", 0, "a{\"x\",b{},\"y\"}"},
      {"<a>x <b/> y </a>", 1, "a{\"x \",b{},\"y \"}"},
      {"<a>one<?p?>two</a>", 0, "a{\"onetwo\"}"},
      {"<a x:n=\"1\" n=\"2\"/>", 0, "a[x:n=2]{}"},
      {"<a b c=\"1\">", 0, "null"},
      {"<a b>t</a>", 0, "a{\"t\"}"},
      {"<a>&#x41;&#65;&#X41;</a>", 0, "a{\"AA)\"}"},
      {"<a>&lt;&gt;&amp;&apos;&quot;</a>", 0, "a{\"<>&'\"\"}"},
      {"<a t='it&apos;s \"q\"' u=\"&#x3C;\"/>", 0, "a[t=it's \"q\"][u=<]{}"},
      {"<?xml version=\"1.0\"?><!-- c --><r/>", 0, "r{}"},
      {"junk before <r>t</r> junk after", 0, "r{\"t\"}"},
      {"</a>", 0, "null"},
      {"< a/>", 0, "null"},
      {"<a", 0, "null"},
      {"<a>unclosed <b>text", 0, "a{\"unclosed\",b{\"text\"}}"},
      // A broken child start tag drops that child; reading goes on after it.
      {"<a><b c=\"1\" ! /><d/></a>", 0, "a{\"/>\",d{}}"},
      {"<a>  lead</a>", 0, "a{\"lead\"}"},
      {"<a>x</wrong>tail", 0, "a{\"x\"}"},
      {"<p:a xmlns:p=\"u\"><p:b/></p:a>", 0, "p:a[xmlns:p=u]{p:b{}}"},
      {"<a x:y:z=\"1\"/>", 0, "a[y:z=1]{}"},
      {"<a>\xC3\xA9\xE2\x82\xAC</a>", 0, "a{\"\xC3\xA9\xE2\x82\xAC\"}"},
      // Text around a comment is kept, not dropped.
      {"<a>one<!-- c -->two</a>", 0, "a{\"onetwo\"}"},
      // CDATA text is kept, marked as such, with "]" before the end.
      {"<a><![CDATA[z]]></a>", 0, "a{cdata\"z\"}"},
      {"<a>x<![CDATA[<y>]]]>w</a>", 0, "a{\"x\",cdata\"<y>]\",\"w\"}"},
      {"<a><![CDATA[]]></a>", 0, "a{}"},
      // Terminators that overlap their own start.
      {"<a>1<?pi ?\?>2</a>", 0, "a{\"12\"}"},
      // Document-type declarations, with and without an internal subset.
      {"<!DOCTYPE r><r/>", 0, "r{}"},
      {"<!DOCTYPE r SYSTEM \"x>y.dtd\"><r a=\"1\"/>", 0, "r[a=1]{}"},
      {"<!DOCTYPE r [ <!ENTITY e \"a>b\"> <!-- ] > --> <?pi ]>?> <!ELEMENT r ANY> ]>\n<r>t</r>", 0,
       "r{\"t\"}"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html><body>b</body></html>",
       0, "html{body{\"b\"}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tree, ParseAndDescribe(c.text, c.keep)) << c.text;
}

TEST(XmlParser, EntitiesAndReferences) {
  ElementPtr e = ParseText("<a>&nbsp;|&#1234567890123;|&unterminated</a>");
  ASSERT_TRUE(e);
  std::wstring text = W(e->GetContent(0));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(L'\0', text[0]);  // unknown names read as code point 0
  EXPECT_EQ(L'|', text[1]);
}

TEST(XmlParser, ParsedSizeAndEmptyInput) {
  int parsed = -5;
  EXPECT_EQ(nullptr, vx_xml_element::Parse("x", 0, 0, &parsed));
  EXPECT_EQ(-5, parsed);
  std::string text = "<a>t</a><b/>";
  ElementPtr e = ParseText(text, 0, &parsed);
  ASSERT_TRUE(e);
  EXPECT_EQ(8, parsed);  // just after the root element
}

TEST(XmlParser, DeepNestingIsBoundedAndDropped) {
  struct Case {
    int depth;
    bool dropped;
  } cases[] = {
      {vx_xml_parser::kMaxDepth - 1, false}, {vx_xml_parser::kMaxDepth, true}, {100000, true}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.depth; ++i) text += "<d a=\"/>\">";
    text += "<!-- </d> --><leaf/>";
    for (int i = 0; i < c.depth; ++i) text += "</d>";
    std::string doc = "<root>" + text + "<after/></root>";
    ElementPtr root = ParseText(doc);
    ASSERT_TRUE(root) << c.depth;
    // The element after the deep part is still read.
    ASSERT_NE(nullptr, root->GetElement("after")) << c.depth;
    int levels = 0;
    for (vx_xml_element* e = root->GetElement("d"); e; e = e->GetElement("d")) ++levels;
    if (c.dropped)
      EXPECT_EQ(vx_xml_parser::kMaxDepth - 1, levels) << c.depth;
    else
      EXPECT_EQ(c.depth, levels);
  }
}

TEST(XmlParser, StreamsInBlocksGiveTheSameTree) {
  // Over 32 KiB so that names, references and UTF-8 sequences straddle blocks.
  std::string doc = "<root>";
  for (int i = 0; i < 3000; ++i)
    doc += "<item n=\"" + std::to_string(i) + "\">caf\xC3\xA9 &amp; &#x20AC;</item>\r\n";
  doc += "</root>";
  ElementPtr fromMemory = ParseText(doc);
  vxi_stream_reader* reader = vxi_stream_reader::CreateMemoryStreamReader(
      reinterpret_cast<unsigned char*>(&doc[0]), doc.size(), 0);
  ASSERT_NE(nullptr, reader);
  int parsed = 0;
  ElementPtr fromStream(vx_xml_element::Parse(reader, 0, &parsed));
  delete reader;
  ASSERT_TRUE(fromMemory);
  ASSERT_TRUE(fromStream);
  EXPECT_EQ(Describe(fromMemory.get()), Describe(fromStream.get()));
  EXPECT_EQ(3000, fromStream->CountElements("", "item"));
  EXPECT_EQ(int(doc.size()), parsed);
}

// ------------------------------------------------------------------ composer

TEST(XmlComposer, EscapingAndLayout) {
  vx_xml_element e("p:e");
  e.SetAttrValue("t", vx_wstring(L"a<b&\"c"));
  e.AddChildContent(vx_wstring(L"  x"));
  EXPECT_EQ("<p:e t=\"a&lt;b&amp;&quot;c\">&#x20;&#x20;x</p:e>\r\n", S(e.OutputStream()));

  vx_xml_element empty("e");
  EXPECT_EQ("<e/>\r\n", S(empty.OutputStream()));

  struct Case {
    const wchar_t* text;
    int cdata;
    const char* out;
  } cases[] = {
      {L"a b  c", 0, "a b &#x20;c"},
      {L"\t\n\r", 0, "&#x09;&#x0A;&#x0D;"},
      {L"x]]>y", 0, "x]]&gt;y"},
      {L"a>b", 0, "a>b"},
      {L"\x1\xFFFE\xD800ok", 0, "ok"},  // characters XML cannot carry are left out
      {L"\xE9\x20AC", 0, "\xC3\xA9\xE2\x82\xAC"},
      {L"a<b&c", 1, "<![CDATA[a<b&c]]>"},
      {L"a]]>b", 1, "<![CDATA[a]]]]><![CDATA[>b]]>"},
      // A left-out character must not join "]]" and ">" in the output.
      {L"a]]\x1>b", 1, "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {L"a]\xFFFF]>b", 0, "a]]&gt;b"},
  };
  for (const Case& c : cases) {
    vx_xml_element t("t");
    t.AddChildContent(vx_wstring(c.text), c.cdata);
    EXPECT_EQ(std::string("<t>") + c.out + "</t>\r\n", S(t.OutputStream())) << c.out;
  }
  vx_xml_element a("a");
  a.SetAttrValue("v", vx_wstring(L"l1\nl2\tx>"));
  EXPECT_EQ("<a v=\"l1&#x0A;l2&#x09;x>\"/>\r\n", S(a.OutputStream()));
}

vx_xml_element* SampleTree() {
  vx_xml_element* root = new vx_xml_element("x:root");
  root->SetAttrValue("xmlns:x", vx_wstring(L"urn:x"));
  root->SetAttrValue("title", vx_wstring(L"R&D <\"tests\"> \xE9\x4E2D"));
  vx_xml_element* item = new vx_xml_element("item");
  item->AddChildContent(vx_wstring(L" lead and\ttab"));
  item->AddChildElement(new vx_xml_element("x:inner"));
  item->AddChildContent(vx_wstring(L"after"));
  root->AddChildElement(item);
  vx_xml_element* data = new vx_xml_element("data");
  data->AddChildContent(vx_wstring(L"if (a < b && c]]>d) {}"), 1);
  root->AddChildElement(data);
  root->InsertChildElement(4, new vx_xml_element("gap"));
  return root;
}

TEST(XmlComposer, RoundTripsThroughTheParser) {
  ElementPtr root(SampleTree());
  vx_string text = root->OutputStream();
  ElementPtr back = ParseText(S(text));
  ASSERT_TRUE(back);
  // The gap (empty pair) vanishes; CDATA comes back as one CDATA run.
  EXPECT_EQ(
      "x:root[xmlns:x=urn:x][title=R&D <\"tests\"> \xC3\xA9\xE4\xB8\xAD]{item{\" lead "
      "and\ttab\",x:inner{},\"after\"},"
      "data{cdata\"if (a < b && c]]\",cdata\">d) {}\"},gap{}}",
      Describe(back.get()));
  // Trailing spaces survive only with the keep flag.
  vx_xml_element t("t");
  t.AddChildContent(vx_wstring(L"x "));
  EXPECT_EQ("t{\"x\"}", ParseAndDescribe(S(t.OutputStream())));
  EXPECT_EQ("t{\"x \"}", ParseAndDescribe(S(t.OutputStream()), 1));
  vx_xml_element s("s");
  s.AddChildContent(vx_wstring(L" x"));
  EXPECT_EQ("s{\" x\"}", ParseAndDescribe(S(s.OutputStream())));
}

TEST(XmlComposer, RandomTreesRoundTrip) {
  std::mt19937 rng(42);
  const wchar_t alphabet[] = L"ab <>&\"' \t\n\r]]\xE9\x4E2D\x1F600";
  for (int round = 0; round < 30; ++round) {
    ElementPtr root(new vx_xml_element("r"));
    std::vector<vx_xml_element*> nodes = {root.get()};
    for (int i = 0; i < 20; ++i) {
      vx_xml_element* parent = nodes[rng() % nodes.size()];
      std::wstring text;
      for (int k = 1 + int(rng() % 8); k > 0; --k)
        text += alphabet[rng() % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
      // Texts end in a letter so that trimming does not apply.
      text += L'z';
      switch (rng() % 3) {
        case 0: {
          std::string name = "e" + std::to_string(i);
          vx_xml_element* e = new vx_xml_element(vx_stringc(name.c_str()));
          e->SetAttrValue("v", vx_wstring(text.c_str()));
          parent->AddChildElement(e);
          nodes.push_back(e);
          break;
        }
        default:
          // Leading white space is kept by character references; a text right
          // after another text would merge, so keep them apart.
          if (parent->CountChildren() &&
              parent->GetChildType(unsigned(parent->CountChildren() - 1)) == 2)
            parent->AddChildElement(new vx_xml_element("sep"));
          parent->AddChildContent(vx_wstring(text.c_str()));
      }
    }
    vx_string text = root->OutputStream();
    ElementPtr back = ParseText(S(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(Describe(root.get()), Describe(back.get())) << S(text);
  }
}

// Collects what the composer hands to a writer, call by call.
class RecordingWriter : public vxi_stream_writer {
 public:
  int GetSize() const override { return int(data.size()); }
  int GetPos() const override { return int(data.size()); }
  VX_BOOL SeekPos(int) override { return FALSE; }
  VX_BOOL Write(const void* buf, int size) override {
    data.append(static_cast<const char*>(buf), size_t(size));
    ++calls;
    return TRUE;
  }
  VX_BOOL WriteAt(int, const void*, int) override { return FALSE; }
  VX_BOOL Flush() override { return TRUE; }
  std::string data;
  int calls = 0;
};

TEST(XmlComposer, WritesThroughAWriterInPieces) {
  ElementPtr root(SampleTree());
  RecordingWriter writer;
  root->OutputStream(&writer);
  EXPECT_EQ(S(root->OutputStream()), writer.data);
  EXPECT_EQ(5, writer.calls);  // before each of the 4 later element starts, and the rest
  vx_xml_composer composer;
  EXPECT_EQ("", S(composer.Compose(root.get(), &writer)));
  root->OutputStream(nullptr);  // nothing to do
}

TEST(XmlComposer, XmllintAcceptsWhatItWrites) {
  VX_REQUIRE_TOOL("xmllint");
  std::string dir = vxtest::ScratchDir();
  std::vector<std::string> docs;
  {
    ElementPtr root(SampleTree());
    docs.push_back(S(root->OutputStream()));
  }
  {
    vx_xml_element e("hostile");
    std::wstring all;
    for (wchar_t c = 0; c < 0x80; ++c) all += c;
    all += L"\xFFFE\xFFFF\xD800\xDFFF\x110000]]>";
    e.SetAttrValue("a", vx_wstring(all.c_str(), int(all.size())));
    e.AddChildContent(vx_wstring(all.c_str(), int(all.size())));
    e.AddChildContent(vx_wstring(all.c_str(), int(all.size())), 1);
    docs.push_back(S(e.OutputStream()));
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    std::string path = dir + "/doc" + std::to_string(i) + ".xml";
    ASSERT_TRUE(vxtest::WriteFile(path, docs[i]));
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(path) + " 2>&1"))
        << docs[i];
  }
}

}  // namespace
