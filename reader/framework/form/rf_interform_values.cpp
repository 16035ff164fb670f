// Field values with their types, the not-applicable and void marks, locks,
// and choice lists that the DataSpec may supply.

#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_signatures.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_formext.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigfield.h"

namespace {

// A rich-text field, by its flag.
const uint32_t kRichTextFlag = 0x2000000;

// The field's own format script (JavaScript actions only).
vx_wstring FormatScript(pdf_form_field* field) {
  // An action of another type gives empty text, just as no action does, and GetFieldValueEx then
  // reports the plain "text" type.
  pdf_aaction aa = field->GetAdditionalAction();
  if (aa.IsNull() || !aa.ActionExist(pdf_aaction::Format)) return vx_wstring();
  pdf_action action = aa.GetAction(pdf_aaction::Format);
  return action.GetType() == pdf_action::JavaScript ? action.GetJavaScript() : vx_wstring();
}

}  // namespace

// ------------------------------------------------------------ review values

pdf_dictionary* RF_GetReviewSignatureDict(CRF_Document* document, pdf_form_field* field) {
  // Finds the value dictionary of the newest valid signature that reviews this field, or null.
  // GetFieldValueEx lets it replace the field's own value. The document must come from a parser,
  // because the age of a signature is judged by its place in the file.
  if (!document || !field) return nullptr;
  IRF_SignatureCollection* signatures = RF_GetSignatureCollection(document);
  pdf_document* doc = document->GetPDFDocument();
  pdf_parser* parser = doc ? doc->GetParser() : nullptr;
  if (!signatures || !parser || signatures->CountSignedSignatures() <= 0) return nullptr;
  uint32_t fieldNum = field->GetFieldDict()->GetObjNum();
  pdf_dictionary* latest = nullptr;
  int latestOffset = 0;
  for (int i = 0; i < signatures->CountSignedSignatures(); i++) {
    pdf_form_field* signature = signatures->GetSignedSignatureField(i);
    if (!signature) continue;
    pdf_dictionary* priv = signature->GetFieldDict()->GetDict("Tabrix");
    pdf_dictionary* reviewed = priv ? priv->GetDict("REVIEW") : nullptr;
    // Review and field are matched by object number. The number 0 belongs to objects held directly
    // inside others, so without the last test two unrelated direct dictionaries would match.
    if (!reviewed || reviewed->GetObjNum() != fieldNum || fieldNum == 0) continue;
    // A review whose signature does not verify could carry any value: it
    // must not replace what the field holds.
    if (!signatures->IsSignatureValid(i)) continue;
    pdf_object* value = signature->GetFieldDict()->GetElement("V");
    // The value has to be an object of its own, since the offset below is looked up by object
    // number.
    if (!value || value->GetType() != PDFOBJ_REFERENCE) continue;
    pdf_dictionary* valueDict = signature->GetFieldDict()->GetDict("V");
    if (!valueDict || valueDict->GetObjNum() == 0) continue;
    // A value inside an object stream lies where its stream lies.
    int offset = parser->GetObjectOffset(valueDict->GetObjNum());
    // Without a position in the file the signature cannot be ranked against others, so it is left
    // out.
    if (offset <= 0) continue;
    // Incremental saves append to a PDF, so the greater offset is the later signature: of values
    // at 5000 and 9000 the one at 9000 wins. Equal offsets keep the one found first.
    if (!latest || offset > latestOffset) {
      latest = valueDict;
      latestOffset = offset;
    }
  }
  return latest;
}

// ------------------------------------------------------------ values

vx_wstring CRF_InterForm::GetFieldValueEx(pdf_form_field* field, vx_string& type, int& handwriting,
                                          vx_wstring& format, int& precision) {
  // A null field returns before type, handwriting, format and precision are written, so the caller
  // has to give them starting values.
  if (!field) return vx_wstring();
  vx_wstring value;
  pdf_dictionary* review = RF_GetReviewSignatureDict(m_pDocument, field);
  if (review) {
    // A review value is text, so the handwriting flag is 0 even where the field itself holds
    // handwriting.
    handwriting = 0;
    // A signature without a review value of its own shows its reason text instead.
    if (!RF_GetReviewVal(review, value)) value = review->GetUnicodeText("Reason");
  } else {
    handwriting = field->IsFieldValueHW() ? 1 : 0;
    // Rich text is recorded and reported as the text a reader sees.
    value = handwriting                                    ? RF_GetFieldValueHW(field)
            : field->GetType() == pdf_form_field::RichText ? field->GetPlainText()
                                                           : field->GetFieldValue();
  }
  // Files and signatures return at once, as no format script can refine their type.
  switch (field->GetType()) {
    case pdf_form_field::File:
      type = "file";
      return value;
    case pdf_form_field::Sign:
      type = "signature";
      return value;
    default:
      type = "text";
      break;
  }
  int kind = field->GetType();
  // Just text fields and combo boxes are refined further. Handwriting keeps the type "text"
  // whatever the script says.
  if (handwriting || (kind != pdf_form_field::Text && kind != pdf_form_field::ComboBox))
    return value;
  RF_FormatInfo info = RF_ParseFormatScript(FormatScript(field));
  // A script that yields no type leaves "text" in place.
  if (info.type.IsEmpty()) return value;
  type = info.type;
  // Format and precision are written just when the script has them, so otherwise the caller's
  // starting values remain.
  if (info.hasFormat) format = info.format;
  if (info.hasPrecision) precision = info.precision;
  return value;
}

vx_wstring CRF_InterForm::GetFieldValue(pdf_form_field* field, vx_string& type, int& handwriting) {
  vx_wstring format;
  // Format and precision are dropped here. The -1 is only a starting value for the call.
  int precision = -1;
  return GetFieldValueEx(field, type, handwriting, format, precision);
}

// Falls back to the extra fields when no form field has the name. On that path and for an unknown
// name handwriting is not written, so it needs a starting value from the caller.
vx_wstring CRF_InterForm::GetFieldValue(const vx_wstring& name, vx_string& type, int& handwriting) {
  pdf_form_field* field = GetField(name);
  if (field) return GetFieldValue(field, type, handwriting);
  // An extra field has its own type text, also before it holds a value.
  vx_wstring value;
  VX_BOOL hw = FALSE;
  if (!m_pPDFInterForm || !m_pPDFInterForm->HasExtraField(name)) return vx_wstring();
  type = m_pPDFInterForm->GetExtralFieldType(name);
  if (!m_pPDFInterForm->GetExtraFieldValue(name, value, hw)) return vx_wstring();
  return value;
}

vx_wstring CRF_InterForm::GetFieldValue(pdf_form_field* field, int& handwriting) {
  vx_string type;
  return GetFieldValue(field, type, handwriting);
}

vx_wstring CRF_InterForm::GetFieldValue(const vx_wstring& name, int& handwriting) {
  vx_string type;
  return GetFieldValue(name, type, handwriting);
}

// Turns a stored code into its title using the field's own code list, not one from the DataSpec.
// With the codes 1, 2 and titles Yes, No the value "2" shows as "No". A value that is not in the
// list, or whose title is missing, is shown as it is.
vx_wstring CRF_InterForm::GetFieldDisplayValue(pdf_form_field* field, const vx_wstring& value) {
  if (!field) return value;
  vx_objectarray_tmpl<vx_wstring> codes, titles;
  field->GetCodeList(codes, titles);
  for (int i = 0; i < codes.GetSize(); i++) {
    if (codes[i] == value) return i < titles.GetSize() ? titles[i] : value;
  }
  return value;
}

// Call this after the change, with the value and marks read before it: the new side of the record
// is taken from the field at this moment. ClearForm and SetItemSelection pass null for params.
void CRF_InterForm::RecordValueChange(pdf_form_field* field, void* params,
                                      const vx_wstring& oldValue, int oldHW, int oldNA,
                                      int oldVoid) {
  vx_string type;
  int newHW = 0;
  // Read in the same way as the callers read the old value, so a review value or plain text from
  // rich text appears alike on both sides of the record.
  vx_wstring newValue = GetFieldValue(field, type, newHW);
  pdf_datetime now;
  now.CurrentSystem();
  m_pDocument->AddDocumentModifyRecord(params, now, 1, 0, field->GetFullName(),
                                       field->GetAlternateName(), oldValue, oldNA, oldVoid, oldHW,
                                       newValue, field->IsFieldNA() ? 1 : 0,
                                       field->IsFieldVoid() ? 1 : 0, newHW, vx_wstring());
}

bool CRF_InterForm::RefuseLongValue(const vx_wstring& name, int64_t length) {
  // The limit itself is still accepted, and one character more is refused.
  if (length <= PDF_FORM_MAX_VALUE_LENGTH) return false;
  RF_Log(RF_LOG_READER, "form: a value of %lld characters for \"%s\" refused (at most %d)",
         (long long)length, name.UTF8Encode().c_str(), PDF_FORM_MAX_VALUE_LENGTH);
  return true;
}

// Changes a field by name: checks, format step, write, record. Returns 0 for an unknown, signature
// or locked field and for a value that is too long.
int CRF_InterForm::SetFieldValue(const vx_wstring& name, const vx_wstring& value,
                                 const char* paramsJson) {
  pdf_form_field* field = GetField(name);
  if (!field || field->GetFieldType() == PDF_FIELDTYPE_SIGNATURE || IsFieldLocked(name)) return 0;
  // Before any script sees it, and before the rich text is stored.
  if (RefuseLongValue(name, value.GetLength())) return 0;
  vx_string type;
  int oldHW = 0;
  // The old value and marks must be read before the write, because the field no longer has them
  // when the record is made.
  vx_wstring old = GetFieldValue(field, type, oldHW);
  int oldNA = field->IsFieldNA() ? 1 : 0;
  int oldVoid = field->IsFieldVoid() ? 1 : 0;
  vx_wstring text = OnFieldFormat(field, value);
  // The comparison uses the formatted text. A value that changes nothing counts as success and
  // leaves no record and no trace in the field.
  if (text == old) return 1;
  int result;
  // Rich text is stored in two forms: the marked-up string first, then its plain text as the field
  // value. Both need updating, or the two would disagree.
  if (field->GetFieldFlags() & kRichTextFlag) {
    field->SetRichTextString(text);
    result = field->SetFieldValue(RF_RichText2PlainText(text), 1) ? 1 : 0;
  } else {
    result = field->SetFieldValue(text, 1) ? 1 : 0;
  }
  RF_ModifyParams params;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  // ResetForm passes null for paramsJson.
  RF_ParseModifyParams(reader, paramsJson, params);
  RecordValueChange(field, &params, old, oldHW, oldNA, oldVoid);
  return result;
}

// ------------------------------------------------------------ marks and flags

void CRF_InterForm::RecordMark(pdf_form_field* field, int na, int on, const vx_wstring& reason) {
  // Shared by the not-applicable and void marks: na picks which one, on sets or removes it. Both
  // old marks are read first, because the record lists the two together even though one changes.
  if (!field) return;
  int oldNA = field->IsFieldNA() ? 1 : 0;
  int oldVoid = field->IsFieldVoid() ? 1 : 0;
  // A mark already in the asked state is no change and gets no record.
  if ((na ? oldNA : oldVoid) == (on ? 1 : 0)) return;
  vx_string type;
  int hw = 0;
  vx_wstring value = GetFieldValue(field, type, hw);
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  RF_ModifyParams params;
  RF_BuildModifyParams(reader, nullptr, params);
  pdf_datetime now;
  now.CurrentSystem();
  // The mark and the record use the same moment, so their times agree.
  vx_string when = now.ToPDFDateTimeString();
  if (na)
    field->SetFieldNA(on ? TRUE : FALSE, reason, params.m_wsUserID, params.m_wsUserName, when);
  else
    field->SetFieldVoid(on ? TRUE : FALSE, reason, params.m_wsUserID, params.m_wsUserName, when);
  // The value stands on both sides of the record because a mark does not alter it. The new marks
  // are read back from the field, so this has to follow the change above.
  m_pDocument->AddDocumentModifyRecord(
      &params, now, 0, 0, field->GetFullName(), field->GetAlternateName(), value, oldNA, oldVoid,
      hw, value, field->IsFieldNA() ? 1 : 0, field->IsFieldVoid() ? 1 : 0, hw, reason);
}

void CRF_InterForm::SetFieldNA(pdf_form_field* field, int on, const vx_wstring& reason) {
  RecordMark(field, 1, on, reason);
}

void CRF_InterForm::SetFieldVoid(pdf_form_field* field, int on, const vx_wstring& reason) {
  RecordMark(field, 0, on, reason);
}

// The result tells whether the field exists, not whether the mark changed: a mark already in the
// asked state also returns 1.
int CRF_InterForm::SetFieldNA(const vx_wstring& name, int on, const vx_wstring& reason) {
  pdf_form_field* field = GetField(name);
  if (!field) return 0;
  SetFieldNA(field, on, reason);
  return 1;
}

int CRF_InterForm::SetFieldVoid(const vx_wstring& name, int on, const vx_wstring& reason) {
  pdf_form_field* field = GetField(name);
  if (!field) return 0;
  SetFieldVoid(field, on, reason);
  return 1;
}

// A missing field answers 0, the same as a field without the mark. The next two queries do
// likewise.
int CRF_InterForm::IsFieldNA(const vx_wstring& name) const {
  pdf_form_field* field = GetField(name);
  return field && field->IsFieldNA() ? 1 : 0;
}

int CRF_InterForm::IsFieldVoid(const vx_wstring& name) const {
  pdf_form_field* field = GetField(name);
  return field && field->IsFieldVoid() ? 1 : 0;
}

int CRF_InterForm::IsFieldReadOnly(const vx_wstring& name) const {
  pdf_form_field* field = GetField(name);
  return field && field->IsReadOnly() ? 1 : 0;
}

void CRF_InterForm::SetFieldReadOnly(const vx_wstring& name, int readOnly) {
  pdf_form_field* field = GetField(name);
  // A locked field keeps its read-only state in both directions, so a lock cannot be undone by
  // making the field writable.
  if (!field || IsFieldLocked(name)) return;
  field->SetReadOnly(readOnly ? TRUE : FALSE);
}

// ------------------------------------------------------------ locks

int CRF_InterForm::IsFieldLocked(const vx_wstring& fullName) {
  // Held to the end, as it guards the cached list of handwriting fields below. The mutex is not
  // recursive, so nothing called from here may ask IsFieldLocked again.
  std::lock_guard<std::mutex> locker(m_Lock);
  // Handwriting lock lists hold without a signature module too.
  IRF_SignatureCollection* signatures = RF_GetSignatureCollection(m_pDocument);
  // The null test sits in the loop condition so that a missing collection skips to the handwriting
  // check and does not end the method.
  for (int i = 0; signatures && i < signatures->CountSignedSignatures(); i++) {
    if (signatures->IsFieldLocked(i, fullName)) return 1;
  }
  if (!m_pPDFInterForm) return 0;
  // A calculation asks once per calculated field; walking every field's
  // value each time made the pass quadratic.
  uint64_t serial = PDF_HandwritingSerial();
  // The list is rebuilt when the serial moves or the form object is replaced. Until then the
  // stored field pointers are reused as they are.
  if (serial != m_nHandwritingSerial || m_pHandwritingForm != m_pPDFInterForm) {
    m_HandwritingFields.clear();
    int count = m_pPDFInterForm->CountFields();
    for (int i = 0; i < count; i++) {
      pdf_form_field* field = m_pPDFInterForm->GetField(static_cast<unsigned int>(i));
      if (field && field->IsFieldValueHW()) m_HandwritingFields.push_back(field);
    }
    // Serial and form are stored together after the rebuild. Leaving out either would repeat the
    // full walk on each call or keep a list from another form.
    m_nHandwritingSerial = serial;
    m_pHandwritingForm = m_pPDFInterForm;
  }
  for (pdf_form_field* field : m_HandwritingFields) {
    // Asked again because the list is cached, and a field without a handwriting value must not
    // lock others.
    if (!field->IsFieldValueHW()) continue;
    vx_objectarray_tmpl<vx_wstring> names;
    pdf_signature_field(field->GetFieldDict()).GetLockFields(m_pPDFInterForm, names);
    for (int k = 0; k < names.GetSize(); k++) {
      // The whole name has to match. A lock on "a" does not cover "a.b" unless the list names it
      // too.
      if (names[k] == fullName) return 1;
    }
  }
  return 0;
}

int CRF_InterForm::IsFieldLocked(CRF_Widget* widget) {
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  // A widget without a field counts as not locked.
  return field ? IsFieldLocked(field->GetFullName()) : 0;
}

// ------------------------------------------------------------ choice lists

CRF_DataSpec* CRF_InterForm::GetFieldDataSpec(pdf_form_field* field) const {
  // Decides for the choice methods below whether the list comes from the DataSpec or from the
  // field. Null means the field's own options, whether the host, the configuration or the entry is
  // missing.
  IRF_DocumentHost* reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!field || !config) return nullptr;
  vx_wstring name = field->GetDataSpecName();
  CRF_DataSpec* ds = config->GetDataSpec(name.c_str());
  // An entry without codes counts as none, since it would otherwise hide the field's own options
  // behind an empty list.
  return ds && ds->m_CodeArray.GetSize() > 0 ? ds : nullptr;
}

int CRF_InterForm::CountOptions(pdf_form_field* field) const {
  if (!field) return 0;
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  // The codes set the count, not the titles.
  return ds ? ds->m_CodeArray.GetSize() : field->CountOptions();
}

vx_wstring CRF_InterForm::GetOptionLabel(pdf_form_field* field, int index) const {
  if (!field) return vx_wstring();
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  if (!ds) return field->GetOptionLabel(index);
  // The titles have their own bound because there may be fewer of them than codes. With three
  // codes and two titles, index 2 has an empty label while GetOptionValue still returns the third
  // code.
  return index >= 0 && index < ds->m_TitleArray.GetSize() ? ds->m_TitleArray[index] : vx_wstring();
}

vx_wstring CRF_InterForm::GetOptionValue(pdf_form_field* field, int index) const {
  if (!field) return vx_wstring();
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  if (!ds) return field->GetOptionValue(index);
  return index >= 0 && index < ds->m_CodeArray.GetSize() ? ds->m_CodeArray[index] : vx_wstring();
}

void CRF_InterForm::GetCodeList(pdf_form_field* field, vx_objectarray_tmpl<vx_wstring>& codes,
                                vx_objectarray_tmpl<vx_wstring>& titles) const {
  if (!field) return;
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  if (!ds) {
    // The whole list comes from one source: codes of the field are not mixed with titles of the
    // DataSpec.
    field->GetCodeList(codes, titles);
    return;
  }
  if (ds->m_CodeArray.GetSize()) codes = ds->m_CodeArray;
  // Without titles in the DataSpec the caller's array is left as it was passed in.
  if (ds->m_TitleArray.GetSize()) titles = ds->m_TitleArray;
}

int CRF_InterForm::GetTopVisibleIndex(pdf_form_field* field) const {
  if (!field) return -1;
  // A DataSpec list starts at its top, because the index stored in the field refers to the field's
  // own options.
  return GetFieldDataSpec(field) ? 0 : field->GetTopVisibleIndex();
}

// The index counts among the selected values, and the result is a position in the option list.
// With the DataSpec codes 1, 2, 9 and the single selected value "9", index 0 gives 2.
int CRF_InterForm::GetSelectedItemIndex(pdf_form_field* field, int index) const {
  if (!field) return -1;
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  if (!ds) return field->GetSelectedIndex(index);
  vx_objectarray_tmpl<vx_wstring> values;
  field->GetSelectedItemValues(field, values);
  if (index < 0 || index >= values.GetSize()) return -1;
  for (int i = 0; i < ds->m_CodeArray.GetSize(); i++) {
    if (ds->m_CodeArray[i] == values[index]) return i;
  }
  // The field may hold a value that the DataSpec does not list, which is reported as no selection.
  return -1;
}

void CRF_InterForm::SetItemSelection(pdf_form_field* field, int index, int selected) {
  // The lock is checked before anything is read or written, and a refused call leaves no record.
  if (!field || IsFieldLocked(field->GetFullName())) return;
  vx_string type;
  int oldHW = 0;
  vx_wstring old = GetFieldValue(field, type, oldHW);
  int oldNA = field->IsFieldNA() ? 1 : 0;
  int oldVoid = field->IsFieldVoid() ? 1 : 0;
  CRF_DataSpec* ds = GetFieldDataSpec(field);
  if (ds) {
    // A DataSpec index means nothing to the field's own options, so the code is written as the
    // field's value. An index outside the codes writes empty text.
    vx_wstring code =
        index >= 0 && index < ds->m_CodeArray.GetSize() ? ds->m_CodeArray[index] : vx_wstring();
    field->SetFieldValue(code, 1);
  } else {
    field->SetItemSelection(index, selected ? TRUE : FALSE, 1);
  }
  // Both branches end here, with the old state taken before either of them wrote.
  RecordValueChange(field, nullptr, old, oldHW, oldNA, oldVoid);
}

// A null field gives -1, which sets it apart from a field with nothing selected.
int CRF_InterForm::CountSelectedItems(pdf_form_field* field) const {
  return field ? field->CountSelectedItems() : -1;
}

int CRF_InterForm::IsItemSelected(pdf_form_field* field, int index) const {
  return field && field->IsItemSelected(index) ? 1 : 0;
}

void CRF_InterForm::GetSelectedItemValues(pdf_form_field* field,
                                          vx_objectarray_tmpl<vx_wstring>& values) const {
  if (field) field->GetSelectedItemValues(field, values);
}

// ------------------------------------------------------------ scripts

CRF_LogicalScript* CRF_InterForm::FindLogicalScript(pdf_form_field* field) {
  // Looks for the script record from the most specific name to the least: the field's full name,
  // then the DataSpec name with visit and sequence, then the short DataSpec name. For "AE/TERM" at
  // visit 2, sequence 1 the last two are "AE/2/1/TERM" and "AE/TERM".
  IRF_DocumentHost* reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!field || !config) return nullptr;
  CRF_LogicalScript* script = config->GetLogicalScript(field->GetFullName().c_str());
  vx_wstring dsName = field->GetDataSpecName();
  if (!script && !dsName.IsEmpty())
    script = config->GetLogicalScript(GetDSLongName(dsName).c_str());
  if (!script && !dsName.IsEmpty()) script = config->GetLogicalScript(dsName.c_str());
  // A forbidden record ends the search with nothing. It is not replaced by a record under a less
  // specific name, so forbidding the script of one visit does not bring back the general one.
  return script && !script->m_bForbidden ? script : nullptr;
}

// Returns the script for a field event. For Validate and Calculate a configured script goes before
// the one in the PDF, and other triggers go straight to the PDF. The two host switches turn the
// sources off separately, and without a host both count as on.
vx_wstring CRF_InterForm::GetFieldJS(pdf_form_field* field, pdf_aaction::AActionType trigger) {
  if (!field) return vx_wstring();
  IRF_DocumentHost* reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
  if ((trigger == pdf_aaction::Validate || trigger == pdf_aaction::Calculate) &&
      (!reader || reader->IsSystemJSOn())) {
    CRF_LogicalScript* record = FindLogicalScript(field);
    if (record) {
      const vx_wstring& script =
          trigger == pdf_aaction::Validate ? record->m_ValidScript : record->m_CalcScript;
      // A record whose script for this trigger is empty does not block the PDF's own script.
      if (!script.IsEmpty()) return script;
    }
  }
  // Reached also with system scripts off, so embedded scripts can still run on their own.
  if (reader && !reader->IsEmbeddedJSOn()) return vx_wstring();
  pdf_aaction aa = field->GetAdditionalAction();
  if (aa.IsNull() || !aa.ActionExist(trigger)) return vx_wstring();
  pdf_action action = aa.GetAction(trigger);
  return action.GetType() == pdf_action::JavaScript ? action.GetJavaScript() : vx_wstring();
}

// The counterpart of GetFieldJS for one control, where LoseFocus and ButtonUp are the triggers
// that configured scripts can serve. The record is found through the control's field, so all
// controls of a field share it.
vx_wstring CRF_InterForm::GetControlJS(pdf_form_control* control,
                                       pdf_aaction::AActionType trigger) {
  if (!control) return vx_wstring();
  IRF_DocumentHost* reader = m_pDocument ? m_pDocument->GetReader() : nullptr;
  if ((trigger == pdf_aaction::LoseFocus || trigger == pdf_aaction::ButtonUp) &&
      (!reader || reader->IsSystemJSOn())) {
    CRF_LogicalScript* record = FindLogicalScript(control->GetField());
    if (record) {
      const vx_wstring& script =
          trigger == pdf_aaction::LoseFocus ? record->m_BlurScript : record->m_ButtonUpScript;
      if (!script.IsEmpty()) return script;
    }
  }
  if (reader && !reader->IsEmbeddedJSOn()) return vx_wstring();
  pdf_aaction aa = control->GetAdditionalAction();
  // Stays empty when neither branch below finds an action, which the dictionary test at the end
  // then catches.
  pdf_action action;
  // An additional action for the trigger goes first. For ButtonUp the control's main action stands
  // in when there is none, since a PDF button may keep its click script there.
  if (!aa.IsNull() && aa.ActionExist(trigger))
    action = aa.GetAction(trigger);
  else if (trigger == pdf_aaction::ButtonUp)
    action = control->GetAction();
  // An action of another type, such as a jump to a page, gives empty text and not a script.
  return action.GetDict() && action.GetType() == pdf_action::JavaScript ? action.GetJavaScript()
                                                                        : vx_wstring();
}
