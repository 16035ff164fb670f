// Pictures for the capture tests, made and judged by ImageMagick.
#ifndef CAPTURE_TEST_UTIL_H
#define CAPTURE_TEST_UTIL_H

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace capturetest {

// Runs ImageMagick's `tool` (convert, compare, identify); its exit code, and
// stdout plus stderr in `output`. -1 when it could not start.
int Magick(const QString& tool, const QStringList& args, QByteArray* output = nullptr);

// A picture without symmetry, so a wrong crop, turn or offset shows:
// colours spread from the four corners and a black bar at (250, 120) of
// 51 x 41 pixels, scaled with the size. Written by convert in the format
// of `path`'s suffix.
bool MakePicture(const QString& path, int width, int height);

// Size as ImageMagick reads it (QSize() when unreadable).
QSize MagickSize(const QString& path);

// Pixels that differ (compare -metric AE); -1 when not comparable.
long DifferentPixels(const QString& a, const QString& b);

// Peak signal to noise ratio in dB (compare -metric PSNR); 1000 for equal
// pictures, -1 when not comparable.
double Psnr(const QString& a, const QString& b);

// A fresh empty folder under the scratch folder.
QString FreshFolder(const QString& name);

// The names in a folder (without . and ..).
QStringList FolderEntries(const QString& folder);

// Permission bits as stat reports them (0700 ...); -1 when missing.
int Mode(const QString& path);

}  // namespace capturetest

#endif  // CAPTURE_TEST_UTIL_H
