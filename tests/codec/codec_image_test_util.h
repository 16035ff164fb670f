// Small helpers shared by the image-codec tests: PNM files and a minimal
// TIFF reader/writer for single-strip fixtures made with the oracle tools.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace vxtest_img {

// Reads a binary PNM (P4, P5 or P6; 8-bit samples for P5/P6). Returns false
// on anything else. P4 rows are (width + 7) / 8 bytes with 1 = black.
bool ReadPnm(const std::string& data, int* width, int* height, int* channels,
             std::vector<uint8_t>* pixels);
std::string MakePnm(int width, int height, int channels, const std::vector<uint8_t>& pixels);

// The image data of a TIFF: size and the concatenated strips (raw, still
// compressed), with its compression and photometric tags.
struct TiffStrips {
  int width = 0, height = 0, compression = 0, photometric = -1, bits = 1;
  std::string data;
};
bool ReadTiff(const std::string& file, TiffStrips* out);
// A one-strip little-endian bilevel TIFF around already-coded data.
std::string MakeBilevelTiff(int width, int height, int compression, int photometric,
                            const std::string& data);

// Deterministic pseudo-random bytes.
std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed);

}  // namespace vxtest_img
