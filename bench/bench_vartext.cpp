// Variable-text figures: laying out a 10,000-character multi-line field and
// typing 10,000 characters into it one at a time, each keystroke followed by
// the layout of the section it touched, as the edit box does. The lower
// bound is a plain loop summing the same characters' advances. Advances
// come from a provider with fixed widths (the form's FreeType-backed font
// provider is not part of the engine yet).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench_check.h"
#include "pdf/pdf_vt.h"

namespace {

class FixedProvider : public pdfi_vt_provider {
 public:
  int GetCharWidth(int font, wchar_t ch, int style) override {
    return ch >= 0x4E00 ? 1000 : 400 + (ch % 7) * 50;
  }
  int GetTypeAscent(int font) override { return 800; }
  int GetTypeDescent(int font) override { return -200; }
  int GetWordFontIndex(wchar_t ch, int charset, int font) override { return 0; }
  bool IsLatinWord(wchar_t ch) override { return ch < 0x250; }
  int GetDefaultFontIndex() override { return 0; }
};

// Words of Latin letters with now and then a CJK run; `paragraph` > 0 puts
// a line feed after about that many characters.
std::wstring MakeText(int length, int paragraph) {
  std::mt19937 rng(42);
  std::wstring text;
  int sinceBreak = 0;
  while (static_cast<int>(text.size()) < length) {
    if (paragraph > 0 && sinceBreak >= paragraph) {
      text += L'\n';
      sinceBreak = 0;
      continue;
    }
    int r = rng() % 20;
    if (r == 0)
      text += static_cast<wchar_t>(0x4E00 + rng() % 500);
    else if (r < 4)
      text += L' ';
    else
      text += static_cast<wchar_t>(L'a' + rng() % 26);
    sinceBreak++;
  }
  return text;
}

void Prepare(pdf_vt& vt, FixedProvider* provider) {
  vt.SetProvider(provider);
  vt.SetPlateRect(pdf_rect(0, 400, 0, 800));
  vt.m_fFontSize = 10;
  vt.m_bMultiLine = 1;
  vt.m_bAutoReturn = 1;
  vt.Initialize();
}

// range(0): characters per paragraph, 0 for one paragraph.
void BM_VtTypeset10k(benchmark::State& state) {
  FixedProvider provider;
  std::wstring text = MakeText(10000, static_cast<int>(state.range(0)));
  pdf_vt vt;
  Prepare(vt, &provider);
  vt.SetText(text.c_str(), 0, nullptr, nullptr);
  bench_check check(state);
  for (auto _ : state) {
    vt.RearrangeAll();
    check.Add((uint64_t)(vt.m_rcContent.Height() * 16));
  }
  check.ExpectSame("content height");
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_VtTypeset10k)->Arg(80)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_VtSetTextAndTypeset10k(benchmark::State& state) {
  FixedProvider provider;
  std::wstring text = MakeText(10000, static_cast<int>(state.range(0)));
  pdf_vt vt;
  Prepare(vt, &provider);
  bench_check check(state);
  for (auto _ : state) {
    vt.SetText(text.c_str(), 0, nullptr, nullptr);
    vt.RearrangeAll();
    check.Add((uint64_t)(vt.m_rcContent.Height() * 16));
  }
  check.ExpectSame("content height");
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_VtSetTextAndTypeset10k)->Arg(80)->Unit(benchmark::kMicrosecond);

// 10,000 keystrokes into the laid-out 10,000-character field; each inserts
// one character and lays out the section it is in. range(1) 0 types at a
// caret that starts in the middle (its paragraph grows to 10,000 more
// characters), 1 inserts at random places. Items are keystrokes, so the
// time per item is the time per keystroke.
void BM_VtType10k(benchmark::State& state) {
  FixedProvider provider;
  std::wstring text = MakeText(10000, static_cast<int>(state.range(0)));
  const int kKeys = 10000;
  std::mt19937 rng(7);
  bench_check check(state);
  for (auto _ : state) {
    state.PauseTiming();
    pdf_vt vt;
    Prepare(vt, &provider);
    vt.SetText(text.c_str(), 0, nullptr, nullptr);
    vt.RearrangeAll();
    pdf_vt_wordplace caret = vt.WordIndexToWordPlace(5000);
    state.ResumeTiming();
    for (int k = 0; k < kKeys; k++) {
      if (state.range(1)) caret = vt.WordIndexToWordPlace(rng() % (vt.GetTotalWords() + 1));
      caret = vt.InsertWord(caret, static_cast<wchar_t>(L'a' + k % 26), 0, nullptr);
      vt.RearrangePart(pdf_vt_wordrange(caret, caret));
    }
    check.Add(vt.GetTotalWords());
  }
  check.ExpectSame("words after typing");
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_VtType10k)
    ->Args({80, 0})
    ->Args({0, 0})
    ->Args({80, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The lower bound: the advances of the same characters summed in a loop.
void BM_VtAdvanceLoop10k(benchmark::State& state) {
  FixedProvider provider;
  pdfi_vt_provider* p = &provider;
  benchmark::DoNotOptimize(p);
  std::wstring text = MakeText(10000, 80);
  bench_check check(state);
  for (auto _ : state) {
    float x = 0;
    for (wchar_t ch : text) x += p->GetCharWidth(0, ch, 0) * 10.0f / 1000;
    check.Add((uint64_t)x);
  }
  check.ExpectSame("advance");
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_VtAdvanceLoop10k)->Unit(benchmark::kMicrosecond);

}  // namespace
