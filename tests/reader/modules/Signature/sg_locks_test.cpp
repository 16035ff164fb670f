// Field locks by signatures: which fields a Lock dictionary, a lock script
// or "lock all" makes read-only, what the value records (FieldMDP Fields,
// PrevReadonly) as qpdf reads the saved file, what the form layer refuses,
// and what clearing gives back.
#include <QThread>

#include <atomic>

#include "framework/document/rf_jsruntime.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_text.h"
#include "sg_test_fixture.h"

using namespace sgtest;

namespace {

// Marks a field's value signed in memory, as the signing step leaves it.
void MarkSigned(CSG_SignatureField* field) {
  // The field must already have a value object here, because the result is dereferenced unchecked;
  // Sign runs the lock call before it gets to this point.
  CSG_SignatureV* value = field->GetSignature();
  value->GetDictionary()->SetAtString("Contents", vx_string("\x30\x82", 2));
  pdf_array* range = new pdf_array;
  for (int n : {0, 10, 20, 30}) range->AddInteger(n);
  value->GetDictionary()->SetAt("ByteRange", range);
  value->AttachToField();
  // The collection is updated last, when the value has its Contents and ByteRange and is attached
  // to the field.
  field->GetSignatures()->Update(field);
}

// Signs "sig" with its own lock choice; the names it recorded.
std::vector<std::string> Sign(sg_doc& d, CSG_SignatureField* field, bool all = false) {
  // Filled by the lock call with the names that were read-only beforehand, then stored on the
  // field. ClearValue needs that list to tell a field that was read-only by design from one this
  // signature locked.
  vx_objectarray_tmpl<vx_wstring> prev;
  if (all)
    field->LockAllFields(prev);
  else
    field->LockFields(prev);
  field->SetPrevReadOnlyFields(prev);
  MarkSigned(field);
  std::vector<std::string> names;
  pdf_array* refs = field->GetSignature()->GetDictionary()->GetArray("Reference");
  // The lock's own entry is looked for at the end of Reference. A missing or empty array gives
  // null params, and from there an empty list of names.
  pdf_dictionary* params = refs && refs->GetCount()
                               ? refs->GetDict(refs->GetCount() - 1)->GetDict("TransformParams")
                               : nullptr;
  pdf_array* fields = params ? params->GetArray("Fields") : nullptr;
  for (int i = 0; fields && i < fields->GetCount(); i++)
    names.push_back(U8(fields->GetElementValue(i)->GetUnicodeText()));
  return names;
}

// Joins the read-only fields in the form's own order, which can differ from the recorded order:
// the third row below records "sig,x,z" but reads back "z,x,sig".
std::string ReadOnly(sg_doc& d) {
  std::string out;
  pdf_interactive_form* form = d.form();
  for (int i = 0; i < form->CountFields(); i++) {
    pdf_form_field* field = form->GetField(i);
    if (field->IsReadOnly()) out += (out.empty() ? "" : ",") + U8(field->GetFullName());
  }
  return out;
}

TEST(SgLocks, LockTable) {
  struct row {
    const char* name;
    const char* args;
    bool all;
    const char* recorded;  // the FieldMDP Fields, in order
    const char* readOnly;  // after signing
    // Fields still read-only after ClearValue. In the last row b stays, since it was read-only
    // before the signature locked it.
    const char* afterClear;
  } rows[] = {
      {"Include a, b", "form --lock Include:a,b", false, "a,b", "a,b", ""},
      {"Exclude without Fields", "form --lock Exclude", false, "", "", ""},
      {"Exclude y, ascending names", "form --textnames z,y,x --lock Exclude:y", false, "sig,x,z",
       "z,x,sig", ""},
      {"All", "form --lock All", false, "a,b,c,sig", "a,b,c,sig", ""},
      {"lock all fields", "form", true, "a,b,c,sig", "a,b,c,sig", ""},
      {"PrevReadonly keeps a designed read-only field", "form --readonly b --lock Include:a,b",
       false, "a,b", "a,b", "b"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The pointer difference is the row's index, so each row gets its own file, the first being
    // lock-0.pdf. It works only while r is a reference into rows; a copy would have an unrelated
    // address.
    sg_doc d(Fixture(std::string("lock-") + std::to_string(&r - rows) + ".pdf", r.args));
    CSG_SignatureField* sig = d.sig("sig");
    ASSERT_TRUE(sig);
    std::vector<std::string> recorded = Sign(d, sig, r.all);
    std::string joined;
    for (const std::string& n : recorded) joined += (joined.empty() ? "" : ",") + n;
    // An Exclude choice is recorded resolved, as the names that do get locked: leaving out y from
    // z, y, x and sig gives "sig,x,z", sorted by name.
    EXPECT_EQ(r.recorded, joined);
    EXPECT_EQ(r.readOnly, ReadOnly(d));
    for (const std::string& n : recorded) EXPECT_TRUE(sig->IsFieldLocked(W(n))) << n;
    sig->ClearValue(0);
    EXPECT_EQ(r.afterClear, ReadOnly(d));
  }
}

TEST(SgLocks, SecondSignatureListsOnlyWhatIsNotLockedYet) {
  sg_doc d(Fixture("second.pdf", "form --signed first:include=a --lock Include:a,b"));
  CSG_SignatureField* first = d.sig("first");
  ASSERT_TRUE(first && first->IsSigned());
  // With this flag and the first signature's reference, a counts as locked already. The second
  // signature chooses a and b, so b alone is new and gets recorded.
  d.field("a")->SetReadOnly(1);
  std::vector<std::string> recorded = Sign(d, d.sig("sig"));
  EXPECT_EQ(std::vector<std::string>{"b"}, recorded);
  // Clearing the second leaves a read-only: the first still locks it.
  d.sig("sig")->ClearValue(0);
  EXPECT_EQ("a", ReadOnly(d));
}

// The kind of reference decides the answer: cert1 locks whatever name is asked, cert2 and cert3 do
// not lock a, and an include list locks a but not b.
TEST(SgLocks, IsFieldLockedByReferenceKind) {
  struct row {
    const char* signed_;
    const char* name;
    int locked;
  } rows[] = {{"s:cert1", "anything", 1},
              {"s:cert2", "a", 0},
              {"s:cert3", "a", 0},
              {"s:include=a", "a", 1},
              {"s:include=a", "b", 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.signed_) + " " + r.name);
    sg_doc d(Fixture("kind.pdf", std::string("form --signed ") + r.signed_));
    ASSERT_TRUE(d.sig("s"));
    EXPECT_EQ(r.locked, d.sig("s")->IsFieldLocked(W(r.name)));
  }
  // Clearing a certification unlocks nothing.
  sg_doc d(Fixture("cert-clear.pdf", "form --readonly a --signed s:cert1"));
  // a is read-only from the fixture and b from this call. Both must survive the clearing,
  // whichever way they got the flag.
  d.field("b")->SetReadOnly(1);
  d.sig("s")->ClearValue(0);
  EXPECT_EQ("a,b", ReadOnly(d));
}

// After a save, Ff and the FieldMDP Fields as qpdf reads them; the form
// layer refuses the locked field.
TEST(SgLocks, SavedLocksBesideQpdfAndFormLayer) {
  vxtest::RequireTool("qpdf");
  vxtest::RequireTool("jq");
  sg_doc d(Fixture("saved-lock.pdf", "form --lock Include:a,c"));
  CSG_SignatureField* sig = d.sig("sig");
  ASSERT_TRUE(sig);
  // The returned names are not needed, as qpdf reads them from the saved file further down.
  Sign(d, sig);
  CRF_InterForm* form = RF_GetInterForm(d.doc());
  EXPECT_EQ(1, form->IsFieldLocked(L"a"));
  EXPECT_EQ(0, form->IsFieldLocked(L"b"));
  // SetFieldValue answers 0 when the form layer refuses the change; b is outside the lock, so the
  // same call on it must go through.
  EXPECT_EQ(0, form->SetFieldValue(L"a", L"changed", nullptr));
  EXPECT_NE(0, form->SetFieldValue(L"b", L"changed", nullptr));
  std::string saved = d.Save("saved-lock-out.pdf");
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
  // The /Tx filter keeps the signature field out of the list. ReadOnly is the lowest bit of the
  // field flags, so a locked text field prints 1 and an open one 0.
  std::string flags = Shell("qpdf --json --json-key=acroform " + vxtest::ShellQuote(saved) +
                            " | jq -r '.acroform.fields[] | select(.fieldtype == \"/Tx\") | "
                            "\"\\(.fullname)=\\(.fieldflags)\"'");
  EXPECT_EQ("a=1\nb=0\nc=1\n", flags);
  // The value is found in qpdf's JSON by its object number, so the save has to keep the numbers
  // used in memory.
  uint32_t v = sig->GetSignature()->GetDictionary()->GetObjNum();
  // TransformParams is indirect: resolve it by its reference text.
  std::string ref = Shell("qpdf --json " + vxtest::ShellQuote(saved) +
                          " | jq -r '.qpdf[1][\"obj:" + std::to_string(v) +
                          " 0 R\"].value[\"/Reference\"][0][\"/TransformParams\"]'");
  // The output of jq ends with a newline, which would spoil the object key built from this text.
  ref = ref.substr(0, ref.find('\n'));
  std::string listed = Shell("qpdf --json " + vxtest::ShellQuote(saved) +
                             " | jq -r '.qpdf[1][\"obj:" + ref + "\"].value[\"/Fields\"][]'");
  // The "u:" is how qpdf's JSON marks a text string; it is not part of the field name.
  EXPECT_EQ("u:a\nu:c\n", listed);
}

// ---- the lock script

struct script_log {
  std::vector<std::string> scripts;
  int external = 0;
  bool mutexHeld = false;
  CRF_Document* doc = nullptr;
};
// The context reads its log through this pointer, so it must be set before any script can run.
script_log* g_script = nullptr;

class probe_context : public IRF_JSContext {
 public:
  bool RunScript(const vx_wstring& script, vx_wstring& info) override {
    g_script->scripts.push_back(U8(script));
    // Another thread cannot take the document's script mutex meanwhile.
    std::atomic<bool> taken{true};
    // The attempt has to come from a second thread: a recursive mutex would let its owner lock it
    // again and prove nothing. That thread also does the unlocking, as a mutex must be released by
    // the thread that locked it.
    QThread* probe = QThread::create([&] {
      taken = g_script->doc->m_ScriptMutex.tryLock();
      if (taken) g_script->doc->m_ScriptMutex.unlock();
    });
    probe->start();
    // The lambda writes to a local by reference, so the thread must have ended before the result
    // is read and the thread object deleted.
    probe->wait();
    delete probe;
    // taken starts as true, so a probe that never ran counts as "not held" and fails the test.
    g_script->mutexHeld = !taken;
    return true;
  }
  void OnExternal_Exec() override { g_script->external++; }
};

class probe_runtime : public IRF_JSRuntime {
 public:
  IRF_JSContext* NewContext() override { return new probe_context; }
  void ReleaseContext(IRF_JSContext* context) override { delete context; }
};

class probe_factory : public IRF_JSRuntimeFactory {
 public:
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new probe_runtime; }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  // The factory deletes itself, so it must be created with new, as the test does.
  void Release() override { delete this; }
};

TEST(SgLocks, LockScriptRunsUnderTheScriptMutexAndTheSwitch) {
  QString folder = QString::fromStdString(vxtest::ScratchDir());
  CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  ASSERT_TRUE(app);
  app->SetJSRuntimeFactory(new probe_factory);
  for (int embedded : {1, 0}) {
    SCOPED_TRACE(embedded);
    script_log log;
    g_script = &log;
    sg_doc d(Fixture("script.pdf", "form --script event.target.readonly=true"));
    // Must be set before LockFields, because the probe thread reaches the mutex through it.
    log.doc = d.doc();
    d.reader()->m_bEmbeddedJS = embedded;
    vx_objectarray_tmpl<vx_wstring> prev;
    // The result is 1 with the switch off too: a script that is not run does not make the lock
    // fail.
    EXPECT_EQ(1, d.sig("sig")->LockFields(prev));
    if (embedded) {
      ASSERT_EQ(1u, log.scripts.size());
      EXPECT_EQ("event.target.readonly=true", log.scripts[0]);
      EXPECT_EQ(1, log.external);
      EXPECT_TRUE(log.mutexHeld);
    } else {
      EXPECT_TRUE(log.scripts.empty());
    }
    // The log is a local of this round, so the global must not keep pointing at it.
    g_script = nullptr;
  }
  while (CRF_App::Get()) CRF_App::Destroy();
}

}  // namespace
