// The binding layer on a bare isolate: definitions, instances and their
// native objects, scripts and their errors, and the value helpers.
#include "Javascript_v8_3_27/src/rf_v8.h"

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "Javascript_v8_3_27/js_engine.h"
#include "Javascript_v8_3_27/src/JS_Object.h"

namespace {

// Checks the layer that binds native objects to V8, mostly by running short scripts and comparing
// their values as text. The Binding fixture defines three classes, all built by ConstructThing,
// which gives each instance a Thing with its own serial; the script function serial() reads that
// number back, so identity and lifetime can be checked from script. Eval enters the context and
// returns text, while InContext enters it for checks that call the C++ helpers directly. SetUp
// must make all definitions before JS_InitialRuntime, and Release may run only once.
std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }
std::string U8(const std::wstring& text) {
  return U8(vx_wstring(text.c_str(), static_cast<int>(text.size())));
}

// The native object of a "Thing": a serial number scripts can read back.
class Thing : public CJS_EmbedObj {
 public:
  Thing(CJS_Object* object, int serial) : CJS_EmbedObj(object), m_nSerial(serial) {}
  int m_nSerial;
};

// Counts instances of all three classes, not just Thing, and also supplies the serials. SetUp sets
// it back to 0, so serials start again in each test.
int g_Constructed = 0;
int g_Destructed = 0;
// Kept outside the fixture because Make is a plain callback with no access to the test object.
int g_ThingId = -1;

// The wrapper is built first because the native object needs a pointer to it, and the finished
// pair is attached to the instance last. The increment comes before use, so serials start at 1 and
// can never be confused with the -1 that means none.
unsigned ConstructThing(IRF_JSContext*, v8::Local<v8::Object> instance, v8::Local<v8::Object>) {
  CJS_Object* object = new CJS_Object(instance);
  object->SetEmbedObject(new Thing(object, ++g_Constructed));
  JS_SetPrivate(instance, object);
  return 0;
}

// Counts and deletes nothing. The tests expect the live CJS_Object count to fall regardless, so
// freeing the wrapper is the layer's work; a delete here would free it a second time.
unsigned DestructThing(v8::Local<v8::Object>) {
  g_Destructed++;
  return 0;
}

// make(): a new Thing. keep(x): a copy of x as native members hand out.
// serial(x): the serial of x's native object, -1 without one.
void Make(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(JS_NewFxDynamicObj(info.GetIsolate(), nullptr, g_ThingId));
}
void Keep(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The argument is cast without a check, so scripts must pass an object.
  info.GetReturnValue().Set(JS_NewObject(info.GetIsolate(), info[0].As<v8::Object>()));
}
void Serial(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The type is tested before the cast, since a missing or primitive argument is no object. A
  // plain object passes this test but has no private pointer and so also answers -1.
  CJS_Object* object = info[0]->IsObject()
                           ? static_cast<CJS_Object*>(JS_GetPrivate(info[0].As<v8::Object>()))
                           : nullptr;
  // The cast holds for the global object and box as well, because ConstructThing gives every class
  // here a Thing.
  Thing* thing = object ? static_cast<Thing*>(object->GetEmbedObject()) : nullptr;
  info.GetReturnValue().Set(thing ? thing->m_nSerial : -1);
}

// An isolate with a Document class (the global object), a dynamic Thing
// class, a static "box" and three global functions.
class Binding : public ::testing::Test {
 protected:
  // Defines everything first and builds the runtime last, since the global object and the static
  // box are created from these definitions.
  void SetUp() override {
    JS_Initial();
    m_pAllocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = m_pAllocator.get();
    m_isolate = v8::Isolate::New(params);
    g_Constructed = g_Destructed = 0;
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    v8::HandleScope scope(m_isolate);
    v8::Context::Scope contextScope(v8::Context::New(m_isolate));
    // Ids follow the order of definition: Document 0, Thing 1, box 2. The first test checks the
    // first two and the total, so a new class belongs after these.
    m_DocumentId = JS_DefineObj(m_isolate, L"Document", JS_DYNAMIC, ConstructThing, nullptr, 0);
    g_ThingId = JS_DefineObj(m_isolate, L"Thing", JS_DYNAMIC, ConstructThing, DestructThing, 0);
    m_BoxId = JS_DefineObj(m_isolate, L"box", JS_STATIC, ConstructThing, DestructThing, 0);
    JS_DefineObjConst(m_isolate, m_BoxId, L"size", JS_NewNumber(m_isolate, 3));
    JS_DefineObjMethod(m_isolate, m_BoxId, L"serial", Serial, 1);
    JS_DefineGlobalMethod(m_isolate, L"make", Make, 0);
    JS_DefineGlobalMethod(m_isolate, L"keep", Keep, 1);
    JS_DefineGlobalMethod(m_isolate, L"serial", Serial, 1);
    JS_DefineGlobalConst(m_isolate, L"ANSWER", JS_NewNumber(m_isolate, 42));
    // Calls with an id outside the list do nothing.
    EXPECT_EQ(0, JS_DefineObjMethod(m_isolate, 99, L"x", Serial, 0));
    EXPECT_EQ(0, JS_DefineObjConst(m_isolate, -1, L"x", JS_NewNumber(m_isolate, 1)));
    JS_InitialRuntime(m_isolate, nullptr, nullptr, m_context);
  }
  void TearDown() override {
    // A test may already have released the runtime to look at what is left; the flag keeps that
    // from happening twice.
    if (!m_bReleased) Release();
    {
      // The lock covers the reset alone and is gone before Dispose, because it must not outlive
      // the isolate.
      v8::Locker locker(m_isolate);
      m_context.Reset();
    }
    m_isolate->Dispose();
  }
  void Release() {
    JS_ReleaseRuntime(m_isolate, m_context);
    m_bReleased = true;
  }
  // Runs `script` in the context; its value as text, or "error: message
  // @line|source|item" when it fails.
  std::string Eval(const wchar_t* script, bool parseOnly = false) {
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    v8::HandleScope scope(m_isolate);
    v8::Context::Scope contextScope(m_context.Get(m_isolate));
    ZODUErr error;
    // A marker that shows whether a failing call touched the result. A syntax error leaves "kept"
    // in the last field, while an error thrown at run time leaves that field empty.
    v8::Local<v8::Value> result = JS_NewString(m_isolate, L"kept");
    int answer = parseOnly ? JS_Parse(m_isolate, nullptr, script, 0, &error)
                           : JS_Execute(m_isolate, nullptr, script, 0, result, &error);
    // For a throw on the third line this gives "error: RangeError: too big @3|throw new
    // RangeError('too big');|undefined|": message, line counted from 1, source line, the script's
    // __zaz_dvp_no__ and the result.
    if (answer < 0)
      return "error: " + U8(error.message) + " @" + std::to_string(error.linnum) + "|" +
             U8(error.srcline) + "|" + U8(error.dvpno) + "|" + U8(JS_ToString(result));
    return parseOnly ? "parsed" : U8(JS_ToString(result));
  }
  // Runs `check` with the context entered.
  template <typename Check>
  void InContext(Check check) {
    // A failed ASSERT inside the callable leaves just that callable, so code placed after
    // InContext in a test still runs.
    v8::Locker locker(m_isolate);
    v8::Isolate::Scope isolateScope(m_isolate);
    v8::HandleScope scope(m_isolate);
    v8::Local<v8::Context> context = m_context.Get(m_isolate);
    v8::Context::Scope contextScope(context);
    check(context);
  }

  // Declared in the fixture so that it outlives the isolate, which keeps a bare pointer to it
  // until Dispose.
  std::unique_ptr<v8::ArrayBuffer::Allocator> m_pAllocator;
  v8::Isolate* m_isolate = nullptr;
  v8::Global<v8::Context> m_context;
  int m_DocumentId = -1;
  int m_BoxId = -1;
  bool m_bReleased = false;
};

}  // namespace

TEST_F(Binding, DefinitionsAndTheGlobalObject) {
  EXPECT_EQ(0, m_DocumentId);
  EXPECT_EQ(1, g_ThingId);
  EXPECT_EQ(3, JS_GetObjDefnCount(m_isolate));
  EXPECT_EQ(g_ThingId, JS_GetObjDefnID(m_isolate, L"Thing"));
  // Names are matched with case, and an unknown name gives -1 rather than an error.
  EXPECT_EQ(-1, JS_GetObjDefnID(m_isolate, L"thing"));
  EXPECT_EQ(-1, JS_GetObjDefnID(m_isolate, L"Field"));
  // The global functions and constants sit on the Document template; the
  // static instance is a global property; the Document constructor ran
  // for the global object and the static one for box.
  EXPECT_EQ("function,42,object,3,1", Eval(L"[typeof make, ANSWER, typeof box, box.size, "
                                           L"serial(this)].join()"));
  // Serial 2 shows that box was built right after the global object, which holds serial 1.
  EXPECT_EQ("2", Eval(L"box.serial(box)"));
  // Global functions are read-only; static instances and object constants
  // are plain properties.
  EXPECT_EQ("function,42", Eval(L"make = 1; ANSWER = 2; [typeof make, ANSWER].join()"));
  // The size is saved in s before box itself is overwritten, hence "5,4": the new box, then the
  // changed constant.
  EXPECT_EQ("5,4", Eval(L"box.size = 4; var s = box.size; box = 5; [box, s].join()"));
  InContext([&](v8::Local<v8::Context> context) {
    v8::Local<v8::Object> self = JS_GetThisObj(m_isolate);
    EXPECT_EQ(m_DocumentId, JS_GetObjDefnID(self));
    // The proxy scripts see leads to the same native object.
    EXPECT_EQ(JS_GetPrivate(self), JS_GetPrivate(context->Global()));
    EXPECT_NE(nullptr, JS_GetPrivate(context->Global()));
    // The script above has replaced the global box with 5, yet the instance is still found, so the
    // layer must hold its own reference to it.
    EXPECT_TRUE(JS_GetStaticObj(m_isolate, m_BoxId)->IsObject());
    // A dynamic class has no shared instance, so the answer is an empty handle.
    EXPECT_TRUE(JS_GetStaticObj(m_isolate, g_ThingId).IsEmpty());
    EXPECT_EQ(m_isolate, JS_GetRuntime(self));
    EXPECT_EQ(nullptr, JS_GetRuntime(v8::Local<v8::Object>()));
  });
}

TEST_F(Binding, InstancesAndPrivateRecords) {
  InContext([&](v8::Local<v8::Context> context) {
    int constructed = g_Constructed;
    // The id -1 asks for a plain object with no class, no constructor and no private record.
    v8::Local<v8::Object> plain = JS_NewFxDynamicObj(m_isolate, nullptr, -1);
    ASSERT_FALSE(plain.IsEmpty());
    EXPECT_EQ(-1, JS_GetObjDefnID(plain));
    EXPECT_EQ(nullptr, JS_GetPrivate(plain));
    // Valid ids run from 0 to the count less one, so with three classes 3 is the first bad one.
    // Bad ids give an empty handle, unlike -1.
    EXPECT_TRUE(JS_NewFxDynamicObj(m_isolate, nullptr, JS_GetObjDefnCount(m_isolate)).IsEmpty());
    EXPECT_TRUE(JS_NewFxDynamicObj(m_isolate, nullptr, -2).IsEmpty());
    EXPECT_EQ(constructed, g_Constructed);  // no constructor ran

    v8::Local<v8::Object> thing = JS_NewFxDynamicObj(m_isolate, nullptr, g_ThingId);
    EXPECT_EQ(g_ThingId, JS_GetObjDefnID(thing));
    EXPECT_NE(nullptr, JS_GetPrivate(thing));
    // Taken after the instance was made, so freeing its record must lower the count by exactly
    // one.
    int live = JS_GetLivePrivateCount(m_isolate);
    JS_FreePrivate(thing);
    EXPECT_EQ(nullptr, JS_GetPrivate(thing));
    // The class id goes with the record; from here on the object looks like a plain one.
    EXPECT_EQ(-1, JS_GetObjDefnID(thing));
    EXPECT_EQ(live - 1, JS_GetLivePrivateCount(m_isolate));
    JS_FreePrivate(thing);  // twice is harmless
    JS_FreePrivate(plain);
    JS_FreePrivate(v8::Local<v8::Object>());
    EXPECT_EQ(nullptr, JS_GetPrivate(v8::Local<v8::Object>()));
    EXPECT_EQ(-1, JS_GetObjDefnID(v8::Local<v8::Object>()));
    EXPECT_EQ(nullptr, JS_GetClassname(thing));
    EXPECT_TRUE(JS_GetObjectValue(thing) == thing);
    (void)context;
  });
}

TEST_F(Binding, UnreachableInstancesFreeTheirNativeObjects) {
  // Taken after SetUp, so it already includes the wrappers of the global object and box. That is
  // why the count after Release ends two below it.
  int objects = CJS_Object::GetLiveCount();
  int records = JS_GetLivePrivateCount(m_isolate);
  EXPECT_EQ("100000", Eval(L"var n = 0; for (var i = 0; i < 100000; i++) { make(); n++; } n"));
  // Copies keep their native object however the original goes.
  EXPECT_EQ("ok", Eval(L"var kept = []; for (var i = 0; i < 10; i++) kept.push(keep(make()));"
                       L"'ok'"));
  m_isolate->LowMemoryNotification();
  // Ten copies are still held by the script; the other 50 are slack, since a collector does not
  // promise to take every unreachable object in one pass. Without freeing, the count would be
  // above 100000.
  EXPECT_LE(JS_GetLivePrivateCount(m_isolate), records + 10 + 50);
  EXPECT_LE(CJS_Object::GetLiveCount(), objects + 10 + 50);
  // A copy that had lost its native object would answer -1 and fail this test.
  EXPECT_EQ("true", Eval(L"kept.every(function (k) { return serial(k) > 3; })"));
  // A copy of a copy, then every original dropped.
  EXPECT_EQ("true", Eval(L"var c = keep(kept[0]); var s = serial(c); kept = null; "
                         L"s === serial(c)"));
  // Now c is the only holder left: the originals and the first copies are unreachable, so this
  // collection shows whether a copy of a copy keeps the native object alive by itself.
  m_isolate->LowMemoryNotification();
  EXPECT_NE("-1", Eval(L"serial(c)"));
  // The runtime's end frees the rest: statics, the global object, copies.
  Release();
  EXPECT_EQ(objects - 2, CJS_Object::GetLiveCount());  // box and Document made before
  EXPECT_EQ(0, JS_GetLivePrivateCount(m_isolate));
  // The layer must also clear the isolate's data slot 0, so that nothing can find the ended
  // runtime through it.
  EXPECT_EQ(nullptr, m_isolate->GetData(0));
}

TEST_F(Binding, ScriptsAndTheirErrors) {
  struct {
    const wchar_t* script;
    bool parseOnly;
    const char* want;
  } rows[] = {
      {L"1 + 1", false, "2"},
      {L"ran = 1", true, "parsed"},
      {L"var a = 1;\nvar b = 2;\nthrow new RangeError('too big');", false,
       "error: RangeError: too big @3|throw new RangeError('too big');|undefined|"},
      {L"var a = 1;\nvar b = 2;\nvar = 3;", false,
       "error: SyntaxError: Unexpected token '=' @3|var = 3;|undefined|kept"},
      {L"var a = 1;\nvar b = 2;\nvar = 3;", true,
       "error: SyntaxError: Unexpected token '=' @3|var = 3;|undefined|kept"},
      {L"__zaz_dvp_no__ = 'V-7'; undefinedName", false,
       "error: ReferenceError: undefinedName is not defined @1|__zaz_dvp_no__ = 'V-7'; "
       "undefinedName|V-7|"},
      {L"throw 'plain text'", false, "error: plain text @1|throw 'plain text'|V-7|"},
      {L"", false, "undefined"},
  };
  // The rows share one context and their order counts: __zaz_dvp_no__ reads as undefined until one
  // row sets it to 'V-7', and the next failing row still reports that value.
  for (const auto& row : rows) EXPECT_EQ(row.want, Eval(row.script, row.parseOnly));
  // The script "ran = 1" was only parsed, so the variable must not exist.
  EXPECT_EQ("undefined", Eval(L"typeof ran"));
}

TEST_F(Binding, HashesAndTypeNames) {
  EXPECT_EQ(0u, JS_CalcHash(L""));
  EXPECT_EQ(167353766u, JS_CalcHash(L"abc"));
  // The second argument limits the hash to that many characters, so six characters of "strings"
  // hash like "string".
  EXPECT_EQ(JS_CalcHash(L"string"), JS_CalcHash(L"strings", 6));
  // A length far past the end must act like the whole text and not read beyond it.
  EXPECT_EQ(JS_CalcHash(L"abc"), JS_CalcHash(L"abc", 0x80000000u));
  EXPECT_NE(JS_CalcHash(L"Abc"), JS_CalcHash(L"abc"));
  InContext([&](v8::Local<v8::Context> context) {
    // The names differ from the typeof operator: null is "null" and a Date is "date", while
    // functions and arrays are both "object".
    struct {
      const wchar_t* script;
      const char* type;
    } rows[] = {
        {L"'x'", "string"},       {L"1.5", "number"}, {L"true", "boolean"},
        {L"new Date(0)", "date"}, {L"[1]", "object"}, {L"(function(){})", "object"},
        {L"box", "object"},       {L"null", "null"},  {L"undefined", "undefined"},
    };
    for (const auto& row : rows) {
      v8::Local<v8::Value> value;
      ZODUErr error;
      ASSERT_EQ(0, JS_Execute(m_isolate, nullptr, row.script, 0, value, &error));
      EXPECT_EQ(row.type, U8(vx_wstring(JS_GetTypeof(value)))) << U8(vx_wstring(row.script));
    }
    EXPECT_EQ(nullptr, JS_GetTypeof(v8::Local<v8::Value>()));
    (void)context;
  });
}

TEST_F(Binding, ValueHelpers) {
  InContext([&](v8::Local<v8::Context> context) {
    v8::Local<v8::Value> empty;
    EXPECT_EQ("", U8(JS_ToString(empty)));
    EXPECT_EQ(0, JS_ToInt32(empty));
    EXPECT_FALSE(JS_ToBoolean(empty));
    EXPECT_EQ(0, JS_ToNumber(empty));
    // An empty handle comes back where no object can be made; null, tested below, behaves the
    // same.
    EXPECT_TRUE(JS_ToObject(empty).IsEmpty());
    EXPECT_TRUE(isnan(JS_ToNumber(JS_NewString(m_isolate, L"abc"))));
    EXPECT_TRUE(JS_ToObject(v8::Null(m_isolate)).IsEmpty());
    const wchar_t withZero[] = {L'a', L'b', 0, L'c', 0};
    // Four characters are offered, but the text ends at the zero, so "c" is dropped.
    EXPECT_EQ("ab", U8(JS_ToString(WSToJSString(m_isolate, withZero, 4))));
    // One character outside the basic plane has to survive the trip through V8's UTF-16 and come
    // back as four UTF-8 bytes.
    EXPECT_EQ("\xF0\x9F\x98\x80", U8(JS_ToString(JS_NewString(m_isolate, L"\U0001F600"))));

    v8::Local<v8::Object> object = JS_NewFxDynamicObj(m_isolate, nullptr, -1);
    JS_PutObjectNull(m_isolate, object, L"n");
    JS_PutObjectString(m_isolate, object, L"s", L"t");
    JS_PutObjectNumber(m_isolate, object, L"i", 7);
    // 0.5 is exact in a float, so it prints as 0.5 once widened; a value such as 0.1f would show
    // extra digits.
    JS_PutObjectNumber(m_isolate, object, L"f", 0.5f);
    JS_PutObjectBoolean(m_isolate, object, L"b", true);
    // An empty handle still creates the key, with the value undefined, so the object ends up with
    // six names.
    JS_PutObjectObject(m_isolate, object, L"e", v8::Local<v8::Object>());
    context->Global()->Set(context, WSToJSString(m_isolate, L"o"), object).Check();
    EXPECT_EQ("true,t,7,0.5,true,true", Eval(L"[o.n === null, o.s, o.i, o.f, o.b, "
                                             L"'e' in o && o.e === undefined].join()"));
    // A missing key gives undefined, whereas an empty object handle gives an empty handle; callers
    // have to tell the two apart.
    EXPECT_TRUE(JS_GetObjectElement(m_isolate, object, L"missing")->IsUndefined());
    EXPECT_TRUE(JS_GetObjectElement(m_isolate, v8::Local<v8::Object>(), L"s").IsEmpty());
    EXPECT_EQ(6u, JS_GetArrayLength(JS_GetObjectElementNames(object)));

    v8::Local<v8::Array> array = JS_NewArray(m_isolate);
    // The return is 1 for a stored element and 0 for an empty array handle. Writing index 2 first
    // makes the length 3 at once and leaves index 1 as a hole.
    EXPECT_EQ(1u, JS_PutArrayElement(array, 2, JS_NewNumber(m_isolate, 9), VT_number));
    EXPECT_EQ(1u, JS_PutArrayElement(array, 0, JS_NewNull(), VT_null));
    EXPECT_EQ(0u, JS_PutArrayElement(v8::Local<v8::Array>(), 0, empty, VT_null));
    EXPECT_EQ(3u, JS_GetArrayLength(array));
    EXPECT_EQ(9, JS_ToInt32(JS_GetArrayElemnet(array, 2)));
    EXPECT_EQ(9, JS_ToInt32(JS_GetListValue(array, 2)));
    EXPECT_TRUE(JS_GetListValue(JS_NewNumber(m_isolate, 1), 0).IsEmpty());
    EXPECT_EQ(0u, JS_GetArrayLength(v8::Local<v8::Array>()));
    v8::Local<v8::Object> copy = JS_NewObject2(m_isolate, array);
    // The copy is a separate array of the same length, while JS_ValueCopy below yields the very
    // same object.
    EXPECT_FALSE(copy == array.As<v8::Object>());
    EXPECT_EQ(3u, copy.As<v8::Array>()->Length());
    EXPECT_TRUE(JS_NewObject(m_isolate, v8::Local<v8::Object>()).IsEmpty());
    v8::Local<v8::Value> to;
    JS_ValueCopy(to, array);
    EXPECT_TRUE(to == array);
    EXPECT_EQ(86400000.0, JS_ToNumber(JS_NewDate(m_isolate, 86400000.0)));
  });
}

TEST_F(Binding, TimeValues) {
  // 2024-02-29 13:45:30 as a time value with no time zone.
  double t = JS_MakeDate(JS_MakeDay(2024, 1, 29), JS_MakeTime(13, 45, 30, 0));
  // Months count from 0, so 1 is February. The day is number 19782 since 1970, or 1709164800000
  // ms, and 13:45:30 adds 49530000 ms.
  EXPECT_EQ(1709214330000.0, t);
  EXPECT_EQ(2024, JS_GetYearFromTime(t));
  EXPECT_EQ(1, JS_GetMonthFromTime(t));
  EXPECT_EQ(29, JS_GetDayFromTime(t));
  EXPECT_EQ(13, JS_GetHourFromTime(t));
  EXPECT_EQ(45, JS_GetMinFromTime(t));
  EXPECT_EQ(30, JS_GetSecFromTime(t));
  // Months and days out of range roll over; before 1970 counts backwards.
  EXPECT_EQ(JS_MakeDay(2025, 0, 1), JS_MakeDay(2024, 12, 1));
  // February 2024 has 29 days, so its 30th is 1 March.
  EXPECT_EQ(JS_MakeDay(2024, 2, 1), JS_MakeDay(2024, 1, 30));
  double old = JS_MakeDate(JS_MakeDay(1969, 11, 31), JS_MakeTime(23, 59, 59, 0));
  // Day -1 is -86400000 ms and 23:59:59 adds 86399000, which leaves -1000.
  EXPECT_EQ(-1000.0, old);
  // Needs rounding down rather than towards zero: -1000 divided by the length of a day would
  // otherwise give day 0, in 1970.
  EXPECT_EQ(1969, JS_GetYearFromTime(old));
  EXPECT_EQ(31, JS_GetDayFromTime(old));
  EXPECT_EQ(23, JS_GetHourFromTime(old));
  // NaN has to pass through as NaN and must not turn into a valid date.
  EXPECT_TRUE(JS_PortIsNan(JS_MakeDate(NAN, 0)));
  EXPECT_TRUE(JS_PortIsNan(JS_LocalTime(NAN)));
}
