// The web view of the shell's pages, and the address field. The view tracks
// the load for its icon, reports the navigation actions' states, trims the
// context menu and opens no new windows.
#ifndef ZAZ_WEB_VIEW_H
#define ZAZ_WEB_VIEW_H

#include <QIcon>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

class Lumivo;
class ZAZWebPage;

class ZAZWebView : public QWebEngineView {
  Q_OBJECT
 public:
  explicit ZAZWebView(QWidget* parent);
  ~ZAZWebView() override;

  void setPage(Lumivo* app, ZAZWebPage* page);
  int loadProgress() const { return m_nLoadProgress; }
  bool isWebActionEnabled(QWebEnginePage::WebAction action) const;
  QIcon favIcon() const;
  // The context menu as it will pop up (for tests and the event).
  QMenu* buildContextMenu();

 signals:
  void webActionEnabledChanged(QWebEnginePage::WebAction webAction, bool enabled);
  void favIconChanged(const QIcon& icon);
  void devToolsRequested(QWebEnginePage* source);

 protected:
  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

 private:
  void createWebActionTrigger(QWebEnginePage* page, QWebEnginePage::WebAction action);

  Lumivo* m_pApp;
  int m_nLoadProgress;
};

class ZAZLineEdit : public QLineEdit {
 public:
  explicit ZAZLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

#endif  // ZAZ_WEB_VIEW_H
