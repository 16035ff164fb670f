// Fixtures of the page viewer tests: files of known page sizes with a
// black marker square on every page, a document view over a viewer, the
// oracles' answers (pdfinfo sizes, pdftoppm pixels).
#ifndef TESTS_READER_FRAMEWORK_VIEWER_VIEWER_FIXTURE_H
#define TESTS_READER_FRAMEWORK_VIEWER_VIEWER_FIXTURE_H

#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/document/rf_viewer_docview.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"

namespace viewfix {

struct page_spec {
  float width, height;
  int rotate;
};

// The marker square every page has: page space (50, 50) to (70, 70).
const float kMarkerX = 60, kMarkerY = 60;

// A file of the pages given; page n (from 1) has the marker and n grey
// bars, so pages tell apart on screen.
inline std::string WritePages(const std::string& name, const std::vector<page_spec>& pages) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  const int count = (int)pages.size();
  for (int i = 0; i < count; i++) {
    const int page_obj = 3 + 2 * i, content_obj = 4 + 2 * i;
    kids += std::to_string(page_obj) + " 0 R ";
    char box[96];
    snprintf(box, sizeof(box), "[0 0 %g %g]", pages[i].width, pages[i].height);
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Rotate " +
                     std::to_string(pages[i].rotate * 90) + " /Contents " +
                     std::to_string(content_obj) + " 0 R >>");
    std::string content = "0 g 50 50 20 20 re f 0.4 g ";
    for (int bar = 0; bar <= i && bar < 12; bar++)
      content += std::to_string(100 + bar * 14) + " 120 8 60 re f ";
    content += "0.2 0.3 0.8 rg 40 200 200 90 re f";
    bodies.push_back(rendertest::Stream(content));
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "] >>";
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

// A4, Letter landscape, 300 × 300 pt and Letter with Rotate 90.
inline std::string WriteMixed() {
  return WritePages("mixed.pdf", {{595, 842, 0}, {792, 612, 0}, {300, 300, 0}, {612, 792, 1}});
}

// pdfinfo -box sizes as shown (its rot applied), in points; empty on failure.
inline std::vector<std::pair<double, double>> PdfinfoSizes(const std::string& path, int pages) {
  std::string out;
  std::vector<std::pair<double, double>> sizes;
  if (vxtest::RunCommand(
          "pdfinfo -box -f 1 -l " + std::to_string(pages) + " " + vxtest::ShellQuote(path), &out) !=
      0)
    return sizes;
  std::vector<int> rots;
  size_t at = 0;
  while ((at = out.find("Page", at)) != std::string::npos) {
    int n = 0, rot = 0;
    double w = 0, h = 0;
    const char* line = out.c_str() + at;
    if (sscanf(line, "Page %d size: %lf x %lf", &n, &w, &h) == 3) {
      sizes.push_back({w, h});
    } else if (sscanf(line, "Page %d rot: %d", &n, &rot) == 2) {
      rots.push_back(rot);
    }
    at += 4;
  }
  if (rots.size() != sizes.size()) return {};
  for (size_t i = 0; i < sizes.size(); i++)
    if ((rots[i] / 90) % 2) std::swap(sizes[i].first, sizes[i].second);
  return sizes;
}

// Runs a shell script under a private virtual 96-dpi X screen of `screen`
// (WIDTHxHEIGHTxDEPTH); its stdout, the exit code. The tests' own offscreen
// platform must not reach the windows; every wait is bounded.
inline int RunOnScreen(const std::string& script, std::string* out,
                       const std::string& screen = "1024x768x24") {
  static int made = 0;
  const std::string path = vxtest::ScratchDir() + "/screen-script-" +
                           std::to_string((long)getpid()) + "-" + std::to_string(++made) + ".sh";
  vxtest::WriteFile(path, script);
  return vxtest::RunCommand(
      "env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-noreset -r -screen 0 " + screen +
          " -dpi 96' bash " + vxtest::ShellQuote(path),
      out);
}

// The first row where the colours of two bitmaps of one size differ (the
// unused fourth byte ignored); -1 when none does, 0 when sizes differ.
inline int FirstDifferingRgbRow(const vx_dib& a, const vx_dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 0;
  for (int y = 0; y < a.GetHeight(); y++)
    for (int x = 0; x < a.GetWidth(); x++)
      if (rendertest::Rgb(a, x, y) != rendertest::Rgb(b, x, y)) return y;
  return -1;
}

// A part of a bitmap as a bitmap of its own.
inline std::unique_ptr<vx_dib> Crop(const vx_dib& from, const vx_rect& rect) {
  std::unique_ptr<vx_dib> out(new vx_dib);
  if (!out->Create(rect.Width(), rect.Height(), VX_DIB_Rgb32)) return nullptr;
  for (int y = 0; y < rect.Height(); y++)
    for (int x = 0; x < rect.Width(); x++)
      out->SetPixel(x, y, from.GetPixel(rect.left + x, rect.top + y) | 0xFF000000);
  return out;
}

// The centre of the dark pixels (all channels under 64) of a bitmap, or
// (-1, -1) when there are none.
inline vx_gpoint DarkCentre(const vx_dib& bitmap) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < bitmap.GetHeight(); y++)
    for (int x = 0; x < bitmap.GetWidth(); x++) {
      const uint32_t p = rendertest::Rgb(bitmap, x, y);
      if ((p & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 && ((p >> 16) & 0xFF) < 64) {
        sx += x + 0.5;
        sy += y + 0.5;
        n++;
      }
    }
  return n ? vx_gpoint((float)(sx / n), (float)(sy / n)) : vx_gpoint(-1, -1);
}

// A document view over a viewer that records the viewer's callbacks.
class viewer_view : public CRF_ViewerDocView {
 public:
  viewer_view(CRF_Reader* reader, CRF_Document* doc) : CRF_ViewerDocView(reader, doc) {
    doc->SetCurrentDocView(this);
  }
  void OnBeginRender() override { events.push_back("begin"); }
  void OnFinishRender() override { events.push_back("finish"); }
  void OnRenderError(int index) override { events.push_back("error " + std::to_string(index)); }
  void OnGotoPage(int index) override { pages.push_back(index); }
  std::vector<std::string> events;
  std::vector<int> pages;
};

// A reader with one open document and a bound viewer view.
struct viewer_doc {
  viewer_doc(const std::string& path, int width, int height, int dpi = 96) {
    doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    view.reset(new viewer_view(&reader, doc));
    bound = view->Bind(width, height, dpi, dpi);
  }
  ~viewer_doc() {
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  CRF_PDFViewer* viewer() const { return view->GetViewer(); }
  pdfopen::context_scope ctx;
  docfix::test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<viewer_view> view;
  bool bound = false;
};

}  // namespace viewfix

#endif  // TESTS_READER_FRAMEWORK_VIEWER_VIEWER_FIXTURE_H
