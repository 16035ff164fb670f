/*
 * Reads a picture upright, maps a mark on the screen to its pixels, and either returns the cut
 * part as bytes or writes the result over the file. The mapping works on the upright size, so each
 * function reads through the same helper first. The file on disk is the only state: successive
 * edits build on each other.
 */
#include "capture_image.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

namespace {

// Gives a null image for an empty path, a folder, a missing file or undecodable content; callers
// test only for that. The auto transform applies the stored orientation, so width and height are
// those the user sees.
QImage ReadUpright(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return QImage();
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

bool WriteInPlace(const QImage& image, const QString& path) {
  QImageWriter writer(path);
  return writer.write(image);
}

// The closing brace belongs here because the log lines supply the opening one.
QString RectText(const QRectF& rect) {
  return QStringLiteral("%1, %2, %3, %4}")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

}  // namespace

bool RF_MapClientRectToImage(int width, int height, const QRectF& client, const QRectF& selected,
                             QRect& pixels) {
  const double cw = client.width();
  const double ch = client.height();
  // Without area on either side there is no scale to map by (and its
  // inverse would be infinite).
  if (width <= 0 || height <= 0 || !(cw > 0) || !(ch > 0)) return false;
  float scale;
  int drawnWidth;
  int drawnHeight;
  // The smaller ratio wins, so the whole picture fits. A 4000 x 3000 picture in an 800 x 800
  // client gets scale 0.2 and is drawn 800 x 600 at (0, 100). A mark at (100, 150) of 200 x 100
  // then maps to pixel (500, 250) with 1000 x 500.
  if (cw / width > ch / height) {
    scale = static_cast<float>(ch / height);
    drawnWidth = static_cast<int>(width * scale + 0.5);
    drawnHeight = static_cast<int>(ch);
  } else {
    scale = static_cast<float>(cw / width);
    drawnWidth = static_cast<int>(cw);
    drawnHeight = static_cast<int>(height * scale + 0.5);
  }
  // A tiny ratio can become zero when narrowed to float.
  if (!(scale > 0)) return false;
  const double x0 = (cw - drawnWidth) * 0.5;
  const double y0 = (ch - drawnHeight) * 0.5;
  QRectF drawn(x0, y0, drawnWidth, drawnHeight);
  QRectF hit = drawn.intersected(selected);
  qDebug().noquote() << "final_page_rect: {" << RectText(drawn);
  qDebug().noquote() << "clipped_image_rect: {" << RectText(hit);
  if (hit.width() <= 0 || hit.height() <= 0) return false;
  const float k = 1.0f / scale;
  QRect mapped(static_cast<int>((hit.x() - x0) * k), static_cast<int>((hit.y() - y0) * k),
               static_cast<int>(hit.width() * k), static_cast<int>(hit.height() * k));
  // Rounding may reach one pixel past the picture's edge.
  mapped = mapped.intersected(QRect(0, 0, width, height));
  // A mark thinner than one pixel is truncated to nothing: at scale 2, a width of 1 gives 0.
  if (mapped.isEmpty()) return false;
  pixels = mapped;
  return true;
}

bool RF_GetClippedImageFileData(const QString& path, const QRectF& clientRect,
                                const QRectF& selectedRect, QByteArray& data) {
  qDebug().noquote() << "client_rect: {" << RectText(clientRect);
  qDebug().noquote() << "selected_rect: {" << RectText(selectedRect);
  QImage image = ReadUpright(path);
  if (image.isNull()) return false;
  QRect pixels;
  if (!RF_MapClientRectToImage(image.width(), image.height(), clientRect, selectedRect, pixels))
    return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A buffer has no file name to take the format from, so it is named.
  if (!image.copy(pixels).save(&buffer, "JPG")) return false;
  data = bytes;
  return true;
}

bool RF_ClipImageFile(const QString& path, const QRectF& clientRect, const QRectF& selectedRect) {
  QImage image = ReadUpright(path);
  if (image.isNull()) return false;
  QRect pixels;
  if (!RF_MapClientRectToImage(image.width(), image.height(), clientRect, selectedRect, pixels))
    return false;
  return WriteInPlace(image.copy(pixels), path);
}

bool RF_RewriteImageUpright(const QString& path) {
  QImage image = ReadUpright(path);
  if (image.isNull()) return false;
  return WriteInPlace(image, path);
}

bool RF_RotateImageFile(const QString& path, int degrees) {
  QImage image = ReadUpright(path);
  if (image.isNull()) return false;
  QTransform turn;
  turn.rotate(degrees);
  // A quarter turn swaps the sides: 4000 x 3000 becomes 3000 x 4000. Two calls with 90 add up to
  // 180.
  return WriteInPlace(image.transformed(turn, Qt::SmoothTransformation), path);
}
