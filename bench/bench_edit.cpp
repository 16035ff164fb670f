// The edit engine's 10,000-step differential run (typing, pasting, deleting,
// selecting, replacing, undo, redo, caret moves) timed twice over the same
// steps: once on the engine, once on the plain code-point string model the
// test compares it with. The ratio is the engine's cost per edit over the
// bare string work.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "vx/vx_memory.h"
#include "vxe_edit_steps.h"

namespace {

const int kSteps = 10000;

std::vector<uint8_t> Steps() {
  std::mt19937 rng(49);
  std::vector<uint8_t> data(60000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  return data;
}

void BM_EditStepsEngine(benchmark::State& state) {
  bool own = vx_context::Get() == nullptr;
  if (own) vx_context::Create();
  std::vector<uint8_t> data = Steps();
  for (auto _ : state) {
    CVXE_FontMap map;
    map.Initial(nullptr);
    IVXE_Edit* edit = IVXE_Edit::NewEdit();
    edit->SetFontMap(&map);
    edit->SetFontSize(12, 0);
    edit->SetPlateRect(pdf_rect(0, 100, 0, 40), 0);
    edit->SetMultiLine(1, 0);
    edit->SetAutoReturn(1, 0);
    edit->SetAutoScroll(1, 0);
    edit->Initialize();
    vxe_steps::byte_reader in(data.data(), data.size());
    for (int i = 0; i < kSteps && in.More(); i++)
      vxe_steps::Step(in, edit, nullptr, edit->GetTotalWords());
    benchmark::DoNotOptimize(edit->GetCaret());
    IVXE_Edit::DelEdit(edit);
  }
  if (own) vx_context::Destroy();
}
BENCHMARK(BM_EditStepsEngine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_EditStepsModel(benchmark::State& state) {
  std::vector<uint8_t> data = Steps();
  for (auto _ : state) {
    vxe_steps::model m;
    vxe_steps::byte_reader in(data.data(), data.size());
    for (int i = 0; i < kSteps && in.More(); i++) vxe_steps::Step(in, nullptr, &m, m.Length());
    benchmark::DoNotOptimize(m.caret);
  }
}
BENCHMARK(BM_EditStepsModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
