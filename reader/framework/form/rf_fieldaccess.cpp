// The field provider the tools read, and the checks they share.
#include "framework/form/rf_fieldaccess.h"

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"

namespace {

IRF_FieldAccess g_OwnAccess;
// Nothing here deletes it, so an installed provider must stay alive for as long as it is set. Null
// stands for g_OwnAccess.
IRF_FieldAccess* g_pAccess = nullptr;

}  // namespace

vx_wstring IRF_FieldAccess::GetFieldFullName(CRF_Annot* widget) {
  pdf_dictionary* dict = widget ? widget->GetAnnotDict() : nullptr;
  return dict ? PDF_GetFullName(dict) : vx_wstring();
}

QString IRF_FieldAccess::GetFieldJson(CRF_Annot* widget) {
  // A null widget and an annotation of another class both come out of the cast as null, which ends
  // in an empty string here and in null or 0 in the methods below.
  CRF_Widget* formWidget = dynamic_cast<CRF_Widget*>(widget);
  pdf_form_field* field = formWidget ? formWidget->GetFormField() : nullptr;
  CRF_InterForm* form = formWidget ? formWidget->GetInterForm() : nullptr;
  return field && form ? form->GetFieldJson(field) : QString();
}

pdf_form_control* IRF_FieldAccess::GetFormControl(CRF_Annot* widget) {
  CRF_Widget* formWidget = dynamic_cast<CRF_Widget*>(widget);
  return formWidget ? formWidget->GetFormControl() : nullptr;
}

int IRF_FieldAccess::IsUserChecked(CRF_Annot* widget) {
  CRF_Widget* formWidget = dynamic_cast<CRF_Widget*>(widget);
  return formWidget ? formWidget->IsUserChecked() : 0;
}

int IRF_FieldAccess::SetUserChecked(CRF_Annot* widget, int checked) {
  CRF_Widget* formWidget = dynamic_cast<CRF_Widget*>(widget);
  if (!formWidget) return 0;
  formWidget->SetUserChecked(checked);
  // The state is read back, since the widget may not have taken the change. Both sides are reduced
  // to true or false first: a request of 5 that leaves a state of 1 counts as success.
  return (formWidget->IsUserChecked() != 0) == (checked != 0);
}

IRF_FieldAccess* RF_GetFieldAccess() { return g_pAccess ? g_pAccess : &g_OwnAccess; }

IRF_FieldAccess* RF_SetFieldAccess(IRF_FieldAccess* access) {
  // Read through RF_GetFieldAccess, so the caller gets a provider and not null, and can pass it
  // back later to restore it. Setting null brings g_OwnAccess back.
  IRF_FieldAccess* previous = RF_GetFieldAccess();
  g_pAccess = access;
  return previous;
}

bool RF_IsFieldActionable(CRF_Document* document, CRF_Annot* widget) {
  if (!document || !widget || !widget->IsWidget()) return false;
  vx_wstring name = RF_GetFieldAccess()->GetFieldFullName(widget);
  if (name.IsEmpty()) return false;
  IRF_DocumentHost* reader = document->GetReader();
  // Without a host there is nothing that could mask, freeze or lock the field, so a named widget
  // is enough.
  if (!reader) return true;
  return !reader->IsMaskField(name) && !reader->IsFieldFrozen(name) &&
         !reader->IsFieldExternalLocked(name);
}

CRF_Annot* RF_GetWidgetAt(CRF_PageView* view, vx_point point) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  if (!page) return nullptr;
  page->LoadAnnots();
  return page->GetAnnot(view, point, "Widget");
}

bool RF_FireFieldEvent(CRF_Document* document, const char* event, CRF_Annot* widget) {
  // This check also rules out a null document, which the FireEvent call below relies on. True
  // means the event was sent, not that something acted on it.
  if (!RF_IsFieldActionable(document, widget)) return false;
  QString json = RF_GetFieldAccess()->GetFieldJson(widget);
  if (json.isEmpty()) return false;
  document->FireEvent(event, QStringList() << json);
  return true;
}

bool RF_CanCopyFromDocument(CRF_Document* document) {
  if (!document) return false;
  IRF_DocumentHost* reader = document->GetReader();
  // The host can only take the right away: with its copying on, the document's own permission bit
  // still decides.
  if (reader && !reader->IsCopyOn()) return false;
  return (document->GetPermissions() & 0x10) != 0;
}
