// Interpreting content: a generated page of 100,000 path objects (filled
// and stroked rectangles and curves under saved states, matrices and
// colours), in one run and in steps of 100 objects as a progressive caller
// runs it, and every corpus page. `mutool trace file > /dev/null` over the
// same generated file is the outside figure to set beside it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_check.h"
#include "pdf/pdf_content_parser.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_system.h"

namespace {

std::string MakeContent(int objects) {
  std::string content;
  content.reserve((size_t)objects * 48);
  char line[160];
  for (int i = 0; i < objects; i++) {
    int x = i % 500, y = (i / 500) % 700;
    switch (i % 4) {
      case 0:
        snprintf(line, sizeof(line), "%d %d 4 4 re f\n", x, y);
        break;
      case 1:
        snprintf(line, sizeof(line), "q 1 0 0 1 %d %d cm 0.%d g 0 0 m 3 0 l 3 3 l h f* Q\n", x, y,
                 i % 10);
        break;
      case 2:
        snprintf(line, sizeof(line), "%d %d m %d %d %d %d %d %d c S\n", x, y, x + 1, y + 2, x + 3,
                 y + 1, x + 4, y);
        break;
      default:
        snprintf(line, sizeof(line), "0.%d 0 0 rg %d %d 2 2 re B\n", i % 10, x, y);
        break;
    }
    content += line;
  }
  return content;
}

const std::string& Content() {
  static const std::string content = MakeContent(100000);
  return content;
}

void BM_ContentOneRun(benchmark::State& state) {
  const std::string& content = Content();
  size_t bytes_per_object = 0;
  bench_check check(state);
  for (auto _ : state) {
    struct mallinfo2 before = mallinfo2();
    pdf_pageobjects list;
    pdf_stream_content_parser parser;
    parser.PrepareParse(nullptr, nullptr, nullptr, &list, nullptr, nullptr, nullptr, nullptr, 0);
    parser.Parse((const uint8_t*)content.data(), (uint32_t)content.size(), 0);
    struct mallinfo2 after = mallinfo2();
    if (list.CountObjects())
      bytes_per_object = (after.uordblks - before.uordblks) / (size_t)list.CountObjects();
    check.Add(list.CountObjects());
  }
  check.Expect(100000, "page objects");
  state.counters["bytes_per_object"] = (double)bytes_per_object;
  state.counters["objects"] = 100000;
}
BENCHMARK(BM_ContentOneRun)->Unit(benchmark::kMillisecond);

// Steps of 100 objects: the time of one step is the time between two pause
// checks of a progressive parse.
void BM_ContentSteps(benchmark::State& state) {
  const std::string& content = Content();
  double steps = 0;
  bench_check check(state);
  for (auto _ : state) {
    pdf_pageobjects list;
    pdf_stream_content_parser parser;
    parser.PrepareParse(nullptr, nullptr, nullptr, &list, nullptr, nullptr, nullptr, nullptr, 0);
    uint32_t pos = 0;
    steps = 0;
    while (pos < content.size()) {
      pos +=
          parser.Parse((const uint8_t*)content.data() + pos, (uint32_t)(content.size() - pos), 100);
      steps++;
    }
    check.Add(list.CountObjects());
  }
  check.Expect(100000, "page objects");
  state.counters["steps"] = steps;
  state.counters["seconds_per_step"] =
      benchmark::Counter(steps * (double)state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContentSteps)->Unit(benchmark::kMillisecond);

}  // namespace
