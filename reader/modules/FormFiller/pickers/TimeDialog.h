// The time picker: a time edit, the buttons OK, Clean and UK, and a row of
// boxes that mark the hour, minute or second unknown.
#ifndef TIMEDIALOG_H
#define TIMEDIALOG_H

#include <QTime>
#include <QTimer>

#include "FormFiller/pickers/PFF_PickText.h"
#include "FormFiller/pickers/PFF_PickerMenu.h"

class QCheckBox;
class QPushButton;
class QV_TimeEdit;

class TimeDialog : public PFF_PickerMenu {
  Q_OBJECT
 public:
  TimeDialog(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent);
  ~TimeDialog() override;

  void SetFormat(const QString& format);
  QString GetFormat() const { return m_format; }
  QString GetSelectedTime() const;
  // Parsed with the format; the time then stays.
  void SetSelectedTime(const QString& text);
  void SetSelectedQTime(const QTime& time);

  QV_TimeEdit* TimeEdit() const { return m_pTimeEdit; }
  QPushButton* OkButton() const { return m_pOK; }
  QPushButton* CleanButton() const { return m_pClean; }
  QPushButton* UKButton() const { return m_pUK; }
  // Hour, Minute, Second.
  QCheckBox* UnknownBox(int part) const { return m_pBoxes[part]; }

  bool m_bCleaned = false;
  bool m_bTimeTouched = false;

 public slots:
  void OnConfirm();
  void OnClean();
  void OnUK();
  void timeSelectionChanged(bool touched) { m_bTimeTouched = touched; }
  void timeChanged(const QTime&) { m_bTimeTouched = true; }
  void onTimerOut();
  void OnCurrentTimeSelect();

 private:
  QString m_format;
  QV_TimeEdit* m_pTimeEdit = nullptr;
  QTimer m_Timer;
  QPushButton* m_pOK = nullptr;
  QPushButton* m_pClean = nullptr;
  QPushButton* m_pUK = nullptr;
  QCheckBox* m_pBoxes[3] = {};
};

#endif  // TIMEDIALOG_H
