// XFA datasets: path reads, byte-preserving sets, creation only on set,
// broken packets, and a set that survives an incremental save.
#include <gtest/gtest.h>

#include <string>

#include "meta_test_util.h"
#include "pdf/pdf_xfa.h"

using namespace pdfopen;
using namespace metatest;

namespace {

std::string Fixture() {
  std::string data;
  vxtest::ReadFile(vxtest::DataDir() + "/pdf/meta/datasets.xml", &data);
  return data;
}

// A one-page document whose AcroForm carries an XFA array with the packet
// (object 4) under the given name, between a preamble and a postamble.
built_file XfaPdf(const std::string& packet, const std::string& name = "datasets") {
  // The position in this list fixes the object number: the catalog is object 1 and the packet,
  // fourth, is object 4. The references in the catalog depend on that order.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA [(preamble) 5 0 R (" + name +
          ") 4 0 R (postamble) 6 0 R] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      StreamBody(packet),
      StreamBody("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"),
      StreamBody("</xdp:xdp>"),
  };
  return BuildPdf(bodies);
}

// Gives null when the document has no AcroForm, a value LoadForm accepts and answers with 0.
pdf_array* XfaArray(pdf_document* doc) {
  pdf_dictionary* acro = doc->GetRoot()->GetDict("AcroForm");
  return acro ? acro->GetArray("XFA") : nullptr;
}

std::string Packet(const pdf_xfa_form& form) {
  return std::string((const char*)form.GetPacket().GetBuffer(), form.GetPacket().GetSize());
}

// Replaces the first occurrence only. A pattern that is not found fails the test and returns the
// text unchanged, so a changed fixture shows up here and not as a puzzling mismatch later.
std::string ReplaceOnce(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

TEST(XfaForm, WithoutDatasetsNothingIsReadOrWritten) {
  context_scope ctx;
  // The packet is the usual one but is filed under "template". The name in the array decides, not
  // the content of the stream.
  opened in(XfaPdf(Fixture(), "template").data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_xfa_form form;
  EXPECT_EQ(form.LoadForm(XfaArray(in.doc())), 0);
  EXPECT_EQ(form.LoadForm(nullptr), 0);
  EXPECT_TRUE(form.GetFieldValue(L"form1.name").IsEmpty());
  // With no datasets a set is refused with 0, and the document must not be marked as modified, or
  // a later save would write a change that never happened.
  EXPECT_EQ(form.SetFieldValue(L"form1.name", L"x"), 0);
  EXPECT_FALSE(in.doc()->IsModified());
}

TEST(XfaForm, PathsReadElementsByIndexNameAndHash) {
  context_scope ctx;
  opened in(XfaPdf(Fixture()).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_xfa_form form;
  ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
  ASSERT_TRUE(form.IsLoaded());
  // Paths start below the data element and indexes count from 0, so "field" without an index means
  // field[0]. A bad index, an empty segment and a missing element all read as an empty string.
  struct {
    const wchar_t* path;
    const wchar_t* value;
  } cases[] = {
      {L"form1.field[1]", L"second"},  {L"form1.field[0]", L"first"},
      {L"form1.#field", L"first"},     {L"form1.name", L"Alice  "},  // trailing spaces are data
      {L"form1.note", L"a < b & c  "},                               // CDATA text as written
      {L"form1.amount", L"1 & 2 A"},                                 // entities decoded
      {L"form1.addr.zip", L"69001"},   {L"form1.addr", L""},         // only child elements
      {L"form1.empty", L""},           {L"form1.field[2]", L""},     // no third one
      {L"form1.field[x]", L""},                                      // not an index
      {L"form1..name", L""},                                         // empty segment
  };
  for (const auto& c : cases) EXPECT_EQ(U8(form.GetFieldValue(c.path)), U8(c.value)) << U8(c.path);
}

TEST(XfaForm, ReadingAMissingPathCreatesNothing) {
  context_scope ctx;
  std::string fixture = Fixture();
  opened in(XfaPdf(fixture).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_xfa_form form;
  ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
  for (const wchar_t* path :
       {L"form1.missing", L"form1.addr.street.no", L"other.x", L"form1.field[7]"}) {
    EXPECT_TRUE(form.GetFieldValue(path).IsEmpty());
    // HasField is checked as well because an empty value proves little: form1.empty exists and
    // also reads as an empty string.
    EXPECT_FALSE(form.HasField(path));
  }
  // The packet held by the form and the stream in the document are compared separately, as a read
  // could disturb either one.
  EXPECT_EQ(Packet(form), fixture);
  EXPECT_EQ(StreamData(form.GetDatasetsStream()), fixture);
  EXPECT_FALSE(in.doc()->IsModified());
}

// Each set changes only the bytes of the value; CDATA, white space, comments
// and the other values stay exactly as written.
TEST(XfaForm, SetKeepsEverythingElseByteForByte) {
  context_scope ctx;
  std::string fixture = Fixture();
  // Markup characters are escaped, quotes are not. A carriage return is written as &#xD; because
  // an XML parser turns a literal CR LF into LF. Setting form1.addr replaces its child elements
  // with text. Setting group.sub[1], where no group exists, creates the group and an empty sub[0]
  // so that the index holds. New elements go directly before the end tag of their parent.
  struct {
    const wchar_t* path;
    const wchar_t* value;
    const char* from;  // bytes of the fixture replaced ...
    const char* to;    // ... by these
  } cases[] = {
      {L"form1.field[1]", L"a<b & \"c\" >", "<field>second</field>",
       "<field>a&lt;b &amp; \"c\" &gt;</field>"},
      {L"form1.name", L"Bob ", "<name>Alice  </name>", "<name>Bob </name>"},
      {L"form1.note", L"plain", "<note><![CDATA[a < b & c  ]]></note>", "<note>plain</note>"},
      {L"form1.empty", L"filled", "<empty/>", "<empty>filled</empty>"},
      {L"form1.addr", L"flat", "<addr><city>Lyon</city><zip>69001</zip></addr>",
       "<addr>flat</addr>"},
      {L"form1.field", L"line1\r\nline2\x01", "<field>first</field>",
       "<field>line1&#xD;\nline2</field>"},
      {L"form1.addr.street", L"Main", "<zip>69001</zip></addr>",
       "<zip>69001</zip><street>Main</street></addr>"},
      {L"form1.group.sub[1]", L"v", "<amount>1 &amp; 2 &#x41;</amount>\n    </form1>",
       "<amount>1 &amp; 2 &#x41;</amount>\n    <group><sub/><sub>v</sub></group></form1>"},
  };
  for (const auto& c : cases) {
    // Every case starts from a fresh document, because a set changes the stream and the expected
    // text is always derived from the untouched fixture.
    opened in(XfaPdf(fixture).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_xfa_form form;
    ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
    ASSERT_EQ(form.SetFieldValue(c.path, c.value), 1) << U8(c.path);
    std::string expected = ReplaceOnce(fixture, c.from, c.to);
    EXPECT_EQ(Packet(form), expected) << U8(c.path);
    // The set reaches the document's stream at once, with no separate step to store it.
    EXPECT_EQ(StreamData(form.GetDatasetsStream()), expected);
    if (vxtest::RequireTool("xmllint")) {
      EXPECT_EQ(XmllintProblems(expected, "xfa.xml"), "");
    }
    // A fresh load of the same stream reads the value back (control
    // characters XML cannot carry are dropped).
    pdf_xfa_form again;
    ASSERT_EQ(again.LoadForm(XfaArray(in.doc())), 1);
    std::wstring want = c.value;
    // The only control character in the cases stands at the end of its value, so removing the last
    // character gives the text that should be read back.
    if (!want.empty() && want.back() == L'\x01') want.pop_back();
    EXPECT_EQ(U8(again.GetFieldValue(c.path)), U8(vx_wstring(want.c_str())));
    // The CDATA value is a neighbour of every other target. It must read the same after each set
    // except the one aimed at it.
    EXPECT_EQ(U8(again.GetFieldValue(L"form1.note")),
              std::string(std::wstring(c.path) == L"form1.note" ? "plain" : "a < b & c  "));
  }
}

TEST(XfaForm, UnusablePathsAndBrokenPacketsChangeNothing) {
  context_scope ctx;
  std::string fixture = Fixture();
  {
    opened in(XfaPdf(fixture).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_xfa_form form;
    ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
    // The first four segments are refused as element names: a space, a '<', a colon and a leading
    // digit. The empty path names nothing. The last two indexes are too far beyond the existing
    // elements, since reaching item[300] would first need 300 empty siblings.
    for (const wchar_t* path : {L"form1.bad name", L"form1.a<b", L"form1.x:y", L"form1.9lives", L"",
                                L"form1.field[99999999]", L"form1.item[300]"})
      EXPECT_EQ(form.SetFieldValue(path, L"v"), 0) << U8(path);
    EXPECT_EQ(Packet(form), fixture);
    EXPECT_FALSE(in.doc()->IsModified());
  }
  // Packets that are not well-formed, or have no data element: found but
  // never rewritten.
  const char* broken[] = {
      "<xfa:datasets "
      "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><a>1</b></xfa:data></"
      "xfa:datasets>",
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><a>1</a>",
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><a "
      "x=\"1>1</a></xfa:data></xfa:datasets>",
      "<xfa:datasets "
      "xmlns:xfa=\"http://example.com/\"><xfa:data><a>1</a></xfa:data></xfa:datasets>",
      "<datasets><data><a>1</a></data></datasets>",
      "",
  };
  // In order: a wrong end tag, missing end tags, an attribute quote that never closes, a foreign
  // namespace address, no namespace at all, and an empty stream. The two namespace cases are
  // well-formed XML, so a matching local name alone is not enough.
  for (const char* packet : broken) {
    opened in(XfaPdf(packet).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_xfa_form form;
    // LoadForm returns 1 because it found the datasets stream. Whether the packet could be used is
    // a separate answer, given by IsLoaded.
    EXPECT_EQ(form.LoadForm(XfaArray(in.doc())), 1) << packet;
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_TRUE(form.GetFieldValue(L"a").IsEmpty());
    EXPECT_EQ(form.SetFieldValue(L"a", L"2"), 0);
    EXPECT_EQ(StreamData(form.GetDatasetsStream()), std::string(packet));
    EXPECT_FALSE(in.doc()->IsModified());
  }
}

TEST(XfaForm, DeeplyNestedPacketIsRefused) {
  context_scope ctx;
  std::string packet =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data>";
  // The tags are balanced, so the packet is well-formed and only its depth of 5000 elements can be
  // the reason for the refusal.
  for (int i = 0; i < 5000; i++) packet += "<a>";
  for (int i = 0; i < 5000; i++) packet += "</a>";
  packet += "</xfa:data></xfa:datasets>";
  opened in(XfaPdf(packet).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_xfa_form form;
  EXPECT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
  // The stream is found but not loaded, just like a broken packet, and later sets are refused.
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.SetFieldValue(L"a", L"x"), 0);
}

TEST(XfaForm, SetSurvivesIncrementalSaveAndReopen) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string fixture = Fixture();
  std::string path = Scratch("xfa-incr.pdf");
  ASSERT_TRUE(vxtest::WriteFile(path, XfaPdf(fixture).data));
  {
    open_file in(path);
    ASSERT_TRUE(in.ok());
    pdf_xfa_form form;
    ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
    ASSERT_EQ(form.SetFieldValue(L"form1.field[1]", L"saved value  "), 1);
    // The second set works on the packet as the first one left it. Neither "new" nor "leaf" exists
    // yet, so both elements are created.
    ASSERT_EQ(form.SetFieldValue(L"form1.new.leaf", L"created"), 1);
    ASSERT_TRUE(Save(in.doc(), path, PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(QpdfProblems(path), "");
  // The first document went out of scope above, so these values can only come from the saved file.
  open_file back(path);
  ASSERT_TRUE(back.ok());
  pdf_xfa_form form;
  ASSERT_EQ(form.LoadForm(XfaArray(back.doc())), 1);
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.field[1]")), "saved value  ");
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.new.leaf")), "created");
  // These two values were never set. Their trailing spaces show that the rewritten stream kept the
  // rest of the packet.
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.note")), "a < b & c  ");
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.name")), "Alice  ");
}

// "XFA" as one stream holding the whole XDP document: the datasets element
// inside it is read and edited in place; an array goes to LoadForm.
TEST(XfaForm, WholeXdpStream) {
  context_scope ctx;
  std::string fixture = Fixture();
  // An XML declaration is allowed only at the very start of a document, so it has to go before the
  // packet is put inside another element.
  std::string datasets = fixture.substr(fixture.find('\n') + 1);  // without the XML declaration
  std::string xdp =
      "<?xml version=\"1.0\"?>\n<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">\n"
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/2.8/\"><subform "
      "name=\"form1\"/></template>\n" +
      datasets + "</xdp:xdp>\n";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /XFA 4 0 R >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      StreamBody(xdp),
  };
  opened in(BuildPdf(bodies).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_object* value = in.doc()->GetRoot()->GetDict("AcroForm")->GetElement("XFA");
  pdf_xfa_form form;
  ASSERT_EQ(form.LoadXFA(value), 1);
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.field[1]")), "second");
  ASSERT_EQ(form.SetFieldValue(L"form1.field[1]", L"whole"), 1);
  // The expected text is the whole XDP document with one value changed, so the template and the
  // outer element must keep their bytes too.
  EXPECT_EQ(StreamData(form.GetDatasetsStream()),
            ReplaceOnce(xdp, "<field>second</field>", "<field>whole</field>"));
  EXPECT_EQ(form.LoadXFA(nullptr), 0);
  // An XDP stream without datasets is not a data source.
  opened bare(BuildPdf({bodies[0], bodies[1], bodies[2],
                        StreamBody("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"/>")})
                  .data);
  ASSERT_EQ(bare.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(form.LoadXFA(bare.doc()->GetRoot()->GetDict("AcroForm")->GetElement("XFA")), 0);
  // The form had loaded a usable packet earlier. After a failed load it must not go on writing to
  // that one.
  EXPECT_EQ(form.SetFieldValue(L"form1.field", L"x"), 0);
  // The array form through the same entry point.
  opened arr(XfaPdf(fixture).data);
  ASSERT_EQ(arr.result(), PDFPARSE_ERROR_SUCCESS);
  // The same form object can be loaded again after failures, and then reads from the new document.
  EXPECT_EQ(form.LoadXFA(arr.doc()->GetRoot()->GetDict("AcroForm")->GetElement("XFA")), 1);
  EXPECT_EQ(U8(form.GetFieldValue(L"form1.field[0]")), "first");
}

// Every truncation and a bounded set of byte mutations of the fixture: no
// crash, reads and sets stay within the packet, and a set either refuses or
// leaves a packet that loads again with the value.
TEST(XfaForm, TruncatedAndMutatedPacketsAreHandled) {
  context_scope ctx;
  std::string fixture = Fixture();
  std::vector<std::string> packets;
  // Prefix lengths grow by three, 0, 3, 6 and so on, so the empty packet is among them and the
  // complete one is not.
  for (size_t n = 0; n < fixture.size(); n += 3) packets.push_back(fixture.substr(0, n));
  const char bytes[] = {'<', '>', '/', '"', '&', ']', '!', '?', ' ', 'x'};
  // A fixed seed gives the same mutations on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 300; i++) {
    seed = seed * 1103515245u + 12345u;
    std::string m = fixture;
    // Different bits of the seed choose the position and the new byte. The replacements are mostly
    // markup characters, which do the most damage to the structure. A byte may be replaced by
    // itself, leaving a good packet.
    m[(seed >> 8) % m.size()] = bytes[(seed >> 20) % sizeof(bytes)];
    packets.push_back(m);
  }
  for (const std::string& packet : packets) {
    opened in(XfaPdf(packet).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_xfa_form form;
    // The stream is found whatever it contains, so even a badly damaged packet gives 1 here.
    ASSERT_EQ(form.LoadForm(XfaArray(in.doc())), 1);
    // The results are not checked, because a damaged packet may hold any value. The calls only run
    // the read code over it.
    form.GetFieldValue(L"form1.note");
    form.GetFieldValue(L"form1.addr.city");
    // The second set runs only if the first worked. It has to create elements, while the first
    // normally replaces an existing value.
    if (form.SetFieldValue(L"form1.field[1]", L"v") && form.SetFieldValue(L"form1.z.y", L"w")) {
      pdf_xfa_form again;
      ASSERT_EQ(again.LoadForm(XfaArray(in.doc())), 1);
      EXPECT_TRUE(again.IsLoaded());
      EXPECT_EQ(U8(again.GetFieldValue(L"form1.field[1]")), "v");
      EXPECT_EQ(U8(again.GetFieldValue(L"form1.z.y")), "w");
    } else {
      // A refusal is accepted only if the packet is unusable or field[1] is absent. This also
      // catches a first set that worked followed by a second that failed, because field[1] would
      // then exist in a loaded form.
      EXPECT_FALSE(form.IsLoaded() && form.HasField(L"form1.field[1]"));
    }
  }
}
