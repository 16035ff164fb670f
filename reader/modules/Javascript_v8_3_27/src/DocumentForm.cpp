// The Document methods that reach the form and its data: reset, removal,
// recalculation, submission and the mail requests, and the members a form
// may call that do nothing here.
#include <wchar.h>
#include <QFile>

#include <vector>

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"

namespace {

// The runtime's blocking flag, set while a request leaves the document:
// timer scripts wait meanwhile.
class blocking_scope {
 public:
  // A null context leaves m_pRuntime null, and the scope then does nothing at either end.
  explicit blocking_scope(IRF_JSContext* cc) {
    CJS_Context* context = static_cast<CJS_Context*>(cc);
    m_pRuntime = context ? context->GetJSRuntime() : nullptr;
    if (m_pRuntime) m_pRuntime->m_bBlocking = 1;
  }
  // Runs on every way out of the scope, so the timers are released after the request whatever it
  // answered. The flag goes to 0 and not back to an earlier value, so keep these scopes one at a
  // time.
  ~blocking_scope() {
    if (m_pRuntime) m_pRuntime->m_bBlocking = 0;
  }

 private:
  CJS_Runtime* m_pRuntime;
};

// Appends every field the name selects.
void AddFields(pdf_interactive_form* form, const vx_wstring& name,
               vx_array_tmpl<pdf_form_field*>& fields) {
  // Earlier entries of the array stay and no duplicates are sorted out, so a field selected by two
  // names is listed twice. The empty name stands for the whole form; submitForm relies on that and
  // resetForm has to avoid it.
  int count = form->CountFields(name);
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField(static_cast<unsigned>(i), name);
    if (field) fields.Add(field);
  }
}

// A key of an object argument; missing keys read undefined.
CJS_Value Key(v8::Isolate* isolate, const CJS_Value& object, const wchar_t* key) {
  v8::Local<v8::Object> holder = object;
  v8::Local<v8::Value> value = JS_GetObjectElement(isolate, holder, key);
  // An empty handle must not reach CJS_Value, so it is replaced by a real undefined.
  if (value.IsEmpty()) value = v8::Undefined(isolate);
  return CJS_Value(isolate, value, VT_unknown);
}

bool IsObjectArgument(const CJS_Value& value) {
  JSVALUETYPE type = value.GetType();
  return type == VT_object || type == VT_fxobject;
}

// An argument read as a list of texts: one text, or an array's elements.
void NameList(const CJS_Value& value, std::vector<vx_wstring>& names) {
  // One text is one name; it is not split at commas or dots.
  if (value.GetType() == VT_string) {
    names.push_back((vx_wstring)value);
    return;
  }
  CJS_Array array(value.GetIsolate());
  // A value that is no array adds nothing, so the caller sees an empty list, not an error. Reading
  // the elements can also be refused halfway, which is why callers ask JS_RefusalPending before
  // they use the names.
  if (!value.ConvertToArray(array)) return;
  for (int i = 0; i < array.GetLength(); i++) {
    CJS_Value element(value.GetIsolate());
    array.GetElement(static_cast<unsigned>(i), element);
    names.push_back((vx_wstring)element);
  }
}

}  // namespace

bool Document::resetForm(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  // Any one of the bits 0x100, 0x20 and 0x8 is enough; the call fails only when all three are
  // clear.
  if (!(m_pDocument->GetPermissions() & 0x128)) return false;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return false;
  // Only a call without arguments resets the whole form. resetForm([]) gives no names, hence no
  // fields, and succeeds further down without resetting anything.
  if (params.GetSize() == 0) {
    pdfForm->ResetForm(1);
    m_pDocument->SetModified(1, 1);
    return true;
  }
  std::vector<vx_wstring> names;
  NameList(params[0], names);
  // A list refused while it was read resets nothing.
  if (JS_RefusalPending()) return false;
  vx_array_tmpl<pdf_form_field*> fields;
  // Empty names are skipped because AddFields would take one as the whole form, and a single blank
  // element would then reset every field.
  for (const vx_wstring& name : names)
    if (!name.IsEmpty()) AddFields(pdfForm, name, fields);
  // Names that match no field are no error; the document is not marked as modified, since nothing
  // changed.
  if (fields.GetSize() == 0) return true;
  pdfForm->ResetForm(fields, TRUE, 1);
  m_pDocument->SetModified(1, 1);
  return true;
}

// Two separate checks: first what is running right now (nested members, field events), then what
// is suspended in a dialog or menu. Without a runtime only the nesting depth can refuse.
bool Document::MayRemove(IRF_JSContext* cc, const char* member) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CJS_Runtime* runtime = context ? context->GetJSRuntime() : nullptr;
  // This member counts itself once.
  bool busy = JS_NativeDepth::Now() > 1;
  // The walk goes through all events in progress, not only the innermost, and stops at the first
  // field event. The test is a range over the enum, so it depends on the order of the JET_ values:
  // a new field event has to lie between JET_FIELD_MOUSEDOWN and JET_FIELD_LOGICALVERIFY to be
  // noticed.
  for (const CJS_FieldEvent* event = runtime ? runtime->GetEventsInLoop() : nullptr; event && !busy;
       event = event->pNext)
    busy = event->eEventType >= JET_FIELD_MOUSEDOWN && event->eEventType <= JET_FIELD_LOGICALVERIFY;
  wchar_t text[160];
  if (busy) {
    swprintf(text, 160, L"%s: nothing is removed while a field event or another member runs",
             member);
    JS_RefuseVisibly(text);
    return false;
  }
  // A handler of the document waits on a dialog or menu (this job is a
  // timer in its event loop) and goes on with its field afterwards.
  CRF_Document* document = runtime ? runtime->GetReaderDocument() : nullptr;
  if (!document || document->CountBusyHandlers() == 0) return true;
  swprintf(text, 160, L"%s: nothing is removed while the form waits on a dialog or menu", member);
  JS_RefuseVisibly(text);
  return false;
}

bool Document::removeField(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                           vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  // A narrower mask than in resetForm: 0x100 alone permits a reset but not a removal.
  if (!(m_pDocument->GetPermissions() & 0x28)) return false;
  if (params.GetSize() == 0) return true;
  vx_wstring name = (vx_wstring)params[0];
  // An empty name, like a missing argument, removes nothing and still succeeds.
  if (name.IsEmpty()) return true;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return false;
  vx_array_tmpl<void*> widgets;
  form->GetWidgets(name, widgets);
  // Asked only when there is something to remove, so a name without widgets succeeds quietly even
  // during a field event. It must come before the loop, because a refusal halfway would leave the
  // field partly removed.
  if (widgets.GetSize() > 0 && !MayRemove(cc, "removeField")) return false;
  for (int i = 0; i < widgets.GetSize(); i++) {
    CRF_Widget* widget = static_cast<CRF_Widget*>(widgets[i]);
    VX_ASSERT(widget != nullptr);
    CRF_Page* page = widget->GetPage();
    VX_ASSERT(page != nullptr);
    // The area is copied before the widget is removed, as the widget is not touched after
    // RemoveAnnot. It grows by one unit on each side for the repaint: left 10, bottom 20, right
    // 110, top 40 become 9, 19, 111 and 41.
    pdf_rect area = widget->GetRect();
    area.left -= 1;
    area.bottom -= 1;
    area.right += 1;
    area.top += 1;
    // The control is found through the widget's dictionary, so this lookup also has to precede
    // RemoveAnnot.
    pdf_form_control* control = pdfForm->GetControlByDict(widget->GetAnnotDict());
    page->RemoveAnnot(widget);
    // The widget leaves its field too, and a field left without widgets
    // leaves the form: no Kids point at widgets that are on no page, and
    // exports and saves no longer carry the field.
    if (control) {
      // The map entry is dropped first, while the control it is looked up by is still in the form.
      form->RemoveWidgetMap(control);
      pdfForm->DeleteControl(control);
    }
    m_pDocument->UpdateAllViews(page, area);
  }
  if (widgets.GetSize() > 0) m_pDocument->SetModified(1, 1);
  return true;
}

bool Document::calculateNow(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & 0x128)) return false;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  if (!form) return false;
  // The order matters: query states are reset first, then calculation, logical control and logical
  // verification follow, so the later steps see calculated values. Their outcome is not looked at;
  // the call succeeds whenever there is a form.
  form->OnResetQueryStates();
  form->OnCalculate(nullptr);
  form->OnLogicalControl(nullptr);
  form->OnLogicalVerify(nullptr);
  return true;
}

bool Document::submitForm(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                          vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (params.GetSize() == 0) return false;
  v8::Isolate* isolate = params[0].GetIsolate();
  vx_wstring url;
  // Defaults for the positional call: submitForm(url) alone sends FDF and leaves out fields
  // without a value.
  int fdf = 1;
  int empty = 0;
  std::vector<vx_wstring> names;
  if (params[0].GetType() == VT_string) {
    url = (vx_wstring)params[0];
    if (params.GetSize() > 1) fdf = params[1];
    if (params.GetSize() > 2) empty = params[2];
    if (params.GetSize() > 3 && params[3].IsArrayObject()) NameList(params[3], names);
  } else if (IsObjectArgument(params[0])) {
    // The object form replaces both defaults by whatever the keys convert to, and that includes
    // keys that are missing.
    url = (vx_wstring)Key(isolate, params[0], L"cURL");
    fdf = Key(isolate, params[0], L"bFDF");
    empty = Key(isolate, params[0], L"bEmpty");
    CJS_Value list = Key(isolate, params[0], L"aFields");
    if (list.IsArrayObject()) NameList(list, names);
  }
  // A list refused while it was read sends nothing (not the whole form).
  if (JS_RefusalPending()) return false;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return false;
  // Whole form with empty fields included: no list has to be built. When CheckRequiredFields
  // answers true nothing is sent, yet the script still gets success, here and in the list case
  // below.
  if (empty && names.empty()) {
    if (!pdfForm->CheckRequiredFields(nullptr, TRUE)) {
      blocking_scope block(cc);
      form->SubmitForm(0, url, 0);
    }
    return true;
  }
  // No list means the whole form: an empty submission would be reported
  // as success while the server received nothing.
  if (names.empty()) names.push_back(vx_wstring());
  // The same fields in the same order, kept twice because the check and the submission take
  // different array types. Add to both or to neither.
  vx_array_tmpl<pdf_form_field*> chosen;
  vx_array_tmpl<void*> list;
  for (const vx_wstring& name : names) {
    // A fresh array for each name, since AddFields appends: with a shared one the fields of the
    // first name would be added again for the second.
    vx_array_tmpl<pdf_form_field*> selected;
    AddFields(pdfForm, name, selected);
    for (int i = 0; i < selected.GetSize(); i++) {
      pdf_form_field* field = selected[i];
      if (!empty && field->GetFieldValue().IsEmpty()) continue;
      chosen.Add(field);
      list.Add(field);
    }
  }
  if (!pdfForm->CheckRequiredFields(&chosen, TRUE)) {
    blocking_scope block(cc);
    // The last argument is the reverse of the script's flag: fdf 1 passes 0, fdf 0 passes 1.
    form->SubmitFields(0, url, list, 1, fdf ? 0 : 1);
  }
  return true;
}

bool Document::mailForm(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!(m_pDocument->GetPermissions() & 0x200)) return false;
  int ui = params.GetSize() > 0 ? static_cast<int>(params[0]) : 1;
  vx_wstring texts[5];
  // The first parameter is the dialog flag, so the texts are shifted by one: params[4] becomes
  // texts[3]. Those not given stay empty.
  for (int i = 0; i < 5; i++)
    if (params.GetSize() > i + 1) texts[i] = (vx_wstring)params[i + 1];
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  if (!form) return false;
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CRF_Reader* reader = context ? context->GetReaderApp() : nullptr;
  VX_ASSERT(reader != nullptr);
  vx_wstring path = form->GetTemporaryFileName(L".FDF");
  if (path.IsEmpty()) return false;
  QString file = RF_VXWS2QString(path.c_str());
  // A failed export may have left part of the file, so it is removed here as well.
  if (!form->ExportToFDF(path, 1)) {
    QFile::remove(file);
    return false;
  }
  {
    // The inner block ends the blocking before the file is deleted. Mailto has to be done with the
    // file when it returns, because it is gone right after.
    blocking_scope block(cc);
    reader->Mailto(path.c_str(), texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                   texts[3].c_str(), texts[4].c_str(), ui);
  }
  // The form's data never stays behind, whatever the hook did.
  QFile::remove(file);
  return true;
}

bool Document::mailDoc(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  int ui = params.GetSize() > 0 ? static_cast<int>(params[0]) : 1;
  vx_wstring texts[5];
  for (int i = 0; i < 5; i++)
    if (params.GetSize() > i + 1) texts[i] = (vx_wstring)params[i + 1];
  if (params.GetSize() > 0 && IsObjectArgument(params[0])) {
    v8::Isolate* isolate = params[0].GetIsolate();
    // The order must match the positional texts, as Mailto gets them by index: texts[3] is the
    // subject in both forms.
    static const wchar_t* const kKeys[] = {L"cTo", L"cCc", L"cBcc", L"cSubject", L"cMsg"};
    ui = Key(isolate, params[0], L"bUI");
    for (int i = 0; i < 5; i++) texts[i] = (vx_wstring)Key(isolate, params[0], kKeys[i]);
  }
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CRF_Reader* reader = context ? context->GetReaderApp() : nullptr;
  VX_ASSERT(reader != nullptr);
  blocking_scope block(cc);
  reader->Mailto(m_pDocument->GetFilePath().c_str(), texts[0].c_str(), texts[1].c_str(),
                 texts[2].c_str(), texts[3].c_str(), texts[4].c_str(), ui);
  return true;
}

// Members that would read or write a file of the script's choosing: never
// in this system, where every script runs in safe mode.
#define JS_DOC_SAFE_METHOD(name)                                                           \
  bool Document::name(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) { \
    VX_ASSERT(cc != nullptr);                                                              \
    return CJS_EmbedObj::IsSafeMode(cc);                                                   \
  }
// Success from these members does not mean that a file was written or read: the arguments are
// ignored and no result is set.
JS_DOC_SAFE_METHOD(exportAsFDF)
JS_DOC_SAFE_METHOD(exportAsXFDF)
JS_DOC_SAFE_METHOD(exportAsText)
JS_DOC_SAFE_METHOD(importAnFDF)
JS_DOC_SAFE_METHOD(importAnXFDF)
JS_DOC_SAFE_METHOD(importTextData)
JS_DOC_SAFE_METHOD(saveAs)
JS_DOC_SAFE_METHOD(getURL)
JS_DOC_SAFE_METHOD(createDataObject)
#undef JS_DOC_SAFE_METHOD

#define JS_DOC_INERT_METHOD(name, answer)                                               \
  bool Document::name(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { \
    return answer;                                                                      \
  }
JS_DOC_INERT_METHOD(closeDoc, true)
JS_DOC_INERT_METHOD(print, false)
JS_DOC_INERT_METHOD(addAnnot, true)
JS_DOC_INERT_METHOD(addField, true)
JS_DOC_INERT_METHOD(addLink, true)
JS_DOC_INERT_METHOD(getAnnot, true)
JS_DOC_INERT_METHOD(getLinks, true)
JS_DOC_INERT_METHOD(getOCGs, true)
JS_DOC_INERT_METHOD(getPageBox, true)
#undef JS_DOC_INERT_METHOD

bool Document::getAnnots(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
  // Sets an explicit null, so a script can test the answer.
  result.Attach(v8::Null(result.GetIsolate()), VT_null);
  return true;
}

bool Document::getAnnot3D(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
  result.Attach(v8::Null(result.GetIsolate()), VT_null);
  return true;
}

bool Document::getAnnots3D(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
  result = CJS_Value(result.GetIsolate(), 8);
  return true;
}
