/*
 * Bends Qt's stock calendar and time edit to the pickers' input rules by filtering the events of
 * the child widgets Qt builds inside them. A press in a number field is swallowed and replaced by
 * a double-click, so the digits end up selected instead of just getting a caret. In the time edit,
 * caret moves, focus and clicks all lead to one routine that makes a section current and steps it
 * away and back. Those steps leave the time as it was but do emit change signals on the way.
 */
#include "FormFiller/pickers/QV_PickerWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

// ------------------------------------------------------------ calendar

QV_CalenderWidget::QV_CalenderWidget(QWidget* parent) : QCalendarWidget(parent) {
  // The base constructor has already built these children, so they can be found here by Qt's
  // internal object names. A name that is not found just leaves that part of the calendar with its
  // stock behaviour.
  if (QSpinBox* year = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
    if (QLineEdit* edit = year->findChild<QLineEdit*>()) {
      connect(edit, SIGNAL(cursorPositionChanged(int, int)), this,
              SLOT(cursorPositionChanged(int, int)));
      edit->installEventFilter(this);
    }
  }
  if (QTableView* grid = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
    grid->installEventFilter(this);
}

bool QV_CalenderWidget::eventFilter(QObject* obj, QEvent* event) {
  QSpinBox* year = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
  QLineEdit* yearEdit = year ? year->findChild<QLineEdit*>() : nullptr;
  QTableView* grid = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
  QToolButton* month = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  QToolButton* prev = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
  QToolButton* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
  // The special handling needs all six children; if one is missing, every event goes to the base
  // class.
  if (!year || !yearEdit || !grid || !month || !prev || !next)
    return QCalendarWidget::eventFilter(obj, event);
  if (obj == yearEdit && event->type() == QEvent::FocusIn) {
    QApplication::sendEvent(yearEdit, event);
    if (year->value() <= 0) {
      year->stepUp();
      year->stepDown();
    } else {
      year->stepDown();
      year->stepUp();
    }
    return true;
  }
  if (obj == yearEdit && event->type() == QEvent::MouseButtonPress) {
    QMouseEvent* m = static_cast<QMouseEvent*>(event);
    // The copy has another event type, so it passes this filter without entering this branch
    // again. A double-click in a line edit selects the word under it, here the whole year. The
    // press itself is consumed, as it would place the caret and drop that selection.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, m->localPos(), m->windowPos(), m->screenPos(),
                    m->button(), m->buttons(), m->modifiers());
    QApplication::sendEvent(yearEdit, &dbl);
    return true;
  }
  if (obj == grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The day grid would otherwise use these keys itself. The picker is the direct parent;
      // without one the key is still consumed.
      if (QWidget* picker = parentWidget()) QApplication::sendEvent(picker, event);
      return true;
    }
  }
  // The press is not consumed: the year field gives up the focus first, then the button gets its
  // click as usual.
  if ((obj == month || obj == prev || obj == next) && event->type() == QEvent::MouseButtonPress)
    year->clearFocus();
  return QCalendarWidget::eventFilter(obj, event);
}

void QV_CalenderWidget::focusInEvent(QFocusEvent* event) { QWidget::focusInEvent(event); }
void QV_CalenderWidget::mousePressEvent(QMouseEvent* event) {
  QCalendarWidget::mousePressEvent(event);
}
void QV_CalenderWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
}

// ------------------------------------------------------------ time edit

QV_TimeEdit::QV_TimeEdit(QWidget* parent) : QTimeEdit(parent), m_pLineEdit(lineEdit()) {
  if (m_pLineEdit) {
    connect(m_pLineEdit, SIGNAL(cursorPositionChanged(int, int)), this,
            SLOT(cursorPositionChanged(int, int)));
    m_pLineEdit->installEventFilter(this);
  }
}

// Typing one digit moves the caret by one. In "12:34:56" the second hour digit moves it from 1 to
// 2, which selects the minutes; the second minute digit moves it from 4 to 5, which selects the
// seconds. Longer jumps, as from selecting a section, are ignored.
void QV_TimeEdit::cursorPositionChanged(int oldPos, int newPos) {
  if (newPos == oldPos + 1) refreshCursorPosition(newPos);
}

void QV_TimeEdit::SelectSection(QDateTimeEdit::Section section) {
  if (sectionCount() <= 0) return;
  setCurrentSection(section);
  const QTime t = time();
  const int value = section == HourSection     ? t.hour()
                    : section == MinuteSection ? t.minute()
                                               : t.second();
  // The direction of the first step keeps it inside the range. From 0 it goes 0, 1, 0, and from 59
  // it goes 59, 58, 59; starting the other way could hit the limit, and the second step would then
  // end on a different number.
  if (value <= 0) {
    QTimeEdit::stepBy(1);
    QTimeEdit::stepBy(-1);
  } else {
    QTimeEdit::stepBy(-1);
    QTimeEdit::stepBy(1);
  }
}

void QV_TimeEdit::refreshCursorPosition(int position) {
  if (!m_pLineEdit) return;
  if (position == 0)
    SelectSection(HourSection);
  else if (position == 2)
    SelectSection(MinuteSection);
  else if (position == 5)
    SelectSection(SecondSection);
}

void QV_TimeEdit::focusInEvent(QFocusEvent* event) {
  QTimeEdit::focusInEvent(event);
  emit timeSelectionChanged(true);
  refreshCursorPosition(0);
}

bool QV_TimeEdit::eventFilter(QObject* obj, QEvent* event) {
  if (obj == m_pLineEdit && event->type() == QEvent::MouseButtonPress) {
    emit timeSelectionChanged(true);
    QMouseEvent* m = static_cast<QMouseEvent*>(event);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, m->localPos(), m->windowPos(), m->screenPos(),
                    m->button(), m->buttons(), m->modifiers());
    // Sent before the section is read, because the double-click moves the caret and with it
    // currentSectionIndex. The index counts sections in display order: hour 0, minute 1, second 2.
    QApplication::sendEvent(m_pLineEdit, &dbl);
    switch (currentSectionIndex()) {
      case 2:
        SelectSection(SecondSection);
        break;
      case 1:
        SelectSection(MinuteSection);
        break;
      case 0:
        SelectSection(HourSection);
        break;
      default:
        break;
    }
    return true;
  }
  return QTimeEdit::eventFilter(obj, event);
}

void QV_TimeEdit::mousePressEvent(QMouseEvent* event) { QTimeEdit::mousePressEvent(event); }
// QWidget's default hands a double-click to mousePressEvent, so the second click of a quick pair
// acts as a plain press.
void QV_TimeEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
}
void QV_TimeEdit::stepBy(int steps) { QTimeEdit::stepBy(steps); }
