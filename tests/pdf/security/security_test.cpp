// Password checks, file keys and decryption of files encrypted by qpdf,
// compared with qpdf's own decryption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/pdf_security.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_test_util.h"
#include "test_support.h"

namespace {

using pdftest::Str;
using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// A classic-trailer PDF file read object by object with the syntax parser.
struct file_view {
  // Whole file image. FindObject and Trailer search it as text, and ParseAt hands the parser its
  // data pointer, so it must not change while a parse is running.
  std::string bytes;

  explicit file_view(const std::string& path) { vxtest::ReadFile(path, &bytes); }

  // Offset just past "N 0 obj" (the last one in the file), or -1.
  int FindObject(uint32_t objnum) const {
    // The search runs from the end of the file, so when an object number was written twice the
    // later definition is the one found.
    std::string pattern = std::to_string(objnum) + " 0 obj";
    // Object 1's pattern "1 0 obj" also occurs inside "11 0 obj". A hit therefore counts only at
    // the start of the data or right after a line break; other hits make the search step back.
    size_t pos = bytes.rfind(pattern);
    while (pos != std::string::npos && pos > 0 && bytes[pos - 1] != '\n' && bytes[pos - 1] != '\r')
      pos = pos ? bytes.rfind(pattern, pos - 1) : std::string::npos;
    // The offset points past the header. For "7 0 obj" found at 100 the result is 107, where the
    // object's value begins.
    return pos == std::string::npos ? -1 : (int)(pos + pattern.size());
  }

  // Parses one object at a byte offset with a parser of its own, so calls share no parser state.
  // The caller owns the result. The object number goes along because PDF's RC4 and AES-128 schemes
  // mix it into the key of each object.
  obj_ptr ParseAt(int offset, uint32_t objnum, pdf_crypthandler* crypt) const {
    pdf_simple_memory_reader reader((const unsigned char*)bytes.data(), (int)bytes.size());
    pdf_syntax_parser parser;
    parser.SetFileStreamOption(0);
    parser.InitParser(&reader, 0);
    // With a null handler the strings and streams come back as they are stored; with a handler the
    // parser decrypts them as it reads. It has to be set before GetObject runs.
    parser.SetEncrypt(crypt);
    parser.SetPos(offset);
    return obj_ptr(parser.GetObject(nullptr, objnum, 0));
  }

  obj_ptr Load(uint32_t objnum, pdf_crypthandler* crypt = nullptr) const {
    int offset = FindObject(objnum);
    // A number that is not in the file gives null rather than a failure, which lets a test probe a
    // range of numbers.
    if (offset < 0) return nullptr;
    return ParseAt(offset, objnum, crypt);
  }

  obj_ptr Trailer() const {
    // The last trailer wins, as it does in a file with appended updates. A file that has only a
    // cross-reference stream lacks this keyword and gives null.
    size_t pos = bytes.rfind("trailer");
    if (pos == std::string::npos) return nullptr;
    // Skips the 7 letters of "trailer" so that parsing starts at its dictionary. Trailer strings
    // are not encrypted, hence no handler.
    return ParseAt((int)pos + 7, 0, nullptr);
  }
};

// The trailer and encryption dictionary of an encrypted file.
struct encrypted_file {
  // Declared before the objects loaded from it, because the constructor fills it first and then
  // reads trailer and encrypt through it.
  file_view view;
  obj_ptr trailer;
  obj_ptr encrypt;
  // Stays 0, which is no valid number for an object in use, when the file has no indirect Encrypt
  // entry.
  uint32_t encrypt_num = 0;

  explicit encrypted_file(const std::string& path) : view(path) {
    trailer = view.Trailer();
    // Each early return leaves encrypt null, so Dict() gives null and the tests can assert on that
    // instead of crashing.
    if (!trailer || !trailer->GetDict()) return;
    pdf_object* ref = trailer->GetDict()->GetElement("Encrypt");
    // Only an indirect Encrypt entry is followed. A dictionary written directly in the trailer
    // counts as not found here.
    if (!ref || ref->GetType() != PDFOBJ_REFERENCE) return;
    encrypt_num = static_cast<pdf_reference*>(ref)->GetRefObjNum();
    // Loaded without a crypt handler: the strings in the encryption dictionary are themselves
    // stored unencrypted, and they are needed before any key exists.
    encrypt = view.Load(encrypt_num);
  }
  // The pointer is borrowed and lives as long as this object. Tests may edit the dictionary
  // through it, and later Open calls see the edits.
  pdf_dictionary* Dict() const { return encrypt ? encrypt->GetDict() : nullptr; }
  pdf_array* ID() const {
    return trailer && trailer->GetDict() ? trailer->GetDict()->GetArray("ID") : nullptr;
  }

  // Tries one password on a new handler, so nothing carries over from an earlier attempt. The
  // handler is returned even when the password is refused; callers must look at ok before they
  // rely on its key or permissions.
  std::unique_ptr<pdf_securityhandler_standard> Open(const std::string& password,
                                                     VX_BOOL* ok) const {
    std::unique_ptr<pdf_securityhandler_standard> handler(new pdf_securityhandler_standard);
    *ok = handler->OnInit(Dict(), (const unsigned char*)password.data(), (uint32_t)password.size(),
                          ID());
    return handler;
  }
};

// Writes strings in one form (files keep encrypted strings in hex).
void LiteralStrings(pdf_object* obj, int depth = 0) {
  // The depth limit ends the walk on structures that nest too deeply. Levels 0 to 16 are visited,
  // anything below is left as it was.
  if (!obj || depth > 16) return;
  // Clearing the hex flag changes only how the string is written, not its bytes. Without this,
  // equal strings could compare as different text.
  if (obj->GetType() == PDFOBJ_STRING) static_cast<pdf_string*>(obj)->m_bHex = 0;
  if (obj->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(obj);
    for (int i = 0; i < array->GetCount(); i++) LiteralStrings(array->GetElement(i), depth + 1);
  }
  if (obj->GetType() == PDFOBJ_DICTIONARY) {
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
    VX_POSITION pos = dict->GetStartPosition();
    vx_string key;
    while (pos) LiteralStrings(dict->GetNextElement(pos, key), depth + 1);
  }
}

std::string Scratch(const std::string& name) {
  // Static, so the directory is requested once and all fixtures of this run land in the same
  // place.
  static std::string dir = vxtest::ScratchDir();
  return dir + "/" + name;
}

std::string TrivialPdf() {
  return vxtest::CorpusDir() + "/sample-files/001-trivial/minimal-document.pdf";
}

// One way of encrypting the trivial file together with what the handler must report about it.
// Lengths are in bytes, so 40-bit RC4 has key_len 5 and AES-256 has 32.
struct qpdf_case {
  const char* name;
  const char* user;
  const char* owner;
  // Goes into the command line unquoted because it holds several arguments. It has to end in "--",
  // which closes qpdf's --encrypt group before the file names follow.
  const char* options;  // after "--encrypt U O"
  int revision;
  int cipher;
  int key_len;
  bool metadata_encrypted;
};

// Covers revisions 2 to 6, both ciphers, clear metadata, empty user passwords and a non-ASCII one.
// The name also becomes the fixture's file name, so two rows must not share it.
const qpdf_case kCases[] = {
    {"rc4_40", "user", "owner", "40 --", 2, PDFCIPHER_RC4, 5, true},
    {"rc4_128", "user", "owner", "128 --use-aes=n --", 3, PDFCIPHER_RC4, 16, true},
    {"rc4_128_crypt_filter", "user", "owner", "128 --use-aes=n --force-V4 --", 4, PDFCIPHER_RC4, 16,
     true},
    {"aes_128", "user", "owner", "128 --use-aes=y --", 4, PDFCIPHER_AES, 16, true},
    {"aes_128_clear_metadata", "user", "owner", "128 --use-aes=y --cleartext-metadata --", 4,
     PDFCIPHER_AES, 16, false},
    {"aes_256_r5", "user", "owner", "256 --force-R5 --", 5, PDFCIPHER_AES, 32, true},
    {"aes_256_r6", "user", "owner", "256 --", 6, PDFCIPHER_AES, 32, true},
    {"aes_256_r6_clear_metadata", "user", "owner", "256 --cleartext-metadata --", 6, PDFCIPHER_AES,
     32, false},
    {"rc4_128_empty_user", "", "owner", "128 --use-aes=n --", 3, PDFCIPHER_RC4, 16, true},
    {"aes_256_empty_user", "", "owner", "256 --", 6, PDFCIPHER_AES, 32, true},
    {"aes_256_long_unicode", "p\xC3\xA4sswort-\xE2\x82\xAC",
     "owner-password-that-is-rather-long-0123456789", "256 --", 6, PDFCIPHER_AES, 32, true},
};

// Encrypts the trivial corpus file with qpdf and writes qpdf's decryption
// of that result next to it.
bool MakeFixture(const qpdf_case& c, std::string* enc, std::string* dec) {
  *enc = Scratch(std::string(c.name) + ".pdf");
  *dec = Scratch(std::string(c.name) + "-plain.pdf");
  // Object streams are turned off because file_view finds objects by their "N 0 obj" text and
  // needs a classic trailer. The weak crypto switch lets qpdf write the RC4 forms.
  std::string cmd = "qpdf --allow-weak-crypto --object-streams=disable --encrypt " +
                    vxtest::ShellQuote(c.user) + " " + vxtest::ShellQuote(c.owner) + " " +
                    c.options + " " + vxtest::ShellQuote(TrivialPdf()) + " " +
                    vxtest::ShellQuote(*enc);
  int rc = vxtest::RunCommand(cmd + " 2>/dev/null");
  // qpdf exits with 3 when it succeeded but had warnings, so that counts as a usable file too.
  if (rc != 0 && rc != 3) return false;
  // The plain copy is written with the same object stream setting, so both files can be read
  // object by object in the same way.
  cmd = "qpdf --object-streams=disable --password=" + vxtest::ShellQuote(c.owner) + " --decrypt " +
        vxtest::ShellQuote(*enc) + " " + vxtest::ShellQuote(*dec);
  rc = vxtest::RunCommand(cmd + " 2>/dev/null");
  return rc == 0 || rc == 3;
}

// For each case this checks the user password, the owner password, wrong passwords and then the
// decrypted content, in that order. The content check uses the handler opened with the user
// password, so that handler has to stay alive to the end of the loop body.
TEST(SecurityHandler, QpdfFilesOpenWithTheirPasswordsAndDecryptLikeQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  for (const qpdf_case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string enc_path, dec_path;
    ASSERT_TRUE(MakeFixture(c, &enc_path, &dec_path));
    encrypted_file enc(enc_path);
    ASSERT_NE(enc.Dict(), nullptr);
    ASSERT_NE(enc.ID(), nullptr);

    VX_BOOL ok = FALSE;
    auto user = enc.Open(c.user, &ok);
    EXPECT_TRUE(ok);
    // The two passwords differ in every row of the table, so a user password must never be taken
    // for the owner's.
    EXPECT_FALSE(user->IsOwner());
    EXPECT_EQ(user->GetRevision(), c.revision);
    EXPECT_EQ(user->IsMetadataEncrypted() != 0, c.metadata_encrypted);
    int cipher = -1, key_len = -1;
    const unsigned char* key = nullptr;
    EXPECT_TRUE(user->GetCryptInfo(cipher, key, key_len));
    EXPECT_EQ(cipher, c.cipher);
    EXPECT_EQ(key_len, c.key_len);
    // Copied into a string because the owner's GetCryptInfo call below reuses key and key_len.
    std::string user_key((const char*)key, key_len);

    auto owner = enc.Open(c.owner, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(owner->IsOwner());
    owner->GetCryptInfo(cipher, key, key_len);
    EXPECT_EQ(std::string((const char*)key, key_len), user_key)
        << "both passwords give one file key";

    // Near misses of both passwords: one letter short, one letter too many, another case. They
    // catch a comparison that stops early or ignores length or case.
    for (const char* wrong : {"wrong", "use", "userx", "owne", "OWNER", " "}) {
      enc.Open(wrong, &ok);
      EXPECT_FALSE(ok) << wrong;
    }
    // In rows with an empty user password, "" is the right password, so it can only be tested as a
    // wrong one in the others.
    if (*c.user) {
      enc.Open("", &ok);
      EXPECT_FALSE(ok) << "empty password";
    }

    // Every object but the encryption dictionary reads as qpdf decrypts it.
    std::unique_ptr<pdf_crypthandler> crypt(user->CreateCryptoHandler());
    ASSERT_TRUE(crypt->Init(enc.Dict(), user.get()));
    file_view dec(dec_path);
    int compared_streams = 0, compared_strings = 0;
    // Numbers are probed instead of read from a cross-reference table. The range is larger than
    // the trivial document needs, and gaps are skipped below.
    for (uint32_t n = 1; n < 64; n++) {
      // Its strings are stored in clear, so running them through the crypt handler would garble
      // them.
      if (n == enc.encrypt_num) continue;
      obj_ptr plain = dec.Load(n);
      obj_ptr ours = enc.view.Load(n, crypt.get());
      // An object that only the encrypted file has is skipped. One that only the plain file has
      // fails the assertion that follows.
      if (!plain) continue;
      ASSERT_NE(ours, nullptr) << "object " << n;
      ASSERT_EQ(ours->GetType(), plain->GetType()) << "object " << n;
      // Streams are compared by their data alone, since their dictionaries may differ: AES, for
      // instance, adds an initialization vector and padding to the stored length.
      if (plain->GetType() == PDFOBJ_STREAM) {
        pdf_stream_acc a, b;
        ASSERT_TRUE(a.LoadAllData(static_cast<pdf_stream*>(plain.get()), TRUE));
        ASSERT_TRUE(b.LoadAllData(static_cast<pdf_stream*>(ours.get()), TRUE));
        EXPECT_EQ(std::string((const char*)b.GetData(), b.GetSize()),
                  std::string((const char*)a.GetData(), a.GetSize()))
            << "stream " << n;
        compared_streams++;
      } else {
        LiteralStrings(plain.get());
        LiteralStrings(ours.get());
        std::string text = pdftest::Write(plain.get());
        EXPECT_EQ(pdftest::Write(ours.get()), text) << "object " << n;
        // After LiteralStrings a string is written in parentheses, so an opening one marks an
        // object in which string decryption was really exercised.
        if (text.find('(') != std::string::npos) compared_strings++;
      }
    }
    // Without these two checks the test would pass even if the loop had found nothing to compare.
    EXPECT_GT(compared_streams, 0);
    EXPECT_GT(compared_strings, 0);
  }
}

// With both passwords empty, "" matches the owner entry as well, and the handler must then report
// owner rights. With an owner password set, the same "" gives user rights only.
TEST(SecurityHandler, EmptyUserPasswordOpensWithoutPassword) {
  VX_REQUIRE_TOOL("qpdf");
  struct {
    const char* name;
    const char* owner;
    const char* options;
    bool owner_expected;
  } cases[] = {
      {"empty_both_rc4", "", "128 --use-aes=n --", true},
      {"empty_user_rc4", "owner", "128 --use-aes=n --", false},
      {"empty_both_aes256", "", "256 --", true},
      {"empty_user_aes256", "owner", "256 --", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The zeros fill revision, cipher and key length, which MakeFixture does not read and this
    // test does not check.
    qpdf_case qc = {c.name, "", c.owner, c.options, 0, 0, 0, true};
    std::string enc_path, dec_path;
    ASSERT_TRUE(MakeFixture(qc, &enc_path, &dec_path));
    encrypted_file enc(enc_path);
    VX_BOOL ok = FALSE;
    auto handler = enc.Open("", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(handler->IsOwner() != 0, c.owner_expected);
  }
}

// Uses a corpus file made by another writer, so it needs no qpdf and does not depend on qpdf's
// choices. The last wrong password differs from the user password in its final letter only.
TEST(SecurityHandler, LibreOfficePasswordFile) {
  std::string path =
      vxtest::CorpusDir() +
      "/sample-files/005-libreoffice-writer-password/libreoffice-writer-password.pdf";
  encrypted_file enc(path);
  ASSERT_NE(enc.Dict(), nullptr);
  struct {
    const char* password;
    bool ok;
    bool owner;
  } cases[] = {
      {"openpassword", true, false},
      {"permissionpassword", true, true},
      {"", false, false},
      {"openpasswort", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    VX_BOOL ok = FALSE;
    auto handler = enc.Open(c.password, &ok);
    EXPECT_EQ(ok != 0, c.ok);
    if (ok) {
      EXPECT_EQ(handler->IsOwner() != 0, c.owner);
      // -1028 is 0xFFFFFBFC: bits 1 and 2 are zero, as is bit 11 (value 1024), document assembly.
      // The owner gets the same value, so GetPermissions does not widen the rights for an owner.
      EXPECT_EQ(handler->GetPermissions(), (uint32_t)-1028);
    }
  }
}

// Builds an encryption dictionary from text.
obj_ptr Dict(const std::string& text) { return obj_ptr(pdftest::Parse(text)); }

// In AES-256 files Perms holds an encrypted copy of P and of the metadata flag. Each step breaks
// the agreement in one way, and a correct password must then be refused.
TEST(SecurityHandler, TamperedPermsRefusesEvenTheRightPassword) {
  VX_REQUIRE_TOOL("qpdf");
  for (const char* options : {"256 --force-R5 --", "256 --"}) {
    SCOPED_TRACE(options);
    qpdf_case qc = {"perms", "user", "owner", options, 0, 0, 0, true};
    std::string enc_path, dec_path;
    ASSERT_TRUE(MakeFixture(qc, &enc_path, &dec_path));
    encrypted_file enc(enc_path);
    pdf_dictionary* dict = enc.Dict();
    VX_BOOL ok = FALSE;
    enc.Open("user", &ok);
    // Shows that the untouched file opens, so the refusals below come from the edits and not from
    // the fixture.
    ASSERT_TRUE(ok);
    int p = dict->GetInteger("P");
    // Flips the print permission, value 4, and nothing else; a P of -4 becomes -8.
    dict->SetAtInteger("P", p ^ 4);
    enc.Open("user", &ok);
    EXPECT_FALSE(ok) << "P differs from Perms";
    enc.Open("owner", &ok);
    EXPECT_FALSE(ok) << "P differs from Perms";
    // P is put back before Perms is changed, so that the next refusal has a single cause.
    dict->SetAtInteger("P", p);
    vx_string perms = dict->GetString("Perms");
    // Built with an explicit length, because the encrypted bytes may include zeros.
    std::string flipped(perms.c_str(), perms.GetLength());
    // Perms is a single 16-byte AES block, so one changed bit garbles the whole block when it is
    // decrypted.
    flipped[3] ^= 1;
    dict->SetAtString("Perms", vx_string(flipped.data(), (int)flipped.size()));
    enc.Open("user", &ok);
    EXPECT_FALSE(ok) << "Perms corrupted";
    dict->SetAtString("Perms", vx_string("short"));
    enc.Open("user", &ok);
    EXPECT_FALSE(ok) << "Perms too short";
    dict->SetAtBoolean("EncryptMetadata", FALSE);
    // With the original Perms back and P intact, the only mismatch left is the metadata flag just
    // set to false.
    dict->SetAtString("Perms", perms);
    enc.Open("user", &ok);
    EXPECT_FALSE(ok) << "Perms says metadata encrypted";
  }
}

// New security written by OnCreate opens again with both passwords; the
// AES-256 form is written as revision 6.
TEST(SecurityHandler, NewSecurityOpensWithItsPasswords) {
  struct {
    const char* dict;
    int revision;
  } cases[] = {
      {"<< /Filter /Standard /V 1 /R 2 /P -4 >>", 2},
      {"<< /Filter /Standard /V 2 /R 3 /Length 128 /P -1028 >>", 3},
      {"<< /Filter /Standard /V 2 /R 3 /Length 128 /P -1028 /EncryptMetadata false >>", 3},
      {"<< /Filter /Standard /V 4 /R 4 /P -4 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /StmF "
       "/StdCF "
       "/StrF /StdCF >>",
       4},
      {"<< /Filter /Standard /V 5 /R 5 /P -4 /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> /StmF "
       "/StdCF "
       "/StrF /StdCF >>",
       6},
      {"<< /Filter /Standard /V 5 /R 6 /P -3904 /EncryptMetadata false /CF << /StdCF << /CFM "
       "/AESV3 >> >> "
       "/StmF /StdCF /StrF /StdCF >>",
       6},
  };
  obj_ptr ids = Dict("[<0123456789abcdef0123456789abcdef> <00112233445566778899aabbccddeeff>]");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    // An empty owner password makes OnCreate use the user password for both roles, so each
    // dictionary is tried with and without a separate owner.
    for (const char* owner_pass : {"secret", ""}) {
      // Parsed anew for each round, since OnCreate writes its results into the dictionary and the
      // next round must not start from them.
      obj_ptr dict = Dict(c.dict);
      pdf_securityhandler_standard writer;
      ASSERT_TRUE(writer.OnCreate(dict->GetDict(), ids->GetArray(), (const unsigned char*)"user", 4,
                                  (const unsigned char*)owner_pass, (uint32_t)strlen(owner_pass)));
      // The /R 5 row expects 6, which shows that OnCreate replaces the revision it was given.
      EXPECT_EQ(dict->GetDict()->GetInteger("R"), c.revision);
      int cipher = 0, key_len = 0;
      const unsigned char* key = nullptr;
      writer.GetCryptInfo(cipher, key, key_len);
      std::string file_key((const char*)key, key_len);
      std::string owner = *owner_pass ? owner_pass : "user";
      // With "secret" as owner password, "user" opens as user and "secret" as owner. With "" the
      // first two rows both try "user", and both expect owner rights.
      struct {
        std::string password;
        bool ok;
        bool is_owner;
      } checks[] = {{"user", true, !*owner_pass},
                    {owner, true, true},
                    {"nope", false, false},
                    {"", false, false}};
      for (const auto& check : checks) {
        pdf_securityhandler_standard reader;
        VX_BOOL ok = reader.OnInit(dict->GetDict(), (const unsigned char*)check.password.data(),
                                   (uint32_t)check.password.size(), ids->GetArray());
        EXPECT_EQ(ok != 0, check.ok) << check.password;
        if (!ok) continue;
        EXPECT_EQ(reader.IsOwner() != 0, check.is_owner) << check.password;
        reader.GetCryptInfo(cipher, key, key_len);
        // Every accepted password must lead to the key the writer used, or the content would
        // decrypt to garbage although the password was accepted.
        EXPECT_EQ(std::string((const char*)key, key_len), file_key);
      }
    }
  }
}

TEST(SecurityHandler, AES256KeysAndSaltsAreFresh) {
  obj_ptr a = Dict(
      "<< /Filter /Standard /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF "
      "/StdCF >>");
  // Cloned before OnCreate runs, so both dictionaries start out equal and any difference
  // afterwards comes from fresh random data.
  obj_ptr b(a->Clone(FALSE));
  pdf_securityhandler_standard ha, hb;
  // No file ID is passed: unlike the older revisions, AES-256 does not use it to derive keys.
  ASSERT_TRUE(ha.OnCreate(a->GetDict(), nullptr, (const unsigned char*)"pw", 2, nullptr, 0));
  ASSERT_TRUE(hb.OnCreate(b->GetDict(), nullptr, (const unsigned char*)"pw", 2, nullptr, 0));
  for (const char* key : {"U", "O", "UE", "OE", "Perms"})
    EXPECT_NE(Str(a->GetDict()->GetString(key)), Str(b->GetDict()->GetString(key))) << key;
  // User and owner entries have salts of their own.
  std::string u = Str(a->GetDict()->GetString("U")), o = Str(a->GetDict()->GetString("O"));
  // U and O are a 32-byte hash, an 8-byte validation salt and an 8-byte key salt, so 16 bytes from
  // offset 32 cover both salts. One password serves both roles here, so equal salts would mean
  // reuse.
  EXPECT_NE(u.substr(32, 16), o.substr(32, 16));
}

TEST(SecurityHandler, MetadataFlagInKeyOfRevision3) {
  // A writer that left the four 0xFF bytes out of the key of a file with
  // EncryptMetadata false: the file still opens.
  obj_ptr dict = Dict("<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 >>");
  obj_ptr ids = Dict("[<00> <00>]");
  pdf_securityhandler_standard writer;
  ASSERT_TRUE(writer.OnCreate(dict->GetDict(), ids->GetArray(), (const unsigned char*)"u", 1,
                              (const unsigned char*)"o", 1));
  unsigned char with_ff[16], without_ff[16];
  // Set only after OnCreate, so U and O were made with a key that knows nothing of the flag. That
  // imitates the writer described above.
  dict->GetDict()->SetAtBoolean("EncryptMetadata", FALSE);
  CalcEncryptKey(dict->GetDict(), (const unsigned char*)"u", 1, with_ff, 16, FALSE,
                 ids->GetArray());
  CalcEncryptKey(dict->GetDict(), (const unsigned char*)"u", 1, without_ff, 16, TRUE,
                 ids->GetArray());
  // If the two keys were equal, the key comparison below could not tell which variant the reader
  // had chosen.
  EXPECT_NE(std::string((char*)with_ff, 16), std::string((char*)without_ff, 16));
  for (const char* pw : {"u", "o"}) {
    pdf_securityhandler_standard reader;
    EXPECT_TRUE(reader.OnInit(dict->GetDict(), (const unsigned char*)pw, 1, ids->GetArray())) << pw;
    int cipher = 0, key_len = 0;
    const unsigned char* key = nullptr;
    reader.GetCryptInfo(cipher, key, key_len);
    EXPECT_EQ(std::string((const char*)key, key_len), std::string((char*)without_ff, 16));
    // The flag is still reported as the dictionary states it, even though the accepted key leaves
    // it out.
    EXPECT_FALSE(reader.IsMetadataEncrypted());
  }
}

TEST(SecurityHandler, UnusableDictionariesAreRefused) {
  const char* cases[] = {
      // Different crypt filters for streams and strings.
      "<< /Filter /Standard /V 4 /R 4 /P -4 /CF << /A << /CFM /AESV2 >> /B << /CFM /V2 >> >> /StmF "
      "/A /StrF /B "
      "/O <00> /U <00> >>",
      // Crypt filter missing from CF.
      "<< /Filter /Standard /V 4 /R 4 /P -4 /CF << >> /StmF /StdCF /StrF /StdCF /O <00> /U <00> >>",
      // No CF at all.
      "<< /Filter /Standard /V 4 /R 4 /P -4 /StmF /StdCF /StrF /StdCF >>",
      // Key longer than 32 bytes.
      "<< /Filter /Standard /V 2 /R 3 /Length 512 /P -4 /O <00> /U <00> >>",
      // O and U too short for their revision.
      "<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O <00> /U <0011> >>",
      "<< /Filter /Standard /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF "
      "/StdCF "
      "/O <00> /U <00> /OE <00> /UE <00> /Perms <00> >>",
  };
  for (const char* text : cases) {
    obj_ptr dict = Dict(text);
    // Tried with an empty and a non-empty password, so that neither path gets past a dictionary
    // that cannot be used.
    for (const char* pw : {"", "x"}) {
      pdf_securityhandler_standard handler;
      EXPECT_FALSE(
          handler.OnInit(dict->GetDict(), (const unsigned char*)pw, (uint32_t)strlen(pw), nullptr))
          << text;
    }
  }
  // Identity filters need no password.
  obj_ptr identity =
      Dict("<< /Filter /Standard /V 4 /R 4 /P -4 /CF << >> /StmF /Identity /StrF /Identity >>");
  pdf_securityhandler_standard handler;
  EXPECT_TRUE(handler.OnInit(identity->GetDict(), nullptr, 0, nullptr));
  int cipher = -1, key_len = -1;
  const unsigned char* key = nullptr;
  handler.GetCryptInfo(cipher, key, key_len);
  // Success without a password must come with the "none" cipher, which tells callers that there is
  // nothing to decrypt.
  EXPECT_EQ(cipher, PDFCIPHER_NONE);
}

TEST(SecurityHandler, PublicKeyFilesOpenOnlyWithIdentity) {
  struct {
    const char* dict;
    bool ok;
  } cases[] = {
      {"<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /CF << >> /StmF /Identity /StrF "
       "/Identity >>",
       true},
      {"<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /CF << /DefaultCryptFilter << /CFM "
       "/AESV2 "
       "/Recipients [<3082>] >> >> /StmF /DefaultCryptFilter /StrF /DefaultCryptFilter >>",
       false},
      {"<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s4 /V 2 /Length 128 /Recipients [<3082>] "
       ">>",
       false},
  };
  for (const auto& c : cases) {
    obj_ptr dict = Dict(c.dict);
    std::unique_ptr<pdf_securityhandler> handler(PDF_CreatePubKeyHandler(nullptr));
    EXPECT_EQ(handler->OnInit(nullptr, dict->GetDict()) != 0, c.ok) << c.dict;
    EXPECT_EQ(handler->GetStandardHandler(), nullptr);
    // All permission bits are set even for the refused files, so the result of OnInit is what
    // decides whether a file may be opened.
    EXPECT_EQ(handler->GetPermissions(), 0xFFFFFFFFu);
    if (c.ok) {
      std::unique_ptr<pdf_crypthandler> crypt(handler->CreateCryptoHandler());
      EXPECT_TRUE(crypt->Init(dict->GetDict(), handler.get()));
      // No decryption context is handed out with Identity filters. Code that uses the crypt
      // handler has to accept null here.
      EXPECT_EQ(crypt->DecryptStart(1, 0), nullptr);
    }
  }
}

TEST(SecurityHandler, ModifyAES256PermissionsAndPasswords) {
  obj_ptr dict = Dict(
      "<< /Filter /Standard /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF "
      "/StdCF >>");
  pdf_dictionary* d = dict->GetDict();
  pdf_securityhandler_standard handler;
  ASSERT_TRUE(
      handler.OnCreate(d, nullptr, (const unsigned char*)"u", 1, (const unsigned char*)"o", 1));
  // No password is passed, so the handler has to be the one that ran OnCreate. The low byte 0xC4
  // keeps printing (value 4), and the zero digit before it clears bits 9 to 12.
  ASSERT_TRUE(handler.ModifyR5Permissions(d, 0xFFFFF0C4u, FALSE));
  // Opens the dictionary with a new reader, so it tests what was written and not what the handler
  // remembers. Each successful open also checks the permissions, which proves that later password
  // changes leave them alone.
  auto opens = [&](const char* pw, bool* owner) {
    pdf_securityhandler_standard reader;
    VX_BOOL ok = reader.OnInit(d, (const unsigned char*)pw, (uint32_t)strlen(pw), nullptr);
    if (owner) *owner = reader.IsOwner();
    if (ok) {
      EXPECT_EQ(reader.GetPermissions(), 0xFFFFF0C4u);
    }
    return ok != 0;
  };
  bool owner = false;
  EXPECT_TRUE(opens("u", &owner));
  EXPECT_FALSE(owner);
  // The lookup defaults to TRUE, so this fails unless the entry was really written as false.
  EXPECT_FALSE(d->GetBoolean("EncryptMetadata", TRUE));
  // New owner password, user entries kept.
  std::string u_before = Str(d->GetString("U"));
  // A null user password with length 0xFFFFFFFF means "leave the user entries as they are"; an
  // empty password would be length 0.
  ASSERT_TRUE(handler.ModifyR5Passwords(d, nullptr, 0xFFFFFFFF, (const unsigned char*)"o2", 2));
  EXPECT_EQ(Str(d->GetString("U")), u_before);
  EXPECT_TRUE(opens("u", nullptr));
  EXPECT_TRUE(opens("o2", &owner));
  EXPECT_TRUE(owner);
  // The old owner password must stop working at once, or changing it would have no effect.
  EXPECT_FALSE(opens("o", nullptr));
  // New user password; the owner password defaults to it.
  ASSERT_TRUE(handler.ModifyR5Passwords(d, (const unsigned char*)"u3", 2, nullptr, 0));
  EXPECT_TRUE(opens("u3", &owner));
  // "u3" now matches the owner entry too, so it opens with owner rights, as with an empty owner
  // password in OnCreate.
  EXPECT_TRUE(owner);
  EXPECT_FALSE(opens("u", nullptr));
  EXPECT_FALSE(opens("o2", nullptr));
}

}  // namespace
