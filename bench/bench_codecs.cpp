// Decode throughput of the image codecs. The inputs are made once and also
// written to /tmp/vx_bench_codecs/ so that the command-line decoders
// (djpeg, opj_decompress, tiffcp, pngtopnm) can be timed on the same data.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_files.h"
#include "vx/vx_fax.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_jpx.h"
#include "vx/vx_memory.h"
#include "vx/vx_png.h"

namespace {

const char kDir[] = "/tmp/vx_bench_codecs";

void WriteFile(const std::string& name, const void* data, size_t size) {
  mkdir(kDir, 0755);
  FILE* f = fopen((std::string(kDir) + "/" + name).c_str(), "wb");
  if (!f) return;
  fwrite(data, 1, size, f);
  fclose(f);
}

// A photo-like RGB image (B G R rows): smooth gradients with texture.
std::vector<uint8_t> PhotoRows(int w, int h) {
  std::vector<uint8_t> rows((size_t)w * h * 3);
  uint32_t x32 = 12345;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      x32 ^= x32 << 13;
      x32 ^= x32 >> 17;
      x32 ^= x32 << 5;
      uint8_t* p = &rows[((size_t)y * w + x) * 3];
      p[0] = (uint8_t)((x * 255 / w) ^ (x32 & 7));
      p[1] = (uint8_t)((y * 255 / h) + ((x / 40 + y / 40) % 2) * 30);
      p[2] = (uint8_t)(((x + y) * 127 / (w + h)) + (x32 >> 29));
    }
  return rows;
}

// A page-like bilevel image (1 = white): lines of "text" blocks.
std::vector<uint8_t> PageBits(int w, int h) {
  const int pitch = (w + 7) / 8;
  std::vector<uint8_t> bits((size_t)pitch * h, 0xFF);
  for (int y = 200; y < h - 200; y++) {
    if (y % 60 > 40) continue;
    for (int x = 150; x < w - 150; x++) {
      int glyph = (x / 23 + y / 60 * 7) % 11;
      bool ink = glyph != 0 && (x % 23 < 3 || (y % 60) % 13 < 2 || ((x + y) % 23 < 2 && glyph > 5));
      if (ink) bits[(size_t)y * pitch + x / 8] &= (uint8_t) ~(0x80 >> (x % 8));
    }
  }
  return bits;
}

struct Inputs {
  int jpeg_w = 2000, jpeg_h = 1500;
  std::string jpeg, png, g4, jpx;
  int fax_w = 2480, fax_h = 3508;
  Inputs() {
    std::vector<uint8_t> photo = PhotoRows(jpeg_w, jpeg_h);
    vx_jpeg_module jpeg_module;
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    if (jpeg_module.EncodeRows(photo.data(), jpeg_w, jpeg_h, jpeg_w * 3, 24, FALSE, buf, size,
                               85)) {
      jpeg.assign((const char*)buf, size);
      VX_FreeMemory(buf);
      WriteFile("photo.jpg", jpeg.data(), jpeg.size());
    }
    vx_png_module png_module;
    if (png_module.EncodeRows(photo.data(), jpeg_w, jpeg_h, jpeg_w * 3, 0x018, nullptr, buf, size,
                              FALSE)) {
      png.assign((const char*)buf, size);
      VX_FreeMemory(buf);
      WriteFile("photo.png", png.data(), png.size());
    }
    std::vector<uint8_t> page = PageBits(fax_w, fax_h);
    vx_fax_module fax_module;
    if (fax_module.Encode(page.data(), fax_w, fax_h, (fax_w + 7) / 8, buf, size)) {
      g4.assign((const char*)buf, size);
      VX_FreeMemory(buf);
      WriteFile("page.g4", g4.data(), g4.size());
    }
    // JPEG 2000 input from opj_compress when it is installed.
    std::string ppm = "P6\n" + std::to_string(jpeg_w) + " " + std::to_string(jpeg_h) + "\n255\n";
    for (size_t i = 0; i < photo.size(); i += 3) {
      ppm.push_back((char)photo[i + 2]);
      ppm.push_back((char)photo[i + 1]);
      ppm.push_back((char)photo[i]);
    }
    WriteFile("photo.ppm", ppm.data(), ppm.size());
    std::string cmd = std::string("opj_compress -i ") + kDir + "/photo.ppm -o " + kDir +
                      "/photo.jp2 -r 20 > /dev/null 2>&1";
    if (system(cmd.c_str()) == 0) BenchReadFile(std::string(kDir) + "/photo.jp2", &jpx);
  }
};

const Inputs& GetInputs() {
  static const Inputs inputs;
  return inputs;
}

void BM_JpegDecode(benchmark::State& state) {
  const Inputs& in = GetInputs();
  const int scale = (int)state.range(0);
  vx_jpeg_module module;
  bench_check check(state);
  for (auto _ : state) {
    vx_jpeg_decoder* dec = module.CreateDecoder((const VX_BYTE*)in.jpeg.data(),
                                                (VX_DWORD)in.jpeg.size(), 0, 0, 0, TRUE);
    if (!dec) {
      state.SkipWithError("no decoder");
      return;
    }
    if (scale > 1) dec->DownScale(in.jpeg_w / scale, in.jpeg_h / scale);
    int lines = 0;
    for (int y = 0; y < dec->GetHeight(); y++) lines += dec->ReadNextLine() != nullptr;
    check.Add(lines);
    delete dec;
  }
  // Downscaling by 8 in the decoder: a row per 8 (rounded up).
  check.Expect((in.jpeg_h + scale - 1) / scale, "decoded rows");
  state.SetBytesProcessed(state.iterations() * (int64_t)in.jpeg_w * in.jpeg_h * 3);
}
BENCHMARK(BM_JpegDecode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PngDecode(benchmark::State& state) {
  const Inputs& in = GetInputs();
  vx_png_module module;
  bench_check check(state);
  for (auto _ : state) {
    vxi_png_progressive_decoder* dec =
        module.CreateDecoder((const VX_BYTE*)in.png.data(), (VX_DWORD)in.png.size());
    if (!dec || !dec->UpdatePngReadInfo()) {
      state.SkipWithError("no decoder");
      delete dec;
      return;
    }
    const VX_BYTE* image = dec->GetEntireImage();
    // The middle pixel of the gradient photo is never black.
    check.Add(image && (image[(size_t)in.jpeg_h / 2 * in.jpeg_w * 3 + in.jpeg_w / 2 * 3] |
                        image[(size_t)in.jpeg_h / 2 * in.jpeg_w * 3 + in.jpeg_w / 2 * 3 + 1]) != 0);
    delete dec;
  }
  check.Expect(1, "decoded images");
  state.SetBytesProcessed(state.iterations() * (int64_t)in.jpeg_w * in.jpeg_h * 3);
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

void BM_FaxG4Decode(benchmark::State& state) {
  const Inputs& in = GetInputs();
  vx_fax_module module;
  bench_check check(state);
  for (auto _ : state) {
    vx_fax_decoder* dec = module.CreateDecoder((const VX_BYTE*)in.g4.data(), (VX_DWORD)in.g4.size(),
                                               in.fax_w, in.fax_h, -1, 0, 0, 0, in.fax_w, in.fax_h);
    int lines = 0;
    for (int y = 0; y < in.fax_h; y++) lines += dec && dec->ReadNextLine() != nullptr;
    check.Add(lines);
    delete dec;
  }
  check.Expect(in.fax_h, "decoded rows");
  state.SetBytesProcessed(state.iterations() * (int64_t)(in.fax_w / 8) * in.fax_h);
}
BENCHMARK(BM_FaxG4Decode)->Unit(benchmark::kMillisecond);

void BM_FaxG4Encode(benchmark::State& state) {
  const Inputs& in = GetInputs();
  std::vector<uint8_t> page = PageBits(in.fax_w, in.fax_h);
  vx_fax_module module;
  bench_check check(state);
  for (auto _ : state) {
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    module.Encode(page.data(), in.fax_w, in.fax_h, (in.fax_w + 7) / 8, buf, size);
    check.Add(buf ? size : 0);
    VX_FreeMemory(buf);
  }
  // The same page encodes to the bytes made once for the inputs.
  check.Expect(in.g4.size(), "encoded bytes");
}
BENCHMARK(BM_FaxG4Encode)->Unit(benchmark::kMillisecond);

void BM_JpxDecode(benchmark::State& state) {
  const Inputs& in = GetInputs();
  if (in.jpx.empty()) {
    state.SkipWithError("opj_compress not installed");
    return;
  }
  vx_jpx_module module;
  std::vector<uint8_t> pixels((size_t)in.jpeg_w * in.jpeg_h * 3 + 64);
  const VX_BYTE offsets[3] = {2, 1, 0};
  bench_check check(state);
  for (auto _ : state) {
    CJPX_Decoder* dec =
        module.CreateDecoder((const VX_BYTE*)in.jpx.data(), (VX_DWORD)in.jpx.size(), 0);
    if (!dec) {
      state.SkipWithError("no decoder");
      return;
    }
    check.Add(module.Decode(dec, pixels.data(), in.jpeg_w * 3, 0, offsets) ? 1 : 0);
    module.DestroyDecoder(dec);
  }
  check.Expect(1, "decoded images");
  state.SetBytesProcessed(state.iterations() * (int64_t)in.jpeg_w * in.jpeg_h * 3);
}
BENCHMARK(BM_JpxDecode)->Unit(benchmark::kMillisecond);

}  // namespace
