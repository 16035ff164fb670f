// The methods of the script class "Field".
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <vector>

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Field.h"
#include "Javascript_v8_3_27/src/Icon.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"

namespace {

bool IsCheckKind(int kind) {
  return kind == PDF_FIELDTYPE_CHECKBOX || kind == PDF_FIELDTYPE_RADIOBUTTON;
}

// A new script object of the class and its native; null when the class is
// not registered.
template <class Native>
Native* NewObject(IRF_JSContext* cc, const wchar_t* className, v8::Local<v8::Object>& object) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr && context->GetJSRuntime() != nullptr);
  v8::Isolate* isolate = context->GetJSRuntime()->GetIsolate();
  // A negative id means the class is not registered with this isolate. Callers must test for null,
  // and `object` has not been assigned in that case.
  int id = JS_GetObjDefnID(isolate, className);
  if (id < 0) return nullptr;
  object = JS_NewFxDynamicObj(isolate, cc, id);
  CJS_Object* wrapper =
      object.IsEmpty() ? nullptr : static_cast<CJS_Object*>(JS_GetPrivate(object));
  VX_ASSERT(wrapper != nullptr && wrapper->GetEmbedObject() != nullptr);
  // The cast is not checked at run time: className has to name the class whose embedded object
  // really is a Native. The callers pair L"Icon" with Icon and L"Field" with Field.
  return static_cast<Native*>(wrapper->GetEmbedObject());
}

}  // namespace

bool Field::browseForFileToSubmit(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&,
                                  vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  // A document shown full screen has no room for a dialog.
  if (m_pDocument->m_pFrame && m_pDocument->m_pFrame->IsFullScreen()) return false;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  // Only a text field flagged for file selection can hold a file as its value. This and the
  // permission check come before the dialog, so the user is not asked for a file that would then
  // be refused.
  if (field->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD ||
      !(field->GetFieldFlags() & PDF_FIELDFLAG_FILESELECT))
    return false;
  // The value is the user's data: locks and permissions hold as for any
  // other write.
  if (!CanChange(m_pDocument, field->GetFullName(), 0x128)) return false;
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CRF_Reader* reader = context ? context->GetReaderApp() : nullptr;
  VX_ASSERT(reader != nullptr);
  QString path = RF_GetOpenFileName(reader, QCoreApplication::translate("Field", "File Select"),
                                    QString(), QStringLiteral("All Files(*.*)"));
  path = QDir::toNativeSeparators(path);
  // Cancelling the dialog gives an empty path, which ends the call as a failure with nothing
  // attached.
  if (path.isEmpty()) return false;
  pdf_document* pdfDoc = m_pDocument->GetPDFDocument();
  if (!pdfDoc) return false;
  // Embedded and listed among the document's attachments, so the file
  // travels with the form and attachment tools find it.
  vx_wstring file = RF_QString2VXWS(path);
  // The answer is the object number of the embedded file, with 0 standing for failure. The number
  // is resolved to the object below, because the field stores that object as its value and not the
  // path.
  uint32_t objnum = m_pDocument->AttachFile(file);
  if (!objnum) return false;
  pdf_object* object = pdfDoc->GetIndirectObject(objnum);
  // The kind was checked above, so the field takes the value.
  if (!object || !field->SetFieldFileObjectValue(object, 0)) return false;
  // A file the user picked may go with the form's data.
  field->GetInterForm()->AddPickedFile(file);
  // The refresh comes last, once the new value is in place, so that the appearance is built from
  // it.
  UpdateFormField(m_pDocument, field, 1, 1, 1);
  return true;
}

bool Field::buttonGetCaption(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                             vx_wstring&) {
  // The face defaults to 0, the normal one; 1 is the face shown while the button is pressed and 2
  // the one under the pointer.
  int face = params.GetSize() > 0 ? static_cast<int>(params[0]) : 0;
  pdf_form_field* field = FirstField();
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_PUSHBUTTON) return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  if (!control) return false;
  // The keys follow the face numbers, not the alphabet: CA is the normal caption, AC the alternate
  // (pressed) one and RC the rollover one. The range check below has to match the size of this
  // table.
  static const char* const kKeys[] = {"CA", "AC", "RC"};
  if (face < 0 || face > 2) return false;
  result = CJS_Value(result.GetIsolate(), control->GetCaption(kKeys[face]).c_str());
  return true;
}

bool Field::buttonGetIcon(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                          vx_wstring&) {
  int face = params.GetSize() > 0 ? static_cast<int>(params[0]) : 0;
  pdf_form_field* field = FirstField();
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_PUSHBUTTON) return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  if (!control) return false;
  static const char* const kKeys[] = {"I", "IX", "RI"};
  if (face < 0 || face > 2) return false;
  v8::Local<v8::Object> object;
  // The script object is created only after all checks have passed, so a refused call leaves none
  // behind. NewObject fills `object` for the script and returns the native part, which receives
  // the icon stream.
  Icon* icon = NewObject<Icon>(cc, L"Icon", object);
  if (!icon) return false;
  icon->SetStream(control->GetIcon(kKeys[face]));
  result = CJS_Value(result.GetIsolate(), object);
  return true;
}

bool Field::checkThisBox(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!Writable() || params.GetSize() < 1) return false;
  int index = params[0];
  // Without a second argument the box is checked: checkThisBox(2) checks the third widget, and
  // checkThisBox(2, 0) clears it.
  int check = params.GetSize() > 1 ? static_cast<int>(params[1]) : 1;
  pdf_form_field* field = FirstField();
  if (!field || !IsCheckKind(field->GetFieldType())) return false;
  // The index counts the widgets of the first matching field from 0, and a negative one is
  // refused; it does not mean all widgets as it does for the appearance properties.
  if (index < 0 || index >= field->CountControls()) return false;
  field->CheckControl(index, check != 0 ? TRUE : FALSE, 1);
  UpdateFormField(m_pDocument, field, 1, 1, 1);
  return true;
}

namespace {

// The check-box queries: -1 (fails) for an index outside the widgets.
int CheckQuery(pdf_form_field* field, int index, bool byDefault) {
  // The range is tested before the kind, so a bad index fails on any field. For a text field with
  // one widget, index 0 answers 0 and index 1 answers -1.
  if (index < 0 || index >= field->CountControls()) return -1;
  if (!IsCheckKind(field->GetFieldType())) return 0;
  pdf_form_control* control = field->GetControl(index);
  if (!control) return 0;
  return (byDefault ? control->IsDefaultChecked() : control->IsChecked()) ? 1 : 0;
}

}  // namespace

bool Field::isBoxChecked(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                         vx_wstring&) {
  // A missing index becomes -1, which CheckQuery turns down, so the call fails instead of falling
  // back to the first widget.
  int index = params.GetSize() > 0 ? static_cast<int>(params[0]) : -1;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  int answer = CheckQuery(field, index, false);
  if (answer < 0) return false;
  // The script receives the number 0 or 1, not a boolean; a strict comparison with true would not
  // match.
  result = CJS_Value(result.GetIsolate(), answer);
  return true;
}

bool Field::isDefaultChecked(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                             vx_wstring&) {
  int index = params.GetSize() > 0 ? static_cast<int>(params[0]) : -1;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  int answer = CheckQuery(field, index, true);
  if (answer < 0) return false;
  result = CJS_Value(result.GetIsolate(), answer);
  return true;
}

bool Field::defaultIsChecked(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                             vx_wstring&) {
  if (!Writable() || params.GetSize() < 1) return false;
  int index = params[0];
  pdf_form_field* field = FirstField();
  if (!field || index < 0 || index >= field->CountControls()) return false;
  result = CJS_Value(result.GetIsolate(), IsCheckKind(field->GetFieldType()) ? 1 : 0);
  return true;
}

bool Field::getArray(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
  vx_array_tmpl<void*> fields;
  // Collects every field the name selects, so the name of a group of fields gives one entry for
  // each field found.
  GetFormFields(m_wsName, fields);
  if (fields.GetSize() == 0) return false;
  std::vector<vx_wstring> names;
  for (int i = 0; i < fields.GetSize(); i++) {
    pdf_form_field* field = static_cast<pdf_form_field*>(fields[i]);
    VX_ASSERT(field != nullptr);
    names.push_back(field->GetFullName());
  }
  // Code point by code point, as the names are stored.
  std::sort(names.begin(), names.end(), [](const vx_wstring& a, const vx_wstring& b) {
    // The whole stored length is compared, without regard to numbers or language: "a.10" comes
    // before "a.2", and "B" before "a".
    return std::wstring(a.c_str(), a.GetLength()) < std::wstring(b.c_str(), b.GetLength());
  });
  CJS_Array array(result.GetIsolate());
  for (size_t i = 0; i < names.size(); i++) {
    v8::Local<v8::Object> object;
    Field* item = NewObject<Field>(cc, L"Field", object);
    // The result is assigned only after the loop, so a failure here never hands the script a
    // partly filled array.
    if (!item) return false;
    // Each new object is bound to the same document as this one but to a single full name, so it
    // can be used independently of the object that produced it.
    item->AttachField(m_pJSDoc, names[i]);
    array.SetElement(static_cast<unsigned>(i), CJS_Value(result.GetIsolate(), object));
  }
  result = CJS_Value(result.GetIsolate(), array);
  return true;
}

bool Field::getItemAt(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                      vx_wstring&) {
  int index = params.GetSize() > 0 ? static_cast<int>(params[0]) : -1;
  int useExport = params.GetSize() > 1 ? static_cast<int>(params[1]) : 1;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  int kind = field->GetFieldType();
  if (kind != PDF_FIELDTYPE_LISTBOX && kind != PDF_FIELDTYPE_COMBOBOX) return false;
  int count = field->CountOptions();
  // -1 and every index past the items read the last one (an index equal
  // to the count is past the items too).
  if (index == -1 || index >= count) index = count - 1;
  vx_wstring text;
  // Other negative indexes such as -2 were not adjusted above and fall through here; they give an
  // empty string, and the call still succeeds.
  if (index >= 0 && index < count) {
    if (useExport) text = field->GetOptionValue(index);
    // An item without an export value is answered with its label. The same line serves a caller
    // who passed 0 to ask for the label, since the text is still empty then.
    if (text.IsEmpty()) text = field->GetOptionLabel(index);
  }
  result = CJS_Value(result.GetIsolate(), text.c_str());
  return true;
}

bool Field::setFocus(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  // Scrolls and focuses only: a script never clicks a widget, so a push
  // button's action does not run on a script's say.
  m_pDocument->FocusFieldWithoutClick(m_wsName);
  // Reports success regardless of whether a field could be focused.
  return true;
}

bool Field::setNA(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&, vx_wstring& error) {
  VX_ASSERT(m_pDocument != nullptr);
  if (params.GetSize() < 2) {
    error = JSGetStringFromID(static_cast<CJS_Context*>(cc), 25614);
    return false;
  }
  bool on = params[0];
  // An undefined reason is stored as empty text and is not run through the string conversion.
  vx_wstring reason = params[1].GetType() == VT_undefined ? vx_wstring() : (vx_wstring)params[1];
  pdf_form_field* field = FirstField();
  if (!field) return false;
  // A not-applicable mark changes the user's data like the NA property.
  if (!CanChange(m_pDocument, field->GetFullName(), 0x128)) return false;
  // Asking for the state the field already has succeeds without a write, so a different reason
  // given for a field that is already marked is not taken over. On a field that may not be changed
  // the check above fails even such a call.
  if ((field->IsFieldNA() != 0) == on) return true;
  RF_GetInterForm(m_pDocument, 1)->SetFieldNA(field, on ? 1 : 0, reason);
  return true;
}

bool Field::setTips(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                    vx_wstring& error) {
  VX_ASSERT(m_pDocument != nullptr);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(static_cast<CJS_Context*>(cc), 25614);
    return false;
  }
  vx_wstring text = params[0].GetType() == VT_undefined ? vx_wstring() : (vx_wstring)params[0];
  // The tip is filed under the field's name, so an object without a name has nowhere to put it;
  // the call is accepted and does nothing.
  if (m_wsName.IsEmpty()) return true;
  m_pDocument->SetTipMessageList(RF_VXWS2QString(m_wsName.c_str()),
                                 QStringList(RF_VXWS2QString(text.c_str())));
  return true;
}

bool Field::getDSName(IRF_JSContext*, const CJS_Parameters&, CJS_Value& result, vx_wstring&) {
  // When the name covers several fields, only the first one is asked.
  pdf_form_field* field = FirstField();
  if (!field) return false;
  result = CJS_Value(result.GetIsolate(), field->GetDataSpecName().c_str());
  return true;
}

// Methods a form may call that do nothing here; those that "succeed" and
// those that "fail" differ only in the silent error report.
#define JS_FIELD_NOOP_METHOD(name, answer)                                           \
  bool Field::name(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { \
    return answer;                                                                   \
  }
// None of these methods looks at its arguments or sets a result. Each line expands to a complete
// member definition, so giving one of them real behaviour means removing its line and writing the
// method out.
JS_FIELD_NOOP_METHOD(buttonImportIcon, true)
JS_FIELD_NOOP_METHOD(buttonSetCaption, false)
JS_FIELD_NOOP_METHOD(buttonSetIcon, false)
JS_FIELD_NOOP_METHOD(clearItems, true)
JS_FIELD_NOOP_METHOD(deleteItemAt, true)
JS_FIELD_NOOP_METHOD(getLock, false)
JS_FIELD_NOOP_METHOD(insertItemAt, true)
JS_FIELD_NOOP_METHOD(setAction, true)
JS_FIELD_NOOP_METHOD(setItems, true)
JS_FIELD_NOOP_METHOD(setLock, false)
JS_FIELD_NOOP_METHOD(signatureGetModifications, false)
JS_FIELD_NOOP_METHOD(signatureGetSeedValue, false)
JS_FIELD_NOOP_METHOD(signatureInfo, false)
JS_FIELD_NOOP_METHOD(signatureSetSeedValue, false)
JS_FIELD_NOOP_METHOD(signatureSign, false)
JS_FIELD_NOOP_METHOD(signatureValidate, false)
#undef JS_FIELD_NOOP_METHOD
