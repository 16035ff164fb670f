// The client's main window: the trial's site in an embedded browser, the
// page-facing objects published on three web channels (main page, assist
// page, local WebSocket), and the plug-in area the page places over itself.
#ifndef ZAZ_BROWSER_WINDOW_H
#define ZAZ_BROWSER_WINDOW_H

#include <functional>

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class LocalTimeDaemonThread;
class Lumivo;
class QAction;
class QDockWidget;
class QMenu;
class QDialogButtonBox;
class QProgressBar;
class QScreenOrientationChangeEvent;
class QSplitter;
class QVBoxLayout;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWebChannel;
class QWebEngineProfile;
class CRF_LocalServer;
class TemplateConfigActiveX;
class WebOfficeActiveX;
class VexoReaderActiveX;
class WebSocketClientWrapper;
class ZAZBrowserPopupDialog;
class ZAZBrowserSecondPopupDialog;
class ZAZFlowToolbar;
class ZAZLineEdit;
class ZAZNTPClientWrapper;
class ZAZWebPage;
class ZAZWebView;

// Page-facing objects whose page API comes later: published under their
// names so the page sees every object, with no members of their own.
class ZAZEmptyPlugin : public QWidget {
  Q_OBJECT
 public:
  ZAZEmptyPlugin(const QString& name, QWidget* parent);
};

class ZAZBrowserWindow : public QMainWindow {
  Q_OBJECT
  // 0 over the page, 1 beside it, 2 in a popup; others behave as 0.
  Q_PROPERTY(int pluginMode READ get_PluginMode WRITE put_PluginMode NOTIFY pluginModeChanged)
  // The plug-in area's share of the window's width in mode 1.
  Q_PROPERTY(float pluginRatio READ get_PluginRatio WRITE put_PluginRatio NOTIFY pluginRatioChanged)

 public:
  ZAZBrowserWindow(Lumivo* app, QWebEngineProfile* profile);
  ~ZAZBrowserWindow() override;
  QSize sizeHint() const override;

  // The channel objects in publishing order.
  static QStringList ChannelObjectNames();
  ZAZWebView* GetMainView() const { return m_pWebView; }
  ZAZWebView* GetAssistView() const { return m_pAssistView; }
  // The developer-tools dock, and its view while the dock is shown.
  QDockWidget* GetDevToolsDock() const { return m_pDevDock; }
  ZAZWebView* GetDevToolsView() const { return m_pDevToolsView; }
  QStackedWidget* GetPluginArea() const { return m_pPluginArea; }
  VexoReaderActiveX* GetMainReader() const { return m_pReader; }
  bool IsWebSocketChannelListening() const { return m_pWebSocketChannel != nullptr; }

  VexoReaderActiveX* GetReaderDialog() const { return m_pReaderDialog; }
  // dconfig: the template designer's page object "config".
  TemplateConfigActiveX* GetConfig() const { return m_pConfig; }
  WebOfficeActiveX* GetOffice() const { return m_pOffice; }
  QSplitter* GetPluginSplitter() const { return m_pSplitter; }
  ZAZBrowserPopupDialog* GetPluginPopup() const { return m_pPopup; }
  ZAZBrowserSecondPopupDialog* GetReaderDialogPopup() const { return m_pSecondPopup; }
  ZAZFlowToolbar* GetReaderFlowToolbar() const { return m_pReaderFlowBar; }
  QString GetPluginName() const { return m_PluginName; }
  // The sizes last given to the splitter (plug-in area, web view).
  QList<int> GetRequestedSplitSizes() const { return m_SplitSizes; }
  bool IsWaitingForUpload() const { return m_bWaitingForUpload; }

  void setMainUrl(const QUrl& url);

  // Not published to the page: the frame's own controls. EnableUI turns the
  // navigation actions, the zoom button and the show-menu action on or off;
  // triggerWebPageAction runs a page action in the main view (a page must
  // not reach actions such as saving or viewing its source this way).
  void EnableUI(bool enable);
  void triggerWebPageAction(QWebEnginePage::WebAction action);
  // A progress bar centred in the window, made on first use (hidden until
  // its user shows it); RelocateProgressBar centres it again.
  QProgressBar* GetProgressBar();
  void RelocateProgressBar();
  QString GetLastSearchText() const { return m_LastSearchText; }

  int get_PluginMode() const;
  float get_PluginRatio() const;

  // ---- close sequence and window events
  // The channels that exist, in the order WebSocket, main page, assist page.
  QList<QWebChannel*> GetChannels() const;
  // True while the close sequence runs (it waits for the page's exit script).
  bool IsCloseRunning() const { return m_bCloseRunning; }
  // The longest wait for the page's exit script, in milliseconds: the
  // setting "exit_script_wait_ms" when positive, else 5000.
  static int ExitScriptWaitMs();
  // Emits orientationChanged(int): 1 for a landscape orientation, else 0.
  void handleOrientationChangeEvent(QScreenOrientationChangeEvent* event);

  static void App_SetPluginVisible(void* ctx, const char* name, bool visible);
  static void App_SetPluginGeometry(void* ctx, const char* name, int x, int y, int w, int h);

 public slots:
  // ---- the plug-in area, reachable from the page
  void SetPluginVisible(const QString& name, bool visible);
  void SetPluginGeometry(const QString& name, int x, int y, int w, int h);
  void put_PluginMode(int mode);
  void put_PluginRatio(float ratio);
  // Closes the plug-ins' documents and hides the area.
  void HidePlugins();
  // Saves the visible plug-in's document when it is modified.
  void PluginSave();
  void RelayoutFlowToolbar();
  void RelayoutSecondFlowToolbar();
  void ShowFlowToolbar(bool show);
  void ShowSecondFlowToolbar(bool show);
  void ShowReaderDialog(bool show);
  void ShowReaderDialogFullScreen(bool fullscreen);
  void ShowReaderDialogWithRect(float left, float top, float width, float height);
  void checkBuildSecondPopupDialog();
  void browserReaderDialogAccepted();
  void browserReaderDialogRejected();
  void browserPopupDialogAccepted();
  void browserPopupDialogRejected();
  void btnShowToolbar_clicked();
  void btnExit_clicked();
  void btnSecondShowToolbar_clicked();

 signals:
  void pluginModeChanged(int mode);
  void pluginRatioChanged(float ratio);
  void pluginClosed(QString name);
  void readerDialogAccepted(QString fields_json);
  void readerDialogRejected();

 public slots:
  void handleWebViewTitleChanged(const QString& title);
  void handleWebViewLoadProgress(int progress);
  void handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
  void handleSettingActionTriggered();
  // settings: the advanced settings dialog over no parent.
  void handleAdvancedSettingActionTriggered();
  // downloads: shows the application's download list.
  void handleDownloadActionTriggered();
  // The About box over the page's reader (none when there is none).
  void handleAboutActionTriggered();
  // Upgrade: nothing (the client is upgraded by its installer).
  void handleUpgradeActionTriggered();
  // Shows the developer-tools dock (the page's "Inspect").
  void handleDevToolsRequested(QWebEnginePage* source);
  // The developer-tools view lives only while its dock is shown.
  void handleDevDockWidgetVisibilityChanged(bool visible);
  // Pops the settings menu up below the show-menu button, right-aligned.
  void handleSettingMenuActionTriggered();
  // Asks for a text (the last one offered) and searches it in the main
  // view; the status bar tells when it is not found.
  void handleFindActionTriggered();
  // Asks for a local web resource and opens it in the main view; nothing
  // of the choice goes back to the page.
  void handleFileOpenTriggered();
  // From an action whose data is an index of the application's windows:
  // activates that window. Called any other way it does nothing.
  void handleShowWindowTriggered();
  // Announces the assist dock's visibility to the page.
  void handleAssistDockWidgetVisibilityChanged(bool visible);
  // Docked anywhere: the assist dock and its view become a narrow column
  // of the window's height.
  void handleAssistDockWidgetDockLocationChanged(Qt::DockWidgetArea area);
  // One window per site, no private windows and no dock toggles of their
  // own: these do nothing.
  void handleNewWindowTriggered();
  void handleNewIncognitoWindowTriggered();
  void handleDevDockWidgetViewActionToggled(bool checked);
  void handleAssistDockWidgetViewActionToggled(bool checked);
  void setZoomFactor(float factor);
  // shellclose: the primary screen turned; emits orientationChanged(int)
  // with its primary orientation, then landscapeChanged(bool).
  void orientationChanged(Qt::ScreenOrientation orientation);

 signals:
  // shellclose: screen orientation for the page.
  void orientationChanged(int orientation);
  void landscapeChanged(bool landscape);

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Saves the reader's document (and starts its upload when it came from
  // a URL); false when the save failed. Tests stand in for it.
  virtual bool SaveReaderDocument(VexoReaderActiveX* reader);
  // True when a save of the reader's document goes on as an upload whose
  // end the reader reports ("urlSaveSuccess", "urlSaveFailed").
  virtual bool SaveUploads(VexoReaderActiveX* reader) const;

 private:
  void createMenu();
  // The settings menu's texts in the current language.
  void retranslateMenu();
  void createToolBar();
  void createWebView();
  ZAZWebPage* NewPage(ZAZWebView* view, QWebChannel* channel);
  void ReapplyZoom();
  void SetStopReload(bool stop);
  void MainRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
  void AssistRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
  void RegisterObjects(QWebChannel* channel);
  void CreateFlowToolbars();
  void SetReaderToolbars(VexoReaderActiveX* reader, bool show);
  bool ReaderToolbarsShown(VexoReaderActiveX* reader) const;
  void ResizeSplitter();
  // Exit button and popup close: save, and close the documents only once
  // the save (and its upload) has succeeded.
  void SaveAndHidePlugins(bool rejectPopup);
  void FinishSaveAndHide(bool success, bool timedOut, bool rejectPopup);
  void PlaceReaderDialogPopup(const QRect& rect);

  Lumivo* m_pApp;
  QWebEngineProfile* m_pProfile;
  QToolBar* m_pNavigationBar;
  QAction* m_pBackAction;
  QAction* m_pForwardAction;
  QAction* m_pStopReloadAction;
  ZAZLineEdit* m_pUrlLineEdit;
  QAction* m_pFavAction;
  QToolButton* m_pZoomButton;
  QList<QAction*> m_ZoomActions;
  QAction* m_pShowMenuAction;
  QMenu* m_pSettingMenu;
  // The settings menu's actions, in the menu's order.
  QAction* m_pSettingAction = nullptr;
  QAction* m_pDownloadAction = nullptr;
  QAction* m_pUpgradeAction = nullptr;
  QAction* m_pAdvancedAction = nullptr;
  QAction* m_pAboutAction = nullptr;
  QProgressBar* m_pProgressBar;
  // The centred progress bar of GetProgressBar, once made.
  QPointer<QProgressBar> m_pCenterProgressBar;
  // The text last searched for, offered by the next search.
  QString m_LastSearchText;
  ZAZWebView* m_pWebView;
  ZAZWebView* m_pAssistView;
  QDockWidget* m_pAssistDock;
  QDockWidget* m_pDevDock = nullptr;
  ZAZWebView* m_pDevToolsView = nullptr;
  // The developer-tools view's page while it inspects the main page.
  QPointer<QWebEnginePage> m_pDevToolsPage;
  QString m_AssistUrl;
  QStackedWidget* m_pPluginArea;
  QString m_PluginName;
  VexoReaderActiveX* m_pReader;
  VexoReaderActiveX* m_pReaderDialog;
  QList<QWidget*> m_StandIns;
  // dconfig: the designer's page object, one of m_StandIns.
  TemplateConfigActiveX* m_pConfig = nullptr;
  // The office object, one of m_StandIns.
  WebOfficeActiveX* m_pOffice = nullptr;
  CRF_LocalServer* m_pWebSocketServer;
  WebSocketClientWrapper* m_pClientWrapper;
  QWebChannel* m_pWebSocketChannel;
  QWebChannel* m_pMainChannel;
  QWebChannel* m_pAssistChannel;
  bool m_bClosing;
  QVBoxLayout* m_pCentralLayout = nullptr;
  QSplitter* m_pSplitter = nullptr;
  ZAZBrowserPopupDialog* m_pPopup = nullptr;
  ZAZBrowserSecondPopupDialog* m_pSecondPopup = nullptr;
  QDialogButtonBox* m_pReaderDialogButtons = nullptr;
  ZAZFlowToolbar* m_pReaderFlowBar = nullptr;
  ZAZFlowToolbar* m_pOfficeFlowBar = nullptr;
  ZAZFlowToolbar* m_pSecondFlowBar = nullptr;
  QList<int> m_SplitSizes;
  // A save whose upload the exit waits for.
  bool m_bWaitingForUpload = false;
  QList<QMetaObject::Connection> m_UploadWait;
  QTimer* m_pUploadTimer = nullptr;

  // ---- network time: ZAZBrowserWindowTime.cpp
 public:
  // Restarts the comparison with the host's network time: the old watcher
  // and wrapper go; a non-empty host gets a new wrapper and, unless the
  // setting disable_local_time_monitor is on, a new watcher.
  void refreshSyncNTPThread(const QString& host);
  // Stops and waits for the local-clock watcher (the close sequence's
  // first step and the destructor's).
  void StopLocalTimeWatcher();
  ZAZNTPClientWrapper* GetNtpWrapper() const { return m_pNtpWrapper; }
  LocalTimeDaemonThread* GetLocalTimeWatcher() const { return m_pLocalTimeWatcher; }
  // The SNTP port asked on the site's host (123; tests use their own).
  void SetNtpPort(quint16 port) { m_nNtpPort = port; }
  // How the window shows a notice (an information box by default); tests
  // record in its place. An empty function restores the box.
  using NoticeFunc =
      std::function<void(QWidget* parent, const QString& title, const QString& text)>;
  static void SetNoticeFunc(NoticeFunc func);

 public slots:
  void onFirstNTPRequestFailed();

 private:
  ZAZNTPClientWrapper* m_pNtpWrapper = nullptr;
  LocalTimeDaemonThread* m_pLocalTimeWatcher = nullptr;
  quint16 m_nNtpPort = 123;

  // shellclose: the close sequence runs once.
  bool m_bCloseRunning = false;
  bool m_bCloseDone = false;

  // The rest of the page object "app" (ZAZBrowserWindowApp.cpp):
  // system information, screen orientation, language, titles, the OCSP
  // responder, captures, the assist view, outside links and global
  // parameters. Speech and position have no engine here: those members
  // are empty.
  Q_PROPERTY(QString systemInfo READ get_SystemInfo)
  Q_PROPERTY(int orientation READ get_Orentation NOTIFY orientationChanged)
  Q_PROPERTY(bool landscape READ get_Landscape NOTIFY landscapeChanged)
  Q_PROPERTY(
      bool landscapeMode READ get_LandscapeMode WRITE put_LandscapeMode NOTIFY landscapeModeChanged)
  Q_PROPERTY(QString language READ get_Language WRITE put_Language NOTIFY languageChanged)
  Q_PROPERTY(QString pluginDialogTitle READ get_PluginDialogTitle WRITE put_PluginDialogTitle NOTIFY
                 pluginDialogTitleChanged)
  Q_PROPERTY(QString appTitle READ get_AppTitle WRITE put_AppTitle NOTIFY appTitleChanged)
  Q_PROPERTY(QString readerDialogTitle READ get_ReaderDialogTitle WRITE put_ReaderDialogTitle NOTIFY
                 readerDialogTitleChanged)
  Q_PROPERTY(QString ocspURL READ get_OCSPURL WRITE put_OCSPURL NOTIFY ocspURLChanged)

 public:
  Q_INVOKABLE QString get_SystemInfo();
  Q_INVOKABLE int get_Orentation() const;
  Q_INVOKABLE bool get_Landscape() const;
  Q_INVOKABLE bool get_LandscapeMode() const;
  Q_INVOKABLE void put_LandscapeMode(bool landscape_mode);
  Q_INVOKABLE QString get_Language() const;
  Q_INVOKABLE void put_Language(QString language);
  Q_INVOKABLE QString get_PluginDialogTitle() const;
  Q_INVOKABLE void put_PluginDialogTitle(QString title);
  Q_INVOKABLE QString get_AppTitle() const;
  Q_INVOKABLE void put_AppTitle(QString title);
  Q_INVOKABLE QString get_ReaderDialogTitle() const;
  Q_INVOKABLE void put_ReaderDialogTitle(QString title);
  Q_INVOKABLE QString get_OCSPURL() const;
  Q_INVOKABLE void put_OCSPURL(QString url);
  // Stops position tracking, cuts every connection of the page-facing
  // signals (the channels' too) and puts the plug-ins over the page.
  Q_INVOKABLE void Reset();
  // Each runs its capture dialog modally and returns the capture as
  // Base64, deleting the file; "" when nothing was captured.
  Q_INVOKABLE QString TakePhoto();
  Q_INVOKABLE QString TakeVideo();
  Q_INVOKABLE QString TakeAudio();
  Q_INVOKABLE void PushLocalNotification(QString message, QString fire_datetime);
  Q_INVOKABLE void SetTTSVolume(float volume);
  Q_INVOKABLE void TTSSay(QString text);
  Q_INVOKABLE void TTSStop();
  Q_INVOKABLE void TTSPause();
  Q_INVOKABLE void TTSResume();
  // Web addresses (http, https) and "about:blank" only; others are refused
  // and logged, and nothing changes.
  Q_INVOKABLE void SetUrl(QString urlString);
  Q_INVOKABLE void SetAssistUrl(QString urlString);
  Q_INVOKABLE void ShowAssistWindow(bool show);
  // Only http and https addresses reach the platform's handler.
  Q_INVOKABLE void OpenUrlByNativeBrowser(QString urlString);
  Q_INVOKABLE void StartGPS();
  Q_INVOKABLE void StopGPS();
  Q_INVOKABLE void UpdateGPS();
  Q_INVOKABLE QString GetLastGPSPosition();
  // The message is shown as plain text, never as markup.
  Q_INVOKABLE void Alert(QString title, QString message);
  Q_INVOKABLE QVariant GetGlobalParameter(QString param_name);
  Q_INVOKABLE void SetGlobalParameter(QString param_name, QVariant param_value);

  QString GetAssistUrl() const { return m_AssistUrl; }
  QDockWidget* GetAssistDock() const { return m_pAssistDock; }
  // How outside addresses are opened (QDesktopServices by default); tests
  // record in its place. An empty function restores the default.
  using UrlOpenerFunc = std::function<bool(const QUrl& url)>;
  static void SetUrlOpenerFunc(UrlOpenerFunc func);
  // The position callback of the application; nothing calls it here.
  static void App_GPSUpdated(void* ctx, const QString& gps_json);

 public slots:
  void onTTSStateChanged(int state);
  // The photo and recognition screen against the configured server.
  void handleTakePhotoActionActionTriggered();

 signals:
  void landscapeModeChanged(bool landscape_mode);
  void languageChanged(QString language);
  void assistWindowVisibilityChanged(bool visible);
  void pluginDialogTitleChanged(QString title);
  void appTitleChanged(QString title);
  void readerDialogTitleChanged(QString title);
  void ocspURLChanged(QString url);
  void gpsUpdated(QString gps_json);
  void ttsStateChanged(int state);
};

#endif  // ZAZ_BROWSER_WINDOW_H
