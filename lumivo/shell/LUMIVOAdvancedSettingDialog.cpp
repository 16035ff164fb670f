#include "LUMIVOAdvancedSettingDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <memory>

#include "Lumivo.h"
#include "LumivoFitLabels.h"
#include "LumivoReturnFilter.h"
#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "lumivo_settings.h"

namespace {

const char kButtonStyle[] =
    "QPushButton{border:1px solid #adadad;background:#ffffff;}"
    "QPushButton:hover:pressed { background:#eeeeee;}";
const char kReadOnlyStyle[] = "background:#f5f5f5;";

QString FormText(const char* text) {
  return QCoreApplication::translate("LUMIVOAdvancedSettingDialogClass", text);
}

QFont FormFont(int points) {
  return QFont(QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"), points);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QRect& geometry, const char* text) {
  QLabel* label = new QLabel(FormText(text), parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(geometry);
  return label;
}

QLineEdit* AddLineEdit(QWidget* parent, const char* name, const QRect& geometry) {
  QLineEdit* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(geometry);
  return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QRect& geometry, const char* text,
                       int points) {
  QPushButton* button = new QPushButton(FormText(text), parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  button->setFont(FormFont(points));
  button->setStyleSheet(QLatin1String(kButtonStyle));
  return button;
}

void ShowReadOnly(QLineEdit* edit, const QString& text) {
  edit->setReadOnly(true);
  edit->setStyleSheet(QLatin1String(kReadOnlyStyle));
  edit->setText(text);
}

}  // namespace

LUMIVOAdvancedSettingDialog::LUMIVOAdvancedSettingDialog(Lumivo* app, QWidget* parent)
    : CQV_Dialog(nullptr, parent), m_pApp(app), m_pDaysValidator(nullptr) {
  SetupForm();
  AdaptSceenForUI();
  LV_FitLabelTexts(m_pRoot);
  ShowReadOnly(m_pBrowserCachePathLineEdit, RF_GetAppBrowserCachePath());
  ShowReadOnly(m_pAutoSavePathLineEdit, RF_GetAutoSavePath());
  CRF_App* rfApp = CRF_App::Get();
  ShowReadOnly(m_pLogPathLineEdit, rfApp ? rfApp->GetLogDir() : QString());
  ShowReadOnly(m_pBackupPathLineEdit, RF_GetLocalBackupPath());
  m_pDaysValidator = new QIntValidator(0, 9999, this);
  m_pBackupDaysLineEdit->setValidator(m_pDaysValidator);
  m_pBackupDaysLineEdit->setText(QString::number(RF_GetLocalBackupDays()));
}

void LUMIVOAdvancedSettingDialog::SetupForm() {
  setObjectName(QStringLiteral("LUMIVOAdvancedSettingDialogClass"));
  resize(571, 418);
  setWindowTitle(FormText("Advanced Setting"));

  m_pRoot = new QWidget(this);
  m_pRoot->setObjectName(QStringLiteral("__tabrix_dialog_root_widget__"));
  m_pRoot->setGeometry(0, 0, 601, 411);

  QGroupBox* paths = new QGroupBox(FormText("Path Setting"), m_pRoot);
  paths->setObjectName(QStringLiteral("pathSettingGroupBox"));
  paths->setGeometry(20, 30, 541, 171);
  AddLabel(paths, "label", QRect(30, 30, 121, 31), "Browser Cache Path:");
  m_pBrowserCachePathLineEdit =
      AddLineEdit(paths, "browserCachePathLineEdit", QRect(150, 30, 311, 31));
  QPushButton* clear =
      AddButton(paths, "clearBrowserCacheButton", QRect(462, 30, 61, 31), "Clear", 9);
  AddLabel(paths, "label_2", QRect(30, 70, 111, 31), "Auto Save Path:");
  m_pAutoSavePathLineEdit = AddLineEdit(paths, "autoSavePathLineEdit", QRect(150, 70, 371, 31));
  AddLabel(paths, "label_3", QRect(30, 110, 111, 31), "Log Path:");
  m_pLogPathLineEdit = AddLineEdit(paths, "logPathLineEdit", QRect(150, 110, 371, 31));

  QGroupBox* backup = new QGroupBox(FormText("Local Backup"), m_pRoot);
  backup->setObjectName(QStringLiteral("backupGroupBox"));
  backup->setGeometry(20, 220, 541, 121);
  AddLabel(backup, "label_4", QRect(30, 30, 121, 31), "Backup Path:");
  m_pBackupPathLineEdit = AddLineEdit(backup, "backupPathLineEdit", QRect(150, 30, 311, 31));
  QPushButton* choose =
      AddButton(backup, "chooseBackupPathButton", QRect(462, 30, 61, 31), "Choose", 9);
  AddLabel(backup, "label_5", QRect(30, 70, 121, 31), "Backup Days:");
  m_pBackupDaysLineEdit = AddLineEdit(backup, "backupDaysLineEdit", QRect(150, 70, 311, 31));

  QPushButton* ok = AddButton(m_pRoot, "okButton", QRect(340, 360, 100, 32), "Save", 12);
  QPushButton* cancel = AddButton(m_pRoot, "cancelButton", QRect(450, 360, 100, 32), "Cancel", 12);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Made default in this order, so Save ends as the default button.
  for (QPushButton* b : {clear, choose, ok}) {
    b->setAutoDefault(true);
    b->setDefault(true);
  }
  QMetaObject::connectSlotsByName(this);
  LumivoReturnFilter::Install(this);
}

void LUMIVOAdvancedSettingDialog::keyPressEvent(QKeyEvent* event) {
  if (LV_IsReturnKey(event)) {
    event->ignore();
    return;
  }
  CQV_Dialog::keyPressEvent(event);
}

void LUMIVOAdvancedSettingDialog::on_clearBrowserCacheButton_clicked() {
  if (m_pApp) m_pApp->ClearBrowserCache();
}

void LUMIVOAdvancedSettingDialog::on_chooseBackupPathButton_clicked() {
  // Starts at the stored folder, not at the field's text.
  QString folder = QFileDialog::getExistingDirectory(
      this, tr("Choose Directory"), RF_GetLocalBackupPath(), QFileDialog::ShowDirsOnly);
  if (!folder.isEmpty()) m_pBackupPathLineEdit->setText(folder);
}

void LUMIVOAdvancedSettingDialog::on_okButton_clicked() {
  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  settings->setValue(QStringLiteral(LV_KEY_BACKUP_PATH), m_pBackupPathLineEdit->text());
  settings->setValue(QStringLiteral(LV_KEY_BACKUP_DAYS), m_pBackupDaysLineEdit->text());
  settings.reset();
  accept();
}
