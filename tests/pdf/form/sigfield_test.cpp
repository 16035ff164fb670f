// Signature field accessors, field locks, certification masks: hand-made
// fixtures checked against qpdf's view of the same and of the saved files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_sigfield.h"
#include "qpdf_json.h"
#include "test_support.h"

using formdump::U8;
using formfix::context_scope;
using formfix::Doc;
using formfix::opened;

namespace {

// Turns a UTF-8 literal into the wide string the form classes take. Non-ASCII names are written as
// byte escapes, so the source's own encoding plays no part, and U8 makes the return trip for
// comparisons.
vx_wstring W(const char* utf8) { return vx_wstring::FromUTF8(utf8); }

// Fields: A (4) with kids A.B (5) and A.C (6); X (7, read-only through its
// parent-free flags); S (8), a signature field merged with its widget and
// locking by `lock`; its value 9.
std::string LockDoc(const std::string& lock, const std::string& value_extra = "") {
  // The strings of the last list become objects 4, 5, 6 and so on in the order given, so inserting
  // one shifts the numbers that the references, the page's annotation list and the tests rely on.
  // B and C carry no FT and inherit it from A. The signature's Rect is written with its corners
  // swapped on purpose, and value_extra lands inside object 9, not in the field.
  return Doc("4 0 R 7 0 R 8 0 R", {"5 0 R 6 0 R 7 0 R 8 0 R"},
             {"<< /T (A) /FT /Tx /Kids [5 0 R 6 0 R] >>",
              "<< /T (B) /Parent 4 0 R /Subtype /Widget /Rect [0 0 10 10] >>",
              "<< /T (C) /Parent 4 0 R /Subtype /Widget /Rect [0 20 10 30] >>",
              "<< /T (X) /FT /Tx /Ff 1 /Subtype /Widget /Rect [0 40 10 50] >>",
              "<< /T (S) /FT /Sig /Subtype /Widget /Rect [50 50 0 0] /P 3 0 R /F 4 /V 9 0 R " +
                  lock + " >>",
              "<< /Type /Sig /Contents <00ff80417f> /ByteRange [0 100 300 50] /Name (Dr B) "
              "/M (D:20260101120000Z) /Tabrix << /UserID (u7) /SerialNumber (0A) /OldHW true >> " +
                  value_extra + " >>"});
}

// Builds one "name=bit " entry per field, with a trailing space after the last one too. Bit 1 of
// the flags is ReadOnly. The text has to match QpdfFlags character for character, since both are
// compared with the same expected string.
std::string Flags(pdf_interactive_form& form) {
  std::string out;
  // CountFields covers the terminal fields: A itself has kids and is not listed, so LockDoc gives
  // A.B, A.C, X and S as indexes 0 to 3. That is why the tests fetch the signature field with
  // GetField(3).
  for (int i = 0; i < form.CountFields(); i++) {
    pdf_form_field* f = form.GetField(i);
    out += U8(f->GetFullName()) + "=" + std::to_string(f->GetFieldFlags() & 1) + " ";
  }
  return out;
}

// Reads the same name and ReadOnly pairs from a saved file through qpdf's JSON, independent of the
// library under test. If qpdf prints nothing, the loop finds no fields and the result is an empty
// string, which no row expects, so a failed run still shows up as a mismatch.
std::string QpdfFlags(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &text);
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  Json::Value root;
  Json::parseFromStream(builder, in, &root, &errors);
  std::string out;
  for (const Json::Value& f : root["acroform"]["fields"])
    out += f["fullname"].asString() + "=" + std::to_string(f["fieldflags"].asInt() & 1) + " ";
  return out;
}

// The same bytes go to disk for qpdf and into memory for the library, so both sides look at one
// document. The setters come after the reading checks because they change the dictionaries those
// checks read.
TEST(SignatureField, ValueAccessors) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string data = LockDoc("");
  std::string path = vxtest::ScratchDir() + "/sig.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  opened f(data);
  pdf_interactive_form form(f.doc());
  pdf_signature_field sig(form.GetField(3)->GetFieldDict());
  // The hex of Contents as qpdf shows the value object.
  std::string shown;
  vxtest::RunCommand("qpdf --show-object=9 " + vxtest::ShellQuote(path), &shown);
  size_t at = shown.find("/Contents <");
  ASSERT_NE(at, std::string::npos) << shown;
  // The search text "/Contents <" is 11 characters long, so at + 11 is the first hex digit and the
  // length runs up to the closing bracket. For the fixture this cuts out the ten digits of
  // 00ff80417f.
  std::string hex = shown.substr(at + 11, shown.find('>', at) - at - 11);
  // Letter case is not significant in hex strings, but the accessor hands out capitals, so the
  // text from qpdf is raised to match.
  std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
  EXPECT_EQ(pdftest::Str(sig.GetSignatureContent()), hex);
  // The literal pins the value as well, so the check does not rest on cutting up qpdf's text
  // alone. The leading 00 byte shows that the content is not treated as a C string.
  EXPECT_EQ(pdftest::Str(sig.GetSignatureContent()), "00FF80417F");
  EXPECT_TRUE(sig.IsSigned());
  EXPECT_EQ(U8(sig.GetName()), "S");
  EXPECT_EQ(U8(sig.GetSignatureSigner()), "Dr B");
  EXPECT_EQ(U8(sig.GetSignatureUserID()), "u7");
  EXPECT_EQ(pdftest::Str(sig.GetSignatureSerialNumber()), "0A");
  EXPECT_TRUE(sig.GetSignatureOldHW());
  EXPECT_EQ(sig.GetSignatureSignedTime().year, 2026);
  EXPECT_EQ(sig.GetPageIndex(f.doc()), 0);
  // The file holds [50 50 0 0]. The rectangle comes back normalised, with the smaller x as left
  // (0) and the larger y as top (50).
  pdf_rect r = sig.GetRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 50);
  // F 4 (print) is visible; hiding keeps the other bits.
  EXPECT_TRUE(sig.IsVisible());
  // Hidden is the annotation flag of value 2. Print (4) has to survive, so hiding gives 4 + 2 = 6
  // and showing again takes the 2 away and returns to 4.
  sig.SetVisible(0);
  EXPECT_EQ(sig.GetDict()->GetInteger("F"), 6);
  EXPECT_FALSE(sig.IsVisible());
  sig.SetVisible(1);
  EXPECT_EQ(sig.GetDict()->GetInteger("F"), 4);
  // The second letter is U+00E9, two bytes in UTF-8, so this also checks that text beyond ASCII
  // survives being stored and read back.
  sig.SetSignatureUserName(W("N\xC3\xA9"));
  EXPECT_EQ(U8(sig.GetSignatureUserName()), "N\xC3\xA9");
  // The Tabrix entry checked next is the one in the field dictionary. The one inside value 9,
  // which holds the user ID and serial number, is a different dictionary.
  sig.SetFakeField(0);
  EXPECT_EQ(sig.GetDict()->GetDict("Tabrix"), nullptr);
  sig.SetFakeField(1);
  EXPECT_TRUE(sig.IsFakeField());
  // Without a value: setters change nothing.
  pdf_signature_field unsigned_field(form.GetField(2)->GetFieldDict());
  // Index 2 is X, a text field with no V. The setter must not create a value just to have
  // somewhere to store the ID, as a V entry would make the field look signed.
  unsigned_field.SetSignatureUserID(W("x"));
  EXPECT_EQ(unsigned_field.GetDict()->GetElement("V"), nullptr);
  EXPECT_EQ(pdftest::Str(unsigned_field.GetSignatureContent()), "");
  // A field object may be built on a null dictionary. Its accessors then answer -1 instead of
  // following the pointer.
  pdf_signature_field none(nullptr);
  EXPECT_EQ(none.GetPageIndex(f.doc()), -1);
  EXPECT_EQ(none.GetSignatureAccessPermissions(), -1);
}

// A dictionary counts as a signature field when its Subtype is Widget, its FT is Sig and its Type
// is either Annot or absent. Each refused row breaks one of these conditions and keeps the others.
TEST(SignatureField, SignFieldTest) {
  struct row {
    const char* dict;
    bool sign_field;
  };
  for (const row& r : std::vector<row>{{"<< /Type /Annot /Subtype /Widget /FT /Sig >>", true},
                                       // Type is optional for annotations.
                                       {"<< /Subtype /Widget /FT /Sig >>", true},
                                       {"<< /Type /Sig /Subtype /Widget /FT /Sig >>", false},
                                       {"<< /Subtype /Widget /FT /Tx >>", false},
                                       {"<< /FT /Sig >>", false}}) {
    SCOPED_TRACE(r.dict);
    context_scope ctx;
    // The form and the page are left empty and the dictionary under test becomes object 4. It is
    // fetched by number, so the answer depends on its own entries and not on being listed
    // anywhere.
    opened f(Doc("", {""}, {r.dict}));
    EXPECT_EQ((bool)PDF_IsSignField(f.doc()->GetIndirectObject(4)->GetDict()), r.sign_field);
  }
}

TEST(SignatureField, ReviewMarks) {
  context_scope ctx;
  // The type of REVIEW decides the kind of review: an array makes it arbitrary, a dictionary makes
  // it directive. The array also holds an empty name and a bare number, to show what happens to
  // entries that name nobody.
  opened f(Doc("4 0 R 5 0 R", {"4 0 R 5 0 R"},
               {"<< /T (S) /FT /Sig /Subtype /Widget /Tabrix << /REVIEW [<< /Name (A) >> << /Name "
                "() >> 7 << /Name (B) >> ] >> >>",
                "<< /T (R) /FT /Sig /Subtype /Widget /Tabrix << /REVIEW << /T (Gone) >> >> >>"}));
  pdf_interactive_form form(f.doc());
  pdf_signature_field arbitrary(form.GetField(0)->GetFieldDict());
  EXPECT_TRUE(arbitrary.IsArbitraryReview());
  // The names are joined with semicolons. The empty name and the number 7 are skipped without
  // leaving an empty place, so four entries give "A;B".
  EXPECT_EQ(U8(arbitrary.GetArbitraryReviewFields(&form)), "A;B");
  pdf_signature_field directive(form.GetField(1)->GetFieldDict());
  EXPECT_TRUE(directive.IsDirectiveReview());
  // The mark is recognised although its T names no field of this form. The lookup then gives null
  // and the name comes back empty instead of repeating "Gone".
  EXPECT_EQ(directive.GetDirectiveReview(&form), nullptr);
  EXPECT_EQ(U8(directive.GetDirectiveReviewField(&form)), "");
}

// Certification masks of the value's references.
TEST(SignatureField, AccessPermissionMasks) {
  // The masks are easier to follow as cleared bits. -1033 clears 8 and 1024, -1065 clears 32 as
  // well, and -1321 also clears 256. A lower P therefore takes away more, and P 1 is the one level
  // here that locks fields too.
  struct row {
    const char* reference;
    int mask;
    int certify;
    int locks_any;
  };
  // A DocMDP entry without TransformParams gives the mask of P 2. With two DocMDP entries, P 3 and
  // then P 2, the result is the stricter -1065. A FieldMDP entry neither certifies nor changes the
  // mask, which stays what a value without references has.
  for (const row& r : std::vector<row>{
           {"", -1033, 0, 0},
           {"/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 3 >> >>]", -1033, 1, 0},
           {"/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 2 >> >>]", -1065, 1, 0},
           {"/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 1 >> >>]", -1321, 1, 1},
           {"/Reference [<< /TransformMethod /DocMDP >>]", -1065, 1, 0},
           {"/Reference [<< /TransformMethod /DocMDP /TransformParams << /P 3 >> >> "
            "<< /TransformMethod /DocMDP /TransformParams << /P 2 >> >>]",
            -1065, 1, 0},
           // An entry held by reference counts like a direct one.
           {"/Reference [10 0 R]", -1321, 1, 1},
           {"/Reference [<< /TransformMethod /FieldMDP /TransformParams << /Action /Include "
            "/Fields [(A.B)] >> >>]",
            -1033, 0, 0}}) {
    SCOPED_TRACE(r.reference);
    context_scope ctx;
    // Object 10 is a reference dictionary with P 1, used by the row that writes 10 0 R inside the
    // array. The other rows leave it unused. The field order is that of LockDoc, so the signature
    // is again index 3.
    std::string data = Doc(
        "4 0 R 7 0 R 8 0 R", {"5 0 R 6 0 R 7 0 R 8 0 R"},
        {"<< /T (A) /FT /Tx /Kids [5 0 R 6 0 R] >>", "<< /T (B) /Parent 4 0 R >>",
         "<< /T (C) /Parent 4 0 R >>", "<< /T (X) /FT /Tx /Ff 1 >>",
         "<< /T (S) /FT /Sig /Subtype /Widget /V 9 0 R >>",
         std::string("<< /Type /Sig /Contents <01> /ByteRange [0 1 2 3] ") + r.reference + " >>",
         "<< /TransformMethod /DocMDP /TransformParams << /P 1 >> >>"});
    opened f(data);
    pdf_interactive_form form(f.doc());
    pdf_signature_field sig(form.GetField(3)->GetFieldDict());
    EXPECT_EQ(sig.GetSignatureAccessPermissions(), r.mask);
    EXPECT_EQ(sig.IsSignatureCertify(), r.certify);
    // No row names X. It is reported locked where P 1 locks the whole document.
    EXPECT_EQ(sig.IsSignatureLocked(L"X"), r.locks_any);
  }
  // Without any value the mask is -1.
  context_scope ctx;
  // The lone field is index 0 here. The result differs from the first row above: with no V at all
  // the mask keeps every bit set, while a value without references already gives -1033.
  opened f(Doc("4 0 R", {"4 0 R"}, {"<< /T (S) /FT /Sig /Subtype /Widget >>"}));
  pdf_interactive_form form(f.doc());
  EXPECT_EQ(pdf_signature_field(form.GetField(0)->GetFieldDict()).GetSignatureAccessPermissions(),
            -1);
}

TEST(SignatureField, ReferenceLocksByAction) {
  // Each digit of `locked` answers for one name in the order given, so "1010" means that A.B and X
  // are locked while A.C and S are not.
  struct row {
    const char* params;
    const char* locked;  // of A.B, A.C, X, S
  };
  // An absent Fields array counts as an empty list: Include then locks nothing and Exclude locks
  // everything. An unknown action locks nothing. With Exclude and (A.B), just the first digit is
  // 0, hence "0111".
  for (const row& r : std::vector<row>{{"/Action /All", "1111"},
                                       {"/Action /Include /Fields [(A.B) (X)]", "1010"},
                                       {"/Action /Include", "0000"},
                                       {"/Action /Exclude /Fields [(A.B)]", "0111"},
                                       {"/Action /Exclude", "1111"},
                                       {"/Action /Other", "0000"}}) {
    SCOPED_TRACE(r.params);
    context_scope ctx;
    // The Lock argument is empty, so the answers can come from the value's FieldMDP reference
    // alone and not from a lock dictionary on the field.
    opened f(LockDoc("", std::string("/Reference [<< /TransformMethod /FieldMDP /TransformParams "
                                     "<< ") +
                             r.params + " >> >>]"));
    pdf_interactive_form form(f.doc());
    pdf_signature_field sig(form.GetField(3)->GetFieldDict());
    std::string got;
    for (const char* n : {"A.B", "A.C", "X", "S"})
      got += std::to_string(sig.IsSignatureLocked(W(n)));
    EXPECT_EQ(got, r.locked);
  }
}

// Locks of a handwriting or signature field, the flags as qpdf reads them
// from the saved file after locking and after unlocking.
TEST(FieldLock, LockAndUnlockAsQpdfSeesThem) {
  // Each row goes through one cycle on a single open document: lock, store what was read-only
  // before, save, unlock, save again. Both files are read by qpdf, so flags that change in memory
  // but never reach the file are caught.
  VX_REQUIRE_TOOL("qpdf");
  struct row {
    const char* lock;
    const char* covered;
    const char* prev;    // names found read-only already
    const char* locked;  // flags after LockFields
  };
  // X starts out read-only and is reported in `prev` where the lock covers it, so the Include rows
  // leave that list empty although X keeps its flag. GetLockFields repeats the names of an Include
  // list as written, even Nope, which matches no field. An unknown action covers nothing, yet
  // LockFields still returns 1.
  for (const row& r : std::vector<row>{
           {"/Lock << /Type /SigFieldLock /Action /All >>", "A.B,A.C,X,S", "X",
            "A.B=1 A.C=1 X=1 S=1 "},
           {"/Lock << /Type /SigFieldLock /Action /Include /Fields [(A.B) (Nope)] >>", "A.B,Nope",
            "", "A.B=1 A.C=0 X=1 S=0 "},
           // A name above two fields locks both.
           {"/Lock << /Type /SigFieldLock /Action /Include /Fields [(A)] >>", "A", "",
            "A.B=1 A.C=1 X=1 S=0 "},
           {"/Lock << /Type /SigFieldLock /Action /Exclude /Fields [(A.B) (A.C)] >>", "X,S", "X",
            "A.B=0 A.C=0 X=1 S=1 "},
           {"/Lock << /Type /SigFieldLock /Action /Bogus >>", "", "", "A.B=0 A.C=0 X=1 S=0 "}}) {
    SCOPED_TRACE(r.lock);
    context_scope ctx;
    opened f(LockDoc(r.lock));
    pdf_interactive_form form(f.doc());
    pdf_handwriting_field hw(form.GetField(3)->GetFieldDict());
    EXPECT_EQ(U8(hw.GetLockFields(&form)), r.covered);
    vx_objectarray_tmpl<vx_wstring> prev;
    ASSERT_EQ(hw.LockFields(&form, prev), 1);
    std::string prev_text;
    for (int i = 0; i < prev.GetSize(); i++) prev_text += (i ? "," : "") + U8(prev[i]);
    EXPECT_EQ(prev_text, r.prev);
    // The list has to be stored before UnlockFields, which receives just the form. In the All row,
    // X is locked together with the others, and the stored name is what sets it apart when the
    // flags are cleared.
    hw.SetSignaturePrevReadOnly(prev);
    EXPECT_EQ(Flags(form), r.locked);
    std::string locked_path = vxtest::ScratchDir() + "/locked.pdf";
    {
      // The inner block ends the creator's life before qpdf opens the file it has written.
      pdf_creator creator(f.doc());
      ASSERT_TRUE(creator.Create(locked_path.c_str()));
    }
    EXPECT_EQ(QpdfFlags(locked_path), r.locked);
    hw.UnlockFields(&form);
    std::string unlocked_path = vxtest::ScratchDir() + "/unlocked.pdf";
    {
      pdf_creator creator(f.doc());
      ASSERT_TRUE(creator.Create(unlocked_path.c_str()));
    }
    // Only what was read-only before stays so.
    EXPECT_EQ(QpdfFlags(unlocked_path), "A.B=0 A.C=0 X=1 S=0 ");
  }
}

TEST(FieldLock, SetGetAndRemove) {
  context_scope ctx;
  opened f(LockDoc(""));
  pdf_interactive_form form(f.doc());
  pdf_signature_field sig(form.GetField(3)->GetFieldDict());
  vx_string action;
  vx_objectarray_tmpl<vx_wstring> names;
  EXPECT_EQ(sig.GetLock(action, names), 0);
  names.Add(W("A.B"));
  names.Add(W("\xC3\x89t\xC3\xA9"));
  // The document is passed because the lock dictionary becomes an object of its own, with the
  // field holding a reference to it. The type check below confirms that.
  sig.SetLock(f.doc(), "Include", names);
  pdf_object* lock_ref = sig.GetDict()->GetElement("Lock");
  ASSERT_NE(lock_ref, nullptr);
  EXPECT_EQ(lock_ref->GetType(), PDFOBJ_REFERENCE);
  vx_objectarray_tmpl<vx_wstring> back;
  EXPECT_EQ(sig.GetLock(action, back), 1);
  EXPECT_EQ(pdftest::Str(action), "Include");
  // The size is asserted, not just expected, since the next line reads the second element.
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(U8(back[1]), "\xC3\x89t\xC3\xA9");
  // The names are passed again on purpose: with All they have no meaning, and a Fields array left
  // over from the Include lock must go.
  sig.SetLock(f.doc(), "All", names);
  EXPECT_EQ(sig.GetDict()->GetDict("Lock")->GetElement("Fields"), nullptr);
  // An empty action removes the lock, so GetLock answers 0 just as it did before any lock was set.
  sig.SetLock(f.doc(), "", names);
  EXPECT_EQ(sig.GetLock(action, back), 0);
  // An empty PrevReadonly list is still written.
  vx_objectarray_tmpl<vx_wstring> empty;
  sig.SetSignaturePrevReadOnly(empty);
  vx_objectarray_tmpl<vx_wstring> read;
  // The return value says that a list is present and the size says that it is empty. A caller can
  // so tell "nothing was read-only before" from "never recorded".
  EXPECT_EQ(sig.GetSignaturePrevReadOnly(read), 1);
  EXPECT_EQ(read.GetSize(), 0);
}

TEST(Certification, CatalogDocMDPAndRemoval) {
  struct row {
    const char* perms;
    int p;
    unsigned mask;
    bool perms_left;
  };
  // The masks are the unsigned form of those in AccessPermissionMasks: 0xFFFFFAD7 is -1321 for P
  // 1, and 0xFFFFFBD7 is -1065 for P 2. The second row adds another entry to Perms, so the
  // dictionary must outlive the removal of DocMDP.
  for (const row& r :
       std::vector<row>{{"/Perms << /DocMDP 9 0 R >>", 1, 0xFFFFFAD7u, false},
                        {"/Perms << /DocMDP 9 0 R /UR3 10 0 R >>", 2, 0xFFFFFBD7u, true}}) {
    SCOPED_TRACE(r.perms);
    context_scope ctx;
    std::string data =
        LockDoc("", "/Reference [<< /TransformMethod /DocMDP /TransformParams << /P " +
                        std::to_string(r.p) + " >> >>]");
    // Catalog with Perms.
    std::string needle = "/Type /Catalog";
    // The Perms entry is spliced into the finished file text. The search text has to occur in what
    // Doc writes, because replace throws when given the position of a failed search.
    data.replace(data.find(needle), needle.size(), needle + " " + r.perms);
    opened f(data);
    ASSERT_EQ(f.result(), 0);
    vx_wstring name, rzbh;
    vx_string time;
    unsigned mask = 0;
    ASSERT_EQ(PDF_GetCertifyInformation(f.doc(), name, rzbh, time, mask), 1);
    EXPECT_EQ(U8(name), "Dr B");
    EXPECT_EQ(mask, r.mask);
    EXPECT_EQ(pdftest::Str(time), "D:20260101120000Z");
    pdf_interactive_form form(f.doc());
    // Certified without changes permitted: the form counts as completed.
    EXPECT_EQ((bool)form.IsFormCompleted(), r.p == 1);
    pdf_signature_field sig(form.GetField(3)->GetFieldDict());
    // Removing the value also has to undo the certification in the catalog. DocMDP goes, and Perms
    // goes with it once nothing else is left there, as the first row shows.
    sig.RemoveValue(f.doc(), &form);
    EXPECT_EQ(sig.GetDict()->GetElement("V"), nullptr);
    pdf_dictionary* perms = f.doc()->GetRoot()->GetDict("Perms");
    EXPECT_EQ(perms != nullptr, r.perms_left);
    if (perms) {
      EXPECT_EQ(perms->GetElement("DocMDP"), nullptr);
    }
    // With V and DocMDP both gone, the document no longer reports a certification.
    EXPECT_EQ(PDF_GetCertifyInformation(f.doc(), name, rzbh, time, mask), 0);
  }
}

}  // namespace
