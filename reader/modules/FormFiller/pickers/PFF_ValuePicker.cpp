// The form filler's pickers offered to other modules (the review of a
// signature picks a field's new value with them).
#include <memory>

#include "FormFiller/pickers/ChoiceDialog.h"
#include "FormFiller/pickers/DateDialog.h"
#include "FormFiller/pickers/PFF_ValuePicker.h"
#include "FormFiller/pickers/TimeDialog.h"
#include "framework/reader/rf_value_picker.h"

namespace {

// Right of the anchor, its bottom edge level with the anchor's.
QPoint Beside(QWidget* anchor, QWidget* popup) {
  if (!anchor) return QPoint();
  // The pickers fix their own size as they are made.
  int height = popup->height() > 0 ? popup->height() : popup->sizeHint().height();
  return anchor->mapToGlobal(QPoint(anchor->width() - 1, anchor->height() - 1 - height));
}

int Pick(CRF_Reader* reader, QWidget* parent, const RF_ValuePickRequest& request, QString* result) {
  switch (request.kind) {
    case RF_PICK_DATE:
    case RF_PICK_DATETIME: {
      DateDialog picker(reader, nullptr, parent, request.kind == RF_PICK_DATETIME);
      picker.SetFormat(request.format);
      picker.exec(Beside(request.anchor, &picker));
      if (picker.m_bAccepted) *result = picker.GetSelectedDatetime();
      return picker.m_bAccepted != 0;
    }
    case RF_PICK_TIME: {
      TimeDialog picker(reader, nullptr, parent);
      picker.SetFormat(request.format);
      picker.exec(Beside(request.anchor, &picker));
      if (picker.m_bAccepted) *result = picker.GetSelectedTime();
      return picker.m_bAccepted != 0;
    }
    case RF_PICK_CHOICE: {
      ChoiceDialog picker(reader, nullptr, parent, request.labels.toVector(), request.labelToCode);
      picker.SetSelectedCode(request.selectedCode);
      picker.exec(Beside(request.anchor, &picker));
      if (picker.m_bAccepted) *result = picker.GetSelectedCode();
      return picker.m_bAccepted != 0;
    }
  }
  return 0;
}

}  // namespace

void PFF_InstallValuePicker() { RF_SetValuePicker(Pick); }
