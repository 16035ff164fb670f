/*
 * Handles mouse and keys for push buttons, check boxes and radio buttons in a form, and reports
 * finished clicks to the application as "fieldClicked". The shared base tracks hover and press and
 * picks the appearance to draw from them. Check and radio buttons first change the state of their
 * window, then Commit offers it to the field; if it is refused, the window goes back to the
 * field's state and no click is reported. SaveData writes the field and pushes the undo item.
 */
#include <QObject>
#include <QWidget>

#include "PDFWindow/pdw_button.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "PFF_UndoItems.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_system.h"

namespace {

// Ties the menu entry to the result of TrackPopupMenu, so both places must use the same id.
const int kMenuClear = 32760;

// Keys that work like a click on a check box or radio button. The push button has its own test,
// which leaves out the space.
bool IsCommandKey(unsigned key) {
  return key == PFF_KEY_RETURN || key == PFF_KEY_ENTER || key == ' ';
}

}  // namespace

CPFF_Button::CPFF_Button(CRF_Reader* reader, CRF_Widget* widget)
    : CPFF_FormField(reader, widget), m_bMouseIn(0), m_bMouseDown(0) {}

// Callers that store a state call this only after Commit has succeeded. Clearing a radio button
// from its menu does not report a click.
void CPFF_Button::FireClicked() {
  m_pApp->ExecFireFunc(QStringLiteral("fieldClicked"),
                       QStringList() << RF_VXWS2QString(m_pWidget->GetName().c_str()));
}

void CPFF_Button::OnMouseEnter(CRF_PageView* view, CRF_Annot*, unsigned) {
  m_bMouseIn = 1;
  InvalidateBox(view);
}

void CPFF_Button::OnMouseExit(CRF_PageView* view, CRF_Annot*, unsigned) {
  m_bMouseIn = 0;
  CRF_Document* doc = m_pWidget->GetDocument();
  // A press is given up once the pointer leaves, unless this widget has the focus. With m_bValid
  // at 0, releasing the button over a check box or radio button changes nothing.
  if (!doc || doc->GetFocusAnnot() != m_pWidget) m_bValid = 0;
  InvalidateBox(view);
}

int CPFF_Button::OnLButtonDown(CRF_PageView* view, CRF_Annot*, unsigned, vx_point) {
  m_bMouseDown = 1;
  // OnLButtonUp of the check and radio buttons acts only while this is set.
  m_bValid = 1;
  InvalidateBox(view);
  return 1;
}

int CPFF_Button::OnLButtonUp(CRF_PageView* view, CRF_Annot*, unsigned, vx_point) {
  m_bMouseDown = 0;
  InvalidateBox(view);
  return 1;
}

int CPFF_Button::OnRButtonDown(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  if (!window) return 0;
  window->OnRButtonDown(WndtoPDW(view, point), flags);
  return 1;
}

int CPFF_Button::OnRButtonUp(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  if (!window) return 0;
  window->OnRButtonUp(WndtoPDW(view, point), flags);
  return 1;
}

int CPFF_Button::OnMouseMove(CRF_PageView*, CRF_Annot*, unsigned, vx_point) {
  if (IRF_SystemHandler* system = GetSystemHandler()) system->SetCursor(RF_CURSOR_ARROW);
  return 1;
}

void CPFF_Button::OnDraw(CRF_PageView*, CRF_Annot* annot, vx_render_device* device,
                         const vx_matrix* matrix) {
  pdf_annot::AppearanceMode mode = pdf_annot::Normal;
  // Press and hover change the look only in Push highlight mode. A pressed button without a Down
  // appearance is drawn Normal, not Rollover, because the second test also requires that the
  // button is up.
  if (m_pWidget->GetHighlightMode() == pdf_form_control::Push) {
    if (m_bMouseDown && m_pWidget->IsAppearanceValid(pdf_annot::Down))
      mode = pdf_annot::Down;
    else if (!m_bMouseDown && m_bMouseIn && m_pWidget->IsAppearanceValid(pdf_annot::Rollover))
      mode = pdf_annot::Rollover;
  }
  annot->DrawAppearance(device, matrix, mode, nullptr);
}

void CPFF_Button::OnDrawDeactive(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                                 const vx_matrix* matrix) {
  OnDraw(view, annot, device, matrix);
}

// ------------------------------------------------------------ check and radio

CPDW_Wnd* CPFF_CheckButton::NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) {
  // The window's class follows m_bRadio, and WindowChecked and SetWindowChecked cast by the same
  // flag. It must therefore not change while a window exists.
  CPDW_Wnd* window = m_bRadio ? static_cast<CPDW_Wnd*>(new CPDW_RadioButton)
                              : static_cast<CPDW_Wnd*>(new CPDW_CheckBox);
  window->Create(cp);
  // Starting from the field's state means an untouched window shows no change in IsDataChanged.
  SetWindowChecked(window, m_pWidget->IsChecked());
  return window;
}

int CPFF_CheckButton::WindowChecked(CPDW_Wnd* window) const {
  return m_bRadio ? static_cast<CPDW_RadioButton*>(window)->IsChecked()
                  : static_cast<CPDW_CheckBox*>(window)->IsChecked();
}

void CPFF_CheckButton::SetWindowChecked(CPDW_Wnd* window, int checked) {
  if (m_bRadio)
    static_cast<CPDW_RadioButton*>(window)->SetCheck(checked);
  else
    static_cast<CPDW_CheckBox*>(window)->SetCheck(checked);
}

// Returns 1 when the state was accepted and 0 after putting the window back; callers skip
// FireClicked on 0.
int CPFF_CheckButton::Commit(CRF_PageView* view, unsigned flags) {
  if (CommitData(view, flags)) return 1;
  // Refused: the box must not show a state the field does not hold.
  if (CPDW_Wnd* window = GetPDFWindow(view, 0)) {
    SetWindowChecked(window, m_pWidget->IsChecked());
    InvalidateBox(view);
  }
  return 0;
}

int CPFF_CheckButton::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                  vx_point point) {
  // A check box acts only if the press began on it; a radio button does not ask for that. The test
  // must come before the base call, which clears m_bMouseDown.
  if (!m_bRadio && !m_bMouseDown) return 0;
  CPFF_Button::OnLButtonUp(view, annot, flags, point);
  if (!m_bValid) return 1;
  CPDW_Wnd* window = GetPDFWindow(view, 1);
  if (!window) return 1;
  // A click turns a check box over but can only set a radio button: clicking one that is already
  // on leaves it on.
  SetWindowChecked(window, m_bRadio ? 1 : !WindowChecked(window));
  if (!Commit(view, flags)) return 0;
  FireClicked();
  return 1;
}

int CPFF_CheckButton::OnKeyDown(CRF_Annot* annot, unsigned key, unsigned flags) {
  // Consumed here so that the key acts once, as a character in OnChar.
  if (IsCommandKey(key)) return 1;
  return CPFF_FormField::OnKeyDown(annot, key, flags);
}

int CPFF_CheckButton::OnChar(CRF_Annot* annot, unsigned key, unsigned flags) {
  // Only Return, Enter and space check a box. The box's window flips on
  // any character it gets, unseen and unsaved until the focus leaves, when
  // the flipped state was written: a stray letter or Escape cleared a
  // checked box. Other keys are left to the viewer.
  if (!IsCommandKey(key)) return 0;
  CRF_PageView* view = GetCurPageView();
  if (!view) return 0;
  CPFF_FormFiller* filler = CPFF_Module::GetFormFiller(m_pApp);
  if (filler) {
    int reset = 0, exit = 0;
    filler->OnButtonUp(m_pWidget, view, flags, reset, exit);
    // Either result ends the key as handled, before the window or the field has been changed.
    if (reset || exit) return 1;
  }
  CPFF_FormField::OnChar(annot, key, flags);
  // The character has just flipped the window, which would turn off a radio button that was on.
  // Setting it again makes the key act like a click.
  if (m_bRadio) {
    if (CPDW_Wnd* window = GetPDFWindow(view, 1)) SetWindowChecked(window, 1);
  }
  if (!Commit(view, flags)) return 0;
  FireClicked();
  return 1;
}

int CPFF_CheckButton::IsDataChanged(CRF_PageView* view) {
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  if (!window) return 0;
  // Both sides are reduced to 0 or 1, so two different nonzero values do not count as a change.
  return (WindowChecked(window) ? 1 : 0) != (m_pWidget->IsChecked() ? 1 : 0);
}

void CPFF_CheckButton::SaveData(CRF_PageView* view) {
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  if (!window) return;
  const int oldState = m_pWidget->IsChecked();
  const int newState = WindowChecked(window);
  pdf_dictionary* previous = nullptr;
  pdf_form_field* field = m_pWidget->GetFormField();
  // Looked up before SetCheck, because checking one control of a group can uncheck another, and
  // undo needs to know which one was on. When the box is being cleared, previous stays null.
  if (newState && field) {
    for (int i = 0; i < field->CountControls(); i++) {
      pdf_form_control* control = field->GetControl(i);
      if (control && control->IsChecked()) {
        previous = control->GetWidget();
        break;
      }
    }
  }
  m_pWidget->SetCheck(newState);
  m_pWidget->UpdateField();
  SetChangeMark();
  PFF_PushUndo(m_pWidget,
               new CPFF_UndoItem_CheckRadio(m_pApp, m_pWidget->GetPage(), m_pWidget->GetAnnotDict(),
                                            oldState, previous, newState));
}

int CPFF_RadioButton::OnRButtonUp(CRF_PageView* view, CRF_Annot*, unsigned flags, vx_point point) {
  IRF_SystemHandler* system = GetSystemHandler();
  if (!system) return 0;
  CPDW_Wnd* window = GetPDFWindow(view, 0);
  // The menu is offered only on a radio button that is on; otherwise the click is reported as not
  // handled.
  if (!window || !WindowChecked(window)) return 0;
  void* menu = system->CreatePopupMenu();
  if (!menu) return 0;
  system->AppendMenuItem(menu, kMenuClear, RF_QString2VXWS(QObject::tr("Clear")));
  // The point is relative to the view's widget, but the menu is placed in screen coordinates.
  // Without a host widget the point is used as it is.
  QPoint global(point.x, point.y);
  CRF_DocView* docView = view->GetDocView();
  QWidget* host = docView ? docView->GetViewWnd() : nullptr;
  if (host) global = host->mapToGlobal(global);
  system->SetCursor(RF_CURSOR_ARROW);
  const int chosen = system->TrackPopupMenu(menu, global.x(), global.y(), host);
  if (chosen == kMenuClear) {
    // This is the one way here to turn a radio button off, since clicks and keys only set it. If
    // the commit is refused, Commit puts the mark back.
    SetWindowChecked(window, 0);
    Commit(view, flags);
  }
  // Reached whether or not an entry was chosen; code added after CreatePopupMenu must not return
  // before it.
  system->DestroyMenu(menu);
  return 1;
}

// ------------------------------------------------------------ push button

CPDW_Wnd* CPFF_PushButton::NewPDFWindow(const PDW_CREATEPARAM& cp, CRF_PageView*) {
  CPDW_Wnd* window = new CPDW_PushButton;
  window->Create(cp);
  return window;
}

int CPFF_PushButton::OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, unsigned flags,
                                 vx_point point) {
  CPFF_Button::OnLButtonUp(view, annot, flags, point);
  // A push button holds no state, so there is nothing to commit before the click is reported.
  FireClicked();
  return 1;
}

int CPFF_PushButton::OnChar(CRF_Annot* annot, unsigned key, unsigned flags) {
  CPFF_FormFiller* filler = CPFF_Module::GetFormFiller(m_pApp);
  // Other keys, the space among them, take the base class's path. So do Return and Enter when
  // there is no form filler to ask.
  if ((key != PFF_KEY_RETURN && key != PFF_KEY_ENTER) || !filler)
    return CPFF_FormField::OnChar(annot, key, flags);
  CRF_PageView* view = GetCurPageView();
  int reset = 0, exit = 0;
  filler->OnButtonUp(m_pWidget, view, flags, reset, exit);
  // On exit the key is reported as not handled and no click is sent.
  if (exit) return 0;
  FireClicked();
  return 1;
}
