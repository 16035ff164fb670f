// Fuzz entry point: JPEG 2000 decoding of arbitrary data.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "vx/vx_jpx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx_jpx_module module;
  CJPX_Decoder* dec = module.CreateDecoder(data, (VX_DWORD)size, size & 1);
  if (!dec) return 0;
  VX_DWORD width, height, comps, out_comps;
  module.GetImageInfo(dec, width, height, comps, out_comps, nullptr);
  // Four components is the most that offsets has entries for, and the size limits keep width *
  // comps within 16384.
  if (comps > 0 && comps <= 4 && width <= 4096 && height <= 4096) {
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 components take 15 bytes and get
    // a pitch of 16.
    const int pitch = (int)((width * comps + 3) / 4 * 4);
    std::vector<VX_BYTE> pixels((size_t)pitch * height);
    VX_BYTE offsets[4] = {0, 1, 2, 3};
    module.Decode(dec, pixels.data(), pitch, 0, offsets);
  }
  module.DestroyDecoder(dec);
  return 0;
}
