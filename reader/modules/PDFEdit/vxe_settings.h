// Settings of the in-page widget library that the application may change.
#ifndef VXE_SETTINGS_H
#define VXE_SETTINGS_H

// Fit text: when on, an edit with a fixed font size that does not scroll
// switches to automatic font size instead of refusing text that would not
// fit. The application leaves it off.
void VXE_SetFitTextEnabled(bool enabled);
bool VXE_IsFitTextEnabled();

#endif
