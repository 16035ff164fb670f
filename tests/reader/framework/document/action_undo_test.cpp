// Action chains, field scripts through a recording runtime, the undo
// stack, and jumps to fields posted by name.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "docmodel_fixture.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_objects.h"

using namespace docfix;

namespace {

// Records the Id of each action and reports success instead of carrying it out, so a test sees
// just the order in which the base class walks a chain.
class counting_action_handler : public CRF_ActionHandler {
 public:
  counting_action_handler() : CRF_ActionHandler(nullptr) {}
  int ExecuteAction(const pdf_action& action, CRF_Document*, CRF_DocView*) override {
    ran.push_back(action.GetDict()->GetString("Id").c_str());
    return 1;
  }
  journal ran;
};

TEST(DocumentActions, NextChainsRunEachActionOnce) {
  // Objects 4 to 7 are A, B, S and R. Starting from R, whose Next lists B, S and R itself, B runs
  // first and leads on to A; A points back to B, which has run, so the walk returns to the list,
  // runs S and skips R. That gives R, B, A, S. Without a record of what ran, each of these chains
  // would never end.
  struct chain_case {
    const char* name;
    int start;  // object number of the first action
    journal ran;
  } cases[] = {
      {"A to B to A", 4, {"A", "B"}},
      {"A to itself", 6, {"S"}},
      {"array of Next", 7, {"R", "B", "A", "S"}},
  };
  std::string path = WriteDoc(
      "actions.pdf", {""},
      {"<< /S /GoTo /Id (A) /Next 5 0 R >>", "<< /S /GoTo /Id (B) /Next 4 0 R >>",
       "<< /S /GoTo /Id (S) /Next 6 0 R >>", "<< /S /GoTo /Id (R) /Next [5 0 R 6 0 R 7 0 R] >>"});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_action action(d.doc->GetPDFDocument()->GetIndirectObject(c.start)->GetDict());
    // One handler per entry point, since ran keeps growing. Link, bookmark and field actions must
    // all walk the chain alike.
    counting_action_handler links, marks, fields;
    EXPECT_EQ(links.DoAction_Link(action, d.doc, d.view.get()), 1);
    EXPECT_EQ(links.ran, c.ran);
    marks.DoAction_BookMark(nullptr, action, pdf_aaction::ButtonUp, d.doc, d.view.get());
    EXPECT_EQ(marks.ran, c.ran);
    RF_FieldAction event;
    fields.DoAction_Field(action, pdf_aaction::ButtonUp, d.doc, d.view.get(), nullptr, event);
    EXPECT_EQ(fields.ran, c.ran);
  }
}

// A runtime whose contexts record the event they were given.
struct script_log {
  journal runs;
  RF_FieldAction state;
  int trigger = -1;
  // The answers the scripts give: eval_result for a script evaluated to a yes or no, rc_after for
  // one that is run.
  bool eval_result = false;
  bool rc_after = true;
};

// Takes the place of a script engine. The handler first calls the OnField operation for the
// trigger, then runs or evaluates the script, and both steps land in the script_log.
class recording_context : public IRF_JSContext {
 public:
  explicit recording_context(script_log* log) : m_pLog(log) {}
  // Each event operation notes its trigger and what the event carries.
  void Note(pdf_aaction::AActionType trigger, bool modifier, vx_wstring* value, bool* rc,
            vx_wstring* change = nullptr) {
    m_pLog->trigger = trigger;
    m_pLog->state.m_bModifier = modifier;
    m_pLog->state.m_wsValue = value ? *value : vx_wstring();
    m_pLog->state.m_wsChange = change ? *change : vx_wstring();
    // The pointers lead to the caller's event, and RunScript writes through them. They are set
    // anew on each event, null included, so a script cannot write through one left from an earlier
    // event.
    m_pValue = value;
    m_pRC = rc;
  }
  void OnField_MouseEnter(bool modifier, bool, pdf_form_field*) override {
    Note(pdf_aaction::CursorEnter, modifier, nullptr, nullptr);
  }
  void OnField_MouseDown(bool modifier, bool, pdf_form_field*) override {
    Note(pdf_aaction::ButtonDown, modifier, nullptr, nullptr);
  }
  void OnField_MouseUp(bool modifier, bool, pdf_form_field*, vx_wstring* value) override {
    Note(pdf_aaction::ButtonUp, modifier, value, nullptr);
  }
  void OnField_Focus(bool modifier, bool, pdf_form_field*, vx_wstring* value) override {
    Note(pdf_aaction::GetFocus, modifier, value, nullptr);
  }
  void OnField_Keystroke(vx_wstring* change, const vx_wstring&, bool, bool modifier, int*, int*,
                         bool, pdf_form_field*, vx_wstring* value, bool, bool, bool* rc) override {
    Note(pdf_aaction::KeyStroke, modifier, value, rc, change);
  }
  void OnField_Validate(vx_wstring* change, const vx_wstring&, bool, bool modifier, bool,
                        pdf_form_field*, vx_wstring* value, bool* rc) override {
    Note(pdf_aaction::Validate, modifier, value, rc, change);
  }
  // A script that changes the event's value and answer in place.
  bool RunScript(const vx_wstring& script, vx_wstring&) override {
    m_pLog->runs.push_back("run:" + std::string(script.UTF8Encode().c_str()));
    if (m_pValue) *m_pValue = L"changed";
    if (m_pRC) *m_pRC = m_pLog->rc_after;
    return true;
  }
  bool EvalScriptBoolean(const vx_wstring& script, vx_wstring&, bool& result) override {
    m_pLog->runs.push_back("eval:" + std::string(script.UTF8Encode().c_str()));
    result = m_pLog->eval_result;
    return true;
  }
  script_log* m_pLog;
  vx_wstring* m_pValue = nullptr;
  bool* m_pRC = nullptr;
};

class recording_runtime : public IRF_JSRuntime {
 public:
  explicit recording_runtime(script_log* log) : m_Context(log) {}
  IRF_JSContext* NewContext() override { return &m_Context; }
  // The context is a member of the runtime and each NewContext call hands out the same one, so
  // there is nothing to free here.
  void ReleaseContext(IRF_JSContext*) override {}
  recording_context m_Context;
};

class recording_factory : public IRF_JSRuntimeFactory {
 public:
  explicit recording_factory(script_log* log) : m_pLog(log) {}
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new recording_runtime(m_pLog); }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  // The factory deletes itself, so it has to be created with new; the test hands it over and does
  // not delete it.
  void Release() override { delete this; }
  script_log* m_pLog;
};

// Ties the application object to a scope, so it is destroyed even when a failed ASSERT leaves the
// test early. Declared first in a test, it outlives the documents opened after it.
class app_scope {
 public:
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
  CRF_App* m_pApp;
};

TEST(DocumentScripts, FieldEventsCarryWhatTheTriggerGives) {
  app_scope app;
  script_log log;
  app.m_pApp->SetJSRuntimeFactory(new recording_factory(&log));
  std::string path = WriteDoc("scripts.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_ActionHandler* handler = app.m_pApp->GetActionHandler();
  struct trigger_case {
    const char* name;
    pdf_aaction::AActionType trigger;
    int result;
    const char* run;  // what ran, empty for nothing
    bool value_given;
    bool flags_given;
    bool rc_read;       // the record's rc after the run
    bool change_given;  // a keystroke sees what is typed
  } cases[] = {
      {"enter", pdf_aaction::CursorEnter, 1, "run:s", false, true, false, false},
      {"down", pdf_aaction::ButtonDown, 1, "run:s", false, false, false, false},
      {"up", pdf_aaction::ButtonUp, 1, "run:s", true, false, false, false},
      {"focus", pdf_aaction::GetFocus, 1, "run:s", true, false, false, false},
      {"keystroke", pdf_aaction::KeyStroke, 1, "run:s", true, true, false, true},
      {"validate", pdf_aaction::Validate, 1, "eval:s", true, false, true, false},
      {"page open is no field event", pdf_aaction::PageOpen, 0, "", false, false, false, false},
      {"calculate is no field event here", pdf_aaction::Calculate, 0, "", false, false, false,
       false},
  };
  for (const trigger_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is reset in place because the factory and its contexts keep its address.
    log = script_log();
    RF_FieldAction event;
    // The value, modifier and change are filled in for each trigger, so an empty or false entry in
    // the log means the handler held that item back. A mouse-down script, for instance, gets
    // neither the value v nor the modifier.
    event.m_wsValue = L"v";
    event.m_bModifier = event.m_bShift = true;
    event.m_wsChange = L"x";
    EXPECT_EQ(handler->RunFieldJavaScript(d.doc, nullptr, c.trigger, event, L"s"), c.result);
    EXPECT_EQ(log.runs, *c.run ? journal({c.run}) : journal());
    if (!*c.run) continue;
    EXPECT_EQ(log.state.m_wsValue, vx_wstring(c.value_given ? L"v" : L""));
    EXPECT_EQ(log.state.m_bModifier, c.flags_given);
    EXPECT_EQ(log.state.m_wsChange, vx_wstring(c.change_given ? L"x" : L""));
    if (c.rc_read) {
      // m_bRC is true in a fresh event, so false here is the eval_result passed on.
      EXPECT_FALSE(event.m_bRC);  // the script's answer
    }
  }
  // A script action of a field runs as that field's event.
  std::string actions = WriteDoc(
      "field_actions.pdf", {""},
      {"<< /S /JavaScript /JS (one) /Next 5 0 R >>", "<< /S /JavaScript /JS (two) /Next 4 0 R >>"});
  open_doc f(actions);
  ASSERT_NE(f.doc, nullptr);
  log = script_log();
  RF_FieldAction event;
  pdf_action first(f.doc->GetPDFDocument()->GetIndirectObject(4)->GetDict());
  EXPECT_EQ(
      handler->DoAction_Field(first, pdf_aaction::ButtonUp, f.doc, f.view.get(), nullptr, event),
      1);
  EXPECT_EQ(log.runs, journal({"run:one", "run:two"}));
  // RunScript wrote this through the value pointer that the button-up event was given, so a
  // script's change reaches the caller's record.
  EXPECT_EQ(event.m_wsValue, vx_wstring(L"changed"));
}

TEST(DocumentScripts, NoRuntimeRunsNothing) {
  std::string path = WriteDoc("noscript.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  EXPECT_EQ(d.doc->GetJSRuntime(), nullptr);
  // No application with a runtime factory is set up in this test. The call below then returns 0
  // and leaves m_bRC true, so a missing runtime does not reject a keystroke.
  CRF_ActionHandler handler(nullptr);
  RF_FieldAction event;
  EXPECT_EQ(handler.RunFieldJavaScript(d.doc, nullptr, pdf_aaction::KeyStroke, event, L"s"), 0);
  EXPECT_TRUE(event.m_bRC);
}

class counting_item : public IRF_UndoItem {
 public:
  counting_item(const char* name, journal* log) : m_Name(name), m_pLog(log) {}
  void Undo() override { m_pLog->push_back("undo " + m_Name); }
  void Redo() override { m_pLog->push_back("redo " + m_Name); }
  vx_wstring GetDescription() override { return vx_wstring::FromUTF8(m_Name.c_str()); }
  // The undo stack owns its items: Release is how it gives one up, and the item deletes itself
  // there.
  void Release() override {
    m_pLog->push_back("release " + m_Name);
    delete this;
  }
  std::string m_Name;
  journal* m_pLog;
};

TEST(DocumentUndo, StepsUndoneAndRedone) {
  std::string path = WriteDoc("undo.pdf", {""}, {});
  journal log;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    CRF_Document* doc = d.doc;
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->Undo(), 0);
    doc->AddUndoItem(nullptr);
    doc->AddUndoItem(new counting_item("a", &log));
    doc->AddUndoItem(new counting_item("b", &log));
    EXPECT_EQ(doc->Undo(), 1);
    EXPECT_EQ(doc->Undo(), 1);
    EXPECT_EQ(doc->Undo(), 0);
    EXPECT_TRUE(doc->CanRedo());
    EXPECT_EQ(doc->Redo(), 1);
    // A new step drops what could be redone.
    doc->AddUndoItem(new counting_item("c", &log));
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_EQ(doc->Undo(), 1);
    // Two undos and one redo leave a done and b waiting to be redone; adding c releases b at once,
    // since no redo can reach it any more.
    EXPECT_EQ(log, journal({"undo b", "undo a", "redo a", "release b", "undo c"}));
    // Each step is reported before and after: 0 marks an addition, 1 an undo and 2 a redo. The
    // seven pairs match the calls that did something; the null item and the undos that returned 0
    // report nothing.
    EXPECT_EQ(d.reader.undo_steps,
              journal({"0before", "0after", "0before", "0after", "1before", "1after", "1before",
                       "1after", "2before", "2after", "0before", "0after", "1before", "1after"}));
    log.clear();
  }
  // Closing releases every step left.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, journal({"release a", "release c"}));
}

TEST(DocumentJump, PostedByNameResolvedOnDelivery) {
  // Both age and events are choice fields; the 131072 in /Ff is the combo flag, which makes age a
  // combo box and leaves events a list box. All three widgets are on the second page, so a jump
  // has to show index 1.
  std::string path = WriteDoc(
      "jump.pdf", {"", "5 0 R 6 0 R 7 0 R"},
      {"<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /NM (W1) /T (name) /FT /Tx >>",
       "<< /Type /Annot /Subtype /Widget /Rect [50 50 70 70] /NM (W2) /T (age) /FT /Ch "
       "/Ff 131072 >>",
       "<< /Type /Annot /Subtype /Widget /Rect [75 10 95 40] /NM (W3) /T (events) /FT /Ch "
       ">>"});
  journal log;
  open_doc d(path, [&log](CRF_Document* doc) {
    doc->RegisterAnnotHandler(new recording_annot_handler("Widget", &log));
  });
  ASSERT_NE(d.doc, nullptr);
  d.view->Page(1);
  d.doc->JumpAndFocusWidget(L"name", false);
  // Nothing happens until the request is handled.
  EXPECT_EQ(d.doc->GetCurrentAnnot(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(Name(d.doc->GetFocusAnnot()), "W1");
  EXPECT_EQ(d.view->pages_shown, std::vector<int>({1}));
  EXPECT_EQ(d.reader.events, journal({"fieldSetFocus:name"}));
  // A combo box opens through a click at its centre.
  log.clear();
  d.doc->JumpAndFocusWidget(L"age", false);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, journal({"W2:ldown", "W2:lup"}));
  // A list box takes the focus alone: a click would choose the item there.
  log.clear();
  d.doc->JumpAndFocusWidget(L"events", false);
  QCoreApplication::processEvents();
  EXPECT_EQ(Name(d.doc->GetFocusAnnot()), "W3");
  for (const std::string& entry : log) EXPECT_EQ(entry.find("W3:l"), std::string::npos) << entry;
  // A later request replaces one still on its way; unknown names do nothing.
  d.doc->JumpAndFocusWidget(L"age", false);
  // This request replaces the one for age before either is handled, and no field bears its name,
  // so the log stays empty.
  d.doc->JumpAndFocusWidget(L"nothing", false);
  log.clear();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, journal());
}

TEST(DocumentJump, DroppedWhenTheDocumentCloses) {
  std::string path = WriteDoc(
      "jumpclose.pdf", {"4 0 R"},
      {"<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /NM (W1) /T (name) /FT /Tx >>"});
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  // The serial is read before closing, as doc must not be used afterwards. It identifies the
  // document without relying on its address.
  quint64 serial = doc->GetSerial();
  // No events are handled between the request and the closing, so the request is still waiting
  // when its document goes away.
  doc->JumpAndFocusWidget(L"name", false);
  CRF_Document::CloseDocument(&reader, doc);
  EXPECT_EQ(CRF_Document::FromSerial(serial), nullptr);
  // A new document may take the old one's place in memory; the request
  // still does not reach it.
  CRF_Document* other = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(other, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(other->GetCurrentAnnot(), nullptr);
  // The reader outlives both documents, so an event from either would be recorded here.
  EXPECT_EQ(reader.events, journal());
  CRF_Document::CloseDocument(&reader, other);
}

}  // namespace
