// Helpers of the page-renderer tests: one-page fixture files, rendering a
// page into a bitmap, reading the oracles' PNG output and comparing pixels.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_render_context.h"
#include "pdf_open_test_util.h"
#include "test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_image.h"
#include "vx/vx_render_device.h"
#include "vx/vx_stream.h"

namespace rendertest {

// A stream object body holding `data`, with extra dictionary entries.
inline std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data +
         "\nendstream";
}

// A one-page file: object 3 is the page (size × size points) with the
// content in object 4 and the resources given; further objects start at 5.
// `page_extra` goes into the page dictionary (a page group, say).
inline std::string OnePage(const std::string& content, const std::string& resources = "<< >>",
                           const std::vector<std::string>& more = {}, int size = 100,
                           const std::string& page_extra = "") {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  bodies.push_back("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(size) + " " +
                   std::to_string(size) + "] /Contents 4 0 R /Resources " + resources + " " +
                   page_extra + ">>");
  bodies.push_back(Stream(content));
  for (const std::string& body : more) bodies.push_back(body);
  return pdfopen::BuildPdf(bodies).data;
}

class always_pause : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override {
    m_Asked++;
    return TRUE;
  }
  int m_Asked = 0;
};

struct render_result {
  std::unique_ptr<vx_dib> bitmap;
  int continues = 0;   // Continue calls after Start
  int incomplete = 0;  // the renderer's incomplete flag
};

// A page with a white bitmap of its size at `dpi`, turned by `rotate`
// quarter turns clockwise, and a render context drawing the page onto it:
// for tests of the context's own paths (direct render, quick draw).
struct page_canvas {
  bool Open(pdf_document* doc, int index, float dpi, int rotate = 0) {
    page.Load(doc, doc->GetPage(index), TRUE);
    int width = 0, height = 0;
    if (!PDF_GetPageBitmapSize(&page, dpi, rotate, &width, &height)) return false;
    bitmap.reset(new vx_dib);
    if (!bitmap->Create(width, height, VX_DIB_Rgb32)) return false;
    bitmap->Clear(0xFFFFFFFF);
    device.Attach(bitmap.get());
    page.GetScaledDisplayMatrix(matrix, 0, 0, dpi / 72, rotate);
    context.Create(&page);
    context.AppendObjectList(&page, &matrix);
    return true;
  }
  pdf_page page;
  std::unique_ptr<vx_dib> bitmap;
  vx_device device;
  vx_matrix matrix;
  pdf_render_context context;
};

// Renders a page at `dpi`, turned `rotate` quarter turns, onto white with
// the engine's page render call, annotations included: at once (no pause)
// or progressively through the pause, counting the Continue calls.
inline render_result RenderPage(pdf_document* doc, int index, float dpi, bool progressive = false,
                                vxi_pause* pause = nullptr, int rotate = 0) {
  render_result result;
  pdf_page page;
  page.Load(doc, doc->GetPage(index), TRUE);
  pdf_page_render_params params;
  params.m_Rotate = rotate;
  if (!PDF_GetPageBitmapSize(&page, dpi, rotate, &params.m_Width, &params.m_Height)) return result;
  params.m_Scale = dpi / 72;
  params.m_bAnnotations = true;
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  if (!bitmap->Create(params.m_Width, params.m_Height, VX_DIB_Rgb32)) return result;
  pdf_page_renderer renderer;
  int status = renderer.Start(&page, bitmap.get(), params, progressive ? pause : nullptr);
  while (status == PDF_RENDER_TOBECONTINUED && result.continues < 100000) {
    status = renderer.Continue(pause);
    result.continues++;
  }
  EXPECT_EQ(status, PDF_RENDER_DONE);
  result.incomplete = renderer.IsIncomplete();
  result.bitmap = std::move(bitmap);
  return result;
}

// The same page drawn by the render context at once, without the
// progressive renderer: its pixels must equal the page render call's.
inline render_result RenderPageDirect(pdf_document* doc, int index, float dpi) {
  render_result result;
  page_canvas canvas;
  if (!canvas.Open(doc, index, dpi)) return result;
  pdf_render_options options;
  canvas.context.Render(&canvas.device, &options, nullptr);
  result.incomplete = canvas.context.IsRenderIncomplete();
  result.bitmap = std::move(canvas.bitmap);
  return result;
}

inline std::unique_ptr<vx_dib> ReadPng(const std::string& path) {
  std::unique_ptr<vxi_stream_reader> file(vxi_stream_reader::CreateFileStreamReader(path.c_str()));
  if (!file) return nullptr;
  std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(VX_IMAGE_PNG));
  if (!decoder || !decoder->Init(file.get(), 0)) return nullptr;
  return std::unique_ptr<vx_dib>(decoder->Decode());
}

// 0xRRGGBB of a pixel of any colour bitmap.
inline uint32_t Rgb(const vx_dib& bitmap, int x, int y) { return bitmap.GetPixel(x, y) & 0xFFFFFF; }

// The first row where two bitmaps of one format differ in their pixels
// (padding ignored), -1 when none does; 0 when their sizes differ.
inline int FirstDifferingRow(const vx_dib& a, const vx_dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBPP() != b.GetBPP())
    return 0;
  const size_t bytes = ((size_t)a.GetWidth() * a.GetBPP() + 7) / 8;
  for (int y = 0; y < a.GetHeight(); y++)
    if (memcmp(a.GetScanline(y), b.GetScanline(y), bytes) != 0) return y;
  return -1;
}

// The share (0..1) of pixels where some channel differs by more than 32;
// sizes may differ by a pixel of rounding, anything beyond counts as all.
double DiffShare(const vx_dib& a, const vx_dib& b);

// Whether a pixel carries ink: some channel more than 32 levels below white.
inline bool Inked(uint32_t rgb) {
  return (rgb & 0xFF) < 223 || ((rgb >> 8) & 0xFF) < 223 || ((rgb >> 16) & 0xFF) < 223;
}

// The share (0..1) of a bitmap's pixels that carry ink.
double InkShare(const vx_dib& bitmap);

// Pixels where some channel differs by more than 32, over the pixels inked
// in either bitmap: a sparse page that loses its text scores high, where
// the share of the whole page would hide it. 1 when the sizes differ; 0
// when neither holds ink.
double InkDiffShare(const vx_dib& a, const vx_dib& b);

// Of the pixels both oracle renders ink, the share (0..1) that `ours` inks
// too: what both outside tools draw must not be missing. 1 when neither
// oracle inks anything; 0 when the sizes differ.
double InkKeptShare(const vx_dib& ours, const vx_dib& a, const vx_dib& b);

// The number of pixels `ours` inks where neither oracle has ink within
// `slack` pixels: drawing where no outside tool draws anything.
int64_t StrayInk(const vx_dib& ours, const vx_dib& a, const vx_dib& b, int slack = 2);

// An exact hash of a bitmap's colours (FNV-1a over red, green and blue of
// every pixel, row by row): tests keep the hash of pages the engine draws
// the same way every time, so that any change of pixels is seen.
uint64_t PixelHash(const vx_dib& bitmap);

// The oracle's rendering of one page (1-based) at `dpi`: "pdftoppm" or
// "mutool"; null when it could not be made.
inline std::unique_ptr<vx_dib> OracleRender(const std::string& tool, const std::string& pdf,
                                            int page, int dpi, const std::string& password = "") {
  const std::string dir = vxtest::ScratchDir();
  const std::string out = dir + "/oracle-" + tool + "-" + std::to_string(page);
  std::string cmd;
  const std::string p = std::to_string(page), r = std::to_string(dpi);
  if (tool == "pdftoppm") {
    cmd = "pdftoppm -r " + r + " -f " + p + " -l " + p + " -singlefile -png ";
    if (!password.empty()) cmd += "-upw " + vxtest::ShellQuote(password) + " ";
    cmd += vxtest::ShellQuote(pdf) + " " + vxtest::ShellQuote(out) + " 2>/dev/null";
  } else {
    cmd = "mutool draw -q -r " + r + " -o " + vxtest::ShellQuote(out + ".png") + " ";
    if (!password.empty()) cmd += "-p " + vxtest::ShellQuote(password) + " ";
    cmd += vxtest::ShellQuote(pdf) + " " + p + " 2>/dev/null";
  }
  if (vxtest::RunCommand(cmd) != 0) return nullptr;
  return ReadPng(out + ".png");
}

}  // namespace rendertest
