// Opening files: open and count pages, and open and load every object, on
// corpus files and on a large generated file (thousands of pages), written
// with a classic table and, when qpdf is there, with object streams.
// The command-line tools run the same files separately (see the figures in
// the change that added this file): `qpdf --show-npages` and `mutool info`.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_corpus.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

std::string Folder() {
  const char* env = getenv("VX_BENCH_OPEN_DIR");
  return env ? env : "/tmp/vx_bench_open";
}

// A file of `pages` pages, each with a content stream, and a shared font and
// resources: about 2 objects per page.
std::string WriteLargeFile(int pages) {
  std::string path = Folder() + "/large-" + std::to_string(pages) + ".pdf";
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
  // Two-level tree: 100 pages per inner node.
  int inner = (pages + 99) / 100;
  int first_inner = 4, first_page = first_inner + inner;
  std::string kids;
  for (int i = 0; i < inner; i++) kids += std::to_string(first_inner + i) + " 0 R ";
  obj("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < inner; i++) {
    int count = std::min(100, pages - i * 100);
    std::string k;
    for (int p = 0; p < count; p++) k += std::to_string(first_page + 2 * (i * 100 + p)) + " 0 R ";
    obj("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(count) + " /Kids [" + k + "] >>");
  }
  for (int p = 0; p < pages; p++) {
    int parent = first_inner + p / 100;
    obj("<< /Type /Page /Parent " + std::to_string(parent) +
        " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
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

std::string WithObjectStreams(const std::string& path) {
  if (path.empty()) return "";
  std::string out = path.substr(0, path.size() - 4) + "-objstm.pdf";
  if (access(out.c_str(), R_OK) == 0) return out;
  std::string cmd = "qpdf --object-streams=generate '" + path + "' '" + out + "' 2>/dev/null";
  return system(cmd.c_str()) == 0 ? out : "";
}

std::string CorpusFile(const char* rel) { return BenchCorpusDir() + "/" + rel; }

void Open(benchmark::State& state, const std::string& path, bool load_all) {
  if (!vx_context::Get()) vx_context::Create();
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    state.SkipWithError("file missing");
    return;
  }
  long objects = 0;
  for (auto _ : state) {
    pdf_parser parser;
    if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      state.SkipWithError("open failed");
      return;
    }
    pdf_document* doc = parser.GetDocument();
    int pages = doc->GetPageCount();
    benchmark::DoNotOptimize(pages);
    if (load_all) {
      objects = 0;
      uint32_t last = parser.GetLastObjNum();
      for (uint32_t n = 1; n <= last; n++)
        if (parser.GetObjectType(n) != PDFOBJTYPE_FREE && doc->GetIndirectObject(n)) objects++;
      for (int i = 0; i < pages; i++) benchmark::DoNotOptimize(doc->GetPage(i));
    }
  }
  state.counters["objects"] = (double)objects;
}

const char* const kCorpusFiles[] = {
    "009-pdflatex-geotopo/GeoTopo-komprimiert.pdf",
    "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
    "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
};

void Register() {
  for (const char* rel : kCorpusFiles) {
    std::string path = CorpusFile(rel);
    std::string name = rel;
    name = name.substr(name.rfind('/') + 1);
    benchmark::RegisterBenchmark(("open_count/" + name).c_str(), [path](benchmark::State& s) {
      Open(s, path, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("open_load_all/" + name).c_str(), [path](benchmark::State& s) {
      Open(s, path, true);
    })->Unit(benchmark::kMillisecond);
  }
  std::string large = WriteLargeFile(5000);
  std::string objstm = WithObjectStreams(large);
  for (const std::string& path : {large, objstm}) {
    std::string name = path.empty() ? "missing" : path.substr(path.rfind('/') + 1);
    benchmark::RegisterBenchmark(("open_count/" + name).c_str(), [path](benchmark::State& s) {
      Open(s, path, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("open_load_all/" + name).c_str(), [path](benchmark::State& s) {
      Open(s, path, true);
    })->Unit(benchmark::kMillisecond);
  }
}

struct registrar {
  registrar() { Register(); }
} g_registrar;

}  // namespace
