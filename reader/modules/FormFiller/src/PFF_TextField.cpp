/*
 * Edits a text field in place, with an edit window per page view that is set up from the widget's
 * flags, alignment, font and length limit. A mouse press opens the window; the release may open a
 * picker or the handwriting dialog instead of going to the edit. Typed text lives in the edit
 * until a commit, where IsDataChanged compares it with the stored value and SaveData writes it.
 * Undo works on two levels: the editor's own steps, and whole values pushed by SaveData. Methods
 * that must not reopen a closed field look the window up with Edit, while GetPDFWindow with 1
 * makes a missing one.
 */
#include <QDebug>

#include <string>
#include <utility>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "PDFWindow/rf_iinput_method.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "PFF_UndoItems.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_system.h"

namespace {

// The PDF field flags of text fields. The standard counts bits from 1, so multiline, its bit 13,
// is 1 << 12 or 0x1000. The spelling and scrolling flags are negative: GetCreateParam turns the
// feature on when the bit is clear.
enum : int {
  kFlagMultiline = 0x1000,
  kFlagPassword = 0x2000,
  kFlagNoSpell = 0x400000,
  kFlagNoScroll = 0x800000,
  kFlagComb = 0x1000000,
  kFlagRich = 0x2000000
};

// A match counts at the very start only, and whatever follows the name is ignored: a script
// starting with AFDate_FormatEx also begins with AFDate_Format. An empty script matches none of
// the names used here.
bool Begins(const vx_wstring& script, const wchar_t* name) { return script.Find(name) == 0; }

// The text with every line end ("\r\n", "\r", "\n") as "\n". The edit
// gives "\r\n" for each break whatever the stored value used: a text
// that differs only there is the same text, and is not written again.
std::wstring SameBreaks(const vx_wstring& text) {
  std::wstring out;
  const int length = text.GetLength();
  out.reserve((size_t)length);
  // For example "a\r\nb\rc" becomes "a\nb\nc": a "\r" is written as "\n", and a "\n" directly
  // behind it is skipped so that the pair counts once.
  for (int i = 0; i < length; i++) {
    const wchar_t c = text.GetAt(i);
    if (c != L'\r') {
      out += c;
      continue;
    }
    out += L'\n';
    if (i + 1 < length && text.GetAt(i + 1) == L'\n') i++;
  }
  return out;
}

}  // namespace

CPFF_TextField::CPFF_TextField(CRF_Reader* reader, CRF_Widget* widget)
    : CPFF_FormField(reader, widget), m_pFontMap(nullptr), m_nSelStart(0), m_nSelEnd(0) {}

// The windows were given the font map and this object as focus handler, so they go first, while
// both still exist. The inputs deleted last are those that no OnKillFocus has removed.
CPFF_TextField::~CPFF_TextField() {
  DestroyAllPDFWindow();
  delete m_pFontMap;
  for (CPFF_EditInput* input : m_Inputs) delete input;
}

// Looks up without making a window; null means this view has no editor open. The cast relies on
// NewPDFWindow making nothing but CPDW_Edit.
CPDW_Edit* CPFF_TextField::Edit(CRF_PageView* view) const {
  auto found = m_WindowMap.find(view);
  return found == m_WindowMap.end() ? nullptr : static_cast<CPDW_Edit*>(found->second);
}

CPDW_Edit* CPFF_TextField::CurrentEdit(CRF_Document* doc) const {
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  CRF_PageView* view = docView ? docView->GetCurrentPageView() : nullptr;
  return view ? Edit(view) : nullptr;
}

// Adds the text field's styles to those of the base class. PES_TOP and PES_CENTER place the text
// vertically, PES_LEFT, PES_MIDDLE and PES_RIGHT horizontally. With no field flags and alignment 0
// the styles added are spell check, centre, auto scroll, undo and left; an alignment other than 1
// or 2 also counts as left.
PDW_CREATEPARAM CPFF_TextField::GetCreateParam() {
  PDW_CREATEPARAM cp = CPFF_FormField::GetCreateParam();
  const int flags = m_pWidget->GetFieldFlags();
  if (flags & kFlagPassword) cp.dwFlags |= PES_PASSWORD;
  if (!(flags & kFlagNoSpell)) cp.dwFlags |= PES_SPELLCHECK;
  if (flags & kFlagMultiline) {
    cp.dwFlags |= PES_MULTILINE | PES_TOP | PES_AUTORETURN;
    if (!(flags & kFlagNoScroll)) cp.dwFlags |= PES_AUTOSCROLL | PDWS_VSCROLL;
  } else {
    cp.dwFlags |= PES_CENTER;
    if (!(flags & kFlagNoScroll)) cp.dwFlags |= PES_AUTOSCROLL;
  }
  if (flags & kFlagComb) cp.dwFlags |= PES_CHARARRAY;
  if (flags & kFlagRich) cp.dwFlags |= PES_RICH;
  cp.dwFlags |= PES_UNDO;
  switch (m_pWidget->GetAlignment()) {
    case 1:
      cp.dwFlags |= PES_MIDDLE;
      break;
    case 2:
      cp.dwFlags |= PES_RIGHT;
      break;
    default:
      cp.dwFlags |= PES_LEFT;
      break;
  }
  // Made on first use and then shared by the field's windows in all views; it belongs to this
  // object, not to a window.
  if (!m_pFontMap) {
    CRF_Document* doc = m_pWidget->GetDocument();
    CRF_InterForm* form = m_pWidget->GetInterForm();
    m_pFontMap =
        new CRF_FontMap(doc ? doc->GetPDFDocument() : nullptr,
                        form ? form->GetPDFInterForm() : nullptr, m_pWidget->GetAnnotDict());
    m_pFontMap->Initial(nullptr);
  }
  cp.pFontMap = m_pFontMap;
  // Through this handler the window reports to the OnSetFocus and OnKillFocus overloads that take
  // a CPDW_Wnd.
  cp.pFocusHandler = this;
  return cp;
}

CPDW_Wnd* CPFF_TextField::NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) {
  CPDW_Edit* edit = new CPDW_Edit;
  edit->SetFontSize(m_pWidget->GetFontSize());
  edit->Create(cp);
  edit->SetFillerNotify(CPFF_Module::GetFormFiller(m_pApp));
  // A maximum of 0 or less means no limit. With a maximum of 8, a comb field gets 8 cells and
  // another field accepts up to 8 characters. The stored value is put in afterwards, when the
  // limits are in place.
  const int maxLen = m_pWidget->GetMaxLen();
  if (maxLen > 0) {
    if (cp.dwFlags & PES_CHARARRAY) {
      edit->SetCharArray(maxLen);
      edit->SetAlignFormatV(1, 1);
    } else {
      edit->SetLimitChar(maxLen);
    }
  }
  edit->SetText(m_pWidget->GetWidgetValue().c_str());
  return edit;
}

// ------------------------------------------------------------ mouse

int CPFF_TextField::OnLButtonDown(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  // Handwriting is written in its dialog, opened on release.
  if (m_pWidget->IsFieldHandwriting()) return 1;
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  if (!window) return 0;
  CPDW_Edit* edit = static_cast<CPDW_Edit*>(window);
  // Set anew at each press, since the window may outlive a change of the reader's mode or the
  // widget's state. Rich text can be looked at but not typed into here. IsDataChanged ignores a
  // read-only edit, so this also decides whether a value can be committed.
  if (m_pApp->IsReadOnlyMode() || m_pWidget->IsReadOnly() || m_pWidget->IsWidgetNA() ||
      m_pWidget->IsWidgetVoid() || m_pWidget->IsRichText())
    window->AddFlag(PDWS_READONLY);
  else
    window->RemoveFlag(PDWS_READONLY);
  const vx_wstring format = m_pWidget->GetFormatJS();
  bool hideCaret = false;
  if (Begins(format, L"AFDate_Format") || Begins(format, L"AFTime_Format")) {
    hideCaret = true;
  } else if (format.IsEmpty()) {
    CRF_Document* doc = m_pApp->GetCurrentDocument();
    if (!doc) return 0;
    CRF_InterForm* form = m_pWidget->GetInterForm();
    CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
    hideCaret = config && config->GetField(m_pWidget->GetName().c_str());
  }
  m_bValid = 1;
  InvalidateBox(view);
  window->OnLButtonDown(WndtoPDW(view, point), flags);
  // Filled through a picker: the press must not bring the caret back.
  if (hideCaret) edit->SetEditCaret(0);
  SetTextFieldCaretPos();
  return 1;
}

// Decides what a click means, in this order: handwriting opens its dialog, a click on the overflow
// mark or scroll bar skips the pickers, a configured or date or time field opens its picker, and
// the rest goes to the edit. The picker branches return before the edit sees the release.
int CPFF_TextField::OnLButtonUp(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  CRF_Document* doc = m_pApp->GetCurrentDocument();
  if (!doc) return 0;
  CPFF_Module* module = dynamic_cast<CPFF_Module*>(m_pApp->GetModuleByName("module_form_filler"));
  if (m_pWidget->IsFieldHandwriting()) {
    if (!PFF_WidgetCanHandwriting(m_pWidget)) return 0;
    if (module) module->FillTextFieldByHandwriting(view, m_pWidget);
    return 1;
  }
  CPDW_Edit* edit = Edit(view);
  if (!edit) return 0;
  bool onMark = false;
  if (IsTextOverflow(view, m_pWidget)) {
    pdf_rect r = m_pWidget->GetRect();
    r.Normalize();
    vx_rect box = view->ViewRectFromDocRect(r);
    // The mark is the 16 by 16 corner at the bottom right, in view coordinates. For a box with
    // right 200 and bottom 100 it covers x 184 to 199 and y 84 to 99.
    onMark = point.x >= box.right - 16 && point.x < box.right && point.y >= box.bottom - 16 &&
             point.y < box.bottom;
  }
  // A press that began on the scroll bar scrolled the text: its release
  // must not open the field's picker.
  CPDW_ScrollBar* bar = edit->GetVScrollBar();
  if (!onMark && !(bar && bar->IsClickScroll())) {
    const vx_wstring format = m_pWidget->GetFormatJS();
    if (format.IsEmpty()) {
      CRF_InterForm* form = m_pWidget->GetInterForm();
      CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
      vxi_xml2_node* entryNode = config ? config->GetField(m_pWidget->GetName().c_str()) : nullptr;
      // A fill link wins over a list of options. An entry with neither, or whose options name no
      // dictionary that can be found, falls through to ordinary editing.
      if (entryNode) {
        CRF_FCField entry(entryNode);
        const vx_wstring url = entry.GetFillUrl();
        if (!url.IsEmpty()) {
          ExecTextFieldFireEvent(m_pApp, url);
          return 1;
        }
        const vx_wstring options = entry.GetOptions();
        vxi_xml2_node* node = nullptr;
        CRF_DCDict* dict = nullptr;
        // The form can't be null here: the entry was found through its configuration.
        if (!options.IsEmpty() && form->GetDictFromFormConfig(options.c_str(), node, dict)) {
          if (module) module->FillTextFieldByDictionaryControl(view, m_pWidget, edit, node, dict);
          return 1;
        }
      }
    } else if (Begins(format, L"AFDate_Format")) {
      CRF_InterForm* form = m_pWidget->GetInterForm();
      // The script's name doesn't tell a date from a date with time, so the field's own type does.
      // Without a form field the type stays empty and the picker asks for the date alone.
      vx_string type;
      int handwriting = 0;
      if (form && m_pWidget->GetFormField())
        form->GetFieldValue(m_pWidget->GetFormField(), type, handwriting);
      if (module) module->FillTextFieldByDatetimeControl(view, m_pWidget, edit, type == "datetime");
      return 1;
    } else if (Begins(format, L"AFTime_Format")) {
      if (module) module->FillTextFieldByTimeControl(view, m_pWidget, edit);
      return 1;
    }
  }
  // The scroll is over with this release. Left set, the flag would keep the next click from
  // opening the picker.
  if (bar) {
    bar->SetClickScroll(0);
    qDebug() << "SetClickScrollfalse";
  }
  if (doc->GetFocusAnnot() != m_pWidget) EscapeFiller(view, 0);
  edit->OnLButtonUp(WndtoPDW(view, point), flags);
  return 1;
}

void CPFF_TextField::ExecTextFieldFireEvent(CRF_Reader*, vx_wstring url) {
  m_pApp->ExecFireFunc(QStringLiteral("openOptionsURL"),
                       QStringList() << QString::fromStdWString(std::wstring(url.c_str())));
}

// ------------------------------------------------------------ keys

int CPFF_TextField::OnKeyDown(CRF_Annot* annot, unsigned key, unsigned flags) {
  const int result = CPFF_FormField::OnKeyDown(annot, key, flags);
  SetTextFieldCaretPos();
  return result;
}

// Handles the keys that end editing, then filters number fields, then hands the key to the base
// class. Returning 1 before that point swallows the key: it counts as handled and changes no text.
int CPFF_TextField::OnChar(CRF_Annot* annot, unsigned key, unsigned flags) {
  CRF_PageView* view = GetCurPageView();
  if (!view) return 0;
  const bool multiline = (m_pWidget->GetFieldFlags() & kFlagMultiline) != 0;
  // In a multiline field Enter is left to the edit as a line break. In a single line it commits
  // and leaves, or, when the field isn't active yet, opens it.
  if ((key == PFF_KEY_RETURN || key == PFF_KEY_ENTER) && !multiline) {
    if (m_bValid) {
      if (PFF_CommitAndLeave(this, view, flags)) return 1;
      // Refused: the stored value again, all of it selected, still here.
      if (CPDW_Edit* edit = Edit(view)) {
        edit->SetText(m_pWidget->GetWidgetValue().c_str());
        edit->SelectAll();
      }
      return 1;
    }
    m_bValid = 1;
    InvalidateBox(view);
    if (CPDW_Wnd* window = GetPDFWindow(view, 1)) window->SetFocus();
  }
  // Escape closes the editor without a commit in this branch, and then takes the document's focus
  // away.
  if (key == PFF_KEY_ESCAPE) {
    EscapeFiller(view, 1);
    if (CRF_Document* doc = m_pWidget->GetDocument()) doc->SetFocusAnnot(nullptr);
    return 1;
  }
  // A number field without a keystroke script of its own takes digits, one
  // point and the minus only. One with a script leaves the judgement to it:
  // the script knows the field's decimal separator (a comma, in some
  // styles) and says why it refuses a key, where dropping the key here
  // unseen made 80,5 into 805.
  const vx_wstring format = m_pWidget->GetFormatJS();
  if ((Begins(format, L"AFNumber_Format") || Begins(format, L"AFPercent_Format")) &&
      !m_pWidget->HasAAction(pdf_aaction::KeyStroke)) {
    CPDW_Edit* edit = Edit(view);
    // Without an open edit the text counts as empty, so a first point is let through.
    const vx_wstring text = edit ? edit->GetText() : vx_wstring();
    if (key == '.') {
      if (text.Find(L'.') >= 0) return 1;
    } else if (key == 'V' && RF_IsControlKeyPressed(flags)) {
      // A paste is dropped when both sides have a point: with 1.5 in the field and 2.0 on the
      // clipboard the result could hold two. The clipboard is looked at for no other character.
      if (edit && text.Find(L'.') >= 0 && edit->ClipboardText().Find(L'.') >= 0) return 1;
    } else if (!((key >= '0' && key <= '9') || RF_IsControlKeyPressed(flags) || key == 0x1000003 ||
                 key == '-')) {
      return 1;
    }
  }
  const int result = CPFF_FormField::OnChar(annot, key, flags);
  SetTextFieldCaretPos();
  return result;
}

// ------------------------------------------------------------ focus

int CPFF_TextField::OnSetFocus(CRF_Annot*, unsigned) {
  CRF_PageView* view = GetCurPageView();
  VX_ASSERT(view != nullptr);
  // Handwriting is written in its dialog: no edit window.
  if (m_pWidget->IsFieldHandwriting()) {
    m_bValid = 1;
    return 1;
  }
  // The window must exist and have the focus before the lines below select its text and hand it
  // the held undo steps.
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  if (window) window->SetFocus();
  m_bValid = 1;
  if (CPDW_Edit* edit = Edit(view)) {
    edit->SelectAll();
    GiveUndoBack(edit);
  }
  // Steps that GiveUndoBack refused are dropped here, because they belong to a text that is no
  // longer shown.
  m_pHeldUndo.reset();
  // The designer shows the focused field's properties.
  if (CRF_Document* doc = m_pWidget->GetDocument())
    if (doc->m_pFrame) doc->m_pFrame->SetSelectedControl(m_pWidget->GetFormControl());
  return 1;
}

// The order matters. The undo steps are taken while the editor still exists, the commit reads the
// edit's text, and the window is released last. The window is looked up again after the commit and
// may be gone by then, hence the test. An inactive field has nothing to commit and just clears the
// caret and the frame's selection.
int CPFF_TextField::OnKillFocus(CRF_Annot*, unsigned) {
  if (m_bValid) {
    CRF_PageView* view = GetCurPageView();
    VX_ASSERT(view != nullptr);
    HoldUndo(view);
    CommitData(view, 0);
    if (CPDW_Wnd* window = GetPDFWindow(view, 0)) window->KillFocus();
    EscapeFiller(view, 1);
  }
  // The edit has lost the focus, whichever way the field was left.
  ReportCaretPos(vx_point(0, 0));
  if (CRF_Document* doc = m_pWidget->GetDocument())
    if (doc->m_pFrame) doc->m_pFrame->SetSelectedControl(nullptr);
  return 1;
}

// Left only to be focused again (the document remembers it as having had
// the focus: a save commits the field and rebuilds its editor), the field
// keeps its editor's steps: Ctrl+Z then takes back the last word typed
// rather than the whole value.
void CPFF_TextField::HoldUndo(CRF_PageView* view) {
  // Steps from an earlier visit go first, so a return without new ones can't replay old steps.
  m_pHeldUndo.reset();
  CRF_Document* doc = m_pWidget->GetDocument();
  if (!doc || doc->GetRememberedFocusAnnot() != m_pWidget || !doc->RememberedHadFocus()) return;
  CPDW_Edit* edit = Edit(view);
  if (!edit || !edit->GetEdit()) return;
  // Kept beside the steps as their key: GiveUndoBack compares it with the new editor's text.
  m_wsHeldText = edit->GetText();
  m_pHeldUndo = edit->GetEdit()->TakeUndo();
}

// The steps replay by character index: only an editor showing the text
// they were taken on (no format script changed it) may have them.
void CPFF_TextField::GiveUndoBack(CPDW_Edit* edit) {
  if (!m_pHeldUndo || !edit->GetEdit() || edit->GetText() != m_wsHeldText) return;
  edit->GetEdit()->PutUndo(std::move(m_pHeldUndo));
}

void CPFF_TextField::OnSetFocus(CPDW_Wnd* wnd) {
  // The class name is checked before the cast, since the handler takes any CPDW_Wnd and not just
  // edits.
  if (wnd->GetClassName() != "PDW Edit Class") return;
  CPDW_Edit* edit = static_cast<CPDW_Edit*>(wnd);
  SetTextFieldCaretPos();
  edit->SetEditNotify(this);
  // A field with a control of its own gets the edit's notifications but no input method handler;
  // OnKillFocus makes the same test before it unregisters.
  if (PFF_TextFieldIsCustomizeControl(m_pWidget)) return;
  CPFF_EditInput* input = new CPFF_EditInput(edit);
  if (IRF_InputMethod* im = m_pApp->GetInputMethod()) {
    im->RegisterInputHandler(input);
    pdf_rect r = wnd->GetWindowRect();
    im->EnterInputStatus(wnd->PDWtoWnd(r));
  }
  // The two lists run in parallel: the input at an index belongs to the window at the same index.
  // Change them together, as OnKillFocus does when it searches by window and erases from both.
  m_Inputs.push_back(input);
  m_InputWnds.push_back(wnd);
}

void CPFF_TextField::OnKillFocus(CPDW_Wnd* wnd) {
  if (wnd->GetClassName() != "PDW Edit Class") return;
  if (!PFF_TextFieldIsCustomizeControl(m_pWidget)) {
    // The handler is unregistered before the loop below deletes it, so the input method isn't left
    // with a dangling pointer.
    if (IRF_InputMethod* im = m_pApp->GetInputMethod()) {
      im->ExitInputStatus();
      im->UnRegisterInputHandler();
    }
  }
  // Walked from the end, so that erasing an element doesn't shift those still to be looked at.
  for (int i = (int)m_Inputs.size() - 1; i >= 0; i--) {
    if (m_InputWnds[i] != wnd) continue;
    delete m_Inputs[i];
    m_Inputs.erase(m_Inputs.begin() + i);
    m_InputWnds.erase(m_InputWnds.begin() + i);
  }
  static_cast<CPDW_Edit*>(wnd)->SetEditNotify(nullptr);
  ReportCaretPos(vx_point(0, 0));
}

// The item refers to the edit and concerns one step inside it, unlike the item SaveData pushes,
// which carries the old and new value of the field.
void CPFF_TextField::OnAddUndo(CPDW_Edit* edit) {
  PFF_PushUndo(m_pWidget, new CPFF_EditUndoItem(edit, vx_wstring()));
}

// ------------------------------------------------------------ commit

int CPFF_TextField::IsDataChanged(CRF_PageView* view) {
  CPDW_Edit* edit = Edit(view);
  if (!edit || edit->IsReadOnly()) return 0;
  return SameBreaks(edit->GetText()) != SameBreaks(m_pWidget->GetWidgetValue()) ? 1 : 0;
}

void CPFF_TextField::SaveData(CRF_PageView* view) {
  CPDW_Edit* edit = Edit(view);
  if (!edit) return;
  // The old value has to be read before SetWidgetValue replaces it, or undo would have nothing to
  // go back to.
  const vx_wstring oldValue = m_pWidget->GetWidgetValue();
  const vx_wstring newValue = edit->GetText();
  m_pWidget->SetWidgetValue(newValue);
  m_pWidget->UpdateField();
  SetChangeMark();
  PFF_PushUndo(m_pWidget,
               new CPFF_UndoItem_TextField(m_pApp, m_pWidget->GetPage(), m_pWidget->GetAnnotDict(),
                                           oldValue, newValue));
}

int CPFF_TextField::IsFieldFull(CRF_PageView* view) {
  CPDW_Edit* edit = Edit(view);
  return edit ? edit->IsTextFull() : 0;
}

// Fills in what a field script sees. Focus scripts get the stored value; keystroke and validate
// scripts get the text in the edit, which isn't stored yet. Without an edit those two leave the
// value as it came.
void CPFF_TextField::GetActionData(CRF_PageView* view, pdf_aaction::AActionType type,
                                   RF_FieldAction& fa) {
  CPDW_Edit* edit = Edit(view);
  switch (type) {
    case pdf_aaction::GetFocus:
    case pdf_aaction::LoseFocus:
      fa.m_wsValue = m_pWidget->GetWidgetValue();
      break;
    case pdf_aaction::KeyStroke:
      if (!edit) break;
      fa.m_bFieldFull = edit->IsTextFull();
      fa.m_wsValue = edit->GetText();
      // A full field can take no more, so the script is shown an empty change.
      if (fa.m_bFieldFull) {
        fa.m_wsChange = L"";
        fa.m_wsChangeEx = L"";
      }
      break;
    case pdf_aaction::Validate:
      if (edit) fa.m_wsValue = edit->GetText();
      break;
    default:
      break;
  }
}

// A keystroke script's answer alone is written back to the edit. The script may have altered both
// the range and the text: with "12", a selection from 1 to 1 and the change "5", the edit ends up
// with "152".
void CPFF_TextField::SetActionData(CRF_PageView* view, pdf_aaction::AActionType type,
                                   const RF_FieldAction& fa) {
  if (type != pdf_aaction::KeyStroke) return;
  CPDW_Edit* edit = Edit(view);
  if (!edit) return;
  edit->SetFocus();
  edit->SetSel(fa.m_nSelStart, fa.m_nSelEnd);
  edit->ReplaceSel(fa.m_wsChange.c_str());
}

void CPFF_TextField::SaveState(CRF_PageView* view) {
  CPDW_Edit* edit = Edit(view);
  if (!edit) return;
  edit->GetSel(m_nSelStart, m_nSelEnd);
  m_wsText = edit->GetText();
}

// Makes the window if it is missing, as it is right after ResetPDFWindow has destroyed it, then
// puts the text in before the selection, whose positions refer to that text.
void CPFF_TextField::RestoreState(CRF_PageView* view) {
  CPDW_Edit* edit = static_cast<CPDW_Edit*>(GetPDFWindow(view, 1));
  if (!edit) return;
  edit->SetText(m_wsText.c_str());
  edit->SetSel(m_nSelStart, m_nSelEnd);
}

// Rebuilds the editor, for instance to take up new styles. With restoreValue, typed text that
// isn't committed and the selection survive; without it the new window starts from the widget's
// stored value.
CPDW_Wnd* CPFF_TextField::ResetPDFWindow(CRF_PageView* view, int restoreValue) {
  if (restoreValue) SaveState(view);
  DestroyPDFWindow(view);
  if (restoreValue) RestoreState(view);
  // RestoreState has already made the window, so it is just fetched; without restoring, it is made
  // here.
  CPDW_Wnd* window = GetPDFWindow(view, restoreValue ? 0 : 1);
  m_pWidget->UpdateField();
  return window;
}

// ------------------------------------------------------------ edit commands

void CPFF_TextField::InsertText(const wchar_t* text) {
  CRF_PageView* view = GetCurPageView();
  if (CPDW_Edit* edit = view ? Edit(view) : nullptr) edit->ReplaceSel(text);
}

void CPFF_TextField::SetText(const wchar_t* text) {
  CRF_PageView* view = GetCurPageView();
  if (CPDW_Edit* edit = view ? Edit(view) : nullptr) edit->SetText(text);
}

// Unlike SetTextFieldCaretPos, this opens the window when there is none, so asking for the
// position can start the editor.
vx_point CPFF_TextField::GetCaretPos() {
  CRF_PageView* view = GetCurPageView();
  CPDW_Edit* edit = view ? static_cast<CPDW_Edit*>(GetPDFWindow(view, 1)) : nullptr;
  vx_point point = {0, 0};
  if (edit) edit->GetCaretPos(point.x, point.y);
  return point;
}

// Reports the caret of the window that is there: a key or click that
// closed the field must not bring its window back.
void CPFF_TextField::SetTextFieldCaretPos() {
  CRF_PageView* view = GetCurPageView();
  CPDW_Edit* edit = view ? Edit(view) : nullptr;
  // With no window the position 0, 0 is reported, the same value OnKillFocus sends when the caret
  // is gone.
  vx_point point = {0, 0};
  if (edit) edit->GetCaretPos(point.x, point.y);
  ReportCaretPos(point);
}

// The document view keeps where the caret is, for the input method's
// candidate window.
void CPFF_TextField::ReportCaretPos(const vx_point& point) {
  CRF_Page* page = m_pWidget->GetPage();
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  CRF_DocView* docView = doc ? doc->GetCurrentDocView() : nullptr;
  if (!docView) return;
  docView->m_nCaretX = point.x;
  docView->m_nCaretY = point.y;
}

int CPFF_TextField::IsTextOverflow(CRF_PageView* view, CRF_Widget* widget) {
  return RF_IsTextOverflow(view, widget);
}

void CPFF_TextField::DrawScrollMark(CRF_PageView* view, CRF_Widget* widget,
                                    vx_render_device* device, vx_matrix* matrix) {
  RF_DrawScrollMark(view, widget, device, matrix);
}
