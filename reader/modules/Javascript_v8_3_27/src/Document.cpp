#include "Javascript_v8_3_27/src/Document.h"

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/rf_v8.h"

namespace {

unsigned Construct(IRF_JSContext* cc, v8::Local<v8::Object> instance, v8::Local<v8::Object>) {
  CJS_Document* object = new CJS_Document(instance);
  Document* document = new Document(object);
  object->SetEmbedObject(document);
  JS_SetPrivate(instance, object);
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  if (context && context->GetJSRuntime())
    document->AttachDoc(context->GetJSRuntime()->GetReaderDocument());
  return 0;
}

// The native object goes with its CJS_Object (the binding deletes it).
unsigned Destruct(v8::Local<v8::Object>) { return 0; }

}  // namespace

int CJS_Document::Init(v8::Isolate* isolate, int kind) {
  return JS_DefineObj(isolate, L"Document", static_cast<VXJSOBJTYPE>(kind), Construct, Destruct, 0);
}
