/*
 * Load signals move one progress number, from which the icon is worked out whenever the page has
 * none of its own. setPage hooks four navigation actions so that their changes come out as the
 * view's own signal, and keeps the application pointer that the context menu later uses to
 * translate its Reload entry. A right click builds a fresh menu from the page's standard one.
 */
#include "ZAZWebView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include "Lumivo.h"
#include "LumivoResources.h"
#include "ZAZWebPage.h"

ZAZWebView::ZAZWebView(QWidget* parent)
    : QWebEngineView(parent), m_pApp(nullptr), m_nLoadProgress(100) {
  connect(this, &QWebEngineView::loadStarted, this, [this]() {
    m_nLoadProgress = 0;
    emit favIconChanged(favIcon());
  });
  connect(this, &QWebEngineView::loadProgress, this,
          [this](int progress) { m_nLoadProgress = progress; });
  connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
    // A failed load leaves -1, which favIcon tells from a running one (0 to 99). Set it before
    // emitting, since favIcon reads it.
    m_nLoadProgress = ok ? 100 : -1;
    emit favIconChanged(favIcon());
  });
  connect(this, &QWebEngineView::iconChanged, this,
          [this](const QIcon&) { emit favIconChanged(favIcon()); });
}

ZAZWebView::~ZAZWebView() = default;

void ZAZWebView::setPage(Lumivo* app, ZAZWebPage* page) {
  m_pApp = app;
  if (page) {
    createWebActionTrigger(page, QWebEnginePage::Forward);
    createWebActionTrigger(page, QWebEnginePage::Back);
    createWebActionTrigger(page, QWebEnginePage::Reload);
    createWebActionTrigger(page, QWebEnginePage::Stop);
  }
  QWebEngineView::setPage(page);
}

void ZAZWebView::createWebActionTrigger(QWebEnginePage* page, QWebEnginePage::WebAction action) {
  QAction* a = page->action(action);
  connect(a, &QAction::changed, this,
          [this, action, a]() { emit webActionEnabledChanged(action, a->isEnabled()); });
}

bool ZAZWebView::isWebActionEnabled(QWebEnginePage::WebAction action) const {
  return page() && page()->action(action)->isEnabled();
}

QIcon ZAZWebView::favIcon() const {
  QIcon own = icon();
  // The page's own icon wins even during or after a failed load. Without one, 40 gives the refresh
  // icon, and 100, also the value before any load, the plain page icon.
  if (!own.isNull()) return own;
  if (m_nLoadProgress < 0) return LV_Icon("dialog-error.png");
  if (m_nLoadProgress < 100) return LV_Icon("view-refresh.png");
  return LV_Icon("text-html.png");
}

bool ZAZWebView::event(QEvent* event) { return QWebEngineView::event(event); }

QMenu* ZAZWebView::buildContextMenu() {
  QWebEnginePage* p = page();
  if (!p) return nullptr;
  QMenu* menu = p->createStandardContextMenu();
  menu->setObjectName(QStringLiteral("FrameMenu"));
  // Taken before the menu is edited, so has() keeps answering for the standard menu whatever is
  // added or removed below.
  const QList<QAction*> actions = menu->actions();
  auto has = [&](QWebEnginePage::WebAction kind) { return actions.contains(p->action(kind)); };
  if (!has(QWebEnginePage::InspectElement)) {
    if (!has(QWebEnginePage::ViewSource)) menu->addSeparator();
    QAction* inspect = new QAction(tr("Inspect"), menu);
    inspect->setToolTip(tr("Inspect"));
    inspect->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(inspect, &QAction::triggered, this, [this]() { emit devToolsRequested(page()); });
    menu->addAction(inspect);
  }
  if (has(QWebEnginePage::Reload)) {
    QAction* reload = new QAction(tr("Reload"), menu);
    reload->setToolTip(tr("Reload"));
    reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    reload->setShortcutVisibleInContextMenu(false);
    if (m_pApp) m_pApp->TranslateAction(reload, QWebEnginePage::Reload);
    connect(reload, &QAction::triggered, this,
            [this]() { triggerPageAction(QWebEnginePage::Reload); });
    // The standard entry marks the place for the new one, so it must stay in the menu until the
    // loop below.
    menu->insertAction(p->action(QWebEnginePage::Reload), reload);
  }
  // No view-source page, and nothing that opens a window.
  for (QWebEnginePage::WebAction kind :
       {QWebEnginePage::ViewSource, QWebEnginePage::Reload, QWebEnginePage::OpenLinkInNewWindow,
        QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab}) {
    if (has(kind)) menu->removeAction(p->action(kind));
  }
  return menu;
}

void ZAZWebView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = buildContextMenu();
  if (!menu) return;
  // popup() returns at once and no pointer is kept, so the menu has to delete itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

QWebEngineView* ZAZWebView::createWindow(QWebEnginePage::WebWindowType) { return nullptr; }

void ZAZLineEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  // The base class has already moved the cursor to the click. In a ten-character text, a click
  // past the end leaves it at 10 and selects everything; one landing at 4 only places it.
  if (event->button() == Qt::LeftButton && cursorPosition() == text().size()) selectAll();
}

void ZAZLineEdit::focusInEvent(QFocusEvent* event) { QLineEdit::focusInEvent(event); }
