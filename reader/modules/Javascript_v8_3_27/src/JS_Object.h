// The bases of every script class: CJS_Object is the binding's side of one
// script object, CJS_EmbedObj the native object behind it. The binding owns
// the CJS_Object (see rf_v8.h); the CJS_Object owns its native object.
#ifndef JS_OBJECT_H
#define JS_OBJECT_H

#include <v8.h>

class CJS_EmbedObj;

class CJS_Object {
 public:
  explicit CJS_Object(v8::Local<v8::Object> object);
  virtual ~CJS_Object();

  void SetEmbedObject(CJS_EmbedObj* embed);
  CJS_EmbedObj* GetEmbedObject() const { return m_pEmbedObj; }
  v8::Isolate* GetIsolate() const { return m_pIsolate; }

  // CJS_Objects alive in the process, for leak checks.
  static int GetLiveCount();

 private:
  CJS_Object(const CJS_Object&) = delete;
  CJS_Object& operator=(const CJS_Object&) = delete;

  CJS_EmbedObj* m_pEmbedObj;
  v8::Isolate* m_pIsolate;
};

class CJS_EmbedObj {
 public:
  explicit CJS_EmbedObj(CJS_Object* object) : m_pJSObject(object) {}
  virtual ~CJS_EmbedObj() {}
  CJS_Object* GetJSObject() const { return m_pJSObject; }

 private:
  CJS_Object* m_pJSObject;
};

#endif  // JS_OBJECT_H
