// Two documents rendered on two threads at once: each thread gets the
// pixels a render on its own gets, and (in the ThreadSanitizer build) no
// data race is reported between them.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <thread>
#include <vector>

#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "render_test_util.h"

namespace {

// A hash of every page of the file rendered at `dpi`, one per page; empty
// when the file does not open.
std::vector<uint64_t> RenderAll(const std::string& data, float dpi) {
  std::vector<uint64_t> hashes;
  pdfopen::opened file(data);
  if (file.result() != PDFPARSE_ERROR_SUCCESS) return hashes;
  for (int i = 0; i < file.pages(); i++) {
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(i), TRUE);
    pdf_page_render_params params;
    uint64_t hash = 1469598103934665603ull;
    vx_dib bitmap;
    if (PDF_GetPageBitmapSize(&page, dpi, 0, &params.m_Width, &params.m_Height) &&
        bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32) &&
        PDF_RenderPage(&page, &bitmap, params) == PDF_RENDER_DONE) {
      for (int y = 0; y < bitmap.GetHeight(); y++) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth() * 4; x++) hash = (hash ^ row[x]) * 1099511628211ull;
      }
    }
    hashes.push_back(hash);
  }
  return hashes;
}

// A page of text in fonts the file does not embed, which the documents'
// threads share through the font manager and its system faces.
std::string StandardFontPage(const std::string& text) {
  return rendertest::OnePage(
      "BT /F1 14 Tf 5 70 Td (" + text + ") Tj /F2 12 Tf 0 -30 Td (" + text + ") Tj ET",
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /F2 << /Type /Font "
      "/Subtype /TrueType /BaseFont /Times-Bold >> >> >>",
      {}, 200);
}

TEST(RenderThreads, TwoDocumentsAtOnce) {
  pdfopen::context_scope scope;
  // Embedded Type 1 fonts and a picture in one, TrueType text in the other;
  // each thread then draws a page of fonts that are not embedded.
  const std::string paths[2] = {pdfopen::Corpus("003-pdflatex-image/pdflatex-image.pdf"),
                                pdfopen::Corpus("011-google-doc-document/google-doc-document.pdf")};
  std::string data[2][2];
  for (int d = 0; d < 2; d++) {
    VX_REQUIRE_FILE(paths[d]);
    data[d][0] = pdfopen::ReadAll(paths[d]);
    data[d][1] = StandardFontPage(d ? "Second thread" : "First thread");
  }
  // Together first, so that what the threads make on first use (faces,
  // caches) is made while both run.
  std::vector<uint64_t> together[2][2];
  auto work = [&](int d) {
    for (int f = 0; f < 2; f++) together[d][f] = RenderAll(data[d][f], 36);
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  for (int d = 0; d < 2; d++) {
    for (int f = 0; f < 2; f++) {
      SCOPED_TRACE(testing::Message() << "thread " << d << ", file " << f);
      const std::vector<uint64_t> alone = RenderAll(data[d][f], 36);
      ASSERT_FALSE(alone.empty());
      EXPECT_EQ(together[d][f], alone);
    }
  }
}

}  // namespace
