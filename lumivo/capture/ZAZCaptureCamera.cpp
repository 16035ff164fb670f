#include "ZAZCaptureCamera.h"

#include <QCameraInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include "framework/base/rf_file.h"

namespace {

struct SeamState {
  QMutex mutex;
  // Kept apart from the list so that an empty list can be set on purpose: after SetDevices({})
  // HasCamera is false even on a machine with a camera.
  bool devicesSet = false;
  QList<ZAZCameraDevice> devices;
  QString picture;
  QString clip;
  QString folder;
};

// Built on first use, which C++ makes thread-safe. The mutex is not recursive, so code that holds
// it must not call another method that locks it.
SeamState& State() {
  static SeamState state;
  return state;
}

// On a folder the execute bit is the right to enter it; without it even the owner could not open
// the files inside.
const QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

QString DefaultFolder() {
  QString base = RF_GetAppDataDir();
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  // Without this test an empty base would yield "/captures" at the root of the file system.
  if (base.isEmpty()) return QString();
  return base + QStringLiteral("/captures");
}

}  // namespace

ZAZCaptureCamera::ZAZCaptureCamera(QObject* parent) : QObject(parent) {}

QList<ZAZCameraDevice> ZAZCaptureCamera::Devices() {
  {
    // The inner block ends the lock before the system is asked for its cameras.
    QMutexLocker lock(&State().mutex);
    if (State().devicesSet) return State().devices;
  }
  QList<ZAZCameraDevice> devices;
  for (const QCameraInfo& info : QCameraInfo::availableCameras())
    devices.append({info.deviceName(), info.description()});
  return devices;
}

void ZAZCaptureCamera::SetDevices(const QList<ZAZCameraDevice>& devices) {
  QMutexLocker lock(&State().mutex);
  State().devicesSet = true;
  State().devices = devices;
}

void ZAZCaptureCamera::ClearDevices() {
  QMutexLocker lock(&State().mutex);
  State().devicesSet = false;
  State().devices.clear();
}

void ZAZCaptureCamera::SetStandInPicture(const QString& fixture) {
  QMutexLocker lock(&State().mutex);
  State().picture = fixture;
}

void ZAZCaptureCamera::SetStandInClip(const QString& fixture) {
  QMutexLocker lock(&State().mutex);
  State().clip = fixture;
}

void ZAZCaptureCamera::ClearStandIn() {
  QMutexLocker lock(&State().mutex);
  State().picture.clear();
  State().clip.clear();
}

QString ZAZCaptureCamera::StandInPicture() {
  QMutexLocker lock(&State().mutex);
  return State().picture;
}

QString ZAZCaptureCamera::StandInClip() {
  QMutexLocker lock(&State().mutex);
  return State().clip;
}

QUrl ZAZCaptureCamera::CameraComponent() {
  QMutexLocker lock(&State().mutex);
  // Reads the fields directly, because StandInPicture and StandInClip would lock the same mutex
  // again and hang.
  if (!State().picture.isEmpty() || !State().clip.isEmpty())
    return QUrl(QStringLiteral("qrc:///qml/CaptureCameraStandIn.qml"));
  return QUrl(QStringLiteral("qrc:///qml/CaptureCamera.qml"));
}

QString ZAZCaptureCamera::CaptureFolder() {
  QString folder;
  {
    QMutexLocker lock(&State().mutex);
    folder = State().folder;
  }
  if (folder.isEmpty()) folder = DefaultFolder();
  if (folder.isEmpty()) return QString();
  QFileInfo info(folder);
  // A link could send captures anywhere; only a real folder of ours will do.
  if (info.isSymLink()) return QString();
  // mkpath also creates missing parent folders. A plain file of that name counts as existing and
  // passes here, so the next line tests for a folder, with a new QFileInfo because info may hold
  // cached answers.
  if (!info.exists() && !QDir().mkpath(folder)) return QString();
  if (!QFileInfo(folder).isDir()) return QString();
  // Applied on every call, so a folder that already existed with wider rights is narrowed before
  // any path in it is handed out.
  if (!QFile::setPermissions(folder, kPrivateFolder)) return QString();
  return QFileInfo(folder).absoluteFilePath();
}

void ZAZCaptureCamera::SetCaptureFolder(const QString& folder) {
  QMutexLocker lock(&State().mutex);
  State().folder = folder;
}

// Only picks a name and creates nothing, so the caller must still make the file. The suffix brings
// its own dot: ".jpg" gives "capture_", a UUID, then ".jpg".
QString ZAZCaptureCamera::NewCaptureFile(const QString& suffix) {
  QString folder = CaptureFolder();
  if (folder.isEmpty()) return QString();
  for (;;) {
    QString path = folder + QStringLiteral("/capture_") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
    if (!QFileInfo::exists(path)) return path;
  }
}

bool ZAZCaptureCamera::SecureFile(const QString& path) {
  QFileInfo info(path);
  // isFile follows links, hence the separate link test: setPermissions would otherwise change the
  // link's target.
  if (path.isEmpty() || info.isSymLink() || !info.isFile()) return false;
  return QFile::setPermissions(path, kPrivateFile);
}

QString ZAZCaptureCamera::CopyIntoFolder(const QString& fixture) {
  QFileInfo source(fixture);
  if (fixture.isEmpty() || !source.isFile()) return QString();
  // Takes what follows the last dot, so "a.b.png" gives ".png"; a name without a suffix gets no
  // trailing dot.
  QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
  QString path = NewCaptureFile(suffix);
  if (path.isEmpty()) return QString();
  QFile in(fixture);
  if (!in.open(QIODevice::ReadOnly)) return QString();
  QByteArray data = in.readAll();
  // Created private, so the picture is never readable by others, not even
  // for a moment.
  QByteArray name = QFile::encodeName(path);
  // O_EXCL makes the open fail if something took the name after NewCaptureFile looked, so an
  // existing file is never overwritten.
  int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return QString();
  QFile out;
  // AutoCloseHandle passes the descriptor to out, whose close then closes it. The flush belongs to
  // the test because QFile buffers writes, and a full disk may show only there.
  bool written = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                 out.write(data) == data.size() && out.flush();
  out.close();
  if (!written) {
    // A partial copy is removed, so no caller receives a cut-off picture and none stays behind.
    QFile::remove(path);
    return QString();
  }
  return path;
}

QVariantList ZAZCaptureCamera::deviceList() const {
  QVariantList list;
  for (const ZAZCameraDevice& device : Devices()) {
    QVariantMap entry;
    entry.insert(QStringLiteral("id"), device.id);
    entry.insert(QStringLiteral("description"), device.description);
    list.append(entry);
  }
  return list;
}

QString ZAZCaptureCamera::storedDeviceId() const {
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  return settings.value(QStringLiteral("device_id")).toString();
}

void ZAZCaptureCamera::storeDeviceId(const QString& id) {
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  settings.setValue(QStringLiteral("device_id"), id);
}

QString ZAZCaptureCamera::captureStandInPicture() const { return CopyIntoFolder(StandInPicture()); }

QString ZAZCaptureCamera::captureStandInClip() const { return CopyIntoFolder(StandInClip()); }
