// Fuzz entry point: JBIG2 decoding of arbitrary data. The first byte picks
// the organisation, the second how many of the following bytes are global
// segments; the page is decoded into a fixed 64 x 64 buffer.
#include <stddef.h>
#include <stdint.h>

#include "vx/vx_jbig2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int organisation = data[0] & 3;
  size_t global_size = data[1];
  data += 2;
  size -= 2;
  if (global_size > size) global_size = size;
  VX_BYTE rows[64 * 8];
  VX_Jbig2DecodeFirstPage(global_size ? data : nullptr, (VX_DWORD)global_size, data + global_size,
                          (VX_DWORD)(size - global_size), organisation, rows, 64, 64, 8);
  return 0;
}
