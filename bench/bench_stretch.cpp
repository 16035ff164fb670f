// Resampling a 4000 × 3000 colour photo-like image: reduced to 25 %,
// enlarged to 300 % and rotated by 30 degrees. Figures are milliseconds per
// operation. The enlargement delivers its rows to a compositor that drops
// them, so the figure is the resampling alone rather than 324 MB of stores.
#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>
#include <random>

#include "bench_check.h"
#include "vx/vx_bitmap_composer.h"
#include "vx/vx_dib.h"
#include "vx/vx_image_stretcher.h"
#include "vx/vx_image_transformer.h"

namespace {

// Both sides divide by 4, so the reduced image is exactly 1000 × 750.
const int kWidth = 4000;
const int kHeight = 3000;

// Smooth shapes with some grain, like a photograph.
const vx_dib* Photo() {
  // Built on the first call and then shared by the three benchmarks, which call this before their
  // timed loops. It is kept until the process ends.
  static vx_dib* photo = [] {
    vx_dib* dib = new vx_dib;
    if (!dib->Create(kWidth, kHeight, VX_DIB_Rgb)) return dib;
    // The fixed seed gives the same grain on each run, so figures stay comparable.
    std::mt19937 rng(3);
    for (int y = 0; y < kHeight; y++) {
      // Rows are stepped by pitch, which may exceed the 12,000 bytes of pixels in a row.
      uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
      for (int x = 0; x < kWidth; x++)
        for (int c = 0; c < 3; c++) {
          // The channel number changes both the wave's frequency across and its phase down, so the
          // colours differ. The value stays between 38 and 233: 128 plus or minus 90, plus grain
          // of 0 to 15.
          const double v = 128 + 90 * sin(x * 0.004 * (c + 1)) * cos(y * 0.003 + c) + rng() % 16;
          row[x * 3 + c] = (uint8_t)std::max(0.0, std::min(255.0, v));
        }
    }
    return dib;
  }();
  return photo;
}

class DropRows : public vxi_scanline_compositor {
 public:
  int SetInfo(int, int, VX_DibFormat, uint32_t*) override { return 1; }
  void ComposeScanline(int, const uint8_t* scanline, const uint8_t*) override {
    // Adds 1 for a row that has pixels and 0 for a null one.
    rows += scanline != nullptr;
  }
  int rows = 0;
};

void BM_StretchQuarter(benchmark::State& state) {
  const vx_dib* photo = Photo();
  bench_check check(state);
  for (auto _ : state) {
    // The unique_ptr frees the result inside the iteration, so results do not pile up and their
    // release is timed.
    std::unique_ptr<vx_dib> out(photo->StretchTo(kWidth / 4, kHeight / 4, 0));
    // A null result counts as 0 rows, which cannot match the 750 expected below.
    check.Add(out ? out->GetHeight() : 0);
  }
  check.Expect(kHeight / 4, "rows");
}
BENCHMARK(BM_StretchQuarter)->Unit(benchmark::kMillisecond);

void BM_StretchTriple(benchmark::State& state) {
  const vx_dib* photo = Photo();
  bench_check check(state);
  for (auto _ : state) {
    // A new sink per iteration starts the row count at 0 again.
    DropRows sink;
    vx_image_stretcher stretcher;
    // The clip is the whole 12,000 × 9,000 target, so all 9,000 rows are wanted.
    const vx_rect clip(0, 0, kWidth * 3, kHeight * 3);
    if (stretcher.Start(&sink, photo, kWidth * 3, kHeight * 3, clip, VX_DIB_BILINEAR))
      while (stretcher.Continue(nullptr)) {
      }
    check.Add(sink.rows);
  }
  check.Expect(kHeight * 3, "rows");
}
BENCHMARK(BM_StretchTriple)->Unit(benchmark::kMillisecond);

void BM_Rotate30(benchmark::State& state) {
  const vx_dib* photo = Photo();
  const float s = sinf(30 * 3.14159265f / 180), c = cosf(30 * 3.14159265f / 180);
  // The image's sides become the vectors (3464, 2000) and (-1500, 2598), so the box around the
  // rotated picture is about 4964 × 4598.
  const vx_matrix m(kWidth * c, kWidth * s, -kHeight * s, kHeight * c, 0, 0);
  bench_check check(state);
  for (auto _ : state) {
    int left = 0, top = 0;
    std::unique_ptr<vx_dib> out(photo->TransformTo(&m, left, top, 0));
    // Widened before the multiplication, so the product is formed in 64 bits.
    check.Add(out ? (uint64_t)out->GetWidth() * out->GetHeight() : 0);
  }
  check.ExpectSame("pixels");
}
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond);

}  // namespace
