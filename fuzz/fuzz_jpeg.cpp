// Fuzz entry point: JPEG header reading, line decoding (full size and
// scaled) and push-fed decoding of arbitrary data.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx_jpeg_module module;
  int width, height, comps, bpc;
  VX_BOOL transform;
  VX_LPBYTE icc = nullptr;
  VX_DWORD icc_size = 0;
  // A profile handed back through icc belongs to the caller, hence the free.
  if (module.LoadInfo(data, (VX_DWORD)size, width, height, comps, bpc, transform, &icc,
                      &icc_size) &&
      icc)
    VX_FreeMemory(icc);

  vx_jpeg_decoder* dec = module.CreateDecoder(data, (VX_DWORD)size, 0, 0, 0, size & 1);
  if (dec) {
    // The 64-bit product cannot overflow, and images above 16,777,216 pixels skip line decoding.
    if ((int64_t)dec->m_OrigWidth * dec->m_OrigHeight <= 4096 * 4096) {
      for (int scale : {1, 4}) {
        if (scale > 1) dec->DownScale(dec->m_OrigWidth / scale, dec->m_OrigHeight / scale);
        for (int y = 0; y < dec->m_OutputHeight && dec->ReadNextLine(); y++) {
        }
      }
      // Asks for the first line again after the loops have read forward, so the decoder has to go
      // back.
      dec->GetScanline(0);
    }
    vx_jpeg_decoder::Release(dec);
  }

  vx_jpeg_context* ctx = module.Start();
  if (!ctx) return 0;
  module.Input(ctx, data, (VX_DWORD)size);
  // Zero means the header was read; width, height and comps are used only after that.
  if (module.ReadHeader(ctx, &width, &height, &comps) == 0 &&
      (int64_t)width * height <= 4096 * 4096 && module.StartScanline(ctx, 2)) {
    // The line holds half the width, rounded up or more, plus 16 spare bytes: width 101 with 3
    // components gives 51 * 3 + 16 = 169.
    std::vector<VX_BYTE> line((size_t)(width / 2 + 1) * (comps > 0 ? comps : 1) + 16);
    for (int y = 0; y < height && module.ReadScanline(ctx, line.data()); y++) {
    }
  }
  module.Finish(ctx);
  return 0;
}
