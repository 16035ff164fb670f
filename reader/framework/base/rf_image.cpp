#include "framework/base/rf_image.h"

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/qv_utility.h"
#include "framework/base/rf_utility.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_stream.h"

namespace {

const float kDefaultDpi = 300.0f;

// Dots per inch from a density in the file's unit (1 inch, 2 centimetre,
// 3 metre), rounded half away from zero. A file without a unit, or with a
// density that is not positive, gets the default: a zero resolution would
// make every size computed from it infinite.
float DotsPerInch(int density, int unit) {
  if (density <= 0) return kDefaultDpi;
  switch (unit) {
    case 1:
      return static_cast<float>(density);
    case 2:
      return static_cast<float>(lround(density * 2.54));
    case 3:
      return static_cast<float>(lround(density * 0.0254));
    default:
      return kDefaultDpi;
  }
}

}  // namespace

vx_dib* RF_ReadImage(const unsigned char* data, int length, VXCODEC_ImageType kind, float& x_dpi,
                     float& y_dpi) {
  if (!data || length <= 0) return nullptr;
  vx_codec_mgr* codecs = VX_GetCodecMgr();
  if (!codecs) return nullptr;
  vx_memory_streamreader reader(const_cast<VX_LPBYTE>(data), length, FALSE);
  vx_progressive_decoder decoder(codecs);
  vx_dib_attribute attribute;
  if (decoder.LoadImageInfo(&reader, kind, &attribute) != VXCODEC_IMAGE_INFO_LOADED) return nullptr;
  // The decoder tries the other kinds too; a file of another kind is refused.
  if (decoder.GetImageType() != kind) return nullptr;
  const int width = decoder.GetImageWidth();
  const int height = decoder.GetImageHeight();
  if (width <= 0 || height <= 0) return nullptr;
  int frames = 0;
  if (decoder.GetFrames(&frames, nullptr) != VXCODEC_FRAMES_READY || frames < 1) return nullptr;
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  if (!bitmap->Create(width, height, VX_DIB_Argb)) return nullptr;
  bitmap->Clear(0xFFFFFFFF);
  if (decoder.StartDecode(bitmap.get(), 0, 0, width, height, 0, TRUE) != VXCODEC_TOBECONTINUE)
    return nullptr;
  // Without a pause object the decoder runs to the end in one call. A file
  // cut short or corrupt is a failure, not a partly white picture.
  if (decoder.ContinueDecode(nullptr) != VXCODEC_DECODE_FINISH) return nullptr;
  x_dpi = DotsPerInch(attribute.m_nXDPI, attribute.m_wDPIUnit);
  y_dpi = DotsPerInch(attribute.m_nYDPI, attribute.m_wDPIUnit);
  return bitmap.release();
}

int RF_SplitImageDataUrl(const std::string& text, std::string& bytes) {
  std::vector<std::string> pieces;
  QMT_SplitStdString(text, ",", pieces);
  bytes = QV_Base64Decode(pieces.size() >= 2 ? pieces[1] : text);
  // The media type sits between the header's ':' and its ';'.
  std::string media = "image/png";
  if (pieces.size() >= 2) {
    const std::string& header = pieces[0];
    const size_t colon = header.find(':');
    const size_t semicolon = header.find(';');
    if (colon != std::string::npos && (semicolon == std::string::npos || semicolon > colon))
      media = semicolon == std::string::npos ? header.substr(colon + 1)
                                             : header.substr(colon + 1, semicolon - colon - 1);
  }
  return media == "image/jpg" || media == "image/jpeg";
}

vx_dib* RF_ParseImageFromBase64(const char* text, float& x_dpi, float& y_dpi) {
  if (!text || !*text) return nullptr;
  std::string bytes;
  const VXCODEC_ImageType kind =
      RF_SplitImageDataUrl(text, bytes) ? VXCODEC_IMAGE_JPG : VXCODEC_IMAGE_PNG;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
  return RF_ReadImage(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()), kind, x_dpi, y_dpi);
}

pdf_stream* RF_AddImageStreamByImageBase64Stream(pdf_document* document, pdf_stream* base64) {
  if (!document || !base64) return nullptr;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(base64) || !acc.GetData() || acc.GetSize() == 0) return nullptr;
  const std::string text(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  float x_dpi = 300.0f, y_dpi = 300.0f;
  std::unique_ptr<vx_dib> bitmap(RF_ParseImageFromBase64(text.c_str(), x_dpi, y_dpi));
  if (!bitmap) return nullptr;
  pdf_image image(document);
  if (image.SetImage(bitmap.get(), PDF_IMAGE_DCT) != PDF_IMAGEWRITE_OK || !image.GetStream())
    return nullptr;
  pdf_stream* stream = image.GetStream();
  // Numbered, the stream belongs to the document rather than to the image.
  if (stream->GetObjNum() == 0) document->AddIndirectObject(stream);
  pdf_dictionary* dict = stream->GetDict();
  dict->SetAtInteger("Width", bitmap->GetWidth());
  dict->SetAtInteger("Height", bitmap->GetHeight());
  dict->SetAtNumber("HDPI", x_dpi);
  dict->SetAtNumber("VDPI", y_dpi);
  return stream;
}
