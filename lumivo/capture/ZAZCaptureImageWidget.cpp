/*
 * Hosts the photo capture screen, a QML scene, and offers it file handling, rotation and text
 * recognition. Calls to the screen go through its root object as properties and methods called by
 * name; its answer returns as a cameraExited signal, which onCameraExited records and then emits
 * to the host. Captured files given to adoptCaptureFile wait in m_pending until they are removed
 * or accepted, and the destructor deletes the rest. Both recognition methods clear the shared
 * result cache and then use RunOcr.
 */
#include "ZAZCaptureImageWidget.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QUrl>

#include "ZAZCaptureCamera.h"
#include "capture_image.h"
#include "framework/base/rf_file.h"
#include "zaz/zaz_client.h"

// The screens live in a static library's resources, which need a call to
// be linked in (outside any namespace).
static void InitCaptureResources() {
  // A plain flag is enough, since widgets are created on the GUI thread only.
  static bool done = false;
  if (done) return;
  done = true;
  Q_INIT_RESOURCE(capture);
}

ZAZCaptureImageWidget::ZAZCaptureImageWidget(QWidget* parent) : QQuickWidget(parent) {
  InitCaptureResources();
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setResizeMode(QQuickWidget::SizeRootObjectToView);
  // The screen reaches both objects while it is being created.
  rootContext()->setContextProperty(QStringLiteral("ocr_provider"), this);
  rootContext()->setContextProperty(QStringLiteral("capture_camera"), new ZAZCaptureCamera(this));
  // A qrc scene loads before setSource returns, so rootObject is either ready below or null
  // because loading failed.
  setSource(QUrl(QStringLiteral("qrc:///qml/photo_capture.qml")));
  if (QQuickItem* root = rootObject()) {
    // The signal is declared in QML and has no C++ member to point to, so the string form is
    // needed. The argument types are compared only at run time; a mismatch gives a warning and no
    // connection.
    connect(
        root, SIGNAL(cameraExited(bool, bool, const QString&, bool, const QRectF&, const QRectF&)),
        this, SLOT(onCameraExited(bool, bool, const QString&, bool, const QRectF&, const QRectF&)));
  } else {
    for (const QQmlError& error : errors()) qWarning() << "photo capture screen:" << error;
  }
}

// The camera is stopped while the screen still exists to take the call. An accepted picture has
// already left m_pending and so survives the loop.
ZAZCaptureImageWidget::~ZAZCaptureImageWidget() {
  StopCamera();
  clearOCRCache();
  for (const QString& path : m_pending) QFile::remove(path);
}

void ZAZCaptureImageWidget::SetGlobalParams(const QString& server, const QString& userId,
                                            const QString& projectId, const QString& tcId) {
  m_server = server;
  m_userId = userId;
  m_projectId = projectId;
  m_tcId = tcId;
}

void ZAZCaptureImageWidget::SetOCRParams(const QString& ocrText, int ocrMode) {
  m_ocrText = ocrText;
  m_ocrMode = ocrMode;
}

void ZAZCaptureImageWidget::SetCanOCR(bool canOcr) {
  // Without a loaded screen this does nothing, and the value is not kept for later.
  if (QQuickItem* root = rootObject()) root->setProperty("can_ocr", canOcr);
}

void ZAZCaptureImageWidget::HideCancelButton() {
  if (QQuickItem* root = rootObject()) root->setProperty("hide_cancel", true);
}

void ZAZCaptureImageWidget::ResetCamera() {
  if (QQuickItem* root = rootObject()) QMetaObject::invokeMethod(root, "resetCamera");
}

void ZAZCaptureImageWidget::StopCamera() {
  if (QQuickItem* root = rootObject()) QMetaObject::invokeMethod(root, "stopCamera");
}

// Sends the picture with the parameters set earlier, so SetGlobalParams and SetOCRParams must come
// first. Returns the HTML result, or a readable error text in its place.
QString ZAZCaptureImageWidget::RunOcr(const QString& fileName, const QByteArray& data) {
  QJsonObject request;
  request.insert(QStringLiteral("project_id"), m_projectId);
  request.insert(QStringLiteral("tc_id"), m_tcId);
  request.insert(QStringLiteral("RZBH"), m_ocrText);
  request.insert(QStringLiteral("gcp_form_type"), m_ocrMode);
  QString json = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
  QString text;
  QMap<QString, QVariant> fields;
  QString html;
  QString message;
  int rc = ZAZ_OCRImageFile(nullptr, nullptr, m_server, json, fileName, data, text, fields, html,
                            message);
  // A failure leaves the cache empty, because both callers clear it before they come here.
  if (rc != 0) {
    if (message.isEmpty()) message = tr("Network error.");
    return tr("OCR recognization failed:") + message;
  }
  m_ocrTextCache = text;
  m_ocrLsCache = fields;
  qDebug().noquote() << "ocr_text_result:" << text;
  qDebug() << "ocr_ls_result count:" << fields.size();
  qDebug().noquote() << html;
  return html;
}

QString ZAZCaptureImageWidget::ocrImageFile(const QString& path) {
  // Cleared before the file is read, so an unreadable picture cannot leave the previous picture's
  // text behind.
  clearOCRCache();
  QByteArray data = RF_GetFileData(path);
  if (data.isEmpty()) return QString();
  // Passes on the bare file name, without the private folder's path.
  return RunOcr(QFileInfo(path).fileName(), data);
}

QString ZAZCaptureImageWidget::ocrImageFileByRectangle(const QString& path,
                                                       const QRectF& clientRect,
                                                       const QRectF& selectedRect) {
  clearOCRCache();
  QByteArray data;
  // A failed cut and an empty one end alike: an empty string, with no request sent.
  if (!RF_GetClippedImageFileData(path, clientRect, selectedRect, data) || data.isEmpty())
    return QString();
  return RunOcr(QFileInfo(path).fileName(), data);
}

void ZAZCaptureImageWidget::clearOCRCache() {
  m_ocrTextCache.clear();
  m_ocrLsCache.clear();
}

void ZAZCaptureImageWidget::removeImageTransformation(const QString& path) {
  RF_RewriteImageUpright(path);
}

// A quarter turn left is expressed as three quarter turns the other way: 270 here against 90 in
// rotateImageRight.
void ZAZCaptureImageWidget::rotateImageLeft(const QString& path) { RF_RotateImageFile(path, 270); }

void ZAZCaptureImageWidget::rotateImageRight(const QString& path) { RF_RotateImageFile(path, 90); }

void ZAZCaptureImageWidget::autoCropImage(const QString&) {}

QString ZAZCaptureImageWidget::toFileUrlPath(const QString& path) {
  return QUrl::fromLocalFile(path).toString();
}

void ZAZCaptureImageWidget::removeImageFile(const QString& path) {
  if (path.isEmpty()) return;
  QFile::remove(path);
  // Forgets the path as well, so the destructor does not try to delete a file at that path later.
  m_pending.removeAll(path);
}

QString ZAZCaptureImageWidget::ocrWaitMessage() {
  return tr("Starting OCR process, please wait ...");
}

bool ZAZCaptureImageWidget::isIphone() { return RF_IsIPhone(); }

// From here the widget is responsible for the file. A path given twice is listed once, and an
// empty one is never listed.
void ZAZCaptureImageWidget::adoptCaptureFile(const QString& path) {
  if (path.isEmpty() || m_pending.contains(path)) return;
  ZAZCaptureCamera::SecureFile(path);
  m_pending.append(path);
}

void ZAZCaptureImageWidget::onCameraExited(bool isCancel, bool forOcr, const QString& imageFilePath,
                                           bool isClip, const QRectF& clientRect,
                                           const QRectF& selectedRect) {
  qDebug().noquote() << "ZAZCaptureImageWidget::onCameraExited(" << imageFilePath << ")";
  // A picture accepted with the mark shown is handed over cropped to it; a
  // mark beside the picture keeps the screen open.
  if (isClip && !imageFilePath.isEmpty() &&
      !RF_ClipImageFile(imageFilePath, clientRect, selectedRect))
    return;
  m_forOcr = forOcr;
  // The result is stored before the signal goes out, because a receiver may read it at once or
  // close the dialog.
  m_capturedImageFilePath = imageFilePath;
  // Hands the file over to the host. Paths are matched as exact strings, so the screen must report
  // the path in the form it was adopted in. After a cancel with an empty path nothing matches, and
  // the pending files are left to the destructor.
  m_pending.removeAll(imageFilePath);
  emit cameraExited(isCancel, forOcr, imageFilePath);
}
