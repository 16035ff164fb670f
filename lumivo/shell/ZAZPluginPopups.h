// The popups of the plug-in area: the plug-in popup of mode 2 and the
// reader dialog's popup, and the floating bar shown over a plug-in while
// its own tool bars are hidden.
#ifndef ZAZ_PLUGIN_POPUPS_H
#define ZAZ_PLUGIN_POPUPS_H

#include <QDialog>
#include <QSize>

#include "framework/reader/rf_dialog_bases.h"

class QPushButton;

// Both popups: a dialog with a title and a close button only.
Qt::WindowFlags ZAZPopupFlags();
// 0.618 of the primary screen's available width and height, rounded.
QSize ZAZPopupSize();

class ZAZBrowserPopupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ZAZBrowserPopupDialog(QWidget* parent);

 signals:
  // Before the dialog's own close handling; the window saves and hides.
  void closing();
  void resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

class ZAZBrowserSecondPopupDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  explicit ZAZBrowserSecondPopupDialog(QWidget* parent);

 signals:
  void closing();
  void resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// A small bar of buttons floating in a plug-in's top right corner.
class ZAZFlowToolbar : public QWidget {
  Q_OBJECT
 public:
  // Either button may be left out.
  ZAZFlowToolbar(QWidget* parent, bool withShowToolbars, bool withExit);
  QPushButton* GetShowToolbarsButton() const { return m_pShowToolbars; }
  QPushButton* GetExitButton() const { return m_pExit; }

 private:
  QPushButton* m_pShowToolbars;
  QPushButton* m_pExit;
};

#endif  // ZAZ_PLUGIN_POPUPS_H
