// Fuzz entry point: CCITT fax decoding of arbitrary data with parameters
// taken from the first bytes.
#include <stddef.h>
#include <stdint.h>

#include "vx/vx_fax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int columns = 1 + (data[0] | (data[1] & 0x0F) << 8);
  const int K = (int)(data[2] & 3) - 1;
  const VX_BOOL eol = (data[2] >> 2) & 1, align = (data[2] >> 3) & 1, black = (data[2] >> 4) & 1;
  data += 3;
  size -= 3;
  vx_fax_module module;
  vx_fax_decoder* dec =
      module.CreateDecoder(data, (VX_DWORD)size, columns, 64, K, eol, align, black, columns, 64);
  if (!dec) return 0;
  for (int row = 0; row < 64 && dec->ReadNextLine(); row++) {
  }
  // Random access goes back through a rewind.
  dec->GetScanline(3);
  delete dec;
  return 0;
}
