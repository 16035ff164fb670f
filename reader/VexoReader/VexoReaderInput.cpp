// Text typed into the form from outside the keyboard (recognised text, the
// page): it goes through the focused field's editor, so its keystroke
// scripts and formats run as for typing.
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "pdf/pdf_interform.h"

bool VexoReader::InsertText(const QString& text) {
  CRF_Document* doc = GetCurrentDocument();
  // The document must take filling: the fill switch, a writable file that
  // has finished opening, and permission bits 6 or 9.
  if (!doc || !IsFillPermissionOn() || doc->IsFileReadOnly() || !doc->IsInitialized() ||
      (doc->GetPermissions() & 0x120) == 0)
    return false;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(doc->GetFocusAnnot());
  if (!widget || !widget->IsWidget() || widget->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD ||
      !PFF_WidgetCanFill(widget))
    return false;
  IRF_WidgetFiller* filler = GetWidgetFiller();
  IRF_WidgetFiller* field = filler ? filler->GetFormFiller(widget) : nullptr;
  if (!field) return false;
  vx_wstring wide = RF_QString2VXWS(text);
  field->InsertText(wide.c_str());
  return true;
}
