// Sizes of the date and time pickers: design units × 1.8 × the screen's
// scale, truncated.
#ifndef PFF_PICKERSIZES_H
#define PFF_PICKERSIZES_H

#include "framework/reader/rf_dialog_bases.h"

const float g_date_scale = 1.8f;

inline int PFF_DateW(float v) { return (int)RFSA_AdaptWidth(v * g_date_scale); }
inline int PFF_DateH(float v) { return (int)RFSA_AdaptHeight(v * g_date_scale); }
inline int PFF_DateX(float v) { return (int)RFSA_AdaptX(v * g_date_scale); }
inline int PFF_DateY(float v) { return (int)RFSA_AdaptY(v * g_date_scale); }

class QString;
// The check boxes' and time edits' style sheets, shared by both pickers.
QString PFF_CheckBoxStyle();
QString PFF_TimeSpinStyle();

#endif  // PFF_PICKERSIZES_H
