/*
 * Runs the combo box and list box fields of a form. Each page view has its own window, filled from
 * the field's options and current choice, and changes stay in that window until they are
 * committed. IsDataChanged compares window and field; SaveData writes the field, marks the change
 * and pushes an undo item with the old and new state. When a window has to be rebuilt,
 * ResetPDFWindow can carry the unsaved state over through SaveState and RestoreState. All windows
 * of one filler share a font map, which must outlive them.
 */
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_listbox.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "PFF_UndoItems.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_system.h"

namespace {

// Single bits of the field flags (1 << 18, 1 << 21 and 1 << 26), so they can be combined and are
// tested with &.
enum : int { kFlagEdit = 0x40000, kFlagMultiSelect = 0x200000, kFlagCommitOnSel = 0x4000000 };

// The caller owns the map; both fillers keep it in m_pFontMap and delete it in their destructors.
// A widget without a document or form passes null on to the map.
CRF_FontMap* MakeFontMap(CRF_Widget* widget) {
  CRF_Document* doc = widget->GetDocument();
  CRF_InterForm* form = widget->GetInterForm();
  CRF_FontMap* map =
      new CRF_FontMap(doc ? doc->GetPDFDocument() : nullptr,
                      form ? form->GetPDFInterForm() : nullptr, widget->GetAnnotDict());
  map->Initial(nullptr);
  return map;
}

// Return toggles editing: the first opens, the second commits and moves
// on. Shared by both choice fillers; -1 when the key goes on.
int ChoiceChar(CPFF_FormField* filler, int& valid, unsigned key, unsigned flags) {
  CRF_PageView* view = filler->GetCurPageView();
  // 0 is a final answer to the callers, so without a view the key does not reach the base class.
  if (!view) return 0;
  CRF_Widget* widget = filler->GetWidget();
  if (key == PFF_KEY_RETURN || key == PFF_KEY_ENTER) {
    // valid is the filler's own m_bValid: 0 becomes 1 when Return opens the field and 0 again when
    // it closes it.
    valid = !valid;
    if (!valid) {
      if (CRF_DocView* docView = view->GetDocView()) {
        vx_rect box = filler->GetViewBBox(view, widget);
        docView->InvalidateView(&box);
      }
      return PFF_CommitAndLeave(filler, view, flags) ? 1 : 0;
    }
    if (CPDW_Wnd* window = filler->GetPDFWindow(view, 1)) window->SetFocus();
    // The Return that opened the field still goes on to the base class's OnChar.
    return -1;
  }
  if (key == PFF_KEY_ESCAPE) {
    // No commit is made here, and the filler is closed before the document gives up its focus.
    filler->EscapeFiller(view, 1);
    if (CRF_Document* doc = widget->GetDocument()) doc->SetFocusAnnot(nullptr);
    return 1;
  }
  return -1;
}

}  // namespace

// ------------------------------------------------------------ combo box

CPFF_ComboBox::CPFF_ComboBox(CRF_Reader* reader, CRF_Widget* widget)
    : CPFF_FormField(reader, widget),
      m_pFontMap(nullptr),
      m_nSavedSel(-1),
      m_nEditStart(0),
      m_nEditEnd(0) {}

CPFF_ComboBox::~CPFF_ComboBox() {
  // The windows were created with a pointer to the font map, so they have to go before it.
  DestroyAllPDFWindow();
  delete m_pFontMap;
}

// Only looks up and never creates, so it returns null for a view that has no window yet. The cast
// holds because NewPDFWindow makes nothing but combo boxes here.
CPDW_ComboBox* CPFF_ComboBox::Combo(CRF_PageView* view) const {
  auto found = m_WindowMap.find(view);
  return found == m_WindowMap.end() ? nullptr : static_cast<CPDW_ComboBox*>(found->second);
}

// Finds the edit in the page view that is current in the document; any missing link on the way
// gives null.
CPDW_Edit* CPFF_ComboBox::CurrentEdit(CRF_Document* doc) const {
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  CRF_PageView* view = docView ? docView->GetCurrentPageView() : nullptr;
  CPDW_ComboBox* combo = view ? Combo(view) : nullptr;
  return combo ? combo->GetEdit() : nullptr;
}

PDW_CREATEPARAM CPFF_ComboBox::GetCreateParam() {
  PDW_CREATEPARAM cp = CPFF_FormField::GetCreateParam();
  // The window's 0x1 bit means an editable combo here; the list box uses the same bit for multiple
  // selection.
  if (m_pWidget->GetFieldFlags() & kFlagEdit) cp.dwFlags |= 0x1;
  // Made for the first window and then reused for the windows of other views and for rebuilt ones.
  if (!m_pFontMap) m_pFontMap = MakeFontMap(m_pWidget);
  cp.pFontMap = m_pFontMap;
  // Makes the window report focus changes to OnSetFocus and OnKillFocus below.
  cp.pFocusHandler = this;
  return cp;
}

CPDW_Wnd* CPFF_ComboBox::NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) {
  CPDW_ComboBox* combo = new CPDW_ComboBox;
  combo->Create(cp);
  combo->SetFillerNotify(CPFF_Module::GetFormFiller(m_pApp));
  const int index = m_pWidget->GetSelectedItemIndex(0);
  // A negative index means that no option is chosen, as with text the user typed; the field's
  // value is shown then, since there is no label to read.
  const vx_wstring text =
      index >= 0 ? m_pWidget->GetOptionLabel(index) : m_pWidget->GetWidgetValue();
  for (int i = 0; i < m_pWidget->CountOptions(); i++)
    combo->AddString(m_pWidget->GetOptionLabel(i).c_str());
  combo->SetSelect(index);
  // Comes after SetSelect so that this text is what the box ends up showing.
  combo->SetText(text.c_str());
  return combo;
}

// Return, Enter and Escape act as characters; as key downs they would
// reach the window, which drops its choice on every key down.
static bool IsChoiceCommand(unsigned key) {
  return key == PFF_KEY_RETURN || key == PFF_KEY_ENTER || key == PFF_KEY_ESCAPE;
}

int CPFF_ComboBox::OnKeyDown(CRF_Annot* annot, unsigned key, unsigned flags) {
  if (IsChoiceCommand(key)) return 1;
  return CPFF_FormField::OnKeyDown(annot, key, flags);
}

int CPFF_ComboBox::OnChar(CRF_Annot* annot, unsigned key, unsigned flags) {
  const int handled = ChoiceChar(this, m_bValid, key, flags);
  // 0 and 1 are final answers; only -1 lets the character go on to the window.
  if (handled >= 0) return handled;
  return CPFF_FormField::OnChar(annot, key, flags);
}

int CPFF_ComboBox::IsDataChanged(CRF_PageView* view) {
  CPDW_ComboBox* combo = Combo(view);
  if (!combo) return 0;
  const int sel = combo->GetSelect();
  if (m_pWidget->GetFieldFlags() & kFlagEdit) {
    // In an editable combo a newly chosen option counts as a change at once. Otherwise, with no
    // choice or the same one, the text decides, because the user may have typed over it.
    if (sel >= 0 && sel != m_pWidget->GetSelectedItemIndex(0)) return 1;
    return combo->GetText() != m_pWidget->GetWidgetValue() ? 1 : 0;
  }
  return sel != m_pWidget->GetSelectedItemIndex(0) ? 1 : 0;
}

void CPFF_ComboBox::SaveData(CRF_PageView* view) {
  CPDW_ComboBox* combo = Combo(view);
  if (!combo) return;
  const vx_wstring text = combo->GetText();
  const int sel = combo->GetSelect();
  const bool editable = (m_pWidget->GetFieldFlags() & kFlagEdit) != 0;
  IRF_UndoItem* item = nullptr;
  // Typed text is stored as a value, a chosen option by its index. With option 1 labelled "Green",
  // the text "Green" saves index 1, while "Greenish" saves the text although 1 is still selected.
  // Testing sel < 0 first keeps GetOptionLabel from getting a negative index.
  if (editable && (sel < 0 || text != m_pWidget->GetOptionLabel(sel))) {
    // The old value must be read before the field is set, as undo goes back to it. The index
    // branch below does the same with the old selection.
    const vx_wstring old = m_pWidget->GetWidgetValue();
    m_pWidget->SetWidgetValue(text);
    item = new CPFF_UndoItem_ComboBox(m_pApp, m_pWidget->GetPage(), m_pWidget->GetAnnotDict(), old,
                                      text);
  } else {
    const int old = m_pWidget->GetSelectedItemIndex(0);
    if (sel < 0)
      m_pWidget->ClearSelection();
    else
      m_pWidget->SetItemSelection(sel, 1);
    item = new CPFF_UndoItem_ComboBox(m_pApp, m_pWidget->GetPage(), m_pWidget->GetAnnotDict(), old,
                                      sel);
  }
  m_pWidget->UpdateField();
  SetChangeMark();
  PFF_PushUndo(m_pWidget, item);
}

void CPFF_ComboBox::OnKeyStroke(int& exit) {
  // Acts only on fields that commit as soon as a choice is made, and only while the field is open.
  if (!(m_pWidget->GetFieldFlags() & kFlagCommitOnSel) || !m_bValid) return;
  CRF_PageView* view = GetCurPageView();
  if (!view) return;
  if (CommitData(view, 0)) {
    // Closed only after a successful commit; exit then tells the caller to stop. A refused commit
    // leaves the combo open.
    EscapeFiller(view, 1);
    exit = 1;
  }
}

int CPFF_ComboBox::IsFieldFull(CRF_PageView* view) {
  CPDW_ComboBox* combo = Combo(view);
  CPDW_Edit* edit = combo ? combo->GetEdit() : nullptr;
  return edit ? edit->IsTextFull() : 0;
}

void CPFF_ComboBox::GetActionData(CRF_PageView* view, pdf_aaction::AActionType type,
                                  RF_FieldAction& fa) {
  CPDW_ComboBox* combo = Combo(view);
  CPDW_Edit* edit = combo ? combo->GetEdit() : nullptr;
  switch (type) {
    case pdf_aaction::GetFocus:
    case pdf_aaction::LoseFocus:
      // Focus actions see the value stored in the field; the keystroke and validate actions below
      // see the text in the window, which is not saved yet.
      fa.m_wsValue = m_pWidget->GetWidgetValue();
      break;
    case pdf_aaction::KeyStroke:
      if (!edit) break;
      fa.m_bFieldFull = edit->IsTextFull();
      fa.m_wsValue = edit->GetText();
      // A full field has no room for more, so the action is given an empty change.
      if (fa.m_bFieldFull) {
        fa.m_wsChange = L"";
        fa.m_wsChangeEx = L"";
      }
      break;
    case pdf_aaction::Validate:
      if (edit)
        fa.m_wsValue = edit->GetText();
      else if (combo)
        fa.m_wsValue = combo->GetText();
      break;
    default:
      break;
  }
}

void CPFF_ComboBox::SetActionData(CRF_PageView* view, pdf_aaction::AActionType type,
                                  const RF_FieldAction& fa) {
  // Only a keystroke action can change the text; results of other types are ignored.
  if (type != pdf_aaction::KeyStroke) return;
  CPDW_ComboBox* combo = Combo(view);
  CPDW_Edit* edit = combo ? combo->GetEdit() : nullptr;
  if (!edit) return;
  edit->SetFocus();
  // ReplaceSel works on the current selection, so the range must be set first. Taking the focus
  // earlier means it cannot disturb that range.
  edit->SetSel(fa.m_nSelStart, fa.m_nSelEnd);
  edit->ReplaceSel(fa.m_wsChange.c_str());
}

void CPFF_ComboBox::SaveState(CRF_PageView* view) {
  CPDW_ComboBox* combo = Combo(view);
  if (!combo) return;
  m_nSavedSel = combo->GetSelect();
  // The text and its selection are kept as well, for typed text that matches no option.
  if (CPDW_Edit* edit = combo->GetEdit()) {
    edit->GetSel(m_nEditStart, m_nEditEnd);
    m_wsText = edit->GetText();
  }
}

void CPFF_ComboBox::RestoreState(CRF_PageView* view) {
  CPDW_ComboBox* combo = static_cast<CPDW_ComboBox*>(GetPDFWindow(view, 1));
  if (!combo) return;
  // A chosen option is enough to restore the box; the saved text is used only when there was no
  // choice.
  if (m_nSavedSel >= 0) {
    combo->SetSelect(m_nSavedSel);
  } else if (CPDW_Edit* edit = combo->GetEdit()) {
    edit->SetText(m_wsText.c_str());
    edit->SetSel(m_nEditStart, m_nEditEnd);
  }
}

CPDW_Wnd* CPFF_ComboBox::ResetPDFWindow(CRF_PageView* view, int restoreValue) {
  // The state must be read before the window is destroyed. RestoreState then asks for the new
  // window with 1, so the last lookup can pass 0; without a restore, that lookup passes 1 itself.
  if (restoreValue) SaveState(view);
  DestroyPDFWindow(view);
  if (restoreValue) RestoreState(view);
  CPDW_Wnd* window = GetPDFWindow(view, restoreValue ? 0 : 1);
  m_pWidget->UpdateField();
  return window;
}

void CPFF_ComboBox::OnSetFocus(CPDW_Wnd* wnd) {
  // Other parts of the combo may report focus too, so the class name is checked before the cast.
  // The edit notifies this filler only while it has the focus.
  if (wnd->GetClassName() == "PDW Edit Class") static_cast<CPDW_Edit*>(wnd)->SetEditNotify(this);
}

void CPFF_ComboBox::OnKillFocus(CPDW_Wnd* wnd) {
  if (wnd->GetClassName() == "PDW Edit Class") static_cast<CPDW_Edit*>(wnd)->SetEditNotify(nullptr);
}

void CPFF_ComboBox::OnAddUndo(CPDW_Edit* edit) {
  // Each editing step gets its own undo item, apart from the one SaveData pushes for the whole
  // field.
  PFF_PushUndo(m_pWidget, new CPFF_EditUndoItem(edit, vx_wstring()));
}

// ------------------------------------------------------------ list box

CPFF_ListBox::CPFF_ListBox(CRF_Reader* reader, CRF_Widget* widget)
    : CPFF_FormField(reader, widget), m_pFontMap(nullptr) {}

CPFF_ListBox::~CPFF_ListBox() {
  // Windows first, then the font map they point to, as in the combo box.
  DestroyAllPDFWindow();
  delete m_pFontMap;
}

CPDW_ListBox* CPFF_ListBox::List(CRF_PageView* view) const {
  auto found = m_WindowMap.find(view);
  return found == m_WindowMap.end() ? nullptr : static_cast<CPDW_ListBox*>(found->second);
}

PDW_CREATEPARAM CPFF_ListBox::GetCreateParam() {
  PDW_CREATEPARAM cp = CPFF_FormField::GetCreateParam();
  if (m_pWidget->GetFieldFlags() & kFlagMultiSelect) cp.dwFlags |= 0x1;
  cp.dwFlags |= PDWS_VSCROLL;
  // With automatic font size a list uses a fixed 12 instead of the size set by the base class.
  if (cp.dwFlags & PDWS_AUTOFONTSIZE) cp.fFontSize = 12.0f;
  if (!m_pFontMap) m_pFontMap = MakeFontMap(m_pWidget);
  cp.pFontMap = m_pFontMap;
  return cp;
}

CPDW_Wnd* CPFF_ListBox::NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) {
  CPDW_ListBox* list = new CPDW_ListBox;
  list->Create(cp);
  list->SetFillerNotify(CPFF_Module::GetFormFiller(m_pApp));
  const int count = m_pWidget->CountOptions();
  for (int i = 0; i < count; i++) list->AddString(m_pWidget->GetOptionLabel(i).c_str());
  if (cp.dwFlags & 0x1) {
    // Remembers the selection the window starts with, which IsDataChanged compares against later.
    m_Initial.clear();
    for (int i = 0; i < count; i++) {
      if (!m_pWidget->IsItemSelected(i)) continue;
      // The caret goes to the first selected item. m_Initial is empty only for that one, because
      // the insert follows this test.
      if (m_Initial.empty()) list->SetCaret(i);
      list->Select(i);
      m_Initial.insert(i);
    }
  } else {
    for (int i = 0; i < count; i++) {
      if (m_pWidget->IsItemSelected(i)) {
        // Without multiple selection just the first selected option is taken over, even if the
        // field holds more.
        list->Select(i);
        break;
      }
    }
  }
  list->SetTopVisibleIndex(m_pWidget->GetTopVisibleIndex());
  return list;
}

int CPFF_ListBox::OnKeyDown(CRF_Annot* annot, unsigned key, unsigned flags) {
  if (IsChoiceCommand(key)) return 1;
  return CPFF_FormField::OnKeyDown(annot, key, flags);
}

int CPFF_ListBox::OnChar(CRF_Annot* annot, unsigned key, unsigned flags) {
  const int handled = ChoiceChar(this, m_bValid, key, flags);
  if (handled >= 0) return handled;
  return CPFF_FormField::OnChar(annot, key, flags);
}

int CPFF_ListBox::IsDataChanged(CRF_PageView* view) {
  CPDW_ListBox* list = List(view);
  if (!list) return 0;
  if (m_pWidget->GetFieldFlags() & kFlagMultiSelect) {
    int selected = 0;
    for (int i = 0; i < list->GetCount(); i++) {
      if (!list->IsItemSelected(i)) continue;
      selected++;
      // Checks for added items here and for missing ones by the count below. From {1, 3} to {1,
      // 4}, item 4 is not in the set; from {1, 3} to {1}, each item is found but 1 differs from 2.
      if (!m_Initial.count(i)) return 1;
    }
    return selected != (int)m_Initial.size() ? 1 : 0;
  }
  // A field without a choice and a window without one are the same.
  const int current = list->GetCurSel();
  const int stored = m_pWidget->CountSelectedItems() > 0 ? m_pWidget->GetSelectedItemIndex(0) : -1;
  return current != stored ? 1 : 0;
}

void CPFF_ListBox::SaveData(CRF_PageView* view) {
  CPDW_ListBox* list = List(view);
  if (!list) return;
  std::vector<int> oldSel, newSel;
  // The old selection and scroll position are collected before ClearSelection wipes the field,
  // because undo needs them.
  for (int i = 0; i < m_pWidget->CountOptions(); i++) {
    if (m_pWidget->IsItemSelected(i)) oldSel.push_back(i);
  }
  const int oldTop = m_pWidget->GetTopVisibleIndex();
  const int newTop = list->GetTopVisibleIndex();
  m_pWidget->ClearSelection();
  if (m_pWidget->GetFieldFlags() & kFlagMultiSelect) {
    for (int i = 0; i < list->GetCount(); i++) {
      if (!list->IsItemSelected(i)) continue;
      m_pWidget->SetItemSelection(i, 1);
      newSel.push_back(i);
    }
  } else if (list->GetCurSel() >= 0) {
    m_pWidget->SetItemSelection(list->GetCurSel(), 1);
    newSel.push_back(list->GetCurSel());
  }
  // The scroll position is saved together with the selection; IsDataChanged does not look at it.
  m_pWidget->SetTopVisibleIndex(newTop);
  m_pWidget->UpdateField();
  SetChangeMark();
  // The window now shows what the field holds.
  m_Initial = std::set<int>(newSel.begin(), newSel.end());
  PFF_PushUndo(m_pWidget,
               new CPFF_UndoItem_ListBox(m_pApp, m_pWidget->GetPage(), m_pWidget->GetAnnotDict(),
                                         oldSel, oldTop, newSel, newTop));
}

void CPFF_ListBox::OnKeyStroke(int&) {
  if (!(m_pWidget->GetFieldFlags() & kFlagCommitOnSel) || !m_bValid) return;
  // Unlike the combo box, the list stays open after the commit, so exit is not set.
  if (CRF_PageView* view = GetCurPageView()) CommitData(view, 0);
}

void CPFF_ListBox::GetActionData(CRF_PageView*, pdf_aaction::AActionType type, RF_FieldAction& fa) {
  if (type != pdf_aaction::GetFocus && type != pdf_aaction::LoseFocus) return;
  if (m_pWidget->GetFieldFlags() & kFlagMultiSelect) {
    // Several choices do not fit into one value, so a multiple selection list reports an empty
    // one.
    fa.m_wsValue = L"";
    return;
  }
  const int index = m_pWidget->GetSelectedItemIndex(0);
  // With nothing selected, the value passed in is left as it was.
  if (index >= 0) fa.m_wsValue = m_pWidget->GetOptionLabel(index);
}

void CPFF_ListBox::SaveState(CRF_PageView* view) {
  CPDW_ListBox* list = List(view);
  if (!list) return;
  // Emptied first, or indices from an earlier save would be selected again.
  m_Saved.clear();
  for (int i = 0; i < list->GetCount(); i++) {
    if (list->IsItemSelected(i)) m_Saved.push_back(i);
  }
}

void CPFF_ListBox::RestoreState(CRF_PageView* view) {
  CPDW_ListBox* list = static_cast<CPDW_ListBox*>(GetPDFWindow(view, 1));
  if (!list) return;
  for (int index : m_Saved) list->Select(index);
}

CPDW_Wnd* CPFF_ListBox::ResetPDFWindow(CRF_PageView* view, int restoreValue) {
  if (restoreValue) SaveState(view);
  DestroyPDFWindow(view);
  // As in the combo box, the selection is saved before the old window goes and put into the new
  // one after it.
  if (restoreValue) RestoreState(view);
  CPDW_Wnd* window = GetPDFWindow(view, restoreValue ? 0 : 1);
  m_pWidget->UpdateField();
  return window;
}
