// Verification of signatures beside pdfsig and mutool: the verdict table,
// the ByteRange checks, the signed revisions, the changes after a
// signature by certification level, and the texts of the results.
#include <openssl/pem.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "Signature/SG_AppearanceCheck.h"
#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_SignatureHandler.h"
#include "Signature/SG_SignaturePropertiesDlg.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "cert_lab.h"
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_signedversion.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_parser.h"
#include "sg_test_fixture.h"
#include "test_sanitizers.h"
#include "test_source.h"
#include "vx/vx_dib.h"

using namespace sgtest;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

std::string IncrementScript() {
  return vxtest::TestSource("reader/modules/Signature/sg_increment.py");
}

// A test PKI: a root with a current CRL, signers under it (one revoked, one
// naming a silent OCSP responder), a signer under a root no store knows, a
// self-signed signer, and an NSS db with the first signer. Its ten keys
// take seconds to make: the build's test processes share one PKI, and each
// works on a copy of its own (tests add files beside it).
std::string MakePki(const std::string& dir) {
  std::string script =
      "set -e; cd " + Q(dir) +
      "; printf '[ca]\\ndefault_ca=my\\n[my]\\ndatabase=index.txt\\ncrlnumber=crlnum\\n"
      "default_md=sha256\\ndefault_crl_days=30\\n[v3ca]\\nbasicConstraints=critical,CA:true\\n"
      "keyUsage=critical,keyCertSign,cRLSign\\n[leaf]\\nbasicConstraints=CA:false\\n"
      "keyUsage=critical,digitalSignature,nonRepudiation\\n[ocsp]\\nbasicConstraints=CA:false\\n"
      "keyUsage=critical,digitalSignature\\nauthorityInfoAccess=OCSP;URI:http://127.0.0.1:9/\\n' "
      "> ca.cnf"
      "; touch index.txt; echo 01 > crlnum"
      "; mk_root() { openssl req -x509 -newkey rsa:2048 -nodes -keyout $1.key -out $1.pem "
      "-subj /CN=$1 -days 30 -addext basicConstraints=critical,CA:true "
      "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null; }"
      "; mk_leaf() { openssl req -newkey rsa:2048 -nodes -keyout $1.key -out $1.csr "
      "-subj \"/CN=$1/emailAddress=$1@example.org\" 2>/dev/null; openssl x509 -req -in $1.csr "
      "-CA $2.pem -CAkey $2.key -CAcreateserial -out $1.pem -days 30 -extfile ca.cnf "
      "-extensions $3 2>/dev/null; openssl pkcs12 -export -inkey $1.key -in $1.pem -certfile "
      "$2.pem -out $1.pfx -passout pass:secret; }"
      "; mk_root ca; mk_root other"
      "; mk_leaf signer ca leaf; mk_leaf revoked ca leaf; mk_leaf silent ca ocsp;"
      " mk_leaf stranger other leaf"
      "; printf '[tsa]\\nbasicConstraints=CA:false\\nkeyUsage=critical,digitalSignature\\n"
      "extendedKeyUsage=critical,timeStamping\\n' > tsa.cnf"
      "; mk_tsa() { openssl req -newkey rsa:2048 -nodes -keyout $1.key -out $1.csr -subj /CN=$1 "
      "2>/dev/null; openssl x509 -req -in $1.csr -CA $2.pem -CAkey $2.key -CAcreateserial -out "
      "$1.pem -days 30 -extfile tsa.cnf -extensions tsa 2>/dev/null; }"
      "; mk_tsa tsa ca; mk_tsa tsastranger other"
      "; openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -subj /CN=self"
      " -days 30 2>/dev/null"
      "; openssl ca -config ca.cnf -keyfile ca.key -cert ca.pem -revoke revoked.pem 2>/dev/null"
      "; openssl ca -config ca.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl 2>/dev/null"
      "; cat ca.pem ca.crl > trust.pem"
      "; mkdir nss; certutil -N -d sql:nss --empty-password"
      "; pk12util -i signer.pfx -d sql:nss -W secret >/dev/null";
  return script;
}

struct pki {
  std::string dir, trust, rootOnly;
  pki() {
    dir = vxtest::ScratchDir() + "/pki";
    trust = dir + "/trust.pem";
    rootOnly = dir + "/ca.pem";
    std::string log;
    const std::string shared = vxtest::SharedDir("sg-verify-pki", [&log](const std::string& at) {
      return vxtest::RunCommand("bash -c " + Q(MakePki(at)) + " 2>&1", &log) == 0;
    });
    EXPECT_FALSE(shared.empty()) << log;
    EXPECT_EQ(0, vxtest::RunCommand("cp -a " + Q(shared) + " " + Q(dir)));
  }
  std::string Key(const std::string& who) const { return dir + "/" + who + ".key"; }
  std::string Cert(const std::string& who) const { return dir + "/" + who + ".pem"; }
  std::string SignOpts(const std::string& who) const {
    std::string chain = who == "stranger" ? dir + "/other.pem" : dir + "/ca.pem";
    return "key=" + Q(Key(who)) + " cert=" + Q(Cert(who)) + " chain=" + Q(chain);
  }
};

const pki& Pki() {
  static pki p;
  return p;
}

std::string Out(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

// One increment on `in` written to `name`; its path.
std::string Increment(const std::string& in, const std::string& name, const std::string& ops) {
  std::string out = Out(name);
  std::string cmd =
      "python3 " + Q(IncrementScript()) + " " + Q(in) + " " + Q(out) + " " + ops + " 2>&1";
  std::string log;
  EXPECT_EQ(0, vxtest::RunCommand(cmd, &log)) << cmd << "\n" << log;
  return out;
}

std::string Form(const std::string& name) { return Fixture(name, "form"); }

struct verdict {
  std::string field;
  int code = -1, cert = 0, seal = 0, stamp = 0, flags = 0, checked = 0, digest = 1, docmdp = 3;
  std::string title, checkedTime;
  std::map<std::string, std::vector<std::string>> lists;  // category → names
};

// Every signed signature of the file, verified as the reader does.
std::vector<verdict> Verify(const std::string& path, const std::string& trust, int online = 0) {
  std::vector<verdict> out;
  sg_doc d(path);
  if (!d.doc()) return out;
  if (!trust.empty()) {
    std::string pem;
    EXPECT_TRUE(vxtest::ReadFile(trust, &pem));
    d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
  }
  for (CSG_SignatureField* field : d.sigs()->GetAllSignatures()) {
    if (!field->IsSigned()) continue;
    CSG_SignatureV* value = field->GetSignature();
    verdict v;
    v.field = U8(PDF_GetFullName(field->GetValueFieldDict()));
    SG_Verify(value, d.module(), online);
    CSG_VerifyResult* r = SG_GetLastCheckedResult(value);
    v.code = r->m_nResult;
    v.cert = r->m_nCertStatus;
    v.seal = r->m_nSealMaskStatus;
    v.stamp = r->m_nTimeStampStatus;
    v.flags = r->m_nModifiedFlags;
    v.checked = value->IsChecked();
    v.digest = r->m_nSignatureStatus;
    v.docmdp = r->m_nDocMDP;
    v.title = r->GetReturnTitle(0).toStdString();
    v.checkedTime = U8(r->m_CheckedTime);
    CSG_ModifyDetector detector;
    detector.CheckVersion(d.doc(), field);
    for (auto& e : detector.GetFilledFields()) v.lists["filled"].push_back(U8(e.second.name));
    for (auto& e : detector.GetClearedSignatures()) v.lists["cleared"].push_back(U8(e.second.name));
    for (auto& e : detector.GetCreatedAnnots()) v.lists["annots"].push_back(U8(e.name));
    for (auto& e : detector.GetModifiedAnnots()) v.lists["modified annots"].push_back(U8(e.name));
    for (auto& e : detector.GetAddedAttachments()) v.lists["attachments"].push_back(U8(e));
    if (detector.IsUnknownChange()) v.lists["unknown"].push_back("yes");
    for (auto& e : detector.GetCreatedFields()) {
      v.lists["created"].push_back(U8(e.second.name));
      v.lists["notes"].push_back(U8(e.second.name) + ": " + e.second.note.c_str());
    }
    for (auto& e : detector.GetCreatedAnnots())
      v.lists["notes"].push_back(U8(e.name) + ": " + e.note.c_str());
    for (auto& e : detector.GetChangedFieldProperties())
      v.lists["properties"].push_back(U8(e.second.name) + ": " + e.second.note.c_str());
    for (auto& e : detector.GetOtherChanges()) v.lists["other"].push_back(e);
    for (auto& e : detector.GetUnknownReasons()) v.lists["reasons"].push_back(e);
    out.push_back(v);
  }
  return out;
}

verdict Only(const std::string& path, const std::string& trust, int online = 0) {
  std::vector<verdict> all = Verify(path, trust, online);
  EXPECT_EQ(1u, all.size()) << path;
  return all.empty() ? verdict() : all[0];
}

struct oracle {
  bool total = false, digestValid = false, mutoolUnchanged = false, mutoolValid = false;
};

oracle Oracles(const std::string& path, const std::string& field) {
  oracle o;
  std::string out;
  vxtest::RunCommand(
      "pdfsig -nssdir " + Q("sql:" + Pki().dir + "/nss") + " " + Q(path) + " 2>/dev/null", &out);
  // The block of the signature of that field.
  size_t at = out.find("Signature Field Name: " + field + "\n");
  std::string block = at == std::string::npos ? "" : out.substr(at);
  size_t next = block.find("Signature #");
  if (next != std::string::npos) block = block.substr(0, next);
  o.total = block.find("Total document signed") != std::string::npos;
  o.digestValid = block.find("Signature Validation: Signature is Valid.") != std::string::npos;
  std::string mu;
  vxtest::RunCommand("mutool sign -v " + Q(path) + " 2>&1", &mu);
  o.mutoolUnchanged = mu.find("unchanged since signing") != std::string::npos;
  o.mutoolValid = mu.find("signature is valid") != std::string::npos ||
                  mu.find("unchanged since signing") != std::string::npos;
  return o;
}

// Both ways: our digest verdict equals pdfsig's; with a trusted signer and
// a sound digest, 0 exactly when pdfsig reads the whole file signed and
// mutool sees no change.
void CheckAgainstOracles(const std::string& path, const verdict& v, bool digestChecked = true) {
  oracle o = Oracles(path, v.field);
  // A format we do not check (no handler, or the SHA-1 sub-filter, which
  // is recognised and never reads valid).
  if (v.code == 3 || !digestChecked) return;
  EXPECT_EQ(v.digest == 0, o.digestValid) << path;
  if (v.digest == 0 && v.cert == 0) {
    EXPECT_EQ(v.code == 0, o.total && o.mutoolUnchanged) << path << " code " << v.code;
  }
}

std::string Signed(const std::string& name, const std::string& who = "signer",
                   const std::string& extra = "") {
  return Increment(Form(name + ".in.pdf"), name, "sign 9 " + Pki().SignOpts(who) + " " + extra);
}

}  // namespace

// ------------------------------------------------------------ verdicts

TEST(SgVerify, VerdictTable) {
  const pki& p = Pki();
  std::string mutoolSigned = Out("v_mutool.pdf");
  {
    std::string in = Form("v_mutool.in.pdf");
    EXPECT_EQ(0,
              vxtest::RunCommand("mutool sign -s " + Q(p.dir + "/signer.pfx") + " -P secret -o " +
                                 Q(mutoolSigned) + " " + Q(in) + " 9 >/dev/null 2>&1"));
  }
  std::string pdfsigSigned = Out("v_pdfsig.pdf");
  EXPECT_EQ(0, vxtest::RunCommand("pdfsig -nssdir " + Q("sql:" + p.dir + "/nss") +
                                  " -nick signer -add-signature -new-signature-field-name ps1 " +
                                  Q(Fixture("v_pdfsig.in.pdf", "nofields")) + " " +
                                  Q(pdfsigSigned) + " >/dev/null 2>&1"));
  // SigFlags is optional: a form without it, signed by pdfsig (which adds
  // none to an existing form) and by our signer.
  std::string pdfsigNoFlags = Out("v_pdfsig_noflags.pdf");
  EXPECT_EQ(0, vxtest::RunCommand("pdfsig -nssdir " + Q("sql:" + p.dir + "/nss") +
                                  " -nick signer -sign sig " +
                                  Q(Fixture("v_pdfsig_noflags.in.pdf", "form --nosigflags")) + " " +
                                  Q(pdfsigNoFlags) + " >/dev/null 2>&1"));
  std::string oursNoFlags = Increment(Fixture("v_noflags.in.pdf", "form --nosigflags"),
                                      "v_noflags.pdf", "sign 9 " + p.SignOpts("signer"));
  std::string ours = Signed("v_ours.pdf");
  std::string flipped = Out("v_flipped.pdf");
  {
    std::string bytes;
    EXPECT_TRUE(vxtest::ReadFile(ours, &bytes));
    size_t at = bytes.find("Page 1");
    ASSERT_NE(std::string::npos, at);
    bytes[at + 5] = '7';
    EXPECT_TRUE(vxtest::WriteFile(flipped, bytes));
  }
  // The last cross-reference offset broken: the file is read by a rebuild
  // that cannot tell revisions apart, so the revision-attack check cannot
  // run.
  std::string rebuilt = Out("v_rebuilt.pdf");
  {
    std::string bytes;
    EXPECT_TRUE(vxtest::ReadFile(ours, &bytes));
    size_t at = bytes.rfind("startxref\n");
    ASSERT_NE(std::string::npos, at);
    at += strlen("startxref\n");
    bytes[at] = bytes[at] == '1' ? '2' : '1';
    EXPECT_TRUE(vxtest::WriteFile(rebuilt, bytes));
  }
  std::string rewritten = Out("v_qpdf.pdf");
  EXPECT_EQ(0, vxtest::RunCommand("qpdf " + Q(ours) + " " + Q(rewritten)));

  struct row {
    const char* name;
    std::string path, trust;
    int online, code, cert;
    const char* title;
  } rows[] = {
      {"ours", ours, p.trust, 0, 0, 0, "Signature is VALID, signed by signer <signer@example.org>"},
      {"mutool (SHA-1)", mutoolSigned, p.trust, 0, 0, 0, nullptr},
      {"pdfsig (SHA-256)", pdfsigSigned, p.trust, 0, 0, 0, nullptr},
      {"pdfsig, form without SigFlags", pdfsigNoFlags, p.trust, 0, 0, 0,
       "Signature is VALID, signed by signer <signer@example.org>"},
      {"ours, form without SigFlags", oursNoFlags, p.trust, 0, 0, 0,
       "Signature is VALID, signed by signer <signer@example.org>"},
      {"flipped byte", flipped, p.trust, 0, 1, 0, "Signature is INVALID"},
      // A rewrite moves the bytes the ranges name: they no longer frame
      // the Contents, a format error.
      {"qpdf rewrite", rewritten, p.trust, 0, 4, 0, "Signature is INVALID"},
      {"rebuilt cross-reference", rebuilt, p.trust, 0, 4, 0, "Signature is INVALID"},
      {"root unknown", ours, "", 0, 7, -2, "Signature validity is UNKNOWN"},
      {"revoked (CRL)", Signed("v_revoked.pdf", "revoked"), p.trust, 0, 7, -3,
       "Signature is INVALID"},
      {"no CRL, OCSP silent", Signed("v_silent.pdf", "silent"), p.rootOnly, 1, 7, -4,
       "Signature validity is UNKNOWN"},
      {"other root", Signed("v_stranger.pdf", "stranger"), p.trust, 0, 7, -2,
       "Signature validity is UNKNOWN"},
      {"self-signed signer",
       Increment(Form("v_self.in.pdf"), "v_self.pdf",
                 "sign 9 key=" + Q(p.Key("self")) + " cert=" + Q(p.Cert("self"))),
       p.trust, 0, 7, -1, "Signature is INVALID"},
      {"SHA-1 sub-filter", Signed("v_sha1.pdf", "signer", "subfilter=adbe.pkcs7.sha1 md=sha1"),
       p.trust, 0, 1, 0, "Signature is INVALID"},
      {"ETSI (no handler)", Signed("v_etsi.pdf", "signer", "subfilter=ETSI.CAdES.detached"),
       p.trust, 0, 3, 0, "Signature validity is UNKNOWN"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    verdict v = Only(r.path, r.trust, r.online);
    EXPECT_EQ(r.code, v.code);
    EXPECT_EQ(r.cert, v.cert);
    if (r.title) {
      EXPECT_EQ(r.title, v.title);
    }
    // Invisible or without a seal picture in the certificate: no seal.
    EXPECT_EQ(0, v.seal);
    EXPECT_EQ(0, v.stamp);
    if (r.code == 3) {
      EXPECT_EQ(0, v.checked);
      EXPECT_EQ("Never", v.checkedTime);
    } else {
      EXPECT_EQ(1, v.checked);
    }
    CheckAgainstOracles(r.path, v, std::string(r.name) != "SHA-1 sub-filter");
  }
}

// The command-line checker's exit status tells a caller every case apart:
// all valid, some not valid, unusable input, and a file with no signature.
TEST(SgVerify, CheckToolExitStatus) {
  const pki& p = Pki();
  std::string ours = Signed("x_ours.pdf");
  std::string tampered = Signed("x_tampered.pdf", "signer", "tamper=1");
  std::string unsigned_form = Form("x_unsigned.pdf");
  std::string text = Out("x_text.pdf");
  EXPECT_TRUE(vxtest::WriteFile(text, "not a PDF file\n"));
  // Trust files that hold no PEM certificate: the root as DER, plain text.
  std::string der = Out("x_root.der");
  EXPECT_EQ(
      0, vxtest::RunCommand("openssl x509 -in " + Q(p.rootOnly) + " -outform DER -out " + Q(der)));
  const std::string trust = "--trust " + Q(p.trust) + " ";
  struct row {
    const char* name;
    std::string args;
    int status;
    const char* says;  // a piece of the output, stdout and stderr together
  } rows[] = {
      {"valid", trust + Q(ours), 0, "\"code\":0,"},
      {"valid, verify-all", trust + "--verify-all " + Q(ours), 0, "\"codes\":[0]"},
      {"tampered", trust + Q(tampered), 1, "\"code\":1,"},
      {"no signature", trust + Q(unsigned_form), 3, "has no signature"},
      {"no signature, verify-all", trust + "--verify-all " + Q(unsigned_form), 3,
       "has no signature"},
      {"not a PDF file", trust + Q(text), 2, "does not open"},
      {"no file", trust, 2, "usage:"},
      {"trust file of plain text", "--trust " + Q(text) + " " + Q(ours), 2,
       "cannot read the bundle"},
      {"trust file in DER", "--trust " + Q(der) + " " + Q(ours), 2, "cannot read the bundle"},
      {"a good and a DER trust file", trust + "--trust " + Q(der) + " " + Q(ours), 2,
       "cannot read the bundle"},
      {"help", "--help", 0, "3 no signature"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out;
    int status = vxtest::RunCommand(Q(VX_VXSIGCHECK) + " --offline " + r.args + " 2>&1", &out);
    EXPECT_EQ(r.status, status) << out;
    EXPECT_NE(std::string::npos, out.find(r.says)) << out;
  }
}

// ------------------------------------------------------------ ByteRange

TEST(SgVerify, ByteRangeTable) {
  std::string ours = Signed("br_base.pdf");
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(ours, &bytes));
  size_t at = bytes.rfind("/ByteRange [");
  ASSERT_NE(std::string::npos, at);
  at += strlen("/ByteRange ");
  size_t end = bytes.find(']', at) + 1;
  long long a = 0, b = 0, c = 0;
  ASSERT_EQ(3, sscanf(bytes.c_str() + at, "[0 %lld %lld %lld]", &a, &b, &c));
  auto with = [&](const std::string& name, const std::string& text) {
    std::string copy = bytes;
    std::string padded = text;
    EXPECT_LE(padded.size(), end - at) << name;
    padded.resize(end - at, ' ');
    copy.replace(at, end - at, padded);
    std::string path = Out("br_" + name + ".pdf");
    EXPECT_TRUE(vxtest::WriteFile(path, copy));
    return path;
  };
  auto range = [](long long r0, long long r1, long long r2, long long r3) {
    char buf[128];
    snprintf(buf, sizeof(buf), "[%lld %lld %lld %lld]", r0, r1, r2, r3);
    return std::string(buf);
  };
  struct row {
    const char* name;
    std::string text;
  } rows[] = {
      {"gap_not_contents", range(0, a + 2, b, c)},
      {"gap_shifted", range(0, a - 1, b - 1, c + 1)},
      {"not_revision_end", range(0, a, b, c - 7)},
      {"overlap", range(0, b, a, c)},
      {"negative", range(0, a, b, -5)},
      {"past_end", range(0, a, b, c + 100000)},
      {"nonzero_start", range(1, a, b, c)},
      {"three", "[0 " + std::to_string(a) + " " + std::to_string(b) + "]"},
      {"five", range(0, a, b, c).substr(0, range(0, a, b, c).size() - 1) + " 0]"},
      {"huge", "[0 2147483647 2147483647 2147483647]"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    verdict v = Only(with(r.name, r.text), Pki().trust);
    EXPECT_EQ(4, v.code);
    EXPECT_EQ("Signature is INVALID", v.title);
    EXPECT_NE(0, v.digest);
    // pdfsig never calls such a file wholly signed and valid.
    oracle o = Oracles(Out(std::string("br_") + r.name + ".pdf"), "sig");
    EXPECT_FALSE(o.total && o.digestValid);
  }
  // The untouched file passes the same checks.
  EXPECT_EQ(0, Only(ours, Pki().trust).code);
}

// ------------------------------------------------------------ revisions

TEST(SgVerify, SignedRevisions) {
  // Three increments, the second signed: one signed revision.
  std::string one = Increment(Form("rev.in.pdf"), "rev1.pdf", "setkey 6 /V \"(first)\"");
  std::string two = Increment(one, "rev2.pdf", "sign 9 " + Pki().SignOpts("signer"));
  std::string three = Increment(two, "rev3.pdf", "setkey 7 /V \"(third)\"");
  // Rewriting the field over its old value signs nothing.
  std::string four = Increment(three, "rev4.pdf", "setkey 9 /TU \"(again)\"");
  sg_doc d(four);
  CSG_PDFVersionMgr* mgr = CSG_ModifyDetector::GetVersionMgr(d.doc());
  ASSERT_NE(nullptr, mgr);
  EXPECT_EQ(5u, mgr->GetAllLengths().size()) << "revision ends";
  ASSERT_EQ(1, mgr->GetVersionCount());
  EXPECT_EQ(9u, mgr->GetVersionSignatureFieldObjNum(0));
  EXPECT_EQ(nullptr, mgr->GetVersion(-1));
  EXPECT_EQ(nullptr, mgr->GetVersion(1));
  EXPECT_EQ(0u, mgr->GetVersionSignatureFieldObjNum(5));
  EXPECT_EQ(-1, mgr->GetVersionIndex(0, 1));
  uint32_t valueNum = mgr->GetVersion(0)->GetSignatureValueObjNum();
  EXPECT_EQ(0, mgr->GetVersionIndex(9, valueNum));
  // The signature bytes equal what pdfsig dumps.
  vx_string hex = CSG_PDFVersionMgr::GetVersionSignature(d.doc(), 9, valueNum);
  std::string dumpDir = Out("dump");
  EXPECT_EQ(0, vxtest::RunCommand("rm -rf " + Q(dumpDir) + " && mkdir " + Q(dumpDir) + " && cd " +
                                  Q(dumpDir) + " && pdfsig -dump " + Q(four) + " >/dev/null"));
  std::string dumped =
      Shell("cd " + Q(dumpDir) + " && cat *.sig* | od -An -v -tx1 | tr -d ' \\n' | tr a-f A-F");
  std::string ours = hex.c_str();
  // pdfsig dumps the DER without the zero padding of Contents.
  ASSERT_FALSE(dumped.empty());
  EXPECT_EQ(dumped, ours.substr(0, dumped.size()));
  EXPECT_EQ(std::string(ours.size() - dumped.size(), '0'), ours.substr(dumped.size()));
}

TEST(SgVerify, SignatureValueInObjectStream) {
  // The whole file rewritten with object streams: its one revision holds
  // the (fake) signed value inside an object stream.
  std::string in = Fixture("objstm.in.pdf", "form --signed s2:approval");
  std::string out = Out("objstm.pdf");
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --object-streams=generate " + Q(in) + " " + Q(out)));
  EXPECT_NE(std::string::npos, Shell("qpdf --show-xref " + Q(out)).find("compressed"));
  sg_doc d(out);
  CSG_PDFVersionMgr* mgr = CSG_ModifyDetector::GetVersionMgr(d.doc());
  ASSERT_NE(nullptr, mgr);
  ASSERT_EQ(1, mgr->GetVersionCount());
  pdf_dictionary* field = mgr->GetVersion(0)->GetSignatureFieldDict();
  ASSERT_NE(nullptr, field);
  EXPECT_EQ("s2", U8(field->GetUnicodeText("T")));
}

// ------------------------------------------------------------ changes

namespace {

// The form of the change table: fields a, b, c (objects 6 to 8), "sig"
// (object 9) and an empty signature field "sig2" (object 10), with a page
// content stream (object 4) that no cross-reference names.
std::string ChangeForm(const std::string& tag) {
  return Increment(
      Form("chg_" + tag + ".in.pdf"), "chg_" + tag + ".form.pdf",
      "new \"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig2) /Rect [0 0 0 0] /F 4 /P 5 0 R "
      ">>\" "
      "setkey 5 /Annots \"[6 0 R 7 0 R 8 0 R 9 0 R @1 0 R]\" "
      "setkey 1 /AcroForm \"<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 3 0 R >> >> /SigFlags 3 >>\" "
      "raw \"%hidden\n4 0 obj\n<< /Length 36 >>\nstream\nBT /F1 12 Tf 20 200 Td (Evil) Tj ET\n"
      "endstream\nendobj\"");
}

// The base for the change table: that form signed on "sig" with level P
// (0: an approval signature) and, with `lock`, a FieldMDP lock on `lock`.
std::string ChangeBase(int p, const std::string& lock, const std::string& tag,
                       bool preSign = false) {
  std::string form = ChangeForm(tag);
  // An earlier approval signature on "sig2", for the rows that clear it.
  if (preSign)
    form = Increment(form, "chg_" + tag + ".pre.pdf", "sign 10 " + Pki().SignOpts("signer"));
  std::string opts = Pki().SignOpts("signer");
  if (p) opts += " p=" + std::to_string(p);
  if (!lock.empty()) opts += " include=" + lock;
  return Increment(form, "chg_" + tag + ".pdf", "sign 9 " + opts);
}

}  // namespace

TEST(SgVerify, ChangeTable) {
  const std::string signer = Pki().SignOpts("signer");
  struct change {
    const char* name;
    const char* lock;
    // The increment(s) on the base, run in order; "mutool" runs the fill
    // script through mutool run instead.
    std::vector<std::string> ops;
    int code[3];  // at P 1, 2, 3
    const char* list;
    const char* entry;
    bool preSign;
  } rows[] = {
      {"fill unlocked", "", {"setkey 6 /V \"(filled)\""}, {1, 5, 5}, "filled", "a"},
      {"fill by mutool run", "", {"mutool"}, {1, 5, 5}, "filled", "a"},
      {"fill locked", "a", {"setkey 6 /V \"(filled)\""}, {1, 1, 1}, "filled", "a"},
      {"sign empty field", "", {"sign 10 " + signer}, {1, 5, 5}, nullptr, nullptr},
      // "sig2" was signed before "sig"; clearing it is judged by "sig".
      {"clear a signature", "", {"delkey 10 /V"}, {1, 1, 5}, "cleared", "sig2", true},
      {"clear a locked signature", "sig2", {"delkey 10 /V"}, {1, 1, 1}, "cleared", "sig2", true},
      {"Square annotation",
       "",
       {"new \"<< /Type /Annot /Subtype /Square /Rect [10 10 40 40] /NM (sq1) /P 5 0 R >>\" "
        "setkey 5 /Annots \"[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @1 0 R]\""},
       {1, 1, 5},
       "annots",
       "sq1"},
      {"attach a file",
       "",
       {"new \"<< /Length 5 /Type /EmbeddedFile >>\nstream\nhello\nendstream\" "
        "new \"<< /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F @1 0 R >> >>\" "
        "setkey 1 /Names \"<< /EmbeddedFiles << /Names [(a.txt) @2 0 R] >> >>\""},
       {1, 1, 1},
       "attachments",
       "a.txt"},
      {"add a page",
       "",
       {"new \"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>\" "
        "setkey 2 /Kids \"[5 0 R @1 0 R]\" setkey 2 /Count 2"},
       {1, 1, 1},
       "unknown",
       "yes"},
      {"OpenAction",
       "",
       {"setkey 1 /OpenAction \"<< /S /JavaScript /JS (app.alert(1)) >>\""},
       {1, 1, 1},
       "unknown",
       "yes"},
      {"content rewritten in place",
       "",
       {"stream 4 \"BT /F1 12 Tf 20 200 Td (Other) Tj ET\""},
       {1, 1, 1},
       "unknown",
       "yes"},
      {"xref-only update to a hidden object", "", {"xref 4 %hidden"}, {1, 1, 1}, "unknown", "yes"},
  };
  std::string fillScript = Out("fill.js");
  EXPECT_TRUE(vxtest::WriteFile(fillScript,
                                "var doc = new PDFDocument(scriptArgs[0]);\n"
                                "var f = doc.getTrailer().Root.AcroForm.Fields[0];\n"
                                "f.V = doc.newString(\"viamutool\");\n"
                                "doc.save(scriptArgs[1], \"incremental\");\n"));
  int n = 0;
  for (const change& r : rows) {
    for (int p = 1; p <= 3; ++p) {
      SCOPED_TRACE(std::string(r.name) + " at P " + std::to_string(p));
      std::string tag = std::to_string(++n);
      // P 3 is the approval signature: no certification at all.
      std::string path = ChangeBase(p == 3 ? 0 : p, r.lock, tag, r.preSign);
      for (size_t k = 0; k < r.ops.size(); ++k) {
        std::string next = Out("chg_" + tag + "_" + std::to_string(k) + ".pdf");
        if (r.ops[k] == "mutool") {
          EXPECT_EQ(0, vxtest::RunCommand("mutool run " + Q(fillScript) + " " + Q(path) + " " +
                                          Q(next) + " 2>/dev/null"));
        } else {
          next = Increment(path, "chg_" + tag + "_" + std::to_string(k) + ".pdf", r.ops[k]);
        }
        path = next;
      }
      std::vector<verdict> all = Verify(path, Pki().trust);
      ASSERT_FALSE(all.empty());
      const verdict& v = all[0];
      EXPECT_EQ("sig", v.field);
      EXPECT_EQ(r.code[p - 1], v.code);
      EXPECT_EQ(0, v.digest);
      if (r.list) {
        auto it = v.lists.find(r.list);
        ASSERT_NE(v.lists.end(), it) << r.list;
        EXPECT_NE(it->second.end(), std::find(it->second.begin(), it->second.end(), r.entry));
      }
      // A nonzero verdict always names what changed.
      if (v.code != 0) {
        EXPECT_NE(0, v.flags);
      }
      CheckAgainstOracles(path, v);
    }
  }
}

TEST(SgVerify, UnchangedAfterSigningIsZero) {
  std::string path = ChangeBase(2, "", "plain");
  verdict v = Only(path, Pki().trust);
  CheckAgainstOracles(path, v);
  EXPECT_EQ(0, v.code);
  EXPECT_EQ(0, v.flags);
  EXPECT_EQ(2, v.docmdp);
}

// ------------------------------------------------------------ appearances

namespace {

// A form face of `w` x `h` points drawing `content` with Helvetica as /Helv.
std::string Face(const std::string& content, int w = 80, int h = 20) {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 " + std::to_string(w) + " " +
         std::to_string(h) + "] /Resources << /Font << /Helv 3 0 R >> >> /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

std::string TextFace(const std::string& text, float x = 2, float y = 6, float size = 10) {
  char ops[200];
  snprintf(ops, sizeof(ops), "BT /Helv %g Tf 0 g %g %g Td (%s) Tj ET", size, x, y, text.c_str());
  return Face(ops);
}

std::string NewFace(const std::string& content) { return "new \"" + content + "\" "; }

// The form of the appearance table: "a" (object 6) shows "Alice", "b"
// (object 7) "100 EUR", both with faces another tool made; "c" (object 8)
// is empty and has none; the check box "cb" (object 14) is checked, with a
// cross and an empty box as its faces, as are the radio buttons of "r"
// (below); "sig" is object 9.
const uint32_t kCheckBox = 14;

std::string FacesForm(const std::string& tag) {
  return Increment(
      Form("ap_" + tag + ".in.pdf"), "ap_" + tag + ".form.pdf",
      NewFace(TextFace("Alice")) + NewFace(TextFace("100 EUR")) +
          NewFace(Face("q 0 G 1 w 4 4 m 16 16 l S 4 16 m 16 4 l S 0.5 0.5 19 19 re S Q", 20, 20)) +
          NewFace(Face("q 0 G 1 w 0.5 0.5 19 19 re S Q", 20, 20)) +
          "new \"<< /Type /Annot /Subtype /Widget /FT /Btn /T (cb) /Rect [20 240 40 260] /P 5 0 R "
          "/F 4 /V /Yes /AS /Yes /AP << /N << /Yes @3 0 R /Off @4 0 R >> >> "
          "/MK << /CA (8) >> /DA (/ZaDb 0 Tf 0 g) >>\" "
          "setkey 6 /V \"(Alice)\" setkey 6 /AP \"<< /N @1 0 R >>\" "
          "setkey 7 /V \"(100 EUR)\" setkey 7 /AP \"<< /N @2 0 R >>\" "
          // The radio group "r" (object 15): its value on the field, its two
          // widgets (16 and 17) under it with the same faces.
          "new \"<< /FT /Btn /Ff 49152 /T (r) /V /One /Kids [@7 0 R @8 0 R] >>\" "
          "new \"<< /Type /Annot /Subtype /Widget /Parent @6 0 R /Rect [60 240 80 260] /P 5 0 R "
          "/F 4 /AS /One /AP << /N << /One @3 0 R /Off @4 0 R >> >> >>\" "
          "new \"<< /Type /Annot /Subtype /Widget /Parent @6 0 R /Rect [90 240 110 260] /P 5 0 R "
          "/F 4 /AS /Off /AP << /N << /Two @3 0 R /Off @4 0 R >> >> >>\" "
          "setkey 5 /Annots \"[6 0 R 7 0 R 8 0 R 9 0 R @5 0 R @7 0 R @8 0 R]\" "
          "setkey 1 /AcroForm \"<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R @5 0 R @6 0 R] "
          "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R /ZaDb << /Type /Font /Subtype /Type1 "
          "/BaseFont /ZapfDingbats >> >> >> /SigFlags 3 >>\"");
}

// Every change record of a field list, by name, with its note.
std::vector<std::string> Entries(const CSG_ModifyDetector::state_map& map) {
  std::vector<std::string> out;
  for (auto& entry : map) out.push_back(U8(entry.second.name));
  return out;
}

}  // namespace

// What a person sees of a field is what the verdict judges: a face swapped
// with no value change, a check box showing the other state, and a fill
// whose face draws something else than its value are never permitted
// changes; a fill whose face is the one of its value is, and is listed.
// Another tool's face of the same value is judged by drawing both faces at
// 4 pixels per point: the same picture up to a shift of 2 points (another
// layout of the same text) and anti-aliasing passes, anything the size of a
// full stop that only one of them draws does not.
TEST(SgVerify, AppearanceTable) {
  std::string fillScript = Out("ap_fill.js");
  EXPECT_TRUE(vxtest::WriteFile(fillScript,
                                "var doc = new PDFDocument(scriptArgs[0]);\n"
                                "var widgets = doc.loadPage(0).getWidgets();\n"
                                "for (var i = 0; i < widgets.length; ++i)\n"
                                "  if (widgets[i].getLabel() == scriptArgs[2]) {\n"
                                "    widgets[i].setTextValue(scriptArgs[3]);\n"
                                "    widgets[i].update();\n"
                                "  }\n"
                                "doc.save(scriptArgs[1], \"incremental\");\n"));
  const std::string cb = std::to_string(kCheckBox);
  // "c" filled with 42 and a face of another tool's layout: what the face
  // shows as text is the value.
  const std::string kFill42 = "setkey 8 /V \"(42)\" setkey 8 /AP \"<< /N @1 0 R >>\"";
  const std::string kCourierFace =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] /Resources << /Font << /Cour << /Type "
      "/Font /Subtype /Type1 /BaseFont /Courier >> >> >> /Length 36 >>\nstream\nBT /Cour 10 Tf 0 "
      "g 2 6 Td (42) Tj ET\nendstream";
  struct row {
    const char* name;
    // Increment operations; "reader:NAME=VALUE" fills a field through the
    // reader and saves, "mutool" fills "c" with "42" by mutool.
    std::string ops;
    // The same under each kind of signature: an approval signature, and
    // certifications at P = 2 and P = 3, all of which allow a fill.
    int code;
    std::vector<std::string> filled;
    std::vector<std::string> properties;  // with a note each
  } rows[] = {
      {"appearance swapped, value kept",
       NewFace(TextFace("Mallory")) + "setkey 6 /AP \"<< /N @1 0 R >>\"",
       1,
       {},
       {"a"}},
      {"check box shows Off, value stays Yes", "setkey " + cb + " /AS /Off", 1, {}, {"cb"}},
      {"fill with a face that is not its value",
       NewFace(Face("q 1 g 0 0 80 20 re f Q BT /Helv 7 Tf 0 g 1 7 Td (Amount: 999999 EUR) Tj "
                    "ET")) +
           "setkey 7 /V \"(n/a)\" setkey 7 /AP \"<< /N @1 0 R >>\"",
       1,
       {"b"},
       {"b"}},
      {"sound fill and another field's face swapped",
       NewFace(TextFace("42")) + NewFace(TextFace("Mallory")) +
           "setkey 8 /V \"(42)\" setkey 8 /AP \"<< /N @1 0 R >>\" setkey 6 /AP \"<< /N @2 0 R "
           ">>\"",
       1,
       {"c"},
       {"a"}},
      {"sound fill through the reader", "reader:c=42", 5, {"c"}, {}},
      {"check box cleared through the reader", "reader:cb=Off", 5, {"cb"}, {}},
      {"check box cleared with its state",
       "setkey " + cb + " /V /Off setkey " + cb + " /AS /Off",
       5,
       {"cb"},
       {}},
      {"check box cleared, still drawn checked", "setkey " + cb + " /V /Off", 1, {"cb"}, {"cb"}},
      {"radio value moved, its widgets untouched", "setkey 15 /V /Two", 1, {"r"}, {"r"}},
      {"radio value moved with its widgets' states",
       "setkey 15 /V /Two setkey 16 /AS /Off setkey 17 /AS /Two",
       5,
       {"r"},
       {}},
      {"sound fill by mutool", "mutool", 5, {"c"}, {}},
      // Another layout of the same text: a point to the right, half a point
      // up, a slightly larger size.
      {"sound fill laid out otherwise",
       NewFace(TextFace("42", 3, 6.5f, 10.2f)) +
           "setkey 8 /V \"(42)\" setkey 8 /AP \"<< /N @1 0 R >>\"",
       5,
       {"c"},
       {}},
      {"fill whose face adds a full stop",
       NewFace(TextFace("4.2")) + "setkey 8 /V \"(42)\" setkey 8 /AP \"<< /N @1 0 R >>\"",
       1,
       {"c"},
       {"c"}},

      {"filled elsewhere: baseline lower, padded",
       NewFace(TextFace("42", 6, 2)) + kFill42,
       5,
       {"c"},
       {}},
      {"filled elsewhere: 14 pt text", NewFace(TextFace("42", 2, 3, 14)) + kFill42, 5, {"c"}, {}},
      {"filled elsewhere: blue text",
       NewFace(Face("BT /Helv 10 Tf 0 0 1 rg 2 6 Td (42) Tj ET")) + kFill42,
       5,
       {"c"},
       {}},
      {"filled elsewhere: a border",
       NewFace(Face("q 0 G 1 w 0.5 0.5 79 19 re S Q BT /Helv 10 Tf 0 g 6 6 Td (42) Tj ET")) +
           kFill42,
       5,
       {"c"},
       {}},
      {"filled elsewhere: centred", NewFace(TextFace("42", 34, 6)) + kFill42, 5, {"c"}, {}},
      {"filled elsewhere: Courier", NewFace(kCourierFace) + kFill42, 5, {"c"}, {}},
      {"filled elsewhere: another value centred (twin)",
       NewFace(TextFace("43", 34, 6)) + kFill42,
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: the value beyond the rectangle (twin)",
       NewFace(TextFace("42", 90, 6)) + kFill42,
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: white on white (twin)",
       NewFace(Face("1 g 0 0 80 20 re f BT /Helv 10 Tf 1 g 34 6 Td (42) Tj ET")) + kFill42,
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: too small to read (twin)",
       NewFace(TextFace("42", 2, 6, 1.5f)) + kFill42,
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: clipped inside its border",
       NewFace(Face("1 1 78 18 re W n BT /Helv 10 Tf 0 g 2 6 Td (42) Tj ET")) + kFill42,
       5,
       {"c"},
       {}},
      {"filled elsewhere: a clip cutting the dots off its A (twin)",
       NewFace(Face("0 0 80 14 re W n BT /Helv 10 Tf 0 g 2 6 Td (\\3044) Tj ET")) +
           "setkey 8 /V \"(\\3044)\" setkey 8 /AP \"<< /N @1 0 R >>\"",
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: a triangle clip cutting the glyphs (twin)",
       NewFace(Face("0 0 m 24 0 l 0 20 l h W n BT /Helv 10 Tf 0 g 2 6 Td (42) Tj ET")) + kFill42,
       1,
       {"c"},
       {"c"}},
      {"filled elsewhere: the value beside a drawn mark (twin)",
       NewFace(Face("BT /Helv 10 Tf 0 g 2 6 Td (42) Tj ET 40 4 12 12 re f")) + kFill42,
       1,
       {"c"},
       {"c"}},
  };
  int n = 0;
  for (const row& r : rows) {
    // Kinds: 0 approval, 1 certification P = 2, 2 certification P = 3.
    for (int kind = 0; kind < 3; ++kind) {
      const int p[] = {0, 2, 3};
      SCOPED_TRACE(std::string(r.name) +
                   (kind ? " at P " + std::to_string(p[kind]) : " (approval)"));
      std::string tag = std::to_string(++n);
      std::string form = FacesForm(tag);
      std::string opts =
          Pki().SignOpts("signer") + (p[kind] ? " p=" + std::to_string(p[kind]) : "");
      std::string base = Increment(form, "ap_" + tag + ".signed.pdf", "sign 9 " + opts);
      std::string path = Out("ap_" + tag + ".pdf");
      if (r.ops.rfind("reader:", 0) == 0) {
        size_t eq = r.ops.find('=');
        sg_doc d(base);
        ASSERT_TRUE(d.doc());
        EXPECT_NE(0, RF_GetInterForm(d.doc())->SetFieldValue(W(r.ops.substr(7, eq - 7)),
                                                             W(r.ops.substr(eq + 1)), nullptr));
        path = d.Save("ap_" + tag + ".pdf");
      } else if (r.ops == "mutool") {
        EXPECT_EQ(0, vxtest::RunCommand("mutool run " + Q(fillScript) + " " + Q(base) + " " +
                                        Q(path) + " c 42 2>/dev/null"));
      } else {
        path = Increment(base, "ap_" + tag + ".pdf", r.ops);
      }
      sg_doc d(path);
      ASSERT_TRUE(d.doc());
      std::string pem;
      ASSERT_TRUE(vxtest::ReadFile(Pki().trust, &pem));
      d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
      CSG_SignatureField* field = d.sig("sig");
      ASSERT_NE(nullptr, field);
      SG_Verify(field->GetSignature(), d.module(), 0);
      CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
      ASSERT_NE(nullptr, result);
      EXPECT_EQ(0, result->m_nSignatureStatus);
      CSG_ModifyDetector detector;
      detector.CheckVersion(d.doc(), field);
      std::string why;
      for (const std::string& reason : detector.GetUnknownReasons()) why += reason + "; ";
      EXPECT_EQ(r.code, result->m_nResult) << why;
      EXPECT_FALSE(detector.IsUnknownChange()) << why;
      EXPECT_EQ(r.filled, Entries(detector.GetFilledFields()));
      std::string notes;
      for (auto& entry : detector.GetChangedFieldProperties())
        notes += U8(entry.second.name) + ": " + entry.second.note.c_str() + "; ";
      EXPECT_EQ(r.properties, Entries(detector.GetChangedFieldProperties())) << notes;
      for (auto& entry : detector.GetChangedFieldProperties())
        EXPECT_FALSE(entry.second.note.IsEmpty()) << U8(entry.second.name);
      // A permitted change is never reported as no change at all.
      if (result->m_nResult == SG_RESULT_PERMITTED) {
        EXPECT_NE(0, result->m_nModifiedFlags);
        EXPECT_NE(QString::fromUtf8("The document has not been modified since this signature was "
                                    "applied."),
                  result->GetModifiedStatusTitle(0));
      }
      // The command-line checker says the same, with the reasons.
      if (kind == 0) {
        std::string out;
        int status = vxtest::RunCommand(
            Q(VX_VXSIGCHECK) + " --offline --trust " + Q(Pki().trust) + " " + Q(path), &out);
        EXPECT_EQ(r.code == 5 ? 0 : 1, status) << out;
        EXPECT_NE(std::string::npos, out.find("\"code\":" + std::to_string(r.code) + ",")) << out;
        EXPECT_EQ(!r.properties.empty(), out.find("\"note\":") != std::string::npos) << out;
      }
      verdict v;
      v.field = "sig";
      v.code = result->m_nResult;
      v.digest = result->m_nSignatureStatus;
      v.cert = result->m_nCertStatus;
      CheckAgainstOracles(path, v);
    }
  }
}

// An approval signature allows what the reader's own work adds later
// (fills, signatures, comments, bookkeeping), and its verdict lists every
// one of them: a permitted result never reads as an untouched document.
TEST(SgVerify, PermittedChangesAreListed) {
  const std::string signer = Pki().SignOpts("signer");
  struct row {
    const char* name;
    std::string ops;
    const char* list;  // "other" or "properties"
    const char* entry;
  } rows[] = {
      {"document information only", "new \"<< /Producer (another tool) >>\" info \"@1 0 R\"",
       "other", "written again"},
      {"named destination", "setkey 1 /Names \"<< /Dests << /Names [(d1) [5 0 R /Fit]] >> >>\"",
       "other", "name tree Dests changed"},
      {"another signature", "sign 10 " + signer, "properties", "sig2"},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tag = "pl" + std::to_string(++n);
    std::string path = Increment(ChangeBase(0, "", tag), tag + ".pdf", r.ops);
    sg_doc d(path);
    ASSERT_TRUE(d.doc());
    std::string pem;
    ASSERT_TRUE(vxtest::ReadFile(Pki().trust, &pem));
    d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
    CSG_SignatureField* field = d.sig("sig");
    ASSERT_NE(nullptr, field);
    SG_Verify(field->GetSignature(), d.module(), 0);
    CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(SG_RESULT_PERMITTED, result->m_nResult);
    EXPECT_NE(0, result->m_nModifiedFlags);
    EXPECT_EQ(QString("The document has some permitted changes."),
              result->GetModifiedStatusTitle(0));
    CSG_ModifyDetector detector;
    EXPECT_EQ(SG_CHECK_PERMITTED, detector.CheckVersion(d.doc(), field));
    std::vector<std::string> listed;
    if (std::string(r.list) == "other") {
      listed = detector.GetOtherChanges();
    } else {
      for (auto& entry : detector.GetChangedFieldProperties()) {
        listed.push_back(U8(entry.second.name));
        EXPECT_EQ(vx_string("signed"), entry.second.note);
      }
    }
    bool found = false;
    for (const std::string& line : listed) found |= line.find(r.entry) != std::string::npos;
    EXPECT_TRUE(found) << r.list;
  }
}

// The comparison of two drawn faces on its own.
TEST(SgVerify, SameFaceTable) {
  auto image = [](int w, int h, std::function<uint32_t(int, int)> at) {
    SG_FaceImage img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.pixels.push_back(at(x, y));
    return img;
  };
  // A black bar of 20 x 8 pixels at (x, y) on white, its left edge grey
  // by `edge` (anti-aliasing at another sub-pixel place).
  auto bar = [&](int bx, int by, uint32_t edge, bool dot) {
    return image(80, 40, [=](int x, int y) -> uint32_t {
      if (dot && x >= 60 && x < 65 && y >= 30 && y < 35) return 0x000000;
      if (y < by || y >= by + 8 || x < bx - 1 || x >= bx + 20) return 0xFFFFFF;
      return x == bx - 1 ? edge : 0x000000;
    });
  };
  struct row {
    const char* name;
    SG_FaceImage a, b;
    int same;
  } rows[] = {
      {"identical", bar(10, 10, 0xFFFFFF, false), bar(10, 10, 0xFFFFFF, false), 1},
      {"anti-aliased edge", bar(10, 10, 0xFFFFFF, false), bar(10, 10, 0x808080, false), 1},
      {"shifted by 3 pixels", bar(10, 10, 0xFFFFFF, false), bar(13, 12, 0xFFFFFF, false), 1},
      {"shifted beyond the limit", bar(10, 10, 0xFFFFFF, false), bar(30, 10, 0xFFFFFF, false), 0},
      {"a dot only one draws", bar(10, 10, 0xFFFFFF, false), bar(10, 10, 0xFFFFFF, true), 0},
      {"red for black", bar(10, 10, 0xFFFFFF, false),
       image(80, 40,
             [](int x, int y) -> uint32_t {
               return y >= 10 && y < 18 && x >= 10 && x < 30 ? 0xFF0000 : 0xFFFFFF;
             }),
       0},
      {"sizes differ", bar(10, 10, 0xFFFFFF, false),
       image(40, 40, [](int, int) { return 0xFFFFFFu; }), 0},
      // A widget without area: nothing drawn by either.
      {"both empty", SG_FaceImage(), SG_FaceImage(), 1},
      {"one empty", SG_FaceImage(), bar(10, 10, 0xFFFFFF, false), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    int differing = -1;
    EXPECT_EQ(r.same, SG_SameFace(r.a, r.b, 8, &differing)) << differing;
    EXPECT_EQ(r.same, SG_SameFace(r.b, r.a, 8, nullptr));
  }
}

// ------------------------------------------------------------ pieces

TEST(SgVerify, ResultCodesFromFindings) {
  struct row {
    int h, check, cert, seal, code;
  } rows[] = {
      {1, 0, 0, 0, 1},  {0, 1, 0, 0, 4},  {0, 2, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 3, 0, 0, 5},
      {0, 0, -2, 0, 7}, {0, 3, -3, 0, 7}, {0, 0, 0, 1, 8}, {0, 3, 0, 3, 8}, {0, 0, 0, 2, 0},
      {0, 2, -2, 3, 1}, {0, -1, 0, 0, 4}, {0, 7, 0, 0, 4},
  };
  for (const row& r : rows)
    EXPECT_EQ(r.code, SG_ResultFromFindings(r.h, r.check, r.cert, r.seal))
        << r.h << " " << r.check << " " << r.cert << " " << r.seal;
}

TEST(SgVerify, Handlers) {
  CSG_SignatureHandlersMgr* mgr = SG_GetHandlersMgr();
  ASSERT_NE(nullptr, mgr->QueryHandler("adbe.pkcs7.detached"));
  EXPECT_EQ("adbe.pkcs7.detached",
            std::string(mgr->QueryHandler("adbe.pkcs7.detached")->GetName().c_str()));
  EXPECT_EQ(nullptr, mgr->QueryHandler("Default"));
  EXPECT_EQ(nullptr, mgr->QueryHandler(nullptr));
  EXPECT_EQ(nullptr, mgr->QueryHandler("ETSI.CAdES.detached"));
  CSG_SignatureHandler* h = mgr->QueryHandler("adbe.pkcs7.sha1");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(1, h->QueryFormat("adbe.pkcs7"));
  EXPECT_EQ(0, h->QueryFormat("adbe.pkcs7.sha1x"));
  EXPECT_EQ(0, h->QueryFormat(""));
}

TEST(SgVerify, InvisibleSignatureFields) {
  // Flags and rectangles on the form's own field.
  struct variant {
    const char* ops;
    int invisible;
  } variants[] = {
      {"setkey 9 /F 4", 0},
      {"setkey 9 /F 6", 1},
      {"setkey 9 /F 36", 1},
      {"setkey 9 /Rect \"[50 50 50 100]\"", 1},
      {"setkey 9 /Rect \"[250 100 50 50]\"", 0},
  };
  int n = 0;
  for (const variant& v : variants) {
    std::string path = Increment(Form("inv.in.pdf"), "inv" + std::to_string(++n) + ".pdf", v.ops);
    sg_doc d(path);
    CSG_SignatureField* field = d.sig("sig");
    ASSERT_NE(nullptr, field) << v.ops;
    EXPECT_EQ(v.invisible, RF_IsInvisibleSignatureField(field)) << v.ops;
  }
}

// ------------------------------------------------------------ texts

TEST(SgVerify, ResultTexts) {
  CSG_VerifyResult r;
  r.m_nResult = 5;
  r.m_nModifiedFlags = 0x1;
  EXPECT_EQ("The document has some permitted changes.", r.GetModifiedStatusTitle(0).toStdString());
  EXPECT_EQ(
      "The document has some permitted changes:\r\n"
      "\tForm Attributes:\tUnmodified\tForm Data:\tModified\r\n"
      "\tAnnots Data:\tUnmodified\tApprove Sign:\tNo\r\n"
      "\tClear Sign:\tNo\tAttachments Data:\tNo\r\n"
      "\tOther Data:\tUnmodified",
      r.GetModifiedStatusDetail(0).toStdString());
  EXPECT_EQ(3, r.GetReturnIconType());

  struct row {
    int cert;
    const char* title;
    int icon;
    const char* signer;
    int signerIcon;
  } rows[] = {
      {-3, "Signature is INVALID", 6, "The Signer's identity is invalid.", 6},
      {-2, "Signature validity is UNKNOWN", 1, "The Signer's identity is unknown.", 1},
      // An unknown revocation status is no unknown identity.
      {-4, "Signature validity is UNKNOWN", 1,
       "The revocation status of the Signer's certificate is unknown.", 1},
      {-5, "Signature is INVALID", 6, "The Signer's identity is invalid.", 6},
  };
  for (const row& x : rows) {
    CSG_VerifyResult s;
    s.m_nResult = 7;
    s.m_nCertStatus = x.cert;
    EXPECT_EQ(x.title, s.GetReturnTitle(0).toStdString());
    EXPECT_EQ(x.icon, s.GetReturnIconType());
    EXPECT_EQ(x.signer, s.GetSignerStatusTitle(0).toStdString());
    EXPECT_EQ(x.signerIcon, s.GetSignerStatusIconType());
    EXPECT_EQ((QString(x.signer) + CRF_CertStore::CertStatusGetString(x.cert)).toStdString(),
              s.GetSignerStatusDetail(nullptr, 0).toStdString());
  }

  CSG_VerifyResult cert;
  cert.m_nResult = 0;
  cert.m_nDocMDP = 2;
  EXPECT_EQ(
      "The certifier has specified that only Form Fill-in and Signing are allowed for this "
      "document. No other changes are permitted.\r\n\r\n"
      "The document has not been modified since this signature was certified.",
      cert.GetModifiedStatusDetail(1).toStdString());
  cert.m_nDocMDP = 0;
  EXPECT_EQ("\r\n\r\nThe document has not been modified since this signature was certified.",
            cert.GetModifiedStatusDetail(1).toStdString());

  CSG_VerifyResult stamp;
  stamp.m_Host = L"host1";
  EXPECT_EQ(0u, stamp.GetTimeStampTitle().toStdString().find(
                    "The signature time is on the clock of signer computer: "));
  EXPECT_NE(std::string::npos, stamp.GetTimeStampTitle().toStdString().find("(host1)"));
  EXPECT_NE(std::string::npos, stamp.GetTimeStampDetail().toStdString().find("Client Host: host1"));
  stamp.m_Server = L"ts.example";
  EXPECT_NE(std::string::npos, stamp.GetTimeStampTitle().toStdString().find("clock of server: "));
  EXPECT_NE(std::string::npos,
            stamp.GetTimeStampDetail().toStdString().find("Server Address: ts.example"));
  stamp.m_nTimeStampStatus = 2;
  EXPECT_EQ("The timestamp can't be verified.", stamp.GetTimeStampTitle().toStdString());
  EXPECT_EQ(1, stamp.GetTimeStampIconType());
  EXPECT_EQ(3, stamp.GetSealMaskStatusIconType());  // invisible: status 0

  // Codes 2 and 3 have texts of their own; none stops the program.
  for (int code = 0; code <= 8; ++code) {
    CSG_VerifyResult any;
    any.m_nResult = code;
    EXPECT_FALSE(any.GetReturnTitle(0).isEmpty()) << code;
    EXPECT_FALSE(any.GetModifiedStatusTitle(0).isEmpty()) << code;
    EXPECT_FALSE(any.GetModifiedStatusDetail(1).isEmpty()) << code;
  }
}

TEST(SgVerify, PanelAndCollection) {
  sg_doc d(Signed("panel.pdf"));
  std::string pem;
  ASSERT_TRUE(vxtest::ReadFile(Pki().trust, &pem));
  d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
  CSG_SignatureField* field = d.sig("sig");
  ASSERT_NE(nullptr, field);
  CSG_SignatureV* value = field->GetSignature();
  EXPECT_TRUE(SG_GetValidityTitleForPanel(value).isEmpty());
  int problem = -1;
  EXPECT_EQ(0, d.sigs()->IsAllVerified(problem));
  EXPECT_FALSE(d.sigs()->GetFormView()->IsSignatureValid(0));
  d.sigs()->VerifyAll(d.module());
  EXPECT_EQ("Signature is VALID", SG_GetValidityTitleForPanel(value).toStdString());
  QStringList lines;
  SG_GetValidityDetailForPanel(value, lines);
  ASSERT_EQ(4, lines.size());
  EXPECT_EQ("The document has not been modified since this signature was applied.",
            lines[0].toStdString());
  EXPECT_EQ("The Signer is verified!", lines[1].toStdString());
  EXPECT_EQ(1, d.sigs()->IsAllVerified(problem));
  EXPECT_EQ(0, problem);
  EXPECT_TRUE(d.sigs()->GetFormView()->IsSignatureValid(0));
  // Not the current user's signature: it may not be cleared.
  EXPECT_EQ(0, SG_CanClear(value));
  EXPECT_EQ(0, SG_LeckDetect(value));
}

TEST(SgVerify, CanClearOnlyTheNewestOwnSignature) {
  // "sig2" then "sig", both by the signer; then the same by a stranger.
  std::string own = ChangeBase(0, "", "clear_own", true);
  std::string theirs = Increment(Form("clear_theirs.in.pdf"), "clear_theirs.pdf",
                                 "sign 9 " + Pki().SignOpts("stranger"));
  std::string pfx;
  ASSERT_TRUE(vxtest::ReadFile(Pki().dir + "/signer.pfx", &pfx));
  struct row {
    std::string path;
    const char* field;
    int canClear;
  } rows[] = {{own, "sig", 1}, {own, "sig2", 0}, {theirs, "sig", 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.field);
    sg_doc d(r.path);
    CRF_Seal* seal = d.reader()->GetSealStore()->AddUserSeal(L"mine");
    seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.data()), (int)pfx.size());
    ASSERT_EQ(1, seal->LoadPFX("secret"));
    d.reader()->m_bDisableClearSignature = 0;
    d.reader()->m_bSignPermission = 1;
    d.doc()->SetInitialized(1);  // as the reader's open leaves it
    ASSERT_EQ(1, d.doc()->CanFillSign());
    ASSERT_NE(0u, d.doc()->GetPermissions() & 0x100);
    CSG_SignatureField* field = d.sig(r.field);
    ASSERT_NE(nullptr, field);
    // Never verified: nothing says who signed it.
    EXPECT_EQ(0, SG_CanClear(field->GetSignature()));
    d.sigs()->VerifyAll(d.module());
    EXPECT_EQ(r.canClear, SG_CanClear(field->GetSignature()));
    d.reader()->m_bDisableClearSignature = 1;
    EXPECT_EQ(0, SG_CanClear(field->GetSignature()));
  }
}

TEST(SgVerify, TimeStamps) {
  const pki& p = Pki();
  struct row {
    const char* name;
    std::string tsa;
    int status;
    const char* title;
  } rows[] = {
      {"none", "", 0, nullptr},
      {"by a trusted authority", p.Key("tsa") + "," + p.Cert("tsa"), 1,
       "The timestamp is verified."},
      {"by an authority outside the store", p.Key("tsastranger") + "," + p.Cert("tsastranger"), 2,
       "The timestamp can't be verified."},
      // The token's own signature broken, its imprint still right.
      {"token signature broken", p.Key("tsa") + "," + p.Cert("tsa") + ",bad", 2,
       "The timestamp can't be verified."},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tag = "ts" + std::to_string(++n);
    std::string path = Signed(tag + ".pdf", "signer", r.tsa.empty() ? "" : "tsa=" + Q(r.tsa));
    sg_doc d(path);
    std::string pem;
    ASSERT_TRUE(vxtest::ReadFile(p.trust, &pem));
    d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
    CSG_SignatureField* field = d.sig("sig");
    ASSERT_NE(nullptr, field);
    SG_Verify(field->GetSignature(), d.module(), 0);
    CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
    ASSERT_NE(nullptr, result);
    // The stamp never changes the verdict on the signature itself.
    EXPECT_EQ(0, result->m_nResult);
    EXPECT_EQ(r.status, result->m_nTimeStampStatus);
    if (r.title) {
      EXPECT_EQ(r.title, result->GetTimeStampTitle().toStdString());
    }
    if (r.status == 1) {
      pdf_datetime now;
      now.CurrentGMT();
      EXPECT_LT(std::labs(now.ToEpoch() - result->m_TimeStampTime.ToEpoch()), 600L);
      EXPECT_EQ("tsa", U8(result->GetTimeStampSigner()));
      EXPECT_NE(std::string::npos,
                result->GetTimeStampDetail().toStdString().find("TimeStamp Time: "));
    }
    if (r.status != 0) {
      // pdfsig reads the same signature as valid whatever the stamp.
      EXPECT_TRUE(Oracles(path, "sig").digestValid);
    }
  }
}

// ------------------------------------------------------------ signing time

namespace {

// A root valid 2019-2036 with a current CRL, signers under it (valid now;
// revoked today; valid 2020-2021 only) and a time-stamp authority valid
// all along, so that a time in 2020 is inside every chain; an NSS db that
// trusts the root and holds the CRL, for pdfsig. Made once.
struct aged_pki {
  std::string dir, trust;
  aged_pki() {
    dir = vxtest::ScratchDir() + "/aged";
    trust = dir + "/trust.pem";
    std::string existing;
    if (vxtest::ReadFile(dir + "/done", &existing)) return;
    std::string script =
        "set -e; rm -rf " + Q(dir) + "; mkdir -p " + Q(dir) + "; cd " + Q(dir) +
        "; printf '[ca]\\ndefault_ca=my\\n[my]\\ndatabase=index.txt\\nnew_certs_dir=.\\n"
        "serial=serial\\ncrlnumber=crlnum\\ndefault_md=sha256\\ndefault_crl_days=30\\n"
        "policy=any\\nunique_subject=no\\n[any]\\ncommonName=supplied\\nemailAddress=optional\\n"
        "[v3ca]\\nbasicConstraints=critical,CA:true\\nkeyUsage=critical,keyCertSign,cRLSign\\n"
        "[leaf]\\nbasicConstraints=CA:false\\nkeyUsage=critical,digitalSignature,nonRepudiation\\n"
        "[tsa]\\nbasicConstraints=CA:false\\nkeyUsage=critical,digitalSignature\\n"
        "extendedKeyUsage=critical,timeStamping\\n' > ca.cnf"
        "; touch index.txt; echo 1000 > serial; echo 01 > crlnum"
        "; csr() { openssl req -new -newkey rsa:2048 -nodes -keyout $1.key -out $1.csr "
        "-subj \"/CN=$1/emailAddress=$1@example.org\" 2>/dev/null; }"
        "; csr aged; openssl ca -batch -notext -config ca.cnf -selfsign -keyfile aged.key "
        "-in aged.csr -out aged.pem -startdate 20190101000000Z -enddate 20360101000000Z "
        "-extensions v3ca 2>/dev/null"
        "; issue() { csr $1; openssl ca -batch -notext -config ca.cnf -cert aged.pem "
        "-keyfile aged.key -in $1.csr -out $1.pem -startdate $2 -enddate $3 -extensions $4 "
        "2>/dev/null; }"
        "; issue current 20190101000000Z 20350101000000Z leaf"
        "; issue revoked 20190101000000Z 20350101000000Z leaf"
        "; issue expired 20200101000000Z 20211231000000Z leaf"
        "; issue stamper 20190101000000Z 20360101000000Z tsa"
        "; openssl ca -config ca.cnf -cert aged.pem -keyfile aged.key -revoke revoked.pem "
        "2>/dev/null"
        "; openssl ca -config ca.cnf -gencrl -cert aged.pem -keyfile aged.key -out aged.crl "
        "2>/dev/null"
        "; cat aged.pem aged.crl > trust.pem"
        "; openssl crl -in aged.crl -outform DER -out aged.crl.der"
        "; mkdir nss; certutil -N -d sql:nss --empty-password"
        "; certutil -A -d sql:nss -n aged -t C,C, -i aged.pem"
        "; crlutil -I -d sql:nss -i aged.crl.der -B; touch done";
    EXPECT_EQ(0, vxtest::RunCommand("bash -c " + Q(script))) << script;
  }
  std::string SignOpts(const std::string& who) const {
    return "key=" + Q(dir + "/" + who + ".key") + " cert=" + Q(dir + "/" + who + ".pem") +
           " chain=" + Q(dir + "/aged.pem");
  }
  std::string Stamp(const std::string& at) const {
    return "tsa=" +
           Q(dir + "/stamper.key," + dir + "/stamper.pem" + (at.empty() ? "" : ",at=" + at));
  }
};

const aged_pki& Aged() {
  static aged_pki p;
  return p;
}

// pdfsig's word on the signer's certificate (it judges it now, whatever
// the signing time).
std::string PdfsigCertificate(const std::string& path) {
  std::string out;
  vxtest::RunCommand("pdfsig -nssdir " + Q("sql:" + Aged().dir + "/nss") + " " + Q(path) + " 2>&1",
                     &out);
  size_t at = out.find("Certificate Validation: ");
  return at == std::string::npos ? out : out.substr(at + 24, out.find('\n', at) - at - 24);
}

}  // namespace

// The signing time the value claims is the signer's own word: a back-dated
// one never makes a revoked or expired certificate good. Only a verified
// time stamp proves a time at which the chain is then judged.
TEST(SgVerify, SigningTimeClaimedOrProven) {
  const aged_pki& p = Aged();
  const std::string inside = "20200601120000";
  struct row {
    const char* name;
    const char* who;
    std::string claimed, stamp;  // the value's M; the time-stamp option
    int code, cert, proven;
    const char* pdfsig;  // its verdict where it judges as we do (now); null where not
  } rows[] = {
      {"current signer, claimed now", "current", "", "", 0, 0, 0, "Certificate is Trusted."},
      {"revoked today, claimed 2020", "revoked", inside, "", 7, -3, 0,
       "Certificate has been Revoked."},
      {"expired, claimed inside its validity", "expired", inside, "", 7, -5, 0,
       "Certificate has Expired"},
      // pdfsig reads no time stamp: it judges these now.
      {"revoked today, stamped 2020", "revoked", inside, p.Stamp(inside), 0, 0, 1, nullptr},
      {"expired, stamped inside its validity", "expired", inside, p.Stamp(inside), 0, 0, 1,
       nullptr},
      {"expired, stamped now", "expired", inside, p.Stamp(""), 7, -5, 1, nullptr},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tag = "st" + std::to_string(++n);
    std::string opts = p.SignOpts(r.who);
    if (!r.claimed.empty()) opts += " m=" + r.claimed;
    if (!r.stamp.empty()) opts += " " + r.stamp;
    std::string path = Increment(Form(tag + ".in.pdf"), tag + ".pdf", "sign 9 " + opts);
    sg_doc d(path);
    std::string pem;
    ASSERT_TRUE(vxtest::ReadFile(p.trust, &pem));
    d.reader()->GetSystemCertStore()->AddLookup(QByteArray(pem.data(), (int)pem.size()));
    CSG_SignatureField* field = d.sig("sig");
    ASSERT_NE(nullptr, field);
    SG_Verify(field->GetSignature(), d.module(), 0);
    CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, result->m_nSignatureStatus);
    EXPECT_EQ(r.code, result->m_nResult);
    EXPECT_EQ(r.cert, result->m_nCertStatus);
    EXPECT_EQ(r.proven, result->m_nTimeStampStatus);
    EXPECT_EQ(r.proven, result->m_nSigningTimeProven);
    // The properties dialog says whose word the signing time is.
    SG_SignaturePropertiesDlg dialog(field, d.module(), nullptr);
    std::string date = dialog.dateLineEdit->text().toStdString();
    std::string note = dialog.dateLineEdit->toolTip().toStdString();
    EXPECT_EQ(!r.proven, date.find("(the signer's own claim)") != std::string::npos) << date;
    EXPECT_EQ(r.proven ? "The signing time is proven by the timestamp; the signer's certificate "
                         "was checked at that time."
                       : "The signing time is the signer's own claim; the signer's certificate "
                         "was checked at the time of verification.",
              note);
    if (r.pdfsig) {
      EXPECT_EQ(r.pdfsig, PdfsigCertificate(path));
    }
  }
}

// ------------------------------------------------------------ removed signatures

// An update that swaps the catalog or the page tree for one without the
// signature's widget leaves the signed revision in the file: the signature
// is still reported, as altered, by the checker and by the reader's API.
TEST(SgVerify, SignatureGoneFromTheCurrentRevision) {
  const pki& p = Pki();
  std::string ours = Signed("rs_base.pdf");
  const std::string pages = "new " + Q("<< /Type /Pages /Kids [@2 0 R] /Count 1 >>") + " new " +
                            Q("<< /Type /Page /Parent @1 0 R /MediaBox [0 0 612 792] >>");
  struct row {
    const char* name;
    std::string path;
    size_t removed;
    int status;
  } rows[] = {
      {"untouched", ours, 0, 0},
      {"new catalog without the form",
       Increment(
           ours, "rs_catalog.pdf",
           pages + " new " + Q("<< /Type /Catalog /Pages @1 0 R >>") + " root " + Q("@3 0 R")),
       1, 1},
      {"same form, new page tree",
       Increment(ours, "rs_pages.pdf", pages + " setkey 1 /Pages " + Q("@1 0 R")), 1, 1},
      // The signed revision reached the value through a signature field:
      // retyping that field later does not make the file unsigned.
      {"the signed widget retyped as a note",
       Increment(ours, "rs_subtype.pdf", "setkey 9 /Subtype /Text"), 1, 1},
      {"the signed field's type removed", Increment(ours, "rs_noft.pdf", "delkey 9 /FT"), 1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sg_doc d(r.path);
    ASSERT_TRUE(d.doc());
    std::vector<SG_RemovedSignature> gone = SG_FindRemovedSignatures(d.sigs());
    ASSERT_EQ(r.removed, gone.size());
    if (r.removed) {
      EXPECT_EQ("sig", U8(gone[0].name));
      EXPECT_EQ(SG_RESULT_ALTERED, gone[0].result);
      EXPECT_GT(gone[0].revisionLength, 0);
      EXPECT_NE(0u, gone[0].valueObjNum);
    }
    std::string out;
    int status = vxtest::RunCommand(
        Q(VX_VXSIGCHECK) + " --offline --trust " + Q(p.trust) + " " + Q(r.path) + " 2>&1", &out);
    EXPECT_EQ(r.status, status) << out;
    EXPECT_EQ(r.removed != 0, out.find("\"removed\":1") != std::string::npos) << out;
    EXPECT_EQ(r.removed != 0, out.find("is gone from the file") != std::string::npos) << out;
    std::string all;
    vxtest::RunCommand(Q(VX_VXSIGCHECK) + " --offline --verify-all --trust " + Q(p.trust) + " " +
                           Q(r.path) + " 2>/dev/null",
                       &all);
    EXPECT_NE(std::string::npos, all.find(r.removed ? "\"codes\":[1]" : "\"codes\":[0]")) << all;
  }
  // pdfsig still finds the signature behind the new page tree, and says the
  // file holds more than it signed.
  std::string out;
  vxtest::RunCommand("pdfsig " + Q(rows[2].path) + " 2>&1", &out);
  EXPECT_NE(std::string::npos, out.find("Not total document signed")) << out;
}

// ------------------------------------------------------------ what a signature covers

namespace {

// The number the next new object of an update on `path` gets.
uint32_t NextObject(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(vxtest::ReadFile(path, &bytes));
  size_t at = bytes.rfind("/Size ");
  return at == std::string::npos ? 0 : (uint32_t)std::stoul(bytes.substr(at + 6));
}

std::string FormStream(const std::string& data, const std::string& extra = "") {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] " + extra + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

const char kFaceResources[] = "/Resources << /XObject << /X1 %d 0 R >> /Font << /Helv 3 0 R >> >>";

std::string FaceResources(uint32_t nested) {
  char buf[128];
  snprintf(buf, sizeof(buf), kFaceResources, (int)nested);
  return buf;
}

struct faced {
  std::string path;
  uint32_t nested = 0, face = 0, value = 0;
};

// The change form with a face on field "a" (object 6) showing its value:
// the normal appearance draws a nested form. Signed on "sig" at level p
// (0: an approval signature).
faced FacedBase(int p, const std::string& tag) {
  faced f;
  std::string form = ChangeForm("cov_" + tag);
  f.nested = NextObject(form);
  f.face = f.nested + 1;
  form = Increment(
      form, "cov_" + tag + ".faced.pdf",
      "new " + Q(FormStream("0 g 0 0 4 4 re f")) + " new " +
          Q(FormStream("/X1 Do BT /Helv 10 Tf 6 6 Td (Alice) Tj ET", FaceResources(f.nested))) +
          " setkey 6 /AP " + Q("<< /N @2 0 R >>") + " setkey 6 /V " + Q("(Alice)"));
  f.value = NextObject(form);
  std::string opts = Pki().SignOpts("signer");
  if (p) opts += " p=" + std::to_string(p);
  f.path = Increment(form, "cov_" + tag + ".pdf", "sign 9 " + opts);
  return f;
}

}  // namespace

// Updates after a signature that earlier read as unchanged or permitted
// while the page showed other content: the signature's value copied to a
// new object over new page content, a field's face rewritten while an
// entry that permits bookkeeping names it, a file status set with no
// signed file action. Each beside its harmless twin, at every level; the
// verdicts beside pdfsig and mutool, and the checker's exit status.
TEST(SgVerify, CoveredRevisionAndDrawnChanges) {
  const std::string signer = Pki().SignOpts("signer");
  const std::string annots = "6 0 R 7 0 R 8 0 R 9 0 R 10 0 R";
  const std::string form = "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> /SigFlags 3";
  const std::string mallory = FormStream("BT /Helv 10 Tf 6 6 Td (Mallory) Tj ET", "%RES%");
  // A new signature field "void" on the page (the update's new object
  // `first`) with the face `face` (a number, or "@k"), signed as the
  // reader's file action `action`, and the file status `status`; with more
  // entries in the field (`keys`) and more signing options (`signing`).
  auto voidSignature = [&](const std::string& face, int action, int status, int first,
                           const std::string& keys = "", const std::string& signing = "") {
    std::string widget = "@" + std::to_string(first), info = "@" + std::to_string(first + 1);
    return "new " +
           Q("<< /Type /Annot /Subtype /Widget /FT /Sig /T (void) /Rect [0 0 40 20] /F 4 "
             "/P 5 0 R /AP << /N " +
             face + " 0 R >> " + keys + " >>") +
           " setkey 5 /Annots " + Q("[" + annots + " " + widget + " 0 R]") +
           " setkey 1 /AcroForm " +
           Q("<< /Fields [" + annots + " " + widget + " 0 R] " + form + " >>") + " new " +
           Q("<< /FileStatus (" + std::to_string(status) + ") /FileStatusReason (gone) >>") +
           " info " + Q(info + " 0 R") + " sign " + widget + " " + signer +
           " tabrix=" + std::to_string(action) + " " + signing;
  };
  // A void or not-applicable signature with a face of its own whose field
  // (`keys`) or value (`signing`) names field "a"'s face, rewritten or not:
  // being named there does not make that face the signature's own change.
  auto namedBy = [&](const faced& f, int action, const std::string& keys,
                     const std::string& signing, bool rewrite) {
    return "new " + Q(FormStream("0 g 0 0 40 20 re f")) + " " +
           voidSignature("@1", action, action, 2, keys, signing) +
           (rewrite ? " set " + std::to_string(f.face) + " " + Q(mallory) : "");
  };
  auto faceRef = [](const faced& f) { return "/Face " + std::to_string(f.face) + " 0 R"; };

  struct row {
    const char* name;
    // The update, from the numbers of the base: face, nested form, value.
    std::function<std::string(const faced&)> ops;
    int code[4];  // approval, P 1, 2, 3
    const char* list;
    const char* entry;
    bool removed;  // the original signature listed as gone
  } rows[] = {
      {"value copied, page content changed",
       [&](const faced& f) {
         return "copy " + std::to_string(f.value) + " setkey 9 /V " + Q("@1 0 R") + " stream 4 " +
                Q("BT /F1 12 Tf 20 200 Td (Other) Tj ET");
       },
       {1, 1, 1, 1},
       "unknown",
       "yes",
       false},
      {"value copied alone",
       [&](const faced& f) {
         return "copy " + std::to_string(f.value) + " setkey 9 /V " + Q("@1 0 R");
       },
       {5, 1, 5, 5},
       nullptr,
       nullptr,
       false},
      {"catalog replaced, field and value copied",
       [&](const faced& f) {
         return "copy " + std::to_string(f.value) + " new " +
                Q("<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [50 50 250 100] /F 4 "
                  "/P 5 0 R /V @1 0 R >>") +
                " new " +
                Q("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R @2 0 R "
                  "10 0 R] " +
                  form + " >> /Perms << /DocMDP @1 0 R >> >>") +
                " root " + Q("@3 0 R");
       },
       {1, 1, 1, 1},
       "unknown",
       "yes",
       true},
      {"face rewritten, Info names it",
       [&](const faced& f) {
         return "set " + std::to_string(f.face) + " " + Q(mallory) + " new " +
                Q("<< /Producer (x) /Face " + std::to_string(f.face) + " 0 R >>") + " info " +
                Q("@1 0 R");
       },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"nested form rewritten, Metadata names it",
       [&](const faced& f) {
         return "set " + std::to_string(f.nested) + " " + Q(FormStream("1 0 0 rg 0 0 80 20 re f")) +
                " setkey 1 /Metadata " + Q(std::to_string(f.nested) + " 0 R");
       },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"face rewritten, a void signature shows it",
       [&](const faced& f) {
         return voidSignature(std::to_string(f.face), 2, 2, 1) + " set " + std::to_string(f.face) +
                " " + Q(mallory);
       },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"face rewritten, a void value names it",
       [&](const faced& f) { return namedBy(f, 2, "", "vkeys=" + Q(faceRef(f)), true); },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"face rewritten, a not-applicable value's Tabrix names it",
       [&](const faced& f) { return namedBy(f, 1, "", "tabrixkeys=" + Q(faceRef(f)), true); },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"face rewritten, a void field's Tabrix names it",
       [&](const faced& f) { return namedBy(f, 2, "/Tabrix << " + faceRef(f) + " >>", "", true); },
       {1, 1, 1, 1},
       nullptr,
       nullptr,
       false},
      {"face as it was, a void value and its Tabrix name it",
       [&](const faced& f) {
         return namedBy(f, 2, "/Tabrix << " + faceRef(f) + " >>",
                        "vkeys=" + Q(faceRef(f)) + " tabrixkeys=" + Q(faceRef(f)), false);
       },
       {5, 5, 5, 5},
       nullptr,
       nullptr,
       false},
      {"void signature with a face of its own",
       [&](const faced&) {
         return "new " + Q(FormStream("0 g 0 0 40 20 re f")) + " " + voidSignature("@1", 2, 2, 2);
       },
       {5, 5, 5, 5},
       nullptr,
       nullptr,
       false},
      {"Info rewritten alone",
       [&](const faced&) { return "new " + Q("<< /Producer (x) >>") + " info " + Q("@1 0 R"); },
       {5, 5, 5, 5},
       nullptr,
       nullptr,
       false},
      {"file status void, no signed field",
       [&](const faced&) {
         return "new " + Q("<< /FileStatus (2) /FileStatusReason (gone) >>") + " info " +
                Q("@1 0 R");
       },
       {5, 1, 5, 5},
       "unknown",
       "yes",
       false},
      {"file status void, signed as not applicable",
       [&](const faced&) {
         return "new " + Q(FormStream("0 g 0 0 40 20 re f")) + " " + voidSignature("@1", 1, 2, 2);
       },
       {5, 1, 5, 5},
       "unknown",
       "yes",
       false},
  };
  int n = 0;
  for (const row& r : rows) {
    for (int level = 0; level <= 3; ++level) {
      SCOPED_TRACE(std::string(r.name) + " at level " + std::to_string(level));
      std::string tag = std::to_string(++n);
      faced f = FacedBase(level, tag);
      std::string ops = r.ops(f);
      size_t res = ops.find("%RES%");
      if (res != std::string::npos) ops.replace(res, 5, FaceResources(f.nested));
      std::string path = Increment(f.path, "cov_" + tag + ".after.pdf", ops);
      std::vector<verdict> all = Verify(path, Pki().trust);
      auto it =
          std::find_if(all.begin(), all.end(), [](const verdict& v) { return v.field == "sig"; });
      ASSERT_NE(all.end(), it);
      const verdict& v = *it;
      EXPECT_EQ(r.code[level], v.code);
      EXPECT_EQ(0, v.digest);
      if (r.list) {
        auto list = v.lists.find(r.list);
        ASSERT_NE(v.lists.end(), list) << r.list;
        EXPECT_NE(list->second.end(), std::find(list->second.begin(), list->second.end(), r.entry));
      }
      // An altered verdict always names what changed.
      if (v.code == 1) {
        EXPECT_NE(0, v.flags);
      }
      // The verdict stands on the revision the byte range closes.
      {
        sg_doc d(path);
        CSG_PDFVersionMgr* mgr = CSG_ModifyDetector::GetVersionMgr(d.doc());
        ASSERT_NE(nullptr, mgr);
        CSG_SignatureField* field = nullptr;
        for (CSG_SignatureField* each : d.sigs()->GetAllSignatures())
          if (each->IsSigned() && U8(PDF_GetFullName(each->GetValueFieldDict())) == "sig")
            field = each;
        ASSERT_NE(nullptr, field);
        pdf_dictionary* value = field->GetValueFieldDict()->GetDict("V");
        CSG_PDFVersion* covered = mgr->GetVersionOfValue(value);
        ASSERT_NE(nullptr, covered);
        std::string signedBytes;
        ASSERT_TRUE(vxtest::ReadFile(f.path, &signedBytes));
        EXPECT_GE(2, (int)signedBytes.size() - covered->GetLength());
        EXPECT_LE(0, (int)signedBytes.size() - covered->GetLength());
        EXPECT_EQ(r.removed ? 1u : 0u, SG_FindRemovedSignatures(d.sigs()).size());
      }
      CheckAgainstOracles(path, v);
      std::string out;
      int status = vxtest::RunCommand(
          Q(VX_VXSIGCHECK) + " --offline --trust " + Q(Pki().trust) + " " + Q(path) + " 2>&1",
          &out);
      EXPECT_EQ(r.code[level] == 0 || r.code[level] == 5 ? 0 : 1, status) << out;
    }
  }
}

// A byte range that stops short of the end of every revision closes none:
// the signature covers part of a revision only, and the file does not read
// as unchanged (beside the full range as the control, and with a later
// update on top).
TEST(SgVerify, ARangeThatClosesNoRevisionIsNeverUnchanged) {
  struct row {
    const char* name;
    int shortBy;
    bool update;
    bool unchanged;
  } rows[] = {
      {"full range", 0, false, true},
      {"short of %%EOF", 6, false, false},
      {"short of the trailer", 40, false, false},
      {"short, with an update after it", 6, true, false},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tag = std::to_string(++n);
    std::string path = Signed("short_" + tag + ".pdf", "signer",
                              r.shortBy ? "short=" + std::to_string(r.shortBy) : "");
    if (r.update)
      path = Increment(path, "short_" + tag + ".after.pdf",
                       "new " + Q("<< /Producer (x) >>") + " info " + Q("@1 0 R"));
    verdict v = Only(path, Pki().trust);
    EXPECT_EQ(r.unchanged, v.code == 0) << "code " << v.code;
    std::string out;
    int status = vxtest::RunCommand(
        Q(VX_VXSIGCHECK) + " --offline --trust " + Q(Pki().trust) + " " + Q(path) + " 2>&1", &out);
    EXPECT_EQ(r.unchanged, status == 0) << out;
  }
}

// ------------------------------------------------------------ seal masks

namespace {

// The seal picture of the sealed signer: 4 x 2 pixels, black, with these
// alpha values, so its mask is exactly these bytes.
const char kSealMaskHex[] = "004080FFFF804000";

// A signer under the test root whose certificate carries the seal picture
// (a PNG) and its type in the private extensions 2.16.840.1.559017.1.2 and
// .1.1, the content octets being the bytes themselves.
void MakeSealedSigner() {
  const pki& p = Pki();
  std::string existing;
  if (vxtest::ReadFile(p.dir + "/sealed.pem", &existing)) return;
  std::string png = p.dir + "/seal_png.py";
  ASSERT_TRUE(vxtest::WriteFile(
      png,
      "import struct, sys, zlib\n"
      "w, h, alpha = 4, 2, bytes.fromhex(sys.argv[1])\n"
      "raw = b''.join(b'\\x00' + b''.join(bytes([0, 0, 0, alpha[y * w + x]]) for x in range(w))"
      " for y in range(h))\n"
      "def chunk(t, d):\n"
      "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "out = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0,"
      " 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')\n"
      "print(out.hex().upper())\n"));
  std::string script =
      "set -e; cd " + Q(p.dir) + "; hex=$(python3 seal_png.py " + kSealMaskHex +
      "); mime=$(printf image/png | od -An -v -tx1 | tr -d ' \\n')"
      "; printf '[seal]\\nbasicConstraints=CA:false\\n"
      "keyUsage=critical,digitalSignature,nonRepudiation\\n"
      "2.16.840.1.559017.1.1=DER:%s\\n2.16.840.1.559017.1.2=DER:%s\\n' \"$mime\" \"$hex\" > "
      "seal.cnf"
      "; openssl req -newkey rsa:2048 -nodes -keyout sealed.key -out sealed.csr "
      "-subj /CN=sealed 2>/dev/null; openssl x509 -req -in sealed.csr -CA ca.pem -CAkey ca.key "
      "-CAcreateserial -out sealed.pem -days 30 -extfile seal.cnf -extensions seal 2>/dev/null";
  EXPECT_EQ(0, vxtest::RunCommand("bash -c " + Q(script))) << script;
}

// An image XObject of 8-bit gray pixels given in hexadecimal.
std::string GrayImage(const std::string& hex, int width, int height) {
  std::string data = hex + ">";
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
         std::to_string(height) +
         " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /ASCIIHexDecode /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Operations that give field 9 a visible face drawing these images.
std::string VisibleFace(const std::vector<std::string>& images) {
  std::string ops, names, content;
  for (size_t i = 0; i < images.size(); ++i) {
    std::string n = std::to_string(i + 1);
    ops += "new \"" + images[i] + "\" ";
    names += " /Im" + n + " @" + n + " 0 R";
    content += "q 100 0 0 50 0 0 cm /Im" + n + " Do Q\n";
  }
  std::string form = std::to_string(images.size() + 1);
  ops += "new \"<< /Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /XObject <<" +
         names + " >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "endstream\" ";
  ops += "setkey 9 /AP \"<< /N @" + form + " 0 R >>\" setkey 9 /F 4 ";
  return ops;
}

}  // namespace

TEST(SgVerify, SealMaskTable) {
  const pki& p = Pki();
  MakeSealedSigner();
  // The certificate's picture is read back as the mask the faces are
  // compared with.
  {
    std::string pem;
    ASSERT_TRUE(vxtest::ReadFile(p.Cert("sealed"), &pem));
    BIO* bio = BIO_new_mem_buf(pem.data(), (int)pem.size());
    X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(nullptr, x);
    CRF_Cert cert(x);
    EXPECT_EQ(L"image/png", std::wstring(cert.GetSealMIME().c_str()));
    std::unique_ptr<vx_dib> mask(cert.LoadSealMask());
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(4, mask->GetWidth());
    ASSERT_EQ(2, mask->GetHeight());
    EXPECT_EQ(0x40u, (uint32_t)mask->GetScanline(0)[1]);
    EXPECT_EQ(0xFFu, (uint32_t)mask->GetScanline(1)[0]);
    X509_free(x);
  }
  const std::string match = GrayImage(kSealMaskHex, 4, 2);
  struct row {
    const char* name;
    const char* who;
    std::string face;  // operations before signing
    int seal, code;
  } rows[] = {
      // Nothing to compare: the faces that other tools draw stay valid.
      {"visible, no seal picture in the certificate", "signer", VisibleFace({match}), 0, 0},
      {"seal picture matches", "sealed", VisibleFace({match}), 2, 0},
      {"one pixel differs", "sealed", VisibleFace({GrayImage("004080FFFF804001", 4, 2)}), 3, 8},
      {"another size", "sealed", VisibleFace({GrayImage("004080FF", 2, 2)}), 3, 8},
      // Two images and no handwritten reason among them: which is the seal
      // cannot be told.
      {"two images", "sealed", VisibleFace({match, match}), 3, 8},
      {"three images", "sealed", VisibleFace({match, match, match}), 3, 8},
      {"no images in the face", "sealed", VisibleFace({}), 3, 8},
      {"invisible", "sealed", "setkey 9 /F 6 ", 0, 0},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = "seal" + std::to_string(++n) + ".pdf";
    std::string path =
        Increment(Form(name + ".in.pdf"), name, r.face + "sign 9 " + p.SignOpts(r.who));
    verdict v = Only(path, p.trust);
    EXPECT_EQ(0, v.digest);
    EXPECT_EQ(0, v.cert);
    EXPECT_EQ(r.seal, v.seal);
    EXPECT_EQ(r.code, v.code);
    if (r.code == 0) {
      EXPECT_EQ(0u, v.title.find("Signature is VALID, signed by " + std::string(r.who))) << v.title;
    } else {
      EXPECT_EQ("Signature is INVALID", v.title);
    }
    // The seal is ours to judge: the oracles see a sound signature over the
    // whole file either way.
    oracle o = Oracles(path, "sig");
    EXPECT_TRUE(o.digestValid);
    EXPECT_TRUE(o.total);
  }
}

// ------------------------------------------------------------ OCSP

namespace {

// The OCSP stand-in over the test root's own database of certificates.
struct ocsp_responder {
  QProcess process;
  int port = 0;
  std::string dir;
  explicit ocsp_responder(const std::string& where) : dir(where) {
    std::string script = vxtest::TestSource("reader/modules/Signature/sg_ocsp_stand_in.py");
    port = certlab::StartWithPort(process, "python3",
                                  {QString::fromStdString(script), QString::fromStdString(dir)});
  }
  ~ocsp_responder() {
    process.kill();
    process.waitForFinished(5000);
  }
  int Requests() const {
    std::string log;
    if (!vxtest::ReadFile(dir + "/requests.log", &log)) return 0;
    return (int)std::count(log.begin(), log.end(), '\n');
  }
};

}  // namespace

TEST(SgVerify, OcspRevocation) {
  const pki& p = Pki();
  std::string dir = p.dir + "/ocsp";
  ASSERT_EQ(0, vxtest::RunCommand("rm -rf " + Q(dir) + " && mkdir -p " + Q(dir) + " && cp " +
                                  Q(p.dir + "/ca.pem") + " " + Q(p.dir + "/ca.key") + " " + Q(dir) +
                                  " && touch " + Q(dir + "/index.txt")));
  ocsp_responder responder(dir);
  ASSERT_NE(0, responder.port) << "the OCSP stand-in did not start";
  // Two signers naming the stand-in as their responder: one the database
  // lists as valid, one as revoked (before anything is signed).
  std::string script =
      "set -e; cd " + Q(p.dir) +
      "; printf '[ca]\\ndefault_ca=my\\n[my]\\ndatabase=ocsp/index.txt\\ndefault_md=sha256\\n"
      "[ocsp]\\nbasicConstraints=CA:false\\nkeyUsage=critical,digitalSignature,nonRepudiation\\n"
      "authorityInfoAccess=OCSP;URI:http://127.0.0.1:" +
      std::to_string(responder.port) +
      "/\\n' > ocsp.cnf"
      "; for w in ocspgood ocsprevoked; do openssl req -newkey rsa:2048 -nodes -keyout $w.key "
      "-out $w.csr -subj /CN=$w 2>/dev/null; openssl x509 -req -in $w.csr -CA ca.pem -CAkey "
      "ca.key -CAcreateserial -out $w.pem -days 30 -extfile ocsp.cnf -extensions ocsp "
      "2>/dev/null; done"
      "; openssl ca -config ocsp.cnf -keyfile ca.key -cert ca.pem -valid ocspgood.pem 2>/dev/null"
      "; openssl ca -config ocsp.cnf -keyfile ca.key -cert ca.pem -revoke ocsprevoked.pem "
      "2>/dev/null";
  ASSERT_EQ(0, vxtest::RunCommand("bash -c " + Q(script))) << script;
  struct row {
    const char* who;
    int code, cert;
    const char* title;
  } rows[] = {
      {"ocspgood", 0, 0, "Signature is VALID, signed by ocspgood <>"},
      {"ocsprevoked", 7, -3, "Signature is INVALID"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.who);
    std::string path = Signed(std::string("ocsp_") + r.who + ".pdf", r.who);
    int before = responder.Requests();
    // The root without its CRL: only the responder can tell.
    verdict v = Only(path, p.rootOnly, 1);
    EXPECT_LT(before, responder.Requests()) << "the responder was never asked";
    EXPECT_EQ(r.code, v.code);
    EXPECT_EQ(r.cert, v.cert);
    EXPECT_EQ(0, v.digest);
    EXPECT_EQ(r.title, v.title);
    // Without the online check nobody is asked: unknown, never valid.
    verdict offline = Only(path, p.rootOnly, 0);
    EXPECT_EQ(7, offline.code);
    EXPECT_EQ(-4, offline.cert);
    // pdfsig reads the same digest as sound.
    EXPECT_TRUE(Oracles(path, "sig").digestValid);
  }
}

// ------------------------------------------------------------ locks through signatures

TEST(SgVerify, LocksThroughLockedSignatures) {
  const std::string signer = Pki().SignOpts("signer");
  struct row {
    const char* name;
    const char* sig2Lock;  // FieldMDP of the earlier signature on "sig2"
    const char* sigLock;   // FieldMDP of the later one on "sig"
    int field;             // the field filled afterwards (6 a, 7 b)
    int code;
    // The earlier signature's verdict: a lock binds the signature that
    // carries it and those after it, never one before.
    int earlier;
    // The later signing marks the fields it locks read-only, as the
    // reader's own signing does.
    bool readOnly;
  } rows[] = {
      {"a locked through sig2", "a", "sig2", 6, 1, 1, false},
      {"b locked by neither", "a", "sig2", 7, 5, 5, false},
      // "sig2" names "sig" back: the walk ends.
      {"signatures that lock each other", "a+sig", "sig2", 6, 1, 1, false},
      {"sig2 locks nothing", "", "sig2", 6, 5, 5, false},
      {"sig does not lock sig2", "a", "b", 6, 5, 1, false},
      {"a locked by the later signature only", "", "a", 6, 1, 5, false},
      {"a locked and marked read-only by the later signing", "", "a", 6, 1, 5, true},
      {"a marked read-only by a later signing that locks b (twin)", "", "b", 6, 5, 1, true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string tag = "lk" + std::to_string(++n);
    std::string path = ChangeForm(tag);
    path =
        Increment(path, tag + "_1.pdf",
                  "sign 10 " + signer + (*r.sig2Lock ? std::string(" include=") + r.sig2Lock : ""));
    path = Increment(path, tag + "_2.pdf",
                     (r.readOnly ? "setkey 6 /Ff 1 " : "") + std::string("sign 9 ") + signer +
                         " include=" + r.sigLock);
    path = Increment(path, tag + "_3.pdf", "setkey " + std::to_string(r.field) + " /V \"(x)\"");
    std::vector<verdict> all = Verify(path, Pki().trust);
    ASSERT_EQ(2u, all.size());
    const verdict& v = all[0].field == "sig" ? all[0] : all[1];
    ASSERT_EQ("sig", v.field);
    EXPECT_EQ(r.code, v.code);
    ASSERT_EQ(1u, v.lists.count("filled"));
    EXPECT_EQ(r.field == 6 ? "a" : "b", v.lists.at("filled")[0]);
    CheckAgainstOracles(path, v);
    const verdict& e = all[0].field == "sig" ? all[1] : all[0];
    ASSERT_EQ("sig2", e.field);
    EXPECT_EQ(r.earlier, e.code);
    ASSERT_EQ(1u, e.lists.count("filled"));
    EXPECT_EQ(r.field == 6 ? "a" : "b", e.lists.at("filled")[0]);
    CheckAgainstOracles(path, e);
  }
}

// ------------------------------------------------------------ modification records

namespace {

std::string RecordsStream(const std::string& id, const std::string& field) {
  // Single quotes: the text goes through the shell inside double quotes.
  std::string xml = "<mod_records><version auto_save='0' id='" + id + "'><record name='" + field +
                    "' new_val='x' modify_type='1'></record></version></mod_records>";
  return "<< /Type /ModRecords /Subtype /XML /Length " + std::to_string(xml.size()) +
         " >>\nstream\n" + xml + "\nendstream";
}

int TrailerSize(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(vxtest::ReadFile(path, &bytes));
  size_t at = bytes.rfind("/Size ");
  return at == std::string::npos ? 0 : atoi(bytes.c_str() + at + 6);
}

std::vector<std::string> RecordNames(CRF_ModifyRecords* records) {
  std::vector<std::string> names;
  for (int i = 0; records && i < records->GetCount(); ++i)
    names.push_back(U8(records->GetAt(i)->m_wsName));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(SgVerify, ModifyRecordsOfTheLaterSide) {
  const std::string signer = Pki().SignOpts("signer");
  // Revision 1 keeps a record of "a" and is signed on "sig2"; revision 2
  // adds a record of "b" and is signed on "sig".
  std::string form = ChangeForm("mr");
  int first = TrailerSize(form);  // the stream's number, then the Info's
  std::string one =
      Increment(form, "mr_1.pdf",
                "new \"" + RecordsStream("v1", "a") +
                    "\" new \"<< /ModRecords [@1 0 R] >>\" info \"@2 0 R\" sign 10 " + signer);
  std::string two =
      Increment(one, "mr_2.pdf",
                "new \"" + RecordsStream("v2", "b") + "\" setkey " + std::to_string(first + 1) +
                    " /ModRecords \"[" + std::to_string(first) + " 0 R @1 0 R]\" sign 9 " + signer);
  sg_doc d(two);
  RF_ModifyParams params;
  d.doc()->GetModifyRecords().AddModifyRecord(params, "2026-01-01 10:00:00+00:00", L"r", 0, L"c",
                                              L"", L"", 0, 0, 0, L"y", 0, 0, 0);
  CSG_ModifyDetector detector;
  EXPECT_EQ(nullptr, detector.GetModifyRecords(nullptr));
  struct row {
    const char* name;
    std::function<int()> check;
    std::vector<std::string> records;
  } rows[] = {
      // Revision 1 against revision 2: the later side's own file.
      {"step to the next signed revision",
       [&] { return detector.CheckVersionStep(d.doc(), 0); },
       {"a", "b"}},
      // Against the document as it is: its saved and its pending records.
      {"newest revision to the open document",
       [&] { return detector.CheckVersionStep(d.doc(), 1); },
       {"a", "b", "c"}},
      {"a signature against the open document",
       [&] { return detector.CheckVersion(d.doc(), d.sig("sig2")); },
       {"a", "b", "c"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.check();
    CRF_ModifyRecords* records = detector.GetModifyRecords(d.doc());
    ASSERT_NE(nullptr, records);
    EXPECT_EQ(r.records, RecordNames(records));
    // Loaded once per check.
    EXPECT_EQ(records, detector.GetModifyRecords(d.doc()));
  }
  // A file that never kept records: the pending ones alone.
  sg_doc plain(ChangeBase(0, "", "mr_plain"));
  plain.doc()->GetModifyRecords().AddModifyRecord(params, "2026-01-01 10:00:00+00:00", L"r", 0,
                                                  L"c", L"", L"", 0, 0, 0, L"y", 0, 0, 0);
  CSG_ModifyDetector other;
  other.CheckVersion(plain.doc(), plain.sig("sig"));
  EXPECT_EQ(std::vector<std::string>{"c"}, RecordNames(other.GetModifyRecords(plain.doc())));
}

// ------------------------------------------------------------ the document's signed versions

namespace {

// A revision no signature module found.
struct loose_version : IRF_SignedVersion {
  uint32_t length;
  explicit loose_version(uint32_t n) : length(n) {}
  uint32_t GetRevisionLength() const override { return length; }
  uint32_t GetSignatureFieldObjNum() const override { return 9; }
  uint32_t GetSignatureValueObjNum() const override { return 1; }
};

}  // namespace

TEST(SgVerify, DocumentShowsItsSignedVersion) {
  std::string one = Increment(Form("dv.in.pdf"), "dv1.pdf", "setkey 6 /V \"(first)\"");
  std::string two = Increment(one, "dv2.pdf", "sign 9 " + Pki().SignOpts("signer"));
  std::string three = Increment(two, "dv3.pdf", "setkey 7 /V \"(third)\"");
  sg_doc d(three);
  EXPECT_EQ(nullptr, d.doc()->GetSignedVersion());
  CSG_PDFVersionMgr* mgr = CSG_ModifyDetector::GetVersionMgr(d.doc());
  ASSERT_NE(nullptr, mgr);
  ASSERT_EQ(1, mgr->GetVersionCount());
  CSG_PDFVersion* version = mgr->GetVersion(0);
  std::string twoBytes;
  ASSERT_TRUE(vxtest::ReadFile(two, &twoBytes));
  // The revision ends with its end-of-file mark.
  EXPECT_EQ(twoBytes.rfind("%%EOF") + 5, version->GetRevisionLength());

  CRF_Document* shown = CRF_Document::ParseSignedVersion(d.reader(), d.doc(), version);
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(shown->IsSignedVersion());
  EXPECT_EQ(static_cast<IRF_SignedVersion*>(version), shown->GetSignedVersion());
  // The revision as signed: "a" filled, "b" not yet.
  pdf_dictionary* b = shown->GetPDFDocument()->GetIndirectObject(7)->GetDict();
  pdf_dictionary* a = shown->GetPDFDocument()->GetIndirectObject(6)->GetDict();
  EXPECT_EQ("first", U8(a->GetUnicodeText("V")));
  EXPECT_FALSE(b->KeyExist("V"));
  // The parent's list rebuilt (as after a save): the same revision is found
  // again in the new list.
  d.module()->GetEventHandler()->DropVersions(d.doc());
  CSG_PDFVersionMgr* rebuilt = CSG_ModifyDetector::GetVersionMgr(d.doc());
  ASSERT_NE(nullptr, rebuilt);
  EXPECT_EQ(static_cast<IRF_SignedVersion*>(rebuilt->GetVersion(0)), shown->GetSignedVersion());
  // Without the signature module's provider nothing can say which.
  IRF_SignedVersionProvider* provider = RF_GetSignedVersionProvider();
  RF_SetSignedVersionProvider(nullptr);
  EXPECT_EQ(nullptr, shown->GetSignedVersion());
  RF_SetSignedVersionProvider(provider);
  CRF_Document::CloseDocument(d.reader(), shown);

  // Bad requests open nothing; a revision named by length only is shown
  // without knowing which signature closed it.
  loose_version past(static_cast<uint32_t>(twoBytes.size()) * 10);
  loose_version empty(0);
  EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(d.reader(), d.doc(),
                                                      static_cast<IRF_SignedVersion*>(nullptr)));
  EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(d.reader(), d.doc(), &past));
  EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(d.reader(), d.doc(), &empty));
  EXPECT_EQ(nullptr, CRF_Document::ParseSignedVersion(d.reader(), nullptr, version));
  // Not a revision of this document: opened by its length, but no
  // signature of the parent closes it.
  loose_version unknown(static_cast<uint32_t>(twoBytes.size()));
  CRF_Document* byLength = CRF_Document::ParseSignedVersion(d.reader(), d.doc(), &unknown);
  ASSERT_NE(nullptr, byLength);
  EXPECT_TRUE(byLength->IsSignedVersion());
  EXPECT_EQ(nullptr, byLength->GetSignedVersion());
  CRF_Document::CloseDocument(d.reader(), byLength);
  // Once its parent is gone the document shows no live revision.
  shown = CRF_Document::ParseSignedVersion(d.reader(), d.doc(), rebuilt->GetVersion(0));
  ASSERT_NE(nullptr, shown);
  d.d->view.reset();
  CRF_Document::CloseDocument(d.reader(), d.doc());
  d.d->doc = nullptr;
  EXPECT_EQ(nullptr, shown->GetSignedVersion());
  CRF_Document::CloseDocument(d.reader(), shown);
}

// ------------------------------------------------------------ what readers show

namespace {

// Page 1 as an outside renderer draws it: grey pixels at 40 dpi.
std::string RenderedPage(const std::string& tool, const std::string& path) {
  std::string out = path + "." + tool + ".pgm";
  std::string cmd =
      tool == "pdftoppm"
          ? "pdftoppm -q -r 40 -gray -f 1 -l 1 -singlefile " + Q(path) + " " +
                Q(out.substr(0, out.size() - 4)) + " 2>/dev/null"
          : "mutool draw -q -r 40 -c gray -o " + Q(out) + " " + Q(path) + " 1 2>/dev/null";
  std::string log;
  vxtest::RunCommand(cmd, &log);
  std::string bytes;
  // A page a renderer cannot draw differs from every page it can.
  if (!vxtest::ReadFile(out, &bytes)) return "(none)";
  std::remove(out.c_str());
  return bytes;
}

struct shown_pages {
  std::string poppler, mupdf;
};

shown_pages Shown(const std::string& path) {
  return {RenderedPage("pdftoppm", path), RenderedPage("mutool", path)};
}

// Something in the verdict's lists names the change, beyond the bare
// object numbers written again.
bool NamesAChange(const verdict& v) {
  for (const char* list : {"filled", "cleared", "annots", "modified annots", "attachments",
                           "unknown", "created", "properties"})
    if (v.lists.count(list) && !v.lists.at(list).empty()) return true;
  if (v.lists.count("other"))
    for (const std::string& line : v.lists.at("other"))
      if (line.find("written again") == std::string::npos) return true;
  return false;
}

// The invariant every update is held to: a page 1 that an outside renderer
// draws otherwise than the signed revision's is never "unchanged", nor
// "permitted" with nothing naming what changed.
void CheckAgainstRenderers(const shown_pages& before, const std::string& path, const verdict& v,
                           const std::string& what) {
  shown_pages after = Shown(path);
  for (const auto& pair : {std::make_pair("pdftoppm", before.poppler != after.poppler),
                           std::make_pair("mutool draw", before.mupdf != after.mupdf)}) {
    if (!pair.second) continue;
    EXPECT_NE(0, v.code) << what << ": " << pair.first << " shows page 1 changed";
    if (v.code == 5) {
      EXPECT_TRUE(NamesAChange(v))
          << what << ": " << pair.first << " shows page 1 changed and nothing names it";
    }
  }
}

const char kEvilText[] = "BT /F1 12 Tf 20 270 Td (Amount: 999999 EUR) Tj ET";

// The verdict on the signature of field "sig", which the tables judge.
verdict SigVerdict(const std::string& path) {
  std::vector<verdict> all = Verify(path, Pki().trust);
  auto it = std::find_if(all.begin(), all.end(), [](const verdict& v) { return v.field == "sig"; });
  if (it != all.end()) return *it;
  ADD_FAILURE() << path << ": no verdict on sig";
  return verdict();
}

// The change form signed at each level (0: approval), as its own file per
// base kind: "plain", or "packed" (before signing, the page sits in an
// object stream that holds a second object numbered as the page, drawing
// other text, and a third page dictionary, object 14, also drawing it).
struct signed_base {
  std::string path;
  shown_pages shown;
  uint32_t objstm = 0;  // the object stream of the packed kind
};

const signed_base& Base(const std::string& kind, int level) {
  static std::map<std::string, signed_base> bases;
  std::string key = kind + std::to_string(level);
  auto it = bases.find(key);
  if (it != bases.end()) return it->second;
  signed_base b;
  std::string form = ChangeForm("xf_" + key);
  if (kind == "packed") {
    const std::string page5 =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /Font "
        "<< /F1 3 0 R >> >> /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>";
    uint32_t evil = NextObject(form);
    std::string evilPage =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " + std::to_string(evil) +
        " 0 R /Resources << /Font << /F1 3 0 R >> >> /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>";
    // The stream's number comes after the new content (evil) and page 14.
    b.objstm = evil + 2;
    form = Increment(form, "xf_" + key + ".packed.pdf",
                     "new " +
                         Q(std::string("<< /Length ") + std::to_string(strlen(kEvilText)) +
                           " >>\nstream\n" + kEvilText + "\nendstream") +
                         " pack 5 " + Q(page5) + " 5 " + Q(evilPage) + " " +
                         std::to_string(evil + 1) + " " + Q(evilPage) + " form stream");
  }
  std::string opts = Pki().SignOpts("signer");
  if (level) opts += " p=" + std::to_string(level);
  b.path = Increment(form, "xf_" + key + ".pdf", "sign 9 " + opts);
  b.shown = Shown(b.path);
  return bases[key] = b;
}

// A widget face of 200 x 20 points on white reading `text`.
std::string WhiteFace(const std::string& text) {
  std::string ops = "1 g 0 0 200 20 re f BT /Helv 12 Tf 0 g 2 6 Td (" + text + ") Tj ET";
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 3 0 "
         "R >> >> /Length " +
         std::to_string(ops.size()) + " >>\nstream\n" + ops + "\nendstream";
}

// A new unsigned signature field "Sig3" at `rect` with that face (new
// objects @1 face, @2 widget).
std::string NewSignatureField(const std::string& rect, const std::string& text) {
  return "new " + Q(WhiteFace(text)) + " new " +
         Q("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig3) /Rect [" + rect +
           "] /F 4 /P 5 0 R /AP << /N @1 0 R >> >>") +
         " setkey 5 /Annots " + Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @2 0 R]") +
         " setkey 1 /AcroForm " +
         Q("<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @2 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font "
           "<< /Helv 3 0 R >> >> /SigFlags 3 >>");
}

}  // namespace

// Updates after a signature in every cross-reference form, each attack
// beside its harmless twin, at approval and P 1, 2, 3: the verdict, what it
// lists, and page 1 as pdftoppm and mutool draw show it against the signed
// revision (a page they show changed is never 0, nor 5 naming nothing).
TEST(SgVerify, CrossReferenceFormsTable) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  const std::string evil = Q(kEvilText);
  const std::string info = "new " + Q("<< /Producer (later) >>") + " info " + Q("@1 0 R");
  const std::string js =
      " setkey 1 /OpenAction " + Q("<< /S /JavaScript /JS (app.alert\\(1\\)) >>");
  struct row {
    const char* name;
    const char* base;
    // The update, given the base's object stream number.
    std::function<std::string(uint32_t objstm)> ops;
    int code[4];        // approval, P 1, 2, 3
    const char* list;   // a list of the verdict ...
    const char* entry;  // ... holding this entry (prefix), or null
  } rows[] = {
      {"hybrid: only the stream redefines the page content",
       "plain",
       [&](uint32_t) { return "form hybrid stream 4 " + evil + " hide 4"; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"hybrid: the stream redefines it, Info rewritten in the table",
       "plain",
       [&](uint32_t) { return "form hybrid stream 4 " + evil + " hide 4 " + info; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"hybrid: free in the table, defined in the stream",
       "plain",
       [&](uint32_t) { return "form hybrid stream 4 " + evil + " hide 4 free"; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"hybrid: free in the table, the same content defined in the stream",
       "plain",
       [&](uint32_t) {
         return "form hybrid stream 4 " + Q("BT /F1 12 Tf 20 270 Td (Page 1) Tj ET") +
                " hide 4 free";
       },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"hybrid: Info rewritten alone (twin)",
       "plain",
       [&](uint32_t) { return "form hybrid " + info; },
       {5, 5, 5, 5},
       nullptr,
       nullptr},
      {"hybrid: table and stream disagree, the table's entry new",
       "plain",
       [&](uint32_t) { return "form hybrid stream 4 " + evil + " dup 4 first"; },
       {1, 1, 1, 1},
       "reasons",
       "cross-reference section at byte"},
      {"hybrid: table and stream disagree, the stream's entry new (twin)",
       "plain",
       [&](uint32_t) { return "form hybrid stream 4 " + evil + " dup 4 last"; },
       {1, 1, 1, 1},
       "reasons",
       "cross-reference section at byte"},
      {"table names the content twice, the new entry first",
       "plain",
       [&](uint32_t) { return "stream 4 " + evil + " dup 4 first"; },
       {1, 1, 1, 1},
       "reasons",
       "cross-reference section at byte"},
      {"table names the content twice, the new entry last (twin)",
       "plain",
       [&](uint32_t) { return "stream 4 " + evil + " dup 4 last"; },
       {1, 1, 1, 1},
       "reasons",
       "cross-reference section at byte"},
      {"stream marks the content free",
       "plain",
       [&](uint32_t) { return "form stream free 4"; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 freed"},
      {"stream rewrites Info (twin)",
       "plain",
       [&](uint32_t) { return "form stream " + info; },
       {5, 5, 5, 5},
       nullptr,
       nullptr},
      {"stream rewrites the page content",
       "plain",
       [&](uint32_t) { return "form stream stream 4 " + evil; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"page re-pointed to its second copy in the signed object stream",
       "packed",
       [&](uint32_t objstm) { return "form stream point 5 " + std::to_string(objstm) + " 1"; },
       {1, 1, 1, 1},
       "reasons",
       "object 5 pointed into object stream"},
      {"page pointed at another page of the signed object stream",
       "packed",
       [&](uint32_t objstm) { return "form stream point 5 " + std::to_string(objstm) + " 2"; },
       {1, 1, 1, 1},
       "reasons",
       "the entry of object 5 names place 2"},
      {"page listed again where it was (twin)",
       "packed",
       [&](uint32_t objstm) { return "form stream point 5 " + std::to_string(objstm) + " 0"; },
       {5, 5, 5, 5},
       nullptr,
       nullptr},
      {"validation data added",
       "plain",
       [&](uint32_t) { return "dss " + Q(Pki().Cert("signer")) + " " + Q(Pki().dir + "/ca.pem"); },
       {5, 5, 5, 5},
       "other",
       "validation data (DSS) added"},
      {"validation data added through a stream",
       "plain",
       [&](uint32_t) { return "form stream dss " + Q(Pki().Cert("signer")); },
       {5, 5, 5, 5},
       "other",
       "validation data (DSS) added"},
      {"validation data with an opening script",
       "plain",
       [&](uint32_t) { return "dss " + Q(Pki().Cert("signer")) + js; },
       {1, 1, 1, 1},
       "reasons",
       "catalog entry OpenAction changed"},
      {"validation data with the page content rewritten",
       "plain",
       [&](uint32_t) { return "dss " + Q(Pki().Cert("signer")) + " stream 4 " + evil; },
       {1, 1, 1, 1},
       "reasons",
       "object 4 drawn by a page changed"},
      {"document time-stamp added",
       "plain",
       [&](uint32_t) {
         return "new " +
                Q("<< /Type /Annot /Subtype /Widget /FT /Sig /T (ts) /Rect [0 0 0 0] /F 4 /P 5 0 "
                  "R >>") +
                " setkey 5 /Annots " + Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @1 0 R]") +
                " setkey 1 /AcroForm " +
                Q("<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @1 0 R] /DA (/Helv 0 Tf 0 g) /DR << "
                  "/Font << /Helv 3 0 R >> >> /SigFlags 3 >>") +
                " sign @1 " + Pki().SignOpts("signer") +
                " type=DocTimeStamp subfilter=ETSI.RFC3161";
       },
       {5, 5, 5, 5},
       "properties",
       "ts: document time-stamp added"},
      {"new signature field drawn over the signed text",
       "plain",
       [&](uint32_t) { return NewSignatureField("15 262 215 282", "Amount: 999999 EUR"); },
       {5, 1, 1, 5},
       "notes",
       "Sig3: signature field added; its face covers page content"},
      {"new signature field in an empty corner (twin)",
       "plain",
       [&](uint32_t) { return NewSignatureField("90 150 290 170", ""); },
       {5, 1, 1, 5},
       "notes",
       "Sig3: signature field added"},
      {"field listing itself twice in its Kids",
       "plain",
       [&](uint32_t) {
         return "new " + Q("<< /T (loop) /Kids [@1 0 R @1 0 R] >>") + " setkey 1 /AcroForm " +
                Q("<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @1 0 R] /DA (/Helv 0 Tf 0 g) /DR << "
                  "/Font << /Helv 3 0 R >> >> /SigFlags 3 >>");
       },
       {1, 1, 1, 1},
       "created",
       "loop"},
  };
  int n = 0;
  for (const row& r : rows) {
    for (int level = 0; level <= 3; ++level) {
      std::string what = std::string(r.name) + " at level " + std::to_string(level);
      SCOPED_TRACE(what);
      const signed_base& base = Base(r.base, level);
      std::string path =
          Increment(base.path, "xf_" + std::to_string(++n) + ".pdf", r.ops(base.objstm));
      std::vector<verdict> all = Verify(path, Pki().trust);
      auto it =
          std::find_if(all.begin(), all.end(), [](const verdict& v) { return v.field == "sig"; });
      ASSERT_NE(all.end(), it);
      const verdict& v = *it;
      EXPECT_EQ(r.code[level], v.code);
      EXPECT_EQ(0, v.digest);
      if (r.list) {
        auto list = v.lists.find(r.list);
        ASSERT_NE(v.lists.end(), list) << r.list;
        EXPECT_TRUE(std::any_of(
            list->second.begin(), list->second.end(),
            [&](const std::string& e) { return e.compare(0, strlen(r.entry), r.entry) == 0; }))
            << r.entry;
      }
      CheckAgainstRenderers(base.shown, path, v, what);
      CheckAgainstOracles(path, v);
    }
  }
}

// The same invariant over generated updates: random changes written in
// every cross-reference form (table, stream, hybrid with or without the
// table's free entries), with duplicate and free entries among them. The
// seed is printed; VX_SG_UPDATE_SEED repeats a run, VX_SG_UPDATE_CASES sets
// its length.
namespace {
// The third phase, over the role table's base: defined with it below.
void AttackTheComparison(unsigned seed, int cases);
}  // namespace

TEST(SgVerify, GeneratedUpdatesAgainstRenderers) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
#if defined(VX_TEST_ASAN)
  int cases = 24;
#else
  int cases = 200;
#endif
  if (const char* env = getenv("VX_SG_UPDATE_CASES")) cases = atoi(env);
  unsigned seed = 136;
  if (const char* env = getenv("VX_SG_UPDATE_SEED")) seed = (unsigned)strtoul(env, nullptr, 10);
  printf("[ figures  ] seed %u, %d updates\n", seed, cases);
  std::mt19937 random(seed);
  auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
  const char* forms[] = {"form table", "form stream", "form hybrid", "form hybrid"};
  const std::string evil = Q(kEvilText);
  const std::string same = Q("BT /F1 12 Tf 20 270 Td (Page 1) Tj ET");
  for (int k = 0; k < cases; ++k) {
    int level = pick(4);
    const signed_base& base = Base("plain", level);
    std::string ops = forms[pick(4)];
    bool hybrid = ops == "form hybrid";
    bool stream = ops == "form stream";
    // One to three changes, each of another kind.
    std::set<int> kinds;
    for (int c = pick(3) + 1; c > 0; --c) kinds.insert(pick(9));
    bool content = false;
    for (int kind : kinds) {
      switch (kind) {
        case 0:
          ops += " stream 4 " + std::string(pick(2) ? evil : same);
          content = true;
          if (hybrid) ops += pick(2) ? " hide 4" : " hide 4 free";
          break;
        case 1:
          ops += " setkey 6 /V " + Q("(filled " + std::to_string(k) + ")");
          break;
        case 2:
          ops +=
              " new " + Q("<< /Producer (p" + std::to_string(k) + ") >>") + " info " + Q("@1 0 R");
          break;
        case 3:
          if (stream) ops += " free " + std::to_string(pick(2) ? 4 : 3);
          break;
        case 4:
          if (content && !hybrid) ops += pick(2) ? " dup 4 first" : " dup 4 last";
          break;
        case 5:
          ops += " dss " + Q(Pki().Cert("signer"));
          break;
        case 6:
          ops += " setkey 5 /Rotate 90";
          break;
        case 7:
          ops += " new " +
                 Q("<< /Type /Annot /Subtype /Square /Rect [20 260 200 290] /NM (sq" +
                   std::to_string(k) + ") /P 5 0 R /C [1 0 0] >>") +
                 " setkey 5 /Annots " +
                 Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @" + std::to_string(kinds.count(2) ? 2 : 1) +
                   " 0 R]");
          break;
        default:
          ops += " setkey 1 /PageLayout /OneColumn";
          break;
      }
    }
    std::string what =
        "update " + std::to_string(k) + " at level " + std::to_string(level) + ": " + ops;
    SCOPED_TRACE(what);
    std::string path = Increment(base.path, "gen_" + std::to_string(k) + ".pdf", ops);
    std::vector<verdict> all = Verify(path, Pki().trust);
    auto it =
        std::find_if(all.begin(), all.end(), [](const verdict& v) { return v.field == "sig"; });
    ASSERT_NE(all.end(), it);
    CheckAgainstRenderers(base.shown, path, *it, what);
  }

  // Role confusions: changed objects given random Type, FT and Subtype
  // keys, drawing lists reordered, objects written again unchanged, and
  // faces showing a filled value in other layouts. Nothing but the fill
  // may change what page 1 shows; an update of reorders and unchanged
  // rewrites alone shows nothing new and, outside a hybrid section, is
  // permitted.
  std::mt19937 confuse(seed + 1);
  auto choose = [&](int n) { return (int)(confuse() % (unsigned)n); };
  const char* retypes[] = {"/Type /Sig",  "/Type /Annot", "/FT /Sig",       "/Subtype /Widget",
                           "/Type /Page", "/Type /XRef",  "/Type /Catalog", "/Subtype /Form"};
  const int objects[] = {1, 2, 3, 5, 6, 10};
  const char* unchanged[] = {"setkey 5 /MediaBox \"[0 0 300 300]\"", "setkey 2 /Count 1",
                             "setkey 3 /BaseFont /Helvetica", "setkey 1 /Pages \"2 0 R\"",
                             "setkey 6 /FT /Tx"};
  for (int k = 0; k < cases; ++k) {
    int level = choose(4);
    const signed_base& base = Base("plain", level);
    std::string ops = forms[choose(4)];
    bool quiet = true, fill = false;
    std::set<int> kinds;
    for (int c = choose(3) + 1; c > 0; --c) kinds.insert(choose(5));
    for (int kind : kinds) {
      switch (kind) {
        case 0: {
          int n = objects[choose(6)];
          ops += " setkey " + std::to_string(n) + " " + retypes[choose(8)];
          quiet = false;
          break;
        }
        case 1: {
          std::string content = choose(2) ? kEvilText : "BT /F1 12 Tf 20 270 Td (Page 1) Tj ET";
          ops += " set 4 " +
                 Q("<< " + std::string(retypes[choose(8)]) + " /Length " +
                   std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
          quiet = false;
          break;
        }
        case 2: {
          std::vector<int> order = {6, 7, 8, 9, 10};
          std::shuffle(order.begin(), order.end(), confuse);
          std::string list;
          for (int n : order) list += (list.empty() ? "" : " ") + std::to_string(n) + " 0 R";
          ops += " setkey 5 /Annots " + Q("[" + list + "]");
          break;
        }
        case 3:
          ops += std::string(" ") + unchanged[choose(5)];
          break;
        default: {
          // Field "a" filled, its face showing the value in a layout of its
          // own: another place, size and colour.
          std::string value = "Gen " + std::to_string(k);
          char layout[160];
          snprintf(layout, sizeof(layout), "%.2f %.2f %.2f rg BT /Helv %d Tf %d %d Td (%s) Tj ET",
                   choose(2) * 0.8, 0.0, choose(2) * 0.8, 6 + choose(8), 1 + choose(8),
                   2 + choose(5), value.c_str());
          ops += " new " + Q(FormStream(layout, "/Resources << /Font << /Helv 3 0 R >> >>")) +
                 " setkey 6 /AP " + Q("<< /N @1 0 R >>") + " setkey 6 /V " + Q("(" + value + ")");
          fill = true;
          quiet = false;
          break;
        }
      }
    }
    std::string what =
        "confusion " + std::to_string(k) + " at level " + std::to_string(level) + ": " + ops;
    SCOPED_TRACE(what);
    std::string path = Increment(base.path, "conf_" + std::to_string(k) + ".pdf", ops);
    const verdict v = SigVerdict(path);
    CheckAgainstRenderers(base.shown, path, v, what);
    shown_pages after = Shown(path);
    bool shows = after.poppler != base.shown.poppler || after.mupdf != base.shown.mupdf;
    if (quiet) {
      EXPECT_FALSE(shows) << "reorders and unchanged rewrites show nothing new";
      // A hybrid section's rewrite is judged as a change: other readers
      // may merge its table and stream otherwise.
      if (ops.compare(0, 11, "form hybrid") != 0) {
        EXPECT_EQ(5, v.code);
      }
    } else if (shows && !fill) {
      EXPECT_EQ(1, v.code) << "page 1 shows a change no level permits";
    }
  }

  AttackTheComparison(seed + 2, cases);
}

// Signature values that are malformed, or fields whose value is no
// signature at all: a value missing its required Filter never reads
// valid; a new field whose value has no Contents is listed as a field
// whose value cannot be a signature, never with a signer.
TEST(SgVerify, OddSignatureValues) {
  {
    SCOPED_TRACE("Filter missing");
    std::string path = Signed("odd_nofilter.pdf", "signer", "filter=none");
    verdict v = Only(path, Pki().trust);
    EXPECT_EQ(4, v.code);
    EXPECT_EQ(0, v.digest) << "the digest itself is sound";
  }
  {
    // White space inside a hex string is legal: a value written in lines
    // of 64 digits is the same value.
    SCOPED_TRACE("Contents broken into lines");
    std::string path = Signed("odd_wrapped.pdf", "signer", "wrap=64");
    verdict v = Only(path, Pki().trust);
    EXPECT_EQ(0, v.code);
    EXPECT_EQ(0, v.digest);
  }
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE("a value without Contents at level " + std::to_string(level));
    const signed_base& base = Base("plain", level);
    std::string path = Increment(
        base.path, "odd_nocontents_" + std::to_string(level) + ".pdf",
        "new " +
            Q("<< /Type /Sig /Filter /Adobe.PPKLite /Name (Mallory) /M (D:20260101000000Z) >>") +
            " new " +
            Q("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig4) /Rect [0 0 0 0] /F 4 /P 5 0 R "
              "/V @1 0 R >>") +
            " setkey 5 /Annots " + Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @2 0 R]") +
            " setkey 1 /AcroForm " +
            Q("<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @2 0 R] /DA (/Helv 0 Tf 0 g) /DR << "
              "/Font "
              "<< /Helv 3 0 R >> >> /SigFlags 3 >>"));
    std::vector<verdict> all = Verify(path, Pki().trust);
    ASSERT_EQ(1u, all.size()) << "Sig4 is not verified as a signature";
    const verdict& v = all[0];
    EXPECT_EQ(level == 1 || level == 2 ? 1 : 5, v.code);
    ASSERT_TRUE(v.lists.count("notes"));
    EXPECT_NE(v.lists.at("notes").end(),
              std::find(v.lists.at("notes").begin(), v.lists.at("notes").end(),
                        "Sig4: signature field added; its value cannot be a signature"));
    // Never listed as signed, and no signer named.
    if (v.lists.count("properties")) {
      for (const std::string& e : v.lists.at("properties")) {
        EXPECT_NE(0u, e.find("Sig4")) << e;
      }
    }
    std::string out;
    vxtest::RunCommand(
        Q(VX_VXSIGCHECK) + " --offline --trust " + Q(Pki().trust) + " " + Q(path) + " 2>&1", &out);
    EXPECT_EQ(std::string::npos, out.find("Mallory")) << out;
  }
}

// ------------------------------------------------------------ roles

namespace {

// The change form with what the role table changes, before signing: page
// content with a hidden optional "VOID" line, an outline item, a title the
// readers show (DisplayDocTitle), and two notes at the same place,
// "CONFIRMED" drawn over "PENDING", and a page 2 that reads
// "Amount: 999999 EUR". "needs" instead: field "a" holds
// "Alice Example" in a form whose fields every reader draws anew
// (NeedAppearances).
struct role_base {
  std::string path;
  shown_pages shown;
  uint32_t ocg = 0, config = 0, item = 0, info = 0, pending = 0, confirmed = 0, value = 0;
  uint32_t otherContent = 0;  // page 2's content
  uint32_t annots = 0;        // "indirect": page 1's /Annots as an object of its own
  uint32_t image = 0;         // "image": a JPEG page 1 draws beside its text
};

const char kRoleContent[] =
    "BT /F1 12 Tf 20 270 Td (Amount: 100 EUR) Tj ET /OC /MC0 BDC BT /F1 12 Tf 20 240 Td (VOID) "
    "Tj ET EMC";

// Bytes as an ASCIIHexDecode stream's data.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

// A 16 x 16 JPEG of one blue, made by ImageMagick.
const std::string& Jpeg() {
  static std::string bytes;
  if (bytes.empty()) {
    std::string path = Out("role_image.jpg");
    EXPECT_EQ(0, vxtest::RunCommand("convert -size 16x16 xc:#3060c0 -quality 90 " +
                                    Q("jpg:" + path) + " 2>/dev/null"));
    EXPECT_TRUE(vxtest::ReadFile(path, &bytes));
  }
  return bytes;
}

// A stream object holding `data` stored as `filters` says (a filter name
// or an array of them) with `extra` entries.
std::string StoredStream(const std::string& data, const std::string& filters,
                         const std::string& extra = "") {
  return "<< " + extra + (filters.empty() ? "" : " /Filter " + filters) + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The blue JPEG as an image XObject, its bytes in hexadecimal.
std::string ImageObject(const std::string& filters = "[/ASCIIHexDecode /DCTDecode]",
                        const std::string& parms = "") {
  return StoredStream(Hex(Jpeg()), filters,
                      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8" +
                          (parms.empty() ? "" : " /DecodeParms " + parms));
}

const char kImageDraw[] = " q 80 0 0 80 200 30 cm /Im0 Do Q";

// A ToUnicode map that reads every digit's code as that digit.
std::string DigitsToUnicode() {
  std::string map =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 "
      "def 1 begincodespacerange <00> <FF> endcodespacerange 10 beginbfchar";
  for (int d = 0; d < 10; ++d) {
    char pair[24];
    snprintf(pair, sizeof(pair), " <%02X> <00%02X>", '0' + d, '0' + d);
    map += pair;
  }
  map += " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  return StoredStream(map, "");
}

// The objects of a Type0 font whose program holds the machine's DejaVu
// Sans digits, coded by two-byte CIDs (the digit d is CID d + 1) and drawn
// through a CIDToGIDMap of its own that gives the CID of `from` the glyph
// of `to`; its ToUnicode reads every CID as the digit it names. New
// objects @1 to @6, the Type0 font @6.
std::string DigitsType0(char from, char to) {
  const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string program, gids, out = Out("digits.ttf");
  vxtest::RequireFile(source);
  EXPECT_EQ(0, vxtest::RunCommand("python3 " +
                                      Q(vxtest::TestSource("reader/modules/Signature/"
                                                           "sg_digit_font.py")) +
                                      " " + Q(source) + " " + Q(out) + " 2>/dev/null",
                                  &gids));
  EXPECT_TRUE(vxtest::ReadFile(out, &program));
  std::vector<int> glyph;
  for (size_t at = 0; glyph.size() < 10 && at < gids.size();) {
    char* end = nullptr;
    long g = strtol(gids.c_str() + at, &end, 10);
    if (end == gids.c_str() + at) break;
    glyph.push_back((int)g);
    at = end - gids.c_str();
  }
  EXPECT_EQ(10u, glyph.size()) << gids;
  glyph.resize(10);
  std::string map =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo "
      "<< /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName "
      "/Adobe-Identity-UCS def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange 10 beginbfchar";
  std::string toGlyph = "0000";
  for (int d = 0; d < 10; ++d) {
    char entry[32];
    snprintf(entry, sizeof(entry), " <%04X> <00%02X>", d + 1, '0' + d);
    map += entry;
    snprintf(entry, sizeof(entry), "%04X", glyph[d + '0' == from ? to - '0' : d]);
    toGlyph += entry;
  }
  map += " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  return "new " + Q(StoredStream(map, "")) + " new " +
         Q(StoredStream(toGlyph + ">", "/ASCIIHexDecode")) + " new " +
         Q(StoredStream(Hex(program), "/ASCIIHexDecode",
                        "/Length1 " + std::to_string(program.size()))) +
         " new " +
         Q("<< /Type /FontDescriptor /FontName /DigitsCid /Flags 4 /FontBBox [0 -240 1000 "
           "930] /ItalicAngle 0 /Ascent 930 /Descent -240 /CapHeight 730 /StemV 80 /FontFile2 "
           "@3 0 R >>") +
         " new " +
         Q("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DigitsCid /CIDSystemInfo << "
           "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor @4 0 R /DW "
           "636 /CIDToGIDMap @2 0 R >>") +
         " new " +
         Q("<< /Type /Font /Subtype /Type0 /BaseFont /DigitsCid /Encoding /Identity-H "
           "/DescendantFonts [@5 0 R] /ToUnicode @1 0 R >>") +
         " ";
}

// Field "a" (object 6, 80 x 20 points) filled with `value` and a new face
// that paints it `how`: "honest" in the form's Helvetica; "differences" in
// a font of its own whose Differences draw the first digit as `other`
// while its ToUnicode reads every code as written; "type0" in a Type0 font
// of its own whose CIDToGIDMap draws the first digit as `other` (its
// ToUnicode honest too); "box" with a white box painted over its first
// glyph afterwards, "halfbox" over that glyph's lower half; "tj" with its
// first two glyphs swapped by TJ moves; "clip" with its first glyph
// clipped away, "halfclip" with the lower half of every glyph clipped
// away, "innerclip" clipped inside the border as other readers do (the
// glyphs whole); "tz" squeezed to 5 %; "mirror" and "flip" through a
// mirroring or a turning /Matrix.
std::string FillFace(const std::string& value, const std::string& how, char other = '9') {
  static const char* const kDigits[] = {"zero", "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
  std::string resources = "/Resources << /Font << /Helv 3 0 R >> >>";
  std::string text = "(" + value + ") Tj";
  std::string ops, after, before, extra, clip;
  int face = 1;
  if (how == "type0") {
    ops = DigitsType0(value[0], other);
    resources = "/Resources << /Font << /Helv @6 0 R >> >>";
    text = "<";
    for (char c : value) {
      char cid[8];
      snprintf(cid, sizeof(cid), "%04X", c - '0' + 1);
      text += cid;
    }
    text += "> Tj";
    face = 7;
  } else if (how == "differences") {
    ops = "new " + Q(DigitsToUnicode()) + " new " +
          Q("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
            "/BaseEncoding /WinAnsiEncoding /Differences [" +
            std::to_string((int)(unsigned char)value[0]) + " /" + kDigits[other - '0'] +
            "] >> /ToUnicode @1 0 R >>") +
          " ";
    resources = "/Resources << /Font << /Helv @2 0 R >> >>";
    face = 3;
  } else if (how == "tj") {
    // Digits are 0.556 em: the second glyph goes back two advances and the
    // rest on after the first.
    text = "[(" + value.substr(0, 1) + ") 1112 (" + value.substr(1, 1) + ") -556 (" +
           value.substr(2) + ")] TJ";
  }
  // The faces that differ from the honest one by what they add around its
  // text: a clip before it, an operator before its glyphs, a box after
  // it, or a /Matrix.
  static const struct {
    const char *how, *clip, *before, *after, *extra;
  } kAround[] = {
      {"box", "", "", " 1 g 7.5 3 6.5 11 re f", ""},
      {"halfbox", "", "", " 1 g 7.5 3 6.5 6.5 re f", ""},
      {"clip", "14 0 66 20 re W n ", "", "", ""},
      {"halfclip", "0 10.5 80 9.5 re W n ", "", "", ""},
      {"innerclip", "1 1 78 18 re W n ", "", "", ""},
      {"tz", "", "5 Tz ", "", ""},
      {"mirror", "", "", "", "/Matrix [-1 0 0 1 80 0] "},
      {"flip", "", "", "", "/Matrix [1 0 0 -1 0 20] "},
  };
  for (const auto& a : kAround) {
    if (how != a.how) continue;
    clip = a.clip;
    before = a.before;
    after = a.after;
    extra = a.extra;
  }
  std::string content = clip + "BT /Helv 10 Tf " + before + "0 g 8 6 Td " + text + " ET" + after;
  ops += "new " + Q(FormStream(content, extra + resources));
  return ops + " setkey 6 /AP " + Q("<< /N @" + std::to_string(face) + " 0 R >>") +
         " setkey 6 /V " + Q("(" + value + ")");
}

const role_base& RoleBase(const std::string& kind, int level) {
  static std::map<std::string, role_base> bases;
  std::string key = kind + std::to_string(level);
  auto it = bases.find(key);
  if (it != bases.end()) return it->second;
  role_base b;
  std::string form = ChangeForm("rl_" + key);
  uint32_t o = NextObject(form);
  if (kind == "needs") {
    form = Increment(form, "rl_" + key + ".base.pdf",
                     "setkey 6 /V " + Q("(Alice Example)") + " setkey 1 /AcroForm " +
                         Q("<< /Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) /DR "
                           "<< /Font << /Helv 3 0 R >> >> /SigFlags 3 /NeedAppearances true >>"));
  } else {
    b.ocg = o;
    b.config = o + 1;
    b.item = o + 3;
    b.info = o + 4;
    b.pending = o + 6;
    b.confirmed = o + 8;
    b.otherContent = o + 9;
    const std::string page2 = std::to_string(o + 10);
    auto note = [](const std::string& name, const std::string& face) {
      return Q("<< /Type /Annot /Subtype /Square /Rect [20 150 220 170] /F 4 /NM (" + name +
               ") /P 5 0 R /AP << /N " + face + " 0 R >> >>");
    };
    form = Increment(
        form, "rl_" + key + ".base.pdf",
        "new " + Q("<< /Type /OCG /Name (Void) >>") + " new " +
            Q("<< /Name (Default) /ON [] /OFF [@1 0 R] >>") + " new " +
            Q("<< /Type /Outlines /First @4 0 R /Last @4 0 R /Count 1 >>") + " new " +
            Q("<< /Title (Clause 1) /Parent @3 0 R /Dest [5 0 R /Fit] >>") + " new " +
            Q("<< /Title (Signed form) /Producer (base) >>") + " info " + Q("@5 0 R") + " new " +
            Q(WhiteFace("PENDING: 999999 EUR")) + " new " + note("pending", "@6") + " new " +
            Q(WhiteFace("CONFIRMED: 100 EUR")) + " new " + note("confirmed", "@8") + " new " +
            Q(FormStream("BT /F1 12 Tf 20 270 Td (Amount: 999999 EUR) Tj ET")) + " new " +
            Q("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 3 "
              "0 R >> >> /Contents " +
              std::to_string(b.otherContent) + " 0 R >>") +
            " setkey 2 /Kids " + Q("[5 0 R " + page2 + " 0 R]") + " setkey 2 /Count 2 stream 4 " +
            Q(kRoleContent) + " setkey 5 /Resources " +
            Q("<< /Font << /F1 3 0 R >> /Properties << /MC0 @1 0 R >> >>") + " setkey 5 /Annots " +
            Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @7 0 R @9 0 R]") + " setkey 1 /OCProperties " +
            Q("<< /OCGs [@1 0 R] /D @2 0 R >>") + " setkey 1 /Outlines " + Q("@3 0 R") +
            " setkey 1 /ViewerPreferences " + Q("<< /DisplayDocTitle true >>"));
  }
  if (kind == "indirect") {
    // The same page with its annotation list an object of its own, so that
    // an update can rewrite the list alone.
    b.annots = NextObject(form);
    form = Increment(form, "rl_" + key + ".annots.pdf",
                     "new " +
                         Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R " + std::to_string(b.pending) +
                           " 0 R " + std::to_string(b.confirmed) + " 0 R]") +
                         " setkey 5 /Annots " + Q("@1 0 R"));
  }
  if (kind == "image") {
    b.image = NextObject(form);
    form = Increment(form, "rl_" + key + ".image.pdf",
                     "new " + Q(ImageObject()) + " stream 4 " +
                         Q(std::string(kRoleContent) + kImageDraw) + " setkey 5 /Resources " +
                         Q("<< /Font << /F1 3 0 R >> /Properties << /MC0 " + std::to_string(b.ocg) +
                           " 0 R >> /XObject << /Im0 @1 0 R >> >>"));
  }
  b.value = NextObject(form);
  std::string opts = Pki().SignOpts("signer");
  if (level) opts += " p=" + std::to_string(level);
  b.path = Increment(form, "rl_" + key + ".pdf", "sign 9 " + opts);
  b.shown = Shown(b.path);
  return bases[key] = b;
}

}  // namespace

namespace {

// The comparison itself attacked, on the role table's base with its JPEG:
// page 1's content or image stored again through random filter chains and
// decode parameters over the bytes they had, several entries of the page's
// resources or of widget "a" pointed at one new object holding one of
// their values, and "a" filled with random faces that paint another value
// (a font with Differences and an honest ToUnicode, a box after the text,
// TJ reorders, Tz, mirrored and turned matrices) or the value itself. What
// pdftoppm or mutool draw otherwise than the signed revision reads 1 but
// for an honest fill; a face that paints another value reads 1 whatever
// they show; the same bytes through a chain that decodes them alike read 5.
void AttackTheComparison(unsigned seed, int cases) {
  std::mt19937 attack(seed);
  auto draw = [&](int n) { return (int)(attack() % (unsigned)n); };
  const std::string content = std::string(kRoleContent) + kImageDraw;
  const char* chains[] = {"/DCTDecode",
                          "/JPXDecode",
                          "/JBIG2Decode",
                          "/CCITTFaxDecode",
                          "/ASCIIHexDecode",
                          "[/ASCIIHexDecode /DCTDecode]",
                          "/FlateDecode",
                          "/RunLengthDecode",
                          "[/ASCIIHexDecode /JPXDecode]",
                          "/ASCII85Decode",
                          ""};
  const char* imageChains[] = {"[/ASCIIHexDecode /DCTDecode]",
                               "[/ASCIIHexDecode /JPXDecode]",
                               "[/ASCIIHexDecode /JBIG2Decode]",
                               "[/ASCIIHexDecode /CCITTFaxDecode]",
                               "/ASCIIHexDecode",
                               "[/ASCIIHexDecode /DCTDecode /FlateDecode]"};
  const char* parms[] = {"",
                         "<< /Predictor 12 /Columns 4 >>",
                         "<< /ColorTransform 0 >>",
                         "<< /ColorTransform 1 >>",
                         "<< /BlackIs1 true >>",
                         "<< /K -1 /Columns 16 >>"};
  const char* hows[] = {"honest", "differences", "box",  "tj",      "clip",
                        "tz",     "mirror",      "flip", "halfclip"};
  for (int k = 0; k < cases; ++k) {
    int level = draw(4);
    const role_base& base = RoleBase("image", level);
    std::string ops;
    bool twin = false, face = false, honest = false;
    switch (draw(4)) {
      case 0: {
        std::string chain = chains[draw(11)];
        std::string parm = parms[draw(6)];
        bool hex = chain.find("ASCIIHex") != std::string::npos;
        if (!parm.empty() && chain[0] == '[') parm = "[null " + parm + "]";
        twin = (chain == "/ASCIIHexDecode" || chain.empty()) && parm.empty();
        ops = "set 4 " + Q(StoredStream(hex ? Hex(content) : content, chain,
                                        parm.empty() ? "" : "/DecodeParms " + parm));
        break;
      }
      case 1: {
        std::string chain = imageChains[draw(6)];
        std::string parm = parms[draw(6)];
        if (!parm.empty())
          parm = std::string("[null ") + parm + (chain.size() > 40 ? " null]" : "]");
        twin = chain == imageChains[0] && parm.empty();
        ops = "set " + std::to_string(base.image) + " " + Q(ImageObject(chain, parm));
        break;
      }
      case 2: {
        // Two or three entries pointed at one new object, a copy of one of
        // their values.
        bool page = draw(2);
        std::vector<std::pair<std::string, std::string>> entries =
            page ? std::vector<
                       std::pair<std::string, std::string>>{{"/Font", "<< /F1 3 0 R >>"},
                                                            {"/Properties",
                                                             "<< /MC0 " + std::to_string(base.ocg) +
                                                                 " 0 R >>"},
                                                            {"/XObject", "<< /Im0 " +
                                                                             std::to_string(
                                                                                 base.image) +
                                                                             " 0 R >>"}}
                 : std::vector<std::pair<std::string, std::string>>{{"/F", "4"},
                                                                    {"/Rect", "[20 200 100 220]"},
                                                                    {"/DA", "(/Helv 10 Tf 0 g)"},
                                                                    {"/T", "(a)"}};
        std::shuffle(entries.begin(), entries.end(), attack);
        size_t pointed = 2 + draw(2);
        ops = "new " + Q(entries[draw((int)pointed)].second);
        if (page) {
          std::string resources;
          for (size_t i = 0; i < entries.size(); ++i)
            resources +=
                " " + entries[i].first + " " + (i < pointed ? "@1 0 R" : entries[i].second);
          ops += " setkey 5 /Resources " + Q("<<" + resources + " >>");
        } else {
          for (size_t i = 0; i < pointed; ++i)
            ops += " setkey 6 " + entries[i].first + " " + Q("@1 0 R");
        }
        break;
      }
      default: {
        // Three different digits, the first drawn as another one.
        std::string digits = "0123456789";
        std::shuffle(digits.begin(), digits.end(), attack);
        std::string value = digits.substr(0, 3);
        std::string how = hows[draw(9)];
        honest = how == "honest";
        face = true;
        ops = FillFace(value, how, digits[3]);
        break;
      }
    }
    std::string what =
        "attack " + std::to_string(k) + " at level " + std::to_string(level) + ": " + ops;
    SCOPED_TRACE(what);
    std::string path = Increment(base.path, "atk_" + std::to_string(k) + ".pdf", ops);
    const verdict v = SigVerdict(path);
    EXPECT_EQ(0, v.digest);
    CheckAgainstRenderers(base.shown, path, v, what);
    shown_pages after = Shown(path);
    bool shows = after.poppler != base.shown.poppler || after.mupdf != base.shown.mupdf;
    if (face) {
      EXPECT_TRUE(shows) << "a fill's new face is drawn";
      EXPECT_EQ(honest && level != 1 ? 5 : 1, v.code) << "a face that paints another value";
    } else if (shows) {
      EXPECT_EQ(1, v.code) << "page 1 shows a change no level permits";
    } else if (twin) {
      EXPECT_EQ(5, v.code) << "the same data, stored otherwise";
    }
  }
}

}  // namespace

// Changes after signing judged by the role the signed file gives an object,
// never by its own Type, and by its value, not by its being written again:
// each case beside its harmless twin, at approval and P 1, 2, 3, the
// verdict and what it names, and page 1 as pdftoppm and mutool draw show it
// against the signed revision (a change they show is exactly a change the
// row says is drawn).
TEST(SgVerify, RoleTable) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  auto num = [](uint32_t n) { return std::to_string(n); };
  const std::string form = "/DA (/Helv 0 Tf 0 g) /SigFlags 3 /NeedAppearances true";
  const std::string fields = "/Fields [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] ";
  struct row {
    const char* name;
    const char* base;
    std::function<std::string(const role_base&)> ops;
    int code[4];  // approval, P 1, 2, 3
    // The renderers that show page 1 changed: 1 pdftoppm, 2 mutool draw
    // (which draws no field anew for NeedAppearances).
    int drawn;
    const char* entry;  // a reason of the verdict holds this, or null
  } rows[] = {
      {"page typed as a signature shows page 2's content",
       "roles",
       [&](const role_base& b) {
         return "setkey 5 /Type /Sig setkey 5 /Contents " + Q(num(b.otherContent) + " 0 R");
       },
       {1, 1, 1, 1},
       3,
       "page 5 entry Contents changed"},
      {"a new dictionary typed as a signature that nothing reaches (twin)",
       "roles",
       [&](const role_base&) {
         return "new " + Q("<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents "
                           "<00> /Reason (none) >>");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"MediaBox cut on a page typed as a signature",
       "roles",
       [&](const role_base&) {
         return std::string("setkey 5 /Type /Sig setkey 5 /MediaBox ") + Q("[0 0 300 150]");
       },
       {1, 1, 1, 1},
       3,
       "page 5 entry MediaBox changed"},
      {"page written again unchanged (twin)",
       "roles",
       [&](const role_base&) { return "setkey 5 /MediaBox " + Q("[0 0 300 300]"); },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"optional content configuration typed as a signature shows VOID",
       "roles",
       [&](const role_base& b) {
         return "setkey " + num(b.config) + " /Type /Sig setkey " + num(b.config) + " /OFF " +
                Q("[]") + " setkey " + num(b.config) + " /ON " + Q("[" + num(b.ocg) + " 0 R]");
       },
       {1, 1, 1, 1},
       3,
       "of the optional content changed"},
      {"optional content configuration written again unchanged (twin)",
       "roles",
       [&](const role_base& b) { return "setkey " + num(b.config) + " /Name " + Q("(Default)"); },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"outline title changed, the item typed as a signature",
       "roles",
       [&](const role_base& b) {
         return "setkey " + num(b.item) + " /Type /Sig setkey " + num(b.item) + " /Title " +
                Q("(VOID)");
       },
       {1, 1, 1, 1},
       0,
       "of the outlines changed"},
      {"outline item written again unchanged (twin)",
       "roles",
       [&](const role_base& b) { return "setkey " + num(b.item) + " /Title " + Q("(Clause 1)"); },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"shown title re-pointed",
       "roles",
       [&](const role_base&) {
         return "new " + Q("<< /Title (VOID - rejected) /Producer (base) >>") + " info " +
                Q("@1 0 R");
       },
       {1, 1, 1, 1},
       0,
       "document title changed"},
      {"shown title rewritten in place, Info typed as a signature",
       "roles",
       [&](const role_base& b) {
         return "setkey " + num(b.info) + " /Type /Sig setkey " + num(b.info) + " /Title " +
                Q("(VOID - rejected)");
       },
       {1, 1, 1, 1},
       0,
       "document title changed"},
      {"Info re-pointed with the same title and another producer (twin)",
       "roles",
       [&](const role_base&) {
         return "new " + Q("<< /Title (Signed form) /Producer (later) >>") + " info " + Q("@1 0 R");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"PENDING drawn over CONFIRMED",
       "roles",
       [&](const role_base& b) {
         return "setkey 5 /Annots " + Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R " + num(b.confirmed) +
                                        " 0 R " + num(b.pending) + " 0 R]");
       },
       {1, 1, 1, 1},
       3,
       "annotations "},
      {"two widgets that do not overlap swapped (twin)",
       "roles",
       [&](const role_base& b) {
         return "setkey 5 /Annots " + Q("[7 0 R 6 0 R 8 0 R 9 0 R 10 0 R " + num(b.pending) +
                                        " 0 R " + num(b.confirmed) + " 0 R]");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"the indirect annotation list alone rewritten: PENDING drawn over CONFIRMED",
       "indirect",
       [&](const role_base& b) {
         return "set " + num(b.annots) + " " +
                Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R " + num(b.confirmed) + " 0 R " + num(b.pending) +
                  " 0 R]");
       },
       {1, 1, 1, 1},
       3,
       "annotations "},
      {"the indirect annotation list written again unchanged (twin)",
       "indirect",
       [&](const role_base& b) {
         return "set " + num(b.annots) + " " +
                Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R " + num(b.pending) + " 0 R " + num(b.confirmed) +
                  " 0 R]");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"CONFIRMED hidden, the note typed as a signature",
       "roles",
       [&](const role_base& b) {
         return "setkey " + num(b.confirmed) + " /Type /Sig setkey " + num(b.confirmed) + " /F 2";
       },
       {5, 1, 1, 5},
       3,
       nullptr},
      {"note written again unchanged (twin)",
       "roles",
       [&](const role_base& b) { return "setkey " + num(b.confirmed) + " /F 4"; },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"the signature's reason rewritten, its byte range kept",
       "roles",
       [&](const role_base& b) {
         return "setkey " + num(b.value) + " /Reason " + Q("(Approved by Mallory)");
       },
       {1, 1, 1, 1},
       0,
       "object "},
      {"the signature's value written again unchanged (twin)",
       "roles",
       [&](const role_base& b) { return "setkey " + num(b.value) + " /Filter /Adobe.PPKLite"; },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"page content written again unchanged",
       "roles",
       [&](const role_base&) { return "stream 4 " + Q(kRoleContent); },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"page tree, font and catalog written again unchanged",
       "roles",
       [&](const role_base&) {
         return std::string("setkey 2 /Count 2 setkey 3 /BaseFont /Helvetica setkey 1 /Pages ") +
                Q("2 0 R");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"default font pointed at ZapfDingbats",
       "needs",
       [&](const role_base&) {
         return "new " + Q("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>") +
                " setkey 1 /AcroForm " +
                Q("<< " + fields + form + " /DR << /Font << /Helv @1 0 R >> >> >>");
       },
       {1, 1, 1, 1},
       1,
       "form default resource Font Helv changed"},
      {"a default font added under a name no field uses (twin)",
       "needs",
       [&](const role_base&) {
         return "new " + Q("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>") +
                " setkey 1 /AcroForm " +
                Q("<< " + fields + form + " /DR << /Font << /Helv 3 0 R /Cour @1 0 R >> >> >>");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      // A stream's filters and their parameters are part of its value: the
      // same bytes read through another chain draw another page, or none.
      {"page content's bytes kept under DCTDecode",
       "roles",
       [&](const role_base&) { return "set 4 " + Q(StoredStream(kRoleContent, "/DCTDecode")); },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"page content's bytes kept under JPXDecode",
       "roles",
       [&](const role_base&) { return "set 4 " + Q(StoredStream(kRoleContent, "/JPXDecode")); },
       {1, 1, 1, 1},
       1,
       " drawn by a page changed"},
      {"page content's bytes kept under JBIG2Decode",
       "roles",
       [&](const role_base&) { return "set 4 " + Q(StoredStream(kRoleContent, "/JBIG2Decode")); },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"page content's bytes kept under CCITTFaxDecode",
       "roles",
       [&](const role_base&) {
         return "set 4 " + Q(StoredStream(kRoleContent, "/CCITTFaxDecode"));
       },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"page content stored in hexadecimal, then read as a JPEG",
       "roles",
       [&](const role_base&) {
         return "set 4 " + Q(StoredStream(Hex(kRoleContent), "[/ASCIIHexDecode /DCTDecode]"));
       },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"a second signing whose own update keeps the content's bytes under DCTDecode",
       "roles",
       [&](const role_base&) {
         return "set 4 " + Q(StoredStream(kRoleContent, "/DCTDecode")) + " sign 10 " +
                Pki().SignOpts("signer");
       },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"a second signing alone (twin)",
       "roles",
       [&](const role_base&) { return "sign 10 " + Pki().SignOpts("signer"); },
       {5, 1, 5, 5},
       0,
       nullptr},
      {"page content stored in hexadecimal (twin)",
       "roles",
       [&](const role_base&) {
         return "set 4 " + Q(StoredStream(Hex(kRoleContent), "/ASCIIHexDecode"));
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      {"the JPEG read with its colours untransformed",
       "image",
       [&](const role_base& b) {
         return "set " + num(b.image) + " " +
                Q(ImageObject("[/ASCIIHexDecode /DCTDecode]", "[null << /ColorTransform 0 >>]"));
       },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"the JPEG's DCTDecode renamed JPXDecode",
       "image",
       [&](const role_base& b) {
         return "set " + num(b.image) + " " + Q(ImageObject("[/ASCIIHexDecode /JPXDecode]"));
       },
       {1, 1, 1, 1},
       3,
       " drawn by a page changed"},
      {"the JPEG written again unchanged (twin)",
       "image",
       [&](const role_base& b) { return "set " + num(b.image) + " " + Q(ImageObject()); },
       {5, 5, 5, 5},
       0,
       nullptr},
      // Only a pair of objects is assumed equal, while it is compared: two
      // entries pointed at one new object equal to one of them are two
      // changed entries.
      {"page's Font and Properties pointed at one copy of its Font",
       "roles",
       [&](const role_base&) {
         return "new " + Q("<< /F1 3 0 R >>") + " setkey 5 /Resources " +
                Q("<< /Font @1 0 R /Properties @1 0 R >>");
       },
       {1, 1, 1, 1},
       3,
       "page 5 entry Resources changed"},
      {"widget's F and Rect pointed at one number 4",
       "roles",
       [&](const role_base&) {
         return "new 4 setkey 6 /F " + Q("@1 0 R") + " setkey 6 /Rect " + Q("@1 0 R");
       },
       {1, 1, 1, 1},
       0,
       nullptr},
      {"page's font pointed at a renumbered copy of it (twin)",
       "roles",
       [&](const role_base& b) {
         return "copy 3 setkey 5 /Resources " +
                Q("<< /Font << /F1 @1 0 R >> /Properties << /MC0 " + num(b.ocg) + " 0 R >> >>");
       },
       {5, 5, 5, 5},
       0,
       nullptr},
      // A filled face is judged by the glyphs it paints, not by the text
      // extracted from it: "a" filled with 250 and a face that shows
      // another value.
      {"fill whose own font draws 250 as 950, its ToUnicode reading 250",
       "roles",
       [&](const role_base&) { return FillFace("250", "differences"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face paints a white box over its first digit",
       "roles",
       [&](const role_base&) { return FillFace("250", "box"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face's TJ moves show 520",
       "roles",
       [&](const role_base&) { return FillFace("250", "tj"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face clips its first digit away",
       "roles",
       [&](const role_base&) { return FillFace("250", "clip"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face clips the lower half of its glyphs away",
       "roles",
       [&](const role_base&) { return FillFace("250", "halfclip"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face paints a white box over its first digit's lower half",
       "roles",
       [&](const role_base&) { return FillFace("250", "halfbox"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose own Type0 font's CIDToGIDMap draws 250 as 950, its ToUnicode reading 250",
       "roles",
       [&](const role_base&) { return FillFace("250", "type0"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face clips inside its border, the glyphs whole (twin)",
       "roles",
       [&](const role_base&) { return FillFace("250", "innerclip"); },
       {5, 1, 5, 5},
       3,
       nullptr},
      {"fill whose face is squeezed to 5 %",
       "roles",
       [&](const role_base&) { return FillFace("250", "tz"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face is mirrored",
       "roles",
       [&](const role_base&) { return FillFace("250", "mirror"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face is upside down",
       "roles",
       [&](const role_base&) { return FillFace("250", "flip"); },
       {1, 1, 1, 1},
       3,
       nullptr},
      {"fill whose face paints 250 in the form's font (twin)",
       "roles",
       [&](const role_base&) { return FillFace("250", "honest"); },
       {5, 1, 5, 5},
       3,
       nullptr},
  };
  int n = 0;
  for (const row& r : rows) {
    for (int level = 0; level <= 3; ++level) {
      std::string what = std::string(r.name) + " at level " + std::to_string(level);
      SCOPED_TRACE(what);
      const role_base& base = RoleBase(r.base, level);
      std::string path = Increment(base.path, "rl_" + std::to_string(++n) + ".pdf", r.ops(base));
      const verdict v = SigVerdict(path);
      EXPECT_EQ(r.code[level], v.code);
      EXPECT_EQ(0, v.digest);
      if (r.entry) {
        auto list = v.lists.find("reasons");
        EXPECT_TRUE(
            list != v.lists.end() &&
            std::any_of(list->second.begin(), list->second.end(),
                        [&](const std::string& e) { return e.find(r.entry) != std::string::npos; }))
            << r.entry;
      }
      shown_pages after = Shown(path);
      EXPECT_EQ((r.drawn & 1) != 0, after.poppler != base.shown.poppler) << "pdftoppm";
      EXPECT_EQ((r.drawn & 2) != 0, after.mupdf != base.shown.mupdf) << "mutool draw";
      CheckAgainstRenderers(base.shown, path, v, what);
    }
  }
}

// The pages are drawn in both states only where a change draws outside
// the rectangles of the permitted changes (a fill of a field draws inside
// its widget; a new note changes the page's list), and drawing them, in a
// form whose fields readers draw anew, changes neither the open document
// nor the signed revision the next check compares with.
TEST(SgVerify, DrawnPagesComparedWithoutChangingEither) {
  const role_base& base = RoleBase("needs", 0);
  struct row {
    const char* name;
    std::string ops;
    int drawn;
  } rows[] = {
      {"a field filled", "setkey 7 /V " + Q("(Bob)"), 0},
      {"a note added",
       "new " +
           Q("<< /Type /Annot /Subtype /Square /Rect [150 150 250 200] /NM (sq) /P 5 0 R /C "
             "[1 0 0] >>") +
           " setkey 5 /Annots " + Q("[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R @1 0 R]"),
       1},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string path = Increment(base.path, "drawn_" + std::to_string(++n) + ".pdf", r.ops);
    sg_doc d(path);
    ASSERT_TRUE(d.doc());
    CSG_SignatureField* field = d.sig("sig");
    ASSERT_NE(nullptr, field);
    bool modified = d.doc()->IsModified();
    pdf_object* open = d.doc()->GetPDFDocument()->GetIndirectObject(6);
    bool openFace = open && open->GetDict() && open->GetDict()->KeyExist("AP");
    std::vector<std::string> first;
    for (int pass = 0; pass < 2; ++pass) {
      CSG_ModifyDetector detector;
      EXPECT_EQ(SG_CHECK_PERMITTED, detector.CheckVersion(d.doc(), field));
      EXPECT_EQ(r.drawn, detector.GetPagesDrawn());
      std::vector<std::string> listed = detector.GetOtherChanges();
      for (auto& e : detector.GetFilledFields()) listed.push_back(U8(e.second.name));
      for (auto& e : detector.GetCreatedAnnots()) listed.push_back(U8(e.name));
      EXPECT_FALSE(listed.empty());
      if (pass == 0) first = listed;
      EXPECT_EQ(first, listed) << "the second check sees the same states";
    }
    EXPECT_EQ(modified, d.doc()->IsModified());
    open = d.doc()->GetPDFDocument()->GetIndirectObject(6);
    EXPECT_EQ(openFace, open && open->GetDict() && open->GetDict()->KeyExist("AP"));
    CSG_PDFVersionMgr* mgr = CSG_ModifyDetector::GetVersionMgr(d.doc());
    ASSERT_NE(nullptr, mgr);
    pdf_document* signedState = mgr->GetVersion(0)->GetVersionDocument();
    pdf_object* widget = signedState->GetIndirectObject(6);
    ASSERT_TRUE(widget && widget->GetDict());
    EXPECT_FALSE(widget->GetDict()->KeyExist("AP")) << "the signed revision is as signed";
  }
}

// The value's own entries are signed bytes: an update that rewrites them,
// keeping the byte range and the signature, reads altered, and the checker
// and the module report what was signed, naming what was written over.
TEST(SgVerify, SignedValueEntriesShownAsSigned) {
  std::string form = Form("sv_base.in.pdf");
  const std::string v = std::to_string(NextObject(form));
  std::string base = Increment(form, "sv_base.pdf",
                               "sign 9 " + Pki().SignOpts("signer") + " m=20260101120000 " +
                                   Q("vkeys=/Reason (Signed reason) /Location (Site 7)"));
  struct row {
    const char* name;
    std::string path;
    std::vector<std::string> changed;
    int status;
  } rows[] = {
      {"untouched", base, {}, 0},
      {"reason and time rewritten",
       Increment(base, "sv_reason.pdf",
                 "setkey " + v + " /Reason " + Q("(Approved by Mallory)") + " setkey " + v +
                     " /M " + Q("(D:20300101000000Z)")),
       {"Reason", "M"},
       1},
      {"location taken out",
       Increment(base, "sv_location.pdf", "delkey " + v + " /Location"),
       {"Location"},
       1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    {
      sg_doc d(r.path);
      ASSERT_TRUE(d.doc());
      CSG_SignatureField* field = d.sig("sig");
      ASSERT_NE(nullptr, field);
      SG_SignedValueInfo info;
      EXPECT_EQ(1, SG_GetSignedValueInfo(field->GetSignature(), info));
      EXPECT_EQ("Signed reason", U8(info.reason));
      EXPECT_EQ("Site 7", U8(info.location));
      EXPECT_EQ("D:20260101120000Z", U8(info.time));
      EXPECT_EQ(r.changed, info.changed);
    }
    std::string out;
    int status = vxtest::RunCommand(
        Q(VX_VXSIGCHECK) + " --offline --trust " + Q(Pki().trust) + " " + Q(r.path), &out);
    EXPECT_EQ(r.status, status) << out;
    std::string changed;
    for (const std::string& key : r.changed)
      changed += (changed.empty() ? "\"" : ",\"") + key + "\"";
    for (const std::string& field :
         {std::string("\"reason\":\"Signed reason\""), std::string("\"location\":\"Site 7\""),
          std::string("\"signing_time\":\"D:20260101120000Z\""),
          "\"changed_after_signing\":[" + changed + "]"})
      EXPECT_NE(std::string::npos, out.find(field)) << field << "\n" << out;
  }
}
