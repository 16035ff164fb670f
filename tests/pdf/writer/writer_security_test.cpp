// Password security set through the writer, checked against independent
// readers: new standard security for new documents, real files and files
// without identifier; AES-256 password and permission changes saved
// incrementally; removing security; cross-reference streams appended to
// files with classic tables.
#include <ctype.h>
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_crypt.h"
#include "pdf/pdf_security.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using namespace pdfopen;

namespace {

// Sets, changes, keeps and removes password security through pdf_creator, then opens the results
// with this library's parser and with qpdf, pdfinfo and pdftoppm. A typical test opens a file,
// calls a security setter, saves to a scratch path, reads the bytes back and compares the objects
// with those of the input. The helpers wrap the external tools, build small documents and hold the
// table of security settings that the parameterized tests go through. The XRefMix tests cover
// files whose updates mix classic tables and cross-reference streams.
std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/wsec-" + name; }

// Only a view of the string's bytes, valid while the string lives unchanged. The length travels
// separately in the calls below.
const unsigned char* U8(const std::string& s) { return (const unsigned char*)s.data(); }

using pdfopen::QpdfProblems;

// pdfinfo with "-upw" or "-opw" and a password: true when it opens the file.
bool PdfinfoOpens(const std::string& path, const char* option, const std::string& password) {
  std::string out;
  return vxtest::RunCommand(std::string("pdfinfo ") + option + " " + vxtest::ShellQuote(password) +
                                " " + vxtest::ShellQuote(path) + " >/dev/null 2>&1",
                            &out) == 0;
}

// A value of `qpdf --show-encryption` ("R", "P", "User password"...).
std::string QpdfEncryptionValue(const std::string& path, const std::string& password,
                                const std::string& key) {
  std::string out;
  vxtest::RunCommand("qpdf --show-encryption --password=" + vxtest::ShellQuote(password) + " " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  // Takes the first "key = " in the output and returns the rest of that line. For "R = 6" and the
  // key "R", the value starts at + 1 + 3 and is "6". A missing key gives an empty string, as does
  // a file qpdf cannot open.
  size_t at = out.find(key + " = ");
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 3;
  return out.substr(start, out.find('\n', start) - start);
}

// An object's decoded stream data as qpdf reads it.
std::string QpdfStreamData(const std::string& path, const std::string& password, uint32_t objnum) {
  // The exit status is not looked at; callers search the returned text for something they expect,
  // so a failed command shows up there.
  std::string out;
  vxtest::RunCommand("qpdf --password=" + vxtest::ShellQuote(password) +
                         " --show-object=" + std::to_string(objnum) + " --filtered-stream-data " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  return out;
}

// Accepts any object, null included: whatever is not a loadable stream gives an empty string, so a
// comparison with the expected text fails without a crash.
std::string StreamText(pdf_object* obj) {
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return "";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE)) return "";
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

// Every non-stream object of `a` read the same from `b` (at most 300).
void ExpectSameObjects(pdf_document* a, pdf_document* b, const std::string& label,
                       uint32_t skip = 0) {
  // The first document must come from a parser, since its object table drives the loop. The same
  // number is looked up in both documents, so the save has to keep object numbers. A failed ASSERT
  // only leaves this helper; the calling test goes on.
  pdf_parser* pa = a->GetParser();
  pdf_dictionary* encrypt = pa->GetEncryptDict();
  uint32_t last = pa->GetLastObjNum();
  int compared = 0;
  // The cap counts objects compared, not numbers visited, so skipped entries do not use it up.
  for (uint32_t i = 1; i <= last && compared < 300; i++) {
    uint8_t t = pa->GetObjectType(i);
    // Skips numbers that are stored neither directly in the file nor in an object stream, such as
    // free entries.
    if (t != PDFOBJTYPE_FILE && t != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    // The encryption dictionary may be replaced or dropped by the save. `skip` is for an object
    // the test changed itself, usually the catalog.
    if ((encrypt && encrypt->GetObjNum() == i) || i == skip) continue;
    pdf_object* oa = a->GetIndirectObject(i);
    if (!oa) continue;
    if (oa->GetType() == PDFOBJ_STREAM) {
      pdf_dictionary* d = oa->GetDict();
      // Cross-reference streams describe the layout of one file, so a new save has no reason to
      // repeat them.
      if (d && d->GetString("Type") == "XRef") continue;
      // Image data stay encoded: compare the stored bytes.
      pdf_stream_acc sa, sb;
      pdf_object* ob = b->GetIndirectObject(i);
      ASSERT_NE(ob, nullptr) << label << " object " << i;
      ASSERT_EQ(ob->GetType(), PDFOBJ_STREAM) << label << " object " << i;
      sa.LoadAllData(static_cast<pdf_stream*>(oa), FALSE);
      sb.LoadAllData(static_cast<pdf_stream*>(ob), FALSE);
      // Only the data are compared for streams. Their dictionaries may differ, for example in
      // Length after encryption or in an entry a test added.
      EXPECT_EQ(std::string((const char*)sa.GetData(), sa.GetSize()),
                std::string((const char*)sb.GetData(), sb.GetSize()))
          << label << " stream " << i;
      compared++;
      continue;
    }
    if (oa->GetType() == PDFOBJ_DICTIONARY && oa->GetDict()->GetString("Type") == "ObjStm")
      continue;
    pdf_object* ob = b->GetIndirectObject(i);
    ASSERT_NE(ob, nullptr) << label << " object " << i;
    EXPECT_EQ(pdftest::Str(PDF_ObjectToString(oa)), pdftest::Str(PDF_ObjectToString(ob)))
        << label << " object " << i;
    compared++;
  }
  // Without this, a document in which everything was skipped would pass.
  EXPECT_GT(compared, 0) << label;
}

// The text contains "<x:xmpmeta", which CheckSecuredFile searches for in the raw file to tell
// whether metadata were encrypted.
const char kXmp[] =
    "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">vx</x:xmpmeta><?xpacket "
    "end=\"r\"?>";

// A new document with one page that draws a square, a text string in the
// catalog and an XMP metadata stream.
void FillNewDoc(pdf_document& doc) {
  doc.CreateNewDoc();
  pdf_dictionary* page = doc.CreateNewPage(0);
  // The ASSERT needs a function returning void, which is why the document comes in by reference
  // and is not returned.
  ASSERT_NE(page, nullptr);
  const char content[] = "0 0 1 rg 10 10 100 100 re f";
  // Stream data are copied into memory from VX_AllocMemory because the stream takes the buffer
  // over; the array on the stack would not do.
  unsigned char* data = (unsigned char*)VX_AllocMemory(sizeof(content) - 1);
  memcpy(data, content, sizeof(content) - 1);
  uint32_t content_num =
      doc.AddIndirectObject(new pdf_stream(data, sizeof(content) - 1, new pdf_dictionary));
  page->SetAtReference("Contents", &doc, content_num);
  doc.GetRoot()->SetAtString("VXText", vx_string("secret text"));
  unsigned char* md = (unsigned char*)VX_AllocMemory(sizeof(kXmp) - 1);
  memcpy(md, kXmp, sizeof(kXmp) - 1);
  pdf_dictionary* mdict = new pdf_dictionary;
  mdict->SetAtName("Type", "Metadata");
  mdict->SetAtName("Subtype", "XML");
  doc.GetRoot()->SetAtReference("Metadata", &doc,
                                doc.AddIndirectObject(new pdf_stream(md, sizeof(kXmp) - 1, mdict)));
}

// The cipher, key size and metadata flag go into SetStandardSecurity; the remaining numbers and
// the filter method are what the written encryption dictionary must then contain.
struct security_row {
  const char* name;
  int cipher;
  int key_bytes;
  bool metadata;
  int v, r, length;
  const char* cfm;  // null: no crypt filters
};

// Leaving metadata in clear needs crypt filters: the two rc4-128 rows differ only in that flag,
// yet one is written as V 2, R 3 and the other as V 4, R 4 with the method V2. Tests refer to rows
// by position, so the order matters.
const security_row kRows[] = {
    {"rc4-40", PDFCIPHER_RC4, 5, true, 2, 3, 40, nullptr},
    {"rc4-128", PDFCIPHER_RC4, 16, true, 2, 3, 128, nullptr},
    {"rc4-128-plain-metadata", PDFCIPHER_RC4, 16, false, 4, 4, 128, "V2"},
    {"aes-128", PDFCIPHER_AES, 16, true, 4, 4, 128, "AESV2"},
    {"aes-128-plain-metadata", PDFCIPHER_AES, 16, false, 4, 4, 128, "AESV2"},
    {"aes-256", PDFCIPHER_AES, 32, true, 5, 6, 256, "AESV3"},
    {"aes-256-plain-metadata", PDFCIPHER_AES, 32, false, 5, 6, 256, "AESV3"},
};

const std::string kUser = "user-pw";
const std::string kOwner = "owner-pw";
const uint32_t kPermissions = 0xFFFFF0C4;  // print only

// Checks a file written with kUser/kOwner and the row's security.
void CheckSecuredFile(const std::string& path, const security_row& row, const std::string& label) {
  SCOPED_TRACE(label);
  // The raw bytes are used twice: to open the file from memory and to search for metadata in
  // clear.
  std::string data = ReadAll(path);
  // Our parser: each password opens it, a wrong one does not.
  opened by_user(data, kUser);
  ASSERT_EQ(by_user.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_FALSE(by_user.parser()->IsOwner());
  EXPECT_EQ(by_user.parser()->GetPermissions(), kPermissions);
  opened by_owner(data, kOwner);
  ASSERT_EQ(by_owner.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(by_owner.parser()->IsOwner());
  EXPECT_EQ(opened(data, "wrong").result(), PDFPARSE_ERROR_PASSWORD);
  // The user password is not empty, so the file must not open without one.
  EXPECT_EQ(opened(data, "").result(), PDFPARSE_ERROR_PASSWORD);
  pdf_dictionary* e = by_user.parser()->GetEncryptDict();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetInteger("V"), row.v);
  EXPECT_EQ(e->GetInteger("R"), row.r);
  EXPECT_EQ(e->GetInteger("Length"), row.length);
  // A missing entry counts as TRUE, which suits the rows that encrypt metadata.
  EXPECT_EQ(e->GetBoolean("EncryptMetadata", TRUE) != 0, row.metadata);
  if (row.cfm) {
    pdf_dictionary* cf = e->GetDict("CF") ? e->GetDict("CF")->GetDict("StdCF") : nullptr;
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(pdftest::Str(cf->GetString("CFM")), row.cfm);
    // The filter's Length is in bytes while the dictionary's own Length is in bits: 16 here
    // against 128 there for aes-128.
    EXPECT_EQ(cf->GetInteger("Length"), row.key_bytes);
    EXPECT_EQ(pdftest::Str(e->GetString("StmF")), "StdCF");
  } else {
    EXPECT_FALSE(e->KeyExist("CF"));
  }
  // The metadata stream is stored in clear exactly when asked.
  EXPECT_EQ(data.find("<x:xmpmeta") != std::string::npos, !row.metadata);
  // Independent readers.
  EXPECT_EQ(QpdfProblems(path, kUser), "");
  EXPECT_EQ(QpdfProblems(path, kOwner), "");
  EXPECT_NE(QpdfProblems(path, "wrong"), "");
  EXPECT_TRUE(PdfinfoOpens(path, "-upw", kUser));
  EXPECT_TRUE(PdfinfoOpens(path, "-opw", kOwner));
  EXPECT_FALSE(PdfinfoOpens(path, "-upw", "wrong"));
  EXPECT_EQ(QpdfEncryptionValue(path, kOwner, "R"), std::to_string(row.r));
  // qpdf prints the permissions as a signed number, so 0xFFFFF0C4 is expected as -3900.
  EXPECT_EQ(QpdfEncryptionValue(path, kOwner, "P"), std::to_string((int)kPermissions));
}

// Returns the image of page 1 that pdftoppm writes to its standard output, at 72 dots per inch. A
// failed run gives no image bytes, so callers check the size before they compare.
std::string RenderPage(const std::string& path, const std::string& password) {
  std::string out;
  std::string cmd = "pdftoppm -r 72 -f 1 -l 1 ";
  if (!password.empty()) cmd += "-upw " + vxtest::ShellQuote(password) + " ";
  vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  return out;
}

// A catalog, a page tree and two pages that draw squares (objects 1 to 6),
// with text strings in the pages.
std::vector<std::string> TwoPageBodies() {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>"};
  // The pages become objects 3 and 4 and their contents 5 and 6, so for i = 0 the page points at 5
  // 0 R and its note reads "page 1". The second loop has to add the streams in the same order.
  for (int i = 0; i < 2; i++)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                     std::to_string(5 + i) + " 0 R /VXNote (page " + std::to_string(i + 1) +
                     ") >>");
  for (int i = 0; i < 2; i++) {
    // The loop number is the red component, so the first page draws a black square and the second
    // a red one.
    std::string content = std::to_string(i) + " 0 0 rg 10 10 50 50 re f";
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                     "\nendstream");
  }
  return bodies;
}

}  // namespace

// New standard security for a new document and for a file without
// identifier, whose file key depends on the identifier the save writes.
// One case per security row, so that the rows run in parallel.
class WriterSecurityRow : public ::testing::TestWithParam<int> {};

// The passwords differ from each other and are not empty, so each way of opening the file can be
// told apart.
TEST_P(WriterSecurityRow, StandardSecurityOfNewDocumentAndFileWithoutId) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  built_file no_id = BuildPdf(TwoPageBodies());
  std::string no_id_path = Scratch("no-id.pdf");
  ASSERT_TRUE(vxtest::WriteFile(no_id_path, no_id.data));
  // Odd rows write the new document with object streams and even ones with a classic table. The
  // file without identifier gets the opposite through the XOR below: row 0 saves the new document
  // with a table and the other file with object streams.
  const int index = GetParam();
  const security_row& row = kRows[index];
  {
    // Rows take classic tables and object streams in turn, each input both.
    for (uint32_t flags : {(uint32_t)(index % 2 ? PDFCREATE_OBJECTSTREAM : 0)}) {
      std::string label = std::string(row.name) + (flags ? " objstm" : "");
      {
        pdf_document doc;
        FillNewDoc(doc);
        pdf_creator creator(&doc);
        ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(),
                                                U8(kOwner), (int)kOwner.size(), row.cipher,
                                                row.key_bytes, row.metadata));
        std::string out = Scratch("new.pdf");
        ASSERT_TRUE(creator.Create(out.c_str(), flags));
        CheckSecuredFile(out, row, "new document " + label);
        // Reads the saved bytes back with the user password, so the string, the metadata and the
        // page content each have to be decrypted to match.
        opened back(ReadAll(out), kUser);
        ASSERT_EQ(back.pages(), 1);
        EXPECT_EQ(pdftest::Str(back.doc()->GetRoot()->GetString("VXText")), "secret text");
        EXPECT_EQ(StreamText(back.doc()->GetRoot()->GetElementValue("Metadata")), kXmp);
        EXPECT_EQ(StreamText(back.doc()->GetPage(0)->GetElementValue("Contents")),
                  "0 0 1 rg 10 10 100 100 re f");
      }
      {
        opened in(no_id.data);
        // The input itself opens without a password; only the output is protected.
        ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
        pdf_creator creator(in.doc());
        ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(),
                                                U8(kOwner), (int)kOwner.size(), row.cipher,
                                                row.key_bytes, row.metadata));
        std::string out = Scratch("no-id-out.pdf");
        // The changed security makes even an incremental request a full save.
        ASSERT_TRUE(
            creator.Create(out.c_str(), (flags ^ PDFCREATE_OBJECTSTREAM) | PDFCREATE_INCREMENTAL));
        std::string data = ReadAll(out);
        // An update would start with the original bytes, so a difference in that range shows that
        // the file was written anew.
        EXPECT_NE(data.compare(0, no_id.data.size(), no_id.data), 0);
        // The key depends on the identifier, and the input has none. The file opens only if the
        // identifier used for the key is the one stored in the output.
        opened back(data, kOwner);
        ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS) << label;
        EXPECT_EQ(back.pages(), 2);
        ExpectSameObjects(in.doc(), back.doc(), "no id " + label);
        EXPECT_EQ(QpdfProblems(out, kUser), "") << label;
        EXPECT_TRUE(PdfinfoOpens(out, "-upw", kUser)) << label;
      }
    }
  }
}

// The upper end of Range is not included, so the parameters are 0 to 6, one for each row, and a
// new row is picked up by itself.
INSTANTIATE_TEST_SUITE_P(Rows, WriterSecurityRow,
                         ::testing::Range(0, (int)(sizeof(kRows) / sizeof(kRows[0]))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kRows[info.param].name;
                           // Test names may hold only letters, digits and underscores, so "rc4-40"
                           // becomes "rc4_40". The cast keeps isalnum defined for negative char
                           // values.
                           for (char& c : name)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return name;
                         });

// New security for real files (with and without metadata, classic tables
// and cross-reference streams, files qpdf rewrote with object streams), one
// case per file.
class WriterSecurityFile : public ::testing::TestWithParam<int> {};

TEST_P(WriterSecurityFile, StandardSecurityOfCorpusFiles) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  const int index = GetParam();
  std::string file;
  // Parameters 0 to 3 are corpus files; the last one is made on the spot by qpdf, which packs the
  // objects of a corpus file into object streams.
  if (index < 4) {
    const char* const corpus[] = {
        "001-trivial/minimal-document.pdf",
        "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
        "020-xmp/output_with_metadata_pymupdf.pdf", "024-annotations/annotated_pdf.pdf"};
    file = Corpus(corpus[index]);
    VX_REQUIRE_FILE(file);
  } else {
    file = Scratch("qpdf-objstm.pdf");
    ASSERT_EQ(vxtest::RunCommand(
                  "qpdf --object-streams=generate " +
                  vxtest::ShellQuote(Corpus(
                      "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf")) +
                  " " + vxtest::ShellQuote(file)),
              0);
  }
  {
    // Two rows per file, taken in turn, so that every row meets real files.
    for (int k = 0; k < 2; k++) {
      // With seven rows, file 0 takes rows 0 and 1, file 3 takes 6 and 0, and file 4 takes 1 and
      // 2. Together the five files meet every row.
      const security_row& row = kRows[(2 * index + k) % (sizeof(kRows) / sizeof(kRows[0]))];
      std::string label = file + " " + row.name;
      // Opened again for each row, so that the security set in the first round does not carry over
      // into the second.
      opened in(ReadAll(file));
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS) << label;
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(),
                                              U8(kOwner), (int)kOwner.size(), row.cipher,
                                              row.key_bytes, row.metadata));
      std::string out = Scratch("corpus.pdf");
      // The first of the two saves uses a classic table and the second object streams.
      ASSERT_TRUE(creator.Create(out.c_str(), k ? PDFCREATE_OBJECTSTREAM : 0));
      EXPECT_EQ(QpdfProblems(out, kUser), "") << label;
      EXPECT_EQ(QpdfProblems(out, kOwner), "") << label;
      EXPECT_TRUE(PdfinfoOpens(out, "-upw", kUser)) << label;
      EXPECT_TRUE(PdfinfoOpens(out, "-opw", kOwner)) << label;
      EXPECT_FALSE(PdfinfoOpens(out, "-upw", "wrong")) << label;
      std::string data = ReadAll(out);
      // Both passwords must lead to the same file key, so the full comparison is repeated for
      // each.
      for (const std::string& pw : {kUser, kOwner}) {
        opened back(data, pw);
        ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS) << label;
        EXPECT_EQ(back.pages(), in.pages()) << label;
        ExpectSameObjects(in.doc(), back.doc(), label);
      }
      EXPECT_EQ(opened(data, "wrong").result(), PDFPARSE_ERROR_PASSWORD) << label;
      // Metadata: qpdf reads the XML whatever the encrypt-metadata choice.
      pdf_object* md = in.doc()->GetRoot()->GetElementValue("Metadata");
      // qpdf is asked for the stream by number, so this only works for metadata that are an
      // indirect object. Files without metadata skip the check.
      if (md && md->GetObjNum()) {
        EXPECT_NE(QpdfStreamData(out, kUser, md->GetObjNum()).find("xmpmeta"), std::string::npos)
            << label;
      }
    }
  }
}

// Four corpus files and the rewritten one. The count is written out, so it has to change along
// with the list in the test.
INSTANTIATE_TEST_SUITE_P(Files, WriterSecurityFile, ::testing::Range(0, 5));

// One small file renders the same before and after encryption.
TEST(WriterSecurity, EncryptedFileRendersLikeThePlainOne) {
  VX_REQUIRE_TOOL("pdftoppm");
  context_scope ctx;
  std::string file = Corpus("001-trivial/minimal-document.pdf");
  std::string plain = RenderPage(file, "");
  // Guards the comparison below: two failed renderings would both be empty and so count as equal.
  ASSERT_GT(plain.size(), 1000u);
  // These are positions in kRows, so a row inserted before them changes what is rendered.
  for (int i : {1, 5}) {  // RC4-128 and AES-256
    const security_row& row = kRows[i];
    opened in(ReadAll(file));
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_creator creator(in.doc());
    ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(), U8(kOwner),
                                            (int)kOwner.size(), row.cipher, row.key_bytes,
                                            row.metadata));
    std::string out = Scratch("render.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
    // Comparing inside EXPECT_TRUE keeps the image bytes out of a failure message.
    EXPECT_TRUE(RenderPage(out, kUser) == plain) << row.name;
  }
}

// A file with classic tables updated with cross-reference streams, then
// again (with streams, and with the stream-form trailer): every reader,
// ours included, sees the whole file.
TEST(WriterXRefMix, ClassicTableFileUpdatedWithStreams) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  built_file small = BuildPdf(TwoPageBodies());
  std::string small_path = Scratch("classic.pdf");
  ASSERT_TRUE(vxtest::WriteFile(small_path, small.data));
  const std::string files[] = {
      small_path, Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf")};
  for (const std::string& file : files) {
    // Holds the file as it stands after the last round, while `original` stays open on the first
    // state for the comparisons.
    std::string current = ReadAll(file);
    opened original(current);
    ASSERT_EQ(original.result(), PDFPARSE_ERROR_SUCCESS);
    // The test only means something if the file starts with a classic table.
    ASSERT_FALSE(original.parser()->IsXRefStream());
    // The middle round saves without object streams on top of a file whose newest section is
    // already a stream, which calls for the stream form of the trailer.
    const uint32_t rounds[] = {PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM,
                               PDFCREATE_INCREMENTAL,
                               PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM};
    int round = 0;
    for (uint32_t flags : rounds) {
      SCOPED_TRACE(file + " round " + std::to_string(round));
      opened in(current);
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
      // Marks the catalog with the round number, so that reading back an older catalog would be
      // noticed.
      in.doc()->GetRoot()->SetAtInteger("VXRound", round);
      // A new object, which lands in an object stream with streams.
      pdf_dictionary* extra = new pdf_dictionary;
      extra->SetAtString("VXExtra", vx_string("round ") + vx_string(std::to_string(round).c_str()));
      in.doc()->GetRoot()->SetAtReference("VXExtra", in.doc(), in.doc()->AddIndirectObject(extra));
      std::string out = Scratch("mixed.pdf");
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), flags));
      std::string data = ReadAll(out);
      // An update may only append: the output has to begin with every byte of the file it started
      // from.
      ASSERT_EQ(data.compare(0, current.size(), current), 0);
      EXPECT_EQ(QpdfProblems(out), "");
      opened back(data);
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      // A damaged chain of cross-reference sections could still open through a rebuild, which
      // would hide the mistake this test looks for.
      EXPECT_FALSE(back.parser()->WasRebuilt());
      EXPECT_EQ(back.pages(), original.pages());
      EXPECT_EQ(back.doc()->GetRoot()->GetInteger("VXRound"), round);
      pdf_dictionary* got = back.doc()->GetRoot()->GetDict("VXExtra");
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(pdftest::Str(got->GetString("VXExtra")), "round " + std::to_string(round));
      // The catalog is left out because each round changes it. The added objects are not visited
      // either, as the loop runs over the numbers of the original file.
      ExpectSameObjects(original.doc(), back.doc(), file, original.doc()->GetRoot()->GetObjNum());
      // The next round builds on this output, so the last file carries three updates in a row.
      current = data;
      round++;
    }
  }
}

namespace {

// A qpdf-encrypted copy of a corpus file; extra: more qpdf options.
std::string QpdfEncrypted(const std::string& name, const std::string& source,
                          const std::string& args) {
  std::string out = Scratch(name);
  std::string cmd = "qpdf --allow-weak-crypto --encrypt " + args + " -- " +
                    vxtest::ShellQuote(source) + " " + vxtest::ShellQuote(out);
  // An empty path stands for failure, so callers assert that the result is not empty before they
  // use it. The arguments begin with the user password, the owner password and the key length in
  // bits.
  return vxtest::RunCommand(cmd + " 2>/dev/null") == 0 ? out : "";
}

}  // namespace

// New AES-256 passwords and permissions for files qpdf made (revision 6,
// and 5), saved as incremental updates.
TEST(WriterSecurity, ModifyAes256SecurityIncrementally) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  std::string source = Corpus("020-xmp/output_with_metadata_pymupdf.pdf");
  // A null password means "leave it", while an empty string is a real new password. The row with
  // "" for the user makes a file that opens without one.
  struct row {
    const char* name;
    bool perms;
    bool metadata;
    const char* user;   // null: unchanged
    const char* owner;  // null: unchanged
    bool accepted;
  } rows[] = {
      {"permissions", true, true, nullptr, nullptr, true},
      {"permissions, metadata in clear", true, false, nullptr, nullptr, true},
      {"owner password", false, true, nullptr, "o2", true},
      {"both passwords", false, true, "u2", "o2", true},
      {"both passwords and permissions", true, true, "", "o2", true},
      // The owner entry hashes the user entry; the owner password is not known.
      {"user password alone", false, true, "u2", nullptr, false},
      {"empty owner password", false, true, nullptr, "", false},
  };
  for (const char* revision : {"6", "5"}) {
    // qpdf writes revision 6 for 256-bit keys by default; the extra option asks for revision 5.
    std::string input =
        QpdfEncrypted(std::string("r") + revision + ".pdf", source,
                      std::string("u o 256") + (revision[0] == '5' ? " --force-R5" : ""));
    ASSERT_FALSE(input.empty());
    std::string original = ReadAll(input);
    // For revision 5 only four of the seven rows run: the two whose names begin with "permissions"
    // and the two that set both passwords. The filter looks at the first letter of the name, so
    // renaming a row can change what is tested.
    for (const row& r : rows) {
      // Revision 5 shares the code paths: its own cases are the upgrade to
      // revision 6 and the ones that keep its entries.
      if (revision[0] == '5' && r.name[0] != 'p' && !(r.user && r.owner)) continue;
      std::string label = std::string("R") + revision + " " + r.name;
      SCOPED_TRACE(label);
      opened in(original, "o");
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
      pdf_creator creator(in.doc());
      // A null cannot be put into a std::string, so it becomes an empty one here. The flags r.user
      // != nullptr and r.owner != nullptr in the call keep the two meanings apart.
      std::string user = r.user ? r.user : "", owner = r.owner ? r.owner : "";
      VX_BOOL ok = creator.ModifyR5Security(r.perms, kPermissions, r.metadata, r.user != nullptr,
                                            U8(user), (uint32_t)user.size(), r.owner != nullptr,
                                            U8(owner), (uint32_t)owner.size());
      // A refused change does not end the row. The save goes ahead, and the checks below then
      // expect the old passwords, permissions and revision.
      EXPECT_EQ(ok != 0, r.accepted);
      // Gives the update something to write even when the security change was refused, and shows
      // later that the newest catalog is read.
      in.doc()->GetRoot()->SetAtInteger("VXSaved", 1);
      std::string out = Scratch("modified.pdf");
      ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
      std::string data = ReadAll(out);
      // Still an update: the original bytes come first, unchanged.
      ASSERT_GT(data.size(), original.size());
      EXPECT_EQ(data.compare(0, original.size(), original), 0);
      // After a refusal both names fall back to "u" and "o", whatever the row asked for.
      std::string new_user = r.accepted && r.user ? r.user : "u";
      std::string new_owner = r.accepted && r.owner ? r.owner : "o";
      EXPECT_EQ(QpdfProblems(out, new_user), "");
      EXPECT_EQ(QpdfProblems(out, new_owner), "");
      // New entries for both passwords are written with revision 6.
      bool upgraded = r.accepted && r.user && r.owner;
      // A revision 5 file with new permissions only stays at 5, and with both passwords replaced
      // it moves to 6.
      EXPECT_EQ(QpdfEncryptionValue(out, new_owner, "R"),
                upgraded ? std::string("6") : std::string(revision));
      // -4 is the signed form of 0xFFFFFFFC, the permissions the input has; the parser check
      // further down uses the unsigned form.
      EXPECT_EQ(QpdfEncryptionValue(out, new_owner, "P"),
                std::to_string(r.accepted && r.perms ? (int)kPermissions : -4));
      if (!new_user.empty()) {
        EXPECT_TRUE(PdfinfoOpens(out, "-upw", new_user));
      }
      EXPECT_TRUE(PdfinfoOpens(out, "-opw", new_owner));
      // When the user password was replaced, the old one must stop working for every reader, even
      // in the row where the new one is empty.
      if (new_user != "u") {
        EXPECT_NE(QpdfProblems(out, "u"), "");
        EXPECT_FALSE(PdfinfoOpens(out, "-upw", "u"));
        EXPECT_EQ(opened(data, "u").result(), PDFPARSE_ERROR_PASSWORD);
      }
      if (new_owner != "o") {
        EXPECT_EQ(opened(data, "o").result(), PDFPARSE_ERROR_PASSWORD);
      }
      opened by_owner(data, new_owner);
      ASSERT_EQ(by_owner.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_TRUE(by_owner.parser()->IsOwner());
      opened by_user(data, new_user);
      ASSERT_EQ(by_user.result(), PDFPARSE_ERROR_SUCCESS);
      // Left out for the empty user password; the other rows must open as user and not as owner.
      if (!new_user.empty()) {
        EXPECT_FALSE(by_user.parser()->IsOwner());
      }
      // Read through the user password, so these are the limits a user gets, changed only when the
      // row asked for it and was accepted.
      EXPECT_EQ(by_user.parser()->GetPermissions(),
                r.accepted && r.perms ? kPermissions : 0xFFFFFFFC);
      EXPECT_EQ(by_user.doc()->GetRoot()->GetInteger("VXSaved"), 1);
      ExpectSameObjects(in.doc(), by_user.doc(), label, in.doc()->GetRoot()->GetObjNum());
      // The metadata stay readable to every reader, in clear or not.
      pdf_object* md = by_user.doc()->GetRoot()->GetElementValue("Metadata");
      ASSERT_NE(md, nullptr);
      EXPECT_NE(StreamText(md).find("xmpmeta"), std::string::npos);
      // Looks the stream up by its number in the output, which also shows that qpdf and the parser
      // agree on where the metadata are.
      EXPECT_NE(QpdfStreamData(out, new_user, md->GetObjNum()).find("xmpmeta"), std::string::npos);
    }
  }
}

// Which security the setters leave in force, and that a later setter
// releases what an earlier one set up (the tests run under ASan).
TEST(WriterSecurity, SettersReplaceAndRefuse) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string plain = Corpus("001-trivial/minimal-document.pdf");
  std::string r6 = QpdfEncrypted("set-r6.pdf", plain, "u o 256");
  std::string r4 = QpdfEncrypted("set-r4.pdf", plain, "u o 128 --use-aes=y");
  ASSERT_FALSE(r6.empty());
  ASSERT_FALSE(r4.empty());
  // The literal lengths 5 and 6 in the calls below are the lengths of these two strings.
  const std::string a = "first", b = "second";
  // The last of two standard set-ups is written.
  {
    opened in(ReadAll(plain));
    pdf_creator creator(in.doc());
    ASSERT_TRUE(
        creator.SetStandardSecurity(kPermissions, U8(a), 5, U8(a), 5, PDFCIPHER_AES, 32, TRUE));
    // Replaces the AES-256 set-up made just before, with another password, cipher and key size, so
    // each of them shows which call won.
    ASSERT_TRUE(
        creator.SetStandardSecurity(kPermissions, U8(b), 6, U8(b), 6, PDFCIPHER_RC4, 16, TRUE));
    // Bad parameters change nothing.
    EXPECT_FALSE(creator.SetStandardSecurity(0, U8(a), 5, U8(a), 5, 7, 16, TRUE));
    // 24 bytes is refused for AES; the accepted sizes in these tests are 16 and 32.
    EXPECT_FALSE(creator.SetStandardSecurity(0, U8(a), 5, U8(a), 5, PDFCIPHER_AES, 24, TRUE));
    EXPECT_FALSE(creator.SetStandardSecurity(0, U8(a), 5, U8(a), 5, PDFCIPHER_RC4, 4, TRUE));
    // A null password with a length of 5 is refused, and so is a negative length in the next call.
    EXPECT_FALSE(creator.SetStandardSecurity(0, nullptr, 5, U8(a), 5, PDFCIPHER_RC4, 16, TRUE));
    EXPECT_FALSE(creator.SetStandardSecurity(0, U8(a), -1, U8(a), 5, PDFCIPHER_RC4, 16, TRUE));
    // Only an opened AES-256 file's own security can be modified.
    EXPECT_FALSE(creator.ModifyR5Security(TRUE, 0, TRUE, FALSE, nullptr, 0, FALSE, nullptr, 0));
    std::string out = Scratch("twice.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
    // Revision 3 belongs to the RC4 set-up; the first one would have given 6. None of the refused
    // calls in between may have disturbed it.
    EXPECT_EQ(QpdfEncryptionValue(out, b, "R"), "3");
    EXPECT_EQ(opened(ReadAll(out), a).result(), PDFPARSE_ERROR_PASSWORD);
    // A second save with the same writer writes the same security again.
    std::string again = Scratch("twice-again.pdf");
    // Create can be called again on the same creator, and the second file must open with the same
    // password.
    ASSERT_TRUE(creator.Create(again.c_str(), 0));
    EXPECT_EQ(QpdfProblems(again, b), "");
  }
  struct row {
    const char* name;
    std::string input;
    int setup;  // 0 standard then reset, 1 standard then remove, 2 modify twice, 3 modify then
                // reset, 4 standard then modify (refused)
    bool incremental;      // the incremental request is honoured
    const char* password;  // opens the output ("" for none)
    bool encrypted;
  } rows[] = {
      {"plain, set then reset", plain, 0, true, "", false},
      {"R4, set then reset", r4, 0, true, "u", true},
      {"R4, set then remove", r4, 1, false, "", false},
      {"R6, modify twice", r6, 2, true, "u3", true},
      {"R6, modify then reset", r6, 3, true, "u", true},
      {"R6, set then modify", r6, 4, false, "second", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string original = ReadAll(r.input);
    // Encrypted inputs are opened as owner; the plain one needs no password.
    opened in(original, r.input == plain ? "" : "o");
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_creator creator(in.doc());
    switch (r.setup) {
      case 0:
      case 1:
        ASSERT_TRUE(
            creator.SetStandardSecurity(kPermissions, U8(b), 6, U8(b), 6, PDFCIPHER_AES, 16, TRUE));
        // Reset and remove differ for an encrypted input. Reset goes back to the file's own
        // security, so the R4 file still opens with "u" and can be updated; remove leaves it
        // without any, which forces a full save.
        if (r.setup == 0)
          creator.ResetStandardSecurity();
        else
          creator.RemoveSecurity();
        break;
      case 2:
        ASSERT_TRUE(creator.ModifyR5Security(FALSE, 0, TRUE, TRUE, U8(b), 6, TRUE, U8(b), 6));
        // The second call replaces the passwords set by the first, so the output opens with "u3"
        // and not with "second".
        ASSERT_TRUE(creator.ModifyR5Security(FALSE, 0, TRUE, TRUE, (const unsigned char*)"u3", 2,
                                             TRUE, (const unsigned char*)"o3", 2));
        break;
      case 3:
        ASSERT_TRUE(creator.ModifyR5Security(FALSE, 0, TRUE, TRUE, U8(b), 6, TRUE, U8(b), 6));
        // Drops the pending change, so the update keeps the file's own passwords and "u" still
        // opens it.
        creator.ResetStandardSecurity();
        break;
      case 4:
        ASSERT_TRUE(
            creator.SetStandardSecurity(kPermissions, U8(b), 6, U8(b), 6, PDFCIPHER_AES, 16, TRUE));
        // Refused because the new standard security is already in force in place of the file's
        // own. That set-up must survive the refusal, which is why this row opens with "second".
        EXPECT_FALSE(creator.ModifyR5Security(TRUE, 0, TRUE, FALSE, nullptr, 0, FALSE, nullptr, 0));
        break;
    }
    std::string out = Scratch("setters.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
    std::string data = ReadAll(out);
    // Every row asks for an update. Whether it was honoured shows in the output beginning with the
    // original bytes.
    EXPECT_EQ(data.compare(0, original.size(), original) == 0, r.incremental);
    EXPECT_EQ(QpdfProblems(out, r.password), "");
    opened back(data, r.password);
    ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(back.parser()->GetEncryptDict() != nullptr, r.encrypted);
    if (!r.encrypted) {
      EXPECT_EQ(data.find("/Encrypt"), std::string::npos);
    }
    EXPECT_EQ(back.pages(), in.pages());
    ExpectSameObjects(in.doc(), back.doc(), r.name);
  }
}

// Removing the security of encrypted files: an incremental request becomes
// a full save without encryption.
TEST(WriterSecurity, RemoveSecurityOfEncryptedFiles) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string source = Corpus("020-xmp/output_with_metadata_pymupdf.pdf");
  struct row {
    std::string file;
    const char* password;
  } rows[] = {
      {Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf"), "openpassword"},
      {QpdfEncrypted("rm-r4.pdf", source, "u o 128 --use-aes=y"), "u"},
      {QpdfEncrypted("rm-r6.pdf", source, "u o 256"), "o"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    ASSERT_FALSE(r.file.empty());
    std::string original = ReadAll(r.file);
    // The rows open their files with different kinds of password: "u" is the user password of its
    // file and "o" the owner password, and removal must work with both.
    opened in(original, r.password);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_creator creator(in.doc());
    creator.RemoveSecurity();
    std::string out = Scratch("removed.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
    std::string data = ReadAll(out);
    EXPECT_EQ(data.substr(0, 5), "%PDF-");
    // Appending is not possible here, since the original bytes stay encrypted; the objects have to
    // be written again in clear.
    EXPECT_NE(data.compare(0, original.size(), original), 0);
    EXPECT_EQ(data.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(QpdfProblems(out), "");
    // Opened without a password, which works only if nothing in the file still asks for one.
    opened back(data);
    ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(back.parser()->GetEncryptDict(), nullptr);
    EXPECT_EQ(back.pages(), in.pages());
    // The input's objects are decrypted as they are read, so they can be compared directly with
    // the plain ones in the output.
    ExpectSameObjects(in.doc(), back.doc(), r.file);
  }
}

// Saves that keep the opened file's own encryption.
TEST(WriterSecurity, SavesKeepingTheOpenedEncryption) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string source = Corpus("020-xmp/output_with_metadata_pymupdf.pdf");
  // Two files with the same passwords and key length, one with AES and one with RC4, so both
  // ciphers are met when the writer goes on with the file's own key.
  std::string r4 = QpdfEncrypted("keep-r4.pdf", source, "u o 128 --use-aes=y");
  std::string rc4 = QpdfEncrypted("keep-rc4.pdf", source, "u o 128 --use-aes=n");
  ASSERT_FALSE(r4.empty());
  ASSERT_FALSE(rc4.empty());
  for (const std::string& file : {r4, rc4}) {
    for (uint32_t flags : {0u, (uint32_t)PDFCREATE_INCREMENTAL, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
      SCOPED_TRACE(file + " flags " + std::to_string(flags));
      std::string original = ReadAll(file);
      opened in(original, "u");
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
      pdf_object* md = in.doc()->GetRoot()->GetElementValue("Metadata");
      ASSERT_NE(md, nullptr);
      // Remembered so that qpdf can be asked for the same object in the output. The change to its
      // dictionary below makes an update write the stream again instead of leaving the old copy.
      uint32_t md_num = md->GetObjNum();
      // Rewritten metadata keep the file's rule (encrypted here).
      md->GetDict()->SetAtInteger("VXTouched", 1);
      // A new string has to be encrypted with the file's existing key to read back as "kept".
      in.doc()->GetRoot()->SetAtString("VXText", vx_string("kept"));
      pdf_creator creator(in.doc());
      std::string out = Scratch("keep.pdf");
      ASSERT_TRUE(creator.Create(out.c_str(), flags));
      std::string data = ReadAll(out);
      EXPECT_EQ(data.find("<x:xmpmeta"), std::string::npos);
      EXPECT_EQ(QpdfProblems(out, "u"), "");
      EXPECT_EQ(QpdfProblems(out, "o"), "");
      EXPECT_NE(QpdfStreamData(out, "u", md_num).find("xmpmeta"), std::string::npos);
      opened back(data, "u");
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      EXPECT_EQ(pdftest::Str(back.doc()->GetRoot()->GetString("VXText")), "kept");
      // The entry added to the metadata dictionary does not disturb this, as only stream data are
      // compared.
      ExpectSameObjects(in.doc(), back.doc(), file, in.doc()->GetRoot()->GetObjNum());
      // An update of an encrypted file keeps both identifier strings.
      if (flags == PDFCREATE_INCREMENTAL) {
        pdf_array* a = in.parser()->GetIDArray();
        pdf_array* b2 = back.parser()->GetIDArray();
        ASSERT_TRUE(a && b2 && a->GetCount() == 2 && b2->GetCount() == 2);
        EXPECT_EQ(pdftest::Str(a->GetString(0)), pdftest::Str(b2->GetString(0)));
        // Differs from an unencrypted file, where an update replaces the second identifier. The
        // first must stay because the key is computed from it.
        EXPECT_EQ(pdftest::Str(a->GetString(1)), pdftest::Str(b2->GetString(1)));
      }
    }
  }
}

// An RC4 file without identifier (its key was made without one) and with
// an object of generation 1: updates and full saves stay readable.
TEST(WriterSecurity, EncryptedFileWithoutIdAndWithGenerations) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  // The encryption dictionary and key, made without identifier.
  pdf_dictionary* encrypt = new pdf_dictionary;
  // The version, revision, permissions and key length are set before the handler is created, as
  // the key is computed from them.
  encrypt->SetAtName("Filter", "Standard");
  encrypt->SetAtInteger("V", 2);
  encrypt->SetAtInteger("R", 3);
  encrypt->SetAtInteger("P", -4);
  encrypt->SetAtInteger("Length", 128);
  pdf_securityhandler_standard handler;
  // The null argument stands for the missing identifier. The call adds the password entries to the
  // dictionary, and the cipher is then set up from the dictionary and the handler.
  ASSERT_TRUE(handler.OnCreate(encrypt, nullptr, U8(kUser), (uint32_t)kUser.size(), U8(kOwner),
                               (uint32_t)kOwner.size()));
  pdf_crypthandler_general crypt;
  ASSERT_TRUE(crypt.Init(encrypt, &handler));
  // Objects 1 to 5; the page content is object 4, generation 1.
  const std::string content = "0 0 1 rg 10 10 100 100 re f";
  std::string enc(content);
  // Goes in as the room available and comes back as the size written. RC4 keeps the length, so a
  // buffer of the same size is enough.
  uint32_t enc_size = (uint32_t)enc.size();
  // The object number and generation take part in the key of each object. They must match the "4 1
  // obj" header written below, or the stream decrypts to garbage.
  ASSERT_TRUE(crypt.EncryptContent(4, 1, U8(content), (uint32_t)content.size(),
                                   (unsigned char*)&enc[0], enc_size));
  std::vector<std::pair<int, std::string>> objects = {
      {0, "<< /Type /Catalog /Pages 2 0 R >>"},
      {0, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
      {0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 1 R >>"},
      {1, "<< /Length " + std::to_string(enc.size()) + " >>\nstream\n" + enc + "\nendstream"},
      {0, pdftest::Write(encrypt)}};
  // The dictionary has been turned into text for object 5 above, so it is no longer needed.
  encrypt->Destroy();
  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); i++) {
    // The offset is taken before the header is added, since a table entry points at the object
    // number.
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " " + std::to_string(objects[i].first) + " obj\n" +
            objects[i].second + "\nendobj\n";
  }
  size_t xref = file.size();
  file += "xref\n0 6\n0000000000 65535 f \n";
  for (size_t i = 0; i < offsets.size(); i++) {
    char line[32];
    // Each entry must be 20 bytes long: 10 digits, a space, 5 digits, a space, "n", a space and
    // the newline. For object 4 the generation column reads 00001.
    snprintf(line, sizeof(line), "%010d %05d n \n", (int)offsets[i], objects[i].first);
    file += line;
  }
  // Size is 6 for the free entry 0 and objects 1 to 5. The trailer has no /ID on purpose.
  file += "trailer\n<< /Size 6 /Root 1 0 R /Encrypt 5 0 R >>\nstartxref\n" + std::to_string(xref) +
          "\n%%EOF\n";
  std::string path = Scratch("no-id-rc4.pdf");
  ASSERT_TRUE(vxtest::WriteFile(path, file));
  // (qpdf warns about the missing identifier of the input.)
  ASSERT_EQ(opened(file, kUser).result(), PDFPARSE_ERROR_SUCCESS);
  for (uint32_t flags : {(uint32_t)PDFCREATE_INCREMENTAL, 0u, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
    SCOPED_TRACE(flags);
    opened in(file, kUser);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    // Rewriting the generation-1 stream in an update encrypts it for its
    // own generation.
    pdf_object* stream = in.doc()->GetIndirectObject(4);
    ASSERT_NE(stream, nullptr);
    // Confirms that the handmade file decrypts correctly before anything is saved from it.
    ASSERT_EQ(StreamText(stream), content);
    stream->GetDict()->SetAtInteger("VXTouched", 1);
    pdf_creator creator(in.doc());
    std::string out = Scratch("no-id-rc4-out.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), flags));
    std::string data = ReadAll(out);
    // The first identifier stays empty, which gives the same key.
    EXPECT_NE(data.find("/ID[<><"), std::string::npos);
    // Unlike the macro used for qpdf at the top, this is a plain condition: without pdfinfo only
    // this one check is left out.
    if (vxtest::RequireTool("pdfinfo")) {
      EXPECT_TRUE(PdfinfoOpens(out, "-opw", kOwner));
    }
    EXPECT_EQ(QpdfProblems(out, kUser), "");
    EXPECT_EQ(QpdfProblems(out, kOwner), "");
    for (const std::string& pw : {kUser, kOwner}) {
      opened back(data, pw);
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      // Goes through the page, so the reference to the content stream has to carry the right
      // generation as well.
      EXPECT_EQ(StreamText(back.doc()->GetPage(0)->GetElementValue("Contents")), content);
    }
  }
}

// The mirror case, made by hand (our writer appends streams, or the stream
// form of the trailer, to files with streams): a classic table whose Prev
// is a cross-reference stream.
TEST(WriterXRefMix, StreamFileUpdatedWithClassicTable) {
  context_scope ctx;
  std::string src = ReadAll(Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf"));
  uint32_t root = 0, size = 0;
  int last_xref = 0;
  std::string catalog;
  {
    opened in(src);
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    // The input has to end in a cross-reference stream, or the appended table would not make a
    // mix.
    ASSERT_TRUE(in.parser()->IsXRefStream());
    root = in.doc()->GetRoot()->GetObjNum();
    // Size is one more than the highest object number; the update adds no new numbers.
    size = in.parser()->GetLastObjNum() + 1;
    last_xref = in.parser()->GetLastXRefOffset();
    // The change is made in memory only. The catalog is written out as text for the appended
    // object, while the bytes in `src` stay as they are.
    in.doc()->GetRoot()->SetAtInteger("VXMirror", 1);
    catalog = pdftest::Write(in.doc()->GetRoot());
  }
  std::string obj = std::to_string(root) + " 0 obj\n" + catalog + "\nendobj\n";
  // The new object starts at src.size() and the table follows directly after it. Anything put
  // between them has to be counted here, or startxref points at the wrong place.
  size_t xref = src.size() + obj.size();
  char entry[32];
  snprintf(entry, sizeof(entry), "%010d 00000 n \n", (int)src.size());
  // The table has a single section with one entry, for the catalog. Every other object has to be
  // found through Prev, which gives the offset of the old cross-reference stream.
  std::string file = src + obj + "xref\n" + std::to_string(root) + " 1\n" + entry +
                     "trailer\n<< /Size " + std::to_string(size) + " /Root " +
                     std::to_string(root) + " 0 R /Prev " + std::to_string(last_xref) +
                     " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  opened back(file);
  ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
  // The file must open by following that chain; a rebuild would find the objects too and prove
  // nothing.
  EXPECT_FALSE(back.parser()->WasRebuilt());
  EXPECT_EQ(back.pages(), 4);
  EXPECT_EQ(back.doc()->GetRoot()->GetInteger("VXMirror"), 1);
  opened original(src);
  // The catalog is skipped because it was changed; the other objects must still be reached through
  // the old stream.
  ExpectSameObjects(original.doc(), back.doc(), "mirror", root);
}
