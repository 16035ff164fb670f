// Pinyin initials for filtering dictionary words by typed letters.
#ifndef PFF_HANZI_H
#define PFF_HANZI_H

#include <QString>

// The lower-case pinyin initial of a CJK ideograph from U+4E00 to U+9FA5
// (ICU's Han-Latin transliteration, accents dropped); "#" for any other
// character or one the transliteration leaves without a Latin letter.
QString matchHanzi(unsigned short c);

#endif  // PFF_HANZI_H
