// The value layer against node: the same literals through CJS_Value's
// conversions here and through the language's own in node.
#include "Javascript_v8_3_27/src/JS_Value.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <QFile>

#include <functional>

#include "Javascript_v8_3_27/src/JS_Object.h"
#include "js_test_fixture.h"
#include "test_hex.h"

using namespace jstest;

namespace {

using vxtest::Hex;

// Doubles are compared as raw bytes because == would take -0 for 0. NaN is written by name, since
// its payload and sign bits may differ between engines. Both sides use the machine's byte order:
// on a little-endian one, 1 is six zero bytes, then f0 3f.
std::string NumberBits(double d) {
  if (isnan(d)) return "NaN";
  std::string bytes(8, '\0');
  memcpy(&bytes[0], &d, 8);
  return Hex(bytes);
}

// What node answers for each value, one line each.
const char kNodeProgram[] =
    "values.map(function (v) {\n"
    "  var n = Number(v);\n"
    "  var type = v === null ? 7 : v === undefined ? 8 : typeof v === 'string' ? 1 :\n"
    "    typeof v === 'number' ? 2 : typeof v === 'boolean' ? 3 : v instanceof Date ? 4 : 5;\n"
    "  return [type, v | 0, Number.isNaN(n) ? 'NaN' :\n"
    "    Buffer.from(new Float64Array([n]).buffer).toString('hex'), !!v,\n"
    "    Buffer.from(String(v), 'utf8').toString('hex'), Array.isArray(v), v instanceof Date,\n"
    "    v === null, v === undefined].join('|');\n"
    "}).join('\\n')";

// Returns what node prints for the program's last expression. `node -p` adds a newline, so callers
// trim the text before comparing. When the file can't be written the result is empty; a failed
// pipe or a non-zero exit is reported as a test failure too.
std::string RunNode(const std::string& program) {
  std::string path = vxtest::ScratchDir() + "/values.js";
  FILE* file = fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  if (!file) return std::string();
  fputs(program.c_str(), file);
  fclose(file);
  // The program is read from a file, so its own quotes and backslashes don't pass through the
  // shell; only the path does. eval yields the value of the last statement, so a program has to
  // end in the expression to print.
  std::string command = "node -p \"eval(require('fs').readFileSync('" + path + "', 'utf8'))\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "node is needed";
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // Closed only after reading to the end of output: closing earlier could cut node off in
  // mid-write and turn a good run into a bad status.
  int status = pipe ? pclose(pipe) : -1;
  EXPECT_EQ(0, status) << "node failed on " << program;
  return out;
}

// Gives the tests a V8 context to work in. Eval makes handles and therefore has to be called from
// within InContext's callback.
class ScriptValues : public ScriptTest {
 protected:
  // Runs `check` in the document's context with a handle scope open.
  template <typename Check>
  void InContext(CJS_Runtime* runtime, Check check) {
    // The order matters: the lock is taken before the isolate is entered, and the handle scope is
    // open before NewJSContext returns a handle. The scopes unwind in reverse when the check
    // returns, so Local handles made in the check must not outlive it.
    v8::Isolate* isolate = runtime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    check(isolate);
  }
  // Evaluates one expression, not a list of statements. The handle belongs to the caller's scope,
  // and a script error is reported with the literal that caused it.
  v8::Local<v8::Value> Eval(v8::Isolate* isolate, const std::string& literal) {
    v8::Local<v8::Value> value;
    ZODUErr error;
    // The parentheses force an expression: a bare {} would be read as an empty block and a leading
    // function as a declaration.
    vx_wstring script = vx_wstring::FromUTF8(("(" + literal + ")").c_str());
    EXPECT_EQ(0, JS_Execute(isolate, nullptr, script.c_str(), 0, value, &error))
        << literal << ": " << U8(vx_wstring(error.message.c_str()));
    return value;
  }
};

// The line node writes for a value, from CJS_Value's side.
std::string Describe(const CJS_Value& value) {
  // The fields must stay in the order of the join in kNodeProgram: type number, 32-bit integer,
  // number bits, truth, text in hex, then the four kind tests. For true that is 3, 1, the bits of
  // 1, true, 74727565 and four times false. The integer is held against v | 0, so 2147483648 has
  // to wrap to -2147483648.
  std::string line = std::to_string(value.GetType()) + "|" + std::to_string(int(value)) + "|" +
                     NumberBits(double(value)) + "|" + (bool(value) ? "true" : "false") + "|" +
                     Hex(U8(vx_wstring(value))) + "|" + (value.IsArrayObject() ? "true" : "false") +
                     "|" + (value.IsDateObject() ? "true" : "false") + "|" +
                     (value.IsNull() ? "true" : "false") + "|" +
                     (value.IsUndefined() ? "true" : "false");
  return line;
}

}  // namespace

// Both sides produce one line per value in the same order, and the lines are then compared by
// index. A new literal goes to node and to the engine by itself; a new native row needs a literal
// that equals what its function makes.
TEST_F(ScriptValues, ConversionsEqualNode) {
  // Script literals, and values made from native ones (the node literal
  // says what the native value must be).
  const char* literals[] = {"undefined",
                            "null",
                            "NaN",
                            "-0",
                            "0",
                            "1",
                            "-1.5",
                            "1e21",
                            "1e-7",
                            "2147483648",
                            "4294967297",
                            "-2147483649",
                            "Infinity",
                            "-Infinity",
                            "0.1 + 0.2",
                            "'12abc'",
                            "''",
                            "' 42 '",
                            "'0x1A'",
                            "'1e3'",
                            "'-0'",
                            "'\\u00e4\\u00df'",
                            "'\\ud83d\\ude00x'",
                            "'\\u2028'",
                            "true",
                            "false",
                            "[]",
                            "[5]",
                            "[1, 2, 3]",
                            "[[1], [2, [3]]]",
                            "[null, undefined]",
                            "({})",
                            "({a: 1})",
                            "({valueOf: function () { return 7; }})",
                            "({toString: function () { return 'T'; }})",
                            "new Date(0)",
                            "new Date(2024, 2, 31, 2, 30)",
                            "new Date(NaN)",
                            "new Date(8.64e15)",
                            "(function f(a) { return a; })",
                            "/re+/g",
                            "new Number(3)",
                            "new String('s')",
                            "new Boolean(false)"};
  // Only node evaluates the literal here; our side calls make. The pair must agree to the last
  // bit: 0.1f widened to double is not 0.1, hence Math.fround, and -0.0 + 0.0 is plain 0.
  struct native_row {
    const char* literal;
    std::function<CJS_Value(v8::Isolate*)> make;
  } natives[] = {
      {"1e21", [](v8::Isolate* i) { return CJS_Value(i, 1e21); }},
      {"0", [](v8::Isolate* i) { return CJS_Value(i, -0.0 + 0.0); }},
      {"Math.fround(0.1)", [](v8::Isolate* i) { return CJS_Value(i, 0.1f); }},
      {"-7", [](v8::Isolate* i) { return CJS_Value(i, -7); }},
      {"true", [](v8::Isolate* i) { return CJS_Value(i, true); }},
      {"'\\ud83d\\ude00'", [](v8::Isolate* i) { return CJS_Value(i, L"\U0001F600"); }},
      {"'caf\\u00e9'", [](v8::Isolate* i) { return CJS_Value(i, "caf\xC3\xA9"); }},
      {"null",
       [](v8::Isolate* i) {
         // Starts as a number so that SetNull has a stored value to replace.
         CJS_Value v(i, 5);
         v.SetNull();
         return v;
       }},
  };
  // All values go into one program, so node starts once. The comma after the last element adds no
  // entry to a script array.
  std::string program = "var values = [\n";
  for (const char* literal : literals) program += std::string(literal) + ",\n";
  for (const native_row& row : natives) program += std::string(row.literal) + ",\n";
  program += "];\n";
  program += kNodeProgram;
  std::string expected = RunNode(program);
  ASSERT_FALSE(expected.empty());

  std::string ours;
  CJS_Runtime* runtime = Runtime(NewDocument());
  InContext(runtime, [&](v8::Isolate* isolate) {
    // Same order as in the node program: the literals first, then the native rows.
    for (const char* literal : literals)
      ours += Describe(CJS_Value(isolate, Eval(isolate, literal), VT_unknown)) + "\n";
    for (const native_row& row : natives) ours += Describe(row.make(isolate)) + "\n";
  });
  // Both ways: every line of ours is node's, and node's are all ours.
  std::vector<std::string> want, got;
  // Trimming drops the final newline, which would otherwise split off an empty extra line. It
  // can't eat into a value, because a line starts with a type number and ends in true or false.
  for (const QByteArray& line : QByteArray::fromStdString(expected).trimmed().split('\n'))
    want.push_back(line.toStdString());
  for (const QByteArray& line : QByteArray::fromStdString(ours).trimmed().split('\n'))
    got.push_back(line.toStdString());
  // Has to stop the test on a mismatch, as the loop below indexes both lists by the same i.
  ASSERT_EQ(want.size(), got.size());
  size_t count = sizeof(literals) / sizeof(literals[0]);
  for (size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(want[i], got[i]) << (i < count ? literals[i] : natives[i - count].literal);
}

TEST_F(ScriptValues, NoValueNullAndUndefined) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  InContext(runtime, [&](v8::Isolate* isolate) {
    // Built with no value at all, which is neither null nor undefined: the conversions answer with
    // zero, false, empty text or an empty handle.
    CJS_Value none(isolate);
    EXPECT_EQ(VT_unknown, none.GetType());
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(0, int(none));
    EXPECT_EQ(0.0, double(none));
    EXPECT_FALSE(bool(none));
    EXPECT_EQ("", U8(vx_wstring(none)));
    EXPECT_EQ(nullptr, (CJS_Object*)none);
    EXPECT_TRUE(v8::Local<v8::Object>(none).IsEmpty());
    EXPECT_FALSE(none.IsArrayObject());
    EXPECT_FALSE(none.IsDateObject());
    // SetNull stores a real null, which a script reads as null.
    CJS_Value set(isolate, 5);
    set.SetNull();
    EXPECT_EQ(VT_null, set.GetType());
    EXPECT_EQ(VT_null, set.GetStoredType());
    EXPECT_TRUE(set.IsNull() && set.ToJSValue()->IsNull());
    CJS_Value null(isolate, Eval(isolate, "null"), VT_unknown);
    EXPECT_TRUE(v8::Local<v8::Object>(null).IsEmpty());  // the type error is dropped
    EXPECT_EQ(nullptr, (CJS_Object*)null);
    CJS_Value nan(isolate, NAN);
    // Conversion to an object follows the language, where a primitive number gets a Number
    // wrapper, even for NaN.
    EXPECT_TRUE(v8::Local<v8::Object>(nan)->IsNumberObject());
    EXPECT_EQ("NaN", std::string(vx_string(nan).c_str()));
    CJS_Value copy(isolate);
    // Attach takes over the value together with its stored type. Attaching nullptr leaves what was
    // there, so the type is still number; it takes Detach to empty it.
    copy.Attach(&nan);
    EXPECT_EQ(VT_number, copy.GetStoredType());
    copy.Attach(nullptr);
    EXPECT_EQ(VT_number, copy.GetStoredType());
    copy.Detach();
    EXPECT_EQ(VT_unknown, copy.GetStoredType());
    EXPECT_TRUE(copy.ToJSValue().IsEmpty());
  });
}

TEST_F(ScriptValues, ArraysAndPropertyValues) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  InContext(runtime, [&](v8::Isolate* isolate) {
    CJS_Array array(isolate);
    EXPECT_EQ(0, array.GetLength());
    CJS_Value element(isolate, L"kept");
    array.GetElement(0, element);  // no array yet: unchanged
    EXPECT_EQ("kept", U8(vx_wstring(element)));
    // The first write creates the array. Writing index 3 makes the length 4, with indexes 0 to 2
    // left as holes.
    array.SetElement(3, CJS_Value(isolate, 9));
    EXPECT_EQ(4, array.GetLength());
    array.GetElement(3, element);
    // The stored type says how the value was put in, not what it is: an element read from an array
    // is tagged as an object even though it holds the number 9.
    EXPECT_EQ(VT_object, element.GetStoredType());
    EXPECT_EQ(9, int(element));
    // Past the end the element is overwritten with undefined, unlike the read above from an array
    // that did not exist yet, which left it alone.
    array.GetElement(7, element);
    EXPECT_TRUE(element.IsUndefined());
    EXPECT_FALSE(array.IsAttached());
    CJS_Value asValue(isolate, array);
    EXPECT_EQ(VT_object, asValue.GetStoredType());
    EXPECT_TRUE(asValue.IsArrayObject());
    CJS_Array back(isolate);
    EXPECT_TRUE(asValue.ConvertToArray(back));
    EXPECT_EQ(4, back.GetLength());
    EXPECT_FALSE(CJS_Value(isolate, 3).ConvertToArray(back));
    EXPECT_TRUE(v8::Local<v8::Array>(CJS_Value(isolate, 3)).IsEmpty());

    // A property value starts in the getting direction, where native code answers with <<.
    // StartSetting turns it round before >> reads what a script assigned.
    CJS_PropValue answer(isolate);
    EXPECT_TRUE(answer.IsGetting());
    answer << vx_wstring(L"text");
    EXPECT_EQ(VT_string, answer.GetType());
    // A further << replaces the earlier answer and its type.
    answer << 2.5;
    EXPECT_EQ(VT_number, answer.GetType());
    answer << vx_string("bytes");
    EXPECT_EQ("bytes", U8(JS_ToString(answer)));
    CJS_PropValue assigned(CJS_Value(isolate, Eval(isolate, "[1, 2]"), VT_unknown));
    assigned.StartSetting();
    EXPECT_TRUE(assigned.IsSetting());
    CJS_Array list(isolate);
    assigned >> list;
    EXPECT_EQ(2, list.GetLength());
    CJS_Date date(isolate);
    assigned >> date;  // not a date: unchanged
    EXPECT_FALSE(date.IsValidDate());
    vx_wstring text;
    assigned >> text;
    EXPECT_EQ("1,2", U8(text));
    // Starts at 5 to show that a failed number conversion still writes: the text "1,2" is NaN as a
    // number, and NaN becomes 0. The date above was left alone instead.
    int number = 5;
    assigned >> number;
    EXPECT_EQ(0, number);
  });
}

// Node and CJS_Date have to read the same time zone for the lines to match. In Berlin the second
// and third instants are one second apart but read 01:59:59 and 03:00:00.
TEST_F(ScriptValues, DatesReadLocalTime) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  // Instants around the spring change in Berlin, a January day and 1969.
  const char* instants[] = {"Date.UTC(2024, 0, 15, 10, 30, 5)", "Date.UTC(2024, 2, 31, 0, 59, 59)",
                            "Date.UTC(2024, 2, 31, 1, 0, 0)", "Date.UTC(1969, 11, 31, 23, 0, 0)",
                            "Date.UTC(2024, 9, 27, 0, 30, 0)"};
  std::string program = "var values = [";
  for (const char* instant : instants) program += std::string(instant) + ",";
  program +=
      "];\nvalues.map(function (t) { var d = new Date(t); return [t, d.getFullYear(), "
      "d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()].join(' '); "
      "}).join('\\n')";
  std::string expected = RunNode(program);
  std::string ours;
  InContext(runtime, [&](v8::Isolate* isolate) {
    for (const char* instant : instants) {
      double t = JS_ToNumber(Eval(isolate, instant));
      CJS_Date date(isolate, t);
      char line[128];
      // %.0f prints the milliseconds whole, as script does: the 1969 instant is -3600000. Months
      // count from 0 on both sides.
      snprintf(line, sizeof line, "%.0f %d %d %d %d %d %d\n", t, date.GetYear(), date.GetMonth(),
               date.GetDay(), date.GetHours(), date.GetMinutes(), date.GetSeconds());
      ours += line;
    }
    CJS_Date none(isolate, NAN);
    EXPECT_FALSE(none.IsValidDate());
    EXPECT_EQ(0, none.GetYear() + none.GetMonth() + none.GetDay() + none.GetHours());
    CJS_Date empty(isolate);
    EXPECT_EQ(0.0, double(empty));
    EXPECT_EQ("", U8(empty.ToString()));
    // Parts compose with no zone: the value is their UTC reading.
    CJS_Date parts(isolate, 2024, 0, 31, 12, 0, 0);
    EXPECT_EQ(JS_ToNumber(Eval(isolate, "Date.UTC(2024, 0, 31, 12)")), double(parts));
    // February 2024 has 29 days, so the date becomes 2 March. The round trip through CJS_Value
    // below has to keep that composed time.
    parts.SetMonth(1);  // 31 February rolls into March
    CJS_Value value(isolate);
    value = parts;
    EXPECT_EQ(VT_date, value.GetStoredType());
    CJS_Date back(isolate);
    EXPECT_TRUE(value.ConvertToDate(back));
    EXPECT_EQ(double(parts), double(back));
    CJS_Value noDate(isolate);
    noDate = empty;
    EXPECT_EQ(0.0, double(noDate));
  });
  EXPECT_EQ(QByteArray::fromStdString(expected).trimmed(),
            QByteArray::fromStdString(ours).trimmed());
}

namespace {
// Runs when JS_NewFxDynamicObj makes an instance, and ties a new native object to it. The test
// below finds that object again through JS_GetPrivate.
unsigned ConstructItem(IRF_JSContext*, v8::Local<v8::Object> instance, v8::Local<v8::Object>) {
  CJS_Object* object = new CJS_Object(instance);
  JS_SetPrivate(instance, object);
  return 0;
}
}  // namespace

TEST_F(ScriptValues, NativeBackedObjectsAreCopiesOfTheSameNativeObject) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  InContext(runtime, [&](v8::Isolate* isolate) {
    int id = JS_DefineObj(isolate, L"Item", JS_DYNAMIC, ConstructItem, nullptr, 0);
    v8::Local<v8::Object> item = JS_NewFxDynamicObj(isolate, nullptr, id);
    CJS_Object* native = static_cast<CJS_Object*>(JS_GetPrivate(isolate, item));
    ASSERT_NE(native, nullptr);
    CJS_Value value(isolate, native);
    EXPECT_EQ(VT_fxobject, value.GetStoredType());
    EXPECT_EQ(native, (CJS_Object*)value);
    // The cast picks the constructor for native objects; a null one gives a value that holds
    // nothing.
    CJS_Value none(isolate, static_cast<CJS_Object*>(nullptr));
    EXPECT_TRUE(none.ToJSValue().IsEmpty());
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // Both objects become globals so that script can compare them with ===, which tests identity.
    context->Global()->Set(context, WSToJSString(isolate, L"item"), item).Check();
    context->Global()->Set(context, WSToJSString(isolate, L"copy"), value.ToJSValue()).Check();
    EXPECT_EQ("false", U8(JS_ToString(Eval(isolate, "copy === item"))));
    // The copy is a different script object, yet it must still lead to the same native one after a
    // trip through script.
    CJS_Value again(isolate, Eval(isolate, "copy"), VT_unknown);
    EXPECT_EQ(native, (CJS_Object*)again);

    // Objects the engine cannot copy are handed on as themselves, never a
    // crash: the global object, functions, dates, wrappers, maps, Intl.
    CJS_Object* document = static_cast<CJS_Object*>(JS_GetPrivate(isolate, JS_GetThisObj(isolate)));
    CJS_Value global(isolate, document);
    EXPECT_TRUE(global.ToJSValue() == JS_GetThisObj(isolate));
    const char* kinds[] = {"(function () {})",
                           "new Date(0)",
                           "new Number(1)",
                           "new Map()",
                           "new Intl.DateTimeFormat('de')",
                           "new Uint8Array(4)",
                           "new Proxy({}, {})",
                           "Object.create(null)",
                           "({a: 1})"};
    for (const char* kind : kinds) {
      // The cast does not convert, so an entry in kinds has to evaluate to an object, not a
      // primitive.
      v8::Local<v8::Object> object = Eval(isolate, kind).As<v8::Object>();
      CJS_Value passed(isolate, object);
      EXPECT_TRUE(passed.ToJSValue() == object) << kind;
    }
    CJS_Value array(isolate, Eval(isolate, "[1, [2]]").As<v8::Object>());
    EXPECT_EQ("1,2", U8(vx_wstring(array)));
  });
}
