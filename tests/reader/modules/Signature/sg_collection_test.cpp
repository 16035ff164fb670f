// The signature module and a document's collection of signature fields:
// what opening a document sets up, which widgets count (beside qpdf and
// pdfsig), naming, placing, cloning and deleting fields as qpdf reads the
// saved file, the permissions the signatures leave, and verification
// passes that meet a closing document.
#include <QMutexLocker>

#include <algorithm>

#include "framework/reader/rf_modules.h"
#include "pdf/pdf_sigfield.h"
#include "sg_test_fixture.h"

using namespace sgtest;

namespace {

TEST(SgModule, LoadedUnderItsNameWithItsToolsInOrder) {
  vxtest::RequireTool("python3");
  sg_doc d(Fixture("plain.pdf", "form"));
  ASSERT_TRUE(d.doc());
  CSG_Module* module = d.module();
  ASSERT_TRUE(module);
  EXPECT_EQ(vx_string("module_signature"), module->GetModuleName());
  for (const char* tool : {"tool_sign", "tool_review", "tool_certify"}) {
    SCOPED_TRACE(tool);
    EXPECT_TRUE(d.reader()->GetToolHandlerFactoryByName(tool));
    std::unique_ptr<IRF_ToolHandler> handler(
        d.reader()->GetToolHandlerFactoryByName(tool)(d.doc()));
    ASSERT_TRUE(handler);
    EXPECT_EQ(vx_string(tool), handler->GetName());
  }
  EXPECT_FALSE(module->GetFormatInfo().bBold);
  EXPECT_FALSE(module->GetFormatInfo().bItalic);
  d.reader()->UnloadAllModules();
  for (const char* tool : {"tool_sign", "tool_review", "tool_certify"})
    EXPECT_EQ(nullptr, d.reader()->GetToolHandlerFactoryByName(tool)) << tool;
}

// What opening sets up: a collection or none, permissions, incremental
// saving.
TEST(SgModule, OpeningTable) {
  vxtest::RequireTool("mutool");
  struct row {
    const char* name;
    std::string path;
    bool collection;
    unsigned int permissions;
    int incremental;
  } rows[] = {
      {"dynamic XFA", Fixture("xfa.pdf", "xfa"), false, 0xFFFFFFFFu, 1},
      {"mutool signed", MutoolSigned("signed.pdf"), true, 0xFFFFFFFFu & ~0x408u, 1},
      {"only unsigned", Fixture("unsigned.pdf", "form"), true, 0xFFFFFFFFu, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sg_doc d(r.path);
    ASSERT_TRUE(d.doc());
    CSG_Signatures* sigs = d.module()->GetEventHandler()->GetSignaturesForDocument(d.doc());
    EXPECT_EQ(r.collection, sigs != nullptr);
    EXPECT_EQ(r.collection, CSG_Signatures::GetSignatures(d.doc(), d.module()) != nullptr);
    EXPECT_EQ(r.permissions, d.doc()->GetPermissions());
    EXPECT_EQ(r.incremental, d.doc()->IsIncreamentalSaveEnabled());
  }
  // An unsigned form leaves a document's own choice of saving alone.
  sg_doc d(Fixture("unsigned2.pdf", "form"));
  d.doc()->EnableIncreamentalSave(0);
  d.module()->GetEventHandler()->OnDocDidOpen(d.doc());
  EXPECT_EQ(0, d.doc()->IsIncreamentalSaveEnabled());
}

// LoadAll lists what qpdf places on pages (a widget without P included),
// and as signed what pdfsig lists as signed; both ways.
TEST(SgCollection, LoadAllBesideQpdfAndPdfsig) {
  vxtest::RequireTool("qpdf");
  vxtest::RequireTool("jq");
  vxtest::RequireTool("pdfsig");
  for (const std::string& path :
       {Fixture("nop.pdf", "nop"), MutoolSigned("loadall.pdf"), Fixture("many50.pdf", "many 50")}) {
    SCOPED_TRACE(path);
    sg_doc d(path);
    CSG_Signatures* sigs = d.sigs();
    ASSERT_TRUE(sigs);
    std::multiset<std::string> ours, oursSigned;
    for (CSG_SignatureField* field : sigs->GetAllSignatures()) {
      ours.insert(U8(field->GetTitle()));
      if (field->IsSigned()) oursSigned.insert(U8(field->GetTitle()));
    }
    std::multiset<std::string> theirs = QpdfSignatureWidgets(path);
    EXPECT_EQ(theirs, ours);
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ((int)theirs.size(), sigs->Count());
    EXPECT_EQ((int)oursSigned.size(), sigs->CountSignedSignatures());
    if (path.find("loadall") != std::string::npos) {
      std::multiset<std::string> pdfsig = PdfsigSigned(path);
      EXPECT_EQ(pdfsig, oursSigned);
      EXPECT_EQ(1u, pdfsig.size());
    }
  }
}

TEST(SgCollection, WidgetWithoutPIsListedAndEnforced) {
  sg_doc d(Fixture("nop2.pdf", "nop"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  CSG_SignatureField* noP = d.sig("noP");
  ASSERT_TRUE(noP);
  EXPECT_TRUE(noP->IsSigned());
  EXPECT_EQ(nullptr, d.sig("nowhere"));
  EXPECT_EQ(2, sigs->Count());
  // Its signature takes what an approval takes.
  EXPECT_EQ(0xFFFFFFFFu & ~0x408u, d.doc()->GetPermissions());
}

TEST(SgCollection, NamingTable) {
  struct row {
    const char* fixture;
    const char* expected;
  } rows[] = {{"nofields", "Signature0"}, {"names", "Signature1"}, {"form", "Signature0"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.fixture);
    sg_doc d(Fixture(std::string("naming-") + r.fixture + ".pdf", r.fixture));
    ASSERT_TRUE(d.sigs());
    EXPECT_EQ(r.expected, U8(d.sigs()->GenerateCtrlTitle(nullptr)));
  }
}

// A file without AcroForm gets a form dictionary when the first field is
// placed, and no "temp field".
TEST(SgCollection, FirstFieldMakesTheFormDictionary) {
  vxtest::RequireTool("qpdf");
  sg_doc d(Fixture("bare.pdf", "nofields"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  CSG_SignatureField* field = new CSG_SignatureField(nullptr);
  field->SetPosition(pdf_rect(20, 120, 20, 60));
  ASSERT_TRUE(sigs->AddSignatureField(field, d.page(0), 0));
  EXPECT_EQ("Signature0", U8(field->GetTitle()));
  std::string saved = d.Save("bare-saved.pdf");
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
  std::string names = Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(saved) +
                            " | jq -r '.acroform.fields[].fullname'");
  EXPECT_EQ("Signature0\n", names);
}

// Placing, cloning, a field with a separate widget, deleting; the saved
// file as qpdf reads it.
TEST(SgCollection, AddCloneDeleteSavedIncrementally) {
  vxtest::RequireTool("qpdf");
  vxtest::RequireTool("jq");
  sg_doc d(Fixture("edit.pdf", "form"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  CRF_Page* page = d.page(0);
  CSG_SignatureField* placed = new CSG_SignatureField(nullptr);
  placed->SetPosition(pdf_rect(10, 110, 250, 290));
  CRF_Widget* widget = sigs->AddSignatureField(placed, page, 0);
  ASSERT_TRUE(widget);
  EXPECT_EQ("Signature0", U8(placed->GetTitle()));
  vx_wstring cloneName = L"Copy";
  CSG_SignatureField* clone = sigs->CloneSignature(widget, pdf_rect(150, 250, 250, 290), cloneName);
  ASSERT_TRUE(clone);
  // A field dictionary of its own above the widget.
  pdf_document* doc = d.doc()->GetPDFDocument();
  pdf_dictionary* fieldDict = new pdf_dictionary;
  fieldDict->SetAtName("FT", "Sig");
  fieldDict->SetAtString("T", "Parted");
  doc->AddIndirectObject(fieldDict);
  pdf_dictionary* kid = new pdf_dictionary;
  kid->SetAtName("Type", "Annot");
  kid->SetAtName("Subtype", "Widget");
  kid->SetAtRect("Rect", pdf_rect(10, 110, 140, 180));
  kid->SetAtReference("Parent", doc, fieldDict->GetObjNum());
  CSG_SignatureField* parted = sigs->AddSignatureField(kid, page, fieldDict, 0);
  ASSERT_TRUE(parted);
  EXPECT_EQ(4, sigs->Count());
  d.doc()->EnableIncreamentalSave(1);
  std::string saved = d.Save("edit-saved.pdf");
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
  std::string json =
      Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(saved) +
            " | jq -r '.acroform.fields[] | select(.fieldtype == \"/Sig\") | \"\\(.fullname) "
            "\\(.pageposfrom1)\"' | sort");
  EXPECT_EQ("Copy 1\nParted 1\nSignature0 1\nsig 1\n", json);
  // The objects: Rect and P of the clone, Kids of the parted field, Annots.
  uint32_t pageNum = page->GetPageDict()->GetObjNum();
  std::string show =
      Shell("qpdf --show-object=" + std::to_string(clone->GetWidgetDict()->GetObjNum()) + " " +
            vxtest::ShellQuote(saved));
  EXPECT_NE(std::string::npos, show.find("/Rect [ 150 250 250 290 ]")) << show;
  EXPECT_NE(std::string::npos, show.find("/P " + std::to_string(pageNum) + " 0 R")) << show;
  show = Shell("qpdf --show-object=" + std::to_string(fieldDict->GetObjNum()) + " " +
               vxtest::ShellQuote(saved));
  EXPECT_NE(std::string::npos, show.find("/Kids [ " + std::to_string(kid->GetObjNum()) + " 0 R ]"))
      << show;
  std::string annots = Shell("qpdf --json " + vxtest::ShellQuote(saved) + " | jq '.qpdf[1][\"obj:" +
                             std::to_string(pageNum) + " 0 R\"].value[\"/Annots\"] | length'");
  EXPECT_EQ("7\n", annots);
  // The incremental save kept the original bytes in front.
  std::string before, after;
  vxtest::ReadFile(vxtest::ScratchDir() + "/edit.pdf", &before);
  vxtest::ReadFile(saved, &after);
  EXPECT_EQ(0, after.compare(0, before.size(), before));

  // Deleting every signature field drops SigFlags.
  for (CSG_SignatureField* field : sigs->GetAllSignatures()) delete sigs->Delete(field);
  EXPECT_EQ(0, sigs->Count());
  EXPECT_FALSE(d.form()->GetFormDict()->KeyExist("SigFlags"));
  std::string emptied = d.Save("edit-emptied.pdf");
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(emptied) + " >/dev/null"));
  EXPECT_EQ("0\n", Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(emptied) +
                         " | jq '[.acroform.fields[] | select(.fieldtype == \"/Sig\")] | length'"));
  EXPECT_EQ("null\n", Shell("qpdf --json " + vxtest::ShellQuote(emptied) +
                            " | jq '.qpdf[1][\"obj:1 0 R\"].value[\"/AcroForm\"][\"/SigFlags\"]'"));
}

// Bad input gives null and leaves nothing half made.
TEST(SgCollection, BadInputMakesNothing) {
  sg_doc d(Fixture("bad.pdf", "form"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  pdf_interactive_form* form = d.form();
  CRF_Page* page = d.page(0);
  int controls = form->CountControls(), annots = page->CountAnnots(), count = sigs->Count();
  pdf_document* doc = d.doc()->GetPDFDocument();
  uint32_t last = doc->GetLastObjNum();

  // P not a page.
  CSG_SignatureField* stray = new CSG_SignatureField(nullptr);
  stray->GetWidgetDict()->SetAtReference("P", doc, 3);  // the font
  EXPECT_EQ(nullptr, sigs->AddSignatureField(stray, nullptr, 0));
  delete stray;
  // V not a dictionary.
  pdf_dictionary* odd = new pdf_dictionary;
  odd->SetAtName("Type", "Annot");
  odd->SetAtName("Subtype", "Widget");
  odd->SetAtName("FT", "Sig");
  odd->SetAtInteger("V", 7);
  odd->SetAtRect("Rect", pdf_rect(0, 10, 0, 10));
  CSG_SignatureField* oddField = sigs->AddSignatureField(odd, page, nullptr, 0);
  ASSERT_TRUE(oddField);
  EXPECT_TRUE(oddField->IsSimpleField());
  EXPECT_EQ(0, oddField->ClearValue(0));
  delete sigs->Delete(oddField);
  controls = form->CountControls();
  annots = page->CountAnnots();
  last = doc->GetLastObjNum();
  // CreateControl refusing: the name of a text field.
  CRF_Widget* source = dynamic_cast<CRF_Widget*>(d.sig("sig")->GetDescWidget());
  ASSERT_TRUE(source);
  vx_wstring taken = L"a";
  EXPECT_EQ(nullptr, sigs->CloneSignature(source, pdf_rect(0, 10, 0, 10), taken));
  EXPECT_EQ(controls, form->CountControls());
  EXPECT_EQ(annots, page->CountAnnots());
  EXPECT_EQ(last, doc->GetLastObjNum());
  EXPECT_EQ(count, sigs->Count());
  // A widget the form already has.
  CSG_SignatureField* again = new CSG_SignatureField(nullptr);
  EXPECT_EQ(nullptr, sigs->CreateWidget(source->GetAnnotDict(), page, nullptr, 0));
  delete again;
  EXPECT_EQ(annots, page->CountAnnots());
}

// ---- permissions

unsigned int Cleared(unsigned int bits) { return 0xFFFFFFFFu & ~bits; }

TEST(SgPermissions, SmallestLevelTable) {
  struct row {
    const char* signed_;
    unsigned int permissions;
  } rows[] = {{"", 0xFFFFFFFFu},
              {"s:approval", Cleared(0x408)},
              {"s:cert3", Cleared(0x408)},
              {"s:cert2", Cleared(0x428)},
              {"s:cert1", Cleared(0x528)},
              {"s:cert2,t:approval", Cleared(0x428)},
              {"s:cert1,t:approval", Cleared(0x528)}};
  int i = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.signed_);
    std::string args = "form";
    if (*r.signed_) args += std::string(" --signed ") + r.signed_;
    sg_doc d(Fixture("perm" + std::to_string(i++) + ".pdf", args));
    ASSERT_TRUE(d.sigs());
    EXPECT_EQ(r.permissions, d.sigs()->GetAccessPermissions());
    EXPECT_EQ(r.permissions, d.doc()->GetPermissions());
  }
}

TEST(SgPermissions, ClearingCertificationBesideApproval) {
  sg_doc d(Fixture("clear-cert.pdf", "form --signed cs:cert1,ts:approval"));
  ASSERT_TRUE(d.sigs());
  EXPECT_EQ(Cleared(0x528), d.doc()->GetPermissions());
  CSG_SignatureField* cert = d.sig("cs");
  ASSERT_TRUE(cert && cert->IsCertified());
  cert->ClearValue(0);
  EXPECT_FALSE(cert->IsSigned());
  EXPECT_EQ(Cleared(0x408), d.doc()->GetPermissions());
  EXPECT_EQ(1, d.sigs()->CountSignedSignatures());
  // The certification's DocMDP left the catalog.
  EXPECT_FALSE(d.doc()->GetPDFDocument()->GetRoot()->KeyExist("Perms"));
}

// Clearing never gives more than the file allowed before any signature.
TEST(SgPermissions, ClearingKeepsTheFilesOwnLimits) {
  vxtest::RequireTool("qpdf");
  std::string plain = Fixture("enc-in.pdf", "form --signed cs:cert1,ts:approval");
  std::string enc = vxtest::ScratchDir() + "/enc.pdf";
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --encrypt '' owner 256 --modify=none --assemble=n "
                                  "--annotate=n -- " +
                                  vxtest::ShellQuote(plain) + " " + vxtest::ShellQuote(enc)));
  sg_doc d(enc);
  ASSERT_TRUE(d.doc());
  unsigned int fileP = d.sigs()->GetBasePermissions();
  EXPECT_EQ(0u, fileP & 0x428u);
  ASSERT_TRUE(d.sig("cs"));
  d.sig("cs")->ClearValue(0);
  unsigned int after = d.doc()->GetPermissions();
  EXPECT_EQ(0u, after & ~fileP) << std::hex << after << " beyond " << fileP;
  EXPECT_EQ(fileP & ~0x408u, after);
}

// ---- incremental saving

TEST(SgCollection, SkippedSignedFieldKeepsSavingIncremental) {
  sg_doc d(Fixture("skipped.pdf", "skipped"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  EXPECT_EQ(1, sigs->Count());
  CSG_SignatureField* placed = d.sig("placed");
  ASSERT_TRUE(placed);
  placed->ClearValue(0);
  EXPECT_FALSE(placed->IsSigned());
  EXPECT_EQ(0, sigs->CountSignedSignatures());
  // "hidden" is signed but on no page: a full rewrite would destroy it.
  EXPECT_EQ(1, d.doc()->IsIncreamentalSaveEnabled());

  // Without any signature left, saving may be a full rewrite again.
  sg_doc e(Fixture("single.pdf", "form --signed only:approval"));
  ASSERT_TRUE(e.sig("only"));
  e.sig("only")->ClearValue(0);
  EXPECT_FALSE(e.sig("only")->IsSigned());
  EXPECT_EQ(0, e.doc()->IsIncreamentalSaveEnabled());
  EXPECT_EQ(1, e.form()->GetFormDict()->GetInteger("SigFlags"));
}

// ---- the event handler

TEST(SgModule, ClosedDocumentsAreKeyedBySerial) {
  std::string path = Fixture("serial.pdf", "form");
  sg_doc d(path);
  CSG_EventHandler* handler = d.module()->GetEventHandler();
  CRF_Document* first = d.doc();
  ASSERT_TRUE(handler->GetSignaturesForDocument(first));
  CRF_Document::CloseDocument(d.reader(), first);
  d.d->doc = nullptr;
  // Documents made afterwards, at whatever address, are not "closed".
  for (int i = 0; i < 4; i++) {
    CRF_Document* next = CRF_Document::ParseFile(nullptr, W(path).c_str(), RF_OPEN_LOCAL);
    ASSERT_TRUE(next);
    EXPECT_EQ(0, handler->DocumentIsClosed(next));
    CSG_Signatures* sigs = CSG_Signatures::GetSignatures(next, d.module());
    EXPECT_TRUE(sigs) << "document " << i << (next == first ? " at the closed one's address" : "");
    handler->OnDocWillClose(next);
    EXPECT_EQ(1, handler->DocumentIsClosed(next));
    EXPECT_EQ(nullptr, CSG_Signatures::GetSignatures(next, d.module()));
    handler->OnDocDidClose(next);
    delete next;
  }
}

// ---- verifying all

struct verify_log {
  std::vector<uint32_t> numbers;
  int nested = 0;
  CSG_Signatures* nestedTarget = nullptr;
  docfix::open_doc* closeDoc = nullptr;
};
verify_log* g_log = nullptr;

void RecordingVerifier(CSG_SignatureField* field, CSG_Module* module) {
  g_log->numbers.push_back(field->GetWidgetDict()->GetObjNum());
  field->GetSignature()->SetChecked(1);
  if (g_log->nestedTarget) {
    g_log->nested++;
    g_log->nestedTarget->VerifyAll(module);  // ignored: a pass is running
  }
  if (g_log->closeDoc && g_log->numbers.size() == 1) {
    CRF_Document::CloseDocument(&g_log->closeDoc->reader, g_log->closeDoc->doc);
    g_log->closeDoc->doc = nullptr;
  }
}

TEST(SgCollection, VerifyAllOrderNestingAndClose) {
  sg_doc d(Fixture("verify.pdf", "form --signed z:approval,y:approval,x:approval"));
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  verify_log log;
  g_log = &log;
  CSG_Signatures::SetVerifier(RecordingVerifier);
  log.nestedTarget = sigs;
  EXPECT_EQ(1, sigs->HasUncheckedSignature());
  EXPECT_EQ(1, sigs->VerifyAll(d.module()));
  EXPECT_EQ(3u, log.numbers.size());
  EXPECT_TRUE(std::is_sorted(log.numbers.begin(), log.numbers.end()));
  EXPECT_EQ(3, log.nested);
  EXPECT_EQ(0, sigs->HasUncheckedSignature());
  // A modification marks them unchecked again.
  d.module()->GetEventHandler()->OnDocDidModify(d.doc());
  EXPECT_EQ(1, sigs->HasUncheckedSignature());

  // Opening verifies only with both switches on (automatic verification is
  // off by default).
  for (int autoVerify : {0, 1}) {
    log.numbers.clear();
    log.nestedTarget = nullptr;
    d.reader()->m_bAutoVerify = autoVerify;
    d.module()->GetEventHandler()->OnDocDidOpen(d.doc());
    EXPECT_EQ(autoVerify ? 3u : 0u, log.numbers.size()) << autoVerify;
  }
  d.reader()->m_bAutoVerify = 0;

  // The document closes in the middle of a pass: the pass stops.
  log = verify_log();
  log.closeDoc = d.d.get();
  EXPECT_EQ(1, sigs->VerifyAll(d.module()));
  EXPECT_EQ(1u, log.numbers.size());
  CSG_Signatures::SetVerifier(nullptr);
  g_log = nullptr;
}

// ---- field trees from files

// A node listing itself in Kids: whether the file holds a signature is
// answered, and the signed-list update that asks it ends.
TEST(SgSafety, KidsLoopEnds) {
  sg_doc d(Fixture("kidsloop.pdf", "kidsloop"));
  ASSERT_TRUE(d.doc());
  EXPECT_EQ(0, d.doc()->HasSignedSignature());
  ASSERT_TRUE(d.sigs());
  d.sigs()->Update(nullptr);
  EXPECT_EQ(0, d.doc()->IsIncreamentalSaveEnabled());
}

TEST(SgSafety, ParentLoopEnds) {
  sg_doc d(Fixture("loop.pdf", "loop"));
  ASSERT_TRUE(d.doc());
  CSG_Signatures* sigs = d.sigs();
  ASSERT_TRUE(sigs);
  EXPECT_LE(sigs->Count(), 1);
  // A new widget below the looping parent: linking the ancestors ends.
  pdf_document* doc = d.doc()->GetPDFDocument();
  pdf_dictionary* kid = new pdf_dictionary;
  kid->SetAtName("Type", "Annot");
  kid->SetAtName("Subtype", "Widget");
  kid->SetAtName("FT", "Sig");
  kid->SetAtString("T", "kid");
  kid->SetAtRect("Rect", pdf_rect(100, 150, 10, 30));
  kid->SetAtReference("Parent", doc, 6);  // "outer", in the loop
  CSG_SignatureField* field = sigs->AddSignatureField(kid, d.page(0), nullptr, 0);
  if (!field) {
    // Refused is fine; then nothing stays behind.
    EXPECT_EQ(nullptr, d.page(0)->FindAnnot(kid));
    if (!kid->GetObjNum()) kid->Destroy();
  }
  std::string saved = d.Save("loop-saved.pdf");
  EXPECT_EQ(
      0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null 2>&1") & 1);
}

}  // namespace
