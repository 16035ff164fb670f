// Fuzz entry point of page content: bytes that start like a PDF file are
// opened and every page is parsed (progressively, with a pause that stops
// every other step, and at once); other bytes run as the content stream of
// a page whose resources hold a simple font, a Type 3 font, a form that
// draws itself, a shading and an image.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_pause.h"

namespace {

class every_other : public vxi_pause {
 public:
  // The count runs over calls, not over ContinueParse steps: call 1 answers yes, call 2 no, call 3
  // yes, so a parse that was stopped can get further on the next ask.
  VX_BOOL NeedToPauseNow() override { return (++m_Count & 1) != 0; }
  int m_Count = 0;
};

// /Length comes from the data itself, so NUL bytes or the word endstream inside the input stay
// part of the stream; the newline before the closing keyword is not counted.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A one-page file whose page content (object 4) is the input.
std::string PageFile(const uint8_t* data, size_t size) {
  // Shared by the page and the form. Since /Fm names object 5, the form itself, input that draws
  // /Fm recurses.
  const char* resources =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /T3 6 0 R >> "
      "/XObject << /Fm 5 0 R /Im 8 0 R >> /Shading << /Sh << /ShadingType 2 /ColorSpace "
      "/DeviceRGB /Coords [0 0 1 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 "
      "[1 1 1] /N 1 >> >> >> /Properties << /P << /MCID 1 >> >> /ColorSpace << /CS0 /DeviceRGB "
      ">> >>";
  // Position fixes the object number: bodies[i] becomes object i + 1, and the references here and
  // in the resources are literal, so reordering entries breaks them.
  std::string bodies[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Resources ") +
          resources + " >>",
      Stream("", std::string((const char*)data, size)),
      Stream(std::string("/Subtype /Form /BBox [0 0 50 50] /Resources ") + resources,
             std::string((const char*)data, size < 4096 ? size : 4096)),
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 32 "
      "/Widths [500] /Encoding << /Differences [32 /g 65 /g] >> /CharProcs << /g 7 0 R >> "
      "/Resources << /Font << /T3 6 0 R >> >> >>",
      Stream("", "500 0 d0 0 0 100 100 re f BT /T3 10 Tf (A A) Tj ET"),
      Stream("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
             "abcd"),
  };
  std::string file = "%PDF-1.4\n";
  std::string xref;
  char line[32];
  for (size_t i = 0; i < sizeof(bodies) / sizeof(bodies[0]); i++) {
    // The offset is taken before the object is appended, so it points at its "N 0 obj" line; the
    // first is 0000000009, just past the 9-byte header. Each entry must be exactly 20 bytes.
    snprintf(line, sizeof(line), "%010zu 00000 n \n", file.size());
    xref += line;
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t start = file.size();
  // The 9 here and in /Size is the eight bodies plus free entry 0; it must change with their
  // number.
  file += "xref\n0 9\n0000000000 65535 f \n" + xref +
          "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  return file;
}

void ParsePages(const uint8_t* data, size_t size) {
  pdf_parser parser;
  if (parser.StartParse(data, (unsigned)size) != PDFPARSE_ERROR_SUCCESS) return;
  pdf_document* doc = parser.GetDocument();
  if (!doc) return;
  int pages = doc->GetPageCount();
  for (int i = 0; i < pages && i < 64; i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page stepped;
    stepped.Load(doc, dict, FALSE);
    stepped.StartParse(nullptr);
    every_other pause;
    // The step cap ends the loop even if the page never reports itself parsed.
    for (int step = 0; step < 100000 && !stepped.IsParsed(); step++) stepped.ContinueParse(&pause);
    pdf_parse_options text_only;
    text_only.m_bTextOnly = 1;
    text_only.m_bSeparateForm = 0;
    // A second page object, so this parse starts afresh and not from the stepped result.
    pdf_page once;
    once.Load(doc, dict, FALSE);
    once.ParseContent(&text_only);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  // The size test comes first so that memcmp never reads past a shorter input.
  if (size >= 5 && !memcmp(data, "%PDF-", 5)) {
    ParsePages(data, size);
    return 0;
  }
  std::string file = PageFile(data, size);
  ParsePages((const uint8_t*)file.data(), file.size());
  return 0;
}
