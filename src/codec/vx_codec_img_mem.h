// Allocation used by the image codecs. Buffers handed to callers come from
// the core allocator; callers release them with VX_FreeMemory.
#ifndef VX_CODEC_IMG_MEM_H
#define VX_CODEC_IMG_MEM_H

#include "vx/vx_memory.h"

inline void* VXC_Alloc(size_t size) { return VX_AllocMemory(size ? size : 1); }
inline void* VXC_Realloc(void* p, size_t size) { return VX_ReallocMemory(p, size ? size : 1); }
inline void VXC_Free(void* p) {
  if (p) VX_FreeMemory(p);
}

#endif
