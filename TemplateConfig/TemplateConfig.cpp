// The designer window: construction, the toolbar, the MDI area with one
// sub-window per template, activation, titles, enabling, page entry,
// closing and drag and drop.
#include "TemplateConfig.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QRegExpValidator>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "VexoMdiArea.h"
#include "VexoPdfDesigner.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"

// ------------------------------------------------------------ sub-window

TemplateConfigMdiSubWindow::TemplateConfigMdiSubWindow(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
}

void TemplateConfigMdiSubWindow::closeEvent(QCloseEvent* event) {
  VexoPdfDesigner* frame = qobject_cast<VexoPdfDesigner*>(widget());
  if (!frame) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  if (!frame->CloseFrame()) {
    event->ignore();
    return;
  }
  CRF_Document* doc = frame->GetDocument();
  IRF_DocumentHost* host = doc ? doc->GetReader() : nullptr;
  if (TemplateConfig* window = dynamic_cast<TemplateConfig*>(CRF_Reader::From(host)))
    window->FrameClosed(frame);
  if (doc) CRF_Document::CloseDocument(host, doc);
  QMdiSubWindow::closeEvent(event);
}

// ------------------------------------------------------------ construction

// The icons live in static libraries: their resources are registered here.
static void TemplateConfigInitResources() {
  Q_INIT_RESOURCE(vexo_reader);
  Q_INIT_RESOURCE(template_config);
}

TemplateConfig::TemplateConfig(QWidget* parent, int viewMode)
    : QMainWindow(parent, Qt::WindowFlags()), CRF_Reader(), m_nViewMode(viewMode) {
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  TemplateConfigInitResources();
  SetupForm();
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetMinimumSize(toolBar);
  RFSA_AdaptWidgetMaximumSize(toolBar);
  RFSA_AdaptWidgetSize(toolBar);
  SetMainWidget(this);
  if (CRF_App* app = CRF_App::Get()) app->SetCurrentReader(this);
  // Leaving read-only mode grants the design permission, not filling.
  SetDesignMode(1);
  SetReadOnlyMode(0);
  m_bAutoVerify = 0;
  InitToolBar();
  setWindowTitle(tr("Tabrix Template Configure"));
  InitMdiFrame();
  StartKeeping();
}

TemplateConfig::~TemplateConfig() {
  if (m_pActiveFrame && m_pActiveFrame->GetDocument())
    m_pActiveFrame->GetDocument()->SetFocusAnnot(nullptr);
  m_pActiveFrame = nullptr;
  StopKeeping();
  // Frames go before the reader base: they still talk to it.
  delete m_pMdiArea;
  m_pMdiArea = nullptr;
  while (CountDocuments() > 0) CRF_Document::CloseDocument(this, GetDocument(CountDocuments() - 1));
  if (CRF_App* app = CRF_App::Get()) app->RemoveReader(this);
}

QAction* TemplateConfig::NewAction(const char* name, bool checkable) {
  QAction* action = new QAction(this);
  action->setObjectName(QLatin1String(name));
  action->setCheckable(checkable);
  return action;
}

void TemplateConfig::SetupForm() {
  setObjectName(QStringLiteral("TemplateConfigClass"));
  resize(1110, 618);
  setContextMenuPolicy(Qt::NoContextMenu);
  actionOpen = NewAction("actionOpen", false);
  actionSave = NewAction("actionSave", false);
  actionSaveAs = NewAction("actionSaveAs", false);
  actionClose = NewAction("actionClose", false);
  actionPrint = NewAction("actionPrint", false);
  actionProperties = NewAction("actionProperties", false);
  actionFullScreen = NewAction("actionFullScreen", false);
  actionFirstPage = NewAction("actionFirstPage", false);
  actionPreviousPage = NewAction("actionPreviousPage", false);
  actionNextPage = NewAction("actionNextPage", false);
  actionLastPage = NewAction("actionLastPage", false);
  actionGotoPage = NewAction("actionGotoPage", false);
  actionZoomOut = NewAction("actionZoomOut", false);
  actionZoomIn = NewAction("actionZoomIn", false);
  actionZoomTo = NewAction("actionZoomTo", false);
  actionActualSize = NewAction("actionActualSize", true);
  actionFitWidth = NewAction("actionFitWidth", true);
  actionFitHeight = NewAction("actionFitHeight", true);
  actionFitPage = NewAction("actionFitPage", true);
  actionAbout = NewAction("actionAbout", false);
  actionImport = NewAction("actionImport", false);
  actionExport = NewAction("actionExport", false);
  actionAddDict = NewAction("actionAddDict", false);
  actionViewSource = NewAction("actionViewSource", true);
  actionDataDefinitions = NewAction("actionDataDefinitions", true);
  actionFieldSetting = NewAction("actionFieldSetting", true);
  actionTools = NewAction("actionTools", true);
  actionFieldReplace = NewAction("actionFieldReplace", false);
  actionFieldSelect = NewAction("actionFieldSelect", true);
  actionFieldLabelName = NewAction("actionFieldLabelName", true);
  actionFieldLabelType = NewAction("actionFieldLabelType", true);
  actionSetting = NewAction("actionSetting", false);

  m_pCentralWidget = new QWidget(this);
  m_pCentralWidget->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(m_pCentralWidget);
  toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("toolBar"));
  toolBar->setMovable(true);
  toolBar->setFloatable(false);
  toolBar->setAllowedAreas(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, toolBar);
  toolBar->addAction(actionOpen);
  toolBar->addAction(actionSaveAs);
  toolBar->addAction(actionSave);
  toolBar->addAction(actionFullScreen);
  toolBar->addSeparator();
  toolBar->addAction(actionFirstPage);
  toolBar->addAction(actionPreviousPage);
  toolBar->addAction(actionNextPage);
  toolBar->addAction(actionLastPage);
  toolBar->addSeparator();
  toolBar->addAction(actionZoomOut);
  toolBar->addAction(actionZoomIn);
  toolBar->addSeparator();
  toolBar->addAction(actionImport);
  toolBar->addAction(actionExport);
  toolBar->addAction(actionAddDict);
  toolBar->addAction(actionViewSource);
  toolBar->addAction(actionFieldReplace);
  toolBar->addAction(actionFieldSelect);
  toolBar->addAction(actionSetting);
  toolBar->addAction(actionAbout);
  RetranslateForm();
  QMetaObject::connectSlotsByName(this);
}

void TemplateConfig::RetranslateForm() {
  struct Text {
    QAction* action;
    const char* text;
    const char* tip;
    const char* icon;
  };
  const Text texts[] = {
      {actionOpen, "Open", "Click to open a PDF file", ":/VexoReader/Resources/File_Open.png"},
      {actionSave, "Save", "Save", ":/VexoReader/Resources/File_Save.png"},
      {actionSaveAs, "Save As", "Save As", ":/VexoReader/Resources/File_SaveAs.png"},
      {actionClose, "Close", nullptr, nullptr},
      {actionPrint, "Print", "Click to print the PDF file",
       ":/VexoReader/Resources/File_Print.png"},
      {actionProperties, "Document Properties", "Document Properties", nullptr},
      {actionFullScreen, "Full Screen", "Full Screen",
       ":/VexoReader/Resources/PageDisplay_FullScreen.png"},
      {actionFirstPage, "First Page", "First Page",
       ":/VexoReader/Resources/PageNavigation_FirstPage.png"},
      {actionPreviousPage, "Previous Page", "Previous Page",
       ":/VexoReader/Resources/PageNavigation_PreviousPage.png"},
      {actionNextPage, "Next Page", "Next Page",
       ":/VexoReader/Resources/PageNavigation_NextPage.png"},
      {actionLastPage, "Last Page", "Last Page",
       ":/VexoReader/Resources/PageNavigation_LastPage.png"},
      {actionGotoPage, "Goto Page", "Goto Page", nullptr},
      {actionZoomOut, "Zoom Out", "Zoom Out", ":/VexoReader/Resources/SelectZoom_ZoomOut.png"},
      {actionZoomIn, "Zoom In", "Zoom In", ":/VexoReader/Resources/SelectZoom_ZoomIn.png"},
      {actionZoomTo, "Zoom to", "Zoom to", nullptr},
      {actionActualSize, "Actual Size", "Actual Size",
       ":/VexoReader/Resources/SelectZoom_ActualSize.png"},
      {actionFitWidth, "Fit Width", "Fit Width", ":/VexoReader/Resources/SelectZoom_FitWidth.png"},
      {actionFitHeight, "Fit Height", "Fit Height",
       ":/VexoReader/Resources/SelectZoom_FitHeight.png"},
      {actionFitPage, "Fit Page", "Fit Page", ":/VexoReader/Resources/SelectZoom_FitPage.png"},
      {actionAbout, "About", "About", ":/VexoReader/Resources/About.png"},
      {actionImport, "Import", "Import", ":/TemplateConfig/Resources/Import.png"},
      {actionExport, "Export", "Export", ":/TemplateConfig/Resources/Export.png"},
      {actionAddDict, "Add Dictionary", "Add Dictionary", ":/TemplateConfig/Resources/AddDict.png"},
      {actionViewSource, "View Source", "View Source", ":/TemplateConfig/Resources/ViewSource.png"},
      {actionDataDefinitions, "Data Definitions", "Data Definitions",
       ":/TemplateConfig/Resources/DataDefinitions.png"},
      {actionFieldSetting, "Field Setting", "Field Setting",
       ":/TemplateConfig/Resources/Settings.png"},
      {actionTools, "Tools", "Tools", ":/TemplateConfig/Resources/Tools.png"},
      {actionFieldReplace, "Field Replace", "Field Replace",
       ":/TemplateConfig/Resources/Replace.png"},
      {actionFieldSelect, "Field Select", "Field Select(Ctrl + 1)",
       ":/TemplateConfig/Resources/FieldSelect.png"},
      {actionFieldLabelName, "Name", "Name(Ctrl + 2)", nullptr},
      {actionFieldLabelType, "Type", "Type(Ctrl + 2)", nullptr},
      {actionSetting, "Settings", "Settings", ":/TemplateConfig/Resources/Settings.png"},
  };
  setWindowTitle(QString());
  for (const Text& t : texts) {
    t.action->setText(QCoreApplication::translate("TemplateConfigClass", t.text));
    if (t.tip) t.action->setToolTip(QCoreApplication::translate("TemplateConfigClass", t.tip));
    if (t.icon) t.action->setIcon(QIcon(QLatin1String(t.icon)));
  }
}

namespace {

QToolButton* MenuButton(QWidget* parent, QMenu* menu, QAction* defaultAction) {
  QToolButton* button = new QToolButton(parent);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  button->setDefaultAction(defaultAction);
  return button;
}

QMenu* FrameMenu(QWidget* parent, const QList<QAction*>& actions) {
  QMenu* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("FrameMenu"));
  menu->addActions(actions);
  return menu;
}

}  // namespace

void TemplateConfig::InitToolBar() {
  m_pPageEdit = new QLineEdit(toolBar);
  m_pPageEdit->setObjectName(QStringLiteral("toolbarEdit"));
  m_pPageEdit->setAlignment(Qt::AlignCenter);
  m_pPageEdit->setFixedWidth(RFSA_AdaptWidth(32));
  m_pPageEdit->setFixedHeight(RFSA_AdaptHeight(25));
  m_pPageEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("\\d*")), m_pPageEdit));
  connect(m_pPageEdit, &QLineEdit::returnPressed, this,
          &TemplateConfig::on_pageNumberEdit_returnPressed);
  QLabel* slash = new QLabel(QStringLiteral("/"), toolBar);
  slash->setFixedWidth(RFSA_AdaptWidth(6));
  slash->setFixedHeight(RFSA_AdaptHeight(25));
  slash->setAlignment(Qt::AlignCenter);
  m_pPageCount = new QLabel(QStringLiteral("0"), toolBar);
  m_pPageCount->setFixedWidth(RFSA_AdaptWidth(32));
  m_pPageCount->setFixedHeight(RFSA_AdaptHeight(25));
  m_pPageCount->setAlignment(Qt::AlignCenter);
  toolBar->insertWidget(actionZoomOut, m_pPageEdit);
  toolBar->insertWidget(actionZoomOut, slash);
  toolBar->insertWidget(actionZoomOut, m_pPageCount);
  toolBar->insertSeparator(actionZoomOut);

  actionFreeZoom = new QAction(this);
  actionFreeZoom->setCheckable(true);
  actionFreeZoom->setVisible(false);
  m_pFitGroup = new QActionGroup(this);
  m_pFitGroup->setExclusive(true);
  for (QAction* a :
       {actionFreeZoom, actionActualSize, actionFitWidth, actionFitHeight, actionFitPage})
    m_pFitGroup->addAction(a);
  m_pZoomButton = MenuButton(
      toolBar, FrameMenu(this, {actionActualSize, actionFitWidth, actionFitHeight, actionFitPage}),
      actionFitWidth);
  toolBar->insertWidget(actionZoomOut, m_pZoomButton);

  m_pLabelGroup = new QActionGroup(this);
  m_pLabelGroup->setExclusive(true);
  m_pLabelGroup->addAction(actionFieldLabelName);
  m_pLabelGroup->addAction(actionFieldLabelType);
  m_pLabelButton = MenuButton(
      toolBar, FrameMenu(this, {actionFieldLabelName, actionFieldLabelType}), actionFieldLabelName);
  m_pLabelButton->setFixedHeight(RFSA_AdaptHeight(32));
  toolBar->insertWidget(actionSetting, m_pLabelButton);

  m_pPanelGroup = new QActionGroup(this);
  m_pPanelGroup->setExclusive(true);
  for (QAction* a : {actionTools, actionFieldSetting, actionDataDefinitions})
    m_pPanelGroup->addAction(a);
  m_pPanelButton =
      MenuButton(toolBar, FrameMenu(this, {actionTools, actionFieldSetting, actionDataDefinitions}),
                 actionTools);
  toolBar->insertSeparator(actionSetting);
  toolBar->insertWidget(actionSetting, m_pPanelButton);

  CRF_App* app = CRF_App::Get();
  if (app && app->m_bEmbedded) {
    // Centred content; the page object reaches the hidden functions.
    QWidget* left = new QWidget(toolBar);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QWidget* right = new QWidget(toolBar);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->insertWidget(actionOpen, left);
    toolBar->addWidget(right);
    for (QAction* a : {actionOpen, actionSave, actionImport, actionExport, actionAddDict,
                       actionViewSource, actionAbout})
      a->setVisible(false);
  } else {
    for (QWidget* w : toolBar->findChildren<QWidget*>()) {
      if (w->parentWidget() != toolBar) continue;
      QSizePolicy policy = w->sizePolicy();
      policy.setHorizontalPolicy(QSizePolicy::Fixed);
      w->setSizePolicy(policy);
    }
  }
}

void TemplateConfig::InitMdiFrame() {
  m_pMdiArea = new QMdiArea(this);
  setCentralWidget(m_pMdiArea);
  m_pCentralWidget = nullptr;
  RF_AddMdiBackground(m_pMdiArea);
  RF_SetMdiViewMode(m_pMdiArea, m_nViewMode != 0);
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &TemplateConfig::subWindowActivated);
  m_pActiveFrame = nullptr;
  // Nothing is open yet: only the frame-free commands are offered.
  enableUI(0);
}

// ------------------------------------------------------------ frames

CRF_Document* TemplateConfig::ActiveDocument() const {
  return m_pActiveFrame ? m_pActiveFrame->GetDocument() : nullptr;
}

VexoPdfDesigner* TemplateConfig::ShowInNewFrame(CRF_Document* document, const QString& title) {
  TemplateConfigMdiSubWindow* sub = new TemplateConfigMdiSubWindow(nullptr);
  sub->setWindowTitle(title);
  m_pMdiArea->addSubWindow(sub);
  m_pMdiArea->setActiveSubWindow(sub);
  VexoPdfDesigner* frame = new VexoPdfDesigner(this, nullptr);
  sub->setWidget(frame);
  sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
  frame->InitFrame(document, nullptr);
  sub->showMaximized();
  m_pActiveFrame = frame;
  enableUI(1);
  SetCurrentDocumentIndex(GetDocumentIndex(document));
  frame->OnActivateView();
  frame->show();
  return frame;
}

void TemplateConfig::FrameClosed(VexoPdfDesigner* frame) {
  if (m_pActiveFrame == frame) m_pActiveFrame = nullptr;
  // Closed with the person's answer (or saved): nothing is left to offer.
  ForgetKept(frame->GetDocument(), true);
}

namespace {

// The sub-window, in creation order, whose frame first meets the test.
template <class Test>
QMdiSubWindow* SubWindowOf(QMdiArea* area, Test test) {
  if (!area) return nullptr;
  for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
    VexoPdfDesigner* frame = qobject_cast<VexoPdfDesigner*>(sub->widget());
    if (frame && test(frame)) return sub;
  }
  return nullptr;
}

}  // namespace

QList<VexoPdfDesigner*> TemplateConfig::Frames() const {
  QList<VexoPdfDesigner*> frames;
  SubWindowOf(m_pMdiArea, [&](VexoPdfDesigner* f) {
    frames << f;
    return false;
  });
  return frames;
}

QMdiSubWindow* TemplateConfig::findMdiSubWindow(CRF_Document* document) const {
  if (!document) return nullptr;
  return SubWindowOf(m_pMdiArea, [&](VexoPdfDesigner* f) { return f->GetDocument() == document; });
}

QMdiSubWindow* TemplateConfig::findMdiSubWindow(const vx_wstring& url,
                                                const vx_wstring& saveURL) const {
  return SubWindowOf(m_pMdiArea, [&](VexoPdfDesigner* f) {
    CRF_Document* doc = f->GetDocument();
    return doc && doc->m_wsSourceURL == url && doc->m_wsSURL == saveURL;
  });
}

QMdiSubWindow* TemplateConfig::findMdiSubWindowByFilePath(const QString& path) const {
  return SubWindowOf(m_pMdiArea, [&](VexoPdfDesigner* f) { return f->GetFilePath() == path; });
}

void TemplateConfig::subWindowActivated(QMdiSubWindow* activeWindow) {
  if (!activeWindow) {
    if (!m_pMdiArea->subWindowList().isEmpty()) return;
  } else if (VexoPdfDesigner* frame = qobject_cast<VexoPdfDesigner*>(activeWindow->widget())) {
    setWindowTitle(activeWindow->windowTitle());
    const int index = GetDocumentIndex(frame->GetDocument());
    if (frame == m_pActiveFrame) return;
    const bool hadFrame = m_pActiveFrame != nullptr;
    m_pActiveFrame = frame;
    enableUI(1);
    SetCurrentDocumentIndex(index);
    if (hadFrame) frame->OnActivateView();
    return;
  }
  m_pActiveFrame = nullptr;
  enableUI(0);
  setWindowTitle(tr("VEXO Template Configure"));
}

// ------------------------------------------------------------ state shown

void TemplateConfig::enableUI(int enable) {
  CRF_Document* doc = ActiveDocument();
  const bool open = enable && doc;
  const bool frame = enable && m_pActiveFrame;
  const bool writable =
      open && !IsReadOnlyMode() && !doc->IsFileReadOnly() && (doc->GetPermissions() & 0x08);
  if (!open) {
    m_pPageEdit->setText(QStringLiteral("0"));
    m_pPageCount->setText(QStringLiteral("0"));
  }
  m_pPageEdit->setEnabled(open);
  m_pPageCount->setEnabled(open);
  for (QAction* a : {actionSave, actionImport, actionAddDict}) a->setEnabled(writable);
  for (QAction* a : {actionSaveAs, actionClose, actionProperties, actionFullScreen, actionGotoPage,
                     actionZoomOut, actionZoomIn, actionZoomTo, actionActualSize, actionFitWidth,
                     actionFitHeight, actionFitPage, actionExport, actionViewSource, actionTools,
                     actionFieldSetting, actionDataDefinitions})
    a->setEnabled(open);
  actionPrint->setEnabled(open && m_bPrint && doc->IsInitialized() &&
                          (doc->GetPermissions() & 0x04));
  actionFirstPage->setEnabled(frame && !m_pActiveFrame->IsFirstPage());
  actionPreviousPage->setEnabled(frame && m_pActiveFrame->CanGotoPrevPage());
  actionNextPage->setEnabled(frame && m_pActiveFrame->CanGotoNextPage());
  actionLastPage->setEnabled(frame && !m_pActiveFrame->IsLastPage());
  for (QAction* a :
       {actionFieldReplace, actionFieldSelect, actionFieldLabelName, actionFieldLabelType})
    a->setEnabled(frame);
  if (m_pZoomButton) m_pZoomButton->setEnabled(open);
  if (m_pPanelButton) m_pPanelButton->setEnabled(open);
  if (m_pLabelButton) m_pLabelButton->setEnabled(frame);
}

void TemplateConfig::OnUpdateTitle(CRF_Document* document, int modified) {
  QMdiSubWindow* sub = findMdiSubWindow(document);
  if (!sub) return;
  QString title = sub->windowTitle();
  const QString old = title;
  if (modified) {
    if (!title.endsWith(QLatin1Char('*'))) title += QLatin1Char('*');
  } else if (title.endsWith(QLatin1Char('*'))) {
    title.chop(1);
  }
  if (title == old) return;
  sub->setWindowTitle(title);
  setWindowTitle(title);
}

void TemplateConfig::UpdateUI() {
  CRF_Document* doc = ActiveDocument();
  if (!doc) return;
  enableUI(1);
  const QString page = QString::number(m_pActiveFrame->GetCurrentPageIndex() + 1);
  if (m_pPageEdit->text() != page) {
    m_pPageEdit->setText(page);
    ExecFireFunc(QStringLiteral("currentPageChanged"), QStringList());
  }
  m_pPageCount->setText(QString::number(doc->GetPageCount()));
}

void TemplateConfig::on_pageNumberEdit_returnPressed() {
  if (!m_pActiveFrame) return;
  CRF_Document* doc = m_pActiveFrame->GetDocument();
  bool ok = false;
  const int number = m_pPageEdit->text().toInt(&ok, 10);
  if (ok && doc && number >= 1 && number <= doc->GetPageCount()) {
    m_pActiveFrame->GotoPage(number - 1);
    return;
  }
  Warn(tr("Prompt"), tr("Invalid number"));
  m_pPageEdit->setText(QString::number(m_pActiveFrame->GetCurrentPageIndex() + 1));
}

void TemplateConfig::OnUpdateToolbarsUI() {
  if (!m_pActiveFrame) return;
  switch (m_pActiveFrame->GetFitMode()) {
    case 1:
      actionFreeZoom->setChecked(true);
      break;
    case 2:
      actionActualSize->setChecked(true);
      break;
    case 3:
      actionFitPage->setChecked(true);
      break;
    case 4:
      actionFitWidth->setChecked(true);
      break;
    case 5:
      actionFitHeight->setChecked(true);
      break;
    default:
      break;
  }
  switch (m_pActiveFrame->GetRightPanelMode()) {
    case 2:
      actionDataDefinitions->setChecked(true);
      break;
    case 1:
      actionFieldSetting->setChecked(true);
      break;
    default:
      actionTools->setChecked(true);
      break;
  }
  CRF_Document* doc = m_pActiveFrame->GetDocument();
  IRF_ToolHandler* tool = doc ? doc->GetCurrentToolHandler() : nullptr;
  actionFieldSelect->setChecked(tool && tool->GetName() == "tool_field_select");
  if (m_nFieldLabelMode == 1)
    actionFieldLabelType->setChecked(true);
  else
    actionFieldLabelName->setChecked(true);
}

void TemplateConfig::ShowFullScreen(int mode) {
  if (mode == m_bFullScreen) return;
  m_bFullScreen = mode;
  if (m_pActiveFrame) m_pActiveFrame->ShowFullScreen(mode);
}

bool TemplateConfig::TriggerTool(const QString& tool) {
  if (tool != QLatin1String("tool_field_select")) return false;
  actionFieldSelect->trigger();
  return true;
}

// ------------------------------------------------------------ Qt events

void TemplateConfig::focusInEvent(QFocusEvent*) {
  if (m_pActiveFrame) m_pActiveFrame->setFocus(Qt::OtherFocusReason);
}

void TemplateConfig::closeEvent(QCloseEvent* event) {
  QList<QMdiSubWindow*> subs = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
  for (int i = subs.size() - 1; i >= 0; --i) {
    if (!subs[i]->close()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

void TemplateConfig::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) event->acceptProposedAction();
}

void TemplateConfig::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf"))
    OpenFile(RF_QString2VXWS(path).c_str(), 0);
}

void TemplateConfig::ShowPageNumbers(const QString& page, const QString& count) {
  m_pPageEdit->setText(page);
  m_pPageCount->setText(count);
}
