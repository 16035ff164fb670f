// Pixel-format conversion of a 4000 × 3000 photo-like bitmap between the
// main formats, and Floyd-Steinberg dithering of its grey version to two
// levels. Figures are milliseconds per operation.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <set>

#include "bench_check.h"
#include "vx/vx_dib.h"

namespace {

const int kWidth = 4000;
const int kHeight = 3000;

// Smooth gradients with grain, in `format`.
const vx_dib* Source(VX_DibFormat format) {
  static vx_dib* rgb = [] {
    vx_dib* dib = new vx_dib;
    if (!dib->Create(kWidth, kHeight, VX_DIB_Rgb)) return dib;
    std::mt19937 rng(5);
    for (int y = 0; y < kHeight; y++) {
      uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
      for (int x = 0; x < kWidth; x++) {
        row[x * 3] = (uint8_t)((x / 16 + rng() % 8) & 0xFF);
        row[x * 3 + 1] = (uint8_t)((y / 12 + rng() % 8) & 0xFF);
        row[x * 3 + 2] = (uint8_t)(((x + y) / 28 + rng() % 8) & 0xFF);
      }
    }
    return dib;
  }();
  if (format == VX_DIB_Rgb) return rgb;
  static vx_dib* argb = rgb->CloneConvert(VX_DIB_Argb);
  static vx_dib* cmyk = [] {
    vx_dib* dib = new vx_dib;
    if (!dib->Create(kWidth, kHeight, VX_DIB_Cmyk)) return dib;
    std::mt19937 rng(6);
    for (int y = 0; y < kHeight; y++) {
      uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
      for (int x = 0; x < kWidth * 4; x++) row[x] = (uint8_t)((x / 64 + y / 48 + rng() % 4));
    }
    return dib;
  }();
  return format == VX_DIB_Argb ? argb : cmyk;
}

void Convert(benchmark::State& state, VX_DibFormat from, VX_DibFormat to) {
  const vx_dib* src = Source(from);
  bench_check check(state);
  for (auto _ : state) {
    std::unique_ptr<vx_dib> out(src->CloneConvert(to));
    if (!out) state.SkipWithError("conversion refused");
    check.Add(out && out->GetBuffer() ? (uint64_t)out->GetHeight() * out->GetPitch() : 0);
  }
  std::unique_ptr<vx_dib> sample(src->CloneConvert(to));
  check.Expect(sample ? (uint64_t)sample->GetHeight() * sample->GetPitch() : 1, "converted bytes");
}

void BM_VX_ConvertRgbToArgb(benchmark::State& s) { Convert(s, VX_DIB_Rgb, VX_DIB_Argb); }
void BM_VX_ConvertArgbToRgb(benchmark::State& s) { Convert(s, VX_DIB_Argb, VX_DIB_Rgb); }
void BM_VX_ConvertRgbToGray(benchmark::State& s) { Convert(s, VX_DIB_Rgb, VX_DIB_8bppMask); }
void BM_VX_ConvertRgbToIndexed(benchmark::State& s) { Convert(s, VX_DIB_Rgb, VX_DIB_8bppIndexed); }
void BM_VX_ConvertCmykToRgb(benchmark::State& s) { Convert(s, VX_DIB_Cmyk, VX_DIB_Rgb); }

void BM_VX_DitherFS(benchmark::State& state) {
  std::unique_ptr<vx_dib> gray(Source(VX_DIB_Rgb)->CloneConvert(VX_DIB_8bppMask));
  gray->m_AlphaFlag = 0;  // the grey values as an 8-bit grey bitmap
  const uint32_t levels[2] = {0, 255};
  bench_check check(state);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<vx_dib> work(gray->Clone());
    work->m_AlphaFlag = 0;
    state.ResumeTiming();
    const int done = work->DitherFS(levels, 2);
    // Dithered onto black and white: the last row holds both and nothing
    // else.
    const uint8_t* row = work->GetScanline(work->GetHeight() - 1);
    std::set<uint8_t> seen(row, row + work->GetWidth());
    check.Add(done && seen == std::set<uint8_t>{0, 255});
  }
  check.Expect(1, "dithered rows");
}

BENCHMARK(BM_VX_ConvertRgbToArgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VX_ConvertArgbToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VX_ConvertRgbToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VX_ConvertRgbToIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VX_ConvertCmykToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VX_DitherFS)->Unit(benchmark::kMillisecond);

}  // namespace
