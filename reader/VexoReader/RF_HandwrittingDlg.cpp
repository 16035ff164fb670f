#include "RF_HandwrittingDlg.h"

#include <math.h>

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "InkAnnot/CRF_PSIWidget.h"
#include "PFF_Handwriting.h"
#include "VexoSmallDialogs.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_dib.h"

namespace {

std::function<void(RF_HandwrittingDlg*)>& ShownHook() {
  static std::function<void(RF_HandwrittingDlg*)> hook;
  return hook;
}

// Rounded half away from zero, as the canvas size is.
int RoundAway(float v) { return (int)lroundf(v); }

}  // namespace

RF_HandwrittingDlg::RF_HandwrittingDlg(CRF_Reader* reader, const pdf_rect& rect, float fontSize,
                                       int multiLine, vx_dib* current, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  float w = RFSA_AdaptWidth(5.0f * (rect.right - rect.left));
  float h = RFSA_AdaptHeight(5.0f * (rect.top - rect.bottom));
  if (fabsf(w) < 0.001f) w = RFSA_AdaptWidth(187.5f);
  if (fabsf(h) < 0.001f) h = RFSA_AdaptHeight(187.5f);
  // Negative sizes (a rectangle given upside down) would make no canvas.
  w = fabsf(w);
  h = fabsf(h);

  float scale = 1.0f;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const float roomW = (float)(area.width() - 32), roomH = (float)(area.height() - 79);
    if (roomW > 0 && roomH > 0 && (w > roomW || h > roomH)) {
      if (w / roomW > h / roomH) {
        scale = roomW / w;
        w = roomW;
        h *= scale;
      } else {
        scale = roomH / h;
        h = roomH;
        w *= scale;
      }
    }
  }
  // The float form of the adaptation, as the canvas size uses: the whole
  // number (5 for 5.2) would give a resolution that no longer maps the
  // picture onto the field on an adapted screen.
  m_fPixelsPerPoint = RFSA_AdaptWidth(5.0f) * scale;

  float rowHeight = multiLine ? fontSize : rect.top - rect.bottom;
  // A font size of 0 means automatic: one row per field height.
  if (fabsf(rowHeight) < 0.001f) rowHeight = rect.top - rect.bottom;

  const int canvasW = RoundAway(w), canvasH = RoundAway(h);
  const int barH = RFSA_AdaptHeight(31);
  QWidget* root = VX_MakeDialogRoot(this, QSize(canvasW, canvasH + barH));
  setFixedSize(canvasW, canvasH + barH);

  m_pCanvas = new CRF_PSIWidget(root);
  m_pCanvas->setFixedSize(canvasW, canvasH);
  m_pCanvas->SetInkDiameter((int)m_fPixelsPerPoint);
  m_pCanvas->SetMultiLine(multiLine);
  m_pCanvas->SetRowHeightAndScale(rowHeight, m_fPixelsPerPoint);
  m_pCanvas->SetOriginImage(current);

  QWidget* bar = new QWidget(root);
  bar->setFixedHeight(barH);
  QHBoxLayout* row = new QHBoxLayout(bar);
  row->setSpacing(RFSA_AdaptWidth(6));
  row->setContentsMargins(RFSA_AdaptWidth(6), 0, 0, 0);
  m_pMessage = new QLabel(bar);
  m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pMessage->setFont(QFont(QStringLiteral("SimSun"), 9));
  m_pMessage->setFixedHeight(barH);
  row->addWidget(m_pMessage);
  row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pClearButton = new QPushButton(tr("Clear"), bar);
  m_pCompleteButton = new QPushButton(tr("Complete"), bar);
  m_pCancelButton = new QPushButton(tr("Cancel"), bar);
  m_pCompleteButton->setDefault(true);
  row->addWidget(m_pClearButton);
  row->addWidget(m_pCompleteButton);
  row->addWidget(m_pCancelButton);
  connect(m_pClearButton, &QPushButton::clicked, this, &RF_HandwrittingDlg::clear_pressed);
  connect(m_pCompleteButton, &QPushButton::clicked, this, &RF_HandwrittingDlg::complete_pressed);
  connect(m_pCancelButton, &QPushButton::clicked, this, &RF_HandwrittingDlg::cancel_pressed);

  QVBoxLayout* column = new QVBoxLayout(root);
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_pCanvas);
  column->addWidget(bar);

  setWindowTitle(tr("Scale ratio: %1").arg(QString::number(m_fPixelsPerPoint, 'g', 6)));
  RFSA_CenterWidget(this);
  if (reader && reader->m_bDisableClearHandwriting) m_pClearButton->hide();
}

RF_HandwrittingDlg::~RF_HandwrittingDlg() {}

vx_dib* RF_HandwrittingDlg::AquireHandwrittingImage(float& xdpi, float& ydpi) {
  xdpi = ydpi = 72.0f * m_fPixelsPerPoint;
  vx_dib* layer = m_pCanvas->GetCanvas();
  return layer ? layer->Clone() : nullptr;
}

int RF_HandwrittingDlg::IsModified() const { return m_pCanvas->IsModified(); }

int RF_HandwrittingDlg::IsCleared() const { return m_pCanvas->IsCleared(); }

void RF_HandwrittingDlg::clear_pressed() { m_pCanvas->Clear(); }

void RF_HandwrittingDlg::complete_pressed() { accept(); }

void RF_HandwrittingDlg::cancel_pressed() { reject(); }

void RF_HandwrittingDlg::showMessage(const QString& message) { m_pMessage->setText(message); }

void RF_HandwrittingDlg::showImage(const QImage& image) {
  if (image.isNull()) return;
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // Its size in points at 72 dpi; a picture without a resolution is taken
  // at 72 dpi rather than divided by nothing.
  const double dpiX = argb.dotsPerMeterX() > 0 ? argb.dotsPerMeterX() / 39.37008 : 72.0;
  const double dpiY = argb.dotsPerMeterY() > 0 ? argb.dotsPerMeterY() / 39.37008 : 72.0;
  const int pw = qMax(1, (int)(argb.width() / dpiX * 72.0));
  const int ph = qMax(1, (int)(argb.height() / dpiY * 72.0));
  QImage sized = argb.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
  vx_dib picture;
  if (!picture.Create(sized.width(), sized.height(), VX_DIB_Argb,
                      const_cast<uint8_t*>(sized.constBits()), sized.bytesPerLine()))
    return;
  m_pCanvas->SetImage(&picture);
}

vx_dib* RF_ShowHandwrittingDialog(CRF_Reader* reader, QWidget* parent, const pdf_rect& rect,
                                  float fontSize, int multiLine, int flatten, vx_dib* current,
                                  int& cleared, float& xdpi, float& ydpi) {
  RF_HandwrittingDlg dialog(reader, rect, fontSize, multiLine, current, parent);
  if (ShownHook()) {
    const std::function<void(RF_HandwrittingDlg*)> hook = ShownHook();
    QTimer::singleShot(0, &dialog, [&dialog, hook]() { hook(&dialog); });
  }
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  if (!dialog.IsModified() || !dialog.GetCanvas()->GetCanvas()) {
    if (current && dialog.IsCleared()) cleared = 1;
    return nullptr;
  }
  vx_dib* picture = dialog.AquireHandwrittingImage(xdpi, ydpi);
  if (picture && flatten && picture->HasAlpha()) {
    vx_dib* flat = new vx_dib;
    if (flat->Create(picture->GetWidth(), picture->GetHeight(), VX_DIB_Rgb)) {
      flat->Clear(0xFFFFFFFF);
      flat->CompositeBitmap(0, 0, picture->GetWidth(), picture->GetHeight(), picture, 0, 0);
      delete picture;
      picture = flat;
    } else {
      // No memory for the flattened copy: nothing rather than a picture
      // with the transparency the caller asked to lose.
      delete flat;
      delete picture;
      picture = nullptr;
    }
  }
  return picture;
}

void RF_InstallHandwrittingDialog() { RF_SetHandwritingDialog(RF_ShowHandwrittingDialog); }

void RF_SetHandwrittingDlgShownHook(std::function<void(RF_HandwrittingDlg*)> hook) {
  ShownHook() = std::move(hook);
}
