/*
 * Holds one picker for the whole process and forwards requests to it; without a picker or a result
 * pointer the answer is 0.
 */
#include "framework/reader/rf_value_picker.h"

namespace {

RF_ValuePicker& Installed() {
  static RF_ValuePicker picker;
  return picker;
}

}  // namespace

void RF_SetValuePicker(const RF_ValuePicker& picker) { Installed() = picker; }

int RF_PickValue(CRF_Reader* reader, QWidget* parent, const RF_ValuePickRequest& request,
                 QString* result) {
  if (!Installed() || !result) return 0;
  return Installed()(reader, parent, request, result);
}
