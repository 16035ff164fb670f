/*
 * Recognises an image by its leading bytes and decodes it with the Qt reader for that kind alone.
 * The signature check supplies the format name, the reader class is tied to it, and a pixel limit
 * is applied around the decoding. Unknown or unreadable data gives an empty format, size or image.
 */
#include "framework/base/rf_raster_image.h"

#include <QBuffer>
#include <QImageReader>

#include <string.h>

QByteArray RF_RasterImageFormat(const QByteArray& bytes) {
  const char* d = bytes.constData();
  const int n = bytes.size();
  auto starts = [&](const char* magic, int length) {
    return n >= length && memcmp(d, magic, static_cast<size_t>(length)) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return QByteArrayLiteral("png");
  if (starts("\xFF\xD8\xFF", 3)) return QByteArrayLiteral("jpeg");
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return QByteArrayLiteral("gif");
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return QByteArrayLiteral("tiff");
  if (starts("BM", 2) && n >= 14) return QByteArrayLiteral("bmp");
  return QByteArray();
}

namespace {

// A reader of exactly the kind the signature names, never one Qt guesses.
class raster_reader {
 public:
  // The buffer points at the caller's bytes without copying them, so they must outlive this
  // object. The const_cast holds because the buffer is opened for reading only.
  raster_reader(const QByteArray& bytes, const QByteArray& kind)
      : m_Buffer(const_cast<QByteArray*>(&bytes)) {
    m_Open = !kind.isEmpty() && m_Buffer.open(QIODevice::ReadOnly);
    m_Reader.setFormat(kind);
    m_Reader.setAutoDetectImageFormat(false);
    if (m_Open) m_Reader.setDevice(&m_Buffer);
  }
  QSize Size() { return m_Open ? m_Reader.size() : QSize(); }
  QImage Read() { return m_Open ? m_Reader.read() : QImage(); }

 private:
  QBuffer m_Buffer;
  QImageReader m_Reader;
  bool m_Open = false;
};

// Widened before multiplying: 65536 x 65536 is 4294967296, too large for an int.
bool Fits(const QSize& size, qint64 max_pixels) {
  return size.isValid() && size.width() >= 1 && size.height() >= 1 &&
         static_cast<qint64>(size.width()) * size.height() <= max_pixels;
}

}  // namespace

QSize RF_RasterImageSize(const QByteArray& bytes) {
  return raster_reader(bytes, RF_RasterImageFormat(bytes)).Size();
}

QImage RF_ReadRasterImage(const QByteArray& bytes, qint64 max_pixels, QByteArray* format) {
  const QByteArray kind = RF_RasterImageFormat(bytes);
  if (format) *format = kind;
  raster_reader reader(bytes, kind);
  // The size the header declares is checked before memory is spent on decoding; the decoded size
  // is checked again below.
  if (!Fits(reader.Size(), max_pixels)) return QImage();
  QImage image = reader.Read();
  if (image.isNull() || !Fits(image.size(), max_pixels)) return QImage();
  return image;
}
