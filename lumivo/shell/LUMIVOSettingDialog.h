// "System Setting": the trial server's address, the display language and the
// default font of web pages, stored in the shell's platform settings on Save.
#ifndef LUMIVO_SETTING_DIALOG_H
#define LUMIVO_SETTING_DIALOG_H

#include "framework/reader/rf_dialog_bases.h"

class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

class LUMIVOSettingDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  explicit LUMIVOSettingDialog(QWidget* parent);

  // Set by Save only; the caller reads them after the dialog is accepted.
  bool IsServerChanged() const { return m_bServerChanged; }
  bool IsLanguageChanged() const { return m_bLanguageChanged; }

  // Scales the designed sizes and geometries for the screen.
  void AdaptSceenForUI();

 protected:
  // Return and Enter never press the default button.
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void on_okButton_clicked();

 private:
  void SetupForm();

  QWidget* m_pRoot;
  QLabel* m_pServerLabel;
  QLabel* m_pLanguageLabel;
  QLabel* m_pFontLabel;
  QComboBox* m_pServerComboBox;
  QComboBox* m_pLanguageComboBox;
  QFontComboBox* m_pFontComboBox;
  QPushButton* m_pOkButton;
  QPushButton* m_pCancelButton;
  bool m_bServerChanged;
  bool m_bLanguageChanged;
};

#endif  // LUMIVO_SETTING_DIALOG_H
