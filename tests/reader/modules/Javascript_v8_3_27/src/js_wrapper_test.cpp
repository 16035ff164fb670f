// Script classes made by the macro family, on a bare isolate: what a
// script sees of refused, throwing and misused members, the arguments and
// values that reach a native member, and dynamic instances freed once.
#include <QFile>

#include <gtest/gtest.h>
#include <stdio.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/js_engine.h"
#include "Javascript_v8_3_27/src/JS_Define.h"
#include "test_support.h"

namespace {

// Defines three script classes in a fresh isolate for each test, runs short scripts against them
// through Eval and compares the results as text. Most native members bump g_NativeCalls, so a test
// can tell a call stopped on the way from one that reached native code and failed there. Every
// probe takes a serial that indexes g_Ended and g_Deleted, which show whether it was ended and
// destroyed exactly once. The classes must be defined before JS_InitialRuntime, and Eval needs the
// context which that call fills. The conversion test takes its expected values from a node
// process, so node has to be installed.
std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }

// SetUp does not reset this count, so compare differences rather than totals.
int g_NativeCalls = 0;
// Slot i here and in g_Deleted belongs to the i-th probe built since SetUp last cleared both
// vectors.
std::vector<int> g_Ended;    // EndInstance calls per probe serial
std::vector<int> g_Deleted;  // native destructor runs per probe serial

// The native side of the test class "probe".
class probe : public CJS_EmbedObj {
 public:
  // The serial is read before the body pushes, so it equals the index of the two slots added next:
  // the first probe gets 0, the second 1.
  explicit probe(CJS_Object* object) : CJS_EmbedObj(object), m_nSerial(g_Ended.size()) {
    g_Ended.push_back(0);
    g_Deleted.push_back(0);
  }
  ~probe() override { g_Deleted[m_nSerial]++; }

  // One member serves both directions, told apart by IsGetting(). The first row reads 5, writes 8
  // and reads 8 back, which makes three calls.
  bool value(IRF_JSContext*, CJS_PropValue& v, vx_wstring&) {
    g_NativeCalls++;
    if (v.IsGetting())
      v << m_nValue;
    else
      v >> m_nValue;
    return true;
  }
  bool refused(IRF_JSContext*, CJS_PropValue& v, vx_wstring& error) {
    g_NativeCalls++;
    // The read puts an answer in and then refuses. The row expects undefined, so a false return
    // must discard a value already set.
    if (v.IsGetting()) v << 1;
    error = L"no";
    return false;
  }
  bool throwing(IRF_JSContext*, CJS_PropValue&, vx_wstring&) {
    g_NativeCalls++;
    // The C++ exception has to stop in the layer between V8 and this member. The rows expect
    // undefined and a script that carries on, not a script exception.
    throw std::runtime_error("native failure");
  }
  bool empty(IRF_JSContext*, CJS_PropValue&, vx_wstring&) {
    g_NativeCalls++;
    // Success without a value set must read as undefined, not as a leftover or an error.
    return true;
  }
  // Answers without looking at the direction.
  bool both(IRF_JSContext*, CJS_PropValue& v, vx_wstring&) {
    g_NativeCalls++;
    // On a read this sets the answer to 99; on a write it must change nothing the script can see.
    v << 99;
    int kept = 7;
    v >> kept;  // a read leaves the target alone
    // A write of 5 stores 5 here, and the read that follows stores 7 because its >> has nothing to
    // extract. The row therefore ends with 7 in kept.
    m_nKept = kept;
    return true;
  }
  // Left out of g_NativeCalls on purpose of the arithmetic: the row that writes both, reads both
  // and reads kept expects 2 calls, not 3.
  bool kept(IRF_JSContext*, CJS_PropValue& v, vx_wstring&) {
    v << m_nKept;
    return true;
  }
  // "count:" and the arguments as text.
  bool args(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
    g_NativeCalls++;
    // The count comes first so that an empty list, "0:", differs from one empty argument, "1:".
    // The table declares one parameter, yet all five arguments of the row must arrive here.
    vx_wstring text = vx_wstring::FromUTF8(std::to_string(params.GetSize()).c_str());
    text += L":";
    for (int i = 0; i < params.GetSize(); i++) {
      if (i) text += L",";
      // Converting to text follows script rules: null becomes "null", undefined becomes
      // "undefined" and [2] becomes "2".
      text += vx_wstring(params[i]);
    }
    result = text.c_str();
    return true;
  }
  bool fail(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
    g_NativeCalls++;
    // Set and then refused, like the read in refused: the script must get undefined, not 1.
    result = 1;
    return false;
  }
  bool boom(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
    g_NativeCalls++;
    // An int is not a std::exception, so a handler for that type alone would let this one through.
    // The member throwing covers the std::exception case.
    throw 42;
  }
  // A conversion that runs script which throws.
  bool number(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
    g_NativeCalls++;
    // The size check keeps params[0] from being read when there is no argument. In the row,
    // valueOf throws during this conversion, after the call was counted; the script must still get
    // undefined rather than see 'inner' thrown.
    result = params.GetSize() ? double(params[0]) : 0.0;
    return true;
  }
  // Type tag, text, int and bool of the first argument, as node prints them.
  bool describe(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
    const CJS_Value& v = params[0];
    // The four fields and their order must match the join in NodeLines. For '12abc' the line is
    // "1|12abc|0|true", and for 4294967297 it is "2|4294967297|1|true", since the integer wraps
    // modulo 2 to the 32nd.
    std::string line = std::to_string(v.GetType()) + "|" + U8(vx_wstring(v)) + "|" +
                       std::to_string(int(v)) + "|" + (bool(v) ? "true" : "false");
    result = line.c_str();
    return true;
  }

  size_t m_nSerial;
  // The first row reads this 5 before any write, and the test of dropped instances expects it
  // untouched on the probe it keeps.
  int m_nValue = 5;
  int m_nKept = 0;
};

// The script side of the pair: this class is what gets registered with the isolate, while the
// members named by the macros do their work in the native class probe.
class CJS_Probe : public CJS_Object {
 public:
  explicit CJS_Probe(v8::Local<v8::Object> object) : CJS_Object(object) {}
  bool EndInstance() override {
    // The serial is read from the native object, so this has to run while that object still
    // exists, before its destructor counts in g_Deleted.
    g_Ended[static_cast<probe*>(GetEmbedObject())->m_nSerial]++;
    return true;
  }
  DECLARE_JS_CLASS(CJS_Probe);
  JS_STATIC_PROP(value, probe);
  JS_STATIC_PROP(refused, probe);
  JS_STATIC_PROP(throwing, probe);
  JS_STATIC_PROP(empty, probe);
  JS_STATIC_PROP(both, probe);
  JS_STATIC_PROP(kept, probe);
  JS_STATIC_METHOD(args, probe);
  JS_STATIC_METHOD(fail, probe);
  JS_STATIC_METHOD(boom, probe);
  JS_STATIC_METHOD(number, probe);
  JS_STATIC_METHOD(describe, probe);
};

// A member has to be declared in the class and listed in these tables. TablesAndTheirRows pins
// their sizes at 2 constants, 6 properties and 5 methods, so a new entry means a new figure there.
BEGIN_JS_STATIC_CONST(CJS_Probe)
JS_STATIC_CONST_ENTRY_NUMBER(L"size", 3)
JS_STATIC_CONST_ENTRY_STRING(L"label", L"p")
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Probe)
JS_STATIC_PROP_ENTRY(value)
JS_STATIC_PROP_ENTRY(refused)
JS_STATIC_PROP_ENTRY(throwing)
JS_STATIC_PROP_ENTRY(empty)
JS_STATIC_PROP_ENTRY(both)
JS_STATIC_PROP_ENTRY(kept)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Probe)
JS_STATIC_METHOD_ENTRY(args, 1)
JS_STATIC_METHOD_ENTRY(fail, 0)
JS_STATIC_METHOD_ENTRY(boom, 0)
JS_STATIC_METHOD_ENTRY(number, 1)
JS_STATIC_METHOD_ENTRY(describe, 1)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Probe, probe, probe)

// "Document" (the global object's class) and a second class, "other".
class holder : public CJS_EmbedObj {
 public:
  explicit holder(CJS_Object* object) : CJS_EmbedObj(object) {}
  // Both Document and other use this same native class. When the row calls Document's whoami on
  // other and gets undefined with no native call, the check must have been on the script class,
  // not on the native type.
  bool whoami(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
    g_NativeCalls++;
    result = L"holder";
    return true;
  }
};

class CJS_TestDocument : public CJS_Object {
 public:
  explicit CJS_TestDocument(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_TestDocument);
  JS_STATIC_METHOD(whoami, holder);
  // make(): a new dynamic probe, handed out as native members hand out
  // objects (a copy that shares the native object).
  static bool make(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
    // The isolate comes from the thread because the tests run with a null IRF_JSContext, which
    // could not supply it.
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    // The class id is looked up by name on each call, so "probe" must match the name given in
    // IMPLEMENT_JS_CLASS.
    result = CJS_Value(isolate,
                       JS_NewFxDynamicObj(isolate, nullptr, JS_GetObjDefnID(isolate, L"probe")));
    return true;
  }
  // This function has no row in the method table; SetUp registers make_static by hand. That is why
  // the Document table is expected to hold one method, whoami.
  JS_STATIC_GLOBAL_FUN(make);
};

BEGIN_JS_STATIC_CONST(CJS_TestDocument)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_TestDocument)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_TestDocument)
JS_STATIC_METHOD_ENTRY(whoami, 0)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS(CJS_TestDocument, Document, holder)

class CJS_Other : public CJS_Object {
 public:
  explicit CJS_Other(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_Other);
  JS_STATIC_METHOD(whoami, holder);
};

BEGIN_JS_STATIC_CONST(CJS_Other)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Other)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Other)
JS_STATIC_METHOD_ENTRY(whoami, 0)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS(CJS_Other, other, holder)

long ResidentKiB() {
  // The proc file system exists on Linux; elsewhere the open fails and the answer is -1, which
  // only affects the printed figure.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  // A line such as "VmRSS:   5120 kB" loses its six-character label, is trimmed to "5120 kB" and
  // gives 5120 from its first word.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLong();
  return -1;
}

class Wrappers : public ::testing::Test {
 protected:
  // Runs in a fixed order: engine, isolate, definitions, runtime, first script. A definition moved
  // after JS_InitialRuntime would come too late for the global object built there.
  void SetUp() override {
    JS_Initial();
    m_pAllocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = m_pAllocator.get();
    m_isolate = v8::Isolate::New(params);
    // Cleared here and not in TearDown, because probes destroyed while the runtime ends still
    // index these vectors by serial.
    g_Ended.clear();
    g_Deleted.clear();
    // Taken before anything is defined, so that TearDown can expect the very same number once the
    // global object, the static instance and the kept probe are gone.
    m_nLiveAtStart = CJS_Object::GetLiveCount();
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    v8::HandleScope scope(m_isolate);
    // This context is entered just for the definitions. Scripts run in m_context, which
    // JS_InitialRuntime fills below.
    v8::Context::Scope contextScope(v8::Context::New(m_isolate));
    // Init returns the class id, handed out in order of definition. JS_STATIC for other gives
    // scripts a ready global of that name, while a probe has to be made with make().
    EXPECT_EQ(0, CJS_TestDocument::Init(m_isolate, JS_DYNAMIC));
    EXPECT_EQ(1, CJS_Probe::Init(m_isolate, JS_DYNAMIC));
    EXPECT_EQ(2, CJS_Other::Init(m_isolate, JS_STATIC));
    EXPECT_EQ(0, JS_DefineGlobalMethod(m_isolate, L"make", CJS_TestDocument::make_static, 0));
    JS_InitialRuntime(m_isolate, nullptr, nullptr, m_context);
    // One probe kept as a global for the rows.
    EXPECT_EQ("object", Eval(L"var probe = make(); typeof probe"));
  }
  void TearDown() override {
    // The runtime ends first, while the context handle is still valid, and the isolate goes last.
    JS_ReleaseRuntime(m_isolate, m_context);
    {
      // Resetting the handle needs the lock, but the lock must be released before Dispose, since
      // its destructor would otherwise touch an isolate that is gone. Hence the inner block.
      v8::Locker locker(m_isolate);
      m_context.Reset();
    }
    m_isolate->Dispose();
    EXPECT_EQ(m_nLiveAtStart, CJS_Object::GetLiveCount());
  }
  // The script's value as text; "threw: ..." when it raised an exception.
  std::string Eval(const wchar_t* script) {
    // The lock comes before the scopes that depend on it. It may be taken again on a thread that
    // already holds it, which SetUp relies on when it calls Eval.
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    v8::HandleScope scope(m_isolate);
    v8::Context::Scope contextScope(m_context.Get(m_isolate));
    ZODUErr error;
    v8::Local<v8::Value> result;
    // A negative return means failure, and the result is then left unread. The text is built
    // before the handle scope closes, so callers never hold V8 handles.
    if (JS_Execute(m_isolate, nullptr, script, 0, result, &error) < 0)
      return "threw: " + U8(vx_wstring(error.message.c_str()));
    return U8(JS_ToString(result));
  }
  void Collect() {
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    // Asks V8 for a full collection at once, so that instances no script can reach are given up
    // now rather than at some later time.
    m_isolate->LowMemoryNotification();
  }

  // The isolate holds a bare pointer to this allocator, so it must live until after Dispose. As a
  // member it lasts until the fixture is destroyed, which follows TearDown.
  std::unique_ptr<v8::ArrayBuffer::Allocator> m_pAllocator;
  v8::Isolate* m_isolate = nullptr;
  v8::Global<v8::Context> m_context;
  int m_nLiveAtStart = 0;
};

}  // namespace

TEST_F(Wrappers, WhatScriptsSeeOfEachMember) {
  struct {
    const char* name;
    const wchar_t* script;
    const char* want;
    // Zero together with "undefined" means the call was turned away before native code; one with
    // "undefined" means the member ran and its answer was dropped.
    int calls;  // native members the row reaches
  } rows[] = {
      {"a property reads and writes", L"var a = probe.value; probe.value = 8; [a, probe.value]",
       "5,8", 3},
      {"a refused read", L"[probe.refused, 'next ran']", ",next ran", 1},
      {"a refused write keeps nothing", L"probe.refused = 3; String(probe.refused)", "undefined",
       2},
      {"a throwing read", L"String(probe.throwing) + ' next'", "undefined next", 1},
      {"a throwing write", L"probe.throwing = 1; 'next ran'", "next ran", 1},
      {"an empty answer", L"String(probe.empty)", "undefined", 1},
      {"an answer in both directions", L"probe.both = 5; [probe.both, probe.kept]", "99,7", 2},
      {"a refused method", L"[String(probe.fail()), 'next ran']", "undefined,next ran", 1},
      {"a throwing method", L"String(probe.boom()) + ' next'", "undefined next", 1},
      {"a conversion that throws", L"String(probe.number({valueOf() { throw 'inner'; }}))",
       "undefined", 1},
      {"more arguments than declared", L"probe.args(1, 'b', null, undefined, [2])",
       "5:1,b,null,undefined,2", 1},
      {"no arguments", L"probe.args()", "0:", 1},
      {"a wrong receiver", L"String(probe.args.call({}))", "undefined", 0},
      {"a method kept in a plain object", L"var o = {m: probe.args}; String(o.m(1))", "undefined",
       0},
      {"another class's method", L"String(other.whoami.call(probe))", "undefined", 0},
      {"a probe's method on another class", L"String(probe.args.call(other))", "undefined", 0},
      {"an object made from an instance", L"String(Object.create(probe).args())", "undefined", 0},
      {"a getter found on the instance", L"String(Reflect.get(probe, 'value', {}))", "8", 1},
      {"the global proxy is the Document", L"[this.whoami(), whoami()]", "holder,holder", 2},
      {"a Document method on another class", L"String(whoami.call(other))", "undefined", 0},
      {"constants", L"[probe.size, probe.label]", "3,p", 0},
  };
  // The rows share one probe and one context, so their order matters: the first leaves value at 8,
  // and the Reflect.get row further down expects that 8.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int calls = g_NativeCalls;
    EXPECT_EQ(row.want, Eval(row.script));
    EXPECT_EQ(row.calls, g_NativeCalls - calls);
  }
  EXPECT_EQ("5", Eval(L"probe.value = 5; probe.value"));
  // No line of the error sink reaches a log: there is none to open here,
  // and the sink keeps nothing.
  JS_Error(nullptr, L"probe.fail", L"no");
}

TEST_F(Wrappers, TablesAndTheirRows) {
  struct {
    const char* name;
    void (*consts)(JSConstSpec*&, int&);
    void (*props)(JSPropertySpec*&, int&);
    void (*methods)(JSMethodSpec*&, int&);
    int sizes[3];
  } rows[] = {
      {"probe", CJS_Probe::GetConsts, CJS_Probe::GetProperties, CJS_Probe::GetMethods, {2, 6, 5}},
      {"Document",
       CJS_TestDocument::GetConsts,
       CJS_TestDocument::GetProperties,
       CJS_TestDocument::GetMethods,
       {0, 0, 1}},
      {"other", CJS_Other::GetConsts, CJS_Other::GetProperties, CJS_Other::GetMethods, {0, 0, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    JSConstSpec* consts = nullptr;
    JSPropertySpec* props = nullptr;
    JSMethodSpec* methods = nullptr;
    // Starting at -1 makes a getter that never sets its size fail, even where the expected size is
    // 0.
    int sizes[3] = {-1, -1, -1};
    row.consts(consts, sizes[0]);
    row.props(props, sizes[1]);
    row.methods(methods, sizes[2]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(row.sizes[i], sizes[i]);
    // The all-empty row ends each table.
    EXPECT_EQ(nullptr, consts[sizes[0]].pName);
    // The end row is not counted in the size. The six properties of probe sit at 0 to 5 with the
    // end at 6; Document has none, so its end row is at 0.
    EXPECT_EQ(nullptr, props[sizes[1]].pName);
    EXPECT_EQ(nullptr, methods[sizes[2]].pName);
  }
  EXPECT_EQ(1u, CJS_Probe::JS_Class_Consts[1].t);
  // Row 0 is args, entered with one declared parameter.
  EXPECT_EQ(1u, CJS_Probe::JS_Class_Methods[0].nParamNum);
}

namespace {

// What node answers for each literal: typeof tag, String(v), v|0, !!v.
std::string NodeLines(const std::vector<std::string>& literals) {
  std::string path = vxtest::ScratchDir() + "/describe.js";
  std::string program = "var values = [\n";
  // Each literal goes in as source text and becomes an array element, which is why "function f()
  // {}" is read as an expression. The comma after the last one adds no element.
  for (const std::string& literal : literals) program += literal + ",\n";
  // null is tested before typeof, which would call it 'object', and Date before the catch-all 5,
  // where arrays, functions and new Number(0) end up. Hex keeps line breaks and non-ASCII text
  // from disturbing the one-line-per-value format.
  program +=
      "];\nvalues.map(function (v) {\n"
      "  var t = v === null ? 7 : v === undefined ? 8 : typeof v === 'string' ? 1 :\n"
      "    typeof v === 'number' ? 2 : typeof v === 'boolean' ? 3 : v instanceof Date ? 4 : 5;\n"
      "  return Buffer.from([t, String(v), v | 0, !!v].join('|'), 'utf8').toString('hex');\n"
      "}).join('\\n')";
  FILE* file = fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  if (!file) return std::string();
  fputs(program.c_str(), file);
  fclose(file);
  // The file goes through eval so that its last expression becomes the value -p prints; run as a
  // plain script it would print nothing.
  std::string command = "node -p \"eval(require('fs').readFileSync('" + path + "', 'utf8'))\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "node is needed";
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // EXPECT does not leave the function, so a null pipe gets -1 here and an empty string goes back.
  // The caller's ASSERT_FALSE on an empty result then ends the test.
  int status = pipe ? pclose(pipe) : -1;
  EXPECT_EQ(0, status) << "node failed";
  return out;
}

std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // The loop variable must be unsigned: as a negative char, byte F0 would give an index below
  // zero. Here it gives 15 and 0, hence "f0", in lower case as node writes it.
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

}  // namespace

TEST_F(Wrappers, ArgumentsConvertAsNodeDoes) {
  std::vector<std::string> literals = {"undefined",
                                       "null",
                                       "NaN",
                                       "-0",
                                       "0",
                                       "1e21",
                                       "-1.5",
                                       "4294967297",
                                       "Infinity",
                                       "'12abc'",
                                       "''",
                                       "' 42 '",
                                       "'\\ud83d\\ude00 non-BMP'",
                                       "true",
                                       "false",
                                       "[]",
                                       "[1, [2]]",
                                       "({})",
                                       "new Date(0)",
                                       "function f() {}",
                                       "new Number(0)"};
  std::string expected = NodeLines(literals);
  ASSERT_FALSE(expected.empty());
  std::string ours;
  for (const std::string& literal : literals) {
    vx_wstring script = vx_wstring::FromUTF8(("probe.describe(" + literal + ")").c_str());
    ours += HexOf(Eval(script.c_str())) + "\n";
  }
  // Both ways: every line, in order, and the same number of them.
  QList<QByteArray> want = QByteArray::fromStdString(expected).trimmed().split('\n');
  QList<QByteArray> got = QByteArray::fromStdString(ours).trimmed().split('\n');
  // Stops on a differing count, so the loop can index both lists. Trimming removed the final line
  // break, which would have added an empty item.
  ASSERT_EQ(want.size(), got.size());
  // The lines are decoded before comparing so that a failure shows readable text beside the
  // literal that caused it.
  for (int i = 0; i < want.size(); i++)
    EXPECT_EQ(QByteArray::fromHex(want[i]).toStdString(), QByteArray::fromHex(got[i]).toStdString())
        << literals[i];
}

TEST_F(Wrappers, DroppedInstancesEndAndGoOnce) {
  int live = CJS_Object::GetLiveCount();
  // The probe kept by SetUp already holds a slot, so the checks start after it and cover only the
  // instances the loop drops.
  size_t before = g_Ended.size();
  EXPECT_EQ("100000", Eval(L"var n = 0; for (var i = 0; i < 1e5; i++) { make().value; n++; } n"));
  // Exactly one probe per make(): the copy handed to the script must share the native object, not
  // build a second one.
  ASSERT_EQ(before + 100000, g_Ended.size());
  // The counts below are exact, so collection is forced twice; the second pass can take what was
  // released only during the first.
  Collect();
  Collect();
  EXPECT_EQ(live, CJS_Object::GetLiveCount());
  int ended = 0, deleted = 0, twice = 0;
  for (size_t i = before; i < g_Ended.size(); i++) {
    ended += g_Ended[i];
    deleted += g_Deleted[i];
    // The sums alone could hide an error: one instance ended twice and another never would still
    // add up to 100000.
    if (g_Ended[i] > 1 || g_Deleted[i] > 1) twice++;
  }
  EXPECT_EQ(100000, ended);
  EXPECT_EQ(100000, deleted);
  EXPECT_EQ(0, twice);
  // The probe kept in a variable is still whole.
  EXPECT_EQ("5", Eval(L"probe.value"));
  // The figure for the closing note, not a limit.
  printf(
      "[ figure ] resident memory after 1e5 dropped instances and a forced collection: %ld KiB\n",
      ResidentKiB());
}
