// The Document members that keep named icons, and the print parameters.
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Icon.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/PrintParamsObj.h"

namespace {

CJS_Runtime* RuntimeOf(IRF_JSContext* cc) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr);
  CJS_Runtime* runtime = context->GetJSRuntime();
  VX_ASSERT(runtime != nullptr);
  return runtime;
}

// A new dynamic instance of the class and its native; null when the
// engine made none.
template <class Native>
Native* NewInstance(IRF_JSContext* cc, const wchar_t* className, v8::Local<v8::Object>& object) {
  v8::Isolate* isolate = RuntimeOf(cc)->GetIsolate();
  // The class name and Native have to belong together: the cast at the end is unchecked, so a
  // wrong pair would treat one native type as another.
  int id = JS_GetObjDefnID(isolate, className);
  if (id < 0) return nullptr;
  object = JS_NewFxDynamicObj(isolate, cc, id);
  // The native is reached through the wrapper stored in the object's private slot. On a null
  // answer `object` may already be set, so callers test the returned pointer, not the handle.
  CJS_Object* wrapper =
      object.IsEmpty() ? nullptr : static_cast<CJS_Object*>(JS_GetPrivate(object));
  return wrapper ? static_cast<Native*>(wrapper->GetEmbedObject()) : nullptr;
}

// An Icon object carrying a listed icon.
Icon* NewIcon(IRF_JSContext* cc, const vx_wstring& name, pdf_stream* stream,
              v8::Local<v8::Object>& object) {
  Icon* icon = NewInstance<Icon>(cc, L"Icon", object);
  if (!icon) return nullptr;
  icon->SetStream(stream);
  icon->SetIconName(name);
  return icon;
}

}  // namespace

bool Document::icons(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  if (!m_pIcons) {
    // Null means that no icon list was ever made; a list that exists but holds nothing answers an
    // empty array below.
    value.AnswerNull();
    return true;
  }
  v8::Isolate* isolate = RuntimeOf(cc)->GetIsolate();
  CJS_Array array(isolate);
  for (int i = 0; i < m_pIcons->GetLength(); i++) {
    IconElement* element = (*m_pIcons)[i];
    v8::Local<v8::Object> object;
    // One icon that cannot be made fails the whole property, so a script never gets an array with
    // gaps.
    if (!element || !NewIcon(cc, element->IconName, element->IconStream, object)) return false;
    array.SetElement(static_cast<unsigned>(i), CJS_Value(isolate, object));
  }
  // An empty list still answers an array, not null.
  if (m_pIcons->GetLength() == 0)
    value.AnswerValue(v8::Array::New(isolate, 0));
  else
    value << array;
  return true;
}

bool Document::addIcon(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  if (params.GetSize() != 2) return false;
  v8::Isolate* isolate = RuntimeOf(cc)->GetIsolate();
  vx_wstring name = params[0];
  if (params[1].GetType() != VT_object) return false;
  v8::Local<v8::Object> object = params[1];
  int id = JS_GetObjDefnID(isolate, L"Icon");
  // Any script object can arrive here. Its definition id is compared with that of Icon before the
  // private pointer is used, because the casts below check nothing themselves.
  if (object.IsEmpty() || id < 0 || JS_GetObjDefnID(object) != id) return false;
  CJS_Object* wrapper = static_cast<CJS_Object*>(JS_GetPrivate(object));
  Icon* icon = wrapper ? static_cast<Icon*>(wrapper->GetEmbedObject()) : nullptr;
  if (!icon) return false;
  // Made only after all checks have passed, so a rejected call does not turn the null answer of
  // `icons` into an empty array.
  if (!m_pIcons) m_pIcons = new IconTree;
  m_pIcons->InsertIconElement(new IconElement(name, icon->GetStream()));
  return true;
}

bool Document::getIcon(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                       vx_wstring&) {
  if (params.GetSize() != 1 || !m_pIcons) return false;
  vx_wstring name = params[0];
  for (int i = 0; i < m_pIcons->GetLength(); i++) {
    IconElement* element = (*m_pIcons)[i];
    // Names are compared exactly, and the first match in list order wins.
    if (!element || !(element->IconName == name)) continue;
    // Each call makes a new Icon object, so two calls with the same name give scripts two distinct
    // objects.
    v8::Local<v8::Object> object;
    if (!NewIcon(cc, name, element->IconStream, object)) return false;
    result = CJS_Value(result.GetIsolate(), object);
    return true;
  }
  // An unknown name fails the call, whereas removeIcon succeeds whether or not the name was
  // listed.
  return false;
}

bool Document::removeIcon(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  if (params.GetSize() != 1 || !m_pIcons) return false;
  vx_wstring name = params[0];
  m_pIcons->DeleteIconElement(name);
  return true;
}

bool Document::getPrintParams(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value& result,
                              vx_wstring&) {
  v8::Local<v8::Object> object;
  // The native is only tested for having been made; the script receives the object that wraps it.
  if (!NewInstance<PrintParamsObj>(cc, L"PrintParamsObj", object)) return false;
  result = CJS_Value(result.GetIsolate(), object);
  return true;
}
