// The narrow bar of panel buttons on the left of a document frame, and
// the header strip that heads every navigation panel and closes it.
#ifndef VEXO_NAVIGATE_BAR_H
#define VEXO_NAVIGATE_BAR_H

#include <QFrame>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

// Six checkable, exclusive buttons: bookmarks (mode 1), thumbnails (2),
// attachments (3), annotation attachments (4), signatures (5) and the
// never-seen hide button (0), checked at start. The frame connects them.
class VexoNavigateBar : public QWidget {
  Q_OBJECT
 public:
  explicit VexoNavigateBar(QWidget* parent);
  QPushButton* m_pBookmark;
  QPushButton* m_pThumbnail;
  QPushButton* m_pAttachment;
  QPushButton* m_pAnnotAttachment;
  QPushButton* m_pSignature;
  QPushButton* m_pHide;
  // The button of a navigation mode (1 to 5); hide for any other.
  QPushButton* ButtonOfMode(int mode) const;
  // The rows (top, bottom, inclusive) of the checked button's tab; (-1, -1)
  // while no panel is shown.
  QPair<int, int> TabRows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* AddButton(const QString& name, const QString& text, const QString& image);
  QButtonGroup* m_pGroup;
};

// A panel's header: its title and a close button at the right end that
// hides the whole navigation panel of the frame.
class VexoNavigateBackWidget : public QFrame {
  Q_OBJECT
 public:
  explicit VexoNavigateBackWidget(QWidget* parent);
  void SetLabelText(const QString& text);
  QLabel* GetLabel() const { return m_pLabel; }
  QPushButton* GetCloseButton() const { return m_pClose; }

 public slots:
  void on_Navigate_Back_clicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_pLabel;
  QPushButton* m_pClose;
};

// Fills the widget with the panels' grey.
void VexoPaintPanelGrey(QWidget* widget);
// Lays a navigation panel out: its header, a 28-pixel strip (`strip`, or an
// empty grey one when null) and the content inset on the grey.
void VexoLayOutPanel(QWidget* panel, QWidget* header, QWidget* strip, QWidget* content);

#endif  // VEXO_NAVIGATE_BAR_H
