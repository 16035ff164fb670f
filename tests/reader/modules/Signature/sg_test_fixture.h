// A reader with the signature module, documents written by the python
// fixture writer (and signed by mutool), and the oracles' views of files.
#ifndef SG_TEST_FIXTURE_H
#define SG_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "test_source.h"

namespace sgtest {

inline std::string FixtureScript() {
  return vxtest::TestSource("reader/modules/Signature/sg_fixtures.py");
}

// Writes a fixture of that kind with its options; its path.
inline std::string Fixture(const std::string& name, const std::string& args) {
  std::string path = vxtest::ScratchDir() + "/" + name;
  // The writer takes the kind, the output and then the options.
  std::istringstream in(args);
  std::string kind, rest, word;
  in >> kind;
  while (in >> word) rest += " " + word;
  std::string cmd = "python3 " + vxtest::ShellQuote(FixtureScript()) + " " + kind + " " +
                    vxtest::ShellQuote(path) + rest;
  EXPECT_EQ(0, vxtest::RunCommand(cmd)) << cmd;
  return path;
}

// A self-signed certificate and key as a PKCS#12 file (password
// "secret"), made once.
inline std::string SignerPfx() {
  std::string dir = vxtest::ScratchDir();
  std::string pfx = dir + "/signer.pfx";
  std::string existing;
  if (vxtest::ReadFile(pfx, &existing) && !existing.empty()) return pfx;
  std::string key = dir + "/signer.key", cert = dir + "/signer.pem";
  EXPECT_EQ(0, vxtest::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -keyout " +
                                  vxtest::ShellQuote(key) + " -out " + vxtest::ShellQuote(cert) +
                                  " -subj /CN=Tester -days 30 2>/dev/null"));
  EXPECT_EQ(0, vxtest::RunCommand("openssl pkcs12 -export -inkey " + vxtest::ShellQuote(key) +
                                  " -in " + vxtest::ShellQuote(cert) + " -out " +
                                  vxtest::ShellQuote(pfx) + " -passout pass:secret"));
  return pfx;
}

// The form fixture with its signature field (object 9) signed by mutool.
inline std::string MutoolSigned(const std::string& name, const std::string& formArgs = "") {
  std::string in = Fixture(name + ".in.pdf", "form " + formArgs);
  std::string out = vxtest::ScratchDir() + "/" + name;
  std::string pfx = SignerPfx();
  EXPECT_EQ(0, vxtest::RunCommand("mutool sign -s " + vxtest::ShellQuote(pfx) + " -P secret -o " +
                                  vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(in) +
                                  " 9 >/dev/null"));
  return out;
}

// Runs a shell command; its output.
inline std::string Shell(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(cmd, &out)) << cmd;
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Full names of the signature widgets that qpdf places on pages.
inline std::multiset<std::string> QpdfSignatureWidgets(const std::string& path) {
  std::string out = Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path) +
                          " | jq -r '.acroform.fields[] | select(.fieldtype == \"/Sig\" and "
                          ".pageposfrom1 != null) | .fullname'");
  std::vector<std::string> lines = Lines(out);
  return std::multiset<std::string>(lines.begin(), lines.end());
}

// The signed signatures pdfsig lists, by field name.
inline std::multiset<std::string> PdfsigSigned(const std::string& path) {
  std::string out;
  vxtest::RunCommand("pdfsig " + vxtest::ShellQuote(path) + " 2>/dev/null", &out);
  std::multiset<std::string> names;
  std::string current;
  bool unsigned_ = false;
  for (const std::string& line : Lines(out + "\nSignature #end")) {
    if (line.rfind("Signature #", 0) == 0) {
      if (!current.empty() && !unsigned_) names.insert(current);
      current.clear();
      unsigned_ = false;
    } else if (line.find("Signature Field Name: ") != std::string::npos) {
      current = line.substr(line.find(": ") + 2);
    } else if (line.find("not signed") != std::string::npos) {
      unsigned_ = true;
    }
  }
  return names;
}

inline std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }
inline vx_wstring W(const std::string& text) { return vx_wstring::FromUTF8(text.c_str()); }

// A reader with the signature module and one open document in a view.
struct sg_doc {
  explicit sg_doc(const std::string& path) {
    SG_InstallModule();
    RF_InstallFormLayerFactory();
    d.reset(new docfix::open_doc(path, [](CRF_Document* doc) {
      CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
    }));
  }
  CRF_Document* doc() { return d->doc; }
  CRF_Reader* reader() { return &d->reader; }
  CSG_Module* module() { return CSG_Module::FromReader(&d->reader); }
  CSG_Signatures* sigs() { return CSG_Signatures::GetSignatures(doc(), module()); }
  pdf_interactive_form* form() { return RF_GetInterForm(doc())->GetPDFInterForm(); }
  CRF_Page* page(int index) {
    CRF_Page* p = doc()->GetPage(index);
    if (p) p->LoadAnnots();
    return p;
  }
  pdf_form_field* field(const char* name) { return form()->GetField(0, W(name)); }
  CSG_SignatureField* sig(const char* name) {
    pdf_form_field* f = field(name);
    CSG_Signatures* s = sigs();
    if (!f || !s || !f->CountControls()) return nullptr;
    return s->GetSignature(f->GetControl(0)->GetWidget());
  }
  std::string Save(const std::string& name) {
    std::string path = vxtest::ScratchDir() + "/" + name;
    EXPECT_TRUE(doc()->SaveAs(W(path).c_str(), 0)) << path;
    return path;
  }
  std::unique_ptr<docfix::open_doc> d;
};

}  // namespace sgtest

#endif  // SG_TEST_FIXTURE_H
