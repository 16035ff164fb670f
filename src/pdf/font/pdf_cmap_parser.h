// Reads the words of a CMap stream into a pdf_cmap.
#ifndef PDF_CMAP_PARSER_H
#define PDF_CMAP_PARSER_H

#include <stdint.h>

#include <vector>

#include "pdf/pdf_cmap.h"

// The value of one hexadecimal digit, or -1.
int PDF_CMapHexDigit(uint8_t c);
// A code word of a CMap or ToUnicode stream: hexadecimal digits after '<'
// (the last 8 count), else the leading decimal digits of the word.
uint32_t PDF_CMapWordValue(const vx_stringc& word);

class pdf_cmap_parser {
 public:
  explicit pdf_cmap_parser(pdf_cmap* cmap) : m_pCMap(cmap) {}

  void ParseWord(const vx_stringc& word);
  // Hands the long ranges over to the CMap once all words are read.
  void Finish();

 private:
  enum State : int {
    kNone,
    kCidChar,
    kCidRange,
    kRegistry,
    kOrdering,
    kSupplement,
    kWMode,
    kCodeSpace
  };

  void AddEntry(uint32_t first, uint32_t last, uint32_t cid);

  pdf_cmap* m_pCMap;
  State m_State = kNone;
  int m_WordCount = 0;
  uint32_t m_Values[3] = {0, 0, 0};
  std::vector<PDF_CMapCodeRange> m_Ranges;
  vx_string m_LastWord;
  size_t m_Entries = 0;
};

#endif  // PDF_CMAP_PARSER_H
