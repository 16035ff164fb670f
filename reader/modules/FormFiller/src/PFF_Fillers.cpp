/*
 * Commits a field and moves the focus to the next one, and picks the filler class that matches a
 * field kind.
 */
#include "PFF_Fillers.h"

#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"

int PFF_CommitAndLeave(CPFF_FormField* filler, CRF_PageView* view, unsigned flags) {
  if (!filler->CommitData(view, flags)) return 0;
  CRF_Widget* widget = filler->GetWidget();
  // This destroys the view's window, so after a result of 1 a caller must not touch a window
  // pointer it still holds.
  filler->EscapeFiller(view, 1);
  CRF_Document* doc = widget->GetDocument();
  if (!doc) return 1;
  const vx_wstring next = widget->GetTabField();
  doc->SetFocusAnnot(nullptr);
  if (!next.IsEmpty()) doc->JumpAndFocusWidget(next, false);
  return 1;
}

CPFF_FormField* PFF_CreateFieldFiller(CRF_Reader* reader, CRF_Widget* widget, int kind) {
  switch (kind) {
    case PDF_FIELDTYPE_PUSHBUTTON:
      return new CPFF_PushButton(reader, widget);
    case PDF_FIELDTYPE_CHECKBOX:
      return new CPFF_CheckBox(reader, widget);
    case PDF_FIELDTYPE_RADIOBUTTON:
      return new CPFF_RadioButton(reader, widget);
    case PDF_FIELDTYPE_COMBOBOX:
      return new CPFF_ComboBox(reader, widget);
    case PDF_FIELDTYPE_LISTBOX:
      return new CPFF_ListBox(reader, widget);
    case PDF_FIELDTYPE_TEXTFIELD:
      return new CPFF_TextField(reader, widget);
    // An unknown kind gives null. Otherwise the caller receives a new heap object that is not
    // recorded here.
    default:
      return nullptr;
  }
}
