// Edit-engine figures: one typed character in a 10,000-character
// multi-line edit over real fonts (Helvetica, and a CJK face for the
// ideographs), with what a keystroke costs the in-page edit box: the
// re-layout of the touched text, the repaint bookkeeping, and the
// appearance text of the whole edit. The figure to compare is the frame
// budget of 16 ms: the counter frame_ratio is the CPU time of one
// keystroke divided by 16 ms (below 1 keeps up with typing at 60 frames a
// second).
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <string>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "vx/vx_memory.h"

namespace {

std::wstring MakeText(int length, int paragraph) {
  std::mt19937 rng(7);
  std::wstring text;
  int since_break = 0;
  while (static_cast<int>(text.size()) < length) {
    if (paragraph > 0 && since_break >= paragraph) {
      text += L'\n';
      since_break = 0;
      continue;
    }
    int r = rng() % 20;
    if (r == 0)
      text += static_cast<wchar_t>(0x4E00 + rng() % 500);
    else if (r < 4)
      text += L' ';
    else
      text += static_cast<wchar_t>(L'a' + rng() % 26);
    since_break++;
  }
  return text;
}

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Args: characters per paragraph (0: one paragraph, wrapped only); 1 to
// write the appearance text after each keystroke, 0 for the layout and
// repaint bookkeeping alone.
void BM_EditTypeChar10k(benchmark::State& state) {
  if (!vx_context::Get()) vx_context::Create();
  CVXE_FontMap map;
  map.Initial(nullptr);
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(&map);
  edit->SetPlateRect(pdf_rect(0, 400, 0, 800), 0);
  edit->SetFontSize(10, 0);
  edit->SetMultiLine(1, 0);
  edit->SetAutoReturn(1, 0);
  edit->SetAutoScroll(1, 0);
  edit->Initialize();
  std::wstring text = MakeText(10000, static_cast<int>(state.range(0)));
  edit->SetText(text.c_str());
  if (edit->GetTotalWords() < 10000) {
    state.SkipWithError("the text did not go in whole");
    IVXE_Edit::DelEdit(edit);
    return;
  }
  edit->SetCaret(5000);
  const bool with_ap = state.range(1) != 0;
  size_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    double start = CpuSeconds();
    // A character in, then out again, so every keystroke sees 10,000.
    edit->InsertWord(L'x');
    vx_string ap, ap2;
    if (with_ap) ap = IVXE_Edit::GetEditAppearanceStream(edit, vx_gpoint(), nullptr, 1, 0);
    edit->Backspace();
    if (with_ap) ap2 = IVXE_Edit::GetEditAppearanceStream(edit, vx_gpoint(), nullptr, 1, 0);
    cpu += CpuSeconds() - start;
    bytes += ap.GetLength() + ap2.GetLength();
    benchmark::DoNotOptimize(bytes);
  }
  double per_key = cpu / (2.0 * state.iterations());
  state.counters["ms_per_key"] = per_key * 1000;
  state.counters["frame_ratio"] = per_key / 0.016;
  IVXE_Edit::DelEdit(edit);
}
BENCHMARK(BM_EditTypeChar10k)
    ->Args({80, 1})
    ->Args({0, 1})
    ->Args({80, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
