// The audio recorder dialog: its form, its status texts, and real
// recordings from a private PulseAudio daemon's null sink while sox plays
// a 1 kHz tone into it; sox reads the files back.
#include <gtest/gtest.h>

#include <QAudioOutput>
#include <QAudioRecorder>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include "capture/ZAZAudioRecorderDialog.h"
#include "capture/ZAZCaptureCamera.h"
#include "pulse_stand_in.h"
#include "recorder_test_util.h"

namespace {

// QIcon has no comparison of its own, so icons are drawn at the buttons' 44 x 44 size and compared
// as images.
QImage IconImage(const QIcon& icon) { return icon.pixmap(44, 44).toImage(); }

bool HasIcon(QPushButton* button, const char* resource) {
  return IconImage(button->icon()) == IconImage(QIcon(QLatin1String(resource)));
}

// Finds a button by its object name, so the names are part of what the tests rely on. The result
// is null for an unknown name, and most callers use it unchecked.
QPushButton* Button(ZAZAudioRecorderDialog& d, const char* name) {
  return d.findChild<QPushButton*>(QLatin1String(name));
}

// The status changes some time after a click, so tests wait for it here before they look at the
// label, the icons or the file.
bool RecorderIs(ZAZAudioRecorderDialog& d, QMediaRecorder::Status status) {
  return captest::WaitFor([&] { return d.recorder()->status() == status; });
}

}  // namespace

TEST(audio_recorder_form, buttons_label_and_start_state) {
  ZAZAudioRecorderDialog d;
  EXPECT_EQ(d.objectName(), QStringLiteral("ZAZAudioRecorderDialog"));
  EXPECT_EQ(d.size(), QSize(272, 88));
  EXPECT_EQ(d.parent(), nullptr);
  struct Row {
    const char* name;
    QRect geometry;
    const char* icon;
  } rows[] = {{"recordButton", {10, 10, 44, 44}, ":/images/record_start.png"},
              {"pauseButton", {60, 10, 44, 44}, ":/images/record_pause.png"},
              {"playButton", {110, 10, 44, 44}, ":/images/record_play.png"},
              {"okButton", {170, 10, 44, 44}, ":/images/camera_save.png"},
              {"cancelButton", {220, 10, 44, 44}, ":/images/camera_cancel.png"}};
  for (const Row& r : rows) {
    QPushButton* b = Button(d, r.name);
    ASSERT_NE(b, nullptr) << r.name;
    EXPECT_EQ(b->geometry(), r.geometry) << r.name;
    EXPECT_TRUE(b->text().isEmpty()) << r.name;
    EXPECT_FALSE(QIcon(QLatin1String(r.icon)).isNull()) << r.icon;
    EXPECT_TRUE(HasIcon(b, r.icon)) << r.name;
  }
  // The dialog is never shown in this test, so isVisible would be false for every button. isHidden
  // tells whether this one was hidden on purpose.
  EXPECT_TRUE(Button(d, "pauseButton")->isHidden());
  EXPECT_FALSE(Button(d, "pauseButton")->isEnabled());
  EXPECT_EQ(d.statusLabel()->geometry(), QRect(10, 60, 251, 21));
  EXPECT_TRUE(d.statusLabel()->text().isEmpty());
  EXPECT_TRUE(d.capturedFilePath().isEmpty());
}

// Calls the two update methods directly with chosen values, so the texts are tested without
// recording anything.
TEST(audio_recorder_form, progress_and_status_texts) {
  ZAZAudioRecorderDialog d;
  struct Row {
    qlonglong ms;
    const char* text;
  } progress[] = {{0, ""},
                  {1999, ""},
                  {2000, "Recorded 2 sec"},
                  {2999, "Recorded 2 sec"},
                  {61500, "Recorded 61 sec"}};
  for (const Row& r : progress) {
    // Emptied before every row, so an expected empty text means that updateProgress wrote nothing.
    // Seconds are cut, not rounded: 2999 ms still shows 2, and 61500 ms shows 61 with no minutes.
    d.statusLabel()->clear();
    d.updateProgress(r.ms);
    EXPECT_EQ(d.statusLabel()->text(), QLatin1String(r.text)) << r.ms;
  }
  struct StatusRow {
    QMediaRecorder::Status status;
    const char* text;
  } statuses[] = {{QMediaRecorder::UnloadedStatus, "Stopped"},
                  {QMediaRecorder::LoadedStatus, "Stopped"},
                  {QMediaRecorder::PausedStatus, "Paused"},
                  {QMediaRecorder::StartingStatus, ""},
                  {QMediaRecorder::FinalizingStatus, ""}};
  for (const StatusRow& r : statuses) {
    // The filler text makes the rows that expect an empty string meaningful: the label must have
    // been cleared, not just left alone.
    d.statusLabel()->setText(QStringLiteral("before"));
    d.updateStatus(r.status);
    EXPECT_EQ(d.statusLabel()->text(), QLatin1String(r.text)) << r.status;
  }
  // OK without a recording: accepted, nothing captured.
  Button(d, "okButton")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.capturedFilePath().isEmpty());
}

// The variable exists only so that registration happens during static initialisation, before the
// tests run. GoogleTest takes ownership of the environment and deletes it.
static auto* const pulse_env = ::testing::AddGlobalTestEnvironment(new pulse_environment);

// Gives each recording test an empty capture folder of its own, so a test can demand that exactly
// one file is in it.
class audio_recorder_pulse : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test body from running, so trouble with the daemon is
    // reported here as text and not as a puzzling recording failure. The form tests above do not
    // depend on it.
    ASSERT_EQ(pulse_environment::error, std::string());
    ASSERT_TRUE(folder.isValid());
    ZAZCaptureCamera::SetCaptureFolder(folder.path() + "/captures");
    captures = ZAZCaptureCamera::CaptureFolder();
    ASSERT_FALSE(captures.isEmpty());
  }
  // The capture folder is a static setting that outlives the fixture, so it is reset before the
  // temporary directory is removed.
  void TearDown() override { ZAZCaptureCamera::SetCaptureFolder(QString()); }

  QTemporaryDir folder;
  QString captures;
};

TEST_F(audio_recorder_pulse, records_the_tone_into_a_private_file) {
  ZAZAudioRecorderDialog d;
  d.show();
  // Each reported duration with the status line it left.
  QList<QPair<qint64, QString>> seen;
  // Connected before the first click so that no report is missed. The label is read while the
  // signal is delivered, which counts on the dialog's own slot having run earlier; Qt calls slots
  // in the order they were connected.
  QObject::connect(d.recorder(), &QAudioRecorder::durationChanged, &d,
                   [&](qint64 ms) { seen << qMakePair(ms, d.statusLabel()->text()); });
  Button(d, "recordButton")->click();
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::RecordingStatus))
      << d.statusLabel()->text().toStdString();
  EXPECT_TRUE(HasIcon(Button(d, "recordButton"), ":/images/record_stop.png"));
  EXPECT_TRUE(Button(d, "pauseButton")->isVisible());
  EXPECT_TRUE(Button(d, "pauseButton")->isEnabled());
  // Already set while recording; the same value is expected again after OK.
  const QString url = d.capturedFilePath();
  EXPECT_TRUE(url.startsWith(QLatin1String("file:///"))) << url.toStdString();
  // 2600 ms leaves room for reports past the two-second mark, where the text first appears. The
  // empty check must come first, since last() may not be called on an empty list.
  EXPECT_TRUE(captest::WaitFor([&] { return !seen.isEmpty() && seen.last().first >= 2600; }));
  Button(d, "recordButton")->click();
  // The file is read with sox below, so the test first waits until the recorder has left its
  // recording and finalizing states.
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::LoadedStatus));
  EXPECT_TRUE(HasIcon(Button(d, "recordButton"), ":/images/record_start.png"));
  EXPECT_TRUE(Button(d, "pauseButton")->isHidden());
  EXPECT_FALSE(Button(d, "pauseButton")->isEnabled());
  // The seconds show from two seconds on, in whole seconds.
  qint64 reported = 0;
  for (const auto& r : seen) {
    // Keeps the largest report, so the length does not depend on which one came last.
    reported = qMax(reported, r.first);
    if (r.first >= 2000)
      EXPECT_EQ(r.second, QStringLiteral("Recorded %1 sec").arg(r.first / 1000)) << r.first;
    else
      EXPECT_FALSE(r.second.startsWith(QLatin1String("Recorded"))) << r.first;
  }
  const double recorded = reported / 1000.0;

  const QString file = QUrl(url).toLocalFile();
  EXPECT_EQ(captest::Files(captures), QStringList{QFileInfo(file).fileName()});
  // Octal permissions: the folder is open to its owner alone, and the file can be read and written
  // by its owner alone.
  EXPECT_EQ(captest::Mode(captures), 0700);
  EXPECT_EQ(captest::Mode(file), 0600);
  const double seconds = captest::SoxSeconds(file);
  // Half a second of tolerance, because the reports come at intervals and the last may fall short
  // of the real end.
  EXPECT_NEAR(seconds, recorded, 0.5) << "sox --i length";
  EXPECT_NEAR(captest::SoxFrequency(file), 1000, 50) << "sox stat frequency";

  // Played back through the output device (the null sink).
  Button(d, "playButton")->click();
  // Either sign will do: the output may have gone idle again between two looks, but by then it has
  // processed some sound.
  EXPECT_TRUE(captest::WaitFor([&] {
    return d.playerOutput()->state() == QAudio::ActiveState ||
           d.playerOutput()->processedUSecs() > 0;
  }));
  // OK is pressed without stopping the playback first; the path and the file must survive that.
  Button(d, "okButton")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.capturedFilePath(), url);
  EXPECT_TRUE(QFileInfo::exists(file)) << "the host owns the accepted file";
}

TEST_F(audio_recorder_pulse, pause_then_record_keeps_one_file) {
  ZAZAudioRecorderDialog d;
  d.show();
  Button(d, "recordButton")->click();
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::RecordingStatus));
  const QString url = d.capturedFilePath();
  // qWait keeps the event loop running, so the recorder goes on working during the wait.
  QTest::qWait(800);
  Button(d, "pauseButton")->click();
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::PausedStatus));
  EXPECT_EQ(d.statusLabel()->text(), QStringLiteral("Paused"));
  EXPECT_TRUE(Button(d, "pauseButton")->isHidden());
  EXPECT_TRUE(HasIcon(Button(d, "recordButton"), ":/images/record_start.png"));
  Button(d, "recordButton")->click();  // resumes
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::RecordingStatus));
  // An unchanged path shows that the second click resumed the recording and did not begin a new
  // one.
  EXPECT_EQ(d.capturedFilePath(), url);
  QTest::qWait(800);
  // Pressed while still recording, so OK itself has to finish the file that sox reads next.
  Button(d, "okButton")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const QString file = QUrl(url).toLocalFile();
  EXPECT_EQ(captest::Files(captures), QStringList{QFileInfo(file).fileName()});
  // Two stretches of about 0.8 seconds were recorded; the low bound leaves room for slow starts.
  EXPECT_GT(captest::SoxSeconds(file), 0.5);
}

// A second recording replaces the first: the earlier file is deleted, so
// nothing the user discarded stays on disk.
TEST_F(audio_recorder_pulse, a_new_recording_deletes_the_earlier_one) {
  ZAZAudioRecorderDialog d;
  d.show();
  QStringList urls;
  for (int i = 0; i < 2; ++i) {
    Button(d, "recordButton")->click();
    ASSERT_TRUE(RecorderIs(d, QMediaRecorder::RecordingStatus));
    urls << d.capturedFilePath();
    QTest::qWait(600);
    Button(d, "recordButton")->click();
    // The recorder must have stopped before the next round, or the next click would not begin a
    // new recording.
    ASSERT_TRUE(RecorderIs(d, QMediaRecorder::LoadedStatus));
  }
  // If both paths were equal, the single file found below would not prove that an earlier one was
  // deleted.
  ASSERT_NE(urls[0], urls[1]);
  EXPECT_EQ(captest::Files(captures),
            QStringList{QFileInfo(QUrl(urls[1]).toLocalFile()).fileName()});
  EXPECT_GT(captest::SoxSeconds(QUrl(urls[1]).toLocalFile()), 0.2);
}

TEST_F(audio_recorder_pulse, cancel_while_recording_rejects) {
  ZAZAudioRecorderDialog d;
  d.show();
  Button(d, "recordButton")->click();
  ASSERT_TRUE(RecorderIs(d, QMediaRecorder::RecordingStatus));
  // Lets some sound arrive, so that cancel meets a recording well under way.
  QTest::qWait(300);
  Button(d, "cancelButton")->click();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Rejecting the dialog must stop the recorder as well; otherwise it would go on writing to the
  // file.
  EXPECT_EQ(d.recorder()->state(), QMediaRecorder::StoppedState);
  // The host deletes the rejected file; it is named so it can.
  EXPECT_TRUE(QFileInfo::exists(QUrl(d.capturedFilePath()).toLocalFile()));
}
