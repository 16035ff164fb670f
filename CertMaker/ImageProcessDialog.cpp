/*
 * Lets the user crop, scale and recolour a seal mask, and accepts it only when its BMP form fits
 * in 4096 bytes. Three pictures carry the state: the original for recovery, the working one that
 * scaling starts from, and the current one that is shown and measured. Each change of picture ends
 * in UpdateImage, which encodes it again and sets the warning, the Apply button and the view. The
 * DPI field links the pixel fields to the centimetre fields.
 */
#include "ImageProcessDialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ImageProcessWidget.h"

namespace {

QString TrForm(const char* text) {
  return QCoreApplication::translate("ImageProcessDialogClass", text);
}

QString Centimetres(float value) { return revised_text(QString::number(value, 'g', 6)); }
QString Whole(int value) { return revised_text(QString::number(value)); }

// Adding 0.5 before the cut to int rounds to the nearest: 96 dpi gives 3779.53, kept as 3780 dots
// per metre, and 3780 turns back into 96.
int DpmOfDpi(int dpi) { return static_cast<int>(static_cast<float>(dpi) * 39.37008f + 0.5f); }
int DpiOfDpm(int dpm) { return static_cast<int>(static_cast<float>(dpm) / 39.37008f + 0.5f); }
// With a null picture both arguments are 0 and the result is nan, which revised_text turns into a
// blank field.
float CmOfPixels(int pixels, int dpm) {
  return static_cast<float>(pixels) * 100.0f / static_cast<float>(dpm);
}
// At 3780 dots per metre, 5 cm is 189 pixels.
int PixelsOfCm(double cm, int dpm) { return static_cast<int>(cm * dpm / 100.0 + 0.5); }

// Returns only the edit; the box owns all three widgets. The edit's object name must match the
// slot that serves it.
QLineEdit* Row(QGroupBox* box, int y, const char* name, const char* label, const char* labelName,
               const char* unit, const char* unitName) {
  QLabel* left = new QLabel(TrForm(label), box);
  left->setObjectName(QLatin1String(labelName));
  left->setGeometry(10, y, 70, 31);
  left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QLineEdit* edit = new QLineEdit(box);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(100, y, 141, 31);
  QLabel* right = new QLabel(TrForm(unit), box);
  right->setObjectName(QLatin1String(unitName));
  right->setGeometry(260, y, 95, 31);
  right->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return edit;
}

}  // namespace

QString revised_text(const QString& text) {
  return text == QLatin1String("0") || text == QLatin1String("nan") ? QString() : text;
}

QByteArray image_to_image_data(const QImage& image) {
  QByteArray data;
  if (image.isNull()) return data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return data;
}

ImageProcessDialog::ImageProcessDialog(QWidget* parent) : QDialog(parent) {
  BuildForm();
  // Slots are found by object name, so the widgets must exist by now. The colour list was filled
  // before this connection, so its first index change does not reach the handler.
  QMetaObject::connectSlotsByName(this);
  connect(m_pView, &ImageProcessWidget::selectionChanged, this,
          &ImageProcessDialog::on_imageProcessWidget_selectionChanged);
  QPalette palette = m_pTips->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, Qt::red);
  m_pTips->setPalette(palette);
  m_pCrop->setEnabled(false);
  m_pApply->setEnabled(false);
}

ImageProcessDialog::~ImageProcessDialog() = default;

void ImageProcessDialog::BuildForm() {
  setObjectName(QStringLiteral("ImageProcessDialogClass"));
  setWindowTitle(TrForm("Seal Mask Processing"));
  setFixedSize(940, 617);
  QFrame* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("imageProcessFrame"));
  frame->setGeometry(380, 20, 540, 540);
  frame->setFrameShape(QFrame::StyledPanel);
  QHBoxLayout* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(1, 1, 1, 1);
  m_pView = new ImageProcessWidget(frame);
  m_pView->setObjectName(QStringLiteral("imageProcessWidget"));
  layout->addWidget(m_pView);

  // Created after the frame, the label is stacked above it and shows over the lower part of the
  // picture.
  m_pTips = new QLabel(this);
  m_pTips->setObjectName(QStringLiteral("imageTipsLabel"));
  m_pTips->setGeometry(370, 490, 561, 60);
  QFont font = m_pTips->font();
  font.setPointSize(12);
  m_pTips->setFont(font);
  m_pTips->setAlignment(Qt::AlignCenter);

  QGroupBox* sample = new QGroupBox(TrForm("Sample Size"), this);
  sample->setObjectName(QStringLiteral("groupBox_2"));
  sample->setGeometry(20, 20, 341, 141);
  m_pPixelWidth = Row(sample, 40, "logicalWidthLineEdit", "Width", "label", "pixel", "label_2");
  m_pPixelHeight =
      Row(sample, 90, "logicalHeightLineEdit", "Height", "label_3", "pixel", "label_4");
  QGroupBox* physical = new QGroupBox(TrForm("Physical Size"), this);
  physical->setObjectName(QStringLiteral("groupBox_3"));
  physical->setGeometry(20, 180, 341, 181);
  m_pCmWidth = Row(physical, 40, "physicalWidthLineEdit", "Width", "label_6", "cm", "label_7");
  m_pCmHeight = Row(physical, 90, "physicalHeightLineEdit", "Height", "label_8", "cm", "label_5");
  m_pDpi = Row(physical, 140, "dpiLineEdit", "DPI", "label_9", "pixels/inch", "label_10");
  QGroupBox* other = new QGroupBox(TrForm("Other"), this);
  other->setObjectName(QStringLiteral("groupBox_4"));
  other->setGeometry(20, 380, 341, 91);
  QLabel* colorLabel = new QLabel(TrForm("Color"), other);
  colorLabel->setObjectName(QStringLiteral("label_12"));
  colorLabel->setGeometry(10, 40, 70, 31);
  colorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pColor = new QComboBox(other);
  m_pColor->setObjectName(QStringLiteral("imageColorComboBox"));
  m_pColor->setGeometry(100, 40, 141, 31);
  m_pColor->addItems({TrForm("Black"), TrForm("Red")});

  auto button = [this](const char* name, const char* text, int x) {
    QPushButton* b = new QPushButton(TrForm(text), this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 580, 93, 28);
    // Otherwise Enter in one of the edits could press an auto-default button of the dialog, such
    // as Crop.
    b->setAutoDefault(false);
    return b;
  };
  m_pCrop = button("cropPushButton", "Crop", 50);
  m_pRestore = button("restorePushButton", "Recover", 170);
  m_pApply = button("applyPushButton", "Apply", 650);
  m_pCancel = button("cancelPushButton", "Cancel", 770);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ImageProcessDialog::SetOriginalImage(const QImage& image) {
  m_Original = image;
  m_Working = image;
  UpdateImage(image);
  FillFields();
}

// A null picture is valid input: it clears the warning and turns Apply off. A 1-bit picture of 160
// by 160 takes 20 bytes a row, 3200 plus a small header, and passes; at 24 bits it takes 76800 and
// does not.
void ImageProcessDialog::UpdateImage(const QImage& image) {
  m_Current = image;
  m_Data = image_to_image_data(image);
  m_pTips->setText(
      m_Data.size() > 4096
          ? QCoreApplication::translate("CertMaker", "Seal mask size exceed 4K! Please process!")
          : QString());
  // A null picture or one too large for a request is never handed back.
  m_pApply->setEnabled(!m_Data.isEmpty() && m_Data.size() <= 4096);
  m_pView->UpdateImage(image);
}

// Reads m_Current, so UpdateImage has to run first. Setting the texts does not start the edit
// handlers, because textEdited is sent only for the user's own edits.
void ImageProcessDialog::FillFields() {
  int dpm = m_Current.dotsPerMeterX();
  m_pPixelWidth->setText(Whole(m_Current.width()));
  m_pPixelHeight->setText(Whole(m_Current.height()));
  m_pCmWidth->setText(Centimetres(CmOfPixels(m_Current.width(), dpm)));
  m_pCmHeight->setText(Centimetres(CmOfPixels(m_Current.height(), dpm)));
  m_pDpi->setText(Whole(DpiOfDpm(dpm)));
}

int ImageProcessDialog::DpmOfDpiField() const { return DpmOfDpi(m_pDpi->text().toInt()); }

// Scales from m_Working, not from the last result, so typing 1, 12, 120 does not lose detail on
// the way. With a working picture of 200 by 100, a width of 50 gives 25.5 for the other side, cut
// to 25.
void ImageProcessDialog::ScaleTo(int size, bool byWidth, int dpm, int* otherSide) {
  int baseMain = byWidth ? m_Working.width() : m_Working.height();
  int baseOther = byWidth ? m_Working.height() : m_Working.width();
  int other = baseMain > 0
                  ? static_cast<int>(static_cast<float>(baseOther) * static_cast<float>(size) /
                                         static_cast<float>(baseMain) +
                                     0.5f)
                  : 0;
  *otherSide = other;
  // Stays null when a side is 0 or over 10000, which turns Apply off; m_Working is untouched, so
  // the next usable number brings a picture back. The other side is reported even then: width
  // 30000 on a 200 by 100 picture gives 15000.
  QImage scaled;
  if (size > 0 && other > 0 && size <= 10000 && other <= 10000 && !m_Working.isNull()) {
    scaled = byWidth ? m_Working.scaledToWidth(size, Qt::FastTransformation)
                     : m_Working.scaledToHeight(size, Qt::FastTransformation);
    if (dpm > 0) {
      scaled.setDotsPerMeterX(dpm);
      scaled.setDotsPerMeterY(dpm);
    }
  }
  UpdateImage(scaled);
}

void ImageProcessDialog::on_logicalWidthLineEdit_textEdited(QString text) {
  int dpm = DpmOfDpiField();
  int width = text.toInt(), h = 0;
  ScaleTo(width, true, dpm, &h);
  // The scaled picture's real height wins; the computed one stands in when no picture was made.
  int shown = m_Current.height() != 0 ? m_Current.height() : h;
  m_pPixelHeight->setText(Whole(shown));
  m_pCmWidth->setText(Centimetres(CmOfPixels(width, dpm)));
  m_pCmHeight->setText(Centimetres(CmOfPixels(shown, dpm)));
}

void ImageProcessDialog::on_logicalHeightLineEdit_textEdited(QString text) {
  int dpm = DpmOfDpiField();
  int height = text.toInt(), w = 0;
  ScaleTo(height, false, dpm, &w);
  int shown = m_Current.width() != 0 ? m_Current.width() : w;
  m_pPixelWidth->setText(Whole(shown));
  m_pCmWidth->setText(Centimetres(CmOfPixels(shown, dpm)));
  m_pCmHeight->setText(Centimetres(CmOfPixels(height, dpm)));
}

void ImageProcessDialog::on_physicalWidthLineEdit_textEdited(QString text) {
  int dpm = DpmOfDpiField();
  int width = PixelsOfCm(text.toDouble(), dpm), h = 0;
  ScaleTo(width, true, dpm, &h);
  int shown = m_Current.height() != 0 ? m_Current.height() : h;
  m_pPixelWidth->setText(Whole(width));
  m_pPixelHeight->setText(Whole(shown));
  m_pCmHeight->setText(Centimetres(CmOfPixels(shown, dpm)));
}

void ImageProcessDialog::on_physicalHeightLineEdit_textEdited(QString text) {
  int dpm = DpmOfDpiField();
  int height = PixelsOfCm(text.toDouble(), dpm), w = 0;
  ScaleTo(height, false, dpm, &w);
  int shown = m_Current.width() != 0 ? m_Current.width() : w;
  m_pPixelHeight->setText(Whole(height));
  m_pPixelWidth->setText(Whole(shown));
  m_pCmWidth->setText(Centimetres(CmOfPixels(shown, dpm)));
}

// Keeps the physical width and changes the pixel count: 5 cm goes from 189 pixels at 96 dpi to 394
// at 200. A blank field means density 0 and no picture, but the centimetre fields stay, so the
// next number can bring it back.
void ImageProcessDialog::on_dpiLineEdit_textEdited(QString text) {
  int dpm = DpmOfDpi(text.toInt());
  int width = PixelsOfCm(m_pCmWidth->text().toDouble(), dpm), h = 0;
  ScaleTo(width, true, dpm, &h);
  m_pPixelWidth->setText(Whole(width));
  m_pPixelHeight->setText(Whole(m_Current.height() != 0 ? m_Current.height() : h));
}

void ImageProcessDialog::on_imageColorComboBox_currentIndexChanged(int index) {
  QRgb ink = index == 1 ? 0xFFFF0000u : 0xFF000000u;
  // Both pictures are changed so that later scalings from m_Working keep the ink. Only palette
  // entry 1 is set; a picture without a palette stays as it is.
  for (QImage* image : {&m_Working, &m_Current})
    if (image->colorCount() >= 2) image->setColor(1, ink);
  UpdateImage(m_Current);
}

void ImageProcessDialog::on_imageProcessWidget_selectionChanged(QRect select_rect) {
  // QRect edges are inclusive, so left 5 and right 16 count as 12 pixels. One side of 12 is enough
  // to enable Crop.
  m_pCrop->setEnabled(select_rect.right() - select_rect.left() + 1 >= 12 ||
                      select_rect.bottom() - select_rect.top() + 1 >= 12);
}

void ImageProcessDialog::on_cropPushButton_clicked() {
  if (!m_pView->CanCrop()) return;
  // The crop becomes the new base for scaling; m_Original is kept, so Recover can still undo it.
  m_Working = m_pView->CropImage();
  UpdateImage(m_Working);
  FillFields();
}

void ImageProcessDialog::on_restorePushButton_clicked() {
  m_Working = m_Original;
  UpdateImage(m_Working);
  FillFields();
}

void ImageProcessDialog::on_applyPushButton_clicked() {
  // Repeats the limit from UpdateImage, so acceptance does not rest on the button's state alone;
  // exactly 4096 bytes still passes.
  if (m_Data.isEmpty() || m_Data.size() > 4096) return;
  accept();
}
