// The script module, the runtime factory, a document's runtime and its
// contexts: jobs under the document's lock, their answers, and how errors
// reach the log and the page.
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#include "Javascript_v8_3_27/js_engine.h"
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Define.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_action_handler.h"
#include "framework/reader/rf_modules.h"
#include "js_test_fixture.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"

using namespace jstest;

namespace {

// A form field of a given full name.
class named_field {
 public:
  // The name is written after m_Field has been built on the dictionary, so it reaches only code
  // that looks up T in the dictionary later. The string goes in whole: "group.A" stands as one
  // entry, with no parent field behind it.
  explicit named_field(const char* name)
      : m_pDict(new pdf_dictionary()), m_Field(nullptr, m_pDict) {
    m_pDict->SetAtString("T", name);
  }
  // The dictionary belongs to this object, so the pointer from get() is good only while the
  // named_field lives. The trials keep it on the stack beside the contexts that use it.
  ~named_field() { delete m_pDict; }
  pdf_form_field* get() { return &m_Field; }

 private:
  // Must stay declared before m_Field: members are initialised in declaration order, and the
  // field's constructor is handed this pointer.
  pdf_dictionary* m_pDict;
  pdf_form_field m_Field;
};

// A native function `nested()` in the document's context that runs `job`
// while the script that calls it is still running.
struct nested_call {
  // Read at the moment a script calls nested(), not when the function is installed, so a trial can
  // install once and put in another job for each row.
  std::function<void()> job;
};

// The External carries the nested_call's address. The job runs on the script's own thread, inside
// the script's call, and since no return value is set, the script gets undefined. A job has to be
// assigned before a script calls nested(), as calling an empty std::function throws.
void NestedCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  static_cast<nested_call*>(info.Data().As<v8::External>()->Value())->job();
}

// The engine keeps only the raw address of `call`, so the caller's nested_call has to live as long
// as scripts of this runtime may call nested(). The lock, isolate scope and handle scope come
// first because the local handles below need all three.
void InstallNested(CJS_Runtime* runtime, nested_call* call) {
  v8::Isolate* isolate = runtime->GetIsolate();
  v8::Locker locker(isolate);
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope scope(isolate);
  // Despite the name, this gives the context the document's jobs run in: what is set on its global
  // object here is found by later scripts of the same runtime.
  v8::Local<v8::Context> context = runtime->NewJSContext();
  v8::Context::Scope contextScope(context);
  // ToLocalChecked and Check end the program if the function cannot be made or set, so a failed
  // installation cannot pass for a script error later.
  v8::Local<v8::Function> function =
      v8::FunctionTemplate::New(isolate, NestedCallback, v8::External::New(isolate, call))
          ->GetFunction(context)
          .ToLocalChecked();
  context->Global()->Set(context, WSToJSString(isolate, L"nested"), function).Check();
}

class ScriptModule : public ScriptTest {};
class ScriptRuntime : public ScriptTest {};
class ScriptJobs : public ScriptTest {
 protected:
  // A document whose jobs stop after 0.3 s, its runtime started by a
  // script of the trial's and the nested call installed.
  CJS_Runtime* StoppingRuntime(CRF_Document** document, nested_call* call) {
    // Set before the document and its runtime exist, so that the limit is already there whenever
    // the runtime comes to read it. 0.3 s is short enough for quick trials and long enough for the
    // ordinary scripts that run in between.
    m_pApp->GetSetting()->SetFloat("app.javascript.job.timelimit", 0.3f);
    *document = NewDocument();
    CJS_Runtime* runtime = Runtime(*document);
    Run(*document, RizivaStandIn());
    InstallNested(runtime, call);
    return runtime;
  }
};

}  // namespace

// Before any document asks for a runtime the factory exists but its engine does not run. The
// checks before the first GetJSRuntime() therefore have to stay ahead of it, since the start is
// not undone within the trial.
TEST_F(ScriptModule, OneFactoryPerApplicationAndOneEngineStart) {
  IRF_JSRuntimeFactory* factory = m_pApp->GetJSRuntimeFactory();
  ASSERT_NE(factory, nullptr);
  CJS_RuntimeFactory* real = dynamic_cast<CJS_RuntimeFactory*>(factory);
  ASSERT_NE(real, nullptr);
  CJS_Module* module = CJS_Module::GetModule(m_pReader.get());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(vx_string("JavaScript"), module->GetModuleName());
  // Loading the modules again, and a second reader, keep the factory.
  m_pReader->LoadModules();
  {
    // The second reader ends with this block, so the check after it also shows that a reader's end
    // does not take the application's factory along.
    page_reader second;
    EXPECT_EQ(factory, m_pApp->GetJSRuntimeFactory());
  }
  EXPECT_EQ(factory, m_pApp->GetJSRuntimeFactory());
  module = CJS_Module::GetModule(m_pReader.get());  // the reload made a new one
  ASSERT_NE(module, nullptr);
  // Notifications change nothing.
  module->OnActivateApp(1);
  module->OnSettingChanged(nullptr);
  EXPECT_FALSE(real->IsEngineStarted());
  // Deleting a null runtime has to be harmless even while the engine has not been started.
  real->DeleteJSRuntime(nullptr);

  CRF_Document* first = NewDocument();
  ASSERT_NE(first->GetJSRuntime(), nullptr);
  EXPECT_TRUE(real->IsEngineStarted());
  EXPECT_TRUE(JS_EngineStarted());
  EXPECT_EQ(first->GetJSRuntime(), first->GetJSRuntime());  // one per document
  CRF_Document* second = NewDocument();
  EXPECT_NE(first->GetJSRuntime(), second->GetJSRuntime());
}

// The shared data is counted by its users. Two NewGlobalData calls make two users: the first
// release leaves the object in place, the second drops it and GetGlobalData answers null. The
// fresh object is compared with null only, because an allocator may hand out the old address
// again.
TEST_F(ScriptModule, GlobalDataIsSharedAndGoesWithItsLastUser) {
  CJS_RuntimeFactory* factory = dynamic_cast<CJS_RuntimeFactory*>(m_pApp->GetJSRuntimeFactory());
  ASSERT_NE(factory, nullptr);
  CJS_GlobalData* data = factory->NewGlobalData(m_pReader.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, factory->NewGlobalData(nullptr));  // shared, reader ignored
  factory->ReleaseGlobalData();
  EXPECT_EQ(data, factory->GetGlobalData());
  factory->ReleaseGlobalData();
  EXPECT_EQ(nullptr, factory->GetGlobalData());
  CJS_GlobalData* fresh = factory->NewGlobalData(m_pReader.get());
  EXPECT_NE(nullptr, fresh);
  factory->ReleaseGlobalData();
  EXPECT_EQ(nullptr, factory->GetGlobalData());
}

TEST_F(ScriptRuntime, EachDocumentHasItsOwnGlobals) {
  CRF_Document* a = NewDocument();
  CRF_Document* b = NewDocument();
  Run(a, L"var shared = 'from a'; this.other = 1;");
  CJS_Runtime* rb = Runtime(b);
  IRF_JSContext* context = rb->NewContext();
  vx_wstring info, text;
  // Only b gets the RIZIVA object, which EvalScriptString needs to hand back an answer. It may
  // come after NewContext, because the runtime's contexts share one set of globals.
  Run(b, RizivaStandIn());
  // typeof on a name that was never declared gives 'undefined' instead of throwing, so two missing
  // globals join to "undefinedundefined". If a's variables leaked into b, the text would hold
  // "string" or "number" instead.
  EXPECT_TRUE(context->EvalScriptString(L"RIZIVA.result.ret_val = typeof shared + typeof other;",
                                        info, text));
  EXPECT_EQ(vx_wstring(L"undefinedundefined"), text);
  rb->ReleaseContext(context);
  EXPECT_NE(Runtime(a)->GetIsolate(), Runtime(b)->GetIsolate());
}

// The runtimes are asked of the factory directly, not through the document, so each has to be
// given back with DeleteJSRuntime. The live object count taken before the loop must be reached
// again, which shows that a runtime's end frees the script objects made for it.
TEST_F(ScriptRuntime, HundredRuntimesMadeAndDropped) {
  IRF_JSRuntimeFactory* factory = m_pApp->GetJSRuntimeFactory();
  CRF_Document* document = NewDocument();
  int objects = CJS_Object::GetLiveCount();
  for (int i = 0; i < 100; i++) {
    IRF_JSRuntime* runtime = factory->NewJSRuntime(document);
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    EXPECT_TRUE(context->RunScript(
        L"var list = []; for (var i = 0; i < 100; i++) list.push({i: i});", info));
    runtime->ReleaseContext(context);
    factory->DeleteJSRuntime(runtime);
  }
  EXPECT_EQ(objects, CJS_Object::GetLiveCount());
}

TEST_F(ScriptRuntime, ContextsFormAStack) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  EXPECT_EQ(nullptr, runtime->GetCurrentContext());
  IRF_JSContext* first = runtime->NewContext();
  IRF_JSContext* second = runtime->NewContext();
  EXPECT_EQ(second, runtime->GetCurrentContext());
  // The first context lies below the second. Releasing it removes that very context and not the
  // top one, so the second stays current.
  runtime->ReleaseContext(first);
  EXPECT_EQ(second, runtime->GetCurrentContext());
  // Foreign and null contexts are ignored; the caller keeps them.
  CJS_Context foreign(runtime);
  runtime->ReleaseContext(&foreign);
  runtime->ReleaseContext(nullptr);
  EXPECT_EQ(second, runtime->GetCurrentContext());
  runtime->ReleaseContext(second);
  EXPECT_EQ(nullptr, runtime->GetCurrentContext());
  // Contexts still out when the runtime ends go with it.
  runtime->NewContext();
}

TEST_F(ScriptRuntime, EventsInLoop) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  // Writes the chain in order as target name, slash and event number. A Calculate of A reads "A/20
  // ", a Validate of C reads "C/19 ", each with a closing blank.
  auto list = [runtime]() {
    std::string text;
    for (const CJS_FieldEvent* node = runtime->GetEventsInLoop(); node; node = node->pNext)
      text += U8(node->sTargetName) + "/" + std::to_string(node->eEventType) + " ";
    return text;
  };
  // An entry is the pair of name and event. The same pair is refused a second time, while the same
  // field with another event is taken.
  EXPECT_TRUE(runtime->AddEventToLoop(L"A", JET_FIELD_CALCULATE));
  EXPECT_FALSE(runtime->AddEventToLoop(L"A", JET_FIELD_CALCULATE));
  EXPECT_TRUE(runtime->AddEventToLoop(L"A", JET_FIELD_VALIDATE));
  // Removing an entry also drops those added after it. The chain here is A/20 then A/19, so taking
  // out A/20 leaves nothing. The rows below show the same: removing B from A, B, C leaves only A,
  // and a pair that is not in the chain changes nothing.
  runtime->RemoveEventInLoop(L"A", JET_FIELD_CALCULATE);
  EXPECT_EQ("", list());

  struct {
    const char* remove;
    JS_EVENT_T id;
    const char* left;
  } rows[] = {
      {"B", JET_FIELD_CALCULATE, "A/20 "},
      {"A", JET_FIELD_CALCULATE, ""},
      {"C", JET_FIELD_CALCULATE, "A/20 B/20 C/19 "},  // C runs another event
      {"Z", JET_FIELD_CALCULATE, "A/20 B/20 C/19 "},
  };
  for (const auto& row : rows) {
    runtime->AddEventToLoop(L"A", JET_FIELD_CALCULATE);
    runtime->AddEventToLoop(L"B", JET_FIELD_CALCULATE);
    runtime->AddEventToLoop(L"C", JET_FIELD_VALIDATE);
    runtime->RemoveEventInLoop(vx_wstring::FromUTF8(row.remove), row.id);
    EXPECT_EQ(row.left, list()) << row.remove;
    // Clears the chain for the next row: A is the head, so whatever still follows goes with it.
    // After the row that removed A itself the chain is empty already and this does nothing.
    runtime->RemoveEventInLoop(L"A", JET_FIELD_CALCULATE);
  }
}

TEST_F(ScriptRuntime, RebindingTheDocumentMovesTheGlobalDocumentObject) {
  CRF_Document* first = NewDocument();
  CRF_Document* second = NewDocument();
  CJS_Runtime* runtime = Runtime(first);
  // Follows the global object to the reader's document: the private slot holds the CJS_Object, its
  // embedded object is the Document, and that names the CRF_Document. The context has to be
  // entered first, since JS_GetThisObj is given only the isolate.
  auto bound = [runtime]() -> CRF_Document* {
    v8::Isolate* isolate = runtime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    v8::Local<v8::Object> self = JS_GetThisObj(isolate);
    // The static_cast to Document below rests on this: the global object has to be an instance of
    // the class registered as Document.
    EXPECT_EQ(JS_GetObjDefnID(isolate, L"Document"), JS_GetObjDefnID(self));
    CJS_Object* object = static_cast<CJS_Object*>(JS_GetPrivate(isolate, self));
    Document* document = object ? static_cast<Document*>(object->GetEmbedObject()) : nullptr;
    return document ? document->GetReaderDoc() : nullptr;
  };
  EXPECT_EQ(first, bound());
  runtime->SetReaderDocument(first);
  EXPECT_EQ(first, bound());
  runtime->SetReaderDocument(second);
  EXPECT_EQ(second, runtime->GetReaderDocument());
  EXPECT_EQ(second, bound());
  // The runtime was made for the first document, so it is bound back before the fixture takes the
  // documents down.
  runtime->SetReaderDocument(first);
}

TEST_F(ScriptRuntime, RegistrationTableAndNames) {
  int count = 0;
  const JS_Registration* steps = JS_GetRegistrations(&count);
  // An assertion and not an expectation, because the loop below indexes names[] by the count. A
  // new registration has to be added to that list at its own place, since the order decides the
  // definition numbers.
  ASSERT_EQ(24, count);
  const char* names[] = {
      "border",           "display",        "font",       "highlight", "position",       "scaleHow",
      "scaleWhen",        "style",          "zoomtype",   "app",       "color",          "console",
      "Document",         "event",          "Field",      "global",    "Icon",           "util",
      "global functions", "IDS_ constants", "RE_ arrays", "TimerObj",  "PrintParamsObj", "AJAX"};
  for (int i = 0; i < count; i++) EXPECT_EQ(names[i], U8(steps[i].name)) << i;
  CJS_Runtime* runtime = Runtime(NewDocument());
  // After the nine constant objects, app, color and console.
  EXPECT_EQ(12, JS_GetObjDefnID(runtime->GetIsolate(), L"Document"));
  // Class names are matched by case, and -1 stands for a name that is not registered.
  EXPECT_EQ(-1, JS_GetObjDefnID(runtime->GetIsolate(), L"document"));
  vx_objectarray_tmpl<vx_wstring> list;
  // An entry put in beforehand shows that GetObjectNames empties the list: the size is 17
  // afterwards, not 18, and "border" stands first.
  list.Add(vx_wstring(L"stale"));
  runtime->GetObjectNames(list);
  ASSERT_EQ(17, list.GetSize());
  EXPECT_EQ("border", U8(list[0]));
  // color and console are listed with the other objects a script names.
  EXPECT_EQ("app", U8(list[9]));
  EXPECT_EQ("color", U8(list[10]));
  EXPECT_EQ("console", U8(list[11]));
  EXPECT_EQ("this", U8(list[12]));
  EXPECT_EQ("AJAX", U8(list[16]));
  // Empty tables and unknown names add nothing; these listings never
  // empty the list first.
  runtime->GetObjectConsts(L"Document", list);
  runtime->GetObjectProps(L"nothing", list);
  EXPECT_EQ(17, list.GetSize());
  // This listing appends. The 17 names stay at 0 to 16 and the console's four methods follow at 17
  // to 20, which makes 21.
  runtime->GetObjectMethods(L"console", list);
  ASSERT_EQ(21, list.GetSize());
  EXPECT_EQ("clear", U8(list[17]));
  EXPECT_EQ("show", U8(list[20]));
  // Underscores turn into dots, and a dot already there stays.
  EXPECT_EQ(vx_wstring(L"a.b.c"), ChangeObjName(L"a_b.c"));
  EXPECT_FALSE(runtime->IsEntered());
  runtime->Enter();
  EXPECT_TRUE(runtime->IsEntered());
  runtime->Exit();
}

TEST_F(ScriptRuntime, ContextsArePlainEngineContexts) {
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  IRF_JSContext* context = document->GetJSRuntime()->NewContext();
  vx_wstring info, text;
  // typeof does not throw on a missing name, so one script can ask for all six. Only globalThis is
  // expected: neither a module system nor a timer function is part of a document's context.
  EXPECT_TRUE(context->EvalScriptString(
      L"RIZIVA.result.ret_val = [typeof require, typeof process, typeof module, typeof Buffer,"
      L" typeof setTimeout, typeof globalThis].join();",
      info, text));
  EXPECT_EQ("undefined,undefined,undefined,undefined,undefined,object", U8(text));
  document->GetJSRuntime()->ReleaseContext(context);
}

TEST_F(ScriptJobs, RunsAndTheirAnswers) {
  CRF_Document* document = NewDocument();
  CRF_Document* bare = NewDocument();  // no RIZIVA in its context
  Run(document, RizivaStandIn());
  // These entries live in the document's globals, so every later row of this document sees them.
  // The names hold a slash and a quote, which is why they are set as bracketed keys.
  Run(document,
      L"RIZIVA.sas['AE/AETERM'] = {status: 'NORMAL', value: 'Headache'};"
      L"RIZIVA.sas['DM/SEX'] = {status: 'normal', value: 'F'};"
      L"RIZIVA.sas['a\"b'] = {status: 'NORMAL', value: 'quoted'};");
  enum op : int { RUN, COMPILE, BOOL, STRING, VOID, QUERY, SAS };
  // One row is one job in a context of its own. Rows of the same document share globals, but the
  // expected answers show that a ret_val does not carry over: after the NaN and undefined rows,
  // the row that sets nothing finds null and leaves the answer at true. The row ending in a line
  // comment checks that the text placed after the script is not swallowed by that comment.
  struct row {
    const char* name;
    bool bare;
    op operation;
    const wchar_t* script;
    bool ok;
    const char* info;    // exact; null: an error line (events 1)
    const char* answer;  // BOOL "true"/"false", STRING and SAS the text; null: unchanged
  } rows[] = {
      {"empty script", false, RUN, L"", true, "It runs successfully.", nullptr},
      {"compile only runs nothing", false, COMPILE, L"ran = 1;", true, "It runs successfully.",
       nullptr},
      {"ret_val 0 is false", false, BOOL, L"RIZIVA.result.ret_val = 0;", true,
       "It runs successfully.", "false"},
      {"ret_val '' is false", false, BOOL, L"RIZIVA.result.ret_val = '';", true,
       "It runs successfully.", "false"},
      {"ret_val NaN is false", false, BOOL, L"RIZIVA.result.ret_val = NaN;", true,
       "It runs successfully.", "false"},
      {"ret_val undefined is false", false, BOOL, L"RIZIVA.result.ret_val = undefined;", true,
       "It runs successfully.", "false"},
      {"ret_val null stays true", false, BOOL, L"", true, "It runs successfully.", "true"},
      {"ret_val 2 is true", false, BOOL, L"RIZIVA.result.ret_val = 2;", true,
       "It runs successfully.", "true"},
      {"ret_val 'no' is true", false, BOOL, L"RIZIVA.result.ret_val = 'no';", true,
       "It runs successfully.", "true"},
      {"ret_val false", false, BOOL, L"RIZIVA.result.ret_val = false;", true,
       "It runs successfully.", "false"},
      {"ret_val {} is true", false, BOOL, L"RIZIVA.result.ret_val = {};", true,
       "It runs successfully.", "true"},
      {"no result object", false, BOOL, L"RIZIVA.result = undefined;", false,
       "It runs successfully.", nullptr},
      {"a closing line comment", false, BOOL, L"RIZIVA.result.ret_val = 1; // done", true,
       "It runs successfully.", "true"},
      {"string of a number", false, STRING, L"RIZIVA.result.ret_val = 1.5;", true,
       "It runs successfully.", "1.5"},
      {"string of undefined", false, STRING, L"RIZIVA.result.ret_val = undefined;", true,
       "It runs successfully.", "undefined"},
      {"string of non-BMP text", false, STRING, L"RIZIVA.result.ret_val = '\U0001F600\u00e4';",
       true, "It runs successfully.", "\xF0\x9F\x98\x80\xC3\xA4"},
      {"void", false, VOID, L"var x = 1;", true, "It runs successfully.", nullptr},
      {"SAS NORMAL", false, SAS, L"AE/AETERM", true, nullptr, "Headache"},
      {"SAS normal is not found", false, SAS, L"DM/SEX", false, nullptr, nullptr},
      {"SAS missing", false, SAS, L"XX/YY", false, nullptr, nullptr},
      {"SAS name with a quote stays a name", false, SAS, L"a\"b", true, nullptr, "quoted"},
      {"no RIZIVA: boolean", true, BOOL, L"RIZIVA.result.ret_val = 1;", false, nullptr, nullptr},
      {"no RIZIVA: string", true, STRING, L"1", false, nullptr, nullptr},
      {"no RIZIVA: void", true, VOID, L"1", false, nullptr, nullptr},
      {"no RIZIVA: query", true, QUERY, L"1", false, nullptr, nullptr},
      {"no RIZIVA: SAS", true, SAS, L"AE/AETERM", false, nullptr, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CRF_Document* target = r.bare ? bare : document;
    IRF_JSRuntime* runtime = target->GetJSRuntime();
    IRF_JSContext* context = runtime->NewContext();
    // Both counts run on through the whole table, so each row is measured by what it adds.
    int events = m_pReader->events.size();
    int logLines = ScriptLogLines().size();
    // The three starting values make untouched results visible. Success replaces "before" with the
    // success text, while an error line is appended to it, giving "before[ Line: 00001 {
    // RIZIVA...".
    vx_wstring info(L"before");
    bool answer = true;
    vx_wstring text(L"unchanged");
    bool ok = false;
    switch (r.operation) {
      case RUN:
        ok = context->RunScript(r.script, info);
        break;
      case COMPILE:
        ok = context->Compile(r.script, info);
        break;
      case BOOL:
        ok = context->EvalScriptBoolean(r.script, info, answer);
        break;
      case STRING:
        ok = context->EvalScriptString(r.script, info, text);
        break;
      case VOID:
        ok = context->EvalScriptVoid(r.script, info);
        break;
      case QUERY:
        ok = context->EvalScriptVoidWithQuery(r.script, info);
        break;
      case SAS:
        ok = context->FindVarValueInSAS(r.script, text);
        break;
    }
    runtime->ReleaseContext(context);
    EXPECT_EQ(r.ok, ok);
    // Only the rows without RIZIVA raise a script error. The other failures are quiet: a missing
    // result object and a SAS value that is not found return false with no page event and no log
    // line, and the former even leaves the success text in info.
    bool error = r.bare;
    EXPECT_EQ(events + (error ? 1 : 0), m_pReader->events.size());
    EXPECT_EQ(logLines + (error ? 1 : 0), ScriptLogLines().size());
    // FindVarValueInSAS takes no info string, so there is nothing to compare for those rows.
    if (r.operation != SAS) {
      if (r.info)
        EXPECT_EQ(r.info, U8(info));
      else
        EXPECT_EQ(0u, U8(info).find("before[ Line: 00001 { RIZIVA")) << U8(info);
      if (error) {
        EXPECT_NE(std::string::npos, U8(info).find("ReferenceError: RIZIVA is not defined"));
      }
    }
    // A row without an expected answer must leave the starting value, true. That covers failed
    // jobs too: a false return does not turn the answer to false.
    if (r.operation == BOOL) {
      EXPECT_EQ(std::string(r.answer ? r.answer : "true"), answer ? "true" : "false");
    }
    if (r.operation == STRING || r.operation == SAS) {
      EXPECT_EQ(r.answer ? r.answer : "unchanged", U8(text));
    }
  }
  // Compiling ran nothing.
  IRF_JSContext* context = document->GetJSRuntime()->NewContext();
  vx_wstring info, text;
  // The compile row assigned to `ran` without declaring it, which would have made a global had it
  // run.
  EXPECT_TRUE(context->EvalScriptString(L"RIZIVA.result.ret_val = typeof ran;", info, text));
  EXPECT_EQ("undefined", U8(text));
  document->GetJSRuntime()->ReleaseContext(context);
}

TEST_F(ScriptJobs, ErrorLineLogLineAndOnePageEvent) {
  CRF_Document* document = NewDocument();
  bool ok = true;
  // The missing operand is on the third line. The quoted patient text is there to be traced: it
  // belongs in the message for the page and must not appear in the log.
  vx_wstring info = Run(document, L"var a = 1;\nvar b = 2;\nvar c = 'patient 0042' + ;\n", &ok);
  EXPECT_FALSE(ok);
  const char* line =
      "[ Line: 00003 { var c = 'patient 0042' + ; } ] : SyntaxError: Unexpected token ';'";
  EXPECT_EQ(line, U8(info));
  ASSERT_EQ(QStringList({"javascriptError"}), m_pReader->events);
  EXPECT_EQ(QStringList({QString::fromUtf8(line)}), m_pReader->arguments_[0]);
  // The log keeps line and message, never the source line.
  QList<QByteArray> lines = ScriptLogLines();
  ASSERT_EQ(1, lines.size());
  EXPECT_TRUE(
      lines[0].endsWith("Javascript Error: [ Line: 00003 ] : SyntaxError: Unexpected token ';'"))
      << lines[0].constData();
  EXPECT_EQ(-1, LogText().indexOf("0042"));

  // A run error reports its own line, appended to what the caller held.
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  IRF_JSContext* context = runtime->NewContext();
  info = L"earlier text ";
  EXPECT_FALSE(context->RunScript(L"1;\n\nnull.x;", info));
  EXPECT_EQ(
      "earlier text [ Line: 00003 { null.x; } ] : TypeError: Cannot read properties of null "
      "(reading 'x')",
      U8(info));
  runtime->ReleaseContext(context);
  // One event and one log line from the syntax error, one of each from the run error: an error is
  // told once, however it came about.
  EXPECT_EQ(2, m_pReader->events.size());
  EXPECT_EQ(2, ScriptLogLines().size());
  // The context is usable again after an error.
  EXPECT_EQ("It runs successfully.", U8(Run(document, L"1")));
}

// The items run in order under one context. Item 7 passes and item 12 throws, so the call as a
// whole fails, and info and the single log line both name 12. As with other errors, the source
// text goes to info but not to the log.
TEST_F(ScriptJobs, VerificationItemsNameTheFailingItemOnce) {
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  IRF_JSContext* context = runtime->NewContext();
  QVector<QMap<QString, QVariant>> items;
  items.append({{"dvp_no", "7"}, {"script", "RIZIVA.result.ret_val = 1;"}});
  items.append({{"dvp_no", "12"}, {"script", "throw new Error('range');"}});
  vx_wstring info;
  EXPECT_FALSE(context->EvalLogicalVerifyScripts(items, info));
  EXPECT_NE(std::string::npos, U8(info).find(", dvp_no:12 { (function(){throw new Error('range');"))
      << U8(info);
  EXPECT_NE(std::string::npos, U8(info).find("] : Error: range"));
  QList<QByteArray> lines = ScriptLogLines();
  ASSERT_EQ(1, lines.size());
  EXPECT_TRUE(lines[0].contains(", dvp_no:12 ] : Error: range")) << lines[0].constData();
  runtime->ReleaseContext(context);

  // A later job is no verification: its error names no item, whether the
  // verification before it failed or passed.
  info = Run(document, L"var a = 1;\nvar b = 2;\nvar c = ;");
  EXPECT_EQ("[ Line: 00003 { var c = ; } ] : SyntaxError: Unexpected token ';'", U8(info));
  context = runtime->NewContext();
  // Leaves item 7 alone, so this verification passes. The error after it then shows that a passed
  // verification leaves no item number behind either.
  items.removeLast();
  info.Empty();
  EXPECT_TRUE(context->EvalLogicalVerifyScripts(items, info));
  runtime->ReleaseContext(context);
  info = Run(document, L"null.x;");
  EXPECT_EQ("[ Line: 00001 { null.x; } ] : TypeError: Cannot read properties of null (reading 'x')",
            U8(info));

  // Item numbers are data, never code.
  context = runtime->NewContext();
  items.clear();
  // The quote and semicolon would end a string literal and assign a global if the number were
  // pasted into the script's source. The error has to show the text unchanged, and `hacked` has to
  // stay undeclared.
  items.append({{"dvp_no", "3\"; hacked = 1; \""}, {"script", "null.x;"}});
  info.Empty();
  EXPECT_FALSE(context->EvalLogicalVerifyScripts(items, info));
  EXPECT_NE(std::string::npos, U8(info).find("dvp_no:3\"; hacked = 1; \" {")) << U8(info);
  vx_wstring text;
  EXPECT_TRUE(context->EvalScriptString(L"RIZIVA.result.ret_val = typeof hacked;", info, text));
  EXPECT_EQ("undefined", U8(text));
  // Items without keys run as empty scripts.
  items.clear();
  // An empty map has neither key. The missing script counts as an empty one and succeeds, so the
  // whole call answers true.
  items.append(QMap<QString, QVariant>());
  EXPECT_TRUE(context->EvalLogicalVerifyScripts(items, info));
  runtime->ReleaseContext(context);
}

namespace {
// RecordMark is a plain function with nothing captured, so its record has to live outside the
// trial. It outlasts the trial as well, which is why it is cleared before use.
QStringList g_Marks;
void RecordMark(CRF_Document*, const vx_wstring& field, bool highlight, const vx_wstring& message) {
  g_Marks.append(QStringLiteral("%1|%2|%3")
                     .arg(RF_VXWS2QString(field.c_str()), highlight ? "hl" : "plain",
                          RF_VXWS2QString(message.c_str())));
}
}  // namespace

TEST_F(ScriptJobs, QueryListRows) {
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  // The current visit is 2 and the sequence 1; the rows of query_list are held against these two
  // values.
  m_pReader->SetGlobalDataJson(QStringLiteral(R"({"file_VISITNUM":"2","file_SequenceIndex":"1"})"));
  JS_SetQueryMarkFunc(RecordMark);
  g_Marks.clear();
  IRF_JSRuntime* runtime = document->GetJSRuntime();
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info;
  // A row that names a visit or sequence must match the current one: VISITNUM '3' and SEQID '4'
  // are dropped, and the number 2 matches the text "2". Rows without those keys pass. highlight
  // counts as on when absent and is otherwise taken by its truth, so 0 and false give "plain" and
  // 'yes' gives "hl". Entries that are no objects, or whose pdf_field is not a string, are skipped
  // without an error, and a missing message reads "undefined".
  EXPECT_TRUE(context->EvalScriptVoidWithQuery(
      L"RIZIVA.result.query_list = ["
      L" {pdf_field: 'plain', message: 'm1'},"
      L" {pdf_field: 'visit match', VISITNUM: '2', SEQID: '1', message: 'm2', highlight: false},"
      L" {pdf_field: 'visit other', VISITNUM: '3', message: 'm3'},"
      L" {pdf_field: 'seq other', SEQID: '4', message: 'm4'},"
      L" {pdf_field: 'visit number', VISITNUM: 2, message: 'm5', highlight: 0},"
      L" {pdf_field: 42, message: 'field not a string'},"
      L" 'not an object', null,"
      L" {pdf_field: 'no message', highlight: 'yes'}];",
      info));
  EXPECT_EQ(QStringList({"plain|hl|m1", "visit match|plain|m2", "visit number|plain|m5",
                         "no message|hl|undefined"}),
            g_Marks);
  g_Marks.clear();
  // A query_list that is a string is no error: the job succeeds and marks nothing.
  EXPECT_TRUE(context->EvalScriptVoidWithQuery(L"RIZIVA.result.query_list = 'x';", info));
  EXPECT_TRUE(g_Marks.isEmpty());
  runtime->ReleaseContext(context);
  // The hook is set for the whole program, not for this reader, so it is taken out again before
  // other trials run.
  JS_SetQueryMarkFunc(nullptr);
}

// While the outer job runs A's Calculate, nested() starts a second job. The running context itself
// is refused as busy. A new context is refused only if its field and event are both those already
// in the chain: A/Calculate is, while B/Calculate and A/Validate are not.
TEST_F(ScriptJobs, BusyAndEventsInLoop) {
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  named_field a("A"), b("B");
  nested_call call;
  InstallNested(runtime, &call);
  IRF_JSContext* outer = runtime->NewContext();
  struct {
    const char* name;
    bool sameContext;
    pdf_form_field* field;
    bool calculate;  // else validate
    bool ok;
    const char* info;
  } rows[] = {
      {"the running context is busy", true, a.get(), true, false, "System is busy!"},
      {"same event of the same field", false, a.get(), true, false,
       "The event of the form field exists!"},
      {"same event of another field", false, b.get(), true, true, "It runs successfully."},
      {"another event of the same field", false, a.get(), false, true, "It runs successfully."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts as the opposite of what is expected, so a job that never ran cannot pass. The lambda
    // refers to this row's locals, which is sound because it is called only by the outer RunScript
    // further down in the same round.
    bool ok = !row.ok;
    vx_wstring info;
    call.job = [&]() {
      IRF_JSContext* inner = row.sameContext ? outer : runtime->NewContext();
      bool rc = true;
      vx_wstring value;
      if (row.calculate)
        inner->OnField_Calculate(nullptr, row.field, &value, &rc);
      else
        inner->OnField_Validate(nullptr, L"", false, false, false, row.field, &value, &rc);
      // The document's lock is recursive: the nested job takes it again.
      ok = inner->RunScript(L"1", info);
      if (!row.sameContext) runtime->ReleaseContext(inner);
    };
    bool rc = true;
    vx_wstring value;
    // Set anew for each row, because an event ends with the job that ran it.
    outer->OnField_Calculate(nullptr, a.get(), &value, &rc);
    vx_wstring outerInfo;
    EXPECT_TRUE(outer->RunScript(L"nested();", outerInfo));
    EXPECT_EQ(row.ok, ok);
    EXPECT_EQ(row.info, U8(info));
    EXPECT_EQ(nullptr, runtime->GetEventsInLoop());  // all ended
  }
  runtime->ReleaseContext(outer);
  // A refused job is told only through its return value and info; the page hears of no script
  // error.
  EXPECT_TRUE(m_pReader->events.isEmpty());
}

TEST_F(ScriptJobs, NoDocumentNoRun) {
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  // Without a document the jobs return false at once and leave info as it was, with neither the
  // success text nor an error line. The document is bound again at the end, before the fixture
  // cleans up.
  runtime->SetReaderDocument(nullptr);
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info(L"kept");
  bool answer = true;
  EXPECT_FALSE(context->RunScript(L"1", info));
  EXPECT_FALSE(context->EvalScriptBoolean(L"1", info, answer));
  EXPECT_EQ("kept", U8(info));
  runtime->ReleaseContext(context);
  runtime->SetReaderDocument(document);
}

TEST_F(ScriptJobs, TheScriptLockIsHeldForTheWholeJob) {
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  nested_call call;
  InstallNested(runtime, &call);
  // Starts as true, so the trial fails if nested() never calls the job.
  bool otherGotIt = true;
  call.job = [&]() {
    // The attempt has to come from another thread: the lock is recursive, so the script's own
    // thread would get it even while the job holds it. Joining inside the job makes sure the
    // attempt falls within the script's run and that the result is written before it is read.
    std::thread other([&] {
      otherGotIt = document->m_ScriptMutex.tryLock();
      if (otherGotIt) document->m_ScriptMutex.unlock();
    });
    other.join();
  };
  vx_wstring info;
  IRF_JSContext* context = runtime->NewContext();
  EXPECT_TRUE(context->RunScript(L"nested();", info));
  runtime->ReleaseContext(context);
  EXPECT_FALSE(otherGotIt);
}

TEST_F(ScriptJobs, FieldActionsRunThroughTheRuntime) {
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  // A validate action is evaluated for its answer.
  RF_FieldAction event;
  event.m_wsValue = L"5";
  CRF_ActionHandler* handler = m_pApp->GetActionHandler();
  // The return value tells whether the script ran, not what it answered: 1 here although the
  // answer is 0. The answer goes to event.m_bRC, which turns false.
  EXPECT_EQ(1, handler->RunFieldJavaScript(document, nullptr, pdf_aaction::Validate, event,
                                           L"RIZIVA.result.ret_val = 0;"));
  EXPECT_FALSE(event.m_bRC);
  event.m_bRC = true;
  EXPECT_EQ(0, handler->RunFieldJavaScript(document, nullptr, pdf_aaction::KeyStroke, event,
                                           L"var id = 'patient 0077' + ;"));
  EXPECT_EQ(QStringList({"javascriptError"}), m_pReader->events);
  // The page hears the source line; the log never keeps it.
  EXPECT_TRUE(m_pReader->arguments_[0].join("").contains("patient 0077"));
  EXPECT_EQ(1, ScriptLogLines().size());
  EXPECT_EQ(-1, LogText().indexOf("0077"));
}

TEST_F(ScriptRuntime, EventOperationsNameTheEventAndItsTarget) {
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  named_field field("group.A");
  vx_wstring value;
  bool rc = true;
  int selection = 0;
  struct {
    std::function<void(CJS_Context*)> set;
    int id;
    const char* name;
    const char* type;
    const char* target;
  } rows[] = {
      {[&](CJS_Context* c) { c->OnApp_Init(); }, 1, "Init", "App", ""},
      {[&](CJS_Context* c) { c->OnDoc_Open(document, L"start"); }, 2, "Open", "Doc", "start"},
      {[&](CJS_Context* c) { c->OnPage_Open(document); }, 8, "Open", "Page", ""},
      {[&](CJS_Context* c) { c->OnField_MouseUp(false, false, field.get(), &value); }, 13,
       "Mouse Up", "Field", "group.A"},
      {[&](CJS_Context* c) { c->OnField_Change(field.get(), &value); }, 17, "Blur", "Field",
       "group.A"},
      {[&](CJS_Context* c) {
         c->OnField_Keystroke(&value, L"", false, false, &selection, &selection, false, field.get(),
                              &value, true, false, &rc);
       },
       18, "Keystroke", "Field", "group.A"},
      {[&](CJS_Context* c) { c->OnField_Calculate(nullptr, field.get(), &value, &rc); }, 20,
       "Calculate", "Field", "group.A"},
      {[&](CJS_Context* c) { c->OnDoc_LogicalVerify(document, nullptr); }, 23, "LogicalVerify",
       "Field", ""},
      {[&](CJS_Context* c) { c->OnScreen_OutView(false, false, nullptr); }, 33, "OutView", "Screen",
       ""},
      {[&](CJS_Context* c) { c->OnMenu_Exec(document, L"menu"); }, 35, "Exec", "Menu", "menu"},
      {[&](CJS_Context* c) { c->OnExternal_Exec(); }, 37, "Exec", "External", ""},
      {[&](CJS_Context* c) { c->OnLink_MouseUp(document); }, 39, "Mouse Up", "Link", ""},
  };
  for (const auto& row : rows) {
    // The event operations and the event handler are reached through the concrete class, which is
    // what this runtime's NewContext makes.
    CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
    CJS_EventHandler* handler = context->GetEventHandler();
    // A new context has no event: its handler is not valid and its name is empty until one of the
    // operations sets it.
    EXPECT_FALSE(handler->IsValid());
    EXPECT_EQ("", U8(handler->Name()));
    row.set(context);
    EXPECT_TRUE(handler->IsValid());
    EXPECT_EQ(row.id, handler->EventType());
    EXPECT_EQ(row.name, U8(handler->Name()));
    EXPECT_EQ(row.type, U8(handler->Type()));
    EXPECT_EQ(row.target, U8(handler->TargetName()));
    vx_wstring info;
    // Any job ends the event, even this trivial one. A context that is to run a second script for
    // the same event has to be given the event again.
    context->RunScript(L"1", info);
    EXPECT_FALSE(handler->IsValid());  // the job is over
    runtime->ReleaseContext(context);
  }
}

namespace {

// What node prints for RIZIVA.result.ret_val after running the script
// (written to a file as UTF-8, NUL characters included).
std::string NodeAnswer(const vx_wstring& script) {
  std::string path = vxtest::ScratchDir() + "/script.js";
  vx_string bytes = script.UTF8Encode();
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (!file) return std::string();
  // Written by length, since a NUL inside the script would cut short anything that measures the
  // text as a C string.
  fwrite(bytes.c_str(), 1, bytes.GetLength(), file);
  fclose(file);
  // The path stands in single quotes inside a double-quoted shell argument, so it must hold no
  // quotes of its own. The script is read from the file and not put on the command line, because a
  // command argument cannot carry a NUL.
  std::string command = "node -p \"var RIZIVA = {result: {}}; eval(require('fs').readFileSync('" +
                        path + "', 'utf8')); RIZIVA.result.ret_val\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "node is needed";
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pipe ? pclose(pipe) : -1;
  EXPECT_EQ(0, status) << "node failed";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

TEST_F(ScriptJobs, ScriptsKeepTheirNulCharacters) {
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  // Each script holds a NUL where the '@' stands.
  struct {
    const char* name;
    const wchar_t* text;
    const char* answer;
  } rows[] = {
      {"in a string literal",
       L"var s = 'a@b'; RIZIVA.result.ret_val = s.length + ':' + s.charCodeAt(1);", "3:0"},
      {"in a comment", L"// note @ here\nRIZIVA.result.ret_val = 'after the comment';",
       "after the comment"},
      {"in a regular expression", L"RIZIVA.result.ret_val = String(/x@y/.test('x@y'));", "true"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows hold '@' because this constructor stops at the first NUL. The exchange is made
    // afterwards, once the string knows its own length.
    std::wstring text(row.text);
    for (wchar_t& c : text)
      if (c == L'@') c = 0;
    // The length is given explicitly and checked on the next line, so that a string shortened at
    // the NUL fails here and not as a puzzling script answer. In the first row 'a', NUL, 'b' gives
    // length 3 and character code 0 at index 1, hence "3:0".
    vx_wstring script(text.c_str(), static_cast<int>(text.size()));
    ASSERT_EQ(static_cast<int>(text.size()), script.GetLength());
    IRF_JSContext* context = document->GetJSRuntime()->NewContext();
    vx_wstring info, answer;
    EXPECT_TRUE(context->Compile(script, info)) << U8(info);
    EXPECT_TRUE(context->EvalScriptString(script, info, answer)) << U8(info);
    document->GetJSRuntime()->ReleaseContext(context);
    EXPECT_EQ(row.answer, U8(answer));
    EXPECT_EQ(row.answer, NodeAnswer(script));
  }
  EXPECT_TRUE(m_pReader->events.isEmpty()) << m_pReader->events.join(",").toStdString();
}

TEST_F(ScriptJobs, RunawayScriptIsStoppedAndTheNextJobRuns) {
  CRF_Document* document = nullptr;
  nested_call call;
  CJS_Runtime* runtime = StoppingRuntime(&document, &call);
  named_field other("AE.AEOUT");
  // The inner job has a context and field of its own, so it is not refused as busy or as a
  // repeated event. It runs until it is stopped, and by then the outer job has used up its time
  // too, which gives the two events of the "nested" row.
  call.job = [&]() {
    IRF_JSContext* inner = runtime->NewContext();
    vx_wstring info;
    inner->OnField_Calculate(nullptr, other.get(), nullptr, nullptr);
    inner->RunScript(L"while (true) {}", info);
    runtime->ReleaseContext(inner);
  };
  named_field field("AE.AESEV");
  enum op : int { VALIDATE, CALCULATE, RUN };
  struct {
    const char* name;
    op operation;
    const wchar_t* script;
    int events;  // "javascriptError" events the job raises
  } rows[] = {
      {"validate", VALIDATE, L"while (true) {}", 1},
      {"calculate", CALCULATE, L"for (var i = 0; ; i++) { RIZIVA.result.ret_val = i; }", 1},
      // Termination cannot be caught by the script.
      {"catch cannot keep it running", RUN,
       L"while (true) { try { for (;;) {} } catch (e) {} finally { continue; } }", 1},
      // The job that started a runaway nested job ran past its limit too.
      {"nested", RUN, L"nested(); RIZIVA.result.ret_val = 'not reached';", 2},
      // The answer is read inside the job, under its limit: a getter or a
      // toString that runs on (here for seconds, far past the limit) is
      // stopped like the script.
      {"a getter on the answer", CALCULATE,
       L"Object.defineProperty(RIZIVA.result, 'ret_val', { get: function () { "
       L"var end = Date.now() + 5000; while (Date.now() < end) {} return 'late'; } });",
       1},
      {"the answer's toString", CALCULATE,
       L"RIZIVA.result.ret_val = { toString: function () { "
       L"var end = Date.now() + 5000; while (Date.now() < end) {} return 'late'; } };",
       1},
      {"a validate answer's getter", VALIDATE,
       L"Object.defineProperty(RIZIVA.result, 'ret_val', { get: function () { "
       L"var end = Date.now() + 5000; while (Date.now() < end) {} return true; } });",
       1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The page's events are cleared and then compared as a plain count. The log cannot be cleared
    // this way, so its lines are counted from where they stood.
    m_pReader->events.clear();
    m_pReader->arguments_.clear();
    int logged = ScriptLogLines().size();
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info, text;
    bool answer = true, ok = true;
    switch (row.operation) {
      case VALIDATE:
        // The value and answer pointers are null here: a stopped job has to end properly even if
        // the event gives it nowhere to write.
        context->OnField_Validate(nullptr, L"", false, false, false, field.get(), nullptr, nullptr);
        ok = context->EvalScriptBoolean(row.script, info, answer);
        break;
      case CALCULATE:
        context->OnField_Calculate(nullptr, field.get(), nullptr, nullptr);
        ok = context->EvalScriptString(row.script, info, text);
        break;
      case RUN:
        ok = context->RunScript(row.script, info);
        break;
    }
    runtime->ReleaseContext(context);
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos,
              U8(info).find("Error: the script ran longer than 0.3 seconds and was stopped"))
        << U8(info);
    ASSERT_EQ(row.events, m_pReader->events.size());
    for (const QString& event : m_pReader->events) EXPECT_EQ("javascriptError", event);
    QList<QByteArray> lines = ScriptLogLines();
    ASSERT_EQ(logged + row.events, lines.size());
    EXPECT_TRUE(lines.last().contains("Javascript Error: [ Line: 00000 ] : Error: the script"))
        << lines.last().constData();
    // A stopped job has to clean up like one that ended by itself. An event left in the chain
    // would make the next Calculate of this field be refused as existing, and a time limit left
    // armed could stop a later job.
    EXPECT_EQ(nullptr, runtime->GetEventsInLoop());
    EXPECT_EQ(0, CJS_Watchdog::Get()->ArmedCount());

    // The next job of the document runs and answers right.
    IRF_JSContext* next = runtime->NewContext();
    vx_wstring nextInfo, value;
    // Shows that the stop does not linger in the isolate: the same runtime evaluates a new script
    // and reads its answer through String().
    EXPECT_TRUE(next->EvalScriptString(L"RIZIVA.result.ret_val = String(6 * 7);", nextInfo, value))
        << U8(nextInfo);
    EXPECT_EQ("42", U8(value));
    runtime->ReleaseContext(next);
  }
  // Work that ends within the limit is never stopped.
  EXPECT_EQ("It runs successfully.",
            U8(Run(document, L"var total = 0; for (var i = 0; i < 100000; i++) total += i;")));
}

// A call that does not look at the stop and then throws (the engine's
// collection of a for-in's keys ends so with a RangeError): the stop is
// still pending when the error is read, and the job is told as stopped,
// never as an error without words.
TEST_F(ScriptJobs, AStoppedCallThatThrowsIsToldAsStopped) {
  CRF_Document* document = nullptr;
  nested_call call;
  CJS_Runtime* runtime = StoppingRuntime(&document, &call);
  v8::Isolate* isolate = runtime->GetIsolate();
  call.job = [&]() {
    // A member of ours: the stop's grace does not end the program while
    // it runs, so the wait may be long enough for any machine.
    JS_NativeDepth depth;
    // Two seconds against a limit of 0.3 s, so the stop has been asked for well before the
    // exception below is thrown.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The RangeError is thrown on top of the stop that is already pending. The job must report the
    // time limit, and "too many keys" must not take its place.
    isolate->ThrowException(v8::Exception::RangeError(WSToJSString(isolate, L"too many keys")));
  };
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info;
  EXPECT_FALSE(context->RunScript(L"nested();", info));
  runtime->ReleaseContext(context);
  EXPECT_NE(std::string::npos,
            U8(info).find("Error: the script ran longer than 0.3 seconds and was stopped"))
      << U8(info);
  EXPECT_EQ(0, CJS_Watchdog::Get()->ArmedCount());
  EXPECT_EQ("It runs successfully.", U8(Run(document, L"var n = 6 * 7;")));
}
