// Row compositing: the scanline compositor on the main format pairs, each
// beside a plain scalar loop that computes the same pixels one at a time
// with no kernel selection or layout specialisation. Figures are megapixels
// per second ("Mpix/s").
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <random>
#include <vector>

#include "bench_check.h"
#include "vx/vx_blend.h"
#include "vx/vx_icc.h"
#include "vx/vx_memory.h"
#include "vx/vx_scanline_compositor.h"

namespace {

const int kWidth = 1024;
const int kRows = 64;

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = (uint8_t)(rng() % 256);
  return out;
}

void SetRate(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter((double)state.iterations() * kWidth * kRows / 1e6,
                                                benchmark::Counter::kIsRate);
}

int Merge(int b, int s, int a) { return ((255 - a) * b + s * a) / 255; }

// ARGB over ARGB, one pixel at a time, any separable mode.
void ScalarArgbOver(uint8_t* d, const uint8_t* s, int n, int blend) {
  for (int i = 0; i < n; i++, d += 4, s += 4) {
    const int sa = s[3], back = d[3];
    if (back == 0) {
      for (int c = 0; c < 4; c++) d[c] = s[c];
      continue;
    }
    if (sa == 0) continue;
    const int na = sa + back - sa * back / 255;
    const int ratio = sa * 255 / na;
    for (int c = 0; c < 3; c++) {
      int x = blend ? Merge(s[c], _BLEND(blend, d[c], s[c]), back) : s[c];
      d[c] = (uint8_t)Merge(d[c], x, ratio);
    }
    d[3] = (uint8_t)na;
  }
}

// A checksum of the last row of a composited buffer: a loop that stopped
// early, or never ran, leaves it as it was.
uint64_t LastRowSum(const std::vector<uint8_t>& dst, int bytes_per_pixel) {
  const size_t row = (size_t)kWidth * bytes_per_pixel;
  return BenchChecksum(dst.data() + dst.size() - row, row);
}

void ArgbOnArgb(benchmark::State& state, int blend, bool scalar) {
  const std::vector<uint8_t> src = RandomBytes((size_t)kWidth * kRows * 4, 1);
  const std::vector<uint8_t> base = RandomBytes((size_t)kWidth * kRows * 4, 2);
  std::vector<uint8_t> dst = base;
  vx_scanline_compositor comp;
  comp.Init(VX_DIB_Argb, VX_DIB_Argb, nullptr, 0, blend, 0, 0, 0, nullptr);
  auto run = [&] {
    dst = base;
    for (int y = 0; y < kRows; y++) {
      uint8_t* d = dst.data() + (size_t)y * kWidth * 4;
      const uint8_t* s = src.data() + (size_t)y * kWidth * 4;
      if (scalar)
        ScalarArgbOver(d, s, kWidth, blend);
      else
        comp.CompositeRgbBitmapLine(d, s, kWidth, nullptr);
    }
    return LastRowSum(dst, 4);
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  check.Expect(want, "last row");
  SetRate(state);
}
void BM_Composite_ArgbNormal(benchmark::State& s) { ArgbOnArgb(s, 0, false); }
void BM_Composite_ArgbNormal_Scalar(benchmark::State& s) { ArgbOnArgb(s, 0, true); }
void BM_Composite_ArgbMultiply(benchmark::State& s) { ArgbOnArgb(s, 1, false); }
void BM_Composite_ArgbMultiply_Scalar(benchmark::State& s) { ArgbOnArgb(s, 1, true); }
BENCHMARK(BM_Composite_ArgbNormal);
BENCHMARK(BM_Composite_ArgbNormal_Scalar);
BENCHMARK(BM_Composite_ArgbMultiply);
BENCHMARK(BM_Composite_ArgbMultiply_Scalar);

// Opaque RGB onto RGB through an anti-aliasing clip row.
void RgbOnRgb(benchmark::State& state, bool scalar) {
  const std::vector<uint8_t> src = RandomBytes((size_t)kWidth * kRows * 3, 3);
  const std::vector<uint8_t> clip = RandomBytes((size_t)kWidth * kRows, 4);
  const std::vector<uint8_t> base = RandomBytes((size_t)kWidth * kRows * 3, 5);
  std::vector<uint8_t> dst = base;
  vx_scanline_compositor comp;
  comp.Init(VX_DIB_Rgb, VX_DIB_Rgb, nullptr, 0, 0, 1, 0, 0, nullptr);
  auto run = [&] {
    dst = base;
    for (int y = 0; y < kRows; y++) {
      uint8_t* d = dst.data() + (size_t)y * kWidth * 3;
      const uint8_t* s = src.data() + (size_t)y * kWidth * 3;
      const uint8_t* c = clip.data() + (size_t)y * kWidth;
      if (scalar) {
        for (int i = 0; i < kWidth * 3; i++) d[i] = (uint8_t)Merge(d[i], s[i], c[i / 3]);
      } else {
        comp.CompositeRgbBitmapLine(d, s, kWidth, c);
      }
    }
    return LastRowSum(dst, 3);
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  check.Expect(want, "last row");
  SetRate(state);
}
void BM_Composite_RgbClip(benchmark::State& s) { RgbOnRgb(s, false); }
void BM_Composite_RgbClip_Scalar(benchmark::State& s) { RgbOnRgb(s, true); }
BENCHMARK(BM_Composite_RgbClip);
BENCHMARK(BM_Composite_RgbClip_Scalar);

// A solid colour through a coverage mask onto ARGB (glyphs, filled paths).
void MaskOnArgb(benchmark::State& state, bool scalar) {
  const std::vector<uint8_t> mask = RandomBytes((size_t)kWidth * kRows, 6);
  const std::vector<uint8_t> base = RandomBytes((size_t)kWidth * kRows * 4, 7);
  std::vector<uint8_t> dst = base;
  const uint32_t color = 0xE0204080u;
  vx_scanline_compositor comp;
  comp.Init(VX_DIB_Argb, VX_DIB_8bppMask, nullptr, color, 0, 0, 0, 0, nullptr);
  const uint8_t pixel[4] = {0x80, 0x40, 0x20, 0xE0};
  auto run = [&] {
    dst = base;
    for (int y = 0; y < kRows; y++) {
      uint8_t* d = dst.data() + (size_t)y * kWidth * 4;
      const uint8_t* m = mask.data() + (size_t)y * kWidth;
      if (scalar) {
        for (int i = 0; i < kWidth; i++) {
          uint8_t* p = d + 4 * i;
          const int sa = pixel[3] * m[i] / 255, back = p[3];
          if (back == 0) {
            p[0] = pixel[0], p[1] = pixel[1], p[2] = pixel[2], p[3] = (uint8_t)sa;
            continue;
          }
          if (sa == 0) continue;
          const int na = sa + back - sa * back / 255, ratio = sa * 255 / na;
          for (int c = 0; c < 3; c++) p[c] = (uint8_t)Merge(p[c], pixel[c], ratio);
          p[3] = (uint8_t)na;
        }
      } else {
        comp.CompositeByteMaskLine(d, m, kWidth, nullptr);
      }
    }
    return LastRowSum(dst, 4);
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  check.Expect(want, "last row");
  SetRate(state);
}
void BM_Composite_MaskOnArgb(benchmark::State& s) { MaskOnArgb(s, false); }
void BM_Composite_MaskOnArgb_Scalar(benchmark::State& s) { MaskOnArgb(s, true); }
BENCHMARK(BM_Composite_MaskOnArgb);
BENCHMARK(BM_Composite_MaskOnArgb_Scalar);

// CMYK onto CMYK through a colour transform (Ghostscript's CMYK profile on
// both sides); the scalar loop transforms one pixel per call.
void CmykTransform(benchmark::State& state, bool scalar) {
  if (!vx_context::Get()) vx_context::Create();
  cmsHPROFILE cmyk =
      cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
  if (!cmyk) {
    state.SkipWithError("default_cmyk.icc missing (package libgs-common)");
    return;
  }
  cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
  VX_LcmsCmm cmm = {t, 4, 4, FALSE};
  const std::vector<uint8_t> src = RandomBytes((size_t)kWidth * kRows * 4, 8);
  const std::vector<uint8_t> clip = RandomBytes((size_t)kWidth * kRows, 9);
  std::vector<uint8_t> dst = RandomBytes((size_t)kWidth * kRows * 4, 10);
  std::vector<uint8_t> tmp((size_t)kWidth * 4);
  vx_scanline_compositor comp;
  comp.Init(VX_DIB_Cmyk, VX_DIB_Cmyk, nullptr, 0, 0, 1, 0, 0, &cmm);
  bench_check check(state);
  for (auto _ : state) {
    int rows = 0;
    for (int y = 0; y < kRows; y++, rows++) {
      uint8_t* d = dst.data() + (size_t)y * kWidth * 4;
      const uint8_t* s = src.data() + (size_t)y * kWidth * 4;
      const uint8_t* c = clip.data() + (size_t)y * kWidth;
      if (scalar) {
        for (int i = 0; i < kWidth; i++) {
          uint8_t px[4];
          cmsDoTransform(t, s + 4 * i, px, 1);
          for (int k = 0; k < 4; k++) d[4 * i + k] = (uint8_t)Merge(d[4 * i + k], px[k], c[i]);
        }
      } else {
        comp.CompositeCmykBitmapLine(d, s, kWidth, c);
      }
    }
    benchmark::DoNotOptimize(dst.data());
    check.Add(rows);
  }
  check.Expect(kRows, "rows");
  SetRate(state);
  cmsDeleteTransform(t);
  cmsCloseProfile(cmyk);
}
void BM_Composite_CmykTransform(benchmark::State& s) { CmykTransform(s, false); }
void BM_Composite_CmykTransform_Scalar(benchmark::State& s) { CmykTransform(s, true); }
BENCHMARK(BM_Composite_CmykTransform);
BENCHMARK(BM_Composite_CmykTransform_Scalar);

}  // namespace
