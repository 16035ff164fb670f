// The script's `event` object over the event state of the innermost
// running context: what each event lets a script read, which writes reach
// the caller's variables and which are dropped, the source and target
// fields, and the script's own event again after a nested run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "js_form_scripts.h"

namespace {

using jsform::FormScripts;
using jstest::U8;

// RunIn drives the script engine directly: it makes a new context, lets a callback fire one
// CJS_Context event handler on it, and runs the script while that event is set. The handlers take
// addresses of the test's own variables, so those must outlive the RunIn call; the tests keep them
// in a local `caller` that the callbacks capture by reference.
class EventObject : public FormScripts {
 protected:
  // Runs the script in a new context whose event `start` sets up, and
  // gives String() of its last expression ("error: ..." when it throws).
  std::string RunIn(CRF_Document* doc, const std::function<void(CJS_Context*)>& start,
                    const std::string& script) {
    CJS_Runtime* runtime = Runtime(doc);
    v8::Isolate* isolate = runtime->GetIsolate();
    // The order matters: the document's script mutex comes first, then the engine's Locker, which
    // V8 wants held before the isolate is entered. The handle scope must exist before
    // NewJSContext() gives back a local handle. All of them are undone in reverse when the
    // function returns.
    QMutexLocker lock(&doc->m_ScriptMutex);
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
    // An empty `start` sets up no event, which is how the "fresh context" row reads the event
    // object's defaults.
    if (start) start(context);
    v8::Local<v8::Value> value;
    ZODUErr error;
    // The function wrapper lets a script use `return` and keeps its `var` names out of the global
    // object. String() makes undefined, null, false and 0 readable as different texts, so a row
    // can tell a boolean from a number.
    vx_wstring text = vx_wstring::FromUTF8(("String((function(){" + script + "})())").c_str());
    std::string answer;
    // A non-zero result means the run failed, and then `value` holds no answer; the text comes
    // from `error` instead.
    if (JS_Execute(isolate, context, text.c_str(), 0, value, &error) != 0)
      answer = "error: " + U8(vx_wstring(error.message.c_str()));
    else
      answer = U8(JS_ToString(value));
    // Both outcomes above reach this line, so the context is given back after a failed script too.
    // The answer is already a std::string by then and needs neither the context nor the handle
    // scope.
    runtime->ReleaseContext(context);
    return answer;
  }
  pdf_form_field* FieldOf(CRF_Document* doc, const wchar_t* name) {
    return RF_GetInterForm(doc, 1)->GetField(vx_wstring(name));
  }
};

// The caller's variables of one event run.
struct caller {
  // The event handlers get pointers to these members. A script's write that is let through
  // therefore shows up here after the run, while a dropped one leaves what the callback put in.
  vx_wstring value;
  vx_wstring change;
  // Starts as true, so a false afterwards can only come from the run.
  bool rc = true;
  int selStart = 0;
  int selEnd = 0;
};

// The callbacks share `c`: a row's callback fills it, the script runs, and the loop then compares
// both the script's answer and what is left in `c`. Checking both sides shows the difference
// between a write the script merely sees and one the caller gets.
TEST_F(EventObject, ReadsAndWritesOfEachEvent) {
  CRF_Document* doc = Open("event.pdf");
  pdf_form_field* t = FieldOf(doc, L"t");
  pdf_form_field* age = FieldOf(doc, L"person.age");
  ASSERT_TRUE(t && age);
  caller c;
  auto keystroke = [&](CJS_Context* context) {
    c = caller();
    c.value = L"ab";
    c.change = L"c";
    // The end of the selection is passed before its start. Both are int pointers, so a swap would
    // still compile; the row that writes '3' to selStart and expects c.selStart to be 3 would
    // catch it. The `true` after the value is read back as willCommit, which scripts see as the
    // number 1 and not as true.
    context->OnField_Keystroke(&c.change, L"cx", false, false, &c.selEnd, &c.selStart, false, t,
                               &c.value, true, false, &c.rc);
  };
  auto validate = [&](CJS_Context* context) {
    c = caller();
    c.value = L"5";
    // Validate is given no selection pointers, so event.selStart stays undefined even after a
    // script assigns it.
    context->OnField_Validate(&c.change, L"", false, false, false, t, &c.value, &c.rc);
  };
  auto format = [&](CJS_Context* context) {
    c = caller();
    c.value = L"7";
    c.rc = true;
    // Format gets only the target and the value. With no address for rc, the event reads false at
    // first, and c.rc keeps its true whatever the script assigns.
    context->OnField_Format(t, &c.value);
  };
  auto calculate = [&](CJS_Context* context) {
    c = caller();
    // The source comes first and the target second: the calculate row reads person.age as
    // event.source and t as event.target.
    context->OnField_Calculate(age, t, &c.value, &c.rc);
  };
  // Touches nothing in `c`, so this row relies on the loop's own reset for its expected empty
  // strings.
  auto open = [&](CJS_Context* context) { context->OnDoc_Open(doc, L""); };
  auto change = [&](CJS_Context* context) {
    c = caller();
    c.value = L"40";
    context->OnField_Change(age, &c.value);
  };
  struct row {
    const char* group;
    std::function<void(CJS_Context*)> start;
    // A function body, not an expression: without a `return` the answer would be "undefined".
    const char* script;
    const char* answer;
    // The caller's variables afterwards: value, change, rc, selStart.
    const char* value;
    const char* change;
    bool rc;
    int selStart;
  } rows[] = {
      {"keystroke names", keystroke,
       "return [event.name, event.type, event.commitKey, event.willCommit, "
       "event.willCommit === true, event.changeEx, event.targetName, event.keyDown].join()",
       "Keystroke,Field,0,1,false,cx,t,0", "ab", "c", true, 0},
      {"a number leaves change", keystroke, "event.change = 5; return event.change", "c", "ab", "c",
       true, 0},
      {"a string replaces change", keystroke, "event.change = '5'; return event.change", "5", "ab",
       "5", true, 0},
      {"fieldFull is not written", keystroke, "event.fieldFull = true; return event.fieldFull", "0",
       "ab", "c", true, 0},
      {"selection reaches the caller", keystroke, "event.selStart = '3'; return event.selStart",
       "3", "ab", "c", true, 3},
      {"rc 0 is false", keystroke, "event.rc = 0; return event.rc", "false", "ab", "c", false, 0},
      {"rc 'no' is true", keystroke, "event.rc = 'no'; return event.rc", "true", "ab", "c", true,
       0},
      {"name is read-only", keystroke, "event.name = 'x'; return event.name", "Keystroke", "ab",
       "c", true, 0},
      {"rich members", keystroke,
       "event.richValue = 1; return [typeof event.richValue, typeof event.richChange].join()",
       "undefined,undefined", "ab", "c", true, 0},
      {"two targets", keystroke,
       "return [event.target === event.target, event.target.name, event.target.value].join()",
       "false,t,", "ab", "c", true, 0},
      {"validate value 12", validate, "event.value = 12; return event.commitKey", "-1", "12", "",
       true, 0},
      {"validate value null", validate, "event.value = null; return event.value", "null", "null",
       "", true, 0},
      {"validate selection", validate, "event.selStart = 3; return typeof event.selStart",
       "undefined", "5", "", true, 0},
      {"validate refuses", validate, "event.rc = false; return event.name", "Validate", "5", "",
       false, 0},
      {"format", format, "var r = event.rc; event.rc = true; return [r, event.commitKey].join()",
       "false,0", "7", "", true, 0},
      {"format value", format, "event.value = '#' + event.value; return event.value", "#7", "#7",
       "", true, 0},
      {"calculate source", calculate,
       "return [event.name, event.source.name, event.target.name].join()", "Calculate,person.age,t",
       "", "", true, 0},
      {"document open", open, "event.value = 3; return typeof event.value", "undefined", "", "",
       true, 0},
      {"value change reads Blur", change, "return event.name + ':' + event.value", "Blur:40", "40",
       "", true, 0},
      {"fresh context", nullptr,
       "return [event.name === '', event.type === '', event.commitKey, event.rc, "
       "event.change === '', typeof event.value].join()",
       "true,true,-1,false,true,undefined", "", "", true, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.group);
    // The callbacks for opening a document and for the fresh context do not reset `c`; without
    // this line they would be compared against what the row before left behind.
    c = caller();
    EXPECT_EQ(r.answer, RunIn(doc, r.start, r.script));
    EXPECT_EQ(r.value, U8(c.value));
    EXPECT_EQ(r.change, U8(c.change));
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.selStart, c.selStart);
  }
}

// Without a source field `event.source` selects no field: writing through
// it must not reach the whole form.
TEST_F(EventObject, AMissingSourceSelectsNoField) {
  CRF_Document* doc = Open("source.pdf");
  pdf_form_field* t = FieldOf(doc, L"t");
  caller c;
  auto calculate = [&](CJS_Context* context) {
    // The null source is the case under test; the target is a real field, so only event.source has
    // nothing to select.
    context->OnField_Calculate(nullptr, t, &c.value, &c.rc);
  };
  // Fields of different kinds and names are sampled, because a write that selected no name could
  // otherwise land on all of them.
  std::string before = Eval(doc,
                            "[getField('t').display, getField('cb').display, "
                            "getField('person.name').value].join()");
  // The source is still an object, so the two assignments do not throw; its properties read as
  // undefined.
  EXPECT_EQ("object,true,true",
            RunIn(doc, calculate,
                  "event.source.display = 1; event.source.value = 'x'; "
                  "return [typeof event.source, event.source.name === undefined, "
                  "event.source.display === undefined].join()"));
  // Pins the starting state. The script writes display 1 and value 'x', both different from 2 and
  // Ann, so a write that leaked would change the second reading.
  EXPECT_EQ("2,2,Ann", before);
  EXPECT_EQ(before, Eval(doc,
                         "[getField('t').display, getField('cb').display, "
                         "getField('person.name').value].join()"));
  EXPECT_EQ(0, Records(doc));
}

// A nested run (calculateNow) shows its own event only while it runs.
TEST_F(EventObject, OwnEventBackAfterCalculateNow) {
  CRF_Document* doc = Open("nested.pdf");
  Run(doc, jstest::RizivaStandIn());
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_form_field* age = FieldOf(doc, L"person.age");
  // `seen` is undeclared here and in the outer script, so both use the same global variable, and
  // the nested run can pass its event name out.
  form->SetEmbeddedFieldJS(age, pdf_aaction::Calculate, L"seen = event.name;");
  pdf_form_field* t = FieldOf(doc, L"t");
  caller c;
  auto keystroke = [&](CJS_Context* context) {
    c.value = L"1";
    context->OnField_Keystroke(&c.change, L"", false, false, &c.selEnd, &c.selStart, false, t,
                               &c.value, false, false, &c.rc);
  };
  // `seen` is emptied first, so "Calculate" can only come from the nested run. The nested event
  // belongs to person.age, and reading Keystroke and t afterwards shows that both name and target
  // are those of the outer event again.
  EXPECT_EQ("Calculate/Keystroke/t",
            RunIn(doc, keystroke,
                  "seen = ''; calculateNow(); return seen + '/' + event.name + '/' + "
                  "event.targetName"));
}

// The form layer's runs read back what the scripts left: a refused
// keystroke refuses the value, a validate script's value is stored.
TEST_F(EventObject, FormLayerRunsReadTheAnswers) {
  CRF_Document* doc = Open("runs.pdf");
  // Validate and calculate scripts answer through the clinical data object.
  Run(doc, jstest::RizivaStandIn());
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_form_field* t = FieldOf(doc, L"t");
  struct row {
    const wchar_t* keystroke;
    const wchar_t* validate;
    const char* typed;
    // The rows build on each other. "no" is refused and leaves the field empty, "9" is stored as
    // the text null, "5" becomes 12, and "8" is refused, so the 12 of the third row is still
    // there. Reordering them changes the expected values.
    const char* stored;
  } rows[] = {
      {L"event.rc = event.willCommit ? event.value != 'no' : true;", L"", "no", ""},
      {L"", L"event.value = null;", "9", "null"},
      {L"", L"if (event.value == '5') event.value = 12;", "5", "12"},
      {L"", L"event.rc = false;", "8", "12"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Both scripts are set in each row, so none stays on the field from the row before.
    form->SetEmbeddedFieldJS(t, pdf_aaction::KeyStroke, r.keystroke);
    form->SetEmbeddedFieldJS(t, pdf_aaction::Validate, r.validate);
    // Setting a value runs the keystroke script as a commit: the first row's script refuses "no"
    // only when willCommit is set, and would otherwise let it through.
    form->SetFieldValue(L"t", vx_wstring::FromUTF8(r.typed), nullptr);
    EXPECT_EQ(r.stored, U8(t->GetFieldValue()));
  }
  // The stored value is the file's V after a save.
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // In qpdf's JSON the second element of `qpdf` maps object numbers to objects, and text strings
  // carry the prefix "u:". The filter keeps dictionaries, picks the one whose /T is t and prints
  // its /V.
  EXPECT_EQ("u:12", jsform::Out("qpdf --json=2 --json-key=qpdf " + jsform::Sh(m_Paths.back()) +
                                " | jq -r '[.qpdf[1][] | .value | objects | select(.[\"/T\"] "
                                "== \"u:t\")][0][\"/V\"]'"));
  // Starts at 1, so the 0 below must have been written by the refused commit.
  int accept = 1;
  vx_wstring value = L"no";
  form->SetEmbeddedFieldJS(t, pdf_aaction::KeyStroke, L"event.rc = event.value != 'no';");
  form->OnKeyStrokeCommit(t, value, accept);
  EXPECT_EQ(0, accept);
  form->SetEmbeddedFieldJS(t, pdf_aaction::Format, L"event.value = '<' + event.value + '>';");
  int changed = 0;
  // The script wraps the stored 12, which the refused "no" did not replace. `changed` starts at 0
  // and is set to 1 to tell the caller that the script supplied the text.
  EXPECT_EQ("<12>", U8(form->OnFormat(t, changed)));
  EXPECT_EQ(1, changed);
}

}  // namespace
