#include "framework/form/rf_interform.h"

#include <QDebug>
#include <QMutexLocker>

#include "framework/base/rf_log.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

IRF_AnnotHandler* RF_CreateWidgetHandler(CRF_Document* document) {
  IRF_FormHost* host = RF_GetFormHost(document);
  return new CRF_WidgetHandler(document, host ? host->IsDesignMode() : 0);
}

pdf_form_field* CRF_InterForm::GetFieldOfAnnot(CRF_Annot* annot) {
  if (!annot || !m_pPDFInterForm || !annot->IsWidget()) return nullptr;
  pdf_form_control* control = m_pPDFInterForm->GetControlByDict(annot->GetAnnotDict());
  return control ? control->GetField() : nullptr;
}

namespace {

IRF_FormLayer* NewInterForm(CRF_Document* document) {
  IRF_FormHost* host = RF_GetFormHost(document);
  CRF_InterForm* form = new CRF_InterForm(document, host ? host->GetFormNotify() : nullptr);
  // A hook installed before (by a test, say) stays.
  if (!document->GetFieldValueStateHook())
    document->SetFieldValueStateHook(form->GetFieldValueStateHook());
  return form;
}

}  // namespace

void RF_InstallFormLayerFactory() { RF_SetFormLayerFactory(NewInterForm); }

IRF_FormHost* RF_GetFormHost(CRF_Document* document) {
  return document ? dynamic_cast<IRF_FormHost*>(document->GetReader()) : nullptr;
}

CRF_InterForm* RF_GetInterForm(CRF_Document* document, int create) {
  if (!document) return nullptr;
  if (create) RF_InstallFormLayerFactory();
  return static_cast<CRF_InterForm*>(document->GetFormLayer(create));
}

// ------------------------------------------------------------ life

CRF_InterForm::CRF_InterForm(CRF_Document* document, IRF_FormNotify* notify)
    : m_bCalculate(1),
      m_nEventDepth(0),
      m_pDocument(document),
      m_pPDFInterForm(nullptr),
      m_pFormNotify(notify),
      m_pWidgetHandler(nullptr),
      m_pFormConfig(nullptr),
      m_WidgetMap(10),
      m_MapBack(10),
      m_Watch(this),
      m_StateHook(this),
      m_bParamsLoaded(0),
      m_TabWatch(this),
      m_bTabOrderBuilt(0) {
  VX_ASSERT(document != nullptr && document->GetPDFDocument() != nullptr);
  m_pPDFInterForm = new pdf_interactive_form(document->GetPDFDocument(), 0);
  m_pPDFInterForm->SetFormNotify(this);
  m_pWidgetHandler = document->GetWidgetHandler();
}

CRF_InterForm::~CRF_InterForm() {
  // Widgets still alive must not call back into a freed form layer.
  VX_POSITION pos = m_MapBack.GetStartPosition();
  while (pos) {
    void* widget = nullptr;
    void* control = nullptr;
    m_MapBack.GetNextAssoc(pos, widget, control);
    static_cast<CRF_Observable*>(widget)->RemoveObserver(&m_Watch);
  }
  for (CRF_Widget* widget : m_VisualOrder) {
    if (widget) widget->RemoveObserver(&m_TabWatch);
  }
  delete m_pPDFInterForm;
  delete m_pFormConfig;
}

// ------------------------------------------------------------ engine notifications

// ------------------------------------------------------------ fields and widgets

pdf_form_field* CRF_InterForm::GetField(const vx_wstring& name) const {
  return m_pPDFInterForm->GetField(0, name);
}

void CRF_InterForm::widget_watch::OnObjectDestroyed(void* object) { m_pForm->ForgetWidget(object); }

void CRF_InterForm::ForgetWidget(void* widget) {
  void* control = nullptr;
  if (!m_MapBack.Lookup(widget, control)) return;
  m_MapBack.RemoveKey(widget);
  void* mapped = nullptr;
  if (m_WidgetMap.Lookup(control, mapped) &&
      static_cast<CRF_Observable*>(static_cast<CRF_Widget*>(mapped)) == widget)
    m_WidgetMap.RemoveKey(control);
}

void CRF_InterForm::Map(pdf_form_control* control, CRF_Widget* widget) {
  RemoveWidgetMap(control);
  CRF_Observable* observable = widget;
  // A widget keeps one entry: an earlier control of it is dropped.
  void* earlier = nullptr;
  if (m_MapBack.Lookup(observable, earlier)) m_WidgetMap.RemoveKey(earlier);
  m_WidgetMap.SetAt(control, widget);
  m_MapBack.SetAt(observable, control);
  widget->AddObserver(&m_Watch);
}

void CRF_InterForm::AddWidgetMap(pdf_form_control* control, CRF_Widget* widget) {
  if (!control) return;
  if (!widget) {
    RemoveWidgetMap(control);
    return;
  }
  Map(control, widget);
}

void CRF_InterForm::RemoveWidgetMap(pdf_form_control* control) {
  if (!control) return;
  void* value = nullptr;
  if (!m_WidgetMap.Lookup(control, value)) return;
  m_WidgetMap.RemoveKey(control);
  if (!value) return;
  CRF_Widget* widget = static_cast<CRF_Widget*>(value);
  CRF_Observable* observable = widget;
  m_MapBack.RemoveKey(observable);
  widget->RemoveObserver(&m_Watch);
}

CRF_Page* CRF_InterForm::FindWidgetPage(pdf_dictionary* widgetDict) {
  pdf_document* doc = m_pDocument->GetPDFDocument();
  pdf_dictionary* p = widgetDict->GetDict("P");
  if (p && p->GetObjNum()) {
    int index = doc->GetPageIndex(p->GetObjNum());
    CRF_Page* page = index >= 0 ? m_pDocument->GetPage(index) : nullptr;
    if (page) {
      page->LoadAnnots();
      // A P naming another page than the one listing the widget is only
      // a hint gone wrong: the pages' Annots decide then.
      if (page->FindAnnot(widgetDict)) return page;
    }
  }
  int count = doc->GetPageCount();
  for (int i = 0; i < count; i++) {
    pdf_dictionary* pageDict = doc->GetPage(i);
    pdf_array* annots = pageDict ? pageDict->GetArray("Annots") : nullptr;
    for (int j = 0; annots && j < annots->GetCount(); j++) {
      if (annots->GetDict(j) == widgetDict) return m_pDocument->GetPage(i);
    }
  }
  return nullptr;
}

void CRF_InterForm::MapPageWidgets(CRF_Page* page) {
  // One walk maps every widget of the page, so asking for each widget of a
  // form walks the pages about once in all.
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
    if (!widget || widget->GetInterForm() != this) continue;
    pdf_form_control* control = m_pPDFInterForm->GetControlByDict(widget->GetAnnotDict());
    void* known = nullptr;
    if (control && !m_WidgetMap.Lookup(control, known)) Map(control, widget);
  }
}

CRF_Widget* CRF_InterForm::GetWidget(pdf_form_control* control) {
  VX_ASSERT(control != nullptr);
  void* found = nullptr;
  if (m_WidgetMap.Lookup(control, found) && found) return static_cast<CRF_Widget*>(found);
  pdf_dictionary* dict = control->GetWidget();
  CRF_Page* page = dict ? FindWidgetPage(dict) : nullptr;
  if (!page) return nullptr;
  page->LoadAnnots();
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(page->FindAnnot(dict));
  if (!widget) return nullptr;
  Map(control, widget);
  MapPageWidgets(page);
  return widget;
}

void CRF_InterForm::GetWidgets(pdf_form_field* field, vx_array_tmpl<void*>& widgets) {
  VX_ASSERT(field != nullptr);
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    CRF_Widget* widget = control ? GetWidget(control) : nullptr;
    if (widget) widgets.Add(widget);
  }
}

void CRF_InterForm::GetWidgets(const vx_wstring& name, vx_array_tmpl<void*>& widgets) {
  int count = m_pPDFInterForm->CountFields(name);
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(i, name);
    if (field) GetWidgets(field, widgets);
  }
}

void CRF_InterForm::UpdateField(pdf_form_field* field) {
  VX_ASSERT(field != nullptr);
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    CRF_Widget* widget = control ? GetWidget(control) : nullptr;
    if (widget && widget->GetPage() && widget->GetAnnotHandler())
      widget->GetPage()->UpdateAllViews(nullptr, widget);
  }
}

CRF_FormConfig* CRF_InterForm::GetFormConfig() {
  if (m_pFormConfig) return m_pFormConfig;
  m_pFormConfig = CRF_FormConfig::LoadFromDocument(m_pDocument->GetPDFDocument());
  IRF_FormHost* reader = RF_GetFormHost(m_pDocument);
  if (!m_pFormConfig && reader && reader->IsTemplateDesigner())
    m_pFormConfig = CRF_FormConfig::Create();
  return m_pFormConfig;
}

void CRF_InterForm::FixPageFields(CRF_Page* page) {
  pdf_document* doc = m_pDocument->GetPDFDocument();
  VX_ASSERT(doc != nullptr);
  pdf_dictionary* pageDict = page ? page->GetPageDict() : nullptr;
  if (pageDict) m_pPDFInterForm->FixPageFields(pageDict);
  pdf_dictionary* form = m_pPDFInterForm->GetFormDict();
  if (!form) {
    pdf_dictionary* catalog = doc->GetRoot();
    if (!catalog) return;
    form = catalog->GetDict("AcroForm");
    if (!form) {
      form = new pdf_dictionary;
      catalog->SetAt("AcroForm", form);
    }
  }
  if (form->GetArray("Fields")) return;
  pdf_array* fields = new pdf_array;
  form->SetAt("Fields", fields);
  // Fields lists the tops of the hierarchy, each once: a terminal field
  // below a parent is reached through its parent's Kids.
  vx_ptr2ptr_map listed(10);
  int count = m_pPDFInterForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = m_pPDFInterForm->GetField(i);
    pdf_dictionary* top = field ? field->GetFieldDict() : nullptr;
    for (int depth = 0; top && depth < 32; depth++) {
      pdf_dictionary* parent = top->GetDict("Parent");
      if (!parent) break;
      top = parent;
    }
    void* seen = nullptr;
    if (!top || !top->GetObjNum() || listed.Lookup(top, seen)) continue;
    listed.SetAt(top, top);
    fields->AddReference(doc, top->GetObjNum());
  }
}

int CRF_InterForm::IsFormCompleted() const {
  int completed = m_pPDFInterForm->IsFormCompleted() ? 1 : 0;
  qDebug() << "IsFormCompleted = " << (completed ? "true" : "false");
  return completed;
}

int CRF_InterForm::GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const {
  if (!m_pPDFInterForm) return 0;
  m_pPDFInterForm->GetAllFieldNames(names);
  return 1;
}

// ------------------------------------------------------------ values, marks, locks

// Formatting by the field's format script comes with the script chain.

void CRF_InterForm::UpdateFieldValueState(const vx_wstring& name, const vx_wstring& value,
                                          int handwriting, const vx_string& modifiedDate,
                                          const vx_wstring& reason, const vx_wstring& userId,
                                          const vx_wstring& userName,
                                          const vx_wstring& valueParams) {
  m_pPDFInterForm->UpdateFieldValueState(name, value, handwriting ? TRUE : FALSE, modifiedDate,
                                         reason, userId, userName, valueParams);
}

int CRF_InterForm::RenameControl(pdf_form_control*& control, const vx_wstring& name) {
  if (!control) return 0;
  void* value = nullptr;
  CRF_Widget* widget =
      m_WidgetMap.Lookup(control, value) ? static_cast<CRF_Widget*>(value) : nullptr;
  pdf_form_control* old = control;
  vx_wstring newName = name;
  if (!m_pPDFInterForm->RenameControl(control, newName)) return 0;
  RemoveWidgetMap(old);
  if (widget && control) Map(control, widget);
  return 1;
}
