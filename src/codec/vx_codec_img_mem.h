// Allocation used by the image codecs for buffers they hand to callers.
// Callers release such buffers with VX_FreeMemory.
#ifndef VX_CODEC_IMG_MEM_H
#define VX_CODEC_IMG_MEM_H

#include <stdlib.h>

inline void* VXC_Alloc(size_t size) { return malloc(size ? size : 1); }
inline void* VXC_Realloc(void* p, size_t size) { return realloc(p, size ? size : 1); }
inline void VXC_Free(void* p) { free(p); }

#endif
