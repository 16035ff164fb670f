// The photo capture screen: a QML page ("qrc:///qml/photo_capture.qml")
// that takes a picture, lets the user turn it and mark a rectangle on it,
// and optionally has its text recognised by the ZAZ server.
//
// The widget is the screen's context object "ocr_provider": every file
// operation and the recognition go through its invokables. Hosts set the
// parameters, wait for cameraExited and then read the captured path, the
// for-OCR flag and the two recognition caches. A host owns the picture file
// it is handed and deletes it after use.
#ifndef ZAZ_CAPTURE_IMAGE_WIDGET_H
#define ZAZ_CAPTURE_IMAGE_WIDGET_H

#include <QMap>
#include <QQuickWidget>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZAZCaptureImageWidget : public QQuickWidget {
  Q_OBJECT
 public:
  explicit ZAZCaptureImageWidget(QWidget* parent = nullptr);
  ~ZAZCaptureImageWidget() override;

  // Server base address, user id, project id and tc_id.
  void SetGlobalParams(const QString& server, const QString& userId, const QString& projectId,
                       const QString& tcId);
  // The "RZBH" value and the "gcp_form_type" mode sent with a recognition.
  void SetOCRParams(const QString& ocrText, int ocrMode);
  // Shows the rectangle and recognition buttons.
  void SetCanOCR(bool canOcr);
  void HideCancelButton();
  // Discards the current picture and returns to the viewfinder.
  void ResetCamera();
  void StopCamera();

  // The results, read after cameraExited.
  QString capturedImageFilePath() const { return m_capturedImageFilePath; }
  bool isForOCR() const { return m_forOcr; }
  QString getOCRTextCache() const { return m_ocrTextCache; }
  QMap<QString, QVariant> getOCRLSCache() const { return m_ocrLsCache; }

  QString serverAddress() const { return m_server; }
  QString userId() const { return m_userId; }
  QString projectId() const { return m_projectId; }
  QString tcId() const { return m_tcId; }
  QString ocrTextParam() const { return m_ocrText; }
  int ocrMode() const { return m_ocrMode; }

  // Called by the QML screen.
  Q_INVOKABLE QString ocrImageFile(const QString& path);
  Q_INVOKABLE QString ocrImageFileByRectangle(const QString& path, const QRectF& clientRect,
                                              const QRectF& selectedRect);
  Q_INVOKABLE void clearOCRCache();
  Q_INVOKABLE void removeImageTransformation(const QString& path);
  Q_INVOKABLE void rotateImageLeft(const QString& path);
  Q_INVOKABLE void rotateImageRight(const QString& path);
  Q_INVOKABLE void autoCropImage(const QString& path);
  Q_INVOKABLE QString toFileUrlPath(const QString& path);
  Q_INVOKABLE void removeImageFile(const QString& path);
  Q_INVOKABLE QString ocrWaitMessage();
  Q_INVOKABLE bool isIphone();
  // The screen's camera saved a picture: until it is handed over through
  // cameraExited or removed, the widget deletes it when it goes away.
  Q_INVOKABLE void adoptCaptureFile(const QString& path);

 signals:
  // The screen was left: by cancel (path ""), by OK in the preview or by OK
  // in the recognition preview (forOcr).
  void cameraExited(bool isCancel, bool forOcr, const QString& imageFilePath);

 public slots:
  void onCameraExited(bool isCancel, bool forOcr, const QString& imageFilePath, bool isClip,
                      const QRectF& clientRect, const QRectF& selectedRect);

 private:
  QString RunOcr(const QString& fileName, const QByteArray& data);

  QString m_server;
  QString m_userId;
  QString m_projectId;
  QString m_tcId;
  QString m_ocrText;
  int m_ocrMode = 0;
  QString m_ocrTextCache;
  QMap<QString, QVariant> m_ocrLsCache;
  QString m_capturedImageFilePath;
  bool m_forOcr = false;
  // Captures not yet handed over.
  QStringList m_pending;
};

#endif  // ZAZ_CAPTURE_IMAGE_WIDGET_H
