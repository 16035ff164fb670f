// CMap objects: predefined families, compiled-in tables and the code
// operations fonts pass through.
#include "pdf/pdf_cmap.h"

#include <string.h>

#include "pdf/pdf_module.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf_cmap_parser.h"

// Turns the character codes of composite-font strings into CIDs and CIDs into Unicode, with
// reverse look-ups where a table allows them. A pdf_cmap is filled either by LoadPredefined, which
// picks a byte scheme and a compiled-in table, or by LoadEmbedded, which runs a stream through
// pdf_cmap_parser. GetNextChar then cuts a string into codes by m_CodingScheme, and
// CIDFromCharCode maps a code through whichever source was loaded. pdf_cmap_manager keeps
// predefined CMaps and CID-to-Unicode maps under one mutex for later requests.
struct PDF_CompiledCMap {
  const char* name;
  int charset;
  const char* used;         // the CMap whose entries serve where this one has none
  const uint32_t* triples;  // first code, last code, first CID; by first code
  int count;
};

struct PDF_CID2UnicodeTable {
  int charset;
  const uint32_t* unicodes;  // by CID; 0: none
  uint32_t count;
};

namespace {

#include "pdf_cmaptables.inc"
#include "vx/vx_lock.h"

// One row per CMap name without its -H or -V ending; H and V themselves are whole names. lead
// holds first and last bytes in pairs: {0x81, 0x9F, 0xE0, 0xFC} makes 0x81 to 0x9F and 0xE0 to
// 0xFC start two-byte codes.
struct Family {
  const char* name;
  int charset;
  int coding;
  int scheme;
  uint8_t lead[4];  // up to two lead-byte ranges, 0 when unused
};

const Family kFamilies[] = {
    {"GB-EUC", 1, 1, 2, {0xA1, 0xFE, 0, 0}},
    {"GBpc-EUC", 1, 1, 2, {0xA1, 0xFC, 0, 0}},
    {"GBK-EUC", 1, 1, 2, {0x81, 0xFE, 0, 0}},
    {"GBKp-EUC", 1, 1, 2, {0x81, 0xFE, 0, 0}},
    {"GBK2K-EUC", 1, 1, 2, {0x81, 0xFE, 0, 0}},
    {"GBK2K", 1, 1, 2, {0x81, 0xFE, 0, 0}},
    {"UniGB-UCS2", 1, 5, 1, {0, 0, 0, 0}},
    {"UniGB-UTF16", 1, 7, 1, {0, 0, 0, 0}},
    {"B5pc", 2, 2, 2, {0xA1, 0xFC, 0, 0}},
    {"HKscs-B5", 2, 2, 2, {0x88, 0xFE, 0, 0}},
    {"ETen-B5", 2, 2, 2, {0xA1, 0xFE, 0, 0}},
    {"ETenms-B5", 2, 2, 2, {0xA1, 0xFE, 0, 0}},
    {"UniCNS-UCS2", 2, 5, 1, {0, 0, 0, 0}},
    {"UniCNS-UTF16", 2, 7, 1, {0, 0, 0, 0}},
    {"83pv-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"90ms-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"90msp-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"90pv-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"Add-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"EUC", 3, 3, 2, {0x8E, 0x8E, 0xA1, 0xFE}},
    {"H", 3, 3, 1, {0, 0, 0, 0}},
    {"V", 3, 3, 1, {0, 0, 0, 0}},
    {"Ext-RKSJ", 3, 3, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {"UniJIS-UCS2", 3, 5, 1, {0, 0, 0, 0}},
    {"UniJIS-UCS2-HW", 3, 5, 1, {0, 0, 0, 0}},
    {"UniJIS-UTF16", 3, 7, 1, {0, 0, 0, 0}},
    {"KSC-EUC", 4, 4, 2, {0xA1, 0xFE, 0, 0}},
    {"KSCms-UHC", 4, 4, 2, {0x81, 0xFE, 0, 0}},
    {"KSCms-UHC-HW", 4, 4, 2, {0x81, 0xFE, 0, 0}},
    {"KSCpc-EUC", 4, 4, 2, {0xA1, 0xFD, 0, 0}},
    {"UniKS-UCS2", 4, 5, 1, {0, 0, 0, 0}},
    {"UniKS-UTF16", 4, 7, 1, {0, 0, 0, 0}},
};

// Charset 0 accepts a table of any charset. A null name finds nothing, which ends the chains of
// used tables walked below.
const PDF_CompiledCMap* FindCompiled(const char* name, int charset = 0) {
  if (!name) return nullptr;
  for (const PDF_CompiledCMap& table : kCompiledCMaps) {
    if ((charset == 0 || table.charset == charset) && strcmp(table.name, name) == 0) return &table;
  }
  return nullptr;
}

}  // namespace

const PDF_CompiledCMap* PDF_FindEmbeddedCMap(const char* name, int charset) {
  if (charset < 1 || charset > 4) return nullptr;
  return FindCompiled(name, charset);
}

// The outputs are reset first, so a charset without a table leaves count at 0 and
// pdf_cid2unicode_map never reads through the null pointer.
void PDF_LoadCID2UnicodeMap(int charset, const uint32_t*& table, uint32_t& count) {
  table = nullptr;
  count = 0;
  for (const PDF_CID2UnicodeTable& t : kCID2UnicodeTables) {
    if (t.charset == charset) {
      table = t.unicodes;
      count = t.count;
      return;
    }
  }
}

// Scans every triple, as they are ordered by code and not by CID. Returns 0 when none of the
// tables has the CID.
uint32_t PDF_CharCodeFromCID(const PDF_CompiledCMap* map, uint16_t cid) {
  for (int depth = 0; map && depth < 4; ++depth) {
    for (int i = 0; i < map->count; ++i) {
      const uint32_t* t = map->triples + 3 * i;
      // Testing t[2] <= cid first keeps the unsigned subtraction from wrapping. With the triple
      // 0x20, 0x7E, 1, CID 34 lies 33 past the start, within the span of 94, and gives 0x41.
      if (t[2] <= cid && cid - t[2] <= t[1] - t[0]) return t[0] + (cid - t[2]);
    }
    map = FindCompiled(map->used, map->charset);
  }
  return 0;
}

// CID of a code in a compiled-in table and the tables it uses; 0 when none.
uint16_t PDF_CIDFromCharCode(const PDF_CompiledCMap* table, uint32_t code) {
  // The chain is generated data and short; the bound guards against a
  // table that names itself.
  for (int depth = 0; table && depth < 4; ++depth) {
    int lo = 0, hi = table->count;
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (table->triples[3 * mid] <= code) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    // lo now counts the triples that start at or below the code, so the one before it is the
    // candidate. A code past its end lies in a gap and is looked up in the used table.
    if (lo > 0) {
      const uint32_t* t = table->triples + 3 * (lo - 1);
      if (code <= t[1]) return (uint16_t)(t[2] + (code - t[0]));
    }
    table = FindCompiled(table->used, table->charset);
  }
  return 0;
}

// Identity CMaps rely on the two-byte scheme set here, since LoadPredefined returns for them
// without choosing one.
pdf_cmap::pdf_cmap()
    : m_bVertical(FALSE),
      m_Charset(0),
      m_Coding(PDF_CIDCODING_UNKNOWN),
      m_CodingScheme(PDF_CMAP_TWOBYTES),
      m_pCodeTable(nullptr),
      m_bLoaded(FALSE),
      m_pTable(nullptr) {
  memset(m_LeadBytes, 0, sizeof(m_LeadBytes));
}

pdf_cmap::~pdf_cmap() { delete[] m_pCodeTable; }

// Returns 1 when the name is known. A known family whose table is not found also returns 1, but
// with m_bLoaded FALSE, so callers needing mappings must look at that field.
int pdf_cmap::LoadPredefined(const vx_stringc& name) {
  m_Name = vx_string(name);
  if (name == "Identity-H" || name == "Identity-V") {
    m_Coding = PDF_CIDCODING_CID;
    m_bVertical = name[9] == 'V';
    m_bLoaded = TRUE;
    return 1;
  }
  int len = name.GetLength();
  if (len == 0) return 0;
  m_bVertical = name[len - 1] == 'V';
  // Drops the ending to match kFamilies: 90ms-RKSJ-V becomes 90ms-RKSJ. The table look-up further
  // down uses the full name again, so each writing direction can have its own table.
  vx_string family = len > 2 ? vx_string(name.Mid(0, len - 2)) : vx_string(name);
  for (const Family& f : kFamilies) {
    if (!(family == f.name)) continue;
    m_Charset = f.charset;
    m_Coding = f.coding;
    m_CodingScheme = f.scheme;
    if (f.scheme == PDF_CMAP_MIXED_TWOBYTES) {
      for (int r = 0; r < 4 && f.lead[r]; r += 2)
        memset(m_LeadBytes + f.lead[r], 1, (size_t)(f.lead[r + 1] - f.lead[r] + 1));
    }
    m_pTable = PDF_FindEmbeddedCMap(m_Name.c_str(), m_Charset);
    m_bLoaded = m_pTable != nullptr;
    return 1;
  }
  return 0;
}

// The code table must exist before parsing, because the parser writes straight into it. It starts
// zeroed, so unmapped codes give CID 0; null data leaves it that way and still succeeds.
int pdf_cmap::LoadEmbedded(const uint8_t* data, uint32_t size) {
  delete[] m_pCodeTable;
  m_pCodeTable = new uint16_t[0x10000]();
  m_LongRanges.clear();
  if (!data) return 1;
  pdf_simple_parser words(data, size);
  pdf_cmap_parser parser(this);
  while (true) {
    vx_stringc word = words.GetWord();
    if (word.IsEmpty()) break;
    parser.ParseWord(word);
  }
  parser.Finish();
  return 1;
}

// The sources are tried in a fixed order: CID coding, compiled-in table, parsed table. With none
// of them the code itself, cut to 16 bits, is the CID.
uint16_t pdf_cmap::CIDFromCharCode(uint32_t code) const {
  if (m_Coding == PDF_CIDCODING_CID) return (uint16_t)code;
  if (m_pTable) return PDF_CIDFromCharCode(m_pTable, code);
  if (m_pCodeTable) {
    if (code <= 0xFFFF) return m_pCodeTable[code];
    // This search needs m_LongRanges sorted by first code, which pdf_cmap_parser::Finish sees to.
    // A range starting at 0x8EA1A1A1 with CID 500 maps 0x8EA1A1A5 to 504.
    size_t lo = 0, hi = m_LongRanges.size();
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (m_LongRanges[mid].first <= code) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo > 0 && code <= m_LongRanges[lo - 1].last)
      return (uint16_t)(m_LongRanges[lo - 1].cid + (code - m_LongRanges[lo - 1].first));
    return 0;
  }
  return (uint16_t)code;
}

uint32_t pdf_cmap::CharCodeFromCID(uint16_t cid) const {
  return m_pTable ? PDF_CharCodeFromCID(m_pTable, cid) : 0;
}

// Reads one code and moves pos past it. With pos inside the data at least one byte is consumed,
// even when no range matches, so loops running until pos reaches len come to an end.
uint32_t pdf_cmap::GetNextChar(const char* data, int len, int& pos) const {
  if (!data || pos < 0 || pos >= len) {
    if (pos < len) pos = len;
    return 0;
  }
  const uint8_t* bytes = (const uint8_t*)data;
  switch (m_CodingScheme) {
    case PDF_CMAP_ONEBYTE:
      return bytes[pos++];
    case PDF_CMAP_TWOBYTES: {
      uint32_t code = bytes[pos++];
      if (pos < len) code = code * 256 + bytes[pos++];
      return code;
    }
    case PDF_CMAP_MIXED_TWOBYTES: {
      uint32_t code = bytes[pos++];
      if (m_LeadBytes[code] && pos < len) code = code * 256 + bytes[pos++];
      return code;
    }
    case PDF_CMAP_MIXED_FOURBYTES: {
      uint8_t codes[4];
      int k = 0;
      codes[k++] = bytes[pos++];
      while (true) {
        bool longer = false;
        // Later ranges are tried first, and a matching first byte is enough to select one. With
        // the range 81 40 to 9F FC, the bytes 81 20 still form the code 0x8120, so an odd second
        // byte goes with its lead byte instead of starting a new code.
        for (size_t r = m_Ranges.size(); r-- > 0;) {
          const PDF_CMapCodeRange& range = m_Ranges[r];
          if (range.m_CharSize < k) continue;
          int m = 0;
          while (m < k && codes[m] >= range.m_Lower[m] && codes[m] <= range.m_Upper[m]) ++m;
          if (m == 0) continue;
          if (range.m_CharSize == k) {
            uint32_t code = 0;
            for (int i = 0; i < k; ++i) code = code * 256 + codes[i];
            return code;
          }
          longer = true;
          break;
        }
        // No range takes the bytes, or the data ends inside a code.
        if (!longer || k == 4 || pos >= len) return 0;
        codes[k++] = bytes[pos++];
      }
    }
    default:
      return bytes[pos++];
  }
}

int pdf_cmap::CountChar(const char* data, int len) const {
  if (!data || len <= 0) return 0;
  switch (m_CodingScheme) {
    case PDF_CMAP_TWOBYTES:
      return (len + 1) / 2;
    case PDF_CMAP_MIXED_TWOBYTES: {
      int count = 0;
      for (int i = 0; i < len; ++i, ++count) {
        if (m_LeadBytes[(uint8_t)data[i]]) ++i;
      }
      return count;
    }
    case PDF_CMAP_MIXED_FOURBYTES: {
      int count = 0, pos = 0;
      while (pos < len) {
        GetNextChar(data, len, pos);
        ++count;
      }
      return count;
    }
    default:
      return len;
  }
}

// Mixed schemes judge the size by value: 0x41 takes one byte, 0x8140 two. Leading zero bytes
// cannot be seen that way; AppendChar recovers them from the ranges.
int pdf_cmap::GetCharSize(uint32_t code) const {
  switch (m_CodingScheme) {
    case PDF_CMAP_TWOBYTES:
      return 2;
    case PDF_CMAP_MIXED_TWOBYTES:
    case PDF_CMAP_MIXED_FOURBYTES:
      if (code < 0x100) return 1;
      if (code < 0x10000) return 2;
      if (code < 0x1000000) return 3;
      return 4;
    default:
      return 1;
  }
}

// out needs room for four bytes. The result is the number written, 0 for an unknown scheme.
int pdf_cmap::AppendChar(char* out, uint32_t code) const {
  switch (m_CodingScheme) {
    case PDF_CMAP_ONEBYTE:
      out[0] = (char)code;
      return 1;
    case PDF_CMAP_TWOBYTES:
      out[0] = (char)(code >> 8);
      out[1] = (char)code;
      return 2;
    case PDF_CMAP_MIXED_TWOBYTES:
    case PDF_CMAP_MIXED_FOURBYTES: {
      int size = GetCharSize(code);
      if (size == 1 && !m_Ranges.empty()) {
        // The longest form, with leading zero bytes, that a range accepts.
        for (int want = 4; want >= 2 && size == 1; --want) {
          for (size_t r = m_Ranges.size(); r-- > 0;) {
            const PDF_CMapCodeRange& range = m_Ranges[r];
            if (range.m_CharSize != want) continue;
            bool fits = (uint8_t)code >= range.m_Lower[want - 1] &&
                        (uint8_t)code <= range.m_Upper[want - 1];
            // The bytes before the last must be allowed to be zero. With the range 00 20 to 00 7E,
            // code 0x41 is written as 00 41.
            for (int i = 0; i < want - 1 && fits; ++i) fits = range.m_Lower[i] == 0;
            if (fits) {
              size = want;
              break;
            }
          }
        }
      }
      for (int i = 0; i < size; ++i) out[i] = (char)(code >> (8 * (size - 1 - i)));
      return size;
    }
    default:
      return 0;
  }
}

pdf_cid2unicode_map::pdf_cid2unicode_map(int charset)
    : m_Charset(charset), m_pTable(nullptr), m_Count(0) {
  PDF_LoadCID2UnicodeMap(charset, m_pTable, m_Count);
}

wchar_t pdf_cid2unicode_map::UnicodeFromCID(uint16_t cid) const {
  if (m_Charset == 5) return (wchar_t)cid;
  return cid < m_Count ? (wchar_t)m_pTable[cid] : 0;
}

// Scans by CID, so the lowest CID wins when several share a character. Zero is turned away first,
// because it marks empty slots and would match one. The cap of 0x10000 keeps the result within 16
// bits.
uint16_t pdf_cid2unicode_map::CIDFromUnicode(wchar_t u) const {
  if (m_Charset == 5) return (uint32_t)u <= 0xFFFF ? (uint16_t)u : 0;
  if (u == 0) return 0;
  uint32_t count = m_Count < 0x10000 ? m_Count : 0x10000;
  for (uint32_t cid = 0; cid < count; ++cid) {
    if (m_pTable[cid] == (uint32_t)u) return (uint16_t)cid;
  }
  return 0;
}

pdf_cmap_manager::pdf_cmap_manager() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  for (pdf_cid2unicode_map*& map : m_CID2Unicode) map = nullptr;
}

pdf_cmap_manager::~pdf_cmap_manager() {
  VX_POSITION pos = m_CMaps.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_CMaps.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_cmap*>(value);
  }
  m_CMaps.RemoveAll();
  for (pdf_cid2unicode_map* map : m_CID2Unicode) delete map;
  pthread_mutex_destroy(&m_Mutex);
}

// Does not report failure: an unknown name gives a pdf_cmap with m_bLoaded FALSE. A leading slash
// is dropped before matching.
pdf_cmap* pdf_cmap_manager::LoadPredefinedCMap(const vx_stringc& name) {
  pdf_cmap* cmap = new pdf_cmap;
  vx_stringc plain = name;
  if (plain.GetLength() > 0 && plain[0] == '/') plain = name.Mid(1, name.GetLength() - 1);
  cmap->LoadPredefined(plain);
  return cmap;
}

// The lock covers look-up and insertion together, so two threads asking for the same non-empty
// name get the same object. Unknown names are stored too and not tried again.
pdf_cmap* pdf_cmap_manager::GetPredefinedCMap(const vx_stringc& name) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  pdf_cmap* cmap;
  if (m_CMaps.Lookup(name, value)) {
    cmap = static_cast<pdf_cmap*>(value);
  } else {
    cmap = LoadPredefinedCMap(name);
    if (name.GetLength() > 0) m_CMaps.SetAt(name, cmap);
  }
  return cmap;
}

// Built on first request and owned by the manager. The range check comes first because charset is
// the array index.
pdf_cid2unicode_map* pdf_cmap_manager::GetCID2UnicodeMap(int charset) {
  if (charset < 0 || charset > 5) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (!m_CID2Unicode[charset]) m_CID2Unicode[charset] = new pdf_cid2unicode_map(charset);
  return m_CID2Unicode[charset];
}

pdf_cmap_manager* pdf_cmap_manager::Get() {
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  pdf_page_module* page = mgr ? mgr->GetPageModule() : nullptr;
  return page ? page->GetFontGlobals()->GetCMapManager() : nullptr;
}
