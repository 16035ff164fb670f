// Stand-in for the script class "Document" until its members are built:
// it supplies the global object's template and binds the global object to
// the runtime's reader document, and has no members yet.
#ifndef JS_DOCUMENT_H
#define JS_DOCUMENT_H

#include <v8.h>

#include "Javascript_v8_3_27/src/JS_Define.h"

class CRF_Document;

class Document : public CJS_EmbedObj {
 public:
  explicit Document(CJS_Object* object) : CJS_EmbedObj(object), m_pDocument(nullptr) {}
  void AttachDoc(CRF_Document* document) { m_pDocument = document; }
  CRF_Document* GetReaderDoc() const { return m_pDocument; }

 private:
  CRF_Document* m_pDocument;
};

class CJS_Document : public CJS_Object {
 public:
  explicit CJS_Document(v8::Local<v8::Object> object) : CJS_Object(object) {}
  // Binds the new instance to the runtime's reader document.
  bool InitInstance(IRF_JSContext* cc) override;

  DECLARE_JS_CLASS(CJS_Document);
};

#endif  // JS_DOCUMENT_H
