/*
 * Combines a calendar, a button row, an optional time editor and a row of check boxes for unknown
 * parts into one picker. Clicks on days and buttons set m_bAccepted or m_bCleaned, and
 * GetSelectedDatetime then builds the text from the widgets' state. A timer keeps the time editor
 * on the current time until m_bTimeTouched is set. An event filter on the calendar's inner widgets
 * lets a typed year and a click on a day work together. SetFormat belongs before ShowFieldValue,
 * which parses with the stored format.
 */
#include "FormFiller/pickers/DateDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QWidgetAction>

#include "FormFiller/pickers/PFF_PickerSizes.h"
#include "FormFiller/pickers/QV_PickerWidgets.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace {

QPushButton* Button(QWidget* parent, const QString& text) {
  QPushButton* b = new QPushButton(text, parent);
  b->setObjectName(QStringLiteral("blue"));
  b->setFixedSize(PFF_DateW(38), PFF_DateH(32));
  return b;
}

}  // namespace

DateDialog::DateDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent, bool withTime)
    : PFF_PickerMenu(reader, widget, parent), m_bWithTime(withTime) {
  m_format = withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
  setStyleSheet(QStringLiteral("font-size:14pt;"));
  const QDate today = RF_GetCurrentQDate();

  m_pCalendar = new QV_CalenderWidget(this);
  if (CRF_App* app = CRF_App::Get()) m_pCalendar->setLocale(app->GetLocale());
  m_pCalendar->setFixedSize(PFF_DateW(220), PFF_DateH(180));
  m_pCalendar->setGridVisible(true);
  m_pCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // With both past and future dates off, the minimum and the maximum are today, leaving one day to
  // pick. A null reader sets no limits.
  if (reader && !reader->IsPastDateOn()) m_pCalendar->setMinimumDate(today);
  if (reader && !reader->IsFutureDateOn()) m_pCalendar->setMaximumDate(today);
  const int a = PFF_DateW(18), b = PFF_DateW(48), c = (int)(a * 0.618);
  // The arguments fill the placeholders strictly in order: seven times a for the bar and its
  // buttons, then width and height for the year box, its down button and its up button. A size
  // added to the text needs its argument at the same position.
  m_pCalendar->setStyleSheet(QString::asprintf(
      "QWidget#qt_calendar_navigationbar{font-size:18pt;height:%dpx;}QToolButton#qt_calendar_"
      "prevmonth{font-size:18pt;width:%dpx;qproperty-iconSize:%dpx;}QToolButton#qt_calendar_"
      "nextmonth{font-size:18pt;width:%dpx;qproperty-iconSize:%dpx;}QToolButton#qt_calendar_"
      "monthbutton{font-size:18pt;height:%dpx;}QToolButton#qt_calendar_yearbutton{font-size:18pt;"
      "height:%dpx;}QAbstractSpinBox#qt_calendar_yearedit{font-size:18pt;width:%dpx;height:%dpx;}"
      "QAbstractSpinBox#qt_calendar_yearedit::down-button{ subcontrol-origin: margin; "
      "subcontrol-position: center left; width:%dpx; height:%dpx; "
      "}QAbstractSpinBox#qt_calendar_yearedit::up-button{subcontrol-origin: "
      "margin;subcontrol-position: center right;width:%dpx;height:%dpx;}",
      a, a, a, a, a, a, a, b, a, c, a, c, a));
  connect(m_pCalendar, &QCalendarWidget::currentPageChanged, this, &DateDialog::currentPageChanged);
  connect(m_pCalendar, &QCalendarWidget::clicked, this, &DateDialog::OndataSelect);
  m_pCalendar->setSelectedDate(today);

  QWidget* row = new QWidget(this);
  row->setStyleSheet(QStringLiteral("margin:0;padding:0"));
  row->setGeometry(0, PFF_DateY(180), PFF_DateW(220), PFF_DateH(36));
  QHBoxLayout* rowLayout = new QHBoxLayout(row);
  rowLayout->setSpacing(2);
  const int m = PFF_DateW(2);
  rowLayout->setContentsMargins(m, m, m, m);
  QWidget* placeholder = new QWidget(row);
  placeholder->setFixedSize(PFF_DateW(96), PFF_DateH(32));
  m_pOK = Button(row, tr("OK"));
  m_pClean = Button(row, tr("Clean"));
  m_pUK = Button(row, QStringLiteral("UK"));
  m_pUK->setCheckable(true);
  connect(m_pOK, &QPushButton::clicked, this, &DateDialog::OnConfirm);
  connect(m_pClean, &QPushButton::clicked, this, &DateDialog::OnClean);
  connect(m_pUK, &QPushButton::clicked, this, &DateDialog::OnUK);
  rowLayout->addWidget(placeholder);
  rowLayout->addWidget(m_pOK);
  rowLayout->addWidget(m_pClean);
  rowLayout->addWidget(m_pUK);

  m_pUnknownRow = new QWidget(this);
  m_pUnknownRow->setStyleSheet(QStringLiteral("margin:0;padding:0;border:0"));
  // This row lies at 216 to 240, just below the dialog's initial height of 216, so it stays cut
  // off until OnUK enlarges the dialog.
  m_pUnknownRow->setGeometry(0, PFF_DateY(216), PFF_DateW(220), PFF_DateH(24));
  QHBoxLayout* ukLayout = new QHBoxLayout(m_pUnknownRow);
  ukLayout->setSpacing(PFF_DateX(4));
  ukLayout->setContentsMargins(PFF_DateX(4), 0, PFF_DateX(4), 0);
  ukLayout->addWidget(new QLabel(tr("UK:"), m_pUnknownRow));
  const char* names[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
  for (int i = 0; i < 6; i++) {
    m_pBoxes[i] = new QCheckBox(tr(names[i]), m_pUnknownRow);
    m_pBoxes[i]->setStyleSheet(PFF_CheckBoxStyle());
    // Hour, minute and second appear only in a dialog with time; hidden boxes stay unchecked and
    // so report their parts as known.
    if (i >= 3) m_pBoxes[i]->hide();
    ukLayout->addWidget(m_pBoxes[i]);
  }
  ukLayout->addStretch();
  setFixedSize(PFF_DateW(220), PFF_DateH(216));

  if (withTime) {
    m_pTimeEdit = new QV_TimeEdit(placeholder);
    if (CRF_App* app = CRF_App::Get()) m_pTimeEdit->setLocale(app->GetLocale());
    m_pTimeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_pTimeEdit->setFixedSize(PFF_DateW(96), PFF_DateH(32));
    connect(m_pTimeEdit, &QV_TimeEdit::timeSelectionChanged, this,
            &DateDialog::timeSelectionChanged);
    if (QLineEdit* edit = m_pTimeEdit->LineEdit()) {
      edit->setContextMenuPolicy(Qt::NoContextMenu);
      m_pTimeEdit->setContextMenuPolicy(Qt::NoContextMenu);
      setContextMenuPolicy(Qt::NoContextMenu);
    }
    m_pTimeEdit->setStyleSheet(PFF_TimeSpinStyle());
    m_pTimeEdit->setTime(RF_GetCurrentQTime());
    // Connected after the first setTime, so filling in the current time does not run the slot.
    connect(m_pTimeEdit, &QTimeEdit::timeChanged, this, &DateDialog::timeChanged);
    for (int i = 3; i < 6; i++) m_pBoxes[i]->show();
  }

  QWidgetAction* action = new QWidgetAction(this);
  // The action takes ownership of the calendar. The two rows are plain children of the dialog,
  // placed by their fixed geometry.
  action->setDefaultWidget(m_pCalendar);
  addAction(action);
  // The calendar sits at the top whatever the menu's own layout says.
  m_pCalendar->move(0, 0);
  connect(&m_Timer, &QTimer::timeout, this, &DateDialog::onTimerOut);
  m_Timer.start(100);
  FollowTypedYear();
}

// A year typed into the calendar's year box shows at once (the grid a
// person clicks in is the typed year's), and a click on a day while the
// year is still being typed picks that day: the calendar spends the press
// on ending the typing, so the click is given it again.
void DateDialog::FollowTypedYear() {
  // Looks the parts up by the object names Qt gives them inside QCalendarWidget. If either is not
  // found, no filter is installed and the calendar keeps its ordinary behaviour.
  QSpinBox* year = m_pCalendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
  QTableView* grid =
      m_pCalendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
  if (!year || !grid) return;
  m_pYearEdit = year;
  // An item view receives its mouse events on the viewport, so the filter has to sit there and not
  // on the table.
  m_pDayGrid = grid->viewport();
  connect(year, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, year](int value) {
    // Whole years only: "1", "19" and "198" on the way to 1981 stay put.
    if (value >= 1000 && year->isVisible() && value != m_pCalendar->yearShown())
      m_pCalendar->setCurrentPage(value, m_pCalendar->monthShown());
  });
  year->installEventFilter(this);
  m_pDayGrid->installEventFilter(this);
}

// Detects a click whose press never arrived. Opening the year box sets m_bYearOpen; if a release
// then reaches the grid without a press before it, the press is recreated from the release. Every
// event still goes on to the base class.
bool DateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pYearEdit && event->type() == QEvent::Show) m_bYearOpen = true;
  if (watched != m_pDayGrid || !m_pDayGrid) return PFF_PickerMenu::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    m_bGridPressed = true;
    // The typing ends as the box loses the focus.
    if (m_pYearEdit->isVisible()) m_pCalendar->setFocus();
  } else if (event->type() == QEvent::MouseButtonRelease) {
    if (!m_bGridPressed && m_bYearOpen) {
      const QMouseEvent* release = static_cast<QMouseEvent*>(event);
      // The button is passed as the pressed state too, since the release's own state no longer
      // contains it.
      QMouseEvent press(QEvent::MouseButtonPress, release->localPos(), release->windowPos(),
                        release->screenPos(), release->button(), release->button(),
                        release->modifiers());
      // This press runs through the same filter and reaches the grid before the release continues,
      // so the grid sees a complete click.
      QCoreApplication::sendEvent(m_pDayGrid, &press);
    }
    m_bGridPressed = false;
    // Once the year box is closed, later releases are not given an extra press.
    m_bYearOpen = m_pYearEdit->isVisible();
  }
  return PFF_PickerMenu::eventFilter(watched, event);
}

DateDialog::~DateDialog() {
  hide();
  m_Timer.stop();
}

// An empty format keeps the current one. The editor shows seconds only if the format has them:
// "yyyy-MM-dd HH:mm" switches it to hours and minutes.
void DateDialog::SetFormat(const QString& format) {
  if (format.isEmpty()) return;
  m_format = format;
  if (m_pTimeEdit)
    m_pTimeEdit->setDisplayFormat(format.contains(QLatin1String("ss")) ? QStringLiteral("hh:mm:ss")
                                                                       : QStringLiteral("hh:mm"));
}

// Gives the empty text after Clean, whatever is selected. Without time the value is midnight of
// the chosen day, and the checked boxes are passed along as unknown parts.
QString DateDialog::GetSelectedDatetime() const {
  if (m_bCleaned) return QString();
  QDateTime value(m_pCalendar->selectedDate(), QTime(0, 0));
  if (m_bWithTime && m_pTimeEdit) value.setTime(m_pTimeEdit->time());
  PFF_UnknownParts u;
  u.year = m_pBoxes[0]->isChecked();
  u.month = m_pBoxes[1]->isChecked();
  u.day = m_pBoxes[2]->isChecked();
  u.hour = m_pBoxes[3]->isChecked();
  u.minute = m_pBoxes[4]->isChecked();
  u.second = m_pBoxes[5]->isChecked();
  return PFF_DateTimePickText(m_format, m_bWithTime, value, u);
}

void DateDialog::ShowFieldValue(const QString& text) {
  // The text must fit the format: under "yyyy-MM-dd", "2024-05-07" is taken, while "07.05.2024" or
  // "2024-02-30" is ignored and the dialog keeps its date.
  const QDateTime value = QDateTime::fromString(text.trimmed(), m_format);
  if (value.isValid()) SetSelectedDatetime(value);
}

void DateDialog::SetSelectedDatetime(const QDateTime& value) {
  m_pCalendar->setSelectedDate(value.date());
  if (m_pTimeEdit) {
    m_pTimeEdit->setTime(value.time());
    // Stops the timer from replacing the given time with the current one.
    m_bTimeTouched = true;
  }
}

void DateDialog::OnConfirm() {
  hide();
  m_bAccepted = 1;
}

void DateDialog::OnClean() {
  hide();
  m_bAccepted = 1;
  m_bCleaned = true;
}

// The button has already toggled when this runs. Moving by half of the added height keeps the
// dialog centred: at y 100 with unscaled sizes, 100 to 316 becomes 88 to 328, and unchecking
// reverses it.
void DateDialog::OnUK() {
  const int half = PFF_DateH(24) / 2;
  if (m_pUK->isChecked()) {
    setFixedSize(PFF_DateW(220), PFF_DateH(240));
    move(x(), y() - half);
  } else {
    setFixedSize(PFF_DateW(220), PFF_DateH(216));
    move(x(), y() + half);
  }
}

void DateDialog::OndataSelect(const QDate&) {
  // With a time to set, a click on a day just selects it and OK has to finish; without one, the
  // click is the whole answer.
  if (m_bWithTime) return;
  hide();
  m_bAccepted = 1;
}

// Paging keeps the day: the same day of the new month when it has one.
void DateDialog::currentPageChanged(int year, int month) {
  const QDate selected = m_pCalendar->selectedDate();
  // From 31 January, paging to February gives an invalid date, so the selection stays on 31
  // January.
  const QDate moved(year, month, selected.day());
  if (moved.isValid()) m_pCalendar->setSelectedDate(moved);
}

void DateDialog::onTimerOut() {
  if (!m_pTimeEdit || m_bTimeTouched) return;
  m_pTimeEdit->setTime(RF_GetCurrentQTime());
  // Cleared after setTime, which emits timeChanged into this dialog's slot; a flag left set would
  // make the next tick return early and stop the clock.
  m_bTimeTouched = false;
}
