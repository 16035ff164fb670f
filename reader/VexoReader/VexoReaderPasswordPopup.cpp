// The window's seal password prompt: the signaturemenu pop-up below the
// control that asked, kept inside the window's right edge.
#include <QLineEdit>

#include "VexoReader.h"
#include "framework/reader/rf_app.h"
#include "framework/security/rf_seal.h"
#include "signaturemenu.h"

bool VexoReader::ExecPasswordPopup(const QString& label, QWidget* anchor, QString* text) {
  signaturemenu menu(this, nullptr);
  menu.setLabelText(label);
  CRF_App* app = CRF_App::Get();
  QWidget* parent = app ? app->GetDialogParentWidget(this) : nullptr;
  menu.exec(RF_PasswordPopupPosition(anchor, parent, menu.width()));
  const bool accepted = menu.m_nAccepted != 0;
  if (accepted && text) *text = menu.textValue();
  // The typed secret does not stay in the pop-up's field.
  menu.LineEdit()->clear();
  return accepted;
}
