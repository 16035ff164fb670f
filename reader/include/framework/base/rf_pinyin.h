// Pinyin of Chinese characters, for finding terms with a Latin keyboard:
// first letters for search initials and whole syllables for a text. One
// table (generated from ICU's Han-Latin, tools/gen_pinyin_tables.py)
// serves the terms panel and the dictionary pickers alike.
#ifndef READER_FRAMEWORK_BASE_RF_PINYIN_H
#define READER_FRAMEWORK_BASE_RF_PINYIN_H

#include "vx/vx_string.h"

// The lower-case first letter of the reading of U+4E00..U+9FA5; A-Z
// lower-cased, a-z as they are; '#' for anything else.
char pinyinFirstLetter(unsigned short c);
// The same for the ideographs alone: '#' for Latin letters too.
char matchHanzi(unsigned short c);
// The pinyin of a zero-terminated text: syllables with a capital first
// letter, joined without separator ("ZhongGuo"); characters up to 0xFE
// as single Latin-1 bytes; anything else (and an ideograph without a
// reading) adds nothing. Null gives an empty string.
vx_string POAPinyin_ChineseToPinyin(const wchar_t* text);
// Frees the conversion index; the next conversion builds it again.
void POAPinyin_ClearCaches();

// The syllable table's size and entries, for checks of the table.
int RF_PinyinSyllableCount();
const char* RF_PinyinSyllable(int index);
// The characters listed under a syllable, as UTF-16.
const char16_t* RF_PinyinSyllableChars(int index);

#endif  // READER_FRAMEWORK_BASE_RF_PINYIN_H
