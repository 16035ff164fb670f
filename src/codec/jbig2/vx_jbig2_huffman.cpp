// Huffman table construction, table segments and value decoding.
#include "vx_jbig2_huffman.h"

#include <limits.h>

namespace {

// Longest prefix and range fields a table may have: codes and offsets are
// read into 32 bits.
constexpr int kMaxFieldBits = 32;

// Canonical code assignment over 64-bit codes. False for lengths outside
// 0..kMaxFieldBits.
bool AssignCanonical(const int* lengths, int count, VX_INT64* codes) {
  // Shorter codes come first, and equal lengths are numbered in line order. Lengths {1, 2, 3, 3}
  // give first codes 0, (0+1)<<1 = 2 and (2+1)<<1 = 6, hence the codes 0, 10, 110 and 111.
  int lenmax = 0;
  for (int i = 0; i < count; i++) {
    if (lengths[i] < 0 || lengths[i] > kMaxFieldBits) return false;
    if (lengths[i] > lenmax) lenmax = lengths[i];
  }
  VX_INT64 lencount[kMaxFieldBits + 1] = {0};
  for (int i = 0; i < count; i++) lencount[lengths[i]]++;
  // Lines without a code must not push up the first code of length 1.
  lencount[0] = 0;
  VX_INT64 firstcode = 0;
  for (int curlen = 1; curlen <= lenmax; curlen++) {
    firstcode = (firstcode + lencount[curlen - 1]) << 1;
    VX_INT64 curcode = firstcode;
    for (int i = 0; i < count; i++) {
      if (lengths[i] == curlen) codes[i] = curcode++;
    }
  }
  for (int i = 0; i < count; i++) {
    if (lengths[i] == 0) codes[i] = 0;
  }
  return true;
}

}  // namespace

bool VX_Jbig2AssignCodes(int* codes, const int* lengths, int count) {
  if (count < 0) return false;
  // At least one element, so that data() points at real storage for an empty list as well.
  std::vector<VX_INT64> wide(count ? count : 1);
  for (int i = 0; i < count; i++) {
    // The results are stored as int, and a 32-bit code could exceed INT_MAX. Length 32 is
    // therefore refused here, although tables with 64-bit codes accept it.
    if (lengths[i] > 31) return false;
  }
  if (!AssignCanonical(lengths, count, wide.data())) return false;
  for (int i = 0; i < count; i++) codes[i] = (int)wide[i];
  return true;
}

bool VX_Jbig2AssignCodes(VX_JBIG2_HUFFMAN_CODE* codes, int count) {
  if (count < 0) return false;
  std::vector<int> lengths(count ? count : 1), values(count ? count : 1);
  for (int i = 0; i < count; i++) lengths[i] = codes[i].codelen;
  if (!VX_Jbig2AssignCodes(values.data(), lengths.data(), count)) return false;
  // Reached only on success, so a refused list keeps its old codes.
  for (int i = 0; i < count; i++) codes[i].code = values[i];
  return true;
}

void vx_jbig2_huffman_table::AddLine(int preflen, int rangelen, int rangelow) {
  m_PrefLen.push_back(preflen);
  m_RangeLen.push_back(rangelen);
  m_RangeLow.push_back(rangelow);
  // Placeholder until the codes are assigned; it keeps the four arrays the same length, so one
  // index serves them all.
  m_Codes.push_back(0);
}

vx_jbig2_huffman_table::vx_jbig2_huffman_table(const VX_JBIG2_TABLE_LINE* lines, int count,
                                               bool htoob)
    : m_bHTOOB(htoob) {
  for (int i = 0; i < count; i++) AddLine(lines[i].PREFLEN, lines[i].RANGELEN, lines[i].RANGELOW);
  // Codes depend on all the lengths together, so they are assigned after the last line is added.
  m_bOK = count > 0 && AssignCanonical(m_PrefLen.data(), count, m_Codes.data());
}

vx_jbig2_huffman_table::vx_jbig2_huffman_table(vx_jbig2_bitstream* stream) {
  m_bOK = ParseFromCodedBuffer(stream);
}

bool vx_jbig2_huffman_table::ParseFromCodedBuffer(vx_jbig2_bitstream* stream) {
  VX_BYTE flags;
  VX_DWORD low, high;
  if (!stream->ReadByte(&flags) || !stream->ReadInteger(&low) || !stream->ReadInteger(&high)) {
    return false;
  }
  m_bHTOOB = flags & 1;
  // Both field widths are stored minus one and span 1 to 8 bits. Flags 0x35 give an out-of-band
  // line, 3-bit prefix lengths and 4-bit range lengths.
  const int htps = ((flags >> 1) & 7) + 1;
  const int htrs = ((flags >> 4) & 7) + 1;
  const VX_INT64 htlow = (VX_INT32)low, hthigh = (VX_INT32)high;
  // The lower-range line starts one below HTLOW, which must stay an int.
  if (htlow == INT_MIN) return false;
  // 64 bits wide, since adding a range of up to 2^32 could pass INT_MAX.
  VX_INT64 cur = htlow;
  do {
    VX_DWORD preflen, rangelen;
    if (!stream->ReadNBits(htps, &preflen) || !stream->ReadNBits(htrs, &rangelen)) return false;
    // A range wider than 32 bits cannot be read, and 2^RANGELEN would
    // overflow: such a table is refused.
    if (rangelen > (VX_DWORD)kMaxFieldBits || preflen > (VX_DWORD)kMaxFieldBits) return false;
    AddLine((int)preflen, (int)rangelen, (int)cur);
    // Each line starts where the previous range ends. From 0 to a high bound of 10 with two range
    // lengths of 3, lines start at 0 and 8, and the loop stops at 16. One line is read even if the
    // bounds are equal or reversed.
    cur += (VX_INT64)1 << rangelen;
  } while (cur < hthigh);
  VX_DWORD preflen;
  if (!stream->ReadNBits(htps, &preflen) || preflen > (VX_DWORD)kMaxFieldBits) return false;
  // The decoder finds the special lines by position, so the order must stay lower range, upper
  // range, then out-of-band.
  AddLine((int)preflen, 32, (int)(htlow - 1));
  if (!stream->ReadNBits(htps, &preflen) || preflen > (VX_DWORD)kMaxFieldBits) return false;
  AddLine((int)preflen, 32, (int)hthigh);
  if (m_bHTOOB) {
    if (!stream->ReadNBits(htps, &preflen) || preflen > (VX_DWORD)kMaxFieldBits) return false;
    AddLine((int)preflen, 0, 0);
  }
  return AssignCanonical(m_PrefLen.data(), Size(), m_Codes.data());
}

int vx_jbig2_huffman_decoder::DecodeAValue(const vx_jbig2_huffman_table* table, int* value) {
  if (m_pStream->AtEnd()) return -1;
  const int n = table->Size();
  // Index of the lower-range line, counted from the end: an out-of-band line, when there is one,
  // follows the upper-range line.
  const int lower = n - (table->IsHTOOB() ? 3 : 2);
  VX_INT64 code = 0;
  // No code is longer than 32 bits: a longer run of bits matches nothing.
  for (int nbits = 1; nbits <= kMaxFieldBits; nbits++) {
    VX_DWORD bit;
    if (!m_pStream->Read1Bit(&bit)) return -1;
    code = (code << 1) | bit;
    for (int i = 0; i < n; i++) {
      // The length must match as well as the value, because 0 and 00 are equal as numbers. It also
      // passes over lines of length 0, which have no code.
      if (table->GetPrefixLength(i) != nbits || table->GetCode(i) != code) continue;
      // Out-of-band carries no offset bits, and *value is left untouched.
      if (table->IsHTOOB() && i == n - 1) return 1;
      VX_DWORD offset = 0;
      const int rangelen = table->GetRangeLength(i);
      for (int b = 0; b < rangelen; b++) {
        VX_DWORD rb;
        if (!m_pStream->Read1Bit(&rb)) break;
        offset = (offset << 1) | rb;
      }
      // The lower-range line counts downward: a range low of -1 with offset 5 gives -6. Other
      // lines add the offset.
      const VX_INT64 v = i == lower ? (VX_INT64)table->GetRangeLow(i) - offset
                                    : (VX_INT64)table->GetRangeLow(i) + offset;
      // Values beyond an int are not representable by the callers.
      if (v < INT_MIN || v > INT_MAX) return -1;
      *value = (int)v;
      return 0;
    }
  }
  return -1;
}
