// The form layer of one open document: it owns the engine's interactive
// form, hears its change notifications, finds the CRF_Widget of a widget
// control, and keeps the form configuration and the form parameters.
// Everything here runs on the GUI thread.
#ifndef RF_INTERFORM_H
#define RF_INTERFORM_H

#include <json/value.h>

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"
#include "vx/vx_xml2.h"

class CRF_DCDict;
class CRF_DataSpec;
class CRF_LogicalScript;
class CRF_FormConfig;
class IRF_SignatureCollection;
class CRF_InterForm;
class CRF_Widget;

// The full name of the hidden field that carries the form parameters.
#define RF_FORMPARAMS_FIELD L"_tabrix_params_"

class CRF_InterForm : public pdf_form_notify, public IRF_FormLayer {
 public:
  CRF_InterForm(CRF_Document* document, IRF_FormNotify* notify);
  ~CRF_InterForm() override;

  // ---- engine notifications. A value change runs keystroke commit and
  // validate first (either may refuse), then the after-change chain:
  // appearance, change script, logical control, calculation, logical
  // verification and a repaint.
  int BeforeValueChange(pdf_form_field* field, vx_wstring& value) override;
  void AfterValueChange(pdf_form_field* field) override;
  int BeforeSelectionChange(pdf_form_field* field, vx_wstring& value) override;
  void AfterSelectionChange(pdf_form_field* field) override;
  void AfterCheckedStatusChange(pdf_form_field* field,
                                const vx_array_tmpl<unsigned char>& oldStates) override;
  int BeforeFormReset(pdf_interactive_form* form) override;
  void AfterFormReset(pdf_interactive_form* form) override;
  int BeforeFormImportData(pdf_interactive_form* form) override;
  void AfterFormImportData(pdf_interactive_form* form) override;

  CRF_Document* GetDocument() const { return m_pDocument; }
  pdf_interactive_form* GetPDFInterForm() const { return m_pPDFInterForm; }
  pdf_form_field* GetFieldOfAnnot(CRF_Annot* annot) override;

  // ---- fields and widgets
  // The first field of that full name, or null.
  pdf_form_field* GetField(const vx_wstring& name) const;
  // The widget object of a control: from the map, else through the page the
  // widget names in P or, without a usable one, the page whose Annots list
  // it. Null when no page holds it. A page's widgets leave the map when the
  // page releases them.
  CRF_Widget* GetWidget(pdf_form_control* control);
  void AddWidgetMap(pdf_form_control* control, CRF_Widget* widget);
  void RemoveWidgetMap(pdf_form_control* control);
  // Appends the widgets found, in control order.
  void GetWidgets(pdf_form_field* field, vx_array_tmpl<void*>& widgets);
  void GetWidgets(const vx_wstring& name, vx_array_tmpl<void*>& widgets);
  // Repaints the views of every widget of the field.
  void UpdateField(pdf_form_field* field);
  // Loaded from the document on first need (made empty in the template
  // designer's reader); a miss is tried again on the next call.
  CRF_FormConfig* GetFormConfig();
  // Loads the page's widgets into the engine form and gives the catalog an
  // AcroForm with Fields when it has none.
  void FixPageFields(CRF_Page* page);
  int IsFormCompleted() const;
  int GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const;
  int LoadImageFromFile(const wchar_t* path) { return 0; }

  // ---- values, marks and locks
  // A review signature that verified replaces the value by the value it
  // confirmed. The type comes from the format script ("integer", "float",
  // "percent", "date", "datetime", "time", "file", "signature", else
  // "text"); format and precision are written only for the types that
  // have them.
  vx_wstring GetFieldValue(pdf_form_field* field, vx_string& type, int& handwriting);
  vx_wstring GetFieldValueEx(pdf_form_field* field, vx_string& type, int& handwriting,
                             vx_wstring& format, int& precision);
  // The field of the full name, else the extra field of that name.
  vx_wstring GetFieldValue(const vx_wstring& name, vx_string& type, int& handwriting);
  vx_wstring GetFieldValue(pdf_form_field* field, int& handwriting);
  vx_wstring GetFieldValue(const vx_wstring& name, int& handwriting);
  // The title of the field's code whose code is the value, else the value.
  vx_wstring GetFieldDisplayValue(pdf_form_field* field, const vx_wstring& value);
  // 0 for a missing, signature or locked field, and for a value past the
  // limit (RefuseLongValue); 1 when the formatted value is the current one
  // (nothing recorded); else the engine's answer, and the change is
  // recorded with the parameters of the JSON text.
  int SetFieldValue(const vx_wstring& name, const vx_wstring& value, const char* paramsJson);
  // True, with a log line naming the field and the limit, for a value
  // longer than PDF_FORM_MAX_VALUE_LENGTH characters (which the engine
  // refuses too).
  static bool RefuseLongValue(const vx_wstring& name, int64_t length);
  // The display text of the value through the field's own format script
  // (unchanged in design mode, without script, or for an unknown date).
  vx_wstring OnFieldFormat(pdf_form_field* field, const vx_wstring& value);

  // ---- field events. Every script run holds the document's script mutex;
  // change, logical control, calculation, verification and initialisation
  // raise the event depth and do nothing while it is raised.
  void OnKeyStrokeCommit(pdf_form_field* field, vx_wstring& value, int& accept);
  void OnValidate(pdf_form_field* field, vx_wstring& value, int& accept);
  vx_wstring OnFormat(pdf_form_field* field, int& changed);
  // Rebuilds the appearance of every widget of the field.
  void ResetFieldAppearance(pdf_form_field* field, const wchar_t* text, int valueChanged,
                            float fontSize);
  // Fires "fieldChanged" for a field with a logical-script record.
  void OnValueChange(pdf_form_field* field);
  void OnLogicalControl(pdf_form_field* field);
  // Each field with a calculate script once, in visual order; a changed
  // result is written (unless locked) and recorded.
  void OnCalculate(pdf_form_field* changedField);
  void OnLogicalVerify(pdf_form_field* field);
  void OnInitialize();
  void OnResetQueryStates();
  // The embedded scripts, read and written without the DataSpec.
  vx_wstring GetEmbeddedFieldJS(pdf_form_field* field, pdf_aaction::AActionType trigger);
  vx_wstring GetEmbeddedControlJS(pdf_form_control* control, pdf_aaction::AActionType trigger);
  vx_wstring GetEmbeddedJS(pdf_form_field* field, pdf_aaction::AActionType trigger);
  // Shared dictionaries and actions are copied before they change; an
  // empty script removes the trigger's action. A field's calculate script,
  // set or removed, puts the field in the calculation order. Mouse up goes
  // to a widget's activation action when it has one.
  void SetEmbeddedFieldJS(pdf_form_field* field, pdf_aaction::AActionType trigger,
                          const vx_wstring& script);
  void SetEmbeddedControlJS(pdf_form_control* control, pdf_aaction::AActionType trigger,
                            const vx_wstring& script);
  // Validate and calculate to the field, any other trigger to every widget.
  void SetEmbeddedJS(pdf_form_field* field, pdf_aaction::AActionType trigger,
                     const vx_wstring& script);
  // Sets the mark with the reader's user and the time, and records it; a
  // mark already in that state is left alone. The name forms give 0 when
  // no field has the name.
  void SetFieldNA(pdf_form_field* field, int on, const vx_wstring& reason);
  void SetFieldVoid(pdf_form_field* field, int on, const vx_wstring& reason);
  int SetFieldNA(const vx_wstring& name, int on, const vx_wstring& reason);
  int SetFieldVoid(const vx_wstring& name, int on, const vx_wstring& reason);
  int IsFieldNA(const vx_wstring& name) const;
  int IsFieldVoid(const vx_wstring& name) const;
  int IsFieldReadOnly(const vx_wstring& name) const;
  void SetFieldReadOnly(const vx_wstring& name, int readOnly);
  // Locked by a signed signature of the document or by the lock list of a
  // field that holds a handwriting value.
  int IsFieldLocked(const vx_wstring& fullName);
  int IsFieldLocked(CRF_Widget* widget);
  // The same answer for many fields: the handwriting lock lists read once.
  // IsFieldLocked walks every field per call, which a loop over the fields
  // turns cubic (minutes on a form of a few thousand fields). Valid while no
  // field's handwriting value changes.
  struct lock_scan {
    IRF_SignatureCollection* signatures = nullptr;
    std::unordered_set<std::wstring> handwritingLocked;
  };
  void ScanLocks(lock_scan& scan);
  int IsLockedIn(lock_scan& scan, const vx_wstring& fullName);

  // ---- choice lists: the DataSpec's code list, when it has
  // codes, stands in for the field's own options.
  int CountOptions(pdf_form_field* field) const;
  vx_wstring GetOptionLabel(pdf_form_field* field, int index) const;
  vx_wstring GetOptionValue(pdf_form_field* field, int index) const;
  void GetCodeList(pdf_form_field* field, vx_objectarray_tmpl<vx_wstring>& codes,
                   vx_objectarray_tmpl<vx_wstring>& titles) const;
  int GetTopVisibleIndex(pdf_form_field* field) const;
  int GetSelectedItemIndex(pdf_form_field* field, int index) const;
  // Refused for a locked field; the change is recorded.
  void SetItemSelection(pdf_form_field* field, int index, int selected);
  int CountSelectedItems(pdf_form_field* field) const;
  int IsItemSelected(pdf_form_field* field, int index) const;
  void GetSelectedItemValues(pdf_form_field* field, vx_objectarray_tmpl<vx_wstring>& values) const;

  // ---- field reports (JSON texts for the page; the export on one line)
  QString GetFieldJson(pdf_form_field* field);
  // The form field of the name, else the extra field; empty for neither.
  QString GetFieldJson(const vx_wstring& name);
  // Fields in reading order, each once, then the extra fields.
  QString GetFieldsJson();
  // Every field and extra field under its name.
  QString GetFieldStates();
  QString GetExportFieldsJson();
  QList<QMap<QString, QVariant>> GetRichTextArray();
  // <form> with one <field type= name=> per exported field, escaped.
  vx_string ExportToActiveXXML();

  // The route by which the document hands recorded changes to
  // UpdateFieldValueState; the document installs it with its form layer.
  IRF_FieldValueStateHook* GetFieldValueStateHook() { return &m_StateHook; }
  // Keeps a recorded change's value state in the document's field states.
  void UpdateFieldValueState(const vx_wstring& name, const vx_wstring& value, int handwriting,
                             const vx_string& modifiedDate, const vx_wstring& reason,
                             const vx_wstring& userId, const vx_wstring& userName,
                             const vx_wstring& valueParams);
  // Moves one widget to a field of the new name; its widget follows. 0
  // when the engine refuses the name.
  int RenameControl(pdf_form_control*& control, const vx_wstring& name);
  // The script for Validate and Calculate (a field's) and for Mouse Up and
  // Lose Focus (a widget's): the DataSpec's logical script of the
  // field when system scripts are on and it has one, else the document's
  // own JavaScript when embedded scripts are on.
  vx_wstring GetFieldJS(pdf_form_field* field, pdf_aaction::AActionType trigger);
  vx_wstring GetControlJS(pdf_form_control* control, pdf_aaction::AActionType trigger);
  // The usable logical-script record of the field: by full name, else by
  // long DataSpec name, else by DataSpec name.
  CRF_LogicalScript* FindLogicalScript(pdf_form_field* field);

  // ---- form parameters and DataSpec names
  void ParseFormParams_ByMetadata();
  void ParseFormParams_ByField();
  vx_wstring FormParams_GetType();
  vx_wstring FormParams_GetFillRule();
  // The reader's "file_VISITNUM" / "file_SequenceIndex" when it has them
  // (also when empty), else the document's.
  vx_wstring FormParams_GetVisit();
  vx_wstring FormParams_GetSequence();
  vx_wstring GetDSLongName(const vx_wstring& dsName);
  // The form configuration's dictionary first, then the reader's; 1 when
  // found (only the output found is written).
  int GetDictFromFormConfig(const wchar_t* name, vxi_xml2_node*& xmlDict, CRF_DCDict*& globalDict);
  void GetAllDictNamesFromFormConfig(vx_objectarray_tmpl<vx_wstring>& names);

  // ---- tab order and form maintenance
  // Built once: every widget with a page, in reading order; each widget's
  // m_nTabOrder is its position. Widgets made later stay out of it.
  void InitTabOrder();
  const std::vector<CRF_Widget*>& GetVisualOrderWidgetArray();
  // The next (previous) fillable widget of another field, wrapping round;
  // a widget outside the list counts as standing before the first. Null
  // when there is none.
  CRF_Widget* FindNextTabWidget(CRF_Widget* current);
  CRF_Widget* FindPrevTabWidget(CRF_Widget* current);
  int HasFieldsToFill();
  // Sets every clearable field to its start value from the form
  // configuration ("@user", "@currentDate", "@currentTime", "@variable", a
  // text, or the default value for an empty one; empty without an entry)
  // without scripts, records each change, then runs the form-wide steps.
  void ClearForm();
  // Every field but buttons, signatures, the parameters field and locked
  // fields to its default value through SetFieldValue (keystroke and
  // validate run, each change is recorded), without nested chains; then
  // the form-wide steps once.
  void ResetForm();
  // Every field once, in reading order (its first widget deciding).
  void FetchFieldArray(vx_array_tmpl<pdf_form_field*>& fields);
  // Renames the field; its widgets follow it. 0 when the engine refuses.
  int RenameField(pdf_form_field*& field, const vx_wstring& name);
  // Radio widgets without an on state get the on stream of a sibling;
  // the document is marked modified when anything changed.
  void FixRadioAppearances();
  // Keeps "Off" and one on state in each radio widget's N and D.
  void RemoveRadioReductantApppearances();
  // Replaces the name in every signature lock list that holds it.
  void UpdateSignatureLockFields(const vx_wstring& oldName, const vx_wstring& newName);
  // The reader's fill guards: fill permission, writable file, an
  // initialised document allowing form filling.
  int CanFillForm() const;

  // ---- form data exchange (FDF, XFDF, the simple XML, submission, the
  // server's earlier data); 1 or 0 unless said otherwise. `fields` hold
  // pdf_form_field pointers. Imported values skip missing and locked
  // fields and values already there; each change is recorded.
  int ExportToFDF(const vx_wstring& path, int unused);
  int ExportToFDF(const vx_wstring& path, const vx_array_tmpl<void*>& fields, int include);
  int ImportFromFDF(const vx_wstring& path, int notify);
  int ExportToXML(const vx_wstring& path);
  int ExportToXFDF(const vx_wstring& path);
  int ImportFromXML(const vx_wstring& path);
  int ImportFromXFDF(const vx_wstring& path);
  // Kinds 0 FDF, 1 XML, 3 XFDF, 6 the whole PDF (SubmitFields: 0 and 6),
  // sent only to an origin a form script's AJAX may reach.
  int SubmitForm(int kind, vx_wstring url, int urlEncoded);
  int SubmitFields(int kind, const vx_wstring& url, const vx_array_tmpl<void*>& fields, int include,
                   int urlEncoded);
  // A server's FDF reply: its script is never run (logged).
  void DoFDFBuffer(vx_string reply);
  // A new unique path in the private temporary folder.
  vx_wstring GetTemporaryFileName(const vx_wstring& extension);
  // Fills empty fillable fields from the server's earlier form data.
  int ImportHistoryFormData(const char* xml, int length);

  // Held around field-lock checks and a widget's text appearance work.
  std::mutex m_Lock;
  // The fields that held a handwriting value when last looked for, kept
  // while PDF_HandwritingSerial stands (under m_Lock); each is asked again
  // when checked, so one whose handwriting went is passed over.
  std::vector<pdf_form_field*> m_HandwritingFields;
  pdf_interactive_form* m_pHandwritingForm = nullptr;
  uint64_t m_nHandwritingSerial = 0;
  int m_bCalculate;
  int m_nEventDepth;

 private:
  CRF_InterForm(const CRF_InterForm&) = delete;
  CRF_InterForm& operator=(const CRF_InterForm&) = delete;

  // Hears widgets go, so the map never answers with a freed one.
  class widget_watch : public IRF_ObjectObserver {
   public:
    explicit widget_watch(CRF_InterForm* form) : m_pForm(form) {}
    void OnObjectDestroyed(void* object) override;

   private:
    CRF_InterForm* m_pForm;
  };
  friend class widget_watch;
  // Hears widgets of the tab order go.
  class tab_watch : public IRF_ObjectObserver {
   public:
    explicit tab_watch(CRF_InterForm* form) : m_pForm(form) {}
    void OnObjectDestroyed(void* object) override;

   private:
    CRF_InterForm* m_pForm;
  };
  friend class tab_watch;
  // The document's route to UpdateFieldValueState.
  class state_hook : public IRF_FieldValueStateHook {
   public:
    explicit state_hook(CRF_InterForm* form) : m_pForm(form) {}
    void UpdateFieldValueState(CRF_Document* document, const vx_wstring& fullName,
                               const vx_wstring& value, int handwriting, const vx_string& pdfDate,
                               const vx_wstring& reason, const vx_wstring& userID,
                               const vx_wstring& userName, const vx_wstring& valueParams) override {
      m_pForm->UpdateFieldValueState(fullName, value, handwriting, pdfDate, reason, userID,
                                     userName, valueParams);
    }

   private:
    CRF_InterForm* m_pForm;
  };

  // The values a data file gives a field: the last one, or every one for a
  // list with multiple selection.
  int ImportValue(const vx_wstring& name, const std::vector<vx_wstring>& values);
  int Submit(int kind, const vx_wstring& url, const vx_array_tmpl<void*>* fields, int include,
             int urlEncoded);
  CRF_Page* FindWidgetPage(pdf_dictionary* widgetDict);
  void MapPageWidgets(CRF_Page* page);
  void Map(pdf_form_control* control, CRF_Widget* widget);
  void ForgetWidget(void* widget);
  void RecordMark(pdf_form_field* field, int na, int on, const vx_wstring& reason);
  int IsFillable(CRF_Widget* widget, const vx_wstring& currentName);
  vx_wstring GetClearValue(pdf_form_field* field, CRF_FormConfig* config);
  // Design mode or the template designer: events do nothing.
  int IsDesigning() const;
  // The guards every changing event passes first.
  int PassesEventGuards() const;
  void AfterChangeChain(pdf_form_field* field);
  // Records the field's change from the old value and marks to its
  // current ones.
  void RecordValueChange(pdf_form_field* field, void* params, const vx_wstring& oldValue, int oldHW,
                         int oldNA, int oldVoid);
  // The DataSpec of the field when it has codes, else null.
  CRF_DataSpec* GetFieldDataSpec(pdf_form_field* field) const;
  Json::Value FieldObject(pdf_form_field* field, lock_scan& scan);
  Json::Value ExtraFieldObject(pdf_dictionary* dict, bool allowEmpty);
  void GetFieldsInReadingOrder(std::vector<pdf_form_field*>& fields);

  CRF_Document* m_pDocument;
  pdf_interactive_form* m_pPDFInterForm;
  IRF_FormNotify* m_pFormNotify;
  IRF_AnnotHandler* m_pWidgetHandler;
  CRF_FormConfig* m_pFormConfig;
  vx_ptr2ptr_map m_WidgetMap;  // control -> widget (the pages own widgets)
  vx_ptr2ptr_map m_MapBack;    // widget -> control, for forgetting
  widget_watch m_Watch;
  state_hook m_StateHook;
  int m_bParamsLoaded;
  vx_wstring m_wsFormType;
  vx_wstring m_wsVisit;
  vx_wstring m_wsSequence;
  vx_wstring m_wsFillRule;
  std::vector<CRF_Widget*> m_VisualOrder;
  tab_watch m_TabWatch;
  int m_bTabOrderBuilt;
};

// A two-part DataSpec name "A/B" with the visit and sequence:
// "A/visit/sequence/B"; unchanged when either is empty or the name has
// another number of parts.
vx_wstring RF_GetDSLongName(const vx_wstring& dsName, const vx_wstring& visit,
                            const vx_wstring& sequence);

// 0 when a format or keystroke script must skip the value: a date or time
// format given a value with unknown parts ("UK").
int RF_CanStrokeAndFormat(const vx_wstring& formatScript, const vx_wstring& value);

// The signature value of the latest valid review signature of the field,
// by file offset; null without one.
pdf_dictionary* RF_GetReviewSignatureDict(CRF_Document* document, pdf_form_field* field);

// The handler behind every "Widget" annotation: it makes CRF_Widget objects
// and draws their appearances. Form filling replaces it with its own.
IRF_AnnotHandler* RF_CreateWidgetHandler(CRF_Document* document);

#endif  // RF_INTERFORM_H
