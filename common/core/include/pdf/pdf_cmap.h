// A CMap of a CID-keyed font: how a shown string is cut into codes of one to
// four bytes and which CID each code selects. Predefined CMaps are named by
// the font; others are read from a CMap stream.
#ifndef PDF_CMAP_H
#define PDF_CMAP_H

#include <stdint.h>

#include <vector>

#include "vx/vx_string.h"
#include "vx/vx_system.h"

// Coding schemes: how bytes form codes.
#define PDF_CMAP_ONEBYTE 0
#define PDF_CMAP_TWOBYTES 1
#define PDF_CMAP_MIXED_TWOBYTES 2
#define PDF_CMAP_MIXED_FOURBYTES 3

// CID codings.
#define PDF_CIDCODING_UNKNOWN 0
#define PDF_CIDCODING_GB 1
#define PDF_CIDCODING_BIG5 2
#define PDF_CIDCODING_JIS 3
#define PDF_CIDCODING_KOREA 4
#define PDF_CIDCODING_UCS2 5
#define PDF_CIDCODING_CID 6
#define PDF_CIDCODING_UTF16 7

struct PDF_CompiledCMap;

struct PDF_CMapCodeRange {
  int m_CharSize;  // 1 to 4
  uint8_t m_Lower[4];
  uint8_t m_Upper[4];
};

// The collection named by a CIDSystemInfo Ordering: 1 GB1, 2 CNS1, 3 Japan1,
// 4 Korea1, 5 UCS, else 0.
int PDF_CharsetFromOrdering(const vx_stringc& ordering);

class pdf_cmap : public vx_object {
 public:
  pdf_cmap();
  ~pdf_cmap();

  pdf_cmap(const pdf_cmap&) = delete;
  pdf_cmap& operator=(const pdf_cmap&) = delete;

  // 1 when the name is a known predefined CMap family (its table may still
  // be absent from this build: see IsLoaded).
  int LoadPredefined(const vx_stringc& name);
  // Reads a CMap stream's decoded bytes. Always 1: damaged data keeps what
  // was read.
  int LoadEmbedded(const uint8_t* data, uint32_t size);

  VX_BOOL IsLoaded() const { return m_bLoaded; }
  VX_BOOL IsVertWriting() const { return m_bVertical; }
  int GetCharset() const { return m_Charset; }
  int GetCoding() const { return m_Coding; }
  int GetCodingScheme() const { return m_CodingScheme; }
  const vx_string& GetName() const { return m_Name; }

  uint16_t CIDFromCharCode(uint32_t code) const;
  // The code at `pos` in data of `len` bytes; moves `pos` past it and never
  // beyond len. A code cut short by the end of the data reads as the bytes
  // there are.
  uint32_t GetNextChar(const char* data, int len, int& pos) const;
  int CountChar(const char* data, int len) const;
  int GetCharSize(uint32_t code) const;
  // Writes the bytes of a code to out (room for 4); the count written.
  int AppendChar(char* out, uint32_t code) const;

 private:
  friend class pdf_cmap_parser;
  struct LongRange {
    uint32_t first;
    uint32_t last;
    uint16_t cid;
  };

  vx_string m_Name;
  VX_BOOL m_bVertical;
  int m_Charset;
  int m_Coding;
  int m_CodingScheme;
  uint8_t m_LeadBytes[256];
  std::vector<PDF_CMapCodeRange> m_Ranges;
  uint16_t* m_pCodeTable;  // 65536 CIDs of a CMap read from a stream
  std::vector<LongRange> m_LongRanges;
  VX_BOOL m_bLoaded;
  const PDF_CompiledCMap* m_pTable;
};

#endif  // PDF_CMAP_H
