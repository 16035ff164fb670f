// Encryption while writing: which strings and streams go through the crypt
// handler, which stay plain (the encryption dictionary, signature contents,
// metadata, cross-reference streams), removing security, file identifiers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_crypthandler.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_buffer.h"

using namespace pdfopen;

namespace {

// Saves documents through pdf_creator and searches the raw output for what was encrypted and what
// was left readable. The first three tests use secured_doc, a document holding a text string, a
// signature, metadata and a plain stream, together with marker_crypt, whose output is easy to
// recognize. The creator is given the encryption dictionary and cipher before Create, and Marked
// computes the text to look for afterwards. The last test opens a built file with the parser and
// follows its identifiers through an update.
std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/wenc-" + name; }

// The result of ReadFile is not passed on, so callers first assert that Create succeeded.
std::string Slurp(const std::string& path) {
  std::string s;
  vxtest::ReadFile(path, &s);
  return s;
}

// A visible stand-in cipher: every byte becomes its upper-case hex pair
// wrapped in '#' marks, so encrypted text is easy to spot and decode.
class marker_crypt : public pdf_crypthandler {
 public:
  VX_BOOL Init(pdf_dictionary*, pdf_securityhandler*) override { return TRUE; }
  uint32_t DecryptGetSize(uint32_t size) override { return size; }
  // Saving only encrypts, so the decrypting half of the interface is stubbed with null and FALSE.
  void* DecryptStart(uint32_t, uint32_t) override { return nullptr; }
  VX_BOOL DecryptStream(void*, const unsigned char*, uint32_t, vx_binary_buf&) override {
    return FALSE;
  }
  VX_BOOL DecryptFinish(void*, vx_binary_buf&) override { return FALSE; }
  // Two digits for each byte plus the two marks: 3 bytes need 8. This has to agree with the size
  // EncryptContent reports, since it fills exactly that much.
  uint32_t EncryptGetSize(uint32_t, uint32_t, const unsigned char*, uint32_t size) override {
    return size * 2 + 2;
  }
  // Writes the marks and digits without looking at the incoming out_size, so the output buffer
  // must have the size given by EncryptGetSize. The single byte 41 becomes #41#.
  VX_BOOL EncryptContent(uint32_t objnum, uint32_t, const unsigned char* data, uint32_t size,
                         unsigned char* out, uint32_t& out_size) override {
    static const char hex[] = "0123456789ABCDEF";
    calls++;
    last_objnum = objnum;
    out[0] = '#';
    for (uint32_t i = 0; i < size; i++) {
      out[1 + 2 * i] = hex[data[i] >> 4];
      out[2 + 2 * i] = hex[data[i] & 15];
    }
    out[size * 2 + 1] = '#';
    out_size = size * 2 + 2;
    return TRUE;
  }
  int calls = 0;
  uint32_t last_objnum = 0;
};

// Repeats the cipher's encoding on its own to give the text expected in a file. The loop variable
// is unsigned so that bytes above 7F do not turn into negative indexes.
std::string Marked(const std::string& plain) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s = "#";
  for (unsigned char c : plain) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s + "#";
}

struct secured_doc {
  secured_doc() {
    doc.CreateNewDoc();
    // The dictionary is not added to the document here; it gets an object number only if a save
    // writes it as a new object.
    encrypt = new pdf_dictionary;
    encrypt->SetAtName("Filter", "VXTest");
    encrypt->SetAtString("O", vx_string("owner-bytes"));
    doc.GetRoot()->SetAtString("VXText", vx_string("secret text"));
    sig = new pdf_dictionary;
    sig->SetAtName("Type", "Sig");
    sig->SetAtString("Contents", vx_string("signature-bytes"));
    sig->SetAtString("Name", vx_string("signer"));
    doc.GetRoot()->SetAtReference("VXSig", &doc, doc.AddIndirectObject(sig));
    const char md[] = "<x:xmpmeta>metadata</x:xmpmeta>";
    // The bytes are copied without the terminating zero into allocated memory, which is handed to
    // the stream and not freed here.
    unsigned char* mdata = (unsigned char*)VX_AllocMemory(sizeof(md) - 1);
    memcpy(mdata, md, sizeof(md) - 1);
    pdf_dictionary* mdict = new pdf_dictionary;
    mdict->SetAtName("Type", "Metadata");
    mdict->SetAtName("Subtype", "XML");
    doc.GetRoot()->SetAtReference(
        "Metadata", &doc, doc.AddIndirectObject(new pdf_stream(mdata, sizeof(md) - 1, mdict)));
    const char content[] = "page content";
    unsigned char* cdata = (unsigned char*)VX_AllocMemory(sizeof(content) - 1);
    memcpy(cdata, content, sizeof(content) - 1);
    pdf_dictionary* cdict = new pdf_dictionary;
    cdict->SetAtName("Filter", "VXNone");  // kept as stored, not compressed
    doc.GetRoot()->SetAtReference(
        "VXStream", &doc, doc.AddIndirectObject(new pdf_stream(cdata, sizeof(content) - 1, cdict)));
  }
  ~secured_doc() {
    // With an object number the dictionary belongs to the document; without one, as when security
    // was removed before the save, it has to be destroyed here. The body runs before the members
    // go, so the document is still alive when the number is read.
    if (encrypt && !encrypt->GetObjNum()) encrypt->Destroy();
  }
  // Declared first so that it is destroyed last, after the document that needs it.
  context_scope ctx;
  pdf_document doc;
  pdf_dictionary* encrypt;
  pdf_dictionary* sig;
  marker_crypt crypt;
};

}  // namespace

TEST(WriterEncrypt, WhatIsEncryptedAndWhatStaysPlain) {
  for (uint32_t flags : {0u, (uint32_t)PDFCREATE_OBJECTSTREAM}) {
    SCOPED_TRACE(flags);
    secured_doc s;
    pdf_creator creator(&s.doc);
    // The last argument says whether metadata are encrypted; FALSE must leave the XML readable.
    creator.SetCustomSecurity(s.encrypt, &s.crypt, FALSE);
    std::string path = Scratch("custom.pdf");
    ASSERT_TRUE(creator.Create(path.c_str(), flags));
    std::string data = Slurp(path);
    // The encryption dictionary was written as a new object and the trailer
    // (or cross-reference stream) points at it; its strings are plain.
    EXPECT_NE(data.find("/Filter/VXTest/O(owner-bytes)"), std::string::npos);
    EXPECT_NE(data.find("/Encrypt "), std::string::npos);
    // Signature contents stay readable, its other strings do not.
    EXPECT_NE(data.find("/Contents(signature-bytes)"), std::string::npos);
    // Checked in both rounds: the signer's name is hidden while the contents next to it in the
    // same dictionary are not.
    EXPECT_EQ(data.find("(signer)"), std::string::npos);
    // Metadata stays plain without the encrypt-metadata flag.
    EXPECT_NE(data.find("<x:xmpmeta>metadata</x:xmpmeta>"), std::string::npos);
    // The page stream is encrypted.
    EXPECT_EQ(data.find("page content"), std::string::npos);
    EXPECT_NE(data.find(Marked("page content")), std::string::npos);
    // Only checked for classic output. In an object stream the stream is encrypted as a whole, so
    // the string has no encrypted form of its own to search for.
    if (!flags) {
      EXPECT_EQ(data.find("(secret text)"), std::string::npos);
      EXPECT_NE(data.find(Marked("secret text")), std::string::npos);
    }
    EXPECT_GT(s.crypt.calls, 0);
  }
}

TEST(WriterEncrypt, MetadataEncryptedWhenAsked) {
  secured_doc s;
  pdf_creator creator(&s.doc);
  creator.SetCustomSecurity(s.encrypt, &s.crypt, TRUE);
  std::string path = Scratch("md.pdf");
  ASSERT_TRUE(creator.Create(path.c_str(), 0));
  std::string data = Slurp(path);
  EXPECT_EQ(data.find("<x:xmpmeta>metadata</x:xmpmeta>"), std::string::npos);
  EXPECT_NE(data.find(Marked("<x:xmpmeta>metadata</x:xmpmeta>")), std::string::npos);
}

TEST(WriterEncrypt, RemoveSecurityWritesPlainFile) {
  secured_doc s;
  pdf_creator creator(&s.doc);
  creator.SetCustomSecurity(s.encrypt, &s.crypt, FALSE);
  // Undoes the custom security set just before, so the cipher must not be called at all. The
  // document is new, so there is no earlier file for the incremental flag to append to.
  creator.RemoveSecurity();
  std::string path = Scratch("plain.pdf");
  ASSERT_TRUE(creator.Create(path.c_str(), PDFCREATE_INCREMENTAL));
  std::string data = Slurp(path);
  EXPECT_EQ(data.find("/Encrypt"), std::string::npos);
  EXPECT_NE(data.find("(secret text)"), std::string::npos);
  EXPECT_EQ(s.crypt.calls, 0);
}

TEST(WriterEncrypt, IdentifiersOfUpdates) {
  // An update of an unencrypted file keeps the first identifier and
  // replaces the second.
  context_scope ctx;
  // Both identifiers start out equal, so a change of the second one is visible.
  built_file f = BuildPdf(
      SimpleDocBodies(1),
      "/Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
  std::string file = Scratch("id.pdf");
  ASSERT_TRUE(vxtest::WriteFile(file, f.data));
  pdf_parser parser;
  ASSERT_EQ(parser.StartParse(file.c_str()), PDFPARSE_ERROR_SUCCESS);
  std::string out = Scratch("id-incr.pdf");
  pdf_creator creator(parser.GetDocument());
  ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  // Skips the original bytes, so that only what the update appended is searched.
  std::string tail = Slurp(out).substr(f.data.size());
  size_t id = tail.find("/ID[<00112233445566778899AABBCCDDEEFF><");
  ASSERT_NE(id, std::string::npos) << tail;
  // The second identifier starts after "/ID[<" (5 characters), 32 hex digits and "><" (2), which
  // makes 39.
  EXPECT_NE(tail.substr(id + 39, 32), "00112233445566778899AABBCCDDEEFF");
  // A generated identifier is 16 random bytes: two draws differ.
  uint32_t a[4], b[4];
  // The same arguments go into both draws, so the difference has to come from the random part.
  ASSERT_TRUE(PDF_GenerateFileID(1, 1, a));
  ASSERT_TRUE(PDF_GenerateFileID(1, 1, b));
  EXPECT_NE(memcmp(a, b, sizeof a), 0);
  EXPECT_FALSE(PDF_GenerateFileID(1, 1, nullptr));
}
