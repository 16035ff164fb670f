// Signature values written field by field (sg_cms_cases.py) read by
// vxsigcheck offline and online, each row beside OpenSSL's own answer on
// the same bytes: `openssl cms -verify -purpose smimesign` for the
// signature and its signer, `openssl verify -crl_check` for revocation.
// A row whose verdict differs from OpenSSL's says why.
#include <QProcess>

#include <regex>
#include <string>

#include "cert_lab.h"
#include "sg_test_fixture.h"
#include "test_source.h"

using namespace sgtest;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

std::string Here() { return vxtest::TestSource("reader/modules/Signature"); }

// The CRL distribution point: the case writer serving its www folder.
struct crl_server {
  QProcess process;
  int port = 0;
  explicit crl_server(const std::string& dir) {
    port = certlab::StartWithPort(process, "python3",
                                  {QString::fromStdString(Here() + "/sg_cms_cases.py"),
                                   QStringLiteral("serve"), QString::fromStdString(dir)});
  }
  ~crl_server() {
    process.kill();
    process.waitForFinished(5000);
  }
};

struct lab {
  std::string dir, form;
  std::unique_ptr<crl_server> server;
  lab() {
    dir = vxtest::ScratchDir() + "/cms_cases";
    EXPECT_EQ(0, vxtest::RunCommand("rm -rf " + Q(dir) + " && mkdir -p " + Q(dir + "/www")));
    server.reset(new crl_server(dir));
    if (!server->port) return;
    std::string log;
    EXPECT_EQ(0, vxtest::RunCommand("python3 " + Q(Here() + "/sg_cms_cases.py") + " pki " + Q(dir) +
                                        " " + std::to_string(server->port) + " 2>&1",
                                    &log))
        << log;
    form = Fixture("cms_form.in.pdf", "form");
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // The form's signature field signed with the case's signed data.
  std::string Signed(const std::string& name) const {
    std::string out = vxtest::ScratchDir() + "/cms_" + name + ".pdf";
    std::string cms = "python3 " + Q(Here() + "/sg_cms_cases.py") + " sign " + Q(dir) + " " + name;
    std::string cmd = "python3 " + Q(Here() + "/sg_increment.py") + " " + Q(form) + " " + Q(out) +
                      " sign 9 " + Q("cms=" + cms) + " 2>&1";
    std::string log;
    EXPECT_EQ(0, vxtest::RunCommand(cmd, &log)) << cmd << "\n" << log;
    return out;
  }
};

const lab& Lab() {
  static lab l;
  return l;
}

struct reading {
  int status = -1, code = -1, cert = 99;
  std::string signer, modified, notes, all;
};

std::string Field(const std::string& json, const std::string& key, const char* value) {
  std::smatch m;
  std::regex re("\"" + key + "\":(" + value + ")");
  return std::regex_search(json, m, re) ? m[1].str() : std::string();
}

reading Check(const std::string& pdf, const std::string& bundle, bool online) {
  reading r;
  r.status = vxtest::RunCommand(Q(VX_VXSIGCHECK) + (online ? "" : " --offline") + " --trust " +
                                    Q(bundle) + " " + Q(pdf) + " 2>/dev/null",
                                &r.all);
  std::string code = Field(r.all, "code", "-?\\d+"), cert = Field(r.all, "cert_status", "-?\\d+");
  if (!code.empty()) r.code = std::stoi(code);
  if (!cert.empty()) r.cert = std::stoi(cert);
  r.signer = Field(r.all, "signer_status", "\"[^\"]*\"");
  r.modified = Field(r.all, "modified_status", "\"[^\"]*\"");
  r.notes = Field(r.all, "notes", "\\[[^\\]]*\\]");
  return r;
}

// OpenSSL's answer on the same bytes: true when it accepts.
bool OpensslCms(const lab& l, const std::string& name, std::string* out) {
  // The security level this reader asks of signers (OpenSSL's default for
  // TLS): the command line's own default is lower.
  return vxtest::RunCommand(
             "openssl cms -verify -binary -inform DER -in " + Q(l.Path("cases/" + name + ".der")) +
                 " -content " + Q(l.Path("cases/" + name + ".bin")) + " -CAfile " +
                 Q(l.Path("trust.pem")) + " -purpose smimesign -auth_level 2 -out /dev/null 2>&1",
             out) == 0;
}

bool OpensslVerify(const lab& l, const std::string& signer, const std::string& bundle,
                   const std::string& served, std::string* out) {
  return vxtest::RunCommand("openssl verify -crl_check -CAfile " + Q(l.Path(bundle)) +
                                (served.empty() ? "" : " -CRLfile " + Q(l.Path("www/" + served))) +
                                " " + Q(l.Path(signer + ".pem")) + " 2>&1",
                            out) == 0;
}

const char kVerified[] = "\"The Signer is verified!\"";

}  // namespace

TEST(SgCmsTable, VerdictsBesideOpenssl) {
  const lab& l = Lab();
  ASSERT_NE(0, l.server->port) << "the CRL server did not start";
  ASSERT_FALSE(l.form.empty());
  struct row {
    const char* name;
    int code, cert;
    bool opensslAccepts;
    const char* why;    // when OpenSSL's answer and ours differ
    const char* shown;  // a piece of the signer, change or note lines
  } rows[] = {
      {"good", 0, 0, true, nullptr, kVerified},
      // The content type is mandatory with signed attributes, and must be
      // the content's (data).
      {"ct_missing", 1, 0, false, nullptr, "not proven"},
      {"ct_tstinfo", 1, 0, true,
       "OpenSSL does not compare the content-type attribute with the content: a document "
       "signature signs data, never a time-stamp token's content",
       "do not name the signed content as data"},
      {"md5", 1, 0, true, "MD5 is no longer accepted for signatures here; OpenSSL still takes it",
       "no longer accepted (MD5)"},
      {"sha1", 0, 0, true, nullptr, "SHA-1 digest: it is still accepted"},
      {"noattrs", 0, 0, true, nullptr, kVerified},
      {"pss", 0, 0, true, nullptr, kVerified},
      {"ski", 0, 0, true, nullptr, kVerified},
      {"openssl_pss", 0, 0, true, nullptr, kVerified},
      {"openssl_keyid", 0, 0, true, nullptr, kVerified},
      {"ec256", 0, 0, true, nullptr, kVerified},
      // Every signer must verify, whatever its place.
      {"two_good_good", 0, 0, true, nullptr, kVerified},
      {"two_good_bad", 1, 0, false, nullptr, "not proven"},
      {"two_bad_good", 1, 0, false, nullptr, "not proven"},
      // No signer: nobody is verified.
      {"empty", 1, -1, false, nullptr, "names no signer"},
      {"not_cms", 1, -1, false, nullptr, "names no signer"},
      // Keys below security level 2.
      {"rsa512", 7, -1, false, nullptr, "too weak (RSA, 512 bits)"},
      {"rsa1024", 7, -1, false, nullptr, "too weak (RSA, 1024 bits)"},
      {"ec192", 7, -1, false, nullptr, "too weak (EC, 192 bits)"},
      {"rsa2048", 0, 0, true, nullptr, kVerified},
      // Certificates that do not allow signing documents, and their twins.
      {"keyenc", 7, -1, false, nullptr, "does not allow signing documents"},
      {"serverauth", 7, -1, false, nullptr, "does not allow signing documents"},
      {"sub", 7, -1, false, nullptr, "does not allow signing documents"},
      {"nonrep", 0, 0, true, nullptr, kVerified},
      {"email", 0, 0, true, nullptr, kVerified},
      {"noku", 0, 0, true, nullptr, kVerified},
      {"docsign", 0, 0, false,
       "the document-signing extended key usage allows signing documents; OpenSSL's S/MIME "
       "purpose knows only e-mail protection",
       kVerified},
      {"adobe", 0, 0, false,
       "the document-signing extended key usage allows signing documents; OpenSSL's S/MIME "
       "purpose knows only e-mail protection",
       kVerified},
      {"anyeku", 0, 0, false,
       "anyExtendedKeyUsage allows every purpose; OpenSSL's S/MIME purpose does not take it",
       kVerified},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string pdf = l.Signed(r.name);
    for (bool online : {false, true}) {
      SCOPED_TRACE(online ? "online" : "offline");
      reading got = Check(pdf, l.Path("trust.pem"), online);
      EXPECT_EQ(r.code == 0 ? 0 : 1, got.status) << got.all;
      EXPECT_EQ(r.code, got.code) << got.all;
      EXPECT_EQ(r.cert, got.cert) << got.all;
      // The signer line says "verified" exactly when the signature is.
      EXPECT_EQ(r.code == 0, got.signer == kVerified) << got.signer;
      std::string lines = got.signer + got.modified + got.notes;
      EXPECT_NE(std::string::npos, lines.find(r.shown)) << lines;
    }
    std::string out;
    bool accepts = OpensslCms(l, r.name, &out);
    EXPECT_EQ(r.opensslAccepts, accepts) << out;
    // Where OpenSSL and we differ, the row says why.
    EXPECT_EQ(accepts != (r.code == 0), r.why != nullptr) << out;
  }
}

// Revocation from CRLs of every scope: from the trust bundle and from the
// signer's distribution point, each beside `openssl verify -crl_check`.
TEST(SgCmsTable, CrlScopesBesideOpenssl) {
  const lab& l = Lab();
  ASSERT_NE(0, l.server->port) << "the CRL server did not start";
  struct row {
    const char* signer;
    const char* bundle;
    const char* served;  // the distribution point's CRL, or empty
    int code, cert;
    bool opensslAccepts;
    const char* shown;
  } rows[] = {
      {"good", "trust.pem", "", 0, 0, true, kVerified},
      {"revoked", "trust.pem", "", 7, -3, false, "identity is invalid"},
      // A newer CRL of the same root that covers only CA certificates
      // does not hide the full one that lists the signer.
      {"revoked", "scope.pem", "", 7, -3, false, "identity is invalid"},
      {"good", "scope.pem", "", 0, 0, true, kVerified},
      // A CRL whose scope leaves the signer out, or with an unknown
      // critical extension, tells nothing: unknown, never good.
      {"good", "cacerts.pem", "", 7, -4, false, "revocation status"},
      {"good", "crit.pem", "", 7, -4, false, "revocation status"},
      {"dpscope", "root.pem", "scope.crl", 7, -4, false, "revocation status"},
      {"dpcrit", "root.pem", "crit.crl", 7, -4, false, "revocation status"},
      {"dpgood", "root.pem", "good.crl", 0, 0, true, kVerified},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.signer) + " " + r.bundle);
    std::string pdf = l.Signed(r.signer);
    for (bool online : {false, true}) {
      SCOPED_TRACE(online ? "online" : "offline");
      vxtest::WriteFile(l.Path("www.log"), "");
      reading got = Check(pdf, l.Path(r.bundle), online);
      EXPECT_EQ(r.code, got.code) << got.all;
      EXPECT_EQ(r.cert, got.cert) << got.all;
      EXPECT_EQ(r.code == 0, got.signer == kVerified) << got.signer;
      EXPECT_NE(std::string::npos, got.signer.find(r.shown)) << got.signer;
      if (*r.served) {
        std::string log;
        vxtest::ReadFile(l.Path("www.log"), &log);
        EXPECT_NE(std::string::npos, log.find(r.served)) << "the distribution point was not asked";
      }
    }
    std::string out;
    EXPECT_EQ(r.opensslAccepts, OpensslVerify(l, r.signer, r.bundle, r.served, &out)) << out;
  }
}
