// Image files from users and servers: every reader on arbitrary bytes.
#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "vx/vx_codec.h"
#include "vx/vx_image.h"
#include "vx/vx_progressive_decoder.h"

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

  // The progressive decoder into a small region, reduced and enlarged.
  static vx_codec_mgr* mgr = vx_codec_mgr::Create();
  for (int side : {16, 300}) {
    vx_progressive_decoder decoder(mgr);
    vx_dib dib;
    if (decoder.LoadImageInfo(&reader, 0, nullptr) != VXCODEC_IMAGE_INFO_LOADED) break;
    int frames = 0;
    if (decoder.GetFrames(&frames, nullptr) != VXCODEC_FRAMES_READY ||
        !dib.Create(side, side, VX_DIB_Rgb))
      break;
    if (decoder.StartDecode(&dib, 0, 0, side, side, 0, TRUE) != VXCODEC_TOBECONTINUE) continue;
    while (decoder.ContinueDecode(nullptr) == VXCODEC_TOBECONTINUE) {
    }
  }
  return 0;
}
