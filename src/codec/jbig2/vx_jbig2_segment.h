// Segments of a JBIG2 stream, page records and the region information
// field that starts every region segment.
#ifndef VX_JBIG2_SEGMENT_H
#define VX_JBIG2_SEGMENT_H

#include <memory>
#include <vector>

#include "vx/vx_memory.h"
#include "vx_jbig2_halftone.h"
#include "vx_jbig2_huffman.h"
#include "vx_jbig2_image.h"
#include "vx_jbig2_symbol.h"

// Segment types the decoder tells apart.
enum VX_JBIG2_SEGMENT_TYPE : int {
  VX_JBIG2_SEG_SYMBOL_DICT = 0,
  VX_JBIG2_SEG_TEXT_INTERMEDIATE = 4,
  VX_JBIG2_SEG_TEXT_IMMEDIATE = 6,
  VX_JBIG2_SEG_TEXT_LOSSLESS = 7,
  VX_JBIG2_SEG_PATTERN_DICT = 16,
  VX_JBIG2_SEG_HALFTONE_INTERMEDIATE = 20,
  VX_JBIG2_SEG_HALFTONE_IMMEDIATE = 22,
  VX_JBIG2_SEG_HALFTONE_LOSSLESS = 23,
  VX_JBIG2_SEG_GENERIC_INTERMEDIATE = 36,
  VX_JBIG2_SEG_GENERIC_IMMEDIATE = 38,
  VX_JBIG2_SEG_GENERIC_LOSSLESS = 39,
  VX_JBIG2_SEG_REFINE_INTERMEDIATE = 40,
  VX_JBIG2_SEG_REFINE_IMMEDIATE = 42,
  VX_JBIG2_SEG_REFINE_LOSSLESS = 43,
  VX_JBIG2_SEG_PAGE_INFO = 48,
  VX_JBIG2_SEG_END_OF_PAGE = 49,
  VX_JBIG2_SEG_END_OF_STRIPE = 50,
  VX_JBIG2_SEG_END_OF_FILE = 51,
  VX_JBIG2_SEG_PROFILES = 52,
  VX_JBIG2_SEG_TABLES = 53,
  VX_JBIG2_SEG_EXTENSION = 62,
};

// What a segment keeps after its data was read.
enum VX_JBIG2_RESULT_KIND : int {
  VX_JBIG2_RESULT_NONE = 0,
  VX_JBIG2_RESULT_IMAGE = 1,
  VX_JBIG2_RESULT_SYMBOL_DICT = 2,
  VX_JBIG2_RESULT_PATTERN_DICT = 3,
  VX_JBIG2_RESULT_HUFFMAN_TABLE = 4,
};

// Data length of a segment whose end is found by scanning.
constexpr VX_DWORD kJbig2UnknownLength = 0xFFFFFFFF;

class vx_jbig2_segment : public vx_object {
 public:
  int GetType() const { return m_cFlags & 0x3F; }
  bool IsIntermediateRegion() const {
    const int t = GetType();
    return t == VX_JBIG2_SEG_TEXT_INTERMEDIATE || t == VX_JBIG2_SEG_HALFTONE_INTERMEDIATE ||
           t == VX_JBIG2_SEG_GENERIC_INTERMEDIATE || t == VX_JBIG2_SEG_REFINE_INTERMEDIATE;
  }

  VX_DWORD m_dwNumber = 0;
  VX_BYTE m_cFlags = 0;
  std::vector<VX_DWORD> m_Referred;
  VX_DWORD m_dwPageAssociation = 0;
  VX_DWORD m_dwDataLength = 0;
  // Offset of the data part in the context's stream.
  VX_DWORD m_dwDataOffset = 0;
  // For a generic region of unknown length: the row count that ends it.
  VX_DWORD m_dwRowCount = 0;
  bool m_bHasRowCount = false;
  int m_State = 0;
  int m_nResultKind = VX_JBIG2_RESULT_NONE;
  std::unique_ptr<vx_jbig2_image> m_pImage;
  std::unique_ptr<vx_jbig2_huffman_table> m_pHuffmanTable;
  std::unique_ptr<vx_jbig2_symbol_dict> m_pSymbolDict;
  std::unique_ptr<vx_jbig2_pattern_dict> m_pPatternDict;
};

struct VX_JBIG2_PAGE_RECORD {
  VX_DWORD m_dwWidth;
  VX_DWORD m_dwHeight;  // 0xFFFFFFFF: unknown, grows with the stripes
  VX_DWORD m_dwResolutionX;
  VX_DWORD m_dwResolutionY;
  VX_BYTE m_cFlags;  // bit 2: default pixel value
  bool m_bIsStriped;
  VX_WORD m_wMaxStripeSize;
};

struct VX_JBIG2_REGION_INFO {
  VX_DWORD width;
  VX_DWORD height;
  VX_INT32 x;
  VX_INT32 y;
  VX_BYTE flags;  // bits 0-2: external combination operator
};

#endif  // VX_JBIG2_SEGMENT_H
