// JBIG2 decoding of a 300-dpi A4 page (2480 x 3508) of text-like content,
// coded as one generic region with the arithmetic coder (template 0 with
// typical prediction) and with MMR. The streams are made once by the test
// encoder and also written, wrapped in one-image PDFs, to /tmp/vx_bench_jbig2/
// so that pdfimages and mutool can be timed on the same data.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../tests/codec/jbig2/jbig2_test_encoder.h"
#include "vx/vx_jbig2.h"

namespace {

const int kWidth = 2480, kHeight = 3508;

// Lines of word-like blobs with margins, as a scanned text page.
jbig2test::Bitmap TextPage() {
  jbig2test::Bitmap page(kWidth, kHeight);
  uint32_t s = 4242;
  auto rnd = [&s](uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  };
  for (int line = 300; line + 40 < kHeight - 300; line += 50) {
    int x = 250;
    while (x < kWidth - 300) {
      const int word = 40 + (int)rnd(160);
      for (int cx = x; cx < x + word && cx < kWidth - 250; cx += 12 + (int)rnd(6)) {
        const int h = 18 + (int)rnd(14), w = 6 + (int)rnd(5);
        for (int y = line + 32 - h; y < line + 32; y++)
          for (int xx = cx; xx < cx + w; xx++)
            if (rnd(10) < 8) page.Set(xx, y, 1);
      }
      x += word + 25;
    }
  }
  return page;
}

const std::vector<uint8_t>& Stream(bool mmr) {
  static std::vector<uint8_t> streams[2];
  std::vector<uint8_t>& d = streams[mmr];
  if (d.empty()) {
    static const jbig2test::Bitmap page = TextPage();
    jbig2test::GenericParams p;
    p.tpgdon = true;
    d = jbig2test::Segment(0, 48, {}, jbig2test::PageInfo(kWidth, kHeight));
    jbig2test::Append(&d, jbig2test::Segment(1, 38, {}, GenericRegionData(page, 0, 0, 0, mmr, p)));
    jbig2test::Append(&d, jbig2test::Segment(2, 49, {}, {}));
    mkdir("/tmp/vx_bench_jbig2", 0755);
    const std::string pdf = jbig2test::WrapInPdf(d, {}, kWidth, kHeight);
    const std::string path =
        std::string("/tmp/vx_bench_jbig2/") + (mmr ? "a4_mmr.pdf" : "a4_arith.pdf");
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fwrite(pdf.data(), 1, pdf.size(), f);
      fclose(f);
    }
  }
  return d;
}

void DecodePage(benchmark::State& state, bool mmr) {
  const std::vector<uint8_t>& data = Stream(mmr);
  const int pitch = (kWidth + 7) / 8;
  std::vector<VX_BYTE> rows((size_t)pitch * kHeight);
  for (auto _ : state) {
    const int ret =
        VX_Jbig2DecodeFirstPage(nullptr, 0, data.data(), (VX_DWORD)data.size(),
                                VX_JBIG2_ORG_EMBEDDED, rows.data(), kWidth, kHeight, pitch);
    if (ret != VX_JBIG2_OK) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["bytes"] = (double)data.size();
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

void BM_Jbig2GenericArithA4(benchmark::State& state) { DecodePage(state, false); }
void BM_Jbig2GenericMmrA4(benchmark::State& state) { DecodePage(state, true); }

}  // namespace

BENCHMARK(BM_Jbig2GenericArithA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2GenericMmrA4)->Unit(benchmark::kMillisecond);
