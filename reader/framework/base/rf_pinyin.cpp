/*
 * Converts Chinese characters to pinyin, either to a first letter or to whole syllables. First
 * letters come straight from a table indexed by code point. Syllables are stored the other way
 * round, each with its characters, so the first conversion inverts that table into an index kept
 * until the caches are cleared. The index and its bounds are shared state and are used under the
 * lock.
 */
#include "framework/base/rf_pinyin.h"

#include <stdint.h>

#include <mutex>
#include <vector>

namespace {

#include "rf_pinyin_table.inc"

const unsigned kFirst = 0x4E00, kLast = 0x9FA5;
// Must stay below 0xFFFF, since the index stores syllable numbers in 16 bits and keeps that value
// for "none".
const int kSyllables = sizeof(kPinyinSyllables) / sizeof(kPinyinSyllables[0]);
// Index entries of code points that no syllable lists.
const uint16_t kNoSyllable = 0xFFFF;

// Guarded although the GUI thread is its only user today: a picker could
// move to a worker without anyone noticing the cache.
std::mutex g_Lock;
unsigned g_Lowest = 0xFFFFFFFFu, g_Highest = 0;
std::vector<uint16_t>* g_pIndex = nullptr;

// Call with g_Lock held and g_pIndex null. The bounds survive a cache clear, so a rebuild skips
// the first scan.
void BuildIndex() {
  if (g_Highest == 0 && g_Lowest == 0xFFFFFFFFu) {
    for (int k = 0; k < kSyllables; k++)
      for (const char16_t* p = kPinyinSyllables[k].chars; *p; p++) {
        if ((unsigned)*p < g_Lowest) g_Lowest = *p;
        if ((unsigned)*p > g_Highest) g_Highest = *p;
      }
  }
  if (g_Highest < g_Lowest) {
    // An empty vector still counts as built, so an empty table is not scanned again on each call.
    g_pIndex = new std::vector<uint16_t>();
    return;
  }
  g_pIndex = new std::vector<uint16_t>(g_Highest - g_Lowest + 1, kNoSyllable);
  // A character under several syllables keeps the last in table order.
  for (int k = 0; k < kSyllables; k++)
    for (const char16_t* p = kPinyinSyllables[k].chars; *p; p++)
      (*g_pIndex)[*p - g_Lowest] = (uint16_t)k;
}

}  // namespace

char pinyinFirstLetter(unsigned short c) {
  if (c >= kFirst && c <= kLast) return kPinyinFirstLetters[c - kFirst];
  if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return (char)c;
  return '#';
}

char matchHanzi(unsigned short c) {
  if (c >= kFirst && c <= kLast) return kPinyinFirstLetters[c - kFirst];
  return '#';
}

vx_string POAPinyin_ChineseToPinyin(const wchar_t* text) {
  vx_string out;
  if (!text) return out;
  std::lock_guard<std::mutex> hold(g_Lock);
  if (!g_pIndex) BuildIndex();
  for (const wchar_t* p = text; *p; p++) {
    unsigned c = (unsigned)*p;
    // Codes up to 0xFE are copied as one byte; a higher one without a syllable is dropped.
    if (c <= 0xFE) {
      out += (char)c;
    } else if (c >= g_Lowest && c <= g_Highest && !g_pIndex->empty()) {
      uint16_t k = (*g_pIndex)[c - g_Lowest];
      if (k != kNoSyllable) out += kPinyinSyllables[k].syllable;
    }
  }
  return out;
}

void POAPinyin_ClearCaches() {
  std::lock_guard<std::mutex> hold(g_Lock);
  delete g_pIndex;
  g_pIndex = nullptr;
}

int RF_PinyinSyllableCount() { return kSyllables; }

const char* RF_PinyinSyllable(int index) {
  return index >= 0 && index < kSyllables ? kPinyinSyllables[index].syllable : nullptr;
}

const char16_t* RF_PinyinSyllableChars(int index) {
  return index >= 0 && index < kSyllables ? kPinyinSyllables[index].chars : nullptr;
}
