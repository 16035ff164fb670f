/*
 * Turns the platform's input method on for a widget when text entry begins and off when it ends,
 * and tells the app each time. Both steps are skipped unless Active() agrees.
 */
#include "framework/reader/rf_input_method.h"

#include <QWidget>

#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

CRF_InputMethod* RF_CreateInputMethod(QWidget* widget, CRF_DocView* view) {
  return new CRF_InputMethod(widget, view);
}

// A view without a reader still counts as active; only a reader in voice input mode blocks it.
bool CRF_InputMethod::Active() const {
  if (!m_pWidget || !m_pView) return false;
  CRF_Reader* reader = CRF_Reader::From(m_pView->GetReader());
  // While the user dictates, the platform's panel is left alone.
  return !(reader && reader->m_bVoiceInputMode);
}

void CRF_InputMethod::EnterInputStatus(const vx_rect&) {
  qDebug("CRF_InputMethod::EnterInputStatus");
  if (!Active()) return;
  // Must come before the attribute is set, while the height is still the one without the keyboard.
  m_pView->RecordHeightBeforeVirtualKeyboardAppeared();
  m_pWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
  CRF_App* app = CRF_App::Get();
  if (app) app->InputMethodVisible(true);
}

void CRF_InputMethod::ExitInputStatus() {
  qDebug("CRF_InputMethod::ExitInputStatus");
  if (!Active()) return;
  m_pWidget->setAttribute(Qt::WA_InputMethodEnabled, false);
  CRF_App* app = CRF_App::Get();
  if (app) app->InputMethodVisible(false);
}
