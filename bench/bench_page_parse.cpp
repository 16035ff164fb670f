// Parsing whole pages through the progressive parser: every page of the
// bench files (bench_corpus.h), and a generated text-heavy document (10,000 text objects on each
// of its pages), opened from the file each time. Beside each figure stand
// the whole-process wall times of `mutool trace` and `pdftotext` over the
// same files (when the tools are installed) and our time divided by theirs.
// The slice benchmark gives the time between two pause checks.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_corpus.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_pause.h"
#include "vx/vx_system.h"

namespace {

std::vector<std::string> CorpusFiles() { return BenchCorpusFiles(); }

std::string Stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Pages of 10,000 text objects each: short words placed line by line with
// the positioning and showing operators, some with kerning.
const std::string& TextHeavyFile() {
  static std::string path;
  if (!path.empty()) return path;
  const int pages = 5, objects = 10000;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int p = 0; p < pages; p++) kids += std::to_string(4 + 2 * p) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  bodies.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
      "/WinAnsiEncoding >>");
  for (int p = 0; p < pages; p++) {
    bodies.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(5 + 2 * p) + " 0 R >>");
    std::string content = "BT /F1 4 Tf 5 TL 1 0 0 1 10 780 Tm\n";
    char line[96];
    for (int i = 0; i < objects; i++) {
      if (i % 20 == 0 && i) content += "T*\n";
      if (i % 3 == 0)
        snprintf(line, sizeof(line), "[(w%d)-120(ord)] TJ ", i);
      else if (i % 3 == 1)
        snprintf(line, sizeof(line), "(t%d ) Tj ", i % 1000);
      else
        snprintf(line, sizeof(line), "2 0 Td (x%d) Tj ", i % 100);
      content += line;
    }
    content += "ET\n";
    bodies.push_back(Stream(content));
  }
  std::string file = "%PDF-1.4\n", xref;
  char entry[32];
  for (size_t i = 0; i < bodies.size(); i++) {
    snprintf(entry, sizeof(entry), "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t start = file.size();
  file += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n" + xref +
          "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  path = "/tmp/vx_bench_text_heavy.pdf";
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
  return path;
}

// Opens the file and parses every page; the number of page objects.
long ParseFile(const std::string& path) {
  pdf_parser parser;
  if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) return 0;
  pdf_document* doc = parser.GetDocument();
  long objects = 0;
  for (int i = 0; doc && i < doc->GetPageCount(); i++) {
    pdf_dictionary* dict = doc->GetPage(i);
    if (!dict) continue;
    pdf_page page;
    page.Load(doc, dict, FALSE);
    page.ParseContent(nullptr);
    objects += page.CountObjects();
  }
  return objects;
}

// Whole-process wall time of a command over the files, best of three;
// negative when the tool is missing.
double ToolSeconds(const std::string& command, const std::vector<std::string>& files) {
  if (system(("command -v " + command.substr(0, command.find(' ')) + " >/dev/null").c_str()) != 0)
    return -1;
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files)
      if (system((command + " '" + f + "' >/dev/null 2>&1").c_str()) == -1) return -1;
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void ParseFilesWithTools(benchmark::State& state, const std::vector<std::string>& files) {
  if (!vx_context::Get()) vx_context::Create();
  if (!bench_check::Require(state, !files.empty(), "no files")) return;
  long objects = 0;
  bench_check check(state);
  for (auto _ : state) {
    objects = 0;
    for (const std::string& f : files) objects += ParseFile(f);
    check.Add(objects);
  }
  if (!check.ExpectSame("page objects")) return;
  state.counters["objects"] = (double)objects;
  double ours = 0;
  {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& f : files) ParseFile(f);
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double mutool = ToolSeconds("mutool trace", files);
  double pdftotext = ToolSeconds("pdftotext -q", files);
  state.counters["ours_s"] = ours;
  if (mutool > 0) {
    state.counters["mutool_trace_s"] = mutool;
    state.counters["ours_per_mutool"] = ours / mutool;
  }
  if (pdftotext > 0) {
    state.counters["pdftotext_s"] = pdftotext;
    state.counters["ours_per_pdftotext"] = ours / pdftotext;
  }
}

void BM_ParseCorpusPages(benchmark::State& state) { ParseFilesWithTools(state, CorpusFiles()); }
BENCHMARK(BM_ParseCorpusPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseTextHeavy(benchmark::State& state) { ParseFilesWithTools(state, {TextHeavyFile()}); }
BENCHMARK(BM_ParseTextHeavy)->Unit(benchmark::kMillisecond)->Iterations(3);

class always_stop : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

// The time of each step of a progressive parse of the text-heavy pages:
// how long a caller waits between two pause checks.
void BM_TextHeavySlices(benchmark::State& state) {
  if (!vx_context::Get()) vx_context::Create();
  pdf_parser parser;
  if (parser.StartParse(TextHeavyFile().c_str()) != PDFPARSE_ERROR_SUCCESS) {
    state.SkipWithError("text-heavy file does not open");
    return;
  }
  pdf_document* doc = parser.GetDocument();
  std::vector<double> steps;
  always_stop pause;
  bench_check check(state);
  for (auto _ : state) {
    steps.clear();
    int parsed = 0;
    for (int i = 0; i < doc->GetPageCount(); i++) {
      pdf_page page;
      page.Load(doc, doc->GetPage(i), FALSE);
      page.StartParse(nullptr);
      while (!page.IsParsed()) {
        auto start = std::chrono::steady_clock::now();
        page.ContinueParse(&pause);
        steps.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      parsed++;
    }
    check.Add(parsed);
  }
  if (!check.Expect(doc->GetPageCount(), "pages parsed")) return;
  std::sort(steps.begin(), steps.end());
  double sum = 0;
  for (double s : steps) sum += s;
  state.counters["steps"] = (double)steps.size();
  state.counters["mean_step_us"] = steps.empty() ? 0 : sum / steps.size() * 1e6;
  state.counters["p99_step_us"] = steps.empty() ? 0 : steps[steps.size() * 99 / 100] * 1e6;
  state.counters["max_step_us"] = steps.empty() ? 0 : steps.back() * 1e6;
}
BENCHMARK(BM_TextHeavySlices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
