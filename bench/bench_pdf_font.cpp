// PDF fonts: every font the pages of the bench files (bench_corpus.h) name, loaded through the
// document's cache, and every string the pages show with it decoded to
// Unicode; beside it `pdffonts` and `pdftotext -raw` over the same files
// (whole processes, one per file). Also CMap lookups in the largest
// compiled-in CJK CMap and the same CMap read from its file.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_corpus.h"
#include "bench_files.h"
#include "pdf/pdf_cmap.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_stream_parser.h"
#include "vx/vx_memory.h"

namespace {

const char kCNSCMap[] = "/usr/share/poppler/cMap/Adobe-CNS1/UniCNS-UCS2-H";

std::vector<std::string> CorpusFiles() { return BenchCorpusFiles(); }

struct text_stats {
  int fonts = 0;
  int strings = 0;
  long chars = 0;
};

void AppendStream(pdf_object* obj, std::string* out) {
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return;
  pdf_stream_acc acc;
  acc.LoadAllData((const pdf_stream*)obj);
  if (acc.GetData()) out->append((const char*)acc.GetData(), acc.GetSize());
  out->push_back('\n');
}

void Decode(pdf_font* font, pdf_object* obj, text_stats* stats) {
  if (!font || !obj) return;
  if (obj->GetType() == PDFOBJ_STRING) {
    stats->chars += font->DecodeString(obj->GetString()).GetLength();
    ++stats->strings;
  } else if (obj->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = obj->GetArray();
    for (int i = 0; i < array->GetCount(); ++i) Decode(font, array->GetElement(i), stats);
  }
}

// The fonts of each page's resources, and the strings of its text-showing
// operators decoded with the font selected at the time.
void ReadFile(const std::string& path, text_stats* stats) {
  pdf_parser parser;
  if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) return;
  pdf_document* doc = parser.GetDocument();
  for (int i = 0; i < doc->GetPageCount(); ++i) {
    pdf_dictionary* page = doc->GetPage(i);
    if (!page) continue;
    pdf_dictionary* resources = page->GetDict("Resources");
    pdf_dictionary* fonts = resources ? resources->GetDict("Font") : nullptr;
    std::string content;
    pdf_object* contents = page->GetElementValue("Contents");
    if (contents && contents->GetType() == PDFOBJ_ARRAY) {
      pdf_array* array = contents->GetArray();
      for (int k = 0; k < array->GetCount(); ++k) AppendStream(array->GetElementValue(k), &content);
    } else {
      AppendStream(contents, &content);
    }
    pdf_stream_parser words((const uint8_t*)content.data(), (uint32_t)content.size());
    pdf_font* font = nullptr;
    std::string name;
    std::vector<pdf_object*> operands;
    for (;;) {
      int kind = words.ParseNextElement();
      if (kind == pdf_stream_parser::EndOfData) break;
      if (kind == pdf_stream_parser::Name) {
        name = words.GetWord() + 1;
      } else if (kind == pdf_stream_parser::Object) {
        if (pdf_object* obj = words.TakeObject()) operands.push_back(obj);
      } else if (kind == pdf_stream_parser::Keyword) {
        const char* op = words.GetWord();
        if (strcmp(op, "Tf") == 0) {
          pdf_dictionary* dict = fonts ? fonts->GetDict(name.c_str()) : nullptr;
          font = dict ? doc->LoadFont(dict) : nullptr;
          stats->fonts += font != nullptr;
        } else if (!operands.empty() && (strcmp(op, "Tj") == 0 || strcmp(op, "TJ") == 0 ||
                                         strcmp(op, "'") == 0 || strcmp(op, "\"") == 0)) {
          Decode(font, operands.back(), stats);
        }
        for (pdf_object* obj : operands) obj->Release();
        operands.clear();
      }
    }
    for (pdf_object* obj : operands) obj->Release();
  }
}

void BM_CorpusFonts(benchmark::State& state) {
  if (!vx_context::Get()) vx_context::Create();
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) {
    state.SkipWithError("no files");
    return;
  }
  text_stats stats;
  bench_check check(state);
  for (auto _ : state) {
    stats = text_stats();
    for (const std::string& path : files) ReadFile(path, &stats);
    check.Add(stats.chars);
  }
  check.ExpectSame("characters decoded");
  state.counters["files"] = (double)files.size();
  state.counters["font_uses"] = stats.fonts;
  state.counters["strings"] = stats.strings;
  state.counters["chars"] = (double)stats.chars;
}
BENCHMARK(BM_CorpusFonts)->Unit(benchmark::kMillisecond);

void RunTool(benchmark::State& state, const char* tool) {
  std::vector<std::string> files = CorpusFiles();
  std::string check = std::string("command -v ") + tool + " > /dev/null";
  if (files.empty() || system(check.c_str()) != 0) {
    state.SkipWithError("no files or no tool");
    return;
  }
  bench_check runs(state);
  for (auto _ : state) {
    int ran = 0;
    for (const std::string& path : files) {
      std::string cmd = std::string(tool) + " '" + path + "' " +
                        (strcmp(tool, "pdftotext") == 0 ? "-raw - " : "") + "> /dev/null 2>&1";
      // A file the tool refuses (the password-protected one) still counts
      // as a run; a shell that could not start the tool does not.
      const int status = system(cmd.c_str());
      ran += status != -1 && WEXITSTATUS(status) != 127;
    }
    runs.Add(ran);
  }
  runs.Expect(files.size(), "tool runs");
  state.counters["files"] = (double)files.size();
}

// One pdffonts process per file: list every font.
void BM_CorpusFonts_Pdffonts(benchmark::State& state) { RunTool(state, "pdffonts"); }
BENCHMARK(BM_CorpusFonts_Pdffonts)->Unit(benchmark::kMillisecond);

// One pdftotext process per file: every string decoded (and laid out).
void BM_CorpusFonts_Pdftotext(benchmark::State& state) { RunTool(state, "pdftotext"); }
BENCHMARK(BM_CorpusFonts_Pdftotext)->Unit(benchmark::kMillisecond);

// CID lookups of every two-byte code in the largest compiled-in CJK CMap.
void BM_CMapLookupCompiled(benchmark::State& state) {
  pdf_cmap cmap;
  cmap.LoadPredefined("UniCNS-UCS2-H");
  bench_check check(state);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) sum += cmap.CIDFromCharCode(code);
    check.Add(sum);
  }
  check.ExpectSame("CID sum");
  state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(BM_CMapLookupCompiled);

// The same CMap read from its file as a CMap stream, then looked up.
void BM_CMapParseStream(benchmark::State& state) {
  std::string data;
  if (!BenchReadFile(kCNSCMap, &data) || data.empty()) {
    state.SkipWithError("poppler-data is not installed");
    return;
  }
  bench_check check(state);
  for (auto _ : state) {
    pdf_cmap cmap;
    cmap.LoadEmbedded((const uint8_t*)data.data(), (uint32_t)data.size());
    check.Add(cmap.CIDFromCharCode(0x4E00));
  }
  check.ExpectSame("CID of U+4E00");
  state.SetBytesProcessed(state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_CMapParseStream)->Unit(benchmark::kMillisecond);

void BM_CMapLookupStream(benchmark::State& state) {
  std::string data;
  if (!BenchReadFile(kCNSCMap, &data) || data.empty()) {
    state.SkipWithError("poppler-data is not installed");
    return;
  }
  pdf_cmap cmap;
  cmap.LoadEmbedded((const uint8_t*)data.data(), (uint32_t)data.size());
  bench_check check(state);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) sum += cmap.CIDFromCharCode(code);
    check.Add(sum);
  }
  check.ExpectSame("CID sum");
  state.SetItemsProcessed(state.iterations() * 0x10000);
}
BENCHMARK(BM_CMapLookupStream);

}  // namespace
