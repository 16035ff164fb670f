/*
 * Takes a stamp of a regular file (size, modification time, device, inode and a hash of its last
 * bytes) and compares it with the file found at a path later. It also makes and sweeps the
 * temporary files of a save: RF_SaveTarget resolves links, RF_CreateSaveTemp makes a locked file
 * beside the result, and RF_RemoveStaleSaveTemps deletes those whose lock is free. Creating and
 * sweeping rely on the same name pattern and the same flock, so a change to either must be made on
 * both sides.
 */
#include "framework/document/rf_file_stamp.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

// For report.pdf this gives ".report.pdf."; the leading dot keeps the temporary file out of plain
// listings.
QString TempPrefix(const QFileInfo& target) {
  return QStringLiteral(".") + target.fileName() + QStringLiteral(".");
}

}  // namespace

RF_FileStamp RF_ReadFileStamp(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return RF_FileStamp();
  const RF_FileStamp stamp = RF_ReadFileStampOf(fd);
  ::close(fd);
  return stamp;
}

// Reads with pread, so the caller's file position does not move and the descriptor stays the
// caller's to close.
RF_FileStamp RF_ReadFileStampOf(int fd) {
  RF_FileStamp stamp;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  // Hashing only the end keeps the cost the same for large files; a file shorter than the tail is
  // hashed whole. If length were 100 in a file of 1000 bytes, reading would start at offset 900.
  const qint64 length = st.st_size < kRF_StampTail ? st.st_size : kRF_StampTail;
  QByteArray tail((int)length, '\0');
  qint64 done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, tail.data() + done, (size_t)(length - done),
                              (off_t)(st.st_size - length + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes here means the file became shorter after fstat; done then stays below length and
    // the stamp is returned without being marked valid.
    if (n <= 0) break;
    done += n;
  }
  if (done != length) return stamp;
  stamp.valid = true;
  stamp.size = st.st_size;
  stamp.mtimeNs = (qint64)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.tail = QCryptographicHash::hash(tail, QCryptographicHash::Sha256);
  return stamp;
}

// Whatever cannot be established, an invalid noted stamp or a file that cannot be read now, counts
// as changed, never as the same. A missing file is reported as gone even when the noted stamp is
// invalid.
int RF_CompareFileStamp(const RF_FileStamp& noted, const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 &&
      (errno == ENOENT || errno == ENOTDIR))
    return RF_DISK_GONE;
  if (!noted.valid) return RF_DISK_CHANGED;
  const RF_FileStamp now = RF_ReadFileStamp(path);
  if (!now.valid) return RF_DISK_CHANGED;
  const bool same = now.size == noted.size && now.mtimeNs == noted.mtimeNs &&
                    now.device == noted.device && now.inode == noted.inode &&
                    now.tail == noted.tail;
  return same ? RF_DISK_SAME : RF_DISK_CHANGED;
}

bool RF_ChangedInPlace(const RF_FileStamp& noted, const QString& path) {
  struct stat st;
  if (!noted.valid || ::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  // A file renamed over the path has another inode and gives false: a descriptor opened on the old
  // file still reads the old bytes. After a write into the same inode it would read the new ones.
  if ((quint64)st.st_dev != noted.device || (quint64)st.st_ino != noted.inode) return false;
  return RF_CompareFileStamp(noted, path) == RF_DISK_CHANGED;
}

bool RF_FileStartsWith(const QString& file, const QString& prefix) {
  QFile a(file), b(prefix);
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || b.size() > a.size())
    return false;
  const qint64 block = 1 << 20;
  for (qint64 left = b.size(); left > 0;) {
    const QByteArray x = a.read(qMin(block, left)), y = b.read(qMin(block, left));
    // An empty read of the prefix must end the loop, since left would otherwise stop falling. An
    // empty prefix never enters the loop and matches.
    if (y.isEmpty() || x != y) return false;
    left -= y.size();
  }
  return true;
}

QString RF_SaveTarget(const QString& path) {
  // A link keeps standing where it is: the save goes into the file it
  // leads to (through every link on the way), beside which the temporary
  // file must lie for the rename to stay on one file system.
  QString target = path;
  // The cap ends a circle of links; the link reached by then is returned.
  for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); hops++) {
    const QString next = QFileInfo(target).symLinkTarget();
    if (next.isEmpty()) break;
    target = next;
  }
  return target;
}

// Returns an open descriptor that the caller owns. It carries the lock, so it must stay open while
// the temporary file is in use. On failure the result is -1 with errno set, and temp is left
// untouched.
int RF_CreateSaveTemp(const QString& target, QString* temp) {
  const QFileInfo info(target);
  for (int attempt = 0; attempt < 8; attempt++) {
    // Made as the writer made it before (the umask decides); a save over a
    // file gives it that file's permissions afterwards.
    const QString path = info.absolutePath() + QLatin1Char('/') + TempPrefix(info) +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name collision is worth another try with a fresh UUID; other errors would meet the
    // next name too.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // close and unlink may overwrite errno, and the caller should see why the lock failed.
      const int saved = errno;
      ::close(fd);
      ::unlink(QFile::encodeName(path).constData());
      errno = saved;
      return -1;
    }
    *temp = path;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int RF_RemoveStaleSaveTemps(const QString& target) {
  const QFileInfo info(target);
  const QDir dir = info.absoluteDir();
  if (!dir.exists()) return 0;
  const QString prefix = TempPrefix(info);
  // The strict pattern keeps the temporaries of other targets: for target "a", the file
  // ".a.pdf.<32 digits>.tmp" has the right prefix, but its rest starts with "pdf." and does not
  // match.
  static const QRegularExpression kUuid(QStringLiteral("^[0-9a-f]{32}\\.tmp$"));
  int removed = 0;
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (!name.startsWith(prefix) || !kUuid.match(name.mid(prefix.size())).hasMatch()) continue;
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    // Never a link: only a plain file of the saves' own making goes.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A save in progress holds its lock; one that ended left it free.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(path.constData()) == 0)
      removed++;
    ::close(fd);
  }
  return removed;
}
