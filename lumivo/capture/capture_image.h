// Picture files of the capture screens: mapping a rectangle marked on the
// screen onto the picture's pixels, and the in-place turns.
#ifndef CAPTURE_IMAGE_H
#define CAPTURE_IMAGE_H

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

// The pixel rectangle of `image` (upright, `width` x `height`) under the
// mark `selected`, when the picture is drawn scaled to fit a `client`
// rectangle (keeping its aspect ratio, centred; client x and y unused).
// False when the mark misses the drawn picture or the client rectangle has
// no area.
bool RF_MapClientRectToImage(int width, int height, const QRectF& client, const QRectF& selected,
                             QRect& pixels);

// The marked part of the picture at `path` (read upright) as JPEG bytes in
// `data`; false (and `data` untouched) when the file cannot be read or the
// mark misses the picture.
bool RF_GetClippedImageFileData(const QString& path, const QRectF& clientRect,
                                const QRectF& selectedRect, QByteArray& data);

// Crops the file in place to the mark (format from its name); false when
// it cannot be read, the mark misses or the file cannot be written.
bool RF_ClipImageFile(const QString& path, const QRectF& clientRect, const QRectF& selectedRect);

// Rewrites the file upright (no orientation tag needed afterwards), or
// turned by `degrees` (90: right, 270: left). Nothing happens to a missing
// or unreadable file; false then.
bool RF_RewriteImageUpright(const QString& path);
bool RF_RotateImageFile(const QString& path, int degrees);

#endif  // CAPTURE_IMAGE_H
