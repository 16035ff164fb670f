/*
 * Chooses the path of the socket for an instance name. A private runtime folder is preferred, then
 * the temporary folder, and when neither gives a usable path, a per-user folder under the shared
 * temporary one. The result carries either a path or an error that says why there is none.
 */
#include "framework/reader/rf_instance_socket.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// Empty when `folder` is a private folder of `uid`, else why not.
QString NotPrivateBecause(const QString& folder, unsigned uid) {
  struct stat st;
  // lstat looks at the link itself; stat would follow it and the symbolic link test below could
  // not match.
  if (lstat(QFile::encodeName(folder).constData(), &st) != 0)
    return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
  if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 is a symbolic link").arg(folder);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(folder);
  if (st.st_uid != uid)
    return QStringLiteral("%1 belongs to user %2, not %3").arg(folder).arg(st.st_uid).arg(uid);
  // Only write access counts: mode 0755 passes, 0775 is refused and reported as "0775".
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return QStringLiteral("%1 may be written by other users (mode %2)")
        .arg(folder)
        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
  return QString();
}

// Counts encoded bytes, not characters, as a letter outside ASCII can take several.
bool Fits(const QString& path) { return QFile::encodeName(path).size() <= RF_UNIX_SOCKET_PATH_MAX; }

QString Clean(const QString& folder) { return folder.isEmpty() ? folder : QDir::cleanPath(folder); }

}  // namespace

RF_InstanceSocketPlace RF_InstanceSocketPlaceFor(const QString& runtimeDir, const QString& tempDir,
                                                 const QString& systemTemp, unsigned uid,
                                                 const QString& name) {
  RF_InstanceSocketPlace place;
  // The folder the socket stands for: the runtime folder when it is usable,
  // else the temporary folder, as before.
  QString runtime = Clean(runtimeDir);
  bool runtimeUsable = QDir::isAbsolutePath(runtime) && NotPrivateBecause(runtime, uid).isEmpty();
  QString home = runtimeUsable ? runtime : Clean(tempDir);
  if (QDir::isAbsolutePath(home) && NotPrivateBecause(home, uid).isEmpty()) {
    QString path = home + QLatin1Char('/') + name;
    if (Fits(path)) {
      place.path = path;
      return place;
    }
  }
  // A short folder of the user's own under the shared temporary folder.
  QString folder = Clean(systemTemp) + QStringLiteral("/lumivo-%1").arg(uid);
  // A folder left by an earlier run is fine, but mkdir changes neither its owner nor its mode, so
  // it goes through the same check as the others.
  if (mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
    place.error =
        QStringLiteral("cannot make %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
    return place;
  }
  QString why = NotPrivateBecause(folder, uid);
  if (!why.isEmpty()) {
    place.error = why;
    return place;
  }
  // The shared folder serves every home of this user, so the name carries 16 hex digits of the
  // home's hash: the same home leads to the same socket, different homes to separate ones.
  QByteArray key = QCryptographicHash::hash(QFile::encodeName(home), QCryptographicHash::Sha256);
  QString path = folder + QLatin1Char('/') + name + QLatin1Char('-') +
                 QString::fromLatin1(key.toHex().left(16));
  if (!Fits(path)) {
    place.error = QStringLiteral("%1 is too long for a socket").arg(path);
    return place;
  }
  place.path = path;
  return place;
}

// An unset XDG_RUNTIME_DIR arrives as an empty string, which is not an absolute path, so the
// temporary folder is tried next.
RF_InstanceSocketPlace RF_InstanceSocketPlaceHere(const QString& name) {
  return RF_InstanceSocketPlaceFor(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")), QDir::tempPath(),
                                   QStringLiteral("/tmp"), getuid(), name);
}
