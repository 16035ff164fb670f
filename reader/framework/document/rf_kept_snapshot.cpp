#include "framework/document/rf_kept_snapshot.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <vector>

#include "framework/base/rf_file.h"
#include "framework/document/rf_file_stamp.h"

RF_KeptSnapshot::~RF_KeptSnapshot() {
  if (fd >= 0) ::close(fd);
}

bool RF_WriteKeptSnapshot(const RF_KeptSnapshot& snapshot, const QString& path) {
  if (snapshot.fd < 0 || snapshot.length < 0 || path.isEmpty()) return false;
  // The very file the document reads (a file renamed over it since is not
  // read), unchanged: its size, time and last bytes.
  const RF_FileStamp now = RF_ReadFileStampOf(snapshot.fd);
  if (!now.valid || !snapshot.stamp.valid || now.size != snapshot.stamp.size ||
      now.mtimeNs != snapshot.stamp.mtimeNs || now.tail != snapshot.stamp.tail)
    return false;
  QString temp;
  const int out = RF_CreateSaveTemp(path, &temp);
  if (out < 0) return false;
  const QByteArray tempName = QFile::encodeName(temp);
  bool ok = true;
  std::vector<char> chunk(1 << 20);
  for (qint64 at = 0; ok && at < snapshot.length;) {
    const size_t want = (size_t)qMin<qint64>((qint64)chunk.size(), snapshot.length - at);
    const ssize_t n = ::pread(snapshot.fd, chunk.data(), want, (off_t)at);
    if (n < 0 && errno == EINTR) continue;
    // A file shorter than it was is not the one the update follows.
    ok = n > 0 && RF_WriteAll(out, chunk.data(), n);
    at += n > 0 ? n : 0;
  }
  ok = ok && RF_WriteAll(out, snapshot.update.constData(), snapshot.update.size());
  // Flushed before the rename: a crash never leaves a copy of half.
  ok = ok && ::fsync(out) == 0;
  ok = ok && ::rename(tempName.constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) ::unlink(tempName.constData());
  ::close(out);
  if (ok) {
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return ok;
}
