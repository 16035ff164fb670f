/*
 * Collects output in memory as bytes, narrow text or wide text, or passes it to a stream writer in
 * blocks. vx_binary_buf owns one heap block; the two text buffers add number formatting and string
 * appends on top of it. Growth goes through Reserve, which may move the block, so pointers into it
 * last only until the next growth. vx_filebuffer_archive is separate: it fills a block of fixed
 * size and writes it out each time it is full. Its destructor drops what is still held, so Flush
 * must be called before.
 */
#include "vx/vx_buffer.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <charconv>
#include <system_error>

#include "vx/vx_stream.h"
#include "vx/vx_string.h"

namespace {

// Smallest automatic growth, in bytes.
const size_t kMinGrowStep = 128;

// True when [p, p + n) lies inside [block, block + size).
bool PointsInto(const void* p, const VX_BYTE* block, size_t size) {
  // The addresses are compared as integers because the language does not define an order between
  // pointers to unrelated objects. Only the address p itself is tested.
  if (!p || !block) return false;
  const VX_UINTPTR a = (VX_UINTPTR)p;
  const VX_UINTPTR b = (VX_UINTPTR)block;
  return a >= b && a < b + size;
}

}  // namespace

// ---------------------------------------------------------------------------
// vx_binary_buf

vx_binary_buf::vx_binary_buf()
    : m_AllocStep(0), m_pBuffer(nullptr), m_DataSize(0), m_AllocSize(0) {}

vx_binary_buf::vx_binary_buf(size_t size)
    : m_AllocStep(0), m_pBuffer(nullptr), m_DataSize(0), m_AllocSize(0) {
  if (size == 0) return;
  m_pBuffer = (VX_LPBYTE)VX_AllocMemory(size);
  // The whole block counts as data at once, though its bytes are not set here. If memory runs out,
  // the buffer is simply left empty.
  if (m_pBuffer) m_DataSize = m_AllocSize = size;
}

vx_binary_buf::~vx_binary_buf() {
  if (m_pBuffer) VX_FreeMemory(m_pBuffer);
}

vx_string vx_binary_buf::GetString() const {
  // The string length is an int, so larger data gives an empty string and not a truncated one.
  if (!m_pBuffer || m_DataSize == 0 || m_DataSize > (size_t)INT_MAX) return vx_string();
  return vx_string((const char*)m_pBuffer, (int)m_DataSize);
}

// Raises the capacity to at least needed and leaves m_DataSize alone. It never shrinks the block,
// and on failure the recorded block and sizes stay in force.
VX_BOOL vx_binary_buf::Reserve(size_t needed) {
  if (needed <= m_AllocSize) return TRUE;
  // At least a quarter of the allocation, so that growth stays geometric even
  // under a small fixed step; the caller's step rounds the size up.
  size_t step = m_AllocSize / 4;
  if (m_AllocStep == 0 && step < kMinGrowStep) step = kMinGrowStep;
  // Step is now above zero, so the remainder below is defined. With no fixed step, 10 bytes in an
  // empty buffer allocate 128, and 1001 bytes with 1000 allocated use a step of 250 and allocate
  // 1250.
  if (m_AllocStep > step) step = m_AllocStep;
  // Round up to a multiple of the step without overflowing.
  const size_t rem = needed % step;
  size_t new_size = needed;
  if (rem) {
    if (needed > SIZE_MAX - (step - rem)) return FALSE;
    new_size = needed + (step - rem);
  }
  VX_LPBYTE p =
      (VX_LPBYTE)(m_pBuffer ? VX_ReallocMemory(m_pBuffer, new_size) : VX_AllocMemory(new_size));
  if (!p) return FALSE;
  m_pBuffer = p;
  m_AllocSize = new_size;
  return TRUE;
}

VX_BOOL vx_binary_buf::ExpandBuf(size_t extra) {
  if (extra > SIZE_MAX - m_DataSize) return FALSE;
  return Reserve(m_DataSize + extra);
}

// Bytes gained by growing are not cleared. The step stays in force for later growth; passing 0
// returns to the automatic one.
VX_BOOL vx_binary_buf::SetSize(size_t size, size_t step) {
  m_AllocStep = step;
  if (!Reserve(size)) return FALSE;
  m_DataSize = size;
  return TRUE;
}

// Reserves room ahead of a run of appends without changing the data size.
VX_BOOL vx_binary_buf::EstimateSize(size_t size, size_t step) {
  m_AllocStep = step;
  return Reserve(size);
}

// With a null buf the data still grows by size bytes, which are left unset.
VX_BOOL vx_binary_buf::AppendBlock(const void* buf, size_t size) {
  if (size == 0) return TRUE;
  if (size > SIZE_MAX - m_DataSize) return FALSE;
  // A source inside our own block moves with it when the block is reallocated.
  const bool own = PointsInto(buf, m_pBuffer, m_AllocSize);
  const size_t own_offset = own ? (size_t)((const VX_BYTE*)buf - m_pBuffer) : 0;
  if (!Reserve(m_DataSize + size)) return FALSE;
  if (buf) memmove(m_pBuffer + m_DataSize, own ? m_pBuffer + own_offset : buf, size);
  m_DataSize += size;
  return TRUE;
}

// Inserts before pos; a pos equal to m_DataSize appends. A null buf opens the gap and leaves old
// bytes in it.
VX_BOOL vx_binary_buf::InsertBlock(size_t pos, const void* buf, size_t size) {
  if (pos > m_DataSize) return FALSE;
  if (size == 0) return TRUE;
  if (size > SIZE_MAX - m_DataSize) return FALSE;
  const bool own = PointsInto(buf, m_pBuffer, m_AllocSize);
  size_t own_offset = own ? (size_t)((const VX_BYTE*)buf - m_pBuffer) : 0;
  if (!Reserve(m_DataSize + size)) return FALSE;
  memmove(m_pBuffer + pos + size, m_pBuffer + pos, m_DataSize - pos);
  if (buf) {
    if (own) {
      // The source may have been part of the bytes that just moved up.
      if (own_offset >= pos) own_offset += size;
      // Take ABCDEF and insert its own BCD at position 2. The tail moves up to position 5, so B is
      // copied from below the gap and CD from position 5, giving ABBCDCDEF.
      if (own_offset < pos && own_offset + size > pos) {
        // It straddled the insertion point: copy the two halves.
        const size_t head = pos - own_offset;
        memmove(m_pBuffer + pos, m_pBuffer + own_offset, head);
        memmove(m_pBuffer + pos + head, m_pBuffer + pos + size, size - head);
      } else {
        memmove(m_pBuffer + pos, m_pBuffer + own_offset, size);
      }
    } else {
      memcpy(m_pBuffer + pos, buf, size);
    }
  }
  m_DataSize += size;
  return TRUE;
}

VX_BOOL vx_binary_buf::AppendByte(VX_BYTE byte, size_t count) {
  if (count == 0) return TRUE;
  if (count > SIZE_MAX - m_DataSize) return FALSE;
  if (!Reserve(m_DataSize + count)) return FALSE;
  memset(m_pBuffer + m_DataSize, byte, count);
  m_DataSize += count;
  return TRUE;
}

void vx_binary_buf::Delete(size_t pos, size_t count) {
  // A range that runs past the end is ignored as a whole, not clipped. Comparing count with the
  // remaining size avoids overflow in pos + count.
  if (pos > m_DataSize || count > m_DataSize - pos) return;
  if (count == 0) return;
  memmove(m_pBuffer + pos, m_pBuffer + pos + count, m_DataSize - pos - count);
  m_DataSize -= count;
}

VX_BOOL vx_binary_buf::CopyBuffer(const void* buf, size_t size) {
  // Both cases empty the buffer but keep its block. A null buf with a nonzero size is reported as
  // a failure.
  if (size == 0 || !buf) {
    m_DataSize = 0;
    return size == 0;
  }
  if (PointsInto(buf, m_pBuffer, m_AllocSize)) {
    // Our own bytes: they fit the block already.
    memmove(m_pBuffer, buf, size);
    m_DataSize = size;
    return TRUE;
  }
  if (!Reserve(size)) return FALSE;
  memcpy(m_pBuffer, buf, size);
  m_DataSize = size;
  return TRUE;
}

// Takes ownership of buf, which must come from the VX allocator because it is later reallocated or
// freed through it. Passing the block already held only resets the sizes.
void vx_binary_buf::SetBuffer(VX_LPBYTE buf, size_t size) {
  if (buf != m_pBuffer && m_pBuffer) VX_FreeMemory(m_pBuffer);
  m_pBuffer = buf;
  m_DataSize = m_AllocSize = buf ? size : 0;
}

// Ownership passes to the caller, who must release the block with VX_FreeMemory. The buffer is
// empty afterwards and can be used again.
VX_LPBYTE vx_binary_buf::DetachBuffer() {
  VX_LPBYTE p = m_pBuffer;
  m_pBuffer = nullptr;
  m_DataSize = m_AllocSize = 0;
  return p;
}

void vx_binary_buf::TakeOver(vx_binary_buf& other) {
  // Without this test the block would be freed and then taken over again.
  if (&other == this) return;
  if (m_pBuffer) VX_FreeMemory(m_pBuffer);
  // The block changes hands without copying. m_AllocStep is not transferred, so each buffer keeps
  // its own growth step.
  m_pBuffer = other.m_pBuffer;
  m_DataSize = other.m_DataSize;
  m_AllocSize = other.m_AllocSize;
  other.m_pBuffer = nullptr;
  other.m_DataSize = other.m_AllocSize = 0;
}

// ---------------------------------------------------------------------------
// vx_bytetext_buf

namespace {

// Number texts: "0" for either zero, else six decimals. Infinities and NaN
// have no number syntax in the files we write ("inf" would corrupt the
// object around it), so they are written as 0 too. to_chars gives the
// digits "%f" gives (exact, ties to even) several times faster, and never
// the locale's decimal comma: content streams are full of these numbers.
// The longest text, DBL_MAX, has 309 integer digits.
constexpr size_t kFloatTextSize = 320;
size_t FormatFloat(double value, char (&out)[kFloatTextSize]) {
  if (value == 0 || !isfinite(value)) {
    out[0] = '0';
    return 1;
  }
  // A sign, 309 digits, the point and six decimals make 317 characters, so the array is large
  // enough. No terminator is written; callers use the returned length.
  std::to_chars_result made =
      std::to_chars(out, out + kFloatTextSize, value, std::chars_format::fixed, 6);
  VX_ASSERT(made.ec == std::errc());
  return made.ec == std::errc() ? (size_t)(made.ptr - out) : 0;
}

}  // namespace

vx_bytetext_buf& vx_bytetext_buf::operator=(const char* str) {
  // A null str counts as empty text. str may point into this buffer, since CopyBuffer handles its
  // own bytes.
  CopyBuffer(str, str ? strlen(str) : 0);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator=(const vx_stringc& str) {
  CopyBuffer(str.GetPtr(), (size_t)(str.GetLength() > 0 ? str.GetLength() : 0));
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator=(const vx_string& str) {
  CopyBuffer(str.c_str(), (size_t)(str.GetLength() > 0 ? str.GetLength() : 0));
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(int value) {
  char text[32];
  // 64-bit integers need at most 20 characters with the sign, so 32 bytes hold the text of each
  // integer overload and n is its full length.
  const int n = snprintf(text, sizeof text, "%d", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(unsigned int value) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%u", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(long value) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%ld", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(unsigned long value) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%lu", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(long long value) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%lld", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(unsigned long long value) {
  char text[32];
  const int n = snprintf(text, sizeof text, "%llu", value);
  AppendBlock(text, (size_t)n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(float value) { return *this << (double)value; }

// 1.5 is appended as 1.500000, with its trailing zeros, while zero is the single digit 0.
vx_bytetext_buf& vx_bytetext_buf::operator<<(double value) {
  char text[kFloatTextSize];
  const size_t n = FormatFloat(value, text);
  if (n) AppendBlock(text, n);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(char ch) {
  AppendByte((VX_BYTE)ch);
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(const char* str) {
  if (str) AppendBlock(str, strlen(str));
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(const vx_stringc& str) {
  if (str.GetLength() > 0) AppendBlock(str.GetPtr(), (size_t)str.GetLength());
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(const vx_string& str) {
  if (str.GetLength() > 0) AppendBlock(str.c_str(), (size_t)str.GetLength());
  return *this;
}

vx_bytetext_buf& vx_bytetext_buf::operator<<(const vx_bytetext_buf& other) {
  // Appending a buffer to itself doubles the text: the size is passed by value, and AppendBlock
  // finds the source again if the block moves.
  AppendBlock(other.m_pBuffer, other.m_DataSize);
  return *this;
}

// ---------------------------------------------------------------------------
// vx_widetext_buf

VX_BOOL vx_widetext_buf::AppendWide(const wchar_t* str, size_t count) {
  if (count == 0) return TRUE;
  // Counts here are in characters but the buffer's sizes are in bytes; this test keeps the product
  // from wrapping.
  if (count > SIZE_MAX / sizeof(wchar_t)) return FALSE;
  return AppendBlock(str, count * sizeof(wchar_t));
}

vx_widetext_buf& vx_widetext_buf::operator=(const wchar_t* str) {
  VX_ASSERT(str != nullptr);
  Clear();
  AppendWide(str, wcslen(str));
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator=(const vx_wstring& str) {
  Clear();
  if (str.GetLength() > 0) AppendWide(str.c_str(), (size_t)str.GetLength());
  return *this;
}

VX_BOOL vx_widetext_buf::AppendChar(wchar_t ch) {
  if (!ExpandBuf(sizeof(wchar_t))) return FALSE;
  VX_ASSERT(m_pBuffer != nullptr);
  // Copied as bytes, because the position in a byte buffer need not be aligned for wchar_t.
  memcpy(m_pBuffer + m_DataSize, &ch, sizeof ch);
  m_DataSize += sizeof ch;
  return TRUE;
}

namespace {

// Widens ASCII number text.
void AppendAscii(vx_widetext_buf& buf, const char* text, int n) {
  // The step through unsigned char keeps a byte above 127 from turning into a negative value.
  for (int i = 0; i < n; ++i) buf.AppendChar((wchar_t)(unsigned char)text[i]);
}

}  // namespace

vx_widetext_buf& vx_widetext_buf::operator<<(int value) {
  char text[32];
  AppendAscii(*this, text, snprintf(text, sizeof text, "%d", value));
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(unsigned int value) {
  char text[32];
  AppendAscii(*this, text, snprintf(text, sizeof text, "%u", value));
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(float value) { return *this << (double)value; }

vx_widetext_buf& vx_widetext_buf::operator<<(double value) {
  // Formatted by the narrow buffer first, so both kinds of text show the same digits.
  vx_bytetext_buf text;
  text << value;
  AppendAscii(*this, text.GetCStr(), text.GetLength());
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(wchar_t ch) {
  AppendChar(ch);
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(const wchar_t* str) {
  // Null is a caller error here, whereas the narrow version skips it.
  VX_ASSERT(str != nullptr);
  AppendWide(str, wcslen(str));
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(const vx_wstring& str) {
  if (str.GetLength() > 0) AppendWide(str.c_str(), (size_t)str.GetLength());
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(const vx_wstringc& str) {
  if (str.GetLength() > 0) AppendWide(str.GetPtr(), (size_t)str.GetLength());
  return *this;
}

vx_widetext_buf& vx_widetext_buf::operator<<(const vx_widetext_buf& other) {
  AppendBlock(other.m_pBuffer, other.m_DataSize);
  return *this;
}

vx_wstring vx_widetext_buf::GetWideString() const {
  // The division leaves out any trailing bytes that do not make a whole character.
  const size_t count = m_DataSize / sizeof(wchar_t);
  if (!m_pBuffer || count == 0 || count > (size_t)INT_MAX) return vx_wstring();
  return vx_wstring((const wchar_t*)m_pBuffer, (int)count);
}

// ---------------------------------------------------------------------------
// vx_filebuffer_archive

vx_filebuffer_archive::vx_filebuffer_archive(int buffer_size)
    : m_BufSize(buffer_size),
      m_pBuffer(nullptr),
      m_Used(0),
      m_pWriter(nullptr),
      m_bOwnsWriter(FALSE) {}

vx_filebuffer_archive::~vx_filebuffer_archive() { Clear(); }

// A borrowed writer is only forgotten, an owned one is deleted. Bytes held in m_pBuffer are not
// written first.
void vx_filebuffer_archive::ReleaseWriter() {
  if (m_pWriter && m_bOwnsWriter) delete m_pWriter;
  m_pWriter = nullptr;
  m_bOwnsWriter = FALSE;
}

// Without take_over the caller must keep the writer alive while it is attached. Bytes still held
// go to the new writer, so call Flush before switching.
VX_BOOL vx_filebuffer_archive::AttachFile(vxi_stream_writer* writer, VX_BOOL take_over) {
  if (!writer) return FALSE;
  // Re-attaching the writer we hold only changes who owns it.
  if (writer != m_pWriter) ReleaseWriter();
  m_pWriter = writer;
  m_bOwnsWriter = take_over ? TRUE : FALSE;
  return TRUE;
}

VX_BOOL vx_filebuffer_archive::AttachFile(const wchar_t* path) {
  if (!path) return FALSE;
  // The old writer is let go before the new file is opened, so a failure leaves the archive with
  // no writer.
  ReleaseWriter();
  m_pWriter = vxi_stream_writer::CreateFileStreamWriter(path);
  if (!m_pWriter) return FALSE;
  m_bOwnsWriter = TRUE;
  return TRUE;
}

VX_BOOL vx_filebuffer_archive::AttachFile(const char* path) {
  if (!path) return FALSE;
  ReleaseWriter();
  m_pWriter = vxi_stream_writer::CreateFileStreamWriter(path);
  if (!m_pWriter) return FALSE;
  m_bOwnsWriter = TRUE;
  return TRUE;
}

// Returns size, 0 when there is nothing to add, or -1 on failure. After a failed write the rest of
// the input is not taken in, though earlier parts may already be written.
int vx_filebuffer_archive::AppendBlock(const void* buf, size_t size) {
  if (!buf || size == 0) return 0;
  if (size > (size_t)INT_MAX) return -1;
  // The block is allocated on first use and kept until Clear.
  if (!m_pBuffer) {
    if (m_BufSize <= 0) return -1;
    m_pBuffer = (VX_LPBYTE)VX_AllocMemory((size_t)m_BufSize);
    if (!m_pBuffer) return -1;
    m_Used = 0;
  }
  const VX_BYTE* src = (const VX_BYTE*)buf;
  size_t left = size;
  while (left) {
    // m_Used is below m_BufSize on each pass, so n is at least 1 and the loop ends. With a buffer
    // of 8 holding 6 bytes, adding 5 copies 2, writes all 8 and leaves 3 held.
    size_t n = (size_t)(m_BufSize - m_Used);
    if (n > left) n = left;
    memcpy(m_pBuffer + m_Used, src, n);
    m_Used += (int)n;
    src += n;
    left -= n;
    if (m_Used == m_BufSize) {
      // A full buffer is written whole; with nowhere to go it is lost, and
      // the caller hears of it.
      const VX_BOOL ok = m_pWriter && m_pWriter->Write(m_pBuffer, m_BufSize);
      m_Used = 0;
      if (!ok) return -1;
    }
  }
  return (int)size;
}

int vx_filebuffer_archive::AppendByte(VX_BYTE byte) { return AppendBlock(&byte, 1); }

// Appends the value as decimal text, not as four raw bytes; the longest is ten digits.
int vx_filebuffer_archive::AppendDWord(VX_DWORD value) {
  char text[16];
  const int n = snprintf(text, sizeof text, "%u", (unsigned)value);
  return AppendBlock(text, (size_t)n);
}

int vx_filebuffer_archive::AppendString(const vx_stringc& str) {
  if (str.GetLength() <= 0) return 0;
  return AppendBlock(str.GetPtr(), (size_t)str.GetLength());
}

VX_BOOL vx_filebuffer_archive::Flush() {
  // Even with nothing held here, blocks written earlier may still wait inside the writer.
  if (m_Used == 0) return m_pWriter ? m_pWriter->Flush() : TRUE;
  if (!m_pWriter) {
    m_Used = 0;
    return FALSE;
  }
  VX_BOOL ok = m_pWriter->Write(m_pBuffer, m_Used);
  // The held bytes are given up whether or not the write succeeded, so a second Flush does not
  // send them again.
  m_Used = 0;
  // Buffered file output can still fail when it reaches the disk.
  if (!m_pWriter->Flush()) ok = FALSE;
  return ok;
}

// Writes past the block, straight to the writer. Held bytes are not sent first, so call Flush
// before it when the order matters.
VX_BOOL vx_filebuffer_archive::DoWork(const void* buf, size_t size) {
  if (!m_pWriter) return FALSE;
  if (!buf || size == 0) return TRUE;
  if (size > (size_t)INT_MAX) return FALSE;
  return m_pWriter->Write(buf, (int)size);
}

// Drops held bytes without writing them. The archive can be attached and used again afterwards.
void vx_filebuffer_archive::Clear() {
  ReleaseWriter();
  m_Used = 0;
  if (m_pBuffer) VX_FreeMemory(m_pBuffer);
  m_pBuffer = nullptr;
}
