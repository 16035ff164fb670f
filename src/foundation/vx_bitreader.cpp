/*
 * Reads bits, bytes and big-endian numbers from a stream source through a small cache. Init must
 * come first and makes the source's current position offset 0. The read position is m_BytePos plus
 * m_BitPos, with bits taken from the top of each byte down. LoadByte refills the cache for the
 * other reads, while ReadBuf goes straight to the source. Byte reads ignore m_BitPos, so call
 * AlignByte first after reading part of a byte.
 */
#include <limits.h>

#include "vx/vx_stream.h"

vx_bitstream::vx_bitstream()
    : m_pSource(nullptr),
      m_Start(0),
      m_Size(0),
      m_BytePos(0),
      m_BitPos(0),
      m_CacheStart(0),
      m_CacheSize(kCacheSize),
      m_CacheValid(0) {
  memset(m_Cache, 0, sizeof m_Cache);
}

VX_BOOL vx_bitstream::Init(vxi_stream_reader* source) {
  if (!source) return FALSE;
  m_pSource = source;
  const int pos = source->GetPos();
  const int size = source->GetSize();
  m_Start = pos > 0 ? (size_t)pos : 0;
  // A source positioned past its end leaves nothing to read.
  m_Size = size > 0 && (size_t)size > m_Start ? (size_t)size - m_Start : 0;
  m_BytePos = m_BitPos = 0;
  m_CacheStart = 0;
  m_CacheValid = 0;
  // A failed fill is not fatal: the next read refills and reports.
  unsigned char first;
  if (m_Size) LoadByte(0, &first);
  return TRUE;
}

VX_BOOL vx_bitstream::LoadByte(size_t pos, unsigned char* byte) {
  if (!m_pSource || pos >= m_Size) return FALSE;
  if (pos < m_CacheStart || pos - m_CacheStart >= m_CacheValid) {
    // Emptied before the source is touched, so a failed read cannot leave half-replaced bytes that
    // count as valid.
    m_CacheValid = 0;
    size_t want = m_Size - pos;
    if (want > m_CacheSize) want = m_CacheSize;
    // m_Start + m_Size never exceeds the source's int size.
    if (!m_pSource->SeekPos((int)(m_Start + pos))) return FALSE;
    if (!m_pSource->Read(m_Cache, (int)want)) return FALSE;
    m_CacheStart = pos;
    m_CacheValid = want;
  }
  *byte = m_Cache[pos - m_CacheStart];
  return TRUE;
}

VX_BOOL vx_bitstream::ReadBit(int* bit) {
  unsigned char byte;
  if (!LoadByte(m_BytePos, &byte)) return FALSE;
  *bit = (byte >> (7 - m_BitPos)) & 1;
  if (++m_BitPos == 8) {
    m_BitPos = 0;
    ++m_BytePos;
  }
  return TRUE;
}

VX_BOOL vx_bitstream::ReadBits(unsigned long count, unsigned* result) {
  unsigned value = 0;
  *result = 0;
  // At the end of the data even a count of zero fails.
  if (m_BytePos >= m_Size) return FALSE;
  // Whole runs of bits from one byte at a time.
  while (count) {
    unsigned char byte;
    if (!LoadByte(m_BytePos, &byte)) {
      *result = value;
      return FALSE;
    }
    const size_t avail = 8 - m_BitPos;
    const size_t take = count < avail ? (size_t)count : avail;
    // Reading 5 bits at m_BitPos 6 takes the low 2 bits of this byte, then the top 3 of the next.
    const unsigned bits = ((unsigned)byte >> (avail - take)) & ((1u << take) - 1);
    value = (value << take) | bits;
    m_BitPos += take;
    count -= take;
    if (m_BitPos == 8) {
      m_BitPos = 0;
      ++m_BytePos;
    }
  }
  *result = value;
  return TRUE;
}

VX_BOOL vx_bitstream::GetByte(unsigned char* byte) { return LoadByte(m_BytePos, byte); }

VX_BOOL vx_bitstream::ReadByte(unsigned char* byte) {
  if (!LoadByte(m_BytePos, byte)) return FALSE;
  ++m_BytePos;
  return TRUE;
}

VX_BOOL vx_bitstream::ReadShort(unsigned short* value) {
  unsigned char b0, b1;
  if (!ReadByte(&b0) || !ReadByte(&b1)) return FALSE;
  *value = (unsigned short)((b0 << 8) | b1);
  return TRUE;
}

VX_BOOL vx_bitstream::ReadInteger(unsigned* value) {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char b;
    if (!ReadByte(&b)) return FALSE;
    v = (v << 8) | b;
  }
  *value = v;
  return TRUE;
}

VX_BOOL vx_bitstream::GetShort(unsigned short* value) {
  const size_t saved = m_BytePos;
  const VX_BOOL ok = ReadShort(value);
  // Restored even when ReadShort fails after its first byte.
  m_BytePos = saved;
  return ok;
}

VX_BOOL vx_bitstream::GetByteAt(unsigned long pos, unsigned char* byte) {
  return LoadByte(pos, byte);
}

VX_BOOL vx_bitstream::ReadBuf(void* buf, unsigned long size) {
  // The end test comes before the subtraction because Align4Byte can move m_BytePos past m_Size,
  // and the difference would wrap.
  if (!m_pSource || m_BytePos >= m_Size || size > m_Size - m_BytePos) return FALSE;
  if (size == 0) return TRUE;
  if (!m_pSource->ReadAt((int)(m_Start + m_BytePos), buf, (int)size)) return FALSE;
  m_BytePos += size;
  return TRUE;
}

void vx_bitstream::AlignByte() {
  if (m_BitPos) {
    m_BitPos = 0;
    ++m_BytePos;
  }
}

void vx_bitstream::Align4Byte() {
  AlignByte();
  // Rounds relative to the stream's own start, not the source's: 5 becomes 8, and 8 stays.
  m_BytePos = (m_BytePos + 3) & ~(size_t)3;
}

void vx_bitstream::Rewind() { m_BytePos = m_BitPos = 0; }
