// The client's main window: the trial's site in an embedded browser, the
// page-facing objects published on three web channels (main page, assist
// page, local WebSocket), and the plug-in area the page places over itself.
#ifndef ZAZ_BROWSER_WINDOW_H
#define ZAZ_BROWSER_WINDOW_H

#include <QMainWindow>
#include <QUrl>
#include <QWebEnginePage>

class Lumivo;
class QAction;
class QDockWidget;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QWebChannel;
class QWebEngineProfile;
class QWebSocketServer;
class VexoReaderActiveX;
class WebSocketClientWrapper;
class ZAZLineEdit;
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
 public:
  ZAZBrowserWindow(Lumivo* app, QWebEngineProfile* profile);
  ~ZAZBrowserWindow() override;
  QSize sizeHint() const override;

  // The channel objects in publishing order.
  static QStringList ChannelObjectNames();
  ZAZWebView* GetMainView() const { return m_pWebView; }
  ZAZWebView* GetAssistView() const { return m_pAssistView; }
  QStackedWidget* GetPluginArea() const { return m_pPluginArea; }
  VexoReaderActiveX* GetMainReader() const { return m_pReader; }
  bool IsWebSocketChannelListening() const { return m_pWebSocketChannel != nullptr; }

  void setMainUrl(const QUrl& url);
  void SetPluginVisible(const QString& name, bool visible);
  void HidePlugins();

  static void App_SetPluginVisible(void* ctx, const char* name, bool visible);
  static void App_SetPluginGeometry(void* ctx, const char* name, int x, int y, int w, int h);

 public slots:
  void handleWebViewTitleChanged(const QString& title);
  void handleWebViewLoadProgress(int progress);
  void handleWebActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);
  void handleSettingActionTriggered();
  void setZoomFactor(float factor);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createMenu();
  void createToolBar();
  void createWebView();
  ZAZWebPage* NewPage(ZAZWebView* view, QWebChannel* channel);
  void ReapplyZoom();
  void SetStopReload(bool stop);
  void MainRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
  void AssistRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
  void RegisterObjects(QWebChannel* channel);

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
  QProgressBar* m_pProgressBar;
  ZAZWebView* m_pWebView;
  ZAZWebView* m_pAssistView;
  QDockWidget* m_pAssistDock;
  QString m_AssistUrl;
  QStackedWidget* m_pPluginArea;
  QString m_PluginName;
  VexoReaderActiveX* m_pReader;
  VexoReaderActiveX* m_pReaderDialog;
  QList<QWidget*> m_StandIns;
  QWebSocketServer* m_pWebSocketServer;
  WebSocketClientWrapper* m_pClientWrapper;
  QWebChannel* m_pWebSocketChannel;
  QWebChannel* m_pMainChannel;
  QWebChannel* m_pAssistChannel;
  bool m_bClosing;
};

#endif  // ZAZ_BROWSER_WINDOW_H
