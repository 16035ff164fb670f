/*
 * Writes each XML text to a new file in one temporary folder of this process and passes its URL to
 * an opener. VexoShowXmlText relies on VexoWriteXmlText, which asks VexoXmlTextFolder for the
 * folder; an empty string reports failure along that path. The folder and the opener are function
 * statics that all calls share.
 */
#include "VexoXmlText.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "framework/base/rf_file.h"

namespace {

// Static: destroyed, and the folder removed, when the process ends.
std::unique_ptr<QTemporaryDir>& Folder() {
  static std::unique_ptr<QTemporaryDir> folder;
  return folder;
}

std::function<bool(const QUrl&)>& Opener() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

QString VexoXmlTextFolder() {
  std::unique_ptr<QTemporaryDir>& folder = Folder();
  // The folder is made anew, under another name, when it was deleted from outside meanwhile.
  if (!folder || !folder->isValid() || !QDir(folder->path()).exists()) {
    // QTemporaryDir makes the folder 0700 with a name no one can guess.
    folder.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vexo-xml-XXXXXX")));
    if (!folder->isValid()) {
      folder.reset();
      return QString();
    }
    folder->setAutoRemove(true);
  }
  return folder->path();
}

void VexoRemoveXmlTextFolder() { Folder().reset(); }

QString VexoWriteXmlText(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QString();
  QString dir = VexoXmlTextFolder();
  if (dir.isEmpty()) return QString();
  QString path = dir + QLatin1Char('/') + RF_GenerateUUIDString() + QStringLiteral(".xml");
  QByteArray local = QFile::encodeName(path);
  // O_EXCL fails on an existing name instead of writing into it.
  int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return QString();
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    // write may take only a part: 4096 of 10000 bytes leave 5904 for the next round.
    ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written <= 0) {
      ::close(fd);
      ::unlink(local.constData());
      return QString();
    }
    data += written;
    left -= written;
  }
  // close can still report a failed write, so the file counts only after it.
  if (::close(fd) != 0) {
    ::unlink(local.constData());
    return QString();
  }
  return path;
}

bool VexoShowXmlText(const QByteArray& bytes) {
  QString path = VexoWriteXmlText(bytes);
  if (path.isEmpty()) return false;
  QUrl url = QUrl::fromLocalFile(path);
  // An empty opener selects the desktop's handler.
  if (Opener()) return Opener()(url);
  return QDesktopServices::openUrl(url);
}

void VexoSetXmlTextOpener(std::function<bool(const QUrl&)> opener) { Opener() = opener; }
