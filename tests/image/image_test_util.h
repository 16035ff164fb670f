// Shared helpers of the image-file tests: fixtures made with ImageMagick,
// decoding through the factories and pixels as plain byte strings.
#pragma once

#include <memory>
#include <string>

#include "vx/vx_dib.h"
#include "vx/vx_image.h"

namespace vximg {

// Runs `convert <args>`; false when it fails.
bool Magick(const std::string& args);
// ImageMagick's pixels of a file as 8-bit "rgb", "rgba", "gray" or "cmyk".
std::string MagickPixels(const std::string& path, const std::string& map);
// Decodes a whole file (sniffed format); null on any failure.
std::unique_ptr<vx_dib> DecodeFile(const std::string& path);
std::unique_ptr<vx_dib> DecodeBytes(const std::string& bytes, int format);
// Encodes into bytes; empty on failure.
std::string EncodeBytes(vx_dib* dib, int format);
// The bitmap's pixels in the byte order of `map` (alpha 255 where the
// format has none).
std::string DibPixels(const vx_dib* dib, const std::string& map);
// The map that shows all of a bitmap's information.
std::string MapFor(const vx_dib* dib);
// Largest difference of two equally long byte strings (256 when the
// lengths differ).
int MaxDiff(const std::string& a, const std::string& b);
// A test bitmap of a given format with a varied pattern.
std::unique_ptr<vx_dib> PatternDib(int width, int height, VX_DibFormat format, bool palette);

}  // namespace vximg
