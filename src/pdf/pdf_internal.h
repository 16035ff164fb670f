// Small helpers shared by the sources of the PDF object layer.
#ifndef PDF_INTERNAL_H
#define PDF_INTERNAL_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

namespace pdfi {

inline const unsigned char* Bytes(const vx_stringc& s) { return s.GetPtr(); }
inline int Len(const vx_stringc& s) { return s.GetLength(); }
inline vx_stringc View(const void* p, int len) { return vx_stringc((const char*)p, len); }

// A growable scratch byte block allocated through the memory manager. Used to
// build strings whose final size is not known in advance.
class bytes {
 public:
  bytes() = default;
  bytes(const bytes&) = delete;
  bytes& operator=(const bytes&) = delete;
  ~bytes() {
    if (m_p) VX_FreeMemory(m_p);
  }
  bool reserve(size_t n) {
    if (n <= m_cap) return true;
    size_t cap = m_cap ? m_cap : 32;
    while (cap < n) {
      if (cap > ((size_t)1 << 40)) return false;
      cap *= 2;
    }
    void* p = VX_ReallocMemory(m_p, cap);
    if (!p) return false;
    m_p = (unsigned char*)p;
    m_cap = cap;
    return true;
  }
  void push(unsigned char c) {
    if (m_len == m_cap && !reserve(m_len + 1)) return;
    m_p[m_len++] = c;
  }
  void append(const void* src, size_t n) {
    if (!n || !reserve(m_len + n)) return;
    memcpy(m_p + m_len, src, n);
    m_len += n;
  }
  void append(const char* s) { append(s, strlen(s)); }
  unsigned char* data() const { return m_p; }
  size_t size() const { return m_len; }
  void clear() { m_len = 0; }
  vx_string str() const { return m_len ? vx_string((const char*)m_p, (int)m_len) : vx_string(); }

 private:
  unsigned char* m_p = nullptr;
  size_t m_len = 0;
  size_t m_cap = 0;
};

}  // namespace pdfi

#endif  // PDF_INTERNAL_H
