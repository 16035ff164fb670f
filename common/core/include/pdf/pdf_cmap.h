// A CMap of a CID-keyed font: how a shown string is cut into codes of one to
// four bytes and which CID each code selects. Predefined CMaps are named by
// the font; others are read from a CMap stream.
#ifndef PDF_CMAP_H
#define PDF_CMAP_H

#include <stdint.h>

#include <vector>

#include "vx/vx_map.h"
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

#include <pthread.h>

struct PDF_CompiledCMap;

struct PDF_CMapCodeRange {
  int m_CharSize;  // 1 to 4
  uint8_t m_Lower[4];
  uint8_t m_Upper[4];
};

// The collection named by a CIDSystemInfo Ordering: 1 GB1, 2 CNS1, 3 Japan1,
// 4 Korea1, 5 UCS, else 0.
int PDF_CharsetFromOrdering(const vx_stringc& ordering);

// The compiled-in CMap of a name in a collection (charset 1 to 4), or null.
const PDF_CompiledCMap* PDF_FindEmbeddedCMap(const char* name, int charset);
// The CID of a code in a compiled-in CMap and the CMaps it uses; 0 when
// unmapped.
uint16_t PDF_CIDFromCharCode(const PDF_CompiledCMap* map, uint32_t code);
// The lowest code (in table order) that selects a CID; 0 when none.
uint32_t PDF_CharCodeFromCID(const PDF_CompiledCMap* map, uint16_t cid);
// The CID-to-Unicode table of a collection (charset 1 to 4): null and 0
// for any other charset.
void PDF_LoadCID2UnicodeMap(int charset, const uint32_t*& table, uint32_t& count);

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
  // The code of a CID through the compiled-in table; 0 when none or when
  // the CMap has no such table.
  uint32_t CharCodeFromCID(uint16_t cid) const;
  // 1 for a CMap read from a stream (the font owns it).
  VX_BOOL IsEmbedded() const { return m_pCodeTable != nullptr; }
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

// The Unicode values of a character collection's CIDs.
class pdf_cid2unicode_map : public vx_object {
 public:
  explicit pdf_cid2unicode_map(int charset);

  int GetCharset() const { return m_Charset; }
  // 1 when the collection has a table (UCS answers without one).
  VX_BOOL IsLoaded() const { return m_Count != 0 || m_Charset == 5; }
  // 0 for a CID beyond the table; UCS gives the CID itself.
  wchar_t UnicodeFromCID(uint16_t cid) const;
  // The lowest CID whose value is u; 0 when none.
  uint16_t CIDFromUnicode(wchar_t u) const;

 private:
  int m_Charset;
  const uint32_t* m_pTable;
  uint32_t m_Count;
};

// Shares predefined CMaps by name and CID-to-Unicode maps by charset
// between all fonts of the process; both are read-only once made.
class pdf_cmap_manager : public vx_object {
 public:
  pdf_cmap_manager();
  ~pdf_cmap_manager();

  pdf_cmap_manager(const pdf_cmap_manager&) = delete;
  pdf_cmap_manager& operator=(const pdf_cmap_manager&) = delete;

  // Never null: an unknown name gives the default two-byte CMap. One
  // leading '/' is dropped for loading but kept in the cache key.
  pdf_cmap* GetPredefinedCMap(const vx_stringc& name);
  // A new, uncached CMap owned by the caller.
  static pdf_cmap* LoadPredefinedCMap(const vx_stringc& name);
  // Never null for charset 0 to 5; null outside.
  pdf_cid2unicode_map* GetCID2UnicodeMap(int charset);

  // The manager of the process (through the module manager), or null
  // without a library context.
  static pdf_cmap_manager* Get();

 private:
  pthread_mutex_t m_Mutex;
  vx_string2ptr_map m_CMaps;
  pdf_cid2unicode_map* m_CID2Unicode[6];
};

#endif  // PDF_CMAP_H
