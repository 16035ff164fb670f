// The application's life and its network: the shared managers, the TLS
// trust and the server calls. Apart from the rest of CRF_App, so that a
// program that never makes an application (a command-line signer) does not
// load the network library: only making one reaches this file.
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/base/rf_sqlite_engine.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_form_host.h"
#include "framework/network/rf_network.h"
#include "framework/network/rf_server_calls.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/viewer/rf_pdfviewer.h"
#include "rf_app_network.h"
#include "vx/vx_memory.h"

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

void ViewerLogToFile(const char* line) { RF_Log(RF_LOG_READER, "%s", line); }

const RF_ServerCalls kServerCalls = {CRF_Network::GetLimits, CRF_Network::PostData,
                                     CRF_Network::GetServerTime, CRF_Network::GetFormClassList};

}  // namespace

CRF_App* CRF_App::Create(const QString& organisation, const QString& application,
                         QString& applicationFolder) {
  if (g_pRfApp) {
    ++g_pRfApp->m_nRefCount;
    return g_pRfApp;
  }
  g_pRfApp = new CRF_App(organisation, application, applicationFolder);
  RF_SetAppServices(g_pRfApp);
  RF_SetServerCalls(&kServerCalls);
  RF_SetDocumentServices(g_pRfApp);
  RF_SetPkcs11MgrProvider(g_pRfApp);
  RF_InstallFormLayerFactory();
  QString logDir = g_pRfApp->GetLogDir();
  QDir().mkpath(logDir);
  QDir().mkpath(g_pRfApp->GetBackupDir());
  RF_LogRotate(logDir);
  RF_LogSetFolders(logDir, g_pRfApp->GetBackupDir());
  RF_SetViewerLogSink(ViewerLogToFile);
  g_pRfApp->TrustApplicationCA();
  return g_pRfApp;
}

void CRF_App::Destroy() {
  if (!g_pRfApp) return;
  if (--g_pRfApp->m_nRefCount > 0) return;
  CRF_App* app = g_pRfApp;
  RF_SetViewerLogSink(nullptr);
  RF_SetPkcs11MgrProvider(nullptr);
  RF_SetDocumentServices(nullptr);
  RF_SetServerCalls(nullptr);
  RF_SetAppServices(nullptr);
  delete app;
  g_pRfApp = nullptr;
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

#include "rf_app_network.moc"
