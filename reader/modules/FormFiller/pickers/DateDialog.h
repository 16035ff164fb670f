// The date picker: a month calendar, in date-time mode a time edit, the
// buttons OK, Clean and UK, and a row of boxes that mark parts unknown.
// Made for one use under a date field, run modally, read, destroyed.
#ifndef DATEDIALOG_H
#define DATEDIALOG_H

#include <QDateTime>
#include <QTimer>

#include "FormFiller/pickers/PFF_PickText.h"
#include "FormFiller/pickers/PFF_PickerMenu.h"

class QCheckBox;
class QPushButton;
class QV_CalenderWidget;
class QV_TimeEdit;

class DateDialog : public PFF_PickerMenu {
  Q_OBJECT
 public:
  DateDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent, bool withTime);
  ~DateDialog() override;

  // Qt notation; an empty text keeps the mode's default.
  void SetFormat(const QString& format);
  QString GetFormat() const { return m_format; }
  QString GetSelectedDatetime() const;
  // Selects the date and, in date-time mode, the time (which then stays).
  void SetSelectedDatetime(const QDateTime& value);
  // Selects a field's text read in the format (SetFormat first); a text
  // that is no date in it leaves today.
  void ShowFieldValue(const QString& text);

  QV_CalenderWidget* Calendar() const { return m_pCalendar; }
  QV_TimeEdit* TimeEdit() const { return m_pTimeEdit; }
  QPushButton* OkButton() const { return m_pOK; }
  QPushButton* CleanButton() const { return m_pClean; }
  QPushButton* UKButton() const { return m_pUK; }
  // Year, Month, Day, Hour, Minute, Second.
  QCheckBox* UnknownBox(int part) const { return m_pBoxes[part]; }

  bool m_bWithTime;
  bool m_bCleaned = false;
  bool m_bTimeTouched = false;

 public slots:
  void OnConfirm();
  void OnClean();
  void OnUK();
  void OndataSelect(const QDate& date);
  void currentPageChanged(int year, int month);
  void timeSelectionChanged(bool touched) { m_bTimeTouched = touched; }
  void timeChanged(const QTime&) { m_bTimeTouched = true; }
  void onTimerOut();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowTypedYear();

  QString m_format;
  // The calendar's own year box and day grid (Qt's parts, by name).
  QWidget* m_pYearEdit = nullptr;
  QWidget* m_pDayGrid = nullptr;
  bool m_bYearOpen = false;
  bool m_bGridPressed = false;
  QV_CalenderWidget* m_pCalendar = nullptr;
  QV_TimeEdit* m_pTimeEdit = nullptr;
  QTimer m_Timer;
  QPushButton* m_pOK = nullptr;
  QPushButton* m_pClean = nullptr;
  QPushButton* m_pUK = nullptr;
  QCheckBox* m_pBoxes[6] = {};
  QWidget* m_pUnknownRow = nullptr;
};

#endif  // DATEDIALOG_H
