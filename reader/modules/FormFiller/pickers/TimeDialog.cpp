/*
 * Lets the user pick a time from a menu that holds one row of controls, with a second row that
 * shows only when the menu is made taller. Until the time is touched, a timer keeps the edit on
 * the current time; m_bTimeTouched ends that. OK, Clean and OnCurrentTimeSelect set m_bAccepted
 * and hide the menu, after which GetSelectedTime gives the text.
 */
#include "FormFiller/pickers/TimeDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidgetAction>

#include "FormFiller/pickers/PFF_PickerSizes.h"
#include "FormFiller/pickers/QV_PickerWidgets.h"
#include "framework/base/rf_convert.h"

TimeDialog::TimeDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent)
    : PFF_PickerMenu(reader, widget, parent), m_format(QStringLiteral("HH:mm:ss")) {
  setStyleSheet(QStringLiteral("font-size:14pt;"));
  QWidget* row = new QWidget(this);
  auto button = [row](const QString& text) {
    QPushButton* b = new QPushButton(text, row);
    b->setObjectName(QStringLiteral("blue"));
    b->setFixedSize(PFF_DateW(38), PFF_DateH(32));
    return b;
  };
  m_pOK = button(tr("OK"));
  m_pClean = button(tr("Clean"));
  m_pUK = button(QStringLiteral("UK"));
  m_pUK->setCheckable(true);
  connect(m_pOK, &QPushButton::clicked, this, &TimeDialog::OnConfirm);
  connect(m_pClean, &QPushButton::clicked, this, &TimeDialog::OnClean);
  connect(m_pUK, &QPushButton::clicked, this, &TimeDialog::OnUK);

  m_pTimeEdit = new QV_TimeEdit(row);
  m_pTimeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
  m_pTimeEdit->setFixedSize(PFF_DateW(96), PFF_DateH(32));
  connect(m_pTimeEdit, &QV_TimeEdit::timeSelectionChanged, this, &TimeDialog::timeSelectionChanged);
  if (QLineEdit* edit = m_pTimeEdit->LineEdit()) {
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pTimeEdit->setContextMenuPolicy(Qt::NoContextMenu);
  }
  m_pTimeEdit->setStyleSheet(PFF_TimeSpinStyle());

  QHBoxLayout* rowLayout = new QHBoxLayout(row);
  rowLayout->setSpacing(2);
  const int m = PFF_DateW(2);
  rowLayout->setContentsMargins(m, m, m, m);
  rowLayout->addWidget(m_pTimeEdit);
  rowLayout->addWidget(m_pOK);
  rowLayout->addWidget(m_pClean);
  rowLayout->addWidget(m_pUK);
  QWidgetAction* action = new QWidgetAction(this);
  action->setDefaultWidget(row);
  addAction(action);

  QWidget* unknown = new QWidget(this);
  unknown->setStyleSheet(QStringLiteral("border:2px black"));
  // Placed by hand at 36, just where the closed menu's height of 36 ends, so the row is cut off
  // until OnUK makes the menu taller.
  unknown->setGeometry(0, PFF_DateY(36), PFF_DateW(217), PFF_DateH(24));
  QHBoxLayout* ukLayout = new QHBoxLayout(unknown);
  ukLayout->setSpacing(PFF_DateX(4));
  ukLayout->setContentsMargins(PFF_DateX(4), 0, PFF_DateX(4), 0);
  ukLayout->addWidget(new QLabel(tr("UK:"), unknown));
  const char* names[3] = {"Hour", "Minute", "Second"};
  for (int i = 0; i < 3; i++) {
    m_pBoxes[i] = new QCheckBox(tr(names[i]), unknown);
    m_pBoxes[i]->setStyleSheet(PFF_CheckBoxStyle());
    ukLayout->addWidget(m_pBoxes[i]);
  }
  ukLayout->addStretch();
  setFixedSize(PFF_DateW(217), PFF_DateH(36));

  // Set before timeChanged is connected, so that filling in the start time does not count as a
  // touch and stop the clock.
  m_pTimeEdit->setTime(RF_GetCurrentQTime());
  connect(m_pTimeEdit, &QTimeEdit::timeChanged, this, &TimeDialog::timeChanged);
  connect(&m_Timer, &QTimer::timeout, this, &TimeDialog::onTimerOut);
  m_Timer.start(100);
}

TimeDialog::~TimeDialog() {
  hide();
  m_Timer.stop();
}

void TimeDialog::SetFormat(const QString& format) {
  if (format.isEmpty()) return;
  m_format = format;
  // The edit has just two layouts, while m_format keeps the full format for reading and writing
  // text. "HH:mm" hides the seconds; "HH:mm:ss" shows them.
  m_pTimeEdit->setDisplayFormat(format.contains(QLatin1String("ss")) ? QStringLiteral("hh:mm:ss")
                                                                     : QStringLiteral("hh:mm"));
}

QString TimeDialog::GetSelectedTime() const {
  // Clean wins over the time and the boxes. Nothing in this class resets the flag.
  if (m_bCleaned) return QString();
  PFF_UnknownParts u;
  u.hour = m_pBoxes[0]->isChecked();
  u.minute = m_pBoxes[1]->isChecked();
  u.second = m_pBoxes[2]->isChecked();
  return PFF_TimePickText(m_format, m_pTimeEdit->time(), u);
}

void TimeDialog::SetSelectedTime(const QString& text) {
  // SetFormat must come first, since the text is read with m_format. Text that does not fit gives
  // an invalid QTime, which Qt's setTime ignores: the shown time stays, but the clock still stops.
  SetSelectedQTime(QTime::fromString(text, m_format));
}

void TimeDialog::SetSelectedQTime(const QTime& time) {
  m_pTimeEdit->setTime(time);
  // Set by hand because timeChanged is not emitted when the new time equals the shown one.
  m_bTimeTouched = true;
}

void TimeDialog::OnConfirm() {
  // Set before hiding, so that whatever reacts to the menu closing already sees the result.
  m_bAccepted = 1;
  hide();
}

void TimeDialog::OnClean() {
  m_bCleaned = true;
  m_bAccepted = 1;
  hide();
}

// 60 is the first row's 36 plus the 24 of the row of boxes.
void TimeDialog::OnUK() { setFixedSize(PFF_DateW(217), PFF_DateH(m_pUK->isChecked() ? 60 : 36)); }

void TimeDialog::onTimerOut() {
  if (m_bTimeTouched) return;
  m_pTimeEdit->setTime(RF_GetCurrentQTime());
  // The setTime above emits timeChanged, whose slot sets the flag. Without this reset the first
  // tick would pass for user input and the clock would stand still.
  m_bTimeTouched = false;
}

void TimeDialog::OnCurrentTimeSelect() {
  // Takes the current time even if the user has already changed the edit.
  m_pTimeEdit->setTime(RF_GetCurrentQTime());
  m_bAccepted = 1;
  hide();
}
