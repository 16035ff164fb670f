// The fingerprint sampler's window: five fingerprint rows with their
// states, a status line and an image area. No fingerprint device is
// attached on this platform, so the device hooks are empty and the rows
// stay "Unsampled".
#ifndef LUMIVO_SHELL_FINGERSAMPLE_H
#define LUMIVO_SHELL_FINGERSAMPLE_H

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QLabel;

// Receives the window's events: (context, event name, arguments).
typedef void (*FingerSample_FireFunc)(void* context, const QString& name, const QStringList& args);

class FingerSample : public QMainWindow {
  Q_OBJECT
 public:
  explicit FingerSample(QWidget* parent = nullptr);
  ~FingerSample() override;

  // For a device monitor: its state and the current fingerprint image.
  void ShowMessage(const QString& text);
  void ShowImage(const QImage& image);

  void SetFireFunc(FingerSample_FireFunc func, void* context);
  // Calls the fire callback when one is set.
  void ExecFireFunc(const QString& name, const QStringList& args);

  // Device hooks (no device here).
  void SetUID(const QString&) {}
  void SetFPParams(const QString&) {}
  QString GetFPParams() const { return QString(); }
  void Clear() {}
  void StartFingerMonitor() {}
  void StopFingerMonitor() {}

 public slots:
  void fingerUpdated() {}
  void on_clearPushButton_clicked() {}

 private:
  void SetupForm();
  void RetranslateForm();

  QLabel* m_pOutputLabel = nullptr;
  QLabel* m_pImageLabel = nullptr;
  QLabel* m_pRowLabels[5] = {};
  QLabel* m_pStateLabels[5] = {};
  FingerSample_FireFunc m_pFireFunc = nullptr;
  void* m_pFireContext = nullptr;
};

#endif  // LUMIVO_SHELL_FINGERSAMPLE_H
