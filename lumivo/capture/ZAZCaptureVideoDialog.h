// A modal dialog around one video capture screen. It is accepted as soon
// as the screen is left, also by cancel: a host tells a cancel by the empty
// captured path, and deletes the clip it is handed after use.
#ifndef ZAZ_CAPTURE_VIDEO_DIALOG_H
#define ZAZ_CAPTURE_VIDEO_DIALOG_H

#include <QMap>
#include <QString>
#include <QVariant>

#include "framework/reader/rf_dialog_bases.h"

class ZAZCaptureVideoWidget;

class ZAZCaptureVideoDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  explicit ZAZCaptureVideoDialog(QWidget* parent = nullptr);

  void SetGlobalParams(const QString& server, const QString& userId, const QString& projectId,
                       const QString& tcId);
  void SetOCRParams(const QString& ocrText, int ocrMode);
  void SetCanOCR(bool canOcr);

  bool isForOCR() const;
  QString capturedFilePath() const;
  QString getOCRTextCache() const;
  QMap<QString, QVariant> getOCRLSCache() const;

  ZAZCaptureVideoWidget* captureWidget() const { return m_widget; }

 public slots:
  void onCameraExited(bool isCancel, const QString& videoFilePath);

 private:
  ZAZCaptureVideoWidget* m_widget;
};

#endif  // ZAZ_CAPTURE_VIDEO_DIALOG_H
