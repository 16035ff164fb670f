// Pictures that come from a form, a page or a certificate, read by the raster
// readers alone (PNG, JPEG, BMP, GIF, TIFF). The kind is told from the first
// bytes and Qt's own guess is never asked: its vector readers (SVG) follow
// references to local files and need a GUI application. GUI thread or any
// thread that owns its QImage, like QImage's readers.
#ifndef RF_RASTER_IMAGE_H
#define RF_RASTER_IMAGE_H

#include <QByteArray>
#include <QImage>

// "png", "jpeg", "bmp", "gif" or "tiff" by the bytes' signature; empty for
// anything else.
QByteArray RF_RasterImageFormat(const QByteArray& bytes);

// The size the header of such bytes declares, read without decoding; an
// invalid size for any other bytes.
QSize RF_RasterImageSize(const QByteArray& bytes);

// The picture of the bytes when they are one of those kinds and hold at most
// `max_pixels` pixels by their header (checked before anything is decoded);
// a null image otherwise. `format` (when given) receives the kind.
QImage RF_ReadRasterImage(const QByteArray& bytes, qint64 max_pixels, QByteArray* format = nullptr);

#endif  // RF_RASTER_IMAGE_H
