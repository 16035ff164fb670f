// One keystroke in a multi-line text field of 10,000 characters: the
// character typed (with the filler's keystroke reports and the owner's
// notifications), then the field's whole appearance stream, then the same
// for Backspace; two keystrokes per iteration. The frame budget is 16 ms.
// Arg: where the caret stands (0 start, 5000 middle, 10000 end).
#include <benchmark/benchmark.h>

#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_edit.h"
#include "vx/vx_memory.h"

namespace {

class counting_filler : public IPDW_Filler_Notify {
 public:
  void QueryWherePopup(void*, float, float, int&, float&) override {}
  void OnBeforeKeyStroke(int, void*, int, unsigned, vx_wstring& change, const vx_wstring&, int, int,
                         int, int&, int&) override {
    reports += change.GetLength() + 1;
  }
  void OnAfterKeyStroke(int, void*, int&) override { ++reports; }
  void OnPopupPreOpen(void*, unsigned, int&) override {}
  void OnPopupPostOpen(void*, unsigned, int&) override {}
  long reports = 0;
};

class counting_owner : public IPDW_Edit_Notify {
 public:
  void OnContentChange(const pdf_rect&) override { ++changes; }
  void OnInsertWord(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ++changes; }
  void OnBackSpace(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ++changes; }
  long changes = 0;
};

// Repaints and timers go nowhere; the caret asks for its blink timer.
class quiet_handler : public IRF_SystemHandler {
 public:
  void InvalidateRect(void*, vx_rect) override {}
  vx_wstring GetClipboardText(void*) override { return vx_wstring(); }
  int SetClipboardText(void*, vx_wstring) override { return 0; }
  void ClientToScreen(void*, int&, int&) override {}
  void ScreenToClient(void*, int&, int&) override {}
  void SetCursor(RF_CursorType) override {}
  void ShowCursor(int) override {}
  void Beep(int) override {}
  void* CreatePopupMenu() override { return nullptr; }
  int AppendMenuItem(void*, int, vx_wstring) override { return 0; }
  int EnableMenuItem(void*, int, int) override { return 0; }
  int TrackPopupMenu(void*, int, int, void*) override { return 0; }
  void DestroyMenu(void*) override {}
  int SetTimer(int, void (*)(int)) override { return ++timers; }
  void KillTimer(int) override {}
  pdf_datetime GetLocalTime() override { return pdf_datetime(); }
  int timers = 0;
};

// Words of two to nine letters, a paragraph break every 60 words.
std::wstring TenThousand() {
  std::wstring text;
  int word = 0;
  while (text.size() < 10000) {
    const int length = 2 + (word * 7) % 8;
    for (int i = 0; i < length && text.size() < 10000; ++i)
      text += static_cast<wchar_t>(L'a' + (word + i) % 26);
    if (text.size() < 10000) text += ++word % 60 == 0 ? L'\n' : L' ';
  }
  return text;
}

void BM_TextFieldKeystroke10k(benchmark::State& state) {
  const bool own = vx_context::Get() == nullptr;
  if (own) vx_context::Create();
  {
    CVXE_FontMap map;
    map.Initial(nullptr);
    counting_filler filler;
    counting_owner sink;
    quiet_handler handler;
    CPDW_Edit field;
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.hAttachedWnd = &handler;
    p.pFontMap = &map;
    p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PDWS_VSCROLL | PES_MULTILINE | PES_AUTORETURN |
                PES_AUTOSCROLL | PES_UNDO;
    p.rcRectWnd = pdf_rect(0, 400, 0, 300);
    p.fFontSize = 10;
    field.Create(p);
    const std::wstring text = TenThousand();
    field.SetText(text.c_str());
    field.SetFillerNotify(&filler);
    field.SetEditNotify(&sink);
    field.SetFocus();
    field.SetCaret(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
      field.OnChar('k', 0);
      vx_string a;
      field.GetAppearanceStream(a);
      field.OnChar(PDW_KEY_BACKSPACE, 0);
      vx_string b;
      field.GetAppearanceStream(b);
      bytes += a.GetLength() + b.GetLength();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["keystrokes"] =
        benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
    if (field.GetTotalWords() != static_cast<int>(text.size()) || filler.reports == 0 ||
        sink.changes == 0) {
      state.SkipWithError("the field did not take the keystrokes");
    }
    field.Destroy();
  }
  if (own) vx_context::Destroy();
}
BENCHMARK(BM_TextFieldKeystroke10k)
    ->Arg(0)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A whole value of 10,000 characters set and laid out, by script: Latin
// words, a BMP ideograph, an emoji and a plane-2 ideograph (astral, which
// no listed face may cover), Latin letters each with a combining accent,
// and Hebrew words (right to left). Each should cost about what the BMP
// row costs: the time follows the length, whatever the script.
void BM_TextFieldValue10k(benchmark::State& state) {
  const bool own = vx_context::Get() == nullptr;
  if (own) vx_context::Create();
  {
    std::wstring text;
    const int kind = static_cast<int>(state.range(0));
    for (int i = 0; text.size() < 10000; ++i) {
      switch (kind) {
        case 0:
          text += static_cast<wchar_t>(i % 7 == 6 ? L' ' : L'a' + i % 26);
          break;
        case 0x0301:
          text += i % 2 ? static_cast<wchar_t>(0x0301) : static_cast<wchar_t>(L'a' + i % 26);
          break;
        case 0x05D0:
          text += static_cast<wchar_t>(i % 6 == 5 ? 0x20 : 0x05D0 + i % 27);
          break;
        default:
          text += static_cast<wchar_t>(kind);
          break;
      }
    }
    CVXE_FontMap map;
    map.Initial(nullptr);
    quiet_handler handler;
    size_t bytes = 0;
    for (auto _ : state) {
      CPDW_Edit field;
      PDW_CREATEPARAM p;
      p.pSystemHandler = &handler;
      p.hAttachedWnd = &handler;
      p.pFontMap = &map;
      p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PES_MULTILINE | PES_AUTORETURN;
      p.rcRectWnd = pdf_rect(0, 400, 0, 300);
      p.fFontSize = 10;
      field.Create(p);
      field.SetText(text.c_str());
      vx_string a;
      field.GetAppearanceStream(a);
      bytes += a.GetLength();
      field.Destroy();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["fonts"] = map.GetFontMapCount();
    state.SetItemsProcessed(state.iterations() * 10000);
  }
  if (own) vx_context::Destroy();
}
BENCHMARK(BM_TextFieldValue10k)
    ->Arg(0)
    ->Arg(0x4E2D)
    ->Arg(0x1F600)
    ->Arg(0x2A6D6)
    ->Arg(0x0301)
    ->Arg(0x05D0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
