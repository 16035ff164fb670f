// The reader window's description: its actions, menus and tool bar with
// the compound items, the action groups, screen adaptation, and the File
// menu's recent files and Exit.
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "VexoPDFView.h"
#include "VexoReader.h"
#include "VexoReaderActions.h"
#include "VexoReaderIcons.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"

namespace {

// Prefix for the icon names of the action table. It ends in a slash, so a table entry gives only
// the path below this folder.
const char kResources[] = ":/VexoReader/Resources/";
// Both the number of File menu entries created once and the limit of the stored list;
// updateRecentFileActions indexes the entries up to it.
const int kRecentFiles = 5;

// The zoom list of the zoom box's menu.
const char* const kZoomList[] = {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%"};

// The context has to be the one in the QT_TRANSLATE_NOOP marks of RetranslateUi. Under another
// context the lookup finds nothing and the source text is shown.
QString Tr(const char* text) { return QCoreApplication::translate("vexoReader", text); }

// Whether a menu has an entry to show: a visible action or a sub-menu that
// has one (separators alone are nothing).
bool HasShownEntry(const QMenu* menu) {
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    // A sub-menu counts by its content, not by its own action: a menu holding a separator and a
    // sub-menu with only hidden actions gives false.
    if (!a->menu() || HasShownEntry(a->menu())) return true;
  }
  return false;
}

// A menu whose entries are all hidden is left out of the bar, as long as
// they stay hidden: opened, it would show nothing.
void HideEmptyMenus(QMenuBar* bar) {
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    // An entry's changed signal also comes when its visibility changes, so the title follows its
    // entries. The entries watched are those in the menu at the time of the call, so the menu has
    // to be filled before. With top as context, the connection ends when top is destroyed.
    auto update = [top, menu]() { top->setVisible(HasShownEntry(menu)); };
    for (QAction* a : menu->actions())
      if (a != top) QObject::connect(a, &QAction::changed, top, update);
    // Entries may have been hidden before the connections existed. InitToolBar hides
    // actionHelp_About, the one entry SetupUi gives the Help menu, and this first run then takes
    // Help off the bar.
    update();
  }
}

}  // namespace

// The order matters: actions first, since menus and tool bar look them up by name, then the texts,
// which need all of these, and the slot connections last. InitToolBar, InitActionGroups and
// CreateRecentFileActionsAndMenus build on the result.
void VexoReader::SetupUi() {
  setObjectName(QStringLiteral("vexoReader"));
  resize(1250, 632);
  // Without this, a right click would bring up the main window's own pop-up menu for showing and
  // hiding tool bars.
  setContextMenuPolicy(Qt::NoContextMenu);
  // Every size a desktop asks for (title bar, task bar, switcher).
  QIcon icon(QStringLiteral(":/VexoReader/Resources/vexo.png"));
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/VexoReader/Resources/vexo_%1.png").arg(size));
  setWindowIcon(icon);
  QWidget* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  central->setStyleSheet(QString());
  setCentralWidget(central);

  int count = 0;
  const VexoActionInfo* table = VexoActionTable(&count);
  for (int i = 0; i < count; i++) {
    const VexoActionInfo& info = table[i];
    QAction* action = new QAction(this);
    // The object name does double work: it is the key in m_ActionsByName and the part that
    // connectSlotsByName matches in on_<name>_<signal> slots.
    action->setObjectName(QString::fromLatin1(info.name));
    if (info.icon)
      action->setIcon(VexoActionIcon(
          info.name, QString::fromLatin1(kResources) + QString::fromLatin1(info.icon)));
    if (info.checkable) action->setCheckable(true);
    // Action i of the table becomes m_Actions[i]. RetranslateUi walks the table again and depends
    // on this equal order, so nothing else may be inserted in between.
    m_Actions.append(action);
    m_ActionsByName.insert(action->objectName(), action);
  }
  auto A = [this](const char* name) {
    QAction* a = m_ActionsByName.value(QString::fromLatin1(name));
    // value() gives null for an unknown name; a misspelt one in the lists below stops a debug
    // build here.
    Q_ASSERT(a);
    return a;
  };

  m_pMenuBar = new QMenuBar(this);
  m_pMenuBar->setObjectName(QStringLiteral("menuBar"));
  m_pMenuBar->setGeometry(QRect(0, 0, 1250, 20));
  m_pMenuBar->setMinimumSize(QSize(0, 20));
  m_pMenuBar->setMaximumSize(QSize(16777215, 16777215));
  m_pMenuBar->setStyleSheet(
      QStringLiteral("QMenuBar{background-color:#DEDEDE;}QMenuBar::item{background-color:#DEDEDE;"
                     "padding:1px 7px;}QMenuBar::item:selected{background-color:#777777;}"));
  // The map keeps the name given here as its key, so a menu can still be found after its object
  // name changes.
  auto menu = [this](const char* name, QWidget* parent) {
    QMenu* m = new QMenu(parent);
    m->setObjectName(QString::fromLatin1(name));
    m_Menus.insert(m->objectName(), m);
    return m;
  };
  QMenu* file = menu("menuFile", m_pMenuBar);
  QMenu* view = menu("menuView", m_pMenuBar);
  QMenu* navigation = menu("menuPageNavigation", view);
  QMenu* zoom = menu("menuZoom", view);
  QMenu* display = menu("menuPage_Display", view);
  QMenu* rotate = menu("menuRotate_View", view);
  QMenu* tools = menu("menuTools", m_pMenuBar);
  QMenu* advanced = menu("menu", m_pMenuBar);
  QMenu* help = menu("menuHelp", m_pMenuBar);
  setMenuBar(m_pMenuBar);

  m_pToolBar = new QToolBar(this);
  m_pToolBar->setObjectName(QStringLiteral("ViewToolBar"));
  // Equal minimum and maximum heights fix the bar at 44 while its width stays free.
  // AdaptSceenForUI adapts both limits, which keeps the height fixed.
  m_pToolBar->setMinimumSize(QSize(0, 44));
  m_pToolBar->setMaximumSize(QSize(16777215, 44));
  m_pToolBar->setContextMenuPolicy(Qt::DefaultContextMenu);
  m_pToolBar->setMovable(true);
  // With no allowed area, and floating turned off below, the bar cannot be dragged to another side
  // or out of the window, although it is movable.
  m_pToolBar->setAllowedAreas(Qt::NoToolBarArea);
  m_pToolBar->setFloatable(false);
  addToolBar(Qt::TopToolBarArea, m_pToolBar);

  // File has to stay the first entry: CreateRecentFileActionsAndMenus takes the menu of the bar's
  // first action as the File menu.
  m_pMenuBar->addAction(file->menuAction());
  m_pMenuBar->addAction(view->menuAction());
  m_pMenuBar->addAction(tools->menuAction());
  m_pMenuBar->addAction(advanced->menuAction());
  m_pMenuBar->addAction(help->menuAction());

  // nullptr stands for a separator in these lists.
  auto fill = [&A](QWidget* target, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (!name) {
        if (QMenu* m = qobject_cast<QMenu*>(target))
          m->addSeparator();
        else if (QToolBar* t = qobject_cast<QToolBar*>(target))
          t->addSeparator();
      } else {
        // Menus and tool bar get the same QAction object, not a copy. Text, check mark, enabled
        // state and visibility are therefore shared: hiding an action for the tool bar also hides
        // it in the menus.
        target->addAction(A(name));
      }
    }
  };
  // The recent files and Exit are not in this list; CreateRecentFileActionsAndMenus appends them
  // behind it.
  fill(file,
       {"actionFile_Open", "actionFile_Save", "actionFile_SaveAs", "actionFile_Close", nullptr,
        "actionFile_Print", "actionFile_Email", nullptr, "actionFile_Properties", nullptr});
  view->addAction(navigation->menuAction());
  view->addSeparator();
  view->addAction(zoom->menuAction());
  view->addAction(display->menuAction());
  view->addAction(rotate->menuAction());
  fill(view,
       {"actionSplitView", nullptr, "actionPageDisplay_FullScreen", nullptr, "actionView_Rulers"});
  fill(navigation, {"actionPageNavigation_FirstPage", "actionPageNavigation_PreviousPage",
                    "actionPageNavigation_NextPage", "actionPageNavigation_LastPage",
                    "actionPageNavigation_GotoPage", nullptr, "actionPageNavigation_PreviousView",
                    "actionPageNavigation_NextView"});
  fill(zoom,
       {"actionSelectZoom_ZoomTo", nullptr, "actionSelectZoom_ActualSize",
        "actionSelectZoom_FitPage", "actionSelectZoom_FitWidth", "actionSelectZoom_FitHeight"});
  fill(display, {"actionPageDisplay_SinglePage", "actionPageDisplay_SinglePageContinuous",
                 "actionPageDisplay_TwoUp", "actionPageDisplay_TwoUpContinuous"});
  fill(rotate, {"actionPageDisplay_RotateClockwise", "actionPageDisplay_RotateCounterclockwise"});
  fill(tools, {"actionSelectZoom_HandTool", "actionSelectZoom_SelectTool", "actionObjectView",
               nullptr, "actionSelectZoom_SnapshotTool", "actionSelectZoom_LoupeTool",
               "actionSignature_Sign", "actionSignature_Review", "actionSignature_Certify",
               "actionSignatureSetting", nullptr, "actionFile_Search", "actionFind_FindText"});
  fill(advanced, {"actionExportAllText", "actionExportAllVersions", "actionExportTextPDF",
                  "actionExportFormData", "actionExportModifyRecords", "actionClearAllSignatures",
                  "actionButtonTest"});
  fill(help, {"actionHelp_About"});
  // Some entries are also anchors: InitToolBar inserts its compound items before
  // actionPageNavigation_PreviousPage, actionSelectZoom_SelectTool, actionAnnotTool_Mark and
  // actionNavigate_Dictionary, and a spacer before actionBackToMain. If an anchor were dropped
  // from the list, Qt would append the item at the end of the bar instead.
  fill(m_pToolBar, {"actionBackToMain",
                    "actionFile_Open",
                    "actionFile_SaveAs",
                    "actionFile_Save",
                    "actionNavigate_Dictionary",
                    "actionSignature_Panel",
                    "actionFile_Print",
                    nullptr,
                    "actionPageDisplay_FullScreen",
                    "actionPageNavigation_PreviousPage",
                    "actionPageNavigation_NextPage",
                    "actionSelectZoom_SelectTool",
                    "actionSelectZoom_HandTool",
                    "actionHandwriting",
                    "actionCameraOCR",
                    nullptr,
                    "actionSelectZoom_ZoomOut",
                    "actionSelectZoom_ZoomIn",
                    "actionAnnotTool_Mark",
                    "actionObjectView",
                    "actionFieldCheck",
                    "actionSignature_Sign",
                    "actionSignature_Review",
                    "actionSignature_Certify",
                    "actionSignature_Seal",
                    "actionHelp_About",
                    nullptr,
                    "actionExternalCustom",
                    "actionExternalBack"});

  RetranslateUi();
  // Finds children by object name, so it has to follow the creation and naming of the actions.
  // Widgets made later, in InitToolBar, are not covered and are connected there one by one.
  QMetaObject::connectSlotsByName(this);
}

// Sets texts only and creates nothing, so it can run again after a change of language. It needs
// the actions, menus and tool bar of SetupUi.
void VexoReader::RetranslateUi() {
  setWindowTitle(QString());
  int count = 0;
  const VexoActionInfo* table = VexoActionTable(&count);
  for (int i = 0; i < count; i++) {
    QAction* action = m_Actions[i];
    action->setText(Tr(table[i].text));
    const char* tip = table[i].tip;
    // Three cases: a null tip repeats the action's text, a filled one is translated, and an empty
    // string clears the tool tip, after which QAction falls back on its text by itself.
    action->setToolTip(!tip ? Tr(table[i].text) : *tip ? Tr(tip) : QString());
  }
  // QT_TRANSLATE_NOOP only marks a literal for the translation files and leaves it as it is; the
  // lookup happens in the loop, through Tr.
  struct {
    const char* menu;
    const char* title;
  } titles[] = {{"menuFile", QT_TRANSLATE_NOOP("vexoReader", "File")},
                {"menuView", QT_TRANSLATE_NOOP("vexoReader", "View")},
                {"menuPageNavigation", QT_TRANSLATE_NOOP("vexoReader", "Page Navigation")},
                {"menuZoom", QT_TRANSLATE_NOOP("vexoReader", "Zoom")},
                {"menuPage_Display", QT_TRANSLATE_NOOP("vexoReader", "Page Display")},
                {"menuRotate_View", QT_TRANSLATE_NOOP("vexoReader", "Rotate View")},
                {"menuTools", QT_TRANSLATE_NOOP("vexoReader", "Tools")},
                {"menu", QT_TRANSLATE_NOOP("vexoReader", "Advanced")},
                {"menuHelp", QT_TRANSLATE_NOOP("vexoReader", "Help")}};
  for (const auto& t : titles) {
    // The menus are found by their original names: InitToolBar renames them.
    if (QMenu* m = m_Menus.value(QString::fromLatin1(t.menu))) m->setTitle(Tr(t.title));
  }
  m_pToolBar->setWindowTitle(Tr(QT_TRANSLATE_NOOP("vexoReader", "Reader Tool Bar")));
}

// Adapts the sizes set in SetupUi, so it has to come after it. Limits go before sizes because Qt
// clamps a widget to its limits: a bar still capped at 44 could not become higher. The icon size
// is read back and adapted, so a second call would start from the adapted value.
void VexoReader::AdaptSceenForUI() {
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetMinimumSize(m_pMenuBar);
  RFSA_AdaptWidgetMaximumSize(m_pMenuBar);
  RFSA_AdaptWidgetSize(m_pMenuBar);
  RFSA_AdaptWidgetMinimumSize(m_pToolBar);
  RFSA_AdaptWidgetMaximumSize(m_pToolBar);
  RFSA_AdaptWidgetSize(m_pToolBar);
  m_pToolBar->setIconSize(RFSA_AdaptSize(m_pToolBar->iconSize()));
}

// Adds to the tool bar what a plain action list cannot hold, then hides what the mode does not
// show. It looks up the actions and menus by name without a null check, so SetupUi must have run
// and each name used here must exist.
void VexoReader::InitToolBar() {
  auto A = [this](const char* name) { return m_ActionsByName.value(QString::fromLatin1(name)); };
  // One object name shared by several menus, so they can no longer be told apart by it; the keys
  // of m_Menus are unchanged. The "menu" entry is not in the list and keeps its name.
  const QString frameMenu = QStringLiteral("FrameMenu");
  for (const char* name : {"menuFile", "menuView", "menuPageNavigation", "menuZoom",
                           "menuPage_Display", "menuRotate_View", "menuTools", "menuHelp"})
    m_Menus.value(QString::fromLatin1(name))->setObjectName(frameMenu);

  // Page display: a button with the four show modes and split view.
  QMenu* displayMenu = new QMenu(this);
  displayMenu->setObjectName(frameMenu);
  for (const char* name :
       {"actionPageDisplay_SinglePageContinuous", "actionPageDisplay_SinglePage",
        "actionPageDisplay_TwoUp", "actionPageDisplay_TwoUpContinuous", "actionSplitView"})
    displayMenu->addAction(A(name));
  m_pPageDisplayButton = new QToolButton(this);
  // A click on the button triggers the default action and shows its icon, while the arrow beside
  // it opens the menu.
  m_pPageDisplayButton->setDefaultAction(A("actionPageDisplay_SinglePageContinuous"));
  m_pPageDisplayButton->setPopupMode(QToolButton::MenuButtonPopup);
  m_pPageDisplayButton->setMenu(displayMenu);
  // Wrapping the button in an action lets it be placed before another action and shown or hidden
  // through the item, as client mode does. In a tool bar, hiding the widget itself has no lasting
  // effect.
  m_pPageDisplayItem = new QWidgetAction(this);
  m_pPageDisplayItem->setDefaultWidget(m_pPageDisplayButton);
  m_pToolBar->insertAction(A("actionPageNavigation_PreviousPage"), m_pPageDisplayItem);

  // Page number: digits only.
  QWidget* pageWidget = new QWidget(this);
  // Before adaptation, the label takes 32 of the 68 and the spacing 4, which leaves 32 for the
  // number box.
  pageWidget->setFixedSize(RFSA_AdaptWidth(68), RFSA_AdaptHeight(24));
  QHBoxLayout* pageLayout = new QHBoxLayout(pageWidget);
  pageLayout->setSpacing(RFSA_AdaptWidth(4));
  pageLayout->setContentsMargins(0, 0, 0, 0);
  m_pPageNumberEdit = new QLineEdit(pageWidget);
  m_pPageNumberEdit->setAlignment(Qt::AlignCenter);
  m_pPageNumberEdit->setFixedHeight(RFSA_AdaptHeight(24));
  // The pattern also accepts an empty text, and it sets no upper limit. Return therefore reaches
  // the slot with an empty box, with 0 and with numbers beyond the last page.
  m_pPageNumberEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d*")), m_pPageNumberEdit));
  m_pPageNumberEdit->setObjectName(QStringLiteral("toolbarEdit"));
  // Connected by hand: the box is created after connectSlotsByName ran, and its object name, which
  // the zoom box shares, does not fit the slot's name.
  connect(m_pPageNumberEdit, &QLineEdit::returnPressed, this,
          &VexoReader::on_m_PageNumberEdit_returnPressed);
  m_pPageCountLabel = new QLabel(QStringLiteral("/0"), pageWidget);
  m_pPageCountLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pPageCountLabel->setFixedWidth(RFSA_AdaptWidth(32));
  pageLayout->addWidget(m_pPageNumberEdit);
  pageLayout->addWidget(m_pPageCountLabel);
  m_pPageNumberItem = new QWidgetAction(this);
  m_pPageNumberItem->setDefaultWidget(pageWidget);
  m_pPageNumberItem->setObjectName(QLatin1String(kVexoPageNumberItemName));
  QAction* select = A("actionSelectZoom_SelectTool");
  m_pToolBar->insertAction(select, m_pPageNumberItem);
  // Each insertion lands directly before the anchor, so the separator comes between the page
  // number and the select tool. Swapping the two lines would put it on the other side of the page
  // number.
  m_pToolBar->insertSeparator(select);

  // Zoom: the box, its menu button, the zoom list and the fit modes.
  QWidget* zoomWidget = new QWidget(this);
  // Before adaptation, the button takes 21 of the 71, and with no spacing the box gets the other
  // 50.
  zoomWidget->setFixedSize(RFSA_AdaptWidth(71), RFSA_AdaptHeight(32));
  QHBoxLayout* zoomLayout = new QHBoxLayout(zoomWidget);
  zoomLayout->setSpacing(RFSA_AdaptWidth(0));
  zoomLayout->setContentsMargins(0, 0, 0, 0);
  m_pZoomEdit = new QLineEdit(zoomWidget);
  m_pZoomEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_pZoomEdit->setAlignment(Qt::AlignCenter);
  m_pZoomEdit->setFixedHeight(RFSA_AdaptHeight(24));
  m_pZoomEdit->setObjectName(QStringLiteral("toolbarEdit"));
  connect(m_pZoomEdit, &QLineEdit::returnPressed, this,
          &VexoReader::on_m_ZoomEditbox_returnPressed);
  // Escape in the page or zoom box drops what was typed there and gives
  // the keyboard back to the pages.
  for (QLineEdit* edit : {m_pPageNumberEdit, m_pZoomEdit}) {
    QAction* leave = new QAction(edit);
    leave->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut works only while this box has the focus, so Escape keeps its other meaning
    // elsewhere in the window. It takes effect through addAction below, which ties it to the box.
    leave->setShortcutContext(Qt::WidgetShortcut);
    edit->addAction(leave);
    connect(leave, &QAction::triggered, this, [this]() {
      // Both boxes are restored, whichever had the focus. Page indexes start at 0, so index 4 is
      // shown as 5. Without an active view, the typed text and the focus stay as they are.
      if (VexoPDFView* view = ActiveView()) {
        m_pPageNumberEdit->setText(QString::number(view->GetCurrentPageIndex() + 1));
        m_pZoomEdit->setText(VexoZoomText(view->GetZoom()));
        view->setFocus();
      }
    });
  }
  m_pZoomButton = new QPushButton(zoomWidget);
  m_pZoomButton->setFixedSize(RFSA_AdaptWidth(21), RFSA_AdaptHeight(24));
  m_pZoomButton->setObjectName(QStringLiteral("zoombutton"));
  zoomLayout->addWidget(m_pZoomEdit);
  zoomLayout->addWidget(m_pZoomButton);
  m_pZoomItem = new QWidgetAction(this);
  m_pZoomItem->setDefaultWidget(zoomWidget);
  m_pZoomItem->setObjectName(QLatin1String(kVexoZoomItemName));
  m_pZoomMenu = new QMenu(m_pZoomEdit);
  m_pZoomMenu->setObjectName(frameMenu);
  m_pZoomMenu->setMinimumWidth(RFSA_AdaptWidth(100));
  m_pZoomGroup = new QActionGroup(this);
  m_pZoomGroup->setExclusive(true);
  for (const char* entry : kZoomList) {
    QAction* a = new QAction(QString::fromLatin1(entry), this);
    a->setCheckable(true);
    // The key is the untranslated text, such as "125%", so an entry can be found from a zoom text
    // of the same form.
    m_ZoomActions.insert(a->text(), a);
    m_pZoomGroup->addAction(a);
    m_pZoomMenu->addAction(a);
  }
  const char* const fits[] = {"actionSelectZoom_ActualSize", "actionSelectZoom_FitWidth",
                              "actionSelectZoom_FitHeight", "actionSelectZoom_FitPage"};
  for (const char* name : fits) m_pZoomMenu->addAction(A(name));
  // Belongs to the group but not to the menu. Checking it clears the mark of the listed entries,
  // so a zoom such as 110% can leave the menu without a mark; an exclusive group would otherwise
  // keep one of them checked.
  m_pCustomZoomAction = new QAction(this);
  m_pCustomZoomAction->setCheckable(true);
  m_pZoomGroup->addAction(m_pCustomZoomAction);
  for (const char* name : fits) m_pZoomGroup->addAction(A(name));
  m_pZoomButton->setMenu(m_pZoomMenu);
  // The menu reports both the percentages and the fit modes here, so the slot receives both kinds.
  // The fit modes are shared actions and emit their own triggered signal as well.
  connect(m_pZoomMenu, &QMenu::triggered, this, &VexoReader::on_zoomMenuActionTriggerd);
  QAction* mark = A("actionAnnotTool_Mark");
  m_pToolBar->insertAction(mark, m_pZoomItem);
  m_pToolBar->insertSeparator(mark);

  // Annotation tools.
  QMenu* annotMenu = new QMenu(this);
  annotMenu->setObjectName(frameMenu);
  for (const char* name :
       {"actionAnnotTool_Caret", "actionAnnotTool_Replace", "actionAnnotTool_Strikeout",
        "actionAnnotTool_Underline", "actionAnnotTool_Highlight", "actionAnnotTool_Textbox",
        "actionAnnotTool_Callout", "actionAnnotTool_Line", "actionAnnotTool_Arrow",
        "actionAnnotTool_Ink", "actionAnnotSetting"})
    annotMenu->addAction(A(name));
  m_pAnnotToolButton = new QToolButton(this);
  m_pAnnotToolButton->setPopupMode(QToolButton::MenuButtonPopup);
  m_pAnnotToolButton->setDefaultAction(A("actionAnnotTool_Callout"));
  m_pAnnotToolButton->setMenu(annotMenu);
  m_pAnnotToolItem = new QWidgetAction(this);
  m_pAnnotToolItem->setDefaultWidget(m_pAnnotToolButton);
  QAction* dictionary = A("actionNavigate_Dictionary");
  m_pToolBar->insertAction(dictionary, m_pAnnotToolItem);
  m_pToolBar->insertSeparator(dictionary);

  // This hides the actions wherever they appear, in the menus too, so it comes before
  // HideEmptyMenus.
  for (const char* name : {"actionExternalCustom", "actionExternalBack",
                           "actionNavigate_Dictionary", "actionFieldCheck", "actionHelp_About"})
    A(name)->setVisible(false);

  if (IsClientMode()) {
    // The visible entries sit in the middle, between two spacers.
    auto spacer = [this]() {
      QWidget* w = new QWidget(this);
      w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      return w;
    };
    // Both spacers expand, so they share the free width and the entries between them end up
    // centred.
    m_pToolBar->insertWidget(A("actionBackToMain"), spacer());
    m_pToolBar->addWidget(spacer());
    for (const char* name :
         {"actionFile_Open", "actionFile_SaveAs", "actionSignature_Seal", "actionSignature_Sign",
          "actionCameraOCR", "actionObjectView", "actionHandwriting", "actionFile_Print",
          "actionPageNavigation_PreviousPage", "actionPageNavigation_NextPage",
          "actionSelectZoom_ZoomIn", "actionSelectZoom_ZoomOut"})
      A(name)->setVisible(false);
    // The items are hidden, not removed: their boxes and buttons still exist, and code that sets
    // texts on them, as at the end of this method, works in both modes.
    for (QWidgetAction* item :
         {m_pAnnotToolItem, m_pPageDisplayItem, m_pPageNumberItem, m_pZoomItem})
      item->setVisible(false);
  } else {
    // Not for client mode: it would turn the expanding spacers into fixed ones and the entries
    // would no longer be centred. It comes after the insertions because it treats only the widgets
    // already in the bar.
    FixToolbar(m_pToolBar);
  }
  HideReductantSeperators();
  HideEmptyMenus(m_pMenuBar);
  // Start values while no document is shown; with the label's "/0", the page box reads 0/0.
  // setText does not emit returnPressed, so neither slot runs.
  m_pZoomEdit->setText(QStringLiteral("100%"));
  m_pPageNumberEdit->setText(QStringLiteral("0"));
}

// Needs the actions of SetupUi. An action can be in only one group at a time, and adding it to a
// second takes it out of the first, so a name may appear in just one of these lists and not in the
// zoom group.
void VexoReader::InitActionGroups() {
  auto group = [this](std::initializer_list<const char*> names) {
    QActionGroup* g = new QActionGroup(this);
    g->setExclusive(true);
    for (const char* name : names) g->addAction(m_ActionsByName.value(QString::fromLatin1(name)));
    return g;
  };
  // Split view shares the button's menu with these four modes but stays out of the group, so it
  // can be switched on along with any of them.
  m_pDisplayGroup = group({"actionPageDisplay_SinglePageContinuous", "actionPageDisplay_SinglePage",
                           "actionPageDisplay_TwoUp", "actionPageDisplay_TwoUpContinuous"});
  // View tools, signature tools and annotation tools share one group, so choosing any of them
  // clears the check mark of the one before.
  m_pToolGroup = group({"actionSelectZoom_HandTool",  "actionSelectZoom_SelectTool",
                        "actionObjectView",           "actionSelectZoom_SnapshotTool",
                        "actionSelectZoom_LoupeTool", "actionSignature_Sign",
                        "actionSignature_Review",     "actionSignature_Certify",
                        "actionAnnotTool_Line",       "actionAnnotTool_Arrow",
                        "actionAnnotTool_Square",     "actionAnnotTool_Circle",
                        "actionAnnotTool_Textbox",    "actionAnnotTool_Callout",
                        "actionAnnotTool_Mark",       "actionAnnotTool_Caret",
                        "actionAnnotTool_Replace",    "actionAnnotTool_Strikeout",
                        "actionAnnotTool_Underline",  "actionAnnotTool_Highlight",
                        "actionAnnotTool_Ink",        "actionFieldCheck"});
}

void VexoReader::FixToolbar(QToolBar* toolbar) {
  for (QAction* action : toolbar->actions()) {
    QWidget* w = toolbar->widgetForAction(action);
    if (!w) continue;
    const QSizePolicy::Policy vertical = w->sizePolicy().verticalPolicy();
    // A fixed horizontal policy holds each widget at the width of its size hint, so spare room in
    // the bar does not stretch it. The vertical policy is kept.
    w->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, vertical));
  }
}

// To be called once, after SetupUi and before the first use of SetRecentFile or
// RemoveDisableRecentFile: those end in updateRecentFileActions, which expects the separator and
// all the entries to exist.
void VexoReader::CreateRecentFileActionsAndMenus() {
  QMenu* file = m_pMenuBar->actions().value(0) ? m_pMenuBar->actions()[0]->menu() : nullptr;
  Q_ASSERT(file);
  m_pRecentFilesSeparator = file->addSeparator();
  // The entries are made once and hidden; later updates only change their text, data and
  // visibility, so their place between the separators stays the same.
  for (int i = 0; i < kRecentFiles; i++) {
    QAction* a = new QAction(this);
    a->setObjectName(QStringLiteral("actionRecentFile_%1").arg(i + 1));
    a->setVisible(false);
    connect(a, &QAction::triggered, this, &VexoReader::onActionOpenRecentFile);
    file->addAction(a);
    m_RecentFileActions.append(a);
  }
  file->addSeparator();
  m_pExitAction = new QAction(tr("Exit"), this);
  // Quit stands for the platform's own keys, which may be several or none, hence setShortcuts.
  m_pExitAction->setShortcuts(QKeySequence::Quit);
  m_pExitAction->setToolTip(tr("Exit"));
  connect(m_pExitAction, &QAction::triggered, this, &VexoReader::onActionExit);
  file->addAction(m_pExitAction);
  updateRecentFileActions();
}

void VexoReader::updateRecentFileActions() {
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Reader"));
  const QStringList files = settings.value(QStringLiteral("recentFileList")).toStringList();
  // Copes with a stored list of any length: with three files, entries 1 to 3 are filled and 4 and
  // 5 hidden; with none, the separator goes too.
  const int shown = qMin(files.size(), kRecentFiles);
  for (int i = 0; i < kRecentFiles; i++) {
    QAction* a = m_RecentFileActions[i];
    if (i < shown) {
      // A "&" of the file name is a character, not a mnemonic.
      QString name = QFileInfo(files[i]).fileName();
      name.replace(QLatin1Char('&'), QStringLiteral("&&"));
      // The number becomes the mnemonic: "R&D.pdf" in first place gives "&1 R&&D.pdf", shown as "1
      // R&D.pdf". The name is filled in last, so a "%1" inside it is not taken for a placeholder.
      a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
      // The text holds only the file name, so the full path travels in the action's data, where
      // onActionOpenRecentFile reads it.
      a->setData(files[i]);
      a->setVisible(true);
    } else {
      a->setVisible(false);
    }
  }
  m_pRecentFilesSeparator->setVisible(shown > 0);
}

void VexoReader::SetRecentFile(const QString& path) {
  if (path.isEmpty()) return;
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Reader"));
  QStringList files = settings.value(QStringLiteral("recentFileList")).toStringList();
  // Removing before prepending moves a known file to the front without a duplicate: a b c d e with
  // c opened becomes c a b d e, while a new f gives f a b c d and drops e. Paths are compared as
  // plain text, so another spelling counts as another file.
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFiles) files.removeLast();
  settings.setValue(QStringLiteral("recentFileList"), files);
  // Must follow setValue, because the list is read again from the settings. QSettings objects for
  // the same store share their values within the process, so the new list is seen at once.
  updateRecentFileActions();
}

void VexoReader::RemoveDisableRecentFile(const QString& path) {
  QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Reader"));
  QStringList files = settings.value(QStringLiteral("recentFileList")).toStringList();
  // The path has to be spelt as it was stored; if it is not in the list, nothing changes.
  files.removeAll(path);
  settings.setValue(QStringLiteral("recentFileList"), files);
  updateRecentFileActions();
}

void VexoReader::onActionOpenRecentFile() {
  // All recent entries share this slot, and the sender tells which one was chosen. In a direct
  // call there is no sender, and nothing happens.
  QAction* a = qobject_cast<QAction*>(sender());
  if (!a) return;
  const QString path = a->data().toString();
  if (path.isEmpty()) return;
  // The path is a copy, so the entry's data may change while the file opens. The converted string
  // lives until the call returns, which keeps the c_str() pointer valid for its duration.
  OpenFile(RF_QString2VXWS(path).c_str(), 0);
}

// close() sends a close event first, so a handler can still refuse and keep the window open.
void VexoReader::onActionExit() { close(); }

void VexoReader::on_shortcut_esc_pressed() {
  CRF_App* app = CRF_App::Get();
  // With m_bHostWindow set, Escape leaves the window open. Without an application object the test
  // fails and the window closes.
  if (app && app->m_bHostWindow) return;
  close();
}
