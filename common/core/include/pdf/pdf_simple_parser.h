// A light word scanner over bytes already in memory (default-appearance
// strings, CMaps, calculator functions). Builds no objects: words are views
// into the buffer, which must outlive the scanner.
#ifndef PDF_SIMPLE_PARSER_H
#define PDF_SIMPLE_PARSER_H

#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_simple_parser {
 public:
  pdf_simple_parser(const unsigned char* data, uint32_t size)
      : m_pData(data), m_dwSize(size), m_dwCurPos(0) {}
  explicit pdf_simple_parser(const vx_stringc& str)
      : m_pData(str.GetPtr()), m_dwSize((uint32_t)str.GetLength()), m_dwCurPos(0) {}

  // The next word: type 1 numeric, 2 other regular word, 3 delimiter
  // ("<<" and ">>" whole), 4 name; start null and length 0 at the end.
  void ParseWord(const unsigned char*& start, uint32_t& length, int& type);
  // The next word as a view; literal and hex strings come whole.
  vx_stringc GetWord();
  // Finds the token's bytes from the position; the position then after it.
  VX_BOOL SearchToken(const vx_stringc& token);
  // Reads words until one equals word.
  VX_BOOL SkipWord(const vx_stringc& word);
  VX_BOOL FindTagPair(const vx_stringc& start_tag, const vx_stringc& end_tag, uint32_t& start_pos,
                      uint32_t& end_pos);
  // Finds tag as a word preceded by at least n words and moves the position
  // to where the n-th word before it began.
  VX_BOOL FindTagParam(const vx_stringc& tag, int n);

  uint32_t GetPos() const { return m_dwCurPos; }
  void SetPos(uint32_t pos) { m_dwCurPos = pos <= m_dwSize ? pos : m_dwSize; }

 private:
  const unsigned char* m_pData;
  uint32_t m_dwSize;
  uint32_t m_dwCurPos;
};

#endif  // PDF_SIMPLE_PARSER_H
