/*
 * Converts handwriting bitmaps to JPEG data URLs, draws a line of text along their bottom edge,
 * and passes requests for new writing to one installed dialog. Both bitmap functions work on a
 * QImage copy filled through GetPixel, so the stamp has to be copied back into the bitmap. The
 * dialog pointer is shared by the whole process and starts out null.
 */
#include "PFF_Handwriting.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "vx/vx_dib.h"

namespace {

RF_HandwritingDialogFunc g_Dialog = nullptr;

// Callers check for a null or empty bitmap first; nothing is checked here.
QImage ToImage(vx_dib* dib) {
  QImage image(dib->GetWidth(), dib->GetHeight(), QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); y++) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); x++) row[x] = dib->GetPixel(x, y);
  }
  return image;
}

}  // namespace

vx_string RF_DIBToImageJpegBase64(vx_dib* dib) {
  if (!dib || dib->GetWidth() <= 0 || dib->GetHeight() <= 0) return vx_string();
  // JPEG has no alpha: what is transparent shows as white paper.
  QImage flat(dib->GetWidth(), dib->GetHeight(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is encoded.
    QPainter painter(&flat);
    painter.drawImage(0, 0, ToImage(dib));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!flat.save(&buffer, "JPEG", 90)) return vx_string();
  const QByteArray text = "data:image/jpeg;base64," + bytes.toBase64();
  return vx_string(text.constData(), text.size());
}

void RF_AddSignDateForHandwriting(vx_dib* dib, float, float ydpi, const vx_string& text) {
  if (!dib || dib->GetWidth() <= 0 || dib->GetHeight() <= 0 || text.IsEmpty() || ydpi <= 0) return;
  QImage image = ToImage(dib);
  {
    QPainter painter(&image);
    QFont font(QStringLiteral("Helvetica"));
    // Points become pixels at 72 points per inch: at 144 dpi, 10.5 * 144 / 72 gives 21 pixels. The
    // lower bound matters at tiny resolutions, where rounding gives 0 and Qt wants a positive
    // size.
    font.setPixelSize(qMax(1, qRound(ydpi * 10.5f / 72.0f)));
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    const QString line = QString::fromUtf8(text.c_str());
    const QFontMetrics metrics(font);
    // Centred; a text wider than the picture starts left of it and is cut
    // on both sides.
    const int x = (image.width() - metrics.horizontalAdvance(line)) / 2;
    painter.drawText(QPoint(x, image.height() - metrics.descent()), line);
  }
  for (int row = 0; row < image.height(); row++) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int col = 0; col < image.width(); col++) dib->SetPixel(col, row, line[col]);
  }
}

void RF_SetHandwritingDialog(RF_HandwritingDialogFunc dialog) { g_Dialog = dialog; }

vx_dib* RF_AquireHandwrittingDialog(CRF_Reader* reader, QWidget* parent, const pdf_rect& rect,
                                    float fontSize, int multiLine, int flatten, vx_dib* current,
                                    int& cleared, float& xdpi, float& ydpi) {
  cleared = 0;
  // 72 dots per inch when the dialog reports none.
  xdpi = ydpi = 72;
  // The outputs are already set here, so the caller reads defined values without a dialog too.
  if (!g_Dialog) return nullptr;
  return g_Dialog(reader, parent, rect, fontSize, multiLine, flatten, current, cleared, xdpi, ydpi);
}
