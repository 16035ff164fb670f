// Documents over libxml2: build, edit, parse, save, canonical form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

// Builds from the stated length, not up to the first zero byte, so a comparison covers the whole
// value.
std::string S(const vx_string& s) { return std::string(s.c_str(), size_t(s.GetLength())); }
std::wstring W(const vx_wstring& s) { return std::wstring(s.c_str(), size_t(s.GetLength())); }

// Documents are owned through DocPtr. Node pointers got from a document are borrowed: the tests
// delete by hand only nodes they have unlinked or cloned.
struct DocDeleter {
  void operator()(vxi_xml2_doc* d) const { delete d; }
};
typedef std::unique_ptr<vxi_xml2_doc, DocDeleter> DocPtr;

class Xml2 : public testing::Test {
 protected:
  // Runs before each test of the suite, so one process calls VXXML2_Init many times over.
  void SetUp() override { VXXML2_Init(); }
};

// Gives an empty pointer when the text is refused. The reader is deleted before the document is
// returned, so a parsed document may not lean on it afterwards. The const_cast is there only
// because the factory takes a non-const buffer.
DocPtr ParseXml(const std::string& text, bool html = false) {
  vxi_stream_reader* r = vxi_stream_reader::CreateMemoryStreamReader(
      reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size(), 0);
  DocPtr doc(html ? vxi_xml2_doc::ParseHTML(r) : vxi_xml2_doc::Parse(r));
  delete r;
  return doc;
}

// An empty result means that saving failed. The bytes are copied out before the writer, which
// holds the buffer, is deleted.
std::string SaveXml(vxi_xml2_doc* doc, bool canonical = false) {
  vxi_stream_writer* w = vxi_stream_writer::CreateMemoryStreamWriter();
  int ok = canonical ? vxi_xml2_doc::SaveCanonical(doc, w) : vxi_xml2_doc::Save(doc, w);
  std::string out;
  if (ok) out.assign(reinterpret_cast<const char*>(w->GetBuffer()), size_t(w->GetSize()));
  delete w;
  return out;
}

TEST_F(Xml2, BuildEditAndSave) {
  DocPtr doc(vxi_xml2_doc::Create());
  EXPECT_EQ(nullptr, doc->GetRootElement());
  EXPECT_EQ(0, doc->IsModified());
  // The arguments are local name, namespace URI and prefix, in that order; the saved text below
  // shows them as <p:form xmlns:p="urn:form">.
  vxi_xml2_node* root = vxi_xml2_node::Create("form", "urn:form", "p");
  doc->SetRootElement(root);
  EXPECT_EQ(1, doc->IsModified());
  EXPECT_EQ(root, doc->GetRootElement());

  // A wide name is stored as UTF-8: the single character E9 becomes the bytes C3 A9, which is the
  // form the narrow GetElement call further down has to use.
  vxi_xml2_node* field = vxi_xml2_node::Create(L"f\xE9ld");
  field->SetAttrUnicodeString("value", L"x&y <\"z\">");
  field->SetAttrInteger("n", -3);
  field->SetAttrFloat("w", 2.5f);
  field->SetAttrBoolean("on", 1);
  field->SetUnicodeContent(L"a<b & c\xE9");
  root->AddNode(field);
  vxi_xml2_node* note = vxi_xml2_node::Create("note");
  // Position 0 puts this node ahead of the field that was added first, so GetNode(0) must give the
  // note.
  root->InsertNode(0, note);
  ASSERT_EQ(2, root->CountNodes());
  EXPECT_EQ(note, root->GetNode(0));

  EXPECT_EQ(L"x&y <\"z\">", W(field->GetAttrUnicodeString("value")));
  EXPECT_EQ(-3, field->GetAttrInteger("n"));
  EXPECT_EQ(2.5f, field->GetAttrFloat("w"));
  EXPECT_EQ(1, field->GetAttrBoolean("on"));
  EXPECT_EQ(L"a<b & c\xE9", W(field->GetUnicodeContent()));
  EXPECT_EQ(L"f\xE9ld", W(field->GetUnicodeName()));

  std::string text = SaveXml(doc.get());
  EXPECT_NE(std::string::npos, text.find("<p:form xmlns:p=\"urn:form\">")) << text;
  // Escaped exactly once on output.
  EXPECT_NE(std::string::npos, text.find("value=\"x&amp;y &lt;&quot;z&quot;&gt;\"")) << text;
  EXPECT_NE(std::string::npos, text.find(">a&lt;b &amp; c\xC3\xA9<")) << text;

  // What was saved reads back to the same values.
  DocPtr back = ParseXml(text);
  ASSERT_TRUE(back);
  vxi_xml2_node* f = back->GetRootElement()->GetElement("f\xC3\xA9ld");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(L"x&y <\"z\">", W(f->GetAttrUnicodeString("value")));
  EXPECT_EQ(L"a<b & c\xE9", W(f->GetUnicodeContent()));
  // Building the tree while parsing does not count as a change; only later edits set the flag.
  EXPECT_EQ(0, back->IsModified());

  // A missing tool fails the test here but lets the rest of the body run. xmllint serves as a
  // second opinion on well-formedness, told by its exit status alone.
  if (vxtest::RequireTool("xmllint")) {
    std::string path = vxtest::ScratchDir() + "/built.xml";
    ASSERT_TRUE(vxtest::WriteFile(path, text));
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(path) + " 2>&1"));
  }
}

// All four setters take plain text, not markup. Case b shows it: the value x&amp;y is kept as
// those seven characters and not decoded to x&y. In case e the characters 01 and 1F go, while the
// tab between them stays.
TEST_F(Xml2, AttributeValuesAreStoredRaw) {
  DocPtr doc = ParseXml("<r/>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* r = doc->GetRootElement();
  struct Case {
    const char* name;
    int how;  // 0 SetAttrUnicodeString, 1 SetAttrString, 2 AddAttr, 3 SetAttrUTF8String
    const wchar_t* value;
    const wchar_t* back;
  } cases[] = {
      {"a", 0, L"x&y", L"x&y"}, {"b", 1, L"x&amp;y", L"x&amp;y"},  {"c", 2, L"x&y", L"x&y"},
      {"d", 3, L"<&>", L"<&>"}, {"e", 0, L"t\x1\tn\x1F", L"t\tn"},  // characters XML cannot carry
                                                                    // are dropped
  };
  for (const Case& c : cases) {
    // Two of the setters take narrow text, so the value is converted once and kept alive for the
    // whole round.
    vx_string utf8 = vx_string::FromUnicode(c.value);
    switch (c.how) {
      case 0:
        r->SetAttrUnicodeString(c.name, c.value);
        break;
      case 1:
        r->SetAttrString(c.name, utf8.c_str());
        break;
      case 2:
        r->AddAttr(c.name, c.value);
        break;
      default:
        r->SetAttrUTF8String(c.name, utf8.c_str());
    }
    vx_wstring v;
    EXPECT_EQ(1, r->LookupAttrUnicodeString(c.name, v)) << c.name;
    EXPECT_EQ(c.back, W(v)) << c.name;
  }
  // Saved and parsed again, the values are unchanged.
  DocPtr back = ParseXml(SaveXml(doc.get()));
  ASSERT_TRUE(back);
  for (const Case& c : cases)
    EXPECT_EQ(c.back, W(back->GetRootElement()->GetAttrUnicodeString(c.name))) << c.name;
}

TEST_F(Xml2, AttributeLookups) {
  DocPtr doc = ParseXml("<r b=\"TRUE\" t=\"true\" i=\"12\" f=\"1.5\" s=\"caf\xC3\xA9\"/>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* r = doc->GetRootElement();
  // Starts at 7, which no lookup gives, so the first check proves that the flag was written. The
  // return value tells whether the attribute exists and the flag tells its value: "TRUE" is found
  // yet reads as 0, since the match with "true" minds case.
  int flag = 7;
  EXPECT_EQ(1, r->LookupAttrBoolean("b", flag));
  EXPECT_EQ(0, flag);
  EXPECT_EQ(1, r->LookupAttrBoolean("t", flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(0, r->LookupAttrBoolean("missing", flag));
  EXPECT_EQ(42, r->GetAttrInteger("missing", 42));
  EXPECT_EQ(12, r->GetAttrInteger("i", 42));
  EXPECT_EQ(1.5f, r->GetAttrFloat("f", 0));
  EXPECT_EQ(-1.0f, r->GetAttrFloat("missing", -1.0f));
  EXPECT_EQ("dflt", S(r->GetAttrString("missing", "dflt")));
  EXPECT_EQ("caf\xC3\xA9", S(r->GetAttrString("s")));
  // A failed lookup must leave the caller's string alone, so callers can preset a default.
  vx_string untouched("keep");
  EXPECT_EQ(0, r->LookupAttrUTF8String("missing", untouched));
  EXPECT_EQ("keep", S(untouched));
  EXPECT_EQ(1, r->LookupAttr("i"));
  // The attributes keep document order, b t i f s, so index 4 below is the last one, "s".
  EXPECT_EQ(5, r->GetAttrCount());
  vx_string name;
  vx_wstring value;
  r->GetAttr(4, name, value);
  EXPECT_EQ("s", S(name));
  EXPECT_EQ(L"caf\xE9", W(value));
  r->RemoveAttr("i");
  // Removing a name that is not there is harmless: the count drops by one for both calls together.
  r->RemoveAttr("none");
  EXPECT_EQ(4, r->GetAttrCount());
  EXPECT_EQ(0, r->LookupAttr("i"));
}

// An index past the end appends when the element already has attributes (3 on a, b gives abn), but
// on an element without any, index 3 inserts nothing and only 0 works.
TEST_F(Xml2, InsertAttrPositions) {
  struct Case {
    const char* doc;
    int index;
    const char* order;  // attribute names in order afterwards
  } cases[] = {
      {"<r/>", 3, ""},
      {"<r/>", 0, "n"},
      {"<r a=\"1\" b=\"2\"/>", 3, "abn"},
      {"<r a=\"1\" b=\"2\"/>", 0, "nab"},
      {"<r a=\"1\" b=\"2\"/>", 1, "anb"},
      {"<r a=\"1\" b=\"2\"/>", 2, "abn"},
  };
  for (const Case& c : cases) {
    DocPtr doc = ParseXml(c.doc);
    ASSERT_TRUE(doc);
    vxi_xml2_node* r = doc->GetRootElement();
    r->InsertAttr(c.index, "n", L"v&");
    r->InsertAttr(0, "", L"ignored");
    std::string order;
    for (int i = 0; i < r->GetAttrCount(); ++i) {
      vx_string name;
      vx_wstring value;
      r->GetAttr(i, name, value);
      order += S(name);
      // The inserted value also comes back raw, with its ampersand neither decoded nor escaped.
      if (S(name) == "n") {
        EXPECT_EQ(L"v&", W(value));
      }
    }
    EXPECT_EQ(c.order, order) << c.doc << " at " << c.index;
    // The attribute list stays well linked for libxml2 itself.
    std::string saved = SaveXml(doc.get());
    EXPECT_FALSE(saved.empty());
  }
}

TEST_F(Xml2, ParsedTreeWrapsElementsOnly) {
  DocPtr doc = ParseXml("<r>lead<!-- c --><a>x</a> mid <b><c>deep</c></b>tail</r>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* r = doc->GetRootElement();
  // Only <a> and <b> get wrappers. The parsed text and the comment have none, so CountTexts is 0,
  // yet the content still joins the text of all descendants in document order: lead, x, " mid ",
  // deep, tail. The comment adds nothing.
  EXPECT_EQ(2, r->CountNodes());
  EXPECT_EQ(0, r->CountTexts());
  EXPECT_EQ("leadx mid deeptail", S(r->GetUTF8Content()));
  EXPECT_EQ(1, r->GetElement("b")->CountElements("c"));
  // The index picks among children of that name, so 1 asks for a second <b>.
  EXPECT_EQ(nullptr, r->GetElement("b", 1));
  EXPECT_EQ(nullptr, r->RemoveNode(5));
  EXPECT_EQ(nullptr, r->RemoveNode(-1));
  EXPECT_EQ(2, r->CountNodes());
  EXPECT_EQ(0, doc->IsModified());

  // A detached node marks nothing; attached ones mark the document.
  vxi_xml2_node* loose = vxi_xml2_node::Create("loose");
  loose->SetAttrInteger("n", 1);
  EXPECT_EQ(0, doc->IsModified());
  r->GetElement("b")->GetElement("c")->SetAttrInteger("n", 1);
  EXPECT_EQ(1, doc->IsModified());
  // Cleared so that the next check can only be met by the insertion itself.
  doc->SetModified(0);

  // Position -1 means the very end, after the unwrapped text "tail" and not merely after the last
  // wrapped child <b>.
  r->InsertNode(-1, loose);
  EXPECT_EQ(3, r->CountNodes());
  EXPECT_EQ(1, doc->IsModified());
  EXPECT_NE(std::string::npos, SaveXml(doc.get()).find("tail<loose n=\"1\"/></r>"));

  // Taking a node out hands it over; putting it back works.
  vxi_xml2_node* a = r->RemoveNode(0);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(2, r->CountNodes());
  EXPECT_EQ(std::string::npos, SaveXml(doc.get()).find("<a>"));
  r->AddNode(a);
  EXPECT_NE(std::string::npos, SaveXml(doc.get()).find("<a>x</a></r>"));
  // Unlinking leaves the node to the caller, so it must come before the delete; otherwise the
  // parent would still list a freed child.
  r->UnlinkNode(a);
  delete a;
  r->RemoveElements("b");
  EXPECT_EQ(1, r->CountNodes());
  // Clears the unwrapped text along with the wrapped children, which is why the content is empty
  // and the element saves as <r/>.
  r->RemoveAllChildren();
  EXPECT_EQ(0, r->CountNodes());
  EXPECT_EQ("", S(r->GetUTF8Content()));
  EXPECT_NE(std::string::npos, SaveXml(doc.get()).find("<r/>"));
}

TEST_F(Xml2, TextNodesContentAndClone) {
  DocPtr doc = ParseXml("<r><old>1<x/></old></r>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* r = doc->GetRootElement();
  // Text nodes made through the interface store their text as it is.
  vxi_xml2_node* t1 = vxi_xml2_node::Create("t");
  // A node starts as an element, so its type is set before its content. The name "t" then never
  // shows in the saved text.
  t1->SetType(VXXML2_TEXT_NODE);
  t1->SetUTF8Content("a&b<");
  vxi_xml2_node* t2 = vxi_xml2_node::Create("t");
  t2->SetType(VXXML2_TEXT_NODE);
  t2->SetUTF8Content("c");
  r->AddNode(t1);
  // libxml2's own xmlAddChild merges a text node into a neighbouring one and frees it, which would
  // leave the second wrapper pointing at freed memory. The two must therefore stay separate nodes.
  r->AddNode(t2);  // two adjacent text nodes: both wrappers stay valid
  EXPECT_EQ(2, r->CountTexts());
  EXPECT_EQ(1, r->GetText(1)->GetType());
  EXPECT_EQ("a&b<", S(r->GetText(0)->GetUTF8Content()));
  EXPECT_NE(std::string::npos, SaveXml(doc.get()).find("a&amp;b&lt;c</r>"));

  // Element content replaces the children, wrappers included.
  vxi_xml2_node* old = r->GetElement("old");
  ASSERT_EQ(1, old->CountNodes());
  // The wrapper of <x/> goes away here, so a pointer to it taken earlier must not be used after
  // this call.
  old->SetUTF8Content("x & <y>");
  EXPECT_EQ(0, old->CountNodes());
  EXPECT_EQ("x & <y>", S(old->GetUTF8Content()));

  // The copy holds all the text although it wraps only <old>. It is independent, as the edit below
  // shows, and belongs to no document, so the test deletes it.
  vxi_xml2_node* copy = r->Clone();
  EXPECT_EQ(1, copy->CountNodes());  // a copy wraps its element children only
  EXPECT_EQ(S(r->GetUTF8Content()), S(copy->GetUTF8Content()));
  copy->GetElement("old")->SetUTF8Content("changed");
  EXPECT_EQ("x & <y>", S(old->GetUTF8Content()));
  delete copy;

  // Back to an element.
  r->GetText(0)->SetType(VXXML2_ELEMENT_NODE);
  EXPECT_EQ(1, r->CountTexts());
  r->RemoveNode(r->GetText(0));
  EXPECT_EQ(0, r->CountTexts());
}

TEST_F(Xml2, ReplacingTheRootReleasesTheOldOne) {
  DocPtr doc = ParseXml("<old><a/><b/></old>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* fresh = vxi_xml2_node::Create("new");
  // The child is attached before its parent belongs to the document. The edit at the end, made
  // through the child's wrapper, must still reach the saved text.
  fresh->AddNode(vxi_xml2_node::Create("child"));
  doc->SetRootElement(fresh);
  EXPECT_EQ(fresh, doc->GetRootElement());
  EXPECT_EQ(1, doc->IsModified());
  std::string text = SaveXml(doc.get());
  EXPECT_NE(std::string::npos, text.find("<new>")) << text;
  EXPECT_EQ(std::string::npos, text.find("<old>")) << text;
  fresh->GetElement("child")->SetAttrInteger("k", 2);
  EXPECT_NE(std::string::npos, SaveXml(doc.get()).find("<child k=\"2\"/>"));
}

TEST_F(Xml2, BadAndHostileInput) {
  // In turn: no input, a declaration without a root element, tags that do not nest, and plain
  // text.
  EXPECT_FALSE(ParseXml(""));
  EXPECT_FALSE(ParseXml("<?xml version=\"1.0\"?>"));
  EXPECT_FALSE(ParseXml("<a><b></a>"));
  EXPECT_FALSE(ParseXml("no xml at all"));

  // External entities are neither loaded nor substituted.
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/secret.txt", "SECRET"));
  std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + dir +
                    "/secret.txt\"><!ENTITY i \"inner\">]><r a=\"1\">&e;</r>";
  DocPtr doc = ParseXml(xxe);
  if (doc) {  // libxml2 may also refuse the document
    EXPECT_EQ(std::string::npos, S(doc->GetRootElement()->GetUTF8Content()).find("SECRET"));
    EXPECT_EQ(std::string::npos, SaveXml(doc.get()).find("SECRET"));
  }
  // Entity expansion bombs are refused, not expanded.
  std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  // Each of the eight names b to i stands for ten of the one before, so &i; would expand to 10^8
  // copies of the text of a. The length limit checked below lies far under that.
  const char* prev = "a";
  static const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i"};
  for (const char* n : names) {
    bomb += std::string("<!ENTITY ") + n + " \"";
    for (int i = 0; i < 10; ++i) bomb += std::string("&") + prev + ";";
    bomb += "\">";
    prev = n;
  }
  bomb += "]><r>&i;</r>";
  DocPtr b = ParseXml(bomb);
  if (b) {
    EXPECT_LT(b->GetRootElement()->GetUTF8Content().GetLength(), 1000000);
  }
}

// A reader whose reads fail after the first `good` bytes.
class FailingReader : public vxi_stream_reader {
 public:
  // `good` is an offset from the start of the data, not a count per read. The text is copied, so
  // the reader does not depend on the caller's string.
  FailingReader(const std::string& d, int good) : data(d), pos(0), good(good) {}
  int GetSize() const override { return int(data.size()); }
  int GetPos() const override { return pos; }
  VX_BOOL SeekPos(int p) override {
    pos = p;
    return TRUE;
  }
  VX_BOOL Read(void* buf, int size) override {
    // A read that crosses the limit fails as a whole, copying nothing and leaving the position as
    // it was: with good = 5000, asking for 4096 bytes at 4096 reaches 8192 and is refused. When
    // good equals the size, asking for more than is left fails too, so the parser must keep to
    // GetSize().
    if (pos + size > good) return FALSE;
    memcpy(buf, data.data() + pos, size_t(size));
    pos += size;
    return TRUE;
  }
  // Always refuses, so the successful parse below also shows that Parse can do its work through
  // Read alone.
  VX_BOOL ReadAt(int, void*, int) override { return FALSE; }
  std::string data;
  int pos;
  int good;
};

TEST_F(Xml2, FailedReadIsReportedNotParsed) {
  std::string text = "<r>";
  for (int i = 0; i < 2000; ++i) text += "<item n=\"" + std::to_string(i) + "\"/>";
  text += "</r>";
  // The control run: with the whole text readable the same reader works, so the second result can
  // be put down to the failed read. Each item takes at least 13 characters, so the text runs past
  // 26,000 and the limit of 5000 falls well inside it.
  FailingReader ok(text, int(text.size()));
  DocPtr full(vxi_xml2_doc::Parse(&ok));
  ASSERT_TRUE(full);
  EXPECT_EQ(2000, full->GetRootElement()->CountNodes());
  FailingReader failing(text, 5000);
  DocPtr broken(vxi_xml2_doc::Parse(&failing));
  EXPECT_FALSE(broken);
}

TEST_F(Xml2, DocumentsLiveSideBySide) {
  // Releasing one document must leave libxml2 usable for the others.
  DocPtr a = ParseXml("<a><x k=\"1\"/></a>");
  DocPtr b = ParseXml("<b><y k=\"2\"/></b>");
  ASSERT_TRUE(a && b);
  // Released while b is still open and before c is parsed: a global libxml2 cleanup tied to one
  // document's end would harm both.
  a.reset();
  DocPtr c = ParseXml("<c><y k=\"3\"/></c>");
  ASSERT_TRUE(c);
  EXPECT_EQ(2, b->GetRootElement()->GetElement("y")->GetAttrInteger("k"));
  EXPECT_NE(std::string::npos, SaveXml(b.get()).find("<y k=\"2\"/>"));
  EXPECT_EQ(3, c->GetRootElement()->GetElement("y")->GetAttrInteger("k"));
}

TEST_F(Xml2, ParseHtml) {
  // Neither <p>, <br> nor <html> is closed here, which XML would refuse and the HTML parser
  // repairs. <br> adds no text, hence "hithere".
  DocPtr doc = ParseXml("<html><body><p>hi<br>there</body>", true);
  ASSERT_TRUE(doc);
  vxi_xml2_node* body = doc->GetRootElement()->GetElement("body");
  ASSERT_NE(nullptr, body);
  EXPECT_EQ("hithere", S(body->GetUTF8Content()));
}

TEST_F(Xml2, CanonicalFormMatchesXmllint) {
  VX_REQUIRE_TOOL("xmllint");
  // Between them these touch attribute order and quoting, a Latin-1 source, line ends, namespaces,
  // CDATA and character references. In the first, a must come before b and <e/> becomes <e></e>.
  // None holds a comment, since the two sides treat comments differently.
  const char* docs[] = {
      "<r b='2' a=\"1\"><e/></r>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<doc>caf\xE9</doc>",
      "<doc>t<?pi x?>\r\n<a   x = 'y' /></doc>\n",
      "<p:doc xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xmlns=\"urn:d\"><p:e "
      "q:a=\"&lt;&amp;&gt;&quot;\">&#9;&#13;</p:e>"
      "<x xmlns=\"\"/></p:doc>",
      "<doc><![CDATA[<not markup> & ]]>&#x20AC;</doc>",
      "<doc attr=\"&#9;tab&#10;line\" z=\"z\" a:b=\"c\" xmlns:a=\"urn:a\"/>",
  };
  std::string dir = vxtest::ScratchDir();
  int n = 0;
  for (const char* text : docs) {
    std::string path = dir + "/c" + std::to_string(n++) + ".xml";
    // The file gets the very bytes that are parsed below, so both sides start from the same input.
    ASSERT_TRUE(vxtest::WriteFile(path, text));
    std::string expected;
    ASSERT_EQ(0, vxtest::RunCommand("xmllint --c14n " + vxtest::ShellQuote(path), &expected))
        << text;
    DocPtr doc = ParseXml(text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(expected, SaveXml(doc.get(), true)) << text;
  }
  // Comments are left out (xmllint keeps them, so this one is spelt out).
  DocPtr doc =
      ParseXml("<!-- head --><doc><!-- in -->t<?pi x?>\r\n<a   x = 'y' /></doc>\n<!-- tail -->");
  ASSERT_TRUE(doc);
  // Besides the comments, the line breaks outside the root element are gone, CR LF has become a
  // single LF, and the quotes are double.
  EXPECT_EQ("<doc>t<?pi x?>\n<a x=\"y\"></a></doc>", SaveXml(doc.get(), true));
}

TEST(Xml2DeathTest, Preconditions) {
  // This test does not use the fixture, so it has to initialise the library itself.
  VXXML2_Init();
  DocPtr doc = ParseXml("<r/>");
  ASSERT_TRUE(doc);
  vxi_xml2_node* r = doc->GetRootElement();
  // EXPECT_DEATH runs its statement in a child process and matches the pattern against what that
  // prints to standard error, so the document here stays usable for the next lines.
  EXPECT_DEATH(vxi_xml2_doc::Save(doc.get(), nullptr), "pStreamWriter != nullptr");
  EXPECT_DEATH(r->CountElements(""), "name != nullptr");
  // A negative index ends the process here and in GetText, unlike RemoveNode(-1), which gives
  // null, and InsertNode(-1, ...), which appends.
  EXPECT_DEATH(r->GetElement("a", -1), "index >= 0");
  EXPECT_DEATH(r->GetText(-1), "index >= 0");
}

}  // namespace
