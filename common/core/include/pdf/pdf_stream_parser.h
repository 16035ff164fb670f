// The content-stream lexer: numbers, keywords, names and whole objects of a
// page or form content buffer, without following references. Words live in
// a fixed buffer so ordinary operators cost no allocation.
#ifndef PDF_STREAM_PARSER_H
#define PDF_STREAM_PARSER_H

#include <stdint.h>

#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_dictionary;
class pdf_document;
class pdf_object;
class pdf_stream;

#define PDF_CONTENT_WORD_MAX 256

class pdf_stream_parser {
 public:
  enum { EndOfData = 0, Number = 1, Keyword = 2, Name = 3, Object = 4 };

  pdf_stream_parser(const uint8_t* data, uint32_t size);
  ~pdf_stream_parser();
  pdf_stream_parser(const pdf_stream_parser&) = delete;
  pdf_stream_parser& operator=(const pdf_stream_parser&) = delete;

  // The next element's kind; an object goes to the pending object (which
  // may be null for a stray closing delimiter or a malformed dictionary).
  int ParseNextElement();
  // The word of the last number, keyword or name (a name keeps its slash).
  const char* GetWord() const { return m_WordBuffer; }
  uint32_t GetWordSize() const { return m_WordSize; }
  // Takes the pending object over; the caller owns it.
  pdf_object* TakeObject() {
    pdf_object* obj = m_pLastObj;
    m_pLastObj = nullptr;
    return obj;
  }
  pdf_object* GetObject() const { return m_pLastObj; }

  uint32_t GetPos() const { return m_Pos; }
  void SetPos(uint32_t pos) { m_Pos = pos < m_Size ? pos : m_Size; }
  uint32_t GetSize() const { return m_Size; }
  const uint8_t* GetData() const { return m_pBuf; }

  // One object (nested containers up to a bound); null when none reads.
  pdf_object* ReadNextObject(VX_BOOL allow_nested_array, VX_BOOL in_array, int depth = 0);
  // Bodies of strings whose opening delimiter is consumed.
  vx_string ReadString();
  vx_string ReadHexString();
  // Skips the path-construction groups that follow a move-to.
  void SkipPathObject();
  // After ID: the data of an inline image as a stream owning the data and
  // dict; decoded through its first filter when decode is set (the filter
  // then leaves the dictionary). A colour-space name is looked up in the
  // resources first. Null at the end of data.
  pdf_stream* ReadInlineStream(pdf_document* doc, pdf_dictionary* dict, VX_BOOL decode,
                               pdf_dictionary* resources = nullptr);

 private:
  void GetNextWord(VX_BOOL& is_number);
  // Skips white space and comments; false at the end of data.
  VX_BOOL SkipSpace();

  const uint8_t* m_pBuf;
  uint32_t m_Size;
  uint32_t m_Pos;
  char m_WordBuffer[PDF_CONTENT_WORD_MAX + 1];
  uint32_t m_WordSize;
  pdf_object* m_pLastObj;
};

// Expands inline-image key and value abbreviations (BPC, CS, F, RGB, Fl...)
// in place, through nested arrays and dictionaries.
void PDF_ReplaceAbbr(pdf_object* obj, int depth = 0);

#endif  // PDF_STREAM_PARSER_H
