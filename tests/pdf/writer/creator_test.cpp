// Saving documents: new documents, full saves and incremental updates of
// real files checked by qpdf and re-opened by our parser, pauses, failures.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_pause.h"

using namespace pdfopen;

namespace {

std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/creator-" + name; }

std::string Slurp(const std::string& path) {
  std::string s;
  vxtest::ReadFile(path, &s);
  return s;
}

using pdfopen::QpdfProblems;

struct always_pause : public vxi_pause {
  // Each poll asks for a pause, so a progressive save stops wherever it can and has to resume as
  // often as possible.
  VX_BOOL NeedToPauseNow() override {
    calls++;
    return TRUE;
  }
  int calls = 0;
};

using pdfopen::open_file;

// Every object of a that is present in b with the same serialised form.
void ExpectSameObjects(pdf_document* a, pdf_document* b, const std::string& label) {
  // The walk goes by object number, which works because a save keeps the numbers. The two
  // documents hold separate objects, so their serialised forms are compared instead of pointers.
  pdf_parser* pa = a->GetParser();
  uint32_t last = pa->GetLastObjNum();
  int compared = 0;
  for (uint32_t i = 1; i <= last && compared < 400; i++) {
    uint8_t t = pa->GetObjectType(i);
    if (t != PDFOBJTYPE_FILE && t != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    pdf_object* oa = a->GetIndirectObject(i);
    // Streams are left out because a save may store them in another form, such as a metadata
    // stream written without its filter.
    if (!oa || oa->GetType() == PDFOBJ_STREAM) continue;
    if (oa->GetType() == PDFOBJ_DICTIONARY && oa->GetDict()->GetString("Type") == "XRef") continue;
    pdf_object* ob = b->GetIndirectObject(i);
    // A failure here leaves only this helper; the calling test goes on with its next mode.
    ASSERT_NE(ob, nullptr) << label << " object " << i;
    EXPECT_EQ(pdftest::Str(PDF_ObjectToString(oa)), pdftest::Str(PDF_ObjectToString(ob)))
        << label << " object " << i;
    compared++;
  }
}

}  // namespace

TEST(CreatorNewDoc, HeaderVersionTableTrailerAndId) {
  context_scope ctx;
  // The number is ten times the major version plus the minor one, so 14 is written as 1.4. With 0,
  // SetFileVersion is not called and the default 1.7 shows.
  struct row {
    int version;
    const char* header;
  } rows[] = {{0, "%PDF-1.7\r\n"}, {14, "%PDF-1.4\r\n"}, {20, "%PDF-2.0\r\n"}};
  for (const row& r : rows) {
    pdf_document doc;
    doc.CreateNewDoc();
    pdf_creator creator(&doc);
    if (r.version) {
      ASSERT_TRUE(creator.SetFileVersion(r.version));
    }
    std::string path = Scratch("new.pdf");
    // Incremental is impossible without an opened file: a full file results.
    ASSERT_TRUE(creator.Create(path.c_str(), PDFCREATE_INCREMENTAL));
    std::string data = Slurp(path);
    EXPECT_EQ(data.substr(0, 10), r.header);
    EXPECT_EQ(data.substr(10, 5), "%\xA1\xB3\xC5\xD7");
    EXPECT_NE(data.find("xref\r\n0 "), std::string::npos);
    // Entry 0 is the head of the free list. A table entry must be exactly 20 bytes, here 18
    // characters and a two-byte line end, because readers compute where an entry stands from its
    // number.
    EXPECT_NE(data.find("0000000000 65535 f\r\n"), std::string::npos);
    EXPECT_NE(data.find("/Root "), std::string::npos);
    // Both identifier strings of a new document are equal.
    size_t id = data.find("/ID[<");
    ASSERT_NE(id, std::string::npos);
    // An identifier is 16 bytes in hex between angle brackets, 2 + 32 = 34 characters. The first
    // begins 4 past the start of the match, and the second follows directly at 4 + 34 = 38.
    EXPECT_EQ(data.substr(id + 4, 34), data.substr(id + 38, 34));
    if (vxtest::RequireTool("qpdf")) {
      EXPECT_EQ(QpdfProblems(path), "");
    }
    open_file back(path);
    ASSERT_EQ(back.result, PDFPARSE_ERROR_SUCCESS);
  }
  pdf_creator bad(nullptr);
  EXPECT_FALSE(bad.SetFileVersion(18));
  EXPECT_FALSE(bad.SetFileVersion(9));
}

TEST(CreatorNewDoc, TwoSavesGetDifferentIdentifiers) {
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  std::string ids[2];
  for (int i = 0; i < 2; i++) {
    // The document does not change between the saves, so an identifier made from its content alone
    // would come out the same twice.
    pdf_creator creator(&doc);
    std::string path = Scratch("id.pdf");
    ASSERT_TRUE(creator.Create(path.c_str(), 0));
    std::string data = Slurp(path);
    // 40 characters cover the key with its bracket (4), the whole first string (34) and the start
    // of the second. The file is read before the next round writes to the same path.
    ids[i] = data.substr(data.find("/ID[<"), 40);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST(CreatorHelpers, SignatureDictionaries) {
  // /Type decides whenever it is present, and only the value Sig counts, so an Annot with /FT Sig
  // is not a signature dictionary. /FT matters only when /Type is missing.
  struct row {
    const char* type;
    const char* ft;
    bool sig;
  } rows[] = {{"Sig", nullptr, true},
              {"Annot", "Sig", false},
              {nullptr, "Sig", true},
              {nullptr, nullptr, false},
              {"DocTimeStamp", nullptr, false}};
  for (const row& r : rows) {
    pdf_dictionary* d = new pdf_dictionary;
    if (r.type) d->SetAtName("Type", r.type);
    if (r.ft) d->SetAtName("FT", r.ft);
    EXPECT_EQ(IsSignatureDict(d) != 0, r.sig)
        << (r.type ? r.type : "-") << " " << (r.ft ? r.ft : "-");
    d->Destroy();
  }
  EXPECT_FALSE(IsSignatureDict(nullptr));
}

TEST(CreatorHelpers, InlineImageAbbreviations) {
  // Long names become short ones as keys, as values and inside arrays; a name without a short
  // form, such as Lab, stays. A key also keeps its long name when the short one is already taken:
  // with /CS present, renaming /ColorSpace would leave two values for one key.
  struct row {
    const char* in;
    const char* out;
  } rows[] = {
      {"<</Width 8/Height 8/ColorSpace/DeviceRGB/BitsPerComponent "
       "8/Filter[/ASCIIHexDecode/FlateDecode]>>",
       "<</W 8/H 8/CS/RGB/BPC 8/F[/AHx/Fl]>>"},
      {"[/Indexed/DeviceRGB 255(ab)]", "[/I/RGB 255(ab)]"},
      {"<</CS/G/ColorSpace/Lab/IM true>>", "<</CS/G/ColorSpace/Lab/IM true>>"},
      {"<</ImageMask true/Decode[1 0]/Interpolate false/DecodeParms<</K -1>>>>",
       "<</IM true/D[ 1 0]/I false/DP<</K -1>>>>"},
  };
  for (const row& r : rows) {
    pdf_object* obj = pdftest::Parse(r.in);
    ASSERT_NE(obj, nullptr) << r.in;
    PDF_ReplaceFull(obj);
    EXPECT_EQ(pdftest::Write(obj), r.out) << r.in;
    obj->Destroy();
  }
}

TEST(CreatorHelpers, AppendObjectAndTrailerOfNewDoc) {
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  vx_filebuffer_archive ar(1024);
  std::string path = Scratch("append.bin");
  ASSERT_TRUE(ar.AttachFile(path.c_str()));
  pdf_object* obj = pdftest::Parse("<</A 1/B[(x) true]/C 3 0 R>>");
  int64_t count = 0;
  EXPECT_EQ(PDF_CreatorAppendObject(obj, &ar, count), 1);
  obj->Destroy();
  int32_t n = PDF_CreatorWriteTrailer(&doc, &ar, nullptr, FALSE);
  ASSERT_GT(n, 0);
  // The archive is buffered, so the file can be read back in full only after this flush.
  ASSERT_TRUE(ar.Flush());
  ar.Clear();
  std::string data = Slurp(path);
  std::string root = "\r\n/Root " + std::to_string(doc.GetRoot()->GetObjNum()) + " 0 R\r\n";
  // The writer puts a space after a reference, hence the one before the closing brackets.
  std::string expect_obj = "<</A 1/B[(x) true]/C 3 0 R >>";
  EXPECT_EQ(count, (int64_t)expect_obj.size());
  EXPECT_EQ(data.substr(0, expect_obj.size()), expect_obj);
  std::string rest = data.substr(expect_obj.size());
  EXPECT_EQ(rest.substr(0, root.size()), root);
}

TEST(CreatorFailure, UnreadableStreamFailsAndKeepsTarget) {
  context_scope ctx;
  // A file-held stream that claims more bytes than its reader has.
  static const unsigned char four[4] = {'a', 'b', 'c', 'd'};
  // Declared before the document, so it is destroyed after it; the stream added to the document
  // refers to this reader.
  pdf_simple_memory_reader reader_obj(four, 4);
  pdf_simple_memory_reader* reader = &reader_obj;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_dictionary* dict = new pdf_dictionary;
  pdf_stream* stream = new pdf_stream(reader, nullptr, 0, 1000, dict, 0);
  doc.AddIndirectObject(stream);
  std::string path = Scratch("keep.pdf");
  // Old contents under the target name make it visible if the failing save touches the target.
  ASSERT_TRUE(vxtest::WriteFile(path, "previous contents"));
  {
    // The inner block ends the creator, so its destructor has run before the target and its
    // directory are examined.
    pdf_creator creator(&doc);
    EXPECT_FALSE(creator.Create(path.c_str(), 0));
  }
  EXPECT_EQ(Slurp(path), "previous contents");
  // No temporary file is left beside the target.
  std::string out;
  // Only the path is quoted, and .* is left for the shell to expand. With no match, ls complains
  // to the discarded error output and wc prints 0.
  vxtest::RunCommand("ls " + vxtest::ShellQuote(path) + ".* 2>/dev/null | wc -l", &out);
  EXPECT_EQ(out, "0\n");
}

TEST(CreatorFailure, NoWriterOrMissingDirectory) {
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_creator creator(&doc);
  // The cast picks the overload that takes a writer; a bare nullptr would fit a path as well.
  EXPECT_FALSE(creator.Create((vxi_stream_writer*)nullptr, 0));
  EXPECT_FALSE(creator.Create("/nonexistent-dir/x.pdf", 0));
  EXPECT_EQ(creator.Continue(nullptr), -1);  // idle
}

// Full and incremental saves of every corpus file, each checked by qpdf and
// re-opened; incremental output starts with the original bytes.
// One case per corpus file, so that the files run in parallel.
class CreatorCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(CreatorCorpus, FullAndIncrementalSavesCheckClean) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_FILE(GetParam());
  context_scope ctx;
  struct mode {
    const char* name;
    uint32_t flags;
  } modes[] = {{"full", 0},
               {"full-objstm", PDFCREATE_OBJECTSTREAM},
               {"incr", PDFCREATE_INCREMENTAL},
               {"incr-objstm", PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM}};
  {
    const std::string& file = GetParam();
    open_file in(file);
    if (in.result != PDFPARSE_ERROR_SUCCESS) return;  // password files: writer_encrypt tests
    std::string original = Slurp(file);
    // qpdf may already complain about the input. This result decides whether complaints about the
    // output count as failures.
    bool input_clean = QpdfProblems(file).empty();
    // All modes save the same open document, so a save must leave it usable for the next one. The
    // mode's name goes into the catalog, which shows on re-opening that the change made for this
    // very mode was written.
    for (const mode& m : modes) {
      SCOPED_TRACE(file + " " + m.name);
      // Callers update with streams only files that use them.
      if ((m.flags & PDFCREATE_INCREMENTAL) && (m.flags & PDFCREATE_OBJECTSTREAM) &&
          !in.parser->IsXRefStream())
        continue;
      // A change to save: a new key in the catalog.
      pdf_dictionary* root = in.doc()->GetRoot();
      ASSERT_NE(root, nullptr);
      root->SetAtString("VXSaved", vx_string(m.name));
      std::string out = Scratch(std::string("corpus-") + m.name + ".pdf");
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), m.flags));
      std::string data = Slurp(out);
      // An incremental save may only append, so the original must come back byte for byte at the
      // start of the output.
      if (m.flags & PDFCREATE_INCREMENTAL) {
        ASSERT_GE(data.size(), original.size());
        EXPECT_TRUE(data.compare(0, original.size(), original) == 0);
      }
      // Damage of the input (a truncated stream) is carried over, not mended.
      if (input_clean) {
        EXPECT_EQ(QpdfProblems(out), "");
      }
      open_file back(out);
      ASSERT_EQ(back.result, PDFPARSE_ERROR_SUCCESS);
      EXPECT_EQ(back.doc()->GetPageCount(), in.doc()->GetPageCount());
      EXPECT_EQ(pdftest::Str(back.doc()->GetRoot()->GetString("VXSaved")), m.name);
      ExpectSameObjects(in.doc(), back.doc(), file);
    }
  }
}

// gtest allows only letters, digits and underscores in a case name and needs each name to be
// unique, so the file path can't serve as it is.
INSTANTIATE_TEST_SUITE_P(Corpus, CreatorCorpus, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

TEST(CreatorPause, PausedSaveIsByteIdentical) {
  context_scope ctx;
  std::string file =
      vxtest::CorpusDir() + "/sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  open_file in(file);
  ASSERT_EQ(in.result, PDFPARSE_ERROR_SUCCESS);
  in.doc()->GetRoot()->SetAtInteger("VXCount", 3);
  uint32_t flag_sets[] = {0, PDFCREATE_INCREMENTAL, PDFCREATE_OBJECTSTREAM,
                          PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM};
  for (uint32_t flags : flag_sets) {
    SCOPED_TRACE(flags);
    std::string a = Scratch("nopause.pdf"), b = Scratch("pause.pdf");
    {
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.Create(a.c_str(), flags));
    }
    always_pause pause;
    {
      pdf_creator creator(in.doc());
      // With the progressive flag, Create only starts the save and Continue carries it on. A
      // positive result means paused, 0 finished and a negative one failed.
      ASSERT_TRUE(creator.Create(b.c_str(), flags | PDFCREATE_PROGRESSIVE));
      int rounds = 0;
      int32_t r;
      while ((r = creator.Continue(&pause)) > 0) rounds++;
      ASSERT_EQ(r, 0);
      // Several rounds show that the save was really split up; without them the comparison would
      // prove nothing about pausing.
      EXPECT_GT(rounds, 2);
    }
    std::string da = Slurp(a), db = Slurp(b);
    // Identifiers are new per save; compare everything else.
    size_t ia = da.rfind("/ID["), ib = db.rfind("/ID[");
    // The search runs from the end because the original bytes of an incremental file may hold an
    // earlier /ID. The strings are cut only when both stand at the same offset. Otherwise the
    // files are already shifted against each other, and the comparison below reports where.
    if (ia != std::string::npos && ib == ia) {
      size_t ea = da.find(']', ia), eb = db.find(']', ib);
      da.erase(ia, ea - ia);
      db.erase(ib, eb - ib);
    }
    size_t diff = 0;
    while (diff < da.size() && diff < db.size() && da[diff] == db[diff]) diff++;
    // diff is at most the length of either string, so substr can't throw. The excerpt begins 40
    // bytes before the difference, or at the start when there are fewer.
    EXPECT_TRUE(da == db) << "first difference at " << diff << ": "
                          << da.substr(diff > 40 ? diff - 40 : 0, 80) << " | "
                          << db.substr(diff > 40 ? diff - 40 : 0, 80);
  }
}

TEST(CreatorIncremental, SaveOverTheOpenFile) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string file = Scratch("over.pdf");
  // The test works on a copy, because the save overwrites its own input and the corpus file must
  // stay as it is.
  ASSERT_TRUE(vxtest::WriteFile(
      file, Slurp(vxtest::CorpusDir() + "/sample-files/010-pdflatex-forms/pdflatex-forms.pdf")));
  std::string original = Slurp(file);
  open_file in(file);
  ASSERT_EQ(in.result, PDFPARSE_ERROR_SUCCESS);
  // The document stays open on this file while it is saved over three times. A save that cut the
  // file first would lose the original bytes it still has to copy and the parser still has to
  // read.
  for (int round = 0; round < 3; round++) {
    in.doc()->GetRoot()->SetAtInteger("VXRound", round);
    pdf_creator creator(in.doc());
    ASSERT_TRUE(creator.Create(file.c_str(), PDFCREATE_INCREMENTAL));
    EXPECT_EQ(QpdfProblems(file), "");
  }
  std::string data = Slurp(file);
  EXPECT_TRUE(data.compare(0, original.size(), original) == 0);
  // The parser still reads the file it opened.
  for (uint32_t i = 1; i <= in.parser->GetLastObjNum(); i++) in.doc()->GetIndirectObject(i);
  open_file back(file);
  ASSERT_EQ(back.result, PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(back.doc()->GetRoot()->GetInteger("VXRound"), 2);
}

TEST(CreatorIncremental, UnchangedDocumentAppendsFreeListHeadOnly) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(1));
  std::string file = Scratch("small.pdf");
  ASSERT_TRUE(vxtest::WriteFile(file, f.data));
  open_file in(file);
  ASSERT_EQ(in.result, PDFPARSE_ERROR_SUCCESS);
  std::string out = Scratch("small-incr.pdf");
  pdf_creator creator(in.doc());
  ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  std::string data = Slurp(out);
  ASSERT_GT(data.size(), f.data.size());
  std::string tail = data.substr(f.data.size());
  // An empty section is a syntax error for other readers; the one entry
  // restates object 0 as the head of the free list.
  const std::string head = "xref\r\n0 1\r\n0000000000 65535 f\r\ntrailer\r\n";
  EXPECT_EQ(tail.substr(0, head.size()), head);
  // (The fixture's pages have no content streams, which qpdf warns about.)
  std::string problems = QpdfProblems(out);
  EXPECT_EQ(problems.find("xref"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("damaged"), std::string::npos) << problems;
  // /Prev leads back to the original table. No object comes before the new table, so it starts
  // exactly at the old end of the file, and startxref gives the original size.
  EXPECT_NE(tail.find("/Prev " + std::to_string(f.xref)), std::string::npos);
  EXPECT_NE(tail.find("startxref\r\n" + std::to_string(f.data.size()) + "\r\n%%EOF\r\n"),
            std::string::npos);
}

TEST(CreatorIncremental, SubsectionsOfChangedObjects) {
  context_scope ctx;
  built_file f = BuildPdf(SimpleDocBodies(5));  // objects 1..7
  std::string file = Scratch("seven.pdf");
  ASSERT_TRUE(vxtest::WriteFile(file, f.data));
  open_file in(file);
  ASSERT_EQ(in.result, PDFPARSE_ERROR_SUCCESS);
  // Numbers 1 to 3 are neighbours and 7 stands apart, so the table needs two subsections: 0 to 3,
  // which takes in the free list head, and 7 alone.
  for (uint32_t n : {1u, 2u, 3u, 7u})
    in.doc()->GetIndirectObject(n)->GetDict()->SetAtInteger("VX", (int)n);
  std::string out = Scratch("seven-incr.pdf");
  pdf_creator creator(in.doc());
  ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  std::string tail = Slurp(out).substr(f.data.size());
  size_t x = tail.find("xref\r\n");
  ASSERT_NE(x, std::string::npos);
  std::string table = tail.substr(x + 6);
  EXPECT_EQ(table.substr(0, 6), "0 4\r\n0");
  // The six characters above took the header "0 4" with its line end and one digit of entry 0. The
  // other 19 bytes of that entry and three entries of 20 follow, so the next header stands at 6 +
  // 19 + 60 = 85.
  EXPECT_EQ(table.substr(6 + 19 + 20 * 3, 5), "7 1\r\n");
  // With the original bytes left out, offsets still count from the file's end.
  std::string only = Scratch("seven-only.pdf");
  pdf_creator c2(in.doc());
  ASSERT_TRUE(c2.Create(only.c_str(), PDFCREATE_INCREMENTAL | PDFCREATE_NO_ORIGINAL));
  std::string part = Slurp(only);
  EXPECT_EQ(part.substr(0, 8), "1 0 obj\r");
  EXPECT_EQ(f.data + part, Slurp(out).substr(0, f.data.size()) + part);
  char first[32];
  // Object 1 is the first thing appended, so its offset is the original size, although it stands
  // at byte 0 of this output.
  snprintf(first, sizeof(first), "%010d 00000 n", (int)f.data.size());
  EXPECT_NE(part.find(std::string("0 4\r\n0000000000 65535 f\r\n") + first), std::string::npos);
}

// A metadata stream is written decoded, so that tools find its XML; one
// whose Flate data are damaged keeps its stored bytes and filter instead of
// being cut to the part that decoded.
TEST(CreatorMetadata, DamagedMetadataKeepsItsStoredBytes) {
  context_scope ctx;
  // The title stands at the very end, where a decode that stops early would lose it.
  std::string xml = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'>" +
                    std::string(3000, ' ') + "<dc:title>Visit 3</dc:title></x:xmpmeta>";
  unsigned char* packed = nullptr;
  unsigned packed_size = 0;
  ASSERT_TRUE(
      PDF_FlateEncode((const unsigned char*)xml.data(), (unsigned)xml.size(), packed, packed_size));
  std::string whole((const char*)packed, packed_size);
  VX_FreeMemory(packed);
  struct {
    const char* name;
    // The second case lacks its last 10 bytes: the 4-byte checksum and the end of the packed data
    // before it.
    std::string stored;
    bool decoded;  // written decoded, without its filter
  } cases[] = {
      {"whole", whole, true},
      {"cut short", whole.substr(0, whole.size() - 10), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> bodies = SimpleDocBodies(1);
    // The first body is object 1. One page gives three bodies, so the metadata pushed next is
    // object 4, the number that /Metadata names here.
    bodies[0] = "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>";
    // /Length matches the stored bytes in both cases, so the stream itself is well formed and only
    // its Flate data can be damaged.
    bodies.push_back("<< /Type /Metadata /Subtype /XML /Filter /FlateDecode /Length " +
                     std::to_string(c.stored.size()) + " >>\nstream\n" + c.stored + "\nendstream");
    opened o(BuildPdf(bodies).data);
    ASSERT_EQ(o.result(), PDFPARSE_ERROR_SUCCESS);
    std::string out = Scratch("metadata.pdf");
    pdf_creator creator(o.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
    opened back(ReadAll(out));
    ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_stream* meta = back.doc()->GetRoot()->GetStream("Metadata");
    ASSERT_NE(meta, nullptr);
    // Filter and bytes have to change together: a filter left on decoded data, or dropped from
    // packed data, would make the stream unreadable.
    EXPECT_EQ(meta->GetDict()->KeyExist("Filter"), !c.decoded);
    pdf_stream_acc raw;
    // TRUE asks for the bytes as stored, with no filter applied, so the damaged case can be
    // compared with what went in.
    ASSERT_TRUE(raw.LoadAllData(meta, TRUE));
    std::string bytes((const char*)raw.GetData(), raw.GetSize());
    EXPECT_EQ(bytes, c.decoded ? xml : c.stored);
  }
}
