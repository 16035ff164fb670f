// Field events: the engine's change notifications and the chain of scripts
// a value change runs, with the DataSpec's scripts in place of the PDF's
// where it has them. An event logs its line only when it has a script to
// run: a calculation touches every calculated field's chain, and a line
// per idle event (written and echoed) cost more than the scripts.
#include <QStringList>

#include <set>
#include <string>

#include "framework/base/rf_log.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_vt_apgenerator.h"

namespace {

const unsigned int kFillPermissionBits = 0x120;

// One script run: the document's script mutex held and a context of its
// runtime taken for the run's whole life, both given back on every path.
class script_run {
 public:
  explicit script_run(CRF_Document* document) : m_pDocument(document) {
    m_pDocument->m_ScriptMutex.lock();
    m_pRuntime = m_pDocument->GetJSRuntime();
    m_pContext = m_pRuntime ? m_pRuntime->NewContext() : nullptr;
  }
  ~script_run() {
    if (m_pContext) m_pRuntime->ReleaseContext(m_pContext);
    m_pDocument->m_ScriptMutex.unlock();
  }
  IRF_JSContext* context() const { return m_pContext; }

 private:
  script_run(const script_run&) = delete;
  script_run& operator=(const script_run&) = delete;
  CRF_Document* m_pDocument;
  IRF_JSRuntime* m_pRuntime;
  IRF_JSContext* m_pContext;
};

// Raises the event depth for a scope, lowered however the scope ends.
class depth_scope {
 public:
  explicit depth_scope(int& depth) : m_Depth(depth) { m_Depth++; }
  ~depth_scope() { m_Depth--; }

 private:
  int& m_Depth;
};

vx_wstring OwnJS(pdf_form_field* field, pdf_aaction::AActionType trigger) {
  pdf_aaction aa = field ? field->GetAdditionalAction() : pdf_aaction();
  if (aa.IsNull() || !aa.ActionExist(trigger)) return vx_wstring();
  return aa.GetAction(trigger).GetJavaScript();
}

// Dates and times picked with unknown parts carry "UK"; their format and
// keystroke scripts would refuse or mangle them.
bool SkipsUnknownDate(const vx_wstring& formatScript, const vx_wstring& value) {
  if (formatScript.Find(L"AFDate_Format") < 0 && formatScript.Find(L"AFTime_Format") < 0)
    return false;
  return value.Find(L"UK") >= 0;
}

CRF_ActionHandler* ActionHandler() {
  IRF_DocumentServices* services = RF_GetDocumentServices();
  return services ? services->GetActionHandler() : nullptr;
}

}  // namespace

int RF_CanStrokeAndFormat(const vx_wstring& formatScript, const vx_wstring& value) {
  return SkipsUnknownDate(formatScript, value) ? 0 : 1;
}

// ------------------------------------------------------------ guards

int CRF_InterForm::IsDesigning() const {
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  return host && (host->IsDesignMode() || host->IsTemplateDesigner());
}

int CRF_InterForm::PassesEventGuards() const {
  if (!m_pDocument || IsDesigning()) return 0;
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  if (host && (host->IsReadOnlyMode() || !host->IsFillPermissionOn() || host->IsDataUnavailable()))
    return 0;
  if (m_pDocument->IsFileReadOnly()) return 0;
  return (m_pDocument->GetPermissions() & kFillPermissionBits) != 0;
}

// ------------------------------------------------------------ slots

int CRF_InterForm::BeforeValueChange(pdf_form_field* field, vx_wstring& value) {
  int kind = field ? field->GetFieldType() : 0;
  if (kind != PDF_FIELDTYPE_COMBOBOX && kind != PDF_FIELDTYPE_TEXTFIELD) return 0;
  int accept = 1;
  OnKeyStrokeCommit(field, value, accept);
  if (!accept) return -1;
  OnValidate(field, value, accept);
  return accept ? 1 : -1;
}

void CRF_InterForm::AfterValueChange(pdf_form_field* field) {
  int kind = field ? field->GetFieldType() : 0;
  if (kind == PDF_FIELDTYPE_COMBOBOX || kind == PDF_FIELDTYPE_TEXTFIELD) AfterChangeChain(field);
}

int CRF_InterForm::BeforeSelectionChange(pdf_form_field* field, vx_wstring& value) {
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_LISTBOX) return 0;
  int accept = 1;
  OnKeyStrokeCommit(field, value, accept);
  if (!accept) return -1;
  OnValidate(field, value, accept);
  return accept ? 1 : -1;
}

void CRF_InterForm::AfterSelectionChange(pdf_form_field* field) {
  if (field && field->GetFieldType() == PDF_FIELDTYPE_LISTBOX) AfterChangeChain(field);
}

void CRF_InterForm::AfterCheckedStatusChange(pdf_form_field* field,
                                             const vx_array_tmpl<unsigned char>&) {
  int kind = field ? field->GetFieldType() : 0;
  if (kind == PDF_FIELDTYPE_CHECKBOX || kind == PDF_FIELDTYPE_RADIOBUTTON) AfterChangeChain(field);
}

// A reset or import raises the event depth so that the fields it changes
// start no nested chains. Only the reader's sink refuses a reset, before
// the depth is raised; an accepted one is always answered with the After
// slot. An After slot never takes the depth below zero, so a stray one
// cannot switch the scripts off or on.
int CRF_InterForm::BeforeFormReset(pdf_interactive_form*) {
  // The reader's sink may refuse (the user kept the signatures a reset
  // would clear); the engine then changes nothing.
  if (m_pFormNotify && !m_pFormNotify->BeforeFormReset(this)) return -1;
  m_nEventDepth++;
  return 1;
}

void CRF_InterForm::AfterFormReset(pdf_interactive_form*) {
  if (m_nEventDepth > 0) m_nEventDepth--;
  OnResetQueryStates();
  OnInitialize();
  OnLogicalControl(nullptr);
  OnCalculate(nullptr);
  OnLogicalVerify(nullptr);
  if (m_pFormNotify) m_pFormNotify->AfterFormReset(this);
}

int CRF_InterForm::BeforeFormImportData(pdf_interactive_form*) {
  m_nEventDepth++;
  return 0;
}

void CRF_InterForm::AfterFormImportData(pdf_interactive_form*) {
  if (m_nEventDepth > 0) m_nEventDepth--;
  OnResetQueryStates();
  OnLogicalControl(nullptr);
  OnCalculate(nullptr);
  OnLogicalVerify(nullptr);
}

void CRF_InterForm::AfterChangeChain(pdf_form_field* field) {
  OnResetQueryStates();
  ResetFieldAppearance(field, nullptr, 1, -1);
  OnValueChange(field);
  OnLogicalControl(field);
  OnCalculate(field);
  OnLogicalVerify(field);
  UpdateField(field);
}

// ------------------------------------------------------------ events

void CRF_InterForm::OnKeyStrokeCommit(pdf_form_field* field, vx_wstring& value, int& accept) {
  VX_ASSERT(field != nullptr);
  if (!field || IsDesigning()) return;
  pdf_aaction aa = field->GetAdditionalAction();
  if (aa.IsNull() || !aa.ActionExist(pdf_aaction::KeyStroke)) return;
  RF_Log(RF_LOG_GENERAL, "OnKeyStrokeCommit");
  if (SkipsUnknownDate(OwnJS(field, pdf_aaction::Format), value)) return;
  CRF_ActionHandler* handler = ActionHandler();
  if (!handler) return;
  RF_FieldAction event;
  event.m_wsValue = value;
  event.m_bRC = true;
  event.m_bWillCommit = true;
  handler->DoAction_FieldJavaScript(aa.GetAction(pdf_aaction::KeyStroke), pdf_aaction::KeyStroke,
                                    m_pDocument, field, event);
  accept = event.m_bRC ? 1 : 0;
}

void CRF_InterForm::OnValidate(pdf_form_field* field, vx_wstring& value, int& accept) {
  VX_ASSERT(field != nullptr);
  if (!field || IsDesigning()) return;
  vx_wstring script = GetFieldJS(field, pdf_aaction::Validate);
  CRF_ActionHandler* handler = ActionHandler();
  if (script.IsEmpty() || !handler) return;
  RF_Log(RF_LOG_GENERAL, "OnValidate");
  RF_FieldAction event;
  event.m_wsValue = value;
  event.m_bRC = true;
  handler->RunFieldJavaScript(m_pDocument, field, pdf_aaction::Validate, event, script);
  value = event.m_wsValue;
  accept = event.m_bRC ? 1 : 0;
}

vx_wstring CRF_InterForm::OnFormat(pdf_form_field* field, int& changed) {
  VX_ASSERT(field != nullptr);
  changed = 0;
  if (!field) return vx_wstring();
  vx_wstring text = field->GetFieldValue();
  if (field->GetFieldType() == PDF_FIELDTYPE_COMBOBOX && field->CountSelectedItems() > 0) {
    int index = field->GetSelectedIndex(0);
    if (index >= 0) text = field->GetOptionLabel(index);
  }
  if (IsDesigning()) return text;
  vx_wstring script = OwnJS(field, pdf_aaction::Format);
  if (script.IsEmpty() || SkipsUnknownDate(script, text)) return text;
  RF_Log(RF_LOG_GENERAL, "OnFormat");
  script_run run(m_pDocument);
  if (!run.context()) return text;
  vx_wstring value = text;
  vx_wstring info;
  run.context()->OnField_Format(field, &value);
  if (run.context()->RunScript(script, info)) {
    text = value;
    changed = 1;
  }
  return text;
}

vx_wstring CRF_InterForm::OnFieldFormat(pdf_form_field* field, const vx_wstring& value) {
  VX_ASSERT(field != nullptr);
  if (!field || IsDesigning()) return value;
  vx_wstring script = OwnJS(field, pdf_aaction::Format);
  if (script.IsEmpty() || SkipsUnknownDate(script, value)) return value;
  RF_Log(RF_LOG_GENERAL, "OnFieldFormat");
  script_run run(m_pDocument);
  if (!run.context()) return value;
  vx_wstring text = value;
  vx_wstring info;
  run.context()->OnField_Format(field, &text);
  return run.context()->RunScript(script, info) ? text : value;
}

void CRF_InterForm::ResetFieldAppearance(pdf_form_field* field, const wchar_t* text,
                                         int valueChanged, float fontSize) {
  VX_ASSERT(field != nullptr);
  if (!field) return;
  // The display text is the field's, the same for every widget: formatted
  // once.
  int formatted = 0;
  bool formatDone = false;
  vx_wstring display;
  bool needsText = field->GetFieldType() == PDF_FIELDTYPE_COMBOBOX ||
                   field->GetFieldType() == PDF_FIELDTYPE_TEXTFIELD;
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    if (!control) continue;
    CRF_Widget* widget = GetWidget(control);
    if (!widget) {
      // No page holds it: the engine's appearance keeps its value visible.
      if (control->GetWidget())
        PDF_GenerateAP(m_pPDFInterForm->GetDocument(), m_pPDFInterForm, control->GetWidget());
      continue;
    }
    if (needsText && !formatDone) {
      display = OnFormat(field, formatted);
      formatDone = true;
    }
    widget->ResetAppearance(formatted ? display.c_str() : text, valueChanged, fontSize);
  }
}

void CRF_InterForm::OnValueChange(pdf_form_field* field) {
  if (IsDesigning()) return;
  if (!field || !PassesEventGuards()) return;
  CRF_LogicalScript* record = FindLogicalScript(field);
  if (!record || m_nEventDepth > 0) return;
  RF_Log(RF_LOG_GENERAL, "OnValueChange");
  {
    depth_scope depth(m_nEventDepth);
    if (!record->m_ChangeScript.IsEmpty()) {
      script_run run(m_pDocument);
      if (run.context()) {
        vx_wstring value = field->GetFieldValue();
        vx_wstring info;
        run.context()->OnField_Change(field, &value);
        run.context()->EvalScriptVoidWithQuery(record->m_ChangeScript, info);
      }
    }
  }
  m_pDocument->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
  vx_wstring name = field->GetFullName();
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  if (reader)
    reader->ExecFireFunc("fieldChanged",
                         QStringList() << QString::fromWCharArray(name.c_str(), name.GetLength()));
}

void CRF_InterForm::OnLogicalControl(pdf_form_field* field) {
  if (IsDesigning()) return;
  if (!PassesEventGuards()) return;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config || config->m_LogicalControlScript.IsEmpty() || m_nEventDepth >= 1) return;
  RF_Log(RF_LOG_GENERAL, "OnLogicalControl");
  {
    depth_scope depth(m_nEventDepth);
    script_run run(m_pDocument);
    if (run.context()) {
      vx_wstring info;
      run.context()->OnDoc_LogicalControl(m_pDocument, field);
      run.context()->EvalScriptVoidWithQuery(config->m_LogicalControlScript, info);
    }
  }
  m_pDocument->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
}

void CRF_InterForm::OnCalculate(pdf_form_field* changedField) {
  if (IsDesigning()) return;
  if (!PassesEventGuards() || m_nEventDepth > 0) return;
  depth_scope depth(m_nEventDepth);
  if (!m_bCalculate || !m_pDocument->GetJSRuntime()) return;
  RF_Log(RF_LOG_GENERAL, "OnCalculate");
  InitTabOrder();
  std::set<std::wstring> seen;
  // The list is walked by index: a script may not add to it, but a widget
  // that goes is nulled in place.
  for (size_t i = 0; i < m_VisualOrder.size(); i++) {
    CRF_Widget* widget = m_VisualOrder[i];
    pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
    if (!field) continue;
    vx_wstring name = field->GetFullName();
    if (!seen.insert(std::wstring(name.c_str(), name.GetLength())).second) continue;
    vx_wstring script = GetFieldJS(field, pdf_aaction::Calculate);
    if (script.IsEmpty()) continue;
    vx_string type;
    int oldHW = 0;
    vx_wstring old = GetFieldValue(field, type, oldHW);
    vx_wstring value = old;
    {
      script_run run(m_pDocument);
      if (!run.context()) continue;
      bool accept = true;
      vx_wstring info;
      run.context()->OnField_Calculate(changedField, field, &value, &accept);
      vx_wstring answer;
      if (!run.context()->EvalScriptString(script, info, answer) || !accept) continue;
      // A script that answers only through event.value (AFSimple_Calculate,
      // plain form scripts) leaves ret_val unset: the field takes the
      // event's value, not the text "undefined" or "null".
      if (!(answer == L"undefined") && !(answer == L"null")) value = answer;
    }
    // The calculated value is stored in its formatted form.
    vx_wstring format = GetFieldJS(field, pdf_aaction::Format);
    if (!format.IsEmpty()) {
      script_run run(m_pDocument);
      if (run.context()) {
        vx_wstring formatted = value;
        vx_wstring info;
        run.context()->OnField_Format(field, &formatted);
        if (run.context()->RunScript(format, info)) value = formatted;
      }
    }
    if (value == old || IsFieldLocked(name)) continue;
    int oldNA = field->IsFieldNA() ? 1 : 0;
    int oldVoid = field->IsFieldVoid() ? 1 : 0;
    if (!field->SetFieldValue(value, 1)) continue;
    RecordValueChange(field, nullptr, old, oldHW, oldNA, oldVoid);
  }
}

void CRF_InterForm::OnLogicalVerify(pdf_form_field* field) {
  if (IsDesigning()) return;
  if (!m_pDocument || m_pDocument->IsFileReadOnly()) return;
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  if (host && (!host->IsLogicalVerifyOn() || host->IsDataUnavailable())) return;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config || config->m_DVPArray.isEmpty() || m_nEventDepth > 0) return;
  RF_Log(RF_LOG_GENERAL, "OnLogicalVerify");
  {
    depth_scope depth(m_nEventDepth);
    script_run run(m_pDocument);
    if (run.context()) {
      vx_wstring info;
      run.context()->OnDoc_LogicalVerify(m_pDocument, field);
      run.context()->EvalLogicalVerifyScripts(config->m_DVPArray, info);
    }
  }
  m_pDocument->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
}

void CRF_InterForm::OnInitialize() {
  if (IsDesigning()) return;
  if (!PassesEventGuards()) return;
  IRF_DocumentHost* reader = m_pDocument->GetReader();
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (!config || config->m_InitializeScript.IsEmpty() || m_nEventDepth >= 1) return;
  RF_Log(RF_LOG_GENERAL, "OnInitialize");
  {
    depth_scope depth(m_nEventDepth);
    script_run run(m_pDocument);
    if (run.context()) {
      vx_wstring info;
      // There is no initialise event kind; the verify one stands in.
      run.context()->OnDoc_LogicalVerify(m_pDocument, nullptr);
      run.context()->EvalScriptVoid(config->m_InitializeScript, info);
    }
  }
  m_pDocument->UpdateAllViews(static_cast<CRF_DocView*>(nullptr));
}

void CRF_InterForm::OnResetQueryStates() {
  if (!m_pDocument) return;
  m_pDocument->ClearQueryFields();
  m_pDocument->ClearTipMessages();
}

// ------------------------------------------------------------ embedded scripts

vx_wstring CRF_InterForm::GetEmbeddedFieldJS(pdf_form_field* field,
                                             pdf_aaction::AActionType trigger) {
  return OwnJS(field, trigger);
}

vx_wstring CRF_InterForm::GetEmbeddedControlJS(pdf_form_control* control,
                                               pdf_aaction::AActionType trigger) {
  pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
  if (!widget) return vx_wstring();
  if (trigger == pdf_aaction::ButtonUp) {
    if (pdf_dictionary* activation = widget->GetDict("A"))
      return pdf_action(activation).GetJavaScript();
  }
  pdf_aaction aa(widget->GetDict("AA"));
  if (aa.IsNull() || !aa.ActionExist(trigger)) return vx_wstring();
  return aa.GetAction(trigger).GetJavaScript();
}

vx_wstring CRF_InterForm::GetEmbeddedJS(pdf_form_field* field, pdf_aaction::AActionType trigger) {
  if (!field) return vx_wstring();
  if (trigger == pdf_aaction::Validate || trigger == pdf_aaction::Calculate)
    return GetEmbeddedFieldJS(field, trigger);
  return GetEmbeddedControlJS(field->GetControl(0), trigger);
}
