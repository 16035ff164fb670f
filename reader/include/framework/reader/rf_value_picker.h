// A value picker any module can open without knowing the form filler: a
// date, time or date-time calendar, or a list of coded choices. The form
// filler installs the real pickers; a reader without it has none and the
// caller leaves the value as it is.
#ifndef RF_VALUE_PICKER_H
#define RF_VALUE_PICKER_H

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CRF_Reader;
class QWidget;

enum RF_ValuePickKind : int {
  RF_PICK_DATE = 1,
  RF_PICK_TIME = 2,
  RF_PICK_DATETIME = 3,
  RF_PICK_CHOICE = 4
};

struct RF_ValuePickRequest {
  RF_ValuePickKind kind = RF_PICK_DATE;
  // Qt date/time notation of the result (date, time, date-time).
  QString format;
  // Choice: the labels in order, each label's code, the code selected first.
  QStringList labels;
  QMap<QString, QString> labelToCode;
  QString selectedCode;
  // The popup opens right of this widget, bottom edges level.
  QWidget* anchor = nullptr;
};

// 1 when the user confirmed or cleared the popup: `result` is the picked
// date/time text or the picked code (empty when cleared). 0 when it was
// dismissed or no picker is installed.
using RF_ValuePicker = std::function<int(CRF_Reader* reader, QWidget* parent,
                                         const RF_ValuePickRequest& request, QString* result)>;

void RF_SetValuePicker(const RF_ValuePicker& picker);
int RF_PickValue(CRF_Reader* reader, QWidget* parent, const RF_ValuePickRequest& request,
                 QString* result);

#endif  // RF_VALUE_PICKER_H
