// The designer's form settings: the font family and size that new form
// fields get by default, kept in the reader's settings file.
#ifndef TEMPLATECONFIG_VEXOFORMSETTINGDIALOG_H
#define TEMPLATECONFIG_VEXOFORMSETTINGDIALOG_H

#include "framework/reader/rf_dialog_bases.h"

class CRF_Reader;
class CRF_Setting;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

#define VEXO_FORM_FONT_KEY "app.form.common.font"
#define VEXO_FORM_FONTSIZE_KEY "app.form.common.fontsize"

class VexoFormSettingDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  // `setting` null: the application's settings.
  VexoFormSettingDialog(CRF_Reader* reader, QWidget* parent, CRF_Setting* setting = nullptr);
  ~VexoFormSettingDialog() override;

  void AdaptSceenForUI();
  void Init();

  // The default family and size when none is stored.
  static QString DefaultFontFamily();
  static float DefaultFontSize() { return 10.0f; }
  // The size the edit's text stores: the number when it parses, else 10.
  static float ParseFontSize(const QString& text);

  QFontComboBox* GetFontComboBox() const { return m_pFontComboBox; }
  QLineEdit* GetFontSizeLineEdit() const { return m_pFontSizeLineEdit; }
  // What the last warning said (the settings file could not be written).
  QString GetLastWarning() const { return m_LastWarning; }

 public slots:
  void on_resetButton_clicked();
  void on_saveButton_clicked();

 protected:
  // The warning box; tests answer it.
  virtual void ShowWarning(const QString& text);

 private:
  void SetFamily(const QString& family);
  CRF_Setting* Setting() const;

  CRF_Setting* m_pSetting;
  QGroupBox* m_pGroupBox;
  QLabel* m_pFontLabel;
  QLabel* m_pSizeLabel;
  QFontComboBox* m_pFontComboBox;
  QLineEdit* m_pFontSizeLineEdit;
  QPushButton* m_pResetButton;
  QPushButton* m_pCancelButton;
  QPushButton* m_pSaveButton;
  QString m_LastWarning;
};

#endif  // TEMPLATECONFIG_VEXOFORMSETTINGDIALOG_H
