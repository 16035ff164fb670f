#include "lumivo_main.h"

#include <openssl/ssl.h>

#include <memory>
#include <vector>

#include <QDebug>
#include <QDir>
#include <QSettings>
#include <QSslSocket>
#include <QUrl>
#include <QWebEngineSettings>

#include "Lumivo.h"
#include "LumivoCredits.h"
#include "LumivoLogLines.h"
#include "LumivoResources.h"
#include "RM_Modules.h"
#include "ZAZBrowserWindow.h"
#include "ZAZWebPage.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_end_signals.h"
#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_rescue.h"
#include "framework/reader/rf_singleton_app.h"
#include "framework/reader/rf_websocket_server.h"
#include "lumivo_ports.h"
#include "lumivo_settings.h"

int LV_RunClient(int argc, char** argv, const std::function<void(ZAZBrowserWindow*)>& started,
                 std::string* clearAtExit) {
  QCoreApplication::setOrganizationName(QStringLiteral("TESVAR"));
  QCoreApplication::setApplicationName(QStringLiteral("Lumivo"));
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
  // Lines quoted short and repeats counted: a local client's flood must not
  // become one of the output.
  LV_InstallLogLines();
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
  qDebug() << "TLS supported:" << QSslSocket::supportsSsl()
           << QSslSocket::sslLibraryBuildVersionString() << QSslSocket::sslLibraryVersionString();

  // The process's arguments and the browser switches; the application keeps
  // references to both until it goes.
  const QStringList switches = LV_BrowserSwitches();
  std::vector<QByteArray> switchBytes;
  for (const QString& s : switches) switchBytes.push_back(s.toUtf8());
  std::vector<char*> args(argv, argv + argc);
  for (QByteArray& bytes : switchBytes) args.push_back(bytes.data());
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;

  std::unique_ptr<QSettings> settings(LV_OpenSettings());
  bool multiple = settings->value(QStringLiteral(LV_KEY_MULTIPLE_INSTANCE)).toInt() != 0;
  SingletonApplication* app = new SingletonApplication(multiple, count, args.data());
  if (app->isRunning()) {
    delete app;
    return -1;
  }
  if (!app->guardError().isEmpty()) {
    // Unguarded, a later start would not find this one and the two would
    // fight over the channel's ports: say why and do not start.
    qCritical().noquote()
        << "Lumivo does not start: its single-instance guard failed:" << app->guardError()
        << "\nRemove what is in its way (or give it a private XDG_RUNTIME_DIR); the setting "
           "multiple_instance=1 runs clients without the guard.";
    delete app;
    return 1;
  }
  app->setWindowIcon(LV_Icon("logo256.png"));
  // One style sheet for every screen size; without it the client runs unstyled.
  app->setStyleSheet(LV_StyleSheet());

  CRF_WebSocketServer* relay =
      new CRF_WebSocketServer(QStringLiteral("ZUQ WebSocket Server"), LV_RelayPort(), nullptr);
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

  QString folder = QCoreApplication::applicationDirPath();
  CRF_App* rfApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  rfApp->m_ProductName = QStringLiteral("ZUQ Client Application");
  rfApp->m_ProductVersion = RF_GetProductVersion(nullptr);
  rfApp->m_bEmbedded = 1;
  rfApp->m_bHostWindow = 1;
  rfApp->m_bClientMode = 1;
  if (rfApp->IsTablet()) rfApp->m_fXScale = rfApp->m_fYScale = 1.5f;
  RF_Log(RF_LOG_GENERAL, "Starting Lumivo");
  qDebug() << "App direcory: " << folder;
  qDebug() << "App data diriecory: " << RF_GetAppDataDir();
  rfApp->SwitchLanguage(rfApp->GetLang());
  RM_InstallReaderModules();
  // A program that starts here links the script engine: its About box credits it.
  LV_AddScriptEngineCredits();
  LV_AddWebEngineCredits();

  // Local clients of the web channel and the relay: the trial's site, or a
  // program that read the session token from the owner's file.
  QString server = settings->value(QStringLiteral(LV_KEY_SERVER)).toString();
  QUrl serverUrl = QUrl::fromUserInput(server);
  CRF_LocalAccess::CreateSessionToken();
  CRF_LocalAccess::SetAllowedOrigin(serverUrl);
  ZAZWebPage::SetTrustedOrigin(serverUrl);

  QString font = settings->value(QStringLiteral(LV_KEY_DEFAULT_FONT)).toString();
  if (font.isEmpty()) font = QCoreApplication::translate("main", "Microsoft YaHei");
  LV_ApplyBrowserDefaults(QWebEngineSettings::defaultSettings(), font);

  Lumivo* lumivo = new Lumivo();
  ZAZBrowserWindow* window = lumivo->createWindow();
  app->SetActivationWindow(window);
  if (started) started(window);
  if (!server.isEmpty())
    window->setMainUrl(QUrl(server, QUrl::TolerantMode));
  else
    window->handleSettingActionTriggered();
  // A logout or a closed terminal keeps the unsaved changes of open
  // documents first, as a crash does; the next start offers them back.
  RF_InstallEndSignalHandlers();
  // For an end no handler sees (kill -9, a power cut), the typing in a
  // field never left is kept as it goes too; committed changes are kept as
  // they are made. The client never offers local copies back, so it keeps
  // none.
  std::unique_ptr<CRF_UnsavedKeeper> keeper(new CRF_UnsavedKeeper(RF_KeepInterval(), false));
  int result = app->exec();
  keeper.reset();

  bool clearCache = lumivo->IsDisableCache();
  QString browserFolder = RF_GetAppBrowserCachePath();
  delete lumivo;
  RF_Log(RF_LOG_GENERAL, "Terminating Lumivo");
  CRF_App::Destroy();
  OPENSSL_thread_stop();
  delete relay;
  delete app;
  // The browser writes its last state while the application goes and while
  // the process ends, so the folder is emptied once more at the very end.
  if (clearCache && !browserFolder.isEmpty()) {
    if (clearAtExit) *clearAtExit = browserFolder.toStdString();
    QDir(browserFolder).removeRecursively();
  }
  return result;
}
