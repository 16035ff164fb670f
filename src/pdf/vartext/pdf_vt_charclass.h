// Character classes that decide where a line of variable text may break.
#ifndef PDF_VT_CHARCLASS_H
#define PDF_VT_CHARCLASS_H

#include "vx/vx_system.h"

bool PDF_VT_IsSpace(VX_DWORD ch);
bool PDF_VT_IsLatinOrDigit(VX_DWORD ch);
bool PDF_VT_IsOpenPunct(VX_DWORD ch);
bool PDF_VT_IsPunct(VX_DWORD ch);
bool PDF_VT_IsJoiner(VX_DWORD ch);
bool PDF_VT_IsPrefixSymbol(VX_DWORD ch);
bool PDF_VT_IsCJK(VX_DWORD ch);

// True when a line may break before `ch`, which follows `prev`. `openRun`
// carries a pending run of opening punctuation from word to word.
bool PDF_VT_IsBreakBefore(VX_DWORD prev, VX_DWORD ch, bool& openRun);

#endif  // PDF_VT_CHARCLASS_H
