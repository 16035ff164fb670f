// A script that allocates without end is stopped at its document's heap
// limit: the reader lives on and the document's later jobs run.
#include <gtest/gtest.h>

#include <string>

#include "framework/base/rf_setting.h"
#include "js_form_fixture.h"
#include "js_test_fixture.h"
#include "test_support.h"

namespace {

using jstest::RizivaStandIn;
using jstest::U8;

// Scripts that each grow the heap until something stops them: an array
// pushed to for ever, a fill of a billion elements (a builtin that never
// looks at termination by itself), and a text doubled on its way to 512
// million characters.
struct hog {
  const char* name;
  const char* script;
};
const hog kHogs[] = {
    {"push", "var a = []; for (;;) a.push(0);"},
    {"fill", "new Array(1e9).fill(0);"},
    {"text", "var s = 'x'; while (s.length < 512e6) s = (s + s).toLowerCase(); s.length;"},
};

// Low enough to keep the tests' memory modest; the engine needs more than
// its smallest heap to start.
const int kTestHeapMiB = 48;
const char kStopped[] = "needed more than 48 MiB of memory and was stopped";

TEST(HeapLimitFile, VxjsReportsTheStoppedScriptAndEndsNormally) {
  std::string in = jsform::WriteForm("heap.pdf");
  std::string script = vxtest::ScratchDir() + "/hog.js";
  for (const hog& row : kHogs) {
    SCOPED_TRACE(row.name);
    vxtest::WriteFile(script, row.script);
    std::string out;
    // Time enough for memory to run out first, whatever earlier tests left
    // in the settings.
    int status = vxtest::RunCommand(
        std::string(VX_VXJS) +
            " -s app.javascript.job.timelimit=120 -s app.javascript.heap.limit=" +
            std::to_string(kTestHeapMiB) + " " + jsform::Sh(in) + " " + jsform::Sh(script) +
            " 2>&1",
        &out);
    // 1: the script failed; an abort of the engine would give 133.
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find(std::string("event=javascriptError:")))
        << out.substr(0, 2000);
    EXPECT_NE(std::string::npos, out.find(kStopped)) << out.substr(0, 2000);
  }
}

class HeapLimit : public jstest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    m_pApp->GetSetting()->SetInteger("app.javascript.heap.limit", kTestHeapMiB);
    m_pApp->GetSetting()->SetFloat("app.javascript.job.timelimit", 120);
  }
  // The settings file outlives the test: later ones get the defaults.
  void TearDown() override {
    m_pApp->GetSetting()->RemoveKey("app.javascript.heap.limit");
    m_pApp->GetSetting()->RemoveKey("app.javascript.job.timelimit");
    ScriptTest::TearDown();
  }
};

TEST_F(HeapLimit, TheJobIsAScriptErrorAndTheDocumentRunsLaterJobs) {
  for (const hog& row : kHogs) {
    SCOPED_TRACE(row.name);
    CRF_Document* document = NewDocument();
    CJS_Runtime* runtime = Runtime(document);
    EXPECT_EQ(static_cast<size_t>(kTestHeapMiB) << 20, runtime->GetHeapLimit());
    Run(document, RizivaStandIn());
    m_pReader->events.clear();
    int logged = ScriptLogLines().size();
    bool ok = true;
    vx_wstring info = Run(document, vx_wstring::FromUTF8(row.script).c_str(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, U8(info).find(kStopped)) << U8(info);
    ASSERT_EQ(1, m_pReader->events.size());
    EXPECT_EQ("javascriptError", m_pReader->events[0].toStdString());
    QList<QByteArray> lines = ScriptLogLines();
    ASSERT_EQ(logged + 1, lines.size());
    EXPECT_TRUE(lines.last().contains(kStopped)) << lines.last().toStdString();
    // The same runtime goes on: a later job runs, allocates and answers.
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring answer;
    EXPECT_TRUE(
        context->EvalScriptString(L"var b = []; for (var i = 0; i < 1000; i++) b.push('v' + i);"
                                  L"RIZIVA.result.ret_val = b.length + ':' + b[999];",
                                  info, answer))
        << U8(info);
    runtime->ReleaseContext(context);
    EXPECT_EQ("1000:v999", U8(answer));
    EXPECT_EQ(runtime, Runtime(document));
    // Each document's memory goes with it before the next one fills its own.
    m_Documents.clear();
  }
}

// The answer is read inside its job: a getter or toString on it that
// allocates without end is stopped at the same limit, and the caller's
// value stays as it was.
TEST_F(HeapLimit, AnAnswerThatAllocatesIsStoppedToo) {
  for (const hog& row : kHogs) {
    for (const char* shape : {"getter", "toString"}) {
      SCOPED_TRACE(std::string(row.name) + " in a " + shape);
      CRF_Document* document = NewDocument();
      CJS_Runtime* runtime = Runtime(document);
      Run(document, RizivaStandIn());
      const std::string body = std::string("function () { ") + row.script + " return 'x'; }";
      const std::string script =
          std::string(shape) == "getter"
              ? "Object.defineProperty(RIZIVA.result, 'ret_val', { get: " + body + " });"
              : "RIZIVA.result.ret_val = { toString: " + body + " };";
      IRF_JSContext* context = runtime->NewContext();
      vx_wstring info, answer(L"before");
      EXPECT_FALSE(context->EvalScriptString(vx_wstring::FromUTF8(script.c_str()), info, answer));
      runtime->ReleaseContext(context);
      EXPECT_NE(std::string::npos, U8(info).find(kStopped)) << U8(info);
      EXPECT_EQ("before", U8(answer));
      m_Documents.clear();
    }
  }
}

TEST_F(HeapLimit, FillStillFillsLikeTheEngine) {
  // The stoppable fill must give what the engine's gives, on short and long
  // arrays, array-likes, negative and fractional bounds, and refuse what it
  // refuses.
  CRF_Document* document = NewDocument();
  Run(document, RizivaStandIn());
  struct {
    const char* expression;
    const char* answer;
  } rows[] = {
      {"[1, 2, 3, 4].fill(0, 1, -1).join()", "1,0,0,4"},
      {"new Array(3).fill('a').join()", "a,a,a"},
      {"(function () { var a = new Array(70000).fill(7, -2.5); "
       "return a.length + ':' + a[69997] + ':' + a[69998] + ':' + a[69999]; })()",
       "70000:undefined:7:7"},
      {"(function () { var a = new Array(100000).fill(1, 99998, 1e12); "
       "return Object.keys(a).join(); })()",
       "99998,99999"},
      {"JSON.stringify(Array.prototype.fill.call({length: 3, 5: 'x'}, 9))",
       "{\"0\":9,\"1\":9,\"2\":9,\"5\":\"x\",\"length\":3}"},
      {"JSON.stringify(Array.prototype.fill.call({length: '2'}, 'y', NaN))",
       "{\"0\":\"y\",\"1\":\"y\",\"length\":\"2\"}"},
      {"(function () { try { Array.prototype.fill.call(null, 1); return 'filled'; } "
       "catch (e) { return e.name; } })()",
       "TypeError"},
      {"(function () { try { Object.freeze(new Array(70000)).fill(1); return 'filled'; } "
       "catch (e) { return e.name; } })()",
       "TypeError"},
      {"Array.prototype.fill.length + ':' + Array.prototype.fill.name + ':' + "
       "Object.keys(Array.prototype).length",
       "1:fill:0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expression);
    IRF_JSContext* context = Runtime(document)->NewContext();
    vx_wstring info, answer;
    std::string script = std::string("RIZIVA.result.ret_val = ") + row.expression + ";";
    EXPECT_TRUE(context->EvalScriptString(vx_wstring::FromUTF8(script.c_str()), info, answer))
        << U8(info);
    Runtime(document)->ReleaseContext(context);
    EXPECT_EQ(row.answer, U8(answer));
  }
}

}  // namespace

namespace {

// Runs the expression in a new job of the document; its String().
std::string Answer(CJS_Runtime* runtime, const std::string& expression) {
  IRF_JSContext* context = runtime->NewContext();
  vx_wstring info, answer;
  std::string script = "RIZIVA.result.ret_val = String(" + expression + ");";
  bool ok = context->EvalScriptString(vx_wstring::FromUTF8(script.c_str()), info, answer);
  runtime->ReleaseContext(context);
  return ok ? U8(answer) : "failed: " + U8(info);
}

// A full collection, which also frees the buffers that became garbage.
void Collect(CJS_Runtime* runtime) {
  v8::Isolate* isolate = runtime->GetIsolate();
  v8::Locker locker(isolate);
  v8::Isolate::Scope scope(isolate);
  isolate->LowMemoryNotification();
}

// The memory of array buffers and typed arrays lies outside the script
// heap; it is bounded by the same limit. Each shape, in a try: one huge
// buffer, many in a loop, typed arrays of either kind.
TEST_F(HeapLimit, ArrayBuffersAreBoundedByTheLimit) {
  const struct {
    const char* name;
    const char* script;
  } rows[] = {
      {"one huge buffer", "var kept = [new ArrayBuffer(2e9)];"},
      {"buffers in a loop",
       "var kept = []; for (var i = 0; i < 200; i++) kept.push(new ArrayBuffer(1 << 20));"},
      {"typed array", "var kept = [new Float64Array(1e8)];"},
      {"typed arrays in a loop",
       "var kept = []; for (var i = 0; i < 200; i++) kept.push(new Uint8Array(1 << 20));"},
  };
  CRF_Document* document = NewDocument();
  CJS_Runtime* runtime = Runtime(document);
  Run(document, RizivaStandIn());
  const size_t limit = static_cast<size_t>(kTestHeapMiB) << 20;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string answer =
        Answer(runtime, std::string("(function () { try { ") + row.script +
                            " return 'allocated'; } catch (e) { return e.name; } })()");
    EXPECT_EQ("RangeError", answer);
    EXPECT_LE(runtime->GetBufferBytes(), limit);
    // What the refused job held goes with its garbage: the bound is there
    // again for the next job.
    Collect(runtime);
    EXPECT_EQ("41943040", Answer(runtime, "new Uint8Array(40 << 20).fill(1, 0, 8).length"));
    Collect(runtime);
  }
  // Small and on-heap typed arrays are untouched.
  EXPECT_EQ("1,2,3", Answer(runtime, "Array.from(new Int32Array([1, 2, 3]))"));
}

// Splits whose pieces would outgrow the engine's arrays (it would abort the
// process) are refused with a RangeError; the others split as the engine
// does.
TEST(SplitBound, TooManyPiecesAreARangeErrorAndTheRestSplitAsBefore) {
  std::string in = jsform::WriteForm("split.pdf");
  std::string script = vxtest::ScratchDir() + "/split.js";
  const struct {
    const char* name;
    const char* expression;
    const char* answer;
  } rows[] = {
      {"characters", "'x'.repeat(134217728).split('')", "RangeError"},
      {"a dense separator", "'x'.repeat(134217728).split('x')", "RangeError"},
      {"a regular expression", "'x'.repeat(134217728).split(/x/)", "RangeError"},
      {"a separator object",
       "'x'.repeat(134217728).split({ toString: function () { return ''; } })", "RangeError"},
      {"a rare separator", "'x'.repeat(134217728).split(',').length", "1"},
      {"a long text with a limit", "'x'.repeat(134217728).split('', 3).join('|')", "x|x|x"},
      {"commas", "'a,b,,c'.split(',').join('|')", "a|b||c"},
      {"characters of a short text", "'abc'.split('').join('|')", "a|b|c"},
      {"a limit", "'abc'.split('', 2).join('|')", "a|b"},
      {"a zero limit", "'abc'.split('', 0).length", "0"},
      {"no separator", "'abc'.split().join('|')", "abc"},
      {"a regular expression on a short text", "'a1b22c'.split(/\\d+/).join('|')", "a|b|c"},
      {"captures", "'a1b'.split(/(\\d)/).join('|')", "a|1|b"},
      {"a splitter of its own",
       "'abc'.split({ [Symbol.split]: function (s, n) { return [s, n]; } }, 7).join('|')", "abc|7"},
      {"a number", "(1.5).toString().split('.').join('|')", "1|5"},
      {"null",
       "(function () { try { String.prototype.split.call(null, ''); } catch (e) { "
       "return e.name; } })()",
       "TypeError"},
      {"the methods and their names",
       "String.prototype.split.length + String.prototype.split.name + "
       "RegExp.prototype[Symbol.split].name",
       "2split[Symbol.split]"},
  };
  std::string text;
  for (const auto& row : rows) {
    text += std::string("try { app.log('") + row.name + "=' + (" + row.expression +
            ")); } catch (e) { app.log('" + row.name + "=' + e.name); }\n";
  }
  vxtest::WriteFile(script, text);
  std::string out;
  int status = vxtest::RunCommand(std::string(VX_VXJS) +
                                      " -s app.javascript.job.timelimit=120 -s "
                                      "app.javascript.heap.limit=1024 " +
                                      jsform::Sh(in) + " " + jsform::Sh(script) + " 2>&1",
                                  &out);
  // An abort of the engine would give 133.
  EXPECT_EQ(0, status) << out.substr(0, 3000);
  for (const auto& row : rows) {
    std::string line = std::string("event=javascriptLog:") + row.name + "=" + row.answer + "\n";
    EXPECT_NE(std::string::npos, out.find(line)) << line << out.substr(0, 3000);
  }
}

}  // namespace
