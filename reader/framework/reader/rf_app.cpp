#include "framework/reader/rf_app.h"

#include <math.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslError>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/base/rf_setting.h"
#include "framework/base/rf_sqlite_engine.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_form_host.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/viewer/rf_pdfviewer.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Receives the TLS errors of the shared managers. They are logged and never
// ignored: the reply then fails.
class CRF_NetworkAccessManagerHandler : public QObject {
  Q_OBJECT

 public slots:
  void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors) {
    if (!reply) return;
    for (const QSslError& error : errors) {
      RF_Log(RF_LOG_GENERAL, "TLS error: %s, url=%s", error.errorString().toUtf8().constData(),
             RF_LogSafeUrl(reply->url()).toUtf8().constData());
    }
  }
};

namespace {

CRF_App* g_pApp = nullptr;

void ViewerLogToFile(const char* line) { RF_Log(RF_LOG_READER, "%s", line); }

QScreen* PrimaryScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::primaryScreen();
}

}  // namespace

CRF_App* CRF_App::Create(const QString& organisation, const QString& application,
                         QString& applicationFolder) {
  if (g_pApp) {
    ++g_pApp->m_nRefCount;
    return g_pApp;
  }
  g_pApp = new CRF_App(organisation, application, applicationFolder);
  RF_SetAppServices(g_pApp);
  RF_SetDocumentServices(g_pApp);
  RF_SetPkcs11MgrProvider(g_pApp);
  RF_InstallFormLayerFactory();
  QString logDir = g_pApp->GetLogDir();
  QDir().mkpath(logDir);
  QDir().mkpath(g_pApp->GetBackupDir());
  RF_LogRotate(logDir);
  RF_LogSetFolders(logDir, g_pApp->GetBackupDir());
  RF_SetViewerLogSink(ViewerLogToFile);
  g_pApp->TrustApplicationCA();
  return g_pApp;
}

CRF_App* CRF_App::Get() { return g_pApp; }

void CRF_App::Destroy() {
  if (!g_pApp) return;
  if (--g_pApp->m_nRefCount > 0) return;
  CRF_App* app = g_pApp;
  RF_SetViewerLogSink(nullptr);
  RF_SetPkcs11MgrProvider(nullptr);
  RF_SetDocumentServices(nullptr);
  RF_SetAppServices(nullptr);
  delete app;
  g_pApp = nullptr;
}

CRF_App::CRF_App(const QString& organisation, const QString& application, const QString& folder)
    : m_OrganisationName(organisation),
      m_ApplicationName(application),
      m_ApplicationFolder(folder),
      m_ProductName(QStringLiteral("VexoReader")),
      m_ProductVersion(QStringLiteral("1.0.0.1")),
      m_LogFileName(QStringLiteral("log.txt")),
      m_bEventLog(0),
      m_bFileAudit(1),
      m_bStrongAudit(0),
      m_bEmbedded(0),
      m_bClientMode(0),
      m_bHostWindow(0),
      m_bTextFit(0),
      m_bInkKeepStrokes(1),
      m_nNetworkTimeout(15000),
      m_nMetaChangeWait(1000),
      m_nUploadTimeout(30000),
      m_pBrowserWindow(nullptr),
      m_fXScale(1.0f),
      m_fYScale(1.0f),
      m_fZoomFactor(1.0f),
      m_TipColor(0x33, 0x33, 0x33),
      m_TipBackgroundColor(0xff, 0xf2, 0x9d),
      m_fTipFontSize(12.0f),
      m_bClosing(false),
      m_nPluginMode(0),
      m_fPluginRatio(2.0f / 3.0f),
      m_nRefCount(1),
      m_pReaderArray(new vx_array_tmpl<CRF_Reader*>),
      m_pCurrentReader(nullptr),
      m_pActionHandler(nullptr),
      m_pPkcs11Mgr(nullptr),
      m_pAutoSaveEngine(nullptr),
      m_pJSRuntimeFactory(nullptr),
      m_pPreviousSslDefaults(nullptr),
      m_pSetting(nullptr),
      m_pNAM(nullptr),
      m_pCertUrlNAM(nullptr),
      m_pOpenUrlNAM(nullptr),
      m_pSaveUrlNAM(nullptr),
      m_pSslHandler(new CRF_NetworkAccessManagerHandler),
      m_PluginVisibleFunc(nullptr),
      m_pPluginVisibleContext(nullptr),
      m_PluginGeometryFunc(nullptr),
      m_pPluginGeometryContext(nullptr),
      m_AppModalFunc(nullptr),
      m_pAppModalContext(nullptr) {
  // The engine's context must exist before any engine object. A program
  // that made one first (a viewer that opened its file before the
  // application) shares it: a second one would orphan the first, and the
  // objects made under it would be freed through other managers.
  if (vx_context* current = vx_context::Get())
    vx_context::Use(current);
  else
    vx_context::Create();
}

CRF_App::~CRF_App() {
  delete m_pPkcs11Mgr;
  m_pPkcs11Mgr = nullptr;
  ClearNetworkAccessManagers();
  if (m_pJSRuntimeFactory) m_pJSRuntimeFactory->Release();
  m_pJSRuntimeFactory = nullptr;
  // Every reader removes itself before it is destroyed.
  VX_ASSERT(m_pReaderArray->GetSize() == 0);
  delete m_pReaderArray;
  m_pReaderArray = nullptr;
  delete m_pActionHandler;
  m_pActionHandler = nullptr;
  delete m_pSetting;  // writes the settings once more
  m_pSetting = nullptr;
  delete m_pAutoSaveEngine;
  m_pAutoSaveEngine = nullptr;
  delete m_pSslHandler;
  if (m_pPreviousSslDefaults) QSslConfiguration::setDefaultConfiguration(*m_pPreviousSslDefaults);
  delete m_pPreviousSslDefaults;
  RF_LogClearFolders();
  vx_context::Destroy();
}

// Adds the application's own authority to the certificates every TLS
// connection of the process trusts. Naming any authority turns off Qt's
// lazy loading of the system store, so the system's authorities are named
// too: the application's file widens the trust, it never replaces it.
void CRF_App::TrustApplicationCA() {
  QString path = GetServerCAPath();
  if (!QFileInfo::exists(path)) return;
  QList<QSslCertificate> certs = QSslCertificate::fromPath(path, QSsl::Pem);
  if (certs.isEmpty()) return;
  QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
  QSslConfiguration config = previous;
  QList<QSslCertificate> trusted = config.caCertificates();
  if (trusted.isEmpty()) trusted = QSslConfiguration::systemCaCertificates();
  for (const QSslCertificate& cert : certs) {
    if (!trusted.contains(cert)) trusted.append(cert);
  }
  config.setCaCertificates(trusted);
  QSslConfiguration::setDefaultConfiguration(config);
  if (!m_pPreviousSslDefaults) m_pPreviousSslDefaults = new QSslConfiguration(previous);
}

QString CRF_App::GetLogDir() const { return RF_GetAppDataDir() + QStringLiteral("/log"); }

QString CRF_App::GetBackupDir() const { return RF_GetAppDataDir() + QStringLiteral("/backup"); }

QString CRF_App::GetServerCAPath() const {
  return m_ApplicationFolder + QStringLiteral("/ca/server.pem");
}

CRF_Setting* CRF_App::GetSetting() {
  if (!m_pSetting) {
    QString path = RF_GetAppDataDir() + QStringLiteral("/config.xml");
    m_pSetting = CRF_Setting::Open(RF_QString2VXBS(path));
    m_pSetting->SetChangeHandler([this] { UpdateReaderSettings(); });
  }
  return m_pSetting;
}

CRF_SqliteEngine* CRF_App::GetAutoSaveSqliteEngine() {
  if (!m_pAutoSaveEngine) {
    QString folder = RF_GetAutoSavePath();
    QDir().mkpath(folder);
    m_pAutoSaveEngine = new CRF_SqliteEngine(folder + QStringLiteral("/auto_save.sqlite"));
  }
  return m_pAutoSaveEngine;
}

CRF_Reader* CRF_App::GetReader(int index) const {
  if (index < 0 || index >= m_pReaderArray->GetSize()) return nullptr;
  return (*m_pReaderArray)[index];
}

int CRF_App::GetReaderIndex(CRF_Reader* reader) const {
  if (!reader) return -1;
  return m_pReaderArray->Find(reader);
}

int CRF_App::GetCurrentReaderIndex() const { return GetReaderIndex(m_pCurrentReader); }

void CRF_App::SetCurrentReader(CRF_Reader* reader) {
  if (!reader || reader == m_pCurrentReader) return;
  if (GetReaderIndex(reader) < 0) m_pReaderArray->Add(reader);
  if (m_pCurrentReader) m_pCurrentReader->OnActivateApp(0);
  m_pCurrentReader = reader;
  reader->OnActivateApp(1);
}

void CRF_App::RemoveReader(CRF_Reader* reader) {
  int index = GetReaderIndex(reader);
  if (index < 0) return;
  if (reader != m_pCurrentReader) {
    m_pReaderArray->RemoveAt(index);
    return;
  }
  reader->OnActivateApp(0);
  m_pReaderArray->RemoveAt(index);
  m_pCurrentReader = GetReader(0);
  if (m_pCurrentReader) m_pCurrentReader->OnActivateApp(1);
}

void CRF_App::UpdateReaderSettings() {
  CRF_Setting* setting = GetSetting();
  for (int i = 0; i < m_pReaderArray->GetSize(); ++i)
    (*m_pReaderArray)[i]->OnSettingChanged(setting);
}

QWidget* CRF_App::GetDialogParentWidget(CRF_Reader* reader) const {
  return reader ? reader->GetMainWidget() : nullptr;
}

CRF_ActionHandler* CRF_App::GetActionHandler() {
  if (!m_pActionHandler) m_pActionHandler = new CRF_ActionHandler(this);
  return m_pActionHandler;
}

CRF_Pkcs11Mgr* CRF_App::GetPkcs11Mgr() {
  if (!m_pPkcs11Mgr) {
    m_pPkcs11Mgr = new CRF_Pkcs11Mgr;
    m_pPkcs11Mgr->LoadAllProviders();
  }
  return m_pPkcs11Mgr;
}

void CRF_App::SetJSRuntimeFactory(IRF_JSRuntimeFactory* factory) {
  if (m_pJSRuntimeFactory && m_pJSRuntimeFactory != factory) m_pJSRuntimeFactory->Release();
  m_pJSRuntimeFactory = factory;
}

QString CRF_App::GetLang() const {
  QSettings settings(m_OrganisationName, m_ApplicationName);
  return settings.value(QStringLiteral("lang"), QStringLiteral("zh_CN")).toString();
}

void CRF_App::SetLang(const QString& lang) {
  QSettings settings(m_OrganisationName, m_ApplicationName);
  settings.setValue(QStringLiteral("lang"), lang);
}

QLocale CRF_App::GetLocale() const {
  // Without a chosen language the user's own locale decides: Chinese on a
  // Chinese system, English on any other (a C or English system does not
  // get Chinese month and day names).
  QSettings settings(m_OrganisationName, m_ApplicationName);
  const bool chinese = settings.contains(QStringLiteral("lang"))
                           ? GetLang() == QLatin1String("zh_CN")
                           : QLocale().language() == QLocale::Chinese;
  if (chinese) return QLocale(QLocale::Chinese, QLocale::AnyCountry);
  return QLocale(QLocale::English, QLocale::AnyCountry);
}

void CRF_App::SwitchLanguage(const QString& lang) {
  QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/langs");
  QCoreApplication::removeTranslator(&m_QtTranslator);
  QCoreApplication::removeTranslator(&m_AppTranslator);
  QCoreApplication::removeTranslator(&m_BrowserTranslator);
  if (lang == QLatin1String("en")) return;
  m_QtTranslator.load(folder + QStringLiteral("/zh_CN/qt_zh_CN.qm"));
  QCoreApplication::installTranslator(&m_QtTranslator);
  m_AppTranslator.load(folder + QStringLiteral("/zh_CN/lumivo_zh_CN.qm"));
  QCoreApplication::installTranslator(&m_AppTranslator);
  m_BrowserTranslator.load(folder + QStringLiteral("/zh_CN/webengine_zh_CN.qm"));
  QCoreApplication::installTranslator(&m_BrowserTranslator);
}

float CRF_App::GetXDPI() const {
  QScreen* screen = PrimaryScreen();
  return screen ? static_cast<float>(screen->logicalDotsPerInchX()) : 96.0f;
}

float CRF_App::GetYDPI() const {
  QScreen* screen = PrimaryScreen();
  return screen ? static_cast<float>(screen->logicalDotsPerInchY()) : 96.0f;
}

bool CRF_App::IsTabletSize(float widthMm, float heightMm) {
  float diagonal = sqrtf(widthMm * widthMm + heightMm * heightMm) / 25.4f;
  return diagonal >= 7.0f;
}

bool CRF_App::IsTablet() const {
  QScreen* screen = PrimaryScreen();
  if (!screen) return false;
  QSizeF size = screen->physicalSize();
  return IsTabletSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
}

QNetworkAccessManager* CRF_App::SharedManager(QNetworkAccessManager*& slot) {
  QMutexLocker lock(&m_NetworkLock);
  if (!slot) {
    slot = new QNetworkAccessManager;
    // A transfer that makes no progress for this long is aborted.
    slot->setTransferTimeout(m_nNetworkTimeout);
    // Direct: a manager made on a worker thread reports there, while the
    // reply exists; a queued call could reach a reply already deleted.
    QObject::connect(slot, &QNetworkAccessManager::sslErrors, m_pSslHandler,
                     &CRF_NetworkAccessManagerHandler::sslErrors, Qt::DirectConnection);
  }
  return slot;
}

QNetworkAccessManager* CRF_App::GetNetworkAccessManager() { return SharedManager(m_pNAM); }

QNetworkAccessManager* CRF_App::GetCertUrlNAM() { return SharedManager(m_pCertUrlNAM); }

QNetworkAccessManager* CRF_App::GetOpenUrlNAM() { return SharedManager(m_pOpenUrlNAM); }

QNetworkAccessManager* CRF_App::GetSaveUrlNAM() { return SharedManager(m_pSaveUrlNAM); }

void CRF_App::ClearNetworkAccessManagers() {
  QMutexLocker lock(&m_NetworkLock);
  for (QNetworkAccessManager** slot : {&m_pNAM, &m_pCertUrlNAM, &m_pOpenUrlNAM, &m_pSaveUrlNAM}) {
    delete *slot;
    *slot = nullptr;
  }
}

QInputMethod* CRF_App::GetInputMethod() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::inputMethod();
}

void CRF_App::InputMethodVisible(bool visible) {
  qDebug() << "CRF_App::InputMethodVisible(" << (visible ? "true" : "false") << ")";
  QInputMethod* method = GetInputMethod();
  if (method) method->setVisible(visible);
}

void CRF_App::SetDomainMapping(const QString& domain, const QString& replacement) {
  if (!domain.isEmpty()) m_DomainMapping.insert(domain, replacement);
}

QString CRF_App::GetDomainMapping(const QString& domain) const {
  if (domain.isEmpty()) return QString();
  return m_DomainMapping.value(domain);
}

void CRF_App::SetGlobalParameter(const QString& name, const QVariant& value) {
  if (!name.isEmpty()) m_GlobalParameters.insert(name, value);
}

QVariant CRF_App::GetGlobalParameter(const QString& name) const {
  if (name.isEmpty()) return QVariant();
  return m_GlobalParameters.value(name);
}

void CRF_App::SetPluginVisibleFuncCallback(RF_PluginVisibleFunc fn, void* context) {
  m_PluginVisibleFunc = fn;
  m_pPluginVisibleContext = context;
}

void CRF_App::SetPluginGeometryFuncCallback(RF_PluginGeometryFunc fn, void* context) {
  m_PluginGeometryFunc = fn;
  m_pPluginGeometryContext = context;
}

void CRF_App::SetAppModalFuncCallback(RF_AppModalFunc fn, void* context) {
  m_AppModalFunc = fn;
  m_pAppModalContext = context;
}

void CRF_App::SetPluginVisible(const char* name, bool visible) {
  if (m_PluginVisibleFunc) m_PluginVisibleFunc(m_pPluginVisibleContext, name, visible);
}

void CRF_App::SetPluginGeometry(const char* name, int x, int y, int width, int height) {
  if (m_PluginGeometryFunc)
    m_PluginGeometryFunc(m_pPluginGeometryContext, name, x, y, width, height);
}

void CRF_App::ShowAppModalEffect(bool modal) {
  if (m_AppModalFunc) m_AppModalFunc(m_pAppModalContext, modal);
}

void CRF_App::SetupModal(QWidget* widget) {
  if (!widget) return;
  if (!m_ModalWidgets.contains(widget)) {
    ShowAppModalEffect(true);
    m_ModalWidgets.append(widget);
  }
  qDebug() << "CRF_App::IsAppModal()=" << (IsAppModal() ? "true" : "false")
           << ",widget=" << static_cast<void*>(widget);
}

void CRF_App::ClearModal(QWidget* widget) {
  if (!widget) return;
  m_ModalWidgets.removeAll(widget);
  if (m_ModalWidgets.isEmpty()) ShowAppModalEffect(false);
  qDebug() << "CRF_App::IsAppModal()=" << (IsAppModal() ? "true" : "false")
           << ",widget=" << static_cast<void*>(widget);
}

void CRF_App::SetEncryptLog(int on) { RF_SetLogScrambling(on); }

int CRF_App::GetEncryptLog() const { return RF_GetLogScrambling(); }

#include "rf_app.moc"
