// Loading pages without their content: every page of a file bound to a
// pdf_page (inherited attributes, boxes, rotation, page matrix), on a large
// generated file and on the bench files (bench_corpus.h). The command-line tools do the same walk
// separately: `qpdf --json --json-key=pages` and `mutool pages`.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_corpus.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

std::string Folder() {
  const char* env = getenv("VX_BENCH_PAGE_DIR");
  return env ? env : "/tmp/vx_bench_page";
}

// A file of `pages` pages under 100-page inner nodes; the root carries
// Rotate and the inner nodes MediaBox and Resources, so that every page
// inherits them; every tenth page has a CropBox of its own.
std::string WritePagesFile(int pages) {
  std::string path = Folder() + "/pages-" + std::to_string(pages) + ".pdf";
  if (access(path.c_str(), R_OK) == 0) return path;
  std::string cmd = "mkdir -p '" + Folder() + "'";
  if (system(cmd.c_str()) != 0) return "";
  std::string data = "%PDF-1.5\n";
  std::vector<long> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back((long)data.size());
    data += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  int inner = (pages + 99) / 100;
  int first_inner = 4, first_page = first_inner + inner;
  std::string kids;
  for (int i = 0; i < inner; i++) kids += std::to_string(first_inner + i) + " 0 R ";
  obj("<< /Type /Pages /Rotate 90 /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < inner; i++) {
    int count = std::min(100, pages - i * 100);
    std::string k;
    for (int p = 0; p < count; p++) k += std::to_string(first_page + 2 * (i * 100 + p)) + " 0 R ";
    obj("<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
        ">> >> /Count " +
        std::to_string(count) + " /Kids [" + k + "] >>");
  }
  for (int p = 0; p < pages; p++) {
    int parent = first_inner + p / 100;
    std::string crop = p % 10 == 0 ? "/CropBox [10 10 600 780] " : "";
    obj("<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " + crop + "/Contents " +
        std::to_string(first_page + 2 * p + 1) + " 0 R >>");
    std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(p + 1) + ") Tj ET";
    obj("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  long xref = (long)data.size();
  data += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (long off : offsets) {
    snprintf(line, sizeof(line), "%010ld 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return "";
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

// Opens the file and loads every page; returns the pages that loaded with
// a size, -1 when the file does not open. `count` (when given) gets the
// document's page count.
int LoadPages(const std::string& path, int* count = nullptr) {
  pdf_parser parser;
  // The corpus's one encrypted file opens with its user password.
  if (path.find("/005-") != std::string::npos) parser.SetPassword("openpassword");
  if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) return -1;
  pdf_document* doc = parser.GetDocument();
  const int pages = doc->GetPageCount();
  if (count) *count = pages;
  int loaded = 0;
  for (int i = 0; i < pages; i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    loaded += page.GetPageWidth() > 0;
  }
  return loaded;
}

void LoadFiles(benchmark::State& state, const std::vector<std::string>& paths) {
  if (!vx_context::Get()) vx_context::Create();
  if (paths.empty()) {
    state.SkipWithError("no files");
    return;
  }
  long pages = 0, want = 0;
  for (const std::string& path : paths) {
    int count = 0;
    if (LoadPages(path, &count) >= 0) want += count;
  }
  bench_check check(state);
  for (auto _ : state) {
    pages = 0;
    for (const std::string& path : paths) {
      int n = LoadPages(path);
      if (n < 0) {
        state.SkipWithError(("open failed: " + path).c_str());
        return;
      }
      pages += n;
    }
    check.Add(pages);
  }
  check.Expect(want, "pages loaded");
  state.counters["pages"] = (double)pages;
}

void Register() {
  // Two sizes, to show how the cost grows with the page count.
  for (int pages : {5000, 20000}) {
    std::string large = WritePagesFile(pages);
    std::string name = "page_load_all/pages-" + std::to_string(pages) + ".pdf";
    benchmark::RegisterBenchmark(name.c_str(), [large](benchmark::State& s) {
      LoadFiles(s, large.empty() ? std::vector<std::string>() : std::vector<std::string>{large});
    })->Unit(benchmark::kMillisecond);
  }
  // Every bench file (bench_corpus.h), and the largest alone.
  std::vector<std::string> files = BenchCorpusFiles();
  benchmark::RegisterBenchmark("page_load_all/corpus", [files](benchmark::State& s) {
    LoadFiles(s, files);
  })->Unit(benchmark::kMillisecond);
  for (const std::string& path : files) {
    const std::string name = BenchFileName(path);
    if (name != "GeoTopo-komprimiert.pdf" && name != "report-objstm.pdf") continue;
    benchmark::RegisterBenchmark(("page_load_all/" + name).c_str(), [path](benchmark::State& s) {
      LoadFiles(s, std::vector<std::string>{path});
    })->Unit(benchmark::kMillisecond);
  }
}

struct registrar {
  registrar() { Register(); }
} g_registrar;

}  // namespace
