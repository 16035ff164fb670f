// The benchmark program: every figure the engine is measured by. Each
// bench_*.cpp file registers its own benchmarks; inputs are generated here so
// the program runs anywhere without fixtures. A benchmark whose own check
// failed (bench_check.h) reports an error instead of a figure, and the
// program then exits with status 1.
#include <benchmark/benchmark.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One of the library's reporters, noting whether any run failed.
template <class Base>
class checking_reporter : public Base {
 public:
  using Base::Base;
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const benchmark::BenchmarkReporter::Run& run : runs)
      if (run.error_occurred) m_bFailed = true;
    Base::ReportRuns(runs);
  }
  bool Failed() const { return m_bFailed; }

 private:
  bool m_bFailed = false;
};

// The value of --name=value among the arguments, or `fallback`.
std::string Flag(int argc, char** argv, const char* name, const char* fallback) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value = fallback;
  for (int i = 1; i < argc; i++)
    if (!strncmp(argv[i], prefix.c_str(), prefix.size())) value = argv[i] + prefix.size();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  // The reporter the flags ask for, read before the library takes them.
  const std::string format = Flag(argc, argv, "benchmark_format", "console");
  const std::string color = Flag(argc, argv, "benchmark_color", "auto");
  const std::string tabular = Flag(argc, argv, "benchmark_counters_tabular", "false");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bool failed = false;
  if (format == "json") {
    checking_reporter<benchmark::JSONReporter> reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.Failed();
  } else {
    const bool colored =
        color == "true" || color == "yes" || (color == "auto" && isatty(STDOUT_FILENO));
    int options = benchmark::ConsoleReporter::OO_None;
    if (colored) options |= benchmark::ConsoleReporter::OO_Color;
    if (tabular == "true" || tabular == "yes") options |= benchmark::ConsoleReporter::OO_Tabular;
    checking_reporter<benchmark::ConsoleReporter> reporter(
        (benchmark::ConsoleReporter::OutputOptions)options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failed = reporter.Failed();
  }
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
