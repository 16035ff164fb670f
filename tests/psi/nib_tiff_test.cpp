// Our run-length records are TIFF PackBits (compression 32773): libtiff
// reads what we write, and we read what libtiff writes.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vxg_ink.h"

namespace {

// write SRC.bin W H OUT.tif: one 8-bit grey strip holding SRC's bytes as
// they are, marked with the given compression.
// strips IN.tif PREFIX: writes each strip's bytes to PREFIX<i>.bin and
// prints "width height rowsperstrip compression count".
const char kTiffScript[] = R"PY(
import struct, sys
def write(src, w, h, out, comp):
    data = open(src, 'rb').read()
    entries = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, comp), (262, 3, 1),
               (273, 4, 0), (277, 3, 1), (278, 4, h), (279, 4, len(data))]
    ifd = 8
    data_at = ifd + 2 + 12 * len(entries) + 4
    b = bytearray(b'II*\x00' + struct.pack('<I', ifd))
    b += struct.pack('<H', len(entries))
    for tag, typ, val in entries:
        if tag == 273: val = data_at
        if typ == 3: b += struct.pack('<HHIHH', tag, typ, 1, val, 0)
        else: b += struct.pack('<HHII', tag, typ, 1, val)
    b += struct.pack('<I', 0)
    b += data
    open(out, 'wb').write(b)
def strips(path, prefix):
    b = open(path, 'rb').read()
    assert b[:4] == b'II*\x00'
    ifd = struct.unpack_from('<I', b, 4)[0]
    n = struct.unpack_from('<H', b, ifd)[0]
    tags = {}
    for i in range(n):
        tag, typ, cnt = struct.unpack_from('<HHI', b, ifd + 2 + 12 * i)
        size = {3: 2, 4: 4}.get(typ, 1) * cnt
        at = ifd + 2 + 12 * i + 8
        if size > 4: at = struct.unpack_from('<I', b, at)[0]
        fmt = '<' + ('H' if typ == 3 else 'I') * cnt
        tags[tag] = struct.unpack_from(fmt, b, at) if typ in (3, 4) else ()
    offs, counts = tags[273], tags[279]
    for i, (o, c) in enumerate(zip(offs, counts)):
        open('%s%d.bin' % (prefix, i), 'wb').write(b[o:o + c])
    w, h = tags[256][0], tags[257][0]
    rps = tags.get(278, (h,))[0]
    print(w, h, rps, tags.get(259, (1,))[0], len(offs))
if sys.argv[1] == 'write':
    write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6]))
else:
    strips(sys.argv[2], sys.argv[3])
)PY";

// Commands are passed on as a single shell string, so every path that goes into one is quoted
// first.
std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

}  // namespace

// Takes our encoder's output through a decoder that shares no code with it: encode a mask, wrap
// the runs unchanged in a TIFF, let `tiffcp` unpack it, and compare the unpacked strips with the
// mask.
TEST(InkNibTiff, LibtiffReadsOurRuns) {
  if (!vxtest::RequireTool("tiffcp") || !vxtest::RequireTool("python3")) return;
  std::string dir = vxtest::ScratchDir();
  std::string script = dir + "/tiff.py";
  ASSERT_TRUE(vxtest::WriteFile(script, kTiffScript));
  // Rows of runs, literals, long runs and a literal stretch across rows.
  const int w = 140, h = 9;
  vx_dib mask;
  // The pitch is set to the width, so the rows lie back to back. Both the fill loop and the final
  // comparison treat the buffer as `w * h` bytes without gaps.
  ASSERT_TRUE(mask.Create(w, h, VX_DIB_8bppMask, nullptr, w));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Rows 0..2 are 420 equal bytes, more than three full runs and crossing row ends. Rows 3..5
      // step by 7, so neighbours differ and stay literals. Rows 6..8 alternate single bytes with
      // pairs: 1, 0, 0, 1, 0, 0 and so on.
      uint8_t v = (uint8_t)(y < 3 ? 200 : y < 6 ? (x * 7 + y) : (x / 9) * 20 + (x % 3 == 0));
      mask.GetBuffer()[y * w + x] = v;
    }
  std::vector<uint8_t> rle;
  int compressed = 0;
  ASSERT_EQ(1, vxg_paint_mgr::EncodeRle(rle, &mask, compressed));
  // The strip is labelled 32773 below, which is true only if the encoder really produced runs.
  EXPECT_EQ(1, compressed);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/runs.bin", std::string(rle.begin(), rle.end())));
  ASSERT_EQ(0, vxtest::RunCommand("python3 " + Q(script) + " write " + Q(dir + "/runs.bin") + " " +
                                  std::to_string(w) + " " + std::to_string(h) + " " +
                                  Q(dir + "/ours.tif") + " 32773"));
  ASSERT_EQ(0, vxtest::RunCommand("tiffcp -c none " + Q(dir + "/ours.tif") + " " +
                                  Q(dir + "/plain.tif") + " 2>&1"));
  std::string info;
  ASSERT_EQ(0, vxtest::RunCommand("python3 " + Q(script) + " strips " + Q(dir + "/plain.tif") +
                                      " " + Q(dir + "/plain"),
                                  &info));
  std::string pixels, part;
  // The strip count is the last number on the script's line, after the final space; `atoi` stops
  // at the line end.
  int count = atoi(info.substr(info.rfind(' ') + 1).c_str());
  // `tiffcp` may cut the picture into strips of its own choosing, so they are joined in order
  // before comparing.
  for (int i = 0; i < count; i++) {
    ASSERT_TRUE(vxtest::ReadFile(dir + "/plain" + std::to_string(i) + ".bin", &part));
    pixels += part;
  }
  EXPECT_EQ(std::string((const char*)mask.GetBuffer(), (size_t)w * h), pixels);
}

TEST(InkNibTiff, WeReadLibtiffRuns) {
  if (!vxtest::RequireTool("tiffcp") || !vxtest::RequireTool("convert") ||
      !vxtest::RequireTool("python3"))
    return;
  std::string dir = vxtest::ScratchDir();
  std::string script = dir + "/tiff.py";
  ASSERT_TRUE(vxtest::WriteFile(script, kTiffScript));
  // A picture with flat areas, gradients and noise.
  ASSERT_EQ(0, vxtest::RunCommand(
                   "convert -size 150x40 gradient:white-black -fill gray40 -draw 'rectangle "
                   "20,5 90,30' +noise Uniform -depth 8 -colorspace gray -type grayscale " +
                   Q(dir + "/pic.png")));
  // The noise is random, so the picture is made once and both the raw reference and the TIFF are
  // derived from that same file. Generating it twice would give two different pictures.
  ASSERT_EQ(0, vxtest::RunCommand("convert " + Q(dir + "/pic.png") +
                                  " -depth 8 gray:" + Q(dir + "/pic.gray")));
  ASSERT_EQ(0,
            vxtest::RunCommand("convert " + Q(dir + "/pic.png") +
                               " -depth 8 -type grayscale -compress none " + Q(dir + "/pic.tif")));
  // Seven rows per strip splits the 40 rows into six strips, the last with only 5 rows, so a short
  // strip is tested as well.
  ASSERT_EQ(0, vxtest::RunCommand("tiffcp -c packbits -r 7 " + Q(dir + "/pic.tif") + " " +
                                  Q(dir + "/packed.tif") + " 2>&1"));
  std::string info;
  ASSERT_EQ(0, vxtest::RunCommand("python3 " + Q(script) + " strips " + Q(dir + "/packed.tif") +
                                      " " + Q(dir + "/s"),
                                  &info));
  int w = 0, h = 0, rps = 0, comp = 0, count = 0;
  ASSERT_EQ(5, sscanf(info.c_str(), "%d %d %d %d %d", &w, &h, &rps, &comp, &count));
  // Makes sure the strips really are PackBits; with another compression the decoder would be given
  // data it isn't meant to read.
  ASSERT_EQ(32773, comp);
  ASSERT_EQ(150, w);
  std::string want;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/pic.gray", &want));
  ASSERT_EQ((size_t)w * h, want.size());
  std::string got;
  for (int i = 0; i < count; i++) {
    std::string strip;
    ASSERT_TRUE(vxtest::ReadFile(dir + "/s" + std::to_string(i) + ".bin", &strip));
    // The last strip holds what is left: for strip 5, min(7, 40 - 35) is 5 rows. The mask's size
    // tells the decoder how many bytes to expect, so it must fit the strip exactly.
    int rows = std::min(rps, h - i * rps);
    vx_dib mask;
    // 150 is not a multiple of 4, so the pitch is given explicitly to rule out row padding, which
    // would otherwise end up in `got`.
    ASSERT_TRUE(mask.Create(w, rows, VX_DIB_8bppMask, nullptr, w));
    // The decoder reads a record as it stands in a nib file, a 4-byte length, low byte first, and
    // then the runs. A TIFF strip has no such length, so it is put in front here.
    std::vector<uint8_t> record(4);
    for (int k = 0; k < 4; k++) record[k] = (uint8_t)(strip.size() >> (8 * k));
    record.insert(record.end(), strip.begin(), strip.end());
    std::unique_ptr<vxi_stream_reader> r(
        vxi_stream_reader::CreateMemoryStreamReader(record.data(), record.size(), 0));
    ASSERT_EQ(0, vxg_paint_mgr::FileDecodeRle(r.get(), &mask)) << "strip " << i;
    got.append((const char*)mask.GetBuffer(), (size_t)w * rows);
  }
  EXPECT_EQ(want, got);
}
