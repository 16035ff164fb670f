/*
 * Shows a small dialog for two stored form settings, a font family and a font size. The
 * constructor builds the widgets, adapts them to the screen and then calls Init, which copies the
 * stored values into the two editors. From there the editors hold the working state: reset changes
 * just them, cancel drops them, and save writes them to the settings and closes the dialog if the
 * file was written. Setting() decides which settings object both loading and saving use.
 */
#include "VexoFormSettingDialog.h"

#include <QFontComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"

// The dialog keeps `setting` as a plain pointer and does not delete it, so the object must outlive
// the dialog.
VexoFormSettingDialog::VexoFormSettingDialog(CRF_Reader* reader, QWidget* parent,
                                             CRF_Setting* setting)
    : CQV_Dialog(reader, parent), m_pSetting(setting) {
  setObjectName(QStringLiteral("VexoFormSettingDialog"));
  setWindowTitle(tr("设置"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(528, 217);

  m_pGroupBox = new QGroupBox(tr("表单设置"), this);
  m_pGroupBox->setObjectName(QStringLiteral("groupBox"));
  m_pGroupBox->setGeometry(10, 20, 511, 131);
  m_pFontLabel = new QLabel(tr("字体："), m_pGroupBox);
  m_pFontLabel->setObjectName(QStringLiteral("label_2"));
  m_pFontLabel->setGeometry(30, 30, 41, 32);
  m_pFontComboBox = new QFontComboBox(m_pGroupBox);
  m_pFontComboBox->setObjectName(QStringLiteral("fontComboBox"));
  m_pFontComboBox->setGeometry(80, 30, 401, 32);
  m_pFontComboBox->setEditable(false);
  m_pSizeLabel = new QLabel(tr("字号："), m_pGroupBox);
  m_pSizeLabel->setObjectName(QStringLiteral("label_3"));
  m_pSizeLabel->setGeometry(30, 80, 41, 32);
  m_pFontSizeLineEdit = new QLineEdit(m_pGroupBox);
  m_pFontSizeLineEdit->setObjectName(QStringLiteral("fontSizeLineEdit"));
  m_pFontSizeLineEdit->setGeometry(80, 80, 401, 32);
  // This is a hint for on-screen keyboards and input methods, not a check. Other text can still be
  // typed, which is why ParseFontSize has a fallback.
  m_pFontSizeLineEdit->setInputMethodHints(Qt::ImhDigitsOnly);

  auto button = [this](const char* name, const QString& text, int x) {
    QPushButton* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 170, 100, 32);
    // Without this, Enter in the size edit could press one of the dialog's buttons.
    b->setAutoDefault(false);
    return b;
  };
  m_pResetButton = button("resetButton", tr("系统默认"), 70);
  m_pCancelButton = button("cancelButton", tr("取消"), 254);
  m_pSaveButton = button("saveButton", tr("保存"), 360);
  connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Binds on_resetButton_clicked and on_saveButton_clicked through the object names set above, so
  // it must run after the buttons exist. Renaming a button or slot alone breaks the link at run
  // time, not at compile time.
  QMetaObject::connectSlotsByName(this);

  AdaptSceenForUI();
  RFSA_CenterWidget(this);
  Init();
}

VexoFormSettingDialog::~VexoFormSettingDialog() {}

void VexoFormSettingDialog::AdaptSceenForUI() {
  // setFixedSize made the minimum and maximum equal, and Qt clamps a resize to them, so the limits
  // are adapted before the size.
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  for (QWidget* w :
       {static_cast<QWidget*>(m_pGroupBox), static_cast<QWidget*>(m_pFontLabel),
        static_cast<QWidget*>(m_pSizeLabel), static_cast<QWidget*>(m_pFontComboBox),
        static_cast<QWidget*>(m_pFontSizeLineEdit), static_cast<QWidget*>(m_pResetButton),
        static_cast<QWidget*>(m_pCancelButton), static_cast<QWidget*>(m_pSaveButton)})
    RFSA_AdaptWidgetGeometry(w);
}

CRF_Setting* VexoFormSettingDialog::Setting() const {
  if (m_pSetting) return m_pSetting;
  CRF_App* app = CRF_App::Get();
  return app ? app->GetSetting() : nullptr;
}

QString VexoFormSettingDialog::DefaultFontFamily() { return QStringLiteral("宋体"); }

float VexoFormSettingDialog::ParseFontSize(const QString& text) {
  bool ok = false;
  // " 12.5 " gives 12.5, while "" or "12pt" does not parse and gives 10.
  const float size = text.trimmed().toFloat(&ok);
  return ok ? size : DefaultFontSize();
}

void VexoFormSettingDialog::SetFamily(const QString& family) {
  // A family the system lacks shows as the one that stands in for it.
  QFont font(family);
  font.setItalic(false);
  m_pFontComboBox->setCurrentFont(font);
}

void VexoFormSettingDialog::Init() {
  QString family = DefaultFontFamily();
  float size = DefaultFontSize();
  // Without a settings object the editors still get the defaults.
  if (CRF_Setting* setting = Setting()) {
    family = RF_VXWS2QString(
        setting->GetUnicodeString(VEXO_FORM_FONT_KEY, RF_QString2VXWS(family)).c_str());
    size = setting->GetFloat(VEXO_FORM_FONTSIZE_KEY, size);
  }
  SetFamily(family);
  // Six significant digits without trailing zeros: 10.0 shows as "10" and 10.5 as "10.5".
  m_pFontSizeLineEdit->setText(QString::number(size, 'g', 6));
}

void VexoFormSettingDialog::on_resetButton_clicked() {
  // Nothing is stored here, so cancelling after a reset keeps the saved values.
  SetFamily(DefaultFontFamily());
  m_pFontSizeLineEdit->setText(QString::number(DefaultFontSize(), 'g', 6));
}

void VexoFormSettingDialog::on_saveButton_clicked() {
  CRF_Setting* setting = Setting();
  if (!setting) {
    ShowWarning(tr("Save settings failed!"));
    return;
  }
  setting->SetUnicodeString(VEXO_FORM_FONT_KEY, RF_QString2VXWS(m_pFontComboBox->currentText()));
  setting->SetFloat(VEXO_FORM_FONTSIZE_KEY, ParseFontSize(m_pFontSizeLineEdit->text()));
  // The dialog stays open when the file was not written, so the user
  // knows the choice is not kept.
  if (!setting->Save(1)) {
    RF_Log(RF_LOG_CONFIG, "form settings: the settings file could not be written");
    ShowWarning(tr("Save settings failed!"));
    return;
  }
  accept();
}

void VexoFormSettingDialog::ShowWarning(const QString& text) {
  // Set before the box opens, so GetLastWarning already answers while the box is up.
  m_LastWarning = text;
  RF_MessageBox_Warning(GetReader(), tr("Prompt"), text, QMessageBox::Ok, QMessageBox::Ok);
}
