/*
 * Starts ImageMagick's command line tools as child processes and turns their printed text into
 * sizes, pixel counts and ratios for the tests. Magick runs convert, identify and compare for the
 * picture helpers, which parse its merged output and turn a failed run into their own failure
 * value. The folder helpers work on the file system directly and share no state with the rest.
 */
#include "capture_test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "test_support.h"

namespace capturetest {

int Magick(const QString& tool, const QStringList& args, QByteArray* output) {
  QProcess process;
  // compare prints its metric on stderr, so without merging the parsers would read an empty text.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(tool, args);
  if (!process.waitForStarted() || !process.waitForFinished(120000)) return -1;
  if (output) *output = process.readAll();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool MakePicture(const QString& path, int width, int height) {
  // The bar is laid out for 800 x 400 and scaled per axis: at 1600 x 800 it runs from (500,240) to
  // (600,320).
  const double sx = width / 800.0;
  const double sy = height / 400.0;
  QString bar = QStringLiteral("rectangle %1,%2 %3,%4")
                    .arg(int(250 * sx))
                    .arg(int(120 * sy))
                    .arg(int(300 * sx))
                    .arg(int(160 * sy));
  QString corners =
      QStringLiteral("0,0 red %1,0 lime 0,%2 blue %1,%2 white").arg(width - 1).arg(height - 1);
  return Magick("convert",
                {"-size", QStringLiteral("%1x%2").arg(width).arg(height), "xc:", "-sparse-color",
                 "bilinear", corners, "-fill", "black", "-draw", bar, path}) == 0;
}

QSize MagickSize(const QString& path) {
  QByteArray out;
  if (Magick("identify", {"-format", "%w %h", path}, &out) != 0) return QSize();
  QList<QByteArray> parts = out.trimmed().split(' ');
  // A file with two frames of 800 x 400 prints "800 400800 400", which splits into three parts and
  // counts as unreadable.
  if (parts.size() != 2) return QSize();
  return QSize(parts[0].toInt(), parts[1].toInt());
}

long DifferentPixels(const QString& a, const QString& b) {
  QByteArray out;
  int code = Magick("compare", {"-metric", "AE", a, b, "null:"}, &out);
  // compare exits with 1 when the pictures merely differ; other codes are errors.
  if (code != 0 && code != 1) return -1;
  bool ok = false;
  // Read as a double because large counts can come in exponent form, such as 1.5e+06.
  double value = out.trimmed().split(' ').value(0).toDouble(&ok);
  return ok ? static_cast<long>(value) : -1;
}

double Psnr(const QString& a, const QString& b) {
  QByteArray out;
  int code = Magick("compare", {"-metric", "PSNR", a, b, "null:"}, &out);
  if (code != 0 && code != 1) return -1;
  QByteArray text = out.trimmed().split(' ').value(0);
  if (text == "inf") return 1000;
  bool ok = false;
  double value = text.toDouble(&ok);
  return ok ? value : -1;
}

QString FreshFolder(const QString& name) {
  QString path = QString::fromStdString(vxtest::ScratchDir()) + "/" + name;
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  return path;
}

QStringList FolderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

int Mode(const QString& path) {
  struct stat info;
  // lstat does not follow a symbolic link, so a link reports its own bits.
  if (lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

}  // namespace capturetest
