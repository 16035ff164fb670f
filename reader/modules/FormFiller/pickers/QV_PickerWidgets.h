// The calendar and the time edit of the date and time pickers: a click
// into the year or a time section selects the whole number so typing
// replaces it, two digits typed into a time section move on to the next,
// and Tab, Return and Enter reach the picker even from the day grid.
#ifndef QV_PICKERWIDGETS_H
#define QV_PICKERWIDGETS_H

#include <QCalendarWidget>
#include <QTimeEdit>

class QLineEdit;

class QV_CalenderWidget : public QCalendarWidget {
  Q_OBJECT
 public:
  explicit QV_CalenderWidget(QWidget* parent);
  bool eventFilter(QObject* obj, QEvent* event) override;

 public slots:
  void cursorPositionChanged(int, int) {}

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class QV_TimeEdit : public QTimeEdit {
  Q_OBJECT
 public:
  explicit QV_TimeEdit(QWidget* parent);
  bool eventFilter(QObject* obj, QEvent* event) override;
  // Makes the section at text position 0, 2 or 5 current and selects it
  // without changing the time.
  void refreshCursorPosition(int position);
  QLineEdit* LineEdit() const { return m_pLineEdit; }

 signals:
  void timeSelectionChanged(bool touched);

 public slots:
  void cursorPositionChanged(int oldPos, int newPos);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void stepBy(int steps) override;

 private:
  // A step down and back up (up and back down at 0) selects the section.
  void SelectSection(QDateTimeEdit::Section section);
  QLineEdit* m_pLineEdit;
};

#endif  // QV_PICKERWIDGETS_H
