// Opening files: open and count pages, and open and load every object, on
// three of the bench files (bench_corpus.h) and on a large generated file (thousands of pages),
// written with a classic table and, when qpdf is there, with object streams. The command-line tools
// run the same files separately (see the figures in the change that added this file): `qpdf
// --show-npages` and `mutool info`.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_corpus.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

std::string Folder() {
  const char* env = getenv("VX_BENCH_OPEN_DIR");
  return env ? env : "/tmp/vx_bench_open";
}

bool WriteOut(const std::string& path, const std::string& data) {
  std::string cmd = "mkdir -p '" + Folder() + "'";
  if (system(cmd.c_str()) != 0) return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return true;
}

// A file of `pages` pages, each with a content stream, and a shared font and
// resources: about 2 objects per page. Pages sit 100 to an inner node, or
// all in the root's Kids when flat.
std::string WriteLargeFile(int pages, bool flat = false) {
  std::string path = Folder() + "/large-" + std::to_string(pages) + (flat ? "-flat" : "") + ".pdf";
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
  int inner = flat ? 0 : (pages + 99) / 100;
  int first_inner = 4, first_page = first_inner + inner;
  std::string kids;
  for (int i = 0; i < inner; i++) kids += std::to_string(first_inner + i) + " 0 R ";
  if (flat)
    for (int p = 0; p < pages; p++) kids += std::to_string(first_page + 2 * p) + " 0 R ";
  obj("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < inner; i++) {
    int count = std::min(100, pages - i * 100);
    std::string k;
    for (int p = 0; p < count; p++) k += std::to_string(first_page + 2 * (i * 100 + p)) + " 0 R ";
    obj("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(count) + " /Kids [" + k + "] >>");
  }
  for (int p = 0; p < pages; p++) {
    int parent = flat ? 2 : first_inner + p / 100;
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
  return WriteOut(path, data) ? path : "";
}

// A catalog, an empty page tree and one object stream of `members` null
// objects, with a cross-reference stream. The empty tree makes the open
// repair it, which loads every object.
std::string WriteObjStmFile(int members) {
  std::string path = Folder() + "/objstm-" + std::to_string(members) + ".pdf";
  if (access(path.c_str(), R_OK) == 0) return path;
  std::string data = "%PDF-1.5\n";
  std::vector<long> offsets;
  offsets.push_back((long)data.size());
  data += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  offsets.push_back((long)data.size());
  data += "2 0 obj\n<< /Type /Pages /Count 0 /Kids [] >>\nendobj\n";
  std::string head, body;
  for (int i = 0; i < members; i++) {
    head += std::to_string(4 + i) + " " + std::to_string(body.size()) + " ";
    body += "null\n";
  }
  offsets.push_back((long)data.size());
  data += "3 0 obj\n<< /Type /ObjStm /N " + std::to_string(members) + " /First " +
          std::to_string(head.size()) + " /Length " + std::to_string(head.size() + body.size()) +
          " >>\nstream\n" + head + body + "\nendstream\nendobj\n";
  long xref = (long)data.size();
  int size = 4 + members + 1;
  std::string rows;
  auto row = [&](int type, long f2, int f3) {
    char r[7] = {(char)type, (char)(f2 >> 24), (char)(f2 >> 16), (char)(f2 >> 8),
                 (char)f2,   (char)(f3 >> 8),  (char)f3};
    rows.append(r, 7);
  };
  row(0, 0, 0);
  for (long off : offsets) row(1, off, 0);
  for (int i = 0; i < members; i++) row(2, 3, i);
  row(1, xref, 0);
  data += std::to_string(size - 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
          " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" +
          rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return WriteOut(path, data) ? path : "";
}

std::string WithObjectStreams(const std::string& path) {
  if (path.empty()) return "";
  std::string out = path.substr(0, path.size() - 4) + "-objstm.pdf";
  if (access(out.c_str(), R_OK) == 0) return out;
  std::string cmd = "qpdf --object-streams=generate '" + path + "' '" + out + "' 2>/dev/null";
  return system(cmd.c_str()) == 0 ? out : "";
}

// The page count of a file opened outside the timing; -1 when it does not
// open.
int CountPages(const std::string& path) {
  pdf_parser parser;
  if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) return -1;
  return parser.GetDocument()->GetPageCount();
}

// Opens the file and visits every page by index.
void OpenVisitPages(benchmark::State& state, const std::string& path) {
  if (!vx_context::Get()) vx_context::Create();
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    state.SkipWithError("file missing");
    return;
  }
  const int want = CountPages(path);
  int pages = 0;
  bench_check check(state);
  for (auto _ : state) {
    pdf_parser parser;
    if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      state.SkipWithError("open failed");
      return;
    }
    pdf_document* doc = parser.GetDocument();
    pages = doc->GetPageCount();
    int visited = 0;
    for (int i = 0; i < pages; i++) visited += doc->GetPage(i) != nullptr;
    check.Add(visited);
  }
  if (bench_check::Require(state, want > 0, "no pages")) check.Expect(want, "pages visited");
  state.counters["pages"] = pages;
}

void Open(benchmark::State& state, const std::string& path, bool load_all) {
  if (!vx_context::Get()) vx_context::Create();
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    state.SkipWithError("file missing");
    return;
  }
  // The page count from an untimed open; each timed open must report it
  // (and, loading everything, reach every page): a figure whose loop ran
  // on a misread bound fails.
  const int want = CountPages(path);
  long objects = 0;
  bench_check page_check(state), object_check(state);
  for (auto _ : state) {
    pdf_parser parser;
    if (parser.StartParse(path.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      state.SkipWithError("open failed");
      return;
    }
    pdf_document* doc = parser.GetDocument();
    const int pages = doc->GetPageCount();
    if (load_all) {
      objects = 0;
      uint32_t last = parser.GetLastObjNum();
      for (uint32_t n = 1; n <= last; n++)
        if (parser.GetObjectType(n) != PDFOBJTYPE_FREE && doc->GetIndirectObject(n)) objects++;
      int visited = 0;
      for (int i = 0; i < pages; i++) visited += doc->GetPage(i) != nullptr;
      page_check.Add(visited);
      object_check.Add(objects);
    } else {
      page_check.Add(pages);
    }
  }
  if (!bench_check::Require(state, want >= 0, "the file does not open")) return;
  if (!page_check.Expect(want, load_all ? "pages visited" : "page count")) return;
  if (load_all) object_check.ExpectSame("objects loaded");
  state.counters["objects"] = (double)objects;
}

void Register() {
  // Three of the corpus (the largest, a few pages, one page), or of the
  // generated files.
  for (const std::string& path :
       BenchPickFiles({"GeoTopo-komprimiert.pdf", "pdflatex-4-pages.pdf",
                       "002-trivial-libre-office-writer.pdf", "report-objstm.pdf", "text-fonts.pdf",
                       "sample-crf.pdf"})) {
    const std::string name = BenchFileName(path);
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

// The figures of the opening-cost work: every page of a 5,000 and a
// 100,000-page file (flat and two-level trees), every object of a
// 20,000-member object stream.
void RegisterScaling() {
  for (int pages : {5000, 100000}) {
    for (bool flat : {true, false}) {
      std::string path = WriteLargeFile(pages, flat);
      std::string name = path.empty() ? "missing" : path.substr(path.rfind('/') + 1);
      benchmark::RegisterBenchmark(("open_visit_pages/" + name).c_str(), [path](
                                                                             benchmark::State& s) {
        OpenVisitPages(s, path);
      })->Unit(benchmark::kMillisecond);
    }
  }
  std::string objstm = WriteObjStmFile(20000);
  benchmark::RegisterBenchmark("open_load_all/objstm-20000.pdf", [objstm](benchmark::State& s) {
    Open(s, objstm, true);
  })->Unit(benchmark::kMillisecond);
}

struct registrar {
  registrar() {
    Register();
    RegisterScaling();
  }
} g_registrar;

}  // namespace
