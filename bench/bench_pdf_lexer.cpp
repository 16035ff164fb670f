// Lexing and parsing a large generated body of PDF objects.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bench_check.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_syntax.h"

namespace {

// About target_bytes of mixed objects, one per line: page-like dictionaries,
// number arrays, literal and hex strings, names with escapes, references.
std::string MakeObjects(size_t target_bytes) {
  std::string out;
  // The loop tests the size before it appends, so the last object can overshoot target_bytes by
  // less than one 512-byte line; the spare 1024 bytes avoid a reallocation.
  out.reserve(target_bytes + 1024);
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // Uses bits 16 to 30, since the low bits of such a generator repeat quickly. Results run from
    // 0 to 32767, so (next() % 4) * 90 gives 0, 90, 180 or 270.
    return (seed >> 16) & 0x7FFF;
  };
  char line[512];
  for (int i = 0; out.size() < target_bytes; i++) {
    switch (i % 4) {
      case 0:
        snprintf(line, sizeof(line),
                 "<</Type/Page/Parent %u 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 %u 0 R>>"
                 "/ProcSet[/PDF/Text]>>/Contents %u 0 R/Rotate %u>>\n",
                 next() % 1000, next() % 1000, next() % 1000, (next() % 4) * 90);
        break;
      case 1:
        snprintf(line, sizeof(line), "[%u %d.%u %u -%u.%u %u %u true false null]\n", next(),
                 (int)next() - 16384, next() % 100, next(), next() % 50, next() % 1000, next(),
                 next());
        break;
      case 2:
        // After C unescaping, the literal string holds backslash escapes, including a backslash
        // followed by n rather than a real newline, so the object stays on one line. In the name,
        // #20 takes just two hex digits: /Name#20123 reads as "Name 123".
        snprintf(line, sizeof(line),
                 "<</T (Field %u \\(copy\\) with \\\\ escapes\\n) /V <FEFF0041004200%02X> /DA "
                 "(/Helv 12 Tf 0 g)"
                 " /N /Name#20%u>>\n",
                 next(), next() % 256, next());
        break;
      default:
        snprintf(line, sizeof(line),
                 "<</Kids[%u 0 R %u 0 R %u 0 R]/Count %u/Limits[(a%u)(z%u)]>>\n", next(), next(),
                 next(), next() % 100, next(), next());
    }
    out += line;
  }
  return out;
}

const std::string& Objects() {
  // Built on the first call and then shared, so generation stays outside the timed loops. Being
  // local to the function, it also works when a global constructor calls it before main.
  static const std::string data = MakeObjects(10u << 20);
  return data;
}

void BM_PdfLexWords(benchmark::State& state) {
  const std::string& data = Objects();
  bench_check check(state);
  for (auto _ : state) {
    pdf_simple_memory_reader reader((const unsigned char*)data.data(), (int)data.size());
    pdf_syntax_parser parser;
    parser.InitParser(&reader, 0);
    size_t words = 0;
    for (;;) {
      parser.GetNextWord();
      // An empty word marks the end of the data and is not counted.
      if (!parser.GetWordSize()) break;
      words++;
    }
    check.Add(words);
  }
  check.ExpectSame("words");
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_PdfLexWords)->Unit(benchmark::kMillisecond);

void BM_PdfParseObjects(benchmark::State& state) {
  const std::string& data = Objects();
  bench_check check(state);
  for (auto _ : state) {
    pdf_simple_memory_reader reader((const unsigned char*)data.data(), (int)data.size());
    pdf_syntax_parser parser;
    parser.SetFileStreamOption(1);
    parser.InitParser(&reader, 0);
    size_t objects = 0;
    while (pdf_object* obj = parser.GetObject(nullptr, 0, 0)) {
      objects++;
      // The caller releases each object, so the time measured covers destruction as well as
      // parsing.
      obj->Destroy();
    }
    check.Add(objects);
  }
  check.ExpectSame("objects");
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_PdfParseObjects)->Unit(benchmark::kMillisecond);

}  // namespace

// Writes the generated objects as a PDF file of indirect objects (for
// comparing with other tools). Used by the benchmark notes, not by the runs.
bool VX_WriteLexerBenchFile(const char* path) {
  const std::string& data = Objects();
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  std::string head = "%PDF-1.7\n";
  fwrite(head.data(), 1, head.size(), f);
  std::string offsets;
  // Offset of the next object, kept by hand: each write below must add its exact length, or the
  // cross-reference entries point to the wrong bytes. It starts at 9, the length of the header.
  long pos = (long)head.size();
  size_t start = 0;
  unsigned num = 1;
  std::string xref;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    char buf[64];
    int n = snprintf(buf, sizeof(buf), "%u 0 obj\n", num);
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes: 10 digits, space, 5 digits, space, n,
    // space, newline.
    snprintf(entry, sizeof(entry), "%010ld 00000 n \n", pos);
    xref += entry;
    fwrite(buf, 1, n, f);
    fwrite(data.data() + start, 1, end - start, f);
    fwrite("\nendobj\n", 1, 8, f);
    // The 8 is "\nendobj\n". The newline that ended the source line is not copied, so it is not
    // counted either.
    pos += n + (long)(end - start) + 8;
    start = end + 1;
    num++;
  }
  // A catalog and page tree so that tools accept the file.
  char tail[256];
  // num is now one past the last data object. With 3 data objects the catalog is 4, the page tree
  // 5, and the table size 6, counting the free entry 0.
  int n = snprintf(tail, sizeof(tail), "%u 0 obj\n<</Type/Catalog/Pages %u 0 R>>\nendobj\n", num,
                   num + 1);
  fwrite(tail, 1, n, f);
  char entry[32];
  snprintf(entry, sizeof(entry), "%010ld 00000 n \n", pos);
  xref += entry;
  pos += n;
  n = snprintf(tail, sizeof(tail), "%u 0 obj\n<</Type/Pages/Kids[]/Count 0>>\nendobj\n", num + 1);
  fwrite(tail, 1, n, f);
  snprintf(entry, sizeof(entry), "%010ld 00000 n \n", pos);
  xref += entry;
  pos += n;
  fprintf(f, "xref\n0 %u\n0000000000 65535 f \n", num + 2);
  fwrite(xref.data(), 1, xref.size(), f);
  // pos was not advanced for the table, so it still holds the offset of the word xref, which
  // startxref needs.
  fprintf(f, "trailer\n<</Size %u/Root %u 0 R>>\nstartxref\n%ld\n%%%%EOF\n", num + 2, num, pos);
  fclose(f);
  return true;
}

namespace {
// VX_LEXER_BENCH_FILE=<path> writes that file before the runs.
struct file_writer {
  file_writer() {
    if (const char* path = getenv("VX_LEXER_BENCH_FILE")) VX_WriteLexerBenchFile(path);
  }
} g_file_writer;
}  // namespace
