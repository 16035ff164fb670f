// Saving documents: full save, incremental save after one change, and full
// save with object streams, on three bench files (bench_corpus.h) and on a generated file with
// thousands of pages. The inputs are written to /tmp/vx_bench_save/ so that
// `qpdf in.pdf out.pdf` and `mutool clean in.pdf out.pdf` can be timed on the
// same files.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_corpus.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

const char kDir[] = "/tmp/vx_bench_save";

// A file with `pages` pages, each with its own small content stream and a
// font dictionary, written with a classic table.
std::string MakeLargeFile(int pages) {
  mkdir(kDir, 0755);
  std::string path = std::string(kDir) + "/large-" + std::to_string(pages) + ".pdf";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return path;
  std::string data = "%PDF-1.7\n";
  std::vector<long> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back((long)data.size());
    data += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(4 + 2 * i) + " 0 R ";
  obj("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; i++) {
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
        ">> /Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
    obj("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  long xref = (long)data.size();
  data += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (long off : offsets) {
    snprintf(line, sizeof line, "%010ld 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

// With `with_open` the parse is timed too, as it is when an outside tool
// rewrites a file.
void Save(benchmark::State& state, const std::string& path, uint32_t flags, bool change_one,
          bool with_open = false) {
  vx_context* ctx = vx_context::Get() ? nullptr : vx_context::Create();
  std::string out = std::string(kDir) + "/out.pdf";
  mkdir(kDir, 0755);
  // The output is reopened (untimed) after each save: it must hold the
  // input's pages.
  auto page_count = [](const std::string& file) {
    pdf_parser parser;
    if (parser.StartParse(file.c_str()) != PDFPARSE_ERROR_SUCCESS) return -1;
    return parser.GetDocument()->GetPageCount();
  };
  const int pages = page_count(path);
  bench_check check(state);
  for (auto _ : state) {
    if (!with_open) state.PauseTiming();
    pdf_parser parser;
    if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      state.SkipWithError("cannot open input");
      break;
    }
    if (change_one) parser.GetDocument()->GetRoot()->SetAtInteger("VXBench", 1);
    if (!with_open) state.ResumeTiming();
    pdf_creator creator(parser.GetDocument());
    if (!creator.Create(out.c_str(), flags)) {
      state.SkipWithError("save failed");
      break;
    }
    state.PauseTiming();
    check.Add(page_count(out));
    state.ResumeTiming();
  }
  if (bench_check::Require(state, pages > 0, "cannot count the input's pages"))
    check.Expect(pages, "pages in the saved file");
  if (ctx) vx_context::Destroy();
}

struct input {
  const char* name;
  std::string path;
};

void BM_SaveFull(benchmark::State& state, std::string path) { Save(state, path, 0, false); }
void BM_SaveIncrementalOneChange(benchmark::State& state, std::string path) {
  Save(state, path, PDFCREATE_INCREMENTAL, true);
}
void BM_SaveObjectStreams(benchmark::State& state, std::string path) {
  Save(state, path, PDFCREATE_OBJECTSTREAM, false);
}
void BM_OpenSaveFull(benchmark::State& state, std::string path) {
  Save(state, path, 0, false, true);
}
void BM_OpenSaveIncrementalOneChange(benchmark::State& state, std::string path) {
  Save(state, path, PDFCREATE_INCREMENTAL, true, true);
}
void BM_OpenSaveObjectStreams(benchmark::State& state, std::string path) {
  Save(state, path, PDFCREATE_OBJECTSTREAM, false, true);
}

int Register() {
  // Three of the corpus, or of the generated files.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::string& path :
       BenchPickFiles({"GeoTopo-komprimiert.pdf", "google-doc-document.pdf", "pdflatex-4-pages.pdf",
                       "report-objstm.pdf", "images.pdf", "sample-crf.pdf"}))
    inputs.push_back({BenchFileName(path), path});
  inputs.push_back({"large-5000-pages", MakeLargeFile(5000)});
  for (auto& in : inputs) {
    benchmark::RegisterBenchmark(("BM_SaveFull/" + in.first).c_str(), BM_SaveFull, in.second)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SaveIncrementalOneChange/" + in.first).c_str(),
                                 BM_SaveIncrementalOneChange, in.second)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SaveObjectStreams/" + in.first).c_str(), BM_SaveObjectStreams,
                                 in.second)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_OpenSaveFull/" + in.first).c_str(), BM_OpenSaveFull,
                                 in.second)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_OpenSaveIncrementalOneChange/" + in.first).c_str(),
                                 BM_OpenSaveIncrementalOneChange, in.second)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_OpenSaveObjectStreams/" + in.first).c_str(),
                                 BM_OpenSaveObjectStreams, in.second)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}

const int registered = Register();

}  // namespace
