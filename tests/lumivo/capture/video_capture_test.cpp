// The video capture screen with the stand-in camera: a "recording" copies a
// fixture clip into the private capture folder. The buttons are clicked on
// the drawn screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

#include "capture/ZAZCaptureCamera.h"
#include "capture/ZAZCaptureVideoDialog.h"
#include "capture/ZAZCaptureVideoWidget.h"
#include "recorder_test_util.h"

namespace {

class video_capture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    fixture = folder.path() + "/fixture.mp4";
    QFile f(fixture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a stand-in clip");
    f.close();
    ZAZCaptureCamera::SetCaptureFolder(folder.path() + "/captures");
    ZAZCaptureCamera::SetStandInClip(fixture);
    captures = ZAZCaptureCamera::CaptureFolder();
    ASSERT_FALSE(captures.isEmpty());
  }
  void TearDown() override {
    ZAZCaptureCamera::ClearStandIn();
    ZAZCaptureCamera::SetCaptureFolder(QString());
  }

  // Shows the dialog and waits for the stand-in camera to run.
  static void Open(ZAZCaptureVideoDialog& d) {
    d.resize(800, 600);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_NE(d.captureWidget()->rootObject(), nullptr) << "the screen did not load";
    ASSERT_TRUE(captest::WaitFor([&] {
      QQuickItem* b = captest::Item(d.captureWidget(), "recordButton");
      return b && b->isVisible();
    }));
  }

  static bool Visible(ZAZCaptureVideoDialog& d, const char* name) {
    QQuickItem* item = captest::Item(d.captureWidget(), name);
    return item && item->isVisible();
  }

  // Record, then stop: one clip.
  static void RecordClip(ZAZCaptureVideoDialog& d) {
    ASSERT_TRUE(captest::Click(d.captureWidget(), "recordButton"));
    ASSERT_TRUE(captest::WaitFor([&] { return Visible(d, "stopButton"); }));
    EXPECT_FALSE(Visible(d, "okButton")) << "no OK while recording";
    EXPECT_FALSE(Visible(d, "switchButton")) << "no camera choice while recording";
    ASSERT_TRUE(captest::Click(d.captureWidget(), "stopButton"));
    ASSERT_TRUE(captest::WaitFor([&] { return Visible(d, "okButton"); }));
  }

  QTemporaryDir folder;
  QString fixture;
  QString captures;
};

}  // namespace

TEST_F(video_capture, two_clips_hand_over_the_second_and_delete_the_first) {
  ZAZCaptureVideoDialog d;
  Open(d);
  EXPECT_FALSE(Visible(d, "okButton")) << "OK is not offered before a recording";
  EXPECT_FALSE(Visible(d, "viewButton"));
  EXPECT_TRUE(Visible(d, "cancelButton"));
  RecordClip(d);
  const QStringList first = captest::Files(captures);
  ASSERT_EQ(first.size(), 1);
  EXPECT_TRUE(Visible(d, "viewButton"));
  RecordClip(d);
  const QStringList second = captest::Files(captures);
  ASSERT_EQ(second.size(), 1) << "the first clip is deleted when the second is made";
  EXPECT_NE(first, second);
  QTest::qWait(200);  // the drawn frame catches up with the buttons
  d.captureWidget()->grab().save(QDir::tempPath() + "/capture-video-screen.png");
  ASSERT_TRUE(captest::Click(d.captureWidget(), "okButton"));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const QString path = d.capturedFilePath();
  EXPECT_EQ(QFileInfo(path).fileName(), second[0]);
  EXPECT_EQ(captest::Mode(path), 0600);
  EXPECT_EQ(captest::Mode(captures), 0700);
  EXPECT_FALSE(d.isForOCR());
  QFile clip(path);
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  EXPECT_EQ(clip.readAll(), QByteArray("a stand-in clip"));
}

TEST_F(video_capture, cancel_after_a_recording_leaves_nothing) {
  {
    ZAZCaptureVideoDialog d;
    Open(d);
    RecordClip(d);
    ASSERT_EQ(captest::Files(captures).size(), 1);
    ASSERT_TRUE(captest::Click(d.captureWidget(), "cancelButton"));
    // Cancel accepts too; the empty path tells it.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.capturedFilePath().isEmpty());
    EXPECT_FALSE(d.isForOCR());
    EXPECT_TRUE(captest::Files(captures).isEmpty());
  }
  // Closed without OK or cancel (Escape): the dialog's clip goes with it.
  {
    ZAZCaptureVideoDialog d;
    Open(d);
    RecordClip(d);
    d.reject();
  }
  EXPECT_TRUE(captest::Files(captures).isEmpty());
}

// The screen may only delete the clips it made.
TEST_F(video_capture, removes_only_its_own_files) {
  ZAZCaptureVideoWidget w;
  const QString outside = folder.path() + "/keep.txt";
  QFile f(outside);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  w.removeImageFile(outside);
  w.adoptClipFile(outside);
  EXPECT_TRUE(QFileInfo::exists(outside));
  EXPECT_TRUE(w.pendingClips().isEmpty());
}
