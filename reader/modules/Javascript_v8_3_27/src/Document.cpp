#include "Javascript_v8_3_27/src/Document.h"

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"

BEGIN_JS_STATIC_CONST(CJS_Document)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Document)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Document)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Document, Document, Document)

bool CJS_Document::InitInstance(IRF_JSContext* cc) {
  Document* document = static_cast<Document*>(GetEmbedObject());
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  if (document && context && context->GetJSRuntime())
    document->AttachDoc(context->GetJSRuntime()->GetReaderDocument());
  return true;
}
