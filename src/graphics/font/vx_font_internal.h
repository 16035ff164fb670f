// Helpers shared by the font engine's sources: big-endian reads, the locks
// and the library context's FreeType lock.
#ifndef VX_FONT_INTERNAL_H
#define VX_FONT_INTERNAL_H

#include <pthread.h>

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

inline VX_DWORD VX_ReadBE32(const VX_BYTE* p) {
  return ((VX_DWORD)p[0] << 24) | ((VX_DWORD)p[1] << 16) | ((VX_DWORD)p[2] << 8) | p[3];
}
inline VX_WORD VX_ReadBE16(const VX_BYTE* p) { return (VX_WORD)((p[0] << 8) | p[1]); }

// A recursive pthread mutex.
class vx_recursive_mutex {
 public:
  vx_recursive_mutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~vx_recursive_mutex() { pthread_mutex_destroy(&m_Mutex); }
  void Lock() { pthread_mutex_lock(&m_Mutex); }
  void Unlock() { pthread_mutex_unlock(&m_Mutex); }
  vx_recursive_mutex(const vx_recursive_mutex&) = delete;
  vx_recursive_mutex& operator=(const vx_recursive_mutex&) = delete;

 private:
  pthread_mutex_t m_Mutex;
};

class vx_mutex_lock {
 public:
  explicit vx_mutex_lock(vx_recursive_mutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
  ~vx_mutex_lock() { m_Mutex.Unlock(); }
  vx_mutex_lock(const vx_mutex_lock&) = delete;
  vx_mutex_lock& operator=(const vx_mutex_lock&) = delete;

 private:
  vx_recursive_mutex& m_Mutex;
};

// Holds the current library context's lock, which guards every FreeType
// call (the library and the cached faces are shared process-wide). Without
// a context there is nothing to share and nothing is locked.
class vx_context_lock {
 public:
  vx_context_lock() : m_pContext(vx_context::Get()) {
    if (m_pContext) m_pContext->Lock();
  }
  ~vx_context_lock() {
    if (m_pContext) m_pContext->Unlock();
  }
  vx_context_lock(const vx_context_lock&) = delete;
  vx_context_lock& operator=(const vx_context_lock&) = delete;

 private:
  vx_context* m_pContext;
};

#endif  // VX_FONT_INTERNAL_H
