// A small black panel that records sound from the default input into a
// file of the private capture folder and lets the user accept or discard
// it. The host runs it modally, reads capturedFilePath (a file URL) and
// owns the file from then on: it deletes it after reading it, or when the
// dialog was rejected.
#ifndef ZAZ_AUDIO_RECORDER_DIALOG_H
#define ZAZ_AUDIO_RECORDER_DIALOG_H

#include <QBuffer>
#include <QMediaRecorder>
#include <QString>

#include "framework/reader/rf_dialog_bases.h"

class QAudioOutput;
class QAudioRecorder;
class QLabel;
class QPushButton;

class ZAZAudioRecorderDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  ZAZAudioRecorderDialog();
  ~ZAZAudioRecorderDialog() override;

  // The latest recording as a "file:" URL; "" before any recording.
  QString capturedFilePath() const;

  QAudioRecorder* recorder() const { return m_recorder; }
  QLabel* statusLabel() const { return m_statusLabel; }
  QAudioOutput* playerOutput() const { return m_output; }

 public slots:
  void on_recordButton_clicked();
  void on_pauseButton_clicked();
  void on_playButton_clicked();
  void on_okButton_clicked();
  void on_cancelButton_clicked();
  void updateProgress(qlonglong duration);
  void updateStatus(QMediaRecorder::Status status);
  void onStateChanged(QMediaRecorder::State state);
  void displayErrorMessage();

 private:
  void BuildForm();
  void StopPlayer();
  // Stops a recording and waits until its file is complete.
  void StopRecorder();
  // Points the recorder at a new file of the capture folder; the previous
  // recording is no longer wanted once a new one starts, so it goes.
  bool StartNewFile();

  QPushButton* m_recordButton = nullptr;
  QPushButton* m_pauseButton = nullptr;
  QPushButton* m_playButton = nullptr;
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QLabel* m_statusLabel = nullptr;
  QAudioRecorder* m_recorder = nullptr;
  QAudioOutput* m_output = nullptr;
  // The samples being played: the output reads them for as long as it runs.
  QByteArray m_playData;
  QBuffer m_playBuffer;
  // The file the current recording goes to.
  QString m_file;
};

#endif  // ZAZ_AUDIO_RECORDER_DIALOG_H
