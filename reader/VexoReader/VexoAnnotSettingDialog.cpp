/*
 * Loads the stored annotation settings into two groups of widgets, lets the user change them, and
 * writes them back when Save is clicked. The constructor builds the widgets, connects the slots by
 * name, scales the geometry and then calls Init, in that order, since later steps use names and
 * sizes set earlier. Colours have no field of their own: the swatch drawn on a button is the
 * value, painted by RF_SetButtonColor and read back from a pixel by RF_GetButtonColor. Reset and
 * the colour picker change widgets only, so Cancel leaves the stored settings as they were.
 */
#include "VexoAnnotSettingDialog.h"

#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "framework/base/rf_named_sizes.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"

namespace {

// Shared by all instances of the dialog; while it is empty, PickColor shows the real colour
// dialog.
VexoAnnotSettingDialog::ColorAsker g_ColorAsker;

// Red sits in the low byte, unlike in QRgb, so 0x0000ff is red here and 0x00ffff is red plus
// green.
const unsigned int kRed = 0x0000ff;
const unsigned int kYellow = 0x00ffff;
const char kDefaultFont[] = "宋体";
// Must be one of kStoredSizeNames (it is at index 10), so that SelectFontSize can find its row
// under any interface language.
const char kDefaultSize[] = "五号";

// The names settings files hold, whatever the interface language: the
// sizes in the order RF_GetFontSizeList gives them.
const char* const kStoredSizeNames[] = {"初号", "小初", "一号", "小一", "二号", "小二",
                                        "三号", "小三", "四号", "小四", "五号", "小五",
                                        "六号", "小六", "七号", "八号"};

// The rectangle is in unscaled units; AdaptSceenForUI adapts it later through m_Adapted.
QLabel* NameLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
  QLabel* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(rect);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// T needs a constructor that takes just a parent. The object name matters for the buttons and
// sliders, because connectSlotsByName finds them by it.
template <class T>
T* Make(QWidget* parent, const char* name, const QRect& rect) {
  T* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(rect);
  return w;
}

// The fraction is cut, not rounded: 0.5 gives 50 and 0.999 gives 99.
int Percent(float opacity) { return static_cast<int>(opacity * 100.0f); }

}  // namespace

// Unpacks the low byte as red, so 0x00ffff fills with QColor(255, 255, 0). The swatch takes the
// button's present size, so the button should have its final geometry first.
void RF_SetButtonColor(QPushButton* button, unsigned int color) {
  if (!button) return;
  QPixmap swatch(button->size());
  swatch.fill(QColor(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff));
  button->setIcon(QIcon(swatch));
}

// Returns 0 for a null button or a missing icon, which is the same value as black.
unsigned int RF_GetButtonColor(QPushButton* button) {
  if (!button) return 0;
  QSize size = button->size();
  QImage image = button->icon().pixmap(size, QIcon::Normal, QIcon::Off).toImage();
  if (image.isNull()) return 0;
  QPoint centre(size.width() / 2, size.height() / 2);
  // QIcon may hand back a pixmap smaller than the size asked for, so the button's centre can lie
  // outside the image; the image's own centre is used then.
  if (!image.rect().contains(centre)) centre = image.rect().center();
  QRgb pixel = image.pixel(centre);
  // Repacks with red lowest, the order RF_SetButtonColor takes: a yellow pixel gives 0x00ffff.
  return static_cast<unsigned int>(qRed(pixel)) | (static_cast<unsigned int>(qGreen(pixel)) << 8) |
         (static_cast<unsigned int>(qBlue(pixel)) << 16);
}

// Acts on dialogs already open too, as the asker is read at each click. An empty function brings
// the real dialog back.
void VexoAnnotSettingDialog::SetColorAsker(ColorAsker asker) { g_ColorAsker = std::move(asker); }

VexoAnnotSettingDialog::VexoAnnotSettingDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setObjectName(QStringLiteral("VexoAnnotSettingDialog"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(528, 349);
  setWindowTitle(tr("Annotation Settings"));

  QGroupBox* groupBox = new QGroupBox(tr("General Annotation"), this);
  groupBox->setObjectName(QStringLiteral("groupBox"));
  groupBox->setGeometry(10, 20, 511, 131);
  // The colour labels reach further left than the classic form's: this
  // platform's font is larger.
  label = NameLabel(groupBox, "label", tr("Color:"), QRect(10, 30, 71, 32));
  colorButton = Make<QPushButton>(groupBox, "colorButton", QRect(90, 30, 141, 32));
  label_2 = NameLabel(groupBox, "label_2", tr("Font:"), QRect(240, 30, 61, 32));
  fontComboBox = Make<QFontComboBox>(groupBox, "fontComboBox", QRect(310, 30, 191, 32));
  fontComboBox->setEditable(false);
  label_4 = NameLabel(groupBox, "label_4", tr("Opacity:"), QRect(10, 80, 71, 32));
  opacitySlider = Make<QSlider>(groupBox, "opacitySlider", QRect(90, 80, 101, 32));
  opacitySlider->setOrientation(Qt::Horizontal);
  opacitySlider->setRange(0, 100);
  opacityLabel = Make<QLabel>(groupBox, "opacityLabel", QRect(200, 80, 41, 32));
  opacityLabel->setText(QStringLiteral("100%"));
  label_3 = NameLabel(groupBox, "label_3", tr("Font Size:"), QRect(240, 80, 61, 32));
  fontSizeComboBox = Make<QComboBox>(groupBox, "fontSizeComboBox", QRect(310, 80, 81, 32));

  QGroupBox* groupBox_2 = new QGroupBox(tr("Highlight Annotation"), this);
  groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
  groupBox_2->setGeometry(10, 170, 511, 131);
  label_6 = NameLabel(groupBox_2, "label_6", tr("Color:"), QRect(10, 30, 71, 32));
  colorButton_HL = Make<QPushButton>(groupBox_2, "colorButton_HL", QRect(90, 30, 141, 32));
  label_7 = NameLabel(groupBox_2, "label_7", tr("Opacity:"), QRect(10, 80, 71, 32));
  opacitySlider_HL = Make<QSlider>(groupBox_2, "opacitySlider_HL", QRect(90, 80, 101, 32));
  opacitySlider_HL->setOrientation(Qt::Horizontal);
  opacitySlider_HL->setRange(0, 100);
  opacityLabel_HL = Make<QLabel>(groupBox_2, "opacityLabel_HL", QRect(200, 80, 41, 32));
  opacityLabel_HL->setText(QStringLiteral("100%"));

  resetButton = Make<QPushButton>(this, "resetButton", QRect(70, 310, 100, 32));
  resetButton->setText(tr("System Default"));
  cancelButton = Make<QPushButton>(this, "cancelButton", QRect(254, 310, 100, 32));
  cancelButton->setText(tr("Cancel"));
  saveButton = Make<QPushButton>(this, "saveButton", QRect(360, 310, 100, 32));
  saveButton->setText(tr("Save"));
  // Connected by hand because there is no on_cancelButton_clicked slot; Reset and Save are
  // connected by name below.
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // A widget placed with unscaled numbers must be listed here, or it keeps its unscaled geometry
  // while the rest of the form changes.
  m_Adapted = {groupBox,        label,         colorButton,    label_2,   fontComboBox,
               label_4,         opacitySlider, opacityLabel,   label_3,   fontSizeComboBox,
               groupBox_2,      label_6,       colorButton_HL, label_7,   opacitySlider_HL,
               opacityLabel_HL, resetButton,   cancelButton,   saveButton};
  // Joins on_<object name>_<signal> slots to children that already exist, so it must follow the
  // widgets' creation. Renaming an object or its slot breaks the link at run time, not at compile
  // time.
  QMetaObject::connectSlotsByName(this);
  AdaptSceenForUI();
  RFSA_CenterWidget(this);
  // Done after scaling so that the icon area equals the final button; with the style's default
  // icon size the swatch would show as a small square. Init comes next because it paints swatches
  // from the button's size.
  colorButton->setIconSize(colorButton->size());
  colorButton_HL->setIconSize(colorButton_HL->size());
  Init();
}

// setFixedSize made the minimum and maximum equal, and Qt holds a resize within them, so both
// limits are adapted before the size itself.
void VexoAnnotSettingDialog::AdaptSceenForUI() {
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  for (QWidget* w : m_Adapted) RFSA_AdaptWidgetGeometry(w);
}

// Falls back to the built-in defaults when there is no application or settings object, so the form
// is filled either way.
void VexoAnnotSettingDialog::Init() {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  unsigned int color = setting ? setting->GetColor("app.annot.common.color", kRed) : kRed;
  RF_SetButtonColor(colorButton, color);
  int opacity = Percent(setting ? setting->GetFloat("app.annot.common.opacity", 1.0f) : 1.0f);
  opacitySlider->setValue(opacity);
  // Set by hand because a slider signals only a change: with a stored opacity of 0 it is already
  // at 0, no slot runs, and the label would still read 100%.
  opacityLabel->setText(QString::asprintf("%d%%", opacity));
  vx_string font = setting ? setting->GetUTF8String("app.annot.common.font", kDefaultFont)
                           : vx_string(kDefaultFont);
  fontComboBox->setCurrentFont(QFont(QString::fromUtf8(font.c_str())));
  InitializeFontSizeComboBox(setting);
  color = setting ? setting->GetColor("app.annot.highlight.color", kYellow) : kYellow;
  RF_SetButtonColor(colorButton_HL, color);
  opacity = Percent(setting ? setting->GetFloat("app.annot.highlight.opacity", 1.0f) : 1.0f);
  opacitySlider_HL->setValue(opacity);
  opacityLabel_HL->setText(QString::asprintf("%d%%", opacity));
}

// The stored name as the current language names it; else as one of the
// stored Chinese names (files hold those whatever language was loaded).
void VexoAnnotSettingDialog::SelectFontSize(const QString& name) {
  // A file holding 五号 under an English interface finds no such text in the box; the name is at
  // index 10 of kStoredSizeNames, so row 10 is chosen. This rests on the box and the table having
  // the same order. A name unknown to both selects row 0.
  int index = fontSizeComboBox->findText(name, Qt::MatchExactly);
  if (index < 0) {
    const int count = int(sizeof kStoredSizeNames / sizeof kStoredSizeNames[0]);
    for (int i = 0; i < count && i < fontSizeComboBox->count(); ++i)
      if (name == QString::fromUtf8(kStoredSizeNames[i])) index = i;
  }
  fontSizeComboBox->setCurrentIndex(index < 0 ? 0 : index);
}

// Fills the box before selecting, since SelectFontSize searches its rows. Items are appended
// without clearing, so a second call would list the sizes twice.
void VexoAnnotSettingDialog::InitializeFontSizeComboBox(CRF_Setting* setting) {
  QStringList names;
  vx_array_tmpl<float> sizes;
  RF_GetFontSizeList(names, sizes);
  for (int i = 0; i < names.size(); ++i)
    fontSizeComboBox->addItem(names[i], QVariant(static_cast<double>(sizes[i])));
  vx_string stored = setting ? setting->GetUTF8String("app.annot.common.fontsize", kDefaultSize)
                             : vx_string(kDefaultSize);
  SelectFontSize(QString::fromUtf8(stored.c_str()));
}

// The picker starts from the colour on the button, and an invalid answer leaves that swatch
// untouched.
void VexoAnnotSettingDialog::PickColor(QPushButton* button) {
  unsigned int current = RF_GetButtonColor(button);
  QColor initial(current & 0xff, (current >> 8) & 0xff, (current >> 16) & 0xff);
  QColor chosen =
      g_ColorAsker ? g_ColorAsker(initial) : RF_ColorDialog_GetColor(GetReader(), initial);
  if (!chosen.isValid()) return;
  // Packs red lowest: red 255, green 128, blue 0 becomes 0x0080ff.
  RF_SetButtonColor(button, static_cast<unsigned int>(chosen.red()) |
                                (static_cast<unsigned int>(chosen.green()) << 8) |
                                (static_cast<unsigned int>(chosen.blue()) << 16));
}

void VexoAnnotSettingDialog::on_colorButton_clicked() { PickColor(colorButton); }
void VexoAnnotSettingDialog::on_colorButton_HL_clicked() { PickColor(colorButton_HL); }

// Runs for setValue calls as well as for dragging, so the label follows Init and Reset too.
void VexoAnnotSettingDialog::on_opacitySlider_valueChanged(int value) {
  opacityLabel->setText(QString::asprintf("%d%%", value));
}

void VexoAnnotSettingDialog::on_opacitySlider_HL_valueChanged(int value) {
  opacityLabel_HL->setText(QString::asprintf("%d%%", value));
}

// Changes the form alone; the stored settings keep their values until Save.
void VexoAnnotSettingDialog::on_resetButton_clicked() {
  RF_SetButtonColor(colorButton, kRed);
  opacitySlider->setValue(100);
  opacityLabel->setText(QStringLiteral("100%"));
  fontComboBox->setCurrentFont(QFont(QString::fromUtf8(kDefaultFont)));
  SelectFontSize(QString::fromUtf8(kDefaultSize));
  RF_SetButtonColor(colorButton_HL, kYellow);
  opacitySlider_HL->setValue(100);
  opacityLabel_HL->setText(QStringLiteral("100%"));
}

// Without a settings object nothing is stored, yet the dialog still closes as accepted.
void VexoAnnotSettingDialog::on_saveButton_clicked() {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* setting = app ? app->GetSetting() : nullptr;
  if (setting) {
    setting->SetColor("app.annot.common.color", RF_GetButtonColor(colorButton));
    // The inverse of Percent: 75 is stored as 0.75, which Init reads back as 75.
    setting->SetFloat("app.annot.common.opacity", opacitySlider->value() / 100.0f);
    setting->SetUTF8String("app.annot.common.font",
                           vx_string(fontComboBox->currentText().toUtf8().constData()));
    // The stored Chinese name of the chosen size, so the file reads the same
    // under any interface language.
    int index = fontSizeComboBox->currentIndex();
    const int count = int(sizeof kStoredSizeNames / sizeof kStoredSizeNames[0]);
    // Row 10 is stored as 五号 whatever text it shows. A row beyond the table has no stored name, so
    // its visible text is kept instead.
    QString size = index >= 0 && index < count ? QString::fromUtf8(kStoredSizeNames[index])
                                               : fontSizeComboBox->currentText();
    setting->SetUTF8String("app.annot.common.fontsize", vx_string(size.toUtf8().constData()));
    setting->SetColor("app.annot.highlight.color", RF_GetButtonColor(colorButton_HL));
    setting->SetFloat("app.annot.highlight.opacity", opacitySlider_HL->value() / 100.0f);
    // Called once, after all six values are set.
    setting->Save(1);
  }
  accept();
}
