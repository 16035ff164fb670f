// The camera seam and the private capture folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include "capture/ZAZCaptureCamera.h"
#include "capture_test_util.h"
#include "test_support.h"

using namespace capturetest;

namespace {

class CaptureCameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZAZCaptureCamera::SetCaptureFolder(QString());
    ZAZCaptureCamera::ClearStandIn();
    ZAZCaptureCamera::ClearDevices();
  }
};

// The folder is made private even when it existed open to all; captures
// copied in are 0600 from the start and keep the fixture's bytes and kind.
TEST_F(CaptureCameraTest, FolderAndFilesArePrivate) {
  QString base = FreshFolder("capture_camera");
  QString folder = base + "/open/captures";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup));
  ZAZCaptureCamera::SetCaptureFolder(folder);
  EXPECT_EQ(QFileInfo(folder).absoluteFilePath(), ZAZCaptureCamera::CaptureFolder());
  EXPECT_EQ(0700, Mode(folder));

  QString fixture = base + "/fixture.png";
  ASSERT_TRUE(vxtest::WriteFile(fixture.toStdString(), std::string("\x89PNG\r\n\x1a\n rest", 13)));
  ZAZCaptureCamera::SetStandInPicture(fixture);
  ZAZCaptureCamera camera;
  QString first = camera.captureStandInPicture();
  QString second = camera.captureStandInPicture();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_NE(first, second) << "every capture is a new file";
  for (const QString& path : {first, second}) {
    EXPECT_EQ(folder, QFileInfo(path).absolutePath());
    EXPECT_TRUE(path.endsWith(".png"));
    EXPECT_EQ(0600, Mode(path));
    std::string a, b;
    ASSERT_TRUE(vxtest::ReadFile(fixture.toStdString(), &a));
    ASSERT_TRUE(vxtest::ReadFile(path.toStdString(), &b));
    EXPECT_EQ(a, b);
  }
  // New paths are fresh and inside the folder; SecureFile narrows a file
  // written by someone else (the real camera's back-end).
  QString next = camera.newPicturePath();
  EXPECT_TRUE(next.startsWith(folder + "/"));
  EXPECT_FALSE(QFileInfo::exists(next));
  ASSERT_TRUE(vxtest::WriteFile(next.toStdString(), "x"));
  QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  EXPECT_TRUE(camera.secureFile(next));
  EXPECT_EQ(0600, Mode(next));
  EXPECT_FALSE(camera.secureFile(folder)) << "a folder is no capture";
  EXPECT_FALSE(camera.secureFile(QString()));
}

// A link in place of the folder could send pictures anywhere: refused, and
// nothing is written through it; no fixture, no capture.
TEST_F(CaptureCameraTest, RefusesLinkedFolderAndMissingFixture) {
  QString base = FreshFolder("capture_camera_link");
  QString target = base + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(target));
  QString link = base + "/captures";
  ASSERT_TRUE(QFile::link(target, link));
  ZAZCaptureCamera::SetCaptureFolder(link);
  EXPECT_EQ(QString(), ZAZCaptureCamera::CaptureFolder());
  QString fixture = base + "/fixture.jpg";
  ASSERT_TRUE(vxtest::WriteFile(fixture.toStdString(), "jpeg"));
  EXPECT_EQ(QString(), ZAZCaptureCamera::CopyIntoFolder(fixture));
  EXPECT_TRUE(FolderEntries(target).isEmpty());

  ZAZCaptureCamera::SetCaptureFolder(base + "/own");
  ZAZCaptureCamera camera;
  EXPECT_EQ(QString(), camera.captureStandInPicture()) << "no fixture set";
  ZAZCaptureCamera::SetStandInPicture(base + "/missing.jpg");
  EXPECT_EQ(QString(), camera.captureStandInPicture());
  EXPECT_TRUE(FolderEntries(base + "/own").isEmpty());
}

// The default folder lies in the application's data, not in the user's
// pictures.
TEST_F(CaptureCameraTest, DefaultFolderIsApplicationData) {
  QString folder = ZAZCaptureCamera::CaptureFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith("/captures"));
  EXPECT_TRUE(folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
  EXPECT_FALSE(folder.contains("Pictures"));
  EXPECT_EQ(0700, Mode(folder));
}

// The device list and the camera component follow the seam.
TEST_F(CaptureCameraTest, DeviceListAndComponent) {
  ZAZCaptureCamera::SetDevices({});
  EXPECT_FALSE(ZAZCaptureCamera::HasCamera());
  ZAZCaptureCamera::SetDevices({{"/dev/video4", "Front"}, {"/dev/video7", "Back"}});
  EXPECT_TRUE(ZAZCaptureCamera::HasCamera());
  ZAZCaptureCamera camera;
  QVariantList list = camera.deviceList();
  ASSERT_EQ(2, list.size());
  EXPECT_EQ("/dev/video7", list[1].toMap().value("id").toString());
  EXPECT_EQ("Back", list[1].toMap().value("description").toString());

  EXPECT_EQ(QUrl("qrc:///qml/CaptureCamera.qml"), camera.cameraComponent());
  ZAZCaptureCamera::SetStandInPicture("/x.png");
  EXPECT_EQ(QUrl("qrc:///qml/CaptureCameraStandIn.qml"), camera.cameraComponent());
  ZAZCaptureCamera::ClearStandIn();
  ZAZCaptureCamera::SetStandInClip("/x.mp4");
  EXPECT_EQ(QUrl("qrc:///qml/CaptureCameraStandIn.qml"), camera.cameraComponent());

  camera.storeDeviceId("/dev/video7");
  EXPECT_EQ("/dev/video7", camera.storedDeviceId());
  EXPECT_EQ("/dev/video7", QSettings("TESVAR", "Lumivo").value("device_id").toString());
}

}  // namespace
