// ftbench: the free-text benchmark. Times fitting regenerations of text
// boxes of 100, 2,000 and 20,000 characters (a new layout editor and font
// map each time) against a 16 ms frame, and the regeneration and
// incremental save of 1,000 free-text annotations beside qpdf rewriting
// the result.
//
//   ftbench folder
//
// Writes its files into the folder and prints one line per figure.
// Exit codes: 0 done, 1 bad arguments, 2 a file did not open or save.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <vector>

#include "FreeText/FT_Annot.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_memory.h"

namespace {

// Writes its own PDF files, opens them through the engine and times how long free-text appearances
// take to rebuild and save. FreeText and Words make the annotation bodies, and WritePdf numbers
// them into a file. bench_reader registers an ft_handler on a document, and that handler creates
// the CFT_Annot objects main then looks for with dynamic_cast. The first part times single boxes
// of growing length, the second a whole open, rebuild and save, with qpdf run on the saved file
// for comparison.
class ft_handler : public IRF_AnnotHandler {
 public:
  // Has to equal the /Subtype that FreeText writes, as this is the name the handler is registered
  // for.
  vx_string GetType() const override { return "FreeText"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override {
    return pdfAnnot ? new CFT_Annot(static_cast<pdf_annot*>(pdfAnnot), page) : nullptr;
  }
};

class bench_reader : public CRF_Reader {
 public:
  int InstallMessageHandlers(CRF_Document* document) override {
    // Each document gets a handler object of its own.
    document->RegisterAnnotHandler(new ft_handler);
    return 1;
  }
};

// Milliseconds on a steady clock, which clock adjustments cannot move. The value has no fixed
// starting point, so only differences between two calls mean anything.
double Now() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Text of exactly `chars` characters, the same on every run so that timings compare. The loop
// overshoots by part of a word and resize cuts it back: Words(8) builds "trial subject" and
// returns "trial su".
std::string Words(int chars) {
  static const char* words[] = {"trial", "subject",  "visit", "dose", "adverse",
                                "event", "baseline", "week",  "form", "note"};
  std::string s;
  for (int i = 0; (int)s.size() < chars; i++) {
    if (!s.empty()) s += ' ';
    s += words[i % 10];
  }
  s.resize(chars);
  return s;
}

// A file of `pages` US Letter pages with the given annotation bodies
// spread over them in order.
bool WritePdf(const std::string& path, int pages, const std::vector<std::string>& annots) {
  // An object's number is its index here plus one. The page tree, object 2, is held open with an
  // empty string because its list of kids is known only after the loop.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  // Rounds up so that no annotation is left over: 1,000 on 10 pages gives 100 each.
  int per = ((int)annots.size() + pages - 1) / pages;
  // Pages take the numbers from 3 on and annotations follow. With 3 pages these are objects 3 to
  // 5, and the first annotation is object 6.
  int first = 3 + pages;
  for (int p = 0; p < pages; p++) {
    kids += std::to_string(3 + p) + " 0 R ";
    std::string refs;
    for (int i = p * per; i < (int)annots.size() && i < (p + 1) * per; i++)
      refs += std::to_string(first + i) + " 0 R ";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs +
                     "] >>");
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
  // Appended in the given order, which the references written into the pages above rely on.
  for (const std::string& a : annots) bodies.push_back(a);
  std::string data = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    // Taken before the object is appended, since the cross-reference table needs the byte where "N
    // 0 obj" begins.
    offsets.push_back(data.size());
    data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t xref = data.size();
  // The count is one more than the bodies because entry 0 heads the list of free objects.
  data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t off : offsets) {
    // Each entry must be exactly 20 bytes, as readers find entries by multiplication; the blank
    // before the line end makes up the last of them.
    snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a short write, and so that an error
  // in flushing the buffer counts too.
  return fclose(f) == 0 && ok;
}

// The text goes unescaped into a PDF literal string, so callers must pass none with backslashes or
// unbalanced parentheses. Words yields only letters and blanks.
std::string FreeText(const std::string& rect, const std::string& extra, const std::string& text) {
  return "<< /Type /Annot /Subtype /FreeText /Rect [" + rect +
         "] /DA (0 0 0 RG /Helv 10 Tf 0 0 0 rg) " + extra + " /Contents (" + text + ") >>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: ftbench folder\n");
    return 1;
  }
  std::string dir = argv[1];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  vx_context::Create();
  int status = 0;
  {
    // Lives in a block of its own so that the reader is destroyed before vx_context::Destroy runs
    // below.
    bench_reader reader;
    // Fitting regenerations of one box against a frame.
    std::string sizes = dir + "/sizes.pdf";
    int counts[] = {100, 2000, 20000};
    std::vector<std::string> boxes;
    // All three boxes have the same rectangle, so only the text length differs. With one box to a
    // page, page i holds the text of counts[i].
    for (int n : counts) boxes.push_back(FreeText("50 400 562 742", "", Words(n)));
    if (!WritePdf(sizes, 3, boxes)) return 2;
    vx_wstring path = vx_wstring::FromUTF8(sizes.c_str());
    CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
    if (!doc) return 2;
    for (int i = 0; i < 3; i++) {
      CRF_Page* page = doc->GetPage(i);
      page->LoadAnnots();
      CFT_Annot* a = dynamic_cast<CFT_Annot*>(page->GetAnnotAt(0));
      if (!a) return 2;
      // One call outside the timing, so that first-use costs do not weigh on the average.
      a->ResetAppearance(1);
      // The longest text gets fewer rounds to keep the run short; the average below divides by the
      // same number.
      int runs = counts[i] >= 20000 ? 5 : 40;
      double start = Now();
      for (int r = 0; r < runs; r++) a->ResetAppearance(1);
      double each = (Now() - start) / runs;
      printf("ResetAppearance(1), %5d characters: %8.2f ms a call, %.2f frames of 16 ms\n",
             counts[i], each, each / 16);
    }
    CRF_Document::CloseDocument(&reader, doc);

    // 1,000 annotations regenerated and saved incrementally, beside qpdf.
    std::string in = dir + "/many.pdf", out = dir + "/many-saved.pdf", again = dir + "/qpdf.pdf";
    std::vector<std::string> many;
    for (int i = 0; i < 1000; i++) {
      // Five columns by twenty rows, exactly the 100 annotations of one page. Number 7 lands at x
      // = 20 + 2 * 115 = 250 and y = 40 + 36 = 76. Boxes of 110 by 32 on steps of 115 by 36 do not
      // overlap, and the last one ends at 590 by 756, within the 612 by 792 page.
      int x = 20 + (i % 5) * 115, y = 40 + ((i / 5) % 20) * 36;
      std::string rect = std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(x + 110) + " " + std::to_string(y + 32);
      // Cycles plain box, typewriter and callout, so the three kinds are mixed on every page.
      const char* kinds[] = {"", "/IT /FreeTextTypewriter",
                             "/IT /FreeTextCallout /CL [10 10 20 20 30 30] /LE [/OpenArrow /None]"};
      many.push_back(FreeText(rect, kinds[i % 3], "Note " + std::to_string(i) + " " + Words(40)));
    }
    if (!WritePdf(in, 10, many)) return 2;
    path = vx_wstring::FromUTF8(in.c_str());
    // Started before the file is opened, so the first printed figure covers parsing and loading as
    // well as rebuilding and saving.
    double start = Now();
    doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
    if (!doc) return 2;
    int done = 0;
    for (int p = 0; p < doc->GetPageCount(); p++) {
      CRF_Page* page = doc->GetPage(p);
      page->LoadAnnots();
      for (int i = 0; i < page->CountAnnots(); i++) {
        // Adds up the return values, so the check for 1,000 below holds only if the calls return 1
        // apiece and no annotation was missed.
        if (CFT_Annot* a = dynamic_cast<CFT_Annot*>(page->GetAnnotAt(i)))
          done += a->ResetAppearance(1);
      }
    }
    vx_wstring target = vx_wstring::FromUTF8(out.c_str());
    bool saved = doc->SaveAs(target.c_str(), 0);
    // Taken before the document is closed, so closing is not counted.
    double ours = Now() - start;
    CRF_Document::CloseDocument(&reader, doc);
    if (!saved || done != 1000) {
      fprintf(stderr, "ftbench: %d regenerated, save %s\n", done, saved ? "done" : "failed");
      status = 2;
    }
    start = Now();
    // The quotes keep a folder name with blanks as one argument. The time around the call includes
    // starting the shell and qpdf.
    std::string cmd = "qpdf '" + out + "' '" + again + "'";
    int rc = system(cmd.c_str());
    double qpdf = Now() - start;
    printf(
        "1000 annotations regenerated and saved: %.1f ms; qpdf on the result: %.1f ms "
        "(exit %d); ratio %.2f\n",
        ours, qpdf, rc, ours / qpdf);
  }
  vx_context::Destroy();
  return status;
}
