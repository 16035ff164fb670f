// The script object `global`: variables a document's scripts keep from one
// run to the next. Any name assigned on it is held with its type; reading
// it gives the value back, a name never assigned reads null, and members
// (setPersistent, what every object inherits) come before the variables.
// It loads the shared store once when made and writes into it only when
// asked to commit, which nothing does on its own, so one document's
// variables never reach another. The variables a document's scripts made
// persistent are kept in that document's own store file from one run of
// the program to the next (CJS_GlobalStore).
#ifndef JS_GLOBAL_H
#define JS_GLOBAL_H

#include <v8.h>

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "Javascript_v8_3_27/src/JS_GlobalData.h"

class CRF_Document;
class CRF_Reader;

// One variable of `global`.
struct JSGlobalVariable {
  int nType = JS_GLOBALDATA_TYPE_NULL;
  double dData = 0;
  bool bData = false;
  vx_string sData;
  v8::Global<v8::Object> pData;
  bool bPersistent = false;
  // Deleted, or assigned undefined: the record stays and a later
  // assignment revives it with its persistent flag.
  bool bDeleted = false;
};

class global_alternate : public CJS_EmbedObj {
 public:
  explicit global_alternate(CJS_Object* object);
  ~global_alternate() override;

  // setPersistent(name, flag): exactly two arguments, for a live variable.
  bool setPersistent(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                     vx_wstring& error);

  // What the handlers ask; names are UTF-8.
  enum get_answer : int { GLOBAL_HELD, GLOBAL_DELETED, GLOBAL_NOT_HELD, GLOBAL_BAD };
  get_answer GetProperty(v8::Isolate* isolate, const std::string& name,
                         v8::Local<v8::Value>* value) const;
  bool QueryProperty(const std::string& name) const;
  // The setter side: stores the assigned value, false when it cannot.
  bool DoProperty(IRF_JSContext* cc, const std::string& name, CJS_PropValue& value,
                  vx_wstring& error);
  bool DelProperty(IRF_JSContext* cc, const std::string& name, vx_wstring& error);

  // Takes the store from the application's factory and loads it, then the
  // persistent variables the document kept in earlier runs.
  void Initial(CRF_Reader* reader, CRF_Document* document = nullptr);
  const JSGlobalVariable* GetVariable(const std::string& name) const;
  CJS_GlobalData* GetGlobalData() const { return m_pGlobalData; }

  // Writes every variable into the store: deleted ones are removed from
  // it, the others set with their type and persistent flag. Nothing runs
  // it on its own (each document keeps its variables); false without a
  // store.
  bool CommitGlobalPersisitentVariables();
  // Flattens an object value for the store: strings, numbers, booleans,
  // nulls and nested objects by name (an array by index); undefined, dates
  // and an object met again inside itself are left out.
  void ObjectToArray(v8::Isolate* isolate, v8::Local<v8::Object> source,
                     CJS_GlobalVariableArray& out);

 private:
  bool SetGlobalVariables(const std::string& name, int type, double number, bool boolean,
                          const vx_string& text, v8::Local<v8::Object> object,
                          bool defaultPersistent);
  // True when the persistent variables, with `name`'s record taking
  // `record` bytes, fit the store file (always for a variable that is not
  // and does not become persistent); otherwise the refusal the script
  // hears, naming the variable and the limit, and a log line.
  bool FitsStore(const std::string& name, size_t record, bool persistent = false);
  void UpdateGlobalPersistentVariables();
  void LoadFrom(CJS_GlobalData* store);
  // The persistent variables into the document's store file, when a
  // script changed anything.
  void KeepPersistentVariables();
  void PutObjectProperty(v8::Isolate* isolate, v8::Local<v8::Object> target,
                         const CJS_KeyValue* data, int depth);
  void DestroyGlobalPersisitentVariables();
  void ObjectToArray(v8::Isolate* isolate, v8::Local<v8::Object> source,
                     CJS_GlobalVariableArray& out, std::vector<v8::Local<v8::Object>>& path,
                     int& budget);

  std::unordered_map<std::string, std::unique_ptr<JSGlobalVariable>> m_mapGlobal;
  CJS_GlobalData* m_pGlobalData;
  CRF_Reader* m_pApp;
  QString m_StorePath;  // the document's store file; empty: not kept
  bool m_bChanged = false;
  bool m_bUnidentified = false;  // a parsed file without an ID
};

class CJS_Global : public CJS_Object {
 public:
  explicit CJS_Global(v8::Local<v8::Object> object) : CJS_Object(object) {}
  bool InitInstance(IRF_JSContext* cc) override;

  DECLARE_JS_CLASS(CJS_Global);
  JS_STATIC_METHOD(setPersistent, global_alternate);

  static void queryprop_static(v8::Local<v8::Name> property,
                               const v8::PropertyCallbackInfo<v8::Integer>& info);
  static void getprop_static(v8::Local<v8::Name> property,
                             const v8::PropertyCallbackInfo<v8::Value>& info);
  static void putprop_static(v8::Local<v8::Name> property, v8::Local<v8::Value> value,
                             const v8::PropertyCallbackInfo<v8::Value>& info);
  static void delprop_static(v8::Local<v8::Name> property,
                             const v8::PropertyCallbackInfo<v8::Boolean>& info);
};

#endif  // JS_GLOBAL_H
