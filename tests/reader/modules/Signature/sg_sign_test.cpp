// Signing and certifying end to end: the signed files as qpdf, pdfsig,
// mutool and openssl see them, the payloads the page gets, and the byte
// range patch on its own.
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_ReviewToolHandler.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "sg_sign_env.h"
#include "test_source.h"
#include "token_lab.h"

namespace {

using namespace sgsign;
using sgtest::Fixture;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Runs a command; exit code and output.
int Sh(const std::string& cmd, std::string* out = nullptr) {
  // The redirection joins the end of the text, so in a pipeline or an a && b chain it covers the
  // last command alone. The tool's messages come back in `out` whether it succeeded or not, and
  // the checks print them when they fail.
  std::string text;
  int rc = vxtest::RunCommand(cmd + " 2>&1", &text);
  if (out) *out = text;
  return rc;
}

// The last ByteRange of the file, checked against the layout the signer
// promises; its four numbers.
std::vector<long> CheckByteRange(const std::string& path) {
  std::string out;
  // The number after '<' comes from the layout: one delimiter, 20480 hex digits, one delimiter,
  // 20482 bytes in all. With '<' at 1000 the closing '>' must sit at 21481, the second range must
  // start at 21482, and it must reach the last byte of the file. The last match is taken because
  // earlier revisions may hold signatures of their own.
  std::string script =
      "import re,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "m=list(re.finditer(rb'/ByteRange *\\[ *(\\d+) +(\\d+) +(\\d+) +(\\d+) *\\]',d))[-1]\n"
      "r=[int(x) for x in m.groups()]\n"
      "a=r[1]\n"
      "assert r[0]==0, r\n"
      "assert d[a:a+1]==b'<', d[a:a+1]\n"
      "assert d[a+20481:a+20482]==b'>', d[a+20481:a+20482]\n"
      "assert r[2]==a+20482, r\n"
      "assert r[3]==len(d)-a-20482, (r, len(d))\n"
      "print(' '.join(map(str,r)))\n";
  EXPECT_EQ(0, Sh("python3 -c " + Q(script) + " " + Q(path), &out)) << out;
  std::vector<long> r;
  // When an assert in the script fails, `out` holds a Python traceback, which doesn't parse as a
  // number, so the vector comes back empty. A caller has to check that it has four entries before
  // indexing it.
  std::istringstream in(out);
  long v;
  while (in >> v) r.push_back(v);
  return r;
}

// The object number of the newest signature value (ByteRange owner).
int SignatureObject(const std::string& path) {
  std::string out;
  // Finds the last /ByteRange and then the nearest "N 0 obj" in front of it. This works on raw
  // bytes, so it relies on the value being a plain object of generation 0, not one packed in an
  // object stream.
  std::string script =
      "import re,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "p=list(re.finditer(rb'/ByteRange *\\[',d))[-1].start()\n"
      "m=list(re.finditer(rb'(\\d+) +0 +obj',d[:p]))[-1]\n"
      "print(int(m.group(1)))\n";
  Sh("python3 -c " + Q(script) + " " + Q(path), &out);
  // A script that found nothing leaves text that atoi turns into 0, which is no valid object
  // number; CheckSignedFile stops on it.
  return atoi(out.c_str());
}

struct oracle_case {
  std::string pdfsigNeeds;
};

// Everything the outside tools must say of a signed file.
void CheckSignedFile(const std::string& input, const std::string& output) {
  SCOPED_TRACE(output);
  const pki& p = Pki();
  std::string out;
  struct stat st;
  // The ASSERT lines here leave this function but not the test that called it, so the caller goes
  // on with its own checks after a failure.
  ASSERT_EQ(0, ::stat(input.c_str(), &st));
  // Signing appends a revision, so the first st_size bytes of the result must equal the whole
  // input. cmp stops after that many bytes and so ignores what was added.
  EXPECT_EQ(0, Sh("cmp -n " + std::to_string(st.st_size) + " " + Q(input) + " " + Q(output), &out))
      << out;
  EXPECT_EQ(0, Sh("qpdf --check " + Q(output), &out)) << out;
  int obj = SignatureObject(output);
  ASSERT_GT(obj, 0);
  // The placeholders are patched in place in the written file, which needs the value to lie there
  // as plain bytes. A value inside a compressed object stream would show up here as "compressed"
  // and not match, which matters for inputs that use object streams themselves.
  Sh("qpdf --show-xref " + Q(output), &out);
  EXPECT_NE(std::string::npos, out.find(std::to_string(obj) + "/0: uncompressed")) << out;
  std::vector<long> range = CheckByteRange(output);
  ASSERT_EQ(4u, range.size());

  // The NSS database from Pki() holds the test root; without it the certificate could not read as
  // trusted. The exit code is ignored and the report's lines decide. "Total document signed"
  // further demands that nothing follows the signed ranges.
  Sh("pdfsig -nssdir sql:" + Q(p.dir + "/nss") + " " + Q(output), &out);
  for (const char* text :
       {"Signature is Valid.", "Certificate is Trusted.", "Total document signed", "SHA-256"})
    EXPECT_NE(std::string::npos, out.find(text)) << text << "\n" << out;
  Sh("mutool sign -v " + Q(output), &out);
  EXPECT_NE(std::string::npos, out.find("The document is unchanged since signing.")) << out;

  // The CMS as pdfsig dumps it, cut at its outer SEQUENCE, over the ranges.
  std::string work = vxtest::ScratchDir() + "/cms";
  // pdfsig writes its dumps into the current directory, hence the change of directory in the next
  // command. The directory is emptied first because the script picks the last *.sig* file by name,
  // and a dump from an earlier file could be taken for this one.
  Sh("rm -rf " + Q(work) + " && mkdir -p " + Q(work));
  Sh("cd " + Q(work) + " && pdfsig -nssdir sql:" + Q(p.dir + "/nss") + " -dump " + Q(output), &out);
  // Zero padding may follow the CMS, so it is cut at the length its own header gives. A short
  // length n gives 2 + n bytes. For a header 30 82 0A 10, k is 2 and the length 2576, so 2 + 2 +
  // 2576 = 2580 bytes are kept. The script also joins the two signed ranges into one file, as the
  // signature is detached from its content.
  std::string cut =
      "import sys,glob\n"
      "f=sorted(glob.glob(sys.argv[1]+'/*.sig*'))[-1]\n"
      "d=open(f,'rb').read()\n"
      "assert d[0]==0x30\n"
      "n=d[1]\n"
      "if n<0x80: L=2+n\n"
      "else:\n"
      "  k=n&0x7f; L=2+k+int.from_bytes(d[2:2+k],'big')\n"
      "open(sys.argv[1]+'/sig.der','wb').write(d[:L])\n"
      "b=open(sys.argv[2],'rb').read()\n"
      "r=[int(x) for x in sys.argv[3:]]\n"
      "open(sys.argv[1]+'/ranges.bin','wb').write(b[r[0]:r[1]]+b[r[2]:r[2]+r[3]])\n";
  ASSERT_EQ(0, Sh("python3 -c " + Q(cut) + " " + Q(work) + " " + Q(output) + " " +
                      std::to_string(range[0]) + " " + std::to_string(range[1]) + " " +
                      std::to_string(range[2]) + " " + std::to_string(range[3]),
                  &out))
      << out;
  // An independent check of the cryptography: the detached CMS against the joined ranges, with the
  // chain ending at the test root. Without -binary openssl would translate line endings in the
  // content and the digest would no longer match.
  EXPECT_EQ(
      0, Sh("openssl cms -verify -binary -inform DER -in " + Q(work + "/sig.der") + " -content " +
                Q(work + "/ranges.bin") + " -CAfile " + Q(p.root) + " -purpose any -out /dev/null",
            &out))
      << out;
}

// Keys of a compact JSON object in the order written.
std::vector<std::string> KeysInOrder(const std::string& json) {
  std::vector<std::string> keys;
  // The raw text is searched because a QJsonObject sorts its keys, which would hide the order
  // being tested. Only keys directly after '{' or ',' are found, so a payload written with spaces
  // yields an empty list, which CheckPayloads reports as a failure.
  QRegularExpression re("[{,]\"([a-z_]+)\":");
  auto it = re.globalMatch(QString::fromStdString(json));
  while (it.hasNext()) keys.push_back(it.next().captured(1).toStdString());
  return keys;
}

// Meant for a reader that has signed once: Payload returns the first event of a name, while
// SignatureObject finds the newest value in the file. After two signings the two would belong to
// different signatures.
void CheckPayloads(const sign_reader& reader, const std::string& output) {
  std::string started = reader.Payload("signatureStarted");
  std::string finished = reader.Payload("signatureFinished");
  for (const std::string& payload : {started, finished}) {
    std::string out;
    // printf %s keeps backslashes in the payload as they are, where a format string would
    // interpret them. jq -e also fails on null and on false, so the payload must be real content
    // and not merely parse.
    EXPECT_EQ(0, Sh("printf %s " + Q(payload) + " | jq -e . >/dev/null", &out)) << payload;
    std::vector<std::string> keys = KeysInOrder(payload);
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, keys) << payload;
    EXPECT_FALSE(keys.empty());
  }
  // The started payload ends with a newline. The empty case is tested first because back() on an
  // empty string is undefined.
  EXPECT_EQ('\n', started.empty() ? 0 : started.back());
  QJsonObject f = sgsign::Json(finished);
  int obj = SignatureObject(output);
  std::string shown;
  Sh("qpdf --show-object=" + std::to_string(obj) + " " + Q(output), &shown);
  EXPECT_NE(std::string::npos, shown.find("/Reason (" + f["reason"].toString().toStdString() + ")"))
      << shown;
  EXPECT_NE(std::string::npos, shown.find("/Name (" + f["signer"].toString().toStdString() + ")"))
      << shown;
  std::string hex = f["signature"].toString().toStdString();
  // An empty string would be found in any text, so the length is checked before the search below
  // means something. qpdf prints the binary Contents as lower-case hex, hence the conversion. The
  // closing '>' is left out of the search, since zero padding may follow the digits in the file.
  EXPECT_GT(hex.size(), 1000u);
  std::string lower;
  for (char c : hex) lower += static_cast<char>(tolower(c));
  EXPECT_NE(std::string::npos, shown.find("/Contents <" + lower)) << "Contents differ";
  EXPECT_EQ(QString("Signer"), f["signer"].toString());
}

// ------------------------------------------------------------ the patch

// A 50,000-byte image with the value object at 990: Contents at 1000.
std::vector<unsigned char> PatchImage(std::string* object) {
  std::string body(50000, 'x');
  // Repeatable filler made of the letters a to z. It holds no slash, parenthesis or digit, so
  // neither placeholder can turn up outside the object, and a byte moved by mistake changes the
  // digest.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7919) % 26);
  *object = "/Contents (" + std::string(20480, '0') +
            ") /ByteRange (1234567890123456789012345678901234) >>";
  // "/Contents " is ten characters, so an object placed at 990 has its opening parenthesis at
  // exactly 1000. The ByteRange placeholder is 34 digits and two parentheses, 36 characters, the
  // room the final array has to fit in.
  body.replace(1000 - 10, object->size(), *object);
  return std::vector<unsigned char>(body.begin(), body.end());
}

std::string Sha256(const std::string& data) {
  // Raw 32 bytes, not hex, so that the result compares directly with what the signer callback
  // receives.
  return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
      .toStdString();
}

TEST(SignPatch, FiftyThousandBytesWithContentsAtOneThousand) {
  std::string object;
  std::vector<unsigned char> buffer = PatchImage(&object);
  ASSERT_EQ('(', buffer[1000]);
  std::string digest;
  // Stands in for a seal: it keeps the digest it is handed and answers with eight fixed hex
  // digits. The digest comes without a length, so 32 bytes are taken, the size of SHA-256.
  // Returning 1 reports success.
  SG_RangeSigner signer = [&digest](const unsigned char* d, std::string* hex) {
    digest.assign(reinterpret_cast<const char*>(d), 32);
    *hex = "3082ABCD";
    return 1;
  };
  QString error;
  ASSERT_EQ(1, SG_PatchPlaceholders(buffer.data(), 50000, 990, 990 + object.size(), 20480, signer,
                                    &error))
      << error.toStdString();
  std::string out(buffer.begin(), buffer.end());
  // The parentheses of the placeholder become the angle brackets of a hex string, and the unused
  // digits stay zero. Nothing changes length, since a shift would make the offsets in the file
  // wrong.
  EXPECT_EQ('<', out[1000]);
  EXPECT_EQ('>', out[1000 + 20481]);
  EXPECT_EQ("3082ABCD0000", out.substr(1001, 12));
  size_t r = out.find("/ByteRange ") + 11;
  // Contents opens at 1000, the second range starts at 1000 + 20482 = 21482, and 50000 - 21482 =
  // 28518 bytes are left. The array takes 20 of the 36 characters, so 16 spaces follow and " >>"
  // stays where it was.
  std::string range = "[0 1000 21482 28518]";
  EXPECT_EQ(range, out.substr(r, range.size()));
  EXPECT_EQ(std::string(36 - range.size(), ' '), out.substr(r + range.size(), 36 - range.size()));
  EXPECT_EQ(" >>", out.substr(r + 36, 3));
  EXPECT_EQ(50000u, out.size());
  // The digest covers both ranges as written, the patched range included.
  EXPECT_EQ(Sha256(out.substr(0, 1000) + out.substr(21482)), digest);
}

// The written file is read in chunks far smaller than it: whatever the
// chunk, the file ends byte-equal to the image patched whole and the digest
// is the one over the written ranges.
TEST(SignPatch, FileReadInChunksMatchesTheWholeImage) {
  std::string object;
  std::vector<unsigned char> image = PatchImage(&object);
  std::string wholeDigest;
  SG_RangeSigner signer = [&wholeDigest](const unsigned char* d, std::string* hex) {
    wholeDigest.assign(reinterpret_cast<const char*>(d), 32);
    *hex = "3082ABCD";
    return 1;
  };
  // The reference is patched in a copy; `image` must keep its placeholders because each chunk size
  // below starts from it.
  std::vector<unsigned char> whole = image;
  QString error;
  ASSERT_EQ(1, SG_PatchPlaceholders(whole.data(), 50000, 990, 990 + object.size(), 20480, signer,
                                    &error));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Chunks of one byte, odd sizes that split the ranges and the byte range
  // placeholder, one that holds the first range exactly, and the default.
  for (unsigned chunk : {1u, 7u, 1000u, 4093u, 21000u, 65536u, unsigned(SG_HASH_CHUNK)}) {
    SCOPED_TRACE(chunk);
    QString path = dir.filePath(QString("chunk-%1.pdf").arg(chunk));
    {
      // The inner block closes and so flushes the file before SG_PatchFile works on it by path.
      // The file is new for each chunk size, since the patch changes it in place.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    std::string digest;
    SG_RangeSigner chunks = [&digest](const unsigned char* d, std::string* hex) {
      digest.assign(reinterpret_cast<const char*>(d), 32);
      *hex = "3082ABCD";
      return 1;
    };
    // The window read may run past the object, as when its size is unknown.
    ASSERT_EQ(1, SG_PatchFile(path, 990, 990 + object.size() + 5000, 20480, chunks, &error, chunk))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray written = f.readAll();
    EXPECT_TRUE(written == QByteArray(reinterpret_cast<const char*>(whole.data()),
                                      static_cast<int>(whole.size())));
    EXPECT_EQ(wholeDigest, digest);
  }
}

// A signing that fails leaves the written file as it was: nothing half
// patched is claimed as signed.
TEST(SignPatch, FailedFilePatchWritesNothing) {
  std::string object;
  std::vector<unsigned char> image = PatchImage(&object);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString path = dir.filePath("refused.pdf");
  QByteArray original(reinterpret_cast<const char*>(image.data()), static_cast<int>(image.size()));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  QString error;
  SG_RangeSigner refuses = [](const unsigned char*, std::string*) { return 0; };
  // The byte range is part of what is hashed, so it has to be worked out before the signer is
  // asked. When the signer then refuses, that range must not have reached the file yet; the
  // comparison at the end would show it.
  EXPECT_EQ(0, SG_PatchFile(path, 990, 990 + object.size(), 20480, refuses, &error, 4096));
  EXPECT_FALSE(error.isEmpty());
  // A path that cannot be opened must give 0 as well. `error` still holds the text of the refusal
  // before, so this line tests the return value alone.
  EXPECT_EQ(0, SG_PatchFile(dir.filePath("missing.pdf"), 990, 990 + object.size(), 20480, refuses,
                            &error, 4096));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll() == original);
}

TEST(SignPatch, RefusesWhatCannotBeSigned) {
  struct row {
    const char* name;
    std::string object;
    int hexLength;  // 0: the signer fails
  };
  std::string zeros(20480, '0');
  std::string range = " /ByteRange (1234567890123456789012345678901234)";
  // The first three rows break a placeholder and must be refused even though their signer would
  // answer; the short one has 20480 - 10 = 20470 digits. The last two have proper placeholders and
  // a signer that fails or that returns 20482 digits, one byte more than the room.
  std::vector<row> rows = {
      {"no Contents", "/Other (x)" + range, 8},
      {"short Contents", "/Contents (" + zeros.substr(10) + ")" + range, 8},
      {"no ByteRange", "/Contents (" + zeros + ") /Other (1)", 8},
      {"token refuses", "/Contents (" + zeros + ")" + range, 0},
      {"over 20480 digits", "/Contents (" + zeros + ")" + range, 20482},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // "%PDF " is five characters, which is why the object's bounds below are 5 and 5 + its size.
    // The text after it shows that bytes follow the object.
    std::string body = "%PDF " + r.object + " endobj trailer";
    std::vector<unsigned char> buffer(body.begin(), body.end());
    int length = r.hexLength;
    SG_RangeSigner signer = [length](const unsigned char*, std::string* hex) {
      if (!length) return 0;
      *hex = std::string(length, 'A');
      return 1;
    };
    QString error;
    EXPECT_EQ(0, SG_PatchPlaceholders(buffer.data(), buffer.size(), 5, 5 + r.object.size(), 20480,
                                      signer, &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

// ------------------------------------------------------------ end to end

// Saves `in` with a changed text field `count` times (incremental
// revisions); the path of the result.
std::string WithRevisions(const std::string& in, int count, const std::string& name) {
  std::string path = vxtest::ScratchDir() + "/" + name;
  Shell("cp " + Q(in) + " " + Q(path));
  // Each round opens the file the round before left, so the revisions stack up. A count of 0 gives
  // a plain copy.
  for (int i = 0; i < count; ++i) {
    sgtest::sg_doc d(path);
    CRF_InterForm* interForm = RF_GetInterForm(d.doc());
    pdf_form_field* field = interForm->GetPDFInterForm()->GetField(0, W("a"));
    EXPECT_TRUE(field);
    if (field) field->SetFieldValue(W("rev" + std::to_string(i)));
    // Without this the save need not keep the earlier bytes, and the file would not gain a
    // revision on top of the old ones.
    d.doc()->EnableIncreamentalSave(1);
    // The document is still open on `path` here, so the save goes to a neighbouring name and is
    // moved into place afterwards.
    std::string next = path + ".next";
    EXPECT_TRUE(d.doc()->SaveAs(W(next).c_str(), 0));
    Shell("mv " + Q(next) + " " + Q(path));
  }
  return path;
}

struct e2e_case {
  const char* name;
  bool byField;
  int revisions;
  bool objectStreams;
  bool certify;
  int permission;
  bool visible;
};

class SignEndToEnd : public ::testing::TestWithParam<e2e_case> {};

TEST_P(SignEndToEnd, OutsideToolsAgree) {
  const e2e_case& c = GetParam();
  std::string base =
      Fixture(std::string(c.name) + ".base.pdf", c.byField ? "form" : "form --nosig");
  std::string input = WithRevisions(base, c.revisions, std::string(c.name) + ".pdf");
  // qpdf rewrites the file as a whole here, with objects packed into streams, so this comes after
  // the revisions and before the copy that the signed file is compared with.
  if (c.objectStreams) {
    std::string packed = input + ".os.pdf";
    Shell("qpdf --object-streams=generate " + Q(input) + " " + Q(packed));
    input = packed;
  }
  // Taken before the reader opens the file: the signed revision ends up under the input's own
  // path, so afterwards the input no longer exists in its unsigned form.
  const std::string original = input + ".orig";
  Shell("cp " + Q(input) + " " + Q(original));
  env e(input);
  ASSERT_TRUE(e.doc);
  e.pick.visible = c.visible;
  e.pick.permission = c.permission;
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  // The order is left, right, bottom, top: from 60 to 200 across and from 130 to 180 upward.
  pdf_rect rect(60, 200, 130, 180);
  int result = c.byField   ? e.module()->AddSignSignatureByField(view, e.sig("sig"))
               : c.certify ? e.module()->AddCertifySignature(view, rect)
                           : e.module()->AddSignSignature(view, rect);
  ASSERT_EQ(1, result);
  // Signing reopens the document. The counts and the path are read after this call, because until
  // then e.doc may point at the document that was replaced.
  e.Settle();
  EXPECT_EQ(1, e.reader.reopens);
  EXPECT_EQ(1, e.reader.Count("signatureStarted"));
  EXPECT_EQ(1, e.reader.Count("signatureFinished"));
  // The user's file holds the signed revision.
  std::string output = e.current_path();
  ASSERT_EQ(input, output);
  CheckSignedFile(original, output);
  CheckPayloads(e.reader, output);
  if (c.certify) {
    // Perms -> DocMDP -> the value's Reference -> TransformParams P.
    std::string script = vxtest::ScratchDir() + "/perms.py";
    // get() follows a reference such as "12 0 R" to that object's value and returns anything else
    // as it is, so the walk works whether a dictionary was written directly or as its own object.
    // Element 1 of "qpdf" is the object map in version 2 of qpdf's JSON.
    vxtest::WriteFile(
        script,
        "import json,subprocess,sys\n"
        "j=json.loads(subprocess.run(['qpdf','--json',sys.argv[1]],"
        "capture_output=True).stdout)\n"
        "objs=j['qpdf'][1]\n"
        "def get(r):\n"
        "  if isinstance(r,str) and r.endswith(' R'): return objs['obj:'+r]['value']\n"
        "  return r\n"
        "root=get(objs['trailer']['value']['/Root'])\n"
        "v=get(get(root['/Perms'])['/DocMDP'])\n"
        "ref=get(get(v['/Reference'])[0])\n"
        "print(get(ref['/TransformParams'])['/P'])\n");
    std::string out;
    Sh("python3 " + Q(script) + " " + Q(output), &out);
    EXPECT_EQ(std::to_string(c.permission) + "\n", out);
    EXPECT_NE(std::string::npos, FileBytes(output).find("/RZBH")) << "no certification number";
  }
}

// A certification by our signing on a form with an empty signature field,
// then one more step: signing that field with a face, dragging a new
// signature field with the sign tool, or an update that adds an object
// nothing refers to. Level 2 permits signing the fields the form has, never
// a new one, so the sign tool refuses it before anything is written; level
// 1 permits nothing. Our verdicts beside pdfsig's digests.
enum after_step : int { SIGN_EXISTING, DRAG_NEW_FIELD, ADD_ORPHAN };

// The expectations depend on each other. A refused step leaves only the certification, unchanged
// and counted once by pdfsig. In "cert1field" the signing goes through and pdfsig counts two valid
// signatures, yet the certification reads as not permitted, because level 1 allows no such change.
struct after_certify_case {
  const char* name;
  int permission;
  int certifyVisible;
  after_step step;
  int refused;  // the step refuses and the file stays byte for byte
  int check;    // the modification check of the certification afterwards
  int valid;    // the "Signature is Valid." lines of pdfsig
};

class SignAfterCertify : public ::testing::TestWithParam<after_certify_case> {};

std::string IncrementScript() {
  return vxtest::TestSource("reader/modules/Signature/sg_increment.py");
}

TEST_P(SignAfterCertify, CertificationKeepsItsVerdict) {
  const after_certify_case& c = GetParam();
  std::string input = Fixture(std::string(c.name) + ".base.pdf", "form");
  std::string output = vxtest::ScratchDir() + "/" + c.name + ".signed.pdf";
  {
    env e(input);
    ASSERT_TRUE(e.doc);
    e.pick.permission = c.permission;
    e.pick.visible = c.certifyVisible;
    ASSERT_EQ(1, e.module()->AddCertifySignature(e.page_view(0), pdf_rect(20, 90, 260, 280)));
    e.Settle();
    std::string certified = e.current_path();
    ASSERT_NE(std::string::npos, FileBytes(certified).find("/DocMDP"));
    std::string kept = vxtest::ScratchDir() + "/" + c.name + ".certified.pdf";
    // The reference for the refused rows, copied before the second step runs, since that step
    // works on the certified file itself.
    Shell("cp " + Q(certified) + " " + Q(kept));
    e.pick.visible = 1;
    e.pick.reason = L"Reviewed";
    e.boxes.clear();
    size_t dialogs = e.dialogs.size();
    if (c.step == SIGN_EXISTING) {
      ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("sig")));
    } else if (c.step == DRAG_NEW_FIELD) {
      // The sign tool as a user drags it.
      RF_ToolHandlerFactory factory = e.reader.GetToolHandlerFactoryByName("tool_sign");
      ASSERT_TRUE(factory);
      IRF_ToolHandler* tool = factory(e.doc);
      ASSERT_TRUE(tool);
      e.doc->RegisterToolHandler(tool);
      e.doc->SetCurrentToolHandler(tool);
      // Fetched again after Settle, which builds a new view; a page view kept from before the
      // certification would be gone. The drag runs in page points from (120, 280) to (190, 255),
      // each converted to the view's pixels.
      CRF_PageView* view = e.page_view(0);
      _RF_PointerInfo info{};
      tool->OnLButtonDown(view, info, view->ViewPointFromDocPoint(vx_gpoint(120, 280)));
      tool->OnMouseMove(view, info, view->ViewPointFromDocPoint(vx_gpoint(150, 270)));
      // The release counts as handled in the refused rows too. A refusal shows in the message box
      // and in the unchanged file, not in this return value.
      EXPECT_EQ(1, tool->OnLButtonUp(view, info, view->ViewPointFromDocPoint(vx_gpoint(190, 255))));
    }
    e.Settle();
    if (c.refused) {
      EXPECT_EQ(dialogs, e.dialogs.size()) << "a refused signing asks nothing";
      ASSERT_EQ(1u, e.boxes.size());
      EXPECT_NE(std::string::npos, e.boxes[0].find("certified")) << e.boxes[0];
      EXPECT_EQ(certified, e.current_path());
      std::string out;
      EXPECT_EQ(0, Sh("cmp " + Q(kept) + " " + Q(certified), &out)) << out;
      // The one event belongs to the certification; a refused signing must not announce another.
      EXPECT_EQ(1, e.reader.Count("signatureFinished"));
    } else {
      // The message is built on failure alone, so boxes[0] is not touched while the list is empty.
      EXPECT_TRUE(e.boxes.empty()) << e.boxes[0];
    }
    // The signed file goes with the reader that made it: keep a copy.
    Shell("cp " + Q(e.current_path()) + " " + Q(output));
  }
  // 0 stands for "no object added", which is unambiguous because object number 0 is not usable for
  // a real object in a PDF.
  uint32_t orphan = 0;
  if (c.step == ADD_ORPHAN) {
    std::string out;
    ASSERT_EQ(0, Sh("python3 " + Q(IncrementScript()) + " " + Q(output) + " " +
                        Q(output + ".orphan") + " new " + Q("<< /Note (left behind) >>"),
                    &out))
        << out;
    Shell("mv " + Q(output + ".orphan") + " " + Q(output));
    // PCRE keeps its backtracking on the heap; std::regex recursed once per
    // digit of the signature's zero padding and ran out of stack.
    std::string bytes = FileBytes(output);
    // Latin-1 maps each byte to one character, so binary stream data passes through without loss
    // or decoding errors. The captured number is what the detector must report further down.
    QRegularExpressionMatch m = QRegularExpression("(\\d+) 0 obj\\s*<< /Note \\(left behind\\) >>")
                                    .match(QString::fromLatin1(bytes.data(), (int)bytes.size()));
    ASSERT_TRUE(m.hasMatch()) << "no object added";
    orphan = m.captured(1).toUInt();
  }

  // The saved copy is opened by a different reader, so no state of the signing one can influence
  // the verdicts.
  sgtest::sg_doc d(output);
  ASSERT_TRUE(d.doc());
  // The signer trusted as the reader's own store would hold it.
  for (const std::string& cert : {Pki().root, Pki().dir + "/signer.pem"}) {
    std::string pem = FileBytes(cert);
    d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
  }
  int certifications = 0, approvals = 0;
  for (CSG_SignatureField* field : d.sigs()->GetAllSignatures()) {
    // The field "sig" stays empty in the drag and orphan rows; it has no value to verify.
    if (!field->IsSigned()) continue;
    CSG_SignatureV* value = field->GetSignature();
    // The verification comes first because the result object is read back afterwards as the last
    // one checked. Its signature and certificate statuses are separate from m_nResult, which also
    // reflects later changes to the document.
    SG_Verify(value, d.module(), 0);
    CSG_VerifyResult* r = SG_GetLastCheckedResult(value);
    ASSERT_TRUE(r);
    EXPECT_EQ(0, r->m_nSignatureStatus);
    EXPECT_EQ(0, r->m_nCertStatus);
    // A new detector for each field, so the reasons, unreached objects and unknown-change flag
    // read below come from this one check.
    CSG_ModifyDetector detector;
    int check = detector.CheckVersion(d.doc(), field);
    std::string why;
    for (const std::string& reason : detector.GetUnknownReasons()) why += reason + "; ";
    if (!value->IsCertifiable()) {
      // The approval: nothing after it.
      ++approvals;
      EXPECT_EQ(SG_CHECK_UNCHANGED, check) << why;
      EXPECT_EQ(SG_RESULT_VALID, r->m_nResult);
      continue;
    }
    ++certifications;
    EXPECT_EQ(c.permission, r->m_nDocMDP);
    EXPECT_EQ(c.check, check) << why;
    // Where the level permits the step, all of it is accounted for.
    if (c.check != SG_CHECK_NOT_PERMITTED) {
      EXPECT_FALSE(detector.IsUnknownChange()) << why;
    }
    // Our signing leaves no object behind that nothing refers to; an
    // update that does is passed over.
    std::vector<uint32_t> expected;
    // Empty in the rows that add nothing, so there the comparison demands that our own signing
    // leaves no unreferenced object. In the orphan row the list must hold exactly the added
    // number.
    if (orphan) expected.push_back(orphan);
    EXPECT_EQ(expected, detector.GetUnreachedObjects());
    // The detector's answer and the overall result have to agree: not permitted gives altered,
    // unchanged gives valid, and permitted gives permitted.
    if (c.check == SG_CHECK_NOT_PERMITTED) {
      EXPECT_EQ(SG_RESULT_ALTERED, r->m_nResult);
    } else {
      EXPECT_EQ(c.check == SG_CHECK_UNCHANGED ? SG_RESULT_VALID : SG_RESULT_PERMITTED,
                r->m_nResult);
    }
  }
  EXPECT_EQ(1, certifications);
  // One of pdfsig's valid signatures is the certification, the rest are approvals: "cert3drag"
  // expects 2 - 1 = 1, "cert2orphan" 1 - 1 = 0. The count also catches a loop that skipped a
  // signature.
  EXPECT_EQ(c.valid - 1, approvals);

  // pdfsig checks the signed bytes only: valid also where our check finds
  // the certifier's level broken.
  std::string out;
  Sh("pdfsig -nssdir " + Q("sql:" + Pki().dir + "/nss") + " " + Q(output), &out);
  size_t valid = 0;
  for (size_t at = out.find("Signature is Valid."); at != std::string::npos;
       at = out.find("Signature is Valid.", at + 1))
    ++valid;
  EXPECT_EQ((size_t)c.valid, valid) << out;
  EXPECT_EQ(std::string::npos, out.find("Signature is Invalid")) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SignAfterCertify,
    ::testing::Values(
        after_certify_case{"cert2field", 2, 0, SIGN_EXISTING, 0, SG_CHECK_PERMITTED, 2},
        after_certify_case{"cert2faceField", 2, 1, SIGN_EXISTING, 0, SG_CHECK_PERMITTED, 2},
        after_certify_case{"cert1field", 1, 0, SIGN_EXISTING, 0, SG_CHECK_NOT_PERMITTED, 2},
        after_certify_case{"cert2drag", 2, 1, DRAG_NEW_FIELD, 1, SG_CHECK_UNCHANGED, 1},
        after_certify_case{"cert1drag", 1, 0, DRAG_NEW_FIELD, 1, SG_CHECK_UNCHANGED, 1},
        after_certify_case{"cert3drag", 3, 0, DRAG_NEW_FIELD, 0, SG_CHECK_PERMITTED, 2},
        after_certify_case{"cert2orphan", 2, 0, ADD_ORPHAN, 0, SG_CHECK_PERMITTED, 1}),
    [](const ::testing::TestParamInfo<after_certify_case>& info) {
      // googletest takes the name as part of the test's name, so it must be unique and made of
      // letters, digits and underscores; a hyphen, as in the token seal rows, would not do here.
      return std::string(info.param.name);
    });

// The reader's own work on a certified form, done through the commands the
// page and the review tool use: the file marked not applicable or void,
// and a review callout. Each is a signing the certifier's level allows,
// and the certification reads as changed in an allowed way, never as
// altered.
TEST(SignAfterCertify, ReaderWorkflowIsAllowed) {
  enum kind : int { FILE_NA, FILE_VOID, REVIEW };
  // Level 1 is listed for each kind of step on purpose. An ordinary approval at level 1 reads as
  // not permitted in "cert1field", while these three steps must read as permitted at both levels.
  struct row {
    const char* name;
    int permission;
    kind step;
  } rows[] = {
      {"wf_na1", 1, FILE_NA},     {"wf_na2", 2, FILE_NA},    {"wf_void1", 1, FILE_VOID},
      {"wf_void2", 2, FILE_VOID}, {"wf_review2", 2, REVIEW}, {"wf_review1", 1, REVIEW},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string input = Fixture(std::string(r.name) + ".base.pdf", "form --readonly b");
    std::string output = vxtest::ScratchDir() + "/" + r.name + ".done.pdf";
    {
      env e(input);
      ASSERT_TRUE(e.doc);
      e.pick.permission = r.permission;
      e.pick.visible = 0;
      ASSERT_EQ(1, e.module()->AddCertifySignature(e.page_view(0), pdf_rect(20, 90, 260, 280)));
      e.Settle();
      ASSERT_NE(std::string::npos, FileBytes(e.current_path()).find("/DocMDP"));
      e.pick.visible = 1;
      int done = 0;
      if (r.step == FILE_NA) {
        done =
            e.module()->AddFileNASignature(e.page_view(0), true, L"not done", "secret", QString());
      } else if (r.step == FILE_VOID) {
        done = e.module()->AddFileVoidSignature(e.page_view(0), true, L"entered twice", "secret",
                                                QString());
      } else {
        CRF_PageView* view = e.page_view(0);
        ASSERT_TRUE(view);
        // Shows the 300-point page at one pixel per point, the scale at which the reviewed text is
        // then measured through this view.
        view->SetPageViewRect(vx_rect(0, 0, 300, 300));
        CRF_InterForm* form = RF_GetInterForm(e.doc);
        pdf_form_field* f = form->GetPDFInterForm()->GetField(0, sgtest::W("b"));
        ASSERT_TRUE(f);
        CRF_Widget* reviewed =
            dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(f->GetControl(0)->GetWidget()));
        ASSERT_TRUE(reviewed);
        vx_array_tmpl<tag_RectPointInfo> quads;
        CSG_ReviewToolHandler::CalculatePagePointArray(view, reviewed, quads);
        done =
            e.module()->AddReviewSignature(view, vx_gpoint(150, 210), pdf_rect(40, 200, 120, 160),
                                           reviewed->GetFormControl(), quads);
      }
      ASSERT_EQ(1, done);
      e.Settle();
      Shell("cp " + Q(e.current_path()) + " " + Q(output));
    }
    sgtest::sg_doc d(output);
    ASSERT_TRUE(d.doc());
    for (const std::string& cert : {Pki().root, Pki().dir + "/signer.pem"}) {
      std::string pem = FileBytes(cert);
      d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
    }
    int certifications = 0, others = 0;
    for (CSG_SignatureField* field : d.sigs()->GetAllSignatures()) {
      if (!field->IsSigned()) continue;
      CSG_SignatureV* value = field->GetSignature();
      SG_Verify(value, d.module(), 0);
      CSG_VerifyResult* result = SG_GetLastCheckedResult(value);
      ASSERT_TRUE(result);
      EXPECT_EQ(0, result->m_nSignatureStatus);
      EXPECT_EQ(0, result->m_nCertStatus);
      if (!value->IsCertifiable()) {
        // The newest signature: nothing after it.
        ++others;
        EXPECT_EQ(SG_RESULT_VALID, result->m_nResult);
        continue;
      }
      ++certifications;
      CSG_ModifyDetector detector;
      int check = detector.CheckVersion(d.doc(), field);
      std::string why;
      for (const std::string& reason : detector.GetUnknownReasons()) why += reason + "; ";
      EXPECT_EQ(r.permission, result->m_nDocMDP);
      EXPECT_EQ(SG_CHECK_PERMITTED, check) << why;
      EXPECT_FALSE(detector.IsUnknownChange()) << why;
      EXPECT_EQ(SG_RESULT_PERMITTED, result->m_nResult);
      EXPECT_TRUE(detector.GetCreatedFields().empty());
    }
    EXPECT_EQ(1, certifications);
    // Proves that the step really signed. Without a second signature the checks on the
    // certification would say nothing about the workflow.
    EXPECT_EQ(1, others);
  }
}

// An authority that does not answer leaves the signature without a stamp,
// still valid.
TEST(SignTimeStamp, AuthorityDownStillSigns) {
  std::string input = Fixture("tsadown.pdf", "form");
  env e(input);
  RF_TimeStampServer down;
  down.url = "http://127.0.0.1:9/tsa";
  CSG_SignatureSigner::SetTimeStampServer(&down);
  int result = e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig"));
  // The setting is static and takes the address of a local, so it is cleared before the first
  // ASSERT can leave the test. Otherwise later tests would sign with a pointer to an object that
  // no longer exists.
  CSG_SignatureSigner::SetTimeStampServer(nullptr);
  ASSERT_EQ(1, result);
  e.Settle();
  CheckSignedFile(input, e.current_path());
  std::string out;
  Sh("pdfsig " + Q(e.current_path()), &out);
  EXPECT_EQ(std::string::npos, out.find("Timestamp")) << out;
}

// The time-stamp token of the newest signature: the CMS cut from the file's
// Contents, walked down to the SignerInfo's unsigned attribute
// id-aa-timeStampToken; writes "token.der" and "signature.bin" (the
// SignerInfo's signature, what the token stamps) into `dir`. Empty output
// when there is none.
std::string ExtractStampToken(const std::string& signedFile, const std::string& dir) {
  // tlv() returns a tag with the start and end of its content; kids() lists the elements inside a
  // range, each with its own start as well. The walk stays within the outer length, so padding is
  // ignored. The last SET (0x31) of SignedData holds the signer infos, the last OCTET STRING
  // (0x04) of a SignerInfo is the signature, and 0xa1 marks the unsigned attributes.
  std::string script = dir + "/token.py";
  vxtest::WriteFile(script,
                    "import re,sys\n"
                    "d=open(sys.argv[1],'rb').read()\n"
                    "m=list(re.finditer(rb'/Contents *<([0-9A-Fa-f]+)>',d))[-1]\n"
                    "cms=bytes.fromhex(m.group(1).decode())\n"
                    "def tlv(b,at):\n"
                    "  tag=b[at]; n=b[at+1]; at+=2\n"
                    "  if n&0x80:\n"
                    "    k=n&0x7f; n=int.from_bytes(b[at:at+k],'big'); at+=k\n"
                    "  return tag,at,at+n\n"
                    "def kids(b,start,end):\n"
                    "  out=[]\n"
                    "  while start<end:\n"
                    "    t,s,e=tlv(b,start); out.append((t,start,s,e)); start=e\n"
                    "  return out\n"
                    "t,s,e=tlv(cms,0)\n"
                    "ci=kids(cms,s,e)\n"
                    "t,s,e=tlv(cms,ci[1][2])\n"  // [0] EXPLICIT -> SignedData
                    "sd=kids(cms,s,e)\n"
                    "infos=[k for k in sd if k[0]==0x31][-1]\n"
                    "si=kids(cms,infos[2],infos[3])[-1]\n"
                    "fields=kids(cms,si[2],si[3])\n"
                    "sig=[f for f in fields if f[0]==0x04][-1]\n"
                    "open(sys.argv[2]+'/signature.bin','wb').write(cms[sig[2]:sig[3]])\n"
                    "oid=bytes.fromhex('060b2a864886f70d010910020e')\n"
                    "for f in fields:\n"
                    "  if f[0]!=0xa1: continue\n"
                    "  for a in kids(cms,f[2],f[3]):\n"
                    "    parts=kids(cms,a[2],a[3])\n"
                    "    if cms[parts[0][1]:parts[0][3]]==oid:\n"
                    "      tok=kids(cms,parts[1][2],parts[1][3])[0]\n"
                    "      open(sys.argv[2]+'/token.der','wb').write(cms[tok[1]:tok[3]])\n"
                    "      print('token')\n");
  std::string out;
  // The script also exits with 0 when the signature has no token. The caller tells the two cases
  // apart by the output, "token" or nothing.
  EXPECT_EQ(0, Sh("python3 " + Q(script) + " " + Q(signedFile) + " " + Q(dir), &out)) << out;
  return out;
}

// A time-stamp authority under the test root that answers: the signature
// carries its token, which openssl ts -verify accepts over the SignerInfo's
// signature; pdfsig still finds the signature valid.
TEST(SignTimeStamp, AuthorityUpStampsTheSignature) {
  const pki& p = Pki();
  // ts.cnf is written last, so its presence means that the key and certificate are complete and a
  // repeated run can stop early. The certificate needs timeStamping as its critical extended key
  // usage, or openssl ts -verify would reject the token.
  std::string make =
      "set -e; cd " + Q(p.dir) +
      "; [ -f ts.cnf ] && exit 0;"
      "openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj /CN=Test\\ TSA "
      "2>/dev/null;"
      "printf 'basicConstraints=CA:false\\nkeyUsage=critical,digitalSignature\\n"
      "extendedKeyUsage=critical,timeStamping\\n' > tsa.ext;"
      "openssl x509 -req -in tsa.csr -CA root.pem -CAkey root.key -CAcreateserial -out tsa.pem "
      "-days 20 -extfile tsa.ext 2>/dev/null;"
      "echo 01 > tsaserial;"
      "printf '[ tsa ]\\ndefault_tsa = t\\n[ t ]\\nserial = %s/tsaserial\\nsigner_cert = "
      "%s/tsa.pem\\nsigner_key = %s/tsa.key\\nsigner_digest = sha256\\ndefault_policy = "
      "1.2.3.4.1\\ndigests = sha256\\ness_cert_id_alg = sha256\\n' \"$PWD\" \"$PWD\" \"$PWD\" "
      "> ts.cnf";
  ASSERT_EQ(0, vxtest::RunCommand("bash -c " + Q(make)));
  QProcess authority;
  std::string standIn = vxtest::TestSource("reader/framework/security/tsa_stand_in.py");
  authority.start("python3",
                  {QString::fromStdString(standIn), QString::fromStdString(p.dir), "good"});
  ASSERT_TRUE(authority.waitForStarted(10000));
  QByteArray first;
  // Waits up to 100 times 100 ms, about ten seconds, for a complete first line. The output can
  // arrive in pieces, so it is collected until the newline; "PORT 40123" then gives 40123 once the
  // five leading characters are dropped.
  for (int i = 0; i < 100 && !first.contains('\n'); ++i) {
    authority.waitForReadyRead(100);
    first += authority.readAllStandardOutput();
  }
  ASSERT_TRUE(first.startsWith("PORT ")) << first.constData();
  int port = first.mid(5).trimmed().toInt();

  std::string input = Fixture("tsaup.pdf", "form");
  std::string output;
  {
    env e(input);
    RF_TimeStampServer up;
    up.url = QString("http://127.0.0.1:%1/tsa").arg(port);
    CSG_SignatureSigner::SetTimeStampServer(&up);
    int result = e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig"));
    CSG_SignatureSigner::SetTimeStampServer(nullptr);
    ASSERT_EQ(1, result);
    e.Settle();
    output = e.current_path();
    CheckSignedFile(input, output);
    // The stamp's copy lives no longer than the document: keep one.
    Shell("cp " + Q(output) + " " + Q(output + ".kept.pdf"));
    output += ".kept.pdf";
  }
  // The token is checked offline from the kept copy, so the authority is no longer needed. If an
  // ASSERT leaves the test earlier, the QProcess destructor ends the process.
  authority.kill();
  authority.waitForFinished(5000);
  std::string work = vxtest::ScratchDir() + "/tsaup";
  // The directory must exist before ExtractStampToken runs, as the script itself is written into
  // it. Emptying it keeps a token from an earlier run from being verified in place of a missing
  // one.
  Shell("rm -rf " + Q(work) + " && mkdir -p " + Q(work));
  ASSERT_EQ("token\n", ExtractStampToken(output, work)) << "no time-stamp token";
  std::string out;
  Sh("pdfsig -nssdir sql:" + Q(p.dir + "/nss") + " " + Q(output), &out);
  EXPECT_NE(std::string::npos, out.find("Signature is Valid.")) << out;
  // -token_in is needed because the file holds the bare token, not a whole time-stamp reply. The
  // data is the signature value of the SignerInfo, not the document, since that is what such a
  // stamp covers.
  EXPECT_EQ(0, Sh("openssl ts -verify -in " + Q(work + "/token.der") + " -token_in -data " +
                      Q(work + "/signature.bin") + " -CAfile " + Q(p.root) + " -untrusted " +
                      Q(p.dir + "/tsa.pem"),
                  &out))
      << out;
  EXPECT_NE(std::string::npos, out.find("Verification: OK")) << out;
  // The same token does not stamp other data.
  vxtest::WriteFile(work + "/other.bin", "not the signature");
  EXPECT_NE(0, Sh("openssl ts -verify -in " + Q(work + "/token.der") + " -token_in -data " +
                      Q(work + "/other.bin") + " -CAfile " + Q(p.root) + " -untrusted " +
                      Q(p.dir + "/tsa.pem"),
                  &out));
}

// ------------------------------------------------------------ token seal

// A softhsm2 token holding the signer's key and certificate (the same
// signer as the PKCS#12 seal), listed through the recording PKCS#11
// library; the seal signs on the token.
class TokenSealSigning : public ::testing::Test {
 protected:
  void SetUp() override {
    const pki& p = Pki();
    ASSERT_EQ(0, Sh("openssl x509 -in " + Q(p.dir + "/signer.pem") + " -outform DER -out " +
                    Q(p.dir + "/signer.der")));
    m_Tokens.reset(new tokenlab::Tokens);
    // The token helpers return an error text that is empty on success, so comparing with "" shows
    // the reason when a step fails.
    ASSERT_EQ("", m_Tokens->Init("Seal").toStdString());
    // Key and certificate are stored under the same id, "01". PKCS#11 has no other link between
    // them, and this is how a certificate found on a token is matched with its private key.
    ASSERT_EQ("", m_Tokens
                      ->Write("Seal", "Signer", "privkey",
                              QString::fromStdString(p.dir + "/signer.key"), "01")
                      .toStdString());
    ASSERT_EQ("", m_Tokens
                      ->Write("Seal", "Signer", "cert",
                              QString::fromStdString(p.dir + "/signer.der"), "01")
                      .toStdString());
  }
  void TearDown() override {
    // Done while m_Tokens still exists, as members are destroyed after TearDown. The environment
    // variable is cleared as well, because it belongs to the process and would make the login fail
    // in the next test.
    m_Manager.DetachAllProviders();
    qunsetenv("VX_P11_SHIM_LOGIN_RV");
  }
  // The reader lists token seals only.
  void UseToken(env& e) {
    e.reader.SetSealSources(RF_SEALS_TOKEN);
    CRF_SealStore* store = e.reader.GetSealStore();
    store->SetPkcs11Mgr(&m_Manager);
    // The manager belongs to the fixture and serves several readers in turn, one for each row of a
    // test. The check keeps the library from being attached a second time. The refresh comes after
    // the sources and the manager are set, since the list is drawn from them.
    if (!m_Manager.GetProviderCount()) m_Manager.AttachProvider(RF_QString2VXWS(tokenlab::Shim()));
    store->RefreshSeals();
    ASSERT_EQ(1, store->GetSealCount());
    EXPECT_EQ(RF_SEAL_USB, store->GetSeal(0)->GetType());
    e.pick.password = "1234";
  }
  std::unique_ptr<tokenlab::Tokens> m_Tokens;
  CRF_Pkcs11Mgr m_Manager;
};

TEST_F(TokenSealSigning, OutsideToolsAgree) {
  struct row {
    const char* name;
    bool byField;
    bool certify;
    int revisions;
  };
  const row rows[] = {
      {"token-byfield", true, false, 0},
      {"token-certify", false, true, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string base =
        Fixture(std::string(r.name) + ".base.pdf", r.byField ? "form" : "form --nosig");
    std::string input = WithRevisions(base, r.revisions, std::string(r.name) + ".pdf");
    const std::string original = input + ".orig";
    Shell("cp " + Q(input) + " " + Q(original));
    env e(input);
    ASSERT_TRUE(e.doc);
    UseToken(e);
    // Cleared after the seals are listed and again for each row, so a signing entry found later
    // belongs to this row.
    m_Tokens->ClearShimLog();
    int result = r.byField
                     ? e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig"))
                     : e.module()->AddCertifySignature(e.page_view(), pdf_rect(60, 200, 130, 180));
    ASSERT_EQ(1, result);
    e.Settle();
    EXPECT_EQ(1, e.reader.Count("signatureFinished"));
    // The user's file holds the signed revision.
    std::string output = e.current_path();
    ASSERT_EQ(input, output);
    CheckSignedFile(original, output);
    CheckPayloads(e.reader, output);
    // The token made the signature: one C_Sign over the signed attributes.
    EXPECT_GE(m_Tokens->ShimLog().filter(QRegularExpression("^sign ")).size(), 1)
        << m_Tokens->ShimLog().join("\n").toStdString();
  }
}

// A token that refuses the signing login: nothing signed, the file as it
// was, no reopen or announcement, the user's fill kept.
TEST_F(TokenSealSigning, TokenRefusesLeavesEverything) {
  std::string input = Fixture("token-refuses.pdf", "form");
  std::string copy = input + ".orig";
  Shell("cp " + Q(input) + " " + Q(copy));
  env e(input);
  ASSERT_TRUE(e.doc);
  UseToken(e);
  CRF_InterForm* interForm = RF_GetInterForm(e.doc);
  pdf_form_field* text = interForm->GetPDFInterForm()->GetField(0, W("a"));
  ASSERT_TRUE(text);
  // Changes the field in memory only. It is the state that a failed signing could lose, either by
  // a reopen or by a rollback that goes too far.
  text->SetFieldValue(W("unsaved fill"));
  // The dialog unlocks the seal; the token then refuses the signing login
  // (CKR_PIN_INCORRECT).
  SG_CommandUI ui;
  ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module*) {
    CRF_Seal* seal = e.reader.GetSealStore()->GetSeal(0);
    if (!seal || !seal->AquireCertByPass("1234")) return 0;
    request->pSeal = seal;
    request->bSealAcquired = 1;
    request->wsReason = L"Approved";
    // The order matters: the seal is unlocked with a working login first, and from here on the
    // library answers logins with an error. Set earlier, it would already fail the unlocking, the
    // dialog would return 0 and the signing itself would not be reached.
    qputenv("VX_P11_SHIM_LOGIN_RV", "160");
    return 1;
  };
  ui.messageBox = [](QMessageBox::Icon, const QString&, const QString&,
                     QMessageBox::StandardButtons) { return static_cast<int>(QMessageBox::Ok); };
  SG_SetCommandUI(ui);
  EXPECT_EQ(0, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
  e.Settle();
  EXPECT_EQ(0, e.reader.reopens);
  EXPECT_EQ(0, e.reader.Count("signatureFinished"));
  EXPECT_TRUE(e.reader.uploads.empty());
  EXPECT_EQ(0, Sh("cmp " + Q(input) + " " + Q(copy)));
  EXPECT_EQ(input, e.current_path());
  // `text` may still be used because the document was not reopened, as the count above shows.
  EXPECT_EQ(vx_wstring(L"unsaved fill"), text->GetFieldValue());
  CSG_SignatureField* sig = e.sig("sig");
  ASSERT_TRUE(sig);
  // The field must be back to an unsigned one with no value dictionary attached, so that it can be
  // signed again later.
  EXPECT_TRUE(sig->IsSimpleField());
  EXPECT_FALSE(sig->GetValueFieldDict()->GetDict("V"));
}

INSTANTIATE_TEST_SUITE_P(Files, SignEndToEnd,
                         ::testing::Values(e2e_case{"rev0", true, 0, false, false, 2, true},
                                           e2e_case{"rev1", true, 1, false, false, 2, true},
                                           e2e_case{"rev3", true, 3, false, false, 2, false},
                                           e2e_case{"objstm", true, 0, true, false, 2, true},
                                           e2e_case{"rect", false, 1, false, false, 2, true},
                                           e2e_case{"cert1", false, 0, false, true, 1, true},
                                           e2e_case{"cert2", false, 1, false, true, 2, false},
                                           e2e_case{"cert3", false, 0, true, true, 3, true}),
                         [](const ::testing::TestParamInfo<e2e_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
