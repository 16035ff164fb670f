// Image files from users and servers: every reader on arbitrary bytes.
#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "vx/vx_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  for (int format = VX_IMAGE_BMP; format <= VX_IMAGE_TIFF; format++) {
    vx_memory_streamreader reader((VX_LPBYTE)data, (int)size, FALSE);
    std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
    if (!decoder || !decoder->Init(&reader, TRUE)) continue;
    int x = 0, y = 0;
    decoder->GetDPI(&x, &y);
    delete decoder->Decode();
  }
  vx_memory_streamreader reader((VX_LPBYTE)data, (int)size, FALSE);
  VX_GetImageFormat(&reader);
  return 0;
}
