#include "LUMIVOSettingDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <memory>

#include "CRF_MenuItemDelegate.h"
#include "LumivoFitLabels.h"
#include "LumivoResources.h"
#include "LumivoReturnFilter.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "lumivo_settings.h"

namespace {

const char kButtonStyle[] =
    "QPushButton{border:1px solid #adadad;background:#ffffff;}"
    "QPushButton:hover:pressed { background:#eeeeee;}";

// The native family name of the system's Chinese UI font.
QString FormFontFamily() {
  return QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91");
}

QString DefaultFontName() { return QCoreApplication::translate("QObject", "Microsoft YaHei"); }

QString StoredLang() {
  if (CRF_App* app = CRF_App::Get()) return app->GetLang();
  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  return settings->value(QStringLiteral(LV_KEY_LANG), QStringLiteral("zh_CN")).toString();
}

void StoreLang(const QString& lang) {
  if (CRF_App* app = CRF_App::Get()) {
    app->SetLang(lang);
    return;
  }
  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  settings->setValue(QStringLiteral(LV_KEY_LANG), lang);
}

}  // namespace

LUMIVOSettingDialog::LUMIVOSettingDialog(QWidget* parent)
    : CQV_Dialog(nullptr, parent), m_bServerChanged(false), m_bLanguageChanged(false) {
  LV_InitResources();
  SetupForm();
  AdaptSceenForUI();
  LV_FitLabelTexts(m_pRoot);
  m_pRoot->setStyleSheet(
      QStringLiteral("QWidget#__tabrix_dialog_root_widget__  "
                     "{border-image:url(:/Lumivo/Resources/setting_bg.png);"
                     "border:2px solid #e3e3e3;}"));
  // A square drop-down button: as wide as the box is high.
  for (QComboBox* box :
       {m_pServerComboBox, m_pLanguageComboBox, static_cast<QComboBox*>(m_pFontComboBox)}) {
    box->setStyleSheet(QStringLiteral("QComboBox{border:1px solid #97cfe1;color:#333333;}"
                                      "QComboBox::drop-down {subcontrol-origin: padding;"
                                      "subcontrol-position: top right;width:%1px;}")
                           .arg(box->height()));
  }

  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  // The file may hold empty entries (a trailing CR LF); they are no server.
  QStringList servers = RF_GetCompleterServerList();
  servers.removeAll(QString());
  m_pServerComboBox->addItems(servers);
  m_pServerComboBox->setItemDelegate(new CRF_MenuItemDelegate(m_pServerComboBox));
  m_pServerComboBox->setCurrentText(settings->value(QStringLiteral(LV_KEY_SERVER)).toString());

  m_pLanguageComboBox->setItemDelegate(new CRF_MenuItemDelegate(m_pLanguageComboBox));
  m_pLanguageComboBox->addItem(tr("English"), QStringLiteral("en"));
  m_pLanguageComboBox->addItem(tr("Chinese"), QStringLiteral("zh_CN"));
  // A language the client has no texts for shows English.
  int lang = m_pLanguageComboBox->findData(StoredLang());
  m_pLanguageComboBox->setCurrentIndex(lang < 0 ? 0 : lang);

  QString font = settings->value(QStringLiteral(LV_KEY_DEFAULT_FONT)).toString();
  if (font.isEmpty()) font = DefaultFontName();
  // A family this machine lacks stays the choice: Save must not trade the
  // stored name for whatever the font database substitutes.
  if (m_pFontComboBox->findText(font) < 0) m_pFontComboBox->insertItem(0, font);
  m_pFontComboBox->setCurrentIndex(m_pFontComboBox->findText(font));

  m_pLanguageComboBox->setEditable(false);
  m_pFontComboBox->setEditable(false);
}

void LUMIVOSettingDialog::SetupForm() {
  setObjectName(QStringLiteral("LUMIVOSettingDialog"));
  // A fixed form: the dialog does not grow around it.
  resize(451, 321);
  setMinimumSize(451, 321);
  setMaximumSize(451, 321);
  setWindowTitle(tr("System Setting"));
  QFont formFont(FormFontFamily(), 12);

  m_pRoot = new QWidget(this);
  m_pRoot->setObjectName(QStringLiteral("__tabrix_dialog_root_widget__"));
  m_pRoot->setGeometry(0, 0, 451, 321);
  m_pRoot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_pRoot->setMinimumSize(451, 321);
  m_pRoot->setMaximumSize(451, 321);

  auto label = [&](const char* name, int y, const QString& text) {
    QLabel* l = new QLabel(text, m_pRoot);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(20, y, 101, 32);
    l->setFont(formFont);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  m_pServerLabel = label("label", 20, tr("Server:"));
  m_pLanguageLabel = label("label_2", 90, tr("Language:"));
  m_pFontLabel = label("label_3", 160, tr("Default Font:"));

  m_pServerComboBox = new QComboBox(m_pRoot);
  m_pServerComboBox->setObjectName(QStringLiteral("serverComboBox"));
  m_pServerComboBox->setGeometry(130, 20, 310, 38);
  m_pServerComboBox->setFont(formFont);
  m_pServerComboBox->setEditable(true);

  m_pLanguageComboBox = new QComboBox(m_pRoot);
  m_pLanguageComboBox->setObjectName(QStringLiteral("languageComboBox"));
  m_pLanguageComboBox->setGeometry(130, 90, 310, 38);
  m_pLanguageComboBox->setFont(formFont);

  m_pFontComboBox = new QFontComboBox(m_pRoot);
  m_pFontComboBox->setObjectName(QStringLiteral("defaultFontComboBox"));
  m_pFontComboBox->setGeometry(130, 160, 310, 38);
  m_pFontComboBox->setFont(formFont);
  m_pFontComboBox->setCurrentFont(formFont);

  m_pOkButton = new QPushButton(tr("Save"), m_pRoot);
  m_pOkButton->setObjectName(QStringLiteral("okButton"));
  m_pOkButton->setGeometry(200, 270, 100, 32);
  m_pOkButton->setFont(formFont);
  m_pOkButton->setAutoDefault(true);
  m_pOkButton->setDefault(true);

  m_pCancelButton = new QPushButton(tr("Exit"), m_pRoot);
  m_pCancelButton->setObjectName(QStringLiteral("cancelButton"));
  m_pCancelButton->setGeometry(310, 270, 100, 32);
  m_pCancelButton->setFont(formFont);
  connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);

  for (QPushButton* b : {m_pOkButton, m_pCancelButton})
    b->setStyleSheet(QLatin1String(kButtonStyle));
  QMetaObject::connectSlotsByName(this);
  LumivoReturnFilter::Install(this);
}

void LUMIVOSettingDialog::AdaptSceenForUI() {
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetMinimumSize(m_pRoot);
  RFSA_AdaptWidgetMaximumSize(m_pRoot);
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pRoot, 0, Qt::AlignCenter);
  for (QWidget* w : std::initializer_list<QWidget*>{m_pServerLabel, m_pLanguageLabel, m_pFontLabel,
                                                    m_pOkButton, m_pCancelButton, m_pServerComboBox,
                                                    m_pLanguageComboBox, m_pFontComboBox})
    RFSA_AdaptWidgetGeometry(w);
}

void LUMIVOSettingDialog::keyPressEvent(QKeyEvent* event) {
  if (LV_IsReturnKey(event)) {
    event->ignore();
    return;
  }
  CQV_Dialog::keyPressEvent(event);
}

void LUMIVOSettingDialog::on_okButton_clicked() {
  // Finishes an edit in progress.
  if (m_pServerComboBox->hasFocus()) m_pServerComboBox->clearFocus();
  QString typed = m_pServerComboBox->currentText();
  if (typed.isEmpty()) {
    m_pServerComboBox->setFocus();
    return;
  }
  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  QString server = RF_CorrectServerByUrl(typed);
  m_bServerChanged = server != settings->value(QStringLiteral(LV_KEY_SERVER)).toString();
  settings->setValue(QStringLiteral(LV_KEY_SERVER), server);

  QString lang = m_pLanguageComboBox->currentData().toString();
  m_bLanguageChanged = lang != StoredLang();
  StoreLang(lang);

  QString font = m_pFontComboBox->currentText();
  if (font.isEmpty()) font = DefaultFontName();
  settings->setValue(QStringLiteral(LV_KEY_DEFAULT_FONT), font);
  settings.reset();
  accept();
}
