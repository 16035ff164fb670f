// The page's window, document and URL methods and the properties that steer
// opening, saving and uploading.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"

void VexoReaderActiveX::SetVisible(bool visible) {
  RF_Log(RF_LOG_READER, "SetVisible(%s)", visible ? "true" : "false");
  CRF_App* app = CRF_App::Get();
  if (app) {
    app->SetPluginVisible("reader", visible);
    if (visible && m_pReader) app->SetCurrentReader(m_pReader);
  }
  emit visibleChanged(visible);
}

void VexoReaderActiveX::SetGeometry(int left, int top, int width, int height) {
  RF_Log(RF_LOG_READER, "SetGeometry(%d, %d, %d, %d)", left, top, width, height);
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  float zoom = app->m_fZoomFactor;
  app->SetPluginGeometry("reader", ScaleByZoom(left, zoom), ScaleByZoom(top, zoom),
                         ScaleByZoom(width, zoom), ScaleByZoom(height, zoom));
}

bool VexoReaderActiveX::HeldBack(const char* name, std::function<void()> call) {
  if (!m_pReader || !m_pReader->IsHandlerBusy()) return false;
  RF_Log(RF_LOG_READER, "%s: a handler of a document is busy; it runs after", name);
  QPointer<VexoReaderActiveX> self(this);
  m_pReader->RunWhenIdle([self, call]() {
    if (self) call();
  });
  return true;
}

bool VexoReaderActiveX::OpenFile(QString file_path) {
  if (!m_pReader) return false;
  if (HeldBack("OpenFile()", [this, file_path]() { OpenFile(file_path); })) return false;
  RF_Log(RF_LOG_READER, "OpenFile(%s)", file_path.toUtf8().constData());
  QString path = file_path;
  if (path.isEmpty()) {
    path = RF_GetOpenFileName(m_pReader, tr("Open"), QStringLiteral("."),
                              QStringLiteral("PDF File(*.pdf)"));
    if (path.isEmpty()) return false;
    path = QDir::toNativeSeparators(path);
  }
  vx_wstring wide = RF_QString2VXWS(path);
  return m_pReader->OpenFile(wide.c_str(), 0) != 0;
}

void VexoReaderActiveX::put_SURL(QString url) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_SURL(%s)", LogURL(url).constData());
  m_SURL = url;
  m_pReader->SetSURL(RF_QString2VXWS(url).c_str());
  emit sURLChanged(m_SURL);
}

bool VexoReaderActiveX::CloseFile() {
  if (!m_pReader) return false;
  if (HeldBack("CloseFile()", [this]() { CloseFile(); })) return false;
  RF_Log(RF_LOG_READER, "CloseFile()");
  RF_CloseModalWidgets();
  VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
  if (!frame || !frame->GetDocument()) return false;
  CRF_App* app = CRF_App::Get();
  auto close_root = [&](CRF_Document* doc) {
    while (doc->GetParentDocument()) doc = doc->GetParentDocument();
    QString url = RF_VXWS2QString(doc->m_wsSourceURL.c_str());
    if (app && !url.isEmpty()) app->m_URLFileParams.remove(url);
    return m_pReader->Close(doc) != 0;
  };
  close_root(frame->GetDocument());
  // Every other document; one whose close is refused stays and is skipped.
  for (int i = 0; i < m_pReader->CountDocuments();) {
    CRF_Document* doc = m_pReader->GetDocument(i);
    int before = m_pReader->CountDocuments();
    if (!close_root(doc) || m_pReader->CountDocuments() >= before) i++;
  }
  EmitStateRefresh();
  return true;
}

void VexoReaderActiveX::SetCookie(QString cookie) {
  if (!m_pReader) return;
  // The cookie is a session secret: never in the log.
  RF_Log(RF_LOG_READER, "SetCookie(###)");
  m_pReader->m_wsCookie = RF_QString2VXWS(cookie);
}

void VexoReaderActiveX::SetAutoFill(bool on) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetAutoFill(%s)", on ? "true" : "false");
  m_pReader->m_bAutoFill = on;
}

// ------------------------------------------------------------ properties

QByteArray VexoReaderActiveX::FileParamsForLog(const QString& params) {
  // The upload token stays out of the log, also inside "file_url".
  QJsonDocument json = QJsonDocument::fromJson(params.toUtf8());
  if (!json.isObject()) return QByteArray("###");
  QJsonObject object = json.object();
  if (object.contains(QStringLiteral("token")))
    object.insert(QStringLiteral("token"), QStringLiteral("###"));
  if (object.contains(QStringLiteral("file_url")))
    object.insert(QStringLiteral("file_url"),
                  QString::fromUtf8(LogURL(object.value(QStringLiteral("file_url")).toString())));
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString VexoReaderActiveX::get_Cookie() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsCookie.c_str()) : QString();
}

QString VexoReaderActiveX::get_FileParams() const {
  return m_pReader ? m_pReader->m_FileParams : QString();
}

QString VexoReaderActiveX::get_SURLParams() const {
  return m_pReader ? RF_VXWS2QString(m_pReader->m_wsSURLParams.c_str()) : QString();
}

bool VexoReaderActiveX::get_SilentUpload() const { return m_pReader && m_pReader->m_bSilentUpload; }

bool VexoReaderActiveX::get_UploadASRAfterSaveSuccess() const {
  return m_pReader && m_pReader->m_bUploadASRAfterSave;
}

void VexoReaderActiveX::put_FileParams(QString params) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_FileParams(%s)", FileParamsForLog(params).constData());
  m_pReader->m_FileParams = params;
  emit fileParamsChanged(params);
}

void VexoReaderActiveX::put_SURLParams(QString params) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_SURLParams(###)");
  m_pReader->m_wsSURLParams = RF_QString2VXWS(params);
  emit sURLParamsChanged(params);
}

void VexoReaderActiveX::put_SilentUpload(bool on) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_SilentUpload(%s)", on ? "true" : "false");
  m_pReader->m_bSilentUpload = on ? 1 : 0;
  emit silentUploadChanged(on);
}

void VexoReaderActiveX::put_UploadASRAfterSaveSuccess(bool on) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "put_UploadASRAfterSaveSuccess(%s)", on ? "true" : "false");
  m_pReader->m_bUploadASRAfterSave = on ? 1 : 0;
  emit uploadASRAfterSaveSuccessChanged(on);
}

// ------------------------------------------------------------ URLs and saving

bool VexoReaderActiveX::OpenURL(QString url) {
  if (!m_pReader) return false;
  if (HeldBack("OpenURL()", [this, url]() { OpenURL(url); })) return false;
  RF_Log(RF_LOG_READER, "OpenURL(%s)", LogURL(url).constData());
  return m_pReader->OpenURL(RF_QString2VXWS(url), RF_QString2VXWS(m_SURL));
}

bool VexoReaderActiveX::OpenURL2(QString url, QString save_url) {
  if (!m_pReader) return false;
  if (HeldBack("OpenURL2()", [this, url, save_url]() { OpenURL2(url, save_url); })) return false;
  RF_Log(RF_LOG_READER, "OpenURL2(%s, %s)", LogURL(url).constData(), LogURL(save_url).constData());
  put_SURL(save_url);
  return m_pReader->OpenURL(RF_QString2VXWS(url), RF_QString2VXWS(save_url));
}

bool VexoReaderActiveX::Save() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "Save()");
  return m_pReader->Save() != 0;
}

bool VexoReaderActiveX::SaveURL(QString url) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SaveURL(%s)", LogURL(url).constData());
  return m_pReader->SaveURL(RF_QString2VXWS(url), 0, nullptr) != 0;
}

bool VexoReaderActiveX::SaveAs(QString file_path) {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "SaveAs(%s)", file_path.toUtf8().constData());
  QString path = file_path;
  if (path.isEmpty()) {
    VexoPDFViewer* frame = m_pReader->GetActivePDFViewer();
    if (!frame || !frame->GetDocument()) return false;
    path = RF_GetSaveFileName(m_pReader, tr("Save As"),
                              RF_VXWS2QString(frame->GetDocument()->GetFilePath().c_str()),
                              QStringLiteral("PDF File(*.pdf)"));
    if (path.isEmpty()) return false;
    path = QDir::toNativeSeparators(path);
  } else if (!IsSafeSaveAsPath(path)) {
    // The page names the target: only an absolute PDF path that does not
    // replace some other kind of file.
    RF_Log(RF_LOG_READER, "SaveAs refused: not an absolute .pdf path");
    return false;
  }
  return m_pReader->SaveAs(RF_QString2VXWS(path).c_str()) != 0;
}

bool VexoReaderActiveX::IsSafeSaveAsPath(const QString& path) {
  QFileInfo info(path);
  if (!info.isAbsolute() || !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    return false;
  if (!info.exists()) return true;
  if (!info.isFile() || info.isSymLink()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // An existing file is only replaced when it is a PDF file itself.
  return file.read(5) == "%PDF-";
}
