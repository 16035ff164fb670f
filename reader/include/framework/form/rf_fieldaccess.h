// What the reader's tools need of a widget's field, reached through one
// process-wide provider. The framework's own answers from its form layer:
// the field's full name, its JSON (CRF_InterForm::GetFieldJson), the
// widget's form control and its user-checked state (CRF_Widget). An
// annotation that is not a form widget has no JSON, control or mark, so
// the tools that report fields stay quiet for it rather than send a
// made-up JSON. Tests and embedders may install another provider.
#ifndef RF_FIELDACCESS_H
#define RF_FIELDACCESS_H

#include <QString>

#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Annot;
class CRF_Document;
class CRF_PageView;
class pdf_form_control;

class IRF_FieldAccess {
 public:
  virtual ~IRF_FieldAccess() {}
  // The full name of the widget's field; empty for a widget without one.
  virtual vx_wstring GetFieldFullName(CRF_Annot* widget);
  // The field's JSON as the form layer writes it for page events; empty
  // when there is none.
  virtual QString GetFieldJson(CRF_Annot* widget);
  // The widget's form control; null when unknown.
  virtual pdf_form_control* GetFormControl(CRF_Annot* widget);
  // The user-checked state of a widget; setting answers 0 when the state
  // was not taken (no form widget, or a locked field).
  virtual int IsUserChecked(CRF_Annot* widget);
  virtual int SetUserChecked(CRF_Annot* widget, int checked);
};

// The installed provider (never null: the framework's own by default).
IRF_FieldAccess* RF_GetFieldAccess();
// Installs a provider, which stays the caller's; null restores the
// framework's own. The previous provider is returned.
IRF_FieldAccess* RF_SetFieldAccess(IRF_FieldAccess* access);

// Whether the tools may act on the widget's field: not for masked, frozen
// or externally locked fields (nor for a widget without a field).
bool RF_IsFieldActionable(CRF_Document* document, CRF_Annot* widget);

// The form widget under a point of a page view, its page's annotations
// loaded first; null when there is none.
CRF_Annot* RF_GetWidgetAt(CRF_PageView* view, vx_point point);

// Fires the page event with the widget's field JSON when the tools may act
// on the field and it has JSON; whether it was fired.
bool RF_FireFieldEvent(CRF_Document* document, const char* event, CRF_Annot* widget);

// Whether text or images of the document may go to the clipboard: the
// reader's copy switch and the document's copy permission (P bit 0x10).
bool RF_CanCopyFromDocument(CRF_Document* document);

#endif  // RF_FIELDACCESS_H
