// Shading rasterisers at 150 dpi on the one-page fixtures of every shading
// type (the same fixtures the comparison tests draw). Whole-process figures
// of the command-line tools on the same files: write them with
// VX_BENCH_SHADING_DIR set and run `mutool draw -r 150` and
// `pdftoppm -r 150` over that folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "../src/pdf/render/pdf_render_shading.h"
#include "../tests/pdf/render/shading_fixtures.h"
#include "bench_check.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_pattern.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"

namespace {

void BM_Shading(benchmark::State& state, shadingfix::oracle_case c) {
  bool own_context = vx_context::Get() == nullptr;
  if (own_context) vx_context::Create();
  {
    std::string pdf = shadingfix::BuildFixture(c);
    if (const char* dir = getenv("VX_BENCH_SHADING_DIR")) {
      std::string path = std::string(dir) + "/" + c.name + ".pdf";
      if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(pdf.data(), 1, pdf.size(), f);
        fclose(f);
      }
    }
    pdf_parser parser;
    if (parser.StartParse((const unsigned char*)pdf.data(), (unsigned)pdf.size()) != 0 ||
        !parser.GetDocument()) {
      state.SkipWithError("fixture does not open");
      return;
    }
    pdf_document* doc = parser.GetDocument();
    bool sh = c.pattern_matrix.empty();
    int num = sh ? (c.shading == "6 0 R" ? 6 : 5) : 6 + (int)c.extras.size();
    pdf_shading_pattern* pattern = static_cast<pdf_shading_pattern*>(
        doc->LoadPattern(doc->GetIndirectObject(num), sh ? TRUE : FALSE));
    if (!pattern || !pattern->Load()) {
      state.SkipWithError("shading does not load");
      return;
    }
    const float scale = 150.0f / 72;
    const int size = (int)(shadingfix::kPage * scale + 0.5f);
    vx_matrix matrix;
    if (!sh) matrix = pattern->m_Pattern2Form;
    matrix.Concat(vx_matrix(scale, 0, 0, -scale, 0, size));
    vx_dib dib;
    dib.Create(size, size, VX_DIB_Argb);
    // A checksum of the middle row: the same every time the shading is
    // drawn, and not the background alone.
    auto run = [&] {
      dib.Clear(PDF_GetShadingBackground(pattern));
      PDF_DrawShadingByType(&dib, &matrix, pattern, 255);
      return BenchChecksum(dib.GetScanline(size / 2), (size_t)dib.GetPitch());
    };
    vx_dib blank;
    blank.Create(size, size, VX_DIB_Argb);
    blank.Clear(PDF_GetShadingBackground(pattern));
    const uint64_t background =
        BenchChecksum(blank.GetScanline(size / 2), (size_t)blank.GetPitch());
    const uint64_t want = run();
    bench_check check(state);
    for (auto _ : state) check.Add(run());
    if (bench_check::Require(state, want != background, "the shading drew nothing"))
      check.Expect(want, "middle row");
  }
  if (own_context) vx_context::Destroy();
}

int RegisterShadings() {
  for (const auto& c : shadingfix::Cases())
    benchmark::RegisterBenchmark((std::string("Shading150dpi/") + c.name).c_str(), BM_Shading, c)
        ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = RegisterShadings();

}  // namespace
