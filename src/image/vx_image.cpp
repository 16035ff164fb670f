// The format sniffer and the decoder and encoder factories.
#include "vx/vx_image.h"

#include <string.h>

#include "vx/vx_system.h"
#include "vx_image_internal.h"

// Picks a codec for an image stream: VX_GetImageFormat recognises the signature in the first 8
// bytes, and the two factories map a format value to a new decoder or encoder. Nothing is shared
// between calls. The caller owns the returned object and gets null for an unlisted format.
VX_ImageFormat VX_GetImageFormat(vxi_stream_reader* reader) {
  VX_ASSERT(reader != nullptr);
  const int pos = reader->GetPos();
  uint8_t head[8];
  const bool got = reader->Read(head, 8);
  // Rewinds before the result is checked, so a stream too short for 8 bytes is also put back.
  reader->SeekPos(pos);
  if (!got) return VX_IMAGE_UNKNOWN;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (head[0] == 'B' && head[1] == 'M') return VX_IMAGE_BMP;
  // Only the byte-order mark is compared; the decoder's Init examines the rest.
  if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))
    return VX_IMAGE_TIFF;
  if (head[0] == 0xFF && head[1] == 0xD8) return VX_IMAGE_JPEG;
  if (memcmp(head, kPng, 8) == 0) return VX_IMAGE_PNG;
  return VX_IMAGE_UNKNOWN;
}

vxi_image_decoder* VX_CreateImageDecoder(int format) {
  switch (format) {
    case VX_IMAGE_BMP:
      return VX_NewBmpDecoder();
    case VX_IMAGE_JPEG:
      return VX_NewJpgDecoder();
    case VX_IMAGE_PNG:
      return VX_NewPngDecoder();
    case VX_IMAGE_TIFF:
      return VX_NewTifDecoder();
    default:
      return nullptr;
  }
}

vxi_image_encoder* VX_CreateImageEncoder(int format) {
  switch (format) {
    case VX_IMAGE_BMP:
      return VX_NewBmpEncoder();
    case VX_IMAGE_JPEG:
      return VX_NewJpgEncoder();
    case VX_IMAGE_PNG:
      return VX_NewPngEncoder();
    case VX_IMAGE_TIFF:
      return VX_NewTifEncoder();
    default:
      return nullptr;
  }
}
