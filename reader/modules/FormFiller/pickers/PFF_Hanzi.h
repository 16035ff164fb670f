// Pinyin initials for filtering dictionary words by typed letters: the
// framework's table, shared with the terms panel.
#ifndef PFF_HANZI_H
#define PFF_HANZI_H

#include "framework/base/rf_pinyin.h"

#endif  // PFF_HANZI_H
