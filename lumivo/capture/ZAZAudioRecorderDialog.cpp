#include "ZAZAudioRecorderDialog.h"

#include <QAudioOutput>
#include <QAudioRecorder>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "ZAZCaptureCamera.h"
#include "capture_wav.h"
#include "framework/base/rf_file.h"

// Resources of a static library are registered by hand.
static void InitRecorderResources() { Q_INIT_RESOURCE(recorder); }

namespace {

QPushButton* NewButton(QWidget* parent, const char* name, int x, const char* icon) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(x, 10, 44, 44);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setIcon(QIcon(QLatin1String(icon)));
  button->setIconSize(QSize(44, 44));
  button->setText(QString());
  return button;
}

}  // namespace

ZAZAudioRecorderDialog::ZAZAudioRecorderDialog() : CQV_Dialog(nullptr, nullptr) {
  InitRecorderResources();
  BuildForm();
  m_pauseButton->hide();
  m_recorder = new QAudioRecorder(this);
  // Plain PCM in WAV: every player reads it, and the play button can hand
  // the samples straight to the output device.
  QAudioEncoderSettings audio;
  audio.setCodec(QStringLiteral("audio/x-raw"));
  m_recorder->setEncodingSettings(audio, QVideoEncoderSettings(), QStringLiteral("audio/x-wav"));
  m_output = new QAudioOutput(QAudioDeviceInfo::defaultOutputDevice(), QAudioFormat(), this);
  connect(m_recorder, &QAudioRecorder::durationChanged, this,
          [this](qint64 duration) { updateProgress(duration); });
  connect(m_recorder, &QAudioRecorder::statusChanged, this, &ZAZAudioRecorderDialog::updateStatus);
  connect(m_recorder, &QAudioRecorder::stateChanged, this, &ZAZAudioRecorderDialog::onStateChanged);
  connect(m_recorder, qOverload<QMediaRecorder::Error>(&QMediaRecorder::error), this,
          &ZAZAudioRecorderDialog::displayErrorMessage);
}

ZAZAudioRecorderDialog::~ZAZAudioRecorderDialog() {
  // The recorder finishes its file before the host reads it.
  StopRecorder();
  StopPlayer();
  // The sound output runs events while it goes: it must go while the
  // dialog is still whole, not among the children of a dying widget.
  delete m_output;
  m_output = nullptr;
  // A file made for a recording the back-end never reported is nobody's.
  if (!m_file.isEmpty() && QUrl(capturedFilePath()).toLocalFile() != m_file) QFile::remove(m_file);
}

void ZAZAudioRecorderDialog::BuildForm() {
  setObjectName(QStringLiteral("ZAZAudioRecorderDialog"));
  setWindowTitle(tr("Dialog"));
  resize(272, 88);
  setStyleSheet(QStringLiteral("background-color:#000000"));
  m_recordButton = NewButton(this, "recordButton", 10, ":/images/record_start.png");
  m_pauseButton = NewButton(this, "pauseButton", 60, ":/images/record_pause.png");
  m_pauseButton->setEnabled(false);
  m_playButton = NewButton(this, "playButton", 110, ":/images/record_play.png");
  m_okButton = NewButton(this, "okButton", 170, ":/images/camera_save.png");
  m_cancelButton = NewButton(this, "cancelButton", 220, ":/images/camera_cancel.png");
  m_statusLabel = new QLabel(this);
  m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
  m_statusLabel->setGeometry(10, 60, 251, 21);
  m_statusLabel->setStyleSheet(QStringLiteral("color:white"));
  m_statusLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_statusLabel->setTextFormat(Qt::PlainText);
  QMetaObject::connectSlotsByName(this);
}

QString ZAZAudioRecorderDialog::capturedFilePath() const {
  const QUrl location = m_recorder->actualLocation();
  return location.isEmpty() ? QString() : location.toString();
}

bool ZAZAudioRecorderDialog::StartNewFile() {
  const QString previous = QUrl(capturedFilePath()).toLocalFile();
  if (!previous.isEmpty()) {
    StopPlayer();
    QFile::remove(previous);
  }
  m_file = ZAZCaptureCamera::NewCaptureFile(QStringLiteral(".wav"));
  if (m_file.isEmpty()) {
    m_statusLabel->setText(tr("The recording folder cannot be made private."));
    return false;
  }
  // The back-end creates the file under the process's mask: only the user
  // may read what the microphone heard.
  QFile file(m_file);
  if (!file.open(QIODevice::WriteOnly) || !ZAZCaptureCamera::SecureFile(m_file)) {
    m_statusLabel->setText(tr("The recording file cannot be created."));
    file.remove();
    m_file.clear();
    return false;
  }
  file.close();
  m_recorder->setOutputLocation(QUrl::fromLocalFile(m_file));
  return true;
}

void ZAZAudioRecorderDialog::on_recordButton_clicked() {
  switch (m_recorder->state()) {
    case QMediaRecorder::RecordingState:
      m_recorder->stop();
      break;
    case QMediaRecorder::PausedState:
      m_recorder->record();
      break;
    case QMediaRecorder::StoppedState:
      if (StartNewFile()) m_recorder->record();
      break;
  }
}

void ZAZAudioRecorderDialog::on_pauseButton_clicked() {
  if (m_recorder->state() == QMediaRecorder::PausedState)
    m_recorder->record();
  else
    m_recorder->pause();
}

void ZAZAudioRecorderDialog::on_playButton_clicked() {
  StopPlayer();
  const QString path = QUrl(capturedFilePath()).toLocalFile();
  if (path.isEmpty() || m_recorder->state() != QMediaRecorder::StoppedState) return;
  RF_WavData wav;
  QString error;
  if (!RF_ParseWav(RF_GetFileData(path), wav, &error)) {
    m_statusLabel->setText(tr("The recording cannot be played: %1").arg(error));
    return;
  }
  // The output is made for the recording's format; the dialog keeps the
  // samples for as long as the device reads them.
  delete m_output;
  m_output = new QAudioOutput(QAudioDeviceInfo::defaultOutputDevice(), wav.format, this);
  m_playData = wav.samples;
  m_playBuffer.setData(m_playData);
  m_playBuffer.open(QIODevice::ReadOnly);
  m_output->start(&m_playBuffer);
}

void ZAZAudioRecorderDialog::StopPlayer() {
  if (m_output) m_output->stop();
  m_playBuffer.close();
}

void ZAZAudioRecorderDialog::StopRecorder() {
  if (m_recorder->state() == QMediaRecorder::StoppedState) return;
  m_recorder->stop();
  // The back-end completes the file after stop returns; the host reads it
  // as soon as the dialog closes, so wait for it (bounded: a stuck back-end
  // leaves a short file rather than a hung page).
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(m_recorder, &QAudioRecorder::statusChanged, &loop, [&loop](QMediaRecorder::Status s) {
    if (s == QMediaRecorder::LoadedStatus || s == QMediaRecorder::UnloadedStatus) loop.quit();
  });
  const QMediaRecorder::Status now = m_recorder->status();
  if (now == QMediaRecorder::LoadedStatus || now == QMediaRecorder::UnloadedStatus) return;
  limit.start(5000);
  loop.exec();
}

void ZAZAudioRecorderDialog::on_okButton_clicked() {
  StopRecorder();
  StopPlayer();
  accept();
}

void ZAZAudioRecorderDialog::on_cancelButton_clicked() {
  StopRecorder();
  StopPlayer();
  reject();
}

void ZAZAudioRecorderDialog::updateProgress(qlonglong duration) {
  if (m_recorder->error() != QMediaRecorder::NoError || duration < 2000) return;
  m_statusLabel->setText(tr("Recorded %1 sec").arg(duration / 1000));
}

void ZAZAudioRecorderDialog::updateStatus(QMediaRecorder::Status status) {
  QString text;
  switch (status) {
    case QMediaRecorder::UnloadedStatus:
    case QMediaRecorder::LoadedStatus:
      text = tr("Stopped");
      break;
    case QMediaRecorder::RecordingStatus:
      text = tr("Recording to %1").arg(m_recorder->actualLocation().toString());
      break;
    case QMediaRecorder::PausedStatus:
      text = tr("Paused");
      break;
    default:
      break;
  }
  if (m_recorder->error() == QMediaRecorder::NoError) m_statusLabel->setText(text);
}

void ZAZAudioRecorderDialog::onStateChanged(QMediaRecorder::State state) {
  if (state == QMediaRecorder::RecordingState) {
    m_recordButton->setIcon(QIcon(QStringLiteral(":/images/record_stop.png")));
    m_pauseButton->show();
  } else {
    m_recordButton->setIcon(QIcon(QStringLiteral(":/images/record_start.png")));
    m_pauseButton->hide();
  }
  m_pauseButton->setEnabled(m_recorder->state() != QMediaRecorder::StoppedState);
}

void ZAZAudioRecorderDialog::displayErrorMessage() {
  m_statusLabel->setText(m_recorder->errorString());
}
