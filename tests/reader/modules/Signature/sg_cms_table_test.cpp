// Signature values written field by field (sg_cms_cases.py) read by
// vxsigcheck offline and online, each row beside OpenSSL's own answer on
// the same bytes: `openssl cms -verify -purpose smimesign` for the
// signature and its signer, `openssl verify -crl_check` for revocation.
// A row whose verdict differs from OpenSSL's says why. The store-rule
// rows add `openssl cms -verify -cades`, `openssl verify -policy_check
// -crl_check_all`, `openssl ts -verify` and `openssl ocsp` (with
// `-status_age` at the verdict's maximum age for the freshness rows).
#include <QDateTime>
#include <QProcess>

#include <memory>
#include <regex>
#include <string>
#include <vector>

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
  ~crl_server() { Stop(); }
  void Stop() {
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

// vxsigcheck's reading, with the CRL cache `cache` when given.
reading Check(const std::string& pdf, const std::string& bundle, bool online,
              const std::string& cache = std::string()) {
  reading r;
  r.status = vxtest::RunCommand(Q(VX_VXSIGCHECK) + (online ? "" : " --offline") +
                                    (cache.empty() ? "" : " --crl-cache " + Q(cache)) +
                                    " --trust " + Q(bundle) + " " + Q(pdf) + " 2>/dev/null",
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

namespace {

// The OCSP stand-in the responder-naming certificates of the store cases
// name; it logs every request it gets.
struct responder {
  QProcess process;
  int port = 0;
  std::string dir;
  explicit responder(const std::string& where) : dir(where) {
    port = certlab::StartWithPort(
        process, "python3",
        {QString::fromStdString(Here() + "/sg_ocsp_stand_in.py"), QString::fromStdString(dir)});
  }
  ~responder() { Stop(); }
  void Stop() {
    process.kill();
    process.waitForFinished(5000);
  }
  std::string Log() const {
    std::string log;
    vxtest::ReadFile(dir + "/requests.log", &log);
    return log;
  }
};

// The cases of the store rules: the lab's PKI with the certificates,
// lists, answers and bundles of sg_cms_cases.py store, and the cached
// rollover's distribution point.
struct store_lab {
  const lab& base;
  std::unique_ptr<responder> ocsp;
  std::unique_ptr<crl_server> rolldp;
  std::unique_ptr<crl_server> point;  // the freshness cases' distribution point
  explicit store_lab(const lab& l) : base(l) {
    std::string dir = l.Path("ocsp");
    EXPECT_EQ(0, vxtest::RunCommand("mkdir -p " + Q(dir) + " " + Q(l.Path("tok")) + " " +
                                    Q(l.Path("rolldp/www")) + " " + Q(l.Path("frdp/www"))));
    ocsp.reset(new responder(dir));
    rolldp.reset(new crl_server(l.Path("rolldp")));
    point.reset(new crl_server(l.Path("frdp")));
    if (!ocsp->port || !rolldp->port || !point->port || !l.server->port) return;
    std::string log;
    std::string cases = "python3 " + Q(Here() + "/sg_cms_cases.py");
    EXPECT_EQ(0, vxtest::RunCommand(
                     cases + " store " + Q(l.dir) + " " + std::to_string(l.server->port) + " " +
                         std::to_string(ocsp->port) + " " + std::to_string(rolldp->port) +
                         " 2>&1 && " + cases + " fresh " + Q(l.dir) + " " +
                         std::to_string(point->port) + " " + std::to_string(ocsp->port) + " 2>&1",
                     &log))
        << log;
  }
  // The form signed with the case's signed data, time-stamped by `tsa` at
  // `hours` from now when given ("NAME,crl=FILE": the token carrying that
  // CRL), then a /DSS with the OCSP answer `dss` added in an update when
  // given.
  std::string Signed(const std::string& label, const std::string& cms, const char* tsa, int hours,
                     const char* dss) const {
    std::string out = vxtest::ScratchDir() + "/store_" + label + ".pdf";
    std::string signer =
        "python3 " + Q(Here() + "/sg_cms_cases.py") + " sign " + Q(base.dir) + " " + cms;
    std::string cmd = "python3 " + Q(Here() + "/sg_increment.py") + " " + Q(base.form) + " " +
                      Q(out) + " sign 9 " + Q("cms=" + signer);
    if (tsa) {
      std::string at = QDateTime::currentDateTimeUtc()
                           .addSecs(hours * 3600)
                           .toString(QStringLiteral("yyyyMMddHHmmss"))
                           .toStdString();
      std::string name = tsa, crl;
      size_t carried = name.find(",crl=");
      if (carried != std::string::npos) {
        crl = ",crl=" + base.Path(name.substr(carried + 5));
        name.resize(carried);
      }
      cmd += " " +
             Q("tsa=" + base.Path(name + ".key") + "," + base.Path(name + ".pem") +
               (hours ? ",at=" + at : "") + crl) +
             " " + Q("tsakeep=" + base.Path("tok/" + label));
    }
    std::string log;
    EXPECT_EQ(0, vxtest::RunCommand(cmd + " 2>&1", &log)) << cmd << "\n" << log;
    if (!dss) return out;
    std::string updated = vxtest::ScratchDir() + "/store_" + label + "_dss.pdf";
    cmd = "python3 " + Q(Here() + "/sg_increment.py") + " " + Q(out) + " " + Q(updated) + " dss " +
          Q(base.Path("root.pem")) + " " + Q("ocsp=" + base.Path(dss));
    EXPECT_EQ(0, vxtest::RunCommand(cmd + " 2>&1", &log)) << cmd << "\n" << log;
    return updated;
  }
};

enum oracle { kCms, kVerify, kTs, kOcsp };

// OpenSSL's answer on the same bytes, true when it accepts: `openssl cms
// -verify -cades` on the case's signed data, `openssl verify -policy_check
// -crl_check_all`, `openssl ts -verify` on the token and `openssl ocsp` on
// the answer, each with the row's bundle and arguments.
bool Openssl(const lab& l, oracle which, const std::string& label, const std::string& cms,
             const std::string& bundle, const std::string& args, std::string* out) {
  std::string cmd = "cd " + Q(l.dir) + " && ";
  switch (which) {
    case kCms:
      cmd += "openssl cms -verify -cades -binary -inform DER -in cases/" + cms +
             ".der -content cases/" + cms + ".bin -CAfile " + bundle +
             " -purpose smimesign -auth_level 2 -out /dev/null";
      break;
    case kVerify:
      cmd += "openssl verify -policy_check -policy anyPolicy -crl_check_all -CAfile " + bundle +
             " " + args;
      break;
    case kTs:
      cmd += "openssl ts -verify -token_in -in tok/" + label + ".tok -data tok/" + label +
             ".value -CAfile " + bundle + " " + args;
      break;
    case kOcsp:
      cmd += "openssl ocsp -issuer root.pem -CAfile " + bundle + " -respin " + args;
      break;
  }
  bool ok = vxtest::RunCommand(cmd + " 2>&1", out) == 0;
  if (which != kOcsp) return ok;
  // Good only as "<certificate>: good": a status whose times fail is
  // printed as a warning before it.
  std::smatch cert;
  std::regex named("-cert (\\S+)");
  return ok && std::regex_search(args, cert, named) &&
         out->find(cert[1].str() + ": good") != std::string::npos;
}

}  // namespace

// The rules OpenSSL checks for every chain a verdict touches (the
// signer's, the time-stamp authority's, a responder's) and the revocation
// data the file carries. Each row runs offline with the stand-in responder
// listening (it must hear nothing), online with it, online with it down,
// and offline with the freshness cases' distribution point down too; the
// readings are in that order. The cached rows read their lists with a CRL
// cache, from a distribution point that serves them in the first mode
// only.
TEST(SgCmsTable, StoreRulesBesideOpenssl) {
  const lab& l = Lab();
  ASSERT_NE(0, l.server->port) << "the CRL server did not start";
  ASSERT_FALSE(l.form.empty());
  static store_lab s(l);
  ASSERT_NE(0, s.ocsp->port) << "the OCSP stand-in did not start";
  ASSERT_NE(0, s.rolldp->port) << "the rollover's distribution point did not start";
  const char* kRevoked = "identity is invalid";
  struct row {
    const char* label;
    const char* cms;     // the case of the signed data
    const char* bundle;  // trusted
    const char* tsa;     // the authority stamping the signature, or null
    int hours;           // the token's time from now
    const char* dss;     // an OCSP answer in a later /DSS, or null
    int code[4], cert[4], ts[4];
    oracle which;
    const char* args;
    bool opensslAccepts;
    const char* why;  // when OpenSSL's answer and ours (online) differ
    const char* shown;
    bool cached;        // read with the CRL cache, the rollover's point down after the first mode
    const char* point;  // what the freshness cases' distribution point serves the row, or null
    bool responder;     // online, the stand-in responder is asked
  } rows[] = {
      // A CA requiring an explicit policy over a leaf without one.
      {"nopolicy",
       "nopolicy",
       "policy.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-1, -1, -1, -1},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted polca.pem nopolicy.pem",
       false,
       nullptr,
       "no explicit policy"},
      {"withpolicy",
       "withpolicy",
       "policy.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted polca.pem withpolicy.pem",
       true,
       nullptr,
       kVerified},
      // A token from the future proves no time: the signer, valid only
      // from ten days ahead, is judged now.
      {"future",
       "future",
       "long.pem",
       "tsa",
       20 * 24,
       nullptr,
       {7, 7, 7, 7},
       {-5, -5, -5, -5},
       {2, 2, 2, 2},
       kTs,
       "",
       true,
       "openssl ts -verify does not compare the token's time with the clock",
       "not yet valid"},
      {"future_twin",
       "good",
       "long.pem",
       "tsa",
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kTs,
       "",
       true,
       nullptr,
       kVerified},
      // An authority's key below the security level proves no time: the
      // expired signer is judged now.
      {"tsa512",
       "expired",
       "trust.pem",
       "tsa512",
       -24,
       nullptr,
       {7, 7, 7, 7},
       {-5, -5, -5, -5},
       {2, 2, 2, 2},
       kTs,
       "-auth_level 2",
       false,
       nullptr,
       "has expired"},
      {"tsa2048",
       "expired",
       "trust.pem",
       "tsa",
       -24,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kTs,
       "-auth_level 2",
       true,
       nullptr,
       kVerified},
      // The authority names the responder: asked online only.
      {"tsaocsp",
       "dpgood",
       "root.pem",
       "tsaocsp",
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {2, 1, 2, 2},
       kTs,
       "",
       true,
       nullptr,
       kVerified,
       false,
       nullptr,
       true},
      // Signing-certificate attributes naming another certificate, and a
      // signature moved to another certificate of the same key.
      {"ess1_other",
       "ess1_other",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       false,
       nullptr,
       "signing-certificate attribute"},
      {"ess1",
       "ess1",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      {"ess2_other",
       "ess2_other",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       false,
       nullptr,
       "signing-certificate attribute"},
      {"ess2",
       "ess2",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      {"ess_swap",
       "ess_swap",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       false,
       nullptr,
       "signing-certificate attribute"},
      {"ess_twina",
       "ess_twina",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      // The archival attribute's CRL lists the signer; the distribution
      // point serves a newer one without it.
      {"ar_crl_revoked",
       "ar_crl_revoked",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile arold.crl -CRLfile arnew.crl arcrl.pem",
       true,
       "a revocation the issuer signed stands; OpenSSL reads only the newest list",
       kRevoked},
      // A list out of date proves no certificate good, yet its revocations
      // stand.
      {"ar_crl_expired",
       "ar_crl_expired",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile arexpired.crl -CRLfile arnew.crl arcrl.pem",
       true,
       "a revocation the issuer signed stands; OpenSSL reads only the newest list",
       kRevoked},
      {"ar_crl_good",
       "ar_crl_good",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile arnew.crl arcrl.pem",
       true,
       nullptr,
       kVerified},
      // What is neither a CRL nor an answer tells nothing and breaks
      // nothing: the distribution point's list decides.
      {"ar_garbage",
       "ar_garbage",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile arnew.crl arcrl.pem",
       true,
       nullptr,
       kVerified},
      // The archival attribute's OCSP answer says revoked, the responder
      // good; a good one verifies offline.
      {"ar_ocsp_revoked",
       "ar_ocsp_revoked",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kOcsp,
       "ocsp_revoked.der -cert arocsp.pem",
       false,
       nullptr,
       kRevoked},
      {"ar_ocsp_good",
       "ar_ocsp_good",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "ocsp_good.der -cert arocsp.pem",
       true,
       nullptr,
       kVerified,
       false,
       nullptr,
       true},
      // The same answers in a /DSS added after signing (a permitted
      // change).
      {"dss_revoked",
       "arocsp",
       "root.pem",
       nullptr,
       0,
       "ocsp_revoked.der",
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kOcsp,
       "ocsp_revoked.der -cert arocsp.pem",
       false,
       nullptr,
       kRevoked},
      {"dss_good",
       "arocsp",
       "root.pem",
       nullptr,
       0,
       "ocsp_good.der",
       {5, 5, 5, 5},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "ocsp_good.der -cert arocsp.pem",
       true,
       nullptr,
       kVerified,
       false,
       nullptr,
       true},
      // A CA key rollover: each key's list covers what that key signed.
      {"roll_both",
       "rolled",
       "roll_both.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted rollover.pem rolled.pem",
       true,
       nullptr,
       kVerified},
      {"roll_old",
       "rolled",
       "roll_old.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted rollover.pem rolled.pem",
       true,
       nullptr,
       kVerified},
      {"roll_new",
       "rolled",
       "roll_new.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted rollover.pem rolled.pem",
       false,
       nullptr,
       "revocation status"},
      // The same rollover with each key's list only at the distribution
      // points: served once, then down, the cache keeps both keys' lists
      // and each certificate verifies under its own key's. A revocation on
      // the new key's list stands though the old key's list, which OpenSSL
      // also takes for certificates under the new key (its own certificate
      // is on their path), leaves it out; a newer list of the new key never
      // hides one on the old key's.
      {"roll_cache_old",
       "rollcold",
       "rollroot.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile rollcold.crl -CRLfile rollcnew.crl rollcold.pem",
       true,
       nullptr,
       kVerified,
       true},
      {"roll_cache_new",
       "rollcnew",
       "rollroot.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted rollcover.pem -CRLfile rollcold.crl -CRLfile rollcnew.crl rollcnew.pem",
       true,
       nullptr,
       kVerified,
       true},
      {"roll_cache_revoked",
       "rollcrevoked",
       "rollroot.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile rollcold.crl -CRLfile rollcnew.crl rollcrevoked.pem",
       false,
       nullptr,
       kRevoked,
       true},
      {"roll_cache_new_revoked",
       "rollcnrevoked",
       "rollroot.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kVerify,
       "-untrusted rollcover.pem -CRLfile rollcold.crl -CRLfile rollcnew.crl rollcnrevoked.pem",
       false,
       nullptr,
       kRevoked,
       true},
      // The signer itself trusted, its issuer's list naming it.
      {"direct_revoked",
       "revoked",
       "direct_revoked.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {0, 0, 0, 0},
       kVerify,
       "revoked.pem",
       false,
       nullptr,
       kRevoked},
      {"direct_good",
       "good",
       "direct_good.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "good.pem",
       true,
       nullptr,
       kVerified},
      // Freshness: a "good" tells the judged time only within its window,
      // or, without nextUpdate, when issued no more than the maximum age
      // (7 days) before it; stale data proves nothing good, wherever it is.
      {"fr_ocsp_stale",
       "fr_ocsp_stale",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_stale.der -cert frocsp.pem -status_age 604800",
       false,
       nullptr,
       "revocation status"},
      {"fr_dss_stale",
       "frocsp",
       "root.pem",
       nullptr,
       0,
       "fr_ocsp_stale.der",
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_stale.der -cert frocsp.pem -status_age 604800",
       false,
       nullptr,
       "revocation status"},
      {"fr_ocsp_fresh",
       "fr_ocsp_fresh",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_fresh.der -cert frocsp.pem -status_age 604800",
       true,
       nullptr,
       kVerified},
      {"fr_dss_fresh",
       "frocsp",
       "root.pem",
       nullptr,
       0,
       "fr_ocsp_fresh.der",
       {5, 5, 5, 5},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_fresh.der -cert frocsp.pem -status_age 604800",
       true,
       nullptr,
       kVerified},
      // An answer out of date now, its window holding the proven time.
      {"fr_ocsp_window",
       "fr_ocsp_window",
       "root.pem",
       "tsa",
       -44,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kOcsp,
       "fr_ocsp_window.der -cert frocsp.pem -status_age 604800",
       false,
       "the token proves a time inside the answer's window; openssl ocsp judges it now",
       kVerified},
      {"fr_ocsp_window_now",
       "fr_ocsp_window",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_window.der -cert frocsp.pem -status_age 604800",
       false,
       nullptr,
       "revocation status"},
      {"fr_bundle_stale",
       "frcrl",
       "fr_stale.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kVerify,
       "frcrl.pem",
       true,
       "a list without nextUpdate issued long before the judged time proves nothing good; "
       "openssl verify takes it whatever its age",
       "revocation status"},
      {"fr_bundle_fresh",
       "frcrl",
       "fr_fresh.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "frcrl.pem",
       true,
       nullptr,
       kVerified},
      // The same lists in the file, a sound token proving a time a day back
      // (the authority's status told by an answer the file carries).
      {"fr_crl_stale",
       "fr_crl_stale",
       "root.pem",
       "tsa",
       -24,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {1, 1, 1, 1},
       kVerify,
       "-CRLfile fr_stale.crl frcrl.pem",
       true,
       "a list without nextUpdate issued long before the judged time proves nothing good; "
       "openssl verify takes it whatever its age",
       "revocation status"},
      {"fr_crl_fresh",
       "fr_crl_fresh",
       "root.pem",
       "tsa",
       -24,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kVerify,
       "-CRLfile fr_fresh.crl frcrl.pem",
       true,
       nullptr,
       kVerified},
      // Every source a mode allows is read before "good": the point's list
      // naming the signer wins over the one the file carries; a newer
      // carried list than the point's is as good.
      {"fr_dp_revoked",
       "fr_dp_revoked",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 0},
       {-3, -3, -3, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile fr_clean.crl -CRLfile frdp.crl frdp.pem",
       false,
       nullptr,
       "",
       false,
       "frdp.crl"},
      {"fr_dp_older",
       "fr_dp_older",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile fr_clean.crl -CRLfile frdp2.crl frdp2.pem",
       true,
       nullptr,
       kVerified,
       false,
       "frdp2.crl"},
      // Online, the responder is asked though the file carries a "good".
      {"fr_ocsp_revgood",
       "fr_ocsp_revgood",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 7, 0, 0},
       {0, -3, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "fr_ocsp_revgood.der -cert frrevoked.pem -status_age 604800",
       true,
       "the responder, asked online, says revoked: that wins over the good answer the file "
       "carries",
       "",
       false,
       nullptr,
       true},
      // A key compromised before the proven time, though revoked after.
      {"fr_inval",
       "fr_inval",
       "root.pem",
       "tsa",
       -30,
       nullptr,
       {7, 7, 7, 7},
       {-3, -3, -3, -3},
       {1, 1, 1, 1},
       kVerify,
       "-CRLfile fr_inval.crl frinval.pem",
       false,
       nullptr,
       kRevoked},
      {"fr_inval_later",
       "fr_inval_later",
       "root.pem",
       "tsa",
       -30,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kVerify,
       "-CRLfile fr_inval.crl frinval2.pem",
       false,
       "revoked, the key compromised too, only after the proven time: openssl verify reads no "
       "time",
       kVerified},
      // The lists in the signature's own SignedData and in the token's.
      {"fr_sd_stale",
       "fr_sd_stale",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile fr_stale.crl frcrl.pem",
       true,
       "a list without nextUpdate issued long before the judged time proves nothing good; "
       "openssl verify takes it whatever its age",
       "revocation status"},
      {"fr_sd_fresh",
       "fr_sd_fresh",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kVerify,
       "-CRLfile fr_fresh.crl frcrl.pem",
       true,
       nullptr,
       kVerified},
      {"fr_token_stale",
       "expired",
       "root.pem",
       "tsa,crl=fr_stale.crl",
       -24,
       nullptr,
       {7, 7, 7, 7},
       {-5, -5, -5, -5},
       {2, 2, 2, 2},
       kTs,
       "-auth_level 2",
       true,
       "the authority's only list, in the token, is stale: its chain's status is unknown; "
       "openssl ts -verify checks no revocation",
       "has expired"},
      {"fr_token_fresh",
       "expired",
       "root.pem",
       "tsa,crl=fr_fresh.crl",
       -24,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kTs,
       "-auth_level 2",
       true,
       nullptr,
       kVerified},
      // RSA public exponent 1: anyone "signs"; 3 and 65537 are sound.
      {"e1",
       "e1",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-1, -1, -1, -1},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       "with a public exponent of 1 the padded digest is its own signature; OpenSSL takes it",
       "RSA public exponent"},
      {"e3",
       "e3",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      {"e65537",
       "ess2",
       "trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      // The same as a CA's key and as a delegated responder's.
      {"e1ca",
       "e1leaf",
       "e1ca_trust.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-1, -1, -1, -1},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       "with a public exponent of 1 the padded digest is its own signature; OpenSSL takes it",
       "RSA public exponent"},
      {"e3ca",
       "e3leaf",
       "e3ca_trust.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kCms,
       "",
       true,
       nullptr,
       kVerified},
      {"e1resp",
       "fr_e1resp",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {7, 7, 7, 7},
       {-4, -4, -4, -4},
       {0, 0, 0, 0},
       kOcsp,
       "fr_e1resp.der -cert frocsp.pem -status_age 604800",
       true,
       "with a public exponent of 1 the padded digest is its own signature; OpenSSL takes it",
       "revocation status"},
      {"e3resp",
       "fr_e3resp",
       "root.pem",
       nullptr,
       0,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       kOcsp,
       "fr_e3resp.der -cert frocsp.pem -status_age 604800",
       true,
       nullptr,
       kVerified},
      {"tsae1",
       "expired",
       "trust.pem",
       "tsae1",
       -24,
       nullptr,
       {7, 7, 7, 7},
       {-5, -5, -5, -5},
       {2, 2, 2, 2},
       kTs,
       "-auth_level 2",
       true,
       "with a public exponent of 1 the padded digest is its own signature; OpenSSL takes it",
       "has expired"},
      {"tsae3",
       "expired",
       "trust.pem",
       "tsae3",
       -24,
       nullptr,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 1, 1, 1},
       kTs,
       "-auth_level 2",
       true,
       nullptr,
       kVerified},
  };
  const char* kModes[] = {"offline", "online", "online, responder down",
                          "offline, distribution points down"};
  std::vector<std::string> pdfs;
  for (const row& r : rows) pdfs.push_back(s.Signed(r.label, r.cms, r.tsa, r.hours, r.dss));
  // The responder is up for the first two modes of every row, then down;
  // the rollover's distribution point for the first only, the freshness
  // cases' for the first three.
  for (int mode = 0; mode < 4; ++mode) {
    if (mode == 1) s.rolldp->Stop();
    if (mode == 2) s.ocsp->Stop();
    if (mode == 3) s.point->Stop();
    bool online = mode == 1 || mode == 2;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
      const row& r = rows[i];
      SCOPED_TRACE(std::string(r.label) + ", " + kModes[mode]);
      vxtest::WriteFile(s.ocsp->dir + "/requests.log", "");
      vxtest::WriteFile(l.Path("rolldp/www.log"), "");
      vxtest::WriteFile(l.Path("frdp/www.log"), "");
      reading got = Check(pdfs[i], l.Path(r.bundle), online, r.cached ? l.Path("crlcache") : "");
      if (r.cached && mode == 0) {
        std::string log;
        vxtest::ReadFile(l.Path("rolldp/www.log"), &log);
        EXPECT_NE(std::string::npos, log.find(".crl")) << "the distribution point was not asked";
      }
      // The point is read in every mode it is up, whatever the file holds.
      if (r.point && mode < 3) {
        std::string log;
        vxtest::ReadFile(l.Path("frdp/www.log"), &log);
        EXPECT_NE(std::string::npos, log.find(r.point)) << "the distribution point was not asked";
      }
      EXPECT_EQ(r.code[mode], got.code) << got.all;
      EXPECT_EQ(r.cert[mode], got.cert) << got.all;
      int ts = std::stoi("0" + Field(got.all, "timestamp_status", "\\d+"));
      EXPECT_EQ(r.ts[mode], ts) << got.all;
      EXPECT_EQ(r.code[mode] == 0 || r.code[mode] == 5, got.signer == kVerified) << got.signer;
      std::string lines = got.signer + got.modified + got.notes;
      EXPECT_NE(std::string::npos, lines.find(r.shown)) << lines;
      // Offline, no responder is asked for any certificate; online, the one
      // a certificate names is asked whatever the file carries.
      if (!online) {
        EXPECT_EQ("", s.ocsp->Log());
      }
      if (mode == 1 && r.responder) {
        EXPECT_NE("", s.ocsp->Log()) << "the responder was not asked online";
      }
      if (mode != 1) continue;
      std::string out;
      bool accepts = Openssl(l, r.which, r.label, r.cms, r.bundle, r.args, &out);
      EXPECT_EQ(r.opensslAccepts, accepts) << out;
      bool ours = r.which == kCms      ? got.code == 0 || got.code == 5
                  : r.which == kVerify ? got.cert == 0
                  : r.which == kTs     ? ts == 1
                                       : got.cert == 0;
      // Where OpenSSL and we differ, the row says why.
      EXPECT_EQ(accepts != ours, r.why != nullptr) << out;
    }
  }
}
