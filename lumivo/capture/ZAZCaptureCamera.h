// The camera as the capture screens see it, and the private folder that
// captures are written to.
//
// A screen gets its camera as one QML component (cameraComponent) and the
// list of devices through one function (Devices). Both can be replaced by
// a stand-in: a device list set by the caller, and a camera whose capture
// copies a fixture picture or clip into the capture folder. That is how the
// screens run where no camera exists (tests, machines without one).
//
// Captures never go to the user's picture folders: they are written to a
// folder of the application data readable by the user alone (0700), each
// file 0600, and whoever is not handed a capture deletes it.
#ifndef ZAZ_CAPTURE_CAMERA_H
#define ZAZ_CAPTURE_CAMERA_H

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

struct ZAZCameraDevice {
  QString id;
  QString description;
};

// Published to the QML screens as the context object "capture_camera".
class ZAZCaptureCamera : public QObject {
  Q_OBJECT
 public:
  explicit ZAZCaptureCamera(QObject* parent = nullptr);

  // ---- the device list: the system's cameras unless a list was set
  static QList<ZAZCameraDevice> Devices();
  static void SetDevices(const QList<ZAZCameraDevice>& devices);
  // Back to the system's cameras.
  static void ClearDevices();
  static bool HasCamera() { return !Devices().isEmpty(); }

  // ---- the stand-in camera: a capture copies the fixture (a picture, or
  // a clip for the video screen) into the capture folder. An empty path
  // leaves that kind to the real camera.
  static void SetStandInPicture(const QString& fixture);
  static void SetStandInClip(const QString& fixture);
  static void ClearStandIn();
  static QString StandInPicture();
  static QString StandInClip();
  // The component a screen loads as its camera: the real one
  // ("qrc:///qml/CaptureCamera.qml") or the stand-in's
  // ("qrc:///qml/CaptureCameraStandIn.qml").
  static QUrl CameraComponent();

  // ---- the capture folder
  // Created on demand and held at 0700; "" when it cannot be made private.
  // Default: the application data folder + "/captures".
  static QString CaptureFolder();
  // Tests point it elsewhere; "" restores the default.
  static void SetCaptureFolder(const QString& folder);
  // A new, not yet existing path in the folder with `suffix` (".jpg").
  static QString NewCaptureFile(const QString& suffix);
  // Narrows a capture to 0600; false when it is not a file.
  static bool SecureFile(const QString& path);
  // Copies `fixture` to a new 0600 file of the folder; its path or "".
  static QString CopyIntoFolder(const QString& fixture);

  // ---- called by the QML screens
  // [{id, description}] of Devices().
  Q_INVOKABLE QVariantList deviceList() const;
  // The platform setting "device_id" (the device chosen last).
  Q_INVOKABLE QString storedDeviceId() const;
  Q_INVOKABLE void storeDeviceId(const QString& id);
  Q_INVOKABLE QUrl cameraComponent() const { return CameraComponent(); }
  Q_INVOKABLE QString newPicturePath() const { return NewCaptureFile(QStringLiteral(".jpg")); }
  Q_INVOKABLE QString newClipPath() const { return NewCaptureFile(QStringLiteral(".mp4")); }
  Q_INVOKABLE bool secureFile(const QString& path) const { return SecureFile(path); }
  // The stand-in's capture: the fixture's copy, or "" without a fixture.
  Q_INVOKABLE QString captureStandInPicture() const;
  Q_INVOKABLE QString captureStandInClip() const;
};

#endif  // ZAZ_CAPTURE_CAMERA_H
