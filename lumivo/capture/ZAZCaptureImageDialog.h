// A modal dialog around one photo capture screen. It is accepted as soon as
// the screen is left, also by cancel: a host tells a cancel by the empty
// captured path. Hosts call showMaximized, then exec, read the results and
// delete the picture file after use.
#ifndef ZAZ_CAPTURE_IMAGE_DIALOG_H
#define ZAZ_CAPTURE_IMAGE_DIALOG_H

#include <QMap>
#include <QString>
#include <QVariant>

#include "framework/reader/rf_dialog_bases.h"

class ZAZCaptureImageWidget;

class ZAZCaptureImageDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  explicit ZAZCaptureImageDialog(QWidget* parent = nullptr);

  void SetGlobalParams(const QString& server, const QString& userId, const QString& projectId,
                       const QString& tcId);
  void SetOCRParams(const QString& ocrText, int ocrMode);
  void SetCanOCR(bool canOcr);

  bool isForOCR() const;
  QString capturedImageFilePath() const;
  QString getOCRTextCache() const;
  QMap<QString, QVariant> getOCRLSCache() const;

  ZAZCaptureImageWidget* captureWidget() const { return m_widget; }

 public slots:
  void onCameraExited(bool isCancel, bool forOcr, const QString& imageFilePath);

 private:
  ZAZCaptureImageWidget* m_widget;
};

#endif  // ZAZ_CAPTURE_IMAGE_DIALOG_H
