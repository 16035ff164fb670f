// The video capture screen: a QML page ("qrc:///qml/video_capture.qml")
// that records a clip with the camera, plays it back and hands its path to
// the host. The widget is the screen's context object "ocr_provider".
//
// Every clip the screen records is the widget's until it is handed over:
// a new recording replaces the previous clip (which is deleted), and the
// clips not handed over when the widget goes are deleted with it.
#ifndef ZAZ_CAPTURE_VIDEO_WIDGET_H
#define ZAZ_CAPTURE_VIDEO_WIDGET_H

#include <QMap>
#include <QQuickWidget>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZAZCaptureVideoWidget : public QQuickWidget {
  Q_OBJECT
 public:
  explicit ZAZCaptureVideoWidget(QWidget* parent = nullptr);
  ~ZAZCaptureVideoWidget() override;

  void SetGlobalParams(const QString& server, const QString& userId, const QString& projectId,
                       const QString& tcId);
  void SetOCRParams(const QString& ocrText, int ocrMode);
  // The video screen has no recognition and no hidden cancel: both only
  // set properties of the screen's root.
  void SetCanOCR(bool canOcr);
  void HideCancelButton();
  // Back to recording (the clip stays until a new one replaces it).
  void ResetCamera();
  void StopCamera();

  QString capturedFilePath() const { return m_capturedFilePath; }
  // Never set by this screen.
  bool isForOCR() const { return m_forOcr; }
  QString getOCRTextCache() const { return m_ocrTextCache; }
  QMap<QString, QVariant> getOCRLSCache() const { return m_ocrLsCache; }
  QString serverAddress() const { return m_server; }

  // The clips recorded and not handed over yet.
  QStringList pendingClips() const { return m_pending; }

  // Called by the QML screen.
  Q_INVOKABLE void clearOCRCache();
  Q_INVOKABLE QString toFileUrlPath(const QString& path);
  // Deletes a clip this screen recorded; other paths are left alone.
  Q_INVOKABLE void removeImageFile(const QString& path);
  // A clip the camera finished: narrowed to 0600, and the one before it
  // deleted.
  Q_INVOKABLE void adoptClipFile(const QString& path);
  Q_INVOKABLE QString ocrWaitMessage();
  Q_INVOKABLE bool isIphone();
  // The camera component of the screen: the stand-in's while a stand-in
  // clip is set, else the real camera's.
  Q_INVOKABLE QUrl videoCameraComponent() const;

 signals:
  void cameraExited(bool isCancel, const QString& videoFilePath);

 public slots:
  void onCameraExited(bool isCancel, const QString& videoFilePath);

 private:
  QString m_server;
  QString m_userId;
  QString m_projectId;
  QString m_tcId;
  QString m_ocrText;
  int m_ocrMode = 0;
  QString m_ocrTextCache;
  QMap<QString, QVariant> m_ocrLsCache;
  QString m_capturedFilePath;
  bool m_forOcr = false;
  QStringList m_pending;
};

#endif  // ZAZ_CAPTURE_VIDEO_WIDGET_H
