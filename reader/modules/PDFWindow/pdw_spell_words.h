// Word characters for spell checking and their UTF-8 form for the checker.
#ifndef PDW_SPELL_WORDS_H
#define PDW_SPELL_WORDS_H

#include <string>

// Letters A-Z and a-z, the apostrophe, the hyphen and codes 192 to 687.
bool PDW_IsSpellWordChar(wchar_t ch);

// Appends one code point below U+10000 as UTF-8.
void PDW_AppendUtf8(std::string& out, unsigned cp);

#endif  // PDW_SPELL_WORDS_H
