// Helpers shared by the font engine's sources: big-endian reads, the locks
// and the library context's FreeType lock.
#ifndef VX_FONT_INTERNAL_H
#define VX_FONT_INTERNAL_H

#include <pthread.h>

#include "vx/vx_lock.h"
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

#endif  // VX_FONT_INTERNAL_H
