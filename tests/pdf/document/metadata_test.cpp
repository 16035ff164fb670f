// Metadata: Info and XMP kept in step, the XMP packet's structure and
// well-formedness, completion status, saves (full and incremental) checked
// by qpdf and read back, corpus files against pdfinfo; viewer preferences.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <chrono>
#include <functional>

#include <string>
#include <vector>

#include "meta_test_util.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "pdf_test_util.h"
#include "vx/vx_xml.h"

using namespace pdfopen;
using namespace metatest;

namespace {

// A one-page document; catalog extras, trailer extras and extra objects
// (numbered from 4).
built_file Doc(const std::string& catalog_extra = "", const std::string& trailer_extra = "",
               const std::vector<std::string>& extra = {}) {
  // Objects are numbered by position, so these three must stay first. Another object put in here
  // would shift the numbers and break the "4 0 R" and "5 0 R" that the tests write into their
  // extras.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
  };
  for (const std::string& b : extra) bodies.push_back(b);
  return BuildPdf(bodies, "/Root 1 0 R " + trailer_extra);
}

// Reads the stream in the document and does not go through pdf_metadata, so edits that have not
// been written back do not show. Tests rely on this to compare the packet before and after.
std::string MetadataPacket(pdf_document* doc) {
  pdf_dictionary* root = doc->GetRoot();
  return root ? StreamData(root->GetStream("Metadata")) : std::string();
}

std::string Get(pdf_metadata& meta, const char* key) {
  vx_wstring v;
  if (meta.GetString(key, v) < 0) return "<none>";
  return U8(v);
}

// Asks the packet alone, so together with Get it shows which of the two sides holds a value.
std::string GetXmp(pdf_metadata& meta, const char* property) {
  vx_wstring v;
  if (meta.GetXMPString(property, v) < 0) return "<none>";
  return U8(v);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search goes on one character after each match, so overlapping matches count as well: "aa"
  // is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The value pdfinfo prints for a key ("Title:   value"), or "<none>".
std::string PdfinfoValue(const std::string& out, const std::string& key) {
  // The added line break lets the first line match like the others, and with a break in the label
  // too a key is found only at the start of a line: "Title" does not match inside "Subtitle:".
  std::string text = "\n" + out;
  std::string label = "\n" + key + ":";
  size_t at = text.find(label);
  if (at == std::string::npos) return "<none>";
  size_t vs = text.find_first_not_of(' ', at + label.size());
  size_t ve = text.find('\n', at + label.size());
  // Handles a key with nothing but spaces behind it up to the end of the output. For an empty
  // value followed by a line break both positions meet at that break, and the substring below is
  // empty too.
  if (vs == std::string::npos || vs > ve) return "";
  return text.substr(vs, ve - vs);
}

// The first Description of the packet.
vx_xml_element* FirstDescription(pdf_metadata& meta) {
  // Gives null when no packet was read or made, so tests that edit call it after the first
  // SetString, which builds the skeleton.
  vx_xml_element* rdf = meta.GetRDF();
  return rdf ? rdf->GetElement("rdf", "Description", 0) : nullptr;
}

// CreatorTool is an attribute in one Description, while the dc properties are elements in the
// other. The x-default title is the second item and ends in two spaces, so taking the first item
// or trimming would show. Creator and subject have two items each.
const char kTwoDescriptions[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "xmp:CreatorTool=\"Old Tool\"/>\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    "   <dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Alt</rdf:li><rdf:li xml:lang=\"x-default\">Old  "
    "</rdf:li></rdf:Alt></dc:title>\n"
    "   <dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>\n"
    "   <dc:subject><rdf:Bag><rdf:li>k1</rdf:li><rdf:li>k2</rdf:li></rdf:Bag></dc:subject>\n"
    "   <dc:source>kept</dc:source>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

}  // namespace

TEST(ViewerPreferences, DirectionAndPrintScaling) {
  context_scope ctx;
  struct {
    // Only the exact names R2L and None change the answers. Names are case-sensitive, so "/r2l"
    // counts for nothing, and an array in place of the dictionary is ignored. A reference to the
    // dictionary in object 4 is followed.
    const char* catalog;
    int r2l;
    int scaling;
  } cases[] = {
      {"", 0, 1},
      {"/ViewerPreferences << >>", 0, 1},
      {"/ViewerPreferences << /Direction /R2L /PrintScaling /None >>", 1, 0},
      {"/ViewerPreferences << /Direction /L2R /PrintScaling /AppDefault >>", 0, 1},
      {"/ViewerPreferences << /Direction /r2l >>", 0, 1},
      {"/ViewerPreferences 4 0 R", 1, 0},
      {"/ViewerPreferences [/R2L]", 0, 1},
  };
  for (const auto& c : cases) {
    opened in(Doc(c.catalog, "", {"<< /Direction /R2L /PrintScaling /None >>"}).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_viewer_preferences prefs(in.doc());
    EXPECT_EQ(prefs.IsDirectionR2L(), c.r2l) << c.catalog;
    EXPECT_EQ(prefs.PrintScaling(), c.scaling) << c.catalog;
  }
  // Without a document the defaults hold as well: left to right, and print scaling left to the
  // application.
  pdf_viewer_preferences none(nullptr);
  EXPECT_EQ(none.IsDirectionR2L(), 0);
  EXPECT_EQ(none.PrintScaling(), 1);
}

// Without Info and Metadata: the Info dictionary is created and reaches the
// trailer, the packet skeleton is made, both survive full and incremental
// saves, qpdf accepts the files and pdfinfo reads the same values.
TEST(Metadata, NewInfoAndPacketSurviveSaves) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  // None, a missing object, not a dictionary, a direct dictionary (its
  // entries are kept).
  const char* trailers[] = {"", "/Info 9 0 R", "/Info 4 0 R", "/Info << /Keywords (direct) >>"};
  for (const char* trailer : trailers) {
    // Flags 0 writes the whole file anew; the other two append to the original, the last one with
    // the new objects packed into object streams.
    for (uint32_t flags : {0u, (uint32_t)PDFCREATE_INCREMENTAL,
                           (uint32_t)(PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM)}) {
      SCOPED_TRACE(std::string(trailer) + " flags " + std::to_string(flags));
      std::string src = Scratch("new-src.pdf"), dst = Scratch("new-dst.pdf");
      // Object 4 is an array, which makes the third trailer point Info at something that is not a
      // dictionary. Object 9 of the second trailer does not exist.
      ASSERT_TRUE(vxtest::WriteFile(src, Doc("", trailer, {"[1 2 3]"}).data));
      {
        open_file in(src);
        ASSERT_TRUE(in.ok());
        pdf_metadata meta;
        meta.LoadDoc(in.doc());
        EXPECT_EQ(Get(meta, "Title"), "<none>");
        EXPECT_EQ(GetXmp(meta, "dc:title"), "<none>");
        // The Info value comes first and the XMP value second. They differ here so that the checks
        // can tell which side gave an answer.
        meta.SetString("Title", L"Info title", L"XMP title");
        meta.SetString("Author", L"Ann", L"Ann X");
        EXPECT_EQ(Get(meta, "Title"), "Info title");
        EXPECT_EQ(GetXmp(meta, "dc:title"), "XMP title");
        // Takes has-form, completed and the time, and has to run before Save: it sets the status
        // and writes the packet into the document, as the stream is looked up below while meta is
        // still alive. The last two time arguments are the zone's hours and minutes, so 8 and 0
        // give +08'00'.
        meta.UpdateBeforeSave(1, 1, pdf_datetime(2024, 3, 5, 8, 9, 10, 8, 0));
        ASSERT_TRUE(in.doc()->GetInfo());
        // The trailer refers to Info by number, so the dictionary must be an indirect object, also
        // in the last case, where it started as a direct dictionary inside the trailer.
        EXPECT_NE(in.doc()->GetInfo()->GetObjNum(), 0u);
        // The new stream is typed.
        pdf_stream* stream = in.doc()->GetRoot()->GetStream("Metadata");
        ASSERT_TRUE(stream);
        EXPECT_EQ(pdftest::Str(stream->GetDict()->GetString("Type")), "Metadata");
        EXPECT_EQ(pdftest::Str(stream->GetDict()->GetString("Subtype")), "XML");
        ASSERT_TRUE(Save(in.doc(), dst, flags));
      }
      EXPECT_EQ(QpdfProblems(dst), "");
      open_file back(dst);
      ASSERT_TRUE(back.ok());
      ASSERT_TRUE(back.doc()->GetInfo());
      pdf_metadata meta;
      meta.LoadDoc(back.doc());
      EXPECT_EQ(Get(meta, "Title"), "Info title");
      // Only the last trailer brings an Info dictionary of its own, and its Keywords entry must
      // outlive the move to an indirect object.
      EXPECT_EQ(Get(meta, "Keywords"), strstr(trailer, "direct") ? "direct" : "<none>");
      EXPECT_EQ(Get(meta, "CompleteStatus"), "1");
      EXPECT_EQ(Get(meta, "CompleteDate"), "D:20240305080910+08'00'");
      EXPECT_EQ(GetXmp(meta, "dc:title"), "XMP title");
      EXPECT_EQ(GetXmp(meta, "dc:creator"), "Ann X");
      EXPECT_EQ(GetXmp(meta, "xmp:MetadataDate"), "2024-03-05T08:09:10+08:00");
      std::string packet = MetadataPacket(back.doc());
      if (vxtest::RequireTool("xmllint")) {
        EXPECT_EQ(XmllintProblems(packet), "");
      }
      if (vxtest::RequireTool("pdfinfo")) {
        std::string out;
        vxtest::RunCommand("pdfinfo " + vxtest::ShellQuote(dst) + " 2>/dev/null", &out);
        EXPECT_EQ(PdfinfoValue(out, "Title"), "Info title");
        EXPECT_EQ(PdfinfoValue(out, "Author"), "Ann");
        out.clear();
        vxtest::RunCommand("pdfinfo -meta " + vxtest::ShellQuote(dst) + " 2>/dev/null", &out);
        EXPECT_NE(out.find("XMP title"), std::string::npos) << out;
      }
    }
  }
}

// Each mirrored key lands in its XMP property with the structure the
// property needs, and reads back after write-back and a fresh load.
TEST(Metadata, MirroredKeysWriteTheirProperties) {
  context_scope ctx;
  struct {
    const char* key;
    const char* property;
    // Title and description need a list of language alternatives and the creator an ordered list,
    // each with the text in an rdf:li. The other properties hold the text directly.
    const char* container;  // "" for plain content
  } cases[] = {
      {"Title", "dc:title", "Alt"},           {"Author", "dc:creator", "Seq"},
      {"Subject", "dc:description", "Alt"},   {"Keywords", "dc:subject", ""},
      {"Creator", "xmp:CreatorTool", ""},     {"Producer", "pdf:Producer", ""},
      {"CreationDate", "xmp:CreateDate", ""}, {"ModDate", "xmp:ModifyDate", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each key starts from a new document without a packet, so the first Description holds just
    // the property under test.
    opened in(Doc().data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    {
      pdf_metadata meta;
      meta.LoadDoc(in.doc());
      meta.SetString(c.key, L"info value", L"xmp value");
      vx_xml_element* desc = FirstDescription(meta);
      ASSERT_TRUE(desc);
      vx_xml_element* prop = desc->GetElement(c.property);
      ASSERT_TRUE(prop);
      vx_xml_element* holder = prop;
      if (*c.container) {
        vx_xml_element* box = prop->GetElement("rdf", c.container, 0);
        ASSERT_TRUE(box);
        holder = box->GetElement("rdf", "li", 0);
        ASSERT_TRUE(holder);
        vx_wstring lang;
        // The item is marked x-default in both kinds of list, for the creator's Seq as well as for
        // the Alt lists.
        EXPECT_TRUE(holder->GetAttrValue("xml:lang", lang));
        EXPECT_EQ(U8(lang), "x-default");
      }
      // The value must be a single run of text, with no leftover items or white space beside it.
      ASSERT_EQ(holder->CountChildren(), 1);
      EXPECT_EQ(U8(holder->GetContent(0)), "xmp value");
    }  // destructor writes the packet back
    std::string packet = MetadataPacket(in.doc());
    ASSERT_FALSE(packet.empty());
    // 17 is the length of the compared text including the quotation mark; what the begin attribute
    // holds is left open.
    EXPECT_EQ(packet.compare(0, 17, "<?xpacket begin=\""), 0);
    if (vxtest::RequireTool("xmllint")) {
      EXPECT_EQ(XmllintProblems(packet), "");
    }
    pdf_metadata again;
    // A second object is loaded from the document, so the values come from the stored packet and
    // not from the tree that was edited.
    again.LoadDoc(in.doc());
    EXPECT_EQ(GetXmp(again, c.property), "xmp value");
    EXPECT_EQ(Get(again, c.key), "info value");  // Info wins over XMP
  }
}

// A packet written by another producer: properties in a second Description
// or as attributes are updated where they are (never duplicated), other
// languages and unknown properties stay, new prefixes are declared.
TEST(Metadata, ExistingPacketIsUpdatedInPlace) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string src = Scratch("xmp-src.pdf");
  ASSERT_TRUE(vxtest::WriteFile(
      src,
      Doc("/Metadata 4 0 R", "", {StreamBody(kTwoDescriptions, "/Type /Metadata /Subtype /XML")})
          .data));
  {
    open_file in(src);
    ASSERT_TRUE(in.ok());
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    EXPECT_EQ(GetXmp(meta, "dc:title"), "Old  ");  // the x-default item, trailing spaces kept
    EXPECT_EQ(GetXmp(meta, "xmp:CreatorTool"), "Old Tool");
    // A list with several items reads as its first one: "A" of A and B here, "k1" of k1 and k2
    // below.
    EXPECT_EQ(GetXmp(meta, "dc:creator"), "A");
    EXPECT_EQ(GetXmp(meta, "dc:subject"), "k1");
    EXPECT_EQ(Get(meta, "Title"), "Old  ");  // no Info: from XMP
    meta.SetString("Title", L"T", L"New title");
    meta.SetString("Creator", L"C", L"New Tool");
    meta.SetString("Author", L"Z", L"Zed");
    meta.SetString("Keywords", L"K", L"one, two");
    meta.SetString("Producer", L"P", L"Prod");
    // Save writes the document and knows nothing of the tree held by meta, so the edits must be in
    // the stream before it runs. Afterwards the packet counts as unmodified, and the destructor
    // has nothing left to write.
    EXPECT_EQ(meta.WriteBack(), 1);
    EXPECT_FALSE(meta.IsModified());
    ASSERT_TRUE(Save(in.doc(), src, PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(QpdfProblems(src), "");
  open_file back(src);
  ASSERT_TRUE(back.ok());
  // Same object number as before.
  pdf_object* ref = back.doc()->GetRoot()->GetElement("Metadata");
  ASSERT_TRUE(ref && ref->GetType() == PDFOBJ_REFERENCE);
  EXPECT_EQ(static_cast<pdf_reference*>(ref)->GetRefObjNum(), 4u);
  std::string packet = MetadataPacket(back.doc());
  if (vxtest::RequireTool("xmllint")) {
    EXPECT_EQ(XmllintProblems(packet), "");
  }
  EXPECT_EQ(Count(packet, "<dc:title>"), 1u);
  // Once means that the property is still an attribute: as an element its name would appear twice,
  // in the opening and in the closing tag.
  EXPECT_EQ(Count(packet, "CreatorTool"), 1u);
  EXPECT_NE(packet.find(">Alt</rdf:li>"), std::string::npos);  // other language kept
  EXPECT_NE(packet.find("<dc:source>kept</dc:source>"), std::string::npos);
  // The packet had no pdf prefix before. Without this declaration the new pdf:Producer would make
  // it ill-formed for a namespace-aware reader.
  EXPECT_NE(packet.find("xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\""), std::string::npos);
  pdf_metadata meta;
  meta.LoadDoc(back.doc());
  EXPECT_EQ(GetXmp(meta, "dc:title"), "New title");
  EXPECT_EQ(GetXmp(meta, "xmp:CreatorTool"), "New Tool");
  EXPECT_EQ(GetXmp(meta, "dc:creator"), "Zed");
  EXPECT_EQ(GetXmp(meta, "dc:subject"), "one, two");
  EXPECT_EQ(GetXmp(meta, "pdf:Producer"), "Prod");
  // The lists for creator and subject had two items each. Setting a value replaces the whole list,
  // while in the title only the x-default item changes.
  EXPECT_EQ(Count(packet, "<rdf:li"), 4u);  // two titles, one creator, one subject
  // Before the edit this key was answered from XMP; now that Info has a Title of its own, that one
  // wins.
  EXPECT_EQ(Get(meta, "Title"), "T");
}

TEST(Metadata, PacketRootIsXmpmetaOrRdf) {
  context_scope ctx;
  struct {
    const char* packet;
    // The xmpmeta wrapper is optional. Without it the RDF element is the root itself, so GetRDF
    // and GetRoot must give the same element. The documents have no Info, so Producer is read from
    // the packet, once as an element and once as an attribute.
    bool root_is_rdf;
  } cases[] = {
      {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
       "<rdf:Description "
       "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"><pdf:Producer>P1</pdf:Producer></"
       "rdf:Description>"
       "</rdf:RDF></x:xmpmeta>",
       false},
      {"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
       "<rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
       "pdf:Producer=\"P1\"/></rdf:RDF>",
       true},
  };
  for (const auto& c : cases) {
    opened in(Doc("/Metadata 4 0 R", "", {StreamBody(c.packet)}).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    ASSERT_TRUE(meta.GetRoot());
    ASSERT_TRUE(meta.GetRDF());
    EXPECT_EQ(meta.GetRDF() == meta.GetRoot(), c.root_is_rdf);
    EXPECT_EQ(Get(meta, "Producer"), "P1");
  }
}

// A packet this code cannot read is never replaced by a new one; the Info
// side still changes.
TEST(Metadata, UnreadablePacketIsLeftAlone) {
  context_scope ctx;
  // The second text holds zero bytes, so its length of 6 must be given; as a plain C string it
  // would end after two bytes.
  const std::string packets[] = {
      "not xml at all",
      std::string("\xFE\xFF\0<\0x", 6),  // UTF-16
      // Read leniently, but not well-formed.
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>x<dc:source>y</rdf:Description>"
      "</rdf:RDF></x:xmpmeta>",
  };
  // The packet is checked at the first edit, whichever edit that is.
  for (const std::string& packet : packets) {
    for (bool ns_first : {false, true}) {
      SCOPED_TRACE(ns_first ? "namespace first" : "property first");
      opened in(
          Doc("/Metadata 4 0 R", "/Info 5 0 R", {StreamBody(packet), "<< /Title (Old) >>"}).data);
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
      {
        pdf_metadata meta;
        meta.LoadDoc(in.doc());
        if (ns_first) {
          // Returns 0 when the packet must not be touched. The refusal has to hold for later edits
          // as well, hence the second AddNS below.
          EXPECT_EQ(meta.AddNS("ex", L"http://example.com/"), 0);
        }
        // SetString changes both sides: the Info half succeeds even though the XMP half is
        // refused. SetXMPString has no Info half and reports the refusal with 0.
        meta.SetString("Title", L"New", L"New");
        EXPECT_EQ(meta.SetXMPString("dc:title", L"x"), 0);
        EXPECT_EQ(meta.AddNS("ex", L"http://example.com/"), 0);
        EXPECT_EQ(Get(meta, "Title"), "New");
      }
      // Compared after meta is gone, because its destructor would write a changed packet. The
      // bytes must be exactly those put in.
      EXPECT_EQ(MetadataPacket(in.doc()), packet);
    }
  }
}

// zlib data of head, `count` times `fill`, then tail, fed in pieces.
std::string DeflatePacket(const std::string& head, char fill, size_t count,
                          const std::string& tail) {
  // Zeroing the structure leaves its allocator fields null, which makes zlib use its own default
  // allocation functions.
  z_stream z{};
  deflateInit(&z, 6);
  std::string out;
  // The filler is fed in blocks of 1 MB, so a text of 200 MB need not be held in memory as a
  // whole.
  const std::string block(1 << 20, fill);
  unsigned char buffer[1 << 16];
  auto feed = [&](const char* data, size_t size, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    // A completely filled output buffer means that deflate may have more to give, so it is called
    // again until some room is left over.
    do {
      z.next_out = buffer;
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer), sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head.data(), head.size(), Z_NO_FLUSH);
  for (size_t left = count; left;) {
    // The last piece may be shorter than a block. For 200 << 20 characters the loop runs exactly
    // 200 times with full blocks.
    const size_t n = left < block.size() ? left : block.size();
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  // Z_FINISH ends the zlib stream, so it may come only with the last piece; the earlier ones pass
  // Z_NO_FLUSH.
  feed(tail.data(), tail.size(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Takes the faster of two runs, since other load on the machine can only add time. The function
// passed in is therefore run twice and must give the same result when repeated.
double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Packets past the bounds every XML packet keeps are not read: a
// Description with 200,000 attributes opens in less time than a sound packet
// of the same size (the attributes over 200 Descriptions), one 200 MB
// attribute in less than three times what inflating the stream alone costs;
// neither becomes a tree, and an edit leaves the packet as it was.
TEST(Metadata, PacketsPastTheBoundsAreRefusedFast) {
  context_scope ctx;
  const std::string open =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
  const std::string close = "</rdf:RDF></x:xmpmeta>";
  // Builds numbered attributes: from 0 with count 2 it gives a0="1" and a1="1". The names must
  // differ because XML forbids the same attribute twice in one element.
  auto attributes = [](int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
    return out;
  };
  const std::string many = open + "<rdf:Description" + attributes(0, 200000) + "/>" + close;
  std::string spread = open;
  // Starting each Description at d * 1000 continues the numbering, so 200 times 1000 attributes
  // carry the same names and text as the single Description in many. Only their distribution
  // differs.
  for (int d = 0; d < 200; ++d) spread += "<rdf:Description" + attributes(d * 1000, 1000) + "/>";
  spread += close;
  const std::string huge =
      DeflatePacket(open + "<rdf:Description a=\"", 'v', 200u << 20, "\"/>" + close);
  struct packet_case {
    const char* name;
    std::string stream;  // the Metadata stream object
    std::string sound;   // the reference's stream, read by LoadDoc, or "" for inflating alone
    // The refused load must take less than the reference time multiplied by this. Comparing two
    // times from the same machine avoids a limit in seconds.
    double factor;
  } cases[] = {
      {"200,000 attributes", StreamBody(many), StreamBody(spread), 1.0},
      {"a 200 MB attribute", StreamBody(huge, "/Filter /FlateDecode"), "", 3.0},
  };
  for (const packet_case& c : cases) {
    SCOPED_TRACE(c.name);
    opened in(Doc("/Metadata 4 0 R", "/Info 5 0 R", {c.stream, "<< /Title (Old) >>"}).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    const std::string before = MetadataPacket(in.doc());
    double refused = 0, reference = 0;
    {
      pdf_metadata meta;
      // The same object is loaded twice, so LoadDoc has to cope with being called again.
      refused = BestSeconds([&] { meta.LoadDoc(in.doc()); });
      EXPECT_FALSE(meta.GetRoot());
      meta.SetString("Title", L"New", L"New");
      EXPECT_EQ(meta.SetXMPString("dc:title", L"x"), 0);
    }
    // The packets can be megabytes long, and EXPECT_EQ would print both of them on failure, so
    // only the result of the comparison is checked.
    EXPECT_TRUE(MetadataPacket(in.doc()) == before);
    if (c.sound.empty()) {
      pdf_stream* stream = in.doc()->GetRoot()->GetStream("Metadata");
      reference = BestSeconds([&] {
        // Decodes the stream and parses nothing, which gives the cost that cannot be avoided in
        // finding out how long the attribute is.
        pdf_stream_acc acc;
        EXPECT_TRUE(acc.LoadAllData(stream));
      });
    } else {
      // The document is built and opened outside the timed function, so that only LoadDoc is
      // measured, as in the refused case.
      opened sound(Doc("/Metadata 4 0 R", "", {c.sound}).data);
      ASSERT_EQ(sound.result(), PDFPARSE_ERROR_SUCCESS);
      pdf_metadata meta;
      reference = BestSeconds([&] { meta.LoadDoc(sound.doc()); });
      // If the reference packet were refused as well, its time would say nothing about reading a
      // sound one.
      EXPECT_TRUE(meta.GetRoot());
    }
    EXPECT_LT(refused, reference * c.factor) << refused << " s against " << reference << " s";
  }
}

TEST(Metadata, ValuesAreEscapedAndControlCharactersDropped) {
  context_scope ctx;
  opened in(Doc().data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  {
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    // XML 1.0 has no way to write the characters 01 and 1F, so they must be dropped. Carriage
    // return, line feed and tab are allowed and have to come back, as do the spaces at both ends.
    // Info gets the plain text without escapes.
    meta.SetString("Title", L"a<b", L"  a<b & \"c\"\x01\x1F line\r\n\tend  ");
    meta.SetString("Keywords", L"", L"\xE9t\xE9 \x4E2D");
    // The ampersand in the address needs escaping too, because it ends up in an attribute of the
    // packet.
    EXPECT_EQ(meta.AddNS("ex", L"http://example.com/ns?a=1&b=2"), 1);
  }
  std::string packet = MetadataPacket(in.doc());
  if (vxtest::RequireTool("xmllint")) {
    EXPECT_EQ(XmllintProblems(packet), "");
  }
  pdf_metadata meta;
  meta.LoadDoc(in.doc());
  EXPECT_EQ(GetXmp(meta, "dc:title"), "  a<b & \"c\" line\r\n\tend  ");
  EXPECT_EQ(GetXmp(meta, "dc:subject"), "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_EQ(Get(meta, "Title"), "a<b");
}

TEST(Metadata, InfoStringsAreRewrittenInPlace) {
  context_scope ctx;
  // Object 4 is Info and object 5 the string its Subject refers to. Author is a number, so its
  // value cannot be changed as a string and the object has to be replaced.
  opened in(
      Doc("", "/Info 4 0 R", {"<< /Title (Old) /Author 42 /Subject 5 0 R >>", "(Indirect)"}).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_metadata meta;
  meta.LoadDoc(in.doc());
  pdf_dictionary* info = meta.GetInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(Get(meta, "Subject"), "Indirect");
  // Unchanged values mark nothing.
  meta.SetString("Title", L"Old");
  // An incremental save should not grow the file for nothing, so setting the value already there
  // must leave the document unmodified.
  EXPECT_FALSE(in.doc()->IsModified());
  meta.SetString("Title", L"New \x4E2D");
  meta.SetString("Author", L"Ann");       // number replaced by a string
  meta.SetString("Subject", L"Changed");  // indirect string changed in place
  EXPECT_EQ(Get(meta, "Title"), "New \xE4\xB8\xAD");
  ASSERT_TRUE(info->GetElementValue("Author"));
  EXPECT_EQ(info->GetElementValue("Author")->GetType(), PDFOBJ_STRING);
  EXPECT_EQ(Get(meta, "Author"), "Ann");
  // Object 5 is read directly: this shows that the referenced string was changed and that Info did
  // not just get a string of its own.
  EXPECT_EQ(U8(in.doc()->GetIndirectObject(5)->GetUnicodeText()), "Changed");
  EXPECT_TRUE(in.doc()->IsModified());
  EXPECT_FALSE(meta.IsModified());  // Info alone does not touch the packet
}

// Completion status: set once with its date, kept while complete, cleared
// when the form is no longer complete; a save refreshes it; nothing without
// a form. Each step survives an incremental save.
TEST(Metadata, CompletionStatusFollowsTheFormAcrossSaves) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string path = Scratch("status.pdf");
  ASSERT_TRUE(vxtest::WriteFile(path, Doc("/AcroForm << /Fields [] >>").data));
  // The steps build on each other, as each opens the file the earlier ones saved. The third keeps
  // the date of 2 January, because the form was complete already; the fourth empties it, and the
  // sixth, complete again, gets the new date of 5 January.
  struct {
    int has_form;
    int completed;
    pdf_datetime when;
    bool changes;  // an unchanged document is not saved
    const char* status;
    const char* date;
  } steps[] = {
      {0, 1, pdf_datetime(2024, 1, 1, 0, 0, 0, 0, 0), false, "<none>", "<none>"},
      {1, 1, pdf_datetime(2024, 1, 2, 10, 0, 0, 1, 0), true, "1", "D:20240102100000+01'00'"},
      {1, 1, pdf_datetime(2024, 1, 3, 10, 0, 0, 1, 0), false, "1", "D:20240102100000+01'00'"},
      {1, 0, pdf_datetime(2024, 1, 4, 10, 0, 0, 1, 0), true, "0", ""},
      {1, 0, pdf_datetime(2024, 1, 4, 11, 0, 0, 1, 0), false, "0", ""},
      {1, 1, pdf_datetime(2024, 1, 5, 10, 0, 0, 1, 0), true, "1", "D:20240105100000+01'00'"},
  };
  for (const auto& s : steps) {
    {
      open_file in(path);
      ASSERT_TRUE(in.ok());
      pdf_metadata meta;
      meta.LoadDoc(in.doc());
      meta.UpdateBeforeSave(s.has_form, s.completed, s.when);
      // A step that changes nothing must not mark the document, or saving a completed form again
      // would add a new section to the file although the status is the same.
      EXPECT_EQ(in.doc()->IsModified() != 0, s.changes);
      if (s.changes) {
        ASSERT_TRUE(Save(in.doc(), path, PDFCREATE_INCREMENTAL));
      }
    }
    EXPECT_EQ(QpdfProblems(path), "");
    open_file back(path);
    ASSERT_TRUE(back.ok());
    pdf_metadata meta;
    meta.LoadDoc(back.doc());
    EXPECT_EQ(Get(meta, "CompleteStatus"), s.status);
    EXPECT_EQ(Get(meta, "CompleteDate"), s.date);
    EXPECT_FALSE(meta.GetRoot());  // status lives in Info only
  }
}

TEST(Metadata, NewDocumentWithoutParser) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  pdf_document doc;
  // The document is built in memory and has no earlier file to append to, so it is saved in full
  // with flags 0.
  doc.CreateNewDoc();
  {
    pdf_metadata meta;
    meta.LoadDoc(&doc);
    // The packet reaches the document when meta is destroyed at the end of this block, which is
    // why the save comes after it.
    meta.SetString("Producer", L"vx", L"vx");
  }
  std::string path = Scratch("fresh.pdf");
  ASSERT_TRUE(Save(&doc, path, 0));
  EXPECT_EQ(QpdfProblems(path), "");
  open_file back(path);
  ASSERT_TRUE(back.ok());
  pdf_metadata meta;
  meta.LoadDoc(back.doc());
  EXPECT_EQ(Get(meta, "Producer"), "vx");
  EXPECT_EQ(GetXmp(meta, "pdf:Producer"), "vx");
}

// Corpus files: Info entries agree with pdfinfo; packets pdfinfo -meta
// shows are read, and their title and creator appear in its output.
TEST(Metadata, CorpusAgreesWithPdfinfo) {
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  std::string list;
  vxtest::RunCommand(
      "cd " + vxtest::ShellQuote(vxtest::CorpusDir() + "/sample-files") + " && ls */*.pdf", &list);
  int checked = 0;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    // Covers a last line without a line break. After it start lies past the end of the list, which
    // ends the loop.
    if (end == std::string::npos) end = list.size();
    std::string rel = list.substr(start, end - start);
    start = end + 1;
    if (rel.empty()) continue;
    std::string path = Corpus(rel);
    open_file in(path);
    if (!in.ok()) continue;
    // Encrypted files are passed over, and so are files that do not open or that pdfinfo rejects;
    // none of them counts as checked.
    if (in.parser->GetEncryptDict()) continue;
    SCOPED_TRACE(rel);
    std::string out;
    if (vxtest::RunCommand("pdfinfo -enc UTF-8 " + vxtest::ShellQuote(path) + " 2>/dev/null",
                           &out) != 0)
      continue;
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    pdf_dictionary* info = meta.GetInfo();
    for (const char* key : {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"}) {
      std::string want = PdfinfoValue(out, key);
      bool in_info = info && info->KeyExist(key);
      if (want == "<none>") {
        // pdfinfo leaves out empty values.
        if (in_info) {
          EXPECT_EQ(Get(meta, key), "") << key;
        }
        continue;
      }
      // Info must hold the key itself. Get alone could answer from the XMP packet and hide a
      // missing entry.
      EXPECT_TRUE(in_info) << key;
      EXPECT_EQ(Get(meta, key), want) << key;
    }
    std::string xmp;
    vxtest::RunCommand("pdfinfo -meta " + vxtest::ShellQuote(path) + " 2>/dev/null", &xmp);
    bool has_packet =
        xmp.find("rdf:RDF") != std::string::npos || xmp.find("<x:xmpmeta") != std::string::npos;
    if (has_packet) {
      EXPECT_TRUE(meta.GetRDF());
      for (const char* property : {"dc:title", "dc:creator", "pdf:Producer", "xmp:CreateDate"}) {
        std::string v = GetXmp(meta, property);
        if (v == "<none>" || v.empty()) continue;
        // v is decoded text while xmp is raw XML, in which an ampersand, for example, is written
        // as an entity. Only the first 20 bytes are searched for, so later differences do not
        // matter.
        EXPECT_NE(xmp.find(v.substr(0, 20)), std::string::npos) << property << " " << v;
      }
    }
    checked++;
  }
  // Files may be skipped above for several reasons, so this makes sure that enough were really
  // compared.
  EXPECT_GT(checked, 10);
}

TEST(Metadata, FileStatusCreatesInfoWhenMissing) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string path = Scratch("filestatus.pdf");
  ASSERT_TRUE(vxtest::WriteFile(path, Doc().data));
  {
    open_file in(path);
    ASSERT_TRUE(in.ok());
    // The precondition of the test: there is no Info yet, so SetFileStatus has to create it and
    // make the trailer refer to it.
    ASSERT_FALSE(in.doc()->GetInfo());
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    meta.SetFileStatus(PDF_FILESTATUS_VOID, L"entered in error");
    // Saved while meta is still alive, so the status must already be in the document and may not
    // wait for the destructor.
    ASSERT_TRUE(Save(in.doc(), path, PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(QpdfProblems(path), "");
  open_file back(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.doc()->GetFileStatus(), PDF_FILESTATUS_VOID);
  EXPECT_EQ(U8(back.doc()->GetFileStatusReason()), "entered in error");
}

// Real files edited on both sides, saved incrementally (and with object
// streams where the file has cross-reference streams), checked by qpdf,
// xmllint and pdfinfo, and read back.
TEST(Metadata, CorpusEditsSurviveIncrementalSaves) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  const char* files[] = {
      "019-grayscale-image/grayscale-image.pdf",    // no Info
      "001-trivial/minimal-document.pdf",           // cross-reference stream
      "020-xmp/output_with_metadata_pymupdf.pdf",   // packet with plain dc:description
      "021-pdfa/crazyones-pdfa.pdf",                // PDF/A packet
      "012-libreoffice-form/libreoffice-form.pdf",  // form
  };
  for (const char* rel : files) {
    SCOPED_TRACE(rel);
    // The source is opened separately to learn its cross-reference type and its packet before the
    // edits; the edits themselves go to a scratch copy.
    open_file probe(Corpus(rel));
    ASSERT_TRUE(probe.ok());
    std::vector<uint32_t> flag_sets = {PDFCREATE_INCREMENTAL};
    // Objects inside an object stream can be located only through a cross-reference stream, so
    // that flag is tried just where the file already uses one.
    if (probe.parser->IsXRefStream())
      flag_sets.push_back(PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM);
    std::string before = MetadataPacket(probe.doc());
    for (uint32_t flags : flag_sets) {
      std::string path = Scratch("corpus-edit.pdf");
      // Each set of flags starts from a new copy, because the save changes the file in place and
      // the second round would otherwise see the edits of the first.
      ASSERT_TRUE(vxtest::WriteFile(path, pdfopen::ReadAll(Corpus(rel))));
      {
        open_file in(path);
        ASSERT_TRUE(in.ok());
        pdf_metadata meta;
        meta.LoadDoc(in.doc());
        meta.SetString("Title", L"Edited \x00E9", L"Edited \x00E9");
        meta.SetString("Subject", L"Subj", L"Subj");
        meta.UpdateBeforeSave(1, 1, pdf_datetime(2025, 6, 1, 12, 0, 0, 2, 0));
        ASSERT_TRUE(Save(in.doc(), path, flags));
      }
      EXPECT_EQ(QpdfProblems(path), "");
      open_file back(path);
      ASSERT_TRUE(back.ok());
      pdf_metadata meta;
      meta.LoadDoc(back.doc());
      EXPECT_EQ(Get(meta, "Title"), "Edited \xC3\xA9");
      EXPECT_EQ(GetXmp(meta, "dc:title"), "Edited \xC3\xA9");
      EXPECT_EQ(GetXmp(meta, "dc:description"), "Subj");
      EXPECT_EQ(Get(meta, "CompleteStatus"), "1");
      std::string packet = MetadataPacket(back.doc());
      if (vxtest::RequireTool("xmllint")) {
        EXPECT_EQ(XmllintProblems(packet), "");
      }
      // What the packet held before is still there.
      if (before.find("pdfaid:part") != std::string::npos) {
        EXPECT_NE(packet.find("pdfaid:part"), std::string::npos);
      }
      if (before.find("pdfx:Style") != std::string::npos) {
        EXPECT_NE(packet.find("<pdfx:Style>FooBarStyle</pdfx:Style>"), std::string::npos);
        EXPECT_EQ(Count(packet, "This is a text"), 0u);  // replaced, not mixed in
      }
      if (vxtest::RequireTool("pdfinfo")) {
        std::string out;
        vxtest::RunCommand("pdfinfo -enc UTF-8 " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
        EXPECT_EQ(PdfinfoValue(out, "Title"), "Edited \xC3\xA9");
        EXPECT_EQ(PdfinfoValue(out, "Subject"), "Subj");
      }
    }
  }
}

// Rewriting a packet keeps the values the element parser would drop: CDATA
// text and leading white space.
TEST(Metadata, RewriteKeepsCdataAndLeadingSpaces) {
  context_scope ctx;
  // The comment and the value of attr both contain a ">", which would mislead a reader that takes
  // the next ">" for the end of the markup.
  const char packet[] =
      "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><!-- a > comment -->\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
      "   <pdf:Producer><![CDATA[a < b & ]]>]</pdf:Producer>\n"
      "   <xmp:CreatorTool>  \tlead</xmp:CreatorTool>\n"
      "   <pdf:Keywords attr=\"x>y\">k</pdf:Keywords>\n"
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>";
  opened in(Doc("/Metadata 4 0 R", "", {StreamBody(packet)}).data);
  ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
  {
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    // The CDATA section ends at the first "]]>", and the "]" after it is ordinary text that joins
    // the value: "a < b & " and "]" give "a < b & ]".
    EXPECT_EQ(GetXmp(meta, "pdf:Producer"), "a < b & ]");
    EXPECT_EQ(GetXmp(meta, "xmp:CreatorTool"), "  \tlead");
    // Changing only the title still causes the whole packet to be written anew, so the untouched
    // properties go through the writer too.
    meta.SetString("Title", L"t", L"t");
  }
  std::string written = MetadataPacket(in.doc());
  if (vxtest::RequireTool("xmllint")) {
    EXPECT_EQ(XmllintProblems(written), "");
  }
  pdf_metadata meta;
  meta.LoadDoc(in.doc());
  // Read again from the rewritten packet: in whatever form the writer puts these values, they must
  // decode to the same text as before.
  EXPECT_EQ(GetXmp(meta, "pdf:Producer"), "a < b & ]");
  EXPECT_EQ(GetXmp(meta, "xmp:CreatorTool"), "  \tlead");
  EXPECT_EQ(GetXmp(meta, "pdf:Keywords"), "k");
  EXPECT_EQ(GetXmp(meta, "dc:title"), "t");
}

// An encrypted file without Info: the new Info and packet are encrypted on
// save and read back with the password.
TEST(Metadata, EncryptedFileEditsSurviveIncrementalSave) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  const std::string password = "openpassword";
  std::string path = Scratch("encrypted.pdf");
  ASSERT_TRUE(vxtest::WriteFile(
      path,
      pdfopen::ReadAll(Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf"))));
  {
    open_file in(path, password);
    ASSERT_TRUE(in.ok());
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    meta.SetString("Title", L"Secret title", L"Secret XMP");
    // The second argument 0 means that the form is not complete, hence the status "0" read back
    // below.
    meta.UpdateBeforeSave(1, 0, pdf_datetime(2025, 1, 1, 0, 0, 0, 0, 0));
    ASSERT_TRUE(Save(in.doc(), path, PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(QpdfProblems(path, password), "");
  std::string data = pdfopen::ReadAll(path);
  // Info strings and the packet are encrypted.
  EXPECT_EQ(data.find("Secret"), std::string::npos);
  open_file back(path, password);
  ASSERT_TRUE(back.ok());
  pdf_metadata meta;
  meta.LoadDoc(back.doc());
  EXPECT_EQ(Get(meta, "Title"), "Secret title");
  EXPECT_EQ(GetXmp(meta, "dc:title"), "Secret XMP");
  EXPECT_EQ(Get(meta, "CompleteStatus"), "0");
  if (vxtest::RequireTool("pdfinfo")) {
    std::string out;
    vxtest::RunCommand("pdfinfo -upw " + password + " " + vxtest::ShellQuote(path) + " 2>/dev/null",
                       &out);
    EXPECT_EQ(PdfinfoValue(out, "Title"), "Secret title");
    out.clear();
    vxtest::RunCommand(
        "pdfinfo -upw " + password + " -meta " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
    EXPECT_NE(out.find("Secret XMP"), std::string::npos);
  }
}

// Truncated and mutated packets: loading, reading and rewriting never
// crash, and a rewritten packet is well-formed enough to load again.
TEST(Metadata, TruncatedAndMutatedPacketsAreHandled) {
  context_scope ctx;
  std::string base = kTwoDescriptions;
  std::vector<std::string> packets;
  // Cuts the packet after 1, 6, 11 and so on bytes, so the ends fall inside tags, attribute values
  // and text alike.
  for (size_t n = 1; n < base.size(); n += 5) packets.push_back(base.substr(0, n));
  const char bytes[] = {'<', '>', '/', '"', '&', ']', '!', '?', ' ', '['};
  // The sequence starts from the same number in each run, so a failing packet can be produced
  // again.
  uint32_t seed = 777;
  for (int i = 0; i < 200; i++) {
    seed = seed * 1103515245u + 12345u;
    std::string m = base;
    // Replaces a single byte. Position and new character come from the higher bits of the number,
    // because the lowest bits of such a generator repeat after a few steps.
    m[(seed >> 8) % m.size()] = bytes[(seed >> 20) % sizeof(bytes)];
    packets.push_back(m);
  }
  for (const std::string& packet : packets) {
    opened in(Doc("/Metadata 4 0 R", "", {StreamBody(packet)}).data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    vx_wstring v;
    bool wrote;
    {
      pdf_metadata meta;
      meta.LoadDoc(in.doc());
      meta.GetString("Title", v);
      meta.GetXMPString("dc:creator", v);
      // A result other than 0 means that the packet was sound enough to edit. The two outcomes are
      // checked separately below, after the destructor has run.
      wrote = meta.SetXMPString("dc:title", L"after") != 0;
    }
    if (!wrote) {
      // A refused edit must leave the packet exactly as it was, damage included, and not put a new
      // one in its place.
      EXPECT_EQ(MetadataPacket(in.doc()), packet);
      continue;
    }
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    EXPECT_EQ(GetXmp(meta, "dc:title"), "after");
  }
}

// The form decides: an open text field leaves it incomplete; once the field
// is read-only the form is complete and keeps its first date; without an
// AcroForm nothing is written.
TEST(Metadata, FormStatusFromTheInteractiveForm) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  {
    opened in(Doc().data);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    // A form object can be built on a document without an AcroForm. It and the null form below
    // must both leave the status unwritten and the document unmodified.
    pdf_interactive_form form(in.doc());
    pdf_metadata meta;
    meta.LoadDoc(in.doc());
    meta.UpdateBeforeSave(&form, pdf_datetime(2024, 1, 1, 0, 0, 0, 0, 0));
    meta.UpdateBeforeSave((pdf_interactive_form*)nullptr, pdf_datetime(2024, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(Get(meta, "CompleteStatus"), "<none>");
    EXPECT_FALSE(in.doc()->IsModified());
  }
  std::string path = Scratch("form-status.pdf");
  ASSERT_TRUE(vxtest::WriteFile(
      path, Doc("/AcroForm << /Fields [4 0 R] >>", "",
                {"<< /FT /Tx /T (name) /V (x) /Rect [0 0 10 10] /Subtype /Widget /P 3 0 R >>"})
                .data));
  // As each step opens the file left by the one before, the third keeps the date of 2 February
  // from the second, and the fourth clears it when the field is open again.
  struct {
    int read_only;
    pdf_datetime when;
    const char* status;
    const char* date;
  } steps[] = {
      {0, pdf_datetime(2024, 2, 1, 9, 0, 0, 0, 0), "0", ""},
      {1, pdf_datetime(2024, 2, 2, 9, 0, 0, 0, 0), "1", "D:20240202090000+00'00'"},
      {1, pdf_datetime(2024, 2, 3, 9, 0, 0, 0, 0), "1", "D:20240202090000+00'00'"},
      {0, pdf_datetime(2024, 2, 4, 9, 0, 0, 0, 0), "0", ""},
  };
  for (const auto& s : steps) {
    {
      open_file in(path);
      ASSERT_TRUE(in.ok());
      pdf_dictionary* field = in.doc()->GetIndirectObject(4)->GetDict();
      // The flag is written only when it differs. In the third step nothing changes, so the
      // document can stay unmodified and no save is made.
      if (field->GetInteger("Ff") != s.read_only) field->SetAtInteger("Ff", s.read_only);
      // The form is built after the flag is set, so that it sees the new state of the field when
      // it decides whether it is complete.
      pdf_interactive_form form(in.doc());
      pdf_metadata meta;
      meta.LoadDoc(in.doc());
      meta.UpdateBeforeSave(&form, s.when);
      if (in.doc()->IsModified()) {
        ASSERT_TRUE(Save(in.doc(), path, PDFCREATE_INCREMENTAL));
      }
    }
    EXPECT_EQ(QpdfProblems(path), "");
    open_file back(path);
    ASSERT_TRUE(back.ok());
    pdf_metadata meta;
    meta.LoadDoc(back.doc());
    EXPECT_EQ(Get(meta, "CompleteStatus"), s.status);
    EXPECT_EQ(Get(meta, "CompleteDate"), s.date);
  }
}
