// "Advanced Setting": the browser cache, auto-save and log folders (shown),
// clearing the browser cache, and the folder and days of local backups.
#ifndef LUMIVO_ADVANCED_SETTING_DIALOG_H
#define LUMIVO_ADVANCED_SETTING_DIALOG_H

#include "framework/reader/rf_dialog_bases.h"

class Lumivo;
class QGroupBox;
class QIntValidator;
class QLineEdit;
class QPushButton;

class LUMIVOAdvancedSettingDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  // `app` clears the browser cache for the Clear button; it may be null
  // (the button then does nothing).
  LUMIVOAdvancedSettingDialog(Lumivo* app, QWidget* parent);

  // The form has its final sizes already.
  void AdaptSceenForUI() {}

 protected:
  // Return and Enter never press the default button.
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void on_clearBrowserCacheButton_clicked();
  void on_chooseBackupPathButton_clicked();
  void on_okButton_clicked();

 private:
  void SetupForm();

  Lumivo* m_pApp;
  QWidget* m_pRoot;
  QLineEdit* m_pBrowserCachePathLineEdit;
  QLineEdit* m_pAutoSavePathLineEdit;
  QLineEdit* m_pLogPathLineEdit;
  QLineEdit* m_pBackupPathLineEdit;
  QLineEdit* m_pBackupDaysLineEdit;
  QIntValidator* m_pDaysValidator;
};

#endif  // LUMIVO_ADVANCED_SETTING_DIALOG_H
