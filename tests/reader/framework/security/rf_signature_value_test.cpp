// The signature value dictionary: its entries and their order, the private
// sub-dictionary rules, certification and field locks, written as an
// incremental update and read back by qpdf.
#include "framework/security/rf_signature_value.h"

#include <openssl/x509.h>

#include <QImage>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docdata_test_util.h"
#include "test_support.h"

namespace {

// Catalog with a form of one signature field (object 4) on one page, and an
// information dictionary (5) whose ModRecords is a reference (6).
std::string WriteSignableFile(const std::string& name) {
  // The position in the list gives the object number: catalog 1, page tree 2, page 3, field 4,
  // information dictionary 5, its ModRecords target 6. The tests below use these numbers directly.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
      "<< /FT /Sig /T (Sig1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>",
      "<< /Producer (test) /ModRecords 6 0 R >>",
      "<< /Count 1 >>",
  };
  std::string path = docdata::Scratch(name);
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies, "/Root 1 0 R /Info 5 0 R").data);
  return path;
}

// Lists the keys in the order the dictionary iterates them. The tests compare this list with an
// exact sequence, so they check order as well as presence.
std::vector<std::string> Keys(pdf_dictionary* dict) {
  std::vector<std::string> keys;
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    dict->GetNextElement(pos, key);
    keys.push_back(key.c_str());
  }
  return keys;
}

// A certificate with the given subject (no CN when `cn` is null).
X509* CertWithSubject(const char* cn) {
  // The name fetched next is an internal pointer of the certificate, so adding entries edits the
  // subject in place and the name must not be freed. The caller frees the certificate.
  X509* x = X509_new();
  X509_NAME* name = X509_get_subject_name(x);
  // The two -1 arguments take the length from the terminating zero and append the entry at the
  // end. The final 0 starts a new RDN.
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, (const unsigned char*)"Lab", -1, -1, 0);
  if (cn)
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, (const unsigned char*)cn, -1, -1, 0);
  return x;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// command the caller goes on with whatever output there was.
std::string Shell(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(vxtest::RunCommand(cmd, &out), 0) << cmd << "\n" << out;
  return out;
}

// Follows one value from an empty dictionary through the setters, attaching and an incremental
// save. It is then checked three ways: raw bytes for key order, qpdf for contents, and a second
// CSG_SignatureV for reading back.
TEST(SignatureValue, WrittenIncrementallyInOrderAndReadByQpdf) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  std::string source = WriteSignableFile("sig-source.pdf");
  docdata::open_file file(source);
  ASSERT_TRUE(file.ok());
  pdf_document* doc = file.doc();
  CSG_SignatureValueField field(doc, doc->GetIndirectObject(4)->GetDict());
  CSG_SignatureV value(&field);
  // A new value starts with these five entries before any setter runs, and Contents and ByteRange
  // are still null placeholders. The mere presence of both keys therefore does not make it signed.
  EXPECT_EQ(Keys(value.GetDictionary()),
            (std::vector<std::string>{"Contents", "ByteRange", "Filter", "SubFilter", "Type"}));
  EXPECT_EQ(value.GetDictionary()->GetObjNum(), 0u);  // not yet in the file
  EXPECT_FALSE(value.IsSigned());

  X509* cert = CertWithSubject("Dr. Zoë Example");
  ASSERT_EQ(value.SetSigner(nullptr, cert), 1);
  // The test gives up its own reference right after SetSigner. The signer's name is still expected
  // in the dictionary and in the saved file.
  X509_free(cert);
  value.SetReason(L"Approved");
  value.SetFileAction(2);
  value.SetSerialNumber("1A2B");
  value.SetContactInfo(L"zoe@example.org");
  value.SetUserID(L"u-42");
  // Host and Location get the same text but land in different places: Host inside Tabrix, Location
  // in the signature dictionary itself.
  value.SetHost(L"ward-3");
  value.SetLocation(L"ward-3");
  value.RefDataRecordsAndModRecords();
  value.SetCertify(1);
  value.SetACP(2);
  EXPECT_EQ(value.IsCertifiable(), 1);
  value.SetDocMDP(2);
  pdf_array* fields = nullptr;
  // The field list comes back through the pointer and is filled afterwards. The names A and B
  // added below show up in the saved parameters, so this is the live array and not a copy.
  value.SetFieldMDP(SG_FIELDS_INCLUDE, &fields);
  ASSERT_TRUE(fields);
  fields->AddString("A");
  fields->AddString("B");
  // Attaching gives the value its object number, which was 0 until now. The number is used below
  // to find the value in the file, in the field's /V and in the catalog's /Perms.
  uint32_t objnum = value.AttachToField();
  ASSERT_NE(objnum, 0u);
  // Later keys follow the order of the setter calls. Tabrix stands between Reason and ContactInfo
  // because SetFileAction, the first setter with a private entry, was called between those two.
  EXPECT_EQ(
      Keys(value.GetDictionary()),
      (std::vector<std::string>{"Contents", "ByteRange", "Filter", "SubFilter", "Type", "Name",
                                "Reason", "Tabrix", "ContactInfo", "Location", "Reference"}));
  EXPECT_EQ(
      Keys(value.GetDictionary()->GetDict("Tabrix")),
      (std::vector<std::string>{"FileAction", "SerialNumber", "UserID", "Host", "ModRecords"}));

  std::string out = docdata::Scratch("sig-out.pdf");
  ASSERT_TRUE(docdata::SaveIncremental(doc, out));
  EXPECT_EQ(docdata::QpdfProblems(out), "");
  std::string data = pdfopen::ReadAll(out);
  // An incremental update may only append, so the whole source file must be a prefix of the
  // output.
  ASSERT_EQ(data.compare(0, pdfopen::ReadAll(source).size(), pdfopen::ReadAll(source)), 0)
      << "the original bytes stay first";

  // The raw bytes of the value at the offset qpdf gives.
  std::string xref = Shell("qpdf --show-xref " + vxtest::ShellQuote(out));
  // qpdf lists an object as "number/generation: uncompressed; offset = n". An object packed into
  // an object stream would not match this text, and the raw search needs a plain one.
  std::string tag = std::to_string(objnum) + "/0: uncompressed; offset = ";
  size_t at = xref.find(tag);
  ASSERT_NE(at, std::string::npos) << xref;
  // stoul stops at the first character that is not a digit, so the rest of the listing after the
  // offset does no harm.
  size_t offset = std::stoul(xref.substr(at + tag.size()));
  std::string raw = data.substr(offset, data.find("endobj", offset) - offset);
  size_t last = 0;
  // Each search starts where the previous key was found, so a key that is present but out of order
  // is reported as missing. A missing key leaves the start where it was, and the remaining keys
  // are still checked.
  for (const char* key : {"/Contents", "/ByteRange", "/Filter", "/SubFilter", "/Type", "/Name",
                          "/Reason", "/Tabrix", "/ContactInfo", "/Location", "/Reference"}) {
    size_t found = raw.find(key, last);
    EXPECT_NE(found, std::string::npos) << key << " after " << last << " in " << raw;
    if (found != std::string::npos) last = found;
  }

  // qpdf reads a null entry as absent: the placeholders show only raw.
  EXPECT_NE(raw.find("/Contents null"), std::string::npos) << raw;
  EXPECT_NE(raw.find("/ByteRange null"), std::string::npos) << raw;

  std::string shown =
      Shell("qpdf --show-object=" + std::to_string(objnum) + " " + vxtest::ShellQuote(out));
  // qpdf prints dictionary keys sorted by name, so these fragments are alphabetical inside and
  // prove values only. The order of writing was checked on the raw bytes above.
  for (const char* part :
       {"/Filter /Adobe.PPKLite", "/SubFilter /adbe.pkcs7.detached", "/Type /Sig",
        "/Reason (Approved)", "/FileAction 2", "/SerialNumber (1A2B)", "/UserID (u-42)",
        "/ModRecords 6 0 R", "/Location (ward-3)", "/ContactInfo (zoe@example.org)",
        "<< /TransformMethod /DocMDP /TransformParams << /P 2 /Type /TransformParams /V /1.2 >> "
        "/Type /SigRef >>",
        "/TransformMethod /FieldMDP"})
    EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
  // A name outside PDFDocEncoding's ASCII part still reads back.
  EXPECT_NE(shown.find("/Name "), std::string::npos) << shown;
  std::string catalog = Shell("qpdf --show-object=1 " + vxtest::ShellQuote(out));
  // The value carries a DocMDP reference, so attaching must also have linked it from the catalog's
  // permissions dictionary.
  EXPECT_NE(catalog.find("/Perms << /DocMDP " + std::to_string(objnum) + " 0 R >>"),
            std::string::npos)
      << catalog;
  std::string field4 = Shell("qpdf --show-object=4 " + vxtest::ShellQuote(out));
  EXPECT_NE(field4.find("/V " + std::to_string(objnum) + " 0 R"), std::string::npos) << field4;
  // The FieldMDP parameters are their own object.
  size_t ref = shown.find("/TransformMethod /FieldMDP /TransformParams ");
  ASSERT_NE(ref, std::string::npos) << shown;
  // The searched text is 44 characters long: 16 for /TransformMethod, 9 for /FieldMDP, 16 for
  // /TransformParams and three spaces. What follows is the object number of the parameters, and
  // stoul stops at the space after it.
  std::string params =
      Shell("qpdf --show-object=" + std::to_string(std::stoul(shown.substr(ref + 44))) + " " +
            vxtest::ShellQuote(out));
  EXPECT_NE(
      params.find("<< /Action /Include /Fields [ (A) (B) ] /Type /TransformParams /V /1.2 >>"),
      std::string::npos)
      << params;

  // Read back from the saved file.
  docdata::open_file reread(out);
  ASSERT_TRUE(reread.ok());
  // Field and value are built anew over the saved file, so nothing below can come from the state
  // of the first value.
  CSG_SignatureValueField field2(reread.doc(), reread.doc()->GetIndirectObject(4)->GetDict());
  CSG_SignatureV value2(&field2);
  EXPECT_EQ(value2.GetSignerName(), vx_wstring(L"Dr. Zo\u00EB Example"));
  EXPECT_EQ(value2.GetUserID(), vx_wstring(L"u-42"));
  EXPECT_EQ(value2.GetSerialNumber(), vx_string("1A2B"));
  EXPECT_EQ(value2.IsCertifiable(), 1);  // no signing under way: the DocMDP reference decides
  // The 2 comes from the /P of the saved DocMDP parameters. Without a DocMDP reference the answer
  // is 3, as the accessor test below shows.
  EXPECT_EQ(value2.GetAccessACP(), 2);
}

// A refused signer must leave no trace: no Name entry and no seal. The same value is reused for
// all the certificates, so one that left something behind would also spoil the checks that follow.
TEST(SignatureValue, SignerWithoutCommonNameIsRefused) {
  std::string source = WriteSignableFile("sig-nocn.pdf");
  docdata::open_file file(source);
  ASSERT_TRUE(file.ok());
  CSG_SignatureValueField field(file.doc(), file.doc()->GetIndirectObject(4)->GetDict());
  CSG_SignatureV value(&field);
  X509* noCn = CertWithSubject(nullptr);
  X509* emptyCn = CertWithSubject("");
  // The cast gives all three list elements the type X509*, which the braced list needs. A bare
  // nullptr would not compile here.
  for (X509* cert : {noCn, emptyCn, static_cast<X509*>(nullptr)}) {
    EXPECT_EQ(value.SetSigner(nullptr, cert), 0);
    EXPECT_FALSE(value.GetDictionary()->KeyExist("Name"));
    EXPECT_EQ(value.GetSignerSeal(), nullptr);
  }
  X509_free(noCn);
  X509_free(emptyCn);
}

TEST(SignatureValue, AccessorsFallbacksAndPrivateEntries) {
  std::string source = WriteSignableFile("sig-rules.pdf");
  docdata::open_file file(source);
  ASSERT_TRUE(file.ok());
  CSG_SignatureValueField field(file.doc(), file.doc()->GetIndirectObject(4)->GetDict());
  CSG_SignatureV value(&field);
  pdf_dictionary* dict = value.GetDictionary();

  // Without Tabrix: fallbacks, and removing changes nothing.
  EXPECT_EQ(value.GetFileAction(), 0);
  EXPECT_EQ(value.GetOldHW(), 0);
  // Removing an entry that was never set must not create the private dictionary on the way.
  value.SetUserID(nullptr);
  EXPECT_FALSE(dict->KeyExist("Tabrix"));
  vx_wstring text(L"kept");
  // The two getters treat a missing entry differently. GetReviewVal returns 0 and leaves the
  // caller's text alone, while GetReason also returns 0 but empties it.
  EXPECT_EQ(value.GetReviewVal(text), 0);
  EXPECT_EQ(text, vx_wstring(L"kept"));
  EXPECT_EQ(value.GetReason(text), 0);
  EXPECT_TRUE(text.IsEmpty());
  // The last private key gone takes Tabrix with it.
  value.SetUserID(L"u-1");
  value.SetHost(L"h");
  // Host is still there, so Tabrix has to stay. Only the next removal leaves it empty.
  value.SetUserID(nullptr);
  EXPECT_TRUE(dict->KeyExist("Tabrix"));
  value.SetHost(nullptr);
  EXPECT_FALSE(dict->KeyExist("Tabrix"));
  value.SetReviewVal(L"yes");
  EXPECT_EQ(value.GetReviewVal(text), 1);
  EXPECT_EQ(text, vx_wstring(L"yes"));
  value.SetReason(L"r");
  // Null removes the entry from the dictionary. It does not store an empty string.
  value.SetReason(nullptr);
  EXPECT_FALSE(dict->KeyExist("Reason"));

  // A null byteRange pointer means the key is removed, which is a different case from the null
  // object used as a placeholder in the first row.
  struct Row {
    const char* name;
    pdf_object* contents;
    pdf_object* byteRange;
    int isSigned;
  };
  // One integer is not a usable byte range, but it is enough here: the last row expects a signed
  // value from a non-empty Contents string and the presence of an array.
  pdf_array* range = new pdf_array;
  range->AddInteger(0);
  const Row rows[] = {
      {"null placeholders", pdf_object::CreateNull(), pdf_object::CreateNull(), 0},
      {"empty contents", new pdf_string(vx_string("")), range->Clone(), 0},
      {"no byte range", new pdf_string(vx_string("\x30")), nullptr, 0},
      {"one byte and an array", new pdf_string(vx_string("\x30\x00", 2)), range->Clone(), 1},
  };
  // The rows hold clones, so the original array can go before the loop and no two rows share an
  // object.
  range->Destroy();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows overwrite the same two keys in turn. The last one stays in the dictionary, and the
    // GetSignature check after the loop depends on it.
    dict->SetAt("Contents", row.contents);
    if (row.byteRange)
      dict->SetAt("ByteRange", row.byteRange);
    else
      dict->RemoveAt("ByteRange");
    EXPECT_EQ(value.IsSigned(), row.isSigned);
    vx_string filter, subfilter;
    // The handler name is given only for a signed value, so the result has to follow IsSigned in
    // each row.
    EXPECT_EQ(value.GetHandlerName(filter, subfilter), row.isSigned);
  }
  // The last row's string was built with an explicit length of 2, which keeps its zero byte. The
  // bytes 30 and 00 therefore read as "3000".
  EXPECT_EQ(value.GetSignature(), vx_string("3000"));  // trailing zeros kept, upper case

  // Certification: while signing the parameters decide, afterwards the
  // references; access permission is the smallest DocMDP P.
  EXPECT_EQ(value.GetAccessACP(), 3);
  value.SetDocMDP(3);
  value.SetDocMDP(1);
  EXPECT_EQ(value.GetAccessACP(), 1);
  // These values lie outside the permissions on both sides. The answer is 0 although DocMDP
  // references are already in the dictionary, because signing is still under way.
  for (int acp : {4, -1}) {
    value.SetACP(acp);
    EXPECT_EQ(value.IsCertifiable(), 0) << acp;
  }
  // Nothing in the dictionary changes here. Ending the signing is what moves the decision to the
  // DocMDP references, and the answer turns from 0 to 1.
  value.EndSigning();
  EXPECT_EQ(value.IsCertifiable(), 1);
}

// "<< dict /Length n >> stream ... endstream" of raw bytes.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Stores streams as the handwritten reason and the seal mask, and checks the decoded pixels, the
// order of the private keys and how the streams are held.
TEST(SignatureValue, ReasonAndSealMaskPictures) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
      "<< /FT /Sig /T (Sig1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>",
      // 5: red and blue with a soft mask (6) of 255 and 128
      Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
             "/BitsPerComponent 8 /SMask 6 0 R",
             std::string("\xFF\x00\x00\x00\x00\xFF", 6)),
      Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
             "/BitsPerComponent 8",
             std::string("\xFF\x80", 2)),
      // 7: one grey pixel, no mask
      Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
             "/BitsPerComponent 8",
             std::string("\x40", 1)),
      // 8: a stream that is no image
      Stream("", "not an image"),
  };
  std::string path = docdata::Scratch("sig-pictures.pdf");
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  pdfopen::context_scope ctx;  // images decode with the page module
  docdata::open_file file(path);
  ASSERT_TRUE(file.ok());
  pdf_document* doc = file.doc();
  // Gives the document's own object, so that pointers can be compared below to see that the
  // getters lead back to the same stream. A missing object or one of another type gives null.
  auto stream = [&](uint32_t objnum) {
    pdf_object* object = doc->GetIndirectObject(objnum);
    return object && object->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(object)
                                                        : nullptr;
  };
  CSG_SignatureValueField field(doc, doc->GetIndirectObject(4)->GetDict());
  CSG_SignatureV value(&field);
  EXPECT_TRUE(value.LoadReasonPic().isNull());  // no HWReason
  struct Row {
    uint32_t objnum;
    std::vector<uint32_t> pixels;  // ARGB; empty for a null picture
  };
  // Object 5 holds FF0000 and 0000FF, and its mask FF 80 becomes the alpha, which gives FFFF0000
  // and 800000FF. Object 7 repeats its grey 40 in all three channels and, with no mask, is opaque.
  const Row rows[] = {
      {5, {0xFFFF0000u, 0x800000FFu}},
      {7, {0xFF404040u}},
      {8, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.objnum);
    // Each row replaces the reason stream of the row before, so object 8 is the one in place after
    // the loop.
    value.SetReasonStream(stream(row.objnum));
    EXPECT_EQ(value.GetReasonStream(), stream(row.objnum));
    QImage picture = value.LoadReasonPic();
    // Fatal, so that pixels are never read from a null picture.
    ASSERT_EQ(picture.isNull(), row.pixels.empty());
    if (row.pixels.empty()) continue;
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(static_cast<int>(row.pixels.size()), 1));
    // ARGB32 is not premultiplied: the half transparent blue pixel keeps its full FF and is not
    // scaled down by its alpha.
    for (size_t x = 0; x < row.pixels.size(); ++x)
      EXPECT_EQ(picture.pixel(static_cast<int>(x), 0), row.pixels[x]) << x;
  }
  value.SetSealMaskStream(stream(7));
  EXPECT_EQ(value.GetSealMaskStream(), stream(7));
  pdf_dictionary* tabrix = value.GetDictionary()->GetDict("Tabrix");
  ASSERT_NE(tabrix, nullptr);
  // Both pictures share one Tabrix, and setting the reason three times left a single HWReason
  // entry.
  EXPECT_EQ(Keys(tabrix), (std::vector<std::string>{"HWReason", "SealMask"}));
  // A reference, not a copy of the stream.
  EXPECT_EQ(tabrix->GetElement("SealMask")->GetType(), PDFOBJ_REFERENCE);
  // A stream outside the object table cannot be referenced: nothing changes.
  pdf_stream* loose = static_cast<pdf_stream*>(stream(8)->Clone(FALSE));
  value.SetSealMaskStream(loose);
  // Null is ignored here, unlike in SetReason, where it removes the entry. The stream from the
  // last row stays.
  value.SetReasonStream(nullptr);
  EXPECT_EQ(value.GetSealMaskStream(), stream(7));
  EXPECT_EQ(value.GetReasonStream(), stream(8));
  // The value did not take the clone, so it is still the test's to destroy.
  loose->Destroy();
}

}  // namespace
