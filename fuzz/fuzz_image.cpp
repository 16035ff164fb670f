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
    // The last page of a many-page file as well.
    const int frames = decoder->GetFrameCount();
    if (frames > 1 && decoder->SelectFrame(frames - 1)) delete decoder->Decode();
  }
  vx_memory_streamreader reader((VX_LPBYTE)data, (int)size, FALSE);
  VX_GetImageFormat(&reader);

  // The progressive decoder into a small region, reduced and enlarged, the
  // last frame into a palette bitmap.
  static vx_codec_mgr* mgr = vx_codec_mgr::Create();
  for (int side : {16, 300}) {
    vx_progressive_decoder decoder(mgr);
    vx_dib dib;
    if (decoder.LoadImageInfo(&reader, 0, nullptr) != VXCODEC_IMAGE_INFO_LOADED) break;
    int frames = 0;
    const VX_DibFormat format = side == 16 ? VX_DIB_Rgb : VX_DIB_8bppIndexed;
    if (decoder.GetFrames(&frames, nullptr) != VXCODEC_FRAMES_READY ||
        !dib.Create(side, side, format))
      break;
    if (format == VX_DIB_8bppIndexed) dib.SetPaletteEntry(1, 0xFFFF0000);
    const int frame = side == 16 ? 0 : frames - 1;
    if (decoder.StartDecode(&dib, 0, 0, side, side, frame, TRUE) != VXCODEC_TOBECONTINUE) continue;
    while (decoder.ContinueDecode(nullptr) == VXCODEC_TOBECONTINUE) {
    }
  }
  return 0;
}
