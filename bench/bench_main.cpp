// The benchmark program: every figure the engine is measured by. Each
// bench_*.cpp file registers its own benchmarks; inputs are generated here so
// the program runs anywhere without fixtures. A benchmark whose own check
// failed (bench_check.h) reports an error instead of a figure, and the
// program then exits with status 1.
#include <benchmark/benchmark.h>

#include <vector>

namespace {

class checking_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) m_bFailed = true;
    ConsoleReporter::ReportRuns(runs);
  }
  bool Failed() const { return m_bFailed; }

 private:
  bool m_bFailed = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  checking_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}
