// Byte and bit cursor over JBIG2 data. Multi-byte fields are big-endian;
// every read checks the end of the data first.
#ifndef VX_JBIG2_BITSTREAM_H
#define VX_JBIG2_BITSTREAM_H

#include "vx/vx_system.h"

class vx_jbig2_bitstream {
 public:
  vx_jbig2_bitstream(const VX_BYTE* data, VX_DWORD length) : m_pData(data), m_nLength(length) {}

  const VX_BYTE* GetData() const { return m_pData; }
  VX_DWORD GetLength() const { return m_nLength; }
  VX_DWORD GetBytePos() const { return m_nBytePos; }
  VX_DWORD GetBitPos() const { return m_nBitPos; }
  // Moves to byte `pos` (at most the length), bit 0.
  void SetBytePos(VX_DWORD pos) {
    m_nBytePos = pos < m_nLength ? pos : m_nLength;
    m_nBitPos = 0;
  }
  // Bit within the current byte (0 = most significant); ignored at the end.
  void SetBitPos(VX_DWORD bit) { m_nBitPos = m_nBytePos < m_nLength ? (bit & 7) : 0; }
  VX_DWORD GetBytesLeft() const { return m_nLength - m_nBytePos; }
  bool AtEnd() const { return m_nBytePos >= m_nLength; }
  // Advances `count` bytes, stopping at the end.
  void Skip(VX_DWORD count) { SetBytePos(count < GetBytesLeft() ? m_nBytePos + count : m_nLength); }
  // Moves to the next byte boundary unless already on one.
  void AlignByte() {
    if (m_nBitPos) {
      m_nBitPos = 0;
      if (m_nBytePos < m_nLength) m_nBytePos++;
    }
  }
  // The byte at the position, or 0xFF past the end (arithmetic data).
  VX_BYTE CurByteArith() const { return m_nBytePos < m_nLength ? m_pData[m_nBytePos] : 0xFF; }
  VX_BYTE NextByteArith() const {
    return m_nBytePos + 1 < m_nLength ? m_pData[m_nBytePos + 1] : 0xFF;
  }
  bool HasNextByte() const { return m_nBytePos + 1 < m_nLength; }
  void IncBytePos() {
    if (m_nBytePos < m_nLength) m_nBytePos++;
  }

  // Byte-aligned reads; false (position unchanged) when bytes are missing.
  bool ReadByte(VX_BYTE* v);
  bool ReadShort(VX_WORD* v);
  bool ReadInteger(VX_DWORD* v);
  // Bit reads, most significant first; `count` at most 32.
  bool Read1Bit(VX_DWORD* v);
  bool ReadNBits(int count, VX_DWORD* v);

 private:
  const VX_BYTE* m_pData;
  VX_DWORD m_nLength;
  VX_DWORD m_nBytePos = 0;
  VX_DWORD m_nBitPos = 0;
};

#endif  // VX_JBIG2_BITSTREAM_H
