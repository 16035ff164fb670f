// The benchmark program: every figure the engine is measured by. Each
// bench_*.cpp file registers its own benchmarks; inputs are generated here so
// the program runs anywhere without fixtures.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
