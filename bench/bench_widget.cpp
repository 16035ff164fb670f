// In-page widget drawing: the builders.pdf cells that the device utilities
// can draw (fills, the six border styles, polygon and cross marks, the drop
// button and a shadow), painted at 144 dpi on an 840 x 840 bitmap. Compare
// with `pdftoppm -r 144` on the builders.pdf page (bench/widget_ratio.sh).
#include <benchmark/benchmark.h>

#include <memory>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_signature_appearance.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_render_device.h"

namespace {

const int kCell = 60;
const int kColumns = 7;
const int kPage = kCell * kColumns;
const int kScale = 2;

vx_matrix CellMatrix(int i) {
  const int x = (i % kColumns) * kCell;
  const int y = kPage - (i / kColumns + 1) * kCell;
  return vx_matrix(kScale, 0, 0, -kScale, kScale * x, kScale * (kPage - y));
}

void DrawCells(vx_render_device* d) {
  const CPDW_Color blue(PDW_COLORTYPE_RGB, 0.1f, 0.2f, 0.8f);
  const CPDW_Color white(PDW_COLORTYPE_GRAY, 1);
  const CPDW_Color gray(PDW_COLORTYPE_GRAY, 0.5f);
  const pdf_rect shape(10, 50, 10, 50);
  int i = 0;
  vx_matrix m = CellMatrix(i++);
  CPDW_Utils::DrawFillRect(d, &m, shape, blue, 255);
  for (int style = 0; style <= 5; ++style) {
    m = CellMatrix(i++);
    CPDW_Utils::DrawBorder(d, &m, shape, 4, blue, white, gray, style, CPDW_Dash(3, 3, 0), 255);
  }
  const vx_gpoint diamond[] = {{16.7f, 30}, {30, 43.3f}, {43.3f, 30}, {30, 16.7f}, {16.7f, 30}};
  m = CellMatrix(i++);
  CPDW_Utils::DrawFillArea(d, &m, diamond, 5, 0xFF000000);
  const vx_gpoint square[] = {{16.7f, 43.3f}, {43.3f, 43.3f}, {43.3f, 16.7f}, {16.7f, 16.7f}};
  m = CellMatrix(i++);
  CPDW_Utils::DrawFillArea(d, &m, square, 4, 0xFF000000);
  const vx_gpoint star[] = {
      {44.0f, 34.6f}, {16.0f, 34.6f}, {38.7f, 18.0f}, {30, 44.7f}, {21.3f, 18.0f}};
  m = CellMatrix(i++);
  CPDW_Utils::DrawFillArea(d, &m, star, 5, 0xFF000000);
  m = CellMatrix(i++);
  CPDW_Utils::DrawStrokeLine(d, &m, vx_gpoint(10, 50), vx_gpoint(50, 10), 0xFF000000, 1);
  CPDW_Utils::DrawStrokeLine(d, &m, vx_gpoint(10, 10), vx_gpoint(50, 50), 0xFF000000, 1);
  m = CellMatrix(i++);
  const pdf_rect drop(10, 16.001f, 20, 40);
  CPDW_Utils::DrawFillRect(d, &m, drop, CPDW_Color(PDW_COLORTYPE_RGB, 0.86f, 0.86f, 0.86f), 255);
  CPDW_Utils::DrawBorder(d, &m, drop, 2, CPDW_Color(PDW_COLORTYPE_GRAY, 0), white, gray,
                         PDW_BORDER_BEVELED, CPDW_Dash(3, 0, 0), 255);
  const vx_gpoint arrow[] = {{10, 31.5f}, {16, 31.5f}, {13, 28.5f}};
  CPDW_Utils::DrawFillArea(d, &m, arrow, 3, 0xFF000000);
  m = CellMatrix(i++);
  CPDW_Utils::DrawShadow(d, &m, 1, 0, shape, 255, 80, 220);
}

void BM_WidgetDrawBuilderCells(benchmark::State& state) {
  vx_dib bitmap;
  bitmap.Create(kPage * kScale, kPage * kScale, VX_DIB_Rgb32);
  vx_device device;
  device.Attach(&bitmap);
  for (auto _ : state) {
    bitmap.Clear(0xFFFFFFFF);
    DrawCells(&device);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WidgetDrawBuilderCells)->Unit(benchmark::kMicrosecond);

}  // namespace

// The advanced signature preview with a 1,000 x 1,000 seal (600 dpi, so
// 120 points) drawn at 150 dpi, as the preview does on every slider move:
// against a 16 ms frame budget. "Opacity" also remakes the seal's display
// copy, as a move of the opacity slider does.
namespace {

struct preview_frame {
  preview_frame() {
    own = vx_context::Get() == nullptr;
    if (own) vx_context::Create();
    map.reset(new CVXE_FontMap);
    map->Initial(nullptr);
    seal.Create(1000, 1000, VX_DIB_Argb);
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1000; ++x) {
        const int dx = x - 500, dy = y - 500, d2 = dx * dx + dy * dy;
        seal.SetPixel(x, y, d2 <= 480 * 480 && d2 >= 380 * 380 ? 0xFFD01010 : 0);
      }
    widget.Create(pdf_rect(0, 360, 0, 200), map.get(), 0, nullptr);
    widget.SetFontMap(map.get());
    widget.SetSealPic(&seal, 600, 600);
    widget.SetSigner(L"Ada Lovelace", L"ada@example.org");
    widget.SetReasonText(L"Approved for the trial");
    widget.SetDatetime(pdf_datetime(2026, 12, 14, 9, 5, 0, 0, 0));
    widget.SetReview(1);
    widget.SetReviewVal(L"Data checked");
    bitmap.Create(750, 417, VX_DIB_Rgb32);  // 360 x 200 points at 150 dpi
    device.Attach(&bitmap);
  }
  ~preview_frame() {
    widget.Destroy();
    map.reset();
    if (own) vx_context::Destroy();
  }
  void Draw() {
    bitmap.Clear(0xFFFFFFFF);
    const float s = 150.0f / 72;
    vx_matrix m(s, 0, 0, -s, 0, 200 * s);
    widget.DrawAppearance(&device, &m);
  }
  bool own;
  std::unique_ptr<CVXE_FontMap> map;
  vx_dib seal;
  CPDW_SignatureAppearanceAdvanced widget;
  vx_dib bitmap;
  vx_device device;
};

void BM_SignaturePreviewAdvancedFrame(benchmark::State& state) {
  preview_frame frame;
  for (auto _ : state) {
    frame.Draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SignaturePreviewAdvancedFrame)->Unit(benchmark::kMillisecond);

void BM_SignaturePreviewAdvancedOpacityFrame(benchmark::State& state) {
  preview_frame frame;
  int step = 0;
  for (auto _ : state) {
    frame.widget.SetOpacity(0.3f + 0.1f * (step++ % 7));
    frame.Draw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SignaturePreviewAdvancedOpacityFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// The font look-ups of a 10,000-character field value, a character at a
// time as the appearance builder asks them: a BMP ideograph the CJK face
// covers, and astral characters (an emoji, a plane-2 ideograph) that no
// listed face may cover. Each row should cost about the same per item.
namespace {

void BM_FontMapWords10k(benchmark::State& state) {
  const bool own = vx_context::Get() == nullptr;
  if (own) vx_context::Create();
  {
    const wchar_t ch = static_cast<wchar_t>(state.range(0));
    CVXE_FontMap map;
    map.Initial(nullptr);
    int found = 0;
    for (auto _ : state) {
      for (int i = 0; i < 10000; i++) found += map.GetWordFontIndex(ch, 0, -1) >= 0;
      benchmark::DoNotOptimize(found);
    }
    state.counters["fonts"] = map.GetFontMapCount();
    state.SetItemsProcessed(state.iterations() * 10000);
  }
  if (own) vx_context::Destroy();
}
BENCHMARK(BM_FontMapWords10k)
    ->Arg(0x4E2D)
    ->Arg(0x1F600)
    ->Arg(0x2A6D6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
