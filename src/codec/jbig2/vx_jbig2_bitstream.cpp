/*
 * Fetches big-endian integers and single bits from memory, checking the remaining length before
 * the cursor moves. The byte reads ignore the bit position, so after bit reads the caller has to
 * call AlignByte first.
 */
#include "vx_jbig2_bitstream.h"

bool vx_jbig2_bitstream::ReadByte(VX_BYTE* v) {
  if (GetBytesLeft() < 1) return false;
  *v = m_pData[m_nBytePos++];
  return true;
}

bool vx_jbig2_bitstream::ReadShort(VX_WORD* v) {
  if (GetBytesLeft() < 2) return false;
  *v = (VX_WORD)(m_pData[m_nBytePos] << 8 | m_pData[m_nBytePos + 1]);
  m_nBytePos += 2;
  return true;
}

bool vx_jbig2_bitstream::ReadInteger(VX_DWORD* v) {
  if (GetBytesLeft() < 4) return false;
  const VX_BYTE* p = m_pData + m_nBytePos;
  *v = (VX_DWORD)p[0] << 24 | (VX_DWORD)p[1] << 16 | (VX_DWORD)p[2] << 8 | p[3];
  m_nBytePos += 4;
  return true;
}

bool vx_jbig2_bitstream::Read1Bit(VX_DWORD* v) {
  if (m_nBytePos >= m_nLength) return false;
  *v = (m_pData[m_nBytePos] >> (7 - m_nBitPos)) & 1;
  if (++m_nBitPos == 8) {
    m_nBitPos = 0;
    m_nBytePos++;
  }
  return true;
}

bool vx_jbig2_bitstream::ReadNBits(int count, VX_DWORD* v) {
  if (count < 0 || count > 32) return false;
  // Computed in 64 bits because the byte count times 8 can exceed 32. Example: 2 bytes left at bit
  // 3 leave 13 bits, so a read of 14 fails before anything is consumed.
  const VX_UINT64 left = (VX_UINT64)GetBytesLeft() * 8 - m_nBitPos;
  if ((VX_UINT64)count > left) return false;
  VX_DWORD r = 0;
  for (int i = 0; i < count; i++) {
    VX_DWORD bit;
    Read1Bit(&bit);
    r = (r << 1) | bit;
  }
  *v = r;
  return true;
}
