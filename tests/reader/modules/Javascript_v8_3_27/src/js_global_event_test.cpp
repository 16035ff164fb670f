// A document's runtime with its script classes: the event state a job
// runs in and the caller's variables it changes, `global` and its store,
// the member listings, the message table and the message boxes.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "Javascript_v8_3_27/src/JS_Object.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "Javascript_v8_3_27/src/global.h"
#include "framework/base/rf_setting.h"
#include "js_test_fixture.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

using namespace jstest;

namespace {

// m_pDict is declared before m_Field because members are initialised in declaration order and the
// field's constructor is handed the dictionary. Keep that order.
class named_field {
 public:
  // The name goes into the dictionary's "T" entry, where PDF keeps a field's partial name. The
  // event test reads it back through the handler's TargetName() and SourceName().
  explicit named_field(const char* name)
      : m_pDict(new pdf_dictionary()), m_Field(nullptr, m_pDict) {
    m_pDict->SetAtString("T", name);
  }
  ~named_field() { delete m_pDict; }
  pdf_form_field* get() { return &m_Field; }

 private:
  pdf_dictionary* m_pDict;
  pdf_form_field m_Field;
};

// A reader whose message box is a spy: it keeps what it was shown and
// answers Yes.
class spy_reader : public page_reader {
 public:
  // A null message is kept as empty text, since a std::wstring can't be assigned from a null
  // pointer. The answer 4 is the value the rows of the message box test expect when the reader was
  // asked.
  int JS_AppAlert(const wchar_t* message, const wchar_t* title, unsigned type,
                  unsigned icon) override {
    calls++;
    last = message ? message : L"";
    lastIcon = icon;
    return 4;
  }
  int calls = 0;
  std::wstring last;
  unsigned lastIcon = 0;
};

class ScriptObjects : public ScriptTest {
 protected:
  // What a job leaves in the document's script state stays for later jobs on the same document.
  // One row of the global table relies on this: it sets RIZIVA.p in its script and reads it in its
  // question, which is a separate job.
  CRF_Document* ScriptDocument() {
    CRF_Document* document = NewDocument();
    Run(document, RizivaStandIn());
    return document;
  }
};

}  // namespace

// An id without a text gives an empty string instead of failing. 25612 and 25637 are the direct
// neighbours of 25613 and 25636, which do have one. The null first argument shows that the lookup
// needs no runtime.
TEST_F(ScriptObjects, MessagesOfTheTable) {
  EXPECT_EQ("", U8(JSGetStringFromID(nullptr, 25612)));
  EXPECT_EQ("", U8(JSGetStringFromID(nullptr, 25637)));
  EXPECT_EQ("Alert", U8(JSGetStringFromID(nullptr, 25613)));
  EXPECT_EQ("System is busy!", U8(JSGetStringFromID(nullptr, 25628)));
  EXPECT_EQ("Secure reading mode", U8(JSGetStringFromID(nullptr, 25636)));
}

// Two independent switches are crossed here. The reader's m_bJSAlert decides whether MsgBox
// reaches the reader, while the context's own flag decides it for Alert. In row {1, 0, 4, 1, 0}
// the boxes are shown and answer 4, but the alert is dropped.
TEST_F(ScriptObjects, MessageBoxesAndAlerts) {
  spy_reader reader;
  CRF_Document document(&reader);
  CJS_Runtime* runtime = static_cast<CJS_Runtime*>(document.GetJSRuntime());
  ASSERT_NE(runtime, nullptr);
  struct {
    int scriptAlerts;  // the reader's switch
    int contextAlerts;
    int msgBoxAnswer;
    int msgBoxCalls;
    int alertCalls;
  } rows[] = {{1, 1, 4, 1, 1}, {1, 0, 4, 1, 0}, {0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.scriptAlerts) + "/" + std::to_string(row.contextAlerts));
    reader.m_bJSAlert = row.scriptAlerts;
    // Alerts are switched per context, so a row takes a new one and releases it at the end. No
    // setting carries over to the next row.
    CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
    context->SetAlertsEnabled(row.contextAlerts);
    reader.calls = 0;
    EXPECT_EQ(row.msgBoxAnswer, CJS_EmbedObj::MsgBox(&reader, nullptr, L"m", L"t", 1, 2));
    EXPECT_EQ(row.msgBoxAnswer, CJS_Object::MsgBox(&reader, nullptr, L"m", L"t", 1, 2));
    // Both MsgBox entry points were called since the counter was reset, hence twice the row's
    // figure: 2 when the reader's switch is on, 0 when it is off.
    EXPECT_EQ(2 * row.msgBoxCalls, reader.calls);
    // Reset again so that the alert is counted apart from the two boxes before it.
    reader.calls = 0;
    CJS_EmbedObj::Alert(context, L"AE term: private");
    EXPECT_EQ(row.alertCalls, reader.calls);
    if (row.alertCalls) {
      EXPECT_EQ(L"AE term: private", reader.last);
      EXPECT_EQ(3u, reader.lastIcon);
    }
    EXPECT_TRUE(CJS_EmbedObj::IsSafeMode(context));
    EXPECT_EQ(nullptr, CJS_EmbedObj::JSGetPageView(context));
    runtime->ReleaseContext(context);
  }
  // Without a reader there is nobody to ask, and the answer is 0, the same as with the reader's
  // switch off.
  EXPECT_EQ(0, JS_MsgBox(nullptr, nullptr, L"m", L"t", 0, 0));
  // Alert texts go to the reader's box, never to the log.
  EXPECT_FALSE(LogText().contains("AE term"));
}

// An event either lends the handler the caller's variables or leaves it on storage of its own. The
// rows tell the two apart by comparing addresses, then by writing through the accessors and
// looking at the caller's side. A new kind of event needs a row stating which of the variables it
// lends.
TEST_F(ScriptObjects, EventStateReachesTheCallersVariables) {
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  named_field field("AE.AESEV"), source("AE.AEDOSE");
  CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
  CJS_EventHandler* handler = context->GetEventHandler();
  // Before any event: id 0.
  EXPECT_EQ("", U8(handler->Name()));
  EXPECT_EQ("", U8(handler->Type()));
  EXPECT_EQ(-1, handler->CommitKey());

  vx_wstring value, change;
  // The handler keeps the addresses of these locals, not copies, so they have to stay alive as
  // long as it may still be read or written through.
  bool rc = false;
  int selStart = 0, selEnd = 0;
  struct {
    const char* group;
    std::function<void()> set;
    const char* name;
    const char* type;
    int commitKey;
    bool willCommit;
    bool hasValue;  // Value() is the caller's
    bool ownRc;     // Rc() is the caller's
    bool ownChange;
    bool ownSelection;
    // Expected TargetName(): the field's name for field events, the text passed in for the
    // document open event, and empty where the event has no target.
    const char* target;
  } rows[] = {
      {"keystroke",
       [&] {
         // The end of the selection is passed before its start. Swapping the two would still
         // compile, as both are int pointers, but the address checks on SelStart() and SelEnd()
         // would fail.
         context->OnField_Keystroke(&change, L"ex", true, true, &selEnd, &selStart, true,
                                    field.get(), &value, true, true, &rc);
       },
       "Keystroke", "Field", 0, true, true, true, true, true, "AE.AESEV"},
      {"validate",
       [&] {
         context->OnField_Validate(&change, L"ex", true, false, false, field.get(), &value, &rc);
       },
       "Validate", "Field", -1, false, true, true, true, false, "AE.AESEV"},
      {"calculate", [&] { context->OnField_Calculate(source.get(), field.get(), &value, &rc); },
       "Calculate", "Field", -1, false, true, true, false, false, "AE.AESEV"},
      {"format", [&] { context->OnField_Format(field.get(), &value); }, "Format", "Field", 0, false,
       true, false, false, false, "AE.AESEV"},
      {"value change", [&] { context->OnField_Change(field.get(), &value); }, "Blur", "Field", -1,
       false, true, false, false, false, "AE.AESEV"},
      {"focus", [&] { context->OnField_Focus(true, false, field.get(), &value); }, "Focus", "Field",
       -1, false, true, false, false, false, "AE.AESEV"},
      {"mouse down", [&] { context->OnField_MouseDown(false, true, field.get()); }, "Mouse Down",
       "Field", -1, false, false, false, false, false, "AE.AESEV"},
      {"document open", [&] { context->OnDoc_Open(document, L"start"); }, "Open", "Doc", -1, false,
       false, false, false, false, "start"},
      {"screen", [&] { context->OnScreen_MouseUp(true, true, nullptr); }, "Mouse Up", "Screen", -1,
       false, false, false, false, false, ""},
      {"bookmark", [&] { context->OnBookmark_MouseUp(nullptr); }, "Mouse Up", "BookMark", -1, false,
       false, false, false, false, ""},
      {"id 40", [&] { handler->Initial(static_cast<JS_EVENT_T>(40)); }, "", "", -1, false, false,
       false, false, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.group);
    // Known starting values, different from what is written through the handler further down. A
    // variable that the event did not lend must still hold them afterwards: "12", "3", true and 4.
    value = L"12";
    change = L"3";
    rc = true;
    selStart = 4;
    selEnd = 6;
    // A first event leaves something behind; the second clears it.
    context->OnField_Keystroke(nullptr, L"old", true, true, nullptr, nullptr, true, source.get(),
                               nullptr, true, true, nullptr);
    // The event just fired was given null for the result and the change text, so these two writes
    // land in the handler's own storage. They are the leftovers that the row's event has to clear,
    // as the checks on Rc() and Change() below require.
    handler->Rc() = true;
    handler->Change() = L"left over";
    row.set();
    EXPECT_EQ(row.name, U8(handler->Name()));
    EXPECT_EQ(row.type, U8(handler->Type()));
    EXPECT_EQ(row.commitKey, handler->CommitKey());
    EXPECT_EQ(row.willCommit, handler->WillCommit());
    EXPECT_EQ(row.target, U8(handler->TargetName()));
    // Addresses are compared, not contents: a handler holding an equal copy would pass a
    // comparison of values, yet a script's change would never get back to the caller.
    EXPECT_EQ(row.hasValue, handler->Value() == &value);
    if (!row.hasValue) {
      EXPECT_EQ(nullptr, handler->Value());
    }
    EXPECT_EQ(row.ownRc, &handler->Rc() == &rc);
    EXPECT_EQ(row.ownChange, &handler->Change() == &change);
    EXPECT_EQ(row.ownSelection, &handler->SelStart() == &selStart);
    EXPECT_EQ(row.ownSelection, &handler->SelEnd() == &selEnd);
    if (!row.ownRc) {
      EXPECT_FALSE(handler->Rc());
    }
    if (!row.ownChange) {
      EXPECT_EQ("", U8(handler->Change()));
    }
    // Only keystroke and validate carry a second change text.
    EXPECT_EQ(row.ownChange ? "ex" : "", U8(handler->ChangeEx()));
    // Writes through the accessors reach the caller's variables.
    if (handler->Value()) *handler->Value() = L"written";
    // In the keystroke row these writes turn the caller's rc to false, change to "c" and selStart
    // to 1. In the focus row only the value is lent, so rc stays true, change stays "3" and
    // selStart stays 4.
    handler->Rc() = false;
    handler->Change() = L"c";
    handler->SelStart() = 1;
    EXPECT_EQ(row.hasValue ? "written" : "12", U8(value));
    EXPECT_EQ(row.ownRc ? false : true, rc);
    EXPECT_EQ(row.ownChange ? "c" : "3", U8(change));
    EXPECT_EQ(row.ownSelection ? 1 : 4, selStart);
    {
      // Real Field objects now; a document without a file binds none.
      v8::Isolate* isolate = runtime->GetIsolate();
      // Source() and Target_Field() produce script objects, so V8 must be entered first: the lock
      // before the isolate, then a handle scope, then the context. The enclosing block undoes this
      // in reverse order before the next row fires its event.
      v8::Locker locker(isolate);
      v8::Isolate::Scope isolateScope(isolate);
      v8::HandleScope scope(isolate);
      v8::Context::Scope contextScope(runtime->NewJSContext());
      EXPECT_NE(nullptr, handler->Source());
      // Both are expected to be non-null for all rows, including the screen and bookmark events
      // that were given no field at all.
      EXPECT_NE(nullptr, handler->Target_Field());
    }
  }
  // The flags each group carries.
  context->OnField_Keystroke(&change, L"ex", true, true, &selEnd, &selStart, true, field.get(),
                             &value, false, true, &rc);
  EXPECT_TRUE(handler->KeyDown() && handler->Modifier() && handler->Shift() &&
              handler->FieldFull());
  EXPECT_EQ("ex", U8(handler->ChangeEx()));
  context->OnField_Calculate(source.get(), field.get(), &value, &rc);
  EXPECT_EQ("AE.AEDOSE", U8(handler->SourceName()));
  // The keystroke above had set these three. A calculate event carries none of them, so they must
  // be back to false instead of surviving from the event before.
  EXPECT_FALSE(handler->KeyDown() || handler->Modifier() || handler->Shift());
  // A null source must give an empty name, not the "AE.AEDOSE" left by the previous calculation.
  context->OnField_Calculate(nullptr, field.get(), &value, &rc);
  EXPECT_EQ("", U8(handler->SourceName()));
  context->OnDoc_WillSave(document);
  EXPECT_EQ(document, handler->GetTargetDocument());
  // A field event after a document event drops the target document, so a handler can't report a
  // document that belongs to an earlier event.
  context->OnField_Blur(false, false, field.get(), &value);
  EXPECT_EQ(nullptr, handler->GetTargetDocument());
  // Released last, because the handler was obtained from this context and is used up to here.
  runtime->ReleaseContext(context);
}

// The rows share one document and build on each other, so their order matters. The variable a from
// the first row is used again by the rows on hasOwnProperty and setPersistent, and d passes
// through three rows: deleted, then refused a flag change, then assigned again. Add new rows with
// names of their own, or at the end.
TEST_F(ScriptObjects, GlobalKeepsVariablesPerDocument) {
  CRF_Document* first = ScriptDocument();
  CRF_Document* other = ScriptDocument();
  struct {
    const char* name;
    const wchar_t* script;  // a job of its own, before the question
    const wchar_t* question;
    // The answer as text. An array is joined with commas, so two true results read "true,true".
    const char* want;
  } rows[] = {
      {"a number persists into a later run", L"global.a = 5;", L"global.a + 1", "6"},
      {"a name never assigned reads null", L"", L"global.never === null", "true"},
      {"a string then a number", L"global.s = 'x'; global.s = 7;", L"typeof global.s + global.s",
       "number7"},
      {"a string keeps its text", L"global.t = 'caf\u00e9 \U0001F600';", L"global.t",
       "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"booleans and null", L"global.b = false; global.n = null;",
       L"[global.b === false, global.n === null]", "true,true"},
      {"delete leaves no value", L"global.d = 1; global.setPersistent('d', true); delete global.d;",
       L"global.d", "undefined"},
      {"a deleted name cannot be made persistent", L"global.setPersistent('d', false);",
       L"global.d", "undefined"},
      {"reassigning revives the old flag", L"global.d = 2;", L"global.d", "2"},
      {"undefined deletes too", L"global.u = 1; global.u = undefined;", L"global.u", "undefined"},
      {"a Date leaves the old value", L"global.when = 'then'; global.when = new Date(0);",
       L"global.when", "then"},
      {"a Date on a new name stores nothing", L"global.fresh = new Date(0);",
       L"global.fresh === null", "true"},
      {"objects by reference", L"var o = {k: 1}; global.o = o; o.k = 2; global.arr = [1, 2];",
       L"global.o.k + '/' + global.arr.length", "2/2"},
      {"members come first", L"",
       L"[typeof global.setPersistent, global.hasOwnProperty('a'), String(global)]",
       "function,true,[object Object]"},
      {"setPersistent answers undefined",
       L"RIZIVA.p = [global.setPersistent('a', true), global.setPersistent('absent', true), "
       L"global.setPersistent('u', true), global.setPersistent('a')];",
       L"RIZIVA.p.map(String)", "undefined,undefined,undefined,undefined"},
      {"the method cannot be replaced", L"global.setPersistent = 5;",
       L"typeof global.setPersistent", "function"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool ok = false;
    // A row with an empty script asks its question straight away, against what the earlier rows
    // left behind.
    if (*row.script) {
      Run(first, row.script, &ok);
      // Even the rows whose assignment or setPersistent call has no effect must finish as
      // successful jobs.
      EXPECT_TRUE(ok);
    }
    EXPECT_EQ(row.want, Ask(first, row.question));
  }
  // The flags as setPersistent left them.
  CJS_Runtime* runtime = Runtime(first);
  {
    v8::Isolate* isolate = runtime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    // The way from script to native state: the definition id of "global" gives its static object,
    // the object's private pointer is the CJS_Object wrapper, and the wrapper's embedded object is
    // the global_alternate that holds the variables.
    v8::Local<v8::Object> object = JS_GetStaticObj(isolate, JS_GetObjDefnID(isolate, L"global"));
    CJS_Object* wrapper = static_cast<CJS_Object*>(JS_GetPrivate(object));
    ASSERT_NE(wrapper, nullptr);
    global_alternate* native = static_cast<global_alternate*>(wrapper->GetEmbedObject());
    // Set by setPersistent('a', true). The later call with the second argument left out did not
    // clear it.
    EXPECT_TRUE(native->GetVariable("a")->bPersistent);
    // The call setPersistent('d', false) came while d was deleted and so changed nothing. The
    // assignment of 2 then brought the variable back with its flag still true.
    EXPECT_TRUE(native->GetVariable("d")->bPersistent);  // set before the delete
    EXPECT_FALSE(native->GetVariable("s")->bPersistent);
    // Asking for a flag on a name that was never assigned must not create a variable.
    EXPECT_EQ(nullptr, native->GetVariable("absent"));
  }
  // No other document sees them, before or after the first closes; nothing
  // reached the shared store.
  EXPECT_EQ("true,true", Ask(other, L"[global.a === null, global.o === null]"));
  CJS_RuntimeFactory* factory = dynamic_cast<CJS_RuntimeFactory*>(m_pApp->GetJSRuntimeFactory());
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(factory->GetGlobalData(), nullptr);
  // Still empty although a and d are flagged persistent: setting the flag alone writes nothing to
  // the shared store.
  EXPECT_EQ(0, factory->GetGlobalData()->GetSize());
  // This closes the first document, so the pointers first and runtime must not be used from here
  // on.
  m_Documents.erase(m_Documents.begin());
  EXPECT_EQ("true", Ask(other, L"global.a === null"));
  CRF_Document* later = ScriptDocument();
  EXPECT_EQ("true", Ask(later, L"global.a === null"));
  // Every failure was silent: no exception, no log line, no page event.
  EXPECT_TRUE(ScriptLogLines().isEmpty()) << ScriptLogLines().size();
  EXPECT_TRUE(m_pReader->events.isEmpty()) << m_pReader->events.join(",").toStdString();
}

// The store is filled before the document exists, so the document's global has something to start
// from. From then on it works on its own values: visits becomes 4 in the script and stays 3 in the
// store.
TEST_F(ScriptObjects, GlobalStartsFromTheStoreItFindsAndReleasesIt) {
  CJS_RuntimeFactory* factory = dynamic_cast<CJS_RuntimeFactory*>(m_pApp->GetJSRuntimeFactory());
  ASSERT_NE(factory, nullptr);
  // Paired with the ReleaseGlobalData() at the end, after which the factory must have no store
  // left. The pointer is of no use beyond that call.
  CJS_GlobalData* data = factory->NewGlobalData(m_pReader.get());
  data->SetGlobalVariableNumber("visits", 3);
  data->SetGlobalVariablePersistent("visits", 1);
  data->SetGlobalVariableString("site", "Berlin");
  CJS_GlobalVariableArray members;
  CJS_KeyValue* member = new CJS_KeyValue();
  member->sKey = "dose";
  member->nType = JS_GLOBALDATA_TYPE_NUMBER;
  member->dData = 2.5;
  members.Add(member);
  data->SetGlobalVariableObject("record", members);
  {
    CRF_Document* document = ScriptDocument();
    EXPECT_EQ("3,Berlin,2.5", Ask(document, L"[global.visits, global.site, global.record.dose]"));
    Run(document, L"global.visits = 4;");
    // The document is closed before the store is checked, so that a write made on closing would be
    // noticed as well.
    m_Documents.clear();
  }
  // The store is as it was: the document wrote nothing back.
  EXPECT_EQ(3, data->GetGlobalVariable("visits")->data.dData);
  factory->ReleaseGlobalData();
  EXPECT_EQ(nullptr, factory->GetGlobalData());
}

// Committing writes every variable of a document's global into the store
// with the persistent flag its scripts set in earlier runs; objects are
// flattened (arrays by index, nothing for undefined, dates or an object
// inside itself), deleted variables leave the store.
TEST_F(ScriptObjects, CommitFlattensObjectsAndKeepsTheFlags) {
  CJS_RuntimeFactory* factory = dynamic_cast<CJS_RuntimeFactory*>(m_pApp->GetJSRuntimeFactory());
  ASSERT_NE(factory, nullptr);
  CJS_GlobalData* data = factory->NewGlobalData(m_pReader.get());
  // Planted in the store beforehand. The script sets global.gone to undefined, and only an entry
  // that already exists can show that committing removes it.
  data->SetGlobalVariableString("gone", "old");
  CRF_Document* document = ScriptDocument();
  bool ok = false;
  Run(document,
      L"global.n = 5; global.s = 'x\u00e9'; global.b = true; global.z = null;"
      L"var o = {a: 1, t: 'y', inner: {q: false}, u: undefined, d: new Date(0), arr: [7, 'w']};"
      L"o.self = o; o.inner.back = o; global.o = o; global.gone = undefined;",
      &ok);
  ASSERT_TRUE(ok);
  // A later run sets the flags.
  Run(document, L"global.setPersistent('n', true); global.setPersistent('o', true);", &ok);
  ASSERT_TRUE(ok);

  CJS_Runtime* runtime = Runtime(document);
  v8::Isolate* isolate = runtime->GetIsolate();
  // Held for the rest of the test, since the commit has to read the properties of live script
  // objects such as o.
  v8::Locker locker(isolate);
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope scope(isolate);
  v8::Context::Scope contextScope(runtime->NewJSContext());
  v8::Local<v8::Object> object = JS_GetStaticObj(isolate, JS_GetObjDefnID(isolate, L"global"));
  CJS_Object* wrapper = static_cast<CJS_Object*>(JS_GetPrivate(object));
  ASSERT_NE(wrapper, nullptr);
  global_alternate* native = static_cast<global_alternate*>(wrapper->GetEmbedObject());
  // The rest of the test inspects data, so it is only meaningful if the document's global commits
  // to that same store.
  ASSERT_EQ(data, native->GetGlobalData());
  ASSERT_TRUE(native->CommitGlobalPersisitentVariables());

  EXPECT_EQ(-1, data->FindGlobalVariable("gone"));
  struct row {
    const char* name;
    int type;
    int persistent;
  } rows[] = {{"n", JS_GLOBALDATA_TYPE_NUMBER, 1},
              {"s", JS_GLOBALDATA_TYPE_STRING, 0},
              {"b", JS_GLOBALDATA_TYPE_BOOLEAN, 0},
              {"z", JS_GLOBALDATA_TYPE_NULL, 0},
              {"o", JS_GLOBALDATA_TYPE_OBJECT, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CJS_GlobalData_Element* element = data->GetGlobalVariable(r.name);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(r.type, element->data.nType);
    EXPECT_EQ(r.persistent, element->bPersistent);
  }
  EXPECT_EQ(5, data->GetGlobalVariable("n")->data.dData);
  // Strings are stored as UTF-8: the single character U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ("x\xc3\xa9", std::string(data->GetGlobalVariable("s")->data.sData.c_str()));
  EXPECT_TRUE(data->GetGlobalVariable("b")->data.bData);

  // The object, as name=type pairs (nested in brackets).
  std::function<std::string(const CJS_GlobalVariableArray&)> describe =
      [&](const CJS_GlobalVariableArray& list) {
        std::string out;
        for (int i = 0; i < list.Count(); i++) {
          const CJS_KeyValue* kv = list.GetAt(i);
          out += std::string(kv->sKey.c_str()) + "=";
          switch (kv->nType) {
            case JS_GLOBALDATA_TYPE_NUMBER:
              // The cast drops any fraction, which is enough for the whole numbers used here, 1
              // and 7.
              out += std::to_string((int)kv->dData);
              break;
            case JS_GLOBALDATA_TYPE_BOOLEAN:
              out += kv->bData ? "true" : "false";
              break;
            case JS_GLOBALDATA_TYPE_STRING:
              out += "'" + std::string(kv->sData.c_str()) + "'";
              break;
            case JS_GLOBALDATA_TYPE_NULL:
              out += "null";
              break;
            case JS_GLOBALDATA_TYPE_OBJECT:
              // The lambda calls itself for nested lists. That is why it is held in a
              // std::function, whose name it can capture by reference.
              out += "[" + describe(kv->objData) + "]";
              break;
          }
          out += ";";
        }
        return out;
      };
  // Missing on purpose are u (undefined), d (a date), and self and inner.back, which both lead
  // back to o. Leaving those two out is what ends the flattening. The array arr appears as an
  // object with the keys 0 and 1.
  EXPECT_EQ("a=1;t='y';inner=[q=false;];arr=[0=7;1='w';];",
            describe(data->GetGlobalVariable("o")->data.objData));

  // Only the persistent ones are laid out for the file: n (o has no
  // record of its own but is counted).
  const vx_string laid = data->SaveGlobalPersisitentVariables();
  // The header takes 12 bytes, so this must hold before the bytes at 4 and 8 are read.
  ASSERT_GE(laid.GetLength(), 12);
  // Low byte of the little-endian record count. One byte is enough for a count of 2.
  EXPECT_EQ(2, (unsigned char)laid.c_str()[4]);
  // Low byte of the body length, made up of n alone: 4 bytes for the name's length, 1 for the
  // name, 2 for the type and 8 for the number, 15 in all.
  EXPECT_EQ(4 + 1 + 2 + 8, (unsigned char)laid.c_str()[8]);
  factory->ReleaseGlobalData();
}

TEST_F(ScriptObjects, ARunawayLoopOverGlobalIsStopped) {
  // Set before the document and its job exist, and kept short, because nothing else ends the loop
  // below.
  m_pApp->GetSetting()->SetFloat("app.javascript.job.timelimit", 0.3f);
  CRF_Document* document = ScriptDocument();
  // Starts as true, so the check after the run proves that Run reported the failure.
  bool ok = true;
  vx_wstring info = Run(document, L"while (true) { global.n = (global.n || 0) + 1; }", &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(std::string::npos, U8(info).find("was stopped")) << U8(info);
  // No watchdog may stay armed once the job has been stopped, or it could strike a later job that
  // did nothing wrong.
  EXPECT_EQ(0, CJS_Watchdog::Get()->ArmedCount());
  // The document still runs scripts after the stop, and the values assigned before it are kept.
  // The first pass read null, took 0 instead and stored 1.
  EXPECT_EQ("true", Ask(document, L"global.n > 0"));
}

TEST_F(ScriptObjects, MemberListings) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  vx_objectarray_tmpl<vx_wstring> list;
  runtime->GetObjectMethods(L"global", list);
  ASSERT_EQ(1, list.GetSize());
  EXPECT_EQ("setPersistent", U8(list[0]));
  runtime->GetObjectProps(L"global", list);
  runtime->GetObjectConsts(L"global", list);
  runtime->GetObjectMethods(L"Document", list);
  runtime->GetObjectMethods(L"Field", list);
  // Appended after what the list held: 40 Document and 29 Field methods.
  ASSERT_EQ(1 + 40 + 29, list.GetSize());
  EXPECT_EQ("addAnnot", U8(list[1]));
  // The last of 70 entries: index 0 is setPersistent, 1 to 40 are the Document methods and 41 to
  // 69 the Field methods. Since the two calls for global's properties and constants lie in
  // between, this also shows that they added nothing.
  EXPECT_EQ("getDSName", U8(list[69]));
  vx_objectarray_tmpl<vx_wstring> props;
  runtime->GetObjectProps(L"Document", props);
  runtime->GetObjectProps(L"Field", props);
  runtime->GetObjectMethods(L"app", props);
  runtime->GetObjectProps(L"app", props);
  runtime->GetObjectMethods(L"AJAX", props);
  runtime->GetObjectConsts(L"font", props);
  // 31 and 55 properties, app's 27 methods and 12 properties, AJAX's two
  // methods, font's 14 constants.
  ASSERT_EQ(31 + 55 + 27 + 12 + 2 + 14, props.GetSize());
  EXPECT_EQ("ADBE", U8(props[0]));
  // Field's 55 properties follow the 31 of Document and so take up indexes 31 to 85. This is the
  // last of them.
  EXPECT_EQ("source", U8(props[31 + 54]));
  JSMethodSpec* methods = nullptr;
  // An impossible count, so that GetMethods has to fill it in.
  int count = -1;
  CJS_Global::GetMethods(methods, count);
  EXPECT_EQ(1, count);
  EXPECT_EQ(2u, methods[0].nParamNum);
}

namespace {

// Python's reading of a laid-out buffer: tag, version, count, length, then
// each record's name, type and value.
std::string PythonReads(const vx_string& buffer) {
  std::string path = vxtest::ScratchDir() + "/globals.bin";
  FILE* file = fopen(path.c_str(), "wb");
  // EXPECT with an early return, as the ASSERT macros of googletest can only be used in functions
  // that return void.
  EXPECT_NE(file, nullptr);
  if (!file) return std::string();
  // Written by length, since the lengths and numbers in the buffer contain zero bytes at which a
  // string function would stop.
  fwrite(buffer.c_str(), 1, buffer.GetLength(), file);
  fclose(file);
  // The program is passed to the shell in double quotes, so its own strings use single quotes
  // only. The path is pasted in unescaped and must contain neither kind.
  std::string command =
      "python3 -c \"\nimport struct,sys\nb=open('" + path +
      "','rb').read()\ntag,ver,count,length=struct.unpack('<2sHII',b[:12])\n"
      "out=[tag.decode(),str(ver),str(count),str(length),str(len(b))]\np=12\n"
      "while p<len(b):\n"
      "  (n,)=struct.unpack('<I',b[p:p+4]);name=b[p+4:p+4+n].decode();p+=4+n\n"
      "  (t,)=struct.unpack('<H',b[p:p+2]);p+=2\n"
      "  if t==0: (v,)=struct.unpack('<d',b[p:p+8]);p+=8;v=repr(v)\n"
      "  elif t==1: (v,)=struct.unpack('<H',b[p:p+2]);p+=2;v=str(v)\n"
      "  elif t==2: (m,)=struct.unpack('<I',b[p:p+4]);v=b[p+4:p+4+m].decode();p+=4+m\n"
      "  else: v=''\n"
      "  out.append(name+':'+str(t)+':'+v)\nprint(' '.join(out))\n\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "python3 is needed";
  std::string out;
  char chunk[4096];
  size_t n;
  while (pipe && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  // Python exits with an error when a record is cut short, because struct.unpack refuses too few
  // bytes. A non-zero status therefore also points to a bad layout, not just to a missing
  // interpreter.
  int status = pipe ? pclose(pipe) : -1;
  EXPECT_EQ(0, status) << "python3 failed";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

TEST_F(ScriptObjects, StoreNamesRecordsAndLayout) {
  CJS_GlobalData data(nullptr);
  EXPECT_EQ(L"SDK_JsGlobal.Data", std::wstring(data.GetFileName().c_str()));
  // Setting trims the name, so this is stored as "total". FindGlobalVariable does not trim and
  // misses " total", whereas DeleteGlobalVariable below does and finds it.
  data.SetGlobalVariableNumber("  total ", 3);
  EXPECT_EQ(0, data.FindGlobalVariable("total"));
  EXPECT_EQ(-1, data.FindGlobalVariable(" total"));
  data.SetGlobalVariableNumber("   ", 1);  // nothing left of the name
  EXPECT_EQ(1, data.GetSize());
  EXPECT_FALSE(data.SetGlobalVariablePersistent("never", 1));
  EXPECT_FALSE(data.SetGlobalVariablePersistent(" ", 1));
  EXPECT_FALSE(data.DeleteGlobalVariable("never"));
  // A string setter on a number changes its type; the number stays behind.
  data.SetGlobalVariableString("total", "x");
  EXPECT_EQ(JS_GLOBALDATA_TYPE_STRING, data.GetAt(0)->data.nType);
  EXPECT_EQ(3, data.GetAt(0)->data.dData);
  EXPECT_EQ(0, data.GetAt(0)->bPersistent);
  EXPECT_TRUE(data.DeleteGlobalVariable(" total"));
  EXPECT_EQ(0, data.GetSize());

  // A deep copy of a list of two, one an object of three.
  CJS_GlobalVariableArray source, copy;
  CJS_KeyValue* plain = new CJS_KeyValue();
  plain->sKey = "p";
  source.Add(plain);
  CJS_KeyValue* nested = new CJS_KeyValue();
  nested->sKey = "o";
  nested->nType = JS_GLOBALDATA_TYPE_OBJECT;
  for (int i = 0; i < 3; i++) nested->objData.Add(new CJS_KeyValue());
  source.Add(nested);
  copy.Copy(source);
  ASSERT_EQ(2, copy.Count());
  EXPECT_EQ(3, copy.GetAt(1)->objData.Count());
  // Different element pointers at the same index show that the nested entry was duplicated too.
  // With shared pointers, a change to one list would show up in the other.
  EXPECT_NE(source.GetAt(1), copy.GetAt(1));

  // The 13-byte record of "a" = "xy".
  CJS_KeyValue a;
  a.sKey = "a";
  a.nType = JS_GLOBALDATA_TYPE_STRING;
  a.sData = "xy";
  vx_binary_buf record;
  data.MakeByteString(a.sKey, &a, record);
  EXPECT_EQ(13u, record.GetSize());

  // Header, count and length as Python reads them; the buffer is in the
  // clear, and only persistent variables count.
  data.SetGlobalVariableString("a", "xy");
  data.SetGlobalVariablePersistent("a", 1);
  data.SetGlobalVariableNumber("n", 1.5);
  data.SetGlobalVariablePersistent("n", 1);
  data.SetGlobalVariableBoolean("b", true);
  data.SetGlobalVariablePersistent("b", 1);
  data.SetGlobalVariableNull("z");
  data.SetGlobalVariablePersistent("z", 1);
  // Never flagged, so it appears neither in the count nor in the body.
  data.SetGlobalVariableNumber("transient", 9);
  data.SetGlobalVariableObject("obj", source);
  data.SetGlobalVariablePersistent("obj", 1);
  vx_string buffer = data.SaveGlobalPersisitentVariables();
  EXPECT_EQ("QZ", std::string(buffer.c_str(), 2));
  // 13 + (4+1+2+8) + (4+1+2+2) + (4+1+2) + 0 for the object, which counts.
  EXPECT_EQ("QZ 2 5 44 56 a:2:xy n:0:1.5 b:1:1 z:4:", PythonReads(buffer));

  // A record that would pass 4088 bytes is left out alone (scripts are
  // refused such a value before it gets here); the records after it that
  // fit are kept, never dropped with it.
  CJS_GlobalData big(nullptr);
  std::string filler(2000, 'v');
  for (const char* name : {"f1", "f2", "f3", "small"}) {
    // strcmp returns 0 only for "small", which gets the one-letter text; the three others get the
    // filler.
    big.SetGlobalVariableString(name, strcmp(name, "small") ? filler.c_str() : "s");
    big.SetGlobalVariablePersistent(name, 1);
  }
  // Each filler record: 4 + 2 + 2 + 4 + 2000 = 2012 bytes; two fit, and
  // "small" (4 + 5 + 2 + 4 + 1 = 16 bytes) after them.
  std::string read = PythonReads(big.SaveGlobalPersisitentVariables());
  // f1 and f2 take 4024 bytes, and f3 would bring that to 6036, past 4088. With "small" the body
  // is 4040 bytes, 4052 with the header. The count is 3, so a record left out for its size is not
  // counted, unlike the object above.
  EXPECT_EQ(0u, read.find("QZ 2 3 4040 4052 f1:2:")) << read.substr(0, 40);
  EXPECT_EQ(std::string::npos, read.find("f3:"));
  EXPECT_NE(std::string::npos, read.find("small:2:s")) << read.substr(read.size() - 40);
}
