// Helpers shared by the font engine's sources: big-endian reads, the locks
// and the library context's FreeType lock.
#ifndef VX_FONT_INTERNAL_H
#define VX_FONT_INTERNAL_H

#include <ft2build.h>
#include <pthread.h>
#include FT_FREETYPE_H

#include "vx/vx_identity.h"
#include "vx/vx_lock.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

inline VX_DWORD VX_ReadBE32(const VX_BYTE* p) {
  return ((VX_DWORD)p[0] << 24) | ((VX_DWORD)p[1] << 16) | ((VX_DWORD)p[2] << 8) | p[3];
}
inline VX_WORD VX_ReadBE16(const VX_BYTE* p) { return (VX_WORD)((p[0] << 8) | p[1]); }

// Gives a face just opened its identity, kept in the field FreeType leaves
// to its clients. The glyph caches key faces by it: a face closed and
// another opened at its address must not find the old face's glyphs.
inline void VX_SetFaceIdentity(FT_Face face) {
  face->generic.data = (void*)(uintptr_t)VX_NewIdentity();
}
// The face's identity; its address for a face opened elsewhere.
inline uint64_t VX_GetFaceIdentity(FT_Face face) {
  return face->generic.data ? (uint64_t)(uintptr_t)face->generic.data : (uint64_t)(uintptr_t)face;
}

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
