// The Handwrite action: the focused text field's value written with a pen
// in the handwriting dialog. The form filler stores the picture and its
// record, as when the field itself asks for handwriting; the window only
// decides whether the field is offered it.
#include "VexoReader.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_module_commands.h"
#include "pdf/pdf_interform.h"

namespace {

// The fill switch, a writable file that has finished opening, and
// permission bits 6 or 9.
bool CanFill(CRF_Reader* reader, CRF_Document* doc) {
  return reader->IsFillPermissionOn() && !doc->IsFileReadOnly() && doc->IsInitialized() &&
         (doc->GetPermissions() & 0x120) != 0;
}

}  // namespace

void VexoReader::on_actionHandwriting_toggled(bool checked) {
  if (!m_pActiveFrame || (m_bHandwritingMode != 0) == checked) return;
  m_bHandwritingMode = checked ? 1 : 0;
  // Switching on and off both write: the action is a button that stays
  // pressed, not a mode of the pointer.
  CRF_Document* doc = m_pActiveFrame->GetDocument();
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  CRF_PageView* pageView = docView ? docView->GetCurrentPageView() : nullptr;
  CRF_Widget* widget = doc ? dynamic_cast<CRF_Widget*>(doc->GetFocusAnnot()) : nullptr;
  if (!widget || !pageView || !widget->IsFocus(pageView) || !widget->IsWidget() ||
      widget->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD || widget->IsBarcode())
    return;
  // A date, time or dictionary field takes its value from its picker; a
  // handwriting field is written even when it also has one.
  if (!widget->IsFieldHandwriting() && PFF_TextFieldIsCustomizeControl(widget)) return;
  doc->SetFocusAnnot(nullptr);
  if (!CanFill(this, doc) || !PFF_WidgetCanHandwriting(widget)) return;
  IRF_FillCommands* fill = RF_GetFillCommands(this);
  if (fill)
    fill->FillTextField(RF_FILL_HANDWRITING, pageView, widget, nullptr, 0, nullptr, nullptr);
}
