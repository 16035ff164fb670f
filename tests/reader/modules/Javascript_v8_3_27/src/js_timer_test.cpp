// Script timers on the reader's timer service: they fire on the GUI
// thread's event loop, run as external events, clear safely (also from
// inside their own run) and never outlive their document.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "Javascript_v8_3_27/src/JS_Timer.h"
#include "framework/base/rf_setting.h"
#include "js_test_fixture.h"

namespace {

using jstest::page_reader;
using jstest::U8;

// A reader whose alert waits in a nested event loop, as a modal box does,
// and notes the page events that arrived meanwhile.
class modal_reader : public page_reader {
 public:
  modal_reader() { m_bJSAlert = true; }
  int JS_AppAlert(const wchar_t*, const wchar_t*, unsigned, unsigned) override {
    int from = events.size();
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    during.clear();
    for (int i = from; i < events.size(); i++)
      if (events[i] == QLatin1String("javascriptLog")) during.append(arguments_[i].value(0));
    return 1;
  }
  int waitMs = 300;
  // The texts logged while the alert waited.
  QStringList during;
};

class TimerTest : public jstest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    m_pReader.reset(new modal_reader());
    m_nBaseline = CJS_Timer::MapSize();
  }
  // The settings file outlives the test: later ones get the default bound.
  void TearDown() override {
    m_pApp->GetSetting()->RemoveKey("app.javascript.timers.max");
    m_pApp->GetSetting()->RemoveKey("app.javascript.job.timelimit");
    ScriptTest::TearDown();
  }
  modal_reader* Reader() { return static_cast<modal_reader*>(m_pReader.get()); }

  // String() of an expression in a fresh context of the document.
  std::string Eval(CRF_Document* document, const std::string& expression) {
    CJS_Runtime* runtime = Runtime(document);
    v8::Isolate* isolate = runtime->GetIsolate();
    IRF_JSContext* context = runtime->NewContext();
    std::string out;
    {
      v8::Locker locker(isolate);
      v8::Isolate::Scope isolateScope(isolate);
      v8::HandleScope scope(isolate);
      v8::Context::Scope contextScope(runtime->NewJSContext());
      v8::Local<v8::Value> value;
      ZODUErr error;
      vx_wstring script = vx_wstring::FromUTF8(("String(" + expression + ")").c_str());
      if (JS_Execute(isolate, context, script.c_str(), 0, value, &error) != 0)
        out = "error: " + U8(vx_wstring(error.message.c_str()));
      else
        out = U8(JS_ToString(value));
    }
    runtime->ReleaseContext(context);
    return out;
  }
  int Number(CRF_Document* document, const std::string& expression) {
    return std::stoi(Eval(document, expression));
  }
  static void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Runs the event loop until the condition holds; false after a long
  // bound that only a hung timer reaches.
  static bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 20000) return false;
      Spin(10);
    }
    return true;
  }
  int m_nBaseline = 0;
};

TEST_F(TimerTest, IntervalRunsRepeatedlyAsAnExternalExecEvent) {
  CRF_Document* document = NewDocument();
  EXPECT_EQ(
      "object",
      Eval(document,
           "typeof (n = 0, kinds = [], t = app.setInterval(\"n++; kinds.push(event.name + '/' + "
           "event.type)\", 50))"));
  EXPECT_EQ(m_nBaseline + 1, CJS_Timer::MapSize());
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "n") >= 3; }));
  EXPECT_EQ("Exec/External", Eval(document, "kinds[0]"));
  EXPECT_EQ("true", Eval(document, "kinds.every(function(k) { return k == kinds[0]; })"));
  EXPECT_EQ("undefined", Eval(document, "app.clearInterval(t)"));
  EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
}

TEST_F(TimerTest, TimeOutRunsOnceAndZeroDelayNeverRunsButStops) {
  CRF_Document* document = NewDocument();
  Eval(document,
       "(m = 0, z = 0, once = app.setTimeOut('m++', 20), zero = app.setTimeOut('z++', 0))");
  EXPECT_EQ(m_nBaseline + 2, CJS_Timer::MapSize());
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "m") == 1; }));
  // Both stopped: the one-shot after its run, the zero delay at its first
  // firing instead of spinning the loop for ever.
  ASSERT_TRUE(SpinUntil([&] { return CJS_Timer::MapSize() == m_nBaseline; }));
  Spin(150);
  EXPECT_EQ(1, Number(document, "m"));
  EXPECT_EQ(0, Number(document, "z"));
  // A stopped timer still clears without harm, twice.
  EXPECT_EQ("undefined", Eval(document, "app.clearTimeOut(once)"));
  EXPECT_EQ("undefined", Eval(document, "app.clearTimeOut(once)"));
  EXPECT_EQ("undefined", Eval(document, "app.clearInterval(zero)"));
}

TEST_F(TimerTest, EitherClearStopsEitherKind) {
  struct row {
    const char* make;
    const char* clear;
  } rows[] = {{"setInterval", "clearInterval"},
              {"setInterval", "clearTimeOut"},
              {"setTimeOut", "clearInterval"},
              {"setTimeOut", "clearTimeOut"}};
  CRF_Document* document = NewDocument();
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.make) + " / " + r.clear);
    Eval(document, std::string("(c = 0, t = app.") + r.make + "('c++', 30))");
    EXPECT_EQ("undefined", Eval(document, std::string("app.") + r.clear + "(t)"));
    EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
    // A second clear finds no timer.
    EXPECT_EQ("undefined", Eval(document, std::string("app.") + r.clear + "(t)"));
    Spin(120);
    EXPECT_EQ(0, Number(document, "c"));
  }
}

TEST_F(TimerTest, ClearingWhatIsNoTimerDoesNothing) {
  CRF_Document* document = NewDocument();
  Eval(document, "(k = 0, live = app.setInterval('k++', 20))");
  const char* const others[] = {"5", "'text'", "this", "{}", "null", "undefined", "app"};
  for (const char* other : others) {
    SCOPED_TRACE(other);
    EXPECT_EQ("undefined", Eval(document, std::string("app.clearInterval(") + other + ")"));
    EXPECT_EQ("undefined", Eval(document, std::string("app.clearTimeOut(") + other + ")"));
  }
  EXPECT_EQ(m_nBaseline + 1, CJS_Timer::MapSize());
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "k") >= 2; }));
  Eval(document, "app.clearInterval(live)");
}

TEST_F(TimerTest, WrongArgumentsEmptyScriptsAndRefusedTimersGiveNoTimer) {
  CRF_Document* document = NewDocument();
  const char* const calls[] = {"app.setInterval()", "app.setInterval('x', 10, 3)",
                               "app.setInterval('', 10)", "app.setTimeOut()",
                               "app.setTimeOut('x', 10, 3)", "app.setTimeOut('')",
                               // The timer service refuses a negative period: no timer object.
                               "app.setInterval('x', -5)", "app.setTimeOut('x', -1)",
                               "app.clearInterval()", "app.clearTimeOut(1, 2)"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ("undefined", Eval(document, call));
    EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
  }
}

TEST_F(TimerTest, AWaitingAlertSkipsItsOwnDocumentsFiringsOnly) {
  CRF_Document* first = NewDocument();
  CRF_Document* second = NewDocument();
  Eval(first, "(a = app.setInterval(\"app.log('A')\", 20))");
  Eval(second, "(b = app.setInterval(\"app.log('B')\", 20))");
  Reader()->waitMs = 400;
  Run(first, L"app.alert('wait');");
  EXPECT_EQ(0, Reader()->during.count(QStringLiteral("A")));
  EXPECT_GE(Reader()->during.count(QStringLiteral("B")), 1);
  // Skipped, not postponed: the first document's timer runs again after.
  int before = Reader()->events.size();
  ASSERT_TRUE(SpinUntil([&] {
    for (int i = before; i < Reader()->events.size(); i++)
      if (Reader()->arguments_[i].value(0) == QLatin1String("A")) return true;
    return false;
  }));
  Eval(first, "app.clearInterval(a)");
  Eval(second, "app.clearInterval(b)");
}

TEST_F(TimerTest, ClosingTheDocumentStopsEveryTimer) {
  CRF_Document* closing = NewDocument();
  Eval(closing,
       "(app.setInterval(\"app.log('C')\", 20), app.setTimeOut(\"app.log('C')\", 5000), "
       "app.setTimeOut(\"app.log('C')\", 0))");
  EXPECT_EQ(m_nBaseline + 3, CJS_Timer::MapSize());
  ASSERT_TRUE(
      SpinUntil([&] { return Reader()->events.contains(QStringLiteral("javascriptLog")); }));
  m_Documents.clear();
  EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
  Reader()->events.clear();
  Spin(150);
  EXPECT_FALSE(Reader()->events.contains(QStringLiteral("javascriptLog")));
}

TEST_F(TimerTest, AThrowingScriptLogsAndKeepsFiring) {
  CRF_Document* document = NewDocument();
  Eval(document, "(e = 0, t = app.setInterval(\"e++; throw new Error('boom')\", 20))");
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "e") >= 3; }));
  EXPECT_TRUE(Reader()->events.contains(QStringLiteral("javascriptError")));
  bool logged = false;
  for (const QByteArray& line : ScriptLogLines()) logged = logged || line.contains("boom");
  EXPECT_TRUE(logged);
  Eval(document, "app.clearInterval(t)");
}

// A timer cleared while its own script runs is deleted after the run, not
// under it (the sanitizer build catches a use after free here).
TEST_F(TimerTest, TimersClearedFromInsideTheirOwnRun) {
  CRF_Document* document = NewDocument();
  struct row {
    const char* setup;
    const char* counter;
    int runs;
  } rows[] = {
      {"(x = 0, t1 = app.setInterval('x++; app.clearInterval(t1)', 20))", "x", 1},
      {"(y = 0, t2 = app.setTimeOut('y++; app.clearTimeOut(t2)', 20))", "y", 1},
      {"(w = 0, v = app.setInterval('w++', 100000), "
       "q = app.setTimeOut('w += 10; app.clearInterval(v); app.clearInterval(q)', 20))",
       "w", 10},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.setup);
    Eval(document, r.setup);
    ASSERT_TRUE(SpinUntil([&] { return CJS_Timer::MapSize() == m_nBaseline; }));
    Spin(100);
    EXPECT_EQ(r.runs, Number(document, r.counter));
  }
}

// A document keeps a bounded number of timers running; past the bound the
// call throws an error the script can catch, and clearing a timer, or a
// one-shot timer's run, makes room again. Other documents have bounds of
// their own.
TEST_F(TimerTest, TheBoundOnRunningTimersIsAnErrorTheScriptSees) {
  m_pApp->GetSetting()->SetInteger("app.javascript.timers.max", 3);
  CRF_Document* document = NewDocument();
  CRF_Document* other = NewDocument();
  for (std::string make : {"setInterval", "setTimeOut"}) {
    SCOPED_TRACE(make);
    EXPECT_EQ("3", Eval(document,
                        "(function () { made = []; refusal = ''; try {"
                        "  for (var i = 0; i < 5; i++) made.push(app." +
                            make +
                            "('x', 3600000));"
                            "} catch (e) { refusal = e.name + ': ' + e.message; }"
                            "return made.length; })()"));
    EXPECT_EQ("RangeError: app." + make + ": the document already runs 3 timers",
              Eval(document, "refusal"));
    EXPECT_EQ(m_nBaseline + 3, CJS_Timer::MapSize());
    EXPECT_EQ("object", Eval(other, "typeof (mine = app.setInterval('x', 3600000))"));
    Eval(other, "app.clearInterval(mine)");
    Eval(document, "app.clearInterval(made.pop())");
    EXPECT_EQ("object", Eval(document, "typeof (made[2] = app." + make + "('x', 3600000))"));
    Eval(document, "made.forEach(function (t) { app.clearTimeOut(t); })");
    EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
  }
  Eval(document,
       "(ran = 0, shots = [1, 2, 3].map(function () {"
       " return app.setTimeOut('ran++', 10); }))");
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "ran") == 3; }));
  EXPECT_EQ("object", Eval(document, "typeof (late = app.setTimeOut('ran++', 10))"));
  ASSERT_TRUE(SpinUntil([&] { return Number(document, "ran") == 4; }));
}

// 100,000 timer calls in one job end (within the test's time-out: each
// costs the same), refused past the bound or, with the bound raised, all
// started; closing the document stops every one. The job's own limit is set
// far off so that a loaded machine cannot cut the run short.
TEST_F(TimerTest, ATimerStormEndsWithinItsJob) {
  struct {
    int bound;  // 0: the default
    int started;
  } rows[] = {{0, 1000}, {100000, 100000}};
  m_pApp->GetSetting()->SetFloat("app.javascript.job.timelimit", 600);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bound);
    if (row.bound)
      m_pApp->GetSetting()->SetInteger("app.javascript.timers.max", row.bound);
    else
      m_pApp->GetSetting()->RemoveKey("app.javascript.timers.max");
    CRF_Document* document = NewDocument();
    bool ok = false;
    vx_wstring info = Run(document,
                          L"var started = 0, refused = 0;"
                          L"for (var i = 0; i < 100000; i++) {"
                          L"  try { app.setTimeOut('x', 3600000); started++; }"
                          L"  catch (e) { refused++; } }",
                          &ok);
    EXPECT_TRUE(ok) << U8(info);
    EXPECT_EQ(row.started, Number(document, "started"));
    EXPECT_EQ(100000 - row.started, Number(document, "refused"));
    EXPECT_EQ(m_nBaseline + row.started, CJS_Timer::MapSize());
    m_Documents.clear();
    EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
  }
}

// A native's own timer through the base's BeginTimer and EndTimer.
class counting_native : public CJS_EmbedObj {
 public:
  counting_native() : CJS_EmbedObj(nullptr) {}
  void TimerProc(CJS_Timer*) override { fired++; }
  int fired = 0;
};

TEST_F(TimerTest, NativeTimersBeginAndEnd) {
  counting_native native;
  CJS_Timer* timer = native.BeginTimer(m_pReader.get(), 10);
  ASSERT_NE(nullptr, timer);
  EXPECT_EQ(m_nBaseline + 1, CJS_Timer::MapSize());
  ASSERT_TRUE(SpinUntil([&] { return native.fired >= 2; }));
  native.EndTimer(timer);
  EXPECT_EQ(m_nBaseline, CJS_Timer::MapSize());
  int fired = native.fired;
  Spin(60);
  EXPECT_EQ(fired, native.fired);
}

}  // namespace
