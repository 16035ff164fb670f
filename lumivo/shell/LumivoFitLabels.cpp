/*
 * Measures each label's text on one line against its contents box and lowers the font until it
 * fits.
 */
#include "LumivoFitLabels.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

bool Fits(const QLabel* label, const QFont& font) {
  QFontMetrics metrics(font);
  return metrics.horizontalAdvance(label->text()) <= label->contentsRect().width();
}

}  // namespace

void LV_FitLabelTexts(QWidget* root) {
  if (!root) return;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // Wrapped text may use several lines, and rich text would be measured with its tags.
    if (label->wordWrap() || label->textFormat() == Qt::RichText) continue;
    QFont font = label->font();
    if (Fits(label, font)) continue;
    qreal size = font.pointSizeF();
    if (size <= 0) continue;  // pixel-sized fonts are left as set
    while (size > 6.0 && !Fits(label, font)) {
      size -= 0.5;
      font.setPointSizeF(size);
    }
    label->setFont(font);
  }
}
