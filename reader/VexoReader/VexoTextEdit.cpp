#include "VexoTextEdit.h"

#include <QImage>
#include <QMouseEvent>
#include <QUrl>

QVariant VexoRichTextDocument::DecodeDataUrl(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) return QVariant();
  const QByteArray text = url.toString(QUrl::FullyEncoded).toLatin1().mid(5);
  const int comma = text.indexOf(',');
  if (comma < 0) return QVariant();
  const QByteArray header = text.left(comma);
  const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
  const bool base64 = header.toLower().endsWith(";base64");
  return base64 ? QByteArray::fromBase64(payload) : payload;
}

QVariant VexoRichTextDocument::loadResource(int type, const QUrl& name) {
  QVariant data = DecodeDataUrl(name);
  if (!data.isNull() || type != QTextDocument::ImageResource) return data;
  // An image left unanswered would be read from the named file by Qt's
  // image handler itself: a refused one is answered with a transparent dot.
  QImage none(1, 1, QImage::Format_ARGB32);
  none.fill(Qt::transparent);
  return none;
}

VexoTextEdit::VexoTextEdit(QWidget* parent) : QTextEdit(parent) {
  setDocument(new VexoRichTextDocument(this));
}

void VexoTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // The page wants the field, not a word of it.
  event->accept();
  emit rtfEditorDoubleClicked();
}
