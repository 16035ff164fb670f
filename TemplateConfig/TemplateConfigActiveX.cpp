// The page object "config": each slot logs one line (module "config") and
// forwards to the designer window or its reader; the object itself adds
// the plug-in placement, the thumbnail, reader events as Qt signals, the
// downloads behind the URL properties and the shared file cache.
#include "TemplateConfigActiveX.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include "TemplateConfig.h"
#include "VexoPdfDesigner.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_export.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_stream.h"

namespace {

const char* Bool(bool on) { return on ? "true" : "false"; }

QByteArray U8(const QString& text) { return text.toUtf8(); }

// URLs reach the log without query, fragment and user information, and
// scrambled while log scrambling is on.
QByteArray SafeURL(const QString& url) { return VexoReaderActiveX::LogURL(url); }

}  // namespace

// ------------------------------------------------------------ life

TemplateConfigActiveX::TemplateConfigActiveX(bool, QWidget* parent) : QWidget(parent) {
  m_pTemplateConfig = new TemplateConfig(this, 1);
  m_pTemplateConfig->SetFireFunc(&TemplateConfigActiveX::TemplateConfigActive_fireEvent, this);
  // A child widget, never a window of its own; files are not dropped on it
  // inside the browser.
  m_pTemplateConfig->setWindowFlags(Qt::Widget);
  m_pTemplateConfig->setAcceptDrops(false);
  QHBoxLayout* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pTemplateConfig);
  setLayout(layout);
  QCoreApplication::processEvents();
  CRF_App* app = CRF_App::Get();
  RF_Log(RF_LOG_CONFIG, "%s", app ? U8(app->m_ApplicationFolder).constData() : "");
}

TemplateConfigActiveX::~TemplateConfigActiveX() {
  if (!m_pTemplateConfig) return;
  m_pTemplateConfig->SetFireFunc(nullptr, nullptr);
  m_pTemplateConfig->close();
  delete m_pTemplateConfig;
  m_pTemplateConfig = nullptr;
}

TemplateConfig* TemplateConfigActiveX::GetTemplateConfig() { return m_pTemplateConfig; }

CRF_Document* TemplateConfigActiveX::ActiveDocument() const {
  VexoPdfDesigner* frame = m_pTemplateConfig ? m_pTemplateConfig->GetActivePDFFrame() : nullptr;
  return frame ? frame->GetDocument() : nullptr;
}

CRF_Document* TemplateConfigActiveX::CurrentDocument() const {
  return m_pTemplateConfig ? m_pTemplateConfig->GetCurrentDocument() : nullptr;
}

// ------------------------------------------------------------ events

void TemplateConfigActiveX::TemplateConfigActive_fireEvent(void* context, const QString& name,
                                                           const QStringList& args) {
  if (context) static_cast<TemplateConfigActiveX*>(context)->FireEvent(name, args);
}

void TemplateConfigActiveX::FireEvent(const QString& name, const QStringList& args) {
  RF_Log(RF_LOG_CONFIG, "FireEvent(%s)", U8(name).constData());
  if (name == QLatin1String("warningMessageBox")) {
    emit warningMessageBox(args.value(0));
    return;
  }
  const bool ready = name == QLatin1String("documentReady");
  if (!ready && name != QLatin1String("isModifiedChanged")) return;
  emit isModifiedChanged(get_IsModified());
  emit isAnnotModifiedChanged(get_IsAnnotModified());
  if (ready) emit documentReady();
}

QMetaObject::Connection TemplateConfigActiveX::ConnectDocumentReady(
    QObject* context, std::function<void()> receiver) {
  QMetaObject::Connection c =
      connect(this, &TemplateConfigActiveX::documentReady, context, std::move(receiver));
  m_OwnReadyConnections << c;
  return c;
}

// ------------------------------------------------------------ placement

void TemplateConfigActiveX::SetVisible(bool visible) {
  RF_Log(RF_LOG_CONFIG, "SetVisible(%s)", Bool(visible));
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  app->SetPluginVisible("config", visible);
  if (visible && m_pTemplateConfig) app->SetCurrentReader(m_pTemplateConfig);
}

void TemplateConfigActiveX::SetGeometry(int left, int top, int width, int height) {
  RF_Log(RF_LOG_CONFIG, "SetGeometry(%d, %d, %d, %d)", left, top, width, height);
  CRF_App* app = CRF_App::Get();
  if (!app) return;
  const float zoom = app->m_fZoomFactor;
  app->SetPluginGeometry("config", VexoReaderActiveX::ScaleByZoom(left, zoom),
                         VexoReaderActiveX::ScaleByZoom(top, zoom),
                         VexoReaderActiveX::ScaleByZoom(width, zoom),
                         VexoReaderActiveX::ScaleByZoom(height, zoom));
}

QString TemplateConfigActiveX::GetThumbnail() {
  QImage image = grab(QRect(QPoint(0, 0), size())).toImage();
  if (image.isNull()) return QString();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(png.toBase64());
}

bool TemplateConfigActiveX::HeldBack(const char* name, std::function<void()> call) {
  if (!m_pTemplateConfig || !m_pTemplateConfig->IsHoldingWait()) return false;
  RF_Log(RF_LOG_CONFIG, "%s: the designer waits with a template in hand; it runs after", name);
  QPointer<TemplateConfigActiveX> self(this);
  m_pTemplateConfig->RunAfterWait([self, call]() {
    if (self) call();
  });
  return true;
}

void TemplateConfigActiveX::Reset() {
  if (!m_pTemplateConfig) return;
  if (HeldBack("Reset()", [this]() { Reset(); })) return;
  RF_Log(RF_LOG_CONFIG, "Reset()");
  // Only the native receivers go: the web channels' hold the page's
  // listeners, which must keep hearing the next document.
  for (const QMetaObject::Connection& c : m_OwnReadyConnections) disconnect(c);
  m_OwnReadyConnections.clear();
  m_pTemplateConfig->CRF_Reader::Reset();
  m_pTemplateConfig->SetDesignMode(m_pTemplateConfig->IsPreviewMode() ? 0 : 1);
  m_pTemplateConfig->SetReadOnlyMode(0);
  emit previewModeChanged(get_PreviewMode());
}

// ------------------------------------------------------------ documents

void TemplateConfigActiveX::ExitEditMode() {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "ExitEditMode()");
  if (CRF_Document* doc = ActiveDocument()) doc->SetFocusAnnot(nullptr);
}

bool TemplateConfigActiveX::OpenFile(QString filename) {
  if (!m_pTemplateConfig) return false;
  if (HeldBack("OpenFile()", [this, filename]() { OpenFile(filename); })) return false;
  RF_Log(RF_LOG_CONFIG, "OpenFile(%s)", U8(filename).constData());
  QString path = filename;
  if (path.isEmpty()) {
    path = RF_GetOpenFileName(m_pTemplateConfig, tr("Open"), QStringLiteral("."),
                              QStringLiteral("PDF File(*.pdf)"));
    path = QDir::toNativeSeparators(path);
    if (path.isEmpty()) return false;
  }
  return m_pTemplateConfig->OpenFile(RF_QString2VXWS(path).c_str(), 0) != 0;
}

bool TemplateConfigActiveX::CloseFile() {
  if (!m_pTemplateConfig) return false;
  if (HeldBack("CloseFile()", [this]() { CloseFile(); })) return false;
  RF_Log(RF_LOG_CONFIG, "CloseFile()");
  RF_CloseModalWidgets();
  CRF_Document* doc = ActiveDocument();
  if (!doc) return false;
  while (doc->GetParentDocument()) doc = doc->GetParentDocument();
  const bool closed = m_pTemplateConfig->Close(doc) != 0;
  // The dictionaries and data definitions belong to the template: they go
  // only when it really closed, not when its frame kept it open.
  if (closed) {
    m_pTemplateConfig->SetGlobalDictConfig(nullptr);
    m_pTemplateConfig->ImportDataSpec(QStringLiteral("{}"));
  }
  emit isModifiedChanged(get_IsModified());
  emit isAnnotModifiedChanged(get_IsAnnotModified());
  return closed;
}

bool TemplateConfigActiveX::OpenURL(QString lpswzURL) {
  RF_Log(RF_LOG_CONFIG, "OpenURL(%s)", SafeURL(lpswzURL).constData());
  if (!m_pTemplateConfig) return false;
  if (HeldBack("OpenURL()", [this, lpswzURL]() { OpenURL(lpswzURL); })) return false;
  if (!m_pTemplateConfig->isVisible()) SetVisible(true);
  return m_pTemplateConfig->OpenURL(RF_QString2VXWS(lpswzURL).c_str(),
                                    RF_QString2VXWS(m_SURL).c_str()) != 0;
}

bool TemplateConfigActiveX::SaveURL(QString filename) {
  RF_Log(RF_LOG_CONFIG, "SaveURL(%s)", SafeURL(filename).constData());
  if (!m_pTemplateConfig) return false;
  if (HeldBack("SaveURL()", [this, filename]() { SaveURL(filename); })) return false;
  CRF_Document* doc = ActiveDocument();
  if (!doc) return false;
  if (doc->IsModified()) {
    if (!doc->Save(nullptr, 1)) return false;
  } else if (!doc->m_bUploadNeeded) {
    return false;
  }
  // The answer is the server's: the page learns whether the template
  // arrived, not only that the transfer began.
  QPointer<TemplateConfigActiveX> self(this);
  QString why;
  const bool uploaded = m_pTemplateConfig->UploadAndWait(doc, filename, &why);
  if (!self) return false;
  RF_Log(RF_LOG_CONFIG, "SaveURL: %s%s",
         uploaded ? "uploaded" : "failed: ", uploaded ? "" : U8(why).constData());
  if (uploaded) return true;
  // A failed upload leaves the document modified, so a later save tries
  // again.
  if (CRF_Document* still = ActiveDocument())
    if (still == doc && !doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
  return false;
}

bool TemplateConfigActiveX::Save() {
  if (!m_pTemplateConfig) return false;
  if (HeldBack("Save()", [this]() { Save(); })) return false;
  RF_Log(RF_LOG_CONFIG, "Save()");
  if (m_pTemplateConfig->IsPreviewMode()) m_pTemplateConfig->EnablePreviewMode(0);
  return m_pTemplateConfig->Save() != 0;
}

bool TemplateConfigActiveX::SaveAs(QString filename) {
  if (!m_pTemplateConfig) return false;
  if (HeldBack("SaveAs()", [this, filename]() { SaveAs(filename); })) return false;
  RF_Log(RF_LOG_CONFIG, "SaveAs(%s)", U8(filename).constData());
  QString path = filename;
  if (path.isEmpty()) {
    CRF_Document* doc = ActiveDocument();
    if (!doc) return false;
    path = RF_GetSaveFileName(m_pTemplateConfig, tr("Save As"),
                              RF_VXWS2QString(doc->GetFilePath().c_str()),
                              QStringLiteral("PDF File(*.pdf)"));
    path = QDir::toNativeSeparators(path);
    if (path.isEmpty()) return false;
  }
  return m_pTemplateConfig->SaveAs(RF_QString2VXWS(path).c_str()) != 0;
}

bool TemplateConfigActiveX::ImportDictData(QString dict_json_string) {
  if (!m_pTemplateConfig) return false;
  // The text is the trial's: only the call is logged.
  RF_Log(RF_LOG_CONFIG, "ImportDictData");
  return m_pTemplateConfig->ImportDictData(dict_json_string);
}

bool TemplateConfigActiveX::ImportDataSpec(QString data_def_json) {
  if (!m_pTemplateConfig) return false;
  RF_Log(RF_LOG_CONFIG, "ImportDataSpec");
  return m_pTemplateConfig->ImportDataSpec(data_def_json);
}

// ------------------------------------------------------------ fields

QString TemplateConfigActiveX::GetCurrentField() {
  if (!m_pTemplateConfig) return QString();
  RF_Log(RF_LOG_CONFIG, "GetCurrentField()");
  CRF_Document* doc = CurrentDocument();
  CRF_Annot* annot = doc ? doc->GetCurrentAnnot() : nullptr;
  if (!annot || !(annot->m_bFocus || annot->m_bSelected) || annot->GetType() != "Widget")
    return QString();
  pdf_form_field* field = static_cast<CRF_Widget*>(annot)->GetFormField();
  return field ? RF_VXWS2QString(field->GetFullName().c_str()) : QString();
}

bool TemplateConfigActiveX::SetCurrentField(QString qsFieldName) {
  if (!m_pTemplateConfig) return false;
  RF_Log(RF_LOG_CONFIG, "SetCurrentField(%s)", U8(qsFieldName).constData());
  CRF_Document* doc = CurrentDocument();
  if (qsFieldName.isEmpty() || !doc) return false;
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  pdf_form_field* field = form ? form->GetField(RF_QString2VXWS(qsFieldName)) : nullptr;
  if (!field) return false;
  vx_array_tmpl<void*> widgets;
  form->GetWidgets(field, widgets);
  if (widgets.GetSize() == 0) return false;
  doc->SetSelectedAnnot(static_cast<CRF_Annot*>(static_cast<CRF_Widget*>(widgets[0])));
  return true;
}

QString TemplateConfigActiveX::GetAllFieldNames() {
  if (!m_pTemplateConfig) return QString();
  RF_Log(RF_LOG_CONFIG, "GetAllFieldNames()");
  return VexoReaderActiveX::AllFieldNamesJson(CurrentDocument());
}

QString TemplateConfigActiveX::GetFormData() {
  if (!m_pTemplateConfig) return QString();
  RF_Log(RF_LOG_CONFIG, "GetFormData()");
  CRF_Document* doc = CurrentDocument();
  if (!doc || !doc->GetPDFDocument()) return QString();
  QString name = RF_VXWS2QString(doc->m_wsTitle.c_str());
  if (name.isEmpty()) name = RF_VXWS2QString(doc->GetFilePath().c_str());
  name = QFileInfo(name).fileName();
  vx_string data = RF_GetFormData(doc->GetPDFDocument(), RF_QString2VXWS(name).c_str());
  return QString::fromUtf8(data.c_str(), data.GetLength());
}

void TemplateConfigActiveX::ConfuseFields() {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "ConfuseFields()");
  m_pTemplateConfig->ConfuseFields();
}

void TemplateConfigActiveX::SyncFieldsByDataSpec() {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "SyncFieldsByDataSpec()");
  m_pTemplateConfig->SyncFieldsByDataSpec();
}

QString TemplateConfigActiveX::GetFieldsJson() {
  if (!m_pTemplateConfig) return QString();
  RF_Log(RF_LOG_CONFIG, "GetFieldsJson()");
  return m_pTemplateConfig->GetFieldsJson();
}

QString TemplateConfigActiveX::GetFieldJson(QString field) {
  if (!m_pTemplateConfig) return QString();
  RF_Log(RF_LOG_CONFIG, "GetFieldJson(%s)", U8(field).constData());
  if (field.isEmpty()) return QString();
  return m_pTemplateConfig->GetFieldJson(field);
}

// ------------------------------------------------------------ file cache

QString TemplateConfigActiveX::CacheFilePath(const QString& key) {
  return VexoReaderActiveX::FileCacheFolder() + QLatin1Char('/') +
         VexoReaderActiveX::FileCacheName(key);
}

QString TemplateConfigActiveX::GetFileCache(QString file_name) {
  return VexoReaderActiveX::ReadFileCache(file_name);
}

void TemplateConfigActiveX::SetFileCache(QString file_name, QString file_data) {
  RF_Log(RF_LOG_CONFIG, "SetFileCache(%s)", U8(file_name).constData());
  VexoReaderActiveX::WriteFileCache(file_name, file_data);
}

// ------------------------------------------------------------ properties

void TemplateConfigActiveX::SetUser(const QString& id, const QString& name) {
  VexoReaderActiveX::SetUserRecord(m_pTemplateConfig, id, name);
}

QString TemplateConfigActiveX::get_Version() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_ProductVersion : QString();
}

QString TemplateConfigActiveX::get_UserID() const {
  return m_pTemplateConfig ? RF_VXWS2QString(m_pTemplateConfig->MR_GetUserID().c_str()) : QString();
}

void TemplateConfigActiveX::put_UserID(QString user_id) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_UserID(%s)", U8(user_id).constData());
  SetUser(user_id, get_UserName());
  emit userIDChanged(user_id);
}

QString TemplateConfigActiveX::get_UserName() const {
  return m_pTemplateConfig ? RF_VXWS2QString(m_pTemplateConfig->MR_GetUserName().c_str())
                           : QString();
}

void TemplateConfigActiveX::put_UserName(QString userName) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_UserName(%s)", U8(userName).constData());
  SetUser(get_UserID(), userName);
  emit userNameChanged(userName);
}

bool TemplateConfigActiveX::get_IsModified() const {
  CRF_Document* doc = ActiveDocument();
  return doc && (doc->IsModified() || doc->m_bUploadNeeded);
}

bool TemplateConfigActiveX::get_IsAnnotModified() const {
  CRF_Document* doc = ActiveDocument();
  return doc && doc->m_bAnnotModified;
}

QString TemplateConfigActiveX::get_DefaultFont() const {
  return m_pTemplateConfig ? RF_VXWS2QString(m_pTemplateConfig->GetFormDefaultFont().c_str())
                           : QString();
}

void TemplateConfigActiveX::put_DefaultFont(QString fontName) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_DefaultFont(%s)", U8(fontName).constData());
  m_pTemplateConfig->SetFormDefaultFont(RF_QString2VXWS(fontName));
  emit defaultFontChanged(fontName);
}

int TemplateConfigActiveX::get_DefaultFontSize() const {
  return m_pTemplateConfig ? static_cast<int>(m_pTemplateConfig->GetFormDefaultFontSize()) : 0;
}

void TemplateConfigActiveX::put_DefaultFontSize(int fFontSize) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_DefaultFontSize(%d)", fFontSize);
  m_pTemplateConfig->SetFormDefaultFontSize(static_cast<float>(fFontSize));
  emit defaultFontSizeChanged(fFontSize);
}

QColor TemplateConfigActiveX::get_DataSpecHighlightColor() const {
  if (!m_pTemplateConfig) return QColor();
  const unsigned int c = m_pTemplateConfig->m_DataSpecHighlightColor;
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void TemplateConfigActiveX::put_DataSpecHighlightColor(QColor color) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_DataSpecHighlightColor(#%02x%02x%02x)", color.red(), color.green(),
         color.blue());
  m_pTemplateConfig->m_DataSpecHighlightColor = static_cast<unsigned int>(color.red()) |
                                                (static_cast<unsigned int>(color.green()) << 8) |
                                                (static_cast<unsigned int>(color.blue()) << 16);
  emit dataSpecHighlightColorChanged(color);
}

bool TemplateConfigActiveX::get_EncryptLog() const {
  CRF_App* app = CRF_App::Get();
  return m_pTemplateConfig && app && app->GetEncryptLog();
}

void TemplateConfigActiveX::put_EncryptLog(bool encrypt) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_EncryptLog(%s)", Bool(encrypt));
  if (CRF_App* app = CRF_App::Get()) app->SetEncryptLog(encrypt ? 1 : 0);
  emit encryptLogChanged(encrypt);
}

bool TemplateConfigActiveX::get_EnableEventLog() const {
  CRF_App* app = CRF_App::Get();
  return m_pTemplateConfig && app && app->m_bEventLog;
}

void TemplateConfigActiveX::put_EnableEventLog(bool enable) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_EnableEventLog(%s)", Bool(enable));
  if (CRF_App* app = CRF_App::Get()) app->m_bEventLog = enable ? 1 : 0;
  emit enableEventLogChanged(enable);
}

bool TemplateConfigActiveX::get_PreviewMode() const {
  return m_pTemplateConfig && m_pTemplateConfig->IsPreviewMode();
}

void TemplateConfigActiveX::put_PreviewMode(bool b) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_PreviewMode(%s)", Bool(b));
  m_pTemplateConfig->EnablePreviewMode(b ? 1 : 0);
  // The mode reached, which a failed copy keeps at design.
  emit previewModeChanged(get_PreviewMode());
}

int TemplateConfigActiveX::get_NetworkTimeout() const {
  CRF_App* app = CRF_App::Get();
  return m_pTemplateConfig && app ? app->m_nNetworkTimeout : 0;
}

void TemplateConfigActiveX::put_NetworkTimeout(int network_timeout) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_NetworkTimeout(%d)", network_timeout);
  if (CRF_App* app = CRF_App::Get()) app->m_nNetworkTimeout = network_timeout;
  emit networkTimeoutChanged(network_timeout);
}

QString TemplateConfigActiveX::get_SURL() const {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return QString();
  if (doc->GetParentDocument()) doc = doc->GetParentDocument();
  return RF_VXWS2QString(doc->m_wsSURL.c_str());
}

void TemplateConfigActiveX::put_SURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_SURL(%s)", SafeURL(urlString).constData());
  m_SURL = urlString;
  emit sURLChanged(urlString);
}

QString TemplateConfigActiveX::get_TURL() const {
  return m_pTemplateConfig ? RF_VXWS2QString(m_pTemplateConfig->GetTimeURL().c_str()) : QString();
}

void TemplateConfigActiveX::put_TURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_TURL(%s)", SafeURL(urlString).constData());
  m_pTemplateConfig->SetTimeURL(RF_QString2VXWS(urlString));
  emit tURLChanged(urlString);
}

QString TemplateConfigActiveX::get_DCURL() const { return m_DCURL; }

void TemplateConfigActiveX::put_DCURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_DCURL(%s)", SafeURL(urlString).constData());
  m_DCURL = urlString;
  if (urlString.isEmpty()) return;
  // Waits in a nested event loop: page calls (a CloseFile among them) can
  // run meanwhile, so nothing of the documents is held across it.
  QPointer<TemplateConfigActiveX> self(this);
  CRF_Network::UpdateDataSpec(m_pTemplateConfig, RF_QString2VXWS(urlString).c_str());
  if (self) emit dcURLChanged(urlString);
}

QString TemplateConfigActiveX::get_FCURL() const {
  return m_pTemplateConfig ? RF_VXWS2QString(m_pTemplateConfig->m_wsFCURL.c_str()) : QString();
}

void TemplateConfigActiveX::put_FCURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_FCURL(%s)", SafeURL(urlString).constData());
  m_pTemplateConfig->m_wsFCURL = RF_QString2VXWS(urlString);
  emit fcURLChanged(urlString);
}

QString TemplateConfigActiveX::get_GVURL() const { return m_GVURL; }

void TemplateConfigActiveX::put_GVURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_GVURL(%s)", SafeURL(urlString).constData());
  m_GVURL = urlString;
  if (urlString.isEmpty()) return;
  QPointer<TemplateConfigActiveX> self(this);
  CRF_App* app = CRF_App::Get();
  CRF_Network::UpdateGlobalVarSet(nullptr, app ? app->GetNetworkAccessManager() : nullptr,
                                  m_pTemplateConfig, RF_QString2VXWS(urlString).c_str());
  if (self) emit gvURLChanged(urlString);
}

QString TemplateConfigActiveX::get_DictURL() const { return m_DictURL; }

void TemplateConfigActiveX::put_DictURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_DictURL(%s)", SafeURL(urlString).constData());
  m_DictURL = urlString;
  if (urlString.isEmpty()) return;
  QPointer<TemplateConfigActiveX> self(this);
  CRF_DictConfig* config =
      CRF_DictConfig::LoadFromURL(nullptr, m_pTemplateConfig, RF_QString2VXWS(urlString).c_str());
  if (!self) {
    delete config;
    return;
  }
  // A failed download keeps the dictionaries the designer has.
  if (config)
    m_pTemplateConfig->SetGlobalDictConfig(config);
  else
    RF_Log(RF_LOG_CONFIG, "put_DictURL: no dictionaries received, the previous ones stay");
  emit dictURLChanged(urlString);
}

QString TemplateConfigActiveX::get_EJSURL() const { return m_EJSURL; }

void TemplateConfigActiveX::put_EJSURL(QString urlString) {
  if (!m_pTemplateConfig) return;
  RF_Log(RF_LOG_CONFIG, "put_EJSURL(%s)", SafeURL(urlString).constData());
  m_EJSURL = urlString;
  QString script;
  if (!urlString.isEmpty()) {
    // A script that every template runs comes only from the configured
    // server over verified https.
    if (!VexoReaderActiveX::IsScriptURLAllowed(QUrl(urlString))) {
      RF_Log(RF_LOG_CONFIG, "put_EJSURL: refused, not https from the configured server");
    } else {
      QPointer<TemplateConfigActiveX> self(this);
      QByteArray body;
      CRF_App* app = CRF_App::Get();
      const int ok =
          CRF_Network::GetServerFileData(nullptr, app ? app->GetNetworkAccessManager() : nullptr,
                                         RF_QString2VXWS(urlString).c_str(), body, false);
      if (!self) return;
      if (ok && !body.isEmpty()) script = QString::fromUtf8(body);
    }
  }
  m_pTemplateConfig->m_ExtraDocumentScript = script;
  emit ejsURLChanged(urlString);
}

QString TemplateConfigActiveX::GetExtraDocumentScript() const {
  return m_pTemplateConfig ? m_pTemplateConfig->m_ExtraDocumentScript : QString();
}

void TemplateConfigActiveX::dict_stream_download(vxi_stream_writer* pFileStream) {
  if (!pFileStream || !m_pTemplateConfig) return;
  VX_LPBYTE data = pFileStream->GetBuffer();
  if (!data) return;
  m_pTemplateConfig->SetGlobalDictConfig(CRF_DictConfig::CreateFromJson(
      reinterpret_cast<const char*>(data), static_cast<int>(pFileStream->GetSize())));
}
