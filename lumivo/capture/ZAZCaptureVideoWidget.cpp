/*
 * Hosts the recording page, gives it this object and a camera object to call, and tracks which
 * clip file still has to be deleted. The page reports a finished clip through adoptClipFile and
 * its end through onCameraExited, which stores the path and signals the host. The destructor then
 * deletes a tracked clip unless its path is the one handed over.
 */
#include "ZAZCaptureVideoWidget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QUrl>

#include "ZAZCaptureCamera.h"
#include "framework/base/rf_file.h"

// Resources of a static library are registered by hand.
static void InitVideoResources() { Q_INIT_RESOURCE(recorder); }

namespace {

// Only files of the capture folder are the screen's to delete or adopt.
bool InCaptureFolder(const QString& path) {
  // The parent folders are compared in canonical form, so links and ".." are resolved first. With
  // the folder /a/cap, /a/cap/x.mp4 passes and /a/cap/sub/x.mp4 does not.
  const QString folder = ZAZCaptureCamera::CaptureFolder();
  if (folder.isEmpty() || path.isEmpty()) return false;
  const QFileInfo info(path);
  return QDir(info.absolutePath()).canonicalPath() == QDir(folder).canonicalPath();
}

}  // namespace

ZAZCaptureVideoWidget::ZAZCaptureVideoWidget(QWidget* parent) : QQuickWidget(parent) {
  InitVideoResources();
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setResizeMode(QQuickWidget::SizeRootObjectToView);
  // Both context properties are set before the source, because the page's bindings are evaluated
  // while it loads.
  rootContext()->setContextProperty(QStringLiteral("ocr_provider"), this);
  rootContext()->setContextProperty(QStringLiteral("capture_camera"), new ZAZCaptureCamera(this));
  setSource(QUrl(QStringLiteral("qrc:///qml/video_capture.qml")));
  // The root is null when the page failed to load; the setters and camera calls below then do
  // nothing. The signal is declared in QML, so it can only be connected by its text signature.
  if (QQuickItem* root = rootObject()) {
    connect(root, SIGNAL(cameraExited(bool, const QString&)), this,
            SLOT(onCameraExited(bool, const QString&)));
  } else {
    for (const QQmlError& error : errors()) qWarning() << "video capture screen:" << error;
  }
}

ZAZCaptureVideoWidget::~ZAZCaptureVideoWidget() {
  // The page still exists here, since the base class destroys it only after this body.
  StopCamera();
  clearOCRCache();
  // What the host was not handed is deleted; the handed clip is the host's.
  for (const QString& path : m_pending)
    if (path != m_capturedFilePath) QFile::remove(path);
}

void ZAZCaptureVideoWidget::SetGlobalParams(const QString& server, const QString& userId,
                                            const QString& projectId, const QString& tcId) {
  m_server = server;
  m_userId = userId;
  m_projectId = projectId;
  m_tcId = tcId;
}

void ZAZCaptureVideoWidget::SetOCRParams(const QString& ocrText, int ocrMode) {
  m_ocrText = ocrText;
  m_ocrMode = ocrMode;
}

void ZAZCaptureVideoWidget::SetCanOCR(bool canOcr) {
  if (QQuickItem* root = rootObject()) root->setProperty("can_ocr", canOcr);
}

void ZAZCaptureVideoWidget::HideCancelButton() {
  if (QQuickItem* root = rootObject()) root->setProperty("hide_cancel", true);
}

void ZAZCaptureVideoWidget::ResetCamera() {
  if (QQuickItem* root = rootObject()) QMetaObject::invokeMethod(root, "resetCamera");
}

void ZAZCaptureVideoWidget::StopCamera() {
  if (QQuickItem* root = rootObject()) QMetaObject::invokeMethod(root, "stopCamera");
}

void ZAZCaptureVideoWidget::clearOCRCache() {
  m_ocrTextCache.clear();
  m_ocrLsCache.clear();
}

QString ZAZCaptureVideoWidget::toFileUrlPath(const QString& path) {
  return QUrl::fromLocalFile(path).toString();
}

void ZAZCaptureVideoWidget::removeImageFile(const QString& path) {
  if (!m_pending.contains(path) && !InCaptureFolder(path)) return;
  QFile::remove(path);
  m_pending.removeAll(path);
}

void ZAZCaptureVideoWidget::adoptClipFile(const QString& path) {
  // The test for a path already listed matters: without it the loop below would delete the very
  // clip being adopted. With a.mp4 listed, adopting b.mp4 deletes a.mp4 and leaves only b.mp4.
  if (path.isEmpty() || m_pending.contains(path) || !InCaptureFolder(path)) return;
  ZAZCaptureCamera::SecureFile(path);
  // Only the latest clip can be handed over: the earlier ones go now.
  for (const QString& earlier : m_pending) QFile::remove(earlier);
  m_pending = QStringList{path};
}

QString ZAZCaptureVideoWidget::ocrWaitMessage() {
  return tr("Starting OCR process, please wait ...");
}

bool ZAZCaptureVideoWidget::isIphone() { return RF_IsIPhone(); }

QUrl ZAZCaptureVideoWidget::videoCameraComponent() const {
  if (!ZAZCaptureCamera::StandInClip().isEmpty())
    return QUrl(QStringLiteral("qrc:///qml/VideoCameraStandIn.qml"));
  return QUrl(QStringLiteral("qrc:///qml/VideoCamera.qml"));
}

void ZAZCaptureVideoWidget::onCameraExited(bool isCancel, const QString& videoFilePath) {
  qDebug().noquote() << "ZAZCaptureVideoWidget::onCameraExited(" << videoFilePath << ")";
  // Stored before the signal, so that a connected slot can already read capturedFilePath(). The
  // destructor also needs it to spare the handed clip.
  m_capturedFilePath = videoFilePath;
  emit cameraExited(isCancel, videoFilePath);
}
