// The viewer's render: the canvas against pdftoppm at the zoom's
// resolution, progressive slices against one go, the begin and finish
// calls, rendering stopped when the document or the provider goes, and a
// page that cannot be drawn left blank with a log line.
#include <gtest/gtest.h>

#include <math.h>

#include <map>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "framework/base/rf_log.h"
#include "viewer_fixture.h"

using namespace viewfix;

namespace {

// The renderer's own figure for a corpus file against pdftoppm.
double RendererLimit(const std::string& name) {
  struct file_limit {
    double pdftoppm, mutool;
  };
  static const std::map<std::string, file_limit> limits = {
#include "render/render_corpus_limits.inc"
  };
  auto it = limits.find(name);
  return it == limits.end() ? 0.02 : it->second.pdftoppm;
}

// Pauses after every step, or once a few milliseconds have passed.
class step_pause : public vxi_pause {
 public:
  explicit step_pause(int every_ms = 0) : m_nEvery(every_ms) { m_Timer.start(); }
  VX_BOOL NeedToPauseNow() override {
    if (m_nEvery == 0) return TRUE;
    if (m_Timer.elapsed() < m_nEvery) return FALSE;
    m_Timer.restart();
    return TRUE;
  }

 private:
  int m_nEvery;
  QElapsedTimer m_Timer;
};

// Renders to the end through the pause; the number of slices.
int RenderAll(CRF_PDFViewer* viewer, vxi_pause* pause) {
  int slices = 1;
  while (viewer->ContinueRendering(pause) == RF_RENDER_TOBECONTINUED && slices < 1000000) slices++;
  return slices;
}

TEST(PdfViewerRender, CanvasMatchesPdftoppm) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string mixed = WriteMixed();
  const std::string latex = pdfopen::Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf");
  VX_REQUIRE_FILE(latex);
  // Flat fills are compared relative to their ink, under 2 %; small text,
  // whose glyph edges the two renderers shade differently, over the whole
  // page within the renderer's own figure for the file.
  struct canvas_case {
    std::string path;
    int page;
    double zoom;
    bool by_ink;
    double limit;
  } cases[] = {{mixed, 0, 1.0, true, 0.02},
               {mixed, 1, 0.75, true, 0.02},
               {mixed, 2, 1.5, true, 0.02},
               {mixed, 3, 1.0, true, 0.02},
               {latex, 0, 1.0, false, RendererLimit("pdflatex-4-pages.pdf")},
               {latex, 1, 0.75, false, RendererLimit("pdflatex-4-pages.pdf")}};
  for (const canvas_case& c : cases) {
    SCOPED_TRACE(c.path + " page " + std::to_string(c.page + 1) + " zoom " +
                 std::to_string(c.zoom));
    viewer_doc d(c.path, 1400, 1400);
    ASSERT_TRUE(d.bound);
    d.view->SwitchLayout(RF_SHOW_SINGLE);
    d.view->Zoom((float)c.zoom);
    d.view->GotoPage(c.page);
    ASSERT_EQ(RenderAll(d.viewer(), nullptr), 1);
    vx_dib* canvas = d.viewer()->GetRenderData(0);
    ASSERT_NE(canvas, nullptr);
    vx_rect rect = d.view->GetPageRect(c.page);
    ASSERT_TRUE(vx_rect(0, 0, 1400, 1400).Contains(rect));
    std::unique_ptr<vx_dib> ours = Crop(*canvas, rect);
    std::unique_ptr<vx_dib> oracle =
        rendertest::OracleRender("pdftoppm", c.path, c.page + 1, (int)lround(96 * c.zoom));
    ASSERT_TRUE(ours && oracle);
    EXPECT_LT(
        c.by_ink ? rendertest::InkDiffShare(*ours, *oracle) : rendertest::DiffShare(*ours, *oracle),
        c.limit);
    // The canvas holds exactly what the engine draws at that size.
    pdf_page page;
    page.Load(d.doc->GetPDFDocument(), d.doc->GetPDFDocument()->GetPage(c.page), TRUE);
    pdf_page_render_params params;
    params.m_Width = rect.Width();
    params.m_Height = rect.Height();
    vx_dib engine;
    ASSERT_TRUE(engine.Create(rect.Width(), rect.Height(), VX_DIB_Rgb32));
    ASSERT_EQ(PDF_RenderPage(&page, &engine, params), PDF_RENDER_DONE);
    EXPECT_EQ(FirstDifferingRgbRow(*ours, engine), -1);
    // Around the page lies the background.
    EXPECT_EQ(canvas->GetPixel(rect.left - 2, rect.top + 5) & 0xFFFFFF, 0x808080u);
  }
}

TEST(PdfViewerRender, SlicesGiveTheOneShotPixels) {
  const std::string form = pdfopen::Corpus("012-libreoffice-form/libreoffice-form.pdf");
  VX_REQUIRE_FILE(form);
  const std::string geo = pdfopen::Corpus("009-pdflatex-geotopo/GeoTopo-komprimiert.pdf");
  VX_REQUIRE_FILE(geo);
  const std::string mixed = WriteMixed();
  for (const std::string& path : {form, mixed, geo}) {
    viewer_doc once(path, 700, 900);
    ASSERT_TRUE(once.bound);
    ASSERT_EQ(RenderAll(once.viewer(), nullptr), 1);
    EXPECT_EQ(once.view->events, (std::vector<std::string>{"begin", "finish"}));
    struct slice_case {
      const char* what;
      int every_ms;
    } cases[] = {{"every step", 0}, {"every 2 ms", 2}};
    for (const slice_case& c : cases) {
      SCOPED_TRACE(path + " " + c.what);
      viewer_doc sliced(path, 700, 900);
      ASSERT_TRUE(sliced.bound);
      step_pause pause(c.every_ms);
      const int slices = RenderAll(sliced.viewer(), &pause);
      if (c.every_ms == 0) {
        EXPECT_GE(slices, 2);
      }
      EXPECT_EQ(rendertest::FirstDifferingRow(*once.viewer()->GetRenderData(0),
                                              *sliced.viewer()->GetRenderData(0)),
                -1);
      EXPECT_EQ(sliced.view->events, (std::vector<std::string>{"begin", "finish"}));
    }
  }
  // A scroll in the middle restarts the pass under the same pair of calls,
  // and ends on the new place's pixels.
  viewer_doc moved(mixed, 700, 900);
  ASSERT_TRUE(moved.bound);
  step_pause pause;
  ASSERT_EQ(moved.viewer()->ContinueRendering(&pause), RF_RENDER_TOBECONTINUED);
  moved.view->ScrollBy(0, 500);
  RenderAll(moved.viewer(), &pause);
  EXPECT_EQ(moved.view->events, (std::vector<std::string>{"begin", "finish"}));
  viewer_doc there(mixed, 700, 900);
  ASSERT_TRUE(there.bound);
  there.view->ScrollBy(0, 500);
  RenderAll(there.viewer(), nullptr);
  EXPECT_EQ(rendertest::FirstDifferingRow(*moved.viewer()->GetRenderData(0),
                                          *there.viewer()->GetRenderData(0)),
            -1);
}

class counting_handler : public IRF_PDFViewerEventHandler {
 public:
  void OnBeginRender() override { calls++; }
  void OnFinishRender() override { calls++; }
  void OnPageRendered(CRF_PDFViewerPage*) override { calls++; }
  void OnLayoutChanged() override { calls++; }
  int calls = 0;
};

TEST(PdfViewerRender, RenderingStopsWhenTheDocumentOrProviderGoes) {
  const std::string form = pdfopen::Corpus("012-libreoffice-form/libreoffice-form.pdf");
  VX_REQUIRE_FILE(form);
  {
    viewer_doc d(form, 700, 900);
    ASSERT_TRUE(d.bound);
    step_pause pause;
    ASSERT_EQ(d.viewer()->ContinueRendering(&pause), RF_RENDER_TOBECONTINUED);
    CRF_Document::CloseDocument(&d.reader, d.doc);
    d.doc = nullptr;
    EXPECT_EQ(d.view->GetDocument(), nullptr);
    EXPECT_EQ(d.viewer()->GetProvider(), nullptr);
    EXPECT_EQ(d.viewer()->ContinueRendering(&pause), RF_RENDER_DONE);
    EXPECT_EQ(d.view->events, std::vector<std::string>{"begin"});
    EXPECT_EQ(d.view->CountPages(), 0);
    float w = 1, h = 1;
    EXPECT_EQ(d.view->GetPageSize(0, &w, &h), 0);
    EXPECT_EQ(d.view->StartRenderPage(0, d.viewer()->GetRenderData(0), {}), nullptr);
  }
  {
    // A second viewer over a view that goes hears nothing more.
    viewer_doc d(form, 700, 900);
    ASSERT_TRUE(d.bound);
    std::unique_ptr<CRF_PDFViewer> panel(CRF_PDFViewer::Create(d.view.get(), 1, 0, 0));
    counting_handler handler;
    panel->m_pEventHandler = &handler;
    panel->SetSize(300, 400);
    step_pause pause;
    ASSERT_EQ(panel->ContinueRendering(&pause), RF_RENDER_TOBECONTINUED);
    const int before = handler.calls;
    d.view.reset();
    EXPECT_EQ(panel->GetProvider(), nullptr);
    EXPECT_EQ(panel->ContinueRendering(&pause), RF_RENDER_DONE);
    panel->SetSize(400, 400);
    panel->GotoPage(0, 1);
    EXPECT_EQ(handler.calls, before);
  }
}

TEST(PdfViewerRender, APageThatCannotBeDrawnShowsBlank) {
  // Page 2 names an object that is not a page.
  const std::string path = vxtest::ScratchDir() + "/broken-page.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Count 2 /Kids [3 0 R 5 0 R] >>",
                                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                                             "/Contents 4 0 R >>",
                                             rendertest::Stream("0 g 50 50 20 20 re f"), "42"})
                              .data);
  // The viewer's diagnostic lines, where the application sends them to
  // its log.
  static std::vector<std::string> lines;
  lines.clear();
  RF_SetViewerLogSink([](const char* line) { lines.push_back(line); });
  viewer_doc d(path, 700, 900);
  ASSERT_TRUE(d.bound);
  d.view->Zoom(1.0f);
  RenderAll(d.viewer(), nullptr);
  RF_SetViewerLogSink(nullptr);
  EXPECT_EQ(d.view->events, (std::vector<std::string>{"begin", "error 1", "finish"}));
  vx_dib* canvas = d.viewer()->GetRenderData(0);
  ASSERT_NE(canvas, nullptr);
  // Page 1 drawn, page 2 blank paper.
  const vx_rect first = d.view->GetPageRect(0), second = d.view->GetPageRect(1);
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_EQ(canvas->GetPixel(first.left + 80, first.bottom - 80) & 0xFFFFFF, 0u);
  for (int y = std::max(0, second.top); y < std::min(900, second.bottom); y += 7)
    for (int x = std::max(0, second.left); x < std::min(700, second.right); x += 7)
      ASSERT_EQ(canvas->GetPixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(lines, (std::vector<std::string>{"viewer: page 2 has no usable size",
                                             "viewer: page 2 could not be rendered"}));
}

}  // namespace

namespace {

// Colour modes map the rendered page: replaced colours run from the ink
// colour (black) to the paper colour (white); inverted ones flip.
TEST(PdfViewerRender, ColourModesMapThePage) {
  viewer_doc d(WritePages("colours.pdf", {{300, 300, 0}}), 500, 500);
  ASSERT_TRUE(d.bound);
  d.view->Zoom(1.0f);
  CRF_PDFViewer* viewer = d.viewer();
  CRF_PageView* pv = d.view->GetPageView(0);
  ASSERT_NE(pv, nullptr);
  const vx_point marker = pv->ViewPointFromDocPoint(vx_gpoint(kMarkerX, kMarkerY));
  const vx_point paper = pv->ViewPointFromDocPoint(vx_gpoint(280, 20));
  struct colour_case {
    const char* what;
    int replace, inverse;
    uint32_t marker, paper;
  } cases[] = {
      {"none", 0, 0, 0x000000, 0xFFFFFF},
      {"replaced", 1, 0, 0x102030, 0xF0E0C0},
      {"inverted", 0, 1, 0xFFFFFF, 0x000000},
  };
  viewer->m_RenderOptions.m_dwPaperColor = 0xFFFFFF;
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.what);
    viewer->SetReplaceColor(c.replace);
    viewer->SetInversed(c.inverse);
    if (c.replace) {
      viewer->m_RenderOptions.m_dwInkColor = 0x102030;
      viewer->m_RenderOptions.m_dwPaperColor = 0xF0E0C0;
    }
    RenderAll(viewer, nullptr);
    vx_dib* canvas = viewer->GetRenderData(0);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetPixel(marker.x, marker.y) & 0xFFFFFF, c.marker);
    EXPECT_EQ(canvas->GetPixel(paper.x, paper.y) & 0xFFFFFF, c.paper);
  }
}

}  // namespace

namespace {

// A finished picture that is scrolled keeps its pixels and draws only what
// came into view: the result equals a fresh render at the new place.
TEST(PdfViewerRender, ScrolledPicturesEqualFreshOnes) {
  const std::string latex = pdfopen::Corpus("004-pdflatex-4-pages/pdflatex-4-pages.pdf");
  VX_REQUIRE_FILE(latex);
  const std::string mixed = WriteMixed();
  struct move {
    int dx, dy;
  };
  const std::vector<move> moves = {{0, 137}, {0, -60}, {45, 0}, {-30, 75}, {0, 2000}, {7, -9}};
  for (const std::string& path : {mixed, latex}) {
    SCOPED_TRACE(path);
    viewer_doc d(path, 500, 600);
    ASSERT_TRUE(d.bound);
    d.view->Zoom(1.5f);
    d.view->ScrollBy(100, 300);
    RenderAll(d.viewer(), nullptr);
    for (const move& m : moves) {
      SCOPED_TRACE(std::to_string(m.dx) + "," + std::to_string(m.dy));
      d.view->ScrollBy(m.dx, m.dy);
      RenderAll(d.viewer(), nullptr);
      viewer_doc fresh(path, 500, 600);
      ASSERT_TRUE(fresh.bound);
      fresh.view->Zoom(1.5f);
      fresh.view->ScrollBy(d.viewer()->GetScrollPosX(), d.viewer()->GetScrollPosY());
      ASSERT_EQ(fresh.viewer()->GetScrollPosY(), d.viewer()->GetScrollPosY());
      ASSERT_EQ(fresh.viewer()->GetScrollPosX(), d.viewer()->GetScrollPosX());
      RenderAll(fresh.viewer(), nullptr);
      EXPECT_EQ(
          FirstDifferingRgbRow(*d.viewer()->GetRenderData(0), *fresh.viewer()->GetRenderData(0)),
          -1);
    }
  }
}

}  // namespace
