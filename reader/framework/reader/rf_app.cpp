/*
 * Gives the program one application object that hands out shared services and keeps the list of
 * readers. The settings, auto-save engine, action handler and PKCS#11 manager are built on first
 * request and kept, so later calls get the same object. Readers enter the list through
 * SetCurrentReader and leave through RemoveReader, and both move the active state between them; a
 * settings change is passed on to every listed reader. Host callbacks for plugins and the modal
 * effect are stored with a context pointer and skipped while unset.
 */
#include "framework/reader/rf_app.h"

#include "rf_app_network.h"

#include <math.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QSettings>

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

// Null until CRF_App::Create sets it and again after the last Destroy, so Get() can return null.
CRF_App* g_pRfApp = nullptr;

namespace {

// The screen query needs a QGuiApplication. The cast gives null when there is no application
// object or only a plain QCoreApplication, and callers then use their fallback.
QScreen* PrimaryScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::primaryScreen();
}

}  // namespace

CRF_App* CRF_App::Get() { return g_pRfApp; }

QString CRF_App::GetLogDir() const { return RF_GetAppDataDir() + QStringLiteral("/log"); }

QString CRF_App::GetBackupDir() const { return RF_GetAppDataDir() + QStringLiteral("/backup"); }

QString CRF_App::GetServerCAPath() const {
  return m_ApplicationFolder + QStringLiteral("/ca/server.pem");
}

CRF_Setting* CRF_App::GetSetting() {
  if (!m_pSetting) {
    QString path = RF_GetAppDataDir() + QStringLiteral("/config.xml");
    m_pSetting = CRF_Setting::Open(RF_QString2VXBS(path));
    // m_pSetting must be assigned before the handler can run: the handler calls
    // UpdateReaderSettings, which calls GetSetting() again and has to find this object, not open a
    // second one.
    m_pSetting->SetChangeHandler([this] { UpdateReaderSettings(); });
  }
  return m_pSetting;
}

CRF_SqliteEngine* CRF_App::GetAutoSaveSqliteEngine() {
  if (!m_pAutoSaveEngine) {
    QString folder = RF_GetAutoSavePath();
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(folder);
    m_pAutoSaveEngine = new CRF_SqliteEngine(folder + QStringLiteral("/auto_save.sqlite"));
  }
  return m_pAutoSaveEngine;
}

// Gives null for an index out of range. RemoveReader relies on this when it asks for reader 0 of
// an emptied list.
CRF_Reader* CRF_App::GetReader(int index) const {
  if (index < 0 || index >= m_pReaderArray->GetSize()) return nullptr;
  return (*m_pReaderArray)[index];
}

int CRF_App::GetReaderIndex(CRF_Reader* reader) const {
  if (!reader) return -1;
  return m_pReaderArray->Find(reader);
}

int CRF_App::GetCurrentReaderIndex() const { return GetReaderIndex(m_pCurrentReader); }

// Also registers a reader that is not in the list yet. Null or the reader that is already current
// changes nothing, so OnActivateApp(1) is not repeated.
void CRF_App::SetCurrentReader(CRF_Reader* reader) {
  if (!reader || reader == m_pCurrentReader) return;
  if (GetReaderIndex(reader) < 0) m_pReaderArray->Add(reader);
  // The old reader is told while it is still current, and the pointer moves before the new one is
  // told. GetCurrentReaderIndex() called from either notification therefore gives the reader being
  // notified.
  if (m_pCurrentReader) m_pCurrentReader->OnActivateApp(0);
  m_pCurrentReader = reader;
  reader->OnActivateApp(1);
}

void CRF_App::RemoveReader(CRF_Reader* reader) {
  int index = GetReaderIndex(reader);
  if (index < 0) return;
  // Removing a reader in the background leaves the active one alone, so nobody is notified.
  if (reader != m_pCurrentReader) {
    m_pReaderArray->RemoveAt(index);
    return;
  }
  reader->OnActivateApp(0);
  m_pReaderArray->RemoveAt(index);
  // The first remaining reader takes over: with A, B and C listed and B current, removing B
  // activates A. An emptied list leaves no current reader.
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

// Takes over the caller's reference: none is added here, and the destructor releases the factory
// held at the end. Setting the same factory again must not release it, as it stays in use. Null
// just drops the old one.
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
  // GetLang() answers zh_CN for a missing key too, so the key itself is tested first; otherwise
  // the system's locale would never be consulted.
  const bool chinese = settings.contains(QStringLiteral("lang"))
                           ? GetLang() == QLatin1String("zh_CN")
                           : QLocale().language() == QLocale::Chinese;
  if (chinese) return QLocale(QLocale::Chinese, QLocale::AnyCountry);
  return QLocale(QLocale::English, QLocale::AnyCountry);
}

void CRF_App::SwitchLanguage(const QString& lang) {
  QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/langs");
  // The translators are members reused by each switch, so they are taken out before they load
  // again. With "en" none goes back in and the source texts show; any other value, not just zh_CN,
  // loads the Chinese files.
  QCoreApplication::removeTranslator(&m_QtTranslator);
  QCoreApplication::removeTranslator(&m_AppTranslator);
  QCoreApplication::removeTranslator(&m_BrowserTranslator);
  if (lang == QLatin1String("en")) return;
  m_QtTranslator.load(folder + QStringLiteral("/zh_CN/qt_zh_CN.qm"));
  // Qt asks the translator installed last first, so the order here puts the browser's texts ahead
  // of the application's, and those ahead of Qt's own.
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

// An unmapped domain gives an empty string, just as a mapping to an empty string does.
QString CRF_App::GetDomainMapping(const QString& domain) const {
  if (domain.isEmpty()) return QString();
  return m_DomainMapping.value(domain);
}

void CRF_App::SetGlobalParameter(const QString& name, const QVariant& value) {
  if (!name.isEmpty()) m_GlobalParameters.insert(name, value);
}

// An unknown name gives an invalid QVariant, so isValid() tells it from a stored value that is
// valid.
QVariant CRF_App::GetGlobalParameter(const QString& name) const {
  if (name.isEmpty()) return QVariant();
  return m_GlobalParameters.value(name);
}

// The context is kept as a bare pointer and handed back as the first argument of fn, so it must
// stay usable while fn is set. A null fn turns the calls off.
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
  // A widget is listed once, so repeating the call neither repeats the effect nor needs a second
  // ClearModal.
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
  // The effect stays on until the last widget is gone: with two dialogs listed, clearing one keeps
  // it.
  if (m_ModalWidgets.isEmpty()) ShowAppModalEffect(false);
  qDebug() << "CRF_App::IsAppModal()=" << (IsAppModal() ? "true" : "false")
           << ",widget=" << static_cast<void*>(widget);
}

void CRF_App::SetEncryptLog(int on) { RF_SetLogScrambling(on); }

int CRF_App::GetEncryptLog() const { return RF_GetLogScrambling(); }
