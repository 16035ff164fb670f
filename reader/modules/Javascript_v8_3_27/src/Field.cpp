/*
 * Gives document scripts a form field object with readable and writable properties, resolving it
 * by name on access instead of keeping a field pointer. AttachField stores the document serial,
 * the name and an optional widget index. CheckObject then has Refresh turn the serial back into a
 * document pointer, which the property members assert and use. Reads go through FirstField. Writes
 * such as value ask CanChange, convert and check the script value, and then either hand a record
 * to the Document while the delay switch is on or call a static applier. The appliers find the
 * fields again by name, so the same function serves an immediate write and a replay.
 */
#include "Javascript_v8_3_27/src/Field.h"

#include <wchar.h>

#include <new>

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "vx/vx_conv.h"

BEGIN_JS_STATIC_CONST(CJS_Field)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Field)
JS_STATIC_PROP_ENTRY(alignment)
JS_STATIC_PROP_ENTRY(borderStyle)
JS_STATIC_PROP_ENTRY(buttonAlignX)
JS_STATIC_PROP_ENTRY(buttonAlignY)
JS_STATIC_PROP_ENTRY(buttonFitBounds)
JS_STATIC_PROP_ENTRY(buttonPosition)
JS_STATIC_PROP_ENTRY(buttonScaleHow)
JS_STATIC_PROP_ENTRY(buttonScaleWhen)
JS_STATIC_PROP_ENTRY(calcOrderIndex)
JS_STATIC_PROP_ENTRY(charLimit)
JS_STATIC_PROP_ENTRY(comb)
JS_STATIC_PROP_ENTRY(commitOnSelChange)
JS_STATIC_PROP_ENTRY(currentValueIndices)
JS_STATIC_PROP_ENTRY(defaultStyle)
JS_STATIC_PROP_ENTRY(defaultValue)
JS_STATIC_PROP_ENTRY(doNotScroll)
JS_STATIC_PROP_ENTRY(doNotSpellCheck)
JS_STATIC_PROP_ENTRY(delay)
JS_STATIC_PROP_ENTRY(display)
JS_STATIC_PROP_ENTRY(doc)
JS_STATIC_PROP_ENTRY(editable)
JS_STATIC_PROP_ENTRY(exportValues)
JS_STATIC_PROP_ENTRY(hidden)
JS_STATIC_PROP_ENTRY(fileSelect)
JS_STATIC_PROP_ENTRY(fillColor)
JS_STATIC_PROP_ENTRY(lineWidth)
JS_STATIC_PROP_ENTRY(highlight)
JS_STATIC_PROP_ENTRY(multiline)
JS_STATIC_PROP_ENTRY(multipleSelection)
JS_STATIC_PROP_ENTRY(name)
JS_STATIC_PROP_ENTRY(numItems)
JS_STATIC_PROP_ENTRY(page)
JS_STATIC_PROP_ENTRY(password)
JS_STATIC_PROP_ENTRY(print)
JS_STATIC_PROP_ENTRY(radiosInUnison)
JS_STATIC_PROP_ENTRY(readonly)
JS_STATIC_PROP_ENTRY(NA)
JS_STATIC_PROP_ENTRY(allowEmpty)
JS_STATIC_PROP_ENTRY(locked)
JS_STATIC_PROP_ENTRY(rect)
JS_STATIC_PROP_ENTRY(required)
JS_STATIC_PROP_ENTRY(richText)
JS_STATIC_PROP_ENTRY(richValue)
JS_STATIC_PROP_ENTRY(rotation)
JS_STATIC_PROP_ENTRY(strokeColor)
JS_STATIC_PROP_ENTRY(style)
JS_STATIC_PROP_ENTRY(submitName)
JS_STATIC_PROP_ENTRY(textColor)
JS_STATIC_PROP_ENTRY(textFont)
JS_STATIC_PROP_ENTRY(textSize)
JS_STATIC_PROP_ENTRY(type)
JS_STATIC_PROP_ENTRY(userName)
JS_STATIC_PROP_ENTRY(value)
JS_STATIC_PROP_ENTRY(valueAsString)
JS_STATIC_PROP_ENTRY(source)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Field)
JS_STATIC_METHOD_ENTRY(browseForFileToSubmit, 0)
JS_STATIC_METHOD_ENTRY(buttonGetCaption, 1)
JS_STATIC_METHOD_ENTRY(buttonGetIcon, 1)
JS_STATIC_METHOD_ENTRY(buttonImportIcon, 0)
JS_STATIC_METHOD_ENTRY(buttonSetCaption, 2)
JS_STATIC_METHOD_ENTRY(buttonSetIcon, 2)
JS_STATIC_METHOD_ENTRY(checkThisBox, 2)
JS_STATIC_METHOD_ENTRY(clearItems, 0)
JS_STATIC_METHOD_ENTRY(defaultIsChecked, 2)
JS_STATIC_METHOD_ENTRY(deleteItemAt, 1)
JS_STATIC_METHOD_ENTRY(getArray, 0)
JS_STATIC_METHOD_ENTRY(getItemAt, 0)
JS_STATIC_METHOD_ENTRY(getLock, 0)
JS_STATIC_METHOD_ENTRY(insertItemAt, 0)
JS_STATIC_METHOD_ENTRY(isBoxChecked, 1)
JS_STATIC_METHOD_ENTRY(isDefaultChecked, 1)
JS_STATIC_METHOD_ENTRY(setAction, 2)
JS_STATIC_METHOD_ENTRY(setFocus, 0)
JS_STATIC_METHOD_ENTRY(setItems, 1)
JS_STATIC_METHOD_ENTRY(setLock, 0)
JS_STATIC_METHOD_ENTRY(signatureGetModifications, 0)
JS_STATIC_METHOD_ENTRY(signatureGetSeedValue, 0)
JS_STATIC_METHOD_ENTRY(signatureInfo, 0)
JS_STATIC_METHOD_ENTRY(signatureSetSeedValue, 0)
JS_STATIC_METHOD_ENTRY(signatureSign, 0)
JS_STATIC_METHOD_ENTRY(signatureValidate, 0)
JS_STATIC_METHOD_ENTRY(setNA, 2)
JS_STATIC_METHOD_ENTRY(setTips, 1)
JS_STATIC_METHOD_ENTRY(getDSName, 0)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS_BASE(CJS_Field, Field, Field)

namespace {

// How the event handler binds its source and target objects.
bool AttachForEvent(CJS_EmbedObj* field, CJS_EmbedObj* document, const vx_wstring& name) {
  // Both casts are unchecked, so the caller must pass the embedded object of a Field and that of a
  // Document, in this order.
  return static_cast<Field*>(field)->AttachField(static_cast<Document*>(document), name);
}

}  // namespace

// Gives the event handler the attach function as a plain pointer, so it can bind a Field through
// CJS_EmbedObj pointers alone. The class is then registered with the property and method tables
// built above.
int CJS_Field::Init(v8::Isolate* isolate, int kind) {
  CJS_EventHandler::SetFieldAttach(&AttachForEvent);
  return JS_RegisterClass(isolate, m_pClassName, static_cast<VXJSOBJTYPE>(kind), JSConstructor,
                          JSDestructor, JS_Class_Consts, JS_Class_Properties, JS_Class_Methods);
}

// Does more than answer a question: Refresh renews m_pDocument as a side effect. The property
// members assert that pointer, so they depend on this having run and returned true first.
bool CJS_Field::CheckObject() {
  Field* field = static_cast<Field*>(GetEmbedObject());
  return field && field->Refresh();
}

// Copies the runtime's isolate into the Field, which needs it later to build result arrays, as in
// currentValueIndices, exportValues and page. Without a runtime the pointer stays null and the
// call still succeeds.
bool CJS_Field::InitInstance(IRF_JSContext* cc) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr);
  Field* field = static_cast<Field*>(GetEmbedObject());
  VX_ASSERT(field != nullptr);
  if (context->GetJSRuntime()) field->SetIsolate(context->GetJSRuntime()->GetIsolate());
  return true;
}

// ------------------------------------------------------------ CJS_WideStringArray

CJS_WideStringArray::CJS_WideStringArray(const CJS_WideStringArray& other) { *this = other; }

// Makes a deep copy: each string is allocated anew, so the two lists never share one. The self
// check is needed because RemoveAll would delete the very strings the loop is about to read.
CJS_WideStringArray& CJS_WideStringArray::operator=(const CJS_WideStringArray& other) {
  if (this == &other) return *this;
  RemoveAll();
  for (int i = 0; i < other.GetSize(); i++) Add(other.GetAt(i));
  return *this;
}

CJS_WideStringArray::~CJS_WideStringArray() { RemoveAll(); }

// Stores a heap copy, so the caller's string may go away. The list owns the pointer until
// RemoveAll deletes it.
void CJS_WideStringArray::Add(const vx_wstring& text) { m_Data.Add(new vx_wstring(text)); }

// The strings are deleted before the array is emptied, since the array holds bare pointers and
// does not free what they point to.
void CJS_WideStringArray::RemoveAll() {
  for (int i = 0; i < m_Data.GetSize(); i++) delete m_Data[i];
  m_Data.RemoveAll();
}

// ------------------------------------------------------------ Field

namespace {

// Null only for a document without an engine document (one made empty,
// not read from a file): it has no fields to select.
CRF_InterForm* FormOf(CRF_Document* document) {
  VX_ASSERT(document != nullptr);
  return RF_GetInterForm(document, 1);
}

bool IsChoice(int kind) { return kind == PDF_FIELDTYPE_COMBOBOX || kind == PDF_FIELDTYPE_LISTBOX; }

// Records one change of a field's value as the audit trail wants it.
void RecordValueChange(CRF_Document* document, CRF_InterForm* form, pdf_form_field* field,
                       const vx_wstring& name, const vx_wstring& oldValue, int oldHW) {
  // The new value is read from the form here, so this must run after the change is made, and the
  // caller must have fetched oldValue and oldHW before it. The NA and void states are read once
  // and passed for both the old and the new side, as a value change leaves them alone.
  int na = field->IsFieldNA() ? 1 : 0;
  int isVoid = field->IsFieldVoid() ? 1 : 0;
  int newHW = 0;
  vx_wstring newValue = form->GetFieldValue(field, newHW);
  pdf_datetime now;
  document->AddDocumentModifyRecord(nullptr, now, 1, 0, name, field->GetAlternateName(), oldValue,
                                    na, isVoid, oldHW, newValue, na, isVoid, newHW, vx_wstring());
}

}  // namespace

// Starts unbound: serial 0 makes Refresh return false, index -1 means no particular widget, and
// m_bBound false keeps GetFormFields from selecting anything.
Field::Field(CJS_Object* object)
    : CJS_EmbedObj(object),
      m_pJSDoc(nullptr),
      m_pDocument(nullptr),
      m_nDocSerial(0),
      m_nControlIndex(-1),
      m_bWritable(0),
      m_bDelayOn(0),
      m_pIsolate(nullptr),
      m_bBound(false) {}

Field::~Field() {}

// All conditions must hold, and a missing document, host or form counts as a refusal. One shared
// bit is enough for the mask: permissions of 0x08 pass a mask of 0x128 (0x100, 0x20 and 0x08) but
// fail 0x120, the mask used for value writes.
bool Field::CanChange(CRF_Document* document, const vx_wstring& name, unsigned mask) {
  if (!document) return false;
  IRF_FormHost* host = RF_GetFormHost(document);
  if (!host || !host->IsFillPermissionOn()) return false;
  if (!(document->GetPermissions() & mask)) return false;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  return form && !form->IsFieldLocked(name);
}

// Looks the document up by serial instead of trusting the stored pointer, which could outlive a
// closed document. Serial 0 means the object was never attached and skips the lookup.
bool Field::Refresh() {
  m_pDocument = m_nDocSerial ? CRF_Document::FromSerial(m_nDocSerial) : nullptr;
  if (m_pJSDoc) m_pJSDoc->Refresh();
  return m_pDocument != nullptr && m_pJSDoc != nullptr;
}

// Binds in two tries: first the whole name as a field or parent node, then the name without its
// last part, taken as a widget index. A failure after the Hold leaves the document and serial set,
// so Refresh can still succeed, but the object stays unbound and selects no field.
bool Field::AttachField(Document* document, const vx_wstring& name) {
  VX_ASSERT(document != nullptr);
  // The pointer is kept only once the Document is held: without the hold
  // the collector could free it while this object lives.
  if (!Hold(document)) return false;
  m_pJSDoc = document;
  m_pDocument = document->GetReaderDoc();
  VX_ASSERT(m_pDocument != nullptr);
  // The serial is what lets Refresh find the document again before later accesses, so it is stored
  // even if the name turns out to match nothing.
  m_nDocSerial = m_pDocument->GetSerial();
  m_bWritable = (m_pDocument->GetPermissions() & 0x128) ? 1 : 0;
  CRF_InterForm* form = FormOf(m_pDocument);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return false;
  vx_wstring copy = name;
  // Doubled dots are reduced before any lookup, so "a..b" is bound, and later reported, as "a.b".
  copy.Replace(L"..", L".");
  if (copy.IsEmpty()) return false;
  // The whole name wins over the index reading. If a field is really called "a.2", it is bound
  // with index -1; only when nothing matches "a.2" does it become widget 2 of "a".
  if (pdfForm->CountFields(copy) != 0) {
    m_wsName = copy;
    m_nControlIndex = -1;
  } else {
    std::wstring fieldName;
    int index = -1;
    ParseFieldName(std::wstring(copy.c_str()), fieldName, index);
    // Index -1 means the name has no usable number at its end, so it is neither a known field nor
    // a widget name. The shortened name and the index range are not checked here; a later lookup
    // finds no field or no control for them.
    if (index == -1) return false;
    m_wsName = vx_wstring(fieldName.c_str());
    m_nControlIndex = index;
  }
  // Locks are not looked up here: every write asks (Writable, CanChange),
  // and a lookup walks the whole form, which made reading every field of a
  // large form quadratic.
  m_bBound = !m_wsName.IsEmpty();
  return m_bBound;
}

// Only the part after the last dot is considered. Both outputs are set to the "no index" answer
// first, so the early return and the fall through at the end need no further work.
void Field::ParseFieldName(const std::wstring& name, std::wstring& fieldName, int& index) {
  index = -1;
  fieldName = name;
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return;
  std::wstring suffix = name.substr(dot + 1);
  // A result of 0 is ambiguous, because text without a number can give it as well as a real "0". A
  // nonzero number is accepted at once, while 0 is decided below from the text itself.
  int number = VXSYS_wtoi(suffix.c_str());
  if (number != 0) {
    index = number;
    fieldName = name.substr(0, dot);
    return;
  }
  // Spaces are dropped before the comparison, so " 0 " counts as index 0, while "x" in "total.x"
  // does not match and the whole name is kept.
  std::wstring squeezed;
  for (wchar_t c : suffix)
    if (c != L' ') squeezed += c;
  if (squeezed == L"0") {
    index = 0;
    fieldName = name.substr(0, dot);
  }
}

// Fills the array with pdf_form_field pointers stored as void*, so callers cast them back. The
// array must arrive empty. Null results are skipped, which is why the appliers can assert that
// each entry is set. With no form the array simply stays empty.
void Field::GetFormFields(CRF_Document* document, const vx_wstring& name,
                          vx_array_tmpl<void*>& fields) {
  VX_ASSERT(document != nullptr);
  VX_ASSERT(fields.GetSize() == 0);
  // An empty name would select the whole form: a script object never
  // stands for every field.
  CRF_InterForm* form = name.IsEmpty() ? nullptr : FormOf(document);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return;
  int count = pdfForm->CountFields(name);
  for (int i = 0; i < count; i++) {
    // The index counts within the fields this name selects, not within the whole form, so the name
    // must be the same one given to CountFields.
    pdf_form_field* field = pdfForm->GetField(static_cast<unsigned>(i), name);
    if (field) fields.Add(field);
  }
}

// The member form adds the binding check: an object whose AttachField failed gets an empty list
// even though it may hold a valid document.
void Field::GetFormFields(const vx_wstring& name, vx_array_tmpl<void*>& fields) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!m_bBound) return;
  GetFormFields(m_pDocument, name, fields);
}

// Collects the whole selection and takes its first entry, so an object bound to a parent node
// answers its reads from the first field beneath it. The list is rebuilt on each call, and the
// pointer is null when the field no longer exists.
pdf_form_field* Field::FirstField() {
  VX_ASSERT(m_pDocument != nullptr);
  vx_array_tmpl<void*> fields;
  GetFormFields(m_wsName, fields);
  return fields.GetSize() ? static_cast<pdf_form_field*>(fields[0]) : nullptr;
}

// Without an index the first control stands for the field. With one, the control must exist: index
// 2 on a field with two controls (0 and 1) gives null and does not fall back to the first.
pdf_form_control* Field::GetSmartFieldControl(pdf_form_field* field) {
  if (!field || field->CountControls() <= 0) return nullptr;
  if (m_nControlIndex < 0) return field->GetControl(0);
  if (m_nControlIndex < field->CountControls()) return field->GetControl(m_nControlIndex);
  return nullptr;
}

CRF_Widget* Field::GetWidget(CRF_Document* document, pdf_form_control* control) {
  VX_ASSERT(document != nullptr && control != nullptr);
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  return form ? form->GetWidget(control) : nullptr;
}

// Compares with the option labels and needs an exact match; a null field has no options and gives
// false.
bool Field::ValueIsOccur(pdf_form_field* field, vx_wstring text) {
  if (!field) return false;
  for (int i = 0; i < field->CountOptions(); i++)
    if (field->GetOptionLabel(i) == text) return true;
  return false;
}

// The three switches work independently, but their order matters: the appearance is rebuilt before
// the field is refreshed, so that the views draw the new state. Without a form nothing happens,
// not even the modified mark.
void Field::UpdateFormField(CRF_Document* document, pdf_form_field* field, int bChangeMark,
                            int bResetAP, int bRefresh) {
  VX_ASSERT(document != nullptr && field != nullptr);
  CRF_InterForm* form = FormOf(document);
  if (!form) return;
  if (bResetAP) {
    // The form runs the field's format script itself, once for all of its
    // widgets (running it here too held another copy of a long value).
    int kind = field->GetFieldType();
    // Only text fields and combo boxes have this flag set; for other kinds the appearance is reset
    // with it off.
    int text = kind == PDF_FIELDTYPE_TEXTFIELD || kind == PDF_FIELDTYPE_COMBOBOX;
    form->ResetFieldAppearance(field, nullptr, text, -1.0f);
  }
  if (bRefresh) form->UpdateField(field);
  if (bChangeMark) document->SetModified(1, 1);
}

// The counterpart of UpdateFormField for a single control. A control without a widget skips the
// drawing work but still marks the document, and views are refreshed only if the widget sits on a
// page.
void Field::UpdateFormControl(CRF_Document* document, pdf_form_control* control, int bChangeMark,
                              int bResetAP, int bRefresh) {
  VX_ASSERT(document != nullptr && control != nullptr);
  CRF_Widget* widget = GetWidget(document, control);
  if (widget) {
    pdf_form_field* field = control->GetField();
    if (bResetAP && field) field->UpdateAP(control);
    if (bRefresh && widget->GetPage()) widget->GetPage()->UpdateAllViews(nullptr, widget);
  }
  if (bChangeMark) document->SetModified(1, 1);
}

// ---- appliers

void Field::SetValue(CRF_Document* document, const vx_wstring& name, int,
                     const CJS_WideStringArray& values) {
  VX_ASSERT(document != nullptr);
  CRF_InterForm* form = FormOf(document);
  // An empty list writes nothing, so assigning [] from a script leaves the field alone. That
  // differs from assigning an empty string, which arrives as a list of one empty value.
  if (!form || values.GetSize() == 0) return;
  // Asked again here, so a replayed change meets the locks and
  // permissions of the moment it is applied.
  if (!CanChange(document, name, 0x120)) return;
  vx_array_tmpl<void*> fields;
  GetFormFields(document, name, fields);
  for (int i = 0; i < fields.GetSize(); i++) {
    pdf_form_field* field = static_cast<pdf_form_field*>(fields[i]);
    VX_ASSERT(field != nullptr);
    // Only the field with exactly this full name is written. For the name "a" the selection may
    // hold "a.b" and "a.c", and both are passed over here. This is also why the single CanChange
    // call above, made for the same name, is enough.
    if (!(field->GetFullName() == name)) continue;
    int kind = field->GetFieldType();
    if (kind == PDF_FIELDTYPE_CHECKBOX || kind == PDF_FIELDTYPE_RADIOBUTTON ||
        kind == PDF_FIELDTYPE_COMBOBOX || kind == PDF_FIELDTYPE_TEXTFIELD) {
      // These kinds hold one value, so further list entries are ignored. Entry 0 exists because an
      // empty list has already returned.
      const vx_wstring& first = values.GetAt(0);
      // An equal value ends the work here, so no audit record is made and the document is not
      // marked as modified.
      if (field->GetFieldValue() == first) continue;
      int oldHW = 0;
      // The old value has to be read before SetFieldValue replaces it, because RecordValueChange
      // can only read the new one from the form.
      vx_wstring oldValue = form->GetFieldValue(field, oldHW);
      field->SetFieldValue(first, 0, 0);
      RecordValueChange(document, form, field, name, oldValue, oldHW);
      UpdateFormField(document, field, 1, 1, 1);
    } else if (kind == PDF_FIELDTYPE_LISTBOX) {
      bool same = true;
      for (int n = 0; n < values.GetSize() && same; n++) {
        int option = field->FindOption(values.GetAt(n));
        same = option >= 0 && field->IsItemSelected(option);
      }
      if (same) continue;
      int oldHW = 0;
      vx_wstring oldValue = form->GetFieldValue(field, oldHW);
      // The old selection is cleared first because the loop only ever adds selections. Values are
      // looked up again here since a replayed list was checked against the options only when it
      // was recorded.
      field->ClearSelection(0);
      for (int n = 0; n < values.GetSize(); n++) {
        int option = field->FindOption(values.GetAt(n));
        if (option >= 0) field->SetItemSelection(option, TRUE, 0);
      }
      // A list box's change goes into the audit trail like any other.
      RecordValueChange(document, form, field, name, oldValue, oldHW);
      UpdateFormField(document, field, 1, 1, 1);
    }
  }
}

// Unlike SetValue, this writes each combo box and list box the name selects, so a parent name
// reaches all such fields beneath it that CanChange allows. Other kinds are passed over.
void Field::SetCurrentValueIndices(CRF_Document* document, const vx_wstring& name, int,
                                   const vx_array_tmpl<unsigned int>& indices) {
  VX_ASSERT(document != nullptr);
  CRF_InterForm* form = FormOf(document);
  if (!form) return;
  vx_array_tmpl<void*> fields;
  GetFormFields(document, name, fields);
  for (int i = 0; i < fields.GetSize(); i++) {
    pdf_form_field* field = static_cast<pdf_form_field*>(fields[i]);
    VX_ASSERT(field != nullptr);
    if (!IsChoice(field->GetFieldType())) continue;
    vx_wstring fullName = field->GetFullName();
    // Each field's own lock: a parent name may cover locked and free ones.
    if (!CanChange(document, fullName, 0x128)) continue;
    uint32_t flags = field->GetFieldFlags();
    int oldHW = 0;
    vx_wstring oldValue = form->GetFieldValue(field, oldHW);
    // A refusal by the field's keystroke or validate script stands.
    if (!field->ClearSelection(1)) continue;
    for (int n = 0; n < indices.GetSize(); n++) {
      // Without the multiselect flag only the first entry is tried: [3, 1] selects option 3. If
      // that first entry is out of range, the next one is not used in its place.
      if (n > 0 && !(flags & PDF_FIELDFLAG_MULTISELECT)) break;
      // Turning the entry back into a signed number restores negatives. A script's -1 was stored
      // as 4294967295, becomes -1 again here and is skipped, so assigning -1 just clears the
      // selection, matching the -1 the getter reports for none.
      int index = static_cast<int>(indices[n]);
      if (index < 0 || index >= field->CountOptions() || field->IsItemSelected(index)) continue;
      field->SetItemSelection(index, TRUE, 0);
    }
    RecordValueChange(document, form, field, fullName, oldValue, oldHW);
    UpdateFormField(document, field, 1, 1, 1);
  }
}

void Field::SetDefaultValue(CRF_Document*, const vx_wstring&, int, const vx_wstring&) {}

// ---- delayed changes

bool Field::AddDelay(CJS_DelayData* data) {
  VX_ASSERT(m_pJSDoc != nullptr);
  if (!data) return false;
  // The record carries the name and index rather than a field pointer, so a replay can find the
  // field in the form as it is then.
  data->targetName = m_wsName;
  data->targetIndex = m_nControlIndex;
  return m_pJSDoc->AddDelayData(data);
}

// Generates the recorders whose value fits one member by plain assignment. The nothrow allocation
// gives null instead of an exception, and the false it leads to makes the script's write fail.
// Members not set here keep the defaults from CJS_DelayData.
#define JS_FIELD_ADD_DELAY(method, type, member)              \
  bool Field::method(FIELD_PROP prop, type value) {           \
    CJS_DelayData* data = new (std::nothrow) CJS_DelayData(); \
    if (!data) return false;                                  \
    data->propId = prop;                                      \
    data->member = value;                                     \
    return AddDelay(data);                                    \
  }
JS_FIELD_ADD_DELAY(AddDelay_String, const vx_string&, byteText)
JS_FIELD_ADD_DELAY(AddDelay_Int, int, intValue)
JS_FIELD_ADD_DELAY(AddDelay_Bool, bool, boolValue)
JS_FIELD_ADD_DELAY(AddDelay_WideString, const vx_wstring&, wideText)
JS_FIELD_ADD_DELAY(AddDelay_Color, const CPDW_Color&, colorValue)
JS_FIELD_ADD_DELAY(AddDelay_Rect, const pdf_rect&, rectValue)
JS_FIELD_ADD_DELAY(AddDelay_WideStringArray, const CJS_WideStringArray&, textList)
#undef JS_FIELD_ADD_DELAY

bool Field::AddDelay_WordArray(FIELD_PROP prop, const vx_array_tmpl<unsigned int>& value) {
  CJS_DelayData* data = new (std::nothrow) CJS_DelayData();
  if (!data) return false;
  data->propId = prop;
  // The indices are copied one by one, so the record has its own list and does not depend on the
  // caller's local array.
  for (int i = 0; i < value.GetSize(); i++) data->indexList.Add(value[i]);
  return AddDelay(data);
}

// ---- value properties

bool Field::value(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsGetting()) {
    pdf_form_field* field = FirstField();
    if (!field) return false;
    int handwriting = 0;
    // FormOf needs no null check here, because FirstField could not have found a field without a
    // form. The handwriting output is required by the call but not used.
    value << FormOf(m_pDocument)->GetFieldValue(field, handwriting);
    return true;
  }
  // Asked before the value is converted, so a forbidden write ends before any conversion. SetValue
  // asks the same question again when the change is applied.
  if (!CanChange(m_pDocument, m_wsName, 0x120)) return false;
  CJS_WideStringArray list;
  v8::Local<v8::Value> assigned = value;
  if (!assigned.IsEmpty() && assigned->IsArray()) {
    v8::Local<v8::Array> array = assigned.As<v8::Array>();
    // Array elements keep their positions: a missing or undefined element becomes an empty string,
    // so ["a", undefined] gives "a" and "". A single value follows the same rule below.
    for (unsigned i = 0; i < JS_GetArrayLength(array); i++) {
      v8::Local<v8::Value> element = JS_GetArrayElemnet(array, i);
      list.Add(element.IsEmpty() || element->IsUndefined() ? vx_wstring() : JS_ToString(element));
    }
  } else {
    list.Add(assigned.IsEmpty() || assigned->IsUndefined() ? vx_wstring() : JS_ToString(assigned));
  }
  // A value refused while it was converted changes nothing.
  if (JS_RefusalPending()) return false;
  // The engine would refuse it silently; the script learns why, before
  // anything (a delayed change too) is taken.
  for (int i = 0; i < list.GetSize(); i++) {
    int length = list.GetAt(i).GetLength();
    if (!CRF_InterForm::RefuseLongValue(m_wsName, length)) continue;
    // The message holds only two integers besides fixed text, less than 100 characters in all, so
    // 160 wide characters are enough. The field name, which has no such bound, is left out.
    wchar_t text[160];
    swprintf(text, 160, L"Field.value: a value of %d characters is longer than the limit of %d",
             length, PDF_FORM_MAX_VALUE_LENGTH);
    JS_RefuseVisibly(text);
    return false;
  }
  // A list box would drop a value that names none of its options and
  // clear the selection with it: the script hears it, nothing changes. An
  // empty value still clears the list.
  vx_array_tmpl<void*> fields;
  // Checks the whole list against the list boxes before anything is written. With ["Red", "Blue"]
  // and no option "Blue", the write fails and "Red" is not selected either.
  GetFormFields(m_pDocument, m_wsName, fields);
  for (int f = 0; f < fields.GetSize(); f++) {
    pdf_form_field* field = static_cast<pdf_form_field*>(fields[f]);
    if (!field || field->GetFieldType() != PDF_FIELDTYPE_LISTBOX) continue;
    for (int i = 0; i < list.GetSize(); i++) {
      const vx_wstring& item = list.GetAt(i);
      if (item.IsEmpty() || field->FindOption(item) >= 0) continue;
      vx_wstring text = L"Field.value: \"" + item + L"\" is not an option of " + m_wsName;
      JS_RefuseVisibly(text);
      // The log line names the field only; the refused value appears just in the message for the
      // script.
      RF_Log(RF_LOG_SCRIPT, "Field.value: a value naming no option of \"%s\" refused",
             m_wsName.UTF8Encode().c_str());
      return false;
    }
  }
  // The delay branch comes after the length and option checks, so a list that breaks them is
  // refused at once and never recorded.
  if (m_bDelayOn) return AddDelay_WideStringArray(FP_VALUE, list);
  SetValue(m_pDocument, m_wsName, m_nControlIndex, list);
  return true;
}

bool Field::valueAsString(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error) {
  if (value.IsSetting()) return false;
  // The parameter named value hides the member function of that name, so the call has to go
  // through this->. The result is whatever the value getter gives.
  return this->value(cc, value, error);
}

bool Field::currentValueIndices(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!CanChange(m_pDocument, m_wsName, 0x128)) return false;
    vx_array_tmpl<unsigned int> list;
    v8::Local<v8::Value> assigned = value;
    if (!assigned.IsEmpty() && assigned->IsNumber()) {
      // Negative numbers pass through the unsigned list unchanged in their bits, and
      // SetCurrentValueIndices turns them back. A value that is neither a number nor an array
      // leaves the list empty, which clears the selection.
      list.Add(static_cast<unsigned int>(JS_ToInt32(assigned)));
    } else if (!assigned.IsEmpty() && assigned->IsArray()) {
      v8::Local<v8::Array> array = assigned.As<v8::Array>();
      for (unsigned i = 0; i < JS_GetArrayLength(array); i++)
        list.Add(static_cast<unsigned int>(JS_ToInt32(JS_GetArrayElemnet(array, i))));
    }
    if (JS_RefusalPending()) return false;
    if (m_bDelayOn) return AddDelay_WordArray(FP_CURRENTVALUEINDICES, list);
    SetCurrentValueIndices(m_pDocument, m_wsName, m_nControlIndex, list);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || !IsChoice(field->GetFieldType())) return false;
  int count = field->CountSelectedItems();
  // The answer has three shapes that scripts must tell apart: -1 for no selection, a plain number
  // for one, and an array for two or more.
  if (count == 0) {
    value << -1;
  } else if (count == 1) {
    value << field->GetSelectedIndex(0);
  } else {
    CJS_Array array(m_pIsolate);
    for (int i = 0; i < count; i++)
      array.SetElement(i, CJS_Value(m_pIsolate, field->GetSelectedIndex(i)));
    value << array;
  }
  return true;
}

bool Field::defaultValue(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!CanChange(m_pDocument, m_wsName, 0x128)) return false;
    vx_wstring text;
    value >> text;
    if (m_bDelayOn) return AddDelay_WideString(FP_DEFAULTVALUE, text);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field) return false;
  int kind = field->GetFieldType();
  // Push buttons and signature fields have no default value to report, so the read fails instead
  // of giving an empty string.
  if (kind == PDF_FIELDTYPE_PUSHBUTTON || kind == PDF_FIELDTYPE_SIGNATURE) return false;
  value << field->GetFieldDefaultValue();
  return true;
}

bool Field::exportValues(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_form_field* field = FirstField();
  if (!field) return false;
  int kind = field->GetFieldType();
  if (kind != PDF_FIELDTYPE_CHECKBOX && kind != PDF_FIELDTYPE_RADIOBUTTON) return false;
  if (value.IsSetting()) {
    v8::Local<v8::Value> assigned = value;
    return CanChange(m_pDocument, m_wsName, 0x128) && !assigned.IsEmpty() && assigned->IsArray();
  }
  CJS_Array array(m_pIsolate);
  // An object bound to one widget answers with an array of one export value; otherwise there is
  // one entry per control, in control order. An index beyond the last control makes the read fail.
  if (m_nControlIndex >= 0) {
    if (m_nControlIndex >= field->CountControls()) return false;
    pdf_form_control* control = field->GetControl(m_nControlIndex);
    if (!control) return false;
    array.SetElement(0, CJS_Value(m_pIsolate, control->GetExportValue().c_str()));
  } else {
    for (int i = 0; i < field->CountControls(); i++) {
      pdf_form_control* control = field->GetControl(i);
      VX_ASSERT(control != nullptr);
      array.SetElement(i, CJS_Value(m_pIsolate, control->GetExportValue().c_str()));
    }
  }
  value << array;
  return true;
}

bool Field::numItems(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  pdf_form_field* field = FirstField();
  if (!field || !IsChoice(field->GetFieldType())) return false;
  value << field->CountOptions();
  return true;
}

bool Field::name(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  // The stored name is reported only while it still selects a field. It does not include the
  // widget index, so an object bound through "a.2" to widget 2 answers "a".
  if (!FirstField()) return false;
  value << m_wsName;
  return true;
}

bool Field::type(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  static const wchar_t* const kTypes[] = {L"unknown",  L"button",  L"checkbox", L"radiobutton",
                                          L"combobox", L"listbox", L"text",     L"signature"};
  int kind = field->GetFieldType();
  // The table is indexed by the field kind, so its order must follow the numeric values of the
  // kinds. Kind 1 gives "button" and 7 gives "signature"; a value outside 1 to 7 falls back to
  // entry 0, "unknown".
  value << kTypes[kind >= 1 && kind <= 7 ? kind : 0];
  return true;
}

bool Field::page(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  pdf_form_field* field = FirstField();
  if (!field) return false;
  vx_array_tmpl<void*> widgets;
  FormOf(m_pDocument)->GetWidgets(field, widgets);
  // Only a field without widgets answers with a plain -1. A single widget still gives an array of
  // one entry, and a widget without a page has -1 in its place. The widget index of the object
  // plays no part.
  if (widgets.GetSize() == 0) {
    value << -1;
    return true;
  }
  CJS_Array array(m_pIsolate);
  for (int i = 0; i < widgets.GetSize(); i++) {
    CRF_Widget* widget = static_cast<CRF_Widget*>(widgets[i]);
    VX_ASSERT(widget != nullptr);
    CRF_Page* page = widget->GetPage();
    array.SetElement(i, CJS_Value(m_pIsolate, page ? page->GetPageIndex() : -1));
  }
  value << array;
  return true;
}

bool Field::doc(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pJSDoc != nullptr);
  if (value.IsSetting()) return false;
  CJS_Object* object = m_pJSDoc->GetJSObject();
  v8::Isolate* isolate = object ? object->GetIsolate() : nullptr;
  if (!isolate) return false;
  // The global Document is what scripts know as `this`: its proxy.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> global = context->Global();
  int id = JS_GetObjDefnID(isolate, L"Document");
  // If the global object's private data is this very Document, the script gets the global itself,
  // so comparing the result with `this` at the top level holds. For another document, the wrapper
  // object is returned instead.
  if (JS_GetPrivateOfClass(isolate, global, id) == object) {
    value.AnswerValue(global);
    return true;
  }
  v8::Local<v8::Object> own = object->ToV8Object();
  // The search is a second way to the wrapper, used when the object has no handle to give; if that
  // finds nothing too, the read fails.
  if (own.IsEmpty()) own = JS_FindObjectOf(isolate, object);
  if (own.IsEmpty()) return false;
  value.AnswerValue(own);
  return true;
}

bool Field::source(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }

// ---- flags and clinical states

bool Field::readonly(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_form_field* field = FirstField();
  if (!field) return false;
  if (value.IsGetting()) {
    value << (field->IsReadOnly() != 0);
    return true;
  }
  if (!CanChange(m_pDocument, m_wsName, 0x128)) return false;
  bool on = false;
  value >> on;
  // The flag is reduced to a bool before the comparison, since it comes back as an integer.
  // Writing the state the field already has leaves the document unmarked, though the views are
  // still refreshed below.
  if ((field->IsReadOnly() != 0) != on) {
    field->SetReadOnly(on ? TRUE : FALSE);
    // The flag is part of the file: a save must carry it.
    m_pDocument->SetModified(1, 1);
  }
  m_pDocument->UpdateAllViews(nullptr);
  return true;
}

bool Field::required(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_form_field* field = FirstField();
  if (value.IsSetting()) return field && CanChange(m_pDocument, m_wsName, 0x128);
  // Push buttons do not answer this property; for the other kinds the result is bit 0x2 of the
  // field flags.
  if (!field || field->GetFieldType() == PDF_FIELDTYPE_PUSHBUTTON) return false;
  value << ((field->GetFieldFlags() & 0x2) != 0);
  return true;
}

bool Field::NA(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_form_field* field = FirstField();
  if (!field) return false;
  if (value.IsGetting()) {
    value << (field->IsFieldNA() != 0);
    return true;
  }
  if (!CanChange(m_pDocument, m_wsName, 0x128)) return false;
  bool on = false;
  value >> on;
  // Setting the state the field already has succeeds at once, without calling the form or marking
  // the document as modified.
  if ((field->IsFieldNA() != 0) == on) return true;
  // The change goes through the form, not the field as in readonly and allowEmpty. The form cannot
  // be null here, because FirstField found a field in it.
  FormOf(m_pDocument)->SetFieldNA(field, on ? 1 : 0, vx_wstring());
  m_pDocument->SetModified(1, 1);
  return true;
}

bool Field::allowEmpty(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_form_field* field = FirstField();
  if (!field) return false;
  if (value.IsGetting()) {
    value << (field->IsAllowEmpty() != 0);
    return true;
  }
  if (!CanChange(m_pDocument, m_wsName, 0x128)) return false;
  bool on = false;
  value >> on;
  // As with readonly, only a real change is written and marks the document as modified; no view
  // refresh follows here.
  if ((field->IsAllowEmpty() != 0) != on) {
    field->SetAllowEmpty(on ? TRUE : FALSE);
    m_pDocument->SetModified(1, 1);
  }
  return true;
}

bool Field::locked(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  if (!FirstField()) return false;
  // Asks the same question as CanChange, so true means that writes through this object are
  // refused. False does not promise that they succeed, as the fill permission and the permission
  // bits are checked separately.
  value << (FormOf(m_pDocument)->IsFieldLocked(m_wsName) != 0);
  return true;
}
