// Internal to the foundation sources: the printf-style engine behind
// vx_string::Format and vx_wstring::Format, and the number text of FromFloat.
#ifndef VX_FOUNDATION_FORMAT_H
#define VX_FOUNDATION_FORMAT_H

#include <stdarg.h>

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Growable output with inline room for short texts.
template <class T>
class vx_format_buffer {
 public:
  vx_format_buffer() : m_p(m_Inline), m_nLen(0), m_nCap(kInline) {}
  ~vx_format_buffer() {
    if (m_p != m_Inline) VX_FreeMemory(m_p);
  }
  // Room for `n` more elements at the end; Commit(n) accepts them.
  T* Extend(size_t n) {
    if (n > m_nCap - m_nLen) Grow(n);
    return m_p + m_nLen;
  }
  void Commit(size_t n) { m_nLen += n; }
  void Append(const T* src, size_t n) {
    if (!n) return;
    memcpy(Extend(n), src, n * sizeof(T));
    m_nLen += n;
  }
  void Fill(T value, size_t n) {
    T* dst = Extend(n);
    for (size_t i = 0; i < n; i++) dst[i] = value;
    m_nLen += n;
  }
  void Push(T value) {
    if (m_nLen == m_nCap) Grow(1);
    m_p[m_nLen++] = value;
  }
  const T* Data() const { return m_p; }
  size_t Length() const { return m_nLen; }

 private:
  enum { kInline = 256 };
  vx_format_buffer(const vx_format_buffer&) = delete;
  vx_format_buffer& operator=(const vx_format_buffer&) = delete;
  void Grow(size_t n) {
    // A string holds at most INT_MAX elements.
    VX_ASSERT(n <= 0x7FFFFFFF && m_nLen + n <= 0x7FFFFFFF);
    size_t cap = m_nCap * 2;
    if (cap < m_nLen + n) cap = m_nLen + n;
    T* fresh = static_cast<T*>(VX_AllocMemoryOrAbort(cap * sizeof(T)));
    memcpy(fresh, m_p, m_nLen * sizeof(T));
    if (m_p != m_Inline) VX_FreeMemory(m_p);
    m_p = fresh;
    m_nCap = cap;
  }
  T m_Inline[kInline];
  T* m_p;
  size_t m_nLen;
  size_t m_nCap;
};

typedef vx_format_buffer<char> vx_format_output;
typedef vx_format_buffer<wchar_t> vx_wformat_output;

// Formats into `out` (not terminated). Byte format: %s byte strings, %S/%ls
// wide strings written as UTF-8. Wide format: %s/%ls wide strings, %S/%hs
// byte strings decoded from UTF-8.
void VX_FormatBytes(vx_format_output* out, const char* format, va_list args);
void VX_FormatWide(vx_wformat_output* out, const wchar_t* format, va_list args);

// One step of the UTF-8 decoder: true when `byte` completes a character
// (stored in *code). Lead bytes 0xFE and 0xFF are ignored; a stray
// continuation byte is skipped; a new lead byte abandons an unfinished
// sequence.
struct VX_UTF8DecodeState {
  int nPending = 0;
  VX_DWORD nAccumulator = 0;
};
inline bool VX_UTF8DecodeStep(VX_UTF8DecodeState* st, VX_BYTE byte, VX_DWORD* code) {
  if (byte < 0x80) {
    st->nPending = 0;
    *code = byte;
    return true;
  }
  if (byte >= 0xC0) {
    if (byte <= 0xDF) {
      st->nPending = 1;
      st->nAccumulator = static_cast<VX_DWORD>(byte & 0x1F) << 6;
    } else if (byte <= 0xEF) {
      st->nPending = 2;
      st->nAccumulator = static_cast<VX_DWORD>(byte & 0x0F) << 12;
    } else if (byte <= 0xF7) {
      st->nPending = 3;
      st->nAccumulator = static_cast<VX_DWORD>(byte & 0x07) << 18;
    } else if (byte <= 0xFB) {
      st->nPending = 4;
      st->nAccumulator = static_cast<VX_DWORD>(byte & 0x03) << 24;
    } else if (byte <= 0xFD) {
      st->nPending = 5;
      st->nAccumulator = static_cast<VX_DWORD>(byte & 0x01) << 30;
    }
    return false;
  }
  if (st->nPending == 0) return false;
  st->nPending--;
  st->nAccumulator |= static_cast<VX_DWORD>(byte & 0x3F) << (6 * st->nPending);
  if (st->nPending) return false;
  *code = st->nAccumulator;
  return true;
}

// The text of vx_string::FromFloat into `buf`; returns its length.
int VX_FormatFloat(float value, char* buf, size_t bufSize);

#endif  // VX_FOUNDATION_FORMAT_H
