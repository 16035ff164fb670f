/*
 * Turns base64 image text into JPEG bytes and stores them as an image stream in a PDF document.
 * ParseJpeg does the decoding for both public functions, filling a QImage and reporting whether
 * the source recorded a resolution. That flag decides whether the QImage's density or the default
 * goes into the stream's dictionary.
 */
#include "framework/base/rf_image_jpeg.h"

#include <QBuffer>
#include <QImage>

#include <string>

#include "framework/base/rf_image.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace {

const double kInchesPerMetre = 39.37008;
const float kDefaultDpi = 300.0f;

// Big-endian 16-bit read; the caller must ensure at + 1 is within the string. The casts stop bytes
// above 0x7F from sign-extending. Bytes 01 2C give 300.
unsigned Word(const std::string& b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// Whether the file records its resolution: a JFIF header in inches or
// centimetres, or a PNG pHYs chunk in metres. Without one QImage reports
// the screen's resolution, which says nothing about the picture.
bool HasStoredResolution(const std::string& b) {
  if (b.size() > 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
      static_cast<unsigned char>(b[1]) == 0xD8) {
    size_t at = 2;
    while (at + 4 <= b.size() && static_cast<unsigned char>(b[at]) == 0xFF) {
      const unsigned marker = static_cast<unsigned char>(b[at + 1]);
      // The segment length counts its own two bytes but not the marker's two, hence the step of 2
      // + length: a segment at 2 with length 16 puts the next at 20.
      const size_t length = Word(b, at + 2);
      if (marker == 0xDA || length < 2) break;  // image data: no more headers
      const size_t body = at + 4;
      // The fields used end at body + 12: five identifier bytes, two of version, the unit at 7,
      // then the densities at 8 and 10. With the length's own two bytes that makes 14.
      if (marker == 0xE0 && length >= 14 && body + 12 <= b.size() &&
          b.compare(body, 5, std::string("JFIF\0", 5)) == 0) {
        const unsigned unit = static_cast<unsigned char>(b[body + 7]);
        return (unit == 1 || unit == 2) && Word(b, body + 8) > 0 && Word(b, body + 10) > 0;
      }
      at += 2 + length;
    }
    return false;
  }
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 8 || b.compare(0, 8, kPng, 8) != 0) return false;
  size_t at = 8;
  while (at + 8 <= b.size()) {
    // A PNG chunk length covers the data only, so the step adds 12 for the length, type and
    // checksum fields.
    const size_t length = (static_cast<size_t>(Word(b, at)) << 16) | Word(b, at + 2);
    const std::string type = b.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") break;
    // The nine data bytes start at + 8, two 4-byte densities and then the unit at + 16, where 1
    // means metres.
    if (type == "pHYs" && length == 9 && at + 17 <= b.size())
      return static_cast<unsigned char>(b[at + 16]) == 1;
    at += 12 + length;
  }
  return false;
}

// On failure the result is empty and the image null. Data declared as JPEG is returned byte for
// byte, avoiding a second lossy compression; otherwise the picture is re-encoded.
QByteArray ParseJpeg(const std::string& text, QImage& image, bool& stored) {
  image = QImage();
  stored = false;
  if (text.empty()) return QByteArray();
  std::string bytes;
  const bool jpeg = RF_SplitImageDataUrl(text, bytes) != 0;
  if (bytes.empty()) return QByteArray();
  const QByteArray data(bytes.data(), static_cast<int>(bytes.size()));
  if (!image.loadFromData(data, jpeg ? "JPG" : "PNG") || image.isNull()) {
    image = QImage();
    return QByteArray();
  }
  // Judged on the source bytes, because a re-encoded JPEG carries a header of its own.
  stored = HasStoredResolution(bytes);
  if (jpeg) return data;
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPG", -1)) {
    image = QImage();
    return QByteArray();
  }
  return out;
}

// A stored 11811 dots per metre gives about 300; a zero density falls back to the default.
float Dpi(int dotsPerMetre, bool stored) {
  const double dpi = stored ? dotsPerMetre / kInchesPerMetre : 0;
  return dpi < 0.000001 ? kDefaultDpi : static_cast<float>(dpi);
}

}  // namespace

QByteArray RF_ParseJpegImageFromBase64(const char* text, QImage& image) {
  bool stored = false;
  if (!text) {
    image = QImage();
    return QByteArray();
  }
  return ParseJpeg(text, image, stored);
}

pdf_stream* RF_AddImageStreamByImageBase64StreamWithQImage(pdf_document* doc, pdf_stream* stream) {
  if (!doc || !stream) return nullptr;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData() || acc.GetSize() == 0) return nullptr;
  // The whole data is the text, whatever bytes it holds.
  const std::string text(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
  QImage image;
  bool stored = false;
  const QByteArray jpeg = ParseJpeg(text, image, stored);
  if (jpeg.isEmpty()) return nullptr;
  pdf_image picture(doc);
  if (picture.SetJpegImage(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                           static_cast<uint32_t>(jpeg.size())) != PDF_IMAGEWRITE_OK ||
      !picture.GetStream())
    return nullptr;
  pdf_stream* out = picture.GetStream();
  // Numbered, the stream belongs to the document rather than to the image.
  if (out->GetObjNum() == 0) doc->AddIndirectObject(out);
  pdf_dictionary* dict = out->GetDict();
  dict->SetAtInteger("Width", image.width());
  dict->SetAtInteger("Height", image.height());
  dict->SetAtNumber("HDPI", Dpi(image.dotsPerMeterX(), stored));
  dict->SetAtNumber("VDPI", Dpi(image.dotsPerMeterY(), stored));
  return out;
}
