// Scripts on the test form inside one process: documents opened from
// the fixture with the script module, statements run and expressions read
// back, native objects behind script values.
#ifndef JS_FORM_SCRIPTS_H
#define JS_FORM_SCRIPTS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Field.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "js_form_fixture.h"
#include "js_test_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

namespace jsform {

using jstest::U8;

// Documents opened through OpenPath are remembered and closed in TearDown, so tests never close
// them. Eval and Native run their text in the document's runtime, so a global set by one call,
// such as var f, can be used by the next.
class FormScripts : public jstest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RF_InstallFormLayerFactory();
  }
  void TearDown() override {
    // The limit is static and would outlive the test, so it is put back to 65536 for whichever
    // test runs next.
    Document::SetPendingLimit(1 << 16);
    // Closing needs the reader, so it comes before the base class tears down.
    for (CRF_Document* doc : m_Opened) CRF_Document::CloseDocument(m_pReader.get(), doc);
    m_Opened.clear();
    ScriptTest::TearDown();
  }
  CRF_Document* Open(const std::string& name, bool info = true) {
    return OpenPath(jsform::WriteForm(name, info));
  }
  // A document of a form file written elsewhere.
  CRF_Document* OpenPath(const std::string& path) {
    m_Paths.push_back(path);
    CRF_Document* doc = CRF_Document::ParseFile(
        m_pReader.get(), vx_wstring::FromUTF8(m_Paths.back().c_str()).c_str(), RF_OPEN_LOCAL);
    // A failed open is reported without stopping the test. The caller gets null, and nothing is
    // added to m_Opened for TearDown to close.
    EXPECT_NE(nullptr, doc);
    if (!doc) return nullptr;
    doc->SetInitialized(1);
    m_Opened.push_back(doc);
    return doc;
  }
  // Runs the statements, then gives String() of the expression; "error:"
  // and the message when the script throws.
  std::string Eval(CRF_Document* doc, const std::string& script, const std::string& expr) {
    CJS_Runtime* runtime = Runtime(doc);
    v8::Isolate* isolate = runtime->GetIsolate();
    // The document's script mutex is taken first, then the isolate's lock, then the scopes. They
    // are released in reverse when the function returns.
    QMutexLocker lock(&doc->m_ScriptMutex);
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    IRF_JSContext* context = runtime->NewContext();
    v8::Local<v8::Value> value;
    ZODUErr error;
    // The newline ends a last statement written without a semicolon: "f.delay = false" with
    // "f.delay" becomes two statements. The inner parentheses keep an expression containing commas
    // a single argument of String.
    vx_wstring text = vx_wstring::FromUTF8((script + "\nString((" + expr + "))").c_str());
    std::string answer;
    // A nonzero result means the script failed; value is then not read and the message becomes the
    // answer. Either way the text is copied out before the context is released.
    if (JS_Execute(isolate, context, text.c_str(), 0, value, &error) != 0)
      answer = "error: " + U8(vx_wstring(error.message.c_str()));
    else
      answer = U8(JS_ToString(value));
    runtime->ReleaseContext(context);
    return answer;
  }
  std::string Eval(CRF_Document* doc, const std::string& expr) { return Eval(doc, "", expr); }
  // The native object of a script value of the class.
  template <class T>
  T* Native(CRF_Document* doc, const std::string& expr, const wchar_t* className) {
    // T must be the native class registered under className, since the final cast is not checked.
    // The handle scope closes on return, so nothing here keeps the script object reachable; the
    // pointer is borrowed.
    CJS_Runtime* runtime = Runtime(doc);
    v8::Isolate* isolate = runtime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    IRF_JSContext* context = runtime->NewContext();
    v8::Local<v8::Value> value;
    ZODUErr error;
    vx_wstring text = vx_wstring::FromUTF8(expr.c_str());
    JS_Execute(isolate, context, text.c_str(), 0, value, &error);
    runtime->ReleaseContext(context);
    // The status of JS_Execute is not looked at: a script that left no value, or a value that is
    // no object, ends here as null.
    if (value.IsEmpty() || !value->IsObject()) return nullptr;
    CJS_Object* object =
        JS_GetPrivateOfClass(isolate, value.As<v8::Object>(), JS_GetObjDefnID(isolate, className));
    return object ? static_cast<T*>(object->GetEmbedObject()) : nullptr;
  }
  // At the top level of a script, this is the global object, and the Document is embedded in it.
  Document* GlobalDocument(CRF_Document* doc) { return Native<Document>(doc, "this", L"Document"); }
  // A new Field object kept in the global `name`, bound by AttachField.
  Field* AttachedField(CRF_Document* doc, const std::string& var, const std::string& fieldName,
                       bool* attached) {
    Document* document = GlobalDocument(doc);
    CJS_Runtime* runtime = Runtime(doc);
    v8::Isolate* isolate = runtime->GetIsolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = runtime->NewJSContext();
    v8::Context::Scope contextScope(context);
    IRF_JSContext* cc = runtime->NewContext();
    v8::Local<v8::Object> object =
        JS_NewFxDynamicObj(isolate, cc, JS_GetObjDefnID(isolate, L"Field"));
    runtime->ReleaseContext(cc);
    // Storing the object on the global makes it a variable for later scripts: after var "r1" with
    // field "r.1", Eval can run "r1.display = 0". Check() aborts the process if the property
    // cannot be set.
    context->Global()
        ->Set(context, WSToJSString(isolate, vx_wstring::FromUTF8(var.c_str()).c_str()), object)
        .Check();
    // The field is returned even when attaching fails, so callers that need a bound one must test
    // attached.
    Field* field =
        static_cast<Field*>(static_cast<CJS_Object*>(JS_GetPrivate(object))->GetEmbedObject());
    *attached = field->AttachField(document, vx_wstring::FromUTF8(fieldName.c_str()));
    return field;
  }
  int Records(CRF_Document* doc) { return doc->GetModifyRecords().GetCount(); }
  // The pending record of a field as "old>new" (changes merge per field);
  // "none" without one.
  std::string Rec(CRF_Document* doc, const wchar_t* name) {
    CRF_ModifyRecord* record = doc->GetModifyRecords().GetModifyRecord(name);
    return record ? U8(record->m_wsOldVal) + ">" + U8(record->m_wsNewVal) : "none";
  }
  // An entry of an object's dictionary as PDF text ("none" without it).
  std::string Entry(CRF_Document* doc, uint32_t objnum, const char* key) {
    // "none" covers three cases: no such object, an object without a dictionary, and a dictionary
    // without the key.
    pdf_object* object = doc->GetPDFDocument()->GetIndirectObject(objnum);
    pdf_dictionary* dict = object ? object->GetDict() : nullptr;
    pdf_object* entry = dict ? dict->GetElement(key) : nullptr;
    return entry ? PdfText(entry) : "none";
  }
  static std::string PdfText(pdf_object* object) {
    // References are followed, so an entry prints the content it points to. Arrays and
    // dictionaries call back into this function for their elements.
    pdf_object* direct = object->GetDirect();
    if (!direct) return "null";
    switch (direct->GetType()) {
      case PDFOBJ_NUMBER: {
        char text[32];
        // %g drops trailing zeros, so 110.0 prints as "110" and 0.5 as "0.5", and rounds to six
        // significant digits.
        snprintf(text, sizeof(text), "%g", direct->GetNumber());
        return text;
      }
      case PDFOBJ_NAME:
        return "/" + std::string(direct->GetString().c_str());
      case PDFOBJ_ARRAY: {
        pdf_array* array = static_cast<pdf_array*>(direct);
        std::string text = "[";
        for (int i = 0; i < array->GetCount(); i++)
          text += (i ? " " : "") + PdfText(array->GetElement(i));
        return text + "]";
      }
      case PDFOBJ_DICTIONARY: {
        pdf_dictionary* dict = static_cast<pdf_dictionary*>(direct);
        std::string text = "<<";
        // Just these keys are printed, in this fixed order, whatever order they were written in. A
        // border style given its width first and its style later still reads "<< /S /U /W 3 >>".
        // Other keys are left out.
        for (const char* key : {"S", "W", "D"})
          if (pdf_object* entry = dict->GetElement(key))
            text += " /" + std::string(key) + " " + PdfText(entry);
        return text + " >>";
      }
      default:
        // Strings come out without their parentheses, so an empty string gives empty text, unlike
        // a missing entry.
        return std::string(direct->GetString().c_str());
    }
  }
  std::string WidgetAS(CRF_Document* doc, uint32_t objnum) {
    pdf_object* object = doc->GetPDFDocument()->GetIndirectObject(objnum);
    pdf_dictionary* dict = object ? object->GetDict() : nullptr;
    // Unlike in Entry, "none" here means that the object or its dictionary is missing, not the AS
    // key.
    return dict ? std::string(dict->GetString("AS").c_str()) : "none";
  }

  // Documents still to be closed by TearDown, in the order they were opened.
  std::vector<CRF_Document*> m_Opened;
  std::vector<std::string> m_Paths;
};

}  // namespace jsform

#endif  // JS_FORM_SCRIPTS_H
