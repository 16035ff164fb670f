// Makes the form filler's date, time and choice pickers the reader's value
// pickers (framework/reader/rf_value_picker.h).
#ifndef PFF_VALUEPICKER_H
#define PFF_VALUEPICKER_H

void PFF_InstallValuePicker();

#endif  // PFF_VALUEPICKER_H
