// Password security set through the writer, checked against independent
// readers: new standard security for new documents, real files and files
// without identifier; AES-256 password and permission changes saved
// incrementally; removing security; cross-reference streams appended to
// files with classic tables.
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

// Each test writes its outputs under fixed names with this prefix, so new.pdf or corpus.pdf is
// overwritten by the next row. A row has to finish all checks on its file before the next Create.
std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/wsec-" + name; }

// The pointer borrows the string's buffer and carries no length, which is why callers pass size()
// next to it. The string has to stay alive and unchanged during the call.
const unsigned char* U8(const std::string& s) { return (const unsigned char*)s.data(); }

// qpdf --check output; empty when clean (exit 0, no warning).
std::string QpdfProblems(const std::string& path, const std::string& password = "") {
  std::string out;
  std::string cmd = "qpdf --check ";
  if (!password.empty()) cmd += "--password=" + vxtest::ShellQuote(password) + " ";
  // Standard error is merged into the captured text, so warnings printed there are found by the
  // search below as well as those on standard output.
  int rc = vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>&1", &out);
  if (rc == 0 && out.find("WARNING") == std::string::npos) return "";
  // A run that fails without printing still has to give non-empty text, because callers take "" as
  // the sign of success.
  return out.empty() ? "qpdf failed" : out;
}

// pdfinfo with "-upw" or "-opw" and a password: true when it opens the file.
bool PdfinfoOpens(const std::string& path, const char* option, const std::string& password) {
  std::string out;
  // The tool's output is thrown away and only the exit status counts. The option goes into the
  // command unquoted, so it has to be a plain switch, while password and path are quoted for the
  // shell.
  return vxtest::RunCommand(std::string("pdfinfo ") + option + " " + vxtest::ShellQuote(password) + " " +
                                vxtest::ShellQuote(path) + " >/dev/null 2>&1",
                            &out) == 0;
}

// A value of `qpdf --show-encryption` ("R", "P", "User password"...).
std::string QpdfEncryptionValue(const std::string& path, const std::string& password, const std::string& key) {
  std::string out;
  vxtest::RunCommand("qpdf --show-encryption --password=" + vxtest::ShellQuote(password) + " " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  size_t at = out.find(key + " = ");
  if (at == std::string::npos) return "";
  // The 3 skips " = ". For key "R" in the line "R = 6" the value starts four characters after the
  // match and ends before the newline, giving "6". If no newline follows, the count is huge and
  // substr stops at the end of the text.
  size_t start = at + key.size() + 3;
  return out.substr(start, out.find('\n', start) - start);
}

// An object's decoded stream data as qpdf reads it.
std::string QpdfStreamData(const std::string& path, const std::string& password, uint32_t objnum) {
  std::string out;
  vxtest::RunCommand("qpdf --password=" + vxtest::ShellQuote(password) + " --show-object=" +
                         std::to_string(objnum) + " --filtered-stream-data " + vxtest::ShellQuote(path) +
                         " 2>/dev/null",
                     &out);
  // The exit status is not looked at. A failed run shows up as empty or partial text, so callers
  // have to search for content they expect.
  return out;
}

// Null, an object that is not a stream and a failed load all give "", so a comparison with the
// expected text fails instead of crashing.
std::string StreamText(pdf_object* obj) {
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return "";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(static_cast<pdf_stream*>(obj), FALSE)) return "";
  // The size is passed explicitly because stream data may contain zero bytes, and the copy
  // outlives acc, whose buffer ends with this function.
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

// Every non-stream object of `a` read the same from `b` (at most 300).
void ExpectSameObjects(pdf_document* a, pdf_document* b, const std::string& label, uint32_t skip = 0) {
  pdf_parser* pa = a->GetParser();
  pdf_dictionary* encrypt = pa->GetEncryptDict();
  uint32_t last = pa->GetLastObjNum();
  int compared = 0;
  // The walk follows the numbers of `a`, so objects found only in `b`, such as the encryption
  // dictionary a save adds, are not compared. The limit counts comparisons made, not numbers
  // visited, so skipped objects do not use it up.
  for (uint32_t i = 1; i <= last && compared < 300; i++) {
    uint8_t t = pa->GetObjectType(i);
    if (t != PDFOBJTYPE_FILE && t != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    // The encryption dictionary of `a` describes that file's own security and may rightly differ
    // in `b`. The caller names in `skip` an object it changed on purpose; the default 0 excludes
    // nothing, since i starts at 1.
    if ((encrypt && encrypt->GetObjNum() == i) || i == skip) continue;
    pdf_object* oa = a->GetIndirectObject(i);
    if (!oa) continue;
    if (oa->GetType() == PDFOBJ_STREAM) {
      pdf_dictionary* d = oa->GetDict();
      // A cross-reference stream records the byte layout of one particular file, which a save
      // replaces, so it has no counterpart to match.
      if (d && d->GetString("Type") == "XRef") continue;
      // Image data stay encoded: compare the stored bytes.
      pdf_stream_acc sa, sb;
      pdf_object* ob = b->GetIndirectObject(i);
      // A fatal assertion leaves only this function. The calling test goes on with its next
      // statement, so the label has to say which file and object failed.
      ASSERT_NE(ob, nullptr) << label << " object " << i;
      ASSERT_EQ(ob->GetType(), PDFOBJ_STREAM) << label << " object " << i;
      sa.LoadAllData(static_cast<pdf_stream*>(oa), FALSE);
      sb.LoadAllData(static_cast<pdf_stream*>(ob), FALSE);
      EXPECT_EQ(std::string((const char*)sa.GetData(), sa.GetSize()),
                std::string((const char*)sb.GetData(), sb.GetSize()))
          << label << " stream " << i;
      compared++;
      continue;
    }
    if (oa->GetType() == PDFOBJ_DICTIONARY && oa->GetDict()->GetString("Type") == "ObjStm") continue;
    pdf_object* ob = b->GetIndirectObject(i);
    ASSERT_NE(ob, nullptr) << label << " object " << i;
    // Comparing the written form covers nested arrays, dictionaries and strings in one step, and
    // strings that were decrypted wrongly show up here.
    EXPECT_EQ(pdftest::Str(PDF_ObjectToString(oa)), pdftest::Str(PDF_ObjectToString(ob))) << label << " object " << i;
    compared++;
  }
  // Without this a file whose objects were all skipped would pass with nothing checked.
  EXPECT_GT(compared, 0) << label;
}

// CheckSecuredFile looks for "<x:xmpmeta" in the raw bytes of the saved file to see whether this
// stream was encrypted. If the element is renamed here, that search has to change too.
const char kXmp[] = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">vx</x:xmpmeta><?xpacket end=\"r\"?>";

// A new document with one page that draws a square, a text string in the
// catalog and an XMP metadata stream.
void FillNewDoc(pdf_document& doc) {
  doc.CreateNewDoc();
  pdf_dictionary* page = doc.CreateNewPage(0);
  ASSERT_NE(page, nullptr);
  const char content[] = "0 0 1 rg 10 10 100 100 re f";
  // The size leaves out the terminating zero of the literal, so 27 bytes of the 28-byte array are
  // copied. The buffer and the dictionary are handed to the stream and not released here.
  unsigned char* data = (unsigned char*)VX_AllocMemory(sizeof(content) - 1);
  memcpy(data, content, sizeof(content) - 1);
  uint32_t content_num = doc.AddIndirectObject(new pdf_stream(data, sizeof(content) - 1, new pdf_dictionary));
  // A PDF stream has to be an indirect object, so the page gets a reference by number instead of
  // the stream itself.
  page->SetAtReference("Contents", &doc, content_num);
  // Strings are encrypted separately from streams. This one lets the test notice a save that
  // handles only stream data.
  doc.GetRoot()->SetAtString("VXText", vx_string("secret text"));
  unsigned char* md = (unsigned char*)VX_AllocMemory(sizeof(kXmp) - 1);
  memcpy(md, kXmp, sizeof(kXmp) - 1);
  pdf_dictionary* mdict = new pdf_dictionary;
  mdict->SetAtName("Type", "Metadata");
  mdict->SetAtName("Subtype", "XML");
  doc.GetRoot()->SetAtReference("Metadata", &doc, doc.AddIndirectObject(new pdf_stream(md, sizeof(kXmp) - 1, mdict)));
}

// One request and the encryption dictionary it has to produce. The cipher, key_bytes and metadata
// are passed to SetStandardSecurity; v, r, length and cfm are what CheckSecuredFile expects to
// read back. The length is key_bytes in bits, so 5, 16 and 32 bytes become 40, 128 and 256.
struct security_row {
  const char* name;
  int cipher;
  int key_bytes;
  bool metadata;
  int v, r, length;
  const char* cfm;  // null: no crypt filters
};

// The order matters: the rendering test picks rows 1 and 5 by index, and other tests alternate the
// file form by position. Leaving metadata in clear needs crypt filters, which is why RC4 with 128
// bits moves from version 2 to version 4 when metadata is false.
const security_row kRows[] = {
    {"rc4-40", PDFCIPHER_RC4, 5, true, 2, 3, 40, nullptr},
    {"rc4-128", PDFCIPHER_RC4, 16, true, 2, 3, 128, nullptr},
    {"rc4-128-plain-metadata", PDFCIPHER_RC4, 16, false, 4, 4, 128, "V2"},
    {"aes-128", PDFCIPHER_AES, 16, true, 4, 4, 128, "AESV2"},
    {"aes-128-plain-metadata", PDFCIPHER_AES, 16, false, 4, 4, 128, "AESV2"},
    {"aes-256", PDFCIPHER_AES, 32, true, 5, 6, 256, "AESV3"},
    {"aes-256-plain-metadata", PDFCIPHER_AES, 32, false, 5, 6, 256, "AESV3"},
};

// The two passwords differ so that the role can be told from the password: the parser has to
// report an owner for kOwner and not for kUser.
const std::string kUser = "user-pw";
const std::string kOwner = "owner-pw";
const uint32_t kPermissions = 0xFFFFF0C4;  // print only

// Checks a file written with kUser/kOwner and the row's security.
void CheckSecuredFile(const std::string& path, const security_row& row, const std::string& label) {
  SCOPED_TRACE(label);
  // The bytes are read once for our parser and for the raw search further down, while the external
  // tools read the same file by its path.
  std::string data = ReadAll(path);
  // Our parser: each password opens it, a wrong one does not.
  opened by_user(data, kUser);
  // This has to be a fatal check, because the following lines use the parser of a file that
  // opened.
  ASSERT_EQ(by_user.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_FALSE(by_user.parser()->IsOwner());
  EXPECT_EQ(by_user.parser()->GetPermissions(), kPermissions);
  opened by_owner(data, kOwner);
  ASSERT_EQ(by_owner.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_TRUE(by_owner.parser()->IsOwner());
  EXPECT_EQ(opened(data, "wrong").result(), PDFPARSE_ERROR_PASSWORD);
  // Readers commonly try the empty password before asking for one, so a refusal here shows that
  // the user password is really needed.
  EXPECT_EQ(opened(data, "").result(), PDFPARSE_ERROR_PASSWORD);
  pdf_dictionary* e = by_user.parser()->GetEncryptDict();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetInteger("V"), row.v);
  EXPECT_EQ(e->GetInteger("R"), row.r);
  EXPECT_EQ(e->GetInteger("Length"), row.length);
  // An absent key means that metadata is encrypted, hence the default TRUE. Rows with metadata set
  // pass whether the writer stores the key or leaves it out.
  EXPECT_EQ(e->GetBoolean("EncryptMetadata", TRUE) != 0, row.metadata);
  if (row.cfm) {
    pdf_dictionary* cf = e->GetDict("CF") ? e->GetDict("CF")->GetDict("StdCF") : nullptr;
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(pdftest::Str(cf->GetString("CFM")), row.cfm);
    // The crypt filter's length is compared in bytes and the one of the dictionary above it in
    // bits: an aes-128 file has 16 here and 128 there.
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
  // The reverse check shows that qpdf really depends on the password, so the two empty results
  // above mean something.
  EXPECT_NE(QpdfProblems(path, "wrong"), "");
  EXPECT_TRUE(PdfinfoOpens(path, "-upw", kUser));
  EXPECT_TRUE(PdfinfoOpens(path, "-opw", kOwner));
  EXPECT_FALSE(PdfinfoOpens(path, "-upw", "wrong"));
  EXPECT_EQ(QpdfEncryptionValue(path, kOwner, "R"), std::to_string(row.r));
  // qpdf prints the permissions as a signed number, so the cast is needed: 0xFFFFF0C4 becomes
  // -3900, while the unsigned value would be printed as 4294963396.
  EXPECT_EQ(QpdfEncryptionValue(path, kOwner, "P"), std::to_string((int)kPermissions));
}

// Without an output name pdftoppm writes the image to standard output, so the returned string
// holds the image of page 1. At 72 dpi one PDF point is one pixel. A failed run gives little or no
// data, which callers have to rule out before comparing.
std::string RenderPage(const std::string& path, const std::string& password) {
  std::string out;
  std::string cmd = "pdftoppm -r 72 -f 1 -l 1 ";
  if (!password.empty()) cmd += "-upw " + vxtest::ShellQuote(password) + " ";
  vxtest::RunCommand(cmd + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  return out;
}

// Replaces the trailer's identifier with spaces (offsets stay valid).
std::string WithoutID(std::string data) {
  size_t at = data.rfind("/ID[");
  if (at == std::string::npos) return data;
  size_t end = data.find(']', at);
  for (size_t i = at; i <= end; i++) data[i] = ' ';
  return data;
}

// A catalog, a page tree and two pages that draw squares (objects 1 to 6),
// with text strings in the pages.
std::vector<std::string> TwoPageBodies() {
  // The position in the vector decides the object number, starting at 1. The references in these
  // strings rely on both pages coming before both content streams: pages are 3 and 4, contents 5
  // and 6.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>"};
  for (int i = 0; i < 2; i++)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(5 + i) +
                     " 0 R /VXNote (page " + std::to_string(i + 1) + ") >>");
  for (int i = 0; i < 2; i++) {
    // The index becomes the red component, so the first square is black and the second red, and
    // swapped contents would be noticed. Length is taken from the finished text, 25 bytes for
    // either page.
    std::string content = std::to_string(i) + " 0 0 rg 10 10 50 50 re f";
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return bodies;
}

}  // namespace

// New standard security for a new document and for a file without
// identifier, whose file key depends on the identifier the save writes.
TEST(WriterSecurity, StandardSecurityOfNewDocumentAndFileWithoutId) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  built_file no_id = BuildPdf(TwoPageBodies());
  std::string no_id_path = Scratch("no-id.pdf");
  ASSERT_TRUE(vxtest::WriteFile(no_id_path, no_id.data));
  int index = 0;
  // The inner loop runs once per row. Rows at even positions save the new document with classic
  // tables and those at odd positions with object streams.
  for (const security_row& row : kRows) {
    // Rows take classic tables and object streams in turn, each input both.
    for (uint32_t flags : {(uint32_t)(index++ % 2 ? PDFCREATE_OBJECTSTREAM : 0)}) {
      std::string label = std::string(row.name) + (flags ? " objstm" : "");
      {
        pdf_document doc;
        FillNewDoc(doc);
        // The creator keeps working on doc until Create returns. Being declared later, it is
        // destroyed first, and the braces end both before the second input is opened.
        pdf_creator creator(&doc);
        ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(), U8(kOwner),
                                                (int)kOwner.size(), row.cipher, row.key_bytes, row.metadata));
        std::string out = Scratch("new.pdf");
        ASSERT_TRUE(creator.Create(out.c_str(), flags));
        CheckSecuredFile(out, row, "new document " + label);
        opened back(ReadAll(out), kUser);
        // Fatal, because the lines below use the catalog and page 0 without checking them.
        ASSERT_EQ(back.pages(), 1);
        EXPECT_EQ(pdftest::Str(back.doc()->GetRoot()->GetString("VXText")), "secret text");
        // The text has to come back the same whether the row stored this stream encrypted or in
        // clear, so a reader that decrypts clear metadata fails here.
        EXPECT_EQ(StreamText(back.doc()->GetRoot()->GetElementValue("Metadata")), kXmp);
        EXPECT_EQ(StreamText(back.doc()->GetPage(0)->GetElementValue("Contents")), "0 0 1 rg 10 10 100 100 re f");
      }
      {
        opened in(no_id.data);
        ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
        pdf_creator creator(in.doc());
        ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(), U8(kOwner),
                                                (int)kOwner.size(), row.cipher, row.key_bytes, row.metadata));
        // The exclusive or gives this input the form the new document did not get: 0 turns into
        // PDFCREATE_OBJECTSTREAM, and PDFCREATE_OBJECTSTREAM turns into 0.
        std::string out = Scratch("no-id-out.pdf");
        // The changed security makes even an incremental request a full save.
        ASSERT_TRUE(creator.Create(out.c_str(), (flags ^ PDFCREATE_OBJECTSTREAM) | PDFCREATE_INCREMENTAL));
        std::string data = ReadAll(out);
        // An incremental save would begin with all the original bytes. A difference within that
        // length proves that the file was written anew.
        EXPECT_NE(data.compare(0, no_id.data.size(), no_id.data), 0);
        // The owner password is used here and the user password for the new document, so both ways
        // to the file key are tried on decrypted content.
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

// New security for real files (with and without metadata, classic tables
// and cross-reference streams, files qpdf rewrote with object streams).
TEST(WriterSecurity, StandardSecurityOfCorpusFiles) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  context_scope ctx;
  std::string objstm = Scratch("qpdf-objstm.pdf");
  ASSERT_EQ(vxtest::RunCommand("qpdf --object-streams=generate " +
                               vxtest::ShellQuote(Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf")) +
                               " " + vxtest::ShellQuote(objstm)),
            0);
  const std::string files[] = {Corpus("001-trivial/minimal-document.pdf"),
                               Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf"),
                               Corpus("020-xmp/output_with_metadata_pymupdf.pdf"),
                               Corpus("024-annotations/annotated_pdf.pdf"), objstm};
  // The counter runs on across files. Five files with two rows each make ten turns over seven
  // rows, so rows 0 to 2 are used twice. With fewer than four files some rows would not be
  // reached.
  int turn = 0;
  for (const std::string& file : files) {
    // Two rows per file, taken in turn, so that every row meets real files.
    for (int k = 0; k < 2; k++) {
      const security_row& row = kRows[turn++ % (sizeof(kRows) / sizeof(kRows[0]))];
      std::string label = file + " " + row.name;
      opened in(ReadAll(file));
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS) << label;
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(), U8(kOwner),
                                              (int)kOwner.size(), row.cipher, row.key_bytes, row.metadata));
      std::string out = Scratch("corpus.pdf");
      ASSERT_TRUE(creator.Create(out.c_str(), k ? PDFCREATE_OBJECTSTREAM : 0));
      EXPECT_EQ(QpdfProblems(out, kUser), "") << label;
      EXPECT_EQ(QpdfProblems(out, kOwner), "") << label;
      EXPECT_TRUE(PdfinfoOpens(out, "-upw", kUser)) << label;
      EXPECT_TRUE(PdfinfoOpens(out, "-opw", kOwner)) << label;
      EXPECT_FALSE(PdfinfoOpens(out, "-upw", "wrong")) << label;
      std::string data = ReadAll(out);
      // The file key is recovered differently from each password, so the whole content is compared
      // once for each.
      for (const std::string& pw : {kUser, kOwner}) {
        opened back(data, pw);
        ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS) << label;
        EXPECT_EQ(back.pages(), in.pages()) << label;
        ExpectSameObjects(in.doc(), back.doc(), label);
      }
      EXPECT_EQ(opened(data, "wrong").result(), PDFPARSE_ERROR_PASSWORD) << label;
      // Metadata: qpdf reads the XML whatever the encrypt-metadata choice.
      pdf_object* md = in.doc()->GetRoot()->GetElementValue("Metadata");
      // The number from the source file is used to look in the saved one, which relies on the save
      // keeping object numbers, as ExpectSameObjects does. Files without a separate metadata
      // object are left out.
      if (md && md->GetObjNum()) {
        EXPECT_NE(QpdfStreamData(out, kUser, md->GetObjNum()).find("xmpmeta"), std::string::npos) << label;
      }
    }
  }
}

// One small file renders the same before and after encryption.
TEST(WriterSecurity, EncryptedFileRendersLikeThePlainOne) {
  VX_REQUIRE_TOOL("pdftoppm");
  context_scope ctx;
  std::string file = Corpus("001-trivial/minimal-document.pdf");
  std::string plain = RenderPage(file, "");
  // Two failed runs would both give empty output and compare equal, so the reference has to hold a
  // real image first.
  ASSERT_GT(plain.size(), 1000u);
  for (int i : {1, 5}) {  // RC4-128 and AES-256
    const security_row& row = kRows[i];
    opened in(ReadAll(file));
    ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_creator creator(in.doc());
    ASSERT_TRUE(creator.SetStandardSecurity(kPermissions, U8(kUser), (int)kUser.size(), U8(kOwner),
                                            (int)kOwner.size(), row.cipher, row.key_bytes, row.metadata));
    std::string out = Scratch("render.pdf");
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
    // The strings are compared inside EXPECT_TRUE so that a failure prints the row's name and not
    // the image bytes.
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
  const std::string files[] = {small_path,
                               Corpus("002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf")};
  for (const std::string& file : files) {
    std::string current = ReadAll(file);
    opened original(current);
    ASSERT_EQ(original.result(), PDFPARSE_ERROR_SUCCESS);
    // The case needs a classic table at the start; with a cross-reference stream already there the
    // first round would mix nothing.
    ASSERT_FALSE(original.parser()->IsXRefStream());
    const uint32_t rounds[] = {PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM, PDFCREATE_INCREMENTAL,
                               PDFCREATE_INCREMENTAL | PDFCREATE_OBJECTSTREAM};
    int round = 0;
    for (uint32_t flags : rounds) {
      SCOPED_TRACE(file + " round " + std::to_string(round));
      opened in(current);
      ASSERT_EQ(in.result(), PDFPARSE_ERROR_SUCCESS);
      // The round number shows on reading back that the newest catalog was found and not one from
      // an earlier section of the file.
      in.doc()->GetRoot()->SetAtInteger("VXRound", round);
      // A new object, which lands in an object stream with streams.
      pdf_dictionary* extra = new pdf_dictionary;
      extra->SetAtString("VXExtra", vx_string("round ") + vx_string(std::to_string(round).c_str()));
      // Each round adds a new object and points the catalog at it. The one from the round before
      // stays in the file but is no longer referenced.
      in.doc()->GetRoot()->SetAtReference("VXExtra", in.doc(), in.doc()->AddIndirectObject(extra));
      std::string out = Scratch("mixed.pdf");
      pdf_creator creator(in.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), flags));
      std::string data = ReadAll(out);
      // An incremental save may only append, so the whole previous file has to be an exact prefix
      // of the new one.
      ASSERT_EQ(data.compare(0, current.size(), current), 0);
      EXPECT_EQ(QpdfProblems(out), "");
      opened back(data);
      ASSERT_EQ(back.result(), PDFPARSE_ERROR_SUCCESS);
      // A parser may recover from a broken cross-reference chain by rebuilding it, so opening the
      // file is not enough to show that the chain is right.
      EXPECT_FALSE(back.parser()->WasRebuilt());
      EXPECT_EQ(back.pages(), original.pages());
      EXPECT_EQ(back.doc()->GetRoot()->GetInteger("VXRound"), round);
      pdf_dictionary* got = back.doc()->GetRoot()->GetDict("VXExtra");
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(pdftest::Str(got->GetString("VXExtra")), "round " + std::to_string(round));
      // The comparison goes back to the first version, so damage adding up over the rounds is
      // seen. The catalog is skipped because each round changes it.
      ExpectSameObjects(original.doc(), back.doc(), file, original.doc()->GetRoot()->GetObjNum());
      // The output becomes the next input, so after three rounds the file carries the original and
      // three updates on top of each other.
      current = data;
      round++;
    }
  }
}
