/*
 * Writes the pickers' style sheets with pixel sizes computed at each call, so they follow the
 * current scale.
 */
#include "FormFiller/pickers/PFF_PickerSizes.h"

#include <QString>

QString PFF_CheckBoxStyle() {
  return QString::asprintf(
      "QCheckBox::indicator{width:%dpx;height:%dpx;}QCheckBox{font-size:12pt;}", PFF_DateW(13),
      PFF_DateH(13));
}

QString PFF_TimeSpinStyle() {
  // The buttons' width is a truncated fraction of their height: 57 pixels high gives 35 wide.
  const int h = PFF_DateH(32), w = (int)(h * 0.618);
  return QString::asprintf(
      "QAbstractSpinBox::down-button{subcontrol-origin: margin;subcontrol-position: center "
      "left;width:%dpx;height:%dpx;}QAbstractSpinBox::up-button{subcontrol-origin: "
      "margin;subcontrol-position: center right;width:%dpx;height:%dpx;}",
      w, h, w, h);
}
