// The form filler with a recording script runtime and a test field
// filler: the commit order and its refusals, triggers around focus and
// typing, the running-action guard under nested loops, page views that
// close with windows and scripts pending, the drop-list placement, and the
// field filler's window geometry and creation record.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../framework/document/docmodel_fixture.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_objects.h"

namespace {

using docfix::journal;
using docfix::open_doc;

// The conversion result is a temporary, so its characters are copied into the returned std::string
// before it is destroyed at the end of the statement.
std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// What the scripts did, and a hook a test gives to act inside one.
struct script_log {
  // Entries have the form kind:script, for example "K(commit):k" for a commit keystroke script k
  // and "calc:calc" for a calculation script calc.
  journal runs;
  std::function<void(const std::string&)> hook;
};

// A script context that evaluates nothing. The OnField_ call made first sets m_Kind, and the run
// that follows logs under that label. Script texts such as "no" and "rewrite" are commands to the
// recorder rather than JavaScript, so a test picks a script's effect by the text it puts in the
// document.
class recording_context : public IRF_JSContext {
 public:
  explicit recording_context(script_log* log) : m_pLog(log) {}
  void OnField_Keystroke(vx_wstring* change, const vx_wstring&, bool, bool, int*, int*, bool,
                         pdf_form_field*, vx_wstring*, bool willCommit, bool, bool* rc) override {
    // The caller's pointers are kept because the script runs later, in RunScript. They must still
    // be valid then, since "rewrite" writes through m_pChange and "no" writes through m_pRC.
    m_pChange = change;
    m_pRC = rc;
    m_Kind = willCommit ? "K(commit)" : "K";
  }
  void OnField_Validate(vx_wstring*, const vx_wstring&, bool, bool, bool, pdf_form_field*,
                        vx_wstring*, bool* rc) override {
    m_Kind = "V";
  }
  void OnField_Focus(bool, bool, pdf_form_field*, vx_wstring*) override { m_Kind = "Fo"; }
  void OnField_MouseDown(bool, bool, pdf_form_field*) override { m_Kind = "D"; }
  void OnField_MouseUp(bool, bool, pdf_form_field*, vx_wstring*) override { m_Kind = "U"; }
  void OnField_Blur(bool, bool, pdf_form_field*, vx_wstring*) override { m_Kind = "Bl"; }
  bool RunScript(const vx_wstring& script, vx_wstring&) override {
    std::string s = U8(script);
    // Logged before the hook runs, so if the hook causes another script to run, the outer script
    // still comes first in the journal.
    m_pLog->runs.push_back(m_Kind + ":" + s);
    if (s == "no" && m_pRC) *m_pRC = false;
    if (s == "rewrite" && m_pChange) *m_pChange = L"XY";
    // The hook comes last because it may do anything, including deleting the widget whose script
    // this is. Only the return follows it.
    if (m_pLog->hook) m_pLog->hook(s);
    return true;
  }
  bool EvalScriptBoolean(const vx_wstring& script, vx_wstring&, bool& result) override {
    std::string s = U8(script);
    m_pLog->runs.push_back(m_Kind + ":" + s);
    // Any text except "no" counts as true, so a script like "up" or "focus" lets its action go on.
    result = s != "no";
    if (m_pLog->hook) m_pLog->hook(s);
    return true;
  }
  // Calculation scripts are logged with a fixed prefix whatever m_Kind holds. The result is left
  // untouched and the hook is not called, so a calculation shows up in runs but not in a journal
  // that a hook fills.
  bool EvalScriptString(const vx_wstring& script, vx_wstring&, vx_wstring& result) override {
    m_pLog->runs.push_back("calc:" + U8(script));
    return true;
  }

 private:
  script_log* m_pLog;
  vx_wstring* m_pChange = nullptr;
  bool* m_pRC = nullptr;
  // A script run before any OnField_ call is logged as "?:script", which makes a missing event
  // setup visible in a failed comparison.
  std::string m_Kind = "?";
};

class recording_runtime : public IRF_JSRuntime {
 public:
  explicit recording_runtime(script_log* log) : m_pLog(log) {}
  IRF_JSContext* NewContext() override { return new recording_context(m_pLog); }
  void ReleaseContext(IRF_JSContext* context) override {
    // The cast relies on the context having come from NewContext above, which creates this one
    // type.
    delete static_cast<recording_context*>(context);
  }
  script_log* m_pLog;
};

class recording_factory : public IRF_JSRuntimeFactory {
 public:
  explicit recording_factory(script_log* log) : m_pLog(log) {}
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new recording_runtime(m_pLog); }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  // The factory is allocated with new in app_scope and deletes itself here, so it must not be
  // placed on the stack.
  void Release() override { delete this; }
  script_log* m_pLog;
};

// A field filler whose value changes when told, and that writes what the
// filler asks of it. Its window is a plain in-page window.
class test_field : public CPFF_FormField {
 public:
  test_field(CRF_Reader* reader, CRF_Widget* widget, journal* log)
      : CPFF_FormField(reader, widget), m_pLog(log) {}
  // The flag stands in for comparing a window's text with the stored value, so a test can steer
  // CommitData without typing anything.
  int IsDataChanged(CRF_PageView*) override { return changed; }
  void SaveData(CRF_PageView*) override {
    m_pLog->push_back("save");
    // Saving clears the flag, so a second commit finds nothing changed unless the test sets it
    // again.
    changed = 0;
  }
  CPDW_Wnd* NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) override {
    CPDW_Wnd* window = new CPDW_Wnd;
    window->Create(cp);
    return window;
  }
  CPDW_Wnd* ResetPDFWindow(CRF_PageView* view, int restoreValue) override {
    m_pLog->push_back("reset:" + std::to_string(restoreValue));
    // The base class still does the real reset; only the restoreValue argument is recorded first,
    // as "reset:1" or "reset:0".
    return CPFF_FormField::ResetPDFWindow(view, restoreValue);
  }
  void SetActionData(CRF_PageView*, pdf_aaction::AActionType, const RF_FieldAction& r) override {
    // Only the change text is logged and no window text is altered. A key "a" that is accepted
    // appears as "apply:a", and one rewritten by its script as "apply:XY".
    m_pLog->push_back("apply:" + U8(r.m_wsChange));
  }
  void RestoreState(CRF_PageView*) override { m_pLog->push_back("restore"); }
  // Starts as changed, so a commit saves unless the test says otherwise.
  int changed = 1;
  // Not owned. A test may point it at another journal to merge the save with other events.
  journal* m_pLog;
};

// The factory passed to SetFieldFillerFactory is a plain function and can carry no state, so the
// journal for new fields reaches it through this global. filler_doc sets it before a field is
// made, which also means that two filler_doc objects alive at once would share the later one's
// journal.
journal* g_pFieldLog = nullptr;
CPFF_FormField* MakeTestField(CRF_Reader* reader, CRF_Widget* widget, int) {
  return new test_field(reader, widget, g_pFieldLog);
}

std::string AA(const std::string& entries) { return "/AA << " + entries + " >>"; }
// Builds one trigger entry. JS("K", "k") gives "/K << /S /JavaScript /JS (k) >> ", and the
// trailing space lets entries be joined with +. The script goes into a PDF literal string
// unescaped, so it must hold no backslash or unbalanced parenthesis.
std::string JS(const char* trigger, const std::string& js) {
  return std::string("/") + trigger + " << /S /JavaScript /JS (" + js + ") >> ";
}
// Field and widget are merged in one dictionary, so extra can hold field keys such as /Ff and /DA
// as well as widget keys such as /MK and /BS. The rect is given as left, bottom, right, top in
// points.
std::string Text(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Sets up one document with application, reader, filler and page view. Member order matters: log
// is built before app, whose factory keeps its address, and app is built before d, so that the
// script runtime is in place when the document opens.
struct filler_doc {
  // Widgets from object 4 on one 100 × 100 page.
  filler_doc(const std::string& file, const std::vector<std::string>& widgets) : app(this) {
    PFF_InstallModule();
    std::string annots;
    // The same reference list serves as the page's annotations and the form's fields. Two widgets
    // give "4 0 R 5 0 R ".
    for (size_t i = 0; i < widgets.size(); i++) annots += std::to_string(4 + i) + " 0 R ";
    d.reset(new open_doc(
        docfix::WriteDoc(file, {annots}, widgets, "/AcroForm << /Fields [" + annots + "] >>"),
        [](CRF_Document* doc) { doc->RegisterAnnotHandler(RF_CreateWidgetHandler(doc)); }));
    // A constructor cannot stop a test with ASSERT, so on failure filler stays null. That is why
    // the tests start by asserting that f.filler is not null, before they use page or view.
    if (!d->doc) return;
    d->doc->SetInitialized(1);
    d->reader.m_bFillPermission = 1;
    d->reader.SetCurrentDocumentIndex(0);
    filler = CPFF_Module::GetFormFiller(&d->reader);
    g_pFieldLog = &fields;
    // Installed before any field filler is asked for, since Field casts what it gets to
    // test_field.
    if (filler) filler->SetFieldFillerFactory(MakeTestField);
    page = d->doc->GetPage(0);
    page->LoadAnnots();
    view = d->view->Page(0);
    d->view->current = view;
  }
  ~filler_doc() {
    // The document goes first, while the application, its script runtime factory and both journals
    // still exist. Letting the application go first would leave the document closing without them.
    d.reset();
    g_pFieldLog = nullptr;
  }
  // Looks a widget up by its full field name. The result is null when no annotation matches, for
  // example after the widget was removed, so tests that remove a widget fetch the pointer
  // beforehand or inside the call.
  CRF_Widget* W(const char* name) {
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* a = page->GetAnnotAt(i);
      if (U8(PDF_GetFullName(a->GetAnnotDict())) == name) return dynamic_cast<CRF_Widget*>(a);
    }
    return nullptr;
  }
  test_field* Field(const char* name) {
    // The static_cast is right only because MakeTestField is the factory in use; with another
    // factory it would be undefined behaviour.
    return static_cast<test_field*>(filler->GetFormFiller(W(name), 1));
  }
  struct app_scope {
    explicit app_scope(filler_doc* owner) {
      QString folder = QString::fromStdString(vxtest::ScratchDir());
      app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
      app->SetJSRuntimeFactory(new recording_factory(&owner->log));
    }
    ~app_scope() { CRF_App::Destroy(); }
    CRF_App* app;
  };
  script_log log;
  journal fields;
  app_scope app;
  std::unique_ptr<open_doc> d;
  CPFF_FormFiller* filler = nullptr;
  CRF_Page* page = nullptr;
  CRF_PageView* view = nullptr;
};

TEST(FormFiller, ModuleInstallsTheFillerInTheReader) {
  filler_doc f("module.pdf", {Text("a", "10 10 40 20", "")});
  ASSERT_NE(f.filler, nullptr);
  EXPECT_EQ(f.d->reader.GetWidgetFiller(), f.filler);
  IRF_Module* module = f.d->reader.GetModuleByName("module_form_filler");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(std::string(module->GetModuleName().c_str()), "module_form_filler");
  EXPECT_EQ(f.filler->GetType(), vx_string("Form Filler"));
}

// Scripts and saves are recorded in two separate journals, so each expected list is split: its
// script entries are compared with log.runs, and "save" is checked on its own against the field's
// journal.
TEST(FormFiller, CommitRunsKeystrokeValidateSaveCalculateAndStopsOnRefusal) {
  struct row {
    const char* k;
    const char* v;
    int changed;
    int result;
    journal runs;  // scripts and the save, in order
  };
  const row rows[] = {
      {"k", "v", 1, 1, {"K(commit):k", "V:v", "save", "calc:calc"}},
      {"no", "v", 1, 0, {"K(commit):no"}},
      {"k", "no", 1, 0, {"K(commit):k", "V:no"}},
      // Nothing changed: nothing runs.
      {"k", "v", 0, 1, {}},
  };
  int n = 0;
  for (const row& r : rows) {
    // Each row gets its own file and its own filler, so no changed flag, focus or log carries over
    // from the row before.
    filler_doc f("commit_" + std::to_string(n++) + ".pdf",
                 {Text("a", "10 10 40 20", AA(JS("K", r.k) + JS("V", r.v))),
                  Text("sum", "10 50 40 60", AA(JS("C", "calc")))});
    // The second field, sum, exists only for its calculation script: committing a is what sets off
    // "calc".
    ASSERT_NE(f.filler, nullptr);
    test_field* field = f.Field("a");
    ASSERT_NE(field, nullptr);
    field->changed = r.changed;
    f.fields.clear();
    EXPECT_EQ(field->CommitData(f.view, 0), r.result);
    journal expected = r.runs;
    journal scripts;
    for (const std::string& e : expected) {
      if (e != "save") scripts.push_back(e);
    }
    // n was already advanced when the file name was built, hence n - 1 for the current row.
    EXPECT_EQ(f.log.runs, scripts) << "row " << n - 1;
    bool saved = !f.fields.empty() && f.fields.back() == "save";
    EXPECT_EQ(saved, std::find(expected.begin(), expected.end(), "save") != expected.end());
    // The running mark must be down again on every way out, whether the commit was refused,
    // finished or had nothing to do. Left up, it would silence later triggers.
    EXPECT_EQ(f.filler->IsRunningAction(), 0);
  }
}

TEST(FormFiller, SaveComesBeforeTheCalculation) {
  filler_doc f("commit_order.pdf", {Text("a", "10 10 40 20", AA(JS("K", "k") + JS("V", "v"))),
                                    Text("sum", "10 50 40 60", AA(JS("C", "calc")))});
  ASSERT_NE(f.filler, nullptr);
  test_field* field = f.Field("a");
  journal order;
  f.log.hook = [&](const std::string& s) { order.push_back(s); };
  // The field now writes into the same journal as the hook, which puts scripts and the save in one
  // sequence. The calculation does not call the hook, so it is looked up in log.runs instead.
  field->m_pLog = &order;
  field->CommitData(f.view, 0);
  EXPECT_EQ(order, (journal{"k", "v", "save"}));
  EXPECT_EQ(f.log.runs.back(), "calc:calc");
}

TEST(FormFiller, ScriptDeletingTheFieldEndsTheCommit) {
  filler_doc f("delete.pdf", {Text("a", "10 10 40 20", AA(JS("K", "delete") + JS("V", "v")))});
  ASSERT_NE(f.filler, nullptr);
  test_field* field = f.Field("a");
  CRF_Widget* widget = f.W("a");
  f.log.hook = [&](const std::string& s) {
    if (s == "delete") f.page->RemoveAnnot(widget);
  };
  // The field filler goes with its widget; the commit must touch neither
  // afterwards (the sanitizer build sees any use).
  EXPECT_EQ(field->CommitData(f.view, 0), 1);
  EXPECT_EQ(f.log.runs, (journal{"K(commit):delete"}));
  EXPECT_EQ(f.filler->CountFormFillers(), 0);
}

// A second click while a keystroke script waits in a nested loop (an alert)
// runs no trigger, even when that loop ran a calculation meanwhile.
TEST(FormFiller, NestedClickDuringAKeystrokeScriptRunsNoTrigger) {
  filler_doc f("nested.pdf", {Text("a", "10 10 40 20", AA(JS("K", "alert"))),
                              Text("b", "50 10 90 20", AA(JS("D", "down") + JS("Fo", "focus")))});
  ASSERT_NE(f.filler, nullptr);
  test_field* field = f.Field("a");
  CRF_Widget* b = f.W("b");
  f.log.hook = [&](const std::string& s) {
    if (s != "alert") return;
    int exit = 0;
    // The calculation starts and finishes inside the keystroke script. If its end simply cleared
    // the running mark, the click on the next line would run b's Fo and D scripts even though the
    // outer script has not returned.
    f.filler->OnCalculate(f.W("a"), f.view, 0, exit);
    // Device coordinates run downwards: on the 100-pixel page, y 85 is PDF y 15, the middle of b,
    // whose rectangle goes from 10 to 20.
    f.filler->OnLButtonDown(f.view, b, 0, vx_point(70, 85));
  };
  int rc = 1, exit = 0;
  f.filler->OnKeyStrokeCommit(f.W("a"), f.view, 0, rc, exit);
  EXPECT_EQ(f.log.runs, (journal{"K(commit):alert"}));
  EXPECT_EQ(f.filler->IsRunningAction(), 0);
  // Outside the script the same click runs its trigger.
  f.log.hook = nullptr;
  f.log.runs.clear();
  // Focus is dropped first so that the click has to give it to b again; with b already focused,
  // the Fo script would have no reason to run. The focus script is expected before the mouse-down
  // script.
  f.d->doc->SetFocusAnnot(nullptr);
  f.filler->OnLButtonDown(f.view, b, 0, vx_point(70, 85));
  EXPECT_EQ(f.log.runs, (journal{"Fo:focus", "D:down"}));
  (void)field;
}

TEST(FormFiller, FocusScriptsMovingTheFocusOrChangingTheLook) {
  filler_doc f("focus.pdf",
               {Text("a", "10 10 40 20", AA(JS("Fo", "fo"))), Text("b", "50 10 90 20", "")});
  ASSERT_NE(f.filler, nullptr);
  CRF_Widget* a = f.W("a");
  test_field* field = f.Field("a");
  // A script that moves the focus: the field does not take it.
  f.log.hook = [&](const std::string&) { f.d->doc->SetFocusAnnot(f.W("b")); };
  // A return of 0 tells the caller that a did not get the focus, because the Fo script has given
  // it to b in the meantime.
  EXPECT_EQ(f.filler->OnSetFocus(a, 0), 0);
  EXPECT_EQ(f.d->doc->GetFocusAnnot(), f.W("b"));
  // A new look keeps what was typed while the value stands, else not.
  struct row {
    bool value;
    const char* reset;
  };
  // The argument of the reset says whether typed text is kept. A changed appearance alone gives 1,
  // keeping it; a changed value gives 0, because the typed text would hide the script's new value.
  for (const row& r : {row{false, "reset:1"}, row{true, "reset:0"}}) {
    f.d->doc->SetFocusAnnot(nullptr);
    // A window has to exist before the focus call, otherwise there would be nothing to reset. The
    // journal is cleared afterwards so that its first entry belongs to the focus call.
    field->GetPDFWindow(f.view, 1);
    f.fields.clear();
    f.log.hook = [&](const std::string&) {
      // Raising the ages imitates a script that altered the widget. The filler sees the change by
      // comparing ages, so no real appearance has to be built.
      a->m_nAppearanceAge++;
      if (r.value) a->m_nValueAge++;
    };
    EXPECT_EQ(f.filler->OnSetFocus(a, 0), 1);
    ASSERT_FALSE(f.fields.empty());
    EXPECT_EQ(f.fields.front(), r.reset);
  }
}

TEST(FormFiller, KeystrokeScriptsRewriteRefuseOrMoveTheFocus) {
  struct row {
    const char* script;
    journal steps;
    int exit;
  };
  const row rows[] = {
      {"rewrite", {"apply:XY"}, 0},
      {"no", {"restore"}, 0},
      {"ok", {"apply:a"}, 0},
      // The script moved the focus: the field commits at once.
      {"move", {"apply:a", "save"}, 1},
  };
  int n = 0;
  for (const row& r : rows) {
    filler_doc f("keys_" + std::to_string(n++) + ".pdf",
                 {Text("a", "10 10 40 20", AA(JS("K", r.script))), Text("b", "50 10 90 20", "")});
    ASSERT_NE(f.filler, nullptr);
    test_field* field = f.Field("a");
    f.d->doc->SetFocusAnnot(f.W("a"));
    CPDW_Wnd* window = field->GetPDFWindow(f.view, 1);
    ASSERT_NE(window, nullptr);
    f.fields.clear();
    f.log.hook = [&](const std::string& s) {
      if (s == "move") f.d->doc->SetFocusAnnot(f.W("b"));
    };
    f.fields.clear();
    vx_wstring change = L"a";
    int rc = 1, exit = 0;
    // The window's attached data is how the filler finds the widget and page view behind a window.
    // rc starts at 1, so the 0 expected below has to come from the call.
    f.filler->OnBeforeKeyStroke(0, window->GetAttachedData(), 'a', 0, change, L"", 0, 0, 1, rc,
                                exit);
    // A script that ran decides: the window never applies the key itself.
    EXPECT_EQ(rc, 0) << r.script;
    // exit is 1 only for "move", telling the caller to stop handling the key because the field has
    // already been left and committed.
    EXPECT_EQ(exit, r.exit) << r.script;
    // Each step is searched for rather than comparing whole journals, since window resets may be
    // logged between the steps.
    for (const std::string& step : r.steps)
      EXPECT_NE(std::find(f.fields.begin(), f.fields.end(), step), f.fields.end())
          << r.script << " " << step;
    // A refused key is never applied.
    if (std::string(r.script) == "no") {
      EXPECT_EQ(std::count(f.fields.begin(), f.fields.end(), "apply:a"), 0);
    }
  }
}

TEST(FormFiller, ClosingAPageViewDropsItsWindowsAndQueuedScripts) {
  filler_doc f("close.pdf", {Text("a", "10 10 40 20", AA(JS("U", "up")))});
  ASSERT_NE(f.filler, nullptr);
  test_field* field = f.Field("a");
  ASSERT_NE(field->GetPDFWindow(f.view, 1), nullptr);
  // A queued script runs from the event loop with the field's value.
  f.d->view->ExecuteJavaScript(f.W("a"), pdf_aaction::ButtonUp, L"queued");
  EXPECT_EQ(f.d->view->CountQueuedScripts(), 1);
  // Queued scripts are delivered by the Qt event loop, so nothing runs until events are processed.
  // The ButtonUp trigger logs under "U".
  QCoreApplication::processEvents();
  EXPECT_EQ(f.log.runs, (journal{"U:queued"}));
  // Closed with a script pending: windows and script go, nothing runs.
  f.log.runs.clear();
  f.d->view->ExecuteJavaScript(f.W("a"), pdf_aaction::ButtonUp, L"late");
  // The fixture's current pointer would otherwise still refer to a page view that ClearPageViews
  // is about to destroy.
  f.d->view->current = nullptr;
  f.d->view->ClearPageViews();
  EXPECT_EQ(field->CountPDFWindows(), 0);
  EXPECT_EQ(f.d->view->CountQueuedScripts(), 0);
  // The field filler belongs to the widget and not to the page view, so it outlives its windows
  // and can serve a new view.
  EXPECT_EQ(f.filler->CountFormFillers(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.log.runs.empty());
  // A widget that goes takes its queued script with it.
  f.view = f.d->view->Page(0);
  f.d->view->ExecuteJavaScript(f.W("a"), pdf_aaction::ButtonUp, L"gone");
  f.page->RemoveAnnot(f.W("a"));
  EXPECT_EQ(f.d->view->CountQueuedScripts(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.log.runs.empty());
}

TEST(FormFiller, UndoLeavesTheEditedFieldWithoutCommit) {
  filler_doc f("undo.pdf", {Text("a", "10 10 40 20", AA(JS("K", "k")))});
  ASSERT_NE(f.filler, nullptr);
  test_field* field = f.Field("a");
  f.d->doc->SetFocusAnnot(f.W("a"));
  ASSERT_TRUE(field->IsValid());
  f.fields.clear();
  // The field still counts as changed here, so an ordinary loss of focus would run K and save.
  // Undo must drop the window without either, or the edit would be written just before it is
  // undone.
  f.filler->BeforeUndo(nullptr);
  EXPECT_EQ(f.d->doc->GetFocusAnnot(), nullptr);
  EXPECT_EQ(field->CountPDFWindows(), 0);
  EXPECT_TRUE(f.log.runs.empty());
  EXPECT_TRUE(std::find(f.fields.begin(), f.fields.end(), "save") == f.fields.end());
}

TEST(FormFiller, DropListOpensWhereThereIsRoom) {
  // The page view shows the page 1:1 (100 × 100 pixels for 100 points).
  struct row {
    const char* rect;
    float min, max;
    int below;
    float height;
  };
  // Room is measured from the field to the page edges: for "10 60 40 70" it is 60 underneath and
  // 30 on top. The flag is 0 for a list under the field and 1 for one above it. In the third row
  // 300 is cut to 140, which still exceeds the 85 left above (100 - 15), so the height is 85. In
  // the fourth, 80 fits neither 40 nor 50, so the list takes the 50 above.
  const row rows[] = {
      // A short list opens below when it fits there.
      {"10 60 40 70", 10, 30, 0, 30},
      // Not below, but above.
      {"10 5 40 15", 10, 30, 1, 30},
      // A long list is cut to 140, or its minimum when larger.
      {"10 5 40 15", 10, 300, 1, 85},
      // Neither side has room: the larger one, with its room.
      {"10 40 40 50", 10, 80, 1, 50},
      // A field partly outside the view has negative room on both sides:
      // never a negative height.
      {"10 -20 40 120", 10, 30, 0, 30},
  };
  int n = 0;
  for (const row& r : rows) {
    filler_doc f("popup_" + std::to_string(n++) + ".pdf", {Text("a", r.rect, "")});
    ASSERT_NE(f.filler, nullptr);
    test_field* field = f.Field("a");
    CPDW_Wnd* window = field->GetPDFWindow(f.view, 1);
    ASSERT_NE(window, nullptr);
    // Neither -1 is a valid answer, so an output that the call leaves unset fails the checks.
    int below = -1;
    float height = -1;
    f.filler->QueryWherePopup(window->GetAttachedData(), r.min, r.max, below, height);
    EXPECT_EQ(below, r.below) << r.rect;
    EXPECT_FLOAT_EQ(height, r.height) << r.rect;
    EXPECT_GT(height, 0) << r.rect;
  }
}

TEST(FormFiller, WindowGeometryAndCreationRecord) {
  filler_doc f("geometry.pdf",
               {Text("r90", "10 10 110 30", "/MK << /R 90 >> /DA (/Helv 0 Tf 0 g)"),
                Text("dash", "10 40 40 50", "/BS << /S /D /W 1 >> /Ff 1"),
                Text("bevel", "10 60 40 70", "/BS << /S /B /W 1 >> /DA (/Helv 9 Tf 0 g)")});
  ASSERT_NE(f.filler, nullptr);
  test_field* r90 = f.Field("r90");
  pdf_rect window = r90->GetPDFWindowRect();
  // The field is 100 wide and 20 high; a quarter turn swaps the sides, so the window is 20 wide
  // and 100 high.
  EXPECT_FLOAT_EQ(window.right - window.left, 20);
  EXPECT_FLOAT_EQ(window.top - window.bottom, 100);
  vx_gpoint corner = r90->PFFtoPDW(vx_gpoint(110, 10));
  EXPECT_NEAR(corner.x, 0, 1e-4);
  EXPECT_NEAR(corner.y, 0, 1e-4);
  PDW_CREATEPARAM cp = r90->GetCreateParam();
  // A font size of 0 in /DA asks for automatic sizing. The bevel field below has size 9 and must
  // not get the flag.
  EXPECT_TRUE(cp.dwFlags & PDWS_AUTOFONTSIZE);
  EXPECT_FALSE(cp.dwFlags & PDWS_READONLY);
  PDW_CREATEPARAM dash = f.Field("dash")->GetCreateParam();
  EXPECT_EQ(dash.nBorderStyle, PDW_BORDER_DASH);
  // The /BS entry has no /D array, so the dash falls back to 3 on, 3 off, starting at phase 0.
  EXPECT_EQ(dash.sDash.nDash, 3);
  EXPECT_EQ(dash.sDash.nGap, 3);
  EXPECT_EQ(dash.sDash.nPhase, 0);
  // Bit 1 of /Ff is the read-only flag of the field.
  EXPECT_TRUE(dash.dwFlags & PDWS_READONLY);
  PDW_CREATEPARAM bevel = f.Field("bevel")->GetCreateParam();
  EXPECT_EQ(bevel.nBorderStyle, PDW_BORDER_BEVELED);
  // A beveled border takes twice the given width, so /W 1 becomes 2.
  EXPECT_EQ(bevel.dwBorderWidth, 2);
  EXPECT_FALSE(bevel.dwFlags & PDWS_AUTOFONTSIZE);
  // Menu texts.
  const char* texts[] = {"&Undo",  "&Redo",   "Cu&t",  "&Copy",
                         "&Paste", "&Delete", "Clear", "&Select All"};
  // The texts follow the command ids in order: 32753 gives index 2, "Cu&t". The id after the last
  // one yields an empty string.
  for (int id = 32751; id <= 32758; id++)
    EXPECT_EQ(U8(r90->LoadPopupMenuString(nullptr, id)), texts[id - 32751]);
  EXPECT_EQ(U8(r90->LoadPopupMenuString(nullptr, 32759)), "");
}

// The window's upright space per rotation: the field's lower-left corner
// as it is seen turned back is the window's origin.
TEST(FormFiller, WindowSpacePerRotation) {
  struct row {
    int rotate;
    float width, height;     // of the window
    float originX, originY;  // the PDF point that maps to (0, 0)
  };
  // The field is (10, 10)-(110, 30): l 10, r 110, b 10, t 30.
  const row rows[] = {
      {0, 100, 20, 10, 10},
      {90, 20, 100, 110, 10},
      {180, 100, 20, 110, 30},
      {270, 20, 100, 10, 30},
  };
  for (const row& r : rows) {
    filler_doc f("rotate_" + std::to_string(r.rotate) + ".pdf",
                 {Text("a", "10 10 110 30", "/MK << /R " + std::to_string(r.rotate) + " >>")});
    ASSERT_NE(f.filler, nullptr);
    test_field* field = f.Field("a");
    pdf_rect window = field->GetPDFWindowRect();
    EXPECT_FLOAT_EQ(window.right - window.left, r.width) << r.rotate;
    EXPECT_FLOAT_EQ(window.top - window.bottom, r.height) << r.rotate;
    vx_gpoint origin = field->PFFtoPDW(vx_gpoint(r.originX, r.originY));
    EXPECT_NEAR(origin.x, 0, 1e-4) << r.rotate;
    EXPECT_NEAR(origin.y, 0, 1e-4) << r.rotate;
    // And back: the window's far corner is the field's opposite corner.
    vx_gpoint far = field->PDWtoPFF(vx_gpoint(r.width, r.height));
    // The opposite corner swaps both coordinates. At 90 degrees the origin is (110, 10), so the
    // window point (20, 100) maps back to (10, 30).
    EXPECT_NEAR(far.x, r.originX == 10 ? 110 : 10, 1e-4) << r.rotate;
    EXPECT_NEAR(far.y, r.originY == 10 ? 30 : 10, 1e-4) << r.rotate;
  }
}

// A focus request by widget is posted and delivered later; a widget that
// went meanwhile is never reached.
TEST(FormFiller, JumpAndFocusByWidget) {
  filler_doc f("jump.pdf", {Text("a", "10 10 40 20", ""), Text("b", "50 10 90 20", "")});
  ASSERT_NE(f.filler, nullptr);
  f.d->view->JumpAndFocusWidget(f.W("b"));
  // Still null, because the request has only been posted; the focus moves when events are
  // processed.
  EXPECT_EQ(f.d->doc->GetFocusAnnot(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.d->doc->GetFocusAnnot(), f.W("b"));
  f.d->doc->SetFocusAnnot(nullptr);
  f.d->view->JumpAndFocusWidget(f.W("a"));
  // The widget is removed between posting and delivery, so the pending request must not hold on to
  // a bare pointer to it.
  f.page->RemoveAnnot(f.W("a"));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.d->doc->GetFocusAnnot(), nullptr);
}

TEST(FormFiller, RectangleHelpers) {
  // The rectangles are built as left, right, bottom, top. Exact comparison is fine because all
  // values are small whole numbers, which floats represent exactly.
  auto same = [](const pdf_rect& a, const pdf_rect& b) {
    return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top;
  };
  EXPECT_TRUE(same(CPFF_Utils::MaxRect(pdf_rect(0, 10, 0, 10), pdf_rect(5, 20, -5, 5)),
                   pdf_rect(0, 20, -5, 10)));
  EXPECT_TRUE(same(CPFF_Utils::DeflateRect(pdf_rect(0, 10, 0, 10), 2), pdf_rect(2, 8, 2, 8)));
  // Deflating a side of 10 by 6 from both ends crosses the edges, giving 6 and 4; the result is
  // put back in order as 4 to 6 instead of staying inverted.
  EXPECT_TRUE(same(CPFF_Utils::DeflateRect(pdf_rect(0, 10, 0, 10), 6), pdf_rect(4, 6, 4, 6)));
  EXPECT_TRUE(same(CPFF_Utils::InflateRect(pdf_rect(0, 10, 0, 10), 1), pdf_rect(-1, 11, -1, 11)));
  EXPECT_EQ(CPFF_Utils::TraceObject(nullptr), 0);
}

}  // namespace
