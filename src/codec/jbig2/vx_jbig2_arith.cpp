/*
 * Turns arithmetic-coded bytes into single decisions, each steered by an adaptive context that the
 * caller supplies. The constructor primes the code register from the stream, DecodeBit splits the
 * interval and adapts the context, and ByteIn refills the register whenever its bit count runs
 * out. Contexts change as bits are decoded, so they must be used in exactly the order the encoder
 * used them. The decoder moves the caller's stream as it goes, and VX_Jbig2EndArithData then
 * places that stream after the coded data.
 */
#include "vx_jbig2_arith.h"

#include <string.h>

#include "vx/vx_memory.h"

// Probability estimation states, shared with the encoder.
const VX_JBIG2_QE_ENTRY kJbig2QeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

namespace {
const VX_JBIG2_QE_ENTRY* const kQeTable = kJbig2QeTable;
}  // namespace

VX_JBIG2_ARITH_CTX* VX_Jbig2AllocContexts(size_t count) {
  VX_JBIG2_ARITH_CTX* p =
      (VX_JBIG2_ARITH_CTX*)VX_AllocMemoryArray(count ? count : 1, sizeof(VX_JBIG2_ARITH_CTX));
  // A count of 0 still gets one context, so no zero-byte block is requested.
  if (p) memset(p, 0, (count ? count : 1) * sizeof(VX_JBIG2_ARITH_CTX));
  return p;
}

vx_jbig2_arith_decoder::vx_jbig2_arith_decoder(vx_jbig2_bitstream* stream) : m_pStream(stream) {
  m_B = stream->CurByteArith();
  // The register holds the complement of the code bytes, so a 0xFF byte contributes nothing.
  m_C = (VX_DWORD)(m_B ^ 0xFF) << 16;
  ByteIn();
  m_C <<= 7;
  // ByteIn has just set the count to 7 or 8, so the unsigned subtraction can't wrap.
  m_CT -= 7;
  m_A = 0x8000;
}

void vx_jbig2_arith_decoder::ByteIn() {
  if (m_B == 0xFF) {
    // After 0xFF, a byte up to 0x8F is a stuffed one that brings 7 new bits. A larger byte is a
    // marker: the stream stays on the 0xFF and the register is fed zeros from then on, as it is at
    // the end of the data.
    if (m_pStream->HasNextByte() && m_pStream->NextByteArith() <= 0x8F) {
      m_pStream->IncBytePos();
      m_B = m_pStream->CurByteArith();
      m_C = m_C + 0xFE00 - ((VX_DWORD)m_B << 9);
      m_CT = 7;
    } else {
      m_CT = 8;
    }
  } else {
    m_pStream->IncBytePos();
    m_B = m_pStream->CurByteArith();
    m_C = m_C + 0xFF00 - ((VX_DWORD)m_B << 8);
    m_CT = 8;
  }
}

int vx_jbig2_arith_decoder::DecodeBit(VX_JBIG2_ARITH_CTX* cx) {
  const VX_JBIG2_QE_ENTRY& qe = kQeTable[cx->I < 47 ? cx->I : 46];
  int d;
  m_A -= qe.qe;
  if ((m_C >> 16) < m_A) {
    // The interval is still at least 0x8000: no renormalisation, and the context stays as it is.
    if (m_A & 0x8000) return cx->MPS;
    // The likelier symbol must own the larger part, so the meanings swap when the remainder is
    // below qe. Example from a zeroed context with m_A 0x8000: 0x8000 - 0x5601 = 0x29FF, which is
    // smaller than 0x5601, so a code value below it yields 1, MPS flips to 1 and the state becomes
    // 1.
    if (m_A < qe.qe) {
      d = 1 - cx->MPS;
      if (qe.switch_mps) cx->MPS = (VX_BYTE)(1 - cx->MPS);
      cx->I = qe.nlps;
    } else {
      d = cx->MPS;
      cx->I = qe.nmps;
    }
  } else {
    m_C -= m_A << 16;
    if (m_A < qe.qe) {
      d = cx->MPS;
      cx->I = qe.nmps;
    } else {
      d = 1 - cx->MPS;
      if (qe.switch_mps) cx->MPS = (VX_BYTE)(1 - cx->MPS);
      cx->I = qe.nlps;
    }
    m_A = qe.qe;
  }
  // Doubles the interval until bit 15 is set again: 0x29FF takes two shifts, to 0xA7FC.
  do {
    if (m_CT == 0) ByteIn();
    m_A <<= 1;
    m_C <<= 1;
    m_CT--;
  } while (!(m_A & 0x8000));
  return d;
}

void VX_Jbig2EndArithData(vx_jbig2_bitstream* stream) {
  stream->AlignByte();
  // ByteIn stops on the first marker byte, so both marker bytes are still ahead here.
  stream->Skip(2);
}
