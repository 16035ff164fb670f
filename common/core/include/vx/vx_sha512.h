// SHA-384 and SHA-512 digests (FIPS 180-4), in the style of the other
// digests of the core library: plain functions over a caller-held context.
#ifndef VX_SHA512_H
#define VX_SHA512_H

#include <stddef.h>
#include <stdint.h>

#include "vx/vx_system.h"

struct VX_SHA512_CONTEXT {
  uint64_t state[8];
  uint64_t total[2];  // byte count, low word first
  VX_BYTE buffer[128];
};

#ifdef __cplusplus
extern "C" {
#endif

void VX_SHA384Start(void* context);
void VX_SHA384Update(void* context, const VX_BYTE* data, size_t size);
void VX_SHA384Finish(void* context, VX_BYTE digest[48]);
void VX_SHA384Generate(const VX_BYTE* data, size_t size, VX_BYTE digest[48]);

void VX_SHA512Start(void* context);
void VX_SHA512Update(void* context, const VX_BYTE* data, size_t size);
void VX_SHA512Finish(void* context, VX_BYTE digest[64]);
void VX_SHA512Generate(const VX_BYTE* data, size_t size, VX_BYTE digest[64]);

#ifdef __cplusplus
}
#endif

#endif  // VX_SHA512_H
