// Signing and certifying end to end: the signed files as qpdf, pdfsig,
// mutool and openssl see them, the payloads the page gets, and the byte
// range patch on its own.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "sg_sign_env.h"

namespace {

using namespace sgsign;
using sgtest::Fixture;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Runs a command; exit code and output.
int Sh(const std::string& cmd, std::string* out = nullptr) {
  std::string text;
  int rc = vxtest::RunCommand(cmd + " 2>&1", &text);
  if (out) *out = text;
  return rc;
}

// The last ByteRange of the file, checked against the layout the signer
// promises; its four numbers.
std::vector<long> CheckByteRange(const std::string& path) {
  std::string out;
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
  std::istringstream in(out);
  long v;
  while (in >> v) r.push_back(v);
  return r;
}

// The object number of the newest signature value (ByteRange owner).
int SignatureObject(const std::string& path) {
  std::string out;
  std::string script =
      "import re,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "p=list(re.finditer(rb'/ByteRange *\\[',d))[-1].start()\n"
      "m=list(re.finditer(rb'(\\d+) +0 +obj',d[:p]))[-1]\n"
      "print(int(m.group(1)))\n";
  Sh("python3 -c " + Q(script) + " " + Q(path), &out);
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
  ASSERT_EQ(0, ::stat(input.c_str(), &st));
  EXPECT_EQ(0, Sh("cmp -n " + std::to_string(st.st_size) + " " + Q(input) + " " + Q(output), &out))
      << out;
  EXPECT_EQ(0, Sh("qpdf --check " + Q(output), &out)) << out;
  int obj = SignatureObject(output);
  ASSERT_GT(obj, 0);
  Sh("qpdf --show-xref " + Q(output), &out);
  EXPECT_NE(std::string::npos, out.find(std::to_string(obj) + "/0: uncompressed")) << out;
  std::vector<long> range = CheckByteRange(output);
  ASSERT_EQ(4u, range.size());

  Sh("pdfsig -nssdir sql:" + Q(p.dir + "/nss") + " " + Q(output), &out);
  for (const char* text :
       {"Signature is Valid.", "Certificate is Trusted.", "Total document signed", "SHA-256"})
    EXPECT_NE(std::string::npos, out.find(text)) << text << "\n" << out;
  Sh("mutool sign -v " + Q(output), &out);
  EXPECT_NE(std::string::npos, out.find("The document is unchanged since signing.")) << out;

  // The CMS as pdfsig dumps it, cut at its outer SEQUENCE, over the ranges.
  std::string work = vxtest::ScratchDir() + "/cms";
  Sh("rm -rf " + Q(work) + " && mkdir -p " + Q(work));
  Sh("cd " + Q(work) + " && pdfsig -nssdir sql:" + Q(p.dir + "/nss") + " -dump " + Q(output), &out);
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
  EXPECT_EQ(
      0, Sh("openssl cms -verify -binary -inform DER -in " + Q(work + "/sig.der") + " -content " +
                Q(work + "/ranges.bin") + " -CAfile " + Q(p.root) + " -purpose any -out /dev/null",
            &out))
      << out;
}

// Keys of a compact JSON object in the order written.
std::vector<std::string> KeysInOrder(const std::string& json) {
  std::vector<std::string> keys;
  QRegularExpression re("[{,]\"([a-z_]+)\":");
  auto it = re.globalMatch(QString::fromStdString(json));
  while (it.hasNext()) keys.push_back(it.next().captured(1).toStdString());
  return keys;
}

void CheckPayloads(const sign_reader& reader, const std::string& output) {
  std::string started = reader.Payload("signatureStarted");
  std::string finished = reader.Payload("signatureFinished");
  for (const std::string& payload : {started, finished}) {
    std::string out;
    EXPECT_EQ(0, Sh("printf %s " + Q(payload) + " | jq -e . >/dev/null", &out)) << payload;
    std::vector<std::string> keys = KeysInOrder(payload);
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, keys) << payload;
    EXPECT_FALSE(keys.empty());
  }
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
  EXPECT_GT(hex.size(), 1000u);
  std::string lower;
  for (char c : hex) lower += static_cast<char>(tolower(c));
  EXPECT_NE(std::string::npos, shown.find("/Contents <" + lower)) << "Contents differ";
  EXPECT_EQ(QString("Signer"), f["signer"].toString());
}

// ------------------------------------------------------------ the patch

TEST(SignPatch, FiftyThousandBytesWithContentsAtOneThousand) {
  std::string body(50000, 'x');
  std::string object = "/Contents (" + std::string(20480, '0') +
                       ") /ByteRange (1234567890123456789012345678901234) >>";
  body.replace(1000 - 10, object.size(), object);
  ASSERT_EQ('(', body[1000]);
  std::vector<unsigned char> buffer(body.begin(), body.end());
  SG_RangeSigner signer = [](const unsigned char**, const unsigned* lengths, unsigned count,
                             std::string* hex) {
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1000u, lengths[0]);
    EXPECT_EQ(28518u, lengths[1]);
    *hex = "3082ABCD";
    return 1;
  };
  QString error;
  ASSERT_EQ(1, SG_PatchPlaceholders(buffer.data(), 50000, 990, 990 + object.size(), 20480, signer,
                                    &error))
      << error.toStdString();
  std::string out(buffer.begin(), buffer.end());
  EXPECT_EQ('<', out[1000]);
  EXPECT_EQ('>', out[1000 + 20481]);
  EXPECT_EQ("3082ABCD0000", out.substr(1001, 12));
  size_t r = out.find("/ByteRange ") + 11;
  std::string range = "[0 1000 21482 28518]";
  EXPECT_EQ(range, out.substr(r, range.size()));
  EXPECT_EQ(std::string(36 - range.size(), ' '), out.substr(r + range.size(), 36 - range.size()));
  EXPECT_EQ(" >>", out.substr(r + 36, 3));
  EXPECT_EQ(50000u, out.size());
}

TEST(SignPatch, RefusesWhatCannotBeSigned) {
  struct row {
    const char* name;
    std::string object;
    int hexLength;  // 0: the signer fails
  };
  std::string zeros(20480, '0');
  std::string range = " /ByteRange (1234567890123456789012345678901234)";
  std::vector<row> rows = {
      {"no Contents", "/Other (x)" + range, 8},
      {"short Contents", "/Contents (" + zeros.substr(10) + ")" + range, 8},
      {"no ByteRange", "/Contents (" + zeros + ") /Other (1)", 8},
      {"token refuses", "/Contents (" + zeros + ")" + range, 0},
      {"over 20480 digits", "/Contents (" + zeros + ")" + range, 20482},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string body = "%PDF " + r.object + " endobj trailer";
    std::vector<unsigned char> buffer(body.begin(), body.end());
    int length = r.hexLength;
    SG_RangeSigner signer = [length](const unsigned char**, const unsigned*, unsigned,
                                     std::string* hex) {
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
  for (int i = 0; i < count; ++i) {
    sgtest::sg_doc d(path);
    CRF_InterForm* interForm = RF_GetInterForm(d.doc());
    pdf_form_field* field = interForm->GetPDFInterForm()->GetField(0, W("a"));
    EXPECT_TRUE(field);
    if (field) field->SetFieldValue(W("rev" + std::to_string(i)));
    d.doc()->EnableIncreamentalSave(1);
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
  if (c.objectStreams) {
    std::string packed = input + ".os.pdf";
    Shell("qpdf --object-streams=generate " + Q(input) + " " + Q(packed));
    input = packed;
  }
  env e(input);
  ASSERT_TRUE(e.doc);
  e.pick.visible = c.visible;
  e.pick.permission = c.permission;
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  pdf_rect rect(60, 200, 130, 180);
  int result = c.byField   ? e.module()->AddSignSignatureByField(view, e.sig("sig"))
               : c.certify ? e.module()->AddCertifySignature(view, rect)
                           : e.module()->AddSignSignature(view, rect);
  ASSERT_EQ(1, result);
  e.Settle();
  EXPECT_EQ(1, e.reader.reopens);
  EXPECT_EQ(1, e.reader.Count("signatureStarted"));
  EXPECT_EQ(1, e.reader.Count("signatureFinished"));
  std::string output = e.current_path();
  ASSERT_NE(input, output);
  CheckSignedFile(input, output);
  CheckPayloads(e.reader, output);
  if (c.certify) {
    // Perms -> DocMDP -> the value's Reference -> TransformParams P.
    std::string script = vxtest::ScratchDir() + "/perms.py";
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

// An authority that does not answer leaves the signature without a stamp,
// still valid.
TEST(SignTimeStamp, AuthorityDownStillSigns) {
  std::string input = Fixture("tsadown.pdf", "form");
  env e(input);
  RF_TimeStampServer down;
  down.url = "http://127.0.0.1:9/tsa";
  CSG_SignatureSigner::SetTimeStampServer(&down);
  int result = e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig"));
  CSG_SignatureSigner::SetTimeStampServer(nullptr);
  ASSERT_EQ(1, result);
  e.Settle();
  CheckSignedFile(input, e.current_path());
  std::string out;
  Sh("pdfsig " + Q(e.current_path()), &out);
  EXPECT_EQ(std::string::npos, out.find("Timestamp")) << out;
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
