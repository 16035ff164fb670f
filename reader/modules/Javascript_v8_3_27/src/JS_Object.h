// The bases of every script class: CJS_Object is the binding's side of one
// script object, CJS_EmbedObj the native object behind it. The binding owns
// the CJS_Object (see rf_v8.h); the CJS_Object owns its native object.
//
// A script class is a pair made by the macros of JS_Define.h: the wrapper
// class CJS_X (derived from CJS_Object) with the member tables, Init and one
// static wrapper per member, and the native class X (derived from
// CJS_EmbedObj) with one member function per property and method.
//
// Ownership: the collector decides when a script object goes, and its
// native object goes with it. So a native object that keeps a pointer to
// another native object holds it (CJS_EmbedObj::Hold), which keeps the
// other's script object alive as long as its own; and one that stands for
// a reader document keeps the document's serial, not only its address,
// and looks it up before each member runs (CJS_Object::CheckObject): a
// script object that outlives its document refuses every member with an
// error instead of reaching a freed document.
#ifndef JS_OBJECT_H
#define JS_OBJECT_H

#include <v8.h>

#include <vector>

#include "Javascript_v8_3_27/src/JS_Value.h"
#include "vx/vx_string.h"

class CJS_Context;
class CJS_EmbedObj;
class CJS_Timer;
class CRF_PageView;
class CRF_Reader;
class IRF_JSContext;

// Rows of the member tables; each table ends with an all-empty row that is
// not counted.
struct JSConstSpec {
  const wchar_t* pName;
  double number;
  const wchar_t* string;
  unsigned char t;  // 0: the number is the value, 1: the string is
};

struct JSPropertySpec {
  const wchar_t* pName;
  v8::AccessorGetterCallback pPropGet;
  v8::AccessorSetterCallback pPropPut;
};

struct JSMethodSpec {
  const wchar_t* pName;
  v8::FunctionCallback pMethodCall;
  unsigned nParamNum;  // declared; the engine does not use it
};

// The arguments of one method call, in call order.
template <class T>
class CJS_ParametersTmpl {
 public:
  void Add(const T& value) { m_Values.push_back(value); }
  int GetSize() const { return static_cast<int>(m_Values.size()); }
  const T& GetAt(int index) const { return m_Values[index]; }
  const T& operator[](int index) const { return m_Values[index]; }

 private:
  std::vector<T> m_Values;
};
typedef CJS_ParametersTmpl<CJS_Value> CJS_Parameters;

class CJS_Object {
 public:
  explicit CJS_Object(v8::Local<v8::Object> object);
  // Deletes the native object. Runs from the collector's weak callback
  // too: it must not call the engine.
  virtual ~CJS_Object();
  // Whether what the native object stands for is still there (its reader
  // document is open); the member wrappers refuse, with an error the
  // script sees, every member of an object that answers false. It may
  // refresh the native object's pointers on the way.
  virtual bool CheckObject() { return true; }
  virtual vx_string GetObjectType() { return vx_string(); }
  // Right after the native object is bound.
  virtual bool InitInstance(IRF_JSContext* cc) { return true; }
  // Once, before the binding deletes the object: when the runtime ends, or
  // when no script reaches the instance any more. In the second case it
  // runs inside the collector: an override must not call the engine.
  virtual bool EndInstance() { return true; }

  // Calls EndInstance unless it ran already.
  void End();
  void SetEmbedObject(CJS_EmbedObj* embed);
  CJS_EmbedObj* GetEmbedObject() const { return m_pEmbedObj; }
  v8::Isolate* GetIsolate() const { return m_pIsolate; }
  // The script object this binds (empty once the collector took it).
  v8::Local<v8::Object> ToV8Object();

  static CRF_PageView* JSGetPageView(IRF_JSContext* cc);
  static int MsgBox(CRF_Reader* reader, CRF_PageView* view, const wchar_t* message,
                    const wchar_t* title, unsigned type, unsigned icon);
  static void Alert(CJS_Context* context, const wchar_t* message);

  // CJS_Objects alive in the process, for leak checks.
  static int GetLiveCount();

 private:
  CJS_Object(const CJS_Object&) = delete;
  CJS_Object& operator=(const CJS_Object&) = delete;

  CJS_EmbedObj* m_pEmbedObj;
  // Weak: the binding decides how long the script object lives.
  v8::Global<v8::Object> m_pObject;
  v8::Isolate* m_pIsolate;
  bool m_bEnded;
};

class CJS_EmbedObj {
 public:
  explicit CJS_EmbedObj(CJS_Object* object) : m_pJSObject(object) {}
  virtual ~CJS_EmbedObj() { m_pJSObject = nullptr; }
  virtual void TimerProc(CJS_Timer* timer) {}
  CJS_Object* GetJSObject() const { return m_pJSObject; }
  // Keeps `other` (its script object, hence the native object) alive for
  // as long as this one lives: what a native object must do before it
  // keeps a pointer to another. False when either has no script object.
  // Runs in a member call (engine lock, current context).
  bool Hold(CJS_EmbedObj* other);

  static CRF_PageView* JSGetPageView(IRF_JSContext* cc);
  // The reader's message box while its script-alert switch is on; else 0.
  static int MsgBox(CRF_Reader* reader, CRF_PageView* view, const wchar_t* message,
                    const wchar_t* title, unsigned type, unsigned icon);
  // The reader's message box while the context lets alerts through,
  // whatever the reader's switch.
  static void Alert(CJS_Context* context, const wchar_t* message);
  // Every context runs in safe mode: members that would read or write a
  // file of the user's choosing do nothing.
  static bool IsSafeMode(IRF_JSContext* cc);
  // A started timer owned by the caller, whose firings come to TimerProc;
  // null when the reader's handler started none.
  CJS_Timer* BeginTimer(CRF_Reader* reader, unsigned interval);
  // Stops and deletes the timer (after its dispatch when it is running).
  void EndTimer(CJS_Timer* timer);

 private:
  CJS_Object* m_pJSObject;
};

int JS_MsgBox(CRF_Reader* reader, CRF_PageView* view, const wchar_t* message, const wchar_t* title,
              unsigned type, unsigned icon);
CRF_PageView* JS_GetPageView(IRF_JSContext* cc);
// The message of a table id (25613 to 25636), translated in the context
// "QObject"; an empty text for any other id.
vx_wstring JSGetStringFromID(CJS_Context* context, unsigned id);

#endif  // JS_OBJECT_H
