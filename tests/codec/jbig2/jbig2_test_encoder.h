// Test-only JBIG2 writer: an MQ arithmetic encoder, generic and refinement
// region encoders over plain bitmaps, segment builders, a PDF wrapper and
// the outside decoders used as oracles.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace jbig2test {

// A bitmap as rows of 0/1 values (1 = black).
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row after row, one byte per pixel

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels((size_t)w * h, 0) {}
  int Get(long long x, long long y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[(size_t)y * width + (size_t)x];
  }
  void Set(int x, int y, int v) { pixels[(size_t)y * width + x] = (uint8_t)(v ? 1 : 0); }
  bool operator==(const Bitmap& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
};

// Random bitmap with a given share of black pixels (per mille), some rows
// repeated so that typical prediction has work to do.
Bitmap RandomBitmap(int width, int height, uint32_t seed, int black_per_mille = 300);
// A text-like bitmap: black blobs on white.
Bitmap BlobBitmap(int width, int height, uint32_t seed);

// MQ encoder writing the coded bytes, ended by the 0xFF 0xAC marker.
class MQEncoder {
 public:
  MQEncoder();
  // Contexts are numbered from 0; the coder grows to any number used.
  void Encode(int context, int bit);
  std::vector<uint8_t> Finish();
  // Starts new coded data, keeping the contexts below `keep_below` as they
  // adapted and resetting the others.
  void Restart(int keep_below);

 private:
  void RenormE();
  void ByteOut();
  std::vector<uint8_t> out_;  // out_[0] is the byte before the start
  uint32_t a_ = 0x8000, c_ = 0;
  int ct_ = 12;
  std::vector<uint8_t> mps_, index_;
};

struct GenericParams {
  int tmpl = 0;
  bool tpgdon = false;
  int at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  const Bitmap* skip = nullptr;
};
// The nominal adaptive pixels of a template.
void NominalAt(int tmpl, int* at);
std::vector<uint8_t> EncodeGeneric(const Bitmap& bm, const GenericParams& p);
// The same into a running coder, its contexts from `base` on.
void EncodeGenericTo(MQEncoder* enc, int base, const Bitmap& bm, const GenericParams& p);

struct RefineParams {
  int tmpl = 0;
  bool tpgron = false;
  int at[4] = {-1, -1, -1, -1};
  int dx = 0, dy = 0;  // reference offsets
};
std::vector<uint8_t> EncodeRefine(const Bitmap& bm, const Bitmap& ref, const RefineParams& p);
void EncodeRefineTo(MQEncoder* enc, int base, const Bitmap& bm, const Bitmap& ref,
                    const RefineParams& p);

// Group 4 (MMR) data of a bitmap.
std::vector<uint8_t> EncodeMMR(const Bitmap& bm);

// Segment builders (embedded organisation).
void AppendBE32(std::vector<uint8_t>* out, uint32_t v);
std::vector<uint8_t> Segment(uint32_t number, int type, const std::vector<uint32_t>& referred,
                             const std::vector<uint8_t>& data, bool unknown_length = false);
std::vector<uint8_t> PageInfo(uint32_t width, uint32_t height, int flags = 0,
                              uint16_t striping = 0);
std::vector<uint8_t> RegionInfo(uint32_t width, uint32_t height, int32_t x, int32_t y, int op);
// Data of a generic region segment: region information, flags, adaptive
// pixels and the coded data.
std::vector<uint8_t> GenericRegionData(const Bitmap& bm, int x, int y, int op, bool mmr,
                                       const GenericParams& p);
std::vector<uint8_t> RefineRegionData(const Bitmap& bm, int x, int y, int op, const Bitmap& ref,
                                      const RefineParams& p);
void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& more);

// Bitmap to and from 1-bit rows of `pitch` bytes (1 = black).
Bitmap FromRows(const uint8_t* rows, int width, int height, int pitch);

// A one-page PDF showing a JBIG2Decode image XObject of width x height with
// the given page data and optional globals.
std::string WrapInPdf(const std::vector<uint8_t>& data, const std::vector<uint8_t>& globals,
                      int width, int height);
// Decodes the image with poppler's pdfimages; false when the tool failed.
bool DecodeWithPdfimages(const std::string& pdf_path, Bitmap* out, std::string* error);
// Renders the image with mupdf's mutool at one pixel per image pixel.
bool DecodeWithMutool(const std::string& pdf_path, Bitmap* out, std::string* error);

}  // namespace jbig2test
