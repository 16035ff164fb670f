// capturebench [ROUNDS]: the photo screen's clip and turn of a 4000 x 3000
// JPEG beside ImageMagick's convert -crop and -rotate 90 on the same file.
// Each is run ROUNDS times (default 5) in turn; prints one JSON line with
// the median wall milliseconds of each and the ratios ours / convert's.
// The picture is made by convert in a temporary folder.
#include <stdio.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

#include "capture/capture_image.h"

namespace {

bool Convert(const QStringList& args) {
  QProcess process;
  // VX_CONVERT names another convert (a full path skips wrappers on PATH).
  QString tool = QString::fromLocal8Bit(qgetenv("VX_CONVERT"));
  process.start(tool.isEmpty() ? QStringLiteral("convert") : tool, args);
  return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int rounds = argc > 1 ? atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 1;
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
  if (!Convert({"-size", "4000x3000", "xc:", "-sparse-color", "bilinear",
                "0,0 red 3999,0 lime 0,2999 blue 3999,2999 white", "-attenuate", "0.3", "+noise",
                "Gaussian", "-quality", "90", picture})) {
    fprintf(stderr, "capturebench: convert could not make the picture\n");
    return 1;
  }
  const QString work = dir.filePath(QStringLiteral("work.jpg"));
  const QString out = dir.filePath(QStringLiteral("out.jpg"));
  // The mark: the middle quarter of a 400 x 300 screen, 2000 x 1500 pixels.
  const QRectF client(0, 0, 400, 300);
  const QRectF mark(100, 75, 200, 150);
  std::vector<double> ours[2], theirs[2];
  bool ok = true;
  for (int i = 0; i < rounds && ok; ++i) {
    QElapsedTimer timer;
    timer.start();
    QByteArray data;
    ok &= RF_GetClippedImageFileData(picture, client, mark, data);
    QFile file(out);
    ok &= file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    file.close();
    ours[0].push_back(timer.nsecsElapsed() / 1e6);

    timer.start();
    ok &= Convert({picture, "-crop", "2000x1500+1000+750", "+repage", out});
    theirs[0].push_back(timer.nsecsElapsed() / 1e6);

    QFile::remove(work);
    QFile::copy(picture, work);
    timer.start();
    ok &= RF_RotateImageFile(work, 90);
    ours[1].push_back(timer.nsecsElapsed() / 1e6);

    timer.start();
    ok &= Convert({picture, "-rotate", "90", out});
    theirs[1].push_back(timer.nsecsElapsed() / 1e6);
  }
  if (!ok) {
    fprintf(stderr, "capturebench: a run failed\n");
    return 1;
  }
  double clip = Median(ours[0]), crop = Median(theirs[0]);
  double turn = Median(ours[1]), rotate = Median(theirs[1]);
  printf(
      "{\"rounds\": %d, \"clip_ms\": %.1f, \"convert_crop_ms\": %.1f, \"clip_ratio\": %.2f, "
      "\"rotate_ms\": %.1f, \"convert_rotate_ms\": %.1f, \"rotate_ratio\": %.2f}\n",
      rounds, clip, crop, clip / crop, turn, rotate, turn / rotate);
  return 0;
}
