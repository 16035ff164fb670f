#include "ZAZBrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "AutoCertMakerActiveX.h"
#include "CertMakerActiveX.h"
#include "FingerSampleActiveX.h"
#include "LUMIVOAdvancedSettingDialog.h"
#include "LUMIVOSettingDialog.h"
#include "Lumivo.h"
#include "LumivoChannelOrder.h"
#include "LumivoCredits.h"
#include "LumivoResources.h"
#include "TemplateConfigActiveX.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "WebOfficeActiveX.h"
#include "WebSocketTransport.h"
#include "ZAZWebPage.h"
#include "ZAZWebView.h"
#include "ZazAboutDialog.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_local_access.h"
#include "framework/reader/rf_local_server.h"
#include "lumivo_ports.h"
#include "lumivo_settings.h"

namespace {
// The assist dock's width where it is docked.
const int kAssistDockWidth = 80;
}  // namespace

ZAZEmptyPlugin::ZAZEmptyPlugin(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
}

ZAZBrowserWindow::ZAZBrowserWindow(Lumivo* app, QWebEngineProfile* profile)
    : QMainWindow(nullptr),
      m_pApp(app),
      m_pProfile(profile),
      m_pNavigationBar(nullptr),
      m_pBackAction(nullptr),
      m_pForwardAction(nullptr),
      m_pStopReloadAction(nullptr),
      m_pUrlLineEdit(nullptr),
      m_pFavAction(nullptr),
      m_pZoomButton(nullptr),
      m_pShowMenuAction(nullptr),
      m_pSettingMenu(nullptr),
      m_pProgressBar(nullptr),
      m_pWebView(nullptr),
      m_pAssistView(nullptr),
      m_pAssistDock(nullptr),
      m_AssistUrl(QStringLiteral("about:blank")),
      m_pPluginArea(nullptr),
      m_pReader(nullptr),
      m_pReaderDialog(nullptr),
      m_pWebSocketServer(nullptr),
      m_pClientWrapper(nullptr),
      m_pWebSocketChannel(nullptr),
      m_pMainChannel(nullptr),
      m_pAssistChannel(nullptr),
      m_bClosing(false) {
  // The enumerations of the page-callable slots: a page's number reaches
  // them only once the channel knows their types.
  qRegisterMetaType<Qt::DockWidgetArea>("Qt::DockWidgetArea");
  qRegisterMetaType<QWebEnginePage::WebAction>("QWebEnginePage::WebAction");
  qRegisterMetaType<Qt::ScreenOrientation>("Qt::ScreenOrientation");
  setAttribute(Qt::WA_DeleteOnClose, true);
  setFocusPolicy(Qt::ClickFocus);
  statusBar()->hide();
  createMenu();
  createToolBar();

  QWidget* central = new QWidget(this);
  QVBoxLayout* layout = new QVBoxLayout(central);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  addToolBarBreak();
  m_pProgressBar = new QProgressBar(this);
  m_pProgressBar->setMaximumHeight(1);
  m_pProgressBar->setTextVisible(false);
  m_pProgressBar->setStyleSheet(
      QStringLiteral("QProgressBar {border: 0px} QProgressBar::chunk {background-color: #00da48}"));
  createWebView();
  layout->addWidget(m_pProgressBar);
  layout->addWidget(m_pWebView);
  m_pCentralLayout = layout;
  setCentralWidget(central);
  handleWebViewTitleChanged(QString());

  connect(m_pWebView, &QWebEngineView::titleChanged, this,
          &ZAZBrowserWindow::handleWebViewTitleChanged);
  connect(m_pWebView, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
    HidePlugins();
    m_pUrlLineEdit->setText(url.toDisplayString());
    ReapplyZoom();
  });
  connect(m_pWebView, &QWebEngineView::loadStarted, this, [this]() { ReapplyZoom(); });
  connect(m_pWebView, &QWebEngineView::loadProgress, this,
          &ZAZBrowserWindow::handleWebViewLoadProgress);
  connect(m_pWebView, &QWebEngineView::loadFinished, this, [this](bool) { ReapplyZoom(); });
  connect(m_pWebView, &ZAZWebView::favIconChanged, m_pFavAction, &QAction::setIcon);
  connect(m_pWebView, &ZAZWebView::webActionEnabledChanged, this,
          &ZAZBrowserWindow::handleWebActionEnabledChanged);
  connect(m_pUrlLineEdit, &QLineEdit::returnPressed, this, [this]() {
    if (m_pApp->IsDisableCache()) m_pApp->ClearBrowserCache();
    setMainUrl(QUrl::fromUserInput(m_pUrlLineEdit->text()));
  });
  QAction* focusUrl = new QAction(this);
  focusUrl->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(focusUrl, &QAction::triggered, this,
          [this]() { m_pUrlLineEdit->setFocus(Qt::ShortcutFocusReason); });
  addAction(focusUrl);

  CRF_App* rfApp = CRF_App::Get();
  if (rfApp) rfApp->m_pBrowserWindow = this;

  // The page-facing objects are children of the main view and go with it.
  m_pReader = new VexoReaderActiveX(false, m_pWebView);
  m_pReader->setObjectName(QStringLiteral("reader"));
  m_pPluginArea = new QStackedWidget(m_pWebView);
  m_pPluginArea->setObjectName(QStringLiteral("pluginArea"));
  m_pPluginArea->hide();
  m_pPluginArea->addWidget(m_pReader);
  for (const char* name : {"config", "fingerSample", "certMaker", "autoCertMaker", "webOffice"}) {
    QWidget* standIn = nullptr;
    if (qstrcmp(name, "certMaker") == 0)
      standIn = new CertMakerActiveX(m_pWebView);
    else if (qstrcmp(name, "autoCertMaker") == 0)
      standIn = new AutoCertMakerActiveX(m_pWebView);
    else if (qstrcmp(name, "config") == 0)
      standIn = m_pConfig = new TemplateConfigActiveX(false, m_pWebView);
    else if (qstrcmp(name, "webOffice") == 0)
      standIn = m_pOffice = new WebOfficeActiveX(false, m_pWebView);
    else if (qstrcmp(name, "fingerSample") == 0)
      standIn = new FingerSampleActiveX(m_pWebView);
    else
      standIn = new ZAZEmptyPlugin(QString::fromLatin1(name), m_pWebView);
    standIn->setObjectName(QString::fromLatin1(name));
    m_StandIns.append(standIn);
    m_pPluginArea->addWidget(standIn);
  }
  m_pReaderDialog = new VexoReaderActiveX(false, m_pWebView);
  m_pReaderDialog->setObjectName(QStringLiteral("readerDialog"));
  m_pReaderDialog->hide();
  // Before the channels connect: a page's handler of documentReady (and of
  // every other event) reads the properties that changed before it.
  for (QObject* reader : {static_cast<QObject*>(m_pReader), static_cast<QObject*>(m_pReaderDialog)})
    new LumivoChannelOrder(reader, [this] { return GetChannels(); });
  m_pPluginArea->setCurrentWidget(m_pReader);
  if (rfApp) rfApp->SetCurrentReader(m_pReader->GetReader());
  CreateFlowToolbars();

  m_pWebSocketServer = new CRF_LocalServer(QStringLiteral("ZUQ WebChannel Server"), nullptr);
  m_pMainChannel = new QWebChannel(this);
  RegisterObjects(m_pMainChannel);
  m_pWebView->page()->setWebChannel(m_pMainChannel);
  m_pAssistChannel = new QWebChannel(this);
  RegisterObjects(m_pAssistChannel);
  m_pAssistView->page()->setWebChannel(m_pAssistChannel);

  const quint16 channelPort = LV_ChannelPort();
  if (m_pWebSocketServer->Listen(channelPort)) {
    qDebug() << "ZUQ WebChannel Server: listening on port" << channelPort;
    m_pClientWrapper = new WebSocketClientWrapper(m_pWebSocketServer, nullptr);
    m_pWebSocketChannel = new QWebChannel(this);
    m_pClientWrapper->SetChannel(m_pWebSocketChannel);
    connect(m_pClientWrapper, &WebSocketClientWrapper::clientConnected, m_pWebSocketChannel,
            &QWebChannel::connectTo);
    RegisterObjects(m_pWebSocketChannel);
    // Screen turns reach the page only with the WebSocket channel.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      connect(screen, &QScreen::primaryOrientationChanged, this,
              qOverload<Qt::ScreenOrientation>(&ZAZBrowserWindow::orientationChanged));
  } else {
    qDebug() << "ZUQ WebChannel Server: port" << channelPort << "not available";
  }
  // The in-page channels work without the WebSocket one, so the reader must
  // be placeable either way: the host callbacks do not depend on the port.
  if (rfApp) {
    rfApp->SetPluginVisibleFuncCallback(&ZAZBrowserWindow::App_SetPluginVisible, this);
    rfApp->SetPluginGeometryFuncCallback(&ZAZBrowserWindow::App_SetPluginGeometry, this);
  }
}

ZAZBrowserWindow::~ZAZBrowserWindow() {
  m_bClosing = true;
  // The watcher's thread must end before its wrapper and the window go.
  StopLocalTimeWatcher();
  // The docks announce their hiding while the base class tears them down,
  // when this window's handlers no longer have a window.
  for (QDockWidget* dock : {m_pAssistDock, m_pDevDock}) {
    if (!dock) continue;
    dock->disconnect(this);
    dock->toggleViewAction()->disconnect(this);
  }
  delete m_pCenterProgressBar;
  CRF_App* rfApp = CRF_App::Get();
  if (rfApp) {
    if (rfApp->m_pBrowserWindow == this) rfApp->m_pBrowserWindow = nullptr;
    rfApp->SetPluginVisibleFuncCallback(nullptr, nullptr);
    rfApp->SetPluginGeometryFuncCallback(nullptr, nullptr);
  }
  // The plug-ins go with the main view whatever mode placed them elsewhere,
  // while the application still knows their readers.
  if (m_pWebView) {
    if (m_pPluginArea && m_pPluginArea->parentWidget() != m_pWebView)
      m_pPluginArea->setParent(m_pWebView);
    if (m_pReaderDialog && m_pReaderDialog->parentWidget() != m_pWebView)
      m_pReaderDialog->setParent(m_pWebView);
  }
  // The pages go before the channels they hold.
  delete m_pAssistView;
  m_pAssistView = nullptr;
  delete m_pWebView;
  m_pWebView = nullptr;
  delete m_pAssistChannel;
  delete m_pMainChannel;
  delete m_pWebSocketChannel;
  delete m_pClientWrapper;
  delete m_pWebSocketServer;
}

QSize ZAZBrowserWindow::sizeHint() const { return QMainWindow::sizeHint(); }

QStringList ZAZBrowserWindow::ChannelObjectNames() {
  return {QStringLiteral("app"),       QStringLiteral("reader"),
          QStringLiteral("config"),    QStringLiteral("fingerSample"),
          QStringLiteral("certMaker"), QStringLiteral("autoCertMaker"),
          QStringLiteral("webOffice"), QStringLiteral("readerDialog")};
}

void ZAZBrowserWindow::RegisterObjects(QWebChannel* channel) {
  channel->registerObject(QStringLiteral("app"), this);
  channel->registerObject(QStringLiteral("reader"), m_pReader);
  for (QWidget* standIn : m_StandIns) channel->registerObject(standIn->objectName(), standIn);
  channel->registerObject(QStringLiteral("readerDialog"), m_pReaderDialog);
}

void ZAZBrowserWindow::createMenu() {
  m_pSettingMenu = new QMenu(this);
  m_pSettingMenu->setObjectName(QStringLiteral("FrameMenu"));
  m_pSettingMenu->setFixedWidth(200);
  m_pSettingAction = m_pSettingMenu->addAction(QString());
  connect(m_pSettingAction, &QAction::triggered, this,
          &ZAZBrowserWindow::handleSettingActionTriggered);
  m_pDownloadAction = m_pSettingMenu->addAction(QString());
  connect(m_pDownloadAction, &QAction::triggered, this,
          &ZAZBrowserWindow::handleDownloadActionTriggered);
  m_pUpgradeAction = m_pSettingMenu->addAction(QString());
  connect(m_pUpgradeAction, &QAction::triggered, this,
          &ZAZBrowserWindow::handleUpgradeActionTriggered);
  m_pAdvancedAction = m_pSettingMenu->addAction(QString());
  connect(m_pAdvancedAction, &QAction::triggered, this,
          &ZAZBrowserWindow::handleAdvancedSettingActionTriggered);
  m_pAboutAction = m_pSettingMenu->addAction(QString());
  connect(m_pAboutAction, &QAction::triggered, this, &ZAZBrowserWindow::handleAboutActionTriggered);
  retranslateMenu();
}

void ZAZBrowserWindow::retranslateMenu() {
  if (!m_pSettingMenu) return;
  m_pSettingAction->setText(tr("Setting"));
  m_pDownloadAction->setText(tr("Download"));
  m_pUpgradeAction->setText(tr("Upgrade"));
  m_pAdvancedAction->setText(tr("Advanced"));
  m_pAboutAction->setText(tr("About"));
}

// The client is upgraded by the site's installer, not from inside.
void ZAZBrowserWindow::handleUpgradeActionTriggered() {}

void ZAZBrowserWindow::handleDownloadActionTriggered() {
  if (!m_pApp) return;
  DownloadManagerWidget* list = m_pApp->DownloadList();
  list->show();
  list->raise();
  list->activateWindow();
}

void ZAZBrowserWindow::handleAboutActionTriggered() {
  LV_AddScriptEngineCredits();
  LV_AddWebEngineCredits();
  ZazAboutDialog dialog(m_pReader ? m_pReader->GetReader() : nullptr, this);
  dialog.exec();
}

void ZAZBrowserWindow::createToolBar() {
  m_pNavigationBar = new QToolBar(tr("Navigation"), this);
  m_pNavigationBar->setMovable(false);
  m_pNavigationBar->toggleViewAction()->setEnabled(false);
  m_pNavigationBar->setStyleSheet(QStringLiteral("QToolBar{spacing:2px;}"));

  m_pBackAction = new QAction(LV_Icon("tool_previous.png"), QString(), this);
  m_pBackAction->setIconVisibleInMenu(false);
  m_pBackAction->setShortcuts(QKeySequence::Back);
  m_pApp->TranslateAction(m_pBackAction, QWebEnginePage::Back);
  connect(m_pBackAction, &QAction::triggered, this, [this]() {
    HidePlugins();
    m_pWebView->triggerPageAction(QWebEnginePage::Back);
  });
  m_pNavigationBar->addAction(m_pBackAction);

  m_pForwardAction = new QAction(LV_Icon("tool_next.png"), QString(), this);
  m_pForwardAction->setShortcuts(QKeySequence::Forward);
  m_pApp->TranslateAction(m_pForwardAction, QWebEnginePage::Forward);
  connect(m_pForwardAction, &QAction::triggered, this, [this]() {
    HidePlugins();
    m_pWebView->triggerPageAction(QWebEnginePage::Forward);
  });
  m_pNavigationBar->addAction(m_pForwardAction);

  m_pStopReloadAction = new QAction(this);
  m_pStopReloadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(m_pStopReloadAction, &QAction::triggered, this, [this]() {
    HidePlugins();
    m_pWebView->triggerPageAction(
        static_cast<QWebEnginePage::WebAction>(m_pStopReloadAction->data().toInt()));
  });
  m_pNavigationBar->addAction(m_pStopReloadAction);

  m_pUrlLineEdit = new ZAZLineEdit(m_pNavigationBar);
  m_pFavAction = new QAction(this);
  m_pUrlLineEdit->addAction(m_pFavAction, QLineEdit::LeadingPosition);
  m_pUrlLineEdit->setReadOnly(true);
  m_pUrlLineEdit->setFocusPolicy(Qt::NoFocus);
  m_pUrlLineEdit->setStyleSheet(QStringLiteral(
      "background-color:#e8e8e8;border-top:1px solid #e8e8e8;border-bottom:1px solid #e8e8e8;"));
  m_pNavigationBar->addWidget(m_pUrlLineEdit);

  m_pZoomButton = new QToolButton(m_pNavigationBar);
  m_pZoomButton->setObjectName(QStringLiteral("zoombutton"));
  m_pZoomButton->setPopupMode(QToolButton::InstantPopup);
  QMenu* zoomMenu = new QMenu(m_pZoomButton);
  zoomMenu->setObjectName(QStringLiteral("FrameMenu"));
  QSettings* settings = LV_OpenSettings();
  int stored = LV_ZoomStepOf(settings->value(QStringLiteral(LV_KEY_ZOOM_FACTOR)).toFloat());
  delete settings;
  for (int i = 0; i < LV_ZoomStepCount(); ++i) {
    QAction* step = zoomMenu->addAction(LV_ZoomStepText(i));
    m_ZoomActions.append(step);
    connect(step, &QAction::triggered, this, [this, i, step]() {
      float factor = LV_ZoomStepFactor(i);
      QSettings* s = LV_OpenSettings();
      s->setValue(QStringLiteral(LV_KEY_ZOOM_FACTOR), LV_ZoomSettingText(factor));
      delete s;
      setZoomFactor(factor);
      m_pZoomButton->setDefaultAction(step);
    });
  }
  m_pZoomButton->setMenu(zoomMenu);
  m_pZoomButton->setText(LV_ZoomStepText(stored));
  m_pNavigationBar->addWidget(m_pZoomButton);

  m_pShowMenuAction = new QAction(LV_Icon("tool_menu.png"), tr("Show menu"), this);
  connect(m_pShowMenuAction, &QAction::triggered, this,
          &ZAZBrowserWindow::handleSettingMenuActionTriggered);
  m_pNavigationBar->addAction(m_pShowMenuAction);
  addToolBar(m_pNavigationBar);
}

ZAZWebPage* ZAZBrowserWindow::NewPage(ZAZWebView* view, QWebChannel* channel) {
  ZAZWebPage* page = new ZAZWebPage(m_pProfile, view);
  LV_ApplyLocalContentLimits(page->settings());
  view->setPage(m_pApp, page);
  if (channel) page->setWebChannel(channel);
  return page;
}

void ZAZBrowserWindow::createWebView() {
  m_pWebView = new ZAZWebView(this);
  m_pWebView->setObjectName(QStringLiteral("mainView"));
  NewPage(m_pWebView, nullptr);
  connect(m_pWebView, &QWebEngineView::renderProcessTerminated, this,
          &ZAZBrowserWindow::MainRenderProcessTerminated);
  m_pAssistView = new ZAZWebView(this);
  m_pAssistView->setObjectName(QStringLiteral("assistView"));
  NewPage(m_pAssistView, nullptr);
  connect(m_pAssistView, &QWebEngineView::renderProcessTerminated, this,
          &ZAZBrowserWindow::AssistRenderProcessTerminated);
  m_pAssistDock = new QDockWidget(this);
  m_pAssistDock->hide();
  m_pAssistDock->setFloating(true);
  m_pAssistDock->setAllowedAreas(Qt::RightDockWidgetArea);
  m_pAssistDock->setWidget(m_pAssistView);
  addDockWidget(Qt::RightDockWidgetArea, m_pAssistDock);
  m_pAssistDock->resize(kAssistDockWidth, m_pAssistDock->height());
  m_pAssistDock->hide();
  // Queued: the dock reports in the middle of its show, before its window
  // exists; a page told then stalled the assist page's loading.
  connect(m_pAssistDock, &QDockWidget::visibilityChanged, this,
          &ZAZBrowserWindow::handleAssistDockWidgetVisibilityChanged, Qt::QueuedConnection);
  connect(m_pAssistDock->toggleViewAction(), &QAction::toggled, this,
          &ZAZBrowserWindow::handleAssistDockWidgetViewActionToggled);
  connect(m_pAssistDock, &QDockWidget::dockLocationChanged, this,
          &ZAZBrowserWindow::handleAssistDockWidgetDockLocationChanged);
  m_pDevDock = new QDockWidget(this);
  m_pDevDock->setObjectName(QStringLiteral("devToolsDock"));
  m_pDevDock->hide();
  m_pDevDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
  addDockWidget(Qt::BottomDockWidgetArea, m_pDevDock);
  resizeDocks({m_pDevDock}, {80}, Qt::Vertical);
  m_pDevDock->hide();
  connect(m_pDevDock, &QDockWidget::visibilityChanged, this,
          &ZAZBrowserWindow::handleDevDockWidgetVisibilityChanged);
  connect(m_pDevDock->toggleViewAction(), &QAction::toggled, this,
          &ZAZBrowserWindow::handleDevDockWidgetViewActionToggled);
  connect(m_pWebView, &ZAZWebView::devToolsRequested, this,
          &ZAZBrowserWindow::handleDevToolsRequested);
  ReapplyZoom();
}

void ZAZBrowserWindow::handleDevToolsRequested(QWebEnginePage*) {
  if (m_pDevDock) m_pDevDock->show();
}

void ZAZBrowserWindow::handleDevDockWidgetVisibilityChanged(bool visible) {
  if (!m_pDevDock || m_bClosing) return;
  if (visible) {
    if (m_pDevToolsView) return;
    m_pDevToolsView = new ZAZWebView(this);
    m_pDevToolsView->setObjectName(QStringLiteral("devToolsView"));
    m_pDevToolsView->resize(width(), height() / 4);
    m_pDevToolsPage = NewPage(m_pDevToolsView, nullptr);
    if (m_pWebView && m_pWebView->page()) m_pWebView->page()->setDevToolsPage(m_pDevToolsPage);
    m_pDevDock->setWidget(m_pDevToolsView);
    return;
  }
  if (!m_pDevToolsView) return;
  ZAZWebView* view = m_pDevToolsView;
  m_pDevToolsView = nullptr;
  // Through the tools' own page: asking a view for its page would make one
  // when the close sequence has taken it away.
  if (m_pDevToolsPage) m_pDevToolsPage->setInspectedPage(nullptr);
  m_pDevToolsPage = nullptr;
  m_pDevDock->setWidget(nullptr);
  view->hide();
  view->deleteLater();
}

void ZAZBrowserWindow::MainRenderProcessTerminated(
    QWebEnginePage::RenderProcessTerminationStatus status) {
  qDebug() << "Render process ended, status" << status;
  QString address = m_pUrlLineEdit->text();
  // The old page still emits while it goes: a new one takes its place after
  // this signal has been handled.
  QMetaObject::invokeMethod(
      this,
      [this, address]() {
        if (!m_pWebView) return;
        NewPage(m_pWebView, m_pMainChannel);
        if (m_pDevToolsView) {
          m_pDevToolsPage = NewPage(m_pDevToolsView, nullptr);
          m_pWebView->page()->setDevToolsPage(m_pDevToolsPage);
        }
        HidePlugins();
        ReapplyZoom();
        m_pWebView->setFocus();
        m_pWebView->load(QUrl::fromUserInput(address));
      },
      Qt::QueuedConnection);
}

void ZAZBrowserWindow::AssistRenderProcessTerminated(
    QWebEnginePage::RenderProcessTerminationStatus status) {
  qDebug() << "Assist render process ended, status" << status;
  QMetaObject::invokeMethod(
      this,
      [this]() {
        if (!m_pAssistView) return;
        NewPage(m_pAssistView, m_pAssistChannel);
        m_pAssistView->load(QUrl(m_AssistUrl));
      },
      Qt::QueuedConnection);
}

void ZAZBrowserWindow::handleWebViewTitleChanged(const QString& title) { setWindowTitle(title); }

void ZAZBrowserWindow::SetStopReload(bool stop) {
  m_pStopReloadAction->setData(stop ? QWebEnginePage::Stop : QWebEnginePage::Reload);
  m_pStopReloadAction->setIcon(LV_Icon(stop ? "tool_stop.png" : "tool_refresh.png"));
  m_pApp->TranslateAction(m_pStopReloadAction,
                          stop ? QWebEnginePage::Stop : QWebEnginePage::Reload);
}

void ZAZBrowserWindow::handleWebViewLoadProgress(int progress) {
  bool loading = progress >= 0 && progress < 100;
  SetStopReload(loading);
  m_pProgressBar->setValue(loading ? progress : 0);
  ReapplyZoom();
}

void ZAZBrowserWindow::handleWebActionEnabledChanged(QWebEnginePage::WebAction action,
                                                     bool enabled) {
  switch (action) {
    case QWebEnginePage::Back:
      m_pBackAction->setEnabled(enabled);
      break;
    case QWebEnginePage::Forward:
      m_pForwardAction->setEnabled(enabled);
      break;
    case QWebEnginePage::Stop:
      SetStopReload(true);
      break;
    case QWebEnginePage::Reload:
      SetStopReload(false);
      break;
    default:
      qWarning("Unhandled webActionChanged signal");
  }
}

void ZAZBrowserWindow::handleSettingActionTriggered() {
  LUMIVOSettingDialog dialog(nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  if (dialog.IsLanguageChanged()) {
    CQV_MessageBox box(nullptr, nullptr);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(tr("Tips"));
    box.setText(
        tr("You have changed the display language of client, Please restart client to apply "
           "this change."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }
  QSettings* settings = LV_OpenSettings();
  QString font = settings->value(QStringLiteral(LV_KEY_DEFAULT_FONT)).toString();
  QString server = settings->value(QStringLiteral(LV_KEY_SERVER)).toString();
  delete settings;
  QWebEngineSettings* web = m_pWebView->page()->settings();
  web->setFontFamily(QWebEngineSettings::StandardFont, font);
  web->setFontFamily(QWebEngineSettings::FixedFont, font);
  web->setFontFamily(QWebEngineSettings::SerifFont, font);
  web->setFontFamily(QWebEngineSettings::SansSerifFont, font);
  if (m_pApp->IsDisableCache()) m_pApp->ClearBrowserCache();
  QUrl url = QUrl::fromUserInput(server);
  CRF_LocalAccess::SetAllowedOrigin(url);
  ZAZWebPage::SetTrustedOrigin(url);
  setMainUrl(url);
  ReapplyZoom();
}

void ZAZBrowserWindow::handleAdvancedSettingActionTriggered() {
  LUMIVOAdvancedSettingDialog dialog(m_pApp, nullptr);
  dialog.exec();
}

void ZAZBrowserWindow::setZoomFactor(float factor) {
  m_pWebView->setZoomFactor(factor);
  m_pWebView->page()->setZoomFactor(factor);
  if (CRF_App* rfApp = CRF_App::Get()) rfApp->m_fZoomFactor = factor;
}

void ZAZBrowserWindow::ReapplyZoom() {
  if (!m_pWebView) return;
  setZoomFactor(LV_ReapplyStoredZoom());
}

void ZAZBrowserWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    m_pApp->TranslateAction(m_pBackAction, QWebEnginePage::Back);
    m_pApp->TranslateAction(m_pForwardAction, QWebEnginePage::Forward);
    m_pShowMenuAction->setText(tr("Show menu"));
    retranslateMenu();
    return;
  }
  QMainWindow::changeEvent(event);
}

void ZAZBrowserWindow::handleSettingMenuActionTriggered() {
  QWidget* button = m_pNavigationBar->widgetForAction(m_pShowMenuAction);
  QPoint at = button ? button->mapToGlobal(QPoint(button->width() - m_pSettingMenu->width() - 1,
                                                  button->height() - 1))
                     : QCursor::pos();
  m_pSettingMenu->popup(at);
}

void ZAZBrowserWindow::handleFindActionTriggered() {
  QPointer<ZAZBrowserWindow> self(this);
  bool ok = false;
  const QString text = QInputDialog::getText(this, tr("Find"), tr("Find:"), QLineEdit::Normal,
                                             m_LastSearchText, &ok);
  if (!self || !ok || text.isEmpty() || !m_pWebView) return;
  m_LastSearchText = text;
  m_pWebView->findText(text, QWebEnginePage::FindFlags(), [self, text](bool found) {
    if (!found && self) self->statusBar()->showMessage(tr("\"%1\" not found.").arg(text));
  });
}

void ZAZBrowserWindow::handleFileOpenTriggered() {
  QPointer<ZAZBrowserWindow> self(this);
  const QUrl url = QFileDialog::getOpenFileUrl(
      this, tr("Open Web Resource"), QUrl(),
      QStringLiteral("Web Resources (*.html *.htm *.svg *.png *.gif *.svgz);;All files (*.*)"));
  if (!self || url.isEmpty() || !m_pWebView) return;
  m_pWebView->load(url);
}

void ZAZBrowserWindow::handleShowWindowTriggered() {
  QAction* action = qobject_cast<QAction*>(sender());
  if (!action || !m_pApp) return;
  const QVector<ZAZBrowserWindow*> windows = m_pApp->Windows();
  bool ok = false;
  const int index = action->data().toInt(&ok);
  // An index that names no window (a list changed since the action was
  // made) does nothing.
  if (!ok || index < 0 || index >= windows.size() || !windows.at(index)) return;
  windows.at(index)->activateWindow();
}

void ZAZBrowserWindow::handleAssistDockWidgetVisibilityChanged(bool visible) {
  qDebug("assistWindowVisibilityChanged: %s", visible ? "true" : "false");
  emit assistWindowVisibilityChanged(visible);
}

void ZAZBrowserWindow::handleAssistDockWidgetDockLocationChanged(Qt::DockWidgetArea area) {
  if (area == Qt::NoDockWidgetArea) return;
  if (m_pAssistView) m_pAssistView->resize(kAssistDockWidth, height());
  if (m_pAssistDock) m_pAssistDock->resize(kAssistDockWidth, height());
}

void ZAZBrowserWindow::handleNewWindowTriggered() {}
void ZAZBrowserWindow::handleNewIncognitoWindowTriggered() {}
void ZAZBrowserWindow::handleDevDockWidgetViewActionToggled(bool) {}
void ZAZBrowserWindow::handleAssistDockWidgetViewActionToggled(bool) {}

void ZAZBrowserWindow::EnableUI(bool enable) {
  for (QAction* action : {m_pBackAction, m_pForwardAction, m_pStopReloadAction, m_pShowMenuAction})
    if (action) action->setEnabled(enable);
  if (m_pZoomButton) m_pZoomButton->setEnabled(enable);
}

void ZAZBrowserWindow::triggerWebPageAction(QWebEnginePage::WebAction action) {
  if (m_pWebView) m_pWebView->triggerPageAction(action);
}

QProgressBar* ZAZBrowserWindow::GetProgressBar() {
  if (!m_pCenterProgressBar) {
    m_pCenterProgressBar = new QProgressBar(this);
    m_pCenterProgressBar->setStyleSheet(
        QStringLiteral("QProgressBar {border:2px solid #dbc23a;border-radius: 5px;} "
                       "QProgressBar::chunk {background-color: #05b8cc;width: 20px;}"));
    m_pCenterProgressBar->setTextVisible(true);
    m_pCenterProgressBar->setAlignment(Qt::AlignCenter);
    m_pCenterProgressBar->setFixedSize(RFSA_AdaptWidth(420), RFSA_AdaptHeight(32));
    RelocateProgressBar();
  }
  return m_pCenterProgressBar;
}

void ZAZBrowserWindow::RelocateProgressBar() {
  if (!m_pCenterProgressBar) return;
  m_pCenterProgressBar->move((width() - m_pCenterProgressBar->width()) / 2,
                             (height() - m_pCenterProgressBar->height()) / 2);
}
