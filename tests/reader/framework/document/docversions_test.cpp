// Signed and copied versions of a document, and what signing a document
// allows, as a truth table over small fixtures.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "docmodel_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_stream.h"

namespace {

using docfix::open_doc;
using docfix::W;
using docfix::XrefObjects;

// Builds small PDFs in the scratch directory, opens them as CRF_Document objects and checks the
// documents derived from them: a signed version, cut from the parent at a byte length, and a copy,
// taken from the parent as it stands in memory. A revision is named by the file size read before a
// save appends to the file, so that size has to be taken first. Derived documents are parsed
// through the open parent and closed while it is still open. Two tables check yes-or-no answers on
// signing and file status, and the last test opens versions through their parent's key.
std::string Read(const std::string& path) {
  std::string bytes;
  vxtest::ReadFile(path, &bytes);
  return bytes;
}

// The bytes a document was opened from.
std::string DocumentBytes(CRF_Document* doc) {
  // Goes through the parser's reader and not a path, so it also serves a copy, whose bytes the
  // copy test writes out for qpdf.
  vxi_stream_reader* file = doc->GetParser()->GetFileAccess();
  std::string bytes(file->GetSize(), '\0');
  file->ReadAt(0, &bytes[0], (int)bytes.size());
  return bytes;
}

// Relies on the save appending an update: if it rewrote the file, firstLength would no longer mark
// the end of a complete revision.
TEST(DocumentVersions, SignedVersionIsTheFirstRevision) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc("versions_two.pdf", {""}, {});
  // Has to be read before the save below makes the file longer.
  uint32_t firstLength = (uint32_t)Read(path).size();
  {
    // The inner scope ends before the file is opened again, so the second open reads what was
    // saved and not the object that made the change.
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    ASSERT_NE(d.doc->GetPage(0)->AddAnnot("Square", pdf_rect(1, 2, 1, 2)), nullptr);
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  const unsigned int parentPerms = 0xFFFFF0FCu;  // the file's P, as a parent keeps it
  d.doc->SetPermissions(parentPerms);
  d.reader.events.clear();
  CRF_Document* version = CRF_Document::ParseSignedVersion(&d.reader, d.doc, firstLength);
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->IsSignedVersion());
  EXPECT_EQ(d.doc, version->GetParentDocument());
  // With the 0x528 bits cleared, 0xFFFFF0FC becomes 0xFFFFF0D4. The parent already has the 0x500
  // bits clear, so this value shows the 0x28 bits going.
  EXPECT_EQ(parentPerms & ~0x528u, version->GetPermissions());
  version->GetPage(0)->LoadAnnots();
  EXPECT_EQ(0, version->GetPage(0)->CountAnnots()) << "the first revision has no square";
  d.doc->GetPage(0)->LoadAnnots();
  // The parent still counts its square, so cutting an earlier revision from it did not roll the
  // parent back.
  EXPECT_EQ(1, d.doc->GetPage(0)->CountAnnots());
  // The version points back to its parent, so it is closed while d still holds that parent.
  CRF_Document::CloseDocument(&d.reader, version);

  // Lengths outside the file give no document.
  for (uint32_t bad : {0u, (uint32_t)Read(path).size() + 1, 10u}) {
    SCOPED_TRACE(bad);
    // 0 is an empty revision and the size plus 1 runs past the end, while 10 lies inside the file
    // but stops too early to hold a whole revision.
    EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(&d.reader, d.doc, bad));
  }
  // The length was accepted above, so the null parent alone causes the refusal.
  EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(&d.reader, nullptr, firstLength));
}

// The circle is added but not saved. The copy must therefore carry the change from memory, while
// the file at path still holds the source objects and serves as the baseline.
TEST(DocumentVersions, CopyKeepsNumbersAndPermissions) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = docfix::WriteDoc("versions_copy.pdf", {"", ""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_Annot* added = d.doc->GetPage(1)->AddAnnot("Circle", pdf_rect(1, 2, 1, 2));
  ASSERT_NE(added, nullptr);
  // Set on the open object and not in the file, so the copy can report this value only by taking
  // it from its parent.
  d.doc->SetPermissions(0xFFFFF0C4u);
  CRF_Document* copy = CRF_Document::ParseCopyedVersion(&d.reader, d.doc);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(d.doc, copy->GetParentDocument());
  EXPECT_EQ(0xFFFFF0C4u, copy->GetPermissions());
  EXPECT_FALSE(copy->IsSignedVersion());
  std::string copyPath = vxtest::ScratchDir() + "/versions_copy_out.pdf";
  // Written to disk so that qpdf, and not the code under test, judges the copy's structure and
  // lists its objects.
  vxtest::WriteFile(copyPath, DocumentBytes(copy));
  EXPECT_EQ("", pdfopen::QpdfProblems(copyPath));
  std::set<int> source = XrefObjects(path), copied = XrefObjects(copyPath);
  ASSERT_FALSE(source.empty());
  std::set<int> expected = source;
  // The annotation gets a new object number. The page that now lists it changes as well but keeps
  // its old number, so the set grows by one.
  expected.insert((int)added->GetAnnotDict()->GetObjNum());
  EXPECT_EQ(expected, copied) << "the copy keeps every number and adds only the change";
  copy->GetPage(1)->LoadAnnots();
  EXPECT_EQ(1, copy->GetPage(1)->CountAnnots());
  CRF_Document::CloseDocument(&d.reader, copy);
  EXPECT_EQ(nullptr, CRF_Document::ParseCopyedVersion(&d.reader, nullptr));
}

// A certification signature of that DocMDP level, as a signed field.
std::vector<std::string> Certified(int level) {
  // The two bodies must land on objects 4 and 5: the form's /Fields names 4, while the field's /V
  // and the catalog's /DocMDP name 5. These numbers are written into the text, so a change in the
  // objects before them has to be carried through here.
  return {"<< /FT /Sig /T (cert) /Subtype /Widget /Rect [0 0 0 0] /V 5 0 R >>",
          "<< /Type /Sig /ByteRange [0 1 2 3] /Contents <AA> /Reference [<< /TransformMethod "
          "/DocMDP /TransformParams << /P " +
              std::to_string(level) + " >> >>] >>"};
}

// DocMDP level 1 refuses all four actions, level 2 allows filling and signing, and level 3 adds
// the two annotation columns; certifying is refused at each level. A signature field without
// certification also rules out certifying, and /NeedsRendering turns off filling and signing but
// leaves the other three.
TEST(DocumentVersions, SigningTruthTable) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string form = "/AcroForm << /Fields [4 0 R] >> ";
  // The row without certification uses the same two objects but just the form text, so the
  // signature keeps its DocMDP reference while the catalog does not name it.
  const std::string certified = form + "/Perms << /DocMDP 5 0 R >>";
  std::string plain = docfix::WriteDoc("truth_plain.pdf", {""}, {});
  std::string encrypted = vxtest::ScratchDir() + "/truth_encrypted.pdf";
  // The user password is empty, so the file opens without one and the row tests the effect of
  // encryption, not a failed open.
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --encrypt '' owner 256 -- " + vxtest::ShellQuote(plain) +
                                  " " + vxtest::ShellQuote(encrypted)));
  const struct {
    const char* title;
    std::string path;
    // The three inputs applied to the document before it is asked.
    int initialised, signPermission, signedVersion;
    // The four expected answers, compared as integers, so an answer has to be exactly 0 or 1.
    int fillSign, annotSign, review, certify;
  } cases[] = {
      {"plain", plain, 1, 1, 0, 1, 1, 1, 1},
      {"encrypted", encrypted, 1, 1, 0, 0, 0, 0, 0},
      {"DocMDP 1", docfix::WriteDoc("truth_mdp1.pdf", {""}, Certified(1), certified), 1, 1, 0, 0, 0,
       0, 0},
      {"DocMDP 2", docfix::WriteDoc("truth_mdp2.pdf", {""}, Certified(2), certified), 1, 1, 0, 1, 0,
       0, 0},
      {"DocMDP 3", docfix::WriteDoc("truth_mdp3.pdf", {""}, Certified(3), certified), 1, 1, 0, 1, 1,
       1, 0},
      {"signed field, no certification",
       docfix::WriteDoc("truth_signed.pdf", {""}, Certified(3), form), 1, 1, 0, 1, 1, 1, 0},
      {"dynamic XFA",
       docfix::WriteDoc("truth_xfa.pdf", {""}, {},
                        "/NeedsRendering true /AcroForm << /Fields [] /XFA [] >>"),
       1, 1, 0, 0, 1, 1, 1},
      {"static XFA",
       docfix::WriteDoc("truth_sxfa.pdf", {""}, {}, "/AcroForm << /Fields [] /XFA [] >>"), 1, 1, 0,
       1, 1, 1, 1},
      {"not initialised", plain, 0, 1, 0, 0, 0, 0, 0},
      {"reader may not sign", plain, 1, 0, 0, 0, 0, 0, 0},
      {"signed version", plain, 1, 1, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    open_doc d(c.path);
    ASSERT_NE(d.doc, nullptr);
    d.reader.m_bSignPermission = c.signPermission;
    CRF_Document* doc = d.doc;
    CRF_Document* version = nullptr;
    if (c.signedVersion) {
      // Cut at the full length, so the version has the same bytes as the plain row and differs
      // from it in being a signed version.
      version = CRF_Document::ParseSignedVersion(&d.reader, d.doc, (uint32_t)Read(c.path).size());
      ASSERT_NE(version, nullptr);
      // What a signed version keeps of its parent still allows filling.
      version->SetPermissions(version->GetPermissions() | RF_PERM_FILLFORM);
      doc = version;
    }
    // Set after the choice above, so that the last row marks the version being asked and not its
    // parent.
    doc->SetInitialized(c.initialised);
    EXPECT_EQ(c.fillSign, doc->CanFillSign());
    EXPECT_EQ(c.annotSign, doc->CanAnnotSign());
    EXPECT_EQ(c.review, doc->CanReview());
    EXPECT_EQ(c.certify, doc->CanCertify());
    if (version) CRF_Document::CloseDocument(&d.reader, version);
  }
}

// The file's status, as the Info dictionary records it, decides whether the
// whole file may still be changed.
TEST(DocumentVersions, FileStatusTable) {
  // An absent status and status 0 read the same. Status 1 gives read-only and NA, status 2
  // read-only and void, so both lock the file but no row has NA and void together.
  const struct {
    const char* info;
    int readOnly, na, isVoid;
  } cases[] = {
      {"", 0, 0, 0},
      {"/FileStatus (0)", 0, 0, 0},
      {"/FileStatus (1) /FileStatusReason (not done)", 1, 1, 0},
      {"/FileStatus (2)", 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    // The single extra body becomes object 4, which the trailer names as Info. The file name is
    // reused, since the document of the previous row is out of scope by now.
    std::string path =
        docfix::WriteDoc("file_status.pdf", {""}, {"<< " + std::string(c.info) + " >>"}, "",
                         "/Root 1 0 R /Info 4 0 R");
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    EXPECT_EQ(c.readOnly, d.doc->IsFileReadOnly());
    EXPECT_EQ(c.na, d.doc->IsFileNA());
    EXPECT_EQ(c.isVoid, d.doc->IsFileVoid());
  }
}

// Encrypted files: versions open with the key the parent derived, since
// its password was wiped once the file opened. Another file's key, or no
// key at all, opens nothing.
TEST(DocumentVersions, EncryptedParentsOpenTheirVersions) {
  VX_REQUIRE_TOOL("qpdf");
  const struct {
    const char* title;
    const char* args;
  } ciphers[] = {{"RC4 40", "40"}, {"AES 128", "128 --use-aes=y"}, {"AES 256", "256"}};
  for (const auto& c : ciphers) {
    SCOPED_TRACE(c.title);
    std::string plain = docfix::WriteDoc("versions_enc_plain.pdf", {""}, {});
    std::string path = vxtest::ScratchDir() + "/versions_enc.pdf";
    std::string other = vxtest::ScratchDir() + "/versions_enc_other.pdf";
    // Both files get the same content and the same passwords, so the refusal of the second one at
    // the end turns on the file key and not on the password.
    for (const std::string* out : {&path, &other}) {
      // qpdf needs --allow-weak-crypto before it will write RC4 files; one command line serves the
      // whole table.
      ASSERT_EQ(0, vxtest::RunCommand("qpdf --allow-weak-crypto --encrypt u1 o1 " +
                                      std::string(c.args) + " -- " + vxtest::ShellQuote(plain) +
                                      " " + vxtest::ShellQuote(*out)));
    }
    uint32_t firstLength = (uint32_t)Read(path).size();
    docfix::test_reader reader;
    {
      CRF_Document* doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL, "u1");
      ASSERT_NE(doc, nullptr);
      ASSERT_NE(doc->GetPage(0)->AddAnnot("Square", pdf_rect(1, 2, 1, 2)), nullptr);
      ASSERT_TRUE(doc->Save(nullptr, 0));
      // Closed so that the open below starts from the file on disk, with the update appended.
      CRF_Document::CloseDocument(&reader, doc);
    }
    std::string check;
    // qpdf returns a non-zero code for warnings too, so 0 means that it read the encrypted update
    // without complaint.
    EXPECT_EQ(0, vxtest::RunCommand(
                     "qpdf --password=u1 --check " + vxtest::ShellQuote(path) + " 2>&1", &check))
        << check;
    CRF_Document* doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL, "u1");
    ASSERT_NE(doc, nullptr);
    // The premise of what follows: with the password gone, the version and the copy cannot derive
    // the key again and need the parent's.
    EXPECT_TRUE(doc->GetParser()->GetPassword().IsEmpty());
    CRF_Document* version = CRF_Document::ParseSignedVersion(&reader, doc, firstLength);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(doc->GetPermissions() & ~0x528u, version->GetPermissions());
    version->GetPage(0)->LoadAnnots();
    EXPECT_EQ(0, version->GetPage(0)->CountAnnots());
    CRF_Document::CloseDocument(&reader, version);
    CRF_Document* copy = CRF_Document::ParseCopyedVersion(&reader, doc);
    ASSERT_NE(copy, nullptr);
    copy->GetPage(0)->LoadAnnots();
    EXPECT_EQ(1, copy->GetPage(0)->CountAnnots());
    CRF_Document::CloseDocument(&reader, copy);

    // The same bytes without the key, and another file with this key.
    std::string first = Read(path).substr(0, firstLength);
    pdf_parser bare;
    // The same prefix opened as a version above. Its refusal here shows that the revision really
    // is encrypted and that the parent supplied the key.
    EXPECT_EQ(PDFPARSE_ERROR_PASSWORD,
              bare.StartParse((const unsigned char*)first.data(), (unsigned)first.size()));
    pdf_parser foreign;
    // The key is handed over before parsing. Taking it succeeds; the mismatch shows up when
    // StartParse meets the other file.
    ASSERT_TRUE(foreign.UseFileKeyOf(doc->GetParser()));
    EXPECT_EQ(PDFPARSE_ERROR_PASSWORD, foreign.StartParse(W(other).c_str()));
    CRF_Document::CloseDocument(&reader, doc);
  }
}

}  // namespace
