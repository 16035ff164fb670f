// Huffman tables of JBIG2 integer coding: the fifteen standard tables and
// tables coded in table segments, with the value decoder.
#ifndef VX_JBIG2_HUFFMAN_H
#define VX_JBIG2_HUFFMAN_H

#include <vector>

#include "vx/vx_memory.h"
#include "vx_jbig2_bitstream.h"

// One line of a table: prefix length (0 = no code), range length, range low.
struct VX_JBIG2_TABLE_LINE {
  int PREFLEN;
  int RANGELEN;
  int RANGELOW;
};

// A symbol-ID code of a text region: its length and value.
struct VX_JBIG2_HUFFMAN_CODE {
  int codelen;
  int code;
};

// The standard table B.`n` (1 to 15); null for other numbers.
const VX_JBIG2_TABLE_LINE* VX_Jbig2StandardTable(int n, int* count, int* htoob);

// Canonical prefix code assignment: lines with length 0 get no code. False
// when a length is negative or above 32.
bool VX_Jbig2AssignCodes(int* codes, const int* lengths, int count);
bool VX_Jbig2AssignCodes(VX_JBIG2_HUFFMAN_CODE* codes, int count);

class vx_jbig2_huffman_table : public vx_object {
 public:
  // From lines as stored (the lower-range line second to last, or third to
  // last with an out-of-band line).
  vx_jbig2_huffman_table(const VX_JBIG2_TABLE_LINE* lines, int count, bool htoob);
  // From a table segment's data at the stream position; IsOK tells whether
  // it was built.
  explicit vx_jbig2_huffman_table(vx_jbig2_bitstream* stream);

  bool IsOK() const { return m_bOK; }
  bool IsHTOOB() const { return m_bHTOOB; }
  int Size() const { return (int)m_Codes.size(); }
  VX_INT64 GetCode(int i) const { return m_Codes[i]; }
  int GetPrefixLength(int i) const { return m_PrefLen[i]; }
  int GetRangeLength(int i) const { return m_RangeLen[i]; }
  int GetRangeLow(int i) const { return m_RangeLow[i]; }

 private:
  bool ParseFromCodedBuffer(vx_jbig2_bitstream* stream);
  void AddLine(int preflen, int rangelen, int rangelow);

  bool m_bHTOOB = false;
  std::vector<VX_INT64> m_Codes;
  std::vector<int> m_PrefLen;
  std::vector<int> m_RangeLen;
  std::vector<int> m_RangeLow;
  bool m_bOK = false;
};

class vx_jbig2_huffman_decoder {
 public:
  explicit vx_jbig2_huffman_decoder(vx_jbig2_bitstream* stream) : m_pStream(stream) {}
  // 0 with the value, 1 for out-of-band, -1 when the data ends or the value
  // does not fit an int.
  int DecodeAValue(const vx_jbig2_huffman_table* table, int* value);

 private:
  vx_jbig2_bitstream* m_pStream;
};

#endif  // VX_JBIG2_HUFFMAN_H
