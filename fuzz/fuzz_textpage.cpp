// Fuzz entry point of the text page: bytes that start like a PDF file are
// opened and the text of every page is built as vxtext builds it; other
// bytes run as the content stream of a page with a simple font, a Type 3
// font and a form holding text. Every query then runs over the characters:
// the text of ranges, hits and carets at points in and around them, words,
// runs and rectangles.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_textpage.h"

namespace {

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A one-page file whose page content (object 4) is the input.
std::string PageFile(const uint8_t* data, size_t size) {
  const char* resources =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /F2 << /Type "
      "/Font /Subtype /Type1 /BaseFont /Courier /Encoding << /Differences [65 /uni0041 66 /ff "
      "67 /space] >> >> /T3 6 0 R >> /XObject << /Fm 5 0 R >> >>";
  std::string bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Resources ") +
          resources + " >>",
      Stream("", std::string((const char*)data, size)),
      Stream(std::string("/Subtype /Form /BBox [0 0 50 50] /Matrix [0 1 -1 0 40 0] /Resources ") +
                 resources,
             std::string((const char*)data, size < 4096 ? size : 4096)),
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 "
      "/Widths [500] /Encoding << /Differences [32 /g 65 /g] >> /CharProcs << /g 7 0 R >> "
      "/Resources << /Font << /T3 6 0 R >> >> >>",
      Stream("", "500 0 d0 0 0 100 100 re f BT /T3 10 Tf (A A) Tj ET"),
  };
  std::string file = "%PDF-1.4\n";
  std::string xref;
  char line[32];
  const size_t count = sizeof(bodies) / sizeof(bodies[0]);
  for (size_t i = 0; i < count; i++) {
    snprintf(line, sizeof(line), "%010zu 00000 n \n", file.size());
    xref += line;
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t start = file.size();
  file += "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n" + xref +
          "trailer\n<< /Size " + std::to_string(count + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(start) + "\n%%EOF\n";
  return file;
}

void Query(const pdf_textpage& chars, const pdf_rect& box) {
  int n = chars.CountChars();
  chars.GetText();
  chars.GetText(n / 2, n);
  chars.GetText(-1, 3);
  chars.GetChar(n);
  vx_array_tmpl<pdf_text_run> runs;
  vx_array_tmpl<pdf_rect> rects;
  chars.GetRuns(0, -1, runs);
  chars.GetRects(n / 3, 5, rects);
  // Points on and beside a bounded number of characters, then a grid.
  int step = n > 64 ? n / 64 : 1;
  for (int i = 0; i < n; i += step) {
    const pdf_textpage_char* c = chars.GetChar(i);
    float x = (c->m_BBox.left + c->m_BBox.right) / 2, y = (c->m_BBox.bottom + c->m_BBox.top) / 2;
    chars.GetIndexAtPoint(x, y);
    chars.GetCaretAtPoint(x, y);
    chars.GetCaretAtPoint(c->m_BBox.right + c->m_FontSize / 4, y);
    int first = 0, last = 0;
    chars.GetWordRange(i, first, last);
    chars.GetRuns(i, 2, runs);
  }
  for (int gx = 0; gx <= 4; gx++)
    for (int gy = 0; gy <= 4; gy++) {
      float x = box.left + (box.right - box.left) * gx / 4;
      float y = box.bottom + (box.top - box.bottom) * gy / 4;
      chars.GetIndexAtPoint(x, y);
      chars.GetCaretAtPoint(x, y);
    }
}

void TextOfPages(const uint8_t* data, size_t size) {
  pdf_parser parser;
  if (parser.StartParse(data, (unsigned)size) != PDFPARSE_ERROR_SUCCESS) return;
  pdf_document* doc = parser.GetDocument();
  if (!doc) return;
  int pages = doc->GetPageCount();
  for (int i = 0; i < pages && i < 32; i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    pdf_parse_options options;
    options.m_bSeparateForm = (i & 1) != 0;
    page.ParseContent(&options);
    pdf_rect box = page.GetPageBBox();
    pdf_textpage chars;
    chars.AddObjects(&page, nullptr, (i & 2) ? nullptr : &box);
    Query(chars, box);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  if (size >= 5 && !memcmp(data, "%PDF-", 5)) {
    TextOfPages(data, size);
    return 0;
  }
  std::string file = PageFile(data, size);
  TextOfPages((const uint8_t*)file.data(), file.size());
  return 0;
}
