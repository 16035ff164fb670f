/*
 * Carries undo and redo for filled form fields. Typing steps forward to the edit window they came
 * from, while committed steps look their widget up again, write the old or new state into it and
 * then call Finish. One static map ties the typing steps to their windows, and DropStepsOf uses it
 * to detach the steps of a window that is going away. A typing step can thus be known to both the
 * map and the document's stack, and both must let go of it before its window dies.
 */
#include "PFF_UndoItems.h"

#include <map>

#include "PDFWindow/pdw_edit.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_system.h"

namespace {

// Every live typing step by its window. GUI thread only.
std::multimap<CPDW_Edit*, CPFF_EditUndoItem*>& EditSteps() {
  static std::multimap<CPDW_Edit*, CPFF_EditUndoItem*> steps;
  return steps;
}

}  // namespace

CPFF_EditUndoItem::CPFF_EditUndoItem(CPDW_Edit* edit, const vx_wstring& description)
    : m_pEdit(edit), m_wsDescription(description) {
  if (m_pEdit) EditSteps().insert({m_pEdit, this});
}

CPFF_EditUndoItem::~CPFF_EditUndoItem() {
  // Once DropStepsOf has set m_pEdit to null this range is empty, because the constructor never
  // files a step under a null window.
  auto range = EditSteps().equal_range(m_pEdit);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == this) {
      EditSteps().erase(it);
      break;
    }
  }
}

void CPFF_EditUndoItem::Undo() {
  if (m_pEdit) m_pEdit->Undo();
}

void CPFF_EditUndoItem::Redo() {
  if (m_pEdit) m_pEdit->Redo();
}

vx_wstring CPFF_EditUndoItem::GetDescription() {
  return m_wsDescription.IsEmpty() ? vx_wstring(L"Input") : m_wsDescription;
}

void CPFF_EditUndoItem::DropStepsOf(CPDW_Edit* edit, CRF_Document* doc) {
  if (!edit) return;
  // The steps are copied out first, so no iterator into the map is held while the document runs
  // its own code.
  std::vector<CPFF_EditUndoItem*> steps;
  auto range = EditSteps().equal_range(edit);
  for (auto it = range.first; it != range.second; ++it) steps.push_back(it->second);
  for (CPFF_EditUndoItem* step : steps) {
    // A step the stack does not hold (one being undone) stays alive but
    // no longer reaches the window.
    step->m_pEdit = nullptr;
    // The step's window pointer is already null here, so if this call releases the step, its
    // destructor erases nothing and the map entry waits for the erase below.
    if (doc) doc->RemoveUndoItem(step);
  }
  EditSteps().erase(edit);
}

// Steps made without a window, or already dropped from it, are not counted.
int CPFF_EditUndoItem::CountSteps() { return (int)EditSteps().size(); }

// ------------------------------------------------------------ field steps

CPFF_UndoItem::CPFF_UndoItem(CRF_Reader* reader, CRF_Page* page, pdf_dictionary* dict)
    : m_pApp(reader), m_pPage(page), m_pWidgetDict(dict) {
  VX_ASSERT(reader != nullptr);
  VX_ASSERT(page != nullptr && dict != nullptr);
}

CRF_Widget* CPFF_UndoItem::FindWidget() const {
  CRF_Annot* annot = m_pPage->FindAnnot(m_pWidgetDict);
  return annot && annot->IsWidget() ? static_cast<CRF_Widget*>(annot) : nullptr;
}

vx_wstring CPFF_UndoItem::GetDescription() {
  CRF_Widget* widget = FindWidget();
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  if (!field) return vx_wstring();
  vx_wstring name = field->GetFullName();
  // "Address.Street" has 14 characters and becomes "A...ss.Street"; the end is kept because it
  // tells fields of one parent apart.
  if (name.GetLength() > 10) name = name.Left(1) + L"..." + name.Right(9);
  return name;
}

void CPFF_UndoItem::Finish(CRF_Widget* widget, bool undo) {
  if (CRF_Document* doc = m_pPage->GetDocument()) doc->SetModified(1, 1);
  // A redo stops here and leaves open windows alone.
  if (!undo) return;
  CPFF_FormFiller* filler = CPFF_Module::GetFormFiller(m_pApp);
  CPFF_FormField* field = filler ? filler->GetFormFiller(widget, 0) : nullptr;
  if (field) field->DestroyAllPDFWindow();
}

void CPFF_UndoItem_TextField::Undo() {
  if (CRF_Widget* widget = FindWidget()) {
    widget->SetWidgetValue(m_wsOld);
    Finish(widget, true);
  }
}

void CPFF_UndoItem_TextField::Redo() {
  if (CRF_Widget* widget = FindWidget()) {
    widget->SetWidgetValue(m_wsNew);
    Finish(widget, false);
  }
}

void CPFF_UndoItem_ComboBox::Apply(int index, const vx_wstring& text) {
  CRF_Widget* widget = FindWidget();
  if (!widget) return;
  // This test must come first: text steps carry -1 as their index and would otherwise clear the
  // selection.
  if (m_bTextMode) {
    widget->SetWidgetValue(text);
  } else if (index < 0) {
    // The step was made with nothing chosen before: nothing chosen again.
    widget->ClearSelection();
  } else {
    widget->SetItemSelection(index, 1);
  }
}

void CPFF_UndoItem_ComboBox::Undo() {
  Apply(m_nOld, m_wsOld);
  if (CRF_Widget* widget = FindWidget()) Finish(widget, true);
}

void CPFF_UndoItem_ComboBox::Redo() {
  Apply(m_nNew, m_wsNew);
  if (CRF_Widget* widget = FindWidget()) Finish(widget, false);
}

void CPFF_UndoItem_ListBox::Apply(CRF_Widget* widget, const std::vector<int>& sel, int top) {
  pdf_form_field* field = widget->GetFormField();
  if (!field) return;
  field->SetTopVisibleIndex(top);
  // An empty list is itself a state to restore. Clearing is then the last change and passes 1,
  // while the path below passes 0 because selections still follow.
  if (sel.empty()) {
    field->ClearSelection(1);
    return;
  }
  field->ClearSelection(0);
  for (int index : sel) widget->SetItemSelection(index, 1);
}

void CPFF_UndoItem_ListBox::Undo() {
  CRF_Widget* widget = FindWidget();
  if (!widget) return;
  Apply(widget, m_Old, m_nOldTop);
  Finish(widget, true);
}

void CPFF_UndoItem_ListBox::Redo() {
  CRF_Widget* widget = FindWidget();
  if (!widget) return;
  Apply(widget, m_New, m_nNewTop);
  Finish(widget, false);
}

void CPFF_UndoItem_CheckRadio::Undo() {
  CRF_Widget* widget = FindWidget();
  if (!widget) return;
  pdf_form_field* field = widget->GetFormField();
  if (m_nOld) {
    widget->SetCheck(m_nOld);
  } else if (field) {
    // Nothing to check on this widget itself: either the control that was on before is checked
    // again, or, if there was none, every control of the field is switched off.
    if (m_pPrevious) {
      CRF_InterForm* rfForm = widget->GetInterForm();
      pdf_interactive_form* form = rfForm ? rfForm->GetPDFInterForm() : nullptr;
      pdf_form_control* control = form ? form->GetControlByDict(m_pPrevious) : nullptr;
      if (control) field->CheckControl(field->GetControlIndex(control), TRUE, 1);
    } else {
      for (int i = 0; i < field->CountControls(); i++) field->CheckControl(i, FALSE, 1);
    }
  }
  Finish(widget, true);
}

void CPFF_UndoItem_CheckRadio::Redo() {
  CRF_Widget* widget = FindWidget();
  if (!widget) return;
  widget->SetCheck(m_nNew);
  Finish(widget, false);
}

// Takes over the item in both cases: without a document it is released at once, so the caller must
// not use it afterwards.
void PFF_PushUndo(CRF_Widget* widget, IRF_UndoItem* item) {
  CRF_Document* doc = widget ? widget->GetDocument() : nullptr;
  if (!doc) {
    item->Release();
    return;
  }
  doc->AddUndoItem(item);
}
