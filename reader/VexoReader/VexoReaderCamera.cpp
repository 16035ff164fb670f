// The window's chrome switches (menu bar, tool bar), the camera panel that
// takes the place of the document area, the camera action, and recognised
// values going into the form. A photo goes to the page as "imageCaptured";
// a photo that is not handed over is deleted, so no capture stays behind.
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>

#include "VexoReader.h"
#include "capture/ZAZCaptureCamera.h"
#include "capture/ZAZCaptureImageDialog.h"
#include "capture/ZAZCaptureImageWidget.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_dialogs.h"

namespace {

// A parameter of the page's file parameters as text; numbers too, since
// pages send ids either way.
QString ParamText(const QJsonObject& params, const char* key) {
  return params.value(QLatin1String(key)).toVariant().toString();
}

int FormType(const QJsonObject& params) {
  return params.value(QStringLiteral("gcp_form_type")).toInt(0);
}

// Removes the photo file when it goes out of scope: every way out of a
// capture leaves no picture on disk.
class photo_file {
 public:
  explicit photo_file(const QString& path) : m_path(path) {}
  ~photo_file() {
    if (!m_path.isEmpty()) QFile::remove(m_path);
  }
  bool Exists() const { return !m_path.isEmpty() && QFileInfo(m_path).isFile(); }

 private:
  QString m_path;
};

}  // namespace

// ------------------------------------------------------------ bars

int VexoReader::IsMenuVisible() const {
  QWidget* menu = menuWidget();
  return menu && !menu->isHidden();
}

void VexoReader::SetMenuVisible(int visible) {
  if (QWidget* menu = menuWidget()) menu->setVisible(visible != 0);
}

int VexoReader::IsToolbarVisible() const { return m_pToolBar && !m_pToolBar->isHidden(); }

void VexoReader::SetToolbarVisible(int visible) {
  if (m_pToolBar) m_pToolBar->setVisible(visible != 0);
}

// ------------------------------------------------------------ camera panel

int VexoReader::IsReaderRightPanelVisible() const {
  return m_pCameraPanel && !m_pCameraPanel->isHidden();
}

void VexoReader::SetReaderRightPanelVisible(int visible) { ShowCameraPanel(visible != 0); }

void VexoReader::ShowCameraPanel(bool show) {
  if (show && m_pCameraPanel) {
    m_pCameraPanel->ResetCamera();
  } else if (show) {
    m_pCameraPanel = new ZAZCaptureImageWidget(this);
    m_pCameraPanel->setObjectName(QStringLiteral("captureImageWidget"));
    connect(m_pCameraPanel, &ZAZCaptureImageWidget::cameraExited, this,
            &VexoReader::on_captureImageWidget_cameraExited);
    m_pAreaSplitter->addWidget(m_pCameraPanel);
    m_pAreaSplitter->setStretchFactor(m_pAreaSplitter->indexOf(m_pCameraPanel), 1);
    m_pMdiArea->hide();
    UpdateCameraStatus();
  } else if (m_pCameraPanel) {
    m_pMdiArea->show();
    m_pCameraPanel->hide();
    // The panel may be inside its own signal here.
    m_pCameraPanel->deleteLater();
    m_pCameraPanel = nullptr;
  }
  ExecFireFunc(QStringLiteral("viewerLayoutChanged"), QStringList());
}

bool VexoReader::CameraParams(QString* server, QJsonObject* params) const {
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"));
  *server = RF_GetServerByUrl(settings.value(QStringLiteral("server")).toString());
  if (server->isEmpty() || m_FileParams.isEmpty()) return false;
  const QJsonDocument json = QJsonDocument::fromJson(m_FileParams.toUtf8());
  if (!json.isObject()) return false;
  *params = json.object();
  return true;
}

void VexoReader::UpdateCameraStatus() {
  if (!m_pCameraPanel) return;
  QString server;
  QJsonObject params;
  if (!CameraParams(&server, &params)) return;
  m_pCameraPanel->SetGlobalParams(server, ParamText(params, "user_id"),
                                  ParamText(params, "project_id"), ParamText(params, "tc_id"));
  m_pCameraPanel->SetOCRParams(ParamText(params, "RZBH"), FormType(params));
  m_pCameraPanel->SetCanOCR(canCameraOCR());
  m_pCameraPanel->ResetCamera();
}

void VexoReader::on_captureImageWidget_cameraExited(bool isCancel, bool forOCR,
                                                    const QString& imagePath) {
  // A cancel comes with no file; only a photo on disk is reported.
  Q_UNUSED(isCancel);
  process_captureImageWidget_cameraResult(forOCR, imagePath);
  ShowCameraPanel(false);
}

bool VexoReader::process_captureImageWidget_cameraResult(bool forOCR, const QString& imagePath) {
  photo_file photo(imagePath);
  if (!m_pCameraPanel || !HasCamera()) return false;
  QString server;
  QJsonObject params;
  if (!CameraParams(&server, &params) || !photo.Exists()) return false;
  qDebug() << "Captured image size:" << QFileInfo(imagePath).size();
  if (forOCR) {
    if (FormType(params) == 1)
      SetFormData(m_pCameraPanel->getOCRLSCache());
    else
      InsertText(m_pCameraPanel->getOCRTextCache());
  }
  const QByteArray bytes = RF_GetFileData(imagePath);
  ExecFireFunc(QStringLiteral("imageCaptured"),
               QStringList{m_FileParams, QString::fromLatin1(bytes.toBase64())});
  if (m_pCameraPanel) m_pCameraPanel->ResetCamera();
  return true;
}

// ------------------------------------------------------------ camera action

bool VexoReader::HasCamera() const { return ZAZCaptureCamera::HasCamera(); }

int VexoReader::ExecCaptureDialog(ZAZCaptureImageDialog* dialog) {
  dialog->showMaximized();
  return dialog->exec();
}

void VexoReader::on_actionCameraOCR_triggered() {
  if (!HasCamera()) return;
  QString server;
  QJsonObject params;
  if (!CameraParams(&server, &params)) return;
  ZAZCaptureImageDialog dialog(this);
  dialog.SetGlobalParams(server, ParamText(params, "user_id"), ParamText(params, "project_id"),
                         ParamText(params, "tc_id"));
  dialog.SetOCRParams(ParamText(params, "RZBH"), FormType(params));
  dialog.SetCanOCR(canCameraOCR());
  const int result = ExecCaptureDialog(&dialog);
  const QString path = dialog.capturedImageFilePath();
  photo_file photo(path);
  if (result != QDialog::Accepted || !photo.Exists()) return;
  qDebug() << "Captured image size:" << QFileInfo(path).size();
  if (dialog.isForOCR()) {
    if (FormType(params) == 1)
      SetFormData(dialog.getOCRLSCache());
    else
      InsertText(dialog.getOCRTextCache());
  }
  const QByteArray bytes = RF_GetFileData(path);
  ExecFireFunc(QStringLiteral("imageCaptured"),
               QStringList{m_FileParams, QString::fromLatin1(bytes.toBase64())});
}

// ------------------------------------------------------------ recognised values

bool VexoReader::SetFormData(const QMap<QString, QVariant>& values) {
  CRF_Document* doc = GetCurrentDocument();
  if (values.isEmpty() || !doc) return false;
  // Recognised text is outside input: it goes only where the user could
  // type it.
  if (!IsDocumentFillable(doc)) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  if (!form) return false;
  doc->SetFocusAnnot(nullptr);
  bool changed = false;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    if (it.key().isEmpty()) continue;
    if (PutFieldValue(doc, form, RF_QString2VXWS(it.key()), RF_QString2VXWS(it.value().toString()),
                      nullptr, true))
      changed = true;
  }
  FinishFieldValues(doc, form, changed);
  return true;
}
