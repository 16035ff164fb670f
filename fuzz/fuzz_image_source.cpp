// Fuzz entry point of the image source. A PDF file ("%PDF" first) has each
// of its image streams decoded; any other input is an image dictionary
// (text up to a "stream" line) followed by the image data. Every line is
// read, also down-sampled, with the soft or stencil mask.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_syntax.h"
#include "vx/vx_memory.h"

namespace {

// Pixels one image may have here: the limits the source enforces are far
// larger, and a fuzzer must stay quick.
const int64_t kMaxPixels = 1 << 22;
const int kMaxImages = 32;

void ReadAll(const pdf_image_source* source) {
  int width = source->GetWidth(), height = source->GetHeight();
  std::vector<uint8_t> row((size_t)width * 4 + 4);
  for (int y = 0; y < height; y++) {
    source->GetScanline(y);
    if (y % 7 == 0) {
      source->DownSampleScanline(y, row.data(), 32, width, y & 8, 0, width);
      int half = width / 2 + 1;
      source->DownSampleScanline(y, row.data(), 8, half, 0, 0, half);
      source->DownSampleScanline(y, row.data(), 1, half, 1, 0, half);
    }
  }
}

void Decode(pdf_document* doc, pdf_stream* stream) {
  pdf_dictionary* dict = stream->GetDict();
  if (!dict) return;
  int64_t pixels = (int64_t)dict->GetInteger("Width") * dict->GetInteger("Height");
  if (pixels <= 0 || pixels > kMaxPixels) return;
  pdf_image image(doc);
  image.LoadImageF(stream, FALSE);
  pdf_image_source* mask = nullptr;
  uint32_t matte = 0;
  std::unique_ptr<pdf_image_source> source(image.LoadDIBSource(&mask, &matte, TRUE));
  std::unique_ptr<pdf_image_source> owned_mask(mask);
  if (!source) return;
  ReadAll(source.get());
  if (mask && (int64_t)mask->GetWidth() * mask->GetHeight() <= kMaxPixels) ReadAll(mask);
  vx_dib* bitmap = source->GetBitmap();
  source->ReleaseBitmap(bitmap);
  source->SetDownSampleSize(source->GetWidth() / 3 + 1, source->GetHeight() / 3 + 1);
  ReadAll(source.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  if (size >= 4 && memcmp(data, "%PDF", 4) == 0) {
    pdf_parser parser;
    if (parser.StartParse(data, (unsigned)size) != PDFPARSE_ERROR_SUCCESS) return 0;
    pdf_document* doc = parser.GetDocument();
    if (!doc) return 0;
    int images = 0;
    uint32_t last = parser.GetLastObjNum();
    for (uint32_t n = 1; n <= last && images < kMaxImages; n++) {
      if (parser.GetObjectType(n) == PDFOBJTYPE_FREE) continue;
      pdf_object* obj = doc->GetIndirectObject(n);
      if (!obj || obj->GetType() != PDFOBJ_STREAM) continue;
      pdf_stream* stream = static_cast<pdf_stream*>(obj);
      if (!stream->GetDict() || stream->GetDict()->GetString("Subtype") != "Image") continue;
      images++;
      Decode(doc, stream);
    }
    return 0;
  }
  // Dictionary text, then "stream" and a line end, then the data.
  const char* mark = "stream\n";
  const uint8_t* split = nullptr;
  for (size_t i = 0; i + 7 <= size; i++) {
    if (memcmp(data + i, mark, 7) == 0) {
      split = data + i;
      break;
    }
  }
  size_t dict_size = split ? (size_t)(split - data) : size;
  pdf_document doc;
  pdf_simple_memory_reader reader(data, (int)dict_size);
  pdf_syntax_parser syntax;
  syntax.SetFileStreamOption(0);
  syntax.InitParser(&reader, 0);
  pdf_object* obj = syntax.GetObject(&doc, 0, 0);
  if (!obj) return 0;
  if (obj->GetType() != PDFOBJ_DICTIONARY) {
    obj->Destroy();
    return 0;
  }
  size_t data_size = split ? size - dict_size - 7 : 0;
  unsigned char* bytes = data_size ? (unsigned char*)VX_AllocMemory(data_size) : nullptr;
  if (bytes) memcpy(bytes, split + 7, data_size);
  pdf_stream* stream =
      new pdf_stream(bytes, bytes ? (uint32_t)data_size : 0, static_cast<pdf_dictionary*>(obj));
  doc.AddIndirectObject(stream);
  Decode(&doc, stream);
  return 0;
}
