// Fuzz entry point: PNG pull decoding (rows and whole image) and push-fed
// decoding of arbitrary data.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "vx/vx_png.h"

namespace {

struct Client {
  std::vector<VX_BYTE> row;
};

// Returning 0 refuses images with a side outside 1 to 4096, before any row memory is taken.
int OnHeader(void* client, int width, int height, int, int, int* color_type, double*) {
  if (width <= 0 || width > 4096 || height <= 0 || height > 4096) return 0;
  static_cast<Client*>(client)->row.resize((size_t)width * 4);
  *color_type = 6;
  return 1;
}

// Every row is written to the same buffer, over the one before. OnHeader must have sized it first.
int OnRow(void* client, int, VX_LPBYTE& buffer) {
  buffer = static_cast<Client*>(client)->row.data();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx_png_module module;
  vxi_png_progressive_decoder* dec = module.CreateDecoder(data, (VX_DWORD)size);
  if (dec) {
    // The conversions are requested before UpdatePngReadInfo so that the row size read below
    // already allows for them.
    dec->SetStrip_16_to_8();
    dec->SetPalette2Rgb();
    dec->SetExpandGray_1_2_4_to_8();
    dec->SetTrans2Alpha();
    if (dec->UpdatePngReadInfo() && dec->GetWidth() <= 4096 && dec->GetHeight() <= 4096) {
      std::vector<VX_BYTE> row((size_t)dec->GetRowBytes() + 8);
      const int passes = dec->GetNumberPasses();
      // Asks only for the last pass of an interlaced image, and for at most 64 rows.
      for (VX_DWORD y = 0; y < dec->GetHeight() && y < 64; y++)
        if (!dec->GetScanline(passes - 1, (int)y, row.data())) break;
      dec->GetEntireImage();
    }
    delete dec;
  }
  Client client;
  // Both callbacks are in place before Start and Input, which lead to their being called.
  module.m_ReadHeaderFunc = OnHeader;
  module.m_AskScanlineBufFunc = OnRow;
  vx_png_context* ctx = module.Start(&client);
  if (ctx) {
    // Feeds 512 bytes at a time, so 1200 bytes arrive as 512, 512 and 176. A failed Input ends the
    // feeding, but Finish still runs.
    for (size_t pos = 0; pos < size; pos += 512) {
      size_t n = size - pos < 512 ? size - pos : 512;
      if (!module.Input(ctx, data + pos, (VX_DWORD)n)) break;
    }
    module.Finish(ctx);
  }
  return 0;
}
