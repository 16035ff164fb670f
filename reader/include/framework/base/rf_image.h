// Pictures that travel as Base64 text (a data URL or bare Base64), such as
// handwriting values: decoding them into bitmaps with their resolution, and
// storing them in a document as image objects. Any thread; each call makes
// its own decoder.
#ifndef RF_IMAGE_H
#define RF_IMAGE_H

#include <string>

#include "vx/vx_progressive_decoder.h"

class pdf_document;
class pdf_stream;
class vx_dib;

// Decodes a JPEG or PNG file (`kind`) held in memory into a new VX_DIB_Argb
// bitmap of the image's size, white where the file draws nothing; the caller
// owns it. The resolutions (dots per inch) are written only on success: 300
// by 300 when the file gives no unit. Null for any other kind of file, a
// file that does not decode, or one without a size.
vx_dib* RF_ReadImage(const unsigned char* data, int length, VXCODEC_ImageType kind, float& x_dpi,
                     float& y_dpi);

// The decoded bytes of "data:<media>;base64,<data>" or of bare Base64 (then
// PNG); 1 when the media type is exactly "image/jpeg" or "image/jpg" (letter
// case counts), 0 for PNG (any other type, or none).
int RF_SplitImageDataUrl(const std::string& text, std::string& bytes);

// "data:image/jpeg;base64,<data>" or bare Base64 (taken as PNG). The media
// types "image/jpeg" and "image/jpg" mean JPEG, any other PNG.
vx_dib* RF_ParseImageFromBase64(const char* text, float& x_dpi, float& y_dpi);

// A new indirect image object of the document made from a stream that holds
// such text, with Width, Height, HDPI and VDPI in its dictionary; null (and
// the document unchanged) when the text gives no picture.
pdf_stream* RF_AddImageStreamByImageBase64Stream(pdf_document* document, pdf_stream* base64);

#endif  // RF_IMAGE_H
