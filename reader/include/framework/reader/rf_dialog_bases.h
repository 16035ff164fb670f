// Bases of the framework's dialogs, menus and message boxes: each keeps
// its reader and is one of the application's modal widgets while shown.
// Beside them the screen adaptation of sizes written for a 96-DPI screen,
// the key-state tests, the dialog-button order and a dimming effect.
#ifndef RF_DIALOG_BASES_H
#define RF_DIALOG_BASES_H

#include <QColor>
#include <QDialog>
#include <QGraphicsEffect>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTreeWidget>

class CRF_Reader;

class CQV_Menu : public QMenu {
 public:
  CQV_Menu(CRF_Reader* reader, QWidget* parent);
  CQV_Menu(CRF_Reader* reader, const QString& title, QWidget* parent);
  CRF_Reader* GetReader() const { return m_pReader; }

 protected:
  bool event(QEvent* event) override;
  // Escape, Backspace and Back hide the menu.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CRF_Reader* m_pReader;
};

class CQV_TreeWidget : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CQV_TreeWidget(QWidget* parent);

 public slots:
  // Opens or closes an item with children.
  void on_TreeWidgetitemClicked(QTreeWidgetItem* item, int column);
};

class CQV_Dialog : public QDialog {
  Q_OBJECT
 public:
  CQV_Dialog(CRF_Reader* reader, QWidget* parent);
  CRF_Reader* GetReader() const { return m_pReader; }

 protected:
  bool event(QEvent* event) override;

 private:
  CRF_Reader* m_pReader;
  QWidget* m_pParent;
};

class CQV_InputDialog : public QInputDialog {
  Q_OBJECT
 public:
  CQV_InputDialog(CRF_Reader* reader, QWidget* parent);

 protected:
  bool event(QEvent* event) override;

 private:
  CRF_Reader* m_pReader;
  QWidget* m_pParent;
};

class CQV_MessageBox : public QMessageBox {
  Q_OBJECT
 public:
  CQV_MessageBox(CRF_Reader* reader, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CRF_Reader* m_pReader;
  QWidget* m_pParent;
};

// Dialog buttons in the Windows order on every platform.
class WindowsDialogButtonLayoutStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

// Draws its source flattened and covers it with the colour.
class GraphicsDarkEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  GraphicsDarkEffect(QColor colour, QObject* parent);

 protected:
  void draw(QPainter* painter) override;

 private:
  QColor m_Colour;
};

// Values for a 96-DPI screen scaled to the application's scales, rounded
// half away from zero for the int forms.
int RFSA_AdaptWidth(int value);
int RFSA_AdaptX(int value);
int RFSA_AdaptHeight(int value);
int RFSA_AdaptY(int value);
float RFSA_AdaptWidth(float value);
float RFSA_AdaptX(float value);
float RFSA_AdaptHeight(float value);
float RFSA_AdaptY(float value);
QPoint RFSA_AdaptPoint(const QPoint& point);
QSize RFSA_AdaptSize(const QSize& size);
QRect RFSA_AdaptRect(const QRect& rect);
void RFSA_AdaptWidgetSize(QWidget* widget);
void RFSA_AdaptWidgetMinimumSize(QWidget* widget);
void RFSA_AdaptWidgetMaximumSize(QWidget* widget);
void RFSA_AdaptWidgetGeometry(QWidget* widget);
void RFSA_AdaptWidgetContentMargins(QWidget* widget);
// Slightly left of and above the parent's centre, else the screen's centre;
// only in an embedded application.
void RFSA_CenterWidget(QWidget* widget);

int RF_IsShiftKeyPressed(unsigned int flags);
int RF_IsControlKeyPressed(unsigned int flags);
int RF_IsAltKeyPressed(unsigned int flags);
int RF_IsMetaKeyPressed(unsigned int flags);
int RF_IsKeypadKeyPressed(unsigned int flags);
int RF_IsGroupSwitchKeyPressed(unsigned int flags);
int RF_IsInsertKeyPressed(unsigned int flags);

#endif  // RF_DIALOG_BASES_H
