// Clearing user data and all signatures: the information entries kept, the
// one confirmation, the refusal for a user who may not clear a signature
// (nothing changes), and signed forms checked with qpdf and pdfsig.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../modules/Signature/sg_sign_env.h"
#include "Signature/SG_Signature.h"
#include "VexoReaderClear.h"
#include "framework/document/rf_modrecords.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "vexo_window_fixture.h"

namespace {

using vxtest::ShellQuote;

std::string Sh(const std::string& cmd, int expected = 0) {
  std::string out;
  EXPECT_EQ(expected, vxtest::RunCommand("bash -c " + ShellQuote(cmd), &out)) << cmd;
  return out;
}

// The Info entries the saved file would carry (a direct Info too).
std::string InfoKeys(pdf_document* pdf) {
  pdf_dictionary* info = pdf ? pdf->GetInfo() : nullptr;
  pdf_dictionary* trailer = pdf && pdf->GetParser() ? pdf->GetParser()->GetTrailer() : nullptr;
  if (!info && trailer) info = trailer->GetDict("Info");
  if (!info) return "(none)";
  std::set<std::string> keys;
  VX_POSITION pos = info->GetStartPosition();
  while (pos) {
    vx_string key;
    info->GetNextElement(pos, key);
    keys.insert(key.c_str());
  }
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : ",") + k;
  return out;
}

TEST(ClearUserData, KeepsTheSixEntriesByExactName) {
  struct info_case {
    const char* name;
    const char* info;  // the Info dictionary, empty for none
    bool indirect;     // an object of its own, else direct in the trailer
    bool removed;
    const char* left;
  } cases[] = {
      {"date goes", "<< /Title (t) /Author (a) /ModDate (D:20240101) >>", true, true,
       "Author,Title"},
      {"title alone", "<< /Title (t) >>", true, false, "Title"},
      {"case counts", "<< /title (x) /Title (t) >>", true, true, "Title"},
      {"direct info", "<< /Producer (p) /Author (a) >>", false, true, "Author"},
      {"status and private entries",
       "<< /Producer (p) /FileStatus 1 /FileStatusReason (r) /Tabrix_User (u) /Subject (s) "
       "/Keywords (k) /CreationDate (D:2024) /Creator (c) >>",
       true, true, "CreationDate,Creator,Keywords,Subject"},
      {"no information", "", false, false, "(none)"},
  };
  vexofix::app_scope app;
  vexofix::shown_window s;
  int n = 0;
  for (const info_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string trailer = "/Root 1 0 R";
    std::vector<std::string> bodies;
    if (*c.info && c.indirect) {
      bodies.push_back(c.info);
      trailer += " /Info 4 0 R";
    } else if (*c.info) {
      trailer += std::string(" /Info ") + c.info;
    }
    const std::string path =
        docfix::WriteDoc("info" + std::to_string(n++) + ".pdf", {""}, bodies, "", trailer);
    ASSERT_TRUE(s.Open(path));
    pdf_document* pdf = s.Doc()->GetPDFDocument();
    EXPECT_EQ(c.removed, RF_ClearUserData(pdf));
    EXPECT_EQ(c.left, InfoKeys(pdf));
    s.Doc()->SetModified(0, 0);
    s.window->Close(s.Doc());
    vexofix::Flush();
  }
  EXPECT_FALSE(RF_ClearUserData(nullptr));
}

// The window's Clear All Signatures on a form without signatures: after
// its one question the metadata stream, Perms and personal entries go.
TEST(ClearAllSignatures, UnsignedFormLosesMetadataPermsAndInfo) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  vexofix::app_scope app;
  vexofix::shown_window s;
  const std::string path =
      docfix::WriteDoc("clear_unsigned.pdf", {""},
                       {"<< /Type /Metadata /Subtype /XML /Length 5 >>\nstream\n<x/>\n\nendstream",
                        "<< /Type /Sig /Filter /Adobe.PPKLite >>"},
                       "/Metadata 4 0 R /Perms << /UR3 5 0 R >>",
                       "/Root 1 0 R /Info << /Title (t) /Producer (p) >>");
  struct answer_case {
    const char* name;
    int answer;
    bool cleared;
  } cases[] = {{"declined", QMessageBox::No, false}, {"confirmed", QMessageBox::Yes, true}};
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s.Open(path));
    CRF_Document* doc = s.Doc();
    doc->SetModified(0, 0);
    s.window->asked.clear();
    s.window->answer = c.answer;
    s.window->GetAction("actionClearAllSignatures")->trigger();
    ASSERT_EQ(1u, s.window->asked.size());
    EXPECT_EQ("Prompt|Clear all signatures and the personal data of this document?",
              s.window->asked[0]);
    pdf_dictionary* root = doc->GetPDFDocument()->GetRoot();
    EXPECT_EQ(!c.cleared, root->KeyExist("Metadata") != 0);
    EXPECT_EQ(!c.cleared, root->KeyExist("Perms") != 0);
    EXPECT_EQ(c.cleared ? "Title" : "Producer,Title", InfoKeys(doc->GetPDFDocument()));
    EXPECT_EQ(c.cleared, doc->IsModified() != 0);
    if (c.cleared) {
      const std::string saved = vxtest::ScratchDir() + "/clear_unsigned_saved.pdf";
      ASSERT_TRUE(doc->SaveAs(docfix::W(saved).c_str(), 0));
      Sh("qpdf --check " + ShellQuote(saved));
      // Nothing in the saved file refers to them any more.
      const std::string qdf = Sh("qpdf --qdf --object-streams=disable " + ShellQuote(saved) + " -");
      EXPECT_EQ(std::string::npos, qdf.find("/Metadata"));
      EXPECT_EQ(std::string::npos, qdf.find("/Perms"));
      EXPECT_EQ(std::string::npos, qdf.find("/Producer"));
    }
    doc->SetModified(0, 0);
    s.window->Close(doc);
    vexofix::Flush();
  }
}

// A form signed by our signing: an approval of "s1", or a certification on
// a new field. The copy in the scratch folder is the signed file.
std::string SignedForm(const std::string& name, bool certify) {
  std::string path;
  std::string base = sgtest::Fixture(name + ".base.pdf", "form --nosig --sigs s1");
  sgsign::env e(base);
  if (!e.doc) return path;
  if (certify) {
    e.pick.visible = 0;
    EXPECT_EQ(1, e.module()->AddCertifySignature(e.page_view(0), pdf_rect(0, 0, 0, 0)));
  } else {
    EXPECT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("s1")));
  }
  e.Settle();
  path = vxtest::ScratchDir() + "/" + name + ".pdf";
  Sh("cp " + ShellQuote(e.current_path()) + " " + ShellQuote(path));
  return path;
}

// Signature fields and their widgets as qpdf lists them: "name:signed" or
// "name:empty", and the widgets on page 1.
struct sig_facts {
  std::string fields;
  int widgets = 0;
  bool perms = false;
};

sig_facts SigFacts(const std::string& pdf) {
  std::string script = vxtest::ScratchDir() + "/sigfacts.py";
  vxtest::WriteFile(
      script,
      "import json,subprocess,sys\n"
      "j=json.loads(subprocess.run(['qpdf','--json',sys.argv[1]],capture_output=True).stdout)\n"
      "objs=j['qpdf'][1]\n"
      "def val(r):\n"
      "  o=objs.get('obj:'+r,{})\n"
      "  return o.get('value', o.get('stream',{}).get('dict',{}))\n"
      "root=val(j['qpdf'][1]['trailer']['value']['/Root'])\n"
      "out=[]\n"
      "form=root.get('/AcroForm',{})\n"
      "form=val(form) if isinstance(form,str) else form\n"
      "for r in form.get('/Fields',[]):\n"
      "  f=val(r)\n"
      "  if f.get('/FT')=='/Sig': out.append(f['/T'][2:]+(':signed' if '/V' in f else ':empty'))\n"
      "print('fields:'+','.join(sorted(out)))\n"
      "page=val(j['pages'][0]['object'])\n"
      "an=page.get('/Annots',[])\n"
      "an=val(an) if isinstance(an,str) else an\n"
      "print('widgets:%d'%sum(1 for a in an if val(a).get('/FT')=='/Sig' or "
      "val(val(a).get('/Parent','')).get('/FT')=='/Sig' if isinstance(a,str)))\n"
      "print('perms:%d'%('/Perms' in root))\n");
  sig_facts f;
  std::stringstream in(Sh("python3 " + ShellQuote(script) + " " + ShellQuote(pdf)));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("fields:", 0) == 0) f.fields = line.substr(7);
    if (line.rfind("widgets:", 0) == 0) f.widgets = atoi(line.c_str() + 8);
    if (line.rfind("perms:", 0) == 0) f.perms = line[6] == '1';
  }
  return f;
}

// The signed fields pdfsig lists (it lists unsigned ones too, as such).
int PdfsigCount(const std::string& pdf) {
  std::string out;
  vxtest::RunCommand("pdfsig -nocert " + ShellQuote(pdf) + " 2>&1", &out);
  auto count = [&out](const std::string& what) {
    int n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) n++;
    return n;
  };
  return count("Signature #") - count("is not signed");
}

struct clear_case {
  const char* name;
  bool certify;
  bool signer;         // the window's user holds the signer's seal
  const char* before;  // qpdf's signature fields before
  const char* after;   // and after a confirmed clearing
  int widgetsAfter;    // signature widgets on page 1 afterwards
};

// Two users: the one who signed may clear (an approval's field stays empty,
// a certification's field and widget go, one record per signature, pdfsig
// lists none after the save); the other is refused and nothing changes.
TEST(ClearAllSignatures, SignedFormsByTheSignerAndByAnotherUser) {
  for (const char* tool : {"qpdf", "pdfsig", "python3", "openssl"})
    ASSERT_TRUE(vxtest::RequireTool(tool));
  const clear_case cases[] = {
      {"approval_signer", false, true, "s1:signed", "s1:empty", 1},
      {"certified_signer", true, true, "", "s1:empty", 1},
      {"approval_other", false, false, "s1:signed", "s1:signed", 1},
      {"certified_other", true, false, "", "", 2},
  };
  for (const clear_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = SignedForm(std::string("clear_") + c.name, c.certify);
    ASSERT_FALSE(path.empty());
    const sig_facts before = SigFacts(path);
    if (*c.before) {
      EXPECT_EQ(c.before, before.fields);
    }
    EXPECT_EQ(c.certify ? 2 : 1, before.widgets);
    EXPECT_EQ(1, PdfsigCount(path));
    EXPECT_EQ(c.certify, before.perms);
    SG_InstallModule();
    vexofix::app_scope app;
    vexofix::shown_window s;
    if (c.signer) {
      s.window->GetSealStore()->SetSealFolder(QString::fromStdString(sgsign::Pki().seals));
      s.window->SetSealSources(RF_SEALS_LOCAL);
      s.window->GetSealStore()->RefreshSeals();
    }
    s.window->m_bSignPermission = 1;
    s.window->m_bDisableClearSignature = 0;
    ASSERT_TRUE(s.Open(path));
    CRF_Document* doc = s.Doc();
    doc->SetModified(0, 0);
    const int records = doc->GetModifyRecords().GetCount();
    const std::string info = InfoKeys(doc->GetPDFDocument());
    s.window->answer = QMessageBox::Yes;
    s.window->GetAction("actionClearAllSignatures")->trigger();
    vexofix::Flush();
    ASSERT_EQ(1u, s.window->asked.size());
    if (c.signer) {
      EXPECT_EQ("Prompt|Clear all signatures and the personal data of this document?",
                s.window->asked[0]);
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(records + 1, doc->GetModifyRecords().GetCount());
    } else {
      EXPECT_EQ("Prompt|You are not allowed to clear every signature of this document.",
                s.window->asked[0]);
      EXPECT_FALSE(doc->IsModified());
      EXPECT_EQ(records, doc->GetModifyRecords().GetCount());
      EXPECT_EQ(info, InfoKeys(doc->GetPDFDocument()));
    }
    const std::string saved = vxtest::ScratchDir() + "/" + c.name + "_cleared.pdf";
    ASSERT_TRUE(doc->SaveAs(docfix::W(saved).c_str(), 0));
    Sh("qpdf --check " + ShellQuote(saved));
    const sig_facts after = SigFacts(saved);
    if (*c.after) {
      EXPECT_EQ(c.after, after.fields);
    } else {
      EXPECT_EQ(before.fields, after.fields);
    }
    EXPECT_EQ(c.widgetsAfter, after.widgets);
    EXPECT_EQ(c.signer ? false : before.perms, after.perms);
    EXPECT_EQ(c.signer ? 0 : 1, PdfsigCount(saved));
  }
}

}  // namespace
